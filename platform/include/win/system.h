// System information, time, user and folders.
#pragma once
#include "win/types.h"

// The name of the user the calling thread runs as. The count is in characters, the NUL
// included, both for the size the caller offers and for what comes back.
BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);

void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
