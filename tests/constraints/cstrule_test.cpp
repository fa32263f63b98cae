// Constraint entries and arrays: parsing of the entry text, solution values, the conjunction of
// an array, option and feature states, why-constrained answers, and the sample device's rules.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <set>

#include "constraints/csthandler.h"
#include "constraints/cstrule.h"
#include "constraints/csttarget.h"
#include "constraints/cstview.h"
#include "cstfixture.h"

using namespace Kwpf;
using KwCstTest::FakeModelMgr;

namespace {

using Options = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reads the pairs as the entry holds them after parsing. Values that are resolved when a rule
// reports its fixes are checked through Why and KindRecords instead.
Pairs SolutionsOf(const CConstraint& entry) {
    Pairs pairs;
    for (const auto& pair : entry.GetSolutions()) {
        pairs.emplace_back(pair->feature, pair->option);
    }
    return pairs;
}

// Drops the kind of each record so that lists compare by feature, value and order; tests that care
// about kinds check them separately.
Pairs KindRecords(const std::vector<CstKindRecord>& records) {
    Pairs pairs;
    for (const auto& record : records) {
        pairs.emplace_back(record.feature, record.value);
    }
    return pairs;
}

// Common ground of the rule tests. mgr_ holds the committed settings, view_ lays pending values
// over them, and arrays_ holds the rules built from a description text. Why asks what a change
// would cause, and OptionStates asks how a feature's options are to be shown.
class RuleTest : public KwTest::MachineTest {
protected:
    // The tests count on the first option listed being the committed value, so Duplex starts as
    // None. Factory defaults differ from it, LongEdge for Duplex and Letter for paper, so DEFAULT
    // and CURRENT give different answers. Staple has no factory default, which makes
    // Staple.DEFAULT unreadable.
    void SetUp() override {
        auto& paper = mgr_.Add("PaperSize", {"A4", "A3", "Letter"});
        paper.attributes["*FactoryDefault:"] = {"Letter"};
        paper.optionAttributes["A4"]["PaperDimension"] = {"210000", "297000"};
        paper.optionAttributes["A3"]["PaperDimension"] = {"297000", "420000"};
        paper.optionAttributes["Letter"]["PaperDimension"] = {"215900", "279400"};
        // SameAsPaperSize has no dimension of its own, while the three real sizes repeat those of
        // PaperSize. Dimensions are in thousandths of a millimetre, width first: 210000 is 210 mm.
        auto& output = mgr_.Add("OutputPaperSize", {"SameAsPaperSize", "A4", "A3", "Letter"});
        output.optionAttributes["A4"]["PaperDimension"] = {"210000", "297000"};
        output.optionAttributes["A3"]["PaperDimension"] = {"297000", "420000"};
        output.optionAttributes["Letter"]["PaperDimension"] = {"215900", "279400"};
        mgr_.Add("Duplex", {"None", "LongEdge", "ShortEdge"}).attributes["*FactoryDefault:"] = {"LongEdge"};
        mgr_.Add("Staple", {"None", "TopLeft", "DualLeft"});
        mgr_.Add("Collate", {"Off", "On"});
        mgr_.Add("Copies", {"1"});
        mgr_.Add("JobName", {"Report"});
        mgr_.Add("FitToNewPage", {"Off", "On"});
    }

    // Returns the entry even when parsing fails, because tests also check what a malformed entry
    // keeps. access_ is null until a description is loaded, so entry texts without macros can be
    // parsed with no description at all.
    std::unique_ptr<CConstraint> Parse(const std::string& text, bool* ok = nullptr) {
        auto entry = std::make_unique<CConstraint>(&view_, access_.get());
        bool parsed = entry->Parse(text);
        if (ok) *ok = parsed;
        return entry;
    }

    // Loads every "*ConstraintsArray:" (or forced array) of a description text.
    void LoadArrays(const std::string& text, const char* keyword = "*ConstraintsArray:") {
        // The description comes first, then the access over it, then the arrays read through that
        // access. The arrays go on using access_ and view_ after loading.
        description_ = KwCstTest::DescriptionFromText(text);
        access_ = std::make_unique<CDXDAccess>(description_.get());
        // A second call replaces the rules of the first one. Pending values and model settings
        // stay, since they live in view_ and mgr_.
        arrays_.clear();
        std::list<DXDNODE> nodes;
        access_->EnumChildNodesList(nullptr, keyword, nodes);
        for (const DXDNODE& node : nodes) {
            // Create hands over a raw pointer, and the unique_ptr takes ownership of it.
            arrays_.emplace_back(CConstraintsArray::Create(access_.get(), &view_, &node));
        }
    }

    // One result object passes through the arrays in description order, so kinds, messages,
    // triggers and solutions of several arrays add up in it. CAK_NORMAL in the answer means that
    // no array acted on the change.
    CWhyCstInfo Why(const std::string& feature, const std::string& option) {
        CWhyCstInfo why;
        for (auto& array : arrays_) array->Evaluate(0, 0, feature, option, why);
        return why;
    }

    // The arrays share one list, so an option hit by several of them appears once, with its
    // strongest kind, at the position where it was first added.
    std::vector<CstOptionRecord> OptionStates(const std::string& feature) {
        CCstOptionsInfo options;
        for (auto& array : arrays_) array->CollectOptions(0, 0, feature, options);
        return options.GetList();
    }

    Options OptionNames(const std::string& feature) {
        Options names;
        for (const auto& record : OptionStates(feature)) names.push_back(record.option);
        return names;
    }

    // The members are declared in order of dependence. Destruction runs backwards, so the arrays
    // go before the access, the description, the view and the model they use.
    FakeModelMgr mgr_;
    CCstDMM view_{&mgr_};
    std::unique_ptr<CDeviceDescription_PlugIn> description_;
    std::unique_ptr<CDXDAccess> access_;
    std::vector<std::unique_ptr<CConstraintsArray>> arrays_;
};

// The expected state of an entry after parsing. The fields besides parsed are compared for failing
// texts too, since a failed entry may keep a feature, an action or part of its solutions.
struct ParseCase {
    const char* text;
    const char* feature;
    int targetKind;
    int action;
    Pairs solutions;
    const char* message;
    bool parsed;
};

// The character after the feature name selects the target kind: "." option, ":" event, "&"
// committed value, "$" text length, "#" number, "^" paper dimension, and none for the whole
// feature. The _NotSameAsPaperSize suffix is cut from the name. A solution without an option
// repeats its feature, so Collate gives Collate twice. An unknown action word falls back to NORMAL
// but keeps the solutions, while a missing solutions part keeps the action.
const ParseCase kParseCases[] = {
    // The entries the pre-configuration file produces.
    {"LIST(Duplex.!LongEdge,SILENTCHANGE,Duplex.LongEdge)", "Duplex", CTK_OPTION, CAK_SILENTCHANGE,
     {{"Duplex", "LongEdge"}}, "", true},
    {"LIST(AllProp:OPEN,SILENTCHANGE,Duplex.LongEdge)", "AllProp", CTK_EVENT, CAK_SILENTCHANGE,
     {{"Duplex", "LongEdge"}}, "", true},
    {"LIST(Printing:START,SILENTCHANGE,Duplex.LongEdge)", "Printing", CTK_EVENT, CAK_SILENTCHANGE,
     {{"Duplex", "LongEdge"}}, "", true},
    {"LIST(Duplex.!LongEdge,DIMOUT,NONE)", "Duplex", CTK_OPTION, CAK_DIMOUT, {}, "", true},
    // Every target marker and action word.
    {"LIST(Staple,DIMOUT,NONE)", "Staple", CTK_NONE, CAK_DIMOUT, {}, "", true},
    {"LIST(Duplex&None,MARKED,NONE)", "Duplex", CTK_PREOPTION, CAK_MARKED, {}, "", true},
    {"LIST(JobName$>20,NORMAL,NONE)", "JobName", CTK_STRING, CAK_NORMAL, {}, "", true},
    {"LIST(Copies#>=2,SILENTCHANGE,Collate.On)", "Copies", CTK_VALUE, CAK_SILENTCHANGE, {{"Collate", "On"}}, "",
     true},
    {"LIST(OutputPaperSize_NotSameAsPaperSize^<=WIDTH?(SHORTEDGE(PaperSize)),CHANGE,LIST(FitToNewPage.On))",
     "OutputPaperSize", CTK_PAIRVALUE, CAK_CHANGE, {{"FitToNewPage", "On"}}, "", true},
    {"LIST(Duplex.LongEdge,NOTALLOW,NONE,MSG_A)", "Duplex", CTK_OPTION, CAK_NOTALLOW, {}, "MSG_A", true},
    {"LIST(PaperSize.@CM_X,SELECTIONCHANGE,NONE)", "PaperSize", CTK_OPTION, CAK_SELECTIONCHANGE, {}, "", true},
    {"LIST(PaperSize.LIST(A4,A3),SELECTION,LIST(Duplex.None,Staple.TopLeft),MSG_B)", "PaperSize", CTK_OPTION,
     CAK_SELECTION, {{"Duplex", "None"}, {"Staple", "TopLeft"}}, "MSG_B", true},
    {"LIST(Duplex.A+B,SHOW,Collate)", "Duplex", CTK_OPTION, CAK_SHOW, {{"Collate", "Collate"}}, "", true},
    {"LIST(Duplex.None,CHECKED,NONE,)", "Duplex", CTK_OPTION, CAK_CHECKED, {}, "", true},
    {"LIST(Duplex.None,HIDE,NONE)", "Duplex", CTK_OPTION, CAK_HIDE, {}, "", true},
    {"LIST(Duplex.None,DIMOUTNOTALLOW,NONE)", "Duplex", CTK_OPTION, CAK_DIMOUT, {}, "", true},
    // Values fixed when the entry is parsed (committed Duplex is None, pending ignored).
    {"LIST(Staple.TopLeft,SILENTCHANGE,LIST(Duplex.DEFAULT,Collate.CURRENT,Staple.DEFAULT_PAPERSIZE))", "Staple",
     CTK_OPTION, CAK_SILENTCHANGE, {{"Duplex", "LongEdge"}, {"Collate", "Off"}, {"Staple", "Letter"}}, "", true},
    // An unreadable DEFAULT drops that solution only.
    {"LIST(Staple.TopLeft,SILENTCHANGE,LIST(Staple.DEFAULT,Collate.On))", "Staple", CTK_OPTION, CAK_SILENTCHANGE,
     {{"Collate", "On"}}, "", false},
    {"LIST(Staple.TopLeft,SILENTCHANGE,Nothing.CURRENT)", "Staple", CTK_OPTION, CAK_SILENTCHANGE, {}, "", false},
    // Malformed entries stay without effect.
    {"LIST(Duplex.None,BOGUS,Staple.None)", "Duplex", CTK_OPTION, CAK_NORMAL, {{"Staple", "None"}}, "", false},
    {"LIST(Duplex.None,DIMOUT)", "Duplex", CTK_OPTION, CAK_DIMOUT, {}, "", false},
    {"LIST(Duplex.None)", "Duplex", CTK_OPTION, CAK_NORMAL, {}, "", false},
    {"garbage", "", CTK_NONE, CAK_NORMAL, {}, "", false},
    {"", "", CTK_NONE, CAK_NORMAL, {}, "", false},
};

TEST_F(RuleTest, EntryTexts) {
    // The pending On must not show up in the row with Collate.CURRENT, which expects the committed
    // Off. Reading the view's pending value at parse time would fail that row.
    view_.SetPending("Collate", "On");  // CURRENT reads the committed value
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.text);
        // Starts as false so that a success has to come from Parse itself.
        bool ok = false;
        auto entry = Parse(c.text, &ok);
        EXPECT_EQ(c.parsed, ok);
        EXPECT_EQ(c.feature, entry->GetFeature());
        EXPECT_EQ(c.targetKind, entry->GetTargetKind());
        EXPECT_EQ(c.action, entry->GetActionKind());
        EXPECT_EQ(c.solutions, SolutionsOf(*entry));
        EXPECT_EQ(c.message, entry->GetMessageName());
    }
}

// Commas inside parentheses belong to their part. This text has seven commas, but just the three
// outside the inner parentheses divide it, giving four parts.
TEST_F(RuleTest, SplitKeepsNestedCommasInTheirPart) {
    std::string condition, action, solutions, message;
    EXPECT_TRUE(CConstraint::SplitEntry("LIST(P^RANGE(1,2,3,4),CHANGE,LIST(A.X,B.Y),MSG)", condition, action,
                                        solutions, message));
    EXPECT_EQ("P^RANGE(1,2,3,4)", condition);
    EXPECT_EQ("CHANGE", action);
    EXPECT_EQ("LIST(A.X,B.Y)", solutions);
    EXPECT_EQ("MSG", message);
}

// The parts are found wherever the delimiters fall in the text: each case is tried with the
// condition lengthened a character at a time, and characters next to the delimiters in value
// ("*", "+", "-", "'", bytes of non-ASCII names) never count as ones.
TEST_F(RuleTest, SplitFindsThePartsWhereverTheyFall) {
    // The expected parts of one entry, from which the test builds the text. A null message leaves
    // out the last comma too, while an empty one leaves the comma with nothing after it.
    struct SplitCase {
        const char* condition;
        const char* action;
        const char* solutions;
        const char* message;  // null: the entry has three parts
    };
    // The cases mix nested lists, signs and quotes, bytes above 127, and an entry whose message
    // part itself contains parentheses and a comma.
    const SplitCase cases[] = {
        {"Copies#RANGE(1,2)", "CHANGE", "LIST(A.X,B.Y)", "MSG_Copies"},
        {"PaperSize.(A4)+(A3)-(B4)*LIST(A4,A3)", "SELECTION", "LIST(Duplex.-1,-Staple.+2)", "-M-1"},
        {"Caf\xC3\xA9.D\xC3\xA9j\xC3\xA0", "HIDE", "NONE", nullptr},
        {"A.'x'", "NOTALLOW", "-B.C", ""},
        {"P^RANGE(1,2,3,4)", "DIMOUT", "LIST()", "LIST(a,b)"},
    };
    for (const SplitCase& c : cases) {
        // Nine lengths of padding move each delimiter through nine successive offsets, so a search
        // that is right at some offsets only would be caught.
        for (size_t pad = 0; pad <= 8; ++pad) {
            const std::string condition = std::string(pad, 'x') + c.condition;
            std::string text = "LIST(" + condition + "," + c.action + "," + c.solutions;
            if (c.message) text += std::string(",") + c.message;
            text += ")";
            SCOPED_TRACE(text);
            std::string condition2, action, solutions, message;
            EXPECT_TRUE(CConstraint::SplitEntry(text, condition2, action, solutions, message));
            EXPECT_EQ(condition, condition2);
            EXPECT_EQ(c.action, action);
            EXPECT_EQ(c.solutions, solutions);
            // A missing message part and an empty one both come out as an empty string, and both
            // count as a successful split.
            EXPECT_EQ(c.message ? c.message : "", message);
        }
    }
}

// The policy is set before each Parse because the word is turned into a plain action kind that the
// entry then reports. With no policy set, as in the table of entry texts, the result is DIMOUT.
TEST_F(RuleTest, DimoutNotAllowFollowsThePolicyKeyword) {
    mgr_.globals["*DimoutNotAllowPolicy:"] = "NOTALLOW";
    EXPECT_EQ(CAK_NOTALLOW, Parse("LIST(Duplex.None,DIMOUTNOTALLOW,NONE)")->GetActionKind());
    mgr_.globals["*DimoutNotAllowPolicy:"] = "DIMOUT";
    EXPECT_EQ(CAK_DIMOUT, Parse("LIST(Duplex.None,DIMOUTNOTALLOW,NONE)")->GetActionKind());
}

// Committed paper is A4, the very size the entry names, so SameAsPaperSize stands for a
// constrained size here. The suffix must still keep it out, both in the direct question and in the
// collected list.
TEST_F(RuleTest, NotSameAsPaperSizeNeverConstrainsSameAsPaperSize) {
    mgr_.Set("PaperSize", "A4");
    auto entry = Parse("LIST(OutputPaperSize_NotSameAsPaperSize.A4,DIMOUT,NONE)");
    EXPECT_TRUE(entry->IsNotSameAsPaperSize());
    EXPECT_TRUE(entry->IsOptionConstrained("OutputPaperSize", "A4"));
    EXPECT_FALSE(entry->IsOptionConstrained("OutputPaperSize", "SameAsPaperSize"));
    CCstOptionsInfo options;
    entry->CollectConstrainedOptions(options);
    ASSERT_EQ(1u, options.GetList().size());
    EXPECT_EQ("A4", options.GetList()[0].option);

    // Without the flag the option list gains it as the current paper size.
    auto plain = Parse("LIST(OutputPaperSize.A4,DIMOUT,NONE)");
    // The same condition without the suffix: SameAsPaperSize now resolves to the committed A4 and
    // is constrained along with it.
    EXPECT_TRUE(plain->IsOptionConstrained("OutputPaperSize", "SameAsPaperSize"));
}

TEST_F(RuleTest, TextConditionsOnlyForLengthTargets) {
    auto entry = Parse("LIST(JobName$>3,NORMAL,NONE)");
    // The comparison is strict: Report has 6 characters and exceeds 3, Rep has exactly 3 and does
    // not.
    EXPECT_TRUE(entry->IsTextConstrained("JobName", u"Report"));
    EXPECT_FALSE(entry->IsTextConstrained("JobName", u"Rep"));
    EXPECT_FALSE(entry->IsTextConstrained("Other", u"Report"));
    EXPECT_FALSE(entry->IsOptionConstrained("JobName", "Report"));  // "$" never matches an option
    // An option target does not answer the text question even when the text equals its option, and
    // a whole-feature target does not answer the option question. Each question is left to its own
    // target kinds.
    EXPECT_FALSE(Parse("LIST(Duplex.None,NORMAL,NONE)")->IsTextConstrained("Duplex", u"None"));
    EXPECT_FALSE(Parse("LIST(Staple,DIMOUT,NONE)")->IsOptionConstrained("Staple", "None"));
}

// With no other entry in the array there is nothing to gate it and nothing to report as a trigger,
// so the option asked about decides alone. Option states do not depend on the committed None:
// LongEdge is listed because choosing it would be refused.
TEST_F(RuleTest, SingleEntryArrayActsWheneverItsConditionMatches) {
    LoadArrays(
        "*ConstraintsArray: One\n{\n    *Constraint: LIST(Duplex.LongEdge, NOTALLOW, NONE, MSG_One)\n}\n");
    CWhyCstInfo why = Why("Duplex", "LongEdge");
    EXPECT_EQ(CAK_NOTALLOW, why.GetActionKind());
    EXPECT_EQ("MSG_One", why.GetMessageName());
    EXPECT_TRUE(why.GetTriggers().empty());
    EXPECT_EQ(CAK_NORMAL, Why("Duplex", "ShortEdge").GetActionKind());
    const auto states = OptionStates("Duplex");
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ("LongEdge", states[0].option);
    EXPECT_EQ(CAK_NOTALLOW, states[0].kind);
    EXPECT_EQ("MSG_One", states[0].message);
}

// The Duplex entry acts only while the Staple entry holds. Asking about Duplex tests the value
// given in the call, while Staple is read from its current setting.
TEST_F(RuleTest, ArrayIsAConjunctionGatedByItsNormalEntries) {
    LoadArrays(
        "*ConstraintsArray: StapleNoDuplex\n{\n"
        "    *Constraint: LIST(Duplex.LongEdge+ShortEdge, NOTALLOW, NONE, MSG_Staple)\n"
        "    *Constraint: LIST(Staple.!None, NORMAL, NONE)\n"
        "}\n");
    // Staple None: the NORMAL entry does not hold, nothing acts.
    EXPECT_EQ(CAK_NORMAL, Why("Duplex", "LongEdge").GetActionKind());
    EXPECT_TRUE(OptionStates("Duplex").empty());

    mgr_.Set("Staple", "TopLeft");
    CWhyCstInfo why = Why("Duplex", "LongEdge");
    EXPECT_EQ(CAK_NOTALLOW, why.GetActionKind());
    // The trigger names the condition that let the rule act, with the value the feature has now
    // and the kind of its own entry, here NORMAL.
    EXPECT_EQ((Pairs{{"Staple", "TopLeft"}}), KindRecords(why.GetTriggers()));
    EXPECT_EQ(CAK_NORMAL, why.GetTriggers()[0].kind);
    EXPECT_EQ((Options{"LongEdge", "ShortEdge"}), OptionNames("Duplex"));
    // The NORMAL entry itself never acts and never gives option states.
    EXPECT_EQ(CAK_NORMAL, Why("Staple", "TopLeft").GetActionKind());
    EXPECT_TRUE(OptionStates("Staple").empty());

    // A pending value counts as the setting.
    view_.SetPending("Staple", "None");
    // Staple is still committed as TopLeft, but the pending None hides it, so the gate closes
    // again.
    EXPECT_EQ(CAK_NORMAL, Why("Duplex", "LongEdge").GetActionKind());
}

// Staple is committed as None, so the first array is open and LongEdge is listed. The model has no
// Finisher at all, and that condition is passed over instead of closing the second array. Once
// Staple exists but cannot be read, its array closes and LongEdge disappears.
TEST_F(RuleTest, UnreadableConditionClosesTheArrayOnlyForKnownFeatures) {
    LoadArrays(
        "*ConstraintsArray: Known\n{\n"
        "    *Constraint: LIST(Duplex.LongEdge, DIMOUT, NONE)\n"
        "    *Constraint: LIST(Staple.None, NORMAL, NONE)\n"
        "}\n"
        "*ConstraintsArray: Unknown\n{\n"
        "    *Constraint: LIST(Duplex.ShortEdge, HIDE, NONE)\n"
        "    *Constraint: LIST(Finisher.Installed, NORMAL, NONE)\n"
        "}\n");
    EXPECT_EQ((Options{"LongEdge", "ShortEdge"}), OptionNames("Duplex"));
    mgr_.features["Staple"].readable = false;
    EXPECT_EQ((Options{"ShortEdge"}), OptionNames("Duplex"));
}

// A length condition counts characters of the current text. Six exceed the limit of 5, so Collate
// gets its state; the pending Memo has 4 and withdraws it.
TEST_F(RuleTest, TextLengthConditionGatesTheArray) {
    LoadArrays(
        "*ConstraintsArray: LongName\n{\n"
        "    *Constraint: LIST(JobName$>5, NORMAL, NONE)\n"
        "    *Constraint: LIST(Collate.On, MARKED, NONE)\n"
        "}\n");
    EXPECT_EQ((Options{"On"}), OptionNames("Collate"));  // "Report" has 6 characters
    view_.SetPending("JobName", "Memo");
    EXPECT_TRUE(OptionNames("Collate").empty());
}

TEST_F(RuleTest, EventEntriesActOnlyWhenAskedAboutTheirEvent) {
    LoadArrays(
        "*ConstraintsArray: Enforced\n{\n"
        "    *Constraint: LIST(Duplex.!LongEdge, SILENTCHANGE, Duplex.LongEdge)\n"
        "    *Constraint: LIST(AllProp:OPEN, SILENTCHANGE, Duplex.LongEdge)\n"
        "}\n");
    // The event entry is no condition of the other entry.
    CWhyCstInfo why = Why("Duplex", "None");
    // None satisfies the "not LongEdge" condition, so the array acts and offers LongEdge as the
    // fix. If the event entry were a gate, this question about Duplex could not get an answer.
    EXPECT_EQ(CAK_SILENTCHANGE, why.GetActionKind());
    EXPECT_EQ((Pairs{{"Duplex", "LongEdge"}}), KindRecords(why.GetSolutions()));

    CWhyCstInfo open = Why("AllProp", "OPEN");
    EXPECT_EQ(CAK_SILENTCHANGE, open.GetActionKind());
    EXPECT_EQ((Pairs{{"Duplex", "LongEdge"}}), KindRecords(open.GetSolutions()));
    // The first entry gives a trigger for the event (its condition feature's value).
    EXPECT_EQ((Pairs{{"Duplex", "None"}}), KindRecords(open.GetTriggers()));
    // The event name has to match as well: CLOSE finds no entry. Events have no options, so asking
    // for option states of AllProp gives an empty list.
    EXPECT_EQ(CAK_NORMAL, Why("AllProp", "CLOSE").GetActionKind());
    EXPECT_TRUE(OptionStates("AllProp").empty());
}

// Kind and message follow different rules in a why-answer: the kind rises to the strongest entry,
// while the message is overwritten by each acting entry in turn, even with an empty name.
// Solutions are appended in entry order, each with the kind of its own entry.
TEST_F(RuleTest, TwoActingEntriesGiveTheStrongerKindAndTheLaterMessage) {
    LoadArrays(
        "*ConstraintsArray: Twice\n{\n"
        "    *Constraint: LIST(Duplex.LongEdge, DIMOUT, Staple.None, MSG_First)\n"
        "    *Constraint: LIST(Duplex.LIST(LongEdge,ShortEdge), CHANGE, Collate.On, MSG_Second)\n"
        "    *Constraint: LIST(Duplex.LongEdge, MARKED, NONE)\n"
        "}\n");
    // The handler tests a change with the value under test set as pending value.
    view_.SetPending("Duplex", "LongEdge");
    CWhyCstInfo why = Why("Duplex", "LongEdge");
    EXPECT_EQ(CAK_DIMOUT, why.GetActionKind());  // MARKED never raises it
    EXPECT_EQ("", why.GetMessageName());         // the last acting entry has no message name
    EXPECT_EQ((Pairs{{"Staple", "None"}, {"Collate", "On"}}), KindRecords(why.GetSolutions()));
    EXPECT_EQ(CAK_DIMOUT, why.GetSolutions()[0].kind);
    EXPECT_EQ(CAK_CHANGE, why.GetSolutions()[1].kind);

    // The new rules replace the old ones, but the pending LongEdge set above stays in effect for
    // this second half.
    LoadArrays(
        "*ConstraintsArray: TwoMessages\n{\n"
        "    *Constraint: LIST(Duplex.LongEdge, HIDE, NONE, MSG_First)\n"
        "    *Constraint: LIST(Duplex.LongEdge, SILENTCHANGE, NONE, MSG_Second)\n"
        "}\n");
    why = Why("Duplex", "LongEdge");
    EXPECT_EQ(CAK_HIDE, why.GetActionKind());
    // HIDE comes from the first entry and the message from the second, so the two need not belong
    // together in a why-answer.
    EXPECT_EQ("MSG_Second", why.GetMessageName());

    // Option states keep the strongest kind with its message.
    const auto states = OptionStates("Duplex");
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ(CAK_HIDE, states[0].kind);
    // Option states pair the two instead: the weaker SILENTCHANGE changes neither the kind nor the
    // message recorded with HIDE.
    EXPECT_EQ("MSG_First", states[0].message);
}

// Feature states come from entries that name a feature without an option. Such an entry still
// waits for the other conditions of its array, while one that stands alone in its array applies at
// once, even with kind NORMAL.
TEST_F(RuleTest, WholeFeatureEntriesGiveFeatureStates) {
    LoadArrays(
        "*ConstraintsArray: NoStaple\n{\n"
        "    *Constraint: LIST(Staple, DIMOUT, NONE)\n"
        "    *Constraint: LIST(Duplex.ShortEdge, NORMAL, NONE)\n"
        "}\n"
        "*ConstraintsArray: Marker\n{\n"
        "    *Constraint: LIST(Collate, NORMAL, NONE)\n"
        "}\n");
    CCstFeaturesInfo features;
    for (auto& array : arrays_) array->CollectFeatures(0, 0, features);
    // Duplex is None at this point, so the ShortEdge condition keeps the Staple entry out.
    ASSERT_EQ(1u, features.GetList().size());  // only the unconditional one
    EXPECT_EQ("Collate", features.GetList()[0].feature);
    EXPECT_EQ(CAK_NORMAL, features.GetList()[0].kind);

    mgr_.Set("Duplex", "ShortEdge");
    // The collected list grows across calls, so it is emptied before the second pass. Staple then
    // comes first because its array is first in the text.
    features.Clear();
    for (auto& array : arrays_) array->CollectFeatures(0, 0, features);
    ASSERT_EQ(2u, features.GetList().size());
    EXPECT_EQ("Staple", features.GetList()[0].feature);
    EXPECT_EQ(CAK_DIMOUT, features.GetList()[0].kind);
    // A whole-feature entry is never a condition of the others, and never acts on an option.
    EXPECT_EQ(CAK_NORMAL, Why("Staple", "TopLeft").GetActionKind());
}

// The array is built once and asked twice with different settings. The differing answers show that
// these values are worked out at each query, not stored when the entry is parsed.
TEST_F(RuleTest, SolutionValuesReadWhenReported) {
    description_ = KwCstTest::DescriptionFromText(
        "*ConstraintMacro: CM_Tray\n{\n    *Switch: Duplex\n    {\n        *Case: LongEdge\n        {\n"
        "            *Return: LIST(A3, Letter)\n        }\n    }\n}\n"
        "*ConstraintsArray: Values\n{\n"
        "    *Constraint: LIST(Collate.On, CHANGE, LIST(OutputPaperSize.CURRENT_PAPERSIZE,"
        "PaperSize.CURRENT_OUTPUTPAPERSIZE,PaperSize.@CM_Tray,Staple.TopLeft))\n"
        "}\n");
    access_ = std::make_unique<CDXDAccess>(description_.get());
    std::list<DXDNODE> nodes;
    access_->EnumChildNodesList(nullptr, "*ConstraintsArray:", nodes);
    arrays_.emplace_back(CConstraintsArray::Create(access_.get(), &view_, &nodes.front()));

    mgr_.Set("PaperSize", "A4");
    mgr_.Set("OutputPaperSize", "Letter");
    view_.SetPending("PaperSize", "A3");  // pending first
    mgr_.Set("Duplex", "None");           // the macro yields nothing: that solution is skipped
    // CURRENT_PAPERSIZE gives the pending A3 over the committed A4, and CURRENT_OUTPUTPAPERSIZE
    // gives Letter. With Duplex at None the macro has neither a matching case nor a return of its
    // own, so three of the four solutions remain.
    EXPECT_EQ((Pairs{{"OutputPaperSize", "A3"}, {"PaperSize", "Letter"}, {"Staple", "TopLeft"}}),
              KindRecords(Why("Collate", "On").GetSolutions()));

    mgr_.Set("Duplex", "LongEdge");  // first option the macro yields
    mgr_.features["OutputPaperSize"].readable = false;
    // Now the macro returns A3 and Letter, of which the first is used. OutputPaperSize can no
    // longer be read, so the solution that copies its value is dropped; the PaperSize A3 seen here
    // is the macro's.
    EXPECT_EQ((Pairs{{"OutputPaperSize", "A3"}, {"PaperSize", "A3"}, {"Staple", "TopLeft"}}),
              KindRecords(Why("Collate", "On").GetSolutions()));
}

// The map turns tracing on: while the view has one, the switches a macro reads are copied into the
// why-answer. Duplex is None, so the macro skips its case and returns A4, which matches the size
// asked about.
TEST_F(RuleTest, TracingQueryCopiesMacroSwitchesForEachEntry) {
    LoadArrays(
        "*ConstraintMacro: CM_Sizes\n{\n    *Switch: Duplex\n    {\n        *Case: LongEdge\n        {\n"
        "            *Return: A3\n        }\n    }\n    *Return: A4\n}\n"
        "*ConstraintsArray: Traced\n{\n"
        "    *Constraint: LIST(PaperSize.@CM_Sizes, NOTALLOW, NONE)\n"
        "    *Constraint: LIST(Staple.None, NORMAL, NONE)\n"
        "    *Constraint: LIST(AllProp:OPEN, SILENTCHANGE, Staple.None)\n"
        "}\n");
    CMacroSwitchMap map;
    view_.SetMacroSwitchMap(&map);
    CWhyCstInfo why = Why("PaperSize", "A4");
    // The map is a local of this test, so the view must let go of it before it is destroyed. It
    // also prepares the last check, which expects no records.
    view_.SetMacroSwitchMap(nullptr);
    EXPECT_EQ(CAK_NOTALLOW, why.GetActionKind());
    // Recorded once per entry that is no event entry (the NORMAL one included).
    EXPECT_EQ((Pairs{{"Duplex", "None"}, {"Duplex", "None"}}), KindRecords(why.GetMacroSwitches()));
    // Each copy carries the kind of the entry it was recorded for, which is how two otherwise
    // equal records differ.
    EXPECT_EQ(CAK_NOTALLOW, why.GetMacroSwitches()[0].kind);
    EXPECT_EQ(CAK_NORMAL, why.GetMacroSwitches()[1].kind);

    // Without the map nothing is recorded.
    EXPECT_TRUE(Why("PaperSize", "A4").GetMacroSwitches().empty());
}

// The limit is computed from another feature's current setting. For A4 the short edge is 210000,
// so A3 at 297000 and Letter at 215900 are wider, and A4 itself is not. With Letter pending the
// limit becomes 215900 and A3 alone exceeds it. SameAsPaperSize stays out because of the suffix.
TEST_F(RuleTest, PaperDimensionConditionWithExpressionFollowsThePaperSize) {
    LoadArrays(
        "*ConstraintsArray: Fit\n{\n"
        "    *Constraint: LIST(OutputPaperSize_NotSameAsPaperSize^>WIDTH?(SHORTEDGE(PaperSize)), CHANGE, "
        "LIST(FitToNewPage.On))\n"
        "}\n");
    mgr_.Set("PaperSize", "A4");  // sizes wider than 210 mm
    EXPECT_EQ((Options{"A3", "Letter"}), OptionNames("OutputPaperSize"));
    CWhyCstInfo why = Why("OutputPaperSize", "Letter");
    EXPECT_EQ(CAK_CHANGE, why.GetActionKind());
    EXPECT_EQ((Pairs{{"FitToNewPage", "On"}}), KindRecords(why.GetSolutions()));
    EXPECT_EQ(CAK_NORMAL, Why("OutputPaperSize", "A4").GetActionKind());
    view_.SetPending("PaperSize", "Letter");  // now wider than 215.9 mm
    EXPECT_EQ((Options{"A3"}), OptionNames("OutputPaperSize"));
    EXPECT_EQ(CAK_NORMAL, Why("OutputPaperSize", "Letter").GetActionKind());
}

// Malformed entries and targets are kept without effect; none may stop the engine.
TEST_F(RuleTest, MalformedEntriesNeverBreakTheEngine) {
    // The texts cover unbalanced parentheses, empty parts, operators without operands, incomplete
    // ranges, a number too large for an integer, a zero ratio and a division by zero. When the
    // parser learns a new form, its broken variants belong here.
    const char* const texts[] = {
        "(",
        "()",
        ")",
        "LIST(",
        "LIST()",
        "LIST(,,,)",
        "LIST(Duplex.,DIMOUT,NONE)",
        "LIST(Duplex.(((,DIMOUT,NONE)",
        "LIST(Duplex.))),DIMOUT,LIST(",
        "LIST(Duplex.LIST(,HIDE,LIST(Staple.)",
        "LIST(Duplex.!,HIDE,LIST(.,.,))",
        "LIST(Duplex.+-*,HIDE,NONE)",
        "LIST(Duplex.!(,HIDE,NONE)",
        "LIST(Duplex.A+(B-(C*D)),HIDE,NONE)",
        "LIST(Duplex.@,HIDE,Staple.@)",
        "LIST(Duplex.@CM_None,HIDE,Staple.@CM_None)",
        "LIST(Copies#RANGE(,HIDE,NONE)",
        "LIST(Copies#RANGE(5),HIDE,NONE)",
        "LIST(Copies#>,HIDE,NONE)",
        "LIST(JobName$>,HIDE,NONE)",
        "LIST(JobName$<=99999999999999999999,HIDE,NONE)",
        "LIST(PaperSize^>(,HIDE,NONE)",
        "LIST(PaperSize^RANGE(1,2,HIDE,NONE)",
        "LIST(PaperSize^>RATIO(0),HIDE,NONE)",
        "LIST(PaperSize^>WIDTH?(SHORTEDGE(PaperSize,HIDE,NONE)",
        "LIST(PaperSize^>WIDTH?(SHORTEDGE(LONGEDGE(SHORTEDGE()))),HIDE,NONE)",
        "LIST(PaperSize^>WIDTH?(SHORTEDGE(Nothing)/0),HIDE,NONE)",
        "LIST(AllProp:,SILENTCHANGE,LIST(,))",
        "LIST(Duplex&,MARKED,NONE)",
    };
    // The texts go into one array, so a broken entry also has to leave its neighbours usable as
    // conditions during the same query.
    std::string all;
    for (const char* text : texts) {
        all += std::string("    *Constraint: ") + text + "\n";
    }
    LoadArrays("*ConstraintsArray: Broken\n{\n" + all + "}\n");
    // Unbalanced parentheses inside the entries must not keep the reader from finding the end of
    // the block.
    ASSERT_EQ(1u, arrays_.size());
    // Answers are not checked here; the test passes when each query returns. The seven names
    // include an empty one, and the six values include an empty one and a number, so the text,
    // numeric and event targets are reached too.
    for (const char* feature : {"Duplex", "Copies", "JobName", "PaperSize", "AllProp", "Staple", ""}) {
        for (const char* value : {"None", "LongEdge", "", "A4", "OPEN", "7"}) {
            Why(feature, value);
        }
        OptionStates(feature);
    }
    CCstFeaturesInfo features;
    arrays_[0]->CollectFeatures(0, 0, features);
    // Each text also on its own, as the reader could have joined lines of unbalanced texts.
    for (const char* text : texts) {
        auto entry = Parse(text);
        for (const char* value : {"None", "", "A4", "7"}) {
            // Asks each entry about its own feature, whatever survived of the name, so the
            // question is not turned away by a name mismatch.
            entry->IsOptionConstrained(entry->GetFeature(), value);
        }
        entry->IsTextConstrained(entry->GetFeature(), u"text");
        CCstOptionsInfo options;
        entry->CollectConstrainedOptions(options);
        CWhyCstInfo why;
        entry->AddTriggerTo(why);
        entry->AddWhyInfoTo(why);
    }
}

// ---- the sample device's rules ----

// The rule nodes are the ones the description access lists by value, in description order (an
// entry repeated in the text is kept once).
TEST_F(RuleTest, RuleNodesAreTheNodesTheAccessListsByValue) {
    LoadArrays(
        "*ConstraintsArray: Same\n{\n    *Constraint: LIST(Collate.On, CHANGE, Staple.TopLeft)\n"
        "    *Constraint: LIST(Copies, NORMAL)\n    *Constraint: LIST(Collate.On, CHANGE, Staple.TopLeft)\n}\n"
        "*ConstraintsArray: Other\n{\n    *Constraint: LIST(Duplex.None, NOTALLOW)\n}\n");
    // Nodes are compared by their index in the description, which shows that both ways of listing
    // find the same nodes and not just nodes with equal text.
    auto indexes = [](const auto& nodes) {
        std::vector<DWORD> out;
        for (const DXDNODE& node : nodes) out.push_back(node.index);
        return out;
    };
    std::list<DXDNODE> listed;
    access_->EnumChildNodesList(nullptr, "*ConstraintsArray:", listed);
    std::vector<DXDNODE> arrays;
    // A null parent means the top level of the description, and an array node as parent lists the
    // entries inside it.
    EnumRuleNodes(access_.get(), nullptr, "*ConstraintsArray:", arrays);
    EXPECT_EQ(indexes(arrays), indexes(listed));
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_NE(arrays[1].index, arrays[0].index);

    std::list<DXDNODE> listedEntries;
    access_->EnumChildNodesList(&arrays[0], "*Constraint:", listedEntries);
    std::vector<DXDNODE> entries;
    EnumRuleNodes(access_.get(), &arrays[0], "*Constraint:", entries);
    EXPECT_EQ(indexes(entries), indexes(listedEntries));
    // The third entry repeats the first one word for word, so two nodes remain of three.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[1].index, entries[0].index);

    std::vector<DXDNODE> none;
    // A keyword that does not occur gives an empty list, so callers need no separate test for it.
    EnumRuleNodes(access_.get(), nullptr, "*ForcedConstraintsArray:", none);
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(arrays_.size(), 2u);
    EXPECT_EQ(arrays_[0]->GetEntries().size(), 2u);
    // This entry has no solutions part, yet it is kept at its position in the array. It names a
    // whole feature, so it is no condition either, and the Collate entry can still act below.
    EXPECT_EQ(arrays_[0]->GetEntries()[1]->GetFeature(), "Copies");
    mgr_.Set("Collate", "On");
    EXPECT_EQ(Why("Collate", "On").GetActionKind(), CAK_CHANGE);
}

// Runs the rule text that belongs to the sample device against a model with the sample's own
// features. A change to the rule text or to the option names here can therefore break these tests.
class SampleRulesTest : public RuleTest {
protected:
    // The base settings come first and are then overwritten: Duplex and PaperSize are added again
    // with the sample's names and sizes, while Staple, for instance, is kept from the base.
    // StapleInMenu and FinisherType are not in the model.
    void SetUp() override {
        RuleTest::SetUp();
        // The sample's own option names.
        mgr_.Add("Duplex", {"None", "DuplexLongEdge", "DuplexShortEdge"}).attributes["*FactoryDefault:"] = {
            "DuplexLongEdge"};
        mgr_.Add("OutputColor", {"Color", "Gray"});
        mgr_.Add("InputSlot", {"Auto", "Tray1", "Tray2", "Tray3"});
        mgr_.Add("SortMode", {"Off", "Sort", "Group"});
        mgr_.Add("CopyCount", {"1"});
        mgr_.Add("PaperSize", {"A4", "Letter", "Legal", "Tabloid"});
        auto& paper = mgr_.features["PaperSize"];
        paper.optionAttributes["A4"]["PaperDimension"] = {"210000", "297000"};
        paper.optionAttributes["Letter"]["PaperDimension"] = {"215900", "279400"};
        paper.optionAttributes["Legal"]["PaperDimension"] = {"215900", "355600"};
        paper.optionAttributes["Tabloid"]["PaperDimension"] = {"279400", "431800"};
        // The policy and the staple unit have to be in place before LoadArrays, which parses the
        // entries and so settles what DIMOUTNOTALLOW means.
        mgr_.globals["*DimoutNotAllowPolicy:"] = "NOTALLOW";
        mgr_.globals["*StapleUnit:"] = "SU2";
        text_ = KwTest::ReadHostFile(KwTest::ModelPath("KW-MF4500/kwmf4500_rules.dxdt"));
        // Without this check an unreadable rule file would give no arrays, and tests that expect
        // no constraint would pass for the wrong reason.
        ASSERT_FALSE(text_.empty());
        LoadArrays(text_);
    }

    std::string text_;
};

// Guards both directions: no entry of the sample may fail to parse, and the sample must go on
// using each form listed below, so that it stays a usable example of the rule language.
TEST_F(SampleRulesTest, EveryEntryParsesAndEveryFormIsUsed) {
    std::set<int> targetKinds;
    std::set<int> actions;
    size_t entries = 0;
    for (const char* keyword : {"*ConstraintsArray:", "*ForcedConstraintsArray:"}) {
        std::list<DXDNODE> arrays;
        access_->EnumChildNodesList(nullptr, keyword, arrays);
        EXPECT_FALSE(arrays.empty()) << keyword;
        for (const DXDNODE& array : arrays) {
            std::list<DXDNODE> children;
            access_->EnumChildNodesList(&array, "*Constraint:", children);
            for (const DXDNODE& child : children) {
                // Entries are loaded directly from their nodes, not taken from arrays_, because
                // arrays_ holds the ordinary arrays while the forced ones have to be covered too.
                CConstraint entry(&view_, access_.get());
                std::string text;
                access_->GetNodeValue(&child, text);
                // The text is read beforehand just to name the failing entry in the message.
                EXPECT_TRUE(entry.Load(&child)) << text;
                targetKinds.insert(entry.GetTargetKind());
                actions.insert(entry.GetActionKind());
                if (entry.GetTargetKind() == CTK_OPTION) {
                    const CTarget* target = entry.GetTarget();
                    // Logic and macro targets both report CTK_OPTION, so the dynamic type tells
                    // them apart. 100 and 101 are markers of this test, chosen outside the range
                    // of real target kinds.
                    if (dynamic_cast<const CTarget_Logic*>(target)) targetKinds.insert(100);
                    if (dynamic_cast<const CTarget_Macro*>(target)) targetKinds.insert(101);
                }
                ++entries;
            }
        }
    }
    EXPECT_GT(entries, 20u);
    // Whole feature, option, committed value, text length, number, paper size, logic, macro.
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5, 100, 101}), targetKinds);
    // NORMAL to HIDE, DIMOUTNOTALLOW giving NOTALLOW under the model's policy; but no CHECKED,
    // which would refuse the option it marks without a word.
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10}), actions);
}

// Unstapled, long-edge duplex is free. With DualLeft set, the same question gives a refusal that
// names Staple as its trigger.
TEST_F(SampleRulesTest, DuplexIsRefusedWhileStapled) {
    EXPECT_EQ(CAK_NORMAL, Why("Duplex", "DuplexLongEdge").GetActionKind());
    mgr_.Set("Staple", "DualLeft");
    CWhyCstInfo why = Why("Duplex", "DuplexLongEdge");
    EXPECT_EQ(CAK_NOTALLOW, why.GetActionKind());
    EXPECT_EQ("MSG_DuplexStaple", why.GetMessageName());
    EXPECT_EQ((Pairs{{"Staple", "DualLeft"}}), KindRecords(why.GetTriggers()));


    // Top-left stapling: long edge is marked, but refused as every stapled duplex is (with its
    // message: a mark never raises the kind); short edge is dimmed-but-refused, which this
    // model's policy makes NOTALLOW, with the later message.
    mgr_.Set("Staple", "TopLeft");
    const auto states = OptionStates("Duplex");
    ASSERT_EQ(2u, states.size());
    EXPECT_EQ("DuplexLongEdge", states[0].option);
    EXPECT_EQ(CAK_NOTALLOW, states[0].kind);
    EXPECT_EQ("DuplexShortEdge", states[1].option);
    EXPECT_EQ(CAK_NOTALLOW, states[1].kind);
    // With the short edge pending, its own entry takes part as well, and since the later message
    // wins in a why-answer, the text is the one about the short edge instead of the general one.
    view_.SetPending("Duplex", "DuplexShortEdge");
    why = Why("Duplex", "DuplexShortEdge");
    EXPECT_EQ(CAK_NOTALLOW, why.GetActionKind());
    EXPECT_EQ("MSG_ShortEdgeStaple", why.GetMessageName());
}

// Each step changes one setting that the macro looks at and then reads which trays are refused.
// The macro returns the trays that can staple, so the lists checked here are the opposite set.
TEST_F(SampleRulesTest, StapleTraysFollowTheMacro) {
    mgr_.Set("Staple", "TopLeft");
    // One-sided: the fixed trays can staple, the fourth tray cannot.
    EXPECT_EQ((Options{"Tray3"}), OptionNames("InputSlot"));
    // Two-sided colour: only the automatic tray (the macro's own return).
    mgr_.Set("Duplex", "DuplexLongEdge");
    EXPECT_EQ((Options{"Tray1", "Tray2", "Tray3"}), OptionNames("InputSlot"));
    // Two-sided mono: the first tray as well.
    mgr_.Set("OutputColor", "Gray");
    EXPECT_EQ((Options{"Tray2", "Tray3"}), OptionNames("InputSlot"));
    // A model that names its finisher type leaves the E_FAIL case: the automatic tray only.
    mgr_.Add("FinisherType", {"Inner"});
    EXPECT_EQ((Options{"Tray1", "Tray2", "Tray3"}), OptionNames("InputSlot"));
}

// Evaluates the macros directly, without a rule around them. Removing the staple unit from the
// model takes DualLeft out of the positions and leaves None and TopLeft.
TEST_F(SampleRulesTest, MacrosOfTheSample) {
    Options list;
    EXPECT_TRUE(EvaluateConstraintMacro(description_.get(), &mgr_, "@CM_Staple_Positions", "Staple", list));
    EXPECT_EQ((Options{"None", "TopLeft", "DualLeft"}), list);
    mgr_.globals.erase("*StapleUnit:");
    // Emptied before each call so that options left from the previous macro cannot make the next
    // comparison pass.
    list.clear();
    EXPECT_TRUE(EvaluateConstraintMacro(description_.get(), &mgr_, "@CM_Staple_Positions", "Staple", list));
    EXPECT_EQ((Options{"None", "TopLeft"}), list);
    list.clear();
    EXPECT_TRUE(
        EvaluateConstraintMacro(description_.get(), &mgr_, "@CM_PaperSize_CanStapleLongEdge", "PaperSize", list));
    // Tabloid is the one size of the model that the macro leaves out.
    EXPECT_EQ((Options{"A4", "Letter", "Legal"}), list);
}

TEST_F(SampleRulesTest, StateRulesOfTheSample) {
    // Wide paper hides the second staple position.
    mgr_.Set("PaperSize", "Tabloid");
    // The list's other options only take the finishing menu's choice along (a silent change);
    // the menu's choice that stands for the second position is hidden with it.
    auto held = [&](const std::string& feature) {
        // Keeps option and kind together, so a wrong kind fails the comparison as well as a wrong
        // option.
        Pairs kinds;
        for (const auto& record : OptionStates(feature)) {
            // Silent changes are left out, so the comparisons below see the options that are
            // actually restricted.
            if (record.kind != CAK_SILENTCHANGE) kinds.push_back({record.option, std::to_string(record.kind)});
        }
        return kinds;
    };
    const std::string hide = std::to_string(CAK_HIDE);
    EXPECT_EQ((Pairs{{"DualLeft", hide}}), held("Staple"));
    EXPECT_EQ((Pairs{{"Staple2", hide}}), held("StapleInMenu"));
    // Grouped jobs dim stapling as a whole, in the list and in the menu.
    CCstFeaturesInfo features;
    for (auto& array : arrays_) array->CollectFeatures(0, 0, features);
    // SortMode is still Off, so no whole-feature rule applies. The empty list is then used again
    // for the second pass without being cleared.
    EXPECT_TRUE(features.GetList().empty());
    mgr_.Set("SortMode", "Group");
    for (auto& array : arrays_) array->CollectFeatures(0, 0, features);
    ASSERT_EQ(2u, features.GetList().size());
    EXPECT_EQ("Staple", features.GetList()[0].feature);
    EXPECT_EQ(CAK_DIMOUT, features.GetList()[0].kind);
    EXPECT_EQ("StapleInMenu", features.GetList()[1].feature);
    EXPECT_EQ(CAK_DIMOUT, features.GetList()[1].kind);
    // Mono copies of more sets than one are unstapled silently.
    mgr_.Set("CopyCount", "3");
    // The answer depends on both settings: the copy count is read from the model, while Gray is
    // the value being asked about.
    CWhyCstInfo why = Why("OutputColor", "Gray");
    EXPECT_EQ(CAK_SILENTCHANGE, why.GetActionKind());
    EXPECT_EQ((Pairs{{"Staple", "None"}}), KindRecords(why.GetSolutions()));
    // Leaving one-sided printing on Letter paper from another tray than the automatic one:
    // change the tray and keep the paper.
    mgr_.Set("PaperSize", "Letter");
    mgr_.Set("InputSlot", "Tray2");
    view_.SetPending("Duplex", "DuplexLongEdge");
    why = Why("Duplex", "DuplexLongEdge");
    EXPECT_EQ(CAK_CHANGE, why.GetActionKind());
    // The second fix repeats the paper that is already set. It is part of the answer all the same,
    // because the rule states that the paper is to be kept.
    EXPECT_EQ((Pairs{{"InputSlot", "Auto"}, {"PaperSize", "Letter"}}), KindRecords(why.GetSolutions()));
    // On the automatic tray already, the fixes it would offer are the current values: no question.
    mgr_.Set("InputSlot", "Auto");
    // Tests for the absence of CHANGE and not for NORMAL, which leaves room for other rules of the
    // sample to act on the same change.
    EXPECT_NE(CAK_CHANGE, Why("Duplex", "DuplexLongEdge").GetActionKind());
    mgr_.Set("InputSlot", "Tray2");
    // Long job names mark mono and show colour.
    view_.SetPending("JobName", "A job name longer than thirty-one characters");
    // The order is that of the rules, with Gray added before Color, and not the order in which the
    // model lists the options.
    EXPECT_EQ((Options{"Gray", "Color"}), OptionNames("OutputColor"));
}

// Loads the forced arrays in place of the ordinary ones, so the states seen here come from them
// alone. Nothing is hidden with stapling and sorting off; after Staple is TopLeft and SortMode is
// Group, Gray is hidden and Color is left out of the list.
TEST_F(SampleRulesTest, ForcedArrayHidesMonoForStapledSavedJobs) {
    LoadArrays(text_, "*ForcedConstraintsArray:");
    ASSERT_EQ(1u, arrays_.size());
    EXPECT_TRUE(OptionStates("OutputColor").empty());
    mgr_.Set("Staple", "TopLeft");
    mgr_.Set("SortMode", "Group");
    const auto states = OptionStates("OutputColor");
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ("Gray", states[0].option);
    EXPECT_EQ(CAK_HIDE, states[0].kind);
}

}  // namespace
