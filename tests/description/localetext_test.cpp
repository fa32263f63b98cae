/*
 * Runs the Kwpf helpers for locale, checksum, process, registry, text and paper-size work against
 * tables of inputs and exact results. The tests set up machine state through KwPlat or Win32
 * calls, run a helper, then compare its return value and its output. Locale, environment and
 * command line outlive a single test, so LocaleTextTest puts them back in TearDown, and the
 * fixtures derived from it add registry values and printer handles. Outputs preset to "kept" show
 * whether a failing helper leaves its argument alone. FakeResources replaces the resource lookup
 * where a test must control the format string.
 */
#include "base/localetext.h"

#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <windows.h>

#include <random>

#include "description/dxdloader.h"
#include "description/resourceaccess.h"
#include "paper/papertext.h"
#include "resourcefixture.h"
#include "testmachine.h"

namespace {

// Base fixture for the tests here. It holds no data of its own, because the state that tests
// change sits behind free functions in KwPlat and the Win32 environment calls.
class LocaleTextTest : public KwTest::MachineTest {
protected:
    // Undoes what a test may have set, so that a country code, a TMP value or a command line does
    // not leak into the test that runs next.
    void TearDown() override {
        KwPlat::SetLocale(KwPlat::LocaleSettings());
        KwPlat::ResetEnvironment();
        KwPlat::SetCommandLine(u"");
    }
    // Starts from a default LocaleSettings and replaces the whole locale, so a measure system set
    // earlier does not survive this call.
    static void SetCountry(unsigned code) {
        KwPlat::LocaleSettings locale;
        locale.countryCode = code;
        KwPlat::SetLocale(locale);
    }
};

// ---- Country tests ----

TEST_F(LocaleTextTest, CountryCodesChooseLetterAndBitmapRegions) {
    // The two answers are checked separately: a country can be in neither region, such as 49, but
    // no row here is in both.
    struct Case {
        unsigned country;
        bool letter;
        bool trueTypeAsBitmap;
    };
    // Many rows sit on the edges of ranges: 499 is outside and 500 inside, 599 inside and 600
    // outside, and 593 is a gap between 592 and 594. The codes 358 and 360 show that 359 counts
    // alone.
    const Case cases[] = {
        {1, true, false},    {2, true, false},    {3, false, false},   {7, false, true},   {30, false, true},
        {49, false, false},  {50, true, false},   {54, true, false},   {55, false, false}, {56, true, false},
        {59, true, false},   {60, false, false},  {81, false, false},  {359, false, true}, {499, false, false},
        {500, true, false},  {592, true, false},  {593, false, false}, {594, true, false}, {599, true, false},
        {600, false, false}, {358, false, false}, {360, false, false},
    };
    for (const Case& c : cases) {
        SetCountry(c.country);
        EXPECT_EQ(Kwpf::IsLetterRegion(), c.letter) << c.country;
        EXPECT_EQ(Kwpf::IsTrueTypeAsBitmapRegion(), c.trueTypeAsBitmap) << c.country;
    }
}

// ---- Checksum ----

uint8_t Reverse(uint8_t b) {
    // Mirrors the bit order of one byte: bit i of the input becomes bit 7 - i of the result. For
    // example 0x01 gives 0x80, and 'a' (0x61) gives 0x86.
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (b & (1 << i)) {
            r = static_cast<uint8_t>(r | (0x80 >> i));
        }
    }
    return r;
}

// Bit-by-bit XMODEM CRC (polynomial 0x1021, start 0, no reflection).
uint16_t Xmodem(const std::vector<uint8_t>& bytes) {
    // Works as an independent model for the checksum test below. An empty input leaves the start
    // value, so the result is 0.
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc = static_cast<uint16_t>(crc ^ (b << 8));
        for (int i = 0; i < 8; ++i) {
            // The top bit is tested before the shift pushes it out. The shift is done in int, so
            // the cast is what drops bit 16 and keeps the register at 16 bits.
            crc = static_cast<uint16_t>((crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1));
        }
    }
    return crc;
}

TEST_F(LocaleTextTest, ChecksumCheckValues) {
    struct Case {
        std::string bytes;
        uint16_t crc;
    };
    // "abc" can be traced by hand: 'a' reversed is 0x86, whose XMODEM CRC is 0xF14E; 'b' and 'c'
    // reversed form 0x46C6; the XOR of both is 0xB788. A single byte has no such pair, and its
    // reversed value simply lands in the low half, so 0x01 gives 0x0080.
    const Case cases[] = {
        {"", 0x0000}, {std::string(1, '\x01'), 0x0080}, {std::string(1, '\x80'), 0x0001},
        {"123456789", 0xFE0A}, {"abc", 0xB788},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::CalcCrc16(c.bytes.data(), static_cast<unsigned>(c.bytes.size())), c.crc) << c.bytes;
    }
    // A null pointer is acceptable when the count is 0, and the result equals that of an empty
    // string.
    EXPECT_EQ(Kwpf::CalcCrc16(nullptr, 0), 0);
    // Only the count given is read.
    EXPECT_EQ(Kwpf::CalcCrc16("abcdef", 3), 0xB788);
}

TEST_F(LocaleTextTest, ChecksumIsXmodemOfAllButTheLastTwoReversedBytesXoredWithThem) {
    // The fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 random(1234);
    // Starts at 2 because the last two bytes are taken apart from the rest; with fewer, length - 2
    // would wrap around as an unsigned value.
    for (size_t length = 2; length < 40; ++length) {
        std::vector<uint8_t> bytes(length);
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(random());
        }
        std::vector<uint8_t> head;
        // Written as i + 2 < length to avoid an unsigned subtraction. At length 2 the head stays
        // empty, its CRC is 0, and the checksum is just the reversed tail.
        for (size_t i = 0; i + 2 < length; ++i) {
            head.push_back(Reverse(bytes[i]));
        }
        // The last byte but one becomes the high half and the last byte the low half, each
        // reversed first. Swapping them would break the comparison for nearly all random inputs.
        uint16_t tail = static_cast<uint16_t>((Reverse(bytes[length - 2]) << 8) | Reverse(bytes[length - 1]));
        EXPECT_EQ(Kwpf::CalcCrc16(bytes.data(), static_cast<unsigned>(length)),
                  static_cast<uint16_t>(Xmodem(head) ^ tail))
            << length;
    }
}

TEST_F(LocaleTextTest, ChecksumOfAFormNameTakesItsCodeUnitsLowByteFirst) {
    // The count is in bytes, not characters, hence twice the length. Passing name.size() would
    // cover only the 'A' and its zero byte.
    const std::u16string name = u"A4";
    const uint8_t bytes[] = {'A', 0, '4', 0};
    EXPECT_EQ(Kwpf::CalcCrc16(name.data(), 2 * static_cast<unsigned>(name.size())), Kwpf::CalcCrc16(bytes, 4));
}

// ---- Temporary folder ----

TEST_F(LocaleTextTest, TempFolderTriesTmpThenTempThenWindir) {
    struct Case {
        const char16_t* tmp;  // null: unset
        const char16_t* temp;
        const char16_t* windir;
        const char16_t* expected;  // null: false
    };
    // Each row removes one more variable, so the expected folder moves down the search order. The
    // expected paths end in a backslash although the variables do not, so callers can append a
    // file name directly.
    const Case cases[] = {
        {u"C:\\T1", u"C:\\T2", u"C:\\W", u"C:\\T1\\"},
        {nullptr, u"C:\\T2", u"C:\\W", u"C:\\T2\\"},
        {nullptr, nullptr, u"C:\\W", u"C:\\W\\"},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A null value deletes the variable. All three are set in every round, so nothing from the
        // row before can answer in its place.
        SetEnvironmentVariableW(u"TMP", c.tmp);
        SetEnvironmentVariableW(u"TEMP", c.temp);
        SetEnvironmentVariableW(u"windir", c.windir);
        std::u16string path = u"kept";
        EXPECT_EQ(Kwpf::GetTempFolderPath(path), c.expected != nullptr);
        EXPECT_EQ(path, c.expected != nullptr ? std::u16string(c.expected) : std::u16string(u"kept"));
    }
}

// ---- Data-type sizes ----

TEST_F(LocaleTextTest, DataTypeSizes) {
    struct Case {
        const char* text;
        uint64_t size;
    };
    // The size is the element size times the count in parentheses: DWORD(3) is 4 * 3 = 12, and
    // STR(32) is 64 because a character takes two bytes. The count is used only when "(" is
    // followed later by ")", so "WORD(7" and "STR)(3" are single elements of 2 bytes. With both
    // present but no usable number, as in "STR(x)" or "LONG(-1)", the size is 0. Names are
    // case-sensitive, and an unknown name also gives 0, so 0 alone does not tell these cases
    // apart.
    const Case cases[] = {
        {"BOOL", 1},        {"BOOLEAN", 1},    {"BYTE(8283)", 8283}, {"BYTE(4)", 4},      {"WORD", 2},
        {"DWORD", 4},       {"DWORD(3)", 12},  {"CHAR(10)", 10},     {"SHORT(2)", 4},     {"LONG", 4},
        {"LONG(0)", 0},     {"FLOAT(2)", 8},   {"DOUBLE", 8},        {"DOUBLE(3)", 24},   {"STR(32)", 64},
        {"STRING(10)", 20}, {"QWORD", 0},      {"", 0},              {"byte", 0},         {"STR( 5)", 10},
        {"STR(x)", 0},      {"STR(", 2},       {"STR)(3", 2},        {"LONG(-1)", 0},     {"WORD(7", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::GetDataTypeSize(c.text), c.size) << c.text;
    }
}

// ---- Hosting process ----

TEST_F(LocaleTextTest, ProcessNameAndSplwow64Detection) {
    struct Case {
        const char16_t* commandLine;
        const char16_t* name;
        bool splwow64;
    };
    // The name keeps the letter case of the command line, while the comparison ignores it and
    // takes the name with or without ".exe". The whole name has to match: "splwow64.exe.bak" and
    // "splwow6" are refused. In the quoted rows the closing quote ends the path, so the blank in
    // "Program Files" does not cut it.
    const Case cases[] = {
        {u"\"C:\\Windows\\SPLWOW64.EXE\" 12345", u"SPLWOW64.EXE", true},
        {u"C:\\Windows\\splwow64.exe", u"splwow64.exe", true},
        {u"splwow64", u"splwow64", true},
        {u"SplWow64 -Embedding", u"SplWow64", true},
        {u"C:\\Windows\\splwow64.exe.bak", u"splwow64.exe.bak", false},
        {u"C:\\Windows\\splwow6", u"splwow6", false},
        {u"\"C:\\Program Files\\App\\notepad.exe\" a.txt", u"notepad.exe", false},
        {u"C:\\Windows\\", u"", false},
    };
    for (const Case& c : cases) {
        KwPlat::SetCommandLine(c.commandLine);
        std::u16string name;
        // Success is required for the path ending in a backslash too: there the call returns true
        // with an empty name.
        ASSERT_TRUE(Kwpf::GetProcessFileName(name));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(Kwpf::IsSplwow64Process(), c.splwow64);
    }
}

// ---- Logon user name ----

class WinlogonTest : public LocaleTextTest {
protected:
    static constexpr const char16_t* kKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    // Writes the raw bytes as DefaultUserName, creating the key when needed. A repeated call opens
    // the existing key and overwrites the value, so a loop can go through cases without removing
    // anything.
    void SetValue(const std::vector<BYTE>& bytes, DWORD type = REG_SZ) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"DefaultUserName", 0, type, bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Lays text out as UTF-16, low byte first, in exactly the given number of bytes. A larger size
    // leaves zeros behind the text, so "Admin" in 12 bytes is 10 bytes of text and a two-byte NUL;
    // a smaller size cuts the text.
    static std::vector<BYTE> Bytes(const std::u16string& text, size_t size) {
        std::vector<BYTE> bytes(size, 0);
        // Writes a unit only if both its bytes fit. With an odd size such as 257 the last byte
        // therefore stays zero.
        for (size_t i = 0; i < text.size() && 2 * i + 1 < size; ++i) {
            bytes[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
        }
        return bytes;
    }
};

TEST_F(WinlogonTest, MissingKeyOrValueGivesFalse) {
    std::u16string name = u"kept";
    // Nothing has created the key yet at this point. The second call below runs with the key
    // present but without the value, which has to fail in the same way.
    EXPECT_FALSE(Kwpf::GetWinlogonDefaultUserName(name));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_FALSE(Kwpf::GetWinlogonDefaultUserName(name));
    EXPECT_EQ(name, u"kept");
}

TEST_F(WinlogonTest, AcceptsOneTo256Bytes) {
    const std::u16string full(128, u'u');  // 256 bytes, no NUL
    struct Case {
        std::vector<BYTE> bytes;
        bool ok;
        std::u16string name;
    };
    // The limit counts bytes, including any terminator. 256 bytes without a NUL give all 128
    // characters, while 257 and 258 bytes are refused rather than shortened. An empty value is
    // refused too. In the last row the name ends at the first NUL, though more text follows it.
    const Case cases[] = {
        {{}, false, u""},
        {{'A'}, true, u""},  // half a character: nothing whole was read
        {Bytes(u"Admin", 12), true, u"Admin"},
        {Bytes(full, 256), true, full},
        {Bytes(full + u"v", 258), false, u""},
        {Bytes(full, 257), false, u""},
        {Bytes(std::u16string(u"ab\0cd", 5), 12), true, u"ab"},
    };
    for (const Case& c : cases) {
        SetValue(c.bytes);
        std::u16string name = u"kept";
        EXPECT_EQ(Kwpf::GetWinlogonDefaultUserName(name), c.ok) << c.bytes.size();
        EXPECT_EQ(name, c.ok ? c.name : std::u16string(u"kept")) << c.bytes.size();
    }
    // The type is not looked at.
    SetValue(Bytes(u"Bin", 8), REG_BINARY);
    std::u16string name;
    // Eight bytes hold "Bin" and its NUL, so the name comes back without the terminator even
    // though the value is stored as binary.
    ASSERT_TRUE(Kwpf::GetWinlogonDefaultUserName(name));
    EXPECT_EQ(name, u"Bin");
}

// ---- Texts ----

TEST_F(LocaleTextTest, BlankTexts) {
    struct Case {
        std::u16string text;
        bool blank;
    };
    // Only the ordinary space and the ideographic space U+3000 count as blank, and an empty text
    // does as well. A tab or a no-break space U+00A0 makes the text non-blank.
    const Case cases[] = {
        {u"", true},      {u"   \u3000", true}, {u" ", true},    {u"\u3000", true},
        {u" \t ", false}, {u" a ", false},      {u"\u00A0", false}, {u"x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::IsBlankText(c.text), c.blank);
    }
}

TEST_F(LocaleTextTest, TruncateToByteLengthInTheCodePage) {
    struct Case {
        std::u16string text;
        UINT codePage;
        unsigned limit;
        std::u16string result;
        bool cut;
    };
    // The limit is in bytes of the given code page, and a character that does not fit entirely is
    // dropped. Three characters of three bytes with a limit of 5 keep one, since two would need 6;
    // in code page 932 the same limit keeps two, using 4 bytes. The flag tells whether something
    // was removed, so an empty text with limit 0 gives false.
    const Case cases[] = {
        {u"a\u00E9", CP_UTF8, 2, u"a", true},                  // é takes two bytes
        {u"a\u00E9", CP_UTF8, 3, u"a\u00E9", false},
        {u"\u65E5\u672C\u8A9E", CP_UTF8, 5, u"\u65E5", true},  // three bytes each
        {u"\u65E5\u672C\u8A9E", CP_UTF8, 9, u"\u65E5\u672C\u8A9E", false},
        {u"\u65E5\u672C\u8A9E", 932, 5, u"\u65E5\u672C", true},  // two bytes each
        {u"\u65E5\u672C\u8A9E", 932, 6, u"\u65E5\u672C\u8A9E", false},
        {u"ab\uFF76", 932, 2, u"ab", true},                     // half-width katakana: one byte
        {u"ab\uFF76", 932, 3, u"ab\uFF76", false},
        {u"x\U0002000B", CP_UTF8, 5, u"x\U0002000B", false},   // a pair is four bytes
        {u"abc", CP_UTF8, 0, u"", true},
        {u"", CP_UTF8, 0, u"", false},
    };
    for (const Case& c : cases) {
        // The function shortens its argument in place, so each case works on a copy.
        std::u16string text = c.text;
        EXPECT_EQ(Kwpf::TruncateToByteLength(text, c.codePage, c.limit), c.cut) << c.codePage << "/" << c.limit;
        EXPECT_EQ(text, c.result) << c.codePage << "/" << c.limit;
    }
}

TEST_F(LocaleTextTest, TruncateSurrogateSafe) {
    const char16_t H = 0xD842, L = 0xDFB7;          // U+20BB7
    const char16_t VH = 0xDB40, VL = 0xDD00;        // U+E0100, a variation selector
    auto S = [](std::initializer_list<char16_t> units) { return std::u16string(units); };
    struct Case {
        const char* what;
        std::u16string text;
        unsigned n;
        bool check;
        std::u16string result;
        bool changed;
    };
    // The cut comes before the cleaning: {L, a, b, c} with n = 3 first becomes {L, a, b} and then
    // "ab", not "abc". Lone low surrogates are removed whatever the flag says, lone high ones
    // inside the text only when check is true. A cut through a variation selector also takes the
    // character before it, so {a, X, VH, VL, b} at 3 leaves just "a". With n = 0 there is no cut
    // at all.
    const Case cases[] = {
        {"pair at 6-7 cut to 6 keeps 5", S({'0', '1', '2', '3', '4', H, L, '7', '8', '9'}), 6, false,
         S({'0', '1', '2', '3', '4'}), true},
        {"pair at 5-6 kept whole", S({'0', '1', '2', '3', H, L, '6', '7', '8', '9'}), 6, false,
         S({'0', '1', '2', '3', H, L}), true},
        {"plain cut", u"abcdef", 3, false, u"abc", true},
        {"nothing to cut", u"abc", 3, false, u"abc", false},
        {"shorter than n", u"ab", 5, false, u"ab", false},
        {"n zero", u"abc", 0, false, u"abc", false},
        {"empty text", u"", 4, true, u"", false},
        {"lone low inside, not cut", S({'a', L, 'b'}), 10, false, u"ab", true},
        {"lone low at the start", S({L, 'a', 'b', 'c'}), 3, false, u"ab", true},
        {"lone high kept when short and unchecked", S({'a', 'b', H}), 10, false, S({'a', 'b', H}), false},
        {"lone high removed when checked", S({'a', 'b', H}), 10, true, u"ab", true},
        {"lone high inside removed when checked", S({'a', H, 'b'}), 10, true, u"ab", true},
        {"valid pair at the end kept", S({'a', H, L}), 3, true, S({'a', H, L}), false},
        {"selector cut takes its base", S({'a', 'X', VH, VL, 'b'}), 3, false, u"a", true},
        {"selector cut takes a pair base", S({'a', H, L, VH, VL}), 4, false, u"a", true},
        {"whole selector sequence kept", S({'a', 'X', VH, VL, 'b'}), 4, false, S({'a', 'X', VH, VL}), true},
        {"selector at the very start", S({VH, VL}), 1, false, u"", true},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        // The return value means that the text changed, which includes a removal without any cut,
        // as in the "lone low inside" row.
        EXPECT_EQ(Kwpf::TruncateSurrogateSafe(text, c.n, c.check), c.changed) << c.what;
        EXPECT_EQ(text, c.result) << c.what;
    }
}

TEST_F(LocaleTextTest, SelectTextVariant) {
    // The layout is a default text, then pairs of key and text, with a carriage return between the
    // parts. Here "US" selects "Color" and a key not in the list falls back to "Default".
    const std::u16string colours = u"Default\rUS\rColor\rJP\rColour";
    struct Case {
        std::string key;
        std::u16string text;
        std::u16string result;
    };
    // An exact key wins over a pair with an empty key, wherever the two stand, and that pair in
    // turn wins over the leading default. A pair whose text is missing or empty is passed over, so
    // "US" in "Default\rUS" still gives "Default". A text without separators is returned as it is.
    const Case cases[] = {
        {"JP", colours, u"Colour"},
        {"US", colours, u"Color"},
        {"FR", colours, u"Default"},
        {"", colours, u"Default"},
        {"JP", u"Plain text", u"Plain text"},
        {"FR", u"Default\r", u"Default"},
        {"FR", u"Default\rUS\rColor\r", u"Default"},
        {"US", u"Default\rUS\rColor\r", u"Color"},
        {"US", u"Default\rUS", u"Default"},   // a key without its text
        {"US", u"Default\rUS\r", u"Default"},
        {"FR", u"Default\r\rAny\rJP\rColour", u"Any"},       // the empty key gives the fallback
        {"FR", u"Default\rJP\rColour\r\rAny", u"Any"},
        {"FR", u"Default\r\rFirst\r\rSecond", u"Second"},    // a later fallback replaces it
        {"FR", u"Default\r\r\rJP\rColour", u"Default"},      // an empty fallback
        {"JP", u"Default\r\rAny\rJP\rColour", u"Colour"},
        {"\xE6\x97\xA5", u"Default\r\u65E5\rNihon", u"Nihon"},  // keys compare in UTF-8
        {"", u"Default\r\rAny", u"Any"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::SelectTextVariant(c.key, c.text), c.result) << c.key;
    }
}

// ---- Device resolution ----

TEST_F(LocaleTextTest, ScaleForDeviceDpi) {
    HDC dc = CreateICW(u"WINSPOOL", u"KW Printer", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // The two axes get different resolutions so that a mix-up of horizontal and vertical shows in
    // the results.
    ASSERT_TRUE(KwPlat::SetDeviceCaps(dc, LOGPIXELSX, 300));
    ASSERT_TRUE(KwPlat::SetDeviceCaps(dc, LOGPIXELSY, 600));
    struct Case {
        int value;
        int axis;
        int result;
    };
    // The value is scaled by resolution / 96 and the fraction is dropped toward zero: 10 * 600 /
    // 96 = 62.5 gives 62, and -10 gives -62. An axis of 0 is treated like LOGPIXELSY.
    const Case cases[] = {
        {96, LOGPIXELSY, 600}, {10, LOGPIXELSY, 62}, {96, LOGPIXELSX, 300}, {10, LOGPIXELSX, 31},
        {96, 0, 600},          {-10, LOGPIXELSY, -62}, {0, LOGPIXELSX, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::ScaleForDeviceDpi(dc, c.value, c.axis), c.result) << c.value << "/" << c.axis;
    }
    EXPECT_TRUE(DeleteDC(dc));
    // A screen context at its default resolution changes nothing.
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(Kwpf::ScaleForDeviceDpi(screen, 37, LOGPIXELSX), 37);
    DeleteDC(screen);
}

// ---- Display texts ----

// Answers string 50128 with a given format, or nothing.
class FakeResources : public Kwpf::IResourceHandler {
public:
    // With has set to false the lookup fails, as if the library did not contain the string.
    explicit FakeResources(std::u16string format, bool has = true) : format_(std::move(format)), has_(has) {}
    HMODULE FindModule(const std::u16string&, UINT, LPCWSTR) override { return nullptr; }
    void SetBaseFolder(const std::u16string&) override {}
    bool LoadDefaultString(Kwpf::CDeviceDescription_PlugIn*, UINT, std::u16string&) override { return false; }
    // Counts and records the call before it decides on an answer, so tests can also see lookups
    // that fail. On failure text is left untouched.
    bool LoadString(const std::u16string& list, UINT id, std::u16string& text) override {
        ++calls;
        lastList = list;
        if (!has_ || id != 50128) {
            return false;
        }
        text = format_;
        return true;
    }
    int calls = 0;
    std::u16string lastList;

private:
    std::u16string format_;
    bool has_;
};

TEST_F(LocaleTextTest, FormatDecimalTenths) {
    struct Case {
        std::u16string format;
        bool has;
        std::u16string point;
        unsigned value;
        std::u16string result;
    };
    // The value is in tenths: 125 splits into 125 / 10 = 12 for %1 and 125 % 10 = 5 for %2, and
    // the "." of the format is replaced by the given decimal point. 120 has no tenths and gives
    // plain "12".
    const Case cases[] = {
        {u"%1.%2", true, u".", 125, u"12.5"},
        {u"%1.%2", true, u",", 125, u"12,5"},
        {u"%1.%2", true, u" point ", 7, u"0 point 7"},
        {u"%1.%2.", true, u",", 31, u"3,1."},  // only the first "." stands for the point
        {u"%1.%2", true, u",", 120, u"12"},
        {u"%1.%2", true, u",", 0, u"0"},
        {u"", false, u".", 125, u""},             // the format is missing
    };
    // A new object for each case starts the call counter at 0 again.
    for (const Case& c : cases) {
        FakeResources resources(c.format, c.has);
        EXPECT_EQ(Kwpf::FormatDecimalTenths(&resources, u"lib.dll", c.point, c.value), c.result) << c.value;
        // Whole numbers must not touch the resources at all; other values ask for the format
        // exactly once, even if it is missing.
        EXPECT_EQ(resources.calls, c.value % 10 == 0 ? 0 : 1);
    }
    FakeResources resources(u"%1.%2");
    Kwpf::FormatDecimalTenths(&resources, u"a.dll, b.dll", u".", 11);
    EXPECT_EQ(resources.lastList, u"a.dll, b.dll");
    // Without a handler there is no format to be had, so a value with tenths gives an empty text.
    EXPECT_EQ(Kwpf::FormatDecimalTenths(nullptr, u"lib.dll", u".", 11), u"");
}

class PaperSizeTextTest : public LocaleTextTest {
protected:
    // Opens the printer whose description supplies the paper texts. If the assertion fails, the
    // test body is skipped.
    void SetUp() override {
        printer_ = KwTest::InstallSampleModelPrinter(u"KW Sample Paper Texts");
        ASSERT_NE(printer_, nullptr);
    }
    // Also runs after a failed SetUp, which is why the handle is tested first. The base TearDown
    // has to be called by hand, since this override hides it and the locale would otherwise stay
    // changed.
    void TearDown() override {
        if (printer_ != nullptr) {
            ClosePrinter(printer_);
        }
        LocaleTextTest::TearDown();
    }
    // Selects the unit system: 0 leads to millimetre texts and 1 to inch texts. Like SetCountry it
    // resets the other locale settings.
    static void SetMeasure(unsigned measure) {
        KwPlat::LocaleSettings locale;
        locale.measureSystem = measure;
        KwPlat::SetLocale(locale);
    }
    HANDLE printer_ = nullptr;
};

TEST_F(PaperSizeTextTest, MetricAndInchTexts) {
    struct Case {
        unsigned measure;
        std::u16string name;
        std::u16string point;
        unsigned width;
        unsigned length;
        std::u16string text;
    };
    // Sizes are in thousandths of a millimetre. Metric texts drop the fraction, so 100999 gives
    // 100. Inch texts divide by 25400 and cut to tenths without rounding: 297000 / 25400 is about
    // 11.69 and is shown as 11.6, while 279400 is exactly 11 and gets no decimal.
    const Case cases[] = {
        {0, u"A4", u".", 210000, 297000, u"A4 (210 x 297 mm)"},
        {0, u"Odd", u",", 100999, 50500, u"Odd (100 x 50 mm)"},  // whole millimetres only
        {1, u"Letter", u".", 215900, 279400, u"Letter (8.5 x 11 in)"},
        {1, u"Letter", u",", 215900, 279400, u"Letter (8,5 x 11 in)"},
        {1, u"A4", u".", 210000, 297000, u"A4 (8.2 x 11.6 in)"},
        {1, u"Zero", u".", 0, 0, u"Zero (0 x 0 in)"},
    };
    for (const Case& c : cases) {
        SetMeasure(c.measure);
        EXPECT_EQ(Kwpf::FormatPaperSizeText(printer_, c.name, c.point, c.width, c.length), c.text) << c.width;
    }
}

TEST_F(PaperSizeTextTest, EachModelUsesItsOwnLibraries) {
    HANDLE other = KwTest::InstallModelPrinter(KwTest::SampleModelP2000(), u"KW Sample Desktop");
    ASSERT_NE(other, nullptr);
    SetMeasure(0);
    // Alternates between the printers twice. If a format kept from one model were reused for the
    // other, the second round would show the wrong pattern, because one writes "A5 (" and the
    // other "A5: ".
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Kwpf::FormatPaperSizeText(printer_, u"A5", u".", 148000, 210000), u"A5 (148 x 210 mm)");
        EXPECT_EQ(Kwpf::FormatPaperSizeText(other, u"A5", u".", 148000, 210000), u"A5: 148 x 210 mm");
    }
    // Only the second printer is closed here; the fixture owns printer_ and closes it in TearDown.
    ClosePrinter(other);
}

TEST_F(LocaleTextTest, PaperSizeTextWithoutADescriptionIsEmpty) {
    EXPECT_EQ(Kwpf::FormatPaperSizeText(nullptr, u"A4", u".", 210000, 297000), u"");
}

}  // namespace
