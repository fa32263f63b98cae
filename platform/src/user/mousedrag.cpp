// The scripted user's left-button drags: the cursor and the button state move with the messages,
// and a window that captured the mouse gets the moves and the release wherever the cursor is.
#include <windows.h>
#include <win/metrics.h>
#include <win/mouseinput.h>

#include <kwplat/drag.h>

#include "window/mouseinput_internal.h"

namespace {

bool g_dragging = false;

bool Reachable(HWND control) {
    if (!IsWindow(control) || !IsWindowVisible(control)) return false;
    HWND desktop = GetDesktopWindow();
    for (HWND w = control; w && w != desktop; w = GetAncestor(w, GA_PARENT)) {
        if (!IsWindowEnabled(w)) return false;
    }
    return true;
}

bool Inside(HWND control, int x, int y) {
    RECT r{};
    GetClientRect(control, &r);
    return x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// The screen point of a point of the control, and the window that gets a message for it with
// the point relative to that window; null when no window gets it.
HWND Target(HWND control, int x, int y, POINT& screen, POINT& local) {
    screen = POINT{x, y};
    ClientToScreen(control, &screen);
    KwPlatInternal::SetMouseCursor(screen);
    HWND target = GetCapture();
    if (!target) target = IsWindow(control) && Inside(control, x, y) ? control : nullptr;
    local = screen;
    if (target) ScreenToClient(target, &local);
    return target;
}

}  // namespace

namespace KwPlat {

bool BeginDrag(HWND control, int x, int y) {
    if (!Reachable(control) || !Inside(control, x, y)) return false;
    POINT screen{}, local{};
    Target(control, x, y, screen, local);
    SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(1, WM_MOUSEMOVE));
    if (IsWindow(control)) SendMessageW(control, WM_MOUSEMOVE, 0, PointParam(POINT{x, y}));
    KwPlatInternal::SetMouseButton(VK_LBUTTON, true);
    g_dragging = true;
    if (IsWindow(control)) SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(POINT{x, y}));
    return true;
}

bool DragTo(HWND control, int x, int y) {
    if (!g_dragging) return false;
    POINT screen{}, local{};
    if (HWND target = Target(control, x, y, screen, local)) {
        SendMessageW(target, WM_MOUSEMOVE, MK_LBUTTON, PointParam(local));
    }
    return true;
}

bool EndDrag(HWND control, int x, int y) {
    if (!g_dragging) return false;
    POINT screen{}, local{};
    HWND target = Target(control, x, y, screen, local);
    KwPlatInternal::SetMouseButton(VK_LBUTTON, false);
    g_dragging = false;
    if (target) SendMessageW(target, WM_LBUTTONUP, 0, PointParam(local));
    return true;
}

bool Drag(HWND control, int fromX, int fromY, int toX, int toY, int steps) {
    if (!BeginDrag(control, fromX, fromY)) return false;
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        DragTo(control, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    }
    return EndDrag(control, toX, toY);
}

bool IsDragging() { return g_dragging; }

}  // namespace KwPlat
