// Painting: device contexts of windows on the picture of their top-level window.
#include "gdi/gdi_internal.h"
#include "window/window_internal.h"

#include <windows.h>

using namespace KwPlatInternal;

namespace {

// A context for a window's client area, limited to what its ancestors show of it.
HDC WindowContext(HWND hWnd) {
    if (!hWnd || hWnd == GetDesktopWindow()) return CreateDCW(nullptr, nullptr, nullptr, nullptr);
    HWND root = GetAncestor(hWnd, GA_ROOT);
    RECT rootRect{}, rect{};
    if (!root || !GetWindowRect(root, &rootRect) || !GetWindowRect(hWnd, &rect)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    RECT visible = rect;
    for (HWND w = hWnd; w && w != root; w = GetAncestor(w, GA_PARENT)) {
        RECT parentRect{};
        HWND parent = GetAncestor(w, GA_PARENT);
        if (!parent || !GetWindowRect(parent, &parentRect)) break;
        IntersectRect(&visible, &visible, &parentRect);
    }
    const POINT origin{rect.left - rootRect.left, rect.top - rootRect.top};
    OffsetRect(&visible, -rect.left, -rect.top);
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    SurfacePtr surface = WindowSurface(root, rootRect.right - rootRect.left, rootRect.bottom - rootRect.top);
    if (!surface) return nullptr;
    return NewWindowContext(hWnd, surface, origin, visible);
}

}  // namespace

HDC GetDC(HWND hWnd) { return WindowContext(hWnd); }

HDC GetWindowDC(HWND hWnd) { return WindowContext(hWnd); }

int ReleaseDC(HWND, HDC hDC) { return DeleteDC(hDC) ? 1 : 0; }

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (!lpPaint) return nullptr;
    HDC hdc = WindowContext(hWnd);
    if (!hdc) return nullptr;
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    GetClientRect(hWnd, &lpPaint->rcPaint);
    lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint) return FALSE;
    return DeleteDC(lpPaint->hdc);
}
