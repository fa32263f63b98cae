// The printer maker's printer plug-in file (".fpl"): a library with string resources of its own,
// loaded once per process by its full path and kept while its entry is known. Its name comes from
// string 2 of a resource module and its folder is given beside it; both are set from the device
// description before the first load (the driver's own string library and folder).
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class CDeviceDescription_PlugIn;

// The string of the resource module that names the plug-in file (without ".fpl").
constexpr UINT kPrinterDllNameString = 2;

// Where the name's string and the file's folder come from.
void SetPrinterDllSource(HMODULE resourceModule, const std::u16string& folder);
// The same from a description: the module of its string libraries that holds string 2, and its
// folder.
void SetPrinterDllSourceFrom(CDeviceDescription_PlugIn* description);
// The stored folder, the name and ".fpl". 1.
int BuildPrinterDllPath(std::u16string& path, const std::u16string& name);
// True when the plug-in is loaded and its entry "OupmFunction" found.
bool LoadPrinterDll();
// The loaded plug-in (its resources), or null.
HMODULE GetPrinterDllModule();
// Frees the plug-in, so that the next LoadPrinterDll loads it afresh (a fuzz target reads each
// input's file this way).
void UnloadPrinterDll();

}  // namespace Kwpf
