// A device model manager whose settings, attributes and description the test sets directly.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"

namespace KwJobTest {

// Each lookup reads a plain map at call time, so a change to a map counts from the next call. A
// missing key gives E_FAIL and leaves the caller's output variable as it was, which keeps "not
// set" apart from "set to an empty value".
class FakeMgr : public Kwpf::CDeviceModelMgr {
public:
    std::map<std::string, std::u16string> options;  // feature -> current option (wide)
    // The two names are joined by a slash into one key, as in "Staple/DefaultOption"; the value is
    // the whole list handed back.
    std::map<std::string, std::vector<std::string>> featureAttributes;  // "feature/attribute"
    std::map<std::string, std::string> globals;      // "*Key:" -> value
    // Borrowed: nothing here deletes it, and null is returned as it stands until a test sets it.
    Kwpf::CDeviceDescription_PlugIn* description = nullptr;
    // Counts the calls of EvaluateConstraints, which reports success each time.
    int evaluations = 0;

    void Set(const std::string& feature, const std::u16string& value) { options[feature] = value; }

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        const auto found = options.find(feature);
        if (found == options.end()) return E_FAIL;
        // Options are kept wide only, so the narrow form depends on the ANSI code page in force at
        // the call.
        option = Kwpf::WStringToAnsi(found->second);
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override {
        const auto found = options.find(feature);
        if (found == options.end()) return E_FAIL;
        option = found->second;
        return S_OK;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        const auto found = featureAttributes.find(feature + "/" + attribute);
        if (found == featureAttributes.end()) return E_FAIL;
        values = found->second;
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override {
        const auto found = globals.find(attribute);
        if (found == globals.end()) return E_FAIL;
        value = found->second;
        return S_OK;
    }
    Kwpf::CDeviceDescription_PlugIn* GetDeviceDescription() override { return description; }
    bool EvaluateConstraints() override {
        ++evaluations;
        return true;
    }
};

}  // namespace KwJobTest
