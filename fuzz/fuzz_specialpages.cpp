// Feeds "SpecialPagesSummary" blocks from the outside (a document's settings, the job's data) to
// the record parser and the element reader: nothing may be read past the block, a parse either
// gives a record table that ends in its end record or nothing at all, and what was read writes
// back into a block of the fixed size.
//
// Input: the block itself.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "specialpages/sprecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exactly sized copy, so that a read past the end is caught.
    std::unique_ptr<BYTE[]> block(new BYTE[size ? size : 1]);
    if (size) {
        std::memcpy(block.get(), data, size);
    }
    Kwpf::SPRecordTable table;
    const DWORD count = table.Parse(block.get(), size);
    if (count == 0 && table.records.size() > 1) {
        __builtin_trap();
    }
    if (count != 0 && (table.records.size() != count + 1 || table.records.back().kind != 0)) {
        __builtin_trap();
    }
    // Numbers map to a few names so that the readers build real elements.
    Kwpf::SPValueMaps maps;
    maps.paperSize[9] = "A4";
    maps.paperColor[1] = "White";
    maps.tray[1] = "On";
    maps.units[1] = "Millimeter";
    Kwpf::SPElementList elements;
    if (Kwpf::ParseSpecialPages(block.get(), size, maps, elements)) {
        if (size > 4 && elements.size() != count) {
            __builtin_trap();
        }
        std::vector<BYTE> out;
        if (elements.size() <= 250 && !Kwpf::SerializeSpecialPages(elements, maps, out)) {
            __builtin_trap();
        }
    }
    return 0;
}
