// The classic file dialog's hook, the shell's file dialog objects and items, and the current
// directory with the shell's path helpers.
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testmachine.h"

namespace {

// What the hook has seen, for the test to compare: the request that came with WM_INITDIALOG and
// the name from the latest CDN_FILEOK. The field refuse goes the other way and is the hook's
// answer to CDN_FILEOK: 0 accepts the name, 1 refuses it.
struct ShelldialogHookLog {
    std::vector<std::string> seen;
    LPOPENFILENAMEW initData = nullptr;
    std::u16string fileOk;
    UINT_PTR refuse = 0;
};
// The hook is a plain function that cannot reach the fixture, so it finds the log here. The
// pointer is set from SetUp to TearDown; a request or notification handled outside that span would
// dereference null.
ShelldialogHookLog* g_shellHookLog = nullptr;

// Notifications arrive as WM_NOTIFY, with lParam pointing to an OFNOTIFYW. Returning 0 lets the
// dialog carry on, so CDN_FILEOK is the one notification whose answer a test can change.
UINT_PTR CALLBACK Hook(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        g_shellHookLog->initData = reinterpret_cast<LPOPENFILENAMEW>(lParam);
        return 1;
    }
    if (message != WM_NOTIFY) return 0;
    const auto* note = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (note->hdr.code == CDN_FILEOK) {
        g_shellHookLog->fileOk = note->pszFile ? note->pszFile : u"";
        return g_shellHookLog->refuse;
    }
    return 0;
}

class ShellDialogTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwPlat::ClearAnswers();
        CreateDirectoryW(u"C:\\Forms", nullptr);
        HANDLE h = CreateFileW(u"C:\\Forms\\a.frm", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // Just the file's existence matters. It was opened with no sharing, so the handle must be
        // closed before a dialog or a test looks at the file.
        CloseHandle(h);
        g_shellHookLog = &log_;
        SetCurrentDirectoryW(u"C:\\");
    }
    void TearDown() override {
        KwPlat::ClearAnswers();
        g_shellHookLog = nullptr;
        SetCurrentDirectoryW(u"C:\\");
    }
    // The request points into file_, so it must not outlive the fixture, and a second request
    // shares the same buffer. The hook needs both the flag OFN_ENABLEHOOK and the function in
    // lpfnHook.
    OPENFILENAMEW Request() {
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFile = file_;
        ofn.nMaxFile = 260;
        ofn.lpstrInitialDir = u"C:\\Forms";
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_FILEMUSTEXIST;
        ofn.lpfnHook = Hook;
        ofn.lCustData = 77;
        return ofn;
    }
    ShelldialogHookLog log_;
    WCHAR file_[260] = {};
};

TEST_F(ShellDialogTest, TheHookSeesTheDialogAndMayRefuseTheName) {
    const size_t windows = KwPlat::CountWindows();
    // The answer is prepared before the dialog opens. It is a bare name, which the dialog
    // completes with lpstrInitialDir to C:\Forms\a.frm.
    KwPlat::AnswerFileDialog(u"a.frm");
    OPENFILENAMEW ofn = Request();
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(log_.initData, &ofn) << "WM_INITDIALOG carries the request";
    EXPECT_EQ(log_.fileOk, u"C:\\Forms\\a.frm");
    auto shown = KwPlat::GetFileDialogs();
    ASSERT_EQ(shown.size(), 1u);
    // The record shows the hook's answer after an arrow when it is not 0, so the accepted
    // CDN_FILEOK stands bare here and the refused one below reads "CDN_FILEOK -> 1".
    EXPECT_EQ(shown[0].hook, (std::vector<std::string>{"WM_INITDIALOG -> 1", "CDN_INITDONE", "CDN_FILEOK"}));

    log_.refuse = 1;
    KwPlat::AnswerFileDialog(u"a.frm");
    ofn = Request();
    EXPECT_FALSE(GetOpenFileNameW(&ofn)) << "a refused name leaves the dialog open until it is cancelled";
    // An extended error of 0 marks a cancelled dialog, as opposed to one that failed.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    shown = KwPlat::GetFileDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].note, "refused by the hook");
    EXPECT_EQ(shown[1].hook.back(), "CDN_FILEOK -> 1");
    EXPECT_EQ(KwPlat::CountWindows(), windows) << "the hook's window goes with the dialog";
}

TEST_F(ShellDialogTest, ShellDialogsKeepTheirSettingsAndGiveTheChosenItem) {
    IFileDialog* open = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                               reinterpret_cast<void**>(&open)),
              S_OK);
    IFileSaveDialog* notSave = nullptr;
    EXPECT_EQ(open->QueryInterface(IID_IFileSaveDialog, reinterpret_cast<void**>(&notSave)), E_NOINTERFACE);
    HMODULE shell = LoadLibraryExW(u"Shell32.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(shell, nullptr);
    // The step through void (*)() avoids the warning some compilers give for a direct cast between
    // unlike function types.
    auto create = reinterpret_cast<PFN_SHCreateItemFromParsingName>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHCreateItemFromParsingName")));
    ASSERT_NE(create, nullptr);
    IShellItem* folder = nullptr;
    EXPECT_EQ(create(u"C:\\Missing", nullptr, IID_IShellItem, reinterpret_cast<void**>(&folder)),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // The current directory is C:\, so Forms would be found if relative names were resolved; the
    // call wants a full path.
    EXPECT_EQ(create(u"Forms", nullptr, IID_IShellItem, reinterpret_cast<void**>(&folder)), E_INVALIDARG);
    ASSERT_EQ(create(u"C:\\Forms", nullptr, IID_IShellItem, reinterpret_cast<void**>(&folder)), S_OK);
    // The function behind create must not be called after this, as the library may be gone.
    FreeLibrary(shell);
    const COMDLG_FILTERSPEC specs[] = {{u"Forms", u"*.frm"}};
    EXPECT_EQ(open->SetFileTypes(1, specs), S_OK);
    EXPECT_EQ(open->SetFolder(folder), S_OK);
    // The test gives up its reference before Show runs, yet the dialog must still open in
    // C:\Forms, as the record shows at the end.
    folder->Release();
    open->SetTitle(u"Form");
    open->SetOptions(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
    IShellItem* result = nullptr;
    EXPECT_EQ(open->GetResult(&result), E_UNEXPECTED) << "nothing chosen yet";

    KwPlat::AnswerFileDialog(u"missing.frm");  // refused: the file must exist
    // The refused name surfaces as a cancel; the cause stands in the note of the first recorded
    // dialog.
    EXPECT_EQ(open->Show(nullptr), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    KwPlat::AnswerFileDialog(u"a.frm");
    ASSERT_EQ(open->Show(nullptr), S_OK);
    ASSERT_EQ(open->GetResult(&result), S_OK);
    LPWSTR path = nullptr;
    ASSERT_EQ(result->GetDisplayName(SIGDN_FILESYSPATH, &path), S_OK);
    EXPECT_EQ(std::u16string(path), u"C:\\Forms\\a.frm");
    // The caller owns the text, which comes from the COM allocator and so goes back through
    // CoTaskMemFree.
    CoTaskMemFree(path);
    result->Release();
    open->Release();

    const auto shown = KwPlat::GetFileDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].shell);
    EXPECT_EQ(shown[1].title, u"Form");
    EXPECT_EQ(shown[1].initialDir, u"C:\\Forms");
    EXPECT_EQ(shown[1].filter, (std::vector<std::u16string>{u"Forms", u"*.frm"}));
    EXPECT_EQ(shown[1].flags, static_cast<unsigned>(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST));
    EXPECT_EQ(shown[0].note, "the file does not exist");
}

TEST_F(ShellDialogTest, CurrentDirectoryAndPathHelpers) {
    WCHAR buffer[MAX_PATH] = {};
    // Success counts without the NUL, 3 for C:\, while a short buffer gives the size with it, 4.
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 3u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\");
    EXPECT_EQ(GetCurrentDirectoryW(2, buffer), 4u) << "the size needed";
    EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Missing"));
    ASSERT_TRUE(SetCurrentDirectoryW(u"Forms"));
    GetCurrentDirectoryW(MAX_PATH, buffer);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Forms");
    EXPECT_TRUE(PathIsDirectoryW(u"..\\Forms"));
    EXPECT_FALSE(PathIsDirectoryW(u"C:\\Forms\\a.frm"));
    struct Row {
        const char16_t* dir;
        const char16_t* file;
        const char16_t* joined;
    };
    const Row rows[] = {{u"C:\\work", u"forms\\a", u"C:\\work\\forms\\a"},
                        {u"C:\\work", u"..\\x", u"C:\\x"},
                        {u"C:\\work", u"\\root", u"C:\\root"},
                        {u"C:\\work", u"D:\\other", u"D:\\other"},
                        {u"C:\\work\\", u".", u"C:\\work"}};
    // Dots are resolved, and a lone dot also loses the trailing backslash. A second part that
    // starts with a backslash keeps just the drive of the first, and one with its own drive
    // replaces it altogether.
    for (const Row& row : rows) {
        WCHAR out[MAX_PATH] = {};
        ASSERT_NE(PathCombineW(out, row.dir, row.file), nullptr);
        EXPECT_EQ(std::u16string(out), row.joined);
    }
    WCHAR out[MAX_PATH] = {};
    // 303 characters exceed MAX_PATH, so the call gives null and the output is an empty string.
    EXPECT_EQ(PathCombineW(out, u"C:\\", std::u16string(300, u'x').c_str()), nullptr);
    EXPECT_EQ(out[0], 0);
}

}  // namespace
