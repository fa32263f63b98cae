// The favorites editor's working copy of the saved settings: the entries in their stored order
// with names and comments, the selected entry, and the values of entries read from an export
// file that are not stored yet. Every lookup goes by an entry's display name.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "favorites/favoritestore.h"

namespace Kwpf {

class IDataMgr;

struct FavoriteCacheEntry {
    // The name under which the entry is stored (for an imported entry: the name in the file);
    // the editor never changes it.
    std::u16string storedName;
    // The name shown and edited; a rename changes only this until the editor commits.
    std::u16string displayName;
    std::u16string comment;
    // The values of an entry read from an export file; empty for stored entries.
    std::map<std::string, std::u16string> values;
};

class CFavoriteDataCache {
public:
    explicit CFavoriteDataCache(IDataMgr* dataMgr);
    virtual ~CFavoriteDataCache();
    CFavoriteDataCache(const CFavoriteDataCache&) = delete;
    CFavoriteDataCache& operator=(const CFavoriteDataCache&) = delete;

    void LoadEntries();
    void CollectDisplayNames(std::vector<std::u16string>& names);
    // Takes the entry over. An entry whose display name is already listed becomes the selection.
    void AddEntry(FavoriteCacheEntry* entry);
    bool Contains(const std::u16string& name);
    // The first entry of that display name; 0 when there is none.
    size_t IndexOf(const std::u16string& name);
    bool LoadEntryValues(std::map<std::string, std::u16string>& values);
    bool DeleteSelected();
    bool ReadValue(const std::string& feature, std::u16string& value, bool& usedDefault);
    bool ReadValueA(const std::string& feature, std::string& value, bool& usedDefault);
    bool ReadValueInt(const std::string& feature, int& value, bool& usedDefault);
    bool IsExternalFeature(const std::string& feature);
    // The listed features' values that are not 0, in decimal, joined with ",".
    std::u16string JoinNonZeroValues(const std::vector<std::string>& features);

    std::vector<FavoriteCacheEntry*>& GetEntries() { return entries_; }
    size_t GetSelection() const { return selection_; }
    void SetSelection(size_t selection) { selection_ = selection; }
    CUICmd_Favorite& GetStore() { return store_; }

private:
    FavoriteCacheEntry* Selected();

    IDataMgr* dataMgr_;
    std::vector<FavoriteCacheEntry*> entries_;
    size_t selection_ = 0;
    CUICmd_Favorite store_;
};

}  // namespace Kwpf
