// Feeds the stored DeviceCapabilities answers: the user's short-lived entries (fresh for a few
// seconds after their stamp) and long-lived copies, both in the user's registry where any program
// of the user can write them, and the printer-wide long-lived entries in printer data. An
// application asks for the count, then for the array at exactly that size: whatever the stored
// entries say, the second answer must fit the array the first one sized.
//
// Input: byte 0, bit 0: the user's printer key is gone, so the printer-wide entries are read.
// Then records: a capability (1 byte, an index into the list below), flags (1 byte: bit 0 a
// long-lived entry, bit 1 without its stamp, bit 2 without "Result"), the type (1 byte) and
// bytes (1 byte of length and its bytes) of "Result", then the type (1 byte) and bytes (16-bit
// little-endian length and its bytes) of "Data". Every input starts from no stored entries.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>
#include <win/oemui.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/printerdata.h"
#include "devcaps/devcapscache.h"
#include "entry/oemui.h"
#include "fuzzoptions.h"
#include "fuzzprinter.h"
#include "sampledevmode.h"
#include "settings/userregistry.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Capabilities";
const std::u16string kCapabilitiesKey = u"DriverSettings\\Capabilities";

struct Capability {
    WORD index;
    const char16_t* name;
    DWORD elementSize;  // bytes of one array element; 0: the answer is the count alone
};
const Capability kCapabilities[] = {
    {DC_PAPERS, u"DC_PAPERS", sizeof(WORD)},
    {DC_PAPERSIZE, u"DC_PAPERSIZE", sizeof(POINT)},
    {DC_PAPERNAMES, u"DC_PAPERNAMES", 64 * sizeof(WCHAR)},
    {DC_BINS, u"DC_BINS", sizeof(WORD)},
    {DC_BINNAMES, u"DC_BINNAMES", 24 * sizeof(WCHAR)},
    {DC_ENUMRESOLUTIONS, u"DC_ENUMRESOLUTIONS", 2 * sizeof(LONG)},
    {DC_MAXEXTENT, u"DC_MAXEXTENT", 0},
    {DC_MINEXTENT, u"DC_MINEXTENT", 0},
    {DC_DUPLEX, u"DC_DUPLEX", 0},
    {DC_STAPLE, u"DC_STAPLE", 0},
};
constexpr size_t kCapabilityCount = sizeof kCapabilities / sizeof kCapabilities[0];

// The printer-wide stamp every long-lived entry of an input carries, as a refresh writes it.
constexpr uint64_t kStamp = 0x01D5000000000000ULL;

HANDLE g_printer = nullptr;
HANDLE g_admin = nullptr;
Kwpf::IOemUI* g_ui = nullptr;
std::vector<BYTE> g_devmode;
std::u16string g_userKey;  // the printer's key under the user's driver key

struct Reader {
    const uint8_t* data;
    size_t size;
    const uint8_t* Take(size_t count) {
        if (size < count) return nullptr;
        const uint8_t* at = data;
        data += count;
        size -= count;
        return at;
    }
};

// The last-write time of the system forms key, which a long-lived paper answer is checked against.
uint64_t FormsKeyTime() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Kwpf::kFormsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    FILETIME time{};
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &time);
    RegCloseKey(key);
    return Kwpf::FileTimeToU64(time);
}

void SetUserValue(const std::u16string& path, const char16_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

// The printer data values the last input planted (key, name). Once the set-up's entries are
// gone, only inputs write capability entries of the printer (the queries store only the user's
// copies), so only these need to go before the next input.
std::vector<std::pair<std::u16string, const char16_t*>> g_plantedPrinterValues;

void SetPrinterValue(const std::u16string& key, const char16_t* name, DWORD type, const void* data, DWORD size) {
    SetPrinterDataExW(g_admin, key.c_str(), name, type, static_cast<BYTE*>(const_cast<void*>(data)), size);
    g_plantedPrinterValues.emplace_back(key, name);
}

void ClearPlantedPrinterEntries() {
    for (const auto& [key, name] : g_plantedPrinterValues) DeletePrinterDataExW(g_admin, key.c_str(), name);
    g_plantedPrinterValues.clear();
}

// Every capability entry of the printer, whoever wrote it.
void ClearPrinterEntries() {
    DeletePrinterDataExW(g_admin, kCapabilitiesKey.c_str(), u"FormDBTime");
    for (const Capability& capability : kCapabilities) {
        for (const std::u16string& entry :
             {std::u16string(capability.name), capability.name + std::u16string(Kwpf::kLongTimeSuffix)}) {
            const std::u16string key = kCapabilitiesKey + u"\\" + entry;
            for (const char16_t* name : {u"Result", u"Data", u"UpdateTime"}) {
                DeletePrinterDataExW(g_admin, key.c_str(), name);
            }
        }
    }
}

// One stored entry as the input gives it: the user's copy, or with `printerWide` the printer's.
// Returns which capabilities have entries (bit i: kCapabilities[i]).
unsigned Plant(Reader& input, bool printerWide, uint64_t formsTime) {
    unsigned planted = 0;
    for (;;) {
        const uint8_t* head = input.Take(4);
        if (!head) return planted;
        const uint8_t* result = input.Take(head[3]);
        const uint8_t* dataHead = result ? input.Take(3) : nullptr;
        if (!dataHead) return planted;
        const uint8_t* data = input.Take(dataHead[1] | (dataHead[2] << 8));
        if (!data) return planted;
        const size_t dataSize = dataHead[1] | (dataHead[2] << 8);
        const Capability& capability = kCapabilities[head[0] % kCapabilityCount];
        planted |= 1u << (head[0] % kCapabilityCount);
        const bool longLived = (head[1] & 1) != 0;
        const bool stamped = (head[1] & 2) == 0;
        std::u16string entry = capability.name;
        if (longLived) entry += Kwpf::kLongTimeSuffix;
        const std::u16string subKey = kCapabilitiesKey + u"\\" + entry;
        const FILETIME stamp = Kwpf::U64ToFileTime(kStamp);
        const FILETIME forms = Kwpf::U64ToFileTime(formsTime);
        if (printerWide) {
            if ((head[1] & 4) == 0) SetPrinterValue(subKey, u"Result", head[2] % 12, result, head[3]);
            SetPrinterValue(subKey, u"Data", dataHead[0] % 12, data, static_cast<DWORD>(dataSize));
            if (stamped) SetPrinterValue(kCapabilitiesKey, u"FormDBTime", REG_BINARY, &forms, sizeof forms);
            continue;
        }
        const std::u16string path = g_userKey + u"\\" + subKey;
        if ((head[1] & 4) == 0) SetUserValue(path, u"Result", head[2] % 12, result, head[3]);
        SetUserValue(path, u"Data", dataHead[0] % 12, data, static_cast<DWORD>(dataSize));
        if (!stamped) continue;
        if (longLived) {
            // A copy of the printer's entry: the same stamp on both sides, and the forms' time.
            SetUserValue(path, u"UpdateTime", REG_BINARY, &stamp, sizeof stamp);
            SetPrinterValue(subKey, u"UpdateTime", REG_BINARY, &stamp, sizeof stamp);
            SetUserValue(g_userKey + u"\\" + kCapabilitiesKey, u"FormDBTime", REG_BINARY, &forms, sizeof forms);
        } else {
            SYSTEMTIME now{};
            GetSystemTime(&now);
            SetUserValue(path, u"UpdateTime", REG_BINARY, &now, sizeof now);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    KwFuzz::UseFreshMachine("uidevcapscache");
    IPrintCoreHelperPS* helper = nullptr;
    if (!KwFuzz::InstallSamplePrinter(kPrinter, g_printer, {}, u"kwmf4500.ppd") ||
        KwPlat::CreatePSCoreHelper(KwPlat::GetDriverFolder() + u"kwmf4500.ppd", nullptr, &helper) != S_OK) {
        std::abort();
    }
    g_devmode = KwFuzz::MakeSampleDevmode(g_printer, helper, kPrinter);
    std::u16string name = kPrinter;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    g_ui = new Kwpf::IOemUI();
    if (g_devmode.empty() || !OpenPrinterW(name.data(), &g_admin, &all) ||
        g_ui->PublishDriverInterface(helper) != S_OK || !Kwpf::GetOrCreatePrinterId(g_printer, nullptr) ||
        !Kwpf::GetPrinterUserKeyPath(g_printer, g_userKey) || g_userKey.empty()) {
        std::abort();
    }
    // The system forms key, as every machine has it.
    HKEY forms = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Kwpf::kFormsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &forms,
                        nullptr) != ERROR_SUCCESS) {
        std::abort();
    }
    RegCloseKey(forms);
    ClearPrinterEntries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader input{data, size};
    const uint8_t* setup = input.Take(1);
    if (!setup) return 0;
    const bool printerWide = (setup[0] & 1) != 0;
    RegDeleteTreeW(HKEY_CURRENT_USER, g_userKey.c_str());
    ClearPlantedPrinterEntries();
    if (!printerWide && !Kwpf::EnsurePrinterUserKey(g_printer, g_userKey)) std::abort();
    const unsigned planted = Plant(input, printerWide, FormsKeyTime());

    std::u16string device = kPrinter;
    auto* devmode = reinterpret_cast<DEVMODEW*>(g_devmode.data());
    // Only what has entries is asked: any other answer is computed afresh (and is the same for
    // every input).
    for (size_t i = 0; i < kCapabilityCount; ++i) {
        const Capability& capability = kCapabilities[i];
        if ((planted & (1u << i)) == 0) continue;
        DWORD count = 0;
        // S_OK, or the code that says the answer replaces the core's.
        if (FAILED(g_ui->DeviceCapabilities(nullptr, g_printer, device.data(), capability.index, nullptr, devmode,
                                            nullptr, 0, &count)) ||
            capability.elementSize == 0 || count == 0 || count == 0xFFFFFFFF || count > 4096) {
            continue;
        }
        // Exactly the array the count asks for, so that a longer answer is caught.
        std::unique_ptr<BYTE[]> output(new BYTE[count * capability.elementSize]);
        DWORD again = 0;
        g_ui->DeviceCapabilities(nullptr, g_printer, device.data(), capability.index, output.get(), devmode, nullptr,
                                 0, &again);
    }
    return 0;
}
