// The HTML Help viewer without a screen: every call is recorded (kwplat/user.h). Showing a topic
// makes a hidden viewer window per help file, which HH_GET_WIN_HANDLE finds and HH_CLOSE_ALL
// destroys.
#pragma once
#include "win/types.h"
#include "win/window.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_HELP_CONTEXT 0x000F
#define HH_CLOSE_ALL 0x0012
#define HH_GET_WIN_HANDLE 0x0020

// pszFile is "file.chm" or "file.chm::topic" (HH_DISPLAY_TOPIC); for HH_GET_WIN_HANDLE dwData
// names the window type ("main"). Returns the viewer window, or null.
HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
