// A data manager over an in-memory table of settings for the special-pages list, editing and
// rules: defined settings with their current values (writes to undefined ones fail), constraint
// macros as option lists, feature attributes, the options the constraint engine reports per
// feature, a stored block and a log of silent writes.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fakedatamgr.h"
#include "model/cstresult.h"

namespace KwSpTest {

// Adds writable settings to the tables of FakeDataMgr. Option strings, wide texts and numbers are
// all read from one table here, so a value written in one form can be read in another. The table
// named current in the base class is not used by these overrides.
class SpDataMgr : public FakeDataMgr {
public:
    // A setting exists once it has an entry here. Writing to a name without one fails, so a test
    // has to define the settings that the code under test will write.
    std::map<std::string, std::string> values;
    // Maps the text of a macro expression to the options it yields.
    std::map<std::string, std::vector<std::string>> macros;
    // Goes from feature to attribute to list of values.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> attributes;
    std::map<std::string, std::vector<Kwpf::CstOptionRecord>> constrained;
    // Features written by ChangeOptionSilently, in order and with repeats. Failed writes and plain
    // SetOptionString calls are not logged.
    std::vector<std::string> silentWrites;
    std::vector<BYTE> stored;
    // Tells a stored block of zero bytes from no block at all.
    bool hasStored = false;
    Kwpf::IDeviceModelMgr* model = nullptr;
    // Called at every constraint query, to look at the settings of that moment.
    std::function<void(const std::string&)> onConstraintQuery;

    // Gives an empty string for an undefined setting, which looks the same as a setting with an
    // empty value.
    std::string Value(const std::string& feature) const {
        auto it = values.find(feature);
        return it == values.end() ? std::string() : it->second;
    }

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto it = values.find(feature);
        if (it == values.end()) {
            // Cleared on failure, while GetOptionW leaves the caller's text as it was.
            option.clear();
            return E_FAIL;
        }
        option = it->second;
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
        auto it = values.find(feature);
        if (it == values.end()) return E_FAIL;
        it->second = option;
        return S_OK;
    }
    bool ChangeOptionSilently(const std::string& feature, const std::string& option, Kwpf::ICstHandler*) override {
        if (FAILED(SetOptionString(feature, option))) return false;
        silentWrites.push_back(feature);
        return true;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override {
        auto it = values.find(feature);
        if (it == values.end()) return E_FAIL;
        // Widens character by character, which suits plain ASCII values.
        option.assign(it->second.begin(), it->second.end());
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        value = 0;
        auto it = values.find(feature);
        if (it == values.end()) return E_FAIL;
        // Text that is not a number gives 0 with S_OK, where the base class would throw.
        value = std::atoi(it->second.c_str());
        return S_OK;
    }
    HRESULT GetOptionValue(const std::string& feature, BYTE* buffer, DWORD* size) override {
        if (feature != "SpecialPagesSummary" || !hasStored || !size) return E_FAIL;
        // Copies no more than the caller has room for and reports what was copied: with 8 bytes
        // stored, a size of 10 comes back as 8 and a size of 4 stays 4.
        const DWORD n = std::min<DWORD>(*size, static_cast<DWORD>(stored.size()));
        if (buffer) std::memcpy(buffer, stored.data(), n);
        *size = n;
        return S_OK;
    }
    bool EvaluateMacro(const std::string& expression, const std::string&, std::vector<std::string>& options) override {
        auto it = macros.find(expression);
        if (it == macros.end()) return false;
        // Appended after whatever the caller already has in the list.
        options.insert(options.end(), it->second.begin(), it->second.end());
        return true;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& list) override {
        auto it = attributes.find(feature);
        if (it == attributes.end()) return E_FAIL;
        auto a = it->second.find(attribute);
        if (a == it->second.end()) return E_FAIL;
        list.insert(list.end(), a->second.begin(), a->second.end());
        return S_OK;
    }
    bool GetConstrainedOptions(ULONG_PTR, DWORD, const std::string& feature, Kwpf::CCstOptionsInfo& info) override {
        // Called before the lookup, so the test sees the query even for a feature without records.
        if (onConstraintQuery) onConstraintQuery(feature);
        auto it = constrained.find(feature);
        // No records means no constraint, not an error.
        if (it == constrained.end()) return true;
        for (const auto& record : it->second) info.AddOption(record.option, record.kind, record.message);
        return true;
    }
    // Every option is shown by its own name unless the test names it otherwise.
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override {
        // The base class empties the name on a miss, and the option's own name is then put in. The
        // result is therefore true either way.
        if (FakeDataMgr::GetOptionDisplayNameW(feature, option, name)) return true;
        name.assign(option.begin(), option.end());
        return true;
    }
    Kwpf::IDeviceModelMgr* GetDeviceModelMgr() override { return model; }
};

}  // namespace KwSpTest
