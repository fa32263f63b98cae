// Library start and end of kwrndplug, and its two exports.
#include <windows.h>

#include "base/globals.h"
#include "main/pluginclassfactory.h"
#include "main/renderingmodule.h"

namespace {

// Builds the process-wide objects when the library loads, before the PostScript core calls
// in, and destroys them in reverse order when it unloads. The platform's module table is busy
// while it loads this library, so the start reads the path of the process's own module table
// entry for it once the table answers (the first class-object request), falling back to the
// program's.
struct LibraryObjects {
    LibraryObjects() { Kwpf::BuildLoadTimeObjects(Kwpf::EPlugInFlavour::Rendering); }
    ~LibraryObjects() {
        Kwpf::RenderingProcessDetach();
        Kwpf::DestroyLoadTimeObjects();
    }
};

const LibraryObjects g_libraryObjects;

bool EnsureAttached() {
    if (Kwpf::IsRenderingAttached()) return true;
    return Kwpf::RenderingProcessAttach(GetModuleHandleW(u"kwrndplug"));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                             LPVOID* ppv) {
    if (!EnsureAttached()) {
        if (ppv) *ppv = nullptr;
        return E_UNEXPECTED;
    }
    return Kwpf::RenderingGetClassObject(rclsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return Kwpf::RenderingCanUnloadNow(); }
