// The debugger trace: a line formatted from UTF-16 text with the wide conversions of the platform,
// bounded at 260 characters, written to the debugger output whole or cut, and its answer.
#include "base/debugtrace.h"

#include <gtest/gtest.h>
#include <kwplat/control.h>

#include <cstdint>
#include <string>

namespace {

class DebugTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        KwPlat::CaptureDebugOutput(true);
        KwPlat::TakeDebugOutput();
    }
    void TearDown() override {
        KwPlat::CaptureDebugOutput(false);
        KwPlat::TakeDebugOutput();
    }
};

TEST_F(DebugTraceTest, FormatsTheWideConversions) {
    const char16_t face[] = u"Mincho \u660e\u671d";
    const struct {
        bool result;
        std::u16string line;
    } cases[] = {
        {Kwpf::DebugTraceW(u"Fail to access Vrex Devmode from QRZ. a_wFuncID = %04x\n", 0x11Fu),
         u"Fail to access Vrex Devmode from QRZ. a_wFuncID = 011f\n"},
        {Kwpf::DebugTraceW(u"%d|%5d|%-5d|%+d|%u|%X|%#x|%o", -42, 7, 7, 3, 4000000000u, 0xBEEFu, 255u, 8u),
         u"-42|    7|7    |+3|4000000000|BEEF|0xff|10"},
        // The platform's LONG is 32 bits under "l"; 64-bit numbers take "ll" or "I64".
        {Kwpf::DebugTraceW(u"%ld %lld %I64u %zu", int32_t{-5}, -1234567890123LL, 18446744073709551615ULL,
                           size_t{12}),
         u"-5 -1234567890123 18446744073709551615 12"},
        {Kwpf::DebugTraceW(u"%*d|%.3d|%.1f|%e", 4, 9, 5, 2.5, 1000.0), u"   9|005|2.5|1.000000e+03"},
        // Texts: UTF-16 under s and ls, 8-bit under hs and S; a precision takes units, a width pads.
        {Kwpf::DebugTraceW(u"[%s][%ls][%hs][%S][%.3s][%8s][%-4hs]", face, u"w", "narrow", "Cap", u"abcdef", u"r",
                           "l"),
         std::u16string(u"[") + face + u"][w][narrow][Cap][abc][       r][l   ]"},
        {Kwpf::DebugTraceW(u"%c%c%hc%%", u'\u00e9', u'x', 'y'), u"\u00e9xy%"},
        {Kwpf::DebugTraceW(u"%s and %hs", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
         u"(null) and (null)"},
    };
    const std::u16string written = KwPlat::TakeDebugOutput();
    std::u16string expected;
    for (const auto& c : cases) {
        EXPECT_TRUE(c.result) << std::string(c.line.begin(), c.line.end());
        expected += c.line;
    }
    EXPECT_EQ(written, expected);
}

TEST_F(DebugTraceTest, TheLineIsBoundAt260Characters) {
    const std::u16string exact(Kwpf::kDebugTraceMaxChars, u'a');
    EXPECT_TRUE(Kwpf::DebugTraceW(u"%s", exact.c_str()));
    EXPECT_EQ(KwPlat::TakeDebugOutput(), exact);

    // One more character: the line is cut at the bound, still written, and the answer says so.
    const std::u16string longer = exact + u"b";
    EXPECT_FALSE(Kwpf::DebugTraceW(u"%s", longer.c_str()));
    EXPECT_EQ(KwPlat::TakeDebugOutput(), exact);
    EXPECT_FALSE(Kwpf::DebugTraceW(u"%s%d", exact.c_str(), 1));
    EXPECT_EQ(KwPlat::TakeDebugOutput(), exact);
    // A width far beyond the bound, from the format or from the arguments, is cut the same way.
    EXPECT_FALSE(Kwpf::DebugTraceW(u"%100000d", 1));
    EXPECT_EQ(KwPlat::TakeDebugOutput(), std::u16string(Kwpf::kDebugTraceMaxChars, u' '));
    EXPECT_FALSE(Kwpf::DebugTraceW(u"%*s|", 2147483647, u"x"));
    EXPECT_EQ(KwPlat::TakeDebugOutput(), std::u16string(Kwpf::kDebugTraceMaxChars, u' '));

    // A character of two units that the bound would split is left out whole.
    const std::u16string split = std::u16string(Kwpf::kDebugTraceMaxChars - 1, u'a') + u"\U0001F600";
    EXPECT_FALSE(Kwpf::DebugTraceW(u"%s", split.c_str()));
    EXPECT_EQ(KwPlat::TakeDebugOutput(), std::u16string(Kwpf::kDebugTraceMaxChars - 1, u'a'));
}

TEST_F(DebugTraceTest, ARefusedFormatAnswersFalse) {
    EXPECT_FALSE(Kwpf::DebugTraceW(nullptr));
    EXPECT_EQ(KwPlat::TakeDebugOutput(), u"");
    // The trace writes nothing through its arguments; the text before the refused conversion
    // still goes out.
    int count = 0;
    EXPECT_FALSE(Kwpf::DebugTraceW(u"before %n after", &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(KwPlat::TakeDebugOutput(), u"before ");
    EXPECT_FALSE(Kwpf::DebugTraceW(u"%q"));
    EXPECT_FALSE(Kwpf::DebugTraceW(u"trailing %"));
    EXPECT_EQ(KwPlat::TakeDebugOutput(), u"trailing ");
}

TEST_F(DebugTraceTest, NothingIsKeptWhileNoOneCaptures) {
    KwPlat::CaptureDebugOutput(false);
    EXPECT_TRUE(Kwpf::DebugTraceW(u"unseen"));
    KwPlat::CaptureDebugOutput(true);
    EXPECT_EQ(KwPlat::TakeDebugOutput(), u"");
}

}  // namespace
