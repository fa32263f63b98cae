// The standard controls driven by the scripted user: the notifications their parent sees, and in
// which order, for clicking, checking and typing.
#include <windows.h>

#include <kwplat/user.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_notes;

std::string CodeName(HWND control, WORD code) {
    WCHAR cls[16] = {};
    GetClassNameW(control, cls, 16);
    bool edit = std::u16string(cls) == u"Edit";
    switch (code) {
    case EN_SETFOCUS: return "SETFOCUS";  // BN_* and EN_* share no values the tests use alike
    case EN_KILLFOCUS: return "KILLFOCUS";
    case EN_CHANGE: return "CHANGE";
    case EN_UPDATE: return "UPDATE";
    case EN_MAXTEXT: return "MAXTEXT";
    case BN_CLICKED: return edit ? "?" : "CLICKED";
    case BN_SETFOCUS: return "BN_SETFOCUS";
    case BN_KILLFOCUS: return "BN_KILLFOCUS";
    default: return "?" + std::to_string(code);
    }
}

// The dialog-like parent: writes down every WM_COMMAND from its controls as "<id>:<code>".
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        g_notes.push_back(std::to_string(LOWORD(wParam)) + ":" +
                          CodeName(reinterpret_cast<HWND>(lParam), HIWORD(wParam)));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"KwHost";
        if (!RegisterClassExW(&wc)) {
            ASSERT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
        }
        baseline_ = KwPlat::CountWindows();
        host_ = CreateWindowExW(0, u"KwHost", u"Host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(host_, nullptr);
        g_notes.clear();
    }
    void TearDown() override {
        DestroyWindow(host_);
        EXPECT_EQ(KwPlat::CountWindows(), baseline_);
    }
    HWND Make(const char16_t* cls, const char16_t* text, DWORD style, int id) {
        HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 5, 5 + 20 * id % 180, 80, 14, host_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }
    HWND host_ = nullptr;
    size_t baseline_ = 0;
};

TEST_F(ControlsTest, AClickIsMouseMessagesAndBnClickedToTheParent) {
    static std::vector<UINT> seen;
    static WNDPROC original;
    seen.clear();
    HWND ok = Make(u"Button", u"&OK", BS_DEFPUSHBUTTON, IDOK);
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        ok, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) seen.push_back(m);
            return CallWindowProcW(original, h, m, w, l);
        })));
    EXPECT_EQ(KwPlat::FindControlByText(host_, u"OK"), ok);
    EXPECT_EQ(KwPlat::FindControl(host_, IDOK), ok);
    ASSERT_TRUE(KwPlat::Click(ok));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(g_notes, (std::vector<std::string>{"1:CLICKED"}));
    EXPECT_EQ(GetFocus(), ok);

    // Nobody can click a disabled button, or one in a disabled or hidden window.
    g_notes.clear();
    EnableWindow(ok, FALSE);
    EXPECT_FALSE(KwPlat::Click(ok));
    SendMessageW(ok, BM_CLICK, 0, 0);
    EnableWindow(ok, TRUE);
    ShowWindow(host_, SW_HIDE);
    EXPECT_FALSE(KwPlat::Click(ok));
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(ControlsTest, CheckBoxesAndRadioGroupsFollowTheirKind) {
    struct Case {
        DWORD style;
        std::vector<LRESULT> afterClicks;  // BM_GETCHECK after each of three clicks
    };
    const Case cases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the owner checks a plain one
        {BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED, BST_CHECKED}},
    };
    int id = 100;
    for (const Case& c : cases) {
        HWND box = Make(u"Button", u"Box", c.style | WS_GROUP, ++id);
        g_notes.clear();
        for (LRESULT expected : c.afterClicks) {
            ASSERT_TRUE(KwPlat::Click(box));
            EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), expected) << c.style;
        }
        EXPECT_EQ(g_notes.size(), 3u) << "every click notifies, whatever the kind";
    }
    // BST_INDETERMINATE means checked for a box that has only two states.
    HWND two = Make(u"Button", u"Two", BS_AUTOCHECKBOX, 120);
    SendMessageW(two, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageW(two, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ControlsTest, AnAutoRadioButtonUnchecksOnlyItsOwnGroup) {
    HWND a1 = Make(u"Button", u"A1", BS_AUTORADIOBUTTON | WS_GROUP, 11);
    HWND a2 = Make(u"Button", u"A2", BS_AUTORADIOBUTTON, 12);
    HWND label = Make(u"Static", u"Label", SS_LEFT, 13);  // inside the group, not a radio button
    HWND a3 = Make(u"Button", u"A3", BS_AUTORADIOBUTTON, 14);
    HWND b1 = Make(u"Button", u"B1", BS_AUTORADIOBUTTON | WS_GROUP, 21);
    ASSERT_TRUE(label);
    ASSERT_TRUE(KwPlat::Click(a1));
    ASSERT_TRUE(KwPlat::Click(b1));
    ASSERT_TRUE(KwPlat::Click(a3));
    auto checked = [](HWND h) { return SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    EXPECT_FALSE(checked(a1));
    EXPECT_FALSE(checked(a2));
    EXPECT_TRUE(checked(a3));
    EXPECT_TRUE(checked(b1));
    EXPECT_EQ(g_notes, (std::vector<std::string>{"11:CLICKED", "21:CLICKED", "14:CLICKED"}));
}

TEST_F(ControlsTest, TypingNotifiesUpdateThenChangeAndStopsAtTheLimit) {
    HWND name = Make(u"Edit", u"old", ES_AUTOHSCROLL, 30);
    HWND other = Make(u"Edit", u"", 0, 31);
    EXPECT_EQ(SendMessageW(name, EM_GETLIMITTEXT, 0, 0), 0x7FFF);  // until the owner sets one
    SendMessageW(name, EM_LIMITTEXT, 4, 0);
    ASSERT_TRUE(KwPlat::TypeText(name, u"abcdef"));
    WCHAR text[16];
    GetWindowTextW(name, text, 16);
    EXPECT_EQ(std::u16string(text), u"abcd");
    EXPECT_EQ(g_notes, (std::vector<std::string>{"30:SETFOCUS", "30:UPDATE", "30:CHANGE", "30:UPDATE", "30:CHANGE",
                                                 "30:UPDATE", "30:CHANGE", "30:UPDATE", "30:CHANGE", "30:MAXTEXT",
                                                 "30:MAXTEXT"}));
    EXPECT_TRUE(SendMessageW(name, EM_GETMODIFY, 0, 0));
    g_notes.clear();
    SetFocus(other);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"30:KILLFOCUS", "31:SETFOCUS"}));

    // Pasted text is cut at the limit; backspace takes one character back.
    SendMessageW(name, EM_SETSEL, 2, 4);
    SendMessageW(name, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"XYZ"));
    GetWindowTextW(name, text, 16);
    EXPECT_EQ(std::u16string(text), u"abXY");
    SendMessageW(name, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(GetWindowTextLengthW(name), 3);
    // Text a program sets is not held to the limit, and the control is unmodified again.
    SetWindowTextW(name, u"longer than four");
    EXPECT_EQ(GetWindowTextLengthW(name), 16);
    EXPECT_FALSE(SendMessageW(name, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(SendMessageW(name, EM_GETLIMITTEXT, 0, 0), 4);
    SendMessageW(name, EM_LIMITTEXT, 0, 0);  // 0 asks for the largest
    EXPECT_EQ(SendMessageW(name, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    // A small buffer gets as much as fits, always terminated.
    WCHAR small[5];
    EXPECT_EQ(GetWindowTextW(name, small, 5), 4);
    EXPECT_EQ(std::u16string(small), u"long");
}

TEST_F(ControlsTest, UndoTakesBackTheWholeRunOfKeys) {
    // Each row: the box's text, the keys typed into it (after selecting everything, as a person
    // replacing a value does, or at the caret), the text after one undo, after a second undo.
    struct Row {
        const char* what;
        const char16_t* start;
        bool selectAll;
        const char16_t* keys;  // \b is a backspace
        const char16_t* undone;
        const char16_t* redone;
    };
    const Row rows[] = {
        {"a value typed over the old one", u"12.5", true, u"200", u"12.5", u"200"},
        {"characters added at the end", u"ab", false, u"cde", u"ab", u"abcde"},
        {"backspaces one after the other", u"abcd", false, u"\b\b", u"abcd", u"ab"},
        {"typing after backspaces starts a new undo", u"abcd", false, u"\b\bxy", u"ab", u"abxy"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HWND box = Make(u"Edit", row.start, ES_AUTOHSCROLL, 40);
        const LPARAM end = static_cast<LPARAM>(std::u16string(row.start).size());
        SendMessageW(box, EM_SETSEL, row.selectAll ? 0 : end, row.selectAll ? -1 : end);
        EXPECT_FALSE(SendMessageW(box, EM_CANUNDO, 0, 0));
        for (const char16_t* key = row.keys; *key; ++key) SendMessageW(box, WM_CHAR, *key, 0);
        EXPECT_TRUE(SendMessageW(box, EM_CANUNDO, 0, 0));
        WCHAR text[16];
        EXPECT_TRUE(SendMessageW(box, EM_UNDO, 0, 0));
        GetWindowTextW(box, text, 16);
        EXPECT_EQ(std::u16string(text), row.undone);
        EXPECT_TRUE(SendMessageW(box, WM_UNDO, 0, 0));  // undoing the undo
        GetWindowTextW(box, text, 16);
        EXPECT_EQ(std::u16string(text), row.redone);
        DestroyWindow(box);
    }
    // A moved caret ends the run: only what was typed after it is taken back.
    HWND box = Make(u"Edit", u"", ES_AUTOHSCROLL, 41);
    for (char16_t key : std::u16string(u"10")) SendMessageW(box, WM_CHAR, key, 0);
    SendMessageW(box, EM_SETSEL, 2, 2);
    for (char16_t key : std::u16string(u"05")) SendMessageW(box, WM_CHAR, key, 0);
    SendMessageW(box, EM_UNDO, 0, 0);
    WCHAR text[16];
    GetWindowTextW(box, text, 16);
    EXPECT_EQ(std::u16string(text), u"10");
    DestroyWindow(box);
}

TEST_F(ControlsTest, StylesThatRefuseKeys) {
    struct Case {
        DWORD style;
        std::u16string typed;
        std::u16string expected;
    };
    const Case cases[] = {
        {ES_NUMBER, u"1a2-3", u"123"},
        {ES_READONLY, u"abc", u"keep"},
        {0, u"x\ty", u"xy"},  // control characters other than backspace are not text
    };
    int id = 40;
    for (const Case& c : cases) {
        HWND edit = Make(u"Edit", u"keep", c.style, ++id);
        ASSERT_TRUE(KwPlat::TypeText(edit, c.typed));
        WCHAR text[16];
        GetWindowTextW(edit, text, 16);
        EXPECT_EQ(std::u16string(text), c.expected) << c.style;
    }
}

TEST_F(ControlsTest, TheTreeDumpShowsClassIdTextPlaceAndState) {
    HWND box = Make(u"Button", u"Duplex \"long\"", BS_AUTOCHECKBOX, 3);
    HWND edit = Make(u"Edit", u"2", WS_DISABLED, 4);
    ASSERT_TRUE(box && edit);
    KwPlat::Click(box);
    EXPECT_EQ(KwPlat::DumpWindowTree(host_),
              "KwHost \"Host\" (0,0 300x200)\n"
              "  Button #3 \"Duplex \\\"long\\\"\" (5,65 80x14) focus checked\n"
              "  Edit #4 \"2\" (5,85 80x14) disabled\n");
    EXPECT_EQ(KwPlat::DumpWindowTree(nullptr), "");
}

}  // namespace
