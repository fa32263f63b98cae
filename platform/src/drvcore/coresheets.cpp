// The driver core's printer property sheets and the common property-sheet library's side of
// them: the plug-in adds dialog pages and trees of OPTITEMs through the library's callback; the
// trees are shown on the library's own tree-view page.
#include <kwplat/cpsui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/controls_internal.h"
#include "dialog/dlgtemplate.h"

namespace {

using KwPlatInternal::DialogItemTemplate;
using KwPlatInternal::DialogTemplate;

// Works on UTF-16 code units, so a character outside the basic plane becomes two question marks.
// Besides the log, CommitEdit relies on it: a character that is not ASCII turns into '?', which
// strtol cannot read, and the typed text is then rejected.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Pads to eight digits but does not cut longer values. An HRESULT has to be cast to uint32_t
// first, as CallPlugin does; a negative one would otherwise be sign-extended and print sixteen
// digits.
std::string HexText(unsigned long long value) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "0x%08llX", value);
    return buffer;
}

// Used for the log alone. A reason missing here is still passed to the plug-in unchanged and is
// merely logged as OTHER.
const char* ReasonName(WORD reason) {
    switch (reason) {
    case CPSUICB_REASON_SEL_CHANGED: return "SEL_CHANGED";
    case CPSUICB_REASON_PUSHBUTTON: return "PUSHBUTTON";
    case CPSUICB_REASON_ECB_CHANGED: return "ECB_CHANGED";
    case CPSUICB_REASON_EXTPUSH: return "EXTPUSH";
    case CPSUICB_REASON_APPLYNOW: return "APPLYNOW";
    case CPSUICB_REASON_OPTITEM_SETFOCUS: return "OPTITEM_SETFOCUS";
    case CPSUICB_REASON_SETACTIVE: return "SETACTIVE";
    case CPSUICB_REASON_KILLACTIVE: return "KILLACTIVE";
    default: return "OTHER";
    }
}

// Declared ahead because the two types refer to each other: a TreePage points back to its Host,
// while the Host holds its TreePages by value.
struct Host;

// One tree of OPTITEMs on the library's tree-view page.
struct TreePage {
    Host* host = nullptr;
    // A shallow copy of what the plug-in passed: pOptItem still points at the plug-in's own array.
    // Changes to Sel and Flags made on the page therefore land directly in the plug-in's items,
    // and that array must outlive the page.
    COMPROPSHEETUI ui{};
    std::u16string title;
    // Null until WM_INITDIALOG and again after WM_DESTROY. Callback tests it before it rebuilds
    // the tree.
    HWND window = nullptr;
    // Index into ui.pOptItem, not a row of the tree; -1 when there is no visible item to select.
    int selected = -1;
    // True while BuildTree empties, fills and selects. The selection notices the tree sends
    // meanwhile are ignored, so a rebuild is not taken for the user choosing another item.
    bool rebuilding = false;
    // Set by EN_CHANGE and cleared once the text is committed or the controls are filled again.
    // CommitEdit does nothing without it.
    bool editPending = false;
    // The item made more than one row high for its controls: back to one row once another is
    // selected, so that no empty rows stay behind it.
    HTREEITEM tall = nullptr;
};

struct Host {
    const KwPlat::CoreSheetRequest* request = nullptr;
    KwPlat::CoreSheetResult* result = nullptr;
    OEMUIPSPARAM param{};
    // The block each plug-in call starts from. CallPlugin hands out a copy and takes only UserData
    // back.
    PROPSHEETUI_INFO info{};
    // The page records keep c_str() pointers into these strings. A deque leaves its elements where
    // they are when more are appended; a vector would move them, and short strings carry their
    // characters with them.
    std::deque<std::u16string> titles;
    // PropertySheetW takes the pages as one array, so these have to be contiguous. Nothing may
    // keep a pointer to an element while pages are still being added.
    std::vector<PROPSHEETPAGEW> pages;
    // A deque for the same reason as the titles: the address of each tree travels in its page
    // record's lParam and must not change when another tree is added.
    std::deque<TreePage> trees;
};

// The handle a plug-in receives is the Host's address. ComPropSheet looks it up here before using
// it, so a handle kept after the run has ended is answered with -1 and not dereferenced.
std::set<Host*>& LiveHosts() {
    static std::set<Host*> hosts;
    return hosts;
}

// The library's tree-view page, in dialog units (the standard page is 252 by 218).
const DialogTemplate& TreePageTemplate() {
    // Built on first use and kept for the life of the process, because page records and
    // TemplatePlace refer to it.
    static const DialogTemplate* t = [] {
        auto* made = new DialogTemplate;
        made->style = WS_CHILD | DS_CONTROL | DS_SETFONT;
        made->cx = 252;
        made->cy = 218;
        made->hasFont = true;
        made->pointSize = 8;
        made->typeface = u"MS Shell Dlg";
        auto add = [&](const char16_t* cls, const char16_t* text, DWORD style, short x, short y, short cx, short cy,
                       int id) {
            DialogItemTemplate item;
            item.windowClass.text = cls;
            item.title.text = text;
            item.style = style | WS_CHILD;
            item.x = x;
            item.y = y;
            item.cx = cx;
            item.cy = cy;
            item.id = static_cast<DWORD>(id);
            made->items.push_back(item);
        };
        add(u"SysTreeView32", u"", WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                                       TVS_LINESATROOT | TVS_SHOWSELALWAYS,
            7, 7, 238, 150, KwPlat::kTreePageTree);
        add(u"Static", u"", WS_VISIBLE | SS_LEFT, 7, 162, 238, 9, KwPlat::kTreePageLabel);
        // The drop-down list, the edit box and the push button share one place, since an item's
        // type shows at most one of them. The up-down control starts at 67, exactly where the edit
        // box ends (7 + 60). The two extension controls share the place at 193 in the same way.
        // None of these is created visible; ShowSelected decides.
        add(u"ComboBox", u"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 7, 173, 160, 100, KwPlat::kTreePageCombo);
        add(u"Edit", u"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 173, 60, 13, KwPlat::kTreePageEdit);
        add(u"msctls_updown32", u"", 0, 67, 173, 10, 13, KwPlat::kTreePageUpDown);
        add(u"Button", u"", WS_TABSTOP | BS_PUSHBUTTON, 7, 173, 90, 14, KwPlat::kTreePagePush);
        add(u"Button", u"", WS_TABSTOP | BS_AUTOCHECKBOX, 7, 193, 238, 10, KwPlat::kTreePageExtCheck);
        add(u"Button", u"", WS_TABSTOP | BS_PUSHBUTTON, 7, 193, 120, 14, KwPlat::kTreePageExtPush);
        KwPlatInternal::RegisterHostPageTemplate(made, true);
        return made;
    }();
    return *t;
}

// Turns an index into an item, or null for -1, for an index past the end and for a page without
// items. Callers depend on that null when nothing is selected.
OPTITEM* Item(TreePage& page, int index) {
    if (index < 0 || index >= page.ui.cOptItem || !page.ui.pOptItem) return nullptr;
    return &page.ui.pOptItem[index];
}

// For these types Sel is an index into pOptParam, and Count is the number of choices.
bool IsListType(BYTE type) {
    return type == TVOT_2STATES || type == TVOT_3STATES || type == TVOT_LISTBOX || type == TVOT_COMBOBOX;
}

// For these types Sel is the number itself. pOptParam[0] carries the unit text, and pOptParam[1]
// the range, with the low end in IconID and the high end in lParam.
bool IsNumberType(BYTE type) { return type == TVOT_UDARROW || type == TVOT_TRACKBAR || type == TVOT_SCROLLBAR; }

std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// What the tree shows after an item's name.
std::u16string ValueText(const OPTITEM& item) {
    const OPTTYPE* type = item.pOptType;
    if (!type || !type->pOptParam) return std::u16string();
    if (IsListType(type->Type)) {
        // Sel comes from the plug-in and may point at no option; the item is then shown without a
        // value instead of reading outside the array.
        if (item.Sel < 0 || item.Sel >= type->Count) return u"";
        return Text(type->pOptParam[item.Sel].pData);
    }
    if (IsNumberType(type->Type)) {
        // Decimal digits and the minus sign are ASCII, so widening them one by one gives correct
        // UTF-16. With Sel 25 and the unit "mm" the result is "25 mm"; without a unit it is "25".
        std::string number = std::to_string(item.Sel);
        std::u16string text(number.begin(), number.end());
        std::u16string unit = Text(type->pOptParam[0].pData);
        return unit.empty() ? text : text + u" " + unit;
    }
    if (type->Type == TVOT_EDITBOX) return Text(item.pSel);
    if (type->Type == TVOT_CHKBOX) return item.Sel ? u"On" : u"Off";
    return std::u16string();
}

// Joins name, value and the extension's checked name. An item "Watermark" with the value "On" and
// a ticked extension whose checked name is "Bold" reads "Watermark: On (Bold)"; with no value the
// colon is left out too.
std::u16string Label(const OPTITEM& item) {
    std::u16string label = Text(item.pName);
    std::u16string value = ValueText(item);
    if (!value.empty()) label += u": " + value;
    // pExtChkBox and pExtPush share one place in OPTITEM, so a non-null pointer does not tell
    // which of them it is. The EXTPUSH flag has to be ruled out before the target is read as a
    // check box.
    if (item.pExtChkBox && !(item.Flags & (OPTIF_EXT_IS_EXTPUSH | OPTIF_EXT_HIDE)) && (item.Flags & OPTIF_ECB_CHECKED)) {
        label += u" (" + Text(item.pExtChkBox->pCheckedName) + u")";
    }
    return label;
}

HWND Control(TreePage& page, int id) { return GetDlgItem(page.window, id); }

void Show(HWND control, bool shown, bool enabled = true) {
    if (!control) return;
    ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(control, enabled ? TRUE : FALSE);
}

// A control's place as the page's template gives it, in the page's pixels.
RECT PlaceInPage(TreePage& page, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // Both corners are converted in one call, from screen coordinates to the page's client area,
    // which makes the result comparable with TemplatePlace.
    MapWindowPoints(nullptr, page.window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// (A drop-down list's window is its selection field: the height given in the template is the
// list's, so the window keeps the height it has.)
RECT TemplatePlace(TreePage& page, int id) {
    RECT r{};
    for (const DialogItemTemplate& item : TreePageTemplate().items) {
        if (item.id != static_cast<DWORD>(id)) continue;
        r = RECT{item.x, item.y, item.x + item.cx, item.y + item.cy};
        // Dialog units depend on the page's font, so the conversion needs the live page window. An
        // id that the template lacks leaves the rectangle empty.
        MapDialogRect(page.window, &r);
    }
    if (id == KwPlat::kTreePageCombo) {
        const RECT now = PlaceInPage(page, Control(page, id));
        r.bottom = r.top + (now.bottom - now.top);
    }
    return r;
}

void Move(HWND control, const RECT& r) {
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Measures with the control's own font: a fresh DC has the system font selected, which would give
// another width. The previous font goes back in before the DC is released.
int TextWidth(HWND control, const std::u16string& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

// Where the selected item's controls go. Under the tree while the tree keeps the template's
// height; a plug-in that makes the tree fill the page leaves no room there, so the controls edit
// the item in place: on its row, right of its text, within the tree and above it.
void PlaceSelected(TreePage& page) {
    static const int kControls[] = {KwPlat::kTreePageLabel, KwPlat::kTreePageCombo,    KwPlat::kTreePageEdit,
                                    KwPlat::kTreePageUpDown, KwPlat::kTreePagePush,     KwPlat::kTreePageExtCheck,
                                    KwPlat::kTreePageExtPush};
    HWND tree = Control(page, KwPlat::kTreePageTree);
    HWND label = Control(page, KwPlat::kTreePageLabel);
    if (!tree || !label) return;
    const RECT treePlace = PlaceInPage(page, tree);
    // In the template the tree ends at 7 + 150 = 157 and the label starts at 162, so an untouched
    // page takes this branch. A tree that reaches below the label's top gets the in-place layout
    // further down.
    if (treePlace.bottom <= TemplatePlace(page, KwPlat::kTreePageLabel).top) {
        for (int id : kControls) {
            const RECT wanted = TemplatePlace(page, id);
            const RECT now = PlaceInPage(page, Control(page, id));
            // Only controls that are out of place are moved, for instance those coming back from
            // the in-place layout. Comparing bytes works because a RECT is four integers without
            // padding.
            if (std::memcmp(&wanted, &now, sizeof wanted) != 0) Move(Control(page, id), wanted);
        }
        ShowWindow(label, SW_SHOW);
        return;
    }
    ShowWindow(label, SW_HIDE);
    // Rows as high as the item's controls, which stand on the row they edit.
    const RECT field = TemplatePlace(page, KwPlat::kTreePageCombo);
    // The two extra pixels leave one free above and one below a control, matching the +1 and -1
    // used when the rectangles are made. A field 22 pixels high gives rows of 24.
    const int rowHeight = static_cast<int>(field.bottom - field.top) + 2;
    if (SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0) != rowHeight) SendMessageW(tree, TVM_SETITEMHEIGHT, rowHeight, 0);
    // The tree goes under the item's controls (they come after it in the template).
    SetWindowPos(tree, Control(page, KwPlat::kTreePageExtPush), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    // Reads the control's own style bit. IsWindowVisible would also ask the parents and answer no
    // for each control while the page itself is hidden. ShowSelected must therefore have set the
    // visibility before the layout starts.
    auto shown = [&](int id) { return (GetWindowLongPtrW(Control(page, id), GWL_STYLE) & WS_VISIBLE) != 0; };
    auto templateWidth = [&](int id) {
        return static_cast<int>(TemplatePlace(page, id).right - TemplatePlace(page, id).left);
    };
    // The text is read back from the window rather than from the item, so it is what the control
    // reports now, including a text that a subclass put there. At most 255 characters are
    // measured.
    auto textWidth = [&](int id, int margin) {
        HWND control = Control(page, id);
        WCHAR title[256] = {};
        GetWindowTextW(control, title, 256);
        return TextWidth(control, title) + margin;
    };
    RECT least{0, 0, 60, 0};
    MapDialogRect(page.window, &least);
    const int minimum = least.right;
    // The controls shown for the item, in the order they follow its text, each with the width
    // it would like and the least it can do with.
    struct Part {
        int id;
        int wanted;
        int least;
    };
    std::vector<Part> parts;
    if (shown(KwPlat::kTreePageCombo)) {
        // The drop-down list is the one part that can shrink, from its template width of 160
        // dialog units down to 60. The others have equal wanted and least widths.
        parts.push_back({KwPlat::kTreePageCombo, templateWidth(KwPlat::kTreePageCombo),
                         std::min(minimum, templateWidth(KwPlat::kTreePageCombo))});
    }
    if (shown(KwPlat::kTreePageEdit)) {
        // The edit box and its up-down control count as one part, so that they are never split
        // between two rows. The width is divided again when they are placed.
        const int edit = templateWidth(KwPlat::kTreePageEdit) +
                         (shown(KwPlat::kTreePageUpDown) ? templateWidth(KwPlat::kTreePageUpDown) : 0);
        parts.push_back({KwPlat::kTreePageEdit, edit, edit});
    }
    if (shown(KwPlat::kTreePagePush)) {
        const int push = std::max(templateWidth(KwPlat::kTreePagePush), textWidth(KwPlat::kTreePagePush, 16));
        parts.push_back({KwPlat::kTreePagePush, push, push});
    }
    for (int id : {KwPlat::kTreePageExtCheck, KwPlat::kTreePageExtPush}) {
        if (shown(id)) {
            const int extension = textWidth(id, id == KwPlat::kTreePageExtCheck ? 20 : 16);
            parts.push_back({id, extension, extension});
        }
    }
    RECT client{};
    GetClientRect(tree, &client);
    const int gap = 4;
    // Right of the rows: the tree's vertical scroll bar, when it shows one.
    const int right = client.right - 2 - (KwPlatInternal::TreeViewPaintState(tree).vertical ? KwPlatInternal::kScrollBarSize : 0);
    RECT text{};
    // TVM_GETITEMRECT expects the item's handle in the first bytes of the rectangle it then fills.
    // The handle is overwritten by the answer, so it has to be copied in before each call. The
    // message fails when the item is not showing, for instance inside a closed parent.
    auto rowOf = [&] {
        std::memcpy(&text, &item, sizeof item);
        return item && SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text)) != 0;
    };
    // The controls flow right of the item's text and, where the row has no more room, on further
    // rows of the item under its text: the item is made as many rows high as that takes.
    struct Placed {
        // The line counts from the item's first row, and x is in the tree's client coordinates.
        int id;
        int line;
        int x;
        int width;
    };
    std::vector<Placed> placed;
    int lines = 1;
    if (rowOf()) {
        int line = 0;
        int x = text.right + gap;
        for (const Part& part : parts) {
            if (x + part.least > right && x > text.left) {
                ++line;
                x = text.left;
            }
            const int width = std::max(0, std::min(part.wanted, right - x));
            placed.push_back({part.id, line, x, width});
            x += width + gap;
        }
        lines = line + 1;
    }
    // The old item is shrunk before the new one grows, and the handle is kept only while the item
    // has extra rows. SetTreeItemRows runs for one line as well, which takes back rows that the
    // same item no longer needs.
    if (page.tall && page.tall != item) KwPlatInternal::SetTreeItemRows(tree, page.tall, 1);
    page.tall = lines > 1 ? item : nullptr;
    if (item) KwPlatInternal::SetTreeItemRows(tree, item, lines);
    // The item scrolled into view whole, with the rows it now takes.
    if (item) SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    // Measured a second time because changing the rows and scrolling may have moved the item. If
    // it still has no rectangle, its controls are hidden rather than left standing on some other
    // row.
    const bool known = rowOf();
    if (!known) {
        for (int id : kControls) ShowWindow(Control(page, id), SW_HIDE);
        return;
    }
    MapWindowPoints(tree, page.window, reinterpret_cast<POINT*>(&text), 2);
    const int lineHeight = static_cast<int>(text.bottom - text.top);
    // The text rectangle is now in page coordinates, but the placed x values are still the tree's;
    // adding the tree's origin brings them to the page.
    POINT origin{0, 0};
    MapWindowPoints(tree, page.window, &origin, 1);
    for (const Placed& p : placed) {
        RECT r{origin.x + p.x, text.top + 1 + p.line * lineHeight, origin.x + p.x + p.width,
               text.top + (p.line + 1) * lineHeight - 1};
        if (p.id == KwPlat::kTreePageCombo) {
            const RECT kept = TemplatePlace(page, p.id);
            r.bottom = r.top + (kept.bottom - kept.top);
        }
        if (p.id == KwPlat::kTreePageEdit && shown(KwPlat::kTreePageUpDown)) {
            const int updown = templateWidth(KwPlat::kTreePageUpDown);
            // The up-down control is cut from the right end of the edit box's share: 105 pixels
            // with an up-down of 15 leave 90 for the box.
            r.right -= updown;
            Move(Control(page, KwPlat::kTreePageUpDown), RECT{r.right, r.top, r.right + updown, r.bottom});
        }
        Move(Control(page, p.id), r);
    }
}

// Puts the selected item's controls on the page.
void ShowSelected(TreePage& page) {
    // With no item the flags below all come out false, so the same path that fills the controls
    // also empties the label and hides the rest.
    OPTITEM* item = Item(page, page.selected);
    const OPTTYPE* type = item ? item->pOptType : nullptr;
    bool enabled = item && !(item->Flags & OPTIF_DISABLED);
    bool list = type && type->pOptParam && IsListType(type->Type);
    bool number = type && type->pOptParam && (IsNumberType(type->Type) || type->Type == TVOT_EDITBOX);
    bool push = type && type->Type == TVOT_PUSHBUTTON;
    std::u16string label = item ? u"Change '" + Text(item->pName) + u"' Setting:" : u"";
    SetWindowTextW(Control(page, KwPlat::kTreePageLabel), label.c_str());
    HWND combo = Control(page, KwPlat::kTreePageCombo);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    if (list) {
        for (WORD i = 0; i < type->Count; ++i) {
            const OPTPARAM& option = type->pOptParam[i];
            // A dimmed option cannot be chosen: the list offers the others.
            if (option.Flags & (OPTPF_HIDE | OPTPF_DISABLED)) continue;
            LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option.pData ? option.pData : u""));
            // Skipped options make positions in the list differ from option indexes. With options
            // 0, 1 and 2 and the second hidden, position 1 stands for option 2. The index is
            // stored with the entry, and the CBN_SELCHANGE handler reads it back.
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
            // When Sel names a skipped option nothing is selected and the field stays blank.
            // CB_SETCURSEL sends no CBN_SELCHANGE, so filling the list does not count as a choice
            // by the user.
            if (i == item->Sel) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
    }
    Show(combo, list, enabled);
    HWND edit = Control(page, KwPlat::kTreePageEdit);
    if (number) {
        std::u16string value = type->Type == TVOT_EDITBOX ? Text(item->pSel) : ValueText(*item);
        // The box gets the bare digits, without the unit the tree shows, because CommitEdit
        // rejects any text with something after the number.
        if (IsNumberType(type->Type)) {
            std::string digits = std::to_string(item->Sel);
            value.assign(digits.begin(), digits.end());
        }
        SetWindowTextW(edit, value.c_str());
    }
    // Setting the text above makes the edit box send EN_CHANGE, which marks an edit as pending.
    // Clearing the mark afterwards keeps a mere refill from being committed as typed input.
    page.editPending = false;
    Show(edit, number, enabled);
    HWND updown = Control(page, KwPlat::kTreePageUpDown);
    // The range sits in the second parameter, so Count has to be checked before it is read.
    if (number && IsNumberType(type->Type) && type->Count >= 2) {
        SendMessageW(updown, UDM_SETRANGE32, static_cast<WPARAM>(type->pOptParam[1].IconID),
                     type->pOptParam[1].lParam);
    }
    Show(updown, number && IsNumberType(type->Type), enabled);
    HWND pushButton = Control(page, KwPlat::kTreePagePush);
    SetWindowTextW(pushButton, item ? Text(item->pName).c_str() : u"");
    Show(pushButton, push, enabled);
    bool extension = item && item->pExtChkBox && !(item->Flags & OPTIF_EXT_HIDE);
    bool extPush = extension && (item->Flags & OPTIF_EXT_IS_EXTPUSH);
    // A disabled item disables its extension too; the extension's own flag can only restrict it
    // further.
    bool extEnabled = enabled && !(item && (item->Flags & OPTIF_EXT_DISABLED));
    HWND check = Control(page, KwPlat::kTreePageExtCheck);
    HWND extButton = Control(page, KwPlat::kTreePageExtPush);
    if (extension && !extPush) {
        SetWindowTextW(check, Text(item->pExtChkBox->pTitle).c_str());
        SendMessageW(check, BM_SETCHECK, (item->Flags & OPTIF_ECB_CHECKED) ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    if (extPush) SetWindowTextW(extButton, Text(item->pExtPush->pTitle).c_str());
    Show(check, extension && !extPush, extEnabled);
    Show(extButton, extPush, extEnabled);
    // Comes last because the layout goes by which controls are visible and how long their texts
    // are, both settled above.
    PlaceSelected(page);
}

// Fills the tree from the items, keeping the selection.
void BuildTree(TreePage& page) {
    HWND tree = Control(page, KwPlat::kTreePageTree);
    page.rebuilding = true;
    // Deleting the root's children ends the life of each item handle. A kept one would be passed
    // to SetTreeItemRows by the next layout.
    page.tall = nullptr;
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // The chain of open ancestors, with levels rising from front to back. For levels 0, 1, 2, 1
    // the last item pops the entries of level 2 and 1 and goes under the one of level 0.
    std::vector<std::pair<int, HTREEITEM>> parents;  // level, item
    HTREEITEM selectedItem = nullptr;
    std::vector<HTREEITEM> collapse;
    for (int i = 0; i < page.ui.cOptItem; ++i) {
        OPTITEM& item = page.ui.pOptItem[i];
        while (!parents.empty() && parents.back().first >= item.Level) parents.pop_back();
        // A hidden item is not put on the chain, so visible items below it attach to the nearest
        // visible ancestor. With A at level 0, a hidden B at level 1 and C at level 2, C appears
        // under A.
        if (item.Flags & OPTIF_HIDE) continue;
        std::u16string label = Label(item);
        TVINSERTSTRUCTW insert{};
        insert.hParent = parents.empty() ? TVI_ROOT : parents.back().second;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(label.c_str());
        // The array index travels with the tree item; TVN_SELCHANGEDW takes it from there, since
        // hidden items make rows and indexes differ.
        insert.item.lParam = i;
        auto handle = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        if (!handle) continue;
        parents.emplace_back(item.Level, handle);
        if (item.Flags & OPTIF_COLLAPSE) collapse.push_back(handle);
        if (i == page.selected) selectedItem = handle;
    }
    // Everything open except what the plug-in asked to keep closed.
    std::vector<HTREEITEM> stack;
    auto first = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (first) stack.push_back(first);
    // Walks the whole tree with a stack of its own. The sibling is pushed before the child, so a
    // branch is finished before its next sibling is opened. Children of a closed item are visited
    // as well and are already open when the user opens it.
    while (!stack.empty()) {
        HTREEITEM at = stack.back();
        stack.pop_back();
        bool closed = false;
        for (HTREEITEM c : collapse) closed = closed || c == at;
        if (!closed) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(at));
        auto next = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at)));
        if (next) stack.push_back(next);
        auto child = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(at)));
        if (child) stack.push_back(child);
    }
    if (selectedItem) SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(selectedItem));
    // Cleared only after the selection has been restored, as selecting an item sends the notice
    // that this flag is there to mute.
    page.rebuilding = false;
    ShowSelected(page);
}

// Tells the plug-in of an event and returns its action. A page without a callback answers
// CPSUICB_ACTION_NONE. The plug-in may change its items during the call; for the three actions
// tested below, the tree and the controls are rebuilt from them before this returns.
LONG Callback(TreePage& page, WORD reason, int index, LONG oldSel) {
    if (!page.ui.pfnCallBack) return CPSUICB_ACTION_NONE;
    CPSUICBPARAM param{};
    param.cbSize = sizeof param;
    param.Reason = reason;
    param.hDlg = page.window;
    param.pOptItem = page.ui.pOptItem;
    param.cOptItem = page.ui.cOptItem;
    OPTITEM* item = Item(page, index);
    // An index that names no item, such as -1 when nothing is selected, falls back to the first
    // item.
    param.pCurItem = item ? item : page.ui.pOptItem;
    param.OldSel = oldSel;
    param.UserData = page.ui.UserData;
    LONG action = page.ui.pfnCallBack(&param);
    page.host->result->log.push_back(std::string("callback ") + ReasonName(reason) + " item \"" +
                                     Narrow(param.pCurItem ? Text(param.pCurItem->pName) : u"") + "\" -> " +
                                     std::to_string(action));
    if (action == CPSUICB_ACTION_OPTIF_CHANGED || action == CPSUICB_ACTION_REINIT_ITEMS ||
        action == CPSUICB_ACTION_ITEMS_APPLIED) {
        if (page.window && IsWindow(page.window)) BuildTree(page);
    }
    return action;
}

// PSM_CHANGED marks the page as changed, which is what makes the sheet enable its Apply button.
void Changed(TreePage& page) {
    if (HWND sheet = GetParent(page.window)) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page.window), 0);
}

// The caller has already stored the new Sel and passes the old one for the plug-in. The callback
// runs only for items with OPTIF_CALLBACK, but the tree is rebuilt in either case, since the label
// contains the value.
void SelectionChanged(TreePage& page, OPTITEM& item, LONG oldSel) {
    item.Flags |= OPTIF_CHANGED;
    Changed(page);
    if (item.Flags & OPTIF_CALLBACK) {
        Callback(page, CPSUICB_REASON_SEL_CHANGED, page.selected, oldSel);
    }
    BuildTree(page);
}

// A number typed into the edit box counts once the user leaves it (or applies).
void CommitEdit(TreePage& page) {
    if (!page.editPending) return;
    // Cleared before anything else happens: the steps below may call the plug-in and change the
    // focus, and a nested call then returns at once.
    page.editPending = false;
    OPTITEM* item = Item(page, page.selected);
    if (!item || !item->pOptType || !IsNumberType(item->pOptType->Type)) return;
    WCHAR text[64] = {};
    GetWindowTextW(Control(page, KwPlat::kTreePageEdit), text, 64);
    std::string digits = Narrow(text);
    char* end = nullptr;
    long value = std::strtol(digits.c_str(), &end, 10);
    // The whole text must be a number. For "12a" strtol stops at the 'a', so nothing is stored and
    // ShowSelected puts the current value back into the box.
    if (digits.empty() || (end && *end)) {
        ShowSelected(page);
        return;
    }
    if (item->pOptType->Count >= 2 && item->pOptType->pOptParam) {
        long low = static_cast<long>(item->pOptType->pOptParam[1].IconID);
        long high = static_cast<long>(item->pOptType->pOptParam[1].lParam);
        // With a range of 1 to 99, a typed 150 becomes 99 and 0 becomes 1. A range whose ends are
        // reversed is not applied.
        if (low <= high) value = std::max(low, std::min(high, value));
    }
    // An unchanged number is not reported: the item does not get OPTIF_CHANGED and the plug-in is
    // not called.
    if (value == item->Sel) return;
    LONG old = item->Sel;
    item->Sel = value;
    SelectionChanged(page, *item, old);
}

INT_PTR CALLBACK TreePageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The sheet passes the page's record here, and its lParam is the TreePage that
        // ComPropSheet put there. The pointer is stored in DWLP_USER for later messages; those
        // that arrive before it is set find null and are left to the default handling.
        auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        auto* page = record ? reinterpret_cast<TreePage*>(record->lParam) : nullptr;
        if (!page) return FALSE;
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
        page->window = window;
        page->selected = -1;
        // The first item that is not hidden becomes the selection, and BuildTree then selects it
        // in the tree. If all are hidden the index stays -1.
        for (int i = 0; i < page->ui.cOptItem; ++i) {
            if (!(page->ui.pOptItem[i].Flags & OPTIF_HIDE)) {
                page->selected = i;
                break;
            }
        }
        BuildTree(*page);
        return TRUE;
    }
    auto* page = reinterpret_cast<TreePage*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!page) return FALSE;
    switch (message) {
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr) return FALSE;
        if (hdr->idFrom == static_cast<UINT_PTR>(KwPlat::kTreePageTree) &&
            hdr->code == static_cast<UINT>(TVN_SELCHANGEDW)) {
            if (page->rebuilding) return FALSE;
            // Must run before page->selected moves on: CommitEdit writes into the item that index
            // names, and the typed number belongs to the item being left.
            CommitEdit(*page);
            auto* tv = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            page->selected = static_cast<int>(tv->itemNew.lParam);
            // The plug-in hears of the focus before the item's controls are filled, so that what
            // it attaches to them (a subclass changing the push button's text) already applies.
            Callback(*page, CPSUICB_REASON_OPTITEM_SETFOCUS, page->selected, 0);
            ShowSelected(*page);
            return TRUE;
        }
        if (hdr->idFrom == static_cast<UINT_PTR>(KwPlat::kTreePageTree) &&
            hdr->code == static_cast<UINT>(TVN_ITEMEXPANDEDW)) {
            PlaceSelected(*page);  // the rows under the item moved
            return FALSE;
        }
        // Zero accepts each of the notices below: the page may become active, may be left, and is
        // applied.
        LRESULT answer = 0;
        switch (hdr->code) {
        case PSN_SETACTIVE:
            Callback(*page, CPSUICB_REASON_SETACTIVE, page->selected, 0);
            // The plug-in may have moved or sized the tree.
            PlaceSelected(*page);
            break;
        case PSN_KILLACTIVE:
            CommitEdit(*page);
            break;
        case PSN_APPLY:
            // Typed text is stored first, so that the plug-in sees the final number when it hears
            // of the apply.
            CommitEdit(*page);
            if (Callback(*page, CPSUICB_REASON_APPLYNOW, 0, 0) == CPSUICB_ACTION_NO_APPLY_EXIT) {
                // The plug-in refused the apply; this answer keeps the sheet open on the current
                // page.
                answer = PSNRET_INVALID_NOCHANGEPAGE;
            }
            break;
        default:
            return FALSE;
        }
        // A dialog procedure's return value says only whether it handled the message. The answer
        // itself goes through DWLP_MSGRESULT, and the sheet reads it only when TRUE is returned.
        SetWindowLongPtrW(window, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    case WM_COMMAND: {
        OPTITEM* item = Item(*page, page->selected);
        if (!item) return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        if (id == KwPlat::kTreePageCombo && code == CBN_SELCHANGE) {
            HWND combo = Control(*page, KwPlat::kTreePageCombo);
            LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
            if (at < 0) return TRUE;
            LONG chosen = static_cast<LONG>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
            // Choosing the same option again neither marks the item as changed nor calls the
            // plug-in.
            if (chosen != item->Sel) {
                LONG old = item->Sel;
                item->Sel = chosen;
                SelectionChanged(*page, *item, old);
            }
            return TRUE;
        }
        if (id == KwPlat::kTreePageEdit && code == EN_CHANGE) {
            // Only noted, not stored: clamping at each keystroke would spoil a number halfway
            // through, such as the 1 of 12 in a range that starts at 10.
            page->editPending = true;
            return TRUE;
        }
        if (id == KwPlat::kTreePageEdit && code == EN_KILLFOCUS) {
            CommitEdit(*page);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        if (id == KwPlat::kTreePagePush) {
            // A push button has no value to store. Whatever it changes is done by the plug-in,
            // whose returned action decides whether the tree is rebuilt.
            Callback(*page, CPSUICB_REASON_PUSHBUTTON, page->selected, item->Sel);
            return TRUE;
        }
        if (id == KwPlat::kTreePageExtCheck) {
            // The check box has already toggled itself, being BS_AUTOCHECKBOX; the flag in the
            // item is flipped to follow it. The rebuild below refreshes the label, which shows the
            // checked name.
            item->Flags ^= OPTIF_ECB_CHECKED;
            item->Flags |= OPTIF_CHANGED;
            Changed(*page);
            Callback(*page, CPSUICB_REASON_ECB_CHANGED, page->selected, item->Sel);
            BuildTree(*page);
            return TRUE;
        }
        if (id == KwPlat::kTreePageExtPush) {
            Callback(*page, CPSUICB_REASON_EXTPUSH, page->selected, item->Sel);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DESTROY:
        page->window = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

// Makes one call into the plug-in for the given reason and logs it. Each call gets a fresh copy of
// host.info with its own Reason and a Result of 0.
LONG_PTR CallPlugin(Host& host, WORD reason, LPARAM lParam) {
    PROPSHEETUI_INFO info = host.info;
    info.Reason = reason;
    info.Result = 0;
    HRESULT hr = host.request->document ? host.request->plugin->DocumentPropertySheets(&info, lParam)
                                        : host.request->plugin->DevicePropertySheets(&info, lParam);
    // Carries the plug-in's own pointer from one call to the next, so what it stores during INIT
    // is there again for the later reasons, up to DESTROY.
    host.info.UserData = info.UserData;
    const char* names[] = {"INIT", "GET_INFO_HEADER", "DESTROY", "SET_RESULT"};
    host.result->log.push_back(std::string(reason < 4 ? names[reason] : "REASON") + " -> " +
                               HexText(static_cast<uint32_t>(hr)) + " result " + std::to_string(info.Result));
    if (reason == PROPSHEETUI_REASON_INIT) host.result->init = hr;
    return static_cast<LONG_PTR>(hr);
}

// The function through which the plug-in adds pages and reports results. Page handles are
// positions in host->pages counted from 1, which leaves 0 free to mean refused.
LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
    auto* host = reinterpret_cast<Host*>(hComPropSheet);
    if (!LiveHosts().count(host)) return -1;
    switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
        auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
        if (!record || record->dwSize < sizeof(PROPSHEETPAGEW) || (record->dwFlags & PSP_DLGINDIRECT)) {
            host->result->log.push_back("ADD_PROPSHEETPAGEW refused");
            return 0;
        }
        PROPSHEETPAGEW copy = *record;
        // pszTitle has a meaning only with PSP_USETITLE, so it is not read without that flag. The
        // text is copied and the record pointed at the copy, so the plug-in need not keep its own.
        host->titles.push_back((record->dwFlags & PSP_USETITLE) ? Text(record->pszTitle) : u"");
        copy.pszTitle = host->titles.back().c_str();
        host->pages.push_back(copy);
        host->result->pages.push_back(host->titles.back());
        LONG_PTR handle = static_cast<LONG_PTR>(host->pages.size());
        host->result->log.push_back("ADD_PROPSHEETPAGEW \"" + Narrow(host->titles.back()) + "\" -> " +
                                    std::to_string(handle));
        return handle;
    }
    case CPSFUNC_ADD_PCOMPROPSHEETUIW: {
        auto* ui = reinterpret_cast<const COMPROPSHEETUI*>(lParam1);
        if (!ui || ui->cbSize < sizeof(COMPROPSHEETUI) || (ui->cOptItem && !ui->pOptItem)) {
            host->result->log.push_back("ADD_PCOMPROPSHEETUIW refused");
            return 0;
        }
        // The tree gets its final place in the deque before the record is made, because the record
        // carries its address to TreePageProc.
        host->trees.emplace_back();
        TreePage& page = host->trees.back();
        page.host = host;
        page.ui = *ui;
        // The tab name of the first dialog page is preferred; without dialog pages the name of the
        // item group serves as title.
        page.title = ui->cDlgPage && ui->pDlgPage ? Text(ui->pDlgPage[0].pTabName) : Text(ui->pOptItemName);
        host->titles.push_back(page.title);
        PROPSHEETPAGEW record{};
        record.dwSize = sizeof record;
        record.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
        record.pResource = &TreePageTemplate();
        record.pszTitle = host->titles.back().c_str();
        record.pfnDlgProc = &TreePageProc;
        record.lParam = reinterpret_cast<LPARAM>(&page);
        host->pages.push_back(record);
        host->result->pages.push_back(page.title);
        // Reports how many pages were added; a tree of items makes one page, whatever its number
        // of items.
        if (lParam2) *reinterpret_cast<LONG*>(lParam2) = 1;
        LONG_PTR handle = static_cast<LONG_PTR>(host->pages.size());
        host->result->log.push_back("ADD_PCOMPROPSHEETUIW \"" + Narrow(page.title) + "\" " +
                                    std::to_string(ui->cOptItem) + " items -> " + std::to_string(handle));
        return handle;
    }
    case CPSFUNC_SET_RESULT: {
        host->result->log.push_back("SET_RESULT page " + std::to_string(lParam1) + " result " + std::to_string(lParam2));
        host->result->result = lParam2;
        SETRESULT_INFO info{};
        info.cbSize = sizeof info;
        info.hSetResult = reinterpret_cast<HANDLE>(lParam1);
        info.Result = lParam2;
        // Calls back into the plug-in while its own call to this function is still running, so the
        // plug-in must be prepared for SET_RESULT at that point.
        CallPlugin(*host, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info));
        return 1;
    }
    default:
        host->result->log.push_back("function " + std::to_string(function) + " not supported");
        return 0;
    }
}

}  // namespace

namespace KwPlat {

HRESULT RunCorePropertySheets(const CoreSheetRequest& request, CoreSheetResult& result) {
    if (!request.plugin) return E_INVALIDARG;
    result = CoreSheetResult{};
    auto host = std::make_unique<Host>();
    host->request = &request;
    host->result = &result;
    // A copy of its own, because pPrinterName takes a writable pointer. It lives until the
    // function returns and so covers each plug-in call.
    std::u16string printerName = request.printerName;
    host->param.cbSize = sizeof(OEMUIPSPARAM);
    host->param.hPrinter = request.printer;
    host->param.pPrinterName = printerName.data();
    host->param.hModule = request.module;
    host->param.hOEMHeap = request.heap;
    // What the DEVMODE was before the sheet, to put back unless the user accepts the sheet (the
    // core's helper writes into the DEVMODE it was made over while the sheet is open).
    std::vector<BYTE> original;
    if (request.publicDevmode) {
        const BYTE* begin = reinterpret_cast<const BYTE*>(request.publicDevmode);
        // The driver's private data follows the public part in the same block, so both sizes
        // count: a dmSize of 220 with 1024 extra bytes saves 1244.
        original.assign(begin, begin + request.publicDevmode->dmSize + request.publicDevmode->dmDriverExtra);
    }
    host->param.pPublicDM = request.publicDevmode;
    host->param.pOEMDM = request.privatePart;
    host->param.dwFlags = request.flags;
    host->info.cbSize = sizeof(PROPSHEETUI_INFO);
    host->info.Version = PROPSHEETUI_INFO_VERSION;
    host->info.hComPropSheet = reinterpret_cast<HANDLE>(host.get());
    host->info.pfnComPropSheet = &ComPropSheet;
    host->info.lParamInit = reinterpret_cast<LPARAM>(&host->param);
    // Registered before INIT, since the plug-in adds its pages from inside that call and
    // ComPropSheet refuses a host that is not in the set.
    LiveHosts().insert(host.get());

    CallPlugin(*host, PROPSHEETUI_REASON_INIT, 0);
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = request.parent;
    CallPlugin(*host, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
    // The plug-in's title is only recorded in the result; the sheet's caption is built from the
    // printer name below.
    result.title = Text(header.pTitle);

    std::u16string caption = printerName + (request.document ? u" Printing Preferences" : u" Properties");
    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_PROPSHEETPAGE;
    sheet.hwndParent = request.parent;
    sheet.pszCaption = caption.c_str();
    sheet.nPages = static_cast<UINT>(host->pages.size());
    sheet.ppsp = host->pages.data();
    // A plug-in that added no pages gets no sheet, but the DESTROY call and the restoring of the
    // DEVMODE still follow.
    if (!host->pages.empty()) {
        result.sheet = PropertySheetW(&sheet);
        result.log.push_back("PropertySheetW -> " + std::to_string(result.sheet));
    }
    // The sheet's windows are gone by now, but the host is still registered, so the plug-in can
    // free its data and still use its handle. TRUE tells it that the user accepted.
    CallPlugin(*host, PROPSHEETUI_REASON_DESTROY, result.sheet == 1 ? TRUE : FALSE);
    // Comes after DESTROY, so that anything the plug-in wrote during that call is undone too.
    // Every result but 1 counts as not accepted, a failure of the sheet included.
    if (result.sheet != 1 && !original.empty()) {
        std::memcpy(request.publicDevmode, original.data(), original.size());
    }
    // Removed before the Host is freed at the end of the function, so the set never names a dead
    // one.
    LiveHosts().erase(host.get());
    // Says only that the sequence was carried out. Whether INIT succeeded is in result.init, and
    // how the sheet ended in result.sheet.
    return S_OK;
}

}  // namespace KwPlat
