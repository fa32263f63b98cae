// The watermark layout: where text and bitmap items go on the page area, and their drawing.
#include "pagecontent/wmlayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/devicemodelmgr.h"
#include "pagecontent/pagejob.h"

namespace Kwpf {

namespace {

// Extra width of italic text per unit of its height.
constexpr float kItalicSlant = 0.2679492f;

// Cuts towards zero and clamps to the 32-bit range, because casting a floating value outside that
// range is undefined. The comparisons are negated so that a NaN fails the first one and becomes
// INT32_MIN. Callers that want rounding add 0.5 themselves.
int32_t Trunc(double value) {
    if (!(value > -2147483648.0)) return INT32_MIN;
    if (!(value < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// How many steps cover an extent: whole steps plus one for a remainder, at most 65,535.
uint16_t CoverCount(double extent, double step) {
    // A zero, negative or NaN step would make the division useless, so one step is reported.
    // Otherwise an extent of 1000 with a step of 300 gives 3 whole steps and a remainder, hence 4,
    // while 900 gives exactly 3.
    if (!(step > 0)) return 1;
    const double whole = std::floor(extent / step);
    uint16_t count = static_cast<uint16_t>(std::clamp(whole, 0.0, 65535.0));
    if (extent > count * step && count < 65535) ++count;
    return count;
}

// Any selector but 0 takes the first rectangle of the page record; 0 takes the second.
RECT ReadRect(const PclPageRecord& page, int32_t selector) { return selector != 0 ? page.first : page.second; }

// Hands a placement to the rendering plug-in and returns the answer of ExtEscape. The bitmap
// drawing takes 0 or less as a failure, the text drawing does not look at it.
int SendOffset(HDC hdc, int32_t x, int32_t y) {
    const LONG offset[2] = {x, y};
    return ExtEscape(hdc, PCLESC_WATERMARK_OFFSET, sizeof offset, reinterpret_cast<LPCSTR>(offset), 0, nullptr);
}

}  // namespace

// The edges are subtracted as doubles so that far apart coordinates cannot overflow a LONG. The
// absolute value makes a rectangle with exchanged edges give the same extent.
void CWatermarkLayout::GetAreaExtent(const PclPageRecord& page, int32_t selector, float& width, float& height) {
    const RECT r = ReadRect(page, selector);
    width = static_cast<float>(std::abs(static_cast<double>(r.right) - r.left));
    height = static_cast<float>(std::abs(static_cast<double>(r.bottom) - r.top));
}

// Scales the user's shift from the paper's units to the page area. `offset` is written just on
// full success; both callers use a zero offset when this returns false.
bool CWatermarkLayout::GetUserOffset(float width, float height, FloatPoint& offset) {
    if (!settings_) return false;
    // The size covers the public part of the devmode and the driver's private data behind it.
    const DWORD size = devmode_ ? DWORD{devmode_->dmSize} + devmode_->dmDriverExtra : 0;
    PCSTR paper = nullptr;
    if (FAILED(settings_->GetOptionFromDevmode(devmode_, size, "PaperSize", &paper)) || !paper || !*paper) return false;
    std::vector<std::string> list;
    if (FAILED(settings_->GetOptionAttributeList("PaperSize", paper, "ImageableArea", list)) || list.size() < 4) {
        return false;
    }
    auto number = [&](size_t i) { return static_cast<float>(std::strtol(list[i].c_str(), nullptr, 10)); };
    // Each extent is the full length less twice its margin entry. With a list of 29700, 500,
    // 21000, 500 the extents are 20000 and 28700, or 200 and 287 after the division by 100. A
    // horizontal setting of 10 on an area 4000 wide then shifts by 10 * 4000 / 200 = 200.
    float ex = number(2) - 2 * number(3);
    float ey = number(0) - 2 * number(1);
    PCSTR orientation = nullptr;
    if (FAILED(settings_->GetOptionFromDevmode(devmode_, size, "Orientation", &orientation)) || !orientation) return false;
    if (std::strcmp(orientation, "Landscape") == 0) std::swap(ex, ey);
    ex /= 100;
    ey /= 100;
    // An area without extent gives the offsets no scale: no offset then.
    if (ex == 0 || ey == 0) return false;
    int horizontal = 0, vertical = 0;
    if (FAILED(settings_->GetOptionInt("wmHorizontal", horizontal)) || FAILED(settings_->GetOptionInt("wmVertical", vertical))) {
        return false;
    }
    offset.x = horizontal * width / ex;
    offset.y = vertical * height / ey;
    return true;
}

// Fills the transform that MapPoint applies and returns the number of placements: 1 for a fixed
// position, the capped grid size for position 0. The angle is in whole degrees, and the quadrant
// cases below expect it between 0 and 360.
uint32_t CWatermarkLayout::ComputeLayout(float width, float height, float itemWidth, float itemHeight, int32_t angle,
                                         int32_t border, uint16_t position, WatermarkItemLayout& layout) {
    const float theta = static_cast<float>(angle) * 3.1415926536f / 180;
    // With y growing downwards this matrix turns counter-clockwise for positive angles: the point
    // (1, 0) goes to (cos, -sin), which is upwards.
    layout.m00 = std::cos(theta);
    layout.m01 = std::sin(theta);
    layout.m10 = -std::sin(theta);
    layout.m11 = std::cos(theta);
    const float b = itemWidth, c = itemHeight;
    float m = 0, o = 0;
    if (border == kBorderCircle) {
        // The translation keeps the centre of the box where it is, so the item turns about its
        // centre. A circle looks the same at every angle, so its extent stays the unturned box.
        layout.tx = b / 2 - (b / 2 * std::cos(theta) + c / 2 * std::sin(theta));
        layout.ty = c / 2 + b / 2 * std::sin(theta) - c / 2 * std::cos(theta);
        m = b;
        o = c;
    } else {
        int32_t r;
        // Folds the angle to 0 to 90 degrees so that sine and cosine are not negative and the sums
        // below give the extent of the turned box.
        if (angle <= 90) {
            r = angle;
        } else if (angle <= 180) {
            r = 180 - angle;
        } else if (angle <= 270) {
            r = angle - 180;
        } else {
            r = 360 - angle;
        }
        const float rho = static_cast<float>(r) / 180 * 3.1415925f;
        const float s = std::sin(rho), co = std::cos(rho);
        // The bounding box of the turned item. A 200 by 100 box at 120 degrees folds to 60, so m
        // is 100 + 86.6 = 186.6 and o is 173.2 + 50 = 223.2.
        m = b * co + c * s;
        o = b * s + c * co;
        // Each quadrant has another corner of the item at the left and top edges; the shift brings
        // the turned box back to start at (0, 0). In the example at 120 degrees the origin moves
        // to (100, 223.2), and the far corner (200, 100) lands at (86.6, 0).
        if (angle <= 90) {
            layout.tx = 0, layout.ty = b * s;
        } else if (angle <= 180) {
            layout.tx = b * co, layout.ty = o;
        } else if (angle <= 270) {
            layout.tx = m, layout.ty = c * co;
        } else {
            layout.tx = c * s, layout.ty = 0;
        }
    }
    if (position != 0) {
        // Zero columns and rows tell MapPoint that there is a single placement and no grid.
        layout.columns = layout.rows = 0;
        FloatPoint offset;
        if (noOffset_ != 1 && !GetUserOffset(width, height, offset)) offset = FloatPoint{};
        // Bits 8 to 11 choose the horizontal place and the low four bits the vertical one. Left
        // and top need no shift, as the item already starts at 0. Centring a 200 wide item on an
        // area of 1000 adds 500 - 100 = 400.
        switch (position & 0xF00) {
            case kPlaceCentre: layout.tx += width * 0.5f - m * 0.5f; break;
            case kPlaceRight: layout.tx += width - m; break;
            default: break;
        }
        layout.tx += offset.x;
        switch (position & 0xF) {
            case kPlaceMiddle: layout.ty += height * 0.5f - o * 0.5f; break;
            case kPlaceBottom: layout.ty += height - o; break;
            default: break;
        }
        // Subtracted because y grows downwards: a positive vertical setting moves the item up.
        layout.ty -= offset.y;
        return 1;
    }
    // The grid steps by the bounding box, so turned items do not overlap. An area of 1000 by 700
    // with 300 by 300 items gives 4 columns and 3 rows, hence 12 placements.
    layout.stepX = m;
    layout.stepY = o;
    layout.columns = CoverCount(width, m);
    layout.rows = CoverCount(height, o);
    return std::min<uint32_t>(uint32_t{layout.columns} * layout.rows, kMaxPlacements);
}

// Turns and shifts a point of the item into the area for one placement. Grid placements run along
// a row first: with 4 columns, index 5 is column 1 of row 1. An index outside the grid returns -1
// and leaves `out` as it was. For a single placement the index is ignored.
int CWatermarkLayout::MapPoint(const WatermarkItemLayout& layout, FloatPoint p, uint32_t index, FloatPoint& out) {
    if (layout.columns != 0 || layout.rows != 0) {
        const uint32_t count = uint32_t{layout.columns} * layout.rows;
        if (index >= count || layout.columns == 0) return -1;
        out.x = static_cast<float>(index % layout.columns) * layout.stepX + layout.tx + p.x * layout.m00 + p.y * layout.m01;
        out.y = p.x * layout.m10 + p.y * layout.m11 + static_cast<float>(index / layout.columns) * layout.stepY + layout.ty;
        return 0;
    }
    out.x = p.x * layout.m00 + p.y * layout.m01 + layout.tx;
    out.y = p.x * layout.m10 + p.y * layout.m11 + layout.ty;
    return 0;
}

// Works out the outline of one placement. A circle fills just the first two points, the opposite
// corners of its bounding square; a square fills all four, in drawing order.
void CWatermarkLayout::GetBorderShape(const WatermarkItemLayout& layout, int32_t border, float boxWidth,
                                      float boxHeight, int32_t penWidth, uint32_t index, POINT out[4]) {
    const float pw = static_cast<float>(penWidth);
    if (border == kBorderCircle) {
        FloatPoint centre;
        MapPoint(layout, FloatPoint{boxWidth * 0.5f, boxHeight * 0.5f}, index, centre);
        // The pen is centred on the line it draws, so the outline is moved in by half the pen
        // width to keep the stroke inside the box.
        out[0].x = Trunc(centre.x - boxWidth * 0.5f + pw * 0.5f + 0.5f);
        out[0].y = Trunc(centre.y - boxHeight * 0.5f + pw * 0.5f + 0.5f);
        out[1].x = Trunc(centre.x + boxWidth * 0.5f - pw * 0.5f + 0.5f);
        out[1].y = Trunc(centre.y + boxHeight * 0.5f - pw * 0.5f + 0.5f);
        return;
    }
    const float e = pw * 0.5f;
    // The corners are inset before they are turned. For a box 120 wide and a pen of 4 they lie at
    // 2 and 118.
    const FloatPoint corners[4] = {{e, e}, {e + boxWidth - pw, e}, {e + boxWidth - pw, e + boxHeight - pw},
                                   {e, e + boxHeight - pw}};
    for (int i = 0; i < 4; ++i) {
        FloatPoint mapped;
        MapPoint(layout, corners[i], index, mapped);
        out[i] = POINT{Trunc(mapped.x), Trunc(mapped.y)};
    }
}

// Measures the text, sizes the border around it, has ComputeLayout place that box and then draws
// each placement. DC state changed here is put back by RestoreDC, and the result is true in every
// case.
bool CWatermarkLayout::DrawTextItems(HDC hdc, const PclPageRecord& page, uint16_t position, const LOGFONTW& font,
                                     const WCHAR* text, COLORREF colour, int32_t border, int32_t selector) {
    const int saved = SaveDC(hdc);
    SetMapMode(hdc, MM_TEXT);
    SetTextAlign(hdc, 0);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    SetBkMode(hdc, TRANSPARENT);
    SelectClipRgn(hdc, nullptr);

    HFONT hfont = CreateFontIndirectW(&font);
    HGDIOBJ oldFont = SelectObject(hdc, hfont);
    const WCHAR* drawn = text ? text : u"";
    const int length = static_cast<int>(std::char_traits<char16_t>::length(drawn));
    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT measures the text without drawing it.
    DrawTextW(hdc, drawn, -1, &measured, DT_CALCRECT | DT_NOCLIP);
    float w = static_cast<float>(measured.right - measured.left);
    const float h = static_cast<float>(measured.bottom - measured.top);
    // Slanted letters reach beyond the measured width: a height of 100 adds about 26.8.
    if (font.lfItalic) w += h * kItalicSlant;

    float width = 0, height = 0;
    GetAreaExtent(page, selector, width, height);
    POINT windowOrg{0, 0};
    GetWindowOrgEx(hdc, &windowOrg);

    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
    int32_t pw = 0;
    float boxWidth = w, boxHeight = h;
    FloatPoint textOffset;
    if (border != kBorderNone) {
        // The minus sign makes the pen positive for a font given by character height, which GDI
        // marks with a negative lfHeight. A height of -100 gives a pen of 7 for weight 700 and 6
        // otherwise.
        pw = font.lfWeight == 700 ? Trunc(-font.lfHeight * 0.07 + 0.5) : Trunc(-font.lfHeight * 0.06 + 0.5);
        pen = CreatePen(PS_SOLID, pw, colour);
        LOGBRUSH nullBrush{BS_NULL, 0, 0};
        brush = CreateBrushIndirect(&nullBrush);
        oldPen = SelectObject(hdc, pen);
        oldBrush = SelectObject(hdc, brush);
        if (border == kBorderSquare) {
            boxWidth = w * 1.2f + pw;
            boxHeight = h * 1.2f + pw;
        } else {
            // The diameter is the text's diagonal plus a pen on each side, so the corners of the
            // text stay within the circle. Text of 400 by 300 with a pen of 6 gives 500 + 12 =
            // 512.
            boxWidth = boxHeight = std::sqrt(w * w + h * h) + 2 * pw;
        }
        textOffset = FloatPoint{boxWidth * 0.5f - w * 0.5f, boxHeight * 0.5f - h * 0.5f};
    }
    // lfEscapement counts tenths of a degree, so 450 becomes 45.
    const int32_t angle = Trunc(font.lfEscapement / 10.0 + 0.5);
    WatermarkItemLayout layout;
    const uint32_t count =
        std::min(ComputeLayout(width, height, boxWidth, boxHeight, angle, border, position, layout), kMaxDrawnPlacements);
    // With the viewport origin at 0, GDI subtracts the window origin from each coordinate. Adding
    // it here keeps the layout relative to the device origin.
    layout.tx += static_cast<float>(windowOrg.x);
    layout.ty += static_cast<float>(windowOrg.y);
    SetROP2(hdc, R2_COPYPEN);
    SetTextColor(hdc, colour);

    FloatPoint first;
    MapPoint(layout, textOffset, 0, first);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t dx = 0, dy = 0;
        FloatPoint at;
        if (MapPoint(layout, textOffset, i, at) != 0) break;
        // In a grid the escape carries the distance from the first placement, for example 0, 300
        // and 600 along a row with a step of 300. A single placement with selector 0 sends its own
        // position instead, which leaves just the fraction for TextOutW.
        if (position == 0) {
            dx = Trunc(at.x - first.x);
            dy = Trunc(at.y - first.y);
            SendOffset(hdc, dx, dy);
        } else if (selector == 0) {
            dx = Trunc(first.x);
            dy = Trunc(first.y);
            SendOffset(hdc, dx, dy);
        }
        FloatPoint point = at;
        if (selector == 0) {
            point.x -= static_cast<float>(dx);
            point.y -= static_cast<float>(dy);
        }
        TextOutW(hdc, Trunc(point.x), Trunc(point.y), drawn, length);
        if (border != kBorderNone) {
            POINT shape[4] = {};
            GetBorderShape(layout, border, boxWidth, boxHeight, pw, i, shape);
            if (position == 0) {
                for (POINT& p : shape) p.x -= dx, p.y -= dy;
            }
            if (border == kBorderSquare) {
                Polygon(hdc, shape, 4);
            } else {
                Ellipse(hdc, shape[0].x, shape[0].y, shape[1].x, shape[1].y);
            }
        }
    }
    // GDI objects have to be selected out of the DC before they are deleted, so the old ones go
    // back first.
    SelectObject(hdc, oldFont);
    if (oldBrush) SelectObject(hdc, oldBrush);
    if (oldPen) SelectObject(hdc, oldPen);
    DeleteObject(hfont);
    if (pen) DeleteObject(pen);
    if (brush) DeleteObject(brush);
    RestoreDC(hdc, saved);
    return true;
}

// Returns false for a null DC, a failed SaveDC or a refused offset escape. A picture that cannot
// be loaded counts as success, so nothing is drawn and the caller sees no error.
bool CWatermarkLayout::DrawBitmapItems(HDC hdc, const PclPageRecord& page, uint32_t resolution, uint16_t position,
                                       const WCHAR* fileName, bool transparent, int32_t scale, int32_t selector,
                                       bool mono, int32_t density) {
    if (!hdc) return false;
    const int saved = SaveDC(hdc);
    if (saved == 0) return false;
    SetMapMode(hdc, MM_TEXT);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    SelectClipRgn(hdc, nullptr);
    float width = 0, height = 0;
    GetAreaExtent(page, selector, width, height);

    HGLOBAL block = LoadBitmapFile(fileName, mono, density);
    BITMAPINFOHEADER header{};
    if (!block || !GetBitmapHeader(block, &header)) {
        if (block) GlobalFree(block);
        RestoreDC(hdc, saved);
        return true;
    }
    // A file without a resolution is taken as 3780 pixels per metre, which is 96 dpi.
    const double xppm = header.biXPelsPerMeter > 0 ? header.biXPelsPerMeter : 3780;
    const double yppm = header.biYPelsPerMeter > 0 ? header.biYPelsPerMeter : 3780;
    // Pixels over pixels per metre give metres, and the factor 10 joins the 1000 for millimetres
    // with the 100 of a percentage scale. At 3780 pixels per metre, 378 pixels are 100 mm, which
    // at 100 percent and 600 dpi makes 2362 device pixels.
    const int32_t dw = Trunc(10.0 / xppm * header.biWidth * scale * resolution / 25.4);
    const int32_t dh = Trunc(10.0 / yppm * header.biHeight * scale * resolution / 25.4);
    // SRCAND combines the picture with the page by AND, so its white pixels leave the page as it
    // is.
    const DWORD rop = transparent ? SRCAND : SRCCOPY;
    bool result = true;
    if (dw > 0 && dh > 0) {
        const BYTE* data = static_cast<const BYTE*>(GlobalLock(block));
        const auto* info = reinterpret_cast<const BITMAPINFO*>(data);
        // The pixels follow the 40-byte header and the colour table. The loader has already cut
        // biClrUsed to the entries stored in the block, so this offset matches it.
        const BYTE* pixels = data + 40 + header.biClrUsed * sizeof(RGBQUAD);
        if (position == 0) {
            const uint16_t columns = CoverCount(width, dw), rows = CoverCount(height, dh);
            uint32_t drawn = 0;
            for (uint32_t column = 0; column < columns && result && drawn < kMaxDrawnPlacements; ++column) {
                for (uint32_t row = 0; row < rows && drawn < kMaxDrawnPlacements; ++row, ++drawn) {
                    // Each copy is drawn at (0, 0) and its place travels in the escape. A refused
                    // escape clears `result`, which ends the outer loop too; reaching the
                    // placement limit ends both loops but still counts as success.
                    if (SendOffset(hdc, Trunc(static_cast<double>(column) * dw), Trunc(static_cast<double>(row) * dh)) <= 0) {
                        result = false;
                        break;
                    }
                    StretchDIBits(hdc, 0, 0, dw, dh, 0, 0, header.biWidth, header.biHeight, pixels, info,
                                  DIB_RGB_COLORS, rop);
                }
            }
        } else {
            FloatPoint offset;
            if (noOffset_ == 1 || !GetUserOffset(width, height, offset)) offset = FloatPoint{};
            int32_t x = 0, y = 0;
            switch (position & 0xF00) {
                case kPlaceCentre: x = Trunc((width - dw) * 0.5); break;
                case kPlaceRight: x = Trunc(width - dw); break;
                default: break;
            }
            switch (position & 0xF) {
                case kPlaceMiddle: y = Trunc((height - dh) * 0.5); break;
                case kPlaceBottom: y = Trunc(height - dh); break;
                default: break;
            }
            // The same user offset as for text, rounded to whole pixels; it is taken from y
            // because positive settings move the picture up.
            x += Trunc(offset.x + 0.5);
            y -= Trunc(offset.y + 0.5);
            StretchDIBits(hdc, x, y, dw, dh, 0, 0, header.biWidth, header.biHeight, pixels, info, DIB_RGB_COLORS, rop);
        }
        GlobalUnlock(block);
    }
    // The block from LoadBitmapFile belongs to this method, so it is freed here even when the
    // scaled size was empty.
    GlobalFree(block);
    RestoreDC(hdc, saved);
    return result;
}

}  // namespace Kwpf
