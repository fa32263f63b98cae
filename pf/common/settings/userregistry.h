// Everything kept per Windows user: values below HKEY_CURRENT_USER, the per-printer key named
// by the printer id, its creation and the removal of keys of printers that are gone, and the
// key paths of saved settings.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kwpf {

// Access to one key below HKEY_CURRENT_USER. Every operation opens the key afresh and closes it
// before returning. Writes create missing keys along the path; reads never create anything.
// Failures are false results (or empty outputs), never exceptions.
class CCurrentUserRegAccess final {
public:
    explicit CCurrentUserRegAccess(const std::u16string& keyPath) : keyPath_(keyPath) {}
    // Short-lived objects built for one path; never deleted through a base pointer.
    ~CCurrentUserRegAccess() = default;
    CCurrentUserRegAccess(const CCurrentUserRegAccess&) = delete;
    CCurrentUserRegAccess& operator=(const CCurrentUserRegAccess&) = delete;

    // REG_MULTI_SZ: each string and its NUL, then one more NUL (an empty list is 2 bytes).
    virtual bool WriteMultiString(const std::u16string& name, const std::vector<std::u16string>& values);
    virtual bool WriteDword(const std::u16string& name, DWORD value);
    virtual bool WriteBinary(const std::u16string& name, const void* data, DWORD size);
    // REG_SZ with its terminating NUL.
    virtual bool WriteString(const std::u16string& name, const std::u16string& value);
    // Needs REG_MULTI_SZ of at least one character; strings up to the first empty one.
    virtual bool ReadMultiString(const std::u16string& name, std::vector<std::u16string>& values);
    // Four bytes, whatever the type.
    virtual bool ReadDword(const std::u16string& name, DWORD& value);
    // Needs REG_BINARY. Without a buffer only the stored size is reported. With a buffer, `size`
    // gives its capacity: a stored value that does not fit is not read (false, `size` = the size
    // needed); otherwise `size` becomes the stored size. An empty value is true with size 0.
    virtual bool ReadBinary(const std::u16string& name, void* buffer, DWORD& size);
    // Needs REG_SZ; the text ends at the first NUL or at the end of the stored data.
    virtual bool ReadString(const std::u16string& name, std::u16string& value);
    // A direct sub-key without sub-keys of its own.
    virtual bool DeleteSubKey(const std::u16string& name);
    virtual bool DeleteValue(const std::u16string& name);
    // The enumerations stop at the first entry that does not fit their buffers and are true
    // whenever the key could be opened.
    virtual bool EnumSubKeys(std::vector<std::u16string>& names);
    // Value name to text; the default (unnamed) value is skipped, a name already in the map kept.
    virtual bool EnumValues(std::map<std::u16string, std::u16string>& values);
    virtual bool EnumValueNames(std::vector<std::u16string>& names);
    virtual bool KeyExists();

    const std::u16string& GetKeyPath() const { return keyPath_; }

private:
    std::u16string keyPath_;
};

bool WriteUserDword(const std::u16string& keyPath, const std::u16string& name, DWORD value);
bool ReadUserDword(const std::u16string& keyPath, const std::u16string& name, DWORD& value);

// The printer's per-user key: the per-user root of its driver, "\" and its printer id (made
// when the printer has none). False when no id can be had.
bool GetPrinterUserKeyPath(HANDLE printer, std::u16string& path);

// Makes sure the printer key exists. The first creation tidies the keys of local printers that
// are gone, and stores the printer's attributes (PRINTER_INFO_5) as the key's default value
// (REG_BINARY, 4 bytes). True when the key existed or was created with that value.
bool EnsurePrinterUserKey(HANDLE printer, std::u16string keyPath);

// Removes the per-user keys of local printers that no longer exist. Fail-safe: when the
// printers cannot be enumerated, or a listed printer cannot be opened, nothing is deleted
// (false), because a key of a printer that still exists must never be lost.
bool CleanUpRemovedPrinterKeys(HANDLE printer);
// The names of the sub-keys of the printer's per-user root.
bool ListUserPrinterKeys(HANDLE printer, std::vector<std::u16string>& names);
// Deletes, with their subtrees, those named sub-keys of the root whose stored attributes mark a
// local printer. False when a named key was kept because it is not a local printer's key, or
// could not be deleted.
bool DeleteLocalPrinterKeys(HANDLE printer, const std::vector<std::u16string>& names);
// When the printer (or a connection to it) is deleted: its key, if it is a local printer's, and
// the shell's remembered answers named by its id. False when the printer has no id.
bool RemovePrinterUserEntries(HANDLE printer);

// Values below the printer key and one sub-key of it (none for an empty sub-key). The writers
// create the printer key first; the readers never create keys.
// As ReadPrinterUserString and ReadPrinterUserBinary, below a printer key path the caller found
// before.
bool ReadUserKeyString(const std::u16string& printerKeyPath, const std::u16string& subKey,
                       const std::u16string& name, std::u16string& value);
bool ReadUserKeyBinary(const std::u16string& printerKeyPath, const std::u16string& subKey,
                       const std::u16string& name, std::vector<BYTE>& data);
bool ReadPrinterUserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                           std::u16string& value);
bool ReadPrinterUserDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD& value);
// False when the value is absent or empty.
bool ReadPrinterUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                           std::vector<BYTE>& data);
// A new buffer (null when absent or empty) and its size.
std::unique_ptr<BYTE[]> ReadPrinterUserBinaryAlloc(HANDLE printer, const std::u16string& subKey,
                                                   const std::u16string& name, DWORD& size);
bool ReadPrinterUserMultiString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                std::vector<std::u16string>& values);
bool WritePrinterUserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                            const std::u16string& value);
bool WritePrinterUserDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD value);
// Takes the bytes over: the vector is empty afterwards.
bool WritePrinterUserBinaryVector(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                  std::vector<BYTE>& data);
bool WritePrinterUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                            const void* data, DWORD size);
bool WritePrinterUserMultiString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                                 const std::vector<std::u16string>& values);
bool DeletePrinterUserValue(HANDLE printer, const std::u16string& subKey, const std::u16string& name);

// The keys shared by every printer of the driver, with their subtrees.
bool DeleteUserWaterMarkKey(HANDLE printer);
bool DeleteUserCustomFormsKey(HANDLE printer);

// "Favorite\" and the name as four hex digits per UTF-16 unit, so that any character (even a
// backslash) may be in a saved setting's name.
bool GetFavoriteKeyPath(std::u16string& path, const std::u16string& favoriteName);
// The printer key path and "\Favorite".
bool BuildFavoriteKeyPath(std::u16string& path, HANDLE printer);

// The names of the saved settings of one printer, decoded, in the order the registry lists
// their keys (not by their stored positions): the PostScript side's save and load dialogs list
// and delete entries with it.
class CFavoriteRegInfo {
public:
    // The printer's "Favorite" key, its names read at once.
    explicit CFavoriteRegInfo(HANDLE printer);
    // A given "...\Favorite" path below HKEY_CURRENT_USER; nothing is read until LoadList.
    explicit CFavoriteRegInfo(const std::u16string& favoritesKeyPath) : keyPath_(favoritesKeyPath) {}
    // Built on the stack or as a member; never deleted through a base pointer.
    ~CFavoriteRegInfo() = default;
    CFavoriteRegInfo(const CFavoriteRegInfo&) = delete;
    CFavoriteRegInfo& operator=(const CFavoriteRegInfo&) = delete;

    // The index-th name; empty when out of range.
    virtual std::u16string GetName(DWORD index);
    virtual bool FindIndex(const std::u16string& name, DWORD& index);
    virtual DWORD GetCount();
    // Removes the entry's key and reads the names again; false when the "Favorite" key cannot
    // be opened for writing or the entry's key stays.
    virtual bool Delete(const std::u16string& name);

    // The names of the saved settings, decoded; false when the key cannot be opened.
    bool LoadList(std::vector<std::u16string>& names);

private:
    std::u16string keyPath_;
    std::vector<std::u16string> names_;
};

}  // namespace Kwpf
