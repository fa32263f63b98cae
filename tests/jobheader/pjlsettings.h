// A device model manager that answers from a table of settings, for the job-header item tests:
// current options by feature name, feature and option attribute lists, and nothing else. A
// feature absent from the table cannot be read.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"

namespace KwPjlTest {

class SettingsMgr : public Kwpf::CDeviceModelMgr {
public:
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            option.clear();
            return E_FAIL;
        }
        option = found->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            return E_FAIL;
        }
        option = Kwpf::Utf8ToWString(found->second);
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        auto found = options.find(feature);
        value = 0;
        if (found == options.end()) {
            return E_FAIL;
        }
        value = atoi(found->second.c_str());
        return S_OK;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        auto found = featureAttributes.find({feature, attribute});
        if (found == featureAttributes.end()) {
            return E_FAIL;
        }
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& values) override {
        auto found = optionAttributes.find({feature + "/" + option, attribute});
        if (found == optionAttributes.end()) {
            return E_FAIL;
        }
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string&, std::string& value) override {
        value.clear();
        return E_FAIL;
    }
    bool EvaluateConstraints() override { return true; }

    void Set(const std::string& feature, const std::string& option) { options[feature] = option; }
    void Remove(const std::string& feature) { options.erase(feature); }

    std::map<std::string, std::string> options;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> featureAttributes;
    // Keyed by "feature/option" and the attribute keyword.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> optionAttributes;
};

// The lines of a text split at "\r\n" (or "\n" when lf is set); the text after the last line
// end counts as a line only when it is not empty.
inline std::vector<std::string> SplitLines(const std::string& text, const std::string& lineEnd = "\r\n") {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(lineEnd, start);
        if (end == std::string::npos) {
            if (start < text.size()) {
                lines.push_back(text.substr(start));
            }
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + lineEnd.size();
    }
}

}  // namespace KwPjlTest
