// Asking the user for a file to read or to write: a title, file-type filters and a start folder
// in, the chosen folder and file name out. The shell's dialog objects are used from Windows Vista
// on, the common dialogs before. Made on the caller's stack for one Show.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace Kwpf {

class IDataMgr;

struct CFileFilter {
    std::u16string name;
    std::u16string pattern;
};

// The fixed buffers of the classic dialogs, in UTF-16 units with their terminating NUL.
constexpr size_t kFileDialogBuffer = 260;

// What the classic open dialog works on: five buffers and the record that points into them.
struct COpenFileNameBlock {
    WCHAR file[kFileDialogBuffer];
    WCHAR fileTitle[kFileDialogBuffer];
    WCHAR title[kFileDialogBuffer];
    WCHAR filter[kFileDialogBuffer];
    WCHAR initialDir[kFileDialogBuffer];
    OPENFILENAMEW ofn;
};

class CCommOpenFileDlg {
public:
    CCommOpenFileDlg(HWND owner, IDataMgr* dataMgr, DWORD flags, int createFolder);
    CCommOpenFileDlg(const CCommOpenFileDlg&) = delete;
    CCommOpenFileDlg& operator=(const CCommOpenFileDlg&) = delete;

    virtual ~CCommOpenFileDlg();
    virtual void SetTitle(const std::u16string& title);
    virtual void SetInitialFolder(const std::u16string& folder);
    virtual void SetFlags(DWORD flags);
    virtual void AddFilter(const std::u16string& name, const std::u16string& pattern);
    // True when the user chose a file; folder (ending with a backslash) and name are untouched
    // otherwise.
    virtual bool Show(std::u16string& folder, std::u16string& fileName);
    // Makes sure the folder exists (creating missing levels when the switch allows); false when
    // the folder was replaced by a fallback.
    virtual bool EnsureFolder(std::u16string& folder);
    virtual bool ShowClassic(std::u16string& folder, std::u16string& fileName);
    virtual bool ShowModern(std::u16string& folder, std::u16string& fileName);
    virtual bool FillOpenFileName(COpenFileNameBlock& block);
    // Releases the dialog when it returns false.
    virtual bool SetupFileDialog(IFileDialog* dialog);

protected:
    HWND m_owner;
    IDataMgr* m_dataMgr;
    std::u16string m_title;
    std::u16string m_initialFolder;
    std::vector<CFileFilter> m_filters;
    DWORD m_flags;
    int m_createFolder;
};

class CCommSaveFileDlg {
public:
    CCommSaveFileDlg(HWND owner, IDataMgr* dataMgr, DWORD flags);
    CCommSaveFileDlg(const CCommSaveFileDlg&) = delete;
    CCommSaveFileDlg& operator=(const CCommSaveFileDlg&) = delete;

    virtual ~CCommSaveFileDlg();
    virtual void SetTitle(const std::u16string& title);
    virtual void SetFileName(const std::u16string& name);
    virtual void SetInitialFolder(const std::u16string& folder);
    virtual void SetFlags(DWORD flags);
    virtual void AddFilter(const std::u16string& name, const std::u16string& pattern);
    virtual void SetDefaultExtension(const std::u16string& extension);
    virtual bool Show(std::u16string& folder, std::u16string& fileName);
    // Missing levels are always created; a level that cannot be made gives the user's documents
    // folder. Always true.
    virtual bool EnsureFolder(std::u16string& folder);
    virtual bool ShowClassic(std::u16string& folder, std::u16string& fileName);
    virtual bool ShowModern(std::u16string& folder, std::u16string& fileName);

protected:
    HWND m_owner;
    IDataMgr* m_dataMgr;
    std::u16string m_title;
    std::u16string m_fileName;
    std::u16string m_initialFolder;
    std::u16string m_defaultExtension;
    std::vector<CFileFilter> m_filters;
    DWORD m_flags;
};

// The folder part of a path (drive and directory, ending with its last backslash) and the name
// with its extension.
void SplitFilePath(const std::u16string& path, std::u16string& folder, std::u16string& fileName);

}  // namespace Kwpf
