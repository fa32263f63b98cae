// Print device contexts at print time: the document events the spooler hands a configuration
// plug-in, escapes to the rendering side, and the document and page calls of a printer DC.
#pragma once
#include "win/types.h"
#include "win/gdi.h"

struct _devicemodeW;

// Document event numbers (IPrintOemUI2::DocumentEvent, iEsc).
#define DOCUMENTEVENT_FIRST 1
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTDOCPRE 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ENDDOCPRE 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_QUERYFILTER 14
#define DOCUMENTEVENT_LAST 15

// The last error of a StartDoc that the user cancelled in a prompt.
#ifndef ERROR_PRINT_CANCELLED
#define ERROR_PRINT_CANCELLED 63L
#endif

// Answers of a document event.
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

// pvOut of DOCUMENTEVENT_QUERYFILTER: the spooler allocates cElementsAllocated entries.
typedef struct _DOCEVENT_FILTER {
    UINT cbSize;
    UINT cElementsAllocated;
    UINT cElementsNeeded;
    UINT cElementsReturned;
    DWORD aDocEventCall[1];  // cElementsAllocated entries
} DOCEVENT_FILTER, *PDOCEVENT_FILTER;

// pvIn of DOCUMENTEVENT_CREATEDCPRE.
typedef struct _DOCEVENT_CREATEDCPRE {
    PWSTR pszDriver;
    PWSTR pszDevice;
    struct _devicemodeW* pdm;
    BOOL bIC;
} DOCEVENT_CREATEDCPRE, *PDCEVENT_CREATEDCPRE;

// pvIn of DOCUMENTEVENT_ESCAPE.
typedef struct _DOCEVENT_ESCAPE {
    int iEscape;
    int cjInput;
    PVOID pvInData;
} DOCEVENT_ESCAPE, *PDOCEVENT_ESCAPE;

// ---- Escapes ---------------------------------------------------------------------------------

// Input: the DWORD escape number asked about; answer non-zero when it is supported.
#define QUERYESCSUPPORT 8

// Hands the escape to whatever renders the context's printer (kwplat/printdc.h); a printer with
// no renderer answers 0 (not supported), as does an unknown context (with ERROR_INVALID_HANDLE).
int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);

// ---- Documents on a printer context ------------------------------------------------------------

typedef struct _DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
} DOCINFOW, *LPDOCINFOW;

// Starts a spooler job on the context's printer and answers its id (> 0); 0 or less on failure
// (a context made for no printer, a document already started).
int StartDocW(HDC hdc, const DOCINFOW* lpdi);
// 1 inside a document (StartPage outside a page, EndPage inside one); 0 or less otherwise.
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
