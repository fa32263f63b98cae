// Critical sections, thread and process ids, UUIDs and the reported Windows version.
#include "kernel/platform_internal.h"

#include <kwplat/control.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

// ---- Critical sections: the lock lives behind DebugInfo; RecursionCount and OwningThread are
// kept as Windows keeps them.

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // RecursionCount has to start at zero, because Entered recognises the first entry by the count
    // becoming 1.
    std::memset(lpCriticalSection, 0, sizeof *lpCriticalSection);
    // Windows shows -1 for a section nobody holds. Entering and leaving below do not update this
    // field.
    lpCriticalSection->LockCount = -1;
    // The section owns this mutex until DeleteCriticalSection. It is recursive because a thread
    // may enter a section it already holds.
    lpCriticalSection->DebugInfo = new std::recursive_mutex();
}

// The spin count is only stored for callers that read the field; waiting goes straight to the
// mutex whatever its value.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
    InitializeCriticalSection(lpCriticalSection);
    lpCriticalSection->SpinCount = dwSpinCount;
    return TRUE;
}

namespace {
// Needs a section that has been initialized and not yet deleted, since DebugInfo is dereferenced
// without a check.
std::recursive_mutex& LockOf(LPCRITICAL_SECTION cs) { return *static_cast<std::recursive_mutex*>(cs->DebugInfo); }
// Call only with the lock held: the count and the owner are plain fields protected by that lock.
// Entering twice on one thread gives a count of 2, with the owner written only the first time.
void Entered(LPCRITICAL_SECTION cs) {
    if (++cs->RecursionCount == 1) {
        // The thread id itself is stored in the handle-typed field; it is not a handle that can be
        // opened or closed.
        cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId()));
    }
}
}  // namespace

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    LockOf(lpCriticalSection).lock();
    Entered(lpCriticalSection);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // The owning thread succeeds here too, because the mutex is recursive. On failure the fields
    // are left alone, as they belong to another thread.
    if (!LockOf(lpCriticalSection).try_lock()) return FALSE;
    Entered(lpCriticalSection);
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // The fields must be updated before unlock, or the next owner could have its own values
    // overwritten. With a count of 2 the first leave keeps the owner and the second clears it.
    if (--lpCriticalSection->RecursionCount == 0) lpCriticalSection->OwningThread = nullptr;
    LockOf(lpCriticalSection).unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // No thread may hold or wait for the section at this point, as the mutex is destroyed with it.
    delete static_cast<std::recursive_mutex*>(lpCriticalSection->DebugInfo);
    lpCriticalSection->DebugInfo = nullptr;
}

DWORD GetCurrentThreadId() {
    // The kernel's thread id is fetched once per thread and then served from thread-local storage,
    // so Entered does not cost a system call each time.
    thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void Sleep(DWORD dwMilliseconds) {
    // Zero means giving up the rest of the time slice, not waiting.
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

// ---- UUIDs ---------------------------------------------------------------------------------

RPC_STATUS UuidCreate(UUID* Uuid) {
    if (!Uuid) return ERROR_INVALID_PARAMETER;
    // One engine serves all threads and is not thread-safe itself, hence the mutex. Both statics
    // are set up on the first call.
    static std::mutex m;
    static std::mt19937_64 engine{std::random_device{}()};
    uint64_t a, b;
    {
        std::lock_guard<std::mutex> lock(m);
        a = engine();
        b = engine();
    }
    // The first draw fills the three leading fields from the top down. For a = 0x1122334455667788
    // they become 11223344, 5566 and 4788, the 4 replacing the digit 7.
    Uuid->Data1 = static_cast<uint32_t>(a >> 32);
    Uuid->Data2 = static_cast<uint16_t>(a >> 16);
    Uuid->Data3 = static_cast<uint16_t>((a & 0x0FFF) | 0x4000);  // version 4
    for (int i = 0; i < 8; ++i) Uuid->Data4[i] = static_cast<uint8_t>(b >> (8 * i));
    // Only the top two bits are forced to binary 10, so the byte ends up between 0x80 and 0xBF;
    // 0xFF, for example, becomes 0xBF.
    Uuid->Data4[0] = static_cast<uint8_t>((Uuid->Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
    return RPC_S_OK;
}

// A null Uuid is written as the nil UUID. The caller owns the returned string and releases it with
// RpcStringFreeW.
RPC_STATUS UuidToStringW(const UUID* Uuid, RPC_WSTR* StringUuid) {
    if (!StringUuid) return ERROR_INVALID_PARAMETER;
    UUID nil{};
    const UUID& u = Uuid ? *Uuid : nil;
    // 32 hex digits, 4 hyphens and the terminator make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", u.Data1, u.Data2, u.Data3,
                  u.Data4[0], u.Data4[1], u.Data4[2], u.Data4[3], u.Data4[4], u.Data4[5], u.Data4[6], u.Data4[7]);
    // Must stay an array new, to match the delete[] in RpcStringFreeW. The nothrow form lets lack
    // of memory come back as a status.
    auto* out = new (std::nothrow) WCHAR[37];
    if (!out) return RPC_S_OUT_OF_MEMORY;
    // The text is pure ASCII, so widening each char is exact; the loop copies the terminator as
    // well.
    for (int i = 0; i < 37; ++i) out[i] = static_cast<WCHAR>(text[i]);
    *StringUuid = out;
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeW(RPC_WSTR* String) {
    if (!String) return ERROR_INVALID_PARAMETER;
    // A pointer that is already null is fine here, and since it is cleared afterwards a second
    // call does nothing.
    delete[] *String;
    *String = nullptr;
    return RPC_S_OK;
}

// ---- Version -------------------------------------------------------------------------------

namespace {
// All three parts sit in one atomic word, so a reader cannot see the major of one version with the
// build of another. Build takes the low 32 bits, minor the next 8 and major the rest.
std::atomic<uint64_t> g_version{(uint64_t(10) << 40) | (uint64_t(0) << 32) | 19045};
void CurrentVersion(DWORD& major, DWORD& minor, DWORD& build) {
    uint64_t v = g_version.load();
    major = static_cast<DWORD>(v >> 40);
    minor = static_cast<DWORD>((v >> 32) & 0xFF);
    build = static_cast<DWORD>(v & 0xFFFFFFFF);
}
}  // namespace

namespace KwPlat {
void SetWindowsVersion(unsigned major, unsigned minor, unsigned build) {
    // The masks keep an oversized part from spilling into its neighbour. Version 6.1.7601 is
    // stored as 0x060100001DB1.
    g_version.store((uint64_t(major & 0xFFFFFF) << 40) | (uint64_t(minor & 0xFF) << 32) | build);
}
}  // namespace KwPlat

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
    if (!lpVersionInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller must fill in the size first; it tells which of the two structures the buffer
    // holds.
    DWORD size = lpVersionInformation->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Everything after the size field is cleared, so the service pack text and numbers read as
    // none.
    std::memset(reinterpret_cast<BYTE*>(lpVersionInformation) + sizeof(DWORD), 0, size - sizeof(DWORD));
    CurrentVersion(lpVersionInformation->dwMajorVersion, lpVersionInformation->dwMinorVersion,
                   lpVersionInformation->dwBuildNumber);
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    if (size == sizeof(OSVERSIONINFOEXW)) {
        // This field exists only in the larger structure; writing it for the smaller one would run
        // past the caller's buffer.
        reinterpret_cast<LPOSVERSIONINFOEXW>(lpVersionInformation)->wProductType = 1;  // VER_NT_WORKSTATION
    }
    return TRUE;
}

ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
    // Three bits per type, in the order of the type bits.
    for (int bit = 0; bit < 8; ++bit) {
        if (TypeMask & (1u << bit)) {
            // The old three bits are cleared first, so setting a type again replaces its
            // condition. VER_MAJORVERSION is bit 1, so VER_GREATER_EQUAL (3) for it is stored as 3
            // << 3 = 24.
            ConditionMask &= ~(ULONGLONG(7) << (bit * 3));
            ConditionMask |= ULONGLONG(Condition & 7) << (bit * 3);
        }
    }
    return ConditionMask;
}

namespace {
bool Compare(DWORD actual, DWORD wanted, BYTE condition) {
    switch (condition) {
    case VER_EQUAL: return actual == wanted;
    case VER_GREATER: return actual > wanted;
    case VER_GREATER_EQUAL: return actual >= wanted;
    case VER_LESS: return actual < wanted;
    case VER_LESS_EQUAL: return actual <= wanted;
    default: return false;
    }
}
// Reads back what VerSetConditionMask stored. typeBit must be a single bit; the result is 0 when
// no condition was set.
BYTE ConditionOf(ULONGLONG mask, DWORD typeBit) {
    for (int bit = 0; bit < 8; ++bit) {
        if (typeBit == (1u << bit)) return static_cast<BYTE>((mask >> (bit * 3)) & 7);
    }
    return 0;
}
}  // namespace

BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask, DWORDLONG dwlConditionMask) {
    if (!lpVersionInformation || dwTypeMask == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwTypeMask & (VER_SUITENAME | VER_PRODUCT_TYPE)) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    DWORD major, minor, build;
    CurrentVersion(major, minor, build);
    const DWORD spMajor = 0, spMinor = 0;
    const auto& w = *lpVersionInformation;
    bool ok = true;
    // Major, minor and service pack compare as one version number, the most significant part
    // deciding, as Windows does; equal parts pass the comparison on to the next.
    struct Part {
        DWORD bit;
        DWORD actual;
        DWORD wanted;
    } parts[] = {{VER_MAJORVERSION, major, w.dwMajorVersion},
                 {VER_MINORVERSION, minor, w.dwMinorVersion},
                 {VER_SERVICEPACKMAJOR, spMajor, w.wServicePackMajor},
                 {VER_SERVICEPACKMINOR, spMinor, w.wServicePackMinor}};
    // The first selected part that differs settles the result. With 10.0 reported and at least 6.1
    // wanted, 10 against 6 passes and the minor numbers are not looked at.
    for (const auto& p : parts) {
        if (!(dwTypeMask & p.bit)) continue;
        BYTE c = ConditionOf(dwlConditionMask, p.bit);
        // A part selected in the type mask without a valid condition is a caller error, not a
        // failed comparison. Parts after the deciding one are not checked for this.
        if (c < VER_EQUAL || c > VER_LESS_EQUAL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (p.actual == p.wanted) {
            if (c == VER_GREATER || c == VER_LESS) {
                // Strict: equal here, so the next selected part decides; with none left it fails.
                bool later = false;
                // For "greater than 10.0" on 10.0, the equal major defers to the minor, and the
                // equal minor has nothing after it, so the test fails.
                for (const auto& q : parts) {
                    if (&q > &p && (dwTypeMask & q.bit)) later = true;
                }
                if (!later) ok = false;
                continue;
            }
            continue;
        }
        ok = Compare(p.actual, p.wanted, c);
        break;
    }
    // The build is compared on its own once the parts above have passed, even if the major number
    // already differed. A missing condition makes Compare return false.
    if (ok && (dwTypeMask & VER_BUILDNUMBER)) {
        BYTE c = ConditionOf(dwlConditionMask, VER_BUILDNUMBER);
        ok = Compare(build, w.dwBuildNumber, c);
    }
    if (ok && (dwTypeMask & VER_PLATFORMID)) {
        ok = Compare(VER_PLATFORM_WIN32_NT, w.dwPlatformId, ConditionOf(dwlConditionMask, VER_PLATFORMID));
    }
    if (!ok) {
        // Callers tell "version does not match" from a bad call by this code.
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}
