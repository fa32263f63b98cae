// The watermark bitmap file reader: the whole file into one movable block laid out as a packed
// device-independent bitmap, with the colours lightened by the density and greyed for
// monochrome output on the way.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pagecontent/wmlayout.h"

namespace Kwpf {

namespace {

constexpr WORD kBitmapType = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kCoreHeaderSize = 12;
constexpr DWORD kChunk = 32768;
// Above 8 bits a colour table is only a display hint; no file needs more entries than this.
constexpr DWORD kMaxTableEntries = 256;

// BITMAPCOREHEADER, as read from the file.
#pragma pack(push, 1)
struct CoreHeader {
    DWORD size;
    WORD width;
    WORD height;
    WORD planes;
    WORD bitCount;
};
#pragma pack(pop)

uint64_t RowBytes(const BITMAPINFOHEADER& header) {
    const uint64_t width = static_cast<uint64_t>(std::max<LONG>(header.biWidth, 0));
    return ((header.biBitCount * width + 31) >> 5) * 4;
}

uint64_t AbsHeight(const BITMAPINFOHEADER& header) {
    return static_cast<uint64_t>(std::abs(static_cast<int64_t>(header.biHeight)));
}

bool ReadExact(HANDLE file, void* buffer, DWORD count) {
    DWORD read = 0;
    return ReadFile(file, buffer, count, &read, nullptr) && read == count;
}

void Seek(HANDLE file, uint64_t position) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(position);
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
}

uint64_t Tell(HANDLE file) {
    LARGE_INTEGER zero{}, at{};
    if (!SetFilePointerEx(file, zero, &at, FILE_CURRENT)) return 0;
    return static_cast<uint64_t>(at.QuadPart);
}

uint64_t FileSize(HANDLE file) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

}  // namespace

BYTE LightenByDensity(BYTE value, int32_t density) {
    density = std::clamp(density, 0, 100);
    return static_cast<BYTE>(value + (255 - value) * (100 - density) / 100);
}

void MakeGrey(BYTE& blue, BYTE& green, BYTE& red) {
    if (blue == green && green == red) return;
    const BYTE grey = static_cast<BYTE>(((blue + red) * 85 + green * 86) >> 8);
    blue = green = red = grey;
}

DWORD CWatermarkLayout::GetColorTableSize(const BITMAPINFOHEADER& header) {
    DWORD byDepth = 0;
    switch (header.biBitCount) {
        case 1: byDepth = 2; break;
        case 4: byDepth = 16; break;
        case 8: byDepth = 256; break;
        default: byDepth = 0; break;
    }
    if (header.biSize == kCoreHeaderSize || header.biClrUsed == 0) return byDepth;
    // A colours-used field beyond what the bit depth can index names entries no pixel uses.
    const DWORD cap = header.biBitCount <= 8 ? (byDepth ? byDepth : 1u << std::min<WORD>(header.biBitCount, 8))
                                              : kMaxTableEntries;
    return std::min(header.biClrUsed, cap);
}

void CWatermarkLayout::LightenColorTable(RGBQUAD* entries, DWORD count, int32_t density) {
    for (DWORD i = 0; i < count; ++i) {
        entries[i].rgbBlue = LightenByDensity(entries[i].rgbBlue, density);
        entries[i].rgbGreen = LightenByDensity(entries[i].rgbGreen, density);
        entries[i].rgbRed = LightenByDensity(entries[i].rgbRed, density);
    }
}

DWORD CWatermarkLayout::ReadFileChunked(HANDLE file, void* buffer, DWORD count) {
    BYTE* at = static_cast<BYTE*>(buffer);
    DWORD left = count;
    while (left > kChunk) {
        if (!ReadExact(file, at, kChunk)) return 0;
        at += kChunk;
        left -= kChunk;
    }
    return ReadExact(file, at, left) ? count : 0;
}

bool CWatermarkLayout::GetBitmapHeader(HGLOBAL block, BITMAPINFOHEADER* header) {
    if (!header || !block) return false;
    if (GlobalSize(block) < kInfoHeaderSize) return false;
    const void* data = GlobalLock(block);
    if (!data) return false;
    std::memcpy(header, data, kInfoHeaderSize);
    GlobalUnlock(block);
    if (header->biSize != kCoreHeaderSize && header->biSizeImage == 0) {
        header->biSizeImage = static_cast<DWORD>(RowBytes(*header) * AbsHeight(*header));
    }
    return true;
}

HGLOBAL CWatermarkLayout::ReadBitmapHeader(HANDLE file, bool mono, int32_t density) {
    const uint64_t start = Tell(file);
    BITMAPFILEHEADER fileHeader{};
    if (!ReadExact(file, &fileHeader, kFileHeaderSize) || fileHeader.bfType != kBitmapType) return nullptr;
    BITMAPINFOHEADER header{};
    if (!ReadExact(file, &header, kInfoHeaderSize)) return nullptr;
    const bool core = header.biSize == kCoreHeaderSize;
    if (core) {
        CoreHeader coreHeader{};
        std::memcpy(&coreHeader, &header, sizeof coreHeader);
        header = BITMAPINFOHEADER{};
        header.biSize = kInfoHeaderSize;
        header.biWidth = coreHeader.width;
        header.biHeight = coreHeader.height;
        header.biPlanes = coreHeader.planes;
        header.biBitCount = coreHeader.bitCount;
        const DWORD entries = GetColorTableSize(header);
        header.biClrUsed = entries;
        header.biClrImportant = entries;
        Seek(file, start + kFileHeaderSize + kCoreHeaderSize);
    } else if (header.biSize != kInfoHeaderSize) {
        return nullptr;
    }
    const DWORD entries = GetColorTableSize(header);
    // The pixels must be something the file can hold: a header whose rows do not fit the file
    // (or have no size) draws nothing rather than asking for memory the file never fills.
    const uint64_t fileSize = FileSize(file);
    const uint64_t computed = RowBytes(header) * AbsHeight(header);
    if (header.biWidth <= 0 || header.biHeight == 0 || computed == 0 || computed > fileSize ||
        header.biSizeImage > fileSize) {
        return nullptr;
    }
    if (header.biSizeImage == 0) header.biSizeImage = static_cast<DWORD>(computed);
    // The table as read: a colours-used field beyond the bit depth is cut to it.
    header.biClrUsed = entries;

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInfoHeaderSize + entries * sizeof(RGBQUAD));
    if (!block) return nullptr;
    BYTE* data = static_cast<BYTE*>(GlobalLock(block));
    if (!data) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(data, &header, kInfoHeaderSize);
    if (entries > 0) {
        auto* table = reinterpret_cast<RGBQUAD*>(data + kInfoHeaderSize);
        if (core) {
            // Three bytes an entry in the file: read packed, then widened from the last entry so
            // that no entry is overwritten before it is moved.
            BYTE* packed = data + kInfoHeaderSize;
            ReadExact(file, packed, entries * 3);
            for (DWORD i = entries; i-- > 0;) {
                const BYTE b = packed[i * 3], g = packed[i * 3 + 1], r = packed[i * 3 + 2];
                table[i] = RGBQUAD{b, g, r, 0};
                if (mono) MakeGrey(table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed);
            }
        } else {
            ReadExact(file, table, entries * sizeof(RGBQUAD));
            if (mono) {
                for (DWORD i = 0; i < entries; ++i) {
                    MakeGrey(table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed);
                    table[i].rgbReserved = 0;
                }
            }
        }
        LightenColorTable(table, entries, density);
    }
    if (fileHeader.bfOffBits != 0) Seek(file, start + fileHeader.bfOffBits);
    GlobalUnlock(block);
    return block;
}

HGLOBAL CWatermarkLayout::ReadBitmapBits(HANDLE file, HGLOBAL block, bool mono, int32_t density) {
    BITMAPINFOHEADER header{};
    if (!GetBitmapHeader(block, &header)) {
        GlobalFree(block);
        return nullptr;
    }
    const DWORD tableBytes = header.biClrUsed * sizeof(RGBQUAD);
    const SIZE_T total = SIZE_T{kInfoHeaderSize} + tableBytes + header.biSizeImage;
    HGLOBAL grown = GlobalReAlloc(block, total, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
        GlobalFree(block);
        return nullptr;
    }
    BYTE* data = static_cast<BYTE*>(GlobalLock(grown));
    if (!data) {
        GlobalFree(grown);
        return nullptr;
    }
    BYTE* pixels = data + kInfoHeaderSize + tableBytes;
    ReadFileChunked(file, pixels, header.biSizeImage);
    // Without a colour table the pixels carry the colours themselves. Only 24-bit uncompressed
    // rows have the three-byte layout the adjustment walks, and only whole rows inside the
    // block are touched.
    if (header.biClrUsed == 0 && header.biBitCount == 24 && header.biCompression == 0) {
        const uint64_t width = static_cast<uint64_t>(header.biWidth);
        const uint64_t stride = width * 3 + width % 4;
        const uint64_t rows = std::min<uint64_t>(AbsHeight(header), stride ? header.biSizeImage / stride : 0);
        for (uint64_t row = 0; row < rows; ++row) {
            BYTE* at = pixels + row * stride;
            if (density != 100) {
                for (uint64_t i = 0; i < width * 3; ++i) at[i] = LightenByDensity(at[i], density);
            }
            if (mono) {
                for (uint64_t x = 0; x < width; ++x) MakeGrey(at[x * 3], at[x * 3 + 1], at[x * 3 + 2]);
            }
        }
    }
    GlobalUnlock(grown);
    return grown;
}

HGLOBAL CWatermarkLayout::LoadBitmapFile(const WCHAR* fileName, bool mono, int32_t density) {
    if (!fileName) return nullptr;
    // A link at the name is not followed: the picture read is the file the name was checked as.
    HANDLE file = CreateFileW(fileName, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE || !file) return nullptr;
    HGLOBAL block = ReadBitmapHeader(file, mono, density);
    if (!block) {
        CloseHandle(file);
        return nullptr;
    }
    HGLOBAL result = ReadBitmapBits(file, block, mono, density);
    CloseHandle(file);
    return result;
}

}  // namespace Kwpf
