// The watermark editor's preview, looked at by pixel and dragged by the scripted user: where the
// paper picture lies for each orientation, the marks of the anchor and offset by position, and
// the offsets a drag stores and shows, in both units and at two display resolutions.
#include <gtest/gtest.h>
#include <kwplat/drag.h>
#include <kwplat/gdi.h>
#include <win/mouseinput.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "controlfixture.h"
#include "watermarktab/wmlist.h"

namespace {

using KwCtlTest::ControlFixture;

const std::string kWmpreviewEditor = "DLG_D026_EditWatermark";
constexpr int kPreview = 41050;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMagenta = 0xFF00FF;

std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

uint32_t SysPixel(int index) {
    const COLORREF c = GetSysColor(index);
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Micrometres to pixels as the preview converts them.
int ToPixels(int v, int dpi) { return static_cast<int>(std::trunc(v * 0.03937008 * dpi / 1000 + 0.5)); }

// Where the A4 paper picture lies in a preview of this client size.
struct Paper {
    int x0, y0, w, h;
};
Paper PlaceA4(const RECT& client, bool landscape) {
    if (!landscape) {
        const int h = client.bottom - 10;
        const int w = 210000 * h / 297000;
        return {(client.right - w) / 2, 5, w, h};
    }
    const int w = client.right - 10;
    const int h = 210000 * w / 297000;
    return {5, (client.bottom - h) / 2, w, h};
}

class WatermarkPreviewTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        list_ = Kwpf::CWaterMarkList::GetInstance(&data_);
        ASSERT_NE(list_, nullptr);
        list_->DeleteAllUser(&data_);
        KwPlat::ClearMessageBoxes();
        ASSERT_EQ(data_.SetOptionString("PaperSize", "A4"), S_OK);
        ASSERT_EQ(data_.SetOptionString("IsNewWatermark", "True"), S_OK);
    }
    void TearDown() override {
        KwPlat::ResetScreenResolution();
        ControlFixture::TearDown();
    }

    // The editor with a text watermark at this position and offset; `act` runs in the shown
    // editor once the settings are in.
    void RunEditor(const char* orientation, const char* position, int horizontal, const std::function<void(HWND)>& act,
                   const char* repeat = "Off") {
        ASSERT_EQ(data_.SetOptionString("Orientation", orientation), S_OK);
        RunDialog(kWmpreviewEditor, {[&](HWND d) {
                                data_.SetOptionString("wmType", "Text");
                                data_.SetOptionW("wmText", u"PREVIEW");
                                data_.SetOptionString("wmPosition", position);
                                data_.SetOptionInt("wmHorizontal", horizontal);
                                data_.SetOptionInt("wmVertical", 0);
                                data_.SetOptionString("wmRepeatOnWholePage", repeat);
                                PostMessageW(d, Kwpf::WM_DSP_REFRESH, 0, 0);
                            },
                            [&](HWND d) { act(d); }, [&](HWND d) { KwPlat::PressCancel(d); }});
    }

    static KwPlat::WindowPicture Render(HWND preview) {
        KwPlat::WindowPicture picture;
        EXPECT_TRUE(KwPlat::RenderWindow(preview, picture));
        return picture;
    }
    static uint32_t At(const KwPlat::WindowPicture& p, int x, int y) {
        return p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)] & 0xFFFFFF;
    }
    static size_t Count(const KwPlat::WindowPicture& p, uint32_t colour) {
        size_t n = 0;
        for (uint32_t pixel : p.pixels) n += (pixel & 0xFFFFFF) == colour;
        return n;
    }
    int Int(const char* feature) {
        int value = 0;
        data_.GetOptionInt(feature, value);
        return value;
    }

    Kwpf::CWaterMarkList* list_ = nullptr;
};

TEST_F(WatermarkPreviewTest, ThePaperLiesByOrientationOverAFivePixelShadow) {
    for (const char* orientation : {"Portrait", "Landscape"}) {
        SCOPED_TRACE(orientation);
        const bool landscape = std::string(orientation) == "Landscape";
        RunEditor(orientation, "Center", 0, [&](HWND d) {
            HWND preview = GetDlgItem(d, kPreview);
            ASSERT_NE(preview, nullptr);
            ASSERT_TRUE(IsWindowVisible(preview));
            RECT client{};
            GetClientRect(preview, &client);
            const Paper p = PlaceA4(client, landscape);
            ASSERT_GT(p.w, 20);
            const KwPlat::WindowPicture picture = Render(preview);
            ASSERT_EQ(picture.width, client.right);
            // The paper's corners are white; the shadow shows 5 pixels right of and below it.
            EXPECT_EQ(At(picture, p.x0 + 1, p.y0 + 1), kWhite);
            EXPECT_EQ(At(picture, p.x0 + p.w - 1, p.y0 + p.h - 1), kWhite);
            EXPECT_EQ(At(picture, p.x0 + p.w + 2, p.y0 + p.h + 2), SysPixel(COLOR_BTNSHADOW));
            EXPECT_EQ(At(picture, p.x0 + p.w + 2, p.y0 + 2), At(picture, 0, 0)) << "no shadow above its offset";
            // No frame in the editor, no marks without an offset.
            EXPECT_EQ(Count(picture, kMagenta), 0u);
            // The watermark is drawn on the paper.
            size_t inked = 0;
            for (int y = p.y0 + 1; y < p.y0 + p.h - 1; ++y) {
                for (int x = p.x0 + 1; x < p.x0 + p.w - 1; ++x) inked += At(picture, x, y) != kWhite;
            }
            EXPECT_GT(inked, 10u);
        });
    }
}

struct MarkCase {
    const char* position;
    int horizontal;
    bool rectangle;  // the dashed outline
    char anchor;     // where the anchor circle lies on the content area: 'L' top left, 'T' top
                     // middle, 'R' bottom right; 0 for no circles
};

// A mark's colour, as the reduced canvas shows it: a thin magenta line fades towards white, but
// red and blue stay above green (the watermark itself is grey).
bool IsMarkColour(uint32_t pixel) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r > g + 12 && b > g + 12;
}

TEST_F(WatermarkPreviewTest, MarksShowTheAnchorAndTheOffsetByPosition) {
    const MarkCase cases[] = {
        {"Center", 0, false, 0},
        {"Center", 100, true, 0},
        {"LeftTop", 100, true, 'L'},
        {"RightBottom", -100, true, 'R'},
        {"Top", 100, true, 'T'},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " " + std::to_string(c.horizontal));
        RunEditor("Portrait", c.position, c.horizontal, [&](HWND d) {
            HWND preview = GetDlgItem(d, kPreview);
            RECT client{};
            GetClientRect(preview, &client);
            const Paper p = PlaceA4(client, false);
            const KwPlat::WindowPicture picture = Render(preview);
            size_t marked = 0;
            for (uint32_t pixel : picture.pixels) marked += IsMarkColour(pixel);
            // The one-pixel dashed outline may vanish in the reduction; without an offset nothing is marked.
            if (!c.rectangle) { EXPECT_EQ(marked, 0u); }
            // The anchor's circle: near the content area's corner (or top middle) of the position.
            const int inset = 4;
            const int ax = c.anchor == 'L' ? p.x0 + inset : c.anchor == 'R' ? p.x0 + p.w - inset : p.x0 + p.w / 2;
            const int ay = c.anchor == 'R' ? p.y0 + p.h - inset : p.y0 + inset;
            bool circle = false;
            for (int y = ay - 4; y <= ay + 4; ++y) {
                for (int x = ax - 4; x <= ax + 4; ++x) circle = circle || IsMarkColour(At(picture, x, y));
            }
            EXPECT_EQ(circle, c.anchor != 0);
        });
    }
}

struct DragCase {
    const char* title;
    int dpi;
    const char* units;
    int qx, qy;  // where the drag ends, from the paper picture's centre (right, up)
};

// The offset box's text: whole millimetres, or inches to a tenth.
std::u16string Shown(float mm, const char* units) {
    char text[20] = {};
    const bool inches = std::string(units) == "Inches";
    std::snprintf(text, sizeof text, inches ? "%.1f" : "%.0f", static_cast<double>(inches ? mm * 0.03937008f : mm));
    return Wide(text);
}

TEST_F(WatermarkPreviewTest, ADragStoresWholeMillimetresAndShowsThemInTheUnit) {
    const DragCase cases[] = {
        {"right, millimetres", 96, "Millimeter", 8, 0},
        {"right, inches", 96, "Inches", 8, 0},
        {"left and up", 96, "Millimeter", -8, 8},
        {"right at 120 dpi", 120, "Millimeter", 8, 0},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(KwPlat::SetScreenResolution(c.dpi, c.dpi));
        int expectedX = 0, expectedY = 0;
        std::u16string shownX, shownY, wantedX, wantedY;
        RunEditor("Portrait", "Center", 0, [&](HWND d) {
            // The editor shows its offsets in the unit it was opened with: the unit is chosen now.
            ASSERT_EQ(data_.SetOptionString("Units", c.units), S_OK);
            HWND preview = GetDlgItem(d, kPreview);
            RECT client{};
            GetClientRect(preview, &client);
            const Paper p = PlaceA4(client, false);
            const int cx = p.x0 + p.w / 2, cy = p.y0 + p.h / 2;
            // The canvas offsets the preview's conversion gives for this cursor.
            const int iw = ToPixels(205005, c.dpi) - ToPixels(4995, c.dpi);
            const int ih = ToPixels(292005, c.dpi) - ToPixels(4995, c.dpi);
            const int canvasX = static_cast<int>(std::trunc(static_cast<double>(c.qx * iw / p.w) + 0.5));
            const int canvasY = static_cast<int>(std::trunc(static_cast<double>(c.qy * ih / p.h) + 0.5));
            const float mmX = static_cast<float>(canvasX) / 0.03937008f / static_cast<float>(c.dpi);
            const float mmY = static_cast<float>(canvasY) / 0.03937008f / static_cast<float>(c.dpi);
            expectedX = static_cast<int>(std::lround(mmX)) * 10;
            expectedY = static_cast<int>(std::lround(mmY)) * 10;
            wantedX = Shown(mmX, c.units);
            wantedY = Shown(mmY, c.units);
            ASSERT_TRUE(KwPlat::BeginDrag(preview, cx, cy));
            ASSERT_TRUE(KwPlat::DragTo(preview, cx + c.qx, cy - c.qy));
            shownX = Text(d, 41038);
            shownY = Text(d, 41040);
            ASSERT_TRUE(KwPlat::EndDrag(preview, cx + c.qx, cy - c.qy));
            EXPECT_EQ(GetCapture(), nullptr) << "the release lets the mouse go";
        });
        EXPECT_NE(expectedX, 0);
        EXPECT_EQ(Int("wmHorizontal"), expectedX);
        EXPECT_EQ(Int("wmVertical"), expectedY);
        EXPECT_EQ(shownX, wantedX);
        EXPECT_EQ(shownY, wantedY);
        EXPECT_EQ(expectedX % 10, 0) << "a drag gives whole millimetres";
    }
}

TEST_F(WatermarkPreviewTest, NoDragStartsOutsideThePaperOrForAWatermarkOverTheWholePage) {
    struct Case {
        const char* title;
        const char* repeat;
        bool outside;
    } cases[] = {{"press outside the paper", "Off", true}, {"repeated over the page", "On", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        RunEditor(
            "Portrait", "Center", 0,
            [&](HWND d) {
                HWND preview = GetDlgItem(d, kPreview);
                RECT client{};
                GetClientRect(preview, &client);
                const Paper p = PlaceA4(client, false);
                const int cx = p.x0 + p.w / 2, cy = p.y0 + p.h / 2;
                ASSERT_TRUE(KwPlat::BeginDrag(preview, c.outside ? 1 : cx, c.outside ? 1 : cy));
                KwPlat::DragTo(preview, cx + 30, cy - 30);
                KwPlat::EndDrag(preview, cx + 30, cy - 30);
            },
            c.repeat);
        EXPECT_EQ(Int("wmHorizontal"), 0);
        EXPECT_EQ(Int("wmVertical"), 0);
    }
}

}  // namespace
