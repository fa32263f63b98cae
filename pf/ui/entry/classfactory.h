// The in-process server side of kwuiplug: the class factory that hands out the configuration
// plug-in object, the counts that decide whether the library may be unloaded, and the delayed
// self-unload of older systems. The exported entry points forward here.
#pragma once
#include <windows.h>
#include <win/oemui.h>

namespace Kwpf {

// Process-wide counts, changed only with interlocked operations.
extern LONG g_ServerLockCount;
extern LONG g_LiveObjectCount;
extern LONG g_UnloadPinned;

// The library's module handle, stored at load time (null when the library was not loaded
// through the platform's module table).
void SetPlugInModule(HMODULE module);
HMODULE GetPlugInModule();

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
