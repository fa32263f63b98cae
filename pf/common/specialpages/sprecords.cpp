/*
 * Converts a list of special-page elements to the fixed-size byte block and back. Option names and
 * the one- or two-byte numbers in the records are translated through the SPValueMaps, so Fill has
 * to run before either direction. Writing goes straight from the elements' virtual getters into
 * the bytes. Reading takes two passes: SPRecordTable::Parse first checks the whole block and
 * copies it into plain records, then the Read functions turn the record under the shared cursor
 * into an element and move on. No element is built from a block that fails the check.
 */
#include "specialpages/sprecords.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "model/datamgr.h"

namespace Kwpf {

namespace {

// The result is unsigned; callers that need a signed field cast it to SHORT, so bytes 0x00 0xFF
// read as 65280 and become paper size -256.
WORD Get16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Stores only the low 16 bits, low byte first: 2100 becomes the bytes 52 and 8, while 70000 would
// come back as 4464. Pages, quantities and custom sizes therefore survive a round trip only from 0
// to 65535.
void Put16(BYTE* p, int value) {
    p[0] = static_cast<BYTE>(value & 0xFF);
    p[1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

// "*Value:" text as a signed decimal number: leading blanks and a sign allowed, stops at the
// first other character, 0 without digits.
long ValueNumber(const std::string& text) {
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    // long has 32 bits on Windows, so the value is clamped before the cast; otherwise a huge
    // number would wrap to an unrelated one.
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<long>(value);
}

// Adds one feature's options to a map, keyed by the first "*Value:" entry of each. The number is
// cut to the key type, so 300 lands at 44 in a BYTE map. When two options share a number the later
// one replaces the earlier, whose name can then no longer be found by SPNumberOf.
template <class Key>
void FillMap(std::map<Key, std::string>& map, IDataMgr* dataMgr, const char* feature) {
    std::vector<std::string> options;
    // A feature that cannot be enumerated leaves the map as it was, so a description without it
    // still gets the other features' options.
    if (FAILED(dataMgr->EnumOptions(feature, options, 0))) {
        return;
    }
    for (const std::string& option : options) {
        std::vector<std::string> values;
        if (dataMgr->GetOptionAttributeList(feature, option, "*Value:", values) < 0 || values.empty()) {
            // An option without a value gets no entry, and SPNumberOf then writes it as 0.
            continue;
        }
        map[static_cast<Key>(ValueNumber(values.front()))] = option;
    }
}

// The size of a record of the kind (kinds 1 to 4).
BYTE KindSize(BYTE kind) {
    // SerializeSpecialPages chooses its sizes by the same rule; a changed record size has to agree
    // in both, in the offsets of Parse and in the record writer.
    if (kind == SP_KIND_INSERT) return kSPInsertRecordSize;
    if (kind == SP_KIND_EXCEPTION) return kSPExceptionRecordSize;
    return kSPCoverRecordSize;
}

}  // namespace

// Several maps are fed by two features. The second is read after the first, so its option wins
// where both use the same number.
void SPValueMaps::Fill(IDataMgr* dataMgr) {
    if (!dataMgr) return;
    FillMap(coverOptions, dataMgr, "CoverOptions");
    FillMap(paperSize, dataMgr, "SPPaperSize");
    FillMap(paperSize, dataMgr, "SPPaperSize2nd");
    FillMap(paperColor, dataMgr, "SPPaperColor");
    FillMap(paperColor, dataMgr, "SPPaperColor2nd");
    FillMap(paperType, dataMgr, "SPPaperType");
    FillMap(paperType, dataMgr, "SPPaperType2nd");
    FillMap(printingOptions, dataMgr, "CoverPrintingOptions");
    FillMap(printingOptions, dataMgr, "BackCoverPrintingOptions");
    FillMap(insertOptions, dataMgr, "InsertOptions");
    FillMap(duplex, dataMgr, "ExceptionDuplex");
    FillMap(tray, dataMgr, "SPTray8Inserter");
    FillMap(tray, dataMgr, "SPTray8Inserter2nd");
    FillMap(units, dataMgr, "Units");
}

// ---- parse ----

DWORD SPRecordTable::Parse(const BYTE* block, size_t size) {
    // Leaves no records at all, not even an end record. ParseSpecialPages relies on this to tell a
    // damaged block from a valid empty list, since Parse returns 0 for both.
    auto fail = [this]() -> DWORD {
        records.clear();
        cursor = 0;
        return 0;
    };
    records.clear();
    cursor = 0;
    if (!block || size < 4) {
        return fail();
    }
    // The top byte is widened to DWORD before the shift, because shifting a value of 128 or more
    // by 24 as an int would run into the sign bit.
    const DWORD claimed = static_cast<DWORD>(block[0] | (block[1] << 8) | (block[2] << 16)) |
                          (static_cast<DWORD>(block[3]) << 24);
    size_t pos = 4;
    DWORD parsed = 0;
    // The slots follow the order of kindIndex below; front and back covers share slot 0.
    static constexpr size_t kKindLimits[3] = {kSPMaxCovers, kSPMaxInserts, kSPMaxExceptions};
    size_t kindCounts[3] = {0, 0, 0};  // covers, inserts, exceptions
    for (;;) {
        if (pos >= size) {
            // Also reached when the last record ends exactly at the block's end, because the end
            // marker needs a byte of its own.
            return fail();  // no end marker
        }
        const BYTE* r = block + pos;
        SPRecord record;
        record.kind = r[0];
        // Each case compares this with its full record size before reading at fixed offsets, which
        // also covers the length byte read after the switch.
        const size_t left = size - pos;
        switch (record.kind) {
            case 0:
                // A header that promises more records than the block holds is damaged as a whole.
                if (claimed > parsed) {
                    return fail();
                }
                // The end record is stored too, so an empty list yields one record rather than
                // none. A header that claims fewer records than were found is accepted: with a
                // claim of 1 and two records, the result is 2.
                records.push_back(record);
                cursor = 0;
                return parsed;
            case SP_KIND_FRONT_COVER:
            case SP_KIND_BACK_COVER:
                if (left < kSPCoverRecordSize) return fail();
                record.coverOptions = r[2];
                // Paper size is the one signed field, matching the SHORT key of its map.
                record.paperSize = static_cast<SHORT>(Get16(r + 3));
                record.paperColor = r[5];
                record.paperType = r[6];
                record.printingOptions = r[7];
                record.tray = r[8];
                record.units = r[9];
                record.customLength = Get16(r + 10);
                record.customWidth = Get16(r + 12);
                break;
            case SP_KIND_INSERT:
                if (left < kSPInsertRecordSize) return fail();
                record.insertOptions = r[2];
                record.paperSize = static_cast<SHORT>(Get16(r + 3));
                record.paperColor = r[5];
                record.paperType = r[6];
                record.tray = r[7];
                record.units = r[8];
                record.quantity = Get16(r + 9);
                record.page = Get16(r + 11);
                record.customLength = Get16(r + 13);
                record.customWidth = Get16(r + 15);
                break;
            case SP_KIND_EXCEPTION:
                if (left < kSPExceptionRecordSize) return fail();
                record.paperSize = static_cast<SHORT>(Get16(r + 2));
                record.paperColor = r[4];
                record.paperType = r[5];
                record.duplex = r[6];
                record.units = r[7];
                record.firstPage = Get16(r + 8);
                record.lastPage = Get16(r + 10);
                record.customLength = Get16(r + 12);
                record.customWidth = Get16(r + 14);
                // 256 lies outside the one-byte range of stored tray numbers, so it cannot be
                // mistaken for one. This is why the field is a WORD.
                record.tray = kSPExceptionTray;
                break;
            default:
                // An unknown kind is not skipped by its length byte; the whole block is refused.
                return fail();
        }
        // A length below the kind's size would read the next record from inside this one (a
        // length of 0 for ever); the writer never makes one, so the block is damaged.
        const BYTE length = r[1];
        if (length < KindSize(record.kind)) {
            return fail();
        }
        // No list holds more than its limits; a block that claims more is not one we wrote, and
        // reading it would give a list that no longer fits the block when written back.
        const size_t kindIndex = record.kind == SP_KIND_INSERT ? 1 : record.kind == SP_KIND_EXCEPTION ? 2 : 0;
        if (++kindCounts[kindIndex] > kKindLimits[kindIndex]) {
            return fail();
        }
        records.push_back(record);
        // Steps by the stored length, not the kind's size, so extra bytes at the end of a longer
        // record are passed over: a cover with length 20 is read from its first 14 bytes and the
        // next record starts 6 bytes later.
        pos += length;
        if (pos > size) {
            return fail();
        }
        ++parsed;
    }
}

// The pointer goes into the records vector, so it holds only until the next Parse. Advance does
// not invalidate it.
const SPRecord* SPRecordTable::Current() const {
    if (cursor >= records.size() || records[cursor].kind == 0) {
        return nullptr;
    }
    return &records[cursor];
}

// Stops at the vector's size, so extra calls at the end are harmless and Current keeps returning
// nullptr.
void SPRecordTable::Advance() {
    if (cursor < records.size()) ++cursor;
}

// ---- write ----

size_t WriteCoverRecord(BYTE* at, const CSPElement& cover, const SPValueMaps& maps) {
    // Every kind other than the front cover is written as a back cover, in line with
    // SerializeSpecialPages, which sends here whatever is neither insert nor exception.
    at[0] = static_cast<BYTE>(cover.GetKind() == SP_KIND_FRONT_COVER ? SP_KIND_FRONT_COVER : SP_KIND_BACK_COVER);
    at[1] = kSPCoverRecordSize;
    at[2] = SPNumberOf(maps.coverOptions, cover.GetCoverOptions());
    Put16(at + 3, SPNumberOf(maps.paperSize, cover.GetPaperSize()));
    at[5] = SPNumberOf(maps.paperColor, cover.GetPaperColor());
    at[6] = SPNumberOf(maps.paperType, cover.GetPaperType());
    at[7] = SPNumberOf(maps.printingOptions, cover.GetPrintingOptions());
    at[8] = SPNumberOf(maps.tray, cover.GetTray());
    at[9] = SPNumberOf(maps.units, cover.GetUnits());
    Put16(at + 10, cover.GetCustomLength());
    Put16(at + 12, cover.GetCustomWidth());
    return kSPCoverRecordSize;
}

// Offsets up to the paper type match the cover record, but an insert has no printing options, so
// tray and units sit one byte earlier. The offsets must stay equal to those in Parse.
size_t WriteInsertRecord(BYTE* at, const CSPElement& insert, const SPValueMaps& maps) {
    at[0] = SP_KIND_INSERT;
    at[1] = kSPInsertRecordSize;
    at[2] = SPNumberOf(maps.insertOptions, insert.GetInsertOptions());
    Put16(at + 3, SPNumberOf(maps.paperSize, insert.GetPaperSize()));
    at[5] = SPNumberOf(maps.paperColor, insert.GetPaperColor());
    at[6] = SPNumberOf(maps.paperType, insert.GetPaperType());
    at[7] = SPNumberOf(maps.tray, insert.GetTray());
    at[8] = SPNumberOf(maps.units, insert.GetUnits());
    Put16(at + 9, insert.GetQuantity());
    Put16(at + 11, insert.GetInsertPage());
    Put16(at + 13, insert.GetCustomLength());
    Put16(at + 15, insert.GetCustomWidth());
    return kSPInsertRecordSize;
}

// There is no leading options byte, so the paper size starts at 2 instead of 3. No tray is
// written; Parse fills in kSPExceptionTray on reading.
size_t WriteExceptionRecord(BYTE* at, const CSPElement& exception, const SPValueMaps& maps) {
    at[0] = SP_KIND_EXCEPTION;
    at[1] = kSPExceptionRecordSize;
    Put16(at + 2, SPNumberOf(maps.paperSize, exception.GetPaperSize()));
    at[4] = SPNumberOf(maps.paperColor, exception.GetPaperColor());
    at[5] = SPNumberOf(maps.paperType, exception.GetPaperType());
    at[6] = SPNumberOf(maps.duplex, exception.GetExceptionDuplex());
    at[7] = SPNumberOf(maps.units, exception.GetUnits());
    Put16(at + 8, exception.GetFirstPage());
    Put16(at + 10, exception.GetLastPage());
    Put16(at + 12, exception.GetCustomLength());
    Put16(at + 14, exception.GetCustomWidth());
    return kSPExceptionRecordSize;
}

bool SerializeSpecialPages(const SPElementList& elements, const SPValueMaps& maps, std::vector<BYTE>& block) {
    // Zeroing first gives every unused byte after the end marker a defined value.
    block.assign(kSpecialPagesBlockSize, 0);
    const DWORD count = static_cast<DWORD>(elements.size());
    block[0] = static_cast<BYTE>(count);
    block[1] = static_cast<BYTE>(count >> 8);
    block[2] = static_cast<BYTE>(count >> 16);
    block[3] = static_cast<BYTE>(count >> 24);
    size_t pos = 4;
    for (const auto& element : elements) {
        if (!element) continue;
        const SPKind kind = element->GetKind();
        const size_t need = kind == SP_KIND_INSERT      ? kSPInsertRecordSize
                            : kind == SP_KIND_EXCEPTION ? kSPExceptionRecordSize
                                                        : kSPCoverRecordSize;
        // The extra 1 keeps room for the end marker. In a full list of 2 covers, 250 inserts and
        // 250 exceptions, a final exception starts at 8266, and 8266 + 16 + 1 = 8283 just fits.
        if (pos + need + 1 > block.size()) {
            // Drops the records already written. The zeroed block reads back as an empty list, so
            // only the return value tells this case from a list without elements.
            block.assign(kSpecialPagesBlockSize, 0);
            return false;
        }
        if (kind == SP_KIND_INSERT) {
            pos += WriteInsertRecord(block.data() + pos, *element, maps);
        } else if (kind == SP_KIND_EXCEPTION) {
            pos += WriteExceptionRecord(block.data() + pos, *element, maps);
        } else {
            pos += WriteCoverRecord(block.data() + pos, *element, maps);
        }
    }
    block[pos] = 0;  // end marker
    return true;
}

// ---- read ----

bool ReadCoverRecord(SPRecordTable& table, const SPValueMaps& maps, SPElementList& elements) {
    // The Read functions do not check the record's kind; the caller has to choose the right one,
    // as ParseSpecialPages does.
    const SPRecord* r = table.Current();
    if (!r) return false;
    // The tray is cast because SPNameOf needs the number in the map's own key type. Nothing is
    // lost, since Parse took a cover's tray from a single byte. The kind is passed on, so one
    // reader serves front and back covers.
    elements.push_back(std::make_unique<CSP_CoverElement>(
        SPNameOf(maps.coverOptions, r->coverOptions), SPNameOf(maps.paperSize, r->paperSize),
        SPNameOf(maps.paperColor, r->paperColor), SPNameOf(maps.paperType, r->paperType),
        SPNameOf(maps.printingOptions, r->printingOptions), SPNameOf(maps.tray, static_cast<BYTE>(r->tray)),
        SPNameOf(maps.units, r->units), r->customLength, r->customWidth, r->kind, SP_SELECT_NONE));
    // Comes after the element is built, so a record is passed only once its element is in the
    // list.
    table.Advance();
    return true;
}

bool ReadInsertRecord(SPRecordTable& table, const SPValueMaps& maps, SPElementList& elements) {
    const SPRecord* r = table.Current();
    if (!r) return false;
    elements.push_back(std::make_unique<CSP_InsertElement>(
        SPNameOf(maps.insertOptions, r->insertOptions), SPNameOf(maps.paperSize, r->paperSize),
        SPNameOf(maps.paperColor, r->paperColor), SPNameOf(maps.paperType, r->paperType),
        SPNameOf(maps.tray, static_cast<BYTE>(r->tray)), SPNameOf(maps.units, r->units), r->quantity, r->page,
        r->customLength, r->customWidth, SP_SELECT_NONE));
    table.Advance();
    return true;
}

bool ReadExceptionRecord(SPRecordTable& table, const SPValueMaps& maps, SPElementList& elements) {
    const SPRecord* r = table.Current();
    if (!r) return false;
    // The record's tray marker is not handed over, as the exception element takes no tray.
    elements.push_back(std::make_unique<CSP_ExceptionElement>(
        SPNameOf(maps.paperSize, r->paperSize), SPNameOf(maps.paperColor, r->paperColor),
        SPNameOf(maps.paperType, r->paperType), SPNameOf(maps.units, r->units), r->customLength, r->customWidth,
        SPNameOf(maps.duplex, r->duplex), r->firstPage, r->lastPage, SP_SELECT_NONE));
    table.Advance();
    return true;
}

bool ParseSpecialPages(const BYTE* block, size_t size, const SPValueMaps& maps, SPElementList& elements) {
    // Cleared before any check, so the caller's former elements are gone even when the result is
    // false.
    elements.clear();
    if (size <= 4) {
        return true;  // the empty list
    }
    SPRecordTable table;
    table.count = table.Parse(block, size);
    // Tests the records and not the count, because a valid empty list also has count 0 but still
    // holds its end record.
    if (table.records.empty()) {
        return false;
    }
    // Each successful read advances the cursor by one record, which brings the loop to the end
    // record.
    for (;;) {
        const SPRecord* r = table.Current();
        if (!r) break;
        bool read = false;
        if (r->kind == SP_KIND_FRONT_COVER || r->kind == SP_KIND_BACK_COVER) {
            read = ReadCoverRecord(table, maps, elements);
        } else if (r->kind == SP_KIND_INSERT) {
            read = ReadInsertRecord(table, maps, elements);
        } else if (r->kind == SP_KIND_EXCEPTION) {
            read = ReadExceptionRecord(table, maps, elements);
        }
        if (!read) break;
    }
    return true;
}

}  // namespace Kwpf
