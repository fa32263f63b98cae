// INI profiles. Files are read as UTF-16LE (with its byte-order mark) or as 8-bit text in the
// ANSI code page, and written back in the encoding they have (ANSI for new files); a write
// replaces the whole file at once. Sections and keys compare without regard to case. A file
// name without a folder is looked for in the Windows folder.
#pragma once
#include "win/types.h"

// Null section: the section names; null key: the key names of the section; both as a list of
// NUL-terminated strings ended by another NUL. When a list does not fit, the last string is cut
// and followed by two NULs and the result is nSize - 2; a value that does not fit is cut and the
// result is nSize - 1.
DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName);
UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
// The lines "key=value" of a section as a double-NUL list.
DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);
// Null key deletes the section, null string deletes the key.
BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName);
// Replaces the section's lines with the double-NUL list given; a null list deletes the section.
BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);
// A structure is kept as hex digits of its bytes followed by their sum modulo 256 in hex.
BOOL GetPrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCWSTR szFile);
BOOL WritePrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                LPCWSTR szFile);
