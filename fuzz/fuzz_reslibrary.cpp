// Feeds resource libraries (text files beside the driver that anyone may have edited) to the
// stand-in's resource layer: the library is loaded as a data module, then its strings, raw data,
// icons and bitmaps are looked up and loaded.
//
// Input: the library file's bytes.
#include <kwplat/control.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzzprinter.h"

namespace {

const char16_t kLibraryPath[] = u"C:\\fuzz\\KWRES.DLL";
constexpr WORD kIds[] = {0, 1, 2, 15, 16, 17, 100, 4047, 20487, 20503, 24036, 24037, 65535};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("reslibrary");
    KwFuzz::MakeFolderOf(kLibraryPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KwFuzz::WriteInputFile(KwPlat::MapPath(kLibraryPath), data, size);
    HMODULE library = LoadLibraryExW(kLibraryPath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!library) return 0;
    for (WORD id : kIds) {
        WCHAR text[80];
        LoadStringW(library, id, text, 80);
        LPWSTR direct = nullptr;
        LoadStringW(library, id, reinterpret_cast<LPWSTR>(&direct), 0);
        if (HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(id), RT_RCDATA)) {
            const DWORD bytes = SizeofResource(library, found);
            const BYTE* raw = static_cast<const BYTE*>(LockResource(LoadResource(library, found)));
            volatile BYTE sum = 0;
            for (DWORD i = 0; raw && i < bytes; ++i) sum = static_cast<BYTE>(sum + raw[i]);
        }
        if (HANDLE icon = LoadImageW(library, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0)) {
            DestroyIcon(static_cast<HICON>(icon));
        }
        if (HANDLE bitmap = LoadImageW(library, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0)) {
            DeleteObject(bitmap);
        }
    }
    FreeLibrary(library);
    return 0;
}
