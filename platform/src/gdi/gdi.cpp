// Device contexts of the stand-in: a handle table with a few capabilities per context.
#include "gdi/gdi_internal.h"
#include "spooler/printdc_internal.h"

#include <kwplat/gdi.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>

namespace {

// The capabilities the stand-in knows, in table order.
constexpr std::array<int, 4> kSupported = {LOGPIXELSX, LOGPIXELSY, HORZRES, VERTRES};
using Caps = std::array<int, kSupported.size()>;
constexpr Caps kBuiltinDefaults = {96, 96, 0, 0};

int SlotOf(int index) {
    for (size_t i = 0; i < kSupported.size(); ++i) {
        if (kSupported[i] == index) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

struct GdiState {
    std::mutex lock;
    Caps defaults = kBuiltinDefaults;
    std::map<uintptr_t, Caps> contexts;
    uintptr_t next = 0x5000;  // values are never reused, so a deleted context stays invalid
};

GdiState& State() {
    static GdiState state;
    return state;
}

HDC NewContext() {
    GdiState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.next += 4;
    s.contexts[s.next] = s.defaults;
    return reinterpret_cast<HDC>(s.next);
}

}  // namespace

HDC CreateDCW(LPCWSTR, LPCWSTR pwszDevice, LPCWSTR, const struct _devicemodeW*) {
    HDC hdc = NewContext();
    KwPlatInternal::NoteContextDevice(hdc, pwszDevice);
    if (pwszDevice) KwPlatInternal::AskDocumentEventFilter(hdc, pwszDevice);
    return hdc;
}

HDC CreateICW(LPCWSTR, LPCWSTR pszDevice, LPCWSTR, const struct _devicemodeW*) {
    HDC hdc = NewContext();
    KwPlatInternal::NoteContextDevice(hdc, pszDevice);
    return hdc;
}

BOOL DeleteDC(HDC hdc) {
    GdiState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.contexts.erase(reinterpret_cast<uintptr_t>(hdc)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    KwPlatInternal::ForgetContext(hdc);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    GdiState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.contexts.find(reinterpret_cast<uintptr_t>(hdc));
    if (it == s.contexts.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int slot = SlotOf(index);
    if (slot < 0) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
    return it->second[static_cast<size_t>(slot)];
}

namespace KwPlat {

bool SetDefaultDeviceCaps(int index, int value) {
    int slot = SlotOf(index);
    if (slot < 0) {
        return false;
    }
    GdiState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.defaults[static_cast<size_t>(slot)] = value;
    return true;
}

bool SetDeviceCaps(HDC hdc, int index, int value) {
    int slot = SlotOf(index);
    if (slot < 0) {
        return false;
    }
    GdiState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.contexts.find(reinterpret_cast<uintptr_t>(hdc));
    if (it == s.contexts.end()) {
        return false;
    }
    it->second[static_cast<size_t>(slot)] = value;
    return true;
}

void ResetDefaultDeviceCaps() {
    GdiState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.defaults = kBuiltinDefaults;
}

}  // namespace KwPlat
