// A device-communication library for fuzzing: every answer it gives (result codes, values, text
// buffers, tray counts and records) is taken from the running fuzz input, which the fuzz target
// hands out through its exported function KwFuzzAdcNext. Text buffers and tray records are filled
// to their whole size from the input, zero-terminated or not. When the input is used up every
// call fails as a device that cannot be reached (3).
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#define KW_EXPORT extern "C" __attribute__((visibility("default")))

struct HWND__;  // the window handle's type, as the binding declares the entry point

namespace {

using NextFunction = int (*)(void* out, int size);

// Copies the next `size` bytes of the input into `out` (zero bytes past its end); false when
// nothing was left.
bool Next(void* out, int size) {
    static NextFunction next = reinterpret_cast<NextFunction>(dlsym(RTLD_DEFAULT, "KwFuzzAdcNext"));
    std::memset(out, 0, static_cast<size_t>(size));
    return next && next(out, size) > 0;
}

// A result code: most answers succeed, some warn, the rest are any failure code.
int Code() {
    uint8_t byte = 0;
    if (!Next(&byte, 1)) return 3;
    if (byte < 0xC0) return 0;
    if (byte < 0xD0) return 8;
    return byte & 0x0F;
}

int Answer(void* value, int size) {
    const int code = Code();
    if (code == 3 && !value) return code;
    if (value) Next(value, size);
    return code;
}

int g_device = 0;

}  // namespace

KW_EXPORT void* KWZADC_OpenDevice(const char*, const char*, int) { return &g_device; }
KW_EXPORT int KWZADC_CloseDevice(void*) { return 0; }
KW_EXPORT int KWZADC_SelectDevice(void*, HWND__*, const char*, const char*, const char*) { return Code(); }
KW_EXPORT int KWZADC_SetAttribute(void*, const char*, const void*) { return Code(); }
KW_EXPORT int KWZADC_GetValueBoolean(void*, const char*, uint16_t, uint16_t* value) { return Answer(value, 2); }
KW_EXPORT int KWZADC_GetValueInteger(void*, const char*, uint16_t, int32_t* value) { return Answer(value, 4); }
KW_EXPORT int KWZADC_GetValueString(void*, const char*, uint16_t, char* value) { return Answer(value, 256); }
KW_EXPORT int KWZADC_GetNumberOfInputTrayInfo(void*, void* count) { return Answer(count, 4); }
KW_EXPORT int KWZADC_GetNumberOfInputTrayInfoEx(void*, void* count) { return Answer(count, 4); }
KW_EXPORT int KWZADC_GetInputTrayInfo(void*, uint16_t, void* record) { return Answer(record, 576); }
KW_EXPORT int KWZADC_GetInputTrayInfoEx(void*, uint16_t, void* record) { return Answer(record, 576); }
