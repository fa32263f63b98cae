// The HTML Help viewer: calls recorded, one hidden viewer window per help file.
#include <windows.h>

#include <kwplat/user.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/platform_internal.h"
#include "window/window_internal.h"

namespace {

// One instance serves the whole process; lock guards both members, so every access to viewers or
// calls takes it first.
struct HelpState {
    std::mutex lock;
    std::map<std::u16string, HWND> viewers;  // by help file, case folded
    std::vector<KwPlat::HelpRecord> calls;
};

HelpState& State() {
    static HelpState state;
    return state;
}

// Cuts the topic off and folds ASCII capitals only: "Help\App.chm::/a.htm" gives "help\app.chm".
// Without "::", find returns npos and the whole name is kept.
std::u16string FileKey(const std::u16string& file) {
    std::u16string key = file.substr(0, file.find(u"::"));
    for (auto& c : key) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    return key;
}

// Takes the lock itself, so a caller must not hold it: std::mutex is not recursive. An entry whose
// window is gone is dropped here, which lets HH_DISPLAY_TOPIC create a new viewer.
HWND ViewerFor(const std::u16string& key) {
    std::lock_guard<std::mutex> g(State().lock);
    auto it = State().viewers.find(key);
    if (it == State().viewers.end()) return nullptr;
    if (!IsWindow(it->second)) {
        State().viewers.erase(it);
        return nullptr;
    }
    return it->second;
}

}  // namespace

HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
    KwPlat::HelpRecord record;
    record.caller = hwndCaller;
    record.file = KwPlatInternal::WideOrEmpty(pszFile);
    record.command = uCommand;
    if (uCommand == HH_GET_WIN_HANDLE && dwData) record.window = reinterpret_cast<LPCWSTR>(dwData);
    {
        // Recorded before the command is looked at, so calls that return nullptr are listed too.
        std::lock_guard<std::mutex> g(State().lock);
        State().calls.push_back(record);
    }
    std::u16string key = FileKey(record.file);
    switch (uCommand) {
    case HH_DISPLAY_TOPIC:
    case HH_HELP_CONTEXT: {
        if (key.empty()) return nullptr;
        if (HWND viewer = ViewerFor(key)) return viewer;
        HWND viewer = CreateWindowExW(0, u"HH Parent", record.file.c_str(), WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                      nullptr, nullptr);
        // Locked only after creation, since messages sent by CreateWindowExW may lead back into
        // this function.
        std::lock_guard<std::mutex> g(State().lock);
        if (viewer) State().viewers[key] = viewer;
        return viewer;
    }
    case HH_GET_WIN_HANDLE:
        return key.empty() ? nullptr : ViewerFor(key);
    case HH_CLOSE_ALL: {
        std::map<std::u16string, HWND> viewers;
        {
            std::lock_guard<std::mutex> g(State().lock);
            // The swap empties the map under the lock, so DestroyWindow can run its window
            // procedures without it.
            viewers.swap(State().viewers);
        }
        for (auto& [file, viewer] : viewers) {
            if (IsWindow(viewer)) DestroyWindow(viewer);
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

namespace KwPlat {

std::vector<HelpRecord> GetHelpCalls() {
    std::lock_guard<std::mutex> g(State().lock);
    return State().calls;
}

}  // namespace KwPlat

namespace KwPlatInternal {

void ClearHelpCalls() {
    std::lock_guard<std::mutex> g(State().lock);
    // Viewers stay open and registered; only the record of calls is emptied.
    State().calls.clear();
}

}  // namespace KwPlatInternal
