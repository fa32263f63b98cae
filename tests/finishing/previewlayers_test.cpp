// The finishing preview's state read from the settings and the layers chosen for a state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "finishing/finishingpreview.h"

namespace KwFinTest {
namespace {

using Kwpf::CBitmapLayer;
using Kwpf::FinishingPreviewState;
using Settings = std::map<std::string, std::string>;

// Portrait, one page a sheet, one-sided, colour, nothing else set.
FinishingPreviewState Plain() {
    FinishingPreviewState s;
    std::memset(&s, 0, sizeof(s));
    s.orientation = 1;
    s.sheetOrientation = 1;
    s.duplex = 1;
    s.nup = 1;
    s.imageOrder = 3;
    s.posterMode = 514;
    s.bannerSheet = 2;
    return s;
}

std::string Text(const std::vector<CBitmapLayer>& layers) {
    std::string text;
    for (const CBitmapLayer& l : layers) {
        text += std::to_string(l.id) + "@" + std::to_string(l.x) + "," + std::to_string(l.y) + "/" +
                std::to_string(l.shown) + " ";
    }
    return text;
}

struct LayerCase {
    const char* name;
    std::function<void(FinishingPreviewState&)> change;
    const char* pdl;
    bool result;
    const char* layers;
};

class Layers : public ::testing::TestWithParam<LayerCase> {};

TEST_P(Layers, AsReviewed) {
    const LayerCase& c = GetParam();
    FinishingPreviewState state = Plain();
    if (c.change) c.change(state);
    std::vector<CBitmapLayer> layers;
    EXPECT_EQ(Kwpf::BuildFinishingLayers(state, c.pdl, layers), c.result);
    EXPECT_EQ(Text(layers), c.layers);
}

// Rows: sheet, page images, colour page images, ..., then the icons of the left strip.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layers,
    ::testing::Values(
        LayerCase{"Plain", nullptr, "PS", true,
                  "23301@95,15/1 24300@79,7/1 24480@79,7/1 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"MonochromeDropsColourPages", [](auto& s) { s.monochrome = 1; }, "PS", true,
                  "23301@95,15/1 24300@79,7/1 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"LandscapeRotated",
                  [](auto& s) {
                      s.orientation = 2;
                      s.sheetOrientation = 2;
                      s.imageRotation = 1;
                      s.collate = 1;
                  },
                  "PS", true, "23302@87,27/1 24303@79,7/1 24483@79,7/1 24162@2,0/2 24166@2,32/2 "},
        LayerCase{"FourUpConverseVertical",
                  [](auto& s) {
                      s.nup = 4;
                      s.imageOrder = 6;
                      s.nupOrientation = 2;
                  },
                  "PS", true,
                  // pages 0 O0 I3 N1 R0 = 14, colour start 1 O0 N1 R0 = 10: each row its picture
                  "23301@95,15/1 24344@79,7/1 24500@79,7/1 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"ThirtyTwoUpAddsTheFrame", [](auto& s) { s.nup = 32; s.monochrome = 1; }, "PS", true,
                  "23301@95,15/1 24470@79,7/1 24540@79,7/1 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"LongEdgeDuplexWithStaple",
                  [](auto& s) {
                      s.duplex = 2;
                      s.stapleCode = 4;
                      s.monochrome = 1;
                  },
                  "PS", true,
                  // duplex O0 D1 R0 = 2; binding mark (0) S0 D1 = 1; staple 4 -> 3, S0 -> 6: one
                  // staple at the portrait sheet's top right corner
                  "23301@95,15/1 24300@79,7/1 24582@79,7/2 23797@95,7/2 23804@134,18/3 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"ShortEdgeDuplexTwoUp",
                  [](auto& s) {
                      s.duplex = 3;
                      s.nup = 2;
                      s.imageOrder = 2;
                      s.sheetOrientation = 2;
                  },
                  "PS", true,
                  // pages O0 I1 N0 R0 = 4; duplex (0 + 5) O0 D0 N0 R0 = 80
                  "23302@87,27/1 24314@79,7/1 24490@79,7/1 24680@79,7/2 25020@79,7/2 23802@176,19/2 24157@2,0/2 "
                  "24165@2,32/2 "},
        LayerCase{"NinePunchThreeHoles",
                  [](auto& s) {
                      s.nup = 9;
                      s.punchCode = 3;
                      s.punchHoles = 2;
                      s.monochrome = 1;
                  },
                  // punch 3 -> 2, three holes 2, S0: (2 x 3 + 2) x 2 = 16, three holes down the
                  // right edge of the portrait sheet
                  "PS", true, "23301@95,15/1 24430@79,7/1 23827@135,27/3 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"TwoUpWithoutItsOrderFails",
                  [](auto& s) {
                      s.nup = 2;
                      s.imageOrder = 0;
                      s.monochrome = 1;
                  },
                  "PS", true, "23301@95,15/1 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"PerfectBindingHidesPages",
                  [](auto& s) {
                      s.perfectBinding = 1;
                      s.bindingPosition = 1;
                      s.coverPrinting = 3;
                      s.stapleCode = 4;
                      s.duplex = 2;
                  },
                  "PS", true, "28702@83,27/1 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"PosterTwoByTwoWithCropMarks",
                  [](auto& s) {
                      s.pageLayout = 1;
                      s.posterCropMarks = 1;
                  },
                  // poster 1 O0 mode 1 R0 = 18; crop marks O0 mode 1 = 1
                  "PS", true, "25278@79,7/1 25301@79,7/3 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"PosterOneByThreeDrawsTheStrip",
                  [](auto& s) {
                      s.pageLayout = 1;
                      s.posterMode = 259;
                      s.monochrome = 1;
                  },
                  "PS", true, "23301@95,15/1 24300@79,7/1 25310@79,7/1 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"BookletFoldAndStaple",
                  [](auto& s) {
                      s.pageLayout = 2;
                      s.foldAndStaple = 1;
                      s.monochrome = 1;
                  },
                  "PS", true, "25340@79,7/1 25350@79,7/1 25530@79,7/3 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"BookletSubsetsOnZrnTwoUpAreShifted",
                  [](auto& s) {
                      s.pageLayout = 2;
                      s.subsets = 2;
                      s.nup = 2;
                      s.imageOrder = 1;
                      s.monochrome = 1;
                  },
                  "ZRN", true,
                  // P = 1 (2-up portrait), Z = 0, B = 0: x by entry 2 (+29), y by entry 6 (+35);
                  // booklet image 1 P1 B0 = 6, booklet pages 1 Z0 B0 R0 = 8
                  "25346@108,42/1 25358@108,42/1 25346@79,7/1 25358@79,7/1 25430@79,7/1 24157@2,0/2 "
                  "24165@2,32/2 "},
        LayerCase{"Icons",
                  [](auto& s) {
                      s.monochrome = 1;
                      s.transparencySeparators = 1;
                      s.transparencyPrint = 1;
                      s.frontCover = 1;
                      s.headerFooter = 1;
                      s.formOverlay = 1;
                      s.mixedSize = 1;
                      s.foldCode = 3;
                      s.foldOutside = 1;
                  },
                  "PS", true,
                  // special pages 2,0,0,2,0 -> 52; overlays 5; folding code 3 -> 2, outside -> 5
                  "23301@95,15/1 24300@79,7/1 24157@2,0/2 24165@2,32/2 24225@2,64/1 24171@2,96/2 24245@36,0/2 "
                  "24252@36,32/2 "},
        LayerCase{"FoldCodeOutsideTheListFails", [](auto& s) { s.foldCode = 7; s.monochrome = 1; }, "PS", false,
                  "23301@95,15/1 24300@79,7/1 24157@2,0/2 24165@2,32/2 "}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

// ---- staple and punch marks ---------------------------------------------------------------------

// The sheets the marks sit on: portrait 23301 at 95,15 (48 x 66), landscape 23302 at 87,27.
struct Sheet {
    int x, y, w, h;
};
constexpr Sheet kPortrait{95, 15, 48, 66}, kLandscape{87, 27, 66, 48};

enum Side { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kFold = 16 };

// The edges of the sheet near which the middle of a mark lies; the fold for one in the middle.
int SidesOf(const RECT& mark, const Sheet& sheet) {
    const int cx = (mark.left + mark.right) / 2 - sheet.x, cy = (mark.top + mark.bottom) / 2 - sheet.y;
    int sides = 0;
    if (cx < sheet.w / 4) sides |= kLeft;
    if (cx > sheet.w * 3 / 4) sides |= kRight;
    if (cy < sheet.h / 4) sides |= kTop;
    if (cy > sheet.h * 3 / 4) sides |= kBottom;
    return sides == 0 ? kFold : sides;
}

// The layers of kind 3 (marks) of a portrait or landscape sheet with one staple or punch code.
std::vector<CBitmapLayer> Marks(bool landscape, int staple, int punch, int holes) {
    FinishingPreviewState state = Plain();
    state.orientation = landscape ? 2 : 1;
    state.sheetOrientation = landscape ? 2 : 1;
    state.stapleCode = static_cast<uint16_t>(staple);
    state.punchCode = static_cast<uint16_t>(punch);
    state.punchHoles = static_cast<uint8_t>(holes);
    std::vector<CBitmapLayer> layers, marks;
    Kwpf::BuildFinishingLayers(state, "PS", layers);
    for (const CBitmapLayer& l : layers) {
        if (l.shown == 3) marks.push_back(l);
    }
    return marks;
}

// The marks' places with the sizes of their pictures in the sample's finishing library.
class MarkPlaces : public KwCtlTest::ControlFixture {
protected:
    RECT Covered(const CBitmapLayer& mark) {
        std::vector<std::string> values;
        EXPECT_EQ(data_.GetFeatureAttributeList("FinishingPreview", "*Bitmap:", values), S_OK);
        const std::string& list = values.empty() ? std::string() : values.front();
        HMODULE module = data_.FindResourceModule(std::u16string(list.begin(), list.end()), static_cast<UINT>(mark.id),
                                                  RT_BITMAP);
        HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(mark.id), IMAGE_BITMAP, 0, 0, 0));
        BITMAP info{};
        EXPECT_NE(bitmap, nullptr) << mark.id;
        GetObjectW(bitmap, sizeof(info), &info);
        DeleteObject(bitmap);
        return RECT{mark.x, mark.y, mark.x + info.bmWidth, mark.y + info.bmHeight};
    }
};

// Every staple position is drawn with a staple picture at its edge of the sheet; four staples go
// along a long edge only (none on the other sheet), and look unlike two.
TEST_F(MarkPlaces, EachStaplePositionAtItsEdge) {
    const struct {
        int code;
        int portrait;   // the sides of the mark on a portrait sheet, 0: no mark
        int landscape;
    } cases[] = {
        {1, kLeft, kLeft},
        {2, kLeft | kTop, kLeft | kTop},
        {3, kTop, kTop},
        {4, kRight | kTop, kRight | kTop},
        {5, kRight, kRight},
        {6, kRight | kBottom, kRight | kBottom},
        {7, kBottom, kBottom},
        {8, kLeft | kBottom, kLeft | kBottom},
        {9, kLeft | kTop, kLeft | kTop},  // mixed sizes, one staple
        {10, kLeft, kLeft},               // mixed sizes, two staples
        {11, kFold, kFold},
        {12, kLeft, 0},
        {13, 0, kTop},
        {14, kRight, 0},
        {15, 0, kBottom},
    };
    for (const auto& c : cases) {
        for (const bool landscape : {false, true}) {
            SCOPED_TRACE(testing::Message() << "staple " << c.code << (landscape ? " landscape" : " portrait"));
            const std::vector<CBitmapLayer> marks = Marks(landscape, c.code, 0, 0);
            const int sides = landscape ? c.landscape : c.portrait;
            if (sides == 0) {
                EXPECT_TRUE(marks.empty());
                continue;
            }
            ASSERT_EQ(marks.size(), 1u);
            EXPECT_GE(marks[0].id, 23804);
            EXPECT_LE(marks[0].id, 23821) << "a staple picture";
            EXPECT_EQ(SidesOf(Covered(marks[0]), landscape ? kLandscape : kPortrait), sides);
        }
    }
    EXPECT_NE(Marks(false, 12, 0, 0)[0].id, Marks(false, 1, 0, 0)[0].id) << "four staples are not two";
    EXPECT_NE(Marks(true, 13, 0, 0)[0].id, Marks(true, 3, 0, 0)[0].id);
}

// Every punch position is drawn with a punch picture at its edge; the number of holes changes
// the picture.
TEST_F(MarkPlaces, EachPunchPositionAtItsEdgeWithItsHoles) {
    const int sides[] = {0, kLeft, kTop, kRight, kBottom};
    for (int code = 1; code <= 4; ++code) {
        for (const bool landscape : {false, true}) {
            std::vector<int> pictures;
            for (int holes = 0; holes < 3; ++holes) {
                SCOPED_TRACE(testing::Message() << "punch " << code << " holes " << holes << (landscape ? " landscape" : ""));
                const std::vector<CBitmapLayer> marks = Marks(landscape, 0, code, holes);
                ASSERT_EQ(marks.size(), 1u);
                EXPECT_GE(marks[0].id, 23822);
                EXPECT_LE(marks[0].id, 23833) << "a punch picture";
                EXPECT_EQ(SidesOf(Covered(marks[0]), landscape ? kLandscape : kPortrait), sides[code]);
                pictures.push_back(marks[0].id);
            }
            EXPECT_TRUE(pictures[0] != pictures[1] && pictures[1] != pictures[2] && pictures[0] != pictures[2]);
        }
    }
}

// The rows of a group are pictures of their own: the orders and turns of the pages do not look
// alike.
TEST(PageImages, EachOrderAndTurnHasItsPicture) {
    std::vector<int> seen;
    for (const int order : {3, 4, 5, 6}) {
        for (const int rotation : {0, 3}) {
            FinishingPreviewState state = Plain();
            state.nup = 4;
            state.monochrome = 1;
            state.imageOrder = static_cast<uint16_t>(order);
            state.imageRotation = static_cast<uint8_t>(rotation);
            std::vector<CBitmapLayer> layers;
            ASSERT_TRUE(Kwpf::BuildFinishingLayers(state, "PS", layers));
            ASSERT_GE(layers.size(), 2u);
            seen.push_back(layers[1].id);
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

// ---- the state from the settings ---------------------------------------------------------------

class PreviewState : public KwCtlTest::ControlFixture {
protected:
    FinishingPreviewState Read(const Settings& settings) {
        for (const auto& [feature, value] : settings) {
            EXPECT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
        FinishingPreviewState state;
        EXPECT_TRUE(Kwpf::ReadFinishingPreviewState(&data_, state));
        return state;
    }
};

TEST_F(PreviewState, ReadsTheSettings) {
    FinishingPreviewState s = Read({{"MultipleUp", "6Up"}, {"ImageOrder", "Converse_Vert"}, {"Duplex", "DuplexShortEdge"},
                                    {"ColorSwitch", "Mono"}, {"PosterMode", "1x3"}, {"Divide", "AutoSubsets"},
                                    {"PunchHoleInMenu", "4Hole"}, {"BookletFinishing", "FoldAndStaple"},
                                    {"EnablePerfectBinding", "False"}, {"BindingPosition", "TopBind"}});
    EXPECT_EQ(s.nup, 32) << "an N-up outside the list counts as 32-up";
    EXPECT_EQ(s.imageOrder, 6);
    EXPECT_EQ(s.duplex, 3);
    EXPECT_EQ(s.monochrome, 1);
    EXPECT_EQ(s.posterMode, 259);
    EXPECT_EQ(s.subsets, 1);
    EXPECT_EQ(s.punchHoles, 1);
    EXPECT_EQ(s.foldAndStaple, 1u);
    EXPECT_EQ(s.bindingPosition, 0) << "the binding position counts only with perfect binding";

    s = Read({{"MultipleUp", "2Up"}, {"ImageOrder", "Converse_Horz"}, {"EnablePerfectBinding", "True"},
              {"CoverPaperPrintingOptions", "BackOnly"}, {"HFUserNameToPrint", "On"}});
    EXPECT_EQ(s.nup, 2);
    EXPECT_EQ(s.imageOrder, 2);
    EXPECT_EQ(s.perfectBinding, 1u);
    EXPECT_EQ(s.bindingPosition, 1);
    EXPECT_EQ(s.coverPrinting, 2);
    EXPECT_EQ(s.headerFooter, 1u);
}

TEST_F(PreviewState, SameSettingsSameBytes) {
    const FinishingPreviewState a = Read({});
    const FinishingPreviewState b = Read({});
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
    const FinishingPreviewState c = Read({{"Collate", "On"}});
    const FinishingPreviewState d = Read({{"Collate", "Off"}});
    EXPECT_NE(std::memcmp(&c, &d, sizeof(c)), 0);
}

}  // namespace
}  // namespace KwFinTest
