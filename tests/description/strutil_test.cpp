// Conversions, text cleaning, strict number parsing, hexadecimal forms, units and URL encoding.
#include "base/strutil.h"

#include <kwplat/control.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testmachine.h"

namespace {

using namespace Kwpf;

// Used by the tests that depend on machine state, namely the ANSI code page and the user name. The
// pure string tests use plain TEST.
class StrUtilTest : public KwTest::MachineTest {
protected:
    // The ANSI expectations rely on code page 1252, where the single byte E9 is é.
    void SetUp() override { KwPlat::SetAnsiCodePage(1252); }
    // Clears the name set by a user name test so that it does not carry over into the next one.
    void TearDown() override { KwPlat::SetUserName(u""); }
};

TEST_F(StrUtilTest, ConvertsBetweenUtf16AndCodePages) {
    // The literal is split before the e because a hex escape takes every hex digit that follows,
    // and \x9Fe would be read as one escape.
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e \xE3\x8E\xA1";  // "Grüße ㎡"
    const std::u16string wide = u"Gr\u00FC\u00DFe \u33A1";
    EXPECT_EQ(Utf8ToWString(utf8), wide);
    EXPECT_EQ(WStringToUtf8(wide), utf8);
    EXPECT_EQ(MultiByteToWString(utf8, CP_UTF8), wide);
    EXPECT_EQ(WStringToMultiByte(wide, CP_UTF8), utf8);

    EXPECT_EQ(AnsiToWString("caf\xE9"), u"caf\u00E9");
    EXPECT_EQ(WStringToAnsi(u"caf\u00E9"), "caf\xE9");
    EXPECT_EQ(Utf8ToAnsi("caf\xC3\xA9"), "caf\xE9");
    EXPECT_EQ(AnsiToUtf8("caf\xE9"), "caf\xC3\xA9");

    EXPECT_EQ(Utf8ToWString(""), u"");
    EXPECT_EQ(WStringToUtf8(u""), "");
    // The source is read up to its first NUL.
    EXPECT_EQ(Utf8ToWString(std::string("ab\0cd", 5)), u"ab");
    // The explicit length 5 puts the NUL inside the string; built from the literal alone, it would
    // end at ab and test nothing.
    EXPECT_EQ(WStringToUtf8(std::u16string(u"ab\0cd", 5)), "ab");
}

TEST_F(StrUtilTest, FailedConversionGivesEmptyString) {
    EXPECT_EQ(MultiByteToWString("abc", 12345), u"");
    EXPECT_EQ(WStringToMultiByte(u"abc", 12345), "");
}

TEST_F(StrUtilTest, AllocWideFromMultiByteHandsOverBuffer) {
    // A junk non-null start value shows that the call really stores a pointer.
    WCHAR* wide = reinterpret_cast<WCHAR*>(1);
    // The count includes the terminator: three letters plus NUL make 4.
    ASSERT_EQ(AllocWideFromMultiByte("abc", &wide, CP_UTF8), 4);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"abc");
    // The caller owns the buffer and must release it with delete[].
    delete[] wide;

    wide = reinterpret_cast<WCHAR*>(1);
    // On failure the result is 0 and the output pointer is reset to null, so the junk value from
    // the line above cannot be mistaken for a buffer.
    EXPECT_EQ(AllocWideFromMultiByte(nullptr, &wide, CP_UTF8), 0);
    EXPECT_EQ(wide, nullptr);
    EXPECT_EQ(AllocWideFromMultiByte("abc", &wide, 12345), 0);
    EXPECT_EQ(wide, nullptr);
    EXPECT_EQ(AllocWideFromMultiByte("abc", nullptr, CP_UTF8), 0);
}

TEST(StrUtil, StripAccelerators) {
    // A bracketed mark with its letter goes as a group, a doubled mark becomes one literal &, and
    // a single mark is dropped. In a&&&b the first two give & and the third vanishes, leaving a&b.
    // The group needs a letter: (&) only loses its mark and becomes ().
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"File(&F)", u"File"},         {u"&File", u"File"},
        {u"(&F)ile", u"ile"},  // the whole group goes, its letter with it        {u"A&&B", u"A&B"},
        {u"Print(&P)...", u"Print..."}, {u"&&", u"&"},              {u"(&)", u"()"},
        {u"E&xit(&X)", u"Exit"},        {u"(&A)(&B)x", u"x"},       {u"&", u""},
        {u"a&&&b", u"a&b"},             {u"", u""},                 {u"no marks", u"no marks"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripAccelerators(c.in), c.out) << std::string(c.in.begin(), c.in.end());
}

TEST(StrUtil, RemoveLineFeedsKeepsCarriageReturns) {
    // Each \n is removed by itself, so \r\n leaves its \r behind while a lone \n joins its
    // neighbours.
    EXPECT_EQ(RemoveLineFeeds(u"a\r\nb\nc\n"), u"a\rbc");
    EXPECT_EQ(RemoveLineFeeds(u""), u"");
}

TEST(StrUtil, ParseUnsignedDecimal) {
    // Null and empty text count as zero, while blanks, signs and trailing characters fail. Leading
    // zeros do not count towards the range, so 004294967295 passes, but 4294967296 is one past the
    // 32-bit maximum and fails with or without them. 42949672950 is ten times the maximum, which
    // catches an overflow check made too late.
    const struct {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {nullptr, true, 0},         {"", true, 0},
        {"0", true, 0},             {"4294967295", true, 4294967295u},
        {"004294967295", true, 4294967295u},
        {"4294967296", false, 0},   {"00000000004294967296", false, 0},
        {"99999999999999999999999", false, 0}, {"42949672950", false, 0},
        {"12a", false, 0},          {" 1", false, 0},
        {"1 ", false, 0},           {"+1", false, 0},
        {"-1", false, 0},
    };
    for (const auto& c : cases) {
        // The value 777 is expected by no case, so finding it after a failure proves that the
        // output was left alone.
        uint32_t value = 777;
        EXPECT_EQ(ParseUnsignedDecimalA(c.text, &value), c.ok) << (c.text ? c.text : "(null)");
        EXPECT_EQ(value, c.ok ? c.value : 777u) << (c.text ? c.text : "(null)");
    }
    EXPECT_FALSE(ParseUnsignedDecimalA("1", nullptr));
}

TEST(StrUtil, ParseSignedDecimal) {
    // The negative range reaches one further than the positive: -2147483648 passes while
    // 2147483648 fails. A lone minus sign reads as zero, yet a plus sign, a blank or a second
    // minus is refused.
    const struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {nullptr, true, 0},          {"", true, 0},
        {"-2147483648", true, INT32_MIN}, {"-0002147483648", true, INT32_MIN},
        {"2147483647", true, INT32_MAX},  {"2147483648", false, 0},
        {"-2147483649", false, 0},   {"-99999999999999", false, 0},
        {"+1", false, 0},            {" 1", false, 0},
        {" -1", false, 0},           {"-", true, 0},
        {"-0", true, 0},             {"-000012", true, -12},
        {"-1x", false, 0},           {"--1", false, 0},
        {"- 1", false, 0},           {"123", true, 123},
    };
    for (const auto& c : cases) {
        int32_t value = 777;
        EXPECT_EQ(ParseSignedDecimalA(c.text, &value), c.ok) << (c.text ? c.text : "(null)");
        EXPECT_EQ(value, c.ok ? c.value : 777) << (c.text ? c.text : "(null)");
    }
}

TEST(StrUtil, ParseFiniteRealTakesWholeFiniteNumbersOnly) {
    // The whole text must be a number that a double can hold. 1e400 overflows and fails instead of
    // becoming infinity, and the spelled-out nan and inf forms that strtod would accept are
    // refused, as are hexadecimal text and a leading blank.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {nullptr, true, 0},     {"", true, 0},          {"2.5", true, 2.5},        {"-0.125", true, -0.125},
        {"1e3", true, 1000},    {"1.500000", true, 1.5}, {"1e400", false, 0},     {"-1e400", false, 0},
        {"nan", false, 0},      {"NaN", false, 0},       {"inf", false, 0},       {"-infinity", false, 0},
        {"2.5x", false, 0},     {" 2.5", false, 0},      {"0x10", false, 0},      {"abc", false, 0},
    };
    for (const auto& c : cases) {
        double value = 777;
        EXPECT_EQ(ParseFiniteRealA(c.text, &value), c.ok) << (c.text ? c.text : "(null)");
        EXPECT_EQ(value, c.ok ? c.value : 777) << (c.text ? c.text : "(null)");
    }
}

TEST(StrUtil, ParseHexAndUnsigned) {
    // The plain hex form limits the length, not just the value: 000000001 has nine digits and
    // fails although it equals 1. It also refuses a 0x prefix. The unsigned form reads decimal
    // unless the text starts with 0x or 0X, and then needs at least one digit after it, so 0x
    // fails while an empty plain hex text gives 0.
    const struct {
        const char* text;
        bool hex;  // ParseHexA, else ParseUnsignedA
        bool ok;
        uint32_t value;
    } cases[] = {
        {"FFFFFFFF", true, true, 0xFFFFFFFFu}, {"ffffffff", true, true, 0xFFFFFFFFu},
        {"DeadBeef", true, true, 0xDEADBEEFu}, {"100000000", true, false, 0},
        {"000000001", true, false, 0},         {"", true, true, 0},
        {"1g", true, false, 0},                {"0x1", true, false, 0},
        {"-1", true, false, 0},                {"0x1F", false, true, 31},
        {"0X1f", false, true, 31},             {"0x", false, false, 0},
        {"0x100000000", false, false, 0},      {"0xFFFFFFFF", false, true, 0xFFFFFFFFu},
        {"42", false, true, 42},               {"0", false, true, 0},
        {"x1", false, false, 0},
    };
    for (const auto& c : cases) {
        uint32_t value = 777;
        EXPECT_EQ(c.hex ? ParseHexA(c.text, &value) : ParseUnsignedA(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 777u) << c.text;
    }
    EXPECT_FALSE(ParseUnsignedA("1", nullptr));
}

TEST(StrUtil, StringToLongFollowsStrtol) {
    // Unlike the strict parsers, this one skips a leading blank, ignores trailing text, gives 0
    // when there is no number and clamps to the 32-bit limits. The hex prefix counts only at the
    // very start: in " 0x10" the digits are read as decimal, so reading stops at the x and gives
    // 0.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"12", 12},          {" 12abc", 12},        {"-5", -5},           {"+7", 7},
        {"0x1F", 31},        {"0X10", 16},          {"0x", 0},            {"abc", 0},
        {"", 0},             {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
        {"0xFFFFFFFFF", INT32_MAX}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {" 0x10", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(StringToLongA(c.text), c.value) << c.text;
}

TEST(StrUtil, IntToStringAndUpperCase) {
    EXPECT_EQ(IntToStringA(-5), "-5");
    EXPECT_EQ(IntToStringA(0), "0");
    // The minimum has no positive counterpart in 32 bits, so a conversion that simply negates its
    // input would overflow here.
    EXPECT_EQ(IntToStringA(INT32_MIN), "-2147483648");
    // The byte E9 lies outside ASCII and must pass through unchanged, whatever the code page.
    EXPECT_EQ(ToUpperAsciiA("abcXYZ09_\xE9"), "ABCXYZ09_\xE9");
}

TEST(StrUtil, HexWideForms) {
    // Each UTF-16 unit becomes four lower-case digits, high digits first, so A (0x41) gives 0041.
    EXPECT_EQ(HexEncodeWide(u"AB"), u"00410042");
    EXPECT_EQ(HexEncodeWide(u"\u33A1\uFFFF"), u"33a1ffff");
    EXPECT_EQ(HexEncodeWide(u""), u"");

    // Text is decoded in groups of four digits in either case. A length that is not a multiple of
    // four, such as the seven characters of 0041004, gives nothing at all. A group of zeros adds
    // no character, and neither does one holding a non-hex character: 0041004g still yields the A
    // from its first group.
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"0041004", u""},           {u"00410042zz00", u"AB"},  {u"00000041", u"A"},
        {u"33A133a1", u"\u33A1\u33A1"}, {u"", u""},             {u"0z41", u""},
        {u"0041004g", u"A"},
    };
    for (const auto& c : cases) EXPECT_EQ(HexDecodeWide(c.in), c.out) << std::string(c.in.begin(), c.in.end());

    // The last character lies beyond U+FFFF and takes two UTF-16 units, so the round trip also
    // shows that both halves of a surrogate pair survive.
    const std::u16string text = u"Paper \u00FC \u33A1 \U0001F600";
    EXPECT_EQ(HexDecodeWide(HexEncodeWide(text)), text);
}

TEST(StrUtil, BytesToHex) {
    const BYTE bytes[] = {0x00, 0xAB, 0x0F, 0x10};
    EXPECT_EQ(BytesToHexA(bytes, sizeof(bytes)), "00ab0f10");
    EXPECT_EQ(BytesToHexA(bytes, 0), "");
}

TEST(StrUtil, HexToBytes) {
    // The 0xEE fill makes bytes the call did not write recognisable.
    BYTE out[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    DWORD count = 5;
    // Five characters make three bytes: 0a, 0b and the lone last 0, which reads as 00. The fourth
    // byte must keep its fill.
    ASSERT_EQ(HexToBytesA("0a0b0", out, &count), S_OK);
    EXPECT_EQ(count, 5u);  // left as given
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0x0B);
    EXPECT_EQ(out[2], 0x00);
    EXPECT_EQ(out[3], 0xEE);

    BYTE small[2] = {0xEE, 0xEE};
    count = 2;
    // When the buffer is too small, the count is changed to the size needed, here 3, and the
    // buffer stays untouched. That differs from success, which leaves the count as given.
    EXPECT_EQ(HexToBytesA("0a0b0", small, &count), E_OUTOFMEMORY);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(small[0], 0xEE);

    count = 5;
    // The first call overwrote three bytes, so the fill is restored before checking that a failure
    // writes nothing.
    std::fill(std::begin(out), std::end(out), 0xEE);
    // The first pair is valid and the second is not; even the valid one must not reach the output.
    EXPECT_EQ(HexToBytesA("0azz", out, &count), E_FAIL);
    EXPECT_EQ(out[0], 0xEE);  // nothing written
    EXPECT_EQ(HexToBytesA("", out, &count), S_OK);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(HexToBytesA("FFff", out, &count), S_OK);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(HexToBytesA("00", out, nullptr), E_INVALIDARG);
    count = 1;
    EXPECT_EQ(HexToBytesA("00", nullptr, &count), E_INVALIDARG);
}

// Every pair reads as strtoul reads it, whether it is two hex digits or not.
TEST(StrUtil, HexToBytesReadsEachPairAsBefore) {
    const struct {
        const char* text;
        HRESULT result;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"00019aAfF0", S_OK, {0x00, 0x01, 0x9A, 0xAF, 0xF0}},
        {"a 0c", S_OK, {0x0A, 0x0C}},   // a digit then a blank: the digit
        {" b", S_OK, {0x0B}},           // a leading blank is skipped
        {"-1", S_OK, {0xFF}},           // a sign, as strtoul takes it
        {"+e", S_OK, {0x0E}},
        {"0x", S_OK, {0x00}},           // no digit after the prefix: the zero
        {"7", S_OK, {0x07}},            // a lone last digit
        {"x0", E_FAIL, {}},
        {"0ag1", E_FAIL, {}},
    };
    for (const auto& c : cases) {
        BYTE out[8] = {};
        DWORD count = sizeof(out);
        EXPECT_EQ(HexToBytesA(c.text, out, &count), c.result) << c.text;
        if (c.result == S_OK) {
            // The count does not report how many bytes were written, so just the expected length
            // is compared.
            EXPECT_EQ(std::vector<BYTE>(out, out + c.bytes.size()), c.bytes) << c.text;
        }
    }
    // A long setting decodes whole.
    std::string text;
    // The cast wraps every 256 steps, so the 8192 digits hold each byte value 16 times.
    for (int i = 0; i < 4096; ++i) {
        const BYTE byte = static_cast<BYTE>(i);
        text += BytesToHexA(&byte, 1);
    }
    std::vector<BYTE> out(4096);
    DWORD count = 4096;
    ASSERT_EQ(HexToBytesA(text, out.data(), &count), S_OK);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(out[i], static_cast<BYTE>(i)) << i;
}

// Each pair is read with the standard strtoul rules in base 16 (blanks, a sign, its low byte
// kept): every pair of bytes, and every last character alone, reads as strtoul reads it.
TEST(StrUtil, HexToBytesReadsEveryPairAsStrtoul) {
    for (int first = 0; first < 256; ++first) {
        // A second value of -1 stands for no second character, which tests the first one as an odd
        // last digit.
        for (int second = -1; second < 256; ++second) {
            // strtoul needs the closing NUL, while the text built next carries an explicit length
            // so that pairs containing a NUL byte are still passed with both characters.
            char pair[3] = {static_cast<char>(first), static_cast<char>(second < 0 ? 0 : second), '\0'};
            const std::string text(pair, second < 0 ? 1 : 2);
            char* end = nullptr;
            const unsigned long expected = std::strtoul(pair, &end, 16);
            BYTE out = 0xEE;
            DWORD count = 1;
            const HRESULT hr = HexToBytesA(text, &out, &count);
            // strtoul leaves end at the start when it finds no number, which is the one way to
            // tell that from a real zero.
            if (end == pair) {
                EXPECT_EQ(hr, E_FAIL) << first << " " << second;
                EXPECT_EQ(out, 0xEE) << first << " " << second;
            } else {
                EXPECT_EQ(hr, S_OK) << first << " " << second;
                // A negative pair wraps in unsigned long, and its low byte is what counts: -1
                // becomes FF.
                EXPECT_EQ(out, static_cast<BYTE>(expected & 0xFF)) << first << " " << second;
            }
            EXPECT_EQ(count, 1u);
        }
    }
}

TEST(StrUtil, HexToBytesSignsBlanksAndLongTexts) {
    // Signs and blanks follow strtoul: -a is minus 10, whose low byte is F6. A blank may stand
    // before or after a digit, but a pair without any digit fails.
    const struct {
        const char* text;
        HRESULT hr;
        BYTE value;
    } cases[] = {
        {"-1", S_OK, 0xFF}, {"+a", S_OK, 0x0A}, {" f", S_OK, 0x0F}, {"\tf", S_OK, 0x0F}, {"f ", S_OK, 0x0F},
        {"0x", S_OK, 0x00}, {"-a", S_OK, 0xF6}, {"  ", E_FAIL, 0},  {"- ", E_FAIL, 0},   {"x0", E_FAIL, 0},
    };
    for (const auto& c : cases) {
        BYTE out = 0;
        DWORD count = 1;
        EXPECT_EQ(HexToBytesA(c.text, &out, &count), c.hr) << c.text;
        if (c.hr == S_OK) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
    // A text longer than any short buffer: every byte comes back, and a bad pair at its very end
    // still fails the whole text without writing.
    std::vector<BYTE> bytes(1500);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Stepping by 7, which is odd, runs through all 256 byte values before repeating, so
        // neighbouring bytes differ and a shifted or swapped result would show.
        bytes[i] = static_cast<BYTE>(i * 7 + 3);
    }
    const std::string hex = BytesToHexA(bytes.data(), bytes.size());
    std::vector<BYTE> back(bytes.size(), 0);
    DWORD count = static_cast<DWORD>(back.size());
    ASSERT_EQ(HexToBytesA(hex, back.data(), &count), S_OK);
    EXPECT_EQ(back, bytes);
    std::vector<BYTE> untouched(bytes.size(), 0x5A);
    // The added zz makes 1501 pairs, so the count allows one more byte; the failure then comes
    // from the bad pair and not from lack of room.
    count = static_cast<DWORD>(untouched.size()) + 1;
    EXPECT_EQ(HexToBytesA(hex + "zz", untouched.data(), &count), E_FAIL);
    EXPECT_EQ(untouched, std::vector<BYTE>(bytes.size(), 0x5A));
    count = 10;
    EXPECT_EQ(HexToBytesA(hex, back.data(), &count), E_OUTOFMEMORY);
    EXPECT_EQ(count, 1500u);
}

// A long text is read a few pairs at a time; a pair that is not two digits, wherever it lies in
// the text (inside a group, in the last pairs, as the odd last character), still reads as a lone
// pair would, and a bad one fails the whole text without writing.
TEST(StrUtil, HexToBytesOddPairsAnywhereInALongText) {
    // The odd number of 41 pairs leaves a remainder after groups of two, four or eight, so pair 40
    // lies outside any such full group.
    std::vector<BYTE> plain(41);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<BYTE>(0x11 * i + 5);
    const std::string digits = BytesToHexA(plain.data(), plain.size());
    // The cases put odd pairs at the start, in the middle and at the end. In the second pair of
    // "0g" type, the leading digit still counts and gives 00, whereas g0 has no digit first and
    // fails. The literal after \xC1 is split so that the 0 is not taken into the escape.
    const struct {
        size_t pair;       // which pair is replaced
        const char* with;  // two characters, or one to cut the text there
        HRESULT hr;
        BYTE value;
    } cases[] = {
        {0, "-1", S_OK, 0xFF},   {5, " a", S_OK, 0x0A}, {6, "b ", S_OK, 0x0B},  {39, "+F", S_OK, 0x0F},
        {40, "7", S_OK, 0x07},   {40, "-", E_FAIL, 0},  {40, " ", E_FAIL, 0},   {2, "0g", S_OK, 0x00},
        {1, "g0", E_FAIL, 0},    {37, "zz", E_FAIL, 0}, {40, "zz", E_FAIL, 0},  {3, "- ", E_FAIL, 0},
        {12, "\xC1" "0", E_FAIL, 0}, {20, "A", S_OK, 0x0A},
    };
    for (const auto& c : cases) {
        std::string text = digits;
        const size_t length = std::char_traits<char>::length(c.with);
        text.replace(2 * c.pair, length, c.with);
        // A single character becomes the odd last one. With A at pair 20 the text is cut to 41
        // characters, which decode to 21 bytes.
        if (length == 1) text.resize(2 * c.pair + 1);
        // Rounds up so that an odd last character counts as a byte: (41 + 1) / 2 is 21, and 82
        // characters give 41.
        std::vector<BYTE> expected(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(text.size() + 1) / 2);
        expected[c.pair] = c.value;
        std::vector<BYTE> out(plain.size(), 0xEE);
        DWORD count = static_cast<DWORD>(out.size());
        EXPECT_EQ(HexToBytesA(text, out.data(), &count), c.hr) << text;
        if (c.hr == S_OK) {
            EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected)
                << text;
        } else {
            EXPECT_EQ(out, std::vector<BYTE>(plain.size(), 0xEE)) << text;
        }
    }
}

TEST(StrUtil, TenthMmToPointsBothForms) {
    // Points are tenths of a millimetre times 72 / 254. For 10 that is 2.83, which rounds to 3 and
    // truncates to 2; truncation goes towards zero, so -10 gives -2. The 32-bit limits check that
    // the product is formed in a wider type, as 2147483647 times 72 does not fit in 32 bits.
    const struct {
        int32_t tenthMm;
        int32_t ui, renderRound, renderTruncate;
    } cases[] = {
        {2100, 595, 595, 595},      {-2100, -595, -595, -595}, {0, 0, 0, 0},
        {10, 3, 3, 2},              {-10, -3, -3, -2},         {2970, 842, 842, 841},
        {INT32_MAX, 608735522, 608735522, 608735521},
        {INT32_MIN, -608735522, -608735522, -608735522},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TenthMmToPoints(c.tenthMm), c.ui) << c.tenthMm;
        // The second argument chooses rounding when true and truncation when false; the
        // one-argument form above rounds.
        EXPECT_EQ(TenthMmToPoints(c.tenthMm, true), c.renderRound) << c.tenthMm;
        EXPECT_EQ(TenthMmToPoints(c.tenthMm, false), c.renderTruncate) << c.tenthMm;
    }
}

TEST(StrUtil, UrlEncode) {
    EXPECT_EQ(UrlEncodeA("a b&c=\xC3\xBC"), "a+b%26c%3D%C3%BC");
    // These four marks are escaped too, although many URL encoders leave them as they are.
    EXPECT_EQ(UrlEncodeA("-_.~"), "%2D%5F%2E%7E");
    EXPECT_EQ(UrlEncodeA("AZaz09"), "AZaz09");
    // The length is given because the text starts with a NUL. Values below 16 keep their leading
    // zero, as in %0A.
    EXPECT_EQ(UrlEncodeA(std::string("\0\n", 2)), "%00%0A");
}

TEST(StrUtil, TruncateAtPlaceholder) {
    // The text is cut at the first line feed or %s, whichever comes first, and trailing spaces are
    // then dropped. Tabs stay, and %d is no placeholder. A text of nothing but spaces is not
    // trimmed away: " %s" leaves one space.
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"Value %s is invalid", u"Value"}, {u"Line one\nLine two", u"Line one"},
        {u"Paper  \n%s", u"Paper"},         {u"   ", u"   "},
        {u" %s", u" "},                     {u"abc", u"abc"},
        {u"", u""},                         {u"a\t ", u"a\t"},
        {u"x %d %s", u"x %d"},
    };
    for (const auto& c : cases) EXPECT_EQ(TruncateAtPlaceholder(c.in), c.out);
}

TEST(StrUtil, ContainsGsmUnit) {
    // The match is case-sensitive and needs a complete unit, so GSM in capitals, g/m without the 2
    // and the square metre sign alone all fail.
    const struct {
        std::u16string text;
        bool unit;
    } cases[] = {
        {u"80 gsm", true},  {u"80 g/m2", true}, {u"80 g/\u33A1", true}, {u"80 GSM", false},
        {u"80 g/m", false}, {u"", false},        {u"\u33A1", false},     {u"gs m", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ContainsGsmUnit(c.text), c.unit);
}

TEST_F(StrUtilTest, CurrentUserName) {
    KwPlat::SetUserName(u"Tanaka \u592A\u90CE");
    std::u16string name;
    ASSERT_TRUE(GetCurrentUserName(name));
    EXPECT_EQ(name, u"Tanaka \u592A\u90CE");

    // An empty configured name makes the lookup fall back to the USER environment variable, and to
    // the word User if that is unset or empty.
    KwPlat::SetUserName(u"");
    ASSERT_TRUE(GetCurrentUserName(name));
    const char* user = std::getenv("USER");
    EXPECT_EQ(name, user != nullptr && *user != '\0' ? Utf8ToWString(user) : u"User");
}

TEST_F(StrUtilTest, GetUserNameWCountsIncludeTheNul) {
    KwPlat::SetUserName(u"Kim");
    DWORD size = 0;
    // Clears any earlier error so that the code checked below must come from this call.
    SetLastError(0);
    EXPECT_FALSE(GetUserNameW(nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The size reported is in characters with the terminator: Kim needs 4.
    EXPECT_EQ(size, 4u);

    WCHAR small[3] = {u'x', u'x', u'x'};
    // Three characters would hold the letters but not the NUL, so this must still fail and report
    // 4.
    size = 3;
    EXPECT_FALSE(GetUserNameW(small, &size));
    EXPECT_EQ(size, 4u);

    WCHAR buffer[8] = {};
    size = 8;
    ASSERT_TRUE(GetUserNameW(buffer, &size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::u16string(buffer), u"Kim");
    EXPECT_FALSE(GetUserNameW(buffer, nullptr));
}

}  // namespace
