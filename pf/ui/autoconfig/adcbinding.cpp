/*
 * Forwards calls to entry points looked up by name in a library loaded at run time.
 * SetAdcLibraryPath has to come first, because LoadAdcLibrary refuses an empty path. The opening
 * decides for itself whether the library outlives the call; the other entry points go through
 * CallAdc, which uses the library held in g_openLibrary or loads one just for that call.
 * g_openDevices counts the successful openings, and the closing that brings it back to zero frees
 * the library.
 */
#include "autoconfig/adcbinding.h"

#include "bindings/kernelloader.h"

#include <cstring>

namespace Kwpf {

namespace {

// Process-wide: written by the configuring thread only (one run at a time).
char g_libraryPath[MAX_PATH] = {};
KernelLoader g_loader;
// The library held from a device's opening to its closing, and the devices open on it.
HMODULE g_openLibrary = nullptr;
int g_openDevices = 0;

// Fills g_loader, so it has to succeed before the loader's function pointers are used. The callers
// reach those pointers only with a library that came from LoadAdcLibrary, which runs this first.
bool InitAdcLoader() { return InitKernelLoader(g_loader); }

HMODULE LoadAdcLibrary() {
    if (!InitAdcLoader() || g_libraryPath[0] == '\0') {
        return nullptr;
    }
    // With a full path this flag makes Windows look for the library's own dependencies in the
    // library's folder instead of the folder of the running program.
    return g_loader.loadLibrary(g_libraryPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Runs one entry point: in the library held open for a device, else in one loaded for the call.
template <class Fn, class... Args>
int32_t CallAdc(const char* entry, int32_t failure, Args... args) {
    const bool held = g_openLibrary != nullptr;
    HMODULE library = held ? g_openLibrary : LoadAdcLibrary();
    if (!library) {
        return failure;
    }
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(g_loader.getProcAddress(library, entry)));
    const int32_t result = fn ? fn(args...) : failure;
    // Only a library loaded for this call is freed here; freeing the held one would pull the code
    // out from under the open device handle.
    if (!held) {
        g_loader.freeLibrary(library);
    }
    return result;
}

using FnOpen = void* (*)(const char*, const char*, int32_t);
using FnClose = int32_t (*)(void*);
using FnSelect = int32_t (*)(void*, HWND, const char*, const char*, const char*);
using FnSetAttribute = int32_t (*)(void*, const char*, const void*);
using FnBoolean = int32_t (*)(void*, const char*, uint16_t, uint16_t*);
using FnInteger = int32_t (*)(void*, const char*, uint16_t, int32_t*);
using FnString = int32_t (*)(void*, const char*, uint16_t, char*);
using FnCount = int32_t (*)(void*, void*);
using FnTray = int32_t (*)(void*, uint16_t, void*);

}  // namespace

bool SetAdcLibraryPath(const char* path) {
    if (!path) {
        return false;
    }
    const size_t length = std::strlen(path);
    if (length >= sizeof g_libraryPath) {
        return false;  // cut short it would name another file
    }
    // The open handles belong to the library at the stored path, so the path cannot change under
    // them. The same path again counts as success, which lets a second device of that library be
    // opened.
    if (g_openDevices > 0) {
        return std::strcmp(g_libraryPath, path) == 0;
    }
    std::memcpy(g_libraryPath, path, length + 1);
    return true;
}

AdcHandle KwzadcOpenDevice(const char* resourceLibrary, const char* deviceLibrary) {
    // A further device reuses the held library instead of loading it again, so one free at the
    // last closing is enough.
    const bool held = g_openLibrary != nullptr;
    HMODULE library = held ? g_openLibrary : LoadAdcLibrary();
    if (!library) {
        return nullptr;
    }
    auto fn =
        reinterpret_cast<FnOpen>(reinterpret_cast<void*>(g_loader.getProcAddress(library, "KWZADC_OpenDevice")));
    AdcHandle device = fn ? fn(resourceLibrary, deviceLibrary, 0) : nullptr;
    if (device) {
        // The handle lives in the library: keep it loaded until the device is closed.
        g_openLibrary = library;
        ++g_openDevices;
    } else if (!held) {
        g_loader.freeLibrary(library);
    }
    return device;
}

// The entry point runs first, while the library is still loaded. The count then drops whatever it
// answered, so a handle must be closed exactly once.
int32_t KwzadcCloseDevice(AdcHandle device) {
    const int32_t result = CallAdc<FnClose>("KWZADC_CloseDevice", 1, device);
    if (device && g_openDevices > 0 && --g_openDevices == 0 && g_openLibrary) {
        g_loader.freeLibrary(g_openLibrary);
        g_openLibrary = nullptr;
    }
    return result;
}

int32_t KwzadcSelectDevice(AdcHandle device, HWND parent, const char* portName, const char* driverName,
                           const char* systemObjectId) {
    return CallAdc<FnSelect>("KWZADC_SelectDevice", 1, device, parent, portName, driverName, systemObjectId);
}

// `value` goes through untyped, so the caller has to point at what the attribute expects, such as
// a 16-bit number for _KWZADC_Mode or a zero-terminated text for _KWZADC_CommunityName.
int32_t KwzadcSetAttribute(AdcHandle device, const char* name, const void* value) {
    return CallAdc<FnSetAttribute>("KWZADC_SetAttribute", 1, device, name, value);
}

int32_t KwzadcGetValueBoolean(AdcHandle device, const char* name, uint16_t index, uint16_t* value) {
    return CallAdc<FnBoolean>("KWZADC_GetValueBoolean", 1, device, name, index, value);
}

int32_t KwzadcGetValueInteger(AdcHandle device, const char* name, uint16_t index, int32_t* value) {
    return CallAdc<FnInteger>("KWZADC_GetValueInteger", 1, device, name, index, value);
}

int32_t KwzadcGetValueString(AdcHandle device, const char* name, uint16_t index, char* value) {
    return CallAdc<FnString>("KWZADC_GetValueString", 1, device, name, index, value);
}

int32_t KwzadcGetNumberOfInputTrayInfo(AdcHandle device, void* count) {
    return CallAdc<FnCount>("KWZADC_GetNumberOfInputTrayInfo", 1, device, count);
}

int32_t KwzadcGetInputTrayInfo(AdcHandle device, uint16_t index, void* record) {
    return CallAdc<FnTray>("KWZADC_GetInputTrayInfo", 1, device, index, record);
}

int32_t KwzadcGetNumberOfInputTrayInfoEx(AdcHandle device, void* count) {
    return CallAdc<FnCount>("KWZADC_GetNumberOfInputTrayInfoEx", 1, device, count);
}

int32_t KwzadcGetInputTrayInfoEx(AdcHandle device, uint16_t index, void* record) {
    return CallAdc<FnTray>("KWZADC_GetInputTrayInfoEx", 1, device, index, record);
}

}  // namespace Kwpf
