// Window subclassing on the sample device's Advanced page, driven by the scripted user: the tree
// view swallows right clicks, shows the tab's menu and opens help; the button shows the
// subclass's text and grows to fit it; every window gets its own procedure back when it goes.
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <string>
#include <vector>

#include "controls/menu.h"
#include "dialogs/subclass.h"
#include "treetabs/advancedbuttons.h"
#include "sampledialogs.h"

namespace {

constexpr int kTree = 1200;
constexpr int kButton = 1201;

// PageProc is a plain callback with no object behind it, so what it hears goes into a variable of
// the file. SetUp empties it, so a test sees just its own messages.
std::vector<std::string> g_heard;

// Notes the messages that reach the page without handling them: the result is TRUE for
// WM_INITDIALOG alone, which lets the dialog manager set the focus, and FALSE otherwise, which
// leaves the message to the default handling.
INT_PTR CALLBACK PageProc(HWND, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        g_heard.push_back("notify " + std::to_string(static_cast<int>(hdr->code)));
    } else if (msg == WM_COMMAND) {
        g_heard.push_back("command");
    } else if (msg == WM_CONTEXTMENU) {
        g_heard.push_back("page context menu");
    }
    return msg == WM_INITDIALOG;
}

// A menu that records where it was shown and that it went.
struct RecordingMenu : Kwpf::CMenu {
    // The log is kept by reference and the destructor still writes to it, so the log must outlive
    // the menu.
    explicit RecordingMenu(std::vector<std::string>& log) : CMenu(nullptr, nullptr, nullptr, "MN_Test", 1), log_(log) {}
    ~RecordingMenu() override { log_.push_back("menu deleted"); }
    bool TrackAt(POINT at) override {
        log_.push_back("menu at " + std::to_string(at.x) + "," + std::to_string(at.y));
        return false;
    }
    std::vector<std::string>& log_;
};

// Holds the chain of sheet, page and controls that the tests attach to. The page is created under
// the sheet, so destroying the sheet takes along whatever of the page a test has left standing.
class SubclassTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        g_heard.clear();
        KwPlat::ClearAnswers();
        // Counted before the first window is made, so that the comparison in TearDown shows
        // windows the test left behind.
        baseline_ = KwPlat::CountWindows();
        module_ = KwTest::LoadSampleDialogs();
        ASSERT_NE(module_, nullptr) << KwPlat::LastResourceLibraryRefusal();
        sheet_ = CreateWindowExW(0, u"PropSheetHost", u"KW-MF4500 Printing Preferences", WS_POPUP | WS_VISIBLE, 100,
                                 50, 420, 460, nullptr, nullptr, nullptr, nullptr);
        page_ = CreateDialogParamW(module_, MAKEINTRESOURCEW(KwTest::kAdvancedPage), sheet_, PageProc, 0);
        ASSERT_NE(page_, nullptr);
        ShowWindow(page_, SW_SHOW);
        tree_ = GetDlgItem(page_, kTree);
        button_ = GetDlgItem(page_, kButton);
        ASSERT_NE(tree_, nullptr);
        ASSERT_NE(button_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(sheet_);
        if (module_) FreeLibrary(module_);
        EXPECT_EQ(KwPlat::CountWindows(), baseline_) << "windows left alive";
        KwPlat::ClearAnswers();
    }
    HMODULE module_ = nullptr;
    HWND sheet_ = nullptr, page_ = nullptr, tree_ = nullptr, button_ = nullptr;
    size_t baseline_ = 0;
};

TEST_F(SubclassTest, AttachingTwiceKeepsTheFirstProcedureAndAWindowWithoutTheObjectGetsTheDefault) {
    // Read before the first Attach; afterwards GWLP_WNDPROC gives the shared procedure.
    auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tree_, GWLP_WNDPROC));
    Kwpf::CTreeViewSubClass first;
    EXPECT_FALSE(first.Attach(nullptr));
    ASSERT_TRUE(first.Attach(tree_));
    // A second Attach finds the shared procedure already in place. Were that stored as the
    // previous one, forwarding a message to it would lead back to itself without end.
    ASSERT_TRUE(first.Attach(tree_));
    EXPECT_EQ(first.GetPreviousProc(), own) << "the shared procedure is never the previous one";
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tree_, GWLP_WNDPROC)), &Kwpf::SubClassWindowProc);
    EXPECT_EQ(GetPropW(tree_, u"KwpfSubClassInfo"), static_cast<HANDLE>(&first));
    first.Detach();
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tree_, GWLP_WNDPROC)), own);
    EXPECT_EQ(GetPropW(tree_, u"KwpfSubClassInfo"), nullptr);
    // Text set through the shared procedure on a window that has no object is the default's.
    EXPECT_EQ(Kwpf::SubClassWindowProc(button_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Plain")), TRUE);
    // The dump gives class, id, text, and then position and size: left 11, top 315, 150 wide and
    // 23 high.
    EXPECT_EQ(KwPlat::DumpWindowTree(button_), "Button #1201 \"Plain\" (11,315 150x23)\n");
}

TEST_F(SubclassTest, TheTreeSwallowsRightClicksShowsTheTabsMenuAndOpensHelp) {
    std::vector<std::string> log;
    {
        Kwpf::CTreeViewSubClass tree;
        // The test does not delete the menu; the checks below expect it to be deleted with the
        // tree's window.
        tree.SetContextMenu(new RecordingMenu(log));
        tree.SetHelpPath(u"C:\\Drivers\\kwmf4500.chm::/advanced.htm");
        ASSERT_TRUE(tree.Attach(tree_));

        ASSERT_TRUE(KwPlat::RightClick(tree_));
        EXPECT_EQ(g_heard, std::vector<std::string>{}) << "no NM_RCLICK, and the page's own menu is not asked for";
        // The expected point is the tree's top left corner in screen coordinates, which is what
        // GetWindowRect gives.
        RECT r{};
        GetWindowRect(tree_, &r);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], "menu at " + std::to_string(r.left) + "," + std::to_string(r.top));

        HELPINFO help{sizeof help, HELPINFO_WINDOW, kTree, tree_, 0, {0, 0}};
        EXPECT_EQ(SendMessageW(tree_, WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), 0);
        auto calls = KwPlat::GetHelpCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].caller, GetDesktopWindow());
        EXPECT_EQ(calls[0].file, u"C:\\Drivers\\kwmf4500.chm::/advanced.htm");
        HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);

        // The page goes while the subclass lives: the menu goes with the window, once.
        DestroyWindow(page_);
        EXPECT_EQ(log.back(), "menu deleted");
        // The object has let go of the deleted menu, so its own destructor at the end of the block
        // has nothing to delete a second time.
        EXPECT_EQ(tree.GetContextMenu(), nullptr);
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "menu deleted"), 1);
}

// The counterpart of the test before: the page procedure answers NM_RCLICK with 0, so the click
// goes on and WM_CONTEXTMENU follows. This shows that the empty g_heard there comes from the
// subclass.
TEST_F(SubclassTest, WithoutTheSubclassARightClickReachesTheParent) {
    ASSERT_TRUE(KwPlat::RightClick(tree_));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"notify " + std::to_string(NM_RCLICK), "page context menu"}));
}

// How wide the text is on the button's own font, as the button draws it.
int MeasuredWidth(HWND button, const std::u16string& text) {
    HDC dc = GetDC(button);
    // A fresh device context holds the system font, so the button's font must be selected before
    // measuring, and the old one goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and just widens the rectangle to the text. Without DT_NOPREFIX the
    // '&' marks the next letter and adds no width.
    DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(button, dc);
    return r.right - r.left;
}

TEST_F(SubclassTest, TheButtonShowsTheSubclassTextAndGrowsToFitItWhenShown) {
    Kwpf::CButtonSubClass button;
    ASSERT_TRUE(button.Attach(button_));
    SetWindowTextW(button_, u"Defaults");
    EXPECT_EQ(KwPlat::DumpWindowTree(button_), "Button #1201 \"Defaults\" (11,315 150x23)\n")
        << "an empty subclass text passes the library's text";

    button.SetText(u"&Restore All Printing Defaults");
    SetWindowTextW(button_, u"Defaults");
    SetWindowPos(button_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(KwPlat::DumpWindowTree(button_), "Button #1201 \"&Restore All Printing Defaults\" (11,315 150x23)\n")
        << "not shown: the size stays";
    // SWP_NOSIZE is still set, so any growth comes from the subclass reacting to SWP_SHOWWINDOW.
    SetWindowPos(button_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    // In its place, at its height, and wide enough for the text as the button draws it.
    RECT r{};
    GetWindowRect(button_, &r);
    // A prefix match at position 0 that stops before the width, because the width depends on the
    // font.
    EXPECT_EQ(KwPlat::DumpWindowTree(button_).rfind("Button #1201 \"&Restore All Printing Defaults\" (11,315 ", 0), 0u);
    EXPECT_EQ(r.bottom - r.top, 23);
    EXPECT_GE(r.right - r.left, MeasuredWidth(button_, u"&Restore All Printing Defaults"));

    ASSERT_TRUE(KwPlat::Click(button_));
    EXPECT_EQ(g_heard, std::vector<std::string>{"command"}) << "clicks pass through to the button";
    DestroyWindow(button_);
    EXPECT_EQ(button.GetText(), u"");
}

// The text is measured on the button's own font: wide letters, and a font larger than the
// page's, still fit; a button already wide enough keeps its width.
TEST_F(SubclassTest, TheWidenedButtonFitsItsTextOnItsOwnFont) {
    // A negative height asks for the character height, here 24, rather than the cell height. One
    // font serves the whole table and is deleted at the end.
    HFONT large = CreateFontW(-24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"MS Shell Dlg");
    ASSERT_NE(large, nullptr);
    const WPARAM pageFont = static_cast<WPARAM>(SendMessageW(page_, WM_GETFONT, 0, 0));
    struct Row {
        const char* what;
        HFONT font;  // null: the page's
        std::u16string text;
        bool grows;
    };
    const Row rows[] = {{"wide letters on the page's font", nullptr, u"WWWWWWWWWWWWWWWWWWWW", true},
                        {"a larger font than the page's", large, u"&Settings for Mixed Sizes", true},
                        {"a short text", nullptr, u"&Setup...", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row before may have widened the button, so each row starts again from 150x23.
        MoveWindow(button_, 11, 315, 150, 23, FALSE);
        SendMessageW(button_, WM_SETFONT, row.font ? reinterpret_cast<WPARAM>(row.font) : pageFont, FALSE);
        Kwpf::CButtonSubClass button;
        button.SetText(row.text);
        ASSERT_TRUE(button.Attach(button_));
        SetWindowPos(button_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        RECT r{};
        GetWindowRect(button_, &r);
        const int text = MeasuredWidth(button_, row.text);
        if (row.grows) {
            // If the text took 150 pixels or less, the check below would pass without any growth.
            ASSERT_GT(text, 150) << "the row needs a text wider than the button";
            EXPECT_GE(r.right - r.left, text);
        } else {
            EXPECT_EQ(r.right - r.left, 150);
        }
        EXPECT_EQ(r.bottom - r.top, 23);
        // The button outlives this row's object, so it must be detached before the object goes.
        button.DetachFrom(button_);
    }
    // The page's font goes back first: a font must not be deleted while the button still draws
    // with it.
    SendMessageW(button_, WM_SETFONT, pageFont, FALSE);
    DeleteObject(large);
}

// A page subclass that answers for one button of the page.
struct OwningPageSubclass : Kwpf::CTreeTabSubClass {
    explicit OwningPageSubclass(HWND owned) : CTreeTabSubClass(nullptr, nullptr, "TAB_Test"), owned_(owned) {}
    // A null owned_ matches no real window, so the page then claims no button.
    bool IsOwnedControl(HWND hwnd) override { return hwnd == owned_; }
    HWND owned_;
};

TEST_F(SubclassTest, TheButtonSubclassGoesOnEveryButtonThePageSubclassDoesNotOwn) {
    struct Row {
        const char* what;
        bool pageOwnsTheButton;
        std::u16string shown;
    };
    const Row rows[] = {{"a button of the library", false, u"&Setup..."},
                        {"a button of the page subclass", true, u"Defaults"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Kwpf::CButtonSubClass button;
        button.SetText(u"&Setup...");
        OwningPageSubclass page(row.pageOwnsTheButton ? button_ : nullptr);
        // Both objects travel to the callback through the one LPARAM and have to live until
        // EnumChildWindows returns.
        Kwpf::ButtonSubclassTarget target{&button, &page};
        // The enumeration visits every descendant, the tree included, so choosing the buttons
        // falls to the callback.
        EnumChildWindows(page_, Kwpf::AttachButtonSubclassProc, reinterpret_cast<LPARAM>(&target));
        SetWindowTextW(button_, u"Defaults");
        WCHAR text[64] = {};
        GetWindowTextW(button_, text, 64);
        EXPECT_EQ(std::u16string(text), row.shown);
        SetWindowTextW(tree_, u"tree");
        GetWindowTextW(tree_, text, 64);
        EXPECT_EQ(std::u16string(text), u"tree") << "only buttons";
        // In the second row the button was not attached; detaching must then leave it as it is.
        button.DetachFrom(button_);
        SetWindowTextW(button_, u"Defaults");
        GetWindowTextW(button_, text, 64);
        EXPECT_EQ(std::u16string(text), u"Defaults") << "detached, the button has its own procedure back";
    }
}

TEST_F(SubclassTest, TheConfigurationPageShowsTheTabsMenuOnARightClick) {
    Kwpf::CAdvancedConfigurationTabSubClass page(nullptr, nullptr, "TAB_T008_AdvancedConfiguration", page_);
    ASSERT_TRUE(page.Attach(page_));
    const size_t before = KwPlat::GetMenus().size();
    // MAKELPARAM puts x 120 in the low word and y 80 in the high word, as screen coordinates.
    SendMessageW(page_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page_), MAKELPARAM(120, 80));
    EXPECT_EQ(g_heard, std::vector<std::string>{}) << "the page's own procedure does not hear it";
    const auto menus = KwPlat::GetMenus();
    ASSERT_EQ(menus.size(), before + 1);
    EXPECT_EQ(menus.back().owner, page_);
    EXPECT_EQ(menus.back().x, 120);
    EXPECT_EQ(menus.back().y, 80);
    page.Detach();
}

}  // namespace
