/*
 * Loads the device's job-owner library on demand and asks it for the owner string that the
 * job-owner setting calls for. GetJobOwnerString reads the setting first and calls Load only for a
 * choice that needs the library; Load fills the entry pointers and Unload clears them together
 * with the handle. Two free functions stand apart from the library: one cuts ANSI text at a byte
 * limit, the other gets the host name through Winsock, loaded only for that call.
 */
#include "jobheader/phhandlerproxy.h"

#include <cstring>

#include <win/winsock.h>

#include "base/strutil.h"
#include "description/description.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Gives null when the library lacks the name, so each entry has to be tested before it is called.
template <class Fn>
Fn Resolve(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The text kind and encoding the driver asks the library for.
constexpr WORD kJobOwnerTextKind = 5;
constexpr WORD kJobOwnerEncoding = 1;

}  // namespace

bool CPHHandlerProxy::Load() {
    if (library_) {
        return true;
    }
    if (!manager_) {
        return false;
    }
    std::string name;
    if (FAILED(manager_->GetGlobalAttributeString("*PHDLL:", name)) || name.empty()) {
        return false;
    }
    // The library lies beside the driver: a name with a folder in it is not followed.
    if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) {
        return false;
    }
    CDeviceDescription_PlugIn* description = manager_->GetDeviceDescription();
    if (!description) {
        return false;
    }
    std::u16string folder = description->GetBaseFolder();
    if (!folder.empty() && folder.back() != u'\\') {
        folder += u'\\';
    }
    std::u16string path = folder + AnsiToWString(name);
    // The name is not empty here, so the path is not either, and an empty failedPath_ cannot match
    // it.
    if (path == failedPath_) {
        return false;
    }
    // With this flag the libraries that this one depends on are looked up in its own folder
    // instead of the program's.
    library_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library_) {
        failedPath_ = std::move(path);
        return false;
    }
    // A missing entry does not fail the load; the call that needs it fails instead.
    isValid_ = Resolve<PFN_PHIsValidJobOwnerStringCodeAndLengthW>(library_, "PHIsValidJobOwnerStringCodeAndLengthW");
    fromInput_ = Resolve<PFN_PHGetQJCLStringOfJobOwnerFromInputW>(library_, "PHGetQJCLStringOfJobOwnerFromInputW");
    fromUserHost_ = Resolve<PFN_PHGetQJCLStringOfJobOwnerStringFromUserHostName>(
        library_, "PHGetQJCLStringOfJobOwnerStringFromUserHostName");
    hostAddress_ = Resolve<PFN_PHGetQJCLStringOfHostAddress>(library_, "PHGetQJCLStringOfHostAddress");
    nup_ = Resolve<PFN_PHGetQJCLStringOfNup>(library_, "PHGetQJCLStringOfNup");
    return true;
}

void CPHHandlerProxy::Unload() {
    if (library_) {
        FreeLibrary(library_);
    }
    // The entries point into the freed library, so they are cleared with the handle.
    // GetHostAddressEntry therefore gives null after Unload, as it does before a successful Load.
    library_ = nullptr;
    failedPath_.clear();
    isValid_ = nullptr;
    fromInput_ = nullptr;
    fromUserHost_ = nullptr;
    hostAddress_ = nullptr;
    nup_ = nullptr;
}

bool CPHHandlerProxy::GetJobOwnerString(char* buffer, DWORD bufferSize) {
    if (!buffer || bufferSize == 0) {
        return false;
    }
    // Emptied before the first check that can fail, so each later failure leaves an empty text.
    buffer[0] = '\0';
    if (!manager_) {
        return false;
    }
    std::string specify;
    // The administrator's setting wins; the user's is read only when the first cannot be.
    if (FAILED(manager_->GetOptionString("SpecifyJobOwnerName_Admin", specify)) &&
        FAILED(manager_->GetOptionString("SpecifyJobOwnerName_User", specify))) {
        return false;
    }
    // The library takes the size as a WORD. A plain cast would turn 65536 into 0, so larger
    // buffers are announced as 65535.
    WORD length = static_cast<WORD>(bufferSize > 0xFFFF ? 0xFFFF : bufferSize);
    DWORD out = 0;
    int ok = 0;
    if (specify == "LoginName") {
        if (!Load() || !fromUserHost_) {
            return false;
        }
        ok = fromUserHost_(kJobOwnerTextKind, kJobOwnerEncoding, 0, buffer, &length, &out);
    } else if (specify == "EnterName") {
        std::u16string owner;
        if (FAILED(manager_->GetOptionW("JobOwnerName_User", owner)) || !Load() || !fromInput_) {
            return false;
        }
        ok = fromInput_(kJobOwnerTextKind, owner.c_str(), kJobOwnerEncoding, 0, buffer, &length, &out);
    } else {
        return false;
    }
    // Whatever the library did, the text ends inside the buffer.
    buffer[bufferSize - 1] = '\0';
    // A failed call may have left part of a text in the buffer, so it is emptied again.
    if (!ok) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

int TruncateMultiByteString(DWORD limit, char* text) {
    if (!text) {
        return 0;
    }
    DWORD count = 0;
    for (char* at = text; *at;) {
        // A lead byte right before the NUL counts as one byte, or the scan would step over the
        // terminator. With limit 3 and two double-byte characters, the first brings count to 2,
        // the second would make it 4, and the text is cut after 2 bytes.
        const DWORD width = IsDBCSLeadByte(static_cast<BYTE>(*at)) && at[1] ? 2 : 1;
        if (count + width > limit) {
            *at = '\0';
            break;
        }
        count += width;
        at += width;
    }
    return 1;
}

bool GetJobHostName(std::u16string& name) {
    HMODULE winsock = LoadLibraryA("Ws2_32");
    if (!winsock) {
        return false;
    }
    auto startup = Resolve<LPFN_WSASTARTUP>(winsock, "WSAStartup");
    auto cleanup = Resolve<LPFN_WSACLEANUP>(winsock, "WSACleanup");
    auto gethost = Resolve<LPFN_GETHOSTNAME>(winsock, "gethostname");
    bool ok = false;
    WSADATA data{};
    // WSACleanup may only follow a WSAStartup that succeeded, hence the cleanup inside this block.
    // 0x0202 asks for Winsock 2.2.
    if (startup && cleanup && gethost && startup(0x0202, &data) == 0) {
        char host[256] = {};
        // The last byte of the zeroed buffer is held back, so the name is terminated even when it
        // fills the rest.
        if (gethost(host, sizeof(host) - 1) == 0) {
            std::string text(host);
            // "PC01.office" becomes "PC01"; without a dot find gives npos and the whole name
            // stays.
            text = text.substr(0, text.find('.'));
            if (text.size() > 15) {
                text.resize(15);
            }
            name = AnsiToWString(text);
            ok = !name.empty();
        }
        // Has to run before FreeLibrary, since its code lies in that library.
        cleanup();
    }
    FreeLibrary(winsock);
    return ok;
}

}  // namespace Kwpf
