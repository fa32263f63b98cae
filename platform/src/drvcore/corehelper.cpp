// Control functions of the stand-in driver cores (kwplat/corehelper.h) that apply to both.
#include <kwplat/corehelper.h>

#include "drvcore/coreengine.h"

namespace KwPlat {

// The engine is looked up on each call and nothing is cached here. When FindCoreEngine gives null,
// the && stops before the engine is used and the caller gets false.
bool InitCoreDevmode(IPrintCoreHelper* helper, DEVMODEW* devmode, DWORD cbBuffer, const std::u16string& deviceName) {
    KwPlatInternal::CoreEngine* engine = KwPlatInternal::FindCoreEngine(helper);
    return engine != nullptr && engine->InitDevmode(devmode, cbBuffer, deviceName);
}

// A null devmode is refused here, before the engine sees it; InitCoreDevmode passes its pointer on
// unchecked.
bool ApplyCorePublicFields(IPrintCoreHelper* helper, DEVMODEW* devmode, DWORD cbSize) {
    KwPlatInternal::CoreEngine* engine = KwPlatInternal::FindCoreEngine(helper);
    return engine != nullptr && devmode != nullptr && engine->ApplyPublicFields(devmode, cbSize);
}

bool AddCoreConstraint(IPrintCoreHelper* helper, const std::string& feature1, const std::string& option1,
                       const std::string& feature2, const std::string& option2) {
    KwPlatInternal::CoreEngine* engine = KwPlatInternal::FindCoreEngine(helper);
    if (engine == nullptr) {
        return false;
    }
    // The braces fill the constraint by position: feature, option, feature, option. All four are
    // strings, so a swapped pair would still compile.
    engine->AddConstraint({feature1, option1, feature2, option2});
    return true;
}

bool RefuseCoreOption(IPrintCoreHelper* helper, const std::string& feature, const std::string& option,
                      HRESULT result) {
    KwPlatInternal::CoreEngine* engine = KwPlatInternal::FindCoreEngine(helper);
    if (engine == nullptr) {
        return false;
    }
    // AddRefusal's outcome is not looked at: true means that the helper had an engine, not that
    // the feature or option exists.
    engine->AddRefusal(feature, option, result);
    return true;
}

bool SetCoreFailure(IPrintCoreHelper* helper, HRESULT result) {
    KwPlatInternal::CoreEngine* engine = KwPlatInternal::FindCoreEngine(helper);
    if (engine == nullptr) {
        return false;
    }
    engine->SetFailure(result);
    return true;
}

// A helper without an engine is passed over silently, as there is no return value to tell the
// caller.
void ResetCoreControls(IPrintCoreHelper* helper) {
    KwPlatInternal::CoreEngine* engine = KwPlatInternal::FindCoreEngine(helper);
    if (engine != nullptr) {
        engine->ResetControls();
    }
}

}  // namespace KwPlat
