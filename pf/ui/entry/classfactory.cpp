/*
 * Creates the plug-in's COM objects and answers whether the library may be unloaded.
 * GetClassObject makes a factory, whose CreateInstance tries the configuration object first and
 * then, outside PostScript use, the PrintTicket provider. CanUnloadNow reads the shared
 * live-object and lock counts. On systems before Windows 6.1 it also takes an extra library
 * reference, which a short-lived thread gives back two seconds later.
 */
#include "entry/classfactory.h"

#include <win/thread.h>

#include <clocale>
#include <new>

#include "base/winversion.h"
#include "entry/oemui.h"
#include "model/devicemodel.h"
#include "settings/privatedm.h"
#include "printticket/printticket.h"

namespace Kwpf {

namespace {

// Whether the system is Windows 6.1 or later: decided on the first unload query and kept.
struct VersionAnswer {
    BYTE known = 0;
    BYTE value = 0;
};
VersionAnswer g_windows7;

bool IsWindows7OrLater() {
    if (!g_windows7.known) {
        g_windows7.value = IsWindowsVersionOrLater(6, 1) ? 1 : 0;
        g_windows7.known = 1;
    }
    return g_windows7.value != 0;
}

// On older systems the library keeps itself loaded for a while after an unload query, so that
// a caller that frees it at once does not pull the code from under a thread still leaving it.
void PinForDelayedUnload() {
    // Exchanging 0 for 0 is an atomic read. While the flag is set one extra reference is already
    // held, so a second query takes no other.
    if (InterlockedCompareExchange(&g_UnloadPinned, 0, 0) != 0) return;
    WCHAR path[MAX_PATH] = {};
    if (GetModuleFileNameW(GetPlugInModule(), path, MAX_PATH - 1) == 0) return;
    HMODULE self = LoadLibraryW(path);
    if (!self) return;
    // The flag goes up before the thread starts; set afterwards, it could overwrite the thread's
    // own reset and stay at 1, which would stop later pinning.
    InterlockedExchange(&g_UnloadPinned, 1);
    HANDLE thread = CreateThread(nullptr, 0, UnloadDelayThreadProc, nullptr, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
    } else {
        // No thread will drop the extra reference: drop it now.
        InterlockedExchange(&g_UnloadPinned, 0);
        FreeLibrary(self);
    }
}

}  // namespace

void OnProcessAttach(HMODULE module) {
    OutputDebugStringW(u"UI Process attach.\n");
    SetPlugInModule(module);
    std::setlocale(LC_CTYPE, "");
}

void OnProcessDetach() { OutputDebugStringW(u"UI Process detach.\n"); }

void ResetUnloadVersionAnswer() { g_windows7 = VersionAnswer{}; }

DWORD WINAPI UnloadDelayThreadProc(LPVOID) {
    Sleep(2000);
    InterlockedExchange(&g_UnloadPinned, 0);
    // Frees the library and ends the thread in one system call. A plain FreeLibrary could unmap
    // this code before the function had returned.
    FreeLibraryAndExitThread(GetPlugInModule(), 0);
}

HRESULT IOemUIClassFactory::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *ppvObject = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG IOemUIClassFactory::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refCount_)); }

ULONG IOemUIClassFactory::Release() {
    const LONG count = InterlockedDecrement(&refCount_);
    if (count == 0) delete this;
    // Uses the local copy, since the object and its refCount_ may be gone by now.
    return static_cast<ULONG>(count);
}

HRESULT IOemUIClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    IOemUI* object = new (std::nothrow) IOemUI();
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppvObject);
    // Gives up the creation reference: after a successful query the caller's reference keeps the
    // object, after a failed one the object is destroyed here.
    object->Release();
    if (SUCCEEDED(hr)) return hr;
    // PublishDriverInterface sets this value to 1 for a PostScript core and 0 for a Unidrv one;
    // with a non-zero value the provider is not tried.
    if (GetPpdModelValue() != 0) return hr;
    // Not the configuration object's interface: the PrintTicket provider may answer it.
    IOemPrintTicketProvider* provider = new (std::nothrow) IOemPrintTicketProvider();
    if (!provider) return E_OUTOFMEMORY;
    const HRESULT providerHr = provider->QueryInterface(riid, ppvObject);
    provider->Release();
    return providerHr;
}

HRESULT IOemUIClassFactory::LockServer(BOOL fLock) {
    if (fLock) {
        InterlockedIncrement(&g_ServerLockCount);
    } else {
        InterlockedDecrement(&g_ServerLockCount);
    }
    return S_OK;
}

HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Both class identifiers lead to the same factory. What gets created depends on the interface
    // asked for in CreateInstance, not on the class.
    if (!IsEqualCLSID(rclsid, CLSID_OEMUI) && !IsEqualCLSID(rclsid, CLSID_OEMPTPROVIDER)) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    IOemUIClassFactory* factory = new (std::nothrow) IOemUIClassFactory();
    if (!factory) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT CanUnloadNow() {
    if (!IsWindows7OrLater()) PinForDelayedUnload();
    // The busy answer comes from the two counts alone; the extra reference taken above plays no
    // part in it.
    const bool busy = InterlockedCompareExchange(&g_LiveObjectCount, 0, 0) != 0 ||
                      InterlockedCompareExchange(&g_ServerLockCount, 0, 0) != 0;
    return busy ? S_FALSE : S_OK;
}

}  // namespace Kwpf
