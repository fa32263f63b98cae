// Feeds stored layouts and settings packages read from printer data (written by an earlier
// driver version, another machine's administrator, or damaged) to the device-settings store:
// printer data marked as written under another description make the store carry their values
// over through the stored keyword list and layout, then its values are read.
//
// Input: byte 0 selects the variants (bit 0: the older value names and record layout; bit 1: the
// device-communication store), then three parts, each a 16-bit little-endian length and its
// bytes: the keyword list (UTF-16, zero-separated), the layout records, the package.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/printerdata.h"
#include "description/dxdloader.h"
#include "fuzzoptions.h"
#include "fuzzprinter.h"
#include "settings/drvstores.h"

namespace {

HANDLE g_printer = nullptr;
Kwpf::CDeviceDescription_PlugIn* g_description = nullptr;

// The next length-prefixed part; empty when the input has ended.
std::vector<BYTE> Part(const uint8_t*& data, size_t& size) {
    if (size < 2) {
        size = 0;
        return {};
    }
    const size_t n = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
    std::vector<BYTE> part(data + 2, data + 2 + n);
    data += 2 + n;
    size -= 2 + n;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    KwFuzz::UseFreshMachine("storedlayout");
    if (!KwFuzz::InstallSamplePrinter(u"KW Fuzz Printer", g_printer)) std::abort();
    g_description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(g_printer);
    if (!g_description) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool older = data[0] & 1;
    const bool options = !(data[0] & 2);
    ++data;
    --size;
    std::vector<BYTE> keywords = Part(data, size);
    const std::vector<BYTE> layout = Part(data, size);
    const std::vector<BYTE> package = Part(data, size);
    // A keyword list ends with two zero characters, as the registry keeps one.
    keywords.resize(keywords.size() & ~size_t(1));
    keywords.insert(keywords.end(), 4, 0);

    const std::u16string store = options ? u"DeviceOptions" : u"DeviceCommunication";
    const std::u16string suffix = older ? u"" : u"_Ex";
    // Printer data of another description, whose mark is confirmed.
    const DWORD other = g_description->GetSourceHash() ^ 0x5A5A5A5Au;
    Kwpf::SetPrinterDataBinaryBuffer(g_printer, u"", u"FeatureDataCache_ID_Check", &other, sizeof other);
    Kwpf::SetPrinterDataBinaryBuffer(g_printer, u"", u"FeatureDataCache_ID", &other, sizeof other);
    SetPrinterDataExW(g_printer, u"PrinterDriverData", (store + u"FeatureKeywordCache" + suffix).c_str(), REG_MULTI_SZ,
                      keywords.data(), static_cast<DWORD>(keywords.size()));
    BYTE none = 0;
    SetPrinterDataExW(g_printer, u"PrinterDriverData", (u"FeatureDataCache_User" + store + suffix).c_str(), REG_BINARY,
                      layout.empty() ? &none : const_cast<BYTE*>(layout.data()), static_cast<DWORD>(layout.size()));
    SetPrinterDataExW(g_printer, (u"PrinterDriverData\\DriverSettings\\" + store).c_str(),
                      (u"PackageData_" + store + suffix).c_str(), REG_BINARY,
                      package.empty() ? &none : const_cast<BYTE*>(package.data()), static_cast<DWORD>(package.size()));

    Kwpf::CPreservation_UserDriverSettings settings(options);
    if (!settings.Bind(g_description, g_printer, "EXTERNAL_PRINTERDATA", nullptr,
                       options ? "DEVICE_OPTIONS" : "DEVICE_COMMUNICATION", true)) {
        return 0;
    }
    std::vector<BYTE> area(settings.GetDataSize() ? settings.GetDataSize() : 1, 0);
    settings.AttachBuffer(area.data(), static_cast<DWORD>(area.size()));
    settings.FlushPendingValues();
    for (const char* name : {"HardDisk", "TrayComposition", "PaperSize_Tray3", "CommunityName", "NetworkAddress"}) {
        std::string text;
        settings.GetValue(nullptr, name, text);
    }
    return 0;
}
