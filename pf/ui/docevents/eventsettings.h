// The settings manager of a document-event object, counting what can change the settings it
// answers with: a new DEVMODE, core helper or description, an initialisation or load, and
// every option set through it. What the object keeps of its settings (the settings item it
// sent at the start of a document) stays right while the count stays the same.
#pragma once
#include "model/devicemodelmgr.h"

namespace Kwpf {

// The data kind of a feature: the settings item sent to the rendering side carries the features
// kept in the DEVMODE and some of the printer's device options.
inline constexpr char kDataTypeKeyword[] = "*OEMDataType:";

class CDocEventSettings : public CDeviceModelMgr {
public:
    // Each feature's data kind, which every document's settings item asks, is found with the
    // feature table.
    CDocEventSettings() { FindWithFeatures(kDataTypeKeyword); }

    // Changes since the object was made; only ever grows.
    DWORD GetChangeCount() const { return changes_; }

    void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;
    void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;
    void SetDeviceDescription(CDeviceDescription_PlugIn* description) override;
    void SetPublicDevmode(DEVMODEW* devmode) override;
    void SetOemDevmode(void* privatePart) override;
    HRESULT Init(BYTE mode) override;
    HRESULT ReInit(BYTE mode) override;
    HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                       DWORD count, DWORD* written, DWORD* result) override;
    HRESULT ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) override;
    HRESULT SetOptionW(const std::string& feature, const std::u16string& option) override;
    HRESULT SetOptionInt(const std::string& feature, int value) override;
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override;
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
    HRESULT SetOption(PCSTR feature, PCSTR option, DWORD* result) override;
    HRESULT RestoreOptions(const COptionSnapshot* snapshot) override;
    void LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) override;
    void SetPrinterHandle(HANDLE printer) override;
    HRESULT SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) override;
    HRESULT DdmSetItemNumber(DEVMODEW* devmode, DWORD size, DWORD item, LONG value) override;
    HRESULT DdmSetItemText(DEVMODEW* devmode, DWORD size, DWORD item, PCSTR text, DWORD length) override;
    HRESULT DdmSetItemRecord(DWORD item, const tagLOGFONTW& record) override;
    HRESULT DdmSetItemShortRecord(DWORD item, const tagLOGFONTA& record) override;
    bool ValidateSettings() override;
    void SetPublicPaperSize(SHORT paperSize, DWORD paperSizeFlag) override;
    bool ResolveConstraints(CFinalSolutionsInfo* solutions) override;
    bool ApplySolutions(const CFinalSolutionsInfo* solutions) override;
    void ResetFeaturesForEvent(DWORD kind, bool reset) override;
    void ResetAfterLoad(DWORD kind, bool reset) override;
    void ResetAllCustomized() override;
    void ResetTemporaryFeatures() override;
    void ResetIfCustomized(PCSTR feature) override;
    void ResetToDefault(PCSTR feature) override;

private:
    DWORD changes_ = 0;
};

}  // namespace Kwpf
