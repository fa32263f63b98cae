// The stored print margins: six entries, each a paper size with its own left, top, right and
// bottom margin (tenths of a millimetre), and entry 7 with the margins of every other size. A
// CMargins object is a snapshot made when it is constructed.
#pragma once
#include <windows.h>

#include <map>
#include <string>

namespace Kwpf {

class IDataMgr;

class CMargins {
public:
    static constexpr int kEntryCount = 6;    // entries with a paper size of their own
    static constexpr int kOtherSizes = 7;    // the entry of every other paper size

    // Reads "MarginsEntry1_PaperSize" .. "MarginsEntry6_PaperSize" with their "_Left", "_Top",
    // "_Right" and "_Bottom" settings, and "Margins_Left" .. "Margins_Bottom" for entry 7. A
    // paper size that cannot be read counts as "NotDefined", a margin as 0.
    explicit CMargins(IDataMgr* dataMgr);
    CMargins(const CMargins&) = delete;
    CMargins& operator=(const CMargins&) = delete;
    virtual ~CMargins();

    // The paper-size keyword of entry n (1 to 7; entry 7 is "dummy"); empty for any other n.
    std::string GetEntryPaperSize(int n) const;
    // The margins of entry n (1 to 7); false, leaving the outputs, for any other n.
    bool GetMarginRect(int n, LONG* left, LONG* top, LONG* right, LONG* bottom) const;
    // Sets the four margin settings of entry n (up to 6: "MarginsEntry<n>", above: "Margins") to
    // their "DefaultOption" values; a side whose default cannot be read keeps its value. The
    // snapshot is not changed.
    void ResetEntryToDefault(int n);

private:
    struct Entry {
        std::string paperSize;
        LONG left = 0;
        LONG top = 0;
        LONG right = 0;
        LONG bottom = 0;
    };

    IDataMgr* dataMgr_;
    std::map<int, Entry> entries_;
};

}  // namespace Kwpf
