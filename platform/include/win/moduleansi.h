// The ANSI module calls and the loader calls as KERNEL32 exports them, for code that loads a
// library by an 8-bit path or looks the loader up with GetProcAddress.
#pragma once
#include "win/module.h"

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
HMODULE GetModuleHandleA(LPCSTR lpModuleName);

using PFN_LoadLibraryExA = HMODULE (*)(LPCSTR, HANDLE, DWORD);
using PFN_FreeLibrary = BOOL (*)(HMODULE);
using PFN_GetProcAddress = FARPROC (*)(HMODULE, LPCSTR);
