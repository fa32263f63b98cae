// Draws one watermark record on one page through a drawing scope: text and time stamps as
// filled text outlines (optionally framed by a circle or a square), bitmaps as images; placed by
// the record's position and offsets, rotated, faded by the density, greyed unless colour is
// wanted, optionally see-through, optionally tiled over the whole page.
#pragma once
#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "watermark/wminfo.h"

namespace Kwpf {

class CGraphics;
class CBrush;
class CFont;
class CBitmap;
class GDIInfo;

class CWatermarkPainter {
public:
    // All sizes in layout units: screen pixels at the display's resolution.
    CWatermarkPainter(CGraphics* graphics, HDC measureDC, int32_t pageWidth, int32_t pageHeight,
                      const RECT& printable, const RECT& insets);
    CWatermarkPainter(const CWatermarkPainter&) = delete;
    CWatermarkPainter& operator=(const CWatermarkPainter&) = delete;
    virtual ~CWatermarkPainter();  // 0

    // The record to draw; the caller copies a whole record in before drawing.
    WatermarkDesc& Desc() { return desc_; }
    void SetColour(bool colour) { colour_ = colour; }
    void SetTransparent(bool transparent) { transparent_ = transparent; }
    void SetDisplayScale(float scale) { displayScale_ = scale; }
    void SetFontScale(float scale) { fontScale_ = scale; }

    bool DrawText();
    bool DrawBitmap();
    bool GetMarkSize(RECT* rect);
    bool GetMarkRect(RECT* rect);
    bool DrawDragImage();

    // The steps (tests).
    LOGFONTW MakeFontRecord() const;
    COLORREF GetFillColour() const;
    float GetBorderWidth() const;
    void MeasureText(int32_t& width, int32_t& height) const;
    void GetBoxSize(int32_t tw, int32_t th, float lw, int32_t& bw, int32_t& bh) const;
    void GetRotatedSize(int32_t bw, int32_t bh, int32_t& width, int32_t& height) const;
    void ComputePosition(int32_t sw, int32_t sh, float lw, float& x, float& y) const;
    bool SetItemTransform(int32_t cx, int32_t cy, float x, float y, float angle);
    void GetBitmapSize(const CBitmap& bitmap, int32_t& bw, int32_t& bh) const;
    // The grid points with the step; a step of 0 or less gives the one point (0, 0).
    std::vector<std::pair<int32_t, int32_t>> BuildTileGrid(int32_t stepX, int32_t stepY) const;
    // The resolution reduction that keeps the tiles of a bitmap within the pixel budget.
    static double TileShrinkFactor(int32_t width, int32_t height, int32_t scale, size_t tiles);

private:
    // What every text drawing starts from: font, brush, frame line width and text size.
    struct TextParts {
        std::unique_ptr<CFont> font;
        std::unique_ptr<CBrush> brush;
        float lw = 0.0f;
        int32_t tw = 0;
        int32_t th = 0;
    };
    TextParts MakeTextParts() const;
    std::unique_ptr<CFont> MakeFont() const;
    std::unique_ptr<CBrush> MakeBrush() const;
    // The placing size of a text item: its box for a circle, its rotated box otherwise.
    void GetPlacingSize(int32_t bw, int32_t bh, int32_t& width, int32_t& height) const;
    void DrawTextItem(const RECT& box);
    void DrawTextTiles(int32_t bw, int32_t bh);
    bool DrawBitmapTiles(CBitmap& bitmap, int32_t bw, int32_t bh);
    void DrawDragText(const RECT& box);
    // Reads the record's bitmap file, only from a path that may be opened.
    bool ReadBitmapFile(CBitmap& bitmap) const;
    bool LoadBitmap(CBitmap& bitmap) const;

    CGraphics* graphics_;
    WatermarkDesc desc_;
    HDC measureDC_;
    int32_t pageWidth_;
    int32_t pageHeight_;
    RECT printable_;
    RECT insets_;
    bool colour_ = true;
    bool transparent_ = false;
    float displayScale_ = 1.0f;
    float fontScale_ = 1.0f;
    GDIInfo* screen_;
};

}  // namespace Kwpf
