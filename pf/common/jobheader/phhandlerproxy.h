// The job-owner library of the device: the library named by the description's "*PHDLL:" key,
// loaded from the driver's own folder when it is needed and freed when the proxy ends. It makes
// the device's job-owner and host-address strings.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class IDeviceModelMgr;

// Entry points of the library (each may be missing). Texts come back NUL-terminated in the
// caller's buffer; *length holds the buffer's size in bytes on entry. Non-zero means success.
// The library finds the login name and host itself; the driver passes the text kind (5) and
// encoding (1) it wants.
using PFN_PHIsValidJobOwnerStringCodeAndLengthW = int (*)(LPCWSTR text);
using PFN_PHGetQJCLStringOfJobOwnerFromInputW = int (*)(WORD kind, LPCWSTR ownerName, WORD encoding, INT reserved,
                                                        char* buffer, WORD* length, DWORD* out);
using PFN_PHGetQJCLStringOfJobOwnerStringFromUserHostName = int (*)(WORD kind, WORD encoding, INT reserved,
                                                                    char* buffer, WORD* length, DWORD* out);
using PFN_PHGetQJCLStringOfHostAddress = int (*)(char* buffer, WORD* length, DWORD* zero);
using PFN_PHGetQJCLStringOfNup = int (*)(int pagesPerSheet, char* buffer, WORD* length);

class CPHHandlerProxy {
public:
    explicit CPHHandlerProxy(IDeviceModelMgr* manager) : manager_(manager) {}
    CPHHandlerProxy(const CPHHandlerProxy&) = delete;
    CPHHandlerProxy& operator=(const CPHHandlerProxy&) = delete;
    ~CPHHandlerProxy() { Unload(); }

    // Loads the library (once) and resolves its entries; false when it cannot be loaded. A path
    // that failed to load is not tried again until Unload: a missing library costs the search
    // once per use of the proxy, not once per entry asked for.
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
    // The path whose load failed since the last Unload (empty: none); another path is tried.
    std::u16string failedPath_;
};

// Cuts an ANSI text in place so that it takes at most `limit` bytes, never inside a double-byte
// character. 1, or 0 for a null text.
int TruncateMultiByteString(DWORD limit, char* text);

// The computer's name as the job data carries it: the host name up to its first dot, at most
// 15 characters; false when the system gives none.
bool GetJobHostName(std::u16string& name);

}  // namespace Kwpf
