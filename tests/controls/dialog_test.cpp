// The control sample dialogs opened as a button opens them and used only through the scripted
// user: titles with their suffixes and variants, display states under the permission rule on
// both sheet kinds, the rebinding through a switch, one refresh per action, access keys,
// tooltips, help, the context menu, the buttons' actions and the option menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "controlfixture.h"
#include "controls/msginfo.h"

namespace KwCtlTest {
namespace {

using KwPlat::FindControl;

// Every test here runs a dialog through a list of steps, each handed the dialog's window, and
// copies what it sees into locals. The expectations come after RunDialog returns, when the window
// has been closed and can no longer be asked.
class ControlDialogs : public ControlFixture {
protected:
    // Keeps the recorded HTML Help calls that display a topic, in call order, so that other help
    // commands cannot upset the exact comparisons of the tests.
    static std::vector<std::u16string> TopicsShown() {
        std::vector<std::u16string> topics;
        for (const auto& call : KwPlat::GetHelpCalls()) {
            if (call.command == HH_DISPLAY_TOPIC) topics.push_back(call.file);
        }
        return topics;
    }
};

// An id without a window gives false, the same as a hidden control. IsWindowVisible also looks at
// the parents, so the answer is true only while the dialog itself is on screen.
bool DialogShown(HWND dialog, int id) {
    HWND w = GetDlgItem(dialog, id);
    return w && IsWindowVisible(w);
}
// As above, an id without a window reads as disabled. Only the control's own flag counts here, not
// whether it is visible.
bool DialogEnabled(HWND dialog, int id) {
    HWND w = GetDlgItem(dialog, id);
    return w && IsWindowEnabled(w);
}

TEST_F(ControlDialogs, TitlesSuffixesVariantsAndDroppedControls) {
    std::u16string tone, tone2, switched, details, options, versions, ok, help;
    // Both start as true, the opposite of what is expected, so the test fails if the step never
    // runs.
    bool missingShown = true, missingEnabled = true;
    RunDialog(kControls, {[&](HWND dlg) {
                  tone = Text(dlg, kToneTitle);
                  tone2 = Text(dlg, kTone2Title);
                  switched = Text(dlg, kSwitchedTitle);
                  details = Text(dlg, kOpenSub);
                  options = Text(dlg, kOptions);
                  versions = Text(dlg, kVersions);
                  ok = Text(dlg, IDOK);
                  help = Text(dlg, kHelp);
                  missingShown = DialogShown(dlg, kMissing);
                  missingEnabled = DialogEnabled(dlg, kMissing);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(tone, u"Image &Tone:") << "the default title with suffix 3";
    EXPECT_EQ(tone2, u"Second &Tone:") << "the variant keyed by the second box's own name";
    EXPECT_EQ(switched, u"Image &Tone:");
    EXPECT_EQ(details, u"Details...") << "a button that opens a dialog carries suffix 4";
    EXPECT_EQ(options, u"Options...");
    EXPECT_EQ(versions, u"Versions") << "the versions button opens a dialog without the suffix";
    EXPECT_EQ(ok, u"OK");
    EXPECT_EQ(help, u"&Help");
    EXPECT_FALSE(missingShown) << "a setting the model lacks hides its control";
    EXPECT_FALSE(missingEnabled);
}

// Opens the dialog once for each pairing of sheet kind and permission and compares the rows
// written for that pairing; a pairing without rows just opens and cancels it. Read-only on sheet
// kind 1 disables the settings and the defaults button but leaves the dialog buttons, OK, Cancel
// and Help usable. On sheet kind 2 the mail and community controls stay usable as well, while
// tone, hard disk and default-all do not.
TEST_F(ControlDialogs, PermissionRuleOnBothSheetKinds) {
    struct Row {
        int sheetKind;
        bool mayChange;
        int id;
        bool enabled;
    };
    const Row rows[] = {
        {1, true, kTone, true},        {1, true, kDefaults, true},     {1, true, kMail, true},
        {1, false, kTone, false},      {1, false, kMail, false},       {1, false, kCommunity, false},
        {1, false, kDefaults, false},  {1, false, kOpenSub, true},     {1, false, kOptions, true},
        {1, false, IDOK, true},        {1, false, IDCANCEL, true},     {1, false, kHelp, true},
        {2, false, kTone, false},      {2, false, kMail, true},        {2, false, kCommunity, true},
        {2, false, kHardDisk, false},  {2, false, kDefaultAll, false}, {2, false, kOpenSub, true},
    };
    for (int sheetKind : {1, 2}) {
        for (bool mayChange : {true, false}) {
            UseHost(sheetKind, mayChange);
            // Filled in table order with the matching rows only. The loop after the dialog relies
            // on that order to pair each result with its row.
            std::vector<std::pair<int, bool>> seen;
            RunDialog(kControls, {[&](HWND dlg) {
                          for (const Row& row : rows) {
                              if (row.sheetKind == sheetKind && row.mayChange == mayChange) {
                                  // A row's true demands a control that is both enabled and
                                  // visible; false is met by either one failing.
                                  seen.emplace_back(row.id, DialogEnabled(dlg, row.id) && DialogShown(dlg, row.id));
                              }
                          }
                          KwPlat::PressCancel(dlg);
                      }});
            // Walks the table again with the same filter, so i counts matching rows, not table
            // rows. For sheet kind 2 read-only, i = 0 is kTone and i = 1 is kMail, though they
            // stand far down the table. The two filters must stay the same.
            size_t i = 0;
            for (const Row& row : rows) {
                if (row.sheetKind != sheetKind || row.mayChange != mayChange) continue;
                SCOPED_TRACE("sheet " + std::to_string(sheetKind) + (mayChange ? " may change" : " read-only") +
                             ", control " + std::to_string(row.id));
                // Guards the index below if the step recorded too little, for example because the
                // dialog never opened. An ASSERT leaves the whole test, so later pairings are not
                // tried either.
                ASSERT_LT(i, seen.size());
                EXPECT_EQ(seen[i++].second, row.enabled);
            }
        }
    }
}

// Three steps on one open dialog: the tone is switched to rebind a control, the defaults button is
// pressed and its refreshes are counted, then a second switch disables the comment.
TEST_F(ControlDialogs, ASwitchRebindsAndEveryActionRefreshesOnce) {
    std::u16string before, after, comment;
    // Starts at -1 so that a step that never ran cannot pass for a count of 0 or 1.
    int refreshesByDefaults = -1;
    bool commentDimmed = false;
    RunDialog(kControls, {[&](HWND dlg) {
                              before = Text(dlg, kSwitchedTitle);
                              data_.SetOptionString("CtlTone", "Vivid");
                              // Moves the level off its default of 0, so that the later check for
                              // "0" proves the defaults button did something.
                              data_.SetOptionString("CtlLevel", "5");
                              // Posted, not sent: the dialog handles it from its message queue
                              // once this step has returned, which is why the new title is read in
                              // the next step.
                              PostMessageW(dlg, Kwpf::WM_DSP_REFRESH, 0, 0);
                          },
                          [&](HWND dlg) {
                              after = Text(dlg, kSwitchedTitle);
                              // The counter is a running total that earlier refreshes have already
                              // raised, so only the difference counts for the click.
                              const int start = data_.refreshes;
                              KwPlat::Click(GetDlgItem(dlg, kDefaults));
                              // Lets posted messages run before the count is read; a refresh still
                              // waiting in the queue would otherwise be missed.
                              KwPlat::DrainMessages();
                              refreshesByDefaults = data_.refreshes - start;
                          },
                          [&](HWND dlg) {
                              data_.SetOptionString("CtlTone", "Soft");
                              // Sent this time, so the refresh is done when the call returns and
                              // the comment's state can be read in the same step.
                              SendMessageW(dlg, Kwpf::WM_DSP_REFRESH, 0, 0);
                              commentDimmed = !DialogEnabled(dlg, kComment);
                              KwPlat::PressOk(dlg);
                          }});
    EXPECT_EQ(before, u"Image &Tone:");
    EXPECT_EQ(after, u"Note:") << "the title of the note the switch now binds";
    EXPECT_EQ(refreshesByDefaults, 1);
    EXPECT_EQ(Setting("CtlLevel"), "0") << "the dialog's settings are back at their defaults";
    EXPECT_TRUE(commentDimmed);
}

TEST_F(ControlDialogs, AccessKeysTooltipsAndHelp) {
    std::string keys;
    std::u16string toneTip, okTip, headingTip;
    bool headingHasTip = true;
    RunDialog(kControls, {[&](HWND dlg) {
                  // The dialog answers by writing its letters to the HotKeyTable setting. Sending
                  // makes sure they are there before the next line reads them.
                  SendMessageW(dlg, Kwpf::WM_DSP_HOTKEYTABLE, 0, 0);
                  keys = Setting("HotKeyTable");
                  KwPlat::Hover(GetDlgItem(dlg, kTone), toneTip);
                  KwPlat::Hover(GetDlgItem(dlg, IDOK), okTip);
                  headingHasTip = KwPlat::Hover(GetDlgItem(dlg, 3618), headingTip);
                  KwPlat::Click(GetDlgItem(dlg, kHelp));
                  KwPlat::PressCancel(dlg);
              }});
    // Titles with '&' give their letter; the level, comment and buttons without one give none.
    EXPECT_EQ(keys, "TTTH");
    // The tip is the title with the '&' removed and the colon kept.
    EXPECT_EQ(toneTip, u"Image Tone:");
    EXPECT_EQ(okTip, u"OK");
    EXPECT_TRUE(headingHasTip);
    EXPECT_EQ(headingTip, u"") << "a static text bound to an ordinary setting shows no tip";
    EXPECT_EQ(TopicsShown(), std::vector<std::u16string>({u"C:\\Drivers\\kwmf4500.chm::D901"}))
        << "the Help button opens the dialog's topic";
}

// Two right clicks but one recorded menu, since the second control brings none up. The answer has
// to be queued before the dialog runs, because the menu takes it while it is open.
TEST_F(ControlDialogs, ContextMenuKeepsOuterSeparatorsAndOpensTheControlsTopic) {
    KwPlat::AnswerMenuText(u"&Help");
    RunDialog(kControls, {[&](HWND dlg) {
                  KwPlat::RightClick(GetDlgItem(dlg, kTone));
                  KwPlat::RightClick(GetDlgItem(dlg, kLevel));  // no help topic: no menu
                  KwPlat::PressCancel(dlg);
              }});
    auto menus = KwPlat::GetMenus();
    ASSERT_EQ(menus.size(), 1u);
    // Here the separators at both ends stay, unlike in the option menu tested below.
    EXPECT_EQ(menus[0].items, std::vector<std::string>({"----", "&Help #2", "----", "Versions #4", "----"}));
    // The topic carries the control's own part after D901, where the Help button opens plain D901.
    EXPECT_EQ(TopicsShown(), std::vector<std::u16string>({u"C:\\Drivers\\kwmf4500.chm::D901_Tone"}));
}

// The two queued answers are used in order, one for each menu opened. "Vivid" only changes the
// setting; "Soft" changes it and opens a further dialog, which needs a step of its own between the
// second click and the final OK.
TEST_F(ControlDialogs, OptionMenuIdsSeparatorsAndChoices) {
    KwPlat::AnswerMenuText(u"&Vivid");
    KwPlat::AnswerMenuText(u"Soft");
    INT_PTR subResult = 0;
    std::string toneInDetails;
    RunDialog(kControls, {[&](HWND dlg) { KwPlat::Click(GetDlgItem(dlg, kOptions)); },
                          [&](HWND dlg) { KwPlat::Click(GetDlgItem(dlg, kOptions)); },
                          // Choosing "Soft" opened its dialog: the scripted user closes it.
                          [&](HWND sub) {
                              // Read while the further dialog is still open, which shows that the
                              // choice is stored before that dialog appears. It is then cancelled,
                              // and the last check shows that cancelling does not take the choice
                              // back.
                              toneInDetails = Setting("CtlTone");
                              // Finding this control proves that the step got the further dialog
                              // and not the first one again.
                              subResult = GetDlgItem(sub, kSubTone) != nullptr;
                              KwPlat::PressCancel(sub);
                          },
                          [&](HWND dlg) { KwPlat::PressOk(dlg); }});
    auto menus = KwPlat::GetMenus();
    ASSERT_EQ(menus.size(), 2u);
    // No leading, doubled or trailing separator: the separator before the hidden submenu goes
    // too, since nothing follows it. The hidden option, item and submenu are absent. The menu's
    // own item took id 1, so its entries count on from 2; the submenu keeps its access key.
    EXPECT_EQ(menus[0].items,
              std::vector<std::string>({"&Standard #2 checked", "&Vivid #3", "Soft #4", "----", "Details... #6", "----",
                                        "Image &Tone", "  &Standard #9 checked", "  &Vivid #10", "  Soft #11"}));
    // The second menu is built from the changed setting, so the check mark has moved from
    // "Standard" to "Vivid" while the id stays 3.
    EXPECT_EQ(menus[1].items[1], "&Vivid #3 checked");
    EXPECT_EQ(subResult, 1);
    EXPECT_EQ(toneInDetails, "Soft");
    EXPECT_EQ(Setting("CtlTone"), "Soft");
}

}  // namespace
}  // namespace KwCtlTest
