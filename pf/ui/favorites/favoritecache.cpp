/*
 * Keeps the saved settings as a list of heap-allocated entries with one selected index, and
 * answers value lookups for the selected entry. Construction fills the list from the store and
 * then picks the selection; later reads and the deletion go through Selected(), so they depend on
 * that index. A value comes from the store, from the current settings for external features, or
 * from the values held in the entry itself. Deleting keeps the list, the store and the remembered
 * current name in step.
 */
#include "favorites/favoritecache.h"

#include <algorithm>

#include "base/strutil.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

constexpr char kCurrentSelName[] = "FavoriteCurrentSelName";

}  // namespace

CFavoriteDataCache::CFavoriteDataCache(IDataMgr* dataMgr) : dataMgr_(dataMgr), store_(dataMgr) {
    // The entries must be loaded first, as IndexOf searches them. The remembered name is used only
    // while "IsFavoriteChanged" is "False"; otherwise the selection stays at 0.
    LoadEntries();
    std::u16string changed;
    std::u16string current;
    if (SUCCEEDED(dataMgr_->GetOptionW("IsFavoriteChanged", changed)) && changed == u"False" &&
        SUCCEEDED(dataMgr_->GetOptionW(kCurrentSelName, current))) {
        selection_ = IndexOf(current);
    }
}

// The cache owns its entries, including those handed to AddEntry, so callers must not delete them.
CFavoriteDataCache::~CFavoriteDataCache() {
    for (FavoriteCacheEntry* entry : entries_) delete entry;
}

void CFavoriteDataCache::LoadEntries() {
    std::vector<std::u16string> names;
    store_.EnumNames(names);
    for (const std::u16string& name : names) {
        auto* entry = new FavoriteCacheEntry;
        entry->displayName = name;
        entry->storedName = name;
        if (!store_.ReadComment(name, entry->comment)) entry->comment.clear();
        entries_.push_back(entry);
    }
}

void CFavoriteDataCache::CollectDisplayNames(std::vector<std::u16string>& names) {
    for (const FavoriteCacheEntry* entry : entries_) names.push_back(entry->displayName);
}

void CFavoriteDataCache::AddEntry(FavoriteCacheEntry* entry) {
    if (entry == nullptr) return;
    // The size before the push is the index the new entry will get: with three entries, a
    // duplicate name selects index 3, the newcomer, not the older entry.
    if (Contains(entry->displayName)) selection_ = entries_.size();
    entries_.push_back(entry);
}

bool CFavoriteDataCache::Contains(const std::u16string& name) {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&name](const FavoriteCacheEntry* entry) { return entry->displayName == name; });
}

size_t CFavoriteDataCache::IndexOf(const std::u16string& name) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->displayName == name) return i;
    }
    return 0;
}

// Null for an empty list or an index past the end; SetSelection does not check its argument, so
// callers test the result.
FavoriteCacheEntry* CFavoriteDataCache::Selected() {
    return selection_ < entries_.size() ? entries_[selection_] : nullptr;
}

bool CFavoriteDataCache::LoadEntryValues(std::map<std::string, std::u16string>& values) {
    FavoriteCacheEntry* entry = Selected();
    if (entry == nullptr) return false;
    if (!store_.Exists(entry->displayName)) {
        // This replaces the whole map, while the loop below adds to what the caller passed in and
        // may leave it partly filled on failure.
        values = entry->values;
        return true;
    }
    std::vector<std::string> features;
    store_.EnumStoredFeatures(entry->displayName, features);
    for (const std::string& feature : features) {
        std::u16string value;
        bool usedDefault = false;
        if (!store_.ReadSetting(entry->displayName, feature, value, usedDefault)) return false;
        values[feature] = value;
    }
    return true;
}

bool CFavoriteDataCache::DeleteSelected() {
    FavoriteCacheEntry* entry = Selected();
    if (entry == nullptr) return false;
    // A copy, because the entry is deleted before the name's last uses are settled in the store.
    const std::u16string name = entry->displayName;
    if (store_.IsDefaultName(name)) return true;
    // An entry renamed in the editor is still stored under its old name until the editor
    // commits: that is the name to delete, or the entry would come back on the next opening.
    std::u16string storedName;
    // Held values mark an entry read from a file, whose storedName may match an unrelated stored
    // entry; the empty test keeps that one from being deleted. If neither case fits, only the list
    // changes.
    if (store_.Exists(name)) {
        storedName = name;
    } else if (entry->values.empty() && entry->storedName != name && store_.Exists(entry->storedName) &&
               !store_.IsDefaultName(entry->storedName)) {
        storedName = entry->storedName;
    }
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    delete *it;
    entries_.erase(it);

    std::vector<std::string> defaults;
    std::string defaultOption;
    if (SUCCEEDED(dataMgr_->GetFeatureAttributeList("FavoriteDefaultList", "DefaultOption", defaults)) &&
        !defaults.empty()) {
        defaultOption = defaults.front();
    }
    std::u16string defaultName;
    if (defaultOption.empty() || !dataMgr_->GetOptionDisplayNameW("FavoriteDefaultList", defaultOption, defaultName)) {
        defaultName.clear();
    }
    bool result = true;
    if (!storedName.empty()) {
        result = store_.Delete(storedName);
        std::u16string current;
        // The remembered name must not point to the deleted entry, so it moves to the default's
        // display name, or to empty text if that cannot be found.
        if (SUCCEEDED(dataMgr_->GetOptionW(kCurrentSelName, current)) && !current.empty() && current == storedName) {
            dataMgr_->SetOptionW(kCurrentSelName, defaultName);
        }
    }
    selection_ = IndexOf(defaultName);
    return result;
}

bool CFavoriteDataCache::IsExternalFeature(const std::string& feature) {
    std::vector<std::string> kind;
    return SUCCEEDED(dataMgr_->GetFeatureAttributeList(feature, "*OEMDataType:", kind)) && !kind.empty() &&
           kind.front() == "EXTERNAL";
}

// Tries the store first, then the current settings for external features. A stored entry lacking
// the feature gets the default; held values count only for an entry not in the store.
bool CFavoriteDataCache::ReadValue(const std::string& feature, std::u16string& value, bool& usedDefault) {
    FavoriteCacheEntry* entry = Selected();
    if (entry == nullptr) return false;
    if (store_.ReadSetting(entry->displayName, feature, value, usedDefault)) return true;
    if (IsExternalFeature(feature)) {
        if (FAILED(dataMgr_->GetOptionW(feature, value))) value.clear();
        usedDefault = store_.IsDefaultValue(feature, value);
        return true;
    }
    auto it = entry->values.find(feature);
    if (store_.Exists(entry->displayName) || it == entry->values.end()) {
        usedDefault = true;
        value = store_.GetDefaultValue(feature);
        return true;
    }
    value = it->second;
    usedDefault = false;
    return true;
}

bool CFavoriteDataCache::ReadValueA(const std::string& feature, std::string& value, bool& usedDefault) {
    std::u16string wide;
    if (!ReadValue(feature, wide, usedDefault)) return false;
    value = WStringToUtf8(wide);
    return true;
}

bool CFavoriteDataCache::ReadValueInt(const std::string& feature, int& value, bool& usedDefault) {
    std::string text;
    if (!ReadValueA(feature, text, usedDefault)) return false;
    value = StringToLongA(text);
    return true;
}

std::u16string CFavoriteDataCache::JoinNonZeroValues(const std::vector<std::string>& features) {
    std::u16string joined;
    for (const std::string& feature : features) {
        int value = 0;
        bool usedDefault = false;
        // Unreadable values are skipped like zeros: 10, 0 and 25 give "10,25".
        if (!ReadValueInt(feature, value, usedDefault) || value == 0) continue;
        if (!joined.empty()) joined += u",";
        joined += Utf8ToWString(std::to_string(value));
    }
    return joined;
}

}  // namespace Kwpf
