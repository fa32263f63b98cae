// The store of computed DeviceCapabilities answers: short-lived per-user entries that stay fresh
// for a few seconds, and long-lived entries ("<name>_LONGTIME") kept printer-wide in printer
// data and copied per user, valid while the copy carries the printer-wide stamp and, for paper
// answers, while the system forms database is unchanged.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace Kwpf {

// Suffix of the long-lived entries.
inline constexpr const char16_t* kLongTimeSuffix = u"_LONGTIME";
// The registry key whose last-write time tells when the system forms changed.
inline constexpr const char16_t* kFormsKeyPath = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";

// FILETIME as one number (100 ns since 1601); 0 means none.
uint64_t FileTimeToU64(const FILETIME& time);
FILETIME U64ToFileTime(uint64_t value);
// The current UTC time of the platform clock as a FILETIME number.
uint64_t NowAsFileTime();

class CDevCapsCache {
public:
    CDevCapsCache(HANDLE printer, bool printerStampsAllowed);
    CDevCapsCache(const CDevCapsCache&) = delete;
    CDevCapsCache& operator=(const CDevCapsCache&) = delete;

    virtual ~CDevCapsCache();
    // False without the per-user printer key. "Data" (when given; a failed write ends here),
    // then "Result", then with `stamp` a new "UpdateTime". True when "Result" was written.
    virtual bool WriteUserEntry(const std::u16string& entry, const void* data, DWORD size, DWORD result, bool stamp);
    // With a buffer, `size` gives its capacity: a stored "Data" that is missing or larger is
    // absent (false); on success `size` is the stored size. Then "Result". Without a buffer
    // only "Result" is read.
    virtual bool ReadUserEntry(const std::u16string& entry, void* buffer, DWORD* size, DWORD* result);
    virtual bool WritePrinterEntry(const std::u16string& entry, const void* data, DWORD size, DWORD result);
    // With a buffer, `size` gives its capacity: a stored "Data" larger than that is absent
    // (false); a missing "Data" is no failure (size 0). Then "Result".
    virtual bool ReadPrinterEntry(const std::u16string& entry, void* buffer, DWORD* size, DWORD* result);
    virtual bool IsUserEntryFresh(const std::u16string& entry);
    virtual bool IsUserCopyValid(const std::u16string& userKeyPath, const std::u16string& entry, bool checkForms);
    virtual bool IsFormDBTimeCurrent();
    virtual std::u16string MakeUserEntryPath(const std::u16string& userKeyPath, const std::u16string& entry);
    virtual std::u16string MakePrinterEntryPath(const std::u16string& entry);
    virtual bool StampPrinterEntry(const std::u16string& entry);
    virtual void StampUserCopy(const std::u16string& entry);
    virtual bool StorePrinterFormDBTime();
    virtual void StoreUserFormDBTime();
    virtual bool IsLocalPrinter();
    virtual bool IsFormDBTimeUnreliable();
    virtual bool GetUserPrinterKey(std::u16string& path);
    virtual void StampUserEntry(const std::u16string& entry);

    // The size of an entry's stored "Data" as a read with a buffer finds it: of the user's entry
    // (false without one of REG_BINARY) or of the printer's (a missing one has 0 bytes).
    bool GetStoredDataSize(bool userCopy, const std::u16string& entry, DWORD& size);

    HANDLE GetPrinter() const { return printer_; }
    uint64_t GetCreatedAt() const { return createdAt_; }

private:
    // The last-write time of the forms key; false when it cannot be opened or queried.
    bool ReadFormsKeyTime(uint64_t& time);
    // An 8-byte FILETIME value of printer data below "Capabilities" (empty entry: the key itself).
    bool ReadPrinterFileTime(const std::u16string& entry, const std::u16string& name, uint64_t& time);
    bool ReadUserFileTime(const std::u16string& userKeyPath, const std::u16string& entry, const std::u16string& name,
                          uint64_t& time);

    HANDLE printer_;
    bool formDbTimeUnreliable_ = false;
    bool printerStampsAllowed_;
    uint64_t rememberedStamp_ = 0;
    uint64_t rememberedFormsTime_ = 0;
    uint64_t createdAt_;
};

}  // namespace Kwpf
