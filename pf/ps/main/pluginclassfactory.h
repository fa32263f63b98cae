// The class factory of kwrndplug and the two exports' bodies.
#pragma once
#include <windows.h>

#include "main/renderingunknown.h"

namespace Kwpf {

class PluginClassFactory : public IClassFactory, public RenderingUnknown {
public:
    PluginClassFactory() = default;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override { return RenderingUnknown::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return RenderingUnknown::Release(); }
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override;
    STDMETHOD(LockServer)(BOOL lock) override;
};

HRESULT RenderingGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
HRESULT RenderingCanUnloadNow();

}  // namespace Kwpf
