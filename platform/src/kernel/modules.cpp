// Modules: built-in system libraries answered from a table, shared libraries on disk through
// dlopen, and resource libraries through the resource layer's loader.
//
// GetModuleFileNameW(nullptr) names the host program as "C:\Program Files\kwpf\<name>.exe",
// <name> being the host executable's file name (".exe" added when it has none).
#include "kernel/image_internal.h"
#include "kernel/module_internal.h"
#include "kernel/platform_internal.h"

#include <win/moduleansi.h>

#include <kwplat/control.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

using namespace KwPlatInternal;

namespace {

const char16_t kSystemFolder[] = u"C:\\Windows\\System32\\";

// Up to `size` bytes from the start of a host file; false when it cannot be opened or read.
bool ReadHostFileHead(const std::string& hostPath, char* buffer, size_t size, size_t& got) {
    got = 0;
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return n == 0;
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    return true;
}

// "WS2_32.DLL", "ws2_32" -> "ws2_32": the key built-in names compare by.
std::string ModuleKey(std::string_view name) {
    std::string key;
    for (char c : name) key.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".dll") == 0) key.resize(key.size() - 4);
    return key;
}

struct Builtin {
    std::u16string fileName;  // canonical spelling, e.g. "KERNEL32.DLL"
    std::map<std::string, FARPROC> procs;
};

// Function-local so that registrations from static initialisers of other files find it ready.
std::mutex& BuiltinMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}
std::map<std::string, Builtin>& Builtins() {
    static auto* table = [] {
        auto* t = new std::map<std::string, Builtin>();
        (*t)["ws2_32"].fileName = u"WS2_32.dll";
        (*t)["kernel32"].fileName = u"KERNEL32.DLL";
        (*t)["shell32"].fileName = u"SHELL32.dll";
        (*t)["user32"].fileName = u"USER32.dll";
        (*t)["advapi32"].fileName = u"ADVAPI32.dll";
        return t;
    }();
    return *table;
}

struct ResourceLoader {
    ResourceOpenFn open = nullptr;
    ResourceCloseFn close = nullptr;
    ResourceOpenTextFn openText = nullptr;
};
ResourceLoader& Loader() {
    static ResourceLoader loader;
    return loader;
}

enum class ModuleKind { Program, Builtin, Shared, Resource };

struct Module {
    ModuleKind kind;
    std::u16string fileName;  // Windows path
    std::string hostPath;
    std::string builtinKey;
    void* dl = nullptr;
    ResourceLibrary* resources = nullptr;
    int refs = 0;
};

struct ModuleTable {
    std::mutex mutex;
    std::map<uintptr_t, Module> modules;
    uintptr_t next = 0x10000000;
};
ModuleTable& Modules() {
    static ModuleTable* t = new ModuleTable();
    return *t;
}

std::u16string ProgramName() {
    char host[4096];
    ssize_t len = readlink("/proc/self/exe", host, sizeof host - 1);
    std::string base = len > 0 ? std::string(host, static_cast<size_t>(len)) : std::string("program");
    base = base.substr(base.find_last_of('/') + 1);
    if (base.size() < 4 || !EqualsNoCase(Utf8ToUtf16(base.substr(base.size() - 4)), u".exe")) {
        base += ".exe";
    }
    return u"C:\\Program Files\\kwpf\\" + Utf8ToUtf16(base);
}

// The handle of the host program, made on first use.
uintptr_t ProgramHandle(ModuleTable& t) {
    for (auto& [value, m] : t.modules) {
        if (m.kind == ModuleKind::Program) return value;
    }
    Module m;
    m.kind = ModuleKind::Program;
    m.fileName = ProgramName();
    m.dl = dlopen(nullptr, RTLD_NOW);
    m.refs = 1;
    uintptr_t value = 0x00400000;
    t.modules.emplace(value, std::move(m));
    return value;
}

Module* Find(ModuleTable& t, HMODULE h) {
    if (!h) return &t.modules[ProgramHandle(t)];
    auto it = t.modules.find(reinterpret_cast<uintptr_t>(h));
    return it == t.modules.end() ? nullptr : &it->second;
}

bool IsAbsolutePath(std::u16string_view p) {
    return (p.size() >= 2 && p[1] == u':') || (!p.empty() && (p[0] == u'\\' || p[0] == u'/'));
}

std::u16string LastComponent(std::u16string_view p) {
    auto slash = p.find_last_of(u"\\/");
    return std::u16string(slash == std::u16string_view::npos ? p : p.substr(slash + 1));
}

bool HostFileExists(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names in a folder. A bare name is looked for in three folders at every
// load, mostly in vain (built-in libraries are not on disk), and optional libraries are looked
// for in the driver folder: a listing kept saves reading a large folder again.
//
// A listing stays right while the folder's identity and modification time are the ones it was
// made from: adding, removing or renaming an entry changes the folder's modification time. A
// folder changed less than two seconds before it was listed is not kept, as its next change
// could fall on the same timestamp.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    // The names one after another, each ended by a NUL (which no name holds): two blocks for
    // a folder of hundreds of entries rather than one for each.
    std::string names;
    void Add(std::string_view name) {
        names.append(name);
        names.push_back('\0');
    }
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (size_t at = 0; at < names.size();) {
            const size_t end = names.find('\0', at);
            visit(std::string_view(names.data() + at, end - at));
            at = end + 1;
        }
    }
};

std::map<std::string, FolderListing>& FolderListings() {
    static auto* listings = new std::map<std::string, FolderListing>();
    return *listings;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The entry whose name equals `name` ignoring case, offered one entry at a time; among several
// case variants the first in byte order, as the path mapping picks it. Case folding keeps a plain
// ASCII name ASCII and any other name not, so an ASCII name is compared letter by letter with the
// ASCII entries alone.
class NoCaseMatch {
public:
    explicit NoCaseMatch(const std::string& name)
        : name_(name), ascii_(IsAscii(name)), wanted_(ascii_ ? std::u16string() : FoldString(Utf8ToUtf16(name))) {}

    void Offer(std::string_view entry) {
        bool same = false;
        if (ascii_) {
            same = entry.size() == name_.size() && IsAscii(entry) &&
                   std::equal(entry.begin(), entry.end(), name_.begin(),
                              [](char a, char b) { return UpperAscii(a) == UpperAscii(b); });
        } else {
            same = FoldString(Utf8ToUtf16(entry)) == wanted_;
        }
        if (same && (!found_ || entry < best_)) {
            best_.assign(entry);
            found_ = true;
        }
    }
    // Empty when no entry matched (a folder entry has a name).
    const std::string& Best() const { return best_; }

private:
    const std::string& name_;
    const bool ascii_;
    const std::u16string wanted_;
    bool found_ = false;
    std::string best_;
};

// The host path of `file` in `folder` (a Windows path ending in a backslash or slash), as the path mapping
// finds it, or empty when the folder has no such file. Called with the module table's lock held.
std::string FindInFolder(const std::u16string& folder, const std::u16string& file) {
    const std::string folderHost = KwPlat::MapPath(folder);
    const std::string name = Utf16ToUtf8(file);
    const std::string exact = folderHost + "/" + name;
    struct stat st {};
    if (lstat(exact.c_str(), &st) == 0) return HostFileExists(exact) ? exact : std::string();

    struct stat dir {};
    if (stat(folderHost.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return {};
    auto& listings = FolderListings();
    auto kept = listings.find(folderHost);
    NoCaseMatch match(name);
    if (kept != listings.end() && kept->second.device == dir.st_dev && kept->second.inode == dir.st_ino &&
        SameTime(kept->second.modified, dir.st_mtim)) {
        kept->second.ForEach([&match](std::string_view entry) { match.Offer(entry); });
    } else {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        DIR* d = opendir(folderHost.c_str());
        if (!d) return {};
        // A listing that cannot be kept is only searched: its names are not copied.
        const bool keep = dir.st_mtim.tv_sec + 2 <= now.tv_sec;
        FolderListing fresh;
        while (dirent* e = readdir(d)) {
            const std::string_view entry(e->d_name);
            if (entry == "." || entry == "..") continue;
            match.Offer(entry);
            if (keep) fresh.Add(entry);
        }
        closedir(d);
        if (keep) {
            fresh.device = dir.st_dev;
            fresh.inode = dir.st_ino;
            fresh.modified = dir.st_mtim;
            listings[folderHost] = std::move(fresh);
        } else {
            listings.erase(folderHost);
        }
    }
    if (match.Best().empty()) return {};
    const std::string host = folderHost + "/" + match.Best();
    return HostFileExists(host) ? host : std::string();
}

HMODULE Fail(DWORD code) {
    SetLastError(code);
    return nullptr;
}

HMODULE LoadModule(const std::u16string& name, DWORD flags) {
    constexpr DWORD kKnown = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH |
                             LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                             LOAD_LIBRARY_SEARCH_SYSTEM32;
    if (flags & ~kKnown) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
    if (name.empty()) return Fail(ERROR_INVALID_PARAMETER);
    const bool asData =
        (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE)) != 0;
    const bool hasFolder = name.find_first_of(u"\\/") != std::u16string::npos;
    const std::u16string last = LastComponent(name);
    const std::string key = ModuleKey(Utf16ToUtf8(last));

    auto& t = Modules();
    std::lock_guard<std::mutex> lock(t.mutex);

    // The file on disk, if there is one: a path as given; a bare name in the system folder,
    // the Windows folder and the current folder (C:\), with ".dll" added when there is no
    // extension.
    std::u16string windowsPath;
    std::string host;
    if (hasFolder) {
        windowsPath = IsAbsolutePath(name) ? name : u"C:\\" + name;
        if (last.empty() || last == u"." || last == u"..") {
            host = KwPlat::MapPath(windowsPath);
            if (!HostFileExists(host)) host.clear();
        } else {
            host = FindInFolder(windowsPath.substr(0, windowsPath.size() - last.size()), last);
        }
    } else {
        std::u16string file = last;
        if (file.find(u'.') == std::u16string::npos) file += u".dll";
        for (const char16_t* folder : {kSystemFolder, u"C:\\Windows\\", u"C:\\"}) {
            std::string candidate = FindInFolder(folder, file);
            if (!candidate.empty()) {
                windowsPath = folder + file;
                host = candidate;
                break;
            }
        }
    }

    if (host.empty()) {
        // A built-in library: by bare name, or by its path in the system folder.
        std::lock_guard<std::mutex> blk(BuiltinMutex());
        auto& builtins = Builtins();
        auto b = builtins.find(key);
        bool inSystem = !hasFolder || EqualsNoCase(name.substr(0, name.size() - last.size()), kSystemFolder);
        if (b == builtins.end() || !inSystem) return Fail(ERROR_MOD_NOT_FOUND);
        for (auto& [value, m] : t.modules) {
            if (m.kind == ModuleKind::Builtin && m.builtinKey == key) {
                ++m.refs;
                return reinterpret_cast<HMODULE>(value);
            }
        }
        Module m;
        m.kind = ModuleKind::Builtin;
        m.builtinKey = key;
        m.fileName = kSystemFolder + b->second.fileName;
        m.refs = 1;
        uintptr_t value = t.next;
        t.next += 0x10000;
        t.modules.emplace(value, std::move(m));
        return reinterpret_cast<HMODULE>(value);
    }

    const ModuleKind wanted = asData ? ModuleKind::Resource : ModuleKind::Shared;
    for (auto& [value, m] : t.modules) {
        if (m.hostPath == host && (m.kind == wanted || (!asData && m.kind == ModuleKind::Resource))) {
            ++m.refs;
            return reinterpret_cast<HMODULE>(value);
        }
    }
    // Only the first bytes tell a shared library from a resource file; the library itself is
    // mapped by dlopen, and a resource file is read by its loader.
    char head[4] = {};
    size_t headSize = 0;
    if (!ReadHostFileHead(host, head, sizeof head, headSize)) return Fail(ERROR_ACCESS_DENIED);
    const bool elf = headSize == sizeof head && std::memcmp(head, "\x7f" "ELF", sizeof head) == 0;
    Module m;
    m.fileName = windowsPath;
    m.hostPath = host;
    m.refs = 1;
    if (elf && !asData) {
        m.kind = ModuleKind::Shared;
        m.dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m.dl) return Fail(ERROR_BAD_EXE_FORMAT);
        // Resources linked into the library: a library whose resources do not read does not load.
        if (const auto* text = static_cast<const char*>(dlsym(m.dl, "KwResourceLibraryText"))) {
            auto& loader = Loader();
            m.resources = loader.openText ? loader.openText(host, text) : nullptr;
            if (!m.resources) {
                dlclose(m.dl);
                return Fail(ERROR_BAD_EXE_FORMAT);
            }
        }
    } else {
        auto& loader = Loader();
        m.kind = ModuleKind::Resource;
        m.resources = loader.open ? loader.open(host) : nullptr;
        if (!m.resources) return Fail(ERROR_BAD_EXE_FORMAT);
    }
    uintptr_t value = t.next;
    t.next += 0x10000;
    t.modules.emplace(value, std::move(m));
    return reinterpret_cast<HMODULE>(value);
}

}  // namespace

namespace KwPlatInternal {

void RegisterResourceTextLoader(ResourceOpenTextFn openText) {
    auto& t = Modules();
    std::lock_guard<std::mutex> lock(t.mutex);
    Loader().openText = openText;
}

void RegisterResourceLoader(ResourceOpenFn open, ResourceCloseFn close) {
    auto& t = Modules();
    std::lock_guard<std::mutex> lock(t.mutex);
    Loader().open = open;
    Loader().close = close;
}

ResourceLibrary* GetModuleResources(HMODULE module) {
    auto& t = Modules();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!module) return nullptr;
    auto it = t.modules.find(reinterpret_cast<uintptr_t>(module));
    return it == t.modules.end() ? nullptr : it->second.resources;
}

void RegisterBuiltinProc(const char* moduleName, const char* procName, FARPROC proc) {
    if (!moduleName || !procName) return;
    std::lock_guard<std::mutex> lock(BuiltinMutex());
    auto& b = Builtins()[ModuleKey(moduleName)];
    if (b.fileName.empty()) {
        std::string file = moduleName;
        if (ModuleKey(file) == file) file += ".dll";
        b.fileName = Utf8ToUtf16(file);
    }
    b.procs[procName] = proc;
}

}  // namespace KwPlatInternal

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName) return Fail(ERROR_INVALID_PARAMETER);
    return LoadModule(Utf8ToUtf16(lpLibFileName), 0);
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    if (!lpLibFileName) return Fail(ERROR_INVALID_PARAMETER);
    return LoadModule(lpLibFileName, 0);
}

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
    if (!lpLibFileName || hFile) return Fail(ERROR_INVALID_PARAMETER);
    return LoadModule(lpLibFileName, dwFlags);
}

HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
    if (!lpLibFileName || hFile) return Fail(ERROR_INVALID_PARAMETER);
    return LoadModule(Utf8ToUtf16(lpLibFileName), dwFlags);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    if (!lpProcName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);  // lookups by ordinal are not offered
        return nullptr;
    }
    auto& t = Modules();
    std::lock_guard<std::mutex> lock(t.mutex);
    Module* m = Find(t, hModule);
    if (!m) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc = nullptr;
    if (m->kind == ModuleKind::Builtin) {
        std::lock_guard<std::mutex> blk(BuiltinMutex());
        auto& procs = Builtins()[m->builtinKey].procs;
        auto it = procs.find(lpProcName);
        if (it != procs.end()) proc = it->second;
    } else if (m->dl) {
        void* symbol = dlsym(m->dl, lpProcName);
        static_assert(sizeof(symbol) == sizeof(proc));
        std::memcpy(&proc, &symbol, sizeof proc);
    }
    if (!proc) SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

BOOL FreeLibrary(HMODULE hLibModule) {
    ResourceLibrary* resources = nullptr;
    void* dl = nullptr;
    {
        auto& t = Modules();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = hLibModule ? t.modules.find(reinterpret_cast<uintptr_t>(hLibModule)) : t.modules.end();
        if (it == t.modules.end() || it->second.kind == ModuleKind::Program) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second.refs > 0) return TRUE;
        resources = it->second.resources;
        dl = it->second.dl;
        t.modules.erase(it);
    }
    KwPlatInternal::ForgetSharedImages(hLibModule);
    if (resources && Loader().close) Loader().close(resources);
    if (dl) dlclose(dl);
    return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    std::u16string name;
    std::string key;
    {
        auto& t = Modules();
        std::lock_guard<std::mutex> lock(t.mutex);
        if (!lpModuleName) return reinterpret_cast<HMODULE>(ProgramHandle(t));
        name = lpModuleName;
        const bool hasFolder = name.find_first_of(u"\\/") != std::u16string::npos;
        key = ModuleKey(Utf16ToUtf8(LastComponent(name)));
        for (auto& [value, m] : t.modules) {
            if (m.kind == ModuleKind::Resource) continue;  // data files have no module name
            bool match = hasFolder ? EqualsNoCase(m.fileName, name) || EqualsNoCase(m.fileName, name + u".dll")
                                   : ModuleKey(Utf16ToUtf8(LastComponent(m.fileName))) == key;
            if (match) return reinterpret_cast<HMODULE>(value);
        }
        if (hasFolder || key != "kernel32") return Fail(ERROR_MOD_NOT_FOUND);
    }
    // KERNEL32 is mapped into every Windows process: its handle is always there to be had.
    return LoadModule(u"KERNEL32.DLL", 0);
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
    if (!lpModuleName) return GetModuleHandleW(nullptr);
    const std::u16string name = Utf8ToUtf16(lpModuleName);
    return GetModuleHandleW(name.c_str());
}

namespace {

template <typename F>
FARPROC AsLoaderProc(F f) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

// The loader calls that code may look up in KERNEL32 by name.
const bool g_loaderRegistered = [] {
    RegisterBuiltinProc("kernel32.dll", "LoadLibraryExA", AsLoaderProc(&LoadLibraryExA));
    RegisterBuiltinProc("kernel32.dll", "FreeLibrary", AsLoaderProc(&FreeLibrary));
    RegisterBuiltinProc("kernel32.dll", "GetProcAddress", AsLoaderProc(&GetProcAddress));
    return true;
}();

}  // namespace

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::u16string name;
    {
        auto& t = Modules();
        std::lock_guard<std::mutex> lock(t.mutex);
        Module* m = Find(t, hModule);
        if (!m) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        name = m->fileName;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (name.size() >= nSize) {
        // As Windows since Vista: cut to fit, terminated, and the buffer size returned.
        std::memcpy(lpFilename, name.data(), (nSize - 1) * sizeof(WCHAR));
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(name.size());
}
