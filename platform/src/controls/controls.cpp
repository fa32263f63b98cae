// The standard controls Button, Edit and Static: each keeps its state beside the window table and
// tells its parent what happened through WM_COMMAND, as the real controls do, so that code
// listening for BN_CLICKED or EN_CHANGE sees the same messages in the same order.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "window/window_internal.h"

namespace {

struct ControlState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    size_t limit = 0x7FFF;  // edit: what a person may type before EM_LIMITTEXT, as on Windows
    DWORD selStart = 0;
    DWORD selEnd = 0;
    bool modified = false;
};

// The limit EM_LIMITTEXT 0 sets for a single-line edit control.
constexpr size_t kLargestEditLimit = 0x7FFFFFFE;

std::mutex& StateLock() {
    static std::mutex mutex;
    return mutex;
}

std::map<HWND, ControlState>& States() {
    static std::map<HWND, ControlState> states;
    return states;
}

template <typename F>
auto WithState(HWND hwnd, F f) {
    std::lock_guard<std::mutex> lock(StateLock());
    return f(States()[hwnd]);
}

void Forget(HWND hwnd) {
    std::lock_guard<std::mutex> lock(StateLock());
    States().erase(hwnd);
}

void Notify(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    }
}

// What every control answers alike: its font, and forgetting its state when it goes.
LRESULT CommonControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETFONT:
        KwPlatInternal::SetWindowFont(hwnd, reinterpret_cast<HFONT>(wParam));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(KwPlatInternal::GetWindowFont(hwnd));
    case WM_NCDESTROY:
        Forget(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

DWORD ButtonType(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

// The auto radio buttons of hwnd's group: from the sibling that starts the group (WS_GROUP) up to
// the next one that starts another.
std::vector<HWND> RadioGroup(HWND hwnd) {
    std::vector<HWND> siblings = KwPlatInternal::ChildrenOf(GetParent(hwnd));
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    if (at == siblings.end()) return {hwnd};
    auto startsGroup = [](HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_GROUP) != 0; };
    auto first = at;
    while (first != siblings.begin() && !startsGroup(*first)) --first;
    std::vector<HWND> group;
    for (auto it = first; it != siblings.end(); ++it) {
        if (it != first && startsGroup(*it)) break;
        if (ButtonType(*it) == BS_AUTORADIOBUTTON) group.push_back(*it);
    }
    return group;
}

void ClickReleased(HWND hwnd) {
    switch (ButtonType(hwnd)) {
    case BS_AUTOCHECKBOX:
        SendMessageW(hwnd, BM_SETCHECK, SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED,
                     0);
        break;
    case BS_AUTO3STATE:
        SendMessageW(hwnd, BM_SETCHECK, (SendMessageW(hwnd, BM_GETCHECK, 0, 0) + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        for (HWND other : RadioGroup(hwnd)) {
            if (other != hwnd) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        break;
    default:
        break;
    }
    Notify(hwnd, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case BM_GETCHECK:
        return WithState(hwnd, [](ControlState& s) { return s.check; });
    case BM_SETCHECK: {
        DWORD type = ButtonType(hwnd);
        int value = static_cast<int>(wParam);
        if (value == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) value = BST_CHECKED;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX) return 0;
        WithState(hwnd, [&](ControlState& s) { return s.check = value; });
        return 0;
    }
    case BM_GETSTATE:
        return WithState(hwnd, [&](ControlState& s) {
            return s.check | (s.pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
        });
    case BM_SETSTATE:
        WithState(hwnd, [&](ControlState& s) { return s.pushed = wParam != 0; });
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(hwnd)) {
            SendMessageW(hwnd, WM_LBUTTONDOWN, 0, 0);
            SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (ButtonType(hwnd) == BS_GROUPBOX) return 0;
        SetFocus(hwnd);
        SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
        return 0;
    case WM_LBUTTONUP: {
        bool wasPushed = WithState(hwnd, [](ControlState& s) { return s.pushed; });
        if (!wasPushed) return 0;
        SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
        ClickReleased(hwnd);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Only a button that asks for it (BS_NOTIFY) reports its focus.
        if (GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_NOTIFY) Notify(hwnd, msg == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        return 0;
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CommonControlProc(hwnd, msg, wParam, lParam);
}

// Replaces the selection with text as typing or EM_REPLACESEL does: what would pass the limit is
// cut off (EN_MAXTEXT), then EN_UPDATE and EN_CHANGE follow when the text changed.
void EditReplace(HWND hwnd, std::u16string insert, bool typed) {
    std::u16string text = KwPlatInternal::StoredText(hwnd);
    ControlState state = WithState(hwnd, [](ControlState& s) { return s; });
    size_t limit = state.limit;
    size_t start = std::min<size_t>(std::min(state.selStart, state.selEnd), text.size());
    size_t end = std::min<size_t>(std::max(state.selStart, state.selEnd), text.size());
    size_t kept = text.size() - (end - start);
    size_t room = kept < limit ? limit - kept : 0;
    bool cut = insert.size() > room;
    if (cut) {
        if (typed) room = 0;  // a key that does not fit is refused whole
        insert.resize(room);
    }
    if (cut) Notify(hwnd, EN_MAXTEXT);
    if (insert.empty() && start == end) return;
    text.replace(start, end - start, insert);
    KwPlatInternal::StoreText(hwnd, text);
    DWORD caret = static_cast<DWORD>(start + insert.size());
    WithState(hwnd, [&](ControlState& s) {
        s.selStart = s.selEnd = caret;
        return s.modified = true;
    });
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETTEXT: {
        // As on Windows, text set from the program is not held to the limit (only typing and
        // EM_REPLACESEL are), and it counts as unmodified.
        DefWindowProcW(hwnd, msg, wParam, lParam);
        WithState(hwnd, [](ControlState& s) {
            s.selStart = s.selEnd = 0;
            return s.modified = false;
        });
        Notify(hwnd, EN_UPDATE);
        Notify(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_CHAR: {
        if (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY) return 0;
        char16_t c = static_cast<char16_t>(wParam);
        if (c == VK_BACK) {
            ControlState s = WithState(hwnd, [](ControlState& st) { return st; });
            if (s.selStart == s.selEnd && s.selStart > 0) {
                WithState(hwnd, [](ControlState& st) { return st.selStart -= 1; });
            }
            EditReplace(hwnd, u"", true);
            return 0;
        }
        if (c < 0x20) return 0;
        if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_NUMBER) && (c < u'0' || c > u'9')) return 0;
        EditReplace(hwnd, std::u16string(1, c), true);
        return 0;
    }
    case EM_REPLACESEL:
        EditReplace(hwnd, lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string(), false);
        return 0;
    case EM_LIMITTEXT:
        WithState(hwnd, [&](ControlState& s) {
            return s.limit = wParam ? static_cast<size_t>(wParam) : kLargestEditLimit;
        });
        return 0;
    case EM_GETLIMITTEXT:
        return WithState(hwnd, [](ControlState& s) { return static_cast<LRESULT>(s.limit); });
    case EM_SETSEL: {
        // (0, -1) selects everything; a start of -1 drops the selection and keeps the caret.
        DWORD length = static_cast<DWORD>(KwPlatInternal::StoredText(hwnd).size());
        auto clamp = [&](LONG v) { return v < 0 ? length : std::min(static_cast<DWORD>(v), length); };
        LONG from = static_cast<LONG>(wParam);
        LONG to = static_cast<LONG>(lParam);
        WithState(hwnd, [&](ControlState& s) {
            if (from == -1) {
                s.selStart = s.selEnd;
            } else {
                s.selStart = clamp(from);
                s.selEnd = clamp(to);
            }
            return 0;
        });
        return 0;
    }
    case EM_GETSEL: {
        ControlState s = WithState(hwnd, [](ControlState& st) { return st; });
        DWORD start = std::min(s.selStart, s.selEnd);
        DWORD end = std::max(s.selStart, s.selEnd);
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
        return MAKELONG(start, end);
    }
    case EM_GETMODIFY:
        return WithState(hwnd, [](ControlState& s) { return s.modified ? TRUE : FALSE; });
    case EM_SETMODIFY:
        WithState(hwnd, [&](ControlState& s) { return s.modified = wParam != 0; });
        return 0;
    case EM_SETREADONLY: {
        LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY)));
        return TRUE;
    }
    case WM_SETFOCUS:
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

namespace KwPlatInternal {

const std::vector<SystemClass>& SystemClasses() {
    static const std::vector<SystemClass> classes = {
        {u"Button", ButtonProc, 0},
        {u"Edit", EditProc, 0},
        {u"Static", StaticProc, 0},
        {u"#32770", DefDlgProcW, DLGWINDOWEXTRA},  // dialogs (dialog/dialog.cpp)
    };
    return classes;
}

}  // namespace KwPlatInternal
