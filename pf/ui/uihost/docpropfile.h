// The registry of temporary document-properties files: every such file the driver makes in the
// user's temporary folder is recorded in the per-user registry with the window that owned the
// sheet, so that files whose owner has gone can be swept away once they are old.
#pragma once
#include <windows.h>

#include <map>
#include <string>

namespace Kwpf {

// What is recorded of a file's owner: its top-level window and that window's instance handle
// when the file was made.
struct DocPropFileOwner {
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
};

// The prefix of the driver's temporary files.
extern const char16_t kDocPropFilePrefix[];  // "kw"
// How old an orphaned file must be to be swept, in units of 2^32 x 100 ns (about 4.97 days).
constexpr DWORD kDocPropFileStaleAge = 1000;

class CDocPropFile {
public:
    explicit CDocPropFile(HANDLE printer);
    CDocPropFile(const CDocPropFile&) = delete;
    CDocPropFile& operator=(const CDocPropFile&) = delete;
    ~CDocPropFile();

    // The new file's full path; empty when no file was made or it could not be registered.
    virtual std::u16string CreateTempFile(HWND owner);
    virtual void DeleteStaleFiles();

    bool RegisterTempFile(const std::u16string& fileName, HWND window);
    bool UnregisterTempFile(const std::u16string& fileName);
    // True when at least one entry was read; values of files that no longer exist are removed.
    bool ReadRegisteredFiles(std::map<std::u16string, DocPropFileOwner>& files);

    const std::u16string& GetKeyPath() const { return keyPath_; }

private:
    std::u16string keyPath_;
};

}  // namespace Kwpf
