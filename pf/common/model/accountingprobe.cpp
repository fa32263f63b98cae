#include "model/accountingprobe.h"

namespace Kwpf {

bool IsAccountingComponentAvailable() {
    // A thread whose COM already runs in the other apartment model can still create the
    // component; only its own initialisation is then left alone. Refusing to probe there would
    // switch a user's accounting tool off for no reason.
    const HRESULT init = CoInitialize(nullptr);
    if (FAILED(init) && init != RPC_E_CHANGED_MODE) {
        return false;
    }
    void* object = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_KwAccountingComponent, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_KwAccountingComponent, &object);
    const bool available = SUCCEEDED(hr) && object != nullptr;
    if (object) {
        static_cast<IUnknown*>(object)->Release();
    }
    if (SUCCEEDED(init)) {
        CoUninitialize();
    }
    return available;
}

}  // namespace Kwpf
