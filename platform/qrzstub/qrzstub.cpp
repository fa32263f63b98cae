// Stand-in of the security-watermark product's driver-interface library: records the driver's
// calls and answers them as the test sets (KwQrzStub_Set), with recognisable defaults, for the
// tests to read through KwQrzStub_Calls while they hold the library. Built complete and as a
// failing product whose dialog and conflict check answer -1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

// The public setting numbers the product asks for.
std::vector<uint16_t>& FunctionIds() {
    static std::vector<uint16_t> ids = {0x0102, 0x0106, 0x0203};
    return ids;
}

// Answers by entry name; missing ones take the default of each entry.
std::map<std::string, int32_t>& Answers() {
    static std::map<std::string, int32_t> answers;
    return answers;
}

int32_t Answer(const char* entry, int32_t fallback) {
    auto it = Answers().find(entry);
    return it == Answers().end() ? fallback : it->second;
}

void Record(const std::string& call) { g_calls += call + "\n"; }

std::string Bytes(const unsigned char* data, int32_t size) {
    if (!data || size <= 0) return "-";
    std::string text;
    for (int32_t i = 0; i < size; ++i) text += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : '.';
    return text;
}

std::string RecordList(const void* list) {
    const Setting* records = static_cast<const Setting*>(list);
    std::string line;
    const size_t count = static_cast<size_t>(Answer("KWQRZ_GetNumOfIDs", static_cast<int32_t>(FunctionIds().size())));
    for (size_t i = 0; records && i < count; ++i) {
        char item[48];
        std::snprintf(item, sizeof item, " %04x=%d", records[i].functionId, records[i].value);
        line += item;
    }
    return line;
}

}  // namespace

KW_EXPORT uintptr_t KWQRZ_CreateHandle(const char* printer, const char* driver, const char* language, int32_t id) {
    Record(std::string("KWQRZ_CreateHandle ") + (printer ? printer : "") + "|" + (driver ? driver : "") + "|" +
           (language ? language : "") + "|" + std::to_string(id));
    if (Answer("KWQRZ_CreateHandle", 1) == 0) return 0;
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

KW_EXPORT int32_t KWQRZ_GetNumOfIDs(uintptr_t) {
    return Answer("KWQRZ_GetNumOfIDs", static_cast<int32_t>(FunctionIds().size()));
}

KW_EXPORT int32_t KWQRZ_GetIDList(uintptr_t, void* list) {
    const int32_t result = Answer("KWQRZ_GetIDList", 1);
    Setting* records = static_cast<Setting*>(list);
    const int32_t count = KWQRZ_GetNumOfIDs(0);
    for (int32_t i = 0; records && result != 0 && i < count && i < static_cast<int32_t>(FunctionIds().size()); ++i) {
        records[i].functionId = FunctionIds()[static_cast<size_t>(i)];
    }
    return result;
}

KW_EXPORT int32_t KWQRZ_SetDriverSettings(uintptr_t, void* list) {
    Record("KWQRZ_SetDriverSettings" + RecordList(list));
    return Answer("KWQRZ_SetDriverSettings", 1);
}

KW_EXPORT int32_t KWQRZ_SetQRZSettings(uintptr_t, const unsigned char* settings, int32_t size,
                                       const unsigned char* job, int32_t jobSize) {
    Record("KWQRZ_SetQRZSettings " + Bytes(settings, size) + " " + Bytes(job, jobSize));
    return Answer("KWQRZ_SetQRZSettings", 1);
}

KW_EXPORT int32_t KWQRZ_GetSizeOfSettings(uintptr_t) { return Answer("KWQRZ_GetSizeOfSettings", 8); }

KW_EXPORT int32_t KWQRZ_GetNumOfOutputs(uintptr_t) {
    Record("KWQRZ_GetNumOfOutputs");
    return Answer("KWQRZ_GetNumOfOutputs", 2);
}

#ifndef KWQRZ_FAILING_PRODUCT
KW_EXPORT int32_t KWQRZ_DisplayUI(uintptr_t, HWND__*, unsigned char* buffer, int32_t size, int32_t* inUse) {
    Record("KWQRZ_DisplayUI " + std::to_string(size));
    if (buffer) std::memcpy(buffer, "QRZBLOB", size < 8 ? size : 8);
    *inUse = Answer("inUse", 1);
    return Answer("KWQRZ_DisplayUI", 1);
}

KW_EXPORT int32_t KWQRZ_CheckConflict(uintptr_t, void* list, const unsigned char* blob, int32_t size, HWND__*) {
    Record("KWQRZ_CheckConflict " + Bytes(blob, size) + RecordList(list));
    return Answer("KWQRZ_CheckConflict", 0);
}
#else
KW_EXPORT int32_t KWQRZ_DisplayUI(uintptr_t, HWND__*, unsigned char*, int32_t, int32_t*) { return -1; }
#endif

KW_EXPORT const char* KwQrzStub_Calls() { return g_calls.c_str(); }
KW_EXPORT int KwQrzStub_OpenHandles() { return g_open; }
// Sets an entry's answer ("inUse" is the dialog's in-use flag); a null name puts every answer back.
KW_EXPORT void KwQrzStub_Set(const char* entry, int32_t answer) {
    if (!entry) {
        Answers().clear();
        return;
    }
    Answers()[entry] = answer;
}
// The public numbers the product asks for (count 0 keeps none).
KW_EXPORT void KwQrzStub_SetFunctionIds(const uint16_t* ids, int32_t count) {
    FunctionIds().assign(ids, ids + (count > 0 ? count : 0));
}
KW_EXPORT void KwQrzStub_ClearCalls() { g_calls.clear(); }
