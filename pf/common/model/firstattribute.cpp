#include "model/firstattribute.h"

#include <cstring>
#include <vector>

#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Attributes whose list the manager makes from more than the attribute's one text. Asked once
// for each feature: most attributes are told apart by their first letters alone.
bool HasListOfItsOwn(const char* attribute) {
    // Their second letters: most attributes asked are none of these.
    if (attribute[0] == '\0') {
        return false;
    }
    switch (attribute[1]) {
        case 'A': case 'B': case 'M': case 'I': case 'E': case 'e':
            break;
        default:
            return false;
    }
    static constexpr const char* kListed[] = {"*Action:",  "*Bitmap:",        "*Bitmap2:",       "DefaultOption",
                                              "*MinMaxSb:", "*MinMaxDb:",     "*InhibitCharsSb:", "*InhibitCharsDb:",
                                              "*ErrMsgID:"};
    for (const char* listed : kListed) {
        if (attribute[0] == listed[0] && attribute[0] != '\0' && attribute[1] == listed[1] &&
            std::strcmp(attribute, listed) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool GetFirstFeatureAttribute(IDeviceModelMgr& manager, const std::string& feature, const char* attribute,
                              std::string& value) {
    if (!attribute) return false;
    if (!HasListOfItsOwn(attribute)) {
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        if (FAILED(manager.GetFeatureAttribute(feature.c_str(), attribute, &type, &data, &size))) {
            return false;
        }
        const char* text = data ? reinterpret_cast<const char*>(data) : "";
        const size_t length = data ? strnlen(text, size) : 0;
        if (length == 0 || text[0] != '@') {
            value.assign(text, length);
            return true;
        }
    }
    std::vector<std::string> values;
    if (FAILED(manager.GetFeatureAttributeList(feature, attribute, values)) || values.empty()) {
        return false;
    }
    value = std::move(values.front());
    return true;
}

}  // namespace Kwpf
