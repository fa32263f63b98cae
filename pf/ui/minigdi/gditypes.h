// The values the drawing scope hands to its back-ends: path points in device units, brush and
// pen descriptions, the drawing target and a 24-bit DIB.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace Kwpf {

class IDeviceModelMgr;

// One point of a GDI path: type 6 move to, 2 line to, 4 Bézier to (in runs of three); bit 0
// closes the figure after the point.
struct PathPoint {
    int32_t x;
    int32_t y;
    uint8_t type;
};
using PointList = std::vector<PathPoint>;

constexpr uint8_t kPointMoveTo = 6;
constexpr uint8_t kPointLineTo = 2;
constexpr uint8_t kPointBezierTo = 4;
constexpr uint8_t kPointClose = 1;

struct BrushDesc {
    int32_t kind;      // 0 solid, 1 hatched
    COLORREF colour;   // red in the low byte
    int32_t hatch;     // -1 for a solid brush; the pattern index of a hatched one
};

struct PenDesc {
    int32_t style;  // GDI pen style
    int32_t width;  // device units
};

// What every back-end operation draws on.
struct DrawTarget {
    IDeviceModelMgr* settings = nullptr;
    DEVMODEW* devmode = nullptr;  // the job's public DEVMODE; null on the screen
    HDC hdc = nullptr;
};

// A 24-bit bottom-up DIB: a 44-byte BITMAPINFO (header and one RGBQUAD) and its first stored
// row; rows are padded to a multiple of 4 bytes.
struct DibImage {
    const BITMAPINFO* header = nullptr;
    const BYTE* pixels = nullptr;
};

}  // namespace Kwpf
