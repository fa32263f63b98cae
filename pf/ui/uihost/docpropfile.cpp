/*
 * Creates temporary files, records each under a per-user registry key and later sweeps those left
 * behind. CreateTempFile makes the file and has RegisterTempFile store its path as a value name,
 * with the owner window and instance as data. DeleteStaleFiles reads the entries back through
 * ReadRegisteredFiles, which also drops values whose file has gone, and handles those that have
 * lost their owner and are old enough. The registry key is the only state that outlives an object,
 * so entries can be swept by a later one.
 */
#include "uihost/docpropfile.h"

#include <win/thread.h>

#include <cstring>
#include <vector>

#include "base/files.h"
#include "description/dxdloader.h"
#include "settings/preservation.h"

namespace Kwpf {

const char16_t kDocPropFilePrefix[] = u"kw";

namespace {

// Closes the key on every way out of a scope. It must not be copied, as both copies would close
// the same handle.
struct RegKey {
    HKEY key = nullptr;
    ~RegKey() {
        if (key) RegCloseKey(key);
    }
};

HWND TopLevelWindow(HWND window) {
    while (window) {
        HWND parent = GetParent(window);
        if (!parent) break;
        window = parent;
    }
    return window;
}

HINSTANCE WindowInstance(HWND window) {
    return window ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) : nullptr;
}

}  // namespace

CDocPropFile::CDocPropFile(HANDLE printer) : keyPath_(GetUserRegistryRoot(printer) + u"\\TempFile") {}

CDocPropFile::~CDocPropFile() = default;

std::u16string CDocPropFile::CreateTempFile(HWND owner) {
    WCHAR folder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) return {};
    WCHAR name[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder, kDocPropFilePrefix, 0, name) == 0) return {};
    const std::u16string path = name;
    // GetTempFileNameW has already created the file on disk, so it is deleted when it cannot be
    // recorded; no later sweep would find it.
    if (!RegisterTempFile(path, owner)) {
        DeleteFileW(path.c_str());
        return {};
    }
    return path;
}

bool CDocPropFile::RegisterTempFile(const std::u16string& fileName, HWND window) {
    const HWND top = TopLevelWindow(window);
    const HINSTANCE instance = WindowInstance(top);
    RegKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key.key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // Both handles are widened to 64 bits, so 32-bit and 64-bit processes write the same layout:
    // window in bytes 0 to 7, instance in 8 to 15. Without a window both are 0, which the sweep
    // treats as an owner that has gone.
    BYTE data[16] = {};
    const uint64_t windowValue = reinterpret_cast<uintptr_t>(top);
    const uint64_t instanceValue = reinterpret_cast<uintptr_t>(instance);
    std::memcpy(data, &windowValue, 8);
    std::memcpy(data + 8, &instanceValue, 8);
    return RegSetValueExW(key.key, fileName.c_str(), 0, REG_BINARY, data, sizeof data) == ERROR_SUCCESS;
}

// Removes only the registry value; the file itself is left alone.
bool CDocPropFile::UnregisterTempFile(const std::u16string& fileName) {
    RegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_WRITE, &key.key) != ERROR_SUCCESS) return false;
    return RegDeleteValueW(key.key, fileName.c_str()) == ERROR_SUCCESS;
}

bool CDocPropFile::ReadRegisteredFiles(std::map<std::u16string, DocPropFileOwner>& files) {
    files.clear();
    std::vector<std::u16string> names;
    {
        RegKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key.key) != ERROR_SUCCESS) return false;
        for (DWORD index = 0;; ++index) {
            WCHAR name[MAX_PATH] = {};
            // Reset on each pass because the call replaces it with the length of the name just
            // read.
            DWORD nameLength = MAX_PATH;
            if (RegEnumValueW(key.key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
                break;
            }
            names.emplace_back(name, nameLength);
        }
    }
    // Values are removed only after the enumeration, so that removing one does not shift the
    // indexes of the others.
    for (const std::u16string& name : names) {
        WIN32_FIND_DATAW found{};
        if (!FindFile(name.c_str(), &found)) {
            UnregisterTempFile(name);
            continue;
        }
        RegKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key.key) != ERROR_SUCCESS) continue;
        BYTE data[16] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        // An entry whose data is not exactly 16 bytes is left out of the result, but its value
        // stays in the registry.
        if (RegQueryValueExW(key.key, name.c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS || size != 16) {
            continue;
        }
        uint64_t windowValue = 0;
        uint64_t instanceValue = 0;
        std::memcpy(&windowValue, data, 8);
        std::memcpy(&instanceValue, data + 8, 8);
        files[name] = DocPropFileOwner{reinterpret_cast<HWND>(static_cast<uintptr_t>(windowValue)),
                                       reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(instanceValue))};
    }
    return !files.empty();
}

void CDocPropFile::DeleteStaleFiles() {
    std::map<std::u16string, DocPropFileOwner> files;
    ReadRegisteredFiles(files);
    for (const auto& [name, owner] : files) {
        // Windows reuses window handles, so a live window alone proves nothing; its instance must
        // also equal the recorded one.
        const bool ownerGone = !IsWindow(owner.window) || WindowInstance(owner.window) != owner.instance;
        if (!ownerGone) continue;
        WIN32_FIND_DATAW found{};
        if (!FindFile(name.c_str(), &found)) continue;
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        const DWORD written = found.ftLastWriteTime.dwHighDateTime;
        // The first test keeps the unsigned subtraction from wrapping, which would make a file
        // dated in the future look very old. The high parts must differ by at least 1001, so the
        // ignored low parts cannot bring the real age below 1000 units.
        if (now.dwHighDateTime < written || now.dwHighDateTime - written <= kDocPropFileStaleAge) continue;
        // The value names come from the registry, which any program of the user can write: only
        // a file of this driver in the temporary folder is ever deleted.
        if (IsDriverDocPropFile(name)) DeleteFileW(name.c_str());
        // The entry is also dropped when IsDriverDocPropFile refuses the name, so such a value is
        // not examined again at the next sweep.
        UnregisterTempFile(name);
    }
}

}  // namespace Kwpf
