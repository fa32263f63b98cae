#include "description/dxdimage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>


#include <windows.h>

#include "base/kwfile.h"
#include "description/dxdtree.h"

namespace Kwpf {

static_assert(std::endian::native == std::endian::little, "the image is little-endian");

uint16_t DxdStringHash(std::string_view text) {
    // Eight bytes at a time where none is NUL: h * 137^8 plus each byte times its power of 137
    // gives the same value as eight single steps, without one long chain of multiplications.
    // The arithmetic runs modulo 2^32; its low 16 bits are those of the 16-bit steps.
    constexpr uint32_t p1 = 137, p2 = p1 * p1, p3 = p2 * p1, p4 = p3 * p1, p5 = p4 * p1, p6 = p5 * p1,
                       p7 = p6 * p1, p8 = p7 * p1;
    const char* p = text.data();
    size_t n = text.size();
    const auto byte = [](char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); };
    uint32_t h = 0;
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) {
            break;  // a NUL among them
        }
        h = h * p8 + byte(p[0]) * p7 + byte(p[1]) * p6 + byte(p[2]) * p5 + byte(p[3]) * p4 + byte(p[4]) * p3 +
            byte(p[5]) * p2 + byte(p[6]) * p1 + byte(p[7]);
        p += 8;
        n -= 8;
    }
    for (; n > 0 && *p != '\0'; ++p, --n) {
        h = h * p1 + byte(*p);
    }
    return static_cast<uint16_t>(h);
}

// ---------------------------------------------------------------------------------------------
// CDxdImage

CDxdImage::CDxdImage() { MakeEmpty(); }

CDxdImage::~CDxdImage() { Reset(); }

void CDxdImage::Reset() {
    if (view_ && !shared_) {
        UnmapViewOfFile(view_);
    }
    view_ = nullptr;
    shared_ = false;
    headerPart_.reset();
    nodePart_.reset();
    offsetPart_.reset();
    poolPart_.reset();
    header_ = nullptr;
    nodes_ = nullptr;
    offsets_ = nullptr;
    pool_ = nullptr;
    strings_.clear();
}

void CDxdImage::MakeEmpty() {
    Reset();
    headerPart_.reset(new unsigned char[kDxdHeaderSize]());
    header_ = reinterpret_cast<DxdImageHeader*>(headerPart_.get());
    header_->sourceHash = 0xFFFFFFFFu;
    header_->totalSize = kDxdHeaderSize;
}

const char* CDxdImage::GetString(uint32_t slot) const {
    if (!offsets_ || slot == 0 || slot >= header_->stringSlots) {
        return "";
    }
    return pool_ + offsets_[slot];
}

namespace {

// The first 16 bytes of a string as two big-endian numbers, zero-padded: comparing the numbers
// orders strings as their bytes do (unsigned), and only equal numbers need the bytes compared.
struct SortKey {
    uint64_t high;
    uint64_t low;
    const DxdText* text;
};

uint64_t BigEndian8(const char* p, size_t n) {
    if (n >= 8) {
        // A whole word, without the copy of variable length.
        uint64_t v;
        std::memcpy(&v, p, 8);
        return __builtin_bswap64(v);
    }
    unsigned char bytes[8] = {};
    std::memcpy(bytes, p, n);
    uint64_t v;
    std::memcpy(&v, bytes, 8);
    return __builtin_bswap64(v);
}

SortKey KeyOf(const DxdText* t) {
    const std::string_view s = t->View();
    return {BigEndian8(s.data(), s.size()), s.size() > 8 ? BigEndian8(s.data() + 8, s.size() - 8) : 0, t};
}

[[gnu::always_inline]] inline bool KeyLess(const SortKey& a, const SortKey& b) {
    if (a.high != b.high) {
        return a.high < b.high;
    }
    if (a.low != b.low) {
        return a.low < b.low;
    }
    return a.text->View() < b.text->View();
}

// Sorts the keys as KeyLess orders them: first into groups by their first byte, counted, then
// each group by comparison. The groups take the first levels of the comparison sort, whose
// branches are mispredicted about half the time, in one predictable pass.
void SortKeys(std::vector<SortKey>& keys) {
    const auto less = [](const SortKey& a, const SortKey& b) { return KeyLess(a, b); };
    const size_t n = keys.size();
    if (n < 256) {
        std::sort(keys.begin(), keys.end(), less);
        return;
    }
    uint32_t start[257] = {};
    for (const SortKey& k : keys) {
        ++start[(k.high >> 56) + 1];
    }
    for (unsigned b = 1; b <= 256; ++b) {
        start[b] += start[b - 1];
    }
    std::vector<SortKey> grouped(n);
    uint32_t at[256];
    std::copy(start, start + 256, at);
    for (const SortKey& k : keys) {
        grouped[at[k.high >> 56]++] = k;
    }
    for (unsigned b = 0; b < 256; ++b) {
        if (start[b + 1] - start[b] > 1) {
            std::sort(grouped.begin() + start[b], grouped.begin() + start[b + 1], less);
        }
    }
    keys.swap(grouped);
}

// One entry of the table before the strings have their slots: string ids of the tree.
struct PendingEntry {
    uint32_t keyword;
    uint32_t value;
    uint32_t firstChild;
};
constexpr uint32_t kTerminator = UINT32_MAX;

}  // namespace

void CDxdImage::BuildFromTree(const CDxdTree& tree) {
    Reset();
    headerPart_.reset(new unsigned char[kDxdHeaderSize]());
    header_ = reinterpret_cast<DxdImageHeader*>(headerPart_.get());
    header_->magic = kDxdImageMagic;
    header_->formatVersion = kDxdFormatVersion;
    header_->headerSize = static_cast<uint16_t>(kDxdHeaderSize);

    const CParseNode* root = tree.GetRoot();
    const CParseNode* top = root ? root->next_ : nullptr;

    // Breadth-first order of the table: every list, then its terminator, lists in the order in
    // which their owners come. Sentinels head every list and are not stored. Every entry of the
    // tree points at the tree's shared strings, so the distinct strings are found by marking
    // their ids on the way.
    const size_t textCount = tree.textCount_;
    std::vector<uint32_t>& slotOf = strings_;  // 1 while collecting: the string is used
    slotOf.assign(textCount, 0);
    std::vector<const DxdText*> used;
    std::vector<PendingEntry> table;
    table.reserve(tree.nodeBlocks_.size() * CDxdTree::kNodesPerBlock + 2);
    table.push_back({0, 0, 0});  // entry 0
    {
        std::vector<std::pair<uint32_t, const CParseNode*>> lists;  // owner index, first entry
        lists.emplace_back(0, top);
        const auto use = [&](uint32_t id) {
            uint32_t& mark = slotOf[id];
            if (!mark) {
                mark = 1;
                used.push_back(&tree.TextAt(id));
            }
            return id;
        };
        for (size_t head = 0; head < lists.size(); ++head) {
            table[lists[head].first].firstChild = static_cast<uint32_t>(table.size());
            for (const CParseNode* node = lists[head].second; node; node = node->next_) {
                if (node->firstChild_) {
                    lists.emplace_back(static_cast<uint32_t>(table.size()), node->firstChild_->next_);
                }
                const uint32_t keyword = use(node->keywordId_);
                table.push_back({keyword, use(node->valueId_), 0});
            }
            table.push_back({kTerminator, 0, 0});
            if (table.size() > UINT32_MAX) {
                break;  // reported below
            }
        }
    }
    const uint64_t count = table.size();
    if (used.size() > kDxdMaxStrings) {
        MakeEmpty();
        throw std::invalid_argument("too many strings");
    }
    if (count > (UINT32_MAX - kDxdHeaderSize) / kDxdNodeSize) {
        MakeEmpty();
        throw std::invalid_argument("too many entries");
    }

    // Strings in ascending byte order (unsigned bytes), numbered from 1.
    std::vector<SortKey> sorted;
    sorted.reserve(used.size());
    uint64_t poolSize = 0;
    for (const DxdText* t : used) {
        sorted.push_back(KeyOf(t));
        poolSize += t->length + 1;
    }
    SortKeys(sorted);
    const uint32_t slots = static_cast<uint32_t>(sorted.size()) + 1;
    const uint64_t total = kDxdHeaderSize + count * kDxdNodeSize + uint64_t(slots) * 4 + poolSize;
    if (total > UINT32_MAX) {
        MakeEmpty();
        throw std::invalid_argument("too many entries");
    }
    // Not cleared: every offset and every byte of the pool (each string's NUL too) is written
    // below.
    offsetPart_ = std::make_unique_for_overwrite<uint32_t[]>(slots);
    poolPart_ = std::make_unique_for_overwrite<char[]>(poolSize ? poolSize : 1);
    offsets_ = offsetPart_.get();
    pool_ = poolPart_.get();
    offsets_[0] = slots;
    pool_[0] = '\0';  // an empty pool is one NUL
    std::vector<uint16_t> hashes(slots);
    uint32_t at = 0;
    for (uint32_t i = 0; i < sorted.size(); ++i) {
        const std::string_view text = sorted[i].text->View();
        const uint32_t number = i + 1;
        slotOf[sorted[i].text->id] = number;
        offsets_[number] = at;
        std::memcpy(pool_ + at, text.data(), text.size());
        pool_[at + text.size()] = '\0';
        at += static_cast<uint32_t>(text.size()) + 1;
        hashes[number] = DxdStringHash(text);
    }

    // Node table: the pending entries with their strings' slots.
    nodePart_.reset(new DxdNodeEntry[count]);
    nodes_ = nodePart_.get();
    nodes_[0] = DxdNodeEntry{0, 0, 0, 0, static_cast<uint32_t>(count)};
    for (size_t i = 1; i < count; ++i) {
        const PendingEntry& p = table[i];
        if (p.keyword == kTerminator) {
            nodes_[i] = DxdNodeEntry{0, 0, 0, 0, 0};
            continue;
        }
        const uint32_t k = slotOf[p.keyword];
        const uint32_t v = slotOf[p.value];
        nodes_[i] = DxdNodeEntry{static_cast<uint16_t>(k), static_cast<uint16_t>(v), hashes[k], hashes[v], p.firstChild};
    }

    strings_ = std::vector<uint32_t>();

    header_->totalSize = static_cast<uint32_t>(total);
    header_->nodeCount = static_cast<uint32_t>(count);
    header_->stringSlots = static_cast<uint16_t>(slots);
    header_->poolSize = static_cast<uint32_t>(poolSize);
    header_->nodeTableOffset = kDxdHeaderSize;
    header_->offsetTableOffset = kDxdHeaderSize + static_cast<uint32_t>(count) * kDxdNodeSize;
    header_->poolOffset = header_->offsetTableOffset + slots * 4;
}

namespace {

// Checks the node table in one pass: that every entry's slots name strings of the table, and
// whether the lists have the layout that building writes: every list is a run of entries ended
// by a terminator, the last entry is a terminator, and the entries with a first-child index
// point, in the order they come, at the starts of the second, third ... list: each such index
// lies after its own entry, right after a terminator, and after the index before it, and there
// is one fewer of them than there are terminators. Every list but the first then has exactly
// one entry pointing at it, which comes before it, so every list reached from the top is
// reached once and ends inside the table: the image is a tree.
class TableScan {
public:
    TableScan(const DxdNodeEntry* nodes, uint32_t count) : nodes_(nodes), count_(count) {}

    void Feed(uint32_t end) {
        if (end > count_) {
            end = count_;
        }
        const DxdNodeEntry* const nodes = nodes_;
        const uint32_t count = count_;
        uint32_t highest = highestSlot_;
        uint32_t terminators = terminators_;
        uint32_t children = children_;
        uint32_t lastChild = lastChild_;
        bool ordered = ordered_;
        for (uint32_t i = next_; i < end; ++i) {
            const DxdNodeEntry& e = nodes[i];
            highest = std::max<uint32_t>(highest, std::max(e.keywordSlot, e.valueSlot));
            terminators += e.keywordSlot == 0;
            const uint32_t child = e.firstChild;
            if (child != 0) {
                ordered = ordered && child > i && child > lastChild && child < count && nodes[child - 1].keywordSlot == 0;
                lastChild = child;
                ++children;
            }
        }
        next_ = std::max(next_, end);
        highestSlot_ = highest;
        terminators_ = terminators;
        children_ = children;
        lastChild_ = lastChild;
        ordered_ = ordered;
    }

    uint32_t GetHighestSlot() const { return highestSlot_; }
    // After all entries were fed: whether the table has the layout described above.
    bool HasLayout() const {
        return ordered_ && next_ == count_ && count_ >= 2 && nodes_[count_ - 1].keywordSlot == 0 &&
               children_ + 1 == terminators_;
    }

private:
    const DxdNodeEntry* nodes_;
    uint32_t count_;
    uint32_t next_ = 1;
    uint32_t highestSlot_ = 0;
    uint32_t terminators_ = 0;
    uint32_t children_ = 0;
    uint32_t lastChild_ = 0;
    bool ordered_ = true;
};

}  // namespace

bool CDxdImage::LoadFile(const char16_t* path) {
    Reset();
    // The view outlives the file's handle and the mapping's.
    const void* view = nullptr;
    DWORD size = 0;
    if (path) {
        HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_READONLY, nullptr);
        if (file != INVALID_HANDLE_VALUE && file != nullptr) {
            DWORD high = 0;
            size = GetFileSize(file, &high);
            if (high == 0 && size > kDxdHeaderSize && size != INVALID_FILE_SIZE) {
                HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, size, nullptr);
                if (mapping) {
                    view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
                    CloseHandle(mapping);
                }
            }
            CloseHandle(file);
        }
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(view);
    bool valid = bytes && CheckHeader(bytes, size);
    if (valid) {
        const auto* h = reinterpret_cast<const DxdImageHeader*>(bytes);
        TableScan scan(reinterpret_cast<const DxdNodeEntry*>(bytes + h->nodeTableOffset), h->nodeCount);
        scan.Feed(h->nodeCount);
        valid = CheckTables(bytes, scan.GetHighestSlot(), scan.HasLayout());
    }
    if (!valid) {
        if (view) {
            UnmapViewOfFile(view);
        }
        MakeEmpty();
        return false;
    }
    view_ = view;
    // Read only: nothing writes through these (WriteCacheFile stamps a copy of the header).
    unsigned char* base = const_cast<unsigned char*>(bytes);
    header_ = reinterpret_cast<DxdImageHeader*>(base);
    nodes_ = reinterpret_cast<DxdNodeEntry*>(base + header_->nodeTableOffset);
    offsets_ = reinterpret_cast<uint32_t*>(base + header_->offsetTableOffset);
    pool_ = reinterpret_cast<char*>(base + header_->poolOffset);
    return true;
}

bool CDxdImage::ViewShared(const void* header, const void* nodes, const void* offsets, const void* pool) {
    Reset();
    if (!header || !nodes || !offsets || !pool) {
        MakeEmpty();
        return false;
    }
    view_ = header;
    shared_ = true;
    header_ = static_cast<DxdImageHeader*>(const_cast<void*>(header));
    nodes_ = static_cast<DxdNodeEntry*>(const_cast<void*>(nodes));
    offsets_ = static_cast<uint32_t*>(const_cast<void*>(offsets));
    pool_ = static_cast<char*>(const_cast<void*>(pool));
    return true;
}

// The image comes from outside: beyond the header, every slot, offset and first-child index is
// checked, and the lists must form a tree (no list reached twice, none overlapping another), so
// that nothing reads out of range and walking the image always ends. The header is checked
// first, on its own; it places the tables inside the file.
bool CDxdImage::CheckHeader(const unsigned char* base, uint32_t fileSize) {
    if (!base || fileSize <= kDxdHeaderSize) {
        return false;
    }
    DxdImageHeader h;
    std::memcpy(&h, base, sizeof h);
    // The fixed fields must lie inside the header, and the tables must stay 4-byte aligned.
    if (h.headerSize < kDxdHeaderSize || h.headerSize % 4 != 0) {
        return false;
    }
    if (h.nodeTableOffset != h.headerSize) {
        return false;
    }
    const uint64_t offsetTable = uint64_t(h.nodeTableOffset) + uint64_t(h.nodeCount) * kDxdNodeSize;
    if (h.offsetTableOffset != offsetTable) {
        return false;
    }
    const uint64_t pool = offsetTable + uint64_t(h.stringSlots) * 4;
    if (h.poolOffset != pool) {
        return false;
    }
    const uint64_t total = pool + h.poolSize;
    if (h.totalSize != total || h.totalSize != fileSize) {
        return false;
    }
    return h.nodeCount >= 2 && h.stringSlots != 0;
}

// The rest, once the whole file is in and the node table has gone through the scan.
bool CDxdImage::CheckTables(const unsigned char* base, uint32_t highestSlot, bool builtLayout) {
    DxdImageHeader h;
    std::memcpy(&h, base, sizeof h);
    const DxdNodeEntry* nodes = reinterpret_cast<const DxdNodeEntry*>(base + h.nodeTableOffset);
    const uint32_t* offsets = reinterpret_cast<const uint32_t*>(base + h.offsetTableOffset);
    const char* strings = reinterpret_cast<const char*>(base + h.poolOffset);
    if (nodes[0].firstChild != h.nodeCount) {
        return false;
    }
    if ((offsets[0] & 0xFFFF) != h.stringSlots) {
        return false;
    }
    // Strings: the pool ends with a NUL, so every offset inside it names a terminated string.
    if (h.stringSlots > 1) {
        if (h.poolSize == 0 || strings[h.poolSize - 1] != '\0') {
            return false;
        }
        uint32_t farthest = 0;
        for (uint32_t i = 1; i < h.stringSlots; ++i) {
            farthest = std::max(farthest, offsets[i]);
        }
        if (farthest >= h.poolSize) {
            return false;
        }
    }
    // Every entry's slots name strings of the table; the lists form a tree.
    if (highestSlot >= h.stringSlots) {
        return false;
    }
    return builtLayout || IsTree(nodes, h.nodeCount);
}

// Any other arrangement of lists is accepted when it is a tree: the top-level list starts at
// entry 1, every list reached ends inside the table, and each entry belongs to one list at most.
bool CDxdImage::IsTree(const DxdNodeEntry* nodes, uint32_t count) {
    std::vector<uint8_t> seen(count, 0);
    std::vector<uint32_t> lists;
    lists.push_back(1);
    while (!lists.empty()) {
        uint32_t i = lists.back();
        lists.pop_back();
        for (;; ++i) {
            if (i >= count || seen[i]) {
                return false;
            }
            seen[i] = 1;
            if (nodes[i].keywordSlot == 0) {
                break;
            }
            const uint32_t child = nodes[i].firstChild;
            if (child != 0) {
                if (child >= count || seen[child]) {
                    return false;
                }
                lists.push_back(child);
            }
        }
    }
    return true;
}

bool CDxdImage::WriteCacheFile(const char16_t* path, uint32_t sourceHash) {
    DxdImageHeader stamped = *header_;
    stamped.magic = kDxdCacheMagic;
    stamped.sourceHash = sourceHash;
    if (!view_) {
        *header_ = stamped;
    }
    CKwFile file;
    if (!path || !file.Open(path, CKwFile::ModeWrite)) {
        return false;
    }
    const uint32_t headerBytes = header_->headerSize ? header_->headerSize : kDxdHeaderSize;
    // The fixed fields stamped; a longer header's own bytes after them as they are.
    uint64_t written = file.Write(&stamped, kDxdHeaderSize);
    if (headerBytes > kDxdHeaderSize) {
        written += file.Write(reinterpret_cast<const unsigned char*>(header_) + kDxdHeaderSize,
                              headerBytes - kDxdHeaderSize);
    }
    if (nodes_) {
        written += file.Write(nodes_, header_->nodeCount * kDxdNodeSize);
    }
    if (offsets_) {
        written += file.Write(offsets_, uint32_t(header_->stringSlots) * 4);
    }
    if (pool_ && header_->poolSize) {
        written += file.Write(pool_, header_->poolSize);
    }
    file.Close();
    return written == header_->totalSize;
}

// ---------------------------------------------------------------------------------------------
// CMyHash

uint32_t CMyHash::GetValue() const { return value_; }

void CMyHash::AddByte(uint8_t byte) { value_ = value_ * 137u + byte; }

void CMyHash::AddWord(uint16_t word) {
    AddByte(static_cast<uint8_t>(word & 0xFF));
    AddByte(static_cast<uint8_t>(word >> 8));
}

void CMyHash::AddDword(uint32_t dword) {
    AddByte(static_cast<uint8_t>(dword));
    AddByte(static_cast<uint8_t>(dword >> 8));
    AddByte(static_cast<uint8_t>(dword >> 16));
    AddByte(static_cast<uint8_t>(dword >> 24));
}

void CMyHash::AddString(const char16_t* text) {
    if (!text) {
        return;
    }
    for (; *text; ++text) {
        AddWord(static_cast<uint16_t>(*text));
    }
}

}  // namespace Kwpf
