// Constraint actions: each kind carried out over the sample model's rules, the resolve-failure
// tail with its warnings, and the standard message factory.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "constraints/cstaction.h"
#include "constraints/cstdecorator.h"
#include "constraints/csthandler.h"
#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "cstfixture.h"
#include "testmachine.h"

using namespace Kwpf;
using KwCstTest::FakeModelMgr;

namespace {

// What the actions asked of their messages.
struct MessageLog {
    // The fields are filled by position, as in {"show", kind_, name_, "", "", {}, {}}, so a field
    // added or moved here must be followed in each push_back below.
    struct Call {
        std::string what;  // "confirm", "ask", "show"
        int kind = -1;     // CreateByType kind, -1 for CreateByName
        std::string name;  // message name passed to the creator
        std::string feature;
        std::string value;
        // What the list means depends on the call: consequences or forbidding settings for
        // "confirm", the solutions for "ask", and empty for "show".
        std::vector<CstKindRecord> records;
        // Filled by "ask" alone; the other two calls pass an empty list.
        std::vector<CstKindRecord> triggers;
    };
    std::vector<Call> calls;
    // Read when a message is called, not when it is created, so a test can change it between two
    // runs in the same fixture.
    bool answer = true;  // the user's answer to confirmations and questions
};

// Stands in for both the warnings and the confirmations. It records into a log that it does not
// own, because the test has no pointer to the message: the action gets it from the creator.
class LoggedMessage : public CCstMessage {
public:
    LoggedMessage(MessageLog& log, int kind, const std::string& name)
        : CCstMessage(nullptr, u"", nullptr), log_(log), kind_(kind), name_(name) {}
    // The failed-resolve tests expect false from Execute even after this IDOK, so acknowledging a
    // warning does not let the change through.
    int Show() override {
        log_.calls.push_back({"show", kind_, name_, "", "", {}, {}});
        return IDOK;
    }
    bool ConfirmConstraintChange(const std::string& feature, const std::string& value,
                                 const std::vector<CstKindRecord>& records) override {
        // Recorded before the answer is returned, so a refused confirmation leaves an entry as
        // well.
        log_.calls.push_back({"confirm", kind_, name_, feature, value, records, {}});
        return log_.answer;
    }

private:
    MessageLog& log_;
    int kind_;
    std::string name_;
};

// A selection change puts its question through AskSelection, with one list for the triggers and
// one for the solutions, so it needs its own class derived from CCstMessage_08.
class LoggedQuestion : public CCstMessage_08 {
public:
    LoggedQuestion(MessageLog& log, const std::string& name)
        : CCstMessage_08(nullptr, u"", nullptr), log_(log), name_(name) {}
    bool AskSelection(const std::string& feature, const std::string& value, const std::vector<CstKindRecord>& triggers,
                      const std::vector<CstKindRecord>& solutions) override {
        // The parameters come as triggers, then solutions, but Call holds records before triggers,
        // so the two are swapped here. Both have the same type, and the compiler would not notice
        // a mix-up.
        log_.calls.push_back({"ask", CAK_SELECTIONCHANGE, name_, feature, value, solutions, triggers});
        return log_.answer;
    }

private:
    MessageLog& log_;
    std::string name_;
};

// Given to Execute in place of the standard creator. Both methods return a new object through a
// raw pointer, and the caller has to delete it.
class LoggingCreator : public CCstMessageCreator {
public:
    explicit LoggingCreator(MessageLog& log) : CCstMessageCreator(nullptr, u"", nullptr), log_(log) {}
    // The -1 tells a message made by name, such as WARNING_113, from one made for an action kind.
    CCstMessage* CreateByName(const std::string& name) override { return new LoggedMessage(log_, -1, name); }
    CCstMessage* CreateByType(int kind, const std::string& name) override {
        // The kind that asks needs a message with AskSelection; each other kind gets the plain
        // logging message.
        if (kind == CAK_SELECTIONCHANGE) return new LoggedQuestion(log_, name);
        return new LoggedMessage(log_, kind, name);
    }

private:
    MessageLog& log_;
};

// Turns the current settings into one string, for example "Duplex=None InputSlot=Auto", so that a
// single comparison covers several features and a failure prints them all. The order is that of
// the argument, not of the model.
std::string Values(FakeModelMgr& model, const std::vector<std::string>& features) {
    std::string out;
    for (const std::string& f : features) {
        // Declared inside the loop so that a value cannot carry over from the feature before when
        // a read fails; the result of GetOptionString is not checked.
        std::string v;
        model.GetOptionString(f, v);
        out += (out.empty() ? "" : " ") + f + "=" + v;
    }
    return out;
}

// Keeps the order of the records, so a comparison with its result checks the order of a message's
// list as well as its contents.
std::string Dump(const std::vector<CstKindRecord>& records) {
    std::string out;
    for (const CstKindRecord& r : records) out += (out.empty() ? "" : " ") + r.feature + "=" + r.value;
    return out;
}

// Runs the real engine over the sample description and a fake model; just the messages are
// replaced. Each test changes a few settings to bring one rule into play, runs a change, then
// reads the log and the model.
class CstActionTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        sample_ = KwCstTest::SampleDescription();
        KwCstTest::FillFromDescription(model_, sample_.get());
        // A known start for each feature the tests depend on. The tests name only what differs
        // from it: with CopyCount at 1, for instance, mono output leaves the staple alone, and
        // with 2 it removes it.
        for (const auto& [feature, value] : {std::pair{"OutputColor", "Color"}, {"Duplex", "None"},
                                             {"InputSlot", "Auto"}, {"Staple", "TopLeft"}, {"SortMode", "Off"},
                                             {"PaperSize", "A4"}, {"CopyCount", "1"}, {"JobName", ""}}) {
            model_.Set(feature, value);
        }
        // Tests that expect a message without setting this feature rely on warnings being on from
        // the start.
        model_.Add("WarningDisplaying", {"Show", "NotShow"});
        // The handler is created after the model has its features and start values, and is given
        // plain pointers to the description and the model.
        handler_.reset(CCstHandler::Create(sample_.get(), &model_));
        ASSERT_NE(handler_, nullptr);
    }

    // Runs the change the way the data manager does: the handler picks the action, the action
    // carries it out with the creator.
    bool Change(const std::string& feature, const std::string& value, int* kind = nullptr,
                ICstHandler* handler = nullptr) {
        // Null stands for the engine itself; the decorator test passes its own handler, which is
        // then used both to create the action and to execute it.
        handler = handler ? handler : handler_.get();
        CWhyCstInfo why;
        std::unique_ptr<CConstraintAction> action(handler->CreateAction(feature, value, why));
        // ASSERT_NE cannot be used here, because it returns without a value and this function
        // returns bool. The check is therefore followed by a return of its own.
        EXPECT_NE(action, nullptr);
        if (!action) return false;
        // Stored before Execute, so the kind is known for refused changes too.
        if (kind) *kind = action->GetKind();
        // The why record that CreateAction was given is handed on to Execute, so both work on the
        // same explanation of the conflict.
        return action->Execute(feature, value, &model_, why, handler, &creator_);
    }

    // Members are destroyed in reverse order, so the handler goes before the model and the
    // description it was created with.
    std::unique_ptr<CDeviceDescription_PlugIn> sample_;
    FakeModelMgr model_;
    std::unique_ptr<CCstHandler> handler_;
    MessageLog log_;
    // Keeps a reference to log_, which therefore has to be declared before it.
    LoggingCreator creator_{log_};
};

// Checks the class chosen for each kind number, and that GetKind returns the number passed in even
// where several kinds share a class: 7 to 11 and -1 all give NoSolution, yet each keeps its own
// number.
TEST_F(CstActionTest, CreateMakesTheActionOfEachKind) {
    struct Case {
        int kind;
        const char* type;
    };
    // Plain numbers and not CAK_ names, so the mapping itself is pinned down. Kind 5 shares the
    // class of kind 0.
    const Case cases[] = {{0, "Normal"},       {1, "SilentChange"}, {2, "Change"},     {3, "SelectionChange"},
                          {4, "Selection"},    {5, "Normal"},       {6, "NotAllow"},   {7, "NoSolution"},
                          {8, "NoSolution"},   {9, "NoSolution"},   {10, "NoSolution"}, {11, "NoSolution"},
                          {-1, "NoSolution"}};
    for (const Case& c : cases) {
        std::unique_ptr<CConstraintAction> a(CConstraintAction::Create(c.kind));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetKind(), c.kind);
        std::string type;
        // There is no else between the casts, so if an object passes two of them the later name
        // wins. If it passes none, type stays empty and the comparison fails.
        if (dynamic_cast<CConstraintAction_Normal*>(a.get())) type = "Normal";
        if (dynamic_cast<CConstraintAction_SilentChange*>(a.get())) type = "SilentChange";
        if (dynamic_cast<CConstraintAction_Change*>(a.get())) type = "Change";
        if (dynamic_cast<CConstraintAction_SelectionChange*>(a.get())) type = "SelectionChange";
        if (dynamic_cast<CConstraintAction_Selection*>(a.get())) type = "Selection";
        if (dynamic_cast<CConstraintAction_NotAllow*>(a.get())) type = "NotAllow";
        if (dynamic_cast<CConstraintAction_NoSolution*>(a.get())) type = "NoSolution";
        EXPECT_EQ(type, c.type) << "kind " << c.kind;
    }
}

TEST_F(CstActionTest, NoRuleWritesDirectlyAndMarkedSolutionsAreNotWritten) {
    int kind = -1;
    EXPECT_TRUE(Change("SortMode", "Group", &kind));
    EXPECT_EQ(kind, CAK_NORMAL);
    EXPECT_EQ(Values(model_, {"SortMode"}), "SortMode=Group");
    // Put back because a SortMode of Group hides mono output, as a later test shows, and the next
    // change would be refused.
    model_.Set("SortMode", "Off");

    // A long job name marks mono output: the change is written, nothing else.
    model_.Set("JobName", std::string(40, 'j'));
    // CopyCount is still 1 here, so the rule that would remove the staple stays out of the way and
    // the marking rule is seen alone.
    EXPECT_TRUE(Change("OutputColor", "Gray", &kind));
    EXPECT_EQ(kind, CAK_NORMAL);  // a marking rule never raises the kind
    EXPECT_EQ(Values(model_, {"OutputColor", "Staple"}), "OutputColor=Gray Staple=TopLeft");
    EXPECT_TRUE(log_.calls.empty());
}

TEST_F(CstActionTest, SilentChangeWritesEveryConsequenceWithoutAMessage) {
    // The one difference from the start state. With two copies, Gray conflicts with the TopLeft
    // staple, and the engine removes the staple along with the change.
    model_.Set("CopyCount", "2");
    int kind = -1;
    EXPECT_TRUE(Change("OutputColor", "Gray", &kind));
    EXPECT_EQ(kind, CAK_SILENTCHANGE);
    EXPECT_EQ(Values(model_, {"OutputColor", "Staple"}), "OutputColor=Gray Staple=None");
    EXPECT_TRUE(log_.calls.empty());
}

TEST_F(CstActionTest, ChangeShowsTheListOfConsequencesThenWrites) {
    model_.Set("PaperSize", "Letter");
    model_.Set("InputSlot", "Tray1");
    // A staple can forbid duplex output outright, as DualLeft does in the NotAllow test, so it is
    // cleared to leave the tray rule as the conflict.
    model_.Set("Staple", "None");
    int kind = -1;
    EXPECT_TRUE(Change("Duplex", "DuplexLongEdge", &kind));
    EXPECT_EQ(kind, CAK_CHANGE);
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].what, "confirm");
    EXPECT_EQ(log_.calls[0].kind, CAK_CHANGE);
    EXPECT_EQ(log_.calls[0].name, "MSG_DuplexTray");
    EXPECT_EQ(log_.calls[0].feature, "Duplex");
    // The list holds the requested setting itself besides its consequence, the tray going from
    // Tray1 back to Auto.
    EXPECT_EQ(Dump(log_.calls[0].records), "Duplex=DuplexLongEdge InputSlot=Auto");
    EXPECT_EQ(Values(model_, {"Duplex", "InputSlot"}), "Duplex=DuplexLongEdge InputSlot=Auto");
}

TEST_F(CstActionTest, ChangeWithWarningsOffOrAnsweredNoStillWrites) {
    model_.Set("PaperSize", "Letter");
    model_.Set("InputSlot", "Tray1");
    model_.Set("Staple", "None");
    model_.Set("WarningDisplaying", "NotShow");
    EXPECT_TRUE(Change("Duplex", "DuplexLongEdge"));
    EXPECT_TRUE(log_.calls.empty());
    EXPECT_EQ(Values(model_, {"Duplex", "InputSlot"}), "Duplex=DuplexLongEdge InputSlot=Auto");

    // The answer to the change list is not used.
    model_.Set("WarningDisplaying", "Show");
    // The first run has already written both settings. Without going back to None and Tray1, the
    // second run would have nothing to show.
    model_.Set("Duplex", "None");
    model_.Set("InputSlot", "Tray1");
    log_.answer = false;
    // The result is true although the message answered false: the list informs, it does not ask
    // for leave.
    EXPECT_TRUE(Change("Duplex", "DuplexLongEdge"));
    EXPECT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(Values(model_, {"Duplex", "InputSlot"}), "Duplex=DuplexLongEdge InputSlot=Auto");
}

TEST_F(CstActionTest, ResolveAndApplyOfAChangeWritesWithoutTheList) {
    model_.Set("PaperSize", "Letter");
    model_.Set("InputSlot", "Tray1");
    model_.Set("Staple", "None");
    CWhyCstInfo why;
    std::unique_ptr<CConstraintAction> action(handler_->CreateAction("Duplex", "DuplexLongEdge", why));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetKind(), CAK_CHANGE);
    // This path takes no creator and no why record, so it has no means to reach the logging
    // messages. It resolves again through the handler and writes the result.
    EXPECT_TRUE(action->ResolveAndApply("Duplex", "DuplexLongEdge", &model_, handler_.get()));
    EXPECT_TRUE(log_.calls.empty());
    EXPECT_EQ(Values(model_, {"Duplex", "InputSlot"}), "Duplex=DuplexLongEdge InputSlot=Auto");
}

TEST_F(CstActionTest, SelectionChangeAsksAndWritesOnlyOnYes) {
    model_.Set("InputSlot", "Tray1");
    model_.Set("Duplex", "DuplexLongEdge");
    model_.Set("Staple", "None");

    log_.answer = false;
    int kind = -1;
    // The first run is answered No. It must come before the Yes, since it leaves the model as it
    // was and the second run can start from the same conflict without a reset.
    EXPECT_FALSE(Change("Staple", "DualLeft", &kind));
    EXPECT_EQ(kind, CAK_SELECTIONCHANGE);
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].what, "ask");
    EXPECT_EQ(log_.calls[0].name, "MSG_StapleFeed");
    // The triggers are the present settings that cause the conflict, here the tray alone, although
    // the solutions below also turn duplex off.
    EXPECT_EQ(Dump(log_.calls[0].triggers), "InputSlot=Tray1");
    // The full set that a Yes would write: the requested staple, the two settings that give way,
    // and StapleInMenu, which follows the staple.
    EXPECT_EQ(Dump(log_.calls[0].records), "Duplex=None InputSlot=Auto Staple=DualLeft StapleInMenu=Staple2");
    EXPECT_EQ(Values(model_, {"Staple", "InputSlot", "Duplex"}), "Staple=None InputSlot=Tray1 Duplex=DuplexLongEdge");

    log_.answer = true;
    EXPECT_TRUE(Change("Staple", "DualLeft"));
    EXPECT_EQ(Values(model_, {"Staple", "InputSlot", "Duplex"}), "Staple=DualLeft InputSlot=Auto Duplex=None");

    // With warnings turned off nothing is asked.
    model_.Set("Staple", "None");
    // Duplex is left at None from the Yes above, so this time the tray is the setting that has to
    // give way.
    model_.Set("InputSlot", "Tray1");
    model_.Set("WarningDisplaying", "NotShow");
    log_.calls.clear();
    // Still No, so if the question were asked the change would be refused. The true result shows
    // that the answer was not consulted.
    log_.answer = false;
    EXPECT_TRUE(Change("Staple", "DualLeft"));
    EXPECT_TRUE(log_.calls.empty());
    EXPECT_EQ(Values(model_, {"Staple", "InputSlot"}), "Staple=DualLeft InputSlot=Auto");
}

// Unlike the change list, whose answer is ignored, this confirmation decides: on No nothing is
// written and the result is false, on Yes the tray moves to Auto together with the colour.
TEST_F(CstActionTest, SelectionWritesAfterTheConfirmation) {
    model_.Set("Staple", "DualLeft");
    model_.Set("OutputColor", "Gray");
    model_.Set("Duplex", "DuplexLongEdge");
    model_.Set("InputSlot", "Tray1");
    int kind = -1;
    log_.answer = false;
    EXPECT_FALSE(Change("OutputColor", "Color", &kind));
    EXPECT_EQ(kind, CAK_SELECTION);
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].kind, CAK_SELECTION);
    EXPECT_EQ(Values(model_, {"OutputColor", "InputSlot"}), "OutputColor=Gray InputSlot=Tray1");

    log_.answer = true;
    EXPECT_TRUE(Change("OutputColor", "Color"));
    EXPECT_EQ(Values(model_, {"OutputColor", "InputSlot"}), "OutputColor=Color InputSlot=Auto");

    // The standard creator's selection message confirms without a box.
    KwPlat::ClearMessageBoxes();
    // Back to the conflict, since the Yes above resolved it.
    model_.Set("OutputColor", "Gray");
    model_.Set("InputSlot", "Tray1");
    CCstMessageCreator standard(nullptr, u"", nullptr);
    CWhyCstInfo why;
    std::unique_ptr<CConstraintAction> action(handler_->CreateAction("OutputColor", "Color", why));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->Execute("OutputColor", "Color", &model_, why, handler_.get(), &standard));
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
    EXPECT_EQ(Values(model_, {"OutputColor", "InputSlot"}), "OutputColor=Color InputSlot=Auto");
}

TEST_F(CstActionTest, NotAllowListsTheForbiddingSettingsAndRefusesEvenOnOk) {
    model_.Set("Staple", "DualLeft");
    int kind = -1;
    // Even a Yes must not get the change through; the message of this kind can only inform.
    log_.answer = true;
    EXPECT_FALSE(Change("Duplex", "DuplexLongEdge", &kind));
    EXPECT_EQ(kind, CAK_NOTALLOW);
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].kind, CAK_NOTALLOW);
    EXPECT_EQ(log_.calls[0].name, "MSG_DuplexStaple");
    // Here the list holds the settings that forbid the change, not a solution: the staple in
    // force, and no Duplex entry.
    EXPECT_EQ(Dump(log_.calls[0].records), "Staple=DualLeft");
    EXPECT_EQ(Values(model_, {"Duplex"}), "Duplex=None");

    // Created straight from the kind, without asking the engine why. The refusal thus belongs to
    // the action and does not depend on a why record.
    std::unique_ptr<CConstraintAction> action(CConstraintAction::Create(CAK_NOTALLOW));
    EXPECT_FALSE(action->ResolveAndApply("Duplex", "DuplexLongEdge", &model_, handler_.get()));
    EXPECT_EQ(Values(model_, {"Duplex"}), "Duplex=None");
}

TEST_F(CstActionTest, RefusingKindsWriteAndShowNothing) {
    // Mono output is hidden while a stapled set is saved.
    model_.Set("SortMode", "Group");
    int kind = -1;
    EXPECT_FALSE(Change("OutputColor", "Gray", &kind));
    EXPECT_EQ(kind, CAK_HIDE);
    EXPECT_EQ(Values(model_, {"OutputColor"}), "OutputColor=Color");
    // The casts give the list one element type next to the 42, which is a number outside the range
    // tried in the creation test.
    for (int k : {int(CAK_SHOW), int(CAK_CHECKED), int(CAK_DIMOUT), int(CAK_HIDE), 42}) {
        std::unique_ptr<CConstraintAction> action(CConstraintAction::Create(k));
        CWhyCstInfo why;
        // Staple=None is a write the model accepts in other tests, so TopLeft surviving shows that
        // the action refused it and not the model.
        EXPECT_FALSE(action->Execute("Staple", "None", &model_, why, handler_.get(), &creator_));
        EXPECT_FALSE(action->ResolveAndApply("Staple", "None", &model_, handler_.get()));
    }
    EXPECT_TRUE(log_.calls.empty());
    EXPECT_EQ(Values(model_, {"Staple"}), "Staple=TopLeft");
}

// A handler whose resolve fails the way the lock check or a refused consequence makes it fail.
class FailingResolve : public CCstHandler_Override {
public:
    using CCstHandler_Override::CCstHandler_Override;
    // Fills in the solutions and flags and still returns false. Callers can therefore look at what
    // was gathered, and at which warning is wanted, after a failure. The arguments are ignored.
    bool Resolve(ULONG_PTR, DWORD, const std::string&, const std::string&, CFinalSolutionsInfo& final) override {
        for (const auto& [f, v] : gathered) final.AddSolution(f, v);
        final.SetWarningRequired(warning);
        final.SetInstallableOptionWarning(installable);
        final.paperSizeAdjusted = paperAdjusted;
        return false;
    }
    // Both values differ from the TopLeft and A4 that the tests start from, so each write shows up
    // in the model.
    std::vector<std::pair<std::string, std::string>> gathered{{"Staple", "None"}, {"PaperSize", "Letter"}};
    bool warning = false;
    bool installable = false;
    bool paperAdjusted = false;
};

TEST_F(CstActionTest, FailedResolveShowsTheWarningItAsksForAndWritesOnlyAPaperAdjustment) {
    struct Case {
        bool warning, installable, paperAdjusted;
        const char* shown;   // message name shown, empty for none
        const char* values;  // Staple and PaperSize afterwards
    };
    // The warning flag decides whether a message appears, and the installable flag only which one:
    // both set give WARNING_115, installable alone gives nothing. The paper flag decides the
    // writing on its own: with it set, both gathered settings are written, with or without a
    // warning.
    const Case cases[] = {
        {false, false, false, "", "Staple=TopLeft PaperSize=A4"},
        {true, false, false, "WARNING_113", "Staple=TopLeft PaperSize=A4"},
        {true, true, false, "WARNING_115", "Staple=TopLeft PaperSize=A4"},
        {false, true, false, "", "Staple=TopLeft PaperSize=A4"},
        {true, false, true, "WARNING_113", "Staple=None PaperSize=Letter"},
        {false, false, true, "", "Staple=None PaperSize=Letter"},
    };
    // The selection-change kind is left out because it behaves differently after a failure; the
    // next test covers it.
    for (int kind : {CAK_SILENTCHANGE, CAK_CHANGE, CAK_SELECTION}) {
        for (const Case& c : cases) {
            // Needed for each round, because the cases with a paper adjustment write None and
            // Letter.
            model_.Set("Staple", "TopLeft");
            model_.Set("PaperSize", "A4");
            log_.calls.clear();
            FailingResolve failing(handler_.get());
            failing.warning = c.warning;
            failing.installable = c.installable;
            failing.paperAdjusted = c.paperAdjusted;
            std::unique_ptr<CConstraintAction> action(CConstraintAction::Create(kind));
            CWhyCstInfo why;
            // The result is false even when the paper adjustment was written, so false does not
            // mean that the model is unchanged.
            EXPECT_FALSE(action->Execute("Duplex", "DuplexLongEdge", &model_, why, &failing, &creator_));
            const std::string context = "kind " + std::to_string(kind) + " case " + c.shown;
            // Tests the first character, so an empty string means that no message is expected.
            if (*c.shown) {
                ASSERT_EQ(log_.calls.size(), 1u) << context;
                EXPECT_EQ(log_.calls[0].what, "show") << context;
                EXPECT_EQ(log_.calls[0].name, c.shown) << context;
            } else {
                EXPECT_TRUE(log_.calls.empty()) << context;
            }
            EXPECT_EQ(Values(model_, {"Staple", "PaperSize"}), c.values) << context;
            // Without messages: the same writes.
            model_.Set("Staple", "TopLeft");
            model_.Set("PaperSize", "A4");
            EXPECT_FALSE(action->ResolveAndApply("Duplex", "DuplexLongEdge", &model_, &failing));
            EXPECT_EQ(Values(model_, {"Staple", "PaperSize"}), c.values) << context;
        }
    }
}

// The selection-change action goes on after a resolve that failed without asking for a warning:
// it asks its question and writes what the resolve gathered. This is how the action is meant
// to behave for now, although it writes a change that the engine refused.
TEST_F(CstActionTest, SelectionChangeAfterAFailedResolveWithoutWarningStillAsksAndWrites) {
    FailingResolve failing(handler_.get());
    std::unique_ptr<CConstraintAction> action(CConstraintAction::Create(CAK_SELECTIONCHANGE));
    CWhyCstInfo why;
    log_.answer = true;
    // The failing handler leaves all its flags off here, so no warning stands between the failed
    // resolve and the question.
    EXPECT_TRUE(action->Execute("Duplex", "DuplexLongEdge", &model_, why, &failing, &creator_));
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].what, "ask");
    EXPECT_EQ(Values(model_, {"Staple", "PaperSize"}), "Staple=None PaperSize=Letter");

    // Answered No: nothing written.
    model_.Set("Staple", "TopLeft");
    model_.Set("PaperSize", "A4");
    log_.answer = false;
    EXPECT_FALSE(action->Execute("Duplex", "DuplexLongEdge", &model_, why, &failing, &creator_));
    EXPECT_EQ(Values(model_, {"Staple", "PaperSize"}), "Staple=TopLeft PaperSize=A4");

    // With the warning flag it stops at the warning.
    log_.calls.clear();
    failing.warning = true;
    EXPECT_FALSE(action->Execute("Duplex", "DuplexLongEdge", &model_, why, &failing, &creator_));
    // Exactly one entry: the warning is shown and the question does not follow it.
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(log_.calls[0].name, "WARNING_113");
    EXPECT_EQ(Values(model_, {"Staple", "PaperSize"}), "Staple=TopLeft PaperSize=A4");
}

TEST_F(CstActionTest, WritesTheManagerRefusesAreSkipped) {
    std::unique_ptr<CConstraintAction> action(CConstraintAction::Create(CAK_SILENTCHANGE));
    // The write that fails comes first, so the staple being written proves that the loop goes on
    // after a refusal.
    const std::vector<CstKindRecord> solutions = {{"NoSuchFeature", "X", 0}, {"Staple", "None", 0}};
    // True in spite of the skipped entry, so a caller cannot learn from the result that something
    // was left out.
    EXPECT_TRUE(action->ApplySolutions(&model_, solutions));
    EXPECT_EQ(Values(model_, {"Staple"}), "Staple=None");
    // The normal action reports its single refused write.
    std::unique_ptr<CConstraintAction> normal(CConstraintAction::Create(CAK_NORMAL));
    EXPECT_FALSE(normal->ResolveAndApply("NoSuchFeature", "X", &model_, handler_.get()));
}

TEST_F(CstActionTest, ADecoratorOverTheEngineCarriesOutTheSameChanges) {
    CCstHandler_Override decorator(handler_.get());
    // Refused through the decorator as through the engine.
    model_.Set("Staple", "DualLeft");
    int kind = -1;
    // The decorator makes the action and is then passed to Execute, so both the why question and
    // the resolve go through it.
    EXPECT_FALSE(Change("Duplex", "DuplexLongEdge", &kind, &decorator));
    EXPECT_EQ(kind, CAK_NOTALLOW);
    ASSERT_EQ(log_.calls.size(), 1u);
    EXPECT_EQ(Dump(log_.calls[0].records), "Staple=DualLeft");
    // A question answered Yes writes the engine's solutions.
    model_.Set("Staple", "None");
    model_.Set("InputSlot", "Tray1");
    log_.calls.clear();
    EXPECT_TRUE(Change("Staple", "DualLeft", &kind, &decorator));
    EXPECT_EQ(kind, CAK_SELECTIONCHANGE);
    EXPECT_EQ(Values(model_, {"Staple", "InputSlot", "Duplex"}), "Staple=DualLeft InputSlot=Auto Duplex=None");
    // States come from the engine.
    model_.Set("SortMode", "Group");
    // The engine is refreshed directly after the model has changed; the decorator holds no states
    // of its own and must show the new one.
    handler_->RefreshFeatureStates();
    EXPECT_EQ(decorator.GetFeatureState("Staple"), handler_->GetFeatureState("Staple"));
    // Without this fixed value the line above would also pass if both handlers returned the same
    // default.
    EXPECT_EQ(decorator.GetFeatureState("Staple"), CAK_DIMOUT);
}

// Uses the standard creator without a fixture, to check which class it makes for a kind or a name
// and that the string section given to it reaches the message.
TEST(CstMessageCreatorTest, MakesTheMessageOfEachKindAndName) {
    CCstMessageCreator creator(nullptr, u"a.dll", nullptr);
    struct Case {
        int kind;
        const char* type;
    };
    // An empty type means the plain CCstMessage, given to the kinds that have no box of their own.
    const Case cases[] = {{CAK_NOTALLOW, "07"}, {CAK_SELECTION, "08"},  {CAK_SELECTIONCHANGE, "08_WithCheck"},
                          {CAK_CHANGE, "16"},   {CAK_SILENTCHANGE, ""}, {CAK_MARKED, ""},
                          {CAK_NORMAL, ""},     {CAK_HIDE, ""}};
    for (const Case& c : cases) {
        std::unique_ptr<CCstMessage> m(creator.CreateByType(c.kind, "MSG_Any"));
        ASSERT_NE(m, nullptr);
        std::string type;
        // The cast to the variant with a check comes after the one to CCstMessage_08, so the more
        // specific name wins if an object passes both.
        if (dynamic_cast<CCstMessage_07*>(m.get())) type = "07";
        if (dynamic_cast<CCstMessage_08*>(m.get())) type = "08";
        if (dynamic_cast<CCstMessage_08_WithCheck*>(m.get())) type = "08_WithCheck";
        if (dynamic_cast<CCstMessage_16*>(m.get())) type = "16";
        EXPECT_EQ(type, c.type) << "kind " << c.kind;
        EXPECT_EQ(m->GetStringSection(), u"a.dll");
        if (type.empty()) {
            // A plain message shows nothing and confirms everything.
            EXPECT_EQ(m->Show(), 0);
            EXPECT_TRUE(m->ConfirmConstraintChange("A", "1", {}));
            EXPECT_TRUE(m->ConfirmSettings({}));
        }
    }
    std::unique_ptr<CCstMessage> m113(creator.CreateByName("WARNING_113"));
    std::unique_ptr<CCstMessage> m115(creator.CreateByName("WARNING_115"));
    std::unique_ptr<CCstMessage> other(creator.CreateByName("WARNING_999"));
    EXPECT_NE(dynamic_cast<CCstMessage_113*>(m113.get()), nullptr);
    EXPECT_NE(dynamic_cast<CCstMessage_115*>(m115.get()), nullptr);
    // Through a reference to a polymorphic class, typeid gives the type of the object itself. An
    // unknown name must yield exactly CCstMessage, which a dynamic_cast could not tell from a
    // derived class.
    const CCstMessage& made = *other;
    EXPECT_EQ(typeid(made), typeid(CCstMessage));
}

}  // namespace
