#include "paper/papersizes_output.h"

#include <algorithm>
#include <cstring>

#include "base/localetext.h"
#include "model/devicemodelmgr.h"
#include "paper/papersizes_shared.h"

namespace Kwpf {

using namespace PaperSizes;

namespace {

constexpr UINT kSameAsPaperSizeNameId = 23052;
constexpr const char16_t kBackslash[] = u"\\";
constexpr const char* kSelectedOutputFormCrc = "SelectedOutputFormCRC";

bool Contains(const std::vector<std::string>& list, PCSTR option) {
    return option && std::find(list.begin(), list.end(), option) != list.end();
}

// The first value of a feature attribute read through the manager.
bool FirstFeatureValue(IDeviceModelMgr* manager, const char* feature, const char* attribute, std::string& value) {
    std::vector<std::string> values;
    if (!manager || FAILED(manager->GetFeatureAttributeList(feature, attribute, values)) || values.empty()) {
        return false;
    }
    value = values.front();
    return true;
}

}  // namespace

// ---- Output size ----------------------------------------------------------------------------

CFeature_OutputPaperSize::CFeature_OutputPaperSize(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                                   PCSTR name, const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PaperSize_Common(manager, container, name, node, needOptionUpdate) {}

HRESULT CFeature_OutputPaperSize::GetOptionArray(PCSTR** options, DWORD* count, DWORD) {
    if (!options || !count) {
        return E_INVALIDARG;
    }
    options_.clear();
    options_.push_back(kSameAsPaperSize);
    std::vector<PCSTR> fixed;
    if (!GetPaperSizeOptions(Manager(), kPaperListFixed | kPaperListNoMacroFilter, fixed)) {
        return E_FAIL;
    }
    std::vector<std::string> cannotOutput;
    const bool filtered = EvaluateMacro(Manager(), "@CM_PaperSize_Fixed_CannotOutput", kPaperSize, cannotOutput);
    for (PCSTR option : fixed) {
        if (!filtered || !Contains(cannotOutput, option)) {
            options_.push_back(option);
        }
    }
    ResolveOptionMacro(GetName(), options_);
    // User forms are not subject to the output macro.
    if (!AppendFormsWithinLimits(Manager(), kPaperListCommonForms | kPaperListLocalForms, options_)) {
        return E_FAIL;
    }
    *options = options_.data();
    *count = static_cast<DWORD>(options_.size());
    return S_OK;
}

HRESULT CFeature_OutputPaperSize::GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                                                     DWORD* length) {
    if (!option || !keyword) {
        return E_INVALIDARG;
    }
    if (Same(option, kSameAsPaperSize)) {
        if (Same(keyword, "DisplayName")) {
            if (sameAsPaperSizeName_.empty()) {
                LoadDefaultString(Manager(), kSameAsPaperSizeNameId, sameAsPaperSizeName_);
            }
            if (sameAsPaperSizeName_.empty()) {
                return E_FAIL;
            }
            return Answer(sameAsPaperSizeName_.c_str(), static_cast<DWORD>(sameAsPaperSizeName_.size() * 2),
                          kAttrUnicode, true, type, value, length);
        }
        if (Same(keyword, "FormName")) {
            return Answer(kBackslash, 2, kAttrUnicode, true, type, value, length);
        }
        std::string current;
        if (!Manager() || FAILED(Manager()->GetOptionString(kPaperSize, current))) {
            return E_FAIL;
        }
        return Manager()->GetOptionAttribute(kPaperSize, current.c_str(), keyword, type, value, length);
    }
    if (Same(option, kSpecifySize) && Same(keyword, "PaperDimension") && Manager() && Manager()->GetInitMode() == 0) {
        PCSTR stored = nullptr;
        if (SUCCEEDED(CFeature_PaperSize_Common::GetOptionImpl(&stored)) && StartsWith(stored, "KWL_")) {
            int width = 0;
            int localLength = 0;
            Manager()->GetOptionInt("SelectedLocalFormWidth", width);
            Manager()->GetOptionInt("SelectedLocalFormLength", localLength);
            localFormSize_[0] = width;
            localFormSize_[1] = localLength;
            return Answer(localFormSize_, sizeof(localFormSize_), kAttrSize, false, type, value, length);
        }
    }
    return AskPaperSize(Manager(), option, keyword, type, value, length);
}

HRESULT CFeature_OutputPaperSize::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value,
                                                          DWORD* length) {
    if (Same(keyword, "DefaultOption")) {
        std::vector<std::string> allowed;
        if (EvaluateMacro(Manager(), "@CM_OutputPaperSize", std::string(), allowed) &&
            Contains(allowed, kSameAsPaperSize)) {
            return Answer(kSameAsPaperSize, static_cast<DWORD>(std::strlen(kSameAsPaperSize) + 1), kAttrAscii, true,
                          type, value, length);
        }
    }
    return CFeature_PaperSize_Common::GetFeatureAttributeImpl(keyword, type, value, length);
}

uint16_t CFeature_OutputPaperSize::FormNameCrc(PCSTR option) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (FAILED(GetOptionAttribute(option, "FormName", &type, &data, &size)) || !data) {
        return 0;
    }
    return CalcCrc16(data, size);
}

HRESULT CFeature_OutputPaperSize::GetOptionImpl(PCSTR* option) {
    IDeviceModelMgr* manager = Manager();
    if (!option) {
        return E_INVALIDARG;
    }
    // A value handed over by the feature this one inherits from, taken once.
    std::string source;
    std::string inherited;
    if (manager && FirstFeatureValue(manager, GetName(), "*InheritFrom:", source) &&
        SUCCEEDED(manager->GetOptionString(source, inherited)) && inherited != "INITIAL") {
        manager->SetOptionString(GetName(), inherited);
        manager->SetOptionString(source, "INITIAL");
    }
    PCSTR stored = nullptr;
    HRESULT hr = CFeature_PaperSize_Common::GetOptionImpl(&stored);
    if (FAILED(hr)) {
        return hr;
    }
    if (manager && manager->GetInitMode() == 0 && StartsWith(stored, "KWL_")) {
        *option = kSpecifySize;
        return hr;
    }
    int recorded = 0;
    const uint16_t crc = FormNameCrc(stored);
    if (!manager || FAILED(manager->GetOptionInt(kSelectedOutputFormCrc, recorded))) {
        recorded = 0;
    }
    if (recorded == 0 || (static_cast<uint32_t>(recorded) & 0xFFFF) == crc) {
        *option = stored;
        return hr;
    }
    // The recorded form is gone or renamed: back to the factory default.
    std::string factory;
    if (FirstFeatureValue(manager, GetName(), "*FactoryDefault:", factory)) {
        manager->SetOptionString(GetName(), factory);
    }
    hr = CFeature_PaperSize_Common::GetOptionImpl(&stored);
    if (SUCCEEDED(hr)) {
        *option = stored;
    }
    return hr;
}

void CFeature_OutputPaperSize::RecordChosenForm(PCSTR option) {
    IDeviceModelMgr* manager = Manager();
    if (!manager || !option) {
        return;
    }
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (SUCCEEDED(GetOptionAttribute(option, "FormName", &type, &data, &size)) && data) {
        const uint16_t crc = CalcCrc16(data, size);
        manager->SetOptionInt(kSelectedOutputFormCrc, static_cast<int16_t>(crc));
    }
    data = nullptr;
    size = 0;
    int32_t formType = 0;
    if (SUCCEEDED(GetOptionAttribute(option, "FormType", &type, &data, &size)) && data && size >= sizeof(int32_t)) {
        std::memcpy(&formType, data, sizeof(int32_t));
    }
    int32_t width = 0;
    int32_t length = 0;
    if (formType == static_cast<int32_t>(PaperSizeKind::Local) && GetPaperDimension(manager, option, width, length)) {
        manager->SetOptionInt("SelectedLocalFormWidth", width);
        manager->SetOptionInt("SelectedLocalFormLength", length);
    }
}

HRESULT CFeature_OutputPaperSize::SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                 DWORD* result) {
    const HRESULT hr =
        CFeature_PaperSize_Common::SetOptionsImpl(devmode, size, resolveConflicts, pairs, count, written, result);
    if (SUCCEEDED(hr) && pairs && count > 0) {
        RecordChosenForm(pairs[0].pszOption);
    }
    return hr;
}

HRESULT CFeature_OutputPaperSize::SetOptionImpl(PCSTR option, DWORD* result) {
    const HRESULT hr = CFeature_PaperSize_Common::SetOptionImpl(option, result);
    if (SUCCEEDED(hr)) {
        RecordChosenForm(option);
    }
    return hr;
}

// ---- Watermark preview size -----------------------------------------------------------------

CFeature_wmPreviewPaperSize::CFeature_wmPreviewPaperSize(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                                         PCSTR name, const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PaperSize_Common(manager, container, name, node, needOptionUpdate) {}

HRESULT CFeature_wmPreviewPaperSize::GetOptionArray(PCSTR** options, DWORD* count, DWORD) {
    if (!options || !count) {
        return E_INVALIDARG;
    }
    options_.clear();
    if (!GetPaperSizeOptions(Manager(), kAllPaperSizes, options_)) {
        return E_FAIL;
    }
    std::vector<std::string> longSizes;
    if (EvaluateMacro(Manager(), "@CM_PaperSize_LONGX", std::string(), longSizes)) {
        options_.erase(std::remove_if(options_.begin(), options_.end(),
                                      [&longSizes](PCSTR option) { return Contains(longSizes, option); }),
                       options_.end());
    }
    const auto custom =
        std::find_if(options_.begin(), options_.end(), [](PCSTR option) { return Same(option, kSpecifySize); });
    if (custom != options_.end()) {
        options_.erase(custom);
    }
    *options = options_.data();
    *count = static_cast<DWORD>(options_.size());
    return S_OK;
}

HRESULT CFeature_wmPreviewPaperSize::GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                                                        DWORD* length) {
    return AskPaperSize(Manager(), option, keyword, type, value, length);
}

}  // namespace Kwpf
