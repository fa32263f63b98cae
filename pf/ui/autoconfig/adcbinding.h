// The binding of the printer maker's device-communication library: one plain function per entry
// point of the library, named by the description (its file lies in the driver's folder).
//
// The library stays loaded from the opening of a device to its closing, so the handle it gave
// stays valid for every call in between; calls made with no device open load and free it around
// the call. A missing loader, library or entry point gives each function its failure value
// (0 for the opening, 1 for the others); otherwise they answer what the entry point answers.
#pragma once
#include <windows.h>

#include <cstdint>

namespace Kwpf {

using AdcHandle = void*;

// Chooses the library's full path for the next run: the path of the printer being configured.
// False for a null path, a path too long for the 260-byte buffer, or, while a device of another
// library is open, a different path.
bool SetAdcLibraryPath(const char* path);

AdcHandle KwzadcOpenDevice(const char* resourceLibrary, const char* deviceLibrary);
int32_t KwzadcCloseDevice(AdcHandle device);
int32_t KwzadcSelectDevice(AdcHandle device, HWND parent, const char* portName, const char* driverName,
                           const char* systemObjectId);
int32_t KwzadcSetAttribute(AdcHandle device, const char* name, const void* value);
int32_t KwzadcGetValueBoolean(AdcHandle device, const char* name, uint16_t index, uint16_t* value);
int32_t KwzadcGetValueInteger(AdcHandle device, const char* name, uint16_t index, int32_t* value);
// `value` is a buffer of 256 bytes.
int32_t KwzadcGetValueString(AdcHandle device, const char* name, uint16_t index, char* value);
// `count` is a 32-bit slot; callers read its low 16 bits.
int32_t KwzadcGetNumberOfInputTrayInfo(AdcHandle device, void* count);
// `record` is a buffer of 576 bytes.
int32_t KwzadcGetInputTrayInfo(AdcHandle device, uint16_t index, void* record);
int32_t KwzadcGetNumberOfInputTrayInfoEx(AdcHandle device, void* count);
int32_t KwzadcGetInputTrayInfoEx(AdcHandle device, uint16_t index, void* record);

// Success as the callers count it: 0, or 8 (success with a warning).
inline bool AdcSucceeded(int32_t code) { return code == 0 || code == 8; }

// The library's failures that say the device could not be asked at all: not reached (3),
// community refused (4), no answer in time (5), an answer that cannot be read (6) or that was cut
// off (7). The others (1: no library or entry point, 2: the device has no such attribute or tray)
// concern one question only.
inline bool AdcLinkFailed(int32_t code) { return code >= 3 && code <= 7; }
// The failure of a question the device did not answer in time.
constexpr int32_t kAdcNoAnswerInTime = 5;

}  // namespace Kwpf
