// The values of one printer-data key read at once, for a store that asks for many of them one
// by one: one enumeration through the spooler in place of a trip per value.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace Kwpf {

class CPrinterDataSnapshot {
public:
    // What a look-up in the snapshot says about a value.
    enum class Answer {
        kHeld,    // the value is there: its text or bytes are given
        kAbsent,  // the key held no such value (or not of the type asked for) when it was read
        kAsk,     // the snapshot cannot tell: the caller asks the printer itself
    };

    // Reads every value of the sub-key of "PrinterDriverData" (the key itself for an empty
    // name). False when the spooler could not enumerate them; every look-up then says kAsk. A
    // key that does not exist is read as one without values.
    bool Read(HANDLE printer, const std::u16string& subKey);
    // Forgets what was read: every look-up says kAsk until the next Read.
    void Drop();
    // Reads one value of the key again, after the caller wrote or deleted it, so that look-ups
    // give it as the key holds it now; the snapshot is dropped when that cannot be told.
    void Refresh(const std::u16string& name);
    bool IsRead() const { return read_; }
    HANDLE GetPrinter() const { return printer_; }
    const std::u16string& GetSubKey() const { return subKey_; }

    // As GetPrinterDataString would answer when the snapshot was read: a non-empty REG_SZ, its
    // text up to the first NUL.
    Answer FindString(const std::u16string& name, std::u16string& text) const;
    // As GetPrinterDataBinary would answer: a non-empty REG_BINARY, its bytes.
    Answer FindBinary(const std::u16string& name, std::vector<BYTE>& data) const;

private:
    struct Entry {
        const char16_t* name;
        size_t length;  // in characters, without the NUL
        DWORD type;
        const BYTE* data;
        DWORD size;
        size_t order;  // in the key's enumeration
    };
    // A value read again after a write: its state now, by its name with ASCII letters folded.
    struct Refreshed {
        bool present = false;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    struct Found {
        bool ask = false;      // the snapshot cannot tell
        bool present = false;  // the registry would find a value of that name
        DWORD type = REG_NONE;
        const BYTE* data = nullptr;
        DWORD size = 0;
    };
    // The value the registry would find under `name`, which it compares without case.
    Found Find(const std::u16string& name) const;

    bool read_ = false;
    HANDLE printer_ = nullptr;
    std::u16string subKey_;
    // The spooler's answer, which the entries point into.
    std::vector<BYTE> buffer_;
    // By name with ASCII letters folded; names of one fold in their enumeration order.
    std::vector<Entry> entries_;
    // A stored name beyond ASCII: how the registry folds it is its own affair, so a name not
    // found among the others is asked for.
    bool otherNames_ = false;
    std::map<std::u16string, Refreshed> refreshed_;
    // The size the last enumeration needed, for the next first try.
    DWORD lastSize_ = 0;
};

}  // namespace Kwpf
