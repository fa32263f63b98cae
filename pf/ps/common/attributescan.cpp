#include "common/attributescan.h"

#include <cstring>
#include <string_view>
#include <typeinfo>

#include "description/description.h"
#include "description/dxdimage.h"
#include "model/devicemodelmgr.h"
#include "model/feature.h"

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

// Whether any entry of the compiled description has the keyword; true when that cannot be told.
// Entries are compared by their keyword's hash first, as the description's own searches do.
bool HasEntryWithKeyword(CDeviceDescription_PlugIn* description, const char* keyword) {
    auto* compiled = dynamic_cast<CDeviceDescription_PlugIn_bin*>(description);
    const CDxdImage* image = compiled ? compiled->GetImage() : nullptr;
    if (!image || image->IsEmpty() || !image->GetNodeTable()) return true;
    const uint16_t hash = DxdStringHash(std::string_view(keyword));
    const auto* nodes = reinterpret_cast<const BYTE*>(image->GetNodeTable());
    const uint32_t count = image->GetNodeCount();
    for (uint32_t i = 0; i < count; ++i) {
        const BYTE* entry = nodes + static_cast<size_t>(i) * kDxdNodeSize;
        uint16_t entryHash = 0;
        std::memcpy(&entryHash, entry + offsetof(DxdNodeEntry, keywordHash), sizeof entryHash);
        if (entryHash != hash) continue;
        uint16_t slot = 0;
        std::memcpy(&slot, entry + offsetof(DxdNodeEntry, keywordSlot), sizeof slot);
        const char* text = image->GetString(slot);
        if (!text || std::strcmp(text, keyword) == 0) return true;
    }
    return false;
}

}  // namespace

CAttributeScan::CAttributeScan(CDeviceModelMgr& manager, const char* keyword) : manager_(manager) {
    if (!keyword || keyword[0] != '*' || IsAnsweredOtherwise(keyword)) return;
    descriptionHas_ = HasEntryWithKeyword(manager.GetDeviceDescription(), keyword);
}

bool CAttributeScan::MayHave(PCSTR feature) const {
    if (descriptionHas_) return true;
    const CFeature* object = feature ? manager_.FindFeature(feature) : nullptr;
    // Only the plain features of the description are known to answer from their entries alone.
    return !object || typeid(*object) != typeid(CFeature_PlugIn);
}

}  // namespace Kwpf
