// System metrics and the non-client metrics of the stand-in's one display (96 dots per inch,
// the fonts and sizes of Windows 7's standard theme), and screen and client coordinates.
// Included by the code that uses them, after <windows.h>.
#pragma once
#include "win/gdi.h"
#include "win/window.h"

#define SM_CXVSCROLL 2
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SPI_GETNONCLIENTMETRICS 0x0029

typedef struct tagNONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
} NONCLIENTMETRICSW, *PNONCLIENTMETRICSW, *LPNONCLIENTMETRICSW;

// The metrics it knows (vertical scroll bar width, small icon size, the menu check mark); 0
// for any other index.
int GetSystemMetrics(int nIndex);
// SPI_GETNONCLIENTMETRICS only: fills the record whose cbSize is that of NONCLIENTMETRICSW, or
// of the record without iPaddedBorderWidth; FALSE for anything else.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);

// Between screen and client coordinates (a window's client area starts at its top-left corner).
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
