#include "model/attributescan.h"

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

CAttributeScan::CAttributeScan(CDeviceModelMgr& manager, const char* keyword) : manager_(manager), keyword_(keyword) {
    if (!keyword || keyword[0] != '*' || IsAnsweredOtherwise(keyword)) return;
    // The description the features of the system's own model answer from.
    auto* model = dynamic_cast<CDeviceModel_PlugIn*>(manager.GetContainer().GetModel(kModelPlugIn));
    description_ = model ? model->GetDescription() : nullptr;
    if (description_) descriptionHas_ = HasEntryWithKeyword(description_, keyword);
}

bool CAttributeScan::MayHave(PCSTR feature) const {
    // A plain feature is asked about without being made.
    return descriptionHas_ || !manager_.FindPlainFeatureNode(feature);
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
