// INI profiles over files under the machine root. A file is read whole into lines, changed in
// memory and written back whole, so that a reader never sees half a change. The process keeps
// the lines of the files it used last, with an index of their sections and keys, and takes them
// again while the file is the one it read or wrote: a command that reads or writes many values
// of a file parses it once. Between BeginProfileWrites and EndProfileWrites the writes change
// the lines kept, and each file changed is written once at the end.
#include <windows.h>

#include <kwplat/control.h>
#include <kwplat/files.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "kernel/platform_internal.h"

#ifndef ERROR_BAD_LENGTH
#define ERROR_BAD_LENGTH 24L
#endif

namespace {

using KwPlatInternal::EqualsNoCase;
using KwPlatInternal::FoldString;

std::mutex& ProfileMutex() {
    static std::mutex m;
    return m;
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
    return s;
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

// Whether the ANSI code page writes each ASCII character as its own byte and reads that byte
// back as it: then a line of ASCII characters is its own bytes, with no conversion to pay.
bool AnsiKeepsAscii() {
    static UINT checked = 0;  // under the profile lock
    static bool keeps = false;
    const UINT page = GetACP();
    if (page != checked) {
        std::u16string ascii;
        for (char16_t c = 1; c < 0x80; ++c) ascii.push_back(c);
        const std::string bytes = WideToAnsi(ascii);
        keeps = bytes.size() == ascii.size() &&
                std::equal(ascii.begin(), ascii.end(), bytes.begin(),
                           [](char16_t w, char b) { return w == static_cast<unsigned char>(b); }) &&
                AnsiToWide(bytes.data(), bytes.size()) == ascii;
        checked = page;
    }
    return keeps;
}

bool IsAscii(std::u16string_view line) {
    char16_t any = 0;
    for (char16_t c : line) any |= c;
    return any < 0x80;
}

// Whether a line written to a file is read back from it as the same line: it holds no line
// break, and in the ANSI code page each of its characters has bytes of its own.
bool ReadsBackAsWritten(std::u16string_view line, bool utf16) {
    if (line.find(u'\n') != std::u16string_view::npos) return false;
    if (utf16 || (IsAscii(line) && AnsiKeepsAscii())) return true;
    const std::string bytes = WideToAnsi(line);
    return AnsiToWide(bytes.data(), bytes.size()) == line;
}

// The lines of a file with an index of its sections: the first section of a name (compared
// without regard to case) is the one looked at, as a lookup walking the lines would find it.
struct IniFile {
    struct Section {
        size_t header;  // line of the header
        size_t end;     // line after the last of the section
        std::u16string name;
        // Folded key -> its first line, counted from the header; made at the first key lookup.
        std::unordered_map<std::u16string, size_t> keys;
        bool keysMade = false;
    };

    bool utf16 = false;
    UINT codePage = 0;  // the ANSI code page the lines were read in (not for UTF-16)
    std::vector<std::u16string> lines;
    // False once a change put in a line that a read of the file would not give back as it is.
    bool asRead = true;
    std::vector<Section> sections;                     // every header, in order
    std::unordered_map<std::u16string, size_t> named;  // folded name -> first in `sections`
    bool indexed = false;

    void Reindex() { indexed = false; }

    void EnsureIndex() {
        if (indexed) return;
        sections.clear();
        named.clear();
        for (size_t i = 0; i < lines.size(); ++i) {
            std::u16string_view name;
            if (!IsSectionHeader(lines[i], &name)) continue;
            if (!sections.empty()) sections.back().end = i;
            named.emplace(FoldString(name), sections.size());
            sections.push_back(Section {i, lines.size(), std::u16string(name), {}, false});
        }
        indexed = true;
    }

    // A name asked for with blanks around it is the name without them, as a header's name is
    // read: a section written under such a name is found again.
    Section* Find(std::u16string_view section) {
        EnsureIndex();
        auto it = named.find(FoldString(Trim(section)));
        return it == named.end() ? nullptr : &sections[it->second];
    }

    // The line of the first key of that name in the section, or -1.
    long FindKey(Section& s, std::u16string_view key) {
        if (!s.keysMade) {
            for (size_t i = s.header + 1; i < s.end; ++i) {
                std::u16string_view k, v;
                bool hasValue;
                if (SplitKeyLine(lines[i], k, v, hasValue)) s.keys.emplace(FoldString(k), i - s.header);
            }
            s.keysMade = true;
        }
        auto it = s.keys.find(FoldString(Trim(key)));
        return it == s.keys.end() ? -1 : static_cast<long>(s.header + it->second);
    }

    // A line put in by a change.
    void Added(const std::u16string& line) { asRead = asRead && ReadsBackAsWritten(line, utf16); }

    // Gives a key's line new text with the same key: the index holds.
    void ReplaceKeyLine(size_t at, std::u16string line) {
        Added(line);
        lines[at] = std::move(line);
    }

    // Puts `line` at `at` inside the section, after its last key (only blank lines follow it
    // there): the lines below it move down.
    void InsertKeyLine(Section& s, size_t at, std::u16string line) {
        Added(line);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        if (IsSectionHeader(lines[at])) {
            Reindex();  // a key written as a header starts a section when read
            return;
        }
        std::u16string_view k, v;
        bool hasValue;
        if (s.keysMade && SplitKeyLine(lines[at], k, v, hasValue)) s.keys.emplace(FoldString(k), at - s.header);
        ++s.end;
        for (Section* next = &s + 1; next != sections.data() + sections.size(); ++next) {
            ++next->header;
            ++next->end;
        }
    }

    void AppendSection(std::u16string_view name, std::vector<std::u16string> body) {
        EnsureIndex();
        size_t header = lines.size();
        lines.push_back(u"[" + std::u16string(Trim(name)) + u"]");
        Added(lines.back());
        bool headersInBody = false;
        for (auto& line : body) {
            Added(line);
            headersInBody = headersInBody || IsSectionHeader(line);
            lines.push_back(std::move(line));
        }
        if (headersInBody) {
            Reindex();
            return;
        }
        // The header as a read of it gives the name back.
        std::u16string_view written;
        IsSectionHeader(lines[header], &written);
        named.emplace(FoldString(written), sections.size());
        sections.push_back(Section {header, lines.size(), std::u16string(written), {}, false});
    }

    // Replaces the lines of a section after its header.
    void ReplaceBody(Section& s, std::vector<std::u16string> body) {
        for (const auto& line : body) Added(line);
        auto first = lines.begin() + static_cast<std::ptrdiff_t>(s.header + 1);
        first = lines.erase(first, lines.begin() + static_cast<std::ptrdiff_t>(s.end));
        lines.insert(first, std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
        Reindex();
    }
};

unsigned long g_parses = 0;  // under the profile lock

void Parse(const std::string& bytes, IniFile& ini) {
    ++g_parses;
    ini = IniFile();
    std::u16string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        ini.utf16 = true;
        text.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        }
    } else {
        ini.codePage = GetACP();
        text = AnsiToWide(bytes.data(), bytes.size());
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string::npos) end = text.size();
        size_t cut = end > pos && text[end - 1] == u'\r' ? end - 1 : end;
        ini.lines.emplace_back(text, pos, cut - pos);
        pos = end + 1;
    }
}

// The bytes of the lines as a file: each line and CR LF, in the file's encoding. The lines are
// encoded one by one, as the encodings here carry nothing from one character to the next.
std::string Encode(const IniFile& ini) {
    size_t chars = 0;
    for (const auto& line : ini.lines) chars += line.size() + 2;
    std::string bytes;
    if (ini.utf16) {
        bytes.reserve(2 + 2 * chars);
        bytes = "\xFF\xFE";
        for (const auto& line : ini.lines) {
            for (char16_t c : line) {
                bytes.push_back(static_cast<char>(c & 0xFF));
                bytes.push_back(static_cast<char>(c >> 8));
            }
            bytes.append("\r\0\n\0", 4);
        }
        return bytes;
    }
    bytes.reserve(chars);
    const bool plainAscii = AnsiKeepsAscii();
    for (const auto& line : ini.lines) {
        if (plainAscii && IsAscii(line)) {
            const size_t at = bytes.size();
            bytes.resize(at + line.size());
            std::transform(line.begin(), line.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           [](char16_t c) { return static_cast<char>(c); });
        } else {
            bytes += WideToAnsi(line);
        }
        bytes += "\r\n";
    }
    return bytes;
}

// What a look at a file tells of its content: a file changed in any way has a new stamp (a new
// file, another size, or a later change time), except within the clock step of the stamp.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    int64_t mtime = 0;
    int64_t ctime = 0;
    bool operator==(const FileStamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime == o.mtime && ctime == o.ctime;
    }
};

int64_t Nanoseconds(const timespec& t) { return int64_t {t.tv_sec} * 1000000000 + t.tv_nsec; }

// A file's times may be taken from a clock that steps by up to a tick (10 ms at the coarsest):
// a change within a tick of the one seen may keep the stamp. A stamp older than this when it was
// seen is final; a younger one is checked against the bytes kept.
constexpr int64_t kStampStepNs = 25 * 1000000;

// A file's bytes and their lines as last read or written, and the stamp they were read under.
struct CachedIni {
    std::string hostPath;
    bool exists = false;
    bool parsed = false;  // `ini` holds the lines of `bytes`
    bool dirty = false;   // `ini` holds writes still to be made (within BeginProfileWrites)
    std::string bytes;
    IniFile ini;
    FileStamp stamp;
    bool stampFinal = false;  // a change of the file shows in its stamp
    uint64_t used = 0;
};

// The files kept: few, as a command works on one or two profiles at a time, and those with
// writes still to be made. Never freed, so that a profile read while the process ends still
// finds it.
constexpr size_t kCachedFiles = 4;
std::vector<std::unique_ptr<CachedIni>>& Cache() {
    static auto* files = new std::vector<std::unique_ptr<CachedIni>>();
    return *files;
}
int g_heldWrites = 0;  // depth of BeginProfileWrites, under the profile lock

// A file name without a folder lies in the Windows folder, as the profile functions look there.
std::string IniHostPath(LPCWSTR fileName) {
    std::u16string name = fileName ? std::u16string(fileName) : std::u16string(u"win.ini");
    if (name.find_first_of(u"\\/:") == std::u16string::npos) name = u"C:\\Windows\\" + name;
    return KwPlat::MapPath(name);
}

void Forget(CachedIni& entry) {
    entry.exists = false;
    entry.parsed = false;
    entry.stampFinal = false;
    entry.bytes.clear();
    entry.ini = IniFile();
    entry.ini.codePage = GetACP();
}

// Whether a read of the lines written gives them back: else they are read from their bytes.
bool LinesReadBack(const IniFile& ini) { return ini.asRead && (ini.utf16 || ini.codePage == GetACP()); }

// The entry of a file under the profile lock, its lines those of the file as it is now (none
// when there is no such file), or with the writes held for it. Bytes are read again unless the
// stamp is final and unchanged, and parsed again only when they differ from those kept.
CachedIni& LoadIni(LPCWSTR fileName) {
    std::string hostPath = IniHostPath(fileName);
    auto& cache = Cache();
    static uint64_t uses = 0;
    CachedIni* entry = nullptr;
    for (auto& e : cache) {
        if (e->hostPath == hostPath) entry = e.get();
    }
    if (!entry) {
        auto oldest = cache.end();
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (!(*it)->dirty && (oldest == cache.end() || (*it)->used < (*oldest)->used)) oldest = it;
        }
        if (cache.size() >= kCachedFiles && oldest != cache.end()) cache.erase(oldest);
        cache.push_back(std::make_unique<CachedIni>());
        entry = cache.back().get();
        entry->hostPath = std::move(hostPath);
    }
    entry->used = ++uses;
    if (entry->dirty) return *entry;

    // The time is taken before the look: a change after it gets a later stamp, or one within a
    // step of that time, which is then not taken as final.
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct stat st {};
    if (stat(entry->hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Forget(*entry);
        return *entry;
    }
    FileStamp stamp {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    if (entry->exists && entry->parsed && entry->stampFinal && entry->stamp == stamp &&
        (entry->ini.utf16 || entry->ini.codePage == GetACP())) {
        return *entry;
    }

    std::string bytes;
    if (!KwPlatInternal::ReadHostFileWhole(entry->hostPath, bytes)) {
        Forget(*entry);
        return *entry;
    }
    // Text in the ANSI code page reads as another text when the code page changed.
    if (!entry->ini.utf16 && entry->ini.codePage != GetACP()) entry->parsed = false;
    if (!entry->exists || !entry->parsed || bytes != entry->bytes) {
        Parse(bytes, entry->ini);
        entry->bytes = std::move(bytes);
        entry->parsed = true;
    }
    entry->exists = true;
    // Bytes read after the look are as new as the stamp or newer: a later look sees a change.
    entry->stamp = stamp;
    entry->stampFinal = std::max(stamp.mtime, stamp.ctime) < Nanoseconds(now) - kStampStepNs;
    return *entry;
}

// As on Windows, the folder of a profile must exist already.
bool FolderExists(const std::string& hostPath) {
    auto slash = hostPath.find_last_of('/');
    struct stat st {};
    if (slash != std::string::npos && (stat(hostPath.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

// Writes the lines of the entry as its file. On failure the entry is read again at its next use.
bool WriteIni(CachedIni& entry) {
    entry.dirty = false;
    entry.stampFinal = false;
    if (!FolderExists(entry.hostPath)) {
        entry.parsed = false;
        return false;
    }
    std::string bytes = Encode(entry.ini);
    // Profiles written by the driver hold a user's document settings: a new file is readable by
    // its owner only; a file that exists keeps its mode.
    mode_t mode = 0600;
    struct stat st {};
    if (stat(entry.hostPath.c_str(), &st) == 0) mode = st.st_mode & 07777;
    if (!KwPlatInternal::WriteHostFileWhole(entry.hostPath, bytes, mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        entry.parsed = false;
        return false;
    }
    // The next use compares the file with the bytes written, and takes the lines while it holds
    // them: lines a read would give otherwise are read from those bytes now.
    if (!LinesReadBack(entry.ini)) Parse(bytes, entry.ini);
    entry.exists = true;
    entry.parsed = true;
    entry.bytes = std::move(bytes);
    return true;
}

// Makes the change of the entry's lines a write of its file: at once, or while writes are held,
// at their end. Reads in between see the lines as a read of the file written would give them.
bool SaveIni(CachedIni& entry) {
    if (g_heldWrites == 0) return WriteIni(entry);
    if (!FolderExists(entry.hostPath)) {
        entry.dirty = false;
        entry.parsed = false;
        return false;
    }
    if (!LinesReadBack(entry.ini)) Parse(Encode(entry.ini), entry.ini);
    entry.exists = true;
    entry.dirty = true;
    return true;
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

std::vector<std::u16string> SectionNames(IniFile& ini) {
    ini.EnsureIndex();
    std::vector<std::u16string> names;
    names.reserve(ini.sections.size());
    for (const auto& s : ini.sections) names.push_back(s.name);
    return names;
}

std::vector<std::u16string> SectionLines(const IniFile& ini, const IniFile::Section* s, bool keysOnly) {
    std::vector<std::u16string> out;
    if (!s) return out;
    for (size_t i = s->header + 1; i < s->end; ++i) {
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
bool LookupValue(IniFile& ini, std::u16string_view section, std::u16string_view key, std::u16string& value) {
    IniFile::Section* s = ini.Find(section);
    if (!s) return false;
    long line = ini.FindKey(*s, key);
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
    std::u16string line = std::u16string(key) + u"=" + std::u16string(value);
    IniFile::Section* s = ini.Find(section);
    if (!s) {
        std::vector<std::u16string> body;
        body.push_back(std::move(line));
        ini.AppendSection(section, std::move(body));
        return;
    }
    long found = ini.FindKey(*s, key);
    if (found >= 0) {
        // The key keeps its spelling and its place.
        std::u16string_view k, v;
        bool hasValue;
        SplitKeyLine(ini.lines[static_cast<size_t>(found)], k, v, hasValue);
        ini.ReplaceKeyLine(static_cast<size_t>(found), std::u16string(k) + u"=" + std::u16string(value));
        return;
    }
    size_t at = s->end;
    while (at > s->header + 1 && Trim(ini.lines[at - 1]).empty()) --at;
    ini.InsertKeyLine(*s, at, std::move(line));
}

bool DeleteSection(IniFile& ini, std::u16string_view section) {
    IniFile::Section* s = ini.Find(section);
    if (!s) return false;
    ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(s->header),
                    ini.lines.begin() + static_cast<std::ptrdiff_t>(s->end));
    ini.Reindex();
    return true;
}

DWORD GetString(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPWSTR buffer, DWORD size, LPCWSTR file) {
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(ProfileMutex());
    CachedIni& entry = LoadIni(file);
    IniFile& ini = entry.ini;
    DWORD result;
    if (!app) {
        result = CopyList(SectionNames(ini), buffer, size);
    } else if (!key) {
        result = CopyList(SectionLines(ini, ini.Find(app), true), buffer, size);
    } else {
        std::u16string value;
        if (!LookupValue(ini, app, key, value)) {
            std::u16string_view d = def ? std::u16string_view(def) : std::u16string_view();
            while (!d.empty() && d.back() == u' ') d.remove_suffix(1);
            value.assign(d);
        }
        result = CopyValue(value, buffer, size);
    }
    if (!entry.exists) SetLastError(ERROR_FILE_NOT_FOUND);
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
        if (!LookupValue(LoadIni(lpFileName).ini, lpAppName, lpKeyName, value) || value.empty()) {
            return static_cast<UINT>(nDefault);
        }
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
    CachedIni& entry = LoadIni(lpFileName);
    DWORD result = CopyList(SectionLines(entry.ini, entry.ini.Find(lpAppName), false), lpReturnedString, nSize);
    if (!entry.exists) SetLastError(ERROR_FILE_NOT_FOUND);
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
    CachedIni& entry = LoadIni(lpFileName ? file.c_str() : nullptr);
    std::vector<std::string> lines;
    for (const auto& line : SectionLines(entry.ini, entry.ini.Find(app), false)) lines.push_back(WideToAnsi(line));
    DWORD result = CopyList(lines, lpReturnedString, nSize);
    if (!entry.exists) SetLastError(ERROR_FILE_NOT_FOUND);
    return result;
}

namespace {

// Runs a change of a section (`app`, which must be named) on the file loaded under the profile
// lock; a change of the lines saves them (SaveIni).
template <class Change>
BOOL EditIni(LPCWSTR app, LPCWSTR fileName, Change change) {
    if (!app) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(ProfileMutex());
    return change(LoadIni(fileName));
}

}  // namespace

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
    if (!lpAppName && !lpKeyName && !lpString) return TRUE;  // nothing is cached
    return EditIni(lpAppName, lpFileName, [&](CachedIni& entry) -> BOOL {
        IniFile& ini = entry.ini;
        if (!lpKeyName) {
            return !DeleteSection(ini, lpAppName) || SaveIni(entry);
        }
        if (!lpString) {
            IniFile::Section* s = ini.Find(lpAppName);
            long line = s ? ini.FindKey(*s, lpKeyName) : -1;
            if (line < 0) return TRUE;
            ini.lines.erase(ini.lines.begin() + line);
            ini.Reindex();
            return SaveIni(entry);
        }
        SetKey(ini, lpAppName, Trim(lpKeyName), lpString);
        return SaveIni(entry);
    });
}

BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
    return EditIni(lpAppName, lpFileName, [&](CachedIni& entry) -> BOOL {
        IniFile& ini = entry.ini;
        if (!lpString) {
            return !DeleteSection(ini, lpAppName) || SaveIni(entry);
        }
        std::vector<std::u16string> newLines;
        for (const WCHAR* p = lpString; *p; p += std::char_traits<char16_t>::length(p) + 1) newLines.emplace_back(p);
        IniFile::Section* s = ini.Find(lpAppName);
        if (!s) {
            ini.AppendSection(lpAppName, std::move(newLines));
        } else {
            ini.ReplaceBody(*s, std::move(newLines));
        }
        return SaveIni(entry);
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
        CachedIni& entry = LoadIni(szFile);
        if (!entry.exists) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        if (!LookupValue(entry.ini, lpszSection, lpszKey, value)) {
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

void KwPlat::BeginProfileWrites() {
    std::lock_guard<std::mutex> lock(ProfileMutex());
    ++g_heldWrites;
}

bool KwPlat::EndProfileWrites() {
    std::lock_guard<std::mutex> lock(ProfileMutex());
    if (g_heldWrites == 0 || --g_heldWrites > 0) return true;
    bool written = true;
    DWORD error = ERROR_SUCCESS;
    for (auto& entry : Cache()) {
        if (entry->dirty && !WriteIni(*entry)) {
            written = false;
            error = GetLastError();
        }
    }
    if (!written) SetLastError(error);
    return written;
}

unsigned long KwPlat::GetProfileFileParses() {
    std::lock_guard<std::mutex> lock(ProfileMutex());
    return g_parses;
}
