// The library start and end of kwrndplug: the private heap, the module's own path and the trace
// settings, read once per process.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

// False when the heap or the module path cannot be had (everything made so far is undone).
bool RenderingProcessAttach(HMODULE module);
void RenderingProcessDetach();
bool IsRenderingAttached();

const std::u16string& RenderingModuleFolder();
const std::u16string& RenderingModuleFileName();

// A REG_DWORD value under HKEY_LOCAL_MACHINE\<string 1 of the module>; 0 when the string, the
// key or the value is missing or the value has another type.
DWORD ReadModuleRegistryDword(HMODULE module, LPCWSTR valueName);

}  // namespace Kwpf
