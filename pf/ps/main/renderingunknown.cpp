#include "main/renderingunknown.h"

#include "common/kwpstrace.h"

namespace Kwpf {

LONG& RenderingObjectCount() {
    static LONG count = 0;
    return count;
}

RenderingUnknown::RenderingUnknown() { InterlockedIncrement(&RenderingObjectCount()); }

HRESULT RenderingUnknown::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_INVALIDARG;
    if (IsEqualIID(riid, IID_IUnknown)) {
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcUnknown, "unsupported interface id.\n");
    return E_NOINTERFACE;
}

ULONG RenderingUnknown::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refCount_)); }

ULONG RenderingUnknown::Release() {
    const LONG left = InterlockedDecrement(&refCount_);
    if (left == 0) {
        delete this;
        InterlockedDecrement(&RenderingObjectCount());
    }
    return static_cast<ULONG>(left);
}

}  // namespace Kwpf
