/*
 * Holds the drawing objects of a small GDI layer: fonts, brushes, paths and pictures. Paths are
 * made by letting GDI record text or shapes and copying the recorded points into a list. A
 * picture's file is read once into memory, its headers are checked, and its bitmap is converted
 * into one block holding a header and 24-bit pixels. Lightening, greying and shrinking work on
 * that block and leave the GDI bitmap as loaded, so they need a successful copy first. Paths and
 * pictures take their device context from CGSToken.
 */
#include "minigdi/gdiobjects.h"

#include "minigdi/gdiscope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Kwpf {

namespace {

// A picture larger than this (bytes of its 24-bit copy) is not copied.
constexpr uint64_t kMostDibBytes = uint64_t{1} << 30;

// File numbers are little-endian and may lie at odd addresses, so they are put together byte by
// byte: 28 00 00 00 (hex) gives 40. The top byte is made unsigned before the shift to keep it out
// of the sign bit.
uint32_t U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The bytes of a picture file, read in order from the start.
class ByteReader {
public:
    // Keeps a reference, so the bytes must outlive the reader.
    explicit ByteReader(const std::vector<BYTE>& bytes) : m_bytes(bytes) {}
    // Exactly `size` bytes, or false.
    bool Read(void* buffer, DWORD size) {
        // Comparing with what is left cannot overflow, because m_at stays within the size. A
        // failed read does not move the position.
        if (size > m_bytes.size() - m_at) return false;
        std::memcpy(buffer, m_bytes.data() + m_at, size);
        m_at += size;
        return true;
    }

private:
    const std::vector<BYTE>& m_bytes;
    size_t m_at = 0;
};

// The whole file, through one handle opened without following a link at its name: the picture
// decoded is the file its caller looked at, even when the name is made a link in between.
bool ReadPictureFile(const std::u16string& path, std::vector<BYTE>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (!file || file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // Empty files are refused. The upper limit also ensures that the size fits the DWORD that
    // ReadFile takes.
    bool read = GetFileSizeEx(file, &size) && size.QuadPart > 0 && static_cast<uint64_t>(size.QuadPart) <= kMostDibBytes;
    if (read) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // A short read counts as a failure, for instance when the file shrinks after its size was
        // taken.
        read = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size();
    }
    CloseHandle(file);
    return read;
}

// The bitmap of a BMP file's bytes: its header made the plain 40-byte one (an old core header, a
// longer or an OS/2 one alike), its colour masks and table, and its pixels. Null for a
// compression other than none or bit fields, or pixels cut short.
HBITMAP DecodeBitmapFile(const std::vector<BYTE>& file, HDC hdc) {
    const size_t n = file.size();
    // The least that can hold anything: the 14-byte file header and the 12-byte core header.
    if (n < 14 + 12) return nullptr;
    const uint32_t pixelsAt = U32(file.data() + 10);
    const BYTE* at = file.data() + 14;
    const uint32_t headerSize = U32(at);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biPlanes = 1;
    size_t entryBytes = 4;
    size_t tableAt = 14 + headerSize;
    if (headerSize == 12) {
        header.biWidth = U16(at + 4);
        // Core headers have 16-bit sizes and no compression field, so the zero already in the
        // header stands for BI_RGB. Their colour entries have 3 bytes, not 4.
        header.biHeight = static_cast<int16_t>(U16(at + 6));
        header.biBitCount = U16(at + 10);
        entryBytes = 3;
    } else if (headerSize >= 40 && headerSize <= n - 14) {
        // Longer headers begin with the same 40 bytes, so the rest can be cut off. The image size
        // given in the file is cleared and the amount of pixel data is worked out below.
        std::memcpy(&header, at, 40);
        header.biSize = 40;
        header.biPlanes = 1;
        header.biSizeImage = 0;
    } else {
        return nullptr;
    }
    const int bits = header.biBitCount;
    if (header.biCompression != BI_RGB && !(header.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32))) {
        return nullptr;
    }
    // Room for the header, three colour masks and the largest table of 256 four-byte entries.
    std::vector<BYTE> info(40 + 12 + 256 * 4, 0);
    size_t infoEnd = 40;
    if (header.biCompression == BI_BITFIELDS) {
        if (14 + 40 + 12 > n) return nullptr;
        std::memcpy(info.data() + 40, at + 40, 12);  // within a longer header, or just after the plain one
        // With the plain header the masks lie between header and table, which moves the table from
        // byte 54 to 66. A longer header contains them, so its table stays where it is.
        if (headerSize == 40) tableAt += 12;
        infoEnd += 12;
    }
    size_t colours = 0;
    if (bits <= 8) {
        // A count of 0 means a full table: 16 colours at 4 bits, 256 at 8. Above 8 bits the count
        // stays 0 and a table in the file is ignored.
        colours = header.biClrUsed ? header.biClrUsed : (size_t{1} << bits);
        if (colours > 256) return nullptr;
    }
    header.biClrUsed = static_cast<DWORD>(colours);
    if (tableAt + colours * entryBytes > n) return nullptr;
    for (size_t i = 0; i < colours; ++i) {
        // Copying 3 bytes into 4-byte slots turns both kinds of entry into RGBQUADs, whose fourth
        // byte stays 0.
        std::memcpy(info.data() + infoEnd + 4 * i, file.data() + tableAt + entryBytes * i, 3);
    }
    std::memcpy(info.data(), &header, sizeof header);
    // An offset that would point into the file header is not used; the pixels are then taken to
    // follow the table.
    const size_t pixels = pixelsAt > 14 ? pixelsAt : tableAt + colours * entryBytes;
    // Widened before the sign is changed, since the lowest 32-bit number has no positive
    // counterpart.
    const int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
    const uint64_t stride = ((static_cast<uint64_t>(header.biWidth) * static_cast<uint64_t>(bits) + 31) / 32) * 4;
    // The order matters: the offset is compared with the file size before it is subtracted from
    // it, as the unsigned difference would wrap.
    if (header.biWidth <= 0 || height <= 0 || pixels > n || stride * static_cast<uint64_t>(height) > n - pixels) {
        return nullptr;
    }
    return CreateDIBitmap(hdc, &header, CBM_INIT, file.data() + pixels, reinterpret_cast<const BITMAPINFO*>(info.data()),
                          DIB_RGB_COLORS);
}

}  // namespace

CGDIObject::CGDIObject() {
    // Objects can be made only inside a started scope; without one the constructor throws.
    if (CGSToken::Instance().m_state == CGSToken::kNoScope) throw CMiniGdiNotStarted();
}

// Ends the face name whatever the caller filled in, so that GDI does not read past the array.
CFont::CFont(const LOGFONTW& font) : m_font(font) { m_font.lfFaceName[LF_FACESIZE - 1] = 0; }

bool CSolidBrush::GetBrushDesc(BrushDesc& out) {
    // A solid brush has no hatch style, and -1 fills its place; the first number tells it from the
    // hatch brush's 1.
    out = BrushDesc{0, m_colour, -1};
    return true;
}

bool CHatchBrush::GetBrushDesc(BrushDesc& out) {
    out = BrushDesc{1, m_colour, m_hatch};
    return true;
}

// ---- CPath ------------------------------------------------------------------------------------

CPath::CPath() : m_hdc(nullptr) {
    // The context is fetched once, at construction, and stays null when the token has none.
    if (CDC* dc = CGSToken::Instance().m_dc) m_hdc = dc->GetHDC();
}

bool CPath::AddText(const WCHAR* text, const CFont& font, POINT origin) {
    HFONT created = CreateFontIndirectW(&font.LogFont());
    HGDIOBJ previous = SelectObject(m_hdc, created);
    // With an opaque background the path would take in the character cells' background and not
    // just the letters' outlines.
    SetBkMode(m_hdc, TRANSPARENT);
    // Between BeginPath and EndPath GDI records the output instead of drawing it.
    BeginPath(m_hdc);
    int length = 0;
    while (text && text[length]) ++length;
    TextOutW(m_hdc, origin.x, origin.y, text, length);
    EndPath(m_hdc);
    const bool collected = CollectGdiPath();
    // The font must be out of the context before it is deleted, since a selected object must not
    // be deleted.
    if (previous) SelectObject(m_hdc, previous);
    DeleteObject(created);
    return collected;
}

// Records one GDI shape the way AddText records text. Ellipse and Rectangle share this signature,
// so either can be passed in.
bool CPath::AddShape(BOOL (*shape)(HDC, int, int, int, int), const RECT& rect) {
    SetBkMode(m_hdc, TRANSPARENT);
    BeginPath(m_hdc);
    shape(m_hdc, rect.left, rect.top, rect.right, rect.bottom);
    EndPath(m_hdc);
    return CollectGdiPath();
}

bool CPath::AddEllipse(const RECT& rect) { return AddShape(Ellipse, rect); }

bool CPath::AddRectangle(const RECT& rect) { return AddShape(Rectangle, rect); }

bool CPath::CollectGdiPath() {
    // Without buffers GetPath answers the number of points, or -1 on failure. An empty path also
    // gives false and leaves the list alone.
    const int count = GetPath(m_hdc, nullptr, nullptr, 0);
    if (count < 1) return false;
    std::unique_ptr<POINT[]> points(new (std::nothrow) POINT[static_cast<size_t>(count)]);
    std::unique_ptr<BYTE[]> types(new (std::nothrow) BYTE[static_cast<size_t>(count)]);
    if (!points || !types) return true;
    const int read = GetPath(m_hdc, points.get(), types.get(), count);
    // Points are appended, so several Add calls build up one list. A failed second call answers
    // -1, and the loop does not run.
    for (int i = 0; i < read; ++i) m_points.push_back(PathPoint{points[i].x, points[i].y, types[i]});
    return true;
}

bool CPath::CopyPoints(PointList& destination) const {
    destination.assign(m_points.size(), PathPoint{0, 0, 0});
    std::copy(m_points.begin(), m_points.end(), destination.begin());
    return true;
}

void CPath::Reverse() {
    if (m_points.size() < 2) return;
    PointList reversed(m_points.rbegin(), m_points.rend());
    // Types belong to the point a segment ends at, so the ends need mending after the turn. Move,
    // line, line reversed reads line, line, move; the first becomes the move and the last takes
    // the type of its neighbour.
    reversed.front().type = kPointMoveTo;
    reversed.back().type = reversed[reversed.size() - 2].type;
    m_points = std::move(reversed);
}

// ---- CBitmap ----------------------------------------------------------------------------------

CBitmap::CBitmap(const std::u16string& path) : m_path(path) {}

CBitmap::~CBitmap() {
    if (m_bitmap) DeleteObject(m_bitmap);
}

bool CBitmap::ReadFileHeader(const std::vector<BYTE>& bytes) {
    ByteReader file(bytes);
    BYTE fileHeader[14];
    // The two bytes are the "BM" that starts a bitmap file.
    if (!file.Read(fileHeader, sizeof fileHeader) || fileHeader[0] != 0x42 || fileHeader[1] != 0x4D) return false;
    BYTE info[40] = {};
    // The header's size is read alone first, because it decides how the bytes after it are laid
    // out.
    if (!file.Read(info, 4)) return false;
    const uint32_t headerSize = U32(info);
    int64_t width = 0, height = 0;
    uint16_t bitCount = 0;
    uint32_t colorsUsed = 0;
    size_t entryBytes = 4;
    if (headerSize == 12) {
        // The old core header: 16-bit sizes and 3-byte palette entries.
        if (!file.Read(info + 4, 8)) return false;
        width = U16(info + 4);
        height = U16(info + 6);
        bitCount = U16(info + 10);
        m_xPelsPerMeter = m_yPelsPerMeter = 0;
        entryBytes = 3;
    } else {
        // The remaining 36 bytes of the plain header, which is also the start of the longer ones.
        if (!file.Read(info + 4, 36)) return false;
        width = static_cast<int32_t>(U32(info + 4));
        height = static_cast<int32_t>(U32(info + 8));
        bitCount = U16(info + 14);
        m_xPelsPerMeter = static_cast<int32_t>(U32(info + 24));
        m_yPelsPerMeter = static_cast<int32_t>(U32(info + 28));
        colorsUsed = U32(info + 32);
        if (headerSize == 108 || headerSize == 124) {
            // The reader goes strictly forward, so the rest of a 108- or 124-byte header must be
            // consumed to arrive at the palette.
            std::vector<BYTE> rest(headerSize - 40);
            if (!file.Read(rest.data(), static_cast<DWORD>(rest.size()))) return false;
        }
    }
    // A file that gives no resolution gets the default one, separately for the two directions.
    if (m_xPelsPerMeter == 0) m_xPelsPerMeter = kDefaultPelsPerMeter;
    if (m_yPelsPerMeter == 0) m_yPelsPerMeter = kDefaultPelsPerMeter;
    if (bitCount == 0) return false;
    // A top-down file (negative height) is copied bottom-up like any other; a size of 0 or
    // beyond the platform's largest picture is refused.
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return false;
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    // Emptied first, so that a picture loaded again does not keep its old colours. For depths
    // without a palette the count of 0 tells ExtractDib to select none.
    m_palette.clear();
    m_paletteCount = 0;
    if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
        const uint32_t most = 1u << bitCount;
        if (colorsUsed > most) return false;  // more colours than the bit count can index
        const uint32_t count = colorsUsed ? colorsUsed : most;
        // For a 4-bit file that gives no count this is 16 entries, 64 bytes, or 48 with the core
        // header's 3-byte entries.
        std::vector<BYTE> raw(count * entryBytes);
        if (!file.Read(raw.data(), static_cast<DWORD>(raw.size()))) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const BYTE* e = raw.data() + i * entryBytes;
            // The file stores blue, green and red in the order RGBQUAD has them.
            m_palette.push_back(RGBQUAD{e[0], e[1], e[2], 0});
        }
        m_paletteCount = static_cast<uint16_t>(count);
    }
    return true;
}

bool CBitmap::Load() {
    // The file is read once: its headers and its pixels come from the same bytes.
    std::vector<BYTE> file;
    if (!ReadPictureFile(m_path, file) || !ReadFileHeader(file)) return false;
    // A bitmap from an earlier call is released before its handle is replaced.
    if (m_bitmap) DeleteObject(m_bitmap);
    CDC* dc = CGSToken::Instance().m_dc;
    m_bitmap = DecodeBitmapFile(file, dc ? dc->GetHDC() : nullptr);
    // From here on the result is true. m_loaded and m_pixels are set only when the 24-bit copy was
    // made as well; without it, the editing methods answer false.
    if (!m_bitmap) return false;
    ExtractDib(dc ? dc->GetHDC() : nullptr);
    if (!m_dib.empty()) {
        m_loaded = 1;
        m_pixels = m_dib.data() + kInfoBytes;
    }
    return true;
}

void CBitmap::ExtractDib(HDC hdc) {
    m_dib.clear();
    m_pixels = nullptr;
    HPALETTE palette = nullptr;
    HPALETTE previous = nullptr;
    if (m_paletteCount > 0) {
        // LOGPALETTE already contains one entry, so the block is slightly larger than needed.
        std::vector<BYTE> block(sizeof(LOGPALETTE) + m_paletteCount * sizeof(PALETTEENTRY));
        auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = m_paletteCount;
        for (uint16_t i = 0; i < m_paletteCount; ++i) {
            logical->palPalEntry[i] = PALETTEENTRY{m_palette[i].rgbRed, m_palette[i].rgbGreen, m_palette[i].rgbBlue, 0};
        }
        palette = CreatePalette(logical);
        if (palette) {
            // The palette has to be selected and realized before GetDIBits, which uses the
            // context's palette to turn the bitmap's colours into RGB.
            previous = SelectPalette(hdc, palette, FALSE);
            RealizePalette(hdc);
        }
    }
    BYTE info[kInfoBytes] = {};
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info);
    header->biSize = 40;
    header->biWidth = m_width;
    header->biHeight = m_height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    // Without a buffer GetDIBits only completes the header, including the image size used next.
    GetDIBits(hdc, m_bitmap, 0, static_cast<UINT>(m_height), nullptr, reinterpret_cast<BITMAPINFO*>(info),
              DIB_RGB_COLORS);
    uint64_t image = header->biSizeImage;
    if (image == 0) image = RowBytes() * static_cast<uint64_t>(m_height);
    // The size must cover the full rows, because the editing methods walk through them without
    // further checks, and must stay below the limit for copies.
    if (image >= RowBytes() * static_cast<uint64_t>(m_height) && image <= kMostDibBytes) {
        std::vector<BYTE> block(kInfoBytes + static_cast<size_t>(image));
        std::memcpy(block.data(), info, kInfoBytes);
        const int rows = GetDIBits(hdc, m_bitmap, 0, static_cast<UINT>(m_height), block.data() + kInfoBytes,
                                   reinterpret_cast<BITMAPINFO*>(block.data()), DIB_RGB_COLORS);
        // The block is kept only if every row was delivered; otherwise m_dib stays empty, which
        // marks the copy as missing.
        if (rows == m_height) m_dib = std::move(block);
    }
    // The previous palette goes back first, so that the own one is no longer selected when it is
    // deleted.
    if (previous) SelectPalette(hdc, previous, FALSE);
    if (palette) DeleteObject(palette);
}

DibImage CBitmap::GetDibImage() const {
    if (m_dib.empty()) return DibImage{};
    // The result points into m_dib. It stops being valid when Load or Shrink replaces the block or
    // the bitmap is destroyed.
    return DibImage{reinterpret_cast<const BITMAPINFO*>(m_dib.data()), m_pixels};
}

bool CBitmap::Lighten(uint16_t density) {
    if (m_dib.empty()) return false;
    // A density of 100 leaves the picture unchanged and 0 makes it white; this range keeps results
    // within a byte. At 40 the lift is 60, so a value of 55 becomes 55 + 200 * 60 / 100 = 175.
    const int lift = 100 - static_cast<int>(density);
    for (int32_t y = 0; y < m_height; ++y) {
        BYTE* row = m_pixels + RowBytes() * static_cast<size_t>(y);
        // Covers the three colour bytes of the row's pixels and leaves the padding at its end
        // alone.
        for (size_t i = 0; i < 3 * static_cast<size_t>(m_width); ++i) {
            const int c = row[i];
            row[i] = static_cast<BYTE>(c + (255 - c) * lift / 100);
        }
    }
    return true;
}

bool CBitmap::ToGrey() {
    if (m_dib.empty()) return false;
    for (int32_t y = 0; y < m_height; ++y) {
        BYTE* row = m_pixels + RowBytes() * static_cast<size_t>(y);
        for (int32_t x = 0; x < m_width; ++x) {
            BYTE* p = row + 3 * static_cast<size_t>(x);
            // Pixels are stored as blue, green, red, so p[2] is red. The sum is cut to a whole
            // number: pure red gives 76.
            const BYTE grey = static_cast<BYTE>(0.3 * p[2] + 0.6 * p[1] + 0.1 * p[0]);
            p[0] = p[1] = p[2] = grey;
        }
    }
    return true;
}

bool CBitmap::Shrink(double factor) {
    if (m_dib.empty()) return false;
    // Enlarging is not done: factors above 1, zero, negative ones and NaN all become 1. The
    // negated comparison is what catches NaN.
    if (factor > 1 || !(factor > 0)) factor = 1;
    // Rounded to the nearest pixel, but at least 1, so that a tiny factor does not produce an
    // empty picture.
    const int32_t newWidth = std::max(1, static_cast<int32_t>(m_width * factor + 0.5));
    const int32_t newHeight = std::max(1, static_cast<int32_t>(m_height * factor + 0.5));
    const size_t oldRow = RowBytes();
    const size_t newRow = ((3 * static_cast<size_t>(newWidth) + 3) / 4) * 4;
    std::vector<BYTE> block(kInfoBytes + static_cast<size_t>(newHeight) * newRow, 0);
    std::memcpy(block.data(), m_dib.data(), kInfoBytes);
    BYTE* pixels = block.data() + kInfoBytes;
    for (int32_t i = 0; i < newHeight; ++i) {
        // Takes the nearest source pixel without averaging: at factor 0.5, row 3 comes from 3 /
        // 0.5 + 0.5 = 6.5, cut to row 6.
        const auto sourceRow = static_cast<int64_t>(i / factor + 0.5);
        // Stops before reading beyond the source. It compares with the old size, so m_width and
        // m_height may change only after the loop.
        if (sourceRow >= m_height) break;
        for (int32_t j = 0; j < newWidth; ++j) {
            const auto sourceColumn = static_cast<int64_t>(j / factor + 0.5);
            if (sourceColumn >= m_width) break;
            std::memcpy(pixels + newRow * static_cast<size_t>(i) + 3 * static_cast<size_t>(j),
                        m_pixels + oldRow * static_cast<size_t>(sourceRow) + 3 * static_cast<size_t>(sourceColumn), 3);
        }
    }
    m_width = newWidth;
    m_height = newHeight;
    // The copied header still describes the old size and must agree with the new rows before the
    // block is used.
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biWidth = newWidth;
    header->biHeight = newHeight;
    header->biSizeImage = static_cast<DWORD>(static_cast<size_t>(newHeight) * newRow);
    m_dib = std::move(block);
    // The old block is gone after the move, so the pixel pointer must be set again.
    m_pixels = m_dib.data() + kInfoBytes;
    return true;
}

}  // namespace Kwpf
