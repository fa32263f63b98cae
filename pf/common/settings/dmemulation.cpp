/*
 * Reads the "DME,1" section of a profile file into a table of items and uses it to translate
 * DEVMODE values and field bits. Loading works in layers, later ones over earlier ones: the
 * defaults of kShapes, the keys of an item, its built-in map if asked for, then its single value
 * lines. MapDmeValue does the lookup for ApplyDmeValueMaps, which changes values, and for
 * ComputeDmeFields, which works out the field bits. The table is C heap memory, since records grow
 * by realloc; the caller of the load owns it and must pass it to FreeDevmodeEmulationTable.
 */
#include "settings/dmemulation.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/files.h"
#include "base/strutil.h"

namespace Kwpf {

namespace {

// Marks a word that the item does not have; its key in the file is ignored because keyMask lacks
// the bit.
constexpr WORD kUnused = 0xFFFF;
constexpr WORD kKeyMerge = 1;
constexpr WORD kKeyMode = 2;
constexpr WORD kKeyDefault = 4;
constexpr WORD kKeyWindowsValue = 8;

struct NamedValue {
    const char* name;
    int32_t value;
};

// The values are the DM_ bits of dmFields in decimal, for example 32768 for DM_COLLATE;
// ComputeDmeFields uses them directly as masks.
constexpr NamedValue kFieldNames[] = {
    {"ORIENTATION", 1},        {"PAPERSIZE", 2},         {"PAPERLENGTH", 4},     {"PAPERWIDTH", 8},
    {"SCALE", 16},             {"COPIES", 256},          {"DEFAULTSOURCE", 512}, {"PRINTQUALITY", 1024},
    {"COLOR", 2048},           {"DUPLEX", 4096},         {"YRESOLUTION", 8192},  {"TTOPTION", 16384},
    {"COLLATE", 32768},        {"FORMNAME", 65536},      {"ICMMETHOD", 8388608}, {"ICMINTENT", 16777216},
    {"MEDIATYPE", 33554432},   {"DITHERTYPE", 67108864}};
constexpr NamedValue kCollateNames[] = {{"COLLATE_TRUE", 1}, {"COLLATE_FALSE", 0}};
constexpr NamedValue kBinNames[] = {
    {"AUTO", 7},          {"TRAY1", 1},           {"TRAY2", 3},           {"TRAY3", 2},
    {"TRAY4", 257},       {"PRINTER", 259},       {"MANUAL", 4},          {"MANUAL_CONFIRM", 260},
    {"LARGECAPACITY", 11}, {"LARGECAPACITY2", 268}, {"TRAY3_LARGE", 261},   {"TRAY4_LARGE", 262},
    {"INTERPORSER", 264}, {"TRAY2-1", 265},       {"TRAY2-2", 266},       {"TRAY2-3", 267},
    {"TRAY1_LCASSETTE", 269}, {"TRAY2_LCASSETTE", 270}, {"TRAY1_LARGE", 272}, {"TRAY2_LARGE", 271}};
constexpr NamedValue kMediaNames[] = {
    {"PAPER_NORMAL", 513},  {"PAPER_THICK", 514},   {"PAPER_SUPERTHICK", 515},
    {"PAPER_OHP", 516},     {"PAPER_DEFINE1", 526}, {"PAPER_DEFINE2", 527},
    {"PAPER_DEFINE3", 528}, {"PAPER_DEFINE4", 529}, {"PAPER_DEFINE5", 530}};

// Built-in maps, as pairs (driver value, Windows value).
constexpr int32_t kBuiltInBins[][2] = {
    {7, 7},     {1, 14},    {1, 8},     {1, 9},     {3, 3},     {2, 2},     {257, 257}, {259, 259}, {4, 4},
    {4, 5},     {4, 6},     {4, 11},    {4, 10},    {260, 260}, {11, 11},   {268, 268}, {261, 261}, {262, 262},
    {264, 264}, {265, 265}, {266, 266}, {267, 267}, {269, 269}, {270, 270}, {272, 272}, {271, 271}};
// Windows value 2 stands in two rows, and the lookup takes the first match, so it gives 515 and
// not 516.
constexpr int32_t kBuiltInMedia[][2] = {{513, 1},  {514, 3},  {515, 2},  {516, 2}, {526, 13},
                                        {527, 14}, {528, 15}, {529, 16}, {530, 17}};

// How a new item starts out and which lines of the section it accepts. The names are the accepted
// value words and, with recordsFromNames, also the source of the first records.
struct ItemShape {
    const char* name;
    WORD id;
    WORD keyMask;
    WORD merge;
    WORD defaultValue;
    WORD mode;
    WORD windowsValue;
    const NamedValue* names;
    size_t nameCount;
    bool recordsFromNames;  // one record per name; else the collate pair
};

// The order must follow the kDme item indexes, since the functions below use one index for this
// array and for table->items.
constexpr ItemShape kShapes[kDmeItemCount] = {
    {"fields", 6, 0, kUnused, kUnused, kUnused, kUnused, kFieldNames, std::size(kFieldNames), true},
    {"collate", 18, kKeyMerge | kKeyDefault, 1, 0, kUnused, kUnused, kCollateNames, std::size(kCollateNames), false},
    {"resolution", 14, kKeyMerge | kKeyMode | kKeyDefault, 1, 0, 0, kUnused, nullptr, 0, false},
    {"bin", 13, kKeyMerge | kKeyDefault | kKeyWindowsValue, 1, 0, kUnused, 0, kBinNames, std::size(kBinNames), true},
    {"media", 24, kKeyMerge | kKeyDefault | kKeyWindowsValue, 0, 0, kUnused, 0, kMediaNames, std::size(kMediaNames),
     true},
    {"color", 15, kKeyMode, kUnused, kUnused, 0, kUnused, nullptr, 0, false},
};

DmeValueRecord* AllocRecords(size_t count) {
    return static_cast<DmeValueRecord*>(std::calloc(count ? count : 1, sizeof(DmeValueRecord)));
}

// The item's records replaced by `count` pairs; false (records unchanged) when memory runs out.
bool SetRecords(DmeItem* item, const int32_t* pairs, size_t count) {
    // The new array is filled before the old one is freed, so on failure the item keeps a matching
    // array and count.
    DmeValueRecord* records = AllocRecords(count);
    if (!records) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const int32_t driver = pairs[2 * i];
        const int32_t windows = pairs[2 * i + 1];
        // The last member marks a pair that changes the value; MapDmeValue looks at those first.
        records[i] = {driver, windows, static_cast<BYTE>(driver != windows)};
    }
    std::free(item->records);
    item->records = records;
    item->recordCount = static_cast<WORD>(count);
    return true;
}

bool MakeItem(DmeItem* item, const ItemShape& shape) {
    item->itemId = shape.id;
    item->merge = shape.merge;
    item->defaultValue = shape.defaultValue;
    item->mode = shape.mode;
    item->windowsValue = shape.windowsValue;
    if (shape.recordsFromNames) {
        std::vector<int32_t> pairs(shape.nameCount * 2);
        for (size_t i = 0; i < shape.nameCount; ++i) {
            pairs[2 * i] = shape.names[i].value;
            // The fields start with every Windows value 0 (leave the bit); the others map each
            // value onto itself.
            pairs[2 * i + 1] = shape.names == kFieldNames ? 0 : shape.names[i].value;
        }
        return SetRecords(item, pairs.data(), shape.nameCount);
    }
    if (shape.names == kCollateNames) {
        static constexpr int32_t kCollatePairs[][2] = {{0, 0}, {1, 1}};
        return SetRecords(item, &kCollatePairs[0][0], 2);
    }
    // Resolution and color have no records: their array stays null with a count of 0.
    return true;
}

// Compares ASCII letters without case and without regard to the locale. The end of a shorter line
// counts as a mismatch, so nothing is read past its closing zero.
bool StartsWithNoCase(const char16_t* line, const std::string& key) {
    for (size_t i = 0; i < key.size(); ++i) {
        char16_t c = line[i];
        if (c == 0 || c > 0x7F) {
            return false;
        }
        char a = static_cast<char>(c);
        char b = key[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) {
            return false;
        }
    }
    return true;
}

size_t LineLength(const char16_t* line) {
    size_t n = 0;
    while (line[n]) {
        ++n;
    }
    return n;
}

// "0x"/"0X" and hexadecimal digits, or decimal digits only, within 32 bits.
bool ConvertValue(const char16_t* text, uint32_t* value) {
    std::string narrow;
    for (const char16_t* p = text; *p; ++p) {
        if (*p > 0x7F) {
            return false;
        }
        narrow.push_back(static_cast<char>(*p));
    }
    if (narrow.empty()) {
        return false;
    }
    return ParseUnsignedA(narrow.c_str(), value);
}

// Calls `take` with the value text of every line that counts for `key` ("item.word="), in file
// order.
template <class Take>
void ForEachLine(const char16_t* section, const std::string& key, Take take) {
    // The section is a run of zero-terminated lines closed by an empty one. A line must be longer
    // than the key, so "bin.default=" with nothing after it does not count.
    for (const char16_t* line = section; line && *line; line += LineLength(line) + 1) {
        if (LineLength(line) > key.size() && StartsWithNoCase(line, key)) {
            take(line + key.size());
        }
    }
}

// The value of the last line that counts for the key; false when there is none or it does not
// convert.
bool LastValue(const char16_t* section, const std::string& key, uint32_t* value) {
    const char16_t* last = nullptr;
    ForEachLine(section, key, [&](const char16_t* text) { last = text; });
    return last && ConvertValue(last, value);
}

// The equals sign belongs to the key, so "bin.TRAY1=" does not also match a line for TRAY1_LARGE.
std::string MakeKey(const char* item, const char* word) { return std::string(item) + "." + word + "="; }

bool SectionNamesContain(const std::u16string& fileName, DWORD chars, const char16_t* wanted) {
    // The two extra zeros end the list even if the call fills all the characters it was given.
    std::vector<char16_t> names(chars + 2, 0);
    GetPrivateProfileSectionNamesW(names.data(), chars, fileName.c_str());
    const std::string key = WStringToUtf8(wanted);
    for (const char16_t* name = names.data(); *name; name += LineLength(name) + 1) {
        if (LineLength(name) == key.size() && StartsWithNoCase(name, key)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ReadDmeItemKeys(DmeItem* item, int index, const char16_t* section) {
    if (!item || index < 0 || index >= kDmeItemCount || !section) {
        return;
    }
    const ItemShape& shape = kShapes[index];
    struct KeyWord {
        WORD bit;
        const char* word;
        WORD* target;
    };
    const KeyWord words[] = {{kKeyMerge, "merge", &item->merge},
                             {kKeyMode, "mode", &item->mode},
                             {kKeyDefault, "default", &item->defaultValue},
                             {kKeyWindowsValue, "WindowsValue", &item->windowsValue}};
    for (const KeyWord& word : words) {
        uint32_t value = 0;
        // Only the low 16 bits are kept, so 65537 becomes 1. A key that is missing or does not
        // convert leaves the default.
        if ((shape.keyMask & word.bit) && LastValue(section, MakeKey(shape.name, word.word), &value)) {
            *word.target = static_cast<WORD>(value);
            item->changed = 1;
        }
    }
}

void ReadDmeItemValues(DmeItem* item, int index, const char16_t* section) {
    if (!item || index < 0 || index >= kDmeItemCount || !section) {
        return;
    }
    const ItemShape& shape = kShapes[index];
    const bool appendLines = index == kDmeBin || index == kDmeMedia;
    for (size_t n = 0; n < shape.nameCount; ++n) {
        const NamedValue& name = shape.names[n];
        const std::string key = MakeKey(shape.name, name.name);
        if (!appendLines) {
            uint32_t value = 0;
            if (!LastValue(section, key, &value)) {
                continue;
            }
            item->changed = 1;
            // The record is found by its driver value. "collate.COLLATE_TRUE=0" together with
            // "collate.COLLATE_FALSE=1" turns the pairs into (0,1) and (1,0), so Windows value 0
            // then maps to 1.
            for (WORD r = 0; r < item->recordCount; ++r) {
                if (item->records[r].driverValue == name.value) {
                    item->records[r].windowsValue = static_cast<int32_t>(value);
                    break;
                }
            }
            continue;
        }
        // Here the record is found by its Windows value. With the default bin records
        // "bin.TRAY1=7" turns (7,7) into (1,7), while "bin.TRAY1=15" finds no record and appends
        // (1,15). Names are taken in table order, so for the same Windows value the later name
        // wins, whatever the order of the lines in the file.
        ForEachLine(section, key, [&](const char16_t* text) {
            uint32_t converted = 0;
            if (!ConvertValue(text, &converted)) {
                return;
            }
            const auto windows = static_cast<int32_t>(converted);
            const BYTE differ = static_cast<BYTE>(windows != name.value);
            for (WORD r = 0; r < item->recordCount; ++r) {
                if (item->records[r].windowsValue == windows) {
                    item->records[r].driverValue = name.value;
                    item->records[r].mapped = differ;
                    item->changed = 1;
                    return;
                }
            }
            // recordCount is a WORD, and one more record would wrap it to 0.
            if (item->recordCount == 0xFFFF) {
                return;
            }
            // A line that cannot be kept for want of memory is dropped.
            auto* grown = static_cast<DmeValueRecord*>(
                std::realloc(item->records, (static_cast<size_t>(item->recordCount) + 1) * sizeof(DmeValueRecord)));
            if (!grown) {
                return;
            }
            item->records = grown;
            item->records[item->recordCount++] = {name.value, windows, differ};
            item->changed = 1;
        });
    }
}

// Gives null for an empty name, a missing file, a directory or a lack of memory. A file without
// the section still gives a table: the defaults, with present 0.
DevmodeEmulationTable* LoadDevmodeEmulationTable(const std::u16string& fileName) {
    if (fileName.empty()) {
        return nullptr;
    }
    WIN32_FIND_DATAW data{};
    if (!FindFile(fileName.c_str(), &data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return nullptr;
    }
    auto* table = static_cast<DevmodeEmulationTable*>(std::calloc(1, sizeof(DevmodeEmulationTable)));
    if (!table) {
        return nullptr;
    }
    table->items = static_cast<DmeItem*>(std::calloc(kDmeItemCount, sizeof(DmeItem)));
    if (!table->items) {
        std::free(table);
        return nullptr;
    }
    table->itemCount = kDmeItemCount;
    for (int i = 0; i < kDmeItemCount; ++i) {
        if (!MakeItem(&table->items[i], kShapes[i])) {
            // Items not yet made have null records from calloc, so the half-filled table can be
            // freed as a whole.
            FreeDevmodeEmulationTable(table);
            return nullptr;
        }
    }

    // The name and section buffers hold twice the file's bytes plus 2 bytes.
    const uint64_t fileBytes = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // Above this size the file is not read and the defaults are returned; the limit also keeps the
    // cast to DWORD exact.
    if (fileBytes > 0x3FFFFFFF) {
        return table;
    }
    const DWORD chars = static_cast<DWORD>(fileBytes + 1);
    if (!SectionNamesContain(fileName, chars, u"DME,1")) {
        return table;
    }
    table->present = 1;
    std::vector<char16_t> section(chars + 2, 0);
    if (GetPrivateProfileSectionW(u"DME,1", section.data(), chars, fileName.c_str()) == 0) {
        return table;
    }
    for (int i = 0; i < kDmeItemCount; ++i) {
        DmeItem* item = &table->items[i];
        ReadDmeItemKeys(item, i, section.data());
        // The swap comes after the keys, which hold the request ("bin.WindowsValue=1"), and before
        // the value lines, which alter the built-in records. In the other order SetRecords would
        // throw those lines away.
        if (item->windowsValue == 1) {
            if (i == kDmeBin) {
                SetRecords(item, &kBuiltInBins[0][0], std::size(kBuiltInBins));
            } else if (i == kDmeMedia) {
                SetRecords(item, &kBuiltInMedia[0][0], std::size(kBuiltInMedia));
            }
        }
        ReadDmeItemValues(item, i, section.data());
    }
    uint32_t formDb = 0;
    if (LastValue(section.data(), "formdb.mode=", &formDb)) {
        table->formDbMode = static_cast<BYTE>(formDb & 0xFF);
    }
    return table;
}

void FreeDevmodeEmulationTable(DevmodeEmulationTable* table) {
    if (!table) {
        return;
    }
    if (table->items) {
        for (WORD i = 0; i < table->itemCount; ++i) {
            std::free(table->items[i].records);
        }
        std::free(table->items);
    }
    std::free(table);
}

int GetDmeMergeFlag(const DevmodeEmulationTable* table, int itemIndex, WORD* merge) {
    if (!table || !merge) {
        return -1;
    }
    // Items 1 to 4 have a merge word; for fields (0) and color (5) it is unused.
    if (itemIndex < 1 || itemIndex > 4 || itemIndex >= table->itemCount) {
        return -2;
    }
    *merge = table->items[itemIndex].merge;
    return 1;
}

// Looks through the records that change a value before those that keep it. The built-in bins hold
// 11 in both (4,11) and (11,11), and the answer is 4. Without a match a default other than 0 is
// the answer, else the value itself: 99 stays 99, or becomes 4 after "bin.default=4".
int MapDmeValue(const DmeItem* item, int32_t windowsValue, int32_t* driverValue) {
    if (!item || !driverValue || !item->records) {
        return -1;
    }
    for (WORD r = 0; r < item->recordCount; ++r) {
        if (item->records[r].mapped == 1 && item->records[r].windowsValue == windowsValue) {
            *driverValue = item->records[r].driverValue;
            return 1;
        }
    }
    for (WORD r = 0; r < item->recordCount; ++r) {
        if (item->records[r].windowsValue == windowsValue) {
            *driverValue = item->records[r].driverValue;
            return 1;
        }
    }
    *driverValue = item->defaultValue != 0 ? static_cast<int32_t>(item->defaultValue) : windowsValue;
    return 1;
}

// Changes the three values in place whatever dmFields says, and leaves dmFields alone; its new
// bits come from ComputeDmeFields.
int ApplyDmeValueMaps(const DevmodeEmulationTable* table, DEVMODEW* devmode) {
    if (!table || !devmode || table->itemCount < kDmeItemCount) {
        return -1;
    }
    int32_t value = 0;
    if (MapDmeValue(&table->items[kDmeCollate], devmode->dmCollate, &value) == 1) {
        devmode->dmCollate = static_cast<short>(value);
    }
    if (MapDmeValue(&table->items[kDmeBin], devmode->dmDefaultSource, &value) == 1) {
        devmode->dmDefaultSource = static_cast<short>(value);
    }
    if (MapDmeValue(&table->items[kDmeMedia], static_cast<int32_t>(devmode->dmMediaType), &value) == 1) {
        devmode->dmMediaType = static_cast<DWORD>(value);
    }
    return 1;
}

// The steps run in order and later ones override earlier ones: the field records, then collate,
// then resolution, bin and media. With the default table and fields 0x0001 the result is 0xA601:
// collate, both resolution bits and the default source are added, and the media bit is cleared.
int ComputeDmeFields(const DevmodeEmulationTable* table, DWORD fields, short collate, DWORD* newFields) {
    if (!table || !newFields || table->itemCount < kDmeItemCount) {
        return -1;
    }
    const DmeItem& fieldItem = table->items[kDmeFields];
    for (WORD r = 0; r < fieldItem.recordCount; ++r) {
        const auto bit = static_cast<DWORD>(fieldItem.records[r].driverValue);
        // "fields.DUPLEX=1" clears that bit and 2 sets it; other values, such as the starting 0,
        // leave it as the caller gave it.
        if (fieldItem.records[r].windowsValue == 1) {
            fields &= ~bit;
        } else if (fieldItem.records[r].windowsValue == 2) {
            fields |= bit;
        }
    }
    const WORD collateMerge = table->items[kDmeCollate].merge;
    if (collateMerge == 0) {
        fields &= ~static_cast<DWORD>(DM_COLLATE);
    } else if (collateMerge == 1) {
        fields |= DM_COLLATE;
    } else if (collateMerge == 2) {
        // For merge 2 the bit depends on the mapped value: with the default pairs, collate 0 sets
        // it and collate 1 clears it.
        int32_t mapped = -1;
        if (MapDmeValue(&table->items[kDmeCollate], collate, &mapped) == 1 && mapped == 0) {
            fields |= DM_COLLATE;
        } else {
            fields &= ~static_cast<DWORD>(DM_COLLATE);
        }
    }
    const struct {
        int index;
        DWORD bits;
    } others[] = {{kDmeResolution, DM_PRINTQUALITY | DM_YRESOLUTION},
                  {kDmeBin, DM_DEFAULTSOURCE},
                  {kDmeMedia, DM_MEDIATYPE}};
    for (const auto& other : others) {
        // A merge other than 1 clears the bits, even those that a fields line has just set.
        if (table->items[other.index].merge == 1) {
            fields |= other.bits;
        } else {
            fields &= ~other.bits;
        }
    }
    *newFields = fields;
    return 1;
}

// Copies the bin records that change a value into one flat array of (driver value, Windows value)
// pairs, which the caller releases with FreeDmeItemList. The built-in bins give 7 pairs, thus 14
// numbers. When there is no such record the result is still 1, with a count of 0 and null pairs.
int GetDmeItemList(const DevmodeEmulationTable* table, const DmeItem* item, DWORD* count, int32_t** pairs) {
    if (!table || !item || !count || !pairs || table->itemCount < kDmeItemCount) {
        return -1;
    }
    *count = 0;
    *pairs = nullptr;
    const DmeItem& bin = table->items[kDmeBin];
    DWORD mapped = 0;
    for (WORD r = 0; r < bin.recordCount; ++r) {
        mapped += bin.records[r].mapped ? 1 : 0;
    }
    if (mapped == 0) {
        return 1;
    }
    auto* list = static_cast<int32_t*>(std::calloc(static_cast<size_t>(mapped) * 2, sizeof(int32_t)));
    if (!list) {
        return -3;
    }
    DWORD at = 0;
    for (WORD r = 0; r < bin.recordCount; ++r) {
        if (bin.records[r].mapped) {
            list[2 * at] = bin.records[r].driverValue;
            list[2 * at + 1] = bin.records[r].windowsValue;
            ++at;
        }
    }
    *count = mapped;
    *pairs = list;
    return 1;
}

void FreeDmeItemList(int32_t* pairs) { std::free(pairs); }

namespace {
DevmodeEmulationTable* LoadEntry(const std::u16string& path) { return LoadDevmodeEmulationTable(path); }
void ReleaseEntry(DevmodeEmulationTable* table) { FreeDevmodeEmulationTable(table); }
BYTE FormDbEntry(const DevmodeEmulationTable* table) { return table ? table->formDbMode : 0; }
}  // namespace

// A table from the load entry belongs to the caller until it goes to the release entry.
DevmodeEmulationEntries DevmodeEmulationTableEntries() { return {&LoadEntry, &ReleaseEntry, &FormDbEntry}; }

}  // namespace Kwpf
