// The spooler's job data calls: a program (or a driver) starts a document on an open printer
// handle, writes the job's bytes and ends it. The stand-in keeps the bytes of the open document
// per handle and stores them as the job's spool file when the document ends (where:
// kwplat/pscore.h, GetSpoolFilePath); the job is in the printer's queue from the start.
#pragma once
#include "win/types.h"
#include "win/error.h"
#include "win/spool.h"

typedef struct _DOC_INFO_1W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;  // null: the spooler's own file; else the job goes to this file
    LPWSTR pDatatype;    // null: "RAW"
} DOC_INFO_1W, *PDOC_INFO_1W, *LPDOC_INFO_1W;

#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29L
#endif
#ifndef ERROR_SPL_NO_STARTDOC
#define ERROR_SPL_NO_STARTDOC 3003L
#endif

// Level 1 only (else ERROR_INVALID_LEVEL). Answers the new job's id, 0 on failure (a handle
// that is not an open printer, a document already started on the handle).
DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
BOOL StartPagePrinter(HANDLE hPrinter);
// Appends the bytes to the document of the handle; ERROR_SPL_NO_STARTDOC without one. A write
// that fails (as a full disk would make it) writes nothing and reports 0 bytes written.
BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
BOOL EndPagePrinter(HANDLE hPrinter);
// Stores the document's bytes as the job's file (whole or not at all); FALSE with the error when
// the file cannot be written. The document is over in both cases.
BOOL EndDocPrinter(HANDLE hPrinter);
// Ends the document without a file and takes the job out of the queue.
BOOL AbortPrinter(HANDLE hPrinter);
