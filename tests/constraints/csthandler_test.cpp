// The constraint handler over rule text: resolve, refusals, depth limit, forced arrays, states,
// why-constrained answers and macros.
#include <gtest/gtest.h>

#include <list>
#include <memory>

#include "constraints/cstaction.h"
#include "constraints/csthandler.h"
#include "constraints/cstrule.h"
#include "constraints/cstview.h"
#include "cstfixture.h"

using namespace Kwpf;
using KwCstTest::DescriptionFromText;
using KwCstTest::FakeModelMgr;

namespace {

// Runs rule text through the constraint handler and compares resolved settings, why-answers and
// states with expected values. The fixture gives the fake model six features, Load parses the text
// and makes a handler over description and model, and the tests then change the model and ask
// again. Resolving and asking work on tentative values in the handler's view, so many tests end by
// checking that none are left pending. A derived fixture adds paper features and evaluates the
// arrays one by one as a reference. The handler is declared last and therefore destroyed before
// the description and model it was given.
class CstHandlerTest : public KwTest::MachineTest {
protected:
    // The first option becomes the current value, so Duplex starts at None, Staple and Punch at
    // Off, and A, B and C at 0. Expected results below rely on these starting values.
    CstHandlerTest() {
        model_.Add("Duplex", {"None", "Long", "Short"});
        model_.Add("Staple", {"Off", "TopLeft", "DualLeft"});
        model_.Add("Punch", {"Off", "2Holes", "4Holes"});
        model_.Add("A", {"0", "1", "2", "3"});
        model_.Add("B", {"0", "1", "2", "3"});
        model_.Add("C", {"0", "1", "2", "3"});
    }

    // Builds the handler over a description made of the given text.
    CCstHandler& Load(const std::string& text) {
        // The description is kept in the fixture because the handler receives a plain pointer to
        // it. The returned reference belongs to handler_, so a second Load ends the life of the
        // first handler and of references to it.
        description_ = DescriptionFromText(text);
        handler_.reset(CCstHandler::Create(description_.get(), &model_));
        EXPECT_NE(handler_, nullptr);
        return *handler_;
    }

    // Joins the records as feature=value in their stored order and drops the kinds, so a
    // comparison also checks the order of the solutions.
    static std::string Dump(const CFinalSolutionsInfo& final) {
        std::string out;
        for (const CstKindRecord& r : final.GetSolutions()) out += (out.empty() ? "" : " ") + r.feature + "=" + r.value;
        return out;
    }

    // True when the handler's view holds no tentative values. A leftover one would count as a
    // setting in the next query.
    bool NoPending() { return handler_->GetCstDMM()->GetPendingValues().empty(); }

    FakeModelMgr model_;
    std::unique_ptr<CDeviceDescription_PlugIn> description_;
    std::unique_ptr<CCstHandler> handler_;
};

// Kind 0 is the plain, unconstrained answer (CAK_NORMAL). The queries still return true with empty
// lists, so success must not be read as "constrained".
TEST_F(CstHandlerTest, WithoutRulesNothingIsConstrainedAndResolveGivesTheRequestAlone) {
    CCstHandler& h = Load("*ModelID: 4500\n");
    CCstFeaturesInfo features;
    EXPECT_TRUE(h.GetConstrainedFeatures(0, 0, features));
    EXPECT_TRUE(features.GetList().empty());
    CCstOptionsInfo options;
    EXPECT_TRUE(h.GetConstrainedOptions(0, 0, "Staple", options));
    EXPECT_TRUE(options.GetList().empty());
    CWhyCstInfo why;
    EXPECT_TRUE(h.GetWhyConstrained(0, 0, "Staple", "TopLeft", why));
    EXPECT_EQ(why.GetActionKind(), 0);
    h.RefreshFeatureStates();
    EXPECT_EQ(h.GetFeatureState("Staple"), 0);
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "Staple", "TopLeft", final));
    EXPECT_EQ(Dump(final), "Staple=TopLeft");
    EXPECT_TRUE(NoPending());
}

// Duplex=Long brings Staple=Off and Punch=2Holes, and the latter brings A=1 through the second
// array. The result is sorted by feature name, not by the order in which the rules fired. The
// CHANGE on the consequence does not ask for a warning.
TEST_F(CstHandlerTest, ChangeBringsItsSolutionsInKeywordOrderAndLeavesTheModelAlone) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: CA_Duplex
{
    *Constraint: LIST(Duplex.Long, SILENTCHANGE, LIST(Staple.Off, Punch.2Holes))
}
*ConstraintsArray: CA_Punch
{
    *Constraint: LIST(Punch.2Holes, CHANGE, A.1)
}
)");
    // Staple must differ from Off, otherwise the later check that the model still holds TopLeft
    // would prove nothing.
    model_.Set("Staple", "TopLeft");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "Duplex", "Long", final));
    EXPECT_EQ(Dump(final), "A=1 Duplex=Long Punch=2Holes Staple=Off");
    EXPECT_FALSE(final.IsWarningRequired());
    EXPECT_TRUE(NoPending());
    EXPECT_EQ(model_.features["Duplex"].value, "None");
    EXPECT_EQ(model_.features["Staple"].value, "TopLeft");
}

// The request equals the current value, yet B=2 is still expected: the engine must not skip the
// rules because nothing seems to change.
TEST_F(CstHandlerTest, ResolvingTheCurrentValueStillEvaluatesTheRulesOnce) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: CA_1
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.2)
}
)");
    model_.Set("A", "1");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "A", "1", final));
    EXPECT_EQ(Dump(final), "A=1 B=2");
}

// A consequence the rules refuse fails the whole change; SHOW and CHECKED accept it without
// following its own solutions.
struct ConsequenceCase {
    // The action word spliced into the second rule, the one that acts on the consequence B=1.
    const char* action;
    // Whether the request A=1 is expected to succeed with that word.
    bool resolves;
};

class ConsequenceTest : public CstHandlerTest, public ::testing::WithParamInterface<ConsequenceCase> {};

// A=1 brings B=1, and the second rule then judges B=1. For the accepted kinds the expected result
// stops at B=1: the C.3 named by that rule must not appear.
TEST_P(ConsequenceTest, KindOfTheRuleOnTheConsequenceDecides) {
    CCstHandler& h = Load(std::string(R"(
*ConstraintsArray: CA_1
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.1)
}
*ConstraintsArray: CA_2
{
    *Constraint: LIST(B.1, )") + GetParam().action + R"(, C.3)
}
)");
    CFinalSolutionsInfo final;
    EXPECT_EQ(h.Resolve(0, 0, "A", "1", final), GetParam().resolves);
    // The solutions are compared for accepted changes alone; after a refusal the test makes no
    // promise about what final holds.
    if (GetParam().resolves) {
        EXPECT_EQ(Dump(final), "A=1 B=1");
    }
    EXPECT_TRUE(NoPending());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConsequenceTest,
                         ::testing::Values(ConsequenceCase{"NOTALLOW", false}, ConsequenceCase{"DIMOUT", false},
                                           ConsequenceCase{"HIDE", false}, ConsequenceCase{"DIMOUTNOTALLOW", false},
                                           ConsequenceCase{"SHOW", true}, ConsequenceCase{"CHECKED", true},
                                           ConsequenceCase{"MARKED", true}));

// The NOTALLOW entry acts only while the other entry of its array holds. With Duplex at None the
// staple is accepted; once Duplex is Long the same request is refused.
TEST_F(CstHandlerTest, RefusedChangeDependsOnTheOtherConditionsOfItsArray) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: CA_StapleDuplex
{
    *Constraint: LIST(Duplex.Long, NORMAL, NONE)
    *Constraint: LIST(Staple.DualLeft, NOTALLOW, NONE, WARNING_7)
}
)");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "Staple", "DualLeft", final));
    model_.Set("Duplex", "Long");
    CFinalSolutionsInfo refused;
    EXPECT_FALSE(h.Resolve(0, 0, "Staple", "DualLeft", refused));
    EXPECT_TRUE(NoPending());

    CWhyCstInfo why;
    EXPECT_TRUE(h.GetWhyConstrained(0, 0, "Staple", "DualLeft", why));
    EXPECT_EQ(why.GetActionKind(), CAK_NOTALLOW);
    EXPECT_EQ(why.GetMessageName(), "WARNING_7");
    // The trigger is the condition that let the rule act, with the value it had. The refused entry
    // itself is not listed, which is why the size is 1.
    ASSERT_EQ(why.GetTriggers().size(), 1u);
    EXPECT_EQ(why.GetTriggers()[0].feature, "Duplex");
    EXPECT_EQ(why.GetTriggers()[0].value, "Long");
    EXPECT_EQ(why.GetTriggers()[0].kind, CAK_NORMAL);
    EXPECT_TRUE(NoPending());

    // The options query needs no requested value: it reports the options of Staple that the
    // current settings constrain. Off and TopLeft are named by no rule and stay out of the list.
    CCstOptionsInfo options;
    h.GetConstrainedOptions(0, 0, "Staple", options);
    ASSERT_EQ(options.GetList().size(), 1u);
    EXPECT_EQ(options.GetList()[0].option, "DualLeft");
    EXPECT_EQ(options.GetList()[0].kind, CAK_NOTALLOW);
    EXPECT_EQ(options.GetList()[0].message, "WARNING_7");
}

// A single rule, A=1 brings B=1. The merge test at the end uses it.
const char kTwoStepRules[] = R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.1)
}
)";

// A=1 brings B=1, whose rule asks for A=1 again. That agrees with the request, so the cycle closes
// as a success instead of running on to the depth limit.
TEST_F(CstHandlerTest, RuleThatSetsBackTheRequestedValueEndsAtOnce) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: CA_AB
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.1)
}
*ConstraintsArray: CA_BA
{
    *Constraint: LIST(B.1, SILENTCHANGE, A.1)
}
)");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "A", "1", final));
    EXPECT_EQ(Dump(final), "A=1 B=1");
}

// A=1 leads to B=1, A=2, B=2 and back to A=1. Each step asks for a value other than the one its
// feature has just taken, so the chain does not settle and has to end as a refusal, with the
// tentative values cleared.
TEST_F(CstHandlerTest, RulesThatKeepFlippingEndAtTheDepthLimitAsARefusal) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.1)
}
*ConstraintsArray: R2
{
    *Constraint: LIST(B.1, SILENTCHANGE, A.2)
}
*ConstraintsArray: R3
{
    *Constraint: LIST(A.2, SILENTCHANGE, B.2)
}
*ConstraintsArray: R4
{
    *Constraint: LIST(B.2, SILENTCHANGE, A.1)
}
)");
    CFinalSolutionsInfo final;
    EXPECT_FALSE(h.Resolve(0, 0, "A", "1", final));
    EXPECT_TRUE(NoPending());
    // The handler stays usable afterwards.
    CFinalSolutionsInfo other;
    // C is named by no rule, so the result must be the request alone; anything more would be left
    // over from the failed run.
    EXPECT_TRUE(h.Resolve(0, 0, "C", "2", other));
    EXPECT_EQ(Dump(other), "C=2");
}

TEST_F(CstHandlerTest, ChainJustBelowTheDepthLimitSucceeds) {
    // A chain of 19 consequences below the request: the deepest sits at depth 19.
    std::string text;
    for (int i = 0; i < 19; ++i) {
        // Adds F0 to F18 here, while rule Li links Fi to the next feature. The last rule, L18,
        // therefore points at F19, which is added after the loop together with F20 for the longer
        // chain.
        model_.Add('F' + std::to_string(i), {"0", "1"});
        text += "*ConstraintsArray: L" + std::to_string(i) + "\n{\n    *Constraint: LIST(F" + std::to_string(i) +
                ".1, SILENTCHANGE, F" + std::to_string(i + 1) + ".1)\n}\n";
    }
    model_.Add("F19", {"0", "1"});
    model_.Add("F20", {"0", "1"});
    CCstHandler& h = Load(text);
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "F0", "1", final));
    // 20 records are the request F0 plus its 19 consequences F1 to F19.
    EXPECT_EQ(final.GetSolutions().size(), 20u);

    // One more link reaches depth 20 and fails.
    text += "*ConstraintsArray: L19\n{\n    *Constraint: LIST(F19.1, SILENTCHANGE, F20.1)\n}\n";
    // This replaces the handler behind h, so from here on only the new reference may be used.
    CCstHandler& longer = Load(text);
    CFinalSolutionsInfo tooDeep;
    EXPECT_FALSE(longer.Resolve(0, 0, "F0", "1", tooDeep));
}

// A=1 brings B=1, which asks for A=2. This contradicts the request itself, so the resolve fails
// although the chain is short and would end at A=2, for which no rule exists.
TEST_F(CstHandlerTest, SolutionThatMovesTheRequestedFeatureFailsTheResolve) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.1)
}
*ConstraintsArray: R2
{
    *Constraint: LIST(B.1, SILENTCHANGE, A.2)
}
)");
    CFinalSolutionsInfo final;
    EXPECT_FALSE(h.Resolve(0, 0, "A", "1", final));
    EXPECT_TRUE(NoPending());
}

// Forced arrays are applied on top of the normal ones. A=1 brings B=1 by the normal rule, and the
// forced rule on B then adds C=3. A=2 has no normal rule at all and is refused by the forced one
// alone.
TEST_F(CstHandlerTest, ForcedRulesAddConsequencesAndCanRefuseTheRequest) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: N1
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.1)
}
*ForcedConstraintsArray: F1
{
    *Constraint: LIST(B.1, SILENTCHANGE, C.3)
}
*ForcedConstraintsArray: F2
{
    *Constraint: LIST(A.2, NOTALLOW, NONE)
}
)");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "A", "1", final));
    EXPECT_EQ(Dump(final), "A=1 B=1 C=3");
    CFinalSolutionsInfo refused;
    EXPECT_FALSE(h.Resolve(0, 0, "A", "2", refused));
    EXPECT_TRUE(NoPending());
}

// The same DIMOUT in a normal array would refuse the whole change, as the parameterised test above
// shows. In a forced array it does not, and B=1 remains in the result.
TEST_F(CstHandlerTest, ForcedRuleRefusingAConsequenceLeavesIt) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: N1
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.1)
}
*ForcedConstraintsArray: F1
{
    *Constraint: LIST(B.1, DIMOUT, NONE)
}
)");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "A", "1", final));
    EXPECT_EQ(Dump(final), "A=1 B=1");
}

TEST_F(CstHandlerTest, ForcedRuleAloneAnswersWhyButTracingReportsBoth) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: N1
{
    *Constraint: LIST(Staple.TopLeft, SILENTCHANGE, Punch.Off, WARNING_1)
}
*ForcedConstraintsArray: F1
{
    *Constraint: LIST(Staple.TopLeft, CHANGE, Duplex.Long, WARNING_2)
}
)");
    CWhyCstInfo why;
    // The forced rule raises the kind, so the normal array is not consulted and its Punch solution
    // is missing from the answer.
    h.GetWhyConstrained(0, 0, "Staple", "TopLeft", why);
    EXPECT_EQ(why.GetActionKind(), CAK_CHANGE);
    EXPECT_EQ(why.GetMessageName(), "WARNING_2");
    ASSERT_EQ(why.GetSolutions().size(), 1u);
    EXPECT_EQ(why.GetSolutions()[0].feature, "Duplex");

    CWhyCstInfo traced;
    // Tracing evaluates both sorts of array, forced first. The kind stays at CHANGE because the
    // later SILENTCHANGE ranks lower, but the message is taken from the rule evaluated last, hence
    // WARNING_1 beside the kind of WARNING_2's rule.
    h.GetWhyConstrainedTracingMacros(0, 0, "Staple", "TopLeft", traced);
    EXPECT_EQ(traced.GetActionKind(), CAK_CHANGE);
    EXPECT_EQ(traced.GetMessageName(), "WARNING_1");
    EXPECT_EQ(traced.GetSolutions().size(), 2u);
    EXPECT_TRUE(NoPending());
    // The query attaches a switch map to the view while it runs. It must be detached afterwards,
    // or later macros would go on recording into it.
    EXPECT_EQ(h.GetCstDMM()->GetMacroSwitchMap(), nullptr);

    // Without the forced rule's kind the normal arrays are consulted.
    CWhyCstInfo normal;
    h.GetWhyConstrained(0, 0, "Staple", "DualLeft", normal);
    EXPECT_EQ(normal.GetActionKind(), 0);
}

// Entries without a value, such as plain Staple, constrain the feature as a whole. Where both
// sorts of array name a feature the stronger kind stays: forced DIMOUT replaces SILENTCHANGE, but
// forced SILENTCHANGE does not weaken HIDE.
TEST_F(CstHandlerTest, ForcedDimoutBeatsNormalSilentChangeButForcedSilentChangeNotNormalHide) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: N1
{
    *Constraint: LIST(Staple, SILENTCHANGE, NONE)
}
*ConstraintsArray: N2
{
    *Constraint: LIST(Punch, HIDE, NONE)
}
*ForcedConstraintsArray: F1
{
    *Constraint: LIST(Staple, DIMOUT, NONE)
}
*ForcedConstraintsArray: F2
{
    *Constraint: LIST(Punch, SILENTCHANGE, NONE)
}
*ForcedConstraintsArray: F3
{
    *Constraint: LIST(Duplex, SHOW, NONE)
    *Constraint: LIST(A.1, NORMAL, NONE)
}
)");
    h.RefreshFeatureStates();
    EXPECT_EQ(h.GetFeatureState("Staple"), CAK_DIMOUT);
    EXPECT_EQ(h.GetFeatureState("Punch"), CAK_HIDE);
    // The SHOW entry is gated by A.1 and A is still 0, so the array is closed and the state is
    // plain.
    EXPECT_EQ(h.GetFeatureState("Duplex"), 0);
    // Feature names are case-sensitive, and a name that is not found gives state 0 rather than an
    // error.
    EXPECT_EQ(h.GetFeatureState("staple"), 0);

    // The cache holds until the next refresh.
    model_.Set("A", "1");
    EXPECT_EQ(h.GetFeatureState("Duplex"), 0);
    h.RefreshFeatureStates();
    EXPECT_EQ(h.GetFeatureState("Duplex"), CAK_SHOW);

    CCstFeaturesInfo features;
    h.GetConstrainedFeatures(0, 0, features);
    std::vector<std::string> order;
    for (const auto& r : features.GetList()) order.push_back(r.feature);
    // This is not the model's order, where Duplex comes first. The features of the normal arrays
    // lead, and Duplex, named by a forced array alone, follows.
    EXPECT_EQ(order, (std::vector<std::string>{"Staple", "Punch", "Duplex"}));
}

// Within one pass a feature that gates several arrays is read once; each pass reads the model
// again, so the states follow whatever changed in between: a value, a feature that becomes
// unreadable, a feature the model gains.
TEST_F(CstHandlerTest, FeatureAndOptionStatesFollowTheModelFromOnePassToTheNext) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: S1
{
    *Constraint: LIST(Staple, DIMOUT, NONE)
    *Constraint: LIST(A.1, NORMAL, NONE)
}
*ConstraintsArray: S2
{
    *Constraint: LIST(Punch, HIDE, NONE)
    *Constraint: LIST(A.1, NORMAL, NONE)
}
*ConstraintsArray: S3
{
    *Constraint: LIST(Duplex.Short, NOTALLOW, NONE)
    *Constraint: LIST(A.1, NORMAL, NONE)
    *Constraint: LIST(Finisher.Inner, NORMAL, NONE)
}
)");
    // One pass condensed into a string: the states of Staple and Punch and the number of
    // constrained Duplex options. The refresh has to come first, because GetFeatureState answers
    // from the cache.
    auto states = [&h] {
        h.RefreshFeatureStates();
        CCstOptionsInfo options;
        h.GetConstrainedOptions(0, 0, "Duplex", options);
        return std::to_string(h.GetFeatureState("Staple")) + " " + std::to_string(h.GetFeatureState("Punch")) +
               " " + std::to_string(options.GetList().size());
    };
    // Staple and Punch as they read while A is 1. Their arrays depend on A alone, so this part
    // stays the same while Finisher moves the last number.
    const std::string on = std::to_string(CAK_DIMOUT) + " " + std::to_string(CAK_HIDE);
    EXPECT_EQ(states(), "0 0 0");
    model_.Set("A", "1");  // a feature the model lacks does not close an array
    EXPECT_EQ(states(), on + " 1");
    model_.Add("Finisher", {"None", "Inner"}).readable = false;  // known but unreadable: it does
    EXPECT_EQ(states(), on + " 0");
    // Readable again, but its value is None, the first option, and not the Inner that the rule
    // asks for. The array therefore stays closed until the value is set.
    model_.features["Finisher"].readable = true;
    EXPECT_EQ(states(), on + " 0");
    model_.Set("Finisher", "Inner");
    EXPECT_EQ(states(), on + " 1");
    model_.Set("A", "2");
    EXPECT_EQ(states(), "0 0 0");
}

// Kind and message travel together. For DualLeft the forced DIMOUT wins over SILENTCHANGE and
// brings W_F1; for TopLeft the normal HIDE withstands the forced SILENTCHANGE and keeps W_N2.
TEST_F(CstHandlerTest, ForcedOptionStatesMergeOverNormalOnes) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: N1
{
    *Constraint: LIST(Staple.DualLeft, SILENTCHANGE, Punch.Off, W_N1)
}
*ConstraintsArray: N2
{
    *Constraint: LIST(Staple.TopLeft, HIDE, NONE, W_N2)
}
*ForcedConstraintsArray: F1
{
    *Constraint: LIST(Staple.DualLeft, DIMOUT, NONE, W_F1)
}
*ForcedConstraintsArray: F2
{
    *Constraint: LIST(Staple.TopLeft, SILENTCHANGE, NONE, W_F2)
}
)");
    CCstOptionsInfo options;
    h.GetConstrainedOptions(0, 0, "Staple", options);
    ASSERT_EQ(options.GetList().size(), 2u);
    // DualLeft comes first although the model lists TopLeft before it, so the positions checked
    // here are not those of the model's options.
    EXPECT_EQ(options.GetList()[0].option, "DualLeft");
    EXPECT_EQ(options.GetList()[0].kind, CAK_DIMOUT);
    EXPECT_EQ(options.GetList()[0].message, "W_F1");
    EXPECT_EQ(options.GetList()[1].option, "TopLeft");
    EXPECT_EQ(options.GetList()[1].kind, CAK_HIDE);
    EXPECT_EQ(options.GetList()[1].message, "W_N2");
}

// The broken lines range from an unknown action word to unclosed and empty lists. The good array
// after them must still act, and an array without entries must do no harm.
TEST_F(CstHandlerTest, MalformedRulesAreSkippedAndTheEngineGoesOn) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: Bad
{
    *Constraint: LIST(Staple.DualLeft, NOSUCHWORD, NONE)
    *Constraint: LIST(
    *Constraint: LIST()
    *Constraint: nothing at all
    *Constraint: LIST(Staple.TopLeft)
    *Constraint: LIST(.., SILENTCHANGE, LIST(,.,A.))
}
*ConstraintsArray: Good
{
    *Constraint: LIST(Duplex.Long, SILENTCHANGE, Staple.Off)
}
*ConstraintsArray: Empty
{
}
)");
    model_.Set("Staple", "TopLeft");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "Duplex", "Long", final));
    EXPECT_EQ(Dump(final), "Duplex=Long Staple=Off");
    h.RefreshFeatureStates();
    CCstOptionsInfo options;
    h.GetConstrainedOptions(0, 0, "Staple", options);
    CWhyCstInfo why;
    // The answers for the feature named in the broken rules are not checked. These calls have to
    // return and leave no tentative values behind.
    h.GetWhyConstrainedTracingMacros(0, 0, "Staple", "DualLeft", why);
    CFinalSolutionsInfo staple;
    h.Resolve(0, 0, "Staple", "TopLeft", staple);
    EXPECT_TRUE(NoPending());
}

TEST_F(CstHandlerTest, RulesAreParsedOnceWhenTheHandlerIsMade) {
    // "CURRENT" is fixed when the rule is read: a later change of the model does not move it.
    CCstHandler& h = Load(R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.CURRENT)
}
)");
    // Must come after Load. B was 0 when the rule was read, so the expected solution is B=0
    // although the model now says 3.
    model_.Set("B", "3");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "A", "1", final));
    EXPECT_EQ(Dump(final), "A=1 B=0");
}

TEST_F(CstHandlerTest, CreateNeedsADescription) {
    EXPECT_EQ(CCstHandler::Create(nullptr, &model_), nullptr);
}

// In the fixture's model Duplex is None and the rule would not act. In the second model Duplex is
// Long, so the refusal shows that the settings are read from the new manager.
TEST_F(CstHandlerTest, ReboundHandlerReadsTheNewManager) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(Duplex.Long, NORMAL, NONE)
    *Constraint: LIST(Staple.DualLeft, DIMOUT, NONE)
}
)");
    FakeModelMgr other;
    other.Add("Duplex", {"Long"});
    other.Add("Staple", {"Off", "DualLeft"});
    h.SetDeviceModelMgr(&other);
    EXPECT_EQ(h.GetCstDMM()->GetDeviceModelMgr(), &other);
    CFinalSolutionsInfo final;
    EXPECT_FALSE(h.Resolve(0, 0, "Staple", "DualLeft", final));
}

TEST_F(CstHandlerTest, ResolvableAndChangingKinds) {
    CCstHandler& h = Load("*ModelID: 1\n");
    // The range starts below zero on purpose: -1 counts as resolvable but not as changing. The two
    // questions are independent, since kinds 0, 5, 7 and 8 are also resolvable without changing
    // anything.
    for (int kind = -1; kind <= 12; ++kind) {
        EXPECT_EQ(h.IsResolvableAction(kind), kind != 6 && kind != 9 && kind != 10) << kind;
        EXPECT_EQ(h.IsChangingAction(kind), kind >= 1 && kind <= 4) << kind;
    }
}

// Duplex is None at first, so no case matches and evaluation goes on to the return after the
// switch, whose (Off+DualLeft) is split into two options.
TEST_F(CstHandlerTest, MacroYieldsOptionsForTheCurrentAndPendingSettings) {
    const char* text = R"(
*ConstraintMacro: CM_Staple
{
    *Switch: Duplex
    {
        *Case: Long
        {
            *Return: TopLeft
        }
    }
    *Return: (Off+DualLeft)
}
)";
    CCstHandler& h = Load(text);
    std::vector<std::string> options;
    EXPECT_TRUE(h.EvaluateMacro("@CM_Staple", "Staple", options));
    EXPECT_EQ(options, (std::vector<std::string>{"Off", "DualLeft"}));

    // A tentative value takes precedence over the model: Duplex is still None there, but the macro
    // now takes the Long case.
    h.GetCstDMM()->SetPending("Duplex", "Long");
    options.clear();
    EXPECT_TRUE(h.EvaluateMacro("@CM_Staple", "Staple", options));
    EXPECT_EQ(options, std::vector<std::string>{"TopLeft"});
    h.GetCstDMM()->ClearPending();

    std::vector<std::string> untouched{"x"};
    // Text without the leading @ is not a macro, and an unknown macro name fails too. In both
    // cases the caller's vector must stay as it was.
    EXPECT_FALSE(h.EvaluateMacro("TopLeft", "Staple", untouched));
    EXPECT_FALSE(h.EvaluateMacro("@CM_Missing", "Staple", untouched));
    EXPECT_EQ(untouched, std::vector<std::string>{"x"});

    // Without a handler: the committed settings only.
    model_.Set("Duplex", "Long");
    std::vector<std::string> free;
    EXPECT_TRUE(EvaluateConstraintMacro(description_.get(), &model_, "@CM_Staple", "Staple", free));
    EXPECT_EQ(free, std::vector<std::string>{"TopLeft"});
    EXPECT_FALSE(EvaluateConstraintMacro(description_.get(), &model_, "Off", "Staple", free));
}

TEST_F(CstHandlerTest, TracingQueryRecordsTheMacroSwitches) {
    CCstHandler& h = Load(R"(
*ConstraintMacro: CM_Punch
{
    *Switch: Duplex
    {
        *Case: Long
        {
            *Return: 2Holes
        }
    }
    *Return: 4Holes
}
*ConstraintsArray: R1
{
    *Constraint: LIST(Punch.@CM_Punch, NORMAL, NONE)
    *Constraint: LIST(Staple.DualLeft, DIMOUT, NONE)
}
)");
    // With Duplex at None the macro returns 4Holes. Punch has to hold that value for the condition
    // to be met and the DIMOUT on the staple to act.
    model_.Set("Punch", "4Holes");
    CWhyCstInfo why;
    h.GetWhyConstrainedTracingMacros(0, 0, "Staple", "DualLeft", why);
    EXPECT_EQ(why.GetActionKind(), CAK_DIMOUT);
    ASSERT_FALSE(why.GetMacroSwitches().empty());
    EXPECT_EQ(why.GetMacroSwitches()[0].feature, "Duplex");
    // The recorded value is the setting of the switch feature when the macro ran, here None, for
    // which the macro has no case of its own.
    EXPECT_EQ(why.GetMacroSwitches()[0].value, "None");

    // Without tracing no switch is recorded.
    CWhyCstInfo plain;
    h.GetWhyConstrained(0, 0, "Staple", "DualLeft", plain);
    EXPECT_EQ(plain.GetActionKind(), CAK_DIMOUT);
    EXPECT_TRUE(plain.GetMacroSwitches().empty());
}

// With the last argument false the tentative entry stays in the view, holding the value A had
// before the question (0) and not the one asked about (1). The caller then has to clear it.
TEST_F(CstHandlerTest, WhyWithoutClearingLeavesTheFeatureAtItsPreviousValue) {
    CCstHandler& h = Load(R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(A.1, CHANGE, B.2, WARNING_3)
}
)");
    CWhyCstInfo why;
    EXPECT_TRUE(h.GetWhyConstrainedEx(0, 0, "A", "1", why, false));
    EXPECT_EQ(why.GetActionKind(), CAK_CHANGE);
    const auto& pending = h.GetCstDMM()->GetPendingValues();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.at("A"), "0");
    h.GetCstDMM()->ClearPending();

    // CreateAction asks the same question (and clears afterwards) and makes the action of its
    // kind.
    CWhyCstInfo asked;
    // The returned action belongs to the caller, so it goes straight into a unique_ptr. The test
    // checks both the kind it reports and its concrete class, as the two are chosen from the same
    // answer.
    std::unique_ptr<CConstraintAction> action(h.CreateAction("A", "1", asked));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetKind(), CAK_CHANGE);
    EXPECT_NE(dynamic_cast<CConstraintAction_Change*>(action.get()), nullptr);
    EXPECT_EQ(asked.GetActionKind(), CAK_CHANGE);
    EXPECT_EQ(asked.GetMessageName(), "WARNING_3");
    EXPECT_TRUE(NoPending());
}

// Rules where a change could be answered wrongly by looking only at some arrays: an acting
// entry whose condition is a macro, behind a condition on another feature; a rule on the
// feature that the first rule's solution changes; a later array on the same feature whose
// message name must come last; an event; a whole-feature entry; the not-same-as-paper-size
// condition; two acting entries that gate each other; two acting entries behind one condition;
// a forced rule on a consequence.
const char kRulesOnManyFeatures[] = R"(
*ConstraintMacro: CM_Staple
{
    *Switch: Duplex
    {
        *Case: Long
        {
            *Return: TopLeft
        }
    }
    *Return: DualLeft
}
*ConstraintsArray: R1_MacroCondition
{
    *Constraint: LIST(Punch.Off, NORMAL, NONE)
    *Constraint: LIST(Staple.@CM_Staple, CHANGE, A.1, MSG_Macro)
}
*ConstraintsArray: R2_OtherFeature
{
    *Constraint: LIST(C.3, SILENTCHANGE, B.2, MSG_Other)
}
*ConstraintsArray: R3_OnTheConsequence
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.1, MSG_Consequence)
    *Constraint: LIST(Duplex.None, NORMAL, NONE)
}
*ConstraintsArray: R4_MarkedLater
{
    *Constraint: LIST(Staple.!Off, MARKED, C.2, MSG_Marked)
}
*ConstraintsArray: R5_Event
{
    *Constraint: LIST(AllProp:OPEN, SILENTCHANGE, C.1)
}
*ConstraintsArray: R6_WholeFeature
{
    *Constraint: LIST(Duplex, DIMOUT, NONE)
    *Constraint: LIST(Staple.DualLeft, NORMAL, NONE)
}
*ConstraintsArray: R7_NotSameAsPaperSize
{
    *Constraint: LIST(OutputPaperSize_NotSameAsPaperSize.A3+SameAsPaperSize, NOTALLOW, NONE, MSG_Output)
    *Constraint: LIST(PaperSize.A3, NORMAL, NONE)
}
*ConstraintsArray: R8_TwoActing
{
    *Constraint: LIST(B.1, SHOW, NONE, MSG_B)
    *Constraint: LIST(A.!0, CHECKED, NONE)
}
*ConstraintsArray: R9_SharedCondition
{
    *Constraint: LIST(Punch.2Holes, NORMAL, NONE)
    *Constraint: LIST(C.2, SILENTCHANGE, A.2, MSG_Gate1)
    *Constraint: LIST(C.!0, CHANGE, B.3, MSG_Gate2)
}
*ForcedConstraintsArray: F1
{
    *Constraint: LIST(B.1, SILENTCHANGE, Punch.4Holes, MSG_Forced)
}
)";

// Adds the reference evaluation for the large rule set. The handler may reach its answer in any
// way it likes, as long as it matches EveryArray, which builds and evaluates the arrays afresh for
// each question.
class CstHandlerManyFeaturesTest : public CstHandlerTest {
protected:
    // The rule on the output paper size names these two features, which the base fixture does not
    // have. They are added before a rule set is loaded.
    CstHandlerManyFeaturesTest() {
        model_.Add("PaperSize", {"A4", "A3"});
        model_.Add("OutputPaperSize", {"SameAsPaperSize", "A4", "A3"});
    }

    // Writes a whole why-answer as one string, with the kind after each slash. It hides the base
    // class's Dump, so tests here call that one by its qualified name.
    static std::string Dump(const CWhyCstInfo& why) {
        auto list = [](const std::vector<CstKindRecord>& records) {
            std::string out;
            for (const CstKindRecord& r : records) out += " " + r.feature + "=" + r.value + "/" + std::to_string(r.kind);
            return out;
        };
        return "kind " + std::to_string(why.GetActionKind()) + " message '" + why.GetMessageName() +
               "' triggers" + list(why.GetTriggers()) + " solutions" + list(why.GetSolutions()) + " switches" +
               list(why.GetMacroSwitches());
    }

    // What a why-constrained query answers by the rules' own definition: every forced array,
    // then (when tracing, or when no forced rule raised the kind) every normal array, each in
    // description order, evaluated for the tentative value.
    std::string EveryArray(const std::string& feature, const std::string& value, bool tracing) {
        CDXDAccess access(description_.get());
        // A view of its own, so the tentative values set here cannot disturb those of the handler
        // under test.
        CCstDMM view(&model_);
        CMacroSwitchMap switches;
        if (tracing) view.SetMacroSwitchMap(&switches);
        CWhyCstInfo why;
        for (const char* keyword : {"*ForcedConstraintsArray:", "*ConstraintsArray:"}) {
            // Without tracing, a forced rule that raised the kind ends the evaluation before the
            // normal arrays. With tracing both rounds run.
            if (!tracing && why.GetActionKind() != CAK_NORMAL) break;
            std::list<DXDNODE> nodes;
            access.EnumChildNodesList(nullptr, keyword, nodes);
            // The tentative value has to be set before the arrays are evaluated, since their
            // conditions read the view. It is cleared after each round and set again for the next.
            view.SetPending(feature, value);
            for (const DXDNODE& node : nodes) {
                std::unique_ptr<CConstraintsArray> array(CConstraintsArray::Create(&access, &view, &node));
                array->Evaluate(0, 0, feature, value, why);
            }
            view.ClearPending();
        }
        // The view was declared before the map and so outlives it; detaching keeps it from holding
        // a pointer to a destroyed map.
        view.SetMacroSwitchMap(nullptr);
        return Dump(why);
    }
};

TEST_F(CstHandlerManyFeaturesTest, ChangeFiresTheRulesOfEveryArrayThatNamesIt) {
    CCstHandler& h = Load(kRulesOnManyFeatures);
    // The macro names DualLeft while the duplex is off: the first array changes A, whose own
    // rule changes B (shown by the two acting entries of the last array), the marked rule
    // comes after it (its message last, its kind not counted); the forced rule on B adds the
    // punch.
    CWhyCstInfo why;
    h.GetWhyConstrained(0, 0, "Staple", "DualLeft", why);
    // The marked rule's solution C=2 is listed beside the change of A. The kind stays 2, that of
    // the CHANGE rule, although MARKED has the higher number 5.
    EXPECT_EQ(Dump(why), "kind 2 message 'MSG_Marked' triggers Punch=Off/0 solutions A=1/2 C=2/5 switches");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(h.Resolve(0, 0, "Staple", "DualLeft", final));
    // The normal part is sorted by name; Punch comes after Staple because the forced rule adds it
    // afterwards.
    EXPECT_EQ(CstHandlerTest::Dump(final), "A=1 B=1 C=2 Staple=DualLeft Punch=4Holes");

    // With the duplex on the macro names TopLeft: DualLeft is only marked, and TopLeft's change
    // of A no longer changes B (its array needs the duplex off).
    model_.Set("Duplex", "Long");
    // Here the marked rule fires alone and its C=2 is not followed. In the request before, C=2 was
    // taken along because a CHANGE rule fired in the same answer.
    CFinalSolutionsInfo marked;
    EXPECT_TRUE(h.Resolve(0, 0, "Staple", "DualLeft", marked));
    EXPECT_EQ(CstHandlerTest::Dump(marked), "Staple=DualLeft");
    CFinalSolutionsInfo topLeft;
    EXPECT_TRUE(h.Resolve(0, 0, "Staple", "TopLeft", topLeft));
    EXPECT_EQ(CstHandlerTest::Dump(topLeft), "A=1 C=2 Staple=TopLeft");

    // The event and the output paper size are answered by their own arrays.
    CWhyCstInfo open;
    h.GetWhyConstrained(0, 0, "AllProp", "OPEN", open);
    EXPECT_EQ(Dump(open), "kind 1 message '' triggers solutions C=1/1 switches");
    model_.Set("PaperSize", "A3");
    CWhyCstInfo output;
    h.GetWhyConstrained(0, 0, "OutputPaperSize", "A3", output);
    EXPECT_EQ(Dump(output), "kind 6 message 'MSG_Output' triggers PaperSize=A3/0 solutions switches");
    CWhyCstInfo same;
    // The entry lists both A3 and SameAsPaperSize, but the latter is not refused even with the
    // paper size at A3.
    h.GetWhyConstrained(0, 0, "OutputPaperSize", "SameAsPaperSize", same);
    EXPECT_EQ(same.GetActionKind(), CAK_NORMAL);

    // Two acting entries behind one condition: both act while it holds, neither once it fails.
    CWhyCstInfo closed;
    h.GetWhyConstrained(0, 0, "C", "2", closed);
    EXPECT_EQ(closed.GetActionKind(), CAK_NORMAL);
    model_.Set("Punch", "2Holes");
    CWhyCstInfo both;
    h.GetWhyConstrained(0, 0, "C", "2", both);
    // Punch gates both entries but is listed once. The kinds 1 and 2 combine to 2 and the message
    // is that of the later entry, while each solution keeps the kind of its own rule.
    EXPECT_EQ(Dump(both), "kind 2 message 'MSG_Gate2' triggers Punch=2Holes/0 C=2/2 solutions A=2/1 B=3/2 switches");
    EXPECT_TRUE(NoPending());
}

// Compares the handler with the reference for the 26 options of the eight features and two events,
// 28 changes under each of four settings. Both the tracing and the plain query are checked for
// each change.
TEST_F(CstHandlerManyFeaturesTest, EveryChangeIsAnsweredAsOverEveryArrayInOrder) {
    struct Settings {
        const char* duplex;
        const char* punch;
        const char* paperSize;
        const char* a;
        const char* b;
    };
    const Settings settings[] = {
        {"None", "Off", "A4", "0", "0"},
        {"Long", "Off", "A3", "1", "0"},
        {"None", "2Holes", "A3", "0", "1"},
        {"Long", "4Holes", "A4", "2", "1"},
    };
    // One handler serves all four settings. An answer that depended on values remembered from an
    // earlier setting would differ from the reference, which is evaluated afresh.
    CCstHandler& h = Load(kRulesOnManyFeatures);
    for (const Settings& s : settings) {
        model_.Set("Duplex", s.duplex);
        model_.Set("Punch", s.punch);
        model_.Set("PaperSize", s.paperSize);
        model_.Set("A", s.a);
        model_.Set("B", s.b);
        // Events are not features of the model, so they are added by hand. No rule names CLOSE,
        // which covers the case where an event must stay unanswered.
        std::vector<std::pair<std::string, std::string>> changes{{"AllProp", "OPEN"}, {"AllProp", "CLOSE"}};
        for (const std::string& feature : model_.order) {
            for (const std::string& option : model_.features[feature].options) changes.emplace_back(feature, option);
        }
        for (const auto& [feature, value] : changes) {
            // Names the settings and the change in a failure message, since the comparisons below
            // run many times from the same place.
            SCOPED_TRACE(std::string(s.duplex) + " " + s.punch + " " + s.paperSize + " A=" + s.a + " B=" + s.b +
                         ": " + feature + "=" + value);
            CWhyCstInfo traced;
            EXPECT_TRUE(h.GetWhyConstrainedTracingMacros(0, 0, feature, value, traced));
            EXPECT_EQ(Dump(traced), EveryArray(feature, value, true));
            CWhyCstInfo why;
            EXPECT_TRUE(h.GetWhyConstrained(0, 0, feature, value, why));
            EXPECT_EQ(Dump(why), EveryArray(feature, value, false));
        }
    }
    EXPECT_TRUE(NoPending());
}

// Records already in the caller's object keep their place. B is overwritten from 3 to 1 where it
// stands, Z is left alone, and A is appended, so this result is not sorted by name.
TEST_F(CstHandlerTest, ResolveMergesIntoTheCallersRecords) {
    CCstHandler& h = Load(kTwoStepRules);
    CFinalSolutionsInfo final;
    final.AddSolution("B", "3");
    final.AddSolution("Z", "9");
    EXPECT_TRUE(h.Resolve(0, 0, "A", "1", final));
    EXPECT_EQ(Dump(final), "B=1 Z=9 A=1");
}

}  // namespace
