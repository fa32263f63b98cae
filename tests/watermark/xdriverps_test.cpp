// The PostScript back-end: path, colour and image text as the watermark program holds it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "minigdi/xdriverps.h"

namespace {

using namespace Kwpf;

// Checks the PostScript back-end's text, both from its static helpers (path, colour, Ascii85) and
// from whole drawing calls captured in a spooler buffer. The expected text of a drawing call is
// often built from PathText or Ascii85, so those helpers are pinned to literal strings in tests of
// their own. This rectangle is the shared path: type 6 starts a figure, 2 draws a line, and 3 is a
// line with the closing bit 1 added. Failed calls are also checked to leave the buffer empty.
PointList Rectangle() {
    return {{10, 20, 6}, {110, 20, 2}, {110, 220, 2}, {10, 220, 3}};
}

// A back-end bound to a fresh buffer.
struct PsDriver {
    PsDriver() {
        buffer.Create();
        driver.AttachSpooler(&buffer);
    }
    // Reads up to the first zero byte, which suits this back-end because its output is text. The
    // tests of refused calls rely on an unused buffer reading as an empty string.
    std::string Text() const { return buffer.Data(); }
    CXSpooler buffer;
    CXDriverPS driver;
};

TEST(XDriverPSTest, RectanglePathAndLineBreaks) {
    EXPECT_EQ(CXDriverPS::PathText(Rectangle()),
              "newpath\r\n10 20 moveto 110 20 lineto 110 220 lineto 10 220 lineto closepath\r\n");
    PointList lines = {{0, 0, 6}};
    // The move and twelve lines make 13 elements, one more than a line of output holds.
    for (int i = 1; i < 13; ++i) lines.push_back({i, i, 2});
    const std::string text = CXDriverPS::PathText(lines);
    // One break after the 12th element, none after the 13th.
    EXPECT_EQ(text, "newpath\r\n0 0 moveto 1 1 lineto 2 2 lineto 3 3 lineto 4 4 lineto 5 5 lineto 6 6 lineto "
                    "7 7 lineto 8 8 lineto 9 9 lineto 10 10 lineto 11 11 lineto \r\n12 12 lineto ");
    // Type 4 is a Bézier point and 5 is one that also closes. The last point's type 9 is 8 with
    // the closing bit, which is where the second closepath comes from.
    const PointList curve = {{0, 0, 6}, {1, 2, 4}, {3, 4, 4}, {5, 6, 5}, {7, 8, 9}};
    // A point of another type adds nothing but may still close the figure.
    EXPECT_EQ(CXDriverPS::PathText(curve),
              "newpath\r\n0 0 moveto 1 2 3 4 5 6 curveto closepath\r\nclosepath\r\n");
    // A curve needs three points; with only two left, nothing is written for them and no closepath
    // follows.
    const PointList cut = {{0, 0, 6}, {1, 2, 4}, {3, 4, 4}};  // a Bézier run cut short
    EXPECT_EQ(CXDriverPS::PathText(cut), "newpath\r\n0 0 moveto ");
}

TEST(XDriverPSTest, SolidFillWritesPathThenColourInsideASavedState) {
    PsDriver ps;
    const PointList rect = Rectangle();
    // The lowest byte is red, so 0x0000FF gives the components 255, 0, 0 in the text below.
    const BrushDesc red{0, 0x0000FF, -1};
    ASSERT_TRUE(ps.driver.FillPath(nullptr, &rect, &red));
    EXPECT_EQ(ps.Text(), CXDriverPS::PathText(rect) +
                             "gsave\r\ninitmatrix\r\n\r\n[/DeviceRGB] setcolorspace\r\n"
                             "255 255 div 0 255 div 0 255 div setcolor\r\nfill\r\ngrestore\r\n");
    PsDriver same;
    ASSERT_TRUE(same.driver.StrokeAndFillPath(nullptr, &rect, &red, nullptr, &red));
    EXPECT_EQ(same.Text(), ps.Text());  // the stroke is not drawn
    const PointList empty;
    PsDriver none;
    EXPECT_FALSE(none.driver.FillPath(nullptr, &empty, &red));
    EXPECT_FALSE(none.driver.StrokePath(nullptr, &empty, &red, nullptr));
    EXPECT_EQ(none.Text(), "");
}

TEST(XDriverPSTest, HatchedColoursUseTheUncolouredPattern) {
    struct Case {
        int32_t hatch;
        const char* mask;
    };
    // Hatch 7 stands for a number without a pattern of its own and gets the full mask, so the area
    // is still painted.
    for (const Case& c : {Case{0, "11 88 11 88 11 88 11 88"}, Case{1, "AA 55 AA 55 AA 55 AA 55"},
                          Case{2, "EE 77 EE 77 EE 77 EE 77"}, Case{7, "FF FF FF FF FF FF FF FF"}}) {
        // 0x30201 splits into red 1, green 2 and blue 3. An uncoloured pattern carries no colour
        // itself, so the components come before the pattern name at setcolor.
        const std::string text = CXDriverPS::ColourText(BrushDesc{1, 0x30201, c.hatch});
        EXPECT_EQ(text, std::string("/specialpattern {<</PatternType 1/PaintType 2/TilingType 3/BBox [0 0 8 8] "
                                    "/XStep 8/YStep 8 /PaintProc{ pop 8 8 true [ 1 0 0 1 0 0] {< ") +
                            c.mask +
                            " >} imagemask}\r\n>>matrix makepattern} def\r\n[/Pattern /DeviceRGB] setcolorspace\r\n"
                            "1 255 div 2 255 div 3 255 div specialpattern setcolor\r\n");
    }
    // A brush of type 2 gives no colour text at all.
    EXPECT_EQ(CXDriverPS::ColourText(BrushDesc{2, 0, -1}), "");
}

TEST(XDriverPSTest, StrokeSetsJoinAndWidthBeforeThePath) {
    PsDriver ps;
    const PointList rect = Rectangle();
    const PenDesc pen{0, 3};
    ASSERT_TRUE(ps.driver.StrokePath(nullptr, &rect, nullptr, &pen));
    // The missing brush adds no colour text, and the output has no gsave around it, unlike the
    // fill.
    EXPECT_EQ(ps.Text(), "1 setlinejoin\r\n3 setlinewidth\r\n" + CXDriverPS::PathText(rect) + "stroke\r\n");
}

TEST(XDriverPSTest, Ascii85AsTheDecodeFilterReadsIt) {
    const BYTE one[] = {1, 2, 3};
    // The three bytes are padded to 0x01020300, or 16909056. Its base-85 digits are 0, 27, 45, 30
    // and 6; adding 33 to each gives "!<N?" and a fifth character, which is dropped because a
    // group of n bytes writes n + 1 characters.
    EXPECT_EQ(CXDriverPS::Ascii85(one, 3), "!<N?~>");
    const BYTE zeros[12] = {};
    EXPECT_EQ(CXDriverPS::Ascii85(zeros, 12), "zzz~>");
    EXPECT_EQ(CXDriverPS::Ascii85(zeros, 3), "!!!!~>");  // a last short group is never "z"
    EXPECT_EQ(CXDriverPS::Ascii85(nullptr, 0), "~>");
    // The largest group, 4294967295, has 82 as its first digit, which gives "s".
    const BYTE full[] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CXDriverPS::Ascii85(full, 4), "s8W-!~>");
}

// A bottom-up 24-bit image of the given rows (top row first), each row's pixels as B, G, R.
struct Dib {
    Dib(int32_t width, const std::vector<std::vector<BYTE>>& rowsTopFirst) {
        // Rows are padded to a multiple of four bytes: width 1 takes 4 bytes, width 3 takes 12 and
        // width 0 takes none.
        const size_t stride = (3 * static_cast<size_t>(width) + 3) / 4 * 4;
        block.assign(44 + stride * rowsTopFirst.size(), 0xEE);  // padding that must not show
        BITMAPINFOHEADER header{};
        header.biSize = 40;
        header.biWidth = width;
        header.biHeight = static_cast<LONG>(rowsTopFirst.size());
        header.biPlanes = 1;
        header.biBitCount = 24;
        std::memcpy(block.data(), &header, sizeof header);
        for (size_t i = 0; i < rowsTopFirst.size(); ++i) {
            // The rows are stored from the bottom up, so the first given row lands at the end of
            // the block.
            BYTE* row = block.data() + 44 + (rowsTopFirst.size() - 1 - i) * stride;
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (!rowsTopFirst[i].empty()) std::memcpy(row, rowsTopFirst[i].data(), rowsTopFirst[i].size());
        }
        image.header = reinterpret_cast<const BITMAPINFO*>(block.data());
        image.pixels = block.data() + 44;
    }
    // Holds the memory that both pointers in `image` refer to, so it must not be resized while the
    // image is in use.
    std::vector<BYTE> block;
    DibImage image;
};

TEST(XDriverPSTest, ImageRowsGoTopFirstEachReadBackwards) {
    // One pixel stored as blue 3, green 2, red 1 is encoded from the bytes 1, 2, 3.
    Dib pixel(1, {{3, 2, 1}});
    PsDriver ps;
    ASSERT_TRUE(ps.driver.DrawBitmap(nullptr, RECT{10, 20, 110, 70}, &pixel.image, SRCCOPY));
    const std::string text = ps.Text();
    // A search limited to position 0 makes this a test of how the text starts.
    EXPECT_EQ(text.rfind("%DrawWatermark\r\ngsave\r\n/wmstrarray 1 array def\r\n", 0), 0u);
    EXPECT_NE(text.find("readstring pop put } for } bind def\r\nloadimage\r\n!<N?~>\r\n/line 0 def"),
              std::string::npos);
    // Reversing a row's bytes turns B, G, R into R, G, B but also mirrors the pixels. The negative
    // width below mirrors them back: from x = 110 the image runs 100 to the left, and 70 - 20
    // gives the height 50.
    EXPECT_NE(text.find("filter 3  string readstring"), std::string::npos);
    EXPECT_NE(text.find("110 20 translate -100 50 scale\r\n/imageHeight 1 def\r\n/imageWidth 1 def\r\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 26), "WMBmpDict image grestore\r\n");

    // Width 3: nine pixel bytes and three padding bytes a row; the top row comes first.
    Dib wide(3, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 0, 0, 0, 0, 0, 0, 0}});
    PsDriver two;
    ASSERT_TRUE(two.driver.DrawBitmap(nullptr, RECT{0, 0, 3, 2}, &wide.image, SRCCOPY));
    const BYTE reversed[] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    const BYTE black[9] = {};
    // Each row is encoded on its own and has its own end mark. A padding byte 0xEE or the wrong
    // row order would break this match.
    EXPECT_NE(two.Text().find("loadimage\r\n" + CXDriverPS::Ascii85(reversed, 9) + CXDriverPS::Ascii85(black, 9) +
                              "\r\n"),
              std::string::npos);

    // A row without pixels still writes its end mark.
    Dib empty(0, {{}});
    PsDriver none;
    ASSERT_TRUE(none.driver.DrawBitmap(nullptr, RECT{0, 0, 1, 1}, &empty.image, SRCCOPY));
    EXPECT_NE(none.Text().find("loadimage\r\n~>\r\n"), std::string::npos);

    Dib grey(1, {{1, 2, 3}});
    BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(grey.block.data());
    // image.header points into this block, so the driver sees the changed depth and refuses it
    // before writing anything.
    header->biBitCount = 8;
    PsDriver refused;
    EXPECT_FALSE(refused.driver.DrawBitmap(nullptr, RECT{0, 0, 1, 1}, &grey.image, SRCCOPY));
    EXPECT_EQ(refused.Text(), "");
}

TEST(XDriverPSTest, ResolutionIsThePrintQuality) {
    DEVMODEW devmode{};
    devmode.dmPrintQuality = 600;
    DrawTarget target;
    int32_t x = 0, y = 0;
    // The target has no devmode yet, so there is no quality to read and the call fails.
    EXPECT_FALSE(CXDriverPS().GetResolution(target, x, y));
    target.devmode = &devmode;
    ASSERT_TRUE(CXDriverPS().GetResolution(target, x, y));
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 600);
    devmode.dmPrintQuality = -4;  // DMRES_HIGH: a level, not dots per inch
    ASSERT_TRUE(CXDriverPCL().GetResolution(target, x, y));
    EXPECT_GT(x, 0);
    EXPECT_EQ(x, y);
}

}  // namespace
