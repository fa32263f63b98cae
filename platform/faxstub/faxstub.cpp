// Stand-in of the device's direct-fax library: plays the fax destination dialog as the test sets
// it (KwFaxStub_Set, KwFaxStub_SetDestination, KwFaxStub_SetNumbers) and records every call with
// what it was given, for the tests to read through KwFaxStub_Calls while they hold the library.
// What it hands over in the recipient record lies in blocks of the process heap, one a text.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#define KW_EXPORT extern "C" __attribute__((visibility("default")))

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
// How the list and the cover note come: 0 ended; 1 without their closing zeros, in blocks as large
// as the dialog's buffer (the most a reader may take); 2 in blocks just as long as their texts,
// the list with one zero and no empty text after it, the note without its zero.
int g_unended = 0;

int32_t Answer(const char* entry, int32_t fallback) {
    auto it = g_answers.find(entry);
    return it == g_answers.end() ? fallback : it->second;
}

std::string Narrow(const char16_t* text, size_t limit) {
    std::string out;
    for (size_t i = 0; text && i < limit && text[i]; ++i) out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

// A block of the process heap holding exactly `units` characters of `text`, repeated as needed.
char16_t* Block(const std::u16string& text, size_t units) {
    ++g_live;
    auto* block = static_cast<char16_t*>(HeapAlloc(GetProcessHeap(), 0, units * sizeof(char16_t)));
    for (size_t i = 0; i < units; ++i) block[i] = text[i % text.size()];
    return block;
}

char16_t* Copy(const std::u16string& text) { return Block(std::u16string(text.c_str(), text.size() + 1), text.size() + 1); }

// A block of as many bytes as the dialog's buffer, filled with `text` over and over and ended by
// no zero at all: the most a reader may take, with nothing after it that belongs to the block.
char16_t* Unended(const std::u16string& text) {
    char16_t* block = Block(text, kBufferSize / sizeof(char16_t));
    block[kBufferSize / sizeof(char16_t) - 1] = u'9';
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

// The phone book: the destinations the library keeps, shown over the caller's window.
KW_EXPORT void uiPhonebook(HWND__* owner, const char16_t* key) {
    g_calls += "uiPhonebook " + Narrow(key, 260) + "\n";
    std::u16string text = u"Destinations:";
    for (const std::u16string& number : g_numbers) text += u"\n" + number;
    MessageBoxW(owner, text.c_str(), u"Phone Book", MB_OK | MB_ICONINFORMATION);
}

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
        const std::u16string firstNumber(u"0123\0", 5);
        const std::u16string note = u"Cover note";
        if (g_unended == 1) {
            record->numbers = Unended(firstNumber);
            record->texts[3] = Unended(note + u" ");
        } else if (g_unended == 2) {
            record->numbers = Block(firstNumber, firstNumber.size());
            record->texts[3] = Block(note, note.size());
        } else {
            record->numbers = Block(list, list.size());
            record->texts[3] = Copy(note);
        }
        record->texts[0] = Copy(u"Recipient");
    }
    return result;
}

KW_EXPORT void FreeAllocatedMemory_Fax(void* address) {
    auto* record = static_cast<Recipients*>(address);
    g_calls += "FreeAllocatedMemory_Fax\n";
    if (!record) return;
    if (record->numbers && HeapFree(GetProcessHeap(), 0, record->numbers)) --g_live;
    record->numbers = nullptr;
    for (char16_t*& text : record->texts) {
        if (text && HeapFree(GetProcessHeap(), 0, text)) --g_live;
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
        g_unended = 0;
        return;
    }
    g_answers[entry] = answer;
}
KW_EXPORT void KwFaxStub_SetDestination(const char* text) { g_destination = text ? text : ""; }
// The list of numbers and the cover note come back with their closing zeros (0), without them in
// blocks of the dialog's buffer size (1), or in blocks just as long as their texts (2).
KW_EXPORT void KwFaxStub_SetUnended(int how) { g_unended = how; }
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
