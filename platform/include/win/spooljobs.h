// The spooler's queue: changing and listing the jobs of a printer.
#pragma once
#include "win/types.h"
#include "win/spool.h"

#ifndef ERROR_INVALID_PRIORITY
#define ERROR_INVALID_PRIORITY 1800L
#endif

// The per-user default DEVMODE of a printer (GetPrinterW level 9).
typedef struct _PRINTER_INFO_9W {
    struct _devicemodeW* pDevMode;
} PRINTER_INFO_9W, *PPRINTER_INFO_9W;

#define MAX_PRIORITY 99
#define MIN_PRIORITY 1
#define DEF_PRIORITY 1
#define JOB_POSITION_UNSPECIFIED 0

// Commands of SetJobW (with level 0).
#define JOB_CONTROL_PAUSE 1
#define JOB_CONTROL_RESUME 2
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_RESTART 4
#define JOB_CONTROL_DELETE 5

// Level 1 changes the job's priority (1 to 99) and, when Position is not 0, its place in the
// queue (1 is first); level 0 with JOB_CONTROL_CANCEL or JOB_CONTROL_DELETE takes the job away.
// Other levels and commands fail with ERROR_CALL_NOT_IMPLEMENTED.
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);
// Levels 1 and 2, jobs in queue order from FirstJob (0-based), at most NoJobs of them. With a
// short buffer: ERROR_INSUFFICIENT_BUFFER and the size in pcbNeeded.
BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned);
