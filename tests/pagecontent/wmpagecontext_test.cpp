// The watermark page context: setting tests, pages per sheet, the unit conversion and the paper
// geometry of the document paper and of the output sheet.
#include <gtest/gtest.h>

#include "pagecontent/wmpagecontext.h"
#include "pagefake.h"

using namespace Kwpf;
using KwPageTest::PageMgr;

namespace {

// These tests fill a fake settings store, build a context for A4 at 600 dpi from it and compare
// what the page context functions return. The context keeps referring to the store, so a setting
// changed after the context was built still counts in the next call, whereas fields such as
// landscape and pagesPerSheet hold until a test assigns them. Sizes are width then length, areas
// are left, top, right, bottom, and both are worked out in microns before they become dots. The
// later tests put an A3 output sheet beside the A4 document paper.
TEST(WatermarkPageContext, MicronsToDots) {
    EXPECT_EQ(MicronsToDots(210000, 600), 4961);
    EXPECT_EQ(MicronsToDots(297000, 600), 7016);
    EXPECT_EQ(MicronsToDots(4000, 600), 94);
    EXPECT_EQ(MicronsToDots(0, 600), 0);
}

// A black-and-white job prints its watermark grey, as the watermark preview shows it for the same
// settings: the preview's colour default, or the job's colour mode when it has one.
TEST(WatermarkPageContext, WatermarkInGreyForABlackAndWhiteJob) {
    // The job's colour mode is looked at before the preview default: the third row has the default
    // "On", yet "Mono" makes the watermark grey. With neither readable the answer is colour.
    struct Case {
        const char* what;
        const char* preview;  // default of "wmPreviewInColor", nullptr: unreadable
        const char* mode;     // the job's "ColorMode", nullptr: none
        bool grey;
    };
    const Case cases[] = {
        {"colour output", "On", nullptr, false},
        {"greyscale output", "Off", nullptr, true},
        {"a monochrome colour mode", "On", "Mono", true},
        {"a colour mode", "On", "Color", false},
        {"nothing readable", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        PageMgr settings;
        DEVMODEW devmode{};
        devmode.dmSize = sizeof(devmode);
        if (c.preview) settings.featureAttributes["wmPreviewInColor|DefaultOption"] = {c.preview};
        if (c.mode) settings.devmodeValues["ColorMode"] = c.mode;
        EXPECT_EQ(IsWatermarkInGrey(&settings, &devmode), c.grey) << c.what;
    }
    PageMgr settings;
    settings.devmodeValues["ColorMode"] = "Mono";
    // The store still says "Mono" here, but without a DEVMODE the job's mode is not used and the
    // answer falls back to colour.
    EXPECT_FALSE(IsWatermarkInGrey(&settings, nullptr));
    EXPECT_FALSE(IsWatermarkInGrey(nullptr, nullptr));
}

// The comparison is exact, and the DEVMODE is asked only for a feature that the settings lack. A
// feature found in neither place compares unequal.
TEST(WatermarkPageContext, SettingEqualReadsSettingsThenDevmode) {
    PageMgr settings;
    DEVMODEW devmode{};
    WatermarkPageContext context = KwPageTest::A4Context(settings, devmode);
    EXPECT_TRUE(IsSettingEqual(context, "MultipleUp", "None"));
    EXPECT_FALSE(IsSettingEqual(context, "MultipleUp", "none"));  // case counts
    EXPECT_FALSE(IsSettingEqual(context, "MultipleUp", "Non"));   // lengths must agree
    // Only the DEVMODE knows the feature.
    settings.devmodeValues["ColorMode"] = "Mono";
    EXPECT_TRUE(IsSettingEqual(context, "ColorMode", "Mono"));
    settings.devmodeValues["ColorMode"] = "";
    EXPECT_FALSE(IsSettingEqual(context, "ColorMode", ""));
    EXPECT_FALSE(IsSettingEqual(context, "Unknown", ""));
}

// Only the listed N-up values count. Any other value, such as "8Up" or "32Up" here, is treated as
// one page per sheet rather than having its number parsed.
TEST(WatermarkPageContext, PagesPerSheet) {
    const std::pair<const char*, int> cases[] = {{"None", 1}, {"2Up", 2}, {"4Up", 4}, {"6Up", 6}, {"9Up", 9},
                                                 {"16Up", 16}, {"8Up", 1}, {"32Up", 1}};
    for (const auto& [value, pages] : cases) {
        PageMgr settings;
        DEVMODEW devmode{};
        settings.values["MultipleUp"] = value;
        EXPECT_EQ(GetPagesPerSheet(KwPageTest::A4Context(settings, devmode)), pages) << value;
    }
    PageMgr settings;
    DEVMODEW devmode{};
    settings.values.erase("MultipleUp");
    settings.devmodeValues["MultipleUp"] = "4Up";  // no DEVMODE fallback here
    EXPECT_EQ(GetPagesPerSheet(KwPageTest::A4Context(settings, devmode)), 1);
}

// Repeating on the whole page turns the sheet for 2Up and 6Up, but not for 4Up. The turn adds to
// the orientation: a portrait 2Up job gets 297000 x 210000, while a landscape one is turned twice
// and ends at 210000 x 297000. Without repetition 2Up leaves the paper as it is.
TEST(WatermarkPageContext, PaperTurnsWithOrientationAndRepeatedTwoUp) {
    struct Case {
        bool landscape;
        const char* repeat;
        const char* nup;
        int32_t width, length;
    } cases[] = {
        {false, "Off", "None", 210000, 297000}, {true, "Off", "None", 297000, 210000},
        {true, "On", "2Up", 210000, 297000},    {false, "On", "2Up", 297000, 210000},
        {false, "On", "6Up", 297000, 210000},   {false, "Off", "2Up", 210000, 297000},
        {false, "On", "4Up", 210000, 297000},
    };
    for (const Case& c : cases) {
        PageMgr settings;
        DEVMODEW devmode{};
        settings.values["wmRepeatOnWholePage"] = c.repeat;
        settings.values["MultipleUp"] = c.nup;
        WatermarkPageContext context = KwPageTest::A4Context(settings, devmode);
        context.landscape = c.landscape;
        int32_t size[2], area[4];
        GetPaperSizeMicrons(context, size);
        EXPECT_EQ(size[0], c.width) << c.landscape << c.repeat << c.nup;
        EXPECT_EQ(size[1], c.length);
        // Four different numbers replace the A4 margins, whose left and top are both 4000 and
        // would hide a missing swap. On turned paper 1, 2, 3, 4 must come back as 2, 1, 4, 3.
        context.imageableArea[0] = 1, context.imageableArea[1] = 2, context.imageableArea[2] = 3,
        context.imageableArea[3] = 4;
        GetImageableAreaMicrons(context, area);
        const bool swapped = c.width > c.length;
        EXPECT_EQ(area[0], swapped ? 2 : 1);
        EXPECT_EQ(area[1], swapped ? 1 : 2);
        EXPECT_EQ(area[2], swapped ? 4 : 3);
        EXPECT_EQ(area[3], swapped ? 3 : 4);
    }
}

TEST(WatermarkPageContext, DotsAtResolution) {
    PageMgr settings;
    DEVMODEW devmode{};
    WatermarkPageContext context = KwPageTest::A4Context(settings, devmode);
    int32_t size[2], area[4];
    GetPaperSizeDots(context, size);
    GetImageableAreaDots(context, area);
    EXPECT_EQ(size[0], 4961);
    EXPECT_EQ(size[1], 7016);
    EXPECT_EQ(area[0], 94);
    EXPECT_EQ(area[1], 94);
    EXPECT_EQ(area[2], 4866);
    EXPECT_EQ(area[3], 6921);
}

// The document paper stays A4 while the output sheet is A3. The sheet's printable area is looked
// up under "PaperSize" and its dimensions under "OutputPaperSize", so both entries are needed. The
// four margins differ, so that a mixed-up order shows.
class OutputSheet : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.values["FitToNewPage"] = "On";
        settings_.values["OutputPaperSize"] = "A3";
        settings_.devmodeValues["OutputPaperSize"] = "A3";
        settings_.attributes["PaperSize|A3|ImageableArea"] = {"416000", "5000", "292000", "6000"};
        settings_.attributes["OutputPaperSize|A3|PaperDimension"] = {"297000", "420000"};
        context_ = KwPageTest::A4Context(settings_, devmode_);
    }
    PageMgr settings_;
    DEVMODEW devmode_{};
    WatermarkPageContext context_;
};

TEST_F(OutputSheet, FitToNewPageSheetGeometry) {
    EXPECT_TRUE(IsOutputPaperChanged(context_));
    int32_t size[2], area[4];
    GetOutputPaperSizeMicrons(context_, size);
    EXPECT_EQ(size[0], 297000);
    EXPECT_EQ(size[1], 420000);
    // The attribute list runs bottom, top, right, left, and the result left, top, right, bottom:
    // 416000, 5000, 292000, 6000 becomes 6000, 5000, 292000, 416000.
    GetOutputImageableAreaMicrons(context_, area);
    EXPECT_EQ(area[0], 6000);
    EXPECT_EQ(area[1], 5000);
    EXPECT_EQ(area[2], 292000);
    EXPECT_EQ(area[3], 416000);
    context_.landscape = true;
    GetOutputPaperSizeMicrons(context_, size);
    EXPECT_EQ(size[0], 420000);
    GetOutputImageableAreaMicrons(context_, area);
    EXPECT_EQ(area[0], 5000);
    EXPECT_EQ(area[1], 6000);
    EXPECT_EQ(area[2], 416000);
    EXPECT_EQ(area[3], 292000);
}

TEST_F(OutputSheet, UnchangedSheetOrShortListsFallBackToTheDocumentPaper) {
    int32_t size[2], area[4];
    // Short lists read as missing.
    settings_.attributes["PaperSize|A3|ImageableArea"] = {"416000", "5000", "292000"};
    settings_.attributes["OutputPaperSize|A3|PaperDimension"] = {"297000"};
    GetOutputPaperSizeMicrons(context_, size);
    GetOutputImageableAreaMicrons(context_, area);
    EXPECT_EQ(size[0], 210000);
    EXPECT_EQ(area[2], 206000);
    // N-up and an output sheet equal to the paper are no change; nor is an unreadable paper.
    settings_.values["MultipleUp"] = "2Up";
    // The count is a field of the context, so a new "MultipleUp" has no effect on it until it is
    // computed again.
    context_.pagesPerSheet = GetPagesPerSheet(context_);
    EXPECT_FALSE(IsOutputPaperChanged(context_));
    settings_.values["MultipleUp"] = "None";
    context_.pagesPerSheet = 1;
    // Only the DEVMODE entry changes; the settings still say A3. The papers are therefore compared
    // by their DEVMODE values.
    settings_.devmodeValues["OutputPaperSize"] = "A4";
    EXPECT_FALSE(IsOutputPaperChanged(context_));
    settings_.devmodeValues.erase("PaperSize");
    EXPECT_FALSE(IsOutputPaperChanged(context_));
    EXPECT_EQ(GetOutputScalePercent(context_), 0);
}

// The list must have four entries and the paper must be known. On false the caller has no area to
// use and must take another source.
TEST(WatermarkPageContext, PaperImageableAreaList) {
    PageMgr settings;
    int32_t area[4];
    ASSERT_TRUE(ReadPaperImageableArea(&settings, "A4", area));
    EXPECT_EQ(area[0], 4000);
    EXPECT_EQ(area[2], 206000);
    EXPECT_EQ(area[3], 293000);
    settings.attributes["PaperSize|A4|ImageableArea"] = {"1", "2"};
    EXPECT_FALSE(ReadPaperImageableArea(&settings, "A4", area));
    EXPECT_FALSE(ReadPaperImageableArea(&settings, "B5", area));
}

}  // namespace
