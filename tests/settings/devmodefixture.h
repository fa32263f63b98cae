// A machine with one KW-MF4500 printer for the private DEVMODE tests: the printer may list a
// ".dxdm" default file and an administrator's customisation overlay among its driver files.
#pragma once
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "description/description.h"
#include "description/dxdloader.h"
#include "model/devicemodel.h"
#include "sampleprinter.h"
#include "settings/privatedm.h"
#include "testmachine.h"

namespace KwDevmodeTest {

inline const std::u16string kPrinterName = u"KW Devmode Printer";
inline const std::u16string kDefaultFileName = u"kwmf4500.dxdm";

// Writes a file into the driver folder (host side).
inline void WriteDriverFile(const std::u16string& name, const std::string& content) {
    const std::string folder = KwPlat::MapPath(KwPlat::GetDriverFolder());
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/" + std::string(name.begin(), name.end()), std::ios::binary);
    out << content;
}

inline std::string ReadDriverFile(const std::u16string& name) {
    const std::string folder = KwPlat::MapPath(KwPlat::GetDriverFolder());
    return KwTest::ReadHostFile(folder + "/" + std::string(name.begin(), name.end()));
}

// A private part: header (size, signature, version and their copy), model id, flags and data.
struct PartFields {
    DWORD size = 64;
    DWORD signature = Kwpf::kPrivateDevmodeSignature;
    DWORD version = Kwpf::PrivateDevmodeVersion;
    DWORD copySize = 0;  // 0: same as size
    DWORD copySignature = Kwpf::kPrivateDevmodeSignature;
    DWORD copyVersion = 0xFFFFFFFF;  // same as version
    DWORD modelId = 0x7C3;
    BYTE firstUse = 0;
    BYTE usMeasure = 1;
    BYTE fill = 0xAB;  // every data byte
};

inline void PutDword(std::vector<BYTE>& bytes, size_t at, DWORD value) {
    if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &value, 4);
}
inline DWORD GetDword(const BYTE* bytes, size_t at) {
    DWORD value = 0;
    std::memcpy(&value, bytes + at, 4);
    return value;
}

// The bytes of a part; `length` bytes are made (the size field may claim another length).
inline std::vector<BYTE> MakePart(const PartFields& fields, size_t length = 0) {
    std::vector<BYTE> bytes(length ? length : fields.size, fields.fill);
    PutDword(bytes, 0, fields.size);
    PutDword(bytes, 4, fields.signature);
    PutDword(bytes, 8, fields.version);
    PutDword(bytes, 12, fields.copySize ? fields.copySize : fields.size);
    PutDword(bytes, 16, fields.copySignature);
    PutDword(bytes, 20, fields.copyVersion == 0xFFFFFFFF ? fields.version : fields.copyVersion);
    PutDword(bytes, 24, fields.modelId);
    if (bytes.size() > 29) {
        bytes[28] = fields.firstUse;
        bytes[29] = fields.usMeasure;
        bytes[30] = bytes[31] = 0;
    }
    return bytes;
}

// A public DEVMODE followed by a Unidrv-style core part of `coreSize` bytes (its size word at
// byte 8) and `privatePart`.
inline std::vector<BYTE> MakeFullDevmode(WORD coreSize, const std::vector<BYTE>& privatePart) {
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + coreSize + privatePart.size(), 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = static_cast<WORD>(coreSize + privatePart.size());
    if (coreSize >= 10) std::memcpy(bytes.data() + sizeof(DEVMODEW) + 8, &coreSize, 2);
    if (!privatePart.empty())
        std::memcpy(bytes.data() + sizeof(DEVMODEW) + coreSize, privatePart.data(), privatePart.size());
    return bytes;
}

class DevmodePrinterTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        previousKind_ = Kwpf::GetPpdModelValue();
        Kwpf::SetPpdModelValue(Kwpf::kCoreKindUnidrv);
        locale_ = KwPlat::GetLocale();
    }
    void TearDown() override {
        for (HANDLE h : opened_) ClosePrinter(h);
        opened_.clear();
        KwPlat::SetLocale(locale_);
        Kwpf::SetPpdModelValue(previousKind_);
    }

    // Defines the printer; `withDefaultFile` lists "kwmf4500.dxdm" among its files (the file
    // itself is not made), `overlay` adds a description overlay of that content.
    void Install(bool withDefaultFile, const std::string& overlay = std::string(),
                 const std::u16string& overlayName = u"kwmf4500_admin.dxdt") {
        ASSERT_TRUE(KwTest::InstallSamplePrinter(u"KW Devmode Base", "KW-MF4500"));
        KwPlat::PrinterDefinition printer;
        printer.name = kPrinterName;
        printer.driverName = KwTest::SampleDriverName("KW-MF4500");
        printer.dependentFiles = KwTest::SampleDependentFiles("KW-MF4500");
        if (withDefaultFile) printer.dependentFiles.push_back(KwPlat::GetDriverFolder() + kDefaultFileName);
        if (!overlay.empty()) {
            WriteDriverFile(overlayName, overlay);
            printer.dependentFiles.push_back(KwPlat::GetDriverFolder() + overlayName);
        }
        ASSERT_TRUE(KwPlat::AddPrinter(printer));
        printer_ = Open();
        ASSERT_NE(printer_, nullptr);
    }

    HANDLE Open() {
        std::u16string name = kPrinterName;
        HANDLE h = nullptr;
        if (!OpenPrinterW(name.data(), &h, nullptr)) return nullptr;
        opened_.push_back(h);
        return h;
    }

    Kwpf::CDeviceDescription_PlugIn* Description() {
        return Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer_);
    }

    void SetMeasurement(unsigned system) {
        KwPlat::LocaleSettings settings = KwPlat::GetLocale();
        settings.measureSystem = system;
        KwPlat::SetLocale(settings);
    }

    // The raw printer-data value directly under "PrinterDriverData"; empty when missing.
    std::vector<BYTE> PrinterValue(const std::u16string& name) {
        DWORD type = 0, needed = 0;
        if (GetPrinterDataExW(printer_, u"PrinterDriverData", name.c_str(), &type, nullptr, 0, &needed) !=
                ERROR_MORE_DATA &&
            needed == 0)
            return {};
        std::vector<BYTE> bytes(needed);
        if (needed && GetPrinterDataExW(printer_, u"PrinterDriverData", name.c_str(), &type, bytes.data(), needed,
                                        &needed) != ERROR_SUCCESS)
            return {};
        return bytes;
    }
    void PutPrinterValue(const std::u16string& name, const std::vector<BYTE>& bytes, DWORD type = REG_BINARY) {
        BYTE none = 0;
        ASSERT_EQ(SetPrinterDataExW(printer_, u"PrinterDriverData", name.c_str(), type,
                                    bytes.empty() ? &none : const_cast<BYTE*>(bytes.data()),
                                    static_cast<DWORD>(bytes.size())),
                  DWORD(ERROR_SUCCESS));
    }

    HANDLE printer_ = nullptr;
    std::vector<HANDLE> opened_;
    LONG previousKind_ = 0;
    KwPlat::LocaleSettings locale_;
};

}  // namespace KwDevmodeTest
