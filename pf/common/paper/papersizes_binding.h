// The paper sizes of a perfect-bound book: the body paper ("BodyPaperSize"), the cover paper
// ("CoverPaperSize") and the finished, trimmed size ("FinishingSize"). Their options are
// PaperSize's; the fixed sizes' dimensions come from their "*MMDimensions:".
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "paper/papersize.h"

namespace Kwpf {

class CFeature_PaperSize_PerfectBinding : public CFeature_PaperSize_Common {
public:
    CFeature_PaperSize_PerfectBinding(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                                      const DXDNODE* node, bool needOptionUpdate);

    HRESULT GetOptionArray(PCSTR** options, DWORD* count, DWORD listFlags) override;              // 1
    HRESULT GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                               DWORD* length) override;                                           // 10

protected:
    // PaperSize's attribute of the option, "PaperDimension" of a fixed size from the map.
    HRESULT BindingAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length);

private:
    bool FillSizeMap();

    std::map<std::string, std::pair<int32_t, int32_t>> sizes_;  // option -> width, length
    bool sizesFilled_ = false;
    int32_t dimension_[2] = {0, 0};
    std::vector<PCSTR> options_;
};

class CFeature_PaperSize_PerfectBinding_CoverPaperSize : public CFeature_PaperSize_PerfectBinding {
public:
    CFeature_PaperSize_PerfectBinding_CoverPaperSize(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                                     PCSTR name, const DXDNODE* node, bool needOptionUpdate);

    HRESULT GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) override;  // 15
    // "Tabloid" where the locale's paper is "Letter", else "A3".
    std::string GetLocaleDefaultPaperSize() override;

private:
    std::string defaultOption_;
};

class CFeature_PaperSize_PerfectBinding_FinishingSize : public CFeature_PaperSize_PerfectBinding {
public:
    // Reads the limits of "FinishingSizeLength" and "FinishingSizeWidth" here; when the
    // manager cannot answer them yet (those features are made later), at first need.
    CFeature_PaperSize_PerfectBinding_FinishingSize(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                                    PCSTR name, const DXDNODE* node, bool needOptionUpdate);

    HRESULT GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                               DWORD* length) override;                                           // 10

    bool HasLimits() const { return limitsRead_; }

private:
    // True once all four limits have been read; they are kept from then on.
    bool ReadLimits();
    // The finished size of "SpecifySize" by the cut method, in tenths of a millimetre.
    void ComputeFinishingSize(int32_t& width, int32_t& length);

    int32_t finishingSize_[2] = {0, 0};
    std::u16string specifySizeName_;
    // Tenths of a millimetre; only used when all four could be read.
    int32_t minLength_ = 0;
    int32_t maxLength_ = 0;
    int32_t minWidth_ = 0;
    int32_t maxWidth_ = 0;
    bool limitsRead_ = false;
};

}  // namespace Kwpf
