// The loader calls of KERNEL32 (LoadLibraryExA, FreeLibrary, GetProcAddress) as the bindings of
// the maker's libraries look them up: once, all three or none.
#pragma once
#include <windows.h>
#include <win/moduleansi.h>

namespace Kwpf {

struct KernelLoader {
    PFN_LoadLibraryExA loadLibrary = nullptr;
    PFN_FreeLibrary freeLibrary = nullptr;
    PFN_GetProcAddress getProcAddress = nullptr;
};

// True when the three calls are known (looked up now when they were not); otherwise all three
// are cleared.
bool InitKernelLoader(KernelLoader& loader);

}  // namespace Kwpf
