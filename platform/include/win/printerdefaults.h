// The printer's default DEVMODEs: the global one (level 8) and each user's own (level 9), read
// with GetPrinterW and written with SetPrinterW.
#pragma once
#include "win/types.h"
#include "win/spool.h"
#include "win/spooljobs.h"

// The printer's global default DEVMODE (GetPrinterW and SetPrinterW level 8).
typedef struct _PRINTER_INFO_8W {
    struct _devicemodeW* pDevMode;
} PRINTER_INFO_8W, *PPRINTER_INFO_8W;

// Levels 8 (the global default DEVMODE; the handle needs PRINTER_ACCESS_ADMINISTER) and 9 (the
// calling user's default DEVMODE; a null pDevMode removes it). Command must be 0. Other levels:
// ERROR_INVALID_LEVEL.
BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
