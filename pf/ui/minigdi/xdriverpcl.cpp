// The PCL XL back-end: path drawing as binary operator sequences (little-endian).
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "minigdi/xdriverps.h"

namespace Kwpf {

namespace {

// Turns a list of path points into PCL XL bytes and appends them to the attached buffer.
// StrokePath and FillPath both run through StrokeAndFillPath, which sets the colour space, pen and
// brush, replays the points and paints. Each attribute goes out as a data type tag, the value,
// 0xF8 and the attribute's identifier; the operator byte that uses the attributes follows them.
constexpr BYTE kUByte = 0xC0;
constexpr BYTE kUInt16 = 0xC1;
constexpr BYTE kUByteArray = 0xC8;
constexpr BYTE kSInt16XY = 0xD3;
constexpr BYTE kAttribute = 0xF8;
constexpr BYTE kColorSpace = 0x03;
constexpr BYTE kNullBrush = 0x04;
constexpr BYTE kNullPen = 0x05;
constexpr BYTE kRGBColor = 0x0B;
constexpr BYTE kEndPoint = 0x45;
constexpr BYTE kPenWidth = 0x4B;
constexpr BYTE kPoint = 0x4C;
constexpr BYTE kControlPoint1 = 0x51;
constexpr BYTE kControlPoint2 = 0x52;
constexpr BYTE kSetBrushSource = 0x63;
constexpr BYTE kSetColorSpace = 0x6A;
constexpr BYTE kSetCursor = 0x6B;
constexpr BYTE kSetPenSource = 0x79;
constexpr BYTE kSetPenWidth = 0x7A;
constexpr BYTE kCloseSubPath = 0x84;
constexpr BYTE kNewPath = 0x85;
constexpr BYTE kPaintPath = 0x86;
constexpr BYTE kBezierPath = 0x93;
constexpr BYTE kLinePath = 0x9B;
constexpr BYTE kRGB = 0x02;

using Bytes = std::vector<BYTE>;

// Low byte first, low 16 bits kept: 300 gives 2C 01 and -2 gives FE FF. Values must fit 16 bits to
// survive.
void Add16(Bytes& bytes, int32_t value) {
    bytes.push_back(static_cast<BYTE>(value & 0xFF));
    bytes.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

// A point attribute: sint16_xy, then the attribute identifier.
void AddPoint(Bytes& bytes, const PathPoint& point, BYTE attribute) {
    // The point (300, -2) as kPoint becomes D3 2C 01 FE FF F8 4C.
    bytes.push_back(kSInt16XY);
    Add16(bytes, point.x);
    Add16(bytes, point.y);
    bytes.push_back(kAttribute);
    bytes.push_back(attribute);
}

// An RGB colour source (pen or brush), or the null source.
Bytes Source(const BrushDesc* colour, BYTE nullAttribute, BYTE op) {
    // A null brush source, for instance, is C0 00 F8 04 63.
    if (!colour) return {kUByte, 0x00, kAttribute, nullAttribute, op};
    // The array's length is itself a tagged byte, and red sits in the lowest byte of the colour:
    // 0x00FF8000 gives C8 C0 03 00 80 FF F8 0B, then the operator.
    return {kUByteArray,
            kUByte,
            0x03,
            static_cast<BYTE>(colour->colour & 0xFF),
            static_cast<BYTE>((colour->colour >> 8) & 0xFF),
            static_cast<BYTE>((colour->colour >> 16) & 0xFF),
            kAttribute,
            kRGBColor,
            op};
}

}  // namespace

bool CXDriverPCL::GetResolution(const DrawTarget& target, int32_t& x, int32_t& y) {
    return PrintQualityResolution(target, x, y);
}

bool CXDriverPCL::EndDrawing() { return true; }

bool CXDriverPCL::StrokeAndFillPath(const DrawTarget*, const PointList* points, const BrushDesc* stroke,
                                    const PenDesc* pen, const BrushDesc* fill) {
    // Refused before the first write, so an empty path leaves no stray pen or brush setup in the
    // output.
    if (!points || points->empty()) return false;
    auto write = [this](const Bytes& bytes) { WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size())); };
    // Comes before both sources, because their three colour bytes are read in the current colour
    // space.
    write({kUByte, kRGB, kAttribute, kColorSpace, kSetColorSpace});
    Bytes width = {kUInt16};
    // A pen of width 5 gives C1 05 00 F8 4B 7A; without a pen the width is 2.
    Add16(width, pen ? pen->width : 2);
    width.insert(width.end(), {kAttribute, kPenWidth, kSetPenWidth});
    write(width);
    // Without a stroke colour the outline takes the fill's colour; with neither, the null pen
    // draws no outline.
    write(Source(stroke ? stroke : fill, kNullPen, kSetPenSource));
    write(Source(fill, kNullBrush, kSetBrushSource));
    write({kNewPath});
    const PointList& list = *points;
    for (size_t i = 0; i < list.size(); ++i) {
        Bytes element;
        size_t last = i;
        // The close flag is masked off so that a closing line still counts as a line; it is tested
        // after the switch.
        switch (list[i].type & ~kPointClose) {
            case kPointMoveTo:
                AddPoint(element, list[i], kPoint);
                element.push_back(kSetCursor);
                break;
            case kPointLineTo:
                AddPoint(element, list[i], kEndPoint);
                element.push_back(kLinePath);
                break;
            case kPointBezierTo:
                // A run of three points; one cut short by the end of the list draws nothing.
                if (i + 2 < list.size()) {
                    AddPoint(element, list[i], kControlPoint1);
                    AddPoint(element, list[i + 1], kControlPoint2);
                    AddPoint(element, list[i + 2], kEndPoint);
                    element.push_back(kBezierPath);
                }
                // The clamp keeps the index valid: with 7 points and i = 5, last is 6 and the loop
                // ends.
                last = std::min(i + 2, list.size() - 1);
                break;
            default: break;
        }
        // For a curve the flag counts on the third point of the run, not on the first.
        if (list[last].type & kPointClose) element.push_back(kCloseSubPath);
        if (!element.empty()) write(element);
        i = last;
    }
    write({kPaintPath});
    return true;
}

bool CXDriverPCL::StrokePath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                             const PenDesc* pen) {
    // The null fill selects the null brush, so just the outline is painted.
    return StrokeAndFillPath(target, points, stroke, pen, nullptr);
}

bool CXDriverPCL::FillPath(const DrawTarget* target, const PointList* points, const BrushDesc* fill) {
    return StrokeAndFillPath(target, points, nullptr, nullptr, fill);
}

bool CXDriverPCL::DrawBitmap(const DrawTarget*, const RECT&, const DibImage*, DWORD) { return false; }

}  // namespace Kwpf
