// A pass over every feature of the manager for one "*...:" attribute of the description, at
// print time (the settings item for the rendering side, the rendering side's feature map and PPD
// order). A feature of the system's own description (a plain CFeature_PlugIn) answers such an
// attribute from its own entries and nothing else: when no entry anywhere in the description has
// the keyword, none of those features needs asking, and where one may, its first entry is read
// straight from the description rather than through the manager's layers. The others (the core's
// features, and the special features with answers of their own) are always asked through the
// manager. Most models have no entry at all for the attributes that name a core feature or a PPD
// order, or only a few features have one, and each question costs a search of the feature's
// entries: the features that have the keyword are found once, in one pass over the description.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kwpf {

class CDeviceDescription_PlugIn;
class CDeviceModelMgr;

class CAttributeScan {
public:
    // The description is read once, here: it cannot change while the pass runs. With
    // `findFeatures` the features that have the keyword are found (one whole pass over the
    // description, worth it for an attribute few features have); else only whether any has it.
    CAttributeScan(CDeviceModelMgr& manager, const char* keyword, bool findFeatures = false);

    // False when asking the feature for the attribute cannot find it.
    bool MayHave(PCSTR feature) const;
    // The attribute's first value, as GetFirstFeatureAttribute gives it; false when the feature
    // does not have it.
    bool Read(const std::string& feature, std::string& value) const;

    // Whether an entry of the description has the keyword (tests).
    bool DescriptionHasKeyword() const { return descriptionHas_; }

private:
    CDeviceModelMgr& manager_;
    const char* keyword_;
    CDeviceDescription_PlugIn* description_ = nullptr;  // null: every feature goes through the manager
    bool descriptionHas_ = true;
    // The top-level entries that have the keyword, when the description could tell.
    std::vector<uint32_t> owners_;
    bool ownersKnown_ = false;
};

}  // namespace Kwpf
