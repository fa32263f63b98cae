/*
 * Turns a description tree into one flat block of data, and loads, checks and writes that block as
 * a file. The block is a header, a node table, a string offset table and a string pool, in that
 * order and without gaps. BuildFromTree keeps the four pieces in separate allocations, while
 * LoadFile keeps them in one file buffer; readers go through the same four raw pointers in both
 * cases. A rejected tree or file leaves the empty image, whose header can still be read. CMyHash
 * is a separate running hash over bytes.
 */
#include "dxdimage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dxdtree.h"
#include "kwfile.h"

namespace Kwpf {

// The tables are cast straight onto file bytes and written back from memory, with no byte swapping
// in between.
static_assert(std::endian::native == std::endian::little, "the image is little-endian");

// Each step multiplies by 137 and adds the byte as a signed value, modulo 65536: "AB" gives 65 *
// 137 + 66 = 8971. Bytes from 0x80 up therefore subtract; 0xE9 adds 0xFFE9, which takes away 23.
// The results are stored in node entries, so the signedness is part of the format.
uint16_t DxdStringHash(std::string_view text) {
    uint16_t h = 0;
    for (char ch : text) {
        if (ch == '\0') {
            break;
        }
        h = static_cast<uint16_t>(h * 137u + static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(ch))));
    }
    return h;
}

// ---------------------------------------------------------------------------------------------
// CDxdImage

CDxdImage::CDxdImage() { MakeEmpty(); }

CDxdImage::~CDxdImage() = default;

// Drops both kinds of storage together with the pointers into them. header_ is null afterwards, so
// the callers go on to set a new header or call MakeEmpty.
void CDxdImage::Reset() {
    file_.reset();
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

// The header is allocated zeroed, so the node and slot counts and headerSize are 0 and no tables
// exist. totalSize covers the bare header, which is exactly what WriteCacheFile writes for such an
// image.
void CDxdImage::MakeEmpty() {
    Reset();
    headerPart_.reset(new unsigned char[kDxdHeaderSize]());
    header_ = reinterpret_cast<DxdImageHeader*>(headerPart_.get());
    header_->sourceHash = 0xFFFFFFFFu;
    header_->totalSize = kDxdHeaderSize;
}

// stringSlots counts slot 0, which names no string: with 4 slots the usable numbers are 1 to 3.
// The pointer leads into the pool and ends with the next build or load.
const char* CDxdImage::GetString(uint32_t slot) const {
    if (!offsets_ || slot == 0 || slot >= header_->stringSlots) {
        return "";
    }
    return pool_ + offsets_[slot];
}

// Works in two passes: the first lists the nodes and gathers the distinct strings, the second
// fills the tables once their sizes are known. For A with a block holding C, followed by B, the
// entries are 1 A, 2 B, 3 terminator, 4 C, 5 terminator. The tree must not change meanwhile,
// because strings_ holds views of its text.
void CDxdImage::BuildFromTree(const CDxdTree& tree) {
    Reset();
    headerPart_.reset(new unsigned char[kDxdHeaderSize]());
    header_ = reinterpret_cast<DxdImageHeader*>(headerPart_.get());
    header_->magic = kDxdImageMagic;
    header_->formatVersion = kDxdFormatVersion;
    header_->headerSize = static_cast<uint16_t>(kDxdHeaderSize);

    const CParseNode* root = tree.GetRoot();
    const CParseNode* top = root ? root->GetNext() : nullptr;

    // Breadth-first order of the table: every list, then its terminator (null), lists in the
    // order in which their owners come. Sentinels head every list and are not stored. The
    // strings are collected on the way; each entry keeps where its two slot numbers will be.
    std::vector<const CParseNode*> order;
    // These point at mapped values inside strings_, still 0 at this stage. They must stay valid
    // while the map grows, and are read only after the strings are numbered.
    std::vector<std::pair<const uint32_t*, const uint32_t*>> slotOf;
    {
        std::deque<const CParseNode*> lists;
        lists.push_back(top);
        while (!lists.empty()) {
            for (const CParseNode* node = lists.front(); node; node = node->GetNext()) {
                order.push_back(node);
                // A text used several times, as keyword or as value, shares one slot. An empty
                // text also gets a number above 0, so keyword slot 0 is left to terminators.
                const uint32_t* k = &strings_.try_emplace(std::string_view(node->GetKeyword()), 0).first->second;
                const uint32_t* v = &strings_.try_emplace(std::string_view(node->GetValue()), 0).first->second;
                slotOf.emplace_back(k, v);
                // A block without entries queues a null list, which yields a lone terminator. That
                // keeps an empty block distinct from no block.
                if (const CParseNode* block = node->GetFirstChild()) {
                    lists.push_back(block->GetNext());
                }
            }
            lists.pop_front();
            order.push_back(nullptr);
        }
    }
    const uint64_t count = 1 + order.size();
    // Slot numbers are narrowed to 16 bits further down, so the distinct strings are limited
    // before any are numbered. The image is emptied before each throw to leave the object usable.
    if (strings_.size() > kDxdMaxStrings) {
        MakeEmpty();
        throw std::invalid_argument("too many strings");
    }
    if (count > (UINT32_MAX - kDxdHeaderSize) / kDxdNodeSize) {
        MakeEmpty();
        throw std::invalid_argument("too many entries");
    }

    // Strings in ascending byte order (unsigned bytes, as string_view compares), numbered from 1.
    std::vector<std::string_view> sorted;
    sorted.reserve(strings_.size());
    uint64_t poolSize = 0;
    for (const auto& entry : strings_) {
        sorted.push_back(entry.first);
        poolSize += entry.first.size() + 1;
    }
    std::sort(sorted.begin(), sorted.end());
    const uint32_t slots = static_cast<uint32_t>(sorted.size()) + 1;
    // The strings "", "A" and "BC" need 1 + 2 + 3 = 6 pool bytes and 4 slots, at offsets 0, 1 and
    // 3. The sum is made in 64 bits so that an oversized image is noticed instead of wrapping.
    const uint64_t total = kDxdHeaderSize + count * kDxdNodeSize + uint64_t(slots) * 4 + poolSize;
    if (total > UINT32_MAX) {
        MakeEmpty();
        throw std::invalid_argument("too many entries");
    }
    offsetPart_.reset(new uint32_t[slots]());
    poolPart_.reset(new char[poolSize ? poolSize : 1]());
    offsets_ = offsetPart_.get();
    pool_ = poolPart_.get();
    // Slot 0 carries the slot count instead of an offset; Validate compares its low 16 bits with
    // the header.
    offsets_[0] = slots;
    std::vector<uint16_t> hashes(slots, 0);
    uint32_t at = 0;
    for (uint32_t i = 0; i < sorted.size(); ++i) {
        const std::string_view text = sorted[i];
        const uint32_t number = i + 1;
        strings_.find(text)->second = number;
        offsets_[number] = at;
        std::memcpy(pool_ + at, text.data(), text.size());
        at += static_cast<uint32_t>(text.size()) + 1;
        hashes[number] = DxdStringHash(text);
    }

    // Node table: entry 0, then the lists in the order collected.
    nodePart_.reset(new DxdNodeEntry[count]());
    nodes_ = nodePart_.get();
    // Entries whose block is still to be placed, in the order of the lists. In the example above,
    // A waits here as entry 1 until C's list starts, and then gets firstChild 4.
    std::deque<uint32_t> owners;
    owners.push_back(0);
    uint32_t next = 1;
    size_t entry = 0;
    bool listStarts = true;
    for (const CParseNode* node : order) {
        if (listStarts) {
            nodes_[owners.front()].firstChild = next;
            owners.pop_front();
            listStarts = false;
        }
        if (!node) {
            ++next;  // terminator, already zero
            listStarts = true;
            continue;
        }
        DxdNodeEntry& e = nodes_[next];
        const uint32_t k = *slotOf[entry].first;
        const uint32_t v = *slotOf[entry].second;
        ++entry;
        e.keywordSlot = static_cast<uint16_t>(k);
        e.valueSlot = static_cast<uint16_t>(v);
        e.keywordHash = hashes[k];
        e.valueHash = hashes[v];
        e.firstChild = 0;
        if (node->GetFirstChild()) {
            owners.push_back(next);
        }
        ++next;
    }
    // Replaces the 1 stored when the top-level list began: entry 0 ends up with the number of
    // entries, which Validate insists on.
    nodes_[0].firstChild = next;
    strings_.clear();  // its views point into the tree

    header_->totalSize = static_cast<uint32_t>(total);
    header_->nodeCount = next;
    header_->stringSlots = static_cast<uint16_t>(slots);
    header_->poolSize = static_cast<uint32_t>(poolSize);
    header_->nodeTableOffset = kDxdHeaderSize;
    header_->offsetTableOffset = kDxdHeaderSize + next * kDxdNodeSize;
    header_->poolOffset = header_->offsetTableOffset + slots * 4;
}

// On success all four pointers lead into file_ and nothing is copied out. Every false return
// leaves the empty image in place.
bool CDxdImage::LoadFile(const char16_t* path) {
    Reset();
    CKwFile file;
    if (!path || !file.Open(path, CKwFile::ModeRead)) {
        MakeEmpty();
        return false;
    }
    const DWORD size = file.GetSize();
    if (size <= kDxdHeaderSize) {
        MakeEmpty();
        return false;
    }
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size]);
    if (!buffer) {
        MakeEmpty();
        return false;
    }
    DWORD got = 0;
    while (got < size) {
        const DWORD n = file.Read(buffer.get() + got, size - got);
        if (n == 0) {
            break;
        }
        got += n;
    }
    file.Close();
    // Validate reads file_, so the buffer has to move in first; header_ is still null at that
    // moment.
    file_ = std::move(buffer);
    if (got != size || !Validate(size)) {
        MakeEmpty();
        return false;
    }
    header_ = reinterpret_cast<DxdImageHeader*>(file_.get());
    nodes_ = reinterpret_cast<DxdNodeEntry*>(file_.get() + header_->nodeTableOffset);
    offsets_ = reinterpret_cast<uint32_t*>(file_.get() + header_->offsetTableOffset);
    pool_ = reinterpret_cast<char*>(file_.get() + header_->poolOffset);
    return true;
}

// The image comes from outside: beyond the header, every slot, offset and first-child index is
// checked, and the lists must form a tree (no list reached twice, none overlapping another), so
// that nothing reads out of range and walking the image always ends.
bool CDxdImage::Validate(uint32_t fileSize) const {
    const unsigned char* base = file_.get();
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
    // Computed in 64 bits, so a huge count in the file cannot wrap round to a plausible offset.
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
    if (h.nodeCount == 0 || h.stringSlots == 0) {
        return false;
    }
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
        for (uint32_t i = 1; i < h.stringSlots; ++i) {
            if (offsets[i] >= h.poolSize) {
                return false;
            }
        }
    }
    // Every entry's slots name strings of the table.
    for (uint32_t i = 1; i < h.nodeCount; ++i) {
        if (nodes[i].keywordSlot >= h.stringSlots || nodes[i].valueSlot >= h.stringSlots) {
            return false;
        }
    }
    // The top-level list starts at entry 1; every list ends inside the table; each entry
    // belongs to one list at most.
    if (h.nodeCount < 2) {
        return false;
    }
    std::vector<uint8_t> seen(h.nodeCount, 0);
    std::vector<uint32_t> lists;
    lists.push_back(1);
    while (!lists.empty()) {
        uint32_t i = lists.back();
        lists.pop_back();
        for (;; ++i) {
            // Catches a list that runs off the table, one that runs into another, and a second
            // owner of the same list.
            if (i >= h.nodeCount || seen[i]) {
                return false;
            }
            seen[i] = 1;
            if (nodes[i].keywordSlot == 0) {
                break;
            }
            const uint32_t child = nodes[i].firstChild;
            if (child != 0) {
                // Two owners may both pass this test while their common list still waits on the
                // stack; the second is then refused by the test at the top of the loop.
                if (child >= h.nodeCount || seen[child]) {
                    return false;
                }
                lists.push_back(child);
            }
        }
    }
    return true;
}

// The magic and source hash are changed in the image itself, even when the file cannot be opened.
bool CDxdImage::WriteCacheFile(const char16_t* path, uint32_t sourceHash) {
    header_->magic = kDxdCacheMagic;
    header_->sourceHash = sourceHash;
    CKwFile file;
    if (!path || !file.Open(path, CKwFile::ModeWrite)) {
        return false;
    }
    // The empty image has headerSize 0 and uses the standard size. A loaded image may have a
    // longer header, which is written whole so that the table offsets still hold.
    const uint32_t headerBytes = header_->headerSize ? header_->headerSize : kDxdHeaderSize;
    uint64_t written = file.Write(header_, headerBytes);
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
    // A short write of any piece makes the sum differ from totalSize.
    return written == header_->totalSize;
}

// ---------------------------------------------------------------------------------------------
// CMyHash

uint32_t CMyHash::GetValue() const { return value_; }

// Wraps at 32 bits and takes the byte as unsigned, unlike DxdStringHash.
void CMyHash::AddByte(uint8_t byte) { value_ = value_ * 137u + byte; }

// Low byte first: starting from 0, the word 0x0102 gives 2 and then 2 * 137 + 1 = 275.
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

// The terminator is not added, so "ab" followed by "c" gives the same value as "abc". Null and
// empty text change nothing.
void CMyHash::AddString(const char16_t* text) {
    if (!text) {
        return;
    }
    for (; *text; ++text) {
        AddWord(static_cast<uint16_t>(*text));
    }
}

}  // namespace Kwpf
