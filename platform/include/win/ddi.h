// The display and printer driver interface (DDI) as far as a printer driver's rendering plug-in
// meets it: surfaces and device handles, the hook table (DRVFN, DRVENABLEDATA) with the
// function indices, and the prototypes of the hooked document and page functions.
#pragma once
#include "win/types.h"
#include "win/spool.h"    // SIZEL, RECTL
#include "win/devmode.h"  // POINTL

typedef ULONG FLONG;
typedef CHAR* PSTR;

DECLARE_HANDLE(HSURF);
DECLARE_HANDLE(DHSURF);
DECLARE_HANDLE(DHPDEV);
DECLARE_HANDLE(HDEV);

// A drawing surface. For a printer driver with plug-ins, dhpdev of the surface handed to a hook
// is the plug-in's DEVOBJ (PDEVOBJ) of the device context.
typedef struct _SURFOBJ {
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    PVOID pvBits;
    PVOID pvScan0;
    LONG lDelta;
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
} SURFOBJ, *PSURFOBJ;

// The device's capabilities as the driver reports them at EnablePDEV. The stand-in PostScript core
// hands none (null pointers, sizes 0): a plug-in only passes them through.
struct _GDIINFO;
typedef struct _GDIINFO GDIINFO;
struct _DEVINFO;
typedef struct _DEVINFO DEVINFO;

// A driver function of the hook table; the real prototype is that of the function's index.
// (With GCC, convert through void (*)() to keep -Wcast-function-type quiet.)
typedef LONG_PTR (*PFN)();

typedef struct _DRVFN {
    ULONG iFunc;
    PFN pfn;
} DRVFN, *PDRVFN;

typedef struct _DRVENABLEDATA {
    ULONG iDriverVersion;
    ULONG c;       // number of entries at pdrvfn
    DRVFN* pdrvfn;
} DRVENABLEDATA, *PDRVENABLEDATA;

// Function indices of the hook table (iFunc).
#define INDEX_DrvEnablePDEV 0L
#define INDEX_DrvCompletePDEV 1L
#define INDEX_DrvDisablePDEV 2L
#define INDEX_DrvEnableSurface 3L
#define INDEX_DrvDisableSurface 4L
#define INDEX_DrvResetPDEV 7L
#define INDEX_DrvDisableDriver 8L
#define INDEX_DrvRealizeBrush 12L
#define INDEX_DrvStrokePath 14L
#define INDEX_DrvFillPath 15L
#define INDEX_DrvStrokeAndFillPath 16L
#define INDEX_DrvBitBlt 18L
#define INDEX_DrvCopyBits 19L
#define INDEX_DrvStretchBlt 20L
#define INDEX_DrvTextOut 23L
#define INDEX_DrvEscape 24L
#define INDEX_DrvDrawEscape 25L
#define INDEX_DrvLineTo 31L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L
#define INDEX_DrvStartBanding 57L
#define INDEX_DrvNextBand 58L
#define INDEX_DrvQuerySpoolType 62L

// Prototypes of the document and page functions (the pfn of the index above, cast back).
typedef BOOL (*PFN_DrvStartDoc)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
typedef BOOL (*PFN_DrvEndDoc)(SURFOBJ* pso, FLONG fl);
typedef BOOL (*PFN_DrvStartPage)(SURFOBJ* pso);
typedef BOOL (*PFN_DrvSendPage)(SURFOBJ* pso);
typedef ULONG (*PFN_DrvEscape)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

// DrvEndDoc flags.
#define ED_ABORTDOC 0x00000001
