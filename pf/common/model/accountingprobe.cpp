#include "model/accountingprobe.h"

namespace Kwpf {

bool IsAccountingComponentAvailable() {
    if (FAILED(CoInitialize(nullptr))) {
        return false;
    }
    void* object = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_KwAccountingComponent, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_KwAccountingComponent, &object);
    const bool available = SUCCEEDED(hr) && object != nullptr;
    if (object) {
        static_cast<IUnknown*>(object)->Release();
    }
    CoUninitialize();
    return available;
}

}  // namespace Kwpf
