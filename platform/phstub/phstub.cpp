// Stand-in of the device's job-owner library: makes the job-control texts in a fixed,
// recognisable form (the login name from the system, the owner name it is given) and records each
// call with its arguments, for the tests to read through KwPhStub_Calls while they hold it.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#define KW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One log for the whole library, without a lock. Record may move its storage, so a pointer from
// KwPhStub_Calls holds only until the next recorded call or KwPhStub_ClearCalls.
std::string g_calls;

// Null gives an empty text. Each UTF-16 unit from 0x80 up becomes one '?', so a character stored
// as a surrogate pair gives two.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

// On entry *length is the buffer's size, on success the bytes written with the terminator.
// "OWNER=ab" needs 9: with 8 the answer is 0 and neither buffer nor *length changes. The size
// check also ensures that the new length fits 16 bits.
int Give(const std::string& text, char* buffer, uint16_t* length) {
    if (!buffer || !length || text.size() + 1 > *length) return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<uint16_t>(text.size() + 1);
    return 1;
}

void Record(const std::string& call) { g_calls += call + "\n"; }

}  // namespace

KW_EXPORT int PHIsValidJobOwnerStringCodeAndLengthW(const char16_t* text) {
    Record("PHIsValidJobOwnerStringCodeAndLengthW");
    // Counts UTF-16 units: 32 pass, 33 do not, and null is refused. An empty text passes.
    return text && std::char_traits<char16_t>::length(text) <= 32 ? 1 : 0;
}

KW_EXPORT int PHGetQJCLStringOfJobOwnerStringFromUserHostName(uint16_t kind, uint16_t encoding, int32_t reserved,
                                                              char* buffer, uint16_t* length, uint32_t* out) {
    // Recorded before anything can fail, so refused calls show in the log too, and before Give
    // overwrites *length, so the number logged is the caller's buffer size (0 for a null pointer).
    Record("PHGetQJCLStringOfJobOwnerStringFromUserHostName " + std::to_string(kind) + " " + std::to_string(encoding) +
           " " + std::to_string(reserved) + " " + std::to_string(length ? *length : 0));
    if (out) *out = 0;
    char16_t user[128] = {};
    DWORD size = 128;
    if (!GetUserNameW(user, &size)) return 0;
    return Give("LOGIN=" + Narrow(user), buffer, length);
}

KW_EXPORT int PHGetQJCLStringOfJobOwnerFromInputW(uint16_t kind, const char16_t* ownerName, uint16_t encoding,
                                                  int32_t reserved, char* buffer, uint16_t* length, uint32_t* out) {
    Record("PHGetQJCLStringOfJobOwnerFromInputW " + std::to_string(kind) + " " + Narrow(ownerName) + " " +
           std::to_string(encoding) + " " + std::to_string(reserved) + " " + std::to_string(length ? *length : 0));
    if (out) *out = 0;
    return Give("OWNER=" + Narrow(ownerName), buffer, length);
}

KW_EXPORT int PHGetQJCLStringOfHostAddress(char* buffer, uint16_t* length, uint32_t* zero) {
    Record("PHGetQJCLStringOfHostAddress");
    // The caller must pass a pointer to a zero; a null pointer or another value fails before the
    // buffer is touched.
    if (!zero || *zero != 0) return 0;
    return Give("@HOAD=192.0.2.7", buffer, length);
}

KW_EXPORT int PHGetQJCLStringOfNup(int pagesPerSheet, char* buffer, uint16_t* length) {
    Record("PHGetQJCLStringOfNup");
    return Give("@NLPP=" + std::to_string(pagesPerSheet), buffer, length);
}

KW_EXPORT const char* KwPhStub_Calls() { return g_calls.c_str(); }
KW_EXPORT void KwPhStub_ClearCalls() { g_calls.clear(); }
