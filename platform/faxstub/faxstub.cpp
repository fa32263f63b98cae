// Stand-in of the device's direct-fax library: plays the fax destination dialog as the test sets
// it (KwFaxStub_Set, KwFaxStub_SetDestination, KwFaxStub_SetNumbers) and records every call with
// what it was given, for the tests to read through KwFaxStub_Calls while they hold the library.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#define KW_EXPORT extern "C" __attribute__((visibility("default")))

struct HWND__;

namespace {

constexpr size_t kBufferSize = 25712;

struct Recipients {
    uint32_t kind;
    uint8_t flag1, flag2, flag3, unused;
    char16_t* numbers;
    char16_t* texts[7];
};

std::string g_calls;
std::string g_destination = "@PJL SET JOBATTR=\"@DESE=0123\"\n";
std::vector<std::u16string> g_numbers = {u"0123", u"4567"};
std::map<std::string, int32_t> g_answers;
int g_live = 0;  // allocations handed out and not yet freed
bool g_unended = false;  // the list and the cover note come without their closing zeros

int32_t Answer(const char* entry, int32_t fallback) {
    auto it = g_answers.find(entry);
    return it == g_answers.end() ? fallback : it->second;
}

std::string Narrow(const char16_t* text, size_t limit) {
    std::string out;
    for (size_t i = 0; text && i < limit && text[i]; ++i) out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

char16_t* Copy(const std::u16string& text) {
    ++g_live;
    char16_t* copy = new char16_t[text.size() + 1];
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return copy;
}

// A block of as many bytes as the dialog's buffer, filled with `text` over and over and ended by
// no zero at all: the most a reader may take, with nothing after it that belongs to the block.
char16_t* Unended(const std::u16string& text) {
    ++g_live;
    const size_t units = kBufferSize / sizeof(char16_t);
    char16_t* block = new char16_t[units];
    for (size_t i = 0; i < units; ++i) block[i] = text[i % text.size()];
    block[units - 1] = u'9';
    return block;
}

// The dialog: the buffer holds the phone book's key on entry and the destination on success.
int32_t Dialog(const char* entry, unsigned char* buffer, uint32_t flags, const std::string& extra) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", flags);
    g_calls += std::string(entry) + " key=" + Narrow(reinterpret_cast<const char16_t*>(buffer), kBufferSize / 2) +
               " flags=" + hex + extra + "\n";
    const int32_t result = Answer(entry, 1);
    if (result == 1) {
        std::memset(buffer, 0, kBufferSize);
        const size_t length = g_destination.size() < kBufferSize ? g_destination.size() : kBufferSize;
        std::memcpy(buffer, g_destination.data(), length);  // a destination that fills the buffer has no zero
    }
    return result;
}

}  // namespace

KW_EXPORT int32_t SetHelpFax(const char16_t* path) {
    g_calls += "SetHelpFax " + Narrow(path, 260) + "\n";
    return Answer("SetHelpFax", 1);
}

KW_EXPORT void uiPhonebook(HWND__*, const char16_t* key) { g_calls += "uiPhonebook " + Narrow(key, 260) + "\n"; }

KW_EXPORT int32_t StartDocFax(int32_t, HWND__*, unsigned char* buffer, uint32_t flags) {
    return Dialog("StartDocFax", buffer, flags, "");
}

KW_EXPORT int32_t StartDocFaxEx(int32_t, HWND__*, unsigned char* buffer, uint32_t flags, void* printer,
                                void* address) {
    auto* record = static_cast<Recipients*>(address);
    const int32_t result = Dialog("StartDocFaxEx", buffer, flags, printer ? " printer" : " no-printer");
    if (result == 1 && record) {
        // A cover sheet on Letter paper, with the recipients as a list and the sender shown.
        record->kind = 2;
        record->flag1 = 1;
        record->flag2 = 1;
        record->flag3 = 1;
        std::u16string list;
        for (const std::u16string& number : g_numbers) list += number + u'\0';
        list += u'\0';
        if (g_unended) {
            record->numbers = Unended(std::u16string(u"0123\0", 5));
        } else {
            ++g_live;
            record->numbers = new char16_t[list.size()];
            std::memcpy(record->numbers, list.data(), list.size() * sizeof(char16_t));
        }
        record->texts[0] = Copy(u"Recipient");
        record->texts[3] = g_unended ? Unended(u"Cover note ") : Copy(u"Cover note");
    }
    return result;
}

KW_EXPORT void FreeAllocatedMemory_Fax(void* address) {
    auto* record = static_cast<Recipients*>(address);
    g_calls += "FreeAllocatedMemory_Fax\n";
    if (!record) return;
    if (record->numbers) --g_live;
    delete[] record->numbers;
    record->numbers = nullptr;
    for (char16_t*& text : record->texts) {
        if (text) --g_live;
        delete[] text;
        text = nullptr;
    }
}

KW_EXPORT const char* KwFaxStub_Calls() { return g_calls.c_str(); }
KW_EXPORT void KwFaxStub_ClearCalls() { g_calls.clear(); }
KW_EXPORT int KwFaxStub_Live() { return g_live; }
// An entry's answer; a null name puts every answer back (and the records' closing zeros).
KW_EXPORT void KwFaxStub_Set(const char* entry, int32_t answer) {
    if (!entry) {
        g_answers.clear();
        g_unended = false;
        return;
    }
    g_answers[entry] = answer;
}
KW_EXPORT void KwFaxStub_SetDestination(const char* text) { g_destination = text ? text : ""; }
// Non-zero: the list of numbers and the cover note come back without their closing zeros.
KW_EXPORT void KwFaxStub_SetUnended(int on) { g_unended = on != 0; }
// The recipients' numbers, separated by ";".
KW_EXPORT void KwFaxStub_SetNumbers(const char* list) {
    g_numbers.clear();
    std::string text = list ? list : "";
    size_t at = 0;
    while (at <= text.size() && !text.empty()) {
        size_t end = text.find(';', at);
        if (end == std::string::npos) end = text.size();
        g_numbers.emplace_back(text.begin() + static_cast<long>(at), text.begin() + static_cast<long>(end));
        at = end + 1;
    }
}
