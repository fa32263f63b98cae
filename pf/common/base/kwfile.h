// A file opened by wide name, read byte by byte or in blocks.
#pragma once
#include <windows.h>

namespace Kwpf {

class CKwFile {
public:
    enum { ModeRead = 0, ModeWrite = 1 };

    CKwFile() = default;
    CKwFile(const CKwFile&) = delete;
    CKwFile& operator=(const CKwFile&) = delete;

    virtual ~CKwFile();
    // Mode 1 creates (or truncates) the file for writing; every other mode opens it for reading.
    virtual bool Open(LPCWSTR path, int mode);
    virtual void Close();
    // 0 to 255, or -1 when no byte came.
    virtual int ReadByte();
    virtual DWORD Read(void* buffer, DWORD count);
    virtual DWORD Write(const void* buffer, DWORD count);
    virtual bool IsEnd();
    virtual DWORD GetSize();

    bool IsOpen() const { return handle_ != nullptr; }

protected:
    HANDLE handle_ = nullptr;
};

}  // namespace Kwpf
