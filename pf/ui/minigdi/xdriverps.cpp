// The PostScript back-end.
#include "minigdi/xdriverps.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Kwpf {

namespace {

// Writes drawing calls as PostScript text into the attached buffer. PathText turns points into
// path operators and ColourText turns a brush into colour operators; StrokePath and
// StrokeAndFillPath join the two and add the painting operator, while FillPath forwards to the
// latter. DrawBitmap emits a small program with the pixel rows inline as ASCII85, which the
// printer first reads into an array and then draws from.
constexpr char kEol[] = "\r\n";

template <class... Args>
std::string Format(const char* pattern, Args... args) {
    // One formatted piece holds at most 511 characters, so longer patterns have to be split over
    // several calls.
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, pattern, args...);
    // snprintf returns the length the full text would have had, so it is clamped to what the
    // buffer really holds; an error gives an empty string.
    return length <= 0 ? std::string() : std::string(buffer, std::min<size_t>(length, sizeof buffer - 1));
}

int Red(COLORREF colour) { return static_cast<int>(colour & 0xFF); }
int Green(COLORREF colour) { return static_cast<int>((colour >> 8) & 0xFF); }
int Blue(COLORREF colour) { return static_cast<int>((colour >> 16) & 0xFF); }

// The 8 x 8 mask of a hatch index, one byte a row.
const char* HatchMask(int32_t hatch) {
    // Set bits are painted: index 0 covers 2 of 8 pixels in a row, index 1 covers 4, index 2
    // covers 6, and other indexes are solid.
    switch (hatch) {
        case 0: return "11 88 11 88 11 88 11 88";
        case 1: return "AA 55 AA 55 AA 55 AA 55";
        case 2: return "EE 77 EE 77 EE 77 EE 77";
        default: return "FF FF FF FF FF FF FF FF";
    }
}

}  // namespace

bool PrintQualityResolution(const DrawTarget& target, int32_t& x, int32_t& y) {
    if (!target.devmode) return false;
    // A positive value is taken as dots per inch, so 1200 gives 1200 for both x and y.
    int32_t quality = target.devmode->dmPrintQuality;
    if (quality <= 0) {
        // A quality level, not dots per inch: the printer's own resolution, never a mirrored
        // or empty transform.
        quality = target.hdc ? GetDeviceCaps(target.hdc, LOGPIXELSY) : 0;
        // Also reached without a DC, so the caller gets a usable resolution whenever there is a
        // DEVMODE.
        if (quality <= 0) quality = 600;
    }
    x = quality;
    y = quality;
    return true;
}

bool CXDriverPS::GetResolution(const DrawTarget& target, int32_t& x, int32_t& y) {
    return PrintQualityResolution(target, x, y);
}

bool CXDriverPS::EndDrawing() { return true; }

std::string CXDriverPS::ColourText(const BrushDesc& brush) {
    const int r = Red(brush.colour), g = Green(brush.colour), b = Blue(brush.colour);
    if (brush.kind == 0) {
        // PostScript colour components run from 0 to 1, hence the division by 255 in the printed
        // program.
        return std::string(kEol) + "[/DeviceRGB] setcolorspace\r\n" +
               Format("%d 255 div %d 255 div %d 255 div setcolor\r\n", r, g, b);
    }
    if (brush.kind == 1) {
        // PaintType 2 is an uncoloured pattern: the mask carries no colour, so the colour space
        // names DeviceRGB beneath Pattern and setcolor takes the three components before the
        // pattern.
        return Format("/specialpattern {<</PatternType 1/PaintType 2/TilingType 3/BBox [0 0 8 8] /XStep 8/YStep 8 "
                      "/PaintProc{ pop 8 8 true [ 1 0 0 1 0 0] {< %s >} imagemask}\r\n>>matrix makepattern} def\r\n"
                      "[/Pattern /DeviceRGB] setcolorspace\r\n",
                      HatchMask(brush.hatch)) +
               Format("%d 255 div %d 255 div %d 255 div specialpattern setcolor\r\n", r, g, b);
    }
    // Other kinds give no text, so painting goes on with whatever colour is current.
    return {};
}

std::string CXDriverPS::PathText(const PointList& points) {
    std::string text = std::string("newpath") + kEol;
    size_t elements = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const PathPoint& point = points[i];
        size_t last = i;
        switch (point.type & ~kPointClose) {
            case kPointMoveTo: text += Format("%d %d %s ", point.x, point.y, "moveto"); break;
            case kPointLineTo: text += Format("%d %d %s ", point.x, point.y, "lineto"); break;
            case kPointBezierTo:
                // A run of three points; a run cut short by the end of the list draws nothing.
                if (i + 2 < points.size()) {
                    // curveto takes both control points and then the end point, the order in which
                    // the run stores them.
                    text += Format("%d %d %d %d %d %d %s ", point.x, point.y, points[i + 1].x, points[i + 1].y,
                                   points[i + 2].x, points[i + 2].y, "curveto");
                }
                last = std::min(i + 2, points.size() - 1);
                break;
            default: break;
        }
        // Tested on the last point consumed, which for a curve is the third of its run.
        if (points[last].type & kPointClose) text += std::string("closepath") + kEol;
        i = last;
        // Breaks the line after every twelfth element to keep lines short; a whole curve counts as
        // one element.
        if (++elements % 12 == 0) text += kEol;
    }
    return text;
}

bool CXDriverPS::StrokePath(const DrawTarget*, const PointList* points, const BrushDesc* stroke, const PenDesc* pen) {
    if (!points || points->empty()) return false;
    // Line join 1 rounds the corners of the outline.
    std::string text = "1 setlinejoin\r\n";
    if (stroke) text += ColourText(*stroke);
    if (pen) text += Format("%d %s", pen->width, "setlinewidth") + kEol;
    text += PathText(*points);
    WriteString(text.c_str());
    WriteString("stroke");
    WriteString(kEol);
    return true;
}

bool CXDriverPS::StrokeAndFillPath(const DrawTarget*, const PointList* points, const BrushDesc*, const PenDesc*,
                                   const BrushDesc* fill) {
    if (!points || points->empty()) return false;
    // gsave keeps the path and the graphics state for the later grestore. initmatrix does not move
    // the path already built, but a pattern made after it is laid out in the default matrix.
    std::string text = PathText(*points) + "gsave" + kEol + "initmatrix" + kEol;
    if (fill) text += ColourText(*fill);
    WriteString(text.c_str());
    for (const char* piece : {"fill", kEol, "grestore", kEol}) WriteString(piece);
    return true;
}

bool CXDriverPS::FillPath(const DrawTarget* target, const PointList* points, const BrushDesc* fill) {
    return StrokeAndFillPath(target, points, nullptr, nullptr, fill);
}

std::string CXDriverPS::Ascii85(const BYTE* bytes, size_t count) {
    std::string text;
    // Five characters per full group, plus room for a partial group of up to four and the
    // two-character end marker.
    text.reserve(count / 4 * 5 + 7);
    for (size_t at = 0; at < count; at += 4) {
        const size_t group = std::min<size_t>(4, count - at);
        uint32_t value = 0;
        // The first byte is the most significant, and a short last group is padded with zero
        // bytes.
        for (size_t k = 0; k < 4; ++k) value = (value << 8) | (k < group ? bytes[at + k] : 0);
        // The short form stands for four real zero bytes; a partial group of zeros must be spelled
        // out, so one zero byte becomes "!!".
        if (group == 4 && value == 0) {
            text += 'z';
            continue;
        }
        char digits[5];
        // Remainders come lowest digit first, so the array is filled from its end: 00 00 00 01
        // gives !!!!" as its five digits.
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>('!' + value % 85);
            value /= 85;
        }
        // A group of n bytes needs n + 1 digits, from which the reader recovers n: the single byte
        // FF becomes "rr".
        text.append(digits, group + 1);
    }
    return text + "~>";
}

bool CXDriverPS::DrawBitmap(const DrawTarget*, const RECT& device, const DibImage* image, DWORD) {
    if (!image || !image->header || image->header->bmiHeader.biBitCount != 24) return false;
    const BITMAPINFOHEADER& header = image->header->bmiHeader;
    const int32_t width = header.biWidth;
    const int32_t height = header.biHeight;
    // Top-down images, which have a negative height, are refused, since the row order below
    // assumes bottom-up storage.
    if (width < 0 || height < 0 || (height > 0 && !image->pixels)) return false;
    // The doubled percent sign prints as one, making the first line a PostScript comment that ends
    // at its line break. The loop then reads one string of 3 * width bytes per row, through a
    // fresh filter each time.
    std::string text = Format(
        "%%DrawWatermark\r\ngsave\r\n/wmstrarray %d array def\r\n/loadimage { 0 1 %d 1 sub { /imageline exch def\r\n"
        "wmstrarray imageline\r\ncurrentfile /ASCII85Decode filter %d  string readstring pop put } for } bind def\r\n"
        "loadimage\r\n",
        height, height, 3 * width);
    // Top row first; each row from its last pixel byte back to its first, so that every pixel
    // comes as red, green, blue and the row runs right to left.
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    // Stored rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of
    // 16.
    const size_t stride = (rowBytes + 3) / 4 * 4;
    std::vector<BYTE> row(rowBytes);
    for (int32_t i = 0; i < height; ++i) {
        const BYTE* stored = image->pixels + static_cast<size_t>(height - 1 - i) * stride;
        // Two stored pixels B0 G0 R0 B1 G1 R1 come out as R1 G1 B1 R0 G0 B0.
        for (size_t k = 0; k < rowBytes; ++k) row[k] = stored[rowBytes - 1 - k];
        text += Ascii85(row.data(), row.size());
    }
    text += kEol;
    // The origin goes to the right edge and x is scaled by a negative width, which turns the
    // reversed rows the right way round: left 10, top 20, right 110, bottom 70 gives "110 20
    // translate -100 50 scale". After the last row imagedata returns an empty string, the end of
    // data.
    text += Format("/line 0 def /imagedata { line %d lt { wmstrarray line get line 1 add /line exch def } { () } "
                   "ifelse } bind def\r\n/DeviceRGB setcolorspace\r\n%d %d translate -%d %d scale\r\n",
                   height, static_cast<int>(device.right), static_cast<int>(device.top),
                   static_cast<int>(device.right - device.left), static_cast<int>(device.bottom - device.top));
    text += Format("/imageHeight %d def\r\n/imageWidth %d def\r\n", height, width);
    // The image matrix maps the unit square, stretched above to the rectangle, onto the whole
    // image. The closing grestore pairs with the gsave at the start of the program.
    text += "/WMBmpDict 12 dict def\r\nWMBmpDict begin\r\n/ImageType 1 def\r\n/Height imageHeight def\r\n"
            "/Width imageWidth def\r\n/ImageMatrix [Width 0 0 Height 0 0] def\r\n/MultipleDataSources false def\r\n"
            "/DataSource { imagedata } cvx def\r\n/BitsPerComponent 8 def\r\n/Decode [0 1 0 1 0 1] def\r\n"
            "/Interpolate false def\r\nend\r\nWMBmpDict image grestore\r\n";
    WriteString(text.c_str());
    return true;
}

}  // namespace Kwpf
