/*
 * Keeps driver settings in the places a printer offers: the spooler's printer data, the user's
 * registry key, a saved setting's sub-key, a property file, or nowhere. Each store turns a place
 * code and a UTF-8 name into a read or write through SaveValue and LoadValue, and a code it does
 * not serve gives false. Reads tend to run from the narrowest place outwards and end at the
 * description's default. Bind comes first: in two stores it also carries over values left in older
 * forms before the base binds. Those two also cache what they read, so loads, writes and new
 * bindings must drop or refresh those caches.
 */
#include "settings/dmstores.h"

#include <algorithm>
#include <cstring>

#include "base/printerdata.h"
#include "base/scramble.h"
#include "base/strutil.h"
#include "description/ddattribute.h"
#include "settings/accounting.h"
#include "settings/userregistry.h"

namespace Kwpf {

namespace {

const char16_t kNonDev[] = u"NonDev";
const char16_t kUserInfo[] = u"UserInfo";
const char16_t kDriverSettings[] = u"DriverSettings";
// Where a name has a twin ending in _Ex, the plain name is the older form, which migration reads
// and later deletes. SpecialPagesSummary is also the name callers keep using; its bytes are held
// under the _Ex name.
const char16_t kSpecialPages[] = u"SpecialPagesSummary";
const char16_t kSpecialPagesEx[] = u"SpecialPagesSummary_Ex";
const char16_t kPackageEx[] = u"PackageData_DriverSettings_Ex";
const char16_t kPackageOld[] = u"PackageData_DriverSettings";
const char16_t kKeywordCacheEx[] = u"DriverSettingsFeatureKeywordCache_Ex";
const char16_t kKeywordCacheOld[] = u"DriverSettingsFeatureKeywordCache";
const char16_t kLayoutCacheEx[] = u"FeatureDataCache_PrinterData_Ex";
const char16_t kLayoutCacheOld[] = u"FeatureDataCache_PrinterData";

// A handle with every access right to the same printer (found by its name), for deletions
// that the caller's handle may not be allowed; null when it cannot be had. The caller closes it.
HANDLE OpenPrinterWithAllAccess(HANDLE printer) {
    DWORD needed = 0;
    // A null buffer makes this call fail, but it reports the size needed. Level 4 is asked for
    // because it carries the printer name.
    GetPrinterW(printer, 4, nullptr, 0, &needed);
    if (needed == 0) return nullptr;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 4, buffer.data(), needed, &needed)) return nullptr;
    auto* info = reinterpret_cast<PRINTER_INFO_4W*>(buffer.data());
    if (info->pPrinterName == nullptr) return nullptr;
    // The name points into the buffer, and OpenPrinterW wants a writable pointer, so it is copied
    // to a string of its own.
    std::u16string name = info->pPrinterName;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, &defaults)) return nullptr;
    return handle;
}

// The saved setting's sub-key, from the "SettingName" property; false without it.
bool SavedSettingSection(const CPreservation& store, std::u16string& section) {
    std::u16string name;
    if (!store.GetProperty(u"SettingName", name)) return false;
    return GetFavoriteKeyPath(section, name);
}

// The listed numbers are multiples of 16 because GetStoreModelFamilyID clears the low four bits. A
// model ID of 1975 becomes 1968 and matches, while a missing ID gives 0, which is not in the list.
bool IsMailNotifyFamily(CDeviceDescription_PlugIn* description) {
    static const DWORD kFamilies[] = {1968, 1984, 2000, 2048, 2064, 2080, 2096, 2144};
    DWORD family = GetStoreModelFamilyID(description);
    return std::find(std::begin(kFamilies), std::end(kFamilies), family) != std::end(kFamilies);
}

// The result is fixed at true so that the conversion can close a chain of && after a read.
bool ToUtf8(const std::u16string& wide, std::string& text) {
    text = StoreTextToUtf8(wide);
    return true;
}

// A store's value of a feature named in UTF-8, read through `read` (wide name, wide text) and
// given in UTF-8; false without a name or when the read fails.
template <class Read>
bool LoadWideValue(const char* name, std::string& text, Read read) {
    if (name == nullptr) return false;
    std::u16string wide;
    // The text is converted only after a successful read, so a failed read leaves the caller's
    // string as it was.
    return read(StoreTextToWide(name), wide) && ToUtf8(wide, text);
}

}  // namespace

// Finds the model ID in the description and rounds it down to a multiple of 16, keeping 16 bits:
// 1975 (0x7B7) gives 1968 (0x7B0). Zero stands for a missing description, node or value, so
// callers cannot tell these apart from a very small ID.
DWORD GetStoreModelFamilyID(CDeviceDescription_PlugIn* description) {
    if (description == nullptr) return 0;
    DXDNODE node;
    if (description->FindChild(nullptr, &node, "*ModelID:", 0) != S_OK) return 0;
    const char* value = description->GetNodeValue(&node);
    if (value == nullptr) return 0;
    return static_cast<DWORD>(StringToLongA(value)) & 0xFFF0;
}

// ---------------------------------------------------------------------------------------------
// DEVMODE store

// This store and the next four keep the base's GetValue and SetValue, which fail at once for a
// name their rows do not hold.
bool CPreservation_Devmode::PassOverName() { return true; }

// Serves saved settings only. The sub-key is built from the SettingName property, so without that
// property the call fails before the registry is touched.
bool CPreservation_Devmode::SaveValue(int code, const char* name, const char* text) {
    if (code != kStoreSavedSetting || name == nullptr || text == nullptr) return false;
    // These two describe the DEVMODE they are in, not the saved setting.
    if (std::strcmp(name, "DocPropFileName") == 0 || std::strcmp(name, "PrinterPreference") == 0) return false;
    std::u16string section;
    if (!SavedSettingSection(*this, section)) return false;
    return WriteUserValue(section, Utf8ToWString(name), Utf8ToWString(text));
}

// Refuses the same two names as SaveValue, so a copy of them that happens to lie in the sub-key is
// never taken for the current DEVMODE's own.
bool CPreservation_Devmode::LoadValue(int code, const char* name, std::string& text) {
    if (code != kStoreSavedSetting || name == nullptr) return false;
    if (std::strcmp(name, "DocPropFileName") == 0 || std::strcmp(name, "PrinterPreference") == 0) return false;
    std::u16string section;
    if (!SavedSettingSection(*this, section)) return false;
    std::u16string wide;
    if (!ReadUserValueOrDefault(section, StoreTextToWide(name), wide)) return false;
    return ToUtf8(wide, text);
}

// Keeps the pointer without copying or taking ownership, so the caller's memory must outlive its
// use by this store. A null area fails and leaves an earlier attachment in place.
bool CPreservation_Devmode::AttachBuffer(BYTE* area, DWORD size) {
    if (area == nullptr) return false;
    area_ = area;
    areaSize_ = size;
    return true;
}

void CPreservation_Devmode::OrderLayout(std::vector<LayoutEntry>& entries) {
    CDeviceDescription_PlugIn* description = description_;
    // Stable, so that entries with equal texts keep description order on every build.
    std::stable_sort(entries.begin(), entries.end(), [description](const LayoutEntry& a, const LayoutEntry& b) {
        // The comparison has to be a strict ordering that gives false for equal entries;
        // std::stable_sort is undefined otherwise.
        return CompareLayoutEntriesByDMOrder(description, a, b);
    });
}

// ---------------------------------------------------------------------------------------------
// Non-DEVMODE store

CPreservation_NonDev::~CPreservation_NonDev() = default;

bool CPreservation_NonDev::PassOverName() { return true; }

// Migration runs only when a description is given and the printer's cache ID does not match its
// source hash. It comes before the base binding, so that reads made from then on find the binary
// value.
bool CPreservation_NonDev::Bind(CDeviceDescription_PlugIn* description, HANDLE printer, const char* oemDataType,
                                const char* featureType, const char* featureProperty, bool writeCache) {
    if (description != nullptr && !IsCacheIdCurrent(printer, description->GetSourceHash())) {
        printer_ = printer;
        MigrateSpecialPagesSummary(printer);
        // The older text form goes only once its bytes are safely in the binary value (or it
        // had nothing to move); a text that could not be moved is kept.
        std::vector<BYTE> moved;
        std::u16string old;
        bool hasOld = GetPrinterDataString(printer, kNonDev, kSpecialPages, old);
        bool hasNew = GetPrinterDataBinary(printer, kNonDev, kSpecialPagesEx, moved) && !moved.empty();
        // An empty old text goes even without a binary value. A text such as "1234" stays when no
        // binary value is found, which is how a failed migration write shows itself here, since
        // MigrateSpecialPagesSummary reports nothing.
        if (hasOld && (hasNew || old.empty())) {
            if (HANDLE all = OpenPrinterWithAllAccess(printer)) {
                DeletePrinterDataValue(all, kNonDev, kSpecialPages);
                ClosePrinter(all);
            }
        }
    }
    DropPrinterValues();  // a new binding reads the printer's values afresh
    return CPreservation::Bind(description, printer, oemDataType, featureType, featureProperty, writeCache);
}

// Rewrites the old text under its own name and leaves the conversion to binary to
// WritePrinterDataValue. A binary value that already has bytes wins over the text; an empty one
// counts as absent.
void CPreservation_NonDev::MigrateSpecialPagesSummary(HANDLE printer) {
    std::vector<BYTE> current;
    if (GetPrinterDataBinary(printer, kNonDev, kSpecialPagesEx, current) && !current.empty()) return;
    std::u16string old;
    if (!GetPrinterDataString(printer, kNonDev, kSpecialPages, old)) return;
    // The write takes its handle from printer_, not from an argument, so the member is switched
    // for the call and put back afterwards.
    HANDLE saved = printer_;
    printer_ = printer;
    WritePrinterDataValue(kNonDev, kSpecialPages, old);
    printer_ = saved;
}

bool CPreservation_NonDev::Load(HANDLE printer, int code, int kind) {
    // Both caches are emptied before the base loads anything, so a load sees the values as they
    // are now and not as an earlier load found them.
    userValues_.clear();
    DropPrinterValues();
    if (kind == 6) {
        ResetStates();
        sourceMarker_ = 3;
    }
    return CPreservation::Load(printer, code, kind);
}

bool CPreservation_NonDev::SaveValue(int code, const char* name, const char* text) {
    if (name == nullptr || text == nullptr) return false;
    std::u16string wideName = Utf8ToWString(name);
    std::u16string value = Utf8ToWString(text);
    switch (code) {
    case kStorePrinterData:
        return WritePrinterDataValue(kNonDev, wideName, value);
    case kStorePerUser:
        return WriteUserValue(kNonDev, wideName, value);
    case kStoreSavedSetting: {
        std::u16string section;
        if (!SavedSettingSection(*this, section)) return false;
        return WriteUserValue(section, wideName, value);
    }
    case kStoreDocPropFile:
        return WriteDocPropFileValue(kNonDev, wideName, value);
    // The defaults code ends here too: LoadValue can read a default, but there is nowhere to write
    // one.
    default:
        return false;
    }
}

// Per-user and printer-data reads fall through to wider places inside their helpers, so false from
// those codes means that not even a default was found.
bool CPreservation_NonDev::LoadValue(int code, const char* name, std::string& text) {
    return LoadWideValue(name, text, [&](const std::u16string& wideName, std::u16string& wide) -> bool {
        switch (code) {
        case kStorePrinterData:
            return ReadPrinterDataValue(kNonDev, wideName, wide);
        case kStorePerUser:
            return ReadUserValue(kNonDev, wideName, wide);
        case kStoreSavedSetting: {
            std::u16string section;
            return SavedSettingSection(*this, section) && ReadUserValueOrDefault(section, wideName, wide);
        }
        case kStoreDocPropFile:
            return ReadDocPropFileValue(kNonDev, wideName, wide);
        case kStoreDefaults:
            return GetDefaultValue(wideName, wide);
        default:
            return false;
        }
    });
}

// The user's own values count only while the PrinterPreference property is exactly "True";
// otherwise the printer's value is used directly. A name found in the user's map wins even with an
// empty text, because presence is tested and not content.
bool CPreservation_NonDev::ReadUserValue(const std::u16string& section, const std::u16string& name,
                                         std::u16string& text) {
    std::u16string preference;
    if (GetProperty(u"PrinterPreference", preference) && preference == u"True") {
        // The whole key is read on first use. An empty map is the sign for "not read yet", so a
        // user without any values has the key listed again at each read.
        if (userValues_.empty()) LoadUserValues();
        auto it = userValues_.find(name);
        if (it != userValues_.end()) {
            text = it->second;
            return true;
        }
    }
    return ReadPrinterDataValue(section, name, text);
}

// Without a user key for this printer the map stays empty and ReadUserValue goes on to the
// printer's data.
bool CPreservation_NonDev::LoadUserValues() {
    const std::u16string* path = PrinterUserKey();
    if (path == nullptr) return false;
    CCurrentUserRegAccess access(*path + u"\\" + kNonDev);
    return access.EnumValues(userValues_);
}

// The special pages are stored as bytes but handed out as hex text: the bytes 0x12 0x34 become
// "1234". With no binary value, the older text under the plain name is tried, then the default, so
// a printer that was not migrated still gives its value.
bool CPreservation_NonDev::ReadPrinterDataValue(const std::u16string& section, const std::u16string& name,
                                                std::u16string& text) {
    if (name == kSpecialPages) {
        std::vector<BYTE> bytes;
        if (ReadNonDevBinary(section, kSpecialPagesEx, bytes) && !bytes.empty()) {
            text = Utf8ToWString(BytesToHexA(bytes.data(), bytes.size()));
            return true;
        }
    }
    if (ReadNonDevString(section, name, text)) return true;
    return GetDefaultValue(name, text);
}

// Reads the printer's NonDev key in one go and serves later reads from that copy. Null tells the
// callers to ask the spooler for each value. The result points to a member, so it must not be kept
// across a drop or a change of printer_.
const CPrinterDataSnapshot* CPreservation_NonDev::PrinterValues() {
    // A key the spooler could not list is not asked again for the same printer until the
    // snapshot is dropped: its values are read one by one meanwhile.
    if (!printerValuesTried_ || printerValuesPrinter_ != printer_) {
        // The attempt is noted before reading, so that a failed listing counts as tried.
        printerValuesTried_ = true;
        printerValuesPrinter_ = printer_;
        printerValues_.Read(printer_, kNonDev);
    }
    return printerValues_.IsRead() ? &printerValues_ : nullptr;
}

void CPreservation_NonDev::DropPrinterValues() {
    printerValues_.Drop();
    // Clearing the flag is what allows another listing. If only the snapshot were dropped, the
    // same printer would be read value by value from then on.
    printerValuesTried_ = false;
}

// The snapshot has three answers: held, not there, or ask. Only "ask" goes on to the spooler; a
// value known to be missing fails at once. Other sections bypass the snapshot, which covers NonDev
// alone.
bool CPreservation_NonDev::ReadNonDevString(const std::u16string& section, const std::u16string& name,
                                            std::u16string& text) {
    if (section == kNonDev) {
        if (const CPrinterDataSnapshot* values = PrinterValues()) {
            const auto answer = values->FindString(name, text);
            if (answer != CPrinterDataSnapshot::Answer::kAsk) return answer == CPrinterDataSnapshot::Answer::kHeld;
        }
    }
    return GetPrinterDataString(printer_, section, name, text);
}

// Follows the same three answers as ReadNonDevString, so text and binary reads agree on what the
// key holds.
bool CPreservation_NonDev::ReadNonDevBinary(const std::u16string& section, const std::u16string& name,
                                            std::vector<BYTE>& data) {
    if (section == kNonDev) {
        if (const CPrinterDataSnapshot* values = PrinterValues()) {
            const auto answer = values->FindBinary(name, data);
            if (answer != CPrinterDataSnapshot::Answer::kAsk) return answer == CPrinterDataSnapshot::Answer::kHeld;
        }
    }
    return GetPrinterDataBinary(printer_, section, name, data);
}

bool CPreservation_NonDev::WritePrinterDataValue(const std::u16string& section, const std::u16string& name,
                                                 const std::u16string& value) {
    const bool written = WriteNonDevValue(section, name, value);
    // Whatever the write did (or did not do) to the key, the values read before it give the
    // written value as the key holds it now.
    if (section == kNonDev && printerValuesTried_) {
        if (printerValues_.IsRead() && printerValues_.GetPrinter() == printer_) {
            // A write to the special pages changes the _Ex value, so that is the entry to refresh,
            // not the name the caller used.
            printerValues_.Refresh(name == kSpecialPages ? kSpecialPagesEx : name);
        } else {
            // The snapshot could not be listed or belongs to another handle. Dropping it lets the
            // next read try a full listing again.
            DropPrinterValues();
        }
    }
    return written;
}

// Converts the special pages from hex text to bytes and passes every other name to the base
// unchanged. Failures are noted through NoteWriteFailure as well as returned.
bool CPreservation_NonDev::WriteNonDevValue(const std::u16string& section, const std::u16string& name,
                                            const std::u16string& value) {
    if (name != kSpecialPages) return CPreservation::WritePrinterDataValue(section, name, value);
    std::string hex = WStringToUtf8(value);
    if (hex.empty()) {
        // No special pages: a binary value cannot be empty, so the stored one goes.
        std::vector<BYTE> existing;
        // Nothing stored already means "no special pages", so there is nothing to delete and the
        // write counts as done.
        if (!GetPrinterDataBinary(printer_, section, kSpecialPagesEx, existing)) return true;
        if (DeletePrinterDataValue(printer_, section, kSpecialPagesEx)) return true;
        NoteWriteFailure();
        return false;
    }
    DWORD size = 0;
    HRESULT hr = HexToBytesA(hex, nullptr, &size);
    std::vector<BYTE> bytes(size, 0);
    // The sizing call with a null buffer is expected to answer E_OUTOFMEMORY and set the size. Any
    // other answer, or a size of 0, means the text is not usable hex, and the stored value is left
    // alone.
    if (hr != E_OUTOFMEMORY || size == 0 || HexToBytesA(hex, bytes.data(), &size) != S_OK) {
        NoteWriteFailure();
        return false;
    }
    std::vector<BYTE> stored;
    // Equal bytes are not written again, so saving an unchanged value succeeds even through a
    // handle that may not write.
    if (GetPrinterDataBinary(printer_, section, kSpecialPagesEx, stored) && stored == bytes) return true;
    if (!SetPrinterDataBinaryBuffer(printer_, section, kSpecialPagesEx, bytes.data(),
                                    static_cast<DWORD>(bytes.size()))) {
        NoteWriteFailure();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// User-information stores

bool CPreservation_UserInfo_DocProp::PassOverName() { return true; }

// Every name is written to UserInfo, MailNotify included. For the families that also look in
// NonDev, a value saved here therefore takes precedence over a NonDev one at the same level.
bool CPreservation_UserInfo_DocProp::SaveValue(int code, const char* name, const char* text) {
    if (name == nullptr || text == nullptr) return false;
    if (code == kStorePrinterData) return WritePrinterDataValue(kUserInfo, Utf8ToWString(name), Utf8ToWString(text));
    if (code == kStorePerUser) return WriteUserValue(kUserInfo, Utf8ToWString(name), Utf8ToWString(text));
    return false;
}

bool CPreservation_UserInfo_DocProp::LoadValue(int code, const char* name, std::string& text) {
    return LoadWideValue(name, text, [&](const std::u16string& wideName, std::u16string& wide) -> bool {
        // The name is compared first, so the description is searched only for MailNotify.
        // LoadWideValue has already turned away a null name before this runs.
        const bool mailNotify = std::strcmp(name, "MailNotify") == 0 && IsMailNotifyFamily(description_);
        switch (code) {
        case kStorePrinterData:
            return mailNotify ? ReadPrinterDataValueWithNonDev(wideName, wide)
                              : ReadPrinterDataValue(kUserInfo, wideName, wide);
        case kStorePerUser:
            return mailNotify ? ReadUserValueWithNonDev(wideName, wide) : ReadUserValue(kUserInfo, wideName, wide);
        case kStoreDefaults:
            return GetDefaultValue(wideName, wide);
        default:
            return false;
        }
    });
}

// Asks UserInfo first and NonDev second, so a value kept under NonDev still counts until UserInfo
// has one of its own.
bool CPreservation_UserInfo_DocProp::ReadPrinterDataValueWithNonDev(const std::u16string& name,
                                                                    std::u16string& text) {
    if (GetPrinterDataString(printer_, kUserInfo, name, text)) return true;
    if (GetPrinterDataString(printer_, kNonDev, name, text)) return true;
    return GetDefaultValue(name, text);
}

// The full order is the user's UserInfo, the user's NonDev, the printer's UserInfo, the printer's
// NonDev, then the default. A user's NonDev value thus beats a printer-wide UserInfo value.
bool CPreservation_UserInfo_DocProp::ReadUserValueWithNonDev(const std::u16string& name, std::u16string& text) {
    if (ReadPrinterUserText(kUserInfo, name, text)) return true;
    if (ReadPrinterUserText(kNonDev, name, text)) return true;
    return ReadPrinterDataValueWithNonDev(name, text);
}

bool CPreservation_UserInfo_UserOnly::PassOverName() { return true; }

bool CPreservation_UserInfo_UserOnly::SaveValue(int code, const char* name, const char* text) {
    if (name == nullptr || text == nullptr) return false;
    if (code == kStorePrinterData) return WritePrinterDataValue(kUserInfo, Utf8ToWString(name), Utf8ToWString(text));
    if (code == kStorePerUser) return WriteUserValue(kUserInfo, Utf8ToWString(name), Utf8ToWString(text));
    return false;
}

// Loads from the user's place or the defaults only. The printer-data code, which SaveValue
// accepts, is refused here.
bool CPreservation_UserInfo_UserOnly::LoadValue(int code, const char* name, std::string& text) {
    if (name == nullptr) return false;
    std::u16string wide;
    bool ok = false;
    if (code == kStorePerUser) {
        ok = ReadUserValue(kUserInfo, StoreTextToWide(name), wide);
    } else if (code == kStoreDefaults) {
        ok = GetDefaultValue(StoreTextToWide(name), wide);
    } else {
        return false;
    }
    return ok && ToUtf8(wide, text);
}

// ---------------------------------------------------------------------------------------------
// Temporary store

bool CPreservation_Temp::PassOverName() { return true; }

// Reports success for printer data without storing anything, so a caller saving to this store sees
// no failure. Other codes fail.
bool CPreservation_Temp::SaveValue(int code, const char*, const char*) { return code == kStorePrinterData; }

// As nothing is ever kept, the one place it can load from is the description's default, and only
// under the "nothing" code.
bool CPreservation_Temp::LoadValue(int code, const char* name, std::string& text) {
    if (code != kStoreNothing || name == nullptr) return false;
    std::u16string wide;
    if (!GetDefaultValue(StoreTextToWide(name), wide)) return false;
    return ToUtf8(wide, text);
}

// ---------------------------------------------------------------------------------------------
// PostScript printer-data store

CPreservation_PrinterData_PS::CPreservation_PrinterData_PS() : portal_(std::make_unique<CDevicePortal>()) {}

CPreservation_PrinterData_PS::~CPreservation_PrinterData_PS() = default;

bool CPreservation_PrinterData_PS::Bind(CDeviceDescription_PlugIn* description, HANDLE printer,
                                        const char* oemDataType, const char* featureType,
                                        const char* featureProperty, bool writeCache) {
    if (description != nullptr && !IsCacheIdCurrent(printer, description->GetSourceHash())) {
        printer_ = printer;
        // The older values are deleted only once what they hold is carried over, so that a
        // package that could not be read is still there for a later attempt.
        if (IsFeatureDataCacheIdConfirmed(printer) &&
            MigrateOldPackage(description, printer, oemDataType, featureType, featureProperty)) {
            // With nothing pending, there was no value to carry over and the old data can go now.
            // Otherwise the values exist only in pending_ until FlushPendingValues writes the new
            // package, so the deletion waits for that.
            if (pending_.empty()) {
                DeleteLegacyWithAllAccess();
            } else {
                legacyAfterFlush_ = true;
            }
        }
    }
    return CPreservation::Bind(description, printer, oemDataType, featureType, featureProperty, writeCache);
}

// Writes one scrambled name per layout entry, in entry order. MigrateOldPackage later reads the
// list together with the layout, so positions must be kept. A null array is accepted only with a
// count of 0.
void CPreservation_PrinterData_PS::WriteKeywordCache(HANDLE printer, const LayoutEntry* entries, DWORD count) {
    if (description_ == nullptr || (entries == nullptr && count != 0)) return;
    std::vector<std::u16string> names;
    names.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        const char* name = description_->GetValueAt(entries[i].node);
        // An entry without a name still takes its place as the scrambled empty text; leaving it
        // out would shift all the names after it.
        names.push_back(Utf8ToWString(ScrambleToBase64(name ? name : "")));
    }
    SetPrinterDataMultiString(printer, u"", kKeywordCacheEx, names);
}

// True means that nothing remains to be carried over, either because the values are now in
// pending_ or because there were none. False means that a package exists but could not be read,
// and Bind then keeps the old data.
bool CPreservation_PrinterData_PS::MigrateOldPackage(CDeviceDescription_PlugIn* description, HANDLE printer,
                                                     const char*, const char*, const char*) {
    std::vector<std::u16string> names;
    std::vector<BYTE> layout;
    const char16_t* package = kPackageEx;
    // The names, layout and package must come from the same generation, because the layout
    // describes that package's bytes. The _Ex set is tried first, and the keyword list alone
    // decides which set is used.
    if (GetPrinterDataMultiString(printer, u"", kKeywordCacheEx, names)) {
        GetPrinterDataBinary(printer, u"", kLayoutCacheEx, layout);
    } else if (GetPrinterDataMultiString(printer, u"", kKeywordCacheOld, names)) {
        GetPrinterDataBinary(printer, u"", kLayoutCacheOld, layout);
        package = kPackageOld;
    } else {
        return true;  // nothing was stored under another description
    }
    if (layout.empty()) return true;
    std::vector<BYTE> stored;
    if (!GetPrinterDataBinary(printer, kDriverSettings, package, stored) || stored.empty()) return true;
    if (!ImportOldLayout(description, names, layout.data(), static_cast<DWORD>(layout.size()))) return false;
    // The size comes from the layout just imported, so this must follow ImportOldLayout. A size of
    // 0 leaves nothing to read the package with and counts as a failure.
    DWORD size = GetOldDataSize();
    if (size == 0) return false;
    std::vector<BYTE> old(size, 0);
    // ReadMaskedBinary takes no handle and works on printer_, so the member is switched for the
    // read and restored even when it fails.
    HANDLE saved = printer_;
    printer_ = printer;
    bool read = ReadMaskedBinary(kDriverSettings, package, size, old.data());
    printer_ = saved;
    if (!read) return false;
    KeepOldValues(old.data());
    return true;
}

void CPreservation_PrinterData_PS::DeleteLegacyWithAllAccess() {
    if (HANDLE all = OpenPrinterWithAllAccess(printer_)) {
        DeleteLegacyValues(all, 0);
        ClosePrinter(all);
    }
}

// Turns the old package into texts by feature name, since the offsets of the old layout need not
// fit the new one. The texts are copied, so the caller may free the package afterwards. Features
// that give no text are skipped.
bool CPreservation_PrinterData_PS::KeepOldValues(const BYTE* oldPackage) {
    pending_.clear();
    for (const auto& [name, value] : GetOldFeatureValues()) {
        const char* text = nullptr;
        if (!value->GetValueText(oldPackage, &text) || text == nullptr) continue;
        std::string kept = text;
        // Encrypted features are kept scrambled, so pending_ holds both plain and scrambled texts;
        // whoever applies them has to tell them apart by feature.
        if (value->IsEncrypted()) kept = ScrambleToBase64(kept);
        pending_[name] = Utf8ToWString(kept);
    }
    return false;
}

// Puts the carried-over values into the current data and writes the package. It needs area_ and
// dataSize_ to be set, as WritePackage fails without them. After a failed write legacyAfterFlush_
// stays set, so the old values remain until a later flush succeeds.
void CPreservation_PrinterData_PS::FlushPendingValues() {
    if (pending_.empty()) return;
    ApplyValues(pending_);
    if (WritePackage(kStorePrinterData) && legacyAfterFlush_) {
        legacyAfterFlush_ = false;
        DeleteLegacyWithAllAccess();
    }
}

bool CPreservation_PrinterData_PS::WritePackage(int code) {
    if (code != kStorePrinterData || area_ == nullptr || dataSize_ == 0) return false;
    if (!WriteMaskedBinary(kDriverSettings, kPackageEx, area_, dataSize_)) return false;
    // A package now exists, so an earlier failed read must no longer stop EnsurePackageTried from
    // reading it.
    packageTried_ = false;
    return true;
}

bool CPreservation_PrinterData_PS::LoadPackage(int code) {
    if (code != kStorePrinterData || area_ == nullptr || dataSize_ == 0) return false;
    // Set before the read, so a missing or unreadable package is not asked for again at every
    // access. The early return above leaves it unset: a call made before there is a buffer does
    // not use up the attempt.
    packageTried_ = true;
    DWORD size = dataSize_;
    if (!ReadMaskedBinary(kDriverSettings, kPackageEx, size, area_)) return false;
    packageLoaded_ = true;
    SetStates(kValueStored);
    return true;
}

// Delays reading the package until a value is needed. It reads for the code of the last load; for
// any code but printer data LoadPackage returns at once and a later call may try again.
void CPreservation_PrinterData_PS::EnsurePackageTried() {
    if (!packageLoaded_ && !packageTried_) LoadPackage(lastCode_);
}

HRESULT CPreservation_PrinterData_PS::SetValue(BYTE* area, const char* name, const char* text) {
    // The stored package has to be in area_ before a value changes. If it were read afterwards,
    // its bytes would overwrite the new value.
    EnsurePackageTried();
    return CPreservation::SetValue(area, name, text);
}

HRESULT CPreservation_PrinterData_PS::GetValue(BYTE* area, const char* name, std::string& text) {
    EnsurePackageTried();
    return CPreservation::GetValue(area, name, text);
}

// Skipping a name still triggers the package read, so the store ends in the same state as after a
// GetValue or SetValue.
bool CPreservation_PrinterData_PS::PassOverName() {
    EnsurePackageTried();
    return true;
}

HRESULT CPreservation_PrinterData_PS::GetValueBytes(const char* name, std::vector<BYTE>& bytes) {
    EnsurePackageTried();
    return CPreservation::GetValueBytes(name, bytes);
}

// The base save, the package and the portal are all attempted even when an earlier one fails; the
// result is true only if all succeed. A store with no data skips the package, which WritePackage
// would otherwise report as a failure.
bool CPreservation_PrinterData_PS::Save(HANDLE printer, int code) {
    bool ok = CPreservation::Save(printer, code);
    if (code == kStorePrinterData) {
        if (dataSize_ != 0 && !WritePackage(code)) ok = false;
        if (!portal_->Publish(printer)) ok = false;
    }
    return ok;
}

bool CPreservation_PrinterData_PS::Load(HANDLE printer, int code, int kind) {
    // The portal is filled before the base loads, because LoadValue asks it first. The result is
    // not checked: a value the portal lacks falls through to the printer data.
    if (code == kStorePrinterData) portal_->Retrieve(printer);
    packageTried_ = false;
    return CPreservation::Load(printer, code, kind);
}

// Clearing both flags makes the next access read the package again, over whatever area_ holds by
// then.
void CPreservation_PrinterData_PS::ResetStates() {
    CPreservation::ResetStates();
    packageLoaded_ = false;
    packageTried_ = false;
}

// Decides by the feature's default option, not by its current setting. The comparison is exact, so
// "ps" does not count, and a missing feature or default line gives false.
bool CPreservation_PrinterData_PS::IsPostScriptPdl() {
    std::string pdl;
    if (CFeatureOnDevmode* value = FindFeatureValue("PDLKind")) {
        value->GetDefaultText(pdl);
        return pdl == "PS";
    }
    // The feature may be kept by another store; its default is the description's.
    if (description_ == nullptr) return false;
    DXDNODE feature;
    if (description_->FindChildByValue(nullptr, &feature, "*Feature:", "PDLKind") != S_OK) return false;
    DXDNODE line;
    if (description_->FindChild(&feature, &line, "*DefaultOption:", 0) != S_OK) return false;
    const char* text = description_->GetNodeValue(&line);
    return text != nullptr && std::strcmp(text, "PS") == 0;
}

// For PostScript, account settings are marked as not loaded whatever state is asked for. After
// LoadPackage the other values therefore count as stored, while the package's bytes do not stand
// in for the account settings that the portal keeps.
void CPreservation_PrinterData_PS::SetStates(int state) {
    if (!IsPostScriptPdl()) {
        CPreservation::SetStates(state);
        return;
    }
    for (const auto& [name, value] : GetFeatureValues()) {
        value->SetState(CDevicePortal::IsAccountSetting(StoreTextToWide(name)) ? kValueNotLoaded : state);
    }
}

// Hands single values to the portal only; Save publishes the portal afterwards, so a value set
// here without a following Save is not published by this store.
bool CPreservation_PrinterData_PS::SaveValue(int code, const char* name, const char* text) {
    if (code != kStorePrinterData || name == nullptr || text == nullptr) return false;
    return portal_->SetValue(Utf8ToWString(name), Utf8ToWString(text));
}

// The portal comes first for both codes, so a value it holds also beats the description's default
// when defaults are asked for.
bool CPreservation_PrinterData_PS::LoadValue(int code, const char* name, std::string& text) {
    return LoadWideValue(name, text, [&](const std::u16string& wideName, std::u16string& wide) -> bool {
        if (code == kStorePrinterData) {
            return portal_->GetValue(wideName, wide) || ReadPrinterDataValue(kDriverSettings, wideName, wide);
        }
        if (code == kStoreDefaults) {
            return portal_->GetValue(wideName, wide) || GetDefaultValue(wideName, wide);
        }
        return false;
    });
}

// Removes only the names without _Ex; the _Ex package is the one WritePackage overwrites and must
// stay. A value that is already gone is no failure, so the single results are ignored and true
// means that the deletions were attempted.
bool CPreservation_PrinterData_PS::DeleteLegacyValues(HANDLE printer, int place) {
    if (place != 0) return false;
    DeletePrinterDataValue(printer, kDriverSettings, kPackageOld);
    DeletePrinterDataValue(printer, u"", kLayoutCacheOld);
    DeletePrinterDataValue(printer, u"", kKeywordCacheOld);
    return true;
}

}  // namespace Kwpf
