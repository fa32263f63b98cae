// What the font enumeration keeps per device context: the device it was made for.
#pragma once
#include <windows.h>

#include <string>

namespace KwPlatInternal {

// Records the device name of a new context (null for the screen).
void NoteContextDevice(HDC hdc, LPCWSTR device);
void ForgetContext(HDC hdc);
// The device name a context was made for; false for an unknown context or the screen.
bool GetContextDevice(HDC hdc, std::u16string& device);

}  // namespace KwPlatInternal
