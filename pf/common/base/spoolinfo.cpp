#include "base/spoolinfo.h"

#include <cstdlib>

namespace Kwpf {

namespace {

// The size-then-data pattern of the spooler's Get functions: null when the record cannot be
// had. Most records fit a small buffer, so the first call already asks for the data and only a
// larger record takes a second call. The first buffer is not cleared (a driver's is 64 KB): only
// a record the call filled is kept.
template <typename Call>
BYTE* FetchRecord(Call call, DWORD kFirstSize = 4096) {
    BYTE* buffer = static_cast<BYTE*>(std::malloc(kFirstSize));
    if (!buffer) {
        return nullptr;
    }
    DWORD needed = 0;
    if (call(buffer, kFirstSize, &needed)) {
        return buffer;
    }
    std::free(buffer);
    if (needed <= kFirstSize) {
        return nullptr;  // failed for another reason than room
    }
    buffer = static_cast<BYTE*>(std::calloc(needed, 1));
    if (!buffer) {
        return nullptr;
    }
    DWORD again = 0;
    if (!call(buffer, needed, &again)) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

char16_t FoldAsciiUpper(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

CDriverInfo::~CDriverInfo() { std::free(buffer_); }

void CDriverInfo::Load(HANDLE printer, DWORD level) {
    std::free(buffer_);
    // A driver's record lists every file of the driver folder (often well over a hundred full
    // paths): a first buffer of that size spares the spooler a second look at the printer.
    constexpr DWORD kDriverRecordSize = 64 * 1024;
    buffer_ = FetchRecord(
        [&](BYTE* data, DWORD size, DWORD* needed) {
            return GetPrinterDriverW(printer, nullptr, level, data, size, needed) != FALSE;
        },
        level >= 3 ? kDriverRecordSize : 4096);
}

const DRIVER_INFO_1W* CDriverInfo1::GetInfo() const { return reinterpret_cast<const DRIVER_INFO_1W*>(buffer_); }

const DRIVER_INFO_3W* CDriverInfo3::GetInfo() const { return reinterpret_cast<const DRIVER_INFO_3W*>(buffer_); }

CPrinterInfoBuffer::~CPrinterInfoBuffer() { std::free(buffer_); }

bool CPrinterInfoBuffer::Fetch() {
    std::free(buffer_);
    buffer_ = FetchRecord([&](BYTE* data, DWORD size, DWORD* needed) {
        return GetPrinterW(printer_, level_, data, size, needed) != FALSE;
    });
    return buffer_ != nullptr;
}

CJobInfoBuffer::~CJobInfoBuffer() { std::free(buffer_); }

bool CJobInfoBuffer::Fetch() {
    std::free(buffer_);
    buffer_ = FetchRecord([&](BYTE* data, DWORD size, DWORD* needed) {
        return GetJobW(printer_, jobId_, level_, data, size, needed) != FALSE;
    });
    return buffer_ != nullptr;
}

std::u16string GetPrinterDriverName(HANDLE printer) {
    CDriverInfo1 info(printer);
    const DRIVER_INFO_1W* record = info.GetInfo();
    if (!record || !record->pName) {
        return std::u16string();
    }
    return std::u16string(record->pName);
}

bool HasFileExtension(const std::u16string& fileName, const std::u16string& extension) {
    size_t dot = fileName.rfind(u'.');
    if (dot == std::u16string::npos) {
        return false;
    }
    size_t length = fileName.size() - dot;
    if (length != extension.size()) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (FoldAsciiUpper(fileName[dot + i]) != FoldAsciiUpper(extension[i])) {
            return false;
        }
    }
    return true;
}

std::u16string FindDependentFileByExtension(HANDLE printer, const std::u16string& extension) {
    CDriverInfo3 info(printer);
    return FindDependentFileByExtension(info.GetInfo(), extension);
}

std::u16string FindDependentFileByExtension(const DRIVER_INFO_3W* record, const std::u16string& extension) {
    if (!record || !record->pDependentFiles) {
        return std::u16string();
    }
    for (LPCWSTR name = record->pDependentFiles; *name;) {
        std::u16string file(name);
        if (HasFileExtension(file, extension)) {
            return file;
        }
        name += file.size() + 1;
    }
    return std::u16string();
}

void FindPreConfigFile(HANDLE printer, std::u16string& path, std::u16string& driverName) {
    const CDriverInfo3 driver(printer);
    const DRIVER_INFO_3W* record = driver.GetInfo();
    path = FindDependentFileByExtension(record, u".cfg");
    driverName = record && record->pName ? std::u16string(record->pName) : std::u16string();
}

}  // namespace Kwpf
