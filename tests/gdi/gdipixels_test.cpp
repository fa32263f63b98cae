// The drawing layer, pixel by pixel on small pictures: raster operations, the magenta mask
// technique, palette DIBs and refused DIB headers, text measuring and formatting, path fills,
// clipping far outside a picture and the lifetime of drawing objects.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A memory DC holding a colour bitmap (or a monochrome one).
class Picture {
public:
    // Passing null for the bits leaves the starting pixels unset, so a test that compares pixels
    // it did not draw has to call Fill first. The object displaced from the DC is kept because the
    // destructor needs it to select the bitmap out again.
    Picture(int width, int height, bool mono = false) : dc_(CreateCompatibleDC(nullptr)) {
        bitmap_ = mono ? CreateBitmap(width, height, 1, 1, nullptr) : CreateBitmap(width, height, 1, 32, nullptr);
        previous_ = SelectObject(dc_, bitmap_);
    }
    // The order matters: GDI refuses to delete a bitmap that is still selected into a DC, so the
    // old one goes back first, then the bitmap is deleted and the DC last.
    ~Picture() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    // Pixels are taken row by row from the top left, so width must be the picture's own width.
    // With width 4, element 5 lands at x = 5 % 4 = 1, y = 5 / 4 = 1.
    void Fill(const std::vector<COLORREF>& pixels, int width) {
        for (size_t i = 0; i < pixels.size(); ++i) {
            SetPixel(dc_, static_cast<int>(i) % width, static_cast<int>(i) / width, pixels[i]);
        }
    }
    // Reads back in the same row order that Fill writes, so the result can be compared directly
    // with a vector laid out for Fill.
    std::vector<COLORREF> Pixels(int width, int height) const {
        std::vector<COLORREF> out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) out.push_back(GetPixel(dc_, x, y));
        }
        return out;
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

// Each operation is checked against a small function of pattern, source and destination. The
// operations are purely bitwise, so the function can work on a whole COLORREF at once and the
// order of the colour channels does not matter.
TEST(GdiRasterTest, EachRasterOperationCombinesTheBitsAsItsTableSays) {
    const std::vector<COLORREF> source = {RGB(0xF0, 0x0F, 0x00), RGB(0xFF, 0xFF, 0xFF), RGB(0, 0, 0),
                                          RGB(0x12, 0x34, 0x56)};
    // The source and destination bits are mixed so that the operations give different results. For
    // SRCAND, pixel 0 is F0 & CC = C0, 0F & AA = 0A and 00 & FF = 00, that is RGB(0xC0, 0x0A,
    // 0x00).
    const std::vector<COLORREF> dest = {RGB(0xCC, 0xAA, 0xFF), RGB(0x0F, 0x00, 0x33), RGB(0x55, 0x66, 0x77),
                                        RGB(0xFF, 0x00, 0x80)};
    const COLORREF pattern = RGB(0x3C, 0xC3, 0x5A);
    struct Case {
        const char* name;
        DWORD rop;
        DWORD (*f)(DWORD p, DWORD s, DWORD d);
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, [](DWORD, DWORD s, DWORD) { return s; }},
        {"SRCAND", SRCAND, [](DWORD, DWORD s, DWORD d) { return s & d; }},
        {"SRCPAINT", SRCPAINT, [](DWORD, DWORD s, DWORD d) { return s | d; }},
        {"SRCINVERT", SRCINVERT, [](DWORD, DWORD s, DWORD d) { return s ^ d; }},
        {"SRCERASE", SRCERASE, [](DWORD, DWORD s, DWORD d) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](DWORD, DWORD s, DWORD) { return ~s; }},
        {"NOTSRCERASE", NOTSRCERASE, [](DWORD, DWORD s, DWORD d) { return ~(s | d); }},
        {"MERGECOPY", MERGECOPY, [](DWORD p, DWORD s, DWORD) { return p & s; }},
        {"MERGEPAINT", MERGEPAINT, [](DWORD, DWORD s, DWORD d) { return ~s | d; }},
        {"PATCOPY", PATCOPY, [](DWORD p, DWORD, DWORD) { return p; }},
        {"PATINVERT", PATINVERT, [](DWORD p, DWORD, DWORD d) { return p ^ d; }},
        {"PATPAINT", PATPAINT, [](DWORD p, DWORD s, DWORD d) { return p | ~s | d; }},
        {"DSTINVERT", DSTINVERT, [](DWORD, DWORD, DWORD d) { return ~d; }},
        {"BLACKNESS", BLACKNESS, [](DWORD, DWORD, DWORD) { return DWORD{0}; }},
        {"WHITENESS", WHITENESS, [](DWORD, DWORD, DWORD) { return DWORD{0xFFFFFF}; }},
    };
    Picture from(2, 2);
    from.Fill(source, 2);
    HBRUSH brush = CreateSolidBrush(pattern);
    for (const Case& c : cases) {
        // BitBlt overwrites its destination, so every case starts from a new one. The source is
        // only read and is shared by all cases.
        Picture to(2, 2);
        to.Fill(dest, 2);
        // The pattern operations take their pattern from the brush selected into the destination
        // DC. It is selected out again in each round, so that no DC holds it when it is deleted
        // after the loop.
        HGDIOBJ old = SelectObject(to.dc(), brush);
        ASSERT_TRUE(BitBlt(to.dc(), 0, 0, 2, 2, from.dc(), 0, 0, c.rop)) << c.name;
        SelectObject(to.dc(), old);
        const std::vector<COLORREF> got = to.Pixels(2, 2);
        for (size_t i = 0; i < 4; ++i) {
            // The functions that invert also set the top byte, which is no part of an RGB colour,
            // so only the low 24 bits are compared.
            EXPECT_EQ(got[i], c.f(pattern, source[i], dest[i]) & 0xFFFFFF) << c.name << " pixel " << i;
        }
    }
    DeleteObject(brush);
}

// Two blits prepare a mask and a picture with a black background, and two more combine them on the
// screen. The sample has background at pixels 0 and 2, and red and blue at 1 and 3.
TEST(GdiRasterTest, TheMagentaMaskDrawsAPictureWithItsBackgroundLeftOut) {
    const COLORREF magenta = RGB(255, 0, 255), green = RGB(0, 128, 0);
    Picture image(4, 1), mask(4, 1, true), screen(4, 1);
    image.Fill({magenta, RGB(255, 0, 0), magenta, RGB(0, 0, 255)}, 4);
    screen.Fill({green, green, green, green}, 4);
    // Colour to monochrome: the image's background colour becomes white, the rest black.
    SetBkColor(image.dc(), magenta);
    // In this direction the background colour of the source DC decides which pixels turn white. In
    // the monochrome to colour blits below, the colours of the destination DC count.
    ASSERT_TRUE(BitBlt(mask.dc(), 0, 0, 4, 1, image.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(mask.Pixels(4, 1), (std::vector<COLORREF>{0xFFFFFF, 0, 0xFFFFFF, 0}));
    // Black out the background in the image: monochrome to colour takes 0 -> text colour (white),
    // 1 -> background colour (black), and SRCAND keeps the picture.
    SetBkColor(image.dc(), RGB(0, 0, 0));
    SetTextColor(image.dc(), RGB(255, 255, 255));
    // ANDing with white keeps a pixel and ANDing with black clears it, so the image is now black,
    // red, black, blue.
    ASSERT_TRUE(BitBlt(image.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, SRCAND));
    // Punch the shape into the screen, then paint the picture into the hole.
    SetBkColor(screen.dc(), RGB(255, 255, 255));
    SetTextColor(screen.dc(), RGB(0, 0, 0));
    // Here the colours are the other way round: mask bits of 1 become white and keep the green,
    // bits of 0 become black. The screen is now green, black, green, black.
    ASSERT_TRUE(BitBlt(screen.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, SRCAND));
    // OR gives the right colours only because at each pixel either the screen or the image is
    // black by now: green | 0 stays green, and 0 | red is red.
    ASSERT_TRUE(BitBlt(screen.dc(), 0, 0, 4, 1, image.dc(), 0, 0, SRCPAINT));
    EXPECT_EQ(screen.Pixels(4, 1), (std::vector<COLORREF>{green, RGB(255, 0, 0), green, RGB(0, 0, 255)}));
}

TEST(GdiRasterTest, StretchingRepeatsOrDropsSourcePixels) {
    Picture from(2, 1), to(4, 2);
    from.Fill({RGB(1, 2, 3), RGB(4, 5, 6)}, 2);
    // Both directions double, so each source pixel turns into a 2 by 2 block and the two target
    // rows are equal.
    ASSERT_TRUE(StretchBlt(to.dc(), 0, 0, 4, 2, from.dc(), 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(to.Pixels(4, 2), (std::vector<COLORREF>{RGB(1, 2, 3), RGB(1, 2, 3), RGB(4, 5, 6), RGB(4, 5, 6),
                                                      RGB(1, 2, 3), RGB(1, 2, 3), RGB(4, 5, 6), RGB(4, 5, 6)}));
}

// Shrinking in HALFTONE mode averages every source pixel a target pixel covers: a line one pixel
// wide stays, fainter, where picking one source pixel per target pixel drops it.
TEST(GdiRasterTest, HalftoneShrinkingKeepsThinLines) {
    Picture from(10, 1), picked(2, 1), averaged(2, 1);
    std::vector<COLORREF> row(10, RGB(255, 255, 255));
    // Each target pixel covers five source pixels, so the black one at x = 4 belongs to the first
    // target pixel, at the very end of its range.
    row[4] = RGB(0, 0, 0);
    from.Fill(row, 10);
    ASSERT_TRUE(StretchBlt(picked.dc(), 0, 0, 2, 1, from.dc(), 0, 0, 10, 1, SRCCOPY));
    EXPECT_EQ(picked.Pixels(2, 1), (std::vector<COLORREF>{RGB(255, 255, 255), RGB(255, 255, 255)}));
    // The stretch mode is a setting of the destination DC, so the earlier blit into the other
    // picture keeps the default mode.
    SetStretchBltMode(averaged.dc(), HALFTONE);
    ASSERT_TRUE(StretchBlt(averaged.dc(), 0, 0, 2, 1, from.dc(), 0, 0, 10, 1, SRCCOPY));
    // Four white pixels and one black give 4 * 255 / 5 = 204 in each channel. The second group is
    // all white and stays 255.
    EXPECT_EQ(averaged.Pixels(2, 1), (std::vector<COLORREF>{RGB(204, 204, 204), RGB(255, 255, 255)}));
}

// An 8-bit DIB of 4 x 2 pixels with a four-colour table (bottom row stored first).
struct PaletteDib {
    // The colour table has to follow the header directly, as it does in a BITMAPINFO, because
    // info() passes the address of the header as the address of the whole structure.
    BITMAPINFOHEADER header{};
    RGBQUAD colors[4];
    // A row of four 8-bit pixels is 4 bytes, already a multiple of the 4 bytes that DIB rows are
    // padded to. The picture uses the first 8 bytes.
    BYTE bits[16];
    PaletteDib() {
        header.biSize = 40;
        header.biWidth = 4;
        header.biHeight = 2;
        header.biPlanes = 1;
        header.biBitCount = 8;
        header.biClrUsed = 4;
        // RGBQUAD stores blue, green, red, so the third value being 255 makes this entry red.
        colors[0] = RGBQUAD{0, 0, 255, 0};    // red
        colors[1] = RGBQUAD{0, 255, 0, 0};    // green
        colors[2] = RGBQUAD{255, 0, 0, 0};    // blue
        colors[3] = RGBQUAD{128, 128, 128, 0};
        const BYTE rows[8] = {3, 2, 1, 0, 0, 1, 2, 3};  // bottom row, then top row
        std::memcpy(bits, rows, 4);
        std::memcpy(bits + 4, rows + 4, 4);
    }
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }
};

// The same DIB takes three ways: drawn straight onto a DC, set into a bitmap and read back in
// another format, and drawn with its colour table replaced by palette indexes.
TEST(GdiDibTest, APaletteDibDrawsItsTableColours) {
    PaletteDib dib;
    Picture to(4, 2);
    ASSERT_EQ(StretchDIBits(to.dc(), 0, 0, 4, 2, 0, 0, 4, 2, dib.bits, dib.info(), DIB_RGB_COLORS, SRCCOPY), 2);
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), grey = RGB(128, 128, 128);
    // The positive height means the rows are stored bottom up: the second stored row, 0 1 2 3,
    // appears on top as red, green, blue, grey, and the first, 3 2 1 0, appears below it.
    EXPECT_EQ(to.Pixels(4, 2), (std::vector<COLORREF>{red, green, blue, grey, grey, blue, green, red}));

    // Into a bitmap and back out as 24-bit rows.
    Picture target(4, 2);
    ASSERT_EQ(SetDIBits(target.dc(), target.bitmap(), 0, 2, dib.bits, dib.info(), DIB_RGB_COLORS), 2);
    BITMAPINFO out{};
    out.bmiHeader.biSize = 40;
    out.bmiHeader.biWidth = 4;
    out.bmiHeader.biHeight = 2;
    out.bmiHeader.biPlanes = 1;
    out.bmiHeader.biBitCount = 24;
    // With no buffer GetDIBits only completes the header. A row is 4 * 3 = 12 bytes, which needs
    // no padding, so two rows make 24 and the buffer for the second call is of that size.
    ASSERT_EQ(GetDIBits(target.dc(), target.bitmap(), 0, 2, nullptr, &out, DIB_RGB_COLORS), 2);
    EXPECT_EQ(out.bmiHeader.biSizeImage, 24u);
    BYTE rows[24];
    ASSERT_EQ(GetDIBits(target.dc(), target.bitmap(), 0, 2, rows, &out, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[0], 128);       // bottom row first: grey
    EXPECT_EQ(rows[12 + 2], 255);  // top row first pixel: red (B, G, R)

    // DIB_PAL_COLORS: the table holds indexes into the DC's palette.
    struct {
        // The header is reused unchanged. What differs is the table behind it, which now holds
        // 16-bit indexes instead of RGBQUADs, and the DIB_PAL_COLORS flag that says so.
        BITMAPINFOHEADER header;
        WORD indexes[4];
    } indexed{dib.header, {3, 2, 1, 0}};
    // LOGPALETTE already contains one entry, so room for three more makes the four that
    // palNumEntries announces.
    BYTE block[sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY)];
    auto* logical = reinterpret_cast<LOGPALETTE*>(block);
    logical->palVersion = 0x300;
    logical->palNumEntries = 4;
    // PALETTEENTRY runs red, green, blue, flags, the reverse of the colour order in RGBQUAD.
    const PALETTEENTRY entries[4] = {{10, 0, 0, 0}, {0, 20, 0, 0}, {0, 0, 30, 0}, {40, 40, 40, 0}};
    std::memcpy(logical->palPalEntry, entries, sizeof entries);
    HPALETTE palette = CreatePalette(logical);
    ASSERT_NE(palette, nullptr);
    Picture viaPalette(4, 2);
    // The palette has to be selected before it can be realized, and the old one goes back before
    // the palette is deleted.
    HPALETTE old = SelectPalette(viaPalette.dc(), palette, FALSE);
    EXPECT_EQ(RealizePalette(viaPalette.dc()), 4u);
    ASSERT_EQ(StretchDIBits(viaPalette.dc(), 0, 0, 4, 2, 0, 0, 4, 2, dib.bits,
                            reinterpret_cast<const BITMAPINFO*>(&indexed), DIB_PAL_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(GetPixel(viaPalette.dc(), 0, 0), RGB(40, 40, 40));  // index 0 -> palette entry 3
    SelectPalette(viaPalette.dc(), old, FALSE);
    EXPECT_TRUE(DeleteObject(palette));
}

// Each case takes the valid header of PaletteDib and breaks a single field, so a refusal can only
// come from that field. Both ways of using a DIB must refuse it, each with its own failure value,
// and must leave the target as it was.
TEST(GdiDibTest, HeadersThatContradictThemselvesAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(BITMAPINFOHEADER& h);
    };
    // Some limits behind the cases: two rows of 4 bytes need 8, so an image size of 7 is too
    // small; 8 bits index at most 256 colours; INT_MIN has no positive counterpart in an int,
    // though a negative height normally just means top-down rows; and 2^20 by 2^20 pixels is 2^40,
    // too many for 32-bit arithmetic.
    const Case cases[] = {
        {"core header size", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"odd header size", [](BITMAPINFOHEADER& h) { h.biSize = 41; }},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
        {"bit count 3", [](BITMAPINFOHEADER& h) { h.biBitCount = 3; }},
        {"more colours than 8 bits", [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; }},
        {"image size below the rows", [](BITMAPINFOHEADER& h) { h.biSizeImage = 7; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -4; }},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"most negative height", [](BITMAPINFOHEADER& h) { h.biHeight = INT_MIN; }},
        {"huge", [](BITMAPINFOHEADER& h) { h.biWidth = h.biHeight = 1 << 20; }},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
        {"bit fields of 8 bits", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }},
    };
    for (const Case& c : cases) {
        // The DIB is built anew for each case, so that the damage of one does not carry over into
        // the next.
        PaletteDib dib;
        c.spoil(dib.header);
        Picture to(4, 2);
        // A known colour everywhere makes a partial write visible in the comparison at the end of
        // the loop.
        to.Fill(std::vector<COLORREF>(8, RGB(9, 9, 9)), 4);
        EXPECT_EQ(StretchDIBits(to.dc(), 0, 0, 4, 2, 0, 0, 4, 2, dib.bits, dib.info(), DIB_RGB_COLORS, SRCCOPY),
                  static_cast<int>(GDI_ERROR))
            << c.name;
        EXPECT_EQ(SetDIBits(to.dc(), to.bitmap(), 0, 2, dib.bits, dib.info(), DIB_RGB_COLORS), 0) << c.name;
        EXPECT_EQ(to.Pixels(4, 2), std::vector<COLORREF>(8, RGB(9, 9, 9))) << c.name;
    }
}

TEST(GdiDrawTest, CoordinatesFarOutsideThePictureAreClipped) {
    Picture to(8, 8);
    // The width of this rectangle is 4,000,000,000, more than an int can hold, so right - left
    // cannot be computed in 32 bits. The edges have to be clipped to the picture first.
    const RECT huge{-2000000000, -2000000000, 2000000000, 2000000000};
    ASSERT_TRUE(FillRect(to.dc(), &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(to.Pixels(8, 8), std::vector<COLORREF>(64, 0));
    Picture from(2, 2);
    // INT_MAX - 1 plus the width 2 passes the largest int by one. A blit that lies wholly outside
    // still counts as a success.
    EXPECT_TRUE(BitBlt(to.dc(), INT_MAX - 1, INT_MIN + 1, 2, 2, from.dc(), 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(to.dc(), 0, 0, 8, 8, from.dc(), -1000000, 1000000, SRCCOPY));  // reads nothing outside
    // The target would have 10^12 pixels, of which only the 64 in the picture exist, so the work
    // must depend on the visible part.
    EXPECT_TRUE(StretchBlt(to.dc(), 0, 0, 1000000, 1000000, from.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_TRUE(MoveToEx(to.dc(), -1000000000, -1000000000, nullptr));
    EXPECT_TRUE(LineTo(to.dc(), 1000000000, 1000000000));
    EXPECT_TRUE(Ellipse(to.dc(), -1000000000, -1000000000, 1000000000, 1000000000));
    // Single pixel calls differ from the drawing calls above: outside the picture they report
    // CLR_INVALID instead of succeeding quietly.
    EXPECT_EQ(GetPixel(to.dc(), 100, 100), CLR_INVALID);
    EXPECT_EQ(SetPixel(to.dc(), -1, 0, 0), CLR_INVALID);
}

TEST(GdiDrawTest, AClipRectangleLimitsDrawing) {
    Picture to(6, 6);
    to.Fill(std::vector<COLORREF>(36, RGB(255, 255, 255)), 6);
    // Right and bottom are exclusive, so the clip covers x and y of 1 and 2. That gives the 4
    // black pixels counted below, with (3, 3) just outside.
    ASSERT_EQ(IntersectClipRect(to.dc(), 1, 1, 3, 3), SIMPLEREGION);
    const RECT all{0, 0, 6, 6};
    FillRect(to.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT box;
    EXPECT_EQ(GetClipBox(to.dc(), &box), SIMPLEREGION);
    const RECT expected{1, 1, 3, 3};
    EXPECT_TRUE(EqualRect(&box, &expected));
    // The clip is taken away before the pixels are read, because GetPixel answers CLR_INVALID for
    // a point outside the clip region.
    SelectClipRgn(to.dc(), nullptr);
    int black = 0;
    for (COLORREF c : to.Pixels(6, 6)) black += c == 0;
    EXPECT_EQ(black, 4);
    EXPECT_EQ(GetPixel(to.dc(), 1, 1), 0u);
    EXPECT_EQ(GetPixel(to.dc(), 3, 3), RGB(255, 255, 255));
}

TEST(GdiDrawTest, APathIsFilledInsideItsOutline) {
    Picture to(20, 20);
    const RECT all{0, 0, 20, 20};
    FillRect(to.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Until EndPath the line calls are recorded and not drawn, so the picture stays white up to
    // FillPath.
    ASSERT_TRUE(BeginPath(to.dc()));
    MoveToEx(to.dc(), 2, 2, nullptr);
    LineTo(to.dc(), 18, 2);
    LineTo(to.dc(), 2, 18);
    ASSERT_TRUE(CloseFigure(to.dc()));
    ASSERT_TRUE(EndPath(to.dc()));
    // A size of 0 asks only for the number of points. CloseFigure adds no point of its own: it
    // marks the last one, so a move and two lines make 3.
    ASSERT_EQ(GetPath(to.dc(), nullptr, nullptr, 0), 3);
    POINT points[3];
    BYTE types[3];
    ASSERT_EQ(GetPath(to.dc(), points, types, 3), 3);
    EXPECT_EQ(types[0], PT_MOVETO);
    EXPECT_EQ(types[2], PT_LINETO | PT_CLOSEFIGURE);
    EXPECT_EQ(points[1].x, 18);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(to.dc(), red);
    ASSERT_TRUE(FillPath(to.dc()));
    SelectObject(to.dc(), old);
    DeleteObject(red);
    // The slanted side runs from (18, 2) to (2, 18), where x + y = 20. (5, 5) adds up to 10 and is
    // inside, (15, 15) adds up to 30 and is beyond it, and (1, 1) lies above and left of the
    // corner at (2, 2).
    EXPECT_EQ(GetPixel(to.dc(), 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(to.dc(), 15, 15), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(to.dc(), 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPath(to.dc(), nullptr, nullptr, 0), -1);  // a fill uses the path up
}

// A printer's page that no one looks at is drawn without a picture: every call answers as it does
// on a page with one, and nothing is painted (a 600 dpi page would be some 130 MB of pixels).
TEST(GdiPrinterPageTest, APageWithoutAPictureAnswersAsOneWithAPictureAndPaintsNothing) {
    struct Answers {
        // Holds return values together with sizes and clip edges that the calls write out, so that
        // one comparison covers everything a caller can observe.
        std::vector<long> calls;
        std::vector<uint32_t> pixels;
    };
    auto drawPage = [](bool pictures) {
        Answers answers;
        HDC dc = CreateDCW(nullptr, u"Page Printer", nullptr, nullptr);
        // The checks in this lambda are EXPECT ones because a failing ASSERT returns without a
        // value, which a function that returns Answers cannot do.
        EXPECT_NE(dc, nullptr);
        EXPECT_TRUE(KwPlat::SetPrinterPagePictures(dc, pictures));
        // The page size is set before the page is begun, and the picture fetched at the end is
        // checked against the same 120 by 80.
        KwPlat::SetDeviceCaps(dc, HORZRES, 120);
        KwPlat::SetDeviceCaps(dc, VERTRES, 80);
        EXPECT_TRUE(KwPlat::NewPrinterPage(dc));
        RECT box{10, 10, 50, 40};
        HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x40, 0x60));
        const uint32_t dib[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000000};
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 2;
        // A negative height makes the rows top-down. The 32-bit pixels are 0x00RRGGBB, so the top
        // row is red and green and the bottom row blue and black.
        info.bmiHeader.biHeight = -2;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        Picture memory(4, 4);
        memory.Fill(std::vector<COLORREF>(16, RGB(0x99, 0x11, 0x22)), 4);
        RECT clip{};
        SIZE extent{};
        const std::u16string text = u"Page text";
        // The elements of a braced list are evaluated from left to right. The list relies on it:
        // extent and clip are read after the calls that fill them, and the last FillRect runs with
        // the clip already in place.
        answers.calls = {
            FillRect(dc, &box, brush),
            Rectangle(dc, 60, 5, 100, 30),
            static_cast<long>(SetPixel(dc, 5, 70, RGB(0x12, 0x34, 0x56))),
            static_cast<long>(SetPixel(dc, 500, 70, RGB(0x12, 0x34, 0x56))),  // off the page
            InvertRect(dc, &box),
            TextOutW(dc, 4, 50, text.c_str(), static_cast<int>(text.size())),
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent),
            extent.cx,
            extent.cy,
            StretchDIBits(dc, 70, 40, 20, 20, 0, 0, 2, 2, dib, &info, DIB_RGB_COLORS, SRCCOPY),
            BitBlt(dc, 100, 60, 4, 4, memory.dc(), 0, 0, SRCCOPY),
            PatBlt(dc, 0, 75, 120, 5, BLACKNESS),
            IntersectClipRect(dc, 0, 0, 90, 60),
            GetClipBox(dc, &clip),
            clip.right,
            clip.bottom,
            FillRect(dc, &box, brush),
        };
        KwPlat::WindowPicture picture;
        EXPECT_TRUE(KwPlat::GetPrinterPagePicture(dc, picture));
        EXPECT_EQ(picture.width, 120);
        EXPECT_EQ(picture.height, 80);
        answers.pixels = picture.pixels;
        DeleteObject(brush);
        DeleteDC(dc);
        return answers;
    };
    const Answers drawn = drawPage(true), measured = drawPage(false);
    EXPECT_EQ(measured.calls, drawn.calls);
    // The drawn page shows what was drawn; the other was never painted.
    ASSERT_EQ(drawn.pixels.size(), 120u * 80u);
    // 0x00FFFFFF is white. At least one pixel must differ from it, otherwise two blank pages would
    // pass as equal and the test would prove nothing.
    EXPECT_NE(std::count(drawn.pixels.begin(), drawn.pixels.end(), 0x00FFFFFFu), 120 * 80);
    EXPECT_EQ(measured.pixels, std::vector<uint32_t>(120 * 80, 0x00FFFFFFu));
}

TEST(GdiObjectTest, DeletedOrSelectedObjectsFailWithoutTouchingFreedMemory) {
    Picture to(4, 4);
    // A bitmap selected into a DC cannot be deleted.
    EXPECT_FALSE(DeleteObject(to.bitmap()));
    // A pen deleted while selected stays usable until it is selected out.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    // The previous pen is kept because selecting it back is what finally releases the deleted one.
    HGDIOBJ oldPen = SelectObject(to.dc(), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(to.dc(), pen), nullptr);  // cannot be selected again
    // The line runs along y = 1 from x = 0 and passes (1, 1), so the red pixel there proves that
    // the deleted pen still draws.
    MoveToEx(to.dc(), 0, 1, nullptr);
    EXPECT_TRUE(LineTo(to.dc(), 4, 1));
    EXPECT_EQ(GetPixel(to.dc(), 1, 1), RGB(255, 0, 0));
    // Selecting the pen out still returns its old handle value, but from here on the handle is
    // dead: it has no type, cannot be deleted a second time and gives no data.
    EXPECT_EQ(SelectObject(to.dc(), oldPen), pen);
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_FALSE(DeleteObject(pen));
    LOGPEN lp;
    EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), 0);
    // Used after deletion.
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_TRUE(DeleteObject(brush));
    const RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(to.dc(), &r, brush), 0);
    EXPECT_EQ(SelectObject(to.dc(), brush), nullptr);
    EXPECT_FALSE(DeleteObject(brush));
    // Stock objects survive deletion.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    // Deleting a stock object reports success and has no effect, so the handle still names a
    // brush.
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    // A deleted DC.
    HDC gone = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(DeleteDC(gone));
    EXPECT_EQ(SelectObject(gone, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_FALSE(Rectangle(gone, 0, 0, 1, 1));
}

// ---- Text ------------------------------------------------------------------------------------

class GdiTextTest : public ::testing::Test {
protected:
    // Makes a font of the given height current for the picture. Release has to run before the new
    // font is selected: that way previous_ is the DC's original font each time, and not a test
    // font about to be deleted.
    void Use(LONG height) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        // The size of the literal includes its terminating zero, so the face name is complete. The
        // other fields stay zero and leave the choice to the font mapper.
        std::memcpy(lf.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
        Release();
        font_ = CreateFontIndirectW(&lf);
        previous_ = SelectObject(picture_.dc(), font_);
    }
    // Does nothing when no font is set, so Use can call it the first time and TearDown can call it
    // after any test. The font is selected out before it is deleted.
    void Release() {
        if (font_) {
            SelectObject(picture_.dc(), previous_);
            DeleteObject(font_);
            font_ = nullptr;
        }
    }
    // TearDown runs before the members of the fixture are destroyed, so the DC is still there to
    // select the old font into.
    void TearDown() override { Release(); }
    Picture picture_{200, 60};
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

TEST_F(GdiTextTest, MetricsFollowTheFontSize) {
    TEXTMETRICW small{}, large{};
    SIZE smallExtent{}, largeExtent{};
    Use(-10);
    ASSERT_TRUE(GetTextMetricsW(picture_.dc(), &small));
    ASSERT_TRUE(GetTextExtentPoint32W(picture_.dc(), u"Printing Preferences", 20, &smallExtent));
    Use(-40);
    ASSERT_TRUE(GetTextMetricsW(picture_.dc(), &large));
    ASSERT_TRUE(GetTextExtentPoint32W(picture_.dc(), u"Printing Preferences", 20, &largeExtent));
    // Heights are whole pixels, so an error of one at the small size grows to 4 when multiplied.
    EXPECT_NEAR(large.tmHeight, 4 * small.tmHeight, 4);
    EXPECT_NEAR(largeExtent.cx, 4 * smallExtent.cx, 4 * smallExtent.cx / 16);  // advances round per glyph
    EXPECT_EQ(small.tmHeight, small.tmAscent + small.tmDescent);
    EXPECT_EQ(small.tmHeight - small.tmInternalLeading, 10);  // a negative height is the character height
    EXPECT_EQ(smallExtent.cy, small.tmHeight);
    Use(30);
    TEXTMETRICW cell{};
    ASSERT_TRUE(GetTextMetricsW(picture_.dc(), &cell));
    EXPECT_NEAR(cell.tmHeight, 30, 1);  // a positive height is the cell height
}

TEST_F(GdiTextTest, CalcRectMeasuresAndEllipsisCutsTheLine) {
    Use(-12);
    const char16_t* text = u"Collate copies";
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(picture_.dc(), text, 14, &extent));
    TEXTMETRICW tm{};
    GetTextMetricsW(picture_.dc(), &tm);
    // The box starts away from the origin and is far too small. DT_CALCRECT keeps the top left
    // corner and moves the other edges, so the size is checked as a difference and not as right
    // and bottom alone.
    RECT r{10, 5, 11, 6};
    EXPECT_EQ(DrawTextW(picture_.dc(), text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX), tm.tmHeight);
    EXPECT_EQ(r.right - r.left, extent.cx);
    EXPECT_EQ(r.bottom - r.top, tm.tmHeight);

    // Word wrap in a narrow box gives two lines.
    RECT narrow{0, 0, extent.cx * 2 / 3, 0};
    DrawTextW(picture_.dc(), text, -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(narrow.bottom, 2 * tm.tmHeight);
    EXPECT_LE(narrow.right, extent.cx * 2 / 3);

    // A prefix ampersand is not measured; a doubled one is.
    RECT prefixed{0, 0, 1, 1}, plain{0, 0, 1, 1};
    DrawTextW(picture_.dc(), u"&Copies", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
    DrawTextW(picture_.dc(), u"Copies", -1, &plain, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefixed.right, plain.right);

    // With an end ellipsis nothing is drawn right of the box; without, the text runs on.
    const RECT white{0, 0, 200, 60};
    for (UINT flags : {UINT{DT_END_ELLIPSIS}, UINT{DT_WORD_ELLIPSIS}, UINT{DT_NOCLIP}}) {
        FillRect(picture_.dc(), &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Half the measured width, so the text cannot fit and each flag has to show what it does
        // with the rest.
        RECT box{0, 0, extent.cx / 2, 30};
        DrawTextW(picture_.dc(), text, -1, &box, DT_SINGLELINE | DT_VCENTER | flags);
        int inkRight = 0, inkInside = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 200; ++x) {
                // Whatever is not pure white counts as ink, so the pale edge pixels of smoothed
                // glyphs are caught as well.
                if (GetPixel(picture_.dc(), x, y) == RGB(255, 255, 255)) continue;
                (x >= box.right ? inkRight : inkInside)++;
            }
        }
        EXPECT_GT(inkInside, 0) << flags;
        if (flags == DT_NOCLIP) {
            EXPECT_GT(inkRight, 0);
        } else {
            EXPECT_EQ(inkRight, 0) << flags;
        }
        // Measuring has to agree with drawing: with an ellipsis flag the reported width is that of
        // the shortened text and stays within the box.
        RECT measured{0, 0, extent.cx / 2, 30};
        DrawTextW(picture_.dc(), text, -1, &measured, DT_CALCRECT | DT_SINGLELINE | flags);
        if (flags != DT_NOCLIP) {
            EXPECT_LE(measured.right, extent.cx / 2) << flags;
        }
    }
}

TEST_F(GdiTextTest, TextPathsKeepEveryGlyphWhereverTheyLie) {
    Use(-16);
    HDC dc = picture_.dc();
    // The closed outlines of the path made so far ("Hello" has seven).
    const auto figures = [&]() {
        // GetPath is called once for the number of points and again to fetch them. A result of -1,
        // when there is no path, counts as no outlines.
        const int count = GetPath(dc, nullptr, nullptr, 0);
        if (count <= 0) return 0;
        std::vector<POINT> points(static_cast<size_t>(count));
        std::vector<BYTE> types(static_cast<size_t>(count));
        GetPath(dc, points.data(), types.data(), count);
        int closed = 0;
        // The close flag sits on the last point of a closed outline, so counting flags counts
        // outlines. H and each l have one, e and o have two: 1 + 2 + 1 + 1 + 2 = 7.
        for (BYTE type : types) closed += (type & PT_CLOSEFIGURE) ? 1 : 0;
        return closed;
    };
    // Each BeginPath starts a new path in place of the one before, so the count belongs to this
    // text alone, even though reading a path does not use it up.
    const auto figuresAt = [&](int x, int y, const std::u16string& text) {
        BeginPath(dc);
        TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
        EndPath(dc);
        return figures();
    };
    ASSERT_EQ(figuresAt(0, 0, u"Hello"), 7);
    // Far below and to the right of the 200 by 60 picture, and a line that reaches far beyond
    // it: every glyph is there.
    EXPECT_EQ(figuresAt(0, 400, u"Hello"), 7);
    EXPECT_EQ(figuresAt(5000, 3000, u"Hello"), 7);
    std::u16string line = u"Hello";
    // Eleven more words after the first make 12. The spaces between them have no outline, so the
    // expected count is 12 * 7 = 84.
    for (int i = 1; i < 12; ++i) line += u" Hello";
    EXPECT_EQ(figuresAt(0, 0, line), 12 * 7);
    // The same through DrawTextW, line after line down a page.
    for (int top : {0, 160, 900}) {
        // The box is 672 wide, enough to keep the word on one line. From top 160 on it lies below
        // the 60 rows of the picture, so a path cut to the picture would lose its outlines.
        RECT box{48, top, 720, top + 20};
        BeginPath(dc);
        DrawTextW(dc, u"Hello", 5, &box, DT_WORDBREAK);
        EndPath(dc);
        EXPECT_EQ(figures(), 7) << top;
    }
}

}  // namespace
