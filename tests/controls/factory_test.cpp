// The control factory over a table of layout names and keywords, and the tray paper menu items
// with the printer's tray report: sizes, texts, duplicates, malformed reports and choices.
#include <gtest/gtest.h>
#include <kwplat/control.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/ctrcreator.h"
#include "controls/menu.h"
#include "controls/trayinfo.h"
#include "model/cstresult.h"
#include "model/datamgr.h"
#include "tabledatamgr.h"
#include "testmachine.h"

namespace {

using KwCtlTest::TableDataMgr;

// Adds no members of its own; the table of names is built inside the test.
class Factory : public KwTest::MachineTest {};

// All rows go into one table first, then a single creator makes a control for each name. The
// outcome is told apart only by null, by a cast to CButton, and by the title suffix id.
TEST_F(Factory, EachNameGetsItsOwnClassWhenBuiltElseItsKeywordsClass) {
    TableDataMgr dm;
    dm.options["Duplex"] = {"None", "Long"};
    // The rows of type 12 depend on this attribute of their feature: Text and Integer give a
    // control, Password gives none, and Duplex, which has no such attribute, gives none either.
    dm.attributes[{"Comment", "*InputType:"}] = "Text";
    dm.attributes[{"Copies", "*InputType:"}] = "Integer";
    dm.attributes[{"Pin", "*InputType:"}] = "Password";
    // kNone means a null pointer, kButton a CButton, and kGeneric a control that is not null and
    // not a CButton.
    enum Expect { kNone, kButton, kGeneric };
    struct Row {
        const char* name;
        DWORD type;
        const char* feature;
        Expect expect;
    };
    const Row rows[] = {
        // Names the per-dialog tables list fall back to their keyword's class while their own
        // classes are not part of the library.
        {"BTN_T005_Defaults", 14, "Duplex", kButton},
        {"BTN_T003_EditSetting", 14, "Duplex", kButton},
        {"CMB_T003_OutputColor", 9, "Duplex", kGeneric},
        {"EDT_D001_AccountID", 12, "Comment", kGeneric},
        {"LST_T010_SpecialPagesSummary", 11, "Duplex", kGeneric},
        // Names of the scheme no table lists.
        {"BTN_D901_Anything", 14, "Duplex", kButton},
        {"TXT_D901_Text", 5, "Duplex", kGeneric},
        {"CHK_D901_Check", 18, "Duplex", kGeneric},
        {"SPN_D901_Spin", 19, "Copies", kGeneric},
        {"EDT_D901_Copies", 12, "Copies", kGeneric},
        {"EDT_D901_Pin", 12, "Pin", kNone},        // an input type other than Text or Integer
        {"EDT_D901_NoType", 12, "Duplex", kNone},  // no input type
        {"RBN_D901_One", 17, "Duplex", kNone},     // a single radio button
        {"ND_D901_Node", 30, "Duplex", kNone},
        {"ND_D901_SubNode", 31, "Duplex", kNone},
        {"MN_D901_Menu", 26, "Duplex", kNone},
        {"MI_D901_Item", 27, "Duplex", kNone},
        {"DLG_D901_Dialog", 2, "", kNone},
    };
    for (const Row& row : rows) dm.items[row.name] = {row.type, row.feature};
    // The creator works on the table through this pointer: the menu names added further down,
    // after it was built, are still found.
    Kwpf::CCtrCreator creator(nullptr, &dm);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The caller owns the returned control, so each pass frees its own, also when an ASSERT
        // leaves the test early.
        std::unique_ptr<Kwpf::CCtrlBase> control(creator.CreateControl(row.name, nullptr, "DLG_D901_Controls", nullptr));
        switch (row.expect) {
        case kNone: EXPECT_EQ(control, nullptr); break;
        case kButton: {
            // A cast of a null pointer gives null, so a missing control and one of another class
            // both fail at the next line.
            auto* button = dynamic_cast<Kwpf::CButton*>(control.get());
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->GetDialogName(), "DLG_D901_Controls") << "the asking display";
            break;
        }
        case kGeneric:
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(dynamic_cast<Kwpf::CButton*>(control.get()), nullptr);
            // Among the generic rows, types 5 and 18 have suffix id 0 and the rest 3: the row of
            // type 9 expects 3, the one of type 18 expects 0.
            EXPECT_EQ(control->GetTitleSuffixId(), row.type == 5 || row.type == 18 ? 0 : 3);
            break;
        }
    }
    // Menu entries: a hidden item gives none; items with an action, options and separators.
    dm.items["MI_Hidden"] = {27, "HiddenFeature"};
    dm.items["MI_Options"] = {27, "Duplex"};
    dm.items["SEP_One"] = {28, ""};
    EXPECT_EQ(creator.CreateMenu(nullptr, 27, "MI_Hidden", 1), nullptr);
    // Ids start at the last argument. Duplex has two options, so the items take ids 1 and 2 and
    // the next free one is 3.
    std::unique_ptr<Kwpf::CMenuEntry> items(creator.CreateMenu(nullptr, 27, "MI_Options", 1));
    ASSERT_NE(dynamic_cast<Kwpf::CMenuItems*>(items.get()), nullptr);
    EXPECT_EQ(items->GetNextId(), 3) << "one item per option";
    // A separator uses up one id although it has no option: started at 3, it leaves 4.
    std::unique_ptr<Kwpf::CMenuEntry> separator(creator.CreateMenu(nullptr, 28, "SEP_One", 3));
    ASSERT_NE(dynamic_cast<Kwpf::CMenuSeparator*>(separator.get()), nullptr);
    EXPECT_EQ(separator->GetNextId(), 4);
}

// The paper the printer reports in its trays.
class TrayItems : public KwTest::MachineTest {
protected:
    void SetUp() override {
        dm.items["MI_PaperInDevice"] = {27, "PaperSize"};
        dm.options["PaperSize"] = {"A4", "Letter", "SpecifySize"};
        // A tray number is the place in this list counted from zero with Auto first, so Bypass is
        // 3, Tray3 is 4 and Tray4 is 5. Moving a bin changes which report belongs to it.
        dm.options["InputBin"] = {"Auto", "Tray1", "Tray2", "Bypass", "Tray3", "Tray4"};
        // This assignment replaces the whole map, so it has to come before the calls of Tray,
        // which add to it. The key GetTrayInfomation is spelled the same way where a test switches
        // it off; both must change together.
        dm.settings = {{"pfsst_FeatureSet", "KW"}, {"GetTrayInfomation", "On"}, {"PaperSize", "A4"},
                       {"PaperType", "Plain"}, {"PaperColor", "White"}};
        dm.names[{"PaperSize", "A4"}] = u"A4 (210 x 297 mm)";
        dm.names[{"PaperType", "Plain"}] = u"Plain (64-90 gsm)";
        dm.names[{"PaperColor", "White"}] = u"White";
        dm.attributes[{"Units", "DefaultOption"}] = "Millimeter";
        Tray(1, "*Size:210000,297000");
        Tray(2, "*Size:210000,297000");     // the same paper again
        Tray(4, "*Size:99999999999,297000"); // the report of the fourth bin (tray number 4) overflows
        Tray(5, "A4");                       // Tray4 is the fifth bin: tray number 5
    }
    // Type and colour are the same for every tray, so two trays count as the same paper exactly
    // when their size texts agree.
    void Tray(int n, const std::string& size) {
        dm.settings["PaperSize_Tray" + std::to_string(n)] = size;
        dm.settings["PaperType_Tray" + std::to_string(n)] = "Plain";
        dm.settings["PaperColor_Tray" + std::to_string(n)] = "White";
    }
    // The creator is gone when this returns, while the entry lives on and still writes its choices
    // to dm. A null result means that no entry of this class was made, which the tests check
    // before using it.
    std::unique_ptr<Kwpf::CMenuItems_PaperInDevice> Build() {
        Kwpf::CCtrCreator creator(nullptr, &dm);
        auto* entry = dynamic_cast<Kwpf::CMenuItems_PaperInDevice*>(creator.CreateMenu(nullptr, 27, "MI_PaperInDevice", 1));
        return std::unique_ptr<Kwpf::CMenuItems_PaperInDevice>(entry);
    }
    // Being a fixture member, the table outlives the entries that the test bodies hold.
    TableDataMgr dm;
};

TEST_F(TrayItems, CustomSizesInMillimetresAndInchesOneItemPerPaper) {
    auto entry = Build();
    ASSERT_NE(entry, nullptr);
    // Four trays report: 1 and 2 merge, 4 drops out and 5 gives the second item. This must stop
    // the test on failure because both items are indexed next.
    ASSERT_EQ(entry->GetTrays().size(), 2u) << "two trays with the same paper give one item; the overflowing report none";
    EXPECT_EQ(entry->GetTrays()[0].text, u"210x297mm, White, Plain");
    EXPECT_EQ(entry->GetTrays()[1].text, u"A4, White, Plain") << "bracket parts removed";

    dm.attributes[{"Units", "DefaultOption"}] = "Inches";
    auto inches = Build();
    ASSERT_EQ(inches->GetTrays().size(), 2u);
    // Sizes are reported in thousandths of a millimetre: 210000 is 210 mm or 8.267 inches, cut to
    // 8.2, and 297000 is 11.69 inches, cut to 11.6.
    EXPECT_EQ(inches->GetTrays()[0].text, u"8.2x11.6\", White, Plain") << "truncated, not rounded";

    // Id 1 is the first item, the custom size. The page size is stored in tenths of a millimetre,
    // 210000 becoming 2100, and the comparison also fixes the order: both lengths come before the
    // paper size that refers to them.
    EXPECT_TRUE(inches->ExecuteCommand(1));
    EXPECT_EQ(dm.changes, std::vector<std::string>({"CustomPageWidth=2100", "CustomPageLength=2970",
                                                    "PaperSize=SpecifySize", "PaperType=Plain", "PaperColor=White"}));
    EXPECT_FALSE(inches->ExecuteCommand(3)) << "outside the entry's ids";
}

TEST_F(TrayItems, NoItemsWithoutTheBidirectionalReport) {
    // The tray reports stay in the settings, so only this switch can empty the list. The entry
    // itself is still made.
    dm.settings["GetTrayInfomation"] = "Off";
    auto entry = Build();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->GetTrays().empty());
    EXPECT_EQ(entry->ItemCount(), 0u);
}

TEST(TraySize, MalformedOrOutOfRangeReportsGiveNoSize) {
    struct Case {
        const char* text;
        bool ok;
        int width, length;
    };
    // The upper limit of 10000000 is itself accepted. Beyond the range, the rows cover a sign, a
    // blank after the colon, either number left out, and colon and comma swapped.
    const Case cases[] = {
        {"*Size:210000,297000", true, 210000, 297000}, {"*Size:0,0", true, 0, 0},
        {"*Size:10000000,1", true, 10000000, 1},      {"*Size:10000001,1", false, 0, 0},
        {"*Size:2147483648,1", false, 0, 0},           {"*Size:-1,5", false, 0, 0},
        {"*Size:,5", false, 0, 0},                     {"*Size:5,", false, 0, 0},
        {"*Size:5", false, 0, 0},                      {"*Size,5:6", false, 0, 0},
        {"A4", false, 0, 0},                           {"*Size: 5,6", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both start at zero in each pass, so a refused text must leave zeros and no half-read
        // number, as in "*Size:5,".
        int width = 0, length = 0;
        EXPECT_EQ(Kwpf::ParseTrayCustomSize(c.text, width, length), c.ok);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(length, c.length);
    }
}

}  // namespace
