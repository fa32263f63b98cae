// The drawing layer's own state: device contexts, drawing objects and the pictures they draw on.
// Every function here expects the lock of GdiLock() to be held by the caller unless it says so.
#pragma once
#include <windows.h>

#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace KwPlatInternal {

// Records the device name of a new context (null for the screen).
void NoteContextDevice(HDC hdc, LPCWSTR device);
void ForgetContext(HDC hdc);
// The device name a context was made for; false for an unknown context or the screen.
bool GetContextDevice(HDC hdc, std::u16string& device);

// One lock for every context and object: drawing calls are short and the tests and the host
// draw from one thread at a time.
std::recursive_mutex& GdiLock();

// A picture: rows top-down, one 32-bit 0x00RRGGBB pixel each, the layout of a cairo RGB24
// image. A monochrome bitmap holds only black and white pixels.
struct Surface {
    int width = 0;
    int height = 0;
    bool mono = false;
    std::vector<uint32_t> pixels;
    // A printer's page that no one will look at: its size, and no pixels. Drawing on it is
    // measured and clipped as on any page and paints nothing; a read of its pixels first gives it
    // a white picture (Materialize).
    bool unpainted = false;
    Surface(int w, int h, bool monochrome, uint32_t fill);
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
};
using SurfacePtr = std::shared_ptr<Surface>;
// Largest picture side and area the layer makes; larger requests are refused.
constexpr int kMaxSide = 32768;
constexpr int64_t kMaxPixels = int64_t{1} << 26;
bool SizeAllowed(int64_t width, int64_t height);

// A region: disjoint rectangles.
struct Region {
    std::vector<RECT> rects;
};
Region RegionFromRect(const RECT& r);
Region CombineRegions(const Region& a, const Region& b, int mode);
RECT RegionBox(const Region& r);
int RegionComplexity(const Region& r);

// Path points in device units of the context, with their GDI types.
struct PathPoint {
    double x;
    double y;
    BYTE type;
};

// The stock 1 x 1 monochrome bitmap of a new memory context (an index beside GetStockObject's).
constexpr int kStockDefaultBitmap = 21;
HGDIOBJ StockObjectLocked(int index);
void SelectDefaults(struct DcAttributes& attr);

enum class ObjKind { Pen, Brush, Font, Bitmap, Palette, Region };

struct GdiObject {
    ObjKind kind;
    bool stock = false;
    bool deletePending = false;  // deleted while selected: goes when selected out
    int selectedCount = 0;
    // Pen
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF color = 0;
    // Brush
    UINT brushStyle = BS_SOLID;
    int hatch = -1;
    bool dcBrush = false;  // the stock DC_BRUSH or DC_PEN: the context's colour
    // Font
    LOGFONTW font{};
    // Bitmap
    SurfacePtr surface;
    int bitsPixel = 32;
    // Palette
    std::vector<PALETTEENTRY> palette;
    // Region
    Region region;
    explicit GdiObject(ObjKind k) : kind(k) {}
};

enum class DcKind { Screen, Window, Memory, Printer, Info };

struct DcAttributes {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ palette = nullptr;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = 0;
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = 0;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int graphicsMode = GM_COMPATIBLE;
    XFORM world{1, 0, 0, 1, 0, 0};
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    int rop2 = R2_COPYPEN;
    POINT current{0, 0};
    std::optional<Region> clip;  // device units
};

struct DcState {
    DcKind kind = DcKind::Screen;
    std::array<int, 4> caps{};
    HWND window = nullptr;     // for window contexts
    HGDIOBJ bitmap = nullptr;  // memory contexts
    SurfacePtr surface;        // what it draws on (null: nothing)
    POINT origin{0, 0};        // device (0, 0) within the surface
    std::optional<RECT> bounds;  // the part of the surface the context may reach, device units
    bool pagePictures = true;  // printer contexts: each page is drawn into a picture
    DcAttributes attr;
    std::vector<DcAttributes> saved;
    // The path being built (recording) or the last one ended (closed).
    bool pathOpen = false;
    bool pathClosed = false;
    std::vector<PathPoint> path;
};

DcState* FindDc(HDC hdc);
// Gives an unpainted page its white picture, before its pixels are read.
void Materialize(Surface& s);
// Puts the display's resolution a test set (kwplat/drag.h) into a context's LOGPIXELSX and
// LOGPIXELSY; leaves them when none is set.
void ApplyScreenResolution(int& dpiX, int& dpiY);
// Runs f on a context under the lock; `failure` (with ERROR_INVALID_HANDLE) for an unknown one.
template <typename T>
T WithDc(HDC hdc, T failure, const std::function<T(DcState&)>& f) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failure;
    }
    return f(*dc);
}
// A coordinate rounded to a whole unit, kept inside the 32-bit range.
inline LONG Round(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return static_cast<LONG>(std::lround(v));
}
void DeselectAll(DcState& dc);
HDC NewWindowContext(HWND hwnd, const SurfacePtr& surface, POINT origin, RECT bounds);
GdiObject* FindObject(HGDIOBJ h);
GdiObject* FindObject(HGDIOBJ h, ObjKind kind);
HGDIOBJ AddObject(std::unique_ptr<GdiObject> object);
// The surface a context draws on now, made on demand for printer pages and the screen.
Surface* DrawSurface(DcState& dc);
// The effective clip of a context in surface pixels (the surface bounds, the window's part and
// the clipping region): empty when nothing may be drawn.
Region EffectiveClip(DcState& dc);
// Logical to device units (world transform in GM_ADVANCED, then the origins).
void LogicalToDevice(const DcAttributes& a, double x, double y, double& dx, double& dy);
bool DeviceToLogical(const DcAttributes& a, double x, double y, double& lx, double& ly);
// A cairo context on the context's surface, translated so that device units are used, with the
// clip applied; null when nothing can be drawn. Release with cairo_destroy and then FlushSurface.
cairo_t* BeginCairo(DcState& dc, cairo_surface_t** surfaceOut);
void EndCairo(cairo_t* cr, cairo_surface_t* surface);
// The colour a pixel of the surface gets for a COLORREF (monochrome surfaces take black or white).
uint32_t ToPixel(const Surface& s, COLORREF c);
inline COLORREF PixelToColor(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// Colours of the current objects.
COLORREF PenColor(const DcState& dc, const GdiObject& pen);
COLORREF BrushColor(const DcState& dc, const GdiObject& brush);
// Sets the cairo source to the brush; false for a null brush.
bool SetBrushSource(cairo_t* cr, const DcState& dc, const GdiObject& brush);
// Strokes the current cairo path with the pen (returns false for a null pen); the path is kept.
bool StrokeWithPen(cairo_t* cr, const DcState& dc, const GdiObject& pen);

// Text: the glyph outlines of a text in device units, appended to a path (TextOutW in a path).
bool AppendTextPath(DcState& dc, int x, int y, const char16_t* text, int count);
void DrawTextRun(DcState& dc, int x, int y, const char16_t* text, int count, const RECT* opaque, const RECT* clip);

// A window's picture (the top-level window's), for GetDC and BeginPaint: made on demand at the
// top-level window's size.
SurfacePtr WindowSurface(HWND topLevel, int width, int height);
void DropWindowSurface(HWND topLevel);

// Checks a DIB header against the number of bytes that follow it in memory (SIZE_MAX: unknown)
// and the bytes of its pixel data (SIZE_MAX: unknown); fills the row stride and the colour count.
struct DibLayout {
    int width = 0;
    int height = 0;  // absolute
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    size_t stride = 0;
    size_t colors = 0;       // colour-table entries
    size_t headerBytes = 0;  // header + colour table (+ masks)
    uint32_t masks[3] = {0, 0, 0};
};
bool CheckDib(const BITMAPINFO* info, size_t infoBytes, size_t dataBytes, UINT usage, DibLayout& out);
// Reads one pixel of a checked DIB as 0x00RRGGBB (palette indexes through the context's palette
// for DIB_PAL_COLORS).
uint32_t DibPixel(const DibLayout& layout, const BITMAPINFO* info, const BYTE* bits, int x, int row, UINT usage,
                  const std::vector<PALETTEENTRY>* palette);

}  // namespace KwPlatInternal
