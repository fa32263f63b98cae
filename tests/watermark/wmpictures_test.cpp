// The painter's PostScript for a table of watermarks, each as a one-page program that
// Ghostscript (-dSAFER) runs without error; the page, rendered in grey, is compared with a
// reviewed picture (pictures/<case>.pgm) within a tolerance. With KWPF_WM_PICTURES_OUT set to
// a folder the rendered pictures are written there for review instead of being compared.
#include <gtest/gtest.h>

#include <kwplat/control.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "minigdi/gdiscope.h"
#include "testmachine.h"
#include "watermark/wmpainter.h"
#include "wmfakemgr.h"

namespace {

using namespace Kwpf;

// 4 x 3 inches at the display's 96 dots per inch; the device draws at 150.
constexpr int32_t kPageWidth = 384;
// With the width of 384 this gives 288 x 216 points, rendered as 288 x 216 pixels at 72 dpi.
constexpr int32_t kPageHeight = 288;
// Differs from the display's 96 on purpose of scale: the 384 layout units across the page become
// 384 * 150 / 96 = 600 device units.
constexpr int kDeviceDpi = 150;
// Rendered at the pattern's own scale (one cell pixel a point), then reduced by 3 in each
// direction, so that the half-covering pattern compares as an even grey.
constexpr char kRenderDpi[] = "-r72";
// Divides the rendered 288 x 216 evenly into 96 x 72. A new value also changes the size of the
// pictures to compare with.
constexpr int kReduction = 3;

// One watermark of the table. The name also serves as file name, both for the files made by the
// test and for the stored picture.
struct Picture {
    const char* name;
    WatermarkType type;
    // Not used for a time stamp, whose text is made by TimeStampText().
    const char16_t* text;
    int16_t angle;
    int32_t border;
    int32_t position;
    bool repeat;
    bool transparent;
    int16_t scale;
};
void PrintTo(const Picture& p, std::ostream* out) { *out << p.name; }

// One byte a pixel, row after row from the top, so pixel (x, y) is at y * width + x.
struct Grey {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// A binary PGM ("P5"), as Ghostscript's pgmraw writes it (comment lines allowed in the header).
bool ReadPgm(const std::string& bytes, Grey& picture) {
    // Reading stops right behind the third number, on the one white space character that ends the
    // header. The pixels start at the next byte. Skipping more space there would be wrong, as a
    // pixel may have the value of a space or a line feed.
    size_t at = 0;
    std::vector<int> fields;
    std::string magic;
    while (fields.size() < 3 && at < bytes.size()) {
        if (bytes[at] == '#') {
            // Moves to the end of the comment line; the line feed itself is skipped as white space
            // in the next round.
            at = bytes.find('\n', at);
            if (at == std::string::npos) return false;
        } else if (std::isspace(static_cast<unsigned char>(bytes[at]))) {
            ++at;
        } else {
            size_t end = at;
            while (end < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[end]))) ++end;
            const std::string word = bytes.substr(at, end - at);
            // The first word is the format's mark, the next three are width, height and the
            // largest grey.
            if (magic.empty()) {
                magic = word;
            } else {
                fields.push_back(std::atoi(word.c_str()));
            }
            at = end;
        }
    }
    // A word that is no number reads as 0 and is refused here as a size. A largest grey of 255
    // ensures one byte a pixel. On failure the caller's picture is not touched.
    if (magic != "P5" || fields.size() != 3 || fields[0] <= 0 || fields[1] <= 0 || fields[2] != 255) return false;
    picture.width = fields[0];
    picture.height = fields[1];
    const size_t count = static_cast<size_t>(picture.width) * picture.height;
    // Too few pixels are refused; bytes behind the last one are ignored.
    if (bytes.size() < at + 1 + count) return false;
    picture.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + 1 + count));
    return true;
}

// Every block of kReduction x kReduction pixels becomes its mean.
Grey Reduce(const Grey& picture) {
    Grey small;
    // Whole blocks only: a remainder at the right or bottom edge is dropped, so the inner loops
    // never read outside the picture.
    small.width = picture.width / kReduction;
    small.height = picture.height / kReduction;
    small.pixels.resize(static_cast<size_t>(small.width) * small.height);
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            int sum = 0;
            for (int dy = 0; dy < kReduction; ++dy) {
                for (int dx = 0; dx < kReduction; ++dx) {
                    sum += picture.pixels[static_cast<size_t>(y * kReduction + dy) * picture.width + x * kReduction + dx];
                }
            }
            small.pixels[static_cast<size_t>(y) * small.width + x] =
                static_cast<unsigned char>(sum / (kReduction * kReduction));
        }
    }
    return small;
}

// The same form that ReadPgm takes, so a picture written for review can serve as the expected one.
std::string WritePgm(const Grey& picture) {
    return "P5\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n" +
           std::string(picture.pixels.begin(), picture.pixels.end());
}

class PainterPictures : public KwTest::MachineTest, public ::testing::WithParamInterface<Picture> {
protected:
    // The painter's program for the watermark, in a page whose user space is the device's:
    // device units, origin at the top left, y downwards.
    std::string PageProgram(const Picture& p) {
        KwWmTest::FakeWmMgr settings;
        settings.values["PDLKind"] = "PS";
        DEVMODEW devmode{};
        devmode.dmPrintQuality = kDeviceDpi;
        HDC hdc = CreateCompatibleDC(nullptr);
        // Declared outside the block below, because the drawing objects write into it and its data
        // is read after they are gone.
        CXSpooler buffer;
        EXPECT_TRUE(buffer.Create());
        {
            // The inner block ends the painter, the scope and the device context before the DC is
            // deleted and the buffer is read.
            CPrintDC dc(hdc, &settings, &devmode);
            dc.SetSpooler(&buffer);
            CGraphics scope(&dc);
            CWatermarkPainter painter(&scope, hdc, kPageWidth, kPageHeight, RECT{0, 0, kPageWidth, kPageHeight},
                                      RECT{0, 0, 0, 0});
            WatermarkDesc& desc = painter.Desc();
            desc.type = p.type;
            // The record is filled by hand and not loaded from settings, so the time stamp's text
            // has to be supplied here.
            const std::u16string text = p.type == WM_TYPE_TIMESTAMP ? TimeStampText() : std::u16string(p.text);
            std::copy(text.begin(), text.end(), desc.text);
            const std::u16string bitmap = u"C:\\wm\\logo.bmp";
            std::copy(bitmap.begin(), bitmap.end(), desc.bitmap);
            desc.font.lfHeight = 28;
            desc.font.lfWeight = 700;
            const std::u16string face = u"DejaVu Sans";
            std::copy(face.begin(), face.end(), desc.font.lfFaceName);
            desc.color = 0x0000C0;  // dark red
            desc.density = 80;
            desc.angle = p.angle;
            desc.border = p.border;
            desc.position = p.position;
            desc.scale = p.scale;
            desc.repeatOnWholePage = p.repeat;
            painter.SetTransparent(p.transparent);
            // Only a bitmap has its own way of drawing; a time stamp is drawn as text.
            EXPECT_TRUE(p.type == WM_TYPE_BITMAP ? painter.DrawBitmap() : painter.DrawText());
        }
        DeleteDC(hdc);
        // Points per device unit: 72 / 150 = 0.48.
        const double points = 72.0 / kDeviceDpi;
        std::ostringstream program;
        // PostScript has its origin at the bottom left with y upwards. Moving it up by the page
        // height of 216 points and scaling y by a negative factor gives the top-left origin the
        // painter's output expects.
        program << "%!PS\n<< /PageSize [" << kPageWidth * 72 / 96 << " " << kPageHeight * 72 / 96
                << "] >> setpagedevice\n0 " << kPageHeight * 72 / 96 << " translate " << points << " " << -points
                << " scale\n"
                << buffer.Data() << "\nshowpage\n";
        return program.str();
    }

    // A time stamp at a fixed moment.
    std::u16string TimeStampText() {
        setenv("TZ", "UTC", 1);
        tzset();
        SYSTEMTIME utc{2026, 12, 1, 14, 6, 30, 15, 0};
        // A fixed moment keeps the picture the same on every run. The clock is handed back as soon
        // as the text is made.
        KwPlat::SetClock(&utc);
        WCHAR text[kWmTextUnits] = {};
        FormatWatermarkTime(WatermarkTimeFormatPattern(2), text, kWmTextUnits);  // "%X"
        KwPlat::SetClock(nullptr);
        return text;
    }
};

TEST_P(PainterPictures, GhostscriptDrawsTheReviewedPicture) {
#ifndef KWPF_GHOSTSCRIPT
    GTEST_SKIP() << "Ghostscript is not installed";
#else
    const Picture& p = GetParam();
    // The bitmap cases read this path while the program is made, so the file has to be there
    // before PageProgram runs.
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\wm\\logo.bmp"),
                          KwTest::ReadHostFile(KwTest::ModelPath("KW-MF4500/kwmf4500_logo.bmp")));
    const std::string folder = machine_.Root();
    const std::string ps = folder + "/" + p.name + ".ps";
    const std::string pgm = folder + "/" + p.name + ".pgm";
    KwTest::WriteHostFile(ps, PageProgram(p));
    // Error output is joined to the normal output, so that one pipe catches every message.
    const std::string command = std::string(KWPF_GHOSTSCRIPT) +
                                " -dSAFER -dBATCH -dNOPAUSE -dQUIET -sDEVICE=pgmraw " + kRenderDpi +
                                " -sOutputFile=" + pgm + " " + ps + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string messages;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) messages.append(chunk, n);
    // Waits for Ghostscript to end and gives its exit status. Only after this is the picture
    // complete and ready to be read.
    EXPECT_EQ(pclose(pipe), 0) << messages;
    EXPECT_EQ(messages, "");  // no error and no warning
    Grey full;
    ASSERT_TRUE(ReadPgm(KwTest::ReadHostFile(pgm), full));
    const Grey rendered = Reduce(full);
    // Comes before the expected picture is read, so that a new case can be rendered when it has
    // none yet.
    if (const char* out = std::getenv("KWPF_WM_PICTURES_OUT")) {
        KwTest::WriteHostFile(std::string(out) + "/" + p.name + ".pgm", WritePgm(rendered));
        KwTest::WriteHostFile(std::string(out) + "/" + p.name + ".ps", KwTest::ReadHostFile(ps));
        // Leaves the test here, so the comparison below does not run.
        GTEST_SKIP() << "written for review";
    }
    Grey expected;
    ASSERT_TRUE(ReadPgm(KwTest::ReadHostFile(std::string(KWPF_TEST_DATA_DIR) + "/watermark/pictures/" + p.name +
                                             ".pgm"),
                        expected));
    // The comparison goes by index, which means the same place in both pictures only if the sizes
    // agree.
    ASSERT_EQ(rendered.width, expected.width);
    ASSERT_EQ(rendered.height, expected.height);
    // Glyph and edge rounding may move single pixels; what is drawn where must stay.
    size_t different = 0;
    long long inked = 0;
    for (size_t i = 0; i < rendered.pixels.size(); ++i) {
        // Adds one for each pixel that is off by more than 48 of 255 grey steps.
        different += std::abs(rendered.pixels[i] - expected.pixels[i]) > 48;
        inked += expected.pixels[i] < 200;
    }
    // An empty expected picture would let a blank page pass; more than 20 clearly darkened pixels
    // rule that out.
    EXPECT_GT(inked, 20) << "the reviewed picture shows the watermark";
    // One pixel in a hundred may differ: 96 * 72 = 6912 pixels allow 69.
    EXPECT_LE(different, rendered.pixels.size() / 100) << different << " pixels differ";
#endif
}

// Between them the cases cover the three types, the three borders, turned, transparent and
// repeated drawing, and an enlarged bitmap. Renaming a case means renaming its stored picture as
// well.
INSTANTIATE_TEST_SUITE_P(
    Table, PainterPictures,
    ::testing::Values(Picture{"angled_text", WM_TYPE_TEXT, u"DRAFT", 30, WM_BORDER_OFF, 4, false, false, 100},
                      Picture{"circle_frame", WM_TYPE_TEXT, u"KW", 0, WM_BORDER_CIRCLE, 0, false, false, 100},
                      Picture{"square_time_stamp", WM_TYPE_TIMESTAMP, u"", 10, WM_BORDER_SQUARE, 8, false, false, 100},
                      Picture{"transparent", WM_TYPE_TEXT, u"COPY", 90, WM_BORDER_SQUARE, 4, false, true, 100},
                      Picture{"repeated", WM_TYPE_TEXT, u"KW", 45, WM_BORDER_OFF, 4, true, false, 100},
                      Picture{"bitmap", WM_TYPE_BITMAP, u"", 90, WM_BORDER_OFF, 2, false, false, 200},
                      Picture{"tiled_bitmap", WM_TYPE_BITMAP, u"", 0, WM_BORDER_OFF, 4, true, false, 100}),
    [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

}  // namespace
