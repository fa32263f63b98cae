/*
 * Collects helpers that ask Windows about the user's country, the process and the logon settings,
 * and others that measure, cut and choose texts. The region tests share one country code lookup
 * and the number parsers share one digit loop; the checksum runs on two tables computed at compile
 * time. Lookups that can fail return false and leave the caller's output untouched.
 */
#include "base/localetext.h"

#include "base/strutil.h"

#include <array>
#include <climits>

namespace Kwpf {

namespace {

constexpr char16_t kVariantSeparator = u'\r';

// Wide-text atoi: leading white space, an optional sign, then decimal digits. Values beyond
// the 32-bit range clamp to it.
int WideAtoi(const char16_t* text) {
    while (*text == u' ' || (*text >= u'\t' && *text <= u'\r')) {
        ++text;
    }
    bool negative = false;
    if (*text == u'+' || *text == u'-') {
        negative = (*text == u'-');
        ++text;
    }
    long long value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (*text - u'0');
        // The clamp inside the loop keeps long digit runs from overflowing the 64-bit value. It
        // stops at 2147483648, one above INT_MAX, so that a minus sign can still give INT_MIN;
        // without a sign the result is cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

// The same for an 8-bit text.
int NarrowAtoi(const std::string& text) {
    std::u16string wide(text.begin(), text.end());
    for (char16_t& c : wide) {
        // Where char is signed, the copy above turns byte 0xE9 into 0xFFE9; the cast brings it
        // back to 0x00E9.
        c = static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return WideAtoi(wide.c_str());
}

// The user's country code; false when the locale cannot be read.
bool GetUserCountryCode(int& code) {
    WCHAR buffer[64] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buffer, 64) == 0) {
        return false;
    }
    buffer[63] = 0;
    code = WideAtoi(buffer);
    return true;
}

// Entry i is what remains of i in the top byte after eight shifts with polynomial 0x1021. For i =
// 1 the register starts at 0x0100, reaches 0x8000 after seven shifts, and the eighth moves that
// bit out and leaves 0x1021. Bits above the sixteenth do not affect the test and are masked off at
// the end.
constexpr std::array<uint16_t, 256> MakeRemainderTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = i << 8;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 0x8000) ? ((r << 1) ^ 0x1021) : (r << 1);
        }
        table[i] = static_cast<uint16_t>(r & 0xFFFF);
    }
    return table;
}

// Mirrors the bits of each byte value: 0x01 becomes 0x80 and 0x06 becomes 0x60.
constexpr std::array<uint8_t, 256> MakeReverseTable() {
    std::array<uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (i & (1u << bit)) {
                r |= 0x80u >> bit;
            }
        }
        table[i] = static_cast<uint8_t>(r);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrcRemainders = MakeRemainderTable();
constexpr std::array<uint8_t, 256> kBitReversed = MakeReverseTable();
static_assert(kCrcRemainders[1] == 0x1021 && kCrcRemainders[2] == 0x2042, "CRC table");

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool IsLetterRegion() {
    int code = 0;
    if (!GetUserCountryCode(code)) {
        return false;
    }
    // The gaps matter: 55 and 593 give false although their neighbours give true.
    return code == 1 || code == 2 || (code >= 50 && code <= 54) || (code >= 56 && code <= 59) ||
           (code >= 500 && code <= 592) || (code >= 594 && code <= 599);
}

bool IsTrueTypeAsBitmapRegion() {
    int code = 0;
    if (!GetUserCountryCode(code)) {
        return false;
    }
    return code == 7 || code == 30 || code == 359;
}

// Each byte enters bit-reversed at the low end of the register, after the table step, instead of
// being combined with the table index. The bytes 01 00 therefore give 0x0080 and then 0x8000, with
// no table entry but the zero one used so far. Changing this order changes every stored or
// exchanged checksum. Null or empty input gives 0.
uint16_t CalcCrc16(const void* bytes, unsigned count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint16_t reg = 0;
    if (p == nullptr) {
        return 0;
    }
    for (unsigned i = 0; i < count; ++i) {
        reg = static_cast<uint16_t>(((reg << 8) & 0xFFFF) ^ kCrcRemainders[reg >> 8] ^ kBitReversed[p[i]]);
    }
    return reg;
}

bool GetTempFolderPath(std::u16string& path) {
    static const char16_t* const kCandidates[] = {u"%TMP%\\", u"%TEMP%\\", u"%windir%\\"};
    for (const char16_t* candidate : kCandidates) {
        WCHAR buffer[MAX_PATH] = {};
        if (!ExpandEnvironmentStringsForUserW(nullptr, candidate, buffer, MAX_PATH)) {
            continue;
        }
        buffer[MAX_PATH - 1] = 0;
        std::u16string expanded(buffer);
        if (expanded != candidate) {
            path = expanded;
            return true;
        }
    }
    return false;
}

// The number in parentheses multiplies the element size: WORD(3) gives 3 * 2 = 6, and plain WORD
// gives 2. Empty parentheses parse as 0 and give 0, as does an unknown type.
uint64_t GetDataTypeSize(const std::string& typeText) {
    int64_t count = 1;
    size_t open = typeText.find('(');
    if (open != std::string::npos) {
        size_t close = typeText.find(')', open + 1);
        if (close != std::string::npos) {
            count = NarrowAtoi(typeText.substr(open + 1, close - open - 1));
        }
    }
    // A negative count would turn into an enormous size for whoever allocates by it.
    if (count < 0) {
        return 0;
    }
    struct TypeSize {
        const char* prefix;
        uint64_t bytes;
    };
    static const TypeSize kTypes[] = {{"BOOL", 1},  {"BYTE", 1},  {"WORD", 2},  {"DWORD", 4},
                                      {"CHAR", 1},  {"SHORT", 2}, {"LONG", 4},  {"FLOAT", 4},
                                      {"DOUBLE", 8}, {"STR", 2}};
    for (const TypeSize& type : kTypes) {
        // The match is tied to the start of the text, so DWORD is not taken for WORD.
        if (StartsWith(typeText, type.prefix)) {
            return static_cast<uint64_t>(count) * type.bytes;
        }
    }
    return 0;
}

bool GetProcessFileName(std::u16string& name) {
    LPWSTR commandLine = GetCommandLineW();
    if (commandLine == nullptr) {
        return false;
    }
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine, &argc);
    if (argv == nullptr) {
        return false;
    }
    bool ok = false;
    if (argc > 0 && argv[0] != nullptr) {
        std::u16string first(argv[0]);
        size_t slash = first.rfind(u'\\');
        // Copied out before LocalFree, because the argument strings live in the block that argv
        // points to.
        name = (slash == std::u16string::npos) ? first : first.substr(slash + 1);
        ok = true;
    }
    LocalFree(argv);
    return ok;
}

bool IsSplwow64Process() {
    std::u16string name;
    if (!GetProcessFileName(name)) {
        return false;
    }
    for (char16_t& c : name) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    // The first command line argument may be written without its extension, so both forms count.
    return name == u"splwow64" || name == u"splwow64.exe";
}

// Asks for the size first and accepts 1 to 256 bytes, which the fixed buffer can hold. If the
// value has grown before the second query, that query fails and so does the call.
bool GetWinlogonDefaultUserName(std::u16string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    bool ok = false;
    DWORD size = 0;
    if (RegQueryValueExW(key, u"DefaultUserName", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
        size >= 1 && size <= 256) {
        std::array<BYTE, 256> buffer{};
        DWORD read = size;
        if (RegQueryValueExW(key, u"DefaultUserName", nullptr, nullptr, buffer.data(), &read) == ERROR_SUCCESS &&
            read <= buffer.size()) {
            std::u16string text;
            // Registry text need not end with a zero, so the loop is bounded by the bytes read and
            // ignores an odd last byte. Units are put together low byte first.
            for (DWORD i = 0; i + 1 < read; i += 2) {
                char16_t c = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
                if (c == 0) {
                    break;
                }
                text.push_back(c);
            }
            name = text;
            ok = true;
        }
    }
    RegCloseKey(key);
    return ok;
}

// An empty text counts as blank. Besides the space just the ideographic space U+3000 is accepted,
// so a tab makes the text non-blank.
bool IsBlankText(const std::u16string& text) {
    for (char16_t c : text) {
        if (c != u' ' && c != u'\u3000') {
            return false;
        }
    }
    return true;
}

// Drops one UTF-16 unit at a time from the end and measures again, since the bytes per character
// depend on the code page. With code page 932, three kanji take 6 bytes; a limit of 5 leaves two
// of them, 4 bytes.
bool TruncateToByteLength(std::u16string& text, UINT codePage, unsigned byteLimit) {
    auto measure = [codePage](const std::u16string& t) -> long long {
        // The length -1 makes the count include the terminating zero, which is taken off again; a
        // failed call returns 0 and so becomes -1.
        return static_cast<long long>(
                   WideCharToMultiByte(codePage, 0, t.c_str(), -1, nullptr, 0, nullptr, nullptr)) -
               1;
    };
    bool removed = false;
    // A failed measurement (-1) ends the loop instead of eating the whole text.
    while (!text.empty() && measure(text) > static_cast<long long>(byteLimit)) {
        text.pop_back();
        removed = true;
    }
    return removed;
}

bool TruncateSurrogateSafe(std::u16string& text, unsigned maxUnits, bool check) {
    const size_t original = text.size();
    size_t c = std::min<size_t>(maxUnits, original);
    if (c == 0) {
        return false;
    }
    // A text shorter than the limit keeps an unpaired high surrogate unless check is set; unpaired
    // low surrogates among the kept units are removed either way.
    const bool cutHighSurrogates = original >= maxUnits || check;
    std::u16string work = text;
    // Walk the kept units from the last to the first; i is one past the unit examined.
    size_t i = c;
    while (i > 0) {
        size_t pos = i - 1;
        char16_t unit = work[pos];
        if (IsLowSurrogate(unit) && (pos == 0 || !IsHighSurrogate(work[pos - 1]))) {
            work.erase(pos, 1);
            --c;
            i = pos;
            continue;
        }
        // The partner must lie inside the kept part: with a limit of 2, the text A D83D DE00 keeps
        // just A, because DE00 falls beyond the limit.
        if (cutHighSurrogates && IsHighSurrogate(unit) && (pos + 1 >= c || !IsLowSurrogate(work[pos + 1]))) {
            size_t first = pos;
            // For A DB40 DD00 and a limit of 2, first becomes 0, so both kept units go and the
            // text ends up empty.
            if (unit == 0xDB40 && pos > 0) {
                // A variation selector cut off: its base character goes too.
                first = (pos >= 2 && IsHighSurrogate(work[pos - 2]) && IsLowSurrogate(work[pos - 1])) ? pos - 2
                                                                                                       : pos - 1;
            }
            work.erase(first, pos - first + 1);
            c -= pos - first + 1;
            i = first;
            continue;
        }
        --i;
    }
    if (c < original) {
        text = work.substr(0, c);
        return true;
    }
    return false;
}

// The text is a default followed by pairs of key and variant, all parted by carriage returns. With
// Tray|A|Bin||Cassette, where | stands for the separator, key A gives Bin and key B gives
// Cassette, the variant under the empty key. Without that last pair key B would give Tray. If
// several empty keys occur, the last one read before a match or the end is the fallback.
std::u16string SelectTextVariant(const std::string& key, std::u16string text) {
    size_t sep = text.find(kVariantSeparator);
    if (sep == std::u16string::npos) {
        return text;
    }
    const std::u16string first = text.substr(0, sep);
    std::u16string fallback;
    size_t pos = sep + 1;  // start of what remains
    while (pos < text.size()) {
        size_t keyEnd = text.find(kVariantSeparator, pos);
        if (keyEnd == std::u16string::npos || keyEnd + 1 >= text.size()) {
            break;  // a key without its text
        }
        const std::u16string variantKey = text.substr(pos, keyEnd - pos);
        size_t textEnd = text.find(kVariantSeparator, keyEnd + 1);
        const std::u16string variant =
            text.substr(keyEnd + 1, textEnd == std::u16string::npos ? std::u16string::npos : textEnd - keyEnd - 1);
        if (WStringToUtf8(variantKey) == key) {
            return variant;
        }
        if (variantKey.empty()) {
            fallback = variant;
        }
        if (textEnd == std::u16string::npos) {
            break;
        }
        pos = textEnd + 1;
    }
    return fallback.empty() ? first : fallback;
}

int ScaleForDeviceDpi(HDC dc, int value96, int axis) {
    if (axis != LOGPIXELSX && axis != LOGPIXELSY) {
        axis = LOGPIXELSY;
    }
    // The fraction is cut off, not rounded: at 120 dpi the value 7 gives 8.75 and so 8.
    double scaled = static_cast<double>(GetDeviceCaps(dc, axis)) / 96.0 * static_cast<double>(value96);
    return static_cast<int>(scaled);
}

}  // namespace Kwpf
