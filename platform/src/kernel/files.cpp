// Files and folders of the stand-in: Windows paths map below the machine root.
//
// File handles read through a 64 KiB buffer of their own and keep the logical position and
// the size in user space, so that byte-by-byte ReadFile calls with SetFilePointer questions in
// between cost no system call each. That cache is only used while no other handle may write
// the file (the handle was opened without FILE_SHARE_WRITE); otherwise reads and size
// questions go to the file every time. Writes always go straight to the file.
//
// Share modes are enforced between the handles of this process, as Windows does between all
// handles of the machine: an open that another handle's share mode excludes (or whose own
// share mode excludes an existing handle's access) fails with ERROR_SHARING_VIOLATION, and
// deleting or moving a file that is open without FILE_SHARE_DELETE fails the same way.
#include "kernel/platform_internal.h"
#include "spooler/printdc_internal.h"

#include <kwplat/control.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

using namespace KwPlatInternal;

namespace {

constexpr DWORD kFileReadData = 0x0001;
constexpr DWORD kFileWriteData = 0x0002;
constexpr DWORD kFileAppendData = 0x0004;
constexpr DWORD kDelete = 0x00010000;
constexpr size_t kReadBufferSize = 64 * 1024;

bool WantsRead(DWORD access) { return (access & (GENERIC_READ | GENERIC_ALL | kFileReadData)) != 0; }
bool WantsWrite(DWORD access) {
    return (access & (GENERIC_WRITE | GENERIC_ALL | kFileWriteData | kFileAppendData)) != 0;
}
bool WantsDelete(DWORD access) { return (access & (kDelete | GENERIC_ALL)) != 0; }

// Which handles of this process have a file open, for the share-mode checks.
struct ShareEntry {
    const void* owner;
    bool read, write, del;
    DWORD share;
};
struct ShareTable {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, std::vector<ShareEntry>> files;
};
ShareTable& Shares() {
    static ShareTable* table = new ShareTable();
    return *table;
}

bool ShareConflict(const std::vector<ShareEntry>& entries, const ShareEntry& wanted) {
    for (const auto& e : entries) {
        if ((wanted.read && !(e.share & FILE_SHARE_READ)) || (wanted.write && !(e.share & FILE_SHARE_WRITE)) ||
            (wanted.del && !(e.share & FILE_SHARE_DELETE)) || (e.read && !(wanted.share & FILE_SHARE_READ)) ||
            (e.write && !(wanted.share & FILE_SHARE_WRITE)) || (e.del && !(wanted.share & FILE_SHARE_DELETE))) {
            return true;
        }
    }
    return false;
}

// True when a handle of this process has the file open without FILE_SHARE_DELETE.
bool OpenWithoutShareDelete(const std::string& host) {
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return false;
    auto& t = Shares();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.files.find({st.st_dev, st.st_ino});
    if (it == t.files.end()) return false;
    for (const auto& e : it->second) {
        if (!(e.share & FILE_SHARE_DELETE)) return true;
    }
    return false;
}

bool IsFolder(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& host) {
    auto slash = host.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : host.substr(0, slash);
}

// ERROR_FILE_NOT_FOUND when the folder exists, else ERROR_PATH_NOT_FOUND, as Windows tells them.
DWORD NotFoundError(const std::string& host) {
    return IsFolder(ParentOf(host)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD ErrorForPath(int error, const std::string& host) {
    if (error == ENOENT || error == ENOTDIR) return NotFoundError(host);
    return ErrorFromErrno(error);
}

bool Fail(DWORD code) {
    SetLastError(code);
    return false;
}

class FileObject : public KernelObject {
public:
    FileObject() : KernelObject(Kind::File) {}
    ~FileObject() override {
        Close();
        if (mappedFd >= 0) ::close(mappedFd);
    }

    void Close() {
        std::lock_guard<std::mutex> lock(mutex);
        CloseLocked();
    }
    void CloseLocked() {
        if (fd < 0) return;
        {
            auto& t = Shares();
            std::lock_guard<std::mutex> lock(t.mutex);
            auto it = t.files.find(key);
            if (it != t.files.end()) {
                auto& v = it->second;
                v.erase(std::remove_if(v.begin(), v.end(), [this](const ShareEntry& e) { return e.owner == this; }),
                        v.end());
                if (v.empty()) t.files.erase(it);
            }
        }
        if (touched) {
            // NTFS keeps times in 100-ns units: round the host's nanoseconds down to that, so a
            // time read back through FILETIME and set again is the same time.
            struct stat st {};
            if (fstat(fd, &st) == 0 && st.st_mtim.tv_nsec % 100 != 0) {
                struct timespec times[2];
                times[0].tv_sec = 0;
                times[0].tv_nsec = UTIME_OMIT;
                times[1] = st.st_mtim;
                times[1].tv_nsec -= times[1].tv_nsec % 100;
                futimens(fd, times);
            }
        }
        // A mapping made from this file still reads through the descriptor: it goes with the
        // last such mapping.
        if (mappings > 0) {
            mappedFd = fd;
        } else {
            ::close(fd);
        }
        fd = -1;
        if (deleteOnClose) unlink(hostPath.c_str());
    }

    // Current size: from the cache when nobody else may write, else from the file.
    bool Size(int64_t& out) {
        if (cached) {
            out = size;
            return true;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0) return false;
        out = st.st_size;
        return true;
    }

    std::mutex mutex;
    int fd = -1;
    std::string hostPath;
    std::pair<dev_t, ino_t> key{};
    bool canRead = false;
    bool canWrite = false;
    bool cached = false;
    bool deleteOnClose = false;
    bool touched = false;  // created or changed through this handle
    int64_t pos = 0;
    int64_t size = 0;
    int mappings = 0;    // mapping objects made from this file and still there
    int mappedFd = -1;   // the descriptor they read once the file's handle is closed
    std::vector<char> buffer;
    int64_t bufferStart = 0;
    size_t bufferLength = 0;
};

std::shared_ptr<FileObject> GetFile(HANDLE h) {
    auto object = LookupHandle(h, KernelObject::Kind::File);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto file = std::static_pointer_cast<FileObject>(object);
    return file;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool read = WantsRead(dwDesiredAccess);
    const bool write = WantsWrite(dwDesiredAccess);
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
        (dwCreationDisposition == TRUNCATE_EXISTING && !write)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st {};
    // The last part of the path is taken as it is, not for what a link there names.
    const int noFollow = (dwFlagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) ? O_NOFOLLOW : 0;
    // An existing file opened to be read is opened straight away, under its name as written: its
    // descriptor answers what a look before the open would, and a path spelt as the disk has it
    // needs no walk over its folders. Any failure takes the full way, for its exact error.
    std::string host;
    int early = -1;
    if (!write && dwCreationDisposition == OPEN_EXISTING) {
        host = KwPlat::MapPathAsWritten(lpFileName);
        early = ::open(host.c_str(), O_CLOEXEC | O_RDONLY | noFollow);
        if (early < 0) {
            std::string resolved = KwPlat::MapPath(lpFileName);
            if (resolved != host) early = ::open(resolved.c_str(), O_CLOEXEC | O_RDONLY | noFollow);
            host = std::move(resolved);
        }
    } else {
        host = KwPlat::MapPath(lpFileName);
    }
    auto look = [&] { return (noFollow ? lstat(host.c_str(), &st) : stat(host.c_str(), &st)) == 0; };
    bool existed = early >= 0 ? fstat(early, &st) == 0 : look();
    if (early >= 0 && !existed) {
        ::close(early);
        early = -1;
        existed = look();
    }
    if (existed && S_ISLNK(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);  // a link itself cannot be opened here
        return INVALID_HANDLE_VALUE;
    }
    if (existed && S_ISDIR(st.st_mode)) {
        if (early >= 0) ::close(early);
        SetLastError(ERROR_ACCESS_DENIED);  // folders open only with backup semantics, not offered
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC | (write ? O_RDWR : O_RDONLY);
    switch (dwCreationDisposition) {
    case CREATE_NEW:
        if (existed) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    default:
        if (!existed) {
            SetLastError(NotFoundError(host));
            return INVALID_HANDLE_VALUE;
        }
        break;
    }
    const bool readOnlyFile = existed && !(st.st_mode & S_IWUSR);
    if (readOnlyFile && (write || dwCreationDisposition == CREATE_ALWAYS)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (!existed && !(flags & O_CREAT)) {
        SetLastError(NotFoundError(host));
        return INVALID_HANDLE_VALUE;
    }
    // A file created for reading only still needs a descriptor that can create it.
    int fd = early >= 0 ? early : ::open(host.c_str(), flags | noFollow, 0666);
    if (fd < 0 && errno == ELOOP && noFollow) {
        SetLastError(ERROR_ACCESS_DENIED);  // the name became a link since it was looked at
        return INVALID_HANDLE_VALUE;
    }
    if (fd < 0 && errno == EEXIST) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    if (fd < 0) {
        SetLastError(ErrorForPath(errno, host));
        return INVALID_HANDLE_VALUE;
    }
    if ((early < 0 && fstat(fd, &st) != 0) || S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<FileObject>();
    file->key = {st.st_dev, st.st_ino};
    {
        auto& t = Shares();
        std::lock_guard<std::mutex> lock(t.mutex);
        ShareEntry wanted{file.get(), read, write, WantsDelete(dwDesiredAccess), dwShareMode};
        auto& entries = t.files[file->key];
        if (ShareConflict(entries, wanted)) {
            if (entries.empty()) t.files.erase(file->key);
            ::close(fd);
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
        entries.push_back(wanted);
    }
    file->fd = fd;
    file->hostPath = host;
    file->canRead = read;
    file->canWrite = write;
    file->cached = !(dwShareMode & FILE_SHARE_WRITE);
    file->deleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    file->size = st.st_size;
    file->touched = !existed;
    const bool truncate = existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING);
    if (truncate) {
        if (ftruncate(fd, 0) != 0) {
            DWORD error = ErrorFromErrno(errno);
            file->Close();
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        file->size = 0;
        file->touched = true;
    }
    if ((!existed || dwCreationDisposition == CREATE_ALWAYS) && (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY)) {
        fchmod(fd, 0444);
    } else if (!existed && lpSecurityAttributes && IsOwnerOnlyDescriptor(lpSecurityAttributes->lpSecurityDescriptor)) {
        fchmod(fd, 0600);  // only the creating user may open it
    }
    HANDLE h = AddHandle(file);
    SetLastError(existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return h;
}

namespace {

// Runs a read or a write of `count` bytes at `buffer` with the file locked, once the handle, the
// arguments and the handle's access (`allowed`: its read or write right) pass as on Windows.
template <class Body>
BOOL WithFileIo(HANDLE hFile, const void* buffer, DWORD count, void* overlapped, bool FileObject::*allowed,
                Body body) {
    auto file = GetFile(hFile);
    if (!file) return FALSE;
    if (overlapped) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
    if (!buffer && count) return Fail(ERROR_NOACCESS);
    std::lock_guard<std::mutex> lock(file->mutex);
    if (file->fd < 0) return Fail(ERROR_INVALID_HANDLE);
    if (!((*file).*allowed)) return Fail(ERROR_ACCESS_DENIED);
    return body(*file);
}

}  // namespace

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              void* lpOverlapped) {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    auto read = [&](FileObject& file) -> BOOL {
        char* out = static_cast<char*>(lpBuffer);
        size_t want = nNumberOfBytesToRead;
        size_t done = 0;
        while (done < want) {
            if (file.cached) {
                int64_t offset = file.pos - file.bufferStart;
                if (file.pos >= file.bufferStart && offset < static_cast<int64_t>(file.bufferLength)) {
                    size_t n = std::min(want - done, file.bufferLength - static_cast<size_t>(offset));
                    std::memcpy(out + done, file.buffer.data() + offset, n);
                    done += n;
                    file.pos += static_cast<int64_t>(n);
                    continue;
                }
                if (file.pos >= file.size) break;
            }
            // A file others may write is read as it is now, never from the buffer. A request as
            // large as the buffer, or as the rest of the file, goes straight to the caller too:
            // buffering it would only add a copy (and clear a buffer the size of a block for a
            // small file read whole).
            if (!file.cached || want - done >= kReadBufferSize ||
                static_cast<int64_t>(want - done) >= file.size - file.pos) {
                ssize_t n = pread(file.fd, out + done, want - done, file.pos);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return Fail(ErrorFromErrno(errno));
                if (n == 0) break;
                done += static_cast<size_t>(n);
                file.pos += n;
                continue;
            }
            file.buffer.resize(kReadBufferSize);
            ssize_t n = pread(file.fd, file.buffer.data(), kReadBufferSize, file.pos);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                file.bufferLength = 0;
                return Fail(ErrorFromErrno(errno));
            }
            file.bufferStart = file.pos;
            file.bufferLength = static_cast<size_t>(n);
            if (n == 0) break;
        }
        if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(done);
        return TRUE;
    };
    return WithFileIo(hFile, lpBuffer, nNumberOfBytesToRead, lpOverlapped, &FileObject::canRead, read);
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               void* lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    auto write = [&](FileObject& file) -> BOOL {
        const char* in = static_cast<const char*>(lpBuffer);
        size_t done = 0;
        const int64_t start = file.pos;
        while (done < nNumberOfBytesToWrite) {
            ssize_t n = pwrite(file.fd, in + done, nNumberOfBytesToWrite - done, file.pos);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
                file.bufferLength = 0;
                return Fail(ErrorFromErrno(errno));
            }
            done += static_cast<size_t>(n);
            file.pos += n;
        }
        // Keep the read buffer true to the file where the write overlaps it.
        const int64_t end = file.pos;
        const int64_t bufEnd = file.bufferStart + static_cast<int64_t>(file.bufferLength);
        const int64_t lo = std::max(start, file.bufferStart);
        const int64_t hi = std::min(end, bufEnd);
        if (lo < hi) {
            std::memcpy(file.buffer.data() + (lo - file.bufferStart), in + (lo - start), static_cast<size_t>(hi - lo));
        }
        if (file.pos > file.size) file.size = file.pos;
        if (done) file.touched = true;
        if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
        return TRUE;
    };
    return WithFileIo(hFile, lpBuffer, nNumberOfBytesToWrite, lpOverlapped, &FileObject::canWrite, write);
}

namespace {

// Moves the position; false with the last error set when the result would be negative.
bool MovePointer(FileObject& file, int64_t distance, DWORD method, int64_t& result) {
    int64_t base = 0;
    switch (method) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = file.pos; break;
    case FILE_END:
        if (!file.Size(base)) return Fail(ErrorFromErrno(errno));
        break;
    default: return Fail(ERROR_INVALID_PARAMETER);
    }
    int64_t target = base + distance;
    if (target < 0) return Fail(ERROR_NEGATIVE_SEEK);
    result = target;
    return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    auto file = GetFile(hFile);
    if (!file) return INVALID_SET_FILE_POINTER;
    std::lock_guard<std::mutex> lock(file->mutex);
    if (file->fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t distance = lpDistanceToMoveHigh
                           ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                                  static_cast<uint32_t>(lDistanceToMove))
                           : static_cast<int64_t>(lDistanceToMove);
    int64_t target = 0;
    if (!MovePointer(*file, distance, dwMoveMethod, target)) return INVALID_SET_FILE_POINTER;
    if (!lpDistanceToMoveHigh && target > 0xFFFFFFFFLL) {
        // The position cannot be told in 32 bits: Windows refuses the move.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    file->pos = target;
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
    DWORD low = static_cast<DWORD>(target & 0xFFFFFFFF);
    if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
    return low;
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod) {
    auto file = GetFile(hFile);
    if (!file) return FALSE;
    std::lock_guard<std::mutex> lock(file->mutex);
    if (file->fd < 0) return Fail(ERROR_INVALID_HANDLE);
    int64_t target = 0;
    if (!MovePointer(*file, liDistanceToMove.QuadPart, dwMoveMethod, target)) return FALSE;
    file->pos = target;
    if (lpNewFilePointer) lpNewFilePointer->QuadPart = target;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    auto file = GetFile(hFile);
    if (!file) return INVALID_FILE_SIZE;
    std::lock_guard<std::mutex> lock(file->mutex);
    int64_t size = 0;
    if (file->fd < 0 || !file->Size(size)) {
        SetLastError(file->fd < 0 ? ERROR_INVALID_HANDLE : ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size) >> 32);
    DWORD low = static_cast<DWORD>(size & 0xFFFFFFFF);
    if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
    return low;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
    auto file = GetFile(hFile);
    if (!file) return FALSE;
    if (!lpFileSize) return Fail(ERROR_NOACCESS);
    std::lock_guard<std::mutex> lock(file->mutex);
    int64_t size = 0;
    if (file->fd < 0) return Fail(ERROR_INVALID_HANDLE);
    if (!file->Size(size)) return Fail(ErrorFromErrno(errno));
    lpFileSize->QuadPart = size;
    return TRUE;
}

BOOL SetEndOfFile(HANDLE hFile) {
    auto file = GetFile(hFile);
    if (!file) return FALSE;
    std::lock_guard<std::mutex> lock(file->mutex);
    if (file->fd < 0) return Fail(ERROR_INVALID_HANDLE);
    if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
    if (ftruncate(file->fd, file->pos) != 0) return Fail(ErrorFromErrno(errno));
    file->size = file->pos;
    file->bufferLength = 0;
    file->touched = true;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
    auto file = GetFile(hFile);
    if (!file) return FALSE;
    std::lock_guard<std::mutex> lock(file->mutex);
    if (file->fd < 0) return Fail(ERROR_INVALID_HANDLE);
    if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
    if (KwPlat::MachineWritesSync() && fsync(file->fd) != 0) return Fail(ErrorFromErrno(errno));
    return TRUE;
}

namespace KwPlatInternal {
// Other kinds of handle that CloseHandle also closes (printers close through ClosePrinter).
}

BOOL CloseHandle(HANDLE hObject) {
    // Files first, the handles most often closed.
    if (auto object = RemoveHandle(hObject, KernelObject::Kind::File)) {
        static_cast<FileObject*>(object.get())->Close();
        return TRUE;
    }
    // A thread handle only names the thread: closing it leaves the thread running.
    if (RemoveHandle(hObject, KernelObject::Kind::Thread)) return TRUE;
    if (RemoveHandle(hObject, KernelObject::Kind::Mutex)) return TRUE;  // the name goes with the last handle
    if (RemoveHandle(hObject, KernelObject::Kind::Mapping)) return TRUE;  // its views stay
    return Fail(ERROR_INVALID_HANDLE);
}

// ---- Finding files -------------------------------------------------------------------------

namespace {

class FindObject : public KernelObject {
public:
    FindObject() : KernelObject(Kind::Find) {}
    std::mutex mutex;
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

// Windows wildcard match ('*' any run, '?' one character), ignoring case.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
    size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// `folder` (an open folder, or -1) is where `host` is looked up when it is a bare entry name:
// the kernel then walks no path from the machine root for every entry listed.
bool FillFindData(int folder, const std::string& host, const std::u16string& name, WIN32_FIND_DATAW& data) {
    struct stat st {};
    const int at = folder < 0 ? AT_FDCWD : folder;
    if (fstatat(at, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (name.size() >= MAX_PATH) return false;
    std::memset(&data, 0, sizeof data);
    DWORD attributes = 0;
    if (S_ISLNK(st.st_mode)) {
        // A link is listed as itself, as Windows lists a reparse point: no size, and a folder's
        // mark only when it links a folder.
        struct stat target {};
        const bool linksFolder = fstatat(at, host.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
        attributes = FILE_ATTRIBUTE_REPARSE_POINT | (linksFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
        data.dwReserved0 = static_cast<DWORD>(IO_REPARSE_TAG_SYMLINK);
    } else {
        attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
        if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    }
    data.dwFileAttributes = attributes;
    data.ftLastWriteTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    data.ftLastAccessTime = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    // The host keeps no creation time: the earlier of change and write time stands in for it.
    const auto& created = (st.st_ctim.tv_sec < st.st_mtim.tv_sec) ? st.st_ctim : st.st_mtim;
    data.ftCreationTime = FileTimeFromUnix(created.tv_sec, created.tv_nsec);
    if (S_ISREG(st.st_mode)) {
        data.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
        data.nFileSizeLow = static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
    }
    std::memcpy(data.cFileName, name.data(), name.size() * sizeof(WCHAR));
    return true;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string text = lpFileName;
    auto slash = text.find_last_of(u"\\/");
    std::u16string folder = slash == std::u16string::npos ? std::u16string() : text.substr(0, slash + 1);
    std::u16string pattern = slash == std::u16string::npos ? text : text.substr(slash + 1);
    if (slash == std::u16string::npos && text.size() >= 2 && text[1] == u':') {
        folder = text.substr(0, 2) + u"\\";
        pattern = text.substr(2);
    }
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (pattern == u"*.*") pattern = u"*";
    const std::u16string folderPath = folder.empty() ? u"." : folder;
    // A name without wildcards that exists as written is that entry: one look instead of a
    // pass over the folder (the loader looks up every description file of a driver folder).
    const bool literal = pattern.find_first_of(u"*?") == std::u16string::npos;
    const bool single = literal && pattern != u"." && pattern != u"..";
    auto findOne = [&](const std::string& inFolder) {
        WIN32_FIND_DATAW data;
        if (!FillFindData(-1, inFolder + "/" + Utf16ToUtf8(pattern), pattern, data)) return INVALID_HANDLE_VALUE;
        auto find = std::make_shared<FindObject>();
        find->entries.push_back(data);
        *lpFindFileData = data;
        find->next = 1;
        SetLastError(ERROR_SUCCESS);
        return AddHandle(find);
    };
    // The folder as written first; the walk that settles its names as the disk spells them
    // only when it is not there so.
    std::string hostFolder = KwPlat::MapPathAsWritten(folderPath);
    if (single) {
        if (HANDLE h = findOne(hostFolder); h != INVALID_HANDLE_VALUE) return h;
    }
    DIR* dir = opendir(hostFolder.c_str());
    if (!dir) {
        // Settling the names may also make the drive's folder of a new machine.
        hostFolder = KwPlat::MapPath(folderPath);
        if (single) {
            if (HANDLE h = findOne(hostFolder); h != INVALID_HANDLE_VALUE) return h;
        }
        dir = opendir(hostFolder.c_str());
    }
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    // "*" and a plain ASCII ending ("*.dxdt"): an entry whose last bytes are not that ending,
    // ASCII letters compared without case, cannot match (no other character folds to ASCII),
    // so it is passed over before its name is converted.
    std::string ending;
    if (pattern.size() > 1 && pattern[0] == u'*' && pattern.find_first_of(u"*?", 1) == std::u16string::npos &&
        std::all_of(pattern.begin() + 1, pattern.end(), [](char16_t c) { return c > 0 && c < 0x80; })) {
        for (size_t i = 1; i < pattern.size(); ++i) ending.push_back(static_cast<char>(FoldCase(pattern[i])));
    }
    auto endsAs = [&ending](const char* entry) {
        const size_t length = std::strlen(entry);
        if (length < ending.size()) return false;
        const char* tail = entry + length - ending.size();
        for (size_t i = 0; i < ending.size(); ++i) {
            const auto c = static_cast<unsigned char>(tail[i]);
            if (c >= 0x80 || static_cast<char>(FoldCase(c)) != ending[i]) return false;
        }
        return true;
    };
    const bool driveRoot = ParentOf(hostFolder) == KwPlatInternal::MachineRoot();
    std::vector<std::pair<std::u16string, std::string>> names;  // Windows name, host entry
    if (!driveRoot) {
        names.push_back({u".", "."});
        names.push_back({u"..", ".."});
    }
    // Only the names the pattern matches are kept and ordered: a lookup of one file in a large
    // folder costs a pass over the folder, not a sort of it.
    struct Found {
        std::u16string folded;
        std::u16string name;
        std::string entry;
    };
    std::vector<Found> found;
    while (dirent* e = readdir(dir)) {
        if (!ending.empty() && !endsAs(e->d_name)) continue;
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        std::u16string name = Utf8ToUtf16(entry);
        if (!WildcardMatch(pattern, name)) continue;
        found.push_back({FoldString(name), std::move(name), std::move(entry)});
    }
    // NTFS lists a folder in the order of the upper-cased names.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
    for (Found& f : found) names.push_back({std::move(f.name), std::move(f.entry)});
    auto find = std::make_shared<FindObject>();
    find->entries.reserve(names.size());
    for (const auto& [name, entry] : names) {
        // The folder's own entries are the only ones not matched yet.
        const bool inFolder = entry != "." && entry != "..";
        if (!inFolder && !WildcardMatch(pattern, name)) continue;
        WIN32_FIND_DATAW data;
        if (inFolder ? FillFindData(dirfd(dir), entry, name, data)
                     : FillFindData(-1, entry == "." ? hostFolder : ParentOf(hostFolder), name, data)) {
            find->entries.push_back(data);
        }
    }
    closedir(dir);
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = find->entries[0];
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return AddHandle(find);
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    auto object = LookupHandle(hFindFile, KernelObject::Kind::Find);
    if (!object) return Fail(ERROR_INVALID_HANDLE);
    if (!lpFindFileData) return Fail(ERROR_NOACCESS);
    auto* find = static_cast<FindObject*>(object.get());
    std::lock_guard<std::mutex> lock(find->mutex);
    if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES);
    *lpFindFileData = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    if (!RemoveHandle(hFindFile, KernelObject::Kind::Find)) return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

// ---- Whole files and folders ---------------------------------------------------------------

BOOL DeleteFileW(LPCWSTR lpFileName) {
    if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
    std::string host = KwPlat::MapPath(lpFileName);
    struct stat st {};
    if (lstat(host.c_str(), &st) != 0) return Fail(ErrorForPath(errno, host));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (!(st.st_mode & S_IWUSR) && !S_ISLNK(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (OpenWithoutShareDelete(host)) return Fail(ERROR_SHARING_VIOLATION);
    if (unlink(host.c_str()) != 0) return Fail(ErrorForPath(errno, host));
    return TRUE;
}

namespace {

bool CopyHostFile(const std::string& from, const std::string& to, const struct stat& st) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(ErrorForPath(errno, from));
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        DWORD error = ErrorForPath(errno, to);
        ::close(in);
        return Fail(error);
    }
    std::vector<char> buffer(kReadBufferSize);
    bool ok = true;
    DWORD error = ERROR_SUCCESS;
    for (;;) {
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) {
                ok = false;
                error = ErrorFromErrno(errno);
            }
            break;
        }
        ssize_t done = 0;
        while (done < n) {
            ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                ok = false;
                error = ErrorFromErrno(errno);
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    // A copy keeps the last-write time and the read-only attribute, as on Windows.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    if (!(st.st_mode & S_IWUSR)) fchmod(out, 0444);
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        error = ErrorFromErrno(errno);
    }
    if (!ok) {
        unlink(to.c_str());
        return Fail(error);
    }
    return true;
}

}  // namespace

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
    std::string from = KwPlat::MapPath(lpExistingFileName);
    std::string to = KwPlat::MapPath(lpNewFileName);
    struct stat st {};
    if (stat(from.c_str(), &st) != 0) return Fail(ErrorForPath(errno, from));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    struct stat dst {};
    if (stat(to.c_str(), &dst) == 0) {
        if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(dst.st_mode) || !(dst.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
        if (dst.st_dev == st.st_dev && dst.st_ino == st.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    } else if (!IsFolder(ParentOf(to))) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    return CopyHostFile(from, to, st) ? TRUE : FALSE;
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    if (!lpExistingFileName) return Fail(ERROR_INVALID_PARAMETER);
    constexpr DWORD kWriteThrough = 0x8;
    if (!lpNewFileName || (dwFlags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | kWriteThrough))) {
        return Fail(ERROR_CALL_NOT_IMPLEMENTED);  // moves at reboot and the like are not offered
    }
    std::string from = KwPlat::MapPath(lpExistingFileName);
    std::string to = KwPlat::MapPath(lpNewFileName);
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0) return Fail(ErrorForPath(errno, from));
    if (OpenWithoutShareDelete(from)) return Fail(ERROR_SHARING_VIOLATION);
    struct stat dst {};
    bool targetExists = lstat(to.c_str(), &dst) == 0;
    bool sameEntry = targetExists && dst.st_ino == st.st_ino && dst.st_dev == st.st_dev;
    if (targetExists && !sameEntry) {
        if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(dst.st_mode) || S_ISDIR(st.st_mode) || !(dst.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
        if (OpenWithoutShareDelete(to)) return Fail(ERROR_SHARING_VIOLATION);
    }
    if (!targetExists && !IsFolder(ParentOf(to))) return Fail(ERROR_PATH_NOT_FOUND);
    if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
    if (errno == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(st.st_mode)) {
        if (!CopyHostFile(from, to, st)) return FALSE;
        unlink(from.c_str());
        return TRUE;
    }
    return Fail(ErrorForPath(errno, to));
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
    std::string host = KwPlat::MapPath(lpPathName);
    struct stat st {};
    if (stat(host.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS);
    if (mkdir(host.c_str(), 0777) != 0) {
        if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
        if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
        return Fail(ErrorFromErrno(errno));
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
    std::string host = KwPlat::MapPath(lpPathName);
    struct stat st {};
    if (lstat(host.c_str(), &st) != 0) return Fail(ErrorForPath(errno, host));
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    if (rmdir(host.c_str()) != 0) {
        if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
        return Fail(ErrorForPath(errno, host));
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string host = KwPlat::MapPathAsWritten(lpFileName);
    struct stat st {};
    if (lstat(host.c_str(), &st) != 0) {
        // Settling the names may also make the drive's folder of a new machine.
        host = KwPlat::MapPath(lpFileName);
        if (lstat(host.c_str(), &st) != 0) {
            SetLastError(ErrorForPath(errno, host));
            return INVALID_FILE_ATTRIBUTES;
        }
    }
    if (S_ISLNK(st.st_mode)) {
        // The link's own attributes, as Windows gives a reparse point's: its target is not
        // followed (a link to nothing is still there), only asked whether it is a folder.
        struct stat target {};
        const bool linksFolder = stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        return FILE_ATTRIBUTE_REPARSE_POINT | (linksFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
    }
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
    static const std::u16string kTemp = u"C:\\Windows\\Temp\\";
    std::string host = KwPlat::MapPath(kTemp);
    if (!IsFolder(host)) {
        std::string windows = ParentOf(host);
        mkdir(windows.c_str(), 0777);
        mkdir(host.c_str(), 0777);
    }
    if (!lpBuffer || nBufferLength < kTemp.size() + 1) return static_cast<DWORD>(kTemp.size() + 1);
    std::memcpy(lpBuffer, kTemp.c_str(), (kTemp.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(kTemp.size());
}

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
    if (!lpPathName || !lpTempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string folder = lpPathName;
    if (folder.empty() || (folder.back() != u'\\' && folder.back() != u'/')) folder += u'\\';
    std::u16string prefix = WideOrEmpty(lpPrefixString).substr(0, 3);
    auto nameFor = [&](UINT number) {
        static const char16_t kHex[] = u"0123456789ABCDEF";
        std::u16string hex;
        do {
            hex.insert(hex.begin(), kHex[number & 0xF]);
            number >>= 4;
        } while (number);
        return folder + prefix + hex + u".TMP";
    };
    if (uUnique != 0) {
        std::u16string name = nameFor(uUnique & 0xFFFF);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::memcpy(lpTempFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        return uUnique & 0xFFFF;
    }
    if (!IsFolder(KwPlat::MapPath(folder))) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    UINT start = static_cast<UINT>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) & 0xFFFF;
    if (start == 0) start = 1;
    UINT number = start;
    do {
        std::u16string name = nameFor(number);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        int fd = ::open(KwPlat::MapPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(lpTempFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        if (errno != EEXIST) {
            SetLastError(ErrorFromErrno(errno));
            return 0;
        }
        number = (number & 0xFFFF) + 1;
        if (number > 0xFFFF) number = 1;
    } while (number != start);
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// ---- File times ------------------------------------------------------------------------------

namespace {

bool ToTimespec(const FILETIME& ft, struct timespec& ts) {
    uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    if (ticks == 0 || ticks == ~0ull) return false;  // 0: unchanged; all ones: "stop updating" (not kept)
    int64_t since1970 = static_cast<int64_t>(ticks) - 116444736000000000LL;
    int64_t seconds = since1970 / 10000000;
    int64_t rest = since1970 % 10000000;
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    ts.tv_sec = seconds;
    ts.tv_nsec = rest * 100;
    return true;
}

}  // namespace

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
    auto file = GetFile(hFile);
    if (!file) return FALSE;
    std::lock_guard<std::mutex> lock(file->mutex);
    if (file->fd < 0) return Fail(ERROR_INVALID_HANDLE);
    struct stat st {};
    if (fstat(file->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
    if (lpLastWriteTime) *lpLastWriteTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (lpLastAccessTime) *lpLastAccessTime = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    if (lpCreationTime) {
        // The host keeps no creation time: the same stand-in as FindFirstFileW reports.
        const auto& created = (st.st_ctim.tv_sec < st.st_mtim.tv_sec) ? st.st_ctim : st.st_mtim;
        *lpCreationTime = FileTimeFromUnix(created.tv_sec, created.tv_nsec);
    }
    return TRUE;
}

// Sets the last-access and last-write times; a creation time is accepted but not kept, as the
// host has none to set.
BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
    auto file = GetFile(hFile);
    if (!file) return FALSE;
    std::lock_guard<std::mutex> lock(file->mutex);
    if (file->fd < 0) return Fail(ERROR_INVALID_HANDLE);
    if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    if (lpLastAccessTime) ToTimespec(*lpLastAccessTime, times[0]);
    if (lpLastWriteTime) ToTimespec(*lpLastWriteTime, times[1]);
    if (futimens(file->fd, times) != 0) return Fail(ErrorFromErrno(errno));
    return TRUE;
}

namespace KwPlatInternal {

bool NoFileOpen() {
    auto& t = Shares();
    std::lock_guard<std::mutex> lock(t.mutex);
    const ShareEntry reader{nullptr, true, false, false, FILE_SHARE_READ};
    for (const auto& [key, entries] : t.files) {
        if (ShareConflict(entries, reader)) return false;
    }
    return true;
}

}  // namespace KwPlatInternal

// ---- Looking at one file by its path ---------------------------------------------------------

BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
    if (!lpFileName || !lpFileInformation) return Fail(ERROR_INVALID_PARAMETER);
    if (fInfoLevelId != GetFileExInfoStandard) return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string_view name(lpFileName);
    if (name.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    for (const char16_t c : name) {
        if (c == u'*' || c == u'?') return Fail(ERROR_INVALID_NAME);
    }
    // The path as written first, as CreateFileW opens it; the walk that settles the names as
    // the disk spells them only when it is not there so. The data is FindFirstFileW's.
    WIN32_FIND_DATAW data;
    if (!FillFindData(-1, MapPathAsWrittenView(name), std::u16string(), data)) {
        const std::string resolved = KwPlat::MapPath(std::u16string(name));
        if (!FillFindData(-1, resolved, std::u16string(), data)) return Fail(ErrorForPath(errno, resolved));
    }
    auto* out = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    out->dwFileAttributes = data.dwFileAttributes;
    out->ftCreationTime = data.ftCreationTime;
    out->ftLastAccessTime = data.ftLastAccessTime;
    out->ftLastWriteTime = data.ftLastWriteTime;
    out->nFileSizeHigh = data.nFileSizeHigh;
    out->nFileSizeLow = data.nFileSizeLow;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// ---- File mappings -------------------------------------------------------------------------
//
// A read-only mapping of a whole file and views of it. A view stays readable after its
// mapping and its file are closed, until UnmapViewOfFile, as on Windows. Unlike Windows the
// host lets another program cut a mapped file short (reading past its new end then faults):
// a file meant to be mapped is replaced whole (written beside it and renamed over it), never
// rewritten in place.

namespace {

// A mapping reads through its file's own descriptor, which the file keeps for it when the
// file's handle is closed first (no descriptor of its own while the file is open).
class MappingObject : public KernelObject {
public:
    MappingObject(std::shared_ptr<FileObject> from, uint64_t bytes)
        : KernelObject(Kind::Mapping), file(std::move(from)), size(bytes) {
        ++file->mappings;  // the file's mutex held by the maker
    }
    ~MappingObject() override {
        std::lock_guard<std::mutex> lock(file->mutex);
        if (--file->mappings == 0 && file->mappedFd >= 0) {
            ::close(file->mappedFd);
            file->mappedFd = -1;
        }
    }
    // The descriptor to map, with the file's mutex held.
    int Fd() const { return file->fd >= 0 ? file->fd : file->mappedFd; }
    const std::shared_ptr<FileObject> file;
    const uint64_t size;
};

struct ViewTable {
    std::mutex mutex;
    std::map<const void*, size_t> views;  // base address -> length
};
ViewTable& Views() {
    static ViewTable* table = new ViewTable();
    return *table;
}

}  // namespace

HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName) {
    if (lpName) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);  // named mappings are not offered
        return nullptr;
    }
    if (flProtect != PAGE_READONLY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto file = GetFile(hFile);
    if (!file) return nullptr;
    std::shared_ptr<MappingObject> mapping;
    {
        std::lock_guard<std::mutex> lock(file->mutex);
        if (file->fd < 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (!file->canRead) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        int64_t known = 0;
        if (!file->Size(known)) {
            SetLastError(ErrorFromErrno(errno));
            return nullptr;
        }
        const uint64_t wanted = (uint64_t(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
        const uint64_t size = static_cast<uint64_t>(known);
        if (wanted == 0 && size == 0) {
            SetLastError(ERROR_FILE_INVALID);
            return nullptr;
        }
        if (wanted > size) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // a read-only mapping cannot grow the file
            return nullptr;
        }
        mapping = std::make_shared<MappingObject>(file, wanted ? wanted : size);
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(mapping);
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     SIZE_T dwNumberOfBytesToMap) {
    auto object = LookupHandle(hFileMappingObject, KernelObject::Kind::Mapping);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (dwDesiredAccess != FILE_MAP_READ) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const auto* mapping = static_cast<const MappingObject*>(object.get());
    const uint64_t offset = (uint64_t(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % (64 * 1024) != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);  // views start at the allocation granularity
        return nullptr;
    }
    if (offset >= mapping->size || dwNumberOfBytesToMap > mapping->size - offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : static_cast<size_t>(mapping->size - offset);
    // Read ahead: whoever maps a file reads most of it, and the host brings a view's pages in
    // at once for less than a fault on each page first read costs.
    void* view = MAP_FAILED;
    {
        std::lock_guard<std::mutex> lock(mapping->file->mutex);
        view = mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, mapping->Fd(), static_cast<off_t>(offset));
    }
    if (view == MAP_FAILED) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    {
        auto& t = Views();
        std::lock_guard<std::mutex> lock(t.mutex);
        t.views[view] = length;
    }
    SetLastError(ERROR_SUCCESS);
    return view;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
    size_t length = 0;
    {
        auto& t = Views();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.views.find(lpBaseAddress);
        if (it == t.views.end()) return Fail(ERROR_INVALID_ADDRESS);
        length = it->second;
        t.views.erase(it);
    }
    munmap(const_cast<void*>(lpBaseAddress), length);
    return TRUE;
}
