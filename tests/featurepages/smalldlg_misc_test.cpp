// Tab margin shift, form browsing and the name boxes, font sizes, creep, the fax tool's calls to
// the fax library, and the header and footer controls, each through its own object.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <kwplat/user.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "advanceddialogs/formfiles.h"
#include "advanceddialogs/headerfooter.h"
#include "advanceddialogs/statehandlers.h"
#include "controlfixture.h"
#include "controls/dspinfo.h"
#include "faxtab/faxtab.h"
#include "finishing/creep.h"
#include "testmachine.h"

namespace {

// The form and shift settings as a model that stores forms describes them.
const char kFormOverlay[] =
    "*Feature: FormBrowseFilter\n{\n    *OEMDataType: TEMPORARY\n    *rcNameID: RESDLL.StringRes.45070\n}\n"
    "*Feature: FormBrowseTitle\n{\n    *OEMDataType: TEMPORARY\n    *rcNameID: RESDLL.StringRes.45071\n}\n"
    "*Feature: FormFolder\n{\n    *MaxLength: 20\n}\n"
    "*Feature: FormName\n{\n    *MaxLength: 12\n}\n"
    "*Feature: FormOverlayName\n{\n    *OEMDataType: TEMPORARY\n    *InputType: Text\n    *DataType: STR(32)\n"
    "    *MaxLength: 12\n    *DefaultOption: \"\"\n}\n"
    "*Feature: TabMarginShift\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DataType: BYTE\n"
    "    *Option: NoShift\n    *Option: LetterTemplate\n    *Option: A4Template\n    *Option: Custom\n"
    "    *DefaultOption: NoShift\n}\n"
    "*Feature: Creep\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DataType: BYTE\n"
    "    *Option: Off\n    *Option: On\n    *DefaultOption: Off\n}\n";

class SmallDialogTest : public KwCtlTest::ControlFixture {
protected:
    // The overlay adds the form, shift and creep features that the tests below set. It is assigned
    // in the constructor, ahead of ControlFixture::SetUp.
    SmallDialogTest() { descriptionOverlay_ = kFormOverlay; }
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        KwPlat::ClearMessageBoxes();
        // The result is ignored on purpose of the test's repetition: after the first test the
        // folder may already exist, which is just as good.
        CreateDirectoryW(u"C:\\Forms", nullptr);
    }
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        ControlFixture::TearDown();
    }
    // Reads a text setting. Inside this fixture the name hides the Text(dialog, id) used by the
    // dialog tests, so a test that reads control texts needs another fixture or a qualified call.
    std::u16string Text(const std::string& feature) {
        std::u16string value;
        data_.GetOptionW(feature, value);
        return value;
    }
};

// ---- Tab margin shift -------------------------------------------------------------------------

TEST_F(SmallDialogTest, ShiftControlsAreUsableOnlyForACustomShift) {
    // One handler object serves all four values, so the state has to follow the current setting at
    // each call and not the one at construction.
    Kwpf::CCstHandler_TabMarginShift handler(data_.GetCstHandler(), &data_);
    for (const char* shift : {"NoShift", "LetterTemplate", "A4Template", "Custom"}) {
        SCOPED_TRACE(shift);
        ASSERT_EQ(data_.SetOptionString("TabMarginShift", shift), S_OK);
        // State 9 means dimmed. Comparing two conditions checks both directions: the three other
        // shifts must give 9, and Custom must give anything but 9.
        EXPECT_EQ(handler.GetFeatureState("Units") == 9, std::string(shift) != "Custom");
    }
    Kwpf::CCstHandler_CreepSettingUnits creep(data_.GetCstHandler(), &data_);
    ASSERT_EQ(data_.SetOptionString("Creep", "Off"), S_OK);
    EXPECT_EQ(creep.GetFeatureState("Units"), 9) << "the creep units are dimmed while creep is off";
    ASSERT_EQ(data_.SetOptionString("Creep", "On"), S_OK);
    EXPECT_NE(creep.GetFeatureState("Units"), 9);
}

// ---- Form files -------------------------------------------------------------------------------

TEST_F(SmallDialogTest, BrowsingStoresTheFolderAndTheNameWithoutExtension) {
    // Only the last extension is cut off, so Invoice.copy.frm gives Invoice.copy, which at 12
    // characters just fits the limit of FormName. The folder keeps its trailing backslash.
    const struct {
        const char* name;
        const char* button;
        const char* nameFeature;
        std::u16string file;
        std::u16string folder, stored;
        size_t messages;
    } cases[] = {
        {"background form", "BTN_D047_Browse", "FormName", u"C:\\Forms\\Invoice.copy.frm", u"C:\\Forms\\", u"Invoice.copy", 0},
        {"overlay", "BTN_D053_Browse", "FormOverlayName", u"C:\\Forms\\Logo.frm", u"C:\\Forms\\", u"Logo", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KwTest::WriteHostFile(KwPlat::MapPath(c.file), "form");
        // The button's name decides which name setting is filled: D047 writes FormName and D053
        // writes FormOverlayName. Both share FormFolder.
        Kwpf::CButton_BrowseForm button(host_.get(), &data_, nullptr, c.button, "DLG_D047_CreateBackgroundForm");
        // The answer is given ahead because Execute does not return until the file dialog is done.
        KwPlat::AnswerFileDialog(c.file);
        button.Execute();
        EXPECT_EQ(Text("FormFolder"), c.folder);
        EXPECT_EQ(Text(c.nameFeature), c.stored);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.messages);
    }
}

TEST_F(SmallDialogTest, ATooLongNameIsRefusedAndTheDialogReopens) {
    // Recognisable old values are stored first, so that a setting changed in spite of the cancel
    // would show.
    ASSERT_EQ(data_.SetOptionW("FormFolder", u"C:\\Old\\"), S_OK);
    ASSERT_EQ(data_.SetOptionW("FormName", u"Old"), S_OK);
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Forms\\AVeryLongFormName.frm"), "form");
    Kwpf::CButton_BrowseForm button(host_.get(), &data_, nullptr, "BTN_D047_Browse", "DLG_D047_CreateBackgroundForm");
    // The two answers are used up in order within one Execute: the first picks a name of 17
    // characters where 12 are allowed, and the second cancels the dialog that opens again after
    // the refusal.
    KwPlat::AnswerFileDialog(u"C:\\Forms\\AVeryLongFormName.frm");
    KwPlat::CancelFileDialog();
    button.Execute();
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 1u) << "the refusal is told";
    EXPECT_EQ(Text("FormFolder"), u"C:\\Old\\") << "a cancel after the refusal keeps both settings";
    EXPECT_EQ(Text("FormName"), u"Old");

    // The limits come from the overlay, 12 for the name and 20 for the folder. The folder is
    // counted with its trailing backslash and may have 21 characters: AFolderOfTwenty12 with "C:\"
    // and the backslash makes 21, and one more digit is refused. Two empty texts pass.
    const struct {
        std::u16string folder, name;
        bool accepted;
    } cases[] = {
        {u"", u"", true},
        {u"C:\\Forms\\", u"Invoice", true},
        {u"C:\\Forms\\", u"TwelveChars1", true},
        {u"C:\\Forms\\", u"ThirteenChars", false},
        {u"C:\\AFolderOfTwenty12\\", u"Invoice", true},   // 21: the folder may be one longer
        {u"C:\\AFolderOfTwenty123\\", u"Invoice", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(button.CheckLengths(c.folder, c.name), c.accepted);
    }
}

TEST_F(SmallDialogTest, AnEmptyFormNameIsRefusedOnlyOnZrnPrinters) {
    Kwpf::CEditBox_FormName box(host_.get(), &data_, nullptr, "EDT_D047_FormName");
    // The first element spells out the pair type because bare braces alone give the compiler
    // nothing to deduce it from. The box is built once, so the kind is looked up at each check.
    for (const auto& [kind, accepted] : {std::pair<const char*, bool>{"ZRN", false}, {"PS", true}, {"PCL", true}}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(data_.SetOptionString("PDLKind", kind), S_OK);
        EXPECT_EQ(box.IsTextAcceptable(u""), accepted);
    }
}

TEST(FontSize, TypedSizesAreCutDownToTheHalfPoint) {
    // Sizes are in tenths of a point, so a half point is 5 and the remainder is dropped: 107 gives
    // 105 and 129 gives 125, never the nearer 130. Multiples of 5 stay as they are.
    const std::pair<int, int> cases[] = {{107, 105}, {104, 100}, {105, 105}, {100, 100}, {129, 125}, {121, 120}};
    for (const auto& [typed, stored] : cases) EXPECT_EQ(Kwpf::RoundDownToHalfPoint(typed), stored) << typed;
}

// ---- Creep ------------------------------------------------------------------------------------

TEST_F(SmallDialogTest, CreepMarginLimitsAreRoundedOutwards) {
    ::CSpinEditBox_CreepMarginSize box(host_.get(), &data_, nullptr, "SPN_D078_CreepMarginSize");
    // The expected values hold for millimetres, so the unit is fixed before the limits are tried.
    ASSERT_EQ(data_.SetOptionString("Units", "Millimeter"), S_OK);
    // A limit moves 5 away from zero, so the range grows at both ends: 200 becomes 205 and -10
    // becomes -15. Zero has no outward side and stays 0.
    const std::pair<int, int> cases[] = {{200, 205}, {1, 6}, {0, 0}, {-10, -15}};
    for (const auto& [limit, rounded] : cases) EXPECT_EQ(box.RoundRangeLimit(limit), rounded) << limit;
}

// ---- Fax tool ---------------------------------------------------------------------------------

TEST_F(SmallDialogTest, TheFaxToolOpensThePhoneBookBeforeItsOwnAction) {
    const std::u16string path = KwPlat::GetDriverFolder() + u"kwdfax64.dll";
    {
        // The library is copied byte for byte into the driver folder, hence the binary mode. The
        // inner block closes the source file before the copy is loaded.
        std::ifstream in(KWTEST_DFAX_LIBRARY, std::ios::binary);
        KwTest::WriteHostFile(KwPlat::MapPath(path), std::string((std::istreambuf_iterator<char>(in)), {}));
    }
    // Windows keeps one instance per loaded path and counts its users. The test therefore sees the
    // same call log as the button, and its own reference keeps the library in memory after the
    // button is gone.
    HMODULE library = LoadLibraryW(path.c_str());
    ASSERT_NE(library, nullptr);
    // GetProcAddress returns a general function pointer; the step through void* lets it be cast to
    // the real signature without a warning about mismatched function types.
    auto calls = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "KwFaxStub_Calls")));
    auto clear = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "KwFaxStub_ClearCalls")));
    ASSERT_TRUE(calls && clear);
    // The log starts empty, so whatever is found in it later was called from here on.
    clear();
    {
        // The inner scope ends the button's life before the log is read and the library is freed.
        Kwpf::CButton_FaxExeTool button(host_.get(), &data_, nullptr, "BTN_T012_FaxExeTool", "TAB_T012_Fax");
        // The click is made up by hand and given straight to the button: the notification sits in
        // the high word, and control id and window handle are left 0.
        Kwpf::CMsgInfo msg(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0, nullptr);
        button.OnCommand(msg);
    }
    // The text is copied because the pointer leads into the library, which is unloaded further
    // down.
    const std::string log = calls();
    const size_t help = log.find("SetHelpFax ");
    const size_t book = log.find("uiPhonebook ");
    ASSERT_NE(help, std::string::npos) << log;
    ASSERT_NE(book, std::string::npos) << log;
    EXPECT_LT(help, book) << "the help file first, then the phone book";
    // "uiPhonebook " with its blank is 12 characters long, so this is the first character of the
    // argument. A line feed there would mean that the folder was empty.
    EXPECT_NE(log.substr(book + 12, 1), "\n") << "the phone book gets its folder";
    // Windows does not delete the file of a loaded library, so it is freed first. The deletion
    // then sets up the run without the library.
    FreeLibrary(library);
    DeleteFileW(path.c_str());
    // Without the library only the button's own action runs.
    Kwpf::CButton_FaxExeTool button(host_.get(), &data_, nullptr, "BTN_T012_FaxExeTool", "TAB_T012_Fax");
    Kwpf::CMsgInfo msg(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0, nullptr);
    button.OnCommand(msg);
}

// ---- Header and footer ------------------------------------------------------------------------

TEST(HeaderFooterColor, SwatchesOfTheSevenColoursElseBlack) {
    // Gray is not one of the seven colours, so it gets the same black as an empty option.
    const std::pair<const char*, COLORREF> cases[] = {
        {"Black", RGB(0, 0, 0)},        {"Red", RGB(255, 51, 0)},     {"Orange", RGB(255, 153, 51)},
        {"Yellow", RGB(255, 204, 0)},   {"Green", RGB(99, 137, 101)}, {"Blue", RGB(51, 102, 204)},
        {"Purple", RGB(141, 81, 147)},  {"Gray", RGB(0, 0, 0)},       {"", RGB(0, 0, 0)},
    };
    for (const auto& [option, color] : cases) EXPECT_EQ(Kwpf::GetHeaderFooterColor(option), color) << option;
}

TEST_F(SmallDialogTest, PositionNamesAndPrintedItemTexts) {
    Kwpf::CListBox_HFPrintedItems list(host_.get(), &data_, nullptr, "LST_D056_HFPrintedItems");
    // The option names put the side first and the shown texts put the edge first. Names are
    // matched exactly: the turned-round TopLeft is unknown and gives an empty text.
    const std::pair<const char*, std::u16string> positions[] = {
        {"LeftTop", u"Top Left"},       {"Top", u"Top Centre"},       {"RightTop", u"Top Right"},
        {"LeftBottom", u"Bottom Left"}, {"Bottom", u"Bottom Centre"}, {"RightBottom", u"Bottom Right"},
        {"TopLeft", u""},               {"", u""},
    };
    for (const auto& [option, text] : positions) EXPECT_EQ(list.GetPositionText(option), text) << option;
}

TEST_F(SmallDialogTest, AnEmptyFaceTakesTheDefaultAndAnUnknownFaceSelectsTheFirst) {
    // The installed faces are replaced by a fixed pair, so the indexes below do not depend on the
    // machine: Arial is 0 and Courier New is 1. ResetFonts at the end takes the replacement back.
    KwPlat::SetTrueTypeFaces(std::vector<KwPlat::TrueTypeFace>{{u"Arial", u"Arial"}, {u"Courier New", u"Courier New"}});
    ASSERT_EQ(data_.SetOptionW("HFFont", u""), S_OK);
    Kwpf::CDspInfo_HFFont binding(&data_, nullptr);
    // Binding the feature is what writes the default: the setting itself turns from empty to
    // Arial, not just the display.
    ASSERT_TRUE(binding.SetFeature("HFFont"));
    EXPECT_EQ(Text("HFFont"), u"Arial") << "the first display fills an empty face";
    // The titles of entries 0 and 1 are read next, so the test stops here if the list is shorter.
    ASSERT_GE(binding.GetOptionCount(), 2u);
    EXPECT_EQ(binding.GetOptionTitle(0), u"Arial");
    EXPECT_EQ(binding.GetOptionTitle(1), u"Courier New");
    ASSERT_TRUE(binding.ChangeOption(nullptr, 1));
    EXPECT_EQ(Text("HFFont"), u"Courier New");
    ASSERT_EQ(data_.SetOptionW("HFFont", u"No Such Face"), S_OK);
    // The setting was changed behind the binding's back, so it has to be read again. Unlike an
    // empty face, an unknown one is not overwritten; only the selection falls back to the first
    // entry.
    binding.ReadValue();
    EXPECT_EQ(binding.GetCurrentIndex(), 0u);
    EXPECT_EQ(Text("HFFont"), u"No Such Face") << "the setting keeps its own text";
    KwPlat::ResetFonts();
}

}  // namespace

namespace {

// The header-and-footer dialog through the scripted user.
class HeaderFooterDialogTest : public KwCtlTest::ControlFixture {
protected:
    // Plays a double click on one row of a list box, with the row counted from 0 at the top of an
    // unscrolled list whose rows are equally high.
    static void DoubleClickRow(HWND list, int row) {
        const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        // The point lies 2 pixels in and 1 pixel below the upper edge of the row. With rows 16
        // high, row 2 is hit at y = 33.
        const LPARAM at = MAKELPARAM(2, row * height + 1);
        SendMessageW(list, WM_LBUTTONDOWN, 0, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
        // In a real double click the second press arrives as WM_LBUTTONDBLCLK in place of another
        // WM_LBUTTONDOWN, and a release follows each press.
        SendMessageW(list, WM_LBUTTONDBLCLK, 0, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
        KwPlat::DrainMessages();
    }
};

TEST_F(HeaderFooterDialogTest, DoubleClickTogglesWhatIsPrinted) {
    const struct {
        const char* name;
        bool mayChange;
        const char* before;
        const char* after;
    } cases[] = {
        {"on", true, "Off", "On"},
        {"off again", true, "On", "Off"},
        {"without permission", false, "Off", "Off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is set up anew for every case because the permission to change settings comes
        // from it.
        UseHost(1, c.mayChange);
        ASSERT_EQ(data_.SetOptionString("HFUserNameToPrint", c.before), S_OK);
        RunDialog("DLG_D056_HeaderFooter", {[&](HWND dialog) {
                      // Row 0 is the user name, the item whose setting is compared after the
                      // dialog closes.
                      DoubleClickRow(GetDlgItem(dialog, 4562), 0);
                      // OK is pressed in the case without permission too, so the unchanged Off
                      // there is not the result of a cancel.
                      KwPlat::PressOk(dialog);
                  }});
        EXPECT_EQ(Setting("HFUserNameToPrint"), c.after);
    }
}

TEST_F(HeaderFooterDialogTest, ControlsShowFaceSizeStylesAndNoPositionTexts) {
    ASSERT_EQ(data_.SetOptionW("HFFont", u""), S_OK);
    RunDialog("DLG_D056_HeaderFooter", {[&](HWND dialog) {
                  // These six controls must stay empty, so no position text is shown in them.
                  for (int id : {4572, 4573, 4574, 4575, 4576, 4577}) EXPECT_EQ(Text(dialog, id), u"") << id;
                  for (int id : {4567, 4568}) {
                      HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog, id), WM_GETFONT, 0, 0));
                      ASSERT_NE(font, nullptr);
                      LOGFONTW logFont{};
                      ASSERT_NE(GetObjectW(font, sizeof(logFont), &logFont), 0);
                      EXPECT_EQ(logFont.lfWeight, FW_BOLD);
                      // Both controls are bold, but only 4568 is italic as well. lfItalic is a
                      // byte, so it is turned into a bool before the comparison.
                      EXPECT_EQ(logFont.lfItalic != 0, id == 4568);
                  }
                  KwPlat::PressCancel(dialog);
              }});
}

}  // namespace
