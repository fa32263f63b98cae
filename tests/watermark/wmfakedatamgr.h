// A data manager over a FakeWmMgr whose description answers come from tables: the options of
// features, option attributes (UTF-16 for the keywords the model answers so) and defaults.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "model/datamgr.h"
#include "wmfakemgr.h"

namespace KwWmTest {

// Stands in for the data manager in tests that need no printer description: questions about the
// description are answered from public tables, while settings go to the fake manager it owns and
// registers as its device model. A test fills the tables before it calls the code under test.
// Whatever is not in a table fails with E_FAIL, so a missing entry acts like a feature or keyword
// the description lacks.
class FakeWmDataMgr : public Kwpf::CDataMgr {
public:
    FakeWmMgr mgr;
    HANDLE printer = nullptr;
    std::map<std::string, std::vector<std::string>> options;               // feature -> options
    std::map<std::string, std::string> attributes;                         // "feature/option/keyword"
    std::map<std::string, std::string> defaults;                           // feature -> DefaultOption

    FakeWmDataMgr() { SetDeviceModelMgr(&mgr); }

    HANDLE GetPrinterHandle() override { return printer; }
    HRESULT EnumOptions(const std::string& feature, std::vector<std::string>& list, DWORD) override {
        const auto found = options.find(feature);
        if (found == options.end()) return E_FAIL;
        list = found->second;
        return S_OK;
    }
    // The value is appended, so whatever the caller's list already holds stays in front of it.
    // EnumOptions above replaces the list instead.
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& values) override {
        const auto found = attributes.find(feature + "/" + option + "/" + attribute);
        if (found == attributes.end()) return E_FAIL;
        values.push_back(found->second);
        return S_OK;
    }
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override {
        const auto found = attributes.find(std::string(feature) + "/" + option + "/" + attribute);
        if (found == attributes.end()) return E_FAIL;
        // The text is kept in a member because the caller receives a pointer into it, which the
        // next successful call makes invalid. The size is in bytes and includes the terminator:
        // "Ab" gives (2 + 1) * 2 = 6.
        wide_ = Kwpf::Utf8ToWString(found->second);
        *type = 6;
        *data = reinterpret_cast<const BYTE*>(wide_.c_str());
        *size = static_cast<DWORD>((wide_.size() + 1) * sizeof(WCHAR));
        return S_OK;
    }
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override {
        const auto found = defaults.find(feature);
        // Only the DefaultOption keyword is answered; another one fails even for a feature in the
        // table.
        if (attribute != "DefaultOption" || found == defaults.end()) return E_FAIL;
        values.push_back(found->second);
        return S_OK;
    }

private:
    std::u16string wide_;
};

}  // namespace KwWmTest
