// String, number and text-form helpers shared by both plug-ins.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Kwpf {

// Code-page conversions. The source is read up to its first NUL; failure gives an empty string.
std::u16string MultiByteToWString(const std::string& text, UINT codePage);
std::string WStringToMultiByte(const std::u16string& text, UINT codePage);
std::u16string Utf8ToWString(const std::string& text);
std::string WStringToUtf8(const std::u16string& text);
std::u16string AnsiToWString(const std::string& text);
std::string WStringToAnsi(const std::u16string& text);
std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);

// Converts a NUL-terminated text into a new wide buffer that the caller frees with delete[].
// Returns the wide characters written, the NUL included; 0 and a null buffer on failure.
int AllocWideFromMultiByte(const char* text, WCHAR** wide, UINT codePage);

// Drops mnemonic marks: "(&X)" groups and single ampersands; "&&" becomes "&".
std::u16string StripAccelerators(const std::u16string& text);
// Drops every line feed; carriage returns stay.
std::u16string RemoveLineFeeds(const std::u16string& text);

// Strict number parsing: no blanks, no "+", nothing trailing. On failure the output keeps its
// value. A null text reads as 0. A null output pointer fails.
bool ParseUnsignedDecimalA(const char* text, uint32_t* value);
bool ParseSignedDecimalA(const char* text, int32_t* value);
// A decimal number, with or without fraction and exponent; infinities, NaN and numbers beyond
// the range of a double are refused, as a stored one would reach the device as garbage.
bool ParseFiniteRealA(const char* text, double* value);
// Up to eight hexadecimal digits without prefix.
bool ParseHexA(const char* text, uint32_t* value);
// "0x"/"0X" followed by hexadecimal digits, else decimal.
bool ParseUnsignedA(const char* text, uint32_t* value);
// strtol rules (blanks and a sign accepted, stops at the first non-digit), base 16 after a
// leading "0x"/"0X"; out-of-range values clamp to the 32-bit limits.
int32_t StringToLongA(std::string text);
std::string IntToStringA(int32_t value);
std::string ToUpperAsciiA(const std::string& text);

bool GetCurrentUserName(std::u16string& name);

// Each UTF-16 code unit as four lower-case hexadecimal digits, and back. Decoding a length
// that is not a multiple of four gives an empty string; decoding stops at the first character
// that is not a hexadecimal digit; a group of value 0 adds nothing.
std::u16string HexEncodeWide(const std::u16string& text);
std::u16string HexDecodeWide(const std::u16string& text);

// Bytes as two lower-case hexadecimal digits each, and back. HexToBytesA reads pairs (a last
// odd character alone); E_FAIL when a pair holds no digit, E_OUTOFMEMORY with the needed count
// when *count is too small; on S_OK *count is left as given. E_INVALIDARG for a null count, or
// a null buffer when bytes are to be written.
std::string BytesToHexA(const BYTE* bytes, size_t count);
HRESULT HexToBytesA(std::string_view text, BYTE* bytes, DWORD* count);

// Tenths of a millimetre to points, rounded to the nearest point (the configuration plug-in's
// form).
int32_t TenthMmToPoints(int32_t tenthMm);
// The rendering plug-in's form: rounds to the nearest point when the flag is set, else
// truncates.
int32_t TenthMmToPoints(int32_t tenthMm, bool round);

// Keeps 0-9, A-Z and a-z, turns a blank into "+", writes every other byte as "%XX".
std::string UrlEncodeA(const std::string& text);

// Cuts the text at the first "%s", then at the first line feed, then drops trailing blanks
// (a text of blanks only stays as it is).
std::u16string TruncateAtPlaceholder(const std::u16string& text);
// True when the text names a paper-weight unit: "gsm", "g/m2" or "g/" with U+33A1.
bool ContainsGsmUnit(const std::u16string& text);

// Little-endian 32-bit values in byte buffers (the job information and job data formats).
void PutDwordLE(BYTE* at, DWORD value);
DWORD GetDwordLE(const BYTE* at);

// "(a, b)" (also "PAIR(a, b)") as two decimal numbers; a missing ")" ends at the text's end.
// False without "(" and a "," after it.
bool ParseNumberPair(const std::string& text, int32_t& a, int32_t& b);

}  // namespace Kwpf
