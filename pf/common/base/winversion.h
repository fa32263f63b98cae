// Tests of the Windows version.
#pragma once
#include <windows.h>

namespace Kwpf {

// True when the system's major.minor version is at least the one given.
bool IsWindowsVersionOrLater(DWORD major, DWORD minor);
// Windows 6.0 or later; asked once and kept for the process.
bool IsWindowsVistaOrLater();
// 1 for 5.0, 2 for 5.1, 3 for 5.2, 4 for any 6.x, 0 for anything else or when the version cannot
// be read.
int GetWindowsVersionClass();

}  // namespace Kwpf
