// The process's current directory and the shell's path helpers.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex& DirMutex() {
    static std::mutex m;
    return m;
}
std::u16string& Current() {
    static std::u16string dir = u"C:\\";
    return dir;
}

// "C:\x" and "\\server" count as absolute; "C:", "C:x" and "\x" do not, and callers must complete
// them first.
bool IsAbsolute(const std::u16string& p) {
    return (p.size() >= 3 && p[1] == u':' && (p[2] == u'\\' || p[2] == u'/')) ||
           (p.size() >= 2 && (p[0] == u'\\' || p[0] == u'/') && (p[1] == u'\\' || p[1] == u'/'));
}

// The path with "." and ".." parts resolved and one backslash between parts; the root ("C:\",
// "\\server\share\") is kept whole and ".." never climbs above it.
std::u16string Normalize(const std::u16string& path) {
    std::u16string p = path;
    for (auto& c : p) {
        if (c == u'/') c = u'\\';
    }
    std::u16string root;
    size_t start = 0;
    // The root is held apart from the parts, so ".." cannot remove it. "C:x" gains a backslash
    // here and becomes "C:\x".
    if (p.size() >= 2 && p[1] == u':') {
        root = p.substr(0, 2) + u"\\";
        start = 2;
    } else if (p.rfind(u"\\\\", 0) == 0) {
        root = u"\\\\";
        start = 2;
    }
    std::vector<std::u16string> parts;
    // Empty parts are dropped, which removes doubled and trailing separators: "C:/a/./b//../c"
    // collects a and b, loses b to "..", then adds c, giving "C:\a\c".
    while (start <= p.size()) {
        size_t end = p.find(u'\\', start);
        if (end == std::u16string::npos) end = p.size();
        std::u16string part = p.substr(start, end - start);
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::u16string out = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += u'\\';
        out += parts[i];
    }
    // The leading backslash of a path without a drive was dropped as an empty part, so it is put
    // back: "\a\..\b" becomes "\b".
    if (root.empty() && !path.empty() && (path[0] == u'\\' || path[0] == u'/')) out = u"\\" + out;
    return out;
}

bool IsFolder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so a failed look must
    // be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
    std::lock_guard<std::mutex> lock(DirMutex());
    const std::u16string& dir = Current();
    // The size asked for includes the terminator, the length returned on success does not: for
    // "C:\" these are 4 and 3. The buffer stays untouched when too small.
    if (!lpBuffer || nBufferLength < dir.size() + 1) return static_cast<DWORD>(dir.size() + 1);
    std::copy(dir.begin(), dir.end(), lpBuffer);
    lpBuffer[dir.size()] = 0;
    return static_cast<DWORD>(dir.size());
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::u16string path = lpPathName;
    std::u16string current;
    {
        // Copied out so that the lock is not held during the folder look; it is taken again to
        // store the result.
        std::lock_guard<std::mutex> lock(DirMutex());
        current = Current();
    }
    if (!IsAbsolute(path)) {
        // With "D:\x" current, "\a" becomes "D:\a" and "a" becomes "D:\x\a". The doubled backslash
        // after a bare root goes in Normalize.
        path = (path[0] == u'\\' || path[0] == u'/') ? current.substr(0, 2) + path : current + u"\\" + path;
    }
    path = Normalize(path);
    if (!IsFolder(path)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(DirMutex());
    Current() = path;
    return TRUE;
}

BOOL PathIsDirectoryW(LPCWSTR pszPath) {
    if (!pszPath || !*pszPath) return FALSE;
    std::u16string path = pszPath;
    // Tested before the general relative case, which would append the drive letter to the current
    // directory.
    if (path.size() >= 2 && path[1] == u':' && !IsAbsolute(path)) {
        // "C:" and "C:name" lie in the drive's root (the drives keep no current folders).
        path = path.substr(0, 2) + u"\\" + path.substr(2);
    } else if (!IsAbsolute(path)) {
        std::lock_guard<std::mutex> lock(DirMutex());
        const std::u16string& current = Current();
        path = (path[0] == u'\\' || path[0] == u'/') ? current.substr(0, 2) + path : current + u"\\" + path;
    }
    // Success is the attribute's value, 16, not TRUE, so callers should test for nonzero.
    return IsFolder(Normalize(path)) ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
}

LPWSTR PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile) {
    if (!pszDest) return nullptr;
    // Emptied at once, so the failure returns below leave an empty string.
    pszDest[0] = 0;
    if (!pszDir && !pszFile) return nullptr;
    const std::u16string dir = pszDir ? pszDir : u"";
    const std::u16string file = pszFile ? pszFile : u"";
    std::u16string joined;
    if (file.empty()) {
        joined = dir;
    } else if (IsAbsolute(file) || dir.empty()) {
        joined = file;
    } else if (file[0] == u'\\' || file[0] == u'/') {
        // A rooted file keeps only the drive of the folder: "C:\a" with "\b" gives "C:\b".
        joined = (dir.size() >= 2 && dir[1] == u':' ? dir.substr(0, 2) : std::u16string()) + file;
    } else {
        joined = dir + u"\\" + file;
    }
    joined = Normalize(joined);
    if (joined.empty()) joined = u"\\";
    // MAX_PATH is 260 with the terminator, so 259 characters is the longest result; anything
    // longer fails instead of being cut.
    if (joined.size() + 1 > MAX_PATH) return nullptr;
    std::copy(joined.begin(), joined.end(), pszDest);
    pszDest[joined.size()] = 0;
    return pszDest;
}
