// The per-dialog control tables: every name they list gets the class its row records; the order
// of the chain, the saved-settings rows that need attached data, and the construction details of
// the rows.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctrcreator.h"
#include "controls/ctrtables.h"
#include "tabledatamgr.h"
#include "testmachine.h"

namespace {

using KwCtlTest::TableDataMgr;

std::string ClassOf(Kwpf::CCtrlBase* control) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*control).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(*control).name();
    std::free(name);
    const std::string prefix = "Kwpf::";
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

// The layout keyword a name's prefix stands for and the feature its item binds.
struct Keyword {
    const char* prefix;
    DWORD type;
    const char* feature;
};
const Keyword kKeywords[] = {
    {"BTN_", 14, "Duplex"}, {"CMB_", 9, "Duplex"},  {"EDT_", 12, "Comment"}, {"TXT_", 5, "Duplex"},
    {"ST_", 5, "Duplex"},   {"CHK_", 18, "Duplex"}, {"RBN_", 15, "Duplex"},  {"SPN_", 19, "Copies"},
    {"BMP_", 20, "Duplex"}, {"LST_", 11, "Duplex"}, {"TV_", 29, "Duplex"},   {"CLI_", 23, "Duplex"},
    {"SLD_", 25, "Duplex"},
};

const Keyword* KeywordOf(const std::string& name) {
    for (const Keyword& k : kKeywords) {
        if (name.compare(0, std::string(k.prefix).size(), k.prefix) == 0) return &k;
    }
    return nullptr;
}

class ControlTables : public KwTest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        dm.options["Duplex"] = {"None", "Long"};
        dm.attributes[{"Comment", "*InputType:"}] = "Text";
        dm.attributes[{"Copies", "*InputType:"}] = "Integer";
    }
    void Declare(const std::string& name) {
        const Keyword* k = KeywordOf(name);
        ASSERT_NE(k, nullptr) << "a prefix the test does not know";
        dm.items[name] = {k->type, k->feature};
    }
    TableDataMgr dm;
    int attached = 1;
};

TEST_F(ControlTables, EachNameGetsTheClassItsRowNames) {
    Kwpf::CCtrCreator creator(nullptr, &dm);
    size_t count = 0;
    const Kwpf::CtrlTable* tables = Kwpf::GetCtrlTables(count);
    ASSERT_EQ(count, 57u);
    std::set<std::string> seen;
    for (size_t t = 0; t < count; ++t) {
        EXPECT_EQ(tables[t].order, static_cast<int>(t) + 1) << "the chain runs in table order";
        for (size_t r = 0; r < tables[t].count; ++r) {
            const Kwpf::CtrlTableRow& row = tables[t].rows[r];
            SCOPED_TRACE(row.name);
            EXPECT_TRUE(seen.insert(row.name).second) << "no name is claimed by two tables";
            Declare(row.name);
            int order = 0;
            EXPECT_EQ(Kwpf::FindCtrlTableRow(row.name, true, &order), &row);
            EXPECT_EQ(order, tables[t].order);
            std::unique_ptr<Kwpf::CCtrlBase> own(creator.CreateDialogControl(row.name, nullptr, "DLG_D999_Asking", &attached));
            std::unique_ptr<Kwpf::CCtrlBase> control(creator.CreateControl(row.name, nullptr, "DLG_D999_Asking", &attached));
            ASSERT_NE(own, nullptr) << "every row makes the class it names";
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(ClassOf(own.get()), row.className);
            EXPECT_EQ(ClassOf(control.get()), row.className);
        }
    }
    EXPECT_EQ(seen.size(), 404u) << "every name of the fifty-seven tables";
}

TEST_F(ControlTables, EdgeCasesOfTheChain) {
    Kwpf::CCtrCreator creator(nullptr, &dm);
    int order = 0;
    // The graphics tab's defaults button belongs to the print-position table.
    const Kwpf::CtrlTableRow* row = Kwpf::FindCtrlTableRow("BTN_T005_Defaults", true, &order);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(order, 8);
    EXPECT_STREQ(row->className, "CButton_PrintPosition_Default");
    // A name of the scheme that no table lists.
    EXPECT_EQ(Kwpf::FindCtrlTableRow("CMB_T003_SomethingElse", true), nullptr);
    Declare("CMB_T003_SomethingElse");
    std::unique_ptr<Kwpf::CCtrlBase> other(creator.CreateControl("CMB_T003_SomethingElse", nullptr, "TAB_T003_PaperOutput", nullptr));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ClassOf(other.get()), "CComboBox");
    // The saved-settings rows claim their names only for a display with attached data.
    for (const char* name : {"CMB_D018_SaveSettingName", "CMB_D019_LoadSettingName", "BTN_D018_DeleteSetting"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(Kwpf::FindCtrlTableRow(name, true, &order), nullptr);
        EXPECT_EQ(order, 16);
        EXPECT_EQ(Kwpf::FindCtrlTableRow(name, false), nullptr);
        Declare(name);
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
    EXPECT_NE(dynamic_cast<Kwpf::CRadioButtons_Option*>(control.get()), nullptr);
}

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
        auto* button = dynamic_cast<Kwpf::CButton*>(control.get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetDialogName(), c.dialogName);
    }
}

}  // namespace
