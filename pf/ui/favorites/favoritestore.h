// The saved settings (favorites) of one printer and user, kept in the per-user registry below
// the printer's "Favorite" key: one key per entry named by the hex form of its display name,
// with its position ("Order"), a user's comment ("Comment") and one value per stored feature
// that differs from the feature's default. The store object is short-lived: callers build it
// on the stack over the data manager, use it and drop it; building it creates or upgrades the
// store.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "dialogs/uicommands.h"

namespace Kwpf {

class CFinalSolutionsInfo;
class IDataMgr;

// The stamp of the store's layout; a store with another stamp is upgraded when it is opened.
inline constexpr char16_t kFavoriteStoreVersion[] = u"6.9.1.1";

// Features whose values are secrets ("*Security:" "Encrypt"): kept and exported scrambled only.
bool IsEncryptFeature(IDataMgr* dataMgr, const std::string& feature);

// False for the features whose value in a loaded saved setting is not checked against the
// options they offer; true for every other feature.
bool IsCheckedFavoriteKey(const std::string& feature);

// One stored entry as the constraint messages see it.
class IFavoriteInterfaceForCstMsg {
public:
    // The entry's value of the feature; false (and an empty value) when it holds none.
    virtual bool ReadValue(const std::string& feature, std::u16string& value) = 0;
    // Removes the feature's value from the entry.
    virtual bool DeleteEntry(const std::string& feature) = 0;
    virtual ~IFavoriteInterfaceForCstMsg() = default;
};

class CUICmd_Favorite : public CUICmd_DefaultBase {
public:
    explicit CUICmd_Favorite(IDataMgr* dataMgr);
    CUICmd_Favorite(const CUICmd_Favorite&) = delete;
    CUICmd_Favorite& operator=(const CUICmd_Favorite&) = delete;

    ~CUICmd_Favorite() override;
    // Nothing to run: the store is used through its operations.
    LONG_PTR Execute() override;
    // "Booklet" is kept whatever its description says; every other feature by the base rule.
    bool IsPersistentFeature(const std::string& feature) override;

    virtual bool Exists(const std::u16string& name);
    // Every entry in its stored order.
    virtual void EnumNames(std::vector<std::u16string>& names);
    virtual DWORD GetCount();
    virtual bool IsDefaultName(const std::u16string& name);
    // The display names of the predefined entries ("FavoriteDefaultList"; only "Standard" and
    // "Previous" on a customised driver).
    virtual void EnumDefaultNames(std::vector<std::u16string>& names);
    virtual std::u16string GetPreviousName();
    virtual bool HasComment(const std::u16string& name);
    // The entries a user saved (those with a comment), in stored order.
    virtual void EnumSavedNames(std::vector<std::u16string>& names);
    // Gives every stored entry the position it has in the list; the list must hold each stored
    // name once.
    virtual bool Reorder(const std::vector<std::u16string>& names);
    // A new, empty entry at the end; false when the name is taken.
    virtual bool SetOrderLast(const std::u16string& name);
    virtual bool Delete(const std::u16string& name);
    virtual bool Rename(const std::u16string& oldName, const std::u16string& newName);
    virtual bool ClearSettings(const std::u16string& name);
    virtual bool WritePaperSize(const std::u16string& name, const std::string& feature, const std::u16string& value);
    virtual bool WriteSetting(const std::u16string& name, const std::string& feature, const std::u16string& value);
    // False when the entry holds no value of the feature; the value is then the default and
    // usedDefault is set. Nothing is touched when the entry does not exist.
    virtual bool ReadSetting(const std::u16string& name, const std::string& feature, std::u16string& value,
                             bool& usedDefault);
    virtual bool WriteComment(const std::u16string& name, const std::u16string& text);
    virtual bool ReadComment(const std::u16string& name, std::u16string& text);
    virtual bool FindDefaultListOption(const std::u16string& name, std::string& option);
    // The features a saved setting may hold, the same for the whole process.
    virtual const std::vector<std::string>& GetSharedState();
    virtual bool EnumStoredFeatures(const std::u16string& name, std::vector<std::string>& features);
    virtual bool IsDefaultValue(const std::string& feature, const std::u16string& value);
    virtual std::u16string GetDefaultValue(const std::string& feature);
    virtual bool FilterHeaderFooterFeatures(FeatureList& features);
    // After a saved setting was loaded: the header and footer values the load could not keep
    // become solutions (to show), and the features to remove from the entry are listed.
    virtual void ApplyHeaderFooterValues(IFavoriteInterfaceForCstMsg* entry, CFinalSolutionsInfo& solutions,
                                         std::vector<std::string>& removed, bool& changed);
    virtual std::u16string GetFavoritesKeyPath(HANDLE printer);
    virtual bool CreateStore();
    virtual bool UpgradeStore();
    virtual void CollectFeaturesToSave();

private:
    std::u16string EntryPath(const std::u16string& name) const;
    bool WriteOrder(const std::u16string& name, DWORD order);
    bool IsPrevious(const std::u16string& name);
    // Entries whose values live in the registry: user entries and "Previous".
    bool IsWritableEntry(const std::u16string& name);
    bool ReadOptionValue(const std::u16string& name, const std::string& feature, std::u16string& value);
    void DefaultListOptions(std::vector<std::string>& options);
    // Renumbers a store whose positions do not fit its entries; the entries all stay.
    void RepairOrder(std::vector<std::pair<DWORD, std::u16string>>& found, std::vector<std::u16string>& names);

    std::u16string keyPath_;
};

// One stored entry over the registry.
class CFavoriteFromReg : public IFavoriteInterfaceForCstMsg {
public:
    CFavoriteFromReg(const std::u16string& name, IDataMgr* dataMgr) : name_(name), dataMgr_(dataMgr) {}
    bool ReadValue(const std::string& feature, std::u16string& value) override;
    bool DeleteEntry(const std::string& feature) override;
    ~CFavoriteFromReg() override = default;

private:
    std::u16string name_;
    IDataMgr* dataMgr_;
};

}  // namespace Kwpf
