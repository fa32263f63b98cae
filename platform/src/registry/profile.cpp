// INI profiles over files under the machine root. A file is read whole into lines, changed in
// memory and written back whole, so that a reader never sees half a change.
#include <windows.h>

#include <kwplat/control.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "kernel/platform_internal.h"

#ifndef ERROR_BAD_LENGTH
#define ERROR_BAD_LENGTH 24L
#endif

namespace {

using KwPlatInternal::EqualsNoCase;

std::mutex& ProfileMutex() {
    static std::mutex m;
    return m;
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
}

struct IniFile {
    std::string hostPath;
    bool exists = false;
    bool utf16 = false;
    std::vector<std::u16string> lines;
};

// A file name without a folder lies in the Windows folder, as the profile functions look there.
std::string IniHostPath(LPCWSTR fileName) {
    std::u16string name = fileName ? std::u16string(fileName) : std::u16string(u"win.ini");
    if (name.find_first_of(u"\\/:") == std::u16string::npos) name = u"C:\\Windows\\" + name;
    return KwPlat::MapPath(name);
}

std::u16string AnsiToWide(const char* p, size_t n) {
    if (n == 0) return {};
    int len = MultiByteToWideChar(CP_ACP, 0, p, static_cast<int>(n), nullptr, 0);
    std::u16string out(static_cast<size_t>(len > 0 ? len : 0), u'\0');
    if (len > 0) MultiByteToWideChar(CP_ACP, 0, p, static_cast<int>(n), out.data(), len);
    return out;
}

std::string WideToAnsi(std::u16string_view s) {
    if (s.empty()) return {};
    int len = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(len > 0 ? len : 0), '\0');
    if (len > 0) {
        WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), len, nullptr, nullptr);
    }
    return out;
}

std::u16string WideFromAnsiArg(LPCSTR s) { return s ? AnsiToWide(s, std::char_traits<char>::length(s)) : u""; }

bool LoadIni(LPCWSTR fileName, IniFile& ini) {
    ini.hostPath = IniHostPath(fileName);
    std::string bytes;
    struct stat st {};
    if (stat(ini.hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !KwPlatInternal::ReadHostFileWhole(ini.hostPath, bytes)) {
        ini.exists = false;
        return false;
    }
    ini.exists = true;
    std::u16string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        ini.utf16 = true;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        }
    } else {
        text = AnsiToWide(bytes.data(), bytes.size());
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        ini.lines.push_back(std::move(line));
        pos = end + 1;
    }
    return true;
}

bool SaveIni(const IniFile& ini) {
    std::u16string text;
    for (const auto& line : ini.lines) {
        text += line;
        text += u"\r\n";
    }
    std::string bytes;
    if (ini.utf16) {
        bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
    } else {
        bytes = WideToAnsi(text);
    }
    // As on Windows, the folder must exist already.
    auto slash = ini.hostPath.find_last_of('/');
    struct stat st {};
    if (slash != std::string::npos && (stat(ini.hostPath.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Profiles written by the driver hold a user's document settings: a new file is readable by
    // its owner only; a file that exists keeps its mode.
    mode_t mode = 0600;
    if (stat(ini.hostPath.c_str(), &st) == 0) mode = st.st_mode & 07777;
    if (!KwPlatInternal::WriteHostFileWhole(ini.hostPath, bytes, mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

bool IsSectionHeader(std::u16string_view line, std::u16string_view* name = nullptr) {
    std::u16string_view t = Trim(line);
    if (t.empty() || t.front() != u'[') return false;
    if (name) {
        size_t close = t.find(u']');
        *name = Trim(t.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
    }
    return true;
}

bool IsComment(std::u16string_view line) {
    std::u16string_view t = Trim(line);
    return t.empty() || t.front() == u';';
}

// Key and value of a line inside a section; false for comments and blank lines.
bool SplitKeyLine(std::u16string_view line, std::u16string_view& key, std::u16string_view& value, bool& hasValue) {
    if (IsComment(line)) return false;
    size_t eq = line.find(u'=');
    hasValue = eq != std::u16string_view::npos;
    key = Trim(hasValue ? line.substr(0, eq) : line);
    value = hasValue ? Trim(line.substr(eq + 1)) : std::u16string_view();
    return true;
}

// Index of the first header of the section, or -1.
long FindSection(const IniFile& ini, std::u16string_view section) {
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        std::u16string_view name;
        if (IsSectionHeader(ini.lines[i], &name) && EqualsNoCase(name, section)) return static_cast<long>(i);
    }
    return -1;
}

size_t SectionEnd(const IniFile& ini, long header) {
    size_t i = static_cast<size_t>(header) + 1;
    while (i < ini.lines.size() && !IsSectionHeader(ini.lines[i])) ++i;
    return i;
}

long FindKey(const IniFile& ini, long header, std::u16string_view key) {
    size_t end = SectionEnd(ini, header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        std::u16string_view k, v;
        bool hasValue;
        if (SplitKeyLine(ini.lines[i], k, v, hasValue) && EqualsNoCase(k, key)) return static_cast<long>(i);
    }
    return -1;
}

// Copies a list of strings as NUL-separated items ended by a second NUL. When it does not fit,
// the last string is cut and followed by two NULs and the result is size - 2.
template <typename Char>
DWORD CopyList(const std::vector<std::basic_string<Char>>& items, Char* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::basic_string<Char> all;
    for (const auto& item : items) {
        all += item;
        all.push_back(0);
    }
    if (all.size() + 1 <= size) {
        std::copy(all.begin(), all.end(), buffer);
        buffer[all.size()] = 0;
        if (all.empty() && size >= 2) buffer[1] = 0;
        return static_cast<DWORD>(all.size());
    }
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    std::copy(all.begin(), all.begin() + (size - 2), buffer);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

DWORD CopyValue(std::u16string_view value, LPWSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    size_t n = std::min<size_t>(value.size(), size - 1);
    std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

std::vector<std::u16string> SectionNames(const IniFile& ini) {
    std::vector<std::u16string> names;
    for (const auto& line : ini.lines) {
        std::u16string_view name;
        if (IsSectionHeader(line, &name)) names.emplace_back(name);
    }
    return names;
}

std::vector<std::u16string> SectionLines(const IniFile& ini, long header, bool keysOnly) {
    std::vector<std::u16string> out;
    if (header < 0) return out;
    size_t end = SectionEnd(ini, header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        std::u16string_view k, v;
        bool hasValue;
        if (!SplitKeyLine(ini.lines[i], k, v, hasValue)) continue;
        std::u16string line(k);
        if (!keysOnly && hasValue) {
            line += u'=';
            line += v;
        }
        out.push_back(std::move(line));
    }
    return out;
}

// The value of a key with one pair of enclosing quotes removed; false when there is none.
bool LookupValue(const IniFile& ini, std::u16string_view section, std::u16string_view key, std::u16string& value) {
    long header = FindSection(ini, section);
    if (header < 0) return false;
    long line = FindKey(ini, header, key);
    if (line < 0) return false;
    std::u16string_view k, v;
    bool hasValue;
    SplitKeyLine(ini.lines[static_cast<size_t>(line)], k, v, hasValue);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    value.assign(v);
    return true;
}

void SetKey(IniFile& ini, std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    long header = FindSection(ini, section);
    if (header < 0) {
        ini.lines.push_back(u"[" + std::u16string(section) + u"]");
        ini.lines.push_back(std::u16string(key) + u"=" + std::u16string(value));
        return;
    }
    long line = FindKey(ini, header, key);
    if (line >= 0) {
        std::u16string_view k, v;
        bool hasValue;
        SplitKeyLine(ini.lines[static_cast<size_t>(line)], k, v, hasValue);
        ini.lines[static_cast<size_t>(line)] = std::u16string(k) + u"=" + std::u16string(value);
        return;
    }
    size_t at = SectionEnd(ini, header);
    while (at > static_cast<size_t>(header) + 1 && Trim(ini.lines[at - 1]).empty()) --at;
    ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(at),
                     std::u16string(key) + u"=" + std::u16string(value));
}

bool DeleteSection(IniFile& ini, std::u16string_view section) {
    long header = FindSection(ini, section);
    if (header < 0) return false;
    ini.lines.erase(ini.lines.begin() + header,
                    ini.lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(ini, header)));
    return true;
}

DWORD GetString(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPWSTR buffer, DWORD size, LPCWSTR file) {
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(ProfileMutex());
    IniFile ini;
    bool exists = LoadIni(file, ini);
    DWORD result;
    if (!app) {
        result = CopyList(SectionNames(ini), buffer, size);
    } else if (!key) {
        result = CopyList(SectionLines(ini, FindSection(ini, app), true), buffer, size);
    } else {
        std::u16string value;
        if (!LookupValue(ini, app, key, value)) {
            std::u16string_view d = def ? std::u16string_view(def) : std::u16string_view();
            while (!d.empty() && d.back() == u' ') d.remove_suffix(1);
            value.assign(d);
        }
        result = CopyValue(value, buffer, size);
    }
    if (!exists) SetLastError(ERROR_FILE_NOT_FOUND);
    return result;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName) {
    return GetString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, lpFileName);
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
    return GetString(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
    if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
    std::u16string value;
    {
        std::lock_guard<std::mutex> lock(ProfileMutex());
        IniFile ini;
        LoadIni(lpFileName, ini);
        if (!LookupValue(ini, lpAppName, lpKeyName, value) || value.empty()) return static_cast<UINT>(nDefault);
    }
    size_t i = 0;
    bool negative = false;
    if (value[i] == u'-' || value[i] == u'+') negative = value[i++] == u'-';
    uint32_t n = 0;
    if (i + 1 < value.size() && value[i] == u'0' && (value[i + 1] == u'x' || value[i + 1] == u'X')) {
        for (i += 2; i < value.size(); ++i) {
            char16_t c = value[i];
            int d = (c >= u'0' && c <= u'9')   ? c - u'0'
                    : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                    : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                               : -1;
            if (d < 0) break;
            n = n * 16 + static_cast<uint32_t>(d);
        }
    } else {
        for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) n = n * 10 + (value[i] - u'0');
    }
    return negative ? 0u - n : n;
}

DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
    if (!lpAppName || !lpReturnedString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(ProfileMutex());
    IniFile ini;
    bool exists = LoadIni(lpFileName, ini);
    DWORD result = CopyList(SectionLines(ini, FindSection(ini, lpAppName), false), lpReturnedString, nSize);
    if (!exists) SetLastError(ERROR_FILE_NOT_FOUND);
    return result;
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    if (!lpAppName || !lpReturnedString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string app = WideFromAnsiArg(lpAppName);
    std::u16string file = WideFromAnsiArg(lpFileName);
    std::lock_guard<std::mutex> lock(ProfileMutex());
    IniFile ini;
    bool exists = LoadIni(lpFileName ? file.c_str() : nullptr, ini);
    std::vector<std::string> lines;
    for (const auto& line : SectionLines(ini, FindSection(ini, app), false)) lines.push_back(WideToAnsi(line));
    DWORD result = CopyList(lines, lpReturnedString, nSize);
    if (!exists) SetLastError(ERROR_FILE_NOT_FOUND);
    return result;
}

namespace {

// Runs a change of a section (`app`, which must be named) on the file loaded under the profile
// lock; the change saves the file itself.
template <class Change>
BOOL EditIni(LPCWSTR app, LPCWSTR fileName, Change change) {
    if (!app) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(ProfileMutex());
    IniFile ini;
    LoadIni(fileName, ini);
    return change(ini);
}

}  // namespace

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
    if (!lpAppName && !lpKeyName && !lpString) return TRUE;  // nothing is cached
    return EditIni(lpAppName, lpFileName, [&](IniFile& ini) -> BOOL {
        if (!lpKeyName) {
            return !DeleteSection(ini, lpAppName) || SaveIni(ini);
        }
        if (!lpString) {
            long header = FindSection(ini, lpAppName);
            long line = header < 0 ? -1 : FindKey(ini, header, lpKeyName);
            if (line < 0) return TRUE;
            ini.lines.erase(ini.lines.begin() + line);
            return SaveIni(ini);
        }
        SetKey(ini, lpAppName, Trim(lpKeyName), lpString);
        return SaveIni(ini);
    });
}

BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
    return EditIni(lpAppName, lpFileName, [&](IniFile& ini) -> BOOL {
        if (!lpString) {
            return !DeleteSection(ini, lpAppName) || SaveIni(ini);
        }
        std::vector<std::u16string> newLines;
        for (const WCHAR* p = lpString; *p; p += std::char_traits<char16_t>::length(p) + 1) newLines.emplace_back(p);
        long header = FindSection(ini, lpAppName);
        if (header < 0) {
            ini.lines.push_back(u"[" + std::u16string(lpAppName) + u"]");
            ini.lines.insert(ini.lines.end(), newLines.begin(), newLines.end());
        } else {
            auto first = ini.lines.begin() + header + 1;
            ini.lines.erase(first, ini.lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(ini, header)));
            ini.lines.insert(ini.lines.begin() + header + 1, newLines.begin(), newLines.end());
        }
        return SaveIni(ini);
    });
}

BOOL GetPrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct, LPCWSTR szFile) {
    if (!lpszSection || !lpszKey || (!lpStruct && uSizeStruct)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string value;
    {
        std::lock_guard<std::mutex> lock(ProfileMutex());
        IniFile ini;
        if (!LoadIni(szFile, ini)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        if (!LookupValue(ini, lpszSection, lpszKey, value)) {
            SetLastError(ERROR_NOT_FOUND);
            return FALSE;
        }
    }
    if (value.size() != (static_cast<size_t>(uSizeStruct) + 1) * 2) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    std::vector<BYTE> bytes;
    for (size_t i = 0; i < value.size(); i += 2) {
        int v = 0;
        for (size_t k = 0; k < 2; ++k) {
            char16_t c = value[i + k];
            int d = (c >= u'0' && c <= u'9')   ? c - u'0'
                    : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                    : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                               : -1;
            if (d < 0) {
                SetLastError(ERROR_INVALID_DATA);
                return FALSE;
            }
            v = v * 16 + d;
        }
        bytes.push_back(static_cast<BYTE>(v));
    }
    BYTE sum = 0;
    for (UINT i = 0; i < uSizeStruct; ++i) sum = static_cast<BYTE>(sum + bytes[i]);
    if (sum != bytes[uSizeStruct]) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    if (uSizeStruct) std::copy(bytes.begin(), bytes.begin() + uSizeStruct, static_cast<BYTE*>(lpStruct));
    return TRUE;
}

BOOL WritePrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                LPCWSTR szFile) {
    if (!lpszSection || !lpszKey) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!lpStruct) return WritePrivateProfileStringW(lpszSection, lpszKey, nullptr, szFile);
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string text;
    BYTE sum = 0;
    const BYTE* p = static_cast<const BYTE*>(lpStruct);
    for (UINT i = 0; i < uSizeStruct; ++i) {
        text.push_back(kHex[p[i] >> 4]);
        text.push_back(kHex[p[i] & 15]);
        sum = static_cast<BYTE>(sum + p[i]);
    }
    text.push_back(kHex[sum >> 4]);
    text.push_back(kHex[sum & 15]);
    return WritePrivateProfileStringW(lpszSection, lpszKey, text.c_str(), szFile);
}
