// Font enumeration of the stand-in device contexts: the TrueType faces of the installed DejaVu
// fonts (read with FreeType) on every context, and the device fonts the host set for a printer
// on that printer's contexts.
#include "gdi/gdi_internal.h"

#include <kwplat/gdi.h>
#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <dirent.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// Answers font enumeration from two lists: TrueType faces, either set by the host or read once
// through FreeType, and device fonts filed under a printer's name. NoteContextDevice must register
// a context before EnumFontFamiliesW accepts it, and ForgetContext ends that. Both lists and the
// context map sit in one FontState behind one mutex. Enumeration copies its candidates under that
// mutex and lets it go before the first callback, so a callback may call these functions again
// without deadlock.
constexpr const char* kTrueTypeFolder = "/usr/share/fonts/truetype/dejavu";

// Helpers taking a FontState& expect `lock` to be held already; the mutex is not recursive, so
// they must not take it again.
struct FontState {
    std::mutex lock;
    // A missing key means an unknown context, which is an error when enumerating; a key without a
    // value is a known context that gets TrueType faces only.
    std::map<uintptr_t, std::optional<std::u16string>> devices;  // context -> device (none: screen)
    std::map<std::u16string, std::vector<KwPlat::DeviceFont>> printerFonts;  // by upper-case name
    // No value means the installed faces are used; an empty vector means there are no TrueType
    // faces at all.
    std::optional<std::vector<KwPlat::TrueTypeFace>> replacedFaces;
    std::optional<std::vector<KwPlat::TrueTypeFace>> installedFaces;  // read once
};

FontState& State() {
    static FontState state;
    return state;
}

// Changes ASCII letters only, so names that differ in the case of an accented letter do not match.
std::u16string Upper(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return text;
}

// Each byte becomes one unit. The unsigned cast keeps 0xE9 at U+00E9 instead of sign-extending it
// to 0xFFE9; null gives an empty string.
std::u16string Widen(const char* text) {
    std::u16string out;
    for (const char* p = text; p && *p; ++p) out.push_back(static_cast<unsigned char>(*p));
    return out;
}

// The TrueType faces of the installed fonts, in file-name order.
std::vector<KwPlat::TrueTypeFace> ReadInstalledFaces() {
    std::vector<KwPlat::TrueTypeFace> faces;
    std::vector<std::string> files;
    if (DIR* dir = opendir(kTrueTypeFolder)) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0) files.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order, and the first face of a family stands for it later. '-' sorts
    // before '.', so "X-Bold.ttf" comes before "X.ttf".
    std::sort(files.begin(), files.end());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return faces;
    for (const std::string& file : files) {
        FT_Face face = nullptr;
        const std::string path = std::string(kTrueTypeFolder) + "/" + file;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) continue;
        if (face->family_name) {
            std::u16string family = Widen(face->family_name);
            std::u16string style = Widen(face->style_name);
            std::u16string full = family;
            // "Sans" with style "Bold" gives "Sans Bold", while "Sans" with "Book" stays "Sans".
            if (!style.empty() && style != u"Book" && style != u"Regular") full += u" " + style;
            faces.push_back({family, full});
        }
        // Runs for a face without a family name too, so that each opened face is closed before the
        // library.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return faces;
}

// The host's list wins over the installed one. An empty result of the folder scan is cached as
// well, so the scan is not repeated.
std::vector<KwPlat::TrueTypeFace> TrueTypeFaces(FontState& s) {
    if (s.replacedFaces) return *s.replacedFaces;
    if (!s.installedFaces) s.installedFaces = ReadInstalledFaces();
    return *s.installedFaces;
}

struct Candidate {
    std::u16string family;
    std::u16string fullName;
    DWORD fontType;
    DWORD ntmFlags;
};

// Cuts the text to capacity - 1 units and ends it with a zero; capacity must be at least 1, or the
// subtraction wraps.
void CopyName(WCHAR* target, size_t capacity, const std::u16string& text) {
    const size_t n = std::min(text.size(), capacity - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), target);
    target[n] = 0;
}

}  // namespace

namespace KwPlatInternal {

void NoteContextDevice(HDC hdc, LPCWSTR device) {
    FontState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (device && *device) {
        s.devices[reinterpret_cast<uintptr_t>(hdc)] = std::u16string(device);
    } else {
        s.devices[reinterpret_cast<uintptr_t>(hdc)] = std::nullopt;
    }
}

// False covers both an unknown context and one without a device; `device` is then left as it was.
bool GetContextDevice(HDC hdc, std::u16string& device) {
    FontState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.devices.find(reinterpret_cast<uintptr_t>(hdc));
    if (it == s.devices.end() || !it->second) return false;
    device = *it->second;
    return true;
}

void ForgetContext(HDC hdc) {
    FontState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.devices.erase(reinterpret_cast<uintptr_t>(hdc));
}

}  // namespace KwPlatInternal

int EnumFontFamiliesW(HDC hdc, LPCWSTR lpszFamily, FONTENUMPROCW lpProc, LPARAM lParam) {
    if (!lpProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<Candidate> candidates;
    {
        FontState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = s.devices.find(reinterpret_cast<uintptr_t>(hdc));
        if (it == s.devices.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        for (const KwPlat::TrueTypeFace& face : TrueTypeFaces(s)) {
            candidates.push_back({face.family, face.fullName, TRUETYPE_FONTTYPE, 0});
        }
        if (it->second) {
            // Looked up at each enumeration, so fonts set after the context was made are still
            // found.
            auto fonts = s.printerFonts.find(Upper(*it->second));
            if (fonts != s.printerFonts.end()) {
                for (const KwPlat::DeviceFont& font : fonts->second) {
                    candidates.push_back({font.family, font.fullName, font.fontType, font.ntmFlags});
                }
            }
        }
    }
    std::vector<Candidate> chosen;
    if (lpszFamily) {
        const std::u16string wanted = Upper(lpszFamily);
        for (const Candidate& c : candidates) {
            if (Upper(c.family) == wanted) chosen.push_back(c);
        }
    } else {
        // One call per family: its first face.
        for (const Candidate& c : candidates) {
            const bool seen = std::any_of(chosen.begin(), chosen.end(),
                                          [&](const Candidate& o) { return Upper(o.family) == Upper(c.family); });
            if (!seen) chosen.push_back(c);
        }
    }
    // Stays 1 when nothing matches, so 0 means bad arguments or a callback that stopped the loop.
    int answer = 1;
    for (const Candidate& c : chosen) {
        ENUMLOGFONTW logFont{};
        CopyName(logFont.elfLogFont.lfFaceName, LF_FACESIZE, c.family);
        CopyName(logFont.elfFullName, LF_FULLFACESIZE, c.fullName);
        logFont.elfLogFont.lfWeight = 400;
        NEWTEXTMETRICW metric{};
        metric.ntmFlags = c.ntmFlags;
        metric.tmWeight = 400;
        // NEWTEXTMETRICW starts with the fields of TEXTMETRICW, which makes the cast work. Both
        // structures live for this one call, so a callback must copy what it keeps.
        answer = lpProc(&logFont.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&metric), c.fontType, lParam);
        if (answer == 0) break;
    }
    return answer;
}

namespace KwPlat {

void SetPrinterDeviceFonts(const std::u16string& printerName, const std::vector<DeviceFont>& fonts) {
    FontState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.printerFonts[Upper(printerName)] = fonts;
}

void SetTrueTypeFaces(const std::optional<std::vector<TrueTypeFace>>& faces) {
    FontState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.replacedFaces = faces;
}

// Keeps the registered contexts and the cached installed faces, so open contexts go on working and
// the folder is not read again.
void ResetFonts() {
    FontState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.printerFonts.clear();
    s.replacedFaces.reset();
}

}  // namespace KwPlat
