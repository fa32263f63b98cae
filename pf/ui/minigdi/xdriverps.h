// The print back-ends of the drawing layer: PostScript program text and PCL XL operator bytes,
// written into the drawing scope's output buffer.
#pragma once
#include <string>

#include "minigdi/xdriver.h"

namespace Kwpf {

// The resolution both print back-ends report: the job's print quality in x and y; a negative
// quality level (no dots per inch) gives the printer's own resolution. False without a target
// or DEVMODE.
bool PrintQualityResolution(const DrawTarget& target, int32_t& x, int32_t& y);

// PostScript Level 2 text in the coordinates it is given (device units, y downwards).
class CXDriverPS : public CXDriver {
public:
    bool GetResolution(const DrawTarget& target, int32_t& x, int32_t& y) override;  // 1
    bool EndDrawing() override;                                                       // 2
    bool StrokePath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                    const PenDesc* pen) override;                                                  // 3
    // Fills only: the stroke colour and pen are not used.
    bool StrokeAndFillPath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                           const PenDesc* pen, const BrushDesc* fill) override;                    // 4
    bool FillPath(const DrawTarget* target, const PointList* points, const BrushDesc* fill) override;  // 5
    // A 24-bit image as ASCII85 rows read into an array, then drawn into the rectangle.
    bool DrawBitmap(const DrawTarget* target, const RECT& device, const DibImage* image, DWORD rop) override;  // 6

    // The pieces of the program (tests).
    static std::string ColourText(const BrushDesc& brush);
    static std::string PathText(const PointList& points);
    // The bytes in ASCII85 as the ASCII85Decode filter reads them, with the end marker.
    static std::string Ascii85(const BYTE* bytes, size_t count);
};

// PCL XL path drawing; no session or page framing and no bitmaps.
class CXDriverPCL : public CXDriver {
public:
    bool GetResolution(const DrawTarget& target, int32_t& x, int32_t& y) override;  // 1
    bool EndDrawing() override;                                                       // 2
    bool StrokePath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                    const PenDesc* pen) override;                                                  // 3
    bool StrokeAndFillPath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                           const PenDesc* pen, const BrushDesc* fill) override;                    // 4
    // The outline is painted too, in the fill's colour and 2 device units wide.
    bool FillPath(const DrawTarget* target, const PointList* points, const BrushDesc* fill) override;  // 5
    bool DrawBitmap(const DrawTarget* target, const RECT& device, const DibImage* image, DWORD rop) override;  // 6
};

}  // namespace Kwpf
