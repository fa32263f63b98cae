// Stand-in of the device's job-owner library: makes the device strings from its inputs in a
// fixed, recognisable form so that tests can tell which entry produced a value.
#include <cstring>
#include <string>

// C linkage keeps the names unmangled, so they can be looked up by plain name, and default
// visibility exports them even from a build that hides symbols.
#define KW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A null pointer gives an empty string because the loop tests it first. Each unit from 0x80 up
// becomes one '?', so a surrogate pair gives two.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) {
        out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    }
    return out;
}

// On entry *size is the buffer's capacity, on success the bytes written, both counting the
// terminator: "@NLPP=2" needs 8. On failure the buffer and *size stay untouched.
int Give(const std::string& text, char* buffer, unsigned short* size) {
    if (!buffer || !size || text.size() + 1 > *size) {
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *size = static_cast<unsigned short>(text.size() + 1);
    return 1;
}

}  // namespace

// The limit counts UTF-16 units. An empty string passes, null does not.
KW_EXPORT int PHIsValidJobOwnerStringCodeAndLengthW(const char16_t* text) {
    return text && std::char_traits<char16_t>::length(text) <= 32 ? 1 : 0;
}

KW_EXPORT int PHGetQJCLStringOfJobOwnerFromInputW(const char16_t* ownerName, char* buffer, unsigned short* size) {
    return Give("OWNER=" + Narrow(ownerName), buffer, size);
}

KW_EXPORT int PHGetQJCLStringOfJobOwnerStringFromUserHostName(const char16_t* userName, const char16_t* hostName,
                                                              char* buffer, unsigned short* size) {
    return Give("LOGIN=" + Narrow(userName) + "@" + Narrow(hostName), buffer, size);
}

// The call fails unless reserved points to a zero.
KW_EXPORT int PHGetQJCLStringOfHostAddress(char* buffer, unsigned short* size, unsigned short* reserved) {
    if (!reserved || *reserved != 0) {
        return 0;
    }
    return Give("@HOAD=192.0.2.7", buffer, size);
}

KW_EXPORT int PHGetQJCLStringOfNup(int pagesPerSheet, char* buffer, unsigned short* size) {
    return Give("@NLPP=" + std::to_string(pagesPerSheet), buffer, size);
}
