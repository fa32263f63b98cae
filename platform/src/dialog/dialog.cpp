// The dialog manager: builds a window tree from a template, runs the dialog procedure through
// the dialog class, and runs the modal loop until EndDialog.
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "dialog/dlgtemplate.h"
#include "window/window_internal.h"

namespace {

// Builds dialogs from parsed templates, routes their messages to the dialog procedure and keeps
// modal ones running until they end. A map from window handle to state joins the parts: building
// adds the entry, EndDialog marks it, the modal loop polls it and WM_NCDESTROY removes it. One
// non-recursive mutex guards the map and the font cache. It has to be released before anything
// that sends a window message, because a handler may come back into these functions on the same
// thread.
struct DialogState {
    int baseX = 8;   // average character width of the dialog font, in pixels
    int baseY = 16;  // its height
    bool ended = false;
    // Means something only once ended is true; EndDialog sets both under one lock.
    INT_PTR result = 0;
    // Where the template put each control, relative to the dialog (a combo box its field), as
    // the control stood right after it was made.
    std::map<HWND, RECT> placed;
};

std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

std::map<HWND, DialogState>& Dialogs() {
    static std::map<HWND, DialogState> dialogs;
    return dialogs;
}

// Hands out a copy, so callers can go on without the lock. It is a snapshot: the modal loop has to
// ask again on each round to notice a change.
bool StateOf(HWND hwnd, DialogState& out) {
    std::lock_guard<std::mutex> lock(Lock());
    auto it = Dialogs().find(hwnd);
    if (it == Dialogs().end()) return false;
    out = it->second;
    return true;
}

// The font of a dialog template at 96 dots per inch; one font per distinct face, size, weight and
// slant lives as long as the process, as the dialog manager's shared fonts do.
HFONT FontFor(const KwPlatInternal::DialogTemplate& t) {
    static auto* fonts = new std::map<std::tuple<std::u16string, WORD, WORD, bool>, HFONT>;
    std::lock_guard<std::mutex> lock(Lock());
    // The reference points into the map, so filling slot fills the cache. If CreateFontW fails,
    // the slot stays null and the next request tries again.
    HFONT& slot = (*fonts)[{t.typeface, t.pointSize, t.weight, t.italic}];
    if (!slot) {
        // A negative height asks for the height of the characters rather than of the line cell. 8
        // points give MulDiv(8, 96, 72) = 11, so -11 is passed. A weight of 0, which plain
        // templates always have, becomes FW_NORMAL.
        slot = CreateFontW(-MulDiv(t.pointSize, 96, 72), 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                           t.typeface.c_str());
    }
    return slot;
}

int Scale(int value, int numerator, int denominator) {
    // The product is formed in 64 bits so that large coordinates do not overflow before the
    // division.
    long long v = static_cast<long long>(value) * numerator;
    // Rounds to nearest with halves away from zero, the same on both sides: 7 * 6 / 4 is 10.5 and
    // gives 11, and -7 gives -11.
    return static_cast<int>(v >= 0 ? (v + denominator / 2) / denominator : -((-v + denominator / 2) / denominator));
}

bool Messageable(HWND hwnd) {
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    // Tests the control's own style bits. IsWindowVisible would answer no for each control here,
    // as the dialog itself is still hidden while it is being built.
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

HWND FirstTabStop(HWND dialog) {
    for (HWND child : KwPlatInternal::ChildrenOf(dialog)) {
        if (Messageable(child)) return child;
    }
    return nullptr;
}

}  // namespace

namespace KwPlatInternal {

bool LoadDialogTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate& t) {
    HRSRC found = FindResourceW(instance, name, RT_DIALOG);
    if (!found) return false;
    auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
    DWORD size = SizeofResource(instance, found);
    std::string error;
    // A resource that is not found keeps the error FindResourceW left; one that is found but
    // cannot be read is reported as ERROR_INVALID_DATA.
    if (!data || !ParseDialogTemplate(data, size, t, error)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

// The order matters: create the dialog hidden, enter it in the map, attach the procedure, set the
// font, make the controls, send WM_INITDIALOG, and only then show it. The result is null if
// creation fails or if the procedure destroys the dialog during WM_INITDIALOG.
HWND BuildDialogFromTemplate(const DialogTemplate& t, HINSTANCE instance, HWND parent, DLGPROC proc, LPARAM param,
                             bool modal, bool child) {
    DialogState state;
    HFONT font = nullptr;
    if (t.hasFont) {
        font = FontFor(t);
        // The character cell of an 8-point dialog font at 96 dots per inch is 6 by 13 pixels on
        // Windows; other sizes scale with it.
        state.baseX = std::max(1, Scale(t.pointSize, 6, 8));
        state.baseY = std::max(1, Scale(t.pointSize, 13, 8));
    }
    // A horizontal unit is a quarter of baseX and a vertical one an eighth of baseY. The right and
    // bottom of the result hold width and height, not edges. With an 8-point font a 50 by 14
    // button becomes 75 by 23 pixels.
    auto toPixels = [&](short x, short y, short cx, short cy) {
        return RECT{Scale(x, state.baseX, 4), Scale(y, state.baseY, 8), Scale(cx, state.baseX, 4),
                    Scale(cy, state.baseY, 8)};
    };
    std::u16string className = u"#32770";
    if (!t.windowClass.isOrdinal && !t.windowClass.text.empty()) className = t.windowClass.text;
    RECT r = toPixels(t.x, t.y, t.cx, t.cy);
    // Visibility is held back until the controls exist and WM_INITDIALOG has run; the template's
    // own style is looked at again at the end.
    DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
    if (modal) style &= ~static_cast<DWORD>(WS_CHILD);
    // Comes after the modal case, so a dialog asked for as a child ends up with WS_CHILD even when
    // modal is also set.
    if (child) style = (style & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION)) | WS_CHILD;
    HWND dialog = CreateWindowExW(t.exStyle, className.c_str(), t.title.c_str(), style, r.left, r.top, r.right,
                                  r.bottom, parent, nullptr, instance, nullptr);
    if (!dialog) return nullptr;
    {
        std::lock_guard<std::mutex> lock(Lock());
        // The entry has to exist before the procedure can run, or an EndDialog call made during
        // WM_INITDIALOG would find no dialog.
        Dialogs()[dialog] = state;
    }
    // Attached only after creation, so the procedure does not see WM_NCCREATE or WM_CREATE. When
    // the template has a font, WM_SETFONT reaches it before WM_INITDIALOG does.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const auto& item : t.items) {
        std::u16string itemClass =
            item.windowClass.isOrdinal ? KwPlatInternal::PredefinedClassName(item.windowClass.ordinal) : item.windowClass.text;
        // A title given by number (a picture's resource id) goes to the control as 0xFFFF, id.
        WCHAR ordinalTitle[3] = {0xFFFF, static_cast<WCHAR>(item.title.ordinal), 0};
        LPCWSTR title = item.title.isOrdinal ? ordinalTitle : item.title.text.c_str();
        RECT ir = toPixels(item.x, item.y, item.cx, item.cy);
        HWND control = CreateWindowExW(
            item.exStyle, itemClass.c_str(), title, item.style | WS_CHILD, ir.left, ir.top, ir.right, ir.bottom, dialog,
            reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance,
            item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
        if (!control) {
            // With DS_NOFAILCREATE the dialog goes on without this control. Otherwise the
            // half-built dialog is destroyed, which also removes its map entry through
            // WM_NCDESTROY.
            if (t.style & DS_NOFAILCREATE) continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        RECT at{};
        RECT origin{};
        GetWindowRect(control, &at);
        GetWindowRect(dialog, &origin);
        // The offset is taken from the corner of the dialog's window, frame included, not from its
        // client area.
        OffsetRect(&at, -origin.left, -origin.top);
        // Locked anew for each control, since creating windows and setting fonts send messages and
        // must happen outside the lock.
        std::lock_guard<std::mutex> lock(Lock());
        Dialogs()[dialog].placed[control] = at;
    }
    HWND first = FirstTabStop(dialog);
    // A nonzero answer asks for the default focus. The first tab stop is looked up again because
    // the procedure may have hidden, disabled or added controls meanwhile.
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog)) {
        first = FirstTabStop(dialog);
        if (first) SetFocus(first);
    }
    if (!IsWindow(dialog)) return nullptr;
    if (t.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

}  // namespace KwPlatInternal

namespace {

HWND BuildDialog(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param, bool modal) {
    KwPlatInternal::DialogTemplate t;
    if (!KwPlatInternal::LoadDialogTemplate(instance, name, t)) return nullptr;
    return KwPlatInternal::BuildDialogFromTemplate(t, instance, parent, proc, param, modal, false);
}

}  // namespace

namespace KwPlatInternal {

// Gives the place noted at creation, even if the control has moved since. The parent is looked up
// before the lock is taken.
bool TemplatePlacement(HWND control, RECT& placed) {
    HWND dialog = GetAncestor(control, GA_PARENT);
    std::lock_guard<std::mutex> lock(Lock());
    auto it = Dialogs().find(dialog);
    if (it == Dialogs().end()) return false;
    auto at = it->second.placed.find(control);
    if (at == it->second.placed.end()) return false;
    placed = at->second;
    return true;
}

bool IsDialogEnded(HWND dialog, INT_PTR* result) {
    DialogState state;
    // A handle with no entry counts as ended, and *result is then left untouched.
    if (!StateOf(dialog, state)) return true;
    if (result) *result = state.result;
    return state.ended;
}

}  // namespace KwPlatInternal

// The dialog procedure goes first, and the switch below handles only what it leaves. A handled
// message normally returns what the procedure stored in DWLP_MSGRESULT, not its return value.
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (proc) {
        // Cleared for each message, so a procedure that handles one without storing a result
        // returns 0 and not the value of an earlier message.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        // BuildDialogFromTemplate needs the plain answer here to decide about the focus.
        if (Msg == WM_INITDIALOG) return handled;
        // The colour messages take the procedure's answer itself (a brush), as on Windows.
        if (Msg >= WM_CTLCOLORMSGBOX && Msg <= WM_CTLCOLORSTATIC && handled) return handled;
        // The procedure may have destroyed the dialog, in which case no default handling may touch
        // the handle.
        if (!IsWindow(hDlg)) return 0;
        // WM_NCDESTROY goes on to the switch even when handled; otherwise the map entry would
        // outlive the window.
        if (handled && Msg != WM_NCDESTROY) return GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
    }
    switch (Msg) {
    case WM_SETFONT:
        KwPlatInternal::SetWindowFont(hDlg, reinterpret_cast<HFONT>(wParam));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(KwPlatInternal::GetWindowFont(hDlg));
    case WM_CLOSE:
        // Closing only posts a Cancel click, so the procedure decides whether and how the dialog
        // ends.
        PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hDlg, IDCANCEL)));
        return 0;
    case WM_NCDESTROY: {
        std::lock_guard<std::mutex> lock(Lock());
        Dialogs().erase(hDlg);
        return 0;
    }
    case WM_INITDIALOG:
    case WM_COMMAND:
        return 0;
    default:
        return DefWindowProcW(hDlg, Msg, wParam, lParam);
    }
}

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    return BuildDialog(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, false);
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
    // The owner is raised to its top-level window, because disabling that one blocks input to all
    // windows inside it.
    HWND owner = hWndParent ? GetAncestor(hWndParent, GA_ROOT) : nullptr;
    // Remembers whether this call did the disabling. An owner that was already disabled, for
    // instance by an outer modal dialog, stays so afterwards.
    bool disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);
    HWND dialog = BuildDialog(hInstance, lpTemplateName, owner, lpDialogFunc, dwInitParam, true);
    // Stays -1 if the dialog cannot be built, or if the loop stops without EndDialog, as when the
    // window is destroyed or WM_QUIT arrives.
    INT_PTR result = -1;
    if (dialog) {
        ShowWindow(dialog, SW_SHOW);
        DialogState state;
        // The state is tested before the first GetMessageW, so a dialog ended during WM_INITDIALOG
        // returns without waiting. A destroyed dialog has lost its entry and ends the loop as
        // well.
        while (StateOf(dialog, state) && !state.ended) {
            MSG msg;
            BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == -1) break;
            if (got == 0) {
                PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (StateOf(dialog, state) && state.ended) result = state.result;
    }
    // The owner comes back before the dialog goes, so that it is there to take the focus.
    if (disabledOwner) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

// Marks and hides the dialog but does not destroy it; for a modal one DialogBoxParamW does that
// once its loop sees the mark. The inner block frees the lock before ShowWindow, which sends
// messages.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    {
        std::lock_guard<std::mutex> lock(Lock());
        auto it = Dialogs().find(hDlg);
        if (it == Dialogs().end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        it->second.ended = true;
        it->second.result = nResult;
    }
    ShowWindow(hDlg, SW_HIDE);
    PostMessageW(hDlg, WM_NULL, 0, 0);  // wakes the modal loop so that it sees the end
    KwPlatInternal::WakeModalLoop();     // also when a pump of the caller takes that message
    return TRUE;
}

// Converts all four edges from dialog units to pixels with the dialog's own base sizes. On failure
// the rectangle is unchanged, and the last error tells a null rectangle from a window that is no
// dialog.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
    DialogState state;
    if (!lpRect || !StateOf(hDlg, state)) {
        SetLastError(lpRect ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpRect->left = Scale(lpRect->left, state.baseX, 4);
    lpRect->right = Scale(lpRect->right, state.baseX, 4);
    lpRect->top = Scale(lpRect->top, state.baseY, 8);
    lpRect->bottom = Scale(lpRect->bottom, state.baseY, 8);
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    // A missing control gives 0, which looks the same as a control that answers 0.
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextW(item, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) {
        // The buffer is emptied when the control is missing, so a caller that ignores the count
        // does not read old text.
        if (lpString && cchMax > 0) lpString[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}
