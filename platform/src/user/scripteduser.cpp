// The scripted user: finds controls and acts on them with the messages a mouse and a keyboard
// would give, so that the code under test cannot tell a script from a person.
#include <windows.h>

#include <kwplat/user.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/platform_internal.h"
#include "window/window_internal.h"

namespace {

std::u16string WithoutMnemonic(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;  // "&&" is a literal '&'
        out.push_back(text[i]);
    }
    return out;
}

template <typename Match>
HWND FindBelow(HWND root, const Match& match) {
    for (HWND child : KwPlatInternal::ChildrenOf(root)) {
        if (match(child)) return child;
        if (HWND found = FindBelow(child, match)) return found;
    }
    return nullptr;
}

// Whether a person could reach the control: it is there, shown, and nothing around it is disabled.
bool Reachable(HWND control) {
    if (!IsWindowVisible(control)) return false;
    HWND desktop = GetDesktopWindow();
    for (HWND w = control; w && w != desktop; w = GetAncestor(w, GA_PARENT)) {
        if (!IsWindowEnabled(w)) return false;
    }
    return true;
}

std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (char c : KwPlatInternal::Utf16ToUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void Dump(HWND hwnd, int depth, std::string& out) {
    WCHAR className[64] = {};
    GetClassNameW(hwnd, className, 64);
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (HWND parent = GetAncestor(hwnd, GA_PARENT); parent && (style & WS_CHILD)) {
        RECT p{};
        GetWindowRect(parent, &p);
        r.left -= p.left;
        r.right -= p.left;
        r.top -= p.top;
        r.bottom -= p.top;
    }
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += KwPlatInternal::Utf16ToUtf8(className);
    if (style & WS_CHILD) out += " #" + std::to_string(GetDlgCtrlID(hwnd));
    out += " " + Quoted(KwPlatInternal::StoredText(hwnd));
    out += " (" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
           "x" + std::to_string(r.bottom - r.top) + ")";
    if (!(style & WS_VISIBLE)) out += " hidden";
    if (style & WS_DISABLED) out += " disabled";
    if (GetFocus() == hwnd) out += " focus";
    if (std::u16string(className) == u"Button") {
        LRESULT check = SendMessageW(hwnd, BM_GETCHECK, 0, 0);
        if (check == BST_CHECKED) out += " checked";
        if (check == BST_INDETERMINATE) out += " indeterminate";
    }
    out += "\n";
    for (HWND child : KwPlatInternal::ChildrenOf(hwnd)) {
        Dump(child, depth + 1, out);
    }
}

}  // namespace

namespace KwPlat {

HWND FindControl(HWND root, int id) {
    return FindBelow(root, [&](HWND h) { return GetDlgCtrlID(h) == id; });
}

HWND FindControlByText(HWND root, const std::u16string& text) {
    std::u16string wanted = WithoutMnemonic(text);
    return FindBelow(root, [&](HWND h) { return WithoutMnemonic(KwPlatInternal::StoredText(h)) == wanted; });
}

bool Click(HWND control) {
    if (!Reachable(control)) return false;
    SendMessageW(control, WM_LBUTTONDOWN, 0, 0);
    SendMessageW(control, WM_LBUTTONUP, 0, 0);
    return true;
}

bool TypeText(HWND edit, const std::u16string& text) {
    if (!Reachable(edit)) return false;
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (char16_t c : text) {
        SendMessageW(edit, WM_CHAR, c, 1);
    }
    return true;
}

namespace {

bool PressDialogButton(HWND dialog, int id) {
    if (!IsWindow(dialog)) return false;
    HWND button = GetDlgItem(dialog, id);
    if (button) return Click(button);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    return true;
}

std::mutex& ActionsLock() {
    static std::mutex mutex;
    return mutex;
}

std::deque<std::function<void()>>& Actions() {
    static std::deque<std::function<void()>> actions;
    return actions;
}

bool RunNextAction() {
    std::function<void()> next;
    {
        std::lock_guard<std::mutex> lock(ActionsLock());
        if (Actions().empty()) return false;
        next = std::move(Actions().front());
        Actions().pop_front();
    }
    next();
    return true;
}

}  // namespace

bool PressOk(HWND dialog) { return PressDialogButton(dialog, IDOK); }

bool PressCancel(HWND dialog) { return PressDialogButton(dialog, IDCANCEL); }

HWND TopWindow() {
    for (HWND top : KwPlatInternal::ChildrenOf(GetDesktopWindow())) {
        if (IsWindowVisible(top) && IsWindowEnabled(top)) return top;
    }
    return nullptr;
}

void QueueAction(std::function<void()> action) {
    {
        std::lock_guard<std::mutex> lock(ActionsLock());
        Actions().push_back(std::move(action));
    }
    SetWaitHandler(RunNextAction);
}

size_t PendingActions() {
    std::lock_guard<std::mutex> lock(ActionsLock());
    return Actions().size();
}

void ClearActions() {
    {
        std::lock_guard<std::mutex> lock(ActionsLock());
        Actions().clear();
    }
    SetWaitHandler(nullptr);
}

std::string DumpWindowTree(HWND root) {
    std::string out;
    if (IsWindow(root)) Dump(root, 0, out);
    return out;
}

}  // namespace KwPlat
