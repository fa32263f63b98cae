// Library start and end of kwuiplug, and its exports.
#include <windows.h>

#include "base/globals.h"
#include "description/dxdloader.h"
#include "description/dxdshare.h"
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

// The driver host's: it reads and changes a printer's settings with the framework it links
// itself, over the description this library loaded for the printer rather than a second load
// of its own (the bytes are handed over, never this library's objects).
extern "C" __attribute__((visibility("default"))) BOOL KwShareDescription(HANDLE printer,
                                                                         Kwpf::SharedDescription* shared) {
    if (!shared || shared->size != sizeof(Kwpf::SharedDescription)) {
        return FALSE;
    }
    return Kwpf::CDXDSingleton::GetInstance()->ShareDescription(printer, *shared) ? TRUE : FALSE;
}

// The library's own version block (read by the About dialog).
extern "C" __attribute__((visibility("default"))) const char KwResourceLibraryText[] =
    "KWRESLIB 1\n"
    "[version]\n"
    "FileVersion = 6.9.1.1\n"
    "ProductVersion = 6.9.1.1\n"
    "Translation = 0409 04b0\n"
    "ProductName = \"Kawa Print KW-MF4500 Driver\"\n"
    "LegalCopyRight = \"Copyright (C) Kawa Print. All rights reserved.\"\n";
