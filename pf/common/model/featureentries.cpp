#include "model/featureentries.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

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
    std::vector<CFeatureEntries> entries;
    const bool known = FindEach(description, {keyword}, entries);
    *this = std::move(entries.front());
    return known;
}

bool CFeatureEntries::FindEach(CDeviceDescription_PlugIn* description, const std::vector<const char*>& keywords,
                               std::vector<CFeatureEntries>& entries) {
    entries.assign(keywords.size(), CFeatureEntries());
    const NodeTable table(description);
    if (!table.Known()) return false;
    // The top-level list begins at entry 1; a list runs from its owner's first child to the
    // next empty entry.
    uint32_t end = 1;
    while (end < table.Count() && table.KeywordSlot(end) != 0) ++end;
    const uint16_t featureSlot = table.SlotOf("*Feature:");
    std::vector<uint32_t*> firsts(keywords.size());
    for (size_t k = 0; k < keywords.size(); ++k) {
        // Every top-level entry counts as a feature without the keyword until the walk sees it.
        entries[k].first_.assign(end, featureSlot != 0 ? 0 : kUnknown);
        entries[k].first_[0] = kUnknown;
        entries[k].nodes_ = table.Nodes();
        entries[k].nodeCount_ = table.Count();
        firsts[k] = entries[k].first_.data();
    }
    if (featureSlot == 0) return true;
    // What an entry's keyword slot means to the walk: the end of a list, the keyword of an
    // object of `entries` (its number + 1), or nothing (0, and any slot past the marks). A
    // keyword asked twice is found once.
    constexpr uint8_t kListEnd = 0xFF;
    std::vector<uint8_t> marks(1, kListEnd);
    std::vector<size_t> sameAs(keywords.size());
    size_t asked = 0;
    // With one keyword to find (the usual pass), the last one marked: its slot is compared alone.
    size_t onlyAsked = 0;
    uint16_t onlySlot = 0;
    for (size_t k = 0; k < keywords.size(); ++k) {
        sameAs[k] = k;
        const uint16_t slot = keywords[k] && k + 1 < kListEnd ? table.SlotOf(keywords[k]) : 0;
        if (slot == 0) continue;
        if (slot >= marks.size()) marks.resize(slot + 1u, 0);
        if (marks[slot] != 0) {
            sameAs[k] = marks[slot] - 1u;
            continue;
        }
        marks[slot] = static_cast<uint8_t>(k + 1);
        onlyAsked = k;
        onlySlot = slot;
        ++asked;
    }
    const uint8_t* const markOf = marks.data();
    const size_t markCount = marks.size();
    const unsigned char* const nodes = table.Nodes();
    const unsigned char* const last = nodes + static_cast<size_t>(table.Count()) * kDxdNodeSize;
    for (uint32_t i = 1; i < end; ++i) {
        if (table.KeywordSlot(i) != featureSlot) {
            for (uint32_t* first : firsts) first[i] = kUnknown;
            continue;
        }
        const uint32_t start = table.FirstChild(i);
        if (asked == 0 || start == 0 || start >= table.Count()) continue;
        // The keyword slots of the list, read one after the other.
        const unsigned char* at = nodes + static_cast<size_t>(start) * kDxdNodeSize;
        if (asked == 1) {
            for (; at != last; at += kDxdNodeSize) {
                uint16_t slot = 0;
                std::memcpy(&slot, at + offsetof(DxdNodeEntry, keywordSlot), sizeof slot);
                if (slot == onlySlot) {
                    firsts[onlyAsked][i] = static_cast<uint32_t>((at - nodes) / kDxdNodeSize);
                    break;
                }
                if (slot == 0) break;
            }
            continue;
        }
        size_t missing = asked;
        for (; at != last; at += kDxdNodeSize) {
            uint16_t slot = 0;
            std::memcpy(&slot, at + offsetof(DxdNodeEntry, keywordSlot), sizeof slot);
            const uint8_t mark = slot < markCount ? markOf[slot] : 0;
            if (mark == 0) continue;
            if (mark == kListEnd) break;
            uint32_t& first = firsts[mark - 1u][i];
            if (first != 0) continue;
            first = static_cast<uint32_t>((at - nodes) / kDxdNodeSize);
            if (--missing == 0) break;
        }
    }
    for (size_t k = 0; k < keywords.size(); ++k) {
        if (sameAs[k] != k) {
            entries[k].first_ = entries[sameAs[k]].first_;
        }
        for (uint32_t i = 1; i < end && !entries[k].any_; ++i) {
            entries[k].any_ = entries[k].first_[i] != 0 && entries[k].first_[i] != kUnknown;
        }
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
