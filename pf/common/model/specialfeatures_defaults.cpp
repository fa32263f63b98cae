// The features whose "DefaultOption" is computed: from the locale, the pre-configuration file,
// the resource libraries, other settings or the accounting component.
#include <cstring>

#include "base/strutil.h"
#include "description/preconfig.h"
#include "model/accountingprobe.h"
#include "model/defaultfolder.h"
#include "model/devicemodelmgr.h"
#include "model/specialfeatures.h"

namespace Kwpf {

namespace {

const char kDefaultOption[] = "DefaultOption";

// A null keyword counts as not the default option, so such a request goes on to the plug-in base
// class like other attributes.
bool IsDefaultOption(PCSTR keyword) { return keyword && std::strcmp(keyword, kDefaultOption) == 0; }

// Answers an 8-bit text; the type is set only when asked for.
HRESULT AnswerText(const char* text, bool setType, DWORD* type, const BYTE** value, DWORD* length) {
    // The value and its length are required outputs; the type is optional, and a null type pointer
    // is simply skipped below.
    if (!value || !length) {
        return E_INVALIDARG;
    }
    // The form folder passes false here, so its callers find the type variable as they left it.
    // The length set below counts the terminating null, so "Off" reports 4. The pointer handed out
    // is the caller's own text, not a copy, which is why the features pass either a literal or a
    // member string that outlives the call.
    if (setType && type) {
        *type = kAttrAscii;
    }
    *value = reinterpret_cast<const BYTE*>(text);
    *length = static_cast<DWORD>(std::strlen(text) + 1);
    return S_OK;
}

// The default of an item of the printer's pre-configuration file, else its enforced value.
bool PreConfiguredValue(IDeviceModelMgr* manager, const std::string& item, std::string& value) {
    // Without a manager there is no printer handle to look up the file with; the features then
    // fall back to their locale rules.
    if (!manager) {
        return false;
    }
    CPreConfigInfo preConfig(manager->GetPrinterHandle());
    // An empty text counts as no value at either step, so an empty default still lets the enforced
    // value answer. The result lands directly in the caller's string, which in this file is the
    // feature's cache; on false the callers assign that string anew.
    return (preConfig.GetDefaultValue(item, value) && !value.empty()) ||
           (preConfig.GetEnforcedValue(item, value) && !value.empty());
}

// The user's country code; false when it cannot be read.
bool UserCountry(DWORD& country) {
    country = 0;
    // LOCALE_RETURN_NUMBER makes the call write a binary DWORD instead of digits, hence the cast.
    // The buffer size is still counted in WCHARs: 4 bytes / 2 = 2. Dropping the flag would leave
    // UTF-16 digits in the country variable.
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_RETURN_NUMBER | LOCALE_ICOUNTRY, reinterpret_cast<LPWSTR>(&country),
                          sizeof(country) / sizeof(WCHAR)) != 0;
}

// A missing manager or an option that cannot be read gives false, the same answer as a different
// value.
bool OptionIs(IDeviceModelMgr* manager, const char* feature, const char* value) {
    std::string option;
    return manager && SUCCEEDED(manager->GetOptionString(feature, option)) && option == value;
}

// clang-format off
const RegionalPaperDefaults kRegionalPaperDefaults[] = {
    {1, "Inch", "Taiwan"}, {2, "Inch", "Taiwan"},
    {81, "Mm", "Taiwan"},
    {51, "Legal", "Taiwan"}, {52, "Legal", "Taiwan"}, {54, "Legal", "Taiwan"}, {55, "Legal", "Taiwan"},
    {56, "Legal", "Taiwan"}, {57, "Legal", "Taiwan"}, {58, "Legal", "Taiwan"}, {593, "Legal", "Taiwan"},
    {60, "Kai", "Taiwan"}, {62, "Kai", "Taiwan"}, {63, "Kai", "Taiwan"}, {65, "Kai", "Taiwan"},
    {66, "Kai", "Taiwan"}, {82, "Kai", "Taiwan"}, {84, "Kai", "Taiwan"}, {886, "Kai", "Taiwan"},
    {86, "Kai", "GCO"}, {852, "Kai", "GCO"},
    {7, "Legal13", "Taiwan"}, {20, "Legal13", "Taiwan"}, {27, "Legal13", "Taiwan"}, {30, "Legal13", "Taiwan"},
    {31, "Legal13", "Taiwan"}, {32, "Legal13", "Taiwan"}, {33, "Legal13", "Taiwan"}, {34, "Legal13", "Taiwan"},
    {36, "Legal13", "Taiwan"}, {39, "Legal13", "Taiwan"}, {40, "Legal13", "Taiwan"}, {41, "Legal13", "Taiwan"},
    {43, "Legal13", "Taiwan"}, {44, "Legal13", "Taiwan"}, {45, "Legal13", "Taiwan"}, {46, "Legal13", "Taiwan"},
    {47, "Legal13", "Taiwan"}, {48, "Legal13", "Taiwan"}, {49, "Legal13", "Taiwan"}, {61, "Legal13", "Taiwan"},
    {64, "Legal13", "Taiwan"}, {90, "Legal13", "Taiwan"}, {91, "Legal13", "Taiwan"}, {92, "Legal13", "Taiwan"},
    {212, "Legal13", "Taiwan"}, {213, "Legal13", "Taiwan"}, {216, "Legal13", "Taiwan"}, {254, "Legal13", "Taiwan"},
    {263, "Legal13", "Taiwan"}, {351, "Legal13", "Taiwan"}, {353, "Legal13", "Taiwan"}, {358, "Legal13", "Taiwan"},
    {359, "Legal13", "Taiwan"}, {420, "Legal13", "Taiwan"}, {421, "Legal13", "Taiwan"}, {961, "Legal13", "Taiwan"},
    {962, "Legal13", "Taiwan"}, {963, "Legal13", "Taiwan"}, {965, "Legal13", "Taiwan"}, {966, "Legal13", "Taiwan"},
    {967, "Legal13", "Taiwan"}, {968, "Legal13", "Taiwan"}, {971, "Legal13", "Taiwan"}, {972, "Legal13", "Taiwan"},
    {973, "Legal13", "Taiwan"}, {974, "Legal13", "Taiwan"}, {981, "Legal13", "Taiwan"},
};
// clang-format on
static_assert(sizeof(kRegionalPaperDefaults) / sizeof(kRegionalPaperDefaults[0]) == 68, "68 countries");

}  // namespace

// A linear scan by exact code: 81 finds {"Mm", "Taiwan"}, while 380 finds nothing and gives null.
// The result points into the static table, so callers must not free it and may keep it.
const RegionalPaperDefaults* FindRegionalPaperDefaults(unsigned country) {
    for (const RegionalPaperDefaults& row : kRegionalPaperDefaults) {
        if (row.country == country) {
            return &row;
        }
    }
    return nullptr;
}

const RegionalPaperDefaults* GetRegionalPaperDefaults() {
    DWORD country = 0;
    // An unreadable country and one without a row both end as null, and the callers use one
    // fallback for the two cases.
    return UserCountry(country) ? FindRegionalPaperDefaults(country) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Cached defaults

HRESULT CFeature_FormFolder::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) {
    if (!IsDefaultOption(keyword)) {
        return CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    }
    // The empty string doubles as the mark for "not computed yet", so a folder path that comes out
    // empty is looked up again at the next request.
    if (cachedDefault_.empty()) {
        CDefaultFolder folder(Manager() ? Manager()->GetDeviceDescription() : nullptr, kFolderStringForms);
        cachedDefault_ = WStringToUtf8(folder.GetFolderPath());
    }
    return AnswerText(cachedDefault_.c_str(), false, type, value, length);
}

HRESULT CFeature_Units::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) {
    if (!IsDefaultOption(keyword)) {
        return CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    }
    if (cachedDefault_.empty()) {
        WCHAR measure[2] = {0, 0};
        // LOCALE_IMEASURE is "0" for metric and "1" for the U.S. system, so two WCHARs hold the
        // digit and its null. A failed call counts as not metric and yields "Inches".
        const bool metric = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 2) != 0 &&
                            measure[0] == u'0' && measure[1] == 0;
        cachedDefault_ = metric ? "Millimeter" : "Inches";
    }
    return AnswerText(cachedDefault_.c_str(), true, type, value, length);
}

HRESULT CFeature_RegionalPaperSetting::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value,
                                                               DWORD* length) {
    if (!IsDefaultOption(keyword)) {
        return CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    }
    // The test order matters: a filled cache stops the evaluation before the pre-configuration
    // file is opened. When the file has nothing, country 86 gives "Kai" and a country without a
    // row gives "Legal13".
    if (cachedDefault_.empty() && !PreConfiguredValue(Manager(), "RegionalPaperSetting", cachedDefault_)) {
        const RegionalPaperDefaults* row = GetRegionalPaperDefaults();
        cachedDefault_ = row ? row->regionalPaperSetting : "Legal13";
    }
    return AnswerText(cachedDefault_.c_str(), true, type, value, length);
}

HRESULT CFeature_SwitchPaperSize::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value,
                                                          DWORD* length) {
    if (!IsDefaultOption(keyword)) {
        return CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    }
    // Works like the regional paper default, but takes the other column of the row: only 86 and
    // 852 give "GCO"; other rows and the fallback give "Taiwan".
    if (cachedDefault_.empty() && !PreConfiguredValue(Manager(), "SwitchPaperSize", cachedDefault_)) {
        const RegionalPaperDefaults* row = GetRegionalPaperDefaults();
        cachedDefault_ = row ? row->switchPaperSize : "Taiwan";
    }
    return AnswerText(cachedDefault_.c_str(), true, type, value, length);
}

HRESULT CFeature_TrueTypeFont::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value,
                                                       DWORD* length) {
    // The printer language is checked at each request, ahead of the cache. After a change away
    // from "PCL" the description answers again, and a value cached earlier is kept for a return to
    // "PCL".
    if (!IsDefaultOption(keyword) || !OptionIs(Manager(), "PDLKind", "PCL")) {
        return CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    }
    // The item looked up is "TrueTypeFont" whichever name the feature itself has.
    if (cachedDefault_.empty() && !PreConfiguredValue(Manager(), "TrueTypeFont", cachedDefault_)) {
        cachedDefault_ = GetLocaleDefaultOption();
    }
    return AnswerText(cachedDefault_.c_str(), true, type, value, length);
}

std::string CFeature_TrueTypeFont::GetLocaleDefaultOption() {
    // The two feature names use different option keywords for the same choice, so the name decides
    // which pair applies.
    const bool ttOption = std::strcmp(GetName(), "TTOption") == 0;
    DWORD country = 0;
    // For country 30 "TTOption" gets "Bitmap" and the other name "UseTrueTypeFont". An unreadable
    // country takes the general default below.
    if (UserCountry(country) && (country == 7 || country == 30 || country == 359)) {
        return ttOption ? "Bitmap" : "UseTrueTypeFont";
    }
    return ttOption ? "SubDev" : "UseTrueTypeFontReplacePrinterFont";
}

// ---------------------------------------------------------------------------------------------
// CFeature_SpecialPageSummary

CFeature_SpecialPageSummary::CFeature_SpecialPageSummary(IDeviceModelMgr* manager, CDeviceModelContainer* container,
                                                         PCSTR name, const DXDNODE* node, bool needOptionUpdate)
    : CFeature_PlugIn(manager, container, name, node, needOptionUpdate) {
    // Without a manager or description the block keeps kDefaultBlockSize, 8283 bytes.
    CDeviceDescription_PlugIn* description = manager ? manager->GetDeviceDescription() : nullptr;
    std::string dataType;
    if (description && CDXDAccess(description).GetChildValue(&GetNode(), "*DataType:", 0, dataType)) {
        std::vector<std::string> items;
        if (description->SplitValueList(dataType.c_str(), items) && items.size() >= 2) {
            // The size is the second item of the list: "512" gives a block of 512 bytes. Text that
            // does not start with a number converts to 0, and one too large to represent becomes
            // ULONG_MAX; the range test rejects both and the default size stays.
            const unsigned long size = std::strtoul(items[1].c_str(), nullptr, 10);
            // A size beyond any DEVMODE store is no block size either.
            if (size > 0 && size <= 0x7FFFFFFF) {
                blockSize_ = static_cast<DWORD>(size);
            }
        }
    }
    // Allocated once, after the size is final, so that blockSize_ and the vector's length agree.
    // The attribute call hands out a pointer into this vector; resizing it later would leave
    // callers with a dangling pointer.
    block_.assign(blockSize_, 0);
}

HRESULT CFeature_SpecialPageSummary::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value,
                                                             DWORD* length) {
    if (!IsDefaultOption(keyword)) {
        return CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    }
    // The answer is binary, so the length is the plain block size without a terminator, and the
    // type is left untouched.
    if (!value || !length) {
        return E_INVALIDARG;
    }
    *value = block_.data();
    *length = blockSize_;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// CFeature_AccountingSystem

HRESULT CFeature_AccountingSystem::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value,
                                                           DWORD* length) {
    // The description is asked first for every keyword, because its answer also serves as the
    // default when the accounting component is present. The type and return code stay those of
    // this call even when the value is replaced below.
    const HRESULT hr = CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    if (!IsDefaultOption(keyword) || !value || !length || !Manager()) {
        return hr;
    }
    PCSTR featureSet = nullptr;
    // An unreadable feature set leaves the description's default in place.
    if (FAILED(Manager()->GetOption("pfsst_FeatureSet", &featureSet)) || !featureSet) {
        return hr;
    }
    // The name is compared first, so the component is probed only for the "KW" set. Both
    // conditions must hold to keep the description's default; any other set gets "Standard".
    if (std::strcmp(featureSet, "KW") == 0 && IsAccountingComponentAvailable()) {
        return hr;
    }
    *value = reinterpret_cast<const BYTE*>(standard_);
    *length = static_cast<DWORD>(std::strlen(standard_) + 1);
    return hr;
}

// ---------------------------------------------------------------------------------------------
// CFeature_PreviewInColor

HRESULT CFeature_PreviewInColor::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value,
                                                         DWORD* length) {
    if (!IsDefaultOption(keyword)) {
        return CFeature_PlugIn::GetFeatureAttributeImpl(keyword, type, value, length);
    }
    // Either setting alone is enough for "Off"; if neither can be read, the answer is "On".
    // Nothing is cached, since both settings can change between requests, and the literals need no
    // storage of their own.
    const bool mono = OptionIs(Manager(), "ColorSwitch", "Mono") || OptionIs(Manager(), "OutputColor", "Gray");
    return AnswerText(mono ? "Off" : "On", true, type, value, length);
}

}  // namespace Kwpf
