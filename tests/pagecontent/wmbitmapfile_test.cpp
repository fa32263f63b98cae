// The watermark bitmap reader: the packed bitmap it makes from each header kind and depth, the
// density and grey adjustments, and the files it refuses.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bmpfixture.h"
#include "pagecontent/wmlayout.h"
#include "testmachine.h"

using namespace Kwpf;
using KwPageTest::BmpSpec;

namespace {

class BitmapReader : public KwTest::MachineTest {
protected:
    // Writes the file and reads it; the block's bytes (empty when the reader gave none).
    std::string Load(const std::string& file, bool mono, int density) {
        KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\wm\\mark.bmp"), file);
        // The block handed back belongs to the caller. Load copies its bytes into a string and
        // frees it, so the tests never hold a handle, and a null handle turns into an empty
        // string.
        HGLOBAL block = CWatermarkLayout::LoadBitmapFile(u"C:\\wm\\mark.bmp", mono, density);
        if (!block) return std::string();
        const SIZE_T size = GlobalSize(block);
        const char* data = static_cast<const char*>(GlobalLock(block));
        std::string bytes(data, size);
        GlobalUnlock(block);
        // GlobalFree returns null on success.
        EXPECT_EQ(GlobalFree(block), nullptr);
        return bytes;
    }
    // Copies the header out instead of casting, as the bytes of a string need not be aligned for
    // the structure.
    static BITMAPINFOHEADER Header(const std::string& block) {
        BITMAPINFOHEADER header{};
        std::memcpy(&header, block.data(), sizeof header);
        return header;
    }
    // Colour entries start right behind the 40-byte header and take 4 bytes each, so entry 1 is at
    // offset 44.
    static RGBQUAD Entry(const std::string& block, int index) {
        RGBQUAD entry{};
        std::memcpy(&entry, block.data() + 40 + index * 4, 4);
        return entry;
    }
};

// For a bitmap with a palette only the table is adjusted. The pixels are indexes into it, and
// changing them would pick other colours. Density 100 adds no lightening, so the figures show the
// grey step alone.
TEST_F(BitmapReader, PaletteBitmapTurnsGreyThroughItsTable) {
    BmpSpec spec;
    spec.bitCount = 8;
    spec.width = 4;
    spec.height = 1;
    spec.colorsUsed = 3;
    spec.table = {0xFF0000, 0x808080, 0x0000FF};
    // The explicit length is needed because the data starts with a zero byte, which would end a
    // plain literal.
    spec.pixels = std::string("\x00\x01\x02\x01", 4);
    const std::string block = Load(MakeBmp(spec), true, 100);
    ASSERT_EQ(block.size(), 40u + 3 * 4 + 4);
    EXPECT_EQ(Header(block).biClrUsed, 3u);
    // red: ((0 + 255) * 85 + 0) >> 8 = 84; grey stays; blue: 84 as well.
    EXPECT_EQ(Entry(block, 0).rgbRed, 84);
    EXPECT_EQ(Entry(block, 0).rgbBlue, 84);
    EXPECT_EQ(Entry(block, 1).rgbGreen, 0x80);
    EXPECT_EQ(Entry(block, 2).rgbGreen, 84);
    EXPECT_EQ(block.substr(52), std::string("\x00\x01\x02\x01", 4));  // indexes untouched
}

// Lightening moves a byte towards white by the share the density lacks: v + (255 - v) * (100 -
// density) / 100, rounded down. Without a table this is done on the pixel bytes themselves, row by
// row, leaving out the padding.
TEST_F(BitmapReader, TrueColourPixelsLightenedAndGreyed) {
    BmpSpec spec;
    spec.width = 1;
    spec.height = 2;
    // One pixel a row, three bytes, one byte of padding.
    spec.pixels = std::string("\x00\xC8\x00\x00" "\x00\x00\xFF\x00", 8);
    std::string block = Load(MakeBmp(spec), false, 50);
    ASSERT_EQ(block.size(), 48u);
    EXPECT_EQ(static_cast<BYTE>(block[40]), 127);  // 0 + 255 * 50 / 100
    EXPECT_EQ(static_cast<BYTE>(block[41]), 227);  // 200 + 55 * 50 / 100
    EXPECT_EQ(static_cast<BYTE>(block[43]), 0);    // padding left alone
    block = Load(MakeBmp(spec), true, 100);
    EXPECT_EQ(static_cast<BYTE>(block[44]), 84);  // pure red, greyed
    EXPECT_EQ(static_cast<BYTE>(block[46]), 84);
}

TEST_F(BitmapReader, OneBitBlackBecomesGreyBelowFullDensity) {
    BmpSpec spec;
    spec.bitCount = 1;
    spec.width = 8;
    spec.height = 1;
    spec.table = {0x000000, 0xFFFFFF};
    // The byte 0x0F holds four pixels of entry 0 and four of entry 1. At density 60 black rises to
    // 102, while white has no room to rise.
    spec.pixels = std::string("\x0F\x00\x00\x00", 4);
    const std::string block = Load(MakeBmp(spec), false, 60);
    ASSERT_EQ(block.size(), 40u + 8 + 4);
    EXPECT_EQ(Header(block).biClrUsed, 2u);
    EXPECT_EQ(Entry(block, 0).rgbRed, 102);  // 255 * 40 / 100
    EXPECT_EQ(Entry(block, 1).rgbRed, 255);
}

// The 12-byte header has three-byte colour entries and no fields for colour count, resolution or
// image size. The block always gets the 40-byte form, so the entries grow to four bytes, the count
// of 16 follows from the 4-bit depth, and the size is 2 rows of 4 bytes.
TEST_F(BitmapReader, CoreHeaderIsWidened) {
    BmpSpec spec;
    spec.headerSize = 12;
    spec.bitCount = 4;
    spec.width = 2;
    spec.height = 2;
    spec.table.assign(16, 0x000000);
    spec.table[1] = 0x112233;
    spec.pixels = std::string("\x01\x00\x00\x00\x10\x00\x00\x00", 8);
    const std::string block = Load(MakeBmp(spec), false, 100);
    ASSERT_EQ(block.size(), 40u + 16 * 4 + 8);
    const BITMAPINFOHEADER header = Header(block);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, 2);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biClrUsed, 16u);
    EXPECT_EQ(header.biClrImportant, 16u);
    EXPECT_EQ(header.biSizeImage, 8u);
    EXPECT_EQ(Entry(block, 1).rgbRed, 0x11);
    EXPECT_EQ(Entry(block, 1).rgbGreen, 0x22);
    EXPECT_EQ(Entry(block, 1).rgbBlue, 0x33);
    EXPECT_EQ(Entry(block, 1).rgbReserved, 0);
    EXPECT_EQ(block.substr(40 + 64), spec.pixels);
}

// When a true colour file carries a table, the table is lightened and the pixels are left as they
// are, so the black pixel at offset 48 stays 0.
TEST_F(BitmapReader, TrueColourWithTableSkipsThePixelPass) {
    BmpSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.colorsUsed = 2;
    spec.table = {0x000000, 0x000000};
    spec.pixels = std::string("\x00\x00\x00\x00", 4);
    const std::string block = Load(MakeBmp(spec), false, 50);
    ASSERT_EQ(block.size(), 40u + 8 + 4);
    EXPECT_EQ(Entry(block, 0).rgbRed, 127);
    EXPECT_EQ(block[48], 0);  // the pixel itself is not lightened
}

TEST_F(BitmapReader, TopDownAndShortFiles) {
    BmpSpec spec;
    spec.width = 1;
    // A negative height marks rows stored from the top down. Its absolute value gives the row
    // count, so the block still has 2 rows of 4 bytes.
    spec.height = -2;
    spec.pixels = std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
    std::string block = Load(MakeBmp(spec), false, 100);
    ASSERT_EQ(block.size(), 48u);
    EXPECT_EQ(block.substr(40), spec.pixels);
    // Pixels cut short: the rest of the block is zero.
    spec.pixels = spec.pixels.substr(0, 5);
    block = Load(MakeBmp(spec), false, 100);
    ASSERT_EQ(block.size(), 48u);
    EXPECT_EQ(block.substr(40), std::string("\x01\x02\x03\x00\x04\x00\x00\x00", 8));
}

// One bit can address only two colours, so the declared 1000 is cut to 2 in the header and in the
// space set aside for the table.
TEST_F(BitmapReader, ColourCountCappedByDepth) {
    BmpSpec spec;
    spec.bitCount = 1;
    spec.width = 1;
    spec.height = 1;
    spec.colorsUsed = 1000;
    spec.table = {0x000000, 0xFFFFFF};
    spec.pixels = std::string(4, '\0');
    const std::string block = Load(MakeBmp(spec), false, 100);
    ASSERT_EQ(block.size(), 40u + 8 + 4);
    EXPECT_EQ(Header(block).biClrUsed, 2u);
}

TEST_F(BitmapReader, DeclaredImageSizeSmallerThanTheRows) {
    // The adjustment walks only whole rows inside the data read.
    BmpSpec spec;
    spec.width = 3;
    spec.height = 4;
    // The rows would need 4 * 12 = 48 bytes, but the declared size of 5 decides the block size. No
    // whole row fits in it, so the bytes stay 0x10 even though density 10 would raise them to 231.
    spec.sizeImage = 5;
    spec.pixels = std::string(5, '\x10');
    const std::string block = Load(MakeBmp(spec), true, 10);
    ASSERT_EQ(block.size(), 45u);
    EXPECT_EQ(block.substr(40), std::string(5, '\x10'));
}

// The first two cases spoil a bitmap that is otherwise well formed; the others build one with a
// single bad trait. An empty string from Load means that the reader returned no block.
TEST_F(BitmapReader, RefusedFiles) {
    BmpSpec good;
    good.pixels = std::string(16, '\0');
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"not a bitmap", "XX" + MakeBmp(good).substr(2)},
        {"shorter than its headers", MakeBmp(good).substr(0, 40)},
        {"V5 header", [] {
             BmpSpec v5;
             v5.headerSize = 124;
             v5.pixels = std::string(16, '\0');
             return MakeBmp(v5);
         }()},
        {"rows beyond the file", [] {
             BmpSpec huge;
             // Three bytes for each of these pixels already exceed 32 bits in a single row, so the
             // size has to be worked out in a wider type to be seen as too large.
             huge.width = 0x7FFFFFFF;
             huge.height = 0x7FFFFFFF;
             return MakeBmp(huge);
         }()},
        {"declared size beyond the file", [] {
             BmpSpec huge;
             // Adding the 40-byte header to this in 32 bits would wrap round to 24, a size that
             // looks harmless.
             huge.sizeImage = 0xFFFFFFF0u;
             huge.pixels = std::string(16, '\0');
             return MakeBmp(huge);
         }()},
        {"no width", [] {
             BmpSpec empty;
             empty.width = 0;
             return MakeBmp(empty);
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(Load(c.file, false, 100), "") << c.name;
    // Called directly, since Load would first write a file.
    EXPECT_EQ(CWatermarkLayout::LoadBitmapFile(u"C:\\wm\\missing.bmp", false, 100), nullptr);
}

// The printed watermark's picture is read from the file that was looked at: a name that is a
// link (the checked file swapped for one after the look) is not read.
TEST_F(BitmapReader, ALinkAtTheNameIsNotRead) {
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\wm\\other.bmp"), MakeBmp(BmpSpec{}));
    std::filesystem::create_symlink(KwPlat::MapPath(u"C:\\wm\\other.bmp"), KwPlat::MapPath(u"C:\\wm\\link.bmp"));
    EXPECT_EQ(CWatermarkLayout::LoadBitmapFile(u"C:\\wm\\link.bmp", false, 100), nullptr);
    // Reading the target under its own name works, which shows that the refusal above was due to
    // the link and not to the content.
    HGLOBAL block = CWatermarkLayout::LoadBitmapFile(u"C:\\wm\\other.bmp", false, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(BitmapReader, ChunkedReadOfLargePixels) {
    BmpSpec spec;
    spec.width = 100;
    spec.height = 400;  // 300 bytes a row: 120,000 bytes, several chunks
    spec.pixels.resize(120000);
    // Multiplying by 7 makes neighbouring bytes differ, so data lost or shifted by a few bytes
    // where two chunks meet shows up in the comparison.
    for (size_t i = 0; i < spec.pixels.size(); ++i) spec.pixels[i] = static_cast<char>(i * 7);
    const std::string block = Load(MakeBmp(spec), false, 100);
    ASSERT_EQ(block.size(), 40u + 120000);
    EXPECT_EQ(block.substr(40), spec.pixels);
}

}  // namespace
