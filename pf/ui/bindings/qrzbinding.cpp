/*
 * Reaches the product's library through entries looked up by name, at a path read from the
 * registry. Creating a handle loads the library and counts the handle; the calls after it find
 * their entries in that same module, so they reach the product only while a counted handle keeps
 * it loaded. The module, the count and the loader calls are shared by the whole process without a
 * lock, so calls that create or release handles must not overlap. The two checks for product and
 * printer read only the registry and the disk and load nothing.
 */
#include "bindings/qrzbinding.h"

#include "bindings/kernelloader.h"

#include <vector>

#include "base/strutil.h"

namespace Kwpf {

namespace {

const char16_t kProductKey[] = u"SOFTWARE\\Tarrow\\Velmora Basic";
const char16_t kLibraryValue[] = u"DRVIFInstallPath";
// In bytes, as the registry counts: 256 bytes are 128 UTF-16 units. A longer value makes the query
// fail, and the path then counts as unreadable.
constexpr DWORD kLibraryPathBytes = 256;

// Process-wide: the library and the handles made with it.
HMODULE g_library = nullptr;
// Counts only nonzero handles; the library may be freed only at zero.
int g_handles = 0;
KernelLoader g_loader;

bool InitLoader() { return InitKernelLoader(g_loader); }

// The library's path from the product's key (ANSI), empty when it cannot be read.
std::string LibraryPath() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string();
    // One unit more than the query may fill, all zero, so a value stored without its terminator
    // still ends inside the buffer.
    char16_t buffer[kLibraryPathBytes / sizeof(char16_t) + 1] = {};
    DWORD size = kLibraryPathBytes;
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(key, kLibraryValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::string();
    return WStringToAnsi(std::u16string(buffer));
}

template <class Fn>
Fn Entry(const char* name) {
    // Null while no library is loaded, so each caller must test the entry and supply its own
    // failure value.
    if (!g_library || !g_loader.getProcAddress) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(g_loader.getProcAddress(g_library, name)));
}

void ShowFailure(HWND parent) {
    // The text says that an unexpected error occurred and that the changes to the hidden-print
    // settings are discarded; the title reads "Warning".
    MessageBoxW(parent, u"予期しないエラーが発生しました。\n[隠し印刷の設定]の変更は破棄されます。", u"警告",
                MB_OK | MB_ICONWARNING);
}

void FreeIfUnused() {
    if (g_handles == 0 && g_library) {
        g_loader.freeLibrary(g_library);
        // Cleared with the free: the next create tests this pointer to decide whether to load, and
        // Entry would otherwise search an unloaded module.
        g_library = nullptr;
    }
}

using FnCreate = QrzHandle (*)(const char*, const char*, const char*, int32_t);
using FnHandle = int32_t (*)(QrzHandle);
using FnDisplay = int32_t (*)(QrzHandle, HWND, BYTE*, int32_t, int32_t*);
using FnSetSettings = int32_t (*)(QrzHandle, const BYTE*, int32_t, const BYTE*, int32_t);
// The records travel as plain addresses: the product knows them by their layout only.
using FnConflict = int32_t (*)(QrzHandle, void*, const BYTE*, int32_t, HWND);
using FnRecords = int32_t (*)(QrzHandle, void*);

}  // namespace

bool KwqrzIsInstalled() {
    const std::string path = LibraryPath();
    if (path.empty()) return false;
    // Opens the same ANSI form of the path that KwqrzCreateHandle loads, for reading only, without
    // running any of the library's code.
    HANDLE file = CreateFileW(AnsiToWString(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool KwqrzIsPrinterRegistered(const std::string& driverName) {
    HKEY product = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &product) != ERROR_SUCCESS) return false;
    HKEY printers = nullptr;
    const LSTATUS opened = RegOpenKeyExW(product, u"PRINTERS", 0, KEY_READ, &printers);
    RegCloseKey(product);
    if (opened != ERROR_SUCCESS) return false;
    DWORD nameLength = 0;
    DWORD dataLength = 0;
    bool found = false;
    if (RegQueryInfoKeyW(printers, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nameLength,
                         &dataLength, nullptr, nullptr) == ERROR_SUCCESS) {
        const std::string quoted = "\"" + driverName + "\"";
        // The registry reports the longest name without its terminator, hence one unit more. The
        // data buffer also gets one spare unit, which is held back from the size offered to each
        // read.
        std::vector<char16_t> name(nameLength + 1);
        std::vector<BYTE> data(dataLength + sizeof(char16_t));
        for (DWORD index = 0; !found; ++index) {
            DWORD nameSize = static_cast<DWORD>(name.size());
            DWORD dataSize = static_cast<DWORD>(data.size() - sizeof(char16_t));
            DWORD type = 0;
            // Cleared for each value, so a short one is not followed by the remains of a longer
            // one.
            std::fill(data.begin(), data.end(), 0);
            // Any failure ends the search, the normal one being the end of the values.
            if (RegEnumValueW(printers, index, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) !=
                ERROR_SUCCESS) {
                break;
            }
            const std::string valueName = WStringToAnsi(std::u16string(name.data(), nameSize));
            // The data is read within what the registry gave.
            const std::u16string wide(reinterpret_cast<const char16_t*>(data.data()), dataSize / sizeof(char16_t));
            const std::string text = WStringToAnsi(wide.substr(0, wide.find(u'\0')));
            const size_t at = driverName.empty() ? std::string::npos : text.find(driverName);
            // The driver name must stand in quotes: for Foo in "Foo" the match is at 1 and the
            // five characters from 0 are compared. The test at > 0 keeps at - 1 from wrapping. The
            // value's name must also carry a digit at index 5, as TYPE_0 does.
            found = at != std::string::npos && at > 0 && text.compare(at - 1, quoted.size(), quoted) == 0 &&
                    valueName.find("TYPE_") != std::string::npos && valueName.size() > 5 && valueName[5] >= '0' &&
                    valueName[5] <= '9';
        }
    }
    RegCloseKey(printers);
    return found;
}

QrzHandle KwqrzCreateHandle(const char* printerName, const char* driverName, const char* pageLanguage,
                            int32_t languageId) {
    if (!InitLoader()) return 0;
    if (!g_library) {
        const std::string path = LibraryPath();
        if (path.empty()) return 0;
        // The flag makes the search for the library's own dependencies start in the library's
        // folder instead of the application's.
        g_library = g_loader.loadLibrary(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!g_library) return 0;
    }
    auto create = Entry<FnCreate>("KWQRZ_CreateHandle");
    const QrzHandle handle = create ? create(printerName, driverName, pageLanguage, languageId) : 0;
    if (handle) ++g_handles;
    // When the entry is missing or the product refuses, and no other handle is open, this unloads
    // the library just loaded.
    FreeIfUnused();
    return handle;
}

int32_t KwqrzReleaseHandle(QrzHandle handle) {
    auto release = Entry<FnHandle>("KWQRZ_ReleaseHandle");
    const int32_t result = release ? release(handle) : 0;
    // Any nonzero handle lowers the count, whatever the product answered, so each handle must be
    // released exactly once. The free comes last because the release entry lives in the library.
    if (handle && g_handles > 0) --g_handles;
    FreeIfUnused();
    return result;
}

int32_t KwqrzDisplayUI(QrzHandle handle, HWND parent, BYTE* buffer, int32_t size, int32_t* inUse) {
    auto display = Entry<FnDisplay>("KWQRZ_DisplayUI");
    // With the entry missing, buffer and inUse stay untouched. A -1 from the product itself is
    // treated the same way and also brings up the box.
    const int32_t result = display ? display(handle, parent, buffer, size, inUse) : -1;
    if (result == -1 && parent) ShowFailure(parent);
    return result;
}

int32_t KwqrzGetSizeOfSettings(QrzHandle handle) {
    auto size = Entry<FnHandle>("KWQRZ_GetSizeOfSettings");
    return size ? size(handle) : -1;
}

int32_t KwqrzSetQrzSettings(QrzHandle handle, const BYTE* first, int32_t firstSize, const BYTE* second,
                            int32_t secondSize) {
    auto set = Entry<FnSetSettings>("KWQRZ_SetQRZSettings");
    return set ? set(handle, first, firstSize, second, secondSize) : 0;
}

int32_t KwqrzCheckConflict(QrzHandle handle, QrzDriverSetting* records, const BYTE* blob, int32_t size, HWND parent) {
    auto check = Entry<FnConflict>("KWQRZ_CheckConflict");
    const int32_t result = check ? check(handle, records, blob, size, parent) : -1;
    if (result == -1 && parent) ShowFailure(parent);
    return result;
}

int32_t KwqrzGetNumOfIDs(QrzHandle handle) {
    auto count = Entry<FnHandle>("KWQRZ_GetNumOfIDs");
    return count ? count(handle) : -1;
}

int32_t KwqrzGetIDList(QrzHandle handle, QrzDriverSetting* records) {
    auto list = Entry<FnRecords>("KWQRZ_GetIDList");
    return list ? list(handle, records) : 0;
}

int32_t KwqrzSetDriverSettings(QrzHandle handle, QrzDriverSetting* records) {
    auto set = Entry<FnRecords>("KWQRZ_SetDriverSettings");
    return set ? set(handle, records) : 0;
}

int32_t KwqrzGetNumOfOutputs(QrzHandle handle) {
    auto count = Entry<FnHandle>("KWQRZ_GetNumOfOutputs");
    return count ? count(handle) : -1;
}

int KwqrzOpenHandles() { return g_handles; }

}  // namespace Kwpf
