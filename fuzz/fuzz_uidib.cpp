// Bitmap headers: a DIB (header, colour table, pixels) that the drawing layer's check accepts is
// drawn reading only the bytes it was given; and the mini-GDI's bitmap file reader loads the same
// bytes as a .bmp file (with a "BM" file header in front) without reading past them.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../platform/src/gdi/gdi_internal.h"
#include "fuzzprinter.h"
#include "minigdi/gdiobjects.h"
#include "minigdi/gdiscope.h"

namespace {

struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
    Canvas() { SelectObject(dc, bitmap); }
};

void DrawDib(const uint8_t* data, size_t size) {
    static Canvas canvas;
    // The input is copied into a buffer of exactly its size, so a read past it is caught.
    std::vector<uint8_t> copy(data, data + size);
    auto* info = reinterpret_cast<const BITMAPINFO*>(copy.data());
    KwPlatInternal::DibLayout layout;
    if (size < sizeof(BITMAPINFOHEADER)) return;
    for (UINT usage : {DIB_RGB_COLORS, DIB_PAL_COLORS}) {
        const size_t header = info->bmiHeader.biSize;
        if (header > size) return;
        if (!KwPlatInternal::CheckDib(info, size, SIZE_MAX, usage, layout)) continue;
        if (!KwPlatInternal::CheckDib(info, size, size - layout.headerBytes, usage, layout)) continue;
        // Small pictures only: the point is the reading, not the stretching.
        if (static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.height) > 4096) continue;
        StretchDIBits(canvas.dc, 0, 0, 16, 16, 0, 0, layout.width, layout.height, copy.data() + layout.headerBytes,
                      info, usage, SRCCOPY);
    }
}

void ReadBitmapFile(const uint8_t* data, size_t size) {
    static const std::string root = KwFuzz::UseFreshMachine("uidib");
    std::string file = "BM";
    const uint32_t total = static_cast<uint32_t>(14 + size);
    file.append(reinterpret_cast<const char*>(&total), 4);
    file.append(4, '\0');
    // The pixels start after the header and colour table the input claims (clamped to the file).
    uint64_t offset = 14 + 40;
    if (size >= 36) {
        uint32_t headerSize, colorsUsed;
        uint16_t bits;
        std::memcpy(&headerSize, data, 4);
        const bool core = headerSize == 12;
        std::memcpy(&bits, data + (core ? 10 : 14), 2);
        std::memcpy(&colorsUsed, data + 32, 4);
        const uint64_t colors = bits <= 8 ? (colorsUsed && !core ? colorsUsed : (uint64_t{1} << bits)) : 0;
        offset = 14 + uint64_t{headerSize} + colors * (core ? 3 : 4);
    }
    offset = std::min<uint64_t>(offset, total);
    const uint32_t pixelsAt = static_cast<uint32_t>(offset);
    file.append(reinterpret_cast<const char*>(&pixelsAt), 4);
    file.append(reinterpret_cast<const char*>(data), size);
    std::ofstream(KwPlat::MapPath(u"C:\\fuzz.bmp"), std::ios::binary | std::ios::trunc) << file;
    static Canvas canvas;
    Kwpf::CPaintDC dc(canvas.dc, nullptr);
    Kwpf::CGraphics scope(&dc);
    Kwpf::CBitmap bitmap(u"C:\\fuzz.bmp");
    if (bitmap.Load() && bitmap.IsLoaded() && static_cast<int64_t>(bitmap.Width()) * bitmap.Height() <= 4096) {
        bitmap.Lighten(50);
        bitmap.ToGrey();
        bitmap.Shrink(0.5);
        scope.DrawImage(bitmap, RECT{0, 0, 16, 16});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        DrawDib(data + 1, size - 1);
    } else {
        ReadBitmapFile(data + 1, size - 1);
    }
    return 0;
}
