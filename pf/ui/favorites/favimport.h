// Moving one saved setting between the editor and an export file: the imported entry as the
// store's header and footer step sees it, and the check of an imported entry against the
// administrator's locks and the rules.
#pragma once
#include <windows.h>

#include <string>

#include "favorites/favoritecache.h"
#include "favorites/favoritestore.h"

namespace Kwpf {

class IDataMgr;

// One imported entry (not owned) for the store's header and footer step.
class CFavoriteFromFile : public IFavoriteInterfaceForCstMsg {
public:
    explicit CFavoriteFromFile(FavoriteCacheEntry* entry) : m_entry(entry) {}
    bool ReadValue(const std::string& feature, std::u16string& value) override;
    bool DeleteEntry(const std::string& feature) override;
    ~CFavoriteFromFile() override = default;

private:
    FavoriteCacheEntry* m_entry;
};

// What trying an imported entry found.
struct ImportCheckResult {
    bool refused = false;   // a value the administrator forbids (the entry keeps it)
    bool reported = false;  // the rules changed settings: the entry holds their values now
};

// Takes out of an imported entry a watermark picture that is not a file of this computer's
// drives and says so over `parent` (no message without a window); true when it did.
bool LeaveOutForeignWatermarkBitmap(IDataMgr* dataMgr, HWND parent, FavoriteCacheEntry& entry);

// Tries the entry's values against the current settings and the rules of opening the document
// properties, shows message 112 or 61 over `parent` (no message without a window) and, after 61,
// mends the entry. The current settings end as they were.
ImportCheckResult CheckImportedFavorite(IDataMgr* dataMgr, HWND parent, FavoriteCacheEntry& entry);

}  // namespace Kwpf
