// The file dialogs as their callers use them, answered by the scripted user: the classic common
// dialogs and the shell's dialog objects, the start folder made or replaced, folder and name of
// the choice, the default extension, cancelling, and what each dialog was shown with.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "controls/ctlfiledlg.h"
#include "testmachine.h"

namespace {

using Kwpf::CCommOpenFileDlg;
using Kwpf::CCommSaveFileDlg;

constexpr DWORD kOpenFlags = 6148;  // OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST
constexpr DWORD kSaveFlags = 2050;  // OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST

// The function answers with a nonzero value that need not be TRUE, hence the comparison with
// FALSE. A relative path is looked up in the current directory.
bool IsFolder(const std::u16string& path) { return PathIsDirectoryW(path.c_str()) != FALSE; }

// Makes every level of an absolute path with backslashes. For C:\Users\x\Documents the calls are
// for C:\Users, C:\Users\x and then the whole path. Results are ignored because a level that
// already exists makes the call fail.
void MakeFolder(const std::u16string& path) {
    // Starting at 3 skips the drive root, and running up to the size itself makes the last level,
    // which has no backslash after it.
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
}

// Leaves an empty file, emptying one that was there. The parent folder must exist already. A
// failed ASSERT returns from this helper only; the calling test is marked as failed but runs on.
void MakeFile(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

std::u16string CurrentDirectory() {
    WCHAR buffer[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, buffer);
    return buffer;
}

// Asks the system for the folder, so the expected value is not tied to a path written out in the
// tests.
std::u16string Documents() {
    WCHAR buffer[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, buffer);
    return buffer;
}

class FileDialogs : public KwTest::MachineTest {
protected:
    void SetUp() override {
        // An answer left in the queue would be taken by the next dialog shown, so both ends of a
        // test empty it.
        KwPlat::ClearAnswers();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
        // The folder has to come first, since creating a file does not create its folder.
        MakeFolder(u"C:\\data");
        MakeFile(u"C:\\data\\profile.icc");
        MakeFolder(u"C:\\Users\\x\\Documents");
    }
    void TearDown() override {
        KwPlat::ClearAnswers();
        // The current directory belongs to the whole process and a shell open dialog moves it, so
        // it is put back for the next test.
        SetCurrentDirectoryW(u"C:\\");
    }
    // Gives the latest dialog shown. With none shown it gives an empty record, so that the
    // comparisons fail instead of back() being called on an empty list.
    static KwPlat::FileDialogRecord Last() {
        auto shown = KwPlat::GetFileDialogs();
        return shown.empty() ? KwPlat::FileDialogRecord{} : shown.back();
    }
    // Common settings for the open dialogs. Each filter is a description and a pattern, which the
    // record later lists one after the other in a flat list.
    static void Fill(CCommOpenFileDlg& dialog, const std::u16string& folder) {
        dialog.SetTitle(u"Select a Profile");
        dialog.SetInitialFolder(folder);
        dialog.AddFilter(u"Colour profiles (*.icc)", u"*.icc");
        dialog.AddFilter(u"All files (*.*)", u"*.*");
    }
};

TEST_F(FileDialogs, OpenClassicAndShellGiveFolderAndNameAndRecordWhatTheyShowed) {
    for (bool shell : {false, true}) {
        SCOPED_TRACE(shell ? "shell" : "classic");
        // Puts the second pass back at the root, so that finding C:\data afterwards proves that
        // the shell dialog moved the directory.
        SetCurrentDirectoryW(u"C:\\");
        // The answer must be queued before the dialog is shown, as the call returns only with a
        // result.
        KwPlat::AnswerFileDialog(u"C:\\data\\profile.icc");
        CCommOpenFileDlg dialog(nullptr, nullptr, kOpenFlags, 0);
        Fill(dialog, u"C:\\data");
        std::u16string folder, name;
        ASSERT_TRUE(shell ? dialog.ShowModern(folder, name) : dialog.ShowClassic(folder, name));
        // The folder comes back with a closing backslash, so folder and name can simply be joined,
        // whereas the start folder is recorded without one.
        EXPECT_EQ(folder, u"C:\\data\\");
        EXPECT_EQ(name, u"profile.icc");
        const KwPlat::FileDialogRecord shown = Last();
        EXPECT_EQ(shown.shell, shell);
        EXPECT_FALSE(shown.save);
        EXPECT_EQ(shown.title, u"Select a Profile");
        EXPECT_EQ(shown.initialDir, u"C:\\data");
        EXPECT_EQ(shown.filter, (std::vector<std::u16string>{u"Colour profiles (*.icc)", u"*.icc", u"All files (*.*)",
                                                             u"*.*"}));
        EXPECT_EQ(shown.flags, kOpenFlags) << "the same word as the shell dialog's options";
        EXPECT_TRUE(shown.hook.empty());
        if (shell) {
            EXPECT_EQ(CurrentDirectory(), u"C:\\data") << "the current directory follows the choice";
        }
    }
}

TEST_F(FileDialogs, CancellingGivesFalseAndLeavesTheOutputs) {
    // Kinds 0 and 1 are the open dialog, classic and shell; 2 and 3 are the save dialog in the
    // same order.
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        KwPlat::CancelFileDialog();
        std::u16string folder = u"kept", name = u"kept";
        // Starts as true, so the false checked below can only come from the dialog.
        bool chosen = true;
        if (kind < 2) {
            CCommOpenFileDlg dialog(nullptr, nullptr, kOpenFlags, 0);
            Fill(dialog, u"C:\\data");
            chosen = kind == 0 ? dialog.ShowClassic(folder, name) : dialog.ShowModern(folder, name);
        } else {
            CCommSaveFileDlg dialog(nullptr, nullptr, kSaveFlags);
            dialog.SetInitialFolder(u"C:\\data");
            chosen = kind == 2 ? dialog.ShowClassic(folder, name) : dialog.ShowModern(folder, name);
        }
        EXPECT_FALSE(chosen);
        EXPECT_EQ(folder, u"kept");
        EXPECT_EQ(name, u"kept");
    }
}

TEST_F(FileDialogs, AStartFolderIsMadeLevelByLevelOrReplaced) {
    // Two missing levels below an existing folder, so making the last one alone would fail.
    const std::u16string wanted = u"C:\\Users\\x\\Documents\\Sub1\\Sub2";
    struct Row {
        bool shell;
        int createFolder;
        bool made;
        std::u16string shownIn;  // empty: the wanted folder
    };
    const Row rows[] = {
        {false, 1, true, u""},
        {false, 0, false, u"C:\\"},
        {true, 1, true, u""},
        {true, 0, false, u"C:\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.shell ? "shell" : "classic") + ", switch " + std::to_string(row.createFolder));
        // The rows share one disk, so what an earlier row made is removed again, innermost first
        // because only an empty folder can be removed. On the first pass there is nothing to
        // remove and the failure is ignored.
        RemoveDirectoryW(u"C:\\Users\\x\\Documents\\Sub1\\Sub2");
        RemoveDirectoryW(u"C:\\Users\\x\\Documents\\Sub1");
        // Cancelling is enough here: the start folder is settled before the dialog appears.
        KwPlat::CancelFileDialog();
        CCommOpenFileDlg dialog(nullptr, nullptr, kOpenFlags, row.createFolder);
        Fill(dialog, wanted);
        std::u16string folder, name;
        row.shell ? dialog.ShowModern(folder, name) : dialog.ShowClassic(folder, name);
        // With switch 0 nothing is made and the dialog opens in the current directory, which the
        // fixture set to C:\.
        EXPECT_EQ(IsFolder(wanted), row.made);
        EXPECT_EQ(IsFolder(u"C:\\Users\\x\\Documents\\Sub1"), row.made);
        EXPECT_EQ(Last().initialDir, row.shownIn.empty() ? wanted : row.shownIn);
    }
    // A level that cannot be made (a file has its name) gives the user's documents folder.
    MakeFile(u"C:\\Users\\x\\Documents\\Blocked");
    // The save dialog has no switch and always tries to make its folder; the open dialog needs
    // switch 1 to get as far as the failure.
    for (bool save : {false, true}) {
        KwPlat::CancelFileDialog();
        std::u16string folder, name;
        if (save) {
            CCommSaveFileDlg dialog(nullptr, nullptr, kSaveFlags);
            dialog.SetInitialFolder(u"C:\\Users\\x\\Documents\\Blocked\\Sub");
            dialog.ShowClassic(folder, name);
        } else {
            CCommOpenFileDlg dialog(nullptr, nullptr, kOpenFlags, 1);
            Fill(dialog, u"C:\\Users\\x\\Documents\\Blocked\\Sub");
            dialog.ShowClassic(folder, name);
        }
        EXPECT_EQ(Last().initialDir, Documents()) << (save ? "save" : "open");
    }
}

TEST_F(FileDialogs, ARelativeStartFolderOfTheShellOpenDialogLiesInTheCurrentDirectory) {
    MakeFolder(u"C:\\work\\forms\\a");
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
    struct Row {
        std::u16string given;
        std::u16string shown;
    };
    // Slashes of either kind, doubled or at the end, are brought into one form below C:\work,
    // while a single slash means the root of the current drive.
    const Row rows[] = {
        {u"forms//a", u"C:\\work\\forms\\a"},
        {u"forms\\a/", u"C:\\work\\forms\\a"},
        {u"forms//missing", u"C:\\work"},
        {u"/", u"C:\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.given.begin(), row.given.end()));
        // A cancelled dialog leaves the current directory at C:\work, which the later rows and the
        // lookup of the relative folder below rely on.
        KwPlat::CancelFileDialog();
        // The folder exists or not: no level is made here (switch 1 would make them).
        CCommOpenFileDlg dialog(nullptr, nullptr, kOpenFlags, 0);
        Fill(dialog, row.given);
        std::u16string folder, name;
        dialog.ShowModern(folder, name);
        // Without the switch an unknown folder already gave way to the current directory.
        EXPECT_EQ(Last().initialDir, IsFolder(row.given) ? row.shown : u"C:\\work");
    }
}

TEST_F(FileDialogs, AShellChoiceWithoutAFileSystemPathChoosesNothing) {
    // One answer for each of the two dialogs, taken in order. The text names an object of the
    // shell's namespace, not a file.
    KwPlat::AnswerFileDialog(u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
    KwPlat::AnswerFileDialog(u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
    std::u16string folder = u"kept", name = u"kept";
    CCommOpenFileDlg open(nullptr, nullptr, kOpenFlags, 0);
    Fill(open, u"C:\\data");
    EXPECT_FALSE(open.ShowModern(folder, name));
    CCommSaveFileDlg save(nullptr, nullptr, kSaveFlags);
    save.SetInitialFolder(u"C:\\data");
    EXPECT_FALSE(save.ShowModern(folder, name));
    EXPECT_EQ(folder, u"kept");
    EXPECT_EQ(name, u"kept");
    // The open dialog moves the directory only after a choice with a path.
    EXPECT_EQ(CurrentDirectory(), u"C:\\");
}

TEST_F(FileDialogs, SaveWithDefaultNameAndExtension) {
    for (bool shell : {false, true}) {
        SCOPED_TRACE(shell ? "shell" : "classic");
        // Takes away what the classic pass made, so the shell pass has to make the folder itself.
        RemoveDirectoryW(u"C:\\export\\settings");
        // A bare name, as typed by a user: the result takes its folder from the start folder and
        // its ending from the default extension, which is set without a dot.
        KwPlat::AnswerFileDialog(u"mine");
        CCommSaveFileDlg dialog(nullptr, nullptr, kSaveFlags);
        dialog.SetTitle(u"Export Settings");
        dialog.SetFileName(u"Favorites.ini");
        dialog.SetInitialFolder(u"C:\\export\\settings");
        dialog.AddFilter(u"Settings (*.ini)", u"*.ini");
        dialog.SetDefaultExtension(u"ini");
        std::u16string folder, name;
        ASSERT_TRUE(shell ? dialog.ShowModern(folder, name) : dialog.ShowClassic(folder, name));
        EXPECT_TRUE(IsFolder(u"C:\\export\\settings")) << "a save dialog always makes its folder";
        EXPECT_EQ(folder, u"C:\\export\\settings\\");
        EXPECT_EQ(name, u"mine.ini") << "a typed name without extension gets the default one";
        const KwPlat::FileDialogRecord shown = Last();
        EXPECT_TRUE(shown.save);
        EXPECT_EQ(shown.shell, shell);
        // The record keeps the name first offered, not the one typed over it.
        EXPECT_EQ(shown.fileName, u"Favorites.ini");
        EXPECT_EQ(shown.defaultExtension, u"ini");
        EXPECT_EQ(shown.title, u"Export Settings");
        // The shell's save dialog keeps its own options.
        EXPECT_EQ(shown.flags == kSaveFlags, !shell);
        EXPECT_EQ(CurrentDirectory(), u"C:\\") << "a save does not move the current directory";
    }
}

TEST_F(FileDialogs, ClassicBuffersAreNeverOverrun) {
    // Longer than the 260 characters of MAX_PATH; 259 remain beside the closing null.
    const std::u16string longTitle(300, u'T');
    // Grows from 3 characters in steps of 5 and ends at 303, past the same limit.
    std::u16string longFolder = u"C:\\";
    while (longFolder.size() < 300) longFolder += u"deep\\";
    const std::u16string longName(250, u'n');
    struct Row {
        int createFolder;
        std::u16string shownIn;
    };
    // The folder that gives way depends on the switch: the current directory for 0, the documents
    // folder for 1.
    for (const Row& row : {Row{0, u"C:\\"}, Row{1, Documents()}}) {
        SCOPED_TRACE(row.createFolder);
        KwPlat::CancelFileDialog();
        CCommOpenFileDlg dialog(nullptr, nullptr, kOpenFlags, row.createFolder);
        dialog.SetTitle(longTitle);
        dialog.SetInitialFolder(longFolder);
        dialog.AddFilter(u"Profiles", u"*.icc");
        // With their closing nulls the first pair takes 15 characters and this one 258. The short
        // pair after it is still taken, so one that does not fit does not end the list.
        dialog.AddFilter(longName, u"*.long");  // does not fit beside the first: left out
        dialog.AddFilter(u"All", u"*.*");
        std::u16string folder, name;
        dialog.ShowClassic(folder, name);
        const KwPlat::FileDialogRecord shown = Last();
        EXPECT_EQ(shown.title, longTitle.substr(0, 259)) << "the title is cut to its buffer";
        EXPECT_EQ(shown.initialDir, row.shownIn) << "a folder the buffer cannot hold gives way";
        EXPECT_EQ(shown.filter, (std::vector<std::u16string>{u"Profiles", u"*.icc", u"All", u"*.*"}));
    }
    KwPlat::CancelFileDialog();
    CCommSaveFileDlg save(nullptr, nullptr, kSaveFlags);
    save.SetFileName(std::u16string(400, u'f'));
    save.SetInitialFolder(u"C:\\data");
    std::u16string folder, name;
    save.ShowClassic(folder, name);
    EXPECT_EQ(Last().fileName, std::u16string(259, u'f'));
}

// Opens and saves once on a system of that major version; 0 when both dialogs were of the kind
// the version calls for.
int ShowBothOn(unsigned major) {
    // Must come before the first dialog, since the version is read once and then kept for the
    // process.
    KwPlat::SetWindowsVersion(major, major == 5 ? 1 : 0, 1000);
    KwPlat::AnswerFileDialog(u"C:\\data\\profile.icc");
    KwPlat::AnswerFileDialog(u"C:\\data\\saved.ini");
    CCommOpenFileDlg open(nullptr, nullptr, kOpenFlags, 0);
    open.SetInitialFolder(u"C:\\data");
    CCommSaveFileDlg save(nullptr, nullptr, kSaveFlags);
    save.SetInitialFolder(u"C:\\data");
    std::u16string folder, name;
    // If the open dialog fails, the save dialog is not shown and the function returns 1.
    const bool chosen = open.Show(folder, name) && save.Show(folder, name);
    const auto shown = KwPlat::GetFileDialogs();
    const bool shell = major >= 6;
    // The count is tested before the two records are indexed.
    return chosen && shown.size() == 2 && shown[0].shell == shell && shown[1].shell == shell ? 0 : 1;
}

// The kind of dialog follows the Windows version, which the process reads once: each version is
// tried in a process of its own.
TEST_F(FileDialogs, TheShellDialogFromWindowsVistaOnTheClassicOneBefore) {
    for (unsigned major : {5u, 6u, 10u}) {
        SCOPED_TRACE(major);
        // EXPECT_EXIT runs its statement in a child process and expects it to end there, so the
        // result is handed to exit and comes back as the exit code.
        EXPECT_EXIT(std::exit(ShowBothOn(major)), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
