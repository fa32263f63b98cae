// Constraint macros: switches, cases, fall-back returns, global-keyword switches, the E_FAIL
// case of a feature the model lacks, tracing of the switches passed, and macros that lead back
// to themselves.
#include <gtest/gtest.h>

#include <memory>

#include "constraints/csthandler.h"
#include "constraints/csttarget.h"
#include "constraints/cstview.h"
#include "cstfixture.h"

using namespace Kwpf;
using KwCstTest::FakeModelMgr;

namespace {

using Options = std::vector<std::string>;

// In CM_TwoSwitches each return names a different paper, so the yielded list tells which path was
// taken. CM_Twice stands under both keywords with different returns, B4 and A3, so the answer
// shows which of the two was found. A new macro should keep its paths apart in the same way.
const char kMacros[] =
    "*ConstraintMacro: CM_Example\n"
    "{\n"
    "    *Switch: Duplex\n"
    "    {\n"
    "        *Case: LIST(LongEdge, ShortEdge)\n"
    "        {\n"
    "            *Return: LIST(A4, A3)\n"
    "        }\n"
    "    }\n"
    "    *Return: A4\n"
    "}\n"
    "*ConstraintMacro: CM_Missing\n"
    "{\n"
    "    *Switch: Finisher\n"
    "    {\n"
    "        *Case: E_FAIL\n"
    "        {\n"
    "            *Return: B4\n"
    "        }\n"
    "        *Case: Installed\n"
    "        {\n"
    "            *Return: A3\n"
    "        }\n"
    "    }\n"
    "}\n"
    "*Macro: CM_Twice\n"
    "{\n"
    "    *Return: B4\n"
    "}\n"
    "*ConstraintMacro: CM_Twice\n"
    "{\n"
    "    *Return: A3\n"
    "}\n"
    "*Macro: CM_OldForm\n"
    "{\n"
    "    *Return: LIST(A3, B4)\n"
    "}\n"
    "*ConstraintMacro: CM_TwoSwitches\n"
    "{\n"
    "    *Switch: Duplex\n"
    "    {\n"
    "        *Case: LongEdge\n"
    "        {\n"
    "            *Return: A3\n"
    "        }\n"
    "        *Case: ShortEdge\n"
    "        {\n"
    "            *Switch: Color\n"
    "            {\n"
    "                *Case: Mono\n"
    "                {\n"
    "                    *Return: Letter\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "    *Switch: Color\n"
    "    {\n"
    "        *Case: !Mono\n"
    "        {\n"
    "            *Return: B4\n"
    "        }\n"
    "    }\n"
    "    *Return: A4\n"
    "}\n"
    "*ConstraintMacro: CM_Global\n"
    "{\n"
    "    *Switch: $StapleUnit\n"
    "    {\n"
    "        *Case: SU2\n"
    "        {\n"
    "            *Return: A3\n"
    "        }\n"
    "    }\n"
    "    *Return: A4\n"
    "}\n"
    "*ConstraintMacro: CM_NoResult\n"
    "{\n"
    "    *Switch: Duplex\n"
    "    {\n"
    "        *Case: LongEdge\n"
    "        {\n"
    "            *Return: A3\n"
    "        }\n"
    "    }\n"
    "}\n"
    "*ConstraintMacro: CM_Nested\n"
    "{\n"
    "    *Return: @CM_Example+B4\n"
    "}\n"
    "*ConstraintMacro: CM_Test\n"
    "{\n"
    "    *Return: ^<=WIDTH(216)\n"
    "}\n"
    "*ConstraintMacro: CM_Loop\n"
    "{\n"
    "    *Return: @CM_Loop\n"
    "}\n"
    "*ConstraintMacro: CM_LoopA\n"
    "{\n"
    "    *Switch: Duplex\n"
    "    {\n"
    "        *Case: @CM_LoopB\n"
    "        {\n"
    "            *Return: A3\n"
    "        }\n"
    "    }\n"
    "    *Return: @CM_LoopB\n"
    "}\n"
    "*ConstraintMacro: CM_LoopB\n"
    "{\n"
    "    *Return: @CM_LoopA+A4\n"
    "}\n";

// Fixture with a small paper model and the macros above. The members build on each other: the view
// is given the manager and the access object is given the description, so each is declared after
// what it points to and is destroyed before it.
class MacroTest : public KwTest::MachineTest {
protected:
    // The order of the paper options matters, because the tests expect lists in this order, such
    // as B4 before Letter. The first number of each dimension pair is what the WIDTH test
    // compares. The description must exist before the access object, which is handed its raw
    // pointer.
    void SetUp() override {
        KwTest::MachineTest::SetUp();
        auto& paper = mgr_.Add("PaperSize", {"A4", "A3", "B4", "Letter"});
        paper.optionAttributes["A4"]["PaperDimension"] = {"210", "297"};
        paper.optionAttributes["A3"]["PaperDimension"] = {"297", "420"};
        paper.optionAttributes["B4"]["PaperDimension"] = {"257", "364"};
        paper.optionAttributes["Letter"]["PaperDimension"] = {"215.9", "279.4"};
        mgr_.Add("Duplex", {"None", "LongEdge", "ShortEdge"});
        mgr_.Add("Color", {"Color", "Mono"});
        description_ = KwCstTest::DescriptionFromText(kMacros);
        access_ = std::make_unique<CDXDAccess>(description_.get());
    }

    // Takes ownership of the raw pointer that Create returns. The target is also given the
    // fixture's access object and view, so it must not outlive the test.
    std::unique_ptr<CTarget> Make(const std::string& text, const std::string& feature = "PaperSize") {
        return std::unique_ptr<CTarget>(CTarget::Create(feature, text, access_.get(), &view_));
    }

    // Gives null both for a null target and for one of another kind, so callers can test the
    // result directly. The target stays owned by the pointer passed in.
    CTarget_Macro* AsMacro(const std::unique_ptr<CTarget>& target) {
        return dynamic_cast<CTarget_Macro*>(target.get());
    }

    // Evaluates a fresh target into an empty list. It uses EXPECT and a second check for null
    // instead of ASSERT, since a fatal assertion needs a function that returns nothing. expectOk
    // is the success flag wanted from the evaluation, which is separate from whether the list
    // holds anything.
    Options Yield(const std::string& text, bool expectOk = true) {
        auto target = Make(text);
        Options list;
        EXPECT_NE(nullptr, AsMacro(target)) << text;
        if (AsMacro(target)) {
            EXPECT_EQ(expectOk, AsMacro(target)->EvaluateToOptions(list)) << text;
        }
        return list;
    }

    FakeModelMgr mgr_;
    CCstDMM view_{&mgr_};
    std::unique_ptr<CDeviceDescription_PlugIn> description_;
    std::unique_ptr<CDXDAccess> access_;
};

// The worked example: a switch on Duplex with one case, and the macro's own return as fall-back.
TEST_F(MacroTest, WorkedExample) {
    // LongEdge and ShortEdge both stand in the one LIST case and give two papers. None has no
    // case, and without Duplex no case fits either, so both end at the macro's own return, A4.
    const struct {
        const char* duplex;  // nullptr: the model has no Duplex
        Options yields;
    } cases[] = {
        {"LongEdge", {"A4", "A3"}},
        {"ShortEdge", {"A4", "A3"}},
        {"None", {"A4"}},
        {nullptr, {"A4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duplex ? c.duplex : "no Duplex");
        // Duplex is added again before it is set, so a row would still work if it came after the
        // one that erases the feature.
        if (c.duplex) {
            mgr_.Add("Duplex", {"None", "LongEdge", "ShortEdge"});
            mgr_.Set("Duplex", c.duplex);
        } else {
            mgr_.features.erase("Duplex");
        }
        EXPECT_EQ(c.yields, Yield(".@CM_Example"));
        EXPECT_TRUE(Make(".@CM_Example")->Matches("A4"));
        // A list of two stands here for a list that holds A3: the expected lists are A4 with A3,
        // or A4 alone.
        EXPECT_EQ(c.yields.size() == 2, Make(".@CM_Example")->Matches("A3"));
    }
}

// The target's text has lost the leading dot but keeps the @, while the macro name has lost both.
// The macro target reports itself as an option target.
TEST_F(MacroTest, MacroNameAndKind) {
    auto target = Make(".@CM_Example");
    ASSERT_NE(nullptr, AsMacro(target));
    EXPECT_EQ(CTK_OPTION, target->GetKind());
    EXPECT_EQ("@CM_Example", target->GetText());
    EXPECT_EQ("CM_Example", AsMacro(target)->GetMacroName());
}

// SetUp adds no Finisher, so the E_FAIL case applies first and gives B4. Once the feature exists
// with its one option, the same macro takes the Installed case and gives A3.
TEST_F(MacroTest, SwitchOnAFeatureTheModelLacksReadsE_FAIL) {
    EXPECT_EQ((Options{"B4"}), Yield(".@CM_Missing"));
    mgr_.Add("Finisher", {"Installed"});
    EXPECT_EQ((Options{"A3"}), Yield(".@CM_Missing"));
}

// The *Macro form of CM_Twice comes first in the text and would give B4, so A3 shows that the
// keyword decides and not the position. CM_OldForm exists only as *Macro and is still found.
TEST_F(MacroTest, ConstraintMacroIsFoundBeforeMacroOfTheSameName) {
    EXPECT_EQ((Options{"A3"}), Yield(".@CM_Twice"));
    EXPECT_EQ((Options{"A3", "B4"}), Yield(".@CM_OldForm"));
}

// A matching case ends the search only if it yields something. With ShortEdge and Color the nested
// switch has no case for Color, so evaluation goes on to the second switch, where !Mono fits and
// gives B4.
TEST_F(MacroTest, SwitchesAreTriedInOrderThenTheOwnReturn) {
    const struct {
        const char* duplex;
        const char* color;
        Options yields;
    } cases[] = {
        {"LongEdge", "Color", {"A3"}},  // first switch decides
        {"ShortEdge", "Mono", {"Letter"}},  // nested switch in the matching case
        {"ShortEdge", "Color", {"B4"}},  // case matches but yields nothing: second switch
        {"None", "Color", {"B4"}},      // no case: second switch
        {"None", "Mono", {"A4"}},       // neither: the macro's own return
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.duplex) + "/" + c.color);
        mgr_.Set("Duplex", c.duplex);
        mgr_.Set("Color", c.color);
        EXPECT_EQ(c.yields, Yield(".@CM_TwoSwitches"));
    }
}

// The stored None alone would give just A4. The second paper can come only from the pending
// LongEdge, so a pending value goes before the stored one.
TEST_F(MacroTest, PendingValuesDecideTheSwitches) {
    mgr_.Set("Duplex", "None");
    view_.SetPending("Duplex", "LongEdge");
    EXPECT_EQ((Options{"A4", "A3"}), Yield(".@CM_Example"));
}

// The manager holds the keyword as *StapleUnit: while the macro writes $StapleUnit, so the lookup
// has to turn one form into the other. SU1 is a known value without a case and falls through to
// the own return.
TEST_F(MacroTest, GlobalKeywordSwitch) {
    mgr_.globals["*StapleUnit:"] = "SU2";
    EXPECT_EQ((Options{"A3"}), Yield(".@CM_Global"));
    mgr_.globals["*StapleUnit:"] = "SU1";
    EXPECT_EQ((Options{"A4"}), Yield(".@CM_Global"));
    // Without the keyword the switch's cases are not evaluated; the own return applies.
    mgr_.globals.clear();
    EXPECT_EQ((Options{"A4"}), Yield(".@CM_Global"));
}

TEST_F(MacroTest, MissingMacroOrNoResultNamesNothingAndMatchesNothing) {
    // The list starts with an entry so that a failed evaluation can be seen to leave it as it was,
    // neither cleared nor extended.
    Options list{"keep"};
    auto missing = Make(".@CM_DoesNotExist");
    EXPECT_FALSE(AsMacro(missing)->EvaluateToOptions(list));
    EXPECT_EQ((Options{"keep"}), list);
    EXPECT_FALSE(missing->Matches("A4"));
    EXPECT_FALSE(Make(".!@CM_DoesNotExist")->Matches("A4"));  // whatever the negation

    mgr_.Set("Duplex", "None");
    // With None there is no matching case and no own return to fall back on, so the evaluation
    // itself reports failure. LongEdge makes the same macro succeed below.
    EXPECT_TRUE(Yield(".@CM_NoResult", false).empty());
    mgr_.Set("Duplex", "LongEdge");
    EXPECT_EQ((Options{"A3"}), Yield(".@CM_NoResult"));
}

TEST_F(MacroTest, NegatedMacroTargetMatchesAndNamesTheComplement) {
    mgr_.Set("Duplex", "LongEdge");  // the macro yields A4, A3
    auto negated = Make(".!@CM_Example");
    EXPECT_TRUE(negated->IsNegated());
    // The expectation is taken from the plain target, so the two must give opposite answers for
    // all four papers.
    for (const char* option : {"A4", "A3", "B4", "Letter"}) {
        EXPECT_EQ(!Make(".@CM_Example")->Matches(option), negated->Matches(option)) << option;
    }
    Options list;
    // Applied to an empty list, the negated target fills in the feature's remaining options in the
    // model's order.
    negated->ApplyTo(list);
    EXPECT_EQ((Options{"B4", "Letter"}), list);
}

// With Duplex at None, CM_Example inside CM_Nested gives A4 and the logic text adds B4. CM_Test
// compares widths with 216: A4 at 210 and Letter at 215.9 fit, B4 at 257 and A3 at 297 do not.
TEST_F(MacroTest, ReturnTextsAreTargetsOfTheMacrosFeature) {
    mgr_.Set("Duplex", "None");
    EXPECT_EQ((Options{"A4", "B4"}), Yield(".@CM_Nested"));  // a logic text holding a macro
    EXPECT_EQ((Options{"A4", "Letter"}), Yield(".@CM_Test"));  // a paper-dimension test
    EXPECT_TRUE(Make(".@CM_Test")->Matches("Letter"));
    EXPECT_FALSE(Make(".@CM_Test")->Matches("B4"));
}

// The main point is that these calls return at all. CM_Loop yields an empty list yet its
// evaluation counts as successful, unlike CM_NoResult, which reports failure. The list filled from
// CM_LoopA is not checked.
TEST_F(MacroTest, MacrosLeadingBackToThemselvesEnd) {
    EXPECT_TRUE(Yield(".@CM_Loop").empty());
    EXPECT_FALSE(Make(".@CM_Loop")->Matches("A4"));
    Options list;
    Make(".@CM_LoopA")->ApplyTo(list);  // through a case and a return of another macro
    EXPECT_FALSE(Make(".@CM_LoopB")->Matches("B4"));
}

// A switch is reported with the value it reads, even when that is E_FAIL for a feature the model
// lacks. CM_OldForm has a return but no switch, so the answer is false.
TEST_F(MacroTest, FirstSwitch) {
    mgr_.Set("Duplex", "ShortEdge");
    std::string feature;
    std::string value;
    EXPECT_TRUE(Make(".@CM_TwoSwitches")->GetFirstSwitch(feature, value));
    EXPECT_EQ("Duplex", feature);
    EXPECT_EQ("ShortEdge", value);
    EXPECT_TRUE(Make(".@CM_Missing")->GetFirstSwitch(feature, value));
    EXPECT_EQ("Finisher", feature);
    EXPECT_EQ("E_FAIL", value);
    EXPECT_FALSE(Make(".@CM_OldForm")->GetFirstSwitch(feature, value));
    // A logic target answers with its first operand that has a switch.
    EXPECT_TRUE(Make(".A4+@CM_Example")->GetFirstSwitch(feature, value));
    EXPECT_EQ("Duplex", feature);
}

// Duplex at None meets no case and Mono is refused by !Mono, yet both switches are recorded
// although neither decides the result.
TEST_F(MacroTest, TracingRecordsEverySwitchPassed) {
    mgr_.Set("Duplex", "None");
    mgr_.Set("Color", "Mono");
    CMacroSwitchMap map;
    view_.SetMacroSwitchMap(&map);
    EXPECT_EQ((Options{"A4"}), Yield(".@CM_TwoSwitches"));
    // The map is local and the view belongs to the fixture, so the pointer is taken back before
    // the map goes away.
    view_.SetMacroSwitchMap(nullptr);
    const std::map<std::string, std::string> expected{{"Color", "Mono"}, {"Duplex", "None"}};
    EXPECT_EQ(expected, map.GetMap());
}

// This entry point needs only the description and the manager, not the fixture's view or access
// object. The name carries its @ but no leading dot, and an empty feature name is accepted. A text
// that is no macro, such as A4, fails and leaves the list alone.
TEST_F(MacroTest, EvaluateConstraintMacroWithoutHandler) {
    mgr_.Set("Duplex", "ShortEdge");
    Options list;
    EXPECT_TRUE(EvaluateConstraintMacro(description_.get(), &mgr_, "@CM_Example", "PaperSize", list));
    EXPECT_EQ((Options{"A4", "A3"}), list);

    list.clear();
    EXPECT_TRUE(EvaluateConstraintMacro(description_.get(), &mgr_, "@CM_Missing", "", list));
    EXPECT_EQ((Options{"B4"}), list);

    list = {"keep"};
    EXPECT_FALSE(EvaluateConstraintMacro(description_.get(), &mgr_, "A4", "PaperSize", list));
    EXPECT_EQ((Options{"keep"}), list);
}

}  // namespace
