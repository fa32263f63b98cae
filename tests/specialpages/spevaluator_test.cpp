/*
 * Runs CSPConstraintEvaluator over special pages and checks which constraint flags end up "True"
 * in a fake data manager. The fixture supplies what the evaluator reads: flags and print settings
 * in dm.values, capability lists in dm.macros, and size macros parsed from text behind dm.model.
 * Hold puts the pages into list 0 of the special pages registry, then Evaluate builds an
 * evaluator, runs it and collects the true flags. Lists and settings have to be in place before
 * the evaluator is built, and the registry is shared by the tests, so it is emptied after each
 * one. The later tests call the list lookups, the size macros and the term parser directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "../constraints/cstfixture.h"
#include "spfixture.h"
#include "specialpages/spevaluator.h"

namespace {

using namespace Kwpf;
using namespace KwSpTest;
using Flags = std::set<std::string>;

// The paper the capability lists of the test accept: sizes A4 and A3, types Plain and Thick;
// the lists tested for membership hold Tabloid or Tab1 only.
std::map<std::string, std::vector<std::string>> GoodLists() {
    std::map<std::string, std::vector<std::string>> lists;
    for (const SPCapabilityList& list : CSPConstraintEvaluator::CapabilityLists()) {
        // The feature of each list decides whether it holds sizes or types, so a list added to
        // CapabilityLists gets good paper here without a change to this function.
        const bool size = std::string(list.feature) == "PaperSize";
        lists[list.name] = size ? std::vector<std::string>{"A4", "A3"} : std::vector<std::string>{"Plain", "Thick"};
    }
    // Being in one of these lists is what raises a flag, so they must not hold the default Plain.
    // Tab1 is absent from the lists filled above, so a page with Tab1 fails those and matches
    // these.
    for (const char* name : {"@CM_SPPaperSize_CanSelectBy_SPPaperType_Tab", "@CM_SPPaperSize_CanSelectBy_SPPaperType_OHP",
                             "@CM_SPPaperSize_CanSelectBy_SPPaperType_ExceptThickType", "@CM_PaperType_Cannot_Invert",
                             "@CM_PaperType_PrePrinted",
                             "@CM_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto"}) {
        lists[name] = {"Tab1"};
    }
    // Tabloid plays the same part for sizes: it is missing from the ordinary size lists and
    // present in the two tested for membership.
    lists["@CM_PaperSize_Cannot_Invert"] = {"Tabloid"};
    lists["@CM_PaperSize_Big"] = {"Tabloid"};
    lists["@CM_PaperSize_Small"] = {"A4", "A3"};
    return lists;
}

// This helper takes width before length, but the constructor wants length before width, so the two
// are swapped in the call. Keep that in mind when adding arguments; both are plain ints and the
// compiler accepts either order.
std::unique_ptr<CSPElement> Cover(SPKind kind, const std::string& options, const std::string& printing,
                                  const std::string& size = "A4", const std::string& type = "Plain",
                                  const std::string& tray = "Off", int width = 0, int length = 0) {
    return std::make_unique<CSP_CoverElement>(options, size, "White", type, printing, tray, "Millimeter", length,
                                              width, kind, SP_SELECT_NONE);
}
// The insert sits after page 2. Width and length are swapped for the constructor, as in Cover.
std::unique_ptr<CSPElement> SpevaluatorInsert(const std::string& size = "A4", const std::string& type = "Plain",
                                              const std::string& tray = "Off", int width = 0, int length = 0) {
    return std::make_unique<CSP_InsertElement>("After", size, "White", type, tray, "Millimeter", 1, 2, length, width,
                                               SP_SELECT_NONE);
}
// The exception covers pages 3 to 4, and width and length are swapped here as well.
std::unique_ptr<CSPElement> SpevaluatorException(const std::string& size = "A4", const std::string& type = "Plain",
                                                 const std::string& duplex = "None", int width = 0, int length = 0) {
    return std::make_unique<CSP_ExceptionElement>(size, "White", type, "Millimeter", length, width, duplex, 3, 4,
                                                  SP_SELECT_NONE);
}

// Expected for a cover whatever its options, printing, paper or tray; each cover case in the table
// starts from this set.
const Flags kCoverAlways = {"SP_CNST_7031", "SP_CNST_8975", "SP_CNST_6551", "SP_CNST_6548", "SP_CNST_6553",
                            "SP_CNST_7017"};
// Added for the cover options "FrontOnly" and "None"; a cover with "Both" must not raise them.
const Flags kCoverNotBoth = {"SP_CNST_6614", "SP_CNST_6615", "SP_CNST_6616"};
// SP_CNST_7031 is also in the cover and exception sets, so it says only that some special page
// exists, not which kind.
const Flags kInsertAlways = {"SP_CNST_7031", "SP_CNST_6558", "SP_CNST_6566", "SP_CNST_6569", "SP_CNST_6574",
                             "SP_CNST_6577", "SP_CNST_6580", "SP_CNST_6972"};
const Flags kExceptionAlways = {"SP_CNST_7031", "SP_CNST_6589", "SP_CNST_6586", "SP_CNST_6595", "SP_CNST_6598",
                                "SP_CNST_6601", "SP_CNST_6604", "SP_CNST_7019"};

// Takes the left set by value, so the constants stay unchanged when the expected sets are built
// from them. A flag found in both operands appears once in the result.
Flags operator+(Flags a, const Flags& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// The size windows of the custom sizes: staple 1 depends on the stapling, staple 2 has two
// terms, staple 4 one.
const char kSizeMacros[] =
    "*ConstraintMacro: CM_PaperSize_Custom_CanSelectWhen_Staple1\n"
    "{\n"
    "    *Switch: Staple\n"
    "    {\n"
    "        *Case: TopLeft\n"
    "        {\n"
    "            *Return: \"^(100000,100000,200000,200000)-\"\n"
    "        }\n"
    "    }\n"
    "    *Switch: Duplex\n"
    "    {\n"
    "        *Case: None\n"
    "        {\n"
    "            *Return: \"^(100000,148000,297000,432000)-\"\n"
    "        }\n"
    "        *Case: LongEdge\n"
    "        {\n"
    "            *Switch: OutputColor\n"
    "            {\n"
    "                *Case: Mono\n"
    "                {\n"
    "                    *Return: \"^(50000,50000,60000,60000)-\"\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "    *Return: \"^(1000,1000,900000,900000)-\"\n"
    "}\n"
    "*ConstraintMacro: CM_PaperSize_Custom_CanSelectWhen_Staple2\n"
    "{\n"
    "    *Return: \"^(100000,148000,297000,432000)^>WIDTH(250000)^>LENGTH(400000)-\"\n"
    "}\n"
    "*ConstraintMacro: CM_PaperSize_Custom_CanSelectWhen_Staple4\n"
    "{\n"
    "    *Return: \"^(100000,148000,297000,432000)^>WIDTH(250000)-\"\n"
    "}\n"
    "*ConstraintMacro: CM_PaperSize_Custom_CanInvert\n"
    "{\n"
    "    *Return: \"^(100000,100000,297000,432000)-\"\n"
    "}\n"
    "*ConstraintMacro: CM_NoReturn\n"
    "{\n"
    "    *Switch: Duplex\n"
    "    {\n"
    "        *Case: ShortEdge\n"
    "        {\n"
    "            *Return: \"^(1,1,900000,900000)-\"\n"
    "        }\n"
    "    }\n"
    "}\n"
    "*ConstraintMacro: CM_GreaterOrEqual\n"
    "{\n"
    "    *Return: \"^(100000,100000,400000,400000)^>=WIDTH(297000)^>=LENGTH(100000)-\"\n"
    "}\n"
    "*ConstraintMacro: CM_Greater\n"
    "{\n"
    "    *Return: \"^(100000,100000,400000,400000)^>WIDTH(297000)^>=LENGTH(100000)-\"\n"
    "}\n"
    "*ConstraintMacro: CM_AtMost\n"
    "{\n"
    "    *Return: \"^(100000,100000,400000,400000)^<=WIDTH(150000)^<LENGTH(200000)\"\n"
    "}\n";

// Gives the evaluator access to the macros parsed from kSizeMacros. It only passes on a pointer
// that SetUp fills in; the fixture's description_ owns the object.
class SizeMacroModel : public KwCstTest::FakeModelMgr {
public:
    CDeviceDescription_PlugIn* GetDeviceDescription() override { return description; }
};

class SPEvaluatorTest : public KwTest::MachineTest {
public:  // the tables of cases set the fixture up
    // Also called by hand at the start of each table case, so it must restore what a case may
    // change in the flags, settings and lists. It leaves dm.states alone: a feature state set by
    // one case still holds for the cases after it, which matters for the order of the table.
    void SetUp() override {
        // Each flag needs an entry of its own, because the evaluator passes over flags that have
        // no value.
        for (const char* flag : CSPConstraintEvaluator::FlagNames()) dm.values[flag] = "False";
        // The Staple switch in kSizeMacros has no case for DualLeft, so with these settings the
        // Duplex switch decides and "None" gives the window 100000 to 297000 by 148000 to 432000.
        dm.values["Staple"] = "DualLeft";
        dm.values["Duplex"] = "None";
        dm.values["OutputColor"] = "Mono";
        dm.macros = GoodLists();
        // On a repeated call this frees the previous description, so the model's pointer has to be
        // set again right after it.
        description_ = KwCstTest::DescriptionFromText(kSizeMacros);
        model_.description = description_.get();
        dm.model = &model_;
    }
    // List 0 lives in the registry and not in the fixture, so pages left in it would be evaluated
    // by the next test.
    void TearDown() override { List0().Clear(); }

    // Returns the registry's own list by reference; what is added through it is what the evaluator
    // sees. The result is dereferenced unchecked, so list 0 has to exist.
    static CSP_ListViewDisplayInfo& List0() {
        const int32_t key = 0;
        return *GetSpecialPagesList(GetSpecialPagesRegistry(), &key);
    }
    // Replaces the pages instead of adding to them and moves their ownership into the registry. A
    // caller that needs the same pages again has to build them anew.
    void Hold(std::vector<std::unique_ptr<CSPElement>> elements) {
        List0().Clear();
        for (auto& e : elements) List0().Elements().push_back(std::move(e));
    }
    // Looks at dm.values as a whole, not only at the flag names. The print settings stay out of
    // the result because none of their values is "True".
    Flags TrueFlags() const {
        Flags flags;
        for (const auto& [name, value] : dm.values) {
            if (value == "True") flags.insert(name);
        }
        return flags;
    }
    // A new evaluator for each run makes sure that it works from the lists and settings as they
    // are now.
    Flags Evaluate() {
        CSPConstraintEvaluator evaluator(&dm);
        evaluator.Evaluate();
        return TrueFlags();
    }
    // Tests one size against one macro without going through the page list. SP_CNST_6663 is merely
    // the place where the answer lands, so any macro can be tried with it. It is reset first,
    // since a "True" from an earlier size would otherwise be read as the answer for this one.
    bool CustomSizeForbidden(const char* macro, int width, int length) {
        dm.values["SP_CNST_6663"] = "False";
        CSPConstraintEvaluator evaluator(&dm);
        auto element = SpevaluatorException("SpecifySize", "Plain", "None", width, length);
        evaluator.CheckCustomSize(element.get(), "SP_CNST_6663", macro);
        return dm.values["SP_CNST_6663"] == "True";
    }

    SpDataMgr dm;
    // Owner of the parsed macros; model_ holds a plain pointer to the same object.
    std::unique_ptr<CDeviceDescription_PlugIn> description_;
    SizeMacroModel model_;
};

// One row of the flag table. The pages are given as a function because unique_ptr cannot be copied
// into a table and because the registry takes them over, so they are made when the row runs.
struct EvalCase {
    const char* what;
    std::function<void(SPEvaluatorTest&)> lists;  // changes to the capability lists
    std::function<std::vector<std::unique_ptr<CSPElement>>()> elements;
    // The complete set of true flags: a flag too many fails the row just as a missing one does.
    Flags expected;
};

// A braced list would have to copy the unique_ptr, which is not possible, so the vector is filled
// by a move.
std::vector<std::unique_ptr<CSPElement>> One(std::unique_ptr<CSPElement> e) {
    std::vector<std::unique_ptr<CSPElement>> list;
    list.push_back(std::move(e));
    return list;
}

// Declared ahead of its definition because the lambdas in the table below call it.
void Without(SPEvaluatorTest& t, const char* list, const std::string& option);

// Each row starts from lists that accept A4 and Plain, changes as little as possible and names
// each flag that should follow. A difference between two rows therefore shows what a single list,
// option or kind of page contributes.
TEST_F(SPEvaluatorTest, FlagsOfElementListsAndCapabilities) {
    auto none = [](SPEvaluatorTest&) {};
    // The last row shows how the two kinds of size test divide the work. "SpecifySize" is in none
    // of the capability lists, so the list rules raise their flags. The staple windows are judged
    // by the numbers instead: 2100 x 2970 becomes 210000 x 297000, inside 100000 to 297000 by
    // 148000 to 432000, so SP_CNST_6663 and SP_CNST_6666 are not expected.
    const EvalCase cases[] = {
        {"no special pages", none, [] { return std::vector<std::unique_ptr<CSPElement>>(); }, {}},
        {"a front cover whatever its paper", none,
         [] { return One(Cover(SP_KIND_FRONT_COVER, "Both", "Blank")); }, kCoverAlways + Flags{"SP_CNST_6618_COVER"}},
        {"a cover of its own, printed", none,
         [] { return One(Cover(SP_KIND_BACK_COVER, "FrontOnly", "Printed")); },
         kCoverAlways + kCoverNotBoth + Flags{"SP_CNST_6618_COVER", "SP_CNST_6618_OPTION", "SP_CNST_SC16251"}},
        {"no cover option, printed on the front", none,
         [] { return One(Cover(SP_KIND_FRONT_COVER, "None", "Front")); },
         kCoverAlways + kCoverNotBoth + Flags{"SP_CNST_7915"}},
        {"an insert on good paper", none, [] { return One(SpevaluatorInsert()); }, kInsertAlways},
        {"an exception on good paper", none, [] { return One(SpevaluatorException()); }, kExceptionAlways},
        {"a two-sided short-edge exception", none,
         [] { return One(SpevaluatorException("A4", "Plain", "DuplexShortEdge")); }, kExceptionAlways + Flags{"SP_CNST_8980"}},
        {"punch type: cover", [](auto& t) { Without(t, "@CM_PaperType_CanSelectWhen_Punch", "Plain"); },
         [] { return One(Cover(SP_KIND_FRONT_COVER, "Both", "Blank")); },
         kCoverAlways + Flags{"SP_CNST_6618_COVER", "SP_CNST_6624"}},
        {"punch type: insert", [](auto& t) { Without(t, "@CM_PaperType_CanSelectWhen_Punch", "Plain"); },
         [] { return One(SpevaluatorInsert()); }, kInsertAlways + Flags{"SP_CNST_6644"}},
        {"punch type: insert from the inserter", [](auto& t) { Without(t, "@CM_PaperType_CanSelectWhen_Punch", "Plain"); },
         [] { return One(SpevaluatorInsert("A4", "Plain", "On")); },
         kInsertAlways + Flags{"SP_CNST_6868", "SP_CNST_9040", "SP_CNST_7645"}},
        {"punch type: exception", [](auto& t) { Without(t, "@CM_PaperType_CanSelectWhen_Punch", "Plain"); },
         [] { return One(SpevaluatorException()); }, kExceptionAlways + Flags{"SP_CNST_6681"}},
        {"an empty capability list rejects every paper of its not-in tests",
         [](auto& t) { t.dm.macros["@CM_PaperType_CanSelectWhen_Staple"].clear(); },
         [] { return One(SpevaluatorException()); }, kExceptionAlways + Flags{"SP_CNST_6664"}},
        {"a list the description lacks is an empty list",
         [](auto& t) { t.dm.macros.erase("@CM_PaperType_CanSelectWhen_Staple"); }, [] { return One(SpevaluatorException()); },
         kExceptionAlways + Flags{"SP_CNST_6664"}},
        {"two-hole punch size of a blank cover: both orientations refused",
         [](auto& t) {
             // With A4 gone from both orientations the cover gets five two-hole flags. In the next
             // row the insert loses only the LEF list and gets just two, because a rule that
             // accepts either orientation is still met by the SEF list.
             Without(t, "@CM_PaperSize_CanSelectWhen_LEF_PunchHole2", "A4");
             Without(t, "@CM_PaperSize_CanSelectWhen_SEF_PunchHole2", "A4");
         },
         [] { return One(Cover(SP_KIND_FRONT_COVER, "Both", "Blank")); },
         kCoverAlways + Flags{"SP_CNST_6618_COVER", "SP_CNST_6700_2HOLES", "SP_CNST_6626_2HOLES",
                              "SP_CNST_7108_2HOLES", "SP_CNST_6697_2HOLES", "SP_CNST_7109_2HOLES"}},
        {"two-hole punch size: one orientation is enough for the either-way rules",
         [](auto& t) { Without(t, "@CM_PaperSize_CanSelectWhen_LEF_PunchHole2", "A4"); },
         [] { return One(SpevaluatorInsert()); }, kInsertAlways + Flags{"SP_CNST_6646_2HOLES", "SP_CNST_7110_2HOLES"}},
        {"the output-method lists of a cover: HCStack tests the None list",
         [](auto& t) {
             // These two removals are the only change to the lists, so the four output-method
             // flags expected here, two of them for HCSTACK and one for MAILBIN, come from the
             // None and HCStack lists alone.
             Without(t, "@CM_PaperType_CanOutput_OutputMethod_None", "Plain");
             Without(t, "@CM_PaperType_CanOutput_OutputMethod_HCStack", "Plain");
         },
         [] { return One(Cover(SP_KIND_FRONT_COVER, "Both", "Printed")); },
         kCoverAlways + Flags{"SP_CNST_6618_COVER", "SP_CNST_6618_OPTION", "SP_CNST_7181_NONE",
                              "SP_CNST_7181_HCSTACK", "SP_CNST_7181_MAILBIN", "SP_CNST_6726_HCSTACK"}},
        {"a type outside the half-sheet Z-fold list fails every output method",
         [](auto& t) { Without(t, "@CM_PaperType_CanSelectWhen_ZFoldHalfSheet", "Plain"); },
         [] { return One(SpevaluatorInsert()); },
         kInsertAlways + Flags{"SP_CNST_7185_NONE", "SP_CNST_7185_TOP", "SP_CNST_7185_LARGESTACK",
                               "SP_CNST_7185_FACEUP", "SP_CNST_7185_FACEDOWN", "SP_CNST_7185_HCSTACK",
                               "SP_CNST_7185_MAILBIN"}},
        {"pre-printed paper on a cover printed on both sides", none,
         [] { return One(Cover(SP_KIND_FRONT_COVER, "Both", "Both", "A4", "Tab1")); },
         kCoverAlways + Flags{"SP_CNST_6618_COVER", "SP_CNST_6618_PAPERTYPE", "SP_CNST_PaperType_PrePrinted",
                              "SP_CNST_PaperType_CannotInvert",
                              "SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto",
                              "SP_CNST_7965_7966_7967_7968_INDEX1_2", "SP_CNST_7965_7966_7967_7968_OHPSHEET",
                              "SP_CNST_7965_7966_7967_7968_EXCEPTTHICKTYPE", "SP_CNST_6624", "SP_CNST_6704",
                              "SP_CNST_6731_Z_FOLD", "SP_CNST_6731_THREE_FOLD", "SP_CNST_6731_TWO_FOLD",
                              "SP_CNST_6731_TWO_FOLD_MULTI", "SP_CNST_6726_FACEUP", "SP_CNST_6726_TOP",
                              "SP_CNST_6726_LARGESTACK", "SP_CNST_6726_HCSTACK", "SP_CNST_6726_FACEDOWN",
                              "SP_CNST_6726_MAILBIN", "SP_CNST_7079", "SP_CNST_7078", "SP_CNST_7181_NONE",
                              "SP_CNST_7181_TOP", "SP_CNST_7181_LARGESTACK", "SP_CNST_7181_FACEUP",
                              "SP_CNST_7181_FACEDOWN", "SP_CNST_7181_HCSTACK", "SP_CNST_7181_MAILBIN",
                              "SP_CNST_8904", "SP_CNST_9008"}},
        {"thin paper and a size that cannot be inverted", none,
         [] { return One(SpevaluatorException("Tabloid", "Thin")); },
         kExceptionAlways +
             Flags{"SP_CNST_6624_6644_6681_THIN_PAPER", "SP_CNST_PaperSize_CannotInvert", "SP_CNST_6664",
                   "SP_CNST_6681", "SP_CNST_6693_Z_FOLD", "SP_CNST_6693_THREE_FOLD", "SP_CNST_6693_TWO_FOLD",
                   "SP_CNST_6693_TWO_FOLD_MULTI", "SP_CNST_6695_Z_FOLD", "SP_CNST_6695_THREE_FOLD",
                   "SP_CNST_6695_TWO_FOLD", "SP_CNST_6695_TWO_FOLD_MULTI", "SP_CNST_6661", "SP_CNST_6662",
                   "SP_CNST_6663", "SP_CNST_6665", "SP_CNST_6666", "SP_CNST_6667", "SP_CNST_6668", "SP_CNST_6669",
                   "SP_CNST_6670", "SP_CNST_6683_2HOLES", "SP_CNST_6683_3HOLES", "SP_CNST_6683_4HOLES",
                   "SP_CNST_6683_COIL", "SP_CNST_7112_2HOLES", "SP_CNST_7112_3HOLES", "SP_CNST_7112_4HOLES",
                   "SP_CNST_7112_COIL", "SP_CNST_6685_2HOLES", "SP_CNST_6685_3HOLES", "SP_CNST_6685_4HOLES",
                   "SP_CNST_6685_COIL", "SP_CNST_7113_2HOLES", "SP_CNST_7113_3HOLES", "SP_CNST_7113_4HOLES",
                   "SP_CNST_7113_COIL", "SP_CNST_6688_2HOLES", "SP_CNST_6688_3HOLES", "SP_CNST_6688_4HOLES",
                   "SP_CNST_6688_COIL", "SP_CNST_6689_FACEUP", "SP_CNST_6689_TOP", "SP_CNST_6689_LARGESTACK",
                   "SP_CNST_6689_HCSTACK", "SP_CNST_6689_FACEDOWN", "SP_CNST_6689_MAILBIN", "SP_CNST_6691_FACEUP",
                   "SP_CNST_6691_TOP", "SP_CNST_6691_LARGESTACK", "SP_CNST_6691_HCSTACK", "SP_CNST_6691_FACEDOWN",
                   "SP_CNST_6691_MAILBIN", "SP_CNST_7085", "SP_CNST_7087", "SP_CNST_7102", "SP_CNST_7103",
                   "SP_CNST_7104", "SP_CNST_7105", "SP_CNST_7106", "SP_CNST_7107", "SP_CNST_7081", "SP_CNST_7083",
                   "SP_CNST_7183_NONE", "SP_CNST_7183_TOP", "SP_CNST_7183_LARGESTACK", "SP_CNST_7183_FACEUP",
                   "SP_CNST_7183_FACEDOWN", "SP_CNST_7183_HCSTACK", "SP_CNST_7183_MAILBIN", "SP_CNST_8906",
                   "SP_CNST_9008"}},
        {"the inserter: hidden inserter feature sets no 6868",
         [](auto& t) { t.dm.states["SPTray8Inserter"] = CAK_HIDE; },
         [] { return One(Cover(SP_KIND_FRONT_COVER, "Both", "Blank", "A4", "Plain", "On")); },
         kCoverAlways + Flags{"SP_CNST_6618_COVER", "SP_CNST_9040", "SP_CNST_7645"}},
        {"a custom size inside the staple windows", none,
         [] { return One(SpevaluatorException("SpecifySize", "Plain", "None", 2100, 2970)); },
         kExceptionAlways + Flags{"SP_CNST_6689_FACEUP", "SP_CNST_6689_TOP", "SP_CNST_6689_LARGESTACK",
                                  "SP_CNST_6689_HCSTACK", "SP_CNST_6689_FACEDOWN", "SP_CNST_6689_MAILBIN",
                                  "SP_CNST_6661", "SP_CNST_6665", "SP_CNST_7104", "SP_CNST_7105",
                                  "SP_CNST_6683_2HOLES", "SP_CNST_6683_3HOLES", "SP_CNST_6683_4HOLES",
                                  "SP_CNST_6683_COIL", "SP_CNST_7112_2HOLES", "SP_CNST_7112_3HOLES",
                                  "SP_CNST_7112_4HOLES", "SP_CNST_7112_COIL", "SP_CNST_6685_2HOLES",
                                  "SP_CNST_6685_3HOLES", "SP_CNST_6685_4HOLES", "SP_CNST_6685_COIL",
                                  "SP_CNST_7113_2HOLES", "SP_CNST_7113_3HOLES", "SP_CNST_7113_4HOLES",
                                  "SP_CNST_7113_COIL", "SP_CNST_6688_2HOLES", "SP_CNST_6688_3HOLES",
                                  "SP_CNST_6688_4HOLES", "SP_CNST_6688_COIL", "SP_CNST_6693_Z_FOLD",
                                  "SP_CNST_6693_THREE_FOLD", "SP_CNST_6693_TWO_FOLD", "SP_CNST_6693_TWO_FOLD_MULTI",
                                  "SP_CNST_7087", "SP_CNST_7081", "SP_CNST_6851", "SP_CNST_6852"}},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the row's own changes, because it replaces dm.macros and would wipe
        // them out.
        SetUp();
        c.lists(*this);
        Hold(c.elements());
        EXPECT_EQ(Evaluate(), c.expected);
    }
}

// Removing "Plain" from a type list leaves "Thick", so the list is still filled but now rejects
// the default paper. An option that is not in the list changes nothing, and a name not yet in
// dm.macros is created as an empty list.
void Without(SPEvaluatorTest& t, const char* list, const std::string& option) {
    auto& options = t.dm.macros[list];
    options.erase(std::remove(options.begin(), options.end(), option), options.end());
}

// Guards against a page that passes a rule writing "False" over the "True" of a page that failed
// it.
TEST_F(SPEvaluatorTest, FlagsSetByOnePageStayWhateverTheOrder) {
    // A fixed size in the "cannot invert" list, a custom size outside the staple windows and one
    // inside every window, in both orders: the flags end "True" whenever one page fails.
    for (bool customLast : {true, false}) {
        SetUp();
        std::vector<std::unique_ptr<CSPElement>> list;
        list.push_back(SpevaluatorException("SpecifySize", "Plain", "None", 900, 900));  // too small for staple 1
        // Tabloid is what raises the "cannot invert" flag here; the two custom sizes do not.
        list.push_back(SpevaluatorException("Tabloid", "Plain"));
        // In the first round this passing page comes last, the position in which it could wipe out
        // the flags of the pages before it.
        list.push_back(SpevaluatorException("SpecifySize", "Plain", "None", 2100, 2970));  // inside every window
        // The reversed order puts the passing page first and the one that is too small last.
        if (!customLast) std::reverse(list.begin(), list.end());
        Hold(std::move(list));
        const Flags flags = Evaluate();
        EXPECT_TRUE(flags.count("SP_CNST_6663")) << customLast;
        EXPECT_TRUE(flags.count("SP_CNST_6666")) << customLast;
        EXPECT_TRUE(flags.count("SP_CNST_PaperSize_CannotInvert")) << customLast;
    }
}

TEST_F(SPEvaluatorTest, ResetAndTheStepsAfterTheLastElement) {
    // With each flag "True" beforehand, the exact comparison below also proves that Evaluate
    // clears the flags no page raises.
    for (const char* flag : CSPConstraintEvaluator::FlagNames()) dm.values[flag] = "True";
    std::vector<std::unique_ptr<CSPElement>> list;
    list.push_back(SpevaluatorException());
    // The tray "On" accounts for the three inserter flags; the paper itself is good, so nothing
    // else is added.
    list.push_back(SpevaluatorInsert("A4", "Plain", "On"));
    Hold(std::move(list));
    const Flags flags = Evaluate();
    const Flags inserter = {"SP_CNST_6868", "SP_CNST_9040", "SP_CNST_7645"};
    EXPECT_EQ(flags, kInsertAlways + kExceptionAlways + inserter);
    // Each mirror reads as its source.
    const std::pair<const char*, const char*> mirrors[] = {{"SP_CNST_6646_COIL", "SP_CNST_7110_COIL"},
                                                           {"SP_CNST_6648_2HOLES", "SP_CNST_7111_2HOLES"},
                                                           {"SP_CNST_6683_3HOLES", "SP_CNST_7112_3HOLES"},
                                                           {"SP_CNST_6697_4HOLES", "SP_CNST_7109_4HOLES"}};
    // The table rows above show such pairs being raised together, for example SP_CNST_6646_2HOLES
    // with SP_CNST_7110_2HOLES. A change to a source has to reach its mirror too.
    for (const auto& [source, mirror] : mirrors) EXPECT_EQ(dm.values[mirror], dm.values[source]) << mirror;
    // A flag the description does not define is skipped without harm.
    dm.values.erase("SP_CNST_6589");
    // The same two pages are still held, and an exception normally raises both SP_CNST_6589 and
    // SP_CNST_6586. Without an entry for the first, the second is not raised either, so it depends
    // on the first being defined.
    EXPECT_EQ(Evaluate().count("SP_CNST_6586"), 0u);
    // A null element changes nothing.
    CSPConstraintEvaluator evaluator(&dm);
    // The run above left flags at "True". They have to be cleared first, or the empty result would
    // not show that the null element added nothing.
    evaluator.ResetFlags();
    evaluator.RunElementRules(nullptr);
    EXPECT_TRUE(TrueFlags().empty());
}

TEST_F(SPEvaluatorTest, CapabilityListsAndLookups) {
    EXPECT_EQ(CSPConstraintEvaluator::FlagNames().size(), 250u);
    const auto& names = CSPConstraintEvaluator::FlagNames();
    // Turning the names into a set removes repeats, so the same count again means that no flag is
    // listed twice. Both numbers change when a flag is added.
    EXPECT_EQ(Flags(names.begin(), names.end()).size(), 250u);
    dm.macros = {{"@CM_PaperSize_Small", {"A5", "A6"}}};
    CSPConstraintEvaluator evaluator(&dm);
    // Only one list is defined in dm.macros, yet there are 52 entries: the evaluator keeps one for
    // each list it knows, whether or not the description has it.
    EXPECT_EQ(evaluator.GetLists().size(), 52u);
    EXPECT_TRUE(evaluator.IsInList("@CM_PaperSize_Small", "A6"));
    EXPECT_FALSE(evaluator.IsInList("@CM_PaperSize_Small", "A4"));
    EXPECT_TRUE(evaluator.IsNotInList("@CM_PaperSize_Small", "A4"));
    EXPECT_FALSE(evaluator.IsInList("@cm_papersize_small", "A6"));  // names compare with their case
    // IsNotInList is not simply the opposite of IsInList. For a name the evaluator does not know,
    // both answer false and no rule fires, whereas a known but empty list, checked below, rejects
    // each option.
    EXPECT_FALSE(evaluator.IsNotInList("@CM_Unknown", "A4"));
    // A macro the description lacks is an empty list.
    EXPECT_TRUE(evaluator.GetLists().at("@CM_PaperSize_Big").empty());
    EXPECT_FALSE(evaluator.IsInList("@CM_PaperSize_Big", "A4"));
    EXPECT_TRUE(evaluator.IsNotInList("@CM_PaperSize_Big", "A4"));
}

// One size tried against one macro. The macro name carries a leading "@" here, while the text in
// kSizeMacros defines it without one.
struct SizeCase {
    const char* macro;
    int width;   // tenths of a millimetre
    int length;
    // True when the size should be refused, which means that the flag reads "True" after the
    // check.
    bool forbidden;
};

// Sizes are scaled by 100 to the units of the macros, so 2970 meets the limit 297000 exactly and
// 2971 becomes 297100 and falls outside. A size inside the window can still be refused by the
// WIDTH and LENGTH terms that follow it.
TEST_F(SPEvaluatorTest, CustomSizeWindowsAndTerms) {
    // For Staple2, 2600 x 4100 gives 260000 > 250000 and 410000 > 400000, so it is refused, while
    // 3900 gives 390000 and the second term fails. For CM_AtMost, 1500 x 1999 meets both
    // "<=150000" and "<200000"; one step more in either dimension, 1501 or 2000, breaks a term and
    // the size is allowed. CM_NoReturn has a case for ShortEdge only, so with Duplex at "None" it
    // yields no window.
    const SizeCase cases[] = {
        // Staple 1: the Duplex switch decides (Staple has no case for DualLeft).
        {"@CM_PaperSize_Custom_CanSelectWhen_Staple1", 2100, 2970, false},
        {"@CM_PaperSize_Custom_CanSelectWhen_Staple1", 900, 2970, true},
        {"@CM_PaperSize_Custom_CanSelectWhen_Staple1", 2970, 4320, false},  // bounds belong to the window
        {"@CM_PaperSize_Custom_CanSelectWhen_Staple1", 2971, 2970, true},
        // Two terms: forbidden only when both hold.
        {"@CM_PaperSize_Custom_CanSelectWhen_Staple2", 2600, 4100, true},
        {"@CM_PaperSize_Custom_CanSelectWhen_Staple2", 2600, 3900, false},
        // One term alone never forbids.
        {"@CM_PaperSize_Custom_CanSelectWhen_Staple4", 2600, 4100, false},
        {"@CM_GreaterOrEqual", 2970, 2000, true},
        {"@CM_Greater", 2970, 2000, false},
        {"@CM_AtMost", 1500, 1999, true},
        {"@CM_AtMost", 1501, 1999, false},
        {"@CM_AtMost", 1500, 2000, false},
        {"@CM_PaperSize_Custom_CanInvert", 2100, 2970, false},
        // No window: every size with a width or length is outside.
        {"@CM_Missing", 2100, 2970, true},
        {"@CM_NoReturn", 2100, 2970, true},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(CustomSizeForbidden(c.macro, c.width, c.length), c.forbidden)
            << c.macro << " " << c.width << "x" << c.length;
    }
    // The custom-size test writes its "True" through the constraint engine.
    EXPECT_FALSE(dm.silentWrites.empty());
}

// Checks how a macro with several switches is walked: in order, with the first return reached
// giving the result. A switch without a matching case, or a matching case that ends without a
// return, lets the walk go on towards the return at the end of the macro.
TEST_F(SPEvaluatorTest, SwitchesChooseTheWindow) {
    struct Case {
        const char* staple;
        const char* duplex;
        const char* color;
        // The first four numbers are least width, least length, greatest width and greatest
        // length, in the order of the macro text. Only these are compared; the term limits and
        // operators after them just complete the initialiser.
        SPSizeLimits expected;
    };
    // In the fourth row Duplex matches LongEdge, but the OutputColor switch inside it knows only
    // Mono. "Color" therefore finds no return there and ends at the closing one, 1000 to 900000.
    const Case cases[] = {
        {"TopLeft", "None", "Mono", {100000, 100000, 200000, 200000, 0, 0, "", ""}},   // first switch decides
        {"DualLeft", "None", "Mono", {100000, 148000, 297000, 432000, 0, 0, "", ""}},  // the second one
        {"DualLeft", "LongEdge", "Mono", {50000, 50000, 60000, 60000, 0, 0, "", ""}},  // nested switch
        // A matching case that reaches no return: the macro's own return.
        {"DualLeft", "LongEdge", "Color", {1000, 1000, 900000, 900000, 0, 0, "", ""}},
        {"DualLeft", "ShortEdge", "Mono", {1000, 1000, 900000, 900000, 0, 0, "", ""}},
    };
    for (const Case& c : cases) {
        dm.values["Staple"] = c.staple;
        dm.values["Duplex"] = c.duplex;
        dm.values["OutputColor"] = c.color;
        // Built after the three settings are written, so that the switches are decided by this
        // row's values.
        CSPConstraintEvaluator evaluator(&dm);
        SPSizeLimits limits;
        evaluator.EvaluateSizeMacro("@CM_PaperSize_Custom_CanSelectWhen_Staple1", limits);
        EXPECT_EQ(limits.minWidth, c.expected.minWidth) << c.duplex << c.color;
        EXPECT_EQ(limits.minLength, c.expected.minLength);
        EXPECT_EQ(limits.maxWidth, c.expected.maxWidth);
        EXPECT_EQ(limits.maxLength, c.expected.maxLength);
    }
}

// The terms are parsed into one shared limits object, and each accepted term touches only its own
// dimension. That is why the width set first is still there after the length term and the two
// ignored ones.
TEST_F(SPEvaluatorTest, SizeTermsAndNumbers) {
    CSPConstraintEvaluator evaluator(&dm);
    SPSizeLimits limits;
    // The two-character operator has to be recognised as a whole; reading only ">" would turn
    // 297000 from an allowed match into a miss.
    evaluator.ParseSizeTerm(">=WIDTH(297000)", limits);
    evaluator.ParseSizeTerm("<LENGTH(12)", limits);
    evaluator.ParseSizeTerm("=WIDTH(5)", limits);      // no operator: ignored
    evaluator.ParseSizeTerm(">HEIGHT(5)", limits);     // neither dimension: ignored
    EXPECT_EQ(limits.widthLimit, 297000);
    EXPECT_EQ(limits.widthOperator, ">=");
    EXPECT_EQ(limits.lengthLimit, 12);
    EXPECT_EQ(limits.lengthOperator, "<");
    evaluator.ParseSizeTerm(">WIDTH(7)", limits);  // a later term replaces an earlier one
    EXPECT_EQ(limits.widthLimit, 7);
    EXPECT_EQ(limits.widthOperator, ">");
    // The number starts after the opening parenthesis; a leading blank is skipped and reading
    // stops at the first character that is not a digit. Without a parenthesis the result is 0.
    EXPECT_EQ(evaluator.ParseTermNumber(">WIDTH( 42x)"), 42);
    EXPECT_EQ(evaluator.ParseTermNumber(">WIDTH"), 0);
    EXPECT_TRUE(evaluator.CompareSizeTerm(">=", 5, 5));
    EXPECT_FALSE(evaluator.CompareSizeTerm(">", 5, 5));
    // The limit comes before the value: "<", 5, 4 asks whether 4 is below 5. Swapping the two
    // would reverse the result for unequal numbers.
    EXPECT_TRUE(evaluator.CompareSizeTerm("<", 5, 4));
}

}  // namespace
