// The registry: one file per root key below "<machine root>/registry/". A change loads the
// hive, changes it and writes it back whole (temporary file, then rename), so another process,
// or this one after the machine root changed, always reads a complete state. Writers take a
// lock on "<hive file>.lock" from the load to the rename, so that two processes changing
// different values both keep their change; readers need no lock.
//
// Whether a parsed hive is current is never told from the file's times, size or inode number
// alone (a filesystem with one-second times hands a freed inode number straight back): a change
// reads the hive's file under the lock and keeps its parse only while the bytes are those it was
// read from or written as, so that no process writes back a copy older than what another wrote.
//
// Reading a hive file costs a read and a parse, and a program reads many values: a read reads
// the file only when the hive may have changed. Every writer, in any process, counts its writes
// of a hive in the first bytes of the hive's lock file, under the lock, once its file is in
// place; each process maps that count, and a read takes the hive it holds while the count is the
// one of its last look and the hive's path names the file of that look, unchanged (numbers,
// size, modification and change times): a file put in place without a count (a writer killed
// between its rename and its count, a copy put there by other means) is seen at the next read.
// A read first checks that the lock path still names the file it maps (the mapping keeps that
// file's inode in use, so no other file can have its numbers meanwhile) and is long enough to
// hold the count: a lock file removed, or the registry folder removed and made again, is seen at
// the next read, and one cut short is made long enough again. Where the lock file cannot be made
// (a registry folder that cannot be written) every read reads the file.
//
// A registry change (KwPlat::BeginRegistryChange .. EndRegistryChange) holds every hive's lock
// throughout and keeps its writes in memory: each changed hive is written once, at the end, so
// one logical change is one atomic write and other writers wait for it.
#include "kernel/platform_internal.h"
#include "registry/registry_values.h"

#include <kwplat/control.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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

// A value a write gives back when the hive changed under it in a way that only a new load can
// take in (the lock file it held was removed and another process wrote meanwhile): the write is
// made again from the start. Never returned to a caller.
constexpr LSTATUS kRetryWrite = -1;
// How often a write is made again before it fails.
constexpr int kWriteAttempts = 8;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string LockPath(const std::string& hivePath) { return hivePath + ".lock"; }

// An exclusive lock, across processes, on a hive's lock file: every writer of the hive holds it
// from its load to its rename. It is taken on the file the lock path names when it is granted:
// a lock file removed (or the registry folder removed and made again) while this waited is
// locked anew, so that writers that wait lock the same file; one removed while it is held is
// seen before the write (Current). The file is held open, so no other file can take its device
// and inode numbers while it is held. Without `wait`, a lock another holder has is not waited
// for.
class HiveLock {
public:
    explicit HiveLock(const std::string& hivePath, bool wait = true) : path_(LockPath(hivePath)) {
        const auto slash = path_.find_last_of('/');
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            if (slash != std::string::npos && slash > 0) MakeHostFolders(path_.substr(0, slash));
            const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) return;
            int rc;
            do {
                rc = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
            } while (rc != 0 && errno == EINTR);
            struct stat mine {}, named {};
            if (rc == 0 && fstat(fd, &mine) == 0 && stat(path_.c_str(), &named) == 0 && SameFile(mine, named)) {
                fd_ = fd;
                file_ = mine;
                return;
            }
            close(fd);
            if (rc != 0) return;  // held by another (without wait), or no lock to be had
        }
    }
    ~HiveLock() {
        // Closing the only descriptor of the lock file releases the lock.
        if (fd_ >= 0) close(fd_);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    const struct stat& File() const { return file_; }
    // Whether the locked file holds a whole count of writes (a copy over a live machine root
    // may have cut it short).
    bool HoldsCount() const {
        struct stat now {};
        return fd_ >= 0 && fstat(fd_, &now) == 0 && now.st_size >= static_cast<off_t>(sizeof(uint64_t));
    }
    // Whether the lock path still names the locked file (the lock is then the one every writer takes).
    bool Current() const {
        struct stat named {};
        return fd_ >= 0 && stat(path_.c_str(), &named) == 0 && SameFile(file_, named);
    }

private:
    std::string path_;
    int fd_ = -1;
    struct stat file_ {};
};

// A hive's count of writes, in the first 8 bytes of its lock file: every writer, in any
// process, adds one under the hive's lock once its new file is in place. A process maps the
// count of the lock file its path names; the mapping keeps that file's inode in use, so that no
// other file can take its device and inode numbers while it is mapped, and comparing them with
// what the path names tells whether it still names this file.
struct WriteCounter {
    struct stat file {};
    uint64_t* count = nullptr;
    // Made anew (a number of this process) each time another file is mapped: a count is
    // compared only with one read through the same mapping.
    uint64_t mapping = 0;
};

// A parsed hive, with the bytes of the file it was read from or written as: the parse is kept
// while the file's bytes are these.
struct CachedHive {
    bool present = false;
    std::string bytes;
    std::unique_ptr<RegKey> root;
    // The hive's count of writes at the last look, and the mapping it was read through (when
    // its counter could be mapped).
    bool counted = false;
    uint64_t mapping = 0;
    uint64_t writes = 0;
    // The file the bytes were read from or written as (when known): a read takes the parse held
    // only while the hive's path still names a file with these numbers, size and times.
    bool fileKnown = false;
    struct stat file {};
};

struct KeyHandle {
    Hive hive;
    std::vector<std::u16string> path;  // from the hive root
    DWORD access;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, CachedHive> cache;
    // Each hive's count of writes, mapped from the lock file its path named at the last look.
    std::map<std::string, WriteCounter> counters;
    uint64_t mappings = 0;
    // Looks at hive files, for the tests.
    unsigned long looks = 0;
    std::map<uintptr_t, KeyHandle> handles;
    uintptr_t next = 0x40000;
    // The hive files whose lock this process holds now (by a write, or by a registry change),
    // with that lock.
    std::map<std::string, const HiveLock*> locked;
    // A registry change: its depth, its locks and the hive files it changed in memory.
    int changeDepth = 0;
    std::vector<std::unique_ptr<HiveLock>> changeLocks;
    std::vector<std::string> changePaths;
    std::set<std::string> dirty;
    // Raised whenever the keys of a parse held may change (a hive parsed anew or dropped, a key
    // made, deleted or emptied): what a look-up found before is used again only while this is
    // unchanged.
    uint64_t keysEpoch = 0;
    // The keys found below each predefined root (and registry view) by the sub-key text as the
    // caller gave it, for the epoch they were found in: a program reads many values of a few
    // keys, and a walk folds the case of every part of the path again. A text is measured and
    // hashed in one pass, and compared as bytes.
    struct HashedText {
        std::u16string_view text;
        size_t hash = 0;
        explicit HashedText(const char16_t* s) {
            size_t h = 14695981039346656037ull, n = 0;
            if (s) {
                for (; s[n]; ++n) h = (h ^ s[n]) * 1099511628211ull;
            }
            text = std::u16string_view(s ? s : u"", n);
            hash = h;
        }
    };
    struct RawTextHash {
        using is_transparent = void;
        size_t operator()(const HashedText& t) const { return t.hash; }
        size_t operator()(const std::u16string& t) const { return HashedText(t.c_str()).hash; }
    };
    struct RawTextEqual {
        using is_transparent = void;
        static bool Same(std::u16string_view a, std::u16string_view b) {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
        }
        bool operator()(const std::u16string& a, const std::u16string& b) const { return Same(a, b); }
        bool operator()(const HashedText& a, const std::u16string& b) const { return Same(a.text, b); }
        bool operator()(const std::u16string& a, const HashedText& b) const { return Same(a, b.text); }
    };
    struct FoundKeys {
        uint64_t epoch = 0;
        const RegKey* root = nullptr;
        std::unordered_map<std::u16string, RegKey*, RawTextHash, RawTextEqual> keys;
    };
    FoundKeys found[4][2];
    // The hive files' paths and their lock files' for the machine root they were made for.
    std::string pathsRoot;
    std::string hivePaths[4];
    std::string lockPaths[4];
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

// The hive file's path (and with `lockPath` its lock file's), kept for the machine root: a read
// makes no new text for them. The reference holds until the machine root changes.
const std::string& HivePathOf(Registry& r, Hive hive, const std::string** lockPath = nullptr) {
    std::string root = MachineRoot();
    if (root != r.pathsRoot || r.hivePaths[0].empty()) {
        for (Hive h : {Hive::ClassesRoot, Hive::CurrentUser, Hive::LocalMachine, Hive::Users}) {
            r.hivePaths[static_cast<int>(h)] = root + "/registry/" + HiveFile(h);
            r.lockPaths[static_cast<int>(h)] = LockPath(r.hivePaths[static_cast<int>(h)]);
        }
        r.pathsRoot = std::move(root);
    }
    if (lockPath) *lockPath = &r.lockPaths[static_cast<int>(hive)];
    return r.hivePaths[static_cast<int>(hive)];
}

// Drops the parse held of a hive: the keys found in it are looked for anew.
void DropHive(Registry& r, const std::string& path) {
    r.cache.erase(path);
    ++r.keysEpoch;
}

// Drops the mapping `counter` held: a count read before is not compared with one read after.
void Forget(Registry& r, WriteCounter& counter) {
    if (counter.count) munmap(counter.count, sizeof(uint64_t));
    counter.count = nullptr;
    counter.mapping = ++r.mappings;
}

// Maps the count of the lock file open as `fd` in place of what `counter` held; false (and
// nothing mapped) when it cannot be. A file shorter than the count (cut short from outside) is
// made long enough: a mapped count beyond the file's end cannot be read (the process would get
// SIGBUS), so every use of a mapping first checks the file's size.
bool MapCounter(Registry& r, int fd, WriteCounter& counter) {
    Forget(r, counter);
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    if (st.st_size < static_cast<off_t>(sizeof(uint64_t)) && ftruncate(fd, sizeof(uint64_t)) != 0) return false;
    void* mapped = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) return false;
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(uint64_t))) {
        munmap(mapped, sizeof(uint64_t));
        return false;
    }
    counter.file = st;
    counter.count = static_cast<uint64_t*>(mapped);
    return true;
}

// The count of writes of the lock file the hive's lock path names now: one look at the path, and
// the file mapped when it is another than the one mapped, or was cut short. Null when there is none (made with
// `create`, which a registry folder that cannot be written, or one removed, refuses) or it cannot
// be mapped.
WriteCounter* CurrentCounter(Registry& r, const std::string& path, const std::string& lockPath, bool create) {
    WriteCounter& counter = r.counters[path];
    struct stat named {};
    const bool lockNamed = stat(lockPath.c_str(), &named) == 0;
    if (lockNamed && counter.count && SameFile(counter.file, named) &&
        named.st_size >= static_cast<off_t>(sizeof(uint64_t))) {
        return &counter;
    }
    if (!lockNamed && !create) {
        Forget(r, counter);
        return nullptr;
    }
    const int fd = open(lockPath.c_str(), O_RDWR | (create ? O_CREAT : 0) | O_CLOEXEC, 0600);
    if (fd < 0) {
        Forget(r, counter);
        return nullptr;
    }
    const bool mapped = MapCounter(r, fd, counter);
    close(fd);
    return mapped ? &counter : nullptr;
}

// The count of writes of the lock file `lock` holds (the writer's own); null when the lock path
// no longer names that file. The file is opened again to be mapped: a mapping keeps the
// descriptor's lock for as long as it lives.
WriteCounter* LockedCounter(Registry& r, const std::string& path, const HiveLock& lock) {
    WriteCounter& counter = r.counters[path];
    if (counter.count && SameFile(counter.file, lock.File()) && lock.HoldsCount()) return &counter;
    const int fd = open(LockPath(path).c_str(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    const bool mapped = fd >= 0 && fstat(fd, &st) == 0 && SameFile(st, lock.File()) && MapCounter(r, fd, counter);
    if (fd >= 0) close(fd);
    if (!mapped) Forget(r, counter);
    return mapped ? &counter : nullptr;
}

uint64_t ReadCount(const WriteCounter& counter) {
    return std::atomic_ref<uint64_t>(*counter.count).load(std::memory_order_acquire);
}

// Whether two looks at a hive's file found the same file unchanged: the same device and inode,
// size, and modification and change times to the nanosecond. A file renamed into place or
// written anew differs in one of them, whoever wrote it; one that differs in none may still
// have been changed (a freed inode number handed back within the times' resolution), which the
// hive's count of writes tells.
bool SameFileUnchanged(const struct stat& a, const struct stat& b) {
    return SameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Reads a hive file whole. False when it is there but cannot be read; `present` says whether it
// is there, and `file` (when it is and could be looked at, else false) what the file read was.
bool ReadHiveBytes(const std::string& path, std::string& bytes, bool& present, struct stat* file = nullptr,
                   bool* fileKnown = nullptr) {
    bytes.clear();
    if (fileKnown) *fileKnown = false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        present = false;
        return errno == ENOENT || errno == ENOTDIR;
    }
    present = true;
    struct stat st {};
    bool known = fstat(fd, &st) == 0;
    if (known) {
        // A hive written before hives were kept private; the change of mode is a change of the
        // file's times, looked at again.
        if ((st.st_mode & 077) != 0 && fchmod(fd, kHiveFileMode) == 0) known = fstat(fd, &st) == 0;
        if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    }
    if (file && fileKnown && known) {
        *file = st;
        *fileKnown = true;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

// The hive as its file holds it now; null when the file is damaged or cannot be read. The parse
// held is kept when the file's bytes are the ones it was read from or written as. Reading a
// changed file also sweeps the temporary files of writers that died before their rename, when
// no live writer holds the lock.
RegKey* LoadHiveFile(Registry& r, const std::string& path, CachedHive& c) {
    ++r.looks;
    std::string bytes;
    bool present = false;
    struct stat file {};
    bool fileKnown = false;
    if (!ReadHiveBytes(path, bytes, present, &file, &fileKnown)) return nullptr;
    if (c.root && c.present == present && c.bytes == bytes) {
        c.fileKnown = fileKnown;
        c.file = file;
        return c.root.get();
    }
    if (present && r.locked.count(path)) {
        RemoveLeftoverTemporaries(path);
    } else if (present) {
        if (HiveLock sweep(path, false); sweep.Held()) RemoveLeftoverTemporaries(path);
    }
    auto root = std::make_unique<RegKey>();
    if (present) {
        if (bytes.compare(0, sizeof kMagic - 1, kMagic) != 0) return nullptr;
        Reader reader{bytes, sizeof kMagic - 1};
        if (!reader.Key(*root, 0) || reader.at != bytes.size()) return nullptr;
    }
    c.root = std::move(root);
    ++r.keysEpoch;
    c.present = present;
    c.bytes = std::move(bytes);
    c.fileKnown = fileKnown;
    c.file = file;
    return c.root.get();
}

// Within a read of several keys (RegistryReadScope) each hive file is looked at once: the reads
// see the registry as it was at that look, as if they were made at one instant.
thread_local int g_readScopeDepth = 0;
thread_local std::vector<std::string> g_readScopeChecked;  // hive files looked at in the scope

// Whether the hive's path still names the file the parse held was read from or written as.
bool HiveFileUnchanged(const std::string& path, const CachedHive& c) {
    struct stat now {};
    return c.fileKnown && stat(path.c_str(), &now) == 0 && SameFileUnchanged(c.file, now);
}

// The hive for a read: the one held while its count of writes is the one of the last look
// through the same lock file and its path names the same file unchanged, else the hive's file as
// it is now. The count is read before the file: a write after it is seen at the next read. The
// file is looked at too for a file put in place whose count was not raised (its writer killed
// between its rename and its count, or a copy put there by other means than this registry).
RegKey* LoadHive(Registry& r, Hive hive) {
    const std::string* lockPath = nullptr;
    const std::string& path = HivePathOf(r, hive, &lockPath);
    auto& c = r.cache[path];
    if (c.root && r.dirty.count(path)) return c.root.get();
    const bool inScope = g_readScopeDepth > 0;
    if (inScope && c.root &&
        std::find(g_readScopeChecked.begin(), g_readScopeChecked.end(), path) != g_readScopeChecked.end()) {
        return c.root.get();
    }
    // A hive known to have no file is looked at again at each read (one system call, as the check
    // of its count would be); its lock file is not made before its first write.
    WriteCounter* counter = !c.root || c.present ? CurrentCounter(r, path, *lockPath, c.root != nullptr) : nullptr;
    const uint64_t writes = counter ? ReadCount(*counter) : 0;
    RegKey* root = nullptr;
    if (c.root && counter && c.counted && c.mapping == counter->mapping && c.writes == writes &&
        HiveFileUnchanged(path, c)) {
        root = c.root.get();
    } else {
        root = LoadHiveFile(r, path, c);
        c.counted = root && counter;
        c.mapping = counter ? counter->mapping : 0;
        c.writes = writes;
    }
    if (inScope && root) g_readScopeChecked.push_back(path);
    return root;
}

// The hive for a change, under the hive's lock: always as its file holds it now (the parse held
// is kept when the bytes are the same), so that no change is made on a copy older than what
// another process wrote.
RegKey* LoadHiveForWrite(Registry& r, const std::string& path, const HiveLock& lock) {
    auto& c = r.cache[path];
    if (c.root && r.dirty.count(path)) return c.root.get();
    WriteCounter* counter = LockedCounter(r, path, lock);
    const uint64_t writes = counter ? ReadCount(*counter) : 0;
    RegKey* root = LoadHiveFile(r, path, c);
    c.counted = root && counter;
    c.mapping = counter ? counter->mapping : 0;
    c.writes = writes;
    return root;
}

// Whether `lock` is still the lock every writer of the hive takes. When its lock file was
// removed meanwhile (alone, or with the registry folder), other writers lock the file the path
// names now: that lock is taken too (into `renewed`, and `lock` then names it), and the write
// may go on only while the hive's file is still what this process's change was made on;
// otherwise kRetryWrite.
LSTATUS ConfirmLock(const std::string& path, const CachedHive& c, const HiveLock*& lock,
                    std::unique_ptr<HiveLock>& renewed) {
    if (lock->Current()) return ERROR_SUCCESS;
    renewed = std::make_unique<HiveLock>(path);
    if (!renewed->Held()) return ERROR_CANTWRITE;
    std::string bytes;
    bool present = false;
    if (!ReadHiveBytes(path, bytes, present) || present != c.present || bytes != c.bytes) return kRetryWrite;
    lock = renewed.get();
    return ERROR_SUCCESS;
}

// Writes the hive held for `path` under `lock` and counts the write.
LSTATUS WriteHive(Registry& r, const std::string& path, const HiveLock& lock) {
    auto& c = r.cache[path];
    if (!c.root) return ERROR_SUCCESS;
    std::string bytes = kMagic;
    PutKey(bytes, *c.root);
    // A hive holds users' settings, secrets among them (scrambled, not encrypted): only the
    // owner reads it.
    if (!WriteHostFileWhole(path, bytes, kHiveFileMode)) {
        DropHive(r, path);  // reread whatever is on disk next time
        return ERROR_CANTWRITE;
    }
    c.present = true;
    c.bytes = std::move(bytes);
    // Under the hive's lock, the file the path names is the one just written.
    c.fileKnown = stat(path.c_str(), &c.file) == 0;
    // Counted under the hive's lock, which every writer holds: the hive held here is the one
    // of the new count.
    if (WriteCounter* counter = LockedCounter(r, path, lock)) {
        c.writes = std::atomic_ref<uint64_t>(*counter->count).fetch_add(1, std::memory_order_acq_rel) + 1;
        c.mapping = counter->mapping;
        c.counted = true;
    } else {
        c.counted = false;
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
    const auto held = r.locked.find(path);
    if (held == r.locked.end()) {
        DropHive(r, path);
        return ERROR_CANTWRITE;  // never written without the lock
    }
    const HiveLock* lock = held->second;
    std::unique_ptr<HiveLock> renewed;
    const LSTATUS s = ConfirmLock(path, r.cache[path], lock, renewed);
    if (s != ERROR_SUCCESS) {
        DropHive(r, path);  // the change held in memory is not written
        return s;
    }
    return WriteHive(r, path, *lock);
}

// The lock of one hive for one write, unless this process holds it already. Within a registry
// change whose start could not lock the hive, the lock taken here is kept to the change's end.
class HiveWriteLock {
public:
    HiveWriteLock(Registry& r, Hive hive) : r_(r), path_(HivePath(hive)) {
        if (r_.locked.count(path_)) return;
        lock_ = std::make_unique<HiveLock>(path_);
        if (!lock_->Held()) return;
        r_.locked[path_] = lock_.get();
        RemoveLeftoverTemporaries(path_);
        if (r_.changeDepth > 0) {
            r_.changePaths.push_back(path_);
            r_.changeLocks.push_back(std::move(lock_));
        }
    }
    ~HiveWriteLock() {
        if (lock_ && lock_->Held()) r_.locked.erase(path_);
    }
    HiveWriteLock(const HiveWriteLock&) = delete;
    HiveWriteLock& operator=(const HiveWriteLock&) = delete;
    // Without the lock (a registry folder that cannot be written) the write fails anyway.
    bool Held() const { return r_.locked.count(path_) != 0; }
    const HiveLock& Lock() const { return *r_.locked.at(path_); }

private:
    Registry& r_;
    std::string path_;
    std::unique_ptr<HiveLock> lock_;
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

// Splits "a\b\c" into its parts, views of the caller's text. A leading backslash is refused as
// by Windows; a trailing one is allowed.
bool SplitSubKey(LPCWSTR subKey, std::vector<std::u16string_view>& parts) {
    parts.clear();
    if (!subKey || !*subKey) return true;
    const std::u16string_view s = subKey;
    if (s[0] == u'\\') return false;
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(u'\\', start);
        if (end == std::u16string::npos) end = s.size();
        if (end == start) return false;  // "a\\b"
        parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

template <class Part>
RegKey* Walk(RegKey* root, const std::vector<Part>& path) {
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
        t.hiveRoot = LoadHiveForWrite(r, HivePath(t.handle.hive), t.lock->Lock());
    } else {
        t.hiveRoot = LoadHive(r, t.handle.hive);
    }
    if (!t.hiveRoot) return ERROR_BADKEY;
    t.key = Walk(t.hiveRoot, t.handle.path);
    return t.key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Runs `attempt` (a write from its load to its save) until it is not to be made again.
template <class Attempt>
LSTATUS Retrying(Attempt attempt) {
    for (int i = 0; i < kWriteAttempts; ++i) {
        const LSTATUS s = attempt();
        if (s != kRetryWrite) return s;
    }
    return ERROR_CANTWRITE;
}

// Runs `body` (with the registry and the located key) under the registry lock, once the handle
// is found and was opened with `access`; the look-up's failure otherwise. A write's body is run
// again on the hive as it is when its save finds that another process wrote meanwhile.
template <class Body>
LSTATUS WithKey(HKEY hKey, REGSAM access, bool forWrite, Body body) {
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    return Retrying([&]() -> LSTATUS {
        Target t;
        LSTATUS s = Locate(r, hKey, t, forWrite);
        if (s != ERROR_SUCCESS) return s;
        if (!(t.handle.access & access)) return ERROR_ACCESS_DENIED;
        return body(r, t);
    });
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
static void ApplyRegistryView(HKEY key, REGSAM sam, std::vector<std::u16string_view>& parts) {
    if (!(sam & KEY_WOW64_32KEY) || key != HKEY_LOCAL_MACHINE || parts.empty()) return;
    auto folded = [](std::u16string_view text) {
        std::u16string out(text);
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
    std::vector<std::u16string_view> parts;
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
    for (std::u16string_view p : parts) h.path.emplace_back(p);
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
    std::vector<std::u16string_view> parts;
    if (!SplitSubKey(lpSubKey, parts)) return ERROR_BAD_PATHNAME;
    ApplyRegistryView(hKey, samDesired, parts);
    KeyHandle h;
    bool created = false;
    const LSTATUS s = Retrying([&]() -> LSTATUS {
        Target t;
        const LSTATUS located = Locate(r, hKey, t, true);
        if (located != ERROR_SUCCESS) return located;
        RegKey* k = t.key;
        created = false;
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
                ++r.keysEpoch;  // a key looked for in vain may be there now
            }
            k = sub;
        }
        h = t.handle;
        return created ? SaveHive(r, t.handle.hive) : ERROR_SUCCESS;
    });
    if (s != ERROR_SUCCESS) return s;
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    for (std::u16string_view p : parts) h.path.emplace_back(p);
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

// Runs `body` on the key `subKey` below `key`, opened with `access` as RegOpenKeyExW would open
// it (its status when that fails), under the registry lock and one look at its hive, without a
// handle.
template <class Body>
static LSTATUS WithSubKeyForRead(HKEY hKey, const char16_t* subKey, REGSAM access, Body body) {
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    const Registry::HashedText text(subKey);
    Hive hive;
    const bool predefined = PredefinedHive(hKey, hive);
    // An open of a predefined key itself gives that key with all access.
    const DWORD granted = text.text.empty() && predefined ? 0xFFFFFFFF : MapAccess(access);
    thread_local std::vector<std::u16string_view> parts;
    const auto split = [&] {
        if (!SplitSubKey(reinterpret_cast<LPCWSTR>(subKey), parts)) return false;
        ApplyRegistryView(hKey, access, parts);
        return true;
    };
    Target t;
    LSTATUS s = Locate(r, hKey, t);
    if (s != ERROR_SUCCESS) return split() ? s : ERROR_BAD_PATHNAME;  // a bad path is told first
    // Below a predefined root, what the same text found before (a key, or none) holds while the
    // hive holds the same keys; the text was a valid path then.
    Registry::FoundKeys* found =
        predefined ? &r.found[static_cast<int>(hive)][(access & KEY_WOW64_32KEY) && hKey == HKEY_LOCAL_MACHINE] : nullptr;
    if (found && (found->epoch != r.keysEpoch || found->root != t.hiveRoot)) {
        found->keys.clear();
        found->epoch = r.keysEpoch;
        found->root = t.hiveRoot;
    }
    RegKey* k = nullptr;
    bool known = false;
    if (found) {
        if (const auto it = found->keys.find(text); it != found->keys.end()) {
            k = it->second;
            known = true;
        }
    }
    if (!known) {
        if (!split()) return ERROR_BAD_PATHNAME;
        k = Walk(t.key, parts);
        if (found) found->keys.emplace(std::u16string(text.text), k);
    }
    if (!k) return ERROR_FILE_NOT_FOUND;
    if (!(granted & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    body(*k);
    return ERROR_SUCCESS;
}

LSTATUS KwPlatInternal::ReadRegistryValues(HKEY hKey, const char16_t* subKey, REGSAM access,
                                           RegistryValueRead* values, size_t count) {
    return WithSubKeyForRead(hKey, subKey, access, [&](RegKey& key) { ReadValuesOf(key, values, count); });
}

LSTATUS KwPlatInternal::VisitRegistryValues(HKEY hKey, const char16_t* subKey, REGSAM access,
                                            const std::function<void(const RegistryValueView*, size_t)>& visit) {
    return WithSubKeyForRead(hKey, subKey, access, [&](RegKey& key) {
        std::vector<RegistryValueView> views;
        views.reserve(key.values.size());
        for (const RegValue& v : key.values) views.push_back({v.name, v.type, v.data});
        visit(views.data(), views.size());
    });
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
    std::vector<std::u16string_view> parts;
    if (!SplitSubKey(lpSubKey, parts)) return ERROR_BAD_PATHNAME;
    return Retrying([&]() -> LSTATUS {
        Target t;
        LSTATUS s = Locate(r, hKey, t, true);
        if (s != ERROR_SUCCESS) return s;
        if (tree && parts.empty()) {
            // RegDeleteTreeW without a sub-key empties the key but keeps it.
            t.key->Clear();
            ++r.keysEpoch;
            t.key->lastWrite = NowTicks();
        } else {
            std::vector<std::u16string> full = t.handle.path;
            for (std::u16string_view p : parts) full.emplace_back(p);
            if (full.empty()) return ERROR_ACCESS_DENIED;  // a root key cannot go
            RegKey* victim = Walk(t.hiveRoot, full);
            if (!victim) return ERROR_FILE_NOT_FOUND;
            if (!tree && !victim->subKeys.empty()) return ERROR_ACCESS_DENIED;
            full.pop_back();
            RegKey* parent = Walk(t.hiveRoot, full);
            for (size_t i = 0; i < parent->subKeys.size(); ++i) {
                if (parent->subKeys[i].get() == victim) {
                    parent->EraseSub(i);
                    ++r.keysEpoch;
                    break;
                }
            }
            parent->lastWrite = NowTicks();
        }
        return SaveHive(r, t.handle.hive);
    });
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
    std::vector<std::unique_ptr<HiveLock>> locks;
    std::vector<std::string> paths;
    for (Hive hive : kAllHives) {
        paths.push_back(HivePath(hive));
        locks.push_back(std::make_unique<HiveLock>(paths.back()));
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    for (size_t i = 0; i < locks.size(); ++i) {
        if (!locks[i]->Held()) continue;
        r.locked[paths[i]] = locks[i].get();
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
    // Every changed hive is checked before any is written: a change is written whole or not
    // at all. One whose lock file was removed while the change held it, and which another
    // process wrote meanwhile, cannot be written without undoing that write: the change is
    // dropped, and what the files hold is read again.
    bool ok = true;
    std::vector<std::unique_ptr<HiveLock>> renewed;
    std::map<std::string, const HiveLock*> writeLocks;
    for (const std::string& path : r.dirty) {
        const auto held = r.locked.find(path);
        const HiveLock* writeLock = held == r.locked.end() ? nullptr : held->second;
        std::unique_ptr<HiveLock> again;
        if (!writeLock || ConfirmLock(path, r.cache[path], writeLock, again) != ERROR_SUCCESS) {
            ok = false;
            break;
        }
        if (again) renewed.push_back(std::move(again));
        writeLocks[path] = writeLock;
    }
    for (const std::string& path : r.dirty) {
        if (!ok) {
            DropHive(r, path);
        } else if (WriteHive(r, path, *writeLocks[path]) != ERROR_SUCCESS) {
            ok = false;
        }
    }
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
