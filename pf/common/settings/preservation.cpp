/*
 * Keeps the values of driver features in slots of one flat byte area and moves them, as text,
 * between that area and their stores. Bind takes a layout from the printer's cache or builds it
 * from the description, and turns its entries into value objects that a sorted table with a hash
 * index finds by name. After AttachBuffer has supplied the area, GetValue loads a value on first
 * use through LoadValue, and Save passes the values on to SaveValue; neither reaches a store in
 * this class, which offers helpers for the user's registry key, the printer's data and a
 * document-properties file. A new Bind or Release destroys the value objects, so pointers from
 * FindFeatureValue must not be kept across them.
 */
#include "settings/preservation.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <kwplat/files.h>

#include "base/files.h"
#include "base/printerdata.h"
#include "base/scramble.h"
#include "base/strutil.h"
#include "description/attributecache.h"
#include "description/ddattribute.h"
#include "settings/userregistry.h"

namespace Kwpf {

namespace {

// The rows stand in the order of the store kind numbers, which also index the two name tables
// below, so the three tables have to change together.
const StoreKindWords kStoreKindWords[kStoreKindCount] = {
    {"OEMDM_MUST", nullptr, nullptr},
    {"PRINTERDATA", nullptr, nullptr},
    {"EXTERNAL", "DOC_PROPERTY", nullptr},
    {"EXTERNAL", "PRINTER_PROPERTY", nullptr},
    {"EXTERNAL", "POPUP", nullptr},
    {"OEMDM", nullptr, nullptr},
    {"TEMPORARY", nullptr, nullptr},
    {"EXTERNAL_PRINTERDATA", nullptr, "DEVICE_OPTIONS"},
    {"EXTERNAL_PRINTERDATA", nullptr, "DEVICE_COMMUNICATION"},
};

// Layout cache values by store kind: the current name and, where an older driver used another
// one, the older name.
const char16_t* const kLayoutCacheNameEx[kStoreKindCount] = {
    u"FeatureDataCache_Devmode",
    u"FeatureDataCache_PrinterData_Ex",
    u"FeatureDataCache_UserInfoDocProp",
    u"FeatureDataCache_UserInfoPrnProp",
    u"FeatureDataCache_UserInfoPopUp",
    u"FeatureDataCache_NonDev",
    u"FeatureDataCache_Temp",
    u"FeatureDataCache_UserDeviceOptions_Ex",
    u"FeatureDataCache_UserDeviceCommunication_Ex",
};
const char16_t* const kLayoutCacheNameOld[kStoreKindCount] = {
    nullptr,
    u"FeatureDataCache_PrinterData",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    u"FeatureDataCache_UserDeviceOptions",
    u"FeatureDataCache_UserDeviceCommunication",
};

// Two null words are equal and null never equals a text, so a caller passes null for each word its
// kind does not use. "EXTERNAL" with a null feature type therefore matches no row.
bool SameWord(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}

int StoreKindOfWords(const char* oemDataType, const char* featureType, const char* featureProperty) {
    for (int kind = 0; kind < kStoreKindCount; ++kind) {
        const StoreKindWords& row = kStoreKindWords[kind];
        if (SameWord(row.oemDataType, oemDataType) && SameWord(row.featureType, featureType) &&
            SameWord(row.featureProperty, featureProperty)) {
            return kind;
        }
    }
    return -1;
}

struct TypeRow {
    const char* name;
    BYTE code;
    BYTE unitSize;
};
// The last number is the bytes per unit, so a STR of 32 units takes 64 bytes. BIT has 0 and takes
// no room: the entry placed after it gets the same offset.
const TypeRow kTypes[] = {
    {"CHAR", kTypeChar, 1},   {"SHORT", kTypeShort, 2}, {"LONG", kTypeLong, 4},   {"FLOAT", kTypeFloat, 4},
    {"DOUBLE", kTypeDouble, 8}, {"BOOL", kTypeBool, 1}, {"BIT", kTypeBit, 0},     {"BYTE", kTypeByte, 1},
    {"WORD", kTypeWord, 2},   {"DWORD", kTypeDword, 4}, {"STR", kTypeStr, 2},
};

// The layout entries of a stored layout value (header form only); false when it is not one.
bool ParseHeaderLayout(const BYTE* data, DWORD size, std::vector<LayoutEntry>& entries) {
    if (data == nullptr || size < 8) return false;
    DWORD first = 0;
    WORD version = 0;
    std::memcpy(&first, data, 4);
    std::memcpy(&version, data + 4, 2);
    // The header gives its own length, so records are found behind a longer header too. At least 8
    // and at most the whole size are accepted, which keeps the subtraction below from wrapping.
    DWORD headerLength = data[6];
    if (first != 0 || version != 1 || headerLength < 8 || headerLength > size) return false;
    // Bytes behind the last whole record are ignored.
    DWORD count = (size - headerLength) / sizeof(LayoutEntry);
    entries.resize(count);
    if (count) std::memcpy(entries.data(), data + headerLength, count * sizeof(LayoutEntry));
    return true;
}

// The end of the farthest slot: the data size a layout describes. Taking the farthest rather
// than the last entry keeps every slot inside the area even when stored entries are not in
// offset order.
DWORD LayoutEnd(const std::vector<LayoutEntry>& entries) {
    DWORD end = 0;
    // Slots of 4 bytes at offset 0 and of 4 units of 2 bytes at offset 10 give max(4, 18) = 18.
    // The sum is made in 32 bits, since an offset near 65535 plus its slot would wrap in 16.
    for (const LayoutEntry& e : entries) end = std::max(end, DWORD(e.offset) + DWORD(e.count) * e.unitSize);
    return end;
}

// One setting for the whole process, not for each store. CollectFeatures reads it to choose the
// keyword map, so it has to be set before a layout is built.
bool gStoresPostScriptCore = false;

// Eight bytes in memory order as a big-endian number: the first byte is the highest.
uint64_t BigEndianWord(const unsigned char* bytes) {
    // Comparing two such numbers orders names as comparing their bytes would: "AB" padded with
    // zeros gives 0x4142000000000000, which is below the 0x4200000000000000 of "B".
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// Shorter names are filled up with zero bytes. Names longer than sixteen bytes share a key when
// they start alike, so equal keys alone do not prove equal names.
NameKeyValue NameKey(std::string_view name) {
    unsigned char bytes[16] = {};
    if (!name.empty()) std::memcpy(bytes, name.data(), std::min<size_t>(name.size(), sizeof(bytes)));
    return {BigEndianWord(bytes), BigEndianWord(bytes + 8)};
}

// The bytes a value object of the entry takes in a block of value objects.
constexpr size_t kValueObjectAlign =
    std::max(alignof(CFeatureOnDevmode_pickOne), alignof(CFeatureOnDevmode_any));
// The blocks come from new unsigned char[], which promises no more than the default alignment; a
// value class that needs more could not be placed in them.
static_assert(kValueObjectAlign <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks are aligned for every value object");
size_t ValueObjectSlot(const LayoutEntry& entry) {
    const size_t size = (entry.flags & kLayoutFlagPickOne) ? sizeof(CFeatureOnDevmode_pickOne)
                                                           : sizeof(CFeatureOnDevmode_any);
    // Rounded up to a multiple of the alignment, so that the object behind this one starts aligned
    // as well: with an alignment of 8, 41 bytes take 48.
    return (size + kValueObjectAlign - 1) / kValueObjectAlign * kValueObjectAlign;
}

std::u16string TempFolder() {
    WCHAR buffer[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // When the buffer is too small, GetTempPathW returns the length it would need, so a larger
    // number means that the buffer holds no path.
    if (length == 0 || length > MAX_PATH) return {};
    return std::u16string(buffer, length);
}

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    }
    return true;
}

}  // namespace

const StoreKindWords& GetStoreKindWords(int kind) {
    // A kind out of range gets a row of nulls, so the caller always has a row to refer to but must
    // expect null words in it.
    static const StoreKindWords kNone = {nullptr, nullptr, nullptr};
    if (kind < 0 || kind >= kStoreKindCount) return kNone;
    return kStoreKindWords[kind];
}

void SetStoresPostScriptCore(bool postScript) { gStoresPostScriptCore = postScript; }
bool IsStoresPostScriptCore() { return gStoresPostScriptCore; }

// Accepts only a file directly in the temporary folder whose name starts with "kw", the prefix
// that CreateDriverDocPropFile uses. ASCII case does not matter, and without a temporary folder
// nothing is accepted.
bool IsDriverDocPropFile(const std::u16string& path) {
    std::u16string folder = TempFolder();
    if (folder.empty() || path.size() <= folder.size()) return false;
    // Without the closing backslash, a path in a sibling folder such as Temp2 would pass the
    // prefix test for Temp.
    if (folder.back() != u'\\') folder += u'\\';
    if (!StartsWithNoCase(path, folder)) return false;
    std::u16string name = path.substr(folder.size());
    // The rest has to be a bare file name: a separator would lead into another folder, and a colon
    // could name another stream of the file.
    if (name.find_first_of(u"\\/:") != std::u16string::npos) return false;
    if (name == u"." || name == u"..") return false;
    return StartsWithNoCase(name, u"kw");
}

std::u16string CreateDriverDocPropFile() {
    std::u16string folder = TempFolder();
    if (folder.empty()) return {};
    WCHAR name[MAX_PATH + 1] = {};
    // With 0 as its number, GetTempFileNameW looks for an unused name and creates the empty file,
    // so the name is already taken when this returns.
    if (GetTempFileNameW(folder.c_str(), u"kw", 0, name) == 0) return {};
    return std::u16string(name);
}

// The values are compared as text, so "10" comes before "9". An entry without the keyword, and
// every entry when there is no description, counts as empty text and comes first.
bool CompareLayoutEntriesByDMOrder(CDeviceDescription_PlugIn* description, const LayoutEntry& a,
                                   const LayoutEntry& b) {
    auto orderText = [description](const LayoutEntry& e) -> std::string {
        if (description == nullptr) return {};
        DXDNODE node{nullptr, e.node};
        DXDNODE child;
        if (description->FindChild(&node, &child, "*DMOrder:", 0) != S_OK) return {};
        const char* value = description->GetNodeValue(&child);
        return value ? value : "";
    };
    // std::string compares its characters as unsigned bytes.
    return orderText(a) < orderText(b);
}

// ---------------------------------------------------------------------------------------------

CPreservation::CPreservation() = default;

// The qualified name calls this class's own Release, since the derived part of an object is gone
// by the time this destructor runs.
CPreservation::~CPreservation() { CPreservation::Release(); }

void CPreservation::SetPrinter(HANDLE printer) { printer_ = printer; }

bool CPreservation::Bind(CDeviceDescription_PlugIn* description, HANDLE printer, const char* oemDataType,
                         const char* featureType, const char* featureProperty, bool writeCache) {
    if (description == nullptr) return false;
    // A new layout replaces the old one completely; offsets start from 0 again.
    ClearFeatureValues();
    description_ = description;
    dataSize_ = 0;
    printer_ = printer;

    const char16_t* cacheName = GetLayoutCacheNameEx(oemDataType, featureType, featureProperty);
    DWORD id = description->GetSourceHash();
    if (cacheName != nullptr) {
        DWORD size = 0;
        // Stored entries refer to features by node index, which means something only in the
        // description they were made from, so the cache is read only while its id matches the
        // source hash. A value that is missing or does not parse falls through to building the
        // layout anew.
        std::unique_ptr<BYTE[]> stored =
            IsCacheIdCurrent(printer, id) ? GetPrinterDataAlloc(printer, cacheName, size) : nullptr;
        std::vector<LayoutEntry> entries;
        if (stored && ParseHeaderLayout(stored.get(), size, entries)) {
            CreateFeatureValues(entries.data(), static_cast<DWORD>(entries.size()));
            // BuildLayout keeps dataSize_ up to date itself; for a cached layout it has to be
            // worked out from the slots.
            dataSize_ = LayoutEnd(entries);
            return true;
        }
    }

    std::vector<LayoutEntry> entries;
    if (!BuildLayout(description, oemDataType, featureType, featureProperty, entries)) return false;
    if (writeCache && cacheName != nullptr) {
        // A layout that cannot be stored is simply built again next time.
        WriteFeatureDataCacheValue(printer, cacheName, entries.data(),
                                   static_cast<DWORD>(entries.size() * sizeof(LayoutEntry)));
    }
    CreateFeatureValues(entries.data(), static_cast<DWORD>(entries.size()));
    WriteKeywordCache(printer, entries.data(), static_cast<DWORD>(entries.size()));
    return true;
}

// Lets a caller that has checked the cache id already spare Bind the check. The answer counts only
// for this printer handle and this id; with others IsCacheIdCurrent asks
// IsFeatureDataCacheIdCurrent.
void CPreservation::SetKnownCacheId(HANDLE printer, DWORD id, bool current) {
    knownCacheId_ = true;
    knownCacheIdPrinter_ = printer;
    knownCacheIdValue_ = id;
    knownCacheIdCurrent_ = current;
}

bool CPreservation::IsCacheIdCurrent(HANDLE printer, DWORD id) const {
    if (knownCacheId_ && printer == knownCacheIdPrinter_ && id == knownCacheIdValue_) return knownCacheIdCurrent_;
    return IsFeatureDataCacheIdCurrent(printer, id);
}

// Gives the object an allocation of its own, as the imported values in oldValues_ need. The
// objects of the current layout live in shared blocks and must never be handed to a unique_ptr.
std::unique_ptr<CFeatureOnDevmode> CPreservation::MakeValueObject(CDeviceDescription_PlugIn* description,
                                                                  const LayoutEntry& entry) {
    if (entry.flags & kLayoutFlagPickOne) return std::make_unique<CFeatureOnDevmode_pickOne>(description, entry);
    return std::make_unique<CFeatureOnDevmode_any>(description, entry);
}

void CPreservation::CreateFeatureValues(const LayoutEntry* entries, DWORD count) {
    if (entries == nullptr || description_ == nullptr) return;
    // Sorted as small rows; the names are looked at only where the first sixteen bytes agree.
    struct Row {
        NameKeyValue key;
        DWORD entry;
    };
    // One place per entry, so that a row finds its text by entry number; entries without a name
    // leave theirs empty and get no row.
    std::vector<std::string_view> names(count);
    std::vector<Row> rows;
    rows.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        const char* name = description_->GetValueAt(entries[i].node);
        if (name == nullptr || *name == '\0') continue;
        names[i] = name;
        if (!values_.empty() && FindRow(names[i]) != values_.size()) continue;  // the first object stays
        rows.push_back({NameKey(names[i]), i});
    }
    if (rows.empty()) return;
    // By name, and of the entries with one name the first, which alone gets a value object.
    std::sort(rows.begin(), rows.end(), [&names](const Row& a, const Row& b) {
        if (a.key != b.key) return a.key < b.key;
        const int order = names[a.entry].compare(names[b.entry]);
        return order != 0 ? order < 0 : a.entry < b.entry;
    });
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [&names](const Row& a, const Row& b) {
                               return a.key == b.key && names[a.entry] == names[b.entry];
                           }),
               rows.end());

    // The objects share a few blocks rather than take one allocation each. A block stays well
    // below the sizes that the C library hands to the system of their own, whose release
    // would cost more than the objects' allocations did.
    constexpr size_t kBlockBytes = 32 * 1024;
    // Counts the bytes that the objects still to be built need, so that the last block is made no
    // larger than necessary.
    size_t bytes = 0;
    for (const Row& row : rows) bytes += ValueObjectSlot(entries[row.entry]);
    const bool merge = !values_.empty();
    // Room for the rows is taken before the first object is built, so that neither table has to
    // reallocate between building an object and recording it.
    values_.reserve(values_.size() + rows.size());
    nameKeys_.reserve(values_.size() + rows.size());
    unsigned char* at = nullptr;
    size_t room = 0;
    for (const Row& row : rows) {
        const LayoutEntry& entry = entries[row.entry];
        const size_t slot = ValueObjectSlot(entry);
        if (slot > room) {
            // What is left of the previous block is given up. With 1250 slots of 40 bytes, 50000
            // in all, the first block of 32768 takes 819 objects and the second is made for the
            // remaining 17240 bytes.
            room = std::min(bytes, kBlockBytes);
            valueBlocks_.emplace_back(new unsigned char[room]);
            at = valueBlocks_.back().get();
        }
        CFeatureOnDevmode* value = nullptr;
        if (entry.flags & kLayoutFlagPickOne) {
            // Built inside the block, so the object must not be deleted; ClearFeatureValues runs
            // its destructor by hand and then frees the block.
            value = new (at) CFeatureOnDevmode_pickOne(description_, entry);
        } else {
            value = new (at) CFeatureOnDevmode_any(description_, entry);
        }
        at += slot;
        room -= slot;
        bytes -= slot;
        values_.emplace_back(names[row.entry], value);
        nameKeys_.push_back(row.key);
    }
    // Rows added to an empty table are in name order already. Rows added behind older ones are
    // sorted only among themselves, so the whole table is sorted again.
    if (merge) {
        SortFeatureValues();
    } else {
        BuildKeyIndex();
    }
}

// values_ and nameKeys_ run in parallel, so row numbers are sorted and both tables are rebuilt in
// that one order. The value objects themselves stay where they are. The hash index holds row
// numbers and is rebuilt last.
void CPreservation::SortFeatureValues() {
    std::vector<size_t> order(values_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        if (nameKeys_[a] != nameKeys_[b]) return nameKeys_[a] < nameKeys_[b];
        return values_[a].first < values_[b].first;
    });
    FeatureValues values;
    std::vector<NameKeyValue> keys;
    values.reserve(order.size());
    keys.reserve(order.size());
    for (size_t i : order) {
        values.push_back(values_[i]);
        keys.push_back(nameKeys_[i]);
    }
    values_.swap(values);
    nameKeys_.swap(keys);
    BuildKeyIndex();
}

namespace {

// The first sixteen bytes of a name mixed into one number, whose high bits place it in an index
// of 2^bits slots: multiplied by odd constants, every byte reaches the top bits.
uint64_t MixKey(const NameKeyValue& key) {
    // A product modulo 2^64 carries bits only upwards, so its low bits depend on few bits of the
    // name; this is why the index is taken from the top ones.
    return (key.first ^ (key.second * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
}

}  // namespace

// The key and the mixed number are worked out once and do not depend on any store, so one probe
// serves look-ups in several stores. The shift to the size of a store's index follows in FindRow.
CNameProbe::CNameProbe(std::string_view name) : name_(name), key_(NameKey(name)), mixed_(MixKey(key_)) {}

void CPreservation::BuildKeyIndex() {
    keyIndex_.clear();
    if (nameKeys_.empty()) return;
    // At most a quarter full: a store is asked for many names that other stores keep, and most
    // are told absent at their first slot.
    size_t slots = 16;
    unsigned bits = 4;
    // The number of slots stays a power of two, so that slots - 1 works as a mask. For 10 names it
    // goes from 16 over 32 to 64, the first size not below 40; bits is then 6 and the shift 58.
    while (slots < 4 * nameKeys_.size()) {
        slots <<= 1;
        ++bits;
    }
    indexShift_ = 64 - bits;
    keyIndex_.assign(slots, 0);
    for (size_t row = 0; row < nameKeys_.size(); ++row) {
        // Of a run of rows with one key only the first enters the index; FindRow walks from it
        // through the rest, which the sorting has put right behind it.
        if (row > 0 && nameKeys_[row] == nameKeys_[row - 1]) continue;
        size_t slot = static_cast<size_t>(MixKey(nameKeys_[row]) >> indexShift_);
        while (keyIndex_[slot] != 0) slot = (slot + 1) & (slots - 1);
        // Zero marks a free slot, so the row is stored one higher and FindRow takes the one off
        // again.
        keyIndex_[slot] = static_cast<uint32_t>(row + 1);
    }
}

size_t CPreservation::FindRow(std::string_view name) const {
    if (keyIndex_.empty()) return values_.size();
    return FindRow(CNameProbe(name));
}

size_t CPreservation::FindRow(const CNameProbe& probe) const {
    if (keyIndex_.empty()) return values_.size();
    const NameKeyValue& key = probe.key_;
    const size_t mask = keyIndex_.size() - 1;
    size_t slot = static_cast<size_t>(probe.mixed_ >> indexShift_);
    uint32_t found = 0;
    // The walk comes to an end because BuildKeyIndex fills at most a quarter of the slots, so a
    // free one follows sooner or later. The row count as the result means that the name is not
    // held.
    for (;; slot = (slot + 1) & mask) {
        found = keyIndex_[slot];
        if (found == 0) return values_.size();  // no name starts with these sixteen bytes
        if (nameKeys_[found - 1] == key) break;
    }
    // Names that share their first sixteen bytes (a few at a time) follow each other. Two names
    // of one length up to sixteen bytes with one key are the same; longer ones are told apart
    // by the rest.
    const std::string_view name = probe.name_;
    constexpr size_t kKeyBytes = 16;
    for (size_t row = found - 1; row < nameKeys_.size() && nameKeys_[row] == key; ++row) {
        const std::string_view held = values_[row].first;
        if (held.size() == name.size() &&
            (name.size() <= kKeyBytes ||
             std::memcmp(held.data() + kKeyBytes, name.data() + kKeyBytes, name.size() - kKeyBytes) == 0)) {
            return row;
        }
    }
    return values_.size();
}

// A hit remembers the address of the name's text and its row for a FindFeatureValue that follows;
// a miss leaves the earlier pair in place.
bool CPreservation::HoldsNameAt(const CNameProbe& name) {
    const size_t row = FindRow(name);
    if (row == values_.size()) return false;
    heldName_ = name.name_.data();
    heldRow_ = row;
    return true;
}


void CPreservation::ClearFeatureValues() {
    // The destructors have to run while the blocks still exist. heldRow_ is not reset here:
    // FindFeatureValue checks its range and compares the name before using it.
    for (auto& row : values_) row.second->~CFeatureOnDevmode();
    values_.clear();
    nameKeys_.clear();
    keyIndex_.clear();
    valueBlocks_.clear();
}

// Bind comes here only after building a layout anew, not when the layout was read from the cache;
// this class keeps nothing of it.
void CPreservation::WriteKeywordCache(HANDLE, const LayoutEntry*, DWORD) {}

bool CPreservation::ImportOldLayout(CDeviceDescription_PlugIn* description,
                                    const std::vector<std::u16string>& names, const BYTE* layout, DWORD size) {
    if (description == nullptr || names.empty() || layout == nullptr || size == 0) return false;
    // MakeEntryFromOld looks up defaults through description_, so one is needed even when no Bind
    // came before; a description already bound stays.
    if (description_ == nullptr) description_ = description;

    std::vector<LayoutEntry> headerEntries;
    // Anything not in header form is read as a plain row of LegacyLayoutEntry records starting at
    // the first byte.
    bool legacy = !ParseHeaderLayout(layout, size, headerEntries);
    DWORD headerLength = legacy ? 0 : layout[6];
    DWORD recordSize = legacy ? sizeof(LegacyLayoutEntry) : sizeof(LayoutEntry);
    DWORD count = (size - headerLength) / recordSize;
    // Names and records belong together by position alone, so with different counts no pair could
    // be relied on and the old values are left as they were.
    if (count != names.size()) return false;

    std::vector<LayoutEntry> entries(count);
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* record = layout + headerLength + size_t(i) * recordSize;
        if (legacy) {
            LegacyLayoutEntry old;
            std::memcpy(&old, record, sizeof(old));
            entries[i].count = static_cast<WORD>(old.count);
            entries[i].offset = static_cast<WORD>(old.offset);
            entries[i].unitSize = static_cast<BYTE>(old.unitSize);
        } else {
            std::memcpy(&entries[i], record, sizeof(LayoutEntry));
        }
    }
    // Worked out from all records, including those whose feature the description no longer has and
    // which get no value object below: the old area had room for them too.
    oldDataSize_ = LayoutEnd(entries);

    ReleaseOldFeatures();
    for (DWORD i = 0; i < count; ++i) {
        std::string name = UnscrambleFromBase64(WStringToUtf8(names[i]));
        // A record whose name comes out empty, or whose feature is not found in the description,
        // is passed over; the rest of the import goes on.
        if (name.empty()) continue;
        DXDNODE node;
        if (description->FindChildByValue(nullptr, &node, "*Feature:", name.c_str()) != S_OK) continue;
        LayoutEntry entry;
        if (!MakeEntryFromOld(node, layout + headerLength + size_t(i) * recordSize, entry, legacy)) continue;
        std::u16string wideName = Utf8ToWString(name);
        // Of several records with one name the first keeps its place, as in CreateFeatureValues.
        if (oldValues_.count(wideName)) continue;
        oldValues_.emplace(wideName, MakeValueObject(description, entry));
    }
    return true;
}

bool CPreservation::CollectFeatures(CDeviceDescription_PlugIn* description, const char* oemDataType,
                                    const char* featureType, const char* featureProperty,
                                    std::vector<DXDNODE>& nodes) {
    if (description == nullptr || oemDataType == nullptr) return false;
    std::vector<DXDNODE> features;
    if (description->FindChildren(nullptr, "*Feature:", features) != S_OK) return false;
    const char* keywordMap = IsStoresPostScriptCore() ? "*PPDKeywordMap:" : "*GPDKeywordMap:";
    for (const DXDNODE& node : features) {
        const char* oem = GetAttribute(node, "*OEMDataType:");
        if (oem == nullptr || std::strcmp(oem, oemDataType) != 0) continue;
        if (featureType != nullptr) {
            const char* type = GetAttribute(node, "*Featuretype:");
            // A feature without this attribute counts as DOC_PROPERTY, and one without
            // *FeatureProperty: as DEVICE_OPTIONS. A null argument does not filter at all, so the
            // defaults matter only where a word is given.
            if (std::strcmp(type ? type : "DOC_PROPERTY", featureType) != 0) continue;
        }
        if (featureProperty != nullptr) {
            const char* property = GetAttribute(node, "*FeatureProperty:");
            if (std::strcmp(property ? property : "DEVICE_OPTIONS", featureProperty) != 0) continue;
        }
        // TEMPORARY features with a keyword map for the current core are left out, so the layout
        // of this kind depends on SetStoresPostScriptCore.
        if (std::strcmp(oemDataType, "TEMPORARY") == 0 && GetAttribute(node, keywordMap) != nullptr) continue;
        nodes.push_back(node);
    }
    return true;
}

bool CPreservation::MakeEntry(const DXDNODE& node, LayoutEntry& entry) {
    entry = LayoutEntry();
    entry.node = node.index;
    // SetEntryType comes first because it assigns the flags, while the pick-one and encrypt steps
    // add their bits to them. The first step that fails ends the chain, and BuildLayout then
    // leaves the feature out.
    return SetEntryType(node, entry) && SetEntryPickOne(node, entry) && SetEntryEncrypt(node, entry) &&
           SetEntryDefault(node, entry) && SetEntryDMOrder(node, entry);
}

bool CPreservation::SetEntryType(const DXDNODE& node, LayoutEntry& entry) {
    std::string type;
    DWORD count = 1;
    if (!GetDataType(node, type, count)) return false;
    // The name has to match exactly, including case; a type that is not in the table fails and
    // keeps the feature out of the layout.
    for (const TypeRow& row : kTypes) {
        if (type == row.name) {
            entry.flags = row.code;
            entry.unitSize = row.unitSize;
            entry.count = static_cast<WORD>(count);
            return true;
        }
    }
    return false;
}

bool CPreservation::SetEntryPickOne(const DXDNODE& node, LayoutEntry& entry) {
    const char* input = GetAttribute(node, "*InputType:");
    if (input != nullptr && std::strcmp(input, "PickOne") == 0) entry.flags |= kLayoutFlagPickOne;
    return true;
}

bool CPreservation::SetEntryEncrypt(const DXDNODE& node, LayoutEntry& entry) {
    const char* security = GetAttribute(node, "*Security:");
    if (security != nullptr && std::strcmp(security, "Encrypt") == 0) entry.flags |= kLayoutFlagEncrypt;
    return true;
}

bool CPreservation::SetEntryDefault(const DXDNODE& node, LayoutEntry& entry) {
    if (description_ == nullptr) return false;
    DXDNODE child;
    // Where no *DefaultOption: is given, an *Option: child serves as the default. A feature with
    // neither has no default position, and MakeEntry fails for it.
    if (description_->FindChild(&node, &child, "*DefaultOption:", 0) != S_OK &&
        description_->FindChild(&node, &child, "*Option:", 0) != S_OK) {
        return false;
    }
    DWORD first = description_->HasChildren(&node);
    // Stored as the distance from the first child, not as a node index: a default at index 120
    // below a first child at 117 gives 3.
    entry.defaultPos = static_cast<BYTE>(child.index - first);
    return true;
}

bool CPreservation::SetEntryDMOrder(const DXDNODE& node, LayoutEntry& entry) {
    entry.dmOrderPos = 0;
    if (description_ == nullptr) return true;
    DXDNODE child;
    // Unlike a missing default, a missing *DMOrder: is no failure; the position stays 0 and the
    // feature keeps its entry.
    if (description_->FindChild(&node, &child, "*DMOrder:", 0) == S_OK) {
        DWORD first = description_->HasChildren(&node);
        entry.dmOrderPos = static_cast<BYTE>(child.index - first);
    }
    return true;
}

const char16_t* CPreservation::GetLayoutCacheName(const char* oemDataType, const char* featureType,
                                                  const char* featureProperty) {
    int kind = StoreKindOfWords(oemDataType, featureType, featureProperty);
    if (kind < 0) return nullptr;
    // The older name goes first where the kind has one: for "PRINTERDATA" this gives
    // FeatureDataCache_PrinterData, while GetLayoutCacheNameEx gives the name ending in _Ex. For
    // kinds without an older name both methods agree.
    return kLayoutCacheNameOld[kind] ? kLayoutCacheNameOld[kind] : kLayoutCacheNameEx[kind];
}

const char16_t* CPreservation::GetLayoutCacheNameEx(const char* oemDataType, const char* featureType,
                                                    const char* featureProperty) {
    int kind = StoreKindOfWords(oemDataType, featureType, featureProperty);
    return kind < 0 ? nullptr : kLayoutCacheNameEx[kind];
}

bool CPreservation::BuildLayout(CDeviceDescription_PlugIn* description, const char* oemDataType,
                                const char* featureType, const char* featureProperty,
                                std::vector<LayoutEntry>& entries) {
    std::vector<DXDNODE> nodes;
    if (!CollectFeatures(description, oemDataType, featureType, featureProperty, nodes)) return false;
    entries.clear();
    for (const DXDNODE& node : nodes) {
        LayoutEntry entry;
        if (MakeEntry(node, entry)) entries.push_back(entry);
    }
    // The order has to be settled before the offsets are given out, since AssignOffsets places the
    // entries one behind the other as they stand.
    OrderLayout(entries);
    // Continues behind what dataSize_ already covers, so that a further layout is added after the
    // first instead of over it. Bind sets dataSize_ to 0 beforehand for a fresh start.
    DWORD running = dataSize_;
    AssignOffsets(running, entries);
    dataSize_ = running;
    return true;
}

void CPreservation::ApplyMode(int code) {
    if (code == kStoreKeep) return;
    // Asking for the same code again keeps the states, except for kStoreSavedSetting, which resets
    // them each time. lastCode_ is what GetValue later hands to LoadFeatureValue.
    if (code != lastCode_ || code == kStoreSavedSetting) ResetStates();
    lastCode_ = code;
}

// The result tells whether a description was bound. Its pointer is only forgotten, not freed, and
// dataSize_ and the attached area keep their values.
bool CPreservation::Release() {
    ClearFeatureValues();
    oldValues_.clear();
    bool held = description_ != nullptr;
    description_ = nullptr;
    return held;
}

bool CPreservation::ReleaseOldFeatures() {
    oldValues_.clear();
    return true;
}

DWORD CPreservation::GetDataSize() { return dataSize_; }
DWORD CPreservation::GetOldDataSize() { return oldDataSize_; }

bool CPreservation::AttachBuffer(BYTE* area, DWORD size) {
    // The area is kept by pointer, not copied, so it has to outlive its use here. Its size is
    // checked against the layout of this moment; a longer layout may follow, which is why reads
    // and writes test SlotFits again.
    if (area == nullptr || size < dataSize_) return false;
    area_ = area;
    areaSize_ = size;
    return true;
}

bool CPreservation::PassOverName() { return false; }

CFeatureOnDevmode* CPreservation::FindFeatureValue(const char* name) {
    if (name == nullptr) return nullptr;
    // The name HoldsName found last is asked for at once: its row, while that row still has
    // the name (names are unique among the rows, so the row is the one a search would find).
    if (name == heldName_ && heldRow_ < values_.size()) {
        const std::string_view held = values_[heldRow_].first;
        // strncmp stops at the end of a shorter name, so the character at held.size() is read only
        // when the name is at least that long.
        if (std::strncmp(name, held.data(), held.size()) == 0 && name[held.size()] == '\0') {
            return values_[heldRow_].second;
        }
    }
    const size_t row = FindRow(name);
    return row == values_.size() ? nullptr : values_[row].second;
}

HRESULT CPreservation::SetValue(BYTE* area, const char* name, const char* text) {
    CFeatureOnDevmode* value = FindFeatureValue(name);
    if (value == nullptr) return E_FAIL;
    if (WriteValue(area, value, text) != S_OK) return E_FAIL;
    // Set only after the write succeeded, so a refused text leaves the state as it was. A changed
    // value no longer counts as not loaded, and GetValue will not load a stored one over it.
    value->SetState(kValueChanged);
    return S_OK;
}

HRESULT CPreservation::GetValue(BYTE* area, const char* name, std::string& text) {
    if (name == nullptr) return E_FAIL;
    BYTE* use = area ? area : area_;
    if (use == nullptr) return E_FAIL;
    CFeatureOnDevmode* value = FindFeatureValue(name);
    if (value == nullptr) return E_FAIL;
    // The attached area may be shorter than the layout (a private part of an older size).
    if (area == nullptr && !SlotFits(*value, areaSize_)) return ReadMissingSlot(*value, area_, areaSize_, text);
    // Loading writes into the attached area; an area passed by the caller is read as it stands. A
    // load that finds nothing is no error here: the slot is then read with what it holds.
    if (value->GetState() == kValueNotLoaded) LoadFeatureValue(lastCode_, name, value);
    const char* read = nullptr;
    if (!value->GetValueText(use, &read) || read == nullptr) return E_FAIL;
    text = read;
    return S_OK;
}

HRESULT CPreservation::GetValueBytes(const char* name, std::vector<BYTE>& bytes) {
    if (name == nullptr) return E_NOTIMPL;
    CFeatureOnDevmode* value = FindFeatureValue(name);
    // E_NOTIMPL says that the value cannot be had as bytes and the caller should use its text;
    // E_FAIL says that it could, but reading it failed.
    if (value == nullptr || value->IsPickOne() || !value->IsByteArray()) return E_NOTIMPL;
    if (area_ == nullptr) return E_FAIL;
    const DWORD size = value->GetSize();
    bytes.assign(size, 0);
    if (!SlotFits(*value, areaSize_)) {
        // As ReadMissingSlot reads it: the bytes the area has, zeros behind them.
        const DWORD offset = value->GetOffset();
        // A slot of 8 bytes at offset 100 in an area of 104 gets its first 4 bytes from the area
        // and keeps 4 zeros. The copy cannot overrun, because this branch is reached only when the
        // slot ends beyond the area.
        if (areaSize_ > offset) std::memcpy(bytes.data(), area_ + offset, areaSize_ - offset);
        return S_OK;
    }
    if (value->GetState() == kValueNotLoaded) LoadFeatureValue(lastCode_, name, value);
    return value->ReadBytes(area_, bytes.data(), size) ? S_OK : E_FAIL;
}

HRESULT CPreservation::GetValueWithin(BYTE* area, DWORD areaSize, const char* name, std::string& text) {
    if (area != nullptr && areaSize < dataSize_ && name != nullptr) {
        CFeatureOnDevmode* value = FindFeatureValue(name);
        // Only a slot that reaches past the end takes the padded way; slots inside a short area
        // are read as usual.
        if (value != nullptr && !SlotFits(*value, areaSize)) return ReadMissingSlot(*value, area, areaSize, text);
    }
    return GetValue(area, name, text);
}

HRESULT CPreservation::SetValueWithin(BYTE* area, DWORD areaSize, const char* name, const char* text) {
    if (area != nullptr && areaSize < dataSize_ && name != nullptr) {
        CFeatureOnDevmode* value = FindFeatureValue(name);
        // Reading past a short area is answered with zeros, but a write there has nowhere to go
        // and is refused.
        if (value != nullptr && !SlotFits(*value, areaSize)) return E_FAIL;
    }
    return SetValue(area, name, text);
}

bool CPreservation::SlotFits(const CFeatureOnDevmode& value, DWORD areaSize) {
    // Added in 64 bits so that a large offset cannot wrap to a small sum. A slot of 4 bytes at
    // offset 60 just fits an area of 64.
    return uint64_t(value.GetOffset()) + value.GetSize() <= areaSize;
}

HRESULT CPreservation::ReadMissingSlot(CFeatureOnDevmode& value, const BYTE* area, DWORD areaSize,
                                      std::string& text) {
    // Read as from the same part with zero bytes behind it, as the handler keeps a stored
    // default shorter than the layout: the same part reads alike wherever it is held.
    const DWORD offset = value.GetOffset();
    // Long enough for the value to be read at its own offset. Only bytes of its slot are copied
    // in; those before it stay zero.
    std::vector<BYTE> padded(size_t(offset) + value.GetSize(), 0);
    if (areaSize > offset) std::memcpy(padded.data() + offset, area + offset, areaSize - offset);
    const char* read = nullptr;
    if (!value.GetValueText(padded.data(), &read) || read == nullptr) return E_FAIL;
    text = read;
    return S_OK;
}

bool CPreservation::Save(HANDLE printer, int code) {
    SetPrinter(printer);
    // Cleared first, so that the result speaks of this save alone.
    ClearWriteFailures();
    // A document-properties file takes all of the values in one write of the file.
    KwPlat::ProfileWrites fileWrites;
    for (const auto& [name, value] : values_) {
        std::string text;
        // Values nobody has asked for yet are loaded by this call, so the whole set is saved and
        // not just the changed ones. One that cannot be read is skipped without counting as a
        // write failure.
        if (GetValue(nullptr, name.data(), text) != S_OK) continue;
        if (value->IsEncrypted()) text = ScrambleToBase64(text);
        // The result is not looked at: a failed write is reported through NoteWriteFailure, which
        // the write helpers call, and the count decides at the end.
        SaveValue(code, name.data(), text.c_str());
    }
    if (!fileWrites.End()) NoteWriteFailure();
    return WriteFailures() == 0;
}

// Reads no value yet: it sets the printer and the mode, and GetValue loads a value when it is
// first asked for.
bool CPreservation::Load(HANDLE printer, int code, int kind) {
    if (kind == 8) {
        // Resets the states even when the code is the one used last, which ApplyMode alone would
        // pass over.
        ResetStates();
        sourceMarker_ = 3;
    }
    SetPrinter(printer);
    ApplyMode(code);
    return true;
}

void CPreservation::SetOperationKind(int kind) { operationKind_ = kind; }
int CPreservation::GetOperationKind() { return operationKind_; }

int CPreservation::GetValueState(const char* name) {
    CFeatureOnDevmode* value = FindFeatureValue(name);
    // An unknown name gives the same answer as a value that is not loaded yet, so this cannot be
    // used to test whether a name is held.
    return value ? value->GetState() : kValueNotLoaded;
}

int CPreservation::GetSourceMarker() { return sourceMarker_; }

void CPreservation::FlushPendingValues() {}

bool CPreservation::GetDataType(const DXDNODE& node, std::string& type, DWORD& count) {
    // One DWORD is the fallback whenever the attribute is missing or cannot be split. The words
    // BYTE and 16 give 16 units of one byte; a second word that is missing or not a number leaves
    // the count at 1.
    type = "DWORD";
    count = 1;
    const char* value = GetAttribute(node, "*DataType:");
    if (value == nullptr || description_ == nullptr) return true;
    std::vector<std::string> words;
    if (!description_->SplitValueList(value, words) || words.empty()) return true;
    type = words[0];
    if (words.size() > 1) {
        uint32_t parsed = 0;
        if (ParseUnsignedDecimalA(words[1].c_str(), &parsed)) count = parsed;
    }
    return true;
}

const char* CPreservation::GetAttribute(const DXDNODE& node, const char* keyword) {
    return GetCachedFeatureAttribute(description_, &node, keyword);
}

HRESULT CPreservation::WriteValue(BYTE* area, CFeatureOnDevmode* value, const char* text) {
    if (value == nullptr || text == nullptr) return E_FAIL;
    // An area passed by the caller comes without a length and is not checked here; SetValueWithin
    // makes that check for callers who know it.
    BYTE* use = area ? area : area_;
    if (use == nullptr) return E_FAIL;
    // A slot beyond the end of a shorter attached area is not there to be written.
    if (area == nullptr && !SlotFits(*value, areaSize_)) return E_FAIL;
    return value->SetValueText(use, text) ? S_OK : E_FAIL;
}

void CPreservation::ResetStates() {
    for (auto& entry : values_) entry.second->ResetState();
}

void CPreservation::SetStates(int state) {
    for (auto& entry : values_) entry.second->SetState(state);
}

bool CPreservation::SaveValue(int, const char*, const char*) { return false; }
// The false tells LoadFeatureValue that nothing was read, and the slot and the state stay as they
// are.
bool CPreservation::LoadValue(int, const char*, std::string&) { return false; }

bool CPreservation::MakeEntryFromOld(const DXDNODE& node, const BYTE* record, LayoutEntry& entry, bool legacy) {
    if (record == nullptr) return false;
    entry = LayoutEntry();
    if (legacy) {
        LegacyLayoutEntry old;
        std::memcpy(&old, record, sizeof(old));
        entry.count = static_cast<WORD>(old.count);
        entry.offset = static_cast<WORD>(old.offset);
        entry.unitSize = static_cast<BYTE>(old.unitSize);
        // The type is cut down to its mask, so that stray bits of the old field cannot pass for
        // the pick-one or encrypt flag; these are set from fields of their own.
        entry.flags = static_cast<BYTE>(old.type & kLayoutTypeMask);
        if (old.pickOne) entry.flags |= kLayoutFlagPickOne;
        if (old.encrypted) entry.flags |= kLayoutFlagEncrypt;
    } else {
        std::memcpy(&entry, record, sizeof(entry));
    }
    // A stored node index belongs to the description the old layout was made from, so the current
    // one replaces it, and the default and order positions are looked up anew. A feature without a
    // default still gets its entry here.
    entry.node = node.index;
    SetEntryDefault(node, entry);
    SetEntryDMOrder(node, entry);
    return true;
}

bool CPreservation::ReadDocPropValue(const std::u16string& section, const std::u16string& name,
                                     std::u16string& text) {
    return ReadDocPropFileValue(section, name, text);
}

bool CPreservation::ReadDocPropFileValue(const std::u16string& section, const std::u16string& name,
                                         std::u16string& text) {
    std::u16string path = DocPropFileForRead();
    DWORD fileSize = path.empty() ? 0 : GetFileSizeByName(path.c_str());
    // Without an accepted file, or with an empty one, the value comes from the user's key, the
    // printer's data or the default.
    if (fileSize == 0) return ReadUserValue(section, name, text);
    // No value is longer than the file, and most are short: a buffer of the file's size (filled
    // for every value read) only for a value that fills a small one.
    const std::u16string key = HexEncodeWide(name);
    WCHAR shortValue[256];
    std::vector<WCHAR> longValue;
    const WCHAR* buffer = shortValue;
    const DWORD got =
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"NoData", shortValue, 256, path.c_str());
    // GetPrivateProfileStringW returns the buffer size less one when it had to cut the value,
    // which is 255 here. A value of exactly 255 characters gives the same number and is merely
    // read twice; a file below 256 bytes cannot hold a longer one.
    if (got == 255 && fileSize >= 256) {
        longValue.resize(size_t(fileSize) + 1);
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"NoData", longValue.data(),
                                 static_cast<DWORD>(longValue.size()), path.c_str());
        buffer = longValue.data();
    }
    std::u16string read(buffer);
    // The text given as the default marks a missing key. Hex digits cannot spell it, so an encoded
    // value is never mistaken for it.
    if (read == u"NoData") return ReadUserValue(section, name, text);
    text = IsPlainDocPropValue(name) ? read : HexDecodeWide(read);
    return true;
}

bool CPreservation::ReadUserValue(const std::u16string& section, const std::u16string& name,
                                  std::u16string& text) {
    // The user's own setting wins over the printer's data, and ReadPrinterDataValue falls back to
    // the default of the description when both are missing.
    if (ReadPrinterUserText(section, name, text)) return true;
    return ReadPrinterDataValue(section, name, text);
}

const std::u16string* CPreservation::PrinterUserKey() {
    // The path is the driver's per-user root and the printer's id, which never changes once
    // stored: it is found again only for another printer, or while there is none.
    if (!userKeyKnown_ || userKeyPrinter_ != printer_) {
        // The handle is noted even when no path is found, but userKeyKnown_ is then false and the
        // next call tries again. The returned pointer leads to this member, so its text changes
        // once another printer is set.
        userKeyKnown_ = GetPrinterUserKeyPath(printer_, userKeyPath_);
        userKeyPrinter_ = printer_;
    }
    return userKeyKnown_ ? &userKeyPath_ : nullptr;
}

bool CPreservation::ReadPrinterUserText(const std::u16string& subKey, const std::u16string& name,
                                       std::u16string& text) {
    const std::u16string* key = PrinterUserKey();
    return key != nullptr && ReadUserKeyString(*key, subKey, name, text);
}

bool CPreservation::ReadPrinterUserBytes(const std::u16string& subKey, const std::u16string& name,
                                        std::vector<BYTE>& data) {
    const std::u16string* key = PrinterUserKey();
    return key != nullptr && ReadUserKeyBinary(*key, subKey, name, data);
}

bool CPreservation::ReadUserValueOrDefault(const std::u16string& section, const std::u16string& name,
                                           std::u16string& text) {
    if (ReadPrinterUserText(section, name, text)) return true;
    // Unlike ReadUserValue, this skips the printer's data and goes straight to the default.
    return GetDefaultValue(name, text);
}

bool CPreservation::ReadPrinterDataValue(const std::u16string& section, const std::u16string& name,
                                         std::u16string& text) {
    if (GetPrinterDataString(printer_, section, name, text)) return true;
    return GetDefaultValue(name, text);
}

CFeatureOnDevmode* CPreservation::LoadingValueNamed(const std::u16string& name) const {
    if (loading_.name == nullptr || loading_.value == nullptr) return nullptr;
    // Plain ASCII names only: any other is looked up as the store converts it.
    size_t i = 0;
    for (; i < name.size(); ++i) {
        const char16_t c = name[i];
        // When the loading name is the shorter one, its closing NUL differs from c, which is not 0
        // at this point, so nothing behind the end is read.
        if (c == 0 || c >= 0x80 || static_cast<unsigned char>(loading_.name[i]) != c) return nullptr;
    }
    return loading_.name[i] == '\0' ? loading_.value : nullptr;
}

bool CPreservation::GetDefaultValue(const std::u16string& name, std::u16string& text) {
    CFeatureOnDevmode* value = LoadingValueNamed(name);
    if (value == nullptr) value = FindFeatureValue(StoreTextToUtf8(name).c_str());
    if (value == nullptr) return false;
    std::string defaultText;
    value->GetDefaultText(defaultText);
    text = StoreTextToWide(defaultText);
    sourceMarker_ = 0;
    // Tells LoadFeatureValue that the text is a default from the description, which is not
    // scrambled and must not be unscrambled.
    readDefault_ = true;
    return true;
}

bool CPreservation::ReservedQuery() { return false; }

bool CPreservation::WriteDocPropFileValue(const std::u16string& section, const std::u16string& name,
                                          const std::u16string& value) {
    std::u16string path = DocPropFileForWrite();
    // Nothing is noted here: no file name at all is not a write failure, and DocPropFileForWrite
    // notes a file it could not create.
    if (path.empty()) return false;
    // The value's form is decided by the same test as in ReadDocPropFileValue; the name is encoded
    // in either case, so the two methods must change together.
    std::u16string stored = IsPlainDocPropValue(name) ? value : HexEncodeWide(value);
    if (!WritePrivateProfileStringW(section.c_str(), HexEncodeWide(name).c_str(), stored.c_str(), path.c_str())) {
        NoteWriteFailure();
        return false;
    }
    return true;
}

// A value stored as it stands already is not written again: each write renews the key and
// rewrites the registry's file, and a store saves all of its values at once.
bool CPreservation::WriteUserValue(const std::u16string& section, const std::u16string& name,
                                   const std::u16string& value) {
    std::u16string stored;
    if (ReadPrinterUserText(section, name, stored) && stored == value) return true;
    if (!WritePrinterUserString(printer_, section, name, value)) {
        NoteWriteFailure();
        return false;
    }
    return true;
}

bool CPreservation::WriteMaskedBinary(const std::u16string& section, const std::u16string& name, const BYTE* data,
                                      DWORD size) {
    if (size == 0 || data == nullptr) return false;
    std::vector<BYTE> masked(data, data + size);
    // XOR with one mask undoes itself, so ReadMaskedBinary gets the bytes back with the same
    // constant. The stored value is compared in its masked form and needs no unmasking.
    for (BYTE& b : masked) b ^= kPackageMask;
    std::vector<BYTE> stored;
    if (GetPrinterDataBinary(printer_, section, name, stored) && stored == masked) return true;
    if (!SetPrinterDataBinaryBuffer(printer_, section, name, masked.data(), size)) {
        NoteWriteFailure();
        return false;
    }
    return true;
}

bool CPreservation::ReadMaskedBinary(const std::u16string& section, const std::u16string& name, DWORD& size,
                                     BYTE* buffer) {
    if (buffer == nullptr) return false;
    DWORD stored = 0;
    // Called without a buffer to learn the stored length. The caller states the exact length it
    // expects, and a value of any other length is refused rather than cut or padded.
    GetPrinterDataBinaryToBuffer(printer_, section, name, stored, nullptr);
    if (stored == 0 || stored != size) return false;
    std::vector<BYTE> read(stored);
    // The length is checked again because the value may have changed since it was asked for. The
    // caller's buffer is written only after this, so a failed read leaves it untouched.
    if (!GetPrinterDataBinaryToBuffer(printer_, section, name, stored, read.data()) || stored != size) return false;
    for (DWORD i = 0; i < size; ++i) buffer[i] = read[i] ^ kPackageMask;
    return true;
}

bool CPreservation::WritePrinterDataValue(const std::u16string& section, const std::u16string& name,
                                          const std::u16string& value) {
    std::u16string stored;
    // As in WriteUserValue, a value that already reads the same counts as written and is left
    // alone.
    if (GetPrinterDataString(printer_, section, name, stored) && stored == value) return true;
    if (!SetPrinterDataString(printer_, section, name, value)) {
        NoteWriteFailure();
        return false;
    }
    return true;
}

// Does nothing here, so the entries keep the order in which CollectFeatures found the features.
void CPreservation::OrderLayout(std::vector<LayoutEntry>&) {}

void CPreservation::AssignOffsets(DWORD& runningSize, std::vector<LayoutEntry>& entries) {
    std::vector<LayoutEntry> placed;
    placed.reserve(entries.size());
    for (LayoutEntry entry : entries) {
        // Offsets are 16-bit: a value that would start beyond them is left out rather than
        // laid over the start of the area.
        if (runningSize > 0xFFFF) continue;
        entry.offset = static_cast<WORD>(runningSize);
        // Entries of 4, 64 and 2 bytes get the offsets 0, 4 and 68 and leave a running size of 70.
        // The size never shrinks, so once it has passed the limit all later entries are dropped
        // too.
        runningSize += DWORD(entry.unitSize) * entry.count;
        placed.push_back(entry);
    }
    entries.swap(placed);
}

bool CPreservation::LoadFeatureValue(int code, const char* name, CFeatureOnDevmode* value) {
    if (value == nullptr) return false;
    std::string text;
    // Cleared before each load, because only a default read during this one may keep the text from
    // being unscrambled.
    readDefault_ = false;
    // A default read for this value while it loads needs no look-up of its name; a value
    // loaded meanwhile (a read that needs another value first) has its own.
    const LoadingValue outer = loading_;
    loading_ = {name, value};
    const bool loaded = LoadValue(code, name, text);
    loading_ = outer;
    // loading_ has been put back before this return, so a failed load does not leave a stale value
    // for GetDefaultValue to find.
    if (!loaded) return false;
    if (sourceMarker_ != 0) sourceMarker_ = 1;
    if (value->IsEncrypted() && !readDefault_) text = UnscrambleFromBase64(text);
    // The state changes only when the text could be written. The method returns true either way:
    // it reports that a text was found, not that the slot took it.
    if (WriteValue(nullptr, value, text.c_str()) == S_OK) value->SetState(sourceMarker_);
    return true;
}

void CPreservation::ApplyValues(std::map<std::u16string, std::u16string>& values) {
    for (const auto& [name, value] : values_) {
        std::u16string wideName = StoreTextToWide(name);
        std::u16string text;
        auto it = values.find(wideName);
        const bool stored = it != values.end();
        if (stored) {
            text = it->second;
        } else if (!GetDefaultValue(wideName, text)) {
            continue;
        }
        std::string utf8 = WStringToUtf8(text);
        // Only texts from the map are scrambled, as Save writes them; a default comes readable
        // from the description.
        if (value->IsEncrypted() && stored) utf8 = UnscrambleFromBase64(utf8);
        // A null area means the attached one, so AttachBuffer has to come first. The states are
        // left as they are, and a text that a slot refuses is passed over.
        WriteValue(nullptr, value, utf8.c_str());
    }
    // The map is used up by the call, including entries whose names this store does not hold.
    values.clear();
}

bool CPreservation::DeleteLegacyValues(HANDLE, int) { return false; }

void CPreservation::SetProperty(const std::u16string& name, const std::u16string& text) {
    // A name has one entry at most: a second call replaces the text, and GetProperty can stop at
    // the first match.
    for (auto& [known, value] : properties_) {
        if (known == name) {
            value = text;
            return;
        }
    }
    properties_.emplace_back(name, text);
}

bool CPreservation::GetProperty(std::u16string_view name, std::u16string& text) const {
    for (const auto& [known, value] : properties_) {
        if (known == name) {
            text = value;
            return true;
        }
    }
    return false;
}

// Byte-array values stand in the file as they are, all others in hex. A name this store does not
// hold counts as not plain and is therefore encoded.
bool CPreservation::IsPlainDocPropValue(const std::u16string& name) {
    CFeatureOnDevmode* value = FindFeatureValue(StoreTextToUtf8(name).c_str());
    return value != nullptr && !value->IsPickOne() && value->IsByteArray();
}

std::u16string CPreservation::DocPropFileForRead() {
    std::u16string path;
    if (!GetProperty(u"DocPropFileName", path) || path.empty()) return {};
    // A name that is not one of the driver's own temporary files is treated as if none were set,
    // which sends the read on to the user's stored values.
    return IsDriverDocPropFile(path) ? path : std::u16string();
}

std::u16string CPreservation::DocPropFileForWrite() {
    std::u16string path;
    if (!GetProperty(u"DocPropFileName", path) || path.empty()) return {};
    if (IsDriverDocPropFile(path)) return path;
    // The name came with a document: never write where it points; keep the values in a file of
    // our own instead, and name that one from now on.
    path = CreateDriverDocPropFile();
    if (path.empty()) {
        NoteWriteFailure();
        return {};
    }
    // Without this, each value of one save would end up in a new file of its own, and a later read
    // would not find any of them.
    SetProperty(u"DocPropFileName", path);
    return path;
}

}  // namespace Kwpf
