// COM initialisation per thread: a count and the concurrency model of the calling thread.
#include <windows.h>

namespace {

struct ThreadCom {
    unsigned count = 0;
    DWORD model = 0;
};

thread_local ThreadCom t_com;

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
    const DWORD model = (dwCoInit & COINIT_APARTMENTTHREADED) ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
    if (t_com.count == 0) {
        t_com.count = 1;
        t_com.model = model;
        return S_OK;
    }
    if (t_com.model != model) {
        return RPC_E_CHANGED_MODE;
    }
    ++t_com.count;
    return S_FALSE;
}

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
    if (t_com.count > 0) {
        --t_com.count;
    }
}
