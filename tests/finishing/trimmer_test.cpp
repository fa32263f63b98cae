// The trimmer dialog: the trim width shown against half the booklet sheet's long edge, its range
// text per unit and separator, the trimming check box's paper rule on PostScript and the long
// edge recorded on OK.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>

#include <map>
#include <string>

#include "controlfixture.h"
#include "finishing/trimmer.h"

namespace KwFinTest {
namespace {

// Runs the trimmer dialog through scripted steps and compares its texts and the settings it leaves
// behind with worked figures. A test first picks the measurement system and applies its settings,
// then RunDialog opens the dialog and hands its window to the steps, which copy texts out while it
// is still open. The settings in data_ are the shared state: the dialog reads its start values
// there, and the tests look there for its results. The plain number tests check the conversion and
// formatting helpers without a dialog.
constexpr int kTrim = 4991, kWidth = 4993, kRange = 4995;
const std::string kTrimmerDialog = "DLG_D059_TrimmerSquareFold";

class Trimmer : public KwCtlTest::ControlFixture {
protected:
    // Dialogs open in the unit of the user's measurement system.
    static void UseMeasureSystem(bool metric) {
        KwPlat::LocaleSettings locale;
        locale.measureSystem = metric ? 0 : 1;
        locale.countryCode = metric ? 49 : 1;
        KwPlat::SetLocale(locale);
    }
    // The locale is set outside the fixture's own data, so it goes back to the defaults here and
    // the next test does not inherit metric or inch settings.
    void TearDown() override {
        KwPlat::SetLocale(KwPlat::LocaleSettings{});
        ControlFixture::TearDown();
    }
    // The map hands out its entries sorted by feature name, not in the order written, so PDLKind
    // is set before PaperSize. Where order matters, use a further Apply call, whose values also
    // replace earlier ones. A failed ASSERT leaves Apply but not the calling test.
    void Apply(const std::map<std::string, std::string>& settings) {
        for (const auto& [feature, value] : settings) {
            ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
    }
    // Cuts each UTF-16 unit down to a char, which is right for the ASCII digits, separators and
    // units compared here but not for other text.
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
    // A4 sheet, trimming on: the long edge is 2970 tenths of a millimetre.
    const std::map<std::string, std::string> kA4On = {{"PaperSize", "A4"},
                                                       {"StandardPaperSize", "PaperSize"},
                                                       {"BookletTrim", "On"},
                                                       {"Units", "Millimeter"},
                                                       {"DecimalComma", "."},
                                                       {"PDLKind", "PS"}};
};

// The inch values are rounded, not cut off: 118.5 mm is 466.5 hundredths of an inch and gives 467,
// and 148.5 mm is 584.6 and gives 585. The formatter drops the sign and pads small inch values
// with zeros, so 5 becomes 0.05.
TEST(TrimNumbers, RangeFormats) {
    EXPECT_EQ(Kwpf::TenthMillimetreToHundredthInch(1185), 467);
    EXPECT_EQ(Kwpf::TenthMillimetreToHundredthInch(1485), 585);
    EXPECT_EQ(Kwpf::TenthMillimetreToHundredthInch(-1485), -585);
    EXPECT_TRUE(Kwpf::FormatTrimRangeNumber(1185, false, u".") == u"118.5");
    EXPECT_TRUE(Kwpf::FormatTrimRangeNumber(-1185, false, u",") == u"118,5");
    EXPECT_TRUE(Kwpf::FormatTrimRangeNumber(467, true, u".") == u"4.67");
    EXPECT_TRUE(Kwpf::FormatTrimRangeNumber(5, true, u".") == u"0.05");
    // Placeholders are filled in order and never read as formats; the text stops at 127.
    EXPECT_TRUE(Kwpf::FormatString128(u"(%s to %n %x %s %s %s)", {u"1", u"2", u"mm"}) == u"(1 to %n %x 2 mm )");
    EXPECT_EQ(Kwpf::FormatString128(u"%s", {std::u16string(300, u'x')}).size(), 127u);
}

// Half of 297.0 mm is 148.5 mm. The stored trim of 100 tenths takes 10.0 mm off it, which gives
// 138.5. The range runs from no trim, 148.5, down to a trim of 30.0 mm, 118.5.
TEST_F(Trimmer, ShownAgainstHalfTheLongEdge) {
    UseMeasureSystem(true);
    Apply(kA4On);
    Apply({{"TrimWidth", "100"}});
    std::u16string shown, range;
    RunDialog(kTrimmerDialog, {[&](HWND dlg) {
                  shown = Text(dlg, kWidth);
                  range = Text(dlg, kRange);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(Narrow(shown), "138.5");
    EXPECT_EQ(Narrow(range), "(118.5 to 148.5 mm)");
}

TEST_F(Trimmer, RangeInInchesWithADecimalComma) {
    UseMeasureSystem(false);
    Apply(kA4On);
    Apply({{"Units", "Inches"}, {"DecimalComma", ","}});
    std::u16string range;
    RunDialog(kTrimmerDialog, {[&](HWND dlg) {
                  range = Text(dlg, kRange);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(Narrow(range), "(4,67 to 5,85 inches)");
}

TEST_F(Trimmer, EnteredWidthIsStoredAsTheAmountAndTheLongEdgeRecorded) {
    UseMeasureSystem(true);
    Apply(kA4On);
    // The recorded long edge starts at 0, so the 2970 expected below can come only from pressing
    // OK.
    Apply({{"TrimWidth", "100"}, {"TrimWidthLongEdgeSize", "0"}});
    const INT_PTR result = RunDialog(kTrimmerDialog, {[&](HWND dlg) {
                                         // The sample's trim width takes the amounts it lists: 148.5 - 143.5 = 5 mm.
                                         KwPlat::TypeText(GetDlgItem(dlg, kWidth), u"143.5");
                                         // Moves the focus out of the width box, so that the typed
                                         // text has been left behind as an entry before OK is
                                         // pressed.
                                         SetFocus(GetDlgItem(dlg, kTrim));
                                         KwPlat::PressOk(dlg);
                                     }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Setting("TrimWidth"), "50");
    EXPECT_EQ(Setting("TrimWidthLongEdgeSize"), "2970");
    EXPECT_EQ(Setting("IsOpenTrimmerSquareFoldDialog"), "False");
}

// One row of the paper rule: the job before the click and the output size expected after it.
struct PaperRule {
    const char* name;
    const char* pdl;
    const char* paper;
    bool letterRegion;
    const char* output;  // "BookletOutputPaperSize" after trimming is switched on
};

class TrimmingOn : public Trimmer, public ::testing::WithParamInterface<PaperRule> {};

TEST_P(TrimmingOn, PostScriptPaperRule) {
    const PaperRule& c = GetParam();
    Apply(kA4On);
    // Trimming starts off because the click below toggles the box. The output size starts as A4,
    // so the rows expecting Tabloid or A3 need the rule to write it, while the A4 rows show that
    // it was left alone.
    Apply({{"BookletTrim", "Off"}, {"PDLKind", c.pdl}, {"PaperSize", c.paper}, {"BookletOutputPaperSize", "A4"}});
    UseMeasureSystem(!c.letterRegion);
    RunDialog(kTrimmerDialog, {[&](HWND dlg) {
                            KwPlat::Click(GetDlgItem(dlg, kTrim));
                        },
                        [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
    // Both settings are read after Cancel, so it is the click that writes them, and Cancel does
    // not take them back.
    EXPECT_EQ(Setting("BookletTrim"), "On");
    EXPECT_EQ(Setting("BookletOutputPaperSize"), c.output);
}

// The lambda turns the row's name into the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TrimmingOn,
                         ::testing::Values(PaperRule{"LegalInALetterRegion", "PS", "Legal", true, "Tabloid"},
                                           PaperRule{"LegalElsewhere", "PS", "Legal", false, "A3"},
                                           PaperRule{"A4", "PS", "A4", false, "A4"},
                                           PaperRule{"LegalOnPCL", "PCL", "Legal", false, "A4"}),
                         [](const ::testing::TestParamInfo<PaperRule>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace KwFinTest
