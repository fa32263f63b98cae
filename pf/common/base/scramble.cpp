/*
 * Turns text into a scrambled Base64 form and back. ScrambleToBase64 XORs the bytes with a
 * repeating 4-byte key and encodes the result; UnscrambleFromBase64 decodes and applies the same
 * XOR again, which restores the bytes. The key is fetched on each scrambling call, so both
 * directions need the same registry setting. The byte-level functions return a status code and a
 * count, while the two string functions turn a failure into an empty string.
 */
#include "base/scramble.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Kwpf {

namespace {

// Used unless the registry supplies a complete key of its own.
constexpr std::array<BYTE, 4> kDefaultScrambleKey = {0x5A, 0xC3, 0x1E, 0x87};

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each byte in the alphabet, -1 for every byte outside it.
struct DecodeTable {
    int8_t value[256];
    DecodeTable() {
        std::memset(value, -1, sizeof(value));
        // The cast to unsigned char keeps the index within 0 to 255 even where char is signed.
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
};

const DecodeTable& Table() {
    // Built on the first call and shared afterwards; C++ runs this initialisation once even when
    // several threads arrive together.
    static const DecodeTable table;
    return table;
}

}  // namespace

std::array<BYTE, 4> GetScrambleKey() {
    std::array<BYTE, 4> key = kDefaultScrambleKey;
    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KWPF", 0, KEY_QUERY_VALUE, &hkey) != ERROR_SUCCESS)
        return key;
    BYTE data[4] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof(data);
    LSTATUS status = RegQueryValueExW(hkey, u"ScrambleKey", nullptr, &type, data, &size);
    RegCloseKey(hkey);
    // The registry value replaces the default only when it is binary and exactly 4 bytes long. It
    // is read into `data` first, so a failed or short read cannot leave a mixed key.
    if (status == ERROR_SUCCESS && type == REG_BINARY && size == sizeof(data)) std::memcpy(key.data(), data, 4);
    return key;
}

// Byte i is XORed with key byte i % 4 and depends on no other byte, so input and output may be the
// same buffer. When the capacity runs out, the groups already done stay in the output and are
// counted: 10 bytes into a capacity of 9 give kScrambleOutputTooSmall with 8 written.
int ScrambleBytes(const BYTE* input, int count, BYTE* output, int* written, int capacity) {
    if (input == nullptr || output == nullptr || written == nullptr) return kScrambleNullArgument;
    if (count < 1 || capacity < 1) return kScrambleBadLength;
    *written = 0;
    const std::array<BYTE, 4> key = GetScrambleKey();
    const int whole = count / 4 * 4;
    for (int i = 0; i < whole; i += 4) {
        if (*written + 4 > capacity) return kScrambleOutputTooSmall;
        for (int k = 0; k < 4; ++k) output[i + k] = static_cast<BYTE>(input[i + k] ^ key[static_cast<size_t>(k)]);
        *written += 4;
    }
    const int rest = count - whole;
    if (rest > 0) {
        if (*written + rest > capacity) return kScrambleOutputTooSmall;
        for (int k = 0; k < rest; ++k)
            output[whole + k] = static_cast<BYTE>(input[whole + k] ^ key[static_cast<size_t>(k)]);
        *written += rest;
    }
    return kScrambleOk;
}

int Base64Encode(const BYTE* input, int count, char* output, int* written, int capacity) {
    if (input == nullptr || output == nullptr || written == nullptr) return kScrambleNullArgument;
    if (count < 1 || capacity < 1) return kScrambleBadLength;
    *written = 0;
    // Computed in 64 bits because the result can exceed an int for a large count. Four bytes need
    // 4 * ((4 + 2) / 3) = 8 characters; no NUL is added.
    const int64_t needed = 4 * ((static_cast<int64_t>(count) + 2) / 3);
    if (capacity < needed) return kScrambleOutputTooSmall;
    int out = 0;
    for (int i = 0; i < count; i += 3) {
        const int left = count - i;
        const uint32_t b0 = input[i];
        const uint32_t b1 = left > 1 ? input[i + 1] : 0;
        const uint32_t b2 = left > 2 ? input[i + 2] : 0;
        // Three bytes form 24 bits, cut into four 6-bit indexes. "Ma" gives 0x4D6100, so the
        // indexes 19, 22 and 4, and with one "=" for the absent byte the text "TWE=".
        const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        output[out++] = kAlphabet[(group >> 18) & 0x3F];
        output[out++] = kAlphabet[(group >> 12) & 0x3F];
        output[out++] = left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        output[out++] = left > 2 ? kAlphabet[group & 0x3F] : '=';
    }
    *written = out;
    return kScrambleOk;
}

bool IsBase64Whitespace(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 9 && u <= 13) || u == 32;
}

int Base64Decode(const char* input, int count, BYTE* output, int* written, int capacity) {
    if (input == nullptr || output == nullptr || written == nullptr) return kScrambleNullArgument;
    if (count < 1 || capacity < 1) return kScrambleBadLength;
    *written = 0;
    // An upper bound from the raw length, with padding and whitespace counted in: "TWE=" asks for
    // 3 bytes though it yields 2.
    const int64_t needed = 3 * ((static_cast<int64_t>(count) + 3) / 4);
    if (capacity < needed) return kScrambleOutputTooSmall;

    const DecodeTable& table = Table();
    int out = 0;
    uint32_t group[4] = {};
    int have = 0;
    auto emit = [&](int bytes) {
        const uint32_t bits = (group[0] << 18) | (group[1] << 12) | (group[2] << 6) | group[3];
        for (int k = 0; k < bytes && out < capacity; ++k) output[out++] = static_cast<BYTE>(bits >> (16 - 8 * k));
    };
    for (int i = 0; i < count; ++i) {
        const char c = input[i];
        if (c == '\0') break;
        if (IsBase64Whitespace(c)) continue;
        if (c == '=') {
            if (have >= 2) {  // padding: the group ends here
                // The unused places still hold digits of the previous group and must be cleared.
                // For "TWE=" three digits are present, so the fourth is zeroed and emit(2) gives
                // "Ma". Two digits give one byte; a single digit has too few bits for any.
                group[have] = 0;
                if (have == 2) group[3] = 0;
                emit(have - 1);
                have = 0;
            }
            break;
        }
        const int v = table.value[static_cast<unsigned char>(c)];
        if (v < 0) break;  // outside the alphabet: the text ends here
        group[have++] = static_cast<uint32_t>(v);
        if (have == 4) {
            emit(3);
            have = 0;
        }
    }
    if (have == 3) {  // an unpadded last group of three gives its first byte only
        group[3] = 0;
        emit(1);
    }
    *written = out;
    return kScrambleOk;
}

std::string ScrambleToBase64(const std::string& text) {
    // Only the text before the first NUL is scrambled.
    const size_t length = std::strlen(text.c_str());
    if (length == 0) return {};
    // Keeps the encoded size below, about four thirds of the length, within an int.
    if (length > static_cast<size_t>(std::numeric_limits<int>::max() / 2)) return {};
    const int count = static_cast<int>(length);
    std::vector<BYTE> scrambled(length);
    int written = 0;
    if (ScrambleBytes(reinterpret_cast<const BYTE*>(text.c_str()), count, scrambled.data(), &written, count) != 0)
        return {};
    const int capacity = 4 * ((count + 2) / 3) + 1;
    std::vector<char> encoded(static_cast<size_t>(capacity), '\0');
    int encodedCount = 0;
    if (Base64Encode(scrambled.data(), written, encoded.data(), &encodedCount, capacity) != 0) return {};
    return std::string(encoded.data(), static_cast<size_t>(encodedCount));
}

std::string UnscrambleFromBase64(const std::string& text) {
    if (text.empty()) return {};
    if (text.size() >= static_cast<size_t>(std::numeric_limits<int>::max())) return {};
    // Meets Base64Decode's bound from two characters up: 5 characters need 6 bytes and get 6. A
    // single character needs 3 and gets 2, so it is refused and gives an empty string.
    const int capacity = static_cast<int>(text.size()) + 1;
    std::vector<BYTE> bytes(static_cast<size_t>(capacity), 0);
    int decoded = 0;
    if (Base64Decode(text.data(), static_cast<int>(text.size()), bytes.data(), &decoded, capacity) != 0 ||
        decoded == 0)
        return {};
    int unscrambled = 0;
    // Works in place, with the decoded bytes as both input and output.
    if (ScrambleBytes(bytes.data(), decoded, bytes.data(), &unscrambled, decoded) != 0) return {};
    const char* begin = reinterpret_cast<const char*>(bytes.data());
    // The result ends at the first NUL, matching ScrambleToBase64, which takes in no NUL.
    size_t length = 0;
    while (length < static_cast<size_t>(unscrambled) && begin[length] != '\0') ++length;
    return std::string(begin, length);
}

}  // namespace Kwpf
