// The sample's small dialogs through the scripted user: the tab margin shift, the font setup
// box in half points, creep's paper-type switch; the form browse button's file-dialog flags
// and the output tray text's choice of tray.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "advanceddialogs/formfiles.h"
#include "base/strutil.h"
#include "controlfixture.h"
#include "papertab/outputbin.h"
#include "testmachine.h"

namespace {

// Control ids of the three dialogs played below. They have to match the dialog descriptions, since
// GetDlgItem finds the controls by them.
constexpr int kShiftChoice = 4601, kShiftValue = 4603, kShiftUnit = 4605, kShiftMillimeters = 4607;
constexpr int kShiftInches = 4608;
constexpr int kFontSize = 4621;
constexpr int kCreepPaperType = 4633;
constexpr int kCreepSize = 4635, kCreepMillimeters = 4641;

// EnumChildWindows callback that notes each child in the window handle whose address the caller
// passed. It goes on to the end by returning TRUE, so the last child is the one that remains.
BOOL CALLBACK LastChild(HWND child, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = child;
    return TRUE;
}

// Finds the box inside a combo in which a person types. A combo with an edit field and no other
// child window gives that field; one without children gives null.
HWND EditOf(HWND combo) {
    HWND edit = nullptr;
    EnumChildWindows(combo, &LastChild, reinterpret_cast<LPARAM>(&edit));
    return edit;
}

// A suite of its own named as the sample dialog fixture of the other files: a namespace of its own
// keeps the two apart when the folder is compiled as one file.
namespace smalldialogs {

using SampleDialogTest = KwCtlTest::ControlFixture;

// ---- Tab margin shift -------------------------------------------------------------------------

TEST_F(SampleDialogTest, TheShiftFollowsItsTemplateAndOnlyACustomShiftCanBeTyped) {
    // The rows build on one another, because each dialog is closed with OK and the next one starts
    // from what it stored. "Custom" itself sets no value: it keeps the 0 left by "No Shift" the
    // first time and the 127 of the A4 template the second time.
    const struct {
        const char* option;
        const char16_t* item;
        const char* value;  // the stored shift afterwards
        const char* units;  // the units afterwards
        bool usable;        // value box, units and unit text
    } cases[] = {
        {"LetterTemplate", u"Letter Tab Template", "127", "Inches", false},
        {"NoShift", u"No Shift", "0", "Inches", false},
        {"Custom", u"Custom", "0", "Inches", true},
        // The A4 template turns the units to millimetres, as the Letter one turned them to inches.
        {"A4Template", u"A4 Tab Template", "127", "Millimeter", false},
        {"Custom again", u"Custom", "127", "Millimeter", true},
    };
    // Starting in millimetres makes the "Inches" of the first row a change that the Letter
    // template must have made.
    ASSERT_EQ(data_.SetOptionString("Units", "Millimeter"), S_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // The states are collected while the dialog is open and compared after it has closed, when
        // its windows no longer exist.
        bool valueEnabled = false, unitsEnabled = false, textEnabled = false, inchesChecked = false;
        RunDialog("DLG_D046_TabMarginShift", {[&](HWND dialog) {
                                                  KwPlat::PickText(GetDlgItem(dialog, kShiftChoice), c.item);
                                              },
                                              [&](HWND dialog) {
                                                  // What the choice in the first step posted is
                                                  // handled before the controls are asked for their
                                                  // state.
                                                  KwPlat::DrainMessages();
                                                  valueEnabled = IsWindowEnabled(GetDlgItem(dialog, kShiftValue));
                                                  unitsEnabled = IsWindowEnabled(GetDlgItem(dialog, kShiftMillimeters));
                                                  textEnabled = IsWindowEnabled(GetDlgItem(dialog, kShiftUnit));
                                                  inchesChecked = SendMessageW(GetDlgItem(dialog, kShiftInches),
                                                                               BM_GETCHECK, 0, 0) == BST_CHECKED;
                                                  // OK and not Cancel, since the next row depends on
                                                  // the stored values.
                                                  KwPlat::PressOk(dialog);
                                              }});
        EXPECT_EQ(Setting("TabMarginShiftValue"), c.value);
        EXPECT_EQ(Setting("Units"), c.units);
        EXPECT_EQ(valueEnabled, c.usable);
        EXPECT_EQ(unitsEnabled, c.usable);
        EXPECT_EQ(textEnabled, c.usable);
        // The radio button has to agree with the stored units even in the rows where the unit
        // controls are disabled.
        EXPECT_EQ(inchesChecked, std::string(c.units) == "Inches");
    }
}

// ---- Font setup -------------------------------------------------------------------------------

TEST_F(SampleDialogTest, FontSizesAreKeptInHalfPointsWithTheUsersSeparator) {
    // Sizes are cut down to the half point below: 10.7 becomes 10.5, and 12.3 becomes 12 and not
    // 12.5. The stored text keeps the user's separator, so "10,7" is stored as "10,5". A size out
    // of range or not a number brings one message and the old 10 stays.
    const struct {
        const char* name;
        const char16_t* separator;
        const char16_t* typed;
        const char* stored;
        size_t messages;
    } cases[] = {
        {"down to the half point", u".", u"10.7", "10.5", 0},
        {"down to the point", u".", u"12.3", "12", 0},
        {"a whole size", u".", u"9", "9", 0},
        {"comma", u",", u"10,7", "10,5", 0},
        {"below the smallest", u".", u"0", "10", 1},
        {"above the largest", u".", u"80", "10", 1},
        {"not a number", u".", u"1x", "10", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KwPlat::ClearMessageBoxes();
        ASSERT_EQ(data_.SetOptionW("DecimalComma", c.separator), S_OK);
        // Set anew for each row, because 10 is the size a refused entry must fall back to and the
        // row before may have stored another.
        ASSERT_EQ(data_.SetOptionString("FontSetupNotAppFontSize", "10"), S_OK);
        std::vector<std::u16string> entries;
        std::u16string shown;
        RunDialog("DLG_D054_FontSetup", {[&](HWND dialog) {
                                             HWND combo = GetDlgItem(dialog, kFontSize);
                                             entries = KwCtlTest::ComboEntries(combo);
                                             // The text goes into the edit field inside the combo,
                                             // as typing on the keyboard would.
                                             KwPlat::TypeText(EditOf(combo), c.typed);
                                             // Moving the focus to the OK button ends the typing
                                             // without pressing the button, so the check tested
                                             // here is the one made on leaving the box.
                                             SetFocus(GetDlgItem(dialog, IDOK));
                                         },
                                         [&](HWND dialog) {
                                             KwPlat::DrainMessages();
                                             shown = Text(dialog, kFontSize);
                                             KwPlat::PressCancel(dialog);
                                         }});
        // The dialog was closed with Cancel, so a new size found here was already stored when the
        // box was left.
        EXPECT_EQ(Setting("FontSetupNotAppFontSize"), c.stored);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.messages);
        EXPECT_EQ(shown, Kwpf::Utf8ToWString(c.stored)) << "the box shows what is kept";
        // The list is expected to offer the half point after 10 in the row's own separator: "10.5"
        // with a point and "10,5" with a comma.
        const std::u16string half = std::u16string(u"10") + c.separator + u"5";
        EXPECT_NE(std::find(entries.begin(), entries.end(), half), entries.end()) << "the list uses the separator";
    }
    // The last rows leave a message in the record, which would otherwise be carried into the next
    // test.
    KwPlat::ClearMessageBoxes();
}

// ---- Creep ------------------------------------------------------------------------------------

TEST_F(SampleDialogTest, ThePaperTypeChoosesItsStoredCreepSize) {
    ASSERT_EQ(data_.SetOptionInt("NormalPaperCreepSize", 20), S_OK);
    ASSERT_EQ(data_.SetOptionInt("ThickPaperCreepSize", 35), S_OK);
    // 50 is neither of the two stored sizes, so the first row can only pass if choosing the paper
    // type really copies its size over.
    ASSERT_EQ(data_.SetOptionInt("CreepSize", 50), S_OK);
    // With creep on, so that the units may be chosen.
    ASSERT_EQ(data_.SetOptionString("Creep", "On"), S_OK);
    // Sizes are stored in hundredths of a millimetre, so 35 is shown as "0.35". Thick paper comes
    // a second time to show that switching away and back does not lose its stored size.
    const struct {
        const char16_t* type;
        const char* size;
        const char16_t* shown;  // by the creep size box, in millimetres
    } cases[] = {{u"Thick Paper", "35", u"0.35"}, {u"Normal Paper", "20", u"0.20"}, {u"Thick Paper", "35", u"0.35"}};
    for (const auto& c : cases) {
        bool boxShown = false;
        std::u16string shown;
        RunDialog("DLG_D078_CreepSettings", {[&](HWND dialog) {
                                                 // The units are chosen before the paper type, so the
                                                 // size is displayed in millimetres whatever unit the
                                                 // dialog opened with.
                                                 KwPlat::Click(GetDlgItem(dialog, kCreepMillimeters));
                                                 KwPlat::DrainMessages();
                                                 KwPlat::PickText(GetDlgItem(dialog, kCreepPaperType), c.type);
                                             },
                                             [&](HWND dialog) {
                                                 KwPlat::DrainMessages();
                                                 // The dialog's own creep box, not one of a sample
                                                 // dialog that shares its name.
                                                 HWND box = GetDlgItem(dialog, kCreepSize);
                                                 // The box may be absent, so the handle is tested
                                                 // first and a missing box counts as not shown.
                                                 boxShown = box && IsWindowVisible(box);
                                                 shown = Text(dialog, kCreepSize);
                                                 KwPlat::PressOk(dialog);
                                             }});
        EXPECT_EQ(Setting("CreepSize"), c.size);
        EXPECT_TRUE(boxShown) << "the creep size box is shown";
        EXPECT_EQ(shown, c.shown);
    }
}

// ---- Form browse flags ------------------------------------------------------------------------

// The flags the browse button gave the file dialog it showed, on a system of this version.
unsigned BrowseFlags(Kwpf::CSystemUIInfo* host, Kwpf::IDataMgr* data, const char* button) {
    // Old answers and records go first, so the count below covers this one button.
    KwPlat::ClearAnswers();
    Kwpf::CButton_BrowseForm browse(host, data, nullptr, button, "DLG_D053_FormOverlay");
    // The answer has to be queued before Execute, because the dialog is opened and answered within
    // that call.
    KwPlat::CancelFileDialog();
    browse.Execute();
    const std::vector<KwPlat::FileDialogRecord> shown = KwPlat::GetFileDialogs();
    // If there was not exactly one dialog, all bits are set. No expected combination equals that,
    // even with the read-only bit masked out, so the comparison fails instead of reading a record
    // that is not there.
    return shown.size() == 1 ? shown[0].flags : 0xFFFFFFFFu;
}

// These are the bits of the Windows OFN_HIDEREADONLY, OFN_PATHMUSTEXIST and OFN_FILEMUSTEXIST
// flags.
constexpr unsigned kHideReadOnly = 0x4, kPathMustExist = 0x800, kFileMustExist = 0x1000;

TEST_F(SampleDialogTest, BrowseFlagsDependOnTheForm) {
    // Both buttons ask for an existing folder, but only the second insists on an existing file;
    // the first one accepts a new name.
    const struct {
        const char* button;
        unsigned flags;
    } cases[] = {{"BTN_D047_Browse", kPathMustExist}, {"BTN_D053_Browse", kPathMustExist | kFileMustExist}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Whether read-only files are hidden depends on the system (below).
        EXPECT_EQ(BrowseFlags(host_.get(), &data_, c.button) & ~kHideReadOnly, c.flags);
        // BrowseFlags clears the record when it starts and not when it ends, so the dialog it has
        // just shown can still be examined here.
        const std::vector<KwPlat::FileDialogRecord> shown = KwPlat::GetFileDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, u"Select a Form File");
        // The filter is a list of name and pattern pairs, so two strings are a single file type.
        ASSERT_EQ(shown[0].filter.size(), 2u);
        EXPECT_EQ(shown[0].filter[1], u"*.frm") << "the pattern is the filter's own name";
    }
    KwPlat::ClearAnswers();
}

// The system's version is read once a process, so each system is played in a process of its own.
TEST_F(SampleDialogTest, BeforeVistaTheBrowseDialogAlsoHidesReadOnlyFiles) {
    // In this style Google Test starts the test program again for each death test instead of only
    // forking it. The child therefore has not yet read a system version of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child process and reports by exit code, since an expectation that failed there
    // would not reach the parent: 0 for the wanted flags and 1 for others.
    const auto onSystem = [&](unsigned major, unsigned minor, const char* button, unsigned wanted) {
        // The version must be set before the first browse dialog, because later changes would come
        // after it has been read.
        KwPlat::SetWindowsVersion(major, minor, major == 10 ? 19045 : 2600);
        // Leaves at once without running destructors or exit handlers, so nothing that happens
        // during clean-up can alter the exit code.
        std::_Exit(BrowseFlags(host_.get(), &data_, button) == wanted ? 0 : 1);
    };
    // On version 5.1 the read-only bit is added to the flags of the test above, so the first
    // button gives 0x804 there and 0x800 on version 10.
    const struct {
        unsigned major, minor;
        const char* button;
        unsigned flags;
    } cases[] = {
        {5, 1, "BTN_D047_Browse", kPathMustExist | kHideReadOnly},
        {5, 1, "BTN_D053_Browse", kPathMustExist | kFileMustExist | kHideReadOnly},
        {10, 0, "BTN_D047_Browse", kPathMustExist},
        {10, 0, "BTN_D053_Browse", kPathMustExist | kFileMustExist},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " on " + std::to_string(c.major) + "." + std::to_string(c.minor));
        EXPECT_EXIT(onSystem(c.major, c.minor, c.button, c.flags), testing::ExitedWithCode(0), "");
    }
}

// ---- Output tray text -------------------------------------------------------------------------

// The output method the tray rule reads, as a model with output methods describes it.
const char kOutputMethods[] =
    "*Feature: OutputMethod\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DataType: BYTE\n"
    "    *Option: None\n    *Option: LargeStack\n    *Option: FaceDown\n    *Option: Top\n"
    "    *DefaultOption: None\n}\n"
    "*Dialog: DLG_D990_TrayText\n{\n    *StaticTextDescription: TXT_T016_OutputBin\n    {\n"
    "        *Feature: OutputBin\n    }\n}\n";

// Extends the sample description by an output method feature and by a dialog with the tray text,
// the two things the control under test looks up.
class OutputTrayTextTest : public KwCtlTest::ControlFixture {
protected:
    OutputTrayTextTest() { descriptionOverlay_ = kOutputMethods; }
};

TEST_F(OutputTrayTextTest, EachRefreshLetsTheRuleChooseTheTray) {
    // The first two rows start on the tray that the rule does not want, so a refresh must change
    // the setting. The last two must leave it alone, once because it already fits and once because
    // the tray does not exist.
    const struct {
        const char* name;
        const char* finisher;
        const char* method;
        const char* before;
        const char* after;
    } cases[] = {
        {"face down without a finisher", "None", "FaceDown", "TopTray", "CenterTray"},
        {"top with a finisher", "AFinisher", "Top", "CenterTray", "TopTray"},
        {"already the rule's tray", "AFinisher", "Top", "TopTray", "TopTray"},
        // The rule's tray is none this printer has: the setting stays.
        {"a tray the printer lacks", "AFinisher", "LargeStack", "CenterTray", "CenterTray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(data_.SetOptionString("Finisher", c.finisher), S_OK);
        ASSERT_EQ(data_.SetOptionString("OutputMethod", c.method), S_OK);
        ASSERT_EQ(data_.SetOptionString("OutputBin", c.before), S_OK);
        // A new control is made for each row, so nothing it remembered from the row before can
        // influence the choice. It works without a window here: its parent is null and Refresh is
        // called directly.
        Kwpf::CStaticText_OutputBin text(host_.get(), &data_, nullptr, "TXT_T016_OutputBin", "DLG_D990_TrayText");
        ASSERT_TRUE(text.Initialize(nullptr));
        Kwpf::CMsgInfo msg(Kwpf::WM_DSP_REFRESH, 0, 0, nullptr);
        // The refresh does more than redraw the text: it writes the tray chosen by the rule into
        // the OutputBin setting, and that is what is compared.
        text.Refresh(msg);
        EXPECT_EQ(Setting("OutputBin"), c.after);
    }
}

}  // namespace smalldialogs
}  // namespace

namespace {

// ---- The colour-profile sheet -----------------------------------------------------------------

using ProfileSheetTest = KwCtlTest::ControlFixture;

TEST_F(ProfileSheetTest, TheSheetShowsTheProfilePageAndKeepsItsChoiceOnOk) {
    constexpr int kProfileFiles = 4652, kMonitorProfile = 4654;
    // Both ways of closing are played with the same steps, and "Off" is restored before each. The
    // dialog's result must tell them apart, and the stored choice is compared after OK.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ASSERT_EQ(data_.SetOptionString("ProFileSettings", "Off"), S_OK);
        std::vector<std::u16string> monitorEntries;
        const INT_PTR result = RunDialog("DLG_D080_ColorProfiles", {[&](HWND sheet) {
                                             HWND page = KwPlat::FindControl(sheet, kProfileFiles);
                                             // Finding the radio button is the proof that the page
                                             // was created inside the sheet. The steps below need
                                             // it, so a missing page ends this one.
                                             ASSERT_NE(page, nullptr) << "the sheet shows the profile page";
                                             KwPlat::Check(page, true);
                                             KwPlat::DrainMessages();
                                             // The entries are copied before the sheet closes,
                                             // after the switch to profile files has been handled.
                                             monitorEntries = KwCtlTest::ComboEntries(
                                                 KwPlat::FindControl(sheet, kMonitorProfile));
                                             ok ? KwPlat::PressOk(sheet) : KwPlat::PressCancel(sheet);
                                         }});
        EXPECT_EQ(result, ok ? IDOK : IDCANCEL);
        // No profile file is stored in this test, so the list has just its two fixed entries and
        // no file name as a third.
        EXPECT_EQ(monitorEntries, (std::vector<std::u16string>{u"None", u"Profile File"}));
        if (ok) {
            EXPECT_EQ(Setting("ProFileSettings"), "ICCFile");
        }
    }
}

}  // namespace
