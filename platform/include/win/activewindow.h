// The active window: the top-level window of the window that has the keyboard focus.
#pragma once
#include "win/types.h"

// Null when no window has the focus.
HWND GetActiveWindow();
