// The plug-in's hooks of the PostScript core's document, page and escape functions. Each takes
// its step and then calls the core's own function, which the OEM PDEV of the surface keeps.
#pragma once
#include <windows.h>
#include <win/printoemps.h>

namespace Kwpf {

BOOL HookDrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL HookDrvStartPage(SURFOBJ* surface);
BOOL HookDrvEndDoc(SURFOBJ* surface, FLONG flags);
ULONG HookDrvEscape(SURFOBJ* surface, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out);

}  // namespace Kwpf
