// The constraint engine as the device model sees it: the handler interface through which the
// data manager and the device model manager ask their questions, and the engine's own entries
// that the model's hooks use by default. All of it is implemented by the engine
// (constraints/); the model only calls it, so that the engine may read the model and not the
// other way round.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "model/cstresult.h"

namespace Kwpf {

class CConstraintAction;
class CCstDMM;
class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

// Most operations take two caller context values first (a pointer-sized value and a 32-bit
// number). The engine only passes them on; wrapping handlers may read them.
class ICstHandler {
public:
    virtual ~ICstHandler() = default;
    virtual bool GetConstrainedFeatures(ULONG_PTR context, DWORD context2, CCstFeaturesInfo& features) = 0;
    virtual bool GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                                       CCstOptionsInfo& options) = 0;
    virtual bool GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature,
                                     const std::string& value, CWhyCstInfo& why, bool clearPending) = 0;
    virtual bool GetWhyConstrainedTracingMacros(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                const std::string& value, CWhyCstInfo& why) = 0;
    // GetWhyConstrainedEx with the pending values cleared afterwards.
    virtual bool GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature,
                                   const std::string& value, CWhyCstInfo& why) {
        return GetWhyConstrainedEx(context, context2, feature, value, why, true);
    }
    // True when the change can be made; the solutions then hold every setting to write, the
    // requested one included.
    virtual bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                         CFinalSolutionsInfo& solutions) = 0;
    virtual void RefreshFeatureStates() = 0;
    // The action kind of the feature as of the last RefreshFeatureStates; 0 when none.
    virtual int GetFeatureState(const std::string& feature) = 0;
    virtual bool EvaluateMacro(const std::string& expression, const std::string& feature,
                               std::vector<std::string>& options) = 0;
    // A new action for the strongest kind of the change; the caller deletes it.
    virtual CConstraintAction* CreateAction(const std::string& feature, const std::string& value,
                                            CWhyCstInfo& why) = 0;
    virtual CCstDMM* GetCstDMM() = 0;
    // False for NOTALLOW, DIMOUT and HIDE.
    virtual bool IsResolvableAction(int kind) = 0;
};

// The engine's handler over the description with its rule arrays loaded (CCstHandler::Create),
// owned by the caller, or null: the device model manager's default handler factory.
ICstHandler* MakeEngineCstHandler(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager);

// Evaluates a constraint macro ("@CM_...") on the manager's committed settings without a
// handler; false, with the list untouched, when the expression is no macro. The default of the
// feature objects' macro hook.
bool EvaluateConstraintMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                             const std::string& expression, const std::string& feature,
                             std::vector<std::string>& options);

// The resolve that every caller outside the handler uses: the handler's resolve and, for a
// customised driver, the check of the solutions against the administrator's locked settings.
bool ResolveWithLayoutRules(ICstHandler* handler, ULONG_PTR context, DWORD context2, const std::string& feature,
                            const std::string& option, CFinalSolutionsInfo& final);

// The output-bin pass of the device model manager: the output-bin rule over the manager's
// handler. Installed as the manager's default.
bool ResolveOutputBin(ICstHandler* handler, IDeviceModelMgr* manager, CFinalSolutionsInfo& solutions);

}  // namespace Kwpf
