// The registry: one file per root key below "<machine root>/registry/". A change loads the
// hive, changes it and writes it back whole (temporary file, then rename), so another process,
// or this one after the machine root changed, always reads a complete state. Writers take a
// lock on "<hive file>.lock" from the load to the rename, so that two processes changing
// different values both keep their change; readers need no lock. A parsed hive is kept while
// its file is unchanged (same inode, size and time), which is how a fresh process would see it
// as well.
//
// Looking at a hive file costs a system call, and a program reads many values: a change looks
// at the file, a read only when the hive may have changed. Every writer, in any process, counts
// its writes of a hive in the first bytes of the hive's lock file, which each process maps; a
// read whose count is the one of its last look takes the hive it holds. A hive file replaced by
// other means than this registry is seen at the next write of its hive; where the lock file
// cannot be made (a registry folder that cannot be written) every read looks.
//
// A registry change (KwPlat::BeginRegistryChange .. EndRegistryChange) holds every hive's lock
// throughout and keeps its writes in memory: each changed hive is written once, at the end, so
// one logical change is one atomic write and other writers wait for it.
#include "kernel/platform_internal.h"

#include <kwplat/control.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

using namespace KwPlatInternal;

namespace {

constexpr DWORD kDelete = 0x00010000;
constexpr mode_t kHiveFileMode = 0600;
constexpr DWORD kMaximumAllowed = 0x02000000;

struct RegValue {
    std::u16string name;
    DWORD type = REG_NONE;
    std::string data;
};

// A key with its values and sub-keys in their order of creation (the order of enumeration),
// each also indexed by its case-folded name.
struct RegKey {
    std::u16string name;
    uint64_t lastWrite = 0;
    std::vector<RegValue> values;
    std::vector<std::unique_ptr<RegKey>> subKeys;
    // The indexes hold folded names and are searched with names as given, folded on the fly:
    // every lookup folds a name, and a path walk looks up one per level.
    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view n) const {
            size_t h = 14695981039346656037ull;
            for (char16_t c : n) h = (h ^ FoldCase(c)) * 1099511628211ull;
            return h;
        }
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i) {
                if (FoldCase(a[i]) != FoldCase(b[i])) return false;
            }
            return true;
        }
    };
    std::unordered_map<std::u16string, size_t, FoldedHash, FoldedEqual> valueIndex;
    std::unordered_map<std::u16string, size_t, FoldedHash, FoldedEqual> subKeyIndex;

    RegKey* Sub(std::u16string_view n) const {
        auto it = subKeyIndex.find(n);
        return it == subKeyIndex.end() ? nullptr : subKeys[it->second].get();
    }
    RegValue* Value(std::u16string_view n) {
        auto it = valueIndex.find(n);
        return it == valueIndex.end() ? nullptr : &values[it->second];
    }
    // A name already present keeps its first entry in the index (a hive file may repeat one).
    RegKey* AddSub(std::unique_ptr<RegKey> key) {
        subKeyIndex.emplace(FoldString(key->name), subKeys.size());
        subKeys.push_back(std::move(key));
        return subKeys.back().get();
    }
    void AddValue(RegValue value) {
        valueIndex.emplace(FoldString(value.name), values.size());
        values.push_back(std::move(value));
    }
    void EraseValue(size_t at) {
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
        valueIndex.clear();
        for (size_t i = values.size(); i-- > 0;) valueIndex[FoldString(values[i].name)] = i;
    }
    void EraseSub(size_t at) {
        subKeys.erase(subKeys.begin() + static_cast<std::ptrdiff_t>(at));
        subKeyIndex.clear();
        for (size_t i = subKeys.size(); i-- > 0;) subKeyIndex[FoldString(subKeys[i]->name)] = i;
    }
    void Clear() {
        values.clear();
        subKeys.clear();
        valueIndex.clear();
        subKeyIndex.clear();
    }
};

uint64_t NowTicks() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
    FILETIME ft = FileTimeFromUnix(ns / 1000000000, ns % 1000000000);
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// ---- Hive file format: "KWREG1\n", then the root key; every key is its name, last-write
// time, values (name, type, data) and sub-keys, with little-endian counts and lengths.

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, uint64_t v) {
    PutU32(out, static_cast<uint32_t>(v));
    PutU32(out, static_cast<uint32_t>(v >> 32));
}
void PutText(std::string& out, const std::u16string& s) {
    PutU32(out, static_cast<uint32_t>(s.size()));
    for (char16_t c : s) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}
void PutKey(std::string& out, const RegKey& key) {
    PutText(out, key.name);
    PutU64(out, key.lastWrite);
    PutU32(out, static_cast<uint32_t>(key.values.size()));
    for (const auto& v : key.values) {
        PutText(out, v.name);
        PutU32(out, v.type);
        PutU32(out, static_cast<uint32_t>(v.data.size()));
        out += v.data;
    }
    PutU32(out, static_cast<uint32_t>(key.subKeys.size()));
    for (const auto& k : key.subKeys) PutKey(out, *k);
}

struct Reader {
    const std::string& in;
    size_t at = 0;
    bool ok = true;
    uint32_t U32() {
        if (in.size() - at < 4) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
        at += 4;
        return v;
    }
    uint64_t U64() {
        uint64_t lo = U32();
        return lo | (uint64_t(U32()) << 32);
    }
    std::u16string Text() {
        uint32_t n = U32();
        if (!ok || (in.size() - at) / 2 < n) {
            ok = false;
            return {};
        }
        std::u16string s(n, u'\0');
        for (uint32_t i = 0; i < n; ++i) {
            s[i] = static_cast<char16_t>(static_cast<unsigned char>(in[at]) | (static_cast<unsigned char>(in[at + 1]) << 8));
            at += 2;
        }
        return s;
    }
    bool Key(RegKey& key, int depth) {
        if (depth > 512) return ok = false;
        key.name = Text();
        key.lastWrite = U64();
        uint32_t nv = U32();
        for (uint32_t i = 0; ok && i < nv; ++i) {
            RegValue v;
            v.name = Text();
            v.type = U32();
            uint32_t n = U32();
            if (!ok || in.size() - at < n) return ok = false;
            v.data = in.substr(at, n);
            at += n;
            key.AddValue(std::move(v));
        }
        uint32_t nk = U32();
        for (uint32_t i = 0; ok && i < nk; ++i) {
            auto k = std::make_unique<RegKey>();
            if (!Key(*k, depth + 1)) return false;
            key.AddSub(std::move(k));
        }
        return ok;
    }
};

const char kMagic[] = "KWREG1\n";

enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users };

const char* HiveFile(Hive hive) {
    switch (hive) {
    case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT.kwreg";
    case Hive::CurrentUser: return "HKEY_CURRENT_USER.kwreg";
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE.kwreg";
    case Hive::Users: return "HKEY_USERS.kwreg";
    }
    return "";
}

struct CachedHive {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool present = false;
    std::unique_ptr<RegKey> root;
    // The hive's count of writes at the last look (when its counter could be mapped).
    bool counted = false;
    uint64_t writes = 0;
};

struct KeyHandle {
    Hive hive;
    std::vector<std::u16string> path;  // from the hive root
    DWORD access;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, CachedHive> cache;
    // Each hive's count of writes, mapped from its lock file (shared by every process).
    std::map<std::string, uint64_t*> writeCounts;
    // Looks at hive files, for the tests.
    unsigned long looks = 0;
    std::map<uintptr_t, KeyHandle> handles;
    uintptr_t next = 0x40000;
    // The hive files whose lock this process holds now (by a write, or by a registry change).
    std::set<std::string> locked;
    // A registry change: its depth, its locks and the hive files it changed in memory.
    int changeDepth = 0;
    std::vector<std::unique_ptr<HostFileLock>> changeLocks;
    std::vector<std::string> changePaths;
    std::set<std::string> dirty;
};

Registry& Reg() {
    static Registry* registry = new Registry();
    return *registry;
}

// Taken and released outside Registry::mutex: waiting for another process's change must not
// stop this process's readers.
std::mutex& ChangeMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

constexpr Hive kAllHives[] = {Hive::ClassesRoot, Hive::CurrentUser, Hive::LocalMachine, Hive::Users};

std::string HivePath(Hive hive) { return MachineRoot() + "/registry/" + HiveFile(hive); }
std::string LockPath(const std::string& hivePath) { return hivePath + ".lock"; }

// The hive's count of writes, shared by the processes through its lock file; null when the lock
// file cannot be made (a registry folder that cannot be written: tried again after a write).
uint64_t* WriteCount(Registry& r, const std::string& path) {
    auto found = r.writeCounts.find(path);
    if (found != r.writeCounts.end()) return found->second;
    uint64_t*& count = r.writeCounts[path];
    const int fd = open(LockPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* mapped = MAP_FAILED;
    if (fstat(fd, &st) == 0 && (st.st_size >= static_cast<off_t>(sizeof(uint64_t)) ||
                                ftruncate(fd, sizeof(uint64_t)) == 0)) {
        mapped = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    close(fd);
    if (mapped != MAP_FAILED) count = static_cast<uint64_t*>(mapped);
    return count;
}

uint64_t ReadCount(uint64_t* count) { return std::atomic_ref<uint64_t>(*count).load(std::memory_order_acquire); }

// The hive as it is on disk now, with what a registry change of this process holds in memory;
// null when its file is damaged. Reading a file afresh also sweeps the temporary files of
// writers that died before their rename, when no live writer holds the lock.
RegKey* LoadHiveFile(Registry& r, const std::string& path, CachedHive& c) {
    ++r.looks;
    struct stat st {};
    bool present = stat(path.c_str(), &st) == 0;
    if (present && (st.st_mode & 077) != 0) {
        chmod(path.c_str(), kHiveFileMode);  // a hive written before hives were kept private
    }
    if (c.root && c.present == present &&
        (!present || (c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
                      c.mtimeNs == st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec))) {
        return c.root.get();
    }
    if (present && r.locked.count(path)) {
        RemoveLeftoverTemporaries(path);
    } else if (present) {
        if (HostFileLock sweep(LockPath(path), false); sweep.Held()) RemoveLeftoverTemporaries(path);
    }
    auto root = std::make_unique<RegKey>();
    if (present) {
        std::string bytes;
        if (!ReadHostFileWhole(path, bytes)) return nullptr;
        if (bytes.compare(0, sizeof kMagic - 1, kMagic) != 0) return nullptr;
        Reader reader{bytes, sizeof kMagic - 1};
        if (!reader.Key(*root, 0) || reader.at != bytes.size()) return nullptr;
    }
    c.root = std::move(root);
    c.present = present;
    if (present) {
        c.dev = st.st_dev;
        c.ino = st.st_ino;
        c.size = st.st_size;
        c.mtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return c.root.get();
}

// Within a read of several keys (RegistryReadScope) each hive file is looked at once: the reads
// see the registry as it was at that look, as if they were made at one instant.
thread_local int g_readScopeDepth = 0;
thread_local std::vector<std::string> g_readScopeChecked;  // hive files looked at in the scope

// With `look`, the file is looked at whatever its count of writes says.
RegKey* LoadHive(Registry& r, Hive hive, bool look) {
    std::string path = HivePath(hive);
    auto& c = r.cache[path];
    if (c.root && r.dirty.count(path)) return c.root.get();
    const bool inScope = g_readScopeDepth > 0;
    if (inScope && c.root &&
        std::find(g_readScopeChecked.begin(), g_readScopeChecked.end(), path) != g_readScopeChecked.end()) {
        return c.root.get();
    }
    // The count is read before the look: a write after it is seen at the next read. A hive
    // without a file has no lock file to map before its first write.
    uint64_t* count = c.root && c.present ? WriteCount(r, path) : nullptr;
    const uint64_t writes = count ? ReadCount(count) : 0;
    if (!look && c.root && count && c.counted && c.writes == writes) return c.root.get();
    RegKey* root = LoadHiveFile(r, path, c);
    c.counted = root && count;
    c.writes = writes;
    if (inScope && root) g_readScopeChecked.push_back(path);
    return root;
}

LSTATUS WriteHive(Registry& r, const std::string& path) {
    auto& c = r.cache[path];
    if (!c.root) return ERROR_SUCCESS;
    std::string bytes = kMagic;
    PutKey(bytes, *c.root);
    // A hive holds users' settings, secrets among them (scrambled, not encrypted): only the
    // owner reads it.
    if (!WriteHostFileWhole(path, bytes, kHiveFileMode)) {
        r.cache.erase(path);  // reread whatever is on disk next time
        return ERROR_CANTWRITE;
    }
    // Counted under the hive's lock, which every writer holds: the hive held here is the one
    // of the new count.
    if (auto unmapped = r.writeCounts.find(path); unmapped != r.writeCounts.end() && !unmapped->second) {
        r.writeCounts.erase(unmapped);
    }
    if (uint64_t* count = WriteCount(r, path)) {
        c.writes = std::atomic_ref<uint64_t>(*count).fetch_add(1, std::memory_order_acq_rel) + 1;
        c.counted = true;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        c.present = true;
        c.dev = st.st_dev;
        c.ino = st.st_ino;
        c.size = st.st_size;
        c.mtimeNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    } else {
        r.cache.erase(path);
    }
    return ERROR_SUCCESS;
}

// Writes a hive after a change, or, within a registry change, keeps it for the end.
LSTATUS SaveHive(Registry& r, Hive hive) {
    std::string path = HivePath(hive);
    if (r.changeDepth > 0) {
        r.dirty.insert(path);
        return ERROR_SUCCESS;
    }
    return WriteHive(r, path);
}

// The lock of one hive for one write, unless this process holds it already.
class HiveWriteLock {
public:
    HiveWriteLock(Registry& r, Hive hive) : r_(r), path_(HivePath(hive)) {
        if (r_.locked.count(path_)) return;
        lock_ = std::make_unique<HostFileLock>(LockPath(path_));
        if (!lock_->Held()) return;
        r_.locked.insert(path_);
        RemoveLeftoverTemporaries(path_);
    }
    ~HiveWriteLock() {
        if (lock_ && lock_->Held()) r_.locked.erase(path_);
    }
    HiveWriteLock(const HiveWriteLock&) = delete;
    HiveWriteLock& operator=(const HiveWriteLock&) = delete;
    // Without the lock (a registry folder that cannot be written) the write fails anyway.
    bool Held() const { return !lock_ || lock_->Held(); }

private:
    Registry& r_;
    std::string path_;
    std::unique_ptr<HostFileLock> lock_;
};

bool PredefinedHive(HKEY key, Hive& hive) {
    if (key == HKEY_CLASSES_ROOT) hive = Hive::ClassesRoot;
    else if (key == HKEY_CURRENT_USER) hive = Hive::CurrentUser;
    else if (key == HKEY_LOCAL_MACHINE) hive = Hive::LocalMachine;
    else if (key == HKEY_USERS) hive = Hive::Users;
    else return false;
    return true;
}

DWORD MapAccess(DWORD sam) {
    DWORD a = sam & 0xFFFF;
    if (sam & (0x80000000u /*GENERIC_READ*/ | 0x20000000u /*GENERIC_EXECUTE*/)) a |= KEY_READ & 0xFFFF;
    if (sam & 0x40000000u /*GENERIC_WRITE*/) a |= KEY_WRITE & 0xFFFF;
    if (sam & (0x10000000u /*GENERIC_ALL*/ | kMaximumAllowed)) a |= KEY_ALL_ACCESS & 0xFFFF;
    if ((sam & 0xF0000) == 0xF0000 || (sam & (0x10000000u | kMaximumAllowed))) a |= kDelete;
    return a;
}

// Resolves a handle to its hive and path. Fails with ERROR_INVALID_HANDLE for unknown handles.
LSTATUS ResolveHandle(Registry& r, HKEY key, KeyHandle& out) {
    Hive hive;
    if (PredefinedHive(key, hive)) {
        out = KeyHandle{hive, {}, 0xFFFFFFFF};
        return ERROR_SUCCESS;
    }
    auto it = r.handles.find(reinterpret_cast<uintptr_t>(key));
    if (it == r.handles.end()) return ERROR_INVALID_HANDLE;
    out = it->second;
    return ERROR_SUCCESS;
}

// Splits "a\b\c" into its parts. A leading backslash is refused as by Windows; a trailing
// one is allowed.
bool SplitSubKey(LPCWSTR subKey, std::vector<std::u16string>& parts) {
    parts.clear();
    if (!subKey || !*subKey) return true;
    const std::u16string_view s = subKey;
    if (s[0] == u'\\') return false;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(u'\\', start);
        if (end == std::u16string::npos) end = s.size();
        if (end == start) return false;  // "a\\b"
        parts.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

RegKey* Walk(RegKey* root, const std::vector<std::u16string>& path) {
    RegKey* k = root;
    for (const auto& p : path) {
        if (!k) return nullptr;
        k = k->Sub(p);
    }
    return k;
}

// The key behind a handle within its freshly loaded hive.
struct Target {
    RegKey* hiveRoot = nullptr;
    RegKey* key = nullptr;
    KeyHandle handle;
    std::unique_ptr<HiveWriteLock> lock;  // for a change: held from the load to the write
};

// A change looks at the hive's file (under the hive's lock); a read looks only when the hive
// may have changed since the last look.
LSTATUS Locate(Registry& r, HKEY hKey, Target& t, bool forWrite = false) {
    LSTATUS s = ResolveHandle(r, hKey, t.handle);
    if (s != ERROR_SUCCESS) return s;
    if (forWrite) {
        t.lock = std::make_unique<HiveWriteLock>(r, t.handle.hive);
        if (!t.lock->Held()) return ERROR_CANTWRITE;
    }
    t.hiveRoot = LoadHive(r, t.handle.hive, forWrite);
    if (!t.hiveRoot) return ERROR_BADKEY;
    t.key = Walk(t.hiveRoot, t.handle.path);
    return t.key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Runs `body` (with the registry and the located key) under the registry lock, once the handle
// is found and was opened with `access`; the look-up's failure otherwise.
template <class Body>
LSTATUS WithKey(HKEY hKey, REGSAM access, bool forWrite, Body body) {
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    Target t;
    LSTATUS s = Locate(r, hKey, t, forWrite);
    if (s != ERROR_SUCCESS) return s;
    if (!(t.handle.access & access)) return ERROR_ACCESS_DENIED;
    return body(r, t);
}

HKEY NewHandle(Registry& r, KeyHandle h) {
    uintptr_t value = r.next;
    r.next += 4;
    r.handles.emplace(value, std::move(h));
    return reinterpret_cast<HKEY>(value);
}

LSTATUS CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD cch) {
    if (!buffer || !cch) return ERROR_INVALID_PARAMETER;
    if (*cch <= name.size()) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Data out with the size-query rules of RegQueryValueExW and RegEnumValueW.
LSTATUS CopyData(const RegValue& v, LPDWORD type, LPBYTE data, LPDWORD cbData) {
    if (data && !cbData) return ERROR_INVALID_PARAMETER;
    if (type) *type = v.type;
    if (!cbData) return ERROR_SUCCESS;
    DWORD need = static_cast<DWORD>(v.data.size());
    if (!data) {
        *cbData = need;
        return ERROR_SUCCESS;
    }
    if (*cbData < need) {
        *cbData = need;
        return ERROR_MORE_DATA;
    }
    if (need) std::memcpy(data, v.data.data(), need);
    *cbData = need;
    return ERROR_SUCCESS;
}

}  // namespace

// The 32-bit view of HKEY_LOCAL_MACHINE\SOFTWARE, as a 64-bit system keeps it for 32-bit programs:
// below SOFTWARE\WOW6432Node. Only paths from the hive's root are redirected.
static void ApplyRegistryView(HKEY key, REGSAM sam, std::vector<std::u16string>& parts) {
    if (!(sam & KEY_WOW64_32KEY) || key != HKEY_LOCAL_MACHINE || parts.empty()) return;
    auto folded = [](const std::u16string& text) {
        std::u16string out = text;
        for (auto& c : out) {
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        }
        return out;
    };
    if (folded(parts[0]) != u"software") return;
    if (parts.size() > 1 && folded(parts[1]) == u"wow6432node") return;
    parts.insert(parts.begin() + 1, u"WOW6432Node");
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::u16string> parts;
    if (!SplitSubKey(lpSubKey, parts)) return ERROR_BAD_PATHNAME;
    ApplyRegistryView(hKey, samDesired, parts);
    Hive hive;
    if (parts.empty() && PredefinedHive(hKey, hive)) {
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    Target t;
    LSTATUS s = Locate(r, hKey, t);
    if (s != ERROR_SUCCESS) return s;
    RegKey* k = Walk(t.key, parts);
    if (!k) return ERROR_FILE_NOT_FOUND;
    KeyHandle h = t.handle;
    h.path.insert(h.path.end(), parts.begin(), parts.end());
    h.access = MapAccess(samDesired);
    *phkResult = NewHandle(r, std::move(h));
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (dwOptions & ~DWORD(REG_OPTION_NON_VOLATILE)) return ERROR_CALL_NOT_IMPLEMENTED;  // volatile keys
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::u16string> parts;
    if (!SplitSubKey(lpSubKey, parts)) return ERROR_BAD_PATHNAME;
    ApplyRegistryView(hKey, samDesired, parts);
    Target t;
    LSTATUS s = Locate(r, hKey, t, true);
    if (s != ERROR_SUCCESS) return s;
    RegKey* k = t.key;
    bool created = false;
    for (const auto& p : parts) {
        RegKey* sub = k->Sub(p);
        if (!sub) {
            if (!created && !(t.handle.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
            auto nk = std::make_unique<RegKey>();
            nk->name = p;
            nk->lastWrite = NowTicks();
            sub = k->AddSub(std::move(nk));
            k->lastWrite = NowTicks();
            created = true;
        }
        k = sub;
    }
    if (created) {
        s = SaveHive(r, t.handle.hive);
        if (s != ERROR_SUCCESS) return s;
    }
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    KeyHandle h = t.handle;
    h.path.insert(h.path.end(), parts.begin(), parts.end());
    h.access = MapAccess(samDesired);
    *phkResult = NewHandle(r, std::move(h));
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey) {
    Hive hive;
    if (PredefinedHive(hKey, hive)) return ERROR_SUCCESS;
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.handles.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    return WithKey(hKey, KEY_QUERY_VALUE, false, [&](Registry&, Target& t) -> LSTATUS {
        RegValue* v = t.key->Value(WideOrEmpty(lpValueName));
        if (!v) return ERROR_FILE_NOT_FOUND;
        return CopyData(*v, lpType, lpData, lpcbData);
    });
}

// Each named value of the key as RegQueryValueExW would find it.
static void ReadValuesOf(RegKey& key, RegistryValueRead* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        RegValue* v = key.Value(values[i].name ? std::u16string_view(values[i].name) : std::u16string_view());
        values[i].status = v ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        values[i].type = v ? v->type : 0;
        values[i].data = v ? v->data : std::string();
    }
}

LSTATUS KwPlatInternal::ReadRegistryValues(HKEY hKey, RegistryValueRead* values, size_t count) {
    return WithKey(hKey, KEY_QUERY_VALUE, false, [&](Registry&, Target& t) -> LSTATUS {
        ReadValuesOf(*t.key, values, count);
        return ERROR_SUCCESS;
    });
}

LSTATUS KwPlatInternal::ReadRegistryValues(HKEY hKey, const char16_t* subKey, REGSAM access,
                                           RegistryValueRead* values, size_t count) {
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::u16string> parts;
    if (!SplitSubKey(reinterpret_cast<LPCWSTR>(subKey), parts)) return ERROR_BAD_PATHNAME;
    ApplyRegistryView(hKey, access, parts);
    Hive hive;
    // An open of a predefined key itself gives that key with all access.
    const DWORD granted = parts.empty() && PredefinedHive(hKey, hive) ? 0xFFFFFFFF : MapAccess(access);
    Target t;
    LSTATUS s = Locate(r, hKey, t);
    if (s != ERROR_SUCCESS) return s;
    RegKey* k = Walk(t.key, parts);
    if (!k) return ERROR_FILE_NOT_FOUND;
    if (!(granted & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    ReadValuesOf(*k, values, count);
    return ERROR_SUCCESS;
}

KwPlatInternal::RegistryReadScope::RegistryReadScope() { ++g_readScopeDepth; }

KwPlatInternal::RegistryReadScope::~RegistryReadScope() {
    if (--g_readScopeDepth == 0) g_readScopeChecked.clear();
}

LSTATUS KwPlatInternal::ReadSubKeyValues(HKEY hKey, const char16_t* valueName,
                                         std::vector<RegistrySubKeyValue>& subKeys) {
    subKeys.clear();
    return WithKey(hKey, KEY_ENUMERATE_SUB_KEYS, false, [&](Registry&, Target& t) -> LSTATUS {
        const std::u16string name = WideOrEmpty(reinterpret_cast<LPCWSTR>(valueName));
        subKeys.reserve(t.key->subKeys.size());
        for (const auto& sub : t.key->subKeys) {
            RegistrySubKeyValue entry;
            entry.name = sub->name;
            entry.value.name = valueName;
            if (RegValue* v = sub->Value(name)) {
                entry.value.status = ERROR_SUCCESS;
                entry.value.type = v->type;
                entry.value.data = v->data;
            }
            subKeys.push_back(std::move(entry));
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
    if (!lpData && cbData) return ERROR_NOACCESS;
    return WithKey(hKey, KEY_SET_VALUE, true, [&](Registry& r, Target& t) -> LSTATUS {
        std::u16string name = WideOrEmpty(lpValueName);
        std::string bytes(reinterpret_cast<const char*>(lpData), reinterpret_cast<const char*>(lpData) + cbData);
        // The same value again is still a write, as on Windows: it renews the key's last-write time,
        // which callers use to mark a change (the settings stores skip unchanged values themselves).
        if (RegValue* v = t.key->Value(name)) {
            v->type = dwType;
            v->data = std::move(bytes);
        } else {
            t.key->AddValue(RegValue{name, dwType, std::move(bytes)});
        }
        t.key->lastWrite = NowTicks();
        return SaveHive(r, t.handle.hive);
    });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    return WithKey(hKey, KEY_SET_VALUE, true, [&](Registry& r, Target& t) -> LSTATUS {
        auto found = t.key->valueIndex.find(FoldString(WideOrEmpty(lpValueName)));
        if (found == t.key->valueIndex.end()) return ERROR_FILE_NOT_FOUND;
        t.key->EraseValue(found->second);
        t.key->lastWrite = NowTicks();
        return SaveHive(r, t.handle.hive);
    });
}

namespace {

// Removes the key at `parts` below the handle's key; with `tree` its sub-keys go too, else
// a key with sub-keys is refused as by Windows.
LSTATUS DeleteKey(HKEY hKey, LPCWSTR lpSubKey, bool tree) {
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::u16string> parts;
    if (!SplitSubKey(lpSubKey, parts)) return ERROR_BAD_PATHNAME;
    Target t;
    LSTATUS s = Locate(r, hKey, t, true);
    if (s != ERROR_SUCCESS) return s;
    if (tree && parts.empty()) {
        // RegDeleteTreeW without a sub-key empties the key but keeps it.
        t.key->Clear();
        t.key->lastWrite = NowTicks();
    } else {
        std::vector<std::u16string> full = t.handle.path;
        full.insert(full.end(), parts.begin(), parts.end());
        if (full.empty()) return ERROR_ACCESS_DENIED;  // a root key cannot go
        RegKey* victim = Walk(t.hiveRoot, full);
        if (!victim) return ERROR_FILE_NOT_FOUND;
        if (!tree && !victim->subKeys.empty()) return ERROR_ACCESS_DENIED;
        full.pop_back();
        RegKey* parent = Walk(t.hiveRoot, full);
        for (size_t i = 0; i < parent->subKeys.size(); ++i) {
            if (parent->subKeys[i].get() == victim) {
                parent->EraseSub(i);
                break;
            }
        }
        parent->lastWrite = NowTicks();
    }
    return SaveHive(r, t.handle.hive);
}

}  // namespace

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    return DeleteKey(hKey, lpSubKey, false);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) { return DeleteKey(hKey, lpSubKey, true); }

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    return WithKey(hKey, KEY_ENUMERATE_SUB_KEYS, false, [&](Registry&, Target& t) -> LSTATUS {
        if (dwIndex >= t.key->subKeys.size()) return ERROR_NO_MORE_ITEMS;
        const RegKey& sub = *t.key->subKeys[dwIndex];
        LSTATUS s = CopyName(sub.name, lpName, lpcchName);
        if (s != ERROR_SUCCESS) return s;
        if (lpClass && lpcchClass) {
            if (*lpcchClass == 0) return ERROR_MORE_DATA;
            lpClass[0] = 0;
            *lpcchClass = 0;
        }
        if (lpftLastWriteTime) {
            lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(sub.lastWrite);
            lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(sub.lastWrite >> 32);
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    return WithKey(hKey, KEY_QUERY_VALUE, false, [&](Registry&, Target& t) -> LSTATUS {
        if (dwIndex >= t.key->values.size()) return ERROR_NO_MORE_ITEMS;
        const RegValue& v = t.key->values[dwIndex];
        LSTATUS s = CopyName(v.name, lpValueName, lpcchValueName);
        if (s != ERROR_SUCCESS) return s;
        return CopyData(v, lpType, lpData, lpcbData);
    });
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    return WithKey(hKey, KEY_QUERY_VALUE, false, [&](Registry&, Target& t) -> LSTATUS {
        if (lpClass && lpcchClass) {
            if (*lpcchClass == 0) return ERROR_MORE_DATA;
            lpClass[0] = 0;
        }
        if (lpcchClass) *lpcchClass = 0;
        // Lengths are in characters without the terminating null, as Windows reports them.
        DWORD maxSub = 0, maxName = 0, maxData = 0;
        for (const auto& k : t.key->subKeys) maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(k->name.size()));
        for (const auto& v : t.key->values) {
            maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
            maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
        }
        if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(t.key->subKeys.size());
        if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
        if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
        if (lpcValues) *lpcValues = static_cast<DWORD>(t.key->values.size());
        if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
        if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
        if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime) {
            lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(t.key->lastWrite);
            lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(t.key->lastWrite >> 32);
        }
        return ERROR_SUCCESS;
    });
}

namespace KwPlat {

void BeginRegistryChange() {
    std::lock_guard<std::mutex> scope(ChangeMutex());
    auto& r = Reg();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.changeDepth > 0) {
            ++r.changeDepth;
            return;
        }
    }
    // Every hive, always in the same order, so that two changes cannot wait for each other.
    std::vector<std::unique_ptr<HostFileLock>> locks;
    std::vector<std::string> paths;
    for (Hive hive : kAllHives) {
        paths.push_back(HivePath(hive));
        locks.push_back(std::make_unique<HostFileLock>(LockPath(paths.back())));
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    for (size_t i = 0; i < locks.size(); ++i) {
        if (!locks[i]->Held()) continue;
        r.locked.insert(paths[i]);
        RemoveLeftoverTemporaries(paths[i]);
    }
    r.changeLocks = std::move(locks);
    r.changePaths = std::move(paths);
    r.changeDepth = 1;
}

bool EndRegistryChange() {
    std::lock_guard<std::mutex> scope(ChangeMutex());
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.changeDepth == 0) return false;
    if (--r.changeDepth > 0) return true;
    bool ok = true;
    for (const std::string& path : r.dirty) ok = WriteHive(r, path) == ERROR_SUCCESS && ok;
    r.dirty.clear();
    for (const std::string& path : r.changePaths) r.locked.erase(path);
    r.changePaths.clear();
    r.changeLocks.clear();
    return ok;
}

unsigned long GetRegistryFileLooks() {
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.looks;
}

}  // namespace KwPlat
