// Lines, shapes, fills and paths. Every shape is first made as a list of path points in device
// units (so that it goes into an open path or onto the picture the same way), then filled with
// the brush and outlined with the pen through cairo without anti-aliasing, as GDI draws.
#include "gdi/gdi_internal.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace KwPlatInternal;

namespace {

// The Bézier control distance of a quarter ellipse, as a fraction of its radius.
constexpr double kQuarterArc = 0.5522847498307936;

// Points are converted when they are made. A path under construction therefore keeps its place
// when the transform changes afterwards.
PathPoint Device(const DcState& dc, double x, double y, BYTE type) {
    PathPoint p{0, 0, type};
    LogicalToDevice(dc.attr, x, y, p.x, p.y);
    return p;
}

// The right and bottom edges a shape of GM_COMPATIBLE leaves out.
void ShapeCorners(const DcState& dc, int& left, int& top, int& right, int& bottom) {
    // Sorting comes first, so that the edges left out are the right and bottom ones in whatever
    // order the caller gave them. Left 10 and right 0 become 0 and 9.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (dc.attr.graphicsMode == GM_COMPATIBLE) {
        --right;
        --bottom;
    }
}

std::vector<PathPoint> RectanglePoints(const DcState& dc, int left, int top, int right, int bottom) {
    ShapeCorners(dc, left, top, right, bottom);
    // The order is counter-clockwise from the top right corner, and the flag on the last point
    // supplies the fourth side. Rectangle(0, 0, 10, 10) in GM_COMPATIBLE has corners at 0 and 9,
    // so a one pixel outline covers the pixels 0 to 9.
    return {Device(dc, right, top, PT_MOVETO), Device(dc, left, top, PT_LINETO), Device(dc, left, bottom, PT_LINETO),
            Device(dc, right, bottom, PT_LINETO | PT_CLOSEFIGURE)};
}

// Four quarter arcs counter-clockwise from the rightmost point.
std::vector<PathPoint> EllipsePoints(const DcState& dc, int left, int top, int right, int bottom) {
    ShapeCorners(dc, left, top, right, bottom);
    const double l = left, t = top, r = right, b = bottom;
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    // The control points lie this far from the axis points, along the tangents.
    const double kx = rx * kQuarterArc, ky = ry * kQuarterArc;
    std::vector<PathPoint> p;
    p.push_back(Device(dc, right, cy, PT_MOVETO));
    // Each line holds two control points and an end point, and each arc starts where the one
    // before ended. For left and top 0, right and bottom 10 after trimming, kx is 2.76, and the
    // first arc runs from (10, 5) by (10, 2.24) and (7.76, 0) to (5, 0).
    const double arcs[4][6] = {
        {r, cy - ky, cx + kx, t, cx, t},
        {cx - kx, t, l, cy - ky, l, cy},
        {l, cy + ky, cx - kx, b, cx, b},
        {cx + kx, b, r, cy + ky, r, cy},
    };
    for (const auto& a : arcs) {
        for (int i = 0; i < 3; ++i) p.push_back(Device(dc, a[2 * i], a[2 * i + 1], PT_BEZIERTO));
    }
    // The last arc already ends at the starting point; the flag makes the outline join there
    // instead of ending in two caps.
    p.back().type |= PT_CLOSEFIGURE;
    return p;
}

// Builds the cairo path of a point list (device units), each point shifted by `shift`.
void TracePoints(cairo_t* cr, const std::vector<PathPoint>& points, double shift) {
    // Any path left in cr is dropped first, since PaintPoints may trace the same points twice with
    // different shifts.
    cairo_new_path(cr);
    for (size_t i = 0; i < points.size(); ++i) {
        const PathPoint& p = points[i];
        const BYTE kind = p.type & ~PT_CLOSEFIGURE;
        if (kind == PT_MOVETO) {
            cairo_move_to(cr, p.x + shift, p.y + shift);
        } else if (kind == PT_BEZIERTO && i + 2 < points.size()) {
            // A curve takes up three points of the list, so i moves on by two more and the close
            // flag is read from the third. A curve point without two followers is drawn as a line,
            // which keeps the reads within the list.
            const PathPoint& q = points[i + 1];
            const PathPoint& r = points[i + 2];
            cairo_curve_to(cr, p.x + shift, p.y + shift, q.x + shift, q.y + shift, r.x + shift, r.y + shift);
            i += 2;
            if (points[i].type & PT_CLOSEFIGURE) cairo_close_path(cr);
            continue;
        } else {
            cairo_line_to(cr, p.x + shift, p.y + shift);
        }
        if (p.type & PT_CLOSEFIGURE) cairo_close_path(cr);
    }
}

// Paints a shape: fill with the brush (when `fill`), outline with the pen (when `stroke`).
bool PaintPoints(DcState& dc, const std::vector<PathPoint>& points, bool fill, bool stroke) {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = BeginCairo(dc, &surface);
    if (!cr) return true;  // nothing visible to draw on
    cairo_set_fill_rule(cr, dc.attr.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (fill) {
        GdiObject* brush = FindObject(dc.attr.brush);
        // A null brush makes SetBrushSource answer false, and the shape stays hollow.
        if (brush && SetBrushSource(cr, dc, *brush)) {
            TracePoints(cr, points, 0);
            cairo_fill(cr);
        }
    }
    // The outline comes after the fill, so that it lies on top where both touch the same pixels.
    if (stroke) {
        GdiObject* pen = FindObject(dc.attr.pen);
        if (pen && pen->penStyle != PS_NULL) {
            // Cairo centres a line on its coordinates. A pen of width 1 along x = 5 would cover
            // 4.5 to 5.5; moved by half a pixel it covers 5 to 6, exactly pixel 5. A pen of width
            // 2 covers 4 to 6 and needs no shift.
            TracePoints(cr, points, pen->penWidth % 2 ? 0.5 : 0);
            StrokeWithPen(cr, dc, *pen);
        }
    }
    // Every successful BeginCairo needs this call, so nothing between the two may return early.
    EndCairo(cr, surface);
    return true;
}

// A figure is open when the path has points and the last one does not close its figure.
bool FigureOpen(const DcState& dc) {
    return !dc.path.empty() && !(dc.path.back().type & PT_CLOSEFIGURE);
}

// Adds points to the open path, starting a figure at the current position where needed.
void AddToPath(DcState& dc, const std::vector<PathPoint>& points, bool continuesFigure) {
    // LineTo and PolyBezierTo bring no starting point. After BeginPath or CloseFigure the current
    // position supplies one; after MoveToEx the figure is already open and none is added.
    if (continuesFigure && !FigureOpen(dc)) {
        dc.path.push_back(Device(dc, dc.attr.current.x, dc.attr.current.y, PT_MOVETO));
    }
    dc.path.insert(dc.path.end(), points.begin(), points.end());
}

// A shape: into the open path, or onto the picture.
BOOL Shape(HDC hdc, const std::function<std::vector<PathPoint>(const DcState&)>& make) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        // The points are made inside WithDc because they depend on the transform and graphics mode
        // of the context.
        std::vector<PathPoint> points = make(dc);
        if (dc.pathOpen) {
            // Shapes start with their own PT_MOVETO, so they do not continue a figure, and the
            // current position is neither used nor moved.
            AddToPath(dc, points, false);
            return TRUE;
        }
        return PaintPoints(dc, points, true, true) ? TRUE : FALSE;
    });
}

// Fills device pixels of a rectangle (device units), clipped, with a pixel function.
template <typename F>
void ForEachPixel(DcState& dc, RECT target, F f) {
    // `f` receives a reference to the stored pixel, so it can read it, change it or both. It is
    // not called at all where the clip leaves nothing, and callers such as SetPixel use that to
    // notice a clipped pixel.
    Surface* s = DrawSurface(dc);
    if (!s) return;
    // The clip rectangles count from the corner of the surface, the target from the origin of the
    // context.
    OffsetRect(&target, dc.origin.x, dc.origin.y);
    for (const RECT& c : EffectiveClip(dc).rects) {
        RECT r;
        if (!IntersectRect(&r, &c, &target)) continue;
        if (s->unpainted) {
            // Nothing to paint: what the call answers is worked out on a pixel of its own.
            uint32_t pixel = 0x00FFFFFF;
            f(pixel);
            continue;
        }
        for (LONG y = r.top; y < r.bottom; ++y) {
            uint32_t* row = s->Row(y);
            for (LONG x = r.left; x < r.right; ++x) f(row[x]);
        }
    }
}

HBRUSH BrushOf(HBRUSH hbr) {
    // A system colour index plus one stands for that colour's brush.
    const uintptr_t value = reinterpret_cast<uintptr_t>(hbr);
    // Callers may pass (HBRUSH)(COLOR_WINDOW + 1), which is 6 and becomes the brush of system
    // colour 5. Values outside this small range, null included, are passed on as handles.
    if (value >= 1 && value <= COLOR_HOTLIGHT + 1) return GetSysColorBrush(static_cast<int>(value - 1));
    return hbr;
}

}  // namespace

namespace KwPlatInternal {

bool SetBrushSource(cairo_t* cr, const DcState& dc, const GdiObject& brush) {
    // False tells the caller that there is nothing to fill with; cr keeps whatever source it had.
    if (brush.brushStyle == BS_NULL) return false;
    const COLORREF c = BrushColor(dc, brush);
    if (brush.brushStyle != BS_HATCHED) {
        cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
        return true;
    }
    // An 8 x 8 hatch, over the background colour when the background mode is opaque.
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* t = cairo_create(tile);
    // A new image surface is fully transparent, so without this step the gaps between the hatch
    // lines let the picture show through.
    if (dc.attr.bkMode == OPAQUE) {
        const COLORREF b = dc.attr.bkColor;
        cairo_set_source_rgb(t, GetRValue(b) / 255.0, GetGValue(b) / 255.0, GetBValue(b) / 255.0);
        cairo_paint(t);
    }
    cairo_set_source_rgb(t, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    for (int i = 0; i < 8; ++i) {
        const bool h = brush.hatch == HS_HORIZONTAL || brush.hatch == HS_CROSS;
        const bool v = brush.hatch == HS_VERTICAL || brush.hatch == HS_CROSS;
        const bool f = brush.hatch == HS_FDIAGONAL || brush.hatch == HS_DIAGCROSS;
        const bool b = brush.hatch == HS_BDIAGONAL || brush.hatch == HS_DIAGCROSS;
        // Straight lines run along row 7 and column 7. The forward diagonal falls from the top
        // left, and the backward one is its mirror image, 7 - i.
        if (h) cairo_rectangle(t, i, 7, 1, 1);
        if (v) cairo_rectangle(t, 7, i, 1, 1);
        if (f) cairo_rectangle(t, i, i, 1, 1);
        if (b) cairo_rectangle(t, 7 - i, i, 1, 1);
    }
    // One fill paints all the squares. Cairo's default winding rule keeps pixel (7, 7) of a cross
    // painted, though it is covered twice.
    cairo_fill(t);
    cairo_destroy(t);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // Nearest sampling keeps the tile's pixels sharp instead of blending neighbours.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // The hatch is aligned to the picture, not to the context's origin.
    cairo_matrix_t m;
    // A pattern matrix leads from drawing coordinates to the tile. With an origin of 3, drawing
    // column 0 shows tile column 3 and column 5 shows (5 + 3) mod 8 = 0, so hatches drawn through
    // contexts with different origins still meet without a seam.
    cairo_matrix_init_translate(&m, dc.origin.x, dc.origin.y);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    // Cairo counts references: cr holds on to the pattern and the pattern to the tile, so both can
    // be released here.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
    return true;
}

bool StrokeWithPen(cairo_t* cr, const DcState& dc, const GdiObject& pen) {
    if (pen.penStyle == PS_NULL) return false;
    const COLORREF c = PenColor(dc, pen);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    cairo_set_line_width(cr, pen.penWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // A round cap reaches half the pen width past each end, which suits wide pens but would
    // lengthen a one pixel line.
    cairo_set_line_cap(cr, pen.penWidth > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    // The numbers are lengths drawn and skipped in turn: the dash-dot pen draws 9, skips 6, draws
    // 3 and skips 6.
    static const double kDash[] = {18, 6};
    static const double kDot[] = {3, 3};
    static const double kDashDot[] = {9, 6, 3, 6};
    static const double kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (pen.penStyle) {
    case PS_DASH: cairo_set_dash(cr, kDash, 2, 0); break;
    case PS_DOT: cairo_set_dash(cr, kDot, 2, 0); break;
    case PS_DASHDOT: cairo_set_dash(cr, kDashDot, 4, 0); break;
    case PS_DASHDOTDOT: cairo_set_dash(cr, kDashDotDot, 6, 0); break;
    // Any other style is drawn solid, and the call clears a dash pattern set on cr before.
    default: cairo_set_dash(cr, nullptr, 0, 0); break;
    }
    // The path stays in cr after the stroke, so a caller that wants to draw something else has to
    // begin a new one, as TracePoints does.
    cairo_stroke_preserve(cr);
    return true;
}

}  // namespace KwPlatInternal

// ---- Lines -----------------------------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        // The old position is handed out before it is overwritten. Both are in logical units; only
        // the path point is converted.
        if (lppt) *lppt = dc.attr.current;
        dc.attr.current = POINT{x, y};
        // In an open path the move starts a new figure, even if no line follows.
        if (dc.pathOpen) dc.path.push_back(Device(dc, x, y, PT_MOVETO));
        return TRUE;
    });
}

BOOL LineTo(HDC hdc, int x, int y) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        const PathPoint to = Device(dc, x, y, PT_LINETO);
        if (dc.pathOpen) {
            AddToPath(dc, {to}, true);
        } else {
            PaintPoints(dc, {Device(dc, dc.attr.current.x, dc.attr.current.y, PT_MOVETO), to}, false, true);
        }
        // Updated last, because both branches above still use the old position as the start of the
        // line.
        dc.attr.current = POINT{x, y};
        return TRUE;
    });
}

BOOL PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt) {
    // Each curve takes two control points and an end point. Zero points pass the test and leave
    // the current position alone.
    if (!apt || cpt % 3 != 0) return FALSE;
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        std::vector<PathPoint> points;
        for (DWORD i = 0; i < cpt; ++i) points.push_back(Device(dc, apt[i].x, apt[i].y, PT_BEZIERTO));
        if (dc.pathOpen) {
            AddToPath(dc, points, true);
        } else {
            // Cairo needs the start of the first curve in the same list; in an open path AddToPath
            // takes care of that.
            points.insert(points.begin(), Device(dc, dc.attr.current.x, dc.attr.current.y, PT_MOVETO));
            PaintPoints(dc, points, false, true);
        }
        if (cpt > 0) dc.attr.current = apt[cpt - 1];
        return TRUE;
    });
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
    if (!apt || cpt < 2) return FALSE;
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        std::vector<PathPoint> points;
        for (int i = 0; i < cpt; ++i) points.push_back(Device(dc, apt[i].x, apt[i].y, i ? PT_LINETO : PT_MOVETO));
        if (dc.pathOpen) {
            // The first point is a PT_MOVETO, so the polyline forms a figure of its own. Unlike
            // LineTo, it leaves the current position as it is.
            AddToPath(dc, points, false);
            return TRUE;
        }
        return PaintPoints(dc, points, false, true) ? TRUE : FALSE;
    });
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    if (!apt || cpt < 2) return FALSE;
    return Shape(hdc, [&](const DcState& dc) {
        std::vector<PathPoint> points;
        for (int i = 0; i < cpt; ++i) points.push_back(Device(dc, apt[i].x, apt[i].y, i ? PT_LINETO : PT_MOVETO));
        // The flag draws the side back to the first point, so callers need not repeat it. The
        // check for at least two points guarantees that back() exists.
        points.back().type |= PT_CLOSEFIGURE;
        return points;
    });
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    return Shape(hdc, [&](const DcState& dc) { return RectanglePoints(dc, left, top, right, bottom); });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    return Shape(hdc, [&](const DcState& dc) { return EllipsePoints(dc, left, top, right, bottom); });
}

// ---- Fills -----------------------------------------------------------------------------------

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    if (!lprc) return 0;
    // System colour numbers are turned into real brushes first, as the lookup below knows only
    // handles.
    hbr = BrushOf(hbr);
    return WithDc<int>(hDC, 0, [&](DcState& dc) {
        GdiObject* brush = FindObject(hbr, ObjKind::Brush);
        if (!brush) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        cairo_surface_t* surface = nullptr;
        cairo_t* cr = BeginCairo(dc, &surface);
        // Nothing visible to paint on counts as success; 0 is kept for a missing rectangle,
        // context or brush.
        if (!cr) return 1;
        if (SetBrushSource(cr, dc, *brush)) {
            // All four corners are converted one by one, so a rotation in the transform turns the
            // filled area too. The right and bottom edges are not trimmed as in Rectangle: they
            // bound the fill, and {0, 0, 10, 10} covers the pixels 0 to 9.
            std::vector<PathPoint> points = {
                Device(dc, lprc->left, lprc->top, PT_MOVETO), Device(dc, lprc->right, lprc->top, PT_LINETO),
                Device(dc, lprc->right, lprc->bottom, PT_LINETO),
                Device(dc, lprc->left, lprc->bottom, PT_LINETO | PT_CLOSEFIGURE)};
            TracePoints(cr, points, 0);
            cairo_fill(cr);
        }
        EndCairo(cr, surface);
        return 1;
    });
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    // An empty rectangle would give sides that lie outside it, so it is refused, and so is a
    // reversed one.
    if (!lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top) return 0;
    // The sides are one logical unit thick and lie inside the rectangle. They overlap in the
    // corners, which does no harm because the same brush paints the same pixels again.
    const RECT sides[4] = {{lprc->left, lprc->top, lprc->right, lprc->top + 1},
                           {lprc->left, lprc->bottom - 1, lprc->right, lprc->bottom},
                           {lprc->left, lprc->top, lprc->left + 1, lprc->bottom},
                           {lprc->right - 1, lprc->top, lprc->right, lprc->bottom}};
    for (const RECT& r : sides) {
        if (!FillRect(hDC, &r, hbr)) return 0;
    }
    return 1;
}

namespace {

// The device rectangle of a logical one (through the origins; its corners through a transform).
RECT DeviceCorners(const DcState& dc, const RECT& r) {
    // Only two corners are converted, so the result is upright even under a rotation. InvertRect
    // and DrawFocusRect work on whole pixels and need such a rectangle.
    double l, t, rr, b;
    LogicalToDevice(dc.attr, r.left, r.top, l, t);
    LogicalToDevice(dc.attr, r.right, r.bottom, rr, b);
    return RECT{Round(l), Round(t), Round(rr), Round(b)};
}

}  // namespace

BOOL InvertRect(HDC hDC, const RECT* lprc) {
    if (!lprc) return FALSE;
    return WithDc<BOOL>(hDC, FALSE, [&](DcState& dc) {
        // Flipping the 24 colour bits twice restores them, so a second call with the same
        // rectangle undoes the first.
        ForEachPixel(dc, DeviceCorners(dc, *lprc), [](uint32_t& p) { p ^= 0x00FFFFFF; });
        return TRUE;
    });
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
    if (!lprc) return FALSE;
    return WithDc<BOOL>(hDC, FALSE, [&](DcState& dc) {
        const RECT d = DeviceCorners(dc, *lprc);
        const LONG L = d.left, T = d.top, R = d.right, B = d.bottom;
        // Every other pixel of the border, inverted: drawing it twice takes it away.
        for (LONG x = L; x < R; x += 2) {
            ForEachPixel(dc, RECT{x, T, x + 1, T + 1}, [](uint32_t& p) { p ^= 0x00FFFFFF; });
            // In a rectangle one pixel high the top and bottom rows are the same, and inverting
            // twice would leave nothing visible.
            if (B - 1 > T) ForEachPixel(dc, RECT{x, B - 1, x + 1, B}, [](uint32_t& p) { p ^= 0x00FFFFFF; });
        }
        // The sides start at T + 2 and stop before B - 1, because the loop above has already dealt
        // with both corner rows. For {0, 0, 6, 5} it inverts x = 0, 2 and 4 in the rows 0 and 4,
        // and this one adds y = 2 in the columns 0 and 5.
        for (LONG y = T + 2; y < B - 1; y += 2) {
            ForEachPixel(dc, RECT{L, y, L + 1, y + 1}, [](uint32_t& p) { p ^= 0x00FFFFFF; });
            if (R - 1 > L) ForEachPixel(dc, RECT{R - 1, y, R, y + 1}, [](uint32_t& p) { p ^= 0x00FFFFFF; });
        }
        return TRUE;
    });
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    std::vector<RECT> rects;
    {
        std::lock_guard<std::recursive_mutex> guard(GdiLock());
        GdiObject* r = FindObject(hrgn, ObjKind::Region);
        if (!r) return FALSE;
        // The list is copied under the lock, so the fills below do not depend on the region object
        // staying unchanged.
        rects = r->region.rects;
    }
    for (const RECT& rc : rects) {
        // FillRect reads the rectangles as logical coordinates. An empty region paints nothing and
        // still succeeds.
        if (!FillRect(hdc, &rc, hbr)) return FALSE;
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    return WithDc<COLORREF>(hdc, CLR_INVALID, [&](DcState& dc) {
        Surface* s = DrawSurface(dc);
        double dx, dy;
        LogicalToDevice(dc.attr, x, y, dx, dy);
        const LONG px = Round(dx), py = Round(dy);
        // Stays CLR_INVALID when the pixel is clipped away or there is no surface, as the function
        // below is then not run.
        COLORREF result = CLR_INVALID;
        if (s) {
            ForEachPixel(dc, RECT{px, py, px + 1, py + 1}, [&](uint32_t& p) {
                p = ToPixel(*s, color);
                // The answer is read back from the stored pixel, so it can differ from `color`
                // where the surface cannot hold that colour.
                result = PixelToColor(p);
            });
        }
        return result;
    });
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    return WithDc<COLORREF>(hdc, CLR_INVALID, [&](DcState& dc) {
        COLORREF result = CLR_INVALID;
        double dx, dy;
        LogicalToDevice(dc.attr, x, y, dx, dy);
        const LONG px = Round(dx), py = Round(dy);
        // Has to come first: on an unpainted surface ForEachPixel would hand over its own white
        // pixel instead of the real one.
        if (Surface* s = DrawSurface(dc)) Materialize(*s);
        ForEachPixel(dc, RECT{px, py, px + 1, py + 1}, [&](uint32_t& p) { result = PixelToColor(p); });
        return result;
    });
}

// ---- Paths -----------------------------------------------------------------------------------

BOOL BeginPath(HDC hdc) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        // Between them the flags give three states: open while points are collected, closed when
        // the path is ready for use, and neither when there is none. Beginning again throws away
        // the earlier path.
        dc.path.clear();
        dc.pathOpen = true;
        dc.pathClosed = false;
        return TRUE;
    });
}

BOOL EndPath(HDC hdc) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        if (!dc.pathOpen) return FALSE;
        dc.pathOpen = false;
        // The path is ready for painting, but its last figure is not closed by this.
        dc.pathClosed = true;
        return TRUE;
    });
}

BOOL AbortPath(HDC hdc) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        dc.path.clear();
        dc.pathOpen = dc.pathClosed = false;
        return TRUE;
    });
}

BOOL CloseFigure(HDC hdc) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        if (!dc.pathOpen || !FigureOpen(dc)) return FALSE;
        // The current position does not move, so a following LineTo starts its new figure there
        // and not at the start of the closed one.
        dc.path.back().type |= PT_CLOSEFIGURE;
        return TRUE;
    });
}

int GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt) {
    return WithDc<int>(hdc, -1, [&](DcState& dc) {
        if (!dc.pathClosed) return -1;
        const int count = static_cast<int>(dc.path.size());
        // A count of 0 only asks for the number of points, so callers can size both arrays first.
        // The path is kept, unlike in PaintPath.
        if (cpt == 0) return count;
        if (cpt < count || !apt || !aj) return -1;
        for (int i = 0; i < count; ++i) {
            const PathPoint& p = dc.path[static_cast<size_t>(i)];
            double x = p.x, y = p.y;
            DeviceToLogical(dc.attr, p.x, p.y, x, y);
            // The clamp keeps the value within the range of LONG when the way back to logical
            // units gives something very large.
            apt[i].x = static_cast<LONG>(Round(std::clamp(x, -2147483647.0, 2147483647.0)));
            apt[i].y = static_cast<LONG>(Round(std::clamp(y, -2147483647.0, 2147483647.0)));
            aj[i] = p.type;
        }
        return count;
    });
}

namespace {

BOOL PaintPath(HDC hdc, bool fill, bool stroke) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        if (!dc.pathClosed) return FALSE;
        // Painting uses up the path, so a second StrokePath without a new path fails. The clear()
        // puts the moved-from vector into a known state.
        std::vector<PathPoint> points = std::move(dc.path);
        dc.path.clear();
        dc.pathClosed = false;
        // A fill closes every open figure.
        if (fill) {
            for (size_t i = 0; i < points.size(); ++i) {
                // The list has no end marks: a figure ends where the next point is a PT_MOVETO or
                // the list runs out.
                const bool lastOfFigure = i + 1 == points.size() || (points[i + 1].type & ~PT_CLOSEFIGURE) == PT_MOVETO;
                if (lastOfFigure && !stroke) points[i].type |= PT_CLOSEFIGURE;
            }
        }
        return PaintPoints(dc, points, fill, stroke) ? TRUE : FALSE;
    });
}

}  // namespace

BOOL StrokePath(HDC hdc) { return PaintPath(hdc, false, true); }
BOOL FillPath(HDC hdc) { return PaintPath(hdc, true, false); }
BOOL StrokeAndFillPath(HDC hdc) { return PaintPath(hdc, true, true); }

BOOL FlattenPath(HDC hdc) {
    return WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        if (!dc.pathClosed) return FALSE;
        std::vector<PathPoint> flat;
        for (size_t i = 0; i < dc.path.size(); ++i) {
            const PathPoint& p = dc.path[i];
            // A curve needs the point before it as its start, hence the test that `flat` already
            // holds one. Anything else, lines and moves included, is copied unchanged.
            if ((p.type & ~PT_CLOSEFIGURE) == PT_BEZIERTO && i + 2 < dc.path.size() && !flat.empty()) {
                const PathPoint a = flat.back(), b = p, c = dc.path[i + 1], d = dc.path[i + 2];
                // Each curve becomes 8 lines, with the points from the cubic Bézier formula. At k
                // = 4 the four points weigh 1/8, 3/8, 3/8 and 1/8; at k = 8 u is 0 and the result
                // is exactly d. An ellipse of 13 points turns into 1 + 4 * 8 = 33.
                for (int k = 1; k <= 8; ++k) {
                    const double t = k / 8.0, u = 1 - t;
                    PathPoint q{u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                                u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y, PT_LINETO};
                    // Only the last line may carry the close flag; on an earlier one it would end
                    // the figure in the middle of the curve.
                    if (k == 8) q.type |= d.type & PT_CLOSEFIGURE;
                    flat.push_back(q);
                }
                i += 2;
            } else {
                flat.push_back(p);
            }
        }
        // The path stays closed and ready, so it can still be stroked, filled or read with
        // GetPath.
        dc.path = std::move(flat);
        return TRUE;
    });
}

HRGN PathToRegion(HDC hdc) {
    // The bounding box of the path: enough for the clipping the layer's users ask of it.
    RECT box{0, 0, 0, 0};
    const BOOL ok = WithDc<BOOL>(hdc, FALSE, [&](DcState& dc) {
        if (!dc.pathClosed || dc.path.empty()) return FALSE;
        double l = dc.path[0].x, t = dc.path[0].y, r = l, b = t;
        // Control points count as well, so the box of a curved path can be larger than the curve
        // itself.
        for (const PathPoint& p : dc.path) {
            l = std::min(l, p.x);
            t = std::min(t, p.y);
            r = std::max(r, p.x);
            b = std::max(b, p.y);
        }
        box = RECT{Round(l), Round(t), Round(r), Round(b)};
        // Like painting, the conversion uses up the path.
        dc.path.clear();
        dc.pathClosed = false;
        return TRUE;
    });
    // The box is in device units, as the path points are.
    return ok ? CreateRectRgnIndirect(&box) : nullptr;
}

BOOL SelectClipPath(HDC hdc, int mode) {
    HRGN region = PathToRegion(hdc);
    if (!region) return FALSE;
    const int result = ExtSelectClipRgn(hdc, region, mode);
    // The region was made only for this call, so it is deleted whether or not the selection
    // worked. The path is gone in both cases.
    DeleteObject(region);
    return result != ERROR;
}
