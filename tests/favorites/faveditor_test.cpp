// The saved-settings editor, played by the scripted user: the display states of its boxes and
// buttons by the selected entry, renames and their clashes, moves, a deletion that survives
// Cancel, and the commit into the store with OK.
#include <gtest/gtest.h>
#include <win/metrics.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "favorites/favoritestore.h"

namespace KwFavTest {
namespace {

using Names = std::vector<std::u16string>;

// These ids are how the scripts find the editor's controls, so they have to match the dialog they
// are used with.
constexpr int kList = 48131, kName = 48132, kComment = 48134, kUp = 48136, kDown = 48137, kDelete = 48138,
              kImport = 48139, kExport = 48142;
const std::string kDialog = "DLG_D048_EditSetting";

// Each test prepares the store, then passes RunDialog a script that acts as the user while the
// dialog is open. The script copies what it sees into the test's local variables, because the
// controls can no longer be asked once the dialog has closed. The checks on the store come
// afterwards.
class FavoriteEditor : public KwCtlTest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        // A failed assertion in the base SetUp only returns from that function, so it has to be
        // noticed here before going on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));
        // Captions lists every box recorded so far, so the tests must start from none.
        KwPlat::ClearMessageBoxes();
    }

    // Adds a user's entry at the end of the order. The order of the calls therefore fixes the
    // list: after the three predefined entries at 0 to 2, the first one added is at 3 and the next
    // at 4.
    void UserEntry(const std::u16string& name, const std::u16string& comment) {
        Kwpf::CUICmd_Favorite store(&data_);
        ASSERT_TRUE(store.SetOrderLast(name));
        ASSERT_TRUE(store.WriteComment(name, comment));
    }

    // Reads the names through a store object made just for this call, so the result is what has
    // been saved and not what an open dialog is still holding.
    Names All() {
        Names names;
        Kwpf::CUICmd_Favorite(&data_).EnumNames(names);
        return names;
    }

    std::u16string Comment(const std::u16string& name) {
        std::u16string text;
        Kwpf::CUICmd_Favorite(&data_).ReadComment(name, text);
        return text;
    }

    static std::vector<std::u16string> Captions() {
        std::vector<std::u16string> captions;
        for (const auto& box : KwPlat::GetMessageBoxes()) captions.push_back(box.caption);
        return captions;
    }

    static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }

    // Picks a line as the user would and then handles the waiting messages, so that the boxes and
    // buttons match the new selection before the script reads them. The assertion ends only this
    // helper, not the script that called it.
    static void Select(HWND dlg, int index) {
        ASSERT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kList), index));
        KwPlat::DrainMessages();
    }

    static Names ListLines(HWND dlg) {
        Names lines;
        HWND list = GetDlgItem(dlg, kList);
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // LB_GETTEXT is not told how large the buffer is, so the names used in these tests
            // must stay shorter than 128 characters.
            WCHAR text[128] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            lines.push_back(text);
        }
        return lines;
    }

    static const Names kPredefined;
};

const Names FavoriteEditor::kPredefined = {u"Standard", u"Previous Settings", u"Cool Draft"};

TEST_F(FavoriteEditor, TheSelectedEntryDecidesWhatCanBeChanged) {
    UserEntry(u"Weekly", u"every week");
    UserEntry(u"Draft", u"drafts");
    // A snapshot of the boxes and buttons for one selected line.
    struct State {
        std::u16string name;
        std::u16string comment;
        bool name_on, comment_on, up, down, del, exp;
    };
    std::vector<State> states;
    Names lines;
    RunDialog(kDialog, {[&](HWND dlg) {
                  lines = ListLines(dlg);
                  for (int index : {0, 2, 3, 4}) {
                      Select(dlg, index);
                      states.push_back({Text(dlg, kName), Text(dlg, kComment), Enabled(dlg, kName),
                                        Enabled(dlg, kComment), Enabled(dlg, kUp), Enabled(dlg, kDown),
                                        Enabled(dlg, kDelete), Enabled(dlg, kExport)});
                  }
                  // The script has to close the dialog itself, and Cancel does so without saving.
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(lines, (Names{u"Standard", u"Previous Settings", u"Cool Draft", u"Weekly", u"Draft"}));
    ASSERT_EQ(states.size(), 4u);
    // Standard: predefined and first.
    EXPECT_EQ(states[0].name, u"Standard");
    EXPECT_FALSE(states[0].name_on);
    EXPECT_FALSE(states[0].comment_on);
    EXPECT_FALSE(states[0].up);
    EXPECT_FALSE(states[0].del);
    EXPECT_FALSE(states[0].exp);
    EXPECT_TRUE(states[0].down);
    // Cool Draft: predefined, with its comment shown.
    EXPECT_EQ(states[1].comment, u"Cool colours for drafts");
    EXPECT_FALSE(states[1].name_on || states[1].del);
    // Being predefined bars an entry from renaming and deletion but not from being moved.
    EXPECT_TRUE(states[1].up && states[1].down);
    // Weekly: a user's entry in the middle.
    EXPECT_EQ(states[2].name, u"Weekly");
    EXPECT_EQ(states[2].comment, u"every week");
    EXPECT_TRUE(states[2].name_on && states[2].comment_on && states[2].up && states[2].down && states[2].del &&
                states[2].exp);
    // Draft: the last entry.
    EXPECT_TRUE(states[3].up);
    EXPECT_FALSE(states[3].down);
}

// Every line of the list starts with an icon: a predefined entry the one its description names
// (each of the sample's three its own), a user's entry the icon of users' entries.
TEST_F(FavoriteEditor, EveryEntryIsListedWithItsIcon) {
    UserEntry(u"Weekly", u"every week");
    UserEntry(u"Draft", u"drafts");
    std::vector<std::vector<uint32_t>> cells;
    std::vector<bool> drawn;
    RunDialog(kDialog, {[&](HWND dlg) {
                  HWND list = GetDlgItem(dlg, kList);
                  Select(dlg, 4);  // the lines compared below are drawn alike but for their icons
                  KwPlat::WindowPicture shown;
                  ASSERT_TRUE(KwPlat::RenderWindow(list, shown));
                  RECT client{}, window{};
                  GetClientRect(list, &client);
                  GetWindowRect(list, &window);
                  // The picture covers the whole window while the line positions count from the
                  // client area, so the border has to be added to both coordinates. It is half the
                  // difference in width: a window 104 wide with a client area of 100 has a border
                  // of 2. This holds only if both sides are alike and no scroll bar takes up room.
                  const int border = ((window.right - window.left) - (client.right - client.left)) / 2;
                  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
                  for (LRESULT i = 0; i < count; ++i) {
                      // The lines from the top, none scrolled away.
                      const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
                      const RECT item{0, static_cast<int>(i) * height, client.right, static_cast<int>(i + 1) * height};
                      const auto at = [&](int x, int y) {
                          // The top byte is masked off so that only the colours are compared.
                          return shown.pixels[static_cast<size_t>((y + border) * shown.width + x + border)] & 0xFFFFFF;
                      };
                      // Taken near the lower right corner of the line, away from the icon at its
                      // left edge. Sampling it per line also suits the selected line, whose
                      // background may differ.
                      const uint32_t background = at(item.right - 2, item.bottom - 1);
                      std::vector<uint32_t> cell;
                      bool any = false;
                      for (int y = item.top; y < item.bottom; ++y) {
                          // Only the columns of a small icon at the left are collected, which
                          // keeps the differing names out of the comparison.
                          for (int x = item.left; x < item.left + GetSystemMetrics(SM_CXSMICON); ++x) {
                              cell.push_back(at(x, y));
                              any = any || at(x, y) != background;
                          }
                      }
                      cells.push_back(cell);
                      drawn.push_back(any);
                  }
                  KwPlat::PressCancel(dlg);
              }});
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(drawn, (std::vector<bool>{true, true, true, true, true}));
    EXPECT_NE(cells[0], cells[1]) << "Standard and Previous Settings have icons of their own";
    EXPECT_NE(cells[1], cells[2]);
    EXPECT_NE(cells[2], cells[3]) << "a predefined entry's icon is not a user's";
}

TEST_F(FavoriteEditor, RenamesAreCheckedWhenTheBoxIsLeft) {
    UserEntry(u"Weekly", u"every week");
    UserEntry(u"Draft", u"drafts");
    // One thing typed over the name of Weekly, and what must follow from it.
    struct Case {
        const char16_t* typed;
        const char16_t* shown;  // the name box afterwards
        std::vector<std::u16string> captions;
    };
    const Case cases[] = {
        {u"Draft", u"Weekly", {u"Saved Settings"}},  // the other entry's name: message 57, the old name
        {u"Weekly", u"Weekly", {}},                 // its own name: nothing
        {u"123", u"Weekly", {u"Invalid Text Length"}},
        {u"123a", u"123a", {}},
    };
    // Every round ends with Cancel, so each case starts again from the unchanged name Weekly.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        KwPlat::ClearMessageBoxes();
        std::u16string shown;
        Names lines;
        RunDialog(kDialog, {[&](HWND dlg) {
                      Select(dlg, 3);
                      ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kName), c.typed));
                      // Typing alone does not trigger the check. Moving the focus to another box
                      // does, and the messages must be handled before the outcome is read.
                      SetFocus(GetDlgItem(dlg, kComment));
                      KwPlat::DrainMessages();
                      shown = Text(dlg, kName);
                      lines = ListLines(dlg);
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(shown, c.shown);
        // The list has to agree with the name box: a refused name appears in neither, an accepted
        // one in both.
        EXPECT_EQ(lines.at(3), c.shown);
        EXPECT_EQ(All(), (Names{u"Standard", u"Previous Settings", u"Cool Draft", u"Weekly", u"Draft"}))
            << "nothing reaches the store before OK";
    }
}

TEST_F(FavoriteEditor, OkCommitsRenamesCommentsAndTheNewOrder) {
    UserEntry(u"Weekly", u"every week");
    UserEntry(u"Draft", u"drafts");
    const INT_PTR result = RunDialog(kDialog, {[&](HWND dlg) {
                                         Select(dlg, 4);
                                         ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, kUp)));
                                         KwPlat::DrainMessages();
                                         ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, kUp)));
                                         KwPlat::DrainMessages();
                                         ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kName), u"Drafts"));
                                         ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kComment), u"all drafts"));
                                         // Leaving the comment box lets the editor take over the
                                         // typed text before OK is pressed.
                                         SetFocus(GetDlgItem(dlg, kList));
                                         KwPlat::DrainMessages();
                                         KwPlat::PressOk(dlg);
                                     }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
    EXPECT_EQ(All(), (Names{u"Standard", u"Previous Settings", u"Drafts", u"Cool Draft", u"Weekly"}));
    // The comment has to be found under the new name, so the rename and the comment are saved
    // together.
    EXPECT_EQ(Comment(u"Drafts"), u"all drafts");
    EXPECT_EQ(Comment(u"Weekly"), u"every week");
}

TEST_F(FavoriteEditor, CancelDropsEverythingButAConfirmedDeletion) {
    UserEntry(u"Weekly", u"every week");
    UserEntry(u"Draft", u"drafts");
    UserEntry(u"Old", u"old");
    // The answers are queued before the dialog opens, since the script cannot act while a message
    // box waits. They are used in order: the first Delete is called off, the second goes through.
    KwPlat::QueueMessageBoxAnswer(IDCANCEL);
    KwPlat::QueueMessageBoxAnswer(IDOK);
    Names afterDelete;
    RunDialog(kDialog, {[&](HWND dlg) {
                  Select(dlg, 3);
                  ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, kDown)));
                  KwPlat::DrainMessages();
                  ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kComment), u"changed"));
                  SetFocus(GetDlgItem(dlg, kList));
                  KwPlat::DrainMessages();
                  Select(dlg, 5);
                  ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, kDelete)));  // answered Cancel
                  KwPlat::DrainMessages();
                  ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, kDelete)));  // answered OK
                  KwPlat::DrainMessages();
                  afterDelete = ListLines(dlg);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"Confirm Delete", u"Confirm Delete"}));
    // The list in the dialog shows both the move and the deletion while it is still open.
    EXPECT_EQ(afterDelete, (Names{u"Standard", u"Previous Settings", u"Cool Draft", u"Draft", u"Weekly"}));
    // Old is gone from the store in spite of Cancel, as a confirmed deletion is carried out at
    // once. Weekly is back before Draft, and its comment is unchanged too, because those edits
    // were only held by the dialog.
    EXPECT_EQ(All(), (Names{u"Standard", u"Previous Settings", u"Cool Draft", u"Weekly", u"Draft"}));
    EXPECT_EQ(Comment(u"Weekly"), u"every week");
}

TEST_F(FavoriteEditor, ImportIsDimmedOnceTheUsersEntriesFillTheList) {
    struct Case {
        // Two users' entries leave room for an import and three do not, so the pair brackets the
        // limit.
        int users;
        bool importOn;
    };
    for (const Case& c : {Case{2, true}, Case{3, false}}) {
        // Clears what the round before left, so that the count is right. The loop runs over the
        // copy that All returns and is not disturbed by the deletions.
        for (const auto& name : All()) Kwpf::CUICmd_Favorite(&data_).Delete(name);
        for (int i = 0; i < c.users; ++i) UserEntry(u"User" + std::u16string(1, char16_t(u'A' + i)), u"c");
        // Starts as the opposite of the expected value, so the check fails if the script never
        // runs.
        bool on = !c.importOn;
        RunDialog(kDialog, {[&](HWND dlg) {
                      on = Enabled(dlg, kImport);
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_EQ(on, c.importOn) << c.users;
    }
}

}  // namespace
}  // namespace KwFavTest
