// Stand-in of the document-monitor client of the maker's web-management product: its entry
// points record their calls and keep the last job data they were given, which tests read
// through KwDocMonStub_* while they hold the library. Built three ways: complete, without the
// newer job-data entry (an older client) and without a required entry (a broken one).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// C linkage keeps the names unmangled, so a loader can look the entries up by name, and default
// visibility exports them even from a build that hides its symbols.
#define KW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string g_calls;
std::vector<unsigned char> g_lastData;
// It is -1 when there is no offset to report: at the start, after a reset and after
// VqmSetVqmDataEx.
long g_dataOffset = -1;  // where the block's first-destination pointer points, from its start
int g_handles = 0;
int g_failInitialize = 0;

void Record(const std::string& call) { g_calls += call + "\n"; }

}  // namespace

// The call is recorded before the failure switch is tested, so a refused call shows in the log
// too. The handle is a heap int that VqmUnInitializeDocMon deletes; the other entries only test it
// for null.
KW_EXPORT void* VqmInitializeDocMon(uint32_t flag) {
    Record("VqmInitializeDocMon " + std::to_string(flag));
    if (g_failInitialize) return nullptr;
    ++g_handles;
    return new int(g_handles);
}

KW_EXPORT int32_t VqmUnInitializeDocMon(void* handle) {
    Record("VqmUnInitializeDocMon");
    if (!handle) return 0;
    delete static_cast<int*>(handle);
    --g_handles;
    return 1;
}

KW_EXPORT void VqmExecDocMon(void* handle) { Record(handle ? "VqmExecDocMon" : "VqmExecDocMon (null)"); }

KW_EXPORT int32_t VqmCreateJobId(void* handle, void* identifier) {
    Record("VqmCreateJobId");
    if (!handle || !identifier) return 0;
    // Nine bytes are the eight characters and the closing zero, so the caller's buffer must hold
    // at least that many.
    std::memcpy(identifier, "JOB-0001", 9);
    return 1;
}

KW_EXPORT int32_t VqmCreateClientId(void* handle, void* identifier) {
    Record("VqmCreateClientId");
    if (!handle || !identifier) return 0;
    std::memcpy(identifier, "CLIENT-01", 10);
    return 1;
}

KW_EXPORT int32_t VqmSetVqmData(void* handle, const void* data) {
    Record("VqmSetVqmData");
    const unsigned char* block = static_cast<const unsigned char*>(data);
    if (!handle || !block) return 0;
    uint32_t count = 0;
    std::memcpy(&count, block, sizeof count);
    // The block must really be as long as its leading count says: with a count of 2, 536 + 2 * 660
    // = 1856 bytes are copied.
    g_lastData.assign(block, block + 536 + 660 * static_cast<size_t>(count));
    const unsigned char* first = nullptr;
    std::memcpy(&first, block + 528, sizeof first);
    // The copied pointer still holds an address in the caller's block, so the distance is kept
    // instead; destinations right behind the 536-byte header give 536.
    g_dataOffset = static_cast<long>(first - block);
    return 1;
}

#ifndef KWDOCMON_OLDER_CLIENT
KW_EXPORT int32_t VqmSetVqmDataEx(void* handle, const void* data) {
    Record("VqmSetVqmDataEx");
    const unsigned char* record = static_cast<const unsigned char*>(data);
    if (!handle || !record) return 0;
    uint32_t count = 0;
    std::memcpy(&count, record + 4, sizeof count);
    const unsigned char* destinations = nullptr;
    std::memcpy(&destinations, record + 600, sizeof destinations);
    g_lastData.assign(record, record + 608);
    // The destinations lie outside the 608-byte record and are joined on behind it: a count of 2
    // gives 608 + 2 * 812 = 2232 bytes. With a null pointer the record is kept alone, whatever its
    // count.
    if (destinations) g_lastData.insert(g_lastData.end(), destinations, destinations + 812 * static_cast<size_t>(count));
    g_dataOffset = -1;
    return 1;
}
#endif

#ifndef KWDOCMON_BROKEN_CLIENT
KW_EXPORT int32_t VqmSetGroupStyle(void*, uint32_t) { return 1; }
#endif
// Succeeds without a record, so the call log does not show it.
KW_EXPORT int32_t VqmSetJobId(void*, const void*) { return 1; }
KW_EXPORT int32_t VqmSetDestinationCount(void*, uint32_t) { return 1; }
KW_EXPORT int32_t VqmSetPortName(void*, const char*) { return 1; }
KW_EXPORT int32_t VqmSetFriendlyName(void*, const char*) { return 1; }
KW_EXPORT int32_t VqmSetParamStyle(void*, uint32_t) { return 1; }
KW_EXPORT void VqmExecDocMonPreferences(void*) {}
KW_EXPORT int32_t VqmSetJobDestinations(void*, const void*) { return 1; }
KW_EXPORT void VqmExecDocMonWithStatus(void*, int32_t*) {}
KW_EXPORT void VqmExecDocMonPreferencesWithStatus(void*, int32_t*) {}

// ---- For the tests ----
KW_EXPORT const char* KwDocMonStub_Calls() { return g_calls.c_str(); }
// The pointer holds until the next job data or reset; both out pointers must be valid.
KW_EXPORT const unsigned char* KwDocMonStub_LastData(size_t* size, long* pointerOffset) {
    *size = g_lastData.size();
    *pointerOffset = g_dataOffset;
    return g_lastData.data();
}
KW_EXPORT int KwDocMonStub_OpenHandles() { return g_handles; }
KW_EXPORT void KwDocMonStub_FailInitialize(int fail) { g_failInitialize = fail; }
// Open handles and the failure switch outlast a reset; KwDocMonStub_FailInitialize(0) turns the
// switch off.
KW_EXPORT void KwDocMonStub_Reset() {
    g_calls.clear();
    g_lastData.clear();
    g_dataOffset = -1;
}
