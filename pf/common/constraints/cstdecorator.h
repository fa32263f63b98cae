// Constraint handlers that wrap another handler: the decorator forwards every question to the
// wrapped handler (normally the data manager's engine) and lets a control, tab or dialog
// answer a few questions its own way. Two of them belong to the engine: the output-bin rule
// that the device model manager runs when it resolves its settings, and the web-management tab
// handler that hides three settings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "constraints/csthandler.h"

namespace Kwpf {

class IDeviceModelMgr;

class CCstHandler_Override : public ICstHandler {
public:
    // The wrapped handler is not owned and must outlive the decorator.
    explicit CCstHandler_Override(ICstHandler* base) : base_(base) {}
    CCstHandler_Override(const CCstHandler_Override&) = delete;
    CCstHandler_Override& operator=(const CCstHandler_Override&) = delete;

    ~CCstHandler_Override() override = default;
    bool GetConstrainedFeatures(ULONG_PTR context, DWORD context2, CCstFeaturesInfo& features) override;
    bool GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                               CCstOptionsInfo& options) override;
    bool GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature,
                             const std::string& value, CWhyCstInfo& why, bool clearPending) override;
    bool GetWhyConstrainedTracingMacros(ULONG_PTR context, DWORD context2, const std::string& feature,
                                        const std::string& value, CWhyCstInfo& why) override;
    // The wrapped handler's resolve with the lock check of a customised driver.
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;
    void RefreshFeatureStates() override;
    int GetFeatureState(const std::string& feature) override;
    bool EvaluateMacro(const std::string& expression, const std::string& feature,
                       std::vector<std::string>& options) override;
    // The action of this decorator's own why answer, so that an override of GetWhyConstrained
    // chooses the action.
    CConstraintAction* CreateAction(const std::string& feature, const std::string& value, CWhyCstInfo& why) override;
    CCstDMM* GetCstDMM() override;
    bool IsResolvableAction(int kind) override;

    virtual ICstHandler* GetBaseHandler();

private:
    ICstHandler* base_;
};

// What the output-bin rule reads of the settings.
struct OutputBinState {
    uint8_t finisher;
    uint8_t stacker;
    uint8_t outputMethod;
    uint32_t offsetCatchTray;
    uint8_t offsetStacking;
    uint8_t stapleCode;
    uint8_t pageLayout;
    uint32_t bookletFoldAndStaple;
    uint8_t punchCode;
    uint8_t foldCode;
    uint32_t innerOutputTray;
    uint32_t interposerUsed;
    uint32_t coilPunch;
    uint32_t perfectBinding;
};

// The output tray that the finishing, stacking and output-method settings call for.
class CCstHandler_OutputBin : public CCstHandler_Override {
public:
    CCstHandler_OutputBin(ICstHandler* base, IDeviceModelMgr* manager)
        : CCstHandler_Override(base), manager_(manager) {}
    // Adds ("OutputBin", tray) when the tray the settings call for is not the current one; the
    // context, feature and value are not used. Always true.
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;
    virtual void ReadOutputState(OutputBinState& state);
    // Writes the chosen tray's option name; returns 1.
    virtual int ChooseOutputBin(const OutputBinState& state, std::string& outputBin);

private:
    std::string Read(const std::string& feature, bool* readable = nullptr);

    IDeviceModelMgr* manager_;
};

// The web-management tab: hides the resource-library and page-region settings always and the
// document-monitor switch when the document-monitor client is missing.
class CCstHandler_Wendmere : public CCstHandler_Override {
public:
    // documentMonitorAvailable: whether the document-monitor client could be initialised when
    // the tab opened (the tab probes it).
    CCstHandler_Wendmere(ICstHandler* base, bool documentMonitorAvailable)
        : CCstHandler_Override(base), documentMonitor_(documentMonitorAvailable ? 1 : 0) {}
    int GetFeatureState(const std::string& feature) override;

private:
    uint8_t documentMonitor_;
};

}  // namespace Kwpf
