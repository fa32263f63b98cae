// The saved-setting list of the Paper/Output and Basic tabs and the Defaults button beside it,
// in the "Saved Settings Samples" dialog driven by the scripted user.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/strutil.h"
#include "model/cstresult.h"
#include "samplefixture.h"
#include "favorites/favoritestore.h"
#include "papertab/outputfavorites.h"
#include "settings/userregistry.h"

namespace {

using namespace KwPageTest;

// Checks how the saved-setting lists follow the stored entries, how the name in
// FavoriteCurrentSelName picks the shown entry, and when the current settings count as changed
// against it. Opening the dialog updates the IsFavoriteChanged mark even if it is then cancelled,
// so several tests open and cancel one just to have the mark worked out before they read it.
// Changes that rules make during a load are scripted through openChanges. The closing tests cover
// the defaults button and the keys left out of the check.
constexpr const char16_t* kStandard = u"Standard";
constexpr const char16_t* kPrevious = u"Previous Settings";
constexpr const char16_t* kCoolDraft = u"Cool Draft";

class FavoriteListTest : public KwPageTest::SampleDialogTest {};

// The user's entry comes last, after the built-in ones, and both lists must show the same order.
TEST_F(FavoriteListTest, ListsEverySavedSettingInStoredOrder) {
    SaveUserEntry(u"Mine", {});
    std::vector<std::u16string> entries, entriesGen2;
    RunDialog({[&](HWND dlg) {
        entries = ComboEntries(GetDlgItem(dlg, kList));
        entriesGen2 = ComboEntries(GetDlgItem(dlg, kListGen2));
        KwPlat::PressCancel(dlg);
    }});
    const std::vector<std::u16string> expected = {kStandard, kPrevious, kCoolDraft, u"Mine"};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(entriesGen2, expected);
}

// What the opening does to the name outlives the cancel: an empty name ends up as Standard. A name
// without an entry shows the same first entry but is left alone, so the shown entry and the stored
// name may differ.
TEST_F(FavoriteListTest, TheChosenNameSelectsItsEntry) {
    struct Case {
        const char16_t* stored;    // "FavoriteCurrentSelName" before the dialog opens
        const char16_t* shown;     // the entry the list shows
        const char16_t* afterwards;
    } cases[] = {
        {u"", kStandard, kStandard},             // the default entry of "FavoriteDefaultList"
        {u"Gone", kStandard, u"Gone"},           // no such entry: the first, the name stays
        {kCoolDraft, kCoolDraft, kCoolDraft},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", c.stored), S_OK);
        std::u16string shown;
        RunDialog({[&](HWND dlg) {
            shown = Chosen(dlg, kList);
            KwPlat::PressCancel(dlg);
        }});
        EXPECT_EQ(shown, c.shown) << Kwpf::WStringToUtf8(c.stored);
        EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), c.afterwards) << Kwpf::WStringToUtf8(c.stored);
    }
}

TEST_F(FavoriteListTest, ANewSavedSettingJoinsTheListAtTheNextRefresh) {
    std::vector<std::u16string> before, after;
    RunDialog({[&](HWND dlg) {
        before = ComboEntries(GetDlgItem(dlg, kList));
        // Saved while the dialog is open. PostMessageW only queues the refresh, so the queue must
        // be drained before the list is read again.
        SaveUserEntry(u"Later", {});
        PostMessageW(dlg, Kwpf::WM_DSP_REFRESH, 0, 0);
        KwPlat::DrainMessages();
        after = ComboEntries(GetDlgItem(dlg, kList));
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after.back(), u"Later");
}

TEST_F(FavoriteListTest, ChangingAStoredSettingMarksTheSelection) {
    struct Case {
        const char* feature;
        const char* value;
        const char* pdl;
        const char* changed;
    } cases[] = {
        {"ColorBalance", "Warm", "PS", "True"},
        {"ColorMode", "gray", "PS", "False"},           // never compared
        {"WarningDisplaying", "Off", "PCL", "False"},   // not compared on the PCL driver
    };
    for (const Case& c : cases) {
        Set("PDLKind", c.pdl);
        SaveSnapshot(u"Mine");
        ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", u"Mine"), S_OK);
        std::string saved;
        data_.GetOptionString(c.feature, saved);
        data_.SetOptionString(c.feature, c.value);
        // Opening the dialog brings the mark up to date; the cancel does not take it back.
        RunDialog({[&](HWND dlg) { KwPlat::PressCancel(dlg); }});
        EXPECT_EQ(Setting("IsFavoriteChanged"), c.changed) << c.feature << "=" << c.value << " " << c.pdl;
        // Back to the saved value, the mark goes.
        data_.SetOptionString(c.feature, saved);
        RunDialog({[&](HWND dlg) { KwPlat::PressCancel(dlg); }});
        EXPECT_EQ(Setting("IsFavoriteChanged"), "False") << c.feature << "=" << saved;
    }
}

// The built-in Standard entry holds hardly any value: it stands for the settings of a newly
// installed printer. Numbers count by value, and the per-job tag and the forms folder's path are
// no choice of the user's; an entry of the user compares every value it was saved with.
TEST_F(FavoriteListTest, WhatMarksTheBuiltInStandardEntry) {
    // A zoom ratio of 1.50 is no change from the Standard value, however that is written, while
    // 1.75 is one. JobTag appears twice because the entry decides: the same new tag is ignored for
    // Standard and marks the saved entry Mine.
    struct Case {
        const char16_t* entry;
        const char* feature;
        const char* value;
        const char* changed;
    } cases[] = {
        {kStandard, "ZoomRatio", "1.50", "False"},
        {kStandard, "ZoomRatio", "1.75", "True"},
        {kStandard, "ColorBalance", "Warm", "True"},
        {kStandard, "JobTag", "01020304", "False"},
        {kStandard, "FormFolder", "D:\\Elsewhere\\Forms", "False"},
        {u"Mine", "JobTag", "01020304", "True"},
    };
    for (const Case& c : cases) {
        const std::string label = Kwpf::WStringToUtf8(c.entry) + " " + c.feature + "=" + c.value;
        // A built-in entry is loaded by choosing it; a user entry is saved from the current
        // settings and then named. Both ways must lead to the same unmarked start.
        if (Kwpf::CUICmd_Favorite(&data_).IsDefaultName(c.entry)) {
            Choose(c.entry);
        } else {
            Kwpf::CUICmd_Favorite(&data_).Delete(c.entry);
            SaveSnapshot(c.entry);
            ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", c.entry), S_OK);
            RunDialog({[&](HWND dlg) { KwPlat::PressCancel(dlg); }});
        }
        // Only from an unmarked start can a mark afterwards be put down to the one value changed
        // below.
        ASSERT_EQ(Setting("IsFavoriteChanged"), "False") << label << ": just loaded";
        std::string saved;
        data_.GetOptionString(c.feature, saved);
        ASSERT_EQ(data_.SetOptionString(c.feature, c.value), S_OK) << label;
        RunDialog({[&](HWND dlg) { KwPlat::PressCancel(dlg); }});
        EXPECT_EQ(Setting("IsFavoriteChanged"), c.changed) << label;
        // Put back so that the next case does not start with this change.
        data_.SetOptionString(c.feature, saved);
    }
}

// Loading Standard brings a changed setting back and leaves the per-job tag and the forms
// folder as they are.
TEST_F(FavoriteListTest, LoadingStandardLeavesWhatIsNoChoiceOfTheUsers) {
    Choose(kStandard);
    const std::string tag = Setting("JobTag"), folder = Setting("FormFolder");
    Set("ColorBalance", "Warm");
    Set("JobTag", "01020304");
    Set("FormFolder", "D:\\Elsewhere\\Forms");
    // This second load is the one under test; the first only gives known starting values. Warm
    // goes back to Neutral, while the tag and the folder keep what was set in between.
    Choose(kStandard);
    EXPECT_EQ(Setting("ColorBalance"), "Neutral");
    EXPECT_EQ(Setting("JobTag"), "01020304");
    EXPECT_EQ(Setting("FormFolder"), "D:\\Elsewhere\\Forms");
    EXPECT_EQ(Setting("IsFavoriteChanged"), "False");
    // Shows that the tag and the folder held values before they were overwritten.
    EXPECT_NE(tag, "");
    EXPECT_NE(folder, "");
}

TEST_F(FavoriteListTest, ChoosingASettingLoadsItAndNamesIt) {
    SaveSnapshot(u"Warm", {{"ColorBalance", u"Warm"}});
    Choose(u"Warm");
    EXPECT_EQ(Setting("ColorBalance"), "Warm");
    EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), u"Warm");
    EXPECT_EQ(Setting("IsFavoriteChanged"), "False");
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty()) << "nothing was changed by the rules";
    Choose(kCoolDraft);
    EXPECT_EQ(Setting("ColorBalance"), "Cool");
    EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), kCoolDraft);
}

TEST_F(FavoriteListTest, ASettingDeletedWhileShownIsNeitherLoadedNorNamed) {
    SaveUserEntry(u"Short Lived", {{"ColorBalance", u"Warm"}});
    ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", kStandard), S_OK);
    RunDialog({[&](HWND dlg) {
                   // The entry goes from the store while the open list still offers its name, so
                   // the pick finds nothing to load. The settings and the chosen name must both
                   // stay as they were.
                   Kwpf::CUICmd_Favorite(&data_).Delete(u"Short Lived");
                   KwPlat::PickText(GetDlgItem(dlg, kList), u"Short Lived");
               },
               [&](HWND dlg) {
                   KwPlat::DrainMessages();
                   KwPlat::PressCancel(dlg);
               }});
    EXPECT_EQ(Setting("ColorBalance"), "Neutral");
    EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), kStandard);
}

// What a load shows and writes back when the rules change settings at the opening.
TEST_F(FavoriteListTest, RuleChangesOfALoadAreConfirmedAndWrittenBack) {
    // The answer decides only about the saved entry. When the paper goes from A4 to A5 at the
    // opening, the setting ends at A5 after OK and after Cancel alike; OK also writes A5 into
    // Mine, while Cancel leaves the entry's paper at its default mark. Changes to
    // PrintPositionBitmap and DocProp alone bring up no box, as these keys are not checked.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> changes;
        int answer;                  // the user's answer to the box, 0 when none is expected
        const char16_t* caption;     // the box's caption
        const char16_t* storedPaper; // "PaperSize" of "Mine" afterwards
    } cases[] = {
        {"user entry, OK", {{"PaperSize", "A5"}}, IDOK, u"Saved Settings Changed", u"A5"},
        {"user entry, Cancel", {{"PaperSize", "A5"}}, IDCANCEL, u"Saved Settings Changed", u"<default>"},
        {"unchecked only", {{"PrintPositionBitmap", "1"}, {"DocProp", "OPEN"}}, 0, nullptr, u"<default>"},
    };
    for (const Case& c : cases) {
        // Saved anew for each case with the colour balance alone, so an A5 written back by the OK
        // case does not reach the next.
        Kwpf::CUICmd_Favorite(&data_).Delete(u"Mine");
        SaveUserEntry(u"Mine", {{"ColorBalance", u"Warm"}});
        Set("PaperSize", "A4");
        KwPlat::ClearMessageBoxes();
        data_.openChanges = c.changes;
        // Queued before the load, because the box comes up while Choose is running.
        if (c.answer) KwPlat::QueueMessageBoxAnswer(c.answer);
        Choose(u"Mine");
        const auto boxes = KwPlat::GetMessageBoxes();
        if (c.caption) {
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxes[0].caption, c.caption) << c.name;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.name;
        }
        EXPECT_EQ(Setting("ColorBalance"), "Warm") << c.name;
        if (c.changes.front().first == "PaperSize") {
            EXPECT_EQ(Setting("PaperSize"), "A5") << c.name;
        }
        EXPECT_EQ(Stored(u"Mine", "PaperSize"), c.storedPaper) << c.name;
        EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), u"Mine") << c.name;
    }
}

// The box has another caption than for a user's entry, and no answer is queued for it. The setting
// follows the rule, while the built-in entry keeps its stored paper.
TEST_F(FavoriteListTest, RuleChangesOfAPredefinedSettingAreOnlyShown) {
    data_.openChanges = {{"PaperSize", "Letter"}};
    Set("PaperSize", "A4");
    Choose(kCoolDraft);
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Saved Settings");
    EXPECT_EQ(Setting("PaperSize"), "Letter");
    EXPECT_EQ(Stored(kCoolDraft, "PaperSize"), u"<default>");
}

TEST_F(FavoriteListTest, DefaultsForgetTheChosenSettingOnlyOnPclAndZrn) {
    struct Case {
        const char* pdl;
        const char16_t* afterwards;
    } cases[] = {{"PS", kCoolDraft}, {"PCL", u""}, {"ZRN", u""}};
    for (const Case& c : cases) {
        Set("PDLKind", c.pdl);
        // Named again for each driver, since the case before may have emptied it.
        ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", kCoolDraft), S_OK);
        // Made without a dialog: RestoreDefaults is called directly, so no list is open that could
        // fill the emptied name again.
        Kwpf::CButton_DefaultPaperOutput button(host_.get(), &data_, nullptr, "BTN_PaperOutputDefaults",
                                                "TAB_T003_PaperOutput");
        button.RestoreDefaults();
        EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), c.afterwards) << c.pdl;
    }
}

// On ZRN the defaults empty the name, and the open dialog then treats it like an empty name at the
// opening: it selects Standard and writes that name back. The stored name is therefore Standard
// here, not the empty text that the button alone leaves.
TEST_F(FavoriteListTest, AnEmptiedNameShowsTheDefaultEntryAgain) {
    Set("PDLKind", "ZRN");
    ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", kCoolDraft), S_OK);
    std::u16string before, after;
    RunDialog({[&](HWND dlg) {
                   before = Chosen(dlg, kList);
                   KwPlat::Click(GetDlgItem(dlg, kDefaults));
               },
               [&](HWND dlg) {
                   KwPlat::DrainMessages();
                   after = Chosen(dlg, kList);
                   KwPlat::PressCancel(dlg);
               }});
    EXPECT_EQ(before, kCoolDraft);
    EXPECT_EQ(after, kStandard);
    EXPECT_EQ(WideSetting("FavoriteCurrentSelName"), kStandard);
}

TEST(FavoriteKeys, SomeLoadedValuesAreNotChecked) {
    for (const char* feature : {"DocProp", "PrintPositionBitmap", "PJLOutputBin", "OpenAdvancedPaperSelection",
                                "PageLayout_Poster"}) {
        EXPECT_FALSE(Kwpf::IsCheckedFavoriteKey(feature)) << feature;
    }
    // The counterpart: without it, a function that returned false for every key would pass.
    EXPECT_TRUE(Kwpf::IsCheckedFavoriteKey("PaperSize"));
}

}  // namespace
