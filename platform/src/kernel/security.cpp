// Access tokens. The process has one token whose integrity level the host sets; threads never
// impersonate, so they have no token of their own.
#include <windows.h>

#include <kwplat/control.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<unsigned> g_integrityRid{SECURITY_MANDATORY_MEDIUM_RID};

// The process token is one static object; its handle is its address.
struct ProcessToken {
    int unused = 0;
};
ProcessToken g_processToken;

HANDLE ProcessTokenHandle() { return static_cast<HANDLE>(&g_processToken); }

// Pseudo handles as on Windows: -1 the current process, -2 the current thread.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

}  // namespace

namespace KwPlat {
void SetIntegrityLevel(unsigned rid) { g_integrityRid = rid; }
}  // namespace KwPlat

HANDLE GetCurrentProcess() { return kCurrentProcess; }
HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL OpenThreadToken(HANDLE ThreadHandle, DWORD, BOOL, PHANDLE TokenHandle) {
    if (!TokenHandle) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    *TokenHandle = nullptr;
    SetLastError(ThreadHandle == kCurrentThread ? ERROR_NO_TOKEN : ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD, PHANDLE TokenHandle) {
    if (!TokenHandle) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    if (ProcessHandle != kCurrentProcess) {
        *TokenHandle = nullptr;
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    *TokenHandle = ProcessTokenHandle();
    return TRUE;
}

BOOL GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                         LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength) {
    if (TokenHandle != ProcessTokenHandle()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (TokenInformationClass != TokenIntegrityLevel) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    if (!ReturnLength) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    // The label record followed by the SID S-1-16-<rid> it points to.
    const DWORD sidSize = static_cast<DWORD>(offsetof(SID, SubAuthority) + sizeof(DWORD));
    const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_MANDATORY_LABEL)) + sidSize;
    *ReturnLength = needed;
    if (!TokenInformation || TokenInformationLength < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE* bytes = static_cast<BYTE*>(TokenInformation);
    std::memset(bytes, 0, needed);
    auto* label = static_cast<TOKEN_MANDATORY_LABEL*>(TokenInformation);
    auto* sid = reinterpret_cast<SID*>(bytes + sizeof(TOKEN_MANDATORY_LABEL));
    sid->Revision = 1;
    sid->SubAuthorityCount = 1;
    sid->IdentifierAuthority.Value[5] = 16;  // the mandatory label authority
    sid->SubAuthority[0] = g_integrityRid.load();
    label->Label.Sid = sid;
    label->Label.Attributes = SE_GROUP_INTEGRITY | SE_GROUP_INTEGRITY_ENABLED;
    return TRUE;
}

PDWORD GetSidSubAuthority(PSID pSid, DWORD nSubAuthority) {
    // As on Windows, the index is not checked against the count.
    return &static_cast<SID*>(pSid)->SubAuthority[0] + nSubAuthority;
}

UCHAR* GetSidSubAuthorityCount(PSID pSid) { return &static_cast<SID*>(pSid)->SubAuthorityCount; }
