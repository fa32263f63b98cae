// Stand-in of the security-watermark product's driver-interface library: answers the driver's
// calls with fixed, recognisable values and records them, for the tests to read through
// KwQrzStub_Calls while they hold the library. Built complete and as a failing product whose
// dialog and conflict check answer -1.
#include <cstdint>
#include <cstring>
#include <string>

#define KW_EXPORT extern "C" __attribute__((visibility("default")))

struct HWND__;

namespace {

std::string g_calls;
int g_open = 0;

struct Setting {
    uint32_t size;
    int32_t value;
    uint16_t functionId;
    uint16_t reserved;
};

constexpr uint16_t kFunctionIds[] = {0x0102, 0x0106, 0x0203};  // public setting numbers

void Record(const std::string& call) { g_calls += call + "\n"; }

}  // namespace

KW_EXPORT uintptr_t KWQRZ_CreateHandle(const char* printer, const char* driver, const char* language, int32_t id) {
    Record(std::string("KWQRZ_CreateHandle ") + (printer ? printer : "") + "|" + (driver ? driver : "") + "|" +
           (language ? language : "") + "|" + std::to_string(id));
    ++g_open;
    return reinterpret_cast<uintptr_t>(new int(g_open));
}

KW_EXPORT int32_t KWQRZ_ReleaseHandle(uintptr_t handle) {
    Record("KWQRZ_ReleaseHandle");
    if (!handle) return 0;
    delete reinterpret_cast<int*>(handle);
    --g_open;
    return 1;
}

KW_EXPORT int32_t KWQRZ_GetNumOfIDs(uintptr_t) { return 3; }

KW_EXPORT int32_t KWQRZ_GetIDList(uintptr_t, void* list) {
    Setting* records = static_cast<Setting*>(list);
    for (int i = 0; i < 3; ++i) records[i].functionId = kFunctionIds[i];
    return 1;
}

KW_EXPORT int32_t KWQRZ_SetDriverSettings(uintptr_t, void* list) {
    const Setting* records = static_cast<const Setting*>(list);
    std::string line = "KWQRZ_SetDriverSettings";
    for (int i = 0; i < 3; ++i) line += " " + std::to_string(records[i].functionId) + "=" + std::to_string(records[i].value);
    Record(line);
    return 1;
}

KW_EXPORT int32_t KWQRZ_SetQRZSettings(uintptr_t, const unsigned char*, int32_t size, const unsigned char*,
                                       int32_t jobSize) {
    Record("KWQRZ_SetQRZSettings " + std::to_string(size) + " " + std::to_string(jobSize));
    return 1;
}

KW_EXPORT int32_t KWQRZ_GetSizeOfSettings(uintptr_t) { return 8; }

KW_EXPORT int32_t KWQRZ_GetNumOfOutputs(uintptr_t) { return 2; }

#ifndef KWQRZ_FAILING_PRODUCT
KW_EXPORT int32_t KWQRZ_DisplayUI(uintptr_t, HWND__*, unsigned char* buffer, int32_t size, int32_t* inUse) {
    Record("KWQRZ_DisplayUI " + std::to_string(size));
    std::memcpy(buffer, "QRZBLOB", size < 8 ? size : 8);
    *inUse = 1;
    return 1;
}

KW_EXPORT int32_t KWQRZ_CheckConflict(uintptr_t, void*, const unsigned char*, int32_t size, HWND__*) {
    Record("KWQRZ_CheckConflict " + std::to_string(size));
    return 0;
}
#else
KW_EXPORT int32_t KWQRZ_DisplayUI(uintptr_t, HWND__*, unsigned char*, int32_t, int32_t*) { return -1; }
#endif

KW_EXPORT const char* KwQrzStub_Calls() { return g_calls.c_str(); }
KW_EXPORT int KwQrzStub_OpenHandles() { return g_open; }
