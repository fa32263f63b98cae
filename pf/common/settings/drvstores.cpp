/*
 * Moves one store's whole value area between memory, printer data and per-user values, and decides
 * which of the two stored copies counts. Bind looks for values kept under another description and
 * parks their texts in the pending maps; FlushPendingValues later writes them out as a new
 * package. Load compares the two update stamps and sets inStep_, which makes later reads prefer
 * the per-user copy. The first get or set after ResetStates pulls in the package, while LoadValue
 * looks up single settings with its own fallbacks. Save writes the package before the stamp, and a
 * refused printer-data write clears printerDataWritable_, which steers both.
 */
#include "settings/drvstores.h"

#include "base/printerdata.h"
#include "base/scramble.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "description/ddattribute.h"
#include "settings/userregistry.h"

#include <cstring>

namespace Kwpf {

namespace {

const char16_t kUpdateTime[] = u"UpdateTime";
// Printer data hold this value at their root, the per-user copy holds it under subKey_.
const char16_t kCacheId[] = u"FeatureDataCache_ID";
const char16_t kDriverSettings[] = u"DriverSettings";
const char16_t kTrayComposition[] = u"TrayComposition";

// Model families (the "*ModelID:" with its low four bits cleared) whose tray features are
// numbered differently under "DriverSettings".
const DWORD kTrayMappedFamilies[] = {1968, 1984, 2000, 2048, 2064, 2080, 2096, 2144};
// Matched against the start of a feature name; the tray number follows the prefix.
const char16_t* const kTrayPrefixes[] = {u"PaperColor_Tray", u"PaperDirection_Tray", u"PaperLength_Tray",
                                         u"PaperSize_Tray",  u"PaperType_Tray",      u"PaperWidth_Tray"};

// Gives 0 when there is no description or no such entry, and 0 is in no family list, so tray names
// then stay unmapped. An ID of 1970 gives 1968, because the mask keeps bits 4 to 15.
DWORD ModelFamilyOf(CDeviceDescription_PlugIn* description) {
    if (!description) return 0;
    const char* value = nullptr;
    DWORD size = 0;
    if (FAILED(description->GetChildValue(nullptr, &value, &size, "*ModelID:", 0)) || !value) return 0;
    return static_cast<DWORD>(StringToLongA(value)) & 0xFFF0;
}

// XOR with one constant byte is its own inverse, so ReadUserMaskedBinary undoes this with the same
// operation. It works on a copy because the caller's area stays in use unmasked.
std::vector<BYTE> Masked(const BYTE* data, DWORD size) {
    std::vector<BYTE> out(data, data + size);
    for (auto& b : out) b ^= kPackageMask;
    return out;
}

// All zero is how ReadTime reports a missing stamp. It cannot clash with a real one, since a valid
// month is at least 1.
bool IsZero(const SYSTEMTIME& t) {
    SYSTEMTIME zero{};
    return std::memcmp(&t, &zero, sizeof(t)) == 0;
}

// The time as a FILETIME would order it (100-ns units since 1601); the day of the week plays
// no part. False for a time that names no valid moment.
bool TimeKey(const SYSTEMTIME& t, unsigned long long& key) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.wYear < 1601 || t.wMonth < 1 || t.wMonth > 12 || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999) {
        return false;
    }
    // Century years are leap years only when divisible by 400: 29 February passes for 2000 and is
    // refused for 1900.
    const bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
    const int monthDays = kDays[t.wMonth - 1] + (t.wMonth == 2 && leap ? 1 : 0);
    if (t.wDay < 1 || t.wDay > monthDays) return false;
    // Days from the civil date (proleptic Gregorian) since a fixed epoch.
    long long y = t.wYear, m = t.wMonth;
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last in its year. The year is at least 1600 here, so the divisions below never see
    // a negative number.
    y -= m <= 2;
    const long long era = y / 400;
    const long long yoe = y - era * 400;
    // Day within the March-based year: 1 March gives 0, 1 April (153 + 2) / 5 = 31, and 1 January
    // (153 * 10 + 2) / 5 = 306.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.wDay - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years always have 146097 days.
    const long long days = era * 146097 + doe;
    const long long ms = ((days * 24 + t.wHour) * 60 + t.wMinute) * 60000LL + t.wSecond * 1000LL + t.wMilliseconds;
    // Milliseconds to 100-ns units. The count does not start at 1601, so a key may be compared
    // with another key but not with a real FILETIME.
    key = static_cast<unsigned long long>(ms) * 10000ULL;
    return true;
}

// Two invalid times are never the same moment, even when their bytes are equal.
bool SameMoment(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    unsigned long long ka = 0, kb = 0;
    return TimeKey(a, ka) && TimeKey(b, kb) && ka == kb;
}

// The time is cleared first, so callers may ignore the result and test with IsZero. A value of any
// other size than a SYSTEMTIME counts as absent.
bool ReadTime(bool found, const std::vector<BYTE>& bytes, SYSTEMTIME& time) {
    time = SYSTEMTIME{};
    if (!found || bytes.size() != sizeof(SYSTEMTIME)) return false;
    std::memcpy(&time, bytes.data(), sizeof(time));
    return true;
}

}  // namespace

// The sub key keeps the two stores apart: DriverSettings\DeviceOptions or
// DriverSettings\DeviceCommunication.
CPreservation_UserDriverSettings::CPreservation_UserDriverSettings(bool deviceOptions)
    : deviceOptions_(deviceOptions),
      subKey_(std::u16string(kDriverSettings) + u"\\" + (deviceOptions ? u"DeviceOptions" : u"DeviceCommunication")) {}

CPreservation_UserDriverSettings::~CPreservation_UserDriverSettings() = default;

// In printer data the caches lie at the root, outside subKey_, so the value name itself has to
// tell the two stores apart. The code here writes the names ending in _Ex; those without the
// ending are just read for migration and deleted.
std::u16string CPreservation_UserDriverSettings::LayoutCacheNameEx() const {
    return deviceOptions_ ? u"FeatureDataCache_UserDeviceOptions_Ex" : u"FeatureDataCache_UserDeviceCommunication_Ex";
}
std::u16string CPreservation_UserDriverSettings::LayoutCacheNameOld() const {
    return deviceOptions_ ? u"FeatureDataCache_UserDeviceOptions" : u"FeatureDataCache_UserDeviceCommunication";
}
std::u16string CPreservation_UserDriverSettings::GetKeywordCacheNameEx() const {
    return deviceOptions_ ? u"DeviceOptionsFeatureKeywordCache_Ex" : u"DeviceCommunicationFeatureKeywordCache_Ex";
}
std::u16string CPreservation_UserDriverSettings::GetKeywordCacheName() const {
    return deviceOptions_ ? u"DeviceOptionsFeatureKeywordCache" : u"DeviceCommunicationFeatureKeywordCache";
}
std::u16string CPreservation_UserDriverSettings::PackageNameEx() const {
    return deviceOptions_ ? u"PackageData_DeviceOptions_Ex" : u"PackageData_DeviceCommunication_Ex";
}
std::u16string CPreservation_UserDriverSettings::PackageNameOld() const {
    return deviceOptions_ ? u"PackageData_DeviceOptions" : u"PackageData_DeviceCommunication";
}

// ---- Binding and migration -------------------------------------------------------------------

bool CPreservation_UserDriverSettings::Bind(CDeviceDescription_PlugIn* description, HANDLE printer,
                                            const char* oemDataType, const char* featureType,
                                            const char* featureProperty, bool writeCache) {
    if (!description) return false;
    // Set before the migration: IsUserLayoutStale compares its handle with printer_, and
    // DeletePrinterDataLegacy finds the printer through it.
    printer_ = printer;
    const DWORD id = description->GetSourceHash();
    if (!IsCacheIdCurrent(printer, id)) {
        // Printer data were written under another description. Their older values are removed
        // only when the stored data are complete and what they hold has been carried over.
        if (IsFeatureDataCacheIdConfirmed(printer) &&
            MigrateOldPackage(description, printer, oemDataType, featureType, featureProperty, 0)) {
            // With nothing pending there is nothing left to lose, so the older values can go now.
            // Otherwise they are the sole stored copy of the parked texts and must stay until
            // FlushPendingValues has written the new package.
            if (pendingPrinterData_.empty()) {
                DeletePrinterDataLegacy();
            } else {
                legacyAfterFlush_[0] = true;
            }
        }
    }
    // The per-user copy is judged by its own id, because it can lag behind printer data or be
    // ahead of them.
    if (IsUserLayoutStale(printer, id) &&
        MigrateOldPackage(description, printer, oemDataType, featureType, featureProperty, 1)) {
        if (pendingUser_.empty()) {
            DeleteLegacyValues(printer, 1);
        } else {
            legacyAfterFlush_[1] = true;
        }
    }
    // The migration has to come before this: it reads the keyword cache under the same name that
    // WriteKeywordCache overwrites.
    return CPreservation::Bind(description, printer, oemDataType, featureType, featureProperty, writeCache);
}

// The rights of a printer handle are fixed when it is opened, so the bound handle may not allow
// deletion. A second handle is opened by name with full access; where that is refused, the older
// values simply stay.
void CPreservation_UserDriverSettings::DeletePrinterDataLegacy() {
    CPrinterInfoBuffer info(printer_, 4);
    if (!info.Fetch()) return;
    const auto* record = reinterpret_cast<const PRINTER_INFO_4W*>(info.GetBuffer());
    if (!record->pPrinterName) return;
    // A copy, because OpenPrinterW takes a pointer to non-const text.
    std::u16string name = record->pPrinterName;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    if (!OpenPrinterW(name.data(), &admin, &defaults)) return;
    DeleteLegacyValues(admin, 0);
    ClosePrinter(admin);
}

// Reads the old layout, rebuilds the old value objects from it, then reads the package they
// describe and parks its texts. The caller takes true as leave to delete the older values, so each
// failure past the layout returns true only if no package exists.
bool CPreservation_UserDriverSettings::MigrateOldPackage(CDeviceDescription_PlugIn* description, HANDLE printer,
                                                         const char* /*oemDataType*/, const char* /*featureType*/,
                                                         const char* /*featureProperty*/, int place) {
    if (place != 0 && place != 1) return false;
    std::vector<std::u16string> names;
    std::vector<BYTE> layout;
    DWORD layoutSize = 0;
    // Records which generation of names the layout was found under. The package must come from the
    // same generation, as its offsets make sense only with its own layout.
    bool currentNames = true;
    if (!ReadOldLayout(printer, LayoutCacheNameEx(), GetKeywordCacheNameEx(), place, names, layoutSize, layout)) {
        currentNames = false;
        if (!ReadOldLayout(printer, LayoutCacheNameOld(), GetKeywordCacheName(), place, names, layoutSize, layout)) {
            return true;  // no keyword cache: nothing can be carried over
        }
    }
    // Names without a layout cannot say where a value lies in the package.
    if (layout.empty()) return true;
    const std::u16string packageName = currentNames ? PackageNameEx() : PackageNameOld();
    // For printer data an empty value counts as no package.
    auto packageExists = [&]() {
        std::vector<BYTE> bytes;
        if (place == 0) return GetPrinterDataBinary(printer, subKey_, packageName, bytes) && !bytes.empty();
        return ReadPrinterUserBinary(printer, subKey_, packageName, bytes);
    };
    if (!ImportOldLayout(description, names, layout.data(), layoutSize)) return !packageExists();
    DWORD size = GetOldDataSize();
    std::vector<BYTE> package(size, 0);
    // The size comes from the imported old layout, not from the current description, and a stored
    // package of another length is refused.
    if (size == 0 || !ReadPackage(printer, packageName, place, size, package.data())) {
        ReleaseOldFeatures();
        return !packageExists();
    }
    // Must run before ReleaseOldFeatures, since it reads the texts through the old value objects.
    KeepOldValues(place, subKey_, package.data());
    ReleaseOldFeatures();
    return true;
}

// Place 0 reads both caches from the root of printer data, place 1 from the per-user sub key. A
// missing layout cache is no failure here: the result is still true, and MigrateOldPackage checks
// for an empty layout itself.
bool CPreservation_UserDriverSettings::ReadOldLayout(HANDLE printer, const std::u16string& layoutCacheName,
                                                     const std::u16string& keywordCacheName, int place,
                                                     std::vector<std::u16string>& names, DWORD& size,
                                                     std::vector<BYTE>& layout) {
    names.clear();
    layout.clear();
    size = 0;
    if (place == 0) {
        if (!GetPrinterDataMultiString(printer, std::u16string(), keywordCacheName, names)) return false;
        if (!layoutCacheName.empty()) GetPrinterDataBinary(printer, std::u16string(), layoutCacheName, layout);
    } else if (place == 1) {
        if (!ReadPrinterUserMultiString(printer, subKey_, keywordCacheName, names)) return false;
        if (!layoutCacheName.empty()) ReadPrinterUserBinary(printer, subKey_, layoutCacheName, layout);
    } else {
        return false;
    }
    size = static_cast<DWORD>(layout.size());
    return true;
}

bool CPreservation_UserDriverSettings::ReadPackage(HANDLE printer, const std::u16string& packageName, int place,
                                                   DWORD& size, BYTE* buffer) {
    if (place == 0) {
        // The masked readers work on printer_, so it is swapped for the handle passed in and put
        // back before returning. A return added between the two would leave the object bound to
        // the wrong printer.
        HANDLE saved = printer_;
        printer_ = printer;
        // Read into a temporary so that a failed or short read leaves the caller's buffer
        // untouched.
        std::vector<BYTE> temp(size);
        DWORD got = size;
        const bool ok = size && ReadMaskedBinary(subKey_, packageName, got, temp.data()) && got == size;
        printer_ = saved;
        if (ok) std::memcpy(buffer, temp.data(), size);
        return ok;
    }
    if (place == 1) {
        HANDLE saved = printer_;
        printer_ = printer;
        const bool ok = ReadUserMaskedBinary(packageName, size, buffer);
        printer_ = saved;
        return ok;
    }
    return false;
}

// The three names are package, layout cache and keyword cache. For place 0 only the package lies
// under subKey_; DeleteLegacyValues removes the two caches from the root.
bool CPreservation_UserDriverSettings::DeletePackageValues(HANDLE printer, const std::u16string& first,
                                                           const std::u16string& second, const std::u16string& third,
                                                           int place) {
    if (place == 0) {
        DeletePrinterDataValue(printer, subKey_, first);
        return true;
    }
    if (place == 1) {
        DeletePrinterUserValue(printer, subKey_, first);
        DeletePrinterUserValue(printer, subKey_, third);
        DeletePrinterUserValue(printer, subKey_, second);
        // Without the id, IsUserLayoutStale answers false, and the next WriteUserPackage copies
        // the layout afresh.
        DeletePrinterUserValue(printer, subKey_, kCacheId);
        return true;
    }
    return false;
}

bool CPreservation_UserDriverSettings::KeepOldValues(int place, const std::u16string& /*subKey*/,
                                                     const BYTE* oldPackage) {
    auto& pending = place == 0 ? pendingPrinterData_ : pendingUser_;
    // Texts left from an earlier binding must not mix with those of this package.
    pending.clear();
    for (const auto& [name, value] : GetOldFeatureValues()) {
        const char* text = nullptr;
        // A value that yields no text is left out, so nothing is carried over for that feature.
        if (!value || !value->GetValueText(oldPackage, &text) || !text) continue;
        std::string kept = text;
        // Encrypted features wait in the map in scrambled form, not as plain text.
        if (value->IsEncrypted()) kept = ScrambleToBase64(kept);
        pending[name] = Utf8ToWString(kept);
    }
    return false;
}

bool CPreservation_UserDriverSettings::IsUserLayoutStale(HANDLE printer, DWORD id) {
    std::vector<BYTE> bytes;
    const bool read = printer == printer_ ? ReadPrinterUserBytes(subKey_, kCacheId, bytes)
                                          : ReadPrinterUserBinary(printer, subKey_, kCacheId, bytes);
    // No id, or one shorter than four bytes, means there is no per-user layout to migrate, so this
    // is not stale. Bytes after the first four are ignored.
    if (!read || bytes.size() < sizeof(DWORD)) return false;
    DWORD stored = 0;
    std::memcpy(&stored, bytes.data(), sizeof(stored));
    return stored != id;
}

// Touches the older names, plus the per-user cache id for place 1. The values ending in _Ex stay,
// because the new package and caches overwrite them in place.
bool CPreservation_UserDriverSettings::DeleteLegacyValues(HANDLE printer, int place) {
    if (place == 0) {
        DeletePackageValues(printer, PackageNameOld(), LayoutCacheNameOld(), GetKeywordCacheName(), 0);
        DeletePrinterDataValue(printer, std::u16string(), LayoutCacheNameOld());
        DeletePrinterDataValue(printer, std::u16string(), GetKeywordCacheName());
    } else if (place == 1) {
        DeletePackageValues(printer, PackageNameOld(), LayoutCacheNameOld(), GetKeywordCacheName(), 1);
    }
    return true;
}

void CPreservation_UserDriverSettings::WriteKeywordCache(HANDLE printer, const LayoutEntry* entries, DWORD count) {
    CDeviceDescription_PlugIn* description = GetDescription();
    if (!description) return;
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < count; ++i) {
        // A node without a name still adds an item, the scrambled empty string, so that name i
        // keeps belonging to entry i.
        const char* name = description->GetValueAt(entries[i].node);
        names.push_back(Utf8ToWString(ScrambleToBase64(name ? name : "")));
    }
    // Without the right to write printer data the cache is simply made again next time.
    SetPrinterDataMultiString(printer, std::u16string(), GetKeywordCacheNameEx(), names);
}

void CPreservation_UserDriverSettings::FlushPendingValues() {
    if (!pendingPrinterData_.empty()) {
        ApplyValues(pendingPrinterData_);
        pendingPrinterData_.clear();
        // The older values go only after the package holding their texts has been written. The
        // flag is cleared either way, so after a failed write they stay stored.
        if (WritePackage(kStorePrinterData, GetArea()) && legacyAfterFlush_[0]) DeletePrinterDataLegacy();
        legacyAfterFlush_[0] = false;
    }
    // Handled after the printer-data package has been written, so per-user texts do not get into
    // the package meant for everybody.
    if (!pendingUser_.empty()) {
        ApplyValues(pendingUser_);
        pendingUser_.clear();
        if (WritePackage(kStorePerUser, GetArea()) && legacyAfterFlush_[1]) {
            // The new package and its layout copy ("FeatureDataCache_ID" included) are in place:
            // only the values under the older names go.
            DeletePrinterUserValue(printer_, subKey_, PackageNameOld());
            DeletePrinterUserValue(printer_, subKey_, GetKeywordCacheName());
            DeletePrinterUserValue(printer_, subKey_, LayoutCacheNameOld());
        }
        legacyAfterFlush_[1] = false;
    }
}

// ---- Values ----------------------------------------------------------------------------------

void CPreservation_UserDriverSettings::ResetStates() {
    CPreservation::ResetStates();
    // Clearing both flags makes the next get or set look for the package again. inStep_ and the
    // pending maps are kept.
    packageLoaded_ = false;
    packageTried_ = false;
}

// LoadPackage sets packageTried_ only for the two printer-data codes. With another code each call
// asks again and is turned away at once.
void CPreservation_UserDriverSettings::EnsurePackageTried() {
    if (!packageTried_) LoadPackage(GetLastCode(), GetAreaSize(), GetArea());
}

HRESULT CPreservation_UserDriverSettings::SetValue(BYTE* area, const char* name, const char* text) {
    // The package fills the whole area, so it must be read before the change; loaded afterwards,
    // it would wipe out the new value.
    EnsurePackageTried();
    return CPreservation::SetValue(area, name, text);
}

HRESULT CPreservation_UserDriverSettings::GetValue(BYTE* area, const char* name, std::string& text) {
    EnsurePackageTried();
    return CPreservation::GetValue(area, name, text);
}

bool CPreservation_UserDriverSettings::PassOverName() {
    EnsurePackageTried();
    return true;
}

HRESULT CPreservation_UserDriverSettings::GetValueBytes(const char* name, std::vector<BYTE>& bytes) {
    EnsurePackageTried();
    return CPreservation::GetValueBytes(name, bytes);
}

bool CPreservation_UserDriverSettings::LoadPackage(int code, DWORD size, BYTE* area) {
    if (code != kStorePrinterData && code != kStorePrinterDataWithUserCopy) return false;
    // Set before the checks, so a failed attempt also counts and is not repeated until
    // ResetStates.
    packageTried_ = true;
    // The package is exactly the layout's data; an area too small for it is not filled.
    const DWORD packageSize = GetDataSize();
    if (!area || packageSize == 0 || size < packageSize) return false;
    // LoadPackageWithUserCopy may try several sources; the temporary keeps a failed try out of the
    // live area.
    std::vector<BYTE> temp(packageSize);
    bool read = false;
    if (code == kStorePrinterData) {
        DWORD got = packageSize;
        read = ReadMaskedBinary(subKey_, PackageNameEx(), got, temp.data()) && got == packageSize;
    } else {
        read = LoadPackageWithUserCopy(packageSize, temp.data());
    }
    if (!read) return false;
    std::memcpy(area, temp.data(), packageSize);
    packageLoaded_ = true;
    SetStates(kValueStored);
    return true;
}

// Order of trust: the per-user copy when it is in step, then printer data, and last a per-user
// copy that is out of step, but only if printer data hold no package at all.
bool CPreservation_UserDriverSettings::LoadPackageWithUserCopy(DWORD size, BYTE* area) {
    if (inStep_ && ReadUserMaskedBinary(PackageNameEx(), size, area)) return true;
    DWORD got = size;
    if (ReadMaskedBinary(subKey_, PackageNameEx(), got, area) && got == size) return true;
    // Printer data hold no package at all (never stamped by an administrator): the user's own
    // copy is then all there is, as for single values.
    std::vector<BYTE> stored;
    // A package that exists but could not be used, for instance one of another size, ends the
    // search. An outdated per-user copy must not stand in for it.
    if (GetPrinterDataBinary(printer_, subKey_, PackageNameEx(), stored)) return false;
    // When in step, the per-user copy was already tried above.
    return !inStep_ && ReadUserMaskedBinary(PackageNameEx(), size, area);
}

// The size must match exactly, as a package of another length belongs to another layout. The
// buffer is written only on success.
bool CPreservation_UserDriverSettings::ReadUserMaskedBinary(const std::u16string& name, DWORD size, BYTE* buffer) {
    std::vector<BYTE> bytes;
    if (size == 0 || !ReadPrinterUserBytes(subKey_, name, bytes) || bytes.size() != size) return false;
    for (DWORD i = 0; i < size; ++i) buffer[i] = bytes[i] ^ kPackageMask;
    return true;
}

// Success is reported because the value reaches the store later, as part of the area that
// WritePackage writes.
bool CPreservation_UserDriverSettings::SaveValue(int /*code*/, const char* /*name*/, const char* /*text*/) {
    return true;
}

// The output text changes only on success. Codes other than these three, the plain per-user one
// included, give false.
bool CPreservation_UserDriverSettings::LoadValue(int code, const char* name, std::string& text) {
    if (!name) return false;
    const std::u16string wide = StoreTextToWide(name);
    std::u16string value;
    bool ok = false;
    switch (code) {
    case kStorePrinterData: ok = ReadPrinterDataSetting(wide, value); break;
    case kStorePrinterDataWithUserCopy: ok = ReadSettingWithUserCopy(wide, value); break;
    case kStoreDefaults: ok = GetDefaultValue(wide, value); break;
    default: return false;
    }
    if (ok) text = StoreTextToUtf8(value);
    return ok;
}

// A model ID of 2100 belongs to family 2096 and is mapped.
bool CPreservation_UserDriverSettings::HasTrayMapping() {
    const DWORD family = ModelFamilyOf(GetDescription());
    for (DWORD f : kTrayMappedFamilies) {
        if (f == family) return true;
    }
    return false;
}

bool CPreservation_UserDriverSettings::ReadPrinterDataSetting(const std::u16string& name, std::u16string& text) {
    for (const char16_t* prefix : kTrayPrefixes) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind(prefix, 0) == 0) {
            if (HasTrayMapping()) return ReadTrayValue(name, text);
            break;
        }
    }
    return ReadDriverSettingsValue(name, text);
}

// Looks in the store's own sub key, then in the shared DriverSettings key, then at the default. An
// empty stored text counts as missing and lets the search go on.
bool CPreservation_UserDriverSettings::ReadDriverSettingsValue(const std::u16string& name, std::u16string& text) {
    std::u16string value;
    if (GetPrinterDataString(printer_, subKey_, name, value) && !value.empty()) {
        text = value;
        return true;
    }
    if (GetPrinterDataString(printer_, kDriverSettings, name, value) && !value.empty()) {
        text = value;
        return true;
    }
    return GetDefaultValue(name, text);
}

bool CPreservation_UserDriverSettings::ReadTrayValue(const std::u16string& name, std::u16string& text) {
    std::u16string value;
    if (GetPrinterDataString(printer_, subKey_, name, value) && !value.empty()) {
        text = value;
        return true;
    }
    // Only the shared key uses the other numbering; the store's own sub key and the defaults are
    // asked with the name as given.
    if (GetPrinterDataString(printer_, kDriverSettings, MapTrayFeatureName(name), value) && !value.empty()) {
        text = value;
        return true;
    }
    return GetDefaultValue(name, text);
}

// Replaces the number in a tray feature name. Anything after the digits is dropped, and leading
// zeros are lost.
std::u16string CPreservation_UserDriverSettings::MapTrayFeatureName(const std::u16string& name) {
    const auto digit = name.find_first_of(u"0123456789");
    if (digit == std::u16string::npos) return name;
    const std::u16string prefix = name.substr(0, digit);
    long long number = 0;
    for (size_t i = digit; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i) {
        number = number * 10 + (name[i] - u'0');
        // Tested after each digit, so the next multiplication cannot overflow.
        if (number > 0x7FFFFFFF) return name;  // no tray has such a number
    }
    std::u16string composition;
    // This leads back into ReadPrinterDataSetting, but TrayComposition matches no tray prefix, so
    // the calls cannot loop. If it cannot be read, the number stays as it is.
    if (ReadSettingWithUserCopy(kTrayComposition, composition)) {
        // For this composition PaperSize_Tray0 becomes PaperSize_Tray1 and PaperSize_Tray3 becomes
        // PaperSize_Tray5, while 1 and 2 keep their numbers.
        if (composition == u"4TrayHC") {
            if (number == 0) number = 1;
            else if (number == 3 || number == 4) number += 2;
            else if (number >= 5) number += 1;
        } else {
            // For other compositions 0 becomes 1, 1 to 4 stay, and from 5 on the number moves up
            // by one, so 5 becomes 6.
            if (number == 0) number = 1;
            else if (number >= 5) number += 1;
        }
    }
    return prefix + Utf8ToWString(std::to_string(number));
}

bool CPreservation_UserDriverSettings::ReadSettingWithUserCopy(const std::u16string& name, std::u16string& text) {
    std::u16string printerText, userText;
    const bool printerRead = ReadPrinterDataSetting(name, printerText);
    const bool userRead = ReadPrinterUserText(subKey_, name, userText);
    // The per-user text wins when in step or when the printer side has no answer. That side falls
    // back to defaults, so even a default beats a per-user text that is out of step.
    if (userRead && (inStep_ || !printerRead)) {
        text = userText;
        return true;
    }
    if (printerRead) text = printerText;
    return printerRead;
}

// ---- Load and save -----------------------------------------------------------------------------

void CPreservation_UserDriverSettings::ReadUpdateTimes(SYSTEMTIME& printerTime, SYSTEMTIME& userTime) {
    std::vector<BYTE> bytes;
    ReadTime(GetPrinterDataBinary(printer_, subKey_, kUpdateTime, bytes), bytes, printerTime);
    // Emptied so that the printer's stamp cannot pass for the user's if the second read leaves the
    // buffer alone.
    bytes.clear();
    ReadTime(ReadPrinterUserBytes(subKey_, kUpdateTime, bytes), bytes, userTime);
}

bool CPreservation_UserDriverSettings::Load(HANDLE printer, int code, int kind) {
    const bool result = CPreservation::Load(printer, code, kind);
    SYSTEMTIME printerTime{}, userTime{};
    ReadUpdateTimes(printerTime, userTime);
    // In step means the user has a stamp and the printer has either none or the same one. If both
    // say 10:00 the user's copy is preferred; once an administrator saves at 11:00 the stamps
    // differ and printer data win.
    inStep_ = !IsZero(userTime) && (IsZero(printerTime) || SameMoment(printerTime, userTime));
    return result;
}

// Needs both a permitted operation kind and no refused write so far on this handle. WritePackage
// and WriteUpdateTime both ask here, so package and stamp follow one decision.
bool CPreservation_UserDriverSettings::MayStampPrinterData() const {
    const int kind = operationKind_;
    return printerDataWritable_ && (kind == 0 || kind == 7 || kind == 8 || kind == 9);
}

bool CPreservation_UserDriverSettings::Save(HANDLE printer, int code) {
    // Another handle may carry other rights, so an earlier refusal no longer counts.
    if (printer != printer_) printerDataWritable_ = true;
    bool ok = CPreservation::Save(printer, code);
    // Later steps run even when an earlier one failed; any failure turns the result to false.
    if (!WritePackage(code, GetArea())) ok = false;
    // A plain per-user save leaves both stamps as they are.
    if (!GetFeatureValues().empty() && (code == kStorePrinterData || code == kStorePrinterDataWithUserCopy)) {
        if (!WriteUpdateTime(code)) ok = false;
    }
    return ok;
}

bool CPreservation_UserDriverSettings::WritePackage(int code, const BYTE* area) {
    const DWORD size = GetDataSize();
    // Other codes have no package, which is not an error.
    if (code != kStorePrinterData && code != kStorePerUser && code != kStorePrinterDataWithUserCopy) return true;
    if (size == 0) return true;  // a store without features has no package
    if (!area) return false;
    switch (code) {
    case kStorePrinterData:
        if (!WriteMaskedBinary(subKey_, PackageNameEx(), area, size)) {
            NoteWriteFailure();
            return false;
        }
        return true;
    case kStorePerUser:
        if (!WriteUserPackage(area, size)) {
            NoteWriteFailure();
            return false;
        }
        return true;
    default:
        // Printer data are stamped only by whoever may (administrators, installation); a user
        // without the right keeps saving a per-user copy.
        if (MayStampPrinterData() && !WriteMaskedBinary(subKey_, PackageNameEx(), area, size)) {
            // A refusal here does not fail the save, as the per-user copy still follows.
            // Remembering it stops further attempts and makes WriteUpdateTime reuse the printer's
            // existing stamp instead of making a new one.
            printerDataWritable_ = false;
        }
        if (!WriteUserPackage(area, size)) {
            NoteWriteFailure();
            return false;
        }
        return true;
    }
}

// Writes the package first, then checks whether the layout stored beside it belongs to the current
// description.
bool CPreservation_UserDriverSettings::WriteUserPackage(const BYTE* area, DWORD size) {
    const std::vector<BYTE> masked = Masked(area, size);
    if (!WritePrinterUserBinary(printer_, subKey_, PackageNameEx(), masked.data(), size)) return false;
    std::vector<BYTE> bytes;
    const DWORD id = GetDescription() ? GetDescription()->GetSourceHash() : 0;
    DWORD stored = 0;
    // The size test comes first, so the copy never reads past the bytes; the comma expression then
    // compares the id just copied.
    const bool current = ReadPrinterUserBytes(subKey_, kCacheId, bytes) && bytes.size() >= sizeof(DWORD) &&
                         (std::memcpy(&stored, bytes.data(), sizeof(stored)), stored == id);
    // A missing id or one from another description means the layout copy is outdated. The package
    // is already written by now, so a failed copy does not change the result.
    if (!current) CopyLayoutToUser();
    return true;
}

// Copies id, keyword cache and layout from the root of printer data into the per-user sub key, so
// that the package there can be migrated later. Values absent from printer data are skipped
// without counting as failures.
bool CPreservation_UserDriverSettings::CopyLayoutToUser() {
    bool ok = true;
    std::vector<BYTE> bytes;
    if (GetPrinterDataBinary(printer_, std::u16string(), kCacheId, bytes)) {
        // The write stands before "&& ok" so that it takes place even after an earlier failure.
        ok = WritePrinterUserBinary(printer_, subKey_, kCacheId, bytes.data(), static_cast<DWORD>(bytes.size())) && ok;
    }
    std::vector<std::u16string> names;
    if (GetPrinterDataMultiString(printer_, std::u16string(), GetKeywordCacheNameEx(), names)) {
        ok = WritePrinterUserMultiString(printer_, subKey_, GetKeywordCacheNameEx(), names) && ok;
    }
    bytes.clear();
    if (GetPrinterDataBinary(printer_, std::u16string(), LayoutCacheNameEx(), bytes)) {
        ok = WritePrinterUserBinary(printer_, subKey_, LayoutCacheNameEx(), bytes.data(),
                                    static_cast<DWORD>(bytes.size())) &&
             ok;
    }
    return ok;
}

bool CPreservation_UserDriverSettings::WriteUpdateTime(int code) {
    SYSTEMTIME time{};
    bool stamped = false;
    if (MayStampPrinterData()) {
        // One time value serves both places, so the two stamps match and the next Load finds the
        // copy in step.
        GetSystemTime(&time);
        stamped = SetPrinterDataBinaryBuffer(printer_, subKey_, kUpdateTime, &time, sizeof(time));
        // For a save to printer data alone there is no per-user copy to fall back on, so a failed
        // stamp is an error.
        if (!stamped && code == kStorePrinterData) return false;
    }
    if (!stamped) {
        // The per-user copy carries the printer's own stamp, so it stays preferred until
        // printer data get a new one.
        SYSTEMTIME userTime{};
        // If the printer has no stamp, this yields a zero time. Load does not take a zero user
        // stamp as in step, and the per-user package is then used only where printer data hold
        // none.
        ReadUpdateTimes(time, userTime);
    }
    if (code == kStorePrinterDataWithUserCopy) {
        return WritePrinterUserBinary(printer_, subKey_, kUpdateTime, &time, sizeof(time));
    }
    return true;
}

}  // namespace Kwpf
