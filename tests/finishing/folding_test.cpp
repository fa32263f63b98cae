// The folding dialog's types and group titles, and the transparency dialog's Defaults and tips.
#include <gtest/gtest.h>
#include <kwplat/user.h>
#include <win/commctrl.h>
#include <win/window.h>

#include <map>
#include <string>

#include "controlfixture.h"
#include "finishing/folding.h"
#include "model/cstresult.h"

namespace KwFinTest {
namespace {

// As ids for GetDlgItem these must agree with the templates of the folding and transparency
// dialogs.
constexpr int kCTriTitle = 4963, kBiFoldTitle = 4961, kStapledBiFold = 4954;
constexpr int kDefaults = 4975;

class FoldingDialogs : public KwCtlTest::ControlFixture {
protected:
    // The settings go in by key order, and a refused one ends Apply but not the test that called
    // it.
    void Apply(const std::map<std::string, std::string>& settings) {
        for (const auto& [feature, value] : settings) {
            ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
    }
    // Whether the dialog's tooltip has tools: its controls show tips.
    static bool HasToolTip() {
        // A tooltip is a top-level window and not a child of the dialog, so the search walks the
        // desktop's children and picks them by class name. A tooltip without tools does not count.
        for (HWND top = GetWindow(GetDesktopWindow(), GW_CHILD); top; top = GetWindow(top, GW_HWNDNEXT)) {
            WCHAR name[64] = {};
            GetClassNameW(top, name, 64);
            if (std::u16string(name) == u"tooltips_class32" && SendMessageW(top, TTM_GETTOOLCOUNT, 0, 0) > 0) {
                return true;
            }
        }
        return false;
    }
    // 15 sheets against a maximum of 10: over the limit as soon as a stapled fold is chosen.
    const std::map<std::string, std::string> kOver = {{"PageLayout", "Booklet"}, {"Divide", "CustomSubsets"},
                                                      {"MaxBookletNumber", "Max_10"}, {"SheetsPerSubsets", "15"}};
};

// The constraint handler is asked directly, without a dialog. The stapled fold conflicts under all
// three page languages, but only PS offers 10 sheets as the solution, with action kind 1; PCL and
// ZRN give kind 0 and no such solution.
TEST_F(FoldingDialogs, StapledBiFoldOverTheLimitByPageLanguage) {
    Apply(kOver);
    const struct {
        const char* pdl;
        int kind;
        bool toMaximum;
    } cases[] = {{"PS", 1, true}, {"PCL", 0, false}, {"ZRN", 0, false}};
    for (const auto& c : cases) {
        Apply({{"PDLKind", c.pdl}});
        // A new handler is made for each page language, after "PDLKind" is stored, so no answer
        // carries over from the case before.
        Kwpf::CCstHandler_FoldingType handler(data_.GetCstHandler(), &data_);
        Kwpf::CWhyCstInfo why;
        ASSERT_TRUE(handler.GetWhyConstrained(0, 0, "FoldingType", "BiFoldAndStapleMultiple", why));
        EXPECT_EQ(why.GetActionKind(), c.kind) << c.pdl;
        Kwpf::CFinalSolutionsInfo solutions;
        ASSERT_TRUE(handler.Resolve(0, 0, "FoldingType", "BiFoldAndStapleMultiple", solutions));
        EXPECT_EQ(solutions.HasSolution("SheetsPerSubsets", "10"), c.toMaximum) << c.pdl;
        // The same 15 sheets are within bounds for the fold without staples, whatever the page
        // language.
        EXPECT_FALSE(handler.IsOverLimit("FoldingType", "BiFoldMutiple"));
    }
}

TEST_F(FoldingDialogs, ClickingTheStapledBiFoldBringsTheSubsetsDown) {
    Apply(kOver);
    // The fold starts as "Off" so that the click is a real change, and PS is the language that
    // lowers the number.
    Apply({{"PDLKind", "PS"}, {"FoldingType", "Off"}});
    std::string open;
    RunDialog("DLG_D014_Folding", {[&](HWND dlg) {
                                       open = Setting("IsOpenFoldingDialog");
                                       KwPlat::Click(GetDlgItem(dlg, kStapledBiFold));
                                   },
                                   [&](HWND dlg) { KwPlat::PressOk(dlg); }});
    EXPECT_EQ(open, "True");
    EXPECT_EQ(Setting("IsOpenFoldingDialog"), "False");
    EXPECT_EQ(Setting("FoldingType"), "BiFoldAndStapleMultiple");
    // The click takes the maximum itself, from 15 to 10, and keeps the chosen fold.
    EXPECT_EQ(Setting("SheetsPerSubsets"), "10");
}

// One dimmed type leaves the title enabled, as "CTriInside" does; the title dims only when the
// group has no type left to choose, as with "CTriBoth". The other group's title must stay enabled
// throughout.
TEST_F(FoldingDialogs, AGroupTitleDimsWithItsWholeGroup) {
    const struct {
        const char* dim;
        bool cTriTitle;
    } cases[] = {{"None", true}, {"CTriInside", true}, {"CTriBoth", false}};
    for (const auto& c : cases) {
        Apply({{"CtlFoldingDim", c.dim}});
        // Both start as false. In the "CTriBoth" case that equals the expected title state, so the
        // check of biFold is what shows that the step ran.
        bool cTri = false, biFold = false;
        RunDialog("DLG_D014_Folding", {[&](HWND dlg) {
                      cTri = IsWindowEnabled(GetDlgItem(dlg, kCTriTitle)) != FALSE;
                      biFold = IsWindowEnabled(GetDlgItem(dlg, kBiFoldTitle)) != FALSE;
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_EQ(cTri, c.cTriTitle) << c.dim;
        EXPECT_TRUE(biFold) << c.dim;
    }
}

// Defaults resets the dialog's own settings, but "OpenAdvancedPaperSelection" is not among them
// and must survive the click and the OK.
TEST_F(FoldingDialogs, TransparencyDefaultsKeepTheAdvancedPaperSelection) {
    Apply({{"OHPInsertEnabled", "On"}, {"OHPInsertPrint", "Printed"}, {"OpenAdvancedPaperSelection", "On"}});
    std::string open;
    RunDialog("DLG_D009_TransparencySeparators", {[&](HWND dlg) {
                                                      open = Setting("IsOpenTransparencySeparatorsDialog");
                                                      KwPlat::Click(GetDlgItem(dlg, kDefaults));
                                                  },
                                                  [&](HWND dlg) { KwPlat::PressOk(dlg); }});
    EXPECT_EQ(open, "True");
    EXPECT_EQ(Setting("IsOpenTransparencySeparatorsDialog"), "False");
    EXPECT_EQ(Setting("OHPInsertEnabled"), "Off");
    EXPECT_EQ(Setting("OHPInsertPrint"), "Blank");
    EXPECT_EQ(Setting("OpenAdvancedPaperSelection"), "On");
}

// On PS the tips follow "pfsst_UseToolTip"; on ZRN they are shown although the setting is "Off".
TEST_F(FoldingDialogs, TransparencyTipsAreAlwaysOnForZrn) {
    const struct {
        const char* pdl;
        const char* useTips;
        bool tips;
    } cases[] = {{"ZRN", "Off", true}, {"PS", "Off", false}, {"PS", "On", true}};
    for (const auto& c : cases) {
        Apply({{"PDLKind", c.pdl}, {"pfsst_UseToolTip", c.useTips}});
        // Starting from the opposite of the expected value makes a step that did not run fail in
        // either direction.
        bool tips = !c.tips;
        RunDialog("DLG_D009_TransparencySeparators", {[&](HWND dlg) {
                      tips = HasToolTip();
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_EQ(tips, c.tips) << c.pdl << " " << c.useTips;
    }
}

}  // namespace
}  // namespace KwFinTest
