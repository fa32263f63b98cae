/*
 * Fills a KernelLoader with three loader functions taken from the KERNEL32 module already in the
 * process, and leaves a complete one untouched.
 */
#include "bindings/kernelloader.h"

namespace Kwpf {

bool InitKernelLoader(KernelLoader& loader) {
    if (loader.loadLibrary && loader.freeLibrary && loader.getProcAddress) return true;
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    if (kernel) {
        loader.loadLibrary = reinterpret_cast<PFN_LoadLibraryExA>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "LoadLibraryExA")));
        loader.freeLibrary = reinterpret_cast<PFN_FreeLibrary>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "FreeLibrary")));
        loader.getProcAddress = reinterpret_cast<PFN_GetProcAddress>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetProcAddress")));
    }
    if (!kernel || !loader.loadLibrary || !loader.freeLibrary || !loader.getProcAddress) {
        // A partly filled loader is reset as a whole, so a caller never works with a mixed set.
        loader = KernelLoader{};
        return false;
    }
    return true;
}

}  // namespace Kwpf
