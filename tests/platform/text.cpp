// Code-page conversions and wide-string helpers.
#include <kwplat/control.h>
#include <windows.h>

#include <string>

#include "testmachine.h"

namespace {

// Fixture for the conversion tests. ToWide and ToBytes make two calls, the first with no buffer to
// learn the length and the second to fill a string of that size. Both pass explicit lengths, so
// embedded nulls survive and no terminator is counted in the result.
class TextTest : public KwTest::MachineTest {
protected:
    // LeadBytesAndAnsiCodePage switches the ANSI code page to 932, while the CP_ACP cases of other
    // tests count on 1252, so each test ends by putting 1252 back.
    void TearDown() override { KwPlat::SetAnsiCodePage(1252); }

    // An empty or refused input makes the sizing call return 0. The second call is then skipped
    // and the result is an empty string, so a failure shows up as a mismatch with the expected
    // text.
    static std::u16string ToWide(UINT cp, const std::string& s, DWORD flags = 0) {
        int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
        std::u16string out(static_cast<size_t>(n), u'\0');
        if (n) MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), out.data(), n);
        return out;
    }
    // Both calls receive the used pointer, and the caller sees what the second one wrote. It
    // defaults to null because CP_UTF8 refuses a non-null pointer there.
    static std::string ToBytes(UINT cp, const std::u16string& s, DWORD flags = 0, BOOL* used = nullptr) {
        int n = WideCharToMultiByte(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, used);
        std::string out(static_cast<size_t>(n), '\0');
        if (n) WideCharToMultiByte(cp, flags, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, used);
        return out;
    }
};

// Each case must convert both ways without loss. In the 932 case six bytes become four characters:
// 41 is A, 82 A0 and 93 FA are pairs, and B1 stands alone. The mixed UTF-8 case gives its lengths,
// 14 bytes and 11 units, because a plain literal would end at the embedded NUL.
TEST_F(TextTest, RoundTripsThroughCodePages) {
    struct Case {
        UINT cp;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {1252, "caf\xe9 \x80 \x9f", u"caf\u00e9 \u20ac \u0178"},
        {1252, "\x81\x8d", u"\u0081\u008d"},  // bytes 1252 leaves undefined keep their value
        {CP_ACP, "\xe4", u"\u00e4"},
        {CP_OEMCP, "\x84\xdb", u"\u00e4\u2588"},
        {932, "A\x82\xa0\x93\xfa\xb1", u"A\u3042\u65e5\uff71"},  // Shift-JIS: two-byte and half-width
        {CP_UTF8, "\xe6\x97\xa5\xf0\x9f\x98\x80", u"\u65e5\U0001F600"},
        // Runs of ASCII before, between and after other characters, a NUL among them.
        {CP_UTF8, std::string("ab\xc3\xa9" "cd\0e\xe6\x97\xa5" "fgh", 14),
         std::u16string(u"ab\u00e9" "cd\0e\u65e5" "fgh", 11)},
        {1251, "\xcf\xf0\xe8", u"\u041f\u0440\u0438"},
        {936, "\xc4\xe3", u"\u4f60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(ToWide(c.cp, c.bytes), c.text);
        // Starts TRUE so that the check for FALSE below proves the call stored a value.
        BOOL used = TRUE;
        // UTF-8 takes neither WC_NO_BEST_FIT_CHARS nor a used pointer, so it is converted with the
        // defaults.
        if (c.cp == CP_UTF8) {
            EXPECT_EQ(ToBytes(c.cp, c.text), c.bytes);
        } else {
            EXPECT_EQ(ToBytes(c.cp, c.text, WC_NO_BEST_FIT_CHARS, &used), c.bytes);
            EXPECT_FALSE(used);
        }
    }
}

// A length of -1 means the input ends at its null, and that null is converted and counted: "abc"
// gives 4. An explicit 3 gives 3, and the call adds no terminator.
TEST_F(TextTest, MinusOneLengthsCountTheNull) {
    WCHAR wide[8];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 8), 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, wide, 8), 3);
    // Four units are needed and three offered, so the call fails with 0 instead of returning a
    // shortened text.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    char bytes[8];
    // U+00E9 takes two bytes in UTF-8 and the null one more, hence 3.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9", -1, nullptr, 0, nullptr, nullptr), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9", -1, bytes, 8, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(bytes), "\xc3\xa9");
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, bytes, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Bad arguments.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A length of zero is an error of its own, unlike -1, and so is an unknown code page such as
    // 12345.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Without flags, bad UTF-8 turns into U+FFFD; with MB_ERR_INVALID_CHARS the same bytes make the
// call fail. E6 97 is a valid start of a sequence and yields one replacement, whereas in ED A0 80
// the A0 may not follow ED, so every byte is replaced separately.
TEST_F(TextTest, Utf8InvalidInputWithAndWithoutTheErrorFlag) {
    struct Case {
        std::string bytes;
        std::u16string lenient;
    } cases[] = {
        {"a\xff" "b", u"a\ufffdb"},
        {"\xc3", u"\ufffd"},                  // cut short
        {"\xe6\x97" "x", u"\ufffdx"},         // one replacement for the valid prefix
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},  // an encoded surrogate
        {"\xc0\xaf", u"\ufffd\ufffd"},        // overlong
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.lenient);
        // The sizing call already checks the input, so the error appears with no output buffer at
        // all.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                      nullptr, 0),
                  0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    }
    // The literal is split so that the b is not read as another hex digit of the escape. The
    // string holds three units, the middle one a surrogate without its partner.
    const std::u16string lone(u"a\xd800" "b");
    EXPECT_EQ(ToBytes(CP_UTF8, lone), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 3, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    // UTF-8 takes no default character and reports none.
    BOOL used;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The refused flag gives ERROR_INVALID_FLAGS, while the refused pointers above give
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", 1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

// Code page 1252 has no U+0100. With WC_NO_BEST_FIT_CHARS it becomes "?" and used is set; without
// the flag it becomes a plain A and used stays FALSE, so a best fit is not reported. A surrogate
// pair counts as one character and gives a single "?".
TEST_F(TextTest, NoBestFitReportsTheDefaultCharacter) {
    struct Case {
        UINT cp;
        std::u16string text;
        DWORD flags;
        std::string bytes;
        bool used;
    } cases[] = {
        {1252, u"A\u0100", WC_NO_BEST_FIT_CHARS, "A?", true},
        {1252, u"A\u0100", 0, "AA", false},  // best fit: the base letter
        {1252, u"\u65e5", 0, "?", true},
        {1252, u"\U0001F600", WC_NO_BEST_FIT_CHARS, "?", true},
        {932, u"\u65e5\u00e9", WC_NO_BEST_FIT_CHARS, "\x93\xfa?", true},
        {1252, u"plain", WC_NO_BEST_FIT_CHARS, "plain", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Starts as the opposite of the expected value, so a call that leaves it untouched fails
        // the case.
        BOOL used = !c.used;
        EXPECT_EQ(ToBytes(c.cp, c.text, c.flags, &used), c.bytes);
        EXPECT_EQ(used != FALSE, c.used);
    }
    char out[4];
    BOOL used = FALSE;
    // A default character given by the caller replaces "?". The length is 1, so no null is written
    // and only out[0] may be looked at.
    EXPECT_EQ(WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, u"\u0100", 1, out, 4, "#", &used), 1);
    EXPECT_EQ(out[0], '#');
    EXPECT_TRUE(used);
}

// The cases sit on the edges of the ranges: for 932, 9F leads but A0 does not, and FC leads but FD
// does not. UTF-8 has no lead bytes in this sense, so even E6, which starts a three-byte sequence,
// gives false.
TEST_F(TextTest, LeadBytesAndAnsiCodePage) {
    struct Case {
        UINT cp;
        BYTE byte;
        bool lead;
    } cases[] = {
        {932, 0x81, true}, {932, 0x9f, true}, {932, 0xa0, false}, {932, 0xb1, false}, {932, 0xe0, true},
        {932, 0xfc, true}, {932, 0xfd, false}, {932, 0x41, false}, {936, 0x81, true},  {936, 0xfe, true},
        {949, 0xb0, true}, {950, 0xa4, true},  {950, 0x80, false}, {1252, 0x81, false}, {CP_UTF8, 0xe6, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDBCSLeadByteEx(c.cp, c.byte) != FALSE, c.lead) << c.cp << " " << int(c.byte);
    }
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_FALSE(IsDBCSLeadByte(0x82));
    // IsDBCSLeadByte, CP_ACP and CP_THREAD_ACP must all follow the switch: 82 was no lead byte
    // under 1252 and now begins the pair 82 A0.
    KwPlat::SetAnsiCodePage(932);
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x82));
    EXPECT_EQ(ToWide(CP_ACP, "\x82\xa0"), u"\u3042");
    EXPECT_EQ(ToWide(CP_THREAD_ACP, "\x82\xa0"), u"\u3042");
}

TEST_F(TextTest, WideStringHelpers) {
    EXPECT_EQ(lstrlenW(u"abc"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenA("abcd"), 4);
    WCHAR buf[8];
    EXPECT_EQ(lstrcpyW(buf, u"hello"), buf);
    EXPECT_EQ(std::u16string(buf), u"hello");
    // The count includes the null, so 6 leaves room for five characters.
    lstrcpynW(buf, u"truncate me", 6);
    EXPECT_EQ(std::u16string(buf), u"trunc");
    struct Case {
        // Expected signs follow linguistic order, not code units: "a" sorts before "B" although
        // 0x61 is greater than 0x42, and lower case sorts before upper case when only the case
        // differs.
        std::u16string a, b;
        int cmp, cmpi;
    } cases[] = {
        {u"abc", u"abc", 0, 0}, {u"abc", u"ABC", -1, 0}, {u"a", u"B", -1, -1},
        {u"b", u"A", 1, 1},     {u"ab", u"abc", -1, -1}, {u"\u00e9", u"\u00c9", -1, 0},
    };
    for (const auto& c : cases) {
        // Only the sign of a comparison is relied on, so results are reduced to -1, 0 or 1.
        auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
        EXPECT_EQ(sign(lstrcmpW(c.a.c_str(), c.b.c_str())), c.cmp);
        EXPECT_EQ(sign(lstrcmpiW(c.a.c_str(), c.b.c_str())), c.cmpi);
    }
}

}  // namespace
