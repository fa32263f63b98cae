/*
 * Packs a job's submission time, user name and machine name into one fixed 83-byte key and spells
 * that key as hexadecimal, so equal job records give equal names. SetJobInformation fills the key
 * and must come before GetFileName, while FormatFileName spells whatever the key holds.
 */
#include "jobheader/jobinfofilename.h"

namespace Kwpf {

namespace {

// The time takes bytes 0 to 8. The user name takes 9 to 48 with its NUL at 49 and 50, the machine
// name 51 to 80 with its NUL at 81 and 82, which ends kKeySize exactly.
constexpr size_t kUserOffset = 9;
constexpr size_t kUserUnits = 20;     // kept units; a NUL unit follows
constexpr size_t kMachineOffset = 51;
constexpr size_t kMachineUnits = 15;  // kept units; a NUL unit follows

// Stores each unit low byte first and checks no range, so callers cut the text to its field
// beforehand.
void PutUnits(std::array<BYTE, CJobInfoFileName::kKeySize>& key, size_t offset, const std::u16string& units) {
    for (size_t i = 0; i < units.size(); ++i) {
        key[offset + 2 * i] = static_cast<BYTE>(units[i]);
        key[offset + 2 * i + 1] = static_cast<BYTE>(units[i] >> 8);
    }
}

}  // namespace

HRESULT CJobInfoFileName::SetJobInformation(const JOB_INFO_1W& job) {
    // Shorter names and the NUL units rely on these zeros; bytes left from an earlier job would
    // change the name.
    key_.fill(0);
    const SYSTEMTIME& t = job.Submitted;
    key_[0] = static_cast<BYTE>(t.wYear);
    key_[1] = static_cast<BYTE>(t.wYear >> 8);
    key_[2] = static_cast<BYTE>(t.wMonth);
    key_[3] = static_cast<BYTE>(t.wDay);
    key_[4] = static_cast<BYTE>(t.wHour);
    key_[5] = static_cast<BYTE>(t.wMinute);
    key_[6] = static_cast<BYTE>(t.wSecond);
    key_[7] = static_cast<BYTE>(t.wMilliseconds);
    key_[8] = static_cast<BYTE>(t.wMilliseconds >> 8);

    const std::u16string user = job.pUserName ? std::u16string(job.pUserName) : std::u16string();
    // A long user name keeps its last 20 units, whereas the machine name below keeps its first 15.
    PutUnits(key_, kUserOffset, user.size() > kUserUnits ? user.substr(user.size() - kUserUnits) : user);
    const std::u16string machine = job.pMachineName ? std::u16string(job.pMachineName) : std::u16string();
    PutUnits(key_, kMachineOffset, machine.substr(0, kMachineUnits));
    set_ = true;
    return S_OK;
}

HRESULT CJobInfoFileName::FormatFileName(std::u16string& name) const {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    name.clear();
    for (BYTE byte : key_) {
        name.push_back(kDigits[byte >> 4]);
        name.push_back(kDigits[byte & 0xF]);
    }
    name += u".qjd";
    return S_OK;
}

HRESULT CJobInfoFileName::GetFileName(std::u16string& name) {
    if (!set_) {
        return E_FAIL;
    }
    return FormatFileName(name);
}

}  // namespace Kwpf
