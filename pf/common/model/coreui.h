// The driver core's user-interface interface as a configuration plug-in receives it with an
// open property sheet, and the sheet's user-interface object that every call passes back.
// Only the calls this framework makes of it are declared.
#pragma once
#include <windows.h>

// The core's object of one open property sheet, passed back to it unchanged.
struct _OEMUIOBJ;
typedef struct _OEMUIOBJ* POEMUIOBJ;

struct IPrintCoreUI2 : public IUnknown {
    // Sets options in the sheet's settings: buffer is a list of NUL-separated feature and
    // option keywords ended by an empty string, size its length in bytes; flags is
    // SETOPTIONS_FLAG_RESOLVE_CONFLICT or SETOPTIONS_FLAG_KEEP_CONFLICT.
    STDMETHOD(SetOptions)(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pmszFeatureOptionBuf, DWORD cbIn,
                          DWORD* pdwResult) PURE;
};
