// The process environment, the command line, the Windows folders and local memory.
#pragma once
#include "win/types.h"

#ifndef ERROR_ENVVAR_NOT_FOUND
#define ERROR_ENVVAR_NOT_FOUND 203L
#endif

typedef HANDLE HLOCAL;
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Only fixed memory: LMEM_MOVEABLE fails with ERROR_CALL_NOT_IMPLEMENTED.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Null on success.
HLOCAL LocalFree(HLOCAL hMem);

// Returns the characters needed, the NUL included; the text is written only when they fit.
// Unknown variables stay as written.
DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
// The token is not looked at: the process environment is used.
BOOL ExpandEnvironmentStringsForUserW(HANDLE hToken, LPCWSTR lpSrc, LPWSTR lpDest, DWORD dwSize);
DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);

// Length without the NUL when the path fits, else the size needed with the NUL.
UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
UINT GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);

LPWSTR GetCommandLineW();
