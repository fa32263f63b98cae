// The outside authentication prompt and the protected form of the password it answers.
#include "docevents/authprompt.h"

#include <cstring>

#include "base/scramble.h"
#include "bindings/printerdll.h"

namespace Kwpf {

namespace {

// The most bytes of a password the scrambler takes.
constexpr int kMaxScrambledBytes = 128;
// Characters of the protected password, without its terminator.
constexpr size_t kMaxProtectedChars = 178;

struct FieldDescription {
    const char* name;
    const char* attributes;  // code range, length range, may-be-empty; NUL-separated, extra NUL
};

const FieldDescription kUserIdField{"UserID",
                                    "CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc\0ValidLength=1-32\0NullValid=False\0"};
const FieldDescription kPasswordField1{"Password", "CodeRange=0x20-0x7e\0ValidLength=0-128\0NullValid=True\0"};
const FieldDescription kPasswordField2{"Password", "CodeRange=0x20-0x7e\0ValidLength=4-12\0NullValid=True\0"};
const FieldDescription kAccountIdField{"AccountID", "CodeRange=0x20-0x7e\0ValidLength=0-32\0NullValid=True\0"};
const FieldDescription kDomainField{"Domain", "CodeRange=0x20-0x7e\0ValidLength=0-64\0NullValid=True\0"};

const char kFieldNames1[] = "UserID\0Password\0AccountID\0Domain\0";
const char kFieldNames2[] = "UserID\0Password\0AccountID\0";

// Clears memory that held a secret; the writes are not optimised away.
void Wipe(void* bytes, size_t count) {
    volatile BYTE* p = static_cast<volatile BYTE*>(bytes);
    while (count--) *p++ = 0;
}

// The value of a name in the answer pairs, read only inside the buffer: a text that runs to the
// buffer's end without its NUL ends the list.
const char* FindAnswer(const char* buffer, size_t size, const char* name, size_t& valueLength) {
    size_t at = 0;
    auto text = [&](size_t& length) -> const char* {
        if (at >= size || buffer[at] == 0) return nullptr;
        const void* end = std::memchr(buffer + at, 0, size - at);
        if (!end) return nullptr;
        const char* start = buffer + at;
        length = static_cast<size_t>(static_cast<const char*>(end) - start);
        at += length + 1;
        return start;
    };
    for (;;) {
        size_t nameLength = 0;
        const char* key = text(nameLength);
        if (!key) return nullptr;
        // A value may be empty: a NUL right after the name's.
        if (at >= size) return nullptr;
        const char* value = buffer + at;
        const void* end = std::memchr(value, 0, size - at);
        if (!end) return nullptr;
        const size_t length = static_cast<size_t>(static_cast<const char*>(end) - value);
        at += length + 1;
        if (nameLength == std::strlen(name) && std::memcmp(key, name, nameLength) == 0) {
            valueLength = length;
            return value;
        }
    }
}

// The ANSI value into a wide field of `capacity` characters (its terminator included); false,
// leaving the field as it was, when it does not fit.
bool StoreWide(const char* value, size_t length, WCHAR* field, size_t capacity) {
    if (length == 0) {
        field[0] = 0;
        return true;
    }
    WCHAR wide[kAuthPromptAnswerSize];
    const int n = MultiByteToWideChar(CP_ACP, 0, value, static_cast<int>(length), wide, kAuthPromptAnswerSize);
    bool stored = false;
    if (n > 0 && static_cast<size_t>(n) + 1 <= capacity) {
        std::memcpy(field, wide, static_cast<size_t>(n) * sizeof(WCHAR));
        field[n] = 0;
        stored = true;
    }
    Wipe(wide, sizeof wide);
    return stored;
}

// The password answer into the area's field in protected form; every clear copy is wiped.
void StorePassword(const char* value, size_t length, JobInfoPromptArea& area) {
    constexpr size_t kFieldChars = sizeof(area.password) / sizeof(WCHAR);
    if (length == 0) {
        area.password[0] = 0;
        return;
    }
    WCHAR wide[kFieldChars];
    const int n = MultiByteToWideChar(CP_ACP, 0, value, static_cast<int>(length), wide, static_cast<int>(kFieldChars));
    if (n <= 0 || static_cast<size_t>(n) >= kFieldChars) {
        Wipe(wide, sizeof wide);
        return;
    }
    char narrow[kMaxProtectedChars + 1] = {};
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, n, narrow, static_cast<int>(kMaxProtectedChars), nullptr,
                                          nullptr);
    Wipe(wide, sizeof wide);
    char encoded[kMaxProtectedChars + 1] = {};
    if (bytes > 0 && ScrambleAndBase64Encode(narrow, encoded, sizeof encoded)) {
        size_t i = 0;
        for (; encoded[i] && i < kMaxProtectedChars; ++i) area.password[i] = static_cast<WCHAR>(encoded[i]);
        area.password[i] = 0;
    }
    Wipe(narrow, sizeof narrow);
}

bool Ask(ExternalAuthPromptRequest& request, HWND parent, bool* cancelled) {
    IKwAuthPrompt* prompt = request.component;
    prompt->SetLanguage(GetAuthPromptLanguage());
    const bool first = request.firstClass != 0;
    const FieldDescription* fields1[] = {&kUserIdField, &kPasswordField1, &kAccountIdField, &kDomainField};
    const FieldDescription* fields2[] = {&kUserIdField, &kPasswordField2, &kAccountIdField};
    const size_t count = first ? 4 : 3;
    for (size_t i = 0; i < count; ++i) {
        const FieldDescription* field = first ? fields1[i] : fields2[i];
        if (prompt->DeclareField(field->name, field->attributes) != 0) return false;
    }
    char answers[kAuthPromptAnswerSize] = {};
    const LONG asked = prompt->Ask(parent, first ? kFieldNames1 : kFieldNames2, answers, kAuthPromptAnswerSize);
    if (asked != 0) {
        if (asked == 1 && cancelled) *cancelled = true;
        Wipe(answers, sizeof answers);
        return false;
    }
    JobInfoPromptArea* area = request.answers;
    if (area) {
        size_t length = 0;
        if (const char* v = FindAnswer(answers, sizeof answers, "UserID", length)) {
            StoreWide(v, length, area->userId, sizeof(area->userId) / sizeof(WCHAR));
        }
        if (const char* v = FindAnswer(answers, sizeof answers, "AccountID", length)) {
            StoreWide(v, length, area->accountId, sizeof(area->accountId) / sizeof(WCHAR));
        }
        if (const char* v = FindAnswer(answers, sizeof answers, "Password", length)) {
            if (request.storePasswordScrambled) {
                StorePassword(v, length, *area);
            } else {
                StoreWide(v, length, area->password, sizeof(area->password) / sizeof(WCHAR));
            }
        }
        if (first) {
            if (const char* v = FindAnswer(answers, sizeof answers, "Domain", length)) {
                StoreWide(v, length, area->domain, sizeof(area->domain) / sizeof(WCHAR));
            }
        } else {
            area->domain[0] = 0;
        }
    }
    // The component's buffer held the password in clear.
    Wipe(answers, sizeof answers);
    return true;
}

}  // namespace

LONG GetAuthPromptLanguage() {
    // A side lookup: whatever it meets, the error the caller reports stays the prompt's.
    const DWORD error = GetLastError();
    // Without the printer plug-in the language is not known: 0 lets the component use its own.
    WCHAR text[1024] = {};
    const bool read = LoadPrinterDll() && LoadStringW(GetPrinterDllModule(), kAuthPromptLanguageStringId, text, 1024) > 0;
    SetLastError(error);
    if (!read) return 0;
    LONG language = 0;
    for (const WCHAR* at = text; *at >= u'0' && *at <= u'9' && language < 100000000; ++at) {
        language = language * 10 + (*at - u'0');
    }
    return language;
}

bool ScrambleAndBase64Encode(const char* text, char* output, size_t outputSize) {
    if (!text || !output || outputSize == 0) return false;
    output[0] = 0;
    const size_t length = std::strlen(text);
    if (length == 0 || length > static_cast<size_t>(kMaxScrambledBytes)) return false;
    BYTE scrambled[kMaxScrambledBytes];
    int written = 0;
    bool ok = ScrambleBytes(reinterpret_cast<const BYTE*>(text), static_cast<int>(length), scrambled, &written,
                            kMaxScrambledBytes) == kScrambleOk;
    int encoded = 0;
    const size_t room = outputSize - 1 < kMaxProtectedChars ? outputSize - 1 : kMaxProtectedChars;
    ok = ok && Base64Encode(scrambled, written, output, &encoded, static_cast<int>(room)) == kScrambleOk;
    Wipe(scrambled, sizeof scrambled);
    output[ok ? encoded : 0] = 0;
    return ok;
}

bool RunExternalAuthPrompt(ExternalAuthPromptRequest& request, HWND parent, bool* cancelled) {
    if (cancelled) *cancelled = false;
    request.firstClass = 0;
    request.component = nullptr;
    void* object = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_KwAuthPrompt1, nullptr, CLSCTX_INPROC_SERVER, IID_KwAuthPrompt1, &object)) &&
        object) {
        request.firstClass = 1;
    } else {
        object = nullptr;
        if (FAILED(CoCreateInstance(CLSID_KwAuthPrompt2, nullptr, CLSCTX_INPROC_SERVER, IID_KwAuthPrompt2, &object))) {
            object = nullptr;
        }
    }
    if (!object) {
        CoUninitialize();
        return false;
    }
    request.component = static_cast<IKwAuthPrompt*>(object);
    const bool answered = Ask(request, parent, cancelled);
    request.component->Release();
    request.component = nullptr;
    CoUninitialize();
    return answered;
}

}  // namespace Kwpf
