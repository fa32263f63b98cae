// The saved-settings tree's own kinds of lines, played in the editor: the image order, colour
// profiles, a paper size's margins, the mixed-size menus' staple and punch, staple positions
// named over two lines, and the special pages. None of them shows a length.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "controlfixture.h"
#include "favorites/favoritestore.h"
#include "specialpages/spdialogs.h"
#include "specialpages/splistmodel.h"
#include "treelines.h"

namespace KwFavTest {
namespace {

constexpr int kFavnodekindsList = 48131, kTree = 48140;

using Values = std::vector<std::pair<std::string, std::u16string>>;

class FavoriteNodeKinds : public KwCtlTest::ControlFixture {
protected:
    FavoriteNodeKinds() { descriptionOverlay_ = ReadFavoritesData("favnodes.dxdt"); }
    void SetUp() override {
        ASSERT_FALSE(descriptionOverlay_.empty());
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));
        KwPlat::ClearMessageBoxes();
    }

    // The tree of a user entry that stores these values, shown with the sheet at `current`.
    std::vector<std::string> TreeOf(const Values& stored, const std::vector<std::pair<std::string, std::string>>& current) {
        Kwpf::CUICmd_Favorite store(&data_);
        if (store.Exists(u"Mine")) { EXPECT_TRUE(store.Delete(u"Mine")); }
        EXPECT_TRUE(store.SetOrderLast(u"Mine"));
        for (const auto& [feature, value] : stored) EXPECT_TRUE(store.WriteSetting(u"Mine", feature, value));
        for (const auto& [feature, value] : current) EXPECT_EQ(data_.SetOptionString(feature, value), S_OK) << feature;
        return ShownTree();
    }

    // The trees of these entries, picked in turn in the editor (the entry "Mine" by default).
    std::vector<std::vector<std::string>> ShownTrees(std::initializer_list<const char16_t*> names) {
        std::vector<std::vector<std::string>> trees;
        RunDialog("DLG_D048_EditSetting", {[&](HWND dlg) {
                      KwPlat::DrainMessages();
                      for (const char16_t* name : names) {
                          EXPECT_TRUE(KwPlat::PickText(GetDlgItem(dlg, kFavnodekindsList), name));
                          KwPlat::DrainMessages();
                          trees.push_back(TreeLines(GetDlgItem(dlg, kTree), false));
                      }
                      KwPlat::PressCancel(dlg);
                  }});
        return trees;
    }
    std::vector<std::string> ShownTree() {
        auto trees = ShownTrees({u"Mine"});
        return trees.empty() ? std::vector<std::string>{} : trees.front();
    }
};

using Lines = std::vector<std::string>;

// Each case stores the values in a user entry and shows its tree with the sheet's settings.
// Under 2-up the image order has texts of its own, and the title stands in for an order
// without one; a profile given by file shows the stored file; a paper's margins show only while
// margins are specified and the paper has some (the sample numbers its papers, which have no
// display name: the mark alone shows); the mixed-size menus show the "none" option for values
// that stand for it, unmarked when that is the default; a staple position's name loses its line
// feeds; the special pages' group stays without pages.
TEST_F(FavoriteNodeKinds, EachKindShowsTheStoredValueItsOwnWay) {
    struct Case {
        const char* what;
        Values stored;
        std::vector<std::pair<std::string, std::string>> current;
        Lines tree;
    };
    const Case cases[] = {
        {"2-up order, profile option, margins of a paper, stand-ins, two-line position",
         {{"ImageOrder", u"Converse_Horz"},
          {"MultipleUp", u"2Up"},
          {"ProfileInputImage", u"Monitor"},
          {"SpecifyMargins", u"On"},
          {"MarginsEntry1_PaperSize", u"9"},
          {"StapleInMenu", u"Staple4"},
          {"PunchHoleInMenu", u"CoilPunch"},
          {"FnStaplePosition", u"TopLeft"}},
         {{"ProfileInputImage", "None"}},
         {"Values", "  *Image Order : Right to Left", "  *Input Image Profile : Monitor Profile", "  *",
          "  Staple : Off", "  Punch : Off", "  *Binding Edge : Top Staples", "Special Pages"}},
        {"2-up order without a text, profile file, paper without margins, a real punch",
         {{"ImageOrder", u"Converse_Vert"},
          {"MultipleUp", u"2Up"},
          {"ProfileInputImage", u"FileName"},
          {"InputImageICCSetting", u"C:\\Colour\\print.icm"},
          {"SpecifyMargins", u"On"},
          {"MarginsEntry1_PaperSize", u"NotDefined"},
          {"PunchHoleInMenu", u"2Hole"}},
         {{"ProfileInputImage", "FileName"}},
         {"Values", "  *Image Order : Image Order", "  *Input Image Profile : C:\\Colour\\print.icm",
          "  Staple : Off", "  *Punch : 2 Holes", "  Binding Edge : Left Staples", "Special Pages"}},
        {"order without 2-up, margins not specified",
         {{"ImageOrder", u"Converse_Horz"}, {"SpecifyMargins", u"Off"}, {"MarginsEntry1_PaperSize", u"9"}},
         {{"ProfileInputImage", "None"}},
         {"Values", "  *Image Order : Right to Left, Top to Bottom", "  Input Image Profile : None", "  Staple : Off",
          "  Punch : Off", "  Binding Edge : Left Staples", "Special Pages"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TreeOf(c.stored, c.current), c.tree);
    }
}

// A special page's line: its position, kind and settings. The pages are the shown entry's: an
// entry without pages shown after one with pages keeps the group alone.
TEST_F(FavoriteNodeKinds, SpecialPagesAreTheShownEntrysOwn) {
    Kwpf::CUICmd_Favorite store(&data_);
    ASSERT_TRUE(store.SetOrderLast(u"Mine"));
    auto* list = Kwpf::GetPreferencesSpecialPages();
    ASSERT_NE(list, nullptr);
    list->Clear();
    list->LoadFromSetting(&data_);  // the value maps of the description
    list->Elements().clear();
    list->Elements().push_back(
        std::make_unique<Kwpf::CSP_InsertElement>("After", "A4", "White", "Plain", "Off", "Millimeter", 1, 3, 2970, 2100, 0));
    list->Elements().push_back(
        std::make_unique<Kwpf::CSP_InsertElement>("After", "A4", "Yellow", "Bond", "Off", "Millimeter", 2, 7, 2970, 2100, 0));
    DWORD size = 0;
    const BYTE* block = list->Serialize(&size);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(data_.ApplyOptionUpdate("SpecialPagesSummary", block, size), S_OK);
    list->Clear();
    // Saved as the save dialog saves: the current settings under the name.
    ASSERT_EQ(data_.SetOptionW("SettingName", u"Mine"), S_OK);
    ASSERT_TRUE(data_.SaveSettings(printer_, 5));
    ASSERT_EQ(data_.ApplyOptionUpdate("SpecialPagesSummary", nullptr, 0), S_OK);

    const auto trees = ShownTrees({u"Mine", u"Standard"});
    ASSERT_EQ(trees.size(), 2u);
    auto pages = [](const Lines& tree) {
        const auto group = std::find(tree.begin(), tree.end(), "Special Pages");
        return group == tree.end() ? Lines{} : Lines(group, tree.end());
    };
    EXPECT_EQ(pages(trees[0]), (Lines{"Special Pages", "  3 : Insert : Sheets: 1; A4, White, Plain",
                                      "  7 : Insert : Sheets: 2; A4, Yellow, Bond"}));
    EXPECT_EQ(pages(trees[1]), (Lines{"Special Pages"}));
}

}  // namespace
}  // namespace KwFavTest
