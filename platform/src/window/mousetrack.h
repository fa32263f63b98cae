// The leave requests of TrackMouseEvent, which the scripted user answers.
#pragma once
#include <windows.h>

namespace KwPlatInternal {

// True, dropping the request, when the window asked for WM_MOUSELEAVE (one request, one message).
bool TakeMouseLeaveRequest(HWND hwnd);

}  // namespace KwPlatInternal
