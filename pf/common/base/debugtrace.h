// The debugger trace: one formatted line of UTF-16 text for an attached debugger, bounded so that
// a long argument never makes the line unbounded.
#pragma once
#include <cstdarg>
#include <cstddef>

namespace Kwpf {

// The most characters (UTF-16 units) one trace line holds.
constexpr size_t kDebugTraceMaxChars = 260;

// Formats the line as the wide printf family of the platform does and writes it to the debugger
// output. Conversions: d i u o x X with the flags "-+ 0#", a width and a precision ("*" taken from
// the arguments), and the sizes hh h (as int), l (32 bits, as the platform's LONG), ll and I64 (64
// bits), z (size_t); e E f g G (double); c (a UTF-16 unit), hc (an 8-bit character); s and ls (a
// UTF-16 text), hs and S (an 8-bit text in the ANSI code page), a null text written as "(null)";
// p; "%%". Longer output is cut at kDebugTraceMaxChars. False when the format is null or names a
// conversion not listed (the text made before it is still written) or when the line was cut (the
// cut line is written).
bool DebugTraceW(const char16_t* format, ...);
bool DebugTraceVW(const char16_t* format, va_list arguments);

}  // namespace Kwpf
