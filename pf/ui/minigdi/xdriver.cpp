/*
 * Collects print output in one growable heap block and paints screen output through GDI paths. The
 * block starts with two 32-bit counters, used bytes and capacity, followed by the data and a
 * closing NUL; the first non-empty append creates it. CXDriver empties a spooler when it is
 * attached and then appends to it, while CXDriverDisp draws straight on the target's HDC by
 * replaying the points as a path.
 */
#include "minigdi/xdriver.h"

#include "minigdi/gdiscope.h"

#include <cstdlib>
#include <cstring>

namespace Kwpf {

namespace {

uint32_t ReadU32(const BYTE* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void WriteU32(BYTE* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

// Block size for a capacity: the two counters, the data and 4 more bytes.
size_t BlockSize(uint32_t capacity) { return size_t{capacity} + CXSpooler::kHeaderBytes + 4; }

}  // namespace

CXSpooler::~CXSpooler() { std::free(m_block); }

// The stored capacity counts data bytes only; the counters and the 4 spare bytes come on top in
// BlockSize.
bool CXSpooler::Create(BYTE*& block) {
    if (block) return true;
    auto* fresh = static_cast<BYTE*>(std::malloc(BlockSize(kInitialCapacity)));
    if (!fresh) return false;
    WriteU32(fresh, 0);
    WriteU32(fresh + 4, kInitialCapacity);
    fresh[kHeaderBytes] = 0;
    block = fresh;
    return true;
}

// Keeps used strictly below capacity, so capacity - used does not wrap and the closing NUL has
// room. bytes must not point into the block itself, because growing may move it.
bool CXSpooler::Append(BYTE*& block, const void* bytes, uint32_t length) {
    if (length == 0) return true;
    if (!bytes || !Create(block)) return false;
    const uint32_t used = ReadU32(block);
    const uint32_t capacity = ReadU32(block + 4);
    // With capacity 4096 and 4000 used, 96 bytes meet the limit and grow it to 4096 + 0 + 1024 =
    // 5120; 3000 bytes grow it to 4096 + 2048 + 1024 = 7168.
    if (length >= capacity - used) {
        // Greater or equal: a write that would exactly fill the block grows it, so the NUL fits.
        const uint64_t grown = uint64_t{capacity} + (length / 1024u) * 1024u + 1024u;
        // The sum is made in 64 bits so it cannot wrap before this test, and passing it keeps the
        // whole block size within 32 bits.
        if (grown > UINT32_MAX - kHeaderBytes - 4) return false;
        // Grown in place where the allocator can (a large block is remapped, not copied): a
        // page of bitmap tiles is megabytes written in small pieces, and a copy per step of a
        // few kilobytes made its cost grow with the square of its size. A failed growth leaves
        // the block as it was.
        auto* larger = static_cast<BYTE*>(std::realloc(block, BlockSize(static_cast<uint32_t>(grown))));
        if (!larger) return false;
        // realloc carried the used counter over with the data, so only the capacity changes.
        WriteU32(larger + 4, static_cast<uint32_t>(grown));
        block = larger;
    }
    std::memcpy(block + kHeaderBytes + used, bytes, length);
    WriteU32(block, used + length);
    // Not counted in used: the next append overwrites it.
    block[kHeaderBytes + used + length] = 0;
    return true;
}

void CXSpooler::Clear() {
    if (!m_block) return;
    WriteU32(m_block, 0);
    m_block[kHeaderBytes] = 0;
}

uint32_t CXSpooler::Used() const { return m_block ? ReadU32(m_block) : 0; }

uint32_t CXSpooler::Capacity() const { return m_block ? ReadU32(m_block + 4) : 0; }

// The pointer can go stale when an Append grows the block. Binary output may contain zero bytes,
// so its length comes from Used, not from the NUL.
const char* CXSpooler::Data() const {
    return m_block ? reinterpret_cast<const char*>(m_block + kHeaderBytes) : "";
}

// ---- CXDriver -----------------------------------------------------------------------------------

void CXDriver::AttachSpooler(CXSpooler* spooler) {
    m_spooler = spooler;
    if (m_spooler) m_spooler->Clear();
}

// length is tested before the cast, since -1 would turn into 4294967295 bytes.
bool CXDriver::WriteBytes(const void* bytes, int32_t length) {
    if (bytes && length > 0 && m_spooler) m_spooler->Append(bytes, static_cast<uint32_t>(length));
    return true;
}

bool CXDriver::WriteString(const char* text) {
    if (text && *text && m_spooler) m_spooler->Append(text, static_cast<uint32_t>(std::strlen(text)));
    return true;
}

// ---- CXDriverDisp -------------------------------------------------------------------------------

namespace {

// PaintPath reads stroke and pen unless the mode is kFill, and fill unless it is kStroke; callers
// may pass null for what is not read.
enum PaintMode { kStroke = 0, kStrokeAndFill = 1, kFill = 2 };

// Replays the point list as a GDI path on the DC, then strokes and/or fills it.
bool PaintPath(const DrawTarget& target, const PointList& points, const BrushDesc* stroke, const PenDesc* pen,
               const BrushDesc* fill, PaintMode mode) {
    HDC hdc = target.hdc;
    BeginPath(hdc);
    for (size_t i = 0; i < points.size(); ++i) {
        const PathPoint& p = points[i];
        const uint8_t kind = p.type & ~kPointClose;
        bool closes = (p.type & kPointClose) != 0;
        if (kind == kPointLineTo) {
            LineTo(hdc, p.x, p.y);
        } else if (kind == kPointBezierTo) {
            if (i + 2 >= points.size()) break;  // a run cut short draws nothing more
            const POINT run[3] = {{points[i].x, points[i].y},
                                  {points[i + 1].x, points[i + 1].y},
                                  {points[i + 2].x, points[i + 2].y}};
            PolyBezierTo(hdc, run, 3);
            i += 2;
            // The run's last point decides about closing: types 4, 4, 5 draw one curve and then
            // close the figure.
            closes = (points[i].type & kPointClose) != 0;
        } else if (kind == kPointMoveTo) {
            MoveToEx(hdc, p.x, p.y, nullptr);
        }
        if (closes) CloseFigure(hdc);
    }
    EndPath(hdc);
    HPEN createdPen = nullptr;
    HGDIOBJ previousPen = nullptr;
    HGDIOBJ previousBrush = nullptr;
    if (mode != kFill) {
        createdPen = CreatePen(pen->style, pen->width, stroke->colour);
        previousPen = SelectObject(hdc, createdPen);
    }
    if (mode != kStroke) {
        // Hatched fills are drawn solid on the screen.
        previousBrush = SelectObject(hdc, GetStockObject(DC_BRUSH));
        SetDCBrushColor(hdc, fill->colour);
    }
    switch (mode) {
    case kStroke: ::StrokePath(hdc); break;
    case kStrokeAndFill: ::StrokeAndFillPath(hdc); break;
    case kFill: ::FillPath(hdc); break;
    }
    // A pen still selected in a DC must not be deleted, so the old objects go back first.
    if (previousPen) SelectObject(hdc, previousPen);
    if (previousBrush) SelectObject(hdc, previousBrush);
    if (createdPen) DeleteObject(createdPen);
    return true;
}

}  // namespace

bool CXDriverDisp::GetResolution(const DrawTarget&, int32_t& x, int32_t& y) {
    GDIInfo info;
    x = info.m_dpiX;
    y = info.m_dpiY;
    return true;
}

// Nothing is left to flush: the paint calls have already drawn on the HDC.
bool CXDriverDisp::EndDrawing() { return true; }

bool CXDriverDisp::StrokePath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                              const PenDesc* pen) {
    if (!target || !points || !stroke || !pen) return false;
    return PaintPath(*target, *points, stroke, pen, nullptr, kStroke);
}

bool CXDriverDisp::StrokeAndFillPath(const DrawTarget* target, const PointList* points, const BrushDesc* stroke,
                                     const PenDesc* pen, const BrushDesc* fill) {
    if (!target || !points || !stroke || !pen || !fill) return false;
    return PaintPath(*target, *points, stroke, pen, fill, kStrokeAndFill);
}

bool CXDriverDisp::FillPath(const DrawTarget* target, const PointList* points, const BrushDesc* fill) {
    if (!target || !points || !fill) return false;
    return PaintPath(*target, *points, nullptr, nullptr, fill, kFill);
}

bool CXDriverDisp::DrawBitmap(const DrawTarget* target, const RECT& device, const DibImage* image, DWORD rop) {
    if (!target || !image || !image->header || !image->pixels) return false;
    const BITMAPINFOHEADER& h = image->header->bmiHeader;
    // Edges become sizes: left 20 and right 120 give a width of 100, and a reversed pair gives a
    // negative one, which mirrors the image.
    return StretchDIBits(target->hdc, device.left, device.top, device.right - device.left, device.bottom - device.top,
                         0, 0, h.biWidth, h.biHeight, image->pixels, image->header, DIB_RGB_COLORS,
                         rop) != static_cast<int>(GDI_ERROR);
}

}  // namespace Kwpf
