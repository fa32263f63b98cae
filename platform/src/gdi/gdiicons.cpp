// Icons: the pictures of LoadImageW's icons drawn over a context with their transparency.
#include "gdi/gdi_internal.h"
#include "gdi/paintrecord.h"
#include "kernel/image_internal.h"

#include <windows.h>

#include <algorithm>

using namespace KwPlatInternal;

// Draws icons pixel by pixel over a context's surface, stretched by nearest-pixel sampling and
// blended by the alpha in each pixel's top byte. DrawIcon and DrawIconEx end in DrawPicture, which
// takes the pixels directly and can serve pictures that have no icon handle. It maps the corner,
// records the visible box for window contexts while paint recording is on, then writes inside the
// effective clip. The loaders at the end are thin calls of LoadImageW.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH,
                UINT diFlags) {
    ImageData icon;
    if (!hIcon || !GetImageData(hIcon, icon) || icon.width <= 0 || icon.height <= 0) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    return DrawPicture(hdc, xLeft, yTop, icon, cxWidth, cyWidth, diFlags);
}

// Only the corner goes through the context's transform; the width and height are taken as device
// pixels and are not scaled.
BOOL KwPlatInternal::DrawPicture(HDC hdc, int xLeft, int yTop, const ImageData& icon, int cxWidth, int cyWidth,
                                 UINT diFlags) {
    // The loops below index by row and column without further checks, so the array must hold width
    // * height pixels.
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.pixels.size() < static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(diFlags & DI_NORMAL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Zero or a negative size selects the picture's own size, which is how DrawIcon asks for it.
    const int width = cxWidth > 0 ? cxWidth : icon.width;
    const int height = cyWidth > 0 ? cyWidth : icon.height;
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        Surface* s = DrawSurface(dc);
        // A context without a surface counts as success with nothing drawn.
        if (!s) return TRUE;
        double dx, dy;
        LogicalToDevice(dc.attr, xLeft, yTop, dx, dy);
        RECT target{Round(dx), Round(dy), Round(dx) + width, Round(dy) + height};
        OffsetRect(&target, dc.origin.x, dc.origin.y);
        if (dc.kind == DcKind::Window && PaintRecording()) {
            // What shows of it: the bounds of its pixels that are not transparent.
            int minX = icon.width, minY = icon.height, maxX = -1, maxY = -1;
            for (int y = 0; y < icon.height; ++y) {
                for (int x = 0; x < icon.width; ++x) {
                    if (!(icon.pixels[static_cast<size_t>(y) * static_cast<size_t>(icon.width) + static_cast<size_t>(x)] >> 24)) continue;
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                }
            }
            // maxX is still -1 when each pixel is transparent, and then nothing is recorded.
            if (maxX >= 0) {
                PaintedPicture painted;
                painted.window = dc.window;
                // The near edges round down and the far edges up, so the box covers partly touched
                // pixels. With 32 columns drawn 16 wide, columns 5 to 10 give 5*16/32 = 2 and
                // (11*16+31)/32 = 6.
                painted.box = RECT{target.left + minX * width / icon.width, target.top + minY * height / icon.height,
                                   target.left + ((maxX + 1) * width + icon.width - 1) / icon.width,
                                   target.top + ((maxY + 1) * height + icon.height - 1) / icon.height};
                painted.icon = true;
                NotePaintedPicture(painted);
            }
        }
        const bool mask = (diFlags & DI_NORMAL) == DI_MASK;
        const bool image = (diFlags & DI_NORMAL) == DI_IMAGE;
        // Row and column get no other bounds check here, so these rectangles must lie within the
        // surface.
        for (const RECT& c : EffectiveClip(dc).rects) {
            RECT r;
            if (!IntersectRect(&r, &c, &target)) continue;
            for (LONG y = r.top; y < r.bottom; ++y) {
                // Row 5 of 16 reads row 10 of a 32-row icon. r lies inside target, so the result
                // stays below icon.height; 64 bits keep the product from overflowing.
                const int sy = static_cast<int>((static_cast<int64_t>(y - target.top) * icon.height) / height);
                uint32_t* row = s->Row(y);
                for (LONG x = r.left; x < r.right; ++x) {
                    const int sx = static_cast<int>((static_cast<int64_t>(x - target.left) * icon.width) / width);
                    const uint32_t p = icon.pixels[static_cast<size_t>(sy) * static_cast<size_t>(icon.width) +
                                                   static_cast<size_t>(sx)];
                    const uint32_t alpha = p >> 24;
                    if (mask) {
                        // The mask alone paints black where the icon shows and white where it is
                        // transparent.
                        row[x] = alpha ? 0 : 0x00FFFFFF;
                        continue;
                    }
                    if (image || alpha == 255) {
                        row[x] = p & 0x00FFFFFF;
                        continue;
                    }
                    // Over the picture: each channel blended by the icon's alpha.
                    const uint32_t d = row[x];
                    uint32_t out = 0;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const uint32_t a = (p >> shift) & 0xFF, b = (d >> shift) & 0xFF;
                        // Adding 127 rounds to nearest: 200 over 100 at alpha 128 gives (25600 +
                        // 12700 + 127) / 255 = 150.
                        out |= ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
                    }
                    row[x] = ToPixel(*s, PixelToColor(out));
                }
            }
        }
        return TRUE;
    });
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) { return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL); }

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
    return static_cast<HICON>(LoadImageW(hInstance, lpIconName, IMAGE_ICON, 32, 32, 0));
}

HRESULT LoadIconWithScaleDown(HINSTANCE hinst, PCWSTR pszName, int cx, int cy, HICON* phico) {
    if (!phico) return E_INVALIDARG;
    *phico = static_cast<HICON>(LoadImageW(hinst, pszName, IMAGE_ICON, cx, cy, 0));
    // The handle is written before the result is formed, so after E_FAIL the caller's variable is
    // null.
    return *phico ? S_OK : E_FAIL;
}
