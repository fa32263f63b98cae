// The second mixed-size pattern, folding with the trimmer and booklet finishing as their
// templates show them: the explanation by the fit-to-orientation choice, the trimming size line
// by unit and decimal separator, and the open flag of the booklet dialogs.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>

#include <map>
#include <string>

#include "controlfixture.h"
#include "narrow.h"

namespace KwFinTest {
namespace {

using Settings = std::map<std::string, std::string>;

struct TemplateCase {
    const char* name;
    const char* dialog;
    Settings settings;
    int click;         // a control clicked first; 0: none
    int control;       // the control whose text is read
    const char* text;  // its window text
};

class Templates : public KwCtlTest::ControlFixture, public ::testing::WithParamInterface<TemplateCase> {
protected:
    void Apply(const Settings& settings) {
        for (const auto& [feature, value] : settings) {
            ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
    }
};

TEST_P(Templates, TextShown) {
    const TemplateCase& c = GetParam();
    Apply(c.settings);
    std::string shown;
    RunDialog(c.dialog, {[&](HWND dlg) {
                             if (c.click) KwPlat::Click(GetDlgItem(dlg, c.click));
                         },
                         [&](HWND dlg) {
                             WCHAR text[256] = {};
                             GetWindowTextW(GetDlgItem(dlg, c.control), text, 256);
                             shown = Narrow(text);
                             KwPlat::PressCancel(dlg);
                         }});
    EXPECT_EQ(shown, c.text);
}

constexpr int kFitToOrientation = 4986, kTemplatesInfo = 4984, kTrimmingSize = 4976, kTemplatesMillimetres = 4966, kTemplatesInches = 4967;
const Settings kSecond = {{"pfsst_MixSizeSettingPattern", "Second"}, {"EnableMixSizePrint", "True"},
                          {"PaperSize", "A4"}, {"FitToOrientation", "Off"}, {"Orientation", "Portrait"},
                          {"MixPageOrientation", "Portrait"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, Templates,
    ::testing::Values(
        // Fitted to the orientation, the explanation follows the rotation alone.
        TemplateCase{"SecondFittedNoRotation", "DLG_D010_MixedSizeSettings_Second",
                     [] { Settings s = kSecond; s["ImageRotation"] = "Off"; return s; }(), kFitToOrientation, kTemplatesInfo,
                     "Pages of both sizes come out in the same orientation."},
        TemplateCase{"SecondFittedRotated", "DLG_D010_MixedSizeSettings_Second",
                     [] { Settings s = kSecond; s["ImageRotation"] = "All"; return s; }(), kFitToOrientation, kTemplatesInfo,
                     "The pages of the other size are turned to match."},
        TemplateCase{"TrimmingSizeMillimetres", "DLG_D014_FoldingWithTrimmer",
                     {{"Units", "Inches"}, {"TrimWidth", "100"}, {"DecimalComma", "."}}, kTemplatesMillimetres, kTrimmingSize,
                     "Each edge is trimmed by 10.0mm."},
        TemplateCase{"TrimmingSizeInchesAfterTheUnitChange", "DLG_D014_FoldingWithTrimmer",
                     {{"Units", "Millimeter"}, {"TrimWidth", "100"}, {"DecimalComma", ","}}, kTemplatesInches, kTrimmingSize,
                     "Each edge is trimmed by 0,39\"."}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return std::string(info.param.name); });

class BookletFinishing : public KwCtlTest::ControlFixture {};

// The booklet finishing dialog is a booklet creation dialog: its open flag is up while it shows.
TEST_F(BookletFinishing, OpenFlagWhileShown) {
    std::string during;
    RunDialog("DLG_D025_BookletFinishing", {[&](HWND dlg) {
                  during = Setting("IsOpenBookletCreationDialog");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(during, "True");
    EXPECT_EQ(Setting("IsOpenBookletCreationDialog"), "False");
}

}  // namespace
}  // namespace KwFinTest
