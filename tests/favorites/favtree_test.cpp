// The saved-settings editor's tree, played by the scripted user.
#include <gtest/gtest.h>

#include <fstream>
#include <algorithm>
#include <functional>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "controlfixture.h"
#include "favorites/favnodes.h"
#include "favorites/favoritestore.h"
#include "treelines.h"

namespace KwFavTest {
namespace {

constexpr int kFavtreeList = 48131, kFavtreeTree = 48140;
const std::string kFavtreeDialog = "DLG_D048_EditSetting";

class FavoriteTree : public KwCtlTest::ControlFixture {
protected:
    FavoriteTree() { descriptionOverlay_ = ReadFavoritesData("favtree.dxdt"); }
    void SetUp() override {
        ASSERT_FALSE(descriptionOverlay_.empty());
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));
        KwPlat::ClearMessageBoxes();
    }
};

using Lines = std::vector<std::string>;

class FavoriteTreeShown : public FavoriteTree {
protected:
    void UserEntry(const std::u16string& name, const std::vector<std::pair<std::string, std::u16string>>& values) {
        Kwpf::CUICmd_Favorite store(&data_);
        ASSERT_TRUE(store.SetOrderLast(name));
        ASSERT_TRUE(store.WriteComment(name, u"mine"));
        for (const auto& [feature, value] : values) ASSERT_TRUE(store.WriteSetting(name, feature, value));
    }
    // The tree with each listed entry selected in turn.
    std::vector<Lines> TreesFor(std::initializer_list<int> indexes) {
        std::vector<Lines> trees;
        RunDialog(kFavtreeDialog, {[&](HWND dlg) {
                      KwPlat::DrainMessages();
                      for (int index : indexes) {
                          EXPECT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kFavtreeList), index));
                          KwPlat::DrainMessages();
                          trees.push_back(TreeLines(GetDlgItem(dlg, kFavtreeTree), true));
                      }
                      KwPlat::PressCancel(dlg);
                  }});
        return trees;
    }
};

// Standard stores nothing: every line shows a default (the watermark font is the description's
// Arial, regular, 72), nothing is marked or expanded. The tab of
// unsaved settings and pictures is gone, the second control of a setting and the second button
// of a dialog give no line, the save dialog's button and (without a watermark) the watermark
// menu give none.
TEST_F(FavoriteTreeShown, DefaultsShowACollapsedTreeWithoutMarks) {
    const auto trees = TreesFor({0});
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees[0], (Lines{"Values", "  Tone : Soft", "  Count : 1", "  Shift of Side 1 : 0.0", "  Access Code : ",
                               "  Details", "    Separator Pages : ", "    Scale : 100", "Watermark", "  Colour",
                               "    R : 128", "    G : 128", "    B : 128", "  Font", "    Font : Arial",
                               "    Style : Regular", "    Size : 72"}));
}

TEST_F(FavoriteTreeShown, StoredValuesAreMarkedAndTheirParentsExpanded) {
    UserEntry(u"Weekly", {{"FtTone", u"Vivid"},
                          {"FtSecret", u"abcdefgh"},
                          {"FtScale", u"250"},
                          {"SeparatorLocation01", u"3"},
                          {"SeparatorLocation03", u"7"},
                          {"wmColor", u"3368576"}});  // 0x336680: R 128 (as the default), G 102, B 51
    UserEntry(u"Plain", {});
    data_.SetOptionString("FtTone", "Soft");
    data_.SetOptionString("FtScale", "120");
    const std::string tone = Setting("FtTone"), scale = Setting("FtScale"), color = Setting("wmColor");
    ASSERT_EQ(scale, "120");
    const auto trees = TreesFor({3, 4, 3});
    ASSERT_EQ(trees.size(), 3u);
    const Lines weekly{"+Values",      "  *Tone : Vivid",  "  Count : 1",         "  Shift of Side 1 : 0.0",
                       "  *Access Code : ********",        "  +Details",          "    *Separator Pages : 3,7",
                       "    *Scale : 250", "+Watermark",   "  +Colour",           "    R : 128",
                       "    *G : 102",  "    *B : 51",      "  Font",              "    Font : Arial",
                       "    Style : Regular", "    Size : 72"};
    EXPECT_EQ(trees[0], weekly);
    // Another entry rebuilds the tree; going back shows the first again.
    EXPECT_EQ(trees[1].front(), "Values");
    EXPECT_EQ(trees[2], weekly);
    // The sheet's own settings are as they were.
    EXPECT_EQ(Setting("FtTone"), tone);
    EXPECT_EQ(Setting("FtScale"), scale);
    EXPECT_EQ(Setting("wmColor"), color);
}

TEST_F(FavoriteTreeShown, AWatermarkBringsItsMenuGroupBackOnlyWhenTheMenuShowsSomething) {
    data_.SetOptionString("wmName", "Draft");
    const auto trees = TreesFor({0});
    ASSERT_EQ(trees.size(), 1u);
    // The menu is not part of this layout: its group has nothing under it and disappears.
    EXPECT_EQ(std::count(trees[0].begin(), trees[0].end(), "  Watermark Menu"), 0);
    EXPECT_EQ(trees[0].back(), "    Size : 72");
}

// The watermark font's lines: face, style and size, each marked when it differs from the
// default; a stored value too short or not hexadecimal counts as the default.
std::u16string LogFontHex(const char16_t* face, LONG height, LONG weight, BYTE italic) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    for (size_t i = 0; face[i] && i + 1 < LF_FACESIZE; ++i) font.lfFaceName[i] = face[i];
    return Kwpf::Utf8ToWString(Kwpf::BytesToHexA(reinterpret_cast<const BYTE*>(&font), sizeof(font)));
}

TEST_F(FavoriteTreeShown, FontPartsAreMarkedWhereTheyDifferFromTheDefault) {
    // The description's default font: Arial, regular, 72.
    UserEntry(u"Bold", {{"wmLogfont", LogFontHex(u"Courier", -20, 700, 1)}});
    UserEntry(u"Broken", {{"wmLogfont", u"zz41"}});
    UserEntry(u"Larger", {{"wmLogfont", LogFontHex(u"Arial", 96, 400, 0)}});
    const auto trees = TreesFor({3, 4, 5});
    ASSERT_EQ(trees.size(), 3u);
    auto fontLines = [](const Lines& tree) {
        const auto from = std::find_if(tree.begin(), tree.end(), [](const std::string& line) {
            return line.rfind("    Font : ", 0) == 0 || line.rfind("    *Font : ", 0) == 0;
        });
        return from == tree.end() ? Lines{} : Lines(from, std::min(from + 3, tree.end()));
    };
    EXPECT_EQ(fontLines(trees[0]), (Lines{"    *Font : Courier", "    *Style : Bold Italic", "    *Size : -20"}));
    EXPECT_EQ(fontLines(trees[1]), (Lines{"    Font : Arial", "    Style : Regular", "    Size : 72"}));
    EXPECT_EQ(fontLines(trees[2]), (Lines{"    Font : Arial", "    Style : Regular", "    *Size : 96"}));
}

class FavoriteNumbers : public FavoriteTree {};

TEST_F(FavoriteNumbers, LengthsFollowUnitsAndTheirGroup) {
    struct Case {
        const char* units;
        const char* feature;
        int value;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"Inches", "Margins_Left", 254, u"1.00"},       {"Millimeter", "Margins_Left", 254, u"25.4"},
        {"Millimeter", "MarginShiftSide1", 254, u"25"}, {"Inches", "MarginShiftSide1", -254, u"-1.0"},
        {"Millimeter", "CreepSize", 254, u"2.54"},      {"Inches", "TabMarginShiftValue", 254, u"25.4"},
        {"Point", "Margins_Left", 254, u""},             {"Inches", "ScaleHorizontal", 12345, u"123.45"},
        {"Inches", "FtCount", 42, u"42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " " << c.feature);
        ASSERT_TRUE(SUCCEEDED(data_.SetOptionString("Units", c.units)));
        EXPECT_EQ(Kwpf::FormatFavoriteNumber(&data_, c.feature, c.value), c.shown);
    }
}

TEST(FavoriteTimes, AnyTwoBytesFitTheirText) {
    EXPECT_EQ(Kwpf::FormatDelayedPrintTime((10 << 8) | 5), u"10:5");
    EXPECT_EQ(Kwpf::FormatDelayedPrintTime((9 << 8) | 5), u"9:5");
    EXPECT_EQ(Kwpf::FormatDelayedPrintTime(0xFFFF), u"255:255");
    EXPECT_EQ(Kwpf::FormatDelayedPrintTime(-1), u"255:255");
}

}  // namespace
}  // namespace KwFavTest
