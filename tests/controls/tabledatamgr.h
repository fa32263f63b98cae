// A data manager over tables: layout items by name with their keyword and feature; settings,
// options and attributes as maps. For the factory's tests, which need no description.
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/cstresult.h"
#include "model/datamgr.h"

namespace KwCtlTest {

// Tests fill the maps directly and then read back settings and changes. Both setters write the
// setting and add a "feature=value" line to changes, so a test can check which changes were made
// and in what order. No setter checks its value against the options table.
class TableDataMgr : public Kwpf::CDataMgr {
public:
    // An empty feature marks an item that belongs to none; GetFeature then returns false just as
    // for an unknown name.
    std::map<std::string, std::pair<DWORD, std::string>> items;  // name -> (type, feature)
    std::map<std::string, std::string> settings;
    std::map<std::string, std::vector<std::string>> options;
    std::map<std::pair<std::string, std::string>, std::string> attributes;
    std::map<std::pair<std::string, std::string>, std::u16string> names;  // (feature, option)
    std::vector<std::string> changes;

    // An unknown name throws instead of returning a type, so a caller that probes for items has to
    // catch std::invalid_argument.
    DWORD GetLayoutTypeID(const std::string& name) override {
        auto it = items.find(name);
        if (it == items.end()) throw std::invalid_argument("CLayoutHandler::GetLayoutTypeID()");
        return it->second.first;
    }
    bool GetFeature(const std::string& name, std::string& feature) override {
        auto it = items.find(name);
        if (it == items.end() || it->second.second.empty()) return false;
        feature = it->second.second;
        return true;
    }
    bool GetResource(const std::string&, const std::string&, std::u16string&, DWORD&) override { return false; }
    // Holds one value per feature and attribute and appends it to the list, whereas EnumOptions
    // replaces the caller's list.
    HRESULT GetFeatureAttributeList(const std::string& f, const std::string& a, std::vector<std::string>& v) override {
        auto it = attributes.find({f, a});
        if (it == attributes.end()) return E_FAIL;
        v.push_back(it->second);
        return S_OK;
    }
    HRESULT GetFeatureAttribute(PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) override { return E_FAIL; }
    HRESULT EnumOptions(const std::string& f, std::vector<std::string>& v, DWORD) override {
        auto it = options.find(f);
        if (it == options.end()) return E_FAIL;
        v = it->second;
        return S_OK;
    }
    bool GetFeatureDisplayNameW(const std::string&, std::u16string&) override { return false; }
    // A missing name is reported as false and leaves the text alone; no placeholder is handed out.
    bool GetOptionDisplayNameW(const std::string& f, const std::string& o, std::u16string& n) override {
        auto it = names.find({f, o});
        if (it == names.end()) return false;
        n = it->second;
        return true;
    }
    HRESULT GetOptionString(const std::string& f, std::string& v) override {
        auto it = settings.find(f);
        if (it == settings.end()) return E_FAIL;
        v = it->second;
        return S_OK;
    }
    // Reads the same text as GetOptionString. Text that does not start with a number gives 0 with
    // S_OK, so only a missing setting fails.
    HRESULT GetOptionInt(const std::string& f, int& v) override {
        std::string text;
        if (GetOptionString(f, text) != S_OK) return E_FAIL;
        v = std::atoi(text.c_str());
        return S_OK;
    }
    HRESULT SetOptionInt(const std::string& f, int v) override {
        settings[f] = std::to_string(v);
        changes.push_back(f + "=" + settings[f]);
        return S_OK;
    }
    HRESULT GetOptionW(const std::string&, std::u16string&) override { return E_FAIL; }
    // Succeeds for any option, even one not in the table, and ignores the handler, so
    // GetCstHandler can return null.
    bool ChangeOptionSilently(const std::string& f, const std::string& o, Kwpf::ICstHandler*) override {
        settings[f] = o;
        changes.push_back(f + "=" + o);
        return true;
    }
    // Success with the info left as it came: no option is reported as constrained.
    bool GetConstrainedOptions(ULONG_PTR, DWORD, const std::string&, Kwpf::CCstOptionsInfo&) override { return true; }
    // The state hangs on the name alone, so a test gets a feature with a state other than 0 by
    // calling it HiddenFeature.
    int GetFeatureState(const std::string& f) override { return f == "HiddenFeature" ? 10 : 0; }
    // Lists the features that have an options entry, in the map's sorted order; one that has just
    // a setting is not listed.
    HRESULT EnumFeaturesList(std::list<std::string>& features) override {
        for (const auto& item : options) features.push_back(item.first);
        return S_OK;
    }
    // Both known ids give the bracket pair, opening bracket first; any other id fails and leaves
    // the text alone.
    bool LoadString(UINT id, std::u16string& text) override {
        if (id != 35091 && id != 35092) return false;
        text = u"()";
        return true;
    }
    Kwpf::ICstHandler* GetCstHandler() override { return nullptr; }
    Kwpf::IDeviceModelMgr* GetDeviceModelMgr() override { return nullptr; }
};

}  // namespace KwCtlTest
