// The texts of number and length boxes and of their titles: fixed-point parsing and formatting,
// the unit conversions, the safe use of description texts as formats, and the small text helpers
// of edit boxes.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "controls/ctledit.h"
#include "controls/ctlnumber.h"

namespace {

TEST(DecimalText, ParsesOrRefuses) {
    struct Row {
        const char16_t* text;
        int scale;
        int decimals;
        const char16_t* separator;
        bool extra;
        bool accepted;
        int value;
    };
    const Row rows[] = {
        {u"12,5", 10, 1, u",", false, true, 125},
        {u"12,55", 10, 1, u",", false, false, 0},   // more decimals than shown
        {u"12,55", 10, 1, u",", true, true, 125},   // ... unless asked for: cut to the scale
        {u",5", 10, 1, u",", false, false, 0},      // the separator first
        {u"1,2,3", 100, 2, u",", false, false, 0},  // a second separator
        {u"-0,5", 10, 1, u",", false, true, -5},
        {u"12", 10, 1, u",", false, true, 120},
        {u"12,", 10, 1, u",", false, true, 120},
        {u"8.27", 100, 2, u".", false, true, 827},
        {u"0.010", 1000, 3, u".", false, true, 10},
        {u"1.5", 100, 2, u".", false, true, 150},   // padded to the digits of the scale
        {u"214748364.8", 10, 1, u".", false, false, 0},  // beyond int: refused, not wrapped
        {u"99999999999999999999", 1, 0, u".", false, false, 0},
        // Seventeen digits times the scale go beyond 64 bits: refused, never wrapped to a small
        // number (18446744073709552 x 1000 wraps to 384).
        {u"18446744073709552", 1000, 3, u".", false, false, 0},
        {u"-18446744073709552", 1000, 3, u".", false, false, 0},
        {u"18446744073709552.001", 1000, 3, u".", false, false, 0},
        {u"100000000000000000", 100, 2, u".", false, false, 0},
        {u"2147483648", 1, 0, u".", false, false, 0},      // one above int
        {u"-2147483648", 1, 0, u".", false, true, INT_MIN},  // int's own end is a number
        {u"1a", 10, 1, u".", false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(&row - rows);
        int value = 4242;
        EXPECT_EQ(Kwpf::ParseDecimalText(row.text, value, row.scale, row.decimals, row.separator, row.extra), row.accepted);
        EXPECT_EQ(value, row.accepted ? row.value : 4242);
    }
}

TEST(DecimalText, FormatsTruncatingTowardZero) {
    EXPECT_EQ(Kwpf::FormatDecimalText(125, 10, 1, u",", false), u"12,5");
    EXPECT_EQ(Kwpf::FormatDecimalText(-5, 10, 1, u",", false), u"-0,5");
    EXPECT_EQ(Kwpf::FormatDecimalText(1200, 100, 2, u".", true), u"12") << "a zero fraction dropped";
    EXPECT_EQ(Kwpf::FormatDecimalText(1200, 100, 2, u".", false), u"12.00");
    EXPECT_EQ(Kwpf::FormatDecimalText(10, 1000, 3, u".", false), u"0.010");
    EXPECT_EQ(Kwpf::FormatDecimalText(1235, 10, 0, u".", false), u"123") << "without rounding";
    EXPECT_EQ(Kwpf::FormatDecimalText(INT_MIN, 10, 1, u".", false), u"-214748364.8");
}

TEST(DecimalText, UnitConversionsOfTheWorkedExamples) {
    EXPECT_EQ(Kwpf::MillimetreToUnits(2100, Kwpf::kUnitsInch), 827);   // 210.0 mm is 8.27 in
    EXPECT_EQ(Kwpf::UnitsToMillimetre(827, Kwpf::kUnitsInch), 2101);
    EXPECT_EQ(Kwpf::MillimetreToUnits(100, Kwpf::kUnitsPoint), 28);    // 10.0 mm is 28 pt
    EXPECT_EQ(Kwpf::MillimetreToUnits(-100, Kwpf::kUnitsPoint), -28);  // the sign is kept
    EXPECT_EQ(Kwpf::MillimetreToUnits(1234, Kwpf::kUnitsMillimetre), 1234);
    EXPECT_EQ(Kwpf::MillimetreToUnits(INT_MAX, Kwpf::kUnitsPoint), 608735522) << "no overflow";
    EXPECT_EQ(Kwpf::UnitsToMillimetre(INT_MAX, Kwpf::kUnitsPoint), INT_MAX) << "held at the end";
}

TEST(TitleFormats, OnlyStringAndNumberInsertsInOrder) {
    EXPECT_EQ(Kwpf::FormatTextSafe(u"(%s to %s %s)", {u"0.0", u"431.8", u"mm"}, 128), u"(0.0 to 431.8 mm)");
    EXPECT_EQ(Kwpf::FormatTextSafe(u"%s%s%s%s%d%n%x%%", {u"a"}, 128), u"a%n%x%") << "missing inserts stay empty";
    EXPECT_EQ(Kwpf::FormatTextSafe(std::u16string(300, u'x'), {}, 256).size(), 255u);
    // A cut never leaves half a surrogate pair.
    const std::u16string pairs = u"a\U0001F600\U0001F600";
    EXPECT_EQ(Kwpf::FormatTextSafe(pairs, {}, 4), u"a\U0001F600");
    EXPECT_EQ(Kwpf::FormatTextSafe(pairs, {}, 3), u"a");
    EXPECT_EQ(Kwpf::FormatString256(u"&Width %s:", u"(1 to 2 mm)"), u"&Width (1 to 2 mm):");
}

TEST(EditTextHelpers, LineBreaksAndWhiteSpace) {
    EXPECT_EQ(Kwpf::ToCrLf(u"one line"), u"one line");
    EXPECT_EQ(Kwpf::ToCrLf(u"A4\nPlain"), u"A4\r\nPlain");
    EXPECT_FALSE(Kwpf::IsAllWhiteSpace(u""));
    EXPECT_TRUE(Kwpf::IsAllWhiteSpace(u" \t\r\n\v\f"));
    EXPECT_FALSE(Kwpf::IsAllWhiteSpace(u" x "));
}

TEST(IntegerText, WholeNumbersOnly) {
    int value = 9;
    EXPECT_TRUE(Kwpf::ParseIntegerText(u"007", value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(Kwpf::ParseIntegerText(u"-2147483648", value));
    EXPECT_EQ(value, INT_MIN);
    for (const char16_t* refused : {u"", u"-", u"-0", u"+5", u"5a", u"2147483648", u"1 0"}) {
        value = 9;
        EXPECT_FALSE(Kwpf::ParseIntegerText(refused, value));
        EXPECT_EQ(value, 9);
    }
}

}  // namespace
