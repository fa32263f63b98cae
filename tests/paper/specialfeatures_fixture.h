// A printer whose description holds the features with behaviour of their own (and the settings
// they read), beside the sample printer whose PPD and GPD give the core driver. The description
// is written by the test, so every test can set its own features, strings and pre-configuration.
#pragma once
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <kwplat/sysinfo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../manager/mgrfixture.h"
#include "model/devicemodelmgr.h"
#include "model/feature.h"

namespace KwSpecialTest {

// The features of the test description: plain stored features unless a test adds more.
inline std::string StoredFeature(const std::string& name, const std::vector<std::string>& options,
                                 const std::string& defaultOption, const std::string& extra = std::string()) {
    std::string text = "*Feature: " + name + "\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n" +
                       "    *DataType: BYTE\n" + extra;
    for (const std::string& option : options) {
        text += "    *Option: " + option + "\n";
    }
    text += "    *DefaultOption: " + defaultOption + "\n}\n";
    return text;
}

inline std::string TextFeature(const std::string& name, const std::string& defaultText, int length) {
    return "*Feature: " + name + "\n{\n    *OEMDataType: TEMPORARY\n    *InputType: Text\n    *DataType: STR(" +
           std::to_string(length) + ")\n    *DefaultOption: \"" + defaultText + "\"\n}\n";
}

// The head of every test description: its registry key and its string library (a file name).
inline std::string DescriptionHead(const std::string& stringLibrary) {
    return "*RegSubKey: \"Kawa Print\\KW-Special\"\n"
           "*ModelName: \"KW-Special\"\n"
           "*DefaultStringDLL: StringRes\n"
           "*Feature: RESDLL\n{\n    *Option: StringRes\n    {\n        *Name: \"" +
           stringLibrary + "\"\n    }\n}\n";
}

// A manager that answers settings and paper geometry from tables, for the features whose answer
// is computed from other settings. Feature objects are made over it directly, without models.
class FakeMgr : public Kwpf::CDeviceModelMgr {
public:
    struct Paper {
        LONG width;
        LONG length;
    };
    std::map<std::string, std::string> options;  // feature -> current option
    std::map<std::string, Paper> papers;         // option of "PaperSize" -> size (no margins)
    std::map<std::string, std::string> ddmMaps;  // option of "PosterMode" -> "*DdmMap:" value
    HANDLE printer = nullptr;

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        const auto found = options.find(feature);
        if (found == options.end()) {
            option.clear();
            return E_FAIL;
        }
        option = found->second;
        return S_OK;
    }
    HRESULT GetOption(PCSTR feature, PCSTR* option) override {
        const auto found = options.find(feature ? feature : "");
        if (found == options.end()) {
            return E_FAIL;
        }
        *option = found->second.c_str();
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        const auto found = options.find(feature);
        if (found == options.end()) {
            value = 0;
            return E_FAIL;
        }
        value = std::stoi(found->second);
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
        options[feature] = option;
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& values) override {
        if (feature == "PosterMode" && attribute == "*DdmMap:" && ddmMaps.count(option)) {
            values = {ddmMaps[option]};
            return S_OK;
        }
        const auto found = papers.find(option);
        if (feature != "PaperSize" || found == papers.end()) {
            return E_FAIL;
        }
        const Paper& p = found->second;
        if (attribute == "PaperDimension") {
            values = {std::to_string(p.width), std::to_string(p.length)};
            return S_OK;
        }
        if (attribute == "ImageableArea") {  // top, bottom, right, left: the whole sheet
            values = {std::to_string(p.length), "0", std::to_string(p.width), "0"};
            return S_OK;
        }
        return E_FAIL;
    }
    HANDLE GetPrinterHandle() override { return printer; }
};

class SpecialFixture : public KwMgrTest::ManagerFixture {
protected:
    void TearDown() override {
        managers_.clear();
        KwPlat::SetLocale(KwPlat::LocaleSettings());
        KwPlat::SetWindowsVersion(10, 0, 19045);
        KwPlat::SetProcessorArchitecture(-1);
        KwPlat::SetNativeSystemInfoAvailable(true);
        Kwpf::SetConstraintMacroEvaluator(nullptr);
        ManagerFixture::TearDown();
    }

    // Installs the printer over a description of DescriptionHead() + `features`, a string
    // library with `strings` ("<id> = \"text\"" lines) and, when given, a pre-configuration file.
    // Each file is named by its text (the description by the library's name too), so each set of
    // texts is a set of sources of its own.
    HANDLE InstallSpecial(const std::string& features, const std::string& strings = std::string(),
                          const std::string& cfg = std::string()) {
        const std::u16string dll =
            KwTest::WriteDriverFileNamedByText(u"kwspecres_", "KWRESLIB 1\n[strings]\n" + strings, u".dll");
        const std::u16string dllName = dll.substr(dll.rfind(u'\\') + 1);
        const std::u16string dxd = KwTest::WriteDriverFileNamedByText(
            u"kwspecial_", DescriptionHead(std::string(dllName.begin(), dllName.end())) + features, u".dxd");
        KwPlat::PrinterDefinition printer;
        printer.name = kSpecialPrinter;
        printer.driverName = u"KW Special Test";
        printer.dependentFiles = {dxd, dll};
        if (!cfg.empty()) {
            printer.dependentFiles.push_back(
                KwTest::WriteDriverFileNamedByText(u"kwspecial_", "[KW_Special_Test]\n" + cfg, u".cfg"));
        }
        KwPlat::DeletePrinter(kSpecialPrinter);
        if (!KwPlat::AddPrinter(printer)) {
            return nullptr;
        }
        special_ = Open(kSpecialPrinter);
        return special_;
    }

    // A manager over the special printer with the PostScript (or Unidrv) core.
    Kwpf::CDeviceModelMgr* Manager(bool unidrv = false, DEVMODEW* publicDevmode = nullptr) {
        managers_.push_back(std::make_unique<Kwpf::CDeviceModelMgr>());
        Kwpf::CDeviceModelMgr* manager = managers_.back().get();
        const HRESULT hr = unidrv ? InitUni(*manager, special_, publicDevmode) : InitPS(*manager, special_, publicDevmode);
        EXPECT_EQ(hr, S_OK);
        return manager;
    }

    static Kwpf::CFeature* Feature(Kwpf::CDeviceModelMgr* manager, const char* name) {
        return manager->FindFeature(name);
    }

    static std::string DefaultOf(Kwpf::CDeviceModelMgr* manager, const char* feature) {
        DWORD type = 0;
        const BYTE* value = nullptr;
        DWORD length = 0;
        if (manager->GetFeatureAttribute(feature, "DefaultOption", &type, &value, &length) != S_OK || !value) {
            return "<none>";
        }
        return std::string(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), length));
    }

    static void SetCountry(unsigned country, unsigned measure = 1) {
        KwPlat::LocaleSettings locale = KwPlat::GetLocale();
        locale.countryCode = country;
        locale.measureSystem = measure;
        KwPlat::SetLocale(locale);
    }

    static constexpr const char16_t* kSpecialPrinter = u"KW Special";
    HANDLE special_ = nullptr;
    std::vector<std::unique_ptr<Kwpf::CDeviceModelMgr>> managers_;
};

}  // namespace KwSpecialTest
