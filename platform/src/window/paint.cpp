// Painting: device contexts of windows on the picture of their top-level window, the windows
// waiting to be painted, the default painting of DefWindowProcW, and whole window trees rendered
// into a picture or a PNG file.
#include "gdi/gdi_internal.h"
#include "window/window_internal.h"

#include <kwplat/gdi.h>
#include <windows.h>

#include <cairo.h>

#include <algorithm>
#include <map>
#include <mutex>

using namespace KwPlatInternal;

namespace {

// A context for a window's client area, limited to what its ancestors show of it.
HDC WindowContext(HWND hWnd) {
    // No window and the desktop have no top-level picture to draw on, so they get a plain context
    // from CreateDCW.
    if (!hWnd || hWnd == GetDesktopWindow()) return CreateDCW(nullptr, nullptr, nullptr, nullptr);
    HWND root = GetAncestor(hWnd, GA_ROOT);
    RECT rootRect{}, rect{};
    if (!root || !GetWindowRect(root, &rootRect) || !GetWindowRect(hWnd, &rect)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Clipping runs in screen coordinates, one parent at a time up to the top-level window. With
    // that window at (100,100)-(300,300) and a child at (250,150)-(350,200), visible becomes
    // (250,150)-(300,200).
    RECT visible = rect;
    for (HWND w = hWnd; w && w != root; w = GetAncestor(w, GA_PARENT)) {
        RECT parentRect{};
        HWND parent = GetAncestor(w, GA_PARENT);
        if (!parent || !GetWindowRect(parent, &parentRect)) break;
        IntersectRect(&visible, &visible, &parentRect);
    }
    // The origin places the window on the picture, (150,50) in that example. Only after the
    // clipping is visible shifted to the window's own coordinates, giving (0,0)-(50,50).
    const POINT origin{rect.left - rootRect.left, rect.top - rootRect.top};
    OffsetRect(&visible, -rect.left, -rect.top);
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    SurfacePtr surface = WindowSurface(root, rootRect.right - rootRect.left, rootRect.bottom - rootRect.top);
    if (!surface) return nullptr;
    return NewWindowContext(hWnd, surface, origin, visible);
}

// Windows waiting to be painted: true when the background is to be erased first.
struct PaintState {
    std::mutex lock;
    std::map<HWND, bool> invalid;
};

// The state is allocated on first use and never deleted, so it can still be used while other
// statics are destroyed at exit.
PaintState& Pending() {
    static PaintState* state = new PaintState;
    return *state;
}

// Marks accumulate: once an erase was asked for, a later call without one does not cancel it. The
// inner block releases the lock before the recursion, because this mutex is not recursive.
void Invalidate(HWND hwnd, bool erase, bool children) {
    {
        PaintState& p = Pending();
        std::lock_guard<std::mutex> guard(p.lock);
        bool& slot = p.invalid[hwnd];
        slot = slot || erase;
    }
    if (children) {
        for (HWND child : ChildrenOf(hwnd)) Invalidate(child, erase, true);
    }
}

// Removes the mark and tells whether there was one, so one invalidation leads to at most one
// WM_PAINT from UpdateWindow.
bool TakeInvalid(HWND hwnd) {
    PaintState& p = Pending();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.invalid.erase(hwnd) > 0;
}

// Tests the window's own style bit only. PaintTree gets the effect of hidden ancestors by not
// descending below a hidden window.
bool Visible(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

// Paints a window and then its visible children from the bottom of the z-order up.
void PaintTree(HWND hwnd) {
    if (!IsWindow(hwnd) || !Visible(hwnd)) return;
    TakeInvalid(hwnd);
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    // The list is read after WM_PAINT, so children the handler made are painted too. It runs top
    // first, hence the reverse walk: siblings higher in the z-order are drawn last and cover the
    // lower ones.
    std::vector<HWND> children = ChildrenOf(hwnd);
    for (auto it = children.rbegin(); it != children.rend(); ++it) PaintTree(*it);
}

}  // namespace

HDC GetDC(HWND hWnd) { return WindowContext(hWnd); }

// The same context as GetDC gives, since a window's client area is as large as the window itself
// here (see GetClientRect).
HDC GetWindowDC(HWND hWnd) { return WindowContext(hWnd); }

// GetDC and GetWindowDC make a new context for each call, so releasing one means deleting it; the
// window is not needed for that.
int ReleaseDC(HWND, HDC hDC) { return DeleteDC(hDC) ? 1 : 0; }

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (!lpPaint) return nullptr;
    HDC hdc = WindowContext(hWnd);
    if (!hdc) return nullptr;
    // The mark is taken only once a context exists: when BeginPaint fails, the window keeps
    // waiting to be painted.
    TakeInvalid(hWnd);
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    GetClientRect(hWnd, &lpPaint->rcPaint);
    // The painter must erase the background itself (fErase TRUE) when the window answers
    // WM_ERASEBKGND with 0. The message goes out on the same context the painter then uses.
    lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint) return FALSE;
    return DeleteDC(lpPaint->hdc);
}

// The rectangle is not kept: the whole window is marked, which is why BeginPaint reports the full
// client area in rcPaint. Children are left unmarked.
BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL bErase) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Invalidate(hWnd, bErase != FALSE, false);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT*) {
    if (!IsWindow(hWnd)) return FALSE;
    TakeInvalid(hWnd);
    return TRUE;
}

// The mark is taken before visibility is tested, so a hidden window loses it without getting a
// WM_PAINT.
BOOL UpdateWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) return FALSE;
    if (TakeInvalid(hWnd) && Visible(hWnd)) SendMessageW(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT*, HRGN, UINT flags) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool children = (flags & RDW_ALLCHILDREN) != 0;
    // Validation wins over invalidation when both flags are given, and it clears the mark of this
    // window only.
    if (flags & RDW_VALIDATE) {
        TakeInvalid(hWnd);
    } else if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT)) {
        Invalidate(hWnd, (flags & RDW_ERASE) != 0, children);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (children) {
            // With children the whole visible tree is painted, marked or not; without them
            // UpdateWindow sends WM_PAINT only if a mark was waiting.
            PaintTree(hWnd);
        } else {
            UpdateWindow(hWnd);
        }
    }
    return TRUE;
}

namespace KwPlatInternal {

LRESULT DefaultPaint(HWND hwnd, UINT msg, WPARAM wParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The pair is enough to paint a plain window: BeginPaint clears the mark and sends
        // WM_ERASEBKGND, which fills the background.
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // A dialog asks itself for its brush, as the dialog manager does; other windows take the
        // face colour.
        HDC hdc = reinterpret_cast<HDC>(wParam);
        HBRUSH brush = reinterpret_cast<HBRUSH>(
            SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        // A window may answer with 0 or with a number that is no brush, so the result is checked
        // before FillRect gets it.
        if (!brush || GetObjectType(brush) != OBJ_BRUSH) brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(hdc, &client, brush);
        return 1;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
        return 0;
    }
}

// FreeTree calls this after WM_NCDESTROY, so a mark set by the last handlers is dropped as well.
void ForgetWindowPainting(HWND hwnd) {
    {
        PaintState& p = Pending();
        std::lock_guard<std::mutex> guard(p.lock);
        p.invalid.erase(hwnd);
    }
    DropWindowSurface(hwnd);
}

// Takes over both handles: the bitmap and the context are deleted on success and on failure, so
// the caller must not use them afterwards.
bool TakeBitmapPicture(HDC hdc, HBITMAP bitmap, int width, int height, KwPlat::WindowPicture& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for rows from the top down, so the first pixel of the picture is its
    // top left one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const int rows = GetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), picture.pixels.data(), &info, DIB_RGB_COLORS);
    // The top byte carries no colour and is cleared, so 0xFF336699 becomes 0x00336699 and equal
    // colours compare equal.
    for (uint32_t& p : picture.pixels) p &= 0x00FFFFFF;
    DeleteObject(bitmap);
    DeleteDC(hdc);
    return rows == height;
}

}  // namespace KwPlatInternal

namespace KwPlat {

bool RenderWindow(HWND hwnd, WindowPicture& picture) {
    HWND root = GetAncestor(hwnd, GA_ROOT);
    RECT rect{};
    if (!root || !GetWindowRect(hwnd, &rect)) return false;
    // The whole top-level window is painted; the picture is the part this window covers.
    const bool wasVisible = Visible(root);
    // The style bit is set directly instead of through ShowWindow, so the window gets no
    // WM_SHOWWINDOW for being rendered. Without the bit PaintTree would return at once. Afterwards
    // only this bit is cleared, which keeps other style changes made by the handlers.
    if (!wasVisible) SetWindowLongPtrW(root, GWL_STYLE, GetWindowLongPtrW(root, GWL_STYLE) | WS_VISIBLE);
    PaintTree(root);
    if (!wasVisible) SetWindowLongPtrW(root, GWL_STYLE, GetWindowLongPtrW(root, GWL_STYLE) & ~WS_VISIBLE);
    RECT rootRect{};
    GetWindowRect(root, &rootRect);
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    SurfacePtr surface = WindowSurface(root, rootRect.right - rootRect.left, rootRect.bottom - rootRect.top);
    if (!surface) return false;
    // Moves the rectangle from screen to picture coordinates and clips it. With the picture 200 by
    // 200 at (100,100), a window at (250,150)-(350,200) gives (150,50)-(250,100), cut to
    // (150,50)-(200,100). Nothing left means failure, with the picture argument untouched.
    RECT part = rect;
    OffsetRect(&part, -rootRect.left, -rootRect.top);
    const RECT whole{0, 0, surface->width, surface->height};
    if (!IntersectRect(&part, &part, &whole)) return false;
    picture.width = part.right - part.left;
    picture.height = part.bottom - part.top;
    picture.pixels.clear();
    picture.pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    for (LONG y = part.top; y < part.bottom; ++y) {
        const uint32_t* row = surface->Row(y);
        picture.pixels.insert(picture.pixels.end(), row + part.left, row + part.right);
    }
    return true;
}

bool SavePicturePng(const WindowPicture& picture, const std::string& hostPath) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
        return false;
    }
    // Cairo wants writable pixels and does not copy them, so the copy must outlive the surface.
    std::vector<uint32_t> copy = picture.pixels;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(copy.data()), CAIRO_FORMAT_RGB24, picture.width, picture.height,
        picture.width * 4);
    // If creating the surface failed, cairo returns a surface in an error state and the write
    // reports that error, so one check covers both steps.
    const cairo_status_t status = cairo_surface_write_to_png(surface, hostPath.c_str());
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

bool LoadPicturePng(const std::string& hostPath, WindowPicture& picture) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(hostPath.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    // Cairo may pad its rows, so the loop steps by the stride and not by width times 4.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    picture.pixels.clear();
    const bool ok = format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32;
    for (int y = 0; ok && y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        // Cairo stores ARGB32 colours premultiplied, so dropping the alpha byte gives the picture
        // as it looks on black.
        for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(row[x] & 0x00FFFFFF);
    }
    cairo_surface_destroy(surface);
    return ok;
}

bool SaveWindowPng(HWND hwnd, const std::string& hostPath) {
    WindowPicture picture;
    return RenderWindow(hwnd, picture) && SavePicturePng(picture, hostPath);
}

}  // namespace KwPlat
