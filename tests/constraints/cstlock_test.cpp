// The check of resolved solutions against an administrator's locked settings.
#include <gtest/gtest.h>

#include "constraints/csthandler.h"
#include "cstfixture.h"

using namespace Kwpf;
using KwCstTest::DescriptionFromText;
using KwCstTest::FakeModelMgr;

namespace {

// Each test loads a short constraint text, locks or sets features in a fake model, and asks for
// one setting through ResolveWithLayoutRules. The return value, the solution list and the warning
// flags then show how the lock check treated the settings that the rules would move. Load has to
// run first, because it fills the handler that the resolve and NoPending use. The later tests also
// call the helper functions of the check directly, for states that a full resolve does not
// isolate.
class CstLockTest : public KwTest::MachineTest {
protected:
    CstLockTest() {
        model_.Add("A", {"0", "1", "2"});
        model_.Add("B", {"0", "1", "2"});
        model_.Add("Staple", {"Off", "TopLeft", "DualLeft"});
        model_.Add("Duplex", {"None", "Long"});
        model_.Add("Orientation", {"Portrait", "Landscape"});
        model_.Add("MarginShiftPosition", {"None", "Top"});
        model_.Add("MultipleUp", {"1", "2"});
        model_.Add("ImageOrder", {"LeftToRight", "RightToLeft"});
        model_.Add("PaperSize", {"A4", "Letter", "B5", "A3"});
        // Locks count only while this flag is on. The first test turns it off and sees B move away
        // from its locked value without a warning.
        model_.customized = true;
    }

    ICstHandler* Load(const std::string& text) {
        description_ = DescriptionFromText(text);
        handler_.reset(CCstHandler::Create(description_.get(), &model_));
        // ASSERT_NE needs a void function, so a failed creation is only recorded here and the test
        // goes on with a null handler.
        EXPECT_NE(handler_, nullptr);
        return handler_.get();
    }

    // Joins the records in the order the solutions object returns them, so the expected strings
    // pin the order as well as the content. They are sorted by feature name: B comes before
    // Orientation even when Orientation was the request.
    static std::string Dump(const CFinalSolutionsInfo& final) {
        std::string out;
        for (const CstKindRecord& r : final.GetSolutions()) out += (out.empty() ? "" : " ") + r.feature + "=" + r.value;
        return out;
    }

    // Checks that no trial value is left behind in the handler, on success and on refusal alike.
    bool NoPending() { return handler_->GetCstDMM()->GetPendingValues().empty(); }

    // Members are destroyed in reverse order, so the handler goes before the description and the
    // model whose raw pointers it was created with.
    FakeModelMgr model_;
    std::unique_ptr<CDeviceDescription_PlugIn> description_;
    std::unique_ptr<CCstHandler> handler_;
};

// Asking for A=1 silently moves B to 1. A lock on B at 1 therefore agrees with the solution, while
// a lock at 0 conflicts with it.
const char kAB[] = R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(A.1, SILENTCHANGE, B.1)
}
)";

TEST_F(CstLockTest, DriverThatIsNotCustomisedIgnoresLocks) {
    ICstHandler* h = Load(kAB);
    model_.Lock("B", "0");
    model_.customized = false;
    CFinalSolutionsInfo final;
    EXPECT_TRUE(ResolveWithLayoutRules(h, 0, 0, "A", "1", final));
    EXPECT_EQ(Dump(final), "A=1 B=1");
    EXPECT_FALSE(final.IsWarningRequired());
}

TEST_F(CstLockTest, SolutionAtTheFixedValuePasses) {
    ICstHandler* h = Load(kAB);
    model_.Lock("B", "1");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(ResolveWithLayoutRules(h, 0, 0, "A", "1", final));
    EXPECT_EQ(Dump(final), "A=1 B=1");
    EXPECT_FALSE(final.IsWarningRequired());
}

TEST_F(CstLockTest, SolutionMovingALockedFeatureIsRefusedWithAWarning) {
    ICstHandler* h = Load(kAB);
    model_.Lock("B", "0");
    CFinalSolutionsInfo final;
    // Set beforehand to prove that the call clears it when no paper size was replaced.
    final.paperSizeAdjusted = true;
    EXPECT_FALSE(ResolveWithLayoutRules(h, 0, 0, "A", "1", final));
    EXPECT_EQ(Dump(final), "A=1 B=1");
    EXPECT_TRUE(final.IsWarningRequired());
    EXPECT_FALSE(final.IsInstallableOptionWarning());
    EXPECT_FALSE(final.paperSizeAdjusted);
    EXPECT_TRUE(NoPending());
}

TEST_F(CstLockTest, LockedInstallableOptionRaisesTheInstallableWarning) {
    ICstHandler* h = Load(kAB);
    model_.Lock("B", "0");
    // The conflict is the same as in the test before. Only B's presence in this list turns on the
    // installable option flag, in addition to the general warning.
    model_.Add("InstallableOptionList", {"Finisher", "B"});
    CFinalSolutionsInfo final;
    EXPECT_FALSE(ResolveWithLayoutRules(h, 0, 0, "A", "1", final));
    EXPECT_TRUE(final.IsWarningRequired());
    EXPECT_TRUE(final.IsInstallableOptionWarning());
}

TEST_F(CstLockTest, RefusedResolveSkipsTheCheck) {
    ICstHandler* h = Load(R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(A.1, NOTALLOW, NONE)
}
)");
    // A=1 would break this lock too, yet no warning appears, because the rule refuses the request
    // before the locks are looked at.
    model_.Lock("A", "0");
    CFinalSolutionsInfo final;
    EXPECT_FALSE(ResolveWithLayoutRules(h, 0, 0, "A", "1", final));
    EXPECT_FALSE(final.IsWarningRequired());
}

// B moves from its locked 0 to 1, which is refused for other requests. It passes here because the
// request is Orientation and the solutions include a margin shift.
TEST_F(CstLockTest, OrientationWithAMarginShiftPassesDespiteALock) {
    ICstHandler* h = Load(R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(Orientation.Landscape, SILENTCHANGE, LIST(MarginShiftPosition.Top, B.1))
}
)");
    model_.Lock("B", "0");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(ResolveWithLayoutRules(h, 0, 0, "Orientation", "Landscape", final));
    EXPECT_EQ(Dump(final), "B=1 MarginShiftPosition=Top Orientation=Landscape");
    EXPECT_FALSE(final.IsWarningRequired());
}

const char kMultipleUp[] = R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(MultipleUp.2, SILENTCHANGE, LIST(ImageOrder.RightToLeft, Staple.Off))
}
)";

TEST_F(CstLockTest, MultipleUpKeepsALockedImageOrderWhenTheRestStaysSelectable) {
    ICstHandler* h = Load(kMultipleUp);
    model_.Lock("ImageOrder", "LeftToRight");
    // Starts Staple away from Off, so the remaining solution is a real change.
    // ImageOrder=RightToLeft is dropped in favour of the lock, leaving MultipleUp=2 and
    // Staple=Off.
    model_.Set("Staple", "TopLeft");
    CFinalSolutionsInfo final;
    EXPECT_TRUE(ResolveWithLayoutRules(h, 0, 0, "MultipleUp", "2", final));
    EXPECT_EQ(Dump(final), "MultipleUp=2 Staple=Off");
    EXPECT_FALSE(final.IsWarningRequired());
    EXPECT_TRUE(NoPending());
}

TEST_F(CstLockTest, MultipleUpFailsWhenTheLockedValueAsksForAnotherRemainingValue) {
    // Keeping ImageOrder at LeftToRight triggers R2, which wants Staple=TopLeft, while the
    // remaining solution wants Off. The two cannot both hold, so the request fails and the full
    // solution list, with the ImageOrder move, is reported.
    ICstHandler* h = Load(std::string(kMultipleUp) + R"(
*ConstraintsArray: R2
{
    *Constraint: LIST(ImageOrder.LeftToRight, SILENTCHANGE, Staple.TopLeft)
}
)");
    model_.Lock("ImageOrder", "LeftToRight");
    model_.Set("Staple", "TopLeft");
    CFinalSolutionsInfo final;
    EXPECT_FALSE(ResolveWithLayoutRules(h, 0, 0, "MultipleUp", "2", final));
    EXPECT_EQ(Dump(final), "ImageOrder=RightToLeft MultipleUp=2 Staple=Off");
    EXPECT_TRUE(final.IsWarningRequired());
    EXPECT_TRUE(NoPending());
}

TEST_F(CstLockTest, MultipleUpFailsWhenARemainingSolutionIsNotSelectable) {
    ICstHandler* h = Load(std::string(kMultipleUp) + R"(
*ConstraintsArray: R2
{
    *Constraint: LIST(Staple.Off, DIMOUT, NONE)
}
)");
    model_.Lock("ImageOrder", "LeftToRight");
    model_.Set("Staple", "TopLeft");
    CFinalSolutionsInfo final;
    // The resolve itself already refuses the dimmed consequence.
    EXPECT_FALSE(ResolveWithLayoutRules(h, 0, 0, "MultipleUp", "2", final));
    // Calls the helper with the lists left after ImageOrder is taken out, since the refused
    // resolve above does not prove that the helper itself rejects a dimmed Staple=Off.
    std::vector<std::string> locked{"ImageOrder"};
    std::vector<CstKindRecord> remaining{{"MultipleUp", "2", 0}, {"Staple", "Off", 0}};
    EXPECT_FALSE(CanKeepLockedValues(h, 0, 0, locked, remaining));
    EXPECT_TRUE(NoPending());
}

// PaperSize A3 moves the locked Staple; what the check offers instead depends on whether the
// current paper size, its default and the other sizes can still be chosen.
struct PaperCase {
    const char* extraRules;
    // An empty string means that the model gets no default option at all.
    const char* defaultSize;
    const char* expected;  // the only remaining solution, or "" when unchanged
};

class PaperSizeLockTest : public CstLockTest, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(PaperSizeLockTest, ReplacementPaperSize) {
    const PaperCase& c = GetParam();
    ICstHandler* h = Load(std::string(R"(
*ConstraintsArray: R1
{
    *Constraint: LIST(PaperSize.A3, SILENTCHANGE, Staple.Off)
}
)") + c.extraRules);
    model_.Lock("Staple", "TopLeft");
    model_.Set("Staple", "TopLeft");
    if (*c.defaultSize) model_.features["PaperSize"].attributes["DefaultOption"] = {c.defaultSize};
    CFinalSolutionsInfo final;
    // The result is false even when another size is found: the replacement is only offered in the
    // solution list, together with the warning.
    EXPECT_FALSE(ResolveWithLayoutRules(h, 0, 0, "PaperSize", "A3", final));
    EXPECT_TRUE(final.IsWarningRequired());
    if (*c.expected) {
        // The offer replaces the whole list, so the Staple=Off consequence of A3 is gone as well.
        EXPECT_EQ(Dump(final), std::string("PaperSize=") + c.expected);
        EXPECT_TRUE(final.paperSizeAdjusted);
    } else {
        EXPECT_EQ(Dump(final), "PaperSize=A3 Staple=Off");
        EXPECT_FALSE(final.paperSizeAdjusted);
    }
    EXPECT_TRUE(NoPending());
}

const char kA4Dimmed[] = R"(
*ConstraintsArray: D1
{
    *Constraint: LIST(PaperSize.A4, DIMOUT, NONE)
}
)";
// Dimmed and hidden values both count as not selectable. With A4 and the default Letter ruled out,
// the search goes through the sizes in model order and stops at B5.
const char kA4AndLetterDimmed[] = R"(
*ConstraintsArray: D1
{
    *Constraint: LIST(PaperSize.A4, DIMOUT, NONE)
}
*ConstraintsArray: D2
{
    *Constraint: LIST(PaperSize.Letter, HIDE, NONE)
}
)";

INSTANTIATE_TEST_SUITE_P(Cases, PaperSizeLockTest,
                         ::testing::Values(PaperCase{"", "Letter", ""},                     // current A4 still fine
                                           PaperCase{kA4Dimmed, "Letter", "Letter"},        // its default
                                           PaperCase{kA4AndLetterDimmed, "Letter", "B5"},   // first selectable
                                           PaperCase{kA4Dimmed, "", "Letter"}));            // no default: first

TEST_F(CstLockTest, ChangeIsSelectableOnlyWhenItsTriggersAreToo) {
    ICstHandler* h = Load(R"(
*ConstraintsArray: D1
{
    *Constraint: LIST(Duplex.Long, DIMOUT, NONE)
}
*ConstraintsArray: S1
{
    *Constraint: LIST(Duplex.Long, NORMAL, NONE)
    *Constraint: LIST(Staple.DualLeft, SHOW, NONE)
}
)");
    EXPECT_TRUE(IsOptionSelectable(h, 0, 0, "Staple", "TopLeft"));
    EXPECT_FALSE(IsOptionSelectable(h, 0, 0, "Duplex", "Long"));
    EXPECT_TRUE(IsChangeSelectable(h, 0, 0, "Staple", "DualLeft", true));
    // Until now S1 did not apply. With Duplex=Long it does, and its trigger is itself dimmed by
    // D1, so the change to DualLeft is rejected although the option alone is still selectable.
    model_.Set("Duplex", "Long");
    EXPECT_TRUE(IsOptionSelectable(h, 0, 0, "Staple", "DualLeft"));
    EXPECT_FALSE(IsChangeSelectable(h, 0, 0, "Staple", "DualLeft", true));
    EXPECT_TRUE(NoPending());
}

TEST_F(CstLockTest, RemoveLockedSolutionsTakesOutOnlyMovedLocks) {
    // There are no constraints in this text, so the outcome depends on the locks alone.
    ICstHandler* h = Load("*ModelID: 1\n");
    model_.Lock("A", "1");
    model_.Lock("B", "0");
    // A=1 matches its lock and stays, B=2 differs from the locked 0 and goes, Staple has no lock
    // and stays, and B=0 matches and stays. Three records remain, and B is named once.
    std::vector<CstKindRecord> records{{"A", "1", 0}, {"B", "2", 0}, {"Staple", "Off", 0}, {"B", "0", 0}};
    // The old entry must vanish, which shows that the output list is replaced and not appended to.
    std::vector<std::string> locked{"stale"};
    EXPECT_TRUE(RemoveLockedSolutions(h, records, locked));
    EXPECT_EQ(locked, std::vector<std::string>{"B"});
    // Stops the test on a wrong size, before the index below could run past the end.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].feature, "Staple");
    std::vector<CstKindRecord> none{{"A", "1", 0}};
    // With nothing removed the result is false, and the B left from the first call is cleared.
    EXPECT_FALSE(RemoveLockedSolutions(h, none, locked));
    EXPECT_TRUE(locked.empty());
}

}  // namespace
