// Extension points of the module layer, for the other parts of the stand-in.
#pragma once
#include <windows.h>

#include <string>

namespace KwPlatInternal {

// Resource libraries are data files of the stand-in's own format. The resource layer registers
// how to open one; the module layer asks it for LoadLibraryExW with a data-file flag, and for any
// other load of a file that is not a shared library, before it gives up.
struct ResourceLibrary;
using ResourceOpenFn = ResourceLibrary* (*)(const std::string& hostPath);
using ResourceCloseFn = void (*)(ResourceLibrary* library);
void RegisterResourceLoader(ResourceOpenFn open, ResourceCloseFn close);
// A shared library carries resources, as a Windows DLL does, when it exports the text of a
// resource library under the name "KwResourceLibraryText"; the resource layer registers how
// that text is read.
using ResourceOpenTextFn = ResourceLibrary* (*)(const std::string& hostPath, const std::string& text);
void RegisterResourceTextLoader(ResourceOpenTextFn openText);
// The resource data behind a module handle, or null when the module has none.
ResourceLibrary* GetModuleResources(HMODULE module);

// Built-in system libraries ("ws2_32.dll", "kernel32.dll", "shell32.dll", ...) answer
// GetProcAddress from this table. Names compare case-insensitively, with or without ".dll".
void RegisterBuiltinProc(const char* moduleName, const char* procName, FARPROC proc);

}  // namespace KwPlatInternal
