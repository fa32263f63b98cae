// The driver's pre-configuration file (.cfg): per-driver defaults, enforced options and the
// display state of feature controls, turned into description text that overrides the shipped
// description.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace Kwpf {

class CPreConfigInfo {
public:
    // Reads the .cfg at the given path, or, when the path is empty, the first dependent file of
    // the printer's driver with the extension ".cfg".
    CPreConfigInfo(HANDLE printer, const std::u16string& cfgPath = std::u16string());
    // The same with the printer's driver name given by a caller that has it, instead of asking
    // the spooler for it.
    CPreConfigInfo(HANDLE printer, const std::u16string& cfgPath, const std::u16string& driverName);
    CPreConfigInfo(const CPreConfigInfo&) = delete;
    CPreConfigInfo& operator=(const CPreConfigInfo&) = delete;

    virtual ~CPreConfigInfo();
    // Writes the generated description text to a new temporary file; false and no file when
    // there is no text or it cannot be written.
    virtual bool WriteDescriptionFile(std::u16string& path);
    virtual bool GetEnforcedValue(const std::string& feature, std::string& option) const;
    virtual bool GetDefaultValue(const std::string& feature, std::string& option) const;

    // The description text made from the entries (empty when there are none).
    std::string GetDescriptionText() const;
    bool GetDisplayValue(const std::string& feature, std::string& display) const;

    const std::map<std::string, std::string>& GetDisplayMap() const { return display_; }
    const std::map<std::string, std::string>& GetDefaultMap() const { return default_; }
    const std::map<std::string, std::string>& GetEnforcedMap() const { return enforced_; }

    // The steps of reading, open for tests.
    // The INI section of a driver: its UTF-8 name with blanks, slashes and hyphens as "_".
    static std::string GetSectionName(const std::u16string& driverName);
    // Preset switch lines replaced by the item lines they stand for (in switch order), followed
    // by the other lines in file order.
    static std::vector<std::string> ExpandPresets(const std::vector<std::string>& lines);
    // Splits "item.kind=value"; false for a line without dot or equals sign, or whose first
    // equals sign comes before its first dot.
    static bool ParseLine(const std::string& line, std::string& item, std::string& kind, std::string& value);
    void ParseLines(const std::vector<std::string>& lines);

private:
    void Load(const std::u16string& cfgPath, const std::u16string* driverName = nullptr);
    void ReadSection(const std::u16string& cfgPath, const std::string& section, DWORD fileSize);

    HANDLE printer_;
    std::map<std::string, std::string> display_;
    std::map<std::string, std::string> default_;
    std::map<std::string, std::string> enforced_;
};

// True when the feature's display entry is "SHOW".
bool IsPreConfigDisplayShown(const CPreConfigInfo* preConfig, const std::string& feature);

namespace Detail {
// True when the data manager reads the feature's current option, the entry exists, and the
// given option equals both the entry and the current option.
template <class DataMgr>
bool IsEntryCurrent(bool hasEntry, const std::string& entry, const std::string& feature, const std::string& option,
                    DataMgr* dataMgr) {
    if (!dataMgr) {
        return false;
    }
    std::string current;
    if (FAILED(dataMgr->GetOptionString(feature, current))) {
        return false;
    }
    return hasEntry && option == entry && option == current;
}
}  // namespace Detail

// The given option is the pre-configured default of the feature and is its current option.
// Any data manager with GetOptionString(feature, out option) -> HRESULT serves.
template <class DataMgr>
bool IsPreConfigDefaultCurrent(const CPreConfigInfo* preConfig, const std::string& feature,
                               const std::string& option, DataMgr* dataMgr) {
    std::string entry;
    const bool hasEntry = preConfig && preConfig->GetDefaultValue(feature, entry);
    return Detail::IsEntryCurrent(hasEntry, entry, feature, option, dataMgr);
}

// The same with the enforced entry.
template <class DataMgr>
bool IsPreConfigEnforcedCurrent(const CPreConfigInfo* preConfig, const std::string& feature,
                                const std::string& option, DataMgr* dataMgr) {
    std::string entry;
    const bool hasEntry = preConfig && preConfig->GetEnforcedValue(feature, entry);
    return Detail::IsEntryCurrent(hasEntry, entry, feature, option, dataMgr);
}

}  // namespace Kwpf
