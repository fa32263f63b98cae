/*
 * Finds a document-monitor client through the registry, loads its library and forwards calls to
 * the entries resolved from it. Opening a handle searches the registry, loads the library if no
 * handle is open and counts a reference; closing the last handle unloads it and clears the
 * entries. Paths, module, entries and count are process-wide and have no lock, so calls must not
 * overlap. Job data goes to the client unchanged when it has the extended entry, and otherwise
 * through a conversion into a temporary block.
 */
#include "bindings/docmon.h"

#include <win/version.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/strutil.h"

namespace Kwpf {

namespace {

const char16_t kClientKey[] = u"SOFTWARE\\Quillon\\Wendmere\\Client\\DocMon";

using FnInitialize = void* (*)(uint32_t);
using FnUninitialize = int32_t (*)(void*);
using FnExec = void (*)(void*);
using FnCreateId = int32_t (*)(void*, void*);
using FnSetData = int32_t (*)(void*, const void*);

// The client's entries, in the order they are resolved: the first 14 are required.
enum Entry {
    kSetGroupStyle,
    kCreateJobId,
    kSetJobId,
    kUnInitializeDocMon,
    kInitializeDocMon,
    kSetDestinationCount,
    kSetPortName,
    kSetFriendlyName,
    kSetParamStyle,
    kCreateClientId,
    kExecDocMon,
    kExecDocMonPreferences,
    kSetJobDestinations,
    kSetVqmData,
    kExecDocMonWithStatus,
    kExecDocMonPreferencesWithStatus,
    kSetVqmDataEx,
    kEntryCount
};
// Entries 0 to 13 are required; the last three may be missing, which leaves them null.
constexpr int kRequiredEntries = kSetVqmData + 1;
// Matched to Entry by position, so a name and its enumerator must be added or moved together.
const char* const kEntryNames[kEntryCount] = {
    "VqmSetGroupStyle",        "VqmCreateJobId",      "VqmSetJobId",
    "VqmUnInitializeDocMon",   "VqmInitializeDocMon", "VqmSetDestinationCount",
    "VqmSetPortName",          "VqmSetFriendlyName",  "VqmSetParamStyle",
    "VqmCreateClientId",       "VqmExecDocMon",       "VqmExecDocMonPreferences",
    "VqmSetJobDestinations",   "VqmSetVqmData",       "VqmExecDocMonWithStatus",
    "VqmExecDocMonPreferencesWithStatus", "VqmSetVqmDataEx",
};

// Process-wide; the property sheet and the printing application use it one at a time.
std::string g_markerPath;
// Set by a successful registry search, which has to come before DocMonLoadLibrary; while it is
// empty nothing is loaded.
std::string g_libraryPath;
HMODULE g_module = nullptr;
int32_t g_references = 0;
FARPROC g_entries[kEntryCount] = {};
// 1 while the loaded client has kSetVqmDataEx; it decides which record layout DocMonSetJobData
// sends.
uint32_t g_extendedData = 0;

template <class Fn>
Fn EntryOf(Entry entry) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(g_entries[entry]));
}

// A text value of the client's key, at most `limit` bytes in the ANSI code page.
bool ReadValue(HKEY key, const char16_t* name, size_t limit, std::string& text) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0 ||
        size > 4096) {
        return false;
    }
    // Registry text may be stored without its ending zero, so one spare zero unit is added. A size
    // of 7 bytes gives 4 units, enough for the odd byte as well.
    std::u16string value(size / sizeof(char16_t) + 1, u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size) != ERROR_SUCCESS) {
        return false;
    }
    value.resize(std::char_traits<char16_t>::length(value.c_str()));
    text = WStringToAnsi(value);
    // Strictly below the limit, which leaves room for an ending zero: a limit of 128 accepts at
    // most 127 bytes.
    return !text.empty() && text.size() < limit;
}

uint32_t ReadU32(const BYTE* at) { return GetDwordLE(at); }

// Copies a text of a record into its field of the older layout, ended inside the field.
void CopyText(BYTE* to, const BYTE* from, size_t field) {
    // A 260-byte field takes at most 259 bytes of text and its zero; longer texts are cut.
    const size_t length = strnlen(reinterpret_cast<const char*>(from), field - 1);
    std::memcpy(to, from, length);
    to[length] = 0;
}

}  // namespace

int GetWindowsPlatformKind() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return 0;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) return kPlatformNT;
    if (version.dwPlatformId == 1) return kPlatformWin9x;  // VER_PLATFORM_WIN32_WINDOWS
    return 0;
}

// Succeeds only when the key's default value names an existing file and VqmApi holds a text. Both
// paths are stored together at the end, so a failed search leaves the earlier pair in place.
bool DocMonFindClientLibrary() {
    HKEY key = nullptr;
    // Reads the 32-bit view of the registry even from a 64-bit process.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kClientKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
        return false;
    }
    std::string marker;
    std::string library;
    bool found = ReadValue(key, nullptr, MAX_PATH, marker);
    if (found) {
        const std::u16string wide = AnsiToWString(marker);
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        found = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    found = found && ReadValue(key, u"VqmApi", 128, library);
    RegCloseKey(key);
    if (found) {
        g_markerPath = marker;
        g_libraryPath = library;
    }
    return found;
}

int DocMonIsAvailable(int platformKind) {
    if (platformKind != kPlatformWin9x && platformKind != kPlatformNT) return 0;
    return DocMonFindClientLibrary() ? 2 : 0;
}

// The entries are cleared before the module goes, so that no later call jumps into unloaded code.
// The reference count and g_module are left to the caller.
BOOL DocMonFreeLibrary(HMODULE module) {
    for (FARPROC& entry : g_entries) entry = nullptr;
    g_extendedData = 0;
    return module ? FreeLibrary(module) : FALSE;
}

// A library that cannot be loaded gives null with the error still 0; only a missing required entry
// sets kDocMonMissingEntry.
HMODULE DocMonLoadLibrary(uint32_t /*flag*/, int32_t* error) {
    if (error) *error = 0;
    HMODULE module = g_libraryPath.empty() ? nullptr : LoadLibraryW(AnsiToWString(g_libraryPath).c_str());
    if (!module) return nullptr;
    for (int i = 0; i < kEntryCount; ++i) {
        g_entries[i] = GetProcAddress(module, kEntryNames[i]);
        if (!g_entries[i] && i < kRequiredEntries) {
            // Also clears the entries resolved so far, so a rejected client leaves none behind.
            DocMonFreeLibrary(module);
            if (error) *error = kDocMonMissingEntry;
            return nullptr;
        }
    }
    g_extendedData = g_entries[kSetVqmDataEx] ? 1 : 0;
    return module;
}

DocMonHandle DocMonInitializeEx(uint32_t flag, int32_t* error) {
    if (error) *error = 0;
    const int kind = GetWindowsPlatformKind();
    if (kind == 0 || DocMonIsAvailable(kind) == 0) return nullptr;
    // Later handles share the loaded module, even if the search just above stored a different
    // path.
    if (g_references == 0) {
        g_module = DocMonLoadLibrary(flag, error);
        if (!g_module) return nullptr;
    }
    ++g_references;
    auto initialize = EntryOf<FnInitialize>(kInitializeDocMon);
    DocMonHandle handle = initialize ? initialize(flag) : nullptr;
    // The count drops only when the client gave no handle, taking back the reference added above;
    // a failed first open thus unloads the library again.
    if (!handle && --g_references == 0) {
        DocMonFreeLibrary(g_module);
        g_module = nullptr;
    }
    return handle;
}

DocMonHandle DocMonInitialize(uint32_t flag) {
    int32_t ignored = 0;
    return DocMonInitializeEx(flag, &ignored);
}

int32_t DocMonUninitialize(DocMonHandle handle) {
    auto uninitialize = EntryOf<FnUninitialize>(kUnInitializeDocMon);
    if (!handle || !uninitialize) return 0;
    // The client closes its handle while its code is still loaded; only then may the last
    // reference unload it. A null handle returns earlier and does not touch the count.
    const int32_t result = uninitialize(handle);
    if (g_references > 0 && --g_references == 0) {
        DocMonFreeLibrary(g_module);
        g_module = nullptr;
    }
    return result;
}

void DocMonExec(DocMonHandle handle) {
    if (auto exec = EntryOf<FnExec>(kExecDocMon)) exec(handle);
}

int32_t DocMonCreateJobId(DocMonHandle handle, void* identifier) {
    auto create = EntryOf<FnCreateId>(kCreateJobId);
    // Returns 0 when no client is loaded, the same as a 0 from the client itself.
    return create ? create(handle, identifier) : 0;
}

int32_t DocMonCreateClientId(DocMonHandle handle, void* identifier) {
    auto create = EntryOf<FnCreateId>(kCreateClientId);
    return create ? create(handle, identifier) : 0;
}

void DocMonConvertJobData(const BYTE* record, BYTE* block) {
    const uint32_t count = ReadU32(record + 4);
    PutDwordLE(block, count);
    // Only type 3 maps to 2; every other value becomes 0.
    PutDwordLE(block + 4, ReadU32(record + 8) == 3 ? 2 : 0);
    PutDwordLE(block + 8, ReadU32(record + 12));
    CopyText(block + 12, record + 16, 260);
    CopyText(block + 272, record + 276, 256);
    BYTE* first = block + kDocMonOldHeaderSize;
    // The header ends with the address of the first destination, at 528 + 8 = 536. It points into
    // this same block, so the block must not be moved afterwards.
    std::memcpy(block + 528, &first, sizeof first);
    // The destinations are where the record's pointer says (they need not follow the record).
    const BYTE* destinations = nullptr;
    std::memcpy(&destinations, record + 600, sizeof destinations);
    // A null pointer means the destinations start right after the record, at byte 608.
    if (!destinations) destinations = record + kDocMonRecordSize;
    for (uint32_t i = 0; i < count; ++i) {
        // The strides differ: destination 2 is read at 2 x 812 = 1624 and written at 536 + 2 x 660
        // = 1856.
        const BYTE* from = destinations + static_cast<size_t>(kDocMonDestinationSize) * i;
        BYTE* to = first + static_cast<size_t>(kDocMonOldDestinationSize) * i;
        const uint32_t type = ReadU32(from + 4);
        PutDwordLE(to, kDocMonOldDestinationSize);
        PutDwordLE(to + 4, type == 6 ? 1 : 0);
        PutDwordLE(to + 8, ReadU32(from + 8));
        const struct {
            size_t offset;
            // Offsets are the same in both layouts, and the fields adjoin: 12 + 260 = 272, and so
            // on up to 628 + 32 = 660, the older destination size.
            size_t field;
        } texts[] = {{12, 260}, {272, 64}, {336, 260}, {596, 32}, {628, 32}};
        for (const auto& text : texts) CopyText(to + text.offset, from + text.offset, text.field);
    }
}

int32_t DocMonSetJobData(DocMonHandle handle, const BYTE* record) {
    if (!record) return 0;
    if (g_extendedData) {
        if (auto setEx = EntryOf<FnSetData>(kSetVqmDataEx)) return setEx(handle, record);
    }
    auto set = EntryOf<FnSetData>(kSetVqmData);
    if (!set) return 0;
    // Widened before multiplying so the product is not cut to 32 bits; two destinations need 536 +
    // 1320 = 1856 bytes.
    const size_t size =
        kDocMonOldHeaderSize + static_cast<size_t>(kDocMonOldDestinationSize) * ReadU32(record + 4);
    // Zeroed memory is required, as the conversion writes only the used part of each text field.
    BYTE* block = static_cast<BYTE*>(std::calloc(1, size));
    if (!block) return 0;
    DocMonConvertJobData(record, block);
    const int32_t result = set(handle, block);
    // The converted block lives only for the duration of the client's call.
    std::free(block);
    return result;
}

int32_t DocMonReferenceCount() { return g_references; }

}  // namespace Kwpf
