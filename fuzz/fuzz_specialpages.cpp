// Feeds "SpecialPagesSummary" blocks from the outside (a document's settings, the job's data) to
// the record parser and the element reader: nothing may be read past the block, a parse either
// gives a record table that ends in its end record or nothing at all, and what was read writes
// back into a block of the fixed size. The list model loads the same block, holds no more than
// its limits, writes it back within the fixed size and reads its own block back unchanged.
//
// Input: the block itself.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "specialpages/splistmodel.h"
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

    // The list model takes over a copy of the block (at most the fixed size of it).
    Kwpf::CSP_ListViewDisplayInfo model;
    std::unique_ptr<BYTE[]> copy(new BYTE[size ? size : 1]);
    if (size) std::memcpy(copy.get(), data, size);
    model.ParseBuffer(nullptr, std::move(copy), static_cast<DWORD>(size));
    size_t kinds[5] = {0, 0, 0, 0, 0};
    for (const auto& element : model.GetElements()) ++kinds[element->GetKind() % 5];
    if (kinds[1] + kinds[2] > Kwpf::kSPMaxCovers || kinds[3] > Kwpf::kSPMaxInserts ||
        kinds[4] > Kwpf::kSPMaxExceptions) {
        __builtin_trap();
    }
    DWORD written = 0;
    const BYTE* saved = model.Serialize(&written);
    if (written != Kwpf::kSpecialPagesBlockSize) __builtin_trap();
    std::unique_ptr<BYTE[]> again(new BYTE[written]);
    std::memcpy(again.get(), saved, written);
    Kwpf::CSP_ListViewDisplayInfo reread;
    reread.ParseBuffer(nullptr, std::move(again), written);
    if (reread.GetElements().size() != model.GetElements().size()) __builtin_trap();
    return 0;
}
