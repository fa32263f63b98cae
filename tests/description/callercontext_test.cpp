/*
 * Checks how a window and a requested kind become a context code and a title match, how shell
 * windows are recognised, and how the token's integrity level is classed. The base fixture owns an
 * application window and hangs sheets below it; the tests pass in the innermost control, and the
 * code under test has to climb from there to the sheet. Windows version and integrity level are
 * simulated settings that outlast a test, so TearDown puts them back. A derived fixture adds
 * printui libraries and registry values to show where the system's own title is read from.
 */
#include "testmachine.h"
#include "uihost/callercontext.h"

#include <kwplat/control.h>
#include <windows.h>

#include <string>

namespace {

// An application window, the property sheet it owns, a page of the sheet and a control on it.
class CallerContextTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        app_ = CreateWindowExW(0, u"AppFrame", u"Editor - Document", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(app_, nullptr);
    }
    void TearDown() override {
        // SetUp may have failed before there was a window. Destroying the owner also destroys the
        // popups it owns and their children, so sheets from MakeSheet need no cleanup of their
        // own.
        if (IsWindow(app_)) {
            DestroyWindow(app_);
        }
        KwPlat::SetIntegrityLevel(SECURITY_MANDATORY_MEDIUM_RID);
        KwPlat::SetWindowsVersion(10, 0, 19045);
    }

    // The control on the page of a sheet with the given title.
    HWND MakeSheet(const std::u16string& title) {
        // For a WS_POPUP window the parent argument names the owner, so the sheet is owned by app_
        // and not its child. The page and the control are true children, which gives the chain
        // control, page, sheet, owner.
        HWND sheet = CreateWindowExW(0, u"#32770", title.c_str(), WS_POPUP | WS_CAPTION, 0, 0, 10, 10, app_, nullptr,
                                     nullptr, nullptr);
        HWND page = CreateWindowExW(0, u"#32770", u"Layout", WS_CHILD, 0, 0, 10, 10, sheet, nullptr, nullptr,
                                    nullptr);
        // For a child window the menu argument carries the control's id, here 1, hence the cast
        // from a number.
        HWND control = CreateWindowExW(0, u"Button", u"OK", WS_CHILD, 0, 0, 10, 10, page,
                                       reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(1)), nullptr, nullptr);
        EXPECT_NE(control, nullptr);
        return control;
    }

    HWND app_ = nullptr;
};

TEST_F(CallerContextTest, KindsMapToContextCodes) {
    struct Case {
        int kind;
        int expected;
    };
    // Kind 1 is left out because its result depends on the sheet's title. Kinds without a code of
    // their own, here 5, 7 and -1, give 10.
    const Case cases[] = {{0, 0}, {2, 3}, {3, 4}, {4, 5}, {5, 10}, {7, 10}, {-1, 10}};
    HWND control = MakeSheet(u"Printing Defaults");
    // The sheet is titled Printing Defaults, yet the results equal those for a null window: for
    // these kinds the title has no influence.
    for (HWND window : {static_cast<HWND>(nullptr), control}) {
        for (const Case& c : cases) {
            // Starts at a value that is not expected anywhere, so the check for 0 proves that the
            // function writes the match itself.
            int match = 99;
            EXPECT_EQ(Kwpf::DetermineCallerContext(window, u"KW Driver", c.kind, &match), c.expected) << c.kind;
            EXPECT_EQ(match, 0);
        }
    }
}

TEST_F(CallerContextTest, PreferencesKindLooksAtTheSheetTitle) {
    struct Case {
        std::u16string title;
        std::u16string driver;
        int expectedContext;
        int expectedMatch;
    };
    // A defaults title gives context 1 and match 2, and anything else falls back to context 2 and
    // match 1. In the last row the title at position 0 belongs to the driver's name, but a second
    // one at position 25 counts. The row before it has no second one and falls back.
    const Case cases[] = {
        {u"KW 5000 Printing Defaults", u"KW Driver", 1, 2},
        {u"KW 5000 標準の設定", u"KW Driver", 1, 2},
        {u"KW 5000 Printing Preferences", u"KW Driver", 2, 1},
        {u"KW 5000 printing defaults", u"KW Driver", 2, 1},  // titles compare with case
        // The driver's name holds the title: the first occurrence is the printer's name.
        {u"Printing Defaults Driver", u"Printing Defaults Driver", 2, 1},
        {u"Printing Defaults Driver Printing Defaults", u"Printing Defaults Driver", 1, 2},
    };
    for (const Case& c : cases) {
        HWND control = MakeSheet(c.title);
        int match = 0;
        EXPECT_EQ(Kwpf::DetermineCallerContext(control, c.driver, 1, &match), c.expectedContext);
        EXPECT_EQ(match, c.expectedMatch);
        // The direct call must agree with the result for kind 1: it returns true for match 1 and
        // false for match 2.
        int direct = 0;
        EXPECT_EQ(Kwpf::MatchPrintingPreferencesTitle(control, c.driver, &direct), c.expectedMatch == 1);
        EXPECT_EQ(direct, c.expectedMatch);
    }
}

TEST_F(CallerContextTest, OnlyWindowsBelowTheTopLevelWindowAreRead) {
    // A top-level window's own title is not looked at, nor is a missing window's.
    HWND topLevel = CreateWindowExW(0, u"#32770", u"Printing Defaults", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    nullptr, nullptr);
    // The null needs the cast, as a braced list in a range for must have elements of one type. Had
    // the top-level window's own text been read, the match would be 2 and not 1.
    for (HWND window : {topLevel, static_cast<HWND>(nullptr)}) {
        int match = 0;
        EXPECT_TRUE(Kwpf::MatchPrintingPreferencesTitle(window, u"KW Driver", &match));
        EXPECT_EQ(match, 1);
        EXPECT_EQ(Kwpf::DetermineCallerContext(window, u"KW Driver", 1, &match), 2);
    }
    // The page of an unowned sheet is the outermost window below the top: its text counts.
    HWND page = CreateWindowExW(0, u"#32770", u"Printing Defaults", WS_CHILD, 0, 0, 1, 1, topLevel, nullptr,
                                nullptr, nullptr);
    int match = 0;
    EXPECT_FALSE(Kwpf::MatchPrintingPreferencesTitle(page, u"KW Driver", &match));
    EXPECT_EQ(match, 2);
    DestroyWindow(topLevel);
}

TEST(TitleOccurrence, SecondOccurrenceNeededWhenTheDriverNameHoldsTheTitle) {
    struct Case {
        std::u16string text, title, driver;
        size_t position;
        bool expected;
    };
    // The position is that of the first occurrence in the text. It is accepted at once if the
    // driver's name does not contain the title; otherwise a further occurrence is needed. In the
    // fourth row that one starts at 17, directly after the first, and it counts although the
    // driver's full name is not in the text.
    const Case cases[] = {
        {u"KW Printing Defaults", u"Printing Defaults", u"KW Driver", 3, true},
        {u"Printing Defaults X", u"Printing Defaults", u"Printing Defaults X", 0, false},
        {u"Printing Defaults X Printing Defaults", u"Printing Defaults", u"Printing Defaults X", 0, true},
        {u"Printing DefaultsPrinting Defaults", u"Printing Defaults", u"My Printing Defaults", 0, true},
        {u"Printing Defaults", u"Printing Defaults", u"Printing Defaults", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::IsTitleOccurrenceAccepted(c.text, c.title, c.driver, c.position), c.expected);
    }
}

TEST_F(CallerContextTest, ShellWindowIsKnownByTheModuleOfItsTopLevelWindow) {
    EXPECT_FALSE(Kwpf::IsShellWindow(nullptr));
    EXPECT_FALSE(Kwpf::IsShellWindow(MakeSheet(u"Sheet")));

    // The printer folder runs inside the shell, so SHELL32 is loaded there.
    HMODULE shell = LoadLibraryW(u"shell32.dll");
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(GetModuleHandleW(u"shell32.dll"), shell);
    // The folder is created with SHELL32's module handle as its instance, which is what marks it
    // as a shell window. The sheet and page below get no instance, so a true answer for the page
    // has to come from climbing to the folder.
    HWND folder = CreateWindowExW(0, u"CabinetWClass", u"Printers", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr,
                                  nullptr, reinterpret_cast<HINSTANCE>(shell), nullptr);
    HWND sheet = CreateWindowExW(0, u"#32770", u"Printing Defaults", WS_POPUP, 0, 0, 1, 1, folder, nullptr, nullptr,
                                 nullptr);
    HWND page = CreateWindowExW(0, u"#32770", u"", WS_CHILD, 0, 0, 1, 1, sheet, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Kwpf::IsShellWindow(folder));
    EXPECT_TRUE(Kwpf::IsShellWindow(page));
    // Takes the owned sheet and its page along, and comes before FreeLibrary because the folder
    // still refers to the module.
    DestroyWindow(folder);
    FreeLibrary(shell);
}

TEST_F(CallerContextTest, PrintingPreferencesTitleIsUnavailableWithoutPrintUi) {
    // printui.dll is not installed: every way of finding it fails and the title stays untouched.
    struct Case {
        unsigned major, minor;
        bool muiFallback;
    };
    // The row with the fallback language stands last because its registry value is not removed
    // within the loop and would otherwise affect the rows after it.
    const Case cases[] = {{10, 0, false}, {6, 1, false}, {5, 1, false}, {6, 1, true}};
    for (const Case& c : cases) {
        KwPlat::SetWindowsVersion(c.major, c.minor, 1000);
        if (c.muiFallback) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS,
                                      nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            const char16_t id[] = u"0411";
            RegSetValueExW(key, u"MultiUILanguageID", 0, REG_SZ, reinterpret_cast<const BYTE*>(id), sizeof(id));
            RegCloseKey(key);
        }
        std::u16string title = u"untouched";
        EXPECT_FALSE(Kwpf::GetPrintingPreferencesTitle(title));
        EXPECT_EQ(title, u"untouched");
    }
}

TEST_F(CallerContextTest, IntegrityClassFromTheTokenLevel) {
    struct Case {
        unsigned rid;
        int expected;
    };
    // The values sit on both sides of each limit: below 0x2000 the class is 0, from 0x2000 to
    // 0x2FFF it is 1, and from 0x3000 on it is 2. Levels between the named ones, such as 0x2100,
    // take the class of the range they fall in.
    const Case cases[] = {{0x0000, 0}, {0x1000, 0}, {0x1FFF, 0}, {0x2000, 1}, {0x2100, 1},
                          {0x2FFF, 1}, {0x3000, 2}, {0x4000, 2}};
    for (const Case& c : cases) {
        KwPlat::SetIntegrityLevel(c.rid);
        EXPECT_EQ(Kwpf::GetTokenIntegrityClass(), c.expected) << std::hex << c.rid;
    }
}

TEST_F(CallerContextTest, NoProtectedModeWithoutIeFrame) {
    // Without ieframe.dll the answer is false, even for a low-integrity process.
    KwPlat::SetIntegrityLevel(SECURITY_MANDATORY_LOW_RID);
    EXPECT_FALSE(Kwpf::IsIEProtectedModeProcess());
    KwPlat::SetIntegrityLevel(SECURITY_MANDATORY_MEDIUM_RID);
    EXPECT_FALSE(Kwpf::IsIEProtectedModeProcess());
}

// A printui.dll placed on the machine supplies the system's title; each way of finding it reads
// its own string.
class PrintUiTitleTest : public CallerContextTest {
protected:
    // Accepts GetSystemDirectoryW or GetWindowsDirectoryW, which share this signature. On success
    // both return the length without the terminator, so the string is cut to exactly that.
    static std::u16string Folder(UINT (*get)(LPWSTR, UINT)) {
        WCHAR buffer[MAX_PATH] = {};
        UINT length = get(buffer, MAX_PATH);
        return std::u16string(buffer, length);
    }
    // Writes a library holding a single string to the host file behind the machine path. The text
    // is put between the quotes as it stands, without escaping.
    static void PutStringLibrary(const std::u16string& path, unsigned id, const std::string& utf8Text) {
        KwTest::WriteHostFile(KwPlat::MapPath(path),
                              "KWRESLIB 1\n[strings]\n" + std::to_string(id) + " = \"" + utf8Text + "\"\n");
    }
    static void SetMuiFallback(const char16_t* id) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the terminator: for "411" it is (3 + 1) * 2 = 8.
        RegSetValueExW(key, u"MultiUILanguageID", 0, REG_SZ, reinterpret_cast<const BYTE*>(id),
                       static_cast<DWORD>((std::char_traits<char16_t>::length(id) + 1) * 2));
        RegCloseKey(key);
    }
    // Checks the title itself and then its effect: a sheet carrying it gives context 1 with match
    // 3. Without a printui library, a sheet titled Printing Preferences gives context 2 with match
    // 1, so match 3 shows that the system's string was used.
    void ExpectTitle(const std::u16string& expected) {
        std::u16string title;
        ASSERT_TRUE(Kwpf::GetPrintingPreferencesTitle(title));
        EXPECT_EQ(title, expected);
        HWND control = MakeSheet(u"KW 5000 " + expected);
        int match = 0;
        EXPECT_EQ(Kwpf::DetermineCallerContext(control, u"KW Driver", 1, &match), 1);
        EXPECT_EQ(match, 3);
    }
};

TEST_F(PrintUiTitleTest, SystemFolderLibraryBeforeVista) {
    KwPlat::SetWindowsVersion(5, 1, 2600);
    PutStringLibrary(Folder(GetSystemDirectoryW) + u"\\printui.dll", 18026, "Printing Preferences");
    ExpectTitle(u"Printing Preferences");
}

TEST_F(PrintUiTitleTest, LanguageFolderOnVistaDropsThreeCharacters) {
    KwPlat::SetWindowsVersion(6, 1, 7601);
    // The stored string starts with a placeholder and a space. Dropping those three characters
    // from "%s Printing Preferences" leaves the title expected below.
    PutStringLibrary(Folder(GetSystemDirectoryW) + u"\\en-US\\printui.dll.mui", 15382, "%s Printing Preferences");
    ExpectTitle(u"Printing Preferences");
}

TEST_F(PrintUiTitleTest, MuiFallbackLanguageComesFirst) {
    // The value has three digits while the folder below is named 0411, so the title is found only
    // if the language id is padded to four digits.
    SetMuiFallback(u"411");
    PutStringLibrary(Folder(GetWindowsDirectoryW) + u"\\MUI\\Fallback\\0411\\printui.dll.mui", 18026,
                     "\xE5\x8D\xB0\xE5\x88\xB7\xE8\xA8\xAD\xE5\xAE\x9A");  // 印刷設定
    ExpectTitle(u"印刷設定");
}

}  // namespace
