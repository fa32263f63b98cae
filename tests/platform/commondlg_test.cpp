// The file dialogs, the help viewer and a menu's command without TPM_RETURNCMD, answered by the
// scripted user and recorded.
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testmachine.h"

namespace {

// Shared fixture: each test queues the user's replies first, then makes the real API call, which
// takes a reply instead of waiting for a person. The dialog calls write into the buffers held
// here.
class CommonDialogTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        // Answers live outside the fixture, so they are cleared on both sides of a test; a
        // leftover reply would be taken by the next dialog and shift every later one.
        KwPlat::ClearAnswers();
        owner_ = CreateWindowExW(0, u"AppFrame", u"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                 nullptr, nullptr, nullptr);
        // The folder has to be there because the requests start in it and some pass
        // OFN_PATHMUSTEXIST.
        CreateDirectoryW(u"C:\\Saved", nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner_);
        KwPlat::ClearAnswers();
    }
    // The returned struct points into file_ and title_, so it is valid only while the fixture
    // lives, and every new request shares those buffers. Check a result before calling this again,
    // since it empties file_.
    OPENFILENAMEW Request(DWORD flags) {
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner_;
        // The filter is a list of NUL-separated pairs ended by an extra NUL; the literal's own
        // terminator supplies that last one.
        ofn.lpstrFilter = u"Saved settings (*.qsv)\0*.qsv\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file_;
        ofn.nMaxFile = 260;
        ofn.lpstrFileTitle = title_;
        ofn.nMaxFileTitle = 260;
        ofn.lpstrInitialDir = u"C:\\Saved";
        ofn.lpstrTitle = u"Export";
        ofn.Flags = flags;
        ofn.lpstrDefExt = u"qsv";
        file_[0] = 0;
        return ofn;
    }
    HWND owner_ = nullptr;
    WCHAR file_[260] = {};
    WCHAR title_[260] = {};
};

TEST_F(CommonDialogTest, SaveAndOpenDialogsTakeTheScriptedPathAsTheDialogWouldCheckIt) {
    KwPlat::AnswerFileDialog(u"office");  // relative, no extension
    OPENFILENAMEW save = Request(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    ASSERT_TRUE(GetSaveFileNameW(&save));
    EXPECT_EQ(std::u16string(file_), u"C:\\Saved\\office.qsv");
    EXPECT_EQ(std::u16string(title_), u"office.qsv");
    // Offsets count characters from the start of the full path: "C:\Saved\" is 9 long, so the name
    // starts at 9, "office" fills 9 to 14, the dot is at 15 and "qsv" starts at 16.
    EXPECT_EQ(save.nFileOffset, 9);
    EXPECT_EQ(save.nFileExtension, 16);

    // The file now exists: saving over it asks first, and "No" cancels.
    HANDLE h = CreateFileW(u"C:\\Saved\\office.qsv", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // The dialog only picks a name, so the test makes the file itself. Share mode 0 locks it until
    // this close.
    CloseHandle(h);
    KwPlat::AnswerFileDialog(u"C:\\Saved\\office.qsv");
    KwPlat::AnswerMessageBox(IDNO);
    save = Request(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    EXPECT_FALSE(GetSaveFileNameW(&save));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled, not failed";
    ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(KwPlat::GetMessageBoxes()[0].text, u"office.qsv already exists.\nDo you want to replace it?");

    // Replies are taken in order, one per call: the missing file is refused, the existing one
    // accepted, the third is a cancel. The fourth call finds the queue empty.
    KwPlat::AnswerFileDialog(u"C:\\Saved\\missing.qsv");
    KwPlat::AnswerFileDialog(u"C:\\Saved\\office.qsv");
    KwPlat::CancelFileDialog();
    OPENFILENAMEW open = Request(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_FALSE(GetOpenFileNameW(&open));
    open = Request(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_TRUE(GetOpenFileNameW(&open));
    open = Request(OFN_FILEMUSTEXIST);
    EXPECT_FALSE(GetOpenFileNameW(&open));
    EXPECT_FALSE(GetOpenFileNameW(&open)) << "nothing queued: a person closes it";

    auto shown = KwPlat::GetFileDialogs();
    // Two saves and four opens: refused and cancelled dialogs are recorded too.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].title, u"Export");
    EXPECT_EQ(shown[0].filter, (std::vector<std::u16string>{u"Saved settings (*.qsv)", u"*.qsv"}));
    // OFN_OVERWRITEPROMPT (0x2) plus OFN_PATHMUSTEXIST (0x800).
    EXPECT_EQ(shown[0].flags, 0x802u);
    EXPECT_EQ(shown[1].note, "not replaced");
    EXPECT_EQ(shown[2].note, "the file does not exist");
    EXPECT_EQ(shown[3].result, u"C:\\Saved\\office.qsv");
    EXPECT_EQ(shown[4].result, u"");
}

TEST_F(CommonDialogTest, APathLongerThanTheBufferIsNeverWrittenPastIt) {
    KwPlat::AnswerFileDialog(u"C:\\Saved\\a-rather-long-file-name.qsv");
    OPENFILENAMEW save = Request(0);
    // The array is larger than the 4 characters declared below, so a write past the limit would
    // land on a '#' marker rather than on other stack data.
    WCHAR small[8];
    for (auto& c : small) c = u'#';
    save.lpstrFile = small;
    save.nMaxFile = 4;
    EXPECT_FALSE(GetSaveFileNameW(&save));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    // The path has 36 characters and its terminator makes 37. The size goes into the first WCHAR
    // of the caller's buffer, and the next one must stay untouched.
    EXPECT_EQ(small[0], 37) << "the size needed";
    EXPECT_EQ(small[1], u'#');
    // A wrong struct size gives its own error code, which tells it apart from a cancel, where the
    // code is 0.
    save.lStructSize = 20;
    EXPECT_FALSE(GetSaveFileNameW(&save));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST_F(CommonDialogTest, HelpOpensOneViewerPerFileAndClosesThemAll) {
    size_t before = KwPlat::CountWindows();
    // Asking for a handle never opens a viewer, so this is null before the first topic is shown.
    EXPECT_EQ(HtmlHelpW(owner_, u"C:\\Drivers\\kwmf.chm", HH_GET_WIN_HANDLE, reinterpret_cast<DWORD_PTR>(u"main")),
              nullptr);
    HWND viewer = HtmlHelpW(GetDesktopWindow(), u"C:\\Drivers\\kwmf.chm::/paper.htm", HH_DISPLAY_TOPIC, 0);
    ASSERT_NE(viewer, nullptr);
    // The same viewer is found although the case differs, the topic after "::" is absent and the
    // caller is another window: the file alone identifies it.
    EXPECT_EQ(HtmlHelpW(owner_, u"c:\\drivers\\KWMF.chm", HH_GET_WIN_HANDLE, reinterpret_cast<DWORD_PTR>(u"main")),
              viewer);
    EXPECT_EQ(KwPlat::CountWindows(), before + 1);
    HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);
    EXPECT_FALSE(IsWindow(viewer));
    EXPECT_EQ(KwPlat::CountWindows(), before);
    auto calls = KwPlat::GetHelpCalls();
    // The two queries, the topic and the close are all recorded, including the query that found
    // nothing.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].file, u"C:\\Drivers\\kwmf.chm::/paper.htm");
    EXPECT_EQ(calls[1].command, unsigned(HH_DISPLAY_TOPIC));
    EXPECT_EQ(calls[2].window, u"main");
}

TEST_F(CommonDialogTest, AMenuWithoutReturnCmdPostsItsCommand) {
    // Static because a lambda with captures can't become a WNDPROC; cleared because it would
    // outlive a repeated run of the test.
    static std::vector<UINT> heard;
    heard.clear();
    HWND target = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner_, nullptr, nullptr, nullptr);
    auto original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
            if (m == WM_INITMENUPOPUP) heard.push_back(m);
            if (m == WM_COMMAND) heard.push_back(LOWORD(w));
            return 0;
        })));
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 41, u"&Copy");
    KwPlat::AnswerMenu(41);
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 5, 5, 0, target, nullptr));
    // WM_INITMENUPOPUP arrives during the call, while WM_COMMAND is posted and reaches the window
    // only when messages are drained.
    EXPECT_EQ(heard, (std::vector<UINT>{WM_INITMENUPOPUP})) << "the command waits in the queue";
    KwPlat::DrainMessages();
    EXPECT_EQ(heard, (std::vector<UINT>{WM_INITMENUPOPUP, 41u}));
    // With TPM_RETURNCMD the result is the chosen id, so 0 means nothing chosen or a failure; here
    // the owner window is null.
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, target, nullptr)) << "a destroyed menu";
    // Put back before TearDown destroys the owner and this child with it, so the closing messages
    // reach the control's own procedure.
    SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
}

}  // namespace
