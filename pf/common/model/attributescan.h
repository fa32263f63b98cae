// A pass over every feature of the manager for one "*...:" attribute of the description, at
// print time (the settings item for the rendering side, the rendering side's feature map and PPD
// order). A feature of the system's own description (a plain CFeature_PlugIn) answers such an
// attribute from its own entries and nothing else: when no entry anywhere in the description has
// the keyword, none of those features needs asking, and where one may, its first entry is read
// straight from the description rather than through the manager's layers. The others (the core's
// features, and the special features with answers of their own) are always asked through the
// manager. Most models have no entry at all for the attributes that name a core feature or a PPD
// order, or only a few features have one, and each question costs a search of the feature's
// entries: each feature's first entry of the keyword can be found once, in one walk over the
// features' own lists.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "model/featureentries.h"

namespace Kwpf {

class CDeviceDescription_PlugIn;
class CDeviceModelMgr;
struct DXDNODE;

class CAttributeScan {
public:
    // The description is read once, here: it cannot change while the pass runs. With
    // `findFeatures` each feature's first entry of the keyword is found (one walk over the
    // features' own lists, worth it when most features are asked); else only whether any entry
    // of the description has it, and a feature that may have it is asked when it is read.
    CAttributeScan(CDeviceModelMgr& manager, const char* keyword, bool findFeatures = false);
    CAttributeScan(const CAttributeScan&) = delete;
    CAttributeScan& operator=(const CAttributeScan&) = delete;

    // False when asking the feature for the attribute cannot find it.
    bool MayHave(PCSTR feature) const;
    // The attribute's first value, as GetFirstFeatureAttribute gives it; false when the feature
    // does not have it.
    bool Read(const std::string& feature, std::string& value) const;
    // MayHave and Read of the name at `position` of `names`, the manager's feature list as
    // GetFeatureArray gave it: a pass over that list has each feature by its position rather
    // than by its name. ReadTextAt gives the value where it lies when it can: the text lives as
    // long as the description, or in `storage` when the manager answered; null when the feature
    // does not have the attribute.
    bool MayHaveAt(PCSTR const* names, DWORD position) const;
    const char* ReadTextAt(PCSTR const* names, DWORD position, std::string& storage) const;

    // Whether an entry of the description has the keyword; with `findFeatures`, an entry of a
    // feature's own list (tests).
    bool DescriptionHasKeyword() const { return descriptionHas_; }

private:
    CDeviceModelMgr& manager_;
    const char* keyword_;
    CDeviceDescription_PlugIn* description_ = nullptr;  // null: every feature goes through the manager
    bool descriptionHas_ = true;
    // Each feature's first entry of the keyword, when `findFeatures` asked for them and the
    // description could tell (kUnknown for every feature otherwise: the description is asked):
    // the ones the manager found with its table when it was asked to, else the pass's own.
    CFeatureEntries ownEntries_;
    const CFeatureEntries* entries_ = &ownEntries_;
    // Texts of the description found to need no macro or resource library, by their address (a
    // text of the description stays where it is): most features share a few values.
    mutable const char* plainTexts_[4] = {};
    mutable unsigned nextPlainText_ = 0;

    bool MayHavePlain(const DXDNODE* plain) const;
    // The value of a plain feature as the description holds it.
    enum class PlainValue { Absent, InPlace, ManagersWay };
    PlainValue PlainTextOf(const DXDNODE& plain, const char*& text) const;
    // Whether the text is read as it stands, not the manager's way.
    bool IsPlainText(const char* text) const;
};

}  // namespace Kwpf
