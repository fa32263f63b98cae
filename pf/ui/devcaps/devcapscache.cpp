/*
 * Keeps computed printer capability answers in printer data and in the current user's registry,
 * and decides whether a stored answer may still be used. Each entry is a key with an optional byte
 * array and a result number. Short-lived user entries carry a wall-clock stamp; long-lived user
 * copies carry the printer entry's stamp and count as valid while the two are equal. The validity
 * check remembers the printer stamp and the forms time that it saw, and the methods that mark a
 * renewed user copy write those values, so the check has to run before them.
 */
#include "devcaps/devcapscache.h"

#include <cstring>
#include <vector>

#include "base/printerdata.h"
#include "settings/userregistry.h"

namespace Kwpf {

namespace {

constexpr const char16_t* kData = u"Data";
constexpr const char16_t* kResult = u"Result";
// UpdateTime holds two layouts under one name: a 16-byte SYSTEMTIME in short-lived user entries
// and an 8-byte FILETIME in printer entries and long-lived user copies. The readers check the
// stored size, so one kind is not taken for the other.
constexpr const char16_t* kUpdateTime = u"UpdateTime";
constexpr const char16_t* kFormDBTime = u"FormDBTime";
constexpr const char16_t* kCapabilitiesKey = u"DriverSettings\\Capabilities";

// Days from 1601-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysSince1601(int64_t year, unsigned month, unsigned day) {
    // The year is counted from March, so that a leap day falls at its end; January and February
    // belong to the year before. For 1970-01-01 this gives year 1969, era 4, yoe 369, doy 306 and
    // doe 135080, and 4 * 146097 + 135080 - 719468 = 0 days since 1970.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t daysSince1970 = era * 146097 + static_cast<int64_t>(doe) - 719468;
    return daysSince1970 + 134774;  // 1601-01-01 .. 1970-01-01
}

}  // namespace

uint64_t FileTimeToU64(const FILETIME& time) {
    // The high half is widened before the shift, because shifting a 32-bit value by 32 bits is
    // undefined.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME U64ToFileTime(uint64_t value) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

uint64_t NowAsFileTime() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    const int64_t days = DaysSince1601(now.wYear, now.wMonth, now.wDay);
    // Whole milliseconds since 1601, turned into units of 100 ns by the factor 10000 below; the
    // result is coarser than a registry write time can be.
    const int64_t ms =
        ((days * 24 + now.wHour) * 60 + now.wMinute) * 60000LL + now.wSecond * 1000LL + now.wMilliseconds;
    return ms < 0 ? 0 : static_cast<uint64_t>(ms) * 10000ULL;
}

CDevCapsCache::CDevCapsCache(HANDLE printer, bool printerStampsAllowed)
    : printer_(printer), printerStampsAllowed_(printerStampsAllowed), createdAt_(NowAsFileTime()) {}

CDevCapsCache::~CDevCapsCache() = default;

// Gives the path only when the key already exists for the current user; on failure the old value
// of path stays.
bool CDevCapsCache::GetUserPrinterKey(std::u16string& path) {
    std::u16string keyPath;
    if (!GetPrinterUserKeyPath(printer_, keyPath) || keyPath.empty()) {
        return false;
    }
    if (!CCurrentUserRegAccess(keyPath).KeyExists()) {
        return false;
    }
    path = keyPath;
    return true;
}

std::u16string CDevCapsCache::MakeUserEntryPath(const std::u16string& userKeyPath, const std::u16string& entry) {
    return userKeyPath + u"\\" + kCapabilitiesKey + u"\\" + entry;
}

std::u16string CDevCapsCache::MakePrinterEntryPath(const std::u16string& entry) {
    return std::u16string(kCapabilitiesKey) + u"\\" + entry;
}

// When the array cannot be written, the old result and stamp stay as they were. Null data leaves
// an earlier array in place. A failed stamp is not reported.
bool CDevCapsCache::WriteUserEntry(const std::u16string& entry, const void* data, DWORD size, DWORD result,
                                   bool stamp) {
    std::u16string userKey;
    if (!GetUserPrinterKey(userKey)) {
        return false;
    }
    CCurrentUserRegAccess access(MakeUserEntryPath(userKey, entry));
    if (data && !access.WriteBinary(kData, data, size)) {
        return false;
    }
    if (!access.WriteDword(kResult, result)) {
        return false;
    }
    if (stamp) {
        StampUserEntry(entry);
    }
    return true;
}

bool CDevCapsCache::ReadUserEntry(const std::u16string& entry, void* buffer, DWORD* size, DWORD* result) {
    std::u16string userKey;
    if (!GetUserPrinterKey(userKey)) {
        return false;
    }
    CCurrentUserRegAccess access(MakeUserEntryPath(userKey, entry));
    if (buffer) {
        // The stored value lives where the user can write it: it is copied only when it fits
        // the room the caller has; a larger one counts as absent.
        DWORD capacity = size ? *size : 0;
        if (!access.ReadBinary(kData, buffer, capacity)) {
            return false;
        }
        if (size) {
            *size = capacity;
        }
    }
    DWORD value = 0;
    if (!access.ReadDword(kResult, value)) {
        return false;
    }
    if (result) {
        *result = value;
    }
    return true;
}

bool CDevCapsCache::WritePrinterEntry(const std::u16string& entry, const void* data, DWORD size, DWORD result) {
    const std::u16string subKey = MakePrinterEntryPath(entry);
    if (data && !SetPrinterDataBinaryBuffer(printer_, subKey, kData, data, size)) {
        return false;
    }
    return SetPrinterDataDword(printer_, subKey, kResult, result);
}

// Unlike on the user's side, a missing array is accepted, so an entry that holds only a result can
// be read with a buffer given.
bool CDevCapsCache::ReadPrinterEntry(const std::u16string& entry, void* buffer, DWORD* size, DWORD* result) {
    const std::u16string subKey = MakePrinterEntryPath(entry);
    if (buffer) {
        const DWORD capacity = size ? *size : 0;
        std::vector<BYTE> stored;
        if (GetPrinterDataBinary(printer_, subKey, kData, stored)) {
            // Printer data may hold anything an administrator put there: copy only what fits.
            if (stored.size() > capacity) {
                return false;
            }
            if (!stored.empty()) {
                std::memcpy(buffer, stored.data(), stored.size());
            }
            if (size) {
                *size = static_cast<DWORD>(stored.size());
            }
        } else if (size) {
            *size = 0;
        }
    }
    DWORD value = 0;
    if (!GetPrinterDataDword(printer_, subKey, kResult, value)) {
        return false;
    }
    if (result) {
        *result = value;
    }
    return true;
}

// A missing printer array and an empty one look the same here. On the user's side the null buffer
// asks for the size alone.
bool CDevCapsCache::GetStoredDataSize(bool userCopy, const std::u16string& entry, DWORD& size) {
    size = 0;
    if (!userCopy) {
        std::vector<BYTE> stored;
        if (GetPrinterDataBinary(printer_, MakePrinterEntryPath(entry), kData, stored)) {
            size = static_cast<DWORD>(stored.size());
        }
        return true;
    }
    std::u16string userKey;
    return GetUserPrinterKey(userKey) &&
           CCurrentUserRegAccess(MakeUserEntryPath(userKey, entry)).ReadBinary(kData, nullptr, size);
}

bool CDevCapsCache::IsUserEntryFresh(const std::u16string& entry) {
    std::u16string userKey;
    if (!GetUserPrinterKey(userKey)) {
        return false;
    }
    SYSTEMTIME now{};
    GetSystemTime(&now);
    SYSTEMTIME stored{};
    DWORD size = sizeof(stored);
    CCurrentUserRegAccess access(MakeUserEntryPath(userKey, entry));
    if (!access.ReadBinary(kUpdateTime, &stored, size) || size != sizeof(stored)) {
        return false;
    }
    // Only stamps of the same clock hour are compared, which leaves minutes and seconds to
    // subtract. An entry of 10:59:58 is stale at 11:00:01, though 3 seconds old; one of 10:20:55
    // is still fresh at 10:21:05, since 1265 - 1255 = 10.
    if (now.wYear != stored.wYear || now.wMonth != stored.wMonth || now.wDay != stored.wDay ||
        now.wHour != stored.wHour) {
        return false;
    }
    const DWORD nowSeconds = static_cast<DWORD>(now.wMinute) * 60 + now.wSecond;
    const DWORD storedSeconds = static_cast<DWORD>(stored.wMinute) * 60 + stored.wSecond;
    // Unsigned on purpose: a stamp from the future wraps round and is stale.
    return nowSeconds - storedSeconds <= 10;
}

// An empty entry name means the Capabilities key itself, where one forms time serves all paper
// answers.
bool CDevCapsCache::ReadUserFileTime(const std::u16string& userKeyPath, const std::u16string& entry,
                                     const std::u16string& name, uint64_t& time) {
    FILETIME value{};
    DWORD size = sizeof(value);
    const std::u16string path =
        entry.empty() ? userKeyPath + u"\\" + kCapabilitiesKey : MakeUserEntryPath(userKeyPath, entry);
    if (!CCurrentUserRegAccess(path).ReadBinary(name, &value, size) || size != sizeof(value)) {
        return false;
    }
    time = FileTimeToU64(value);
    return true;
}

bool CDevCapsCache::ReadPrinterFileTime(const std::u16string& entry, const std::u16string& name, uint64_t& time) {
    const std::u16string subKey = entry.empty() ? std::u16string(kCapabilitiesKey) : MakePrinterEntryPath(entry);
    std::vector<BYTE> stored;
    if (!GetPrinterDataBinary(printer_, subKey, name, stored) || stored.size() != sizeof(FILETIME)) {
        return false;
    }
    FILETIME value;
    std::memcpy(&value, stored.data(), sizeof(value));
    time = FileTimeToU64(value);
    return true;
}

bool CDevCapsCache::ReadFormsKeyTime(uint64_t& time) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(kFormsKeyPath), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    FILETIME lastWrite{};
    const LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, &lastWrite);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return false;
    }
    time = FileTimeToU64(lastWrite);
    return true;
}

// Compares the stamps for equality, not for age: a printer entry stamped earlier or later than the
// copy makes the copy invalid, and so does a missing stamp on either side. The forms are looked at
// only when the stamps agree.
bool CDevCapsCache::IsUserCopyValid(const std::u16string& userKeyPath, const std::u16string& entry,
                                    bool checkForms) {
    rememberedStamp_ = 0;
    uint64_t userStamp = 0, printerStamp = 0;
    const bool haveUser = ReadUserFileTime(userKeyPath, entry, kUpdateTime, userStamp);
    const bool havePrinter = ReadPrinterFileTime(entry, kUpdateTime, printerStamp);
    // Kept even when the user has no copy yet, since that is a case in which StampUserCopy will
    // need it.
    if (havePrinter) {
        rememberedStamp_ = printerStamp;
    }
    const bool valid = haveUser && havePrinter && userStamp == printerStamp;
    if (!checkForms || !valid) {
        return valid;
    }
    // Assumed unreliable until the forms key has been read and its time proves to lie in the past,
    // so an early return below leaves the flag set.
    formDbTimeUnreliable_ = true;
    rememberedFormsTime_ = 0;
    uint64_t userFormsTime = 0;
    const bool haveUserForms = ReadUserFileTime(userKeyPath, std::u16string(), kFormDBTime, userFormsTime);
    uint64_t formsTime = 0;
    if (!ReadFormsKeyTime(formsTime)) {
        return false;
    }
    // A write time at or after the present moment cannot serve as a mark, so neither equality nor
    // a remembered time is taken from it.
    if (NowAsFileTime() > formsTime) {
        formDbTimeUnreliable_ = false;
        if (haveUserForms && userFormsTime == formsTime) {
            return true;
        }
        rememberedFormsTime_ = formsTime;
        return false;
    }
    return false;
}

bool CDevCapsCache::IsFormDBTimeCurrent() {
    uint64_t stored = 0;
    if (!ReadPrinterFileTime(std::u16string(), kFormDBTime, stored)) {
        return false;
    }
    formDbTimeUnreliable_ = true;
    uint64_t formsTime = 0;
    if (!ReadFormsKeyTime(formsTime)) {
        return false;
    }
    if (NowAsFileTime() > formsTime) {
        formDbTimeUnreliable_ = false;
        return stored == formsTime;
    }
    return false;
}

void CDevCapsCache::StampUserEntry(const std::u16string& entry) {
    std::u16string userKey;
    if (!GetUserPrinterKey(userKey)) {
        return;
    }
    SYSTEMTIME now{};
    GetSystemTime(&now);
    CCurrentUserRegAccess(MakeUserEntryPath(userKey, entry)).WriteBinary(kUpdateTime, &now, sizeof(now));
}

// Gives the copy the printer entry's own stamp, not the present time, because IsUserCopyValid
// tests the two for equality. A remembered stamp of 0 means that the last check found no printer
// stamp, and nothing is written.
void CDevCapsCache::StampUserCopy(const std::u16string& entry) {
    std::u16string userKey;
    if (rememberedStamp_ == 0 || !GetUserPrinterKey(userKey)) {
        return;
    }
    const FILETIME stamp = U64ToFileTime(rememberedStamp_);
    CCurrentUserRegAccess(MakeUserEntryPath(userKey, entry)).WriteBinary(kUpdateTime, &stamp, sizeof(stamp));
}

// All printer entries stamped through one cache object get the same time, that of its
// construction. Where stamps are not allowed this is reported as success, so true does not prove
// that a stamp was written.
bool CDevCapsCache::StampPrinterEntry(const std::u16string& entry) {
    if (!printerStampsAllowed_) {
        return true;
    }
    const FILETIME stamp = U64ToFileTime(createdAt_);
    return SetPrinterDataBinaryBuffer(printer_, MakePrinterEntryPath(entry), kUpdateTime, &stamp, sizeof(stamp));
}

// Reads the forms time afresh, while StoreUserFormDBTime writes the value that the validity check
// remembered.
bool CDevCapsCache::StorePrinterFormDBTime() {
    uint64_t formsTime = 0;
    if (!ReadFormsKeyTime(formsTime)) {
        return false;
    }
    const FILETIME value = U64ToFileTime(formsTime);
    return SetPrinterDataBinaryBuffer(printer_, kCapabilitiesKey, kFormDBTime, &value, sizeof(value));
}

void CDevCapsCache::StoreUserFormDBTime() {
    std::u16string userKey;
    if (rememberedFormsTime_ == 0 || !GetUserPrinterKey(userKey)) {
        return;
    }
    const FILETIME value = U64ToFileTime(rememberedFormsTime_);
    CCurrentUserRegAccess(userKey + u"\\" + kCapabilitiesKey).WriteBinary(kFormDBTime, &value, sizeof(value));
}

bool CDevCapsCache::IsLocalPrinter() {
    DWORD needed = 0;
    // This call is expected to fail and only to report the size needed. A size too small for the
    // structure ends the method with false.
    GetPrinterW(printer_, 4, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_4W)) {
        return false;
    }
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer_, 4, buffer.data(), needed, &needed)) {
        return false;
    }
    PRINTER_INFO_4W info;
    std::memcpy(&info, buffer.data(), sizeof(info));
    return (info.Attributes & PRINTER_ATTRIBUTE_LOCAL) != 0;
}

bool CDevCapsCache::IsFormDBTimeUnreliable() {
    return formDbTimeUnreliable_;
}

}  // namespace Kwpf
