// The mouse's state as programs read it: the cursor's position on the screen, the buttons held
// down and the window that captured the mouse. The scripted user (kwplat/drag.h) moves them.
// Included where it is used rather than by windows.h.
#pragma once
#include "win/types.h"

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define WM_CAPTURECHANGED 0x0215

// The high bit (a negative result) while the key is down.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
// The mouse messages go to this window while it holds the capture; the one before, or null.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
