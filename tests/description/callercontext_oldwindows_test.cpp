// Systems before Windows XP: the sheet kind comes from the owner of the window, and tokens carry
// no integrity level. The version answers are kept per process, so this runs in its own.
#include "testmachine.h"
#include "uihost/callercontext.h"

#include <kwplat/control.h>
#include <windows.h>

namespace {

class OldWindowsTest : public KwTest::MachineTest {
protected:
    void SetUp() override { KwPlat::SetWindowsVersion(5, 0, 2195); }
    void TearDown() override { KwPlat::SetWindowsVersion(10, 0, 19045); }
};

TEST_F(OldWindowsTest, KindFollowsTheOwnerOfTheWindow) {
    // The printer folder runs inside the shell, so SHELL32 is loaded there.
    HMODULE shell = LoadLibraryW(u"shell32.dll");
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(GetModuleHandleW(u"shell32.dll"), shell);
    HWND folder = CreateWindowExW(0, u"CabinetWClass", u"Printers", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr,
                                  nullptr, reinterpret_cast<HINSTANCE>(shell), nullptr);
    HWND shellSheet = CreateWindowExW(0, u"#32770", u"KW Printing Defaults", WS_POPUP, 0, 0, 1, 1, folder, nullptr,
                                      nullptr, nullptr);
    HWND shellPage = CreateWindowExW(0, u"#32770", u"", WS_CHILD, 0, 0, 1, 1, shellSheet, nullptr, nullptr, nullptr);
    HWND app = CreateWindowExW(0, u"AppFrame", u"Editor", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                               nullptr);
    HWND appSheet = CreateWindowExW(0, u"#32770", u"KW Printing Defaults", WS_POPUP, 0, 0, 1, 1, app, nullptr,
                                    nullptr, nullptr);
    HWND appPage = CreateWindowExW(0, u"#32770", u"", WS_CHILD, 0, 0, 1, 1, appSheet, nullptr, nullptr, nullptr);

    struct Case {
        HWND window;
        int kind;
        int expected;
        int expectedMatch;
    };
    const Case cases[] = {
        {appPage, 0, 3, 0},    // not the shell: every kind becomes 2
        {appPage, 4, 3, 0},
        {nullptr, 1, 3, 0},
        {shellPage, 0, 0, 0},  // the shell keeps the kind asked for
        {shellPage, 3, 4, 0},
        {shellPage, 2, 1, 2},  // ... except 2, which becomes 1 and reads the title
        {shellPage, 7, 10, 0},
    };
    for (const Case& c : cases) {
        int match = 99;
        EXPECT_EQ(Kwpf::DetermineCallerContext(c.window, u"KW Driver", c.kind, &match), c.expected) << c.kind;
        EXPECT_EQ(match, c.expectedMatch) << c.kind;
    }
    DestroyWindow(folder);
    DestroyWindow(app);
    FreeLibrary(shell);
}

TEST_F(OldWindowsTest, NoIntegrityLevelBeforeVista) {
    KwPlat::SetIntegrityLevel(SECURITY_MANDATORY_LOW_RID);
    EXPECT_EQ(Kwpf::GetTokenIntegrityClass(), 3);
    KwPlat::SetIntegrityLevel(SECURITY_MANDATORY_MEDIUM_RID);
}

}  // namespace
