// The value-testing targets: "$" text length, "#" number and "^" paper dimensions.
#include <gtest/gtest.h>

#include <memory>

#include "constraints/csttarget.h"
#include "constraints/cstview.h"
#include "cstfixture.h"

using namespace Kwpf;
using KwCstTest::FakeModelMgr;

namespace {

using Options = std::vector<std::string>;

// Each value test is driven by a table: a row gives the target text, the value to test and the
// answer. The fake model supplies paper dimensions as text, and the targets turn them into a short
// and a long edge. Sizes are asked by option name, numbers by value and texts by their length.
class ValueTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dimensions in millimetres; Postcard is listed long edge first.
        auto& paper = mgr_.Add("PaperSize", {"A4", "A3", "A5", "Letter", "Postcard", "PostcardB", "NoDim", "A2"});
        SetDims(paper, "A4", "210", "297");
        SetDims(paper, "A3", "297", "420");
        SetDims(paper, "A5", "148", "210");
        // The fractional edges show where values are truncated: 215.9 is above 210 in a plain
        // comparison but becomes 200 in an expression.
        SetDims(paper, "Letter", "215.9", "279.4");
        SetDims(paper, "Postcard", "148", "100");
        SetDims(paper, "PostcardB", "100", "148");
        SetDims(paper, "A2", "420", "594");
        // The output size has its own dimensions, and fewer sizes than PaperSize, so a test can
        // tell which feature they were read from.
        auto& output = mgr_.Add("OutputPaperSize", {"A4", "Letter", "A2", "NoDim"});
        SetDims(output, "A4", "210", "297");
        SetDims(output, "Letter", "215.9", "279.4");
        SetDims(output, "A2", "420", "594");
        mgr_.Add("Copies", {"1"});
        mgr_.Add("JobName", {"Report"});
    }

    // Stores the two edges in the order given, without sorting. NoDim gets no call and therefore
    // has no dimensions at all.
    static void SetDims(FakeModelMgr::Feature& feature, const std::string& option, const char* a, const char* b) {
        feature.optionAttributes[option]["PaperDimension"] = {a, b};
    }

    std::unique_ptr<CTarget> Make(const std::string& feature, const std::string& text) {
        return std::unique_ptr<CTarget>(CTarget::Create(feature, text, nullptr, &view_));
    }

    FakeModelMgr mgr_;
    CCstDMM view_{&mgr_};
};

struct CsttargetvaluePaperCase {
    const char* text;
    const char* option;
    bool expected;
};

// For "^>(200,290)" and A4, 210 > 200 and 297 > 290 both hold; A5 fails with 148. RANGE takes the
// lower bounds of short and long edge, then the upper ones, ends included: Postcard sits on the
// lower limits 100 and 148, A4 on the upper limits 210 and 297.
const CsttargetvaluePaperCase kPaperCases[] = {
    // Both edges above / below their bounds.
    {"^>(200,290)", "A4", true},
    {"^>(200,290)", "A5", false},
    {"^>(200,300)", "A4", false},  // only the short edge exceeds its bound
    {"^>(200,300)", "A3", true},
    {"^>(210,297)", "A4", false},
    {"^>=(210,297)", "A4", true},
    {"^<(150,150)", "Postcard", true},
    {"^<(150,150)", "PostcardB", true},  // the same answer whichever edge is listed first
    {"^<(150,150)", "A5", false},
    {"^<=(148,210)", "A5", true},
    // One edge.
    {"^<=WIDTH(210)", "A4", true},
    {"^<=WIDTH(210)", "Letter", false},
    {"^>WIDTH(210)", "Letter", true},
    {"^<WIDTH(210)", "A4", false},
    {"^>=WIDTH(210)", "A4", true},
    {"^>=LENGTH(297)", "A4", true},
    {"^>=LENGTH(297)", "A5", false},
    {"^>LENGTH(297)", "A4", false},
    {"^<LENGTH(297)", "A5", true},
    {"^<=LENGTH(210)", "A5", true},
    // Both edges within a range.
    {"^RANGE(100,148,210,297)", "A4", true},
    {"^RANGE(100,148,210,297)", "A5", true},
    {"^RANGE(100,148,210,297)", "Postcard", true},
    {"^RANGE(100,148,210,297)", "A3", false},
    // Long edge divided by short edge.
    {"^>=RATIO(1.41)", "A4", true},
    {"^>=RATIO(1.41)", "Letter", false},
    {"^>RATIO(1.48)", "Postcard", false},
    {"^>=RATIO(1.48)", "Postcard", true},
    {"^<RATIO(1.4)", "Letter", true},
    {"^<=RATIO(1.4)", "A4", false},
    // Negation; a size without dimensions never matches.
    {"^!>(200,290)", "A5", true},
    {"^!>(200,290)", "A4", false},
    {"^!>(200,290)", "NoDim", false},
    {"^>(0,0)", "NoDim", false},
    {"^>(0,0)", "Unknown", false},
    // No comparison: never true, inverted when negated.
    {"^WIDTH(100)", "A4", false},
    {"^!WIDTH(100)", "A4", true},
};

TEST_F(ValueTargetTest, PaperDimensionComparisons) {
    for (const auto& c : kPaperCases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.option);
        auto target = Make("PaperSize", c.text);
        EXPECT_EQ(CTK_PAIRVALUE, target->GetKind());
        EXPECT_EQ(c.expected, target->Matches(c.option));
    }
}

struct CodeCase {
    const char* text;
    int code;
    // True when a "?" stands before the parenthesis, meaning the bounds are formulas to be
    // evaluated rather than plain numbers.
    bool expression;
};

// The codes run in groups of four in the order >, >=, <, <=: both edges from 0, WIDTH from 4,
// LENGTH from 8, RATIO from 13. So ">=LENGTH" is 8 + 1 = 9 and "<RATIO" is 13 + 2 = 15. RANGE is
// 12 by itself, and 17 means no comparison was found. The "?" does not change the code.
const CodeCase kCodeCases[] = {
    {"^>(1,2)", 0, false},          {"^>=(1,2)", 1, false},        {"^<(1,2)", 2, false},
    {"^<=(1,2)", 3, false},         {"^>WIDTH(1)", 4, false},      {"^>=WIDTH(1)", 5, false},
    {"^<WIDTH(1)", 6, false},       {"^<=WIDTH?(1)", 7, true},     {"^>LENGTH(1)", 8, false},
    {"^>=LENGTH?(1)", 9, true},     {"^<LENGTH(1)", 10, false},    {"^<=LENGTH(1)", 11, false},
    {"^RANGE?(1,2,3,4)", 12, true}, {"^>RATIO(1)", 13, false},     {"^>=RATIO?(1)", 14, true},
    {"^<RATIO(1)", 15, false},      {"^<=RATIO(1)", 16, false},    {"^(1,2)", 17, false},
    {"^>WIDTHLENGTH(1)", 4, false},  // WIDTH is looked for before LENGTH
};

TEST_F(ValueTargetTest, PaperComparisonCodes) {
    for (const auto& c : kCodeCases) {
        SCOPED_TRACE(c.text);
        auto target = Make("PaperSize", c.text);
        auto* pair = dynamic_cast<CTarget_PairValue*>(target.get());
        // An assertion, since the pointer is used on the next line and a null one would crash the
        // test.
        ASSERT_NE(nullptr, pair);
        // Matches is not called here, so the text is parsed explicitly before the code is read.
        pair->ParseComparison();
        EXPECT_EQ(c.code, pair->GetCode());
        EXPECT_EQ(c.expression, pair->IsExpression());
    }
}

TEST_F(ValueTargetTest, PaperFeatureIsTheTargetsOwnOnlyForTheFourPaperSettings) {
    const std::pair<const char*, const char*> cases[] = {
        {"OutputPaperSize", "OutputPaperSize"}, {"FinishingSize", "FinishingSize"},
        {"BodyPaperSize", "BodyPaperSize"},     {"CoverPaperSize", "CoverPaperSize"},
        {"Duplex", "PaperSize"},                {"PaperSize", "PaperSize"},
    };
    // Duplex is no paper setting, so its target falls back to PaperSize for the dimensions.
    for (const auto& [feature, paper] : cases) {
        auto target = Make(feature, "^>(1,1)");
        EXPECT_EQ(paper, dynamic_cast<CTarget_PairValue*>(target.get())->GetPaperFeature());
    }
}

TEST_F(ValueTargetTest, ExpressionBoundsUseTheCurrentEdgesTruncatedToHundreds) {
    mgr_.Set("PaperSize", "Letter");  // short edge 215.9: 215, then 200
    // Two features take part: the tested option's edges come from OutputPaperSize, the bound from
    // the current PaperSize.
    auto target = Make("OutputPaperSize", "^<=WIDTH?(SHORTEDGE(PaperSize))");
    auto* pair = dynamic_cast<CTarget_PairValue*>(target.get());
    EXPECT_TRUE(target->Matches("Letter"));  // 215.9 becomes 200 as well
    // Read after Matches, which works the bound out.
    EXPECT_DOUBLE_EQ(200, pair->GetBound(0));
    EXPECT_TRUE(target->Matches("A4"));
    EXPECT_FALSE(target->Matches("A2"));  // 420 becomes 400
    EXPECT_FALSE(target->Matches("NoDim"));

    // The bound follows the settings, pending values included.
    view_.SetPending("PaperSize", "A2");
    // The same target now says yes: the bound is evaluated again and 420 becomes 400 on both
    // sides. A bound kept from the first call would still be 200.
    EXPECT_TRUE(target->Matches("A2"));
    EXPECT_DOUBLE_EQ(400, pair->GetBound(0));
}

TEST_F(ValueTargetTest, ExpressionArithmeticAndLongEdge) {
    mgr_.Set("PaperSize", "A4");
    // Codes outside 4 to 12 keep whole millimetres: long edge of A4 is 297, plus 3 is 300.
    auto target = Make("PaperSize", "^<=RATIO?((LONGEDGE(PaperSize)+3)/210)");
    auto* pair = dynamic_cast<CTarget_PairValue*>(target.get());
    pair->ParseComparison();
    EXPECT_DOUBLE_EQ(300.0 / 210.0, pair->GetRatio());
    EXPECT_TRUE(target->Matches("A4"));         // 297 / 210 = 1.414
    EXPECT_TRUE(target->Matches("A5"));         // 210 / 148 = 1.419
    EXPECT_FALSE(target->Matches("Postcard"));  // 148 / 100 = 1.48
}

TEST_F(ValueTargetTest, UnreadableEdgeLeavesTheRestOfTheExpression) {
    // The current size has no edges to put into the formula, so the bound ends up as 0 and even a
    // small sheet such as A5 passes ">=".
    mgr_.Set("PaperSize", "NoDim");
    auto target = Make("PaperSize", "^>=WIDTH?(SHORTEDGE(PaperSize))");
    // The text is not substituted; what the evaluator cannot read counts as 0.
    EXPECT_TRUE(target->Matches("A5"));
    EXPECT_DOUBLE_EQ(0, dynamic_cast<CTarget_PairValue*>(target.get())->GetBound(0));
}

TEST_F(ValueTargetTest, PaperTargetNamesThePassingSizesInModelOrder) {
    Options list;
    // The short edges are 210, 148, 100 and 100 for the four sizes named; Letter misses the limit
    // with 215.9.
    Make("PaperSize", "^<=WIDTH(210)")->ApplyTo(list);
    EXPECT_EQ((Options{"A4", "A5", "Postcard", "PostcardB"}), list);

    // Negated: every other size, those without dimensions included.
    list.clear();
    // NoDim is listed here, although Matches answers false for it under negation too. The list is
    // the complement of the passing sizes, whereas Matches needs dimensions to decide anything.
    Make("PaperSize", "^!<=WIDTH(210)")->ApplyTo(list);
    EXPECT_EQ((Options{"A3", "Letter", "NoDim", "A2"}), list);

    // The output size's dimensions are read for the paper-size options.
    mgr_.Set("PaperSize", "A4");
    list.clear();
    // A5 would pass by its PaperSize dimensions but has none under OutputPaperSize, so A4 alone
    // remains. SameAsPaperSize then joins because the current paper is A4, although this model's
    // output size does not offer that option.
    Make("OutputPaperSize", "^<=WIDTH(210)")->ApplyTo(list);
    EXPECT_EQ((Options{"A4", "SameAsPaperSize"}), list);

    // Without a paper-size feature nothing can be listed.
    mgr_.features.erase("PaperSize");
    list.clear();
    // CollectOptions is called directly because its result separates "cannot be listed" from a
    // list that is merely empty.
    EXPECT_FALSE(Make("PaperSize", "^<=WIDTH(210)")->CollectOptions(list));
    EXPECT_TRUE(list.empty());
}

struct LengthCase {
    const char* text;
    size_t length;
    bool expected;
};

// A text target without a readable comparison accepts any length, as "$" and "$RANGE(1,2)" show.
// Paper and number targets do the opposite and answer false in that case.
const LengthCase kLengthCases[] = {
    {"$>20", 21, true},  {"$>20", 20, false}, {"$>=20", 20, true}, {"$<3", 2, true},  {"$<3", 3, false},
    {"$<=3", 3, true},   {"$<=3", 4, false},  {"$", 0, true},      {"$", 500, true},  {"$RANGE(1,2)", 9, true},
    {"$!>20", 21, true},  // negation is not applied to text lengths
};

TEST_F(ValueTargetTest, TextLengthComparisons) {
    for (const auto& c : kLengthCases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.length));
        auto target = Make("JobName", c.text);
        EXPECT_EQ(CTK_STRING, target->GetKind());
        EXPECT_EQ(c.expected, target->MatchesText(std::u16string(c.length, u'x')));
        // The narrow Matches answers false for every row; a text length is judged through
        // MatchesText.
        EXPECT_FALSE(target->Matches("x"));
    }
}

TEST_F(ValueTargetTest, TextLengthCountsUtf16Units) {
    auto target = Make("JobName", "$<=3");
    // Three characters are three UTF-16 units but six bytes in UTF-8, so counting bytes would fail
    // this limit.
    EXPECT_TRUE(target->MatchesText(u"\u00e4\u00f6\u00fc"));
    EXPECT_FALSE(target->MatchesText(u"\u00e4\u00f6\u00fc\u00df"));
}

struct NumberCase {
    const char* text;
    const char* value;
    bool expected;
};

const NumberCase kNumberCases[] = {
    {"#RANGE(1,10)", "1", true},   {"#RANGE(1,10)", "10", true},  {"#RANGE(1,10)", "0", false},
    {"#RANGE(1,10)", "11", false}, {"#RANGE(1,10)", "5.5", true}, {"#>=2", "2", true},
    {"#>=2", "1.99", false},       {"#>2", "2", false},           {"#<2", "1", true},
    {"#<=2.5", "2.5", true},       {"#!>5", "3", true},           {"#!>5", "6", false},
    {"#>-5", "-4", true},          {"#>-5", "-6", false},         {"#<3", "abc", true},  // not a number: 0
    {"#5", "5", false},            {"#!5", "5", true},
};

TEST_F(ValueTargetTest, NumericComparisons) {
    for (const auto& c : kNumberCases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.value);
        auto target = Make("Copies", c.text);
        EXPECT_EQ(CTK_VALUE, target->GetKind());
        EXPECT_EQ(c.expected, target->Matches(c.value));
    }
}

TEST_F(ValueTargetTest, NumericComparisonIsParsedOnceAndNamesNothing) {
    auto target = Make("Copies", "#RANGE(2,8)");
    auto* value = dynamic_cast<CTarget_Value*>(target.get());
    // The code stands at 5 until the first Matches parses the text; for a RANGE it is 4
    // afterwards, with the bounds filled in.
    EXPECT_EQ(5, value->GetCode());
    EXPECT_TRUE(target->Matches("2"));
    EXPECT_EQ(4, value->GetCode());
    EXPECT_DOUBLE_EQ(2, value->GetLower());
    EXPECT_DOUBLE_EQ(8, value->GetUpper());
    Options list;
    // Success with an empty list: a number condition has no options to name, which is not a
    // failure as it is for a paper target without its feature.
    EXPECT_TRUE(target->CollectOptions(list));
    target->ApplyTo(list);
    EXPECT_TRUE(list.empty());
}

}  // namespace
