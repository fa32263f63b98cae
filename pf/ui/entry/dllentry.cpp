// Library start and end of kwuiplug, and its two exports.
#include <windows.h>

#include "base/globals.h"
#include "entry/classfactory.h"

namespace {

// Builds the process-wide objects when the library loads, before the driver core calls in,
// and destroys them in reverse order when it unloads.
struct LibraryObjects {
    LibraryObjects() {
        Kwpf::BuildLoadTimeObjects(Kwpf::EPlugInFlavour::ConfigurationUi);
        // The module table of the platform is busy while it loads this library, so the handle
        // is looked up on first need instead.
        Kwpf::OnProcessAttach(nullptr);
    }
    ~LibraryObjects() {
        Kwpf::OnProcessDetach();
        Kwpf::DestroyLoadTimeObjects();
    }
};

const LibraryObjects g_libraryObjects;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                             LPVOID* ppv) {
    return Kwpf::GetClassObject(rclsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    if (!Kwpf::GetPlugInModule()) {
        Kwpf::SetPlugInModule(GetModuleHandleW(u"kwuiplug"));
    }
    return Kwpf::CanUnloadNow();
}
