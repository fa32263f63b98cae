// Message boxes without a screen: recorded and answered from a queue of answers.
#include <kwplat/control.h>
#include <windows.h>

#include <deque>
#include <mutex>
#include <vector>

#include "kernel/platform_internal.h"

namespace {

// Answers a message box at once, with the oldest queued answer or else the default button, and
// records what would have been shown. Both public calls go through ShowBox; the one with a check
// box first looks in the registry for an earlier "do not show again" and stores a new one
// afterwards. Queue and records share one lock, and answers must be queued in the order in which
// the boxes will appear.
struct QueuedAnswer {
    int button;
    bool dontShowAgain;
};

struct MsgBoxState {
    std::mutex lock;
    std::deque<QueuedAnswer> answers;
    std::vector<KwPlat::MessageBoxRecord> shown;
};

MsgBoxState& State() {
    static MsgBoxState state;
    return state;
}

constexpr const char16_t kDontShowKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";

// The buttons of a button set, left to right; empty for a set that does not exist.
std::vector<int> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {};
    }
}

// Shows (records) one box; the answer and whether the check box was ticked come back. 0 on failure
// with the last error set.
int ShowBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, bool withCheck, const std::u16string& valueName,
            bool* ticked) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::vector<int> buttons = ButtonsOf(type);
    // A bad owner or button set fails before the queue is touched, so the answer stays for the
    // next box and nothing is recorded.
    if (buttons.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    MsgBoxState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    int answer = 0;
    bool check = false;
    if (!state.answers.empty()) {
        answer = state.answers.front().button;
        check = state.answers.front().dontShowAgain;
        state.answers.pop_front();
    } else {
        // The default button's number sits in bits 8 and up: MB_YESNO with MB_DEFBUTTON2 gives
        // index 1, hence IDNO. An index beyond the set falls back to the first button.
        size_t index = (type & MB_DEFMASK) >> 8;
        answer = buttons[index < buttons.size() ? index : 0];
    }
    // A queued button the box does not have is used up and recorded with answer 0, and then the
    // call fails.
    bool valid = false;
    for (int b : buttons) {
        valid = valid || b == answer;
    }
    KwPlat::MessageBoxRecord record;
    record.caption = KwPlatInternal::WideOrEmpty(caption);
    record.text = KwPlatInternal::WideOrEmpty(text);
    record.style = type;
    record.owner = owner;
    record.withCheck = withCheck;
    record.checkValueName = valueName;
    record.answer = valid ? answer : 0;
    state.shown.push_back(record);
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (ticked) {
        *ticked = check;
    }
    return answer;
}

}  // namespace

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    return ShowBox(hWnd, lpText, lpCaption, uType, false, std::u16string(), nullptr);
}

int SHMessageBoxCheckW(HWND hwnd, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType, int iDefault, LPCWSTR pszRegVal) {
    if (!pszRegVal || !*pszRegVal) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDontShowKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // Only the value's existence counts; its data is not read. If it exists, iDefault is
        // returned with no record made and no queued answer used.
        const LSTATUS found = RegQueryValueExW(key, pszRegVal, nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(key);
        if (found == ERROR_SUCCESS) {
            return iDefault;
        }
    }
    bool ticked = false;
    const int answer = ShowBox(hwnd, pszText, pszCaption, uType, true, pszRegVal, &ticked);
    // ShowBox reports failure as 0, while this function's callers get -1.
    if (answer == 0) {
        return -1;
    }
    // Stored whichever button was chosen. If the registry cannot be written, the answer is still
    // returned and the box will appear again next time.
    if (ticked) {
        static const char16_t kNo[] = u"NO";
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kDontShowKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
            ERROR_SUCCESS) {
            // The size is in bytes and includes the terminator, as REG_SZ expects: three
            // characters, 6 bytes.
            RegSetValueExW(key, pszRegVal, 0, REG_SZ, reinterpret_cast<const BYTE*>(kNo), sizeof(kNo));
            RegCloseKey(key);
        }
    }
    return answer;
}

namespace KwPlat {

void QueueMessageBoxAnswer(int button, bool dontShowAgain) {
    MsgBoxState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.answers.push_back({button, dontShowAgain});
}

std::vector<MessageBoxRecord> GetMessageBoxes() {
    MsgBoxState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.shown;
}

// Drops unused answers along with the records, so neither carries over to later boxes. Values
// stored in the registry stay.
void ClearMessageBoxes() {
    MsgBoxState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.answers.clear();
    state.shown.clear();
}

// More than 0 after a run means that fewer boxes took an answer than were queued.
unsigned PendingMessageBoxAnswers() {
    MsgBoxState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return static_cast<unsigned>(state.answers.size());
}

}  // namespace KwPlat
