// Handler decorators: forwarding to the wrapped handler, the output-bin rule's choice of tray
// and the web-management tab handler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "constraints/cstaction.h"
#include "constraints/cstdecorator.h"
#include "cstfixture.h"
#include "model/devicemodelmgr.h"

using namespace Kwpf;
using KwCstTest::FakeModelMgr;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Eq;
using ::testing::Return;
using ::testing::SetArgReferee;

namespace {

// Mocks the interface below the decorators. GetWhyConstrained is left out on purpose of the tests:
// the interface implements it by calling GetWhyConstrainedEx, and the calls are expected there.
class MockCstHandler : public ICstHandler {
public:
    MOCK_METHOD(bool, GetConstrainedFeatures, (ULONG_PTR, DWORD, CCstFeaturesInfo&), (override));
    MOCK_METHOD(bool, GetConstrainedOptions, (ULONG_PTR, DWORD, const std::string&, CCstOptionsInfo&), (override));
    // The last argument says whether pending values are cleared; plain GetWhyConstrained passes
    // true.
    MOCK_METHOD(bool, GetWhyConstrainedEx,
                (ULONG_PTR, DWORD, const std::string&, const std::string&, CWhyCstInfo&, bool), (override));
    MOCK_METHOD(bool, GetWhyConstrainedTracingMacros,
                (ULONG_PTR, DWORD, const std::string&, const std::string&, CWhyCstInfo&), (override));
    MOCK_METHOD(bool, Resolve, (ULONG_PTR, DWORD, const std::string&, const std::string&, CFinalSolutionsInfo&),
                (override));
    MOCK_METHOD(void, RefreshFeatureStates, (), (override));
    MOCK_METHOD(int, GetFeatureState, (const std::string&), (override));
    MOCK_METHOD(bool, EvaluateMacro, (const std::string&, const std::string&, std::vector<std::string>&),
                (override));
    MOCK_METHOD(CConstraintAction*, CreateAction, (const std::string&, const std::string&, CWhyCstInfo&),
                (override));
    MOCK_METHOD(CCstDMM*, GetCstDMM, (), (override));
    MOCK_METHOD(bool, IsResolvableAction, (int), (override));
};

// The strict mock fails on a call that was not announced, so the decorator may neither add calls
// nor skip one. The two leading numbers differ in nearly every call, so that swapped arguments
// would be noticed.
TEST(CstOverrideTest, ForwardsEveryOperationWithItsArguments) {
    ::testing::StrictMock<MockCstHandler> base;
    CCstHandler_Override decorator(&base);
    // The very pointer passed in, not a copy or another wrapper.
    EXPECT_EQ(decorator.GetBaseHandler(), &base);

    CCstFeaturesInfo features;
    EXPECT_CALL(base, GetConstrainedFeatures(7u, 8u, _)).WillOnce(Return(true));
    EXPECT_TRUE(decorator.GetConstrainedFeatures(7, 8, features));

    CCstOptionsInfo options;
    // Answers false, so that a decorator returning a fixed true would fail.
    EXPECT_CALL(base, GetConstrainedOptions(1u, 2u, Eq("Staple"), _)).WillOnce(Return(false));
    EXPECT_FALSE(decorator.GetConstrainedOptions(1, 2, "Staple", options));

    CWhyCstInfo why;
    // Passes false for the clearing flag, the opposite of what plain GetWhyConstrained sends
    // below, so a flag fixed to one value would be caught.
    EXPECT_CALL(base, GetWhyConstrainedEx(3u, 4u, Eq("Duplex"), Eq("LongEdge"), _, false)).WillOnce(Return(true));
    EXPECT_TRUE(decorator.GetWhyConstrainedEx(3, 4, "Duplex", "LongEdge", why, false));
    // The interface's own GetWhyConstrained clears the pending values through the decorator.
    EXPECT_CALL(base, GetWhyConstrainedEx(5u, 6u, Eq("Duplex"), Eq("None"), _, true)).WillOnce(Return(true));
    EXPECT_TRUE(decorator.GetWhyConstrained(5, 6, "Duplex", "None", why));

    EXPECT_CALL(base, GetWhyConstrainedTracingMacros(9u, 10u, Eq("A"), Eq("B"), _)).WillOnce(Return(true));
    EXPECT_TRUE(decorator.GetWhyConstrainedTracingMacros(9, 10, "A", "B", why));

    CFinalSolutionsInfo final;
    EXPECT_CALL(base, Resolve(11u, 12u, Eq("C"), Eq("D"), _)).WillOnce(Return(true));
    // Lets the decorator ask for this object during Resolve as often as it likes, or not at all.
    // Without it the strict mock would fail on such a call. The answer is null, so Resolve has to
    // cope with that.
    EXPECT_CALL(base, GetCstDMM()).WillRepeatedly(Return(nullptr));
    EXPECT_TRUE(decorator.Resolve(11, 12, "C", "D", final));
    // The failure has to come back as well: the action classes choose between writing and warning
    // by this result.
    EXPECT_CALL(base, Resolve(0u, 0u, Eq("C"), Eq("E"), _)).WillOnce(Return(false));
    EXPECT_FALSE(decorator.Resolve(0, 0, "C", "E", final));

    EXPECT_CALL(base, RefreshFeatureStates());
    decorator.RefreshFeatureStates();
    EXPECT_CALL(base, GetFeatureState(Eq("Staple"))).WillOnce(Return(9));
    EXPECT_EQ(decorator.GetFeatureState("Staple"), 9);

    std::vector<std::string> list;
    // Index 2 is the third argument, the result list, which the mock fills through the reference.
    EXPECT_CALL(base, EvaluateMacro(Eq("@CM_X"), Eq("F"), _))
        .WillOnce(DoAll(SetArgReferee<2>(std::vector<std::string>{"a"}), Return(true)));
    EXPECT_TRUE(decorator.EvaluateMacro("@CM_X", "F", list));
    // Proves that the caller's own list was passed down; if the decorator handed on a copy, the
    // list would still be empty here.
    EXPECT_EQ(list, std::vector<std::string>{"a"});

    EXPECT_CALL(base, IsResolvableAction(6)).WillOnce(Return(false));
    EXPECT_FALSE(decorator.IsResolvableAction(6));
}

// The action comes from the decorator's own why answer, so an override of GetWhyConstrained
// chooses it; the wrapped handler's CreateAction is never asked.
class RefusingOverride : public CCstHandler_Override {
public:
    using CCstHandler_Override::CCstHandler_Override;
    // Overrides the short form, because that is the one CreateAction asks. The answer is given
    // here without calling the wrapped handler.
    bool GetWhyConstrained(ULONG_PTR, DWORD, const std::string&, const std::string&, CWhyCstInfo& why) override {
        why.SetActionKind(CAK_NOTALLOW);
        return true;
    }
};

TEST(CstOverrideTest, CreateActionFollowsTheDecoratorsWhyAnswer) {
    ::testing::StrictMock<MockCstHandler> base;
    {
        // Lives in its own block, so it is destroyed while the base is still in use by the second
        // decorator.
        CCstHandler_Override plain(&base);
        // CreateAction passes 0 for both leading arguments and has the pending values cleared.
        // Expecting this call, and no CreateAction, on the strict mock shows where the action
        // comes from.
        EXPECT_CALL(base, GetWhyConstrainedEx(0u, 0u, Eq("Duplex"), Eq("LongEdge"), _, true))
            .WillOnce([](ULONG_PTR, DWORD, const std::string&, const std::string&, CWhyCstInfo& why, bool) {
                // The kind written into the caller's record is what selects the class of the
                // action, here CAK_CHANGE.
                why.SetActionKind(CAK_CHANGE);
                return true;
            });
        CWhyCstInfo why;
        std::unique_ptr<CConstraintAction> action(plain.CreateAction("Duplex", "LongEdge", why));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetKind(), CAK_CHANGE);
    }
    // The one expected call on the base is used up by now, so if this decorator asked it again the
    // test would fail.
    RefusingOverride refusing(&base);
    CWhyCstInfo why;
    std::unique_ptr<CConstraintAction> action(refusing.CreateAction("Duplex", "LongEdge", why));
    ASSERT_NE(action, nullptr);
    // Follows from the CAK_NOTALLOW that the override put into the why record.
    EXPECT_NE(dynamic_cast<CConstraintAction_NotAllow*>(action.get()), nullptr);
    // Destroying a decorator leaves the wrapped handler alone (the strict mock would object).
}

// Compares two handlers over the same base, which differ only in the flag that tells whether the
// monitor's client is there.
TEST(CstWendmereTest, HidesTheResourceAndPageRegionSettingsAndTheMonitorWithoutItsClient) {
    ::testing::NiceMock<MockCstHandler> base;
    // For overlapping defaults gmock takes the one set last, so Duplex gives 9 and each other
    // feature 0.
    ON_CALL(base, GetFeatureState(_)).WillByDefault(Return(0));
    ON_CALL(base, GetFeatureState(Eq("Duplex"))).WillByDefault(Return(9));
    CCstHandler_Wendmere without(&base, false);
    CCstHandler_Wendmere with(&base, true);
    struct Case {
        const char* feature;
        int without, with;
    };
    // The base can answer just 0 or 9, so a 10 must come from the handler itself. Duplex at 9 and
    // Staple at 0 show that other features pass through unchanged, while UseDocumentMonitor falls
    // back to the base's 0 when the client is there.
    const Case cases[] = {{"RESDLL", 10, 10}, {"PageRegion", 10, 10}, {"UseDocumentMonitor", 10, 0}, {"Duplex", 9, 9},
                          {"Staple", 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(without.GetFeatureState(c.feature), c.without) << c.feature;
        EXPECT_EQ(with.GetFeatureState(c.feature), c.with) << c.feature;
    }
}

// ---- Output-bin rule ----

class OutputBinTest : public ::testing::Test {
protected:
    // Also called by hand before each table case, so it must clear whatever the case before added,
    // such as JobType or PDLKind, which are not in the list below.
    void SetUp() override {
        // A plain model: no finisher, no stacker, nothing stapled, punched or folded.
        model_.features.clear();
        model_.order.clear();
        model_.globals.clear();
        for (const auto& [feature, value] :
             std::vector<std::pair<std::string, std::string>>{{"Finisher", "None"},
                                                              {"Stacker", "False"},
                                                              {"OutputMethod", "None"},
                                                              {"OffsetCatchTray", "False"},
                                                              {"OffsetStacking", "None"},
                                                              {"StapleInMenu", "Off"},
                                                              {"PunchHoleInMenu", "None"},
                                                              {"FoldingType", "Off"},
                                                              {"ZFoldHalfSheet", "Off"},
                                                              {"EnableMixSizePrint", "False"},
                                                              {"PageLayout", "None"},
                                                              {"BookletFinishing", "Off"},
                                                              {"InnerOutputTray", "False"},
                                                              {"EnablePerfectBinding", "False"},
                                                              {"OutputBin", "CenterTray"}}) {
            // A list of one option, which is then the feature's current value.
            model_.Add(feature, {value});
        }
    }

    // Lays a case's settings over the plain model, reads them into a state record and lets the
    // rule choose from that record. Settings that a case does not name keep their plain values.
    std::string Choose(const std::map<std::string, std::string>& settings,
                       const std::map<std::string, std::string>& globals = {}) {
        for (const auto& [feature, value] : settings) {
            // Marks a feature that the model does not have at all. This is different from a value
            // such as None: an absent Stacker counts as set, while False does not.
            if (value == "<absent>") {
                model_.features.erase(feature);
            } else {
                model_.Add(feature, {value});
            }
        }
        // Replaced as a whole, so without a second argument the globals are empty.
        model_.globals = globals;
        CCstHandler_OutputBin rule(&base_, &model_);
        // Zeroed first, so that a field the reading leaves alone has a defined value.
        OutputBinState state{};
        // The reading has to come before the choice, which is handed no settings other than this
        // record.
        rule.ReadOutputState(state);
        std::string bin;
        // Every case expects the return value 1, including those with an unknown or unreadable
        // finisher, where the choice falls back to the centre tray.
        EXPECT_EQ(rule.ChooseOutputBin(state, bin), 1);
        return bin;
    }

    FakeModelMgr model_;
    ::testing::NiceMock<MockCstHandler> base_;
};

// One row for each way through the rule. Neighbouring rows often differ by one setting, so that a
// failure points at the setting whose effect was lost.
TEST_F(OutputBinTest, ChoosesTheTrayOfTheSettings) {
    struct Case {
        const char* what;
        // Just the differences from the plain model made in SetUp.
        std::map<std::string, std::string> settings;
        // Device properties, looked up under their full key with the leading star and the closing
        // colon.
        std::map<std::string, std::string> globals;
        const char* expected;
    };
    // Some rows fix which setting wins. MailBin7 alone gives MainBin7, but a mailbox job with a D
    // finisher gives CenterTray. A D finisher with a stacker gives HCSTopTray, and pages from the
    // interposer turn that into TopTray. Perfect binding on a D finisher wins over staples and a
    // fold. A light finisher with offset stacking uses FinisherTray, or CenterTray once the catch
    // tray is on. The rows with staples or punching also turn on EnableMixSizePrint.
    const Case cases[] = {
        {"plain", {}, {}, "CenterTray"},
        {"mailbox job decides by finisher", {{"JobType", "SaveToMailBox"}, {"Finisher", "DFinisher"},
                                             {"OutputMethod", "MailBin7"}}, {}, "CenterTray"},
        {"mailbox job, C finisher", {{"JobType", "SaveToMailBox"}, {"Finisher", "CFinisher"}}, {}, "CenterTrayALT"},
        {"mailbox job, A finisher", {{"JobType", "SaveToMailBox"}, {"Finisher", "AFinisher"}}, {}, "FinisherTray"},
        {"mail bin 7", {{"OutputMethod", "MailBin7"}}, {}, "MainBin7"},
        {"mail bin 1", {{"OutputMethod", "MailBin1"}}, {}, "MainBin1"},
        {"mail bin 10", {{"OutputMethod", "MailBin10"}}, {}, "MainBin10"},
        {"large stack", {{"OutputMethod", "LargeStack"}}, {}, "FinisherTray"},
        {"face up", {{"OutputMethod", "FaceUp"}}, {}, "SideTray"},
        {"high-capacity stacker", {{"OutputMethod", "HCStack"}}, {}, "HCSTray"},
        {"face down, inner tray", {{"OutputMethod", "FaceDown"}, {"InnerOutputTray", "True"}}, {}, "CenterTrayUpper"},
        {"face down with a finisher", {{"OutputMethod", "FaceDown"}, {"InnerOutputTray", "True"},
                                       {"Finisher", "CFinisher"}}, {}, "CenterTray"},
        {"top without finisher", {{"OutputMethod", "Top"}}, {}, "CenterTray"},
        {"top with finisher", {{"OutputMethod", "Top"}, {"Finisher", "Light"}}, {}, "TopTray"},
        {"unknown output method counts as none", {{"OutputMethod", "Sideways"}, {"InnerOutputTray", "True"}}, {},
         "CenterTrayLower"},
        {"no stacker or offset settings: both set", {{"Stacker", "<absent>"}, {"OffsetStacking", "<absent>"}}, {},
         "HCSTopTray"},
        {"stacker with perfect binding", {{"Stacker", "True"}, {"EnablePerfectBinding", "True"}}, {},
         "PerfectBindingTray"},
        {"light finisher, offset without catch tray", {{"Finisher", "Light"}, {"OffsetStacking", "On"}}, {},
         "FinisherTray"},
        {"light finisher, offset into the catch tray", {{"Finisher", "Light"}, {"OffsetStacking", "On"},
                                                        {"OffsetCatchTray", "True"}}, {}, "CenterTray"},
        {"B finisher", {{"Finisher", "BFinisher"}}, {}, "CenterTrayALT"},
        {"B finisher stapled", {{"Finisher", "BFinisher"}, {"StapleInMenu", "Staple1"},
                                {"EnableMixSizePrint", "True"}}, {}, "FinisherTray"},
        {"C finisher", {{"Finisher", "CFinisher"}}, {}, "TopTray"},
        {"C finisher, centre tray default", {{"Finisher", "CFinisher"}},
         {{"*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", "True"}}, "CenterTrayALT"},
        {"C finisher, booklet fold with staples", {{"Finisher", "CFinisher"}, {"FoldingType", "BiFoldAndStapleMultiple"}},
         {}, "BookletTray"},
        {"C finisher, no page layout setting", {{"Finisher", "CFinisher"}, {"PageLayout", "<absent>"},
                                                {"BookletFinishing", "FoldAndStaple"}}, {}, "BookletTray"},
        {"C finisher punched, offset", {{"Finisher", "CFinisher"}, {"PunchHoleInMenu", "2Holes"},
                                        {"EnableMixSizePrint", "True"}, {"OffsetStacking", "On"}},
         {{"*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", "True"}}, "FinisherTray"},
        {"C3 finisher, Z-fold half sheet", {{"Finisher", "C3Finisher"}, {"ZFoldHalfSheet", "On"}}, {}, "TopTray"},
        {"C3 finisher, Z-fold half sheet, offset", {{"Finisher", "C3Finisher"}, {"ZFoldHalfSheet", "On"},
                                                    {"OffsetStacking", "On"}}, {}, "FinisherTray"},
        {"C booklet finisher, C tri-fold", {{"Finisher", "CFinisherBooklet"}, {"FoldingType", "CTriFoldSingleInside"}},
         {}, "FoldTray"},
        {"D finisher", {{"Finisher", "DFinisher"}}, {}, "TopTray"},
        {"D finisher with stacker", {{"Finisher", "DFinisher"}, {"Stacker", "True"}}, {}, "HCSTopTray"},
        {"D finisher with stacker, interposer", {{"Finisher", "DFinisher"}, {"Stacker", "True"},
                                                 {"Separators", "Tray8"}}, {}, "TopTray"},
        {"D finisher with stacker, cover from interposer", {{"Finisher", "DFinisher"}, {"Stacker", "True"},
                                                            {"AddFrontCover", "On"}, {"FrontCoverTray", "Interposer"}},
         {}, "TopTray"},
        {"D finisher with stacker, coil punch", {{"Finisher", "DFinisher"}, {"Stacker", "True"},
                                                 {"PunchHoleInMenu", "CoilPunch"}, {"EnableMixSizePrint", "True"}},
         {}, "HCSTopTray"},
        {"D finisher, offset", {{"Finisher", "DFinisher"}, {"OffsetStacking", "On"}}, {}, "FinisherTray"},
        {"D finisher, bi-fold", {{"Finisher", "DFinisherFold"}, {"FoldingType", "BiFoldSingleInside"},
                                 {"OffsetStacking", "On"}}, {}, "BookletTray"},
        {"D finisher, perfect binding beats everything", {{"Finisher", "DFinisher"}, {"EnablePerfectBinding", "True"},
                                                          {"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"},
                                                          {"FoldingType", "ZTriFoldSingleInside"}},
         {}, "PerfectBindingTray"},
        {"SB finisher", {{"Finisher", "SBFinisher"}}, {}, "CenterTrayALT"},
        {"SB finisher, offset into the catch tray", {{"Finisher", "SBFinisher"}, {"OffsetStacking", "On"},
                                                     {"OffsetCatchTray", "True"}},
         {{"*SBFinisherType:", "OTHER"}}, "CenterTrayALT"},
        {"SB finisher, offset type", {{"Finisher", "SBFinisher"}, {"OffsetStacking", "On"},
                                      {"OffsetCatchTray", "True"}},
         {{"*SBFinisherType:", "USEFOROFFSET"}}, "FinisherTray"},
        {"SB finisher, offset without catch tray", {{"Finisher", "SBFinisher"}, {"OffsetStacking", "On"}}, {},
         "FinisherTray"},
        {"SB finisher stapled", {{"Finisher", "SBFinisher"}, {"StapleInMenu", "Staple1"},
                                 {"EnableMixSizePrint", "True"}}, {}, "FinisherTray"},
        {"A finisher without side tray", {{"Finisher", "AFinisher"}, {"SideOutputTray", "False"}}, {},
         "FinisherTray"},
        {"unknown finisher", {{"Finisher", "ZFinisher"}, {"Stacker", "True"}}, {}, "CenterTray"},
        {"finisher not readable", {{"Finisher", "<absent>"}, {"Stacker", "True"}}, {}, "CenterTray"},
    };
    for (const Case& c : cases) {
        // Starts each row from the plain model; otherwise a finisher or job type from the row
        // before would still be in force.
        SetUp();
        // The description goes into the failure text, since the settings themselves are not
        // printed.
        EXPECT_EQ(Choose(c.settings, c.globals), c.expected) << c.what;
    }
}

// For this finisher the tray depends on the paper. The rule picks the feature that holds the
// output size, has the base evaluate the macro for it, and looks for the current size in the list
// it gets back.
TEST_F(OutputBinTest, AFinisherAsksTheMacroForThePaperSizesItTakes) {
    // Neither PCL nor ZRN: the macro runs for an empty feature, which then cannot be read.
    EXPECT_CALL(base_, EvaluateMacro(Eq("@CM_PaperSize_All_CanOutput_OutputBin_AFinisher"), Eq(""), _))
        .WillOnce(Return(true));
    // The macro succeeds here, but with no size to look up the choice stays at FinisherTray.
    EXPECT_EQ(Choose({{"Finisher", "AFinisher"}, {"PDLKind", "PS"}}), "FinisherTray");

    struct Case {
        std::map<std::string, std::string> settings;
        const char* feature;  // asked of the macro
        // Whether the macro call itself succeeds; its list is filled in either way.
        bool evaluates;
        const char* expected;
    };
    // The macro lists A4 and Letter5. A4 is in the list and gives FinisherTray, A3 is not and
    // gives SideTray. Letter gives SideTray too, so names must match whole and not just at the
    // start. In the last row the macro fails, and A3 goes to FinisherTray although the list lacks
    // it. For PCL, FitToNewPage decides which size counts; for ZRN, SameAsPaperSize sends the rule
    // from OutputPaperSize to PaperSize.
    const Case cases[] = {
        {{{"PDLKind", "PCL"}, {"FitToNewPage", "Off"}, {"PaperSize", "A4"}}, "PaperSize", true, "FinisherTray"},
        {{{"PDLKind", "PCL"}, {"FitToNewPage", "Off"}, {"PaperSize", "A3"}}, "PaperSize", true, "SideTray"},
        {{{"PDLKind", "PCL"}, {"FitToNewPage", "On"}, {"OutputPaperSize", "A3"}}, "OutputPaperSize", true, "SideTray"},
        {{{"PDLKind", "ZRN"}, {"OutputPaperSize", "SameAsPaperSize"}, {"PaperSize", "A4"}}, "PaperSize", true,
         "FinisherTray"},
        {{{"PDLKind", "ZRN"}, {"OutputPaperSize", "Letter"}}, "OutputPaperSize", true, "SideTray"},
        {{{"PDLKind", "PCL"}, {"FitToNewPage", "Off"}, {"PaperSize", "A3"}}, "PaperSize", false, "FinisherTray"},
    };
    for (const Case& c : cases) {
        SetUp();
        ::testing::Mock::VerifyAndClearExpectations(&base_);
        // Expected afresh for each row, after the call of the row before has been verified and
        // cleared. WillOnce also checks that the macro is asked a single time.
        EXPECT_CALL(base_, EvaluateMacro(_, Eq(c.feature), _))
            .WillOnce(DoAll(SetArgReferee<2>(std::vector<std::string>{"A4", "Letter5"}), Return(c.evaluates)));
        // A copy, because the table is const and the finisher common to all rows is added to it.
        auto settings = c.settings;
        settings["Finisher"] = "AFinisher";
        EXPECT_EQ(Choose(settings), c.expected) << c.feature;
    }
}

// The rule reports a tray through the solutions and leaves the model itself alone: OutputBin has
// to be set by hand before the second run finds nothing to do.
TEST_F(OutputBinTest, ResolveAddsTheTrayOnlyWhenItChanges) {
    model_.Add("OutputMethod", {"MailBin7"});
    // Kept for the second run as well, which shows that Resolve reads the model anew each time and
    // does not hold on to the first choice.
    CCstHandler_OutputBin rule(&base_, &model_);
    CFinalSolutionsInfo final;
    // The nice mock would answer false to a Resolve, so the true is the rule's own result. An
    // empty feature and value are accepted.
    EXPECT_TRUE(rule.Resolve(0, 0, "", "", final));
    ASSERT_EQ(final.GetSolutions().size(), 1u);
    EXPECT_EQ(final.GetSolutions()[0].feature, "OutputBin");
    EXPECT_EQ(final.GetSolutions()[0].value, "MainBin7");

    // Now the current tray equals the chosen one, so no solution is added, while the result is
    // still true.
    model_.Set("OutputBin", "MainBin7");
    CFinalSolutionsInfo none;
    EXPECT_TRUE(rule.Resolve(0, 0, "Duplex", "LongEdge", none));
    EXPECT_TRUE(none.GetSolutions().empty());

    // The manager's default pass is this rule.
    EXPECT_EQ(GetOutputBinResolver(), &ResolveOutputBin);
    // The model still has MainBin7 as its tray, so the choice of SideTray for FaceUp is a change
    // and must be reported.
    model_.Set("OutputMethod", "FaceUp");
    CFinalSolutionsInfo pass;
    // The free function needs just the handler and the model, and gives the same kind of result as
    // the class.
    EXPECT_TRUE(ResolveOutputBin(&base_, &model_, pass));
    ASSERT_EQ(pass.GetSolutions().size(), 1u);
    EXPECT_EQ(pass.GetSolutions()[0].value, "SideTray");
}

// Checks the record between reading and choosing. The choice is made from these codes, so a wrong
// code here would show up in the tray tests only indirectly.
TEST_F(OutputBinTest, ReadsTheStateRecordFromTheSettings) {
    for (const auto& [feature, value] : std::vector<std::pair<std::string, std::string>>{
             {"Finisher", "C3Finisher"}, {"OutputMethod", "HCStack"}, {"OffsetCatchTray", "True"},
             {"PageLayout", "Poster"}, {"BookletFinishing", "FoldAndStaple"}, {"InnerOutputTray", "True"},
             {"InsertSeparators", "On"}, {"SeparatorTray", "Interposer"}, {"PunchHoleInMenu", "CoilPunchTab"},
             {"EnablePerfectBinding", "True"}, {"ZFoldHalfSheet", "On"}, {"EnableMixSizePrint", "True"}}) {
        // Added over the plain model, so Stacker, OffsetStacking, StapleInMenu and FoldingType
        // keep their values from SetUp.
        model_.Add(feature, {value});
    }
    CCstHandler_OutputBin rule(&base_, &model_);
    OutputBinState s{};
    rule.ReadOutputState(s);
    EXPECT_EQ(s.finisher, 16);
    // Stacker is False in the plain model. An absent one would count as set, as the tray table
    // shows.
    EXPECT_EQ(s.stacker, 0);
    EXPECT_EQ(s.outputMethod, 18);
    EXPECT_EQ(s.offsetCatchTray, 1u);
    EXPECT_EQ(s.offsetStacking, 0);
    // StapleInMenu is still Off, and EnableMixSizePrint being on does not produce a staple code by
    // itself.
    EXPECT_EQ(s.stapleCode, 0);
    EXPECT_EQ(s.pageLayout, 1);
    EXPECT_EQ(s.bookletFoldAndStaple, 1u);
    // The one value CoilPunchTab shows up twice in the record: as this code and as the coilPunch
    // flag below.
    EXPECT_EQ(s.punchCode, 5);
    // FoldingType is still Off, so a fold code can come from the other fold settings without it.
    EXPECT_EQ(s.foldCode, 6);
    EXPECT_EQ(s.innerOutputTray, 1u);
    // Set by separators taken from the interposer tray; no front cover is needed for it.
    EXPECT_EQ(s.interposerUsed, 1u);
    EXPECT_EQ(s.coilPunch, 1u);
    EXPECT_EQ(s.perfectBinding, 1u);
}

}  // namespace
