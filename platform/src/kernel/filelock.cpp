// Locks that hold across processes, on lock files beside the files they guard, and the sweep of
// temporary files that a writer killed before its rename left behind.
#include "kernel/platform_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace KwPlatInternal {

HostFileLock::HostFileLock(const std::string& lockPath, bool wait) {
    auto slash = lockPath.find_last_of('/');
    if (slash != std::string::npos && slash > 0) MakeHostFolders(lockPath.substr(0, slash));
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    int rc;
    do {
        rc = flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        close(fd_);
        fd_ = -1;
    }
}

HostFileLock::~HostFileLock() {
    // Closing the only descriptor of the lock file releases the lock.
    if (fd_ >= 0) close(fd_);
}

namespace {

// mkstemp's six characters.
bool IsTemporarySuffix(const char* s) {
    for (int i = 0; i < 6; ++i) {
        const char c = s[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return s[6] == '\0';
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& hostPath) {
    auto slash = hostPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : hostPath.substr(0, slash);
    const std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, base.c_str(), base.size()) == 0 && name[base.size()] == '.' &&
            IsTemporarySuffix(name + base.size() + 1)) {
            unlinkat(dirfd(dir), name, 0);
        }
    }
    closedir(dir);
}

}  // namespace KwPlatInternal
