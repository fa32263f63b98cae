// The booklet creation rules: the subset limit by page language, as the two radio groups test a
// change, and the centre margin width in millimetres and inches.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "controls/ctlnumber.h"
#include "finishing/booklet.h"
#include "model/cstresult.h"

namespace KwFinTest {
namespace {

using Settings = std::map<std::string, std::string>;

// Checks how the booklet rules answer a proposed change, and how the centre margin is converted.
// Apply writes settings and keeps "Booklet" in step with them; kOver is the starting point that
// exceeds the limit, 20 sheets against 15. The constraint handlers are then asked twice about the
// same change: GetWhyConstrained for the kind of answer and its triggers, Resolve for the settings
// to adjust. The margin tests need no settings and call the two conversion functions directly.
class BookletRules : public KwCtlTest::ControlFixture {
protected:
    void Apply(const Settings& settings) {
        // A std::map hands over the features in alphabetical order, not in the order the caller
        // wrote them.
        for (const auto& [feature, value] : settings) {
            ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
        // The booklet list stands for the page layout and the booklet finishing, as the rules keep it.
        std::string layout, finishing;
        // Read back from the settings and not from the argument, since a call may name neither
        // feature: after kOver, applying just "PDLKind" must still give "OnFoldAndStaple".
        data_.GetOptionString("PageLayout", layout);
        data_.GetOptionString("BookletFinishing", finishing);
        const char* booklet = layout != "Booklet"          ? "Off"
                              : finishing == "Fold"          ? "OnFold"
                              : finishing == "FoldAndStaple" ? "OnFoldAndStaple"
                                                             : "On";
        ASSERT_EQ(data_.SetOptionString("Booklet", booklet), S_OK);
    }
    // Booklet, custom subsets, fold and staple, at most 15 sheets a subset, 20 asked.
    const Settings kOver = {{"PageLayout", "Booklet"},         {"Divide", "CustomSubsets"},
                            {"BookletFinishing", "FoldAndStaple"}, {"MaxBookletNumber", "Max_15"},
                            {"SheetsPerSubsets", "20"}};
};

TEST_F(BookletRules, MaximumIsTheNumberAfterTheLastUnderscore) {
    EXPECT_EQ(Kwpf::GetMaxBookletNumber(nullptr), 0);
    Apply({{"MaxBookletNumber", "Max_10"}});
    EXPECT_EQ(Kwpf::GetMaxBookletNumber(&data_), 10);
    Apply({{"MaxBookletNumber", "Max_5"}});
    EXPECT_EQ(Kwpf::GetMaxBookletNumber(&data_), 5);
}

// A device may name its maximum with more words: the number is what follows the last underscore,
// read up to its first non-digit.
class BookletMaximumNames : public BookletRules {
protected:
    // Set in the constructor because gtest runs SetUp only after the whole object is built, so the
    // extra options are in place by then.
    BookletMaximumNames() {
        descriptionOverlay_ = "*Feature: MaxBookletNumber\n{\n    *Option: Max_Sheets_20\n    *Option: Max_12x2\n}\n";
    }
};

TEST_F(BookletMaximumNames, NumberAfterTheLastUnderscoreUpToItsEnd) {
    Apply({{"MaxBookletNumber", "Max_Sheets_20"}});
    EXPECT_EQ(Kwpf::GetMaxBookletNumber(&data_), 20);
    Apply({{"MaxBookletNumber", "Max_12x2"}});
    EXPECT_EQ(Kwpf::GetMaxBookletNumber(&data_), 12);
}

struct LimitCase {
    const char* name;
    // Stored as "PDLKind". It decides which change meets the limit: "FoldAndStaple" does so on
    // "PS" alone, "CustomSubsets" on "PS", "PCL" and "ZRN".
    const char* pdl;
    const char* feature;  // the change tested
    const char* value;
    Settings changes;     // over the over-limit settings
    int kind;             // action kind of the why answer
    // True when Resolve must offer "SheetsPerSubsets" at the maximum, 15; false when it must not
    // touch that setting at all.
    bool resolvesToMax;
    // True when the why answer must also name the four settings that together exceed the limit.
    bool zrnTriggers;
};

class SubsetLimit : public BookletRules, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SubsetLimit, ByPageLanguage) {
    const LimitCase& c = GetParam();
    // The order matters: c.changes comes last so that it can override kOver, as in
    // "EqualToMaximum", where 15 sheets replace 20. The change under test is not applied, just
    // passed to the handler; "OtherChange" shows that the proposed "NoSubsets" counts although
    // "CustomSubsets" is stored.
    Apply(kOver);
    Apply({{"PDLKind", c.pdl}});
    Apply(c.changes);
    Kwpf::CCstHandler_Divide divide(data_.GetCstHandler(), &data_);
    Kwpf::CCstHandler_BookletFinishing finishing(data_.GetCstHandler(), &data_);
    // The casts give both branches one type; the two handler classes do not convert to each other,
    // so the conditional would not compile without them.
    Kwpf::ICstHandler& handler = std::string(c.feature) == "Divide" ? static_cast<Kwpf::ICstHandler&>(divide)
                                                                     : static_cast<Kwpf::ICstHandler&>(finishing);
    Kwpf::CWhyCstInfo why;
    // The return value does not tell whether there is a constraint: it is true in rows without one
    // as well, and the action kind makes the difference.
    ASSERT_TRUE(handler.GetWhyConstrained(0, 0, c.feature, c.value, why));
    EXPECT_EQ(why.GetActionKind(), c.kind);
    if (c.zrnTriggers) {
        const std::vector<Kwpf::CstKindRecord>& t = why.GetTriggers();
        // An ASSERT, because the lines below index four entries. Their order is part of the
        // expectation, with the exceeded count first.
        ASSERT_EQ(t.size(), 4u);
        EXPECT_EQ(t[0].feature + "=" + t[0].value, "SheetsPerSubsets=20");
        EXPECT_EQ(t[1].feature + "=" + t[1].value, "PageLayout=Booklet");
        EXPECT_EQ(t[2].feature + "=" + t[2].value, "Divide=CustomSubsets");
        EXPECT_EQ(t[3].feature + "=" + t[3].value, "BookletFinishing=FoldAndStaple");
        for (const auto& r : t) EXPECT_EQ(r.kind, 0);
    }
    Kwpf::CFinalSolutionsInfo solutions;
    ASSERT_TRUE(handler.Resolve(0, 0, c.feature, c.value, solutions));
    EXPECT_EQ(solutions.HasSolution("SheetsPerSubsets", "15"), c.resolvesToMax);
    // HasSolution above rules out the value 15 only; the loop rules out every other sheet count
    // too.
    if (!c.resolvesToMax) {
        for (const auto& s : solutions.GetSolutions()) EXPECT_NE(s.feature, "SheetsPerSubsets") << s.value;
    }
}

// The generator at the end names each test after its row, so names must be unique and made of
// letters, digits or underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubsetLimit,
    ::testing::Values(
        LimitCase{"FoldAndStapleOnPS", "PS", "BookletFinishing", "FoldAndStaple", {}, 1, true, false},
        LimitCase{"FoldAndStapleOnPCL", "PCL", "BookletFinishing", "FoldAndStaple", {}, 0, false, false},
        LimitCase{"FoldAndStapleOnZRN", "ZRN", "BookletFinishing", "FoldAndStaple", {}, 0, false, false},
        LimitCase{"CustomSubsetsOnPS", "PS", "Divide", "CustomSubsets", {}, 1, true, false},
        LimitCase{"CustomSubsetsOnPCL", "PCL", "Divide", "CustomSubsets", {}, 1, true, false},
        LimitCase{"CustomSubsetsOnZRN", "ZRN", "Divide", "CustomSubsets", {}, 3, true, true},
        LimitCase{"EqualToMaximum", "PS", "Divide", "CustomSubsets", {{"SheetsPerSubsets", "15"}}, 0, false, false},
        LimitCase{"NotABooklet", "PS", "BookletFinishing", "FoldAndStaple", {{"PageLayout", "None"}}, 0, false, false},
        LimitCase{"FoldOnly", "ZRN", "Divide", "CustomSubsets", {{"BookletFinishing", "Fold"}}, 0, false, false},
        LimitCase{"AutoSubsets", "PS", "BookletFinishing", "FoldAndStaple", {{"Divide", "AutoSubsets"}}, 0, false,
                  false},
        LimitCase{"OtherChange", "PS", "Divide", "NoSubsets", {}, 0, false, false},
        // Another finishing meets no limit; the booklet list follows it without a word.
        LimitCase{"OtherOption", "PS", "BookletFinishing", "Fold", {}, 1, false, false}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// A maximum the device does not give sets no limit: nothing is brought down to 0.
TEST_F(BookletRules, NoMaximumSetsNoLimit) {
    Apply(kOver);
    // No digits follow the underscore, so the maximum reads as 0. Taken as a real limit, 0 would
    // make the 20 sheets of kOver too many and cut them to 0.
    Apply({{"MaxBookletNumber", "Max_None"}});
    EXPECT_EQ(Kwpf::GetMaxBookletNumber(&data_), 0);
    Kwpf::CCstHandler_Divide divide(data_.GetCstHandler(), &data_);
    Kwpf::CWhyCstInfo why;
    ASSERT_TRUE(divide.GetWhyConstrained(0, 0, "Divide", "CustomSubsets", why));
    EXPECT_EQ(why.GetActionKind(), 0);
    Kwpf::CFinalSolutionsInfo solutions;
    ASSERT_TRUE(divide.Resolve(0, 0, "Divide", "CustomSubsets", solutions));
    EXPECT_FALSE(solutions.HasSolution("SheetsPerSubsets", "0"));
}

TEST_F(BookletRules, UnitsDimWithTheirSettings) {
    Kwpf::CCstHandler_BookletCreationUnits units(data_.GetCstHandler(), &data_);
    Kwpf::CCstHandler_BookletCreationUnitsText text(data_.GetCstHandler(), &data_);
    // Each step switches one setting off and leaves the other on. The units follow the page layout
    // and their text follows "CenterMargin", so a handler that read the other's setting would fail
    // both steps.
    Apply({{"PageLayout", "None"}, {"CenterMargin", "On"}});
    EXPECT_EQ(units.GetFeatureState("Units"), 9);
    EXPECT_NE(text.GetFeatureState("Units"), 9);
    Apply({{"PageLayout", "Booklet"}, {"CenterMargin", "Off"}});
    EXPECT_NE(units.GetFeatureState("Units"), 9);
    EXPECT_EQ(text.GetFeatureState("Units"), 9);
}

struct MarginCase {
    int value;
    int units;
    // Decides which way an inch value goes when it falls between two tens; it makes no difference
    // when the value is exact.
    bool inside;
    int expected;
};

TEST(CenterMargin, BothWays) {
    // Inches are the stored value divided by 2.54 and brought to a multiple of ten: 127 gives
    // exactly 50 either way, while 100 gives 39.37, shown as 40 with the flag and 30 without. The
    // sign is dropped, so -127 also shows 50.
    const MarginCase toDisplay[] = {
        {127, Kwpf::kUnitsMillimetre, true, 127}, {127, Kwpf::kUnitsInch, true, 50},
        {127, Kwpf::kUnitsInch, false, 50},       {100, Kwpf::kUnitsInch, true, 40},
        {100, Kwpf::kUnitsInch, false, 30},       {0, Kwpf::kUnitsInch, false, 0},
        {-127, Kwpf::kUnitsInch, true, 50},
    };
    for (const MarginCase& c : toDisplay) {
        EXPECT_EQ(Kwpf::CenterMarginToDisplay(c.value, c.units, c.inside), c.expected) << c.value << " " << c.units;
    }
    // Going back multiplies by 2.54 and rounds to the nearest ten: 50 gives 127 and is stored as
    // 130, 40 gives 101.6 and 100, 1 gives 2.54 and 0. A stored 127 therefore does not survive the
    // trip through inches.
    const MarginCase toStored[] = {
        {50, Kwpf::kUnitsInch, true, 130}, {40, Kwpf::kUnitsInch, true, 100},
        {1, Kwpf::kUnitsInch, true, 0},    {130, Kwpf::kUnitsMillimetre, true, 130},
    };
    for (const MarginCase& c : toStored) {
        // This direction takes no flag, so the rows' third member has no effect here.
        EXPECT_EQ(Kwpf::CenterMarginToStored(c.value, c.units), c.expected) << c.value << " " << c.units;
    }
}

}  // namespace
}  // namespace KwFinTest
