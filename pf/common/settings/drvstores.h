// The driver-settings stores: the features that describe the installed device (its options and
// its communication settings). Each store keeps its whole data area as one masked binary value,
// the package, in printer data (for every user) and as a per-user copy (for a user who may not
// write printer data); an "UpdateTime" stamp in both places says whether the per-user copy still
// matches the printer's. Values of an older description are carried over by feature name.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "settings/preservation.h"

namespace Kwpf {

class CPreservation_UserDriverSettings : public CPreservation {
public:
    // `deviceOptions`: true for the device-options store, false for device communication.
    explicit CPreservation_UserDriverSettings(bool deviceOptions);

    ~CPreservation_UserDriverSettings() override;
    bool Bind(CDeviceDescription_PlugIn* description, HANDLE printer, const char* oemDataType,
              const char* featureType, const char* featureProperty, bool writeCache) override;
    void WriteKeywordCache(HANDLE printer, const LayoutEntry* entries, DWORD count) override;
    HRESULT SetValue(BYTE* area, const char* name, const char* text) override;
    HRESULT GetValue(BYTE* area, const char* name, std::string& text) override;
    HRESULT GetValueBytes(const char* name, std::vector<BYTE>& bytes) override;
    // Reads the package as a question for any name would.
    bool PassOverName() override;
    bool Save(HANDLE printer, int code) override;
    bool Load(HANDLE printer, int code, int kind) override;
    void FlushPendingValues() override;
    void ResetStates() override;
    // Single values are never saved one by one: true, nothing stored.
    bool SaveValue(int code, const char* name, const char* text) override;
    bool LoadValue(int code, const char* name, std::string& text) override;
    // Deletes the values under the older names (place 0 printer data, 1 per user); true.
    bool DeleteLegacyValues(HANDLE printer, int place) override;

    // Carries the values of a package stored under an older layout into the pending values of
    // the place. True when there was nothing to carry over or the values were kept; false when
    // an older package exists that could not be read (it is then left where it is).
    virtual bool MigrateOldPackage(CDeviceDescription_PlugIn* description, HANDLE printer, const char* oemDataType,
                                   const char* featureType, const char* featureProperty, int place);
    // The keyword cache (scrambled names) and, when a layout cache name is given, the stored
    // layout. False without a keyword cache.
    virtual bool ReadOldLayout(HANDLE printer, const std::u16string& layoutCacheName,
                               const std::u16string& keywordCacheName, int place, std::vector<std::u16string>& names,
                               DWORD& size, std::vector<BYTE>& layout);
    // A masked package of exactly `size` bytes, unmasked into the buffer.
    virtual bool ReadPackage(HANDLE printer, const std::u16string& packageName, int place, DWORD& size,
                             BYTE* buffer);
    virtual bool DeletePackageValues(HANDLE printer, const std::u16string& first, const std::u16string& second,
                                     const std::u16string& third, int place);
    // Fills the pending values of the place from the old value objects over the old package.
    virtual bool KeepOldValues(int place, const std::u16string& subKey, const BYTE* oldPackage);
    // True when the per-user "FeatureDataCache_ID" exists and differs from the id.
    virtual bool IsUserLayoutStale(HANDLE printer, DWORD id);

    bool WritePackage(int code, const BYTE* area);
    bool LoadPackage(int code, DWORD size, BYTE* area);
    bool WriteUserPackage(const BYTE* area, DWORD size);
    bool CopyLayoutToUser();
    bool LoadPackageWithUserCopy(DWORD size, BYTE* area);
    bool ReadUserMaskedBinary(const std::u16string& name, DWORD size, BYTE* buffer);
    bool ReadPrinterDataSetting(const std::u16string& name, std::u16string& text);
    bool ReadSettingWithUserCopy(const std::u16string& name, std::u16string& text);
    bool ReadDriverSettingsValue(const std::u16string& name, std::u16string& text);
    bool ReadTrayValue(const std::u16string& name, std::u16string& text);
    std::u16string MapTrayFeatureName(const std::u16string& name);
    bool WriteUpdateTime(int code);
    bool MayStampPrinterData() const;
    // 16 bytes each (a SYSTEMTIME in UTC); all zero when absent.
    void ReadUpdateTimes(SYSTEMTIME& printerTime, SYSTEMTIME& userTime);
    std::u16string GetKeywordCacheName() const;
    std::u16string GetKeywordCacheNameEx() const;
    const std::u16string& GetSubKeyName() const { return subKey_; }

    bool IsInStep() const { return inStep_; }
    bool IsPrinterDataWritable() const { return printerDataWritable_; }
    bool IsPackageLoaded() const { return packageLoaded_; }
    const std::map<std::u16string, std::u16string>& GetPendingValues(int place) const
    {
        return place == 0 ? pendingPrinterData_ : pendingUser_;
    }

private:
    // Reads the package before the first value is read or set since the last reset.
    void EnsurePackageTried();
    std::u16string LayoutCacheNameEx() const;
    std::u16string LayoutCacheNameOld() const;
    std::u16string PackageNameEx() const;
    std::u16string PackageNameOld() const;
    bool HasTrayMapping();
    // Deletes the printer-data values under the older names through a handle with all rights.
    void DeletePrinterDataLegacy();

    bool deviceOptions_;
    bool inStep_ = false;
    bool printerDataWritable_ = true;
    std::u16string subKey_;
    bool packageLoaded_ = false;
    std::map<std::u16string, std::u16string> pendingPrinterData_;
    std::map<std::u16string, std::u16string> pendingUser_;

    // The package of the current code was looked for (found or not) since the last reset, so
    // that a package appearing later never overwrites values changed meanwhile.
    bool packageTried_ = false;
    // Older values whose contents wait in the pending maps: deleted only once the new package
    // holding them has been written.
    bool legacyAfterFlush_[2] = {false, false};
};

}  // namespace Kwpf
