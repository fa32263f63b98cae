// The per-dialog control tables: every name they list gets the class its row records; the order
// of the chain, the saved-settings rows that need attached data, and the construction details of
// the rows.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bindings/dfaxproxy.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctlinputbin.h"
#include "controls/ctlnumber.h"
#include "controls/dspinfo.h"
#include "controls/ctrcreator.h"
#include "controls/ctrtables.h"
#include "controlfixture.h"
#include "faxtab/faxtab.h"
#include "forms/customform.h"
#include "forms/customformvalues.h"
#include "graphicstab/printmargins.h"
#include "outside/qrzhandler.h"
#include "paper/forms.h"
#include "papertab/outputfavorites.h"
#include "papertab/papersummary.h"
#include "tabledatamgr.h"
#include "testmachine.h"
#include "watermarktab/wmcontrols.h"
#include "watermarktab/wmeditor.h"
#include "watermarktab/wmlist.h"
#include "watermarktab/wmtabbuttons.h"

namespace {

using KwCtlTest::TableDataMgr;

// Reads the run-time class through typeid, so the control must not be null and the result is the
// derived class, not CCtrlBase. Cutting the leading "Kwpf::" makes the text comparable with a
// row's className: "Kwpf::CButton_DOT" becomes "CButton_DOT". A class outside that namespace keeps
// its full name.
std::string ClassOf(Kwpf::CCtrlBase* control) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer that the caller must free, hence the std::free
    // below once the text is copied. On failure the name is null, the raw type name is used
    // instead, and freeing null does nothing.
    char* name = abi::__cxa_demangle(typeid(*control).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(*control).name();
    std::free(name);
    const std::string prefix = "Kwpf::";
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

// The layout keyword a name's prefix stands for and the feature its item binds.
struct Keyword {
    // Compared with the beginning of the control name, underscore included, so "ST_" does not
    // match a name that begins with "LST_".
    const char* prefix;
    DWORD type;
    const char* feature;
};
// Edit boxes and spin boxes bind settings of their own, "Comment" and "Copies", to which SetUp
// gives an input type. The other prefixes share "Duplex", which SetUp gives two options. A feature
// added here needs its data in SetUp too.
const Keyword kKeywords[] = {
    {"BTN_", 14, "Duplex"}, {"CMB_", 9, "Duplex"},  {"EDT_", 12, "Comment"}, {"TXT_", 5, "Duplex"},
    {"ST_", 5, "Duplex"},   {"CHK_", 18, "Duplex"}, {"RBN_", 15, "Duplex"},  {"SPN_", 19, "Copies"},
    {"BMP_", 20, "Duplex"}, {"LST_", 11, "Duplex"}, {"TV_", 29, "Duplex"},   {"CLI_", 23, "Duplex"},
    {"SLD_", 25, "Duplex"},
};

// Returns a pointer into the static table, so the caller owns nothing, or null when no prefix
// fits. No prefix in the table is the beginning of another, so the order of the entries does not
// matter.
const Keyword* KeywordOf(const std::string& name) {
    for (const Keyword& k : kKeywords) {
        if (name.compare(0, std::string(k.prefix).size(), k.prefix) == 0) return &k;
    }
    return nullptr;
}

class ControlTables : public KwTest::MachineTest {
protected:
    // The base fixture is set up first; the features then added to dm are the three that kKeywords
    // binds, and they must be there before a control is created.
    void SetUp() override {
        MachineTest::SetUp();
        dm.options["Duplex"] = {"None", "Long"};
        dm.attributes[{"Comment", "*InputType:"}] = "Text";
        dm.attributes[{"Copies", "*InputType:"}] = "Integer";
    }
    // Writes the item for one name into dm, replacing an earlier one: "SPN_D024_UpDownShift"
    // becomes type 19 bound to "Copies". The ASSERT leaves only this helper, so after an unknown
    // prefix the calling test is marked failed but runs on without the item.
    void Declare(const std::string& name) {
        const Keyword* k = KeywordOf(name);
        ASSERT_NE(k, nullptr) << "a prefix the test does not know";
        dm.items[name] = {k->type, k->feature};
    }
    // Shared by the creators and the observers of one test; a setting written for one case stays
    // in force until another write replaces it.
    TableDataMgr dm;
    // Its address stands for a display's attached data; passing nullptr instead means a display
    // without it.
    int attached = 1;
};

// Walks the tables three ways for each row: the lookup by name, the dialog's own creation call and
// the general creation call must agree on the row and its class.
TEST_F(ControlTables, EachNameGetsTheClassItsRowNames) {
    Kwpf::CCtrCreator creator(nullptr, &dm);
    size_t count = 0;
    const Kwpf::CtrlTable* tables = Kwpf::GetCtrlTables(count);
    // An ASSERT, because the walk below depends on the table count; a new table needs this number
    // and the total of names at the end changed together.
    ASSERT_EQ(count, 57u);
    std::set<std::string> seen;
    for (size_t t = 0; t < count; ++t) {
        // Orders count from 1 while the index counts from 0, so the table at index 7 has order 8.
        EXPECT_EQ(tables[t].order, static_cast<int>(t) + 1) << "the chain runs in table order";
        for (size_t r = 0; r < tables[t].count; ++r) {
            const Kwpf::CtrlTableRow& row = tables[t].rows[r];
            SCOPED_TRACE(row.name);
            // insert() reports false for a name already in the set, which catches a repeat within
            // one table as well as across two.
            EXPECT_TRUE(seen.insert(row.name).second) << "no name is claimed by two tables";
            // The item has to be in dm before the two creation calls, since the creator was built
            // over dm and gets nothing but the name.
            Declare(row.name);
            int order = 0;
            // Compares addresses, not contents: the lookup has to return this very row, so a
            // second row with the same name ahead of it in the chain would fail here.
            EXPECT_EQ(Kwpf::FindCtrlTableRow(row.name, true, &order), &row);
            EXPECT_EQ(order, tables[t].order);
            // Both calls return a new control that the caller must delete. The two controls live
            // side by side until the end of the iteration, so making the second must not depend on
            // the first being gone.
            std::unique_ptr<Kwpf::CCtrlBase> own(creator.CreateDialogControl(row.name, nullptr, "DLG_D999_Asking", &attached));
            std::unique_ptr<Kwpf::CCtrlBase> control(creator.CreateControl(row.name, nullptr, "DLG_D999_Asking", &attached));
            // Stops the test before ClassOf dereferences a null control.
            ASSERT_NE(own, nullptr) << "every row makes the class it names";
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(ClassOf(own.get()), row.className);
            EXPECT_EQ(ClassOf(control.get()), row.className);
        }
    }
    // A repeated name does not enlarge the set, so this total counts distinct names and would also
    // fall short if a row were dropped from a table.
    EXPECT_EQ(seen.size(), 404u) << "every name of the fifty-seven tables";
}

TEST_F(ControlTables, EdgeCasesOfTheChain) {
    Kwpf::CCtrCreator creator(nullptr, &dm);
    int order = 0;
    // The graphics tab's defaults button belongs to the print-position table.
    const Kwpf::CtrlTableRow* row = Kwpf::FindCtrlTableRow("BTN_T005_Defaults", true, &order);
    // The row is dereferenced below, so a failed lookup has to end the test here.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(order, 8);
    EXPECT_STREQ(row->className, "CButton_PrintPosition_Default");
    // A name of the scheme that no table lists.
    EXPECT_EQ(Kwpf::FindCtrlTableRow("CMB_T003_SomethingElse", true), nullptr);
    // With no table row, the class can come only from the declared item: "CMB_" gives type 9, and
    // the plain CComboBox is expected.
    Declare("CMB_T003_SomethingElse");
    std::unique_ptr<Kwpf::CCtrlBase> other(creator.CreateControl("CMB_T003_SomethingElse", nullptr, "TAB_T003_PaperOutput", nullptr));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ClassOf(other.get()), "CComboBox");
    // The saved-settings rows claim their names only for a display with attached data.
    for (const char* name : {"CMB_D018_SaveSettingName", "CMB_D019_LoadSettingName", "BTN_D018_DeleteSetting"}) {
        SCOPED_TRACE(name);
        // Looks the name up with attached data first, so the null result two steps further down is
        // known to come from the missing data and not from a misspelt name.
        ASSERT_NE(Kwpf::FindCtrlTableRow(name, true, &order), nullptr);
        EXPECT_EQ(order, 16);
        EXPECT_EQ(Kwpf::FindCtrlTableRow(name, false), nullptr);
        Declare(name);
        // The table row is out of play without attached data, yet a control is still expected,
        // made from the item that Declare wrote for the prefix.
        std::unique_ptr<Kwpf::CCtrlBase> control(creator.CreateControl(name, nullptr, "DLG_D018_SaveSetting", nullptr));
        ASSERT_NE(control, nullptr) << "the keyword's class";
    }
    // The tree of the saved-settings editor (order 39) is claimed with or without attached data.
    EXPECT_NE(Kwpf::FindCtrlTableRow("TV_D048_FavoriteTreeView", false), nullptr);
    // The rows of one class keep the class the description gives for each of them.
    row = Kwpf::FindCtrlTableRow("CMB_D060_OHPPaperTray", true, &order);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(order, 50);
    EXPECT_STREQ(row->className, "CComboBox_InputBinAndPaperInfo");
}

// The bidirectional-communication group is made on the abstract step of the option groups.
TEST_F(ControlTables, TheBidirectionalGroupIsAnOptionGroup) {
    Kwpf::CCtrCreator creator(nullptr, &dm);
    Declare("RBN_D038_BiDirectionalCommunication");
    std::unique_ptr<Kwpf::CCtrlBase> control(
        creator.CreateControl("RBN_D038_BiDirectionalCommunication", nullptr, "DLG_D038_Asking", nullptr));
    ASSERT_NE(control, nullptr);
    // The cast accepts classes derived from CRadioButtons_Option as well; ClassOf would have tied
    // the test to one exact class name.
    EXPECT_NE(dynamic_cast<Kwpf::CRadioButtons_Option*>(control.get()), nullptr);
}

// Each control is requested from "DLG_D999_Asking". The CButtonSummary rows must answer with a
// fixed dialog name of their own, while the CButton_DOT rows must pass on the name of the dialog
// that asked.
TEST_F(ControlTables, SummaryAndOpenButtonsGetTheirDisplays) {
    Kwpf::CCtrCreator creator(nullptr, &dm);
    struct Case {
        const char* name;
        const char* className;
        const char* dialogName;
    };
    const Case cases[] = {
        {"BTN_T003_SelectFinishing", "CButtonSummary", "TAB_T003_PaperOutput"},
        {"BTN_T006_Watermark", "CButtonSummary", "TAB_T006_LayoutWatermark"},
        {"BTN_T003_JobTypeSetup", "CButton_DOT", "DLG_D999_Asking"},
        {"BTN_T016_OpenStapleOrPunch", "CButton_DOT", "DLG_D999_Asking"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Declare(c.name);
        std::unique_ptr<Kwpf::CCtrlBase> control(creator.CreateControl(c.name, nullptr, "DLG_D999_Asking", nullptr));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ClassOf(control.get()), c.className);
        // GetDialogName is read through CButton, which both classes in the case list must derive
        // from for the cast to succeed.
        auto* button = dynamic_cast<Kwpf::CButton*>(control.get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetDialogName(), c.dialogName);
    }
}

// What the tables hand a control beyond the standard arguments, read back from the control.
struct SummaryOf : Kwpf::CButtonSummary {
    // Naming the member through the derived struct satisfies protected access, while the resulting
    // member pointer still applies to a plain CButtonSummary. No SummaryOf object is ever made,
    // and the button is not cast to one.
    static std::string Of(Kwpf::CButtonSummary* button) { return button->*(&SummaryOf::m_summaryName); }
};
struct IconAttributeOf : Kwpf::CComboBox_SelectFavoriteName {
    // Same access by way of the derived struct as in SummaryOf; the pointer passed in must not be
    // null.
    static std::string Of(Kwpf::CComboBox_SelectFavoriteName* box) { return box->*(&IconAttributeOf::m_iconAttribute); }
};
struct OrientationOf : Kwpf::CSpinEditBox_PrintMargins {
    // Used by DecimalDetail, which has already established by dynamic_cast that the box is of this
    // class.
    static std::string Of(Kwpf::CSpinEditBox_PrintMargins* box) { return box->*(&OrientationOf::m_orientation); }
};

// Decimal places and scale as the box shows millimetres, and whether inches change its scale.
std::string DecimalDetail(Kwpf::CEditBox_Decimal* box, TableDataMgr& dm) {
    // Both unit settings change together, so the result does not depend on which of the two a box
    // follows. They are written on each call because the previous call left them at inches.
    dm.settings["Units"] = dm.settings["PerfectBindingUnits"] = "Millimeters";
    // Places and scale are separate facts: "0 10" is a box that shows no decimals but still has a
    // scale of ten, and "2 100" shows two decimals with a scale of a hundred.
    std::string text = std::to_string(box->GetDecimalPlaces()) + " " + std::to_string(box->GetScale());
    dm.settings["Units"] = dm.settings["PerfectBindingUnits"] = "Inches";
    // With inches set, an effective scale that differs from the plain one gives "on". The units
    // stay at inches after the return.
    text += box->GetEffectiveScale() != box->GetScale() ? " on" : " off";
    // Margin boxes add their orientation, giving for example "1 10 on Portrait"; the expected
    // texts of the other decimal boxes end at "on" or "off".
    if (auto* margin = dynamic_cast<Kwpf::CSpinEditBox_PrintMargins*>(box)) text += " " + OrientationOf::Of(margin);
    return text;
}

// Builds one list of cases from fixed rows and from two walks over the tables, then runs them
// through a single loop. Each case brings an observer that turns the control into text, so very
// different details can be compared in the same way.
TEST_F(ControlTables, EachConstructionDetailReachesItsControls) {
    const std::string asking = "DLG_D999_Asking";
    // The dialog name a button or text was given, and the summary a summary button drops under.
    auto named = [](Kwpf::CCtrlBase* c) -> std::string {
        // The summary button has to be tried before CButton: it is a CButton too, and the later
        // cast would succeed and lose the summary's name.
        if (auto* summary = dynamic_cast<Kwpf::CButtonSummary*>(c)) return summary->GetDialogName() + " " + SummaryOf::Of(summary);
        if (auto* button = dynamic_cast<Kwpf::CButton*>(c)) return button->GetDialogName();
        if (auto* text = dynamic_cast<Kwpf::CStaticText*>(c)) return text->GetDialogName();
        return "?";
    };
    auto suffix = [&](Kwpf::CCtrlBase* c) {
        // For a static text the id is followed by the dialog name, as in "3 DLG_D999_Asking";
        // other controls give the bare id, such as "3".
        const std::string id = std::to_string(c->GetTitleSuffixId());
        return dynamic_cast<Kwpf::CStaticText*>(c) ? id + " " + named(c) : id;
    };
    auto decimal = [&](Kwpf::CCtrlBase* c) -> std::string {
        // A control of the wrong class yields a text that matches no expected value, so the case
        // fails with a readable message instead of dereferencing null. The observers below follow
        // the same pattern.
        auto* box = dynamic_cast<Kwpf::CEditBox_Decimal*>(c);
        return box ? DecimalDetail(box, dm) : "not a decimal box";
    };
    auto icon = [](Kwpf::CCtrlBase* c) -> std::string {
        auto* box = dynamic_cast<Kwpf::CComboBox_SelectFavoriteName*>(c);
        return box ? IconAttributeOf::Of(box) : "?";
    };
    auto scale = [](Kwpf::CCtrlBase* c) -> std::string {
        auto* box = dynamic_cast<Kwpf::CEditBox_Value*>(c);
        return box ? std::to_string(box->GetScale()) : "?";
    };
    // Joins both facts because these rows are expected to have a particular class and also to
    // receive the asking dialog's name.
    auto classAndName = [&](Kwpf::CCtrlBase* c) { return ClassOf(c) + " " + named(c); };
    auto jobPaper = [](Kwpf::CCtrlBase* c) -> std::string {
        auto* box = dynamic_cast<Kwpf::CComboBox_InputBinAndPaperInfo*>(c);
        return !box ? "?" : box->ShowsJobPaper() ? "job paper" : "no job paper";
    };
    auto ownBinding = [](Kwpf::CCtrlBase* c) -> std::string {
        auto* box = dynamic_cast<Kwpf::CEditBox_PaperSummary*>(c);
        // A box of the wrong class and a box without a binding both read "none"; the expected
        // "InputBin" excludes both.
        Kwpf::CDspInfo* binding = box ? box->GetInputBinBinding() : nullptr;
        return binding ? binding->GetFeatureName() : "none";
    };
    // Must be declared before attachedOnly, whose returned functions keep a reference to it and
    // use it when the loop at the end runs.
    Kwpf::CCtrCreator creator(nullptr, &dm);
    // Made for a display with attached data only.
    auto attachedOnly = [&](const char* name) {
        // The name is copied because it is a parameter of the outer lambda and is gone when the
        // loop calls this function; creator and asking last for the whole test and are held by
        // reference. The control handed in is ignored: the loop has already made it with attached
        // data, and this function asks again without.
        return [&, name](Kwpf::CCtrlBase*) -> std::string {
            std::unique_ptr<Kwpf::CCtrlBase> without(creator.CreateDialogControl(name, nullptr, asking, nullptr));
            return without ? "made without attached data" : "attached data only";
        };
    };
    struct Case {
        // Used only in the trace text, to show which group of details a failing case belongs to.
        int detail;
        const char* name;
        std::string expected;
        std::function<std::string(Kwpf::CCtrlBase*)> observe;
        // Written into dm before the control is created and not taken back afterwards.
        std::vector<std::pair<std::string, std::string>> settings;
    };
    // Not const, because the walks below append to it. The three BMP_D010_MixBitmap rows show a
    // precedence: the pattern "Second" decides even when PDLKind is "ZRN", and PDLKind counts only
    // under "First". Each of those rows writes both settings, so what an earlier row left behind
    // cannot change its result.
    std::vector<Case> cases = {
        {1, "BTN_D001_Defaults", asking, named, {}},
        {1, "BTN_T003_SelectPaper", "TAB_T003_PaperOutput EDT_T003_PaperSummary", named, {}},
        {1, "BTN_T003_SelectFinishing", "TAB_T003_PaperOutput EDT_T003_FinishingSummary", named, {}},
        {1, "BTN_T006_Watermark", "TAB_T006_LayoutWatermark EDT_T006_Watermark", named, {}},
        {1, "BTN_D035_CoverSelectPaper", "DLG_D035_AddCovers EDT_D035_CoverPaperSummary", named, {}},
        {1, "BTN_D035_BackCoverSelectPaper", "DLG_D035_AddCovers EDT_D035_BackCoverPaperSummary", named, {}},
        {1, "BTN_D036_InsertSelectPaper", asking + " EDT_D036_InsertPaperSummary", named, {}},
        {1, "BTN_D037_ExceptionSelectPaper", "DLG_D037_AddExceptions EDT_D037_ExceptionPaperSummary", named, {}},
        {2, "BMP_D010_MixBitmap", "CBitmapCtrl_MixBitmap_Second", ClassOf,
         {{"pfsst_MixSizeSettingPattern", "Second"}, {"PDLKind", "ZRN"}}},
        {2, "BMP_D010_MixBitmap", "CBitmapCtrl_MixBitmap_ZRN", ClassOf,
         {{"pfsst_MixSizeSettingPattern", "First"}, {"PDLKind", "ZRN"}}},
        {2, "BMP_D010_MixBitmap", "CBitmapCtrl_MixBitmap", ClassOf,
         {{"pfsst_MixSizeSettingPattern", "First"}, {"PDLKind", "PS"}}},
        {3, "TXT_D010_MixPageSize", "3 " + asking, suffix, {}},
        {3, "TXT_D014_BIFOLDSINGLETITLE", "3 " + asking, suffix, {}},
        {3, "TXT_D014_BIFOLDMULTIPLETITLE", "3 " + asking, suffix, {}},
        {3, "TXT_D014_CTRIFOLDSINGLETITLE", "3 " + asking, suffix, {}},
        {3, "TXT_D014_ZTRIFOLDSINGLETITLE", "3 " + asking, suffix, {}},
        {3, "LST_D052_CustomFormListView", "3", suffix, {}},
        {3, "SLD_T005_AppZoomValue", "3", suffix, {}},
        {3, "TV_D048_FavoriteTreeView", "3", suffix, {}},
        {3, "TXT_D028_MarginShiftSide1_Units", "0 " + asking, suffix, {}},
        {3, "TXT_T001_AccountingInfo", "0 " + asking, suffix, {}},
        {3, "TXT_D052_CustomFormInfo", "0 " + asking, suffix, {}},
        {3, "BTN_D001_Defaults", "0", suffix, {}},
        {3, "BTN_T003_JobTypeSetup", "0", suffix, {}},
        {3, "CHK_D059_BookletTrim", "0", suffix, {}},
        {5, "CMB_D008_FrontCoverTray", "job paper", jobPaper, {}},
        {5, "CMB_D008_BackCoverTray", "job paper", jobPaper, {}},
        {5, "CMB_D008_SeparatorTray", "job paper", jobPaper, {}},
        {5, "CMB_T016_InputBin", "job paper", jobPaper, {}},
        {5, "CMB_D066_InputBin", "job paper", jobPaper, {}},
        {5, "CMB_D009_OHPPaperTray", "no job paper", jobPaper, {}},
        {5, "CMB_D060_OHPPaperTray", "no job paper", jobPaper, {}},
        {6, "EDT_D007_PaperSummary", "InputBin", ownBinding, {}},
        {6, "EDT_D009_PaperSummary", "InputBin", ownBinding, {}},
        {6, "EDT_T003_PaperSummary", "InputBin", ownBinding, {}},
        {7, "CMB_T013_SelectFavoriteName_Gen2", "*Bitmap2:", icon, {}},
        {7, "CMB_T016_SelectFavoriteName_Gen2", "*Bitmap2:", icon, {}},
        {7, "CMB_T013_SelectFavoriteName", "*Bitmap:", icon, {}},
        {8, "EDT_T013_SpecifyZoomValue", "1", scale, {}},
        {9, "BTN_D018_DeleteSetting", "attached data only", attachedOnly("BTN_D018_DeleteSetting"), {}},
        {9, "BTN_D019_DeleteSetting", "attached data only", attachedOnly("BTN_D019_DeleteSetting"), {}},
        {9, "BTN_D018_SaveSetting", "attached data only", attachedOnly("BTN_D018_SaveSetting"), {}},
        {9, "CMB_D018_SaveSettingName", "attached data only", attachedOnly("CMB_D018_SaveSettingName"), {}},
        {9, "CMB_D019_LoadSettingName", "attached data only", attachedOnly("CMB_D019_LoadSettingName"), {}},
        {9, "TV_D048_FavoriteTreeView", "attached data only", attachedOnly("TV_D048_FavoriteTreeView"), {}},
        {12, "BTN_T003_InvokeEWS", "CButton_PrinterStatus " + asking, classAndName, {}},
        {12, "BTN_T013_InvokeEWS", "CButton_PrinterStatus " + asking, classAndName, {}},
        {12, "BTN_T016_InvokeEWS", "CButton_PrinterStatus " + asking, classAndName, {}},
        {12, "TXT_T013_PaperSizeZoomInfo", asking, named, {}},
        {12, "TXT_T016_PaperSizeZoomInfo", asking, named, {}},
        {12, "TXT_D060_PaperSizeZoomInfo", asking, named, {}},
        {12, "TXT_D061_PaperSizeZoomInfo", asking, named, {}},
        {12, "TXT_D007_ZoomInfo", asking, named, {}},
        {12, "BTN_T012_FaxExeTool", asking, named, {}},
    };
    // Every radio-button group gets title suffix 3.
    size_t count = 0;
    const Kwpf::CtrlTable* tables = Kwpf::GetCtrlTables(count);
    for (size_t t = 0; t < count; ++t) {
        for (size_t r = 0; r < tables[t].count; ++r) {
            const std::string name = tables[t].rows[r].name;
            // Stores the table's own name pointer and not name.c_str(), because the local string
            // dies at the end of the iteration while the case is used later.
            if (name.compare(0, 4, "RBN_") == 0) cases.push_back({3, tables[t].rows[r].name, "3", suffix, {}});
        }
    }
    // The decimal boxes, by exact name or by the beginning of their names.
    struct Decimal {
        const char* name;
        bool prefix;
        const char* expected;
    };
    // The expected text is what DecimalDetail builds: decimal places, scale, then "on" if inches
    // change the scale, so "2 100 off" keeps its scale in both units. No exact name here begins
    // with one of the listed prefixes; an overlap would add a row twice and upset the count.
    const Decimal decimals[] = {
        {"SPN_D024_LeftRightShift", false, "1 10 on"},   {"SPN_D024_UpDownShift", false, "1 10 on"},
        {"SPN_D034_CustomPageWidth", false, "1 10 on"},  {"SPN_D034_CustomPageLength", false, "1 10 on"},
        {"SPN_D040_", true, "1 10 on"},                  {"SPN_D052_CustomFormWidth", false, "1 10 on"},
        {"SPN_D052_CustomFormLength", false, "1 10 on"}, {"SPN_D071_MarginsEntry_Left", false, "1 10 on Portrait"},
        {"SPN_D071_MarginsEntry_Right", false, "1 10 on Portrait"},
        {"SPN_D071_MarginsEntry_Top", false, "1 10 on Landscape"},
        {"SPN_D071_MarginsEntry_Bottom", false, "1 10 on Landscape"},
        {"SPN_D014_TrimWidth", false, "1 10 on"},        {"SPN_D059_TrimWidth", false, "1 10 on"},
        {"SPN_D061_TrimWidth", false, "1 10 on"},        {"SPN_D046_TabMarginShiftValue", false, "1 10 on"},
        {"SPN_C008_FinishingSizeWidth", false, "1 10 on"}, {"SPN_C008_FinishingSizeLength", false, "1 10 on"},
        {"SPN_C011_", true, "1 10 on"}, {"SPN_C012_", true, "1 10 on"}, {"SPN_C013_", true, "1 10 on"},
        {"SPN_C014_", true, "1 10 on"}, {"SPN_C015_", true, "1 10 on"},
        {"SPN_D026_wmHorizontal", false, "0 10 on"},     {"SPN_D026_wmVertical", false, "0 10 on"},
        {"SPN_D028_MarginShiftSide1", false, "0 10 on"}, {"SPN_D028_MarginShiftSide2", false, "0 10 on"},
        {"SPN_D016_CenterMarginWidth", false, "0 10 on"}, {"SPN_D025_CenterMarginWidth", false, "0 10 on"},
        {"SPN_D061_CenterMarginWidth", false, "0 10 on"}, {"SPN_D078_CreepMarginSize", false, "0 10 on"},
        {"SPN_D061_CreepMarginSize", false, "0 10 on"},
        {"SPN_D078_CreepSize", false, "2 100 on"},       {"SPN_D061_CreepSize", false, "2 100 on"},
        {"SPN_D074_ScaleVertical", false, "2 100 off"},  {"SPN_D074_ScaleHorizontal", false, "2 100 off"},
    };
    size_t decimalBoxes = 0;
    for (size_t t = 0; t < count; ++t) {
        for (size_t r = 0; r < tables[t].count; ++r) {
            const std::string name = tables[t].rows[r].name;
            for (const Decimal& d : decimals) {
                // A prefix entry compares just its own length, so "SPN_D040_" takes in the rows
                // beginning with it; an exact entry must equal the whole name.
                if (d.prefix ? name.compare(0, std::string(d.name).size(), d.name) == 0 : name == d.name) {
                    cases.push_back({4, tables[t].rows[r].name, d.expected, decimal, {}});
                    ++decimalBoxes;
                }
            }
        }
    }
    // An entry that matches no row would otherwise pass unnoticed, since it simply adds no case.
    // The 29 exact names leave 19 rows for the six prefixes.
    EXPECT_EQ(decimalBoxes, 48u) << "every decimal box the tables make";

    for (const Case& c : cases) {
        SCOPED_TRACE("detail " + std::to_string(c.detail) + ": " + c.name);
        // Has to come before the creation call, as the class of the mix bitmap is chosen from
        // these settings when the control is made.
        for (const auto& [feature, value] : c.settings) dm.settings[feature] = value;
        Declare(c.name);
        // Attached data is passed for all cases, because the rows of detail 9 would otherwise not
        // get their table class.
        std::unique_ptr<Kwpf::CCtrlBase> control(creator.CreateDialogControl(c.name, nullptr, asking, &attached));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(c.observe(control.get()), c.expected);
    }
}

// What a control keeps privately, read through an explicit instantiation (which may name a
// private member): each tag names a member's type, Stash hands out the member's pointer.
template <class Tag, typename Tag::type Member>
struct Stash {
    // Defined inside the template, the function comes into being when Stash is explicitly
    // instantiated. It has no declaration at namespace level, so callers find it through the type
    // of their tag argument.
    friend typename Tag::type PointerOf(Tag) { return Member; }
};
// The friend declaration in the tag makes PointerOf findable by argument type, and the
// instantiation in the last line supplies its body. Type must agree with the member's declared
// type or the line does not compile, and a tag name can be used once.
#define KW_KEPT(Tag, Class, Type, member)                 \
    struct Tag {                                          \
        using type = Type Kwpf::Class::*;                 \
        friend type PointerOf(Tag);                       \
    };                                                    \
    template struct Stash<Tag, &Kwpf::Class::member>
KW_KEPT(FormListStore, CListView_FormList, Kwpf::CForm*, m_store);
KW_KEPT(SaveFormStore, CButton_SaveCustomForm, Kwpf::CForm*, m_forms);
KW_KEPT(DeleteFormStore, CButton_DeleteCustomForm, Kwpf::CForm*, m_forms);
KW_KEPT(AddFormStore, CCheckBox_AddCustomForm, Kwpf::CForm*, m_forms);
KW_KEPT(ShareFormStore, CCheckBox_ShareCustomForm, Kwpf::CForm*, m_forms);
KW_KEPT(FormSizeStore, CSpinEditBox_Decimal_CustomForm, Kwpf::CForm*, m_forms);
KW_KEPT(FormInfoStore, CStaticText_FormSizeInfo, Kwpf::CForm*, m_forms);
KW_KEPT(NewWatermarkList, CButton_NewWM, Kwpf::CWaterMarkList*, m_list);
KW_KEPT(DeleteWatermarkList, CButton_DelWM, Kwpf::CWaterMarkList*, m_list);
KW_KEPT(DefaultWatermarkList, CButton_DefaultWatermark, Kwpf::CWaterMarkList*, m_list);
// This member is a unique_ptr, which cannot be copied, so its tag is applied directly to the
// button and not through Kept.
KW_KEPT(VelmoraHandler, CButton_OpenVelmoraSettings, std::unique_ptr<Kwpf::CQrzHandler>, m_handler);
// Together with the next tag this opens the handler itself, so the test can check what the handler
// was made over and not merely that one exists.
KW_KEPT(HandlerPrinter, CQrzHandler, HANDLE, printer_);
KW_KEPT(HandlerManager, CQrzHandler, Kwpf::IDeviceModelMgr*, manager_);
KW_KEPT(FaxLink, CButton_FaxExeTool, Kwpf::CDFaxHandlerProxy*, m_proxy);
// A second step as with the handler: FaxLink yields the proxy, and this tag and the next read the
// host and data inside it.
KW_KEPT(FaxLinkHost, CDFaxHandlerProxy, Kwpf::CSystemUIInfo*, uiInfo_);
KW_KEPT(FaxLinkData, CDFaxHandlerProxy, Kwpf::IDataMgr*, dataMgr_);
#undef KW_KEPT

// The member a tag names, read from a control the tables made (empty when the control is not
// of the member's class).
template <class Class, class Tag>
auto Kept(Kwpf::CCtrlBase* control, Tag tag) {
    // Null for a control of another class; the return below then gives an empty value, which the
    // observers report as "none".
    auto* own = dynamic_cast<Class*>(control);
    using Type = std::remove_reference_t<decltype(own->*PointerOf(tag))>;
    // Returns a copy of the member, which suits the raw pointers read here and transfers no
    // ownership.
    return own ? own->*PointerOf(tag) : Type{};
}

// Packs Kept into a function that returns const void*, so members of type CForm* and
// CWaterMarkList* can go through the same holderIn. The tag is an empty object and is captured by
// copy.
template <class Class, class Tag>
std::function<const void*(Kwpf::CCtrlBase*)> HeldBy(Tag tag) {
    return [tag](Kwpf::CCtrlBase* c) -> const void* { return Kept<Class>(c, tag); };
}

// The holders the process shares are made over a printer: these rows need the sample's.
class ControlTablesOverSample : public KwCtlTest::ControlFixture {};

TEST_F(ControlTablesOverSample, EachSharedHolderReachesItsControls) {
    // The expected holders are fetched before the controls are made; the cases then compare
    // addresses, so a control with an equal but separate holder fails.
    Kwpf::CForm* forms = Kwpf::CForm::GetInstance(&manager_);
    Kwpf::CWaterMarkList* watermarks = Kwpf::CWaterMarkList::GetInstance(&data_);
    // Without these two checks a null holder would match a control that also holds null, and
    // holder() would call it "forms" or "watermarks".
    ASSERT_NE(forms, nullptr);
    ASSERT_NE(watermarks, nullptr);
    auto holder = [&](const void* kept) -> std::string {
        // "another" marks a non-null pointer that is neither shared holder, which tells a wrong
        // object apart from a missing one.
        return kept == forms ? "forms" : kept == watermarks ? "watermarks" : kept ? "another" : "none";
    };
    using Observe = std::function<std::string(Kwpf::CCtrlBase*)>;
    auto holderIn = [&](std::function<const void*(Kwpf::CCtrlBase*)> read) -> Observe {
        // The reader is a parameter of holderIn and so must be copied into the returned function;
        // holder outlives the cases and is held by reference.
        return [&, read](Kwpf::CCtrlBase* c) { return holder(read(c)); };
    };
    // The handler asks about this printer through this manager.
    auto qrz = [&](Kwpf::CCtrlBase* c) -> std::string {
        auto* button = dynamic_cast<Kwpf::CButton_OpenVelmoraSettings*>(c);
        // get() only looks at the handler; the button's unique_ptr keeps ownership.
        Kwpf::CQrzHandler* handler = button ? (button->*PointerOf(VelmoraHandler{})).get() : nullptr;
        if (!handler) return "none";
        // Both members must match: a handler with the right printer but a different manager still
        // counts as another.
        const bool ours = handler->*PointerOf(HandlerPrinter{}) == printer_ && handler->*PointerOf(HandlerManager{}) == &manager_;
        return ours ? "this printer's handler" : "another handler";
    };
    // The link answers for this display's host and data.
    auto faxLink = [&](Kwpf::CCtrlBase* c) -> std::string {
        Kwpf::CDFaxHandlerProxy* link = Kept<Kwpf::CButton_FaxExeTool>(c, FaxLink{});
        if (!link) return "none";
        // Compares the addresses of the fixture's host and data manager, the same two objects the
        // creator below is built from.
        const bool ours = link->*PointerOf(FaxLinkHost{}) == host_.get() && link->*PointerOf(FaxLinkData{}) == &data_;
        return ours ? "this display's link" : "another link";
    };
    struct Case {
        int detail;
        const char* name;
        const char* dialogName;
        std::string expected;
        Observe observe;
    };
    const char* form = "DLG_D052_CustomForm";
    const char* editor = "DLG_D026_EditWatermark";
    const char* tab = "TAB_T014_Watermark";
    const Case cases[] = {
        {10, "SPN_D052_CustomFormWidth", form, "forms",
         holderIn(HeldBy<Kwpf::CSpinEditBox_Decimal_CustomForm>(FormSizeStore{}))},
        {10, "SPN_D052_CustomFormLength", form, "forms",
         holderIn(HeldBy<Kwpf::CSpinEditBox_Decimal_CustomForm>(FormSizeStore{}))},
        {10, "CHK_D052_ShareCustomForm", form, "forms",
         holderIn(HeldBy<Kwpf::CCheckBox_ShareCustomForm>(ShareFormStore{}))},
        {10, "CHK_D052_AddCustomForm", form, "forms",
         holderIn(HeldBy<Kwpf::CCheckBox_AddCustomForm>(AddFormStore{}))},
        {10, "BTN_D052_DeleteCustomForm", form, "forms",
         holderIn(HeldBy<Kwpf::CButton_DeleteCustomForm>(DeleteFormStore{}))},
        {10, "BTN_D052_SaveCustomForm", form, "forms",
         holderIn(HeldBy<Kwpf::CButton_SaveCustomForm>(SaveFormStore{}))},
        {10, "LST_D052_CustomFormListView", form, "forms",
         holderIn(HeldBy<Kwpf::CListView_FormList>(FormListStore{}))},
        {10, "TXT_D052_CustomFormSizeInfo", form, "forms",
         holderIn(HeldBy<Kwpf::CStaticText_FormSizeInfo>(FormInfoStore{}))},
        {11, "BTN_D026_Defaults", editor, "watermarks",
         holderIn(HeldBy<Kwpf::CButton_DefaultWatermark>(DefaultWatermarkList{}))},
        {11, "BTN_T014_NewWatermark", tab, "watermarks",
         holderIn(HeldBy<Kwpf::CButton_NewWM>(NewWatermarkList{}))},
        {11, "BTN_T014_DeleteWatermark", tab, "watermarks",
         holderIn(HeldBy<Kwpf::CButton_DelWM>(DeleteWatermarkList{}))},
        {11, "BTN_T014_OpenVelmoraSettings", tab, "this printer's handler", qrz},
        {12, "BTN_T012_FaxExeTool", "TAB_T012_Fax", "this display's link", faxLink},
    };
    // Unlike the tests above, this one uses the fixture's real host and data, since the link case
    // compares the host address and would prove little with a null one.
    Kwpf::CCtrCreator creator(host_.get(), &data_);
    for (const Case& c : cases) {
        SCOPED_TRACE("detail " + std::to_string(c.detail) + ": " + c.name);
        // No attached data is passed: the rows listed here must get their classes without it.
        std::unique_ptr<Kwpf::CCtrlBase> control(creator.CreateDialogControl(c.name, nullptr, c.dialogName, nullptr));
        ASSERT_NE(control, nullptr);
        // The control is still alive while its members are read, and is deleted at the end of the
        // iteration; the shared holders are compared as addresses and not released here.
        EXPECT_EQ(c.observe(control.get()), c.expected);
    }
}

}  // namespace
