// The standard controls Button, Edit and Static: each keeps its state beside the window table and
// tells its parent what happened through WM_COMMAND, as the real controls do, so that code
// listening for BN_CLICKED or EN_CHANGE sees the same messages in the same order.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "controls/controls_internal.h"
#include "window/window_internal.h"

namespace {

using KwPlatInternal::CommonControlProc;

struct ControlState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    size_t limit = 0x7FFF;  // edit: what a person may type before EM_LIMITTEXT, as on Windows
    DWORD selStart = 0;
    DWORD selEnd = 0;
    bool modified = false;
    bool canUndo = false;
    std::u16string undoText;  // edit: the text before the last change a person could undo
    // Edit: the run of keys that one undo takes back whole, as on Windows: characters typed
    // one after the other, or backspaces one after the other, at the caret the last one left.
    int typingRun = 0;  // 0 none, 1 characters typed, 2 characters erased
    DWORD runCaret = 0;
    char16_t passwordChar = 0;
    HANDLE image = nullptr;  // static and button: the picture set by STM_SETIMAGE / BM_SETIMAGE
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

void Notify(HWND hwnd, WORD code) { KwPlatInternal::NotifyCommand(hwnd, code); }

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
        // A button holds the mouse while pressed: released outside it, it is not clicked.
        RECT client{};
        GetClientRect(hwnd, &client);
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        const bool sized = client.right > 0 && client.bottom > 0;
        if (sized && (x < 0 || y < 0 || x >= client.right || y >= client.bottom)) return 0;
        ClickReleased(hwnd);
        return 0;
    }
    case BM_SETIMAGE:
        return reinterpret_cast<LRESULT>(WithState(hwnd, [&](ControlState& s) {
            return std::exchange(s.image, reinterpret_cast<HANDLE>(lParam));
        }));
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(WithState(hwnd, [](ControlState& s) { return s.image; }));
    case WM_NCDESTROY:
        Forget(hwnd);
        return CommonControlProc(hwnd, msg, wParam, lParam);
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
    switch (msg) {
    case STM_SETIMAGE:
    case STM_SETICON:
        // The static keeps the handle; the caller still owns the picture, as on Windows.
        return reinterpret_cast<LRESULT>(WithState(hwnd, [&](ControlState& s) {
            return std::exchange(s.image, msg == STM_SETICON ? reinterpret_cast<HANDLE>(wParam)
                                                             : reinterpret_cast<HANDLE>(lParam));
        }));
    case STM_GETIMAGE:
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(WithState(hwnd, [](ControlState& s) { return s.image; }));
    case WM_NCDESTROY:
        Forget(hwnd);
        return CommonControlProc(hwnd, msg, wParam, lParam);
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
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
    std::u16string before = text;
    text.replace(start, end - start, insert);
    KwPlatInternal::StoreText(hwnd, text);
    DWORD caret = static_cast<DWORD>(start + insert.size());
    // A key that goes on where the previous key of its kind left off belongs to the same undo;
    // anything else (a pasted or replaced text, a moved caret, the other kind of key) starts one.
    const int kind = !typed ? 0 : insert.empty() ? 2 : 1;
    WithState(hwnd, [&](ControlState& s) {
        const bool continues = kind != 0 && s.canUndo && s.typingRun == kind &&
                               (kind == 1 ? start == end && start == s.runCaret : end == s.runCaret);
        if (!continues) s.undoText = std::move(before);
        s.typingRun = kind;
        s.runCaret = caret;
        s.canUndo = true;
        s.selStart = s.selEnd = caret;
        return s.modified = true;
    });
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);  // a click puts the caret into the box
        return 0;
    case WM_SETTEXT: {
        // As on Windows, text set from the program is not held to the limit (only typing and
        // EM_REPLACESEL are), and it counts as unmodified.
        DefWindowProcW(hwnd, msg, wParam, lParam);
        WithState(hwnd, [](ControlState& s) {
            s.selStart = s.selEnd = 0;
            s.canUndo = false;
            s.undoText.clear();
            s.typingRun = 0;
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
            s.typingRun = 0;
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
    case EM_CANUNDO:
        return WithState(hwnd, [](ControlState& s) { return s.canUndo ? TRUE : FALSE; });
    case EM_UNDO:
    case WM_UNDO: {
        // Undo puts the text back as it was before the last change; undoing again redoes it.
        bool can = WithState(hwnd, [](ControlState& s) { return s.canUndo; });
        if (!can) return FALSE;
        std::u16string current = KwPlatInternal::StoredText(hwnd);
        std::u16string restored = WithState(hwnd, [&](ControlState& s) {
            std::u16string back = std::move(s.undoText);
            s.undoText = current;
            s.typingRun = 0;
            s.selStart = s.selEnd = static_cast<DWORD>(back.size());
            s.modified = true;
            return back;
        });
        KwPlatInternal::StoreText(hwnd, restored);
        Notify(hwnd, EN_UPDATE);
        Notify(hwnd, EN_CHANGE);
        return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
        WithState(hwnd, [](ControlState& s) {
            s.undoText.clear();
            s.typingRun = 0;
            return s.canUndo = false;
        });
        return 0;
    case EM_SETPASSWORDCHAR: {
        WithState(hwnd, [&](ControlState& s) { return s.passwordChar = static_cast<char16_t>(wParam); });
        LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (style | ES_PASSWORD) : (style & ~static_cast<LONG_PTR>(ES_PASSWORD)));
        return 0;
    }
    case EM_GETPASSWORDCHAR: {
        char16_t c = WithState(hwnd, [](ControlState& s) { return s.passwordChar; });
        if (!c && (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_PASSWORD)) c = u'*';
        return c;
    }
    case EM_SETRECT:
        return 0;  // the formatting rectangle matters only for drawing
    case WM_CONTEXTMENU:
        return 0;  // an edit box has its own menu (Undo, Cut, Copy, Paste): the parent is not asked
    case WM_NCDESTROY:
        Forget(hwnd);
        return CommonControlProc(hwnd, msg, wParam, lParam);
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

void NotifyCommand(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
    }
}

LRESULT NotifyParent(HWND control, NMHDR& header, int code) {
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header.code = static_cast<UINT>(code);
    HWND parent = GetParent(control);
    return parent ? SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

LRESULT CommonControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETFONT:
        SetWindowFont(hwnd, reinterpret_cast<HFONT>(wParam));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(GetWindowFont(hwnd));
    case WM_ERASEBKGND:
        return 1;  // a control paints all of itself in WM_PAINT
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(hwnd, &ps)) {
            PaintControl(hwnd, hdc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

int CopyOut(const std::u16string& text, LPWSTR buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    size_t count = std::min(text.size(), size - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = 0;
    return static_cast<int>(count);
}

std::u16string TextArg(LPCWSTR text) {
    if (!text || text == LPSTR_TEXTCALLBACKW) return std::u16string();
    return std::u16string(text);
}

const std::vector<SystemClass>& SystemClasses() {
    static const std::vector<SystemClass> classes = {
        {u"Button", ButtonProc, 0},
        {u"Edit", EditProc, 0},
        {u"Static", StaticProc, 0},
        {u"ComboBox", ComboBoxProc, 0},
        {u"ListBox", ListBoxProc, 0},
        {u"msctls_updown32", UpDownProc, 0},
        {u"msctls_trackbar32", TrackbarProc, 0},
        {u"SysListView32", ListViewProc, 0},
        {u"SysTreeView32", TreeViewProc, 0},
        {u"SysTabControl32", TabControlProc, 0},
        {u"tooltips_class32", ToolTipProc, 0},
        {u"SysDateTimePick32", DateTimeProc, 0},
        {u"#32770", DefDlgProcW, DLGWINDOWEXTRA},  // dialogs (dialog/dialog.cpp)
    };
    return classes;
}

}  // namespace KwPlatInternal

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND button = GetDlgItem(hDlg, nIDButton);
    if (!button) return FALSE;
    SendMessageW(button, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    HWND button = GetDlgItem(hDlg, nIDButton);
    return button ? static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (HWND button = GetDlgItem(hDlg, id)) {
            SendMessageW(button, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    return TRUE;
}
