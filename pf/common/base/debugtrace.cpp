#include "base/debugtrace.h"

#include <windows.h>
#include <win/thread.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/strutil.h"

namespace Kwpf {

namespace {

// One conversion as the format spells it.
struct Conversion {
    std::string flags;
    int width = -1;  // none
    int precision = -1;  // none
    enum class Size { Default, Char, Short, Long, LongLong, SizeT } size = Size::Default;
    bool narrowText = false;  // "h" before c or s
    char16_t kind = 0;
};

bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'0' || c == u'#'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a run of digits; false when the number would not fit an int.
bool ReadNumber(const char16_t*& at, int* value) {
    int64_t number = 0;
    while (IsDigit(*at)) {
        number = number * 10 + (*at++ - u'0');
        if (number > INT32_MAX) return false;
    }
    *value = static_cast<int>(number);
    return true;
}

// Reads flags, width, precision and size after the "%"; `at` ends on the conversion letter.
bool ReadConversion(const char16_t*& at, va_list& arguments, Conversion& conversion) {
    while (IsFlag(*at)) conversion.flags += static_cast<char>(*at++);
    if (*at == u'*') {
        ++at;
        conversion.width = va_arg(arguments, int);
        if (conversion.width < 0) {  // a negative width from the arguments aligns left
            conversion.flags += '-';
            conversion.width = conversion.width == INT32_MIN ? INT32_MAX : -conversion.width;
        }
    } else if (IsDigit(*at) && !ReadNumber(at, &conversion.width)) {
        return false;
    }
    if (*at == u'.') {
        ++at;
        if (*at == u'*') {
            ++at;
            conversion.precision = va_arg(arguments, int);
            if (conversion.precision < 0) conversion.precision = -1;  // as if none was given
        } else {
            conversion.precision = 0;
            if (!ReadNumber(at, &conversion.precision)) return false;
        }
    }
    using Size = Conversion::Size;
    if (at[0] == u'h' && at[1] == u'h') {
        conversion.size = Size::Char;
        at += 2;
    } else if (at[0] == u'h') {
        conversion.size = Size::Short;
        conversion.narrowText = true;
        ++at;
    } else if (at[0] == u'l' && at[1] == u'l') {
        conversion.size = Size::LongLong;
        at += 2;
    } else if (at[0] == u'l' || at[0] == u'w') {
        conversion.size = Size::Long;
        ++at;
    } else if (at[0] == u'I' && at[1] == u'6' && at[2] == u'4') {
        conversion.size = Size::LongLong;
        at += 3;
    } else if (at[0] == u'z') {
        conversion.size = Size::SizeT;
        ++at;
    }
    conversion.kind = *at;
    return conversion.kind != 0;
}

// A width and precision applied to text: at most `precision` units, padded with blanks to the width.
void AppendText(std::u16string& out, const std::u16string& text, const Conversion& conversion) {
    std::u16string shown =
        conversion.precision >= 0 && text.size() > static_cast<size_t>(conversion.precision)
            ? text.substr(0, static_cast<size_t>(conversion.precision))
            : text;
    const size_t width = conversion.width > 0 ? static_cast<size_t>(conversion.width) : 0;
    // The padding never needs to reach past the bound: the line is cut there anyway.
    const size_t padding = shown.size() < width ? std::min(width - shown.size(), kDebugTraceMaxChars + 1) : 0;
    if (conversion.flags.find('-') != std::string::npos) {
        out += shown;
        out.append(padding, u' ');
    } else {
        out.append(padding, u' ');
        out += shown;
    }
}

// A number or pointer through the C library with the same flags, width and precision.
template <typename Value>
bool AppendNumber(std::u16string& out, const Conversion& conversion, const char* size, Value value) {
    // Widths beyond the bound are cut to it: the text would be cut there.
    const int width = std::min<int>(conversion.width, static_cast<int>(kDebugTraceMaxChars) + 1);
    const int precision = std::min<int>(conversion.precision, static_cast<int>(kDebugTraceMaxChars) + 1);
    // Built a piece at a time: GCC's optimiser reports a false overlap for a literal added to a
    // string.
    std::string pattern(1, '%');
    pattern += conversion.flags;
    if (width >= 0) pattern += std::to_string(width);
    if (precision >= 0) {
        pattern += '.';
        pattern += std::to_string(precision);
    }
    pattern += size;
    pattern += static_cast<char>(conversion.kind);
    char text[kDebugTraceMaxChars * 2 + 64];
    const int written = std::snprintf(text, sizeof text, pattern.c_str(), value);
    if (written < 0) return false;
    const size_t length = std::min(static_cast<size_t>(written), sizeof text - 1);
    out.append(text, text + length);
    return true;
}

bool AppendInteger(std::u16string& out, const Conversion& conversion, va_list& arguments) {
    using Size = Conversion::Size;
    const bool isSigned = conversion.kind == u'd' || conversion.kind == u'i';
    switch (conversion.size) {
    case Size::LongLong:
        return isSigned ? AppendNumber(out, conversion, "ll", va_arg(arguments, long long))
                        : AppendNumber(out, conversion, "ll", va_arg(arguments, unsigned long long));
    case Size::SizeT:
        return AppendNumber(out, conversion, "z", va_arg(arguments, size_t));
    case Size::Char:
        return isSigned ? AppendNumber(out, conversion, "hh", va_arg(arguments, int))
                        : AppendNumber(out, conversion, "hh", va_arg(arguments, unsigned int));
    case Size::Short:
        return isSigned ? AppendNumber(out, conversion, "h", va_arg(arguments, int))
                        : AppendNumber(out, conversion, "h", va_arg(arguments, unsigned int));
    default:  // plain and "l": 32 bits
        return isSigned ? AppendNumber(out, conversion, "", va_arg(arguments, int32_t))
                        : AppendNumber(out, conversion, "", va_arg(arguments, uint32_t));
    }
}

// Appends one conversion; false when the format names one not provided for.
bool AppendConversion(std::u16string& out, const Conversion& conversion, va_list& arguments) {
    switch (conversion.kind) {
    case u'd':
    case u'i':
    case u'u':
    case u'o':
    case u'x':
    case u'X':
        return AppendInteger(out, conversion, arguments);
    case u'e':
    case u'E':
    case u'f':
    case u'g':
    case u'G':
        return AppendNumber(out, conversion, "", va_arg(arguments, double));
    case u'p':
        return AppendNumber(out, conversion, "", va_arg(arguments, void*));
    case u'c': {
        const int unit = va_arg(arguments, int);
        const std::u16string text = conversion.narrowText
                                        ? AnsiToWString(std::string(1, static_cast<char>(unit)))
                                        : std::u16string(1, static_cast<char16_t>(unit));
        AppendText(out, text, Conversion{conversion.flags, conversion.width, -1, conversion.size, false, u'c'});
        return true;
    }
    case u's':
    case u'S': {
        const bool narrow = conversion.narrowText || conversion.kind == u'S';
        std::u16string text;
        if (narrow) {
            const char* value = va_arg(arguments, const char*);
            text = value ? AnsiToWString(value) : u"(null)";
        } else {
            const char16_t* value = va_arg(arguments, const char16_t*);
            text = value ? std::u16string(value) : u"(null)";
        }
        AppendText(out, text, conversion);
        return true;
    }
    default:  // "%n" among them: the trace writes nothing through its arguments
        return false;
    }
}

// The line in `out`; false when the format was refused part way.
bool Format(const char16_t* format, va_list& arguments, std::u16string& out) {
    for (const char16_t* at = format; *at; ++at) {
        if (out.size() > kDebugTraceMaxChars) return true;  // already past the bound
        if (*at != u'%') {
            out += *at;
            continue;
        }
        ++at;
        if (*at == u'%') {
            out += u'%';
            continue;
        }
        Conversion conversion;
        if (!ReadConversion(at, arguments, conversion) || !AppendConversion(out, conversion, arguments)) return false;
    }
    return true;
}

}  // namespace

bool DebugTraceVW(const char16_t* format, va_list arguments) {
    if (!format) return false;
    std::u16string line;
    va_list copy;
    va_copy(copy, arguments);
    const bool formatted = Format(format, copy, line);
    va_end(copy);
    const bool cut = line.size() > kDebugTraceMaxChars;
    if (cut) {
        line.resize(kDebugTraceMaxChars);
        // A character of two units is not split: its first half alone would be no character.
        if (line.back() >= 0xD800 && line.back() <= 0xDBFF) line.pop_back();
    }
    OutputDebugStringW(line.c_str());
    return formatted && !cut;
}

bool DebugTraceW(const char16_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool result = DebugTraceVW(format, arguments);
    va_end(arguments);
    return result;
}

}  // namespace Kwpf
