// Features whose options are PaperSize's sizes: the size of the printed sheet
// ("OutputPaperSize": "SameAsPaperSize" or one of PaperSize's sizes) and the paper of the
// watermark editor's preview ("wmPreviewPaperSize"). Their values are kept by the base feature;
// every attribute they do not answer themselves is PaperSize's.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "paper/papersize.h"

namespace Kwpf {

class CFeature_OutputPaperSize : public CFeature_PaperSize_Common {
public:
    CFeature_OutputPaperSize(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                             const DXDNODE* node, bool needOptionUpdate);

    // "SameAsPaperSize", PaperSize's fixed sizes that can be output, filtered by
    // "@CM_OutputPaperSize", then the user forms within the custom-size limits.
    HRESULT GetOptionArray(PCSTR** options, DWORD* count, DWORD listFlags) override;              // 1
    HRESULT GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                               DWORD* length) override;                                           // 10
    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15
    // Takes over an inherited value, maps a stored local form to "SpecifySize" before the
    // manager is initialised, and falls back to the factory default when the stored form is
    // no longer the one that was chosen.
    HRESULT GetOptionImpl(PCSTR* option) override;                                                // 17
    HRESULT SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                           DWORD count, DWORD* written, DWORD* result) override;                  // 19
    HRESULT SetOptionImpl(PCSTR option, DWORD* result) override;                                  // 21

private:
    // Records the chosen form's name check value and, for a local form, its size.
    void RecordChosenForm(PCSTR option);
    // The check value of an option's "FormName"; 0 when it cannot be read.
    uint16_t FormNameCrc(PCSTR option);

    std::u16string sameAsPaperSizeName_;
    int32_t localFormSize_[2] = {0, 0};
    std::vector<PCSTR> options_;
};

class CFeature_wmPreviewPaperSize : public CFeature_PaperSize_Common {
public:
    CFeature_wmPreviewPaperSize(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                                const DXDNODE* node, bool needOptionUpdate);

    // PaperSize's whole list without the sizes of "@CM_PaperSize_LONGX" and without
    // "SpecifySize".
    HRESULT GetOptionArray(PCSTR** options, DWORD* count, DWORD listFlags) override;              // 1
    HRESULT GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                               DWORD* length) override;                                           // 10

private:
    std::vector<PCSTR> options_;
};

}  // namespace Kwpf
