// Device contexts of the stand-in: a handle table of contexts, each with its capabilities, its
// attributes (objects, colours, origins, world transform, clipping) and the picture it draws on.
#include "gdi/gdi_internal.h"
#include "spooler/printdc_internal.h"

#include <kwplat/gdi.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

using namespace KwPlatInternal;

namespace {

// The capabilities the stand-in knows, in table order.
constexpr std::array<int, 4> kSupported = {LOGPIXELSX, LOGPIXELSY, HORZRES, VERTRES};
using Caps = std::array<int, kSupported.size()>;
// Values sit in the order of kSupported. Zero for HORZRES and VERTRES means not set, and
// GetDeviceCaps then looks for a size elsewhere.
constexpr Caps kBuiltinDefaults = {96, 96, 0, 0};
// The screen the desktop context draws on.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Gives -1 for an index not in the table, so callers must test the result before they cast it to
// size_t and index a Caps with it.
int SlotOf(int index) {
    for (size_t i = 0; i < kSupported.size(); ++i) {
        if (kSupported[i] == index) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

struct GdiState {
    Caps defaults = kBuiltinDefaults;
    std::map<uintptr_t, std::unique_ptr<DcState>> contexts;
    uintptr_t next = 0x5000;  // values are never reused, so a deleted context stays invalid
    SurfacePtr screen;
    std::map<HWND, SurfacePtr> windows;  // the picture of each top-level window painted so far
};

GdiState& State() {
    static GdiState* state = new GdiState;  // lives as long as the process: contexts may outlive statics
    return *state;
}

}  // namespace

namespace KwPlatInternal {

// Recursive, so code that already holds the lock may call functions that take it again, such as
// NewContext or WithDc.
std::recursive_mutex& GdiLock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

// The size is not checked here. Both sides are widened before the multiplication so that the pixel
// count is not computed in int.
Surface::Surface(int w, int h, bool monochrome, uint32_t fill)
    : width(w), height(h), mono(monochrome), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

// The sides are tested before the area, so the 64-bit product cannot overflow. A picture of 8192 x
// 8192 is exactly 2^26 pixels and passes; 32768 x 2049 has allowed sides but too large an area.
bool SizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// The pointer stays good while the caller holds the lock; after that DeleteDC may free the
// context. No last error is set here, so callers do that where it is wanted.
DcState* FindDc(HDC hdc) {
    GdiState& s = State();
    auto it = s.contexts.find(reinterpret_cast<uintptr_t>(hdc));
    return it == s.contexts.end() ? nullptr : it->second.get();
}

HDC NewContext(DcKind kind) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    GdiState& s = State();
    // The step comes before the use, so the first handle is 0x5004 and a null handle never matches
    // an entry.
    s.next += 4;
    auto dc = std::make_unique<DcState>();
    dc->kind = kind;
    // A copy: changing the defaults later leaves this context as it is.
    dc->caps = s.defaults;
    // The screen and its windows draw at the display's resolution, when a test set one.
    if (kind == DcKind::Screen || kind == DcKind::Window) ApplyScreenResolution(dc->caps[0], dc->caps[1]);
    SelectDefaults(dc->attr);
    s.contexts[s.next] = std::move(dc);
    return reinterpret_cast<HDC>(s.next);
}

// The context keeps the surface, so later calls return the same one until it is reset. Memory and
// Info contexts without a surface get null, as nothing is made for them here.
Surface* DrawSurface(DcState& dc) {
    if (dc.surface) return dc.surface.get();
    if (dc.kind == DcKind::Screen) {
        GdiState& s = State();
        // One picture serves the Screen contexts together, so what one draws another can read
        // back.
        if (!s.screen) s.screen = std::make_shared<Surface>(kScreenWidth, kScreenHeight, false, 0x00FFFFFF);
        dc.surface = s.screen;
    } else if (dc.kind == DcKind::Printer) {
        const int w = dc.caps[2], h = dc.caps[3];
        // The built-in HORZRES and VERTRES are 0, which SizeAllowed refuses: a printer context has
        // no page until a size is set for it.
        if (!SizeAllowed(w, h)) return nullptr;
        if (dc.pagePictures) {
            dc.surface = std::make_shared<Surface>(w, h, false, 0x00FFFFFF);
        } else {
            // A page of 600 dpi is some 130 MB of pixels: made only where a picture is wanted.
            dc.surface = std::make_shared<Surface>(0, 0, false, 0x00FFFFFF);
            // Set after construction, so the surface reports the page's size while its pixel
            // vector stays empty. Code that touches pixels must therefore test unpainted or call
            // Materialize first.
            dc.surface->width = w;
            dc.surface->height = h;
            dc.surface->unpainted = true;
        }
    }
    return dc.surface.get();
}

// Does nothing on a surface that already has its pixels, so a repeated call cannot wipe a drawing.
void Materialize(Surface& s) {
    if (!s.unpainted) return;
    s.pixels.assign(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), 0x00FFFFFF);
    s.unpainted = false;
}

// An empty or inverted rectangle gives an empty region, which keeps zero-area rectangles out of
// the list.
Region RegionFromRect(const RECT& r) {
    Region g;
    if (r.right > r.left && r.bottom > r.top) g.rects.push_back(r);
    return g;
}

// Right and bottom edges are outside, so two rectangles that share an edge do not both contain a
// point on it.
bool RegionContains(const Region& g, LONG x, LONG y) {
    for (const RECT& r : g.rects) {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}

// Combines two regions over the grid of all their edges, then merges each band's cells into
// runs and equal neighbouring bands into one.
Region CombineRegions(const Region& a, const Region& b, int mode) {
    if (mode == RGN_COPY) return a;
    std::vector<LONG> xs, ys;
    for (const Region* g : {&a, &b}) {
        for (const RECT& r : g->rects) {
            xs.push_back(r.left);
            xs.push_back(r.right);
            ys.push_back(r.top);
            ys.push_back(r.bottom);
        }
    }
    std::sort(xs.begin(), xs.end());
    // Without duplicates, neighbouring values bound cells of non-zero size. No rectangle edge runs
    // through the inside of a cell, so each cell lies wholly inside or outside a region.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    std::vector<RECT> previousBand;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        std::vector<RECT> band;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            // Testing the cell's top left corner settles the whole cell. With a = (0,0,10,10) and
            // b = (5,0,15,10) the columns are 0-5, 5-10 and 10-15: RGN_DIFF keeps the first,
            // RGN_XOR the first and the last.
            const bool inA = RegionContains(a, xs[i], ys[j]);
            const bool inB = RegionContains(b, xs[i], ys[j]);
            bool in = false;
            switch (mode) {
            case RGN_AND: in = inA && inB; break;
            case RGN_OR: in = inA || inB; break;
            case RGN_XOR: in = inA != inB; break;
            case RGN_DIFF: in = inA && !inB; break;
            // An unknown mode selects no cell and so yields an empty region.
            default: break;
            }
            if (!in) continue;
            if (!band.empty() && band.back().right == xs[i]) {
                band.back().right = xs[i + 1];
            } else {
                band.push_back({xs[i], ys[j], xs[i + 1], ys[j + 1]});
            }
        }
        // A band with the same runs as the one above it extends that one.
        bool same = !band.empty() && band.size() == previousBand.size() && !out.rects.empty() &&
                    previousBand.front().bottom == ys[j];
        for (size_t k = 0; same && k < band.size(); ++k) {
            same = band[k].left == previousBand[k].left && band[k].right == previousBand[k].right;
        }
        if (same) {
            // The previous band's runs were the last ones appended, so they are the final
            // band.size() entries of out.
            for (size_t k = 0; k < band.size(); ++k) out.rects[out.rects.size() - band.size() + k].bottom = ys[j + 1];
            // The copy must grow as well, or a third equal band would fail the test that its top
            // meets the bottom of the band above.
            for (RECT& r : previousBand) r.bottom = ys[j + 1];
        } else {
            out.rects.insert(out.rects.end(), band.begin(), band.end());
            // An empty band is stored too, so equal runs on either side of a gap stay separate.
            previousBand = band;
        }
    }
    return out;
}

RECT RegionBox(const Region& g) {
    if (g.rects.empty()) return RECT{0, 0, 0, 0};
    RECT box = g.rects.front();
    for (const RECT& r : g.rects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

int RegionComplexity(const Region& g) {
    if (g.rects.empty()) return NULLREGION;
    return g.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Works from the surface's size and not its pixels, so an unpainted page is clipped like a painted
// one.
Region EffectiveClip(DcState& dc) {
    Surface* s = DrawSurface(dc);
    if (!s) return Region{};
    Region clip = RegionFromRect(RECT{0, 0, s->width, s->height});
    if (dc.bounds) {
        RECT b = *dc.bounds;
        // Moves device units to surface pixels: with origin (10,30), bounds of (0,0,100,50) become
        // (10,30,110,80).
        OffsetRect(&b, dc.origin.x, dc.origin.y);
        clip = CombineRegions(clip, RegionFromRect(b), RGN_AND);
    }
    // No clip set means no further limit, while a clip that is set but empty shuts out all
    // drawing.
    if (dc.attr.clip) {
        // Shifted in a copy, because the stored region must stay in device units for the next
        // call.
        Region user = *dc.attr.clip;
        for (RECT& r : user.rects) OffsetRect(&r, dc.origin.x, dc.origin.y);
        clip = CombineRegions(clip, user, RGN_AND);
    }
    return clip;
}

// There is no scaling apart from the world transform. In GM_ADVANCED with eM11 = 2, eM21 = 0 and
// eDx = 5, x = 10 becomes 25; a window origin of 5 and a viewport origin of 100 then give 120.
void LogicalToDevice(const DcAttributes& a, double x, double y, double& dx, double& dy) {
    if (a.graphicsMode == GM_ADVANCED) {
        const XFORM& w = a.world;
        // Both results need the untouched x and y, hence the temporaries.
        const double tx = x * w.eM11 + y * w.eM21 + w.eDx;
        const double ty = x * w.eM12 + y * w.eM22 + w.eDy;
        x = tx;
        y = ty;
    }
    dx = x - a.windowOrg.x + a.viewportOrg.x;
    dy = y - a.windowOrg.y + a.viewportOrg.y;
}

// Undoes LogicalToDevice in reverse order: the origins first, then the world transform. With the
// same numbers and eM22 = 1, 120 goes back to 25, then (25 - 5) * 1 / 2 = 10.
bool DeviceToLogical(const DcAttributes& a, double x, double y, double& lx, double& ly) {
    x = x - a.viewportOrg.x + a.windowOrg.x;
    y = y - a.viewportOrg.y + a.windowOrg.y;
    if (a.graphicsMode == GM_ADVANCED) {
        const XFORM& w = a.world;
        const double det = static_cast<double>(w.eM11) * w.eM22 - static_cast<double>(w.eM12) * w.eM21;
        // A transform that flattens the plane has no inverse. lx and ly are left unset, so callers
        // must check the result.
        if (det == 0) return false;
        const double px = x - w.eDx, py = y - w.eDy;
        lx = (px * w.eM22 - py * w.eM21) / det;
        ly = (py * w.eM11 - px * w.eM12) / det;
        return true;
    }
    lx = x;
    ly = y;
    return true;
}

// On null, surfaceOut is not written and there is nothing to release. Otherwise hand both results
// to EndCairo, and keep the lock and the surface's pixel vector unchanged until then.
cairo_t* BeginCairo(DcState& dc, cairo_surface_t** surfaceOut) {
    Surface* s = DrawSurface(dc);
    if (!s || s->unpainted) return nullptr;
    Region clip = EffectiveClip(dc);
    if (clip.rects.empty()) return nullptr;
    // Cairo draws straight into the vector's memory without a copy. RGB24 takes four bytes a
    // pixel, so rows of width * 4 bytes have no padding.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(s->pixels.data()), CAIRO_FORMAT_RGB24, s->width, s->height, s->width * 4);
    cairo_t* cr = cairo_create(surface);
    for (const RECT& r : clip.rects) {
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // The clip is in surface pixels, so it must be set before the translation to device units.
    // cairo_clip also clears the path, leaving callers an empty one.
    cairo_clip(cr);
    cairo_translate(cr, dc.origin.x, dc.origin.y);
    // Edges get whole pixels and no blended colours.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    *surfaceOut = surface;
    return cr;
}

void EndCairo(cairo_t* cr, cairo_surface_t* surface) {
    cairo_destroy(cr);
    // Finishes pending drawing, so that the pixels may then be read directly from the Surface.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

SurfacePtr WindowSurface(HWND topLevel, int width, int height) {
    GdiState& s = State();
    SurfacePtr& slot = s.windows[topLevel];
    if (!slot || slot->width != width || slot->height != height) {
        // A picture of at least one pixel, so that a context of an empty window draws nothing safely.
        const int w = std::clamp(width, 1, kMaxSide), h = std::clamp(height, 1, kMaxSide);
        if (!SizeAllowed(w, h)) return nullptr;
        // A changed size starts again from white. Contexts holding the former picture share its
        // ownership and go on drawing on that one.
        slot = std::make_shared<Surface>(w, h, false, 0x00FFFFFF);
    }
    return slot;
}

// Takes the lock itself. A context still open on the window keeps its picture alive through its
// own pointer.
void DropWindowSurface(HWND topLevel) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    State().windows.erase(topLevel);
}

// A COLORREF has red in its low byte and a pixel has it in the third, so the channels are
// reordered. On a monochrome surface the plain average decides: pure red gives 85 and turns black,
// yellow gives 170 and turns white.
uint32_t ToPixel(const Surface& s, COLORREF c) {
    const uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (s.mono) return (r + g + b) / 3 >= 128 ? 0x00FFFFFF : 0;
    return (r << 16) | (g << 8) | b;
}

}  // namespace KwPlatInternal

// The device name alone picks the kind: null or empty makes a screen context. The driver, port and
// device mode are ignored.
HDC CreateDCW(LPCWSTR, LPCWSTR pwszDevice, LPCWSTR, const struct _devicemodeW*) {
    const bool printer = pwszDevice && *pwszDevice;
    HDC hdc = NewContext(printer ? DcKind::Printer : DcKind::Screen);
    KwPlatInternal::NoteContextDevice(hdc, pwszDevice);
    if (pwszDevice) KwPlatInternal::AskDocumentEventFilter(hdc, pwszDevice);
    return hdc;
}

// An Info context gets no surface from DrawSurface, so it answers questions about capabilities but
// has nothing to draw on.
HDC CreateICW(LPCWSTR, LPCWSTR pszDevice, LPCWSTR, const struct _devicemodeW*) {
    HDC hdc = NewContext(DcKind::Info);
    KwPlatInternal::NoteContextDevice(hdc, pszDevice);
    return hdc;
}

HDC CreateCompatibleDC(HDC hdc) {
    Caps caps;
    {
        std::lock_guard<std::recursive_mutex> guard(GdiLock());
        DcState* from = hdc ? FindDc(hdc) : nullptr;
        if (hdc && !from) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // Copied under the lock, since the source context may be deleted before the new one is
        // filled in.
        caps = from ? from->caps : State().defaults;
        if (!from) ApplyScreenResolution(caps[0], caps[1]);  // compatible with the screen
    }
    HDC memory = NewContext(DcKind::Memory);
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(memory);
    dc->caps = caps;
    // Clears the source's size, so that GetDeviceCaps reports that of the surface this context
    // draws on.
    dc->caps[2] = dc->caps[3] = 0;
    SelectObject(memory, StockObjectLocked(kStockDefaultBitmap));
    KwPlatInternal::NoteContextDevice(memory, nullptr);
    return memory;
}

namespace KwPlatInternal {

// A context on a window's picture: device (0, 0) at `origin` of the picture, drawing limited
// to `bounds` (device units).
HDC NewWindowContext(HWND hwnd, const SurfacePtr& surface, POINT origin, RECT bounds) {
    HDC hdc = NewContext(DcKind::Window);
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    dc->window = hwnd;
    dc->surface = surface;
    dc->origin = origin;
    dc->bounds = bounds;
    NoteContextDevice(hdc, nullptr);
    return hdc;
}

}  // namespace KwPlatInternal

BOOL DeleteDC(HDC hdc) {
    {
        std::lock_guard<std::recursive_mutex> guard(GdiLock());
        GdiState& s = State();
        auto it = s.contexts.find(reinterpret_cast<uintptr_t>(hdc));
        if (it == s.contexts.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Taken out of the table before the objects are released: the handle is already unknown,
        // yet DeselectAll still has the state to work on. The context is destroyed before the lock
        // is let go.
        std::unique_ptr<DcState> dc = std::move(it->second);
        s.contexts.erase(it);
        DeselectAll(*dc);
    }
    KwPlatInternal::ForgetContext(hdc);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int slot = SlotOf(index);
    if (slot < 0) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
    // Slots 2 and 3 are HORZRES and VERTRES. A printer context with neither a size nor a surface
    // falls through and reports 0.
    if (slot >= 2 && dc->caps[static_cast<size_t>(slot)] == 0) {
        // The size of what the context draws on, when nobody set it.
        if (dc->surface) return slot == 2 ? dc->surface->width : dc->surface->height;
        // A screen context has no surface before its first drawing, so the size comes from the
        // constants that DrawSurface will use.
        if (dc->kind == DcKind::Screen) return slot == 2 ? kScreenWidth : kScreenHeight;
    }
    return dc->caps[static_cast<size_t>(slot)];
}

namespace KwPlat {

// Affects contexts made afterwards, including those of CreateCompatibleDC with a null handle;
// existing ones keep their copy.
bool SetDefaultDeviceCaps(int index, int value) {
    int slot = SlotOf(index);
    if (slot < 0) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    State().defaults[static_cast<size_t>(slot)] = value;
    return true;
}

bool SetDeviceCaps(HDC hdc, int index, int value) {
    int slot = SlotOf(index);
    if (slot < 0) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc) {
        return false;
    }
    dc->caps[static_cast<size_t>(slot)] = value;
    // DrawSurface fixes a page's size when it makes the surface, so the old one must go, along
    // with whatever was drawn on it.
    if (slot >= 2 && dc->kind == DcKind::Printer) dc->surface.reset();  // a new page size
    return true;
}

void ResetDefaultDeviceCaps() {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    State().defaults = kBuiltinDefaults;
}

// Drops the finished page, so GetPrinterPagePicture has to be called before this to keep its
// picture.
bool NewPrinterPage(HDC hdc) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc || dc->kind != DcKind::Printer) return false;
    // The next drawing makes a white page of the context's size.
    dc->surface.reset();
    return true;
}

bool SetPrinterPagePictures(HDC hdc, bool drawn) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc || dc->kind != DcKind::Printer) return false;
    // Repeating the current setting leaves the page and its drawing alone.
    if (dc->pagePictures != drawn) dc->surface.reset();  // the page begun is made anew
    dc->pagePictures = drawn;
    return true;
}

bool GetPrinterPagePicture(HDC hdc, WindowPicture& picture) {
    std::lock_guard<std::recursive_mutex> guard(GdiLock());
    DcState* dc = FindDc(hdc);
    if (!dc || dc->kind != DcKind::Printer) return false;
    KwPlatInternal::Surface* surface = KwPlatInternal::DrawSurface(*dc);
    if (!surface) return false;
    // A page made without a picture comes out white, whatever was drawn on it. From here on it has
    // pixels, so later drawing on the same page does paint.
    KwPlatInternal::Materialize(*surface);
    picture.width = surface->width;
    picture.height = surface->height;
    // A copy, so the caller's picture outlasts the page and the lock.
    picture.pixels = surface->pixels;
    return true;
}

}  // namespace KwPlat
