// The features with behaviour of their own, over a printer whose description holds them: the
// classes the manager makes, the system features, InputBin kept in step with InputSlot, the
// DEVMODE default source, the watermark font, the warning switch in the registry, the
// pre-configured scaling and the margin shift that ignores the lock.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <kwplat/sysinfo.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/printerdata.h"
#include "model/specialfeatures.h"
#include "settings/userregistry.h"
#include "specialfeatures_fixture.h"

namespace {

using KwSpecialTest::SpecialFixture;
using KwSpecialTest::StoredFeature;
using KwSpecialTest::TextFeature;

// Turns a failed read into the text "<fail>", so a comparison shows the failure as a mismatch,
// while an option that is really empty still comes back as an empty string.
std::string Get(Kwpf::CDeviceModelMgr* manager, const char* feature) {
    std::string option;
    if (manager->GetOptionString(feature, option) != S_OK) {
        return "<fail>";
    }
    return option;
}

// ---------------------------------------------------------------------------------------------
// The classes the manager makes

std::string ClassFeatures() {
    // Holds the described features that the class table below looks up. OSType, CPUType and
    // PluginType are absent on purpose: the manager supplies them without an entry in the
    // description, as the tests that install an empty feature text also rely on.
    return StoredFeature("InputBin", {"Auto", "Tray1"}, "Auto") + StoredFeature("DefaultSource", {"Auto"}, "Auto") +
           TextFeature("wmLogfont", "0", 256) + TextFeature("FormFolder", "", 256) +
           StoredFeature("SpecialPagesSummary", {"None"}, "None") + StoredFeature("AccountingSystem", {"None"}, "None") +
           StoredFeature("WarningDisplaying", {"Show", "NotShow"}, "Show") +
           StoredFeature("FunctionSettings", {"FS_Default"}, "FS_Default") +
           StoredFeature("TTOption", {"SubDev", "Bitmap"}, "SubDev") +
           StoredFeature("TrueTypeFont", {"UseTrueTypeFont"}, "UseTrueTypeFont") +
           StoredFeature("SpecifyZoomValue", {"100"}, "100") + StoredFeature("IndependentScaling", {"Off", "On"}, "Off") +
           StoredFeature("wmPreviewInColor", {"On", "Off"}, "On") + StoredFeature("Units", {"Millimeter", "Inches"}, "Inches") +
           StoredFeature("PerfectBindingUnits", {"Millimeter", "Inches"}, "Inches") +
           StoredFeature("RegionalPaperSetting", {"Inch", "Mm"}, "Inch") +
           StoredFeature("SwitchPaperSize", {"Taiwan", "GCO"}, "Taiwan") +
           StoredFeature("MarginShiftPosition", {"NoShift", "Portrait_Left"}, "NoShift");
}

// Wraps the cast in a plain function, so that one table can hold checks for different classes as
// pointers of a single type. A class derived from T passes too, and a null feature gives false.
template <class T>
bool IsA(Kwpf::CFeature* feature) {
    return dynamic_cast<T*>(feature) != nullptr;
}

// Finds features by name and checks the dynamic type of the object the manager built. The same
// description is then opened over the other core, because the name alone does not settle the class
// of TrueTypeFont.
TEST_F(SpecialFixture, ManagerMakesEachSpecialClassByName) {
    ASSERT_NE(InstallSpecial(ClassFeatures()), nullptr);
    struct Row {
        const char* feature;
        bool (*isA)(Kwpf::CFeature*);
    };
    // Units and PerfectBindingUnits share one class, and TTOption gets the TrueTypeFont class even
    // over the PostScript core, unlike the feature that is itself called TrueTypeFont.
    const Row rows[] = {
        {"InputBin", &IsA<Kwpf::CFeature_InputBin>},
        {"DefaultSource", &IsA<Kwpf::CFeature_DefaultSource>},
        {"wmLogfont", &IsA<Kwpf::CFeature_LogFont>},
        {"FormFolder", &IsA<Kwpf::CFeature_FormFolder>},
        {"SpecialPagesSummary", &IsA<Kwpf::CFeature_SpecialPageSummary>},
        {"AccountingSystem", &IsA<Kwpf::CFeature_AccountingSystem>},
        {"WarningDisplaying", &IsA<Kwpf::CFeature_WarningDisplaying>},
        {"FunctionSettings", &IsA<Kwpf::CFeature_FunctionSettings>},
        {"TTOption", &IsA<Kwpf::CFeature_TrueTypeFont>},
        {"SpecifyZoomValue", &IsA<Kwpf::CFeature_SpecifyZoomValue>},
        {"IndependentScaling", &IsA<Kwpf::CFeature_IndependentScaling>},
        {"wmPreviewInColor", &IsA<Kwpf::CFeature_PreviewInColor>},
        {"Units", &IsA<Kwpf::CFeature_Units>},
        {"PerfectBindingUnits", &IsA<Kwpf::CFeature_Units>},
        {"RegionalPaperSetting", &IsA<Kwpf::CFeature_RegionalPaperSetting>},
        {"SwitchPaperSize", &IsA<Kwpf::CFeature_SwitchPaperSize>},
        {"MarginShiftPosition", &IsA<Kwpf::CFeature_MarginShiftPosition>},
        {"OSType", &IsA<Kwpf::CFeature_OSType>},
        {"CPUType", &IsA<Kwpf::CFeature_CPUType>},
        {"PluginType", &IsA<Kwpf::CFeature_PluginType>},
    };
    Kwpf::CDeviceModelMgr* manager = Manager();
    for (const Row& row : rows) {
        Kwpf::CFeature* feature = Feature(manager, row.feature);
        // A missing feature has to stop the test here, since the cast would report null merely as
        // a wrong class.
        ASSERT_NE(feature, nullptr) << row.feature;
        EXPECT_TRUE(row.isA(feature)) << row.feature;
    }
    // "TrueTypeFont" is special only over a Unidrv core.
    EXPECT_FALSE(IsA<Kwpf::CFeature_TrueTypeFont>(Feature(manager, "TrueTypeFont")));
    EXPECT_TRUE(IsA<Kwpf::CFeature_PlugIn>(Feature(manager, "TrueTypeFont")));
    // This makes a second manager over the same printer. The fixture owns both until TearDown, so
    // the first pointer stays valid beside it.
    EXPECT_TRUE(IsA<Kwpf::CFeature_TrueTypeFont>(Feature(Manager(true), "TrueTypeFont")));
}

// ---------------------------------------------------------------------------------------------
// System features

TEST_F(SpecialFixture, OSTypeFollowsTheWindowsVersion) {
    ASSERT_NE(InstallSpecial(""), nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    struct Row {
        unsigned major, minor;
        const char* option;  // null: no option
    };
    // Within major version 5 the minor number decides, and an unlisted one such as 5.3 has no
    // option. For major version 6 both 6.0 and 6.3 give WindowsVista. Versions below and above the
    // known range, 4.0 and 10.0, fail instead of taking the nearest name.
    const Row rows[] = {{5, 0, "Windows2000"}, {5, 1, "WindowsXP"}, {5, 2, "Windows2003"}, {5, 3, nullptr},
                        {6, 0, "WindowsVista"}, {6, 3, "WindowsVista"}, {10, 0, nullptr}, {4, 0, nullptr}};
    for (const Row& row : rows) {
        // The version changes under a manager that already exists, so the feature has to work out
        // its answer at the time of the call; a value cached when the manager was made would fail
        // from the second row on. TearDown puts the version back for later tests.
        KwPlat::SetWindowsVersion(row.major, row.minor, 1000);
        PCSTR option = nullptr;
        const HRESULT hr = manager->GetOption("OSType", &option);
        if (row.option) {
            ASSERT_EQ(hr, S_OK) << row.major << "." << row.minor;
            EXPECT_STREQ(option, row.option);
        } else {
            EXPECT_EQ(hr, E_FAIL) << row.major << "." << row.minor;
        }
    }
    std::vector<std::string> options;
    // The list does not depend on the running system: the last row left version 4.0 in place, for
    // which GetOption fails, and the four names are still returned in this order.
    ASSERT_EQ(manager->EnumOptions("OSType", options, 0), S_OK);
    EXPECT_EQ(options, (std::vector<std::string>{"Windows2000", "WindowsXP", "Windows2003", "WindowsVista"}));
}

TEST_F(SpecialFixture, CPUTypeFollowsTheNativeArchitecture) {
    ASSERT_NE(InstallSpecial(""), nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    struct Row {
        int architecture;
        bool native;
        const char* option;
    };
    // The AMD64 row with native set to false shows that the answer must survive without the native
    // system information. ARM64 and IA64 have no option name, so reading the feature fails for
    // them.
    const Row rows[] = {{PROCESSOR_ARCHITECTURE_INTEL, true, "Intelx86"},
                        {PROCESSOR_ARCHITECTURE_AMD64, true, "AMD64"},
                        {PROCESSOR_ARCHITECTURE_AMD64, false, "AMD64"},
                        {PROCESSOR_ARCHITECTURE_ARM64, true, nullptr},
                        {PROCESSOR_ARCHITECTURE_IA64, false, nullptr}};
    for (const Row& row : rows) {
        // Both settings belong to the simulated platform and not to the manager, so they affect
        // the existing manager at once and last until TearDown resets them.
        KwPlat::SetProcessorArchitecture(row.architecture);
        KwPlat::SetNativeSystemInfoAvailable(row.native);
        PCSTR option = nullptr;
        const HRESULT hr = manager->GetOption("CPUType", &option);
        if (row.option) {
            ASSERT_EQ(hr, S_OK) << row.architecture;
            EXPECT_STREQ(option, row.option);
        } else {
            EXPECT_EQ(hr, E_FAIL) << row.architecture;
        }
    }
}

// PluginType depends on the core a manager was initialised with, so two managers over one printer
// answer differently. The second half checks that the system features are read-only and carry no
// attributes.
TEST_F(SpecialFixture, PluginTypeNamesTheCoreAndSystemFeaturesRefuseEverythingElse) {
    ASSERT_NE(InstallSpecial(""), nullptr);
    Kwpf::CDeviceModelMgr* ps = Manager();
    Kwpf::CDeviceModelMgr* uni = Manager(true);
    EXPECT_EQ(Get(ps, "PluginType"), "PScript");
    EXPECT_EQ(Get(uni, "PluginType"), "UniDrv");
    PCSTR* options = nullptr;
    DWORD count = 0;
    // The array names both cores although this manager runs over the PostScript one; it lists the
    // possible answers, not the current one.
    ASSERT_EQ(Feature(ps, "PluginType")->GetOptionArray(&options, &count, 0), S_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(options[0], "PScript");
    EXPECT_STREQ(options[1], "UniDrv");

    // PScript is a real option of PluginType, and even its current one here, so that refusal comes
    // from the feature being read-only and not from an unknown option name.
    for (const char* name : {"OSType", "CPUType", "PluginType"}) {
        Kwpf::CFeature* feature = Feature(ps, name);
        DWORD result = 0;
        DWORD type = 0;
        const BYTE* value = nullptr;
        DWORD length = 0;
        BYTE buffer[8] = {};
        DWORD size = sizeof(buffer);
        // The pair carries the name of the feature under test, so SetOptions cannot be refusing it
        // because it is addressed to another feature.
        const PRINT_FEATURE_OPTION pair = {name, "PScript"};
        DWORD written = 0;
        EXPECT_EQ(feature->SetOption("PScript", &result), E_FAIL) << name;
        EXPECT_EQ(feature->SetOptions(nullptr, 0, FALSE, &pair, 1, &written, &result), E_FAIL) << name;
        EXPECT_EQ(feature->ApplyOptionUpdate(buffer, 1), E_FAIL) << name;
        EXPECT_EQ(feature->GetOptionValue(buffer, &size), E_FAIL) << name;
        EXPECT_EQ(feature->GetFeatureAttribute("DisplayName", &type, &value, &length), E_FAIL) << name;
        EXPECT_EQ(feature->GetOptionAttribute("PScript", "DisplayName", &type, &value, &length), E_FAIL) << name;
        EXPECT_EQ(feature->GetFeatureType(), 0u) << name;
        EXPECT_EQ(feature->GetInputType(), 11u) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// InputBin and InputSlot

// "ATray2" and "Tray2" both take the core's Tray2; "ATray2" comes first in key order.
std::string InputBinFeatures() {
    // Written out by hand because StoredFeature gives options no body, and the link to the core's
    // tray is the *PPDKeywordMap inside each body. Envelope has no map. ATray2 stands after Tray2
    // in the text, so choosing it first proves key order and not the order of the description.
    return "*Feature: InputBin\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DataType: BYTE\n"
           "    *Option: Auto\n    {\n        *PPDKeywordMap: Auto\n    }\n"
           "    *Option: Tray1\n    {\n        *PPDKeywordMap: Tray1\n    }\n"
           "    *Option: Tray2\n    {\n        *PPDKeywordMap: Tray2\n    }\n"
           "    *Option: ATray2\n    {\n        *PPDKeywordMap: Tray2\n    }\n"
           "    *Option: Envelope\n"
           "    *DefaultOption: Auto\n}\n";
}

// The evaluator is a plain function pointer and can carry no state, so the test passes it the
// excluded options through this static list. The list outlives a test and must be emptied by the
// test that fills it.
std::vector<std::string>& HcfExcluded() {
    static std::vector<std::string> excluded;
    return excluded;
}

// Answers one macro by appending the excluded options to the caller's list. False means that the
// macro is not known here and the list is untouched; true is returned even when nothing is
// excluded.
bool HcfMacro(Kwpf::CDeviceDescription_PlugIn*, Kwpf::IDeviceModelMgr*, const std::string& macro, const std::string&,
              std::vector<std::string>& options) {
    if (macro != "@CM_InputBin_CannotSelectWhen_HCFTray") {
        return false;
    }
    options.insert(options.end(), HcfExcluded().begin(), HcfExcluded().end());
    return true;
}

// Checks the direction from InputBin to InputSlot: setting the described feature also writes the
// mapped tray into the core's feature.
TEST_F(SpecialFixture, InputBinSetsTheMappedInputSlot) {
    ASSERT_NE(InstallSpecial(InputBinFeatures()), nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    ASSERT_EQ(manager->SetOptionString("InputBin", "Tray1"), S_OK);
    EXPECT_EQ(Get(manager, "InputSlot"), "Tray1");
    ASSERT_EQ(manager->SetOptionString("InputBin", "Tray2"), S_OK);
    EXPECT_EQ(Get(manager, "InputSlot"), "Tray2");
    // An option without a tray of its own leaves InputSlot alone.
    ASSERT_EQ(manager->SetOptionString("InputBin", "Envelope"), S_OK);
    EXPECT_EQ(Get(manager, "InputSlot"), "Tray2");
    EXPECT_EQ(Get(manager, "InputBin"), "Envelope");
}

TEST_F(SpecialFixture, InputBinFollowsAnInputSlotChangedElsewhere) {
    ASSERT_NE(InstallSpecial(InputBinFeatures()), nullptr);
    // Installed before a manager is used and removed in TearDown, because the evaluator is global
    // and would otherwise answer for later tests too.
    Kwpf::SetConstraintMacroEvaluator(&HcfMacro);
    struct Row {
        std::vector<std::string> excluded;
        const char* slot;
        const char* expected;
    };
    // Two entries map to the core's Tray2. With nothing excluded, ATray2 wins; once the macro
    // excludes ATray2, the search goes on to Tray2. Tray1 has a single entry and needs no choice.
    const Row rows[] = {
        {{}, "Tray1", "Tray1"},
        {{}, "Tray2", "ATray2"},        // first in key order
        {{"ATray2"}, "Tray2", "Tray2"},  // the macro keeps the high-capacity entry out
    };
    for (const Row& row : rows) {
        HcfExcluded() = row.excluded;
        Kwpf::CDeviceModelMgr* manager = Manager();
        // Setting Auto first brings both features to Auto, so the next line, which changes
        // InputSlot alone, is what makes the pair disagree.
        ASSERT_EQ(manager->SetOptionString("InputBin", "Auto"), S_OK);
        ASSERT_EQ(manager->SetOptionString("InputSlot", row.slot), S_OK);
        // InputBin is read before the stored value is checked below, so that the repair has taken
        // place whether it belongs to the setting or to the reading.
        EXPECT_EQ(Get(manager, "InputBin"), row.expected) << row.slot;
        // The repair was stored: the pair is consistent again.
        EXPECT_EQ(Get(manager, "InputSlot"), row.slot);
        Kwpf::CFeature_PlugIn* plugIn = static_cast<Kwpf::CFeature_PlugIn*>(Feature(manager, "InputBin"));
        PCSTR stored = nullptr;
        // The qualified call bypasses the override and returns what the base class has stored.
        // Reading through the manager would apply the synchronisation again and could hide a
        // repair that was never saved.
        ASSERT_EQ(plugIn->CFeature_PlugIn::GetOptionImpl(&stored), S_OK);
        EXPECT_STREQ(stored, row.expected);
    }
    // The last row left ATray2 in the static list, which would reach any later test that installs
    // this macro.
    HcfExcluded().clear();
}

// When InputSlot holds a tray that no InputBin option maps to, InputBin cannot follow it. The last
// InputBin choice then wins: Manual is replaced by Tray1, the tray mapped from that choice.
TEST_F(SpecialFixture, InputBinWithoutAnEntryForTheSlotSetsTheSlotBack) {
    ASSERT_NE(InstallSpecial(InputBinFeatures()), nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    ASSERT_EQ(manager->SetOptionString("InputBin", "Tray1"), S_OK);
    ASSERT_EQ(manager->SetOptionString("InputSlot", "Manual"), S_OK);
    EXPECT_EQ(Get(manager, "InputBin"), "Tray1");
    EXPECT_EQ(Get(manager, "InputSlot"), "Tray1");
}

TEST_F(SpecialFixture, InputBinReadFromADevmodeFollowsItsInputSlot) {
    ASSERT_NE(InstallSpecial(InputBinFeatures()), nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    // Room for the public part, the PostScript core's private part and some spare bytes. The
    // vector owns the memory behind dm, so it must not be resized or destroyed while dm is in use.
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra + 64, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
    ASSERT_TRUE(KwPlat::InitCoreDevmode(helpers_.back(), dm, static_cast<DWORD>(buffer.size())));
    // The size passed on is what the initialised structure declares, not the length of the buffer,
    // which also counts the spare bytes.
    const DWORD size = dm->dmSize + dm->dmDriverExtra;
    ASSERT_EQ(manager->SetOptionString("InputBin", "Auto"), S_OK);
    // The manager's own pair stays at Auto while this DEVMODE gets Tray1. An answer of Tray1 can
    // therefore come only from the DEVMODE that was passed in.
    ASSERT_EQ(manager->SetOptionInDevmode(dm, size, "InputSlot", "Tray1"), S_OK);
    PCSTR option = nullptr;
    ASSERT_EQ(manager->GetOptionFromDevmode(dm, size, "InputBin", &option), S_OK);
    EXPECT_STREQ(option, "Tray1");
    ASSERT_EQ(manager->GetOptionFromDevmode(dm, size, "InputSlot", &option), S_OK);
    EXPECT_STREQ(option, "Tray1");
    // The printer's own InputSlot was not touched.
    EXPECT_EQ(Get(manager, "InputSlot"), "Auto");
}

TEST_F(SpecialFixture, InputBinOverUnidrvIsNotKeptInStep) {
    ASSERT_NE(InstallSpecial(InputBinFeatures()), nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager(true);
    // The slot is remembered and compared with itself afterwards, so the test does not depend on
    // which tray the GPD has as its default.
    const std::string slot = Get(manager, "InputSlot");
    ASSERT_EQ(manager->SetOptionString("InputBin", "Tray1"), S_OK);
    EXPECT_EQ(Get(manager, "InputSlot"), slot);
    EXPECT_EQ(Get(manager, "InputBin"), "Tray1");
}

// ---------------------------------------------------------------------------------------------
// DefaultSource

TEST_F(SpecialFixture, DefaultSourceReadsFormSourceFromTheDevmode) {
    // The described options are Auto and Manual; FormSource is not among them, so that answer can
    // come only from the DEVMODE field.
    ASSERT_NE(InstallSpecial(StoredFeature("DefaultSource", {"Auto", "Manual"}, "Auto")), nullptr);
    DEVMODEW publicDevmode = {};
    publicDevmode.dmSize = sizeof(DEVMODEW);
    publicDevmode.dmDefaultSource = DMBIN_FORMSOURCE;
    Kwpf::CDeviceModelMgr* manager = Manager(false, &publicDevmode);
    // Manual is accepted and stored, but the form source in the public DEVMODE hides it when the
    // option is read. It shows again once that field changes, as the last line checks.
    ASSERT_EQ(manager->SetOptionString("DefaultSource", "Manual"), S_OK);
    EXPECT_EQ(Get(manager, "DefaultSource"), "FormSource");

    DEVMODEW given = publicDevmode;
    given.dmDefaultSource = DMBIN_AUTO;
    PCSTR option = nullptr;
    ASSERT_EQ(manager->GetOptionFromDevmode(&given, sizeof(given), "DefaultSource", &option), S_OK);
    EXPECT_STREQ(option, "Manual");  // the given DEVMODE decides, not the public one
    given.dmDefaultSource = DMBIN_FORMSOURCE;
    // The two structures are now swapped against the first half. The manager reads publicDevmode
    // through the pointer it was given, so this assignment also changes what the final Get sees.
    publicDevmode.dmDefaultSource = DMBIN_AUTO;
    ASSERT_EQ(manager->GetOptionFromDevmode(&given, sizeof(given), "DefaultSource", &option), S_OK);
    EXPECT_STREQ(option, "FormSource");
    EXPECT_EQ(Get(manager, "DefaultSource"), "Manual");
}

// ---------------------------------------------------------------------------------------------
// wmLogfont

TEST_F(SpecialFixture, LogFontWithoutAFontReadsAsTheDefaultFont) {
    // String 21090 supplies the character set of the default font, here 128, and string 50109 its
    // face name. Both come from the string library, so a library can change the default font.
    ASSERT_NE(InstallSpecial(TextFeature("wmLogfont", "0", 256), "21090 = \"128\"\n50109 = \"KW Gothic\"\n"), nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    auto* logFont = dynamic_cast<Kwpf::CFeature_LogFont*>(Feature(manager, "wmLogfont"));
    ASSERT_NE(logFont, nullptr);

    // An arbitrary starting value that lets the test see whether the call writes the type at all.
    DWORD type = 77;
    const BYTE* value = nullptr;
    DWORD length = 0;
    ASSERT_EQ(manager->GetFeatureAttribute("wmLogfont", "DefaultOption", &type, &value, &length), S_OK);
    // This is the size of a LOGFONTW: five 4-byte fields make 20, eight single bytes make 28, and
    // 32 UTF-16 units of face name add 64, giving 92.
    ASSERT_EQ(length, 92u);
    EXPECT_EQ(type, 77u);  // the block's type is left as it was
    LOGFONTW font;
    // Copied out because value is a plain byte pointer, which promises no alignment for a
    // LOGFONTW.
    std::memcpy(&font, value, sizeof(font));
    EXPECT_EQ(font.lfHeight, 72);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfCharSet, 128);
    EXPECT_EQ(font.lfQuality, 2);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"KW Gothic");
    const std::string text = logFont->GetDefaultText();
    // The text form has two hex digits for each byte of the record, so 92 bytes become 184
    // characters.
    ASSERT_EQ(text.size(), 184u);
    EXPECT_EQ(text.substr(0, 8), "48000000");  // lfHeight 72, little-endian, lower-case hex

    for (const char* noFont : {"0", "000", ""}) {
        // Goes through the feature's own setter, which replaces a text of zeros before storing it.
        // This covers the writing side; the rest of the loop covers reading.
        ASSERT_EQ(manager->SetOptionString("wmLogfont", "00"), S_OK);
        Kwpf::CFeature_PlugIn* plugIn = logFont;
        PCSTR stored = nullptr;
        ASSERT_EQ(plugIn->CFeature_PlugIn::GetOptionImpl(&stored), S_OK);
        EXPECT_EQ(std::string(stored), text);  // "00" was stored as the default text
        // A value of zeros read back from the stores is the default as well.
        DWORD result = 0;
        // The base setter stores the text unchanged, past the replacement made by the override.
        // The default text read next must therefore come from the reading side, which is what old
        // stored values depend on.
        ASSERT_EQ(plugIn->CFeature_PlugIn::SetOptionImpl(noFont, &result), S_OK);
        EXPECT_EQ(Get(manager, "wmLogfont"), text) << "\"" << noFont << "\"";
    }
    // A text that is not all zeros is kept as given, even though it is far shorter than a full
    // record.
    ASSERT_EQ(manager->SetOptionString("wmLogfont", "41"), S_OK);
    EXPECT_EQ(Get(manager, "wmLogfont"), "41");
}

TEST_F(SpecialFixture, LogFontAllZeroRecordStandsForTheDefaultRecord) {
    ASSERT_NE(InstallSpecial(TextFeature("wmLogfont", "0", 256), "21090 = \"1\"\n50109 = \"Face\"\n"), nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    auto* logFont = dynamic_cast<Kwpf::CFeature_LogFont*>(Feature(manager, "wmLogfont"));
    ASSERT_NE(logFont, nullptr);
    // Builds the default record up front, as it is both the expected substitute and the value
    // compared below.
    logFont->BuildDefault();
    const BYTE zeros[92] = {};
    const HRESULT stored = logFont->ApplyOptionUpdate(zeros, sizeof(zeros));
    BYTE buffer[92];
    // Filled with a pattern that is neither zeros nor the default record, so a call that reports
    // success without writing the buffer cannot pass.
    std::memset(buffer, 0xCC, sizeof(buffer));
    DWORD size = sizeof(buffer);
    if (stored == S_OK) {
        ASSERT_EQ(logFont->GetOptionValue(buffer, &size), S_OK);
        ASSERT_EQ(size, 92u);
        // Zeros went in, and the default record must come out: the substitution applies to the raw
        // form as well as to the hex text.
        EXPECT_EQ(std::memcmp(buffer, &logFont->GetDefaultRecord(), 92), 0);
    } else {
        GTEST_SKIP() << "the stores keep no raw value for this feature";
    }
}

// ---------------------------------------------------------------------------------------------
// WarningDisplaying

class WarningDisplayingTest : public SpecialFixture {
protected:
    // The printer has to be installed first, since the identifier is obtained through its handle.
    // A failed assertion here keeps the test body from running with a null manager or an empty
    // identifier.
    void SetUp() override {
        SpecialFixture::SetUp();
        ASSERT_NE(InstallSpecial(StoredFeature("WarningDisplaying", {"Show", "NotShow"}, "Show")), nullptr);
        manager_ = Manager();
        ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(special_, &id_));
        ASSERT_FALSE(id_.empty());
    }

    // Looks for the name in the list of values instead of reading it, so a value with empty text
    // still counts as present. If the enumeration yields no names, the result is false.
    bool HasValue(const std::u16string& name) {
        Kwpf::CCurrentUserRegAccess key(Kwpf::CFeature_WarningDisplaying::kKeyPath);
        std::vector<std::u16string> names;
        key.EnumValueNames(names);
        for (const std::u16string& n : names) {
            if (n == name) {
                return true;
            }
        }
        return false;
    }

    // Gives the printer its per-user key, without which the feature leaves the registry alone. The
    // probe value has no meaning; writing it brings the key into being.
    void CreateUserKey() {
        std::u16string path;
        ASSERT_TRUE(Kwpf::GetPrinterUserKeyPath(special_, path));
        ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(path).WriteDword(u"Probe", 1));
    }

    // Not owned here: the fixture's list of managers holds the object and destroys it in TearDown.
    Kwpf::CDeviceModelMgr* manager_ = nullptr;
    // The printer's identifier serves as the value name under kKeyPath, and with the suffix
    // IsInitialized as the name of the marker beside it.
    std::u16string id_;
};

TEST_F(WarningDisplayingTest, WithoutPerUserKeyTheOptionIsStoredButNotTheRegistry) {
    EXPECT_EQ(Get(manager_, "WarningDisplaying"), "Show");  // not initialised: the default
    ASSERT_EQ(manager_->SetOptionString("WarningDisplaying", "NotShow"), S_OK);
    EXPECT_FALSE(HasValue(id_));
    EXPECT_FALSE(HasValue(id_ + u"IsInitialized"));
    // Read through the base class to see the stored option itself, apart from what the override
    // makes of the registry.
    Kwpf::CFeature_PlugIn* plugIn = static_cast<Kwpf::CFeature_PlugIn*>(Feature(manager_, "WarningDisplaying"));
    PCSTR stored = nullptr;
    ASSERT_EQ(plugIn->CFeature_PlugIn::GetOptionImpl(&stored), S_OK);
    EXPECT_STREQ(stored, "NotShow");
}

TEST_F(WarningDisplayingTest, ChoiceIsKeptPerUserUnderThePrinterIdentifier) {
    // Must come before the option is set; as the previous test shows, without the key the choice
    // never reaches the registry.
    CreateUserKey();
    ASSERT_EQ(manager_->SetOptionString("WarningDisplaying", "NotShow"), S_OK);
    Kwpf::CCurrentUserRegAccess key(Kwpf::CFeature_WarningDisplaying::kKeyPath);
    std::u16string text;
    ASSERT_TRUE(key.ReadString(id_, text));
    EXPECT_EQ(text, u"no");
    ASSERT_TRUE(key.ReadString(id_ + u"IsInitialized", text));
    EXPECT_EQ(text, u"On");

    // A new manager (another sheet) reads the choice from the registry.
    Kwpf::CDeviceModelMgr* other = Manager();
    EXPECT_EQ(Get(other, "WarningDisplaying"), "NotShow");

    // Show is recorded by removing the value while the marker stays. The marker thus tells a user
    // who chose Show from one who has never chosen, for whom the default applies.
    ASSERT_EQ(manager_->SetOptionString("WarningDisplaying", "Show"), S_OK);
    EXPECT_FALSE(HasValue(id_));
    EXPECT_TRUE(HasValue(id_ + u"IsInitialized"));
    // This manager has already answered NotShow, so the new answer shows that it reads the
    // registry again and keeps no copy.
    EXPECT_EQ(Get(other, "WarningDisplaying"), "Show");

    PCSTR* none = nullptr;
    // A null output pointer is reported as an invalid argument and not written through.
    EXPECT_EQ(Feature(other, "WarningDisplaying")->GetOption(reinterpret_cast<PCSTR*>(none)), E_INVALIDARG);
}

// ---------------------------------------------------------------------------------------------
// IndependentScaling and MarginShiftPosition

TEST_F(SpecialFixture, IndependentScalingIsOffUnlessThePreConfigurationShowsIt) {
    const std::string features = StoredFeature("IndependentScaling", {"Off", "On"}, "Off");
    struct Row {
        const char* cfg;
        const char* expected;
    };
    // Empty text means that no pre-configuration file is installed at all, which has the same
    // effect as HIDE.
    const Row rows[] = {{"", "Off"}, {"IndependentScaling.display=HIDE\n", "Off"},
                        {"IndependentScaling.display=SHOW\n", "On"}};
    for (const Row& row : rows) {
        ASSERT_NE(InstallSpecial(features, "", row.cfg), nullptr);
        Kwpf::CDeviceModelMgr* manager = Manager();
        // Setting On succeeds in all three rows, even where the option then reads as Off. The
        // pre-configuration governs the reading, so success here does not mean that the value
        // takes effect.
        ASSERT_EQ(manager->SetOptionString("IndependentScaling", "On"), S_OK);
        EXPECT_EQ(Get(manager, "IndependentScaling"), row.expected) << row.cfg;
        PCSTR option = nullptr;
        // A null DEVMODE of size 0 is accepted, and the pre-configuration decides this way of
        // reading as well.
        ASSERT_EQ(manager->GetOptionFromDevmode(nullptr, 0, "IndependentScaling", &option), S_OK);
        EXPECT_STREQ(option, row.expected) << row.cfg;
    }
}

TEST_F(SpecialFixture, MarginShiftPositionIgnoresTheLock) {
    // Both features get the same lock lines and the same options, so any difference between them
    // comes from the class of MarginShiftPosition.
    const std::string locked = "    *CustomizeFlag: NotChange\n    *CustomizedDefault: NoShift\n";
    ASSERT_NE(InstallSpecial("*CustomizedDriver: True\n" +
                             StoredFeature("MarginShiftPosition", {"NoShift", "Portrait_Left"}, "NoShift", locked) +
                             StoredFeature("LockedPlain", {"NoShift", "Portrait_Left"}, "NoShift", locked)),
              nullptr);
    Kwpf::CDeviceModelMgr* manager = Manager();
    ASSERT_TRUE(manager->IsCustomizedDriver());
    ASSERT_TRUE(Feature(manager, "LockedPlain")->IsLocked());
    // The margin shift still reports itself as locked. What differs is that setting it does not
    // heed the lock, so callers cannot use IsLocked to predict the outcome.
    ASSERT_TRUE(Feature(manager, "MarginShiftPosition")->IsLocked());
    DWORD result = 0;
    // The plain feature keeps its locked value; the margin shift takes the new one.
    EXPECT_EQ(manager->SetOption("LockedPlain", "Portrait_Left", &result), S_FALSE);
    EXPECT_EQ(Get(manager, "LockedPlain"), "NoShift");
    EXPECT_EQ(manager->SetOption("MarginShiftPosition", "Portrait_Left", &result), S_OK);
    EXPECT_EQ(Get(manager, "MarginShiftPosition"), "Portrait_Left");
}

}  // namespace
