// The machine root, Windows path mapping, the handle table and shared helpers.
#include "kernel/platform_internal.h"

#include <kwplat/control.h>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#ifndef KWPF_DEFAULT_MACHINE_ROOT
#define KWPF_DEFAULT_MACHINE_ROOT "/tmp/kwpf-machine"
#endif

namespace KwPlatInternal {

namespace {

std::mutex& RootMutex() {
    static std::mutex m;
    return m;
}

std::string& RootStorage() {
    static std::string root;
    return root;
}

}  // namespace

std::u16string WideOrEmpty(LPCWSTR text) {
    return text ? std::u16string(text) : std::u16string();
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

std::u16string FoldString(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out) c = FoldCase(c);
    return out;
}

namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x1000;
};

HandleTable& Handles() {
    static HandleTable* table = new HandleTable();  // outlives static destructors of users
    return *table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
    auto& t = Handles();
    std::lock_guard<std::mutex> lock(t.mutex);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

namespace {
// Every removal bumps this, which voids the per-thread memo of the last handle looked up.
std::atomic<uint64_t> g_handleGeneration{0};
struct LookupMemo {
    ~LookupMemo();
    void Clear() {
        value = 0;
        generation = ~0ull;
        object.reset();
    }
    uintptr_t value = 0;
    uint64_t generation = ~0ull;
    std::shared_ptr<KernelObject> object;
};
// The thread's memo is destroyed before the process's exit handlers and static destructors
// run, which may still close handles: from then on the memo is left alone (a flag without a
// destructor of its own stays readable to the thread's end).
thread_local bool t_memoGone = false;
thread_local LookupMemo t_memo;
LookupMemo::~LookupMemo() {
    if (this == &t_memo) t_memoGone = true;
}
}  // namespace

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle, KernelObject::Kind kind) {
    // Byte-wise readers call with the same handle again and again: answer those without the
    // table's lock.
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    const uint64_t generation = g_handleGeneration.load(std::memory_order_acquire);
    if (!t_memoGone && t_memo.value == value && t_memo.generation == generation && t_memo.object) {
        return t_memo.object->GetKind() == kind ? t_memo.object : nullptr;
    }
    auto& t = Handles();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(value);
    if (it == t.objects.end()) return nullptr;
    if (!t_memoGone) {
        t_memo.value = value;
        t_memo.generation = g_handleGeneration.load(std::memory_order_acquire);
        t_memo.object = it->second;
    }
    if (it->second->GetKind() != kind) return nullptr;
    return it->second;
}

std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle, KernelObject::Kind kind) {
    auto& t = Handles();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end() || it->second->GetKind() != kind) return nullptr;
    auto object = std::move(it->second);
    t.objects.erase(it);
    g_handleGeneration.fetch_add(1, std::memory_order_acq_rel);
    if (!t_memoGone && t_memo.value == reinterpret_cast<uintptr_t>(handle)) t_memo.Clear();
    return object;
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    default: return ERROR_GEN_FAILURE;
    }
}

std::string MachineRoot() {
    std::lock_guard<std::mutex> lock(RootMutex());
    std::string& root = RootStorage();
    if (root.empty()) {
        const char* env = std::getenv("KWPF_MACHINE_ROOT");
        root = (env && *env) ? env : KWPF_DEFAULT_MACHINE_ROOT;
        while (root.size() > 1 && root.back() == '/') root.pop_back();
    }
    return root;
}

bool MakeHostFolders(const std::string& folder) {
    if (folder.empty()) return true;
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    auto slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeHostFolders(folder.substr(0, slash))) return false;
    return mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

HostFileWriter::HostFileWriter(HostFileWriter&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::move(other.temporary_)), fd_(other.fd_) {
    other.fd_ = -1;
}

HostFileWriter& HostFileWriter::operator=(HostFileWriter&& other) noexcept {
    if (this != &other) {
        Abandon();
        path_ = std::move(other.path_);
        temporary_ = std::move(other.temporary_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool HostFileWriter::Open() {
    if (fd_ >= 0) return true;
    auto slash = path_.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path_.substr(0, slash);
    if (!MakeHostFolders(folder)) return false;
    temporary_ = path_ + ".XXXXXX";
    // mkstemp makes the file readable by its owner only: a narrower mode holds from the first
    // byte, and a wider one that cannot be set leaves the file narrower, never wider.
    fd_ = mkstemp(temporary_.data());
    return fd_ >= 0;
}

bool HostFileWriter::Write(const char* bytes, size_t size) {
    if (!Open()) return false;
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd_, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            Abandon();
            errno = error;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool HostFileWriter::Commit(mode_t mode) {
    if (!Open()) return false;
    bool ok = !KwPlat::MachineWritesSync() || fsync(fd_) == 0;
    if (close(fd_) != 0) ok = false;
    fd_ = -1;
    if (ok) {
        fchmodat(AT_FDCWD, temporary_.c_str(), mode, 0);
        ok = rename(temporary_.c_str(), path_.c_str()) == 0;
    }
    if (!ok) unlink(temporary_.c_str());
    temporary_.clear();
    return ok;
}

void HostFileWriter::Abandon() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
        unlink(temporary_.c_str());
    }
    temporary_.clear();
}

bool WriteHostFileWhole(const std::string& hostPath, const std::string& bytes, mode_t mode) {
    HostFileWriter file(hostPath);
    return file.Write(bytes.data(), bytes.size()) && file.Commit(mode);
}

bool ReadHostFileWhole(const std::string& hostPath, std::string& bytes) {
    bytes.clear();
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool SwitchedOn(const char* value) {
    if (!value) return false;
    for (const char* on : {"1", "true", "yes", "on"}) {
        if (strcasecmp(value, on) == 0) return true;
    }
    return false;
}

FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
    uint64_t ticks = static_cast<uint64_t>(seconds * 10000000LL + nanoseconds / 100 + 116444736000000000LL);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

}  // namespace KwPlatInternal

namespace KwPlat {

using namespace KwPlatInternal;

void SetMachineRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(RootMutex());
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    RootStorage() = root;
}

std::string GetMachineRoot() { return MachineRoot(); }

bool MachineWritesSync() {
    static const bool syncs = !SwitchedOn(std::getenv("KWPF_MACHINE_NO_SYNC"));
    return syncs;
}

namespace {

// The entry of `folder` whose name equals `name` ignoring case, or empty when none does. An
// exact match wins; among several case variants the first in byte order is taken.
std::string FindEntryNoCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    std::u16string wanted = FoldString(Utf8ToUtf16(name));
    std::string best;
    while (dirent* e = readdir(dir)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (FoldString(Utf8ToUtf16(entry)) == wanted && (best.empty() || entry < best)) best = entry;
    }
    closedir(dir);
    return best;
}

// The drive ("c", "d" ... or "unc") and the parts of a Windows path, with "." and ".." settled.
void SplitWindowsPath(const std::u16string& windowsPath, std::string& top, std::vector<std::string>& parts) {
    std::u16string path = windowsPath;
    auto nul = path.find(u'\0');
    if (nul != std::u16string::npos) path.resize(nul);
    for (auto& c : path) {
        if (c == u'/') c = u'\\';
    }
    if (path.rfind(u"\\\\?\\", 0) == 0 || path.rfind(u"\\\\.\\", 0) == 0) {
        path = path.substr(4);
        if (path.rfind(u"UNC\\", 0) == 0) path = u'\\' + path.substr(3);
    }
    std::u16string rest;
    if (path.size() >= 2 && path[1] == u':' &&
        ((path[0] >= u'a' && path[0] <= u'z') || (path[0] >= u'A' && path[0] <= u'Z'))) {
        top = std::string(1, static_cast<char>(path[0] | 0x20));
        rest = path.substr(2);
    } else if (path.rfind(u"\\\\", 0) == 0) {
        top = "unc";
        rest = path.substr(2);
    } else {
        top = 'c';
        rest = path;
    }
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find(u'\\', start);
        if (end == std::u16string::npos) end = rest.size();
        std::u16string comp = rest.substr(start, end - start);
        if (comp == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!comp.empty() && comp != u".") {
            parts.push_back(Utf16ToUtf8(comp));
        }
        start = end + 1;
    }
}

}  // namespace

namespace {

// The host path of a plain drive path ("C:\\folder\\file.dxd": a drive letter, a backslash,
// ASCII characters, backslashes only and no "." or ".." part) as the general mapping gives it,
// in one pass without a string per part: most paths the plug-ins open are plain, and each
// file open or look at a file maps one. False for any other path and for a drive alone.
bool MapPlainPath(std::u16string_view path, std::string& host) {
    const size_t n = path.size();
    if (n < 3 || path[1] != u':' || path[2] != u'\\') return false;
    const char16_t drive = path[0];
    if (!((drive >= u'a' && drive <= u'z') || (drive >= u'A' && drive <= u'Z'))) return false;
    size_t at = 0;
    {
        std::lock_guard<std::mutex> lock(RootMutex());
        const std::string& root = RootStorage();
        if (root.empty()) return false;  // the root is settled by the general way
        // The root, "/" and the drive, then at most one byte for each character after "C:".
        host.resize(root.size() + n);
        std::memcpy(host.data(), root.data(), root.size());
        at = root.size();
    }
    char* out = host.data();
    out[at++] = '/';
    out[at++] = static_cast<char>(drive | 0x20);
    bool parts = false;
    for (size_t i = 2; i < n;) {
        while (i < n && path[i] == u'\\') ++i;  // empty parts are dropped
        if (i == n) break;
        // A part "." or ".." is settled by the general way.
        if (path[i] == u'.' && (i + 1 == n || path[i + 1] == u'\\' ||
                                (path[i + 1] == u'.' && (i + 2 == n || path[i + 2] == u'\\')))) {
            return false;
        }
        out[at++] = '/';
        parts = true;
        for (; i < n; ++i) {
            const char16_t c = path[i];
            if (c == u'\\') break;
            if (c == 0 || c >= 0x80 || c == u'/') return false;
            out[at++] = static_cast<char>(c);
        }
    }
    host.resize(at);
    return parts;
}

}  // namespace

}  // namespace KwPlat

namespace KwPlatInternal {

std::string MapPathAsWrittenView(std::u16string_view windowsPath) {
    std::string host;
    if (KwPlat::MapPlainPath(windowsPath, host)) return host;
    return KwPlat::MapPathAsWritten(std::u16string(windowsPath));
}

}  // namespace KwPlatInternal

namespace KwPlat {

std::string MapPathAsWritten(const std::u16string& windowsPath) {
    std::string host;
    if (MapPlainPath(windowsPath, host)) return host;
    host.clear();
    std::string top;
    std::vector<std::string> parts;
    SplitWindowsPath(windowsPath, top, parts);
    host = MachineRoot() + "/" + top;
    for (const auto& part : parts) {
        host += '/';
        host += part;
    }
    return host;
}

std::string MapPath(const std::u16string& windowsPath) {
    // A path that exists as written needs no walk: each of its folders was found under the
    // name given, which is what the walk below would settle on, one look per folder.
    std::string plain;
    const bool looked = MapPlainPath(windowsPath, plain);
    if (looked) {
        struct stat st {};
        if (lstat(plain.c_str(), &st) == 0) return plain;
    }
    std::string top;  // "c", "d" ... or "unc"
    std::vector<std::string> parts;
    SplitWindowsPath(windowsPath, top, parts);
    std::string host = MachineRoot() + "/" + top;
    if (!parts.empty() && !looked) {
        std::string whole = host;
        for (const auto& part : parts) {
            whole += '/';
            whole += part;
        }
        struct stat st {};
        if (lstat(whole.c_str(), &st) == 0) return whole;
    }
    if (top == "c") {
        struct stat st {};
        if (stat(host.c_str(), &st) != 0) {
            mkdir(MachineRoot().c_str(), 0777);
            mkdir(host.c_str(), 0777);
        }
    }
    bool resolving = true;
    for (const auto& part : parts) {
        std::string candidate = host + "/" + part;
        if (resolving) {
            struct stat st {};
            if (lstat(candidate.c_str(), &st) != 0) {
                std::string found = FindEntryNoCase(host, part);
                if (found.empty()) {
                    resolving = false;
                } else {
                    candidate = host + "/" + found;
                }
            }
        }
        host = std::move(candidate);
    }
    return host;
}

}  // namespace KwPlat
