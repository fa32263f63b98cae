// Feeds the strings of the printer plug-in file (".fpl") and of the library that names it: the
// name's string 2 (from a resource library beside the driver, or the sample's own) leads to the
// plug-in file, which is loaded afresh for each input with the input's string resources, and
// its string 8308 gives the authentication prompt's language. Any text is read within its
// buffers; a name with a folder in it is never followed.
//
// Input: byte 0 bit 0: the first part (a 16-bit little-endian length and that many bytes) is
// the resource text of the library holding string 2; the rest is the plug-in file's resource
// text.
#include <dlfcn.h>
#include <kwplat/control.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bindings/printerdll.h"
#include "companionfake.h"
#include "description/dxdloader.h"
#include "docevents/authprompt.h"
#include "fuzzprinter.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Plug-in File";
const std::u16string kNames = u"C:\\fuzz\\names.dll";
HANDLE g_printer = nullptr;
Kwpf::CDeviceDescription_PlugIn* g_description = nullptr;
void (*g_setText)(const char*, size_t) = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("uiprinterdll");
    if (!KwFuzz::InstallSamplePrinter(kPrinter, g_printer)) std::abort();
    g_description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(g_printer);
    // The sample names its plug-in file "kwmf4500". The target holds the file itself, outside the
    // platform's module list, so that the driver's every load reads the resource text set last.
    const std::u16string file = KwPlat::GetDriverFolder() + u"kwmf4500.fpl";
    KwFuzz::MakeFolderOf(file);
    std::error_code ec;
    std::filesystem::copy_file(KWFUZZ_COMPANION_FAKE, KwPlat::MapPath(file),
                               std::filesystem::copy_options::overwrite_existing, ec);
    void* held = ec ? nullptr : dlopen(KwPlat::MapPath(file).c_str(), RTLD_NOW | RTLD_LOCAL);
    g_setText = held ? reinterpret_cast<void (*)(const char*, size_t)>(dlsym(held, "KwFuzzFake_SetResourceText"))
                     : nullptr;
    KwFuzz::MakeFolderOf(kNames);
    if (!g_description || !g_setText) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool ownNames = (data[0] & 1) != 0;
    ++data;
    --size;
    HMODULE names = nullptr;
    if (ownNames) {
        const size_t length = size < 2 ? 0 : std::min<size_t>(data[0] | (data[1] << 8), size - 2);
        KwFuzz::WriteInputFile(KwPlat::MapPath(kNames), data + (size < 2 ? 0 : 2), length);
        const size_t used = (size < 2 ? size : 2) + length;
        data += used;
        size -= used;
        names = LoadLibraryExW(kNames.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        Kwpf::SetPrinterDllSource(names, KwPlat::GetDriverFolder());
    } else {
        Kwpf::SetPrinterDllSourceFrom(g_description);
    }
    g_setText(reinterpret_cast<const char*>(data), size);
    Kwpf::UnloadPrinterDll();
    const LONG language = Kwpf::GetAuthPromptLanguage();
    if (language < 0 || language > 999999999) std::abort();
    Kwpf::UnloadPrinterDll();
    Kwpf::SetPrinterDllSource(nullptr, std::u16string());
    if (names) FreeLibrary(names);
    return 0;
}
