// Snapshots, saving and loading per store kind, the resets that follow a load, fonts, the
// DEVMODE emulation switch, macro expansion and the entry points into the constraint engine.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "base/printerdata.h"
#include "base/strutil.h"
#include "constraints/csthandler.h"
#include "mgrfixture.h"
#include "model/feature.h"

namespace {

using Kwpf::CDeviceModelMgr;
using KwMgrTest::ManagerFixture;
using Strings = std::vector<std::string>;

// The three arrays are matched by index, and the loops over them run to a literal 4. A new feature
// therefore needs an entry at the same place in each array and a new bound in each of those loops.
const char* const kSpecialPaper[] = {"SPPaperSize", "SPPaperSize2nd", "wmPreviewPaperSize", "Units"};
// The defaults follow the test machine's locale (United States: Letter paper, inches); the
// changed values differ from every one of them so that a reset shows.
const char* const kSpecialPaperChanged[] = {"A4", "A4", "A4", "Millimeter"};
const char* const kSpecialPaperDefault[] = {"Letter", "Letter", "Letter", "Inches"};

// ASSERT_EQ may only stand in a function returning void, and when it fails it leaves this helper
// alone: the calling test runs on with the settings only partly changed.
void ChangeSpecialPaper(CDeviceModelMgr& manager) {
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(manager.SetOptionString(kSpecialPaper[i], kSpecialPaperChanged[i]), S_OK);
    }
}

// The values come back in the order of kSpecialPaper, so the result can be compared directly with
// a list built from either value array. The option string is made anew for each feature, so no
// value carries over from the one before.
Strings SpecialPaper(CDeviceModelMgr& manager) {
    Strings values;
    for (const char* feature : kSpecialPaper) {
        std::string option;
        manager.GetOptionString(feature, option);
        values.push_back(option);
    }
    return values;
}

TEST_F(ManagerFixture, SnapshotHoldsListedFeaturesAndRestoreSetsThemBack) {
    // Declared ahead of the manager, which is given its address, so that it is destroyed after the
    // manager. The structure's own size has to be filled in, since readers of a DEVMODE go by
    // dmSize.
    DEVMODEW devmode{};
    devmode.dmSize = sizeof(DEVMODEW);
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, nullptr, &devmode), S_OK);
    // The caller owns the returned snapshot. RestoreOptions takes a plain pointer and leaves
    // ownership here, which is why the map can still be read after the restore.
    std::unique_ptr<Kwpf::COptionSnapshot> snapshot(manager.SnapshotOptions());
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->at("PaperSize"), "A4");
    EXPECT_EQ(snapshot->at("RegionalPaperSetting"), "Metric");
    EXPECT_EQ(snapshot->at("ColorModel"), "RGB");
    // Absent entries are tested with count, because at() would throw for a missing key.
    EXPECT_EQ(snapshot->count("Orientation"), 0u);     // public only: not listed
    EXPECT_EQ(snapshot->count("StatusButton"), 0u);    // no value
    EXPECT_EQ(snapshot->count("MediaType"), 0u);       // reached through PaperKind

    // Each value is moved away from its snapshot entry first (A4 to Letter, Metric to Imperial,
    // RGB to Gray). Otherwise a restore that did nothing would pass too.
    ASSERT_EQ(manager.SetOptionString("PaperSize", "Letter"), S_OK);
    ASSERT_EQ(manager.SetOptionString("RegionalPaperSetting", "Imperial"), S_OK);
    ASSERT_EQ(manager.SetOptionString("ColorModel", "Gray"), S_OK);
    // An entry whose feature refuses its value again does not stop the others.
    ASSERT_TRUE(KwPlat::RefuseCoreOption(helpers_.back(), "ColorModel", "RGB"));
    // The result is S_OK even though one entry fails. The refusal was placed on helpers_.back(),
    // the core helper InitPS has just made for this manager, so RGB is turned down and Gray
    // remains.
    EXPECT_EQ(manager.RestoreOptions(snapshot.get()), S_OK);
    EXPECT_EQ(Option(manager, "PaperSize"), "A4");
    EXPECT_EQ(Option(manager, "RegionalPaperSetting"), "Metric");
    EXPECT_EQ(Option(manager, "ColorModel"), "Gray");
    EXPECT_EQ(snapshot->at("PaperSize"), "A4");  // the caller's snapshot stays as it was
    EXPECT_EQ(manager.RestoreOptions(nullptr), E_INVALIDARG);
}

// Kinds 1, 2 and 3 reset the four paper features by themselves. Kinds 0 and 6 do so only when the
// last argument of LoadSettings asks for it, and kind 4 is tried only without that request.
TEST_F(ManagerFixture, LoadResetsSpecialPagesPaperByStoreKind) {
    struct Row {
        DWORD kind;
        bool reset;
        bool expectReset;
    };
    const Row rows[] = {{0, false, false}, {0, true, true}, {1, false, true}, {2, false, true},
                        {3, false, true},  {4, false, false}, {6, false, false}, {6, true, true}};
    for (const Row& row : rows) {
        // A new manager for each row keeps the values and the last store kind of one load out of
        // the next.
        CDeviceModelMgr manager;
        ASSERT_EQ(InitPS(manager), S_OK);
        // A reset sets each feature to its "DefaultOption".
        for (size_t i = 0; i < 4; ++i) {
            Strings defaults;
            // The defaults are checked before anything is changed. If the machine's locale gave
            // other ones, the test stops here instead of failing later as if the reset had gone
            // wrong.
            ASSERT_EQ(manager.GetFeatureAttributeList(kSpecialPaper[i], "DefaultOption", defaults), S_OK);
            ASSERT_EQ(defaults, Strings{kSpecialPaperDefault[i]}) << kSpecialPaper[i];
        }
        ChangeSpecialPaper(manager);
        // The third argument decides whether the manager counts as loaded: with false, IsLoaded
        // stays false below, even for the kinds that reset. The fourth argument is the explicit
        // request for a reset.
        manager.LoadSettings(printer_, row.kind, false, row.reset);
        // Both iterators must come from the same array, so the same condition is used twice. For
        // example, kind 6 without a request expects A4, A4, A4, Millimeter, and with a request
        // Letter, Letter, Letter, Inches.
        const Strings expected(row.expectReset ? std::begin(kSpecialPaperDefault) : std::begin(kSpecialPaperChanged),
                               row.expectReset ? std::end(kSpecialPaperDefault) : std::end(kSpecialPaperChanged));
        EXPECT_EQ(SpecialPaper(manager), expected) << "kind " << row.kind << " reset " << row.reset;
        EXPECT_EQ(manager.GetLastStoreKind(), row.kind);
        EXPECT_FALSE(manager.IsLoaded());
    }
}

TEST_F(ManagerFixture, PrinterEventsResetTheirFixedFeatures) {
    for (DWORD kind : {7u, 8u}) {
        CDeviceModelMgr manager;
        ASSERT_EQ(InitUni(manager), S_OK);
        // These settings and the special paper are moved off their defaults before the load, so
        // that a value left alone can be told from one that was reset.
        ASSERT_EQ(manager.SetOptionString("wmLogfont", "Courier"), S_OK);
        ASSERT_EQ(manager.SetOptionString("FormFolder", "Mine"), S_OK);
        ASSERT_EQ(manager.SetOptionString("RegionalPaperSetting", "Imperial"), S_OK);
        ASSERT_EQ(manager.SetOptionString("SwitchPaperSize", "On"), S_OK);
        ChangeSpecialPaper(manager);
        manager.LoadSettings(printer_, kind, true, false);
        // None of these has an entry in the store a driver upgrade asks about, so both kinds
        // reset them to their "DefaultOption". The font's default is a 92-byte font record; the
        // reset sets it as bytes, so the setting reads as the whole record in hexadecimal (not
        // as the record's text up to its first zero byte). The folder is the forms folder below
        // the driver's own in the common documents folder, as the sample's resources name them.
        DWORD type = 0;
        // Receives a pointer to data that the manager keeps. It is not freed here and is used only
        // while this manager exists.
        const BYTE* record = nullptr;
        DWORD recordSize = 0;
        ASSERT_EQ(manager.GetFeatureAttribute("wmLogfont", "DefaultOption", &type, &record, &recordSize), S_OK);
        ASSERT_EQ(recordSize, 92u);
        EXPECT_EQ(Option(manager, "wmLogfont"), Kwpf::BytesToHexA(record, recordSize)) << kind;
        EXPECT_EQ(Option(manager, "FormFolder"), "C:\\Users\\Public\\Documents\\Kawa Print\\Forms") << kind;
        // The paper regions' defaults follow the user's country ("Inch" and "Taiwan" for the
        // United States); the sample offers neither, so the reset cannot set them and printer
        // initialisation keeps the values. A driver upgrade's load gives the temporary values
        // back their described defaults before the reset.
        for (const char* feature : {"RegionalPaperSetting", "SwitchPaperSize"}) {
            Strings defaults;
            ASSERT_EQ(manager.GetFeatureAttributeList(feature, "DefaultOption", defaults), S_OK);
            EXPECT_EQ(defaults, Strings{std::string(feature) == "SwitchPaperSize" ? "Taiwan" : "Inch"});
        }
        // Kind 7 ends on the values set above, Imperial and On. Kind 8 ends on Metric and Off: the
        // load has already put these back when the reset to Inch and Taiwan fails.
        EXPECT_EQ(Option(manager, "RegionalPaperSetting"), kind == 7 ? "Imperial" : "Metric") << kind;
        EXPECT_EQ(Option(manager, "SwitchPaperSize"), kind == 7 ? "On" : "Off") << kind;
        EXPECT_TRUE(manager.IsLoaded());
        // A later load with false as its third argument leaves the loaded flag standing, whereas
        // the last store kind follows every load and goes from 7 or 8 to 0.
        manager.LoadSettings(printer_, 0, false, false);
        EXPECT_TRUE(manager.IsLoaded());  // never cleared
        EXPECT_EQ(manager.GetLastStoreKind(), 0u);
    }
}

TEST_F(ManagerFixture, CustomisedDriverResetsCustomisedDefaultsAfterLoads) {
    // The default overlay text marks the driver as customised. The fixture keeps the handle in its
    // list of opened printers and closes it in TearDown.
    HANDLE customised = InstallCustomizedPrinter(u"KW Custom R");
    ASSERT_NE(customised, nullptr);
    struct Row {
        DWORD kind;
        const char* sortMode;
    };
    // "SortMode" is a temporary feature whose default the administrator customised ("Group").
    const Row rows[] = {{0, "Group"}, {2, "Group"}, {7, "Group"}, {8, "Group"}};
    for (const Row& row : rows) {
        CDeviceModelMgr manager;
        ASSERT_EQ(InitPS(manager, customised), S_OK);
        ASSERT_TRUE(manager.IsCustomizedDriver());
        // Initialisation alone does not apply the customised default. The value goes from Off to
        // Sort by the call below, and only the load turns it into Group.
        EXPECT_EQ(Option(manager, "SortMode"), "Off");
        ASSERT_EQ(manager.SetOptionString("SortMode", "Sort"), S_OK);
        manager.LoadSettings(customised, row.kind, false, false);
        EXPECT_EQ(Option(manager, "SortMode"), row.sortMode) << row.kind;
    }
    // The plain driver keeps the user's choice.
    CDeviceModelMgr plain;
    ASSERT_EQ(InitPS(plain), S_OK);
    // The counter-check: the same change and a load of kind 0, but on a driver without the
    // customised mark, so Sort survives.
    ASSERT_EQ(plain.SetOptionString("SortMode", "Sort"), S_OK);
    plain.LoadSettings(printer_, 0, false, false);
    EXPECT_EQ(Option(plain, "SortMode"), "Sort");
}

TEST_F(ManagerFixture, FavoritesCarryTheCoreOptions) {
    ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    ASSERT_EQ(manager.SetOptionW("SettingName", u"Draft"), S_OK);
    ASSERT_EQ(manager.SetOptionString("ColorModel", "Gray"), S_OK);
    // The favourite holds the values current at this moment, with ColorModel at Gray. The change
    // to RGB afterwards affects only the manager, so the later load has something to bring back.
    EXPECT_TRUE(manager.SaveSettings(printer_, Kwpf::kStoreFavorite));
    ASSERT_EQ(manager.SetOptionString("ColorModel", "RGB"), S_OK);
    // Another store kind does not read the favourite.
    manager.LoadSettings(printer_, Kwpf::kStoreDevice, false, false);
    EXPECT_EQ(Option(manager, "ColorModel"), "RGB");
    manager.LoadSettings(printer_, Kwpf::kStoreFavorite, false, false);
    EXPECT_EQ(Option(manager, "ColorModel"), "Gray");
    // Written as a number, this also pins the value of kStoreFavorite.
    EXPECT_EQ(manager.GetLastStoreKind(), 5u);
}

// ---- DEVMODE emulation -------------------------------------------------------------------------

struct ManagerSettingsFakeTable {
    BYTE formDb;
};
// Copied into a table at the moment the table is loaded. A test has to set it before the manager
// loads one, since later changes do not reach an existing table.
BYTE g_formDb = 1;
// The manager handles the table only through a pointer to an opaque type, so a different structure
// can stand behind it. This works only while all three fakes are installed together, because each
// casts to the same structure. The path argument is ignored.
Kwpf::DevmodeEmulationTable* ManagerSettingsLoadFake(const std::u16string&) {
    return reinterpret_cast<Kwpf::DevmodeEmulationTable*>(new ManagerSettingsFakeTable{g_formDb});
}
// The pointer is cast back before the delete, so that the object is destroyed as the type it was
// created with.
void ManagerSettingsReleaseFake(Kwpf::DevmodeEmulationTable* table) { delete reinterpret_cast<ManagerSettingsFakeTable*>(table); }
BYTE ManagerSettingsFormDbFake(const Kwpf::DevmodeEmulationTable* table) { return reinterpret_cast<const ManagerSettingsFakeTable*>(table)->formDb; }

// Emulation is on when the form database mode is 1 and the setting, if the description has one, is
// On. A description without the setting does not block it.
TEST_F(ManagerFixture, DevmodeEmulationNeedsTheSettingAndTheFormDatabaseMode) {
    const char* overlay =
        "*Feature: DevmodeEmulation\n{\n *OEMDataType: TEMPORARY\n *InputType: PickOne\n *DataType: BYTE\n"
        " *Option: On\n *Option: Off\n *DefaultOption: On\n}\n";
    HANDLE withSetting = InstallCustomizedPrinter(u"KW Emulation S", overlay);
    ASSERT_NE(withSetting, nullptr);
    Kwpf::SetDevmodeEmulationEntries({ManagerSettingsLoadFake, ManagerSettingsReleaseFake, ManagerSettingsFormDbFake});
    struct Row {
        bool hasSetting;
        const char* setting;
        BYTE formDb;
        bool on;
    };
    // The first three rows vary one condition at a time. The last two use the plain printer, where
    // mode 1 suffices and mode 2 does not, so the mode is not simply tested for being non-zero.
    const Row rows[] = {{true, "On", 1, true},  {true, "Off", 1, false}, {true, "On", 0, false},
                        {false, "", 1, true},   {false, "", 2, false}};
    for (const Row& row : rows) {
        // Must come before the manager is initialised and asked, so that the table it loads
        // carries this row's mode.
        g_formDb = row.formDb;
        CDeviceModelMgr manager;
        ASSERT_EQ(InitPS(manager, row.hasSetting ? withSetting : nullptr), S_OK);
        if (row.hasSetting) {
            ASSERT_EQ(manager.SetOptionString("DevmodeEmulation", row.setting), S_OK);
        }
        // The mode is converted to int for the message, since a BYTE would be printed as a
        // character.
        EXPECT_EQ(manager.IsDevmodeEmulationOn(), row.on) << row.setting << " " << int(row.formDb);
    }
    // Without a table emulation is off.
    Kwpf::SetDevmodeEmulationEntries({});
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    EXPECT_FALSE(manager.IsDevmodeEmulationOn());
}

// ---- Fonts ---------------------------------------------------------------------------------------

TEST_F(ManagerFixture, DeviceFontsAndSubstitution) {
    // Two ways to name a substitute font are covered: KWSerif refers to a string resource, KWSans
    // gives the name as quoted text.
    const char* overlay =
        "*DeviceFont: KWSerif\n{\n *SubstFont:\n {\n  *rcNameID: RESDLL.StringRes.1220\n }\n}\n"
        "*DeviceFont: KWSans\n{\n *SubstFont:\n {\n  *rcNameID: \"Times New Roman\"\n }\n}\n";
    HANDLE printer = InstallCustomizedPrinter(u"KW Fonts F", overlay);
    ASSERT_NE(printer, nullptr);
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager, printer), S_OK);
    // The entry already present shows that the enumeration appends to the caller's list and does
    // not clear it. The sample's own fonts follow, then those of the overlay in the order of its
    // text.
    Strings fonts{"kept"};
    ASSERT_EQ(manager.EnumDeviceFonts(fonts), S_OK);
    EXPECT_EQ(fonts, (Strings{"kept", "KWMincho", "KWGothic", "KWSerif", "KWSans"}));

    std::list<std::u16string> faces{u"kept"};
    ASSERT_EQ(manager.GetSubstFontList("KWSerif", faces), S_OK);
    ASSERT_EQ(manager.GetSubstFontList("KWSans", faces), S_OK);
    // String 1220 of the resource library, then a plain name as it stands.
    EXPECT_EQ(faces, (std::list<std::u16string>{u"kept", u"Paper Source", u"Times New Roman"}));
    // A device font without a substitute is reported as a failure, not as an empty list.
    EXPECT_EQ(manager.GetSubstFontList("KWGothic", faces), E_FAIL);

    Strings pitch;
    ASSERT_EQ(manager.GetDeviceFontAttributeString("KWMincho", "*Pitch:", pitch), S_OK);
    EXPECT_EQ(pitch, Strings{"Fixed"});

    EXPECT_EQ(manager.SetFontSubstitution(u"Arial", u"Helvetica"), S_OK);
    PCWSTR device = nullptr;
    ASSERT_EQ(manager.GetFontSubstitution(u"Arial", &device), S_OK);
    ASSERT_NE(device, nullptr);
    // Turned into a string so that the characters are compared, not the addresses.
    EXPECT_EQ(std::u16string(device), u"Helvetica");

    // This manager has neither a core helper nor a description and was never initialised. The font
    // calls report E_FAIL in that state.
    CDeviceModelMgr bare;
    EXPECT_EQ(bare.GetFontSubstitution(u"Arial", &device), E_FAIL);
    EXPECT_EQ(bare.SetFontSubstitution(u"Arial", u"Helvetica"), E_FAIL);
    EXPECT_EQ(bare.EnumDeviceFonts(fonts), E_FAIL);
}

// ---- Macro expansion -------------------------------------------------------------------------------

bool FakeMacros(Kwpf::CDeviceDescription_PlugIn*, Kwpf::IDeviceModelMgr*, const std::string& macro,
                const std::string& feature, std::vector<std::string>& options) {
    // Answers only when no feature is named, so the expansions below succeed only if
    // ExpandMacroValue passes an empty feature name.
    if (!feature.empty()) {
        return false;
    }
    if (macro == "@CM_Target") {
        options.push_back("DLG_Expanded");
        options.push_back("DLG_Second");
        return true;
    }
    // A known macro may succeed and still deliver no options. Every other name returns false, so
    // the caller can tell "empty" from "unknown".
    return macro == "@CM_Empty";
}

TEST_F(ManagerFixture, MacroValuesExpandToTheirFirstOption) {
    Kwpf::SetConstraintMacroEvaluator(FakeMacros);
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    struct Row {
        const char* value;
        bool ok;
        const char* result;
    };
    // @CM_Target yields two options and the first replaces the value. An empty result counts as
    // success but leaves the text, and an unknown macro fails and leaves it too. "Plain" and the
    // empty text succeed although FakeMacros would return false for them, so their result does not
    // come from the evaluator.
    const Row rows[] = {{"@CM_Target", true, "DLG_Expanded"}, {"@CM_Empty", true, "@CM_Empty"},
                        {"@CM_Unknown", false, "@CM_Unknown"}, {"Plain", true, "Plain"}, {"", true, ""}};
    for (const Row& row : rows) {
        // A copy is needed because the call changes its argument in place.
        std::string value = row.value;
        EXPECT_EQ(manager.ExpandMacroValue(value), row.ok) << row.value;
        EXPECT_EQ(value, row.result);
    }
    // The evaluator is a global setting, so it is removed again to keep the fake out of later
    // tests.
    Kwpf::SetConstraintMacroEvaluator(nullptr);
}

// ---- Constraint entry points ------------------------------------------------------------------------

struct HandlerLog {
    int created = 0;
    int deleted = 0;
    int refreshed = 0;
    std::vector<std::pair<std::string, std::string>> resolved;
    // Unlike the counters and the resolved list, this and the next list are input: a test fills
    // them with the solutions that the fake handler and the output-bin pass are to hand out.
    std::vector<std::pair<std::string, std::string>> finalChanges;
    std::vector<std::pair<std::string, std::string>> outputBinChanges;
};
// Kept outside the handler because the factory and the output-bin pass are plain functions, and
// because the deletion count is read after the handler is gone.
HandlerLog g_log;

class FakeHandler : public Kwpf::ICstHandler {
public:
    ~FakeHandler() override { ++g_log.deleted; }
    bool GetConstrainedFeatures(ULONG_PTR, DWORD, Kwpf::CCstFeaturesInfo&) override { return false; }
    bool GetConstrainedOptions(ULONG_PTR, DWORD, const std::string&, Kwpf::CCstOptionsInfo&) override {
        return false;
    }
    bool GetWhyConstrainedEx(ULONG_PTR, DWORD, const std::string&, const std::string&, Kwpf::CWhyCstInfo&,
                             bool) override {
        return false;
    }
    bool GetWhyConstrainedTracingMacros(ULONG_PTR, DWORD, const std::string&, const std::string&,
                                        Kwpf::CWhyCstInfo&) override {
        return false;
    }
    bool Resolve(ULONG_PTR, DWORD, const std::string& feature, const std::string& value,
                 Kwpf::CFinalSolutionsInfo& solutions) override {
        // Notes the request before adding the prepared solutions, so a test can check both that a
        // resolve took place and what it asked for.
        g_log.resolved.emplace_back(feature, value);
        for (const auto& [f, o] : g_log.finalChanges) {
            solutions.AddSolution(f, o);
        }
        return true;
    }
    void RefreshFeatureStates() override { ++g_log.refreshed; }
    // Through IsFeatureSelectable, states 10 and 9 come out as not selectable, while 7 and the 0
    // given for any other name come out as selectable.
    int GetFeatureState(const std::string& feature) override {
        return feature == "Hidden" ? 10 : feature == "Dimmed" ? 9 : feature == "Shown" ? 7 : 0;
    }
    bool EvaluateMacro(const std::string&, const std::string&, std::vector<std::string>&) override { return false; }
    Kwpf::CConstraintAction* CreateAction(const std::string&, const std::string&, Kwpf::CWhyCstInfo&) override {
        return nullptr;
    }
    Kwpf::CCstDMM* GetCstDMM() override { return nullptr; }
    bool IsResolvableAction(int) override { return true; }
};

// Counts only handlers that are really made. The manager that asked for the handler takes it over
// and deletes it when it is destroyed.
Kwpf::ICstHandler* MakeFake(Kwpf::CDeviceDescription_PlugIn* description, Kwpf::IDeviceModelMgr* manager) {
    if (!description || !manager) {
        return nullptr;
    }
    ++g_log.created;
    return new FakeHandler;
}

// Reports success even when it has nothing to add, so an empty list lets the resolve continue.
bool OutputBinPass(Kwpf::ICstHandler*, Kwpf::IDeviceModelMgr*, Kwpf::CFinalSolutionsInfo& solutions) {
    for (const auto& [feature, option] : g_log.outputBinChanges) {
        solutions.AddSolution(feature, option);
    }
    return true;
}

class ConstraintEntryTest : public ManagerFixture {
protected:
    void SetUp() override {
        // The log is cleared and the fakes are installed for each test, before the test body
        // creates a manager, so counts start at zero.
        ManagerFixture::SetUp();
        g_log = HandlerLog();
        Kwpf::SetCstHandlerFactory(MakeFake);
        Kwpf::SetOutputBinResolver(OutputBinPass);
    }
    void TearDown() override {
        // The factory and the resolver are global, so both fakes are taken out before the base
        // fixture cleans up.
        Kwpf::InstallConstraintEngine();
        Kwpf::SetOutputBinResolver(nullptr);
        ManagerFixture::TearDown();
    }
};

TEST_F(ConstraintEntryTest, NoEngineMeansNothingIsConstrained) {
    // Removes the fake that SetUp installed, before the manager is created, so that no handler can
    // be made.
    Kwpf::SetCstHandlerFactory(nullptr);
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    EXPECT_FALSE(manager.EvaluateConstraints());
    // The fake would have called this feature hidden. Without a handler the answer falls back to
    // selectable, while evaluating, resolving and validating return false.
    EXPECT_TRUE(manager.IsFeatureSelectable("Hidden"));
    Kwpf::CFinalSolutionsInfo final;
    EXPECT_FALSE(manager.ResolveConstraints(&final));
    EXPECT_FALSE(manager.ValidateSettings());
    EXPECT_FALSE(manager.HasCstHandler());
}

TEST_F(ConstraintEntryTest, HandlerIsMadeOnceAndAnswersSelectability) {
    {
        // The inner block ends the manager's life, so that the deletion can be counted after it.
        CDeviceModelMgr manager;
        ASSERT_EQ(InitPS(manager), S_OK);
        EXPECT_TRUE(manager.IsFeatureSelectable("Shown"));  // makes the handler and refreshes it
        EXPECT_EQ(g_log.created, 1);
        EXPECT_EQ(g_log.refreshed, 1);
        // Further questions are answered from the states of the first refresh, so the count stays
        // at 1. Only the explicit EvaluateConstraints below refreshes again, using the same
        // handler.
        EXPECT_FALSE(manager.IsFeatureSelectable("Dimmed"));
        EXPECT_FALSE(manager.IsFeatureSelectable("Hidden"));
        EXPECT_TRUE(manager.IsFeatureSelectable("PaperSize"));
        EXPECT_EQ(g_log.refreshed, 1);
        EXPECT_TRUE(manager.EvaluateConstraints());
        EXPECT_EQ(g_log.created, 1);
        EXPECT_EQ(g_log.refreshed, 2);
        EXPECT_FALSE(manager.IsValidationSuppressed());
    }
    EXPECT_EQ(g_log.deleted, 1);
}

TEST_F(ConstraintEntryTest, ResolveAppliesTheOutputBinThenResolvesPrinting) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    g_log.outputBinChanges = {{"OutputBin", "CenterTray"}};
    Kwpf::CFinalSolutionsInfo final;
    ASSERT_TRUE(manager.ResolveConstraints(&final));
    // A single output-bin change is set on the manager itself, and the handler is then asked once
    // to resolve Printing with START.
    EXPECT_EQ(Option(manager, "OutputBin"), "CenterTray");
    ASSERT_EQ(g_log.resolved.size(), 1u);
    EXPECT_EQ(g_log.resolved[0], std::make_pair(std::string("Printing"), std::string("START")));

    // Several output-bin changes stop the resolve.
    g_log.outputBinChanges = {{"OutputBin", "TopTray"}, {"ColorModel", "Gray"}};
    Kwpf::CFinalSolutionsInfo other;
    EXPECT_FALSE(manager.ResolveConstraints(&other));
    // The count is still 1, so the handler was not asked again. None of the two changes was
    // applied either: OutputBin keeps CenterTray from the first resolve.
    EXPECT_EQ(g_log.resolved.size(), 1u);
    EXPECT_EQ(Option(manager, "OutputBin"), "CenterTray");
    EXPECT_EQ(Option(manager, "ColorModel"), "RGB");
}

TEST_F(ConstraintEntryTest, ValidateLoadsForPrintTimeAndAppliesTheSolutions) {
    CDeviceModelMgr manager;
    ASSERT_EQ(InitPS(manager), S_OK);
    // The last entry names a feature that does not exist. ValidateSettings still returns true and
    // the other two values are set, so one solution that cannot be applied does not spoil the
    // rest.
    g_log.finalChanges = {{"ColorModel", "Gray"}, {"RegionalPaperSetting", "Imperial"}, {"NoSuchFeature", "X"}};
    EXPECT_TRUE(manager.ValidateSettings());
    // Validation performs a load of its own with the print-time kind, and that load does not mark
    // the manager as loaded.
    EXPECT_EQ(manager.GetLastStoreKind(), Kwpf::kStorePrintTime);
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_EQ(Option(manager, "ColorModel"), "Gray");
    EXPECT_EQ(Option(manager, "RegionalPaperSetting"), "Imperial");
    // A null solution list counts as nothing to apply and therefore as success.
    EXPECT_TRUE(manager.ApplySolutions(nullptr));
}

}  // namespace
