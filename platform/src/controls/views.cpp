// List view (report mode), tree view, tab control and tooltips: items kept beside the window
// table, picked with the mouse or the keyboard, and the WM_NOTIFY messages their parents expect.
// Rows are kRowHeight pixels high; a list view's rows start under its column header.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/controls_internal.h"
#include "window/window_internal.h"

namespace {

using KwPlatInternal::CopyOut;
using KwPlatInternal::kRowHeight;
using KwPlatInternal::kScrollBarSize;
using KwPlatInternal::NotifyParent;
using KwPlatInternal::StateStore;
using KwPlatInternal::TextArg;

// Runs four controls on the same plan: a per-window record in a store, a window procedure that
// turns messages into edits of it, and geometry functions that scrolling and the exported paint
// snapshots share. The store is entered for short edits and left before anything is sent to the
// parent, because a handler may send the control more messages or destroy it. Code that goes on
// after a notification therefore checks IsWindow or looks its item up again by index or handle.
// Tree handles are keys into a map, so a stale one is simply not found.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// The words are taken as signed, so a point left of or above the client area stays negative
// instead of becoming a large number.
POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// A width that holds the text on the dialog font (6 pixels a character) with a margin.
int TextWidth(const std::u16string& text) { return static_cast<int>(text.size()) * 6 + 12; }

// ---------------------------------------------------------------------------------------------
// List view

struct LvColumn {
    std::u16string text;
    int width = 0;
    int fmt = LVCFMT_LEFT;
};

struct LvItem {
    // Grown by StoreItem as texts are set, so it can be shorter than the columns; a sub-item
    // beyond its end reads as empty text.
    std::vector<std::u16string> texts;  // by sub-item
    UINT state = 0;
    LPARAM param = 0;
    int image = 0;
};

struct ListViewState {
    std::vector<LvColumn> columns;
    std::vector<LvItem> items;
    DWORD exStyle = 0;
    HIMAGELIST images[3] = {};  // by LVSIL_NORMAL, LVSIL_SMALL, LVSIL_STATE
    int top = 0;      // the first row shown
    int scrollX = 0;  // pixels scrolled to the right
};

StateStore<ListViewState>& ListViews() {
    static StateStore<ListViewState> store;
    return store;
}

constexpr int kHeaderHeight = 21;

int HeaderHeight(HWND hwnd) { return (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : kHeaderHeight; }

// x isn't looked at, so a click anywhere along a row counts. With top at 3, a point in the second
// row under the header gives item 4; below the last item the answer is -1.
int HitItem(HWND hwnd, POINT pt) {
    int header = HeaderHeight(hwnd);
    // Needed before the division, which cuts towards zero: a point one pixel up in the header
    // would otherwise land on the first row shown.
    if (pt.y < header) return -1;
    return ListViews().With(hwnd, [&](ListViewState& s) {
        const int row = (pt.y - header) / kRowHeight + s.top;
        return row >= 0 && static_cast<size_t>(row) < s.items.size() ? row : -1;
    });
}

// The rows a list view shows whole under its header, and whether it shows scroll bars: for rows
// below (or above) the view, and for columns wider than it.
struct ListGeometry {
    int rows = 0;
    bool vertical = false;
    bool horizontal = false;
    int columnsWidth = 0;
    int viewWidth = 0;
};

ListGeometry ListGeometryOf(HWND hwnd, const ListViewState& s) {
    ListGeometry g;
    RECT client{};
    GetClientRect(hwnd, &client);
    for (const LvColumn& c : s.columns) g.columnsWidth += c.width;
    const bool scrolls = !(StyleOf(hwnd) & LVS_NOSCROLL);
    const int width = static_cast<int>(client.right - client.left) - 4;
    const int height = static_cast<int>(client.bottom - client.top) - 2 - HeaderHeight(hwnd);
    // Each bar takes room from the other direction, so one can bring on the other. Two passes
    // settle it: a bar turned on stays on, since the second pass can only have less room.
    // LVS_NOSCROLL skips the loop and leaves both off.
    for (int pass = 0; pass < 2 && scrolls; ++pass) {
        g.vertical = static_cast<int>(s.items.size()) * kRowHeight > height - (g.horizontal ? KwPlatInternal::kScrollBarSize : 0);
        // Windows leaves the border out of the client area, so columns sized to the client width
        // fit: here the border is painted inside it, and those columns run under it, unscrolled.
        g.horizontal = g.columnsWidth > width + 4 - (g.vertical ? KwPlatInternal::kScrollBarSize : 0);
    }
    g.viewWidth = width - (g.vertical ? KwPlatInternal::kScrollBarSize : 0);
    // Cut to whole rows, and 0 rather than negative when the client area is smaller than the
    // header.
    g.rows = std::max(0, (height - (g.horizontal ? KwPlatInternal::kScrollBarSize : 0)) / kRowHeight);
    return g;
}

// LVM_ENSUREVISIBLE: the list scrolls the item into the rows shown.
void ShowListItem(HWND hwnd, int index) {
    const ListGeometry g = ListGeometryOf(hwnd, ListViews().Copy(hwnd));
    ListViews().With(hwnd, [&](ListViewState& s) {
        if (index < 0 || static_cast<size_t>(index) >= s.items.size()) return 0;
        if (index < s.top) s.top = index;
        // With 5 rows shown from 0, item 7 makes 3 the top, so rows 3 to 7 show. The floor of 1
        // puts the item itself at the top when no whole row fits.
        if (index >= s.top + std::max(1, g.rows)) s.top = index - std::max(1, g.rows) + 1;
        return 0;
    });
}

// Serves both bars: the horizontal SB_ codes have the same values as the vertical ones, and what
// differs is the unit, rows for one and pixels for the other.
void ScrollList(HWND hwnd, bool vertical, int code, int position) {
    const ListGeometry g = ListGeometryOf(hwnd, ListViews().Copy(hwnd));
    ListViews().With(hwnd, [&](ListViewState& s) {
        const int page = vertical ? std::max(1, g.rows) : std::max(1, g.viewWidth);
        const int line = vertical ? 1 : 16;
        // The furthest top still fills the view: 20 items with 6 rows shown stop at 14.
        const int most = vertical ? std::max(0, static_cast<int>(s.items.size()) - std::max(1, g.rows))
                                  : std::max(0, g.columnsWidth - g.viewWidth);
        int& at = vertical ? s.top : s.scrollX;
        int to = at;
        if (code == SB_LINEUP) to -= line;
        if (code == SB_LINEDOWN) to += line;
        if (code == SB_PAGEUP) to -= page;
        if (code == SB_PAGEDOWN) to += page;
        if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) to = position;
        if (code == SB_TOP) to = 0;
        if (code == SB_BOTTOM) to = most;
        // One clamp covers steps past either end and thumb positions beyond the range, and pulls
        // in a position left over from a longer list.
        at = std::clamp(to, 0, most);
        return 0;
    });
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Changes the state bits of one item as Windows does: LVN_ITEMCHANGING first (non-zero keeps the
// item as it was), then the change, then LVN_ITEMCHANGED. False when refused or nothing changed.
bool ChangeState(HWND hwnd, int index, UINT state, UINT mask) {
    UINT oldState = 0;
    LPARAM param = 0;
    bool ok = ListViews().With(hwnd, [&](ListViewState& s) {
        if (index < 0 || static_cast<size_t>(index) >= s.items.size()) return false;
        oldState = s.items[static_cast<size_t>(index)].state;
        param = s.items[static_cast<size_t>(index)].param;
        return true;
    });
    // mask picks the bits to replace and state gives their values: with a selected and focused
    // item, state 0 and mask LVIS_SELECTED leave LVIS_FOCUSED.
    UINT newState = (oldState & ~mask) | (state & mask);
    // An unchanged item sends nothing, so callers can run this over a whole list and the parent
    // hears just of real changes.
    if (!ok || newState == oldState) return false;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = LVIF_STATE;
    nm.lParam = param;
    if (NotifyParent(hwnd, nm.hdr, LVN_ITEMCHANGING)) return false;
    if (!IsWindow(hwnd)) return false;
    ListViews().With(hwnd, [&](ListViewState& s) {
        // The index is tested again, because the handler of LVN_ITEMCHANGING may have removed
        // items.
        if (static_cast<size_t>(index) < s.items.size()) s.items[static_cast<size_t>(index)].state = newState;
        return 0;
    });
    NMLISTVIEW done = nm;
    NotifyParent(hwnd, done.hdr, LVN_ITEMCHANGED);
    return true;
}

// Sets state bits on an item (-1: every item). Selecting in a single-selection list and focusing
// take the bit from the other items first.
void SetItemState(HWND hwnd, int index, UINT state, UINT mask) {
    // Taken once. If handlers shrink the list, ChangeState refuses the indexes that are gone;
    // indexes past the old count aren't visited.
    size_t count = ListViews().With(hwnd, [](ListViewState& s) { return s.items.size(); });
    UINT exclusive = 0;
    if (index >= 0) {
        // Focus is kept to one item in any list, selection to one item under LVS_SINGLESEL. index
        // -1 skips this, so the whole list can be given a bit at once.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) exclusive |= LVIS_FOCUSED;
        if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL)) {
            exclusive |= LVIS_SELECTED;
        }
    }
    if (exclusive) {
        for (size_t i = 0; i < count && IsWindow(hwnd); ++i) {
            // State 0 with the exclusive bits as mask clears those bits and no others, and
            // notifies for the items that had them.
            if (static_cast<int>(i) != index) ChangeState(hwnd, static_cast<int>(i), 0, exclusive);
        }
    }
    for (size_t i = 0; i < count && IsWindow(hwnd); ++i) {
        if (index < 0 || static_cast<int>(i) == index) ChangeState(hwnd, static_cast<int>(i), state, mask);
    }
}

// A click on an item makes it the one selected and focused item; a click on no item clears the
// selection. With Ctrl held the other items keep their selection: the item clicked turns selected
// or unselected and takes the focus, and a click on no item changes nothing. NM_CLICK (or
// NM_DBLCLK) follows.
void ClickList(HWND hwnd, POINT pt, bool twice, bool control) {
    SetFocus(hwnd);
    int hit = HitItem(hwnd, pt);
    size_t count = ListViews().With(hwnd, [](ListViewState& s) { return s.items.size(); });
    if (control) {
        if (hit >= 0) {
            const bool selected = ListViews().With(hwnd, [&](ListViewState& s) {
                return static_cast<size_t>(hit) < s.items.size() &&
                       (s.items[static_cast<size_t>(hit)].state & LVIS_SELECTED) != 0;
            });
            // Both bits are in the mask either way; leaving LVIS_SELECTED out of the state is what
            // turns a selected item off while it still gains the focus.
            SetItemState(hwnd, hit, selected ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
                         LVIS_SELECTED | LVIS_FOCUSED);
        }
    } else {
        // With no hit, hit is -1 and matches no index, so this loop clears the whole selection;
        // otherwise the other items are cleared before the clicked one is selected.
        for (size_t i = 0; i < count && IsWindow(hwnd); ++i) {
            if (static_cast<int>(i) != hit) ChangeState(hwnd, static_cast<int>(i), 0, LVIS_SELECTED);
        }
        if (hit >= 0 && IsWindow(hwnd)) {
            SetItemState(hwnd, hit, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    if (!IsWindow(hwnd)) return;
    NMITEMACTIVATE nm{};
    // -1 for a click on no item; the parent is told of that click as well.
    nm.iItem = hit;
    nm.ptAction = pt;
    NotifyParent(hwnd, nm.hdr, twice ? NM_DBLCLK : NM_CLICK);
}

// Looks after start, so -1 begins at item 0 and start itself isn't returned. The flags add up:
// with both set an item must be focused and selected, and with neither the next index is the
// answer.
int NextItem(const ListViewState& s, int start, UINT flags) {
    for (size_t i = static_cast<size_t>(start + 1); i < s.items.size(); ++i) {
        UINT st = s.items[i].state;
        if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
        if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
        return static_cast<int>(i);
    }
    return -1;
}

// Writes the fields the mask names into the caller's structure. Text goes to the caller's own
// buffer, with cchTextMax as its size; the pointer isn't replaced by one into the store, which
// later edits could leave dangling.
void FillItem(const LvItem& item, LVITEMW& out) {
    if (out.mask & LVIF_TEXT) {
        std::u16string text = out.iSubItem >= 0 && static_cast<size_t>(out.iSubItem) < item.texts.size()
                                  ? item.texts[static_cast<size_t>(out.iSubItem)]
                                  : std::u16string();
        // LPSTR_TEXTCALLBACKW is a marker with the value -1 and not an address, so it must be
        // ruled out before copying.
        if (out.pszText && out.pszText != LPSTR_TEXTCALLBACKW && out.cchTextMax > 0) {
            CopyOut(text, out.pszText, static_cast<size_t>(out.cchTextMax));
        }
    }
    if (out.mask & LVIF_STATE) out.state = item.state & out.stateMask;
    if (out.mask & LVIF_PARAM) out.lParam = item.param;
    if (out.mask & LVIF_IMAGE) out.iImage = item.image;
}

// Insertion stores the state here without a notification. Changes to an existing item pass
// withState as false and take the state through SetItemState, where the parent can refuse it and
// other items lose an exclusive bit.
void StoreItem(LvItem& item, const LVITEMW& in, bool withState) {
    if (in.mask & LVIF_TEXT) {
        size_t sub = static_cast<size_t>(std::max(0, in.iSubItem));
        // Setting sub-item 3 of an item with one text makes four, the two between them empty.
        if (item.texts.size() <= sub) item.texts.resize(sub + 1);
        item.texts[sub] = TextArg(in.pszText);
    }
    if (in.mask & LVIF_PARAM) item.param = in.lParam;
    if (in.mask & LVIF_IMAGE) item.image = in.iImage;
    if (withState && (in.mask & LVIF_STATE)) item.state = (item.state & ~in.stateMask) | (in.state & in.stateMask);
}

// ---------------------------------------------------------------------------------------------
// Tree view

struct TvNode {
    HTREEITEM parent = nullptr;  // null for items at the root
    // In display order. The handles here are keys of TreeState::nodes, and code that walks them
    // with at() relies on that.
    std::vector<HTREEITEM> children;
    std::u16string text;
    LPARAM param = 0;
    UINT state = 0;
    int image = 0;
    int selectedImage = 0;
    // What the program claims through TVIF_CHILDREN; FillTvItem reports it just while the item has
    // no children of its own, so an item can announce children that are added later.
    int cChildren = 0;
    int width = -1;  // the text's width in pixels (-1: not measured since set)
    int integral = 1;  // the rows the item takes (TVITEMEX iIntegral)
};

struct TreeState {
    // The map owns the items; roots, children, selected and firstVisible hold handles into it. Its
    // entries stay put when others are added, which lets insertion keep a pointer to a children
    // list.
    std::map<HTREEITEM, TvNode> nodes;
    std::vector<HTREEITEM> roots;
    HTREEITEM selected = nullptr;
    // Null, or an item hidden by a collapsed ancestor, means that rows start at the first root.
    HTREEITEM firstVisible = nullptr;
    int itemHeight = kRowHeight;
    int scrollX = 0;  // pixels scrolled to the right
    ULONG_PTR nextHandle = 0x1000;  // handles are never reused, so a stale one finds nothing
    // Set by a press and taken back by the release, so a release whose press went elsewhere isn't
    // counted as a click.
    bool rightDown = false;
};

StateStore<TreeState>& Trees() {
    static StateStore<TreeState> store;
    return store;
}

// Null for a parent that isn't in the tree. The pointer leads into the live state, so it must not
// outlive the With call it was taken in.
std::vector<HTREEITEM>* SiblingsOf(TreeState& s, HTREEITEM parent) {
    if (!parent) return &s.roots;
    auto it = s.nodes.find(parent);
    return it == s.nodes.end() ? nullptr : &it->second.children;
}

// The items a person sees, top to bottom: those whose ancestors are all expanded.
void VisibleItems(const TreeState& s, const std::vector<HTREEITEM>& level, std::vector<HTREEITEM>& out) {
    // Each item comes before its children, and a collapsed item hides its subtree whatever state
    // the items inside have.
    for (HTREEITEM h : level) {
        out.push_back(h);
        const TvNode& n = s.nodes.at(h);
        if (n.state & TVIS_EXPANDED) VisibleItems(s, n.children, out);
    }
}

// The rows from the first one shown down, with no regard to where the client area ends; HitTree
// and TreeViewRowOf count from here.
std::vector<HTREEITEM> Visible(const TreeState& s) {
    std::vector<HTREEITEM> all;
    VisibleItems(s, s.roots, all);
    auto first = std::find(all.begin(), all.end(), s.firstVisible);
    if (first != all.end()) all.erase(all.begin(), first);
    return all;
}

// Puts children before their parent, and looks into collapsed items too: A holding B and C gives
// B, C, A. DeleteTreeItems needs that order to remove leaves first and to find a parent still
// there.
void CollectSubtree(const TreeState& s, HTREEITEM h, std::vector<HTREEITEM>& out) {
    auto it = s.nodes.find(h);
    if (it == s.nodes.end()) return;
    for (HTREEITEM c : it->second.children) CollectSubtree(s, c, out);
    out.push_back(h);
}

void FillTvItem(const TvNode& n, TVITEMW& out) {
    if ((out.mask & TVIF_TEXT) && out.pszText && out.pszText != LPSTR_TEXTCALLBACKW && out.cchTextMax > 0) {
        CopyOut(n.text, out.pszText, static_cast<size_t>(out.cchTextMax));
    }
    // A stateMask of 0 hands back all bits, where a list view item would get none.
    if (out.mask & TVIF_STATE) out.state = n.state & (out.stateMask ? out.stateMask : 0xFFFFFFFFu);
    if (out.mask & TVIF_PARAM) out.lParam = n.param;
    if (out.mask & TVIF_IMAGE) out.iImage = n.image;
    if (out.mask & TVIF_SELECTEDIMAGE) out.iSelectedImage = n.selectedImage;
    if (out.mask & TVIF_CHILDREN) out.cChildren = n.children.empty() ? n.cChildren : 1;
}

void StoreTvItem(TvNode& n, const TVITEMW& in) {
    if (in.mask & TVIF_TEXT) {
        n.text = TextArg(in.pszText);
        // Marks the text as unmeasured; without it the old width would go on deciding the scroll
        // bar and the text rectangle.
        n.width = -1;
    }
    if (in.mask & TVIF_STATE) n.state = (n.state & ~in.stateMask) | (in.state & in.stateMask);
    if (in.mask & TVIF_PARAM) n.param = in.lParam;
    if (in.mask & TVIF_IMAGE) n.image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE) n.selectedImage = in.iSelectedImage;
    if (in.mask & TVIF_CHILDREN) n.cChildren = in.cChildren;
}

// Builds the old or new item of a notification. A null or unknown handle gives zero state and
// param, which is what the old side holds when nothing was selected.
TVITEMW Describe(HWND hwnd, HTREEITEM h) {
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    item.hItem = h;
    Trees().With(hwnd, [&](TreeState& s) {
        auto it = s.nodes.find(h);
        if (it != s.nodes.end()) {
            item.state = it->second.state;
            item.lParam = it->second.param;
        }
        return 0;
    });
    return item;
}

bool EnsureTreeItemVisible(HWND hwnd, HTREEITEM h);

// Selects an item as a person or the program does: TVN_SELCHANGINGW (non-zero refuses), the
// change, TVN_SELCHANGEDW.
bool SelectTreeItem(HWND hwnd, HTREEITEM h, UINT action) {
    // The checks run on a snapshot taken before the parent is asked; the edit below looks
    // everything up afresh.
    TreeState copy = Trees().Copy(hwnd);
    if (h && !copy.nodes.count(h)) return false;
    if (copy.selected == h) return true;
    NMTREEVIEWW nm{};
    nm.action = action;
    nm.itemOld = Describe(hwnd, copy.selected);
    nm.itemNew = Describe(hwnd, h);
    if (NotifyParent(hwnd, nm.hdr, TVN_SELCHANGINGW)) return false;
    if (!IsWindow(hwnd)) return false;
    Trees().With(hwnd, [&](TreeState& s) {
        // The old item loses the bit in the same edit that gives it to the new one, so readers
        // don't see the selection half moved.
        if (s.selected && s.nodes.count(s.selected)) s.nodes[s.selected].state &= ~static_cast<UINT>(TVIS_SELECTED);
        // h is null to clear the selection, or may have been deleted by the handler of
        // TVN_SELCHANGINGW; both end with nothing selected.
        s.selected = s.nodes.count(h) ? h : nullptr;
        if (s.selected) s.nodes[s.selected].state |= TVIS_SELECTED;
        return 0;
    });
    // The item chosen is scrolled into view, as the control does for every new selection.
    if (h) EnsureTreeItemVisible(hwnd, h);
    NMTREEVIEWW done{};
    done.action = action;
    done.itemOld = nm.itemOld;
    // Described again, so the state sent now includes TVIS_SELECTED; the old item keeps the
    // description made before the change.
    done.itemNew = Describe(hwnd, h);
    NotifyParent(hwnd, done.hdr, TVN_SELCHANGEDW);
    return true;
}

// Lists the doomed items first and removes them one at a time, so that TVN_DELETEITEMW can hand
// the parent each item's param before the item is gone.
void DeleteTreeItems(HWND hwnd, HTREEITEM h) {
    std::vector<HTREEITEM> doomed;
    TreeState copy = Trees().Copy(hwnd);
    // TVI_ROOT and a null handle both empty the whole tree.
    if (h == TVI_ROOT || !h) {
        for (HTREEITEM r : copy.roots) CollectSubtree(copy, r, doomed);
    } else {
        CollectSubtree(copy, h, doomed);
    }
    for (HTREEITEM d : doomed) {
        NMTREEVIEWW nm{};
        nm.itemOld = Describe(hwnd, d);
        NotifyParent(hwnd, nm.hdr, TVN_DELETEITEMW);
        if (!IsWindow(hwnd)) return;
        Trees().With(hwnd, [&](TreeState& s) {
            auto it = s.nodes.find(d);
            if (it == s.nodes.end()) return 0;
            if (auto* siblings = SiblingsOf(s, it->second.parent)) {
                siblings->erase(std::remove(siblings->begin(), siblings->end(), d), siblings->end());
            }
            // Cleared without selection messages. The erase comes last, since the iterator is
            // still needed for the parent above.
            if (s.selected == d) s.selected = nullptr;
            if (s.firstVisible == d) s.firstVisible = nullptr;
            s.nodes.erase(it);
            return 0;
        });
    }
}

bool ExpandTreeItem(HWND hwnd, HTREEITEM h, UINT how, bool notify) {
    // Read in place: a copy of a large tree for every item expanded makes filling it quadratic.
    UINT state = 0;
    const bool known = Trees().With(hwnd, [&](TreeState& s) {
        auto it = s.nodes.find(h);
        if (it == s.nodes.end()) return false;
        state = it->second.state;
        return true;
    });
    if (!known) return false;
    bool expanded = (state & TVIS_EXPANDED) != 0;
    // TVE_TOGGLE is 3 and so contains the TVE_EXPAND bit, 2; it has to be compared whole before
    // that bit is tested.
    bool want = how == TVE_TOGGLE ? !expanded : (how & TVE_EXPAND) != 0;
    if (want == expanded) return true;
    NMTREEVIEWW nm{};
    nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
    nm.itemNew = Describe(hwnd, h);
    // Skipped for TVM_EXPAND, which passes notify as false; a double click passes true and the
    // parent can refuse.
    if (notify && NotifyParent(hwnd, nm.hdr, TVN_ITEMEXPANDINGW)) return false;
    Trees().With(hwnd, [&](TreeState& s) {
        if (s.nodes.count(h)) {
            if (want) {
                s.nodes[h].state |= TVIS_EXPANDED;
            } else {
                s.nodes[h].state &= ~static_cast<UINT>(TVIS_EXPANDED);
            }
        }
        return 0;
    });
    if (notify && IsWindow(hwnd)) {
        NMTREEVIEWW done{};
        done.action = nm.action;
        done.itemNew = Describe(hwnd, h);
        NotifyParent(hwnd, done.hdr, TVN_ITEMEXPANDEDW);
    }
    return true;
}

// The height of an item's row: the tree's item height times the item's own whole number of rows.
int RowHeightOf(const TreeState& s, HTREEITEM h) {
    return std::max(1, s.itemHeight) * std::max(1, s.nodes.at(h).integral);
}

int DepthOf(const TreeState& s, HTREEITEM h) {
    int depth = 0;
    // An item at the root has depth 0, its child 1. The walk ends at the null parent that root
    // items carry.
    for (HTREEITEM p = s.nodes.at(h).parent; p; p = s.nodes.at(p).parent) ++depth;
    return depth;
}

int FirstIndex(const TreeState& s, const std::vector<HTREEITEM>& all) {
    auto first = std::find(all.begin(), all.end(), s.firstVisible);
    return first == all.end() ? 0 : static_cast<int>(first - all.begin());
}

// Where an item's row starts, in pixels under the first row shown (negative above it), and how
// deep the item sits; false when an ancestor is collapsed.
bool TreeRowOf(const TreeState& s, HTREEITEM h, int& top, int& depth) {
    std::vector<HTREEITEM> all;
    VisibleItems(s, s.roots, all);
    auto at = std::find(all.begin(), all.end(), h);
    if (at == all.end()) return false;
    const int index = static_cast<int>(at - all.begin());
    const int first = FirstIndex(s, all);
    top = 0;
    // At most one of the two loops runs, depending on which side of the first shown row the item
    // lies. With rows 16 high and first 2, item 4 gets 32 and item 0 gets -32.
    for (int i = first; i < index; ++i) top += RowHeightOf(s, all[static_cast<size_t>(i)]);
    for (int i = index; i < first; ++i) top -= RowHeightOf(s, all[static_cast<size_t>(i)]);
    depth = DepthOf(s, h);
    return true;
}

// How a tree lays out its rows: their height, how many the client area shows whole under the
// border, and the scroll bars it shows for rows or text beyond its client area.
struct TreeGeometry {
    int itemHeight = kRowHeight;
    int rows = 0;          // whole rows shown from the first one shown
    int rowsRoom = 0;      // pixels the rows have
    bool vertical = false;
    bool horizontal = false;
    int textRight = 0;     // where the rows end (the vertical bar beyond)
    int textBottom = 0;
    int widest = 0;        // the widest row, from the left edge
};

// Widths come from the stored measurements, with an unmeasured text counting as 0, so go through
// MeasuredGeometry when the horizontal bar matters.
TreeGeometry GeometryOf(HWND hwnd, const TreeState& s) {
    TreeGeometry g;
    g.itemHeight = std::max(1, s.itemHeight);
    RECT client{};
    GetClientRect(hwnd, &client);
    std::vector<HTREEITEM> all;
    VisibleItems(s, s.roots, all);
    int total = 0;
    for (HTREEITEM h : all) {
        // A text 50 pixels wide at depth 2 needs 4 + 32 + 50 + 4, or 90.
        g.widest = std::max(g.widest, 4 + 16 * DepthOf(s, h) + std::max(0, s.nodes.at(h).width) + 4);
        total += RowHeightOf(s, h);
    }
    const bool scrolls = !(GetWindowLongPtrW(hwnd, GWL_STYLE) & TVS_NOSCROLL);
    const int width = static_cast<int>(client.right - client.left) - 4;
    const int height = static_cast<int>(client.bottom - client.top) - 4;
    // Two passes as for the list view: the second lets a vertical bar react to the room a
    // horizontal one took.
    for (int pass = 0; pass < 2 && scrolls; ++pass) {
        g.vertical = total > height - (g.horizontal ? kScrollBarSize : 0);
        g.horizontal = g.widest > width - (g.vertical ? kScrollBarSize : 0);
    }
    g.textRight = static_cast<int>(client.right) - 2 - (g.vertical ? kScrollBarSize : 0);
    g.textBottom = static_cast<int>(client.bottom) - 2 - (g.horizontal ? kScrollBarSize : 0);
    g.rowsRoom = std::max(0, g.textBottom - static_cast<int>(client.top) - 2);
    int used = 0;
    // Rows can differ in height, so they are added up from the first one shown until one doesn't
    // fit whole.
    for (size_t i = static_cast<size_t>(FirstIndex(s, all)); i < all.size(); ++i) {
        used += RowHeightOf(s, all[i]);
        if (used > g.rowsRoom) break;
        ++g.rows;
    }
    return g;
}

// Measures the texts set since they were last measured, on the tree's font: their widths decide
// the horizontal scroll bar.
void MeasureTreeTexts(HWND hwnd) {
    // Texts are copied out, measured and stored back in a second visit, because WM_GETFONT is sent
    // to the tree's own window and should not arrive while the store is in use.
    std::vector<std::pair<HTREEITEM, std::u16string>> pending;
    Trees().With(hwnd, [&](TreeState& s) {
        for (const auto& [h, n] : s.nodes) {
            if (n.width < 0) pending.push_back({h, n.text});
        }
        return 0;
    });
    // The usual case once widths are known; no device context is made.
    if (pending.empty()) return;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    if (!font || GetObjectType(font) != OBJ_FONT) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<std::pair<HTREEITEM, int>> widths;
    for (const auto& [h, text] : pending) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        widths.push_back({h, static_cast<int>(extent.cx)});
    }
    // The old font goes back in before the context is deleted, and the tree's font isn't deleted,
    // as it belongs to whoever set it.
    SelectObject(dc, old);
    DeleteDC(dc);
    Trees().With(hwnd, [&](TreeState& s) {
        for (const auto& [h, w] : widths) {
            auto it = s.nodes.find(h);
            if (it != s.nodes.end()) it->second.width = w;
        }
        return 0;
    });
}

TreeGeometry MeasuredGeometry(HWND hwnd) {
    // Has to come first: the copy in the next line would otherwise hold widths of -1.
    MeasureTreeTexts(hwnd);
    return GeometryOf(hwnd, Trees().Copy(hwnd));
}

// TVM_GETITEMRECT: the item's row (or, with textOnly, its text) in client coordinates, as the
// tree paints it: rows from 2 pixels under the top, the text 16 pixels in for each level.
bool TreeItemRect(HWND hwnd, RECT& rect, bool textOnly) {
    HTREEITEM h = nullptr;  // the caller puts the item where the rectangle goes
    // Copied bytewise because a RECT need not be aligned for a pointer, and done before rect is
    // overwritten with the answer.
    std::memcpy(&h, &rect, sizeof h);
    MeasureTreeTexts(hwnd);
    return Trees().With(hwnd, [&](TreeState& s) {
        int top = 0;
        int depth = 0;
        // An item under a collapsed ancestor has no row; rect then still holds the handle.
        if (!s.nodes.count(h) || !TreeRowOf(s, h, top, depth)) return false;
        RECT client{};
        GetClientRect(hwnd, &client);
        rect = RECT{client.left, client.top + 2 + top, client.right, client.top + 2 + top + RowHeightOf(s, h)};
        if (!textOnly) return true;
        // The text stands on the item's first row.
        rect.left = client.left + 4 + 16 * depth - s.scrollX;
        rect.right = rect.left + std::max(0, s.nodes.at(h).width);
        rect.bottom = rect.top + std::max(1, s.itemHeight);
        return true;
    });
}

// TVM_ENSUREVISIBLE: an item above the rows shown becomes the first row shown, one below them
// the last; true when the tree scrolled.
bool EnsureTreeItemVisible(HWND hwnd, HTREEITEM h) {
    const TreeGeometry g = MeasuredGeometry(hwnd);
    return Trees().With(hwnd, [&](TreeState& s) {
        int top = 0;
        int depth = 0;
        if (!s.nodes.count(h) || !TreeRowOf(s, h, top, depth)) return false;
        const int height = RowHeightOf(s, h);
        // Nothing to do for a row that fits whole, or for one taller than the room that already
        // stands first; without the second test the tree would report scrolling each time.
        if (top >= 0 && (top + height <= g.rowsRoom || top == 0)) return false;
        std::vector<HTREEITEM> all;
        VisibleItems(s, s.roots, all);
        const int index = static_cast<int>(std::find(all.begin(), all.end(), h) - all.begin());
        int first = index;
        if (top > 0) {
            // The last row shown: the rows above it that fit with it.
            int used = height;
            // Walks up from the item while whole rows still fit. With 96 pixels and rows of 16,
            // item 9 takes five rows above it, so 4 becomes the first.
            while (first > 0 && used + RowHeightOf(s, all[static_cast<size_t>(first - 1)]) <= g.rowsRoom) {
                used += RowHeightOf(s, all[static_cast<size_t>(--first)]);
            }
        }
        s.firstVisible = all[static_cast<size_t>(first)];
        return true;
    });
}

HTREEITEM HitTree(HWND hwnd, POINT pt) {
    // The border above the first row counts as that row, as a click on the control's edge.
    if (pt.y < 0) return nullptr;
    return Trees().With(hwnd, [&](TreeState& s) -> HTREEITEM {
        int y = 2;
        // x isn't considered, so the space beside a text hits the row as well; under the last row
        // the answer is null.
        for (HTREEITEM h : Visible(s)) {
            y += RowHeightOf(s, h);
            if (pt.y < y) return h;
        }
        return nullptr;
    });
}

// A tree scrolled with its scroll bars (WM_VSCROLL by rows, WM_HSCROLL by pixels).
void ScrollTree(HWND hwnd, bool vertical, int code, int position) {
    const TreeGeometry g = MeasuredGeometry(hwnd);
    Trees().With(hwnd, [&](TreeState& s) {
        if (!vertical) {
            RECT client{};
            GetClientRect(hwnd, &client);
            const int page = std::max(1, g.textRight - 2);
            // The furthest scroll brings the end of the widest row to the right edge; at 0 the
            // tree doesn't scroll sideways.
            const int most = std::max(0, g.widest - page);
            int x = s.scrollX;
            if (code == SB_LINEUP) x -= 16;
            if (code == SB_LINEDOWN) x += 16;
            if (code == SB_PAGEUP) x -= page;
            if (code == SB_PAGEDOWN) x += page;
            if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) x = position;
            if (code == SB_TOP) x = 0;
            if (code == SB_BOTTOM) x = most;
            s.scrollX = std::clamp(x, 0, most);
            return 0;
        }
        std::vector<HTREEITEM> all;
        VisibleItems(s, s.roots, all);
        if (all.empty()) return 0;
        const auto at = std::find(all.begin(), all.end(), s.firstVisible);
        int first = at == all.end() ? 0 : static_cast<int>(at - all.begin());
        // When no whole row fits, 1 is used instead, so the last item can still be the first one
        // shown and most stays inside the list.
        const int most = std::max(0, static_cast<int>(all.size()) - std::max(1, g.rows));
        if (code == SB_LINEUP) --first;
        if (code == SB_LINEDOWN) ++first;
        if (code == SB_PAGEUP) first -= std::max(1, g.rows);
        if (code == SB_PAGEDOWN) first += std::max(1, g.rows);
        if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) first = position;
        if (code == SB_TOP) first = 0;
        if (code == SB_BOTTOM) first = most;
        s.firstVisible = all[static_cast<size_t>(std::clamp(first, 0, most))];
        return 0;
    });
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Answers from the live state in one visit, so the tree isn't copied for a lookup; an unknown
// handle leads to null where the flag depends on it.
HTREEITEM NextOf(HWND hwnd, UINT flag, HTREEITEM h) {
    return Trees().With(hwnd, [&](TreeState& s) -> HTREEITEM {
        auto node = s.nodes.find(h);
        // Neighbours are found by position in the parent's list, so the cost grows with the number
        // of siblings. The ends give null and don't wrap.
        auto sibling = [&](int step) -> HTREEITEM {
            if (node == s.nodes.end()) return nullptr;
            auto* siblings = SiblingsOf(s, node->second.parent);
            if (!siblings) return nullptr;
            auto at = std::find(siblings->begin(), siblings->end(), h);
            if (at == siblings->end()) return nullptr;
            if (step > 0) return at + 1 == siblings->end() ? nullptr : *(at + 1);
            return at == siblings->begin() ? nullptr : *(at - 1);
        };
        switch (flag) {
        case TVGN_ROOT: return s.roots.empty() ? nullptr : s.roots.front();
        case TVGN_NEXT: return sibling(1);
        case TVGN_PREVIOUS: return sibling(-1);
        case TVGN_PARENT: return node == s.nodes.end() ? nullptr : node->second.parent;
        case TVGN_CHILD: {
            // A null handle and TVI_ROOT stand for the invisible root, whose first child is the
            // first root item.
            if (!h || h == TVI_ROOT) return s.roots.empty() ? nullptr : s.roots.front();
            return node == s.nodes.end() || node->second.children.empty() ? nullptr : node->second.children.front();
        }
        case TVGN_CARET: return s.selected;
        case TVGN_FIRSTVISIBLE: {
            std::vector<HTREEITEM> rows = Visible(s);
            return rows.empty() ? nullptr : rows.front();
        }
        // Follows the rows and not the siblings, so the row after a parent's last child can be on
        // a higher level. An item that has no row gives null.
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            std::vector<HTREEITEM> all;
            VisibleItems(s, s.roots, all);
            auto at = std::find(all.begin(), all.end(), h);
            if (at == all.end()) return nullptr;
            if (flag == TVGN_NEXTVISIBLE) return at + 1 == all.end() ? nullptr : *(at + 1);
            return at == all.begin() ? nullptr : *(at - 1);
        }
        default: return nullptr;
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Tab control

struct TabItem {
    std::u16string text;
    LPARAM param = 0;
    int image = -1;
};

struct TabState {
    std::vector<TabItem> items;
    // -1 while no tab is selected, as before the first insertion and after the selected tab is
    // deleted.
    int current = -1;
    int first = 0;  // a single row that does not hold every tab: the first tab shown
};

StateStore<TabState>& Tabs() {
    static StateStore<TabState> store;
    return store;
}

// Scrolls a single row of tabs so that the selected one is shown whole.
void ShowSelectedTab(HWND hwnd) {
    // The layout is worked out anew for each step, because moving first shifts the tabs and the
    // selected one may then fit. The bound ends the loop whatever the layout says.
    for (int guard = 0; guard < 1000; ++guard) {
        const KwPlatInternal::TabLayout layout = KwPlatInternal::LayoutTabs(hwnd);
        const TabState s = Tabs().Copy(hwnd);
        if (!layout.arrows || s.current < 0 || static_cast<size_t>(s.current) >= layout.tabs.size()) return;
        const RECT& tab = layout.tabs[static_cast<size_t>(s.current)];
        int first = s.first;
        if (tab.left < layout.area.left) {
            // A tab hidden on the left becomes the first; its left edge then meets area.left and
            // this branch isn't taken again.
            first = s.current;
        } else if (tab.right > layout.area.right && first < s.current) {
            // Dropping one tab at a time from the left shows the selected one with as many
            // neighbours as fit. It stops when the selected tab is itself the first, even if it is
            // wider than the area.
            ++first;
        } else {
            return;
        }
        Tabs().With(hwnd, [&](TabState& st) { return st.first = first; });
    }
}

// ---------------------------------------------------------------------------------------------
// Tooltips

struct Tool {
    UINT flags = 0;
    // hwnd and id together name a tool, as SameTool compares them; hwnd is also the window asked
    // for a callback text.
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    bool callback = false;
    std::u16string text;
    LPARAM param = 0;
};

struct TipState {
    std::vector<Tool> tools;
    int maxWidth = -1;
    bool active = true;
};

StateStore<TipState>& Tips() {
    static StateStore<TipState> store;
    return store;
}

// The text a TOOLINFOW carries: a callback, a string resource of hinst, or text.
void TakeText(Tool& tool, const TOOLINFOW& info) {
    tool.hinst = info.hinst;
    // The marker is compared first, because it is no address and would otherwise be read as text
    // further down.
    tool.callback = info.lpszText == LPSTR_TEXTCALLBACKW;
    tool.text.clear();
    if (tool.callback || !info.lpszText) return;
    if (IS_INTRESOURCE(info.lpszText)) {
        WCHAR buffer[1024];
        // The string is loaded now and kept as text, so the module isn't needed again for it; a
        // missing one leaves the tool with empty text.
        if (info.hinst && LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)), buffer,
                                      1024) > 0) {
            tool.text = buffer;
        }
        return;
    }
    tool.text = info.lpszText;
}

bool ValidInfo(LPARAM lParam) {
    auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
    // The V2 size reaches as far as lParam, the last field used here, so shorter structures are
    // refused before it is read.
    return info && info->cbSize >= TTTOOLINFOW_V2_SIZE;
}

bool SameTool(const Tool& t, const TOOLINFOW& info) { return t.hwnd == info.hwnd && t.id == info.uId; }

bool ToolCovers(const Tool& t, HWND control) {
    // With TTF_IDISHWND the id is itself a window handle, and neither hwnd nor the rectangle is
    // considered.
    if (t.flags & TTF_IDISHWND) return reinterpret_cast<HWND>(t.id) == control;
    if (t.hwnd == control) return true;
    if (t.hwnd != GetParent(control)) return false;
    // A rectangle tool of the parent covers a control whose middle lies in it.
    RECT c{}, p{};
    GetWindowRect(control, &c);
    GetWindowRect(t.hwnd, &p);
    // The middle in the parent's coordinates: a control from 110 to 150 in a parent that starts at
    // 100 gives 30.
    POINT mid{(c.left + c.right) / 2 - p.left, (c.top + c.bottom) / 2 - p.top};
    return mid.x >= t.rect.left && mid.x < t.rect.right && mid.y >= t.rect.top && mid.y < t.rect.bottom;
}

// The text of a tool as the tooltip would show it; a callback tool asks its window.
std::u16string ResolveTip(HWND tip, const Tool& tool) {
    if (!tool.callback) return tool.text;
    NMTTDISPINFOW disp{};
    // The header is filled here and not by NotifyParent, because the question goes to the tool's
    // own window, which need not be the tooltip's parent.
    disp.hdr.hwndFrom = tip;
    disp.hdr.idFrom = tool.id;
    disp.hdr.code = static_cast<UINT>(TTN_GETDISPINFOW);
    disp.uFlags = tool.flags;
    disp.lParam = tool.param;
    disp.hinst = tool.hinst;
    SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&disp));
    // szText holds 80 characters; ending it here bounds the read if the handler filled it without
    // a terminator.
    disp.szText[79] = 0;
    // The handler may have written into szText, or set lpszText to its own text or to a string
    // resource. A null lpszText is taken as the first case, which is empty text if the handler did
    // nothing.
    if (!disp.lpszText || disp.lpszText == disp.szText) return disp.szText;
    if (disp.lpszText == LPSTR_TEXTCALLBACKW) return std::u16string();
    if (IS_INTRESOURCE(disp.lpszText)) {
        WCHAR buffer[1024];
        if (disp.hinst && LoadStringW(disp.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(disp.lpszText)),
                                      buffer, 1024) > 0) {
            return buffer;
        }
        return std::u16string();
    }
    // Copied into the returned string, so the handler's buffer has to last no longer than this
    // call.
    return disp.lpszText;
}

}  // namespace

namespace KwPlatInternal {

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (msg) {
    case LVM_INSERTCOLUMNW: {
        auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!col) return -1;
        return ListViews().With(hwnd, [&](ListViewState& s) -> LRESULT {
            LvColumn c;
            if (col->mask & LVCF_TEXT) c.text = TextArg(col->pszText);
            if (col->mask & LVCF_WIDTH) c.width = col->cx;
            if (col->mask & LVCF_FMT) c.fmt = col->fmt;
            // An index beyond the end appends and a negative one inserts first, so the returned
            // index can differ from the one asked for.
            int at = std::clamp(index, 0, static_cast<int>(s.columns.size()));
            s.columns.insert(s.columns.begin() + at, c);
            return at;
        });
    }
    case LVM_DELETECOLUMN:
        return ListViews().With(hwnd, [&](ListViewState& s) -> LRESULT {
            if (index < 0 || static_cast<size_t>(index) >= s.columns.size()) return FALSE;
            s.columns.erase(s.columns.begin() + index);
            // Texts are stored by column position, so the items lose theirs too; otherwise the
            // later columns would show their left neighbour's text.
            for (auto& item : s.items) {
                if (static_cast<size_t>(index) < item.texts.size()) item.texts.erase(item.texts.begin() + index);
            }
            return TRUE;
        });
    case LVM_GETCOLUMNWIDTH:
        return ListViews().With(hwnd, [&](ListViewState& s) -> LRESULT {
            return index >= 0 && static_cast<size_t>(index) < s.columns.size() ? s.columns[static_cast<size_t>(index)].width
                                                                               : 0;
        });
    case LVM_SETCOLUMNWIDTH: {
        // Signed, so that LVSCW_AUTOSIZE (-1) and LVSCW_AUTOSIZE_USEHEADER (-2) arrive as such.
        int width = static_cast<int>(static_cast<short>(LOWORD(lParam)));
        return ListViews().With(hwnd, [&](ListViewState& s) -> LRESULT {
            if (index < 0 || static_cast<size_t>(index) >= s.columns.size()) return FALSE;
            if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
                // The header counts just for the second mode. A widest text of 10 characters gives
                // 10 * 6 + 12, or 72 pixels.
                int w = width == LVSCW_AUTOSIZE_USEHEADER ? TextWidth(s.columns[static_cast<size_t>(index)].text) : 0;
                for (const auto& item : s.items) {
                    if (static_cast<size_t>(index) < item.texts.size()) {
                        w = std::max(w, TextWidth(item.texts[static_cast<size_t>(index)]));
                    }
                }
                s.columns[static_cast<size_t>(index)].width = w;
            } else {
                s.columns[static_cast<size_t>(index)].width = std::max(0, width);
            }
            return TRUE;
        });
    }
    case LVM_GETITEMCOUNT:
        return ListViews().With(hwnd, [](ListViewState& s) { return static_cast<LRESULT>(s.items.size()); });
    case LVM_INSERTITEMW: {
        auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        // Insertion makes a whole item, so a structure naming a sub-item is refused; sub-item
        // texts are set afterwards.
        if (!in || in->iSubItem != 0) return -1;
        return ListViews().With(hwnd, [&](ListViewState& s) -> LRESULT {
            LvItem item;
            StoreItem(item, *in, true);
            int at = std::clamp(in->iItem, 0, static_cast<int>(s.items.size()));
            s.items.insert(s.items.begin() + at, item);
            return at;
        });
    }
    case LVM_DELETEITEM:
        return ListViews().With(hwnd, [&](ListViewState& s) -> LRESULT {
            if (index < 0 || static_cast<size_t>(index) >= s.items.size()) return FALSE;
            s.items.erase(s.items.begin() + index);
            return TRUE;
        });
    case LVM_DELETEALLITEMS:
        ListViews().With(hwnd, [](ListViewState& s) {
            s.items.clear();
            return 0;
        });
        return TRUE;
    case LVM_SETITEMW:
    case LVM_SETITEMTEXTW: {
        auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        if (!in) return FALSE;
        // A copy, so the mask can be forced for LVM_SETITEMTEXTW without writing into the caller's
        // const structure.
        LVITEMW item = *in;
        int at = msg == LVM_SETITEMW ? in->iItem : index;
        if (msg == LVM_SETITEMTEXTW) item.mask = LVIF_TEXT;
        bool ok = ListViews().With(hwnd, [&](ListViewState& s) {
            if (at < 0 || static_cast<size_t>(at) >= s.items.size() || item.iSubItem < 0) return false;
            StoreItem(s.items[static_cast<size_t>(at)], item, false);
            return true;
        });
        // Outside the store, since SetItemState sends notifications. A refusal there doesn't
        // change the answer, which tells whether the item was found.
        if (ok && (item.mask & LVIF_STATE)) SetItemState(hwnd, at, item.state, item.stateMask);
        return ok ? TRUE : FALSE;
    }
    case LVM_GETITEMW:
    case LVM_GETITEMTEXTW: {
        auto* out = reinterpret_cast<LVITEMW*>(lParam);
        if (!out) return msg == LVM_GETITEMW ? FALSE : 0;
        int at = msg == LVM_GETITEMW ? out->iItem : index;
        if (msg == LVM_GETITEMTEXTW) out->mask = LVIF_TEXT;
        return ListViews().With(hwnd, [&](ListViewState& s) -> LRESULT {
            if (at < 0 || static_cast<size_t>(at) >= s.items.size()) return 0;
            FillItem(s.items[static_cast<size_t>(at)], *out);
            if (msg == LVM_GETITEMW) return TRUE;
            // The length of what the buffer now holds, so a text cut to fit reports its cut
            // length.
            return out->pszText && out->cchTextMax > 0 ? static_cast<LRESULT>(std::char_traits<char16_t>::length(out->pszText))
                                                       : 0;
        });
    }
    case LVM_SETITEMSTATE: {
        auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        if (!in) return FALSE;
        SetItemState(hwnd, index, in->state, in->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return ListViews().With(hwnd, [&](ListViewState& s) -> LRESULT {
            if (index < 0 || static_cast<size_t>(index) >= s.items.size()) return 0;
            return s.items[static_cast<size_t>(index)].state & static_cast<UINT>(lParam);
        });
    case LVM_GETNEXTITEM:
        return ListViews().With(hwnd, [&](ListViewState& s) { return NextItem(s, index, static_cast<UINT>(lParam)); });
    case LVM_GETSELECTEDCOUNT:
        return ListViews().With(hwnd, [](ListViewState& s) {
            return static_cast<LRESULT>(std::count_if(s.items.begin(), s.items.end(),
                                                      [](const LvItem& item) { return (item.state & LVIS_SELECTED) != 0; }));
        });
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info) return -1;
        int hit = HitItem(hwnd, info->pt);
        info->iItem = hit;
        info->iSubItem = 0;
        info->flags = hit >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        return hit;
    }
    case LVM_ENSUREVISIBLE:
        ShowListItem(hwnd, index);
        return TRUE;
    case LVM_GETTOPINDEX:
        return ListViews().With(hwnd, [](ListViewState& s) -> LRESULT { return s.top; });
    case WM_VSCROLL:
    case WM_HSCROLL:
        ScrollList(hwnd, msg == WM_VSCROLL, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return ListViews().With(hwnd, [&](ListViewState& s) -> LRESULT {
            // A mask of 0 means that lParam replaces the whole style.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            return std::exchange(s.exStyle, (s.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask));
        });
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return ListViews().Copy(hwnd).exStyle;
    case LVM_SETIMAGELIST:
    case LVM_GETIMAGELIST: {
        // Also keeps the index inside images, which has three slots; wParam is unsigned, so a
        // negative value is refused here too.
        if (wParam > LVSIL_STATE) return 0;
        return reinterpret_cast<LRESULT>(ListViews().With(hwnd, [&](ListViewState& s) -> HIMAGELIST {
            HIMAGELIST& slot = s.images[wParam];
            if (msg == LVM_GETIMAGELIST) return slot;
            return std::exchange(slot, reinterpret_cast<HIMAGELIST>(lParam));
        }));
    }
    case WM_LBUTTONDOWN:
        ClickList(hwnd, PointOf(lParam), false, (wParam & MK_CONTROL) != 0);
        return 0;
    case WM_LBUTTONDBLCLK: {
        NMITEMACTIVATE nm{};
        nm.ptAction = PointOf(lParam);
        // The selection isn't touched here; the parent learns which item was hit, or -1.
        nm.iItem = HitItem(hwnd, nm.ptAction);
        NotifyParent(hwnd, nm.hdr, NM_DBLCLK);
        return 0;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN nm{};
        nm.wVKey = static_cast<WORD>(wParam);
        NotifyParent(hwnd, nm.hdr, LVN_KEYDOWN);
        if (!IsWindow(hwnd)) return 0;
        ListViewState s = ListViews().Copy(hwnd);
        int count = static_cast<int>(s.items.size());
        // -1 when no item has the focus: Down then goes to item 0, and Up reaches -2, which the
        // clamp turns into 0.
        int focus = NextItem(s, -1, LVNI_FOCUSED);
        int next;
        switch (wParam) {
        case VK_UP: next = focus - 1; break;
        case VK_DOWN: next = focus + 1; break;
        case VK_HOME:
        case VK_PRIOR: next = 0; break;
        case VK_END:
        case VK_NEXT: next = count - 1; break;
        default: return 0;
        }
        // Must come before the clamp, whose upper bound would be -1.
        if (count == 0) return 0;
        next = std::clamp(next, 0, count - 1);
        for (int i = 0; i < count && IsWindow(hwnd); ++i) {
            if (i != next) ChangeState(hwnd, i, 0, LVIS_SELECTED);
        }
        if (IsWindow(hwnd)) SetItemState(hwnd, next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if (IsWindow(hwnd)) ShowListItem(hwnd, next);
        return 0;
    }
    case WM_NCDESTROY: {
        // The lists go with the view unless their maker keeps them.
        if (!(StyleOf(hwnd) & LVS_SHAREIMAGELISTS)) {
            // The handles are read from the record, so this has to precede Forget.
            for (HIMAGELIST list : ListViews().Copy(hwnd).images) {
                if (list) ImageList_Destroy(list);
            }
        }
        ListViews().Forget(hwnd);
        return 0;
    }
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TVM_INSERTITEMW: {
        auto* in = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        if (!in) return 0;
        return reinterpret_cast<LRESULT>(Trees().With(hwnd, [&](TreeState& s) -> HTREEITEM {
            // Root items carry a null parent, which is what the tree's walks stop at, so TVI_ROOT
            // isn't stored.
            HTREEITEM parent = in->hParent == TVI_ROOT ? nullptr : in->hParent;
            auto* siblings = SiblingsOf(s, parent);
            if (!siblings) return nullptr;
            TvNode node;
            node.parent = parent;
            StoreTvItem(node, in->item);
            // The end serves TVI_LAST, a null hInsertAfter and a sibling that isn't found.
            auto at = siblings->end();
            if (in->hInsertAfter == TVI_FIRST) {
                at = siblings->begin();
            } else if (in->hInsertAfter == TVI_SORT) {
                // Goes in front of the first sibling with a greater text, so equal texts keep
                // their order of arrival. The comparison is by character code, and the list comes
                // out sorted if it was sorted before.
                at = std::find_if(siblings->begin(), siblings->end(),
                                  [&](HTREEITEM h) { return s.nodes[h].text > node.text; });
            } else if (in->hInsertAfter != TVI_LAST && in->hInsertAfter) {
                auto after = std::find(siblings->begin(), siblings->end(), in->hInsertAfter);
                if (after != siblings->end()) at = after + 1;
            }
            // The first handle is 0x1008, and the counter only grows.
            s.nextHandle += 8;
            auto handle = reinterpret_cast<HTREEITEM>(s.nextHandle);
            siblings->insert(at, handle);
            s.nodes[handle] = node;
            return handle;
        }));
    }
    case TVM_DELETEITEM: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        // TVI_ROOT and null pass unchecked because DeleteTreeItems takes them as the whole tree.
        if (h != TVI_ROOT && h && !Trees().Copy(hwnd).nodes.count(h)) return FALSE;
        DeleteTreeItems(hwnd, h);
        return TRUE;
    }
    case TVM_GETCOUNT:
        return Trees().With(hwnd, [](TreeState& s) { return static_cast<LRESULT>(s.nodes.size()); });
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(NextOf(hwnd, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        if (wParam == TVGN_CARET) return SelectTreeItem(hwnd, h, TVC_UNKNOWN) ? TRUE : FALSE;
        if (wParam == TVGN_FIRSTVISIBLE) {
            return Trees().With(hwnd, [&](TreeState& s) -> LRESULT {
                if (!s.nodes.count(h)) return FALSE;
                s.firstVisible = h;
                return TRUE;
            });
        }
        return wParam == TVGN_DROPHILITE ? TRUE : FALSE;
    }
    case TVM_GETITEMRECT:
        return lParam && TreeItemRect(hwnd, *reinterpret_cast<RECT*>(lParam), wParam != 0) ? TRUE : FALSE;
    case TVM_SETITEMHEIGHT: {
        // -1 goes back to the height of the font's rows.
        const int height = static_cast<int>(static_cast<short>(LOWORD(wParam)));
        return Trees().With(hwnd, [&](TreeState& s) -> LRESULT {
            return std::exchange(s.itemHeight, height <= 0 ? kRowHeight : height);
        });
    }
    case TVM_GETITEMHEIGHT:
        return Trees().With(hwnd, [](TreeState& s) -> LRESULT { return s.itemHeight; });
    case WM_VSCROLL:
    case WM_HSCROLL:
        ScrollTree(hwnd, msg == WM_VSCROLL, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    case TVM_ENSUREVISIBLE:
        if (!EnsureTreeItemVisible(hwnd, reinterpret_cast<HTREEITEM>(lParam))) return FALSE;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TVM_EXPAND:
        // The program's own expanding notifies nothing, as on Windows.
        return ExpandTreeItem(hwnd, reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam) & 3, false) ? TRUE
                                                                                                                : FALSE;
    case TVM_GETITEMW: {
        auto* out = reinterpret_cast<TVITEMW*>(lParam);
        if (!out) return FALSE;
        return Trees().With(hwnd, [&](TreeState& s) -> LRESULT {
            auto it = s.nodes.find(out->hItem);
            if (it == s.nodes.end()) return FALSE;
            FillTvItem(it->second, *out);
            return TRUE;
        });
    }
    case TVM_SETITEMW: {
        auto* in = reinterpret_cast<const TVITEMW*>(lParam);
        if (!in) return FALSE;
        return Trees().With(hwnd, [&](TreeState& s) -> LRESULT {
            auto it = s.nodes.find(in->hItem);
            if (it == s.nodes.end()) return FALSE;
            StoreTvItem(it->second, *in);
            return TRUE;
        });
    }
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        HTREEITEM hit = HitTree(hwnd, PointOf(lParam));
        if (hit) SelectTreeItem(hwnd, hit, TVC_BYMOUSE);
        if (!IsWindow(hwnd)) return 0;
        NMHDR nm{};
        // Sent after the selection has been dealt with, so the handler reads the new item, and
        // sent for a click on no item too.
        NotifyParent(hwnd, nm, NM_CLICK);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        NMHDR nm{};
        if (NotifyParent(hwnd, nm, NM_DBLCLK) || !IsWindow(hwnd)) return 0;
        // Looked up after the parent has answered, as its handler may have changed the rows.
        if (HTREEITEM hit = HitTree(hwnd, PointOf(lParam))) ExpandTreeItem(hwnd, hit, TVE_TOGGLE, true);
        return 0;
    }
    case WM_RBUTTONDOWN:
        Trees().With(hwnd, [](TreeState& s) { return s.rightDown = true; });
        return 0;
    case WM_RBUTTONUP: {
        // A right click (pressed and released here) that the parent leaves alone becomes
        // WM_CONTEXTMENU at the screen point; a release alone is the default window's.
        bool clicked = Trees().With(hwnd, [](TreeState& s) { return std::exchange(s.rightDown, false); });
        if (!clicked) return CommonControlProc(hwnd, msg, wParam, lParam);
        NMHDR nm{};
        if (NotifyParent(hwnd, nm, NM_RCLICK) || !IsWindow(hwnd)) return 0;
        RECT r{};
        GetWindowRect(hwnd, &r);
        POINT pt = PointOf(lParam);
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                     MAKELPARAM(static_cast<WORD>(r.left + pt.x), static_cast<WORD>(r.top + pt.y)));
        return 0;
    }
    case WM_KEYDOWN: {
        HTREEITEM current = Trees().Copy(hwnd).selected;
        HTREEITEM next = nullptr;
        // With nothing selected, Down starts at the first root item and Up does nothing. At either
        // end next stays null and the selection holds.
        if (wParam == VK_DOWN) next = current ? NextOf(hwnd, TVGN_NEXTVISIBLE, current) : NextOf(hwnd, TVGN_ROOT, nullptr);
        if (wParam == VK_UP && current) next = NextOf(hwnd, TVGN_PREVIOUSVISIBLE, current);
        if (next) SelectTreeItem(hwnd, next, TVC_BYKEYBOARD);
        return 0;
    }
    case WM_NCDESTROY:
        Trees().Forget(hwnd);
        return 0;
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (msg) {
    case TCM_INSERTITEMW: {
        auto* in = reinterpret_cast<const TCITEMW*>(lParam);
        if (!in || index < 0) return -1;
        return Tabs().With(hwnd, [&](TabState& s) -> LRESULT {
            TabItem item;
            if (in->mask & TCIF_TEXT) item.text = TextArg(in->pszText);
            if (in->mask & TCIF_PARAM) item.param = in->lParam;
            if (in->mask & TCIF_IMAGE) item.image = in->iImage;
            int at = std::min(index, static_cast<int>(s.items.size()));
            s.items.insert(s.items.begin() + at, item);
            if (s.current < 0) {
                s.current = 0;  // the first tab is selected as it arrives
            } else if (at <= s.current) {
                // Keeps the same tab selected: with tab 2 selected, inserting at 1 or 2 makes it
                // 3.
                ++s.current;
            }
            return at;
        });
    }
    case TCM_DELETEITEM:
        return Tabs().With(hwnd, [&](TabState& s) -> LRESULT {
            if (index < 0 || static_cast<size_t>(index) >= s.items.size()) return FALSE;
            s.items.erase(s.items.begin() + index);
            if (s.current == index) {
                // No neighbour takes over the selection; the index is lowered just when the
                // deleted tab stood before the selected one.
                s.current = -1;
            } else if (s.current > index) {
                --s.current;
            }
            return TRUE;
        });
    case TCM_DELETEALLITEMS:
        Tabs().With(hwnd, [](TabState& s) {
            s.items.clear();
            return s.current = -1;
        });
        return TRUE;
    case TCM_GETITEMCOUNT:
        return Tabs().With(hwnd, [](TabState& s) { return static_cast<LRESULT>(s.items.size()); });
    case TCM_GETCURSEL:
        return Tabs().Copy(hwnd).current;
    case TCM_SETCURSEL: {
        const LRESULT before = Tabs().With(hwnd, [&](TabState& s) -> LRESULT {
            // An index out of range changes nothing and gives -1, the same answer as when no tab
            // was selected.
            if (index < 0 || static_cast<size_t>(index) >= s.items.size()) return -1;
            return std::exchange(s.current, index);
        });
        ShowSelectedTab(hwnd);
        return before;
    }
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        const KwPlatInternal::TabLayout layout = KwPlatInternal::LayoutTabs(hwnd);
        if (!r || index < 0 || static_cast<size_t>(index) >= layout.tabs.size()) return FALSE;
        *r = layout.tabs[static_cast<size_t>(index)];
        return TRUE;
    }
    case TCM_GETROWCOUNT:
        return KwPlatInternal::LayoutTabs(hwnd).rows;
    case TCM_GETITEMW:
    case TCM_SETITEMW: {
        auto* item = reinterpret_cast<TCITEMW*>(lParam);
        if (!item) return FALSE;
        return Tabs().With(hwnd, [&](TabState& s) -> LRESULT {
            if (index < 0 || static_cast<size_t>(index) >= s.items.size()) return FALSE;
            TabItem& t = s.items[static_cast<size_t>(index)];
            if (msg == TCM_SETITEMW) {
                if (item->mask & TCIF_TEXT) t.text = TextArg(item->pszText);
                if (item->mask & TCIF_PARAM) t.param = item->lParam;
                if (item->mask & TCIF_IMAGE) t.image = item->iImage;
                return TRUE;
            }
            if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
                CopyOut(t.text, item->pszText, static_cast<size_t>(item->cchTextMax));
            }
            if (item->mask & TCIF_PARAM) item->lParam = t.param;
            if (item->mask & TCIF_IMAGE) item->iImage = t.image;
            return TRUE;
        });
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        // The display area lies under the rows of tabs, inside a 4-pixel border.
        const int header = KwPlatInternal::LayoutTabs(hwnd).header;
        // wParam 0 turns the control's rectangle into the page's, anything else the reverse. With
        // a header of 23, (0, 0, 200, 100) becomes (4, 27, 196, 96).
        int sign = wParam ? -1 : 1;
        r->left += sign * 4;
        r->right -= sign * 4;
        r->top += sign * (header + 4);
        r->bottom -= sign * 4;
        return 0;
    }
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        POINT pt = PointOf(lParam);
        const KwPlatInternal::TabLayout layout = KwPlatInternal::LayoutTabs(hwnd);
        // The arrows scroll a row of tabs that does not fit by one tab.
        if (layout.arrows && (PtInRect(&layout.back, pt) || PtInRect(&layout.forward, pt))) {
            const bool back = PtInRect(&layout.back, pt) != FALSE;
            // Forward is allowed while the last tab still reaches past the area; layout is the one
            // from before the step.
            const bool more = !layout.tabs.empty() && layout.tabs.back().right > layout.area.right;
            Tabs().With(hwnd, [&](TabState& st) {
                if (back && st.first > 0) --st.first;
                if (!back && more) ++st.first;
                return st.first;
            });
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        TabState s = Tabs().Copy(hwnd);
        int hit = -1;
        for (size_t i = 0; i < layout.tabs.size(); ++i) {
            RECT shown = layout.tabs[i];
            // In a scrolled row, tabs cut off at either edge can't be clicked, nor can those
            // scrolled out of the area.
            if (layout.arrows && (shown.left < layout.area.left || shown.right > layout.area.right)) continue;
            if (PtInRect(&shown, pt)) hit = static_cast<int>(i);
        }
        if (hit < 0 || hit == s.current) return 0;
        NMHDR nm{};
        if (NotifyParent(hwnd, nm, TCN_SELCHANGING) || !IsWindow(hwnd)) return 0;
        // Stored before TCN_SELCHANGE, whose handler usually asks TCM_GETCURSEL for the new tab.
        Tabs().With(hwnd, [&](TabState& st) { return st.current = hit; });
        ShowSelectedTab(hwnd);
        NMHDR done{};
        NotifyParent(hwnd, done, TCN_SELCHANGE);
        return 0;
    }
    case WM_NCDESTROY:
        Tabs().Forget(hwnd);
        return 0;
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Cast for all messages but read just where ValidInfo has passed; kTipTextFor takes a string
    // pointer in the same lParam.
    auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
    switch (msg) {
    case TTM_ADDTOOLW: {
        if (!ValidInfo(lParam)) return FALSE;
        Tool tool;
        tool.flags = info->uFlags;
        tool.hwnd = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        tool.param = info->lParam;
        TakeText(tool, *info);
        Tips().With(hwnd, [&](TipState& s) {
            // Adding a tool that exists replaces it, so a window and id stay unique in the list
            // and lookups can stop at the first match.
            s.tools.erase(std::remove_if(s.tools.begin(), s.tools.end(), [&](const Tool& t) { return SameTool(t, *info); }),
                          s.tools.end());
            s.tools.push_back(tool);
            return 0;
        });
        return TRUE;
    }
    case TTM_DELTOOLW:
        if (!ValidInfo(lParam)) return 0;
        Tips().With(hwnd, [&](TipState& s) {
            s.tools.erase(std::remove_if(s.tools.begin(), s.tools.end(), [&](const Tool& t) { return SameTool(t, *info); }),
                          s.tools.end());
            return 0;
        });
        return 0;
    case TTM_NEWTOOLRECTW:
    case TTM_UPDATETIPTEXTW:
    case TTM_SETTOOLINFOW:
        if (!ValidInfo(lParam)) return 0;
        Tips().With(hwnd, [&](TipState& s) {
            for (Tool& t : s.tools) {
                if (!SameTool(t, *info)) continue;
                // The three messages overlap: the rectangle is taken by two, the text by two, and
                // flags and param by TTM_SETTOOLINFOW alone.
                if (msg != TTM_UPDATETIPTEXTW) t.rect = info->rect;
                if (msg != TTM_NEWTOOLRECTW) TakeText(t, *info);
                if (msg == TTM_SETTOOLINFOW) {
                    t.flags = info->uFlags;
                    t.param = info->lParam;
                }
            }
            return 0;
        });
        return 0;
    case TTM_GETTOOLINFOW:
    case TTM_GETTEXTW: {
        if (!ValidInfo(lParam)) return FALSE;
        // TTM_GETTEXTW gives the buffer's size in wParam; without one, and for TTM_GETTOOLINFOW,
        // the buffer holds 80 characters, as the documented limit of a tool's text.
        size_t room = msg == TTM_GETTEXTW && wParam ? static_cast<size_t>(wParam) : 80;
        return Tips().With(hwnd, [&](TipState& s) -> LRESULT {
            for (const Tool& t : s.tools) {
                if (!SameTool(t, *info)) continue;
                if (msg == TTM_GETTOOLINFOW) {
                    info->uFlags = t.flags;
                    info->rect = t.rect;
                    info->hinst = t.hinst;
                    info->lParam = t.param;
                }
                if (t.callback && msg == TTM_GETTOOLINFOW) {
                    info->lpszText = LPSTR_TEXTCALLBACKW;
                } else if (info->lpszText && info->lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(info->lpszText)) {
                    // Reached when lpszText is a real buffer; the marker and resource ids would
                    // not be writable addresses.
                    CopyOut(t.text, info->lpszText, room);
                }
                return TRUE;
            }
            return FALSE;
        });
    }
    case TTM_GETTOOLCOUNT:
        return Tips().With(hwnd, [](TipState& s) { return static_cast<LRESULT>(s.tools.size()); });
    case TTM_SETMAXTIPWIDTH:
        return Tips().With(hwnd, [&](TipState& s) { return std::exchange(s.maxWidth, static_cast<int>(lParam)); });
    case TTM_GETMAXTIPWIDTH:
        return Tips().Copy(hwnd).maxWidth;
    case TTM_ACTIVATE:
        Tips().With(hwnd, [&](TipState& s) { return s.active = wParam != 0; });
        return 0;
    case TTM_UPDATE:
    case TTM_POP:
        return 0;
    // wParam is the control asked about and lParam a string to fill. The first tool in order of
    // adding that covers the control wins, and the state is a copy because ResolveTip sends
    // WM_NOTIFY.
    case kTipTextFor: {
        auto* out = reinterpret_cast<std::u16string*>(lParam);
        TipState s = Tips().Copy(hwnd);
        if (!s.active || !out) return FALSE;
        for (const Tool& t : s.tools) {
            if (ToolCovers(t, reinterpret_cast<HWND>(wParam))) {
                *out = ResolveTip(hwnd, t);
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_NCDESTROY:
        Tips().Forget(hwnd);
        return 0;
    default:
        return CommonControlProc(hwnd, msg, wParam, lParam);
    }
}

int ListViewRowTop(HWND listView, int index) {
    const int top = ListViews().With(listView, [](ListViewState& s) { return s.top; });
    // Rows scrolled off above come out higher than the header's lower edge: with top 3, item 5
    // starts two rows below that edge and item 2 one row above it.
    return HeaderHeight(listView) + (index - top) * kRowHeight;
}

ListViewPaint ListViewPaintState(HWND listView) {
    ListViewPaint out;
    const ListViewState s = ListViews().Copy(listView);
    const ListGeometry g = ListGeometryOf(listView, s);
    out.header = HeaderHeight(listView);
    out.top = s.top;
    out.scrollX = s.scrollX;
    out.rowsShown = g.rows;
    out.vertical = g.vertical;
    out.horizontal = g.horizontal;
    out.columnsWidth = g.columnsWidth;
    out.viewWidth = g.viewWidth;
    for (const LvColumn& c : s.columns) out.columns.push_back({c.text, c.width});
    return out;
}

// Counts from the first row shown, so -1 means hidden in a collapsed item, scrolled off above, or
// unknown.
int TreeViewRowOf(HWND treeView, HTREEITEM item) {
    TreeState s = Trees().Copy(treeView);
    std::vector<HTREEITEM> rows = Visible(s);
    auto at = std::find(rows.begin(), rows.end(), item);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

TreePaint TreeViewPaintState(HWND treeView) {
    TreePaint out;
    // Taken first, as it also measures the texts whose widths the rows below carry.
    const TreeGeometry g = MeasuredGeometry(treeView);
    Trees().With(treeView, [&](TreeState& s) {
        std::vector<HTREEITEM> all;
        VisibleItems(s, s.roots, all);
        const auto first = std::find(all.begin(), all.end(), s.firstVisible);
        // An index into out.rows, which holds the rows above the view too.
        out.first = first == all.end() ? 0 : static_cast<int>(first - all.begin());
        out.scrollX = s.scrollX;
        out.selected = s.selected;
        // False just when something is selected but lies under a collapsed ancestor; scrolling out
        // of view doesn't count.
        out.selectedShown = !s.selected || std::find(all.begin(), all.end(), s.selected) != all.end();
        for (HTREEITEM h : all) {
            const TvNode& n = s.nodes.at(h);
            TreeRow row;
            row.item = h;
            for (HTREEITEM p = n.parent; p; p = s.nodes.at(p).parent) ++row.depth;
            row.text = n.text;
            row.state = n.state;
            row.width = n.width;
            row.height = RowHeightOf(s, h);
            out.rows.push_back(std::move(row));
        }
        return 0;
    });
    out.itemHeight = g.itemHeight;
    out.rowsShown = g.rows;
    out.vertical = g.vertical;
    out.horizontal = g.horizontal;
    out.textRight = g.textRight;
    out.textBottom = g.textBottom;
    out.widest = g.widest;
    return out;
}

bool SetTreeItemRows(HWND treeView, HTREEITEM item, int rows) {
    const bool known = Trees().With(treeView, [&](TreeState& s) {
        auto it = s.nodes.find(item);
        if (it == s.nodes.end()) return false;
        it->second.integral = std::max(1, rows);
        return true;
    });
    if (known) InvalidateRect(treeView, nullptr, TRUE);
    return known;
}

std::vector<HTREEITEM> TreeViewRows(HWND treeView) {
    TreeState s = Trees().Copy(treeView);
    std::vector<HTREEITEM> all;
    VisibleItems(s, s.roots, all);
    return all;
}

// Gives each tab a rectangle at its own index, shown or not, so callers can index layout.tabs with
// a tab's number. Clicks, scrolling to the selected tab and the size messages rely on the same
// result.
TabLayout LayoutTabs(HWND tabControl) {
    TabLayout layout;
    const TabState s = Tabs().Copy(tabControl);
    RECT client{};
    GetClientRect(tabControl, &client);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(tabControl, WM_GETFONT, 0, 0));
    if (!font || GetObjectType(font) != OBJ_FONT) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    std::vector<int> widths;
    for (const TabItem& item : s.items) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
        widths.push_back(static_cast<int>(extent.cx) + 12);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    layout.rowHeight = static_cast<int>(tm.tmHeight) + 8;
    const int right = static_cast<int>(client.right) - 2;
    layout.area = RECT{2, 0, right, 2 + layout.rowHeight};
    layout.tabs.resize(widths.size());
    if (GetWindowLongPtrW(tabControl, GWL_STYLE) & TCS_MULTILINE) {
        // Rows filled in order; with more than one, each row is stretched to the whole width and
        // the row of the selected tab comes next to the page, the others keeping their order.
        std::vector<std::pair<size_t, size_t>> rows;  // first tab, end
        int used = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            // A tab wider than the row gets a row to itself. With room for 100, widths 40, 40 and
            // 40 make rows of two and one.
            if (rows.empty() || (i > rows.back().first && used + widths[i] > right - 2)) {
                rows.push_back({i, i});
                used = 0;
            }
            rows.back().second = i + 1;
            used += widths[i];
        }
        layout.rows = static_cast<int>(rows.size());
        int selectedRow = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (s.current >= 0 && static_cast<size_t>(s.current) >= rows[r].first &&
                static_cast<size_t>(s.current) < rows[r].second) {
                selectedRow = static_cast<int>(r);
            }
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            const int n = static_cast<int>(rows.size());
            // Counts rows on from the one after the selected, so with three rows and 0 selected,
            // rows 1, 2, 0 get places 0, 1, 2. Adding 2 * n keeps the dividend from going
            // negative.
            const int place = (static_cast<int>(r) - selectedRow - 1 + 2 * n) % n;
            int width = 0;
            for (size_t i = rows[r].first; i < rows[r].second; ++i) width += widths[i];
            const int count = static_cast<int>(rows[r].second - rows[r].first);
            const int extra = n > 1 ? std::max(0, right - 2 - width) : 0;
            int x = 2;
            for (size_t i = rows[r].first; i < rows[r].second; ++i) {
                const int k = static_cast<int>(i - rows[r].first);
                // Hands out the spare pixels so that they add up exactly: 10 over three tabs gives
                // 3, 3 and 4.
                const int w = widths[i] + extra * (k + 1) / count - extra * k / count;
                layout.tabs[i] = RECT{x, 2 + place * layout.rowHeight, x + w, 2 + (place + 1) * layout.rowHeight};
                x += w;
            }
        }
        layout.header = 2 + layout.rows * layout.rowHeight;
        layout.area.bottom = layout.header;
        return layout;
    }
    layout.rows = widths.empty() ? 0 : 1;
    // One row's height is kept even when there are no tabs.
    layout.header = 2 + layout.rowHeight;
    int total = 0;
    for (int w : widths) total += w;
    int first = 0;
    if (total > right - 2) {
        // A row that does not hold every tab: two arrows at its right end scroll it.
        layout.arrows = true;
        const int size = std::min(layout.rowHeight - 4, 16);
        layout.forward = RECT{right - size, 2 + (layout.rowHeight - size) / 2, right, 2 + (layout.rowHeight + size) / 2};
        layout.back = RECT{layout.forward.left - size, layout.forward.top, layout.forward.left, layout.forward.bottom};
        layout.area.right = layout.back.left - 2;
        // The stored first may be left over from a longer row, so it is brought inside the tabs; a
        // row that fits whole ignores it.
        first = std::clamp(s.first, 0, std::max(0, static_cast<int>(widths.size()) - 1));
    }
    int x = 2;
    // Tabs before the first shown get places left of it: widths 50 and 60 with first 1 put tab 0
    // at -48 to 2 and tab 1 at 2 to 62.
    for (int i = first - 1; i >= 0; --i) x -= widths[static_cast<size_t>(i)];
    for (size_t i = 0; i < widths.size(); ++i) {
        layout.tabs[i] = RECT{x, 2, x + widths[i], 2 + layout.rowHeight};
        x += widths[i];
    }
    return layout;
}

}  // namespace KwPlatInternal
