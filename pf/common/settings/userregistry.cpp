/*
 * Keeps per-user settings in the registry below HKEY_CURRENT_USER, for the most part under one key
 * per printer that is named after the printer's id. CCurrentUserRegAccess reads and writes typed
 * values at a given path; the printer functions work out that path and pass the work on to it.
 * Writers first make sure the printer key exists and carries the printer's attributes as its
 * default value. That marker is what the clean-up later relies on to recognise printer keys and to
 * delete only those of local printers. Saved favourites are sub-keys whose names are hex-encoded.
 */
#include "settings/userregistry.h"

#include "base/printerdata.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "description/dxdloader.h"

#include <algorithm>
#include <cstring>

namespace Kwpf {

namespace {

const char16_t kPrinterIdValue[] = u"PRNID";
const char16_t kSuppressedAnswersKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";
constexpr DWORD kAttributeLocal = 0x00000040;  // PRINTER_ATTRIBUTE_LOCAL
constexpr DWORD kSubKeyNameChars = 255;
constexpr DWORD kValueNameChars = 260;
constexpr DWORD kValueDataBytes = 33160;

// Closes a key when it goes out of scope.
class CKeyHolder {
public:
    CKeyHolder() = default;
    ~CKeyHolder() {
        if (key_) RegCloseKey(key_);
    }
    // Two holders of the same handle would close it twice.
    CKeyHolder(const CKeyHolder&) = delete;
    CKeyHolder& operator=(const CKeyHolder&) = delete;
    // Meant for one successful open per holder: a second one would overwrite the first handle
    // without closing it.
    PHKEY Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

bool OpenUserKey(const std::u16string& path, REGSAM access, CKeyHolder& key) {
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, key.Out()) == ERROR_SUCCESS;
}

// Opens the key when it already exists; otherwise creates it together with missing parents, and it
// outlasts a restart.
bool CreateUserKey(const std::u16string& path, CKeyHolder& key) {
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, key.Out(), nullptr) == ERROR_SUCCESS;
}

// True when the key already holds exactly this value (same type and bytes).
bool HasUserValue(const std::u16string& path, const std::u16string& name, DWORD type, const void* data, DWORD size) {
    CKeyHolder key;
    if (!OpenUserKey(path, KEY_QUERY_VALUE, key)) return false;
    DWORD storedType = REG_NONE;
    DWORD storedSize = 0;
    // Asking without a buffer gives just the type and size, so a value that differs in either is
    // ruled out before its data is read.
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &storedType, nullptr, &storedSize) != ERROR_SUCCESS ||
        storedType != type || storedSize != size) {
        return false;
    }
    // Two empty values of the same type are equal; this also keeps a null data pointer away from
    // memcmp.
    if (size == 0) return true;
    std::vector<BYTE> stored(size);
    // Type and size are compared again because the value may have changed between the two queries.
    return RegQueryValueExW(key.Get(), name.c_str(), nullptr, &storedType, stored.data(), &storedSize) ==
               ERROR_SUCCESS &&
           storedType == type && storedSize == size && std::memcmp(stored.data(), data, size) == 0;
}

bool SetUserValue(const std::u16string& path, const std::u16string& name, DWORD type, const void* data, DWORD size) {
    // Rewriting an unchanged value would only write the whole hive to disk again.
    if (HasUserValue(path, name, type, data, size)) return true;
    // The key is opened for writing only from here on, so an unchanged value needs no more than
    // query access.
    CKeyHolder key;
    if (!CreateUserKey(path, key)) return false;
    return RegSetValueExW(key.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

// Text of stored bytes: up to the first NUL, never beyond the data.
std::u16string TextOfBytes(const BYTE* data, DWORD size) {
    // The division drops an odd last byte: 7 stored bytes give 3 characters.
    std::u16string text(size / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
    auto nul = text.find(u'\0');
    if (nul != std::u16string::npos) text.resize(nul);
    return text;
}

// An empty sub-key means the key itself, so no trailing backslash is added.
std::u16string JoinPath(const std::u16string& key, const std::u16string& subKey) {
    return subKey.empty() ? key : key + u"\\" + subKey;
}

// The path of a sub-key of the printer key; false when the printer has no key path.
bool PrinterSubKeyPath(HANDLE printer, const std::u16string& subKey, std::u16string& path) {
    std::u16string key;
    if (!GetPrinterUserKeyPath(printer, key)) return false;
    path = JoinPath(key, subKey);
    return true;
}

// Same, for a writer: also makes sure the printer key exists.
bool PrinterSubKeyPathForWrite(HANDLE printer, const std::u16string& subKey, std::u16string& path) {
    std::u16string key;
    if (!GetPrinterUserKeyPath(printer, key)) return false;
    path = JoinPath(key, subKey);
    // The value is written even when the attributes could not be stored: the caller's value
    // matters more than the marker, and a key without the marker is never removed.
    EnsurePrinterUserKey(printer, key);
    return true;
}

// Removes the named key with everything below it; false when the root cannot be opened or the
// named key is not there.
bool DeleteUserTree(const std::u16string& rootPath, const std::u16string& name) {
    CKeyHolder root;
    if (!OpenUserKey(rootPath, KEY_ALL_ACCESS, root)) return false;
    return RegDeleteTreeW(root.Get(), name.c_str()) == ERROR_SUCCESS;
}

// The names an enumeration of a key gives (`next` asks for the i-th into a buffer of
// `capacity` characters), up to the first that it cannot give.
template <DWORD capacity, class Next>
void ListNames(std::vector<std::u16string>& names, Next next) {
    for (DWORD i = 0;; ++i) {
        WCHAR name[capacity];
        // Set anew for each name: the call replaces the capacity with the length of the name,
        // without its NUL, and that length is used below.
        DWORD cch = capacity;
        if (next(i, name, &cch) != ERROR_SUCCESS) break;
        names.emplace_back(name, cch);
    }
}

}  // namespace

// ---- CCurrentUserRegAccess -----------------------------------------------------------------

bool CCurrentUserRegAccess::WriteMultiString(const std::u16string& name, const std::vector<std::u16string>& values) {
    // Each text is followed by a NUL and the list by one more: {"a", "bc"} becomes 6 characters,
    // 12 bytes. An empty list is stored as a single NUL, which ReadMultiString returns as an empty
    // list.
    std::u16string block;
    for (const auto& v : values) {
        block += v;
        block.push_back(u'\0');
    }
    block.push_back(u'\0');
    return SetUserValue(keyPath_, name, REG_MULTI_SZ, block.data(), static_cast<DWORD>(block.size() * sizeof(char16_t)));
}

bool CCurrentUserRegAccess::WriteDword(const std::u16string& name, DWORD value) {
    return SetUserValue(keyPath_, name, REG_DWORD, &value, sizeof(value));
}

bool CCurrentUserRegAccess::WriteBinary(const std::u16string& name, const void* data, DWORD size) {
    // A null pointer is accepted only with size 0, which stores an empty value.
    if (!data && size) return false;
    return SetUserValue(keyPath_, name, REG_BINARY, data, size);
}

bool CCurrentUserRegAccess::WriteString(const std::u16string& name, const std::u16string& value) {
    // The terminating NUL is stored too, so "abc" takes 8 bytes.
    return SetUserValue(keyPath_, name, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
}

bool CCurrentUserRegAccess::ReadMultiString(const std::u16string& name, std::vector<std::u16string>& values) {
    values.clear();
    CKeyHolder key;
    if (!OpenUserKey(keyPath_, KEY_READ, key)) return false;
    DWORD type = 0, size = 0;
    // A value of another type, or one without any bytes, counts as not read; the caller's list has
    // already been cleared by then.
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ || size == 0) {
        return false;
    }
    std::vector<BYTE> data(size);
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return false;
    // Built from the size the second query reported, which can be smaller than the first one.
    std::u16string all(size / sizeof(char16_t), u'\0');
    if (!all.empty()) std::memcpy(all.data(), data.data(), all.size() * sizeof(char16_t));
    size_t start = 0;
    // For "a", NUL, "bc", NUL, NUL the rounds take 0 to 1 and 2 to 4, then find a NUL at 5 itself
    // and stop. An empty entry therefore ends the list, so a writer must not put one between
    // others. Data without a closing NUL is read to its end.
    while (start < all.size()) {
        size_t end = all.find(u'\0', start);
        if (end == std::u16string::npos) end = all.size();
        if (end == start) break;
        values.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

bool CCurrentUserRegAccess::ReadDword(const std::u16string& name, DWORD& value) {
    CKeyHolder key;
    if (!OpenUserKey(keyPath_, KEY_READ, key)) return false;
    DWORD read = 0, size = sizeof(read);
    // A stored value longer than four bytes makes the query fail. The result goes through a local,
    // so the caller's value is untouched on failure.
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    value = read;
    return true;
}

// On entry size is the buffer's capacity, on return the number of bytes. With a null buffer the
// capacity is ignored and the stored size is returned. A buffer that is too small gives false with
// the needed size, while a missing value or one of another type gives false with size 0.
bool CCurrentUserRegAccess::ReadBinary(const std::u16string& name, void* buffer, DWORD& size) {
    const DWORD capacity = size;
    size = 0;
    CKeyHolder key;
    if (!OpenUserKey(keyPath_, KEY_READ, key)) return false;
    DWORD type = 0, stored = 0;
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &stored) != ERROR_SUCCESS ||
        type != REG_BINARY) {
        return false;
    }
    // An existing empty value is a success with size 0. CQrzInfo::LoadFromUser depends on this to
    // honour an empty block.
    if (stored == 0) return true;
    if (!buffer) {
        size = stored;
        return true;
    }
    if (stored > capacity) {
        size = stored;  // never written past the caller's buffer
        return false;
    }
    // The limit passed is the size seen before, which is within the caller's capacity. If the
    // value has grown since, the query fails instead of overrunning the buffer, and size stays 0.
    DWORD got = stored;
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, static_cast<BYTE*>(buffer), &got) != ERROR_SUCCESS) {
        return false;
    }
    size = got;
    return true;
}

bool CCurrentUserRegAccess::ReadString(const std::u16string& name, std::u16string& value) {
    CKeyHolder key;
    if (!OpenUserKey(keyPath_, KEY_READ, key)) return false;
    DWORD type = 0, size = 0;
    // Only REG_SZ is accepted; a REG_EXPAND_SZ value counts as not read.
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
        return false;
    }
    // A value with no bytes at all, not even a NUL, is read as an empty text.
    if (size == 0) {
        value.clear();
        return true;
    }
    std::vector<BYTE> data(size);
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return false;
    // The registry does not guarantee a terminating NUL, so the text is cut from the bytes by
    // their size.
    value = TextOfBytes(data.data(), size);
    return true;
}

bool CCurrentUserRegAccess::DeleteSubKey(const std::u16string& name) {
    CKeyHolder key;
    if (!OpenUserKey(keyPath_, KEY_ALL_ACCESS, key)) return false;
    // RegDeleteKeyW refuses a key that still has sub-keys, so this removes only a key without any
    // below it.
    return RegDeleteKeyW(key.Get(), name.c_str()) == ERROR_SUCCESS;
}

bool CCurrentUserRegAccess::DeleteValue(const std::u16string& name) {
    CKeyHolder key;
    if (!OpenUserKey(keyPath_, KEY_ALL_ACCESS, key)) return false;
    return RegDeleteValueW(key.Get(), name.c_str()) == ERROR_SUCCESS;
}

// False means the key could not be opened; a key without sub-keys gives true and an empty list.
bool CCurrentUserRegAccess::EnumSubKeys(std::vector<std::u16string>& names) {
    names.clear();
    CKeyHolder key;
    if (!OpenUserKey(keyPath_, KEY_READ, key)) return false;
    ListNames<kSubKeyNameChars>(names, [&](DWORD i, WCHAR* name, DWORD* cch) {
        return RegEnumKeyExW(key.Get(), i, name, cch, nullptr, nullptr, nullptr, nullptr);
    });
    return true;
}

bool CCurrentUserRegAccess::EnumValues(std::map<std::u16string, std::u16string>& values) {
    values.clear();
    CKeyHolder key;
    if (!OpenUserKey(keyPath_, KEY_READ, key)) return false;
    std::vector<BYTE> data(kValueDataBytes);
    for (DWORD i = 0;; ++i) {
        WCHAR name[kValueNameChars];
        // Both sizes are inputs and outputs of the call, so they are set back to the full buffers
        // in each round. The data buffer itself is shared by all rounds.
        DWORD cch = kValueNameChars, type = 0, size = kValueDataBytes;
        if (RegEnumValueW(key.Get(), i, name, &cch, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
        if (cch == 0) continue;  // the default value
        values.emplace(std::u16string(name, cch), TextOfBytes(data.data(), size));
    }
    return true;
}

bool CCurrentUserRegAccess::EnumValueNames(std::vector<std::u16string>& names) {
    names.clear();
    CKeyHolder key;
    if (!OpenUserKey(keyPath_, KEY_READ, key)) return false;
    ListNames<kValueNameChars>(names, [&](DWORD i, WCHAR* name, DWORD* cch) {
        return RegEnumValueW(key.Get(), i, name, cch, nullptr, nullptr, nullptr, nullptr);
    });
    return true;
}

// Tests by opening the key for reading, so a key the user may not read counts as missing.
bool CCurrentUserRegAccess::KeyExists() {
    CKeyHolder key;
    return OpenUserKey(keyPath_, KEY_READ, key);
}

bool WriteUserDword(const std::u16string& keyPath, const std::u16string& name, DWORD value) {
    return CCurrentUserRegAccess(keyPath).WriteDword(name, value);
}

bool ReadUserDword(const std::u16string& keyPath, const std::u16string& name, DWORD& value) {
    return CCurrentUserRegAccess(keyPath).ReadDword(name, value);
}

// ---- The printer key -----------------------------------------------------------------------

bool GetPrinterUserKeyPath(HANDLE printer, std::u16string& path) {
    std::u16string id;
    if (!GetOrCreatePrinterId(printer, &id)) return false;
    path = GetUserRegistryRoot(printer) + u"\\" + id;
    return true;
}

bool EnsurePrinterUserKey(HANDLE printer, std::u16string keyPath) {
    bool result = false;
    {
        CKeyHolder existing;
        // A key that can be opened for writing is taken as complete, and its stored attributes are
        // not refreshed.
        if (OpenUserKey(keyPath, KEY_WRITE, existing)) {
            result = true;
        }
    }
    if (!result) {
        // The first write for a printer in this user's registry is when old keys are tidied.
        CleanUpRemovedPrinterKeys(printer);
        // The result of the clean-up is not looked at: stale keys that stay behind must not keep
        // this printer from getting its key.
        CKeyHolder key;
        if (CreateUserKey(keyPath, key)) {
            CPrinterInfoBuffer info(printer, 5);
            if (info.Fetch()) {
                DWORD attributes = reinterpret_cast<const PRINTER_INFO_5W*>(info.GetBuffer())->Attributes;
                // The empty name is the key's default value. DeleteLocalPrinterKeys reads these
                // four bytes back to tell a printer key from other keys and a local printer from a
                // connection.
                result = RegSetValueExW(key.Get(), u"", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&attributes),
                                        sizeof(attributes)) == ERROR_SUCCESS;
            }
        }
    }
    keyPath.clear();
    return result;
}

// Lists every sub-key of the root, including ones that belong to no printer;
// DeleteLocalPrinterKeys sorts those out.
bool ListUserPrinterKeys(HANDLE printer, std::vector<std::u16string>& names) {
    names.clear();
    CKeyHolder root;
    if (!OpenUserKey(GetUserRegistryRoot(printer), KEY_READ, root)) return false;
    for (DWORD i = 0;; ++i) {
        WCHAR name[kValueNameChars];
        DWORD cch = kValueNameChars;
        if (RegEnumKeyExW(root.Get(), i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, cch);
    }
    return true;
}

bool CleanUpRemovedPrinterKeys(HANDLE printer) {
    // Ids of the printers that still exist. Any doubt about that list stops the clean-up.
    std::vector<std::u16string> liveIds;
    DWORD needed = 0, count = 0;
    // The first call only asks for the buffer size, so running out of buffer is the expected
    // failure. PRINTER_ENUM_LOCAL leaves out network connections, so their keys are not matched by
    // a live id and stay in the list of candidates; the attribute check in DeleteLocalPrinterKeys
    // is what preserves them.
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return false;
    }
    // With no printers listed no id is live, and all keys below the root become candidates.
    if (needed >= sizeof(PRINTER_INFO_4W)) {
        std::vector<BYTE> buffer(needed);
        if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) return false;
        for (DWORD i = 0; i < count; ++i) {
            PRINTER_INFO_4W entry;
            // Only the structure is copied; its name pointer still points into buffer, which must
            // outlive the loop.
            std::memcpy(&entry, buffer.data() + i * sizeof(PRINTER_INFO_4W), sizeof(entry));
            HANDLE listed = nullptr;
            if (!entry.pPrinterName || !OpenPrinterW(entry.pPrinterName, &listed, nullptr)) {
                return false;  // its id is unknown, so its key could be taken for a stale one
            }
            std::u16string id;
            if (GetPrinterDataString(listed, std::u16string(), kPrinterIdValue, id)) liveIds.push_back(id);
            ClosePrinter(listed);
        }
    }
    std::vector<std::u16string> names;
    if (!ListUserPrinterKeys(printer, names)) return true;
    // What remains are the keys whose name is not the id of a listed printer.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::u16string& n) {
                                   return std::find(liveIds.begin(), liveIds.end(), n) != liveIds.end();
                               }),
                names.end());
    if (names.empty()) return true;
    return DeleteLocalPrinterKeys(printer, names);
}

bool DeleteLocalPrinterKeys(HANDLE printer, const std::vector<std::u16string>& names) {
    CKeyHolder root;
    // Without a root key there is nothing to delete, which counts as success.
    if (!OpenUserKey(GetUserRegistryRoot(printer), KEY_ALL_ACCESS, root)) return true;
    bool result = true;
    for (const auto& name : names) {
        DWORD attributes = 0;
        {
            // The inner block closes the sub-key before its tree is deleted, because Windows
            // removes a deleted key only once its last handle is closed.
            CKeyHolder sub;
            // A key that is already gone is skipped and does not turn the result to false.
            if (RegOpenKeyExW(root.Get(), name.c_str(), 0, KEY_QUERY_VALUE, sub.Out()) != ERROR_SUCCESS) continue;
            DWORD type = 0, size = sizeof(attributes);
            if (RegQueryValueExW(sub.Get(), u"", nullptr, &type, reinterpret_cast<BYTE*>(&attributes), &size) !=
                    ERROR_SUCCESS ||
                size != sizeof(attributes)) {
                continue;  // not a printer key ("WaterMark", "CustomForms", ...)
            }
        }
        // Attributes of 0x840 contain the 0x40 bit, so that key is deleted; 0x10 does not, so that
        // key stays and the result becomes false, although the loop goes on with the other names.
        if (attributes & kAttributeLocal) {
            if (RegDeleteTreeW(root.Get(), name.c_str()) != ERROR_SUCCESS) result = false;
        } else {
            result = false;  // a network connection's key stays
        }
    }
    return result;
}

// False only when the printer has no readable id; a key that could not be deleted still gives
// true. The suppressed dialog answers are cleared only after DeleteLocalPrinterKeys has succeeded.
bool RemovePrinterUserEntries(HANDLE printer) {
    std::u16string id;
    if (!GetPrinterDataString(printer, std::u16string(), kPrinterIdValue, id)) return false;
    if (DeleteLocalPrinterKeys(printer, {id})) {
        std::u16string again;
        if (GetOrCreatePrinterId(printer, &again)) {
            CCurrentUserRegAccess answers(kSuppressedAnswersKey);
            std::u16string text;
            // Reading first limits the deletion to text values that exist. The answers are named
            // after the id alone and after the id with "IsInitialized" added, so both names are
            // tried.
            if (answers.ReadString(again, text)) answers.DeleteValue(again);
            const std::u16string initialized = again + u"IsInitialized";
            if (answers.ReadString(initialized, text)) answers.DeleteValue(initialized);
        }
    }
    return true;
}

// ---- Values below the printer key --------------------------------------------------------------

bool ReadUserKeyString(const std::u16string& printerKeyPath, const std::u16string& subKey,
                       const std::u16string& name, std::u16string& value) {
    return CCurrentUserRegAccess(JoinPath(printerKeyPath, subKey)).ReadString(name, value);
}

bool ReadPrinterUserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                           std::u16string& value) {
    std::u16string key;
    // The path must be known before the value is read, and the && stops at the first step that
    // fails.
    return GetPrinterUserKeyPath(printer, key) && ReadUserKeyString(key, subKey, name, value);
}

bool ReadPrinterUserDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD& value) {
    std::u16string path;
    return PrinterSubKeyPath(printer, subKey, path) && CCurrentUserRegAccess(path).ReadDword(name, value);
}

bool ReadPrinterUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                           std::vector<BYTE>& data) {
    std::u16string key;
    return GetPrinterUserKeyPath(printer, key) && ReadUserKeyBinary(key, subKey, name, data);
}

bool ReadUserKeyBinary(const std::u16string& printerKeyPath, const std::u16string& subKey,
                       const std::u16string& name, std::vector<BYTE>& data) {
    CCurrentUserRegAccess access(JoinPath(printerKeyPath, subKey));
    DWORD size = 0;
    // Asks for the size first, then reads with that size as the capacity. An empty value is
    // reported as not read, so a caller who must tell empty from missing has to use ReadBinary
    // itself.
    if (!access.ReadBinary(name, nullptr, size) || size == 0) return false;
    std::vector<BYTE> bytes(size);
    if (!access.ReadBinary(name, bytes.data(), size) || size == 0) return false;
    // The second read may have returned fewer bytes than the first one announced. The caller's
    // vector is replaced only after this, so it keeps its content on failure.
    bytes.resize(size);
    data = std::move(bytes);
    return true;
}

std::unique_ptr<BYTE[]> ReadPrinterUserBinaryAlloc(HANDLE printer, const std::u16string& subKey,
                                                   const std::u16string& name, DWORD& size) {
    std::vector<BYTE> bytes;
    if (!ReadPrinterUserBinary(printer, subKey, name, bytes)) return nullptr;
    // The caller owns the returned buffer. size is set only on success, and the buffer is never
    // empty because ReadPrinterUserBinary refuses empty values.
    std::unique_ptr<BYTE[]> buffer(new BYTE[bytes.size()]);
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    size = static_cast<DWORD>(bytes.size());
    return buffer;
}

bool ReadPrinterUserMultiString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                std::vector<std::u16string>& values) {
    std::u16string path;
    return PrinterSubKeyPath(printer, subKey, path) && CCurrentUserRegAccess(path).ReadMultiString(name, values);
}

bool WritePrinterUserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                            const std::u16string& value) {
    std::u16string path;
    return PrinterSubKeyPathForWrite(printer, subKey, path) && CCurrentUserRegAccess(path).WriteString(name, value);
}

bool WritePrinterUserDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD value) {
    std::u16string path;
    return PrinterSubKeyPathForWrite(printer, subKey, path) && CCurrentUserRegAccess(path).WriteDword(name, value);
}

bool WritePrinterUserBinaryVector(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                  std::vector<BYTE>& data) {
    // The caller's vector is emptied whether or not the write succeeds; a caller who still needs
    // the bytes must pass a copy.
    std::vector<BYTE> bytes = std::move(data);
    data.clear();
    // For an empty vector the pointer may be null, which WriteBinary accepts along with size 0.
    return WritePrinterUserBinary(printer, subKey, name, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool WritePrinterUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                            const void* data, DWORD size) {
    std::u16string path;
    return PrinterSubKeyPathForWrite(printer, subKey, path) &&
           CCurrentUserRegAccess(path).WriteBinary(name, data, size);
}

bool WritePrinterUserMultiString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                 const std::vector<std::u16string>& values) {
    std::u16string path;
    return PrinterSubKeyPathForWrite(printer, subKey, path) &&
           CCurrentUserRegAccess(path).WriteMultiString(name, values);
}

bool DeletePrinterUserValue(HANDLE printer, const std::u16string& subKey, const std::u16string& name) {
    std::u16string path;
    // Uses the reader's path function, so deleting a value does not create the printer key.
    return PrinterSubKeyPath(printer, subKey, path) && CCurrentUserRegAccess(path).DeleteValue(name);
}

// The key lies directly below the root, beside the printer keys and not inside one, so its content
// is not tied to a single printer id.
bool DeleteUserWaterMarkKey(HANDLE printer) { return DeleteUserTree(GetUserRegistryRoot(printer), u"WaterMark"); }

bool DeleteUserCustomFormsKey(HANDLE printer) {
    return DeleteUserTree(GetUserRegistryRoot(printer), u"CustomForms");
}

// ---- Saved settings ------------------------------------------------------------------------

bool GetFavoriteKeyPath(std::u16string& path, const std::u16string& favoriteName) {
    // The path is relative to the printer key. Encoding the name matters because a backslash in it
    // would otherwise split the path into further keys.
    path = u"Favorite\\" + HexEncodeWide(favoriteName);
    return true;
}

bool BuildFavoriteKeyPath(std::u16string& path, HANDLE printer) {
    std::u16string key;
    if (!GetPrinterUserKeyPath(printer, key)) return false;
    path = key + u"\\Favorite";
    return true;
}

// When the path cannot be built, both it and the list stay empty: the count is 0 and Delete
// returns false.
CFavoriteRegInfo::CFavoriteRegInfo(HANDLE printer) {
    if (BuildFavoriteKeyPath(keyPath_, printer)) LoadList(names_);
}

// An index past the end gives an empty text.
std::u16string CFavoriteRegInfo::GetName(DWORD index) {
    return index < names_.size() ? names_[index] : std::u16string();
}

bool CFavoriteRegInfo::FindIndex(const std::u16string& name, DWORD& index) {
    for (size_t i = 0; i < names_.size(); ++i) {
        // The comparison is exact, including upper and lower case. The index is valid only until
        // the list is loaded again.
        if (names_[i] == name) {
            index = static_cast<DWORD>(i);
            return true;
        }
    }
    return false;
}

DWORD CFavoriteRegInfo::GetCount() { return static_cast<DWORD>(names_.size()); }

bool CFavoriteRegInfo::Delete(const std::u16string& name) {
    bool deleted = false;
    {
        CKeyHolder key;
        // The check for an empty path matters: opening an empty path gives HKEY_CURRENT_USER
        // itself, and the deletion would then act directly below it.
        if (keyPath_.empty() || !OpenUserKey(keyPath_, KEY_ALL_ACCESS, key)) return false;
        deleted = RegDeleteKeyW(key.Get(), HexEncodeWide(name).c_str()) == ERROR_SUCCESS;
    }
    // The list is read again even when the deletion failed, so it matches the registry; indexes
    // obtained earlier may now point to other names.
    LoadList(names_);
    return deleted;
}

bool CFavoriteRegInfo::LoadList(std::vector<std::u16string>& names) {
    names.clear();
    CKeyHolder key;
    if (!OpenUserKey(keyPath_, KEY_READ, key)) return false;
    for (DWORD i = 0;; ++i) {
        WCHAR name[kSubKeyNameChars];
        DWORD cch = kSubKeyNameChars;
        if (RegEnumKeyExW(key.Get(), i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        // Undoes the encoding used when the key was named, so the list holds the names as the user
        // knows them, in the order the registry gives the keys.
        names.push_back(HexDecodeWide(std::u16string(name, cch)));
    }
    return true;
}

}  // namespace Kwpf
