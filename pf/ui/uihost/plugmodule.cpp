// The plug-in's module handle and its unload counts.
#include "uihost/plugmodule.h"

#include "model/devicemodel.h"
#include "settings/privatedm.h"

namespace Kwpf {

LONG g_ServerLockCount = 0;
LONG g_LiveObjectCount = 0;
LONG g_UnloadPinned = 0;

namespace {

HMODULE g_module = nullptr;

}  // namespace

void SetPlugInModule(HMODULE module) { g_module = module; }
HMODULE GetPlugInModule() { return g_module; }

bool IsPostScriptCoreProcess() { return GetPpdModelValue() != 0; }

}  // namespace Kwpf
