#include "constraints/csthandler.h"

#include <memory>

#include "constraints/cstaction.h"
#include "constraints/cstrule.h"
#include "constraints/csttarget.h"
#include "description/description.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

const char kConstraintsArrayKeyword[] = "*ConstraintsArray:";
const char kForcedConstraintsArrayKeyword[] = "*ForcedConstraintsArray:";

// Evaluates a macro expression for a feature over the given access and view; false, with the
// list untouched, when the expression is not a constraint macro.
bool EvaluateMacroOver(CDXDAccess* access, CCstDMM* view, const std::string& expression, const std::string& feature,
                       std::vector<std::string>& options) {
    std::unique_ptr<CTarget> target(CTarget::Create(feature, expression, access, view));
    auto* macro = dynamic_cast<CTarget_Macro*>(target.get());
    if (!macro) return false;
    return macro->EvaluateToOptions(options);
}

}  // namespace

CCstHandler* CCstHandler::Create(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager) {
    auto handler = std::make_unique<CCstHandler>(description);
    if (!handler->Init(manager)) return nullptr;
    return handler.release();
}

CCstHandler::CCstHandler(CDeviceDescription_PlugIn* description) : description_(description) {}

CCstHandler::~CCstHandler() {
    for (CConstraintsArray* array : arrays_) delete array;
    arrays_.clear();
    for (CConstraintsArray* array : forcedArrays_) delete array;
    forcedArrays_.clear();
    delete access_;
    access_ = nullptr;
    delete view_;
    view_ = nullptr;
    featureStates_.Clear();
}

bool CCstHandler::Init(IDeviceModelMgr* manager) {
    // Without a description there are no rules to read; refuse rather than answer for a model
    // that was never described.
    if (!description_ || access_ || view_) return false;
    access_ = new CDXDAccess(description_);
    view_ = new CCstDMM(manager);
    if (!LoadConstraintsArrays() || !LoadForcedConstraintsArrays()) return false;
    arraysByFeature_ = IndexArrays(arrays_);
    forcedArraysByFeature_ = IndexArrays(forcedArrays_);
    return true;
}

CCstHandler::ArrayIndex CCstHandler::IndexArrays(const std::vector<CConstraintsArray*>& arrays) {
    // An entry acts for a change only when its own condition feature is the changed one, its
    // action is not NORMAL and it has a target (CConstraint::IsOptionConstrained is false
    // otherwise, whatever the target or the settings); the test comes before any condition is
    // read, so an array without such an entry adds nothing to the answer and changes nothing.
    ArrayIndex index;
    size_t entries = 0;
    for (CConstraintsArray* array : arrays) entries += array->GetEntries().size();
    index.reserve(entries);
    for (CConstraintsArray* array : arrays) {
        for (const auto& entry : array->GetEntries()) {
            if (entry->GetActionKind() == CAK_NORMAL || entry->GetTargetKind() == CTK_NONE) continue;
            std::vector<CConstraintsArray*>& list = index[entry->GetFeature()];
            if (list.empty() || list.back() != array) list.push_back(array);
        }
    }
    return index;
}

const std::vector<CConstraintsArray*>& CCstHandler::ArraysActingOn(const std::string& feature, bool forced) const {
    static const std::vector<CConstraintsArray*> kNone;
    const ArrayIndex& index = forced ? forcedArraysByFeature_ : arraysByFeature_;
    auto it = index.find(feature);
    return it == index.end() ? kNone : it->second;
}

namespace {

bool LoadArrays(CDXDAccess* access, CCstDMM* view, const char* keyword, std::vector<CConstraintsArray*>& out) {
    std::vector<DXDNODE> nodes;
    EnumRuleNodes(access, nullptr, keyword, nodes);
    CConstraintsArray::CreateEach(access, view, nodes, out);
    return true;
}

}  // namespace

bool CCstHandler::LoadConstraintsArrays() {
    return LoadArrays(access_, view_, kConstraintsArrayKeyword, arrays_);
}

bool CCstHandler::LoadForcedConstraintsArrays() {
    return LoadArrays(access_, view_, kForcedConstraintsArrayKeyword, forcedArrays_);
}

void CCstHandler::SetDeviceModelMgr(IDeviceModelMgr* manager) {
    if (view_) view_->SetDeviceModelMgr(manager);
}

CCstDMM* CCstHandler::GetCstDMM() { return view_; }

bool CCstHandler::IsResolvableAction(int kind) {
    return kind != CAK_NOTALLOW && kind != CAK_DIMOUT && kind != CAK_HIDE;
}

bool CCstHandler::IsChangingAction(int kind) { return kind >= CAK_SILENTCHANGE && kind <= CAK_SELECTION; }

bool CCstHandler::EvaluateArrays(ULONG_PTR context, DWORD context2, const std::string& feature,
                                 const std::string& value, CWhyCstInfo& why, bool forced, bool clearAfter) {
    std::string saved;
    if (FAILED(view_->GetOptionString(feature, saved))) saved.clear();
    view_->SetPending(feature, value);
    // Only the arrays that can act on the feature, in their list order: the others would add
    // nothing, so the answer is the one over every array.
    for (CConstraintsArray* array : ArraysActingOn(feature, forced)) {
        array->Evaluate(context, context2, feature, value, why);
    }
    view_->SetPending(feature, saved);
    if (clearAfter) view_->ClearPending();
    return true;
}

bool CCstHandler::GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature,
                                      const std::string& value, CWhyCstInfo& why, bool clearPending) {
    EvaluateArrays(context, context2, feature, value, why, true, clearPending);
    if (why.GetActionKind() != CAK_NORMAL) return true;
    EvaluateArrays(context, context2, feature, value, why, false, clearPending);
    return true;
}

bool CCstHandler::GetWhyConstrainedTracingMacros(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                 const std::string& value, CWhyCstInfo& why) {
    auto* switches = new CMacroSwitchMap();
    view_->SetMacroSwitchMap(switches);
    EvaluateArrays(context, context2, feature, value, why, true, true);
    EvaluateArrays(context, context2, feature, value, why, false, true);
    view_->SetMacroSwitchMap(nullptr);
    delete switches;
    return true;
}

bool CCstHandler::ResolveRecursive(ULONG_PTR context, DWORD context2, const std::string& feature,
                                   const std::string& value, bool forced, unsigned depth) {
    if (depth >= kMaxResolveDepth) return false;
    std::string current;
    if (FAILED(view_->GetOptionString(feature, current))) current.clear();
    // Below the requested change a value already in force brings nothing new; this is what
    // ends a chain of rules that comes back to where it started.
    if (depth != 0 && current == value) return true;

    CWhyCstInfo why;
    EvaluateArrays(context, context2, feature, value, why, forced, false);
    const int kind = why.GetActionKind();
    if (!IsResolvableAction(kind)) return false;
    view_->SetPending(feature, value);
    if (IsChangingAction(kind)) {
        // A copy: the records must stay valid while deeper levels evaluate.
        const std::vector<CstKindRecord> solutions = why.GetSolutions();
        for (const CstKindRecord& solution : solutions) {
            if (!ResolveRecursive(context, context2, solution.feature, solution.value, forced, depth + 1)) {
                return false;
            }
        }
    }
    return true;
}

namespace {

void AddPendingTo(CCstDMM* view, CFinalSolutionsInfo& solutions) {
    for (const auto& [feature, value] : view->GetPendingValues()) solutions.AddSolution(feature, value);
}

}  // namespace

bool CCstHandler::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                          CFinalSolutionsInfo& solutions) {
    view_->ClearPending();
    bool result = ResolveRecursive(context, context2, feature, value, false, 0);
    if (result) {
        AddPendingTo(view_, solutions);
        result = solutions.HasSolution(feature, value);
    }
    if (result) {
        // The forced rules get their say over every setting the change brings about; until the
        // requested feature's own record comes up it reads as its committed value.
        view_->RemovePending(feature);
        const std::vector<CstKindRecord> records = solutions.GetSolutions();
        for (const CstKindRecord& record : records) {
            ResolveRecursive(context, context2, record.feature, record.value, true, 0);
        }
        AddPendingTo(view_, solutions);
        result = solutions.HasSolution(feature, value);
    }
    view_->ClearPending();
    return result;
}

bool CCstHandler::GetConstrainedFeatures(ULONG_PTR context, DWORD context2, CCstFeaturesInfo& features) {
    // No setting changes while the arrays are looked at: a feature that gates several of them
    // is read once.
    CCstReadHold hold(view_);
    for (CConstraintsArray* array : arrays_) array->CollectFeatures(context, context2, features);
    CCstFeaturesInfo forced;
    for (CConstraintsArray* array : forcedArrays_) array->CollectFeatures(context, context2, forced);
    features.Merge(forced);
    return true;
}

bool CCstHandler::GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                                        CCstOptionsInfo& options) {
    CCstReadHold hold(view_);
    for (CConstraintsArray* array : arrays_) array->CollectOptions(context, context2, feature, options);
    CCstOptionsInfo forced;
    for (CConstraintsArray* array : forcedArrays_) array->CollectOptions(context, context2, feature, forced);
    options.Merge(forced);
    return true;
}

void CCstHandler::RefreshFeatureStates() {
    featureStates_.Clear();
    GetConstrainedFeatures(0, 0, featureStates_);
}

int CCstHandler::GetFeatureState(const std::string& feature) {
    for (const CstFeatureRecord& record : featureStates_.GetList()) {
        if (record.feature == feature) return record.kind;
    }
    return CAK_NORMAL;
}

bool CCstHandler::EvaluateMacro(const std::string& expression, const std::string& feature,
                                std::vector<std::string>& options) {
    return EvaluateMacroOver(access_, view_, expression, feature, options);
}

CConstraintAction* CCstHandler::CreateAction(const std::string& feature, const std::string& value, CWhyCstInfo& why) {
    // Through the handler's own slot, so that a wrapping handler's answer decides the kind.
    GetWhyConstrained(0, 0, feature, value, why);
    return CConstraintAction::Create(why.GetActionKind());
}

bool EvaluateConstraintMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                             const std::string& expression, const std::string& feature,
                             std::vector<std::string>& options) {
    if (!description) return false;
    CDXDAccess access(description);
    CCstDMM view(manager);
    return EvaluateMacroOver(&access, &view, expression, feature, options);
}

ICstHandler* MakeEngineCstHandler(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager) {
    return CCstHandler::Create(description, manager);
}

void InstallConstraintEngine() { SetCstHandlerFactory(&MakeEngineCstHandler); }

}  // namespace Kwpf
