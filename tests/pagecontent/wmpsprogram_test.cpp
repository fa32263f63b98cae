// The PostScript watermark program: the worked example's texts, and a table of settings with
// the lines each page text must (and must not) hold. The drawing itself is empty here (no
// printer), so the texts show the placing lines alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pagecontent/wmpsprogram.h"
#include "pagefake.h"

using namespace Kwpf;
using KwPageTest::PageMgr;

namespace {

// Each test turns fake settings into a page context, has the three PostScript texts of one page
// built from it and compares them as strings. Normally the first page's procedure text defines
// DrawWatermark and the background or foreground text of each page calls it. Where the watermark
// is repeated on the whole page or paper sizes are mixed, no procedure is defined and the drawing
// stands in the page text itself, after a %%DrawWatermark comment line. The table at the end
// varies one or a few settings per case and looks at one of the three texts.
struct PageTexts {
    std::string background, procedure, foreground;
};

// All three builders get the same context and start from empty strings, so a text that stays empty
// means that its builder wrote nothing for this page.
PageTexts Build(const WatermarkPageContext& context) {
    PageTexts page;
    BuildBackgroundWatermark(context, page.background);
    BuildWatermarkProcedure(context, page.procedure);
    BuildForegroundWatermark(context, page.foreground);
    return page;
}

TEST(WatermarkProgram, WorkedExampleFirstAndSecondPage) {
    PageMgr settings;
    DEVMODEW devmode{};
    WatermarkPageContext context = KwPageTest::A4Context(settings, devmode);
    const PageTexts first = Build(context);
    EXPECT_EQ(first.procedure,
              "\r\ncurrentglobal true setglobal globaldict /DrawWatermark {\r\ngsave\r\ngrestore} put setglobal\r\n");
    // The numbers follow from A4 at 600 dpi. 842 is the paper height in points, and 0.12 is 72 /
    // 600; the minus sign makes y run down from the top edge. The clip starts at the 94 dot margin
    // and is 4866 - 94 = 4772 wide and 6921 - 94 = 6827 high.
    const std::string foreground =
        "gsave\r\ninitclip\r\ninitmatrix\r\n0 842 translate\r\n0.12 -0.12 scale\r\n94 94 4772 6827 rectclip\r\n"
        "DrawWatermark\r\ngrestore\r\n";
    EXPECT_EQ(first.foreground, foreground);
    EXPECT_EQ(first.background, "");
    // The second page defines nothing and only calls. That works because the procedure was put
    // into globaldict in global memory, which a restore at the end of a page does not undo.
    context.pageIndex = 1;
    const PageTexts second = Build(context);
    EXPECT_EQ(second.procedure, "");
    EXPECT_EQ(second.foreground, foreground);
}

TEST(WatermarkProgram, NothingWithoutAWatermark) {
    PageMgr settings;
    DEVMODEW devmode{};
    settings.values["wmName"] = "";
    const PageTexts page = Build(KwPageTest::A4Context(settings, devmode));
    EXPECT_EQ(page.background + page.procedure + page.foreground, "");
    // A record that cannot be loaded gives no texts either.
    PageMgr broken;
    broken.values.erase("wmType");
    const PageTexts none = Build(KwPageTest::A4Context(broken, devmode));
    EXPECT_EQ(none.procedure + none.foreground, "");
}

struct ProgramCase {
    const char* name;
    // A null value removes the feature from the fake, which makes it unreadable; a feature not
    // named here keeps the fake's default.
    std::vector<std::pair<const char*, const char*>> settings;
    // The side of 4961 dots is the width in portrait and the height in landscape. Mirroring
    // therefore moves the origin by "4961 0" in the one and "0 4961" in the other before it flips
    // that axis.
    bool landscape;
    // Counts from 0. With 4Up, pages 0 to 3 share the first sheet and page 4 opens the second. A
    // repeated background is thus written for page 4 but not for page 5, and a repeated
    // first-page-only watermark still appears on page 3 but not on page 4. Without repetition,
    // page 1 already gets none.
    uint16_t pageIndex;
    // Which text, and the lines it holds or must not hold ("" text: must be empty).
    char text;  // 'b' background, 'p' procedure, 'f' foreground
    std::vector<const char*> has;
    // The line break in front matters in "\r\nDrawWatermark\r\n": without it the search would also
    // hit the %%DrawWatermark comment line, which is expected there.
    std::vector<const char*> hasNot;
    // When set, the two lists are not looked at. When clear, the text must hold something even if
    // "has" lists nothing, as in RotationUnreadable.
    bool empty;
};

// In the turned 2Up rows "90 rotate" needs no translate: x then runs up the sheet and, after the
// negative scale, y runs to the right, so the lower left corner can stay the origin. The clip's
// sides change places to 6827 x 4772. Turning by 180 degrees does need one, "4961 7016 translate",
// to bring the page back onto the paper.
const ProgramCase kCases[] = {
    {"RepeatNoProcedure", {{"wmRepeatOnWholePage", "On"}}, false, 0, 'p', {}, {}, true},
    {"RepeatFullDrawing", {{"wmRepeatOnWholePage", "On"}}, false, 0, 'f', {"%%DrawWatermark\r\n\r\n"},
     {"\r\nDrawWatermark\r\n"}, false},
    {"FirstPageOnlyFirst", {{"WatermarkFirstPageOnly", "On"}}, false, 0, 'f', {"DrawWatermark\r\n"}, {}, false},
    {"FirstPageOnlyLater", {{"WatermarkFirstPageOnly", "On"}}, false, 1, 'f', {}, {}, true},
    {"BackgroundFirstPageOnlyLater", {{"WatermarkOptions", "Background"}, {"WatermarkFirstPageOnly", "On"}}, false, 1,
     'b', {}, {}, true},
    {"BackgroundPage",
     {{"WatermarkOptions", "Background"}},
     false,
     0,
     'b',
     {"gsave\r\n-94 -94 translate\r\n94 94 4772 6827 rectclip\r\nDrawWatermark\r\ngrestore\r\n"},
     {},
     false},
    {"BackgroundNotForeground", {{"WatermarkOptions", "Background"}}, false, 0, 'f', {}, {}, true},
    {"Background4UpRepeatSheetStart",
     {{"WatermarkOptions", "Background"}, {"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}},
     false,
     4,
     'b',
     {"initclip\r\ninitmatrix\r\n0 842 translate \r\n0.12 -0.12 scale\r\n"},
     {},
     false},
    {"Background4UpRepeatInsideSheet",
     {{"WatermarkOptions", "Background"}, {"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}},
     false,
     5,
     'b',
     {},
     {},
     true},
    {"TwoUpPortraitRepeat",
     {{"MultipleUp", "2Up"}, {"wmRepeatOnWholePage", "On"}},
     false,
     0,
     'f',
     {"gsave\r\ninitclip\r\ninitmatrix\r\n90 rotate \r\n0.12 -0.12 scale\r\n94 94 6827 4772 rectclip\r\n"
      "%%DrawWatermark\r\n\r\ngrestore\r\n"},
     {"translate"},
     false},
    {"TwoUpPortraitRepeatMixed",
     {{"MultipleUp", "2Up"}, {"wmRepeatOnWholePage", "On"}, {"EnableMixSizePrint", "True"}},
     false,
     0,
     'f',
     {"-94 -94 translate\r\ninitclip\r\n"},
     {},
     false},
    {"TwoUpLandscapeNoRepeat",
     {{"MultipleUp", "2Up"}},
     true,
     0,
     'f',
     {"90 rotate \r\n0.12 -0.12 scale\r\nDrawWatermark\r\n"},
     {"initclip", "rectclip"},
     false},
    {"FourUpPortrait", {{"MultipleUp", "4Up"}}, false, 0, 'f', {"0 842 translate \r\n0.12 -0.12 scale\r\n"}, {}, false},
    {"FourUpFirstPageOnlyRepeatSameSheet",
     {{"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}, {"WatermarkFirstPageOnly", "On"}},
     false,
     3,
     'f',
     {"initclip"},
     {},
     false},
    {"FourUpFirstPageOnlyRepeatNextSheet",
     {{"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}, {"WatermarkFirstPageOnly", "On"}},
     false,
     4,
     'f',
     {},
     {},
     true},
    {"FourUpFirstPageOnlyNoRepeat",
     {{"MultipleUp", "4Up"}, {"WatermarkFirstPageOnly", "On"}},
     false,
     1,
     'f',
     {},
     {},
     true},
    {"MirrorPortrait", {{"MirroringImage", "True"}}, false, 0, 'f', {"4961 0 translate\r\n-1 1 scale\r\n"}, {}, false},
    {"MirrorLandscape", {{"MirroringImage", "True"}}, true, 0, 'f', {"0 4961 translate\r\n1 -1 scale\r\n"}, {}, false},
    {"MirrorBackground",
     {{"MirroringImage", "True"}, {"WatermarkOptions", "Background"}},
     false,
     0,
     'b',
     {"rectclip"},
     {"scale"},
     false},
    {"RotationPortraitOnPortrait",
     {{"ImageRotation", "Portrait"}},
     false,
     0,
     'f',
     {"4961 7016 translate\r\n180 rotate\r\n"},
     {},
     false},
    {"RotationPortraitOnLandscape", {{"ImageRotation", "Portrait"}}, true, 0, 'f', {"90 rotate\r\n"}, {"180"}, false},
    {"RotationUnreadable", {{"ImageRotation", nullptr}, {"MirroringImage", nullptr}}, false, 0, 'f', {}, {"180", "-1 1"},
     false},
    {"MixedNoProcedure", {{"EnableMixSizePrint", "True"}}, false, 0, 'p', {}, {}, true},
    {"MixedFullDrawing", {{"EnableMixSizePrint", "True"}}, false, 0, 'f', {"%%DrawWatermark"}, {}, false},
    {"NewSheetWithoutScaleSkipsPage",
     {{"FitToNewPage", "On"}, {"OutputPaperSize", "A3"}},
     false,
     0,
     'f',
     {},
     {},
     true},
};

class ProgramTable : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramTable, Lines) {
    const ProgramCase& c = GetParam();
    PageMgr settings;
    DEVMODEW devmode{};
    for (const auto& [feature, value] : c.settings) {
        if (value) {
            settings.values[feature] = value;
        } else {
            settings.values.erase(feature);
        }
    }
    // Built after the loop, so that whatever the context takes over from the settings matches this
    // case. Orientation and page index are plain fields and are set afterwards.
    WatermarkPageContext context = KwPageTest::A4Context(settings, devmode);
    context.landscape = c.landscape;
    context.pageIndex = c.pageIndex;
    const PageTexts page = Build(context);
    // Any letter other than 'b' and 'p' selects the foreground text.
    const std::string& text = c.text == 'b' ? page.background : c.text == 'p' ? page.procedure : page.foreground;
    if (c.empty) {
        EXPECT_EQ(text, "");
        return;
    }
    EXPECT_NE(text, "");
    for (const char* line : c.has) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    for (const char* line : c.hasNot) EXPECT_EQ(text.find(line), std::string::npos) << line << "\n" << text;
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Settings, ProgramTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
