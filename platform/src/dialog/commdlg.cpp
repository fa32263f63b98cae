// The file dialogs: answered from a queue of paths the scripted user gives, checked as the
// dialog would check them, and recorded.
#include <windows.h>

#include <kwplat/user.h>

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/platform_internal.h"
#include "window/window_internal.h"

namespace {

// Answers open and save dialogs from a process-wide queue, so a call finishes with whatever the
// script has queued. Run takes a classic call through its stages: start the hook, take one answer,
// check and complete it, fill the caller's structure, ask the hook, record the outcome. Taking,
// checking and recording are separate functions because the shell dialog in filedialog.cpp uses
// them too. Queue and records share one mutex, while the extended error belongs to each thread.
// Answers have to be queued before the dialog opens, since an empty queue counts as Cancel.
struct FileDialogs {
    std::mutex lock;
    std::deque<std::optional<std::u16string>> answers;  // nullopt: Cancel
    std::vector<KwPlat::FileDialogRecord> shown;
};

FileDialogs& State() {
    static FileDialogs state;
    return state;
}

// Run resets this first, so a cancelled dialog, a failed path check or a refusal by the hook
// leaves 0. Run itself sets a code for a bad structure size, a dead owner window or a buffer that
// is too small.
thread_local DWORD t_extendedError = 0;

// The double-NUL list of description/pattern pairs, read no further than its end marker.
std::vector<std::u16string> FilterList(LPCWSTR filter) {
    std::vector<std::u16string> out;
    if (!filter) return out;
    // For "Text\0*.txt\0\0" the pointer moves 5 to the pattern, then 6 to the final NUL, where the
    // loop stops. An empty string in the list therefore ends it.
    for (const WCHAR* p = filter; *p;) {
        std::u16string part(p);
        out.push_back(part);
        p += part.size() + 1;
    }
    return out;
}

bool Exists(const std::u16string& path, bool folder) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // The kind has to match as well: a folder bearing the wanted file's name does not count as
    // that file, nor a file as a folder.
    return folder == ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

size_t NameStart(const std::u16string& path) {
    // "C:\a\b.txt" gives 5. A path that ends in a slash gives its own length, which
    // CheckFileDialogAnswer takes to mean that there is no name.
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? 0 : slash + 1;
}

// A window for the classic dialog's hook procedure: the hook is the dialog procedure of the
// dialog's child template, so it sees the dialog's messages on a window of its own.
LRESULT CALLBACK HookHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Gives the caller's hook procedure real, never shown windows to work on for as long as this
// object lives. Without a hook, or when a window cannot be made, window_ stays null and FileOk
// agrees to any name.
class Hook {
public:
    Hook(LPOPENFILENAMEW ofn, KwPlat::FileDialogRecord& record) : ofn_(ofn), record_(record) {
        if (!(ofn->Flags & OFN_ENABLEHOOK) || !ofn->lpfnHook) return;
        // The class is registered on the first use in the process. A failed registration is
        // remembered too, and hooks are then not called.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = HookHostProc;
            wc.lpszClassName = u"KwFileDialogHook";
            wc.cbWndExtra = DLGWINDOWEXTRA;  // the hook keeps its data in DWLP_USER, as on a dialog
            return RegisterClassExW(&wc) != 0;
        }();
        if (!registered) return;
        // The dialog's frame holds the OK button; the hook's window is its child, as the child
        // template's dialog is.
        frame_ = CreateWindowExW(0, u"KwFileDialogHook", u"", 0, 0, 0, 0, 0, ofn->hwndOwner, nullptr, nullptr, nullptr);
        if (!frame_) return;
        // The button carries the id IDOK, so a hook can relabel it through its window's parent;
        // the label is read back below.
        CreateWindowExW(0, u"BUTTON", kOkText, WS_CHILD, 0, 0, 0, 0, frame_, reinterpret_cast<HMENU>(IDOK), nullptr,
                        nullptr);
        window_ = CreateWindowExW(0, u"KwFileDialogHook", u"", WS_CHILD, 0, 0, 0, 0, frame_, nullptr, nullptr, nullptr);
        if (!window_) return;
        // Both calls come before Run takes an answer. Flags the hook changes here still count in
        // the path check, because Run reads ofn->Flags again, but record.flags was copied earlier
        // and keeps the old value.
        Call(WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(ofn), "WM_INITDIALOG");
        Notify(CDN_INITDONE, nullptr, "CDN_INITDONE");
        WCHAR label[256] = {};
        GetDlgItemTextW(frame_, IDOK, label, 256);
        if (std::u16string(label) != kOkText) record_.okLabel = label;
    }
    ~Hook() {
        // Destroying the frame also destroys its children, the button and the hook's window.
        if (frame_) DestroyWindow(frame_);
    }
    // Asks the hook whether the chosen name may close the dialog; true when it may.
    bool FileOk(LPWSTR path) { return !window_ || Notify(CDN_FILEOK, path, "CDN_FILEOK") == 0; }

private:
    UINT_PTR Call(UINT message, WPARAM wParam, LPARAM lParam, const char* name) {
        const UINT_PTR result = ofn_->lpfnHook(window_, message, wParam, lParam);
        // A zero result logs the bare name, any other adds the number, as in "CDN_FILEOK -> 1".
        record_.hook.push_back(std::string(name) + (result ? " -> " + std::to_string(result) : std::string()));
        return result;
    }
    UINT_PTR Notify(UINT code, LPWSTR path, const char* name) {
        // The notification lives on this stack frame, so the hook may use it only during the call.
        OFNOTIFYW note{};
        note.hdr.hwndFrom = window_;
        note.hdr.code = code;
        note.lpOFN = ofn_;
        note.pszFile = path;
        return Call(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note), name);
    }
    LPOPENFILENAMEW ofn_;
    static constexpr const char16_t* kOkText = u"&Open";
    KwPlat::FileDialogRecord& record_;
    HWND frame_ = nullptr;
    HWND window_ = nullptr;
};

BOOL Run(LPOPENFILENAMEW ofn, bool save) {
    t_extendedError = 0;
    // A null structure is reported with the same code as a wrong size. The shorter size of the
    // older structure layout is accepted too.
    if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
        t_extendedError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (ofn->hwndOwner && !IsWindow(ofn->hwndOwner)) {
        t_extendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    KwPlat::FileDialogRecord record;
    record.save = save;
    record.owner = ofn->hwndOwner;
    record.title = KwPlatInternal::WideOrEmpty(ofn->lpstrTitle);
    record.initialDir = KwPlatInternal::WideOrEmpty(ofn->lpstrInitialDir);
    if (ofn->lpstrFile) {
        // The name the dialog opens with, read no further than the buffer's end.
        for (DWORD i = 0; i < ofn->nMaxFile && ofn->lpstrFile[i]; ++i) record.fileName.push_back(ofn->lpstrFile[i]);
    }
    record.filter = FilterList(ofn->lpstrFilter);
    record.defaultExtension = KwPlatInternal::WideOrEmpty(ofn->lpstrDefExt);
    record.flags = ofn->Flags;
    // Declared after record because it keeps a reference to it; locals are destroyed in reverse
    // order, so the hook's windows go first.
    Hook hook(ofn, record);
    std::optional<std::u16string> answer = KwPlatInternal::TakeFileDialogAnswer();
    // Each return below goes through here, so a dialog that got this far is recorded once whatever
    // its outcome. The two early failures above leave no record and use up no answer.
    auto finish = [&](BOOL result) {
        KwPlatInternal::RecordFileDialog(record);
        return result;
    };
    if (!answer || answer->empty()) return finish(FALSE);
    std::u16string path = *answer;
    if (!KwPlatInternal::CheckFileDialogAnswer(path, record, ofn->Flags, ofn->hwndOwner)) return finish(FALSE);
    const size_t nameStart = NameStart(path);
    // The terminator needs room as well: a path of 10 characters needs nMaxFile of at least 11.
    // When it does not fit, the first character of the buffer carries the needed size, here 11, in
    // place of a path.
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
        t_extendedError = FNERR_BUFFERTOOSMALL;
        if (ofn->lpstrFile && ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(path.size() + 1, 0xFFFF));
        record.note = "the buffer is too small";
        return finish(FALSE);
    }
    std::copy(path.begin(), path.end(), ofn->lpstrFile);
    ofn->lpstrFile[path.size()] = 0;
    ofn->nFileOffset = static_cast<WORD>(std::min<size_t>(nameStart, 0xFFFF));
    size_t dot = path.find_last_of(u'.');
    // The extension offset points behind the dot, and a dot in a folder name does not count.
    // "C:\a\b.txt" gives 7; in "C:\a.b\c" the dot at 4 lies before the name at 7, so the result is
    // 0.
    ofn->nFileExtension = static_cast<WORD>(dot == std::u16string::npos || dot < nameStart ? 0 : std::min<size_t>(dot + 1, 0xFFFF));
    // The hook is asked only after the path and both offsets are in place, because it can read
    // them through the structure in the notification.
    if (!hook.FileOk(ofn->lpstrFile)) {
        // The hook keeps the dialog open; the scripted user has nothing more to choose.
        ofn->lpstrFile[0] = 0;
        record.note = "refused by the hook";
        return finish(FALSE);
    }
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::u16string title = path.substr(nameStart);
        // A long title is cut without an error: with nMaxFileTitle of 5, "report.txt" becomes
        // "repo" and its terminator.
        size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::copy_n(title.data(), n, ofn->lpstrFileTitle);
        ofn->lpstrFileTitle[n] = 0;
    }
    record.result = path;
    return finish(TRUE);
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return Run(lpofn, false); }

BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return Run(lpofn, true); }

DWORD CommDlgExtendedError() { return t_extendedError; }

namespace KwPlat {

// Answers are used in the order they were queued, one for each dialog. An empty path acts as
// Cancel.
void AnswerFileDialog(const std::u16string& path) {
    std::lock_guard<std::mutex> g(State().lock);
    State().answers.push_back(path);
}

// Cancel takes a place in the queue like a path does, so the answers behind it stay matched to
// their dialogs.
void CancelFileDialog() {
    std::lock_guard<std::mutex> g(State().lock);
    State().answers.push_back(std::nullopt);
}

// The caller gets a copy made under the lock, which later dialogs do not change.
std::vector<FileDialogRecord> GetFileDialogs() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().shown;
}

}  // namespace KwPlat

namespace KwPlatInternal {

void SetCommDlgError(unsigned long code) { t_extendedError = code; }

// An empty queue and a queued Cancel both come back as nullopt, so callers cannot tell them apart.
// The answer is copied before pop_front, which would end the life of the element.
std::optional<std::u16string> TakeFileDialogAnswer() {
    FileDialogs& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.answers.empty()) return std::nullopt;
    std::optional<std::u16string> answer = s.answers.front();
    s.answers.pop_front();
    return answer;
}

void RecordFileDialog(const KwPlat::FileDialogRecord& record) {
    FileDialogs& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.shown.push_back(record);
}

// Completes path in place and then tests it. On failure record.note holds the reason, and the
// caller still has to store the record. Folder and extension come from the record, so the caller
// fills those in first.
bool CheckFileDialogAnswer(std::u16string& path, KwPlat::FileDialogRecord& record, DWORD flags, HWND owner) {
    bool absolute = path.size() >= 2 && (path[1] == u':' || (path[0] == u'\\' && path[1] == u'\\'));
    if (!absolute && !record.initialDir.empty()) {
        std::u16string dir = record.initialDir;
        // "D:\in" and "a.txt" make "D:\in\a.txt"; a folder such as "D:\" already ends in the
        // separator and gets no second one.
        if (dir.back() != u'\\') dir += u'\\';
        path = dir + path;
    }
    size_t nameStart = NameStart(path);
    if (nameStart >= path.size()) {
        record.note = "no file name";
        return false;
    }
    // Only the name is searched for a dot, so "D:\v1.2\notes" with extension "txt" becomes
    // "D:\v1.2\notes.txt". This has to come before the tests below, which look for the finished
    // name; nameStart stays right because the text is added at the end.
    if (path.find(u'.', nameStart) == std::u16string::npos && !record.defaultExtension.empty()) {
        path += u"." + record.defaultExtension;
    }
    // The separator is left off the folder: for "D:\in\a.txt" the name starts at 6 and "D:\in" is
    // tested. A bare name has no folder to test, and the nameStart check also keeps the
    // subtraction from wrapping.
    if ((flags & OFN_PATHMUSTEXIST) && nameStart > 0 && !Exists(path.substr(0, nameStart - 1), true)) {
        record.note = "the folder does not exist";
        return false;
    }
    if (!record.save && (flags & OFN_FILEMUSTEXIST) && !Exists(path, false)) {
        record.note = "the file does not exist";
        return false;
    }
    if (record.save && (flags & OFN_OVERWRITEPROMPT) && Exists(path, false)) {
        std::u16string question = path.substr(nameStart) + u" already exists.\nDo you want to replace it?";
        std::u16string caption = record.title.empty() ? std::u16string(u"Save As") : record.title;
        // The question is a message box of its own and needs its own reply; anything but Yes turns
        // the answer down. The state's lock is not held here, so code that runs while the box is
        // up can still queue answers.
        if (MessageBoxW(owner, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) {
            record.note = "not replaced";
            return false;
        }
    }
    return true;
}

void ClearFileDialogAnswers() {
    std::lock_guard<std::mutex> g(State().lock);
    State().answers.clear();
    State().shown.clear();
}

}  // namespace KwPlatInternal
