// The mixed-size printing dialog: the partner size, the explanation by paper class and
// orientation, the four-staple message on ZRN and the open flag.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>

#include <map>
#include <vector>
#include <string>

#include "controlfixture.h"
#include "finishing/mixedsize.h"

namespace KwFinTest {
namespace {

// The dialog tests write settings into the fixture's data, run the mixed-size dialog with a step
// that looks at it while it is open, and compare the results once it has closed. Each step copies
// texts or settings into locals and ends with OK or Cancel, which lets RunDialog return. The tests
// share one set of base settings and lay their own differences over it. The orientation test at
// the end needs no dialog and calls the helpers directly.
constexpr int kPartnerTitle = 4982, kPartner = 4983, kInfo = 4984;
// The text expected when ChooseMixSizeInfoB answers false; kTextB goes with true.
const std::u16string kTextA = u"Pages of both sizes come out in the same orientation.";
const std::u16string kTextB = u"The pages of the other size are turned to match.";

class MixedSize : public KwCtlTest::ControlFixture {
protected:
    // Message boxes are recorded outside the fixture, so the list is emptied after the base set-up
    // and a test counts only its own.
    void SetUp() override {
        ControlFixture::SetUp();
        KwPlat::ClearMessageBoxes();
    }
    // The map hands the settings over sorted by feature name, not in the order written. A refused
    // setting ends Apply alone: the failure is recorded, but the calling test goes on.
    void Apply(const std::map<std::string, std::string>& settings) {
        for (const auto& [feature, value] : settings) {
            ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
    }
    // Applied before a test's own settings, which then overwrite single entries. With nothing laid
    // over it, the explanation is kTextA, as the SmallPlain case shows.
    const std::map<std::string, std::string> kBase = {
        {"EnableMixSizePrint", "True"}, {"pfsst_MixSizeSettingPattern", "First"}, {"FitToOrientation", "Off"},
        {"ImageRotation", "Off"},       {"Orientation", "Portrait"},              {"MixPageOrientation", "Portrait"},
        {"PaperSize", "Letter"},        {"PDLKind", "PS"},                        {"StapleInMenu", "Off"}};
};

// The settings hold only the differences from kBase; b is both the expected answer of
// ChooseMixSizeInfoB and the choice of text.
struct InfoCase {
    const char* name;
    std::map<std::string, std::string> settings;
    bool b;
};

// The sample's small paper is Letter, its big papers A4, A3 and Tabloid; Legal is neither.
class Explanation : public MixedSize, public ::testing::WithParamInterface<InfoCase> {};

// Checks the decision twice, so that the function and the dialog cannot drift apart: first by a
// direct call, then by the text on screen. SmallRotationOnly, for example, keeps Letter and both
// portrait orientations, turns ImageRotation to Landscape, and must give true and kTextB.
TEST_P(Explanation, ByPaperClassAndOrientation) {
    Apply(kBase);
    Apply(GetParam().settings);
    EXPECT_EQ(Kwpf::ChooseMixSizeInfoB(&data_), GetParam().b);
    std::u16string shown;
    RunDialog("DLG_D010_MixedSizeSettings", {[&](HWND dlg) {
                  shown = Text(dlg, kInfo);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_TRUE(shown == (GetParam().b ? kTextB : kTextA));
}

// Several cases differ in little and flip the answer. BigTurned is true, and adding ImageRotation
// Portrait makes it BigRotated, which is false. NeitherClass is false with the First pattern; the
// same paper and rotation give true with Second and FitToOrientation On. The names become part of
// the test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Explanation,
    ::testing::Values(
        InfoCase{"Off", {{"EnableMixSizePrint", "False"}, {"MixPageOrientation", "Landscape"}}, false},
        InfoCase{"SmallAllTurned", {{"ImageRotation", "All"}, {"MixPageOrientation", "Landscape"}}, true},
        InfoCase{"SmallPortraitRotation", {{"ImageRotation", "Portrait"}, {"MixPageOrientation", "Landscape"}}, false},
        InfoCase{"SmallPlain", {}, false},
        InfoCase{"SmallRotationOnly", {{"ImageRotation", "Landscape"}}, true},
        InfoCase{"BigTurned", {{"PaperSize", "A3"}, {"Orientation", "Landscape"}}, true},
        InfoCase{"BigRotated", {{"PaperSize", "A3"}, {"Orientation", "Landscape"}, {"ImageRotation", "Portrait"}},
                 false},
        InfoCase{"NeitherClass", {{"PaperSize", "Legal"}, {"ImageRotation", "Portrait"}}, false},
        InfoCase{"SecondPatternFitted",
                 {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"PaperSize", "Legal"},
                  {"ImageRotation", "Portrait"}},
                 true},
        InfoCase{"SecondPatternNotRotated",
                 {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"ImageRotation", "Off"},
                  {"MixPageOrientation", "Landscape"}},
                 false}),
    [](const ::testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

TEST_F(MixedSize, PartnerSize) {
    Apply(kBase);
    // The label beside the size never stands alone: a paper of the printer is shown by its display
    // name; Tabloid, Letter's partner, is no paper of the sample's PostScript description and is
    // shown by its own name; a size with no partner shows nothing.
    const struct {
        const char* paper;
        std::u16string shown;
    } cases[] = {{"A3", u"A4"}, {"A4", u"A3"}, {"Letter", u"Tabloid"}, {"Legal", u""}};
    // Only PaperSize changes between rounds; the other base settings stay in the data from the
    // Apply above.
    for (const auto& c : cases) {
        Apply({{"PaperSize", c.paper}});
        // The question mark is no expected value, so Legal's empty partner passes only if the step
        // ran and read an empty text.
        std::u16string shown = u"?", title;
        RunDialog("DLG_D010_MixedSizeSettings", {[&](HWND dlg) {
                      shown = Text(dlg, kPartner);
                      title = Text(dlg, kPartnerTitle);
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_TRUE(shown == c.shown) << c.paper;
        EXPECT_EQ(title, u"Partner Size:") << "the label beside the size names the setting";
    }
}

// The message needs both conditions. The first row has ZRN and four staples and expects one box;
// the other two rows each change one of them and expect none.
TEST_F(MixedSize, FourStaplesOnZrnAreNamedBeforeTheDialog) {
    Apply(kBase);
    const struct {
        const char* pdl;
        const char* staple;
        size_t boxes;
    } cases[] = {{"ZRN", "Staple4", 1}, {"PS", "Staple4", 0}, {"ZRN", "Staple2", 0}};
    for (const auto& c : cases) {
        Apply({{"PDLKind", c.pdl}, {"StapleInMenu", c.staple}});
        // SetUp clears the list once per test, but this test opens the dialog three times.
        // Clearing here keeps the first row's box out of the second row's count.
        KwPlat::ClearMessageBoxes();
        std::string open;
        const INT_PTR result = RunDialog("DLG_D010_MixedSizeSettings", {[&](HWND dlg) {
                                             // The flag can be seen as True only from inside the
                                             // step, because closing the dialog sets it back to
                                             // False.
                                             open = Setting("IsOpenMixSizeDialog");
                                             KwPlat::PressOk(dlg);
                                         }});
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(open, "True");
        EXPECT_EQ(Setting("IsOpenMixSizeDialog"), "False");
        const auto boxes = KwPlat::GetMessageBoxes();
        // Has to be an assertion that stops the test: boxes[0] is read below and must not be
        // touched when the list is empty.
        ASSERT_EQ(boxes.size(), c.boxes) << c.pdl << " " << c.staple;
        if (c.boxes) {
            EXPECT_TRUE(boxes[0].caption == u"Settings Changed");
            // Only the heading is looked for, so the list of changed settings that follows it may
            // vary.
            EXPECT_NE(boxes[0].text.find(u"The following settings were changed:"), std::u16string::npos);
        }
    }
}

// Leaving by Cancel must reset the flag just as OK does in the test above; a flag left at True
// would claim an open dialog.
TEST_F(MixedSize, CancelClearsTheOpenFlag) {
    Apply(kBase);
    std::string open;
    RunDialog("DLG_D010_MixedSizeSettings", {[&](HWND dlg) {
                  open = Setting("IsOpenMixSizeDialog");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(open, "True");
    EXPECT_EQ(Setting("IsOpenMixSizeDialog"), "False");
}

// Opening the dialog is a change like any other: the rules see the open flag turn on.
const char kOpenRuleOverlay[] = R"(*ConstraintsArray: CstMix_OpenTurnsAll
{
    *Constraint: LIST(IsOpenMixSizeDialog.True, SILENTCHANGE, ImageRotation.All)
}
)";

class MixedSizeOpenRule : public MixedSize {
protected:
    // googletest runs the constructor before SetUp, so the overlay is already in place when the
    // base set-up starts.
    MixedSizeOpenRule() { descriptionOverlay_ = kOpenRuleOverlay; }
};

// The base has ImageRotation Off and the test never sets it to All. Reading All while the dialog
// is open therefore means that setting the flag to True fired the overlay's constraint.
TEST_F(MixedSizeOpenRule, OpeningGoesThroughTheRules) {
    Apply(kBase);
    std::string rotation;
    RunDialog("DLG_D010_MixedSizeSettings", {[&](HWND dlg) {
                  rotation = Setting("ImageRotation");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(rotation, "All");
}

// Over the Unidrv core "Orientation" holds the GPD's option names: the pictures and texts read
// them as the plug-in's own portrait and landscape.
TEST(PageOrientation, TheCoresSpellingsReadAsThePluginsOwn) {
    // Both landscape spellings give the same result, so the direction of the turn is lost. The
    // match is case-sensitive: PORTRAIT is translated, while portrait comes back unchanged, as
    // does an empty value.
    const struct {
        const char* value;
        const char* read;
    } cases[] = {{"PORTRAIT", "Portrait"},   {"LANDSCAPE_CC90", "Landscape"}, {"LANDSCAPE_CC270", "Landscape"},
                 {"Portrait", "Portrait"},   {"Landscape", "Landscape"},      {"portrait", "portrait"},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(Kwpf::PluginOrientation(c.value), c.read) << c.value;
    EXPECT_EQ(Kwpf::ReadPageOrientation(nullptr, "Portrait"), "Portrait") << "unreadable: the fallback";
}

}  // namespace
}  // namespace KwFinTest
