// The texts typed into number and length boxes: the first byte chooses the scale, the decimals,
// the units and the separator, the rest is the text (pairs of bytes as UTF-16 units). Whatever
// is typed, parsing gives a number or a refusal, never a wrapped value; an accepted length
// formats back to the same number; unit conversion keeps the sign and stays within int.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/ctlnumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int kScales[] = {1, 10, 100, 1000};
    const int scale = kScales[data[0] & 3];
    const int decimals = (data[0] >> 2) & 3;
    const int units = ((data[0] >> 4) & 3) % 3;
    const std::u16string separator = (data[0] & 0x40) ? u"," : u".";
    const bool extra = (data[0] & 0x80) != 0;
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

    int whole = 12345;
    if (Kwpf::ParseIntegerText(text, whole)) {
        // Only an optional '-' and digits are numbers, and "-0" is not one.
        if (text == u"-0" || text.empty()) std::abort();
    } else if (whole != 12345) {
        std::abort();  // a refused text leaves the number alone
    }

    int value = 12345;
    if (Kwpf::ParseDecimalText(text, value, scale, decimals, separator, extra)) {
        // A number written with all the digits of its scale reads back the same.
        int digits = 0;
        for (int s = scale; s >= 10; s /= 10) ++digits;
        if (digits <= 3) {
            const std::u16string shown = Kwpf::FormatDecimalText(value, scale, digits, separator, false);
            int again = 0;
            if (!Kwpf::ParseDecimalText(shown, again, scale, digits, separator, false) || again != value) std::abort();
        }
        const int display = Kwpf::MillimetreToUnits(value, units);
        const int stored = Kwpf::UnitsToMillimetre(value, units);
        if ((value > 0 && (display < 0 || stored < 0)) || (value < 0 && (display > 0 || stored > 0))) std::abort();
    } else if (value != 12345) {
        std::abort();
    }
    // Formatting any value with any decimals stays short.
    if (Kwpf::FormatDecimalText(value, scale, decimals, separator, true).size() > 16) std::abort();
    return 0;
}
