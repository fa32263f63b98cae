// The mini-GDI drawing scope: the scope marker and drawing objects, transforms, paths, the bitmap
// reader and its DIB edits, the output buffer's growth, and the screen back-end drawing into a
// memory DC, compared with the expected picture.
#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "minigdi/gdiobjects.h"
#include "minigdi/gdiscope.h"
#include "minigdi/xdriver.h"
#include "model/devicemodelmgr.h"
#include "testmachine.h"

namespace {

using Kwpf::CBitmap;
using Kwpf::CGraphics;
using Kwpf::CPaintDC;
using Kwpf::CPath;
using Kwpf::PathPoint;
using Kwpf::PointList;

// A white memory DC of the given size, for the screen back-end to draw on.
class Canvas {
public:
    // The bitmap is made from the screen DC, not from dc_: a new memory DC holds a 1x1 monochrome
    // bitmap, and one compatible with it would have no colours.
    Canvas(int width, int height) : screen_(GetDC(nullptr)), dc_(CreateCompatibleDC(screen_)) {
        bitmap_ = CreateCompatibleBitmap(screen_, width, height);
        // The DC's original bitmap is kept so that the destructor can put it back.
        previous_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, width, height};
        // A new bitmap has no defined content. Mismatches expects white outside the shape, so the
        // background has to be painted first.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // in before DeleteObject.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        ReleaseDC(nullptr, screen_);
    }
    HDC dc() const { return dc_; }

private:
    // Declared before dc_, because members are initialised in this order and dc_ is created from
    // the screen DC.
    HDC screen_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

// Pixels that differ from the expected colour test: inside -> `in`, outside -> white.
template <typename Inside>
int Mismatches(HDC dc, int width, int height, COLORREF in, Inside inside) {
    // A count rather than yes or no, so that callers can allow some pixels along an edge. The
    // colour comparison itself is exact.
    int bad = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (GetPixel(dc, x, y) != (inside(x, y) ? in : RGB(255, 255, 255))) ++bad;
        }
    }
    return bad;
}

class MiniGdiTest : public KwTest::MachineTest {};

TEST_F(MiniGdiTest, DrawingObjectsExistOnlyInsideADrawingScope) {
    LOGFONTW lf{};
    lf.lfHeight = -20;
    // Caught by hand instead of with EXPECT_THROW, because the message text is checked too.
    try {
        Kwpf::CFont font(lf);
        FAIL() << "a font was made outside a drawing scope";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Mini-GDI module is not started!");
    }
    Canvas canvas(4, 4);
    CPaintDC dc(canvas.dc(), nullptr);
    {
        // The scope publishes its DC in the shared marker and sets the state to 0; its destructor
        // sets the state back to 1. The inner block makes that end visible to the checks after it.
        CGraphics scope(&dc);
        EXPECT_EQ(Kwpf::CGSToken::Instance().m_state, 0);
        EXPECT_EQ(Kwpf::CGSToken::Instance().m_dc, &dc);
        Kwpf::CFont font(lf);
        CPath path;
        // The path was given no DC, so it took the one of the current scope.
        EXPECT_EQ(path.GetHDC(), canvas.dc());
        EXPECT_EQ(scope.ResolutionX(), 96);  // the screen back-end reports the display's resolution
        EXPECT_EQ(scope.ResolutionY(), 96);
    }
    EXPECT_EQ(Kwpf::CGSToken::Instance().m_state, 1);
    // The same marker guards brushes: once the scope has ended, making one throws again.
    EXPECT_THROW(Kwpf::CSolidBrush brush(RGB(1, 2, 3)), Kwpf::CMiniGdiNotStarted);
}

TEST_F(MiniGdiTest, TransformsComposeWithTheCurrentOneFirst) {
    Canvas canvas(4, 4);
    CPaintDC dc(canvas.dc(), nullptr);
    CGraphics scope(&dc);
    // A zero factor on either axis would flatten the picture and leave a matrix without an
    // inverse. It is refused, and the matrix stays at identity.
    EXPECT_FALSE(scope.ScaleTransform(0, 2));
    EXPECT_FALSE(scope.ScaleTransform(2, 0));
    EXPECT_EQ(scope.WorldTransform().eM11, 1.0f);
    EXPECT_EQ(scope.WorldTransform().eM22, 1.0f);
    ASSERT_TRUE(scope.TranslateTransform(10, 20));
    ASSERT_TRUE(scope.ScaleTransform(2, 3));
    // The translation made first is applied first: (1,1) moves to (11,21), then scales to (22,63).
    // In the other order it would be (12,23).
    PointList points = {{1, 1, 6}, {-5, 0, 3}};
    scope.TransformPoints(points);
    EXPECT_EQ(points[0].x, 22);
    EXPECT_EQ(points[0].y, 63);
    EXPECT_EQ(points[1].x, 10);
    EXPECT_EQ(points[1].y, 60);
    EXPECT_EQ(points[1].type, 3);  // types stay
    // The DC is left as it was: compatible mode, identity transform.
    EXPECT_EQ(GetGraphicsMode(canvas.dc()), GM_COMPATIBLE);
    // Drops the translation and the scaling together, so the point below maps to itself.
    scope.ResetTransform();
    POINT p{7, 8};
    scope.MapToDevice(&p, 1);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
}

TEST_F(MiniGdiTest, PathsCollectTheGdiShapes) {
    Canvas canvas(4, 4);
    CPaintDC dc(canvas.dc(), nullptr);
    CGraphics scope(&dc);
    CPath rectangle;
    ASSERT_TRUE(rectangle.AddRectangle(RECT{10, 20, 30, 40}));
    const PointList& r = rectangle.Points();
    ASSERT_EQ(r.size(), 4u);
    // The types are those of GDI's GetPath: 6 starts a figure, 2 is a line, 4 a Bezier point, and
    // adding 1 closes the figure. The last corner is therefore 2 + 1 = 3, and no fifth point is
    // needed.
    EXPECT_EQ(r[0].type, 6);
    EXPECT_EQ(r[1].type, 2);
    EXPECT_EQ(r[2].type, 2);
    EXPECT_EQ(r[3].type, 3);
    // A copy, not another reference, because r may refer to the very list that Reverse changes.
    const PointList before = r;
    rectangle.Reverse();
    ASSERT_EQ(rectangle.Points().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rectangle.Points()[i].x, before[3 - i].x);
        EXPECT_EQ(rectangle.Points()[i].y, before[3 - i].y);
        // The old last point now comes first and has to start the figure, so its type becomes 6
        // whatever it was before.
        EXPECT_EQ(rectangle.Points()[i].type, i == 0 ? 6 : 2);  // the close bit is dropped
    }

    CPath ellipse;
    ASSERT_TRUE(ellipse.AddEllipse(RECT{0, 0, 40, 20}));
    // One start point and four Bezier arcs of three points each: 1 + 4 * 3 = 13. The last has type
    // 4 + 1 = 5, which closes the figure.
    ASSERT_EQ(ellipse.Points().size(), 13u);
    EXPECT_EQ(ellipse.Points()[0].type, 6);
    for (size_t i = 1; i < 12; ++i) EXPECT_EQ(ellipse.Points()[i].type, 4);
    EXPECT_EQ(ellipse.Points()[12].type, 5);

    LOGFONTW lf{};
    lf.lfHeight = -32;
    Kwpf::CFont font(lf);
    CPath text;
    // Empty text is reported as a failure and adds no point to the path.
    EXPECT_FALSE(text.AddText(u"", font, POINT{0, 0}));
    EXPECT_TRUE(text.Points().empty());
    ASSERT_TRUE(text.AddText(u"O", font, POINT{0, 0}));
    ASSERT_GT(text.Points().size(), 4u);
    EXPECT_EQ(text.Points()[0].type, 6);
    int closes = 0;
    // The low bit marks the end of a closed figure, so the sum is the number of outlines.
    for (const PathPoint& p : text.Points()) closes += p.type & 1;
    EXPECT_EQ(closes, 2);  // the outer and inner outline of an "O"
    // Bigger type, bigger outline.
    lf.lfHeight = -64;
    Kwpf::CFont big(lf);
    CPath bigText;
    ASSERT_TRUE(bigText.AddText(u"O", big, POINT{0, 0}));
    // Reads list[0], so the list may not be empty; the successful AddText calls above see to that.
    auto width = [](const PointList& list) {
        int lo = list[0].x, hi = list[0].x;
        for (const PathPoint& p : list) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        return hi - lo;
    };
    // Twice the letter height gives twice the width. The tolerance of 2 takes up rounding of the
    // outline points.
    EXPECT_NEAR(width(bigText.Points()), 2 * width(text.Points()), 2);
}

TEST(XSpoolerTest, GrowsByTheRequestRoundedDownPlusOneBlock) {
    struct Case {
        std::vector<uint32_t> appends;
        uint32_t capacity;
        uint32_t used;
    };
    // A block is 1024 bytes, and the buffer grows when the text and its NUL no longer fit.
    // Appending 2500 to an empty buffer adds 2500 / 1024 + 1 = 3 blocks, so 1024 becomes 4096.
    // After 1023 bytes, one more adds a single block, which gives 2048.
    const Case cases[] = {
        {{}, 1024, 0},
        {{1023}, 1024, 1023},
        {{1024}, 3072, 1024},  // exactly full grows: the NUL must fit
        {{1023, 1}, 2048, 1024},
        {{2500}, 4096, 2500},
        {{0}, 1024, 0},
    };
    for (const Case& c : cases) {
        Kwpf::CXSpooler spooler;
        ASSERT_TRUE(spooler.Create());
        for (uint32_t n : c.appends) {
            std::string bytes(n, 'x');
            ASSERT_TRUE(spooler.Append(bytes.data(), n));
        }
        EXPECT_EQ(spooler.Capacity(), c.capacity);
        EXPECT_EQ(spooler.Used(), c.used);
        // The bytes hold no NUL of their own, so strlen stops exactly at the terminator.
        EXPECT_EQ(std::strlen(spooler.Data()), c.used);  // always NUL-terminated
    }
}

TEST(XSpoolerTest, AttachingEmptiesTheBufferAndWritesAppend) {
    Kwpf::CXSpooler spooler;
    ASSERT_TRUE(spooler.Create());
    ASSERT_TRUE(spooler.Append("old text", 8));
    Kwpf::CXDriverDisp driver;
    // Attaching starts a new output: the text already in the buffer is dropped, not continued.
    driver.AttachSpooler(&spooler);
    EXPECT_STREQ(spooler.Data(), "");
    EXPECT_EQ(spooler.Used(), 0u);
    // A null pointer, a zero length and an empty string each count as success and leave the buffer
    // unchanged, even when the length given with null is 5.
    EXPECT_TRUE(driver.WriteBytes(nullptr, 5));
    EXPECT_TRUE(driver.WriteBytes("abc", 0));
    EXPECT_TRUE(driver.WriteString(""));
    EXPECT_EQ(spooler.Used(), 0u);
    EXPECT_TRUE(driver.WriteString("%!PS"));
    EXPECT_TRUE(driver.WriteBytes(" 1 2", 4));
    EXPECT_STREQ(spooler.Data(), "%!PS 1 2");
}

TEST_F(MiniGdiTest, TheScreenBackEndFillsAndStrokesOnTheDc) {
    Canvas canvas(40, 40);
    CPaintDC dc(canvas.dc(), nullptr);
    {
        CGraphics scope(&dc);
        ASSERT_TRUE(scope.TranslateTransform(5, 5));
        CPath square;
        // GDI leaves out the right and bottom edge of a rectangle, so 26 becomes 25, and the
        // translation by 5 moves the corners to 10 and 30.
        ASSERT_TRUE(square.AddRectangle(RECT{5, 5, 26, 26}));
        // A hatched brush paints solid on the screen.
        Kwpf::CHatchBrush hatch(3, RGB(200, 0, 0));
        ASSERT_TRUE(scope.DrawPath(hatch, square));
    }
    // The rectangle path runs through (10,10)-(30,30) after the translation.
    EXPECT_LE(Mismatches(canvas.dc(), 40, 40, RGB(200, 0, 0),
                         [](int x, int y) { return x >= 10 && x < 30 && y >= 10 && y < 30; }),
              80);
    EXPECT_EQ(GetPixel(canvas.dc(), 20, 20), RGB(200, 0, 0));
    // This pixel would be red if the translation had been ignored, since the square would then
    // begin at (5,5).
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 5), RGB(255, 255, 255));
}

TEST_F(MiniGdiTest, AnEllipseFillMatchesTheCircleWithinATolerance) {
    Canvas canvas(48, 48);
    CPaintDC dc(canvas.dc(), nullptr);
    {
        CGraphics scope(&dc);
        CPath circle;
        // With the right and bottom edge left out, the box runs from 4 to 44, which gives centre
        // 24 and radius 20 for the test below.
        ASSERT_TRUE(circle.AddEllipse(RECT{4, 4, 45, 45}));
        Kwpf::CSolidBrush blue(RGB(0, 0, 255));
        ASSERT_TRUE(scope.DrawPath(blue, circle));
    }
    const int bad = Mismatches(canvas.dc(), 48, 48, RGB(0, 0, 255), [](int x, int y) {
        // Adding 0.5 measures from the middle of the pixel instead of its corner.
        const double dx = x + 0.5 - 24, dy = y + 0.5 - 24;
        return dx * dx + dy * dy <= 20.0 * 20.0;
    });
    // The circumference is 2 * pi * 20, about 126, so the limit allows roughly one doubtful pixel
    // for each step round the edge.
    EXPECT_LE(bad, 130);  // the edge pixels of a circle 20 pixels round
}

TEST_F(MiniGdiTest, AClosedPathIsClosedBeforeItIsStroked) {
    Canvas canvas(30, 30);
    // The back-end is called directly, without a CGraphics; the target carries the DC.
    Kwpf::CXDriverDisp driver;
    Kwpf::DrawTarget target;
    target.hdc = canvas.dc();
    // An open "L" whose last point closes it: the closing edge runs from (20,20) to (5,5).
    const PointList points = {{5, 5, 6}, {5, 20, 2}, {20, 20, 3}};
    const Kwpf::BrushDesc black{0, RGB(0, 0, 0), -1};
    const Kwpf::PenDesc pen{0, 1};
    ASSERT_TRUE(driver.StrokePath(&target, &points, &black, &pen));
    // (12,12) lies on the diagonal, which no line in the list draws. It is black only if type 3 on
    // the last point closed the figure.
    EXPECT_EQ(GetPixel(canvas.dc(), 12, 12), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 5, 12), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 15, 8), RGB(255, 255, 255));
    // Missing arguments draw nothing.
    EXPECT_FALSE(driver.StrokePath(&target, &points, nullptr, &pen));
    EXPECT_FALSE(driver.FillPath(&target, nullptr, &black));
    EXPECT_FALSE(driver.StrokeAndFillPath(&target, &points, &black, &pen, nullptr));
    EXPECT_FALSE(driver.DrawBitmap(nullptr, RECT{0, 0, 1, 1}, nullptr, SRCCOPY));
}

TEST_F(MiniGdiTest, APrintScopeWithoutALanguageDrawsNothing) {
    Canvas canvas(8, 8);
    Kwpf::CDeviceModelMgr unloaded;
    Kwpf::CXSpooler spooler;
    ASSERT_TRUE(spooler.Create());
    // Text put in beforehand shows whether the buffer was touched: attaching it to a driver would
    // have emptied it.
    ASSERT_TRUE(spooler.Append("kept", 4));
    Kwpf::CPrintDC dc(canvas.dc(), &unloaded, nullptr);
    dc.SetSpooler(&spooler);
    CGraphics scope(&dc);
    // The model manager holds no loaded model, so the scope finds no driver. Paths can still be
    // built, but each drawing call reports failure.
    EXPECT_EQ(scope.Driver(), nullptr);
    CPath square;
    ASSERT_TRUE(square.AddRectangle(RECT{0, 0, 4, 4}));
    Kwpf::CSolidBrush brush(0);
    Kwpf::CPen pen(0, 1, 0);
    EXPECT_FALSE(scope.DrawPath(brush, square));
    EXPECT_FALSE(scope.StrokePath(pen, square));
    EXPECT_STREQ(spooler.Data(), "kept");
    Kwpf::CPen odd(2, 1, 0);
    EXPECT_FALSE(scope.StrokePath(odd, square));
}

// ---- Bitmaps ----------------------------------------------------------------------------------

void Put16(std::string& s, uint16_t v) {
    // Low byte first, as the BMP format requires on any host.
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

// The defaults describe a small valid file: 24 bits, the plain 40-byte header and 2835 pixels per
// metre, which is 72 dots per inch. Tests change just the field they are about.
struct BmpSpec {
    int width = 2;
    int height = 2;
    uint16_t bits = 24;
    uint32_t headerSize = 40;
    uint32_t pelsPerMeter = 2835;
    uint32_t colorsUsed = 0;
};

// A .bmp file: pixels are given as 0xRRGGBB, top row first; 8-bit files use a grey palette
// whose entry i is (i, i, i) and take the blue channel as the index.
std::string MakeBmp(const BmpSpec& spec, const std::vector<uint32_t>& pixels) {
    // Zero colours used means a full palette, 256 entries at 8 bits. With 300 the file really
    // holds 300 entries, so its offsets stay consistent and the count is the one thing wrong.
    const uint32_t colors = spec.bits <= 8 ? (spec.colorsUsed ? spec.colorsUsed : 1u << spec.bits) : 0;
    // Rows are padded to 4 bytes: two 24-bit pixels give (48 + 31) / 32 * 4 = 8, three 8-bit
    // pixels give 4.
    const uint32_t stride = ((spec.width * spec.bits + 31) / 32) * 4;
    // The pixels follow the 14-byte file header, the info header and the palette. For the 124-byte
    // header with 256 colours that is 14 + 124 + 1024 = 1162.
    const uint32_t offset = 14 + spec.headerSize + 4 * colors;
    std::string s = "BM";
    Put32(s, offset + stride * spec.height);
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, spec.headerSize);
    Put32(s, static_cast<uint32_t>(spec.width));
    Put32(s, static_cast<uint32_t>(spec.height));
    Put16(s, 1);
    Put16(s, spec.bits);
    Put32(s, 0);
    Put32(s, stride * spec.height);
    Put32(s, spec.pelsPerMeter);
    Put32(s, spec.pelsPerMeter);
    Put32(s, spec.colorsUsed);
    Put32(s, 0);
    // The part of a longer header beyond the first 40 bytes stays zero. headerSize must be at
    // least 40, because the unsigned subtraction would wrap below that.
    s.append(spec.headerSize - 40, '\0');
    for (uint32_t i = 0; i < colors; ++i) Put32(s, (i << 16) | (i << 8) | i);
    // A positive height means that the file stores its bottom row first, while the caller lists
    // the top row first.
    for (int y = spec.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < spec.width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y * spec.width + x)];
            if (spec.bits == 8) {
                row.push_back(static_cast<char>(p & 0xFF));
            } else {
                // Colour bytes go out blue, green, red, the reverse of how 0xRRGGBB reads.
                row.push_back(static_cast<char>(p & 0xFF));
                row.push_back(static_cast<char>((p >> 8) & 0xFF));
                row.push_back(static_cast<char>((p >> 16) & 0xFF));
            }
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

class MiniGdiBitmapTest : public MiniGdiTest {
protected:
    // Returns the Windows path that CBitmap takes, while the bytes go to the host file behind it.
    // The name is widened char by char, so it should be ASCII.
    std::u16string Write(const std::string& name, const std::string& bytes) {
        const std::u16string path = u"C:\\Pictures\\" + std::u16string(name.begin(), name.end());
        KwTest::WriteHostFile(KwPlat::MapPath(path), bytes);
        return path;
    }
};

TEST_F(MiniGdiBitmapTest, TheReaderTakesSizeResolutionAndPaletteFromTheHeaders) {
    Canvas canvas(4, 4);
    CPaintDC dc(canvas.dc(), nullptr);
    CGraphics scope(&dc);
    BmpSpec v5;
    v5.width = 3;
    v5.height = 2;
    v5.bits = 8;
    v5.headerSize = 124;
    v5.pelsPerMeter = 0;
    CBitmap eight(Write("v5.bmp", MakeBmp(v5, std::vector<uint32_t>(6, 0x101010))));
    ASSERT_TRUE(eight.Load());
    EXPECT_TRUE(eight.IsLoaded());
    EXPECT_EQ(eight.Width(), 3);
    EXPECT_EQ(eight.Height(), 2);
    // 96 dots per inch is 96 / 0.0254 = 3779.5 dots per metre, rounded up.
    EXPECT_EQ(eight.XPelsPerMeter(), 3780);  // 0 reads as 96 dots per inch
    ASSERT_EQ(eight.PaletteCount(), 256);
    EXPECT_EQ(eight.Palette()[200].rgbRed, 200);  // read after the whole 124-byte header
    const Kwpf::DibImage image = eight.GetDibImage();
    ASSERT_NE(image.pixels, nullptr);
    // The file has 8 bits, but the copy handed out has 24: index 0x10 was looked up in the grey
    // palette and became the colour 0x101010.
    EXPECT_EQ(image.header->bmiHeader.biBitCount, 24);
    EXPECT_EQ(image.pixels[0], 0x10);
    // The distance is a 40-byte header plus the one 4-byte colour entry of a BITMAPINFO.
    EXPECT_EQ(image.pixels - reinterpret_cast<const BYTE*>(image.header), 44);

    struct Bad {
        const char* name;
        std::string bytes;
    };
    std::string notBm = MakeBmp(BmpSpec{}, {0, 0, 0, 0});
    notBm[0] = 'X';
    std::string zeroBits = MakeBmp(BmpSpec{}, {0, 0, 0, 0});
    // Bytes 28 and 29 hold the bit count: 14 bytes of file header, then 14 bytes of size, width,
    // height and planes.
    zeroBits[28] = zeroBits[29] = 0;
    BmpSpec tooManyColours;
    tooManyColours.bits = 8;
    tooManyColours.colorsUsed = 300;
    // Each file breaks one thing: the signature, the length (30 bytes end inside the info header),
    // the bit count, or a palette larger than the 256 colours that 8 bits can address.
    const Bad bad[] = {{"notbm.bmp", notBm},
                       {"short.bmp", MakeBmp(BmpSpec{}, {0, 0, 0, 0}).substr(0, 30)},
                       {"zerobits.bmp", zeroBits},
                       {"colours.bmp", MakeBmp(tooManyColours, {0, 0, 0, 0})}};
    for (const Bad& b : bad) {
        CBitmap bitmap(Write(b.name, b.bytes));
        EXPECT_FALSE(bitmap.Load()) << b.name;
        EXPECT_FALSE(bitmap.IsLoaded()) << b.name;
    }
    CBitmap missing(u"C:\\Pictures\\none.bmp");
    EXPECT_FALSE(missing.Load());
    EXPECT_FALSE(scope.DrawImage(missing, RECT{0, 0, 2, 2}));
}

// The picture is read from the file that was looked at: a name that is a link (the checked file
// swapped for one after the look) is not opened, and the picture it points to is not drawn.
TEST_F(MiniGdiBitmapTest, ALinkAtThePicturesNameIsNotFollowed) {
    Canvas canvas(4, 4);
    CPaintDC dc(canvas.dc(), nullptr);
    CGraphics scope(&dc);
    const std::u16string other = Write("other.bmp", MakeBmp(BmpSpec{}, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}));
    const std::u16string mark = u"C:\\Pictures\\mark.bmp";
    std::filesystem::create_symlink(KwPlat::MapPath(other), KwPlat::MapPath(mark));
    CBitmap linked(mark);
    EXPECT_FALSE(linked.Load());
    EXPECT_FALSE(linked.IsLoaded());
    EXPECT_FALSE(scope.DrawImage(linked, RECT{0, 0, 2, 2}));
    // The same picture opened by its own name does load, so the refusal above came from the link
    // and not from the content.
    CBitmap plain(other);
    ASSERT_TRUE(plain.Load());
    // The third byte of a pixel is red.
    EXPECT_EQ(plain.GetDibImage().pixels[2], 0xFF);
}

TEST_F(MiniGdiBitmapTest, LightenGreyAndShrinkEditTheCopy) {
    Canvas canvas(4, 4);
    CPaintDC dc(canvas.dc(), nullptr);
    CGraphics scope(&dc);
    const std::u16string path = Write("four.bmp", MakeBmp(BmpSpec{}, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}));
    // The row length of 8 holds for pictures two pixels wide. Rows run from the bottom up, so
    // yFromBottom 1 is the top row and (1,1) is the red pixel.
    auto pixel = [](CBitmap& b, int x, int yFromBottom) {
        const BYTE* p = b.GetDibImage().pixels + yFromBottom * 8 + 3 * x;
        return (p[2] << 16) | (p[1] << 8) | p[0];
    };
    CBitmap same(path);
    ASSERT_TRUE(same.Load());
    ASSERT_TRUE(same.Lighten(100));
    EXPECT_EQ(pixel(same, 0, 1), 0x000000);
    EXPECT_EQ(pixel(same, 1, 1), 0xFF0000);
    // Each call edits the already changed copy, so 100 had to leave it intact for this result to
    // hold. Lower values move further towards white, and 0 reaches it.
    ASSERT_TRUE(same.Lighten(50));
    EXPECT_EQ(pixel(same, 0, 1), 0x7F7F7F);  // 0 + 255 * 50 / 100, truncated
    ASSERT_TRUE(same.Lighten(0));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixel(same, i % 2, i / 2), 0xFFFFFF);

    CBitmap grey(path);
    ASSERT_TRUE(grey.Load());
    ASSERT_TRUE(grey.ToGrey());
    EXPECT_EQ(pixel(grey, 1, 1), 0x4C4C4C);  // red 255 * 0.3 = 76
    EXPECT_EQ(pixel(grey, 0, 0), 0x999999);  // green 255 * 0.6 = 153
    EXPECT_EQ(pixel(grey, 1, 0), 0x191919);  // blue 255 * 0.1 = 25

    CBitmap shrunk(path);
    ASSERT_TRUE(shrunk.Load());
    // A factor above 1 or equal to 0 counts as success but leaves the size alone.
    EXPECT_TRUE(shrunk.Shrink(1.5));
    EXPECT_TRUE(shrunk.Shrink(0));
    EXPECT_EQ(shrunk.Width(), 2);
    EXPECT_EQ(shrunk.Height(), 2);
    std::vector<uint32_t> hundred(100 * 100, 0x123456);
    BmpSpec big;
    big.width = big.height = 100;
    CBitmap large(Write("large.bmp", MakeBmp(big, hundred)));
    ASSERT_TRUE(large.Load());
    // 100 * 0.001 is less than one pixel, so the size is held at 1. The single pixel takes 3
    // bytes, padded to 4 in biSizeImage.
    ASSERT_TRUE(large.Shrink(0.001));
    EXPECT_EQ(large.Width(), 1);
    EXPECT_EQ(large.Height(), 1);
    EXPECT_EQ(large.GetDibImage().header->bmiHeader.biSizeImage, 4u);
    EXPECT_EQ(pixel(large, 0, 0), 0x123456);
    // Loaded afresh, because the first object now holds a picture of one pixel.
    CBitmap half(Write("large.bmp", MakeBmp(big, hundred)));
    ASSERT_TRUE(half.Load());
    ASSERT_TRUE(half.Shrink(0.5));
    EXPECT_EQ(half.Width(), 50);
    EXPECT_EQ(half.GetDibImage().header->bmiHeader.biWidth, 50);

    CBitmap unloaded(path);
    // The path names a good file, but Load was not called, so there is no copy to edit and each
    // call reports failure.
    EXPECT_FALSE(unloaded.Lighten(50));
    EXPECT_FALSE(unloaded.ToGrey());
    EXPECT_FALSE(unloaded.Shrink(0.5));
}

TEST_F(MiniGdiBitmapTest, DrawImageStretchesTheCopyIntoTheDeviceRectangle) {
    Canvas canvas(20, 20);
    CPaintDC dc(canvas.dc(), nullptr);
    {
        CGraphics scope(&dc);
        // The top row is red and green, the bottom row blue and black, so a flipped picture or
        // swapped colour bytes would show up in the corner checks.
        CBitmap bitmap(Write("quad.bmp", MakeBmp(BmpSpec{}, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000})));
        ASSERT_TRUE(bitmap.Load());
        ASSERT_TRUE(scope.ScaleTransform(2, 2));
        ASSERT_TRUE(scope.DrawImage(bitmap, RECT{1, 1, 9, 9}));  // device (2,2)-(18,18)
    }
    EXPECT_EQ(GetPixel(canvas.dc(), 3, 3), RGB(255, 0, 0));
    // Two pixels are stretched over 16, so each covers 8: the left one x from 2 to 9, the right
    // one from 10 to 17.
    EXPECT_EQ(GetPixel(canvas.dc(), 16, 3), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 3, 16), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(canvas.dc(), 16, 16), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), RGB(255, 255, 255));
    // The right and bottom edge lie outside the rectangle, so 17 is the last painted column and
    // row.
    EXPECT_EQ(GetPixel(canvas.dc(), 18, 18), RGB(255, 255, 255));
}

}  // namespace
