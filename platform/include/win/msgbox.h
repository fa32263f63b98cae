// Message boxes without a screen: each box is recorded and answered from a queue that the test
// or the host fills (kwplat/control.h); with nothing queued the box gets its default button, as
// a user pressing Enter would.
#pragma once
#include "win/types.h"

// Button sets (MB_TYPEMASK).
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_TYPEMASK 0x0000000FL

// Icons (MB_ICONMASK).
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0L

// Default button (MB_DEFMASK).
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_DEFMASK 0x00000F00L

// Modality and window flags: recorded, without further effect here.
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// Button ids.
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#endif

// Shows a box and returns the id of the button pressed. 0 with ERROR_INVALID_WINDOW_HANDLE for
// an owner that is no window, ERROR_INVALID_PARAMETER for a button set beyond
// MB_CANCELTRYCONTINUE; a queued answer that is none of the box's buttons fails with
// ERROR_INVALID_PARAMETER as well (the box is still recorded). Null texts show as empty.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

// The shell's suppressible box (SHLWAPI ordinal 191). When HKEY_CURRENT_USER
// "Software\Microsoft\Windows\CurrentVersion\Explorer\DontShowMeThisDialogAgain" holds a value
// named pszRegVal, returns iDefault without showing anything. Otherwise shows the box as
// MessageBoxW does; an answer queued with its check box ticked stores that value (REG_SZ) so
// that the box stays away from then on. A null or empty value name fails (-1,
// ERROR_INVALID_PARAMETER), as do the failures of MessageBoxW.
int SHMessageBoxCheckW(HWND hwnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType, int iDefault,
                       LPCWSTR pszRegVal);
