// Message formatting: message texts with numbered inserts.
#pragma once
#include "win/types.h"

#include <cstdarg>

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

// Supported: FORMAT_MESSAGE_FROM_STRING with FORMAT_MESSAGE_IGNORE_INSERTS, or with
// FORMAT_MESSAGE_ARGUMENT_ARRAY (Arguments then points at an array of DWORD_PTR values), and
// optionally FORMAT_MESSAGE_ALLOCATE_BUFFER (lpBuffer receives a LocalAlloc'ed text; release it
// with LocalFree; nSize is the minimum to allocate). Inserts are %1 to %99, as strings, or with
// the format "!s!"; %n is a line break, %% a percent sign, %0 ends the text, "%." "%!" and
// "% " give the character. Other sources, va_list arguments, other insert formats and a
// maximum line width fail with ERROR_CALL_NOT_IMPLEMENTED. Returns the characters written
// without the NUL; 0 on failure (ERROR_INSUFFICIENT_BUFFER when nSize is too small,
// ERROR_INVALID_PARAMETER for a malformed insert) and for an empty result, for which no buffer
// is allocated.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);
