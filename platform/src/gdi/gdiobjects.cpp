// Drawing objects (pens, brushes, fonts, bitmaps, palettes, regions), the stock objects, selecting
// them into contexts and the contexts' attributes.
#include "gdi/gdi_internal.h"
#include "kernel/image_internal.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

using namespace KwPlatInternal;

namespace {

// Keeps pens, brushes, fonts, bitmaps, palettes and regions in one process-wide table keyed by
// handle value, and ties them to contexts by counting selections. Creators build a GdiObject and
// AddObject gives it a handle; SelectObject, SelectPalette and SaveDC add holds, which RestoreDC
// and DeselectAll give back. Deleting a held object is put off until its last hold goes, except
// for bitmaps, where it is refused. GdiLock guards the table, and helpers that do not take it
// expect the caller to hold it. The rest handles context attributes, clipping regions, system
// colours and rectangle arithmetic.
struct ObjectTable {
    std::map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    uintptr_t next = 0x9000;  // never reused: a deleted handle stays invalid
    std::map<int, HGDIOBJ> stock;
    std::map<int, HGDIOBJ> sysBrushes;
};

ObjectTable& Table() {
    // Allocated without a matching delete, so no destructor runs at exit and code running late in
    // shutdown can still use the table.
    static ObjectTable* table = new ObjectTable;  // stock objects live as long as the process
    return *table;
}

std::unique_ptr<GdiObject> MakeSolidBrush(COLORREF color) {
    auto b = std::make_unique<GdiObject>(ObjKind::Brush);
    b->color = color & 0x00FFFFFF;
    return b;
}

// Only the line style bits are kept, and a width below 1 becomes 1, so drawing code never meets a
// pen of width 0.
std::unique_ptr<GdiObject> MakePen(int style, int width, COLORREF color) {
    auto p = std::make_unique<GdiObject>(ObjKind::Pen);
    p->penStyle = style & PS_STYLE_MASK;
    p->penWidth = width < 1 ? 1 : width;
    p->color = color & 0x00FFFFFF;
    return p;
}

// The name is copied without a length check, so it must be shorter than LF_FACESIZE; the callers
// here pass short literals. By GDI convention a negative height is the character height and a
// positive one the cell height.
std::unique_ptr<GdiObject> MakeFont(const std::u16string& face, LONG height, LONG weight) {
    auto f = std::make_unique<GdiObject>(ObjKind::Font);
    f->font.lfHeight = height;
    f->font.lfWeight = weight;
    std::copy(face.begin(), face.end(), f->font.lfFaceName);
    return f;
}

// The stock object of an index, made on first use.
std::unique_ptr<GdiObject> MakeStock(int index) {
    switch (index) {
    case WHITE_BRUSH: return MakeSolidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return MakeSolidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return MakeSolidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return MakeSolidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return MakeSolidBrush(0);
    case NULL_BRUSH: {
        auto b = MakeSolidBrush(0);
        // The style makes this brush a null one; the black colour is just a filler.
        b->brushStyle = BS_NULL;
        return b;
    }
    case WHITE_PEN: return MakePen(PS_SOLID, 1, RGB(255, 255, 255));
    case BLACK_PEN: return MakePen(PS_SOLID, 1, 0);
    case NULL_PEN: return MakePen(PS_NULL, 1, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return MakeFont(u"Courier New", 16, FW_NORMAL);
    case ANSI_VAR_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: return MakeFont(u"MS Shell Dlg", -11, FW_NORMAL);
    case SYSTEM_FONT: return MakeFont(u"System", 16, FW_BOLD);
    case DEFAULT_PALETTE: {
        auto p = std::make_unique<GdiObject>(ObjKind::Palette);
        static const BYTE kColors[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        for (const auto& c : kColors) p->palette.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        return p;
    }
    case DC_BRUSH: {
        auto b = MakeSolidBrush(RGB(255, 255, 255));
        // Marks the brush as taking its colour from the context; BrushColor then ignores the white
        // stored here.
        b->dcBrush = true;
        return b;
    }
    case DC_PEN: {
        auto p = MakePen(PS_SOLID, 1, 0);
        // The same flag serves pens, where PenColor reads it.
        p->dcBrush = true;
        return p;
    }
    // An internal index that GetStockObject refuses to hand out; CreateBitmap returns this 1 by 1
    // bitmap for a zero width or height.
    case kStockDefaultBitmap: {
        auto b = std::make_unique<GdiObject>(ObjKind::Bitmap);
        b->surface = std::make_shared<Surface>(1, 1, true, 0);
        b->bitsPixel = 1;
        return b;
    }
    default: return nullptr;
    }
}

// A bitmap of LoadImageW becomes an object of the layer the first time it is used here, under its
// own handle value; its picture is copied once.
GdiObject* AdoptLoadedBitmap(HGDIOBJ h) {
    ImageData image;
    // Icons and other image types are turned away, and the size is checked before a surface of
    // that size is allocated.
    if (!h || !GetImageData(h, image) || image.type != IMAGE_BITMAP || !SizeAllowed(image.width, image.height)) {
        return nullptr;
    }
    auto b = std::make_unique<GdiObject>(ObjKind::Bitmap);
    b->surface = std::make_shared<Surface>(image.width, image.height, false, 0);
    // Stops at the shorter of the two arrays, so a picture with too few pixels is not read past
    // its end.
    for (size_t i = 0; i < b->surface->pixels.size() && i < image.pixels.size(); ++i) {
        b->surface->pixels[i] = image.pixels[i] & 0x00FFFFFF;
    }
    b->bitsPixel = 32;
    GdiObject* raw = b.get();
    // Filed under the loader's handle, so the next FindObject finds this copy and what was drawn
    // on it, and does not adopt the picture again.
    Table().objects[reinterpret_cast<uintptr_t>(h)] = std::move(b);
    return raw;
}

// Gives back one hold and frees an object whose deletion was waiting. A pen held by two contexts
// and then deleted goes from 2 to 1 and stays; the second release reaches 0 and erases it.
// Pointers to the object are dead after that.
void Release(HGDIOBJ h) {
    GdiObject* o = FindObject(h);
    if (!o) return;
    if (o->selectedCount > 0) --o->selectedCount;
    if (o->selectedCount == 0 && o->deletePending) Table().objects.erase(reinterpret_cast<uintptr_t>(h));
}

// Each hold needs exactly one later Release, or a deleted object is never freed.
void Hold(HGDIOBJ h) {
    if (GdiObject* o = FindObject(h)) ++o->selectedCount;
}

}  // namespace

namespace KwPlatInternal {

// An object waiting for deletion is still returned while something holds it, because contexts go
// on drawing with it. The pointer belongs to the table and is good only as long as the lock is
// kept.
GdiObject* FindObject(HGDIOBJ h) {
    ObjectTable& t = Table();
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it != t.objects.end()) return it->second->deletePending && it->second->selectedCount == 0 ? nullptr : it->second.get();
    return AdoptLoadedBitmap(h);
}

// Stricter than the lookup by handle alone: an object already marked for deletion is refused even
// while a context still holds it.
GdiObject* FindObject(HGDIOBJ h, ObjKind kind) {
    GdiObject* o = FindObject(h);
    return o && o->kind == kind && !o->deletePending ? o : nullptr;
}

// Takes ownership. The lock is recursive, so callers that already hold it, such as
// StockObjectLocked, may call this.
HGDIOBJ AddObject(std::unique_ptr<GdiObject> object) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    ObjectTable& t = Table();
    // Stepping before use makes the first handle 0x9004 and the next 0x9008.
    t.next += 4;
    t.objects[t.next] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(t.next);
}

// The caller holds the lock. Each index is made once and keeps its handle; an unknown index gives
// null and leaves no entry.
HGDIOBJ StockObjectLocked(int index) {
    ObjectTable& t = Table();
    auto it = t.stock.find(index);
    if (it != t.stock.end()) return it->second;
    std::unique_ptr<GdiObject> o = MakeStock(index);
    if (!o) return nullptr;
    // The flag is what makes DeleteObject leave the shared object alone.
    o->stock = true;
    HGDIOBJ h = AddObject(std::move(o));
    t.stock[index] = h;
    return h;
}

// Overwrites the four handles without releasing them, so `attr` must not hold any selections yet.
void SelectDefaults(DcAttributes& attr) {
    attr.pen = StockObjectLocked(BLACK_PEN);
    attr.brush = StockObjectLocked(WHITE_BRUSH);
    attr.font = StockObjectLocked(SYSTEM_FONT);
    attr.palette = StockObjectLocked(DEFAULT_PALETTE);
    for (HGDIOBJ h : {attr.pen, attr.brush, attr.font, attr.palette}) Hold(h);
}

// Each saved level has its own four holds from SaveDC, so each is released separately; the bitmap
// is not part of the attributes and is released once. dc.attr keeps its handles, so a second call
// would release those again.
void DeselectAll(DcState& dc) {
    for (HGDIOBJ h : {dc.attr.pen, dc.attr.brush, dc.attr.font, dc.attr.palette, dc.bitmap}) Release(h);
    for (DcAttributes& a : dc.saved) {
        for (HGDIOBJ h : {a.pen, a.brush, a.font, a.palette}) Release(h);
    }
    dc.saved.clear();
    dc.bitmap = nullptr;
}

// The colour is looked up when asked for, so SetDCPenColor takes effect on a selected DC_PEN
// without selecting it again.
COLORREF PenColor(const DcState& dc, const GdiObject& pen) { return pen.dcBrush ? dc.attr.dcPenColor : pen.color; }

COLORREF BrushColor(const DcState& dc, const GdiObject& brush) {
    return brush.dcBrush ? dc.attr.dcBrushColor : brush.color;
}

}  // namespace KwPlatInternal

// ---- Stock objects and creation ---------------------------------------------------------------

HGDIOBJ GetStockObject(int i) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    // Index reserved for the layer itself; callers get null, as for an unknown index.
    if (i == kStockDefaultBitmap) return nullptr;
    return StockObjectLocked(i);
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
    // Compares the style bits only, so other flags in iStyle neither cause a refusal nor survive
    // in the pen.
    if ((iStyle & PS_STYLE_MASK) > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HPEN>(AddObject(MakePen(iStyle, cWidth, color)));
}

HPEN CreatePenIndirect(const LOGPEN* plpen) {
    if (!plpen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the x part of the width counts; y is ignored.
    return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) { return static_cast<HBRUSH>(AddObject(MakeSolidBrush(color))); }

HBRUSH CreateHatchBrush(int iHatch, COLORREF color) {
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = MakeSolidBrush(color);
    b->brushStyle = BS_HATCHED;
    b->hatch = iHatch;
    return static_cast<HBRUSH>(AddObject(std::move(b)));
}

// Solid, hatched and null styles are supported; others, patterns among them, fail. The null style
// returns the shared stock brush, for which DeleteObject succeeds without removing anything.
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) {
    if (!plbrush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (plbrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(plbrush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(plbrush->lbHatch), plbrush->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_unique<GdiObject>(ObjKind::Font);
    f->font = *lplf;
    // The caller's array may be full without a terminator; ending it here keeps later reads of the
    // name inside the array.
    f->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(AddObject(std::move(f)));
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic);
    lf.lfUnderline = static_cast<BYTE>(bUnderline);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    // Copies at most LF_FACESIZE - 1 units and relies on the zeroed structure for the terminator;
    // a null name leaves it empty.
    for (int i = 0; pszFaceName && i < LF_FACESIZE - 1 && pszFaceName[i]; ++i) lf.lfFaceName[i] = pszFaceName[i];
    return CreateFontIndirectW(&lf);
}

// Bitmaps are kept in two forms, one bit or 32 bits. Depths of 4, 8, 16 and 24 bits are expanded
// while copying, and GetObjectW then reports 32. With null lpBits the surface stays as
// constructed.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    const UINT bits = nPlanes * nBitCount;
    if (nWidth < 0 || nHeight < 0 || nPlanes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 &&
                                                      bits != 24 && bits != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Returns the shared stock bitmap rather than a new object, so zero-sized requests get the
    // same handle each time.
    if (nWidth == 0 || nHeight == 0) {
        std::lock_guard<std::recursive_mutex> guard(GdiLock());
        return static_cast<HBITMAP>(StockObjectLocked(kStockDefaultBitmap));
    }
    if (!SizeAllowed(nWidth, nHeight)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto b = std::make_unique<GdiObject>(ObjKind::Bitmap);
    b->bitsPixel = bits == 1 ? 1 : 32;
    b->surface = std::make_shared<Surface>(nWidth, nHeight, bits == 1, 0);
    if (lpBits) {
        // Device-dependent rows, each a multiple of 16 bits.
        const size_t stride = ((static_cast<size_t>(nWidth) * bits + 15) / 16) * 2;
        const BYTE* p = static_cast<const BYTE*>(lpBits);
        for (int y = 0; y < nHeight; ++y) {
            // Three pixels of 24 bits take (72 + 15) / 16 * 2 = 10 bytes, so row 2 starts at byte
            // 20. lpBits must hold such a padded row for each line.
            const BYTE* row = p + stride * static_cast<size_t>(y);
            uint32_t* out = b->surface->Row(y);
            for (int x = 0; x < nWidth; ++x) {
                uint32_t px = 0;
                switch (bits) {
                // The leftmost pixel is the highest bit: x = 9 reads bit 6 of byte 1.
                case 1: px = (row[x / 8] >> (7 - x % 8)) & 1 ? 0x00FFFFFF : 0; break;
                case 4: {
                    // The left pixel of a pair sits in the upper half of the byte.
                    const BYTE v = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                    // Without a colour table the value is spread as grey: 0xA becomes 0xAAAAAA.
                    px = v * 0x00111111u;
                    break;
                }
                case 8: px = row[x] * 0x00010101u; break;
                case 16: {
                    // Low byte first, five bits per channel with the top bit ignored. The scaling
                    // takes 31 to 255 and 16 to 131.
                    const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
                    px = ((((v >> 10) & 31) * 255 / 31) << 16) | ((((v >> 5) & 31) * 255 / 31) << 8) |
                         ((v & 31) * 255 / 31);
                    break;
                }
                // The bytes are stored blue, green, red; the 32-bit case below has the same order
                // and drops its fourth byte.
                case 24: px = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
                default: px = (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x]; break;
                }
                out[x] = px;
            }
        }
    }
    return static_cast<HBITMAP>(AddObject(std::move(b)));
}

// The lock covers the look at the context only; the bitmap itself is made afterwards without
// needing the context.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    bool mono = false;
    {
        std::lock_guard<std::recursive_mutex> guard(GdiLock());
        DcState* dc = FindDc(hdc);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // A memory context makes bitmaps like the one selected into it.
        if (dc->kind == DcKind::Memory) {
            GdiObject* b = FindObject(dc->bitmap, ObjKind::Bitmap);
            // With a one-bit bitmap selected the result is one-bit too; if no usable bitmap is
            // found, it is a colour one.
            mono = b && b->bitsPixel == 1;
        }
    }
    return CreateBitmap(cx, cy, 1, mono ? 1 : 32, nullptr);
}

HPALETTE CreatePalette(const LOGPALETTE* plpal) {
    // 0x300 is the version number that LOGPALETTE requires. An empty palette is refused, so
    // palettes made here have at least one entry.
    if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<GdiObject>(ObjKind::Palette);
    p->palette.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return static_cast<HPALETTE>(AddObject(std::move(p)));
}

// A null buffer asks for the total count. Otherwise the request is cut to what is there: 5 entries
// from 18 in a palette of 20 copies 2.
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    GdiObject* p = FindObject(hpal, ObjKind::Palette);
    if (!p) return 0;
    const UINT size = static_cast<UINT>(p->palette.size());
    if (!pPalEntries) return size;
    // Has to come before the subtraction below, which would wrap for a start past the end.
    if (iStart >= size) return 0;
    const UINT n = std::min(cEntries, size - iStart);
    std::copy(p->palette.begin() + iStart, p->palette.begin() + iStart + n, pPalEntries);
    return n;
}

// Picks the smallest squared RGB distance. For (10, 0, 0) the entry (0, 0, 0) scores 100 and (128,
// 0, 0) scores 13924, so the first wins.
UINT GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    GdiObject* p = FindObject(h, ObjKind::Palette);
    if (!p) return CLR_INVALID;
    UINT best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < p->palette.size(); ++i) {
        const PALETTEENTRY& e = p->palette[i];
        const long dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie; -1 marks that no entry has been
        // measured yet.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<UINT>(i);
        }
    }
    return best;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc || !FindObject(hPal, ObjKind::Palette)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ previous = dc->attr.palette;
    Hold(hPal);
    dc->attr.palette = hPal;
    // If the old palette was deleted while selected, this may free it, and the handle returned
    // below is then no longer valid.
    Release(previous);
    return static_cast<HPALETTE>(previous);
}

UINT RealizePalette(HDC hdc) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GDI_ERROR;
    }
    // Looked up without a kind, because the stricter lookup would miss a palette deleted while
    // still selected.
    GdiObject* p = FindObject(dc->attr.palette);
    // No colours are mapped; the palette's entry count is the whole answer.
    return p ? static_cast<UINT>(p->palette.size()) : 0;
}

// ---- Selecting and deleting ------------------------------------------------------------------

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    GdiObject* o = FindObject(h);
    if (!dc || !o || o->deletePending) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Set by the kinds that are held by handle; the exchange at the end is shared by them.
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
    case ObjKind::Pen: slot = &dc->attr.pen; break;
    case ObjKind::Brush: slot = &dc->attr.brush; break;
    case ObjKind::Font: slot = &dc->attr.font; break;
    case ObjKind::Palette: return nullptr;  // palettes go through SelectPalette
    case ObjKind::Region: {
        // The region is copied, so no hold is taken and the caller may change or delete it at
        // once. The return value is the complexity code, not a previous object.
        dc->attr.clip = o->region;
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(RegionComplexity(o->region)));
    }
    case ObjKind::Bitmap: {
        // Only memory contexts hold bitmaps; a bitmap is in one context at a time.
        if (dc->kind != DcKind::Memory || (o->selectedCount > 0 && dc->bitmap != h && !o->stock)) return nullptr;
        slot = &dc->bitmap;
        // The surface is shared with the bitmap object, so drawing on the context changes the
        // bitmap itself.
        dc->surface = o->surface;
        // A path begun on the former bitmap does not carry over to the new one.
        dc->path.clear();
        dc->pathOpen = dc->pathClosed = false;
        break;
    }
    }
    HGDIOBJ previous = *slot;
    // Held before the old one is released, so selecting the same object again goes 1, 2, 1 and
    // never touches 0.
    Hold(h);
    *slot = h;
    Release(previous);
    return previous;
}

// Reports the stored handles, including that of an object deleted while selected. No hold is added
// for the caller.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->attr.pen;
    case OBJ_BRUSH: return dc->attr.brush;
    case OBJ_FONT: return dc->attr.font;
    case OBJ_PAL: return dc->attr.palette;
    case OBJ_BITMAP: return dc->bitmap;
    default: return nullptr;
    }
}

// An unheld object goes at once, a held one is marked and goes with its last Release, and a held
// bitmap is refused. Stock objects report success and stay.
BOOL DeleteObject(HGDIOBJ ho) {
    {
        std::lock_guard<std::recursive_mutex> guard(GdiLock());
        ObjectTable& t = Table();
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(ho));
        if (it != t.objects.end()) {
            GdiObject& o = *it->second;
            if (o.stock) return TRUE;
            // The first call already succeeded, so a second delete fails although a context may
            // still be using the object.
            if (o.deletePending) {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
            if (o.selectedCount > 0) {
                // A bitmap in a context cannot go; other objects go when they are selected out.
                if (o.kind == ObjKind::Bitmap) return FALSE;
                o.deletePending = true;
                return TRUE;
            }
            t.objects.erase(it);
            // The loader's picture must go as well, or the next FindObject would adopt it again
            // under the deleted handle.
            DestroyLoadedBitmap(ho);
            return TRUE;
        }
    }
    // Reached for a loaded bitmap that was never used here and so has no entry in the table.
    if (DestroyLoadedBitmap(ho)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

DWORD GetObjectType(HGDIOBJ h) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    // Contexts are tried first, since their handles are not in the object table.
    if (DcState* dc = FindDc(static_cast<HDC>(h))) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    GdiObject* o = FindObject(h);
    if (!o || o->deletePending) return 0;
    switch (o->kind) {
    case ObjKind::Pen: return OBJ_PEN;
    case ObjKind::Brush: return OBJ_BRUSH;
    case ObjKind::Font: return OBJ_FONT;
    case ObjKind::Bitmap: return OBJ_BITMAP;
    case ObjKind::Palette: return OBJ_PAL;
    case ObjKind::Region: return OBJ_REGION;
    }
    return 0;
}

int GetObjectW(HANDLE h, int c, LPVOID pv) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    GdiObject* o = FindObject(h);
    if (!o || o->deletePending || c < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto give = [&](const void* data, int size) {
        // Without a buffer the answer is the size needed. With one, the copy is cut to c bytes and
        // the count copied is returned, so a short buffer gets the front of the structure.
        if (!pv) return size;
        const int n = std::min(c, size);
        std::memcpy(pv, data, static_cast<size_t>(n));
        return n;
    };
    switch (o->kind) {
    case ObjKind::Font: return give(&o->font, sizeof(LOGFONTW));
    case ObjKind::Pen: {
        LOGPEN lp{static_cast<UINT>(o->penStyle), POINT{o->penWidth, 0}, o->color};
        return give(&lp, sizeof lp);
    }
    case ObjKind::Brush: {
        // A negative hatch stands for none and is reported as 0.
        LOGBRUSH lb{o->brushStyle, o->color, static_cast<ULONG_PTR>(o->hatch < 0 ? 0 : o->hatch)};
        return give(&lb, sizeof lb);
    }
    case ObjKind::Bitmap: {
        BITMAP bm{};
        bm.bmWidth = o->surface->width;
        bm.bmHeight = o->surface->height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(o->bitsPixel);
        // The same padding to 16 bits as in CreateBitmap: a width of 5 gives 2 bytes at one bit
        // and 20 bytes at 32 bits.
        bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
        return give(&bm, sizeof bm);
    }
    case ObjKind::Palette: {
        // A palette answers with its entry count in one WORD; the colours come from
        // GetPaletteEntries.
        const WORD n = static_cast<WORD>(o->palette.size());
        return give(&n, sizeof n);
    }
    case ObjKind::Region: break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

// ---- Attributes ------------------------------------------------------------------------------

#define KW_DC_SETTER(Type, Name, field, failure)                                              \
    Type Name(HDC hdc, Type value) {                                                          \
        return WithDc<Type>(hdc, failure, [&](DcState& dc) {                                  \
            Type previous = dc.attr.field;                                                    \
            dc.attr.field = value;                                                            \
            return previous;                                                                  \
        });                                                                                   \
    }
// `failure` is what the caller gets when WithDc cannot use the context, so it should be a value
// the field does not normally take.
#define KW_DC_GETTER(Type, Name, field, failure) \
    Type Name(HDC hdc) { return WithDc<Type>(hdc, failure, [](DcState& dc) { return dc.attr.field; }); }

// These store any value unchecked and return the old one. Colours fail with CLR_INVALID because 0
// is plain black. Settings with a limited range have their own functions below.
KW_DC_SETTER(COLORREF, SetBkColor, bkColor, CLR_INVALID)
KW_DC_GETTER(COLORREF, GetBkColor, bkColor, CLR_INVALID)
KW_DC_SETTER(COLORREF, SetTextColor, textColor, CLR_INVALID)
KW_DC_GETTER(COLORREF, GetTextColor, textColor, CLR_INVALID)
KW_DC_SETTER(COLORREF, SetDCBrushColor, dcBrushColor, CLR_INVALID)
KW_DC_SETTER(COLORREF, SetDCPenColor, dcPenColor, CLR_INVALID)
KW_DC_SETTER(UINT, SetTextAlign, textAlign, GDI_ERROR)
KW_DC_GETTER(UINT, GetTextAlign, textAlign, GDI_ERROR)
KW_DC_GETTER(int, GetBkMode, bkMode, 0)
KW_DC_GETTER(int, GetGraphicsMode, graphicsMode, 0)

int SetBkMode(HDC hdc, int mode) {
    // 0 is no valid mode, so it can serve as the failure value here and in the similar setters
    // below.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return WithDc<int>(hdc, 0, [&](DcState& dc) { return std::exchange(dc.attr.bkMode, mode); });
}

int SetPolyFillMode(HDC hdc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return WithDc<int>(hdc, 0, [&](DcState& dc) { return std::exchange(dc.attr.polyFillMode, mode); });
}

int SetStretchBltMode(HDC hdc, int mode) {
    // The accepted modes are consecutive numbers, so a range check covers them.
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return WithDc<int>(hdc, 0, [&](DcState& dc) { return std::exchange(dc.attr.stretchMode, mode); });
}

int SetGraphicsMode(HDC hdc, int iMode) {
    if (iMode != GM_COMPATIBLE && iMode != GM_ADVANCED) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithDc<int>(hdc, 0, [&](DcState& dc) {
        // Back to GM_COMPATIBLE only with the identity transform, as on Windows.
        const XFORM& w = dc.attr.world;
        if (iMode == GM_COMPATIBLE && !(w.eM11 == 1 && w.eM12 == 0 && w.eM21 == 0 && w.eM22 == 1 && w.eDx == 0 &&
                                        w.eDy == 0)) {
            return 0;
        }
        // Puts the new mode in place and returns the old one in one step.
        return std::exchange(dc.attr.graphicsMode, iMode);
    });
}

// The position is ignored and the former origin is always reported as (0, 0).
BOOL SetBrushOrgEx(HDC hdc, int, int, LPPOINT lppt) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState&) {
        if (lppt) *lppt = POINT{0, 0};
        return TRUE;
    });
}

// MM_TEXT is the only mode accepted, so nothing needs storing and the previous mode is MM_TEXT as
// well.
int SetMapMode(HDC hdc, int iMode) {
    return WithDc<int>(hdc, 0, [&](DcState&) { return iMode == MM_TEXT ? MM_TEXT : 0; });
}

int GetMapMode(HDC hdc) { return WithDc<int>(hdc, 0, [](DcState&) { return MM_TEXT; }); }

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        if (lppt) *lppt = dc.attr.viewportOrg;
        dc.attr.viewportOrg = POINT{x, y};
        return TRUE;
    });
}

// The old origin is handed out before the change: (10, 20) moved by (5, -5) reports (10, 20) and
// becomes (15, 15).
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        if (lppt) *lppt = dc.attr.viewportOrg;
        dc.attr.viewportOrg.x += x;
        dc.attr.viewportOrg.y += y;
        return TRUE;
    });
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        if (lppt) *lppt = dc.attr.windowOrg;
        dc.attr.windowOrg = POINT{x, y};
        return TRUE;
    });
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) {
    if (!lppt) return FALSE;
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        *lppt = dc.attr.windowOrg;
        return TRUE;
    });
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) {
    if (!lppt) return FALSE;
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        *lppt = dc.attr.viewportOrg;
        return TRUE;
    });
}

int SetROP2(HDC hdc, int rop2) {
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithDc<int>(hdc, 0, [&](DcState& dc) {
        const int previous = dc.attr.rop2;
        dc.attr.rop2 = rop2;
        return previous;
    });
}

int GetROP2(HDC hdc) {
    return WithDc<int>(hdc, 0, [&](DcState& dc) { return dc.attr.rop2; });
}

// Works only in GM_ADVANCED and leaves the old transform in place on failure.
BOOL SetWorldTransform(HDC hdc, const XFORM* lpxf) {
    if (!lpxf) return FALSE;
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        if (dc.attr.graphicsMode != GM_ADVANCED) return FALSE;
        // A zero determinant cannot be undone, which DPtoLP needs. Scales 2 and 3 give 6 and pass;
        // the rows (1, 2) and (2, 4) give 1*4 - 2*2 = 0 and fail.
        if (static_cast<double>(lpxf->eM11) * lpxf->eM22 - static_cast<double>(lpxf->eM12) * lpxf->eM21 == 0) {
            return FALSE;
        }
        dc.attr.world = *lpxf;
        return TRUE;
    });
}

BOOL GetWorldTransform(HDC hdc, LPXFORM lpxf) {
    if (!lpxf) return FALSE;
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        *lpxf = dc.attr.world;
        return TRUE;
    });
}

// The result applies a first and b second. If a moves by 10 in x and b doubles, eDx is 10*2 = 20;
// with the two swapped it is 10.
BOOL CombineTransform(LPXFORM lpxfOut, const XFORM* a, const XFORM* b) {
    if (!lpxfOut || !a || !b) return FALSE;
    // A local result lets lpxfOut be the same structure as a or b.
    XFORM r;
    r.eM11 = a->eM11 * b->eM11 + a->eM12 * b->eM21;
    r.eM12 = a->eM11 * b->eM12 + a->eM12 * b->eM22;
    r.eM21 = a->eM21 * b->eM11 + a->eM22 * b->eM21;
    r.eM22 = a->eM21 * b->eM12 + a->eM22 * b->eM22;
    r.eDx = a->eDx * b->eM11 + a->eDy * b->eM21 + b->eDx;
    r.eDy = a->eDx * b->eM12 + a->eDy * b->eM22 + b->eDy;
    for (float v : {r.eM11, r.eM12, r.eM21, r.eM22, r.eDx, r.eDy}) {
        // On overflow or NaN the caller's output stays untouched.
        if (!std::isfinite(v)) return FALSE;
    }
    *lpxfOut = r;
    return TRUE;
}

BOOL ModifyWorldTransform(HDC hdc, const XFORM* lpxf, DWORD mode) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        if (dc.attr.graphicsMode != GM_ADVANCED) return FALSE;
        XFORM result{1, 0, 0, 1, 0, 0};
        // The identity mode does not look at lpxf, so null is allowed here and refused after it.
        if (mode == MWT_IDENTITY) {
            dc.attr.world = result;
            return TRUE;
        }
        if (!lpxf) return FALSE;
        // Left multiplication applies the new transform before the current one, right
        // multiplication after it. An unknown mode gives FALSE and changes nothing.
        const BOOL ok = mode == MWT_LEFTMULTIPLY    ? CombineTransform(&result, lpxf, &dc.attr.world)
                        : mode == MWT_RIGHTMULTIPLY ? CombineTransform(&result, &dc.attr.world, lpxf)
                                                    : FALSE;
        if (ok) dc.attr.world = result;
        return ok;
    });
}

namespace {

// Maps points between logical and device units; false (points partly mapped) when one falls
// outside the 32-bit range or the transform cannot be inverted.
BOOL MapPoints(HDC hdc, LPPOINT points, int count, bool toDevice) {
    // Null is accepted when there are no points; the context is still checked.
    if (!points && count > 0) return FALSE;
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        for (int i = 0; i < count; ++i) {
            double x = 0, y = 0;
            if (toDevice) {
                LogicalToDevice(dc.attr, points[i].x, points[i].y, x, y);
            } else if (!DeviceToLogical(dc.attr, points[i].x, points[i].y, x, y)) {
                return FALSE;
            }
            // Written as a negated test so that NaN, for which both comparisons are false, fails
            // too.
            if (!(std::fabs(x) < 2147483647.0 && std::fabs(y) < 2147483647.0)) return FALSE;
            // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            points[i].x = static_cast<LONG>(std::lround(x));
            points[i].y = static_cast<LONG>(std::lround(y));
        }
        return TRUE;
    });
}

}  // namespace

BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) { return MapPoints(hdc, lppt, c, true); }

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) { return MapPoints(hdc, lppt, c, false); }

// The saved copy takes its own four holds, so an object deleted later survives until the level is
// restored or dropped. The selected bitmap is not saved. The returned level counts from 1.
int SaveDC(HDC hdc) {
    return WithDc<int>(hdc, 0, [&](DcState& dc) {
        for (HGDIOBJ h : {dc.attr.pen, dc.attr.brush, dc.attr.font, dc.attr.palette}) Hold(h);
        dc.saved.push_back(dc.attr);
        return static_cast<int>(dc.saved.size());
    });
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        const int count = static_cast<int>(dc.saved.size());
        // Negative numbers count back from the newest: with 3 levels, -1 is level 3 and -2 is
        // level 2. Zero is refused.
        const int level = nSavedDC < 0 ? count + nSavedDC + 1 : nSavedDC;
        if (level < 1 || level > count) return FALSE;
        for (HGDIOBJ h : {dc.attr.pen, dc.attr.brush, dc.attr.font, dc.attr.palette}) Release(h);
        // The holds of the saved level pass to the live attributes, so no new Hold is needed.
        dc.attr = dc.saved[static_cast<size_t>(level - 1)];
        // Levels above the restored one are dropped with their holds. Restoring level 2 of 3
        // releases saved[2] here, and the resize below leaves one level.
        for (int i = count - 1; i >= level; --i) {
            const DcAttributes& a = dc.saved[static_cast<size_t>(i)];
            for (HGDIOBJ h : {a.pen, a.brush, a.font, a.palette}) Release(h);
        }
        dc.saved.resize(static_cast<size_t>(level - 1));
        return TRUE;
    });
}

// ---- Regions ---------------------------------------------------------------------------------

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    auto r = std::make_unique<GdiObject>(ObjKind::Region);
    // Sorts the corners, so (10, 10, 0, 0) makes the same region as (0, 0, 10, 10).
    r->region = RegionFromRect(RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    return static_cast<HRGN>(AddObject(std::move(r)));
}

HRGN CreateRectRgnIndirect(const RECT* lprect) {
    if (!lprect) return nullptr;
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

// Replaces the area under the same handle; a context that selected the region earlier keeps its
// own copy of the old area.
BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    GdiObject* r = FindObject(hrgn, ObjKind::Region);
    if (!r) return FALSE;
    r->region = RegionFromRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                                    std::max(top, bottom)});
    return TRUE;
}

int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    GdiObject* d = FindObject(hrgnDst, ObjKind::Region);
    GdiObject* a = FindObject(hrgnSrc1, ObjKind::Region);
    // A copy ignores the second source, which may be null; using `a` twice lets the check below
    // pass.
    GdiObject* b = iMode == RGN_COPY ? a : FindObject(hrgnSrc2, ObjKind::Region);
    if (!d || !a || !b || iMode < RGN_AND || iMode > RGN_COPY) return ERROR;
    // The destination may also be one of the sources, since the result is assigned only after it
    // has been computed.
    d->region = CombineRegions(a->region, b->region, iMode);
    return RegionComplexity(d->region);
}

int OffsetRgn(HRGN hrgn, int x, int y) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    GdiObject* r = FindObject(hrgn, ObjKind::Region);
    if (!r) return ERROR;
    for (RECT& rc : r->region.rects) OffsetRect(&rc, x, y);
    return RegionComplexity(r->region);
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    GdiObject* r = FindObject(hrgn, ObjKind::Region);
    if (!r || !lprc) return ERROR;
    *lprc = RegionBox(r->region);
    return RegionComplexity(r->region);
}

// The right and bottom edges lie outside: a region from 0 to 10 contains 9 but not 10.
BOOL PtInRegion(HRGN hrgn, int x, int y) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    GdiObject* r = FindObject(hrgn, ObjKind::Region);
    if (!r) return FALSE;
    for (const RECT& rc : r->region.rects) {
        if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) return TRUE;
    }
    return FALSE;
}

int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) return ERROR;
    if (!hrgn) {
        // A null region means "no clipping", which makes sense only as a copy.
        if (mode != RGN_COPY) return ERROR;
        dc->attr.clip.reset();
        return SIMPLEREGION;
    }
    GdiObject* r = FindObject(hrgn, ObjKind::Region);
    if (!r || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (mode == RGN_COPY || !dc->attr.clip) {
        if (mode == RGN_COPY || mode == RGN_AND || mode == RGN_OR) {
            // The clip is a copy, so later changes to hrgn do not reach the context.
            dc->attr.clip = r->region;
        } else {
            return ERROR;  // XOR or DIFF against no clipping would need the whole plane
        }
    } else {
        dc->attr.clip = CombineRegions(*dc->attr.clip, r->region, mode);
    }
    return RegionComplexity(*dc->attr.clip);
}

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

namespace {

// The device rectangle of a logical one (its bounding box when a world transform turns it).
RECT DeviceRect(const DcAttributes& a, int left, int top, int right, int bottom) {
    // All four corners are mapped because a rotation can make any of them the extreme one.
    double xs[4], ys[4];
    LogicalToDevice(a, left, top, xs[0], ys[0]);
    LogicalToDevice(a, right, top, xs[1], ys[1]);
    LogicalToDevice(a, right, bottom, xs[2], ys[2]);
    LogicalToDevice(a, left, bottom, xs[3], ys[3]);
    // Limiting the values to a billion either way keeps the conversion to LONG in range under a
    // large scale.
    auto clampRound = [](double v) { return static_cast<LONG>(Round(std::clamp(v, -1e9, 1e9))); };
    RECT r{clampRound(*std::min_element(xs, xs + 4)), clampRound(*std::min_element(ys, ys + 4)),
           clampRound(*std::max_element(xs, xs + 4)), clampRound(*std::max_element(ys, ys + 4))};
    return r;
}

Region WholeClip(DcState& dc) {
    // Without a clipping region, the context may reach its whole picture.
    if (dc.attr.clip) return *dc.attr.clip;
    // Bounds, when the context has them, take precedence over the size of the surface; with
    // neither, the rectangle has no area.
    if (dc.bounds) return RegionFromRect(*dc.bounds);
    Surface* s = DrawSurface(dc);
    return RegionFromRect(RECT{0, 0, s ? s->width : 0, s ? s->height : 0});
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) return ERROR;
    // The rectangle is logical while the clip is in device units, hence DeviceRect. Afterwards the
    // context has a clipping region of its own even if it had none.
    dc->attr.clip = CombineRegions(WholeClip(*dc), RegionFromRect(DeviceRect(dc->attr, left, top, right, bottom)),
                                   RGN_AND);
    return RegionComplexity(*dc->attr.clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) return ERROR;
    // Subtracting works without an earlier clip because WholeClip supplies a finite area to cut
    // from.
    dc->attr.clip = CombineRegions(WholeClip(*dc), RegionFromRect(DeviceRect(dc->attr, left, top, right, bottom)),
                                   RGN_DIFF);
    return RegionComplexity(*dc->attr.clip);
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc || !lprect) return ERROR;
    Region clip = EffectiveClip(*dc);
    RECT box = RegionBox(clip);
    // The effective clip includes the context's origin, which callers do not see. A left edge of
    // 100 with origin 100, viewport origin 10 and window origin 0 comes out as -10.
    OffsetRect(&box, -dc->origin.x, -dc->origin.y);
    // Back to logical units (through the origins only: a turned box is not a rectangle).
    OffsetRect(&box, dc->attr.windowOrg.x - dc->attr.viewportOrg.x, dc->attr.windowOrg.y - dc->attr.viewportOrg.y);
    *lprect = box;
    return RegionComplexity(clip);
}

// Returns -1 for a bad handle, 0 when no clipping is set, leaving hrgn as it was, and 1 after
// copying the clip into hrgn.
int GetClipRgn(HDC hdc, HRGN hrgn) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    GdiObject* r = FindObject(hrgn, ObjKind::Region);
    if (!dc || !r) return -1;
    if (!dc->attr.clip) return 0;
    r->region = *dc->attr.clip;
    return 1;
}

// ---- System colours --------------------------------------------------------------------------

DWORD GetSysColor(int nIndex) {
    // The classic Windows scheme.
    switch (nIndex) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return RGB(0, 0, 0);
    case COLOR_ACTIVECAPTION: return RGB(153, 180, 209);
    case COLOR_INACTIVECAPTION: return RGB(191, 205, 219);
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(100, 100, 100);
    case COLOR_MENUTEXT:
    case COLOR_WINDOWTEXT:
    case COLOR_CAPTIONTEXT:
    case COLOR_BTNTEXT:
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_ACTIVEBORDER: return RGB(180, 180, 180);
    case COLOR_INACTIVEBORDER: return RGB(244, 247, 252);
    case COLOR_APPWORKSPACE: return RGB(171, 171, 171);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 102, 204);
    // The same value as black, so a caller cannot tell an unknown index by the result.
    default: return 0;
    }
}

HBRUSH GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex > COLOR_HOTLIGHT) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    ObjectTable& t = Table();
    auto it = t.sysBrushes.find(nIndex);
    if (it != t.sysBrushes.end()) return static_cast<HBRUSH>(it->second);
    auto b = MakeSolidBrush(GetSysColor(nIndex));
    // Marked as stock because the brush is shared by its callers: DeleteObject then succeeds
    // without removing it, and the cached handle stays good.
    b->stock = true;
    HGDIOBJ h = AddObject(std::move(b));
    t.sysBrushes[nIndex] = h;
    return static_cast<HBRUSH>(h);
}

// Multiplies in 64 bits and rounds halves away from zero: 10 * 72 / 96 is (720 + 48) / 96 = 8, and
// -5 * 1 / 2 is -3.
int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    long long product = static_cast<long long>(nNumber) * nNumerator;
    long long d = nDenominator;
    // Moving the sign to the product leaves a positive divisor, which the rounding below relies
    // on.
    if (d < 0) {
        d = -d;
        product = -product;
    }
    const long long q = product >= 0 ? (product + d / 2) / d : -((-product + d / 2) / d);
    // Overflow gives -1, as a zero divisor does; -1 can also be a true result.
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int>(q);
}

// ---- Rectangles ------------------------------------------------------------------------------

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }

// Negative amounts shrink the rectangle and may push its edges past each other; the result is not
// put back in order.
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

// A null pointer counts as empty, and so does a rectangle whose edges are equal or crossed.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    // Built in a local, so d may be a or b. Rectangles that only touch, one ending at 10 and the
    // other starting at 10, have no overlap and give zeros.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = r;
    return TRUE;
}

BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    // An empty rectangle adds nothing: (0, 0, 0, 0) joined with (5, 5, 9, 9) stays (5, 5, 9, 9)
    // and is not stretched to the origin.
    if (IsRectEmpty(a)) {
        *d = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *d = *a;
    } else {
        *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                  std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(d);
}

// Left and top belong to the rectangle, right and bottom do not, so neighbours sharing an edge
// never both contain a point.
BOOL PtInRect(const RECT* r, POINT pt) {
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

BOOL CopyRect(LPRECT d, const RECT* s) {
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}

// Compares the edges themselves, so two empty rectangles at different places are not equal; null
// on either side gives FALSE.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
