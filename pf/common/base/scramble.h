// The scrambled Base64 form in which secret texts (passwords, access codes) are stored and
// sent: the bytes XORed with a repeating 4-byte key, then standard Base64.
#pragma once
#include <windows.h>

#include <array>
#include <string>

namespace Kwpf {

// Result codes of the byte routines.
enum {
    kScrambleOk = 0,
    kScrambleNullArgument = -1,
    kScrambleBadLength = -2,     // input length or output capacity below 1
    kScrambleOutputTooSmall = -3,
};

// The scrambling key, read each time from the REG_BINARY value "ScrambleKey" (exactly 4 bytes)
// of HKEY_LOCAL_MACHINE\SOFTWARE\KWPF; when that value is absent or of another type or size,
// the built-in default 5A C3 1E 87. Both plug-ins read it here and nowhere else, so what one
// scrambles the other unscrambles.
std::array<BYTE, 4> GetScrambleKey();

// XORs each byte with the key byte at (position mod 4). Its own inverse; the output may be the
// input. On -3, *written holds the bytes written so far.
int ScrambleBytes(const BYTE* input, int count, BYTE* output, int* written, int capacity);

// Standard Base64 with "=" padding, no line breaks, no NUL. Needs 4 * ((count + 2) / 3).
int Base64Encode(const BYTE* input, int count, char* output, int* written, int capacity);

// Needs 3 * ((count + 3) / 4). Whitespace (9 to 13 and blank) is skipped anywhere. Stops at a
// NUL, at the end of the counted input, at "=" in the third or fourth place of a group, and at
// any other character outside the Base64 alphabet; nothing beyond the counted input is read.
// A last group of two characters without padding gives no byte, one of three gives one byte.
int Base64Decode(const char* input, int count, BYTE* output, int* written, int capacity);

bool IsBase64Whitespace(char c);

// Scrambles the text up to its first NUL and encodes it; empty on failure or empty input.
std::string ScrambleToBase64(const std::string& text);
// Decodes and unscrambles; the result ends at the first NUL of the bytes. Empty on failure,
// on empty input and when nothing decodes.
std::string UnscrambleFromBase64(const std::string& text);

}  // namespace Kwpf
