// Starting a document or address with the program the shell associates with it.
#pragma once
#include "win/types.h"

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

// The stand-in starts nothing: it records the call (kwplat/printdc.h) and answers 42 (above 32:
// success) for the "open" verb, or 31 (SE_ERR_NOASSOC) for any other verb.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);
