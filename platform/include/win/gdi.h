// Device contexts: only what the framework asks of a device context so far (its resolution).
#pragma once
#include "win/types.h"

DECLARE_HANDLE(HDC);

struct _devicemodeW;

#define HORZRES 8
#define VERTRES 10
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// A device or information context for a display or printer. The stand-in keeps a small table of
// capabilities per context; a new context reports 96 dots per inch on both axes unless the host
// set other values (kwplat/gdi.h).
HDC CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const struct _devicemodeW* pdm);
HDC CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const struct _devicemodeW* pdm);
BOOL DeleteDC(HDC hdc);
// Supported indexes: LOGPIXELSX, LOGPIXELSY, HORZRES, VERTRES. Any other index answers 0 with
// ERROR_CALL_NOT_IMPLEMENTED; an unknown context answers 0 with ERROR_INVALID_HANDLE.
int GetDeviceCaps(HDC hdc, int index);
