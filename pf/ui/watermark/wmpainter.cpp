// The watermark painter.
#include "watermark/wmpainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "minigdi/gdiobjects.h"
#include "minigdi/gdiscope.h"

namespace Kwpf {

namespace {

// Turns one watermark record into drawing calls in three stages: measure the item in layout units,
// find where its centre lies relative to the page centre with y pointing up, then draw it in its
// own coordinates from (0, 0) while the world transform does the placing. Text goes through
// MeasureText, GetBoxSize and GetPlacingSize, and bitmaps through ReadBitmapFile and
// GetBitmapSize; both share ComputePosition, BuildTileGrid and SetItemTransform. Nothing measured
// is kept between calls, so a change to the record, the scales or the colour switches takes effect
// at the next call. The mark queries reuse the same steps and must stay in line with the drawing.
constexpr float kPi = 3.1415925f;
// With the division by 10 in ComputePosition, an offset of 254 (25.4 mm) at 96 dpi gives 254 *
// 0.03937 * 96 / 10 = 96 units, one inch.
constexpr float kMillimetresPerTenth = 0.03937008f;  // inches in a tenth of a millimetre, times 10
constexpr double kInchesPerMillimetre = 0.03937007859349251;
// Upper limit for the bitmap pixels of all tiles together; TileShrinkFactor reduces the source
// picture to stay near it.
constexpr double kTilePixelBudget = 13791008.0;
// The frame makes the box a fifth larger than the text, so half of this, a tenth of the text size,
// is the gap on each side.
constexpr float kSquareMargin = 0.20000005f;  // 1.2 - 1 in single precision
constexpr float kItalicSlant = 0.2679492f;    // tan 15 degrees

// Rounds toward zero, so Half(-5) is -2. Drawing and mark queries both halve this way, which keeps
// them from drifting apart by a unit on odd sizes.
int32_t Half(int32_t value) { return value / 2; }

// Cuts toward zero, so adding 0.5 first rounds to the nearest whole number only when the value is
// not negative: 2.6 becomes 3, but -2.6 becomes -2.
int32_t Trunc(double value) { return static_cast<int32_t>(value); }

COLORREF Rgb(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Time stamps, and any type number outside the enum, are handled as text.
bool IsTextType(int32_t type) { return type != WM_TYPE_BITMAP; }

}  // namespace

// The drawing scope and the measuring DC are borrowed and must outlive the painter; the screen
// information is created here and deleted in the destructor.
CWatermarkPainter::CWatermarkPainter(CGraphics* graphics, HDC measureDC, int32_t pageWidth, int32_t pageHeight,
                                     const RECT& printable, const RECT& insets)
    : graphics_(graphics),
      measureDC_(measureDC),
      pageWidth_(pageWidth),
      pageHeight_(pageHeight),
      printable_(printable),
      insets_(insets),
      screen_(new GDIInfo()) {}

CWatermarkPainter::~CWatermarkPainter() { delete screen_; }

// Points become layout pixels: 72 points at 96 dpi give 72 * 96 / 72 = 96. The size is rounded to
// whole points after the font scale, so 10 points at 0.55 become 6, not 5.5. The negative height
// asks GDI for a character height instead of a cell height, and GetBorderWidth relies on that
// sign.
LOGFONTW CWatermarkPainter::MakeFontRecord() const {
    LOGFONTW font = desc_.font;
    font.lfWidth = -MulDiv(Trunc(desc_.font.lfWidth * fontScale_ + 0.5), screen_->m_dpiX, 72);
    font.lfHeight = -MulDiv(Trunc(desc_.font.lfHeight * fontScale_ + 0.5), screen_->m_dpiY, 72);
    return font;
}

std::unique_ptr<CFont> CWatermarkPainter::MakeFont() const { return std::make_unique<CFont>(MakeFontRecord()); }

// Density 100 keeps the colour and 0 gives white: a channel of 0 at density 30 becomes 255 * 70 /
// 100 = 178.
COLORREF CWatermarkPainter::GetFillColour() const {
    const int density = desc_.density;
    auto fade = [density](int c) { return (c + (255 - c) * (100 - density) / 100) & 0xFF; };
    int r = fade(desc_.color & 0xFF);
    int g = fade((desc_.color >> 8) & 0xFF);
    int b = fade((desc_.color >> 16) & 0xFF);
    // Grey is taken from the already faded channels. The weights add up to 1, so white stays
    // white.
    if (!colour_) {
        const int grey = Trunc(0.3 * r + 0.6 * g + 0.1 * b);
        r = g = b = grey;
    }
    return Rgb(r, g, b);
}

// A see-through mark is not blended: it is filled with a hatch, and the page shows between the
// lines.
std::unique_ptr<CBrush> CWatermarkPainter::MakeBrush() const {
    const COLORREF colour = GetFillColour();
    if (transparent_) return std::make_unique<CHatchBrush>(1, colour);
    return std::make_unique<CSolidBrush>(colour);
}

// The line width follows the font height: 72 points at 96 dpi give 96 * 0.06 = 5.76. Only a weight
// of exactly 700 gets the thicker factor. The border setting is not consulted, so text without a
// frame also has a width here, and ComputePosition keeps half of it as distance from the edge.
float CWatermarkPainter::GetBorderWidth() const {
    if (!IsTextType(desc_.type)) return 0.0f;
    const LOGFONTW font = MakeFontRecord();
    const float factor = font.lfWeight == 700 ? 0.07f : 0.06f;
    return static_cast<float>(-font.lfHeight) * factor * displayScale_;
}

void CWatermarkPainter::MeasureText(int32_t& width, int32_t& height) const {
    width = height = 0;
    const LOGFONTW record = MakeFontRecord();
    HFONT font = CreateFontIndirectW(&record);
    HGDIOBJ previous = font ? SelectObject(measureDC_, font) : nullptr;
    RECT rect{0, 0, 0, 0};
    // DT_CALCRECT only measures and draws nothing; DT_NOPREFIX makes an ampersand count as a
    // character instead of an underline mark.
    DrawTextW(measureDC_, desc_.text, -1, &rect, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    // The slant leans the glyph tops past the measured width. At a height of 40 this adds 10
    // units.
    if (record.lfItalic == 1) width += Trunc(kItalicSlant * height);
    if (font) {
        // The old font must go back into the DC before the delete, because GDI does not free a
        // font that is still selected.
        SelectObject(measureDC_, previous);
        DeleteObject(font);
    }
}

// For text of 40 by 30 with a line of 6, the square gives 54 by 42. The circle takes the diagonal
// of the text as its diameter, 50 + 6 = 56, so that the corners of the text fit inside.
void CWatermarkPainter::GetBoxSize(int32_t tw, int32_t th, float lw, int32_t& bw, int32_t& bh) const {
    if (desc_.border == WM_BORDER_OFF) {
        bw = tw;
        bh = th;
    } else if (desc_.border == WM_BORDER_SQUARE) {
        bw = Trunc(tw * 1.2f + lw);
        bh = Trunc(th * 1.2f + lw);
    } else {
        bw = bh = Trunc(std::sqrt(static_cast<double>(tw) * tw + static_cast<double>(th) * th) + lw);
    }
}

void CWatermarkPainter::GetRotatedSize(int32_t bw, int32_t bh, int32_t& width, int32_t& height) const {
    // Brought into 0 to 360 first, so that any angle gives the box its rotated item fits.
    int32_t a = desc_.angle % 360;
    // The remainder keeps the sign of the angle, so -30 becomes 330 here and is then folded to 30.
    if (a < 0) a += 360;
    int32_t folded = a;
    if (a > 90 && a <= 180) {
        folded = 180 - a;
    } else if (a > 180 && a <= 270) {
        folded = a - 180;
    } else if (a > 270) {
        folded = 360 - a;
    }
    // After folding, the angle lies between 0 and 90, where sine and cosine are not negative and
    // the two shares add up. A box of 100 by 40 gives 106 by 84 at 30 degrees and 40 by 100 at 90.
    const float theta = static_cast<float>(folded) / 180.0f * kPi;
    const float c = std::cos(theta), s = std::sin(theta);
    width = Trunc(bw * c + bh * s);
    height = Trunc(bw * s + bh * c);
}

// Turning a circle does not change the room it takes, so only the other items need the rotated
// size.
void CWatermarkPainter::GetPlacingSize(int32_t bw, int32_t bh, int32_t& width, int32_t& height) const {
    if (desc_.border == WM_BORDER_CIRCLE) {
        width = bw;
        height = bh;
    } else {
        GetRotatedSize(bw, bh, width, height);
    }
}

// Gives the offset of the item's centre from the page centre, x to the right and y upwards.
// Positions 0 to 8 run row by row from the top left: 5 is column 2, row 1, the middle of the right
// edge. With a printable width of 800, an item width of 200, a line of 6 and no insets or offsets,
// the left column gives 100 + 3 - 400 = -297 and the right one 297.
void CWatermarkPainter::ComputePosition(int32_t sw, int32_t sh, float lw, float& x, float& y) const {
    const float x0 = desc_.horizontal * kMillimetresPerTenth * screen_->m_dpiX / 10.0f;
    const float y0 = desc_.vertical * kMillimetresPerTenth * screen_->m_dpiY / 10.0f;
    const float a = lw / 2.0f;
    const int32_t pw = printable_.right - printable_.left;
    const int32_t ph = printable_.bottom - printable_.top;
    const int32_t position = desc_.position;
    // Outside the nine places, the offsets alone count, measured from the page centre.
    if (position < 0 || position > 8) {
        x = x0;
        y = y0;
        return;
    }
    switch (position % 3) {
        case 0: x = Half(sw) + x0 + a - Half(pw) + insets_.left; break;
        case 1: x = insets_.left + x0 - insets_.right; break;
        default: x = Half(pw) - insets_.right + x0 - Half(sw) - a; break;
    }
    switch (position / 3) {
        case 0: y = Half(ph) - insets_.top + y0 - Half(sh) - a; break;
        case 1: y = insets_.bottom + y0 - insets_.top; break;
        default: y = Half(sh) + y0 + a - Half(ph) + insets_.bottom; break;
    }
}

// The order of the steps matters. The box centre is moved to the origin first, so that rotation
// and display scale act about it; y is flipped before the rotation and flipped back after the move
// by x and y, which makes positive angles turn counter-clockwise and positive y go up. The change
// to device resolution comes last and so covers the page centre as well.
bool CWatermarkPainter::SetItemTransform(int32_t cx, int32_t cy, float x, float y, float angle) {
    graphics_->ResetTransform();
    graphics_->TranslateTransform(static_cast<float>(cx), static_cast<float>(cy));
    graphics_->ScaleTransform(1.0f, -1.0f);
    const float theta = angle / 180.0f * kPi;
    const XFORM rotation{std::cos(theta), std::sin(theta), -std::sin(theta), std::cos(theta), 0.0f, 0.0f};
    XFORM& world = graphics_->WorldTransform();
    const XFORM current = world;
    CombineTransform(&world, &current, &rotation);
    graphics_->ScaleTransform(displayScale_, displayScale_);
    graphics_->TranslateTransform(x, y);
    graphics_->ScaleTransform(1.0f, -1.0f);
    graphics_->TranslateTransform(static_cast<float>(Half(pageWidth_)), static_cast<float>(Half(pageHeight_)));
    // Layout units become device pixels: at 600 dpi on a 96 dpi screen, the factor is 6.25.
    // Without a valid screen resolution the step is left out, as it would divide by zero.
    if (screen_->m_dpiX > 0 && screen_->m_dpiY > 0) {
        graphics_->ScaleTransform(static_cast<float>(graphics_->ResolutionX()) / screen_->m_dpiX,
                                  static_cast<float>(graphics_->ResolutionY()) / screen_->m_dpiY);
    }
    return true;
}

CWatermarkPainter::TextParts CWatermarkPainter::MakeTextParts() const {
    TextParts parts;
    parts.font = MakeFont();
    parts.brush = MakeBrush();
    parts.lw = GetBorderWidth();
    MeasureText(parts.tw, parts.th);
    return parts;
}

// The box must start at (0, 0), because its right and bottom are used as width and height when the
// text is centred in a circle. The frame line straddles the box edge, half inside and half
// outside.
void CWatermarkPainter::DrawTextItem(const RECT& box) {
    const TextParts parts = MakeTextParts();
    const float lw = parts.lw;
    const int32_t tw = parts.tw, th = parts.th;
    const float f = lw / 2.0f;
    const RECT inner{Trunc(box.left + f + 0.5f), Trunc(box.top + f + 0.5f), Trunc(box.right - f + 0.5f),
                     Trunc(box.bottom - f + 0.5f)};
    const RECT outer{Trunc(box.left - f + 0.5f), Trunc(box.top - f + 0.5f), Trunc(box.right + f + 0.5f),
                     Trunc(box.bottom + f + 0.5f)};
    CPath frame;
    POINT origin{0, 0};
    if (desc_.border == WM_BORDER_SQUARE) {
        frame.AddRectangle(outer);
        // The two outlines run in opposite directions, so the space between them is filled and the
        // middle stays open even under a winding fill.
        frame.Reverse();
        frame.AddRectangle(inner);
        origin = {Trunc(tw * kSquareMargin * 0.5f + lw + 0.5f), Trunc(th * kSquareMargin * 0.5f + lw + 0.5f)};
    } else if (desc_.border == WM_BORDER_CIRCLE) {
        frame.AddEllipse(outer);
        frame.Reverse();
        frame.AddEllipse(inner);
        origin = {Trunc(Half(box.right - tw) + f + 0.5f), Trunc(Half(box.bottom - th) + f + 0.5f)};
    }
    CPath text;
    text.AddText(desc_.text, *parts.font, origin);
    if (!frame.Points().empty()) graphics_->DrawPath(*parts.brush, frame);
    if (!text.Points().empty()) graphics_->DrawPath(*parts.brush, text);
}

// Empty text counts as success with nothing drawn. A time stamp must already stand formatted in
// the record's text, since the painter never forms one.
bool CWatermarkPainter::DrawText() {
    if (desc_.text[0] == 0) return true;
    const float lw = GetBorderWidth();
    int32_t tw = 0, th = 0, bw = 0, bh = 0;
    MeasureText(tw, th);
    GetBoxSize(tw, th, lw, bw, bh);
    if (desc_.repeatOnWholePage) {
        DrawTextTiles(bw, bh);
        return true;
    }
    int32_t sw = 0, sh = 0;
    GetPlacingSize(bw, bh, sw, sh);
    float x = 0, y = 0;
    ComputePosition(sw, sh, lw, x, y);
    SetItemTransform(-Half(bw), -Half(bh), x, y, desc_.angle);
    DrawTextItem(RECT{0, 0, bw, bh});
    return true;
}

// Pixels become millimetres through the file's own resolution, then inches, then layout units. A
// picture 300 pixels wide at 11811 pixels per metre is one inch: 96 units at 96 dpi, or 48 with a
// scale of 50.
void CWatermarkPainter::GetBitmapSize(const CBitmap& bitmap, int32_t& bw, int32_t& bh) const {
    const double xr = bitmap.XPelsPerMeter() > 0 ? bitmap.XPelsPerMeter() : CBitmap::kDefaultPelsPerMeter;
    const double yr = bitmap.YPelsPerMeter() > 0 ? bitmap.YPelsPerMeter() : CBitmap::kDefaultPelsPerMeter;
    bw = Trunc(bitmap.Width() / xr * 1000 * kInchesPerMillimetre * screen_->m_dpiX * desc_.scale / 100 + 0.5);
    bh = Trunc(bitmap.Height() / yr * 1000 * kInchesPerMillimetre * screen_->m_dpiY * desc_.scale / 100 + 0.5);
}

// The one place where the painter reads a picture file. The path checked is the record's, so the
// bitmap passed in must have been made from that same path.
bool CWatermarkPainter::ReadBitmapFile(CBitmap& bitmap) const {
    if (!IsWatermarkBitmapPathAllowed(desc_.bitmap)) {
        LogRefusedWatermarkBitmap(desc_.bitmap, "watermark picture");
        return false;
    }
    return bitmap.Load();
}

// Does for the pixels of a picture what GetFillColour does for text: fade by density first, then
// grey.
bool CWatermarkPainter::LoadBitmap(CBitmap& bitmap) const {
    if (!ReadBitmapFile(bitmap)) return false;
    bitmap.Lighten(static_cast<uint16_t>(desc_.density));
    if (!colour_) bitmap.ToGrey();
    return true;
}

bool CWatermarkPainter::DrawBitmap() {
    if (desc_.bitmap[0] == 0) return true;
    CBitmap bitmap(desc_.bitmap);
    if (!LoadBitmap(bitmap)) return false;
    if (desc_.scale == 0) return false;
    int32_t bw = 0, bh = 0;
    GetBitmapSize(bitmap, bw, bh);
    if (desc_.repeatOnWholePage) return DrawBitmapTiles(bitmap, bw, bh);
    float x = 0, y = 0;
    ComputePosition(bw, bh, 0.0f, x, y);
    // Pictures are placed upright; the record's angle is not used for them.
    SetItemTransform(-Half(bw), -Half(bh), x, y, 0.0f);
    graphics_->DrawImage(bitmap, RECT{0, 0, bw, bh});
    return true;
}

std::vector<std::pair<int32_t, int32_t>> CWatermarkPainter::BuildTileGrid(int32_t stepX, int32_t stepY) const {
    // A step of 0 or less would never leave the page: one item then.
    if (stepX <= 0 || stepY <= 0) return {{0, 0}};
    std::vector<std::pair<int32_t, int32_t>> grid;
    // The 64-bit counters cannot overflow when a large step is added near the end. A page width of
    // 800 with a step of 300 gives columns at 0, 300 and 600, the last of which may run over the
    // edge.
    for (int64_t x = 0; x < pageWidth_; x += stepX) {
        for (int64_t y = 0; y < pageHeight_; y += stepY) {
            grid.emplace_back(static_cast<int32_t>(x), static_cast<int32_t>(y));
        }
    }
    return grid;
}

// Outlines, font and brush are made once, and only the transform changes from tile to tile. The
// record's position and offsets play no part. The step is the rotated size, so that the boxes of
// neighbouring tiles do not overlap.
void CWatermarkPainter::DrawTextTiles(int32_t bw, int32_t bh) {
    int32_t stepW = 0, stepH = 0;
    GetPlacingSize(bw, bh, stepW, stepH);
    const TextParts parts = MakeTextParts();
    const float lw = parts.lw;
    const int32_t tw = parts.tw, th = parts.th;
    const float f = lw / 2.0f;
    const int32_t x0 = Trunc(f + 0.5f);
    const RECT inner{x0, x0, Trunc(bw - f + 0.5f), Trunc(bh - f + 0.5f)};
    const RECT outer{Trunc(0.5f - f), Trunc(0.5f - f), Trunc(bw + f + 0.5f), Trunc(bh + f + 0.5f)};
    CPath frame;
    POINT origin{0, 0};
    if (desc_.border == WM_BORDER_SQUARE) {
        frame.AddRectangle(inner);
        frame.Reverse();
        frame.AddRectangle(outer);
        origin = {Trunc(tw * kSquareMargin * 0.5f + lw), Trunc(th * kSquareMargin * 0.5f + lw)};
    } else if (desc_.border == WM_BORDER_CIRCLE) {
        frame.AddEllipse(inner);
        frame.Reverse();
        frame.AddEllipse(outer);
        origin = {Trunc(Half(bw - tw) + f + 0.5f), Trunc(Half(bh - th) + f + 0.5f)};
    }
    CPath text;
    text.AddText(desc_.text, *parts.font, origin);
    const int32_t pw = printable_.right - printable_.left;
    const int32_t ph = printable_.bottom - printable_.top;
    for (const auto& [gx, gy] : BuildTileGrid(stepW, stepH)) {
        // The grid point is the tile's upper left corner, while the transform wants the centre:
        // with a printable width of 800, a step of 200 and a line of 6, the first column lies at 3
        // - 400 + 100 = -297. For y the grid is subtracted, because it runs down the page.
        const int32_t x = x0 - Half(pw) + gx + Half(stepW);
        const int32_t y = Half(ph) - gy - x0 - Half(stepH);
        SetItemTransform(-Half(bw), -Half(bh), static_cast<float>(x), static_cast<float>(y), desc_.angle);
        if (!frame.Points().empty()) graphics_->DrawPath(*parts.brush, frame);
        if (!text.Points().empty()) graphics_->DrawPath(*parts.brush, text);
    }
}

// The result is a factor for each side. Twenty tiles of 1000 by 1000 exceed the budget and get the
// square root of 13791008 / 20000000, about 0.83. Sixty tiles of 200 by 100 get the square root of
// 15 / 60 = 0.5 at scale 10, but stay at 1 at scale 100, where the estimate `e` is larger than `t`
// and the total fits the budget.
double CWatermarkPainter::TileShrinkFactor(int32_t width, int32_t height, int32_t scale, size_t tiles) {
    if (width <= 0 || height <= 0 || tiles == 0) return 1.0;
    const double n = static_cast<double>(tiles);
    const double pixels = static_cast<double>(width) * height;
    float e = static_cast<float>(width * 0.0039f * 200 * scale / 100) *
              static_cast<float>(height * 0.0039f * 200 * scale / 100) * static_cast<float>(n);
    const bool capped = e >= kTilePixelBudget;
    if (capped) e = static_cast<float>(kTilePixelBudget);
    const double g = std::sqrt(15.0 / n);
    // The tile count cancels out, so this is in effect 15 times the pixels of one picture.
    const double t = width * g * height * g * n;
    const double budgetFactor = std::sqrt(kTilePixelBudget / width / height / n);
    if (t > kTilePixelBudget) return budgetFactor;
    if (t >= e) return g;
    if (pixels * n <= kTilePixelBudget) return 1.0;
    return capped ? budgetFactor : g;
}

bool CWatermarkPainter::DrawBitmapTiles(CBitmap& bitmap, int32_t bw, int32_t bh) {
    const auto grid = BuildTileGrid(bw, bh);
    // The grid comes first because the factor depends on the number of tiles. Shrinking lowers
    // only the resolution of the source; each tile is still drawn at the size worked out before.
    bitmap.Shrink(TileShrinkFactor(bitmap.Width(), bitmap.Height(), desc_.scale, grid.size()));
    const int32_t pw = printable_.right - printable_.left;
    const int32_t ph = printable_.bottom - printable_.top;
    bool placed = false;
    for (const auto& [gx, gy] : grid) {
        SetItemTransform(-Half(bw), -Half(bh), static_cast<float>(Half(bw) - Half(pw) + gx),
                         static_cast<float>(Half(ph) - gy - Half(bh)), 0.0f);
        graphics_->DrawImage(bitmap, RECT{0, 0, bw, bh});
        placed = true;
    }
    return placed;
}

// The size is the placing size without the outer half of the frame line, which GetMarkRect adds.
// When a picture cannot be read, the result is false and the rectangle stays all zero.
bool CWatermarkPainter::GetMarkSize(RECT* rect) {
    if (!rect) return false;
    *rect = RECT{0, 0, 0, 0};
    if (IsTextType(desc_.type)) {
        const float lw = GetBorderWidth();
        int32_t tw = 0, th = 0, bw = 0, bh = 0, w = 0, h = 0;
        MeasureText(tw, th);
        GetBoxSize(tw, th, lw, bw, bh);
        GetPlacingSize(bw, bh, w, h);
        *rect = RECT{0, 0, w, h};
        return true;
    }
    CBitmap bitmap(desc_.bitmap);
    if (!ReadBitmapFile(bitmap)) return false;
    int32_t bw = 0, bh = 0;
    GetBitmapSize(bitmap, bw, bh);
    *rect = RECT{0, 0, bw, bh};
    return true;
}

// Gives a rectangle in page coordinates with y downwards, and only for a single mark that has an
// offset; on false the caller's rectangle is untouched. On a page 800 wide, an item of 200 with x
// = -297 and a line of 6 starts at 400 - 297 - 100 = 3, and taking off the half line of 3 gives a
// left edge of 0.
bool CWatermarkPainter::GetMarkRect(RECT* rect) {
    if (!rect || (desc_.horizontal == 0 && desc_.vertical == 0) || desc_.repeatOnWholePage) return false;
    RECT size;
    if (!GetMarkSize(&size)) return false;
    const int32_t w = size.right, h = size.bottom;
    const float lw = GetBorderWidth();
    float x = 0, y = 0;
    ComputePosition(w, h, lw, x, y);
    const int32_t e = Trunc(lw * 0.5f + 0.5f);
    const float l = Half(pageWidth_) + x - Half(w);
    const float t = Half(pageHeight_) - y - Half(h);
    *rect = RECT{Trunc(l - e), Trunc(t - e), Trunc(w + l + e), Trunc(h + t + e)};
    return true;
}

// Here the frame is stroked with a pen instead of filled as a ring, so the line width is converted
// to device pixels by hand: 4 units at 600 dpi on a 96 dpi screen give 25. The pen takes colour
// and hatch from the brush so that frame and text match.
void CWatermarkPainter::DrawDragText(const RECT& box) {
    const TextParts parts = MakeTextParts();
    const float lw = parts.lw;
    const int32_t tw = parts.tw, th = parts.th;
    BrushDesc described{};
    parts.brush->GetBrushDesc(described);
    const int32_t width =
        screen_->m_dpiY > 0 ? Trunc(static_cast<float>(graphics_->ResolutionY()) * lw / screen_->m_dpiY + 0.5f) : 0;
    CPen pen(described.kind == 1 ? 1 : 0, width, described.colour, described.kind == 1 ? described.hatch : -1);
    POINT origin{0, 0};
    if (desc_.border == WM_BORDER_SQUARE || desc_.border == WM_BORDER_CIRCLE) {
        CPath frame;
        if (desc_.border == WM_BORDER_SQUARE) {
            frame.AddRectangle(box);
            origin = {Trunc(tw * kSquareMargin * 0.5f + lw + 0.5f), Trunc(th * kSquareMargin * 0.5f + lw + 0.5f)};
        } else {
            frame.AddEllipse(box);
            origin = {Trunc(Half(box.right - tw) + lw * 0.5f + 0.5f), Trunc(Half(box.bottom - th) + lw * 0.5f + 0.5f)};
        }
        graphics_->StrokePath(pen, frame);
    }
    CPath text;
    text.AddText(desc_.text, *parts.font, origin);
    graphics_->DrawPath(*parts.brush, text);
}

// Draws at the page centre, whatever the record's position, and only while a display scale other
// than 1 is set.
bool CWatermarkPainter::DrawDragImage() {
    if (displayScale_ == 1.0f) return false;
    if (IsTextType(desc_.type)) {
        if (desc_.text[0] == 0) return true;
        const float lw = GetBorderWidth();
        // The line width already contains the display scale; dividing it out gives the unscaled
        // width as the distance of the shadow.
        const float d = lw / displayScale_;
        int32_t tw = 0, th = 0, bw = 0, bh = 0;
        MeasureText(tw, th);
        GetBoxSize(tw, th, lw, bw, bh);
        const RECT box{0, 0, bw, bh};
        SetItemTransform(-Half(bw), -Half(bh), d, -d, desc_.angle);
        // The grey copy goes first, to the right and below, and the blue one covers it. The
        // record's colour is overwritten and stays blue afterwards, so the record has to be copied
        // in again before a normal drawing.
        desc_.color = Rgb(200, 200, 200);
        DrawDragText(box);
        SetItemTransform(-Half(bw), -Half(bh), 0.0f, 0.0f, desc_.angle);
        desc_.color = Rgb(0, 0, 255);
        DrawDragText(box);
        return true;
    }
    if (desc_.bitmap[0] == 0) return true;
    CBitmap bitmap(desc_.bitmap);
    if (!LoadBitmap(bitmap)) return false;
    int32_t bw = 0, bh = 0;
    GetBitmapSize(bitmap, bw, bh);
    SetItemTransform(-Half(bw), -Half(bh), 0.0f, 0.0f, 0.0f);
    graphics_->DrawImage(bitmap, RECT{0, 0, bw, bh});
    return true;
}

}  // namespace Kwpf
