// Blits with ternary raster operations, DIBs (checked against what they claim) and palettes.
#include "gdi/gdi_internal.h"
#include "gdi/paintrecord.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace KwPlatInternal;

namespace {

// The ternary raster operation of a ROP code: bit i of the result table is set for the
// combination (pattern bit 2, source bit 1, destination bit 0) of i.
uint32_t ApplyRop(BYTE rop3, uint32_t p, uint32_t s, uint32_t d) {
    // The shortcuts agree with the general loop below. The cases that invert the source mask the
    // result back to 24 bits, because ~ would also set the unused top byte.
    switch (rop3) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x33: return ~s & 0x00FFFFFF;
    case 0xBB: return (~s | d) & 0x00FFFFFF;
    case 0xF0: return p;
    default: break;
    }
    // Each set bit i of the code adds one product of the operands or their complements, and the
    // products are ORed together. For 0x5A the bits 1, 3, 4 and 6 are set, which comes to p ^ d
    // whatever s is.
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((rop3 >> i) & 1)) continue;
        out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return out & 0x00FFFFFF;
}

// Shifting by 2 lines up each table entry for source 0 with its partner for source 1, and 0x33
// keeps the entries 0, 1, 4 and 5. If no pair differs, the source has no influence: 0xF0 gives
// 0xCC & 0x33 = 0.
bool RopUsesSource(BYTE rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
// The same comparison for the pattern, whose partner entries lie 4 apart. For 0xCC it gives 0xC0 &
// 0x0F = 0, so a plain copy needs no brush.
bool RopUsesPattern(BYTE rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }

// The surface is borrowed, not owned: whoever fills this in has to keep the surface alive until
// Blit returns.
struct BlitSource {
    const Surface* surface = nullptr;
    COLORREF bkColor = 0;  // the source context's background colour (colour to monochrome)
    // Source rectangle in surface pixels, possibly mirrored (negative sizes).
    double x = 0, y = 0, w = 0, h = 0;
};

// Whether the source rectangle is one colour inside its edge (at least 8 by 8 pixels of it, within
// a frame one pixel wide): a placeholder in place of a picture rather than a picture.
bool PlainPicture(const BlitSource& src) {
    const Surface& surface = *src.surface;
    // The edges are rounded outward, limited to the surface and then drawn in by one pixel. Taking
    // min and max of both ends makes a mirrored rectangle work too. A source 10 wide at x 0 gives
    // left 1 and right 9, just the 8 columns required; one 9 wide gives 7 and is never plain.
    const int left = std::max(0, static_cast<int>(std::floor(std::min(src.x, src.x + src.w)))) + 1;
    const int right = std::min(surface.width, static_cast<int>(std::ceil(std::max(src.x, src.x + src.w)))) - 1;
    const int top = std::max(0, static_cast<int>(std::floor(std::min(src.y, src.y + src.h)))) + 1;
    const int bottom = std::min(surface.height, static_cast<int>(std::ceil(std::max(src.y, src.y + src.h)))) - 1;
    // This has to come before the first pixel is read: a source rectangle lying outside the
    // surface ends up with right below left, and its index would be out of range.
    if (right - left < 8 || bottom - top < 8) return false;
    const uint32_t first = surface.pixels[static_cast<size_t>(top) * static_cast<size_t>(surface.width) + left];
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = surface.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(surface.width);
        if (std::any_of(row + left, row + right, [first](uint32_t pixel) { return pixel != first; })) return false;
    }
    return true;
}

// Copies `src` (already in surface pixels) onto the destination rectangle (device units).
BOOL Blit(DcState& dest, RECT target, const BlitSource* src, DWORD rop) {
    // The operation sits in bits 16 to 23 of the code, so SRCCOPY (0x00CC0020) yields 0xCC. `src`
    // may be null only when the operation does not use the source, which StretchBetween makes sure
    // of.
    const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
    Surface* d = DrawSurface(dest);
    // With nothing to draw on the call still succeeds, and no painted picture is noted for it.
    if (!d || d->unpainted) return TRUE;
    uint32_t pattern = 0;
    if (RopUsesPattern(rop3)) {
        GdiObject* brush = FindObject(dest.attr.brush);
        // The pattern operand is one pixel value for the entire blit. A missing or null brush
        // counts as 0, which is black.
        pattern = brush && brush->brushStyle != BS_NULL ? ToPixel(*d, BrushColor(dest, *brush)) : 0;
    }
    // A mirrored target is turned upright, since clipping and the pixel loops need left < right
    // and top < bottom. The flags remember the mirroring, and the loops below apply it to the
    // target index instead.
    const bool flipX = target.right < target.left, flipY = target.bottom < target.top;
    if (flipX) std::swap(target.left, target.right);
    if (flipY) std::swap(target.top, target.bottom);
    const LONG width = target.right - target.left, height = target.bottom - target.top;
    if (width <= 0 || height <= 0) return TRUE;
    // A source on the same picture is read from a copy, so that overlapping blits work.
    std::vector<uint32_t> copy;
    const uint32_t* srcPixels = nullptr;
    if (src) {
        if (src->surface == d) {
            copy = d->pixels;
            srcPixels = copy.data();
        } else {
            srcPixels = src->surface->pixels.data();
        }
    }
    // Both are worked out once here for the monochrome to colour case: a 0 pixel of the source
    // takes the text colour of the destination, any other its background colour.
    const uint32_t destText = ToPixel(*d, dest.attr.textColor);
    const uint32_t destBk = ToPixel(*d, dest.attr.bkColor);
    RECT placed = target;
    // `target` is relative to the context, while the clip rectangles and rows count from the
    // corner of the surface, so the origin is added once here.
    OffsetRect(&placed, dest.origin.x, dest.origin.y);
    // Only window contexts are noted. The box is the whole target before clipping, so it can be
    // larger than what gets painted.
    if (src && dest.kind == DcKind::Window) {
        PaintedPicture painted;
        painted.window = dest.window;
        painted.box = placed;
        painted.plain = PlainPicture(*src);
        NotePaintedPicture(painted);
    }
    // Shrinking in HALFTONE mode averages every source pixel a target pixel covers, so that a
    // thin line stays a (fainter) line instead of breaking into dots.
    const bool average = src && dest.attr.stretchMode == HALFTONE && !src->surface->mono && !d->mono &&
                         (std::fabs(src->w) > width || std::fabs(src->h) > height);
    // The source span [first, last) that target pixel t of n covers along one axis.
    auto span = [](double start, double size, LONG n, LONG t, LONG limit, LONG& first, LONG& last) {
        // Pixel t covers the source from start + t * size / n to the same with t + 1, rounded
        // outward. Shrinking 10 source pixels to 4, t = 1 covers 2.5 to 5 and so takes the pixels
        // 2, 3 and 4; pixel 2 also counts for t = 0. A negative size swaps a and b, hence min and
        // max.
        const double a = start + t * size / n, b = start + (t + 1) * size / n;
        first = std::max<LONG>(0, static_cast<LONG>(std::floor(std::min(a, b))));
        last = std::min<LONG>(limit, static_cast<LONG>(std::ceil(std::max(a, b))));
        // A span that the limits made empty still gets one pixel. It may then start at the limit
        // itself, which is why the loops in `averaged` check against the surface size again.
        if (last <= first) last = first + 1;
    };
    auto averaged = [&](LONG tx, LONG ty) -> uint32_t {
        LONG x0, x1, y0, y1;
        span(src->x, src->w, width, tx, src->surface->width, x0, x1);
        span(src->y, src->h, height, ty, src->surface->height, y0, y1);
        // The channels are summed apart, so that no carry runs from one into the next.
        uint64_t sum[3] = {0, 0, 0}, count = 0;
        for (LONG sy = y0; sy < y1 && sy < src->surface->height; ++sy) {
            for (LONG sx = x0; sx < x1 && sx < src->surface->width; ++sx) {
                const uint32_t p = srcPixels[static_cast<size_t>(sy) * static_cast<size_t>(src->surface->width) +
                                             static_cast<size_t>(sx)];
                for (int k = 0; k < 3; ++k) sum[k] += (p >> (8 * k)) & 0xFF;
                ++count;
            }
        }
        if (!count) return 0;
        uint32_t out = 0;
        // Half the count is added to round to the nearest value: a sum of 255 over 2 pixels gives
        // (255 + 1) / 2 = 128. The mean cannot pass 255, so the channels stay in their own bytes.
        for (int k = 0; k < 3; ++k) out |= static_cast<uint32_t>((sum[k] + count / 2) / count) << (8 * k);
        return out;
    };
    for (const RECT& c : EffectiveClip(dest).rects) {
        RECT r;
        if (!IntersectRect(&r, &c, &placed)) continue;
        for (LONG y = r.top; y < r.bottom; ++y) {
            uint32_t* row = d->Row(y);
            LONG sy = 0;
            LONG ty = 0;
            if (src) {
                ty = y - placed.top;
                if (flipY) ty = height - 1 - ty;
                // Rows are sampled at the centre of the target pixel. Stretching 2 rows to 4 gives
                // 0.25, 0.75, 1.25 and 1.75, so rows 0, 0, 1, 1. The half also matters for
                // mirrored sources: with y = 4, h = -4 and height 4 the first row is 3.5, so row
                // 3, where 4 would lie outside.
                const double fy = src->y + (ty + 0.5) * src->h / height;
                sy = static_cast<LONG>(std::floor(fy));
                // A target row with no source row behind it is left as it was, not painted black.
                if (sy < 0 || sy >= src->surface->height) continue;
            }
            for (LONG x = r.left; x < r.right; ++x) {
                uint32_t s = 0;
                if (src) {
                    LONG tx = x - placed.left;
                    // The mirrored index counts from the far edge: in a width of 5 the column 0
                    // reads as 4. It goes to both the single sample and `averaged`, so both modes
                    // mirror alike.
                    if (flipX) tx = width - 1 - tx;
                    const double fx = src->x + (tx + 0.5) * src->w / width;
                    const LONG sx = static_cast<LONG>(std::floor(fx));
                    if (sx < 0 || sx >= src->surface->width) continue;  // nothing is read outside
                    s = average ? averaged(tx, ty)
                                : srcPixels[static_cast<size_t>(sy) * static_cast<size_t>(src->surface->width) +
                                            static_cast<size_t>(sx)];
                    // Two surfaces of the same kind need no conversion, so their pixels go into
                    // the operation as they are.
                    if (src->surface->mono && !d->mono) {
                        s = s ? destBk : destText;
                    } else if (!src->surface->mono && d->mono) {
                        // From colour to monochrome, pixels in the background colour of the source
                        // context become white and all others black. This is how a mask is made
                        // from a picture with a key colour.
                        s = PixelToColor(s) == (src->bkColor & 0x00FFFFFF) ? 0x00FFFFFF : 0;
                    }
                }
                uint32_t v = ApplyRop(rop3, pattern, s, row[x] & 0x00FFFFFF);
                // The result for a monochrome surface goes through ToPixel once more, since an
                // operation on colours can give a value that is neither black nor white.
                if (d->mono) v = ToPixel(*d, PixelToColor(v));
                row[x] = v;
            }
        }
    }
    return TRUE;
}

// Both corners are converted and rounded, and the size follows from them, so boxes that share a
// logical edge share a device edge too. A negative size comes out as a rectangle with swapped
// edges, which Blit takes as mirroring. The sums are made in double because x + w could overflow
// an int.
RECT DeviceBox(const DcState& dc, int x, int y, int w, int h) {
    double l, t, r, b;
    LogicalToDevice(dc.attr, x, y, l, t);
    LogicalToDevice(dc.attr, static_cast<double>(x) + w, static_cast<double>(y) + h, r, b);
    auto c = [](double v) { return Round(v); };
    return RECT{c(l), c(t), c(r), c(b)};
}

BOOL StretchBetween(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                    int wSrc, int hSrc, DWORD rop) {
    // Held until the pixels are written, because the context and surface pointers found below are
    // used all the way through Blit.
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dest = FindDc(hdcDest);
    if (!dest) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
    const RECT target = DeviceBox(*dest, xDest, yDest, wDest, hDest);
    // Without a source operand hdcSrc is not even looked up, so PatBlt can pass null for it.
    if (!RopUsesSource(rop3)) return Blit(*dest, target, nullptr, rop);
    DcState* src = FindDc(hdcSrc);
    if (!src) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Surface* s = DrawSurface(*src);
    if (!s) return FALSE;
    // The source is materialized before Blit reads its pixel array directly; GetPixel takes the
    // same step before it reads.
    Materialize(*s);
    const RECT from = DeviceBox(*src, xSrc, ySrc, wSrc, hSrc);
    BlitSource source;
    source.surface = s;
    source.bkColor = src->attr.bkColor;
    // The box is relative to the source context, but BlitSource counts in surface pixels, so the
    // origin is added. The differences below may be negative and then mean a mirrored source.
    source.x = from.left + src->origin.x;
    source.y = from.top + src->origin.y;
    source.w = from.right - from.left;
    source.h = from.bottom - from.top;
    return Blit(*dest, target, &source, rop);
}

// Put together byte by byte, lowest first, so p needs no alignment. The last byte is made unsigned
// before the shift, which could otherwise reach the sign bit.
uint32_t Read32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// 8-bit value of a channel under a mask.
uint32_t MaskChannel(uint32_t v, uint32_t mask) {
    // An empty mask has no lowest bit, and the search for one below would not end.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // The mask moved down to bit 0 is also the largest value of the channel, so it serves as the
    // divisor. For mask 0x7C00 the shift is 10 and the largest value 31; a pixel of 0x4000 has the
    // value 16 and gives 16 * 255 / 31 = 131.
    const uint32_t bits = mask >> shift;
    const uint32_t value = (v & mask) >> shift;
    return bits >= 255 ? value * 255 / bits : value * 255 / bits;
}

// The pixels of a checked DIB as a top-down picture.
std::shared_ptr<Surface> DibSurface(const DibLayout& layout, const BITMAPINFO* info, const BYTE* bits, UINT usage,
                                    const std::vector<PALETTEENTRY>* palette) {
    // The whole image is decoded, so the layout must come from CheckDib and `bits` must hold every
    // row of it.
    auto s = std::make_shared<Surface>(layout.width, layout.height, false, 0);
    for (int y = 0; y < layout.height; ++y) {
        // Bottom-up images store their last row first: with a height of 3, picture row 0 is stored
        // row 2.
        const int row = layout.topDown ? y : layout.height - 1 - y;
        uint32_t* out = s->Row(y);
        for (int x = 0; x < layout.width; ++x) out[x] = DibPixel(layout, info, bits, x, row, usage, palette);
    }
    return s;
}

const std::vector<PALETTEENTRY>* PaletteOf(DcState& dc) {
    // The pointer leads into the palette object itself, so it is good only while the lock is held.
    // Without a palette DibPixel answers black for palette indices.
    GdiObject* p = FindObject(dc.attr.palette);
    return p ? &p->palette : nullptr;
}

}  // namespace

namespace KwPlatInternal {

// Callers that do not know a buffer's length pass SIZE_MAX for it; the checks then cover only what
// the header says about itself. `out` can be relied on only after true, since the colour masks are
// tested after it has been filled.
bool CheckDib(const BITMAPINFO* info, size_t infoBytes, size_t dataBytes, UINT usage, DibLayout& out) {
    if (!info || infoBytes < sizeof(BITMAPINFOHEADER) || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        return false;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // These are the sizes of the info header, its two forms extended by masks, and the V4 and V5
    // headers.
    if (h.biSize != 40 && h.biSize != 52 && h.biSize != 56 && h.biSize != 108 && h.biSize != 124) return false;
    // INT32_MIN is refused because it has no positive counterpart, and callers such as GetDIBits
    // and CreateDIBitmap work with the height's absolute value.
    if (h.biSize > infoBytes || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1) {
        return false;
    }
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // Run-length images are refused: DibPixel finds a row by multiplying with the stride, which
    // needs rows of equal length.
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32))) return false;
    const int64_t width = h.biWidth, height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (!SizeAllowed(width, height)) return false;
    size_t colors = 0;
    if (bits <= 8) {
        const size_t most = size_t{1} << bits;
        // A count of 0 stands for the full table, so a 4-bit image then has 16 entries. A larger
        // count than the pixel bits can address is refused.
        if (h.biClrUsed > most) return false;
        colors = h.biClrUsed ? h.biClrUsed : most;
    } else {
        // Above 8 bits pixels do not look into the table, but its entries still take up room in
        // front of the image data and are counted in the header size.
        if (h.biClrUsed > 256) return false;
        colors = h.biClrUsed;
    }
    size_t header = h.biSize;
    const BYTE* masksAt = reinterpret_cast<const BYTE*>(info) + 40;
    // The masks start at byte 40 either way: behind a 40-byte header they are 12 extra bytes, in
    // the longer headers they are part of biSize.
    if (h.biCompression == BI_BITFIELDS && h.biSize == 40) header += 12;
    // Palette indices take 2 bytes, colours 4. An 8-bit image with a full colour table has a
    // header of 40 + 256 * 4 = 1064 bytes.
    header += colors * (usage == DIB_PAL_COLORS ? 2 : 4);
    if (header > infoBytes) return false;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so 4 units or 16
    // bytes. 64-bit arithmetic keeps the products from wrapping.
    const uint64_t stride = ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32) * 4;
    const uint64_t image = stride * static_cast<uint64_t>(height);
    // Zero is allowed for the stored size and means it was not given; any other value must cover
    // the computed image.
    if (h.biSizeImage != 0 && h.biSizeImage < image) return false;
    if (dataBytes != SIZE_MAX && dataBytes < image) return false;
    out = DibLayout{};
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.topDown = h.biHeight < 0;
    out.bitCount = bits;
    out.compression = h.biCompression;
    out.stride = static_cast<size_t>(stride);
    out.colors = colors;
    out.headerBytes = header;
    if (h.biCompression == BI_BITFIELDS) {
        // The header check above has already counted these 12 bytes, so the reads stay within
        // infoBytes.
        for (int i = 0; i < 3; ++i) out.masks[i] = Read32(masksAt + 4 * i);
        if (!out.masks[0] || !out.masks[1] || !out.masks[2]) return false;
    } else if (bits == 16) {
        // Without masks of their own, 16-bit pixels are 5-5-5 and 32-bit pixels have blue in the
        // lowest byte.
        out.masks[0] = 0x7C00;
        out.masks[1] = 0x03E0;
        out.masks[2] = 0x001F;
    } else if (bits == 32) {
        out.masks[0] = 0x00FF0000;
        out.masks[1] = 0x0000FF00;
        out.masks[2] = 0x000000FF;
    }
    return true;
}

uint32_t DibPixel(const DibLayout& layout, const BITMAPINFO* info, const BYTE* bits, int x, int row, UINT usage,
                  const std::vector<PALETTEENTRY>* palette) {
    // `row` counts stored rows from the start of `bits`, not picture rows. Turning bottom-up
    // images over is left to the callers.
    const BYTE* line = bits + layout.stride * static_cast<size_t>(row);
    auto indexed = [&](size_t index) -> uint32_t {
        // A table shorter than the pixel range is legal, so an index can point past it: with 16
        // colours in an 8-bit image, pixel value 200 gives black.
        if (index >= layout.colors) return 0;
        const BYTE* table = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize;
        if (usage == DIB_PAL_COLORS) {
            // With DIB_PAL_COLORS the table holds 16-bit indices into the palette, so each pixel
            // is looked up twice.
            const size_t entry = table[2 * index] | (table[2 * index + 1] << 8);
            if (!palette || entry >= palette->size()) return 0;
            const PALETTEENTRY& e = (*palette)[entry];
            return (static_cast<uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
        }
        const BYTE* q = table + 4 * index;
        return (static_cast<uint32_t>(q[2]) << 16) | (q[1] << 8) | q[0];
    };
    switch (layout.bitCount) {
    // The leftmost pixel is the highest bit: x = 9 is bit 6 of byte 1.
    case 1: return indexed((line[x / 8] >> (7 - x % 8)) & 1);
    // The even pixel of a pair is in the high half of the byte.
    case 4: return indexed((line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8: return indexed(line[x]);
    case 24: {
        const BYTE* p = line + 3 * static_cast<size_t>(x);
        return (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
    }
    case 16:
    case 32: {
        const uint32_t v = layout.bitCount == 16 ? static_cast<uint32_t>(line[2 * x] | (line[2 * x + 1] << 8))
                                                 : Read32(line + 4 * static_cast<size_t>(x));
        return (MaskChannel(v, layout.masks[0]) << 16) | (MaskChannel(v, layout.masks[1]) << 8) |
               MaskChannel(v, layout.masks[2]);
    }
    default: return 0;
    }
}

}  // namespace KwPlatInternal

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    // The sizes are equal in logical units only. If the two contexts have different transforms,
    // the blit still scales.
    return StretchBetween(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
    return StretchBetween(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    const BYTE rop3 = static_cast<BYTE>((rop >> 16) & 0xFF);
    // There is no source context to read from, so operations that need one are refused before
    // StretchBetween looks for it.
    if (RopUsesSource(rop3)) return FALSE;
    return StretchBetween(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    DibLayout layout;
    // The buffer sizes are unknown here, so the caller vouches that both buffers are as long as
    // the header implies.
    if (!dc || !lpBits || !CheckDib(lpbmi, SIZE_MAX, SIZE_MAX, iUsage, layout)) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return static_cast<int>(GDI_ERROR);
    }
    std::shared_ptr<Surface> picture =
        DibSurface(layout, lpbmi, static_cast<const BYTE*>(lpBits), iUsage, PaletteOf(*dc));
    BlitSource source;
    source.surface = picture.get();
    source.x = xSrc;
    // The source rectangle of a bottom-up DIB counts its rows from the bottom.
    source.y = layout.topDown ? ySrc : layout.height - ySrc - SrcHeight;
    source.w = SrcWidth;
    source.h = SrcHeight;
    // For a bottom-up image 10 high, ySrc 2 and SrcHeight 3 give y = 5, the picture rows 5 to 7.
    // With SrcHeight -3 the source starts at 8 instead and runs back to 5: the same rows,
    // mirrored.
    if (!layout.topDown && SrcHeight < 0) source.y = layout.height - ySrc;
    Blit(*dc, DeviceBox(*dc, xDest, yDest, DestWidth, DestHeight), &source, rop);
    // The answer is the number of source rows asked for, however much the clipping left of them.
    return std::abs(SrcHeight);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT, UINT cLines,
                      const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
    // Both sizes are passed on as int, where larger values would turn negative and mirror the
    // picture.
    if (w > INT32_MAX || h > INT32_MAX) return 0;
    const int n = StretchDIBits(hdc, xDest, yDest, static_cast<int>(w), static_cast<int>(h), xSrc, ySrc,
                                static_cast<int>(w), static_cast<int>(h), lpvBits, lpbmi, ColorUse, SRCCOPY);
    return n == static_cast<int>(GDI_ERROR) ? 0 : static_cast<int>(std::min<UINT>(cLines, h));
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = hdc ? FindDc(hdc) : nullptr;
    GdiObject* bitmap = FindObject(hbm, ObjKind::Bitmap);
    DibLayout layout;
    if (!bitmap || !lpBits || !CheckDib(lpbmi, SIZE_MAX, SIZE_MAX, ColorUse, layout) ||
        (ColorUse == DIB_PAL_COLORS && !dc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (start >= static_cast<UINT>(layout.height)) return 0;
    // Limits the rows to the image without adding start and cLines, which could wrap: with height
    // 10, start 8 and cLines 5, two rows remain.
    const UINT lines = std::min<UINT>(cLines, static_cast<UINT>(layout.height) - start);
    Surface& s = *bitmap->surface;
    const BYTE* bits = static_cast<const BYTE*>(lpBits);
    for (UINT i = 0; i < lines; ++i) {
        // Row `start + i` of the DIB, counted from its first stored row.
        const int dibRow = static_cast<int>(start + i);
        const int y = layout.topDown ? dibRow : layout.height - 1 - dibRow;
        // The top rows of image and bitmap coincide. Image rows below the bitmap are passed over
        // but still count in the result.
        if (y < 0 || y >= s.height) continue;
        uint32_t* out = s.Row(y);
        const int width = std::min(layout.width, s.width);
        // The rows given start at `start`: the buffer holds only those.
        for (int x = 0; x < width; ++x) {
            const uint32_t p = DibPixel(layout, lpbmi, bits, x, static_cast<int>(i), ColorUse, dc ? PaletteOf(*dc) : nullptr);
            out[x] = ToPixel(s, PixelToColor(p));
        }
    }
    return static_cast<int>(lines);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                       const BITMAPINFO* pbmi, UINT iUsage) {
    if (!pbmih || pbmih->biWidth <= 0 || pbmih->biHeight == 0 || pbmih->biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int height = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    // The bitmap has 32 bits whatever depth the header names. Its size comes from pbmih and the
    // pixels from pbmi; SetDIBits copes with a difference by cutting off.
    HBITMAP bitmap = CreateBitmap(pbmih->biWidth, height, 1, 32, nullptr);
    if (!bitmap) return nullptr;
    if ((flInit & CBM_INIT) && pjBits && pbmi) {
        if (SetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), pjBits, pbmi, iUsage) == 0) {
            // The caller gets no handle on failure, so the new bitmap has to be deleted here.
            DeleteObject(bitmap);
            return nullptr;
        }
    }
    return bitmap;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    GdiObject* bitmap = FindObject(hbm, ObjKind::Bitmap);
    if (!FindDc(hdc) || !bitmap || !lpbmi || usage != DIB_RGB_COLORS || lpbmi->bmiHeader.biSize < 40) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Surface& s = *bitmap->surface;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    // There are three uses: a bit count of 0 asks for a description, a null buffer for the image
    // size, and anything else copies rows.
    if (h.biBitCount == 0) {
        // Describe the bitmap itself.
        h.biWidth = s.width;
        h.biHeight = s.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bitmap->bitsPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(((s.width * h.biBitCount + 31) / 32) * 4 * s.height);
        return s.height;
    }
    if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || !SizeAllowed(h.biWidth, std::abs(static_cast<int64_t>(h.biHeight)))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int height = std::abs(h.biHeight);
    const size_t stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    if (!lpvBits) {
        h.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(height));
        return height;
    }
    if (start >= static_cast<UINT>(height)) return 0;
    const UINT lines = std::min<UINT>(cLines, static_cast<UINT>(height) - start);
    BYTE* out = static_cast<BYTE*>(lpvBits);
    const bool topDown = h.biHeight < 0;
    for (UINT i = 0; i < lines; ++i) {
        const int dibRow = static_cast<int>(start + i);
        const int y = topDown ? dibRow : height - 1 - dibRow;
        // The buffer begins with row `start`, so lines are placed by i, not by the row's number in
        // the image.
        BYTE* line = out + stride * i;
        // Clearing first gives a defined 0 to the padding, to the fourth byte of 32-bit pixels and
        // to everything beyond the bitmap's edges.
        std::memset(line, 0, stride);
        if (y >= s.height) continue;
        const uint32_t* in = s.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width);
        for (int x = 0; x < std::min<int>(h.biWidth, s.width); ++x) {
            BYTE* p = line + static_cast<size_t>(x) * (h.biBitCount / 8);
            p[0] = static_cast<BYTE>(in[x] & 0xFF);
            p[1] = static_cast<BYTE>((in[x] >> 8) & 0xFF);
            p[2] = static_cast<BYTE>((in[x] >> 16) & 0xFF);
        }
    }
    return static_cast<int>(lines);
}
