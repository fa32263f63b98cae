// The mouse's state: where the cursor is on the screen, which buttons are down and which window
// holds the capture. Only the scripted user changes the position and the buttons.
#include <windows.h>
#include <win/mouseinput.h>

#include <mutex>

#include "window/mouseinput_internal.h"

namespace {

struct MouseState {
    std::mutex lock;
    POINT cursor{0, 0};
    bool buttons[3] = {false, false, false};  // left, right, middle
    HWND capture = nullptr;
};

MouseState& State() {
    static MouseState* state = new MouseState;  // lives as long as the process
    return *state;
}

int ButtonSlot(int vk) {
    switch (vk) {
        case VK_LBUTTON: return 0;
        case VK_RBUTTON: return 1;
        case VK_MBUTTON: return 2;
        default: return -1;
    }
}

}  // namespace

namespace KwPlatInternal {

void SetMouseButton(int vk, bool down) {
    const int slot = ButtonSlot(vk);
    if (slot < 0) return;
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.buttons[slot] = down;
}

void SetMouseCursor(POINT screen) {
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.cursor = screen;
}

void ResetMouseState() {
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.cursor = POINT{0, 0};
    s.buttons[0] = s.buttons[1] = s.buttons[2] = false;
    s.capture = nullptr;
}

}  // namespace KwPlatInternal

SHORT GetKeyState(int nVirtKey) {
    const int slot = ButtonSlot(nVirtKey);
    if (slot < 0) return 0;  // the keyboard's keys are never held between messages here
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.buttons[slot] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int vKey) { return GetKeyState(vKey); }

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    *lpPoint = s.cursor;
    return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
    KwPlatInternal::SetMouseCursor(POINT{X, Y});
    return TRUE;
}

HWND SetCapture(HWND hWnd) {
    HWND before = nullptr;
    {
        MouseState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        before = s.capture;
        s.capture = IsWindow(hWnd) ? hWnd : nullptr;
    }
    // The window that loses the capture is told, as Windows tells it.
    if (before && before != hWnd && IsWindow(before)) {
        SendMessageW(before, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    }
    return before;
}

BOOL ReleaseCapture() {
    HWND before = nullptr;
    {
        MouseState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        before = s.capture;
        s.capture = nullptr;
    }
    if (before && IsWindow(before)) SendMessageW(before, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    MouseState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.capture && !IsWindow(s.capture)) s.capture = nullptr;  // a destroyed window holds nothing
    return s.capture;
}
