#include "bindings/printerdll.h"

#include "base/strutil.h"
#include "base/tracelog.h"
#include "description/description.h"
#include "description/resourceaccess.h"

namespace Kwpf {

namespace {

// Process-wide and unguarded: the plug-in is loaded on the document events' thread.
HMODULE g_plugIn = nullptr;
FARPROC g_entry = nullptr;
HMODULE g_resourceModule = nullptr;
std::u16string g_folder;

constexpr int kNameChars = 256;

void SetSourceFrom(CDeviceDescription_PlugIn* description) {
    std::u16string list;
    if (!GetDefaultResourceDllName(description, "String", list)) return;
    CResourceHandler resources(description->GetBaseFolder());
    for (const std::u16string& name : SplitDllList(list)) {
        HMODULE module = resources.FindModule(name, 0, nullptr);
        WCHAR probe[2] = {};
        if (module && LoadStringW(module, kPrinterDllNameString, probe, 2) > 0) {
            SetPrinterDllSource(module, description->GetBaseFolder());
            return;
        }
    }
}

}  // namespace

void SetPrinterDllSource(HMODULE resourceModule, const std::u16string& folder) {
    g_resourceModule = resourceModule;
    g_folder = folder;
}

void SetPrinterDllSourceFrom(CDeviceDescription_PlugIn* description) {
    if (!description) return;
    // A side lookup: the caller's last error stays what it was.
    const DWORD error = GetLastError();
    SetSourceFrom(description);
    SetLastError(error);
}

int BuildPrinterDllPath(std::u16string& path, const std::u16string& name) {
    path = g_folder;
    if (!path.empty() && path.back() != u'\\') path += u'\\';
    path += name + u".fpl";
    return 1;
}

bool LoadPrinterDll() {
    if (g_plugIn && g_entry) return true;
    WCHAR name[kNameChars] = {};
    if (!g_resourceModule || LoadStringW(g_resourceModule, kPrinterDllNameString, name, kNameChars) <= 0) return false;
    // Loaded by its full path only: a bare or relative name would be looked for along the
    // search path, where another file of that name could stand.
    const std::u16string text(name);
    if (g_folder.empty() || text.find_first_of(u"\\/:") != std::u16string::npos || text == u"." || text == u"..") {
        return false;
    }
    std::u16string path;
    BuildPrinterDllPath(path, text);
    if (g_plugIn) {
        FreeLibrary(g_plugIn);
        g_plugIn = nullptr;
    }
    g_plugIn = LoadLibraryW(path.c_str());
    if (!g_plugIn) {
        Kwps::TraceLog(Kwps::kTraceError, nullptr, 0, nullptr, "Cannot load the Printer DLL [name = %s, err = %d].",
                       WStringToUtf8(path).c_str(), static_cast<int>(GetLastError()));
        return false;
    }
    g_entry = GetProcAddress(g_plugIn, "OupmFunction");
    return g_entry != nullptr;
}

HMODULE GetPrinterDllModule() { return g_plugIn; }

void UnloadPrinterDll() {
    if (g_plugIn) FreeLibrary(g_plugIn);
    g_plugIn = nullptr;
    g_entry = nullptr;
}

}  // namespace Kwpf
