// The process environment of the stand-in (its own table, not the host's), the Windows
// folders, known shell folders, the command line and local memory.
#include <windows.h>

#include <kwplat/control.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "kernel/platform_internal.h"

namespace {

using KwPlatInternal::EqualsNoCase;

// Serves environment variables, folder names, the command line and local memory from state held
// inside the process. Two separate stores exist: a table of variables guarded by EnvMutex, and a
// list of command line texts guarded by CmdMutex. The table fills itself with defaults on first
// use, so no setup call is needed. Shell folder queries take the user's profile from that table
// and then create the folder on the host through the mapped path. Splitting a command line returns
// one LocalAlloc block, which the caller releases with a single LocalFree.
const char16_t kWindowsFolder[] = u"C:\\Windows";
const char16_t kSystemFolder[] = u"C:\\Windows\\System32";

using Environment = std::vector<std::pair<std::u16string, std::u16string>>;

std::mutex& EnvMutex() {
    static std::mutex m;
    return m;
}

std::u16string UserName() {
    WCHAR name[257];
    DWORD size = 257;
    // GetUserNameW counts the closing null in size, so the text is size - 1 long; a size of 1 is
    // an empty name and takes the fallback.
    if (GetUserNameW(name, &size) && size > 1) return std::u16string(name, size - 1);
    return u"User";
}

// The user name is worked into several values once, here. Changing USERNAME or USERPROFILE later
// does not alter APPDATA, HOMEPATH and the other values derived from them.
Environment DefaultEnvironment() {
    std::u16string user = UserName();
    std::u16string profile = u"C:\\Users\\" + user;
    return {
        {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
        {u"APPDATA", profile + u"\\AppData\\Roaming"},
        {u"COMPUTERNAME", u"KWPF-HOST"},
        {u"ComSpec", u"C:\\Windows\\System32\\cmd.exe"},
        {u"HOMEDRIVE", u"C:"},
        {u"HOMEPATH", u"\\Users\\" + user},
        {u"LOCALAPPDATA", profile + u"\\AppData\\Local"},
        {u"Path", u"C:\\Windows\\System32;C:\\Windows"},
        {u"ProgramData", u"C:\\ProgramData"},
        {u"ProgramFiles", u"C:\\Program Files"},
        {u"PUBLIC", u"C:\\Users\\Public"},
        {u"SystemDrive", u"C:"},
        {u"SystemRoot", kWindowsFolder},
        {u"TEMP", u"C:\\Windows\\Temp"},
        {u"TMP", u"C:\\Windows\\Temp"},
        {u"USERNAME", user},
        {u"USERPROFILE", profile},
        {u"windir", kWindowsFolder},
    };
}

// Call with the lock held.
Environment& Env() {
    // Built on the first call. The reference it yields is good only while the lock is held,
    // because a set can reallocate the vector and a reset replaces its contents.
    static std::unique_ptr<Environment> env;
    if (!env) env = std::make_unique<Environment>(DefaultEnvironment());
    return *env;
}

// The result points into the table, so copy the text before unlocking. The first match wins;
// SetEnvironmentVariableW searches before it appends, which keeps names unique regardless of case.
const std::u16string* FindVariable(const Environment& env, std::u16string_view name) {
    for (const auto& [k, v] : env) {
        if (EqualsNoCase(k, name)) return &v;
    }
    return nullptr;
}

// Returns a copy, usable after the lock is gone. The fallback covers a missing name only: a
// variable set to empty text comes back empty.
std::u16string Lookup(std::u16string_view name, const char16_t* fallback) {
    std::lock_guard<std::mutex> lock(EnvMutex());
    const std::u16string* v = FindVariable(Env(), name);
    return v ? *v : std::u16string(fallback);
}

// %NAME% is replaced when NAME is set; otherwise the text stays and its closing % may open the
// next reference.
std::u16string Expand(std::u16string_view src) {
    // Held for the whole expansion, so every reference sees the same table and the pointers from
    // FindVariable stay good. The mutex is not recursive: calling Lookup from here would lock it
    // twice.
    std::lock_guard<std::mutex> lock(EnvMutex());
    const Environment& env = Env();
    std::u16string out;
    size_t i = 0;
    while (i < src.size()) {
        if (src[i] != u'%') {
            out.push_back(src[i++]);
            continue;
        }
        size_t close = src.find(u'%', i + 1);
        // A % with no partner is ordinary text, and so is all that follows it.
        if (close == std::u16string_view::npos) {
            out.append(src.substr(i));
            break;
        }
        std::u16string_view name = src.substr(i + 1, close - i - 1);
        // An empty name is not looked up, so "%%" comes out as "%%" and is not reduced to one
        // sign.
        const std::u16string* value = name.empty() ? nullptr : FindVariable(env, name);
        if (value) {
            // The value goes straight to the output and is not scanned again, so a %NAME% inside a
            // value stays as text.
            out += *value;
            i = close + 1;
        } else {
            out.push_back(u'%');
            out.append(name);
            // Resume on the closing %, not after it. In "a%b%windir%" with b unset, "%b" is
            // copied, then the second % opens %windir%, giving "a%bC:\Windows".
            i = close;
        }
    }
    return out;
}

// Returns the length without the null on success, but the size needed with the null when the
// buffer is absent or too small. For "C:\Windows" (10 characters), size 10 returns 11 and writes
// nothing; size 11 copies and returns 10.
UINT CopyFolder(const char16_t* path, LPWSTR buffer, UINT size) {
    UINT len = static_cast<UINT>(std::char_traits<char16_t>::length(path));
    if (!buffer || size <= len) return len + 1;
    std::memcpy(buffer, path, (len + 1) * sizeof(WCHAR));
    return len;
}

struct CommandLineState {
    // Each text has its own heap object, so growth of the vector moves only the owning pointers.
    // Strings stored directly could move their characters, since short ones live inside the string
    // object.
    std::vector<std::unique_ptr<std::u16string>> texts;  // earlier pointers stay valid
};

std::mutex& CmdMutex() {
    static std::mutex m;
    return m;
}
CommandLineState& CmdState() {
    static CommandLineState s;
    return s;
}

std::u16string ProgramFileName() {
    WCHAR buffer[MAX_PATH + 1];
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
    // A result above MAX_PATH means the name filled the buffer and was cut, so it is rejected
    // along with 0.
    if (n > 0 && n <= MAX_PATH) return std::u16string(buffer, n);
    char host[4096];
    // readlink adds no closing null; the string is built from the returned length.
    ssize_t len = readlink("/proc/self/exe", host, sizeof host - 1);
    std::string base = len > 0 ? std::string(host, static_cast<size_t>(len)) : std::string("program");
    // With no slash, npos + 1 wraps to 0 and keeps the whole name. "/usr/bin/tool" becomes
    // "C:\Program Files\tool.exe".
    base = base.substr(base.find_last_of('/') + 1);
    return u"C:\\Program Files\\" + KwPlatInternal::Utf8ToUtf16(base) + u".exe";
}

// Needs a separator after the colon, so "C:" and "C:name" are refused. The two leading characters
// of a network path must be backslashes, as this test runs before slashes are converted.
bool IsAbsolute(std::u16string_view p) {
    return (p.size() >= 3 && p[1] == u':' && (p[2] == u'\\' || p[2] == u'/')) ||
           (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\');
}

// 0 when it is a folder, 1 a file, -1 missing.
int Kind(const std::string& host) {
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder. Any failure, not just absence,
    // gives -1.
    if (stat(host.c_str(), &st) != 0) return -1;
    return S_ISDIR(st.st_mode) ? 0 : 1;
}

// Creates each missing folder along the path and returns a Windows error code without setting the
// last error. Folders already made stay if a later one fails.
int CreateFolders(std::u16string path) {
    if (!IsAbsolute(path)) return ERROR_BAD_PATHNAME;
    for (auto& c : path) {
        if (c == u'/') c = u'\\';
    }
    while (path.size() > 3 && path.back() == u'\\') path.pop_back();
    // With MAX_PATH at 260 the limit is 248, the Windows bound for folders that leaves room for an
    // 8.3 file name; 247 characters is the longest accepted.
    if (path.size() >= MAX_PATH - 12) return ERROR_FILENAME_EXCED_RANGE;
    int kind = Kind(KwPlat::MapPath(path));
    if (kind == 0) return ERROR_ALREADY_EXISTS;
    if (kind == 1) return ERROR_FILE_EXISTS;
    size_t start = path[1] == u':' ? 3 : 2;  // after "C:\" or "\\"
    // Stops at each separator and once more at the end, so the last part is made too. "C:\A\B" has
    // 6 characters: position 4 handles "C:\A" and position 6 handles "C:\A\B".
    for (size_t pos = start; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != u'\\') continue;
        std::string host = KwPlat::MapPath(path.substr(0, pos));
        int k = Kind(host);
        if (k == 1) return ERROR_PATH_NOT_FOUND;
        // EEXIST is accepted because another thread or process may create the folder between the
        // look and mkdir.
        if (k == -1 && mkdir(host.c_str(), 0777) != 0 && errno != EEXIST) {
            return static_cast<int>(KwPlatInternal::ErrorFromErrno(errno));
        }
    }
    return ERROR_SUCCESS;
}

}  // namespace

namespace KwPlat {

void ResetEnvironment() {
    // Built before locking, so this user name query does not hold up other threads.
    Environment fresh = DefaultEnvironment();
    std::lock_guard<std::mutex> lock(EnvMutex());
    Env() = std::move(fresh);
}

// Adds a text instead of overwriting the last, so pointers given out by GetCommandLineW keep their
// contents. An empty text makes that function fall back to the program's name.
void SetCommandLine(const std::u16string& commandLine) {
    std::lock_guard<std::mutex> lock(CmdMutex());
    CmdState().texts.push_back(std::make_unique<std::u16string>(commandLine));
}

}  // namespace KwPlat

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    // Moveable memory would need a handle that is locked to get an address; here the returned
    // handle is the address itself.
    if (uFlags & LMEM_MOVEABLE) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    // A zero-byte request asks for one byte, because malloc and calloc may answer zero with null,
    // which would read as failure.
    void* p = (uFlags & LMEM_ZEROINIT) ? std::calloc(1, uBytes ? uBytes : 1) : std::malloc(uBytes ? uBytes : 1);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

HLOCAL LocalFree(HLOCAL hMem) {
    std::free(hMem);
    return nullptr;
}

DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
    if (!lpSrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string out = Expand(lpSrc);
    // Counts the closing null and is returned whether or not the text was copied, so callers must
    // compare it with nSize. "%SystemRoot%" needs 11; with nSize 10 the destination is left
    // untouched.
    DWORD needed = static_cast<DWORD>(out.size() + 1);
    if (lpDst && nSize >= needed) std::memcpy(lpDst, out.c_str(), needed * sizeof(WCHAR));
    return needed;
}

BOOL ExpandEnvironmentStringsForUserW(HANDLE hToken, LPCWSTR lpSrc, LPWSTR lpDest, DWORD dwSize) {
    if (!lpSrc || !lpDest) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The same process-wide table is used whichever token is passed.
    std::u16string out = Expand(lpSrc);
    if (dwSize < out.size() + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpDest, out.c_str(), (out.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
    if (!lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string value;
    {
        std::lock_guard<std::mutex> lock(EnvMutex());
        const std::u16string* v = FindVariable(Env(), lpName);
        if (!v) {
            SetLastError(ERROR_ENVVAR_NOT_FOUND);
            return 0;
        }
        // Copied under the lock, so the caller's buffer is filled after other threads can use the
        // table again.
        value = *v;
    }
    // The too-small answer includes the null and the success answer does not: for "C:" that is 3
    // against 2, which lets callers tell them apart.
    if (!lpBuffer || nSize < value.size() + 1) return static_cast<DWORD>(value.size() + 1);
    if (value.empty()) SetLastError(ERROR_SUCCESS);  // set, but empty: 0 is not a failure here
    std::memcpy(lpBuffer, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(value.size());
}

BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
    // A name containing '=' could not be told from its value in the usual NAME=value form.
    if (!lpName || !*lpName || std::u16string_view(lpName).find(u'=') != std::u16string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(EnvMutex());
    Environment& env = Env();
    for (auto it = env.begin(); it != env.end(); ++it) {
        if (EqualsNoCase(it->first, lpName)) {
            if (lpValue) {
                it->second = lpValue;
            } else {
                // Erasing invalidates the iterator, so the loop must be left at once, as the
                // return below does.
                env.erase(it);
            }
            return TRUE;
        }
    }
    // Reached when the name is not set. A null value then has nothing to remove and still
    // succeeds.
    if (lpValue) env.emplace_back(lpName, lpValue);
    return TRUE;
}

UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyFolder(kWindowsFolder, lpBuffer, uSize); }
UINT GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyFolder(kWindowsFolder, lpBuffer, uSize); }
UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyFolder(kSystemFolder, lpBuffer, uSize); }

HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath) {
    if (!pszPath) return E_INVALIDARG;
    // Read on each call, so setting USERPROFILE moves the per-user folders. The APPDATA and
    // LOCALAPPDATA variables are not consulted.
    std::u16string profile = Lookup(u"USERPROFILE", u"C:\\Users\\User");
    std::u16string path;
    switch (csidl & ~CSIDL_FLAG_MASK) {
        case CSIDL_PERSONAL:
            path = profile + u"\\Documents";
            break;
        case CSIDL_APPDATA:
            path = profile + u"\\AppData\\Roaming";
            break;
        case CSIDL_LOCAL_APPDATA:
            path = profile + u"\\AppData\\Local";
            break;
        case CSIDL_COMMON_APPDATA:
            path = u"C:\\ProgramData";
            break;
        case CSIDL_WINDOWS:
            path = kWindowsFolder;
            break;
        case CSIDL_SYSTEM:
            path = kSystemFolder;
            break;
        case CSIDL_PROGRAM_FILES:
            path = u"C:\\Program Files";
            break;
        case CSIDL_PROFILE:
            path = profile;
            break;
        case CSIDL_COMMON_DOCUMENTS:
            path = u"C:\\Users\\Public\\Documents";
            break;
        default:
            pszPath[0] = 0;
            return E_INVALIDARG;
    }
    // The caller's buffer has no size argument and is taken to hold MAX_PATH characters, null
    // included.
    if (path.size() >= MAX_PATH) {
        pszPath[0] = 0;
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
    // The standard folders exist on every machine: make them on first use.
    int rc = (csidl & CSIDL_FLAG_DONT_VERIFY) ? ERROR_ALREADY_EXISTS : CreateFolders(path);
    // An existing folder is the normal case after first use, and CSIDL_FLAG_DONT_VERIFY borrows
    // that code to skip creation. Without the flag, the shorter limit in CreateFolders also
    // applies.
    if (rc != ERROR_SUCCESS && rc != ERROR_ALREADY_EXISTS) {
        pszPath[0] = 0;
        return HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
    }
    std::memcpy(pszPath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return S_OK;
}

int SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa) {
    int rc = pszPath ? CreateFolders(pszPath) : ERROR_BAD_PATHNAME;
    // The code is both returned and stored as the last error, success included, so an earlier
    // error does not linger.
    SetLastError(static_cast<DWORD>(rc));
    return rc;
}

LPWSTR GetCommandLineW() {
    std::lock_guard<std::mutex> lock(CmdMutex());
    auto& texts = CmdState().texts;
    if (texts.empty() || texts.back()->empty()) {
        std::u16string name = ProgramFileName();
        // The quotes keep a name such as "C:\Program Files\tool.exe" in one piece when
        // CommandLineToArgvW splits it. Storing the text makes later calls return the same
        // pointer.
        texts.push_back(std::make_unique<std::u16string>(u"\"" + name + u"\""));
    }
    return texts.back()->data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
    if (!pNumArgs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> args;
    std::u16string_view cmd = lpCmdLine ? std::u16string_view(lpCmdLine) : std::u16string_view();
    if (cmd.empty()) {
        args.push_back(ProgramFileName());
    } else {
        // The program name: up to the closing quote, or up to the first blank; no escapes.
        size_t i = 0;
        std::u16string first;
        if (cmd[0] == u'"') {
            size_t close = cmd.find(u'"', 1);
            first = std::u16string(
                cmd.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
            // Continues after the closing quote. For "C:\a b\x.exe" in quotes, the quote is at 13,
            // the name is the 12 characters before it and i becomes 14. Without a closing quote
            // the name takes the whole line.
            i = close == std::u16string_view::npos ? cmd.size() : close + 1;
        } else {
            while (i < cmd.size() && cmd[i] != u' ' && cmd[i] != u'\t') first.push_back(cmd[i++]);
        }
        args.push_back(std::move(first));
        for (;;) {
            while (i < cmd.size() && (cmd[i] == u' ' || cmd[i] == u'\t')) ++i;
            if (i >= cmd.size()) break;
            std::u16string arg;
            bool quoted = false;
            while (i < cmd.size()) {
                char16_t c = cmd[i];
                if (!quoted && (c == u' ' || c == u'\t')) break;
                if (c == u'\\') {
                    size_t k = 0;
                    while (i + k < cmd.size() && cmd[i + k] == u'\\') ++k;
                    // Backslashes are special only before a quote: each pair gives one backslash,
                    // and an odd one left over makes the quote literal. Three and a quote give \"
                    // and skip 4 characters.
                    if (i + k < cmd.size() && cmd[i + k] == u'"') {
                        arg.append(k / 2, u'\\');
                        if (k % 2) {
                            arg.push_back(u'"');
                            i += k + 1;
                        } else {
                            // Stops on the quote itself, so the next pass treats it as opening or
                            // closing a quoted part.
                            i += k;
                        }
                    } else {
                        arg.append(k, u'\\');
                        i += k;
                    }
                    continue;
                }
                if (c == u'"') {
                    if (quoted && i + 1 < cmd.size() && cmd[i + 1] == u'"') {
                        // Two quotes inside a quoted part: one literal quote, and the part ends.
                        arg.push_back(u'"');
                        // The following blank therefore ends the argument: "a""b c" yields a"b and
                        // then c.
                        quoted = false;
                        i += 2;
                    } else {
                        // The quote is dropped and only switches the mode, so x"y z"w is the
                        // single argument xy zw.
                        quoted = !quoted;
                        ++i;
                    }
                    continue;
                }
                arg.push_back(c);
                ++i;
            }
            // Added even when empty, which is how "" passes an empty argument.
            args.push_back(std::move(arg));
        }
    }
    // One block: the pointer array (ended by a null pointer), then the strings.
    size_t chars = 0;
    for (const auto& a : args) chars += a.size() + 1;
    // Pointers come first because they need the stricter alignment, which the block's start
    // provides. With 8-byte pointers, the arguments a and bc take 24 bytes of pointers and 10 of
    // text.
    size_t pointers = (args.size() + 1) * sizeof(LPWSTR);
    auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, pointers + chars * sizeof(WCHAR)));
    // LocalAlloc has already set the last error, and the caller's count is left unchanged.
    if (!block) return nullptr;
    auto** argv = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<WCHAR*>(block + pointers);
    for (size_t k = 0; k < args.size(); ++k) {
        argv[k] = text;
        std::memcpy(text, args[k].c_str(), (args[k].size() + 1) * sizeof(WCHAR));
        text += args[k].size() + 1;
    }
    argv[args.size()] = nullptr;
    *pNumArgs = static_cast<int>(args.size());
    return argv;
}
