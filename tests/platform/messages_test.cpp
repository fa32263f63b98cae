// Window messages of the stand-in: creation and destruction order, subclass chains, posted
// messages and timers on the virtual clock, focus, and handles that are gone.
#include <windows.h>

#include <kwplat/user.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the window procedures, which are plain functions and append to it in call order. Tests
// clear it after their preparations, so that they compare only the messages of the step they
// check.
std::vector<std::string> g_log;

// Returns the window's text as a narrow string, one char per UTF-16 unit, which is enough for the
// ASCII names used here.
std::string Name(HWND hwnd) {
    WCHAR text[32] = {};
    // The stored text, read without a message so that reading it does not show in the log.
    int n = static_cast<int>(DefWindowProcW(hwnd, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(text)));
    return std::string(text, text + n);
}

// Null means that LoggingProc leaves the message out of the log.
const char* MessageName(UINT msg) {
    switch (msg) {
    case WM_NCCREATE: return "NCCREATE";
    case WM_CREATE: return "CREATE";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case WM_TIMER: return "TIMER";
    case WM_ENABLE: return "ENABLE";
    default: return nullptr;
    }
}

// Logs the messages it knows by name, "<window>:<message>" (timers with their id and the time).
LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The default handling stores the window's text, and without it this first entry would have no
    // name. The message goes through the default handling again at the end.
    if (msg == WM_NCCREATE) DefWindowProcW(hwnd, msg, wParam, lParam);  // the name first
    // Private messages return their offset, so a test can see that the result travels back:
    // WM_USER + 3 gives 3. They do not reach the default procedure.
    if (msg >= WM_USER && msg < WM_APP) {
        g_log.push_back(Name(hwnd) + ":USER+" + std::to_string(msg - WM_USER));
        return static_cast<LRESULT>(msg - WM_USER);
    }
    if (const char* name = MessageName(msg)) {
        std::string entry = Name(hwnd) + ":" + name;
        // For both focus messages wParam is the other window involved: the one that had the focus,
        // or the one that gets it. A dash means there is none.
        if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
            entry += '(' + (wParam ? Name(reinterpret_cast<HWND>(wParam)) : std::string("-")) + ')';
        }
        if (msg == WM_TIMER) {
            entry += std::to_string(wParam) + "@" + std::to_string(KwPlat::UiClockNow());
        }
        g_log.push_back(entry);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

constexpr char16_t kMessagesClass[] = u"KwLogging";
// Extra bytes in each window, room for three 8-byte values. LongsExtraBytesAndProperties probes
// their limits.
constexpr int kExtra = 24;

// The class stays registered from test to test, so finding it already there is fine, while any
// other error fails the test. One test does remove it, and the next SetUp registers it again.
void RegisterLoggingClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = LoggingProc;
    wc.cbWndExtra = kExtra;
    wc.lpszClassName = kMessagesClass;
    if (!RegisterClassExW(&wc)) {
        ASSERT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    }
}

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterLoggingClass();
        // Compared again in TearDown, so each test answers only for windows it created itself.
        baseline_ = KwPlat::CountWindows();
        g_log.clear();
    }
    void TearDown() override { EXPECT_EQ(KwPlat::CountWindows(), baseline_) << "windows left alive"; }

    HWND Top(const char16_t* name, HWND owner = nullptr) {
        return CreateWindowExW(0, kMessagesClass, name, WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, owner, nullptr, nullptr,
                               nullptr);
    }
    // The place is relative to the parent. For a child window the menu argument carries the
    // control id.
    HWND Child(const char16_t* name, HWND parent, int id = 0) {
        return CreateWindowExW(0, kMessagesClass, name, WS_CHILD | WS_VISIBLE, 10, 20, 50, 30, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    size_t baseline_ = 0;
};

TEST_F(MessagesTest, DestructionGoesOwnedFirstThenDestroyDownwardsAndNcDestroyUpwards) {
    HWND app = Top(u"app");
    HWND a = Child(u"a", app);
    HWND a1 = Child(u"a1", a);
    HWND b = Child(u"b", app);
    HWND popup = Top(u"popup", a1);  // owned by the top-level window of a1
    ASSERT_TRUE(app && a && a1 && b && popup);
    EXPECT_EQ(g_log, (std::vector<std::string>{"app:NCCREATE", "app:CREATE", "a:NCCREATE", "a:CREATE", "a1:NCCREATE",
                                               "a1:CREATE", "b:NCCREATE", "b:CREATE", "popup:NCCREATE",
                                               "popup:CREATE"}));
    // Drops the creation entries, so the next comparison covers destruction alone.
    g_log.clear();
    // One call takes all five windows. The owned popup is finished completely first. WM_DESTROY
    // then runs from parent to child, and WM_NCDESTROY from child to parent.
    ASSERT_TRUE(DestroyWindow(app));
    EXPECT_EQ(g_log, (std::vector<std::string>{"popup:DESTROY", "popup:NCDESTROY", "app:DESTROY", "a:DESTROY",
                                               "a1:DESTROY", "b:DESTROY", "a1:NCDESTROY", "a:NCDESTROY",
                                               "b:NCDESTROY", "app:NCDESTROY"}));
    for (HWND gone : {app, a, a1, b, popup}) EXPECT_FALSE(IsWindow(gone));
}

TEST_F(MessagesTest, AWindowThatRefusesCreationIsDestroyedAgain) {
    // Static because a lambda used as a window procedure cannot capture. It is reset below, since
    // it keeps its value if the test runs again in the same process.
    static bool sawNcDestroy;
    sawNcDestroy = false;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = u"KwRefusing";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Returning -1 from WM_CREATE refuses the window. Creation must then return null, yet the
        // window still gets WM_NCDESTROY, where a procedure can free what it set up.
        if (m == WM_CREATE) return -1;
        if (m == WM_NCDESTROY) sawNcDestroy = true;
        return DefWindowProcW(h, m, w, l);
    };
    if (!RegisterClassExW(&wc)) {
        ASSERT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    }
    EXPECT_EQ(CreateWindowExW(0, u"KwRefusing", u"x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(sawNcDestroy);
    EXPECT_EQ(KwPlat::CountWindows(), baseline_);
}

TEST_F(MessagesTest, ClassesAreRegisteredOnceAndNotRemovedWhileInUse) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = u"kwlogging";  // names ignore case
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    HWND w = Top(u"w");
    EXPECT_FALSE(UnregisterClassW(kMessagesClass, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
    WCHAR name[8];
    // A buffer of 8 holds 7 characters and the zero, so "KwLogging" is cut to "KwLoggi".
    EXPECT_EQ(GetClassNameW(w, name, 8), 7);
    EXPECT_EQ(std::u16string(name), u"KwLoggi");
    // With the last window gone, the class can be unregistered, but only once.
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassW(kMessagesClass, nullptr));
    EXPECT_FALSE(UnregisterClassW(kMessagesClass, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
}

// Each subclass procedure logs and hands on to the one it replaced.
WNDPROC g_before[2];
// A window procedure has no spare argument to say which layer it is, so the template number
// selects the layer's slot in g_before.
template <int N>
LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= WM_USER && msg < WM_APP) g_log.push_back("sub" + std::to_string(N));
    if (msg == WM_USER + 9) return 99;  // the outer layer answers this one itself
    return CallWindowProcW(g_before[N], hwnd, msg, wParam, lParam);
}

TEST_F(MessagesTest, SubclassChainsRunOutermostFirstAndUnwind) {
    HWND w = Top(u"w");
    g_log.clear();
    // SetWindowLongPtrW returns the procedure it replaces. Slot 0 therefore holds LoggingProc and
    // slot 1 holds Subclass<0>, and each layer calls its slot to go one step inwards.
    g_before[0] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass<0>)));
    g_before[1] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass<1>)));
    EXPECT_EQ(g_before[0], LoggingProc);
    EXPECT_EQ(SendMessageW(w, WM_USER + 3, 0, 0), 3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"sub1", "sub0", "w:USER+3"}));
    g_log.clear();
    // Subclass<1> answers this message itself, so neither the inner layer nor the window sees it.
    EXPECT_EQ(SendMessageW(w, WM_USER + 9, 0, 0), 99);
    EXPECT_EQ(g_log, (std::vector<std::string>{"sub1"}));
    // Removing the outer layer leaves the inner one in place.
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_before[1]));
    g_log.clear();
    SendMessageW(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"sub0", "w:USER+1"}));
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(Subclass<0>));
    DestroyWindow(w);
}

TEST_F(MessagesTest, PostedMessagesWaitForTheLoopAndSentOnesDoNot) {
    HWND w = Top(u"w");
    g_log.clear();
    ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageW(w, WM_USER + 2, 0, 0));
    // A sent message runs at once and so overtakes the two posted before it.
    SendMessageW(w, WM_USER + 3, 0, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"w:USER+3"}));
    MSG msg;
    // The filter passes over WM_USER + 1, which is ahead in the queue. As nothing is removed, both
    // messages are still delivered below in posting order.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));  // filtered, left in place
    EXPECT_EQ(msg.message, UINT(WM_USER + 2));
    EXPECT_EQ(KwPlat::DrainMessages(), 2u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"w:USER+3", "w:USER+1", "w:USER+2"}));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(w);
}

TEST_F(MessagesTest, TimersFireOnTheVirtualClockAndStopWhenKilled) {
    HWND w = Top(u"w");
    // The log is compared relative to this reading, so the test does not depend on where the clock
    // stands.
    unsigned long long start = KwPlat::UiClockNow();
    ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
    ASSERT_EQ(SetTimer(w, 8, 250, nullptr), 8u);
    g_log.clear();
    EXPECT_EQ(KwPlat::DrainMessages(), 0u);  // nothing is due before the clock moves
    // Timer 7 fires at 100, 200 and 300 and timer 8 at 250, which makes four messages in order of
    // time.
    EXPECT_EQ(KwPlat::AdvanceUiClock(300), 4u);
    auto at = [&](int id, unsigned ms) { return "w:TIMER" + std::to_string(id) + "@" + std::to_string(start + ms); };
    EXPECT_EQ(g_log, (std::vector<std::string>{at(7, 100), at(7, 200), at(8, 250), at(7, 300)}));
    ASSERT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    g_log.clear();
    // Moves from 300 to 600. With timer 7 gone, only timer 8 is due, at 500.
    KwPlat::AdvanceUiClock(300);
    EXPECT_EQ(g_log, (std::vector<std::string>{at(8, 500)}));
    DestroyWindow(w);  // takes timer 8 along
    EXPECT_EQ(KwPlat::AdvanceUiClock(1000), 0u);
}

TEST_F(MessagesTest, TimerProcedureIsCalledInsteadOfTheWindow) {
    static int calls;
    calls = 0;
    // Without a window the requested id is not used, so the returned one has to be kept for
    // KillTimer.
    UINT_PTR id = SetTimer(nullptr, 0, 50, [](HWND, UINT msg, UINT_PTR, DWORD) {
        EXPECT_EQ(msg, UINT(WM_TIMER));
        ++calls;
    });
    ASSERT_NE(id, 0u);
    // An interval of 50 falls due at 50 and 100 within these 120 milliseconds, hence two calls.
    KwPlat::AdvanceUiClock(120);
    EXPECT_EQ(calls, 2);
    // A posted WM_TIMER naming some other procedure must not become a call to it.
    MSG forged{nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(&calls), 0, {}};
    DispatchMessageW(&forged);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(MessagesTest, GetMessageAsksTheWaitHandlerAndFailsWhenItHasNothingLeft) {
    HWND w = Top(u"w");
    int turns = 0;
    // The handler runs when GetMessageW finds nothing waiting. True means it may have supplied
    // something, false that nothing more will come. Here it posts a message, then a quit, then
    // gives up.
    KwPlat::SetWaitHandler([&] {
        ++turns;
        if (turns == 1) return PostMessageW(w, WM_USER + 5, 0, 0) != FALSE;
        if (turns == 2) {
            PostQuitMessage(3);
            return true;
        }
        return false;
    });
    MSG msg;
    std::vector<UINT> got;
    BOOL r;
    // Ends both on 0, the quit message, and on -1, a failure. Testing only for non-zero would go
    // on looping after an error.
    while ((r = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        got.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(r, FALSE);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 5}));
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);  // the handler has nothing more to do
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    // The handler refers to local variables of this test, so it must be removed before they go out
    // of scope.
    KwPlat::SetWaitHandler(nullptr);
    DestroyWindow(w);
}

TEST_F(MessagesTest, FocusMovesWithKillFocusBeforeSetFocus) {
    HWND app = Top(u"app");
    HWND a = Child(u"a", app);
    HWND b = Child(u"b", app);
    g_log.clear();
    // SetFocus returns the window that had the focus before, here none.
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(SetFocus(b), b);  // no messages when it stays
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:SETFOCUS(-)", "a:KILLFOCUS(b)", "b:SETFOCUS(a)"}));
    EXPECT_EQ(GetFocus(), b);

    // A disabled window cannot take the focus; disabling the focused one takes it away.
    g_log.clear();
    EnableWindow(a, FALSE);
    EXPECT_EQ(SetFocus(a), nullptr);
    EXPECT_EQ(GetFocus(), b);
    // The focus is taken away before WM_ENABLE arrives, as the order in the log shows.
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:ENABLE", "b:KILLFOCUS(-)", "b:ENABLE"}));

    // When the focused child goes, its parent takes the focus.
    EnableWindow(b, TRUE);
    SetFocus(b);
    g_log.clear();
    // The focus moves to the parent before b receives WM_DESTROY, so both focus messages can still
    // name b.
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), app);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b:KILLFOCUS(app)", "app:SETFOCUS(b)", "b:DESTROY", "b:NCDESTROY"}));
    DestroyWindow(app);
    EXPECT_EQ(GetFocus(), nullptr);
}

// Runs the same calls on a destroyed window and on a handle value that was never created. Both
// must fail cleanly and reach no window procedure.
TEST_F(MessagesTest, HandlesThatAreGoneOrWereNeverMadeFailEverywhere) {
    HWND gone = Top(u"gone");
    // Left in the queue on purpose when the window is destroyed.
    ASSERT_TRUE(PostMessageW(gone, WM_USER + 1, 0, 0));
    ASSERT_TRUE(DestroyWindow(gone));
    HWND never = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0xDEAD0));
    g_log.clear();
    for (HWND h : {gone, never}) {
        SetLastError(0);
        EXPECT_EQ(SendMessageW(h, WM_USER + 2, 0, 0), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(PostMessageW(h, WM_USER, 0, 0));
        EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
        EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 1), 0);
        EXPECT_FALSE(SetPropW(h, u"p", reinterpret_cast<HANDLE>(1)));
        EXPECT_EQ(SetFocus(h), nullptr);
        EXPECT_EQ(GetWindow(h, GW_CHILD), nullptr);
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 1, 1, SWP_NOZORDER));
        // Built by hand, since a message for a missing window would not come out of the queue.
        MSG msg{h, WM_USER + 3, 0, 0, 0, {}};
        EXPECT_EQ(DispatchMessageW(&msg), 0);
    }
    // The message posted before the window went is not delivered to anyone.
    EXPECT_EQ(KwPlat::DrainMessages(), 0u);
    EXPECT_TRUE(g_log.empty());
}

// A window may destroy itself while handling a message, send to its own dead handle afterwards,
// and call DestroyWindow again from WM_DESTROY. The test does this once from a timer and once from
// posted messages.
TEST_F(MessagesTest, WindowsThatDestroyThemselvesFromTheirOwnMessages) {
    static HWND self;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = u"KwSelfDestroying";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_TIMER || m == WM_USER) {
            DestroyWindow(h);
            SendMessageW(h, WM_USER + 1, 0, 0);  // and keeps talking to itself
            return 0;
        }
        if (m == WM_DESTROY) DestroyWindow(h);  // again, from inside its own destruction
        return DefWindowProcW(h, m, w, l);
    };
    if (!RegisterClassExW(&wc)) {
        ASSERT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    }
    for (bool byTimer : {true, false}) {
        self = CreateWindowExW(0, u"KwSelfDestroying", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(self, nullptr);
        if (byTimer) {
            SetTimer(self, 1, 10, nullptr);
            // Time for ten ticks, but the first one destroys the window and its timer with it.
            KwPlat::AdvanceUiClock(100);
        } else {
            PostMessageW(self, WM_USER, 0, 0);
            // The second message is still queued when the first destroys the window, so it must be
            // dropped.
            PostMessageW(self, WM_USER, 0, 0);
            KwPlat::DrainMessages();
        }
        EXPECT_FALSE(IsWindow(self));
    }
}

TEST_F(MessagesTest, LongsExtraBytesAndProperties) {
    HWND w = Top(u"w");
    SetLastError(0);
    // Offset 16 is the last place where 8 bytes fit into 24. The 0 returned is the previous value,
    // as new extra bytes start at zero.
    EXPECT_EQ(SetWindowLongPtrW(w, kExtra - 8, 0x1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, kExtra - 8), 0x1234);
    EXPECT_EQ(GetLastError(), 0u);
    // Offset 17 would need bytes up to 25, 24 is already past the end, and -100 is not a known
    // negative index.
    for (int bad : {kExtra - 7, kExtra, -100}) {
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrW(w, bad), 0) << bad;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX)) << bad;
    }
    // Covers bytes 20 to 23, the upper half of the value stored above. 0x1234 fits in the lower
    // half, so the old value here is 0.
    EXPECT_EQ(SetWindowLongW(w, kExtra - 4, 5), 0);
    EXPECT_EQ(GetWindowLongW(w, kExtra - 4), 5);

    HANDLE one = reinterpret_cast<HANDLE>(1);
    HANDLE two = reinterpret_cast<HANDLE>(2);
    ASSERT_TRUE(SetPropW(w, u"Kw.Page", one));
    // A property may be named by an atom instead of a string, and the two kinds are kept side by
    // side.
    ASSERT_TRUE(SetPropW(w, MAKEINTATOM(0xC123), two));
    EXPECT_EQ(GetPropW(w, u"KW.PAGE"), one);  // names ignore case
    EXPECT_EQ(GetPropW(w, MAKEINTATOM(0xC123)), two);
    EXPECT_EQ(RemovePropW(w, u"kw.page"), one);
    EXPECT_EQ(GetPropW(w, u"Kw.Page"), nullptr);
    EXPECT_EQ(RemovePropW(w, u"Kw.Page"), nullptr);
    DestroyWindow(w);
}

TEST_F(MessagesTest, ChildrenKeepCreationOrderAndPlacesRelativeToTheParent) {
    HWND app = Top(u"app");
    HWND a = Child(u"a", app, 10);
    HWND b = Child(u"b", app, 11);
    HWND c = Child(u"c", app, 12);
    EXPECT_EQ(GetWindow(app, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
    // With moving and sizing switched off, this changes only the order, and c becomes the first
    // child.
    ASSERT_TRUE(SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(GetWindow(app, GW_CHILD), c);
    EXPECT_EQ(GetDlgItem(app, 11), b);
    EXPECT_EQ(GetDlgItem(app, 99), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CONTROL_ID_NOT_FOUND));
    EXPECT_EQ(GetDlgCtrlID(b), 11);
    EXPECT_TRUE(IsChild(app, b));
    EXPECT_FALSE(IsChild(b, app));

    // Child b sits at 10, 20 in its parent and is 50 x 30. With the parent at 100, 50, its screen
    // rectangle is 110, 70 to 160, 100.
    ASSERT_TRUE(MoveWindow(app, 100, 50, 300, 200, TRUE));
    RECT r;
    ASSERT_TRUE(GetWindowRect(b, &r));
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right, 160);
    EXPECT_EQ(r.bottom, 100);
    ASSERT_TRUE(GetClientRect(app, &r));
    // The client area equals the full 300 x 200, so no frame is taken off.
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 200);

    ShowWindow(app, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(b));  // a hidden parent hides its children
    // The child's own style bit stays set. Visibility also depends on the parent, so the bit alone
    // does not answer it.
    EXPECT_EQ(GetWindowLongPtrW(b, GWL_STYLE) & WS_VISIBLE, WS_VISIBLE);
    DestroyWindow(app);
}

}  // namespace
