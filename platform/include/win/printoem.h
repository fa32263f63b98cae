// The printer-driver core's helper interfaces, as the core hands them to a configuration or
// rendering plug-in: the common part (IPrintCoreHelper) and the PostScript (PPD) and Unidrv
// (GPD) variants. The interface identifiers are this platform's own values.
#pragma once
#include "win/types.h"
#include "win/error.h"
#include "win/com.h"
#include "win/devmode.h"

// One feature/option pair, both as 8-bit keywords.
typedef struct _PRINT_FEATURE_OPTION {
    PCSTR pszFeature;
    PCSTR pszOption;
} PRINT_FEATURE_OPTION, *PPRINT_FEATURE_OPTION;

// SetOptions flags (the BOOL argument of IPrintCoreHelper::SetOptions is the resolve flag).
#define SETOPTIONS_FLAG_RESOLVE_CONFLICT 0x00000001
#define SETOPTIONS_FLAG_KEEP_CONFLICT 0x00000002

// SetOptions result codes.
#define SETOPTIONS_RESULT_NO_CONFLICT 0
#define SETOPTIONS_RESULT_CONFLICT_RESOLVED 1
#define SETOPTIONS_RESULT_CONFLICT_REMAINED 2

// Attribute data types of the PostScript helper's attribute calls.
typedef enum _EATTRIBUTE_DATATYPE {
    kADT_UNKNOWN = 0,
    kADT_BOOL = 1,      // one byte, 0 or 1
    kADT_INT = 2,       // 32-bit signed
    kADT_LONG = 3,      // 32-bit signed (LONG)
    kADT_DWORD = 4,     // 32-bit unsigned
    kADT_ASCII = 5,     // 8-bit text with its terminating zero
    kADT_UNICODE = 6,   // UTF-16 text with its terminating zero
    kADT_BINARY = 7,    // 8-bit text (bytes) without terminating zero
    kADT_SIZE = 8,      // two 32-bit numbers: cx, cy
    kADT_RECT = 9,      // four 32-bit numbers: left, top, right, bottom
    kADT_CUSTOMSIZEPARAMS = 10,  // an array of CUSTOMSIZEPARAM records
} EATTRIBUTE_DATATYPE;

// One parameter of a PostScript custom page size ("ParamCustomPageSize"): its order in the
// custom-size invocation and its range. The records come in the order width, height, width
// offset, height offset, orientation.
typedef struct _CUSTOMSIZEPARAM {
    LONG dwOrder;
    LONG lMinVal;
    LONG lMaxVal;
} CUSTOMSIZEPARAM, *PCUSTOMSIZEPARAM;

#define CUSTOMPARAM_WIDTH 0
#define CUSTOMPARAM_HEIGHT 1
#define CUSTOMPARAM_WIDTHOFFSET 2
#define CUSTOMPARAM_HEIGHTOFFSET 3
#define CUSTOMPARAM_ORIENTATION 4
#define CUSTOMPARAM_MAX 5

// {5A1E3B40-6F0C-4C2D-9E1A-4B57C3D2A001}
inline constexpr IID IID_IPrintCoreHelper = {
    0x5A1E3B40, 0x6F0C, 0x4C2D, {0x9E, 0x1A, 0x4B, 0x57, 0xC3, 0xD2, 0xA0, 0x01}};
// {5A1E3B40-6F0C-4C2D-9E1A-4B57C3D2A002}
inline constexpr IID IID_IPrintCoreHelperPS = {
    0x5A1E3B40, 0x6F0C, 0x4C2D, {0x9E, 0x1A, 0x4B, 0x57, 0xC3, 0xD2, 0xA0, 0x02}};
// {5A1E3B40-6F0C-4C2D-9E1A-4B57C3D2A003}
inline constexpr IID IID_IPrintCoreHelperUni = {
    0x5A1E3B40, 0x6F0C, 0x4C2D, {0x9E, 0x1A, 0x4B, 0x57, 0xC3, 0xD2, 0xA0, 0x03}};

// The common helper. Lists and texts handed out stay owned by the helper (valid until the
// helper is released). A null DEVMODE with size 0 means the core's current DEVMODE.
struct IPrintCoreHelper : public IUnknown {
    STDMETHOD(GetOption)(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureRequested,
                         PCSTR* ppszOption) PURE;
    STDMETHOD(SetOptions)(DEVMODEW* pDevmode, DWORD cbSize, BOOL bResolveConflicts,
                          const PRINT_FEATURE_OPTION* pFOPairs, DWORD cPairs, DWORD* pcPairsWritten,
                          DWORD* pdwResult) PURE;
    STDMETHOD(EnumConstrainedOptions)(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureKeyword,
                                      PCSTR** pConstrainedOptionList, DWORD* pdwNumOptions) PURE;
    STDMETHOD(WhyConstrained)(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureKeyword,
                              PCSTR pszOptionKeyword, const PRINT_FEATURE_OPTION** ppFOConstraints,
                              DWORD* pdwNumOptions) PURE;
    STDMETHOD(EnumFeatures)(PCSTR** pFeatureList, DWORD* pdwNumFeatures) PURE;
    STDMETHOD(EnumOptions)(PCSTR pszFeatureKeyword, PCSTR** pOptionList, DWORD* pdwNumOptions) PURE;
    STDMETHOD(GetFontSubstitution)(PCWSTR pszTrueTypeFontName, PCWSTR* ppszDevFontName) PURE;
    STDMETHOD(SetFontSubstitution)(PCWSTR pszTrueTypeFontName, PCWSTR pszDevFontName) PURE;
    STDMETHOD(CreateInstanceOfMSXMLObject)(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext,
                                           REFIID riid, LPVOID* ppv) PURE;

protected:
    ~IPrintCoreHelper() = default;
};

// The PostScript core's helper: adds the PPD attribute queries. Data handed out stays owned by
// the helper.
struct IPrintCoreHelperPS : public IPrintCoreHelper {
    STDMETHOD(GetGlobalAttribute)(PCSTR pszAttribute, DWORD* pdwDataType, PBYTE* ppbData,
                                  DWORD* pcbSize) PURE;
    STDMETHOD(GetFeatureAttribute)(PCSTR pszFeatureKeyword, PCSTR pszAttribute, DWORD* pdwDataType,
                                   PBYTE* ppbData, DWORD* pcbSize) PURE;
    STDMETHOD(GetOptionAttribute)(PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword, PCSTR pszAttribute,
                                  DWORD* pdwDataType, PBYTE* ppbData, DWORD* pcbSize) PURE;

protected:
    ~IPrintCoreHelperPS() = default;
};

// The Unidrv core's helper: adds the GDL snapshot calls.
struct IPrintCoreHelperUni : public IPrintCoreHelper {
    STDMETHOD(CreateGDLSnapshot)(DEVMODEW* pDevmode, DWORD cbSize, DWORD dwFlags,
                                 IStream** ppSnapshotStream) PURE;
    STDMETHOD(CreateDefaultGDLSnapshot)(DWORD dwFlags, IStream** ppSnapshotStream) PURE;

protected:
    ~IPrintCoreHelperUni() = default;
};
