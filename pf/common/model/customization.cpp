/*
 * Answers whether a feature's default was customized or locked, and whether the driver as a whole
 * is a customized one. Both classes prefer the manager and fall back to the light settings. With
 * neither, feature questions fail, and the driver's mark is read from the printer's stored data
 * instead. The driver's mark is cached after the first successful detection, whereas feature
 * answers are read anew on each call.
 */
#include "model/customization.h"

#include "base/printerdata.h"
#include "model/devicemodelmgr.h"
#include "model/lightsettings.h"

namespace Kwpf {

// "None" overwrites the flags while the other words add to them. "NotChange" sets the default bit
// too, so a locked feature also counts as having a customized default. An unknown word leaves the
// state as it was.
void ParseCustomizeFlag(CCustomizeState& state, const std::string& word) {
    if (word == "None") {
        state.flags = kCustomizeFlagNone;
    } else if (word == "DefaultOption") {
        state.flags |= kCustomizeFlagDefault;
    } else if (word == "NotChange") {
        state.flags |= kCustomizeFlagDefault | kCustomizeFlagLocked;
    }
}

HRESULT CCustomizeInfo::GetFeatureAttribute(const char* feature, const char* attribute,
                                            std::vector<std::string>& values) {
    if (!feature || !attribute) {
        return E_FAIL;
    }
    if (manager_) {
        return manager_->GetFeatureAttributeList(feature, attribute, values);
    }
    if (light_) {
        const std::string name = attribute;
        // The light settings are asked with the full keyword of the description, so the short name
        // used by GetCustomizedDefault is translated. Other names, such as "*CustomizeFlag:", go
        // through unchanged.
        const char* keyword = name == "DefaultOption" ? "*DefaultOption:" : attribute;
        return light_->GetFeatureAttribute(feature, keyword, values);
    }
    return E_FAIL;
}

bool CCustomizeInfo::GetCustomizeState(const char* feature, CCustomizeState& state) {
    std::vector<std::string> values;
    // A successful read with no values counts as no state. Of several values only the first is
    // used.
    if (FAILED(GetFeatureAttribute(feature, "*CustomizeFlag:", values)) || values.empty()) {
        return false;
    }
    ParseCustomizeFlag(state, values.front());
    return true;
}

bool CCustomizeInfo::IsLocked(const char* feature) {
    CCustomizeState state;
    return GetCustomizeState(feature, state) && (state.flags & kCustomizeFlagLocked) != 0;
}

bool CCustomizeInfo::HasCustomizedDefault(const char* feature) {
    CCustomizeState state;
    return GetCustomizeState(feature, state) && (state.flags & kCustomizeFlagDefault) != 0;
}

bool CCustomizeInfo::GetCustomizedDefault(const char* feature, std::string& option) {
    std::vector<std::string> values;
    if (FAILED(GetFeatureAttribute(feature, "DefaultOption", values)) || values.empty()) {
        return false;
    }
    option = values.front();
    return true;
}

bool CCustomizeInfo::IsLockedTo(const char* feature, const char* option) {
    if (!option || !IsLocked(feature)) {
        return false;
    }
    std::string customized;
    return GetCustomizedDefault(feature, customized) && customized == option;
}

// True only when the option is both the customized default and the feature's current setting. The
// current setting comes from the manager, so with light settings alone the answer is false.
bool CCustomizeInfo::IsCustomizedDefaultValue(const char* feature, const char* option) {
    if (!option || !manager_) {
        return false;
    }
    std::string customized;
    if (!GetCustomizedDefault(feature, customized) || customized != option) {
        return false;
    }
    std::string current;
    return SUCCEEDED(manager_->GetOptionString(feature, current)) && current == option;
}

// A failed detection is not cached, so the next call tries again. The return value is then false,
// and only the detected output tells "not customized" from "could not be found out".
bool CDriverCustomizeInfo::IsCustomizedDriver(bool* detected) {
    if (!detected_) {
        Detect();
    }
    if (detected) {
        *detected = detected_;
    }
    return mark_ != 0;
}

bool CDriverCustomizeInfo::SaveCustomizedFlag() {
    // Nothing is written when detection fails, so an unknown state never overwrites the stored
    // mark.
    if (!detected_ && !Detect()) {
        return false;
    }
    return SetPrinterDataDword(printer_, u"", u"CustomizedDriver", static_cast<DWORD>(mark_));
}

bool CDriverCustomizeInfo::Detect() {
    mark_ = 0;
    if (manager_ || light_) {
        std::string value;
        // A non-empty "*PDCTID:" takes precedence and gives mark 1, and only the exact word "True"
        // gives 2. When neither applies the mark stays 0, which still counts as detected.
        if (SUCCEEDED(GetDescriptionValue("*PDCTID:", value)) && !value.empty()) {
            mark_ = 1;
        } else if (SUCCEEDED(GetDescriptionValue("*CustomizedDriver:", value)) && value == "True") {
            mark_ = 2;
        }
    } else {
        DWORD stored = 0;
        // Reads back the value that SaveCustomizedFlag writes, so the mark is available without a
        // description.
        if (!GetPrinterDataDword(printer_, u"", u"CustomizedDriver", stored)) {
            return false;
        }
        mark_ = static_cast<int>(stored);
    }
    detected_ = true;
    return true;
}

HRESULT CDriverCustomizeInfo::GetDescriptionValue(const char* keyword, std::string& value) {
    if (!keyword) {
        return E_FAIL;
    }
    if (manager_) {
        return manager_->GetGlobalAttributeString(keyword, value);
    }
    if (light_) {
        return light_->GetGlobalAttribute(keyword, value);
    }
    return E_FAIL;
}

}  // namespace Kwpf
