// Parsing and evaluation of the constraint entries and arrays of the device description.
#include "constraints/cstrule.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "constraints/csttarget.h"
#include "constraints/cstview.h"
#include "description/description.h"

namespace Kwpf {

namespace {

constexpr const char* kFactoryDefault = "*FactoryDefault:";
constexpr const char* kPaperSize = "PaperSize";
constexpr const char* kOutputPaperSize = "OutputPaperSize";

struct ActionWord {
    std::string_view word;
    int kind;
};

constexpr ActionWord kActionWords[] = {
    {"NORMAL", CAK_NORMAL},       {"SILENTCHANGE", CAK_SILENTCHANGE},
    {"CHANGE", CAK_CHANGE},       {"SELECTIONCHANGE", CAK_SELECTIONCHANGE},
    {"SELECTION", CAK_SELECTION}, {"MARKED", CAK_MARKED},
    {"NOTALLOW", CAK_NOTALLOW},   {"SHOW", CAK_SHOW},
    {"CHECKED", CAK_CHECKED},     {"DIMOUT", CAK_DIMOUT},
    {"HIDE", CAK_HIDE},
};

// The position of the first character of a condition that starts its target (one of
// ".#^$:&"), or npos.
size_t FindConditionMarker(const std::string& condition) {
    for (size_t i = 0; i < condition.size(); ++i) {
        switch (condition[i]) {
        case '.': case '#': case '^': case '$': case ':': case '&': return i;
        default: break;
        }
    }
    return std::string::npos;
}

// The position of the next comma at parenthesis depth zero from start, or npos.
size_t NextTopLevelComma(const std::string& text, size_t start, size_t end) {
    int depth = 0;
    for (size_t i = start; i < end; ++i) {
        char c = text[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}

bool ReadFirstFactoryDefault(CCstDMM* view, const std::string& feature, std::string& value) {
    std::vector<std::string> values;
    if (view->GetFeatureAttributeList(feature, kFactoryDefault, values) != S_OK || values.empty()) {
        return false;
    }
    value = values.front();
    return true;
}

}  // namespace

// ---- one entry ----

CConstraint::CConstraint(CCstDMM* view, CDXDAccess* access) : view_(view), access_(access) {}

CConstraint::~CConstraint() = default;

int CConstraint::GetActionKind() const { return actionKind_; }

int CConstraint::GetTargetKind() const { return targetKind_; }

const std::string& CConstraint::GetFeature() const { return feature_; }

bool CConstraint::Load(const DXDNODE* node) {
    std::string text;
    if (access_ == nullptr || !access_->GetNodeValue(node, text)) {
        return false;
    }
    return Parse(text);
}

bool CConstraint::SplitEntry(const std::string& text, std::string& condition, std::string& action,
                             std::string& solutions, std::string& message) {
    condition.clear();
    action.clear();
    solutions.clear();
    message.clear();
    size_t open = text.find('(');
    if (open == std::string::npos || text.size() < open + 2) {
        return false;
    }
    // The last part ends before the last character (the closing parenthesis).
    const size_t end = text.size() - 1;
    size_t begin = open + 1;
    size_t cut1 = NextTopLevelComma(text, begin, end);
    if (cut1 == std::string::npos) {
        condition = text.substr(begin, end - begin);
        return false;
    }
    condition = text.substr(begin, cut1 - begin);
    size_t cut2 = NextTopLevelComma(text, cut1 + 1, end);
    if (cut2 == std::string::npos) {
        action = text.substr(cut1 + 1, end - cut1 - 1);
        return false;
    }
    action = text.substr(cut1 + 1, cut2 - cut1 - 1);
    size_t cut3 = NextTopLevelComma(text, cut2 + 1, end);
    if (cut3 == std::string::npos) {
        solutions = text.substr(cut2 + 1, end - cut2 - 1);
        return true;
    }
    solutions = text.substr(cut2 + 1, cut3 - cut2 - 1);
    message = text.substr(cut3 + 1, end - cut3 - 1);
    return true;
}

bool CConstraint::ParseAction(const std::string& word, int& kind) {
    if (word == "DIMOUTNOTALLOW") {
        std::string policy;
        bool notAllow = view_ != nullptr && view_->GetGlobalAttributeString("*DimoutNotAllowPolicy:", policy) == S_OK &&
                        policy == "NOTALLOW";
        kind = notAllow ? CAK_NOTALLOW : CAK_DIMOUT;
        return true;
    }
    for (const auto& entry : kActionWords) {
        if (word == entry.word) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

bool CConstraint::AddSolution(const std::string& item) {
    auto pair = std::make_unique<FeatureOptionPair>();
    size_t dot = item.find('.');
    if (dot == std::string::npos) {
        pair->feature = item;
        pair->option = item;
    } else {
        pair->feature = item.substr(0, dot);
        pair->option = item.substr(dot + 1);
    }
    if (pair->option == "DEFAULT") {
        if (!ReadFirstFactoryDefault(view_, pair->feature, pair->option)) {
            return false;
        }
    } else if (pair->option == "CURRENT") {
        std::string value;
        if (view_->GetCommittedOptionString(pair->feature, value) != S_OK) {
            return false;
        }
        pair->option = value;
    } else if (pair->option == "DEFAULT_PAPERSIZE") {
        if (!ReadFirstFactoryDefault(view_, kPaperSize, pair->option)) {
            return false;
        }
    }
    solutions_.push_back(std::move(pair));
    return true;
}

bool CConstraint::Parse(std::string const& text) {
    std::string condition;
    std::string action;
    std::string solutions;
    std::string message;
    const bool complete = SplitEntry(text, condition, action, solutions, message);

    // Condition: the feature, then the target from its marker on.
    size_t marker = FindConditionMarker(condition);
    feature_ = condition.substr(0, marker);
    if (feature_ == kNotSameAsPaperSize) {
        feature_ = kOutputPaperSize;
        notSameAsPaperSize_ = true;
    }
    if (marker != std::string::npos) {
        target_.reset(CTarget::Create(feature_, condition.substr(marker), access_, view_));
        targetKind_ = target_->GetKind();
    } else {
        targetKind_ = CTK_NONE;
    }

    // An entry without an action part, or with a word outside the action table, keeps kind
    // NORMAL: it still gates the other entries of its array but never acts by itself.
    bool actionKnown = false;
    if (action == "NORMAL") {
        actionKind_ = CAK_NORMAL;
        actionKnown = true;
    } else if (!action.empty()) {
        actionKnown = ParseAction(action, actionKind_);
    }

    bool solutionsResolved = true;
    if (complete && solutions != "NONE") {
        size_t list = solutions.find("LIST");
        if (list == std::string::npos) {
            solutionsResolved = AddSolution(solutions);
        } else {
            size_t begin = solutions.find('(', list);
            while (begin != std::string::npos && begin < solutions.size()) {
                ++begin;
                size_t end = solutions.find_first_of(",)", begin);
                std::string item =
                    solutions.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
                solutionsResolved = AddSolution(item) && solutionsResolved;
                if (end == std::string::npos || solutions[end] == ')') {
                    break;
                }
                begin = end;
            }
        }
    }
    message_ = message;
    return complete && actionKnown && solutionsResolved;
}

bool CConstraint::IsOptionConstrained(const std::string& feature, const std::string& option) {
    if (feature != feature_ || targetKind_ == CTK_NONE || !target_) {
        return false;
    }
    if (notSameAsPaperSize_ && option == "SameAsPaperSize") {
        return false;
    }
    return target_->Matches(option);
}

bool CConstraint::IsTextConstrained(const std::string& feature, const std::u16string& text) {
    return feature == feature_ && targetKind_ == CTK_STRING && target_ && target_->MatchesText(text);
}

void CConstraint::CollectConstrainedOptions(CCstOptionsInfo& options) {
    if (!target_) {
        return;
    }
    std::vector<std::string> list;
    target_->ApplyTo(list);
    for (const auto& option : list) {
        if (notSameAsPaperSize_ && option == "SameAsPaperSize") {
            continue;
        }
        options.AddOption(option, actionKind_, message_);
    }
}

void CConstraint::AddTriggerTo(CWhyCstInfo& why) {
    std::string value;
    if (view_->GetOptionString(feature_, value) != S_OK) {
        value.clear();
    }
    why.AddTrigger(feature_, value, actionKind_);
}

void CConstraint::AddWhyInfoTo(CWhyCstInfo& why) {
    if (actionKind_ != CAK_MARKED && why.GetActionKind() < actionKind_) {
        why.SetActionKind(actionKind_);
    }
    why.SetMessageName(message_);
    for (const auto& solution : solutions_) {
        std::string value;
        if (solution->option == "CURRENT_PAPERSIZE" || solution->option == "CURRENT_OUTPUTPAPERSIZE") {
            const char* source = solution->option == "CURRENT_PAPERSIZE" ? kPaperSize : kOutputPaperSize;
            if (view_->GetOptionString(source, value) != S_OK) {
                continue;
            }
        } else if (!solution->option.empty() && solution->option.front() == '@') {
            std::unique_ptr<CTarget> target(CTarget::Create(solution->feature, solution->option, access_, view_));
            auto* macro = dynamic_cast<CTarget_Macro*>(target.get());
            std::vector<std::string> options;
            if (macro == nullptr || !macro->EvaluateToOptions(options) || options.empty()) {
                continue;
            }
            value = options.front();
        } else {
            value = solution->option;
        }
        why.AddSolution(solution->feature, value, actionKind_);
    }
}

bool CConstraint::AddMacroSwitchesTo(CWhyCstInfo& why) {
    CMacroSwitchMap* map = view_->GetMacroSwitchMap();
    if (map == nullptr || map->GetMap().empty()) {
        return false;
    }
    for (const auto& [feature, value] : map->GetMap()) {
        why.AddMacroSwitch(feature, value, actionKind_);
    }
    return true;
}

void EnumRuleNodes(CDXDAccess* access, const DXDNODE* parent, const char* keyword, std::vector<DXDNODE>& nodes) {
    CDeviceDescription_PlugIn* description = access ? access->GetDescription() : nullptr;
    if (!description || !keyword) {
        return;
    }
    const size_t first = nodes.size();
    description->FindChildren(parent, keyword, nodes);
    const size_t count = nodes.size() - first;
    auto valueOf = [description](const DXDNODE& node) {
        const char* value = description->GetNodeValue(&node);
        return std::string_view(value ? value : "");
    };
    // Most lists are a few entries long: a look back costs less than a table.
    constexpr size_t kLookBackLength = 16;
    if (count <= kLookBackLength) {
        for (size_t i = first + 1; i < nodes.size(); ++i) {
            const std::string_view value = valueOf(nodes[i]);
            for (size_t j = first; j < i; ++j) {
                if (valueOf(nodes[j]) == value) {
                    nodes[i] = nodes[j];
                    break;
                }
            }
        }
        return;
    }
    std::unordered_map<std::string_view, DXDNODE> firstOfValue;
    firstOfValue.reserve(count);
    for (size_t i = first; i < nodes.size(); ++i) {
        nodes[i] = firstOfValue.emplace(valueOf(nodes[i]), nodes[i]).first->second;
    }
}

// ---- one array ----

CConstraintsArray* CConstraintsArray::Create(CDXDAccess* access, CCstDMM* view, const DXDNODE* node) {
    auto* array = new CConstraintsArray(access, view);
    array->Load(node);
    return array;
}

CConstraintsArray::CConstraintsArray(CDXDAccess* access, CCstDMM* view) : access_(access), view_(view) {}

CConstraintsArray::~CConstraintsArray() = default;

bool CConstraintsArray::Load(const DXDNODE* node) {
    if (access_ == nullptr) {
        return false;
    }
    std::vector<DXDNODE> children;
    EnumRuleNodes(access_, node, "*Constraint:", children);
    for (const DXDNODE& child : children) {
        auto entry = std::make_unique<CConstraint>(view_, access_);
        entry->Load(&child);
        entries_.push_back(std::move(entry));
    }
    return true;
}

bool CConstraintsArray::HoldsAsCondition(CConstraint& other) {
    const int kind = other.GetTargetKind();
    if (kind == CTK_NONE || kind == CTK_EVENT) {
        return true;
    }
    const std::string& feature = other.GetFeature();
    if (kind == CTK_STRING) {
        std::u16string text;
        if (view_->GetOptionW(feature, text) != S_OK) {
            return !view_->HasFeature(feature);
        }
        return other.IsTextConstrained(feature, text);
    }
    std::string value;
    if (view_->GetOptionString(feature, value) != S_OK) {
        return !view_->HasFeature(feature);
    }
    return other.IsOptionConstrained(feature, value);
}

bool CConstraintsArray::AreOtherConditionsMet(const CConstraint* entry) {
    for (const auto& other : entries_) {
        if (other.get() != entry && !HoldsAsCondition(*other)) {
            return false;
        }
    }
    return true;
}

bool CConstraintsArray::AreOtherConditionsMetOnce(size_t entry, uint64_t& tested, uint64_t& held) {
    if (entries_.size() > 64) {
        return AreOtherConditionsMet(entries_[entry].get());
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i == entry) {
            continue;
        }
        const uint64_t bit = uint64_t{1} << i;
        if (!(tested & bit)) {
            tested |= bit;
            if (HoldsAsCondition(*entries_[i])) {
                held |= bit;
            }
        }
        if (!(held & bit)) {
            return false;
        }
    }
    return true;
}

bool CConstraintsArray::CollectFeatures(ULONG_PTR, DWORD, CCstFeaturesInfo& features) {
    for (const auto& entry : entries_) {
        if (entry->GetTargetKind() == CTK_NONE && AreOtherConditionsMet(entry.get())) {
            features.AddFeature(entry->GetFeature(), entry->GetActionKind());
        }
    }
    return true;
}

bool CConstraintsArray::CollectOptions(ULONG_PTR, DWORD, const std::string& feature, CCstOptionsInfo& options) {
    for (const auto& entry : entries_) {
        const int kind = entry->GetTargetKind();
        if (entry->GetActionKind() == CAK_NORMAL || kind == CTK_NONE || kind == CTK_EVENT ||
            entry->GetFeature() != feature) {
            continue;
        }
        if (AreOtherConditionsMet(entry.get())) {
            entry->CollectConstrainedOptions(options);
        }
    }
    return true;
}

bool CConstraintsArray::Evaluate(ULONG_PTR, DWORD, const std::string& feature, const std::string& option,
                                 CWhyCstInfo& why) {
    CMacroSwitchMap* map = view_->GetMacroSwitchMap();
    // The settings stay as they are while the array is evaluated, so each entry that gates
    // several acting ones is tested once (the entries tested so far, and those that held). A
    // tracing query tests them again for each acting entry, so that the switches its macros
    // pass are recorded for it.
    uint64_t tested = 0;
    uint64_t held = 0;
    for (size_t index = 0; index < entries_.size(); ++index) {
        const auto& entry = entries_[index];
        if (map != nullptr) {
            map->Clear();
        }
        if (entry->GetActionKind() == CAK_NORMAL || !entry->IsOptionConstrained(feature, option) ||
            !(map != nullptr ? AreOtherConditionsMet(entry.get()) : AreOtherConditionsMetOnce(index, tested, held))) {
            continue;
        }
        for (const auto& other : entries_) {
            const int kind = other->GetTargetKind();
            if (other != entry && kind != CTK_NONE && kind != CTK_EVENT) {
                other->AddTriggerTo(why);
            }
        }
        entry->AddWhyInfoTo(why);
        if (map != nullptr) {
            AddMacroSwitchesTo(why);
        }
    }
    return true;
}

bool CConstraintsArray::AddMacroSwitchesTo(CWhyCstInfo& why) {
    for (const auto& entry : entries_) {
        if (entry->GetTargetKind() != CTK_EVENT) {
            entry->AddMacroSwitchesTo(why);
        }
    }
    return true;
}

}  // namespace Kwpf
