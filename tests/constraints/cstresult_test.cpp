// The merge and add rules of the constraint result records.
#include <gtest/gtest.h>

#include "model/cstresult.h"

using namespace Kwpf;

namespace {

// One row of the strength rule: the kind already held, the kind merged in, and the kind that must
// remain. {7, 4, 7} keeps the held kind because 7 refuses and 4 is weaker; {10, 7, 7} is lowered
// because 7 is itself in the strong range.
struct MergeCase {
    int existing;
    int incoming;
    int expected;
};

// A refusing or display kind (6 and more) is never replaced by a weaker changing kind; every
// other combination takes the incoming kind, also when that lowers it.
const MergeCase kMergeCases[] = {
    {9, 1, 9}, {4, 1, 1}, {1, 10, 10}, {6, 5, 6}, {6, 6, 6}, {10, 7, 7},
    {9, 6, 6}, {0, 2, 2}, {5, 0, 0},   {10, 0, 10}, {7, 4, 7},
};

// Runs the same table against the feature list and the option list, so the two Merge methods
// cannot drift apart unnoticed.
class MergeTest : public ::testing::TestWithParam<MergeCase> {};

// Both sides hold the same single feature, so the merge has to update the record in place; a
// second record would fail the size check.
TEST_P(MergeTest, FeaturesTakeTheForcedKindByTheStrengthRule) {
    const MergeCase& c = GetParam();
    CCstFeaturesInfo mine;
    mine.AddFeature("Duplex", c.existing);
    CCstFeaturesInfo forced;
    forced.AddFeature("Duplex", c.incoming);
    mine.Merge(forced);
    ASSERT_EQ(mine.GetList().size(), 1u);
    EXPECT_EQ(mine.GetList()[0].kind, c.expected);
}

TEST_P(MergeTest, OptionsTakeKindAndMessageTogether) {
    const MergeCase& c = GetParam();
    CCstOptionsInfo mine;
    mine.AddOption("A4", c.existing, "WARNING_1");
    CCstOptionsInfo forced;
    forced.AddOption("A4", c.incoming, "WARNING_2");
    mine.Merge(forced);
    ASSERT_EQ(mine.GetList().size(), 1u);
    EXPECT_EQ(mine.GetList()[0].kind, c.expected);
    // The first message is expected just where the held kind won over a different one, as in {9,
    // 1, 9}. With equal kinds, as in {6, 6, 6}, the incoming message wins, unlike AddOption, which
    // keeps the first message on a tie.
    EXPECT_EQ(mine.GetList()[0].message, c.expected == c.existing && c.existing != c.incoming ? "WARNING_1"
                                                                                                : "WARNING_2");
}

INSTANTIATE_TEST_SUITE_P(Kinds, MergeTest, ::testing::ValuesIn(kMergeCases));

// AddFeature is stricter than Merge: a repeated feature keeps the higher kind in either order of
// calls, whereas Merge would turn 5 into 0. Neither way does it add a second record.
TEST(CstFeaturesInfo, AddFeatureOnlyRaises) {
    CCstFeaturesInfo info;
    info.AddFeature("A", 9);
    info.AddFeature("A", 2);
    info.AddFeature("B", 2);
    info.AddFeature("B", 9);
    ASSERT_EQ(info.GetList().size(), 2u);
    EXPECT_EQ(info.GetList()[0].feature, "A");
    EXPECT_EQ(info.GetList()[0].kind, 9);
    EXPECT_EQ(info.GetList()[1].feature, "B");
    EXPECT_EQ(info.GetList()[1].kind, 9);
    info.Clear();
    EXPECT_TRUE(info.GetList().empty());
}

// A is raised at its old second position, while Z and C follow in the order of the forced list.
// Callers that walk the list therefore see existing features first.
TEST(CstFeaturesInfo, MergeAppendsNewFeaturesAfterTheExistingOnesInTheirOrder) {
    CCstFeaturesInfo mine;
    mine.AddFeature("B", 1);
    mine.AddFeature("A", 1);
    CCstFeaturesInfo forced;
    forced.AddFeature("Z", 9);
    forced.AddFeature("A", 9);
    forced.AddFeature("C", 2);
    mine.Merge(forced);
    std::vector<std::string> order;
    for (const auto& r : mine.GetList()) order.push_back(r.feature + ":" + std::to_string(r.kind));
    EXPECT_EQ(order, (std::vector<std::string>{"B:1", "A:9", "Z:9", "C:2"}));
}

// Kind and message move together. The weaker kind 5 changes neither, and kind 9 replaces both, so
// the stored message belongs to the entry that set the stored kind.
TEST(CstOptionsInfo, EqualKindKeepsTheFirstMessageAndStrongerReplacesIt) {
    CCstOptionsInfo info;
    info.AddOption("Letter", 6, "A");
    info.AddOption("Letter", 6, "B");
    ASSERT_EQ(info.GetList().size(), 1u);
    EXPECT_EQ(info.GetList()[0].message, "A");
    info.AddOption("Letter", 5, "C");
    EXPECT_EQ(info.GetList()[0].kind, 6);
    EXPECT_EQ(info.GetList()[0].message, "A");
    info.AddOption("Letter", 9, "D");
    EXPECT_EQ(info.GetList()[0].kind, 9);
    EXPECT_EQ(info.GetList()[0].message, "D");
}

// Triggers are unique by feature, and a later stronger kind does not replace the first: Short with
// 9 is dropped in favour of Long with 1. Solutions and macro switches are plain appended lists.
TEST(WhyCstInfo, FirstTriggerOfAFeatureStaysAndSolutionsKeepDuplicates) {
    CWhyCstInfo why;
    EXPECT_EQ(why.GetActionKind(), CAK_NORMAL);
    why.AddTrigger("Duplex", "Long", 1);
    why.AddTrigger("Duplex", "Short", 9);
    why.AddSolution("Staple", "Off", 2);
    why.AddSolution("Staple", "Off", 2);
    why.AddMacroSwitch("Paper", "A4", 2);
    why.AddMacroSwitch("Paper", "A4", 2);
    ASSERT_EQ(why.GetTriggers().size(), 1u);
    EXPECT_EQ(why.GetTriggers()[0].value, "Long");
    EXPECT_EQ(why.GetTriggers()[0].kind, 1);
    EXPECT_EQ(why.GetSolutions().size(), 2u);
    EXPECT_EQ(why.GetMacroSwitches().size(), 2u);

    // Clear also resets the kind and the message name, so a cleared object can be used for another
    // query without carrying over an old refusal.
    why.SetActionKind(9);
    why.SetMessageName("WARNING_99");
    why.Clear();
    EXPECT_EQ(why.GetActionKind(), 0);
    EXPECT_TRUE(why.GetMessageName().empty());
    EXPECT_TRUE(why.GetTriggers().empty());
    EXPECT_TRUE(why.GetSolutions().empty());
    EXPECT_TRUE(why.GetMacroSwitches().empty());
}

// The list holds one value per feature. Setting A to 3 overwrites 1 in place, so A still comes
// before B, and HasSolution then matches the new value alone.
TEST(FinalSolutionsInfo, SecondSettingReplacesTheValueAtTheFirstPosition) {
    CFinalSolutionsInfo final;
    final.AddSolution("A", "1");
    final.AddSolution("B", "2");
    final.AddSolution("A", "3");
    ASSERT_EQ(final.GetSolutions().size(), 2u);
    EXPECT_EQ(final.GetSolutions()[0].feature, "A");
    EXPECT_EQ(final.GetSolutions()[0].value, "3");
    EXPECT_EQ(final.GetSolutions()[0].kind, 0);
    EXPECT_TRUE(final.HasSolution("A", "3"));
    EXPECT_FALSE(final.HasSolution("A", "1"));
    EXPECT_FALSE(final.HasSolution("C", "3"));
}

// Clear empties the solutions and nothing else. Code that reuses the object has to reset the two
// warning flags and paperSizeAdjusted itself if it wants them off.
TEST(FinalSolutionsInfo, ClearKeepsTheFlags) {
    CFinalSolutionsInfo final;
    EXPECT_FALSE(final.IsWarningRequired());
    EXPECT_FALSE(final.IsInstallableOptionWarning());
    EXPECT_FALSE(final.paperSizeAdjusted);
    final.AddSolution("A", "1");
    final.SetWarningRequired(true);
    final.SetInstallableOptionWarning(true);
    final.paperSizeAdjusted = true;
    final.Clear();
    EXPECT_TRUE(final.GetSolutions().empty());
    EXPECT_TRUE(final.IsWarningRequired());
    EXPECT_TRUE(final.IsInstallableOptionWarning());
    EXPECT_TRUE(final.paperSizeAdjusted);
}

}  // namespace
