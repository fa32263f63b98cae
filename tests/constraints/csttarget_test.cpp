// Condition targets: the factory, the common parsing, option, committed-value and logic targets.
#include <gtest/gtest.h>

#include <memory>

#include "constraints/csttarget.h"
#include "constraints/cstview.h"
#include "cstfixture.h"

using namespace Kwpf;
using KwCstTest::FakeModelMgr;

namespace {

using Options = std::vector<std::string>;

// Each test states a fake model in SetUp, builds targets from rule text through the factory, then
// asks them two things: which options they name (Named) and whether a given value passes
// (Matches). Settings are changed through mgr_ for committed values and through view_ for pending
// ones. A target reads them at the time it is asked, so a change made after Make still counts.
class TargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& paper = mgr_.Add("PaperSize", {"A4", "A3", "B4", "Letter", "Postcard", "SpecifySize"});
        // Two factory values are given so that the DEFAULT_PAPERSIZE test shows the first one,
        // Letter, being taken and the second ignored.
        paper.attributes["*FactoryDefault:"] = {"Letter", "A4"};
        paper.optionAttributes["A4"]["FormPaperType"] = {"1"};
        // Written as hexadecimal while B4 has a plain 2; both must count as the same type in the
        // side-opening test. Letter gets no FormPaperType and so belongs to neither opening group.
        paper.optionAttributes["A3"]["FormPaperType"] = {"0x2"};
        paper.optionAttributes["B4"]["FormPaperType"] = {"2"};
        paper.optionAttributes["Postcard"]["FormPaperType"] = {"1"};
        paper.optionAttributes["SpecifySize"]["FormPaperType"] = {"2"};
        mgr_.Add("OutputPaperSize", {"SameAsPaperSize", "A4", "A3", "B4"});
        mgr_.Add("Duplex", {"None", "LongEdge", "ShortEdge"});
        // Letters has no factory default, which lets the tests ask what DEFAULT does when there is
        // nothing to read.
        mgr_.Add("Letters", {"A", "B", "C"});
    }

    // The factory hands back a raw pointer and the caller owns it, so it is wrapped at once. The
    // target works through view_, a member of the fixture, and must not outlive the test.
    std::unique_ptr<CTarget> Make(const std::string& feature, const std::string& text) {
        return std::unique_ptr<CTarget>(CTarget::Create(feature, text, nullptr, &view_));
    }

    // The options a target names, as a rule's option states see them.
    Options Named(const std::string& feature, const std::string& text) {
        // The list starts empty and a new target is built per call, so the result holds what this
        // text names and nothing left from an earlier call or from an expression split before.
        Options list;
        Make(feature, text)->ApplyTo(list);
        return list;
    }

    // Declared before view_ because view_ is built with its address; members are also destroyed in
    // reverse order, so the view goes first.
    FakeModelMgr mgr_;
    CCstDMM view_{&mgr_};
};

// The worked examples: condition feature PaperSize, committed value A4.
struct WorkedExample {
    const char* text;
    int kind;
    // Expressions keep the kind CTK_OPTION, so the kind cannot tell them from plain option
    // targets; the class has to be checked.
    bool logic;
    bool negated;
    // Compared as a vector, so the order counts: listed words keep the order of the text, while
    // negation gives the order of the model.
    Options named;
    bool matchesA4;
};

// Take ".LIST(A4,A3)*LIST(A3,B4)": {A4,A3} and {A3,B4} share just A3, so the target names {A3} and
// the value A4 does not match. With "-A3" the list {A4,A3,B4} loses its middle entry and keeps A4,
// B4 in order.
const WorkedExample kWorkedExamples[] = {
    {".A4", CTK_OPTION, false, false, {"A4"}, true},
    {".!A4", CTK_OPTION, false, true, {"A3", "B4", "Letter", "Postcard", "SpecifySize"}, false},
    {".LIST(A4,A3)", CTK_OPTION, false, false, {"A4", "A3"}, true},
    {".A4+A3", CTK_OPTION, true, false, {"A4", "A3"}, true},
    {".LIST(A4,A3,B4)-A3", CTK_OPTION, true, false, {"A4", "B4"}, true},
    {".LIST(A4,A3)*LIST(A3,B4)", CTK_OPTION, true, false, {"A3"}, false},
    {"&A4", CTK_PREOPTION, false, false, {"A4"}, true},
};

// Add leaves the first option as the committed value, so PaperSize stands at A4 without a Set
// call. The "&A4" row depends on that; moving A4 in the SetUp list would break it.
TEST_F(TargetTest, WorkedExamples) {
    for (const auto& example : kWorkedExamples) {
        // All rows run through the same lines, so the trace puts the row's text into a failure
        // message.
        SCOPED_TRACE(example.text);
        auto target = Make("PaperSize", example.text);
        EXPECT_EQ(example.kind, target->GetKind());
        EXPECT_EQ(example.logic, dynamic_cast<CTarget_Logic*>(target.get()) != nullptr);
        EXPECT_EQ(example.negated, target->IsNegated());
        EXPECT_EQ(example.named, Named("PaperSize", example.text));
        EXPECT_EQ(example.matchesA4, target->Matches("A4"));
    }
}

TEST_F(TargetTest, CommittedValueTargetIgnoresTheTestedAndThePendingValue) {
    auto target = Make("PaperSize", "&A4");
    view_.SetPending("PaperSize", "A3");
    EXPECT_TRUE(target->Matches("A3"));  // committed A4, whatever is tested or pending
    // Now the committed value is B4, and the target says no even though the tested value is the A4
    // it names.
    mgr_.Set("PaperSize", "B4");
    EXPECT_FALSE(target->Matches("A4"));
}

// Which class the factory builds, and the kind and operator the common parsing leaves.
struct FactoryCase {
    const char* text;
    int kind;
    const char* cls;  // "option", "pre", "logic", "macro", "string", "value", "pair"
    // Taken from a leading sign: "-" gives difference, "*" intersection, and "+" or no sign gives
    // union.
    int op;
    // What is left once the marker, a leading sign and one enclosing pair of parentheses are gone,
    // so "+(A3)" leaves "A3". A comparison such as ">=2" stays in the text, for the target to
    // parse later.
    const char* parsedText;
};

// The marker sets the kind, but an operator in the text overrides it: "^<=WIDTH?(100)+A4" becomes
// an option expression although it begins with "^". Text without a marker is of the option kind.
// The last two rows differ in what follows the plus: a letter makes "a+b" an expression, a digit
// leaves "x+1" a plain option target.
const FactoryCase kFactoryCases[] = {
    {".A4", CTK_OPTION, "option", TOP_UNION, "A4"},
    {":OPEN", CTK_EVENT, "option", TOP_UNION, "OPEN"},
    {"&A4", CTK_PREOPTION, "pre", TOP_UNION, "A4"},
    {"$>20", CTK_STRING, "string", TOP_UNION, ">20"},
    {"#>=2", CTK_VALUE, "value", TOP_UNION, ">=2"},
    {"#>-5", CTK_VALUE, "value", TOP_UNION, ">-5"},  // sign of a number: no expression
    {"^>(100,200)", CTK_PAIRVALUE, "pair", TOP_UNION, ">(100,200)"},
    {".@CM_Name", CTK_OPTION, "macro", TOP_UNION, "@CM_Name"},
    {"A-B", CTK_OPTION, "logic", TOP_UNION, "A-B"},
    {"-A3", CTK_OPTION, "option", TOP_DIFFERENCE, "A3"},
    {"*LIST(A3,B4)", CTK_OPTION, "option", TOP_INTERSECTION, "LIST(A3,B4)"},
    {"+(A3)", CTK_OPTION, "option", TOP_UNION, "A3"},
    {".(A4)", CTK_OPTION, "option", TOP_UNION, "A4"},
    // With "?" only operators outside parentheses count.
    {"^<=WIDTH?(SHORTEDGE(PaperSize)-10)", CTK_PAIRVALUE, "pair", TOP_UNION, "<=WIDTH?(SHORTEDGE(PaperSize)-10)"},
    {"^<=WIDTH?(100)+A4", CTK_OPTION, "logic", TOP_UNION, "<=WIDTH?(100)+A4"},
    {"a+b", CTK_OPTION, "logic", TOP_UNION, "a+b"},
    {"x+1", CTK_OPTION, "option", TOP_UNION, "x+1"},
};

const char* ClassOf(CTarget* target) {
    // Asked before CTarget_Option, so that a "&" target is reported as "pre" even where a cast to
    // the option class would succeed as well.
    if (dynamic_cast<CTarget_PreOption*>(target)) return "pre";
    if (dynamic_cast<CTarget_Option*>(target)) return "option";
    if (dynamic_cast<CTarget_Logic*>(target)) return "logic";
    if (dynamic_cast<CTarget_Macro*>(target)) return "macro";
    if (dynamic_cast<CTarget_String*>(target)) return "string";
    if (dynamic_cast<CTarget_Value*>(target)) return "value";
    if (dynamic_cast<CTarget_PairValue*>(target)) return "pair";
    // No row expects this text, so a class missing from the chain, or a null target, fails the
    // comparison.
    return "?";
}

TEST_F(TargetTest, FactoryPicksTheClassByMarkerAndOperators) {
    for (const auto& c : kFactoryCases) {
        SCOPED_TRACE(c.text);
        auto target = Make("PaperSize", c.text);
        EXPECT_EQ(c.kind, target->GetKind());
        // Both sides are C strings; EXPECT_EQ would compare their addresses instead of their
        // characters.
        EXPECT_STREQ(c.cls, ClassOf(target.get()));
        EXPECT_EQ(c.op, target->GetOperator());
        EXPECT_EQ(c.parsedText, target->GetText());
    }
}

// Positions are counted from 0 and matter at depth zero. A failed search gives the index of the
// last character, so a caller cannot tell "not found" from a match there, and an operator at the
// very end is never a split point.
TEST(TargetHelpers, FindTopLevelAndOuterParentheses) {
    EXPECT_EQ(3u, FindTopLevel("(a)+b", 0, "+-"));
    EXPECT_EQ(4u, FindTopLevel("(a+b)", 0, "+-"));  // not found: length - 1
    EXPECT_EQ(2u, FindTopLevel("ab+", 0, "+"));     // the last character is never examined
    // Length - 1 would wrap round for an empty text, so the answer here is 0.
    EXPECT_EQ(0u, FindTopLevel("", 0, "+"));
    EXPECT_EQ("A4", StripOuterParentheses("(A4)"));
    // The first parenthesis closes at index 3, before the end of the text, so the outermost two
    // are not a pair and both stay.
    EXPECT_EQ("(A4)+(A3)", StripOuterParentheses("(A4)+(A3)"));
    EXPECT_EQ("(A4)", StripOuterParentheses("((A4))"));  // one level only
    EXPECT_EQ("(A4", StripOuterParentheses("(A4"));
    EXPECT_TRUE(IsLogicExpression("WIDTH?(1)+A"));
    EXPECT_FALSE(IsLogicExpression("WIDTH?(1+2)"));
    EXPECT_FALSE(IsLogicExpression("?(A+B)"));  // the operator is inside the parentheses
    EXPECT_TRUE(IsLogicExpression("!(A?+B)"));  // the sign goes, then the outer parentheses
}

// Negation starts from the feature's own options in the model and takes out the named ones:
// {A,B,C} without B leaves {A,C}.
TEST_F(TargetTest, NegatedOptionTargetNamesTheOtherOptionsInModelOrder) {
    EXPECT_EQ((Options{"A", "C"}), Named("Letters", ".!B"));
    EXPECT_TRUE(Make("Letters", ".!B")->Matches("C"));
    EXPECT_FALSE(Make("Letters", ".!B")->Matches("B"));
}

// An unknown feature has no options to start from, so the complement is empty rather than an
// error.
TEST_F(TargetTest, NegatedTargetOnAFeatureWithoutOptionsNamesNothing) {
    EXPECT_TRUE(Named("Unknown", ".!B").empty());
}

// LIST() names nothing and still takes part in the intersection; if it were skipped as an empty
// operand, A4 and A3 would remain.
TEST_F(TargetTest, IntersectionWithAnEmptyOperandEmptiesTheList) {
    EXPECT_TRUE(Named("PaperSize", ".LIST(A4,A3)*LIST()").empty());
    EXPECT_FALSE(Make("PaperSize", ".LIST(A4,A3)*LIST()")->Matches("A4"));
}

TEST_F(TargetTest, OperandsLoseTheirOwnParentheses) {
    EXPECT_EQ((Options{"A4", "A3"}), Named("PaperSize", ".(A4)+(A3)"));
}

TEST_F(TargetTest, StarBindsTighterThanPlusAndMinus) {
    // A*B+C is (A*B)+C: {A4,A3}*{A3} = {A3}, then + B4.
    EXPECT_EQ((Options{"A3", "B4"}), Named("PaperSize", ".LIST(A4,A3)*A3+B4"));
    // Grouped the other way, {A4,A3}*{A3,B4} would leave {A3} and B4 would fail, so this value
    // tells the two readings apart.
    EXPECT_TRUE(Make("PaperSize", ".LIST(A4,A3)*A3+B4")->Matches("B4"));
    EXPECT_FALSE(Make("PaperSize", ".LIST(A4,A3)*A3+B4")->Matches("A4"));
}

TEST_F(TargetTest, ExclamationMarkNegatesFirstOperandOrWholeExpression) {
    // !A4+A3: the first operand is "every option but A4", then A3 again.
    auto first = Make("PaperSize", ".!A4+A3");
    // The sign belongs to the first operand, so the expression as a whole is not negated.
    EXPECT_FALSE(first->IsNegated());
    EXPECT_FALSE(first->Matches("A4"));
    EXPECT_TRUE(first->Matches("B4"));
    // A3 is already there from the first operand. The union leaves it at its place in model order
    // instead of adding it again at the end.
    EXPECT_EQ((Options{"A3", "B4", "Letter", "Postcard", "SpecifySize"}), Named("PaperSize", ".!A4+A3"));

    // Here the parentheses enclose everything after the sign, so it applies to the result: {A4,A3}
    // is formed first and then removed from the model's options.
    auto whole = Make("PaperSize", ".!(A4+A3)");
    EXPECT_TRUE(whole->IsNegated());
    EXPECT_FALSE(whole->Matches("A4"));
    EXPECT_FALSE(whole->Matches("A3"));
    EXPECT_TRUE(whole->Matches("B4"));
    EXPECT_EQ((Options{"B4", "Letter", "Postcard", "SpecifySize"}), Named("PaperSize", ".!(A4+A3)"));
}

TEST_F(TargetTest, ExpressionAskedAgainFollowsTheSettings) {
    // The operands are split once; a word of one still stands for the setting of the moment.
    auto target = Make("Duplex", ".LIST(None,CURRENT)+LongEdge");
    mgr_.Set("Duplex", "ShortEdge");
    EXPECT_TRUE(target->Matches("ShortEdge"));
    Options named;
    target->ApplyTo(named);
    EXPECT_EQ((Options{"None", "ShortEdge", "LongEdge"}), named);
    // CURRENT and None now stand for the same option, so ShortEdge drops out and None must still
    // appear once.
    mgr_.Set("Duplex", "None");
    EXPECT_FALSE(target->Matches("ShortEdge"));
    EXPECT_TRUE(target->Matches("LongEdge"));
    // ApplyTo adds to what the list holds; without clearing, ShortEdge from the first call would
    // still be in it.
    named.clear();
    target->ApplyTo(named);
    EXPECT_EQ((Options{"None", "LongEdge"}), named);  // each option once
}

TEST_F(TargetTest, ExpressionsWithoutOperatorAtDepthZeroEndAsPlainTargets) {
    // Both texts look like expressions to the factory but cannot be split; they must not be
    // expanded for ever and end as option targets of their text.
    EXPECT_EQ((Options{"A-B"}), Named("PaperSize", ".LIST(A-B)"));
    // The minus lies inside the parentheses of LIST, so there is no split point and "A-B" is one
    // word. A plain word is named as it stands, whether or not the model has such an option.
    EXPECT_TRUE(Make("PaperSize", ".LIST(A-B)")->Matches("A-B"));
    // The minus is the last character, which the top-level search does not examine, so the text
    // stays whole.
    EXPECT_EQ((Options{"A4-"}), Named("PaperSize", ".A4-"));
}

TEST_F(TargetTest, OptionWordsStandForValuesOfTheModel) {
    mgr_.Set("PaperSize", "A3");
    view_.SetPending("PaperSize", "B4");  // the words read committed values
    mgr_.Set("OutputPaperSize", "A4");
    mgr_.features["Duplex"].attributes["*FactoryDefault:"] = {"LongEdge"};
    mgr_.Set("Duplex", "ShortEdge");

    EXPECT_EQ((Options{"LongEdge"}), Named("Duplex", ".DEFAULT"));
    EXPECT_EQ((Options{"ShortEdge"}), Named("Duplex", ".CURRENT"));
    // The paper-size words read PaperSize even when the condition feature is Duplex. Of its
    // factory values Letter and A4, the first is taken.
    EXPECT_EQ((Options{"Letter"}), Named("Duplex", ".DEFAULT_PAPERSIZE"));
    EXPECT_EQ((Options{"A3"}), Named("Duplex", ".CURRENT_PAPERSIZE"));
    EXPECT_EQ((Options{"A4"}), Named("Duplex", ".CURRENT_OUTPUTPAPERSIZE"));
    // A word inside LIST is replaced at its own position, so LongEdge comes before None.
    EXPECT_EQ((Options{"LongEdge", "None"}), Named("Duplex", ".LIST(DEFAULT,None)"));
    // Unreadable values add nothing.
    EXPECT_TRUE(Named("Letters", ".DEFAULT").empty());
    EXPECT_TRUE(Named("Unknown", ".CURRENT").empty());
}

// A value matches an option target when it is among the options its words stand for: a word
// that names a setting matches that setting's value, never itself.
struct MatchCase {
    const char* feature;
    const char* text;
    const char* value;
    bool matches;
};

// The rows rely on the settings made in the test below: PaperSize committed A3 and pending B4,
// Duplex with default LongEdge and current ShortEdge. So ".!CURRENT" removes ShortEdge and lets
// None through. A list without its closing parenthesis still yields its words, while a bare "LIST"
// names nothing, not even itself.
const MatchCase kMatchCases[] = {
    {"Duplex", ".DEFAULT", "LongEdge", true},
    {"Duplex", ".DEFAULT", "DEFAULT", false},
    {"Duplex", ".CURRENT", "ShortEdge", true},
    {"Duplex", ".CURRENT", "CURRENT", false},
    {"Duplex", ".!CURRENT", "ShortEdge", false},
    {"Duplex", ".!CURRENT", "None", true},
    {"Duplex", ".LIST(None,CURRENT)", "ShortEdge", true},
    {"Duplex", ".LIST(None,CURRENT)", "None", true},
    {"Duplex", ".LIST(None,CURRENT)", "LongEdge", false},
    {"Duplex", ".CURRENT_PAPERSIZE", "A3", true},
    {"Duplex", ".CURRENT_PAPERSIZE", "B4", false},  // the committed paper size, not the pending one
    {"PaperSize", ".SIDEOPENING_PAPERSIZE", "B4", true},
    {"PaperSize", ".SIDEOPENING_PAPERSIZE", "A4", false},
    {"Letters", ".DEFAULT", "A", false},  // no factory default: names nothing
    {"Letters", ".DEFAULT", "DEFAULT", false},
    {"Duplex", ".LIST(None,,LongEdge)", "LongEdge", true},
    {"Duplex", ".LIST(None,,LongEdge)", "", false},
    {"Duplex", ".!LIST(None,LongEdge)", "ShortEdge", true},
    {"Duplex", ".!LIST(None,LongEdge)", "None", false},
    {"Duplex", ".LIST(None", "None", true},
    {"Duplex", ".LIST", "LIST", false},
};

TEST_F(TargetTest, ValueMatchesTheOptionsTheWordsStandFor) {
    mgr_.Set("PaperSize", "A3");
    view_.SetPending("PaperSize", "B4");
    mgr_.features["Duplex"].attributes["*FactoryDefault:"] = {"LongEdge"};
    mgr_.Set("Duplex", "ShortEdge");
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(std::string(c.feature) + c.text + " ~ " + c.value);
        EXPECT_EQ(c.matches, Make(c.feature, c.text)->Matches(c.value));
    }
}

TEST_F(TargetTest, ListItemsAreTakenExactlyAndEmptyOnesSkipped) {
    // The gap between the two commas adds no entry; an empty string in the list would let an empty
    // value match.
    EXPECT_EQ((Options{"A4", "A3"}), Named("PaperSize", ".LIST(A4,,A3)"));
    // A blank is part of a word.
    EXPECT_EQ((Options{"A4 "}), Named("PaperSize", ".A4 "));
}

TEST_F(TargetTest, SideOpeningSizesCountTheCustomSizeOnlyWhileSelected) {
    // SpecifySize has type 2 as well but is left out, since the paper size is A4 at this point. A3
    // is found through its "0x2".
    EXPECT_EQ((Options{"A3", "B4"}), Named("PaperSize", ".SIDEOPENING_PAPERSIZE"));
    EXPECT_EQ((Options{"A4", "Postcard"}), Named("PaperSize", ".ENDOPENING_PAPERSIZE"));
    // A pending selection is enough; the committed value is still A4.
    view_.SetPending("PaperSize", "SpecifySize");
    EXPECT_EQ((Options{"A3", "B4", "SpecifySize"}), Named("PaperSize", ".SIDEOPENING_PAPERSIZE"));
}

// An output list gains SameAsPaperSize when it already holds the paper size now in effect, because
// choosing that option would then give a listed size. With paper A3, ".A4" stays as it is and
// ".A3" gets the extra entry.
TEST_F(TargetTest, SameAsPaperSizeJoinsOutputSizeListsHoldingTheCurrentPaperSize) {
    mgr_.Set("PaperSize", "A3");
    EXPECT_EQ((Options{"A4"}), Named("OutputPaperSize", ".A4"));
    EXPECT_EQ((Options{"A3", "SameAsPaperSize"}), Named("OutputPaperSize", ".A3"));
    EXPECT_TRUE(Make("OutputPaperSize", ".A3")->Matches("SameAsPaperSize"));
    // The pending paper size counts.
    view_.SetPending("PaperSize", "A4");
    EXPECT_EQ((Options{"A4", "SameAsPaperSize"}), Named("OutputPaperSize", ".A4"));
    // Not added twice.
    EXPECT_EQ((Options{"A4", "SameAsPaperSize"}), Named("OutputPaperSize", ".LIST(A4,SameAsPaperSize)"));
    // Only for the output size.
    EXPECT_EQ((Options{"A4"}), Named("PaperSize", ".A4"));
}

TEST_F(TargetTest, EventTargetMatchesItsEventName) {
    // AllProp is not a feature of the fake model; an event name is matched without it.
    auto target = Make("AllProp", ":OPEN");
    EXPECT_EQ(CTK_EVENT, target->GetKind());
    EXPECT_TRUE(target->Matches("OPEN"));
    EXPECT_FALSE(target->Matches("START"));
}

TEST_F(TargetTest, OnlyMacroTargetsHaveSwitches) {
    std::string feature;
    std::string value;
    EXPECT_FALSE(Make("PaperSize", ".A4")->GetFirstSwitch(feature, value));
    EXPECT_FALSE(Make("PaperSize", ".A4+A3")->GetFirstSwitch(feature, value));
    // Even the text of its own option is refused: an option target answers through Matches, and
    // wide text is for the "$" targets.
    EXPECT_FALSE(Make("PaperSize", ".A4")->MatchesText(u"A4"));
}

}  // namespace
