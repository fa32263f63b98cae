// The features whose answer is computed: regional paper defaults by country, units and TrueType
// defaults from the locale, the finishing summary, the preview colour, the fit-to-paper zoom,
// the accounting system, the form folder and the special-pages block.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "model/accountingprobe.h"
#include "model/defaultfolder.h"
#include "model/paperinfo.h"
#include "model/specialfeatures.h"
#include "specialfeatures_fixture.h"

namespace {

using KwSpecialTest::FakeMgr;
using KwSpecialTest::SpecialFixture;
using KwSpecialTest::StoredFeature;
using KwSpecialTest::TextFeature;

// The text of a feature's "DefaultOption" (slot 8, so the customisation rule runs first).
std::string DefaultText(Kwpf::CFeature& feature, DWORD* typeOut = nullptr) {
    // Starts at 0, so a feature that leaves the type alone reports 0 through typeOut.
    DWORD type = 0;
    const BYTE* value = nullptr;
    DWORD length = 0;
    if (feature.GetFeatureAttribute("DefaultOption", &type, &value, &length) != S_OK || !value) {
        return "<fail>";
    }
    if (typeOut) {
        *typeOut = type;
    }
    // The reported length must include the terminating zero. A mismatch is recorded, but the text
    // is still returned for comparison.
    EXPECT_EQ(length, std::strlen(reinterpret_cast<const char*>(value)) + 1);
    return reinterpret_cast<const char*>(value);
}

// Builds a feature directly on the fake manager with no model behind it. Whatever it answers is
// therefore computed from the manager's settings or the locale, and a question passed on to the
// stores fails.
template <class T>
std::unique_ptr<T> Make(FakeMgr& manager, const char* name) {
    return std::make_unique<T>(&manager, nullptr, name, nullptr, false);
}

std::string Option(Kwpf::CFeature& feature) {
    PCSTR option = nullptr;
    const HRESULT hr = feature.GetOption(&option);
    // A failed call and a null option both read as "<fail>", which no real option is called, so
    // callers can compare the text directly.
    return hr == S_OK && option ? option : "<fail>";
}

class ComputedDefaultTest : public KwTest::MachineTest {
protected:
    // Puts the shared locale back so that the country of one test does not decide the defaults of
    // the next.
    void TearDown() override { KwPlat::SetLocale(KwPlat::LocaleSettings()); }

    static void SetCountry(unsigned country, unsigned measure = 1) {
        // Starts from the current locale and changes only the country and the measurement system,
        // keeping its other fields.
        KwPlat::LocaleSettings locale = KwPlat::GetLocale();
        locale.countryCode = country;
        locale.measureSystem = measure;
        KwPlat::SetLocale(locale);
    }

    FakeMgr manager_;
};

// ---------------------------------------------------------------------------------------------
// Regional paper defaults

TEST_F(ComputedDefaultTest, RegionalPaperDefaultsFollowTheUsersCountry) {
    struct Row {
        unsigned country;
        const char* regional;
        const char* switchSize;
    };
    // SwitchPaperSize is "GCO" for 86 and 852 only. Countries that are not in the table get
    // Legal13 and Taiwan.
    const Row rows[] = {
        {1, "Inch", "Taiwan"},    {2, "Inch", "Taiwan"},    {81, "Mm", "Taiwan"},       {51, "Legal", "Taiwan"},
        {593, "Legal", "Taiwan"}, {60, "Kai", "Taiwan"},    {886, "Kai", "Taiwan"},     {86, "Kai", "GCO"},
        {852, "Kai", "GCO"},      {7, "Legal13", "Taiwan"}, {981, "Legal13", "Taiwan"}, {49, "Legal13", "Taiwan"},
        // Countries without a row of their own.
        {44444, "Legal13", "Taiwan"}, {3, "Legal13", "Taiwan"},
    };
    for (const Row& row : rows) {
        SetCountry(row.country);
        // New objects for each row, because each one keeps the first default it computes.
        auto regional = Make<Kwpf::CFeature_RegionalPaperSetting>(manager_, "RegionalPaperSetting");
        auto switchSize = Make<Kwpf::CFeature_SwitchPaperSize>(manager_, "SwitchPaperSize");
        DWORD type = 0;
        EXPECT_EQ(DefaultText(*regional, &type), row.regional) << row.country;
        EXPECT_EQ(type, 5u);
        EXPECT_EQ(DefaultText(*switchSize), row.switchSize) << row.country;
        // Computed once: a later change of the locale is not seen by the same object.
        SetCountry(86);
        // Country 86 on its own would give "Kai", so the rows that expect another value are the
        // ones that show the first answer was kept.
        EXPECT_EQ(DefaultText(*regional), row.regional) << row.country;
    }
}

TEST_F(ComputedDefaultTest, RegionalTableLookup) {
    ASSERT_NE(Kwpf::FindRegionalPaperDefaults(86), nullptr);
    EXPECT_STREQ(Kwpf::FindRegionalPaperDefaults(86)->switchPaperSize, "GCO");
    // The lookup itself has no fallback: an unlisted country gives null, and the default for such
    // countries is applied by its callers.
    EXPECT_EQ(Kwpf::FindRegionalPaperDefaults(0), nullptr);
    SetCountry(852);
    // Takes no country and reads the user's from the locale, which was set to 852 just above.
    ASSERT_NE(Kwpf::GetRegionalPaperDefaults(), nullptr);
    EXPECT_EQ(Kwpf::GetRegionalPaperDefaults()->country, 852u);
}

// ---------------------------------------------------------------------------------------------
// Units and TrueType defaults

TEST_F(ComputedDefaultTest, UnitsFollowTheMeasurementSystem) {
    struct Row {
        unsigned measure;
        const char* expected;
    };
    // Only system 0 gives millimetres; 2 stands for any other value and is treated like 1.
    const Row rows[] = {{0, "Millimeter"}, {1, "Inches"}, {2, "Inches"}};
    for (const Row& row : rows) {
        SetCountry(1, row.measure);
        // One class serves both feature names, and the name must not affect the answer.
        for (const char* name : {"Units", "PerfectBindingUnits"}) {
            auto units = Make<Kwpf::CFeature_Units>(manager_, name);
            EXPECT_EQ(DefaultText(*units), row.expected) << name << " " << row.measure;
        }
    }
}

TEST_F(ComputedDefaultTest, TrueTypeDefaultOnPclFollowsTheCountry) {
    struct Row {
        unsigned country;
        const char* ttOption;
        const char* trueTypeFont;
    };
    // One decision, two vocabularies: where TTOption says "Bitmap", TrueTypeFont says
    // "UseTrueTypeFont"; where it says "SubDev", the other says
    // "UseTrueTypeFontReplacePrinterFont".
    const Row rows[] = {{7, "Bitmap", "UseTrueTypeFont"},
                        {30, "Bitmap", "UseTrueTypeFont"},
                        {359, "Bitmap", "UseTrueTypeFont"},
                        {1, "SubDev", "UseTrueTypeFontReplacePrinterFont"},
                        {86, "SubDev", "UseTrueTypeFontReplacePrinterFont"}};
    // The locale rule applies to PCL only, so this must be set before the defaults are asked for.
    manager_.options["PDLKind"] = "PCL";
    for (const Row& row : rows) {
        SetCountry(row.country);
        auto ttOption = Make<Kwpf::CFeature_TrueTypeFont>(manager_, "TTOption");
        auto trueTypeFont = Make<Kwpf::CFeature_TrueTypeFont>(manager_, "TrueTypeFont");
        EXPECT_EQ(DefaultText(*ttOption), row.ttOption) << row.country;
        EXPECT_EQ(DefaultText(*trueTypeFont), row.trueTypeFont) << row.country;
        // The locale's choice can also be asked for directly, and must agree with the default
        // reported.
        EXPECT_EQ(ttOption->GetLocaleDefaultOption(), row.ttOption);
    }
    // Not PCL: the description answers (here: no model, so nothing).
    manager_.options["PDLKind"] = "ZRN";
    auto ttOption = Make<Kwpf::CFeature_TrueTypeFont>(manager_, "TTOption");
    EXPECT_EQ(DefaultText(*ttOption), "<fail>");
}

// ---------------------------------------------------------------------------------------------
// Defaults from the pre-configuration file, with the real printer

TEST_F(SpecialFixture, PreConfiguredDefaultsWinOverTheLocale) {
    // For country 86 the locale gives Kai, GCO and SubDev, while the description below says Inch,
    // Taiwan and SubDev. The three sources can therefore be told apart for the two paper settings.
    SetCountry(86);
    const std::string features = StoredFeature("PDLKind", {"PCL", "ZRN"}, "PCL") +
                                 StoredFeature("RegionalPaperSetting", {"Inch", "Kai"}, "Inch") +
                                 StoredFeature("SwitchPaperSize", {"Taiwan", "GCO"}, "Taiwan") +
                                 StoredFeature("TTOption", {"SubDev", "Bitmap", "Download"}, "SubDev");
    struct Row {
        const char* cfg;
        const char* regional;
        const char* switchSize;
        const char* ttOption;
    };
    // With no configuration the locale beats the description. In the second row SwitchPaperSize
    // has no key and stays at the locale's GCO while the other two change. The third row shows
    // that an ".enforced" key sets the default just as a ".default" key does.
    const Row rows[] = {
        {"", "Kai", "GCO", "SubDev"},
        {"Paper_Setting.default=4\nFont_subst.default=2\n", "Inch", "GCO", "UsePrinterFont"},
        {"Paper_Switch_8K16K.enforced=0\nFont_subst.enforced=1\n", "Kai", "Taiwan", "UseTrueTypeFont"},
    };
    for (const Row& row : rows) {
        // Each row installs its own printer, since the configuration text is part of the
        // installation.
        ASSERT_NE(InstallSpecial(features, "", row.cfg), nullptr);
        Kwpf::CDeviceModelMgr* manager = Manager();
        EXPECT_EQ(DefaultOf(manager, "RegionalPaperSetting"), row.regional) << row.cfg;
        EXPECT_EQ(DefaultOf(manager, "SwitchPaperSize"), row.switchSize) << row.cfg;
        EXPECT_EQ(DefaultOf(manager, "TTOption"), row.ttOption) << row.cfg;
    }
}

TEST_F(SpecialFixture, TrueTypeDefaultOutsidePclIsTheDescriptions) {
    // For country 7 the locale's choice would be "Bitmap", so the "Download" expected first can
    // only come from the description.
    SetCountry(7);
    ASSERT_NE(InstallSpecial(StoredFeature("PDLKind", {"PCL", "ZRN"}, "ZRN") +
                             StoredFeature("TTOption", {"SubDev", "Bitmap", "Download"}, "Download")),
              nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    EXPECT_EQ(DefaultOf(manager, "TTOption"), "Download");
    // The language changes on a manager that has already answered, so the choice between locale
    // and description must be made anew at each question.
    ASSERT_EQ(manager->SetOptionString("PDLKind", "PCL"), S_OK);
    EXPECT_EQ(DefaultOf(manager, "TTOption"), "Bitmap");
}

// ---------------------------------------------------------------------------------------------
// FunctionSettings

TEST_F(ComputedDefaultTest, FunctionSettingsSummarisesTheFinishing) {
    struct Row {
        std::vector<std::pair<std::string, std::string>> settings;
        const char* expected;
    };
    // Everything off. Each row below is laid over these values, so a row names only what it
    // switches on.
    const std::vector<std::pair<std::string, std::string>> plain = {
        {"OffsetStacking", "None"}, {"PunchHoleInMenu", "None"}, {"StapleInMenu", "Off"}, {"FoldingType", "Off"},
        {"ZFoldHalfSheet", "Off"},  {"Stacker", "False"}};
    // The rows fix the order of precedence: offset, punch, staple, folding, Z-fold, interposer,
    // stacker. Staple with a fold gives FS_Staple, and a C-fold with Z-fold gives FS_CFold. Only
    // offset combines, taking Z-fold and punch into its name, while a staple beside it is dropped.
    // An interposer tray counts only while its cover or separator is switched on.
    const Row rows[] = {
        {{}, "FS_Default"},
        {{{"OffsetStacking", "On"}}, "FS_Offset"},
        {{{"OffsetStacking", "On"}, {"PunchHoleInMenu", "2Holes"}}, "FS_Punch_Offset"},
        {{{"OffsetStacking", "On"}, {"ZFoldHalfSheet", "On"}}, "FS_ZFold_Offset"},
        {{{"OffsetStacking", "On"}, {"PunchHoleInMenu", "2Holes"}, {"ZFoldHalfSheet", "On"}}, "FS_ZFold_Punch_Offset"},
        {{{"OffsetStacking", "On"}, {"StapleInMenu", "TopLeft"}}, "FS_Offset"},
        {{{"PunchHoleInMenu", "2Holes"}, {"StapleInMenu", "TopLeft"}}, "FS_Punch"},
        {{{"StapleInMenu", "TopLeft"}, {"FoldingType", "BiFoldSingleInside"}}, "FS_Staple"},
        {{{"FoldingType", "BiFoldAndStapleMultiple"}}, "FS_SaddleStaple"},
        {{{"FoldingType", "BiFoldSingleInside"}}, "FS_BiFold"},
        {{{"FoldingType", "BiFoldSingleOutside"}}, "FS_BiFold"},
        {{{"FoldingType", "BiFoldMutiple"}}, "FS_BiFold"},
        {{{"FoldingType", "CTriFoldSingleInside"}}, "FS_CFold"},
        {{{"FoldingType", "ZTriFoldSingleOutside"}}, "FS_CFold"},
        {{{"FoldingType", "CTriFoldSingleInside"}, {"ZFoldHalfSheet", "On"}}, "FS_CFold"},
        {{{"ZFoldHalfSheet", "On"}}, "FS_ZFold"},
        {{{"AddFrontCover", "On"}, {"FrontCoverTray", "Interposer"}}, "FS_Interposer"},
        {{{"AddFrontCover", "Off"}, {"FrontCoverTray", "Interposer"}}, "FS_Default"},
        {{{"AddBackCover", "On"}, {"BackCoverTray", "Interposer"}}, "FS_Interposer"},
        {{{"InsertSeparators", "True"}, {"SeparatorTray", "Interposer"}}, "FS_Interposer"},
        {{{"InsertSeparators", "True"}, {"SeparatorTray", "Tray1"}}, "FS_Default"},
        {{{"Stacker", "True"}}, "FS_HCStacker"},
        {{{"Stacker", "True"}, {"AddBackCover", "On"}, {"BackCoverTray", "Interposer"}}, "FS_Interposer"},
    };
    for (const Row& row : rows) {
        manager_.options.clear();
        manager_.options.insert(plain.begin(), plain.end());
        for (const auto& [feature, value] : row.settings) {
            // Assignment replaces the plain value; insert would keep the existing one and the row
            // would have no effect.
            manager_.options[feature] = value;
        }
        auto summary = Make<Kwpf::CFeature_FunctionSettings>(manager_, "FunctionSettings");
        EXPECT_EQ(Option(*summary), row.expected) << row.expected;
    }
    // Finishing features that cannot be read count as not set.
    manager_.options.clear();
    auto summary = Make<Kwpf::CFeature_FunctionSettings>(manager_, "FunctionSettings");
    EXPECT_EQ(Option(*summary), "FS_Default");
}

// ---------------------------------------------------------------------------------------------
// wmPreviewInColor

TEST_F(ComputedDefaultTest, PreviewInColorIsOffForMonochromeOutput) {
    struct Row {
        const char* colorSwitch;  // null: unreadable
        const char* outputColor;
        const char* expected;
    };
    // Either setting is enough for "Off": Mono in ColorSwitch or Gray in OutputColor, even when
    // the other cannot be read. With neither readable the answer is "On".
    const Row rows[] = {{"Mono", "Color", "Off"}, {"Color", "Gray", "Off"}, {nullptr, "Gray", "Off"},
                        {"Auto", "Color", "On"},  {nullptr, nullptr, "On"}, {"Mono", nullptr, "Off"}};
    // One object for all rows, unlike the other tests here: a default that was kept from the first
    // row would fail at the first "On".
    auto preview = Make<Kwpf::CFeature_PreviewInColor>(manager_, "wmPreviewInColor");
    for (const Row& row : rows) {
        // Clearing the map makes the null columns unreadable; otherwise the value of the row
        // before would still be there.
        manager_.options.clear();
        if (row.colorSwitch) {
            manager_.options["ColorSwitch"] = row.colorSwitch;
        }
        if (row.outputColor) {
            manager_.options["OutputColor"] = row.outputColor;
        }
        // Computed at every request, on the same object.
        EXPECT_EQ(DefaultText(*preview), row.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// SpecifyZoomValue

TEST_F(ComputedDefaultTest, SpecifyZoomValueIsTheFitZoomWhileApplicationZoomIsOff) {
    manager_.papers["A4"] = {210000, 297000};
    manager_.papers["A3"] = {297000, 420000};
    manager_.papers["A5"] = {148000, 210000};
    // ApplicationZoom "Off" is what selects the computed zoom instead of the stored one.
    manager_.options = {{"PDLKind", "PS"}, {"ApplicationZoom", "Off"}};
    struct Row {
        const char* paper;
        const char* output;
    };
    const Row rows[] = {{"A4", "A4"}, {"A4", "A5"}, {"A4", "A3"}, {"A5", "A4"}};
    auto zoom = Make<Kwpf::CFeature_SpecifyZoomValue>(manager_, "SpecifyZoomValue");
    for (const Row& row : rows) {
        manager_.options["PaperSize"] = row.paper;
        manager_.options["OutputPaperSize"] = row.output;
        // The loop only checks that the feature agrees with the shared computation; the numbers
        // themselves are checked after it, with 100 and 70.
        const int expected = Kwpf::ComputeFitZoomPercent(&manager_, row.paper, row.output);
        // Makes sure that the rows compare real percentages and not a failed computation.
        ASSERT_GT(expected, 0);
        EXPECT_EQ(Option(*zoom), std::to_string(expected)) << row.paper << "->" << row.output;
        PCSTR option = nullptr;
        // No devmode is passed, yet the answer is the same, because the computed zoom takes
        // nothing from it while ApplicationZoom is off.
        ASSERT_EQ(zoom->GetOptionFromDevmode(nullptr, 0, &option), S_OK);
        EXPECT_EQ(std::string(option), std::to_string(expected));
    }
    manager_.options["PaperSize"] = "A4";
    manager_.options["OutputPaperSize"] = "A4";
    EXPECT_EQ(Option(*zoom), "100");
    manager_.options["OutputPaperSize"] = "A5";
    // The ratios are 70.48% and 70.71%. The larger would round to 71, so 70 shows that the smaller
    // one is used.
    EXPECT_EQ(Option(*zoom), "70");  // 148/210 and 210/297, the smaller, rounded

    // An unreadable paper size fails; without the application zoom "Off" the stores answer
    // (no model here, so that fails too, but not through the computation).
    manager_.options.erase("OutputPaperSize");
    PCSTR option = nullptr;
    EXPECT_EQ(zoom->GetOption(&option), E_FAIL);
    manager_.options["ApplicationZoom"] = "On";
    manager_.options["PaperSize"] = "Unknown";
    EXPECT_EQ(zoom->GetOption(&option), E_FAIL);
}

TEST_F(SpecialFixture, SpecifyZoomValueReadsTheStoresWhileApplicationZoomIsOn) {
    // Both features are real entries of the description here, so the value can be stored and read
    // back, which the fake manager cannot show.
    ASSERT_NE(InstallSpecial(StoredFeature("ApplicationZoom", {"On", "Off"}, "On") +
                             TextFeature("SpecifyZoomValue", "100", 8)),
              nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    ASSERT_EQ(manager->SetOptionString("SpecifyZoomValue", "250"), S_OK);
    std::string option;
    ASSERT_EQ(manager->GetOptionString("SpecifyZoomValue", option), S_OK);
    EXPECT_EQ(option, "250");
    // Off without readable paper sizes: the computation fails.
    ASSERT_EQ(manager->SetOptionString("ApplicationZoom", "Off"), S_OK);
    // The stored 250 is not used as a substitute: with the application zoom off, a computation
    // that fails makes the whole request fail.
    EXPECT_EQ(manager->GetOptionString("SpecifyZoomValue", option), E_FAIL);
}

// ---------------------------------------------------------------------------------------------
// AccountingSystem

struct FakeComponent final : IUnknown {
    // A new object starts with one reference, which belongs to whoever created it and must be
    // released by them.
    LONG refs = 1;
    // Counts the instances not yet deleted, so a test can tell whether the probe gave back its
    // reference.
    static LONG& Live() {
        static LONG live = 0;
        return live;
    }
    FakeComponent() { ++Live(); }
    // Accepts any interface id; the registered factory has already turned down the wrong ones.
    STDMETHODIMP QueryInterface(REFIID, void** object) override {
        *object = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        const LONG left = --refs;
        if (left == 0) {
            --Live();
            delete this;
        }
        return left;
    }
};

void RegisterComponent() {
    KwPlat::RegisterComClass(Kwpf::CLSID_KwAccountingComponent, [](IUnknown*, const GUID& iid, void** object) {
        // An unknown interface must leave a null pointer along with the error, as COM requires.
        if (!IsEqualIID(iid, Kwpf::IID_KwAccountingComponent)) {
            *object = nullptr;
            return static_cast<int32_t>(E_NOINTERFACE);
        }
        FakeComponent* component = new FakeComponent();
        const HRESULT hr = component->QueryInterface(iid, object);
        // Gives up the creation reference: the count goes from 1 to 2 in QueryInterface and back
        // to 1, which is the caller's. Without this the instance would never be deleted and Live
        // would stay above 0.
        component->Release();
        return static_cast<int32_t>(hr);
    });
}

TEST_F(SpecialFixture, AccountingSystemDefaultNeedsTheMakersSetAndTheComponent) {
    // The description's own default is UseTool, so "Standard" in a row below shows that the
    // feature replaced it.
    const std::string accounting = StoredFeature("AccountingSystem", {"None", "UseTool", "Standard"}, "UseTool");
    struct Row {
        const char* featureSet;  // null: no such feature
        bool registered;
        const char* expected;
    };
    // With a feature set, UseTool stays only if the set is "KW" and the component can be created;
    // either one alone gives Standard. Without pfsst_FeatureSet no check is made and UseTool
    // stays, even with no component registered.
    const Row rows[] = {{"KW", true, "UseTool"},
                        {"KW", false, "Standard"},
                        {"Other", true, "Standard"},
                        {nullptr, false, "UseTool"}};
    for (const Row& row : rows) {
        const std::string features =
            accounting + (row.featureSet ? StoredFeature("pfsst_FeatureSet", {row.featureSet}, row.featureSet) : "");
        ASSERT_NE(InstallSpecial(features), nullptr);
        if (row.registered) {
            RegisterComponent();
        } else {
            // A registration lasts beyond its row, so the rows without the component must remove
            // it explicitly.
            KwPlat::UnregisterComClass(Kwpf::CLSID_KwAccountingComponent);
        }
        Kwpf::CDeviceModelMgr* manager = Manager();
        EXPECT_EQ(DefaultOf(manager, "AccountingSystem"), row.expected)
            << (row.featureSet ? row.featureSet : "-") << " " << row.registered;
        EXPECT_EQ(FakeComponent::Live(), 0);  // the probe released its instance
    }
    // Class registrations are shared by the whole process, so none may be left for later tests.
    KwPlat::UnregisterComClass(Kwpf::CLSID_KwAccountingComponent);
}

// ---------------------------------------------------------------------------------------------
// FormFolder and SpecialPagesSummary

TEST_F(SpecialFixture, FormFolderDefaultIsTheFormsFolderOfTheCommonDocuments) {
    // The two strings supply the folder names, so the end of the path does not depend on the
    // sample's own texts.
    ASSERT_NE(InstallSpecial(TextFeature("FormFolder", "", 256), "20836 = \"Kawa\"\n26105 = \"Forms\"\n"), nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    const std::u16string expected = Kwpf::CDefaultFolder(manager->GetDeviceDescription(), 26105).GetFolderPath();
    // The suffix below is 11 characters long. With a shorter path the unsigned subtraction would
    // wrap and substr would throw.
    ASSERT_GE(expected.size(), 11u);
    EXPECT_EQ(expected.substr(expected.size() - 11), u"\\Kawa\\Forms");
    // An arbitrary starting value, so that the check at the end can tell "not written" from "set
    // to 0".
    DWORD type = 99;
    const BYTE* value = nullptr;
    DWORD length = 0;
    ASSERT_EQ(manager->GetFeatureAttribute("FormFolder", "DefaultOption", &type, &value, &length), S_OK);
    // The path is built as UTF-16 but handed out as UTF-8, and its length counts UTF-8 bytes plus
    // the terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(value)), Kwpf::WStringToUtf8(expected));
    EXPECT_EQ(length, Kwpf::WStringToUtf8(expected).size() + 1);
    EXPECT_EQ(type, 99u);  // the type is left as it was
}

TEST_F(SpecialFixture, SpecialPagesSummaryDefaultIsAZeroedBlockOfTheDataTypeSize) {
    struct Row {
        const char* dataType;  // null: none
        DWORD size;
    };
    // Only a count above zero is taken from the data type. A count of 0, a type without a count
    // and a missing *DataType all give the fallback size of 8283.
    const Row rows[] = {{"BYTE(100)", 100}, {"BYTE(0)", 8283}, {"BYTE", 8283}, {nullptr, 8283}};
    for (const Row& row : rows) {
        const std::string feature = std::string("*Feature: SpecialPagesSummary\n{\n    *OEMDataType: TEMPORARY\n") +
                                    (row.dataType ? std::string("    *DataType: ") + row.dataType + "\n" : "") +
                                    "    *InputType: Text\n}\n";
        ASSERT_NE(InstallSpecial(feature), nullptr);
        Kwpf::CDeviceModelMgr* manager = Manager();
        // GetBlockSize belongs to the concrete class, and the cast also proves that the manager
        // created that class for this name.
        auto* summary = dynamic_cast<Kwpf::CFeature_SpecialPageSummary*>(Feature(manager, "SpecialPagesSummary"));
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->GetBlockSize(), row.size) << (row.dataType ? row.dataType : "-");
        DWORD type = 0;
        const BYTE* value = nullptr;
        DWORD length = 0;
        ASSERT_EQ(manager->GetFeatureAttribute("SpecialPagesSummary", "DefaultOption", &type, &value, &length), S_OK);
        // Must be a fatal check: the loop below reads length bytes and relies on the size being
        // right.
        ASSERT_EQ(length, row.size);
        for (DWORD i = 0; i < length; ++i) {
            // Stops at the first byte that is not zero instead of reporting thousands of them.
            ASSERT_EQ(value[i], 0) << i;
        }
    }
}

}  // namespace
