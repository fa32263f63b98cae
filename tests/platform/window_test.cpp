/*
 * Checks how windows are related, named and destroyed through the Win32 calls. The fixture builds
 * a small tree in which parent links join the children to a pop-up and owner links join the pop-up
 * to the main window. The tests then walk the two kinds of link, read and change text and long
 * values, and destroy the root to see what goes with it. Handles are created from the root
 * outwards, since each window needs its parent or owner to exist.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The id travels in the menu argument, which CreateWindowExW takes as the child identifier when
// the style has WS_CHILD.
HWND Make(LPCWSTR text, DWORD style, HWND parent, ULONG_PTR id = 0, HINSTANCE instance = nullptr) {
    return CreateWindowExW(0, u"TestClass", text, style, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(id), instance,
                           nullptr);
}

// app (overlapped) owns sheet (pop-up) and note (overlapped); sheet has page, page has button.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = Make(u"App", WS_OVERLAPPEDWINDOW, nullptr);
        sheet_ = Make(u"Sheet", WS_POPUP | WS_CAPTION, app_);
        note_ = Make(u"Note", WS_OVERLAPPED, app_);
        page_ = Make(u"Page", WS_CHILD, sheet_, 7);
        button_ = Make(u"Button", WS_CHILD | WS_TABSTOP, page_, 1001);
        ASSERT_TRUE(app_ && sheet_ && note_ && page_ && button_);
    }
    // Destroying app_ takes the rest of the tree along. One test destroys it itself, hence the
    // check.
    void TearDown() override {
        if (IsWindow(app_)) {
            DestroyWindow(app_);
        }
    }
    HWND app_, sheet_, note_, page_, button_;
};

TEST_F(WindowTest, ParentIsTheParentOfAChildAndTheOwnerOfAPopup) {
    EXPECT_EQ(GetParent(button_), page_);
    EXPECT_EQ(GetParent(page_), sheet_);
    EXPECT_EQ(GetParent(sheet_), app_);
    EXPECT_EQ(GetParent(note_), nullptr);  // owned, but not a pop-up
    EXPECT_EQ(GetParent(app_), nullptr);
}

// GA_ROOT follows parents only and stops at sheet_, while GA_ROOTOWNER also follows owners:
// button_, page_, sheet_, app_. GA_PARENT never returns an owner, so for sheet_ it gives the
// desktop, where GetParent gives app_.
TEST_F(WindowTest, Ancestors) {
    HWND desktop = GetDesktopWindow();
    ASSERT_NE(desktop, nullptr);
    struct Case {
        HWND window;
        UINT flag;
        HWND expected;
    };
    const Case cases[] = {
        {button_, GA_PARENT, page_}, {sheet_, GA_PARENT, desktop}, {app_, GA_PARENT, desktop},
        {button_, GA_ROOT, sheet_},  {sheet_, GA_ROOT, sheet_},     {button_, GA_ROOTOWNER, app_},
        {note_, GA_ROOTOWNER, app_}, {app_, GA_ROOTOWNER, app_},    {desktop, GA_PARENT, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetAncestor(c.window, c.flag), c.expected) << c.flag;
    }
}

// Only a top-level window can own another, so the owner passed as button_ is replaced by its root,
// sheet_.
TEST_F(WindowTest, OwnerGivenAsAChildIsItsTopLevelWindow) {
    HWND popup = Make(u"Popup", WS_POPUP, button_);
    EXPECT_EQ(GetParent(popup), sheet_);
}

TEST_F(WindowTest, TextIsTruncatedToTheBuffer) {
    WCHAR buffer[16];
    EXPECT_EQ(GetWindowTextW(button_, buffer, 16), 6);
    EXPECT_EQ(std::u16string(buffer), u"Button");
    // The size includes the null: 4 leaves three characters, and the return value counts those
    // three.
    EXPECT_EQ(GetWindowTextW(button_, buffer, 4), 3);
    EXPECT_EQ(std::u16string(buffer), u"But");
    EXPECT_EQ(GetWindowTextLengthW(button_), 6);
    ASSERT_TRUE(SetWindowTextW(button_, u"標準の設定"));
    EXPECT_EQ(GetWindowTextLengthW(button_), 5);
    EXPECT_EQ(GetWindowTextW(button_, buffer, 16), 5);
    EXPECT_EQ(std::u16string(buffer), u"標準の設定");
    // Null text clears the title and still succeeds.
    ASSERT_TRUE(SetWindowTextW(button_, nullptr));
    EXPECT_EQ(GetWindowTextLengthW(button_), 0);
}

TEST_F(WindowTest, LongValues) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x400000));
    HWND w = Make(u"W", WS_CHILD | WS_VISIBLE, page_, 42, instance);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_HINSTANCE), 0x400000);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_ID), 42);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)), DWORD(WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(page_));
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 0);
    // The setter returns the previous value, here the initial 0, so a zero is no sign of failure.
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 77), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 77);
}

TEST_F(WindowTest, DestroyTakesChildrenAndOwnedWindowsAlong) {
    HWND other = Make(u"Other", WS_OVERLAPPED, nullptr);
    ASSERT_TRUE(DestroyWindow(app_));
    for (HWND gone : {app_, sheet_, note_, page_, button_}) {
        EXPECT_FALSE(IsWindow(gone));
    }
    EXPECT_TRUE(IsWindow(other));
    // Cleared first so that the error read below must come from the failed DestroyWindow.
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(page_));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    // Filled with x beforehand, so the zero found afterwards shows that the failing call still
    // wrote an empty string.
    WCHAR buffer[4] = {u'x', 0};
    EXPECT_EQ(GetWindowTextW(page_, buffer, 4), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(GetParent(button_), nullptr);
    EXPECT_TRUE(DestroyWindow(other));
}

// A child without a parent and a child with a destroyed parent fail with different errors. The
// desktop window refuses to be destroyed.
TEST(WindowCreation, ChildNeedsAValidParent) {
    SetLastError(0);
    EXPECT_EQ(Make(u"Orphan", WS_CHILD, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));
    HWND stale = Make(u"Stale", WS_OVERLAPPED, nullptr);
    ASSERT_TRUE(DestroyWindow(stale));
    EXPECT_EQ(Make(u"Child", WS_CHILD, stale), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
}

}  // namespace
