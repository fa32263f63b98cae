// The binding of the document-monitor client of the maker's device web-management product: the
// client is found through the registry, loaded by the first handle opened and freed when the
// last one is closed; the driver's job record goes to it in its own layout or, for an older
// client, converted to the older layout.
#pragma once
#include <windows.h>

#include <cstdint>

namespace Kwpf {

using DocMonHandle = void*;

// The job record handed to the client (made at print time), little-endian.
constexpr uint32_t kDocMonRecordSize = 608;
constexpr uint32_t kDocMonDestinationSize = 812;
constexpr uint32_t kDocMonOldHeaderSize = 536;
constexpr uint32_t kDocMonOldDestinationSize = 660;
constexpr int32_t kDocMonMissingEntry = -996;

// Platform kinds.
constexpr int kPlatformWin9x = 2;
constexpr int kPlatformNT = 3;

DocMonHandle DocMonInitialize(uint32_t flag);
DocMonHandle DocMonInitializeEx(uint32_t flag, int32_t* error);
int32_t DocMonUninitialize(DocMonHandle handle);
void DocMonExec(DocMonHandle handle);
int32_t DocMonCreateJobId(DocMonHandle handle, void* identifier);
int32_t DocMonCreateClientId(DocMonHandle handle, void* identifier);
// `record` holds kDocMonRecordSize bytes; its destinations follow where its pointer field says.
int32_t DocMonSetJobData(DocMonHandle handle, const BYTE* record);
int DocMonIsAvailable(int platformKind);
int GetWindowsPlatformKind();
bool DocMonFindClientLibrary();
HMODULE DocMonLoadLibrary(uint32_t flag, int32_t* error);
BOOL DocMonFreeLibrary(HMODULE module);
// Fills the older layout (`block` of kDocMonOldHeaderSize + kDocMonOldDestinationSize x count
// bytes, zeroed) from the record.
void DocMonConvertJobData(const BYTE* record, BYTE* block);

// The open handles (tests).
int32_t DocMonReferenceCount();

}  // namespace Kwpf
