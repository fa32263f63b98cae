#include "model/featureentries.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "description/description.h"
#include "description/dxdimage.h"

namespace Kwpf {

namespace {

// The compiled description's node table, read entry by entry; empty when the description is
// not a compiled one.
class NodeTable {
public:
    explicit NodeTable(CDeviceDescription_PlugIn* description) {
        auto* compiled = dynamic_cast<CDeviceDescription_PlugIn_bin*>(description);
        image_ = compiled ? compiled->GetImage() : nullptr;
        if (!image_ || image_->IsEmpty() || !image_->GetNodeTable()) {
            image_ = nullptr;
            return;
        }
        compiled_ = compiled;
        nodes_ = reinterpret_cast<const unsigned char*>(image_->GetNodeTable());
        count_ = image_->GetNodeCount();
    }
    bool Known() const { return image_ != nullptr; }
    const unsigned char* Nodes() const { return nodes_; }
    uint32_t Count() const { return count_; }
    // Whether the image holds the text as a string at all: an entry with a keyword the image
    // does not hold cannot be.
    bool Holds(const char* text) const { return compiled_->HoldsString(text); }
    // The first entry from `i` on whose keyword has the hash, Count() when there is none: the
    // one field compared in a tight loop over the table.
    uint32_t NextWithHash(uint32_t i, uint16_t hash) const {
        const unsigned char* at = nodes_ + static_cast<size_t>(i) * kDxdNodeSize + offsetof(DxdNodeEntry, keywordHash);
        for (; i < count_; ++i, at += kDxdNodeSize) {
            uint16_t entryHash = 0;
            std::memcpy(&entryHash, at, sizeof entryHash);
            if (entryHash == hash) return i;
        }
        return count_;
    }
    // An empty entry (keyword slot 0) ends a list of entries.
    uint16_t KeywordSlot(uint32_t i) const { return Field<uint16_t>(i, offsetof(DxdNodeEntry, keywordSlot)); }
    uint32_t FirstChild(uint32_t i) const { return Field<uint32_t>(i, offsetof(DxdNodeEntry, firstChild)); }
    // The first entry with the keyword slot in the list that begins at `start`, 0 when there is
    // none: the keyword slots of the list read one after the other.
    uint32_t FirstInList(uint32_t start, uint16_t slot) const {
        if (start == 0 || start >= count_) return 0;
        const unsigned char* at = nodes_ + static_cast<size_t>(start) * kDxdNodeSize;
        const unsigned char* const end = nodes_ + static_cast<size_t>(count_) * kDxdNodeSize;
        for (; at != end; at += kDxdNodeSize) {
            uint16_t entrySlot = 0;
            std::memcpy(&entrySlot, at + offsetof(DxdNodeEntry, keywordSlot), sizeof entrySlot);
            if (entrySlot == slot) return static_cast<uint32_t>((at - nodes_) / kDxdNodeSize);
            if (entrySlot == 0) return 0;
        }
        return 0;
    }
    // The string slot of a text, 0 when the image holds no such string: the slots are numbered
    // in the strings' byte order and every distinct string has one, so an entry has a keyword
    // exactly when its keyword slot is the keyword's (as the description's own searches take it).
    uint16_t SlotOf(const char* text) const {
        if (!Holds(text)) return 0;
        uint32_t low = 1;
        uint32_t high = image_->GetStringSlots();
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            const int order = std::strcmp(image_->GetString(middle), text);
            if (order == 0) return static_cast<uint16_t>(middle);
            if (order < 0) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return 0;
    }

private:
    template <typename T>
    T Field(uint32_t i, size_t offset) const {
        T value = 0;
        std::memcpy(&value, nodes_ + static_cast<size_t>(i) * kDxdNodeSize + offset, sizeof value);
        return value;
    }

    CDeviceDescription_PlugIn_bin* compiled_ = nullptr;
    const CDxdImage* image_ = nullptr;
    const unsigned char* nodes_ = nullptr;
    uint32_t count_ = 0;
};

}  // namespace

bool CFeatureEntries::Find(CDeviceDescription_PlugIn* description, const char* keyword) {
    first_.clear();
    any_ = false;
    nodes_ = nullptr;
    nodeCount_ = 0;
    const NodeTable table(description);
    if (!table.Known() || !keyword) return false;
    nodes_ = table.Nodes();
    nodeCount_ = table.Count();
    const uint16_t keywordSlot = table.SlotOf(keyword);
    const uint16_t featureSlot = table.SlotOf("*Feature:");
    // The top-level list begins at entry 1; a list runs from its owner's first child to the
    // next empty entry.
    uint32_t end = 1;
    while (end < table.Count() && table.KeywordSlot(end) != 0) ++end;
    first_.assign(end, kUnknown);
    if (featureSlot == 0) return true;
    for (uint32_t i = 1; i < end; ++i) {
        if (table.KeywordSlot(i) != featureSlot) continue;
        first_[i] = keywordSlot != 0 ? table.FirstInList(table.FirstChild(i), keywordSlot) : 0;
        any_ = any_ || first_[i] != 0;
    }
    return true;
}

uint16_t CFeatureEntries::ValueSlotOf(uint32_t entry) const {
    if (!nodes_ || entry >= nodeCount_) return 0;
    uint16_t slot = 0;
    std::memcpy(&slot, nodes_ + static_cast<size_t>(entry) * kDxdNodeSize + offsetof(DxdNodeEntry, valueSlot),
                sizeof slot);
    return slot;
}

bool DescriptionHoldsKeywordEntry(CDeviceDescription_PlugIn* description, const char* keyword) {
    const NodeTable table(description);
    if (!table.Known()) return true;
    // A keyword the image holds nowhere is no entry's: nothing needs to be walked. Entries are
    // compared by their keyword's hash first, as the description's own searches do.
    if (!keyword || !table.Holds(keyword)) return false;
    const uint16_t slot = table.SlotOf(keyword);
    const uint16_t hash = DxdStringHash(std::string_view(keyword));
    for (uint32_t i = table.NextWithHash(0, hash); i < table.Count(); i = table.NextWithHash(i + 1, hash)) {
        if (table.KeywordSlot(i) == slot) return true;
    }
    return false;
}

}  // namespace Kwpf
