// The reference-counting base of the rendering plug-in's COM objects and the module's count of
// live objects and server locks, which decides whether the library may be unloaded.
#pragma once
#include <windows.h>

namespace Kwpf {

// Live COM objects plus LockServer locks; changed only with interlocked operations.
LONG& RenderingObjectCount();

class RenderingUnknown : public IUnknown {
public:
    RenderingUnknown();
    RenderingUnknown(const RenderingUnknown&) = delete;
    RenderingUnknown& operator=(const RenderingUnknown&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    virtual ~RenderingUnknown() = default;

protected:
    LONG refCount_ = 1;
};

}  // namespace Kwpf
