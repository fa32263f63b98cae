// Shared plumbing of the stand-in Windows: text helpers, the handle table, the machine root
// and whole-file writes. Not part of the public interface.
#pragma once
#include <sys/types.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KwPlatInternal {

// UTF-16 <-> UTF-8 for host names, paths, documents and the code-page conversions (text.cpp).
// Unpaired surrogates and invalid bytes become U+FFFD; `unpaired` is set when a surrogate did.
std::string Utf16ToUtf8(std::u16string_view text, bool* unpaired = nullptr);
std::u16string Utf8ToUtf16(std::string_view text);
// Appends the text as Windows decodes UTF-8: each maximal invalid part becomes one U+FFFD, and
// `invalid` tells whether there was one.
void DecodeUtf8(std::string_view text, std::u16string& out, bool& invalid);
// A null-terminated wide string as a u16string (empty for null).
std::u16string WideOrEmpty(LPCWSTR text);

// QueryInterface of a stand-in COM object that gives `self` for the interfaces it `offers` (the
// caller has compared the IID): a new reference and S_OK, else E_NOINTERFACE; E_POINTER
// without an output.
template <class Interface>
HRESULT AnswerQueryInterface(Interface* self, bool offers, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (!offers) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    *ppv = self;
    self->AddRef();
    return S_OK;
}

// Case folding as Windows compares names: ASCII, Latin-1, Greek and Cyrillic letters. Folding
// a folded character gives it back. Inline: every name lookup folds each character.
inline char16_t FoldCase(char16_t c) {
    if (c < 0x80) {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    }
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);  // Greek
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);                // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    return c;
}
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
std::u16string FoldString(std::u16string_view text);

// Kernel objects behind HANDLE values. Values are never reused, so a stale handle fails
// with ERROR_INVALID_HANDLE instead of reaching another object.
class KernelObject {
public:
    enum class Kind { File, Find, Printer, Thread, Mutex, Mapping };
    explicit KernelObject(Kind kind) : kind_(kind) {}
    virtual ~KernelObject() = default;
    Kind GetKind() const { return kind_; }

private:
    Kind kind_;
};
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle when it is of the kind asked, else null.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle, KernelObject::Kind kind);
// Takes the handle out of the table; null when it is not of the kind asked.
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle, KernelObject::Kind kind);

// The Windows error code for an errno value.
DWORD ErrorFromErrno(int error);

// Whether an environment variable's value turns its switch on: "1", "true", "yes" or "on" in any
// case. Anything else (unset, empty, "0", "false", "no", "off", a value not understood) leaves it off.
bool SwitchedOn(const char* value);

// The machine root as a host folder (no trailing slash).
std::string MachineRoot();
// KwPlat::MapPathAsWritten of a path given as a view (no copy of a plain path).
std::string MapPathAsWrittenView(std::u16string_view windowsPath);
// True when no file handle of this process would keep CreateFileW from opening its file for
// reading with FILE_SHARE_READ (none is open for writing or deleting, or without sharing reads).
bool NoFileOpen();

// Writes a host file so that it is either wholly old or wholly new: a temporary file in the
// same folder, flushed, then renamed over the target. Creates missing folders. The file gets
// `mode` whatever the umask; files holding a user's settings pass 0600.
bool WriteHostFileWhole(const std::string& hostPath, const std::string& bytes, mode_t mode = 0644);
// The same, written piece by piece: the bytes go into a temporary file beside `hostPath` (made,
// with the missing folders, at the first write), and Commit renames it over the target. A file
// that is not committed is removed, so the target is wholly old or wholly new.
class HostFileWriter {
public:
    explicit HostFileWriter(std::string hostPath = std::string()) : path_(std::move(hostPath)) {}
    ~HostFileWriter() { Abandon(); }
    HostFileWriter(HostFileWriter&& other) noexcept;
    HostFileWriter& operator=(HostFileWriter&& other) noexcept;
    HostFileWriter(const HostFileWriter&) = delete;
    HostFileWriter& operator=(const HostFileWriter&) = delete;

    // False when the bytes cannot be written (errno tells why); the file is then abandoned.
    bool Write(const char* bytes, size_t size);
    // Flushes the file, gives it `mode` whatever the umask and renames it over the target.
    bool Commit(mode_t mode);
    // Removes the temporary file.
    void Abandon();

private:
    bool Open();
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};
// Reads a whole host file; false when it cannot be read.
bool ReadHostFileWhole(const std::string& hostPath, std::string& bytes);
// Makes a host folder and its missing parents.
bool MakeHostFolders(const std::string& folder);

// An exclusive lock across processes (flock) on a lock file, made owner-only when missing,
// held until destruction. Without `wait`, a lock another holder has is not waited for.
class HostFileLock {
public:
    explicit HostFileLock(const std::string& lockPath, bool wait = true);
    ~HostFileLock();
    HostFileLock(const HostFileLock&) = delete;
    HostFileLock& operator=(const HostFileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Removes the temporary files WriteHostFileWhole makes beside `hostPath` ("<name>.XXXXXX") that
// a writer killed before its rename left behind. Only to be called by whoever holds the lock
// that every writer of `hostPath` takes, so that no live writer's file goes.
void RemoveLeftoverTemporaries(const std::string& hostPath);

// Several values of one open registry key, read under one look at its hive: what
// RegQueryValueExW would give for each name in turn (status, type, data), without a check of
// the hive file per value. The status of the whole read is that of the key (handle, access).
struct RegistryValueRead {
    RegistryValueRead(const char16_t* valueName = nullptr) : name(valueName) {}
    const char16_t* name;
    LSTATUS status = ERROR_FILE_NOT_FOUND;
    DWORD type = 0;
    std::string data;
};
LSTATUS ReadRegistryValues(HKEY key, RegistryValueRead* values, size_t count);
// The same for the key `subKey` below `key`, opened with `access` as RegOpenKeyExW would open it
// (its status when that fails), without a handle and under the same single look.
LSTATUS ReadRegistryValues(HKEY key, const char16_t* subKey, REGSAM access, RegistryValueRead* values,
                           size_t count);
// The sub-keys of an open key in enumeration order, each with one of its values, under one
// look at the hive: what RegEnumKeyExW and a read of that value of each sub-key would give.
struct RegistrySubKeyValue {
    std::u16string name;
    RegistryValueRead value;
};
LSTATUS ReadSubKeyValues(HKEY key, const char16_t* valueName, std::vector<RegistrySubKeyValue>& subKeys);

// While one lives on a thread, the registry reads of that thread look at each hive file once
// (the first read) instead of once per call: reads that belong together (a printer's
// definition) see one state of the registry. Changes of this process are seen as always.
class RegistryReadScope {
public:
    RegistryReadScope();
    ~RegistryReadScope();
    RegistryReadScope(const RegistryReadScope&) = delete;
    RegistryReadScope& operator=(const RegistryReadScope&) = delete;
};

// The spooler's name of a built-in form by its DMPAPER number ("Letter" for 1); empty for a
// number that is no built-in form.
std::u16string BuiltinFormName(short paper);
// A form of the spooler's forms database, as the driver cores look one up for a DEVMODE: by its
// name (without regard to case) when name is not empty, else by its number (its 1-based place
// in the database). False when there is none.
struct DatabaseForm {
    DWORD number = 0;
    std::u16string name;
    LONG width = 0, length = 0;  // micrometres
};
bool FindDatabaseForm(DWORD number, const std::u16string& name, DatabaseForm& form);

// FILETIME from Unix seconds and nanoseconds.
FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);

}  // namespace KwPlatInternal
