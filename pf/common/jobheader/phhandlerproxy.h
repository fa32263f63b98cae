// The job-owner library of the device: the library named by the description's "*PHDLL:" key,
// loaded from the driver's own folder when it is needed and freed when the proxy ends. It makes
// the device's job-owner and host-address strings.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class IDeviceModelMgr;

// Entry points of the library (each may be missing). Texts come back NUL-terminated in the
// caller's buffer; *size holds the buffer's size in bytes on entry. Non-zero means success.
using PFN_PHIsValidJobOwnerStringCodeAndLengthW = int (*)(LPCWSTR text);
using PFN_PHGetQJCLStringOfJobOwnerFromInputW = int (*)(LPCWSTR ownerName, char* buffer, WORD* size);
using PFN_PHGetQJCLStringOfJobOwnerStringFromUserHostName = int (*)(LPCWSTR userName, LPCWSTR hostName,
                                                                    char* buffer, WORD* size);
using PFN_PHGetQJCLStringOfHostAddress = int (*)(char* buffer, WORD* size, WORD* reserved);
using PFN_PHGetQJCLStringOfNup = int (*)(int pagesPerSheet, char* buffer, WORD* size);

class CPHHandlerProxy {
public:
    explicit CPHHandlerProxy(IDeviceModelMgr* manager) : manager_(manager) {}
    CPHHandlerProxy(const CPHHandlerProxy&) = delete;
    CPHHandlerProxy& operator=(const CPHHandlerProxy&) = delete;
    ~CPHHandlerProxy() { Unload(); }

    // Loads the library (once) and resolves its entries; false when it cannot be loaded.
    bool Load();
    // The job-owner string for the device, by the job-owner setting; false with an empty
    // buffer when the setting asks for none or the library or its entry is missing.
    bool GetJobOwnerString(char* buffer, DWORD bufferSize);
    void Unload();

    PFN_PHGetQJCLStringOfHostAddress GetHostAddressEntry() const { return hostAddress_; }

private:
    IDeviceModelMgr* manager_;
    HMODULE library_ = nullptr;
    PFN_PHIsValidJobOwnerStringCodeAndLengthW isValid_ = nullptr;
    PFN_PHGetQJCLStringOfJobOwnerFromInputW fromInput_ = nullptr;
    PFN_PHGetQJCLStringOfJobOwnerStringFromUserHostName fromUserHost_ = nullptr;
    PFN_PHGetQJCLStringOfHostAddress hostAddress_ = nullptr;
    PFN_PHGetQJCLStringOfNup nup_ = nullptr;
};

// The computer's name as the job data carries it: the host name up to its first dot, at most
// 15 characters; false when the system gives none.
bool GetJobHostName(std::u16string& name);

}  // namespace Kwpf
