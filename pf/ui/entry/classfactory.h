// The in-process server side of kwuiplug: the class factory that hands out the configuration
// plug-in object, the counts that decide whether the library may be unloaded, and the delayed
// self-unload of older systems. The exported entry points forward here.
#pragma once
#include <windows.h>
#include <win/oemui.h>

#include "uihost/plugmodule.h"

namespace Kwpf {

// Library start and end: the debugger texts, the module handle and the user's C locale.
void OnProcessAttach(HMODULE module);
void OnProcessDetach();

class IOemUIClassFactory : public IClassFactory {
public:
    IOemUIClassFactory() = default;
    IOemUIClassFactory(const IOemUIClassFactory&) = delete;
    IOemUIClassFactory& operator=(const IOemUIClassFactory&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    STDMETHOD(LockServer)(BOOL fLock) override;

private:
    virtual ~IOemUIClassFactory() = default;

    LONG refCount_ = 1;
};

HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
HRESULT CanUnloadNow();

// The body of the delayed-unload thread.
DWORD WINAPI UnloadDelayThreadProc(LPVOID parameter);

// Forgets the cached Windows version answer (tests change the version between cases).
void ResetUnloadVersionAnswer();

}  // namespace Kwpf
