// The setting "SpecialPagesSummary": the special pages of a job as one block of bytes, read by the
// configuration plug-in's list and by the rendering plug-in at print time. Little-endian:
//   0  4  number of records
//   4  .. the records in list order, each led by a kind byte and a length byte
//         cover (kind 1 front, 2 back), 14 bytes: kind, length, cover options, paper size (2),
//           colour, type, printing options, tray, units, custom length (2), custom width (2)
//         insert (kind 3), 17 bytes: kind, length, insert options, paper size (2), colour, type,
//           tray, units, quantity (2), page (2), custom length (2), custom width (2)
//         exception (kind 4), 16 bytes: kind, length, paper size (2), colour, type, duplex, units,
//           first page (2), last page (2), custom length (2), custom width (2)
//      1  end marker 0, then zero bytes up to 8283.
// Option fields hold the option's "*Value:" number from the description (0 when it has none).
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "specialpages/spelements.h"

namespace Kwpf {

class IDataMgr;

constexpr DWORD kSpecialPagesBlockSize = 8283;  // 4 + 2*14 + 250*17 + 250*16 + 1
constexpr BYTE kSPCoverRecordSize = 14;
constexpr BYTE kSPInsertRecordSize = 17;
constexpr BYTE kSPExceptionRecordSize = 16;
constexpr WORD kSPExceptionTray = 256;  // an exception has no tray; the parser marks it so
// The most elements of each kind one list holds (and so one block).
constexpr size_t kSPMaxCovers = 2;
constexpr size_t kSPMaxInserts = 250;
constexpr size_t kSPMaxExceptions = 250;

// One record of the block in memory. kind 0 is the end record; the fields a kind does not have
// stay 0.
struct SPRecord {
    BYTE kind = 0;
    BYTE coverOptions = 0;     // cover
    BYTE printingOptions = 0;  // cover
    BYTE insertOptions = 0;    // insert
    SHORT paperSize = 0;
    WORD customLength = 0;
    WORD customWidth = 0;
    BYTE paperType = 0;
    BYTE paperColor = 0;
    WORD tray = 0;
    BYTE duplex = 0;  // exception
    BYTE units = 0;
    WORD page = 0;       // insert
    WORD quantity = 0;   // insert
    WORD firstPage = 0;  // exception
    WORD lastPage = 0;   // exception
};

class SPRecordTable {
public:
    SPRecordTable() = default;

    // Reads the records of a block. Returns the number of element records, with one end record
    // after them and the cursor on the first; 0 and an empty table for a block that is cut off,
    // holds an unknown kind or a record that does not fit, has a record length below its kind's
    // size, holds more than 2 covers, 250 inserts or 250 exceptions, or claims in its header
    // more records than it holds.
    DWORD Parse(const BYTE* block, size_t size);

    // The record under the cursor, or nullptr at the end (the end record counts as the end).
    const SPRecord* Current() const;
    void Advance();

    std::vector<SPRecord> records;
    size_t cursor = 0;
    DWORD count = 0;  // the count of the last parse, stored by the caller
};

// Option number <-> option name, one map for each option field, filled from the description.
struct SPValueMaps {
    std::map<BYTE, std::string> coverOptions;
    std::map<SHORT, std::string> paperSize;
    std::map<BYTE, std::string> paperColor;
    std::map<BYTE, std::string> paperType;
    std::map<BYTE, std::string> printingOptions;
    std::map<BYTE, std::string> insertOptions;
    std::map<BYTE, std::string> duplex;
    std::map<BYTE, std::string> tray;
    std::map<BYTE, std::string> units;

    // Adds the options of every feature that feeds a map (maps are added to, never emptied).
    void Fill(IDataMgr* dataMgr);
};

// Name to number: the lowest number whose name is exactly the option name, else 0.
template <class Key>
Key SPNumberOf(const std::map<Key, std::string>& map, const std::string& name) {
    for (const auto& [number, option] : map) {
        if (option == name) return number;
    }
    return 0;
}

// Number to name: the option of that number, or the empty name.
template <class Key>
std::string SPNameOf(const std::map<Key, std::string>& map, Key number) {
    auto it = map.find(number);
    return it == map.end() ? std::string() : it->second;
}

// Record writers: each writes one record at `at`, which must have room for it; they return the
// record's length.
size_t WriteCoverRecord(BYTE* at, const CSPElement& cover, const SPValueMaps& maps);
size_t WriteInsertRecord(BYTE* at, const CSPElement& insert, const SPValueMaps& maps);
size_t WriteExceptionRecord(BYTE* at, const CSPElement& exception, const SPValueMaps& maps);

// Record readers: build the element of the record under the cursor, append it to the list and
// advance; false when the cursor is at the end.
bool ReadCoverRecord(SPRecordTable& table, const SPValueMaps& maps, SPElementList& elements);
bool ReadInsertRecord(SPRecordTable& table, const SPValueMaps& maps, SPElementList& elements);
bool ReadExceptionRecord(SPRecordTable& table, const SPValueMaps& maps, SPElementList& elements);

// The whole block of a list: exactly kSpecialPagesBlockSize bytes. False (and an empty block)
// when the records would not fit, which the list's own limits never allow.
bool SerializeSpecialPages(const SPElementList& elements, const SPValueMaps& maps, std::vector<BYTE>& block);

// The elements of a block, each with select state 0. A block of 4 bytes or less is the empty list;
// a block that does not parse gives no elements (false).
bool ParseSpecialPages(const BYTE* block, size_t size, const SPValueMaps& maps, SPElementList& elements);

}  // namespace Kwpf
