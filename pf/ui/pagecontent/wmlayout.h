// The watermark layout of the Unidrv (PCL/ZRN) kind: places text items (watermark texts and the
// header and footer texts) and bitmap items on the page area the renderer reports, once or
// repeated over the area, and reads a watermark's bitmap file into a packed device-independent
// bitmap lightened by the density and, for monochrome output, turned grey.
#pragma once
#include <windows.h>

#include <cstdint>

namespace Kwpf {

class IDeviceModelMgr;
struct PclPageRecord;

// Position codes: horizontal in bits 8 to 11, vertical in bits 0 to 3; 0 repeats the item.
constexpr uint16_t kPlaceLeft = 0x100, kPlaceCentre = 0x200, kPlaceRight = 0x300;
constexpr uint16_t kPlaceTop = 1, kPlaceMiddle = 2, kPlaceBottom = 3;
// Border kinds.
constexpr int32_t kBorderNone = 0, kBorderSquare = 1, kBorderCircle = 2;
// The most placements of one repeated item.
constexpr uint32_t kMaxPlacements = 134217727;
// The most copies of a repeated item (text or bitmap) drawn on a page: 256 columns of 256 rows
// already cover a sheet with copies a millimetre apart. A page area from the renderer's answer,
// or an item from a file, that asks for more is drawn this far, so that a print always ends.
constexpr uint32_t kMaxDrawnPlacements = 65536;

struct WatermarkItemLayout {
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
    float tx = 0, ty = 0;
    float stepX = 0, stepY = 0;
    uint16_t columns = 0, rows = 0;  // both 0 for a single placement
};

struct FloatPoint {
    float x = 0, y = 0;
};

class CWatermarkLayout {
public:
    CWatermarkLayout(IDeviceModelMgr* settings, DEVMODEW* devmode, int32_t noOffset)
        : settings_(settings), devmode_(devmode), noOffset_(noOffset) {}
    virtual ~CWatermarkLayout() = default;

    // Items.
    bool DrawTextItems(HDC hdc, const PclPageRecord& page, uint16_t position, const LOGFONTW& font, const WCHAR* text,
                       COLORREF colour, int32_t border, int32_t selector);
    bool DrawBitmapItems(HDC hdc, const PclPageRecord& page, uint32_t resolution, uint16_t position,
                         const WCHAR* fileName, bool transparent, int32_t scale, int32_t selector, bool mono,
                         int32_t density);

    // Geometry.
    static void GetAreaExtent(const PclPageRecord& page, int32_t selector, float& width, float& height);
    uint32_t ComputeLayout(float width, float height, float itemWidth, float itemHeight, int32_t angle, int32_t border,
                           uint16_t position, WatermarkItemLayout& layout);
    static int MapPoint(const WatermarkItemLayout& layout, FloatPoint point, uint32_t index, FloatPoint& out);
    // Kind 1: four corners; kind 2: left, top, right, bottom in out[0] and out[1].
    static void GetBorderShape(const WatermarkItemLayout& layout, int32_t border, float boxWidth, float boxHeight,
                               int32_t penWidth, uint32_t index, POINT out[4]);
    bool GetUserOffset(float width, float height, FloatPoint& offset);

    // The bitmap file reader. The block: a 40-byte info header, the colour table (entries x 4
    // bytes) and the pixels; the caller frees it with GlobalFree.
    static HGLOBAL LoadBitmapFile(const WCHAR* fileName, bool mono, int32_t density);
    static HGLOBAL ReadBitmapHeader(HANDLE file, bool mono, int32_t density);
    static HGLOBAL ReadBitmapBits(HANDLE file, HGLOBAL block, bool mono, int32_t density);
    static DWORD ReadFileChunked(HANDLE file, void* buffer, DWORD count);
    static bool GetBitmapHeader(HGLOBAL block, BITMAPINFOHEADER* header);
    static void LightenColorTable(RGBQUAD* entries, DWORD count, int32_t density);
    static DWORD GetColorTableSize(const BITMAPINFOHEADER& header);

private:
    IDeviceModelMgr* settings_;
    DEVMODEW* devmode_;
    int32_t noOffset_;
};

// A colour value moved toward white by the density percent (100 keeps it, 0 gives white).
BYTE LightenByDensity(BYTE value, int32_t density);
// The grey of a colour whose three values differ; an already grey colour is unchanged.
void MakeGrey(BYTE& blue, BYTE& green, BYTE& red);

}  // namespace Kwpf
