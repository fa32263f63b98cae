#include "bindings/kernelloader.h"

namespace Kwpf {

bool InitKernelLoader(KernelLoader& loader) {
    if (loader.loadLibrary && loader.freeLibrary && loader.getProcAddress) return true;
    HMODULE kernel = GetModuleHandleA("KERNEL32");
    if (kernel) {
        auto find = [kernel](const char* name) { return reinterpret_cast<void*>(GetProcAddress(kernel, name)); };
        loader.loadLibrary = reinterpret_cast<PFN_LoadLibraryExA>(find("LoadLibraryExA"));
        loader.freeLibrary = reinterpret_cast<PFN_FreeLibrary>(find("FreeLibrary"));
        loader.getProcAddress = reinterpret_cast<PFN_GetProcAddress>(find("GetProcAddress"));
    }
    if (!kernel || !loader.loadLibrary || !loader.freeLibrary || !loader.getProcAddress) {
        loader = KernelLoader{};
        return false;
    }
    return true;
}

}  // namespace Kwpf
