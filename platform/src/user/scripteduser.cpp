// The scripted user: finds controls and acts on them with the messages a mouse and a keyboard
// would give, so that the code under test cannot tell a script from a person.
#include <windows.h>

#include <kwplat/user.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <kwplat/control.h>

#include "controls/controls_internal.h"
#include "kernel/platform_internal.h"
#include "window/mousetrack.h"
#include "window/window_internal.h"

namespace {

// Drops each '&' marker and keeps the character after it: "&File" gives "File" and "A&&B" gives
// "A&B". An '&' at the very end has nothing to mark and is kept.
std::u16string WithoutMnemonic(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;  // "&&" is a literal '&'
        out.push_back(text[i]);
    }
    return out;
}

// Depth first: a child is tested before its own descendants, and its whole subtree before the next
// sibling, so the first match in that order wins. The root itself is not tested.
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
    // IsWindowVisible takes the parents into account, so a control on a hidden page fails here
    // even if its own visible style is set.
    if (!IsWindowVisible(control)) return false;
    HWND desktop = GetDesktopWindow();
    // A disabled parent keeps the mouse from its children while their own enabled state stays
    // true, so the whole chain up to the desktop is asked.
    for (HWND w = control; w && w != desktop; w = GetAncestor(w, GA_PARENT)) {
        if (!IsWindowEnabled(w)) return false;
    }
    return true;
}

// Escapes line breaks, tabs, quotes and backslashes, which keeps each window of a dump on one
// line. Going byte by byte is enough, since the bytes of a multi-byte UTF-8 character are never
// equal to an ASCII one.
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

// The buffer starts zeroed, so a window that gives no class name yields an empty string, which
// matches none of the classes compared against.
std::u16string ClassOf(HWND hwnd) {
    WCHAR name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// Where a person clicks a tree item: the middle of its text's row; false when it is not shown.
bool TreeItemPoint(HWND tree, HTREEITEM item, POINT& at) {
    // TVM_GETITEMRECT reads the item handle from the start of the rectangle it is about to fill,
    // so the handle is copied in before the message is sent.
    RECT r{};
    std::memcpy(&r, &item, sizeof item);
    if (!item || !SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return false;
    RECT client{};
    GetClientRect(tree, &client);
    // Only the height depends on the item: a row from 16 to 32 is clicked at y = 24. A row whose
    // middle lies outside the client area is refused, so a caller that wants it must scroll first.
    at = POINT{8, (r.top + r.bottom) / 2};
    return at.y >= client.top && at.y < client.bottom;
}

// Reads at most 1023 characters and the terminator; a longer label comes back cut, and so would
// not match its full text in FindTreeItem.
std::u16string TreeItemText(HWND tree, HTREEITEM item) {
    WCHAR text[1024] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 1024;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

// The state a person sees on a control beyond its text, asked with the control's own messages.
std::string ValueOf(HWND hwnd, const std::u16string& cls) {
    auto number = [](const char* what, LRESULT v) { return std::string(" ") + what + "=" + std::to_string(v); };
    // Push buttons and unchecked boxes both add nothing to the dump; only a set or an
    // indeterminate state is written.
    if (cls == u"Button") {
        LRESULT check = SendMessageW(hwnd, BM_GETCHECK, 0, 0);
        if (check == BST_CHECKED) return " checked";
        if (check == BST_INDETERMINATE) return " indeterminate";
        return "";
    }
    if (cls == u"ComboBox") return number("sel", SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
    if (cls == u"ListBox") return number("sel", SendMessageW(hwnd, LB_GETCURSEL, 0, 0));
    if (cls == u"SysTabControl32") return number("sel", SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
    // Starting from -1 makes the search begin before the first row, so this is the first selected
    // row, or -1 when none is selected.
    if (cls == u"SysListView32") return number("sel", SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (cls == u"msctls_trackbar32") return number("pos", SendMessageW(hwnd, TBM_GETPOS, 0, 0));
    if (cls == u"msctls_updown32") return number("pos", SendMessageW(hwnd, UDM_GETPOS32, 0, 0));
    if (cls == u"SysTreeView32") {
        // The caret item is the tree's selected item; a tree without one adds nothing, where the
        // lists above would show sel=-1.
        auto item = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
        return item ? " sel=" + Quoted(TreeItemText(hwnd, item)) : "";
    }
    return "";
}

// Writes one line for the window, then recurses into its children one level deeper, at two spaces
// a level.
void Dump(HWND hwnd, int depth, std::string& out) {
    WCHAR className[64] = {};
    GetClassNameW(hwnd, className, 64);
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    RECT r{};
    GetWindowRect(hwnd, &r);
    // A child's position is written relative to its parent's window rectangle, so moving the
    // dialog does not change the dump: a child at (110,230) in a parent at (100,200) is written as
    // (10,30). Other windows keep screen coordinates.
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
    // Only a child window has a control id; for other windows the same slot holds the menu.
    if (style & WS_CHILD) out += " #" + std::to_string(GetDlgCtrlID(hwnd));
    out += ' ' + Quoted(KwPlatInternal::StoredText(hwnd));
    out += " (" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
           "x" + std::to_string(r.bottom - r.top) + ")";
    // The style bits give the window's own state, so a child of a hidden or disabled parent is not
    // marked itself; the parent's line says it.
    if (!(style & WS_VISIBLE)) out += " hidden";
    if (style & WS_DISABLED) out += " disabled";
    if (GetFocus() == hwnd) out += " focus";
    out += ValueOf(hwnd, className);
    out += "\n";
    for (HWND child : KwPlatInternal::ChildrenOf(hwnd)) {
        Dump(child, depth + 1, out);
    }
}

}  // namespace

namespace KwPlat {

// Searches nested levels too, unlike GetDlgItem, which sees direct children only. When an id
// occurs twice the first in depth-first order is returned, and null when there is none.
HWND FindControl(HWND root, int id) {
    return FindBelow(root, [&](HWND h) { return GetDlgCtrlID(h) == id; });
}

// Both sides lose their mnemonics, so "OK" finds "&OK", while a literal '&' must be doubled in the
// wanted text. The comparison is exact, case included, and hidden or disabled controls match too.
HWND FindControlByText(HWND root, const std::u16string& text) {
    std::u16string wanted = WithoutMnemonic(text);
    return FindBelow(root, [&](HWND h) { return WithoutMnemonic(KwPlatInternal::StoredText(h)) == wanted; });
}

namespace {

// The message boxes shown so far: a box that comes up while the button is held (a value that the
// control losing the focus refuses) takes the mouse, and the release never reaches the control,
// so the click does not happen, as on Windows.
size_t BoxesShown() { return KwPlat::GetMessageBoxes().size(); }

}  // namespace

// True means that the control could be reached and was pressed, not that the click had an effect:
// it is also returned when a message box or the control's destruction cut the click short.
bool Click(HWND control) {
    if (!Reachable(control)) return false;
    // Counted before the press, because the press itself moves the focus and can bring up the box.
    const size_t boxes = BoxesShown();
    SendMessageW(control, WM_LBUTTONDOWN, 0, 0);
    if (BoxesShown() != boxes || !IsWindow(control)) return true;
    SendMessageW(control, WM_LBUTTONUP, 0, 0);
    return true;
}

// The second press arrives as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, the order
// Windows uses for a window that accepts double clicks.
bool DoubleClick(HWND control) {
    if (!Reachable(control)) return false;
    SendMessageW(control, WM_LBUTTONDOWN, 0, 0);
    SendMessageW(control, WM_LBUTTONUP, 0, 0);
    SendMessageW(control, WM_LBUTTONDBLCLK, 0, 0);
    SendMessageW(control, WM_LBUTTONUP, 0, 0);
    return true;
}

// Asks for visibility only, so a disabled control can be pointed at, where Click would refuse it.
bool PointAt(HWND control) {
    if (!IsWindow(control) || !IsWindowVisible(control)) return false;
    // A window that does not set a cursor of its own leaves the class cursor, the arrow.
    if (!SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE))) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    SendMessageW(control, WM_MOUSEMOVE, 0, 0);
    return true;
}

// Replaces the whole content: everything is selected first, and the first character typed
// overwrites the selection. With an empty text no character is sent, so the old content stays,
// selected.
bool TypeText(HWND edit, const std::u16string& text) {
    if (!Reachable(edit)) return false;
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (char16_t c : text) {
        // One message goes out for each UTF-16 unit, so a character outside the basic plane
        // arrives as two, high surrogate first. The last argument is the repeat count.
        SendMessageW(edit, WM_CHAR, c, 1);
    }
    return true;
}

namespace {

// With a button present the result is Click's, so a disabled button gives false and no command is
// sent. Without one the dialog gets the command directly, with no control handle.
bool PressDialogButton(HWND dialog, int id) {
    if (!IsWindow(dialog)) return false;
    HWND button = GetDlgItem(dialog, id);
    if (button) return Click(button);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    return true;
}

// Guards the queue returned by Actions(); take it before touching that queue. Being a local
// static, it is built on first use, whatever the order in which other static objects start.
std::mutex& ActionsLock() {
    static std::mutex mutex;
    return mutex;
}

std::deque<std::function<void()>>& Actions() {
    static std::deque<std::function<void()>> actions;
    return actions;
}

// The wait handler that QueueAction installs: runs the oldest action and returns true, or returns
// false when nothing is queued. Each call runs a single action.
bool RunNextAction() {
    std::function<void()> next;
    {
        std::lock_guard<std::mutex> lock(ActionsLock());
        if (Actions().empty()) return false;
        // Taken out under the lock but run after it is released: the mutex is not recursive, so an
        // action that queues another one would otherwise block on itself.
        next = std::move(Actions().front());
        Actions().pop_front();
    }
    next();
    return true;
}

}  // namespace

bool PressOk(HWND dialog) { return PressDialogButton(dialog, IDOK); }

// The point is in client coordinates. The WORD casts keep the low 16 bits, so a negative
// coordinate survives: -1 is sent as 0xFFFF and reads back as -1 when taken as a signed short.
bool ClickAt(HWND control, int x, int y) {
    if (!Reachable(control)) return false;
    LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    const size_t boxes = BoxesShown();
    SendMessageW(control, WM_LBUTTONDOWN, 0, at);
    // The same rule as in Click: no release once a message box has come up or the control is gone.
    if (IsWindow(control) && BoxesShown() == boxes) SendMessageW(control, WM_LBUTTONUP, 0, at);
    return true;
}

bool RightClick(HWND control) {
    if (!Reachable(control)) return false;
    SendMessageW(control, WM_RBUTTONDOWN, 0, 0);
    if (IsWindow(control)) SendMessageW(control, WM_RBUTTONUP, 0, 0);
    return true;
}

// The focus moves first, so whatever the previous control does on losing it happens before the
// key. Only the key messages are sent, with no WM_CHAR, so this does not enter text; TypeText
// does.
bool PressKey(HWND control, UINT vk) {
    if (!Reachable(control)) return false;
    SetFocus(control);
    SendMessageW(control, WM_KEYDOWN, vk, 1);
    if (IsWindow(control)) SendMessageW(control, WM_KEYUP, vk, 1);
    return true;
}

// Clicks until the state is the wanted one, and not at all if it already is. A three-state box
// goes from checked through indeterminate to unchecked, so clearing it takes two clicks.
bool Check(HWND button, bool checked) {
    LRESULT wanted = checked ? BST_CHECKED : BST_UNCHECKED;
    for (int clicks = 0; clicks < 3; ++clicks) {
        if (SendMessageW(button, BM_GETCHECK, 0, 0) == wanted) return true;
        if (!Click(button)) return false;
    }
    // The loop tests before each click, so the outcome of the third click is read here.
    return SendMessageW(button, BM_GETCHECK, 0, 0) == wanted;
}

// The index counts from zero. Each class has its own way to turn it into a client point, and the
// pick is then an ordinary ClickAt there, so the control sends its own notifications. An index
// past the end or an unknown class gives false.
bool Pick(HWND control, int index) {
    if (!Reachable(control) || index < 0) return false;
    std::u16string cls = ClassOf(control);
    RECT r{};
    GetClientRect(control, &r);
    if (cls == u"ComboBox") {
        if (index >= SendMessageW(control, CB_GETCOUNT, 0, 0)) return false;
        // The click near the right edge is for the drop-down arrow. It is skipped when the list is
        // already open, since a second click would close it.
        if (!SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0)) ClickAt(control, r.right - 4, r.bottom / 2);
        if (!IsWindow(control) || !SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0)) return false;
        int height = static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, 0, 0));
        // The rows lie below the combo's client area, and the point is still relative to the
        // combo: with a bottom of 24 and rows of 16, index 2 is clicked at y = 24 + 32 + 8 = 64.
        return ClickAt(control, r.right / 2, r.bottom + index * height + height / 2);
    }
    if (cls == u"ListBox") {
        if (index >= SendMessageW(control, LB_GETCOUNT, 0, 0)) return false;
        int top = static_cast<int>(SendMessageW(control, LB_GETTOPINDEX, 0, 0));
        int height = static_cast<int>(SendMessageW(control, LB_GETITEMHEIGHT, 0, 0));
        if (index < top) SendMessageW(control, LB_SETTOPINDEX, index, 0);  // scrolled to, as a person would
        // Read again after the possible scroll, because the offset counts from the row now on top:
        // index 7 with row 5 on top and a height of 16 gives y = 2 * 16 + 8 = 40.
        top = static_cast<int>(SendMessageW(control, LB_GETTOPINDEX, 0, 0));
        return ClickAt(control, r.right / 2, (index - top) * height + height / 2);
    }
    if (cls == u"SysListView32") {
        if (index >= SendMessageW(control, LVM_GETITEMCOUNT, 0, 0)) return false;
        SendMessageW(control, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);  // scrolled to, as a person would
        return ClickAt(control, 4, KwPlatInternal::ListViewRowTop(control, index) + KwPlatInternal::kRowHeight / 2);
    }
    if (cls == u"SysTreeView32") {
        // The index counts the rows shown, from the top (items inside a collapsed branch have none).
        if (index >= SendMessageW(control, TVM_GETCOUNT, 0, 0)) return false;
        auto item = reinterpret_cast<HTREEITEM>(SendMessageW(control, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
        // The item count includes items in collapsed branches, so an index can pass that check and
        // still run off the shown rows. The item is then null, which TreeItemPoint refuses.
        for (int i = 0; i < index && item; ++i) {
            item = reinterpret_cast<HTREEITEM>(SendMessageW(control, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
        }
        POINT at{};
        return TreeItemPoint(control, item, at) && ClickAt(control, at.x, at.y);
    }
    if (cls == u"SysTabControl32") {
        // A tab scrolled out of a row is brought in with the row's arrows first.
        for (int guard = 0; guard < 1000 && IsWindow(control); ++guard) {
            // Laid out afresh on each pass, because a click on an arrow moves the tabs and makes
            // the previous rectangles stale.
            const KwPlatInternal::TabLayout layout = KwPlatInternal::LayoutTabs(control);
            if (static_cast<size_t>(index) >= layout.tabs.size()) return false;
            const RECT& tab = layout.tabs[static_cast<size_t>(index)];
            // A tab is clicked only when it lies wholly inside the area: with an area of 0 to 200,
            // a tab from 180 to 240 first needs the forward arrow. Without arrows there is nothing
            // to scroll.
            if (!layout.arrows || (tab.left >= layout.area.left && tab.right <= layout.area.right)) {
                return ClickAt(control, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
            }
            const RECT& arrow = tab.left < layout.area.left ? layout.back : layout.forward;
            if (!ClickAt(control, (arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2)) return false;
        }
        return false;
    }
    return false;
}

namespace {

// Gives the label as stored, mnemonics included; callers strip them. For a list view it is the
// first column, and for a class not handled here an empty string.
std::u16string ItemText(HWND control, const std::u16string& cls, int index) {
    WCHAR text[1024] = {};
    if (cls == u"ComboBox" || cls == u"ListBox") {
        bool combo = cls == u"ComboBox";
        LRESULT length = SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, index, 0);
        // The list messages copy the text without being told the buffer's size, so the length is
        // checked first: 1023 characters and the terminator just fit. A negative length is the
        // control's error value.
        if (length < 0 || length >= 1024) return std::u16string();
        SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    } else if (cls == u"SysListView32") {
        LVITEMW item{};
        item.pszText = text;
        item.cchTextMax = 1024;
        SendMessageW(control, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
    } else if (cls == u"SysTabControl32") {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 1024;
        SendMessageW(control, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
    }
    return text;
}

// Goes through the item and its following siblings, each with its children before the next one,
// collapsed branches included. The text must already be without mnemonics, and a null item ends
// the search at once.
HTREEITEM FindTreeItem(HWND tree, HTREEITEM item, const std::u16string& text) {
    for (; item; item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        if (WithoutMnemonic(TreeItemText(tree, item)) == text) return item;
        auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
        if (HTREEITEM found = FindTreeItem(tree, child, text)) return found;
    }
    return nullptr;
}

}  // namespace

// Picks the first item whose text matches, mnemonics aside on both sides.
bool PickText(HWND control, const std::u16string& text) {
    std::u16string cls = ClassOf(control);
    std::u16string wanted = WithoutMnemonic(text);
    if (cls == u"SysTreeView32") {
        auto root = reinterpret_cast<HTREEITEM>(SendMessageW(control, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        HTREEITEM item = FindTreeItem(control, root, wanted);
        // Scrolled to, as a person would.
        if (item) SendMessageW(control, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        POINT at{};
        if (!TreeItemPoint(control, item, at)) return false;  // not there, or inside a collapsed branch
        return ClickAt(control, at.x, at.y);
    }
    UINT countMessage = cls == u"ComboBox" ? CB_GETCOUNT
                        : cls == u"ListBox" ? LB_GETCOUNT
                        : cls == u"SysListView32" ? LVM_GETITEMCOUNT
                        : cls == u"SysTabControl32" ? TCM_GETITEMCOUNT
                                                    : 0;
    // Zero stands for a class that has no items to pick by text.
    if (!countMessage) return false;
    LRESULT count = SendMessageW(control, countMessage, 0, 0);
    for (int i = 0; i < count; ++i) {
        // The first match decides the result: if Pick cannot click it, a later item with the same
        // text is not tried.
        if (WithoutMnemonic(ItemText(control, cls, i)) == wanted) return Pick(control, i);
    }
    return false;
}

// Clicks the same point as Pick does, but with Ctrl held, which in a multiple-selection list view
// toggles this row and leaves the others selected.
bool CtrlPick(HWND listView, int index) {
    if (index < 0 || !Reachable(listView) || ClassOf(listView) != u"SysListView32") return false;
    if (index >= SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0)) return false;
    SendMessageW(listView, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
    const LPARAM at = MAKELPARAM(4, static_cast<WORD>(KwPlatInternal::ListViewRowTop(listView, index) +
                                                      KwPlatInternal::kRowHeight / 2));
    // Sent directly, since ClickAt passes no key flags and the list would take it for a plain
    // click. The release carries Ctrl alone, as the button is up by then.
    SendMessageW(listView, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
    if (IsWindow(listView)) SendMessageW(listView, WM_LBUTTONUP, MK_CONTROL, at);
    return true;
}

bool CtrlPickText(HWND listView, const std::u16string& text) {
    if (!IsWindow(listView) || ClassOf(listView) != u"SysListView32") return false;
    const std::u16string wanted = WithoutMnemonic(text);
    const LRESULT count = SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        if (WithoutMnemonic(ItemText(listView, u"SysListView32", i)) == wanted) return CtrlPick(listView, i);
    }
    return false;
}

// Opens the list if it is closed and then presses Escape, so the combo goes through a pick that
// was given up. The key is sent without PressKey, which would set the focus first.
bool CancelPick(HWND combo) {
    if (!Reachable(combo) || ClassOf(combo) != u"ComboBox") return false;
    RECT r{};
    GetClientRect(combo, &r);
    if (!SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) ClickAt(combo, r.right - 4, r.bottom / 2);
    if (!IsWindow(combo)) return false;
    SendMessageW(combo, WM_KEYDOWN, VK_ESCAPE, 1);
    if (IsWindow(combo)) SendMessageW(combo, WM_KEYUP, VK_ESCAPE, 1);
    return true;
}

// Drags the thumb to the pixel for the position, then corrects with the arrow keys. True only when
// the trackbar itself reports exactly the wanted position.
bool Slide(HWND trackbar, int pos) {
    if (!Reachable(trackbar) || ClassOf(trackbar) != u"msctls_trackbar32") return false;
    bool vertical = (GetWindowLongPtrW(trackbar, GWL_STYLE) & TBS_VERT) != 0;
    auto at = [&](int along) {
        return vertical ? MAKELPARAM(4, static_cast<WORD>(along)) : MAKELPARAM(static_cast<WORD>(along), 4);
    };
    int from = KwPlatInternal::TrackbarThumbPixel(trackbar);
    int to = KwPlatInternal::TrackbarPixelFor(trackbar, pos);
    if (from != to) {
        SendMessageW(trackbar, WM_LBUTTONDOWN, 0, at(from));
        int step = to > from ? 1 : -1;
        // Moves one pixel at a time, target included: from 10 to 13 sends 11, 12 and 13. The
        // control is checked before each move, since a handler may destroy it.
        for (int p = from + step; IsWindow(trackbar); p += step) {
            SendMessageW(trackbar, WM_MOUSEMOVE, MK_LBUTTON, at(p));
            if (p == to) break;
        }
        if (IsWindow(trackbar)) SendMessageW(trackbar, WM_LBUTTONUP, 0, at(to));
    }
    // What the pixels could not reach, the arrow keys do.
    for (int guard = 0; IsWindow(trackbar) && guard < 100000; ++guard) {
        // One pixel can stand for several positions: a range of 1000 over 100 pixels has about ten
        // to a pixel, so the drag may stop short of the wanted one.
        LRESULT now = SendMessageW(trackbar, TBM_GETPOS, 0, 0);
        if (now == pos) return true;
        LRESULT before = now;
        PressKey(trackbar, now < pos ? VK_RIGHT : VK_LEFT);
        // A key that changes nothing ends the attempt. The loop's limit covers the other case, a
        // line size that jumps over the target: steps of 2 from 4 towards 5 swing between 6 and 4.
        if (SendMessageW(trackbar, TBM_GETPOS, 0, 0) == before) return false;  // at an end, or held back
    }
    return false;
}

// The sign of steps gives the direction and its size the number of clicks; zero clicks nothing and
// returns true. The resulting position is not checked.
bool Spin(HWND updown, int steps) {
    if (!Reachable(updown) || ClassOf(updown) != u"msctls_updown32") return false;
    RECT r{};
    GetClientRect(updown, &r);
    bool horizontal = (GetWindowLongPtrW(updown, GWL_STYLE) & UDS_HORZ) != 0;
    for (int i = 0; i < std::abs(steps) && IsWindow(updown); ++i) {
        bool up = steps > 0;
        // Aims at the middle of the half wanted: up is the right half of a horizontal control and
        // the upper half of a vertical one. At a height of 20, up is clicked at y = 5 and down at
        // y = 15.
        int x = horizontal ? (up ? r.right * 3 / 4 : r.right / 4) : r.right / 2;
        int y = horizontal ? r.bottom / 2 : (up ? r.bottom / 4 : r.bottom * 3 / 4);
        ClickAt(updown, x, y);
    }
    return IsWindow(updown);
}

}  // namespace KwPlat

namespace {

// The window MoveMouse last entered, or null. It may have been destroyed since, so the handle is
// checked before a message goes to it.
HWND g_mouseOver = nullptr;

// The mouse leaves the window it was over (WM_MOUSELEAVE when the window asked for it).
void LeaveMouseWindow(HWND next) {
    HWND previous = g_mouseOver;
    // Updated before the message is sent, so a handler that moves the mouse again finds the new
    // window here and not the one being left.
    g_mouseOver = next;
    if (previous && previous != next && IsWindow(previous) && KwPlatInternal::TakeMouseLeaveRequest(previous)) {
        SendMessageW(previous, WM_MOUSELEAVE, 0, 0);
    }
}

// The client area starts at (0,0) and its right and bottom edges are outside it: a width of 100
// accepts x from 0 to 99.
bool Inside(HWND control, int x, int y) {
    RECT r{};
    GetClientRect(control, &r);
    return x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

}  // namespace

namespace KwPlat {

// A point outside the control counts as leaving it and still returns true; false means only that
// the control cannot be reached.
bool MoveMouse(HWND control, int x, int y) {
    if (!Reachable(control)) return false;
    if (!Inside(control, x, y)) {
        if (g_mouseOver == control) LeaveMouseWindow(nullptr);
        return true;
    }
    // The old window is told first, so it can drop its hover look before the new one reacts.
    LeaveMouseWindow(control);
    SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(1, WM_MOUSEMOVE));
    if (IsWindow(control)) SendMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    return true;
}

// Moves to the point first, so the control has seen the mouse arrive before the press. No release
// is sent; ReleaseMouse does that.
bool PressMouse(HWND control, int x, int y) {
    if (!MoveMouse(control, x, y)) return false;
    if (IsWindow(control)) SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    return true;
}

// Asks only that the window exists, so a control that was disabled or hidden by its own press
// still gets the release.
bool ReleaseMouse(HWND control, int x, int y) {
    if (!IsWindow(control)) return false;
    const bool inside = Inside(control, x, y);
    if (!inside) {
        if (g_mouseOver == control) LeaveMouseWindow(nullptr);
        // A button captures the mouse while pressed, so it must hear of a release outside it to
        // come up again; the outside point tells it not to count a click. Other classes get
        // nothing.
        if (ClassOf(control) != u"Button") return true;
    }
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    return true;
}

bool HoldAltKey(HWND control, UINT vk, bool down) {
    if (!Reachable(control)) return false;
    // The focus is set on the press only. The release goes to whatever has the focus by then, for
    // instance a dialog that the press opened.
    if (down) SetFocus(control);
    HWND target = GetFocus() ? GetFocus() : control;
    // Bit 29: the Alt key is down.
    SendMessageW(target, down ? WM_SYSKEYDOWN : WM_SYSKEYUP, vk, down ? 0x20000001 : static_cast<LPARAM>(0xE0000001));
    return true;
}

bool PressAltKey(HWND control, UINT vk) {
    if (!HoldAltKey(control, vk, true)) return false;
    return HoldAltKey(control, vk, false);
}

// Sets the time with the arrow keys alone, so the picker reports each change itself. The order of
// its fields is not known here, so each is tried with Up and recognised by which part of the time
// moved.
bool PickTime(HWND picker, int hour, int minute) {
    if (!Reachable(picker) || ClassOf(picker) != u"SysDateTimePick32" || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59) {
        return false;
    }
    SetFocus(picker);
    SYSTEMTIME now{};
    // A picker that holds no time, such as one whose check box is off, is refused before any key
    // is sent.
    if (SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now)) != GDT_VALID) return false;
    // The selection starts on the first field; the hour comes before the minute in the formats
    // the dialogs use.
    auto key = [&](UINT vk) {
        SendMessageW(picker, WM_KEYDOWN, vk, 1);
        if (IsWindow(picker)) SendMessageW(picker, WM_KEYUP, vk, 1);
    };
    for (int i = 0; i < 8; ++i) key(VK_LEFT);  // back to the first field however many there are
    // Steps towards the value one at a time without wrapping. Sixty passes are just enough: from 0
    // to 59 takes 59 presses, and the last pass sees the match.
    auto stepTo = [&](WORD SYSTEMTIME::*field, int wanted) {
        for (int guard = 0; guard < 60 && IsWindow(picker); ++guard) {
            SYSTEMTIME t{};
            SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
            if (t.*field == wanted) return true;
            key(t.*field < wanted ? VK_UP : VK_DOWN);
        }
        return false;
    };
    // Find the hour field: step right until stepping moves the hour.
    for (int fieldIndex = 0; fieldIndex < 8; ++fieldIndex) {
        SYSTEMTIME before{};
        SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&before));
        key(VK_UP);
        SYSTEMTIME after{};
        SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&after));
        // Undoes the trial step, so a field that is not the hour keeps its value.
        key(VK_DOWN);
        if (after.wHour != before.wHour) {
            if (!stepTo(&SYSTEMTIME::wHour, hour)) return false;
            key(VK_RIGHT);
            for (int next = 0; next < 8; ++next) {
                // The same trial for the minute, starting from the field after the hour; any field
                // between the two is stepped over.
                SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&before));
                key(VK_UP);
                SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&after));
                key(VK_DOWN);
                if (after.wMinute != before.wMinute) return stepTo(&SYSTEMTIME::wMinute, minute);
                key(VK_RIGHT);
            }
            return false;
        }
        key(VK_RIGHT);
    }
    return false;
}

// Sends the move first, then asks each top-level tooltip window for its text for this control; the
// first that answers wins. The string is passed by address, which works because SendMessageW
// returns only once the message is handled.
bool Hover(HWND control, std::u16string& tip) {
    if (!Reachable(control)) return false;
    SendMessageW(control, WM_MOUSEMOVE, 0, 0);
    for (HWND top : KwPlatInternal::ChildrenOf(GetDesktopWindow())) {
        if (ClassOf(top) != u"tooltips_class32") continue;
        if (SendMessageW(top, KwPlatInternal::kTipTextFor, reinterpret_cast<WPARAM>(control), reinterpret_cast<LPARAM>(&tip))) {
            return true;
        }
    }
    return false;
}

void AnswerMessageBox(int button, bool dontShowAgain) { QueueMessageBoxAnswer(button, dontShowAgain); }

// Leaves the queued actions alone; ClearActions drops those.
void ClearAnswers() {
    ClearMessageBoxes();
    KwPlatInternal::ClearMenuAnswers();
    KwPlatInternal::ClearFileDialogAnswers();
    KwPlatInternal::ClearHelpCalls();
    KwPlatInternal::ClearChooserAnswers();
}

bool PressCancel(HWND dialog) { return PressDialogButton(dialog, IDCANCEL); }

// A modal dialog disables its owner, so skipping disabled windows finds the dialog and not the
// window behind it. Null when no window qualifies.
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
    // Set on every call, because ClearActions takes the handler away.
    SetWaitHandler(RunNextAction);
}

// An action leaves the queue before it runs, so the one now running is not counted.
size_t PendingActions() {
    std::lock_guard<std::mutex> lock(ActionsLock());
    return Actions().size();
}

// Drops what has not started; an action already running was taken out of the queue and goes on to
// its end.
void ClearActions() {
    {
        std::lock_guard<std::mutex> lock(ActionsLock());
        Actions().clear();
    }
    SetWaitHandler(nullptr);
}

// The root is the first line, without indent. A handle that is not a window gives an empty string.
std::string DumpWindowTree(HWND root) {
    std::string out;
    if (IsWindow(root)) Dump(root, 0, out);
    return out;
}

}  // namespace KwPlat
