// The mouse pointer and TrackMouseEvent. No pointer is drawn: the handles only name the system
// cursors, and the leave requests wait for the scripted user to move the mouse off a window.
#include <windows.h>

#include <kwplat/user.h>

#include <mutex>
#include <set>

#include "window/mousetrack.h"

namespace {

struct SystemCursor {
    WORD id;
    const char* name;
};
constexpr SystemCursor kCursors[] = {{32512, "arrow"}, {32513, "ibeam"}, {32514, "wait"}, {32649, "hand"}};

// A named system cursor's handle is its table entry: fixed for the process, never freed.
HCURSOR HandleOf(const SystemCursor& cursor) {
    return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&cursor));
}

std::mutex g_lock;
HCURSOR g_cursor = nullptr;
std::set<HWND> g_leaveRequests;

}  // namespace

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    const ULONG_PTR id = reinterpret_cast<ULONG_PTR>(lpCursorName);
    // The system's cursors are numbered below 0x10000; a module's own are not drawn.
    if (hInstance || id == 0 || id >= 0x10000) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    for (const SystemCursor& cursor : kCursors) {
        if (cursor.id == id) return HandleOf(cursor);
    }
    return reinterpret_cast<HCURSOR>(0x7C000000 + id);
}

HCURSOR SetCursor(HCURSOR hCursor) {
    std::lock_guard<std::mutex> lock(g_lock);
    HCURSOR previous = g_cursor;
    g_cursor = hCursor;
    return previous;
}

HCURSOR GetCursor(void) {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_cursor;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
    if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT) || !IsWindow(lpEventTrack->hwndTrack)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    if (lpEventTrack->dwFlags & TME_LEAVE) {
        if (lpEventTrack->dwFlags & TME_CANCEL) {
            g_leaveRequests.erase(lpEventTrack->hwndTrack);
        } else {
            g_leaveRequests.insert(lpEventTrack->hwndTrack);
        }
    }
    return TRUE;
}

namespace KwPlatInternal {

bool TakeMouseLeaveRequest(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_leaveRequests.erase(hwnd) != 0;
}

}  // namespace KwPlatInternal

namespace KwPlat {

std::string CurrentCursorName() {
    const HCURSOR current = GetCursor();
    if (!current) return "arrow";
    for (const SystemCursor& cursor : kCursors) {
        if (HandleOf(cursor) == current) return cursor.name;
    }
    return "other";
}

}  // namespace KwPlat
