// A core driver's option interface that records what it is asked to set, can refuse features,
// and answers GetOption from a table.
#pragma once
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace KwDevmodeTest {

// Plays the core side for tests: options and refused are filled beforehand, and the calls made are
// read back afterwards. SetOptions appends to three parallel vectors, so entry i of set,
// resolveFlags and sizes belongs to the same pair. SetValue searches that log. The other interface
// calls hold no state and answer with an error code.
class FakeCoreHelper : public IPrintCoreHelper {
public:
    STDMETHOD(QueryInterface)(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count is fixed and Release never deletes, so the object can live on the stack. Its owner
    // has to keep it alive as long as an access uses it.
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetOption)(const DEVMODEW*, DWORD, PCSTR feature, PCSTR* option) override {
        auto it = options.find(feature ? feature : "");
        if (it == options.end()) return E_FAIL;
        *option = it->second.c_str();
        return S_OK;
    }
    STDMETHOD(SetOptions)(DEVMODEW*, DWORD size, BOOL resolve, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                          DWORD* written, DWORD*) override {
        // Checks every name before recording anything: one refused feature rejects the whole call
        // and leaves the log untouched.
        for (DWORD i = 0; i < count; ++i) {
            if (refused.count(pairs[i].pszFeature)) return E_FAIL;
        }
        for (DWORD i = 0; i < count; ++i) {
            set.emplace_back(pairs[i].pszFeature, pairs[i].pszOption);
            resolveFlags.push_back(resolve);
            sizes.push_back(size);
        }
        if (written) *written = count;
        return S_OK;
    }
    STDMETHOD(EnumConstrainedOptions)(const DEVMODEW*, DWORD, PCSTR, PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(WhyConstrained)(const DEVMODEW*, DWORD, PCSTR, PCSTR, const PRINT_FEATURE_OPTION**, DWORD*) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumFeatures)(PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(EnumOptions)(PCSTR, PCSTR**, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetFontSubstitution)(PCWSTR, PCWSTR*) override { return E_NOTIMPL; }
    STDMETHOD(SetFontSubstitution)(PCWSTR, PCWSTR) override { return E_NOTIMPL; }
    STDMETHOD(CreateInstanceOfMSXMLObject)(REFCLSID, IUnknown*, DWORD, REFIID, LPVOID*) override { return E_NOTIMPL; }

    // The option set for a core feature, or "" when none was.
    std::string SetValue(const std::string& feature) const {
        // The earliest match wins, so after two sets of one feature this returns the first value.
        for (const auto& [f, o] : set)
            if (f == feature) return o;
        return std::string();
    }

    std::vector<std::pair<std::string, std::string>> set;
    std::vector<BOOL> resolveFlags;
    std::vector<DWORD> sizes;
    std::set<std::string> refused;
    std::map<std::string, std::string> options;
};

}  // namespace KwDevmodeTest
