// The special-pages controls through the scripted user: the list built from the model with the
// model's selection, each button enabled by its test, Delete and Delete All with their question,
// Undo, the moves, the focus moves after them, the block written after each change, and the
// dialog a double click opens.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <win/mouseinput.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "specialpages/splistmodel.h"
#include "specialpages/sprecords.h"
#include "specialpages/sptabcontrols.h"

namespace KwCtlTest {
namespace {

using Kwpf::CSPElement;

// The tests keep the special-pages setting in memory only, so that no test sees another's list.
const char kSptabcontrolsOverlay[] = R"(
*Feature: SpecialPagesSummary
{
    *OEMDataType: TEMPORARY
    *DataType: BYTE(8283)
}
)";

// The special pages dialog of the sample holds the controls under their dialog names.
const std::string kSptabcontrolsSamples = "DLG_D045_SpecialPages";
// Child window ids that the tests pass to GetDlgItem. They have to agree with the ids the sample
// dialog gives its controls, or the lookups find no window.
constexpr int kSptabcontrolsList = 60430, kEdit = 60433, kDelete = 60434, kDeleteAll = 60435, kFront = 60431, kEnd = 60432,
              kUndo = 60436, kAddInserts = 60440, kAddExceptions = 60442, kInsertsPicture = 60439, kHelp = 60443;

std::unique_ptr<CSPElement> Cover() {
    return std::make_unique<Kwpf::CSP_CoverElement>("FrontOnly", "A4", "White", "Plain", "Blank", "Off", "Millimeter",
                                                    2970, 2100, Kwpf::SP_KIND_FRONT_COVER, 0);
}
// The paper type is a parameter because Stored() prints it after the page: Insert(3) reads back as
// "I3Plain" and Insert(3, "Bond") as "I3Bond", which tells two inserts of one page apart.
std::unique_ptr<CSPElement> Insert(int page, const std::string& type = "Plain") {
    return std::make_unique<Kwpf::CSP_InsertElement>("After", "A4", "White", type, "Off", "Millimeter", 1, page, 2970,
                                                     2100, 0);
}
// Covers the pages first to last; Exception(8, 8) is an exception for a single page.
std::unique_ptr<CSPElement> Exception(int first, int last) {
    return std::make_unique<Kwpf::CSP_ExceptionElement>("A4", "White", "Plain", "Millimeter", 2970, 2100, "Off", first,
                                                        last, 0);
}

// Each test follows one path: Seed() puts elements into data_ and the tab's shared list, RunDialog
// lets the controls work on them, and Stored() reads data_ back through a list of its own. The
// shared list outlives a single test, so it is emptied both before and after.
class SPTabControls : public ControlFixture {
protected:
    // Set in the constructor because gtest constructs the fixture before it calls SetUp, so the
    // value is already there when the base SetUp runs.
    SPTabControls() { descriptionOverlay_ = kSptabcontrolsOverlay; }
    void SetUp() override {
        ControlFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so its failure has
        // to be checked here before the list is used.
        if (HasFatalFailure()) return;
        ASSERT_NE(List(), nullptr);
        List()->Clear();
        KwPlat::ClearMessageBoxes();
    }
    // gtest calls TearDown even after a fatal failure in SetUp, so the list may be null here. The
    // list and the recorded message boxes are cleared before the base class takes down its part.
    void TearDown() override {
        if (List()) List()->Clear();
        KwPlat::ClearMessageBoxes();
        ControlFixture::TearDown();
    }
    // Hands out the same list object that the tab's controls use; what a test changes through this
    // pointer is what the dialog sees.
    static Kwpf::CSP_ListViewDisplayInfo* List() { return Kwpf::GetTabSpecialPages(); }

    // Stores the elements and loads the list as the tab does when it becomes active, with the
    // given rows selected.
    void Seed(std::vector<std::unique_ptr<CSPElement>> elements, std::vector<size_t> selected = {}) {
        // The first load ties the list to data_ before its elements are replaced. After the write,
        // the list is cleared and loaded again, so the dialog starts from elements that have been
        // through the setting and not from the objects the test built.
        List()->Clear();
        List()->LoadFromSetting(&data_);
        List()->Elements().clear();
        for (auto& element : elements) List()->Elements().push_back(std::move(element));
        // A fatal assertion needs a function returning void, and it leaves Seed() alone; the
        // calling test goes on.
        ASSERT_TRUE(Kwpf::WriteSpecialPagesList(&data_, List()));
        List()->Clear();
        List()->LoadFromSetting(&data_);
        List()->SetModified(true);
        // Every element is first set to unselected, so whatever selection the load left cannot mix
        // with the rows asked for.
        for (const auto& element : List()->Elements()) element->SetSelectState(Kwpf::SP_SELECT_NONE);
        // Rows count from 0 in the order of the reloaded list and are not range checked, so each
        // must be below the number of seeded elements.
        for (size_t row : selected) List()->Elements()[row]->SetSelectState(Kwpf::SP_SELECT_SELECTED);
    }
    // The stored list as the kinds and pages of its elements ("I3" an insert after page 3).
    std::vector<std::string> Stored() {
        // A separate list object is loaded so that the result shows what was written to data_,
        // whatever the shared list holds at that moment.
        Kwpf::CSP_ListViewDisplayInfo reader;
        reader.LoadFromSetting(&data_);
        std::vector<std::string> seen;
        for (const auto& e : reader.GetElements()) {
            // An insert gives its page and paper type, an exception just its first page:
            // Exception(5, 6) becomes "E5", so a changed last page would not show. An unexpected
            // kind becomes "?", which makes the comparison with the expected strings fail.
            switch (e->GetKind()) {
            case Kwpf::SP_KIND_FRONT_COVER: seen.push_back("F"); break;
            case Kwpf::SP_KIND_INSERT: seen.push_back("I" + std::to_string(e->GetInsertPage()) + e->GetPaperType()); break;
            case Kwpf::SP_KIND_EXCEPTION: seen.push_back("E" + std::to_string(e->GetFirstPage())); break;
            default: seen.push_back("?");
            }
        }
        return seen;
    }
    static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
    static int Lines(HWND dlg) { return static_cast<int>(SendMessageW(GetDlgItem(dlg, kSptabcontrolsList), LVM_GETITEMCOUNT, 0, 0)); }
    // LVM_GETITEMSTATE returns the state bits picked by the mask in its last argument, here the
    // selected bit.
    static bool LineSelected(HWND dlg, int line) {
        return (SendMessageW(GetDlgItem(dlg, kSptabcontrolsList), LVM_GETITEMSTATE, static_cast<WPARAM>(line), LVIS_SELECTED) &
                LVIS_SELECTED) != 0;
    }
};

using Strings = std::vector<std::string>;

// Rows 0 to 3 are the cover, two inserts for page 3 and an exception. Each case selects some rows
// and checks the list's selection and the state of every button.
TEST_F(SPTabControls, ButtonsFollowTheSelection) {
    struct Case {
        const char* name;
        std::vector<size_t> selected;
        bool edit, remove, front, end;
    };
    // Edit wants a single kind, so the cover with an insert disables it while Delete stays
    // enabled. The moves depend on neighbours of the same page: row 1 has row 2 behind it and can
    // go to the end, and row 2 has row 1 before it and can go to the front.
    const Case cases[] = {
        {"nothing", {}, false, false, false, false},
        {"the cover", {0}, true, true, false, false},
        {"an insert", {1}, true, true, false, true},
        {"a cover and an insert", {0, 1}, false, true, false, false},
        {"the second insert of a page", {2}, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CSPElement>> elements;
        elements.push_back(Cover());
        elements.push_back(Insert(3));
        elements.push_back(Insert(3, "Bond"));
        elements.push_back(Exception(5, 6));
        // The list is seeded again for each case, so no selection carries over from the previous
        // dialog.
        Seed(std::move(elements), c.selected);
        RunDialog(kSptabcontrolsSamples, {[&](HWND dlg) {
                      KwPlat::DrainMessages();
                      EXPECT_EQ(Lines(dlg), 4);
                      for (int line = 0; line < 4; ++line) {
                          const bool chosen =
                              std::find(c.selected.begin(), c.selected.end(), static_cast<size_t>(line)) !=
                              c.selected.end();
                          EXPECT_EQ(LineSelected(dlg, line), chosen) << line;
                      }
                      EXPECT_EQ(Enabled(dlg, kEdit), c.edit);
                      EXPECT_EQ(Enabled(dlg, kDelete), c.remove);
                      // Delete All depends on the list having elements and not on the selection,
                      // so it is expected in every case, including the one with nothing selected.
                      EXPECT_TRUE(Enabled(dlg, kDeleteAll));
                      EXPECT_EQ(Enabled(dlg, kFront), c.front);
                      EXPECT_EQ(Enabled(dlg, kEnd), c.end);
                      EXPECT_TRUE(Enabled(dlg, kAddInserts));
                      EXPECT_TRUE(Enabled(dlg, kAddExceptions));
                      KwPlat::PressCancel(dlg);
                  }});
    }
}

// Row 0, the insert, is selected in every case. A declined question must leave both the list and
// the setting as they were. Delete leaves the exception behind and the focus off Undo; Delete All
// empties the list and the focus moves to Undo.
TEST_F(SPTabControls, DeleteAsksFirstWritesTheListAndHandsTheFocusToUndo) {
    struct Case {
        const char* name;
        int button;
        int answer;
        Strings stored;
        bool focusOnUndo;
    };
    const Case cases[] = {
        {"delete, declined", kDelete, IDNO, {"I3Plain", "E5"}, false},
        {"delete", kDelete, IDYES, {"E5"}, false},
        {"delete all, declined", kDeleteAll, IDNO, {"I3Plain", "E5"}, false},
        {"delete all", kDeleteAll, IDYES, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check below expects exactly one message box, so the boxes recorded for the previous
        // case must be gone.
        KwPlat::ClearMessageBoxes();
        std::vector<std::unique_ptr<CSPElement>> elements;
        elements.push_back(Insert(3));
        elements.push_back(Exception(5, 6));
        Seed(std::move(elements), {0});
        bool focusOnUndo = false;
        int lines = -1;
        RunDialog(kSptabcontrolsSamples, {[&](HWND dlg) {
                      // The answer is queued before the click because the question comes up while
                      // the click is being handled.
                      KwPlat::QueueMessageBoxAnswer(c.answer);
                      KwPlat::Click(GetDlgItem(dlg, c.button));
                      KwPlat::DrainMessages();
                      // The line count and the focus are taken while the dialog is open; its
                      // windows are gone once OK has closed it.
                      lines = Lines(dlg);
                      focusOnUndo = GetFocus() == GetDlgItem(dlg, kUndo);
                      KwPlat::PressOk(dlg);
                  }});
        ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
        // The low four bits of a message box style hold the button set; the mask drops the icon
        // and default button bits.
        EXPECT_EQ(KwPlat::GetMessageBoxes()[0].style & 0xF, static_cast<unsigned>(MB_YESNO));
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(lines, static_cast<int>(c.stored.size()));
        EXPECT_EQ(focusOnUndo, c.focusOnUndo);
    }
}

// Nothing is selected, since Delete All needs no selection. Emptying the list enables Undo and
// disables Delete All; Undo then brings both lines back, and the stored list must match the seeded
// one in content and order.
TEST_F(SPTabControls, UndoBringsTheListBackAndTheFocusGoesToHelp) {
    std::vector<std::unique_ptr<CSPElement>> elements;
    elements.push_back(Insert(3));
    elements.push_back(Exception(5, 6));
    Seed(std::move(elements));
    RunDialog(kSptabcontrolsSamples, {[&](HWND dlg) {
                  KwPlat::QueueMessageBoxAnswer(IDYES);
                  KwPlat::Click(GetDlgItem(dlg, kDeleteAll));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Lines(dlg), 0);
                  EXPECT_TRUE(Enabled(dlg, kUndo));
                  EXPECT_FALSE(Enabled(dlg, kDeleteAll));
                  KwPlat::Click(GetDlgItem(dlg, kUndo));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Lines(dlg), 2);
                  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kHelp));
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_EQ(Stored(), (Strings{"I3Plain", "E5"}));
}

// Both inserts belong to page 3 and differ in paper type alone. The second one, Bond, is selected
// and moved to the front, so the stored order turns from Plain, Bond to Bond, Plain. The button
// just used becomes disabled, which is why the focus is expected on the opposite move.
TEST_F(SPTabControls, MovesWithinAPageAndTheFocusGoesToTheOtherMove) {
    std::vector<std::unique_ptr<CSPElement>> elements;
    elements.push_back(Insert(3));
    elements.push_back(Insert(3, "Bond"));
    Seed(std::move(elements), {1});
    RunDialog(kSptabcontrolsSamples, {[&](HWND dlg) {
                  KwPlat::DrainMessages();
                  EXPECT_TRUE(Enabled(dlg, kFront));
                  KwPlat::Click(GetDlgItem(dlg, kFront));
                  KwPlat::DrainMessages();
                  // The moved insert is first and stays selected; it can go no further.
                  EXPECT_TRUE(LineSelected(dlg, 0));
                  EXPECT_FALSE(Enabled(dlg, kFront));
                  EXPECT_TRUE(Enabled(dlg, kEnd));
                  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEnd));
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_EQ(Stored(), (Strings{"I3Bond", "I3Plain"}));
}

TEST_F(SPTabControls, TheLastInsertOfTheLimitDisablesAddInserts) {
    std::vector<std::unique_ptr<CSPElement>> elements;
    // Pages 1 to 250 get one insert each, which reaches the limit on inserts. Exceptions are not
    // held back by it, so Add Exceptions must stay enabled.
    for (int i = 0; i < 250; ++i) elements.push_back(Insert(i + 1));
    Seed(std::move(elements));
    std::string cursor;
    RunDialog(kSptabcontrolsSamples, {[&](HWND dlg) {
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Lines(dlg), 250);
                  EXPECT_FALSE(Enabled(dlg, kAddInserts));
                  EXPECT_TRUE(Enabled(dlg, kAddExceptions));
                  // The picture opens nothing while no insert can be added.
                  KwPlat::Click(GetDlgItem(dlg, kInsertsPicture));
                  KwPlat::DrainMessages();
                  // The sample dialog still being the top window shows that the click opened no
                  // other.
                  EXPECT_EQ(KwPlat::TopWindow(), dlg);
                  KwPlat::PressCancel(dlg);
              }});
}

// The height in the list's client area of the middle of a line.
int LineY(HWND list, int line) {
    for (int y = 0; y < 400; ++y) {
        LVHITTESTINFO hit{};
        hit.pt = {5, y};
        if (SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == line) return y + 4;
    }
    return -1;
}

// Both rows start selected, which disables Edit because they are of two kinds. A click on a line
// must leave that line alone selected and enable Edit; a click below the lines must clear the
// selection, and a double click there must open nothing.
TEST_F(SPTabControls, MouseSelectionAndDoubleClick) {
    struct Case {
        const char* name;
        int line;  // the line clicked, -1 below the lines
        bool edit;
        bool opens;
    };
    const Case cases[] = {{"the insert", 0, true, true}, {"the exception", 1, true, true}, {"no line", -1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CSPElement>> elements;
        elements.push_back(Insert(3));
        elements.push_back(Exception(5, 6));
        Seed(std::move(elements), {0, 1});
        HWND main = nullptr;
        bool opened = false, edit = false;
        std::u16string caption;
        RunDialog(kSptabcontrolsSamples, {[&](HWND dlg) {
                                 main = dlg;
                                 HWND list = GetDlgItem(dlg, kSptabcontrolsList);
                                 KwPlat::DrainMessages();
                                 EXPECT_FALSE(Enabled(dlg, kEdit)) << "two kinds selected";
                                 // Sixty pixels under the point found for the last line lies in
                                 // the empty area below the two lines.
                                 const int y = c.line >= 0 ? LineY(list, c.line) : LineY(list, 1) + 60;
                                 KwPlat::ClickAt(list, 5, y);
                                 KwPlat::DrainMessages();
                                 edit = Enabled(dlg, kEdit);
                                 // The double click message is sent straight to the list, with
                                 // client coordinates packed as x in the low word and y in the
                                 // high word; the button release completes it.
                                 SendMessageW(list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, y));
                                 SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, y));
                                 KwPlat::DrainMessages();
                                 // Cancels here when the sample dialog is on top; if another
                                 // dialog is on top, closing is left to the steps that follow.
                                 if (KwPlat::TopWindow() == dlg) KwPlat::PressCancel(dlg);
                             },
                             [&](HWND top) {
                                 // The edit dialog, cancelled; then the sample dialog.
                                 opened = top != main;
                                 // The caption is kept just for the failure message, so that an
                                 // unexpected window can be recognised.
                                 WCHAR text[128] = {};
                                 GetWindowTextW(top, text, 128);
                                 caption = text;
                                 KwPlat::PressCancel(top);
                             },
                             [&](HWND top) { KwPlat::PressCancel(top); }});
        EXPECT_EQ(edit, c.edit);
        EXPECT_EQ(opened, c.opens) << std::string(caption.begin(), caption.end());
        // A cancelled dialog keeps the last operation.
        EXPECT_EQ(List()->GetLastOperation(), Kwpf::SP_OP_NONE);
    }
}

// The special pages dialog opened from the tab shares the tab's list and clears it as it closes;
// the tab's list then reads what the dialog stored, and its next change keeps those elements.
TEST_F(SPTabControls, AListClearedByAnotherPageIsReadAgainFromTheSetting) {
    // The other page is imitated with a second list object that adds an exception for page 8 to
    // the setting, after which the shared list is cleared. The dialog still shows two lines until
    // the next click makes it read the setting again.
    std::vector<std::unique_ptr<CSPElement>> elements;
    elements.push_back(Insert(3));
    elements.push_back(Exception(5, 6));
    Seed(std::move(elements));
    RunDialog(kSptabcontrolsSamples, {[&](HWND dlg) {
                  KwPlat::DrainMessages();
                  ASSERT_EQ(Lines(dlg), 2);
                  // What the other page left: one more exception stored, the list cleared.
                  Kwpf::CSP_ListViewDisplayInfo other;
                  other.LoadFromSetting(&data_);
                  other.Elements().push_back(Exception(8, 8));
                  ASSERT_TRUE(Kwpf::WriteSpecialPagesList(&data_, &other));
                  List()->Clear();
                  HWND list = GetDlgItem(dlg, kSptabcontrolsList);
                  // A click below the lines is enough to cause the new read: the count goes from 2
                  // to 3 although no line was hit.
                  KwPlat::ClickAt(list, 5, LineY(list, 1) + 60);
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Lines(dlg), 3);
                  EXPECT_TRUE(Enabled(dlg, kDeleteAll));
                  // Delete All followed by Undo writes the list twice. "E8" can come through both
                  // writes only if the tab's list had taken in the added exception before the
                  // change.
                  KwPlat::QueueMessageBoxAnswer(IDYES);
                  KwPlat::Click(GetDlgItem(dlg, kDeleteAll));
                  KwPlat::DrainMessages();
                  KwPlat::Click(GetDlgItem(dlg, kUndo));
                  KwPlat::DrainMessages();
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_EQ(Stored(), (Strings{"I3Plain", "E5", "E8"}));
}


// The colour of the move button's picture: a pixel of the arrow's shaft, drawn centred.
COLORREF ArrowColour(HWND button) {
    RECT client{};
    GetClientRect(button, &client);
    HDC dc = GetDC(button);
    const COLORREF colour = GetPixel(dc, (client.right - 16) / 2 + 8, (client.bottom - 16) / 2 + 11);
    ReleaseDC(button, dc);
    return colour;
}

// Blue stands for a move that can be made and grey for one that cannot. With the second of two
// inserts selected, Front is blue and End is grey; after the move to the front the two colours
// must have changed places.
TEST_F(SPTabControls, MovePicturesShowWhetherTheMoveCanBeMade) {
    const COLORREF blue = RGB(0x1E, 0x3C, 0x9C), grey = RGB(0xA0, 0xA0, 0xA0);
    std::vector<std::unique_ptr<CSPElement>> elements;
    elements.push_back(Insert(3));
    elements.push_back(Insert(3, "Bond"));
    Seed(std::move(elements), {1});
    COLORREF before[2] = {}, after[2] = {};
    RunDialog(kSptabcontrolsSamples, {[&](HWND dlg) {
                  KwPlat::DrainMessages();
                  before[0] = ArrowColour(GetDlgItem(dlg, kFront));
                  before[1] = ArrowColour(GetDlgItem(dlg, kEnd));
                  KwPlat::Click(GetDlgItem(dlg, kFront));
                  KwPlat::DrainMessages();
                  // Painted again, as a covered window would be.
                  RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                  KwPlat::DrainMessages();
                  after[0] = ArrowColour(GetDlgItem(dlg, kFront));
                  after[1] = ArrowColour(GetDlgItem(dlg, kEnd));
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(before[0], blue);
    EXPECT_EQ(before[1], grey);
    EXPECT_EQ(after[0], grey);
    EXPECT_EQ(after[1], blue);
}

// Asks the list for its tip text as a tooltip control would, once over each line and once below
// them. The request itself carries no position, so the cursor has to be placed before each one.
TEST_F(SPTabControls, TipNamesTheLineUnderTheCursor) {
    std::vector<std::unique_ptr<CSPElement>> elements;
    elements.push_back(Insert(3));
    elements.push_back(Exception(5, 6));
    Seed(std::move(elements));
    struct Case {
        const char* name;
        int line;  // -1 below the lines
        std::u16string tip;
    };
    std::vector<Case> cases = {{"the insert", 0, u""}, {"the exception", 1, u""}, {"no line", -1, u""}};
    RunDialog(kSptabcontrolsSamples, {[&](HWND dlg) {
                  KwPlat::DrainMessages();
                  HWND list = GetDlgItem(dlg, kSptabcontrolsList);
                  RECT window{};
                  GetWindowRect(list, &window);
                  for (Case& c : cases) {
                      const int y = c.line >= 0 ? LineY(list, c.line) : LineY(list, 1) + 60;
                      // The hit test counts from the window's corner; the border is one pixel.
                      SetCursorPos(window.left + 6, window.top + y + 1);
                      NMTTDISPINFOW info{};
                      info.hdr.hwndFrom = list;
                      info.hdr.code = static_cast<UINT>(TTN_GETDISPINFOW);
                      SendMessageW(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
                      // The text is copied at once, before the next request can replace it.
                      // "(none)" separates a null pointer from an empty string: below the lines an
                      // empty text is expected, not a missing one.
                      c.tip = info.lpszText ? std::u16string(info.lpszText) : u"(none)";
                  }
                  KwPlat::PressCancel(dlg);
              }});
    // Just the start of each tip is compared, so the paper details after it stay open. The lengths
    // 27 and 26 are those of the expected strings, including the two spaces after each semicolon,
    // and must change with them.
    EXPECT_EQ(cases[0].tip.substr(0, 27), u"Position 3;  Insert;  Sheet");
    EXPECT_EQ(cases[1].tip.substr(0, 26), u"Position 5-6;  Exception; ");
    EXPECT_EQ(cases[2].tip, u"");
}
}  // namespace
}  // namespace KwCtlTest
