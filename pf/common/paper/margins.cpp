/*
 * Copies the print margins from the data manager's settings into a map once, in the constructor,
 * and answers the getters from that map alone. A reset goes the other way: it writes default
 * values to the settings and leaves the map as it was, so the new values show in a CMargins object
 * constructed afterwards.
 */
#include "paper/margins.h"

#include <vector>

#include "model/datamgr.h"

namespace Kwpf {

namespace {

const char* const kSides[] = {"_Left", "_Top", "_Right", "_Bottom"};

// Entry 3 gives "MarginsEntry3" and entry 7 gives "Margins"; the constructor and the reset both
// build their setting names from this prefix.
std::string EntryPrefix(int n) { return n <= CMargins::kEntryCount ? "MarginsEntry" + std::to_string(n) : "Margins"; }

LONG ReadMargin(IDataMgr* dataMgr, const std::string& feature) {
    int value = 0;
    if (!dataMgr || FAILED(dataMgr->GetOptionInt(feature, value))) {
        return 0;
    }
    return value;
}

}  // namespace

CMargins::CMargins(IDataMgr* dataMgr) : dataMgr_(dataMgr) {
    for (int n = 1; n <= kOtherSizes; ++n) {
        const std::string prefix = EntryPrefix(n);
        Entry entry;
        if (n == kOtherSizes) {
            entry.paperSize = "dummy";
        } else if (!dataMgr_ || FAILED(dataMgr_->GetOptionString(prefix + "_PaperSize", entry.paperSize)) ||
                   entry.paperSize.empty()) {
            entry.paperSize = "NotDefined";
        }
        entry.left = ReadMargin(dataMgr_, prefix + "_Left");
        entry.top = ReadMargin(dataMgr_, prefix + "_Top");
        entry.right = ReadMargin(dataMgr_, prefix + "_Right");
        entry.bottom = ReadMargin(dataMgr_, prefix + "_Bottom");
        entries_[n] = entry;
    }
}

CMargins::~CMargins() = default;

std::string CMargins::GetEntryPaperSize(int n) const {
    const auto it = entries_.find(n);
    return it == entries_.end() ? std::string() : it->second.paperSize;
}

bool CMargins::GetMarginRect(int n, LONG* left, LONG* top, LONG* right, LONG* bottom) const {
    const auto it = entries_.find(n);
    if (it == entries_.end()) {
        return false;
    }
    // Each output may be null, so a caller can ask for one side alone.
    if (left) {
        *left = it->second.left;
    }
    if (top) {
        *top = it->second.top;
    }
    if (right) {
        *right = it->second.right;
    }
    if (bottom) {
        *bottom = it->second.bottom;
    }
    return true;
}

void CMargins::ResetEntryToDefault(int n) {
    if (!dataMgr_ || n < 1) {
        return;
    }
    const std::string prefix = EntryPrefix(n);
    for (const char* side : kSides) {
        const std::string feature = prefix + side;
        std::vector<std::string> values;
        // The first value of the list is taken as the default. A failed or empty answer skips this
        // side, and the loop goes on with the next one.
        if (SUCCEEDED(dataMgr_->GetFeatureAttributeList(feature, "DefaultOption", values)) && !values.empty()) {
            dataMgr_->SetOptionString(feature, values.front());
        }
    }
}

}  // namespace Kwpf
