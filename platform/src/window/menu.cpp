// Menus: objects of items behind HMENU values that are never reused, and popup menus answered
// by the scripted user and recorded.
#include <windows.h>

#include <kwplat/user.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/platform_internal.h"
#include "window/window_internal.h"

namespace {

// Keeps menus in one process-wide table keyed by handle, with items edited in place under its
// lock. A submenu is linked only by its handle, so the tree walks look each level up again and
// pass over a handle that is gone. Opening a popup sends WM_INITMENUPOPUP and runs the shown hook
// with the lock free, then takes the oldest queued answer, matches it against the tree, records
// the menu as it then stands and returns or posts the command. An answer must therefore be queued
// before the popup opens, or at the latest by that message's handler or the hook.
struct MenuItem {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU submenu = nullptr;
    ULONG_PTR data = 0;
    std::u16string text;
};

struct Menu {
    std::vector<MenuItem> items;
};

struct MenuAnswer {
    enum Kind { Id, Text, Dismiss } kind = Dismiss;
    UINT id = 0;
    std::u16string text;
};

struct MenuTable {
    // Recursive because locked functions call one another on the same thread: DeleteMenu holds the
    // lock while RemoveMenu takes it again.
    std::recursive_mutex lock;
    std::map<HMENU, Menu> menus;
    ULONG_PTR next = 0x20000;
    std::deque<MenuAnswer> answers;
    std::vector<KwPlat::MenuRecord> shown;
};

MenuTable& Table() {
    static MenuTable table;
    return table;
}

using Guard = std::lock_guard<std::recursive_mutex>;

HMENU NewMenu() {
    MenuTable& t = Table();
    Guard g(t.lock);
    // The counter only grows, so the first handle is 0x20004, the next 0x20008, and a stale handle
    // finds nothing instead of another menu.
    t.next += 4;
    auto h = reinterpret_cast<HMENU>(t.next);
    t.menus[h] = Menu();
    return h;
}

// The caller holds the lock. Map nodes do not move, so the pointer survives the creation of other
// menus, but not the erasing of this one.
Menu* Find(HMENU h) {
    auto it = Table().menus.find(h);
    return it == Table().menus.end() ? nullptr : &it->second;
}

// The item by position, or by command id anywhere in the menu and its sub-menus.
MenuItem* Locate(HMENU h, UINT item, bool byPosition, HMENU* owner = nullptr) {
    Menu* m = Find(h);
    if (!m) return nullptr;
    // A position counts only within this menu, while the id search below goes down into submenus.
    // The pointer returned goes into the items vector and is void after an insert or erase there.
    if (byPosition) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = h;
        return &m->items[item];
    }
    for (MenuItem& i : m->items) {
        if (!i.submenu && !(i.type & MFT_SEPARATOR) && i.id == item) {
            if (owner) *owner = h;
            return &i;
        }
        // The submenu's contents come before the item that opens it: if both carry id 7, the inner
        // item is found. In that case owner names the submenu, whose vector holds the item.
        if (i.submenu) {
            if (MenuItem* found = Locate(i.submenu, item, false, owner)) return found;
        }
        if (i.submenu && i.id == item) {
            if (owner) *owner = h;
            return &i;
        }
    }
    return nullptr;
}

// The second size is the structure without its last handle-sized member, which the code here does
// not read or write.
bool GoodSize(UINT cbSize) { return cbSize == sizeof(MENUITEMINFOW) || cbSize == sizeof(MENUITEMINFOW) - sizeof(HANDLE); }

// Fields outside the mask keep their value, so the same function fills a new item and changes an
// existing one. MIIM_TYPE sets type and text together; MIIM_FTYPE and MIIM_STRING set one each
// and, coming later, win when combined with it. A null string gives an empty text.
void Apply(MenuItem& item, const MENUITEMINFOW& mi) {
    if (mi.fMask & MIIM_TYPE) {
        item.type = mi.fType;
        item.text = (mi.fType & (MFT_SEPARATOR | MFT_BITMAP)) || !mi.dwTypeData ? std::u16string()
                                                                                : std::u16string(mi.dwTypeData);
    }
    if (mi.fMask & MIIM_FTYPE) item.type = mi.fType;
    if (mi.fMask & MIIM_STRING) item.text = mi.dwTypeData ? std::u16string(mi.dwTypeData) : std::u16string();
    if (mi.fMask & MIIM_STATE) item.state = mi.fState;
    if (mi.fMask & MIIM_ID) item.id = mi.wID;
    if (mi.fMask & MIIM_SUBMENU) item.submenu = mi.hSubMenu;
    if (mi.fMask & MIIM_DATA) item.data = mi.dwItemData;
}

std::u16string WithoutAmpersand(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the marker and keeps what follows, so "&Save && Exit" becomes "Save & Exit". An
        // ampersand at the very end has nothing to mark and stays.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

// Writes one line per item, indented two spaces per level: a grayed "Copy" with id 5 inside a
// submenu gives "  Copy #5 grayed". An item that opens a submenu shows no id, and its contents
// follow directly below it.
void Describe(HMENU h, int depth, std::vector<std::string>& out) {
    Menu* m = Find(h);
    if (!m) return;
    for (const MenuItem& i : m->items) {
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        if (i.type & MFT_SEPARATOR) {
            out.push_back(line + "----");
            continue;
        }
        line += KwPlatInternal::Utf16ToUtf8(i.text);
        if (!i.submenu) line += " #" + std::to_string(i.id);
        if (i.state & MFS_CHECKED) line += " checked";
        if (i.state & MFS_GRAYED) line += " grayed";
        out.push_back(line);
        if (i.submenu) Describe(i.submenu, depth + 1, out);
    }
}

// The command a person could choose for the answer, or 0.
UINT Choose(HMENU h, const MenuAnswer& answer) {
    Menu* m = Find(h);
    if (!m || answer.kind == MenuAnswer::Dismiss) return 0;
    for (const MenuItem& i : m->items) {
        if (i.submenu) {
            // Zero from a submenu means no match there, so the search goes on with the next item;
            // the first match in display order wins.
            if (UINT id = Choose(i.submenu, answer)) return id;
            continue;
        }
        if ((i.type & MFT_SEPARATOR) || (i.state & MFS_GRAYED)) continue;
        // Both texts lose their markers, so the answer "Open" finds "&Open". The rest must be
        // equal, including a tab and the shortcut after it.
        bool match = answer.kind == MenuAnswer::Id ? i.id == answer.id
                                                   : WithoutAmpersand(i.text) == WithoutAmpersand(answer.text);
        if (match) return i.id;
    }
    return 0;
}

void DestroyTree(HMENU h) {
    Menu* m = Find(h);
    if (!m) return;
    // The handles are copied out because erasing the menu frees its items. Erasing before
    // descending also ends the recursion when a handle turns up twice, since the second lookup
    // finds nothing.
    std::vector<HMENU> subs;
    for (const MenuItem& i : m->items) {
        if (i.submenu) subs.push_back(i.submenu);
    }
    Table().menus.erase(h);
    for (HMENU s : subs) DestroyTree(s);
}

BOOL Invalid() {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
}

}  // namespace

HMENU CreateMenu() { return NewMenu(); }

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU hMenu) {
    Guard g(Table().lock);
    if (!Find(hMenu)) return Invalid();
    DestroyTree(hMenu);
    return TRUE;
}

BOOL IsMenu(HMENU hMenu) {
    Guard g(Table().lock);
    return Find(hMenu) ? TRUE : FALSE;
}

BOOL InsertMenuItemW(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOW lpmi) {
    if (!lpmi || !GoodSize(lpmi->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard g(Table().lock);
    Menu* m = Find(hmenu);
    if (!m) return Invalid();
    // A menu that held itself would send Locate, Choose and Describe into endless recursion, so
    // its own handle is refused, as is a handle that is not in the table.
    if ((lpmi->fMask & MIIM_SUBMENU) && lpmi->hSubMenu && (lpmi->hSubMenu == hmenu || !Find(lpmi->hSubMenu))) {
        return Invalid();
    }
    // Stays the append position when the search by id below finds no match; otherwise the new item
    // goes in front of the one found.
    size_t at = m->items.size();
    if (fByPosition) {
        at = std::min<size_t>(item, m->items.size());  // a position past the end appends, as on Windows
    } else {
        for (size_t i = 0; i < m->items.size(); ++i) {
            if (m->items[i].id == item) {
                at = i;
                break;
            }
        }
    }
    // Starts from the defaults, so whatever the mask leaves out is a plain string item with state
    // 0, id 0 and no submenu.
    MenuItem entry;
    Apply(entry, *lpmi);
    m->items.insert(m->items.begin() + static_cast<long>(at), entry);
    return TRUE;
}

BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii) {
    if (!lpmii || !GoodSize(lpmii->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard g(Table().lock);
    // Checked apart from Locate, which returns null both for a bad menu and for a missing item, so
    // that the two get different error codes.
    if (!Find(hmenu)) return Invalid();
    MenuItem* i = Locate(hmenu, item, fByPosition != FALSE);
    if (!i) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    if (lpmii->fMask & (MIIM_TYPE | MIIM_FTYPE)) lpmii->fType = i->type;
    if (lpmii->fMask & MIIM_STATE) lpmii->fState = i->state;
    if (lpmii->fMask & MIIM_ID) lpmii->wID = i->id;
    if (lpmii->fMask & MIIM_SUBMENU) lpmii->hSubMenu = i->submenu;
    if (lpmii->fMask & MIIM_DATA) lpmii->dwItemData = i->data;
    if (lpmii->fMask & (MIIM_TYPE | MIIM_STRING)) {
        // The text is cut to the buffer of cch characters; cch comes back as the text's length.
        if (lpmii->dwTypeData && lpmii->cch > 0) {
            // One place is kept for the terminator: with a cch of 5 and a text of ten characters,
            // four are copied and cch comes back as 10. Without a buffer only the length is
            // reported.
            size_t n = std::min<size_t>(i->text.size(), lpmii->cch - 1);
            std::copy_n(i->text.data(), n, lpmii->dwTypeData);
            lpmii->dwTypeData[n] = 0;
        }
        lpmii->cch = static_cast<UINT>(i->text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOW lpmii) {
    if (!lpmii || !GoodSize(lpmii->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard g(Table().lock);
    if (!Find(hmenu)) return Invalid();
    MenuItem* i = Locate(hmenu, item, fByPositon != FALSE);
    if (!i) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    Apply(*i, *lpmii);
    return TRUE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    mi.fType = (uFlags & MF_SEPARATOR) ? MFT_SEPARATOR : MFT_STRING;
    // Disabled and grayed are stored as the same state, so later calls cannot tell which flag was
    // given.
    mi.fState = ((uFlags & (MF_GRAYED | MF_DISABLED)) ? MFS_GRAYED : 0) | ((uFlags & MF_CHECKED) ? MFS_CHECKED : 0);
    mi.dwTypeData = (uFlags & MF_SEPARATOR) ? nullptr : const_cast<LPWSTR>(lpNewItem);
    // For a popup the id argument carries the submenu's handle, and the item's own id stays 0.
    if (uFlags & MF_POPUP) {
        mi.fMask |= MIIM_SUBMENU;
        mi.hSubMenu = reinterpret_cast<HMENU>(uIDNewItem);
    } else {
        mi.wID = static_cast<UINT>(uIDNewItem);
    }
    // No menu reaches this position, so the insert is cut back to the end. Locking and the check
    // of the submenu handle happen there too.
    return InsertMenuItemW(hMenu, 0xFFFFFFFFu, TRUE, &mi);
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    Guard g(Table().lock);
    if (!Find(hMenu)) return Invalid();
    HMENU owner = nullptr;
    // Found by id, the item may sit in a submenu, so the erase must go to the owner's vector and
    // not to hMenu's. A submenu of the removed item stays alive under its handle.
    MenuItem* i = Locate(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0, &owner);
    if (!i) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    Menu* m = Find(owner);
    m->items.erase(m->items.begin() + (i - m->items.data()));
    return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
    Guard g(Table().lock);
    HMENU sub = nullptr;
    // The submenu handle is read first because the erase in RemoveMenu invalidates the item
    // pointer. The lock is held throughout, so the same arguments lead RemoveMenu to the same
    // item.
    if (MenuItem* i = Locate(hMenu, uPosition, (uFlags & MF_BYPOSITION) != 0)) sub = i->submenu;
    if (!RemoveMenu(hMenu, uPosition, uFlags)) return FALSE;
    if (sub) DestroyTree(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU hMenu) {
    Guard g(Table().lock);
    Menu* m = Find(hMenu);
    if (!m) {
        Invalid();
        return -1;
    }
    return static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    Guard g(Table().lock);
    MenuItem* i = nPos >= 0 ? Locate(hMenu, static_cast<UINT>(nPos), true) : nullptr;
    // The same value stands for a missing item and for one that opens a submenu.
    if (!i) return 0xFFFFFFFFu;
    return i->submenu ? 0xFFFFFFFFu : i->id;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    Guard g(Table().lock);
    MenuItem* i = nPos >= 0 ? Locate(hMenu, static_cast<UINT>(nPos), true) : nullptr;
    return i ? i->submenu : nullptr;
}

int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
    Guard g(Table().lock);
    MenuItem* i = Locate(hMenu, uIDItem, (flags & MF_BYPOSITION) != 0);
    if (!i) return 0;
    // Without a buffer the full length is returned, so a caller can size one. With a buffer the
    // result is the number copied: a cchMax of 5 gives at most 4.
    if (!lpString || cchMax <= 0) return static_cast<int>(i->text.size());
    size_t n = std::min<size_t>(i->text.size(), static_cast<size_t>(cchMax) - 1);
    std::copy_n(i->text.data(), n, lpString);
    lpString[n] = 0;
    return static_cast<int>(n);
}

DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
    Guard g(Table().lock);
    MenuItem* i = Locate(hMenu, uIDCheckItem, (uCheck & MF_BYPOSITION) != 0);
    if (!i) return 0xFFFFFFFFu;
    DWORD old = (i->state & MFS_CHECKED) ? MF_CHECKED : MF_UNCHECKED;
    // Replaces the check bit alone, so a grayed item stays grayed; the previous check state is
    // returned.
    i->state = (i->state & ~static_cast<UINT>(MFS_CHECKED)) | ((uCheck & MF_CHECKED) ? MFS_CHECKED : 0);
    return old;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    Guard g(Table().lock);
    MenuItem* i = Locate(hMenu, uIDEnableItem, (uEnable & MF_BYPOSITION) != 0);
    // Tells a missing item from the former state, which is MF_ENABLED or MF_GRAYED, the latter
    // also after MF_DISABLED.
    if (!i) return -1;
    BOOL old = (i->state & MFS_GRAYED) ? MF_GRAYED : MF_ENABLED;
    i->state = (i->state & ~static_cast<UINT>(MFS_GRAYED)) | ((uEnable & (MF_GRAYED | MF_DISABLED)) ? MFS_GRAYED : 0);
    return old;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    {
        // The lock ends with this block, before the message and the hook run foreign code. If that
        // code waited for another thread that uses menus, a lock held here would block both.
        Guard g(Table().lock);
        if (!Find(hMenu)) return Invalid();
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(uFlags & TPM_NONOTIFY)) SendMessageW(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
    KwPlat::MenuShown(hMenu);
    UINT chosen = 0;
    {
        MenuTable& t = Table();
        Guard g(t.lock);
        // A fresh answer is a dismissal, so an empty queue closes the menu without a choice
        // instead of waiting.
        MenuAnswer answer;
        if (!t.answers.empty()) {
            answer = t.answers.front();
            t.answers.pop_front();
        }
        // Looked up again because the message handler or the hook may have destroyed the menu. The
        // answer is used up even then, and the record has no items.
        chosen = Find(hMenu) ? Choose(hMenu, answer) : 0;
        KwPlat::MenuRecord record;
        record.owner = hWnd;
        record.x = x;
        record.y = y;
        record.flags = uFlags;
        Describe(hMenu, 0, record.items);
        record.chosen = chosen;
        t.shown.push_back(record);
    }
    // The caller gets the id itself, or 0 for no choice, and no WM_COMMAND follows.
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // Posted, not sent, so the command is handled from the message queue after this call. Without
    // a choice the call still succeeds.
    if (chosen) PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, void*) {
    return TrackPopupMenu(hMenu, uFlags, x, y, 0, hwnd, nullptr);
}

namespace KwPlat {

void AnswerMenu(unsigned commandId) {
    Guard g(Table().lock);
    Table().answers.push_back({MenuAnswer::Id, commandId, {}});
}

void AnswerMenuText(const std::u16string& text) {
    Guard g(Table().lock);
    Table().answers.push_back({MenuAnswer::Text, 0, text});
}

void DismissMenu() {
    Guard g(Table().lock);
    Table().answers.push_back({MenuAnswer::Dismiss, 0, {}});
}

std::vector<MenuRecord> GetMenus() {
    Guard g(Table().lock);
    return Table().shown;
}

}  // namespace KwPlat

namespace KwPlatInternal {

// Forgets the waiting answers but keeps the record of popups shown, which ClearMenuAnswers empties
// as well. Neither touches the menus.
void DropMenuAnswers() {
    Guard g(Table().lock);
    Table().answers.clear();
}

void ClearMenuAnswers() {
    Guard g(Table().lock);
    Table().answers.clear();
    Table().shown.clear();
}

}  // namespace KwPlatInternal

// Submenus count too, as each has its own entry in the table.
size_t KwPlat::CountMenus() {
    Guard g(Table().lock);
    return Table().menus.size();
}
