// Modal property sheets: a frame with a tab control, the pages as child dialogs made when first
// shown, OK, Cancel and Apply, and the page notifications Windows sends.
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "dialog/dlgtemplate.h"
#include "window/window_internal.h"

namespace KwPlatInternal {

// In-memory page templates of the stand-in's own hosts (PSP_DLGINDIRECT): a page's pResource is
// honoured only when it is one of these.
std::set<const DialogTemplate*>& HostPageTemplates() {
    // The set is built on first use, so a static initialiser in another source file can register a
    // template before anything here has run.
    static std::set<const DialogTemplate*> templates;
    return templates;
}

// Only the address is stored, so a host must keep the template alive until it removes it. Adding
// the same address twice leaves one entry, and a single removal then takes it out.
void RegisterHostPageTemplate(const DialogTemplate* t, bool add) {
    if (add) {
        HostPageTemplates().insert(t);
    } else {
        HostPageTemplates().erase(t);
    }
}

}  // namespace KwPlatInternal

namespace {

using KwPlatInternal::DialogTemplate;

// Pixels of the sheet frame (an 8-point dialog font: 6 by 13 pixels a character cell).
constexpr int kMargin = 7;
// Height of one row of tabs, used for the first guess at the frame's size. The tab control's own
// answer to TCM_ADJUSTRECT replaces it once the tabs are in.
constexpr int kTabHeader = 21;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kPageInset = 4;
constexpr DWORD kMultiLineTabs = 0x0200;  // TCS_MULTILINE

// MakePage hands the address of record to the page's dialog, so a Page must not move once its
// window exists. PropertySheetW therefore fills the vector completely before it shows the first
// page.
struct Page {
    PROPSHEETPAGEW record{};
    DialogTemplate dialog;
    std::u16string title;
    HWND window = nullptr;
};

// The state shared by PropertySheetW, which owns it and runs the message loop, and SheetProc,
// which changes it from inside that loop. Setting ended is what stops the loop; result is read
// only when ended is true.
struct Sheet {
    HWND window = nullptr;
    HWND tab = nullptr;
    std::vector<Page> pages;
    // Index of the visible page, or -1 until ShowPage succeeds for the first time.
    int current = -1;
    bool noApply = false;
    bool ended = false;
    INT_PTR result = 0;
    RECT pageRect{};
    bool applied = false;  // an Apply went through: the changes are saved whatever follows
};

// Finds the sheet of a frame window. The pointers are not owned: PropertySheetW adds its entry
// after the frame is built and must take it out before its Sheet is freed.
std::map<HWND, Sheet*>& Sheets() {
    static std::map<HWND, Sheet*> sheets;
    return sheets;
}

Sheet* SheetOf(HWND window) {
    auto it = Sheets().find(window);
    return it == Sheets().end() ? nullptr : it->second;
}

// Sends a page WM_NOTIFY and returns its answer. The header can live on the stack because
// SendMessageW returns only after the page has handled it. A page that was not made or is already
// destroyed answers 0, which callers take as consent.
LRESULT Notify(HWND page, UINT code, LPARAM lParam, HWND sheet) {
    if (!page || !IsWindow(page)) return 0;
    PSHNOTIFY n{};
    n.hdr.hwndFrom = sheet;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = lParam;
    return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Makes the page's window on first use and keeps it for later visits, so what the user typed
// survives a change of tab. The index is not checked here; callers pass one already in range.
bool MakePage(Sheet& sheet, int index) {
    Page& page = sheet.pages[static_cast<size_t>(index)];
    if (page.window) return true;
    page.window = KwPlatInternal::BuildDialogFromTemplate(page.dialog, page.record.hInstance, sheet.window,
                                                          page.record.pfnDlgProc,
                                                          reinterpret_cast<LPARAM>(&page.record), false, true);
    if (!page.window) return false;
    // Above the tab control, as a page lies on it.
    SetWindowPos(page.window, HWND_TOP, sheet.pageRect.left, sheet.pageRect.top,
                 sheet.pageRect.right - sheet.pageRect.left, sheet.pageRect.bottom - sheet.pageRect.top, 0);
    return true;
}

// Shows the page (made when first needed) and tells it; false when it cannot be made.
bool ShowPage(Sheet& sheet, int index) {
    if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return false;
    // The new page is made before the old one is hidden, so a failure leaves the old page visible
    // and current unchanged.
    if (!MakePage(sheet, index)) return false;
    if (sheet.current >= 0 && sheet.current != index) {
        HWND old = sheet.pages[static_cast<size_t>(sheet.current)].window;
        if (old) ShowWindow(old, SW_HIDE);
    }
    // Set before PSN_SETACTIVE goes out, so a page that asks for the current page while handling
    // it gets itself.
    sheet.current = index;
    // TCM_SETCURSEL sends neither TCN_SELCHANGING nor TCN_SELCHANGE, so this does not call back
    // into ShowPage. For the same reason the caller must already have asked the old page with
    // PSN_KILLACTIVE.
    SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    HWND window = sheet.pages[static_cast<size_t>(index)].window;
    ShowWindow(window, SW_SHOW);
    Notify(window, PSN_SETACTIVE, 0, sheet.window);
    return true;
}

HWND CurrentPage(const Sheet& sheet) {
    return sheet.current >= 0 ? sheet.pages[static_cast<size_t>(sheet.current)].window : nullptr;
}

// OK (ok true) or Apply: false when a page refused.
bool Apply(Sheet& sheet, bool ok) {
    // The visible page validates its input first; a nonzero answer stops everything before any
    // page has been told to save.
    if (Notify(CurrentPage(sheet), PSN_KILLACTIVE, 0, sheet.window) != 0) return false;
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
        HWND page = sheet.pages[i].window;
        // A page that was never shown has no window and holds no edits, so it is passed over.
        if (!page) continue;
        LRESULT answer = Notify(page, PSN_APPLY, ok ? TRUE : FALSE, sheet.window);
        // Either refusal ends the loop, and later pages are not asked. PSNRET_INVALID also brings
        // the refusing page to the front, while the other answer leaves the visible page where it
        // is.
        if (answer == PSNRET_INVALID) {
            ShowPage(sheet, static_cast<int>(i));
            return false;
        }
        if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
    }
    // With PSH_NOAPPLYNOW there is no such button and GetDlgItem returns null.
    if (HWND apply = GetDlgItem(sheet.window, IDC_PSAPPLYNOW)) EnableWindow(apply, FALSE);
    sheet.applied = true;
    return true;
}

// With ask true the visible page may keep the sheet open by a nonzero answer. PropertySheetW
// passes false when its loop has already stopped and there is nothing left to keep open.
void Cancel(Sheet& sheet, bool ask) {
    if (ask && Notify(CurrentPage(sheet), PSN_QUERYCANCEL, 0, sheet.window) != 0) return;
    for (Page& page : sheet.pages) {
        if (page.window) Notify(page.window, PSN_RESET, 0, sheet.window);
    }
    sheet.ended = true;
    // The loop may be waiting in GetMessageW and tests ended only between messages, so it has to
    // be woken.
    KwPlatInternal::WakeModalLoop();
    // Changes an Apply saved stay saved: the sheet reports them as Windows does.
    sheet.result = sheet.applied ? 1 : 0;
}

// As a dialog procedure it returns TRUE for a message it handled; the value the sender sees goes
// into DWLP_MSGRESULT. Messages that arrive before the frame is entered in Sheets() find no sheet
// and get FALSE.
INT_PTR CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Sheet* sheet = SheetOf(window);
    if (!sheet) return FALSE;
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // When a page refuses, ended stays false and the sheet remains open.
            if (Apply(*sheet, true)) {
                sheet->ended = true;
                sheet->result = 1;
                KwPlatInternal::WakeModalLoop();
            }
            return TRUE;
        case IDCANCEL:
            Cancel(*sheet, true);
            return TRUE;
        case IDC_PSAPPLYNOW:
            Apply(*sheet, false);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr || hdr->hwndFrom != sheet->tab) return FALSE;
        if (hdr->code == static_cast<UINT>(TCN_SELCHANGING)) {
            // The tab control asks before it moves. TRUE in DWLP_MSGRESULT forbids the change, so
            // a page's nonzero answer to PSN_KILLACTIVE keeps its tab selected.
            LRESULT keep = Notify(CurrentPage(*sheet), PSN_KILLACTIVE, 0, window);
            SetWindowLongPtrW(window, DWLP_MSGRESULT, keep ? TRUE : FALSE);
            return TRUE;
        }
        if (hdr->code == static_cast<UINT>(TCN_SELCHANGE)) {
            // By now the tab has moved and the old page has agreed. If the new page cannot be
            // made, the tab is set back to match the page still showing.
            int index = static_cast<int>(SendMessageW(sheet->tab, TCM_GETCURSEL, 0, 0));
            if (!ShowPage(*sheet, index)) SendMessageW(sheet->tab, TCM_SETCURSEL, static_cast<WPARAM>(sheet->current), 0);
            return TRUE;
        }
        return FALSE;
    }
    case PSM_CHANGED:
        if (HWND apply = GetDlgItem(window, IDC_PSAPPLYNOW)) EnableWindow(apply, TRUE);
        return TRUE;
    case PSM_UNCHANGED:
        if (HWND apply = GetDlgItem(window, IDC_PSAPPLYNOW)) EnableWindow(apply, FALSE);
        return TRUE;
    case PSM_GETCURRENTPAGEHWND:
        SetWindowLongPtrW(window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(CurrentPage(*sheet)));
        return TRUE;
    case PSM_GETTABCONTROL:
        SetWindowLongPtrW(window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(sheet->tab));
        return TRUE;
    case PSM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        // A change of page by message brings no TCN_SELCHANGING, so the visible page is asked here
        // instead.
        if (Notify(CurrentPage(*sheet), PSN_KILLACTIVE, 0, window) == 0) ShowPage(*sheet, index);
        SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Page size in pixels from a template's dialog units on its own font (8 points when none).
SIZE PagePixels(const DialogTemplate& t) {
    // At 8 points the character cell is (48 + 4) / 8 = 6 by (104 + 4) / 8 = 13 pixels. Four
    // horizontal units make a cell's width and eight vertical ones its height, so a page of 200 by
    // 100 units becomes 300 by 163 pixels.
    int points = t.hasFont && t.pointSize ? t.pointSize : 8;
    int baseX = std::max(1, (points * 6 + 4) / 8);
    int baseY = std::max(1, (points * 13 + 4) / 8);
    return SIZE{(t.cx * baseX + 2) / 4, (t.cy * baseY + 4) / 8};
}

HWND AddButton(HWND sheet, int id, const char16_t* text, int x, int y, HFONT font, bool defaultButton) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // For a child window the menu argument carries the control's id, which GetDlgItem looks up and
    // WM_COMMAND brings back.
    HWND button = CreateWindowExW(0, u"Button", text, style, x, y, kButtonWidth, kButtonHeight, sheet,
                                  reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    if (button && font) SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return button;
}

}  // namespace

// Returns 1 after OK, or after Cancel when an Apply had gone through, 0 after a plain Cancel, and
// -1 on failure. PSH_PROPSHEETPAGE is required because pages are read only from the ppsp array. A
// sheet without pages is accepted.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
    if (!header || header->dwSize < sizeof(PROPSHEETHEADERW) || !(header->dwFlags & PSH_PROPSHEETPAGE) ||
        (header->nPages && !header->ppsp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto sheet = std::make_unique<Sheet>();
    sheet->noApply = (header->dwFlags & PSH_NOAPPLYNOW) != 0;
    // The smallest page area in pixels; it grows to the widest and the tallest page, which may be
    // two different ones.
    SIZE largest{200, 120};
    // All templates are loaded before a window is made or the owner disabled, so an early return
    // has nothing to undo.
    for (UINT i = 0; i < header->nPages; ++i) {
        const PROPSHEETPAGEW& record = header->ppsp[i];
        Page page;
        page.record = record;
        bool loaded = false;
        if (record.dwFlags & PSP_DLGINDIRECT) {
            auto* t = static_cast<const DialogTemplate*>(record.pResource);
            // The pointer is only compared here; it is dereferenced once it has been found in the
            // set.
            if (KwPlatInternal::HostPageTemplates().count(t)) {
                page.dialog = *t;
                loaded = true;
            }
        } else {
            loaded = KwPlatInternal::LoadDialogTemplate(record.hInstance, record.pszTemplate, page.dialog);
        }
        if (!loaded) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return -1;
        }
        page.title = (record.dwFlags & PSP_USETITLE) && record.pszTitle ? record.pszTitle : page.dialog.title;
        SIZE size = PagePixels(page.dialog);
        largest.cx = std::max(largest.cx, size.cx);
        largest.cy = std::max(largest.cy, size.cy);
        sheet->pages.push_back(std::move(page));
    }

    // The frame: an empty dialog with the sheet's caption, its controls placed in pixels.
    DialogTemplate frame;
    // Without WS_VISIBLE the frame stays hidden while it is sized and filled, until ShowWindow
    // below.
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    frame.title = header->pszCaption ? header->pszCaption : u"";
    frame.hasFont = true;
    frame.pointSize = 8;
    frame.typeface = u"MS Shell Dlg";
    const int tabWidth = largest.cx + 2 * kPageInset;
    int tabHeight = largest.cy + kTabHeader + 2 * kPageInset;
    int buttonsTop = kMargin + tabHeight + kMargin;
    const int width = tabWidth + 2 * kMargin;
    int height = buttonsTop + kButtonHeight + kMargin;

    HWND owner = header->hwndParent ? GetAncestor(header->hwndParent, GA_ROOT) : nullptr;
    // Only an owner that was enabled is disabled and later enabled again, so one that was already
    // disabled stays so.
    bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);

    // The frame's procedure finds the sheet by window, so the sheet is known before its
    // WM_INITDIALOG; the window comes back from the build.
    HWND window =
        KwPlatInternal::BuildDialogFromTemplate(frame, header->hInstance, owner, &SheetProc, 0, true, false);
    INT_PTR result = -1;
    if (window) {
        sheet->window = window;
        Sheets()[window] = sheet.get();
        MoveWindow(window, 0, 0, width, height, FALSE);
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
        // The tabs in as many rows as they need, as a sheet's tab control shows them: the page and
        // the frame grow by the rows.
        sheet->tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | kMultiLineTabs, kMargin,
                                     kMargin, tabWidth, tabHeight, window, reinterpret_cast<HMENU>(0x3020), nullptr,
                                     nullptr);
        if (font) SendMessageW(sheet->tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        for (size_t i = 0; i < sheet->pages.size(); ++i) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<LPWSTR>(sheet->pages[i].title.c_str());
            SendMessageW(sheet->tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        RECT display{0, 0, tabWidth, tabHeight};
        // Turns the control's rectangle into the area left for a page; top then lies below all
        // rows of tabs. With top at 25 and a page 163 high, the control becomes 25 + 163 + 4 = 192
        // high, the buttons start at 206 and the frame is 236 high.
        SendMessageW(sheet->tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        tabHeight = display.top + largest.cy + kPageInset;
        buttonsTop = kMargin + tabHeight + kMargin;
        height = buttonsTop + kButtonHeight + kMargin;
        MoveWindow(window, 0, 0, width, height, FALSE);
        MoveWindow(sheet->tab, kMargin, kMargin, tabWidth, tabHeight, FALSE);
        // The display area is relative to the tab control, but pages are children of the frame,
        // hence the added margin.
        sheet->pageRect = RECT{kMargin + display.left, kMargin + display.top, kMargin + display.left + largest.cx,
                               kMargin + display.top + largest.cy};
        // Buttons are placed from right to left. In a frame 322 wide, Apply is at 240, Cancel at
        // 159 and OK at 78; without Apply the other two move one place to the right.
        int x = width - kMargin - kButtonWidth;
        if (!sheet->noApply) {
            HWND apply = AddButton(window, IDC_PSAPPLYNOW, u"&Apply", x, buttonsTop, font, false);
            // Nothing has changed yet; a page enables the button with PSM_CHANGED.
            EnableWindow(apply, FALSE);
            x -= kButtonWidth + kButtonGap;
        }
        AddButton(window, IDCANCEL, u"Cancel", x, buttonsTop, font, false);
        x -= kButtonWidth + kButtonGap;
        AddButton(window, IDOK, u"OK", x, buttonsTop, font, true);

        // What the platform shows for a start page past the last one is the first page.
        int start = static_cast<int>(header->nStartPage);
        if (start < 0 || start >= static_cast<int>(sheet->pages.size())) start = 0;
        ShowWindow(window, SW_SHOW);
        bool shown = sheet->pages.empty() || ShowPage(*sheet, start);
        if (shown) {
            while (!sheet->ended && IsWindow(window)) {
                MSG msg;
                BOOL got = GetMessageW(&msg, nullptr, 0, 0);
                if (got == -1) break;
                if (got == 0) {
                    // WM_QUIT is meant for the application's outer loop too, so it is posted again
                    // with its exit code.
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (sheet->ended) {
                result = sheet->result;
            } else if (IsWindow(window)) {
                // Left without OK or Cancel: closed as by Cancel, with the failure result.
                Cancel(*sheet, false);
            }
        }
    }
    // The owner is enabled before the frame goes; otherwise Windows would find it disabled and
    // could activate some other window.
    if (disabledOwner) EnableWindow(owner, TRUE);
    if (window && IsWindow(window)) DestroyWindow(window);
    // Erased after DestroyWindow, so messages sent during destruction still find the sheet, and
    // before the Sheet itself is freed on return.
    if (window) Sheets().erase(window);
    return result;
}
