// Starting a document or address with the program the shell associates with it.
#pragma once
#include "win/types.h"

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

// The stand-in starts nothing: it records the call; "open" of an address or a file that is there answers 42 (success),
// of a missing file shows the shell's "Windows cannot find" box and answers 2; any other verb 31 (no association).
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);
