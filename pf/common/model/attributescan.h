// A pass over every feature of the manager for one "*...:" attribute of the description, at
// print time (the settings item for the rendering side, the rendering side's feature map and PPD
// order). A feature of the system's own description (a plain CFeature_PlugIn) answers such an
// attribute from its own entries and nothing else: when no entry anywhere in the description has
// the keyword, none of those features needs asking, and where one may, its first entry is read
// straight from the description rather than through the manager's layers. The others (the core's
// features, and the special features with answers of their own) are always asked through the
// manager. Most models have no entry at all for the attributes that name a core feature or a PPD
// order, and each question costs a search of the feature's entries.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class CDeviceDescription_PlugIn;
class CDeviceModelMgr;

class CAttributeScan {
public:
    // The description is read once, here: it cannot change while the pass runs.
    CAttributeScan(CDeviceModelMgr& manager, const char* keyword);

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
};

}  // namespace Kwpf
