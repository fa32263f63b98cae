/*
 * Answers the smallest and largest value of a custom page dimension as decimal text. The feature's
 * own description supplies the limits when it is a GPD or its version is recent enough; otherwise
 * they come from the custom page size records of the core model. Both paths fill the same two
 * cached texts, leaving one that is already set alone, and a query for one limit fails unless its
 * path can supply both.
 */
#include "paper/papersizes_custom.h"

#include <cstdlib>
#include <cstring>

#include "model/devicemodel.h"
#include "model/devicemodelmgr.h"
#include "paper/papersizes_shared.h"

namespace Kwpf {

using namespace PaperSizes;

namespace {

constexpr const char* kMaxValue = "*MaxValue:";
constexpr const char* kMinValue = "*MinValue:";

std::string TextOf(const BYTE* data, DWORD size) {
    if (!data) {
        return std::string();
    }
    const char* text = reinterpret_cast<const char*>(data);
    return std::string(text, strnlen(text, size));
}

}  // namespace

CFeature_CustomSize::CFeature_CustomSize(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                                         const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PlugIn(manager, container, name, node, needOptionUpdate) {}

bool CFeature_CustomSize::UsesDescriptionLimits() {
    if (Container() && Container()->IsGpd()) {
        return true;
    }
    std::string version;
    if (!Manager() || FAILED(Manager()->GetGlobalAttributeString("*DXDSpecVersion:", version))) {
        return false;
    }
    // atof yields 0 for text that is no number, which leads to the PPD limits. The margin of
    // 0.0005 absorbs rounding: 1.2 and 2.0 pass, 1.1 does not.
    const double number = std::atof(version.c_str());
    // Descriptions from version 1.2 on carry their own limits.
    return 1.2 - number < 0.0005;
}

bool CFeature_CustomSize::LimitsFromDescription() {
    const char* keywords[] = {kMaxValue, kMinValue};
    std::string* texts[] = {&maximum_, &minimum_};
    for (int i = 0; i < 2; ++i) {
        if (!texts[i]->empty()) {
            continue;
        }
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        // Calls the base class by name, since this class's own override would come back here
        // without end.
        if (SUCCEEDED(CFeature_PlugIn::GetFeatureAttributeImpl(keywords[i], &type, &data, &size))) {
            *texts[i] = TextOf(data, size);
        }
    }
    return !minimum_.empty() && !maximum_.empty();
}

HRESULT CFeature_CustomSize::LimitsFromPpd() {
    CDeviceModel* ppd = Model(kModelCore);
    if (!ppd) {
        return E_FAIL;
    }
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (FAILED(ppd->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &data, &size)) ||
        !data) {
        return E_FAIL;
    }
    size_t record = 0;
    if (Same(GetName(), "CustomPageWidth")) {
        record = 0;
    } else if (Same(GetName(), "CustomPageLength")) {
        record = 1;
    } else {
        return E_FAIL;
    }
    // Records of (order, minimum, maximum) in micrometres: the width first, then the height.
    if (size < (record + 1) * sizeof(CUSTOMSIZEPARAM)) {
        return E_FAIL;
    }
    CUSTOMSIZEPARAM param = {};
    // Copied out because the bytes need not be aligned for the struct.
    std::memcpy(&param, data + record * sizeof(CUSTOMSIZEPARAM), sizeof(param));
    if (minimum_.empty()) {
        // Micrometres become tenths of a millimetre, so 76200 gives the text 762.
        minimum_ = std::to_string(param.lMinVal / 100);
    }
    if (maximum_.empty()) {
        maximum_ = std::to_string(param.lMaxVal / 100);
    }
    return S_OK;
}

HRESULT CFeature_CustomSize::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) {
    const bool isMax = Same(keyword, kMaxValue);
    if (!isMax && !Same(keyword, kMinValue)) {
        return CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    }
    if (UsesDescriptionLimits()) {
        if (!LimitsFromDescription()) {
            return E_FAIL;
        }
    } else if (FAILED(LimitsFromPpd())) {
        return E_FAIL;
    }
    const std::string& text = isMax ? maximum_ : minimum_;
    // The length leaves out the terminating zero, unlike the cover paper's default option.
    return Answer(text.c_str(), static_cast<DWORD>(text.size()), kAttrNone, false, type, value, length);
}

}  // namespace Kwpf
