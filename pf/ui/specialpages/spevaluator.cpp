/*
 * Turns the special-pages list into a set of "True"/"False" settings, one for each way a page can
 * conflict with the printer's abilities. Construction reads the capability lists from the device
 * description once and keeps them by macro name. Each evaluation then sets the flags back to
 * "False", runs the element rules page by page and finishes with the rules over the whole list.
 * Named paper sizes and types are looked up in the kept lists, while custom sizes are measured
 * against limits parsed from a description macro at the time of the check. The results live in the
 * data manager, not in the evaluator.
 */
#include "specialpages/spevaluator.h"

#include <algorithm>
#include <cstdlib>

#include "description/description.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "specialpages/spelements.h"
#include "specialpages/splistmodel.h"

namespace Kwpf {

namespace {

// ResetFlags walks this table, so a flag that a rule raises but that is absent here would keep its
// "True" from one evaluation to the next. The length is part of the type that FlagNames returns.
// Removing a name without lowering it leaves a null pointer at the end, which would then be passed
// on as a setting name.
const std::array<const char*, 250> kFlagNames = {
    "SP_CNST_6624", "SP_CNST_6626_2HOLES", "SP_CNST_6626_3HOLES", "SP_CNST_6626_4HOLES", "SP_CNST_6626_COIL",
    "SP_CNST_6697_2HOLES", "SP_CNST_6697_3HOLES", "SP_CNST_6697_4HOLES", "SP_CNST_6697_COIL", "SP_CNST_6700_2HOLES",
    "SP_CNST_6700_3HOLES", "SP_CNST_6700_4HOLES", "SP_CNST_6700_COIL", "SP_CNST_6621", "SP_CNST_6623",
    "SP_CNST_6627", "SP_CNST_6628", "SP_CNST_6629", "SP_CNST_6630", "SP_CNST_6631", "SP_CNST_6632", "SP_CNST_6633",
    "SP_CNST_6634", "SP_CNST_6644", "SP_CNST_6646_2HOLES", "SP_CNST_6646_3HOLES", "SP_CNST_6646_4HOLES",
    "SP_CNST_6646_COIL", "SP_CNST_6648_2HOLES", "SP_CNST_6648_3HOLES", "SP_CNST_6648_4HOLES", "SP_CNST_6648_COIL",
    "SP_CNST_6651_2HOLES", "SP_CNST_6651_3HOLES", "SP_CNST_6651_4HOLES", "SP_CNST_6651_COIL", "SP_CNST_6868",
    "SP_CNST_6586", "SP_CNST_6589", "SP_CNST_6595", "SP_CNST_6551", "SP_CNST_6548", "SP_CNST_6618_COVER",
    "SP_CNST_6618_OPTION", "SP_CNST_6618_PAPERTYPE", "SP_CNST_6553", "SP_CNST_6558", "SP_CNST_6566", "SP_CNST_6569",
    "SP_CNST_6574", "SP_CNST_6577", "SP_CNST_6580", "SP_CNST_6598", "SP_CNST_6601", "SP_CNST_6604", "SP_CNST_6614",
    "SP_CNST_6615", "SP_CNST_6616", "SP_CNST_6657_Z_FOLD", "SP_CNST_6657_TWO_FOLD", "SP_CNST_6657_TWO_FOLD_MULTI",
    "SP_CNST_6657_THREE_FOLD", "SP_CNST_6659_Z_FOLD", "SP_CNST_6659_TWO_FOLD", "SP_CNST_6659_TWO_FOLD_MULTI",
    "SP_CNST_6659_THREE_FOLD", "SP_CNST_6693_Z_FOLD", "SP_CNST_6693_TWO_FOLD", "SP_CNST_6693_TWO_FOLD_MULTI",
    "SP_CNST_6693_THREE_FOLD", "SP_CNST_6695_Z_FOLD", "SP_CNST_6695_TWO_FOLD", "SP_CNST_6695_TWO_FOLD_MULTI",
    "SP_CNST_6695_THREE_FOLD", "SP_CNST_6664", "SP_CNST_6681", "SP_CNST_6704", "SP_CNST_6729_Z_FOLD",
    "SP_CNST_6729_THREE_FOLD", "SP_CNST_6729_TWO_FOLD", "SP_CNST_6729_TWO_FOLD_MULTI", "SP_CNST_6731_Z_FOLD",
    "SP_CNST_6731_THREE_FOLD", "SP_CNST_6731_TWO_FOLD", "SP_CNST_6731_TWO_FOLD_MULTI", "SP_CNST_6661",
    "SP_CNST_6662", "SP_CNST_6663", "SP_CNST_6665", "SP_CNST_6666", "SP_CNST_6667", "SP_CNST_6668", "SP_CNST_6669",
    "SP_CNST_6670", "SP_CNST_6683_2HOLES", "SP_CNST_6683_3HOLES", "SP_CNST_6683_4HOLES", "SP_CNST_6683_COIL",
    "SP_CNST_6685_2HOLES", "SP_CNST_6685_3HOLES", "SP_CNST_6685_4HOLES", "SP_CNST_6685_COIL", "SP_CNST_6688_2HOLES",
    "SP_CNST_6688_3HOLES", "SP_CNST_6688_4HOLES", "SP_CNST_6688_COIL", "SP_CNST_6701", "SP_CNST_6702",
    "SP_CNST_6703", "SP_CNST_6705", "SP_CNST_6706", "SP_CNST_6707", "SP_CNST_6708", "SP_CNST_6709", "SP_CNST_6710",
    "SP_CNST_6721", "SP_CNST_6972", "SP_CNST_7017", "SP_CNST_7019", "SP_CNST_6652_FACEUP", "SP_CNST_6652_TOP",
    "SP_CNST_6652_LARGESTACK", "SP_CNST_6652_HCSTACK", "SP_CNST_6652_FACEDOWN", "SP_CNST_6652_MAILBIN",
    "SP_CNST_6654_FACEUP", "SP_CNST_6654_TOP", "SP_CNST_6654_LARGESTACK", "SP_CNST_6654_HCSTACK",
    "SP_CNST_6654_FACEDOWN", "SP_CNST_6654_MAILBIN", "SP_CNST_6689_FACEUP", "SP_CNST_6689_TOP",
    "SP_CNST_6689_LARGESTACK", "SP_CNST_6689_HCSTACK", "SP_CNST_6689_FACEDOWN", "SP_CNST_6689_MAILBIN",
    "SP_CNST_6691_FACEUP", "SP_CNST_6691_TOP", "SP_CNST_6691_LARGESTACK", "SP_CNST_6691_HCSTACK",
    "SP_CNST_6691_FACEDOWN", "SP_CNST_6691_MAILBIN", "SP_CNST_6724_FACEUP", "SP_CNST_6724_TOP",
    "SP_CNST_6724_LARGESTACK", "SP_CNST_6724_HCSTACK", "SP_CNST_6724_FACEDOWN", "SP_CNST_6724_MAILBIN",
    "SP_CNST_6726_FACEUP", "SP_CNST_6726_TOP", "SP_CNST_6726_LARGESTACK", "SP_CNST_6726_HCSTACK",
    "SP_CNST_6726_FACEDOWN", "SP_CNST_6726_MAILBIN", "SP_CNST_6851", "SP_CNST_6852", "SP_CNST_7031", "SP_CNST_7645",
    "SP_CNST_7108_2HOLES", "SP_CNST_7108_3HOLES", "SP_CNST_7108_4HOLES", "SP_CNST_7108_COIL", "SP_CNST_7109_2HOLES",
    "SP_CNST_7109_3HOLES", "SP_CNST_7109_4HOLES", "SP_CNST_7109_COIL", "SP_CNST_7085", "SP_CNST_7087",
    "SP_CNST_7102", "SP_CNST_7103", "SP_CNST_7104", "SP_CNST_7105", "SP_CNST_7106", "SP_CNST_7107", "SP_CNST_7079",
    "SP_CNST_7090", "SP_CNST_7091", "SP_CNST_7092", "SP_CNST_7093", "SP_CNST_7094", "SP_CNST_7095", "SP_CNST_7070",
    "SP_CNST_7074", "SP_CNST_7096", "SP_CNST_7097", "SP_CNST_7098", "SP_CNST_7099", "SP_CNST_7100", "SP_CNST_7101",
    "SP_CNST_7081", "SP_CNST_7083", "SP_CNST_7076", "SP_CNST_7078", "SP_CNST_7068", "SP_CNST_7072",
    "SP_CNST_7110_2HOLES", "SP_CNST_7110_3HOLES", "SP_CNST_7110_4HOLES", "SP_CNST_7110_COIL", "SP_CNST_7111_2HOLES",
    "SP_CNST_7111_3HOLES", "SP_CNST_7111_4HOLES", "SP_CNST_7111_COIL", "SP_CNST_7112_2HOLES", "SP_CNST_7112_3HOLES",
    "SP_CNST_7112_4HOLES", "SP_CNST_7112_COIL", "SP_CNST_7113_2HOLES", "SP_CNST_7113_3HOLES", "SP_CNST_7113_4HOLES",
    "SP_CNST_7113_COIL", "SP_CNST_7181_NONE", "SP_CNST_7181_TOP", "SP_CNST_7181_LARGESTACK", "SP_CNST_7181_FACEUP",
    "SP_CNST_7181_FACEDOWN", "SP_CNST_7181_HCSTACK", "SP_CNST_7181_MAILBIN", "SP_CNST_7183_NONE",
    "SP_CNST_7183_TOP", "SP_CNST_7183_LARGESTACK", "SP_CNST_7183_FACEUP", "SP_CNST_7183_FACEDOWN",
    "SP_CNST_7183_HCSTACK", "SP_CNST_7183_MAILBIN", "SP_CNST_7185_NONE", "SP_CNST_7185_TOP",
    "SP_CNST_7185_LARGESTACK", "SP_CNST_7185_FACEUP", "SP_CNST_7185_FACEDOWN", "SP_CNST_7185_HCSTACK",
    "SP_CNST_7185_MAILBIN", "SP_CNST_7915", "SP_CNST_SC16251", "SP_CNST_7965_7966_7967_7968_INDEX1_2",
    "SP_CNST_7965_7966_7967_7968_OHPSHEET", "SP_CNST_7965_7966_7967_7968_EXCEPTTHICKTYPE",
    "SP_CNST_6624_6644_6681_THIN_PAPER", "SP_CNST_PaperType_CannotInvert", "SP_CNST_PaperType_PrePrinted",
    "SP_CNST_PaperSize_CannotInvert", "SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto",
    "SP_CNST_8904", "SP_CNST_8905", "SP_CNST_8906", "SP_CNST_8975", "SP_CNST_8980", "SP_CNST_9008", "SP_CNST_9040",
};

// Each row pairs a macro name, with its "@", and the feature whose options the macro is evaluated
// for. The second member decides the feature, whatever the name suggests: the rows named after
// SPPaperSize are evaluated for "PaperType". The name is also the lookup key, so the rules must
// spell it exactly as here.
const std::array<SPCapabilityList, 52> kCapabilityLists = {{
    {"@CM_PaperType_CanSelectWhen_Punch", "PaperType"},
    {"@CM_PaperType_CanSelectWhen_CoilPunch", "PaperType"},
    {"@CM_PaperType_CanSelectWhen_Staple", "PaperType"},
    {"@CM_PaperType_CanSelectWhen_FoldingType_CTriFold", "PaperType"},
    {"@CM_PaperType_CanSelectWhen_FoldingType_BiFold", "PaperType"},
    {"@CM_PaperType_CanSelectWhen_FoldingType_FoldAndStaple", "PaperType"},
    {"@CM_PaperType_CanSelectWhen_Duplex", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_FaceUp", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_Top", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_LargeStack", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_HCStack", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_FaceDown", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_MailBin", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_None", "PaperType"},
    {"@CM_PaperType_CanSelectWhen_ZFoldHalfSheet", "PaperType"},
    {"@CM_SPPaperSize_CanSelectBy_SPPaperType_Tab", "PaperType"},
    {"@CM_SPPaperSize_CanSelectBy_SPPaperType_OHP", "PaperType"},
    {"@CM_SPPaperSize_CanSelectBy_SPPaperType_ExceptThickType", "PaperType"},
    {"@CM_PaperType_Cannot_Invert", "PaperType"},
    {"@CM_PaperType_PrePrinted", "PaperType"},
    {"@CM_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto", "PaperType"},
    {"@CM_PaperType_CanSelectWhen_PrefectFinishing", "PaperType"},
    {"@CM_PaperSize_CanSelectWhen_LEF_PunchHole2", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_LEF_PunchHole3", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_LEF_PunchHole4", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_LEF_PunchHole_Coil", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_SEF_PunchHole2", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_SEF_PunchHole3", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_SEF_PunchHole4", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_SEF_PunchHole_Coil", "PaperSize"},
    {"@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple2", "PaperSize"},
    {"@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple2", "PaperSize"},
    {"@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple4", "PaperSize"},
    {"@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple4", "PaperSize"},
    {"@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple1", "PaperSize"},
    {"@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple1", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_FoldingType_CTriFold", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_FoldingType_BiFold", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_Top", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_LargeStack", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_HCStack", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_FaceUp", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_FaceDown", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_MailBin", "PaperSize"},
    {"@CM_PaperSize_Small", "PaperSize"},
    {"@CM_PaperSize_Big", "PaperSize"},
    {"@CM_PaperSize_CanSelectWhen_BookletFinishing", "PaperSize"},
    {"@CM_PaperSize_Can_LEF_Rear_Staple", "PaperSize"},
    {"@CM_PaperSize_Can_SEF_Rear_Staple", "PaperSize"},
    {"@CM_PaperSize_Can_LEF_Rear_Staple_And_Only_SEF", "PaperSize"},
    {"@CM_PaperSize_Can_SEF_Rear_Staple_And_Only_LEF", "PaperSize"},
    {"@CM_PaperSize_Cannot_Invert", "PaperSize"},
}};

// The size of a number read from a description text: leading blanks and a sign allowed, reading
// stops at the first other character, no digits give 0; saturated to 32 bits.
int32_t ReadInt32(const std::string& text) {
    // Parsing in 64 bits first lets the clamp see the overflow: "99999999999" becomes 2147483647
    // instead of a wrapped value, and "2100)" gives 2100.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

const std::array<const char*, 250>& CSPConstraintEvaluator::FlagNames() { return kFlagNames; }
const std::array<SPCapabilityList, 52>& CSPConstraintEvaluator::CapabilityLists() { return kCapabilityLists; }

// The lists are evaluated only here, so a later change in the description's answers needs a new
// evaluator to be seen. Without a data manager every name still gets an entry, an empty one. That
// matters because IsNotInList treats a known empty list and an unknown name differently.
CSPConstraintEvaluator::CSPConstraintEvaluator(IDataMgr* dataMgr) : dataMgr_(dataMgr) {
    std::vector<std::string> options;
    for (const SPCapabilityList& list : kCapabilityLists) {
        // A list the description lacks, or that yields nothing, is kept empty.
        if (dataMgr_) dataMgr_->EvaluateMacro(list.name, list.feature, options);
        lists_[list.name] = options;
        // The vector is reused for all the macros. Emptying it keeps the options of one list out
        // of the next when a macro yields nothing.
        options.clear();
    }
}

CSPConstraintEvaluator::~CSPConstraintEvaluator() = default;

// Resetting comes first because the rules that follow build on flags that start "False"; a page
// corrected since the last run would otherwise keep its conflict.
void CSPConstraintEvaluator::Evaluate() {
    ResetFlags();
    const int32_t key = 0;
    CSP_ListViewDisplayInfo* model = GetSpecialPagesList(GetSpecialPagesRegistry(), &key);
    // With no list the flags have already been reset, so no conflict from an earlier list remains.
    if (!model) return;
    for (const auto& element : model->GetElements()) {
        RunElementRules(element.get());
    }
    // Runs after every element has been visited, so the list rules find the flags the single pages
    // have raised.
    RunListRules();
}

// Writes the settings directly, as SetTrue does, and not through the constraint handler that
// SetTrueSilently passes along.
void CSPConstraintEvaluator::ResetFlags() {
    if (!dataMgr_) return;
    for (const char* flag : kFlagNames) dataMgr_->SetOptionString(flag, "False");
}

// Exact, case-sensitive match. A name that is not among the kept lists gives false, the same
// answer as an option that is absent from a known list.
bool CSPConstraintEvaluator::IsInList(const std::string& list, const std::string& option) const {
    auto it = lists_.find(list);
    if (it == lists_.end()) return false;
    return std::find(it->second.begin(), it->second.end(), option) != it->second.end();
}

// Not the plain opposite of IsInList: for an unknown list both return false, so a mistyped list
// name raises no flag. For a known but empty list this returns true for every option.
bool CSPConstraintEvaluator::IsNotInList(const std::string& list, const std::string& option) const {
    auto it = lists_.find(list);
    if (it == lists_.end()) return false;
    return std::find(it->second.begin(), it->second.end(), option) == it->second.end();
}

// A failed read also gives false, so a false result does not prove that the flag is "True".
bool CSPConstraintEvaluator::ReadsFalse(const char* flag) {
    std::string value;
    if (!dataMgr_ || FAILED(dataMgr_->GetOptionString(flag, value))) return false;
    return value == "False";
}

void CSPConstraintEvaluator::SetTrue(const char* flag) {
    if (dataMgr_) dataMgr_->SetOptionString(flag, "True");
}

void CSPConstraintEvaluator::SetTrueSilently(const char* flag) {
    // Through the constraint engine, so that the description's rules on the flag act at once.
    if (dataMgr_) dataMgr_->ChangeOptionSilently(flag, "True", dataMgr_->GetCstHandler());
}

// ---- size window macros ----

void CSPConstraintEvaluator::EvaluateSizeMacro(const std::string& macro, SPSizeLimits& limits) {
    // The first character of the macro name, the "@", is dropped for the search below, so at least
    // one more must follow. On every early return here the limits keep the values the caller
    // passed in.
    if (!dataMgr_ || macro.size() < 2) return;
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    CDeviceDescription_PlugIn* description = manager ? manager->GetDeviceDescription() : nullptr;
    if (!description) return;
    DXDNODE entry;
    if (description->FindChildByValue(nullptr, &entry, "*ConstraintMacro:", macro.c_str() + 1) != S_OK) return;
    DXDNODE chosen;
    // The macro entry may hold nested switches. The node chosen is the "*Return:" that fits the
    // current settings, and its value is the text to parse.
    if (ResolveMacroSwitches(&entry, &chosen) != 0) return;
    const char* value = nullptr;
    DWORD size = 0;
    if (description->GetNodeValueEx(&chosen, &value, &size) != S_OK || !value) return;
    ParseSizeValue(value, limits);
}

// Finds the "*Return:" that applies under a node, depth first, and gives 0 when found and 1 when
// not. The switches are tried in order: the case matching the feature's current option is entered,
// and if nothing comes of it the next switch is tried. A "*Return:" directly under the node is
// therefore the default, used only once all its switches have failed.
int CSPConstraintEvaluator::ResolveMacroSwitches(const DXDNODE* node, DXDNODE* returnNode) {
    IDeviceModelMgr* manager = dataMgr_ ? dataMgr_->GetDeviceModelMgr() : nullptr;
    CDeviceDescription_PlugIn* description = manager ? manager->GetDeviceDescription() : nullptr;
    if (!description || !returnNode) return 1;
    // Has no upper bound of its own; it ends when FindChild finds no nth switch, and both outcomes
    // there return.
    for (DWORD n = 0;; ++n) {
        DXDNODE aSwitch;
        if (description->FindChild(node, &aSwitch, "*Switch:", n) != S_OK) {
            return description->FindChild(node, returnNode, "*Return:", 0) == S_OK ? 0 : 1;
        }
        const char* feature = description->GetNodeValue(&aSwitch);
        std::string option;
        // A switch without a feature name, or on a setting that cannot be read, is passed over, so
        // the later switches and the default still count.
        if (!feature || FAILED(dataMgr_->GetOptionString(feature, option))) continue;
        DXDNODE aCase;
        // A matching case is not enough: it must itself lead to a "*Return:", otherwise the loop
        // goes on.
        if (description->FindChildByValue(&aSwitch, &aCase, "*Case:", option.c_str()) == S_OK &&
            ResolveMacroSwitches(&aCase, returnNode) == 0) {
            return 0;
        }
    }
}

// Reads a window of four numbers and then any "^" terms. For
// "A^B(100,200,300,400)^>=WIDTH(250)^<LENGTH(350)-C" the kept text runs from "B" to the last ")".
// The window becomes width 100 to 300 and length 200 to 400, and the terms add the width limit
// ">=" 250 and the length limit "<" 350. Parts not present in the text leave their limits as they
// were.
void CSPConstraintEvaluator::ParseSizeValue(const std::string& value, SPSizeLimits& limits) {
    // Only the text between the first "^" and the last "-" counts.
    const size_t caret = value.find('^');
    const size_t start = caret == std::string::npos ? 0 : caret + 1;
    // Without a "-", or with the last one before the start, the text is kept to its end; this also
    // prevents a negative length in the substr below.
    size_t end = value.rfind('-');
    if (end == std::string::npos || end < start) end = value.size();
    const std::string kept = value.substr(start, end - start);

    const size_t open = kept.find('(');
    if (open != std::string::npos) {
        // The order is that of the text: both minimums before both maximums, and width before
        // length in each pair. The fourth number ends at the ")" and not at a comma.
        int32_t* const fields[] = {&limits.minWidth, &limits.minLength, &limits.maxWidth, &limits.maxLength};
        const char delimiters[] = {',', ',', ',', ')'};
        size_t pos = open + 1;
        for (int i = 0; i < 4; ++i) {
            const size_t stop = kept.find(delimiters[i], pos);
            *fields[i] = ReadInt32(kept.substr(pos, stop == std::string::npos ? std::string::npos : stop - pos));
            // The field just read is still stored, and the ones after it stay unchanged:
            // "(100,200" sets the minimum width to 100 and the minimum length to 200 and leaves
            // the maximums alone.
            if (stop == std::string::npos) break;
            pos = stop + 1;
        }
    }
    // The leading "^" was cut off above, so the first one found here begins a term. A term without
    // its ")" ends the scan.
    for (size_t at = kept.find('^'); at != std::string::npos;) {
        const size_t close = kept.find(')', at);
        if (close == std::string::npos) break;
        // The length close - at takes in the ")", which ParseTermNumber uses as the end of the
        // number.
        ParseSizeTerm(kept.substr(at + 1, close - at), limits);
        at = kept.find('^', close + 1);
    }
}

// Text that does not begin with a comparison sign is ignored, as is a term naming neither
// dimension. A second term for the same dimension replaces the first, since there is one limit and
// one operator for each.
void CSPConstraintEvaluator::ParseSizeTerm(const std::string& term, SPSizeLimits& limits) {
    if (term.empty() || (term[0] != '>' && term[0] != '<')) return;
    std::string op(1, term[0]);
    if (term.size() > 1 && term[1] == '=') op += '=';
    if (term.find("WIDTH") != std::string::npos) {
        limits.widthLimit = ParseTermNumber(term);
        limits.widthOperator = op;
    } else if (term.find("LENGTH") != std::string::npos) {
        limits.lengthLimit = ParseTermNumber(term);
        limits.lengthOperator = op;
    }
}

// A term without "(" gives 0, which CheckCustomSize takes as no limit at all.
int32_t CSPConstraintEvaluator::ParseTermNumber(const std::string& term) {
    const size_t open = term.find('(');
    if (open == std::string::npos) return 0;
    const size_t close = term.find(')', open);
    return ReadInt32(term.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

// Knows three operators; "<=" and an empty operator give false. CheckCustomSize handles "<="
// itself before it calls this, so another caller would have to do the same.
bool CSPConstraintEvaluator::CompareSizeTerm(const std::string& op, int32_t limit, int64_t value) {
    if (op == ">") return value > limit;
    if (op == ">=") return value >= limit;
    if (op == "<") return value < limit;
    return false;
}

// ---- shared tests ----

void CSPConstraintEvaluator::FlagIfSizeNotInList(const CSPElement* element, const char* flag, const char* list) {
    // Raises the flag only against a list that is known; a known empty list fails every size.
    if (element && IsNotInList(list, element->GetPaperSize())) SetTrue(flag);
}

void CSPConstraintEvaluator::FlagIfTypeNotInList(const CSPElement* element, const char* flag, const char* list) {
    if (element && IsNotInList(list, element->GetPaperType())) SetTrue(flag);
}

void CSPConstraintEvaluator::FlagIfSizeInNeitherList(const CSPElement* element, const char* flag, const char* lef,
                                                     const char* sef) {
    // Both lists must be known. IsInList answers false for an unknown name, so without this test a
    // missing list would count as a refusal.
    if (!element || !lists_.count(lef) || !lists_.count(sef)) return;
    const std::string size = element->GetPaperSize();
    // One list that accepts the size is enough to leave the flag alone.
    if (!IsInList(lef, size) && !IsInList(sef, size)) SetTrue(flag);
}

void CSPConstraintEvaluator::CheckSizeInList(const CSPElement* element, const char* flag, const char* list,
                                             const char* macro) {
    // "SpecifySize" is the option for a custom size and says nothing about its dimensions, so such
    // a page is measured against the macro's limits; all other sizes are judged by name.
    if (!element) return;
    if (element->GetPaperSize() == "SpecifySize") {
        CheckCustomSize(element, flag, macro);
    } else {
        FlagIfSizeNotInList(element, flag, list);
    }
}

// Flags a custom size in two cases: when it lies outside the window, or when it lies inside but
// meets both the length term and the width term. The terms thus mark a forbidden area within the
// window, unlike the window itself, which marks what is allowed.
void CSPConstraintEvaluator::CheckCustomSize(const CSPElement* element, const char* flag, const char* macro) {
    if (!element) return;
    SPSizeLimits limits;
    EvaluateSizeMacro(macro, limits);
    // Tenths of a millimetre to micrometres, in 64 bits so that no stored size wraps.
    const int64_t length = static_cast<int64_t>(element->GetCustomLength()) * 100;
    // The macro's limits are in micrometres: a stored width of 2100, which is 210.0 mm, is
    // compared as 210000.
    const int64_t width = static_cast<int64_t>(element->GetCustomWidth()) * 100;
    // The bounds belong to the window, so a size equal to a minimum or maximum passes. One
    // dimension outside is enough to fail.
    if (length < limits.minLength || length > limits.maxLength || width < limits.minWidth ||
        width > limits.maxWidth) {
        SetTrueSilently(flag);
        return;
    }
    auto holds = [this](const std::string& op, int32_t limit, int64_t value) {
        // A limit of 0 or less means that the macro gave no usable term, and such a term never
        // holds.
        if (limit <= 0) return false;
        return op == "<=" ? value <= limit : CompareSizeTerm(op, limit, value);
    };
    // Both must hold, so a macro with only one term flags nothing here. With length ">=" 300000
    // and width ">=" 220000, a page of 3200 by 2300 tenths inside the window is flagged, while one
    // of 3200 by 2100 is not, because 210000 is below the width limit.
    if (holds(limits.lengthOperator, limits.lengthLimit, length) &&
        holds(limits.widthOperator, limits.widthLimit, width)) {
        SetTrueSilently(flag);
    }
    // An accepted size leaves the flag alone: it starts "False" at every evaluation, and a
    // "True" that an earlier page set stays, so the flag says whether any page fails.
}

}  // namespace Kwpf
