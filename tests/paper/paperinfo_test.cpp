// Paper geometry and the fit-to-paper zoom over a manager whose settings and paper attributes
// the test sets: printable sizes by printer language, margins, margin shift and poster tiles.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/devicemodelmgr.h"
#include "model/paperinfo.h"

namespace {

struct Geometry {
    LONG width;
    LONG length;
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Settings and "PaperSize" option attributes as plain tables.
class PaperMgr : public Kwpf::CDeviceModelMgr {
public:
    std::map<std::string, std::string> options;           // feature -> current option
    std::map<std::string, Geometry> papers;               // option of "PaperSize" -> geometry
    std::map<std::string, std::string> attributes;        // "<option>/<keyword>" -> text
    std::string text_;

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        const auto found = options.find(feature);
        if (found == options.end()) {
            option.clear();
            return E_FAIL;
        }
        option = found->second;
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        const auto found = options.find(feature);
        if (found == options.end()) {
            value = 0;
            return E_FAIL;
        }
        value = std::stoi(found->second);
        return S_OK;
    }
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override {
        const auto found = attributes.find(std::string(option) + "/" + attribute);
        if (std::string(feature) != "PaperSize" || found == attributes.end()) {
            return E_FAIL;
        }
        text_ = found->second;
        *type = 5;
        *data = reinterpret_cast<const BYTE*>(text_.c_str());
        *size = static_cast<DWORD>(text_.size() + 1);
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& attribute,
                                   std::vector<std::string>& values) override {
        const auto found = papers.find(option);
        if (feature != "PaperSize" || found == papers.end()) {
            return E_FAIL;
        }
        const Geometry& g = found->second;
        if (attribute == "PaperDimension") {
            values = {std::to_string(g.width), std::to_string(g.length)};
            return S_OK;
        }
        if (attribute == "ImageableArea") {
            values = {std::to_string(g.top), std::to_string(g.bottom), std::to_string(g.right), std::to_string(g.left)};
            return S_OK;
        }
        return E_FAIL;
    }
};

// An A4 sheet whose four margins all differ; a sheet half its size in both directions.
constexpr Geometry kA4 = {210000, 297000, 3000, 290000, 205000, 5000};
constexpr Geometry kHalf = {105000, 148500, 1500, 145000, 102500, 2500};
constexpr Geometry kPlain = {200000, 300000, 0, 300000, 200000, 0};

TEST(PaperInfoTest, ReadsSizePrintableAreaAndMargins) {
    PaperMgr manager;
    manager.papers["A4"] = kA4;
    std::unique_ptr<Kwpf::CPaperInfo> info(Kwpf::CPaperInfo::Create(&manager, "A4"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsMeasured());
    EXPECT_EQ(info->paper, "A4");
    EXPECT_EQ(info->manager, &manager);
    EXPECT_EQ(info->paperWidth, 210000);
    EXPECT_EQ(info->paperLength, 297000);
    EXPECT_EQ(info->imageableWidth, 202000);
    EXPECT_EQ(info->imageableLength, 285000);
    EXPECT_EQ(info->leftMargin, 3000);
    EXPECT_EQ(info->bottomMargin, 5000);
    EXPECT_EQ(info->rightMargin, 5000);
    EXPECT_EQ(info->topMargin, 7000);
}

TEST(PaperInfoTest, AreaMeasuredFromTheUpperEdgeGivesTheSameMargins) {
    // The PostScript core measures the area's top and bottom from the upper edge of the sheet
    // (A4 with 12-point margins: 4233 and 292806): its top and bottom margins are still the
    // small ones, and the printable length is positive.
    struct Case {
        const char* name;
        Geometry area;
        LONG imageableLength;
        LONG bottomMargin;
        LONG topMargin;
    };
    const Case cases[] = {
        {"from the lower edge", {210000, 297000, 4233, 292767, 205767, 4233}, 288534, 4233, 4233},
        {"from the upper edge", {210000, 297000, 4233, 4233, 205767, 292767}, 288534, 4233, 4233},
        {"uneven, from the upper edge", {210000, 297000, 3000, 7000, 205000, 292000}, 285000, 5000, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaperMgr manager;
        manager.papers["A4"] = c.area;
        std::unique_ptr<Kwpf::CPaperInfo> info(Kwpf::CPaperInfo::Create(&manager, "A4"));
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->IsMeasured());
        EXPECT_EQ(info->imageableLength, c.imageableLength);
        EXPECT_EQ(info->bottomMargin, c.bottomMargin);
        EXPECT_EQ(info->topMargin, c.topMargin);
        EXPECT_EQ(info->leftMargin, c.area.left);
        EXPECT_EQ(info->rightMargin, 210000 - c.area.right);
    }
    // The fit zoom of a PostScript printer reads the same area: A4 onto itself is 100 percent.
    PaperMgr manager;
    manager.papers["A4"] = {210000, 297000, 4233, 4233, 205767, 292767};
    manager.options["PDLKind"] = "PS";
    EXPECT_EQ(Kwpf::ComputeFitZoomPercent(&manager, "A4", "A4"), 100);
}

TEST(PaperInfoTest, SameAsPaperSizeMeasuresTheCurrentPaperSize) {
    PaperMgr manager;
    manager.papers["A4"] = kA4;
    manager.papers["Half"] = kHalf;
    manager.options["PaperSize"] = "Half";
    std::unique_ptr<Kwpf::CPaperInfo> info(Kwpf::CPaperInfo::Create(&manager, "SameAsPaperSize"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->paper, "Half");
    EXPECT_EQ(info->paperWidth, 105000);
    EXPECT_EQ(info->topMargin, 3500);
}

TEST(PaperInfoTest, UnmeasurablePaperGivesAnObjectWithZeroLengths) {
    PaperMgr manager;  // no "PaperSize" option and no papers
    std::unique_ptr<Kwpf::CPaperInfo> same(Kwpf::CPaperInfo::Create(&manager, "SameAsPaperSize"));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->paper, "");
    EXPECT_FALSE(same->IsMeasured());
    std::unique_ptr<Kwpf::CPaperInfo> unknown(Kwpf::CPaperInfo::Create(&manager, "Nowhere"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(unknown->IsMeasured());
    EXPECT_EQ(unknown->paperWidth, 0);
    EXPECT_EQ(unknown->imageableLength, 0);
    EXPECT_EQ(unknown->topMargin, 0);
}

// One zoom question: the settings, the document's paper and the output paper.
struct ZoomCase {
    const char* name;
    std::map<std::string, std::string> settings;
    const char* paper;
    const char* output;
    int expected;
};

class FitZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(FitZoomTest, Computes) {
    const ZoomCase& c = GetParam();
    PaperMgr manager;
    manager.papers = {{"A4", kA4}, {"Half", kHalf}, {"Plain", kPlain},
                      // A sheet whose bottom and top margins are 4000.
                      {"Shift", {200000, 300000, 0, 296000, 200000, 4000}},
                      // Imageable area 10000 in from every edge.
                      {"Inset", {200000, 300000, 10000, 290000, 190000, 10000}},
                      {"Tall", {100000, 300000, 0, 300000, 100000, 0}},
                      {"KWC_1", kPlain},
                      {"KWL_2", kPlain},
                      {"SpecifySize", kPlain}};
    // Printable origins in 1/1200 inch: 240 is 5080 micrometres.
    manager.attributes = {{"A4/*PrintableOrigin:", "PAIR(240, 240)"},
                          {"Half/*PrintableOrigin:", "PAIR(120, 120)"},
                          {"Plain/*PrintableOrigin:", "PAIR(0, 0)"},
                          {"Shift/*PrintableOrigin:", "PAIR(0, 0)"},
                          {"Inset/*PrintableOrigin:", "PAIR(0, 0)"},
                          {"Tall/*PrintableOrigin:", "PAIR(0, 0)"},
                          {"SpecifySize/*CustPrintableOriginX:", "600"},
                          {"SpecifySize/*CustPrintableOriginY:", "0"}};
    manager.options = c.settings;
    EXPECT_EQ(Kwpf::ComputeFitZoomPercent(&manager, c.paper, c.output), c.expected);
}

const std::map<std::string, std::string> kPS = {{"PDLKind", "PS"}};
const std::map<std::string, std::string> kPCL = {{"PDLKind", "PCL"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FitZoomTest,
    ::testing::Values(
        ZoomCase{"ps_same_paper", kPS, "A4", "A4", 100},
        ZoomCase{"ps_half_paper", kPS, "A4", "Half", 50},
        ZoomCase{"ps_double_paper", kPS, "Half", "A4", 200},
        // On PostScript the imageable area counts: A4's printable 202000 x 285000 onto a plain
        // 200000 x 300000 sheet.
        ZoomCase{"ps_imageable_area", kPS, "A4", "Plain", 99},
        // Elsewhere the printable origin: A4 less 2 x 5080 each way onto the whole plain sheet.
        ZoomCase{"pcl_printable_origin", kPCL, "A4", "Plain", 100},
        ZoomCase{"pcl_half", kPCL, "A4", "Half", 50},
        ZoomCase{"pcl_margins_none", {{"PDLKind", "PCL"}, {"Margins", "None"}}, "Plain", "A4", 99},
        ZoomCase{"ps_margins_none_ignored", {{"PDLKind", "PS"}, {"Margins", "None"}}, "Plain", "A4", 95},
        ZoomCase{"same_as_paper_size_output", {{"PDLKind", "PS"}, {"PaperSize", "Half"}}, "A4", "SameAsPaperSize", 50},
        // User forms and the custom size take the custom origin of "SpecifySize" (x 12700).
        ZoomCase{"common_form_custom_origin", kPCL, "Plain", "KWC_1", 87},
        ZoomCase{"local_form_custom_origin", kPCL, "Plain", "KWL_2", 87},
        ZoomCase{"custom_size_custom_origin", kPCL, "Plain", "SpecifySize", 87},
        // Margin shift: a bottom margin of 4000 already holds a shift of 1000.
        ZoomCase{"shift_within_margin",
                 {{"PDLKind", "PCL"}, {"MarginShiftAutoFit", "On"}, {"MarginShiftPosition", "Portrait_Bottom"},
                  {"MarginShiftSide1", "10"}},
                 "Plain", "Shift", 100},
        // A shift of 5000: length 300000 - 4000 - 5000.
        ZoomCase{"shift_beyond_margin",
                 {{"PDLKind", "PCL"}, {"MarginShiftAutoFit", "On"}, {"MarginShiftPosition", "Portrait_Bottom"},
                  {"MarginShiftSide1", "50"}},
                 "Plain", "Shift", 97},
        ZoomCase{"shift_left_side",
                 {{"PDLKind", "PCL"}, {"MarginShiftAutoFit", "On"}, {"MarginShiftPosition", "Landscape_Top"},
                  {"MarginShiftSide1", "100"}},
                 "Plain", "Plain", 95},
        ZoomCase{"shift_off",
                 {{"PDLKind", "PCL"}, {"MarginShiftAutoFit", "Off"}, {"MarginShiftPosition", "Portrait_Bottom"},
                  {"MarginShiftSide1", "50"}},
                 "Plain", "Shift", 100},
        ZoomCase{"shift_not_on_postscript",
                 {{"PDLKind", "PS"}, {"MarginShiftAutoFit", "On"}, {"MarginShiftPosition", "Portrait_Bottom"},
                  {"MarginShiftSide1", "500"}},
                 "Plain", "Shift", 97},
        ZoomCase{"shift_unknown_position",
                 {{"PDLKind", "PCL"}, {"MarginShiftAutoFit", "On"}, {"MarginShiftPosition", "Middle"},
                  {"MarginShiftSide1", "50"}},
                 "Plain", "Shift", 100},
        // Poster: "2x2" doubles both sides; "1x2" turns the sheet and doubles it along its length.
        ZoomCase{"poster_2x2", {{"PDLKind", "PCL"}, {"PageLayout", "Poster"}, {"PosterMode", "2x2"}}, "Plain",
                 "Plain", 200},
        ZoomCase{"poster_1x2", {{"PDLKind", "PCL"}, {"PageLayout", "Poster"}, {"PosterMode", "1x2"}}, "Tall", "Tall",
                 67},
        ZoomCase{"poster_2x1", {{"PDLKind", "PCL"}, {"PageLayout", "Poster"}, {"PosterMode", "2x1"}}, "Tall", "Tall",
                 100},
        ZoomCase{"poster_bad_mode", {{"PDLKind", "PCL"}, {"PageLayout", "Poster"}, {"PosterMode", "2x"}}, "Plain",
                 "Plain", 100},
        ZoomCase{"poster_layout_off", {{"PDLKind", "PCL"}, {"PageLayout", "Normal"}, {"PosterMode", "2x2"}}, "Plain",
                 "Plain", 100},
        // The document's paper inside its own margins when margins are specified on ZRN.
        ZoomCase{"zrn_specified_margins",
                 {{"PDLKind", "ZRN"}, {"ImageableAreaSetting", "On"}, {"SpecifyMargins", "On"}, {"Margins", "Standard"}},
                 "Inset", "Plain", 107},
        ZoomCase{"zrn_margins_off",
                 {{"PDLKind", "ZRN"}, {"ImageableAreaSetting", "Off"}, {"SpecifyMargins", "On"}, {"Margins", "Standard"}},
                 "Inset", "Plain", 100},
        ZoomCase{"unknown_paper", kPS, "Nowhere", "A4", 0},
        ZoomCase{"unknown_output", kPS, "A4", "Nowhere", 0}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

}  // namespace
