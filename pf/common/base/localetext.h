// Locale, text and system functions shared by several subsystems; they keep no state.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace Kwpf {

// The user's country (LOCALE_ICOUNTRY) is one that defaults to Letter-based paper sizes.
bool IsLetterRegion();
// The user's country is one whose TrueType fonts are sent as bitmaps by default.
bool IsTrueTypeAsBitmapRegion();

// The 16-bit checksum that numbers user paper forms (polynomial 0x1021 over bit-reversed bytes,
// register starting at 0, no final step).
uint16_t CalcCrc16(const void* bytes, unsigned count);

// The first of %TMP%, %TEMP% and %windir% that exists, with a trailing backslash.
bool GetTempFolderPath(std::u16string& path);

// Bytes of a data-type text such as "BYTE(8283)", "DWORD" or "STR(32)"; 0 for an unknown type.
uint64_t GetDataTypeSize(const std::string& typeText);

// The program file name of this process (no folder), from its command line.
bool GetProcessFileName(std::u16string& name);
// This process is the 32-bit printing host "splwow64".
bool IsSplwow64Process();
// HKLM ...\Winlogon\ "DefaultUserName", accepted when it is 1 to 256 bytes long.
bool GetWinlogonDefaultUserName(std::u16string& name);

// Every code unit is a space or an ideographic space (the empty text counts as blank).
bool IsBlankText(const std::u16string& text);

// Removes code units from the end until the text fits the byte limit in the code page.
// True when anything was removed.
bool TruncateToByteLength(std::u16string& text, UINT codePage, unsigned byteLimit);
// Cuts the text to at most maxUnits code units without leaving a broken surrogate pair in it.
// True when the text changed.
bool TruncateSurrogateSafe(std::u16string& text, unsigned maxUnits, bool check);

// The text kept for a key in "T0<CR>K1<CR>T1<CR>K2<CR>T2..."; T0 when no key matches.
std::u16string SelectTextVariant(const std::string& key, std::u16string text);

// A length at 96 dpi scaled to the device's resolution on the axis (LOGPIXELSX or LOGPIXELSY).
int ScaleForDeviceDpi(HDC dc, int value96, int axis);

}  // namespace Kwpf
