// Lengths shown to the user as text. The settings hold lengths as whole numbers in small units;
// these functions turn one length into millimetres, inches or points with a chosen number of
// decimals. The perfect-binding summary, the saved-settings editor and the booklet's centre
// margin box share them, so a length reads the same everywhere.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Kwpf {

// Filled by the caller from one magnitude (a negative length is shown by the caller putting
// "-" in front of the text). Callers compute the inch field from the millimetre field as
// millimetres * 1,000,000 / 254,000 with a 64-bit product, cut off.
struct UnitValue {
    char decimalSeparator = '.';
    uint32_t millimeters = 0;  // thousandths of a millimetre
    uint32_t inches = 0;       // hundred-thousandths of an inch
    bool rounding = true;      // false: digits beyond the last shown decimal are cut off
};

// The unit kinds callers pass as aUnit.
enum : int {
    kUnitPlain = 0,       // the millimetre field as a plain number
    kUnitMillimeter = 1,
    kUnitInch = 2,
    kUnitPoint = 3,       // 1/72 inch
};

// The inch field for a length in thousandths of a millimetre: millimeters * 1,000,000 / 254,000
// with a 64-bit product, cut off; a length beyond the field's range gives its largest value.
uint32_t InchesFromMillimeters(uint32_t millimeters);

// The size of the caller's text buffer, terminating zero included.
constexpr size_t kUnitTextSize = 64;

// The length of the kind's field rounded half up at the last shown decimal (or read unchanged
// when the rounding flag is off), in the kind's small unit. A result beyond 32 bits (points of
// a length over 15 m, or the rounding of the largest values) gives the largest value. Throws std::runtime_error
// "Unknown aUnit(<n>).\n" for an unknown kind.
uint32_t RoundUnitValue(const UnitValue& value, int decimals, int aUnit);

// Writes the display text into text and returns true. Millimetres take 0 to 3 decimals, inches
// and points 0 to 5, the plain number 0 to 5. An unknown kind or a decimal count outside that
// range throws std::runtime_error and leaves text as it was.
bool FormatUnitValue(const UnitValue& value, char (&text)[kUnitTextSize], int decimals, int aUnit);

}  // namespace Kwpf
