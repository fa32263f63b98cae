// The layout walk: the scripted user shows every page, tab, tree item and dialog a person can
// reach from a window and the layout check looks at each (kwplat/layout.h).
#include <windows.h>

#include <kwplat/layout.h>
#include <kwplat/user.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controls/controls_internal.h"
#include "dialog/dlgtemplate.h"
#include "kernel/platform_internal.h"
#include "window/window_internal.h"

namespace {

// How deep dialogs opened from dialogs are walked; deeper ones are checked and closed.
constexpr int kMaxDepth = 4;
// The control id that marks a property sheet. SheetTabs looks for it, and a sheet tab that cannot
// be clicked is reported under it.
constexpr int kSheetTabs = 0x3020;

std::u16string ClassOf(HWND hwnd) {
    WCHAR name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::string TextOf(HWND hwnd) { return KwPlatInternal::Utf16ToUtf8(KwPlatInternal::StoredText(hwnd)); }

// Text as a person reads it on a button: mnemonic marks taken out.
std::string Shown(HWND hwnd) {
    const std::u16string text = KwPlatInternal::StoredText(hwnd);
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps the character after it: "&Save" becomes "Save" and "A&&B"
        // becomes "A&B". A single mark at the very end stays.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return KwPlatInternal::Utf16ToUtf8(out);
}

// Unlike IsWindowVisible, this looks no higher than root, whose own style still counts. A window
// that is not below root gives false.
bool Shown(HWND hwnd, HWND root) {
    for (HWND w = hwnd; w; w = GetAncestor(w, GA_PARENT)) {
        if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE)) return false;
        if (w == root) return true;
    }
    return false;
}

// Lists a parent before its children. The list is a snapshot: clicks may destroy windows in it, so
// the callers test each handle again before use.
void Below(HWND root, std::vector<HWND>& out) {
    for (HWND child : KwPlatInternal::ChildrenOf(root)) {
        out.push_back(child);
        Below(child, out);
    }
}

// Both the id and the class must fit, since a plain dialog may use the same id for something else.
// Null makes Walk treat the window as one area.
HWND SheetTabs(HWND window) {
    HWND tabs = GetDlgItem(window, kSheetTabs);
    return tabs && ClassOf(tabs) == u"SysTabControl32" ? tabs : nullptr;
}

HWND CurrentPage(HWND sheet) {
    for (HWND child : KwPlatInternal::ChildrenOf(sheet)) {
        if (ClassOf(child) == u"#32770" && IsWindowVisible(child)) return child;
    }
    return nullptr;
}

std::string TabTitle(HWND tabs, int index) {
    // Zeroed, so a failed request gives an empty title.
    WCHAR text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return KwPlatInternal::Utf16ToUtf8(text);
}

// Check boxes, radio buttons and group boxes have the class "Button" too; only the type bits tell
// them apart.
bool IsPushButton(HWND hwnd) {
    if (ClassOf(hwnd) != u"Button") return false;
    const LONG_PTR type = GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == 0x0B /* BS_OWNERDRAW */;
}

// Shows and checks one window and what opens from it. Walk goes through a sheet's tabs or takes a
// plain dialog whole, WalkArea handles trees, inner tabs and buttons, and Press clicks. A click
// that opens a modal dialog returns only after that dialog has ended; meanwhile OnWait runs inside
// the click and walks the dialog with the same Walker. The walk is therefore recursive through the
// message loop, and whoever changes contexts_, deferred_ or depth_ must put it back. Run moves the
// result out, so one Walker serves one run.
class Walker {
public:
    KwPlat::LayoutWalk Run(HWND top, const std::string& where) {
        // The handler points at this Walker, so the previous one has to be back in place before
        // the Walker goes away.
        KwPlat::WaitHandler previous = KwPlat::SetWaitHandler([this] { return OnWait(); });
        contexts_.push_back(where);
        Walk(top, where);
        contexts_.pop_back();
        KwPlat::SetWaitHandler(std::move(previous));
        return std::move(result_);
    }

private:
    void Check(HWND top, const std::string& where) {
        result_.visited.push_back(where);
        for (KwPlat::LayoutFinding& f : KwPlat::CheckLayout(top, where)) {
            const RECT& r = f.rect;
            // The key leaves out where: a finding that shows up again on another tab or tree item
            // is reported once, under the place where it was first seen.
            const std::string key = f.rule + "|" + std::to_string(f.controlId) + "|" + f.control + "|" +
                                    std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                                    "," + std::to_string(r.bottom) + "|" + f.detail;
            if (seen_.insert(key).second) result_.findings.push_back(std::move(f));
        }
    }

    // A modal loop waits: a window that appeared on top is walked (or, seen before, checked)
    // and closed; nothing new means the loop is stuck and is let go.
    bool OnWait() {
        HWND t = KwPlat::TopWindow();
        // A window still in open_ was visited before and did not close, so visiting it again would
        // not help.
        if (!t || open_.count(t)) return false;
        open_.insert(t);
        Visit(t);
        return true;
    }

    void Visit(HWND t) {
        const std::string where = contexts_.back() + " > " + TextOf(t);
        // A dialog is known by its title and the ids of the controls below it, such as
        // "Options|1|2". A second window with the same key is checked but not walked again.
        std::string key = TextOf(t);
        std::vector<HWND> all;
        Below(t, all);
        for (HWND w : all) {
            key += '|';
            key += std::to_string(GetDlgCtrlID(w));
        }
        // The depth is tested first, so a dialog met too deep is not marked as walked and can
        // still be walked in full when it turns up nearer the start.
        if (depth_ < kMaxDepth && walked_.insert(key).second) {
            ++depth_;
            contexts_.push_back(where);
            Walk(t, where);
            contexts_.pop_back();
            --depth_;
        } else {
            Check(t, where);
        }
        Close(t);
    }

    static bool Ended(HWND t) {
        if (!IsWindow(t) || !IsWindowVisible(t)) return true;
        INT_PTR result = 0;
        // A dialog may have ended while its window is still there. Sheets skip this test and go by
        // the window alone.
        return !SheetTabs(t) && KwPlatInternal::IsDialogEnded(t, &result);
    }

    // As a person leaves a dialog: Cancel, else OK, else the close box.
    void Close(HWND t) {
        // Each step is tried only if the one before left the window open.
        if (!Ended(t)) KwPlat::PressCancel(t);
        if (!Ended(t)) KwPlat::PressOk(t);
        if (!Ended(t)) SendMessageW(t, WM_CLOSE, 0, 0);
    }

    // A window that came up on top without a modal loop (a modeless dialog).
    void NoticeNewTop(HWND top) {
        // At most four windows per call, so one that keeps coming back cannot hold the walk here.
        for (int guard = 0; guard < 4; ++guard) {
            HWND now = KwPlat::TopWindow();
            if (!now || now == top || open_.count(now)) return;
            open_.insert(now);
            Visit(now);
            KwPlat::DrainMessages();
        }
    }

    void Walk(HWND top, const std::string& where) {
        if (HWND tabs = SheetTabs(top)) {
            const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
            // The buttons that act at once (Defaults, Delete) come after every page was seen, so
            // that what they change does not keep the walk from the pages after theirs.
            std::vector<Deferred> deferred;
            // Pressing a button on a page can open another sheet, whose Walk runs inside this one.
            // The old pointer is kept because deferred_ refers to a local list.
            std::vector<Deferred>* outer = deferred_;
            deferred_ = &deferred;
            // A button pressed on an earlier page may have closed the sheet.
            for (int i = 0; i < count && IsWindow(top); ++i) {
                tab_ = i;
                const std::string title = TabTitle(tabs, i);
                if (!KwPlat::Pick(tabs, i)) {
                    KwPlat::LayoutFinding f;
                    f.where = where;
                    f.controlId = kSheetTabs;
                    f.control = "SysTabControl32";
                    f.rule = "unreachable";
                    f.detail = "the tab \"" + title + "\" cannot be clicked";
                    result_.findings.push_back(f);
                    continue;
                }
                KwPlat::DrainMessages();
                // The sheet may keep the user on the page (a setting asks to be completed first):
                // then the page asked for is not shown and there is nothing of it to check.
                if (SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != i) continue;
                if (HWND page = CurrentPage(top)) WalkArea(top, page, where + " > " + title);
            }
            // Put back before the presses, so nothing is added to the local list while the loop
            // runs over it.
            deferred_ = outer;
            for (const Deferred& d : deferred) {
                if (!IsWindow(top) || !IsWindowVisible(top)) break;
                // An earlier press may have changed the page, so the button's own tab is brought
                // back first. If the sheet refuses, the button is left out.
                if (SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != d.tab) {
                    KwPlat::Pick(tabs, d.tab);
                    KwPlat::DrainMessages();
                    if (SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != d.tab) continue;
                }
                // Earlier presses may also have destroyed, hidden or disabled this button.
                if (!IsWindow(d.button) || !IsWindowVisible(d.button) || !IsWindowEnabled(d.button)) continue;
                contexts_.push_back(d.context);
                Press(top, d.button, d.where);
                contexts_.pop_back();
            }
            return;
        }
        std::vector<Deferred>* outer = deferred_;
        // Null makes WalkButtons press at once, as there are no later pages to protect. An outer
        // sheet that is still collecting gets its list back afterwards.
        deferred_ = nullptr;
        WalkArea(top, top, where);
        deferred_ = outer;
    }

    // Goes by the Windows custom that a caption such as "Browse..." promises a dialog. Only three
    // plain dots count, and Shown has already removed the mnemonic marks.
    static bool OpensSomething(HWND button) {
        const std::string text = Shown(button);
        return text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0;
    }

    // Checks the whole window top but looks for controls only below area, which on a sheet is the
    // current page; the sheet's own tabs and buttons stay out.
    void WalkArea(HWND top, HWND area, const std::string& where) {
        contexts_.push_back(where);
        Check(top, where);
        std::vector<HWND> all;
        Below(area, all);
        for (HWND w : all) {
            if (IsWindow(w) && ClassOf(w) == u"SysTreeView32" && Shown(w, area)) WalkTree(top, area, w, where);
        }
        for (HWND w : all) {
            if (!IsWindow(w) || ClassOf(w) != u"SysTabControl32" || !Shown(w, area) || !IsWindowEnabled(w)) continue;
            const int count = static_cast<int>(SendMessageW(w, TCM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < count && IsWindow(w); ++i) {
                const std::string tabWhere = where + " > " + TabTitle(w, i);
                // A failed click does not matter if the tab is already the selected one.
                if (!KwPlat::Pick(w, i) && SendMessageW(w, TCM_GETCURSEL, 0, 0) != i) {
                    KwPlat::LayoutFinding f;
                    f.where = where;
                    f.controlId = GetDlgCtrlID(w);
                    f.control = "SysTabControl32";
                    f.rule = "unreachable";
                    f.detail = "the tab \"" + TabTitle(w, i) + "\" cannot be clicked";
                    result_.findings.push_back(f);
                    continue;
                }
                KwPlat::DrainMessages();
                contexts_.push_back(tabWhere);
                Check(top, tabWhere);
                // Buttons outside the inner tabs are met again on each of them, but clicked_ lets
                // them through only once.
                WalkButtons(top, area, tabWhere);
                contexts_.pop_back();
            }
        }
        WalkButtons(top, area, where);
        contexts_.pop_back();
    }

    // Every push button a person can press, once; a button that drops a menu has each of the
    // menu's entries tried in turn.
    void WalkButtons(HWND top, HWND area, const std::string& where) {
        std::vector<HWND> all;
        Below(area, all);
        // Those that open something first: the others may change what the first ones show.
        std::stable_partition(all.begin(), all.end(), [](HWND b) { return OpensSomething(b); });
        for (HWND b : all) {
            if (!IsWindow(top) || !IsWindowVisible(top)) return;
            if (!IsWindow(b) || !IsPushButton(b) || !Shown(b, area)) continue;
            const int id = GetDlgCtrlID(b);
            // OK and Cancel would end the window in the middle of its walk; Close uses them when
            // the walk is over.
            if (id == IDOK || id == IDCANCEL || id == IDC_PSAPPLYNOW) continue;
            // The caption is part of the key, so a button that changes its text is pressed once
            // more under the new one. Marking comes before the deferral, so a button is not put
            // off twice.
            if (!clicked_.insert(std::to_string(reinterpret_cast<uintptr_t>(b)) + Shown(b)).second) continue;
            if (deferred_ && !OpensSomething(b)) {
                deferred_->push_back(Deferred{tab_, b, where, contexts_.back()});
                continue;
            }
            Press(top, b, where);
        }
    }

    void Press(HWND top, HWND button, const std::string& where) {
        contexts_.push_back(where + " > [" + Shown(button) + "]");
        // One more record after the click means that the button dropped a menu.
        const size_t menusBefore = KwPlat::GetMenus().size();
        if (KwPlat::Click(button)) {
            KwPlat::DrainMessages();
            Settle(top);
            // A copy, so the loop over its items stays valid while further clicks record more
            // menus.
            const std::vector<KwPlat::MenuRecord> menus = KwPlat::GetMenus();
            if (menus.size() > menusBefore) {
                for (const std::string& line : menus.back().items) {
                    const size_t hash = line.rfind(" #");
                    if (line.empty() || line[0] == ' ' || hash == std::string::npos || line.find(" grayed") != std::string::npos) {
                        continue;
                    }
                    // In "Copy #120" hash is 4, so the number is read from index 6 and gives 120,
                    // while the first four characters name the entry. rfind lets the entry's own
                    // text contain " #".
                    const unsigned command = static_cast<unsigned>(std::strtoul(line.c_str() + hash + 2, nullptr, 10));
                    if (!IsWindow(button) || !IsWindowVisible(top)) break;
                    KwPlatInternal::DropMenuAnswers();
                    // The answer must be ready before the click, because the menu opens and waits
                    // inside it.
                    KwPlat::AnswerMenu(command);
                    contexts_.back() = where + " > [" + Shown(button) + "] " + line.substr(0, hash);
                    if (KwPlat::Click(button)) {
                        KwPlat::DrainMessages();
                        Settle(top);
                    }
                    // If no menu came up, the answer would otherwise be left for some later menu.
                    KwPlatInternal::DropMenuAnswers();
                }
            }
        }
        contexts_.pop_back();
    }

    void Settle(HWND top) {
        NoticeNewTop(top);
        // Handles of destroyed windows are dropped, since a new window that got the same value
        // would be taken for one already visited.
        for (auto it = open_.begin(); it != open_.end();) it = IsWindow(*it) ? std::next(it) : open_.erase(it);
    }

    // Every item of a tree, selected as a person clicks it; each new set of controls the page
    // shows for an item is checked, and each new push button it shows is pressed.
    void WalkTree(HWND top, HWND area, HWND tree, const std::string& where) {
        HWND parent = GetAncestor(tree, GA_PARENT);
        for (size_t i = 0;; ++i) {
            if (!IsWindow(tree) || !IsWindowVisible(top)) return;
            // Read again for each item, because a click may open or close branches and so change
            // the rows.
            const std::vector<HTREEITEM> rows = KwPlatInternal::TreeViewRows(tree);
            if (i >= rows.size()) return;
            // Scrolled to and clicked, as a person would.
            SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(rows[i]));
            RECT r{};
            // TVM_GETITEMRECT expects the item's handle at the start of the rectangle that it then
            // fills.
            std::memcpy(&r, &rows[i], sizeof rows[i]);
            if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)) ||
                !KwPlat::ClickAt(tree, 8, (r.top + r.bottom) / 2)) {
                continue;
            }
            KwPlat::DrainMessages();
            Settle(top);
            if (!IsWindow(tree)) return;
            WCHAR text[512] = {};
            TVITEMW item{};
            item.mask = TVIF_TEXT | TVIF_HANDLE;
            // Asks for the selected item instead of using rows[i], so the place names what the
            // tree really shows after the click.
            item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
            item.pszText = text;
            item.cchTextMax = 512;
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            const std::string itemWhere = where + " > \"" + KwPlatInternal::Utf16ToUtf8(text) + "\"";
            std::string signature;
            std::vector<HWND> buttons;
            for (HWND sibling : KwPlatInternal::ChildrenOf(parent)) {
                if (sibling == tree || !IsWindowVisible(sibling)) continue;
                // Visible siblings with their state, such as "1001+1002-" for one enabled and one
                // disabled control. Items that show the same set are checked once, and signatures_
                // lasts for the whole walk.
                signature += std::to_string(GetDlgCtrlID(sibling)) + (IsWindowEnabled(sibling) ? "+" : "-");
                if (IsPushButton(sibling) && IsWindowEnabled(sibling)) buttons.push_back(sibling);
            }
            if (signatures_.insert(signature).second) Check(top, itemWhere);
            for (HWND b : buttons) {
                const int id = GetDlgCtrlID(b);
                if (id == IDOK || id == IDCANCEL || id == IDC_PSAPPLYNOW) continue;
                if (!clicked_.insert(std::to_string(reinterpret_cast<uintptr_t>(b)) + Shown(b)).second) continue;
                // Pressed at once even on a sheet, since the button may be there only while this
                // item is selected.
                Press(top, b, itemWhere);
            }
            (void)area;
        }
    }

    // A button put off until the pages were seen. The strings are copies, as contexts_ has moved
    // on by then.
    struct Deferred {
        int tab;
        HWND button;
        std::string where;
        std::string context;
    };

    KwPlat::LayoutWalk result_;
    std::vector<Deferred>* deferred_ = nullptr;
    int tab_ = 0;
    std::set<std::string> seen_;
    std::set<std::string> walked_;
    std::set<std::string> clicked_;
    std::set<std::string> signatures_;
    std::set<HWND> open_;
    std::vector<std::string> contexts_;
    int depth_ = 0;
};

}  // namespace

namespace KwPlat {

LayoutWalk WalkLayout(HWND top, const std::string& where) {
    // Without a window the result is empty, with no place visited. Each call makes a new Walker,
    // so nothing seen or clicked carries over from an earlier one.
    if (!IsWindow(top)) return {};
    return Walker().Run(top, where);
}

}  // namespace KwPlat
