// The stand-in's own file calls (Windows has none like them): many files read whole, or many
// paths looked at, in one call, and profile writes made together. Each answer is the one
// CreateFileW, ReadFile and CloseHandle (or GetFileAttributesExW) give for that file; on this
// stand-in's host, where every system call is costly, a batch takes a fraction of their calls.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace KwPlat {

// GetFileAttributesExW of one path: found, or not with the error it gives.
struct FileLook {
    bool found = false;
    DWORD error = ERROR_FILE_NOT_FOUND;
    WIN32_FILE_ATTRIBUTE_DATA data{};
};
void GetFilesAttributesEx(const std::vector<std::u16string>& paths, std::vector<FileLook>& looks);

// One file read whole as CreateFileW (GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING) and ReadFile to
// its end read it: ERROR_SUCCESS and its bytes, or the error of the open.
struct FileBytes {
    DWORD error = ERROR_FILE_NOT_FOUND;
    std::string bytes;
};
void ReadFilesWhole(const std::vector<std::u16string>& paths, std::vector<FileBytes>& files);

// INI profile writes held back and made together: after BeginProfileWrites, each
// WritePrivateProfile* call changes the process's copy of its file (which every profile read of
// this process sees at once) and EndProfileWrites writes each file changed once, whole, as the
// last of the calls would have written it. Until then, other processes and this process's other
// file calls see the file as it was. A write whose folder is missing fails at once. Calls nest;
// EndProfileWrites is false, with the error, when a file could not be written.
void BeginProfileWrites();
bool EndProfileWrites();

// Holds profile writes for its life, or until End.
class ProfileWrites {
public:
    ProfileWrites() { BeginProfileWrites(); }
    ~ProfileWrites() {
        if (open_) EndProfileWrites();
    }
    ProfileWrites(const ProfileWrites&) = delete;
    ProfileWrites& operator=(const ProfileWrites&) = delete;
    bool End() {
        open_ = false;
        return EndProfileWrites();
    }

private:
    bool open_ = true;
};

}  // namespace KwPlat
