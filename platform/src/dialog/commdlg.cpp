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

struct FileDialogs {
    std::mutex lock;
    std::deque<std::optional<std::u16string>> answers;  // nullopt: Cancel
    std::vector<KwPlat::FileDialogRecord> shown;
};

FileDialogs& State() {
    static FileDialogs state;
    return state;
}

thread_local DWORD t_extendedError = 0;

// The double-NUL list of description/pattern pairs, read no further than its end marker.
std::vector<std::u16string> FilterList(LPCWSTR filter) {
    std::vector<std::u16string> out;
    if (!filter) return out;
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
    return folder == ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

size_t NameStart(const std::u16string& path) {
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? 0 : slash + 1;
}

BOOL Run(LPOPENFILENAMEW ofn, bool save) {
    t_extendedError = 0;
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
    std::optional<std::u16string> answer;
    {
        FileDialogs& s = State();
        std::lock_guard<std::mutex> g(s.lock);
        if (!s.answers.empty()) {
            answer = s.answers.front();
            s.answers.pop_front();
        }
    }
    auto finish = [&](BOOL result) {
        FileDialogs& s = State();
        std::lock_guard<std::mutex> g(s.lock);
        s.shown.push_back(record);
        return result;
    };
    if (!answer || answer->empty()) return finish(FALSE);
    std::u16string path = *answer;
    bool absolute = path.size() >= 2 && (path[1] == u':' || (path[0] == u'\\' && path[1] == u'\\'));
    if (!absolute && !record.initialDir.empty()) {
        std::u16string dir = record.initialDir;
        if (dir.back() != u'\\') dir += u'\\';
        path = dir + path;
    }
    size_t nameStart = NameStart(path);
    if (nameStart >= path.size()) {
        record.note = "no file name";
        return finish(FALSE);
    }
    if (path.find(u'.', nameStart) == std::u16string::npos && !record.defaultExtension.empty()) {
        path += u"." + record.defaultExtension;
    }
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && nameStart > 0 && !Exists(path.substr(0, nameStart - 1), true)) {
        record.note = "the folder does not exist";
        return finish(FALSE);
    }
    if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !Exists(path, false)) {
        record.note = "the file does not exist";
        return finish(FALSE);
    }
    if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(path, false)) {
        std::u16string question = path.substr(nameStart) + u" already exists.\nDo you want to replace it?";
        std::u16string caption = record.title.empty() ? std::u16string(u"Save As") : record.title;
        if (MessageBoxW(ofn->hwndOwner, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) {
            record.note = "not replaced";
            return finish(FALSE);
        }
    }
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
    ofn->nFileExtension = static_cast<WORD>(dot == std::u16string::npos || dot < nameStart ? 0 : std::min<size_t>(dot + 1, 0xFFFF));
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::u16string title = path.substr(nameStart);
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

void AnswerFileDialog(const std::u16string& path) {
    std::lock_guard<std::mutex> g(State().lock);
    State().answers.push_back(path);
}

void CancelFileDialog() {
    std::lock_guard<std::mutex> g(State().lock);
    State().answers.push_back(std::nullopt);
}

std::vector<FileDialogRecord> GetFileDialogs() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().shown;
}

}  // namespace KwPlat

namespace KwPlatInternal {

void SetCommDlgError(unsigned long code) { t_extendedError = code; }

void ClearFileDialogAnswers() {
    std::lock_guard<std::mutex> g(State().lock);
    State().answers.clear();
    State().shown.clear();
}

}  // namespace KwPlatInternal
