/*
 * Lets callers read and change printer features by name, either through the driver core's helper
 * or directly in the public part of a DEVMODE. The core model passes each request to the bound
 * helper, while the public view looks the name up in one table of offsets, sizes and kinds and
 * converts between field and text. Both keep the text they build, so returned pointers outlive the
 * call. Saved settings go through the same reads and writes, one feature at a time. A helper or
 * DEVMODE has to be bound before calls that name none can succeed.
 */
#include "model/devicemodel_core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/globals.h"
#include "base/strutil.h"
#include "settings/userregistry.h"

namespace Kwpf {

namespace {

// The byte-by-byte widening of the classic locale: only 7-bit characters convert.
bool WidenClassic(const char* text, std::u16string& wide) {
    // Cleared first, so a refused text leaves only the prefix converted before the offending byte.
    // Callers use the result only after a true answer.
    wide.clear();
    for (const char* p = text; *p; ++p) {
        // Where plain char is signed, a byte such as 0xC3 would be negative and slip past the 0x80
        // test, hence the cast.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            return false;
        }
        wide.push_back(static_cast<char16_t>(c));
    }
    return true;
}

// The reverse of WidenClassic for a fixed-size field: it stops at the first zero or after
// maxChars, so the source needs no terminator. One character from 0x80 up refuses the whole text.
bool NarrowClassic(const char16_t* text, size_t maxChars, std::string& narrow) {
    narrow.clear();
    for (size_t i = 0; i < maxChars && text[i]; ++i) {
        if (text[i] >= 0x80) {
            return false;
        }
        narrow.push_back(static_cast<char>(text[i]));
    }
    return true;
}

// Runs one call into the core's helper. The helper is outside code: whatever it throws is
// turned into a failure of the call.
template <typename Call>
HRESULT Guarded(Call&& call) {
    // The helper's own HRESULT, good or bad, passes through unchanged; only an exception becomes
    // E_FAIL.
    try {
        return call();
    } catch (...) {
        return E_FAIL;
    }
}

// The feature's keyword becomes the value's name and the option's keyword its text, both widened
// from UTF-8. ReadFavoriteValue converts the same way, so the two must change together.
void WriteFavoriteValue(HANDLE printer, const std::u16string& subKey, const char* name, const char* value) {
    WritePrinterUserString(printer, subKey, Utf8ToWString(name), Utf8ToWString(value));
}

bool ReadFavoriteValue(HANDLE printer, const std::u16string& subKey, const std::string& name, std::string& value) {
    std::u16string text;
    // On a missing value the caller's string stays as it was, and the false answer tells
    // LoadFavoriteValues to pass the feature over.
    if (!ReadPrinterUserString(printer, subKey, Utf8ToWString(name), text)) {
        return false;
    }
    value = WStringToUtf8(text);
    return true;
}

// Refuses a null printer or an empty name before a key path is built, so neither model goes on to
// enumerate features or touch the settings for them.
bool FavoriteSubKey(HANDLE printer, const std::u16string& favorite, std::u16string& subKey) {
    if (!printer || favorite.empty()) {
        return false;
    }
    return GetFavoriteKeyPath(subKey, favorite);
}

// The names of every feature of the model.
bool ModelFeatures(CDeviceModel& model, std::vector<std::string>& features) {
    PCSTR* names = nullptr;
    DWORD count = 0;
    if (FAILED(model.EnumFeatures(&names, &count))) {
        return false;
    }
    // Copies the names into strings of its own, so the calls made later for each feature do not
    // depend on the model's array. Each entry has to be non-null, because a std::string is built
    // from it.
    features.assign(names, names + count);
    return true;
}

// Writes the model's current option of each feature into the saved setting's key.
void SaveFavoriteValues(CDeviceModel& model, HANDLE printer, const std::u16string& subKey,
                        const std::vector<std::string>& features) {
    for (const std::string& feature : features) {
        PCSTR option = nullptr;
        // Starts from null because a model may answer success without giving an option; such a
        // feature is left out of the saved setting, like one whose read fails.
        if (FAILED(model.GetOption(feature.c_str(), &option)) || !option) {
            continue;
        }
        WriteFavoriteValue(printer, subKey, feature.c_str(), option);
    }
}

// Sets each of the features that the saved setting's key holds a value of.
void LoadFavoriteValues(CDeviceModel& model, HANDLE printer, const std::u16string& subKey,
                        const std::vector<std::string>& features) {
    // A feature with no saved value keeps its current option. Features are set one by one in list
    // order, and the answer of one does not stop the next.
    for (const std::string& feature : features) {
        std::string option;
        if (!ReadFavoriteValue(printer, subKey, feature, option)) {
            continue;
        }
        // The pair only borrows the two strings, so both must stay alive until SetOption returns.
        const PRINT_FEATURE_OPTION pair = {feature.c_str(), option.c_str()};
        DWORD result = 0;
        model.SetOption(&pair, &result);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Core model

CDeviceModel_GpdPpd::CDeviceModel_GpdPpd(IPrintCoreHelper* helper) : helper_(helper) {}

CDeviceModel_GpdPpd::~CDeviceModel_GpdPpd() = default;

// A list never moves its elements when it grows, so pointers handed out earlier stay valid. In a
// vector, growth would move the strings, and a short text stored inside the string object would
// move with it.
const char16_t* CDeviceModel_GpdPpd::KeepText(const std::u16string& text) {
    texts_.push_back(text);
    return texts_.back().c_str();
}

HRESULT CDeviceModel_GpdPpd::EnumFeatures(PCSTR** features, DWORD* count) {
    // The helper can be rebound at any time, so each operation checks for null itself; without a
    // helper the outputs are not touched.
    if (!helper_) {
        return E_FAIL;
    }
    return Guarded([&] { return helper_->EnumFeatures(features, count); });
}

HRESULT CDeviceModel_GpdPpd::EnumOptions(PCSTR feature, PCSTR** options, DWORD* count) {
    if (!helper_) {
        return E_FAIL;
    }
    return Guarded([&] { return helper_->EnumOptions(feature, options, count); });
}

HRESULT CDeviceModel_GpdPpd::GetFontSubstitution(PCWSTR trueTypeFace, PCWSTR* deviceFont) {
    if (!helper_) {
        return E_FAIL;
    }
    return Guarded([&] { return helper_->GetFontSubstitution(trueTypeFace, deviceFont); });
}

// A null DEVMODE of size 0 asks the helper for the option in the core's current settings.
HRESULT CDeviceModel_GpdPpd::GetOption(PCSTR feature, PCSTR* option) {
    return GetOptionFromDevmode(nullptr, 0, feature, option);
}

HRESULT CDeviceModel_GpdPpd::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature,
                                                  PCSTR* option) {
    if (!helper_) {
        return E_FAIL;
    }
    // The helper writes to a local, so the caller's pointer changes only on a success that brings
    // an option. A caller that passes no output gets the helper's bare result.
    PCSTR answer = nullptr;
    const HRESULT hr = Guarded([&] { return helper_->GetOption(devmode, size, feature, option ? &answer : nullptr); });
    if (SUCCEEDED(hr) && option) {
        // A success without an option would hand the caller nothing to read.
        if (!answer) {
            return E_FAIL;
        }
        *option = answer;
    }
    return hr;
}

HRESULT CDeviceModel_GpdPpd::SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) {
    if (!helper_) {
        return E_FAIL;
    }
    return Guarded([&] { return helper_->SetFontSubstitution(trueTypeFace, deviceFont); });
}

// Sends the one pair as an array of length 1, against the core's current DEVMODE and with conflict
// resolution on, so the core may change other features to fit. The number written is dropped, as
// the caller has no parameter for it.
HRESULT CDeviceModel_GpdPpd::SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) {
    if (!helper_) {
        return E_FAIL;
    }
    DWORD written = 0;
    return Guarded([&] { return helper_->SetOptions(nullptr, 0, TRUE, pair, 1, &written, result); });
}

// Hands all arguments on unchanged; the checks on pairs and count are left to the helper.
HRESULT CDeviceModel_GpdPpd::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        DWORD* result) {
    if (!helper_) {
        return E_FAIL;
    }
    return Guarded(
        [&] { return helper_->SetOptions(devmode, size, resolveConflicts, pairs, count, written, result); });
}

// Takes the core's list and strikes out names in two passes, keeping the order of the rest.
// SaveFavoriteOptions and LoadFavoriteOptions both start from this list, so a feature dropped here
// is neither saved nor restored.
bool CDeviceModel_GpdPpd::EnumUserFeatures(std::vector<std::string>& features) {
    features.clear();
    PCSTR* list = nullptr;
    DWORD count = 0;
    if (FAILED(EnumFeatures(&list, &count))) {
        return false;
    }
    // Allows for a null list and for null entries, since building a string from a null pointer is
    // undefined.
    for (DWORD i = 0; list && i < count; ++i) {
        if (list[i]) {
            features.emplace_back(list[i]);
        }
    }
    // These features live in the public DEVMODE, and the public view saves and loads them itself;
    // keeping them here would handle them twice.
    for (const char* name : PublicViewFeatureNames()) {
        auto it = std::find(features.begin(), features.end(), name);
        if (it != features.end()) {
            features.erase(it);
        }
    }
    // Erasing returns the next position, so the iterator moves on by hand only when the feature
    // stays.
    for (auto it = features.begin(); it != features.end();) {
        DWORD type = 0;
        const BYTE* data = nullptr;
        DWORD size = 0;
        // The attribute is bytes with a length, so strnlen stops at size if no zero comes first:
        // "InstallableOptions" is 18 characters and compares equal with a size of 18 or of 19 with
        // its zero. A failed query keeps the feature, which is what happens to each one in the GPD
        // variant.
        const bool installable = SUCCEEDED(GetFeatureAttribute(it->c_str(), "OpenGroupType", &type, &data, &size)) &&
                                 data && size > 0 &&
                                 std::string(reinterpret_cast<const char*>(data),
                                             strnlen(reinterpret_cast<const char*>(data), size)) ==
                                     "InstallableOptions";
        it = installable ? features.erase(it) : it + 1;
    }
    return true;
}

void CDeviceModel_GpdPpd::SaveFavoriteOptions(HANDLE printer, std::u16string favorite) {
    std::u16string subKey;
    std::vector<std::string> features;
    // The key path comes first, so the core is not asked for its features when there is nowhere to
    // save them.
    if (FavoriteSubKey(printer, favorite, subKey) && EnumUserFeatures(features)) {
        SaveFavoriteValues(*this, printer, subKey, features);
    }
}

void CDeviceModel_GpdPpd::LoadFavoriteOptions(HANDLE printer, std::u16string favorite) {
    std::u16string subKey;
    std::vector<std::string> features;
    // Loading enumerates the features afresh, so a saved value whose feature the core no longer
    // lists is never looked up.
    if (FavoriteSubKey(printer, favorite, subKey) && EnumUserFeatures(features)) {
        LoadFavoriteValues(*this, printer, subKey, features);
    }
}

// ---------------------------------------------------------------------------------------------
// GPD and PPD variants

CDeviceModel_Gpd::CDeviceModel_Gpd(IPrintCoreHelperUni* helper) : CDeviceModel_GpdPpd(helper) {}

// The GPD variant answers no attribute queries. EnumUserFeatures relies on this failure being
// harmless: it finds no installable options and keeps those features.
HRESULT CDeviceModel_Gpd::GetFeatureAttribute(PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }
HRESULT CDeviceModel_Gpd::GetGlobalAttribute(PCSTR, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }
HRESULT CDeviceModel_Gpd::GetOptionAttribute(PCSTR, PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }
// Replaces the helper without releasing the old one, as the model holds no reference. Binding null
// makes later helper calls answer E_FAIL.
void CDeviceModel_Gpd::BindUniHelper(IPrintCoreHelperUni* helper) { helper_ = helper; }

// The same helper is kept under two types: the base class uses helper_ for features and options,
// while the attribute calls need the PostScript interface in ps_.
CDeviceModel_Ppd::CDeviceModel_Ppd(IPrintCoreHelperPS* helper) : CDeviceModel_GpdPpd(helper), ps_(helper) {}

// Both pointers must change together, or options would come from one helper and attributes from
// another.
void CDeviceModel_Ppd::BindPsHelper(IPrintCoreHelperPS* helper) {
    ps_ = helper;
    helper_ = helper;
}

HRESULT CDeviceModel_Ppd::GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                              DWORD* size) {
    // The core's own synthesised features ("%...") have no names of their own: the keyword is
    // the name.
    std::u16string wide;
    // This answer needs no helper, so it comes before the null check on ps_. A keyword with a byte
    // from 0x80 up cannot be widened and goes on to the helper like an ordinary feature.
    if (feature && attribute && data && feature[0] == '%' && std::strcmp(attribute, "DisplayName") == 0 &&
        WidenClassic(feature, wide)) {
        *data = reinterpret_cast<const BYTE*>(KeepText(wide));
        return S_OK;
    }
    if (!ps_) {
        return E_FAIL;
    }
    // The helper wants a pointer to a non-const PBYTE, which the caller's const BYTE** is not. The
    // local bridges the types and leaves the caller's pointer alone on failure.
    PBYTE out = nullptr;
    const HRESULT hr =
        Guarded([&] { return ps_->GetFeatureAttribute(feature, attribute, type, data ? &out : nullptr, size); });
    if (data && SUCCEEDED(hr)) {
        *data = out;
    }
    return hr;
}

// No name is synthesised for global attributes, so every query goes to the PostScript helper.
HRESULT CDeviceModel_Ppd::GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) {
    if (!ps_) {
        return E_FAIL;
    }
    PBYTE out = nullptr;
    const HRESULT hr = Guarded([&] { return ps_->GetGlobalAttribute(attribute, type, data ? &out : nullptr, size); });
    if (data && SUCCEEDED(hr)) {
        *data = out;
    }
    return hr;
}

HRESULT CDeviceModel_Ppd::GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type,
                                             const BYTE** data, DWORD* size) {
    std::u16string wide;
    // The '%' is looked for in the feature, but the text returned is the option's keyword: options
    // of a synthesised feature are named by their own keywords.
    if (feature && option && attribute && data && feature[0] == '%' &&
        std::strcmp(attribute, "DisplayName") == 0 && WidenClassic(option, wide)) {
        *data = reinterpret_cast<const BYTE*>(KeepText(wide));
        return S_OK;
    }
    if (!ps_) {
        return E_FAIL;
    }
    PBYTE out = nullptr;
    const HRESULT hr = Guarded(
        [&] { return ps_->GetOptionAttribute(feature, option, attribute, type, data ? &out : nullptr, size); });
    if (data && SUCCEEDED(hr)) {
        *data = out;
    }
    return hr;
}

// ---------------------------------------------------------------------------------------------
// Public view table

namespace {

// Names and numbers are parallel arrays: the entry at one index belongs with the number at the
// same index. Only the names end in a null, and every loop stops there, so a name added without
// its number would read past the values.
const char* const kColorOptions[] = {"Mono", "Color", nullptr};
const LONG kColorValues[] = {1, 2};
const char* const kTTOptions[] = {"Bitmap", "SubDev", "Download", "DownloadOutline", nullptr};
// The numbers follow the order of the names, not their own: "SubDev" at index 1 is 3 and
// "Download" at index 2 is 2. Sorting them would swap the two.
const LONG kTTValues[] = {1, 3, 2, 4};
const char* const kICMMethodOptions[] = {"None", "System", "Driver", "Device", nullptr};
const LONG kICMMethodValues[] = {1, 2, 3, 4};
const char* const kICMIntentOptions[] = {"Saturate", "Contrast", "ColorIMetric", "AbsColorIMetric", nullptr};
const LONG kICMIntentValues[] = {1, 2, 3, 4};
const char* const kOrientationOptions[] = {"Portrait", "Landscape", nullptr};
const LONG kOrientationValues[] = {1, 2};
const char* const kDuplexOptions[] = {"None", "DuplexLongEdge", "DuplexShortEdge", nullptr};
const LONG kDuplexValues[] = {1, 2, 3};
const char* const kCollateOptions[] = {"On", "Off", nullptr};
// Here "On" comes first but is 1 and "Off" is 0, so an index must never be used as the value.
const LONG kCollateValues[] = {1, 0};

using F = PublicViewField;
// PaperLength and PaperWidth are tenths of a millimetre; their defaults are those of A4
// portrait (297 by 210 mm).
const PublicViewField kFields[kPublicViewFeatureCount] = {
    {"DMFields", 72, 4, F::kLong, "0", nullptr, nullptr},
    {"dmPaperSize", 78, 2, F::kShort, "A4", nullptr, nullptr},
    {"PaperLength", 80, 2, F::kShort, "2970", nullptr, nullptr},
    {"PaperWidth", 82, 2, F::kShort, "2100", nullptr, nullptr},
    {"dmFormName", 102, 64, F::kText, "A4", nullptr, nullptr},
    {"InputBin", 88, 2, F::kShort, "Auto", nullptr, nullptr},
    {"AppZoomValue", 84, 2, F::kShort, "100", nullptr, nullptr},
    {"Copies", 86, 2, F::kShort, "1", nullptr, nullptr},
    {"ColorMode", 92, 2, F::kEnum, "Color", kColorOptions, kColorValues},
    {"TTOption", 98, 2, F::kEnum, "SubDev", kTTOptions, kTTValues},
    {"ICMMethod", 188, 4, F::kEnum, "None", kICMMethodOptions, kICMMethodValues},
    {"ICMIntent", 192, 4, F::kEnum, "Contrast", kICMIntentOptions, kICMIntentValues},
    {"Orientation", 76, 2, F::kEnum, "Portrait", kOrientationOptions, kOrientationValues},
    {"Duplex", 94, 2, F::kEnum, "None", kDuplexOptions, kDuplexValues},
    {"Collate", 100, 2, F::kEnum, "On", kCollateOptions, kCollateValues},
    {"PaperType", 196, 2, F::kShort, "None", nullptr, nullptr},
    {"PrintQuality", 90, 2, F::kShort, "600", nullptr, nullptr},
    {"YResolution", 96, 2, F::kShort, "600", nullptr, nullptr},
};

// Counts up to the closing null, giving 2 for kColorOptions, and gives 0 for a field without a
// list.
DWORD OptionCount(const PublicViewField& field) {
    DWORD n = 0;
    while (field.options && field.options[n]) {
        ++n;
    }
    return n;
}

// Expects a field already found available, and of 2 or 4 bytes; text fields take another path. The
// 2-byte read is signed, so 0xFFFC in PrintQuality comes back as -4. Copying with memcpy avoids
// any demand on the buffer's alignment.
LONG ReadField(const BYTE* base, const PublicViewField& field) {
    if (field.size == 2) {
        int16_t v = 0;
        std::memcpy(&v, base + field.offset, 2);
        return v;
    }
    int32_t v = 0;
    std::memcpy(&v, base + field.offset, 4);
    return v;
}

// A 2-byte field keeps the low 16 bits of the value: 70000 is stored as 4464. The neighbouring
// field is never touched.
void WriteField(BYTE* base, const PublicViewField& field, LONG value) {
    if (field.size == 2) {
        const auto v = static_cast<int16_t>(value);
        std::memcpy(base + field.offset, &v, 2);
    } else {
        const auto v = static_cast<int32_t>(value);
        std::memcpy(base + field.offset, &v, 4);
    }
}

}  // namespace

// The table has no end marker; callers must stop after kPublicViewFeatureCount entries.
const PublicViewField* GetPublicViewFields() { return kFields; }

// Matches the exact spelling, case included, so "copies" does not find "Copies". A null name
// simply finds nothing, which lets the public view pass on feature names unchecked.
const PublicViewField* FindPublicViewField(const char* name) {
    if (!name) {
        return nullptr;
    }
    for (const PublicViewField& field : kFields) {
        if (std::strcmp(field.name, name) == 0) {
            return &field;
        }
    }
    return nullptr;
}

bool IsPublicFieldAvailable(const DEVMODEW* devmode, DWORD bufferSize, DWORD offset, DWORD size) {
    // dmSize has to lie inside the buffer before it can be read. In the UTF-16 layout it starts at
    // byte 68, so fewer than 70 bytes are refused.
    constexpr DWORD kSizeFieldEnd = offsetof(DEVMODEW, dmSize) + sizeof(WORD);
    if (!devmode || bufferSize < kSizeFieldEnd) {
        return false;
    }
    WORD declared = 0;
    std::memcpy(&declared, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmSize), sizeof(declared));
    // Neither size is enough alone: the header may declare more than the buffer holds, and a
    // buffer may run on into private driver data. With dmSize 220 but a buffer of 100 bytes the
    // limit is 100, and Collate, which ends at 102, is not available.
    const DWORD limit = std::min<DWORD>(bufferSize, declared);
    return offset + size <= limit;
}

}  // namespace Kwpf

// ---------------------------------------------------------------------------------------------
// Public view

using Kwpf::PublicViewField;

// Only borrows the DEVMODE, which must outlive its use here. It may be null until BindSource
// supplies one.
CDeviceModel_public::CDeviceModel_public(DEVMODEW* devmode) : devmode_(devmode) {}

CDeviceModel_public::~CDeviceModel_public() = default;

// Kept in a list for the same reason as in the core model: earlier pointers must survive later
// additions.
const char16_t* CDeviceModel_public::KeepText(const std::u16string& text) {
    texts_.push_back(text);
    return texts_.back().c_str();
}

// Needs a non-null DEVMODE. Counting the private data opens none of it to the features: with 220
// public and 100 private bytes this gives 320, and IsPublicFieldAvailable still stops at 220.
DWORD CDeviceModel_public::BoundSize(const DEVMODEW* devmode) {
    // The bound DEVMODE is the core's own; its header tells how far it reaches.
    return static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
}

// Hands out the shared array of names, so the caller must neither change nor free it.
HRESULT CDeviceModel_public::EnumFeatures(PCSTR** features, DWORD* count) {
    if (!features || !count) {
        return E_INVALIDARG;
    }
    *features = const_cast<PCSTR*>(Kwpf::PublicViewFeatureNames().data());
    *count = static_cast<DWORD>(Kwpf::kPublicViewFeatureCount);
    return S_OK;
}

// Only enumerations have a list to give. For numbers, text and unknown names the outputs are
// cleared, so a caller that ignores E_FAIL still sees an empty list. Either output may be null.
HRESULT CDeviceModel_public::EnumOptions(PCSTR feature, PCSTR** options, DWORD* count) {
    const PublicViewField* field = Kwpf::FindPublicViewField(feature);
    if (field && field->kind == PublicViewField::kEnum) {
        if (options) {
            *options = const_cast<PCSTR*>(field->options);
        }
        if (count) {
            *count = Kwpf::OptionCount(*field);
        }
        return S_OK;
    }
    if (options) {
        *options = nullptr;
    }
    if (count) {
        *count = 0;
    }
    return E_FAIL;
}

HRESULT CDeviceModel_public::GetOption(PCSTR feature, PCSTR* option) {
    return GetOptionFromDevmode(nullptr, 0, feature, option);
}

HRESULT CDeviceModel_public::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature,
                                                  PCSTR* option) {
    // Without a DEVMODE the bound one is used and the size passed in is replaced by its own, so a
    // caller's size counts only together with its DEVMODE.
    if (!devmode) {
        if (!devmode_) {
            return E_INVALIDARG;
        }
        devmode = devmode_;
        size = BoundSize(devmode_);
    }
    const PublicViewField* field = Kwpf::FindPublicViewField(feature);
    if (!field) {
        return E_FAIL;
    }
    // The DEVMODE may come from an application: a field outside it is not there to read.
    if (!Kwpf::IsPublicFieldAvailable(devmode, size, field->offset, field->size)) {
        return E_FAIL;
    }
    const BYTE* base = reinterpret_cast<const BYTE*>(devmode);
    std::string text;
    switch (field->kind) {
    case PublicViewField::kShort:
    case PublicViewField::kLong:
        text = std::to_string(Kwpf::ReadField(base, *field));
        break;
    case PublicViewField::kText: {
        // The form name may fill all 32 characters with no terminator; the extra element stays
        // zero, so the copy always ends.
        char16_t chars[CCHFORMNAME + 1] = {};
        std::memcpy(chars, base + field->offset, CCHFORMNAME * sizeof(char16_t));
        if (!Kwpf::NarrowClassic(chars, CCHFORMNAME, text)) {
            return E_FAIL;
        }
        break;
    }
    case PublicViewField::kEnum: {
        const LONG value = Kwpf::ReadField(base, *field);
        // Looks the number up and answers with the name at the same index: ColorMode 2 is found at
        // index 1, "Color". That text belongs to the table, so nothing is kept for it.
        for (DWORD i = 0; field->options[i]; ++i) {
            if (field->values[i] == value) {
                if (option) {
                    *option = field->options[i];
                }
                return S_OK;
            }
        }
        // A number that the table does not list succeeds with *option untouched. Callers tell this
        // case apart by starting from null, as SaveFavoriteValues does.
        return S_OK;
    }
    }
    if (text.size() > 255) {
        text.resize(255);
    }
    // One string is kept for each feature. Map entries do not move, so reading other features
    // leaves the pointer valid, but reading the same feature again, from whatever DEVMODE,
    // replaces its text.
    std::string& kept = values_[field->name];
    kept = text;
    // A blank form name gives success without an option, so *option keeps what the caller put
    // there.
    if (!kept.empty() && option) {
        *option = kept.c_str();
    }
    return S_OK;
}

HRESULT CDeviceModel_public::SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) {
    return SetOptionInDevmode(nullptr, 0, pair, result);
}

// Changes just the named field. The dmFields mask is not updated along with it, being a feature of
// its own under the name DMFields.
HRESULT CDeviceModel_public::SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                                                DWORD* result) {
    if (!devmode) {
        if (!devmode_) {
            return E_INVALIDARG;
        }
        devmode = devmode_;
        size = BoundSize(devmode_);
    }
    // Checked before the switch because each kind of field reads the option text.
    if (!pair || !pair->pszOption) {
        return E_INVALIDARG;
    }
    const PublicViewField* field = Kwpf::FindPublicViewField(pair->pszFeature);
    if (!field) {
        return E_FAIL;
    }
    if (!Kwpf::IsPublicFieldAvailable(devmode, size, field->offset, field->size)) {
        return E_FAIL;
    }
    BYTE* base = reinterpret_cast<BYTE*>(devmode);
    HRESULT hr = S_OK;
    switch (field->kind) {
    case PublicViewField::kShort:
    case PublicViewField::kLong:
        // The reverse of the decimal text that GetOptionFromDevmode gives; WriteField then narrows
        // the number to the field's size.
        Kwpf::WriteField(base, *field, static_cast<LONG>(std::strtol(pair->pszOption, nullptr, 10)));
        break;
    case PublicViewField::kText: {
        std::u16string wide;
        // The field holds 31 characters and the terminating zero; a longer name is refused
        // rather than cut to a name the printer does not know.
        if (!Kwpf::WidenClassic(pair->pszOption, wide) || wide.size() >= CCHFORMNAME) {
            hr = E_FAIL;
            break;
        }
        // Zero-filled, so the name is already terminated. Only the name and its zero are copied:
        // "A4" writes 6 bytes and leaves the rest of the field as it was, while 31 characters
        // write exactly the field's 64.
        char16_t chars[CCHFORMNAME] = {};
        std::copy(wide.begin(), wide.end(), chars);
        std::memcpy(base + field->offset, chars, (wide.size() + 1) * sizeof(char16_t));
        break;
    }
    case PublicViewField::kEnum:
        // Writes the number paired with the name, so "DuplexShortEdge" at index 2 stores 3. A name
        // outside the list writes nothing and leaves hr at S_OK.
        for (DWORD i = 0; field->options[i]; ++i) {
            if (std::strcmp(field->options[i], pair->pszOption) == 0) {
                Kwpf::WriteField(base, *field, field->values[i]);
                break;
            }
        }
        break;
    }
    if (result) {
        *result = 0;
    }
    return hr;
}

HRESULT CDeviceModel_public::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        DWORD* result) {
    // Comes before the check for an empty list, so a count of 0 answers E_FAIL when conflicts are
    // to be resolved and E_INVALIDARG otherwise.
    if (resolveConflicts && count != 1) {
        return E_FAIL;
    }
    if (!pairs || count == 0) {
        return E_INVALIDARG;
    }
    // The code goes to a local, so on failure neither result nor written is changed. On success
    // the first pair is the one applied, and written says 1.
    DWORD code = 0;
    const HRESULT hr = SetOptionInDevmode(devmode, size, pairs, &code);
    if (SUCCEEDED(hr)) {
        if (result) {
            *result = 0;
        }
        if (written) {
            *written = 1;
        }
    }
    return hr;
}

// Answers from the table alone, so it works with no DEVMODE bound. An unknown feature gives
// E_INVALIDARG, an unknown attribute of a known feature E_FAIL.
HRESULT CDeviceModel_public::GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                                 DWORD* size) {
    if (!feature || !attribute || !data) {
        return E_INVALIDARG;
    }
    const PublicViewField* field = Kwpf::FindPublicViewField(feature);
    if (!field) {
        return E_INVALIDARG;
    }
    if (std::strcmp(attribute, "DisplayName") == 0) {
        std::u16string wide;
        if (!Kwpf::WidenClassic(field->name, wide)) {
            return E_FAIL;
        }
        *data = reinterpret_cast<const BYTE*>(KeepText(wide));
        if (type) {
            *type = Kwpf::kAttrUnicode;
        }
        // The size is in bytes and includes the terminator: "Copies" takes (6 + 1) * 2 = 14.
        if (size) {
            *size = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
        }
        return S_OK;
    }
    // Points straight at the table's text, which needs no keeping; the size again counts the zero,
    // so "600" gives 4.
    if (std::strcmp(attribute, "DefaultOption") == 0) {
        *data = reinterpret_cast<const BYTE*>(field->defaultOption);
        if (type) {
            *type = Kwpf::kAttrAscii;
        }
        if (size) {
            *size = static_cast<DWORD>(std::strlen(field->defaultOption) + 1);
        }
        return S_OK;
    }
    if (std::strcmp(attribute, "OpenGroupType") == 0) {
        // Static because the caller reads the bytes after this method has returned.
        static const char kEmpty[2] = {0, 0};
        *data = reinterpret_cast<const BYTE*>(kEmpty);
        if (type) {
            *type = Kwpf::kAttrAscii;
        }
        if (size) {
            *size = 2;
        }
        return S_OK;
    }
    return E_FAIL;
}

// Only enumerations carry option names, so a numeric or text feature is refused even for a valid
// value. The option must match a listed name exactly before its text is widened and kept.
HRESULT CDeviceModel_public::GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type,
                                                const BYTE** data, DWORD* size) {
    if (!feature || !attribute || !data || !option || std::strcmp(attribute, "DisplayName") != 0) {
        return E_INVALIDARG;
    }
    const PublicViewField* field = Kwpf::FindPublicViewField(feature);
    if (!field || !field->options) {
        return E_INVALIDARG;
    }
    for (DWORD i = 0; field->options[i]; ++i) {
        if (std::strcmp(field->options[i], option) != 0) {
            continue;
        }
        std::u16string wide;
        if (!Kwpf::WidenClassic(option, wide)) {
            return E_FAIL;
        }
        *data = reinterpret_cast<const BYTE*>(KeepText(wide));
        if (type) {
            *type = Kwpf::kAttrUnicode;
        }
        if (size) {
            *size = static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t));
        }
        return S_OK;
    }
    return E_INVALIDARG;
}

// Does not free the DEVMODE bound before. After binding null, reads and writes that name no
// DEVMODE answer E_INVALIDARG; option texts already handed out live in values_ and stay valid.
void CDeviceModel_public::BindSource(DEVMODEW* devmode) { devmode_ = devmode; }

void CDeviceModel_public::SaveFavoriteOptions(HANDLE printer, std::u16string favorite) {
    std::u16string subKey;
    std::vector<std::string> features;
    // Saves from the bound DEVMODE. With none bound, or for a field beyond its dmSize, the read
    // fails and that feature is not written.
    if (Kwpf::FavoriteSubKey(printer, favorite, subKey) && Kwpf::ModelFeatures(*this, features)) {
        Kwpf::SaveFavoriteValues(*this, printer, subKey, features);
    }
}

void CDeviceModel_public::LoadFavoriteOptions(HANDLE printer, std::u16string favorite) {
    std::u16string subKey;
    std::vector<std::string> features;
    // Writes into the bound DEVMODE, so the right one must be bound first. A saved value whose
    // field this DEVMODE does not reach is refused, and the others still load.
    if (Kwpf::FavoriteSubKey(printer, favorite, subKey) && Kwpf::ModelFeatures(*this, features)) {
        Kwpf::LoadFavoriteValues(*this, printer, subKey, features);
    }
}
