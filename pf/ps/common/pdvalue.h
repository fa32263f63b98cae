// Values the driver keeps in the printer's data ("PrinterDriverData"), each with a built-in
// default for when the printer does not hold it. `CKwpsPDValueDefaults` answers from the defaults
// alone; `CKwpsPDValue` reads the printer first.
#pragma once
#include <windows.h>

namespace Kwpf {

// Where a value is read from.
enum : int {
    kPDSourceDefaults = 0,     // the built-in table only
    kPDSourcePrinterData = 1,  // the printer's data, else the built-in default
};

class CKwpsPDValueDefaults {
public:
    explicit CKwpsPDValueDefaults(HANDLE printer, int defaultSource = kPDSourceDefaults)
        : printer_(printer), defaultSource_(defaultSource) {}
    CKwpsPDValueDefaults(const CKwpsPDValueDefaults&) = delete;
    CKwpsPDValueDefaults& operator=(const CKwpsPDValueDefaults&) = delete;
    virtual ~CKwpsPDValueDefaults() = default;

    // Capability bits of "OEMSupportCapability", in their fixed order.
    virtual bool IsCapability01() { return TestCapability(0x2); }
    virtual bool IsCapability02() { return TestCapability(0x4); }
    virtual bool IsCapability03() { return TestCapability(0x20); }
    virtual bool IsCapability04() { return TestCapability(0x40); }
    virtual bool IsCapability05() { return TestCapability(0x80); }
    virtual bool IsCapability06() { return TestCapability(0x200); }
    virtual bool IsCapability07() { return TestCapability(0x800); }
    virtual bool IsCapability08() { return TestCapability(0x2000); }
    virtual bool IsCapability09() { return TestCapability(0x4000); }
    virtual bool IsCapability10() { return TestCapability(0x8000); }
    virtual bool IsCapability11() { return TestCapability(0x10000); }
    virtual bool IsCapability12() { return TestCapability(0x20000); }
    virtual bool IsCapability13() { return TestCapability(0x400); }
    virtual bool IsCapability14() { return TestCapability(0x1000); }
    virtual bool IsCapability15() { return TestCapability(0x8); }
    virtual bool IsCapability16() { return TestCapability(0x80000); }
    virtual bool IsCapability17() { return TestCapability(0x100000); }
    virtual bool IsCapability18() { return TestCapability(0x200000); }
    virtual bool IsCapability19() { return TestCapability(0x400000); }
    virtual bool IsCapability20() { return TestCapability(0x800000); }
    virtual bool IsCapability21() { return TestCapability(0x1000000); }
    virtual bool IsCapability22() { return TestCapability(0x2000000); }
    virtual bool IsCapability23() { return TestCapability(0x4000000); }
    virtual bool IsCapability24() { return TestCapability(0x8000000); }
    virtual bool IsCapability25() { return TestCapability(0x10000000); }
    virtual bool IsFunction01(int source) { return TestFunction(1, 0x1, source); }
    virtual bool IsFunction02(int source) { return TestFunction(1, 0x2, source); }

    virtual bool GetSpecifyJobOwner(DWORD* value, int source);
    virtual bool GetSpecifyJobOwner(DWORD* value) { return GetSpecifyJobOwner(value, defaultSource_); }
    virtual bool GetJobOwnerName(WCHAR* text, DWORD bytes, int source);
    virtual bool GetJobOwnerName(WCHAR* text, DWORD bytes) { return GetJobOwnerName(text, bytes, defaultSource_); }
    virtual bool GetJobOwnerPassword(WCHAR* text, DWORD bytes, int source);
    virtual bool GetJobOwnerPassword(WCHAR* text, DWORD bytes) { return GetJobOwnerPassword(text, bytes, defaultSource_); }
    virtual bool GetSecurePrintUserName(WCHAR* text, DWORD bytes, int source);
    virtual bool GetSecurePrintUserName(WCHAR* text, DWORD bytes) {
        return GetSecurePrintUserName(text, bytes, defaultSource_);
    }
    virtual bool GetSecurePrintPIN(WCHAR* text, DWORD bytes, int source);
    virtual bool GetSecurePrintPIN(WCHAR* text, DWORD bytes) { return GetSecurePrintPIN(text, bytes, defaultSource_); }
    virtual bool IsJobAccountStatusOn(int source);
    virtual bool IsJobAccountStatusOn() { return IsJobAccountStatusOn(defaultSource_); }
    virtual bool GetJobAccountMode(DWORD* value, int source);
    virtual bool GetJobAccountMode(DWORD* value) { return GetJobAccountMode(value, defaultSource_); }
    // A 536-byte account record in its empty form.
    virtual bool GetEmptyAccountRecord(BYTE* record);
    virtual bool GetPrinterID(WCHAR* text, DWORD bytes, int source);
    virtual bool GetPrinterID(WCHAR* text, DWORD bytes) { return GetPrinterID(text, bytes, defaultSource_); }
    virtual DWORD GetJobAccountDefault(int source);
    virtual DWORD GetJobAccountDefault() { return GetJobAccountDefault(defaultSource_); }
    virtual bool IsFunction03(int source) { return TestFunction(1, 0x4, source); }
    virtual bool IsFunction03() { return IsFunction03(defaultSource_); }
    virtual bool GetCommunityName(WCHAR* text, DWORD bytes, int source);
    virtual bool GetCommunityName(WCHAR* text, DWORD bytes) { return GetCommunityName(text, bytes, defaultSource_); }
    virtual bool GetUserEntrySubPath(WCHAR* text, DWORD bytes, int source);
    virtual bool GetUserEntrySubPath(WCHAR* text, DWORD bytes) { return GetUserEntrySubPath(text, bytes, defaultSource_); }
    virtual bool GetBidiLink(DWORD* value);
    virtual bool GetBidiText(int which /* 0 address, 1 SNMP, 2 data file */, WCHAR* text, DWORD bytes);
    virtual bool GetBidiHelpFileID(WCHAR* text, DWORD bytes);
    virtual bool GetBidiPollingInterval(DWORD* value);
    virtual bool GetBidiSorrelFileName(WCHAR* text, DWORD bytes);
    virtual bool GetBidiReferenceCounter(DWORD* value);
    virtual bool GetFavoriteUserIndex(BYTE* buffer, DWORD bytes);
    virtual bool GetFavoriteUserSelection(WORD index, BYTE* name, DWORD nameBytes, BYTE* value, DWORD valueBytes);
    virtual bool GetLastCheckedPort(WCHAR* text, DWORD bytes, int source);
    virtual bool GetLastCheckedPort(WCHAR* text, DWORD bytes) { return GetLastCheckedPort(text, bytes, defaultSource_); }
    virtual bool GetNetAddress(WCHAR* text, DWORD bytes, int source);
    virtual bool GetNetAddress(WCHAR* text, DWORD bytes) { return GetNetAddress(text, bytes, defaultSource_); }
    virtual bool GetMailAddress(WCHAR* text, DWORD bytes, int source);
    virtual bool GetMailAddress(WCHAR* text, DWORD bytes) { return GetMailAddress(text, bytes, defaultSource_); }
    virtual bool GetOutputDest(WCHAR* text, DWORD bytes, int source);
    virtual bool GetOutputDest(WCHAR* text, DWORD bytes) { return GetOutputDest(text, bytes, defaultSource_); }
    virtual void SetSpare(DWORD value) { spare_ = value; }
    // The reader under every accessor: true with the value in the buffer.
    virtual bool GetValue(const WCHAR* name, BYTE* buffer, DWORD size, int source);
    // Bits of the first DWORD of "OEMSupportCapability" (printer data); false in the defaults.
    virtual bool TestCapability(DWORD mask);
    // Bits of the DWORD `slot` (1 to 4) of "OEMEnableFunction"; false in the defaults.
    virtual bool TestFunction(int slot, DWORD mask, int source);

    // The PostScript features are switched off by bit 0 or bit 31 of "OEMDisablePSFeatures".
    static bool IsPSFeaturesDisabled(HANDLE printer);

    HANDLE GetPrinter() const { return printer_; }
    int GetDefaultSource() const { return defaultSource_; }
    DWORD GetSpare() const { return spare_; }

protected:
    // The built-in default of a value; false when the name has none or the buffer is too small.
    static bool ReadDefault(const WCHAR* name, BYTE* buffer, DWORD size);
    bool ReadDword(const WCHAR* name, DWORD* value, int source);
    bool ReadText(const WCHAR* name, WCHAR* text, DWORD bytes, int source);

    HANDLE printer_;
    int defaultSource_;
    DWORD spare_ = 0;
};

class CKwpsPDValue : public CKwpsPDValueDefaults {
public:
    explicit CKwpsPDValue(HANDLE printer) : CKwpsPDValueDefaults(printer, kPDSourcePrinterData) {}
    bool TestCapability(DWORD mask) override;
    bool TestFunction(int slot, DWORD mask, int source) override;
    // Same answer as the base's static test, under the name the document path uses.
    static bool IsPSFeaturesDisabled(HANDLE printer) { return CKwpsPDValueDefaults::IsPSFeaturesDisabled(printer); }
};

}  // namespace Kwpf
