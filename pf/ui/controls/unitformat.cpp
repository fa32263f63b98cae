#include "controls/unitformat.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

namespace Kwpf {

namespace {

constexpr uint64_t kMaxField = std::numeric_limits<uint32_t>::max();

struct UnitKind {
    uint32_t perWhole;  // small units in one whole unit
    int digits;         // digits of perWhole
    int maxDecimals;    // the decimals the kind holds
};

// Indexed by the unit kind. The plain number has no decimals of its own; it still takes up to
// five zero decimals.
constexpr UnitKind kKinds[] = {
    {1, 0, 5},
    {1000, 4, 3},
    {100000, 6, 5},
    {100000, 6, 5},
};
constexpr int kKindCount = static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0]));

[[noreturn]] void ThrowUnknownUnit(int aUnit)
{
    char text[48];
    std::snprintf(text, sizeof(text), "Unknown aUnit(%d).\n", aUnit);
    throw std::runtime_error(text);
}

[[noreturn]] void ThrowBadDecimals(int decimals, int aUnit)
{
    char text[64];
    std::snprintf(text, sizeof(text), "Unknown decimals(%d) of aUnit(%d).\n", decimals, aUnit);
    throw std::runtime_error(text);
}

uint64_t PowerOfTen(int exponent)
{
    uint64_t result = 1;
    for (int i = 0; i < exponent; ++i) result *= 10;
    return result;
}

uint32_t Saturate(uint64_t value)
{
    return static_cast<uint32_t>(value > kMaxField ? kMaxField : value);
}

}  // namespace

uint32_t InchesFromMillimeters(uint32_t millimeters)
{
    return Saturate(static_cast<uint64_t>(millimeters) * 1000000u / 254000u);
}

uint32_t RoundUnitValue(const UnitValue& value, int decimals, int aUnit)
{
    if (aUnit < 0 || aUnit >= kKindCount) ThrowUnknownUnit(aUnit);
    uint64_t field = 0;
    switch (aUnit) {
    case kUnitPlain:
    case kUnitMillimeter: field = value.millimeters; break;
    case kUnitInch: field = value.inches; break;
    case kUnitPoint: field = static_cast<uint64_t>(value.inches) * 72u; break;
    }
    if (!value.rounding) return Saturate(field);
    long long position = aUnit == kUnitPlain ? 0 : static_cast<long long>(kKinds[aUnit].digits) - decimals - 1;
    if (position > 0) {
        // A negative count of decimals would ask for a position past the field's digits.
        if (position > 10) position = 10;
        field += 5u * PowerOfTen(static_cast<int>(position) - 1);
    }
    return Saturate(field);
}

bool FormatUnitValue(const UnitValue& value, char (&text)[kUnitTextSize], int decimals, int aUnit)
{
    if (aUnit < 0 || aUnit >= kKindCount) ThrowUnknownUnit(aUnit);
    const UnitKind& kind = kKinds[aUnit];
    if (decimals < 0 || decimals > kind.maxDecimals) ThrowBadDecimals(decimals, aUnit);
    uint32_t rounded = RoundUnitValue(value, decimals, aUnit);
    // Unsigned: a whole part beyond INT_MAX (only the plain number reaches it) must not print
    // as a negative number.
    unsigned whole = rounded / kind.perWhole;
    if (decimals == 0) {
        std::snprintf(text, kUnitTextSize, "%u", whole);
    } else {
        unsigned part = 0;
        if (aUnit != kUnitPlain) {
            part = rounded % kind.perWhole;
            int shift = kind.digits - decimals - 1;
            if (shift > 0) part /= static_cast<unsigned>(PowerOfTen(shift));
        }
        if (std::snprintf(text, kUnitTextSize, "%u%c%0*u", whole, value.decimalSeparator, decimals, part) < 0) {
            text[0] = '\0';
        }
    }
    text[kUnitTextSize - 1] = '\0';
    return true;
}

}  // namespace Kwpf
