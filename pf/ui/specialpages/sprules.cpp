// The special-page rules: the order in which they run for every element, and the rules whose
// flag and lists the order passes in. A rule looks at one element; when the element is of the
// rule's kind and the rule's flag still reads "False", the rule tests the element's paper and
// writes "True" when the paper is outside what the capability allows.
#include <array>

#include "model/cstresult.h"
#include "model/datamgr.h"
#include "specialpages/spelements.h"
#include "specialpages/spevaluator.h"
#include "specialpages/splistmodel.h"

namespace Kwpf {

namespace {

// Which elements a rule of the order concerns.
enum class SPGate : uint8_t {
    // Call() also stores this value, but the rules reached that way never consult the gate, so
    // there it restricts nothing.
    Any,
    Cover,
    CoverNotInserter,
    BlankCover,
    BlankCoverNotInserter,
    Insert,
    InsertNotInserter,
    Exception,
    FromInserter,         // a cover or insert fed from the inserter
    CoverNotBoth,         // a cover whose cover option is not "Both"
    CoverFrontOrBack,     // a cover printed on the front or the back only
    BackCoverNotBlank,
    ShortEdgeException,
};

// Front and back covers count alike here; the BackCoverNotBlank gate is the one place that tells
// them apart. This helper and those below dereference e at once, so each caller must have ruled
// out null before asking.
bool IsCover(const CSPElement* e) {
    return e->GetKind() == SP_KIND_FRONT_COVER || e->GetKind() == SP_KIND_BACK_COVER;
}
bool IsInsert(const CSPElement* e) { return e->GetKind() == SP_KIND_INSERT; }
bool IsException(const CSPElement* e) { return e->GetKind() == SP_KIND_EXCEPTION; }
// An exception is never fed from the inserter by this test, even if its tray reads "On". The
// comparison is exact, so any other tray text, an empty one included, means not from the inserter.
bool FromInserter(const CSPElement* e) { return (IsCover(e) || IsInsert(e)) && e->GetTray() == "On"; }
// False for inserts and exceptions as well as for printed covers. That is why a rule for printed
// covers has to ask IsCover() too: !IsBlankCover() alone would let inserts and exceptions through.
bool IsBlankCover(const CSPElement* e) { return IsCover(e) && e->GetPrintingOptions() == "Blank"; }

// Decides from the element alone; flags and paper lists play no part. For example, a front cover
// with tray "On" and printing option "Blank" passes Cover, BlankCover and FromInserter, but fails
// CoverNotInserter and BlankCoverNotInserter. The gate FromInserter and the helper of the same
// name do not clash because the enum is scoped.
bool Passes(SPGate gate, const CSPElement* e) {
    switch (gate) {
        case SPGate::Any: return true;
        case SPGate::Cover: return IsCover(e);
        case SPGate::CoverNotInserter: return IsCover(e) && !FromInserter(e);
        case SPGate::BlankCover: return IsBlankCover(e);
        case SPGate::BlankCoverNotInserter: return IsBlankCover(e) && !FromInserter(e);
        case SPGate::Insert: return IsInsert(e);
        case SPGate::InsertNotInserter: return IsInsert(e) && !FromInserter(e);
        case SPGate::Exception: return IsException(e);
        case SPGate::FromInserter: return FromInserter(e);
        // Tests the cover option, which is a separate setting from the printing option used by the
        // next gate. Any text but "Both" passes, an empty one included.
        case SPGate::CoverNotBoth: return IsCover(e) && e->GetCoverOptions() != "Both";
        case SPGate::CoverFrontOrBack:
            // "Both" and "Blank" are left out, so a two-sided or an unprinted cover does not pass.
            return IsCover(e) && (e->GetPrintingOptions() == "Front" || e->GetPrintingOptions() == "Back");
        // The kind is already fixed as a back cover, so !IsBlankCover() here can only mean that
        // the printing option is something other than "Blank".
        case SPGate::BackCoverNotBlank: return e->GetKind() == SP_KIND_BACK_COVER && !IsBlankCover(e);
        case SPGate::ShortEdgeException: return IsException(e) && e->GetExceptionDuplex() == "DuplexShortEdge";
    }
    // Reached only for a value outside the enum. Without a default label the compiler can warn
    // when a new gate has no case; until it gets one, that gate blocks its rule.
    return false;
}

// What a step does.
enum class SPRule : uint8_t {
    // Rules of the order itself, gated by the step's gate and by their flag reading "False".
    SizeNotIn,          // size not in list a
    TypeNotIn,          // type not in list a
    SizeInNeither,      // size in neither list a nor list b (both loaded)
    Always,             // no test
    AlwaysUnchecked,    // no test and no flag check
    GroupAlways,        // the first flag is read; it and the group are set
    GroupSizeInNeither, // as SizeInNeither, setting the group as well
    InserterShown,      // the inserter setting is not hidden
    CoverDuplex,        // the three flags of a two-sided cover
    // The rules that take their flag and lists from the step.
    InsertSizeByOrientation,
    // For this rule and its exception and cover counterparts, the second slot of the step holds
    // the custom-size macro, not a second list.
    InsertSizeInList,
    // Takes one list and no custom-size macro.
    InsertSizeInListOnly,
    InsertFoldSize,
    InsertFoldType,
    ExceptionFoldSize,
    ExceptionFoldType,
    // Looks at blank covers only, including those fed from the inserter, while the fold type rule
    // below looks at every cover.
    CoverFoldSize,
    CoverFoldType,
    ExceptionSizeInList,
    ExceptionSizeInListOnly,
    // Has no kind test of its own, so a step that names it directly runs for covers, inserts and
    // exceptions alike. The insert and cover variants narrow the kind first and then share its
    // code.
    SizeByOrientation,
    // Limited to blank covers that are not fed from the inserter, as is the list-only variant
    // below.
    CoverSizeInList,
    CoverSizeInListOnly,
    // Wider than the two rules above: it takes any cover, printed or blank, from the inserter or
    // not.
    CoverSizeByOrientation,
    // The three output method rules test two lists: the one in the step and kTypeZFoldHalfSheet,
    // which the rule reads by itself.
    CoverOutputMethodType,
    ExceptionOutputMethodType,
    InsertOutputMethodType,
    // From here down to PrePrinted the sense is reversed: a match with the list or name raises the
    // flag, where the earlier list rules raise it for paper that is missing from the list.
    PrintedCoverTypeInList,
    // The step's first slot holds the name of a paper type here, not the name of a list.
    ThinPaper,
    SizeCannotInvert,
    TypeInList,
    PrePrinted,
};

// Capability lists and size macros.
constexpr const char* kTypePunch = "@CM_PaperType_CanSelectWhen_Punch";
constexpr const char* kTypeCoilPunch = "@CM_PaperType_CanSelectWhen_CoilPunch";
constexpr const char* kTypeStaple = "@CM_PaperType_CanSelectWhen_Staple";
// Serves both the _Z_FOLD and the _THREE_FOLD type flags, so a change to this list moves both
// together. The size list kSizeCTriFold is shared in the same way.
constexpr const char* kTypeCTriFold = "@CM_PaperType_CanSelectWhen_FoldingType_CTriFold";
constexpr const char* kTypeBiFold = "@CM_PaperType_CanSelectWhen_FoldingType_BiFold";
// Used for the _TWO_FOLD_MULTI type flags. The matching size flags have no list of their own and
// test kSizeBiFold, the same list as plain _TWO_FOLD.
constexpr const char* kTypeFoldAndStaple = "@CM_PaperType_CanSelectWhen_FoldingType_FoldAndStaple";
// Does not appear in the step table; the CoverDuplex case in RunStep() reads it directly.
constexpr const char* kTypeDuplex = "@CM_PaperType_CanSelectWhen_Duplex";
// Stands behind the _NONE, _HCSTACK and _MAILBIN flags of the three output method groups, so those
// three flags of a group get the same test.
constexpr const char* kTypeOutNone = "@CM_PaperType_CanOutput_OutputMethod_None";
constexpr const char* kTypeOutTop = "@CM_PaperType_CanOutput_OutputMethod_Top";
constexpr const char* kTypeOutLargeStack = "@CM_PaperType_CanOutput_OutputMethod_LargeStack";
constexpr const char* kTypeOutHCStack = "@CM_PaperType_CanOutput_OutputMethod_HCStack";
constexpr const char* kTypeOutFaceUp = "@CM_PaperType_CanOutput_OutputMethod_FaceUp";
constexpr const char* kTypeOutFaceDown = "@CM_PaperType_CanOutput_OutputMethod_FaceDown";
constexpr const char* kTypeOutMailBin = "@CM_PaperType_CanOutput_OutputMethod_MailBin";
// Does not appear in the step table either. The three output method rules apply it in addition to
// the list their step passes in.
constexpr const char* kTypeZFoldHalfSheet = "@CM_PaperType_CanSelectWhen_ZFoldHalfSheet";
constexpr const char* kSizeOutTop = "@CM_PaperSize_CanOutput_OutputMethod_Top";
constexpr const char* kSizeOutLargeStack = "@CM_PaperSize_CanOutput_OutputMethod_LargeStack";
constexpr const char* kSizeOutHCStack = "@CM_PaperSize_CanOutput_OutputMethod_HCStack";
constexpr const char* kSizeOutFaceUp = "@CM_PaperSize_CanOutput_OutputMethod_FaceUp";
constexpr const char* kSizeOutFaceDown = "@CM_PaperSize_CanOutput_OutputMethod_FaceDown";
constexpr const char* kSizeOutMailBin = "@CM_PaperSize_CanOutput_OutputMethod_MailBin";
constexpr const char* kSizeCTriFold = "@CM_PaperSize_CanSelectWhen_FoldingType_CTriFold";
constexpr const char* kSizeBiFold = "@CM_PaperSize_CanSelectWhen_FoldingType_BiFold";
// Tested for exceptions and inserts; the table has no cover step that uses it.
constexpr const char* kSizeBooklet = "@CM_PaperSize_CanSelectWhen_BookletFinishing";
// The staple lists come in sets by count: the Lef and Sef lists and the Custom macro with the same
// digit belong together. An orientation step passes a whole set, for instance kLef2, kSef2 and
// kCustom2, and mixing digits would test one staple count against another's sizes.
constexpr const char* kLef1 = "@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple1";
constexpr const char* kSef1 = "@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple1";
constexpr const char* kLef2 = "@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple2";
constexpr const char* kSef2 = "@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple2";
constexpr const char* kLef4 = "@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple4";
constexpr const char* kSef4 = "@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple4";
// These three are macros, not size lists. They are handed over for the paper size "SpecifySize",
// which has no fixed name to look up.
constexpr const char* kCustom1 = "@CM_PaperSize_Custom_CanSelectWhen_Staple1";
constexpr const char* kCustom2 = "@CM_PaperSize_Custom_CanSelectWhen_Staple2";
constexpr const char* kCustom4 = "@CM_PaperSize_Custom_CanSelectWhen_Staple4";
// Used by the list-only rules of all three element kinds. The two longer variants below serve one
// cover step each, SP_CNST_6705 and SP_CNST_6701.
constexpr const char* kRearLef = "@CM_PaperSize_Can_LEF_Rear_Staple";
constexpr const char* kRearSef = "@CM_PaperSize_Can_SEF_Rear_Staple";
constexpr const char* kRearLefOnlySef = "@CM_PaperSize_Can_LEF_Rear_Staple_And_Only_SEF";
constexpr const char* kRearSefOnlyLef = "@CM_PaperSize_Can_SEF_Rear_Staple_And_Only_LEF";
// The hole lists are used in two ways: singly, where a size missing from that one list raises the
// flag, and in Lef and Sef pairs, where the size must be missing from both. Editing one list
// therefore changes both groups of flags.
constexpr const char* kLefHole2 = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole2";
constexpr const char* kLefHole3 = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole3";
constexpr const char* kLefHole4 = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole4";
constexpr const char* kLefCoil = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole_Coil";
constexpr const char* kSefHole2 = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole2";
constexpr const char* kSefHole3 = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole3";
constexpr const char* kSefHole4 = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole4";
constexpr const char* kSefCoil = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole_Coil";

}  // namespace

// One row of the order. It is defined here because it needs SPRule and SPGate, which exist only in
// this source file. The builders below fill it by position, so moving a member means changing all
// three of them.
struct CSPConstraintEvaluator::Step {
    SPRule rule;
    // Read only by the rules of the order itself. The rules that take their flag and lists from
    // the step make any kind test in their own function.
    SPGate gate;
    // Name of the option that holds the result, "False" until an element breaks the rule and
    // "True" afterwards. The names in the table are string literals, so the row can keep bare
    // pointers.
    const char* flag;
    // What a, b and c mean depends on the rule. For the orientation rules they are the Lef list,
    // the Sef list and the custom-size macro; for the rules with one list plus a macro, b is the
    // macro; for ThinPaper, a is a paper type.
    const char* a = nullptr;
    const char* b = nullptr;
    const char* c = nullptr;
    const char* mirror = nullptr;  // takes the flag's value after the step, for every element
    // Unused places stay null, and the loops that set the group skip them. The step for
    // SP_CNST_6551 names three further flags and leaves three places null, while the one for
    // SP_CNST_6589 fills all six.
    std::array<const char*, 6> group{};  // further flags set with the first one
};

namespace {

using Step = CSPConstraintEvaluator::Step;
using G = SPGate;
using R = SPRule;

// Rule of the order: gate, flag, lists.
constexpr Step On(R rule, G gate, const char* flag, const char* a = nullptr, const char* b = nullptr,
                  const char* mirror = nullptr) {
    // The third list is always null here, because no rule of the order itself uses one.
    return Step{rule, gate, flag, a, b, nullptr, mirror, {}};
}
// Rule with its flag and lists passed in.
constexpr Step Call(R rule, const char* flag, const char* a, const char* b = nullptr, const char* c = nullptr) {
    // The gate is a filler here: writing another one would not narrow the rule, as RunStep() does
    // not look at it for these rules. There is no mirror either, so a step that needs one has to
    // be built with On().
    return Step{rule, G::Any, flag, a, b, c, nullptr, {}};
}
constexpr Step Group(R rule, G gate, const char* flag, std::array<const char*, 6> group, const char* a = nullptr,
                     const char* b = nullptr) {
    // Only the first flag is ever read. The flags in the group follow it without being checked
    // themselves.
    return Step{rule, gate, flag, a, b, nullptr, nullptr, group};
}

// The 165 steps of one element, in evaluation order (step 162 is made by the evaluator).
const Step kSteps[] = {
    On(R::TypeNotIn, G::CoverNotInserter, "SP_CNST_6624", kTypePunch),
    On(R::SizeInNeither, G::BlankCoverNotInserter, "SP_CNST_6700_2HOLES", kLefHole2, kSefHole2),
    On(R::SizeInNeither, G::BlankCoverNotInserter, "SP_CNST_6700_3HOLES", kLefHole3, kSefHole3),
    On(R::SizeInNeither, G::BlankCoverNotInserter, "SP_CNST_6700_4HOLES", kLefHole4, kSefHole4),
    On(R::SizeInNeither, G::BlankCoverNotInserter, "SP_CNST_6700_COIL", kLefCoil, kSefCoil),
    On(R::TypeNotIn, G::Insert, "SP_CNST_6623", kTypeStaple),
    Call(R::InsertSizeByOrientation, "SP_CNST_6621", kLef2, kSef2, kCustom2),
    Call(R::InsertSizeByOrientation, "SP_CNST_6629", kLef1, kSef1, kCustom1),
    Call(R::InsertSizeByOrientation, "SP_CNST_6634", kLef4, kSef4, kCustom4),
    Call(R::InsertSizeInList, "SP_CNST_6627", kLef2, kCustom2),
    Call(R::InsertSizeInList, "SP_CNST_6628", kSef2, kCustom2),
    Call(R::InsertSizeInListOnly, "SP_CNST_6630", kRearLef),
    Call(R::InsertSizeInListOnly, "SP_CNST_6631", kRearSef),
    Call(R::InsertSizeInList, "SP_CNST_6632", kLef4, kCustom4),
    Call(R::InsertSizeInList, "SP_CNST_6633", kSef4, kCustom4),
    On(R::TypeNotIn, G::InsertNotInserter, "SP_CNST_6644", kTypePunch),
    On(R::SizeNotIn, G::InsertNotInserter, "SP_CNST_6646_2HOLES", kLefHole2, nullptr, "SP_CNST_7110_2HOLES"),
    On(R::SizeNotIn, G::InsertNotInserter, "SP_CNST_6646_3HOLES", kLefHole3, nullptr, "SP_CNST_7110_3HOLES"),
    On(R::SizeNotIn, G::InsertNotInserter, "SP_CNST_6646_4HOLES", kLefHole4, nullptr, "SP_CNST_7110_4HOLES"),
    On(R::SizeNotIn, G::InsertNotInserter, "SP_CNST_6646_COIL", kLefCoil, nullptr, "SP_CNST_7110_COIL"),
    On(R::SizeNotIn, G::InsertNotInserter, "SP_CNST_6648_2HOLES", kSefHole2, nullptr, "SP_CNST_7111_2HOLES"),
    On(R::SizeNotIn, G::InsertNotInserter, "SP_CNST_6648_3HOLES", kSefHole3, nullptr, "SP_CNST_7111_3HOLES"),
    On(R::SizeNotIn, G::InsertNotInserter, "SP_CNST_6648_4HOLES", kSefHole4, nullptr, "SP_CNST_7111_4HOLES"),
    On(R::SizeNotIn, G::InsertNotInserter, "SP_CNST_6648_COIL", kSefCoil, nullptr, "SP_CNST_7111_COIL"),
    On(R::SizeInNeither, G::Insert, "SP_CNST_6651_2HOLES", kLefHole2, kSefHole2),
    On(R::SizeInNeither, G::Insert, "SP_CNST_6651_3HOLES", kLefHole3, kSefHole3),
    On(R::SizeInNeither, G::Insert, "SP_CNST_6651_4HOLES", kLefHole4, kSefHole4),
    On(R::SizeInNeither, G::Insert, "SP_CNST_6651_COIL", kLefCoil, kSefCoil),
    On(R::InserterShown, G::FromInserter, "SP_CNST_6868"),
    Group(R::GroupAlways, G::Exception, "SP_CNST_6589",
          {"SP_CNST_6586", "SP_CNST_6595", "SP_CNST_6598", "SP_CNST_6601", "SP_CNST_6604", "SP_CNST_7019"}),
    Group(R::GroupAlways, G::Cover, "SP_CNST_6551", {"SP_CNST_6548", "SP_CNST_6553", "SP_CNST_7017"}),
    Group(R::GroupAlways, G::CoverNotBoth, "SP_CNST_6614", {"SP_CNST_6615", "SP_CNST_6616"}),
    On(R::CoverDuplex, G::Cover, "SP_CNST_6618_OPTION"),
    Group(R::GroupAlways, G::Insert, "SP_CNST_6558",
          {"SP_CNST_6566", "SP_CNST_6569", "SP_CNST_6574", "SP_CNST_6577", "SP_CNST_6580", "SP_CNST_6972"}),
    Call(R::InsertFoldSize, "SP_CNST_6657_Z_FOLD", kSizeCTriFold),
    Call(R::InsertFoldSize, "SP_CNST_6657_THREE_FOLD", kSizeCTriFold),
    Call(R::InsertFoldSize, "SP_CNST_6657_TWO_FOLD", kSizeBiFold),
    Call(R::InsertFoldSize, "SP_CNST_6657_TWO_FOLD_MULTI", kSizeBiFold),
    Call(R::InsertFoldType, "SP_CNST_6659_Z_FOLD", kTypeCTriFold),
    Call(R::InsertFoldType, "SP_CNST_6659_THREE_FOLD", kTypeCTriFold),
    Call(R::InsertFoldType, "SP_CNST_6659_TWO_FOLD", kTypeBiFold),
    Call(R::InsertFoldType, "SP_CNST_6659_TWO_FOLD_MULTI", kTypeFoldAndStaple),
    Call(R::ExceptionFoldSize, "SP_CNST_6693_Z_FOLD", kSizeCTriFold),
    Call(R::ExceptionFoldSize, "SP_CNST_6693_THREE_FOLD", kSizeCTriFold),
    Call(R::ExceptionFoldSize, "SP_CNST_6693_TWO_FOLD", kSizeBiFold),
    Call(R::ExceptionFoldSize, "SP_CNST_6693_TWO_FOLD_MULTI", kSizeBiFold),
    Call(R::ExceptionFoldType, "SP_CNST_6695_Z_FOLD", kTypeCTriFold),
    Call(R::ExceptionFoldType, "SP_CNST_6695_THREE_FOLD", kTypeCTriFold),
    Call(R::ExceptionFoldType, "SP_CNST_6695_TWO_FOLD", kTypeBiFold),
    Call(R::ExceptionFoldType, "SP_CNST_6695_TWO_FOLD_MULTI", kTypeFoldAndStaple),
    Call(R::CoverFoldSize, "SP_CNST_6729_Z_FOLD", kSizeCTriFold),
    Call(R::CoverFoldSize, "SP_CNST_6729_THREE_FOLD", kSizeCTriFold),
    Call(R::CoverFoldSize, "SP_CNST_6729_TWO_FOLD", kSizeBiFold),
    Call(R::CoverFoldSize, "SP_CNST_6729_TWO_FOLD_MULTI", kSizeBiFold),
    Call(R::CoverFoldType, "SP_CNST_6731_Z_FOLD", kTypeCTriFold),
    Call(R::CoverFoldType, "SP_CNST_6731_THREE_FOLD", kTypeCTriFold),
    Call(R::CoverFoldType, "SP_CNST_6731_TWO_FOLD", kTypeBiFold),
    Call(R::CoverFoldType, "SP_CNST_6731_TWO_FOLD_MULTI", kTypeFoldAndStaple),
    On(R::TypeNotIn, G::Exception, "SP_CNST_6664", kTypeStaple),
    On(R::TypeNotIn, G::Exception, "SP_CNST_6681", kTypePunch),
    On(R::TypeNotIn, G::Cover, "SP_CNST_6704", kTypeStaple),
    Call(R::ExceptionSizeInListOnly, "SP_CNST_6661", kRearSef),
    Call(R::ExceptionSizeInList, "SP_CNST_6662", kSef2, kCustom2),
    Call(R::SizeByOrientation, "SP_CNST_6663", kLef1, kSef1, kCustom1),
    Call(R::ExceptionSizeInListOnly, "SP_CNST_6665", kRearLef),
    Call(R::SizeByOrientation, "SP_CNST_6666", kLef2, kSef2, kCustom2),
    Call(R::ExceptionSizeInList, "SP_CNST_6667", kLef2, kCustom2),
    Call(R::SizeByOrientation, "SP_CNST_6668", kLef4, kSef4, kCustom4),
    Call(R::ExceptionSizeInList, "SP_CNST_6669", kLef4, kCustom4),
    Call(R::ExceptionSizeInList, "SP_CNST_6670", kSef4, kCustom4),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6683_2HOLES", kLefHole2, nullptr, "SP_CNST_7112_2HOLES"),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6683_3HOLES", kLefHole3, nullptr, "SP_CNST_7112_3HOLES"),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6683_4HOLES", kLefHole4, nullptr, "SP_CNST_7112_4HOLES"),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6683_COIL", kLefCoil, nullptr, "SP_CNST_7112_COIL"),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6685_2HOLES", kSefHole2, nullptr, "SP_CNST_7113_2HOLES"),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6685_3HOLES", kSefHole3, nullptr, "SP_CNST_7113_3HOLES"),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6685_4HOLES", kSefHole4, nullptr, "SP_CNST_7113_4HOLES"),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6685_COIL", kSefCoil, nullptr, "SP_CNST_7113_COIL"),
    On(R::SizeInNeither, G::Exception, "SP_CNST_6688_2HOLES", kLefHole2, kSefHole2),
    On(R::SizeInNeither, G::Exception, "SP_CNST_6688_3HOLES", kLefHole3, kSefHole3),
    On(R::SizeInNeither, G::Exception, "SP_CNST_6688_4HOLES", kLefHole4, kSefHole4),
    On(R::SizeInNeither, G::Exception, "SP_CNST_6688_COIL", kLefCoil, kSefCoil),
    Call(R::CoverSizeInListOnly, "SP_CNST_6701", kRearSefOnlyLef),
    Call(R::CoverSizeInList, "SP_CNST_6702", kSef2, kCustom2),
    Call(R::CoverSizeByOrientation, "SP_CNST_6703", kLef1, kSef1, kCustom1),
    Call(R::CoverSizeInListOnly, "SP_CNST_6705", kRearLefOnlySef),
    Call(R::CoverSizeByOrientation, "SP_CNST_6706", kLef2, kSef2, kCustom2),
    Call(R::CoverSizeInList, "SP_CNST_6707", kLef2, kCustom2),
    Call(R::CoverSizeByOrientation, "SP_CNST_6708", kLef4, kSef4, kCustom4),
    Call(R::CoverSizeInList, "SP_CNST_6709", kLef4, kCustom4),
    Call(R::CoverSizeInList, "SP_CNST_6710", kSef4, kCustom4),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6721", kSizeBiFold),
    On(R::SizeNotIn, G::Insert, "SP_CNST_6652_FACEUP", kSizeOutFaceUp),
    On(R::SizeNotIn, G::Insert, "SP_CNST_6652_TOP", kSizeOutTop),
    On(R::SizeNotIn, G::Insert, "SP_CNST_6652_LARGESTACK", kSizeOutLargeStack),
    On(R::SizeNotIn, G::Insert, "SP_CNST_6652_HCSTACK", kSizeOutHCStack),
    On(R::SizeNotIn, G::Insert, "SP_CNST_6652_FACEDOWN", kSizeOutFaceDown),
    On(R::SizeNotIn, G::Insert, "SP_CNST_6652_MAILBIN", kSizeOutMailBin),
    On(R::TypeNotIn, G::Insert, "SP_CNST_6654_FACEUP", kTypeOutFaceUp),
    On(R::TypeNotIn, G::Insert, "SP_CNST_6654_TOP", kTypeOutTop),
    On(R::TypeNotIn, G::Insert, "SP_CNST_6654_LARGESTACK", kTypeOutLargeStack),
    On(R::TypeNotIn, G::Insert, "SP_CNST_6654_HCSTACK", kTypeOutHCStack),
    On(R::TypeNotIn, G::Insert, "SP_CNST_6654_FACEDOWN", kTypeOutFaceDown),
    On(R::TypeNotIn, G::Insert, "SP_CNST_6654_MAILBIN", kTypeOutMailBin),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6689_FACEUP", kSizeOutFaceUp),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6689_TOP", kSizeOutTop),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6689_LARGESTACK", kSizeOutLargeStack),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6689_HCSTACK", kSizeOutHCStack),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6689_FACEDOWN", kSizeOutFaceDown),
    On(R::SizeNotIn, G::Exception, "SP_CNST_6689_MAILBIN", kSizeOutMailBin),
    On(R::TypeNotIn, G::Exception, "SP_CNST_6691_FACEUP", kTypeOutFaceUp),
    On(R::TypeNotIn, G::Exception, "SP_CNST_6691_TOP", kTypeOutTop),
    On(R::TypeNotIn, G::Exception, "SP_CNST_6691_LARGESTACK", kTypeOutLargeStack),
    On(R::TypeNotIn, G::Exception, "SP_CNST_6691_HCSTACK", kTypeOutHCStack),
    On(R::TypeNotIn, G::Exception, "SP_CNST_6691_FACEDOWN", kTypeOutFaceDown),
    On(R::TypeNotIn, G::Exception, "SP_CNST_6691_MAILBIN", kTypeOutMailBin),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6724_FACEUP", kSizeOutFaceUp),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6724_TOP", kSizeOutTop),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6724_LARGESTACK", kSizeOutLargeStack),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6724_HCSTACK", kSizeOutHCStack),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6724_FACEDOWN", kSizeOutFaceDown),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6724_MAILBIN", kSizeOutMailBin),
    On(R::TypeNotIn, G::Cover, "SP_CNST_6726_FACEUP", kTypeOutFaceUp),
    On(R::TypeNotIn, G::Cover, "SP_CNST_6726_TOP", kTypeOutTop),
    On(R::TypeNotIn, G::Cover, "SP_CNST_6726_LARGESTACK", kTypeOutLargeStack),
    On(R::TypeNotIn, G::Cover, "SP_CNST_6726_HCSTACK", kTypeOutHCStack),
    On(R::TypeNotIn, G::Cover, "SP_CNST_6726_FACEDOWN", kTypeOutFaceDown),
    On(R::TypeNotIn, G::Cover, "SP_CNST_6726_MAILBIN", kTypeOutMailBin),
    Group(R::GroupSizeInNeither, G::Any, "SP_CNST_6851", {"SP_CNST_6852"}, "@CM_PaperSize_Small",
          "@CM_PaperSize_Big"),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6626_2HOLES", kLefHole2, nullptr, "SP_CNST_7108_2HOLES"),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6626_3HOLES", kLefHole3, nullptr, "SP_CNST_7108_3HOLES"),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6626_4HOLES", kLefHole4, nullptr, "SP_CNST_7108_4HOLES"),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6626_COIL", kLefCoil, nullptr, "SP_CNST_7108_COIL"),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6697_2HOLES", kSefHole2, nullptr, "SP_CNST_7109_2HOLES"),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6697_3HOLES", kSefHole3, nullptr, "SP_CNST_7109_3HOLES"),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6697_4HOLES", kSefHole4, nullptr, "SP_CNST_7109_4HOLES"),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_6697_COIL", kSefCoil, nullptr, "SP_CNST_7109_COIL"),
    On(R::TypeNotIn, G::Exception, "SP_CNST_7085", kTypeFoldAndStaple),
    On(R::SizeNotIn, G::Exception, "SP_CNST_7087", kSizeBooklet),
    Call(R::ExceptionSizeInList, "SP_CNST_7102", kLef2, kCustom2),
    Call(R::ExceptionSizeInList, "SP_CNST_7103", kSef2, kCustom2),
    Call(R::ExceptionSizeInListOnly, "SP_CNST_7104", kRearLef),
    Call(R::ExceptionSizeInListOnly, "SP_CNST_7105", kRearSef),
    Call(R::ExceptionSizeInList, "SP_CNST_7106", kLef4, kCustom4),
    Call(R::ExceptionSizeInList, "SP_CNST_7107", kSef4, kCustom4),
    On(R::TypeNotIn, G::Cover, "SP_CNST_7079", kTypeFoldAndStaple),
    Call(R::CoverSizeInList, "SP_CNST_7090", kLef2, kCustom2),
    Call(R::CoverSizeInList, "SP_CNST_7091", kSef2, kCustom2),
    Call(R::CoverSizeInListOnly, "SP_CNST_7092", kRearLef),
    Call(R::CoverSizeInListOnly, "SP_CNST_7093", kRearSef),
    Call(R::CoverSizeInList, "SP_CNST_7094", kLef4, kCustom4),
    Call(R::CoverSizeInList, "SP_CNST_7095", kSef4, kCustom4),
    On(R::TypeNotIn, G::Insert, "SP_CNST_7070", kTypeFoldAndStaple),
    On(R::SizeNotIn, G::Insert, "SP_CNST_7074", kSizeBooklet),
    Call(R::InsertSizeInList, "SP_CNST_7096", kLef2, kCustom2),
    Call(R::InsertSizeInList, "SP_CNST_7097", kSef2, kCustom2),
    Call(R::InsertSizeInListOnly, "SP_CNST_7098", kRearLef),
    Call(R::InsertSizeInListOnly, "SP_CNST_7099", kRearSef),
    Call(R::InsertSizeInList, "SP_CNST_7100", kLef4, kCustom4),
    Call(R::InsertSizeInList, "SP_CNST_7101", kSef4, kCustom4),
    On(R::SizeNotIn, G::Exception, "SP_CNST_7081", kSizeBiFold),
    On(R::TypeNotIn, G::Exception, "SP_CNST_7083", kTypeBiFold),
    On(R::SizeNotIn, G::BlankCoverNotInserter, "SP_CNST_7076", kSizeBiFold),
    On(R::TypeNotIn, G::Cover, "SP_CNST_7078", kTypeBiFold),
    On(R::SizeNotIn, G::Insert, "SP_CNST_7068", kSizeBiFold),
    On(R::TypeNotIn, G::Insert, "SP_CNST_7072", kTypeBiFold),
    // The _HCSTACK and _MAILBIN flags of the three output groups test the _None list.
    Call(R::CoverOutputMethodType, "SP_CNST_7181_NONE", kTypeOutNone),
    Call(R::CoverOutputMethodType, "SP_CNST_7181_TOP", kTypeOutTop),
    Call(R::CoverOutputMethodType, "SP_CNST_7181_LARGESTACK", kTypeOutLargeStack),
    Call(R::CoverOutputMethodType, "SP_CNST_7181_FACEUP", kTypeOutFaceUp),
    Call(R::CoverOutputMethodType, "SP_CNST_7181_FACEDOWN", kTypeOutFaceDown),
    Call(R::CoverOutputMethodType, "SP_CNST_7181_HCSTACK", kTypeOutNone),
    Call(R::CoverOutputMethodType, "SP_CNST_7181_MAILBIN", kTypeOutNone),
    Call(R::ExceptionOutputMethodType, "SP_CNST_7183_NONE", kTypeOutNone),
    Call(R::ExceptionOutputMethodType, "SP_CNST_7183_TOP", kTypeOutTop),
    Call(R::ExceptionOutputMethodType, "SP_CNST_7183_LARGESTACK", kTypeOutLargeStack),
    Call(R::ExceptionOutputMethodType, "SP_CNST_7183_FACEUP", kTypeOutFaceUp),
    Call(R::ExceptionOutputMethodType, "SP_CNST_7183_FACEDOWN", kTypeOutFaceDown),
    Call(R::ExceptionOutputMethodType, "SP_CNST_7183_HCSTACK", kTypeOutNone),
    Call(R::ExceptionOutputMethodType, "SP_CNST_7183_MAILBIN", kTypeOutNone),
    Call(R::InsertOutputMethodType, "SP_CNST_7185_NONE", kTypeOutNone),
    Call(R::InsertOutputMethodType, "SP_CNST_7185_TOP", kTypeOutTop),
    Call(R::InsertOutputMethodType, "SP_CNST_7185_LARGESTACK", kTypeOutLargeStack),
    Call(R::InsertOutputMethodType, "SP_CNST_7185_FACEUP", kTypeOutFaceUp),
    Call(R::InsertOutputMethodType, "SP_CNST_7185_FACEDOWN", kTypeOutFaceDown),
    Call(R::InsertOutputMethodType, "SP_CNST_7185_HCSTACK", kTypeOutNone),
    Call(R::InsertOutputMethodType, "SP_CNST_7185_MAILBIN", kTypeOutNone),
    Call(R::PrintedCoverTypeInList, "SP_CNST_7965_7966_7967_7968_INDEX1_2", "@CM_SPPaperSize_CanSelectBy_SPPaperType_Tab"),
    Call(R::PrintedCoverTypeInList, "SP_CNST_7965_7966_7967_7968_OHPSHEET", "@CM_SPPaperSize_CanSelectBy_SPPaperType_OHP"),
    Call(R::PrintedCoverTypeInList, "SP_CNST_7965_7966_7967_7968_EXCEPTTHICKTYPE",
         "@CM_SPPaperSize_CanSelectBy_SPPaperType_ExceptThickType"),
    On(R::Always, G::CoverFrontOrBack, "SP_CNST_7915"),
    On(R::Always, G::BackCoverNotBlank, "SP_CNST_SC16251"),
    Call(R::ThinPaper, "SP_CNST_6624_6644_6681_THIN_PAPER", "Thin"),
    Call(R::SizeCannotInvert, "SP_CNST_PaperSize_CannotInvert", "@CM_PaperSize_Cannot_Invert",
         "@CM_PaperSize_Custom_CanInvert"),
    Call(R::TypeInList, "SP_CNST_PaperType_CannotInvert", "@CM_PaperType_Cannot_Invert"),
    Call(R::PrePrinted, "SP_CNST_PaperType_PrePrinted", "@CM_PaperType_PrePrinted"),
    Call(R::TypeInList, "SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto",
         "@CM_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto"),
    On(R::TypeNotIn, G::CoverNotInserter, "SP_CNST_8904", kTypeCoilPunch),
    On(R::TypeNotIn, G::InsertNotInserter, "SP_CNST_8905", kTypeCoilPunch),
    On(R::TypeNotIn, G::Exception, "SP_CNST_8906", kTypeCoilPunch),
    On(R::AlwaysUnchecked, G::Cover, "SP_CNST_8975"),
    On(R::AlwaysUnchecked, G::ShortEdgeException, "SP_CNST_8980"),
    On(R::TypeNotIn, G::Any, "SP_CNST_9008", "@CM_PaperType_CanSelectWhen_PrefectFinishing"),
    On(R::AlwaysUnchecked, G::FromInserter, "SP_CNST_9040"),
};

}  // namespace

// Runs the whole table for one element. Results add up over the elements because a checked flag
// can go from "False" to "True" but is never put back here: if the second of three inserts breaks
// a rule, the flag is "True" and the third is not tested for it. The flags must therefore read
// "False" before the first element is passed in; a flag with any other text is left alone by the
// checked rules.
void CSPConstraintEvaluator::RunElementRules(const CSPElement* element) {
    // RunStep() reads the element's paper before anything else, so null has to be stopped here.
    if (!element) return;
    for (const Step& step : kSteps) RunStep(step, element);
}

// Handles the facts that concern the list as a whole and not one element's paper. It fetches the
// list itself, so it does not depend on RunElementRules() having run.
void CSPConstraintEvaluator::RunListRules() {
    if (!dataMgr_) return;
    const int32_t key = 0;
    CSP_ListViewDisplayInfo* model = GetSpecialPagesList(GetSpecialPagesRegistry(), &key);
    // The reset comes before the check for a missing list, so that without a list the flag reads
    // "False" and does not keep the answer of an earlier run.
    dataMgr_->SetOptionString("SP_CNST_7645", "False");
    if (!model) return;
    for (const auto& element : model->GetElements()) {
        // Null entries are skipped here because FromInserter() dereferences its argument.
        if (element && FromInserter(element.get())) {
            SetTrue("SP_CNST_7645");
            // One element fed from the inserter settles the flag, so the rest of the list need not
            // be looked at.
            break;
        }
    }
    // Depends only on whether the list has entries, of whatever kind. An empty list leaves this
    // flag as it was, since it is not reset here as SP_CNST_7645 is.
    if (!model->GetElements().empty()) SetTrue("SP_CNST_7031");
}

// Carries out one row for one element. The cases fall into two groups: rules of the order itself,
// which apply the row's gate and flag here, and rules that are handed the row's flag and lists and
// make their own tests. The mirror copy at the end follows either way.
void CSPConstraintEvaluator::RunStep(const Step& step, const CSPElement* e) {
    // Both values are read for every step, but only GroupSizeInNeither and CoverDuplex use them.
    // The other rules pass the element on and read its paper again.
    const std::string size = e->GetPaperSize();
    const std::string type = e->GetPaperType();
    // The gate is asked first, so the flag is not read at all when the element is of the wrong
    // kind.
    auto gated = [&]() { return Passes(step.gate, e) && ReadsFalse(step.flag); };
    // A new SPRule needs a case here. Without one its steps would compile and run but test
    // nothing, and only a mirror, if the step has one, would still be copied.
    switch (step.rule) {
        case R::SizeNotIn:
            if (gated()) FlagIfSizeNotInList(e, step.flag, step.a);
            break;
        case R::TypeNotIn:
            if (gated()) FlagIfTypeNotInList(e, step.flag, step.a);
            break;
        case R::SizeInNeither:
            if (gated()) FlagIfSizeInNeitherList(e, step.flag, step.a, step.b);
            break;
        case R::Always:
            if (gated()) SetTrue(step.flag);
            break;
        case R::AlwaysUnchecked:
            // The flag is not read, so "True" is written for each element that passes the gate,
            // whatever the flag held before. The Always rule above writes only over "False".
            if (Passes(step.gate, e)) SetTrue(step.flag);
            break;
        case R::GroupAlways:
            // If the first flag already reads "True", the group is not touched, even if one of its
            // flags reads "False". With two inserts in the list, the first sets SP_CNST_6558 and
            // its six followers, and the second stops at this test.
            if (gated()) {
                SetTrue(step.flag);
                for (const char* flag : step.group) {
                    if (flag) SetTrue(flag);
                }
            }
            break;
        case R::GroupSizeInNeither:
            // A size counts as missing only when both lists are present in lists_; if either is
            // absent, the flags stay as they are. Being in one of the two lists is enough to pass,
            // so a size found in "@CM_PaperSize_Small" raises nothing even though
            // "@CM_PaperSize_Big" lacks it. The rule needs both a and b filled in.
            if (gated() && lists_.count(step.a) && lists_.count(step.b) && !IsInList(step.a, size) &&
                !IsInList(step.b, size)) {
                SetTrue(step.flag);
                for (const char* flag : step.group) {
                    if (flag) SetTrue(flag);
                }
            }
            break;
        case R::InserterShown:
            // Depends on the feature's state and not on the element's paper. Any state but
            // CAK_HIDE counts as shown, so a state other than hidden still raises the flag.
            if (gated() && dataMgr_->GetFeatureState("SPTray8Inserter") != CAK_HIDE) SetTrue(step.flag);
            break;
        case R::CoverDuplex: {
            // This case uses fixed flag names and its own kind test. Changing the gate or the flag
            // of its row in the table would not change what it does.
            if (!IsCover(e)) break;
            // All three are read before any is written.
            const bool option = ReadsFalse("SP_CNST_6618_OPTION");
            const bool cover = ReadsFalse("SP_CNST_6618_COVER");
            const bool paperType = ReadsFalse("SP_CNST_6618_PAPERTYPE");
            // The three tests are independent, each with its own flag, so one cover can set any
            // mix of them. A cover with cover option "Both" sets SP_CNST_6618_COVER whether or not
            // its paper type is in the duplex list.
            if (option && e->GetPrintingOptions() == "Printed") SetTrue("SP_CNST_6618_OPTION");
            // Any cover option other than "None" counts, an empty text included.
            if (cover && e->GetCoverOptions() != "None") SetTrue("SP_CNST_6618_COVER");
            if (paperType && IsNotInList(kTypeDuplex, type)) SetTrue("SP_CNST_6618_PAPERTYPE");
            break;
        }
        // From here on the row's columns are passed straight through. There is no gated() call,
        // because any test of the element's kind belongs to the called rule; adding one with the
        // filler gate Any would only read the flag twice.
        case R::InsertSizeByOrientation: SPRule_InsertSizeByOrientation(e, step.flag, step.a, step.b, step.c); break;
        case R::InsertSizeInList: SPRule_InsertSizeInList(e, step.flag, step.a, step.b); break;
        case R::InsertSizeInListOnly: SPRule_InsertSizeInListOnly(e, step.flag, step.a); break;
        case R::InsertFoldSize: SPRule_InsertFoldSize(e, step.flag, step.a); break;
        case R::InsertFoldType: SPRule_InsertFoldType(e, step.flag, step.a); break;
        case R::ExceptionFoldSize: SPRule_ExceptionFoldSize(e, step.flag, step.a); break;
        case R::ExceptionFoldType: SPRule_ExceptionFoldType(e, step.flag, step.a); break;
        case R::CoverFoldSize: SPRule_CoverFoldSize(e, step.flag, step.a); break;
        case R::CoverFoldType: SPRule_CoverFoldType(e, step.flag, step.a); break;
        case R::ExceptionSizeInList: SPRule_ExceptionSizeInList(e, step.flag, step.a, step.b); break;
        case R::ExceptionSizeInListOnly: SPRule_ExceptionSizeInListOnly(e, step.flag, step.a); break;
        // Called without a kind or flag test in front of it, unlike the insert and cover variants,
        // which make both tests before they use the same function.
        case R::SizeByOrientation: SPRule_SizeByOrientation(e, step.flag, step.a, step.b, step.c); break;
        case R::CoverSizeInList: SPRule_CoverSizeInList(e, step.flag, step.a, step.b); break;
        case R::CoverSizeInListOnly: SPRule_CoverSizeInListOnly(e, step.flag, step.a); break;
        case R::CoverSizeByOrientation: SPRule_CoverSizeByOrientation(e, step.flag, step.a, step.b, step.c); break;
        case R::CoverOutputMethodType: SPRule_CoverOutputMethodType(e, step.flag, step.a); break;
        case R::ExceptionOutputMethodType: SPRule_ExceptionOutputMethodType(e, step.flag, step.a); break;
        case R::InsertOutputMethodType: SPRule_InsertOutputMethodType(e, step.flag, step.a); break;
        case R::PrintedCoverTypeInList: SPRule_PrintedCoverTypeInList(e, step.flag, step.a); break;
        case R::ThinPaper: SPRule_ThinPaper(e, step.flag, step.a); break;
        case R::SizeCannotInvert: SPRule_SizeCannotInvert(e, step.flag, step.a, step.b); break;
        case R::TypeInList: SPRule_TypeInList(e, step.flag, step.a); break;
        case R::PrePrinted: SPRule_PrePrinted(e, step.flag, step.a); break;
    }
    // Runs even when the gate failed or the rule was skipped, so the mirror follows its flag after
    // every element. If an insert's size is missing from kLefHole2, SP_CNST_6646_2HOLES becomes
    // "True" and SP_CNST_7110_2HOLES receives "True"; a cover that comes next fails the gate, and
    // the same "True" is copied again.
    if (step.mirror) {
        std::string value;
        // The value is read back from the data manager and not taken from the rule, because the
        // flag may have been set by an earlier element while this step did nothing.
        dataMgr_->GetOptionString(step.flag, value);
        dataMgr_->SetOptionString(step.mirror, value);
    }
}

// ---- rules with their flag and lists passed in ----

void CSPConstraintEvaluator::SPRule_SizeByOrientation(const CSPElement* e, const char* flag, const char* lef,
                                                      const char* sef, const char* macro) {
    if (!e) return;
    // "SpecifySize" stands for a custom size, so searching the lists by name would say nothing
    // about its real measurements; the macro is used in its place. With kLef2, kSef2 and kCustom2,
    // such an element goes to kCustom2, and any other size goes to the two lists, where it must be
    // missing from both to raise the flag.
    if (e->GetPaperSize() == "SpecifySize") {
        CheckCustomSize(e, flag, macro);
    } else {
        FlagIfSizeInNeitherList(e, flag, lef, sef);
    }
}

void CSPConstraintEvaluator::SPRule_InsertSizeByOrientation(const CSPElement* e, const char* flag, const char* lef,
                                                            const char* sef, const char* macro) {
    // The kind and flag tests have to be made here, since the shared function makes neither. The
    // order within the condition matters too: the null test protects IsInsert().
    if (e && IsInsert(e) && ReadsFalse(flag)) SPRule_SizeByOrientation(e, flag, lef, sef, macro);
}

void CSPConstraintEvaluator::SPRule_InsertSizeInList(const CSPElement* e, const char* flag, const char* list,
                                                     const char* macro) {
    // Passes the macro along with the list, so that CheckSizeInList() has both a list for named
    // sizes and a macro for custom ones.
    if (e && IsInsert(e) && ReadsFalse(flag)) CheckSizeInList(e, flag, list, macro);
}

void CSPConstraintEvaluator::SPRule_InsertSizeInListOnly(const CSPElement* e, const char* flag, const char* list) {
    // The same test as the fold size rule below. They are kept as separate rules, so a change to
    // one does not reach the steps of the other.
    if (e && IsInsert(e) && ReadsFalse(flag)) FlagIfSizeNotInList(e, flag, list);
}

void CSPConstraintEvaluator::SPRule_InsertFoldSize(const CSPElement* e, const char* flag, const char* list) {
    if (e && IsInsert(e) && ReadsFalse(flag)) FlagIfSizeNotInList(e, flag, list);
}

void CSPConstraintEvaluator::SPRule_InsertFoldType(const CSPElement* e, const char* flag, const char* list) {
    if (e && IsInsert(e) && ReadsFalse(flag)) FlagIfTypeNotInList(e, flag, list);
}

void CSPConstraintEvaluator::SPRule_ExceptionFoldSize(const CSPElement* e, const char* flag, const char* list) {
    if (e && IsException(e) && ReadsFalse(flag)) FlagIfSizeNotInList(e, flag, list);
}

void CSPConstraintEvaluator::SPRule_ExceptionFoldType(const CSPElement* e, const char* flag, const char* list) {
    if (e && IsException(e) && ReadsFalse(flag)) FlagIfTypeNotInList(e, flag, list);
}

void CSPConstraintEvaluator::SPRule_CoverFoldSize(const CSPElement* e, const char* flag, const char* list) {
    // Printed covers are not tested for fold size. A cover fed from the inserter is, which differs
    // from the other cover size rules that take a list.
    if (e && IsBlankCover(e) && ReadsFalse(flag)) FlagIfSizeNotInList(e, flag, list);
}

void CSPConstraintEvaluator::SPRule_CoverFoldType(const CSPElement* e, const char* flag, const char* list) {
    // Paper type is tested for printed and blank covers alike, so a printed cover can raise a fold
    // type flag but never a fold size flag.
    if (e && IsCover(e) && ReadsFalse(flag)) FlagIfTypeNotInList(e, flag, list);
}

void CSPConstraintEvaluator::SPRule_ExceptionSizeInList(const CSPElement* e, const char* flag, const char* list,
                                                        const char* macro) {
    if (e && IsException(e) && ReadsFalse(flag)) CheckSizeInList(e, flag, list, macro);
}

void CSPConstraintEvaluator::SPRule_ExceptionSizeInListOnly(const CSPElement* e, const char* flag,
                                                            const char* list) {
    if (e && IsException(e) && ReadsFalse(flag)) FlagIfSizeNotInList(e, flag, list);
}

void CSPConstraintEvaluator::SPRule_CoverSizeInList(const CSPElement* e, const char* flag, const char* list,
                                                    const char* macro) {
    // Covers with any printing option other than "Blank", and covers fed from the inserter, are
    // passed over and leave the flag as it is. A blank cover with tray "On" is therefore not
    // tested here, though CoverSizeByOrientation does test it.
    if (e && IsBlankCover(e) && !FromInserter(e) && ReadsFalse(flag)) CheckSizeInList(e, flag, list, macro);
}

void CSPConstraintEvaluator::SPRule_CoverSizeInListOnly(const CSPElement* e, const char* flag, const char* list) {
    if (e && IsBlankCover(e) && !FromInserter(e) && ReadsFalse(flag)) FlagIfSizeNotInList(e, flag, list);
}

void CSPConstraintEvaluator::SPRule_CoverSizeByOrientation(const CSPElement* e, const char* flag, const char* lef,
                                                           const char* sef, const char* macro) {
    // Does not ask for a blank cover or look at the tray, so its flags can be raised by covers
    // that the two rules above pass over.
    if (e && IsCover(e) && ReadsFalse(flag)) SPRule_SizeByOrientation(e, flag, lef, sef, macro);
}

void CSPConstraintEvaluator::SPRule_CoverOutputMethodType(const CSPElement* e, const char* flag, const char* list) {
    if (!e || !IsCover(e) || !ReadsFalse(flag)) return;
    // A type has to be in both lists to leave the flag alone. One that is in kTypeZFoldHalfSheet
    // but not in kTypeOutTop raises SP_CNST_7181_TOP; one that is missing from kTypeZFoldHalfSheet
    // raises all seven SP_CNST_7181 flags, whatever the lists in the steps hold.
    if (IsNotInList(kTypeZFoldHalfSheet, e->GetPaperType()) || IsNotInList(list, e->GetPaperType())) SetTrue(flag);
}

void CSPConstraintEvaluator::SPRule_ExceptionOutputMethodType(const CSPElement* e, const char* flag,
                                                              const char* list) {
    if (!e || !IsException(e) || !ReadsFalse(flag)) return;
    // The same two-list test as for covers, applied to exceptions and the SP_CNST_7183 flags. The
    // three rules differ only in the kind they accept, so a change to the test has to be made in
    // all three to keep them alike.
    if (IsNotInList(kTypeZFoldHalfSheet, e->GetPaperType()) || IsNotInList(list, e->GetPaperType())) SetTrue(flag);
}

void CSPConstraintEvaluator::SPRule_InsertOutputMethodType(const CSPElement* e, const char* flag, const char* list) {
    if (!e || !IsInsert(e) || !ReadsFalse(flag)) return;
    // The same two-list test again, for inserts and the SP_CNST_7185 flags.
    if (IsNotInList(kTypeZFoldHalfSheet, e->GetPaperType()) || IsNotInList(list, e->GetPaperType())) SetTrue(flag);
}

void CSPConstraintEvaluator::SPRule_PrintedCoverTypeInList(const CSPElement* e, const char* flag,
                                                           const char* list) {
    // Here the list names the types that raise the flag, so being found in it is what counts. Both
    // IsCover() and !IsBlankCover() are needed, because the second alone is also true for inserts
    // and exceptions.
    if (e && IsCover(e) && !IsBlankCover(e) && ReadsFalse(flag) && IsInList(list, e->GetPaperType())) {
        SetTrue(flag);
    }
}

void CSPConstraintEvaluator::SPRule_ThinPaper(const CSPElement* e, const char* flag, const char* option) {
    // Compares the type by its exact text, without a list lookup, and for elements of every kind.
    if (e && ReadsFalse(flag) && e->GetPaperType() == option) SetTrue(flag);
}

void CSPConstraintEvaluator::SPRule_SizeCannotInvert(const CSPElement* e, const char* flag, const char* list,
                                                     const char* macro) {
    if (!e) return;
    // A custom size is judged by the macro, any other size by the list of sizes that raise the
    // flag. The macro name ends in CanInvert and the list name in Cannot_Invert, so the two are
    // worded in opposite senses and cannot be swapped.
    if (e->GetPaperSize() == "SpecifySize") {
        CheckCustomSize(e, flag, macro);
    } else if (ReadsFalse(flag) && IsInList(list, e->GetPaperSize())) {
        SetTrueSilently(flag);
    }
}

void CSPConstraintEvaluator::SPRule_TypeInList(const CSPElement* e, const char* flag, const char* list) {
    // Has no kind test, so covers, inserts and exceptions all count. It serves two steps with
    // different lists, and in both a listed type raises the flag.
    if (e && ReadsFalse(flag) && IsInList(list, e->GetPaperType())) SetTrueSilently(flag);
}

void CSPConstraintEvaluator::SPRule_PrePrinted(const CSPElement* e, const char* flag, const char* list) {
    if (!e) return;
    // Only elements printed on both sides matter to this rule. A cover qualifies through its
    // printing option "Both", so "Front", "Back" and "Blank" covers are passed over.
    const bool printedBoth = IsCover(e) && e->GetPrintingOptions() == "Both";
    // Any duplex text other than "None" counts as two-sided, "DuplexShortEdge" for example, and so
    // does an empty one. Inserts meet neither condition and therefore never raise this flag.
    const bool twoSidedException = IsException(e) && e->GetExceptionDuplex() != "None";
    // The element is checked before the flag and the list, so a one-sided element ends the rule
    // without a lookup.
    if ((printedBoth || twoSidedException) && ReadsFalse(flag) && IsInList(list, e->GetPaperType())) {
        SetTrueSilently(flag);
    }
}

}  // namespace Kwpf
