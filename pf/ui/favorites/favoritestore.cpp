/*
 * Keeps a user's saved settings in the registry as a list of entries whose positions run from 0
 * without gaps, and answers questions about them. Building a store object finds the key, creates
 * or upgrades the store there, and fills the process-wide feature list if it is still empty. Two
 * kinds of entry share one list: for predefined entries other than "Previous" the key holds only a
 * place and the values come from the printer's description, while user entries and "Previous" hold
 * their values in the registry. A value equal to the default is not stored, so a missing value
 * reads as the default.
 */
#include "favorites/favoritestore.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/scramble.h"
#include "base/strutil.h"
#include "model/cstresult.h"
#include "model/datamgr.h"
#include "settings/userregistry.h"

namespace Kwpf {

namespace {

constexpr char kDefaultList[] = "FavoriteDefaultList";
constexpr char kStandardOption[] = "Standard";
constexpr char kPreviousOption[] = "Previous";
constexpr char16_t kVersionValue[] = u"DriverVersion";
constexpr char16_t kOrderValue[] = u"Order";
constexpr char16_t kCommentValue[] = u"Comment";
// Identifier of the string resource compared in place of the current "HFFont" value when that
// value is empty.
constexpr UINT kDefaultHeaderFooterFont = 20540;

// The list of features a saved setting may hold: filled once per process, on first use.
std::vector<std::string>& FeaturesToSave() {
    static std::vector<std::string> features;
    return features;
}

// A stored position: hexadecimal after "0x", else decimal; anything else reads as 0.
DWORD ParseOrder(const std::u16string& text) {
    uint32_t value = 0;
    if (!ParseUnsignedA(WStringToUtf8(text).c_str(), &value)) return 0;
    return value;
}

// Written in decimal, a form ParseOrder reads back.
std::u16string OrderText(DWORD order) { return Utf8ToWString(std::to_string(order)); }

// "*Feature:", the name under which a predefined entry's option holds the feature's value.
std::string OptionAttributeName(const std::string& feature) { return "*" + feature + ":"; }

bool Contains(const std::vector<std::u16string>& names, const std::u16string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The virtual functions called from here run in this class's own version, even when a derived
// object is being built. An empty keyPath_ means that no path could be built; Exists then answers
// false and the enumerations stay empty. The feature list is independent of the path, and a failed
// collection leaves it empty, so the next store object tries again.
CUICmd_Favorite::CUICmd_Favorite(IDataMgr* dataMgr) : CUICmd_DefaultBase(dataMgr, 1, std::string()) {
    keyPath_ = GetFavoritesKeyPath(m_dataMgr->GetPrinterHandle());
    if (!keyPath_.empty()) {
        if (CCurrentUserRegAccess(keyPath_).KeyExists()) {
            UpgradeStore();
        } else {
            CreateStore();
        }
    }
    if (FeaturesToSave().empty()) CollectFeaturesToSave();
}

CUICmd_Favorite::~CUICmd_Favorite() = default;

LONG_PTR CUICmd_Favorite::Execute() { return 0; }

bool CUICmd_Favorite::IsPersistentFeature(const std::string& feature) {
    return feature == "Booklet" || CUICmd_DefaultBase::IsPersistentFeature(feature);
}

// The name becomes hexadecimal because a backslash in it would otherwise split the registry path
// into further keys. EnumNames turns the key names back with HexDecodeWide.
std::u16string CUICmd_Favorite::EntryPath(const std::u16string& name) const {
    return keyPath_ + u"\\" + HexEncodeWide(name);
}

bool CUICmd_Favorite::WriteOrder(const std::u16string& name, DWORD order) {
    return CCurrentUserRegAccess(EntryPath(name)).WriteString(kOrderValue, OrderText(order));
}

// The entry's own key is opened: the editor asks this for every feature of a selected entry,
// and a walk of every entry key per question made a selection grow with the store. Nothing is
// kept between questions, so an entry added, renamed or deleted by another store object,
// window or process is seen at the next one.
bool CUICmd_Favorite::Exists(const std::u16string& name) {
    if (keyPath_.empty() || name.empty()) return false;
    return CCurrentUserRegAccess(EntryPath(name)).KeyExists();
}

DWORD CUICmd_Favorite::GetCount() {
    std::vector<std::u16string> keys;
    if (!keyPath_.empty()) CCurrentUserRegAccess(keyPath_).EnumSubKeys(keys);
    return static_cast<DWORD>(keys.size());
}

// Sorts by placing each name at the index its position gives. With n entries, n different
// positions below n fill every place exactly once, so the first position that is too large or
// already taken shows that the numbering is damaged. Positions 0, 1, 1 fail at the third entry,
// and RepairOrder then builds the list anew. An entry without a stored position counts as position
// 0.
void CUICmd_Favorite::EnumNames(std::vector<std::u16string>& names) {
    names.clear();
    std::vector<std::u16string> keys;
    if (keyPath_.empty() || !CCurrentUserRegAccess(keyPath_).EnumSubKeys(keys)) return;
    std::vector<std::pair<DWORD, std::u16string>> found;
    for (const std::u16string& key : keys) {
        std::u16string order;
        CCurrentUserRegAccess(keyPath_ + u"\\" + key).ReadString(kOrderValue, order);
        found.emplace_back(ParseOrder(order), HexDecodeWide(key));
    }
    names.assign(found.size(), std::u16string());
    std::vector<bool> taken(found.size(), false);
    for (const auto& [order, name] : found) {
        if (order >= found.size() || taken[order]) {
            RepairOrder(found, names);
            return;
        }
        taken[order] = true;
        names[order] = name;
    }
}

// The positions were damaged (one too large, or one given twice): the entries with a position of
// their own keep their relative order, the others follow in the order the registry lists them,
// and every entry is written back with its new position. No user's entry is lost for it.
void CUICmd_Favorite::RepairOrder(std::vector<std::pair<DWORD, std::u16string>>& found,
                                  std::vector<std::u16string>& names) {
    std::map<DWORD, std::u16string> placed;
    std::vector<std::u16string> rest;
    for (const auto& [order, name] : found) {
        // The emplace fails for a position that is already held, so the first entry in registry
        // order keeps it. With A at 2, B at 0 and C at 5 in a store of three, B and A are placed,
        // C goes to the rest, and the result B, A, C is numbered 0, 1, 2.
        if (order < found.size() && placed.emplace(order, name).second) continue;
        rest.push_back(name);
    }
    names.clear();
    for (const auto& [order, name] : placed) names.push_back(name);
    names.insert(names.end(), rest.begin(), rest.end());
    // The list handed back is complete before anything is written, so a failed write doesn't
    // shorten it. Positions that still don't fit are found again by the next EnumNames.
    for (DWORD i = 0; i < names.size(); ++i) {
        if (!WriteOrder(names[i], i)) break;
    }
}

// When the list can't be read there are no options, and no name counts as predefined. Without a
// model manager the driver is treated as not customised, and every option is taken.
void CUICmd_Favorite::DefaultListOptions(std::vector<std::string>& options) {
    options.clear();
    std::vector<std::string> all;
    if (FAILED(m_dataMgr->EnumOptions(kDefaultList, all, 0))) return;
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    const bool customised = manager != nullptr && manager->IsCustomizedDriver();
    for (const std::string& option : all) {
        if (!customised || option == kStandardOption || option == kPreviousOption) options.push_back(option);
    }
}

void CUICmd_Favorite::EnumDefaultNames(std::vector<std::u16string>& names) {
    names.clear();
    std::vector<std::string> options;
    DefaultListOptions(options);
    for (const std::string& option : options) {
        std::u16string name;
        // An option without a display name is left out, so an index into the names is no index
        // into the options. FindDefaultListOption therefore goes back from a name to its option by
        // comparing display names.
        if (m_dataMgr->GetOptionDisplayNameW(kDefaultList, option, name) && !name.empty()) names.push_back(name);
    }
}

bool CUICmd_Favorite::IsDefaultName(const std::u16string& name) {
    std::vector<std::u16string> names;
    EnumDefaultNames(names);
    return Contains(names, name);
}

std::u16string CUICmd_Favorite::GetPreviousName() {
    std::u16string name;
    if (!m_dataMgr->GetOptionDisplayNameW(kDefaultList, kPreviousOption, name)) name.clear();
    return name;
}

// Without a display name for "Previous" no entry matches, not even an empty name.
bool CUICmd_Favorite::IsPrevious(const std::u16string& name) {
    const std::u16string previous = GetPreviousName();
    return !previous.empty() && name == previous;
}

// "Previous" is itself in the predefined list, so it needs its own test: IsDefaultName alone would
// shut it out and its values could not be written.
bool CUICmd_Favorite::IsWritableEntry(const std::u16string& name) {
    return Exists(name) && (IsPrevious(name) || !IsDefaultName(name));
}

bool CUICmd_Favorite::FindDefaultListOption(const std::u16string& name, std::string& option) {
    std::vector<std::string> options;
    DefaultListOptions(options);
    for (const std::string& candidate : options) {
        std::u16string display;
        if (m_dataMgr->GetOptionDisplayNameW(kDefaultList, candidate, display) && display == name) {
            option = candidate;
            return true;
        }
    }
    return false;
}

// The presence of the comment value decides, not its text. This is the mark by which
// EnumSavedNames and UpgradeStore tell a user's entries from the others.
bool CUICmd_Favorite::HasComment(const std::u16string& name) {
    std::u16string comment;
    return Exists(name) && CCurrentUserRegAccess(EntryPath(name)).ReadString(kCommentValue, comment);
}

void CUICmd_Favorite::EnumSavedNames(std::vector<std::u16string>& names) {
    std::vector<std::u16string> all;
    EnumNames(all);
    names.clear();
    for (const std::u16string& name : all) {
        if (HasComment(name)) names.push_back(name);
    }
}

// Both checks run before the first write, so a refused list changes no position. EnumNames may
// already have renumbered a damaged store by then.
bool CUICmd_Favorite::Reorder(const std::vector<std::u16string>& names) {
    std::vector<std::u16string> stored;
    EnumNames(stored);
    if (stored.size() != names.size()) return false;
    for (const std::u16string& name : names) {
        if (!Contains(stored, name)) return false;
    }
    for (DWORD i = 0; i < names.size(); ++i) {
        if (!WriteOrder(names[i], i)) return false;
    }
    return true;
}

// Writing the position is what makes the entry's key. The count is taken before that write: with
// three entries at 0 to 2 the new one gets 3.
bool CUICmd_Favorite::SetOrderLast(const std::u16string& name) {
    if (keyPath_.empty() || name.empty() || Exists(name)) return false;
    return WriteOrder(name, GetCount());
}

// Predefined entries, "Previous" included, can't be deleted. EnumNames comes before the key is
// removed, because it gives the order of the entries that must move up and repairs damaged
// positions first.
bool CUICmd_Favorite::Delete(const std::u16string& name) {
    if (IsDefaultName(name)) return false;
    std::vector<std::u16string> names;
    EnumNames(names);
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) return false;
    // When the key stays, the entry is still there: its place in the list stays too.
    if (!CCurrentUserRegAccess(keyPath_).DeleteSubKey(HexEncodeWide(name))) return false;
    // Closes the gap the entry left. Deleting the entry at 1 of 0, 1, 2, 3 turns 2 into 1 and 3
    // into 2. The entries visited here come after another one, so their position is at least 1 and
    // the subtraction doesn't fall below zero.
    for (++it; it != names.end(); ++it) {
        CCurrentUserRegAccess entry(EntryPath(*it));
        std::u16string order;
        if (!entry.ReadString(kOrderValue, order)) return false;
        const DWORD position = ParseOrder(order);
        if (!entry.WriteString(kOrderValue, OrderText(position - 1))) return false;
    }
    return true;
}

// A registry key is copied value by value under the new name and the old key is then deleted. The
// position is one of the copied values, so the entry keeps its place and nothing is renumbered.
// Secret values are copied as stored and stay scrambled. The new name must be free, which also
// refuses a rename to the same name.
bool CUICmd_Favorite::Rename(const std::u16string& oldName, const std::u16string& newName) {
    if (newName.empty() || !Exists(oldName) || IsDefaultName(oldName) || Exists(newName)) return false;
    CCurrentUserRegAccess from(EntryPath(oldName));
    CCurrentUserRegAccess to(EntryPath(newName));
    std::vector<std::u16string> valueNames;
    bool copied = from.EnumValueNames(valueNames);
    for (const std::u16string& valueName : valueNames) {
        std::u16string value;
        if (!copied) break;
        copied = from.ReadString(valueName, value) && to.WriteString(valueName, value);
    }
    if (!copied) {
        // Half a copy would show as a second entry: the new key goes, the old one stays whole.
        CCurrentUserRegAccess(keyPath_).DeleteSubKey(HexEncodeWide(newName));
        return false;
    }
    return CCurrentUserRegAccess(keyPath_).DeleteSubKey(HexEncodeWide(oldName));
}

// Only values whose names are in the shared feature list are removed; the key itself stays, so the
// entry remains in the list and then reads as defaults.
bool CUICmd_Favorite::ClearSettings(const std::u16string& name) {
    if (!IsWritableEntry(name)) return false;
    std::vector<std::string> features;
    EnumStoredFeatures(name, features);
    CCurrentUserRegAccess entry(EntryPath(name));
    bool all = true;
    for (const std::string& feature : features) {
        // A failed deletion doesn't stop the loop: as many values as possible go, and the result
        // tells whether all of them did.
        if (!entry.DeleteValue(Utf8ToWString(feature))) all = false;
    }
    return all;
}

bool IsCheckedFavoriteKey(const std::string& feature) {
    static const char* const kUnchecked[] = {"DocProp", "PrintPositionBitmap", "PJLOutputBin",
                                              "OpenAdvancedPaperSelection", "PageLayout_Poster"};
    for (const char* name : kUnchecked) {
        if (feature == name) return false;
    }
    return true;
}

// Only the first value of the attribute counts. WriteSetting and ReadSetting both ask this, and
// their answers must agree, or a stored value would be read in the wrong form.
bool IsEncryptFeature(IDataMgr* dataMgr, const std::string& feature) {
    std::vector<std::string> security;
    return SUCCEEDED(dataMgr->GetFeatureAttributeList(feature, "*Security:", security)) && !security.empty() &&
           security.front() == "Encrypt";
}

// The size is stored twice, under the feature and as the selected form's name, together with the
// form type that is current in the data manager. Unlike WriteSetting, it stores the value even
// when it is the default. A type that can't be read is stored as empty text, so that the type of
// an earlier size doesn't remain.
bool CUICmd_Favorite::WritePaperSize(const std::u16string& name, const std::string& feature,
                                     const std::u16string& value) {
    if (!IsWritableEntry(name)) return false;
    CCurrentUserRegAccess entry(EntryPath(name));
    entry.WriteString(Utf8ToWString(feature), value);
    entry.WriteString(u"SelectedFormName", value);
    std::u16string formType;
    if (FAILED(m_dataMgr->GetOptionW("SelectedFormType", formType))) formType.clear();
    return entry.WriteString(u"SelectedFormType", formType);
}

bool CUICmd_Favorite::WriteSetting(const std::u16string& name, const std::string& feature,
                                   const std::u16string& value) {
    if (!IsWritableEntry(name)) return false;
    CCurrentUserRegAccess entry(EntryPath(name));
    const std::u16string valueName = Utf8ToWString(feature);
    // The comparison uses the plain value, before any scrambling. A default is stored as no value
    // at all, and an older value must go, or ReadSetting would still find it.
    if (IsDefaultValue(feature, value)) {
        entry.DeleteValue(valueName);
        return true;
    }
    // Secret values are kept in the scrambled form the saved-setting stores of the DEVMODE
    // side write into these keys, never in the clear.
    if (IsEncryptFeature(m_dataMgr, feature)) {
        return entry.WriteString(valueName, Utf8ToWString(ScrambleToBase64(WStringToUtf8(value))));
    }
    return entry.WriteString(valueName, value);
}

// The value is the first item of the option's attribute for the feature; for "HFFont" the
// attribute asked for is "*HFFont:". It fails when the name matches no option or the option says
// nothing about the feature.
bool CUICmd_Favorite::ReadOptionValue(const std::u16string& name, const std::string& feature,
                                      std::u16string& value) {
    std::string option;
    std::vector<std::string> items;
    if (!FindDefaultListOption(name, option) ||
        FAILED(m_dataMgr->GetOptionAttributeList(kDefaultList, option, OptionAttributeName(feature), items)) ||
        items.empty()) {
        return false;
    }
    value = Utf8ToWString(items.front());
    return true;
}

bool CUICmd_Favorite::ReadSetting(const std::u16string& name, const std::string& feature, std::u16string& value,
                                  bool& usedDefault) {
    if (!Exists(name)) return false;
    // Set only after the entry is known to exist. A caller that starts with false can tell a
    // missing entry from an entry that merely lacks the value, although both return false.
    usedDefault = true;
    bool found = false;
    // The same split as in IsWritableEntry: "Previous" has a predefined name, but its values are
    // read from the registry where WriteSetting puts them.
    if (IsPrevious(name) || !IsDefaultName(name)) {
        std::u16string stored;
        if (CCurrentUserRegAccess(EntryPath(name)).ReadString(Utf8ToWString(feature), stored)) {
            if (IsEncryptFeature(m_dataMgr, feature)) stored = Utf8ToWString(UnscrambleFromBase64(WStringToUtf8(stored)));
            value = stored;
            found = true;
        }
    } else {
        found = ReadOptionValue(name, feature, value);
    }
    if (found) {
        usedDefault = false;
    } else {
        value = GetDefaultValue(feature);
    }
    return found;
}

bool CUICmd_Favorite::WriteComment(const std::u16string& name, const std::u16string& text) {
    if (!Exists(name) || IsDefaultName(name)) return false;
    return CCurrentUserRegAccess(EntryPath(name)).WriteString(kCommentValue, text);
}

bool CUICmd_Favorite::ReadComment(const std::u16string& name, std::u16string& text) {
    if (!Exists(name)) return false;
    // Here "Previous" counts as predefined, unlike in ReadSetting: its comment comes from the
    // description, and WriteComment refuses to store one for it.
    if (IsDefaultName(name)) {
        std::string option;
        std::vector<std::string> items;
        if (!FindDefaultListOption(name, option) ||
            FAILED(m_dataMgr->GetOptionAttributeList(kDefaultList, option, "*Comment:", items)) || items.empty()) {
            return false;
        }
        text = Utf8ToWString(items.front());
        return true;
    }
    return CCurrentUserRegAccess(EntryPath(name)).ReadString(kCommentValue, text);
}

const std::vector<std::string>& CUICmd_Favorite::GetSharedState() { return FeaturesToSave(); }

// Found features are added to the caller's list, which is not cleared first. False means only that
// the entry doesn't exist; an entry without values gives true and adds nothing. Registry values
// are checked against the shared list, which keeps bookkeeping values that are no savable feature,
// such as the position, out of the result.
bool CUICmd_Favorite::EnumStoredFeatures(const std::u16string& name, std::vector<std::string>& features) {
    if (!Exists(name)) return false;
    const std::vector<std::string>& savable = GetSharedState();
    if (IsPrevious(name) || !IsDefaultName(name)) {
        std::vector<std::u16string> valueNames;
        CCurrentUserRegAccess(EntryPath(name)).EnumValueNames(valueNames);
        for (const std::u16string& valueName : valueNames) {
            const std::string feature = WStringToUtf8(valueName);
            if (std::find(savable.begin(), savable.end(), feature) != savable.end()) features.push_back(feature);
        }
        return true;
    }
    std::string option;
    if (!FindDefaultListOption(name, option)) return true;
    for (const std::string& feature : savable) {
        std::vector<std::string> items;
        if (SUCCEEDED(m_dataMgr->GetOptionAttributeList(kDefaultList, option, OptionAttributeName(feature), items)) &&
            !items.empty()) {
            features.push_back(feature);
        }
    }
    return true;
}

// The description's default. A BYTE-valued feature's default comes back from the data manager
// as two hexadecimal digits per byte, the form in which its current value is read too. A setting
// held as a binary record (the watermark font) answers its default as the record itself, which
// holds zero bytes and is no text: it is written out as hexadecimal too, the form in which the
// setting's value is read, or the record would be cut at its first zero byte.
std::u16string CUICmd_Favorite::GetDefaultValue(const std::string& feature) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    // The last byte is left out of the search because a text may end with its zero byte there. The
    // three bytes 41 34 00 hold no earlier zero and go on to be read as text, while 01 00 02 00
    // has one at index 1 and becomes "01000200". The test for a size above 1 also keeps size - 1
    // from wrapping around at 0.
    if (SUCCEEDED(m_dataMgr->GetFeatureAttribute(feature.c_str(), "DefaultOption", &type, &data, &size)) && data &&
        size > 1 && std::memchr(data, 0, size - 1)) {
        return Utf8ToWString(BytesToHexA(data, size));
    }
    std::vector<std::string> items;
    if (FAILED(m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", items)) || items.empty()) {
        return std::u16string();
    }
    return Utf8ToWString(items.front());
}

// An exact comparison of texts, so a value must be in the same form as GetDefaultValue gives,
// hexadecimal for binary records. A feature without a readable default has the empty text as its
// default.
bool CUICmd_Favorite::IsDefaultValue(const std::string& feature, const std::u16string& value) {
    return value == GetDefaultValue(feature);
}

bool CUICmd_Favorite::FilterHeaderFooterFeatures(FeatureList& features) {
    RemoveHeaderFooterFeatures(features);
    return true;
}

// Compares the entry with the values now in force and reports the differences; it removes nothing
// from the entry itself. The lists are only added to and changed is only ever set to true, so the
// caller gives them their starting state. Nothing happens unless "IsEnableChangeHF" reads "True".
void CUICmd_Favorite::ApplyHeaderFooterValues(IFavoriteInterfaceForCstMsg* entry, CFinalSolutionsInfo& solutions,
                                              std::vector<std::string>& removed, bool& changed) {
    std::u16string enabled;
    if (entry == nullptr || FAILED(m_dataMgr->GetOptionW("IsEnableChangeHF", enabled)) || enabled != u"True") return;
    auto current = [this](const std::string& feature) {
        std::u16string value;
        if (FAILED(m_dataMgr->GetOptionW(feature, value))) value.clear();
        return value;
    };
    static const std::pair<const char*, const char*> kPairs[] = {
        {"HFUserNameToPrint", "HFUserNamePosition"},       {"HFUserIDToPrint", "HFUserIDPosition"},
        {"HFDocNameToPrint", "HFDocNamePosition"},         {"HFPageNumberToPrint", "HFPageNumberPosition"},
        {"HFDateToPrint", "HFDatePosition"},               {"HFTimeToPrint", "HFTimePosition"}};
    for (const auto& [switchFeature, positionFeature] : kPairs) {
        std::u16string storedSwitch;
        if (!entry->ReadValue(switchFeature, storedSwitch)) continue;
        std::u16string storedPosition;
        const bool hasPosition = entry->ReadValue(positionFeature, storedPosition);
        const std::u16string currentPosition = current(positionFeature);
        // The switches differ, so the whole pair is given up: the solution names the position
        // feature with an empty value, and the stored position is listed for removal only if there
        // is one.
        if (storedSwitch != current(switchFeature)) {
            changed = true;
            solutions.AddSolution(positionFeature, std::string());
            removed.push_back(switchFeature);
            if (hasPosition) removed.push_back(positionFeature);
        } else if (hasPosition) {
            if (storedPosition != currentPosition) {
                changed = true;
                solutions.AddSolution(positionFeature, WStringToUtf8(currentPosition));
                removed.push_back(switchFeature);
                removed.push_back(positionFeature);
            }
        } else if (currentPosition != GetDefaultValue(positionFeature)) {
            changed = true;
            solutions.AddSolution(positionFeature, WStringToUtf8(currentPosition));
            removed.push_back(switchFeature);
        }
    }
    for (const char* feature : {"HFFont", "HFFontSize", "HFFontBold", "HFFontItalic", "HFFontColor"}) {
        std::u16string stored;
        if (!entry->ReadValue(feature, stored)) continue;
        std::u16string now = current(feature);
        // An empty current font name is replaced by the text of the string resource before
        // comparing, so an entry that stores this name isn't reported as different. The
        // std::string makes this a comparison of text and not of pointers.
        if (std::string(feature) == "HFFont" && now.empty() && !m_dataMgr->LoadString(kDefaultHeaderFooterFont, now)) {
            now.clear();
        }
        if (stored != now) {
            changed = true;
            solutions.AddSolution(feature, WStringToUtf8(now));
            removed.push_back(feature);
        }
    }
}

std::u16string CUICmd_Favorite::GetFavoritesKeyPath(HANDLE printer) {
    std::u16string path;
    if (!BuildFavoriteKeyPath(path, printer)) path.clear();
    return path;
}

bool CUICmd_Favorite::CreateStore() {
    // The printer key carries the marker by which the keys of removed printers are tidied.
    std::u16string printerKey;
    if (GetPrinterUserKeyPath(m_dataMgr->GetPrinterHandle(), printerKey)) {
        EnsurePrinterUserKey(m_dataMgr->GetPrinterHandle(), printerKey);
    }
    if (!CCurrentUserRegAccess(keyPath_).WriteString(kVersionValue, kFavoriteStoreVersion)) return false;
    std::vector<std::u16string> names;
    EnumDefaultNames(names);
    // Predefined entries get a key that holds just their position. This lets Exists find them and
    // lets them be sorted among the user's entries.
    for (DWORD i = 0; i < names.size(); ++i) {
        if (!WriteOrder(names[i], i)) return false;
    }
    return true;
}

// Brings a store with another stamp, or with none, in line with the current predefined list.
// Entries with a comment and entries still predefined stay; the others are deleted. The stamp is
// written last, so an upgrade that returns early is tried again when the next store object is
// built.
bool CUICmd_Favorite::UpgradeStore() {
    CCurrentUserRegAccess store(keyPath_);
    std::u16string version;
    if (store.ReadString(kVersionValue, version) && version == kFavoriteStoreVersion) return true;
    std::vector<std::u16string> names;
    std::vector<std::u16string> defaults;
    EnumNames(names);
    EnumDefaultNames(defaults);
    std::vector<std::u16string> kept;
    for (const std::u16string& name : names) {
        if (HasComment(name) || Contains(defaults, name)) {
            kept.push_back(name);
        } else if (!store.DeleteSubKey(HexEncodeWide(name))) {
            return false;  // a predefined entry of an older list
        }
    }
    // The deletions leave gaps, so the kept entries are numbered from 0 in their old order.
    // Predefined names that are new follow them: with three kept entries the first new one gets
    // position 3.
    Reorder(kept);
    DWORD next = static_cast<DWORD>(kept.size());
    for (const std::u16string& name : defaults) {
        if (Contains(kept, name)) continue;
        if (!WriteOrder(name, next++)) return false;
    }
    return store.WriteString(kVersionValue, kFavoriteStoreVersion);
}

// Narrows the data manager's features step by step to those a saved setting may hold. The result
// serves the whole process, so later stores use the list the first successful collection made. It
// is assigned only at the end; if the features can't be listed, the shared list stays as it was.
void CUICmd_Favorite::CollectFeaturesToSave() {
    FeatureList features;
    if (FAILED(m_dataMgr->EnumFeatures(features))) return;
    RemoveInvocationFeatures(features);
    KeepStoredFeatures(features);
    RemovePrinterPropertyFeatures(features);
    RemoveExternalFeatures(features);
    KeepPersistentFeatures(features);
    // Added after the filters, so none of them can take the feature out again; the search keeps it
    // from being listed twice.
    std::string kind;
    if (SUCCEEDED(m_dataMgr->GetOptionString("PDLKind", kind)) && kind == "ZRN" &&
        std::find(features.begin(), features.end(), "WarningDisplaying") == features.end()) {
        features.push_back("WarningDisplaying");
    }
    // The security watermark is the security product's own and never part of a saved setting.
    features.erase(std::remove(features.begin(), features.end(), "Velmora"), features.end());
    FeaturesToSave() = features;
}

// ---- One stored entry ----------------------------------------------------------------------

bool CFavoriteFromReg::ReadValue(const std::string& feature, std::u16string& value) {
    CUICmd_Favorite store(dataMgr_);
    bool usedDefault = false;
    if (store.ReadSetting(name_, feature, value, usedDefault)) return true;
    // ReadSetting fills in the default when the entry holds no value. It is cleared here because
    // this interface promises an empty value together with false.
    value.clear();
    return false;
}

// The path is built again from the printer handle because the store's own keyPath_ is private to
// it. Only the one value is deleted; the entry and its position stay. From then on the feature
// reads as its default if the entry is one whose values live in the registry.
bool CFavoriteFromReg::DeleteEntry(const std::string& feature) {
    CUICmd_Favorite store(dataMgr_);
    if (!store.Exists(name_)) return false;
    return CCurrentUserRegAccess(store.GetFavoritesKeyPath(dataMgr_->GetPrinterHandle()) + u"\\" +
                                 HexEncodeWide(name_))
        .DeleteValue(Utf8ToWString(feature));
}

}  // namespace Kwpf
