// Many small files read whole, or many paths looked at, in one go: on this stand-in's host each
// system call costs about a microsecond, and CreateFileW, ReadFile and CloseHandle (or
// GetFileAttributesExW) for each of a driver's few dozen description files cost more than
// parsing them. The host's io_uring takes the opens, reads, closes and looks of a whole batch in
// one call; where it is not offered (an older kernel, a sandbox, a tool that runs the program),
// each file takes the Windows calls. Either way every answer is the one the Windows calls give:
// a file the batch cannot settle (missing as written, a folder, one another handle of the
// process keeps from readers, one that changes while it is read) goes through them.
#include "kernel/platform_internal.h"

#include <kwplat/files.h>

#include <fcntl.h>
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <pthread.h>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#endif

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

using namespace KwPlatInternal;

namespace {

// A submission and completion ring with its registered direct descriptors and a read block for
// each: made at the first batch of the process and kept (making one costs more than a batch).
class Ring {
public:
    Ring() = default;
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;

    bool Open(unsigned entries, unsigned slots) {
#if defined(__NR_io_uring_setup) && defined(IORING_RSRC_REGISTER_SPARSE)
        io_uring_params params{};
        fd_ = static_cast<int>(syscall(__NR_io_uring_setup, entries, &params));
        if (fd_ < 0) {
            fd_ = -1;
            return false;
        }
        if (!(params.features & IORING_FEAT_SINGLE_MMAP)) return false;
        const size_t ringBytes = std::max<size_t>(params.sq_off.array + params.sq_entries * sizeof(unsigned),
                                                  params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe));
        void* ring = mmap(nullptr, ringBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_SQ_RING);
        if (ring == MAP_FAILED) return false;
        char* base = static_cast<char*>(ring);
        void* sqes = mmap(nullptr, params.sq_entries * sizeof(io_uring_sqe), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_POPULATE, fd_, IORING_OFF_SQES);
        if (sqes == MAP_FAILED) return false;
        sqes_ = static_cast<io_uring_sqe*>(sqes);
        sqTail_ = reinterpret_cast<unsigned*>(base + params.sq_off.tail);
        sqMask_ = *reinterpret_cast<unsigned*>(base + params.sq_off.ring_mask);
        sqArray_ = reinterpret_cast<unsigned*>(base + params.sq_off.array);
        cqHead_ = reinterpret_cast<unsigned*>(base + params.cq_off.head);
        cqTail_ = reinterpret_cast<unsigned*>(base + params.cq_off.tail);
        cqMask_ = *reinterpret_cast<unsigned*>(base + params.cq_off.ring_mask);
        cqes_ = reinterpret_cast<io_uring_cqe*>(base + params.cq_off.cqes);
        tail_ = *sqTail_;
        io_uring_rsrc_register files{};
        files.nr = slots;
        files.flags = IORING_RSRC_REGISTER_SPARSE;
        if (syscall(__NR_io_uring_register, fd_, IORING_REGISTER_FILES2, &files, sizeof files) != 0) return false;
        slots_ = slots;
        return true;
#else
        (void)entries;
        (void)slots;
        return false;
#endif
    }

    unsigned Slots() const { return slots_; }
    int Descriptor() const { return fd_; }

    // A cleared entry at the tail, taken when Run is called.
    io_uring_sqe* Add() {
        io_uring_sqe* sqe = &sqes_[tail_ & sqMask_];
        std::memset(sqe, 0, sizeof *sqe);
        sqArray_[tail_ & sqMask_] = tail_ & sqMask_;
        ++tail_;
        ++pending_;
        return sqe;
    }

    // Submits the entries added and waits until each has completed, calling done(user_data,
    // res) for each. False when the ring fails (nothing it did is to be trusted then).
    template <class Done>
    bool Run(Done done) {
#if defined(__NR_io_uring_enter)
        __atomic_store_n(sqTail_, tail_, __ATOMIC_RELEASE);
        const unsigned wanted = pending_;
        pending_ = 0;
        unsigned completed = 0;
        unsigned submitted = 0;
        while (completed < wanted) {
            const long entered = syscall(__NR_io_uring_enter, fd_, wanted - submitted, wanted - completed,
                                         IORING_ENTER_GETEVENTS, nullptr, 0);
            if (entered < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            submitted += static_cast<unsigned>(entered);
            unsigned head = __atomic_load_n(cqHead_, __ATOMIC_ACQUIRE);
            const unsigned tail = __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE);
            for (; head != tail; ++head, ++completed) {
                const io_uring_cqe& cqe = cqes_[head & cqMask_];
                done(cqe.user_data, cqe.res);
            }
            __atomic_store_n(cqHead_, head, __ATOMIC_RELEASE);
            if (entered == 0 && submitted < wanted && head == tail) return false;
        }
        return true;
#else
        (void)done;
        return false;
#endif
    }

    // The read block of a slot (kBlock bytes), kept from batch to batch: its pages stay mapped.
    static constexpr size_t kBlock = 64 * 1024;
    char* Block(unsigned slot) {
        if (!blocks_) blocks_.reset(new char[size_t(slots_) * kBlock]);
        return blocks_.get() + size_t(slot) * kBlock;
    }

private:
    int fd_ = -1;
    io_uring_sqe* sqes_ = nullptr;
    unsigned* sqTail_ = nullptr;
    unsigned sqMask_ = 0;
    unsigned* sqArray_ = nullptr;
    unsigned* cqHead_ = nullptr;
    unsigned* cqTail_ = nullptr;
    unsigned cqMask_ = 0;
    io_uring_cqe* cqes_ = nullptr;
    unsigned tail_ = 0;
    unsigned pending_ = 0;
    unsigned slots_ = 0;
    std::unique_ptr<char[]> blocks_;
};

constexpr unsigned kRingEntries = 128;
constexpr unsigned kPerFile = 3;  // open, read, close
constexpr unsigned kRingSlots = kRingEntries / kPerFile;

// The process's ring, used by one batch at a time. A child made by fork does not use its
// parent's ring (the two would share it): it makes its own.
struct SharedRing {
    std::mutex mutex;
    Ring* ring = nullptr;  // kept for the process's life
    bool failed = false;   // the host offers none: every batch takes the Windows calls
};
SharedRing& Rings() {
    static SharedRing* rings = [] {
        auto* made = new SharedRing();
        pthread_atfork(nullptr, nullptr, [] {
            SharedRing& r = Rings();
            if (r.ring && r.ring->Descriptor() >= 0) ::close(r.ring->Descriptor());
            r.ring = nullptr;  // left mapped, never used again
            r.failed = false;
            new (&r.mutex) std::mutex();  // the child has one thread; the lock may have been held
        });
        return made;
    }();
    return *rings;
}

// A plain Windows path as the host spells it, written; empty when the path is not plain (a
// pattern character, no folder), which the batch leaves to the Windows calls.
std::string HostPathOf(const std::u16string& path) {
    if (path.empty()) return std::string();
    for (const char16_t c : path) {
        if (c == u'*' || c == u'?') return std::string();
    }
    return MapPathAsWrittenView(path);
}

// The kernel fills a read block behind a memory checker's back: the bytes a read gave are
// marked as written, so that the checker does not take them for uninitialised memory.
void MarkRead(const char* block, size_t bytes) {
#ifdef VALGRIND_MAKE_MEM_DEFINED
    (void)VALGRIND_MAKE_MEM_DEFINED(block, bytes);
#else
    (void)block;
    (void)bytes;
#endif
}

FILETIME TimeOf(const struct timespec& t) { return FileTimeFromUnix(t.tv_sec, t.tv_nsec); }

// The host's look at paths as written, one folder kept open: a path whose folder is the one
// before and whose name is plain (ASCII, no slash, not "." or "..", which map to themselves) is
// looked at by its name in that folder; any other path by its whole host path.
class FolderLooks {
public:
    FolderLooks() = default;
    FolderLooks(const FolderLooks&) = delete;
    FolderLooks& operator=(const FolderLooks&) = delete;
    ~FolderLooks() {
        if (fd_ >= 0) ::close(fd_);
    }

    // stat of the path as written; false when it is not there so (or cannot be mapped plainly).
    bool Look(const std::u16string& path, struct stat& st) {
        const size_t slash = path.rfind(u'\\');
        if (slash != std::u16string::npos && slash > 2 && PlainName(path, slash + 1)) {
            const std::u16string_view folder(path.data(), slash);
            // Compared as bytes: the paths of one driver share their long folder.
            if (folder.size() != folder_.size() ||
                std::memcmp(folder.data(), folder_.data(), folder.size() * sizeof(char16_t)) != 0) {
                Open(folder);
            }
            if (fd_ >= 0) {
                // A plain name is ASCII: each unit is its byte, written into the kept buffer.
                const size_t length = path.size() - slash - 1;
                name_.resize(length);
                for (size_t k = 0; k < length; ++k) name_[k] = static_cast<char>(path[slash + 1 + k]);
                return fstatat(fd_, name_.c_str(), &st, 0) == 0;
            }
        }
        const std::string host = HostPathOf(path);
        return !host.empty() && stat(host.c_str(), &st) == 0;
    }

private:
    static bool PlainName(const std::u16string& path, size_t start) {
        const size_t length = path.size() - start;
        if (length == 0) return false;
        if (path[start] == u'.' && (length == 1 || (length == 2 && path[start + 1] == u'.'))) return false;
        // One pass without a branch: the names are short, and nearly every one is plain.
        bool other = false;
        for (size_t i = start; i < path.size(); ++i) {
            const char16_t c = path[i];
            other |= (c == 0) | (c >= 0x80) | (c == u'/') | (c == u'*') | (c == u'?');
        }
        return !other;
    }
    // The folder as written, opened for looks only; none (each path by itself) when it is not
    // a plain folder or not there.
    void Open(std::u16string_view folder) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        folder_.assign(folder);
        for (const char16_t c : folder) {
            if (c == u'*' || c == u'?') return;
        }
        const std::string host = MapPathAsWrittenView(folder);
        if (!host.empty()) fd_ = ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    std::u16string folder_;
    std::string name_;
    int fd_ = -1;
};

}  // namespace

namespace KwPlat {

// A look at each path needs a system call of its own (the host's batches take looks at files
// to worker threads, which costs more): each is one look at the path as written, with none of
// the work of a Windows call around it; a path not there as written takes the Windows call.
// The paths of a driver's files share their folder: the folder is mapped and opened once, and
// each file is looked at by its name in it, which spares the host a walk of the whole path
// for each file.
void GetFilesAttributesEx(const std::vector<std::u16string>& paths, std::vector<FileLook>& looks) {
    looks.assign(paths.size(), FileLook{});
    FolderLooks folder;
    for (size_t i = 0; i < paths.size(); ++i) {
        FileLook& look = looks[i];
        struct stat st {};
        if (folder.Look(paths[i], st)) {
            // What FindFirstFileW reports of the entry (FillFindData).
            const bool isFolder = S_ISDIR(st.st_mode);
            look.data.dwFileAttributes = isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
            if (!(st.st_mode & S_IWUSR)) look.data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
            look.data.ftLastWriteTime = TimeOf(st.st_mtim);
            look.data.ftLastAccessTime = TimeOf(st.st_atim);
            const struct timespec& created = st.st_ctim.tv_sec < st.st_mtim.tv_sec ? st.st_ctim : st.st_mtim;
            look.data.ftCreationTime = TimeOf(created);
            look.data.nFileSizeHigh = isFolder ? 0 : static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
            look.data.nFileSizeLow = isFolder ? 0 : static_cast<DWORD>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFF);
            look.found = true;
            look.error = ERROR_SUCCESS;
            continue;
        }
        // Not there as written: the Windows call settles the names and the error.
        if (paths[i].empty()) {
            look.error = ERROR_PATH_NOT_FOUND;
            continue;
        }
        look.found = GetFileAttributesExW(reinterpret_cast<LPCWSTR>(paths[i].c_str()), GetFileExInfoStandard, &look.data);
        look.error = look.found ? ERROR_SUCCESS : GetLastError();
    }
}

void ReadFilesWhole(const std::vector<std::u16string>& paths, std::vector<FileBytes>& files) {
    files.assign(paths.size(), FileBytes{});
    std::vector<bool> settled(paths.size(), false);
    // While another handle of the process may keep readers out of its file (by its access or
    // share mode), the Windows calls decide for every file.
    if (NoFileOpen()) {
        std::vector<std::string> hosts(paths.size());
        for (size_t i = 0; i < paths.size(); ++i) hosts[i] = HostPathOf(paths[i]);
        SharedRing& shared = Rings();
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (!shared.ring && !shared.failed) {
            auto* ring = new Ring();
            if (ring->Open(kRingEntries, kRingSlots)) {
                shared.ring = ring;
            } else {
                shared.failed = true;  // left as it is: it may hold a descriptor or a mapping
            }
        }
        if (Ring* ring = shared.ring) {
            // Per file: open into a direct descriptor, read a block, close, the three linked (the
            // close also after a short read). A file that fills its block is read the Windows way.
            std::vector<int> opened(paths.size(), -1), read(paths.size(), -1), closed(paths.size(), -1);
            std::vector<size_t> batch;
            for (size_t first = 0; first < paths.size();) {
                batch.clear();
                size_t i = first;
                for (; i < paths.size() && batch.size() < ring->Slots(); ++i) {
                    if (!hosts[i].empty()) batch.push_back(i);
                }
                first = i;
                for (size_t k = 0; k < batch.size(); ++k) {
                    const size_t f = batch[k];
                    const unsigned slot = static_cast<unsigned>(k);
                    io_uring_sqe* open = ring->Add();
                    open->opcode = IORING_OP_OPENAT;
                    open->fd = AT_FDCWD;
                    open->addr = reinterpret_cast<uintptr_t>(hosts[f].c_str());
                    open->open_flags = O_RDONLY;
                    open->file_index = slot + 1;
                    open->flags = IOSQE_IO_LINK;
                    open->user_data = f * kPerFile;
                    io_uring_sqe* get = ring->Add();
                    get->opcode = IORING_OP_READ;
                    get->fd = static_cast<int>(slot);
                    get->flags = IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
                    get->addr = reinterpret_cast<uintptr_t>(ring->Block(slot));
                    get->len = static_cast<unsigned>(Ring::kBlock);
                    get->off = 0;
                    get->user_data = f * kPerFile + 1;
                    io_uring_sqe* close = ring->Add();
                    close->opcode = IORING_OP_CLOSE;
                    close->file_index = slot + 1;
                    close->user_data = f * kPerFile + 2;
                }
                if (batch.empty()) continue;
                if (!ring->Run([&](uint64_t which, int result) {
                        const size_t f = static_cast<size_t>(which / kPerFile);
                        (which % kPerFile == 0 ? opened : which % kPerFile == 1 ? read : closed)[f] = result;
                    })) {
                    // A ring that fails is not used again; what it read is not trusted.
                    shared.ring = nullptr;
                    shared.failed = true;
                    std::fill(settled.begin(), settled.end(), false);
                    break;
                }
                for (size_t k = 0; k < batch.size(); ++k) {
                    const size_t f = batch[k];
                    // Read whole: less than a block, and the descriptor closed again.
                    if (opened[f] >= 0 && closed[f] == 0 && read[f] >= 0 && size_t(read[f]) < Ring::kBlock) {
                        MarkRead(ring->Block(static_cast<unsigned>(k)), size_t(read[f]));
                        files[f].bytes.assign(ring->Block(static_cast<unsigned>(k)), size_t(read[f]));
                        files[f].error = ERROR_SUCCESS;
                        settled[f] = true;
                    }
                }
            }
        }
    }
    // The rest as CreateFileW, ReadFile and CloseHandle read them.
    for (size_t i = 0; i < paths.size(); ++i) {
        if (settled[i]) continue;
        FileBytes& file = files[i];
        file.bytes.clear();
        HANDLE h = paths[i].empty() ? INVALID_HANDLE_VALUE
                                    : CreateFileW(reinterpret_cast<LPCWSTR>(paths[i].c_str()), GENERIC_READ,
                                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE || h == nullptr) {
            file.error = paths[i].empty() ? ERROR_PATH_NOT_FOUND : GetLastError();
            continue;
        }
        std::vector<char> block(Ring::kBlock);
        DWORD got = 0;
        file.error = ERROR_SUCCESS;
        while (ReadFile(h, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0) {
            file.bytes.append(block.data(), got);
        }
        CloseHandle(h);
    }
}

}  // namespace KwPlat
