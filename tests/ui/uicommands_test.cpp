// The restore-defaults commands over a table of features, and the dialog commands on the sample
// Paper Options dialog closed by the scripted user.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "accounting/userdetailsdlg.h"
#include "basictab/basictab.h"
#include "configtab/configtab.h"
#include "controls/button.h"
#include "model/cstresult.h"
#include "description/description.h"
#include "dialogs/dspdlg.h"
#include "dialogs/dsptab.h"
#include "dialogs/uicommands.h"
#include "faxtab/faxtab.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "papertab/papertab.h"
#include "sampledialogs.h"
#include "specialpages/spdialogs.h"
#include "watermarktab/wmcontrols.h"

namespace {

// Only the value-list splitting of a description is used by the commands.
class SplittingDescription : public Kwpf::CDeviceDescription_PlugIn {
public:
    // The lookups fail without touching their out parameters, so a command that did read the
    // description would get no value from it.
    HRESULT GetChildValues(const Kwpf::DXDNODE*, std::vector<std::string>&, const char*, bool) override { return E_FAIL; }
    HRESULT GetValueList(const Kwpf::DXDNODE*, const char***, DWORD*, const char*, bool) override { return E_FAIL; }
    HRESULT FindChildByValue(const Kwpf::DXDNODE*, Kwpf::DXDNODE*, const char*, const char*) override { return E_FAIL; }
    HRESULT FindChild(const Kwpf::DXDNODE*, Kwpf::DXDNODE*, const char*, DWORD) override { return E_FAIL; }
    HRESULT GetNodeValueEx(const Kwpf::DXDNODE*, const char**, DWORD*) override { return E_FAIL; }
    HRESULT GetChildValue(const Kwpf::DXDNODE*, const char**, DWORD*, const char*, DWORD) override { return E_FAIL; }
};

// Features as rows of attributes, a layout of items with children and bound features, and a
// log of every write with the way it was made.
class CommandDataMgr : public Kwpf::CDataMgr {
public:
    // The model gets the address of a member of this same object. A copy of the manager would
    // therefore point at the description of the original, so tests build each manager in place.
    CommandDataMgr() {
        model.SetDeviceDescription(&description);
    }
    // Current value by feature name. A name that is not in the table makes the getters fail, which
    // is not the same as an empty value.
    std::map<std::string, std::string> settings;
    std::map<std::string, std::map<std::string, std::string>> attributes;  // feature -> attribute -> value
    // Layout name to its direct children, in their order. The entries must form a tree: the
    // recursive walk below has no guard against a loop.
    std::map<std::string, std::list<std::string>> children;
    std::map<std::string, DWORD> types;
    // Layout item to the features it sets; GetFeature gives the first of them, GetFeatures the
    // whole list.
    std::map<std::string, std::vector<std::string>> bound;
    std::list<std::string> docTabs;
    // The first word tells the way: "set" for SetOptionString, "text" for SetOptionW, "checked"
    // for ChangeOptionDefault, "rules" for ChangeOptionSilently, and a bare "restore" for
    // RestoreOptions.
    std::vector<std::string> writes;
    // Handed out by ResolveWithLayoutRules as the outcome of opening the document properties,
    // "DocProp" set to "OPEN".
    std::vector<std::pair<std::string, std::string>> preConfiguration;
    std::map<std::string, DWORD> templates;  // dialog name -> template id
    HMODULE library = nullptr;

    // No string library: the dialogs that load texts while they open get none.
    bool LoadString(UINT, std::u16string& text) override {
        text.clear();
        return false;
    }
    HRESULT GetOptionString(const std::string& f, std::string& v) override {
        auto it = settings.find(f);
        if (it == settings.end()) return E_FAIL;
        v = it->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& f, std::u16string& v) override {
        std::string narrow;
        if (GetOptionString(f, narrow) != S_OK) return E_FAIL;
        // Each char is widened on its own, which is right for the plain ASCII values of these
        // tables.
        v.assign(narrow.begin(), narrow.end());
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& f, const std::string& v) override {
        settings[f] = v;
        writes.push_back("set " + f + "=" + v);
        return S_OK;
    }
    HRESULT SetOptionW(const std::string& f, const std::u16string& v) override {
        settings[f] = std::string(v.begin(), v.end());
        writes.push_back("text " + f + "=" + settings[f]);
        return S_OK;
    }
    bool ChangeOptionDefault(const std::string& f, const std::string& v, Kwpf::ICstHandler*, HWND) override {
        writes.push_back("checked " + f + "=" + v);
        // The attempt is logged before it is refused, so a refused change leaves a "checked" entry
        // while the setting stays as it was.
        if (refuse.count(f)) return false;
        settings[f] = v;
        return true;
    }
    std::set<std::string> refuse;
    // What resolving "feature=option" with the layout rules gives.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> resolutions;
    std::map<std::string, std::string> formTypes;  // paper size -> "FormPaperType"
    HRESULT GetOptionAttributeList(const std::string& f, const std::string& o, const std::string& a,
                                   std::vector<std::string>& v) override {
        // Just this one attribute of the paper size can be asked for, and just for the sizes
        // listed in formTypes.
        if (f != "PaperSize" || a != "FormPaperType" || !formTypes.count(o)) return E_FAIL;
        v.push_back(formTypes[o]);
        return S_OK;
    }
    bool ChangeOptionSilently(const std::string& f, const std::string& v, Kwpf::ICstHandler*) override {
        settings[f] = v;
        writes.push_back("rules " + f + "=" + v);
        return true;
    }
    HRESULT GetFeatureAttributeList(const std::string& f, const std::string& a, std::vector<std::string>& v) override {
        auto row = attributes.find(f);
        if (row == attributes.end()) return E_FAIL;
        auto cell = row->second.find(a);
        if (cell == row->second.end()) return E_FAIL;
        // A value of several entries separates them with '|'.
        size_t from = 0;
        // "OpenDialog|PSH_Options|CTAB_Second" gives three entries: the loop takes the two that
        // end at a bar and the line after it adds the rest.
        for (size_t bar; (bar = cell->second.find('|', from)) != std::string::npos; from = bar + 1) {
            v.push_back(cell->second.substr(from, bar - from));
        }
        // Runs for a value without a bar too, so an empty value gives one empty entry and not an
        // empty list.
        v.push_back(cell->second.substr(from));
        return S_OK;
    }
    HRESULT EnumFeatures(std::vector<std::string>& features) override {
        // The map keeps its keys sorted, so the features come in alphabetical order; the test of
        // all defaults relies on it.
        for (const auto& row : attributes) features.push_back(row.first);
        return S_OK;
    }
    bool EnumTabs(const std::string& root, std::list<std::string>& names) override {
        if (root == "DOCPROP") names = docTabs;
        return true;
    }
    bool EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool) override {
        // Depth first, a parent before its children: the tab of AddTab gives its menu, the menu
        // item, and then the combo boxes. Looking up a leaf adds an empty entry to the map while
        // the outer loops run, which std::map allows without moving its other elements.
        for (const std::string& child : children[name]) {
            names.push_back(child);
            EnumLayoutUnique(child, names, false);
        }
        return true;
    }
    bool EnumLayout(const std::string& name, std::list<std::string>& names, bool) override {
        names = children[name];
        return true;
    }
    bool GetFeatures(const std::string& name, std::vector<std::string>& features) override {
        features = bound[name];
        return true;
    }
    bool GetFeature(const std::string& name, std::string& feature) override {
        auto it = bound.find(name);
        if (it == bound.end() || it->second.empty()) return false;
        feature = it->second.front();
        return true;
    }
    // Dialog names are dialogs (the factory makes a display only for a name of a dialog type).
    DWORD GetLayoutTypeID(const std::string& name) override {
        // An entry in types wins over the name. A name that is neither listed nor starts with DLG_
        // gets 9, so pages and property sheets have to be declared there.
        if (types.count(name)) return types[name];
        return name.rfind("DLG_", 0) == 0 ? 2 : 9;
    }
    bool ResolveWithLayoutRules(ULONG_PTR, DWORD, const std::string& f, const std::string& o,
                                Kwpf::CFinalSolutionsInfo& solutions) override {
        if (f == "DocProp" && o == "OPEN") {
            for (const auto& pair : preConfiguration) solutions.AddSolution(pair.first, pair.second);
        }
        for (const auto& pair : resolutions[f + "=" + o]) solutions.AddSolution(pair.first, pair.second);
        return true;
    }
    void RefreshFeatureStates() override {}
    Kwpf::COptionSnapshot* SnapshotOptions() override { return new Kwpf::COptionSnapshot(settings); }
    HRESULT RestoreOptions(const Kwpf::COptionSnapshot* snapshot) override {
        // Puts the whole table back rather than single values, so a name added since the snapshot
        // disappears again.
        settings = *snapshot;
        writes.push_back("restore");
        return S_OK;
    }
    Kwpf::IDeviceModelMgr* GetDeviceModelMgr() override { return &model; }
    Kwpf::ICstHandler* GetCstHandler() override { return nullptr; }
    bool GetResource(const std::string& name, const std::string& attribute, std::u16string& lib, DWORD& id) override {
        auto it = templates.find(name);
        if (attribute != "Resource" || it == templates.end()) return false;
        lib = u"kwmf4500ui.dll";
        id = it->second;
        return true;
    }
    HMODULE FindResourceModule(const std::u16string&, UINT, LPCWSTR) override { return library; }
    std::string GetLayoutAttrID(const std::string&, const std::string&) override { return std::string(); }
    bool LoadStringFromDlls(const std::u16string&, UINT, std::u16string&) override { return false; }
    bool GetResourceSection(const std::string&, std::u16string& list) override {
        list.clear();
        return false;
    }

    // A stored feature with its default and current value; more attributes as "name=value".
    void Feature(const std::string& name, const std::string& def, const std::string& current,
                 std::initializer_list<std::pair<const char*, const char*>> more = {}) {
        auto& row = attributes[name];
        row["DefaultOption"] = def;
        row["*OEMDataType:"] = "OEMDM_MUST";
        // Written after the standard attributes, so an extra of the same name replaces one:
        // {"*OEMDataType:", "EXTERNAL"} takes the place of OEMDM_MUST.
        for (const auto& extra : more) row[extra.first] = extra.second;
        settings[name] = current;
    }

    // Declared before the model that points to it, so it is destroyed after it.
    SplittingDescription description;
    Kwpf::CDeviceModelMgr model;
};

// A tab "TAB_T001_Basic" holding a menu whose item binds "Staple" and combo boxes for the rest.
void AddTab(CommandDataMgr& dm, const std::vector<std::string>& features) {
    dm.docTabs = {"TAB_T001_Basic"};
    dm.children["TAB_T001_Basic"] = {"MN_T001_Finishing"};
    dm.types["MN_T001_Finishing"] = 26;
    dm.children["MN_T001_Finishing"] = {"MI_T001_Staple"};
    // Staple hangs two levels below the tab, while the features passed in sit directly under it.
    dm.bound["MI_T001_Staple"] = {"Staple"};
    for (const std::string& feature : features) {
        dm.children["TAB_T001_Basic"].push_back("CMB_T001_" + feature);
        dm.bound["CMB_T001_" + feature] = {feature};
    }
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(RestoreDefaults, TabOfTheDocumentSheetResetsItsStoredDocumentFeaturesThroughTheRules) {
    CommandDataMgr dm;
    dm.Feature("Staple", "None", "Left");
    dm.Feature("Duplex", "None", "LongEdge");
    dm.Feature("Copies", "1", "1");                                   // already at its default
    dm.Feature("TrayCount", "2", "4", {{"*Featuretype:", "PRINTER_PROPERTY"}});
    dm.Feature("IsOpenX", "False", "True", {{"*OEMDataType:", "NODATA"}});  // never stored
    // A string type with a length counts as a text and is written through SetOptionW instead of
    // the rules.
    dm.Feature("Title", "Untitled", "Mine", {{"*DataType:", "STR(64)"}});
    dm.Feature("HFFont", "Arial", "Courier");
    dm.Feature("Outside", "Off", "On", {{"*OEMDataType:", "EXTERNAL"}});
    AddTab(dm, {"Duplex", "Copies", "TrayCount", "IsOpenX", "Title", "HFFont", "Outside"});

    // Here and below, 1 stands for the document sheet and 2 for the device sheet.
    Kwpf::CUICmd_Default command(&dm, 1, "TAB_T001_Basic");
    EXPECT_EQ(command.Execute(), 1);
    // Three of the eight features stay: Copies is at its default already, TrayCount belongs to the
    // printer's properties and IsOpenX has no stored data. HFFont is reset because
    // IsEnableChangeHF is not set in this table.
    EXPECT_EQ(Sorted(dm.writes), Sorted({"rules Staple=None", "rules Duplex=None", "text Title=Untitled",
                                         "rules HFFont=Arial", "rules Outside=Off"}));

    // Without external features; the header and footer stay while they may be changed apart.
    CommandDataMgr dm2;
    dm2.Feature("HFFont", "Arial", "Courier");
    dm2.Feature("Outside", "Off", "On", {{"*OEMDataType:", "EXTERNAL"}});
    dm2.Feature("Duplex", "None", "LongEdge");
    // This one setting is what keeps HFFont out of the reset; in the table above, without it,
    // HFFont went back to Arial.
    dm2.settings["IsEnableChangeHF"] = "True";
    AddTab(dm2, {"HFFont", "Outside", "Duplex"});
    dm2.settings["Staple"] = "None";
    Kwpf::CUICmd_Default_FuncID1646 withoutExternal(&dm2, 1, "TAB_T001_Basic");
    withoutExternal.Execute();
    EXPECT_EQ(dm2.writes, std::vector<std::string>({"rules Duplex=None"}));
}

// The Defaults buttons of the layout and watermark tab and of the graphics tab leave the outside
// programs' settings on the PostScript and PCL kinds and reset them on any other.
TEST(RestoreDefaults, LayoutAndGraphicsDefaultsKeepTheOutsideSettingsOnPostScriptAndPcl) {
    struct Case {
        const char* pdl;
        std::vector<std::string> writes;
    };
    const Case cases[] = {{"PS", {"rules Duplex=None"}},
                          {"PCL", {"rules Duplex=None"}},
                          {"ZRN", {"rules Duplex=None", "rules Outside=Off"}}};
    for (const Case& c : cases) {
        // Each kind goes through both buttons, and each run has its own manager, so the log holds
        // one button's writes.
        for (const bool graphics : {false, true}) {
            CommandDataMgr dm;
            dm.Feature("Duplex", "None", "LongEdge");
            dm.Feature("Outside", "Off", "On", {{"*OEMDataType:", "EXTERNAL"}});
            AddTab(dm, {"Duplex", "Outside"});
            dm.settings["Staple"] = "None";
            dm.settings["PDLKind"] = c.pdl;
            std::unique_ptr<Kwpf::CButton> button;
            if (graphics) {
                button = std::make_unique<Kwpf::CButton_DefaultGraphics>(nullptr, &dm, nullptr, "BTN_T005_Defaults",
                                                                          "TAB_T001_Basic");
            } else {
                button = std::make_unique<Kwpf::CButton_DefaultLayoutWatermark>(nullptr, &dm, nullptr,
                                                                                 "BTN_T006_Defaults", "TAB_T001_Basic");
            }
            button->RestoreDefaults();
            EXPECT_EQ(Sorted(dm.writes), Sorted(c.writes)) << c.pdl << (graphics ? " graphics" : " layout");
        }
    }
}

// The mirror image of the document sheet: Duplex is away from its default too, but it is not a
// printer property, so it stays.
TEST(RestoreDefaults, DeviceSheetTouchesOnlyPrinterProperties) {
    CommandDataMgr dm;
    dm.Feature("Duplex", "None", "LongEdge");
    dm.Feature("TrayCount", "2", "4", {{"*Featuretype:", "PRINTER_PROPERTY"}});
    AddTab(dm, {"Duplex", "TrayCount"});
    Kwpf::CUICmd_Default(&dm, 2, "TAB_T001_Basic").Execute();
    EXPECT_EQ(dm.writes, std::vector<std::string>({"rules TrayCount=2"}));
}

TEST(RestoreDefaults, ItemsOfOtherDescriptionKindsAndDialogsWithExtraFeatures) {
    // "ZRN" descriptions reset only what the tab's own item binds, without its children.
    CommandDataMgr zrn;
    zrn.Feature("Duplex", "None", "LongEdge");
    zrn.settings["PDLKind"] = "ZRN";
    // Duplex is a direct child of the tab and is still reached, although the tab itself binds
    // nothing.
    AddTab(zrn, {"Duplex"});
    Kwpf::CUICmd_Default(&zrn, 1, "TAB_T001_Basic").Execute();
    EXPECT_EQ(zrn.writes, std::vector<std::string>({"rules Duplex=None"})) << "direct children only";

    CommandDataMgr separators;
    for (int i = 1; i <= 21; ++i) {
        char name[32];
        // Two digits with a leading zero, so the names run from SeparatorLocation01 to
        // SeparatorLocation21, the last one just past what the command resets.
        snprintf(name, sizeof(name), "SeparatorLocation%02d", i);
        separators.Feature(name, "0", "5");
    }
    separators.Feature("PrintPositionBitmap", "A", "B");
    separators.children["DLG_D008_SeparatorsCovers"] = {"CMB_D008_Bitmap"};
    // The layout binds the bitmap alone. The locations hang on no item, so the command has to know
    // them by name, and the bitmap must stay even though it is bound.
    separators.bound["CMB_D008_Bitmap"] = {"PrintPositionBitmap"};
    Kwpf::CUICmd_Default_PrintPosition(&separators, 1, "DLG_D008_SeparatorsCovers").Execute();
    EXPECT_EQ(separators.writes.size(), 20u) << "locations 01 to 20, not 21 and not the bitmap";
    EXPECT_EQ(separators.settings["SeparatorLocation21"], "5");
    EXPECT_EQ(separators.settings["PrintPositionBitmap"], "B");
}

TEST(RestoreDefaults, AllDefaultsRewritesTextsAndAppliesThePreConfigurationOnTheDocumentSheet) {
    for (int sheet : {1, 2}) {
        CommandDataMgr dm;
        dm.Feature("Duplex", "None", "LongEdge");
        dm.Feature("Copies", "1", "1");
        dm.Feature("Title", "Untitled", "Untitled", {{"*DataType:", "STR(64)"}});
        dm.Feature("TitleWord", "x", "y", {{"*DataType:", "STR"}});  // no length: not a text
        // This feature and the three after it are away from their defaults, yet none appears in
        // the writes of either sheet: a marked invocation feature and an external one are passed
        // over, as are the first two by their names.
        dm.Feature("DecimalComma", ".", ",");
        dm.Feature("CapsOtherChanged", "Off", "On");
        dm.Feature("Invoke", "Off", "On", {{"*InvocationFeature:", "True"}});
        dm.Feature("Outside", "Off", "On", {{"*OEMDataType:", "EXTERNAL"}});
        dm.Feature("MetafileSpool", "On", "Off", {{"*Featuretype:", "PRINTER_PROPERTY"}});
        dm.preConfiguration = {{"Duplex", "ShortEdge"}};
        Kwpf::CUICmd_DefaultAll(&dm, sheet).Execute();
        if (sheet == 1) {
            // The printer property comes first and through the rules. The document features follow
            // in alphabetical order: Copies is at its default and is skipped, while Title is
            // written again although it already holds "Untitled". The pre-configuration comes
            // last, so Duplex goes to None and then ends at ShortEdge.
            EXPECT_EQ(dm.writes, std::vector<std::string>({"rules MetafileSpool=On", "set Duplex=None",
                                                           "text Title=Untitled", "set TitleWord=x",
                                                           "set Duplex=ShortEdge"}));
        } else {
            // Duplex keeps LongEdge here: the device sheet neither resets document features nor
            // applies the pre-configuration.
            EXPECT_EQ(dm.writes, std::vector<std::string>({"rules MetafileSpool=On"}));
        }
    }
}

TEST(RestoreDefaults, HeaderAndFooterListRemovesOnlyTheFirstOccurrence) {
    CommandDataMgr dm;
    dm.settings["IsEnableChangeHF"] = "True";
    Kwpf::CUICmd_Default command(&dm, 1, "X");
    // HFFont stands twice on purpose: one pass removes the first of them and HFDateToPrint, and
    // the second HFFont stays behind Duplex.
    Kwpf::FeatureList list{"HFFont", "Duplex", "HFFont", "HFDateToPrint"};
    command.RemoveHeaderFooterFeatures(list);
    EXPECT_EQ(list, Kwpf::FeatureList({"Duplex", "HFFont"}));
    // With the setting at False the header and footer go along with the rest, so the list keeps
    // them.
    dm.settings["IsEnableChangeHF"] = "False";
    list = {"HFFont"};
    command.RemoveHeaderFooterFeatures(list);
    EXPECT_EQ(list, Kwpf::FeatureList({"HFFont"}));
}

// The dialog commands on the sample Paper Options template, closed by the scripted user.
class DialogCommands : public KwTest::MachineTest {
protected:
    void SetUp() override {
        dm.library = KwTest::LoadSampleDialogs();
        ASSERT_NE(dm.library, nullptr);
        for (const char* name : {"DLG_D002_SecurePrint", "DLG_D047_CreateBackgroundForm", "DLG_D099_Other",
                                 "DLG_D052_CustomForm"}) {
            dm.templates[name] = KwTest::kPaperDialog;
        }
    }
    void TearDown() override {
        // An action that no dialog has run could otherwise wait for a window of the next test.
        KwPlat::ClearActions();
        if (dm.library) FreeLibrary(dm.library);
    }
    // Runs the command while the user changes "JobType" and then presses Cancel or OK.
    template <typename Command>
    LONG_PTR Run(Command& command, bool cancel) {
        // Queued before Execute because Execute returns only after the dialog has closed; the
        // action runs while the dialog is open.
        KwPlat::QueueAction([this, cancel] {
            dm.settings["JobType"] = "Changed";
            dm.writes.clear();  // what the dialog wrote while it opened
            HWND top = KwPlat::TopWindow();
            cancel ? KwPlat::PressCancel(top) : KwPlat::PressOk(top);
        });
        return command.Execute();
    }
    // A property-sheet dialog "PSH_Options" of two pages.
    void DeclareOptionsSheet() {
        // 3 makes the name a property sheet and 4 a page of one. The order of the children is the
        // order of the pages, so CTAB_Second has index 1.
        dm.types["PSH_Options"] = 3;
        dm.types["CTAB_First"] = 4;
        dm.types["CTAB_Second"] = 4;
        dm.children["PSH_Options"] = {"CTAB_First", "CTAB_Second"};
        dm.templates["CTAB_First"] = KwTest::kPaperDialog;
        dm.templates["CTAB_Second"] = KwTest::kPaperDialog;
    }
    CommandDataMgr dm;
};

TEST_F(DialogCommands, CancelPutsEverySettingBackAndJobTypeDialogsFallBackToNormalPrint) {
    struct Case {
        const char* dialog;
        const char* filled;  // the setting the dialog fills, with its value before the dialog
        const char* value;
        const char* jobType;  // after Cancel
    };
    // After the settings are back, an empty filled setting sends the job to NormalPrint. The
    // secure print dialog looks at the user id, the background form dialog at the form name; the
    // last dialog falls back even though FormName has a value.
    const Case cases[] = {
        {"DLG_D002_SecurePrint", "SecurePrintUserID", "", "NormalPrint"},
        {"DLG_D002_SecurePrint", "SecurePrintUserID", "ann", "SecurePrint"},
        {"DLG_D047_CreateBackgroundForm", "FormName", "", "NormalPrint"},
        {"DLG_D047_CreateBackgroundForm", "FormName", "Letterhead", "SecurePrint"},
        {"DLG_D099_Other", "FormName", "Letterhead", "NormalPrint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog + std::string(" ") + c.value);
        dm.settings = {{"JobType", "SecurePrint"}, {c.filled, c.value}};
        // Taken before the dialog object exists and compared after it is deleted, so a window left
        // by either the run or the destructor shows.
        const size_t windows = KwPlat::CountWindows();
        Kwpf::CDspDlg* dialog = Kwpf::CDspCreator::CreateDlg(nullptr, &dm, 1, c.dialog);
        Kwpf::CUICmd_OpenDlg_JobType command(dialog, &dm, c.dialog);
        // Run sets JobType to "Changed" while the dialog is open, so a later SecurePrint can only
        // come from the restored settings.
        EXPECT_EQ(Run(command, true), IDCANCEL);
        EXPECT_EQ(dm.settings["JobType"], c.jobType);
        delete dialog;
        EXPECT_EQ(KwPlat::CountWindows(), windows);
    }
}

TEST_F(DialogCommands, OkKeepsTheChangesAndNoDialogMeansNothing) {
    dm.settings = {{"JobType", "SecurePrint"}};
    std::unique_ptr<Kwpf::CDspDlg> dialog(Kwpf::CDspCreator::CreateDlg(nullptr, &dm, 1, "DLG_D099_Other"));
    Kwpf::CUICmd_OpenDlg command(dialog.get(), &dm);
    EXPECT_EQ(Run(command, false), IDOK);
    EXPECT_EQ(dm.settings["JobType"], "Changed");
    // Run clears the log while the dialog is open, so the count covers what happens from the
    // button press on.
    EXPECT_EQ(std::count(dm.writes.begin(), dm.writes.end(), "restore"), 0);
    Kwpf::CUICmd_OpenDlg none(nullptr, &dm);
    EXPECT_EQ(none.Execute(), 0);
}

// Cancelling the e-mail confirmation without an address switches the notice off through the
// rules; with an address, or after OK, nothing more happens.
TEST_F(DialogCommands, CancelledMailConfirmationWithoutAddressSwitchesTheNoticeOff) {
    dm.templates["DLG_D027_EMailJobConfirmation"] = KwTest::kPaperDialog;
    // Switching off resolves to two settings, and the test expects both to be written one by one
    // with "set".
    dm.resolutions["MailNotify=Off"] = {{"MailNotify", "Off"}, {"MailNotifyTiming", "Never"}};
    struct Case {
        const char* address;
        bool cancel;
        bool switchedOff;
    };
    // Each of the last two rows changes one condition of the first, the address or the button, and
    // that is enough to prevent the switch.
    for (const Case& c : {Case{"", true, true}, Case{"ann@example.com", true, false}, Case{"", false, false}}) {
        SCOPED_TRACE(std::string(c.address) + (c.cancel ? " cancel" : " ok"));
        dm.settings = {{"MailNotify", "On"}, {"EMailAddress", c.address}};
        std::unique_ptr<Kwpf::CDspDlg> dialog(
            Kwpf::CDspCreator::CreateDlg(nullptr, &dm, 1, "DLG_D027_EMailJobConfirmation"));
        Kwpf::CUICmd_OpenDlg_EmailJobConfirmation command(dialog.get(), &dm);
        EXPECT_EQ(Run(command, c.cancel), c.cancel ? IDCANCEL : IDOK);
        const bool off = std::count(dm.writes.begin(), dm.writes.end(), "set MailNotify=Off") == 1 &&
                         std::count(dm.writes.begin(), dm.writes.end(), "set MailNotifyTiming=Never") == 1;
        EXPECT_EQ(off, c.switchedOff);
    }
}

// A property-sheet dialog opens at the page its item's three-entry "*Action:" names; Cancel
// puts the settings back.
TEST_F(DialogCommands, PropertySheetDialogOpensAtTheActionsPageAndCancelRestores) {
    DeclareOptionsSheet();
    // The third entry is the page to open at; the command gets the item's name and finds the
    // action under it.
    dm.attributes["BTN_Options"]["*Action:"] = "OpenDialog|PSH_Options|CTAB_Second";
    dm.settings = {{"JobType", "SecurePrint"}};
    std::unique_ptr<Kwpf::CDspDlg> dialog(Kwpf::CDspCreator::CreateDlg(nullptr, &dm, 1, "PSH_Options"));
    auto* sheet = dynamic_cast<Kwpf::CDspPropSheet*>(dialog.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->PageCount(), 2u);
    int shown = -1;
    // Queued ahead of the action Run adds, so the tab is read before Cancel closes the sheet.
    // 0x3020 is the id of the sheet's tab control, and TCM_GETCURSEL counts from 0.
    KwPlat::QueueAction([&] {
        shown = static_cast<int>(SendMessageW(GetDlgItem(KwPlat::TopWindow(), 0x3020), TCM_GETCURSEL, 0, 0));
    });
    Kwpf::CUICmd_OpenPropSheet command(sheet, &dm, "BTN_Options");
    EXPECT_EQ(Run(command, true), IDCANCEL);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dm.settings["JobType"], "SecurePrint");
    // A name that is not one of the pages starts after the last one (the platform shows the first).
    sheet->SetStartPage("CTAB_Other");
    EXPECT_EQ(sheet->GetStartPage(), 2);
}

// A button whose feature's action names a property-sheet dialog and one of its pages opens the
// sheet at that page; without a page the sheet opens at its first. Cancel puts the settings back.
TEST_F(DialogCommands, ButtonOpensAPropertySheetAtThePageItsActionNames) {
    class OptionsButton : public Kwpf::CButton {
    public:
        using Kwpf::CButton::CButton;
        // The button looks up its action under this feature name, not under its own, so the table
        // entry is "OpenOptions".
        std::string GetFeatureName() override { return "OpenOptions"; }
    };
    DeclareOptionsSheet();
    const struct {
        const char* action;
        int page;
    } cases[] = {
        {"OpenDialog|PSH_Options|CTAB_Second", 1},
        {"OpenDialog|PSH_Options", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        dm.attributes["OpenOptions"]["*Action:"] = c.action;
        dm.settings = {{"JobType", "SecurePrint"}};
        OptionsButton button(nullptr, &dm, nullptr, "BTN_T001_Options", "TAB_T001_Basic");
        int shown = -1;
        // Run cannot serve here, since the button builds and runs the command itself. The action
        // therefore reads the page, changes JobType and cancels in one go, in that order, because
        // Cancel closes the sheet.
        KwPlat::QueueAction([&] {
            shown = static_cast<int>(SendMessageW(GetDlgItem(KwPlat::TopWindow(), 0x3020), TCM_GETCURSEL, 0, 0));
            dm.settings["JobType"] = "Changed";
            KwPlat::PressCancel(KwPlat::TopWindow());
        });
        button.OpenActionDialog("PSH_Options");
        EXPECT_EQ(shown, c.page);
        EXPECT_EQ(dm.settings["JobType"], "SecurePrint");
    }
}

TEST_F(DialogCommands, CancelledCustomPaperAppliesTheRestoredSizeAgain) {
    dm.settings = {{"PaperSize", "Custom1"}, {"OutputPaperSize", "A4"}};
    dm.attributes["PaperSize"]["DefaultOption"] = "Letter";
    std::unique_ptr<Kwpf::CDspDlg> dialog(Kwpf::CDspCreator::CreateDlg(nullptr, &dm, 1, "DLG_D052_CustomForm"));
    Kwpf::CUICmd_OpenDlg_CustomPaperSize command(dialog.get(), &dm, nullptr);
    EXPECT_EQ(Run(command, true), IDCANCEL);
    // The order is fixed: the settings come back first, the restored size is then applied with its
    // checks, the marker goes to True and back to False, and the output size comes last, on top of
    // the paper size.
    EXPECT_EQ(dm.writes, std::vector<std::string>({"restore", "checked PaperSize=Custom1",
                                                   "checked IsCustomDlgReadyToClose=True",
                                                   "set IsCustomDlgReadyToClose=False", "checked OutputPaperSize=A4"}));
    // A user form goes back to the default size first; a refused change sets the size directly.
    dm.writes.clear();
    dm.settings = {{"PaperSize", "Custom1"}};
    dm.refuse = {"PaperSize"};
    dm.formTypes = {{"Custom1", "2"}};
    // The same command object runs a second time and has to work from a new snapshot, since the
    // settings were replaced in between.
    EXPECT_EQ(Run(command, true), IDCANCEL);
    // Letter is set directly and the checked change back to Custom1 is refused, which would leave
    // Letter; the direct "set" then brings Custom1.
    EXPECT_EQ(dm.writes, std::vector<std::string>({"restore", "set PaperSize=Letter", "checked PaperSize=Custom1",
                                                   "set PaperSize=Custom1",
                                                   "checked IsCustomDlgReadyToClose=True",
                                                   "set IsCustomDlgReadyToClose=False"}));
}

}  // namespace

// ---- The display factory and the open-time rules over the same table of features -------------

namespace {

class DisplayFactory : public KwTest::MachineTest {
protected:
    CommandDataMgr dm;
};

TEST_F(DisplayFactory, NamesGiveTheirClassesAndOtherNamesGoByLayoutType) {
    dm.types["TAB_T013_BASIC"] = 1;
    dm.types["CTAB_C099_Plain"] = 4;
    dm.types["TAB_T099_NotAPage"] = 1;
    // No type is declared for this name, so the class can come from the name alone.
    std::unique_ptr<Kwpf::CDspBase> gen2(Kwpf::CDspCreator::CreateTab(nullptr, &dm, 1, "TAB_T013_Basic_Gen2"));
    EXPECT_NE(dynamic_cast<Kwpf::CTabBasic*>(gen2.get()), nullptr);
    // Names are compared with their letter case: another spelling is a plain tab of type 1.
    std::unique_ptr<Kwpf::CDspBase> plain(Kwpf::CDspCreator::CreateTab(nullptr, &dm, 1, "TAB_T013_BASIC"));
    // Needed before the next check: dynamic_cast of a null pointer is null too, and that check
    // would pass with no tab at all.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<Kwpf::CTabBasic*>(plain.get()), nullptr);
    // Neither a known name nor a declared type: the layout type is 9, and the factory makes
    // nothing.
    EXPECT_EQ(Kwpf::CDspCreator::CreateTab(nullptr, &dm, 1, "TAB_T013_basic"), nullptr);
    // Without the DLG_ prefix this name gets 9 as its type, the same as OTHER_X below; the
    // difference is that its name is known.
    std::unique_ptr<Kwpf::CDspDlg> installable(Kwpf::CDspCreator::CreateDlg(nullptr, &dm, 1, "D032_InstallableOptions"));
    EXPECT_NE(dynamic_cast<Kwpf::CDlgSpecifyPaperSize*>(installable.get()), nullptr);
    EXPECT_EQ(Kwpf::CDspCreator::CreateDlg(nullptr, &dm, 1, "OTHER_X"), nullptr);
    std::unique_ptr<Kwpf::CDspPropPage> edge(Kwpf::CDspCreator::CreatePropPage(nullptr, &dm, 1, "CTAB_C004_EdgeErase"));
    EXPECT_NE(dynamic_cast<Kwpf::CPropPageEdgeErase*>(edge.get()), nullptr);
    std::unique_ptr<Kwpf::CDspPropPage> page(Kwpf::CDspCreator::CreatePropPage(nullptr, &dm, 1, "CTAB_C099_Plain"));
    EXPECT_NE(page, nullptr);
    // A tab's name inside a property-sheet dialog gives no page.
    EXPECT_EQ(Kwpf::CDspCreator::CreatePropPage(nullptr, &dm, 1, "TAB_T099_NotAPage"), nullptr);
}

TEST_F(DisplayFactory, DialogsClearTheirOpenMarkerWhenDestroyedEvenIfNeverOpened) {
    const struct {
        const char* dialog;
        const char* marker;
    } cases[] = {
        {"DLG_D016_BookletCreation", "IsOpenBookletCreationDialog"},
        {"DLG_D025_BookletFinishing", "IsOpenBookletCreationDialog"},
        {"DLG_D008_SeparatorsCovers", "IsOpenSeparatorsCoversDialog"},
        {"DLG_D060_TransparencySeparators", "IsOpenTransparencySeparatorsDialog"},
        {"DLG_D014_FoldingWithTrimmer", "IsOpenFoldingDialog"},
        {"DLG_D059_TrimmerSquareFold", "IsOpenTrimmerSquareFoldDialog"},
        {"DLG_D061_PosterBooklet_Creep", "IsOpenPosterBookletDialog"},
        {"DLG_D066_AdvancedTraySelection", "IsOpenAdvancedTraySelection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        dm.writes.clear();
        // Creation and destruction together must give this one write; the dialog's window is not
        // opened in between.
        delete Kwpf::CDspCreator::CreateDlg(nullptr, &dm, 1, c.dialog);
        EXPECT_EQ(dm.writes, std::vector<std::string>({std::string("set ") + c.marker + "=False"}));
    }
}

TEST_F(DisplayFactory, FaxTabMarksItselfOpenWhileShown) {
    std::unique_ptr<Kwpf::CDspBase> base(Kwpf::CDspCreator::CreateTab(nullptr, &dm, 1, "TAB_T012_Fax"));
    auto* fax = dynamic_cast<Kwpf::CTabFax*>(base.get());
    ASSERT_NE(fax, nullptr);
    // The handlers are called directly with a message made by hand, so no sheet or window is
    // needed.
    Kwpf::CMsgInfo msg(WM_NOTIFY, 0, 0, nullptr);
    fax->OnSetActive(msg);
    EXPECT_EQ(dm.settings["IsOpenFaxTab"], "True");
    fax->OnKillActive(msg);
    EXPECT_EQ(dm.settings["IsOpenFaxTab"], "False");
}

TEST_F(DisplayFactory, ConfigurationApplyWithoutAccountDisplayChangeLeavesUserDetailsAlone) {
    dm.settings = {{"DisplayPreviousAccountSettings_Admin", "On"}, {"DisplayPreviousAccountSettings_User", "Off"}};
    dm.children["DLG_D030_EnterUserDetails"] = {"EDT_D030_Owner"};
    dm.bound["EDT_D030_Owner"] = {"JobOwnerName"};
    // The value differs from the default, so a reset on apply would show both in the setting and
    // in the log.
    dm.Feature("JobOwnerName", "Default", "Typed");
    std::unique_ptr<Kwpf::CDspBase> base(Kwpf::CDspCreator::CreateTab(nullptr, &dm, 1, "TAB_T001_Configuration"));
    auto* tab = dynamic_cast<Kwpf::CTabConfiguration*>(base.get());
    ASSERT_NE(tab, nullptr);
    Kwpf::CMsgInfo msg(WM_INITDIALOG, 0, 0, nullptr);
    // The qualified name turns off virtual dispatch, so exactly this class's version runs.
    tab->Kwpf::CTabConfiguration::OnInitDialog(msg);
    // Drops what opening wrote, so the count below sees the writes of OnApply alone.
    dm.writes.clear();
    tab->OnApply(msg);
    EXPECT_EQ(dm.settings["JobOwnerName"], "Typed");
    EXPECT_EQ(std::count_if(dm.writes.begin(), dm.writes.end(),
                            [](const std::string& w) { return w.rfind("set JobOwnerName", 0) == 0; }),
              0);
}

TEST_F(DisplayFactory, UserDetailsOpeningResetsEveryFeatureOfAnEntryWithOneDefault) {
    dm.settings = {{"AccountMode", "User"}, {"DisplayPreviousAccountSettings_User", "False"}};
    dm.children["DLG_D030_EnterUserDetails"] = {"EDT_D030_Owner", "EDT_D030_Account"};
    dm.bound["EDT_D030_Owner"] = {"JobOwnerName_Popup", "JobOwnerNamePassword_Popup"};
    dm.bound["EDT_D030_Account"] = {"AccountID_Popup", "BillingID_Popup"};
    // An empty default still counts as one default, because the attribute list then has one empty
    // entry.
    dm.Feature("JobOwnerName_Popup", "", "kim");
    dm.Feature("JobOwnerNamePassword_Popup", "", "secret");
    dm.Feature("AccountID_Popup", "0", "4711");
    dm.Feature("BillingID_Popup", "0|1", "88");  // two defaults: kept
    Kwpf::PrepareEnterUserDetails(&dm, "DLG_D030_EnterUserDetails");
    EXPECT_EQ(dm.settings["JobOwnerName_Popup"], "");
    EXPECT_EQ(dm.settings["JobOwnerNamePassword_Popup"], "") << "the entry's second feature is reset too";
    // The choice is made per feature: AccountID_Popup is reset although BillingID_Popup in the
    // same entry has two defaults and stays.
    EXPECT_EQ(dm.settings["AccountID_Popup"], "0");
    EXPECT_EQ(dm.settings["BillingID_Popup"], "88");
}

TEST_F(DisplayFactory, SingleCopySamplePrintQueuesTheJobTypeMessageWithoutChangingIt) {
    struct Case {
        const char* pdl;
        const char* job;
        const char* copies;
        bool queued;
    };
    // The first row meets all three conditions, ZRN, SamplePrint and a single copy; each other row
    // breaks one of them.
    for (const Case& c : {Case{"ZRN", "SamplePrint", "1", true}, Case{"ZRN", "SamplePrint", "2", false},
                          Case{"PS", "SamplePrint", "1", false}, Case{"ZRN", "NormalPrint", "1", false}}) {
        SCOPED_TRACE(std::string(c.pdl) + " " + c.job + " " + c.copies);
        dm.settings = {{"PDLKind", c.pdl}, {"JobType", c.job}, {"Copies", c.copies}, {"SecurePrintUserID", "ann"}};
        Kwpf::CDspTab tab(nullptr, &dm, "TAB_T013_Basic", 1);
        tab.CheckJobTypeOnOpen(nullptr);
        EXPECT_EQ(tab.PendingMessageCount(), c.queued ? 1u : 0u);
        EXPECT_EQ(dm.settings["JobType"], c.job);
    }
}

TEST_F(DisplayFactory, SecurePrintWithATooShortPasscodeFallsBackToNormalPrint) {
    struct Case {
        const char* passcode;
        const char* after;
    };
    // Three digits are below the minimum of 4 and four just reach it, so the limit itself is still
    // accepted.
    for (const Case& c : {Case{"123", "NormalPrint"}, Case{"1234", "SecurePrint"}}) {
        SCOPED_TRACE(c.passcode);
        dm.settings = {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", c.passcode}, {"MinDigitPasscode", "4"}};
        Kwpf::CDspTab tab(nullptr, &dm, "TAB_T013_Basic", 1);
        tab.CheckSecurePrintPasscode();
        EXPECT_EQ(dm.settings["JobType"], c.after);
    }
}

}  // namespace

namespace {

// A tab whose page record the test hands to the platform's sheet itself.
class BareTab : public Kwpf::CDspTab {
public:
    using Kwpf::CDspTab::CDspTab;
    void Fill(PROPSHEETPAGEW& page) { FillPageRecord(page); }
};

// Shows a single page in a sheet of its own, so that the effect of one posted refresh on the log
// and on the Apply button can be seen.
class PageRefresh : public KwTest::MachineTest {
protected:
    void SetUp() override {
        dm.library = KwTest::LoadSampleDialogs();
        ASSERT_NE(dm.library, nullptr);
        dm.templates["TAB_T001_Refresh"] = KwTest::kPaperDialog;
        dm.templates["CTAB_C001_Refresh"] = KwTest::kPaperDialog;
        // CreatePropPage needs the page type for a name it does not know; the tab is constructed
        // directly and needs none.
        dm.types["CTAB_C001_Refresh"] = 4;
    }
    void TearDown() override {
        KwPlat::ClearActions();
        if (dm.library) FreeLibrary(dm.library);
    }
    // Shows the page in a sheet with Apply, posts WM_DSP_REFRESH to it and reports whether the
    // sheet's Apply became enabled.
    bool RefreshEnablesApply(PROPSHEETPAGEW& page) {
        bool enabled = false;
        // Queued before PropertySheetW, which is modal and returns only after the action has
        // pressed Cancel. The locals taken by reference are therefore still alive when the action
        // runs.
        KwPlat::QueueAction([&] {
            HWND sheet = KwPlat::TopWindow();
            HWND pageWindow = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            dm.writes.clear();
            PostMessageW(pageWindow, Kwpf::WM_DSP_REFRESH, 0, 0);
            // The refresh was posted, not sent, so the queue has to be worked off before the
            // button is read.
            KwPlat::DrainMessages();
            enabled = IsWindowEnabled(GetDlgItem(sheet, IDC_PSAPPLYNOW)) != FALSE;
            KwPlat::PressCancel(sheet);
        });
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        // Tells the sheet that ppsp points to page records rather than to page handles.
        header.dwFlags = PSH_PROPSHEETPAGE;
        header.nPages = 1;
        header.ppsp = &page;
        PropertySheetW(&header);
        return enabled;
    }
    CommandDataMgr dm;
};

TEST_F(PageRefresh, ATabRecordsItselfAndEnablesApplyBeforeRefreshing) {
    BareTab tab(nullptr, &dm, "TAB_T001_Refresh", 1);
    PROPSHEETPAGEW page;
    tab.Fill(page);
    EXPECT_TRUE(RefreshEnablesApply(page));
    EXPECT_EQ(dm.settings["CurrentDisplay"], "TAB_T001_Refresh");
    // front() on an empty vector is undefined, so the test stops here if nothing was written.
    ASSERT_FALSE(dm.writes.empty());
    // Being first in the log shows that the tab was recorded before the refresh wrote anything
    // else.
    EXPECT_EQ(dm.writes.front(), "set CurrentDisplay=TAB_T001_Refresh");
}

TEST_F(PageRefresh, APageOfAPropertySheetDialogOnlyRefreshes) {
    std::unique_ptr<Kwpf::CDspPropPage> page(Kwpf::CDspCreator::CreatePropPage(nullptr, &dm, 1, "CTAB_C001_Refresh"));
    ASSERT_NE(page, nullptr);
    PROPSHEETPAGEW record;
    ASSERT_TRUE(page->FillPageInfo(record));
    EXPECT_FALSE(RefreshEnablesApply(record));
    EXPECT_EQ(std::count(dm.writes.begin(), dm.writes.end(), "set CurrentDisplay=CTAB_C001_Refresh"), 0);
}

}  // namespace
