// Dialogs from the templates of a resource library, driven by the scripted user: what the dialog
// procedure sees and in which order, the modal loop and how it ends, and templates that are
// broken or cut short.
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "dlgbuilder.h"
#include "testmachine.h"

namespace {

using KwTest::DialogItem;

std::vector<BYTE> Template(DWORD style, const std::u16string& title, const std::vector<DialogItem>& items) {
    return KwTest::DialogTemplate(style, title, items);
}

constexpr int kDialogName = 10;
constexpr int kDuplex = 11;

std::vector<BYTE> OptionsTemplate() {
    return Template(WS_POPUP | WS_CAPTION | DS_MODALFRAME, u"Options",
                    {
                        {SS_LEFT, 7, 9, 40, 8, 0xFFFF, 0x82, u"&Name:"},
                        {ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 7, 100, 14, kDialogName, 0x81, u""},
                        {BS_AUTOCHECKBOX | WS_TABSTOP, 50, 25, 100, 10, kDuplex, 0x80, u"&Duplex"},
                        {BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 80, 50, 14, IDOK, 0x80, u"OK"},
                        {BS_PUSHBUTTON | WS_TABSTOP, 145, 80, 50, 14, IDCANCEL, 0x80, u"Cancel"},
                    });
}

// What the dialog procedure saw, and what it read from the controls when OK was pressed.
std::vector<std::string> g_seen;
std::u16string g_name;
bool g_duplex = false;

INT_PTR CALLBACK OptionsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETFONT:
        g_seen.push_back("SETFONT");
        return FALSE;
    case WM_INITDIALOG:
        g_seen.push_back("INITDIALOG " + std::to_string(lParam) + " first=" +
                         std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(wParam))));
        SetDlgItemTextW(dlg, kDialogName, u"Letter");
        return TRUE;
    case WM_COMMAND:
        g_seen.push_back("COMMAND " + std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
        if (LOWORD(wParam) == IDOK) {
            WCHAR text[32];
            GetDlgItemTextW(dlg, kDialogName, text, 32);
            g_name = text;
            g_duplex = SendDlgItemMessageW(dlg, kDuplex, BM_GETCHECK, 0, 0) == BST_CHECKED;
            EndDialog(dlg, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

class DialogTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        g_seen.clear();
        g_name.clear();
        g_duplex = false;
        baseline_ = KwPlat::CountWindows();
        owner_ = CreateWindowExW(0, u"AppFrame", u"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                                 nullptr, nullptr, nullptr, nullptr);
        module_ = Library(OptionsTemplate());
        ASSERT_NE(module_, nullptr) << KwPlat::LastResourceLibraryRefusal();
    }
    void TearDown() override {
        KwPlat::ClearActions();
        if (module_) FreeLibrary(module_);
        DestroyWindow(owner_);
        EXPECT_EQ(KwPlat::CountWindows(), baseline_) << "windows left alive";
    }
    static HMODULE Library(const std::vector<BYTE>& dialog) {
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\options.dlg"), std::string(dialog.begin(), dialog.end()));
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Drivers\\kwdlg.dll"),
                              "KWRESLIB 1\n[dialogs]\n100 = file:options.dlg\n");
        return LoadLibraryExW(u"C:\\Drivers\\kwdlg.dll", nullptr,
                              DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    INT_PTR RunModal() {
        return DialogBoxParamW(module_, MAKEINTRESOURCEW(100), owner_, OptionsProc, 42);
    }
    HMODULE module_ = nullptr;
    HWND owner_ = nullptr;
    size_t baseline_ = 0;
};

TEST_F(DialogTest, ModalDialogFilledInAndEndedByOk) {
    std::string tree;
    KwPlat::QueueAction([&] {
        HWND dlg = KwPlat::TopWindow();
        EXPECT_FALSE(IsWindowEnabled(owner_)) << "the owner waits while the dialog is up";
        tree = KwPlat::DumpWindowTree(dlg);
        EXPECT_TRUE(KwPlat::TypeText(KwPlat::FindControl(dlg, kDialogName), u"Booklet"));
    });
    KwPlat::QueueAction([] { KwPlat::Click(KwPlat::FindControlByText(KwPlat::TopWindow(), u"Duplex")); });
    KwPlat::QueueAction([] { KwPlat::PressOk(KwPlat::TopWindow()); });

    EXPECT_EQ(RunModal(), IDOK);
    EXPECT_EQ(g_name, u"Booklet");
    EXPECT_TRUE(g_duplex);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(KwPlat::PendingActions(), 0u);
    // The font comes before WM_INITDIALOG, whose first tab stop is the name field; setting its
    // text from WM_INITDIALOG already notifies.
    ASSERT_GE(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0], "SETFONT");
    EXPECT_EQ(g_seen[1], "INITDIALOG 42 first=10");
    EXPECT_EQ(g_seen[2], "COMMAND 10/1024");  // EN_UPDATE
    EXPECT_EQ(g_seen.back(), "COMMAND 1/0");
    // Dialog units become pixels on the 8-point font's 6 x 13 cell; the name field has the focus
    // and the text WM_INITDIALOG put there.
    EXPECT_EQ(tree,
              "#32770 \"Options\" (0,0 300x163)\n"
              "  Static #65535 \"&Name:\" (11,15 60x13)\n"
              "  Edit #10 \"Letter\" (75,11 150x23) focus\n"
              "  Button #11 \"&Duplex\" (75,41 150x16)\n"
              "  Button #1 \"OK\" (135,130 75x23)\n"
              "  Button #2 \"Cancel\" (218,130 75x23)\n");
}

TEST_F(DialogTest, ModalLoopEndsByCancelCloseOrAScriptThatRunsOut) {
    struct Case {
        const char* how;
        std::function<void()> action;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Cancel button", [] { KwPlat::PressCancel(KwPlat::TopWindow()); }, IDCANCEL},
        {"Close box", [] { PostMessageW(KwPlat::TopWindow(), WM_CLOSE, 0, 0); }, IDCANCEL},
        {"nothing more to do", [] { KwPlat::TypeText(KwPlat::FindControl(KwPlat::TopWindow(), kDialogName), u"x"); }, -1},
    };
    for (const Case& c : cases) {
        g_name.clear();
        KwPlat::QueueAction(c.action);
        EXPECT_EQ(RunModal(), c.result) << c.how;
        EXPECT_TRUE(g_name.empty()) << c.how;
        EXPECT_TRUE(IsWindowEnabled(owner_)) << c.how;
        EXPECT_EQ(KwPlat::CountWindows(), baseline_ + 1) << c.how << ": only the owner stays";
    }
}

// A person's action that ends the dialog is followed by a pump of the messages it caused, which
// also takes the message meant to wake the dialog's loop: the next action must still run in the
// window below, with the dialog gone and the owner enabled again.
TEST_F(DialogTest, ActionThatEndsTheDialogAndPumpsLeavesTheNextActionToTheWindowBelow) {
    struct Case {
        const char* how;
        std::function<void()> end;
        INT_PTR result;
    };
    const Case cases[] = {
        {"OK clicked", [] { KwPlat::Click(KwPlat::FindControlByText(KwPlat::TopWindow(), u"OK")); }, IDOK},
        {"Cancel clicked", [] { KwPlat::Click(KwPlat::FindControlByText(KwPlat::TopWindow(), u"Cancel")); },
         IDCANCEL},
        {"OK pressed", [] { KwPlat::PressOk(KwPlat::TopWindow()); }, IDOK},
    };
    for (const Case& c : cases) {
        bool ran = false;
        bool ownerEnabled = false;
        HWND topThen = nullptr;
        size_t windowsThen = 0;
        KwPlat::QueueAction([&] {
            c.end();
            KwPlat::DrainMessages();
        });
        KwPlat::QueueAction([&] {
            ran = true;
            ownerEnabled = IsWindowEnabled(owner_);
            topThen = KwPlat::TopWindow();
            windowsThen = KwPlat::CountWindows();
        });
        EXPECT_EQ(RunModal(), c.result) << c.how;
        EXPECT_FALSE(ran) << c.how << ": the next action ran inside the ended dialog's loop";
        // The owner's own loop waits next and runs it.
        MSG msg;
        EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1) << c.how;
        EXPECT_TRUE(ran) << c.how;
        EXPECT_TRUE(ownerEnabled) << c.how;
        EXPECT_EQ(topThen, owner_) << c.how;
        EXPECT_EQ(windowsThen, baseline_ + 1) << c.how << ": only the owner stays";
    }
}

// A dialog opened from another one and ended by an action that then handles every waiting
// message (a test program's or a script player's way): the next action runs once the ended
// dialog is gone, with its owner enabled again, however the dialog was ended.
TEST_F(DialogTest, NextActionRunsInTheOwnerOfAnEndedNestedDialog) {
    struct Case {
        const char* how;
        std::function<void()> end;
        INT_PTR result;
    };
    const Case cases[] = {
        {"a click on OK", [] { KwPlat::Click(KwPlat::FindControl(KwPlat::TopWindow(), IDOK)); }, IDOK},
        {"a click on Cancel", [] { KwPlat::Click(KwPlat::FindControl(KwPlat::TopWindow(), IDCANCEL)); }, IDCANCEL},
        {"OK pressed", [] { KwPlat::PressOk(KwPlat::TopWindow()); }, IDOK},
        {"the close box", [] { PostMessageW(KwPlat::TopWindow(), WM_CLOSE, 0, 0); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        HWND outer = nullptr;
        HWND inner = nullptr;
        INT_PTR innerResult = 0;
        HWND topAfter = nullptr;
        bool outerEnabled = false;
        KwPlat::QueueAction([&] {
            outer = KwPlat::TopWindow();
            innerResult = DialogBoxParamW(module_, MAKEINTRESOURCEW(100), outer, OptionsProc, 7);
        });
        KwPlat::QueueAction([&] {
            inner = KwPlat::TopWindow();
            c.end();
            KwPlat::DrainMessages();
        });
        KwPlat::QueueAction([&] {
            topAfter = KwPlat::TopWindow();
            outerEnabled = outer && IsWindowEnabled(outer);
            KwPlat::PressCancel(topAfter);
        });
        EXPECT_EQ(RunModal(), IDCANCEL) << c.how;
        EXPECT_EQ(innerResult, c.result) << c.how;
        EXPECT_NE(inner, outer) << c.how;
        EXPECT_EQ(topAfter, outer) << c.how;
        EXPECT_TRUE(outerEnabled) << c.how;
        EXPECT_FALSE(IsWindow(inner)) << c.how;
        EXPECT_EQ(KwPlat::PendingActions(), 0u) << c.how;
        EXPECT_EQ(KwPlat::CountWindows(), baseline_ + 1) << c.how << ": only the owner stays";
    }
}

TEST_F(DialogTest, ModelessDialogLivesUntilDestroyed) {
    HWND dlg = CreateDialogParamW(module_, MAKEINTRESOURCEW(100), owner_, OptionsProc, 7);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(IsWindowVisible(dlg));  // the template has no WS_VISIBLE
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(GetParent(dlg), owner_);
    RECT r{4, 8, 40, 16};
    ASSERT_TRUE(MapDialogRect(dlg, &r));
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 26);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, kDialogName), WM_GETFONT, 0, 0), SendMessageW(dlg, WM_GETFONT, 0, 0));
    ShowWindow(dlg, SW_SHOW);
    ASSERT_TRUE(KwPlat::PressOk(dlg));  // EndDialog only hides a modeless dialog
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_FALSE(IsWindowVisible(dlg));
    EXPECT_TRUE(DestroyWindow(dlg));
    EXPECT_FALSE(MapDialogRect(dlg, &r));
    EXPECT_EQ(CreateDialogParamW(module_, MAKEINTRESOURCEW(101), owner_, OptionsProc, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(DialogTest, TemplatesCutShortOrMalformedAreRefusedWithAReason) {
    FreeLibrary(module_);  // so that each load below reads the file again
    module_ = nullptr;
    const std::vector<BYTE> good = OptionsTemplate();
    // Every cut of the template short of its end is refused; with ASan this also shows that no
    // cut is read past.
    for (size_t n = 0; n < good.size(); ++n) {
        HMODULE m = Library(std::vector<BYTE>(good.begin(), good.begin() + static_cast<long>(n)));
        EXPECT_EQ(m, nullptr) << n;
        if (m) FreeLibrary(m);
        EXPECT_EQ(KwPlat::LastResourceLibraryRefusal().rfind("dialog 100: dialog template: ", 0), 0u) << n;
    }
    std::vector<BYTE> badClass = Template(WS_POPUP, u"x", {{0, 0, 0, 1, 1, 1, 0x99, u"?"}});
    EXPECT_EQ(Library(badClass), nullptr);
    EXPECT_NE(KwPlat::LastResourceLibraryRefusal().find("unknown predefined class 153"), std::string::npos)
        << KwPlat::LastResourceLibraryRefusal();
    HMODULE m = Library(good);
    EXPECT_NE(m, nullptr);
    EXPECT_EQ(KwPlat::LastResourceLibraryRefusal(), "");
    if (m) FreeLibrary(m);
}

}  // namespace
