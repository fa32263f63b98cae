// Mouse cursors without a screen: the system cursors as fixed handles and the cursor the thread
// shows now, which a test reads back (KwPlat::CurrentCursorName).
#pragma once
#include "win/types.h"
#include "win/window.h"
#include "win/resource.h"

#define HTCLIENT 1

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_HAND MAKEINTRESOURCEW(32649)

// A system cursor (hInstance null, a number below 0x10000); null for anything else.
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
// Shows the cursor; returns the one shown before (null at first, meaning the arrow).
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
