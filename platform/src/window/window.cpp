// Windows without a screen. Every window is an entry of one table keyed by its handle; the
// desktop window is the first entry and the parent of every top-level window. Handles are never
// reused, so a stale handle fails instead of reaching another window.
//
// No lock is held while a window procedure runs: a procedure may create, destroy or message any
// window, so every call into one works on copies and looks the window up again afterwards.
#include <windows.h>

#include <kwplat/user.h>
#include <win/activewindow.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "window/window_internal.h"

namespace {

// WindowTable owns these entries. A pointer to one is good only while the table's lock is held and
// the window has not been erased; code that sends a message in between must look the handle up
// again.
struct Window {
    std::u16string className;
    std::u16string text;
    // Holds the live state as well as the creation flags: showing, enabling and scroll bars change
    // bits here, and IsWindowVisible, SetFocus and the painting read them back.
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // the desktop for top-level windows
    HWND owner = nullptr;   // top-level windows only
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;  // child windows: the hMenu argument
    RECT rect{};      // relative to the parent's client area
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    // Sized once, at creation, from the class's extra byte count and zero-filled. Window longs
    // with an index of 0 or more live here.
    std::vector<BYTE> extra;
    std::map<std::u16string, HANDLE> props;
    HFONT font = nullptr;
    std::vector<HWND> children;  // z-order, top first
    // The creating thread. Posted messages and timers of the window go to this thread's queue,
    // whichever thread posts them.
    std::thread::id thread;
    // Set on the whole subtree before the first WM_DESTROY. From then on DestroyWindow on it
    // returns at once, and no window can be created with it as parent or owner.
    bool destroying = false;
};

// A registered class. The name is kept here as text, because the string pointers inside info are
// cleared at registration.
struct WindowClass {
    std::u16string name;
    HINSTANCE instance = nullptr;
    WNDCLASSEXW info{};
};

// Times are in milliseconds of the UI clock, not real time. A timer becomes a WM_TIMER only when
// PeekMessageW finds that due has been reached.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    unsigned long long due;
    std::thread::id thread;
};

// One per thread. The quit request is a flag and not a posted message, so that WM_QUIT comes after
// the posted messages that match the filter.
struct Queue {
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
};

// Lowers ASCII letters only: "Button" and "BUTTON" become equal, while letters outside A to Z
// still differ by case. Class and property names are compared in this form.
std::u16string Fold(std::u16string s) {
    for (auto& c : s) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    return s;
}

// A name given as text or as an atom (MAKEINTATOM); atoms are kept as "#<number>".
std::u16string NameOf(LPCWSTR name) {
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(name);
    if (value == 0) {
        return std::u16string();
    }
    // A number below 0x10000 cannot be a string address, so it is an atom: 32770 becomes "#32770",
    // the same text a caller may pass directly. A null name gives an empty string, which callers
    // treat as no name.
    if (value < 0x10000) {
        std::string digits = std::to_string(value);
        return u"#" + std::u16string(digits.begin(), digits.end());
    }
    return std::u16string(name);
}

class WindowTable {
public:
    // The desktop has no parent, which is what ends the walks up the parent chain. It takes the
    // first handle, 0x10010 + 4 = 0x10014.
    WindowTable() {
        auto desktop = std::make_unique<Window>();
        desktop->className = u"#32769";
        desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
        desktop->rect = RECT{0, 0, 1920, 1080};
        desktop->proc = DefWindowProcW;
        desktop_ = NewHandle();
        windows_.emplace(desktop_, std::move(desktop));
    }

    std::recursive_mutex& Lock() { return mutex_; }
    HWND Desktop() const { return desktop_; }

    Window* Find(HWND hwnd) {
        auto it = windows_.find(hwnd);
        return it == windows_.end() ? nullptr : it->second.get();
    }

    // Only enters the window in the map. The caller must also put the handle into the parent's
    // children, as CreateWindowExW does under the same lock.
    HWND Add(std::unique_ptr<Window> window) {
        HWND h = NewHandle();
        windows_.emplace(h, std::move(window));
        return h;
    }

    // Removes what refers to the handle before the entry itself: the parent's z-order, timers,
    // posted messages and the focus. No message is sent. Its children must be gone already, as
    // FreeTree arranges, or they would be left with a parent that does not exist.
    void Erase(HWND hwnd) {
        Window* w = Find(hwnd);
        if (!w) return;
        if (Window* p = Find(w->parent)) {
            p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
        }
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                      timers_.end());
        for (auto& [thread, queue] : queues_) {
            queue.posted.erase(std::remove_if(queue.posted.begin(), queue.posted.end(),
                                              [&](const MSG& m) { return m.hwnd == hwnd; }),
                               queue.posted.end());
        }
        if (focus_ == hwnd) focus_ = nullptr;
        windows_.erase(hwnd);
    }

    // The desktop is always in the map and is not counted.
    size_t Count() const { return windows_.size() - 1; }

    // The top-level window that contains hwnd (hwnd itself when it is top-level).
    HWND Root(HWND hwnd) {
        HWND current = hwnd;
        // A handle that is unknown comes back unchanged, and so does the desktop, so callers
        // needing a real window must check that first.
        for (;;) {
            Window* w = Find(current);
            if (!w || !w->parent || w->parent == desktop_) {
                return current;
            }
            current = w->parent;
        }
    }

    // A window is not its own descendant, so callers that mean the whole subtree compare the
    // handle itself as well. Parents are followed, owners are not.
    bool IsDescendant(HWND ancestor, HWND hwnd) {
        for (Window* w = Find(hwnd); w && w->parent; w = Find(w->parent)) {
            if (w->parent == ancestor) return true;
        }
        return false;
    }

    // A class of the same module wins; failing that, the first one registered under the name by
    // another module is used. The pointer goes into the class vector, so it is good only until a
    // class is added or removed.
    const WindowClass* FindClass(const std::u16string& name, HINSTANCE instance) {
        std::u16string key = Fold(name);
        const WindowClass* any = nullptr;
        for (const WindowClass& c : classes_) {
            if (Fold(c.name) == key) {
                if (c.instance == instance) return &c;
                if (!any) any = &c;
            }
        }
        return any;
    }
    std::vector<WindowClass>& Classes() { return classes_; }
    // Compares names only. A window whose class of the same name came from another module
    // therefore counts as a use too.
    bool ClassInUse(const std::u16string& name) {
        std::u16string key = Fold(name);
        for (auto& [h, w] : windows_) {
            if (Fold(w->className) == key) return true;
        }
        return false;
    }

    // Creates an empty queue on a thread's first use. References to map entries stay valid when
    // other threads get theirs.
    Queue& QueueOf(std::thread::id thread) { return queues_[thread]; }
    std::vector<Timer>& Timers() { return timers_; }
    // Like the other accessors here it hands out a reference to shared state, to be read or
    // written only under Lock().
    HWND& Focus() { return focus_; }
    unsigned long long& Now() { return now_; }
    KwPlat::WaitHandler& Wait() { return wait_; }
    UINT_PTR NextTimerId() { return ++nextTimerId_; }

private:
    // Counts up by 4 and never goes back: 0x10014, 0x10018 and so on.
    HWND NewHandle() {
        next_ += 4;
        return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(next_));
    }

    // Recursive because functions here call each other while holding it: SetFocus, for one, calls
    // IsWindow inside its guard.
    std::recursive_mutex mutex_;
    std::map<HWND, std::unique_ptr<Window>> windows_;
    std::vector<WindowClass> classes_;
    std::map<std::thread::id, Queue> queues_;
    std::vector<Timer> timers_;
    HWND desktop_ = nullptr;
    HWND focus_ = nullptr;
    ULONG_PTR next_ = 0x10010;
    UINT_PTR nextTimerId_ = 0x7FF0;
    // Starts at 0 and moves only in AdvanceUiClock, so timers do not fire by real time passing.
    unsigned long long now_ = 0;
    KwPlat::WaitHandler wait_;
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// Looks the window up under the lock; failing, sets ERROR_INVALID_WINDOW_HANDLE.
template <typename R, typename F>
R WithWindow(HWND hwnd, R failed, F f) {
    // The function runs with the lock held, so it must not send messages. Its result should be a
    // copy, not a pointer into the window, since the lock is gone when the caller gets it.
    WindowTable& table = Table();
    Guard lock(table.Lock());
    Window* w = table.Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return failed;
    }
    return f(*w);
}

// Copies the procedure out, so that the lock is free again before SendMessageW calls it.
WNDPROC ProcOf(HWND hwnd) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    Window* w = table.Find(hwnd);
    return w ? w->proc : nullptr;
}

// A window as filter lets its own messages and those of its descendants through; -1 lets through
// only messages without a window; null lets through all. The message range includes both ends, and
// 0 to 0 means no range.
bool MatchesFilter(WindowTable& table, HWND msgWindow, UINT message, HWND filter, UINT minMsg, UINT maxMsg) {
    if (filter && filter != reinterpret_cast<HWND>(-1) && msgWindow != filter &&
        !table.IsDescendant(filter, msgWindow)) {
        return false;
    }
    if (filter == reinterpret_cast<HWND>(-1) && msgWindow) return false;
    if (minMsg == 0 && maxMsg == 0) return true;
    return message >= minMsg && message <= maxMsg;
}

// The thread whose queue takes a window's posted messages and timers: the one that made the
// window, or the calling thread for no window. False (ERROR_INVALID_WINDOW_HANDLE) for a window
// that does not exist.
bool QueueThread(WindowTable& table, HWND hwnd, std::thread::id& thread) {
    thread = std::this_thread::get_id();
    if (!hwnd) return true;
    Window* w = table.Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    thread = w->thread;
    return true;
}

// The sign is tested before the cast, which would turn a negative index into a huge one. With 8
// extra bytes, an 8-byte value fits at index 0; at index 4 it would end at 12, so the result is
// null.
BYTE* ExtraSlot(Window& w, int index, size_t size) {
    if (index < 0 || static_cast<size_t>(index) + size > w.extra.size()) {
        return nullptr;
    }
    return w.extra.data() + index;
}

// Sends WM_DESTROY to the window, then to its children, parents first.
void SendDestroy(HWND hwnd) {
    if (!IsWindow(hwnd)) return;
    // Parents first means a handler still finds its children alive and can read their text or
    // state. Nothing is freed until this pass is over.
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : KwPlatInternal::ChildrenOf(hwnd)) {
        SendDestroy(child);
    }
}

// Frees the children, then the window, each after its WM_NCDESTROY.
void FreeTree(HWND hwnd) {
    for (;;) {
        // The list is read afresh in each round because freeing a child takes it out of its
        // parent's children; that removal is also what ends the loop.
        std::vector<HWND> children = KwPlatInternal::ChildrenOf(hwnd);
        if (children.empty()) break;
        {
            WindowTable& table = Table();
            Guard lock(table.Lock());
            // Marked again here so that a child which asks for its own destruction during
            // WM_NCDESTROY is not freed a second time from inside.
            if (Window* c = table.Find(children.front())) c->destroying = true;
        }
        FreeTree(children.front());
    }
    if (!IsWindow(hwnd)) return;
    // The window is still in the table during its last message, so the procedure can reach its
    // user data and properties to release them. The entry goes only after that.
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    KwPlatInternal::ForgetWindowPainting(hwnd);
    WindowTable& table = Table();
    Guard lock(table.Lock());
    table.Erase(hwnd);
}

// The caller holds the lock. No message is sent during the walk, so the child lists cannot change
// under it.
void MarkDestroying(WindowTable& table, HWND hwnd) {
    Window* w = table.Find(hwnd);
    if (!w) return;
    w->destroying = true;
    for (HWND c : w->children) MarkDestroying(table, c);
}

}  // namespace

namespace KwPlatInternal {

HFONT GetWindowFont(HWND hwnd) {
    return WithWindow(hwnd, static_cast<HFONT>(nullptr), [](Window& w) { return w.font; });
}

// An unknown window changes nothing and leaves only the last error. The zero returned by the
// lambda is there because WithWindow needs a result type.
void SetWindowFont(HWND hwnd, HFONT font) {
    WithWindow(hwnd, 0, [&](Window& w) {
        w.font = font;
        return 0;
    });
}

// Reads the field directly, without WM_GETTEXT; DefWindowProcW uses it to answer that very
// message.
std::u16string StoredText(HWND hwnd) {
    return WithWindow(hwnd, std::u16string(), [](Window& w) { return w.text; });
}

void StoreText(HWND hwnd, const std::u16string& text) {
    WithWindow(hwnd, 0, [&](Window& w) {
        w.text = text;
        return 0;
    });
}

// Returns a copy, so callers can walk it while handlers create and destroy windows. Handles in it
// may have gone by the time they are reached. An unknown window gives an empty list.
std::vector<HWND> ChildrenOf(HWND hwnd) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    Window* w = table.Find(hwnd);
    return w ? w->children : std::vector<HWND>();
}

}  // namespace KwPlatInternal

// ---------------------------------------------------------------------------------------------
// Classes

ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx) {
    if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXW) || !lpwcx->lpszClassName || !lpwcx->lpfnWndProc ||
        lpwcx->cbWndExtra < 0 || lpwcx->cbClsExtra < 0 || NameOf(lpwcx->lpszClassName).empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowTable& table = Table();
    Guard lock(table.Lock());
    std::u16string name = NameOf(lpwcx->lpszClassName);
    for (const WindowClass& c : table.Classes()) {
        // The same name may be registered once per module, so only an equal name with an equal
        // instance is refused.
        if (Fold(c.name) == Fold(name) && c.instance == lpwcx->hInstance) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    WindowClass c;
    c.name = name;
    c.instance = lpwcx->hInstance;
    c.info = *lpwcx;
    c.info.lpszClassName = nullptr;  // the caller's text need not outlive the call
    c.info.lpszMenuName = nullptr;
    table.Classes().push_back(c);
    return static_cast<ATOM>(0xC000 + table.Classes().size());
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    std::u16string name = Fold(NameOf(lpClassName));
    auto& classes = table.Classes();
    // The instance must match exactly here; the fallback to another module's class that FindClass
    // allows would remove the wrong one.
    auto it = std::find_if(classes.begin(), classes.end(),
                           [&](const WindowClass& c) { return Fold(c.name) == name && c.instance == hInstance; });
    if (it == classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (table.ClassInUse(it->name)) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    classes.erase(it);
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
    if (!lpwcx) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowTable& table = Table();
    Guard lock(table.Lock());
    std::u16string name = NameOf(lpszClass);
    WNDCLASSEXW info{};
    // Registered classes hide system classes of the same name, as they do in CreateWindowExW.
    if (const WindowClass* c = table.FindClass(name, hInstance)) {
        info = c->info;
    } else {
        const KwPlatInternal::SystemClass* system = nullptr;
        for (const auto& s : KwPlatInternal::SystemClasses()) {
            if (Fold(s.name) == Fold(name)) system = &s;
        }
        if (!system) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return FALSE;
        }
        // For a system class only the procedure and the extra byte count are known; the other
        // fields stay zero.
        info.lpfnWndProc = system->proc;
        info.cbWndExtra = system->windowExtra;
    }
    info.cbSize = sizeof(WNDCLASSEXW);
    // The stored class has no name pointer, so the caller's own is handed back. The output is
    // written only once everything has been found.
    info.lpszClassName = lpszClass;
    *lpwcx = info;
    return TRUE;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    return WithWindow(hWnd, 0, [&](Window& w) {
        if (!lpClassName || nMaxCount <= 0) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // One place is kept for the terminator: "Button" with room for 4 gives "But" and returns
        // 3.
        size_t count = std::min(w.className.size(), static_cast<size_t>(nMaxCount - 1));
        std::copy_n(w.className.data(), count, lpClassName);
        lpClassName[count] = 0;
        return static_cast<int>(count);
    });
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
    WindowTable& table = Table();
    HWND hwnd = nullptr;
    {
        // Covers the checks and the insertion in one piece, so the parent cannot start to go in
        // between. It is released before the first message is sent.
        Guard lock(table.Lock());
        auto window = std::make_unique<Window>();
        window->className = NameOf(lpClassName);
        window->style = dwStyle;
        window->exStyle = dwExStyle;
        window->instance = hInstance;
        window->thread = std::this_thread::get_id();
        window->proc = DefWindowProcW;
        // A class that is neither registered nor a system class leaves DefWindowProcW and no extra
        // bytes in place; creation goes on.
        if (const WindowClass* c = table.FindClass(window->className, hInstance)) {
            window->proc = c->info.lpfnWndProc;
            window->extra.assign(static_cast<size_t>(c->info.cbWndExtra), 0);
        } else {
            for (const auto& s : KwPlatInternal::SystemClasses()) {
                if (Fold(s.name) == Fold(window->className)) {
                    window->proc = s.proc;
                    window->extra.assign(static_cast<size_t>(s.windowExtra), 0);
                }
            }
        }
        // CW_USEDEFAULT in X decides for both X and Y, and in nWidth for both sizes: the window
        // then sits at (0,0) or measures 320 by 240. Negative sizes become 0.
        int x = X == CW_USEDEFAULT ? 0 : X;
        int y = X == CW_USEDEFAULT ? 0 : Y;
        int cx = nWidth == CW_USEDEFAULT ? 320 : std::max(nWidth, 0);
        int cy = nWidth == CW_USEDEFAULT ? 240 : std::max(nHeight, 0);
        window->rect = RECT{x, y, x + cx, y + cy};
        HWND parent;
        if (dwStyle & WS_CHILD) {
            if (!hWndParent) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            Window* p = table.Find(hWndParent);
            // A parent on its way out may take no new child. It would miss the marking that
            // DestroyWindow has already done for the subtree.
            if (!p || p->destroying) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            parent = hWndParent;
            window->id = reinterpret_cast<LONG_PTR>(hMenu);
        } else {
            parent = table.Desktop();
            if (hWndParent && hWndParent != table.Desktop()) {
                Window* o = table.Find(hWndParent);
                if (!o || o->destroying) {
                    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                    return nullptr;
                }
                // Only a top-level window can own another, so a control passed here is replaced by
                // the window that contains it.
                window->owner = table.Root(hWndParent);
            }
        }
        window->parent = parent;
        // The local pointer is empty after the move; from here on the window is reached through
        // its handle.
        hwnd = table.Add(std::move(window));
        auto& siblings = table.Find(parent)->children;
        // Children go to the bottom, so the list keeps their creation order; a new top-level
        // window goes on top.
        if (dwStyle & WS_CHILD) {
            siblings.push_back(hwnd);
        } else {
            siblings.insert(siblings.begin(), hwnd);
        }
    }
    // Carries the arguments as the caller gave them, CW_USEDEFAULT included, not the resolved
    // rectangle. It lives on the stack, so a procedure may use it only during the two messages
    // below.
    CREATESTRUCTW cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.x = X;
    cs.y = Y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;
    LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
    // The window can refuse with 0 from WM_NCCREATE or -1 from WM_CREATE, and either handler may
    // destroy it, so its existence is checked after each message. WM_CREATE is not sent once the
    // first step has failed.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, csParam) || !IsWindow(hwnd) ||
        SendMessageW(hwnd, WM_CREATE, 0, csParam) == -1 || !IsWindow(hwnd)) {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return hwnd;
}

// The order is fixed: mark the subtree, destroy owned windows, move the focus away, send
// WM_DESTROY down the tree, then free it from the leaves up. The messages of each step can still
// reach this window.
BOOL DestroyWindow(HWND hWnd) {
    WindowTable& table = Table();
    std::vector<HWND> owned;
    HWND focusTo = nullptr;
    bool moveFocus = false;
    {
        Guard lock(table.Lock());
        Window* w = table.Find(hWnd);
        if (!w || hWnd == table.Desktop()) {
            SetLastError(hWnd == table.Desktop() ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->destroying) {
            return TRUE;  // already on its way out: a WM_DESTROY handler that destroys again
        }
        MarkDestroying(table, hWnd);
        // Owned windows are top-level and so are found among the desktop's children. Only direct
        // ones are collected; what those own goes in their own DestroyWindow call.
        for (HWND h : table.Find(table.Desktop())->children) {
            Window* top = table.Find(h);
            if (top && top->owner == hWnd && !top->destroying) owned.push_back(h);
        }
        HWND focus = table.Focus();
        if (focus && (focus == hWnd || table.IsDescendant(hWnd, focus))) {
            moveFocus = true;
            if (w->style & WS_CHILD) focusTo = w->parent;
        }
    }
    for (HWND h : owned) {
        DestroyWindow(h);
    }
    if (moveFocus) {
        // The focus may not stay in a window that goes: a child's parent takes it, else no one.
        {
            Guard lock(table.Lock());
            Window* target = table.Find(focusTo);
            // Handlers of the owned windows have run since the lock was released and may have
            // begun to destroy the parent too, or finished doing so.
            if (target && target->destroying) focusTo = nullptr;
        }
        SetFocus(focusTo);
        Guard lock(table.Lock());
        HWND focus = table.Focus();
        // SetFocus refuses a disabled parent, and a handler may have pulled the focus back. If it
        // is still inside the subtree it is cleared here without messages.
        if (focus && (focus == hWnd || table.IsDescendant(hWnd, focus))) table.Focus() = nullptr;
    }
    SendDestroy(hWnd);
    FreeTree(hWnd);
    return TRUE;
}

// A window being destroyed still counts until FreeTree erases it. The answer holds for this moment
// only; null is no window.
BOOL IsWindow(HWND hWnd) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    return table.Find(hWnd) != nullptr ? TRUE : FALSE;
}

HWND GetDesktopWindow() {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    return table.Desktop();
}

HWND GetParent(HWND hWnd) {
    return WithWindow(hWnd, static_cast<HWND>(nullptr), [](Window& w) -> HWND {
        // Null can also mean that there is no parent, so the error is cleared to tell that from a
        // bad handle.
        SetLastError(ERROR_SUCCESS);
        if (w.style & WS_CHILD) return w.parent;
        // Only pop-ups report their owner. An overlapped window gives null even when it has one;
        // GetWindow with GW_OWNER returns it.
        if (w.style & WS_POPUP) return w.owner;
        return nullptr;
    });
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    Window* w = table.Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (hwnd == table.Desktop()) {
        return nullptr;
    }
    switch (gaFlags) {
    case GA_PARENT:
        // For a top-level window this is the desktop, not null.
        return w->parent;
    case GA_ROOT:
        return table.Root(hwnd);
    case GA_ROOTOWNER: {
        // Climbs in turns, to the top-level window and then to its owner: a message box owned by a
        // dialog that the main window owns ends at the main window.
        HWND current = table.Root(hwnd);
        for (;;) {
            Window* top = table.Find(current);
            if (!top || !top->owner) {
                return current;
            }
            current = table.Root(top->owner);
        }
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Text, longs and properties

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    // A bad handle still leaves an empty string in the buffer, so a caller that ignores the result
    // does not read old contents.
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        if (lpString && nMaxCount > 0) lpString[0] = 0;
        return 0;
    }
    if (!lpString || nMaxCount <= 0) {
        return 0;
    }
    // Asks by message rather than reading the stored text, so a control that answers WM_GETTEXT
    // itself is heard.
    return static_cast<int>(
        SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthW(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

namespace {

// Swaps a window field for a value given as a long, as SetWindowLongPtrW hands them over.
template <typename T>
LONG_PTR Exchange(T& field, LONG_PTR value) {
    LONG_PTR old;
    if constexpr (std::is_pointer_v<T>) {
        old = reinterpret_cast<LONG_PTR>(field);
        field = reinterpret_cast<T>(value);
    } else if constexpr (std::is_same_v<T, DWORD>) {
        // A style of 0x80000000 therefore reads back as -2147483648. On the way in only the low 32
        // bits are kept.
        old = static_cast<LONG>(field);  // styles read back sign-extended, as on Windows
        field = static_cast<DWORD>(value);
    } else {
        old = field;
        field = static_cast<T>(value);
    }
    return old;
}

// Reads (and with a new value, replaces) a LONG or LONG_PTR in the class's extra bytes.
template <typename T>
T ExtraLong(HWND hwnd, int index, const T* newValue) {
    // A null newValue means read only. Both copies happen under one lock, so the old value
    // returned is the one replaced. memcpy is used because the index need not be aligned for T.
    return WithWindow(hwnd, T(0), [&](Window& w) -> T {
        BYTE* slot = ExtraSlot(w, index, sizeof(T));
        if (!slot) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        T old;
        std::memcpy(&old, slot, sizeof old);
        if (newValue) std::memcpy(slot, newValue, sizeof old);
        return old;
    });
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    // Indexes from 0 up are byte offsets into the extra bytes; the named fields have negative
    // numbers.
    if (nIndex >= 0) {
        return ExtraLong<LONG_PTR>(hWnd, nIndex, nullptr);
    }
    return WithWindow(hWnd, LONG_PTR(0), [&](Window& w) -> LONG_PTR {
        switch (nIndex) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w.proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w.instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>((w.style & WS_CHILD) ? w.parent : w.owner);
        case GWLP_ID:
            return w.id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(static_cast<LONG>(w.style));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(static_cast<LONG>(w.exStyle));
        case GWLP_USERDATA:
            return w.userData;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    });
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    if (nIndex >= 0) {
        return ExtraLong<LONG_PTR>(hWnd, nIndex, &dwNewLong);
    }
    return WithWindow(hWnd, LONG_PTR(0), [&](Window& w) -> LONG_PTR {
        switch (nIndex) {
        case GWLP_WNDPROC:
            // A window without a procedure would look to SendMessageW like one that does not
            // exist, so null is refused.
            if (!dwNewLong) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            // The old procedure returned here is what a subclass passes to CallWindowProcW for
            // messages it does not handle.
            return Exchange(w.proc, dwNewLong);
        case GWLP_HINSTANCE:
            return Exchange(w.instance, dwNewLong);
        case GWLP_ID:
            return Exchange(w.id, dwNewLong);
        case GWL_STYLE:
            // Changes the bits and nothing else: no message goes out and nothing is painted.
            // RenderWindow depends on that to show a hidden window for a moment.
            return Exchange(w.style, dwNewLong);
        case GWL_EXSTYLE:
            return Exchange(w.exStyle, dwNewLong);
        case GWLP_USERDATA:
            return Exchange(w.userData, dwNewLong);
        case GWLP_HWNDPARENT:
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return 0;
        default:
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    });
}

// Extra bytes are read as a 4-byte value here and an 8-byte LONG_PTR on 64-bit builds in
// GetWindowLongPtrW, so both must agree on the offsets. Named fields are cut to 32 bits.
LONG GetWindowLongW(HWND hWnd, int nIndex) {
    if (nIndex >= 0) {
        return ExtraLong<LONG>(hWnd, nIndex, nullptr);
    }
    return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
}

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    if (nIndex >= 0) {
        return ExtraLong<LONG>(hWnd, nIndex, &dwNewLong);
    }
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
    std::u16string name = Fold(NameOf(lpString));
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithWindow(hWnd, FALSE, [&](Window& w) {
        // Replaces an earlier value of the same name. The handle is stored as it is and nothing
        // here frees it, neither on replacement nor with the window.
        w.props[name] = hData;
        return TRUE;
    });
}

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) {
    std::u16string name = Fold(NameOf(lpString));
    // A missing property and one stored as null look the same to the caller.
    return WithWindow(hWnd, static_cast<HANDLE>(nullptr), [&](Window& w) -> HANDLE {
        auto it = w.props.find(name);
        return it == w.props.end() ? nullptr : it->second;
    });
}

// Hands the value back, so the caller can release what it refers to.
HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) {
    std::u16string name = Fold(NameOf(lpString));
    return WithWindow(hWnd, static_cast<HANDLE>(nullptr), [&](Window& w) -> HANDLE {
        auto it = w.props.find(name);
        if (it == w.props.end()) return nullptr;
        HANDLE value = it->second;
        w.props.erase(it);
        return value;
    });
}

// ---------------------------------------------------------------------------------------------
// Messages

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!lpPrevWndFunc) {
        return 0;
    }
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // The procedure runs at once on the calling thread, even for a window of another thread. It is
    // looked up for every message, so a changed procedure takes effect with the next one. Callers
    // must not hold the table's lock.
    WNDPROC proc = ProcOf(hWnd);
    if (!proc) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallWindowProcW(proc, hWnd, Msg, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName) {
            // A resource id (0xFFFF, id) as the name of a static picture is not text.
            ULONG_PTR value = reinterpret_cast<ULONG_PTR>(cs->lpszName);
            // Values below 0x10000 are numbers, not addresses, so they must be sorted out before
            // the first character is read.
            if (value >= 0x10000 && cs->lpszName[0] != 0xFFFF) {
                KwPlatInternal::StoreText(hWnd, cs->lpszName);
            }
        }
        // Nonzero lets creation go on. A procedure that handles WM_NCCREATE without passing it
        // here leaves the window without its initial text.
        return TRUE;
    }
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        KwPlatInternal::StoreText(hWnd, text ? std::u16string(text) : std::u16string());
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || wParam == 0) return 0;
        std::u16string text = KwPlatInternal::StoredText(hWnd);
        // wParam counts the terminator: "Hello" with 4 gives "Hel" and returns 3. The zero case
        // has returned above, so the subtraction cannot wrap.
        size_t count = std::min(text.size(), static_cast<size_t>(wParam - 1));
        std::copy_n(text.data(), count, buffer);
        buffer[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(KwPlatInternal::StoredText(hWnd).size());
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return KwPlatInternal::DefaultPaint(hWnd, Msg, wParam);
    case WM_RBUTTONUP: {
        // Releasing the right button asks for the window's context menu, at the screen point.
        RECT r{};
        GetWindowRect(hWnd, &r);
        // The coordinates are signed 16-bit values: 0xFFFB means 5 to the left of the window, not
        // 65531 to the right. The window's corner can be added because the client area starts
        // there.
        int x = r.left + static_cast<short>(LOWORD(lParam));
        int y = r.top + static_cast<short>(HIWORD(lParam));
        return SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd),
                            MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    case WM_CONTEXTMENU:
        // A child that does not show a menu itself passes the request to its parent.
        if (GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) {
            // wParam still names the window that was clicked, however far up the request travels.
            // It ends at the first window that is not a child.
            if (HWND parent = GetParent(hWnd)) return SendMessageW(parent, WM_CONTEXTMENU, wParam, lParam);
        }
        return 0;
    default:
        return 0;
    }
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    std::thread::id thread;
    if (!QueueThread(table, hWnd, thread)) {
        return FALSE;
    }
    // Stamped with the UI clock. The message waits until the window's own thread reads its queue;
    // messages without a window go to the calling thread.
    MSG msg{hWnd, Msg, wParam, lParam, static_cast<DWORD>(table.Now()), POINT{0, 0}};
    table.QueueOf(thread).posted.push_back(msg);
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    Queue& queue = table.QueueOf(std::this_thread::get_id());
    // A second call before WM_QUIT is read only replaces the exit code; there is still one
    // WM_QUIT.
    queue.quit = true;
    queue.quitCode = nExitCode;
}

// Posted messages come first, then a quit request, then timers. A timer is thus delivered only
// when no posted message matches the filter. Without PM_REMOVE nothing changes and the same
// message is found again.
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowTable& table = Table();
    Guard lock(table.Lock());
    std::thread::id thread = std::this_thread::get_id();
    Queue& queue = table.QueueOf(thread);
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (MatchesFilter(table, it->hwnd, it->message, hWnd, wMsgFilterMin, wMsgFilterMax)) {
            *lpMsg = *it;
            // Erasing spoils the iterator, which is why the message is copied before and the
            // function returns right after.
            if (remove) queue.posted.erase(it);
            return TRUE;
        }
    }
    // The filter is not applied to WM_QUIT, so a loop that reads a single window's messages still
    // learns of it.
    if (queue.quit) {
        *lpMsg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, static_cast<DWORD>(table.Now()), {}};
        if (remove) queue.quit = false;
        return TRUE;
    }
    Timer* due = nullptr;
    for (Timer& t : table.Timers()) {
        // Picks the timer that has been due longest; of two due at the same time, the one earlier
        // in the list wins.
        if (t.thread == thread && t.due <= table.Now() &&
            MatchesFilter(table, t.hwnd, WM_TIMER, hWnd, wMsgFilterMin, wMsgFilterMax) && (!due || t.due < due->due)) {
            due = &t;
        }
    }
    if (due) {
        *lpMsg = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc),
                     static_cast<DWORD>(table.Now()), {}};
        // The next period starts now, not at the missed time. A 10 ms timer due at 100 and read at
        // 135 gives one message and is next due at 145.
        if (remove) due->due = table.Now() + due->elapse;
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // Errors give -1, which counts as true in a plain loop condition; callers must test for it
        // separately.
        return -1;
    }
    for (;;) {
        if (PeekMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE)) {
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        }
        KwPlat::WaitHandler wait;
        {
            WindowTable& table = Table();
            Guard lock(table.Lock());
            // The handler is copied and called without the lock, so it may use windows or even
            // replace itself while it runs.
            wait = table.Wait();
        }
        // With no handler, or one that returns false, nothing more can arrive, so the wait ends
        // with an error instead of hanging.
        if (!wait || !wait()) {
            SetLastError(ERROR_TIMEOUT);
            return -1;
        }
        // What the handler did may have ended the dialog whose loop waits here, and taken the
        // message that ending posts with the others it handled: the loop is woken with an empty
        // message, else the next thing to do would be done inside it, over a dialog already
        // gone and an owner still disabled.
        if (KwPlatInternal::InnermostModalDialogEnded()) {
            *lpMsg = MSG{};
            lpMsg->message = WM_NULL;
            return TRUE;
        }
    }
}

// Key messages are not turned into characters here; the result says so.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // Only a procedure that SetTimer was given is called: a posted WM_TIMER with any other
        // address must not become a call to it.
        TIMERPROC proc = nullptr;
        {
            WindowTable& table = Table();
            Guard lock(table.Lock());
            for (const Timer& t : table.Timers()) {
                if (t.hwnd == lpMsg->hwnd && t.id == lpMsg->wParam &&
                    reinterpret_cast<LPARAM>(t.proc) == lpMsg->lParam) {
                    proc = t.proc;
                }
            }
        }
        // Called after the lock is released: the procedure may kill its own timer or set others.
        if (proc) {
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
        }
        return 0;
    }
    // Messages posted to the thread itself have no procedure to go to.
    if (!lpMsg->hwnd) {
        return 0;
    }
    return SendMessageW(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// ---------------------------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    std::thread::id thread;
    if (!QueueThread(table, hWnd, thread)) {
        return 0;
    }
    if (!hWnd) {
        // Without a window the id passed in is ignored and a fresh one is made, so a second call
        // adds a timer instead of replacing one.
        nIDEvent = table.NextTimerId();
    }
    // Windows raises periods below USER_TIMER_MINIMUM to it, which also keeps a clock advance finite.
    constexpr UINT kMinimum = 0x0000000A;
    // A period of 0 or 3 becomes 10. A timer read by PeekMessageW is thus never due again at the
    // same clock time, which lets DrainMessages come to an end.
    UINT elapse = std::max(uElapse, kMinimum);
    auto& timers = table.Timers();
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hWnd && t.id == nIDEvent && hWnd; });
    Timer timer{hWnd, nIDEvent, elapse, lpTimerFunc, table.Now() + elapse, thread};
    // The same window and id restart the existing timer with the new period and procedure.
    if (it != timers.end()) {
        *it = timer;
    } else {
        timers.push_back(timer);
    }
    // Zero would mean failure, so a window timer with id 0 reports 1; it is still stored under 0,
    // and KillTimer needs that number.
    return hWnd ? (nIDEvent ? nIDEvent : 1) : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    auto& timers = table.Timers();
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    if (it == timers.end()) {
        SetLastError(hWnd && !table.Find(hWnd) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // WM_TIMER is made from this list when a message is read, not queued ahead, so none is
    // produced once the entry has gone.
    timers.erase(it);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Focus

HWND SetFocus(HWND hWnd) {
    WindowTable& table = Table();
    HWND old;
    {
        Guard lock(table.Lock());
        old = table.Focus();
        if (hWnd) {
            Window* w = table.Find(hWnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // A disabled window anywhere between the target and the desktop blocks the focus. It
            // then stays where it was and null is returned.
            for (Window* a = w; a && a != table.Find(table.Desktop()); a = table.Find(a->parent)) {
                if (a->style & WS_DISABLED) return nullptr;
            }
        }
        // Setting the focus to the window that has it sends no messages.
        if (old == hWnd) return old;
        // As on Windows the focus has moved when the old window hears of it: GetFocus in its
        // WM_KILLFOCUS (and the EN_KILLFOCUS an edit sends from there) names the new window.
        table.Focus() = hWnd;
    }
    if (old) {
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    }
    {
        Guard lock(table.Lock());
        // The old window took the focus elsewhere (or back) while it lost it: that move stands.
        if (table.Focus() != hWnd) return IsWindow(old) ? old : nullptr;
        if (hWnd && !table.Find(hWnd)) {
            table.Focus() = nullptr;  // the window taking focus went during WM_KILLFOCUS
            return old;
        }
        table.Focus() = hWnd;
    }
    if (hWnd) {
        // The old window may have been destroyed by its own WM_KILLFOCUS handler, so it is named
        // only if it still exists.
        SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(old) ? old : nullptr), 0);
    }
    return IsWindow(old) ? old : nullptr;
}

HWND GetFocus() {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    return table.Focus();
}

// No active window is stored: it is the top-level window around the focus, so without a focus
// there is none.
HWND GetActiveWindow() {
    HWND focus = GetFocus();
    return focus ? GetAncestor(focus, GA_ROOT) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Relations, state and geometry

HWND GetWindow(HWND hWnd, UINT uCmd) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    Window* w = table.Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (uCmd == GW_CHILD) {
        return w->children.empty() ? nullptr : w->children.front();
    }
    if (uCmd == GW_OWNER) {
        return w->owner;
    }
    // The desktop has no parent and therefore no siblings, so it gives null.
    Window* p = table.Find(w->parent);
    if (!p) return nullptr;
    const auto& s = p->children;
    auto at = std::find(s.begin(), s.end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST:
        return s.front();
    case GW_HWNDLAST:
        return s.back();
    case GW_HWNDNEXT:
        // Next means further down the z-order. With children A, B, C from the top, the next of B
        // is C and its previous is A; the ends give null.
        return (at == s.end() || at + 1 == s.end()) ? nullptr : *(at + 1);
    case GW_HWNDPREV:
        return (at == s.end() || at == s.begin()) ? nullptr : *(at - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    // Only a chain of WS_CHILD windows counts, as on Windows: an owned pop-up is not a child.
    for (Window* w = table.Find(hWnd); w && (w->style & WS_CHILD); w = table.Find(w->parent)) {
        if (w->parent == hWndParent) return TRUE;
    }
    return FALSE;
}

namespace {
// Lists each window before its own descendants and siblings from the top down, so the callback
// sees parents first.
void CollectDescendants(HWND hwnd, std::vector<HWND>& out) {
    for (HWND c : KwPlatInternal::ChildrenOf(hwnd)) {
        out.push_back(c);
        CollectDescendants(c, out);
    }
}
}  // namespace

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> all;
    // All handles are gathered before the first callback. Windows the callback creates are not
    // visited, and those it destroys are skipped by the IsWindow test.
    CollectDescendants(hWndParent ? hWndParent : GetDesktopWindow(), all);
    for (HWND h : all) {
        if (IsWindow(h) && !lpEnumFunc(h, lParam)) break;
    }
    // TRUE even when the callback stopped the walk early.
    return TRUE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    WindowTable& table = Table();
    bool wasDisabled;
    bool dropFocus = false;
    {
        Guard lock(table.Lock());
        Window* w = table.Find(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Nothing to change means no WM_ENABLE. The result tells whether the window was disabled
        // before, not whether the call succeeded.
        if (wasDisabled == !bEnable) return wasDisabled ? TRUE : FALSE;
        if (bEnable) {
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        } else {
            w->style |= WS_DISABLED;
            HWND focus = table.Focus();
            dropFocus = focus && (focus == hWnd || table.IsDescendant(hWnd, focus));
        }
    }
    // The style already says disabled here, so a handler that tries to set the focus back into the
    // window is refused. The focus leaves before WM_ENABLE arrives.
    if (dropFocus) SetFocus(nullptr);
    SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit only; a child of a disabled parent still reports that it is
// enabled.
BOOL IsWindowEnabled(HWND hWnd) {
    return WithWindow(hWnd, FALSE, [](Window& w) { return (w.style & WS_DISABLED) ? FALSE : TRUE; });
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
    // Only the style bits change. Values other than horizontal, vertical or both leave no bits and
    // are refused.
    DWORD bits = 0;
    if (wBar == SB_HORZ || wBar == SB_BOTH) bits |= WS_HSCROLL;
    if (wBar == SB_VERT || wBar == SB_BOTH) bits |= WS_VSCROLL;
    if (!bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool known = WithWindow(hWnd, false, [&](Window& w) {
        if (bShow) {
            w.style |= bits;
        } else {
            w.style &= ~bits;
        }
        return true;
    });
    if (!known) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return known ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    // Any command other than SW_HIDE simply shows the window; there is no minimised or maximised
    // state.
    bool show = nCmdShow != SW_HIDE;
    bool wasVisible = false;
    bool known = WithWindow(hWnd, false, [&](Window& w) {
        wasVisible = (w.style & WS_VISIBLE) != 0;
        if (show) {
            w.style |= WS_VISIBLE;
        } else {
            w.style &= ~static_cast<DWORD>(WS_VISIBLE);
        }
        return true;
    });
    // WM_SHOWWINDOW goes out only on a real change, after the bit has been set, so the handler
    // reads the new state.
    if (known && wasVisible != show) {
        SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    Window* w = table.Find(hWnd);
    for (; w; w = table.Find(w->parent)) {
        // One hidden window on the way up is enough to hide this one.
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (w->parent == table.Desktop() || !w->parent) return TRUE;
    }
    return FALSE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowTable& table = Table();
    Guard lock(table.Lock());
    Window* w = table.Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT r = w->rect;
    // Adds the corner of each parent while the window is a child. A child at (10,20)-(60,40) in a
    // panel at (5,5) of a top-level window at (100,100) gives (115,125)-(165,145).
    for (Window* p = table.Find(w->parent); p && (w->style & WS_CHILD); w = p, p = table.Find(p->parent)) {
        r.left += p->rect.left;
        r.right += p->rect.left;
        r.top += p->rect.top;
        r.bottom += p->rect.top;
    }
    *lpRect = r;
    return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    RECT from{}, to{};
    // A null window stands for the screen and keeps its zero rectangle.
    if ((hWndFrom && !GetWindowRect(hWndFrom, &from)) || (hWndTo && !GetWindowRect(hWndTo, &to))) return 0;
    const LONG dx = from.left - to.left;
    const LONG dy = from.top - to.top;
    // The result is 0 both on failure and when the two windows share a corner; the cleared error
    // tells them apart.
    SetLastError(ERROR_SUCCESS);
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // The low word holds the shift in x and the high word the shift in y. From a window at
    // (115,125) to one at (100,100) they are 15 and 25.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithWindow(hWnd, FALSE, [&](Window& w) {
        *lpRect = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
        return TRUE;
    });
}

// X and Y are relative to the parent, like the stored rectangle. The window is asked first, then
// changed under the lock, then told, so its handlers see the final geometry.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    WindowTable& table = Table();
    bool moved = false;
    bool sized = false;
    RECT r{};
    if (!IsWindow(hWnd) || hWnd == GetDesktopWindow()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        // The window may change what is about to happen to it (WM_WINDOWPOSCHANGING).
        WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
        SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        hWndInsertAfter = pos.hwndInsertAfter;
        X = pos.x;
        Y = pos.y;
        cx = pos.cx;
        cy = pos.cy;
        uFlags = pos.flags;
    }
    {
        Guard lock(table.Lock());
        Window* w = table.Find(hWnd);
        // The handler of WM_WINDOWPOSCHANGING may have destroyed the window, so it is looked up
        // again.
        if (!w || hWnd == table.Desktop()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        r = w->rect;
        if (!(uFlags & SWP_NOMOVE)) {
            moved = r.left != X || r.top != Y;
            // A move keeps the size and a resize keeps the top left corner, so either one can be
            // left out by its flag.
            r = RECT{X, Y, X + (r.right - r.left), Y + (r.bottom - r.top)};
        }
        if (!(uFlags & SWP_NOSIZE)) {
            sized = (r.right - r.left) != cx || (r.bottom - r.top) != cy;
            r.right = r.left + std::max(cx, 0);
            r.bottom = r.top + std::max(cy, 0);
        }
        w->rect = r;
        if (!(uFlags & SWP_NOZORDER)) {
            auto& s = table.Find(w->parent)->children;
            if (hWndInsertAfter == hWnd || (hWndInsertAfter != HWND_TOP && hWndInsertAfter != HWND_BOTTOM &&
                                            std::find(s.begin(), s.end(), hWndInsertAfter) == s.end())) {
                // Not a sibling: the order stays.
            } else {
                // The window is taken out first and the neighbour searched afterwards, since the
                // removal shifts positions. With A, B, C, putting C after A gives A, C, B.
                s.erase(std::remove(s.begin(), s.end(), hWnd), s.end());
                if (hWndInsertAfter == HWND_TOP) {
                    s.insert(s.begin(), hWnd);
                } else if (hWndInsertAfter == HWND_BOTTOM) {
                    s.push_back(hWnd);
                } else {
                    s.insert(std::find(s.begin(), s.end(), hWndInsertAfter) + 1, hWnd);
                }
            }
        }
    }
    if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOW);
    if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
    // Reports the rectangle as stored, including the parts the flags left alone and with negative
    // sizes already raised to 0.
    WINDOWPOS done{hWnd, hWndInsertAfter, r.left, r.top, r.right - r.left, r.bottom - r.top, uFlags};
    SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    if (moved) SendMessageW(hWnd, WM_MOVE, 0, MAKELONG(r.left, r.top));
    if (sized) SendMessageW(hWnd, WM_SIZE, 0, MAKELONG(r.right - r.left, r.bottom - r.top));
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    // The null neighbour has no effect because SWP_NOZORDER keeps the order.
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    Window* w = table.Find(hDlg);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Only direct children are searched, from the top of the z-order; if two share an id, the
    // upper one is returned.
    for (HWND c : w->children) {
        Window* child = table.Find(c);
        if (child && static_cast<int>(child->id) == nIDDlgItem) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    // The id field has a meaning for child windows only, so others give 0.
    return WithWindow(hWnd, 0, [](Window& w) { return (w.style & WS_CHILD) ? static_cast<int>(w.id) : 0; });
}

// ---------------------------------------------------------------------------------------------
// The host's side

namespace KwPlat {

unsigned long long UiClockNow() {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    return table.Now();
}

size_t DrainMessages() {
    size_t count = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Reading WM_QUIT cleared the flag, so it is set again with the same code. It is not
            // counted as a handled message.
            PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that waits for it
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++count;
    }
    return count;
}

size_t AdvanceUiClock(unsigned ms) {
    WindowTable& table = Table();
    unsigned long long target;
    {
        Guard lock(table.Lock());
        target = table.Now() + ms;
    }
    // What is already waiting is handled at the current time, before the clock moves.
    size_t count = DrainMessages();
    for (;;) {
        {
            Guard lock(table.Lock());
            unsigned long long next = target;
            for (const Timer& t : table.Timers()) {
                // Stops at each due time on the way, so timers run at their own time. Advancing
                // 100 ms from 0 with a 40 ms timer visits 40, 80 and 100 and gives two timer
                // messages. Only this thread's timers count, since only they can be read here.
                if (t.thread == std::this_thread::get_id() && t.due > table.Now()) next = std::min(next, t.due);
            }
            table.Now() = next;
        }
        count += DrainMessages();
        if (UiClockNow() >= target) break;
    }
    return count;
}

// Returns the handler that was set before, so a caller can put it back when done.
WaitHandler SetWaitHandler(WaitHandler handler) {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    WaitHandler old = std::move(table.Wait());
    table.Wait() = std::move(handler);
    return old;
}

size_t CountWindows() {
    WindowTable& table = Table();
    Guard lock(table.Lock());
    return table.Count();
}

}  // namespace KwPlat
