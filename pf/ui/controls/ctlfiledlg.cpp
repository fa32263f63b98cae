// File dialogs.
#include "controls/ctlfiledlg.h"

#include <algorithm>
#include <cstring>

#include "base/winversion.h"
#include "model/datamgr.h"
#include "model/defaultfolder.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// The longest text a fixed buffer holds.
constexpr size_t kMaxText = kFileDialogBuffer - 1;

// Lets the user pick a file to open or save and hands back its folder and bare name separately.
// The caller sets title, filters and start folder first, then calls Show, which uses the COM item
// dialogs from Windows Vista on and the common dialogs before it. Either way EnsureFolder first
// deals with a missing start folder, creating it or putting another in its place. Show returns
// false on cancel and on failure alike, with the outputs untouched. In the COM path each early
// exit has to release what it holds.
std::u16string CurrentDirectory() {
    WCHAR buffer[kFileDialogBuffer] = {};
    const DWORD length = GetCurrentDirectoryW(kFileDialogBuffer, buffer);
    if (length == 0 || length >= kFileDialogBuffer) return std::u16string();
    return std::u16string(buffer, length);
}

std::u16string PersonalFolder(IDataMgr* dataMgr) {
    IDeviceModelMgr* manager = dataMgr ? dataMgr->GetDeviceModelMgr() : nullptr;
    return CDefaultFolder(manager ? manager->GetDeviceDescription() : nullptr, 0).GetPersonalFolder();
}

// Creates every missing level of the folder, from the left; false at the first level that
// cannot be made.
bool CreateFolderLevels(const std::u16string& folder) {
    // Running to i == size() takes in the last level, which no backslash ends. "C:\a\b" yields
    // "C:", passed over as a drive, then "C:\a" and "C:\a\b", so a parent exists before its child
    // is made.
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != u'\\') continue;
        const std::u16string level = folder.substr(0, i);
        // The drive itself ("C:") is no level to make.
        const bool drive = level.size() == 2 && level[1] == u':';
        if (level.empty() || drive || PathIsDirectoryW(level.c_str())) continue;
        if (!CreateDirectoryW(level.c_str(), nullptr)) return false;
    }
    return true;
}

// Copies a text into a fixed buffer when it fits; false (and an empty buffer) otherwise.
bool CopyFitting(WCHAR* buffer, const std::u16string& text) {
    buffer[0] = 0;
    if (text.size() > kMaxText) return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return true;
}

// Display name, NUL, pattern, NUL for each filter in order, leaving out a filter that would not
// fit with the list's closing NUL; the buffer is zero-filled.
void FillFilterBuffer(WCHAR* buffer, const std::vector<CFileFilter>& filters) {
    size_t used = 0;
    for (const CFileFilter& filter : filters) {
        const size_t need = filter.name.size() + 1 + filter.pattern.size() + 1;
        // The bound is kMaxText, one unit short of the buffer, which keeps the closing NUL. "Text"
        // with "*.txt" needs 5 + 6 = 11 units. A filter that is too long is passed over, and a
        // shorter one after it can still go in.
        if (used + need > kMaxText) continue;
        std::copy(filter.name.begin(), filter.name.end(), buffer + used);
        used += filter.name.size() + 1;
        std::copy(filter.pattern.begin(), filter.pattern.end(), buffer + used);
        used += filter.pattern.size() + 1;
    }
}

// The folder of a shell item's file-system path; false when the item has none.
bool ReadItemPath(IShellItem* item, std::u16string& folder, std::u16string& fileName) {
    LPWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return false;
    SplitFilePath(path, folder, fileName);
    // GetDisplayName allocates the path with the COM task allocator, so it is freed here, after
    // SplitFilePath has copied its parts.
    CoTaskMemFree(path);
    return true;
}

// Shows the dialog and reads the folder and name of the choice; releases the dialog. False for a
// cancel, a failed show or result, and a choice without a file-system path (no file was chosen);
// the outputs are untouched then.
bool ShowAndRead(IFileDialog* dialog, HWND owner, std::u16string& folder, std::u16string& fileName) {
    IShellItem* item = nullptr;
    if (FAILED(dialog->Show(owner)) || FAILED(dialog->GetResult(&item)) || !item) {
        dialog->Release();
        return false;
    }
    std::u16string chosenFolder;
    std::u16string chosenName;
    const bool read = ReadItemPath(item, chosenFolder, chosenName);
    item->Release();
    // Released before read is tested, so that both outcomes give up the reference; callers must
    // not touch the dialog afterwards.
    dialog->Release();
    if (!read) return false;
    folder = chosenFolder;
    fileName = chosenName;
    return true;
}

// A shell item of an existing folder through "SHCreateItemFromParsingName" of "Shell32.dll";
// null when it cannot be made. The library is loaded for the lookup only.
IShellItem* MakeFolderItem(const std::u16string& folder, const std::u16string* retry) {
    // Looked up at run time since the function exists only from Windows Vista on; an ordinary
    // import would stop the program from loading on older systems.
    HMODULE shell = LoadLibraryExW(u"Shell32.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!shell) return nullptr;
    auto create = reinterpret_cast<PFN_SHCreateItemFromParsingName>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHCreateItemFromParsingName")));
    IShellItem* item = nullptr;
    if (create) {
        if (FAILED(create(folder.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(&item)))) item = nullptr;
        // The second folder is tried only when the first gives no item: the open dialog passes the
        // current directory, the save dialog null.
        if (!item && retry &&
            FAILED(create(retry->c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(&item)))) {
            item = nullptr;
        }
    }
    FreeLibrary(shell);
    return item;
}

std::vector<COMDLG_FILTERSPEC> FilterSpecs(const std::vector<CFileFilter>& filters) {
    std::vector<COMDLG_FILTERSPEC> specs;
    // The specs borrow the strings of the filters, so the filter list must not change while they
    // are in use.
    for (const CFileFilter& filter : filters) specs.push_back({filter.name.c_str(), filter.pattern.c_str()});
    return specs;
}

}  // namespace

void SplitFilePath(const std::u16string& path, std::u16string& folder, std::u16string& fileName) {
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos) {
        // A drive with a name ("C:name") keeps the drive as its folder.
        const size_t drive = path.size() >= 2 && path[1] == u':' ? 2 : 0;
        folder = path.substr(0, drive);
        fileName = path.substr(drive);
        return;
    }
    // The separator stays with the folder, so folder plus name gives the path again:
    // "C:\docs\a.txt" becomes "C:\docs\" and "a.txt".
    folder = path.substr(0, slash + 1);
    fileName = path.substr(slash + 1);
}

// ---- Open ------------------------------------------------------------------------------------

CCommOpenFileDlg::CCommOpenFileDlg(HWND owner, IDataMgr* dataMgr, DWORD flags, int createFolder)
    : m_owner(owner), m_dataMgr(dataMgr), m_flags(flags), m_createFolder(createFolder) {}

CCommOpenFileDlg::~CCommOpenFileDlg() {
    m_filters.clear();
    m_title.clear();
    m_initialFolder.clear();
}

void CCommOpenFileDlg::SetTitle(const std::u16string& title) { m_title = title; }
void CCommOpenFileDlg::SetInitialFolder(const std::u16string& folder) { m_initialFolder = folder; }
void CCommOpenFileDlg::SetFlags(DWORD flags) { m_flags = flags; }
void CCommOpenFileDlg::AddFilter(const std::u16string& name, const std::u16string& pattern) {
    m_filters.push_back({name, pattern});
}

bool CCommOpenFileDlg::Show(std::u16string& folder, std::u16string& fileName) {
    return IsWindowsVistaOrLater() ? ShowModern(folder, fileName) : ShowClassic(folder, fileName);
}

// The usable answer is the folder, which both callers read while ignoring the result: true means
// only that it existed beforehand. With m_createFolder zero a missing folder gives way to the
// current directory; otherwise it is created, or replaced by the personal folder if that fails.
bool CCommOpenFileDlg::EnsureFolder(std::u16string& folder) {
    if (!folder.empty() && PathIsDirectoryW(folder.c_str())) return true;
    if (m_createFolder == 0) {
        folder = CurrentDirectory();
        return false;
    }
    if (folder.empty() || !CreateFolderLevels(folder)) folder = PersonalFolder(m_dataMgr);
    return false;
}

// The structure points into the block's own buffers, so the block must be zeroed before the call,
// and neither moved nor freed until the dialog has closed.
bool CCommOpenFileDlg::FillOpenFileName(COpenFileNameBlock& block) {
    OPENFILENAMEW& ofn = block.ofn;
    ofn.lStructSize = sizeof(OPENFILENAMEW);
    ofn.hwndOwner = m_owner;
    ofn.Flags = m_flags;
    ofn.lpstrFile = block.file;
    ofn.nMaxFile = kFileDialogBuffer;
    ofn.lpstrFileTitle = block.fileTitle;
    ofn.nMaxFileTitle = kFileDialogBuffer;
    // A title longer than its buffer is cut.
    CopyFitting(block.title, m_title.substr(0, kMaxText));
    ofn.lpstrTitle = block.title;
    std::u16string folder = m_initialFolder;
    EnsureFolder(folder);
    if (!CopyFitting(block.initialDir, folder)) {
        // A folder the buffer cannot hold gives way to the fallback folder of the switch.
        std::u16string fallback = m_createFolder == 0 ? CurrentDirectory() : PersonalFolder(m_dataMgr);
        CopyFitting(block.initialDir, fallback);
    }
    ofn.lpstrInitialDir = block.initialDir;
    FillFilterBuffer(block.filter, m_filters);
    ofn.lpstrFilter = block.filter;
    ofn.nFilterIndex = 1;
    return true;
}

bool CCommOpenFileDlg::ShowClassic(std::u16string& folder, std::u16string& fileName) {
    COpenFileNameBlock block;
    std::memset(&block, 0, sizeof(block));
    FillOpenFileName(block);
    if (!GetOpenFileNameW(&block.ofn)) return false;
    std::u16string ignored;
    SplitFilePath(block.file, folder, ignored);
    fileName = block.fileTitle;
    return true;
}

// Ownership depends on the result: on false the dialog has already been released here, on true the
// caller still holds it.
bool CCommOpenFileDlg::SetupFileDialog(IFileDialog* dialog) {
    const std::vector<COMDLG_FILTERSPEC> specs = FilterSpecs(m_filters);
    dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.empty() ? nullptr : specs.data());
    std::u16string folder = m_initialFolder;
    EnsureFolder(folder);
    const std::u16string current = CurrentDirectory();
    if (folder.find(u':') == std::u16string::npos) {
        // PathCombineW takes a leading backslash as the root of the current drive, so "/" is
        // turned into one first: with "C:\work" current it gives "C:\". A plain "docs" gives
        // "C:\work\docs".
        if (folder == u"/") folder = u"\\";
        WCHAR combined[MAX_PATH] = {};
        if (PathCombineW(combined, current.c_str(), folder.c_str())) folder = combined;
        // Runs of separators, and one that ends the text, become one backslash.
        std::u16string collapsed;
        for (size_t i = 0; i < folder.size(); ++i) {
            const bool separator = folder[i] == u'\\' || folder[i] == u'/';
            if (!separator) {
                collapsed += folder[i];
                continue;
            }
            size_t run = i;
            while (run < folder.size() && (folder[run] == u'\\' || folder[run] == u'/')) ++run;
            // For example "C:\work//docs/" becomes "C:\work\docs\": the double slash and the
            // closing one each give a backslash, while a single slash between names stays as it
            // is.
            collapsed += (run - i >= 2 || run == folder.size()) ? u'\\' : folder[i];
            i = run - 1;
        }
        folder = collapsed;
        if (!PathIsDirectoryW(folder.c_str())) folder = current;
    }
    IShellItem* item = MakeFolderItem(folder, &current);
    if (!item || FAILED(dialog->SetFolder(item))) {
        if (item) item->Release();
        dialog->Release();
        return false;
    }
    item->Release();
    dialog->SetTitle(m_title.c_str());
    // m_flags is one value for both styles: here it replaces the dialog's options, in the classic
    // path it fills OPENFILENAMEW::Flags, so its bits must suit the dialog that is shown.
    dialog->SetOptions(m_flags);
    return true;
}

bool CCommOpenFileDlg::ShowModern(std::u16string& folder, std::u16string& fileName) {
    IFileDialog* dialog = nullptr;
    // Fails, and no dialog appears, unless COM has been initialised on this thread.
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                reinterpret_cast<void**>(&dialog))) ||
        !dialog) {
        return false;
    }
    // No Release here: whichever of the two calls fails has released the dialog already, and
    // ShowAndRead releases it on success too.
    if (!SetupFileDialog(dialog) || !ShowAndRead(dialog, m_owner, folder, fileName)) return false;
    // The current directory follows the choice, as the classic dialog makes it.
    if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
    return true;
}

// ---- Save ------------------------------------------------------------------------------------

CCommSaveFileDlg::CCommSaveFileDlg(HWND owner, IDataMgr* dataMgr, DWORD flags)
    : m_owner(owner), m_dataMgr(dataMgr), m_flags(flags) {}

CCommSaveFileDlg::~CCommSaveFileDlg() {
    m_filters.clear();
    m_title.clear();
    m_fileName.clear();
    m_initialFolder.clear();
    m_defaultExtension.clear();
}

void CCommSaveFileDlg::SetTitle(const std::u16string& title) { m_title = title; }
void CCommSaveFileDlg::SetFileName(const std::u16string& name) { m_fileName = name; }
void CCommSaveFileDlg::SetInitialFolder(const std::u16string& folder) { m_initialFolder = folder; }
void CCommSaveFileDlg::SetFlags(DWORD flags) { m_flags = flags; }
void CCommSaveFileDlg::AddFilter(const std::u16string& name, const std::u16string& pattern) {
    m_filters.push_back({name, pattern});
}
// Both styles expect the extension without its period, such as "txt".
void CCommSaveFileDlg::SetDefaultExtension(const std::u16string& extension) { m_defaultExtension = extension; }

bool CCommSaveFileDlg::Show(std::u16string& folder, std::u16string& fileName) {
    return IsWindowsVistaOrLater() ? ShowModern(folder, fileName) : ShowClassic(folder, fileName);
}

// There is no switch as in the open dialog: a missing folder is created, and the personal folder
// stands in for an empty one or one that cannot be made.
bool CCommSaveFileDlg::EnsureFolder(std::u16string& folder) {
    if (!folder.empty() && PathIsDirectoryW(folder.c_str())) return true;
    if (folder.empty() || !CreateFolderLevels(folder)) folder = PersonalFolder(m_dataMgr);
    return true;
}

bool CCommSaveFileDlg::ShowClassic(std::u16string& folder, std::u16string& fileName) {
    WCHAR file[kFileDialogBuffer] = {};
    WCHAR fileTitle[kFileDialogBuffer] = {};
    WCHAR filter[kFileDialogBuffer] = {};
    OPENFILENAMEW ofn;
    std::memset(&ofn, 0, sizeof(ofn));
    ofn.lStructSize = sizeof(OPENFILENAMEW);
    ofn.hwndOwner = m_owner;
    ofn.Flags = m_flags;
    // A default name longer than the buffer is cut.
    CopyFitting(file, m_fileName.substr(0, kMaxText));
    ofn.lpstrFile = file;
    ofn.nMaxFile = kFileDialogBuffer;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = kFileDialogBuffer;
    // Title and initial folder are lent as pointers, so both strings have to live, unchanged,
    // until GetSaveFileNameW returns.
    ofn.lpstrTitle = m_title.c_str();
    std::u16string initial = m_initialFolder;
    EnsureFolder(initial);
    ofn.lpstrInitialDir = initial.c_str();
    FillFilterBuffer(filter, m_filters);
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    if (!m_defaultExtension.empty()) ofn.lpstrDefExt = m_defaultExtension.c_str();
    // Cancel and error both end in false, with folder and fileName untouched.
    if (!GetSaveFileNameW(&ofn)) {
        CommDlgExtendedError();
        return false;
    }
    std::u16string ignored;
    SplitFilePath(file, folder, ignored);
    fileName = fileTitle;
    return true;
}

bool CCommSaveFileDlg::ShowModern(std::u16string& folder, std::u16string& fileName) {
    IFileSaveDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                                reinterpret_cast<void**>(&dialog))) ||
        !dialog) {
        return false;
    }
    const std::vector<COMDLG_FILTERSPEC> specs = FilterSpecs(m_filters);
    dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.empty() ? nullptr : specs.data());
    if (!m_defaultExtension.empty()) dialog->SetDefaultExtension(m_defaultExtension.c_str());
    std::u16string start = m_initialFolder;
    EnsureFolder(start);
    // EnsureFolder has already applied its fallback, so no second folder is given; without an item
    // the dialog is not shown.
    IShellItem* item = MakeFolderItem(start, nullptr);
    if (!item) {
        dialog->Release();
        return false;
    }
    const HRESULT set = dialog->SetFolder(item);
    item->Release();
    if (FAILED(set)) {
        dialog->Release();
        return false;
    }
    dialog->SetTitle(m_title.c_str());
    if (!m_fileName.empty()) dialog->SetFileName(m_fileName.c_str());
    // ShowAndRead takes over the reference, which is why the failure returns above release the
    // dialog and this one does not.
    return ShowAndRead(dialog, m_owner, folder, fileName);
}

}  // namespace Kwpf
