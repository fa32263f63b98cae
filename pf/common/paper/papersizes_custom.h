// The limits of the custom paper size: the features "CustomPageWidth" and "CustomPageLength"
// answer "*MinValue:" and "*MaxValue:" (tenths of a millimetre) from the description or, for a
// PostScript core with a description older than 1.2, from the PPD's custom page size range.
#pragma once
#include <windows.h>

#include <string>

#include "model/feature.h"

namespace Kwpf {

class CFeature_CustomSize : public CFeature_PlugIn {
public:
    CFeature_CustomSize(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name, const DXDNODE* node,
                        bool needOptionUpdate);

    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15

private:
    bool LimitsFromDescription();
    HRESULT LimitsFromPpd();
    bool UsesDescriptionLimits();

    // Decimal texts, filled once.
    std::string minimum_;
    std::string maximum_;
};

}  // namespace Kwpf
