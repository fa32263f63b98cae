// The perfect-binding sizes: their option lists, the fixed sizes' dimensions from
// "*MMDimensions:", the cover paper's default by country, and the finished size of
// "SpecifySize" by the cut method within the finishing-size limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/cstresult.h"
#include "paper/papersizes_binding.h"
#include "papersizes_fixture.h"

namespace {

using KwPaperTest::PaperFixture;
using Strings = std::vector<std::string>;

class PerfectBindingTest : public PaperFixture {};

TEST_F(PerfectBindingTest, ListsArePaperSizesFilteredByTheirOwnMacro) {
    Start();
    macros_.macros["@CM_BodyPaperSize"] = {"A4", "B5", "KWL_1"};
    macros_.macros["@CM_CoverPaperSize"] = {"A3"};
    macros_.macros["@CM_PaperSize"] = {"Letter"};  // PaperSize's own filter is PaperSize's business
    struct Case {
        const char* feature;
        Strings expected;
    };
    const Case cases[] = {
        {"BodyPaperSize", {"A4", "B5", "KWL_1"}},
        {"CoverPaperSize", {"A3"}},
        {"FinishingSize", {"A4", "Letter", "A3", "B5", "Banner", "KWC_1", "KWC_2", "KWL_1", "KWL_2", "SpecifySize"}},
    };
    for (const Case& c : cases) {
        mgr_.listFlags.clear();
        EXPECT_EQ(List(c.feature), c.expected) << c.feature;
        EXPECT_EQ(mgr_.listFlags, std::vector<DWORD>{0x0F}) << c.feature;
    }
}

TEST_F(PerfectBindingTest, FixedSizesMeasureByTheirMillimetreDimensions) {
    Start();
    struct Case {
        const char* option;
        int32_t width;
        int32_t length;
        DWORD type;
    };
    const Case cases[] = {
        {"Letter", 216000, 279000, 8},   // "(2160, 2790)", not PaperSize's 215900 x 279400
        {"A4", 210000, 297000, 8},
        {"Banner", 297000, 1200000, 8},  // no "*MMDimensions:": PaperSize's dimension
        {"KWC_1", 150000, 200000, 8},    // a form: PaperSize's dimension
    };
    for (const char* feature : {"BodyPaperSize", "CoverPaperSize", "FinishingSize"}) {
        for (const Case& c : cases) {
            const Reply r = OptionAttribute(feature, c.option, "PaperDimension");
            ASSERT_EQ(r.hr, S_OK) << feature << " " << c.option;
            EXPECT_EQ(r.At(0), c.width) << feature << " " << c.option;
            EXPECT_EQ(r.At(1), c.length) << feature << " " << c.option;
            EXPECT_EQ(r.size, 8u);
            EXPECT_EQ(r.type, c.type);
        }
    }
    // Other attributes are PaperSize's, the display name included.
    mgr_.askedAttributes.clear();
    EXPECT_EQ(OptionAttribute("BodyPaperSize", "B5", "DisplayName").Wide(), u"B5 (JIS)");
    EXPECT_EQ(mgr_.askedAttributes, Strings{"DisplayName"});
    EXPECT_EQ(OptionAttribute("BodyPaperSize", "Nowhere", "PaperDimension").hr, E_FAIL);
}

TEST_F(PerfectBindingTest, CoverPaperDefaultsByCountry) {
    Start();
    struct Case {
        unsigned country;
        const char* expected;
    };
    const Case cases[] = {{1, "Tabloid"}, {52, "Tabloid"}, {505, "Tabloid"}, {49, "A3"}, {55, "A3"}, {593, "A3"}};
    for (const Case& c : cases) {
        SetCountry(c.country);
        const Reply r = FeatureAttribute("CoverPaperSize", "DefaultOption");
        ASSERT_EQ(r.hr, S_OK) << c.country;
        EXPECT_STREQ(reinterpret_cast<const char*>(r.data), c.expected) << c.country;
        EXPECT_EQ(r.size, std::strlen(c.expected) + 1) << c.country;
        EXPECT_EQ(r.type, 5u);
    }
    // The body paper keeps the plain paper-size default.
    SetCountry(1);
    EXPECT_STREQ(reinterpret_cast<const char*>(FeatureAttribute("BodyPaperSize", "DefaultOption").data), "Letter");
}

class FinishingSizeTest : public PaperFixture {
protected:
    // "PaperDimension" of the finished size of "SpecifySize" in micrometres.
    std::pair<int32_t, int32_t> Finished() {
        const Reply r = OptionAttribute("FinishingSize", "SpecifySize", "PaperDimension");
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.size, 8u);
        EXPECT_EQ(r.type, 0u);  // the type is not answered
        return {r.At(0), r.At(1)};
    }
};

TEST_F(FinishingSizeTest, CutMethodAndBodyPaperGiveTheFinishedSizeWithinLimits) {
    // Limits: width 1000 to 2000, length 1500 to 2800 tenths of a millimetre. Cut lengths:
    // three edges 50 and 100, fore edge 1000 and 1500 tenths.
    Start(true, "*Feature: CutMethod\n{\n *Option: NoCut\n}\n");
    auto* feature = dynamic_cast<Kwpf::CFeature_PaperSize_PerfectBinding_FinishingSize*>(Feature("FinishingSize"));
    ASSERT_NE(feature, nullptr);
    struct Case {
        const char* method;
        const char* body;
        int32_t width;
        int32_t length;
    };
    const Case cases[] = {
        {"CutMinThreeEdges", "A4", 200000, 280000},  // 2100 - 50 and 2970 - 100 both above the maxima
        {"CutMinThreeEdges", "B5", 177000, 247000},  // 1820 - 50, 2570 - 100
        {"CutMinForeEdge", "B5", 100000, 150000},    // 820 and 1070 raised to the minima
        {"CutMinForeEdge", "A4", 110000, 150000},    // 2100 - 1000, 2970 - 1500 raised to 1500
        {"Auto", "A4", 182000, 257000},              // the settings' defaults 1820 and 2570
        {"NoCut", "A4", 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(mgr_.SetOptionString("CutMethod", c.method), S_OK) << c.method;
        ASSERT_EQ(mgr_.SetOptionString("BodyPaperSize", c.body), S_OK) << c.body;
        EXPECT_EQ(Finished(), (std::pair<int32_t, int32_t>{c.width, c.length})) << c.method << " " << c.body;
    }
    EXPECT_TRUE(feature->HasLimits());
    // "Auto" takes the settings as they are.
    ASSERT_EQ(mgr_.SetOptionString("CutMethod", "Auto"), S_OK);
    ASSERT_EQ(mgr_.SetOptionInt("FinishingSizeWidth", 1500), S_OK);
    ASSERT_EQ(mgr_.SetOptionInt("FinishingSizeLength", 2000), S_OK);
    EXPECT_EQ(Finished(), (std::pair<int32_t, int32_t>{150000, 200000}));
}

TEST_F(FinishingSizeTest, WithoutLimitsOfItsOwnTheSampleLimitsHold) {
    // The sample device limits the width to 1000..3300 and the length to 1000..4870 tenths of a
    // millimetre: a cut size inside them stands, a too-narrow one is raised to the minimum.
    Start(true, std::string(), std::u16string(), false);
    auto* feature = dynamic_cast<Kwpf::CFeature_PaperSize_PerfectBinding_FinishingSize*>(Feature("FinishingSize"));
    ASSERT_NE(feature, nullptr);
    EXPECT_TRUE(feature->HasLimits());
    ASSERT_EQ(mgr_.SetOptionString("CutMethod", "CutMinThreeEdges"), S_OK);
    ASSERT_EQ(mgr_.SetOptionString("BodyPaperSize", "A4"), S_OK);
    EXPECT_EQ(Finished(), (std::pair<int32_t, int32_t>{205000, 287000}));
    ASSERT_EQ(mgr_.SetOptionString("CutMethod", "CutMinForeEdge"), S_OK);
    ASSERT_EQ(mgr_.SetOptionString("BodyPaperSize", "B5"), S_OK);
    EXPECT_EQ(Finished(), (std::pair<int32_t, int32_t>{100000, 107000}));  // 820 raised, 1070 stands
}

TEST_F(FinishingSizeTest, SpecifySizeDisplayNameCountsItsTerminator) {
    Start();
    const Reply r = OptionAttribute("FinishingSize", "SpecifySize", "DisplayName");
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(r.data)), u"Custom Finish");
    EXPECT_EQ(r.size, 2u * 13 + 2);
    EXPECT_EQ(r.type, 6u);
    // Other options' display names are PaperSize's.
    EXPECT_EQ(OptionAttribute("FinishingSize", "KWC_1", "DisplayName").Wide(), u"Form One (150 x 200 mm)");
}

}  // namespace

namespace {

// ---- Perfect-binding check of the constraint resolution ---------------------------------------

class PerfectBindingCheckTest : public PaperFixture {
protected:
    void StartBinding(const std::string& rules = std::string()) {
        // The perfect-binding page holds one dialog whose controls bind the binding settings.
        Start(true,
              "*Feature: EnablePerfectBinding\n{\n *OEMDataType: TEMPORARY\n *InputType: PickOne\n"
              " *DataType: BYTE\n *Option: False\n *Option: True\n *DefaultOption: False\n}\n"
              "*LayoutHierarchy: DOCPROP\n{\n *Tab: TAB_T018_PerfectBinding\n {\n  *Dialog: DLG_PB_Sizes\n  {\n  }\n"
              " }\n}\n"
              "*Dialog: DLG_PB_Sizes\n{\n"
              " *CheckBox: CHK_PB_Enable\n {\n  *Feature: EnablePerfectBinding\n }\n"
              " *ComboBox: CMB_PB_Finishing\n {\n  *Feature: FinishingSize\n }\n"
              " *ComboBox: CMB_PB_Body\n {\n  *Feature: BodyPaperSize\n }\n"
              " *ComboBox: CMB_PB_Cover\n {\n  *Feature: CoverPaperSize\n }\n"
              " *ComboBox: CMB_PB_Cut\n {\n  *Feature: CutMethod\n }\n}\n" +
                  rules);
        SetCountry(49);
    }
    void Choose(const char* enable) {
        ASSERT_EQ(mgr_.SetOptionString("EnablePerfectBinding", enable), S_OK);
        ASSERT_EQ(mgr_.SetOptionString("BodyPaperSize", "B5"), S_OK);
        ASSERT_EQ(mgr_.SetOptionString("CoverPaperSize", "Letter"), S_OK);
        ASSERT_EQ(mgr_.SetOptionString("FinishingSize", "B5"), S_OK);
        ASSERT_EQ(mgr_.SetOptionString("CutMethod", "CutMinForeEdge"), S_OK);
    }
    Strings Settings() {
        return {Current("EnablePerfectBinding"), Current("FinishingSize"), Current("BodyPaperSize"),
                Current("CoverPaperSize"), Current("CutMethod")};
    }
    bool Resolve() {
        Kwpf::CFinalSolutionsInfo solutions;
        return mgr_.ResolveConstraints(&solutions);
    }
};

TEST_F(PerfectBindingCheckTest, SizesStillOfferedAreKept) {
    StartBinding();
    Choose("True");
    ASSERT_TRUE(Resolve());
    EXPECT_EQ(Settings(), (Strings{"True", "B5", "B5", "Letter", "CutMinForeEdge"}));
}

TEST_F(PerfectBindingCheckTest, SizeNoLongerOfferedResetsThePerfectBindingPage) {
    StartBinding();
    Choose("True");
    macros_.macros["@CM_CoverPaperSize"] = {"A4", "A3"};
    ASSERT_TRUE(Resolve());
    // Every setting bound to the page goes back to its default (the paper sizes by country 49).
    EXPECT_EQ(Settings(), (Strings{"False", "A4", "A4", "A3", "Auto"}));
}

TEST_F(PerfectBindingCheckTest, SizeMarkedByTheRulesResetsThePerfectBindingPage) {
    // The cut method that trims the fore edge marks a Letter cover.
    StartBinding(
        "*ConstraintsArray: CstTest_MarkedCover\n{\n"
        " *Constraint: LIST(CutMethod.CutMinForeEdge, NORMAL, NONE)\n"
        " *Constraint: LIST(CoverPaperSize.Letter, MARKED, NONE)\n}\n");
    Choose("True");
    ASSERT_EQ(mgr_.SetOptionString("CutMethod", "CutMinThreeEdges"), S_OK);
    ASSERT_TRUE(Resolve());
    EXPECT_EQ(Settings(), (Strings{"True", "B5", "B5", "Letter", "CutMinThreeEdges"}));
    ASSERT_EQ(mgr_.SetOptionString("CutMethod", "CutMinForeEdge"), S_OK);
    ASSERT_TRUE(Resolve());
    EXPECT_EQ(Settings(), (Strings{"False", "A4", "A4", "A3", "Auto"}));
}

TEST_F(PerfectBindingCheckTest, NothingIsCheckedWithoutPerfectBinding) {
    StartBinding();
    Choose("False");
    macros_.macros["@CM_CoverPaperSize"] = {"A4", "A3"};
    ASSERT_TRUE(Resolve());
    EXPECT_EQ(Settings(), (Strings{"False", "B5", "B5", "Letter", "CutMinForeEdge"}));
}

}  // namespace
