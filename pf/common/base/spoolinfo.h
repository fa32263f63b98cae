// The spooler's driver, printer and job records, each held in a buffer the object owns.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

// Owner of one DRIVER_INFO buffer; the buffer is null when the record could not be fetched.
class CDriverInfo {
public:
    CDriverInfo() = default;
    CDriverInfo(const CDriverInfo&) = delete;
    CDriverInfo& operator=(const CDriverInfo&) = delete;
    virtual ~CDriverInfo();

    // Fetches the printer's driver record at the level given (any earlier buffer is freed).
    void Load(HANDLE printer, DWORD level);
    const BYTE* GetBuffer() const { return buffer_; }

protected:
    BYTE* buffer_ = nullptr;
};

class CDriverInfo1 : public CDriverInfo {
public:
    CDriverInfo1() = default;
    explicit CDriverInfo1(HANDLE printer) { Load(printer, 1); }
    // The record, or null.
    virtual const DRIVER_INFO_1W* GetInfo() const;
};

class CDriverInfo3 : public CDriverInfo {
public:
    CDriverInfo3() = default;
    explicit CDriverInfo3(HANDLE printer) { Load(printer, 3); }
    // The record, or null.
    virtual const DRIVER_INFO_3W* GetInfo() const;
};

// A PRINTER_INFO record of one level.
class CPrinterInfoBuffer {
public:
    CPrinterInfoBuffer(HANDLE printer, DWORD level) : printer_(printer), level_(level) {}
    CPrinterInfoBuffer(const CPrinterInfoBuffer&) = delete;
    CPrinterInfoBuffer& operator=(const CPrinterInfoBuffer&) = delete;
    ~CPrinterInfoBuffer();

    // Frees any buffer held and fetches afresh; true when a buffer is now held.
    bool Fetch();
    const BYTE* GetBuffer() const { return buffer_; }

private:
    BYTE* buffer_ = nullptr;
    HANDLE printer_;
    DWORD level_;
};

// A JOB_INFO record of one level.
class CJobInfoBuffer {
public:
    CJobInfoBuffer(HANDLE printer, DWORD jobId, DWORD level) : printer_(printer), jobId_(jobId), level_(level) {}
    CJobInfoBuffer(const CJobInfoBuffer&) = delete;
    CJobInfoBuffer& operator=(const CJobInfoBuffer&) = delete;
    ~CJobInfoBuffer();

    bool Fetch();
    const BYTE* GetBuffer() const { return buffer_; }

private:
    BYTE* buffer_ = nullptr;
    HANDLE printer_;
    DWORD jobId_;
    DWORD level_;
};

// The printer's driver name, or the empty string.
std::u16string GetPrinterDriverName(HANDLE printer);

// True when the part of the name from its last "." equals the extension (with its dot),
// A to Z compared without case.
bool HasFileExtension(const std::u16string& fileName, const std::u16string& extension);

// The first of the driver's dependent files, as stored, with that extension; the empty string
// when none has it or the driver record is unavailable.
std::u16string FindDependentFileByExtension(HANDLE printer, const std::u16string& extension);
// The same in a driver record already fetched (null: the empty string).
std::u16string FindDependentFileByExtension(const DRIVER_INFO_3W* record, const std::u16string& extension);

// The driver's pre-configuration file (its first dependent ".cfg" file) and the driver's name,
// which reading that file needs, from one look at the driver's record; each is empty when the
// record does not give it.
void FindPreConfigFile(HANDLE printer, std::u16string& path, std::u16string& driverName);

}  // namespace Kwpf
