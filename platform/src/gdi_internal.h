// What the font enumeration keeps per device context: the device it was made for.
#pragma once
#include <windows.h>

namespace KwPlatInternal {

// Records the device name of a new context (null for the screen).
void NoteContextDevice(HDC hdc, LPCWSTR device);
void ForgetContext(HDC hdc);

}  // namespace KwPlatInternal
