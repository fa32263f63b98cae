// A pass over every feature of the manager for one "*...:" attribute of the description, asking
// only the features that can have it. A feature of the system's own description (a plain
// CFeature_PlugIn) answers such an attribute from its own entries and nothing else, so when no
// entry anywhere in the description has the keyword, none of those features needs asking; the
// others (the core's features, and the special features with answers of their own) are always
// asked. Most models have no entry at all for the print-time attributes that name a core feature
// or a PPD order, and each question costs a search of the feature's entries.
#pragma once
#include <windows.h>

namespace Kwpf {

class CDeviceModelMgr;

class CAttributeScan {
public:
    // The description is read once, here: it cannot change while the pass runs.
    CAttributeScan(CDeviceModelMgr& manager, const char* keyword);

    // False when asking the feature for the attribute cannot find it.
    bool MayHave(PCSTR feature) const;

    // Whether an entry of the description has the keyword (tests).
    bool DescriptionHasKeyword() const { return descriptionHas_; }

private:
    CDeviceModelMgr& manager_;
    bool descriptionHas_ = true;
};

}  // namespace Kwpf
