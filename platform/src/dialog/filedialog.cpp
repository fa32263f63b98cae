// The shell's file dialog objects and shell items: the open and save dialogs keep what the
// caller sets, and Show takes the scripted user's next answer as the common dialogs do.
#include <windows.h>

#include <kwplat/user.h>

#include <atomic>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "kernel/module_internal.h"
#include "kernel/platform_internal.h"
#include "window/window_internal.h"

namespace {

// Provides the COM open and save dialogs and the shell items they give and take. A caller gets a
// dialog from CreateShellDialogObject, sets it up, calls Show and then GetResult. Show copies the
// settings into a record, takes the next answer from the queue the classic dialogs use, and keeps
// an accepted path as a ShellItem. Objects start with one reference, held by their creator, and
// delete themselves when the last is released. SHCreateItemFromParsingName is registered while the
// program's static objects are set up.
bool IsAbsolutePath(const std::u16string& p) {
    // A drive path needs the backslash too: "C:\x" passes, while "C:x" and "C:/x" do not. This is
    // stricter than CheckFileDialogAnswer, which is content with the colon.
    return (p.size() >= 3 && p[1] == u':' && p[2] == u'\\') || (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\');
}

LPWSTR TaskCopy(const std::u16string& text) {
    // One more character for the terminator. The caller owns the memory and frees it with
    // CoTaskMemFree; null means there was none to be had.
    auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return out;
}

// A shell item that is nothing more than its path text. The private destructor leaves Release as
// the way to end one, so it cannot be placed on the stack.
class ShellItem final : public IShellItem {
public:
    explicit ShellItem(std::u16string path) : path_(std::move(path)) {}
    const std::u16string& Path() const { return path_; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return KwPlatInternal::AnswerQueryInterface(static_cast<IShellItem*>(this),
                                                    IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IShellItem), ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because refs_ is gone once the object has deleted itself.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP BindToHandler(IBindCtx*, REFGUID, REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetParent(IShellItem** ppsi) override {
        if (ppsi) *ppsi = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetDisplayName(SIGDN sigdnName, LPWSTR* ppszName) override {
        if (!ppszName) return E_POINTER;
        *ppszName = nullptr;
        // Searching from position 0 makes this a test for the prefix. Names that begin with "::"
        // belong to the shell's namespace and have no file system path to give.
        const bool inFileSystem = path_.rfind(u"::", 0) != 0;
        if (sigdnName == SIGDN_FILESYSPATH && !inFileSystem) return E_INVALIDARG;
        std::u16string name = path_;
        if (sigdnName == SIGDN_NORMALDISPLAY || sigdnName == SIGDN_PARENTRELATIVEPARSING) {
            const size_t slash = path_.find_last_of(u'\\');
            // "C:\a\b.txt" gives "b.txt". "C:\" has nothing behind its last backslash and keeps
            // its full text, so the name does not come out empty.
            if (slash != std::u16string::npos && slash + 1 < path_.size()) name = path_.substr(slash + 1);
        }
        *ppszName = TaskCopy(name);
        return *ppszName ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP GetAttributes(SFGAOF, SFGAOF* attributes) override {
        if (attributes) *attributes = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP Compare(IShellItem* other, DWORD, int* order) override {
        if (!other || !order) return E_POINTER;
        *order = static_cast<ShellItem*>(other)->path_ == path_ ? 0 : 1;
        // The order says only same (0) or different (1), not which comes first. The texts are
        // compared exactly, so upper and lower case differ.
        return *order == 0 ? S_OK : S_FALSE;
    }

private:
    ~ShellItem() = default;
    std::u16string path_;
    std::atomic<ULONG> refs_{1};
};

// One object offers both kinds; each gives out only the interfaces of its own kind.
class FileDialog final : public IFileOpenDialog, public IFileSaveDialog {
public:
    explicit FileDialog(bool save) : save_(save) {
        // The options Windows starts each kind with.
        options_ = save ? FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR
                        : FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_NOCHANGEDIR;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // The interfaces asked for by both kinds are answered through the pointer of the object's
        // own kind. IUnknown thus gives the same pointer each time, which COM requires for telling
        // objects apart.
        const bool common = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IModalWindow) ||
                            IsEqualIID(riid, IID_IFileDialog);
        if (save_ && (common || IsEqualIID(riid, IID_IFileSaveDialog))) {
            *ppv = static_cast<IFileSaveDialog*>(this);
        } else if (!save_ && (common || IsEqualIID(riid, IID_IFileOpenDialog))) {
            *ppv = static_cast<IFileOpenDialog*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // Finishes at once, except when the check asks about replacing a file. Cancelled and refused
    // answers are recorded and return the same code; record.note tells a refusal apart.
    STDMETHODIMP Show(HWND owner) override {
        if (owner && !IsWindow(owner)) return E_INVALIDARG;
        // The earlier result goes first, so after a second Show that is cancelled GetResult fails
        // and does not return the old file.
        if (result_) {
            result_->Release();
            result_ = nullptr;
        }
        KwPlat::FileDialogRecord record;
        record.save = save_;
        record.shell = true;
        record.owner = owner;
        record.title = title_;
        record.initialDir = folder_;
        record.fileName = fileName_;
        record.filter = filter_;
        record.defaultExtension = defaultExtension_;
        record.flags = options_;
        record.okLabel = okLabel_;
        const std::optional<std::u16string> answer = KwPlatInternal::TakeFileDialogAnswer();
        // An empty queue, a queued Cancel and an empty path all count as the user cancelling.
        if (!answer || answer->empty()) {
            KwPlatInternal::RecordFileDialog(record);
            return HRESULT_FROM_WIN32(ERROR_CANCELLED);
        }
        std::u16string path = *answer;
        // Shell namespace names skip the check, as they name no file. Passing options_ works
        // because the FOS bits for an existing path, an existing file and the overwrite prompt
        // have the same values as the OFN ones. The check may also add a folder or an extension to
        // path.
        if (path.rfind(u"::", 0) != 0 && !KwPlatInternal::CheckFileDialogAnswer(path, record, options_, owner)) {
            KwPlatInternal::RecordFileDialog(record);
            return HRESULT_FROM_WIN32(ERROR_CANCELLED);
        }
        // The dialog keeps the item's first reference itself, until the next Show or its own end.
        result_ = new (std::nothrow) ShellItem(path);
        if (!result_) return E_OUTOFMEMORY;
        record.result = path;
        KwPlatInternal::RecordFileDialog(record);
        return S_OK;
    }

    STDMETHODIMP SetFileTypes(UINT count, const COMDLG_FILTERSPEC* specs) override {
        if (count && !specs) return E_INVALIDARG;
        // The new list replaces the old, and a count of 0 leaves it empty.
        filter_.clear();
        for (UINT i = 0; i < count; ++i) {
            // Name and pattern are stored one after the other, the same flat layout FilterList
            // makes, so type i sits at 2i and 2i + 1.
            filter_.push_back(KwPlatInternal::WideOrEmpty(specs[i].pszName));
            filter_.push_back(KwPlatInternal::WideOrEmpty(specs[i].pszSpec));
        }
        return S_OK;
    }
    STDMETHODIMP SetFileTypeIndex(UINT index) override {
        typeIndex_ = index;
        return S_OK;
    }
    STDMETHODIMP GetFileTypeIndex(UINT* index) override {
        if (!index) return E_POINTER;
        *index = typeIndex_;
        return S_OK;
    }
    // Event handlers are not taken: the cookie is 0 and the caller learns it from E_NOTIMPL.
    STDMETHODIMP Advise(IFileDialogEvents*, DWORD* cookie) override {
        if (cookie) *cookie = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetOptions(FILEOPENDIALOGOPTIONS options) override {
        // Replaces the whole set, including the starting options. A caller that wants to add one
        // calls GetOptions first and combines them.
        options_ = options;
        return S_OK;
    }
    STDMETHODIMP GetOptions(FILEOPENDIALOGOPTIONS* options) override {
        if (!options) return E_POINTER;
        *options = options_;
        return S_OK;
    }
    STDMETHODIMP SetDefaultFolder(IShellItem* item) override {
        if (!item) return E_INVALIDARG;
        // A folder that is already set stays, so the default never overrides SetFolder. The item
        // has to be a ShellItem of this file, because the cast does not check it.
        if (folder_.empty()) folder_ = static_cast<ShellItem*>(item)->Path();
        return S_OK;
    }
    STDMETHODIMP SetFolder(IShellItem* item) override {
        if (!item) return E_INVALIDARG;
        folder_ = static_cast<ShellItem*>(item)->Path();
        return S_OK;
    }
    STDMETHODIMP GetFolder(IShellItem** item) override {
        if (!item) return E_POINTER;
        *item = folder_.empty() ? nullptr : new (std::nothrow) ShellItem(folder_);
        // E_FAIL stands both for no folder set and for no memory. Each call makes a new item,
        // which the caller releases.
        return *item ? S_OK : E_FAIL;
    }
    STDMETHODIMP GetCurrentSelection(IShellItem** item) override {
        if (item) *item = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetFileName(LPCWSTR name) override {
        fileName_ = KwPlatInternal::WideOrEmpty(name);
        return S_OK;
    }
    STDMETHODIMP GetFileName(LPWSTR* name) override {
        if (!name) return E_POINTER;
        *name = TaskCopy(fileName_);
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP SetTitle(LPCWSTR title) override {
        title_ = KwPlatInternal::WideOrEmpty(title);
        return S_OK;
    }
    STDMETHODIMP SetOkButtonLabel(LPCWSTR text) override {
        // A null label is refused here, while SetTitle, SetFileName and SetDefaultExtension accept
        // null.
        if (!text) return E_INVALIDARG;
        okLabel_ = text;
        return S_OK;
    }
    // Accepted and dropped with S_OK, so a caller that stops at the first failing call can finish
    // its setup; the record does not show it.
    STDMETHODIMP SetFileNameLabel(LPCWSTR) override { return S_OK; }
    STDMETHODIMP GetResult(IShellItem** item) override {
        if (!item) return E_POINTER;
        *item = result_;
        // Before a successful Show the caller gets a null item together with the error.
        if (!result_) return E_UNEXPECTED;
        // The caller's own reference, so the item can outlive the dialog.
        result_->AddRef();
        return S_OK;
    }
    STDMETHODIMP AddPlace(IShellItem*, FDAP) override { return S_OK; }
    STDMETHODIMP SetDefaultExtension(LPCWSTR extension) override {
        defaultExtension_ = KwPlatInternal::WideOrEmpty(extension);
        return S_OK;
    }
    STDMETHODIMP Close(HRESULT) override { return S_OK; }
    STDMETHODIMP SetClientGuid(REFGUID) override { return S_OK; }
    STDMETHODIMP ClearClientData() override { return S_OK; }
    STDMETHODIMP SetFilter(IShellItemFilter*) override { return E_NOTIMPL; }
    STDMETHODIMP GetResults(IShellItemArray** items) override {
        // Only GetResult delivers a file. The calls for several items set the pointer to null
        // before failing.
        if (items) *items = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetSelectedItems(IShellItemArray** items) override {
        if (items) *items = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetSaveAsItem(IShellItem*) override { return E_NOTIMPL; }
    STDMETHODIMP SetProperties(IPropertyStore*) override { return E_NOTIMPL; }
    STDMETHODIMP SetCollectedProperties(IPropertyDescriptionList*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetProperties(IPropertyStore** store) override {
        if (store) *store = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP ApplyProperties(IShellItem*, IPropertyStore*, HWND, IFileOperationProgressSink*) override {
        return E_NOTIMPL;
    }

private:
    // Runs only from Release; GetResult callers hold references of their own, so this gives up
    // just the dialog's.
    ~FileDialog() {
        if (result_) result_->Release();
    }
    // Fixed at creation. It decides the interfaces given out, the starting options and which file
    // checks apply.
    bool save_;
    FILEOPENDIALOGOPTIONS options_ = 0;
    std::u16string title_;
    std::u16string okLabel_;
    std::u16string folder_;
    std::u16string fileName_;
    std::u16string defaultExtension_;
    std::vector<std::u16string> filter_;
    // Types count from one in this interface, so 1 is the first type.
    UINT typeIndex_ = 1;
    ShellItem* result_ = nullptr;
    std::atomic<ULONG> refs_{1};
};

HRESULT STDMETHODCALLTYPE CreateItemFromParsingName(LPCWSTR path, IBindCtx*, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    const std::u16string text = KwPlatInternal::WideOrEmpty(path);
    if (!IsAbsolutePath(text)) return E_INVALIDARG;
    // The path has to exist, as a file or a folder. Whatever made the lookup fail, the caller sees
    // "file not found".
    if (GetFileAttributesW(text.c_str()) == INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    ShellItem* item = new (std::nothrow) ShellItem(text);
    if (!item) return E_OUTOFMEMORY;
    // On success the query adds the caller's reference and Release drops the creator's, which
    // leaves one. On failure Release drops the only one and the item is deleted.
    const HRESULT hr = item->QueryInterface(riid, ppv);
    item->Release();
    return hr;
}

// The value itself does not matter; initialising it is what runs the registration, before main
// starts using the table.
const bool g_registered = [] {
    KwPlatInternal::RegisterBuiltinProc("shell32.dll", "SHCreateItemFromParsingName",
                                        reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CreateItemFromParsingName)));
    return true;
}();

}  // namespace

namespace KwPlatInternal {

// The shell's dialog classes for CoCreateInstance (comrt.cpp); REGDB_E_CLASSNOTREG for any other
// class.
HRESULT CreateShellDialogObject(REFCLSID rclsid, LPUNKNOWN outer, REFIID riid, LPVOID* ppv) {
    const bool open = IsEqualCLSID(rclsid, CLSID_FileOpenDialog);
    // The class is tested before outer, so an unknown class is reported as not registered even
    // when aggregation was asked for.
    if (!open && !IsEqualCLSID(rclsid, CLSID_FileSaveDialog)) return REGDB_E_CLASSNOTREG;
    if (outer) return CLASS_E_NOAGGREGATION;
    FileDialog* dialog = new (std::nothrow) FileDialog(!open);
    if (!dialog) return E_OUTOFMEMORY;
    // The count goes from 1 to 2 and back to 1 when the interface fits the kind. Asking an open
    // dialog for the save interface fails, and the Release below then deletes it.
    const HRESULT hr = dialog->QueryInterface(riid, ppv);
    static_cast<IFileOpenDialog*>(dialog)->Release();
    return hr;
}

}  // namespace KwPlatInternal
