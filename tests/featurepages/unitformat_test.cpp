// Lengths turned into display text: units, decimals, rounding and cutting, carries, and the
// refusals that keep the caller's buffer untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "controls/unitformat.h"

namespace Kwpf {
namespace {

// Pins down how stored lengths become display text. Length builds a UnitValue whose millimetre
// field counts thousandths of a millimetre and whose inch field counts hundred-thousandths of an
// inch, and Format passes it to FormatUnitValue with a prefilled buffer. RoundUnitValue is also
// tested by itself, as the number from which the shown digits can be cut. The remaining tests
// cover results too large for 32 bits and refusals, which throw and must leave the buffer as it
// was.
UnitValue Length(uint32_t millimeters, uint32_t inches, bool rounding = true, char separator = '.')
{
    UnitValue value;
    value.decimalSeparator = separator;
    value.millimeters = millimeters;
    value.inches = inches;
    value.rounding = rounding;
    return value;
}

std::string Format(const UnitValue& value, int decimals, int unit)
{
    char text[kUnitTextSize];
    // The fill leaves no zero byte behind, so the end of the string has to come from
    // FormatUnitValue itself.
    std::memset(text, 'x', sizeof(text));
    EXPECT_TRUE(FormatUnitValue(value, text, decimals, unit));
    return text;
}

struct FormatCase {
    // A row fills just the field its unit reads: points are computed from the inch field, plain
    // numbers are taken from the millimetre field.
    uint32_t millimeters;
    uint32_t inches;
    bool rounding;
    int decimals;
    int unit;
    const char* text;
};

TEST(UnitFormat, TextOverKindsDecimalsAndRounding)
{
    const FormatCase cases[] = {
        {12345, 0, true, 1, kUnitMillimeter, "12.3"},
        {12345, 0, true, 2, kUnitMillimeter, "12.35"},
        {12345, 0, true, 3, kUnitMillimeter, "12.345"},
        {12345, 0, true, 0, kUnitMillimeter, "12"},
        {12500, 0, true, 0, kUnitMillimeter, "13"},
        {12960, 0, true, 1, kUnitMillimeter, "13.0"},  // carry into the whole part
        {12399, 0, false, 1, kUnitMillimeter, "12.3"},  // cut off, not rounded
        {12999, 0, false, 0, kUnitMillimeter, "12"},
        {0, 0, true, 0, kUnitMillimeter, "0"},
        {0, 0, true, 2, kUnitMillimeter, "0.00"},
        {5, 0, true, 2, kUnitMillimeter, "0.01"},  // half up at the last decimal
        {4, 0, true, 2, kUnitMillimeter, "0.00"},
        {1005, 0, true, 2, kUnitMillimeter, "1.01"},  // leading zero of the decimals kept
        {0, 123456, true, 2, kUnitInch, "1.23"},
        {0, 123456, true, 3, kUnitInch, "1.235"},
        {0, 123456, true, 5, kUnitInch, "1.23456"},
        {0, 99996, true, 4, kUnitInch, "1.0000"},  // carry through every decimal
        {0, 99996, false, 4, kUnitInch, "0.9999"},
        {0, 100000, true, 0, kUnitPoint, "72"},
        {0, 100000, true, 2, kUnitPoint, "72.00"},
        {0, 50000, true, 1, kUnitPoint, "36.0"},
        {0, 1389, true, 1, kUnitPoint, "1.0"},  // 1389e-5 in * 72 = 1.00008 pt
        {4321, 0, true, 2, kUnitPlain, "4321.00"},  // the stored number, zero decimals
        {4321, 0, true, 0, kUnitPlain, "4321"},
        {4321, 0, true, 5, kUnitPlain, "4321.00000"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Format(Length(c.millimeters, c.inches, c.rounding), c.decimals, c.unit), c.text);
    }
}

TEST(UnitFormat, SeparatorIsTheCallers)
{
    EXPECT_EQ(Format(Length(12345, 0, true, ','), 2, kUnitMillimeter), "12,35");
    // Without decimals no separator is written either.
    EXPECT_EQ(Format(Length(12345, 0, true, ','), 0, kUnitMillimeter), "12");
}

struct RoundCase {
    uint32_t millimeters;
    uint32_t inches;
    bool rounding;
    int decimals;
    int unit;
    uint32_t result;
};

TEST(UnitFormat, RoundingAddsHalfOfTheLastShownDecimal)
{
    // Half of the last shown decimal is added, but nothing is cut yet: 12345 with one decimal
    // gains 50 and gives 12395, which shows as 12.3. With all three decimals there is no half left
    // to add. Points are scaled first, 100000 * 72 = 7200000, and then gain 50000.
    const RoundCase cases[] = {
        {12345, 0, true, 1, kUnitMillimeter, 12395},
        {12345, 0, true, 2, kUnitMillimeter, 12350},
        {12345, 0, true, 3, kUnitMillimeter, 12345},
        {12345, 0, true, 0, kUnitMillimeter, 12845},
        {0, 123456, true, 2, kUnitInch, 123956},
        {0, 100000, true, 0, kUnitPoint, 7250000},
        {0, 100000, false, 0, kUnitPoint, 7200000},
        {77, 0, true, 3, kUnitPlain, 77},
        {12345, 0, false, 1, kUnitMillimeter, 12345},
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(RoundUnitValue(Length(c.millimeters, c.inches, c.rounding), c.decimals, c.unit), c.result)
            << c.millimeters << " " << c.inches << " " << c.decimals << " " << c.unit;
    }
}

TEST(UnitFormat, LargeLengthsDoNotWrap)
{
    const uint32_t max = 0xFFFFFFFFu;
    // Points of a length over 15 m and the rounding of the largest field stay at the top.
    EXPECT_EQ(RoundUnitValue(Length(0, 60000000), 0, kUnitPoint), max);
    EXPECT_EQ(RoundUnitValue(Length(max, 0), 0, kUnitMillimeter), max);
    EXPECT_EQ(Format(Length(max, 0), 0, kUnitPlain), "4294967295");
    // Adding 5 for the second decimal would pass the 32-bit top, so the value stays at 4294967295
    // and the text ends in .29, where unlimited half-up rounding would give .30.
    EXPECT_EQ(Format(Length(max, 0), 2, kUnitMillimeter), "4294967.29");
    EXPECT_EQ(InchesFromMillimeters(25400), 100000u);
    EXPECT_EQ(InchesFromMillimeters(12345), 48602u);  // 48602.36, cut off
    EXPECT_EQ(InchesFromMillimeters(max), max);  // 1.69e10 does not fit: the largest value
    // The exact quotient is 4291338582.67, just under the 32-bit limit, so it is cut off and not
    // replaced by the largest value.
    EXPECT_EQ(InchesFromMillimeters(1090000000u), 4291338582u);
}

struct RefusedCase {
    int decimals;
    int unit;
    const char* message;  // empty: any message
};

TEST(UnitFormat, UnknownKindsAndDecimalCountsAreRefusedWithoutWriting)
{
    // The text test accepts three decimals for millimetres and five for inches and plain numbers,
    // so 4 and 6 are the first counts beyond those.
    const RefusedCase cases[] = {
        {0, 4, "Unknown aUnit(4).\n"},
        {2, -1, "Unknown aUnit(-1).\n"},
        {4, kUnitMillimeter, ""},
        {6, kUnitInch, ""},
        {6, kUnitPoint, ""},
        {6, kUnitPlain, ""},
        {-1, kUnitMillimeter, ""},
        {-2147483647 - 1, kUnitInch, ""},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.decimals) + " " + std::to_string(c.unit));
        char text[kUnitTextSize];
        std::memset(text, 'x', sizeof(text));
        // Caught by hand and not with EXPECT_THROW, because the message has to be compared as
        // well.
        try {
            FormatUnitValue(Length(12345, 48602), text, c.decimals, c.unit);
            ADD_FAILURE() << "not refused";
        } catch (const std::exception& e) {
            if (*c.message) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
        // Checked to the last byte, so a partly written text or a lone terminator would also fail.
        for (char ch : text) EXPECT_EQ(ch, 'x');
    }
    // RoundUnitValue refuses an unknown unit when it is called directly, too.
    EXPECT_THROW(RoundUnitValue(Length(1, 1), 0, 4), std::exception);
}

TEST(UnitFormat, TextAlwaysEndsInsideTheBuffer)
{
    // Only the terminating zero and the text are written; the longest text is far below the size.
    char text[kUnitTextSize];
    std::memset(text, 'x', sizeof(text));
    // Ten digits, the separator and five zero decimals make 16 characters before the terminator.
    FormatUnitValue(Length(0xFFFFFFFFu, 0), text, 5, kUnitPlain);
    EXPECT_STREQ(text, "4294967295.00000");
    EXPECT_EQ(text[kUnitTextSize - 1], '\0');
}

}  // namespace
}  // namespace Kwpf
