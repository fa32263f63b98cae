/*
 * Wraps one Win32 file handle, with null meaning closed. Open first closes an earlier file and
 * stores the new handle just on success, so after a failed Open the object is closed and reads and
 * writes transfer 0 bytes.
 */
#include "base/kwfile.h"

namespace Kwpf {

CKwFile::~CKwFile() { CKwFile::Close(); }

bool CKwFile::Open(LPCWSTR path, int mode) {
    Close();
    HANDLE h;
    if (mode == ModeWrite) {
        h = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
        h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_READONLY | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE || h == nullptr) {
        return false;
    }
    handle_ = h;
    return true;
}

void CKwFile::Close() {
    if (handle_) {
        CloseHandle(handle_);
        handle_ = nullptr;
    }
}

int CKwFile::ReadByte() {
    unsigned char b = 0;
    return Read(&b, 1) == 1 ? b : -1;
}

DWORD CKwFile::Read(void* buffer, DWORD count) {
    if (!handle_) {
        return 0;
    }
    DWORD got = 0;
    // A failed read counts as no bytes, so ReadByte returns -1 for an error as well as at the end.
    if (!ReadFile(handle_, buffer, count, &got, nullptr)) {
        return 0;
    }
    return got;
}

DWORD CKwFile::Write(const void* buffer, DWORD count) {
    if (!handle_) {
        return 0;
    }
    DWORD put = 0;
    WriteFile(handle_, buffer, count, &put, nullptr);
    return put;
}

// Compares the current position with the end by moving there, then moves back so that the next
// read continues where it was.
bool CKwFile::IsEnd() {
    if (!handle_) {
        return true;
    }
    LONG hereHigh = 0;
    DWORD here = SetFilePointer(handle_, 0, &hereHigh, FILE_CURRENT);
    LONG endHigh = 0;
    DWORD end = SetFilePointer(handle_, 0, &endHigh, FILE_END);
    if (here != end || hereHigh != endHigh) {
        // The high part makes the way back work for positions past 2 GB as well.
        SetLastError(NO_ERROR);
        // The failure value is also a possible low half of a large position, so the last error,
        // cleared just before, decides.
        if (SetFilePointer(handle_, static_cast<LONG>(here), &hereHigh, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
            GetLastError() != NO_ERROR) {
            return true;
        }
        return false;
    }
    return true;
}

// The end position is the file's size: asked for directly, the current position is never moved
// (one call instead of three).
DWORD CKwFile::GetSize() {
    if (!handle_) {
        return 0;
    }
    DWORD high = 0;
    return GetFileSize(handle_, &high);
}

}  // namespace Kwpf
