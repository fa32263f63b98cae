#include "model/attributescan.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "description/description.h"
#include "description/dxdimage.h"
#include "model/devicemodel_plugin.h"
#include "model/devicemodelmgr.h"
#include "model/firstattribute.h"

namespace Kwpf {

namespace {

// Attributes a feature answers otherwise than from its own entries (the customisation's, the
// default's, the pictures and the lists made of more than one entry): their features are
// always asked.
bool IsAnsweredOtherwise(const char* keyword) {
    static constexpr const char* kOther[] = {"*CustomizeFlag:", "*CustomizedDefault:", "*FactoryDefault:",
                                             "*Bitmap:",        "*Bitmap2:",           "*Action:",
                                             "*MinMaxSb:",      "*MinMaxDb:",          "*InhibitCharsSb:",
                                             "*InhibitCharsDb:", "*ErrMsgID:"};
    for (const char* other : kOther) {
        if (std::strcmp(keyword, other) == 0) return true;
    }
    return false;
}

// The compiled description's node table, read entry by entry; empty when the description is
// not a compiled one. Entries are compared by their keyword's hash first, as the description's
// own searches do.
class NodeTable {
public:
    NodeTable(CDeviceDescription_PlugIn* description, const char* keyword)
        : keyword_(keyword), hash_(DxdStringHash(std::string_view(keyword))) {
        auto* compiled = dynamic_cast<CDeviceDescription_PlugIn_bin*>(description);
        image_ = compiled ? compiled->GetImage() : nullptr;
        if (!image_ || image_->IsEmpty() || !image_->GetNodeTable()) {
            image_ = nullptr;
            return;
        }
        nodes_ = reinterpret_cast<const BYTE*>(image_->GetNodeTable());
        count_ = image_->GetNodeCount();
        // A keyword the image holds nowhere is no entry's: nothing needs to be walked.
        if (!compiled->HoldsString(keyword)) count_ = 0;
    }
    bool Known() const { return image_ != nullptr; }
    uint32_t Count() const { return count_; }
    // 1: the entry has the keyword, 0: it has not, -1: its keyword cannot be read.
    int HasKeyword(uint32_t i) const {
        if (Field<uint16_t>(i, offsetof(DxdNodeEntry, keywordHash)) != hash_) return 0;
        const char* text = image_->GetString(Field<uint16_t>(i, offsetof(DxdNodeEntry, keywordSlot)));
        if (!text) return -1;
        return std::strcmp(text, keyword_) == 0 ? 1 : 0;
    }
    // The first entry from `i` on whose keyword has the keyword's hash, Count() when there is
    // none: the one field compared in a tight loop over the table.
    uint32_t NextWithHash(uint32_t i) const {
        const BYTE* at = nodes_ + static_cast<size_t>(i) * kDxdNodeSize + offsetof(DxdNodeEntry, keywordHash);
        for (; i < count_; ++i, at += kDxdNodeSize) {
            uint16_t hash = 0;
            std::memcpy(&hash, at, sizeof hash);
            if (hash == hash_) return i;
        }
        return count_;
    }
    // An empty entry ends a list of entries.
    bool IsEnd(uint32_t i) const { return Field<uint16_t>(i, offsetof(DxdNodeEntry, keywordSlot)) == 0; }
    uint32_t FirstChild(uint32_t i) const { return Field<uint32_t>(i, offsetof(DxdNodeEntry, firstChild)); }

private:
    template <typename T>
    T Field(uint32_t i, size_t offset) const {
        T value = 0;
        std::memcpy(&value, nodes_ + static_cast<size_t>(i) * kDxdNodeSize + offset, sizeof value);
        return value;
    }

    const char* keyword_;
    uint16_t hash_;
    const CDxdImage* image_ = nullptr;
    const BYTE* nodes_ = nullptr;
    uint32_t count_ = 0;
};

// Whether any entry of the compiled description has the keyword; true when that cannot be told.
bool HasEntryWithKeyword(CDeviceDescription_PlugIn* description, const char* keyword) {
    const NodeTable table(description, keyword);
    if (!table.Known()) return true;
    for (uint32_t i = table.NextWithHash(0); i < table.Count(); i = table.NextWithHash(i + 1)) {
        if (table.HasKeyword(i) != 0) return true;
    }
    return false;
}

// The top-level entries (the features) of the compiled description with an entry of the keyword
// among their own, in index order; false when that cannot be told or more than a few have one.
// A list of entries runs from its owner's first child to the next empty entry, and the
// top-level list begins at entry 1.
constexpr size_t kFewFeatures = 64;

bool FeaturesWithKeyword(CDeviceDescription_PlugIn* description, const char* keyword,
                         std::vector<uint32_t>& owners) {
    const NodeTable table(description, keyword);
    if (!table.Known()) return false;
    // Where the lists holding the keyword begin.
    std::vector<uint32_t> starts;
    for (uint32_t i = table.NextWithHash(1); i < table.Count(); i = table.NextWithHash(i + 1)) {
        const int has = table.HasKeyword(i);
        if (has < 0) return false;
        if (has == 0) continue;
        // An attribute many features have is looked for in each of them: the first entries tell.
        if (starts.size() == kFewFeatures) return false;
        uint32_t start = i;
        while (start > 1 && !table.IsEnd(start - 1)) --start;
        if (starts.empty() || starts.back() != start) starts.push_back(start);
    }
    owners.clear();
    if (starts.empty()) return true;
    std::sort(starts.begin(), starts.end());
    for (uint32_t i = 1; i < table.Count() && !table.IsEnd(i); ++i) {
        const uint32_t child = table.FirstChild(i);
        if (child != 0 && std::binary_search(starts.begin(), starts.end(), child)) owners.push_back(i);
    }
    return true;
}

}  // namespace

CAttributeScan::CAttributeScan(CDeviceModelMgr& manager, const char* keyword, bool findFeatures)
    : manager_(manager), keyword_(keyword) {
    if (!keyword || keyword[0] != '*' || IsAnsweredOtherwise(keyword)) return;
    // The description the features of the system's own model answer from.
    auto* model = dynamic_cast<CDeviceModel_PlugIn*>(manager.GetContainer().GetModel(kModelPlugIn));
    description_ = model ? model->GetDescription() : nullptr;
    if (!description_) return;
    if (findFeatures && FeaturesWithKeyword(description_, keyword, owners_)) {
        ownersKnown_ = true;
        descriptionHas_ = !owners_.empty();
    } else {
        descriptionHas_ = HasEntryWithKeyword(description_, keyword);
    }
}

bool CAttributeScan::MayHave(PCSTR feature) const {
    // A plain feature is asked about without being made.
    const DXDNODE* plain = manager_.FindPlainFeatureNode(feature);
    if (!plain) return true;
    if (!descriptionHas_) return false;
    return !ownersKnown_ || std::binary_search(owners_.begin(), owners_.end(), static_cast<uint32_t>(plain->index));
}

bool CAttributeScan::Read(const std::string& feature, std::string& value) const {
    const DXDNODE* plain = description_ ? manager_.FindPlainFeatureNode(feature.c_str()) : nullptr;
    if (!plain) return GetFirstFeatureAttribute(manager_, feature, keyword_, value);
    if (!descriptionHas_) return false;
    const char* text = nullptr;
    DWORD size = 0;
    if (description_->GetChildValue(plain, &text, &size, keyword_, 0) != S_OK || !text) return false;
    // A text from the resource libraries or naming a macro takes the manager's way.
    if (text[0] == '@' || std::strstr(text, "RESDLL.StringRes.")) {
        return GetFirstFeatureAttribute(manager_, feature, keyword_, value);
    }
    value.assign(text);
    return true;
}

}  // namespace Kwpf
