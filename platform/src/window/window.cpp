// Windows without a screen. Every window is an entry of one table keyed by its handle; the
// desktop window is the first entry and the parent of every top-level window. Handles are never
// reused, so a stale handle fails instead of reaching another window.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Window {
    std::u16string className;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // the desktop for top-level windows
    HWND owner = nullptr;   // top-level windows only
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;  // child windows: the hMenu argument
};

class WindowTable {
public:
    WindowTable() {
        Window desktop;
        desktop.className = u"#32769";
        desktop.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
        desktop_ = NewHandle();
        windows_.emplace(desktop_, desktop);
    }

    std::mutex& Lock() { return mutex_; }
    HWND Desktop() const { return desktop_; }

    Window* Find(HWND hwnd) {
        auto it = windows_.find(hwnd);
        return it == windows_.end() ? nullptr : &it->second;
    }

    HWND Add(const Window& window) {
        HWND h = NewHandle();
        windows_.emplace(h, window);
        return h;
    }

    // The window and everything below it (children and owned windows), deepest first.
    void CollectForDestroy(HWND hwnd, std::vector<HWND>& out) {
        for (auto& [h, w] : windows_) {
            if (h != hwnd && (w.parent == hwnd || w.owner == hwnd)) {
                if (std::find(out.begin(), out.end(), h) == out.end()) {
                    CollectForDestroy(h, out);
                }
            }
        }
        out.push_back(hwnd);
    }

    void Erase(HWND hwnd) { windows_.erase(hwnd); }

    // The top-level window that contains hwnd (hwnd itself when it is top-level).
    HWND Root(HWND hwnd) {
        HWND current = hwnd;
        for (;;) {
            Window* w = Find(current);
            if (!w || !w->parent || w->parent == desktop_) {
                return current;
            }
            current = w->parent;
        }
    }

private:
    HWND NewHandle() {
        next_ += 4;
        return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(next_));
    }

    std::mutex mutex_;
    std::map<HWND, Window> windows_;
    HWND desktop_ = nullptr;
    ULONG_PTR next_ = 0x10010;
};

WindowTable& Table() {
    static WindowTable table;
    return table;
}

std::u16string ClassNameOf(LPCWSTR name) {
    ULONG_PTR value = reinterpret_cast<ULONG_PTR>(name);
    if (value == 0) {
        return std::u16string();
    }
    if (value < 0x10000) {
        std::string digits = std::to_string(value);
        return u"#" + std::u16string(digits.begin(), digits.end());
    }
    return std::u16string(name);
}

}  // namespace

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int, int, int,
                     int, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID) {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.Lock());
    Window window;
    window.className = ClassNameOf(lpClassName);
    window.text = lpWindowName ? std::u16string(lpWindowName) : std::u16string();
    window.style = dwStyle;
    window.exStyle = dwExStyle;
    window.instance = hInstance;
    if (dwStyle & WS_CHILD) {
        if (!hWndParent) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        if (!table.Find(hWndParent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        window.parent = hWndParent;
        window.id = reinterpret_cast<LONG_PTR>(hMenu);
    } else {
        window.parent = table.Desktop();
        if (hWndParent && hWndParent != table.Desktop()) {
            if (!table.Find(hWndParent)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            window.owner = table.Root(hWndParent);
        }
    }
    SetLastError(ERROR_SUCCESS);
    return table.Add(window);
}

BOOL DestroyWindow(HWND hWnd) {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.Lock());
    if (!table.Find(hWnd) || hWnd == table.Desktop()) {
        SetLastError(hWnd == table.Desktop() ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::vector<HWND> doomed;
    table.CollectForDestroy(hWnd, doomed);
    for (HWND h : doomed) {
        table.Erase(h);
    }
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.Lock());
    return table.Find(hWnd) != nullptr ? TRUE : FALSE;
}

HWND GetDesktopWindow() {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.Lock());
    return table.Desktop();
}

HWND GetParent(HWND hWnd) {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.Lock());
    Window* w = table.Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    if (w->style & WS_CHILD) {
        return w->parent;
    }
    if (w->style & WS_POPUP) {
        return w->owner;
    }
    return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.Lock());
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
        return w->parent;
    case GA_ROOT:
        return table.Root(hwnd);
    case GA_ROOTOWNER: {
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

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.Lock());
    Window* w = table.Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        if (lpString && nMaxCount > 0) {
            lpString[0] = 0;
        }
        return 0;
    }
    if (!lpString || nMaxCount <= 0) {
        return 0;
    }
    size_t count = std::min(w->text.size(), static_cast<size_t>(nMaxCount - 1));
    std::copy_n(w->text.data(), count, lpString);
    lpString[count] = 0;
    return static_cast<int>(count);
}

int GetWindowTextLengthW(HWND hWnd) {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.Lock());
    Window* w = table.Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(w->text.size());
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.Lock());
    Window* w = table.Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->text = lpString ? std::u16string(lpString) : std::u16string();
    return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> lock(table.Lock());
    Window* w = table.Find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (nIndex) {
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    default:
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
}
