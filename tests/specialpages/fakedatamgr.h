// A data manager that answers from small tables: option lists with their "*Value:" numbers,
// display names, resource strings, a few current values and feature states.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/datamgr.h"

namespace KwSpTest {

// Stands in for the data manager in tests that fill the public tables directly. A lookup that
// finds nothing is reported as E_FAIL or false, except for feature states, which fall back to 0.
// Nothing is computed from other settings or checked against rules.
class FakeDataMgr : public Kwpf::CDataMgr {
public:
    // feature -> (option, "*Value:" text or "" for none) in description order
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> options;
    // The key is the pair of feature and option, since two features may have options of the same
    // name.
    std::map<std::pair<std::string, std::string>, std::u16string> optionNames;
    std::map<std::string, std::u16string> featureNames;
    std::map<UINT, std::u16string> strings;
    // Current values as text. GetOptionInt parses the same text, so an entry read that way has to
    // begin with a number; std::stoi throws otherwise.
    std::map<std::string, std::u16string> current;
    std::map<std::string, int> states;

    HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& list, DWORD) override {
        auto it = options.find(feature);
        if (it == options.end()) return E_FAIL;
        // Appends in description order and does not clear the list first.
        for (const auto& [option, value] : it->second) list.push_back(option);
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& values) override {
        if (attribute != "*Value:") return E_FAIL;
        auto it = options.find(feature);
        if (it == options.end()) return E_FAIL;
        for (const auto& [name, value] : it->second) {
            // An option with an empty number text ends in E_FAIL, just like an unknown option.
            if (name == option && !value.empty()) {
                values.push_back(value);
                return S_OK;
            }
        }
        return E_FAIL;
    }
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override {
        auto it = optionNames.find({feature, option});
        // The name is emptied on a miss, so no earlier text is left in it.
        name = it == optionNames.end() ? std::u16string() : it->second;
        return it != optionNames.end();
    }
    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override {
        auto it = featureNames.find(feature);
        name = it == featureNames.end() ? std::u16string() : it->second;
        return it != featureNames.end();
    }
    bool LoadString(UINT id, std::u16string& text) override {
        auto it = strings.find(id);
        text = it == strings.end() ? std::u16string() : it->second;
        return it != strings.end();
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& value) override {
        auto it = current.find(feature);
        if (it == current.end()) return E_FAIL;
        value = it->second;
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        auto it = current.find(feature);
        // Set before the lookup, so the caller gets 0 together with E_FAIL.
        value = 0;
        if (it == current.end()) return E_FAIL;
        value = std::stoi(std::string(it->second.begin(), it->second.end()));
        return S_OK;
    }
    int GetFeatureState(const std::string& feature) override {
        auto it = states.find(feature);
        return it == states.end() ? 0 : it->second;
    }
};

}  // namespace KwSpTest
