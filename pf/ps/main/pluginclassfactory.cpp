#include "main/pluginclassfactory.h"

#include <win/printoemps.h>

#include <new>

#include "common/kwpstrace.h"
#include "main/pluginrenderingsystem.h"

namespace Kwpf {

HRESULT PluginClassFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_INVALIDARG;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcClassFactory, "unsupported interface id.\n");
    return E_NOINTERFACE;
}

HRESULT PluginClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    if (outer) {
        KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcClassFactory, "non-Null pUnknownOuter.\n");
        return CLASS_E_NOAGGREGATION;
    }
    auto* object = new (std::nothrow) PluginRenderingSystem();
    if (!object) {
        KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcClassFactory, "cannot create the PluginRenderingSystem.\n");
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

HRESULT PluginClassFactory::LockServer(BOOL lock) {
    if (lock) {
        InterlockedIncrement(&RenderingObjectCount());
    } else {
        InterlockedDecrement(&RenderingObjectCount());
    }
    return S_OK;
}

HRESULT RenderingGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, CLSID_OEMRENDER)) {
        KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcDllEntry, "unsupported class id.\n");
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    auto* factory = new (std::nothrow) PluginClassFactory();
    if (!factory) {
        KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcDllEntry, "cannot create the PluginClassFactory.\n");
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT RenderingCanUnloadNow() {
    return InterlockedCompareExchange(&RenderingObjectCount(), 0, 0) == 0 ? S_OK : S_FALSE;
}

}  // namespace Kwpf
