// Control interface of the stand-in device contexts (for tests and the host).
#pragma once
#include <windows.h>

namespace KwPlat {

// The capabilities that contexts created from now on start with (LOGPIXELSX/LOGPIXELSY 96,
// HORZRES/VERTRES 0 until set). Indexes other than the supported ones are refused (false).
bool SetDefaultDeviceCaps(int index, int value);
// Changes one capability of a live context; false for an unknown context or index.
bool SetDeviceCaps(HDC hdc, int index, int value);
// Back to the built-in defaults.
void ResetDefaultDeviceCaps();

}  // namespace KwPlat
