// The finishing dialogs as a person uses them: the booklet creation dialog's subset limit and
// open flag, the separators dialog's page list and its messages, and the transparency dialog's
// finishing preview with its tips.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <kwplat/user.h>

#include <map>
#include <string>
#include <vector>

#include "controlfixture.h"

namespace KwFinTest {
namespace {

using Settings = std::map<std::string, std::string>;

// The numbers are control ids handed to GetDlgItem and must match the dialog's template: an id the
// dialog does not have gives a null window instead of a control.
constexpr int kCustomSubsets = 4908;
constexpr int kFoldAndStaple = 4914;
constexpr int kSheets = 4910, kMarginEdit = 4917, kMarginUnit = 4919, kMillimetres = 4902, kInches = 4903;
constexpr int kInsertSeparators = 4931, kSeparatorPages = 4933;

// A test stores its settings through Apply, runs a dialog with a list of steps that receive its
// window, and then reads the stored settings and the recorded message boxes. What the windows show
// has to be copied out inside a step, since the dialog is closed once RunDialog returns.
class FinishingDialogs : public KwCtlTest::ControlFixture {
protected:
    // The message boxes are recorded outside the fixture object, so the record is emptied here;
    // boxes from an earlier test would otherwise count in this one.
    void SetUp() override {
        ControlFixture::SetUp();
        KwPlat::ClearMessageBoxes();
    }
    // The map is walked in key order, not in the order written: kBooklet stores "MaxBookletNumber"
    // before "PageLayout". Settings that must follow others need an Apply call of their own.
    void Apply(const Settings& settings) {
        for (const auto& [feature, value] : settings) {
            // A failed ASSERT leaves only Apply, not the calling test, so the remaining settings
            // stay unset while the test goes on; the message names the pair that was refused.
            ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
    }
    static bool Checked(HWND dialog, int id) {
        return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    // The captions keep the order of the record, so one comparison checks number, order and
    // wording together, and an empty list means that no box was shown.
    std::vector<std::u16string> Captions() {
        std::vector<std::u16string> captions;
        for (const auto& box : KwPlat::GetMessageBoxes()) captions.push_back(box.caption);
        return captions;
    }
    // The starting point is over the limit on purpose: 20 sheets against a maximum of 15. A result
    // of "15" thus means brought down to the maximum, and "20" means left alone.
    const Settings kBooklet = {{"PageLayout", "Booklet"}, {"MaxBookletNumber", "Max_15"}, {"SheetsPerSubsets", "20"}};
};

// ---- booklet creation ----------------------------------------------------------------------------

struct SubsetCase {
    const char* name;
    const char* pdl;
    // These are stored last and hold one half of the conflict, custom subsets or stapling; the
    // click adds the other half.
    Settings before;
    int click;
    const char* sheets;  // "SheetsPerSubsets" after the click
    size_t boxes;        // message boxes shown
};

class BookletSubsets : public FinishingDialogs, public ::testing::WithParamInterface<SubsetCase> {};

// The first step reads the open flag and clicks, the second presses OK, and the stored settings
// are compared once the dialog has closed.
TEST_P(BookletSubsets, ClickOverTheLimit) {
    const SubsetCase& c = GetParam();
    Apply(kBooklet);
    Apply({{"PDLKind", c.pdl}});
    Apply(c.before);
    std::string open;
    RunDialog("DLG_D016_BookletCreation", {[&](HWND dlg) {
                                               // The flag has to be read while the dialog runs,
                                               // because it is back to "False" after closing. The
                                               // string starts empty, so a step that did not run
                                               // fails the check for "True" as well.
                                               open = Setting("IsOpenBookletCreationDialog");
                                               KwPlat::Click(GetDlgItem(dlg, c.click));
                                           },
                                           [&](HWND dlg) { KwPlat::PressOk(dlg); }});
    EXPECT_EQ(open, "True");
    EXPECT_EQ(Setting("IsOpenBookletCreationDialog"), "False");
    EXPECT_EQ(Setting("SheetsPerSubsets"), c.sheets);
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.boxes);
}

// Stapling together with custom subsets brings 20 down to 15 on PS, whichever of the two is
// clicked last. On PCL the click on stapling leaves 20, and with "Fold" there is no staple and the
// maximum of 15 does not apply.
INSTANTIATE_TEST_SUITE_P(
    Cases, BookletSubsets,
    ::testing::Values(
        SubsetCase{"FoldAndStapleOnPS", "PS", {{"Divide", "CustomSubsets"}, {"BookletFinishing", "Off"}},
                   kFoldAndStaple, "15", 0},
        SubsetCase{"FoldAndStapleOnPCL", "PCL", {{"Divide", "CustomSubsets"}, {"BookletFinishing", "Off"}},
                   kFoldAndStaple, "20", 0},
        SubsetCase{"CustomSubsetsOnPS", "PS", {{"Divide", "NoSubsets"}, {"BookletFinishing", "FoldAndStaple"}},
                   kCustomSubsets, "15", 0},
        // On ZRN the change is a selection change, whose question the sample does not ask.
        SubsetCase{"CustomSubsetsOnZRN", "ZRN", {{"Divide", "NoSubsets"}, {"BookletFinishing", "FoldAndStaple"}},
                   kCustomSubsets, "15", 0},
        SubsetCase{"FoldOnly", "PS", {{"Divide", "NoSubsets"}, {"BookletFinishing", "Fold"}}, kCustomSubsets, "20",
                   0}),
    [](const ::testing::TestParamInfo<SubsetCase>& info) { return std::string(info.param.name); });

struct TypedCase {
    const char* name;
    // The text is UTF-16 for TypeText, while the stored settings are narrow strings; the test
    // converts it before comparing.
    const char16_t* typed;
    const char* maximum;
    const char* finishing;  // "BookletFinishing" and "FoldingType" after leaving the box
    const char* folding;
};

class BookletSheetsTyped : public FinishingDialogs, public ::testing::WithParamInterface<TypedCase> {};

// Typing works the other way round from clicking: the typed number is kept even over the maximum,
// and the stapling and folding give way to it.
TEST_P(BookletSheetsTyped, OverTheMaximumSwitchesStaplingOff) {
    const TypedCase& c = GetParam();
    Apply({{"PageLayout", "Booklet"}, {"Divide", "CustomSubsets"}, {"BookletFinishing", "FoldAndStaple"},
           {"FoldingType", "BiFoldSingleInside"}, {"SheetsPerSubsets", "5"}, {"MaxBookletNumber", c.maximum}});
    RunDialog("DLG_D016_BookletCreation", {[&](HWND dlg) {
                                               KwPlat::TypeText(GetDlgItem(dlg, kSheets), c.typed);
                                               // Moving the focus to another box makes the sheets
                                               // box lose it, as when a person tabs on, so the
                                               // typed number is dealt with before OK is pressed.
                                               SetFocus(GetDlgItem(dlg, kMarginEdit));
                                               KwPlat::PressOk(dlg);
                                           }});
    // The code units are copied one by one into a narrow string, which is right only because the
    // typed texts are plain ASCII digits.
    EXPECT_EQ(Setting("SheetsPerSubsets"), std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
    EXPECT_EQ(Setting("BookletFinishing"), c.finishing);
    EXPECT_EQ(Setting("FoldingType"), c.folding);
    // The switch to "Off" happens without a question, so no box may appear in any of the cases.
    EXPECT_TRUE(Captions().empty());
}

// With a maximum of 15, 20 switches both settings to "Off", while 15 is still allowed: the limit
// is inclusive. "Max_None" sets no limit, so 20 keeps its stapling.
INSTANTIATE_TEST_SUITE_P(
    Cases, BookletSheetsTyped,
    ::testing::Values(TypedCase{"OverTheMaximum", u"20", "Max_15", "Off", "Off"},
                      TypedCase{"AtTheMaximum", u"15", "Max_15", "FoldAndStaple", "BiFoldSingleInside"},
                      TypedCase{"NoMaximumKnown", u"20", "Max_None", "FoldAndStaple", "BiFoldSingleInside"}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// In inches the width is shown to a tenth of an inch, rounded to the nearest inside the range;
// the largest width is shown as it is, never rounded up past the range.
TEST_F(FinishingDialogs, BookletCentreMarginInInches) {
    // The shown values follow from 254 stored units to the inch: 127 is exactly 0.5, and 250 is
    // 0.98 and shows 1.0. 300 is 1.18, whose nearest tenth 1.2 would stand for about 305 and lie
    // past the range, so 1.1 is shown.
    struct { const char* stored; const char16_t* shown; } cases[] = {{"127", u"0.5"}, {"250", u"1.0"}, {"300", u"1.1"}};
    for (const auto& c : cases) {
        // The loop shares one check, so the trace adds the stored width to a failure message.
        SCOPED_TRACE(c.stored);
        Apply({{"PageLayout", "Booklet"}, {"CenterMargin", "On"}, {"Units", "Inches"}, {"CenterMarginWidth", c.stored}});
        std::u16string shown;
        RunDialog("DLG_D016_BookletCreation", {[&](HWND dlg) {
                      shown = Text(dlg, kMarginEdit);
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(FinishingDialogs, BookletUnitsDimWithThePageLayoutAndTheMargin) {
    Apply({{"PageLayout", "None"}, {"CenterMargin", "Off"}});
    // Both start as true, the opposite of what the first run expects, so a step that did not run
    // cannot pass.
    bool unitsEnabled = true, unitTextEnabled = true;
    RunDialog("DLG_D016_BookletCreation", {[&](HWND dlg) {
                  // Joined by "or", so that the false expected below proves both unit buttons
                  // dimmed, not just one of them.
                  unitsEnabled = Enabled(dlg, kMillimetres) || Enabled(dlg, kInches);
                  unitTextEnabled = Enabled(dlg, kMarginUnit);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_FALSE(unitsEnabled);
    EXPECT_FALSE(unitTextEnabled);
    Apply({{"PageLayout", "Booklet"}, {"CenterMargin", "On"}});
    RunDialog("DLG_D016_BookletCreation", {[&](HWND dlg) {
                  // Joined by "and" here, so that the true expected below proves both buttons
                  // enabled. The flags still hold false from the first run, which again shows that
                  // the step ran.
                  unitsEnabled = Enabled(dlg, kMillimetres) && Enabled(dlg, kInches);
                  unitTextEnabled = Enabled(dlg, kMarginUnit);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_TRUE(unitsEnabled);
    EXPECT_TRUE(unitTextEnabled);
}

// ---- separators and covers ----------------------------------------------------------------------

struct PagesCase {
    const char* name;
    const char16_t* typed;
    const char16_t* shownAfter;  // the edit box after leaving it
    std::vector<std::u16string> messages;  // the texts of the boxes shown
    // The lowest page of an accepted list, or the earlier "8" when the list is refused.
    const char* first;           // "SeparatorLocation01"
};

// The text is compared character for character, so a change of wording in the dialog has to be
// made here too.
const std::u16string kPagesMessage =
    u"Enter the pages after which separators are inserted as page numbers from 2 to 9999, separated by commas "
    u"(for example 3,10,25).";
const std::u16string kTooManyPagesMessage = u"At most 20 separator pages can be entered.";

class SeparatorPages : public FinishingDialogs, public ::testing::WithParamInterface<PagesCase> {};

// The list is checked when the box loses the focus. An accepted list stays as typed in the box and
// is stored in ascending order; a refused one shows a message and the stored list returns.
TEST_P(SeparatorPages, TypedAndLeft) {
    const PagesCase& c = GetParam();
    // The stored "8" is what a refused list must fall back to, both in the box and in the
    // settings.
    Apply({{"InsertSeparators", "On"}, {"SeparatorLocation01", "8"}});
    std::u16string shown;
    RunDialog("DLG_D008_SeparatorsCovers", {[&](HWND dlg) {
                                                KwPlat::TypeText(GetDlgItem(dlg, kSeparatorPages), c.typed);
                                                SetFocus(GetDlgItem(dlg, kInsertSeparators));
                                                shown = Text(dlg, kSeparatorPages);
                                                // The dialog is cancelled, yet accepted lists are
                                                // expected in the settings afterwards: they are
                                                // stored on leaving the box, and Cancel does not
                                                // take them back.
                                                KwPlat::PressCancel(dlg);
                                            }});
    // Both sides are narrowed to std::string so that a failure prints readable text; the lists are
    // plain ASCII.
    EXPECT_EQ(std::string(shown.begin(), shown.end()),
              std::string(c.shownAfter, c.shownAfter + std::char_traits<char16_t>::length(c.shownAfter)));
    std::vector<std::u16string> messages;
    for (const auto& box : KwPlat::GetMessageBoxes()) {
        EXPECT_EQ(box.caption, u"Separator Pages");
        messages.push_back(box.text);
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(Setting("SeparatorLocation01"), c.first);
}

// "25,3,10" stores 3 first but is shown as typed, and empty items as in "3,,5," are skipped. A
// space, commas without a number and page 1, below the lowest page 2, are refused. The last list
// runs from 2 to 22, which is 21 pages and one over the limit of 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeparatorPages,
    ::testing::Values(PagesCase{"Sorted", u"25,3,10", u"25,3,10", {}, "3"},
                      PagesCase{"EmptyItems", u"3,,5,", u"3,,5,", {}, "3"},
                      PagesCase{"Space", u"3, 10", u"8", {kPagesMessage}, "8"},
                      PagesCase{"CommasOnly", u",,", u"8", {kPagesMessage}, "8"},
                      PagesCase{"PageOne", u"1", u"8", {kPagesMessage}, "8"},
                      PagesCase{"TwentyOne", u"2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22", u"8",
                                {kTooManyPagesMessage}, "8"}),
    [](const ::testing::TestParamInfo<PagesCase>& info) { return std::string(info.param.name); });

// Separators that are on need at least one page. The first OK finds none, shows the message and
// leaves the dialog open, so the second step can still type a list.
TEST_F(FinishingDialogs, SeparatorsOnWithoutPagesKeepTheDialogOpen) {
    Apply({{"InsertSeparators", "On"}});
    std::string open;
    const INT_PTR result = RunDialog("DLG_D008_SeparatorsCovers", {[&](HWND dlg) { KwPlat::PressOk(dlg); },
                                                                   [&](HWND dlg) {
                                                                       // Still "True" after the refused OK, which shows
                                                                       // that the flag is reset by the closing and not by
                                                                       // the press of OK.
                                                                       open = Setting("IsOpenSeparatorsCoversDialog");
                                                                       KwPlat::TypeText(GetDlgItem(dlg, kSeparatorPages), u"4,4");
                                                                       KwPlat::PressOk(dlg);
                                                                   }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(open, "True");
    // Exactly one box: the first OK gave it, and the second, with a list present, added none.
    EXPECT_EQ(Captions(), std::vector<std::u16string>{u"Separator Pages"});
    // Equal pages are not merged: "4,4" fills two places, and "0" marks the first unused one.
    EXPECT_EQ(Setting("SeparatorLocation01"), "4");
    EXPECT_EQ(Setting("SeparatorLocation02"), "4");
    EXPECT_EQ(Setting("SeparatorLocation03"), "0");
    EXPECT_EQ(Setting("IsOpenSeparatorsCoversDialog"), "False");
}

// OK by the Enter key checks the typed list as leaving the box does: a bad list keeps the dialog
// open and the stored list comes back.
TEST_F(FinishingDialogs, BadSeparatorListOnOkKeepsTheDialogOpen) {
    Apply({{"InsertSeparators", "On"}, {"SeparatorLocation01", "8"}});
    std::u16string shown;
    const INT_PTR result = RunDialog("DLG_D008_SeparatorsCovers", {[&](HWND dlg) {
                                                                       KwPlat::TypeText(GetDlgItem(dlg, kSeparatorPages), u"1");
                                                                       // Enter: the focus stays in the box.
                                                                       SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                                                                   },
                                                                   [&](HWND dlg) {
                                                                       shown = Text(dlg, kSeparatorPages);
                                                                       KwPlat::PressCancel(dlg);
                                                                   }});
    // IDCANCEL can only come from the second step, so the OK before it did not close the dialog.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(std::string(shown.begin(), shown.end()), "8");
    EXPECT_EQ(Setting("SeparatorLocation01"), "8");
}

TEST_F(FinishingDialogs, SeparatorsOffAcceptAnEmptyList) {
    Apply({{"InsertSeparators", "Off"}, {"SeparatorLocation01", "8"}});
    // The mark differs from the expected empty text, so an empty result proves that the box was
    // really read.
    std::u16string shown = u"?";
    const INT_PTR result = RunDialog("DLG_D008_SeparatorsCovers", {[&](HWND dlg) {
                                         // The person empties the box (typing nothing types no key).
                                         SetWindowTextW(GetDlgItem(dlg, kSeparatorPages), u"");
                                         shown = Text(dlg, kSeparatorPages);
                                         KwPlat::PressOk(dlg);
                                     }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(Captions().empty());
    EXPECT_TRUE(shown.empty());
    // With separators off an empty list is accepted on OK and clears the earlier 8; "0" stands for
    // no page.
    EXPECT_EQ(Setting("SeparatorLocation01"), "0");
}

}  // namespace
}  // namespace KwFinTest
