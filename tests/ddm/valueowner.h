// A settings manager for the item tests whose DEVMODE options the test holds: reads answer
// from the map, writes go into it (or fail for the features named as refused).
#pragma once
#include <map>
#include <set>
#include <string>

#include "outside/devicemodelmgrddm.h"

namespace KwTest {

class ValueOwner : public Kwpf::CDeviceModelMgrDdm {
public:
    std::map<std::string, std::string> values;
    std::set<std::string> refused;
    int writes = 0;

    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, PCSTR feature, PCSTR* option) override {
        auto it = values.find(feature);
        if (it == values.end()) return E_FAIL;
        *option = it->second.c_str();
        return S_OK;
    }
    HRESULT SetOptionInDevmode(DEVMODEW*, DWORD, PCSTR feature, PCSTR option) override {
        ++writes;
        if (refused.count(feature)) return E_FAIL;
        values[feature] = option;
        return S_OK;
    }
};

}  // namespace KwTest
