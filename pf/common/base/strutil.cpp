/*
 * Converts text between code pages by way of UTF-16, parses and prints numbers, and writes and
 * reads hexadecimal, URL-encoded and little-endian forms. The functions keep no changing state
 * between calls; what they share is constant tables. The conversions for UTF-8 and the ANSI code
 * page delegate to two general ones, and the strict integer parsers likewise hand part of their
 * work to each other. Hexadecimal bytes are read in one quick pass through tables, then, if a pair
 * is not two digits, in a second pass by strtoul's rules, before anything reaches the caller's
 * buffer.
 */
#include "base/strutil.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Kwpf {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a non-digit, which callers must test before shifting the value in. ParseHexA passes
// an unsigned char, which would match this and the char overload further down equally well, so
// that overload has to stay below ParseHexA.
int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

// The length -1 makes the API read up to the NUL and count it in the size, so an empty text gives
// size 1 and a valid empty result, while 0 means failure. With flags of 0, invalid bytes do not
// make the call fail.
std::u16string MultiByteToWString(const std::string& text, UINT codePage) {
    int size = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 0) return {};
    std::unique_ptr<WCHAR[]> buffer(new (std::nothrow) WCHAR[static_cast<size_t>(size)]);
    if (!buffer) return {};
    if (MultiByteToWideChar(codePage, 0, text.c_str(), -1, buffer.get(), size) <= 0) return {};
    buffer[static_cast<size_t>(size) - 1] = u'\0';
    return std::u16string(buffer.get());
}

std::string WStringToMultiByte(const std::u16string& text, UINT codePage) {
    // The last two arguments must be null for CP_UTF8, which WStringToUtf8 passes; with other code
    // pages a character that has no place there is replaced without notice.
    int size = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!buffer) return {};
    if (WideCharToMultiByte(codePage, 0, text.c_str(), -1, buffer.get(), size, nullptr, nullptr) <= 0) return {};
    buffer[static_cast<size_t>(size) - 1] = '\0';
    return std::string(buffer.get());
}

std::u16string Utf8ToWString(const std::string& text) { return MultiByteToWString(text, CP_UTF8); }
std::string WStringToUtf8(const std::u16string& text) { return WStringToMultiByte(text, CP_UTF8); }
std::u16string AnsiToWString(const std::string& text) { return MultiByteToWString(text, CP_ACP); }
std::string WStringToAnsi(const std::u16string& text) { return WStringToMultiByte(text, CP_ACP); }
// Goes through UTF-16 because the API converts only between a code page and UTF-16; a failure in
// the first step arrives here as an empty string and stays empty.
std::string Utf8ToAnsi(const std::string& text) { return WStringToAnsi(Utf8ToWString(text)); }
std::string AnsiToUtf8(const std::string& text) { return WStringToUtf8(AnsiToWString(text)); }

int AllocWideFromMultiByte(const char* text, WCHAR** wide, UINT codePage) {
    if (wide == nullptr) return 0;
    *wide = nullptr;
    // The output is already null at this point, so each failure from here on leaves the caller a
    // pointer that delete[] accepts.
    if (text == nullptr) return 0;
    int size = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (size <= 0) return 0;
    WCHAR* buffer = new (std::nothrow) WCHAR[static_cast<size_t>(size)];
    if (buffer == nullptr) return 0;
    int written = MultiByteToWideChar(codePage, 0, text, -1, buffer, size);
    if (written <= 0) {
        delete[] buffer;
        return 0;
    }
    *wide = buffer;
    return written;
}

// The groups go first: were the single ampersands dropped before them, "Print(&P)" would end as
// "Print(P)" instead of "Print".
std::u16string StripAccelerators(const std::u16string& text) {
    std::u16string out = text;
    size_t i = 0;
    while (i + 3 < out.size()) {
        if (out[i] == u'(' && out[i + 1] == u'&' && out[i + 3] == u')')
            out.erase(i, 4);  // look again at the same place
        else
            ++i;
    }
    size_t pos = 0;
    while ((pos = out.find(u'&', pos)) != std::u16string::npos) {
        // Of "&&" the second is erased and the search moves past the first, so the kept ampersand
        // is not taken for a mark in the next round. An ampersand at the very end has no partner
        // and is dropped.
        if (pos + 1 < out.size() && out[pos + 1] == u'&') {
            out.erase(pos + 1, 1);  // "&&" stands for one ampersand
            pos += 1;
        } else {
            out.erase(pos, 1);
        }
    }
    return out;
}

std::u16string RemoveLineFeeds(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\n') out.push_back(c);
    return out;
}

bool ParseUnsignedDecimalA(const char* text, uint32_t* value) {
    if (value == nullptr) return false;
    if (text == nullptr || *text == '\0') {
        *value = 0;
        return true;
    }
    // The range is checked after each digit, so the 64-bit sum never exceeds ten times UINT32_MAX
    // plus 9 and cannot wrap, however long the text is.
    uint64_t result = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!IsDigit(*p)) return false;
        result = result * 10 + static_cast<uint64_t>(*p - '0');
        if (result > UINT32_MAX) return false;
    }
    *value = static_cast<uint32_t>(result);
    return true;
}

bool ParseSignedDecimalA(const char* text, int32_t* value) {
    if (value == nullptr) return false;
    if (text == nullptr) {
        *value = 0;
        return true;
    }
    if (*text == '-') {
        const char* p = text + 1;
        while (*p == '0') ++p;
        // Digits are subtracted instead of added, so -2147483648 is reached without passing
        // through +2147483648, which an int32_t cannot hold.
        int64_t result = 0;
        for (; *p != '\0'; ++p) {
            if (!IsDigit(*p)) return false;
            result = result * 10 - static_cast<int64_t>(*p - '0');
            if (result < INT32_MIN) return false;
        }
        *value = static_cast<int32_t>(result);
        return true;
    }
    uint32_t unsignedValue = 0;
    // A text without "-" takes the unsigned parser's rules, the empty text as 0 included;
    // 2147483648 passes there but is refused here.
    if (!ParseUnsignedDecimalA(text, &unsignedValue) || unsignedValue > static_cast<uint32_t>(INT32_MAX))
        return false;
    *value = static_cast<int32_t>(unsignedValue);
    return true;
}

bool ParseFiniteRealA(const char* text, double* value) {
    if (value == nullptr) return false;
    if (text == nullptr || *text == '\0') {
        *value = 0;
        return true;
    }
    const char* end = text + std::strlen(text);
    double result = 0;
    // from_chars ignores the locale, so the decimal separator is "." on every system, and it
    // accepts neither leading blanks nor "+".
    const auto [stop, error] = std::from_chars(text, end, result, std::chars_format::general);
    // Each test catches something different: the error code a text that is no number or is out of
    // range, the end position trailing characters, and isfinite the words "inf" and "nan", which
    // from_chars accepts.
    if (error != std::errc() || stop != end || !std::isfinite(result)) return false;
    *value = result;
    return true;
}

bool ParseHexA(const char* text, uint32_t* value) {
    if (value == nullptr) return false;
    if (text == nullptr) {
        *value = 0;
        return true;
    }
    uint32_t result = 0;
    int digits = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // Eight digits fill the 32 bits; a ninth would push the first one out. Leading zeros count
        // too, so "000000001" is refused.
        if (++digits > 8) return false;
        int d = HexDigitValue(static_cast<unsigned char>(*p));
        if (d < 0) return false;
        result = (result << 4) | static_cast<uint32_t>(d);
    }
    *value = result;
    return true;
}

bool ParseUnsignedA(const char* text, uint32_t* value) {
    if (value == nullptr) return false;
    // A bare "0x" is left to the decimal parser, which refuses it at the "x"; ParseHexA would get
    // an empty text and report 0.
    if (text != nullptr && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && text[2] != '\0')
        return ParseHexA(text + 2, value);
    return ParseUnsignedDecimalA(text, value);
}

int32_t StringToLongA(std::string text) {
    // The prefix counts only at the very start of the text: "-0x10" is read in base 10 and gives
    // 0, as reading stops at the "x".
    int base = (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ? 16 : 10;
    // Read in 64 bits because long has 32 on Windows; strtoll itself stops at the 64-bit limits,
    // so still larger numbers clamp correctly below.
    long long result = std::strtoll(text.c_str(), nullptr, base);
    if (result > INT32_MAX) return INT32_MAX;
    if (result < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(result);
}

std::string IntToStringA(int32_t value) { return std::to_string(value); }

std::string ToUpperAsciiA(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool GetCurrentUserName(std::u16string& name) {
    DWORD size = 0;
    // This call is expected to fail; it only delivers the size needed, the NUL included.
    GetUserNameW(nullptr, &size);
    if (size == 0) return false;
    std::vector<WCHAR> buffer(size + 1, u'\0');
    DWORD capacity = size;
    if (!GetUserNameW(buffer.data(), &capacity)) return false;
    name.assign(buffer.data());
    return true;
}

std::u16string HexEncodeWide(const std::u16string& text) {
    static const char16_t kDigits[] = u"0123456789abcdef";
    std::u16string out;
    out.reserve(text.size() * 4);
    for (char16_t c : text)
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(c >> shift) & 0xF]);
    return out;
}

std::u16string HexDecodeWide(const std::u16string& text) {
    if (text.size() % 4 != 0) return {};
    std::u16string out;
    for (size_t i = 0; i < text.size(); i += 4) {
        unsigned unit = 0;
        for (size_t k = 0; k < 4; ++k) {
            int d = HexDigitValue(text[i + k]);
            // The units decoded so far are returned and the unfinished group is dropped:
            // "00410x42" gives "A".
            if (d < 0) return out;
            unit = (unit << 4) | static_cast<unsigned>(d);
        }
        if (unit != 0) out.push_back(static_cast<char16_t>(unit));
    }
    return out;
}

std::string BytesToHexA(const BYTE* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    if (bytes == nullptr) return out;
    out.resize(count * 2);
    char* at = out.data();
    for (size_t i = 0; i < count; ++i) {
        *at++ = kDigits[bytes[i] >> 4];
        *at++ = kDigits[bytes[i] & 0xF];
    }
    return out;
}

namespace {

// The value of each byte as a hexadecimal digit, -1 for a byte that is none.
struct HexDigitTable {
    signed char value[256];
    constexpr HexDigitTable() : value() {
        for (int c = 0; c < 256; ++c) {
            value[c] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                       : -1);
        }
    }
};
constexpr HexDigitTable kHexDigits;

// The cast is needed because char may be signed, and a byte above 127 would then index before the
// table.
int HexDigitValue(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

// strtoul's blanks in the C locale.
bool IsStrtoulSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One pair of characters (or a last one alone) read as strtoul reads it in base 16, its low byte
// kept: leading blanks, a sign, then the digits (a "0x" prefix needs a digit after it, which two
// characters never hold). The text ends at a NUL. False when no digit can be read.
bool DecodeHexPair(const char* pair, size_t length, BYTE* value) {
    size_t i = 0;
    while (i < length && pair[i] != '\0' && IsStrtoulSpace(pair[i])) ++i;
    bool negative = false;
    if (i < length && (pair[i] == '+' || pair[i] == '-')) {
        negative = pair[i] == '-';
        ++i;
    }
    unsigned number = 0;
    bool any = false;
    for (; i < length; ++i) {
        const int digit = HexDigitValue(pair[i]);
        // A non-digit ends the number but keeps what was read: "7g" gives 07, while "g7" has no
        // digit and fails. A minus sign negates before the low byte is taken, so "-5" gives FB.
        if (digit < 0) break;
        number = number * 16 + static_cast<unsigned>(digit);
        any = true;
    }
    if (!any) return false;
    *value = static_cast<BYTE>((negative ? 0u - number : number) & 0xFF);
    return true;
}

// Four pairs of digits are read together: for the k-th pair of a group, the value of each byte
// as its first digit and as its second, already in place in the group's 32-bit word; a byte that
// is no digit gives kNotHexDigit above the word instead, so one OR of eight entries is the word
// and its check at once.
constexpr uint64_t kNotHexDigit = uint64_t{1} << 32;
// Digit values reach at most bit 31, so they never touch the flag in bit 32. The first pair lands
// in the lowest byte: "1A2B3C4D" gives 0x4D3C2B1A, which DecodeHexText unpacks from the low end.
struct HexGroupTables {
    uint64_t high[4][256];
    uint64_t low[4][256];
    constexpr HexGroupTables() : high(), low() {
        for (int k = 0; k < 4; ++k) {
            for (int c = 0; c < 256; ++c) {
                const int digit = kHexDigits.value[c];
                const uint64_t value = static_cast<uint64_t>(digit < 0 ? 0 : digit);
                high[k][c] = digit < 0 ? kNotHexDigit : value << (8 * k + 4);
                low[k][c] = digit < 0 ? kNotHexDigit : value << (8 * k);
            }
        }
    }
};
constexpr HexGroupTables kHexGroups;

// Every pair of the text (a last odd character alone) into decoded[0, (size + 1) / 2), each read
// by DecodeHexPair's rules; false when a pair holds no digit.
bool DecodeHexText(std::string_view text, BYTE* decoded) {
    // Nearly every text is all digits: its pairs are taken without a branch, and any pair that
    // was not two digits sends the whole text through strtoul's rules below.
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto& high = kHexGroups.high;
    const auto& low = kHexGroups.low;
    const size_t pairs = text.size() / 2;
    uint64_t flags = 0;
    size_t n = 0;
    for (; n + 4 <= pairs; n += 4, at += 8) {
        const uint64_t word = high[0][at[0]] | low[0][at[1]] | high[1][at[2]] | low[1][at[3]] |
                              high[2][at[4]] | low[2][at[5]] | high[3][at[6]] | low[3][at[7]];
        // Bad pairs are only noted here, and their bytes are written all the same; the second pass
        // overwrites them.
        flags |= word;
        decoded[n] = static_cast<BYTE>(word);
        decoded[n + 1] = static_cast<BYTE>(word >> 8);
        decoded[n + 2] = static_cast<BYTE>(word >> 16);
        decoded[n + 3] = static_cast<BYTE>(word >> 24);
    }
    // The one to three pairs left over use the tables of position 0, whose value lies in the
    // lowest byte.
    for (; n < pairs; ++n, at += 2) {
        const uint64_t value = high[0][at[0]] | low[0][at[1]];
        flags |= value;
        decoded[n] = static_cast<BYTE>(value);
    }
    // An odd length also needs the second pass, since the loops above handle whole pairs only and
    // leave the last character unread.
    if ((flags & kNotHexDigit) == 0 && text.size() % 2 == 0) return true;
    for (size_t i = 0, n = 0; i < text.size(); i += 2, ++n) {
        const int high = HexDigitValue(text[i]);
        const int low = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        if (high >= 0 && low >= 0) {
            decoded[n] = static_cast<BYTE>(high * 16 + low);
        } else if (!DecodeHexPair(text.data() + i, i + 1 < text.size() ? 2 : 1, &decoded[n])) {
            return false;
        }
    }
    return true;
}

}  // namespace

HRESULT HexToBytesA(std::string_view text, BYTE* bytes, DWORD* count) {
    if (count == nullptr) return E_INVALIDARG;
    // Rounds up so that a last single character gets its own byte: five characters need three
    // bytes.
    const size_t needed = (text.size() + 1) / 2;
    if (needed == 0) return S_OK;
    // Every pair is checked before anything is written or the count is changed.
    BYTE local[256];
    std::unique_ptr<BYTE[]> heap;
    BYTE* decoded = local;
    if (needed > sizeof(local)) {
        heap.reset(new BYTE[needed]);
        decoded = heap.get();
    }
    // Decoding comes before the size check, so a text with a bad pair gives E_FAIL even when the
    // buffer is too small as well.
    if (!DecodeHexText(text, decoded)) return E_FAIL;
    // Tested before the null check on the buffer, so a caller can pass a null buffer with a count
    // of 0 to learn the size.
    if (needed > *count) {
        *count = static_cast<DWORD>(needed);
        return E_OUTOFMEMORY;
    }
    if (bytes == nullptr) return E_INVALIDARG;
    std::memcpy(bytes, decoded, needed);
    return S_OK;
}

int32_t TenthMmToPoints(int32_t tenthMm) {
    // Widened before negating, as the magnitude of INT32_MIN does not fit in 32 bits. Working on
    // the magnitude makes negative lengths round like positive ones.
    int64_t v = tenthMm < 0 ? -static_cast<int64_t>(tenthMm) : tenthMm;
    // Goes through thousandths of an inch, then tenths of a point, truncating at both: 2970 gives
    // 11692, 8418 and finally 842. The overload below truncates once before rounding, so the two
    // are not interchangeable: 16 gives 4 here and 5 there.
    int64_t points = ((v * 1000 / 254) * 72 / 100 + 5) / 10;
    return static_cast<int32_t>(tenthMm < 0 ? -points : points);
}

int32_t TenthMmToPoints(int32_t tenthMm, bool round) {
    int64_t v = tenthMm < 0 ? -static_cast<int64_t>(tenthMm) : tenthMm;
    // There are 254 tenths of a millimetre and 720 tenths of a point to the inch: 2970 gives 8418,
    // hence 842 rounded and 841 truncated.
    int64_t points = (v * 720 / 254 + (round ? 5 : 0)) / 10;
    return static_cast<int32_t>(tenthMm < 0 ? -points : points);
}

std::string UrlEncodeA(const std::string& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, so that the shift below yields an index from 0 to 15 for bytes above 127 too.
        // A literal "+" becomes "%2B" and stays distinct from a blank.
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kDigits[c >> 4]);
            out.push_back(kDigits[c & 0xF]);
        }
    }
    return out;
}

std::u16string TruncateAtPlaceholder(const std::u16string& text) {
    std::u16string out = text;
    size_t pos = out.find(u"%s");
    if (pos != std::u16string::npos) out.erase(pos);
    pos = out.find(u'\n');
    if (pos != std::u16string::npos) out.erase(pos);
    // Done last because the cuts expose new trailing blanks: "Weight: %s g" becomes "Weight: " and
    // then "Weight:". Only the blank itself is dropped, so a carriage return before the line feed
    // stays.
    size_t last = out.find_last_not_of(u' ');
    if (last != std::u16string::npos) out.erase(last + 1);
    return out;
}

bool ContainsGsmUnit(const std::u16string& text) {
    // Matched anywhere in the text and with case, so "80gsm" counts and "80 GSM" does not.
    static const std::array<std::u16string, 3> kUnits = {u"gsm", u"g/m2", u"g/\u33A1"};
    for (const std::u16string& unit : kUnits)
        if (text.find(unit) != std::u16string::npos) return true;
    return false;
}

// Written byte by byte, so the position needs no alignment, only room for four bytes: 0x12345678
// is stored as 78 56 34 12.
void PutDwordLE(BYTE* at, DWORD value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
    at[2] = static_cast<BYTE>(value >> 16);
    at[3] = static_cast<BYTE>(value >> 24);
}

DWORD GetDwordLE(const BYTE* at) {
    // Each byte is widened to DWORD before the shift; as a plain int, a top byte of 0x80 or more
    // would run into the sign bit.
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16) |
           (static_cast<DWORD>(at[3]) << 24);
}

bool ParseNumberPair(const std::string& text, int32_t& a, int32_t& b) {
    const size_t open = text.find('(');
    // The missing "(" is tested first because npos + 1 wraps to 0 and would search from the start
    // of the text.
    const size_t comma = open == std::string::npos ? std::string::npos : text.find(',', open + 1);
    if (comma == std::string::npos) {
        return false;
    }
    size_t close = text.find(')', comma + 1);
    if (close == std::string::npos) {
        close = text.size();
    }
    // For "PAIR(12, -3)" the pieces are "12" and " -3"; StringToLongA skips the blank, and a piece
    // without digits reads as 0. Both outputs keep their values when the function returns false.
    a = StringToLongA(text.substr(open + 1, comma - open - 1));
    b = StringToLongA(text.substr(comma + 1, close - comma - 1));
    return true;
}

}  // namespace Kwpf
