// The name of the job information file that the configuration plug-in writes and the rendering
// plug-in reads: both derive it from the spooler's record of the job (its submission time, user
// name and machine name), so they agree without talking to each other.
#pragma once
#include <windows.h>

#include <array>
#include <string>

namespace Kwpf {

class CJobInfoFileName {
public:
    static constexpr size_t kKeySize = 83;

    CJobInfoFileName() { key_.fill(0); }
    virtual ~CJobInfoFileName() = default;                      // 0
    // 0 with the name ("<166 hexadecimal digits>.qjd"), or E_FAIL (string unchanged) before
    // the job has been set.
    virtual HRESULT GetFileName(std::u16string& name);          // 1
    virtual HRESULT SetJobInformation(const JOB_INFO_1W& job);  // 2

    // The name from the key as it is, set or not.
    HRESULT FormatFileName(std::u16string& name) const;
    const std::array<BYTE, kKeySize>& GetKey() const { return key_; }

private:
    std::array<BYTE, kKeySize> key_;
    bool set_ = false;
};

}  // namespace Kwpf
