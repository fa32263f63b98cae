// The accounting settings published as plain printer data, so that they can be read without
// the device description: "OEMJobAccountMode" (REG_DWORD) and "OEMJobAccountInfo"
// (REG_MULTI_SZ, "Flags=<n>" followed by "key=text" lines).
#pragma once
#include <windows.h>

#include <map>
#include <string>

namespace Kwpf {

class CDevicePortal {
public:
    CDevicePortal() = default;
    CDevicePortal(const CDevicePortal&) = delete;
    CDevicePortal& operator=(const CDevicePortal&) = delete;

    virtual ~CDevicePortal() = default;
    // False for a name that is not an accounting setting or that has no text.
    virtual bool GetValue(const std::u16string& name, std::u16string& text);
    // False (and nothing kept) for a name that is not an accounting setting.
    virtual bool SetValue(const std::u16string& name, const std::u16string& text);
    // Writes both values; false when either write fails (the mode is written first).
    virtual bool Publish(HANDLE printer);
    // Takes the published values into the portal; missing values leave it unchanged.
    virtual bool Retrieve(HANDLE printer);

    // "AccountMode" and the administrator's flag and keyed settings (exact names).
    static bool IsAccountSetting(const std::u16string& name);

private:
    std::map<std::u16string, std::u16string> values_;
};

}  // namespace Kwpf
