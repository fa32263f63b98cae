// Feeds pre-configuration files (".cfg", written by a site's administrator tools) to the reader
// of their DEVMODE emulation section ("DME,1"), then uses the table as the driver does: the
// merge flags, the value maps of an application's collate, paper source and media numbers,
// the fields it keeps, and the bin list of the capabilities. Every value the table maps is one
// of its records or the item's default, and the bin list holds only mapped records.
//
// Input: the first 16 bytes are an application's public DEVMODE values (fields, collate, paper
// source, media type, a Windows value to map); the rest is the .cfg file.
#include <kwplat/control.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzprinter.h"
#include "settings/dmemulation.h"

namespace {

const char16_t kCfgPath[] = u"C:\\fuzz\\dme.cfg";
long g_round = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("dmemulation");
    KwFuzz::MakeFolderOf(kCfgPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16) return 0;
    uint32_t fields = 0;
    int16_t collate = 0, source = 0;
    uint32_t media = 0;
    int32_t windowsValue = 0;
    std::memcpy(&fields, data, 4);
    std::memcpy(&collate, data + 4, 2);
    std::memcpy(&source, data + 6, 2);
    std::memcpy(&media, data + 8, 4);
    std::memcpy(&windowsValue, data + 12, 4);
    // A time of its own for every input: a reader keeps what it parsed of an unchanged file.
    KwFuzz::WriteInputFile(KwPlat::MapPath(kCfgPath), data + 16, size - 16, ++g_round);
    Kwpf::DevmodeEmulationTable* table = Kwpf::LoadDevmodeEmulationTable(kCfgPath);
    if (!table) return 0;
    for (int index = 0; index <= Kwpf::kDmeItemCount; ++index) {
        WORD merge = 0;
        Kwpf::GetDmeMergeFlag(table, index, &merge);
    }
    for (WORD i = 0; i < table->itemCount && table->items; ++i) {
        const Kwpf::DmeItem& item = table->items[i];
        int32_t driverValue = 0;
        if (Kwpf::MapDmeValue(&item, windowsValue, &driverValue) == 1 && item.recordCount > 0) {
            // A record's driver value, the item's default, or the value itself when there is none.
            bool found = driverValue == windowsValue || driverValue == static_cast<int32_t>(item.defaultValue);
            for (WORD r = 0; r < item.recordCount && !found; ++r) found = item.records[r].driverValue == driverValue;
            if (!found) std::abort();  // a value no record gives
        }
    }
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmFields = fields;
    devmode.dmCollate = collate;
    devmode.dmDefaultSource = source;
    devmode.dmMediaType = media;
    Kwpf::ApplyDmeValueMaps(table, &devmode);
    DWORD newFields = 0;
    Kwpf::ComputeDmeFields(table, fields, collate, &newFields);
    DWORD count = 0;
    int32_t* pairs = nullptr;
    const Kwpf::DmeItem* bin = table->items && table->itemCount > Kwpf::kDmeBin ? &table->items[Kwpf::kDmeBin] : nullptr;
    if (bin && Kwpf::GetDmeItemList(table, bin, &count, &pairs) >= 0) {
        for (DWORD i = 0; pairs && i < count; ++i) {
            if (pairs[2 * i] == pairs[2 * i + 1]) std::abort();  // an unmapped record listed
        }
        Kwpf::FreeDmeItemList(pairs);
    }
    Kwpf::FreeDevmodeEmulationTable(table);
    return 0;
}
