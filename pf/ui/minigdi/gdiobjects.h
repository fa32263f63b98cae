// The drawing objects of the mini-GDI: fonts, brushes, pens, paths and bitmaps. They can only be
// made while a drawing scope exists.
#pragma once
#include "minigdi/gditypes.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Kwpf {

// Thrown by the constructor of every drawing object made outside a drawing scope.
class CMiniGdiNotStarted : public std::runtime_error {
public:
    CMiniGdiNotStarted() : std::runtime_error("Mini-GDI module is not started!") {}
};

class CGDIObject {
public:
    virtual ~CGDIObject() = default;  // 0

protected:
    CGDIObject();  // throws CMiniGdiNotStarted outside a drawing scope
};

class CFont : public CGDIObject {
public:
    explicit CFont(const LOGFONTW& font);
    const LOGFONTW& LogFont() const { return m_font; }

private:
    LOGFONTW m_font;
};

class CBrush : public CGDIObject {
public:
    virtual int32_t GetBrushKind() { return -1; }          // 1
    virtual bool GetBrushDesc(BrushDesc& out) = 0;         // 2
};

class CSolidBrush : public CBrush {
public:
    explicit CSolidBrush(COLORREF colour) : m_colour(colour) {}
    int32_t GetBrushKind() override { return 0; }
    bool GetBrushDesc(BrushDesc& out) override;

private:
    COLORREF m_colour;
};

class CHatchBrush : public CBrush {
public:
    CHatchBrush(int32_t hatch, COLORREF colour) : m_colour(colour), m_hatch(hatch) {}
    int32_t GetBrushKind() override { return 1; }
    bool GetBrushDesc(BrushDesc& out) override;

private:
    COLORREF m_colour;
    int32_t m_hatch;
};

class CPen : public CGDIObject {
public:
    // kind 0 solid, 1 hatched; width in device units; hatch -1 for a solid pen.
    CPen(int32_t kind, int32_t width, COLORREF colour, int32_t hatch = -1)
        : m_kind(kind), m_width(width), m_colour(colour), m_hatch(hatch) {}

    int32_t m_kind;
    int32_t m_width;
    COLORREF m_colour;
    int32_t m_hatch;
};

// A list of path points made with the platform's GDI paths on the HDC of the scope's DC.
class CPath : public CGDIObject {
public:
    CPath();

    HDC GetHDC() const { return m_hdc; }
    const PointList& Points() const { return m_points; }

    bool AddText(const WCHAR* text, const CFont& font, POINT origin);
    bool AddEllipse(const RECT& rect);
    bool AddRectangle(const RECT& rect);
    // Appends the DC's last GDI path (points in logical units, with their types).
    bool CollectGdiPath();
    bool CopyPoints(PointList& destination) const;
    // The points in reverse order: the first becomes a move, the last takes the type of the one
    // before it (so the figure runs the other way and is left open).
    void Reverse();

private:
    // A shape drawn as a GDI path on the DC, then collected.
    bool AddShape(BOOL (*shape)(HDC, int, int, int, int), const RECT& rect);

    PointList m_points;
    HDC m_hdc;
};

// A bitmap file, read once and never through a link at its name: its size, resolution and
// palette from the file's headers, its pixels, and a 24-bit bottom-up DIB copy that can be
// lightened, greyed and shrunk.
class CBitmap : public CGDIObject {
public:
    explicit CBitmap(const std::u16string& path);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap() override;

    bool Load();
    bool ReadFileHeader(const std::vector<BYTE>& bytes);
    void ExtractDib(HDC hdc);
    bool Lighten(uint16_t density);
    bool ToGrey();
    bool Shrink(double factor);

    bool IsLoaded() const { return m_loaded != 0; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t XPelsPerMeter() const { return m_xPelsPerMeter; }
    int32_t YPelsPerMeter() const { return m_yPelsPerMeter; }
    uint16_t PaletteCount() const { return m_paletteCount; }
    const std::vector<RGBQUAD>& Palette() const { return m_palette; }
    DibImage GetDibImage() const;

    static constexpr int32_t kDefaultPelsPerMeter = 3780;  // 96 dots per inch
    static constexpr size_t kInfoBytes = 44;               // BITMAPINFO: header and one RGBQUAD

private:
    size_t RowBytes() const { return ((24 * static_cast<size_t>(m_width) + 31) / 32) * 4; }

    uint8_t m_loaded = 0;
    HBITMAP m_bitmap = nullptr;
    std::u16string m_path;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint16_t m_paletteCount = 0;
    std::vector<RGBQUAD> m_palette;
    std::vector<BYTE> m_dib;  // BITMAPINFO then the rows
    BYTE* m_pixels = nullptr;
    int32_t m_xPelsPerMeter = 0;
    int32_t m_yPelsPerMeter = 0;
};

}  // namespace Kwpf
