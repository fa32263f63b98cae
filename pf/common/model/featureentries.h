// The entries of a compiled description that passes over every feature ask for, read straight
// from its node table: a print job asks each of a thousand features for one keyword, and a
// search of the description for each costs more than one walk over all the features' lists.
#pragma once
#include <cstdint>
#include <vector>

namespace Kwpf {

class CDeviceDescription_PlugIn;

// For each feature of the description (a top-level "*Feature:" entry), the first entry of its
// own list with one keyword: what the description's GetChildValue(feature, keyword, 0) finds.
class CFeatureEntries {
public:
    // An entry nothing is known of: no feature, or a description that is not a compiled one.
    static constexpr uint32_t kUnknown = UINT32_MAX;

    // One walk over the features' lists, each left at its first match. False when the
    // description is not a compiled one: nothing is known then.
    bool Find(CDeviceDescription_PlugIn* description, const char* keyword);
    // Find for each of several keywords in the one walk (a list is left once it has given
    // all of them): `entries` gets one object for each keyword, in their order.
    static bool FindEach(CDeviceDescription_PlugIn* description, const std::vector<const char*>& keywords,
                         std::vector<CFeatureEntries>& entries);

    // The first entry with the keyword in the list of the top-level entry `index`; 0 when the
    // feature has none, kUnknown when the entry is no feature (or Find failed).
    uint32_t FirstOf(uint32_t index) const { return index < first_.size() ? first_[index] : kUnknown; }
    // The string slot of the value of an entry FirstOf gave (0: none): values with the same slot
    // are the same text. Read from the description's table, which must still be there.
    uint16_t ValueSlotOf(uint32_t entry) const;
    // Whether a feature has the keyword.
    bool Any() const { return any_; }
    // The top-level entries run from 1 to below this: FirstOf tells the features among them.
    uint32_t TopLevelEnd() const { return static_cast<uint32_t>(first_.size()); }

private:
    std::vector<uint32_t> first_;
    bool any_ = false;
    const unsigned char* nodes_ = nullptr;  // the description's node table, once Find read it
    uint32_t nodeCount_ = 0;
};

// Whether any entry of the compiled description has the keyword; true when that cannot be told.
bool DescriptionHoldsKeywordEntry(CDeviceDescription_PlugIn* description, const char* keyword);

}  // namespace Kwpf
