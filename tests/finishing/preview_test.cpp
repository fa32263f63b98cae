// The finishing preview in a dialog: the picture over its background pattern, the colour key
// showing the pattern, a redraw only when the preview's settings change, and the icons' tips.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>
#include <kwplat/user.h>
#include <win/commctrl.h>
#include <win/metrics.h>
#include <win/window.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "controlfixture.h"
#include "narrow.h"

namespace KwFinTest {
namespace {

// The tests open a dialog that holds the finishing preview and examine it in two ways: they render
// the whole dialog and read pixels at positions in the preview, or they ask the tooltip window for
// a tool's text and rectangle. Settings are written before the dialog opens, starting from a plain
// set. The steps given to RunDialog run while the window exists, leave their findings in locals,
// and the last one presses Cancel. Windows must be queried inside a step, since their handles are
// of no use afterwards.
constexpr int kPreview = 4941, kCollate = 4943;
const std::string kDialog = "DLG_D060_TransparencySeparators";

class PreviewDialog : public KwCtlTest::ControlFixture {
protected:
    // On a refused setting the message names the feature and value; the rest of the map is then
    // skipped, though the calling test continues.
    void Apply(const std::map<std::string, std::string>& settings) {
        for (const auto& [feature, value] : settings) {
            ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
    }
    // The colour at (x, y) of the preview's client area in the dialog's picture.
    static COLORREF At(HWND dlg, const KwPlat::WindowPicture& picture, int x, int y) {
        HWND preview = GetDlgItem(dlg, kPreview);
        RECT dialog{}, item{};
        GetWindowRect(dlg, &dialog);
        GetWindowRect(preview, &item);
        POINT client{0, 0};
        // The rendered picture begins at the dialog's outer corner, frame included, so the client
        // origin goes through screen coordinates. With the client origin at (130, 90) on screen
        // and the dialog at (100, 50), the point (10, 40) is picture pixel (40, 80).
        ClientToScreen(preview, &client);
        const int px = client.x - dialog.left + x, py = client.y - dialog.top + y;
        // A point outside the picture must not index the pixel array. CLR_INVALID equals no value
        // RGB can make, so a comparison with an expected colour fails.
        if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return CLR_INVALID;
        const uint32_t v = picture.pixels[static_cast<size_t>(py) * picture.width + px];
        // The picture keeps red in bits 16 to 23 and blue lowest, while COLORREF has red lowest.
        // Pixel 0x00FF8000 becomes RGB(255, 128, 0), which is 0x000080FF.
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
};

// The tooltip window of the dialog and the text and rectangle of one of its tools.
HWND FindToolTip() {
    // A tooltip is a top-level popup, not a child of the dialog, so GetDlgItem would not find it.
    // The walk goes through the desktop's children and takes the first window of the tooltip
    // class.
    for (HWND top = GetWindow(GetDesktopWindow(), GW_CHILD); top; top = GetWindow(top, GW_HWNDNEXT)) {
        WCHAR name[64] = {};
        GetClassNameW(top, name, 64);
        if (std::u16string(name) == u"tooltips_class32") return top;
    }
    return nullptr;
}

struct Tip {
    RECT rect{};
    std::u16string text;
};

// A tool is identified by its owner window together with its id, here 23300 plus the tool number.
// The rectangle is copied only when the tooltip knows the tool; otherwise it stays all zero.
Tip ToolOf(HWND tooltip, HWND dialog, int i) {
    WCHAR text[256] = {};
    TOOLINFOW info{};
    // The common controls use the size to tell which layout of the structure they were given, so
    // it must be set before the message is sent.
    info.cbSize = sizeof(info);
    info.hwnd = dialog;
    info.uId = 23300 + i;
    info.lpszText = text;
    Tip tip;
    if (SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) tip.rect = info.rect;
    // The first message fills in the structure, so the text pointer is aimed at the buffer again
    // before the text is fetched.
    info.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&info));
    tip.text = text;
    return tip;
}

// Spelled out in full so that the tests do not depend on the sample's defaults. Collate is On,
// which makes the click in the redraw test turn it Off.
const std::map<std::string, std::string> kPlain = {
    {"Orientation", "Portrait"}, {"MultipleUp", "None"},        {"Duplex", "None"},
    {"Collate", "On"},           {"ImageRotation", "Off"},      {"OHPInsertEnabled", "Off"},
    {"FoldingType", "Off"},      {"ZFoldHalfSheet", "Off"},     {"EnableMixSizePrint", "False"},
    {"StapleInMenu", "Off"},     {"PunchHoleInMenu", "None"},   {"PageLayout", "None"},
    {"EnablePerfectBinding", "False"}};

// Magenta never shows: where the canvas keeps the colour key the background pattern shows.
TEST_F(PreviewDialog, ColourKeyShowsThePattern) {
    Apply(kPlain);
    KwPlat::WindowPicture picture;
    RECT client{};
    HWND dialog = nullptr;
    RunDialog(kDialog, {[&](HWND dlg) {
                  dialog = dlg;
                  ASSERT_TRUE(KwPlat::RenderWindow(dlg, picture));
                  GetClientRect(GetDlgItem(dlg, kPreview), &client);
                  // This point lies right of and below the sheet, where only the background shows.
                  // The pattern mixes grey and white pixels, so either colour is right.
                  const COLORREF empty = At(dlg, picture, 190, 120);
                  EXPECT_TRUE(empty == RGB(0xC0, 0xC0, 0xC0) || empty == RGB(0xFF, 0xFF, 0xFF)) << std::hex << empty;
                  // The portrait sheet is drawn at (95, 15) and is 48 by 66 pixels, so x = 95 is
                  // its left edge and (130, 60) lies within it.
                  EXPECT_EQ(At(dlg, picture, 95, 40), RGB(0, 0, 0)) << "the sheet's frame";
                  EXPECT_EQ(At(dlg, picture, 130, 60), RGB(0xFF, 0xFF, 0xFF)) << "inside the sheet";
                  int magenta = 0;
                  for (int y = 0; y < client.bottom; ++y) {
                      for (int x = 0; x < client.right; ++x) {
                          if (At(dlg, picture, x, y) == RGB(0xFF, 0, 0xFF)) ++magenta;
                      }
                  }
                  EXPECT_EQ(magenta, 0);
                  KwPlat::PressCancel(dlg);
              }});
    ASSERT_NE(dialog, nullptr);
    // The rectangle is all zero until the step fills it, and an empty one would let the magenta
    // loop pass without looking at a pixel.
    EXPECT_GE(client.right, 190);
    EXPECT_GE(client.bottom, 125);
}

// Collating changes the preview's icon; the picture is drawn again after the click.
TEST_F(PreviewDialog, ACoveredSettingRedraws) {
    Apply(kPlain);
    COLORREF before = 0, after = 0;
    RunDialog(kDialog, {[&](HWND dlg) {
                            KwPlat::WindowPicture picture;
                            KwPlat::RenderWindow(dlg, picture);
                            // The collate icon covers 32 by 32 pixels from (2, 32), so (10, 40) is
                            // inside it.
                            before = At(dlg, picture, 10, 40);
                            // The click ends the first step, and the second step renders a new
                            // picture; one taken earlier would still show the old icon.
                            KwPlat::Click(GetDlgItem(dlg, kCollate));
                        },
                        [&](HWND dlg) {
                            KwPlat::WindowPicture picture;
                            KwPlat::RenderWindow(dlg, picture);
                            after = At(dlg, picture, 10, 40);
                            KwPlat::PressCancel(dlg);
                        }});
    EXPECT_EQ(Setting("Collate"), "Off");
    EXPECT_NE(before, after) << "the collate icon follows the setting";
}

// The settings are laid over kPlain, and tool is the number of an icon place, counted from 0.
struct TipCase {
    const char* name;
    std::map<std::string, std::string> settings;
    int tool;
    const char* text;  // empty: silent, with an empty rectangle
};

class PreviewTips : public PreviewDialog, public ::testing::WithParamInterface<TipCase> {};

TEST_P(PreviewTips, TextAndPlace) {
    const TipCase& c = GetParam();
    Apply(kPlain);
    Apply(c.settings);
    Tip tip;
    RECT picture{};
    RunDialog(kDialog, {[&](HWND dlg) {
                  HWND tooltip = FindToolTip();
                  ASSERT_NE(tooltip, nullptr);
                  tip = ToolOf(tooltip, dlg, c.tool);
                  GetWindowRect(GetDlgItem(dlg, kPreview), &picture);
                  // Tool rectangles are in the dialog's client coordinates, whereas GetWindowRect
                  // answers in screen coordinates. Only the top left corner is needed, so the
                  // other two fields are set to zero.
                  POINT corner{picture.left, picture.top};
                  ScreenToClient(dlg, &corner);
                  picture = RECT{corner.x, corner.y, 0, 0};
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(Narrow(tip.text), c.text);
    if (*c.text == 0) {
        EXPECT_TRUE(tip.rect.left == 0 && tip.rect.top == 0 && tip.rect.right == 0 && tip.rect.bottom == 0);
    } else {
        // The icons stand in columns of four, filled downwards, with columns 34 pixels apart and
        // rows 32. Tool 5 is in column 1, row 1, which gives x = 2 + 34 = 36 and y = 32.
        const int x = 2 + 34 * (c.tool / 4), y = 32 * (c.tool % 4);
        EXPECT_EQ(tip.rect.left, picture.left + x);
        EXPECT_EQ(tip.rect.top, picture.top + y);
        EXPECT_EQ(tip.rect.right - tip.rect.left, 32);
        EXPECT_EQ(tip.rect.bottom - tip.rect.top, 32);
    }
}

// The two cases for tool 4 belong together: a staple alone leaves the tip silent, and with mixed
// sizes on the tip names the staple first and mixed sizes on a second line.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewTips,
    ::testing::Values(
        TipCase{"Orientation", {}, 0, "Orientation: Portrait"},
        TipCase{"OrientationRotated", {{"ImageRotation", "All"}}, 0, "Orientation: Portrait\nImage Rotation: All"},
        TipCase{"Collate", {}, 1, "Collate: Collated"},
        // The sample has no banner sheet setting: it would add a job-header item of its own.
        TipCase{"SpecialPages", {{"OHPInsertEnabled", "On"}}, 2, "Transparency Separators: On"},
        TipCase{"NoOverlays", {}, 3, ""},
        TipCase{"FormOverlay", {{"FormOverlay", "On"}}, 3, "Form Overlay: On"},
        TipCase{"MixedSizeOff", {{"StapleInMenu", "Staple1"}}, 4, ""},
        TipCase{"MixedSize", {{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}}, 4,
                "Staple: 1 Staple\nMixed-Size Originals: On"},
        TipCase{"ZFold", {{"ZFoldHalfSheet", "On"}}, 5, "Z-Fold Half Sheet: On"}),
    [](const ::testing::TestParamInfo<TipCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace KwFinTest
