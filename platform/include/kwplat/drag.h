// The scripted user's mouse drags and the display a test sets: a left-button drag over a control
// (press, moves, release) with the cursor position and the button state that GetCursorPos and
// GetKeyState report, and the screen resolution the screen's device contexts report.
#pragma once
#include <windows.h>

namespace KwPlat {

// Presses the left button at a point of the control's client area: the cursor moves there
// (WM_SETCURSOR, WM_MOUSEMOVE without a button), the button goes down (GetKeyState(VK_LBUTTON)
// negative) and the control gets WM_LBUTTONDOWN with MK_LBUTTON. False, with nothing sent, when
// a person could not reach the control or the point lies outside it.
bool BeginDrag(HWND control, int x, int y);
// Moves the cursor with the button held to a point given relative to the control (it may lie
// outside it): WM_MOUSEMOVE with MK_LBUTTON goes to the window holding the capture (the point
// relative to that window), else to the control when the point lies inside it. False when no
// drag is under way.
bool DragTo(HWND control, int x, int y);
// Releases the button at a point relative to the control: WM_LBUTTONUP to the window holding
// the capture, else to the control when the point lies inside it. False when no drag is under way.
bool EndDrag(HWND control, int x, int y);
// A whole drag: press at (fromX, fromY), `steps` moves evenly to (toX, toY) (at least one),
// release there.
bool Drag(HWND control, int fromX, int fromY, int toX, int toY, int steps = 4);
// Whether the left button is held by a drag.
bool IsDragging();

// The display's dots per inch (LOGPIXELSX, LOGPIXELSY) for screen and window contexts made from
// now on; false, with nothing changed, for a value below 1. Reset goes back to the contexts'
// defaults (96 unless changed with SetDefaultDeviceCaps).
bool SetScreenResolution(int dpiX, int dpiY);
void ResetScreenResolution();

}  // namespace KwPlat
