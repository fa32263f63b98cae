// The maker's companion libraries as a fuzz target plays them (fakes/companionfake.cpp): one file
// copied under each library's name where the driver looks for it, every copy answering from the
// same input.
#pragma once
#include <kwplat/control.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/companioninput.h"

namespace KwFuzz {

// What the copies read their answers from; a target points it at each input before it runs.
inline KwFuzzFakeInput& Companions() {
    static KwFuzzFakeInput input{nullptr, 0, 0};
    return input;
}

inline void SetCompanionInput(const uint8_t* data, size_t size) { Companions() = KwFuzzFakeInput{data, size, 0}; }

// Copies the fake to the Windows path and attaches the copy to the shared input; the copy stays
// loaded by the target, so what the driver loads under that path is the attached one. Null when
// it cannot.
inline HMODULE InstallCompanion(const std::u16string& windowsPath) {
    std::error_code ec;
    const std::filesystem::path host = KwPlat::MapPath(windowsPath);
    std::filesystem::create_directories(host.parent_path(), ec);
    std::filesystem::copy_file(KWFUZZ_COMPANION_FAKE, host, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return nullptr;
    HMODULE module = LoadLibraryW(windowsPath.c_str());
    using AttachFn = void (*)(KwFuzzFakeInput*);
    auto attach = reinterpret_cast<AttachFn>(reinterpret_cast<void*>(GetProcAddress(module, "KwFuzzFake_Attach")));
    if (!attach) return nullptr;
    attach(&Companions());
    return module;
}

// A text value under HKEY_LOCAL_MACHINE, in the registry view `view` (0: the native one).
inline bool SetMachineText(const std::u16string& keyPath, const char16_t* name, const std::u16string& value,
                           REGSAM view = 0) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const bool set = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// The document-monitor client, found through its key (in the 32-bit view) with its marker file.
inline HMODULE InstallDocMonCompanion() {
    const std::u16string library = u"C:\\Program Files\\Quillon\\vqmapi.dll";
    const std::u16string marker = u"C:\\Program Files\\Quillon\\docmon.exe";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(KwPlat::MapPath(marker)).parent_path(), ec);
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    CloseHandle(file);
    const std::u16string key = u"SOFTWARE\\Quillon\\Wendmere\\Client\\DocMon";
    if (!SetMachineText(key, nullptr, marker, KEY_WOW64_32KEY) ||
        !SetMachineText(key, u"VqmApi", library, KEY_WOW64_32KEY)) {
        return nullptr;
    }
    return InstallCompanion(library);
}

// The security-watermark product, installed and knowing the driver.
inline HMODULE InstallQrzCompanion(const std::u16string& driverName) {
    const std::u16string library = u"C:\\Program Files\\Tarrow\\qrzdrvif.dll";
    const std::u16string key = u"SOFTWARE\\Tarrow\\Velmora Basic";
    if (!SetMachineText(key, u"DRVIFInstallPath", library) ||
        !SetMachineText(key + u"\\PRINTERS", u"TYPE_0", u"\"" + driverName + u"\"")) {
        return nullptr;
    }
    return InstallCompanion(library);
}

}  // namespace KwFuzz
