// Adapters from the readers' small interfaces to the device model manager.
#include "model/mgradapters.h"

namespace Kwpf {

// Without a manager the text is emptied before E_FAIL goes back, so a caller that looks only at
// the text meets no leftover value. Otherwise the manager's own result code is passed on
// unchanged.
HRESULT CMgrCurrentOptionSource::GetOptionString(const std::string& feature, std::string& option) {
    if (!manager_) {
        option.clear();
        return E_FAIL;
    }
    return manager_->GetOptionString(feature, option);
}

HRESULT CMgrCharCheckSource::GetOptionString(const std::string& feature, std::string& option) {
    if (!manager_) {
        option.clear();
        return E_FAIL;
    }
    return manager_->GetOptionString(feature, option);
}

HRESULT CMgrCharCheckSource::GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                                     std::vector<std::string>& values) {
    // A missing manager leaves `values` as the caller passed it, unlike GetOptionString, which
    // empties its result; the list counts only after a success code.
    if (!manager_) return E_FAIL;
    return manager_->GetFeatureAttributeList(feature, attribute, values);
}

HRESULT CMgrCharCheckSource::GetOptionAttributeList(const std::string& feature, const std::string& option,
                                                    const std::string& attribute, std::vector<std::string>& values) {
    if (!manager_) return E_FAIL;
    return manager_->GetOptionAttributeList(feature, option, attribute, values);
}

HRESULT CMgrDevmodeDumpSource::GetOption(const std::string& feature, std::string& option) {
    if (!manager_) {
        option.clear();
        return E_FAIL;
    }
    return manager_->GetOptionString(feature, option);
}

HRESULT CMgrDevmodeDumpSource::GetFeatureAttribute(const std::string& feature, const std::string& attribute,
                                                   DWORD& type, const void*& data, DWORD& size) {
    if (!manager_) return E_FAIL;
    // The manager fills a `const BYTE*`, which cannot bind to the interface's `const void*&`, so a
    // local stands in between. It is copied out on failure too, as null unless the manager stored
    // something.
    const BYTE* bytes = nullptr;
    HRESULT hr = manager_->GetFeatureAttribute(feature.c_str(), attribute.c_str(), &type, &bytes, &size);
    data = bytes;
    return hr;
}

HRESULT CMgrQrzSettingSource::GetOptionW(const char* name, std::u16string& text) {
    // A null name is stopped here and gives the same answer as a missing manager: empty text and
    // E_FAIL.
    if (!manager_ || !name) {
        text.clear();
        return E_FAIL;
    }
    return manager_->GetOptionW(name, text);
}

}  // namespace Kwpf
