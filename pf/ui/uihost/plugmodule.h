// The plug-in library itself as the code inside it sees it: its module handle (for its
// resources, its file name and its activation context), the counts that decide whether the
// library may be unloaded, and whether the process that loaded it is the PostScript core's.
#pragma once
#include <windows.h>

namespace Kwpf {

// Process-wide counts, changed only with interlocked operations.
extern LONG g_ServerLockCount;
extern LONG g_LiveObjectCount;
extern LONG g_UnloadPinned;

// The library's module handle, stored at load time (null when the library was not loaded
// through the platform's module table).
void SetPlugInModule(HMODULE module);
HMODULE GetPlugInModule();

// The process-wide flag of the PostScript core (shared with the device model manager).
bool IsPostScriptCoreProcess();

}  // namespace Kwpf
