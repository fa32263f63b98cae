// Bitmap files made byte by byte for the reader's tests and the fuzz target's seeds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace KwPageTest {

// Low byte first, as BMP files need whatever the host's byte order. Bits above the low 16 are
// dropped, which Put32 relies on only for its upper half, having masked the lower one itself.
inline void Put16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The defaults describe a 2 by 2 image at 24 bits, but pixels starts empty: the caller supplies
// the rows with their padding, here 2 * 3 = 6 bytes filled up to 8. Nothing checks the fields
// against each other, so inconsistent files can be made too.
struct BmpSpec {
    uint32_t headerSize = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t ppm = 3780;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> table;  // 0x00RRGGBB entries as they go in the file
    std::string pixels;
};

// File header, info (or core) header, colour table (4 or 3 bytes an entry) and the pixels.
inline std::string MakeBmp(const BmpSpec& spec) {
    std::string info;
    // The 12-byte header holds its sizes in 16 bits, and compression, sizeImage, ppm and
    // colorsUsed are not written at all.
    if (spec.headerSize == 12) {
        Put32(info, 12);
        Put16(info, static_cast<uint32_t>(spec.width));
        Put16(info, static_cast<uint32_t>(spec.height));
        Put16(info, 1);
        Put16(info, spec.bitCount);
    } else {
        // The size goes in as given, while the fields below always take 40 bytes; only a larger
        // size is padded with zeros.
        Put32(info, spec.headerSize);
        Put32(info, static_cast<uint32_t>(spec.width));
        Put32(info, static_cast<uint32_t>(spec.height));
        Put16(info, 1);
        Put16(info, spec.bitCount);
        Put32(info, spec.compression);
        Put32(info, spec.sizeImage);
        Put32(info, static_cast<uint32_t>(spec.ppm));
        Put32(info, static_cast<uint32_t>(spec.ppm));
        Put32(info, spec.colorsUsed);
        Put32(info, 0);
        while (info.size() < spec.headerSize) info.push_back('\0');
    }
    std::string table;
    for (uint32_t entry : spec.table) {
        // Blue goes first: 0x00112233 becomes 33 22 11, then a zero byte unless the header is the
        // 12-byte one.
        table.push_back(static_cast<char>(entry & 0xFF));
        table.push_back(static_cast<char>((entry >> 8) & 0xFF));
        table.push_back(static_cast<char>((entry >> 16) & 0xFF));
        if (spec.headerSize != 12) table.push_back('\0');
    }
    std::string file = "BM";
    // 14 is "BM" plus the three words below. With a 40-byte header and no table the pixels start
    // at 54.
    const uint32_t offset = 14 + static_cast<uint32_t>(info.size() + table.size());
    Put32(file, offset + static_cast<uint32_t>(spec.pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    return file + info + table + spec.pixels;
}

}  // namespace KwPageTest
