// Processor information for GetSystemInfo and GetNativeSystemInfo.
#include <kwplat/sysinfo.h>
#include <windows.h>

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "kernel/module_internal.h"

namespace {

// A negative value means the host's architecture is reported; anything else is reported in its
// place.
std::atomic<int> g_architecture{-1};

WORD HostArchitecture() {
#if defined(__x86_64__)
    return PROCESSOR_ARCHITECTURE_AMD64;
#elif defined(__i386__)
    return PROCESSOR_ARCHITECTURE_INTEL;
#elif defined(__aarch64__)
    return PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__arm__)
    return PROCESSOR_ARCHITECTURE_ARM;
#else
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
}

void Fill(LPSYSTEM_INFO info) {
    if (!info) {
        return;
    }
    // Fields not set below are reported as zero.
    std::memset(info, 0, sizeof(*info));
    const int set = g_architecture.load();
    info->wProcessorArchitecture = set < 0 ? HostArchitecture() : static_cast<WORD>(set);
    info->dwPageSize = 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x10000));
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x7FFFFFFEFFFFULL));
    // sysconf returns -1 when it cannot tell, which the next check turns into one processor.
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count < 1) {
        count = 1;
    }
    // The affinity mask has one bit per processor and at most 64 bits, so the count is capped to
    // agree with it.
    if (count > 64) {
        count = 64;
    }
    info->dwNumberOfProcessors = static_cast<DWORD>(count);
    // Shifting by the full 64 bits is undefined in C++, so that count takes the all-ones branch.
    // Four processors give (1 << 4) - 1 = 0xF.
    info->dwActiveProcessorMask = count >= 64 ? ~static_cast<DWORD_PTR>(0) : ((static_cast<DWORD_PTR>(1) << count) - 1);
    info->dwProcessorType = 8664;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

}  // namespace

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) { Fill(lpSystemInfo); }

void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo) { Fill(lpSystemInfo); }

namespace {

FARPROC NativeEntry() { return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetNativeSystemInfo)); }

}  // namespace

namespace KwPlat {

// All negative arguments are stored as -1, which brings the host's architecture back.
void SetProcessorArchitecture(int architecture) { g_architecture.store(architecture < 0 ? -1 : architecture); }

void SetNativeSystemInfoAvailable(bool available) {
    // A null entry makes GetProcAddress find nothing, as on a system without the call.
    KwPlatInternal::RegisterBuiltinProc("kernel32.dll", "GetNativeSystemInfo", available ? NativeEntry() : nullptr);
}

}  // namespace KwPlat

namespace {

// The initializer exists for its side effect: it registers the entry during static initialization,
// so the call is available until SetNativeSystemInfoAvailable(false) replaces it with null.
const bool g_registered = [] {
    KwPlatInternal::RegisterBuiltinProc("kernel32.dll", "GetNativeSystemInfo", NativeEntry());
    return true;
}();

}  // namespace
