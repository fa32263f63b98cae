// The PostScript driver core's rendering plug-in interface: the plug-in's DEVOBJ, the COM
// interfaces IPrintOemPS and IPrintOemPS2 that the core calls, the core's own interface
// IPrintCorePS2 that it publishes to the plug-in, the PostScript injection points and the
// GetInfo and GetPDEVAdjustment constants of the rendering side.
//
// Slot order: the interfaces derive IPrintOemCommon (GetInfo, DevMode) -> IPrintOemEngine
// (EnableDriver, DisableDriver, EnablePDEV, DisablePDEV, ResetPDEV) -> IPrintOemPS
// (PublishDriverInterface, Command) -> IPrintOemPS2 (WritePrinter, GetPDEVAdjustment), so the
// table of an IPrintOemPS2 object is IUnknown's three, then these in the order written.
//
// The core calls the rendering side like this (the stand-in core, kwplat/pscore.h):
//   DllGetClassObject(CLSID_OEMRENDER, IID_IClassFactory) -> CreateInstance(IID_IPrintOemPS2,
//   falling back to IID_IPrintOemPS); GetInfo(OEMGI_GETSIGNATURE, OEMGI_GETINTERFACEVERSION,
//   OEMGI_GETVERSION, OEMGI_GETREQUESTEDHELPERINTERFACES); PublishDriverInterface with the core
//   helper (IPrintCoreHelperPS) when the plug-in asked for it, then with the core (IPrintCorePS2);
//   DevMode(OEMDM_SIZE, OEMDM_DEFAULT, then OEMDM_MERGE of a private part the DEVMODE brought);
//   EnableDriver; GetPDEVAdjustment(PDEV_ADJUST_PAPER_MARGIN_TYPE); EnablePDEV; the WritePrinter
//   probe; then per document the hooked DrvStartDoc, the injection Commands and WritePrinter for
//   every block of output, DrvStartPage and DrvSendPage around each page, DrvEscape for the
//   escapes an application sends, DrvEndDoc; at the end DisablePDEV, DisableDriver and Release.
#pragma once
#include "win/types.h"
#include "win/error.h"
#include "win/com.h"
#include "win/devmode.h"
#include "win/ddi.h"
#include "win/printoem.h"
#include "win/oemui.h"

// The plug-in's own per-device-context object, which EnablePDEV hands back to the core.
typedef PVOID PDEVOEM;

// The core's record of one device context as the plug-in sees it. The core passes the same
// pointer to every call for that context; the surface of a hooked DDI function carries it in
// SURFOBJ::dhpdev.
typedef struct _DEVOBJ {
    DWORD dwSize;           // sizeof(DEVOBJ)
    PDEVOEM pdevOEM;        // what the plug-in's EnablePDEV returned (null before)
    HANDLE hEngine;         // the core's own handle of the context
    HANDLE hPrinter;        // the spooler's printer handle of the job
    HANDLE hOEM;            // the plug-in library's module handle
    DEVMODEW* pPublicDM;    // the public DEVMODE of the context
    PVOID pOEMDM;           // the plug-in's private DEVMODE part (its OEM_DMEXTRAHEADER first)
    struct _DRVPROCS* pDrvProcs;  // helper functions of the Unidrv core; null under PostScript
} DEVOBJ, *PDEVOBJ;

// The version of the plug-in interface (GetInfo OEMGI_GETINTERFACEVERSION, and the driver
// version a plug-in puts into its DRVENABLEDATA).
#define PRINTER_OEMINTF_VERSION 0x00010000

// Answers to GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES).
#define OEMPUBLISH_DEFAULT 0x00000000
#define OEMPUBLISH_IPRINTCOREHELPER 0x00000001

// GetPDEVAdjustment adjustment types.
#define PDEV_ADJUST_PAPER_MARGIN_TYPE 1
#define PDEV_HOSTFONT_ENABLED_TYPE 2
#define PDEV_USE_TRUE_COLOR_TYPE 3

// Data of PDEV_ADJUST_PAPER_MARGIN_TYPE: the imageable area, in thousandths of a millimetre.
typedef struct _PDEV_ADJUST_PAPER_MARGIN {
    RECTL rcImageableArea;
} PDEV_ADJUST_PAPER_MARGIN;

// PostScript injection points: the Command index with which the core asks the plug-in for text
// at that place of the PostScript stream.
#define PSINJECT_BEGINSTREAM 1
#define PSINJECT_PSADOBE 2
#define PSINJECT_PAGESATEND 3
#define PSINJECT_PAGES 4
#define PSINJECT_DOCNEEDEDRES 5
#define PSINJECT_DOCSUPPLIEDRES 6
#define PSINJECT_PAGEORDER 7
#define PSINJECT_ORIENTATION 8
#define PSINJECT_BOUNDINGBOX 9
#define PSINJECT_DOCUMENTPROCESSCOLORS 10
#define PSINJECT_COMMENTS 11
#define PSINJECT_BEGINDEFAULTS 12
#define PSINJECT_ENDDEFAULTS 13
#define PSINJECT_BEGINPROLOG 14
#define PSINJECT_ENDPROLOG 15
#define PSINJECT_BEGINSETUP 16
#define PSINJECT_ENDSETUP 17
#define PSINJECT_TRAILER 18
#define PSINJECT_EOF 19
#define PSINJECT_ENDSTREAM 20
#define PSINJECT_DOCUMENTPROCESSCOLORSATEND 21
#define PSINJECT_PAGENUMBER 100
#define PSINJECT_BEGINPAGESETUP 101
#define PSINJECT_ENDPAGESETUP 102
#define PSINJECT_PAGETRAILER 103
#define PSINJECT_PLATECOLOR 104
#define PSINJECT_SHOWPAGE 105
#define PSINJECT_PAGEBBOX 106
#define PSINJECT_ENDPAGECOMMENTS 107
#define PSINJECT_VMSAVE 200
#define PSINJECT_VMRESTORE 201

// The class identifier under which the core asks a rendering plug-in library for its factory.
// {6D6ABF26-9F38-11D1-882A-00C04FB961EC}
inline constexpr CLSID CLSID_OEMRENDER = {
    0x6D6ABF26, 0x9F38, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
// {688342B5-8E1A-11D1-881F-00C04FB961EC}
inline constexpr IID IID_IPrintOemPS = {
    0x688342B5, 0x8E1A, 0x11D1, {0x88, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
// {BECF7F34-51B3-46C9-8A1C-1F679BD21F36}
inline constexpr IID IID_IPrintOemPS2 = {
    0xBECF7F34, 0x51B3, 0x46C9, {0x8A, 0x1C, 0x1F, 0x67, 0x9B, 0xD2, 0x1F, 0x36}};
// {CDBB0B0B-A917-40D7-9FBF-483B3BE7EF22}
inline constexpr IID IID_IPrintCorePS2 = {
    0xCDBB0B0B, 0xA917, 0x40D7, {0x9F, 0xBF, 0x48, 0x3B, 0x3B, 0xE7, 0xEF, 0x22}};

// The rendering side's calls common to the PostScript and Unidrv cores.
struct IPrintOemEngine : public IPrintOemCommon {
    // Fills the hook table: the plug-in's DDI functions by index (the table stays owned by the
    // plug-in for as long as it is loaded).
    STDMETHOD(EnableDriver)(DWORD DriverVersion, DWORD cbSize, PDRVENABLEDATA pded) PURE;
    STDMETHOD(DisableDriver)() PURE;
    // pded is the core's own hook table, from which the plug-in takes the core's functions to
    // call after its hooks.
    STDMETHOD(EnablePDEV)(PDEVOBJ pdevobj, PWSTR pPrinterName, ULONG cPatterns, HSURF* phsurfPatterns,
                          ULONG cjGdiInfo, GDIINFO* pGdiInfo, ULONG cjDevInfo, DEVINFO* pDevInfo,
                          DRVENABLEDATA* pded, PDEVOEM* pDevOem) PURE;
    STDMETHOD(DisablePDEV)(PDEVOBJ pdevobj) PURE;
    STDMETHOD(ResetPDEV)(PDEVOBJ pdevobjOld, PDEVOBJ pdevobjNew) PURE;

protected:
    ~IPrintOemEngine() = default;
};

struct IPrintOemPS : public IPrintOemEngine {
    STDMETHOD(PublishDriverInterface)(IUnknown* pIUnknown) PURE;
    // dwIndex is a PSINJECT_ point; text the plug-in wants there it writes with
    // IPrintCorePS2::DrvWriteSpoolBuf during the call.
    STDMETHOD(Command)(PDEVOBJ pdevobj, DWORD dwIndex, PVOID pData, DWORD cbSize, DWORD* pdwResult) PURE;

protected:
    ~IPrintOemPS() = default;
};

struct IPrintOemPS2 : public IPrintOemPS {
    // Every block of the core's output passes here; the plug-in writes it to the spooler itself
    // (WritePrinter on pdevobj->hPrinter) and reports how much it took in *pcbWritten. A plug-in
    // that does not take over the output answers E_NOTIMPL to the core's first call (made with
    // a null buffer and size 0), and the core then writes its output itself.
    STDMETHOD(WritePrinter)(PDEVOBJ pdevobj, PVOID pBuf, DWORD cbBuffer, PDWORD pcbWritten) PURE;
    STDMETHOD(GetPDEVAdjustment)(PDEVOBJ pdevobj, DWORD dwAdjustType, PVOID pBuf, DWORD cbBuffer,
                                 BOOL* pbAdjustmentDone) PURE;

protected:
    ~IPrintOemPS2() = default;
};

// The PostScript core's interface to the plug-in. Feature lists and texts are multi-sz (NUL
// separated, ending in an empty string); a buffer too small gives
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) (E_OUTOFMEMORY in some versions) with the needed
// size.
struct IPrintCorePS2 : public IUnknown {
    // Adds bytes to the PostScript stream at the current place (for example inside a Command
    // call); they reach the plug-in's IPrintOemPS2::WritePrinter like the core's own output.
    STDMETHOD(DrvWriteSpoolBuf)(PDEVOBJ pdevobj, PVOID pBuffer, DWORD cbSize, DWORD* pdwResult) PURE;
    STDMETHOD(GetGlobalAttribute)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszAttribute, PDWORD pdwDataType,
                                  PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) PURE;
    STDMETHOD(GetFeatureAttribute)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword, PCSTR pszAttribute,
                                   PDWORD pdwDataType, PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) PURE;
    STDMETHOD(GetOptionAttribute)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword,
                                  PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                  PDWORD pcbNeeded) PURE;
    STDMETHOD(EnumFeatures)(PDEVOBJ pdevobj, DWORD dwFlags, PSTR pmszFeatureList, DWORD cbSize,
                            PDWORD pcbNeeded) PURE;
    STDMETHOD(EnumOptions)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword, PSTR pmszOptionList,
                           DWORD cbSize, PDWORD pcbNeeded) PURE;
    STDMETHOD(GetOptions)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pmszFeaturesRequested, DWORD cbIn,
                          PSTR pmszFeatureOptionBuf, DWORD cbSize, PDWORD pcbNeeded) PURE;
    STDMETHOD(SetOptions)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pmszFeatureOptionBuf, DWORD cbIn,
                          PDWORD pdwResult) PURE;
    STDMETHOD(EnumConstrainedOptions)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                      PSTR pmszConstrainedOptionList, DWORD cbSize, PDWORD pcbNeeded) PURE;
    STDMETHOD(WhyConstrained)(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword,
                              PSTR pmszReasonList, DWORD cbSize, PDWORD pcbNeeded) PURE;

protected:
    ~IPrintCorePS2() = default;
};

// The exports of a rendering plug-in library are those of a configuration plug-in
// (PFN_DLLGETCLASSOBJECT, PFN_DLLCANUNLOADNOW in win/oemui.h).
