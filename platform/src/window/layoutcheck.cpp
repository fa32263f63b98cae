// The layout check: a window tree is painted with the drawing layer's record open, and what was
// painted (texts, pictures, what the views could not show) is read against the windows shown.
#include <windows.h>

#include <kwplat/gdi.h>
#include <kwplat/layout.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialog/dlgtemplate.h"
#include "gdi/paintrecord.h"
#include "kernel/platform_internal.h"
#include "window/window_internal.h"

namespace {

using KwPlatInternal::PaintedPicture;
using KwPlatInternal::PaintedText;
using KwPlatInternal::PaintRecord;

std::u16string ClassOf(HWND hwnd) {
    WCHAR name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

std::string Narrow(const std::u16string& text) { return KwPlatInternal::Utf16ToUtf8(text); }

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT common{};
    return IntersectRect(&common, &a, &b) != FALSE;
}

bool IsGroupBox(HWND hwnd) {
    return ClassOf(hwnd) == u"Button" && (StyleOf(hwnd) & BS_TYPEMASK) == BS_GROUPBOX;
}

bool IsPushButton(HWND hwnd) {
    if (ClassOf(hwnd) != u"Button") return false;
    const DWORD type = StyleOf(hwnd) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

constexpr DWORD kStaticTypeMask = 0x1F;
constexpr DWORD kStaticOwnerDraw = 0x0D;

// A static control that shows text (not a picture, a frame or a line).
bool IsTextStatic(HWND hwnd) {
    if (ClassOf(hwnd) != u"Static") return false;
    const DWORD type = StyleOf(hwnd) & kStaticTypeMask;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == 0x0B /* SS_SIMPLE */ ||
           type == 0x0C /* SS_LEFTNOWORDWRAP */;
}

// A static that frames others or draws a line or a filled area.
bool IsStaticFrame(HWND hwnd) {
    if (ClassOf(hwnd) != u"Static") return false;
    const DWORD type = StyleOf(hwnd) & kStaticTypeMask;
    return (type >= 0x04 && type <= 0x09) || (type >= 0x10 && type <= 0x12);
}

bool IsView(const std::u16string& cls) {
    return cls == u"ListBox" || cls == u"SysListView32" || cls == u"SysTreeView32";
}

// Text as a person reads it: mnemonic marks taken out.
std::u16string Shown(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

std::u16string Trimmed(const std::u16string& text) {
    const size_t first = text.find_first_not_of(u" \t\r\n");
    if (first == std::u16string::npos) return std::u16string();
    const size_t last = text.find_last_not_of(u" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool IsAlnum(char16_t c) { return c < 128 && std::isalnum(static_cast<unsigned char>(c)); }

}  // namespace

namespace KwPlatInternal {

// What is wrong with a text a person reads, or "" when nothing is.
std::string TitleFault(const std::u16string& text) {
    std::u16string lower;
    for (char16_t c : text) lower.push_back(c < 128 ? static_cast<char16_t>(std::tolower(static_cast<int>(c))) : c);
    for (size_t at = lower.find(u"unknown"); at != std::u16string::npos; at = lower.find(u"unknown", at + 1)) {
        const bool startsWord = at == 0 || !IsAlnum(lower[at - 1]);
        const bool endsWord = at + 7 >= lower.size() || !IsAlnum(lower[at + 7]);
        if (startsWord && endsWord) return "reads \"unknown\"";
    }
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&' && IsAlnum(text[i + 1])) return "shows a raw '&'";
        if (text[i] == u'%' && (text[i + 1] == u's' || text[i + 1] == u'd' || text[i + 1] == u'u' ||
                                text[i + 1] == u'l' || (text[i + 1] >= u'1' && text[i + 1] <= u'9'))) {
            return "shows a placeholder";
        }
    }
    if (text.find(u"....") != std::u16string::npos || text.find(u"\u2026\u2026") != std::u16string::npos ||
        text.find(u"\u2026.") != std::u16string::npos || text.find(u"...\u2026") != std::u16string::npos) {
        return "shows a doubled ellipsis";
    }
    // A name of the description: a prefix of capitals, '_', a capital or none and digits, '_'
    // ("CMB_D005_", "TAB_T007_", "ND_T007_").
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && IsAlnum(text[i - 1]) && !(text[i - 1] >= u'a' && text[i - 1] <= u'z')) continue;
        size_t j = i;
        while (j < text.size() && text[j] >= u'A' && text[j] <= u'Z') ++j;
        if (j - i < 2 || j >= text.size() || text[j] != u'_') continue;
        size_t k = j + 1;
        if (k < text.size() && text[k] >= u'A' && text[k] <= u'Z') ++k;
        size_t digits = k;
        while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') ++digits;
        if (digits - k >= 2 && digits < text.size() && text[digits] == u'_') return "shows a name of the description";
    }
    return "";
}

}  // namespace KwPlatInternal

namespace {

class Checker {
public:
    Checker(HWND window, std::string where) : window_(window), where_(std::move(where)) {
        GetWindowRect(window_, &origin_);
    }

    std::vector<KwPlat::LayoutFinding> Run() {
        Collect(window_);
        KwPlat::WindowPicture picture;
        KwPlatInternal::StartPaintRecord();
        KwPlat::RenderWindow(window_, picture);
        record_ = KwPlatInternal::StopPaintRecord();
        CheckTitleOf(window_);
        for (HWND w : shown_) CheckWindow(w);
        for (const PaintedText& text : record_.texts) CheckText(text);
        for (const PaintedPicture& picture : record_.pictures) CheckPicture(picture);
        for (const KwPlatInternal::PaintedView& view : record_.views) CheckView(view);
        CheckOwnerDrawnLines();
        return std::move(findings_);
    }

private:
    // The windows shown below the one checked, parents before children.
    void Collect(HWND parent) {
        for (HWND child : KwPlatInternal::ChildrenOf(parent)) {
            if (!(StyleOf(child) & WS_VISIBLE)) continue;
            shown_.push_back(child);
            shownSet_.insert(child);
            Collect(child);
        }
    }

    RECT Place(HWND hwnd) const {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }

    // A rectangle of screen pixels as the report gives it: relative to the window checked.
    RECT Relative(RECT r) const {
        OffsetRect(&r, -origin_.left, -origin_.top);
        return r;
    }

    // Picture pixels (of the top-level window) to screen pixels.
    RECT FromPicture(RECT r) const {
        RECT root{};
        GetWindowRect(GetAncestor(window_, GA_ROOT), &root);
        OffsetRect(&r, root.left, root.top);
        return r;
    }

    void Add(HWND control, const std::string& rule, const std::string& detail) {
        KwPlat::LayoutFinding f;
        f.where = where_;
        f.controlId = control == window_ ? 0 : GetDlgCtrlID(control);
        f.control = Narrow(ClassOf(control));
        f.rect = Relative(Place(control));
        f.rule = rule;
        f.detail = detail;
        const std::string key = std::to_string(reinterpret_cast<uintptr_t>(control)) + rule + detail;
        if (seen_.insert(key).second) findings_.push_back(std::move(f));
    }

    static std::string Quote(const std::u16string& text) {
        std::string quoted(1, '"');
        quoted += Narrow(text);
        quoted += '"';
        return quoted;
    }

    // A rectangle of screen pixels as the report gives it, relative to the window checked.
    std::string Box(const RECT& screen) const {
        const RECT r = Relative(screen);
        // Appended piece by piece: GCC's optimiser warns wrongly of a literal put before a temporary.
        std::string box(1, '(');
        box += std::to_string(r.left);
        box += ',';
        box += std::to_string(r.top);
        box += ' ';
        box += std::to_string(r.right - r.left);
        box += 'x';
        box += std::to_string(r.bottom - r.top);
        box += ')';
        return box;
    }

    std::string Describe(HWND other) const {
        std::string description(1, '#');
        description += std::to_string(GetDlgCtrlID(other));
        description += ' ';
        description += Narrow(ClassOf(other));
        description += ' ';
        description += Box(Place(other));
        return description;
    }

    void CheckTitle(HWND control, const std::u16string& text) {
        const std::string fault = KwPlatInternal::TitleFault(text);
        if (!fault.empty()) Add(control, "title", fault + ": " + Quote(text));
    }

    // The texts a person reads on a control that need not all be painted at once: the caption
    // of the window checked, every item of a tree, a list or a combo box.
    void CheckTitleOf(HWND hwnd) { CheckTitle(hwnd, KwPlatInternal::StoredText(hwnd)); }

    void CheckItems(HWND hwnd, const std::u16string& cls) {
        auto check = [&](const WCHAR* text) { CheckTitle(hwnd, text); };
        WCHAR buffer[1024];
        if (cls == u"SysTreeView32") {
            std::vector<HTREEITEM> stack;
            if (auto root = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0))) stack.push_back(root);
            while (!stack.empty()) {
                HTREEITEM item = stack.back();
                stack.pop_back();
                TVITEMW tv{};
                tv.mask = TVIF_TEXT | TVIF_HANDLE;
                tv.hItem = item;
                buffer[0] = 0;
                tv.pszText = buffer;
                tv.cchTextMax = 1024;
                SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
                check(buffer);
                const auto next = [&](UINT how) {
                    return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
                };
                if (HTREEITEM sibling = next(TVGN_NEXT)) stack.push_back(sibling);
                if (HTREEITEM child = next(TVGN_CHILD)) stack.push_back(child);
            }
            return;
        }
        const DWORD style = StyleOf(hwnd);
        if (cls == u"ComboBox" || cls == u"ListBox") {
            const bool combo = cls == u"ComboBox";
            const DWORD ownerDraw = combo ? (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE) : (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
            // An owner-drawn list draws its lines itself, from its strings or not: what it shows
            // is read as it is painted (CheckOwnerDrawnLines).
            if (style & ownerDraw) return;
            const LRESULT count = SendMessageW(hwnd, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
            std::set<std::u16string> lines;
            for (LRESULT i = 0; i < count; ++i) {
                const LRESULT length = SendMessageW(hwnd, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
                if (length < 0 || length >= 1024) continue;
                buffer[0] = 0;
                SendMessageW(hwnd, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
                const std::u16string line = buffer;
                CheckTitle(hwnd, line);
                if (!Trimmed(line).empty() && !lines.insert(line).second) Add(hwnd, "title", "listed twice: " + Quote(line));
            }
            return;
        }
        if (cls == u"SysListView32") {
            const LRESULT count = SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                for (int column = 0; column < 32; ++column) {
                    if (column > 0 && SendMessageW(hwnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0) <= 0) break;
                    LVITEMW item{};
                    item.iSubItem = column;
                    buffer[0] = 0;
                    item.pszText = buffer;
                    item.cchTextMax = 1024;
                    SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                    check(buffer);
                }
            }
        }
    }

    // The rectangle a control shows: a combo box's field (its window), a group box its frame.
    void CheckWindow(HWND w) {
        const std::u16string cls = ClassOf(w);
        CheckItems(w, cls);
        if (cls == u"Button" || IsTextStatic(w)) {
            // Button and label texts not drawn (an owner-drawn button) are read too.
            const DWORD style = StyleOf(w);
            const bool prefix = cls == u"Button" || !(style & 0x80 /* SS_NOPREFIX */);
            const std::u16string text = KwPlatInternal::StoredText(w);
            CheckTitle(w, prefix ? Shown(text) : text);
        }
        HWND parent = GetAncestor(w, GA_PARENT);
        if (!parent || (parent != window_ && !shownSet_.count(parent))) return;
        const RECT r = Place(w);
        const RECT p = Place(parent);
        if (!Inside(r, p) && r.right > r.left && r.bottom > r.top) {
            Add(w, "outside parent", "inside " + Describe(parent));
        }
        CheckOverlaps(w, parent, r);
        if (IsTextStatic(w)) CheckLabel(w, parent, r);
    }

    static bool Buddies(HWND a, HWND b) {
        for (HWND updown : {a, b}) {
            if (ClassOf(updown) != u"msctls_updown32") continue;
            HWND other = updown == a ? b : a;
            if (reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0)) == other) return true;
        }
        return false;
    }

    // A control may lie over a tree view only within the row of the item it edits, as the
    // common property-sheet page puts the selected item's control in the tree.
    static bool InSelectedRow(HWND control, HWND tree, const RECT& r) {
        auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (!item) return false;
        RECT row{};
        std::memcpy(&row, &item, sizeof item);
        if (!SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row))) return false;
        RECT treeRect{};
        GetWindowRect(tree, &treeRect);
        OffsetRect(&row, treeRect.left, treeRect.top);
        (void)control;
        return r.top >= row.top && r.bottom <= row.bottom && Inside(r, treeRect);
    }

    // A container holds what lies inside it whole: a group box, a frame, a tab control.
    static bool Holds(HWND container, const RECT& outer, const RECT& inner) {
        const bool isContainer =
            IsGroupBox(container) || IsStaticFrame(container) || ClassOf(container) == u"SysTabControl32";
        return isContainer && Inside(inner, outer);
    }

    void CheckOverlaps(HWND w, HWND parent, const RECT& r) {
        for (HWND other : KwPlatInternal::ChildrenOf(parent)) {
            if (other == w || !shownSet_.count(other)) continue;
            // Each pair once: the later one in the order looks back at the earlier ones.
            if (!pairsSeen_.insert({std::min(w, other), std::max(w, other)}).second) continue;
            const RECT o = Place(other);
            if (!Overlap(r, o)) continue;
            // A group box, a frame or a tab control holds what lies inside it whole; a line
            // through a control or a frame partly over one is a fault like any other.
            if (Holds(w, r, o) || Holds(other, o, r) || Buddies(w, other)) continue;
            const std::u16string cls = ClassOf(w), otherCls = ClassOf(other);
            if (otherCls == u"SysTreeView32" && InSelectedRow(w, other, r)) continue;
            if (cls == u"SysTreeView32" && InSelectedRow(other, w, o)) continue;
            RECT placedW{}, placedO{};
            if (KwPlatInternal::TemplatePlacement(w, placedW) && KwPlatInternal::TemplatePlacement(other, placedO) &&
                Overlap(placedW, placedO)) {
                continue;
            }
            Add(w, "overlap", "over " + Describe(other));
        }
    }

    // What a label can stand for: a control, or beside it a value shown in a static text (one
    // with a text that is no label itself, or a field's sunken or bordered frame).
    static bool IsPartner(HWND hwnd, bool beside) {
        const std::u16string cls = ClassOf(hwnd);
        if (cls == u"Static") {
            if (!beside || !IsTextStatic(hwnd)) return false;
            if (StyleOf(hwnd) & (0x1000 /* SS_SUNKEN */ | WS_BORDER)) return true;
            const std::u16string text = Trimmed(Shown(KwPlatInternal::StoredText(hwnd)));
            return !text.empty() && text.back() != u':';
        }
        if (IsGroupBox(hwnd)) return false;
        return cls == u"Edit" || cls == u"ComboBox" || cls == u"ListBox" || cls == u"SysListView32" ||
               cls == u"SysTreeView32" || cls == u"msctls_trackbar32" || cls == u"msctls_updown32" ||
               cls == u"SysDateTimePick32" || cls == u"Button";
    }

    static bool SameText(const std::u16string& a, const std::u16string& b) {
        auto norm = [](const std::u16string& s) {
            std::u16string t = Trimmed(Shown(s));
            while (!t.empty() && (t.back() == u':' || t.back() == u'.')) t.pop_back();
            return t;
        };
        const std::u16string na = norm(a), nb = norm(b);
        return !na.empty() && na == nb;
    }

    void CheckLabel(HWND label, HWND parent, const RECT& r) {
        const std::u16string text = Trimmed(Shown(KwPlatInternal::StoredText(label)));
        bool partnered = false;
        const LONG height = r.bottom - r.top;
        for (HWND other : KwPlatInternal::ChildrenOf(parent)) {
            if (other == label || !shownSet_.count(other)) continue;
            const RECT o = Place(other);
            const LONG sharedRows = std::min(r.bottom, o.bottom) - std::max(r.top, o.top);
            const bool beside = sharedRows * 2 >= std::min(height, o.bottom - o.top) && o.left >= r.left + (r.right - r.left) / 2;
            const LONG sharedColumns = std::min(r.right, o.right) - std::max(r.left, o.left);
            const bool below = o.top >= r.bottom - 2 && o.top <= r.bottom + std::max<LONG>(height, 12) && sharedColumns > 0;
            if (ClassOf(other) == u"Button" && !IsPushButton(other) && !IsGroupBox(other) && sharedRows > 0 &&
                SameText(text, KwPlatInternal::StoredText(other))) {
                Add(label, "label", "repeats the text of " + Describe(other) + ": " + Quote(text));
            }
            if ((beside && IsPartner(other, true)) || (below && IsPartner(other, false))) partnered = true;
        }
        if (!text.empty() && text.back() == u':' && !partnered) Add(label, "label", "no control for " + Quote(text));
    }

    // The control a record belongs to, when it is one of those shown below the window checked.
    bool Known(HWND hwnd) const { return hwnd == window_ || shownSet_.count(hwnd) > 0; }

    static bool Grey(COLORREF c) {
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        const int high = std::max({r, g, b}), low = std::min({r, g, b});
        return high - low <= 24 && (r + g + b) / 3 >= 96 && (r + g + b) / 3 <= 200;
    }

    void CheckText(const PaintedText& t) {
        if (!Known(t.window)) return;
        const std::u16string cls = ClassOf(t.window);
        const RECT box = FromPicture(t.box);
        const RECT client = Place(t.window);
        if (t.cut) {
            const bool acrossOnly = box.left >= client.left && box.right <= client.right;
            const bool scrolls = std::any_of(record_.views.begin(), record_.views.end(), [&](const auto& v) {
                return v.window == t.window && v.horizontalBar;
            });
            // A view shows part of a row at its edge; what it cannot show at all is its own finding.
            if (!(IsView(cls) && (acrossOnly || scrolls))) Add(t.window, "text cut", Quote(t.text));
        } else if (t.inItem && !Inside(box, FromPicture(t.item))) {
            Add(t.window, "text cut", "outside its item: " + Quote(t.text));
        }
        if (t.shortened) Add(t.window, "text shortened", Quote(t.text));
        CheckTitle(t.window, t.text);
        // A picture (a static bitmap, icon or one its owner draws) is no control a person uses:
        // what is drawn on it keeps its colours.
        const DWORD type = StyleOf(t.window) & kStaticTypeMask;
        const bool picture = cls == u"Static" && (type == SS_BITMAP || type == SS_ICON || type == kStaticOwnerDraw);
        if (!IsWindowEnabled(t.window) && !picture && !Grey(t.color)) {
            Add(t.window, "disabled", "text drawn as enabled: " + Quote(t.text));
        }
    }

    void CheckPicture(const PaintedPicture& p) {
        if (!Known(p.window)) return;
        const RECT box = FromPicture(p.box);
        // A picture of one colour shows nothing: it stands where the real picture is missing. (A
        // static control that a bitmap is copied onto shows a picture, whatever its style says.)
        if (p.plain && !p.icon && ClassOf(p.window) == u"Static") {
            Add(p.window, "placeholder picture", "one colour: " + Box(box));
        }
        if (!Inside(box, Place(p.window))) {
            Add(p.window, "picture outside", "of its control: " + Box(box));
        } else if (p.inItem && !Inside(box, FromPicture(p.item))) {
            Add(p.window, "picture outside", "of its item " + Box(FromPicture(p.item)) + ": " + Box(box));
        }
        if (!p.icon) return;
        for (const PaintedText& t : record_.texts) {
            if (t.window != p.window || t.inItem != p.inItem || (t.inItem && !EqualRect(&t.item, &p.item))) continue;
            RECT common{};
            if (IntersectRect(&common, &t.box, &p.box)) Add(p.window, "picture over text", Quote(t.text));
        }
    }

    // The lines an owner drew into the items of a list: the same line twice is a fault.
    void CheckOwnerDrawnLines() {
        // The texts of each item, left to right, make its line.
        std::map<HWND, std::map<std::pair<LONG, LONG>, std::map<LONG, std::u16string>>> items;
        for (const PaintedText& t : record_.texts) {
            if (!t.inItem || !Known(t.window)) continue;
            const std::u16string cls = ClassOf(t.window);
            if (cls != u"ListBox" && cls != u"ComboBox") continue;
            items[t.window][{t.item.top, t.item.left}][t.box.left] += t.text;
        }
        for (const auto& [window, list] : items) {
            std::set<std::u16string> seen;
            for (const auto& [place, parts] : list) {
                std::u16string line;
                for (const auto& [x, text] : parts) line += (line.empty() ? u"" : u" ") + text;
                if (!Trimmed(line).empty() && !seen.insert(line).second) Add(window, "title", "listed twice: " + Quote(line));
            }
        }
    }

    void CheckView(const KwPlatInternal::PaintedView& v) {
        if (!Known(v.window)) return;
        if (v.rowsBeyond && !v.verticalBar) Add(v.window, "unreachable", "rows beyond the view and no scroll bar");
        if (v.columnsBeyond && !v.horizontalBar) Add(v.window, "unreachable", "text beyond the view and no scroll bar");
        if (v.tabsBeyond && !v.tabArrows) Add(v.window, "unreachable", "tabs not shown and no arrows");
        if (v.selectionHidden) Add(v.window, "unreachable", "the selection is not in view");
    }

    HWND window_;
    std::string where_;
    RECT origin_{};
    std::vector<HWND> shown_;
    std::set<HWND> shownSet_;
    PaintRecord record_;
    std::vector<KwPlat::LayoutFinding> findings_;
    std::set<std::string> seen_;
    std::set<std::pair<HWND, HWND>> pairsSeen_;
};

}  // namespace

namespace KwPlat {

std::vector<LayoutFinding> CheckLayout(HWND window, const std::string& where) {
    if (!IsWindow(window)) return {};
    return Checker(window, where).Run();
}

std::string DescribeFinding(const LayoutFinding& f) {
    const RECT& r = f.rect;
    return f.where + ": #" + std::to_string(f.controlId) + " " + f.control + " (" + std::to_string(r.left) + "," +
           std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
           "): " + f.rule + (f.detail.empty() ? "" : ": " + f.detail);
}

}  // namespace KwPlat
