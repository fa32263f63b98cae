// System cursors and the cursor the thread shows.
#include <windows.h>

#include <kwplat/user.h>

namespace {

struct SystemCursor {
    WORD id;
    const char* name;
};
constexpr SystemCursor kCursors[] = {{32512, "arrow"}, {32513, "ibeam"}, {32514, "wait"}, {32649, "hand"}};

// A system cursor's handle is its table entry: fixed for the process, never freed.
HCURSOR HandleOf(const SystemCursor& cursor) {
    return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&cursor));
}

thread_local HCURSOR g_current = nullptr;

}  // namespace

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    if (hInstance || !IS_INTRESOURCE(lpCursorName)) return nullptr;
    const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpCursorName));
    for (const SystemCursor& cursor : kCursors) {
        if (cursor.id == id) return HandleOf(cursor);
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor) {
    HCURSOR previous = g_current;
    g_current = hCursor;
    return previous;
}

HCURSOR GetCursor() { return g_current; }

namespace KwPlat {

std::string CurrentCursorName() {
    if (!g_current) return "arrow";
    for (const SystemCursor& cursor : kCursors) {
        if (HandleOf(cursor) == g_current) return cursor.name;
    }
    return "other";
}

}  // namespace KwPlat
