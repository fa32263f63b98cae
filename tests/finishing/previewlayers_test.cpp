// The finishing preview's state read from the settings and the layers chosen for a state.
#include <gtest/gtest.h>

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
                  // pages 0 O0 I3 N1 R0 = 14, colour start 1 O0 N1 R0 = 10: pictures 14 and 10 mod 4
                  "23301@95,15/1 24332@79,7/1 24492@79,7/1 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"ThirtyTwoUpAddsTheFrame", [](auto& s) { s.nup = 32; s.monochrome = 1; }, "PS", true,
                  "23301@95,15/1 24470@79,7/1 24540@79,7/1 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"LongEdgeDuplexWithStaple",
                  [](auto& s) {
                      s.duplex = 2;
                      s.stapleCode = 4;
                      s.monochrome = 1;
                  },
                  "PS", true,
                  // duplex O0 D1 R0 = 2; binding mark (0) S0 D1 = 1; staple 4 -> 3, S0 -> 6
                  "23301@95,15/1 24300@79,7/1 24582@79,7/2 23797@95,7/2 23810@79,7/3 24157@2,0/2 24165@2,32/2 "},
        LayerCase{"ShortEdgeDuplexTwoUp",
                  [](auto& s) {
                      s.duplex = 3;
                      s.nup = 2;
                      s.imageOrder = 2;
                      s.sheetOrientation = 2;
                  },
                  "PS", true,
                  "23302@87,27/1 24310@79,7/1 24490@79,7/1 24600@79,7/2 24940@79,7/2 23802@176,19/2 24157@2,0/2 "
                  "24165@2,32/2 "},
        LayerCase{"NinePunchThreeHoles",
                  [](auto& s) {
                      s.nup = 9;
                      s.punchCode = 3;
                      s.punchHoles = 2;
                      s.monochrome = 1;
                  },
                  "PS", true, "23301@95,15/1 24430@79,7/1 23830@79,7/3 24157@2,0/2 24165@2,32/2 "},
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
                  "PS", true, "25262@79,7/1 25301@79,7/3 24157@2,0/2 24165@2,32/2 "},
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
                  // P = 1 (2-up portrait), Z = 0, B = 0: x by entry 2 (+29), y by entry 6 (+35)
                  "25342@108,42/1 25350@108,42/1 25342@79,7/1 25350@79,7/1 25430@79,7/1 24157@2,0/2 "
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
