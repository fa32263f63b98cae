/*
 * Works out how a property sheet came to be opened, using window text, window ownership and the
 * process token. DetermineCallerContext turns a requested kind into a context code; for kind 1 it
 * relies on MatchPrintingPreferencesTitle, which compares a window's text with a title read from
 * the system's printui resources and with two fixed titles. IsTitleOccurrenceAccepted then
 * discards hits that the driver name alone could explain. Separately, IsIEProtectedModeProcess
 * asks ieframe.dll and falls back on GetTokenIntegrityClass. Apart from one cached version check
 * the functions share no state, and a failed system call ends in false, an empty string or a
 * default value.
 */
#include "uihost/callercontext.h"

#include "base/winversion.h"

#include <cstdio>
#include <vector>

namespace Kwpf {

namespace {

const int kWindowTextSize = 260;
const UINT kTitleStringId = 18026;
const UINT kTitleStringIdMui = 15382;
// String 15382 starts with three characters that are not part of the title.
const size_t kMuiTitlePrefixLength = 3;
const char16_t kPrintUiLibrary[] = u"printui.dll";

// Text beyond 259 characters is cut, since the buffer also holds the terminator; a window without
// text or a failed call gives the empty string.
std::u16string WindowText(HWND window) {
    WCHAR buffer[kWindowTextSize] = {};
    int count = GetWindowTextW(window, buffer, kWindowTextSize);
    return std::u16string(buffer, count > 0 ? static_cast<size_t>(count) : 0);
}

// Each byte passes through unsigned char because plain char may be signed, and a byte above 0x7F
// would then be sign-extended into a wrong code unit.
std::u16string Ascii(const char* text) {
    std::u16string wide;
    for (; *text; ++text) {
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    }
    return wide;
}

// Takes GetWindowsDirectoryW or GetSystemDirectoryW, which share this signature. Both return the
// size they need when the buffer is too small, so a length of MAX_PATH or more means that no path
// was written.
std::u16string Folder(UINT (*get)(LPWSTR, UINT)) {
    WCHAR buffer[MAX_PATH] = {};
    UINT length = get(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return std::u16string();
    }
    return std::u16string(buffer, length);
}

// The language id of the user's MUI fallback, read as hexadecimal text; false when the value
// cannot be read.
bool ReadMultiUILanguageId(unsigned& languageId) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    // One character longer than the size given to the query, so the zeroed last element ends the
    // text even if the stored value has no terminator.
    WCHAR buffer[kWindowTextSize + 1] = {};
    DWORD type = REG_NONE;
    DWORD size = kWindowTextSize * sizeof(WCHAR);
    LSTATUS rc = RegQueryValueExW(key, u"MultiUILanguageID", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        return false;
    }
    unsigned value = 0;
    for (const WCHAR* p = buffer; *p; ++p) {
        char16_t c = *p;
        unsigned digit;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else {
            break;
        }
        value = value * 16 + digit;
        // Stopping here keeps the number from overflowing, as it can reach at most 0xFFFF * 16 +
        // 15. The text "0411" runs through 0, 4 and 0x41 to 0x411.
        if (value > 0xFFFF) {
            break;
        }
    }
    languageId = value;
    return true;
}

// The first of the user's preferred UI languages ("en-US"), or the empty string.
std::u16string FirstPreferredUILanguage() {
    HMODULE kernel = LoadLibraryA("Kernel32.dll");
    if (!kernel) {
        return std::u16string();
    }
    std::u16string first;
    // Looked up at run time because the function exists only from Windows Vista on; a direct
    // import would keep the module from loading on older systems.
    auto get = reinterpret_cast<decltype(&GetUserPreferredUILanguages)>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetUserPreferredUILanguages")));
    ULONG count = 0;
    ULONG size = 0;
    if (get && get(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
        // The first call only reported the size needed. The result is a list of zero-terminated
        // names, so building a string from its start yields just the first one.
        std::vector<WCHAR> languages(size + 1, 0);
        if (get(MUI_LANGUAGE_NAME, &count, languages.data(), &size)) {
            first = std::u16string(languages.data());
        }
    }
    FreeLibrary(kernel);
    return first;
}

}  // namespace

int DetermineCallerContext(HWND window, const std::u16string& driverName, int requestedKind, int* titleMatch) {
    static const bool atLeastXp = IsWindowsVersionOrLater(5, 1);
    int kind = requestedKind;
    if (!atLeastXp) {
        // Older systems do not say which sheet they open: the owner of the window tells.
        if (!IsShellWindow(window)) {
            // A window outside the shell therefore gives context 3, whatever kind was requested.
            kind = 2;
        } else if (kind == 2) {
            // Kind 2 from a shell window goes through the title search below and ends as context 1
            // or 2 instead of 3.
            kind = 1;
        }
    }
    if (titleMatch) {
        *titleMatch = kTitleMatchNone;
    }
    switch (kind) {
    case 0:
        return 0;
    case 1: {
        int match = kTitleMatchNone;
        bool notFound = MatchPrintingPreferencesTitle(window, driverName, &match);
        if (titleMatch) {
            *titleMatch = match;
        }
        return notFound ? 2 : 1;
    }
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 10;
    }
}

bool IsShellWindow(HWND window) {
    if (!window) {
        return false;
    }
    HWND top = window;
    // GetParent also returns the owner of an owned popup window, so the walk can go on from a
    // dialog to the window that owns it.
    for (HWND parent = GetParent(top); parent; parent = GetParent(top)) {
        top = parent;
    }
    HMODULE module = reinterpret_cast<HMODULE>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
    WCHAR path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    std::u16string name(path, length);
    size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string::npos) {
        name.erase(0, slash + 1);
    }
    // The folder is already removed, so a dot in a folder name cannot be taken for the start of
    // the extension.
    size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) {
        name.erase(dot);
    }
    return name == u"SHELL32";
}

bool MatchPrintingPreferencesTitle(HWND window, const std::u16string& driverName, int* titleMatch) {
    // The title of the sheet is the text of the outermost window below the top-level window.
    std::u16string text;
    // The text is replaced at each level that still has a parent, so the one kept belongs to the
    // window just below the top. If the window has no parent the text stays empty and no title can
    // match.
    for (HWND current = window; current;) {
        HWND parent = GetParent(current);
        if (!parent) {
            break;
        }
        text = WindowText(current);
        current = parent;
    }
    struct Title {
        std::u16string text;
        int match;
    };
    // The order decides the result: a text with both kinds of title reports
    // kTitleMatchPreferences. When the system title cannot be read, the two fixed titles are still
    // tried.
    std::vector<Title> titles;
    std::u16string preferences;
    if (GetPrintingPreferencesTitle(preferences)) {
        titles.push_back({preferences, kTitleMatchPreferences});
    }
    titles.push_back({u"標準の設定", kTitleMatchDefaults});
    titles.push_back({u"Printing Defaults", kTitleMatchDefaults});
    for (const Title& title : titles) {
        if (title.text.empty()) {
            continue;
        }
        size_t position = text.find(title.text);
        if (position != std::u16string::npos && IsTitleOccurrenceAccepted(text, title.text, driverName, position)) {
            if (titleMatch) {
                *titleMatch = title.match;
            }
            return false;
        }
    }
    if (titleMatch) {
        *titleMatch = kTitleMatchNotFound;
    }
    return true;
}

bool IsTitleOccurrenceAccepted(const std::u16string& windowText, const std::u16string& title,
                               const std::u16string& driverName, size_t firstPosition) {
    // With the driver name "X Printing Defaults" and the title "Printing Defaults", the first hit
    // is at 2 and the second search starts at 19. The window text "X Printing Defaults" is then
    // refused, while "X Printing Defaults Printing Defaults" is accepted through the hit at 20.
    if (title.empty() || driverName.find(title) == std::u16string::npos) {
        return true;
    }
    // The first occurrence may be the printer's name, which defaults to the driver name.
    if (firstPosition >= windowText.size()) {
        return false;
    }
    return windowText.find(title, firstPosition + title.size()) != std::u16string::npos;
}

bool GetPrintingPreferencesTitle(std::u16string& title) {
    const std::u16string muiFile = std::u16string(kPrintUiLibrary) + u".mui";
    std::u16string libraryPath;
    UINT stringId = kTitleStringId;
    size_t dropped = 0;
    unsigned languageId = 0;
    // A readable MUI fallback language takes precedence over the version class and uses the
    // resource file in its own folder, for example MUI\Fallback\0411\printui.dll.mui for language
    // 0x411.
    if (ReadMultiUILanguageId(languageId)) {
        std::u16string windows = Folder(GetWindowsDirectoryW);
        if (windows.empty()) {
            return false;
        }
        char language[8];
        // The mask limits the output to four digits, which fit the buffer with their terminator;
        // the parsed number can exceed 0xFFFF.
        std::snprintf(language, sizeof(language), "%04x", languageId & 0xFFFF);
        libraryPath = windows + u"\\MUI\\Fallback\\" + Ascii(language) + u"\\" + muiFile;
    } else {
        int versionClass = GetWindowsVersionClass();
        if (versionClass >= 1 && versionClass <= 3) {
            std::u16string system = Folder(GetSystemDirectoryW);
            if (system.empty()) {
                return false;
            }
            libraryPath = system + u"\\" + kPrintUiLibrary;
        } else if (versionClass == 4) {
            std::u16string system = Folder(GetSystemDirectoryW);
            std::u16string language = FirstPreferredUILanguage();
            if (system.empty() || language.empty()) {
                return false;
            }
            libraryPath = system + u"\\" + language + u"\\" + muiFile;
            stringId = kTitleStringIdMui;
            dropped = kMuiTitlePrefixLength;
        } else {
            return false;
        }
    }
    HMODULE library = LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        return false;
    }
    WCHAR buffer[kWindowTextSize] = {};
    int length = LoadStringW(library, stringId, buffer, kWindowTextSize);
    FreeLibrary(library);
    if (length <= 0) {
        return false;
    }
    std::u16string text(buffer, static_cast<size_t>(length));
    // A text no longer than the prefix would leave an empty title, or make substr throw, so it
    // counts as unreadable and the caller's string stays unchanged.
    if (dropped >= text.size()) {
        return false;
    }
    title = text.substr(dropped);
    return true;
}

bool IsIEProtectedModeProcess() {
    HMODULE library = LoadLibraryExW(u"ieframe.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        return false;
    }
    using IsProtectedModeFn = HRESULT (*)(BOOL*);
    auto isProtected = reinterpret_cast<IsProtectedModeFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "IEIsProtectedModeProcess")));
    bool answered = false;
    bool answer = false;
    if (isProtected) {
        BOOL protectedMode = FALSE;
        if (SUCCEEDED(isProtected(&protectedMode))) {
            answered = true;
            answer = protectedMode != FALSE;
        }
    }
    FreeLibrary(library);
    // The answer of ieframe.dll is final when the call succeeded. Only a missing export or a
    // failed call leads to the integrity class, where 0 counts as protected mode.
    if (answered) {
        return answer;
    }
    return GetTokenIntegrityClass() == 0;
}

int GetTokenIntegrityClass() {
    const int unknown = 3;
    if (!IsWindowsVistaOrLater()) {
        return unknown;
    }
    HANDLE token = nullptr;
    // The thread's token comes first so that an impersonating thread is judged by the identity it
    // has taken on; a thread without its own token falls back to the process token.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return unknown;
    }
    int result = unknown;
    DWORD needed = 0;
    // This call is expected to fail and serves only to obtain the size. The label's SID lies
    // inside the same buffer, which must therefore outlive the reads below.
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &needed);
    if (needed >= sizeof(TOKEN_MANDATORY_LABEL)) {
        std::vector<BYTE> buffer(needed);
        if (GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), needed, &needed)) {
            auto* label = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data());
            PSID sid = label->Label.Sid;
            UCHAR count = sid ? *GetSidSubAuthorityCount(sid) : 0;
            if (count > 0) {
                // The last subauthority of an integrity SID is its level: 0x1000 (low) gives 0,
                // 0x2000 (medium) gives 1, and 0x3000 (high) and above give 2.
                DWORD rid = *GetSidSubAuthority(sid, count - 1u);
                if (rid <= 0x1FFF) {
                    result = 0;
                } else if (rid < 0x3000) {
                    result = 1;
                } else {
                    result = 2;
                }
            }
        }
    }
    CloseHandle(token);
    return result;
}

}  // namespace Kwpf
