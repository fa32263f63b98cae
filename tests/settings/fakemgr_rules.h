// A device model manager whose settings are a plain map: reads of missing names fail.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "model/devicemodelmgr.h"

namespace KwRulesTest {

// Answers option, attribute, global and list queries from public maps that a test fills directly.
// A failed lookup returns E_FAIL and leaves the output untouched. Integers and wide strings are
// converted from the one text in values, so a number stored through SetOptionInt also reads back
// through GetOptionString.
class MapManager : public Kwpf::CDeviceModelMgr {
public:
    std::map<std::string, std::string> values;
    std::map<std::string, std::vector<std::string>> attributes;  // "feature/option/attribute"
    std::map<std::string, std::string> globals;
    // The key joins the feature name with the flags given to EnumOptions, so a list stored under
    // one flag value is not found under another.
    std::map<std::pair<std::string, DWORD>, std::vector<std::string>> lists;
    std::vector<std::string> refused;

    HRESULT GetOptionString(const std::string& f, std::string& o) override {
        auto it = values.find(f);
        if (it == values.end()) return E_FAIL;
        o = it->second;
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& f, const std::string& o) override {
        // Runs before the store, so a refused feature keeps its old value. SetOptionInt comes
        // through here too.
        for (const auto& r : refused)
            if (r == f) return E_FAIL;
        values[f] = o;
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& f, int& v) override {
        auto it = values.find(f);
        if (it == values.end()) return E_FAIL;
        // Text that does not start with a number makes std::stoi throw instead of returning
        // E_FAIL.
        v = std::stoi(it->second);
        return S_OK;
    }
    HRESULT SetOptionInt(const std::string& f, int v) override { return SetOptionString(f, std::to_string(v)); }
    HRESULT GetOptionW(const std::string& f, std::u16string& o) override {
        auto it = values.find(f);
        if (it == values.end()) return E_FAIL;
        // Widens char by char, which matches UTF-16 for ASCII text.
        o.assign(it->second.begin(), it->second.end());
        return S_OK;
    }
    HRESULT GetOptionAttributeList(const std::string& f, const std::string& o, const std::string& a,
                                   std::vector<std::string>& v) override {
        auto it = attributes.find(f + "/" + o + "/" + a);
        if (it == attributes.end()) return E_FAIL;
        // Appends to what the caller already holds, whereas EnumOptions replaces the list.
        v.insert(v.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string& a, std::string& v) override {
        auto it = globals.find(a);
        if (it == globals.end()) return E_FAIL;
        v = it->second;
        return S_OK;
    }
    HRESULT EnumOptions(const std::string& f, std::vector<std::string>& o, DWORD flags) override {
        auto it = lists.find({f, flags});
        if (it == lists.end()) return E_FAIL;
        o = it->second;
        return S_OK;
    }
};

}  // namespace KwRulesTest
