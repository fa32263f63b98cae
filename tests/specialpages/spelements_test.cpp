/*
 * Builds cover, insert and exception elements directly and compares their texts, getters, clones
 * and comparisons with fixed expectations. The text methods take a data manager as argument, so
 * the fixture fills a fake one with option names, feature names and resource strings, and the
 * expected texts are put together from those entries. Custom sizes go in as tenths of a millimetre
 * and come out of FormatCustomSize in the units the element names. The last test alters copies and
 * leaves the originals alone, to find which settings count as a difference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fakedatamgr.h"
#include "specialpages/spelements.h"

namespace {

using namespace Kwpf;
using KwSpTest::FakeDataMgr;

class SPElementTest : public ::testing::Test {
protected:
    // Spacing is part of these entries: "Sheets: " and the two markers end in a space because the
    // expected texts run them straight into the value that follows. The DecimalComma entry is the
    // decimal sign seen in "210,0", and NumberInSequence supplies the 5 in "Tab stock(5)".
    void SetUp() override {
        dm.optionNames[{"InsertOptions", "Before"}] = u"Before page 1";
        dm.optionNames[{"SPPaperSize", "A4"}] = u"A4";
        dm.optionNames[{"SPPaperColor", "White"}] = u"White";
        dm.optionNames[{"SPPaperColor", "Custom3"}] = u"Ivory";
        dm.optionNames[{"SPPaperType", "Plain"}] = u"Plain";
        dm.optionNames[{"SPPaperType", "Tab2"}] = u"Tab stock";
        dm.optionNames[{"SPPaperType", "CustomType1"}] = u"Card";
        dm.optionNames[{"CoverPrintingOptions", "PrintOnFront"}] = u"Print on front";
        dm.optionNames[{"ExceptionDuplex", "OneSided"}] = u"1-sided";
        dm.featureNames["SPTray8Inserter"] = u"Inserter";
        dm.featureNames["Parentheses_Left"] = u"(";
        dm.featureNames["Parentheses_Right"] = u")";
        dm.strings[IDS_SP_FRONT_COVER_POSITION] = u"Front";
        dm.strings[IDS_SP_BACK_COVER_POSITION] = u"Back";
        dm.strings[IDS_SP_COVER_KIND] = u"Cover";
        dm.strings[IDS_SP_INSERT_SHEETS] = u"Sheets: ";
        dm.strings[IDS_SP_INSERT_KIND] = u"Insert";
        dm.strings[IDS_SP_EXCEPTION_KIND] = u"Exception";
        dm.strings[IDS_SP_CUSTOM_COLOR] = u"[custom] ";
        dm.strings[IDS_SP_CUSTOM_TYPE] = u"[user] ";
        dm.current["DecimalComma"] = u",";
        dm.current["NumberInSequence"] = u"5";
    }

    // Page 0 selects the "Before" option and other pages select "After". The 3 ahead of the page
    // is the number of sheets, so it does not change with the page asked for.
    static CSP_InsertElement Insert(int page, const std::string& tray = "Off", const std::string& color = "White",
                                    const std::string& type = "Plain") {
        return CSP_InsertElement(page == 0 ? "Before" : "After", "A4", color, type, tray, "Millimeter", 3, page, 0,
                                 0, SP_SELECT_NONE);
    }

    FakeDataMgr dm;
};

TEST_F(SPElementTest, PositionTexts) {
    // With "Before" the position text is the option's name instead of a page number.
    EXPECT_EQ(Insert(0).GetPositionText(&dm), u"Before page 1");
    EXPECT_EQ(Insert(12).GetPositionText(&dm), u"12");
    CSP_ExceptionElement single("A4", "White", "Plain", "Millimeter", 0, 0, "None", 5, 5, 0);
    // Only a range with different ends prints the hyphen; equal first and last pages, as in the
    // element above, collapse to one number.
    CSP_ExceptionElement range("A4", "White", "Plain", "Millimeter", 0, 0, "None", 5, 9, 0);
    EXPECT_EQ(single.GetPositionText(&dm), u"5");
    EXPECT_EQ(range.GetPositionText(&dm), u"5-9");
    CSP_CoverElement front("FrontOnly", "A4", "White", "Plain", "PrintOnFront", "Off", "Millimeter", 0, 0,
                           SP_KIND_FRONT_COVER, 0);
    CSP_CoverElement back("Both", "A4", "White", "Plain", "PrintOnFront", "Off", "Millimeter", 0, 0,
                          SP_KIND_BACK_COVER, 0);
    EXPECT_EQ(front.GetPositionText(&dm), u"Front");
    EXPECT_EQ(back.GetPositionText(&dm), u"Back");
    EXPECT_EQ(front.GetKindText(&dm), u"Cover");
    EXPECT_EQ(Insert(1).GetKindText(&dm), u"Insert");
    EXPECT_EQ(single.GetKindText(&dm), u"Exception");
}

TEST_F(SPElementTest, CustomSizeInEachUnit) {
    struct Case {
        const char* units;
        std::u16string text;
    } cases[] = {
        {"Millimeter", u"210,0 x 297,0 mm"},
        {"Inches", u"8,27 x 11,69 Inches"},
        {"Point", u"595 x 842 Points"},
        {"Furlong", u""},
    };
    // A tenth of a millimetre is 1/254 inch: 2100 / 254 = 8.268 gives 8,27 inches, and 2100 * 72 /
    // 254 = 595.3 gives 595 points, while 2970 gives 841.9 and rounds up to 842. A unit that is
    // not known yields an empty text.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatCustomSize(2100, 2970, c.units, &dm), c.text) << c.units;
    }
    // Negative values keep their sign after the half-up rounding of the magnitude.
    EXPECT_EQ(FormatCustomSize(-2100, 2970, "Inches", &dm), u"-8,27 x 11,69 Inches");
    // No value, however large, overflows on the way.
    EXPECT_EQ(FormatCustomSize(2147483647, 10, "Point", &dm), u"608735522 x 3 Points");
}

TEST_F(SPElementTest, SettingsTexts) {
    EXPECT_EQ(Insert(3).GetSettingsText(&dm), u"Sheets: 3; A4, White, Plain");
    // Tab stock is followed by the number in sequence in parentheses; a custom colour and type
    // are marked.
    EXPECT_EQ(Insert(3, "Off", "Custom3", "Tab2").GetSettingsText(&dm), u"Sheets: 3; A4, [custom] Ivory, Tab stock(5)");
    EXPECT_EQ(Insert(3, "Off", "White", "CustomType1").GetSettingsText(&dm), u"Sheets: 3; A4, White, [user] Card");
    // From the inserter: only the head and the inserter, unless the inserter is hidden.
    EXPECT_EQ(Insert(3, "On").GetSettingsText(&dm), u"Sheets: 3; Inserter");
    // The state of the feature overrides the tray setting of the insert: the tray is still "On",
    // yet the paper is listed again in place of the inserter.
    dm.states["SPTray8Inserter"] = 10;
    EXPECT_EQ(Insert(3, "On").GetSettingsText(&dm), u"Sheets: 3; A4, White, Plain");

    // The constructor takes the length before the width, while the text prints the width first, so
    // 2970, 2100 reads as 210,0 x 297,0.
    CSP_CoverElement cover("FrontOnly", "SpecifySize", "White", "Plain", "PrintOnFront", "Off", "Millimeter", 2970,
                           2100, SP_KIND_FRONT_COVER, 0);
    EXPECT_EQ(cover.GetSettingsText(&dm), u"Print on front; 210,0 x 297,0 mm, White, Plain");
    CSP_ExceptionElement plain("A4", "White", "Plain", "Millimeter", 0, 0, "None", 1, 2, 0);
    // A duplex setting other than "None" puts its option name in front of the paper; "None" adds
    // nothing, not even the separator.
    CSP_ExceptionElement duplex("A4", "White", "Plain", "Millimeter", 0, 0, "OneSided", 1, 2, 0);
    EXPECT_EQ(plain.GetSettingsText(&dm), u"A4, White, Plain");
    EXPECT_EQ(duplex.GetSettingsText(&dm), u"1-sided; A4, White, Plain");
}

TEST_F(SPElementTest, GettersOfNumbersTheKindDoesNotHave) {
    CSP_CoverElement cover("FrontOnly", "A4", "White", "Plain", "PrintOnFront", "On", "Millimeter", 0, 0,
                           SP_KIND_FRONT_COVER, 0);
    // The getters exist for each kind of element, so a caller must expect -1 for a number and an
    // empty string for a text that the kind lacks.
    EXPECT_EQ(cover.GetFirstPage(), -1);
    EXPECT_EQ(cover.GetQuantity(), -1);
    EXPECT_EQ(cover.GetInsertOptions(), "");
    EXPECT_EQ(Insert(7).GetFirstPage(), 7);
    EXPECT_EQ(Insert(7).GetLastPage(), -1);
    CSP_ExceptionElement exception("A4", "White", "Plain", "Millimeter", 0, 0, "None", 4, 6, 0);
    EXPECT_EQ(exception.GetTray(), "");
    exception.SetTray("On");  // an exception has no tray
    EXPECT_EQ(exception.GetTray(), "");
    exception.SetQuantity(9);
    EXPECT_EQ(exception.GetQuantity(), -1);
}

TEST_F(SPElementTest, CloneNeverDiffersAndEachSettingDoes) {
    // The order matters, because the checks after the loop pick the insert as index 1 and the
    // exception as index 2.
    std::unique_ptr<CSPElement> elements[] = {
        std::make_unique<CSP_CoverElement>("Both", "A4", "White", "Plain", "PrintOnFront", "Off", "Millimeter", 1,
                                           2, SP_KIND_BACK_COVER, SP_SELECT_SELECTED),
        std::make_unique<CSP_InsertElement>(Insert(4)),
        std::make_unique<CSP_ExceptionElement>("A4", "White", "Plain", "Millimeter", 1, 2, "None", 4, 6, 0),
    };
    for (auto& element : elements) {
        // Clone returns a raw pointer that the caller owns, hence the immediate wrapping.
        std::unique_ptr<CSPElement> copy(element->Clone());
        EXPECT_EQ(copy->GetSelectState(), element->GetSelectState());
        // The selection is not a setting: the cover starts out selected, and clearing that on its
        // copy must still compare as equal.
        copy->SetSelectState(SP_SELECT_NONE);
        EXPECT_FALSE(element->Differs(copy.get()));
        EXPECT_TRUE(element->Differs(nullptr));
        copy->SetPaperType("Tab1");
        EXPECT_TRUE(element->Differs(copy.get()));
        // A fresh clone drops the changed paper type, so the width is the only difference left.
        // The value 3 is not the width of any of the three elements.
        copy.reset(element->Clone());
        copy->SetCustomWidth(3);
        EXPECT_TRUE(element->Differs(copy.get()));
    }
    // Another kind always differs, and the kind's own numbers count.
    EXPECT_TRUE(elements[1]->Differs(elements[2].get()));
    std::unique_ptr<CSPElement> later(elements[1]->Clone());
    // The insert was built for page 4, so moving the copy to page 5 is the only change. The
    // exception below likewise goes from last page 6 to 7.
    later->SetInsertPage(5);
    EXPECT_TRUE(elements[1]->Differs(later.get()));
    std::unique_ptr<CSPElement> wider(elements[2]->Clone());
    wider->SetLastPage(7);
    EXPECT_TRUE(elements[2]->Differs(wider.get()));
}

}  // namespace
