// The compiled description image: header, breadth-first node table, string-offset table and
// string pool. Built from a parse tree, read from a binary description or a cache file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Kwpf {

class CDxdTree;

constexpr uint32_t kDxdHeaderSize = 44;
constexpr uint32_t kDxdNodeSize = 12;
constexpr uint32_t kDxdImageMagic = 0x44584442;  // "BDXD"
constexpr uint32_t kDxdCacheMagic = 0x44584443;  // "CDXD"
constexpr uint16_t kDxdFormatVersion = 1;
// String slots are 16-bit and slot 0 means "no string".
constexpr uint32_t kDxdMaxStrings = 65534;

struct DxdImageHeader {
    uint16_t binaryMarker;
    uint16_t reserved1;
    uint32_t magic;
    uint32_t sourceHash;
    uint16_t formatVersion;
    uint16_t headerSize;
    uint32_t totalSize;
    uint32_t nodeCount;
    uint16_t stringSlots;
    uint16_t reserved2;
    uint32_t poolSize;
    uint32_t nodeTableOffset;
    uint32_t offsetTableOffset;
    uint32_t poolOffset;
};
static_assert(sizeof(DxdImageHeader) == kDxdHeaderSize, "header layout");

struct DxdNodeEntry {
    uint16_t keywordSlot;
    uint16_t valueSlot;
    uint16_t keywordHash;
    uint16_t valueHash;
    uint32_t firstChild;
};
static_assert(sizeof(DxdNodeEntry) == kDxdNodeSize, "node layout");

// 16-bit hash of a description string (up to its first NUL): h = h * 137 + b, b a signed byte.
uint16_t DxdStringHash(std::string_view text);

class CDxdImage {
public:
    // The empty image.
    CDxdImage();
    ~CDxdImage();
    CDxdImage(const CDxdImage&) = delete;
    CDxdImage& operator=(const CDxdImage&) = delete;

    // Compiles the tree. Throws std::invalid_argument("too many strings") when the description
    // has more distinct strings than string slots.
    void BuildFromTree(const CDxdTree& tree);
    // Reads and checks an image file; false (and the empty image) when it is missing or invalid.
    // Never throws. The file is mapped, not copied: the image reads it where the system keeps it.
    bool LoadFile(const char16_t* path);
    // An image over the parts of one that another module keeps (SharedDescription): read in
    // place, neither copied nor freed, and taken as checked by the module that loaded it. False
    // (and the empty image) when a part is missing.
    bool ViewShared(const void* header, const void* nodes, const void* offsets, const void* pool);
    // Stamps the header with the cache magic and the source hash and writes the four parts to
    // path (created or truncated). True when all of the image's total size was written. An
    // image read from a file keeps its header as read; the file gets the stamped one.
    bool WriteCacheFile(const char16_t* path, uint32_t sourceHash);

    const DxdImageHeader* GetHeader() const { return header_; }
    const DxdNodeEntry* GetNodeTable() const { return nodes_; }
    const uint32_t* GetOffsetTable() const { return offsets_; }
    const char* GetPool() const { return pool_; }
    uint32_t GetNodeCount() const { return nodes_ ? header_->nodeCount : 0; }
    uint32_t GetStringSlots() const { return offsets_ ? header_->stringSlots : 0; }
    // The pool string of a slot; "" for slot 0 or a slot out of range.
    const char* GetString(uint32_t slot) const;
    bool IsEmpty() const { return nodes_ == nullptr; }

    // Bytes that readers of an image file (the benchmark's floor of a load) read at a time.
    static constexpr uint32_t kLoadBlock = 256 * 1024;

private:
    void Reset();
    void MakeEmpty();
    static bool CheckHeader(const unsigned char* base, uint32_t fileSize);
    // The rest, with what the pass over the node table found: its highest string slot, and
    // whether its lists are laid out as building lays them out.
    static bool CheckTables(const unsigned char* base, uint32_t highestSlot, bool builtLayout);
    static bool IsTree(const DxdNodeEntry* nodes, uint32_t count);

    // An image read from disk is a mapped view of its file; a built image lives in four parts;
    // a shared image is another module's bytes.
    const void* view_ = nullptr;
    bool shared_ = false;
    std::unique_ptr<unsigned char[]> headerPart_;
    std::unique_ptr<DxdNodeEntry[]> nodePart_;
    std::unique_ptr<uint32_t[]> offsetPart_;
    std::unique_ptr<char[]> poolPart_;

    DxdImageHeader* header_ = nullptr;
    DxdNodeEntry* nodes_ = nullptr;
    uint32_t* offsets_ = nullptr;
    char* pool_ = nullptr;

    // String -> slot while building: indexed by the id of the tree's shared string.
    std::vector<uint32_t> strings_;
};

// The source-hash accumulator of the description cache.
class CMyHash final {
public:
    CMyHash() = default;
    virtual uint32_t GetValue() const;
    virtual void AddByte(uint8_t byte);
    virtual void AddWord(uint16_t word);
    virtual void AddDword(uint32_t dword);
    virtual void AddString(const char16_t* text);

private:
    uint32_t value_ = 0;
};

}  // namespace Kwpf
