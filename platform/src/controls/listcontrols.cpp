// ComboBox and ListBox: lists of text items with a current selection. A person picks an item
// with the mouse: a combo box drops its list on the first click and takes the item under the
// second (rows below the selection field, one item height each); a list box takes the item
// under the click. The notifications follow Windows' order: for a pick from a dropped combo
// CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE; for a list closed without a pick CBN_SELENDCANCEL,
// CBN_CLOSEUP. Selections set by the program notify nothing, as on Windows.
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "controls/controls_internal.h"
#include "window/window_internal.h"

namespace {

using KwPlatInternal::CopyOut;
using KwPlatInternal::kRowHeight;
using KwPlatInternal::NotifyCommand;
using KwPlatInternal::StateStore;

// One row of either control. The position in the vector is the index that messages use.
struct Item {
    std::u16string text;
    // The program's own value. In an owner-drawn list without strings it is the lParam of the
    // message that added the item.
    LRESULT data = 0;
    bool selected = false;  // list boxes with several selections
};

// State of one window, used by both classes. `current` is -1 or the index of an existing item;
// Insert and Delete move it along so that it keeps naming the same item.
struct ListState {
    std::vector<Item> items;
    // In a list box with several selections this is the row last clicked or reached by key, while
    // the marks themselves are in Item::selected.
    int current = -1;
    // Index of the first row shown; a click's row is counted from here.
    int top = 0;
    int itemHeight = kRowHeight;
    int fieldHeight = kRowHeight + 4;  // combo box: the selection field
    // A lower bound only: CB_GETDROPPEDWIDTH answers the window's client width when that is
    // larger.
    int droppedWidth = 0;
    int minVisible = 30;
    int horizontalExtent = 0;
    // Changed only by Drop and RollUp, which look at the former value so that each opening or
    // closing is reported once.
    bool dropped = false;
    bool quietEdit = false;  // the combo box is setting its edit child's text itself
    // Null in a list box and in a drop-down list combo. The combo's handlers test it to choose
    // between the child's text and the window's own.
    HWND edit = nullptr;
};

StateStore<ListState>& Lists() {
    static StateStore<ListState> store;
    return store;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// Folds only A to Z, by adding 32; other letters are compared as they are, so an accented capital
// differs from its small form.
std::u16string Folded(const std::u16string& s) {
    std::u16string r = s;
    for (auto& c : r) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    return r;
}

// Finds an item from the one after `after` onwards, wrapping round: by its start (prefix) or
// whole text, case ignored. -1 when none.
int FindItem(const ListState& s, int after, const std::u16string& text, bool exact) {
    int count = static_cast<int>(s.items.size());
    if (count == 0) return -1;
    std::u16string wanted = Folded(text);
    // The search starts behind `after` and visits it last: with three items and after = 1 the
    // order is 2, 0, 1. With -1, or an index outside the list, it starts at 0.
    int start = (after < -1 || after >= count) ? 0 : after + 1;
    for (int k = 0; k < count; ++k) {
        int i = (start + k) % count;
        std::u16string item = Folded(s.items[static_cast<size_t>(i)].text);
        // An item shorter than the wanted prefix does not match, and an empty prefix matches the
        // first item visited.
        if (exact ? item == wanted : item.compare(0, wanted.size(), wanted) == 0) return i;
    }
    return -1;
}

// Adds at `index` (-1: the end; sorted lists find their own place); returns the index or -1.
int Insert(ListState& s, int index, std::u16string text, bool sorted) {
    int count = static_cast<int>(s.items.size());
    if (sorted) {
        // A new item goes behind those with an equal key, so equal texts stay in the order they
        // were added. This relies on the list being in order already.
        std::u16string key = Folded(text);
        index = 0;
        while (index < count && Folded(s.items[static_cast<size_t>(index)].text) <= key) ++index;
    } else if (index < 0 || index > count) {
        // A negative index means the end, but one beyond the end is refused before anything
        // changes.
        if (index > count) return -1;
        index = count;
    }
    s.items.insert(s.items.begin() + index, Item{std::move(text), 0, false});
    // Keeps the selection on the same item: with current = 2, an insertion at 1 makes it 3. With
    // nothing selected, -1 is below any index and stays.
    if (s.current >= index) ++s.current;
    return index;
}

// Answers the number of items left, which is also what the delete messages return, or -1 for a bad
// index.
int Delete(ListState& s, int index) {
    if (index < 0 || index >= static_cast<int>(s.items.size())) return -1;
    s.items.erase(s.items.begin() + index);
    if (s.current == index) {
        // Deleting the selected item leaves nothing selected; no neighbour takes its place.
        s.current = -1;
    } else if (s.current > index) {
        --s.current;
    }
    return static_cast<int>(s.items.size());
}

// The messages both classes answer alike, by their own numbers. Returns false when `msg` is
// none of them.
struct ListMessages {
    // Message numbers of one class, so that ListMessage can be written once for the CB_ and LB_
    // families. ListMessage does not test the two height messages; each window procedure answers
    // those itself.
    UINT add, insert, remove, reset, count, getCur, setCur, getText, getTextLen, find, findExact, select, getData,
        setData, setHeight, getHeight;
    LRESULT error;
    DWORD ownerDrawn, hasStrings;  // the class's styles of a list its owner draws, and keeps the strings of
};

// The values are matched to the members by position, so both tables must follow the order of the
// declaration.
constexpr ListMessages kComboMessages{CB_ADDSTRING,    CB_INSERTSTRING,   CB_DELETESTRING, CB_RESETCONTENT,
                                      CB_GETCOUNT,     CB_GETCURSEL,      CB_SETCURSEL,    CB_GETLBTEXT,
                                      CB_GETLBTEXTLEN, CB_FINDSTRING,     CB_FINDSTRINGEXACT, CB_SELECTSTRING,
                                      CB_GETITEMDATA,  CB_SETITEMDATA,    CB_SETITEMHEIGHT, CB_GETITEMHEIGHT,
                                      CB_ERR,          CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE, CBS_HASSTRINGS};
constexpr ListMessages kListMessages{LB_ADDSTRING,    LB_INSERTSTRING,   LB_DELETESTRING, LB_RESETCONTENT,
                                     LB_GETCOUNT,     LB_GETCURSEL,      LB_SETCURSEL,    LB_GETTEXT,
                                     LB_GETTEXTLEN,   LB_FINDSTRING,     LB_FINDSTRINGEXACT, LB_SELECTSTRING,
                                     LB_GETITEMDATA,  LB_SETITEMDATA,    LB_SETITEMHEIGHT, LB_GETITEMHEIGHT,
                                     LB_ERR,          LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE, LBS_HASSTRINGS};

// Answers the shared list messages; `changedText` is set when the shown selection changed.
bool ListMessage(HWND hwnd, const ListMessages& m, bool sorted, UINT msg, WPARAM wParam, LPARAM lParam,
                 LRESULT& result, bool& changedText) {
    // Going through INT_PTR turns a wParam of -1 back into the int -1. For the find messages this
    // is the item to start after, not the one meant.
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    // Called only where lParam is a string; in other messages it is a buffer or a plain value and
    // must not be read as text.
    auto text = [&] { return KwPlatInternal::TextArg(reinterpret_cast<LPCWSTR>(lParam)); };
    auto valid = [&](const ListState& s) { return index >= 0 && index < static_cast<int>(s.items.size()); };
    if (msg == m.add || msg == m.insert) {
        // A list its owner draws without keeping strings takes the value as the item's data.
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        const bool dataOnly = (style & m.ownerDrawn) && !(style & m.hasStrings);
        // For such a list lParam may be no pointer at all, so text() is not called.
        std::u16string t = dataOnly ? std::u16string() : text();
        result = Lists().With(hwnd, [&](ListState& s) {
            // Only the add message sorts; an insert keeps the index it was given even in a sorted
            // list. Items without text go to the end, as there is nothing to sort them by.
            int at = Insert(s, msg == m.add ? -1 : index, std::move(t), sorted && msg == m.add && !dataOnly);
            if (dataOnly && at >= 0) s.items[static_cast<size_t>(at)].data = lParam;
            return at < 0 ? m.error : at;
        });
    } else if (msg == m.remove) {
        result = Lists().With(hwnd, [&](ListState& s) {
            // Has to be read before Delete, which clears or shifts `current`.
            bool wasCurrent = s.current == index;
            int left = Delete(s, index);
            changedText = wasCurrent && left >= 0;
            return left < 0 ? m.error : left;
        });
    } else if (msg == m.reset) {
        Lists().With(hwnd, [&](ListState& s) {
            s.items.clear();
            s.current = -1;
            s.top = 0;
            return 0;
        });
        // With the items gone the selection field must be emptied too. Item heights and the
        // dropped state stay as they were.
        changedText = true;
        result = m.error == CB_ERR ? CB_OKAY : 0;
    } else if (msg == m.count) {
        result = Lists().With(hwnd, [](ListState& s) { return static_cast<LRESULT>(s.items.size()); });
    } else if (msg == m.getCur) {
        result = Lists().With(hwnd, [](ListState& s) { return static_cast<LRESULT>(s.current); });
    } else if (msg == m.setCur) {
        // -1 clears the selection and answers the error value, as on Windows.
        result = Lists().With(hwnd, [&](ListState& s) -> LRESULT {
            // Any index outside the list clears the selection like -1, and the shown text is
            // renewed in either case.
            if (!valid(s)) {
                s.current = -1;
                return m.error;
            }
            s.current = index;
            return index;
        });
        changedText = true;
    } else if (msg == m.getText) {
        // No buffer size travels with this message: the caller sizes the buffer with the length
        // message first, as on Windows.
        result = Lists().With(hwnd, [&](ListState& s) -> LRESULT {
            if (!valid(s) || !lParam) return m.error;
            const std::u16string& t = s.items[static_cast<size_t>(index)].text;
            // The size counts the terminator: "abc" passes 4.
            return CopyOut(t, reinterpret_cast<LPWSTR>(lParam), t.size() + 1);
        });
    } else if (msg == m.getTextLen) {
        result = Lists().With(hwnd, [&](ListState& s) -> LRESULT {
            // The length leaves out the terminator, so a caller adds one for its buffer.
            return valid(s) ? static_cast<LRESULT>(s.items[static_cast<size_t>(index)].text.size()) : m.error;
        });
    } else if (msg == m.find || msg == m.findExact || msg == m.select) {
        std::u16string t = text();
        result = Lists().With(hwnd, [&](ListState& s) -> LRESULT {
            // Only findExact wants the whole text; select goes by the start of the text, as find
            // does.
            int found = FindItem(s, index, t, msg == m.findExact);
            if (found < 0) return m.error;
            if (msg == m.select) s.current = found;
            return found;
        });
        // A failed select keeps the old selection, so there is nothing to show anew.
        changedText = msg == m.select && result != m.error;
    } else if (msg == m.getData) {
        result = Lists().With(hwnd, [&](ListState& s) {
            // Data of -1 cannot be told from the error answer by the result alone.
            return valid(s) ? s.items[static_cast<size_t>(index)].data : m.error;
        });
    } else if (msg == m.setData) {
        result = Lists().With(hwnd, [&](ListState& s) -> LRESULT {
            if (!valid(s)) return m.error;
            s.items[static_cast<size_t>(index)].data = lParam;
            return 0;
        });
    } else {
        // `result` is untouched here, and the window procedure goes on to its own switch.
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// ComboBox

constexpr int kEditId = 1001;
// The edit child's width, the click test in WM_LBUTTONDOWN and GetComboBoxInfo all use this value
// and have to agree on where the button begins.
constexpr int kButtonWidth = 17;

// The kind of combo box is a number in the two lowest style bits, not a set of flags, so it is
// compared for equality.
DWORD ComboType(HWND hwnd) { return StyleOf(hwnd) & 3; }

// Asks the parent for heights through WM_MEASUREITEM: item -1 is the selection field of a combo
// box, item 0 stands for all rows. Without a parent the default heights remain.
void MeasureOwnerDrawn(HWND hwnd, UINT ctlType, bool combo) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    for (int which : combo ? std::vector<int>{-1, 0} : std::vector<int>{0}) {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ctlType;
        mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        mis.itemID = static_cast<UINT>(which);
        // Filled in beforehand, so a parent that does not handle the message leaves the default
        // height.
        mis.itemHeight = kRowHeight;
        // Sent outside the store's callback, since the parent's handler may send messages to this
        // control.
        SendMessageW(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        Lists().With(hwnd, [&](ListState& s) {
            if (which < 0) {
                s.fieldHeight = static_cast<int>(mis.itemHeight) + 4;
            } else {
                // At least 1, because clicks divide by this height to find their row.
                s.itemHeight = std::max(1, static_cast<int>(mis.itemHeight));
            }
            return 0;
        });
    }
}

// Empty when nothing is selected, so clearing the selection also clears the field.
std::u16string ShownText(const ListState& s) {
    return s.current >= 0 && s.current < static_cast<int>(s.items.size()) ? s.items[static_cast<size_t>(s.current)].text
                                                                          : std::u16string();
}

// Puts the selected item's text into the selection field without the edit child's
// notifications reaching the parent.
void ShowSelection(HWND hwnd) {
    ListState s = Lists().Copy(hwnd);
    std::u16string text = ShownText(s);
    if (s.edit) {
        // SetWindowTextW returns only after the edit has handled the text, so whatever it reports
        // through WM_COMMAND arrives while this flag is up and is dropped there. The flag must
        // come down again afterwards, or the user's typing would go unreported.
        Lists().With(hwnd, [](ListState& st) { return st.quietEdit = true; });
        SetWindowTextW(s.edit, text.c_str());
        // From 0 to -1 selects the whole text, so that typing replaces it.
        SendMessageW(s.edit, EM_SETSEL, 0, -1);
        Lists().With(hwnd, [](ListState& st) { return st.quietEdit = false; });
    } else {
        KwPlatInternal::StoreText(hwnd, text);
    }
}

void Drop(HWND hwnd) {
    // The exchange answers the former state, so dropping a list that is already open reports
    // nothing. A simple combo box takes the flag but sends no CBN_DROPDOWN.
    bool was = Lists().With(hwnd, [](ListState& s) { return std::exchange(s.dropped, true); });
    if (!was && ComboType(hwnd) != CBS_SIMPLE) NotifyCommand(hwnd, CBN_DROPDOWN);
}

// Closes the list: the pick stands (CBN_SELENDOK) or not (CBN_SELENDCANCEL), then CBN_CLOSEUP.
void RollUp(HWND hwnd, bool ok) {
    bool was = Lists().With(hwnd, [](ListState& s) { return std::exchange(s.dropped, false); });
    // A closed list reports nothing, which lets the focus handlers call this without checking
    // first.
    if (!was) return;
    NotifyCommand(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    // The parent may destroy the combo box while it handles the first notice.
    if (IsWindow(hwnd)) NotifyCommand(hwnd, CBN_CLOSEUP);
}

// Selection and text are set before the first notice, so a parent that asks for them in
// CBN_SELENDOK already gets the new item. The caller must pass an existing index.
void PickByUser(HWND hwnd, int index) {
    Lists().With(hwnd, [&](ListState& s) { return s.current = index; });
    ShowSelection(hwnd);
    RollUp(hwnd, true);
    if (IsWindow(hwnd)) NotifyCommand(hwnd, CBN_SELCHANGE);
}

}  // namespace

namespace KwPlatInternal {

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    bool changedText = false;
    // The shared messages come first; what ListMessage does not know, the two height messages
    // among them, falls through to the switch.
    if (ListMessage(hwnd, kComboMessages, (StyleOf(hwnd) & CBS_SORT) != 0, msg, wParam, lParam, result, changedText)) {
        // Brings the field in line with the new selection and tells the parent nothing.
        if (changedText) ShowSelection(hwnd);
        return result;
    }
    switch (msg) {
    case WM_CREATE: {
        DWORD type = ComboType(hwnd);
        RECT r{};
        GetClientRect(hwnd, &r);
        // Has to run before the field height is read below, since the parent's answer may change
        // it.
        if (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) MeasureOwnerDrawn(hwnd, ODT_COMBOBOX, true);
        int field = Lists().With(hwnd, [](ListState& s) { return s.fieldHeight; });
        if (type != CBS_SIMPLE) {
            // The window is the selection field; the height given is what the list may use.
            SetWindowPos(hwnd, nullptr, 0, 0, r.right, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // A drop-down list gets no edit child and shows its text as the window's own.
        if (type == CBS_DROPDOWN || type == CBS_SIMPLE) {
            DWORD editStyle = WS_CHILD | WS_VISIBLE | ((StyleOf(hwnd) & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
            // Leaves room for the button at the right: in a client area 200 wide the edit gets
            // 183, or all 200 in a simple combo box, which has no button.
            HWND edit = CreateWindowExW(0, u"Edit", nullptr, editStyle, 0, 0,
                                        std::max(0, static_cast<int>(r.right) - (type == CBS_SIMPLE ? 0 : kButtonWidth)),
                                        field, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr,
                                        nullptr);
            // Without its edit child the combo box cannot work, and -1 makes its creation fail.
            if (!edit) return -1;
            Lists().With(hwnd, [&](ListState& s) { return s.edit = edit; });
        }
        return 0;
    }
    case WM_COMMAND: {
        // The edit child reports to the combo box, which tells its own parent in its own words.
        ListState s = Lists().Copy(hwnd);
        // Ignores other children, and whatever the edit reports while ShowSelection sets its text.
        if (!s.edit || reinterpret_cast<HWND>(lParam) != s.edit || s.quietEdit) return 0;
        switch (HIWORD(wParam)) {
        case EN_UPDATE: NotifyCommand(hwnd, CBN_EDITUPDATE); break;
        case EN_CHANGE: NotifyCommand(hwnd, CBN_EDITCHANGE); break;
        case EN_SETFOCUS: NotifyCommand(hwnd, CBN_SETFOCUS); break;
        case EN_KILLFOCUS:
            // When the focus leaves the edit, an open list closes without a pick before the parent
            // hears of the lost focus.
            RollUp(hwnd, false);
            if (IsWindow(hwnd)) NotifyCommand(hwnd, CBN_KILLFOCUS);
            break;
        default: break;
        }
        return 0;
    }
    case WM_SETTEXT: {
        ListState s = Lists().Copy(hwnd);
        // The quiet flag is not raised here, so notices the edit sends for this text go on to the
        // parent. The selected item stays as it was.
        if (s.edit) return SendMessageW(s.edit, WM_SETTEXT, wParam, lParam);
        // A drop-down list shows only its items: the text selects the item that has it.
        std::u16string t = TextArg(reinterpret_cast<LPCWSTR>(lParam));
        int found = Lists().With(hwnd, [&](ListState& st) {
            // Starting after -1 searches from the first item; the whole text must match, case
            // aside.
            int i = FindItem(st, -1, t, true);
            if (i >= 0) st.current = i;
            return i;
        });
        // Text that no item has changes nothing.
        if (found < 0) return CB_ERR;
        ShowSelection(hwnd);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        ListState s = Lists().Copy(hwnd);
        // With an edit child the text lives there, including what the user has typed.
        if (s.edit) return SendMessageW(s.edit, msg, wParam, lParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case CB_LIMITTEXT: {
        ListState s = Lists().Copy(hwnd);
        if (!s.edit) return CB_ERR;
        SendMessageW(s.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    }
    case CB_SETEDITSEL: {
        ListState s = Lists().Copy(hwnd);
        if (!s.edit) return CB_ERR;
        // Both halves of lParam are widened with their sign, so 0xFFFF reaches the edit as -1,
        // which has a meaning of its own in EM_SETSEL, and not as 65535.
        SendMessageW(s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                     static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
        return TRUE;
    }
    case CB_GETEDITSEL: {
        ListState s = Lists().Copy(hwnd);
        if (!s.edit) return CB_ERR;
        return SendMessageW(s.edit, EM_GETSEL, wParam, lParam);
    }
    case CB_SETITEMHEIGHT: {
        int which = static_cast<int>(static_cast<INT_PTR>(wParam));
        int height = static_cast<int>(lParam);
        // Zero must be refused: the row of a click is found by dividing by the item height.
        if (height <= 0 || height > 255) return CB_ERR;
        Lists().With(hwnd, [&](ListState& s) {
            if (which < 0) {
                s.fieldHeight = height + 4;
            } else {
                s.itemHeight = height;
            }
            return 0;
        });
        // The window is the selection field: it grows or shrinks with it, borders included.
        if (which < 0 && ComboType(hwnd) != CBS_SIMPLE) {
            RECT r{};
            GetClientRect(hwnd, &r);
            SetWindowPos(hwnd, nullptr, 0, 0, r.right, height + 6, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case CB_GETITEMHEIGHT: {
        int which = static_cast<int>(static_cast<INT_PTR>(wParam));
        // Takes off the 4 that CB_SETITEMHEIGHT adds: a field height of 20 is stored as 24 and
        // read back as 20.
        return Lists().With(hwnd, [&](ListState& s) { return which < 0 ? s.fieldHeight - 4 : s.itemHeight; });
    }
    case CB_SETDROPPEDWIDTH: {
        int width = static_cast<int>(wParam);
        return Lists().With(hwnd, [&](ListState& s) { return s.droppedWidth = width; });
    }
    case CB_GETDROPPEDWIDTH: {
        RECT r{};
        GetClientRect(hwnd, &r);
        return Lists().With(hwnd, [&](ListState& s) { return std::max(s.droppedWidth, static_cast<int>(r.right)); });
    }
    case CB_SETMINVISIBLE:
        if (static_cast<int>(wParam) <= 0) return FALSE;
        Lists().With(hwnd, [&](ListState& s) { return s.minVisible = static_cast<int>(wParam); });
        return TRUE;
    case CB_GETMINVISIBLE:
        return Lists().With(hwnd, [](ListState& s) { return s.minVisible; });
    case CB_SHOWDROPDOWN:
        if (wParam) {
            Drop(hwnd);
        } else {
            // Closing by the program counts as closing without a pick, so an open list sends
            // CBN_SELENDCANCEL.
            RollUp(hwnd, false);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return Lists().With(hwnd, [](ListState& s) { return s.dropped ? TRUE : FALSE; });
    case WM_LBUTTONDOWN: {
        ListState s = Lists().Copy(hwnd);
        // Read as a signed number, as mouse coordinates can be negative.
        int y = static_cast<short>(HIWORD(lParam));
        if (s.dropped) {
            if (y < s.fieldHeight) RollUp(hwnd, false);  // a click back on the field closes the list
            // A press on a row does nothing yet; the pick is made when the button is released.
            return 0;
        }
        // The focus moves before the list drops, so the parent hears of the focus before
        // CBN_DROPDOWN.
        SetFocus(s.edit ? s.edit : hwnd);
        int x = static_cast<short>(LOWORD(lParam));
        RECT r{};
        GetClientRect(hwnd, &r);
        // An editable combo box drops its list from its button; a drop-down list from anywhere.
        if (ComboType(hwnd) == CBS_DROPDOWNLIST || x >= r.right - kButtonWidth) Drop(hwnd);
        return 0;
    }
    case WM_LBUTTONUP: {
        ListState s = Lists().Copy(hwnd);
        if (!s.dropped) return 0;
        int y = static_cast<short>(HIWORD(lParam));
        if (y < s.fieldHeight) return 0;  // released on the field: the list stays open
        // The rows begin below the field: with a field height of 24, rows of 16 and top = 0, a
        // release at y = 60 gives 36 / 16 = row 2.
        int row = (y - s.fieldHeight) / s.itemHeight + s.top;
        if (row >= 0 && row < static_cast<int>(s.items.size())) {
            PickByUser(hwnd, row);
        } else {
            // Released below the last item: the list closes and the selection stays.
            RollUp(hwnd, false);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        ListState s = Lists().Copy(hwnd);
        if (s.dropped && (wParam == VK_ESCAPE || wParam == VK_RETURN)) {
            // Return closes with CBN_SELENDOK and Escape with CBN_SELENDCANCEL; neither changes
            // the selection.
            RollUp(hwnd, wParam == VK_RETURN);
            return 0;
        }
        if (!s.dropped && (wParam == VK_UP || wParam == VK_DOWN)) {
            int count = static_cast<int>(s.items.size());
            // With nothing selected, either arrow goes to the first item.
            int next = s.current < 0 ? 0 : s.current + (wParam == VK_DOWN ? 1 : -1);
            // The ends do not wrap, and a key that moves nothing sends no notice.
            if (count == 0 || next < 0 || next >= count || next == s.current) return 0;
            Lists().With(hwnd, [&](ListState& st) { return st.current = next; });
            ShowSelection(hwnd);
            // The user made this change, so it is reported; no list was open, so CBN_SELCHANGE
            // comes alone.
            NotifyCommand(hwnd, CBN_SELCHANGE);
        }
        return 0;
    }
    case WM_SETFOCUS: {
        ListState s = Lists().Copy(hwnd);
        if (s.edit) {
            // The parent's CBN_SETFOCUS then follows from the edit's EN_SETFOCUS, so it is not
            // sent here as well.
            SetFocus(s.edit);
        } else {
            NotifyCommand(hwnd, CBN_SETFOCUS);
        }
        return 0;
    }
    case WM_KILLFOCUS: {
        ListState s = Lists().Copy(hwnd);
        if (s.edit && reinterpret_cast<HWND>(wParam) == s.edit) return 0;  // the focus moves inside
        RollUp(hwnd, false);
        if (IsWindow(hwnd)) NotifyCommand(hwnd, CBN_KILLFOCUS);
        return 0;
    }
    case WM_NCDESTROY:
        Lists().Forget(hwnd);
        return 0;
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

// The list scrolls so that its current line is shown, as a list box does for a new selection.
void ShowCurrentLine(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    Lists().With(hwnd, [&](ListState& s) {
        // Whole rows that fit once 4 pixels are taken off: a client height of 100 with rows of 16
        // gives 96 / 16 = 6. At least one row counts as shown even in a very low window.
        const int shown = std::max(1, (static_cast<int>(r.bottom - r.top) - 4) / std::max(1, s.itemHeight));
        if (s.current < 0) return 0;
        // Scrolls no further than needed: a line above the view becomes the first row, one below
        // it the last. With 6 rows shown, current = 10 gives top = 5.
        if (s.current < s.top) s.top = s.current;
        if (s.current >= s.top + shown) s.top = s.current - shown + 1;
        return 0;
    });
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    bool changedText = false;
    if (ListMessage(hwnd, kListMessages, (StyleOf(hwnd) & LBS_SORT) != 0, msg, wParam, lParam, result, changedText)) {
        // Only these two shared messages set a selection that must be scrolled into view. A list
        // box has no selection field, so changedText is not used.
        if (msg == LB_SETCURSEL || msg == LB_SELECTSTRING) ShowCurrentLine(hwnd);
        return result;
    }
    // A list box without LBS_NOTIFY keeps its state in the same way but tells its parent nothing.
    auto notify = [&](WORD code) {
        if (StyleOf(hwnd) & LBS_NOTIFY) NotifyCommand(hwnd, code);
    };
    auto multiple = [&] { return (StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; };
    switch (msg) {
    case WM_CREATE:
        if (StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) MeasureOwnerDrawn(hwnd, ODT_LISTBOX, false);
        return 0;
    case LB_SETSEL: {
        if (!multiple()) return LB_ERR;
        // This message carries the index in lParam and the new mark in wParam, unlike most of the
        // others.
        int index = static_cast<int>(lParam);
        return Lists().With(hwnd, [&](ListState& s) -> LRESULT {
            if (index < -1 || index >= static_cast<int>(s.items.size())) return LB_ERR;
            for (size_t i = 0; i < s.items.size(); ++i) {
                // Index -1 marks or unmarks all items; any other index touches just its own.
                if (index == -1 || static_cast<int>(i) == index) s.items[i].selected = wParam != 0;
            }
            return 0;
        });
    }
    case LB_GETSEL: {
        int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        return Lists().With(hwnd, [&](ListState& s) -> LRESULT {
            if (index < 0 || index >= static_cast<int>(s.items.size())) return LB_ERR;
            // With several selections the item's own mark counts, otherwise whether it is the
            // current one.
            return multiple() ? (s.items[static_cast<size_t>(index)].selected ? 1 : 0) : (s.current == index ? 1 : 0);
        });
    }
    case LB_GETSELCOUNT:
        if (!multiple()) return LB_ERR;
        return Lists().With(hwnd, [](ListState& s) {
            return static_cast<LRESULT>(
                std::count_if(s.items.begin(), s.items.end(), [](const Item& i) { return i.selected; }));
        });
    case LB_GETTOPINDEX:
        return Lists().With(hwnd, [](ListState& s) { return s.top; });
    case LB_SETTOPINDEX: {
        int index = static_cast<int>(wParam);
        return Lists().With(hwnd, [&](ListState& s) -> LRESULT {
            // The lower bound of 1 lets an empty list accept index 0.
            if (index < 0 || index >= std::max(1, static_cast<int>(s.items.size()))) return LB_ERR;
            s.top = index;
            return 0;
        });
    }
    case LB_SETHORIZONTALEXTENT:
        Lists().With(hwnd, [&](ListState& s) { return s.horizontalExtent = static_cast<int>(wParam); });
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return Lists().With(hwnd, [](ListState& s) { return s.horizontalExtent; });
    case LB_SETITEMHEIGHT: {
        int height = static_cast<int>(LOWORD(lParam));
        // All rows share one height, so the item index in wParam is not read. Zero is refused
        // because the height is used as a divisor.
        if (height <= 0 || height > 255) return LB_ERR;
        Lists().With(hwnd, [&](ListState& s) { return s.itemHeight = height; });
        return 0;
    }
    case LB_GETITEMHEIGHT:
        return Lists().With(hwnd, [](ListState& s) { return s.itemHeight; });
    case LB_GETLISTBOXINFO: {
        RECT r{};
        GetClientRect(hwnd, &r);
        int height = Lists().With(hwnd, [](ListState& s) { return s.itemHeight; });
        // Answers how many whole rows fit in the client area, at least 1: 100 high with rows of 16
        // gives 6.
        return std::max(1, static_cast<int>(r.bottom) / height);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Comes first, so the parent hears of the focus before the selection, and the focus moves
        // even in a list with LBS_NOSEL.
        SetFocus(hwnd);
        int y = static_cast<short>(HIWORD(lParam));
        if (StyleOf(hwnd) & LBS_NOSEL) return 0;
        int row = Lists().With(hwnd, [&](ListState& s) {
            // Rows count from the first one shown: y = 40 with rows of 16 and top = 3 gives 2 + 3
            // = 5.
            int r = y / s.itemHeight + s.top;
            // y is tested itself because integer division rounds toward zero: -5 / 16 is 0 and
            // would pass for the top row.
            if (y < 0 || r >= static_cast<int>(s.items.size())) return -1;
            if (multiple()) {
                // Each click turns the mark of its row over and leaves the other rows alone; a
                // double-click message does so as well.
                s.items[static_cast<size_t>(r)].selected = !s.items[static_cast<size_t>(r)].selected;
            }
            s.current = r;
            return r;
        });
        if (row < 0) return 0;
        // Sent even when the clicked row was already the current one. A double click reports
        // LBN_DBLCLK in place of LBN_SELCHANGE.
        notify(msg == WM_LBUTTONDBLCLK ? LBN_DBLCLK : LBN_SELCHANGE);
        return 0;
    }
    case WM_KEYDOWN: {
        if (wParam != VK_UP && wParam != VK_DOWN && wParam != VK_HOME && wParam != VK_END) return 0;
        bool changed = Lists().With(hwnd, [&](ListState& s) {
            int count = static_cast<int>(s.items.size());
            if (count == 0) return false;
            // Clamped, not wrapped. With nothing selected, Down gives 0, and Up gives -2, which is
            // clamped to 0.
            int next = wParam == VK_HOME  ? 0
                       : wParam == VK_END ? count - 1
                                          : std::clamp(s.current + (wParam == VK_DOWN ? 1 : -1), 0, count - 1);
            // A key that stays on the same row neither scrolls nor notifies.
            if (next == s.current) return false;
            s.current = next;
            return true;
        });
        // Scrolls before notifying, so a parent that asks for the top index in its handler gets
        // the new one.
        if (changed) ShowCurrentLine(hwnd);
        if (changed) notify(LBN_SELCHANGE);
        return 0;
    }
    case WM_SETFOCUS:
        notify(LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        notify(LBN_KILLFOCUS);
        return 0;
    case WM_NCDESTROY:
        Lists().Forget(hwnd);
        return 0;
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace KwPlatInternal

BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi) {
    WCHAR cls[16] = {};
    // The caller must fill in cbSize beforehand. The class name must match exactly, so a window of
    // a class derived under another name is refused.
    if (!pcbi || pcbi->cbSize != sizeof(COMBOBOXINFO) || !GetClassNameW(hwndCombo, cls, 16) ||
        std::u16string(cls) != u"ComboBox") {
        // A window that exists but is no combo box, or a bad structure, is a wrong parameter; a
        // handle to no window has its own error.
        SetLastError(IsWindow(hwndCombo) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT r{};
    GetClientRect(hwndCombo, &r);
    ListState s = Lists().Copy(hwndCombo);
    // For a client area 200 by 24 the item runs from 2 to 181 across and 2 to 22 down, and the
    // button from 183 to 200 at full height.
    pcbi->rcItem = RECT{2, 2, r.right - kButtonWidth - 2, r.bottom - 2};
    pcbi->rcButton = RECT{r.right - kButtonWidth, 0, r.right, r.bottom};
    pcbi->stateButton = 0;
    pcbi->hwndCombo = hwndCombo;
    // Without an edit child the combo box itself stands for the item. The list has no window of
    // its own here, so hwndList is null.
    pcbi->hwndItem = s.edit ? s.edit : hwndCombo;
    pcbi->hwndList = nullptr;
    return TRUE;
}

DWORD GetListBoxInfo(HWND hwnd) {
    // The answer comes from the window's own LB_GETLISTBOXINFO handler; a handle to no window
    // gives 0.
    return IsWindow(hwnd) ? static_cast<DWORD>(SendMessageW(hwnd, LB_GETLISTBOXINFO, 0, 0)) : 0;
}
