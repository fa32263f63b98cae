// The binding of the security-watermark product's driver-interface library: located through
// the registry, loaded by the first product handle and freed when the last one is released
// (counted per handle); the other calls look their entry up in the loaded library each time.
// A missing library or entry gives each call its failure value.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace Kwpf {

using QrzHandle = uintptr_t;

// One driver setting as the product exchanges it: 12 bytes, little-endian.
#pragma pack(push, 1)
struct QrzDriverSetting {
    uint32_t size;  // always 12
    int32_t value;
    uint16_t functionId;
    uint16_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(QrzDriverSetting) == 12, "driver setting record");

// The product is installed: its key and library value are there and the library file opens.
bool KwqrzIsInstalled();
// The product knows the driver: a value of its printer list names it.
bool KwqrzIsPrinterRegistered(const std::string& driverName);

QrzHandle KwqrzCreateHandle(const char* printerName, const char* driverName, const char* pageLanguage,
                            int32_t languageId);
int32_t KwqrzReleaseHandle(QrzHandle handle);
// -1 (with the warning box when a window is given) when the entry is missing or fails.
int32_t KwqrzDisplayUI(QrzHandle handle, HWND parent, BYTE* buffer, int32_t size, int32_t* inUse);
int32_t KwqrzGetSizeOfSettings(QrzHandle handle);
int32_t KwqrzSetQrzSettings(QrzHandle handle, const BYTE* first, int32_t firstSize, const BYTE* second,
                            int32_t secondSize);
int32_t KwqrzCheckConflict(QrzHandle handle, QrzDriverSetting* records, const BYTE* blob, int32_t size, HWND parent);
int32_t KwqrzGetNumOfIDs(QrzHandle handle);
int32_t KwqrzGetIDList(QrzHandle handle, QrzDriverSetting* records);
int32_t KwqrzSetDriverSettings(QrzHandle handle, QrzDriverSetting* records);
int32_t KwqrzGetNumOfOutputs(QrzHandle handle);

// The product handles open (tests).
int KwqrzOpenHandles();

}  // namespace Kwpf
