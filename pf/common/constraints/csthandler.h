// The constraint handler: holds every rule array of the device description and answers state
// queries, why-constrained queries and the resolve of a requested change. It never writes the
// model; tentative values live in its engine view and come back as solutions.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "constraints/cstview.h"
#include "model/cstengine.h"
#include "model/cstresult.h"

namespace Kwpf {

class CConstraintAction;
class CConstraintsArray;
class CDeviceDescription_PlugIn;
class CDXDAccess;
class IDeviceModelMgr;

class CCstHandler : public ICstHandler {
public:
    // A handler over the description with its rule arrays loaded, or null; the caller owns it.
    static CCstHandler* Create(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager);

    explicit CCstHandler(CDeviceDescription_PlugIn* description);
    CCstHandler(const CCstHandler&) = delete;
    CCstHandler& operator=(const CCstHandler&) = delete;

    ~CCstHandler() override;
    bool GetConstrainedFeatures(ULONG_PTR context, DWORD context2, CCstFeaturesInfo& features) override;
    bool GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                               CCstOptionsInfo& options) override;
    bool GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature,
                             const std::string& value, CWhyCstInfo& why, bool clearPending) override;
    bool GetWhyConstrainedTracingMacros(ULONG_PTR context, DWORD context2, const std::string& feature,
                                        const std::string& value, CWhyCstInfo& why) override;
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;
    void RefreshFeatureStates() override;
    int GetFeatureState(const std::string& feature) override;
    bool EvaluateMacro(const std::string& expression, const std::string& feature,
                       std::vector<std::string>& options) override;
    CConstraintAction* CreateAction(const std::string& feature, const std::string& value, CWhyCstInfo& why) override;
    CCstDMM* GetCstDMM() override;
    bool IsResolvableAction(int kind) override;

    virtual void SetDeviceModelMgr(IDeviceModelMgr* manager);
    // Tests value for feature against the forced or the normal arrays; the feature's previous
    // value is restored as its pending value afterwards. Always true.
    virtual bool EvaluateArrays(ULONG_PTR context, DWORD context2, const std::string& feature,
                                const std::string& value, CWhyCstInfo& why, bool forced, bool clearAfter);
    virtual bool Init(IDeviceModelMgr* manager);
    virtual bool LoadConstraintsArrays();
    virtual bool LoadForcedConstraintsArrays();
    virtual bool ResolveRecursive(ULONG_PTR context, DWORD context2, const std::string& feature,
                                  const std::string& value, bool forced, unsigned depth);
    // True for the kinds that make the engine follow a rule's solutions (1 to 4).
    virtual bool IsChangingAction(int kind);

    // A chain of consequences stops (and the resolve fails) at this nesting depth.
    static constexpr unsigned kMaxResolveDepth = 20;

private:
    // For each feature, the arrays of one list that hold an entry able to act on a change of it
    // (an entry other than NORMAL with that condition feature and a target), in list order: no
    // entry of any other array can fire for that change, so a change looks only at these. The
    // keys are the entries' own feature names, which live and stay as they are as long as the
    // arrays.
    using ArrayIndex = std::unordered_map<std::string_view, std::vector<CConstraintsArray*>>;
    static ArrayIndex IndexArrays(const std::vector<CConstraintsArray*>& arrays);
    const std::vector<CConstraintsArray*>& ArraysActingOn(const std::string& feature, bool forced) const;

    CDeviceDescription_PlugIn* description_;
    CCstDMM* view_ = nullptr;
    CDXDAccess* access_ = nullptr;
    std::vector<CConstraintsArray*> arrays_;
    std::vector<CConstraintsArray*> forcedArrays_;
    CCstFeaturesInfo featureStates_;
    // Built once the arrays are loaded; the rules never change afterwards.
    ArrayIndex arraysByFeature_;
    ArrayIndex forcedArraysByFeature_;
};

// The steps of the lock check.
bool CheckSolutionsAgainstLocks(ICstHandler* handler, ULONG_PTR context, DWORD context2,
                                const std::string& feature, CFinalSolutionsInfo& final);
// Takes out of records every solution that moves a locked feature away from its fixed value
// and lists those features in locked; true when one was taken out.
bool RemoveLockedSolutions(ICstHandler* handler, std::vector<CstKindRecord>& records,
                           std::vector<std::string>& locked);
bool CanKeepLockedValues(ICstHandler* handler, ULONG_PTR context, DWORD context2,
                         const std::vector<std::string>& locked, const std::vector<CstKindRecord>& remaining);
bool FindReplacementPaperSize(ICstHandler* handler, std::string& paperSize);
bool FindFirstSelectablePaperSize(ICstHandler* handler, std::string& paperSize);
bool IsChangeSelectable(ICstHandler* handler, ULONG_PTR context, DWORD context2, const std::string& feature,
                        const std::string& option, bool clearPending);
bool IsOptionSelectable(ICstHandler* handler, ULONG_PTR context, DWORD context2, const std::string& feature,
                        const std::string& option);
void SetLockWarningFlags(ICstHandler* handler, CFinalSolutionsInfo& final, const std::vector<std::string>& locked);

// Makes every device model manager of the process build its constraint handler with
// CCstHandler::Create.
void InstallConstraintEngine();

}  // namespace Kwpf
