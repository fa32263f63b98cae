// The printer maker's companion libraries with every answer decided by a fuzz target: the
// direct-fax library, the job-owner library, the document-monitor client, the
// security-watermark product's library and the printer plug-in file (its strings), all in one
// file that the target copies under each library's name. The target attaches every copy to its input (KwFuzzFake_Attach); each entry
// takes its answer from the input's next bytes. Whatever the library hands over it allocates to
// the byte and may leave unended, so a read past it is caught; it never writes past the room the
// driver gives.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include <win/heap.h>

#include "companioninput.h"

#define KW_EXPORT extern "C" __attribute__((visibility("default")))

struct HWND__;

namespace {

KwFuzzFakeInput* g_input = nullptr;

uint8_t Byte() {
    if (!g_input || g_input->at >= g_input->size) return 0;
    return g_input->data[g_input->at++];
}

uint16_t U16() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
}

uint32_t U32() {
    const uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
}

size_t Left() { return g_input && g_input->at < g_input->size ? g_input->size - g_input->at : 0; }

// Up to `room` bytes of the input into `out`, as many as the next 16-bit count says; the count.
size_t Fill(void* out, size_t room) {
    const size_t count = std::min({static_cast<size_t>(U16()), room, Left()});
    if (count) std::memcpy(out, g_input->data + g_input->at, count);
    if (g_input) g_input->at += count;
    return count;
}

// An answer of the usual kind: mostly success (1), else failure (0) or something else.
int32_t Answer() {
    switch (Byte() % 5) {
    case 0: return 0;
    case 4: return static_cast<int32_t>(U32());
    default: return 1;
    }
}

// ---- Direct-fax library ----------------------------------------------------------------------

constexpr size_t kFaxBufferSize = 25712;

struct Recipients {
    uint32_t kind;
    uint8_t flag1, flag2, flag3, unused;
    char16_t* numbers;
    char16_t* texts[7];
};

// The blocks handed out and not given back, and whether each lies on the process heap.
std::map<char16_t*, bool> g_faxBlocks;

// The most the driver reads of a text or list the library hands over (its dialog buffer's size).
constexpr size_t kFaxTextUnits = kFaxBufferSize / 2;

// A text (or, with `list`, a list of texts) the library allocates: absent; ended by its zero (a
// list by an empty text) or not, in a block of the process heap just as long, whose size the
// driver can ask; or unended in a block of its own allocator that the library filled at least as
// far as the driver may read. The driver cannot know where a shorter block of another allocator
// ends: a library that hands one over breaks any reader.
char16_t* FaxText(bool list) {
    const uint8_t how = Byte() % 5;
    if (how == 0) return nullptr;
    const size_t ending = list ? 2 : 1;
    const size_t units = std::min<size_t>(U16() % 14000, Left() / 2);
    const bool heap = how != 4;
    const bool ended = how == 1 && units >= ending;
    const size_t block = heap ? std::max<size_t>(units, 1) : std::max(units, kFaxTextUnits);
    char16_t* text = heap ? static_cast<char16_t*>(HeapAlloc(GetProcessHeap(), 0, block * 2)) : new char16_t[block];
    if (!text) return nullptr;
    std::fill(text, text + block, u'9');
    if (units) std::memcpy(text, g_input->data + g_input->at, units * 2);
    if (g_input) g_input->at += units * 2;
    if (ended) std::fill(text + units - ending, text + units, u'\0');
    g_faxBlocks[text] = heap;
    return text;
}

int32_t FaxDialog(unsigned char* buffer) {
    const int32_t result = Answer();
    if (result == 1 && buffer) Fill(buffer, kFaxBufferSize);
    return result;
}

// ---- Security-watermark product ----------------------------------------------------------------

struct QrzSetting {
    uint32_t size;
    int32_t value;
    uint16_t functionId;
    uint16_t reserved;
};

int32_t g_qrzCount = 0;  // the number of settings the product last said it wants

// Every byte the driver hands over, looked at.
uint32_t Touch(const unsigned char* data, int32_t size) {
    uint32_t sum = 0;
    for (int32_t i = 0; data && i < size; ++i) sum += data[i];
    return sum;
}

}  // namespace

KW_EXPORT void KwFuzzFake_Attach(KwFuzzFakeInput* input) { g_input = input; }

// ---- Printer plug-in file ----------------------------------------------------------------------

// The library's string resources, read when it is loaded (an empty list until the target sets one).
KW_EXPORT char KwResourceLibraryText[1 << 16] = "KWRESLIB 1\n[strings]\n";

// Sets the resource text the next load of the library reads; the rest is cut.
KW_EXPORT void KwFuzzFake_SetResourceText(const char* text, size_t size) {
    const size_t count = std::min(size, sizeof KwResourceLibraryText - 1);
    std::memcpy(KwResourceLibraryText, text, count);
    KwResourceLibraryText[count] = 0;
}

KW_EXPORT int OupmFunction(int, void*, void*) { return 0; }

// The blocks the fax library handed out and the driver has not given back.
KW_EXPORT int KwFuzzFake_LiveFaxBlocks() { return static_cast<int>(g_faxBlocks.size()); }

KW_EXPORT int32_t SetHelpFax(const char16_t*) { return Byte() % 8 ? 1 : 0; }

KW_EXPORT void uiPhonebook(HWND__*, const char16_t*) {}

KW_EXPORT int32_t StartDocFax(int32_t, HWND__*, unsigned char* buffer, uint32_t) { return FaxDialog(buffer); }

KW_EXPORT int32_t StartDocFaxEx(int32_t, HWND__*, unsigned char* buffer, uint32_t, void*, void* address) {
    const int32_t result = FaxDialog(buffer);
    auto* record = static_cast<Recipients*>(address);
    if (result == 1 && record) {
        record->kind = U32();
        record->flag1 = Byte();
        record->flag2 = Byte();
        record->flag3 = Byte();
        record->numbers = FaxText(true);
        for (char16_t*& text : record->texts) text = FaxText(false);
    }
    return result;
}

KW_EXPORT void FreeAllocatedMemory_Fax(void* address) {
    auto* record = static_cast<Recipients*>(address);
    if (!record) return;
    auto free = [](char16_t*& text) {
        const auto found = g_faxBlocks.find(text);
        if (text && found != g_faxBlocks.end()) {
            if (found->second) {
                HeapFree(GetProcessHeap(), 0, text);
            } else {
                delete[] text;
            }
            g_faxBlocks.erase(found);
        }
        text = nullptr;
    };
    free(record->numbers);
    for (char16_t*& text : record->texts) free(text);
}

// ---- Job-owner library -----------------------------------------------------------------------

namespace {

// The library's text: as many bytes as the room allows, ended or not, and any length claimed.
int32_t OwnerText(char* buffer, uint16_t* length) {
    const int32_t result = Answer();
    if (buffer && length) {
        Fill(buffer, *length);
        *length = U16();
    }
    return result;
}

}  // namespace

KW_EXPORT int PHIsValidJobOwnerStringCodeAndLengthW(const char16_t*) { return Byte() & 1; }

KW_EXPORT int PHGetQJCLStringOfJobOwnerStringFromUserHostName(uint16_t, uint16_t, int32_t, char* buffer,
                                                              uint16_t* length, uint32_t* out) {
    if (out) *out = U32();
    return OwnerText(buffer, length);
}

KW_EXPORT int PHGetQJCLStringOfJobOwnerFromInputW(uint16_t, const char16_t*, uint16_t, int32_t, char* buffer,
                                                  uint16_t* length, uint32_t* out) {
    if (out) *out = U32();
    return OwnerText(buffer, length);
}

KW_EXPORT int PHGetQJCLStringOfHostAddress(char* buffer, uint16_t* length, uint32_t* out) {
    const int result = OwnerText(buffer, length);
    if (out) *out = U32();
    return result;
}

KW_EXPORT int PHGetQJCLStringOfNup(int, char* buffer, uint16_t* length) { return OwnerText(buffer, length); }

// ---- Document-monitor client -----------------------------------------------------------------

namespace {

constexpr size_t kDocMonIdentifier = 64;
std::set<int*> g_docMonHandles;

}  // namespace

KW_EXPORT void* VqmInitializeDocMon(uint32_t) {
    if (Byte() % 8 == 0) return nullptr;
    int* handle = new int(0);
    g_docMonHandles.insert(handle);
    return handle;
}

KW_EXPORT int32_t VqmUnInitializeDocMon(void* handle) {
    if (g_docMonHandles.erase(static_cast<int*>(handle))) delete static_cast<int*>(handle);
    return Answer();
}

KW_EXPORT void VqmExecDocMon(void*) {}

KW_EXPORT int32_t VqmCreateJobId(void*, void* identifier) {
    if (identifier) Fill(identifier, kDocMonIdentifier);
    return Answer();
}

KW_EXPORT int32_t VqmCreateClientId(void*, void* identifier) {
    if (identifier) Fill(identifier, kDocMonIdentifier);
    return Answer();
}

KW_EXPORT int32_t VqmSetVqmData(void*, const void*) { return Answer(); }
KW_EXPORT int32_t VqmSetVqmDataEx(void*, const void*) { return Answer(); }
KW_EXPORT int32_t VqmSetGroupStyle(void*, uint32_t) { return Answer(); }
KW_EXPORT int32_t VqmSetJobId(void*, const void*) { return Answer(); }
KW_EXPORT int32_t VqmSetDestinationCount(void*, uint32_t) { return Answer(); }
KW_EXPORT int32_t VqmSetPortName(void*, const char*) { return Answer(); }
KW_EXPORT int32_t VqmSetFriendlyName(void*, const char*) { return Answer(); }
KW_EXPORT int32_t VqmSetParamStyle(void*, uint32_t) { return Answer(); }
KW_EXPORT void VqmExecDocMonPreferences(void*) {}
KW_EXPORT int32_t VqmSetJobDestinations(void*, const void*) { return Answer(); }
KW_EXPORT void VqmExecDocMonWithStatus(void*, int32_t* status) {
    if (status) *status = static_cast<int32_t>(U32());
}
KW_EXPORT void VqmExecDocMonPreferencesWithStatus(void*, int32_t* status) {
    if (status) *status = static_cast<int32_t>(U32());
}

// ---- Security-watermark product's driver-interface library -------------------------------------

KW_EXPORT uintptr_t KWQRZ_CreateHandle(const char*, const char*, const char*, int32_t) {
    return Byte() % 8 ? 0x5157 : 0;
}

KW_EXPORT int32_t KWQRZ_ReleaseHandle(uintptr_t) { return 1; }

KW_EXPORT int32_t KWQRZ_GetNumOfIDs(uintptr_t) {
    // Mostly a handful; sometimes any number at all.
    g_qrzCount = Byte() % 4 ? Byte() % 16 : static_cast<int32_t>(U32());
    return g_qrzCount;
}

KW_EXPORT int32_t KWQRZ_GetIDList(uintptr_t, void* list) {
    auto* records = static_cast<QrzSetting*>(list);
    for (int32_t i = 0; records && i < g_qrzCount && i < 0x10000; ++i) records[i].functionId = U16();
    return Answer();
}

KW_EXPORT int32_t KWQRZ_SetDriverSettings(uintptr_t, void*) { return Answer(); }

KW_EXPORT int32_t KWQRZ_SetQRZSettings(uintptr_t, const unsigned char* settings, int32_t size,
                                       const unsigned char* job, int32_t jobSize) {
    return Touch(settings, size) + Touch(job, jobSize) == 1 ? 0 : Answer();
}

KW_EXPORT int32_t KWQRZ_GetSizeOfSettings(uintptr_t) {
    return Byte() % 4 ? U16() : static_cast<int32_t>(U32());
}

KW_EXPORT int32_t KWQRZ_DisplayUI(uintptr_t, HWND__*, unsigned char* buffer, int32_t size, int32_t* inUse) {
    if (buffer && size > 0) Fill(buffer, static_cast<size_t>(size));
    if (inUse) *inUse = static_cast<int32_t>(U32());
    return Answer();
}

KW_EXPORT int32_t KWQRZ_CheckConflict(uintptr_t, void*, const unsigned char* blob, int32_t size, HWND__*) {
    return Touch(blob, size) == 1 ? 0 : Answer();
}

KW_EXPORT int32_t KWQRZ_GetNumOfOutputs(uintptr_t) { return static_cast<int32_t>(U32()); }
