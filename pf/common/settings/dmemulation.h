// The DEVMODE emulation table: how the public DEVMODE fields that an application sets with its
// own numbers (collation, paper source, media type, resolution, colour) are taken over by the
// driver. It is read from the section "DME,1" of the driver's pre-configuration file (.cfg);
// a driver without that section gets a table that changes nothing.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

// Maps the Windows value (what an application puts into the public field) to the driver value.
struct DmeValueRecord {
    int32_t driverValue;
    int32_t windowsValue;
    BYTE mapped;  // 1 when the two differ
};

struct DmeItem {
    WORD itemId;
    DWORD changed;  // 1 when any key or value line of the item was taken from the file
    WORD merge;
    WORD defaultValue;
    WORD mode;
    WORD windowsValue;
    WORD recordCount;
    DmeValueRecord* records;  // owned
};

struct DevmodeEmulationTable {
    DWORD present;  // 1 when the file has the section
    BYTE formDbMode;
    WORD itemCount;
    DmeItem* items;  // owned
};

// The one-pointer holder of the DEVMODE emulation table; the device model manager owns both.
struct DevmodeEmulationHolder {
    DevmodeEmulationTable* table = nullptr;
};

// How the device model manager loads, frees and reads a table (it knows the table only
// through these).
struct DevmodeEmulationEntries {
    DevmodeEmulationTable* (*load)(const std::u16string& cfgPath) = nullptr;  // none for a missing file
    void (*release)(DevmodeEmulationTable* table) = nullptr;
    BYTE (*formDbMode)(const DevmodeEmulationTable* table) = nullptr;
};

// Item indexes in table order.
inline constexpr int kDmeFields = 0;
inline constexpr int kDmeCollate = 1;
inline constexpr int kDmeResolution = 2;
inline constexpr int kDmeBin = 3;
inline constexpr int kDmeMedia = 4;
inline constexpr int kDmeColor = 5;
inline constexpr WORD kDmeItemCount = 6;

// Null without a name, for a missing file, or when memory runs out; a table (present 0) for a
// file without the section.
DevmodeEmulationTable* LoadDevmodeEmulationTable(const std::u16string& fileName);
void FreeDevmodeEmulationTable(DevmodeEmulationTable* table);

// 1 with the merge value of item 1 to 4; -2 for another index; -1 without table or output.
int GetDmeMergeFlag(const DevmodeEmulationTable* table, int itemIndex, WORD* merge);
// 1 with the driver value; -1 without output or record array.
int MapDmeValue(const DmeItem* item, int32_t windowsValue, int32_t* driverValue);
// Collate, default source and media type of the public DEVMODE through their maps; -1 without
// table or DEVMODE.
int ApplyDmeValueMaps(const DevmodeEmulationTable* table, DEVMODEW* devmode);
// The new dmFields; -1 without table or output.
int ComputeDmeFields(const DevmodeEmulationTable* table, DWORD fields, short collate, DWORD* newFields);
// The bin item's mapped records as pairs {driver value, Windows value}; the array (null when
// there are none) is freed with FreeDmeItemList. -1 for a missing argument, -3 out of memory.
// `item` is not looked at: the list is always the bin item's.
int GetDmeItemList(const DevmodeEmulationTable* table, const DmeItem* item, DWORD* count, int32_t** pairs);
void FreeDmeItemList(int32_t* pairs);

// The steps of loading, open for tests: the keys and the value lines of one item read from the
// section text (a double-NUL list of lines).
void ReadDmeItemKeys(DmeItem* item, int index, const char16_t* section);
void ReadDmeItemValues(DmeItem* item, int index, const char16_t* section);

// The entries of the table above: the device model manager's default.
DevmodeEmulationEntries DevmodeEmulationTableEntries();

}  // namespace Kwpf
