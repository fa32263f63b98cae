// Constraint macros: named nodes of the description whose switches and cases pick, for the
// current settings, the target text that the macro stands for.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "constraints/cstrule.h"
#include "constraints/csttarget.h"
#include "constraints/cstview.h"
#include "description/description.h"

namespace Kwpf {

namespace {

constexpr const char* kSwitch = "*Switch:";
constexpr const char* kCase = "*Case:";
constexpr const char* kReturn = "*Return:";

// The nesting of macro evaluations on this thread. A macro whose result (or a case) leads back
// to itself would otherwise be evaluated for ever.
thread_local int g_macroNesting = 0;

class NestingGuard {
public:
    NestingGuard() { ++g_macroNesting; }
    ~NestingGuard() { --g_macroNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool TooDeep() const { return g_macroNesting > CTarget_Macro::kMaxNesting; }
};

}  // namespace

CTarget_Macro::CTarget_Macro(const std::string& feature, std::string_view text, CDXDAccess* access,
                             CCstDMM* view)
    : CTarget(CTK_OPTION, feature, text, access, view) {}

std::string CTarget_Macro::GetMacroName() const { return text_.empty() ? std::string() : text_.substr(1); }

bool CTarget_Macro::FindMacroNode(DXDNODE* node) {
    if (access_ == nullptr) {
        return false;
    }
    // The name is the text after its first character (GetMacroName), read in place.
    const char* name = text_.empty() ? "" : text_.c_str() + 1;
    return access_->FindChildByValue(nullptr, "*ConstraintMacro:", name, node) ||
           access_->FindChildByValue(nullptr, "*Macro:", name, node);
}

bool CTarget_Macro::GetSwitchValue(const DXDNODE* switchNode, std::string& feature, std::string& value) {
    feature.clear();
    if (access_ == nullptr || !access_->GetNodeValue(switchNode, feature)) {
        return false;
    }
    if (view_->GetOptionString(feature, value) == S_OK) {
        return true;
    }
    if (!feature.empty() && feature.front() == '$') {
        return view_->GetGlobalAttributeString('*' + feature.substr(1) + ':', value) == S_OK;
    }
    // A case that names E_FAIL catches a switch on a feature this model does not have.
    value = "E_FAIL";
    return true;
}

bool CTarget_Macro::FindMatchingCase(const DXDNODE* switchNode, DXDNODE* caseNode) {
    std::string feature;
    std::string value;
    if (!GetSwitchValue(switchNode, feature, value)) {
        return false;
    }
    // The cases as the access lists them by value, without a copy of each value.
    std::vector<DXDNODE> cases;
    EnumRuleNodes(access_, switchNode, kCase, cases);
    for (const DXDNODE& candidate : cases) {
        std::string_view caseText;
        if (!ReadNodeText(access_, &candidate, caseText)) {
            continue;
        }
        std::unique_ptr<CTarget> target(CTarget::Create(feature, caseText, access_, view_));
        std::vector<std::string> options;
        target->ApplyTo(options);
        for (const auto& option : options) {
            if (option == value) {
                *caseNode = candidate;
                return true;
            }
        }
    }
    return false;
}

bool CTarget_Macro::EvaluateMacroNode(const DXDNODE* node, DXDNODE* returnNode) {
    if (access_ == nullptr) {
        return false;
    }
    DXDNODE switchNode;
    for (DWORD i = 0; access_->FindChild(node, kSwitch, i, &switchNode); ++i) {
        if (CMacroSwitchMap* map = view_->GetMacroSwitchMap()) {
            std::string feature;
            std::string value;
            if (GetSwitchValue(&switchNode, feature, value)) {
                map->SetSwitch(feature, value);
            }
        }
        DXDNODE caseNode;
        if (FindMatchingCase(&switchNode, &caseNode) && EvaluateMacroNode(&caseNode, returnNode)) {
            return true;
        }
    }
    return access_->FindChild(node, kReturn, 0, returnNode);
}

std::unique_ptr<CTarget> CTarget_Macro::ResultTarget() {
    DXDNODE macro;
    DXDNODE result;
    if (!FindMacroNode(&macro) || !EvaluateMacroNode(&macro, &result)) {
        return nullptr;
    }
    std::string_view returnText;
    ReadNodeText(access_, &result, returnText);
    return std::unique_ptr<CTarget>(CTarget::Create(feature_, returnText, access_, view_));
}

bool CTarget_Macro::EvaluateToOptions(std::vector<std::string>& list) {
    NestingGuard guard;
    if (guard.TooDeep()) {
        return false;
    }
    std::unique_ptr<CTarget> target = ResultTarget();
    if (!target) {
        return false;
    }
    target->ApplyTo(list);
    target.reset();
    AddSameAsPaperSize(list);
    return true;
}

bool CTarget_Macro::CollectOptions(std::vector<std::string>& list) { return EvaluateToOptions(list); }

bool CTarget_Macro::Matches(const std::string& value) {
    NestingGuard guard;
    if (guard.TooDeep()) {
        return false;
    }
    std::unique_ptr<CTarget> target = ResultTarget();
    return target && target->Matches(value) != negated_;
}

bool CTarget_Macro::GetFirstSwitch(std::string& feature, std::string& value) {
    DXDNODE macro;
    DXDNODE switchNode;
    if (!FindMacroNode(&macro) || !access_->FindChild(&macro, kSwitch, 0, &switchNode)) {
        return false;
    }
    return GetSwitchValue(&switchNode, feature, value);
}

}  // namespace Kwpf
