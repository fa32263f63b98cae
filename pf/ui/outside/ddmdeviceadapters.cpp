// Device, colour, image, layout and password items.
#include "outside/ddmdeviceadapters.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// Translates numbered driver items to and from the named options held in a DEVMODEW, with one
// adapter class per item or small group of items. An adapter announces its ids in GetItemIds.
// Reads turn the current option name into a number, writes turn a number back into a name and pass
// it to SetOption, and EnumItemValues appends the numbers on offer. The mapping between the two
// comes from constant tables, from positions in the owner's option lists or from "*DdmMap:"
// attributes. Options and attributes come from the IDeviceModelMgr given as owner; the adapters
// here keep no setting values of their own.
constexpr char kPageLanguage[] = "PDLKind";
constexpr char kDdmMap[] = "*DdmMap:";
constexpr DdmItemId kModelIdItem = 5137;
// Clears the low four bits, so models that differ only there share a family: 0x7C5 and 0x7C9 both
// become 0x7C0.
constexpr uint16_t kFamilyMask = 0xFFF0;

// The model family as the model-identifier item gives it; 0 when that item cannot be read.
uint16_t FamilyOfItem(HRESULT read, LONG model) {
    // The cast to unsigned comes before the mask, and the mask also drops everything above 16
    // bits, so the narrowing loses nothing further. Family 0 doubles as "unknown", and callers go
    // on with it instead of failing.
    return SUCCEEDED(read) ? static_cast<uint16_t>(static_cast<uint32_t>(model) & kFamilyMask) : 0;
}

// The model family from the description's "*ModelID:"; false when it cannot be read.
bool FamilyOfDescription(IDeviceModelMgr* owner, uint16_t* family) {
    std::string model;
    // Needs no devmode, which is why the EnumItemValues methods use it: they are given none and
    // cannot ask for the model-identifier item. On false, `family` is left as the caller set it.
    if (!owner || FAILED(owner->GetGlobalAttributeString("*ModelID:", model))) return false;
    *family = static_cast<uint16_t>(static_cast<uint32_t>(StringToLongA(model)) & kFamilyMask);
    return true;
}

// The first "*DdmMap:" value of an option as a number; false when the option has none. The
// lookup's own result goes to `result` when given.
bool OptionCode(IDeviceModelMgr* owner, const char* feature, const std::string& option, int32_t* code,
                HRESULT* result = nullptr) {
    std::vector<std::string> values;
    HRESULT hr = owner->GetOptionAttributeList(feature, option, kDdmMap, values);
    // A lookup that succeeds with no values is turned into a failure, so values.front() below is
    // never called on an empty vector, and `result` reports the missing code as an error too.
    if (SUCCEEDED(hr) && values.empty()) hr = E_FAIL;
    if (result) *result = hr;
    if (FAILED(hr)) return false;
    *code = StringToLongA(values.front());
    return true;
}

// Writes to the devmode go through here, and the result is the owner's own. Callers that set two
// options in a row return only the second result.
HRESULT SetOption(IDeviceModelMgr* owner, DEVMODEW* devmode, DWORD size, const char* feature, const char* option) {
    return owner->SetOptionInDevmode(devmode, size, feature, option);
}

// The position of the current option in the feature's option list.
HRESULT ReadOptionIndex(IDeviceModelMgr* owner, PCSTR option, const char* feature, int32_t* value) {
    *value = 0;
    std::vector<std::string> options;
    // `option` is what ReadOption gave the caller, so a null pointer here means the current
    // setting could not be read. It has to be refused before the comparison below, as comparing a
    // std::string with a null pointer is undefined.
    if (!option || FAILED(owner->EnumOptions(feature, options, 0))) return E_FAIL;
    for (size_t i = 0; i < options.size(); ++i) {
        // An exact, case-sensitive comparison. With the options {"A", "B", "C"} and "B" current,
        // the value is 1; a name missing from the list fails and leaves the value 0.
        if (options[i] == option) {
            *value = static_cast<int32_t>(i);
            return S_OK;
        }
    }
    return E_FAIL;
}

// Sets the option at the given position; a position outside the list is refused.
HRESULT WriteOptionIndex(IDeviceModelMgr* owner, DEVMODEW* devmode, DWORD size, const char* feature, int32_t value) {
    std::vector<std::string> options;
    if (FAILED(owner->EnumOptions(feature, options, 0))) return E_FAIL;
    // The sign is tested first because a negative value cast to size_t would become a huge number.
    // With three options, 0 to 2 are accepted and 3 is refused.
    if (value < 0 || static_cast<size_t>(value) >= options.size()) return E_FAIL;
    return SetOption(owner, devmode, size, feature, options[static_cast<size_t>(value)].c_str());
}

// Appends 0 to n-1 for a feature with n options, the same positions that ReadOptionIndex and
// WriteOptionIndex use. The numbers therefore hold only as long as the owner returns the options
// in the same order.
bool ListOptionIndexes(IDeviceModelMgr* owner, const char* feature, std::list<int32_t>& values) {
    std::vector<std::string> options;
    if (!owner || FAILED(owner->EnumOptions(feature, options, 0))) return false;
    for (size_t i = 0; i < options.size(); ++i) values.push_back(static_cast<int32_t>(i));
    return true;
}

}  // namespace

// ---- Bidirectional communication ---------------------------------------------------------------

namespace {
constexpr DdmItemId kBidiItem = 5199;
}

CDdmAdpt_ConfigEnableBidi::CDdmAdpt_ConfigEnableBidi(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_ConfigEnableBidi::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kBidiItem); }

// The switch of the feature set "RV" has its own name.
const char* CDdmAdpt_ConfigEnableBidi::SwitchFeature(DEVMODEW* devmode, DWORD size, HRESULT* readResult) {
    // The outcome of reading the feature set goes to `readResult`. GetItemNumber fails on a bad
    // result, while SetItemNumber passes null and writes to whichever switch the comparison picks.
    const PCSTR set = ReadOption(devmode, size, "pfsst_FeatureSet", readResult);
    return IsOptionName(set, "RV") ? "BiDirectionalCommunication" : "GetTrayInfomation";
}

HRESULT CDdmAdpt_ConfigEnableBidi::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    *value = 0;
    HRESULT hr = S_OK;
    const char* feature = SwitchFeature(devmode, size, &hr);
    if (FAILED(hr)) return E_FAIL;
    // Read only after the feature set is known, since that decides which switch holds the setting.
    // Any option other than "On" counts as 0.
    const PCSTR option = ReadOption(devmode, size, feature);
    if (!option) return E_FAIL;
    *value = IsOptionName(option, "On") ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_ConfigEnableBidi::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    // Only 0 and 1 are accepted here; many other setters in these adapters map an unexpected value
    // to a default option instead.
    if (!owner_ || (value != 0 && value != 1)) return E_FAIL;
    const char* feature = SwitchFeature(devmode, size, nullptr);
    return SetOption(owner_, devmode, size, feature, value == 1 ? "On" : "Off");
}

bool CDdmAdpt_ConfigEnableBidi::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 1});
    return true;
}

// ---- Toner saving ------------------------------------------------------------------------------

namespace {
constexpr DdmItemId kTonerSaveItem = 1320;
constexpr DdmItemId kTonerLevelItem = 29199;
constexpr char kTonerSave[] = "TonerSave";
// The index is the item's level number, so the order matters: level 2 is "Lighter". "On" is left
// out because it is a plain switch without a level and is handled separately.
constexpr const char* kTonerLevels[] = {"Off", "Light", "Lighter", "Lightest"};
}  // namespace

CDdmAdpt_TonerSave::CDdmAdpt_TonerSave(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_TonerSave::GetItemIds(std::list<DdmItemId>& ids) { ids.insert(ids.end(), {kTonerSaveItem, kTonerLevelItem}); }

// Both items are views of the one "TonerSave" option. With "Light" set, the switch item reads 1
// and the level item reads 1; with "Lightest" they read 1 and 3; with "Off" both read 0.
HRESULT CDdmAdpt_TonerSave::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    if (!owner_ || !value || (id != kTonerSaveItem && id != kTonerLevelItem)) return E_FAIL;
    const PCSTR option = ReadOption(devmode, size, kTonerSave);
    if (!option) return E_FAIL;
    if (id == kTonerSaveItem) {
        *value = IsOptionName(option, "Off") ? 0 : 1;
        return S_OK;
    }
    *value = 0;
    if (IsOptionName(option, "On")) *value = 2;  // plain toner saving counts as the middle level
    // Starts at 1 because "Off" is already covered by the 0 set above. An option name outside the
    // table also leaves the level at 0, although the switch item reports 1 for it.
    for (int32_t level = 1; level <= 3; ++level) {
        if (IsOptionName(option, kTonerLevels[level])) *value = level;
    }
    return S_OK;
}

HRESULT CDdmAdpt_TonerSave::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    if (!owner_ || (id != kTonerSaveItem && id != kTonerLevelItem)) return E_FAIL;
    // The device either saves toner plainly ("Off") or in levels ("On").
    const PCSTR kindOption = ReadOption(devmode, size, "pfsst_TonerSave");
    // The null test is needed because building a std::string from a null pointer is undefined.
    // Taking a copy also means that the comparisons below don't depend on the pointer after the
    // further owner calls.
    const std::string levels = kindOption ? kindOption : "";
    LONG saving = 0;
    // The current state decides whether switching on may overwrite the level. If it cannot be
    // read, it counts as not saving, so switching on writes a level.
    if (FAILED(OwnerGetItemNumber(devmode, size, kTonerSaveItem, &saving))) saving = 0;
    if (id == kTonerSaveItem) {
        if (value == 0) {
            SetOption(owner_, devmode, size, kTonerSave, "Off");
        } else if (levels == "Off") {
            // A device with plain saving has no level to keep, so "On" is written whatever the
            // current state is.
            SetOption(owner_, devmode, size, kTonerSave, "On");
        } else if (saving == 0) {
            // Switching on a device with levels picks the middle level, but only when saving was
            // off. If "Lightest" is already set, a value of 1 leaves it alone instead of resetting
            // it to "Lighter".
            SetOption(owner_, devmode, size, kTonerSave, "Lighter");
        }
        return S_OK;
    }
    // Levels are written only on a device that has them; elsewhere the request is accepted and
    // nothing changes. On a device with levels, 3 gives "Lightest", while 0 and values outside 1
    // to 3 give "Off".
    if (levels == "On") {
        SetOption(owner_, devmode, size, kTonerSave, value >= 1 && value <= 3 ? kTonerLevels[value] : "Off");
    }
    return S_OK;
}

bool CDdmAdpt_TonerSave::EnumItemValues(DdmItemId id, std::list<int32_t>& values) {
    if (id == kTonerSaveItem) values.insert(values.end(), {0, 1});
    if (id == kTonerLevelItem) values.insert(values.end(), {0, 1, 2, 3});
    return true;
}

// ---- Output paper on PostScript ----------------------------------------------------------------

namespace {
// Reported when no separate output size is in force, and accepted by SetItemNumber as the request
// to switch fitting off.
constexpr int32_t kNoOwnSize = 267;
// Reported when fitting is on and a size is set, but that size has no "*DdmMap:" number. It tells
// this case apart from kNoOwnSize.
constexpr int32_t kSizeWithoutCode = 256;
constexpr char kBookletFit[] = "BookletFitToNewPage";
constexpr char kBookletSize[] = "BookletOutputPaperSize";
constexpr char kFit[] = "FitToNewPage";
constexpr char kOutputSize[] = "OutputPaperSize";
}  // namespace

CDdmAdpt_OutputPaperSize_PS::CDdmAdpt_OutputPaperSize_PS(IDeviceModelMgr* owner) : CDdmAdpt_OutputPaperSize(owner) {}

// Booklet fitting is asked first and wins over plain fitting. If it is on but its size cannot be
// read or has no code, control falls through to the plain pair. With neither giving an answer, the
// result is 267 with S_OK.
HRESULT CDdmAdpt_OutputPaperSize_PS::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    *value = kNoOwnSize;
    if (IsOptionName(ReadOption(devmode, size, kBookletFit), "On")) {
        int32_t code = 0;
        const PCSTR booklet = ReadOption(devmode, size, kBookletSize);
        if (booklet && OptionCode(owner_, kBookletSize, booklet, &code)) {
            *value = code;
            return S_OK;
        }
    }
    if (IsOptionName(ReadOption(devmode, size, kFit), "On")) {
        if (const PCSTR output = ReadOption(devmode, size, kOutputSize)) {
            int32_t code = 0;
            *value = OptionCode(owner_, "PaperSize", output, &code) ? code : kSizeWithoutCode;
        }
    }
    return S_OK;
}

HRESULT CDdmAdpt_OutputPaperSize_PS::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    HRESULT hr = S_OK;
    // The state of booklet fitting decides which pair of features the write goes to: the booklet
    // pair when it is anything but "Off", otherwise the plain pair.
    const PCSTR bookletFit = ReadOption(devmode, size, kBookletFit, &hr);
    if (!bookletFit) return hr;
    const bool booklet = !IsOptionName(bookletFit, "Off");
    if (value == kNoOwnSize) {
        // Switches off only the fitting that is in force. The size option itself is kept, as
        // GetItemNumber looks at a size only while its fitting is "On".
        return SetOption(owner_, devmode, size, booklet ? kBookletFit : kFit, "Off");
    }
    const char* feature = booklet ? kBookletSize : kOutputSize;
    std::vector<std::string> options;
    hr = owner_->EnumOptions(feature, options, 0);
    if (FAILED(hr)) return hr;
    hr = S_OK;
    for (const std::string& option : options) {
        int32_t code = 0;
        // Options without a code are passed over, and the first one whose code equals the value is
        // taken. Several options sharing a code would thus all lead to the first in the list.
        if (!OptionCode(owner_, feature, option, &code, &hr) || code != value) continue;
        // Plain fitting has to be switched on as well, because GetItemNumber ignores the output
        // size while it is off. In the booklet case fitting is already in force.
        if (!booklet) SetOption(owner_, devmode, size, kFit, "On");
        return SetOption(owner_, devmode, size, feature, option.c_str());
    }
    return hr;
}

bool CDdmAdpt_OutputPaperSize_PS::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    std::vector<std::string> options;
    if (owner_ && SUCCEEDED(owner_->EnumOptions(kOutputSize, options, 0))) {
        for (const std::string& option : options) {
            int32_t code = 0;
            // "SameAsPaperSize" names no size of its own and is left out, as are sizes without a
            // code. The two special numbers 267 and 256 are not offered either. If the options
            // cannot be listed, nothing is added and the result is still true.
            if (option != "SameAsPaperSize" && OptionCode(owner_, "PaperSize", option, &code)) values.push_back(code);
        }
    }
    return true;
}

// ---- Colour temperature and gamma --------------------------------------------------------------

namespace {

// The position in each of these two tables is the item's value, so reordering changes what stored
// numbers mean. The EnumItemValues methods spell out the same positions by hand and must be
// extended along with the tables.
constexpr const char* kTemperatures[] = {"5000K", "6500K", "9300K"};
constexpr const char* kGammas[] = {"Lightest", "Light", "Standard", "Dark", "Darkest"};

// A colour item: the option's position in its code table, in the feature of the page language
// (PostScript has its own).
struct ColourItem {
    const char* postScriptFeature;
    const char* otherFeature;
    // Points to a constant table that lives as long as the program; `count` is its length and
    // bounds both the search and the index check.
    const char* const* codes;
    int32_t count;
};
constexpr ColourItem kTemperatureItem = {"RGBColorTemperature", "ProColorTemperature", kTemperatures,
                                         static_cast<int32_t>(std::size(kTemperatures))};
constexpr ColourItem kGammaItem = {"RGBGammaCorrection", "ProGammaCorrection", kGammas,
                                   static_cast<int32_t>(std::size(kGammas))};

// The item's feature; null when the page language cannot be read.
const char* ColourFeature(IDeviceModelMgr* owner, DEVMODEW* devmode, DWORD size, const ColourItem& item) {
    PCSTR language = nullptr;
    if (FAILED(owner->GetOptionFromDevmode(devmode, size, kPageLanguage, &language)) || !language) return nullptr;
    // The language is read from the same devmode as the colour setting, so switching that devmode
    // to another language also switches the feature that is read and written.
    return IsOptionName(language, "PS") ? item.postScriptFeature : item.otherFeature;
}

HRESULT ReadColour(IDeviceModelMgr* owner, DEVMODEW* devmode, DWORD size, const ColourItem& item, int32_t* value) {
    // Also serves as the null check: without an owner or a place for the value, the feature stays
    // null and the next test fails before the owner is used.
    const char* feature = owner && value ? ColourFeature(owner, devmode, size, item) : nullptr;
    PCSTR option = nullptr;
    if (!feature || FAILED(owner->GetOptionFromDevmode(devmode, size, feature, &option)) || !option) return E_FAIL;
    // A gamma option of "Standard" gives 2. A name outside the table is a failure rather than a
    // default, and the caller's value is then left untouched.
    for (int32_t i = 0; i < item.count; ++i) {
        if (IsOptionName(option, item.codes[i])) {
            *value = i;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT WriteColour(IDeviceModelMgr* owner, DEVMODEW* devmode, DWORD size, const ColourItem& item, int32_t value) {
    const char* feature = owner ? ColourFeature(owner, devmode, size, item) : nullptr;
    // The range check guards the table access below: for the three temperatures 0 to 2 pass and 3
    // is refused, for the five gammas 0 to 4 pass.
    if (!feature || value < 0 || value >= item.count) return E_FAIL;
    return SetOption(owner, devmode, size, feature, item.codes[value]);
}

}  // namespace

CDdmAdpt_ColorTemperature::CDdmAdpt_ColorTemperature(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_ColorTemperature::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(287); }

HRESULT CDdmAdpt_ColorTemperature::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    return ReadColour(owner_, devmode, size, kTemperatureItem, value);
}

HRESULT CDdmAdpt_ColorTemperature::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    return WriteColour(owner_, devmode, size, kTemperatureItem, value);
}

bool CDdmAdpt_ColorTemperature::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 1, 2});
    return true;
}

CDdmAdpt_GammaCorrection::CDdmAdpt_GammaCorrection(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_GammaCorrection::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(288); }

HRESULT CDdmAdpt_GammaCorrection::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    return ReadColour(owner_, devmode, size, kGammaItem, value);
}

HRESULT CDdmAdpt_GammaCorrection::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    return WriteColour(owner_, devmode, size, kGammaItem, value);
}

bool CDdmAdpt_GammaCorrection::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 1, 2, 3, 4});
    return true;
}

// ---- Negative image ----------------------------------------------------------------------------

CDdmAdpt_NegativeImage::CDdmAdpt_NegativeImage(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_NegativeImage::GetItemIds(std::list<DdmItemId>& ids) {
    // Only a monochrome imager prints negatives.
    PCSTR imager = nullptr;
    // Asked of the owner without a devmode, as GetItemIds is given none. If the imager type cannot
    // be read, the item isn't announced.
    if (owner_ && SUCCEEDED(owner_->GetOption("pfsst_ImagerType", &imager)) && IsOptionName(imager, "Mono")) {
        ids.push_back(29215);
    }
}

HRESULT CDdmAdpt_NegativeImage::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR option = ReadOption(devmode, size, "NegativeImage");
    if (!option) return E_FAIL;
    *value = IsOptionName(option, "True") ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_NegativeImage::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    // Every value other than 1 is written as "False".
    return SetOption(owner_, devmode, size, "NegativeImage", value == 1 ? "True" : "False");
}

bool CDdmAdpt_NegativeImage::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {1, 0});
    return true;
}

// ---- Tray module and memory --------------------------------------------------------------------

namespace {
constexpr DdmItemId kTrayModuleItem = 4357;
constexpr char kTrayComposition[] = "TrayComposition";
constexpr char kMemory[] = "InstalledMemory";

// The families whose tray module is only ever the plain four-tray module.
bool HasOnlyPlainModule(uint16_t family) { return family == 0x7C0 || family == 0x860; }
}  // namespace

CDdmAdpt_TrayModuleSelect::CDdmAdpt_TrayModuleSelect(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_TrayModuleSelect::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kTrayModuleItem); }

HRESULT CDdmAdpt_TrayModuleSelect::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    // The value is the position in the option list as the owner enumerates it. The derived class
    // below uses fixed numbers instead, which don't depend on that order.
    return ReadOptionIndex(owner_, ReadOption(devmode, size, kTrayComposition), kTrayComposition, value);
}

HRESULT CDdmAdpt_TrayModuleSelect::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    return WriteOptionIndex(owner_, devmode, size, kTrayComposition, value);
}

bool CDdmAdpt_TrayModuleSelect::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    return ListOptionIndexes(owner_, kTrayComposition, values);
}

CDdmAdpt_TrayModuleSelect_Kisyu::CDdmAdpt_TrayModuleSelect_Kisyu(IDeviceModelMgr* owner)
    : CDdmAdpt_TrayModuleSelect(owner) {}

// Answers 1 for the plain module and 2 for "4TrayHC". Families 0x7C0 and 0x860 get 1 without a
// look at the tray option. A model that cannot be read gives family 0, which is neither of them,
// so the option decides.
HRESULT CDdmAdpt_TrayModuleSelect_Kisyu::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    LONG model = 0;
    const HRESULT read = OwnerGetItemNumber(devmode, size, kModelIdItem, &model);
    const uint16_t family = FamilyOfItem(read, model);
    if (HasOnlyPlainModule(family)) {
        *value = 1;
        return S_OK;
    }
    // An unreadable module is no answer, as for every other unreadable feature.
    const PCSTR module = ReadOption(devmode, size, kTrayComposition);
    if (!module) return E_FAIL;
    *value = IsOptionName(module, "4TrayHC") ? 2 : 1;
    return S_OK;
}

HRESULT CDdmAdpt_TrayModuleSelect_Kisyu::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    LONG model = 0;
    const HRESULT read = OwnerGetItemNumber(devmode, size, kModelIdItem, &model);
    const uint16_t family = FamilyOfItem(read, model);
    // A request for high capacity on a family with only the plain module is written as "4Tray"
    // instead of being refused. Other values, such as 0 or 7, also give "4Tray".
    const bool highCapacity = value == 2 && !HasOnlyPlainModule(family);
    return SetOption(owner_, devmode, size, kTrayComposition, highCapacity ? "4TrayHC" : "4Tray");
}

bool CDdmAdpt_TrayModuleSelect_Kisyu::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    uint16_t family = 0;
    // An unknown family counts as one that may have the high-capacity module, so both 1 and 2 are
    // then listed. GetItemNumber and SetItemNumber treat an unreadable model the same way.
    if (!FamilyOfDescription(owner_, &family)) family = 0;
    values.push_back(1);
    if (!HasOnlyPlainModule(family)) values.push_back(2);
    return false;  // the list is filled all the same
}

CDdmAdpt_MemorySelect::CDdmAdpt_MemorySelect(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_MemorySelect::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(4355); }

HRESULT CDdmAdpt_MemorySelect::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    return ReadOptionIndex(owner_, ReadOption(devmode, size, kMemory), kMemory, value);
}

HRESULT CDdmAdpt_MemorySelect::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    // Takes the position in the option list, so a number has a meaning only for the list this
    // owner gives; a position past its end fails and leaves the devmode alone.
    return WriteOptionIndex(owner_, devmode, size, kMemory, value);
}

bool CDdmAdpt_MemorySelect::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    return ListOptionIndexes(owner_, kMemory, values);
}

// ---- Colour management -------------------------------------------------------------------------

namespace {
constexpr DdmItemId kIcmItem = 293;
struct IcmRow {
    int32_t value;
    const char* adjustment;
};
// Value 2 is missing on purpose: it stands for the "General" graphics mode, which uses no
// adjustment. These rows apply only under "Expert".
constexpr IcmRow kIcmRows[] = {{1, "CMSAdjustment"}, {3, "ICMAdjustment"}, {4, "ComplementaryColorConversion"}};
}  // namespace

CDdmAdpt_ICMMode::CDdmAdpt_ICMMode(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_ICMMode::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(kIcmItem); }

// Two options make up the one value. "General" settles it as 2 at once, and only "Expert" goes on
// to the adjustment. Any other mode, or an adjustment outside the table, returns S_OK with the
// value as the caller left it, so a caller should set it beforehand.
HRESULT CDdmAdpt_ICMMode::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR mode = ReadOption(devmode, size, "GraphicsMode");
    if (!mode) return E_FAIL;
    if (IsOptionName(mode, "General")) {
        *value = 2;
        return S_OK;
    }
    if (!IsOptionName(mode, "Expert")) return S_OK;
    const PCSTR adjustment = ReadOption(devmode, size, "ImageAdjustmentMode");
    if (!adjustment) return E_FAIL;
    for (const IcmRow& row : kIcmRows) {
        if (IsOptionName(adjustment, row.adjustment)) *value = row.value;
    }
    return S_OK;
}

HRESULT CDdmAdpt_ICMMode::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    for (const IcmRow& row : kIcmRows) {
        if (row.value != value) continue;
        // Both options have to be written, since GetItemNumber looks at the adjustment only in
        // "Expert" mode. A value of 3 thus gives "Expert" with "ICMAdjustment".
        SetOption(owner_, devmode, size, "GraphicsMode", "Expert");
        return SetOption(owner_, devmode, size, "ImageAdjustmentMode", row.adjustment);
    }
    // Reached by 2 and by any value without a row. The adjustment option keeps its old setting,
    // which has no effect on the value while the mode is "General".
    return SetOption(owner_, devmode, size, "GraphicsMode", "General");
}

bool CDdmAdpt_ICMMode::EnumItemValues(DdmItemId id, std::list<int32_t>& values) {
    if (id == kIcmItem) values.insert(values.end(), {1, 2, 3, 4});
    return true;
}

// ---- Fixed toner densities ---------------------------------------------------------------------

namespace {
struct DensityItem {
    DdmItemId id;
    const char* feature;
    // How far the level's bit is moved: low, middle and high density use the first, second and
    // third byte of the value. Each item still carries only its own density, so the three are
    // never combined here.
    uint32_t shift;
};
constexpr DensityItem kDensities[] = {
    {392, "LowDensity_Cyan", 0},     {393, "MiddleDensity_Cyan", 8},     {394, "HighDensity_Cyan", 16},
    {395, "LowDensity_Magenta", 0},  {396, "MiddleDensity_Magenta", 8},  {397, "HighDensity_Magenta", 16},
    {398, "LowDensity_Yellow", 0},   {399, "MiddleDensity_Yellow", 8},   {400, "HighDensity_Yellow", 16},
    {401, "LowDensity_Black", 0},    {402, "MiddleDensity_Black", 8},    {403, "HighDensity_Black", 16},
};
// Level "-3" to "3" and its bit.
struct DensityLevel {
    int32_t level;
    const char* option;
    // One bit per level, doubling from 1 for "-3" to 64 for "3", so a level always fits in one
    // byte and survives the shift of its item.
    uint32_t bit;
};
constexpr DensityLevel kLevels[] = {{-3, "-3", 1}, {-2, "-2", 2}, {-1, "-1", 4}, {0, "0", 8},
                                    {1, "1", 16},  {2, "2", 32},  {3, "3", 64}};
// Has to stay equal to the bit of level 0 in the table above, as it stands in for levels the table
// doesn't have.
constexpr uint32_t kMiddleLevelBit = 8;

const DensityItem* FindDensity(DdmItemId id) {
    for (const DensityItem& item : kDensities) {
        if (item.id == id) return &item;
    }
    return nullptr;
}
}  // namespace

CDdmAdpt_FixedQuality::CDdmAdpt_FixedQuality(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 4) {}

void CDdmAdpt_FixedQuality::GetItemIds(std::list<DdmItemId>& ids) {
    for (const DensityItem& item : kDensities) ids.push_back(item.id);
}

// The option's number is looked up as a bit and moved to the byte of its density.
// "MiddleDensity_Cyan" at "2" gives 32 shifted by 8, which is 8192; "HighDensity_Cyan" at "3"
// gives 64 shifted by 16, which is 4194304. A level outside -3 to 3 is reported as level 0.
HRESULT CDdmAdpt_FixedQuality::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) {
    const DensityItem* item = FindDensity(id);
    if (!owner_ || !value || !item) return E_FAIL;
    const PCSTR option = ReadOption(devmode, size, item->feature);
    if (!option) return E_FAIL;
    const int32_t level = DdmDecimal(option);
    uint32_t bit = kMiddleLevelBit;
    for (const DensityLevel& row : kLevels) {
        if (row.level == level) bit = row.bit;
    }
    *value = static_cast<int32_t>(bit << item->shift);
    return S_OK;
}

HRESULT CDdmAdpt_FixedQuality::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) {
    const DensityItem* item = FindDensity(id);
    if (!owner_ || !item) return E_FAIL;
    // Undoes the shift of GetItemNumber: 8192 for a middle density becomes 32 and so "2". The cast
    // to unsigned makes the shift fill with zeros, so a negative value cannot match by sign
    // extension.
    const uint32_t bit = static_cast<uint32_t>(value) >> item->shift;
    const char* option = "0";
    for (const DensityLevel& row : kLevels) {
        // The whole shifted value must equal one bit. Two bits set together, such as 48, match no
        // row and leave the neutral "0".
        if (row.bit == bit) option = row.option;
    }
    return SetOption(owner_, devmode, size, item->feature, option);
}

bool CDdmAdpt_FixedQuality::EnumItemValues(DdmItemId id, std::list<int32_t>& values) {
    const DensityItem* item = FindDensity(id);
    // An unknown id gets the unshifted list, 1 to 64. For a middle density the list is 256, 512
    // and so on up to 16384.
    const uint32_t shift = item ? item->shift : 0;
    for (const DensityLevel& row : kLevels) values.push_back(static_cast<int32_t>(row.bit << shift));
    return true;
}

// ---- Stamp scale -------------------------------------------------------------------------------

CDdmAdpt_StampScale::CDdmAdpt_StampScale(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindInteger, 2) {}

void CDdmAdpt_StampScale::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(1856); }

HRESULT CDdmAdpt_StampScale::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR scale = ReadOption(devmode, size, "wmScale");
    if (!scale) return E_FAIL;
    // The item counts in tenths of the option's unit, so a scale of "50" reads as 500. The product
    // is formed in 64 bits because a large scale would overflow 32 bits: 300000000 becomes
    // 3000000000, which the next line refuses.
    const int64_t tenths = static_cast<int64_t>(DdmDecimal(scale)) * 10;
    if (tenths > INT32_MAX || tenths < INT32_MIN) return E_FAIL;  // no value fits the item
    *value = static_cast<int32_t>(tenths);
    return S_OK;
}

HRESULT CDdmAdpt_StampScale::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    // Integer division drops the last digit, so 505 is written as "50" and reads back as 500.
    // Values from -9 to 9 are written as "0".
    return SetOption(owner_, devmode, size, "wmScale", std::to_string(value / 10).c_str());
}

// ---- Page composition --------------------------------------------------------------------------

CDdmAdpt_PageComposeType::CDdmAdpt_PageComposeType(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_PageComposeType::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(321); }

HRESULT CDdmAdpt_PageComposeType::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    const PCSTR layout = ReadOption(devmode, size, "PageLayout");
    if (!layout) return E_FAIL;
    *value = IsOptionName(layout, "Poster") ? 1 : IsOptionName(layout, "Booklet") ? 2 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_PageComposeType::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    if (value == 2) {
        // "BookletLayout" is kept in step with "PageLayout": "On" for a booklet and "Off" for a
        // poster or no composition. Writing only one of them would leave the pair in disagreement.
        SetOption(owner_, devmode, size, "BookletLayout", "On");
        return SetOption(owner_, devmode, size, "PageLayout", "Booklet");
    }
    if (value == 1) {
        // PostScript prints no posters.
        PCSTR language = nullptr;
        // Tested before anything is written, so a refused poster leaves both layout options as
        // they were. A language that cannot be read is refused as well.
        if (FAILED(owner_->GetOption(kPageLanguage, &language)) || !language || IsOptionName(language, "PS")) {
            return E_FAIL;
        }
        SetOption(owner_, devmode, size, "BookletLayout", "Off");
        return SetOption(owner_, devmode, size, "PageLayout", "Poster");
    }
    SetOption(owner_, devmode, size, "BookletLayout", "Off");
    return SetOption(owner_, devmode, size, "PageLayout", "None");
}

bool CDdmAdpt_PageComposeType::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 2});
    PCSTR language = nullptr;
    // Poster is offered only when the language is known to be "ZRN"; with any other language, or
    // one that cannot be read, the list stays at 0 and 2.
    if (owner_ && SUCCEEDED(owner_->GetOption(kPageLanguage, &language)) && IsOptionName(language, "ZRN")) {
        values.push_back(1);
    }
    return true;
}

// ---- Gradation and the orientation of mixed pages ----------------------------------------------

CDdmAdpt_GradationEnhance::CDdmAdpt_GradationEnhance(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_GradationEnhance::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(1366); }

HRESULT CDdmAdpt_GradationEnhance::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    LONG model = 0;
    const HRESULT read = OwnerGetItemNumber(devmode, size, kModelIdItem, &model);
    const bool special = IsSpecialDdmModelFamily(FamilyOfItem(read, model));
    const PCSTR option = ReadOption(devmode, size, "GradationCorrection");
    if (!option) return E_FAIL;
    const bool on = IsOptionName(option, "On");
    *value = on != special ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_GradationEnhance::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    LONG model = 0;
    const HRESULT read = OwnerGetItemNumber(devmode, size, kModelIdItem, &model);
    const bool special = IsSpecialDdmModelFamily(FamilyOfItem(read, model));
    // The inverse of the read: a special family switches on with 0, the others with 1. Every other
    // value means "Off", so 5 switches the correction off for both.
    const bool on = value == (special ? 0 : 1);
    return SetOption(owner_, devmode, size, "GradationCorrection", on ? "On" : "Off");
}

bool CDdmAdpt_GradationEnhance::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    values.insert(values.end(), {0, 1});
    return true;
}

CDdmAdpt_MixPageOrientation::CDdmAdpt_MixPageOrientation(IDeviceModelMgr* owner)
    : CDdmAdapter(owner, kDdmKindOption, 0) {}

void CDdmAdpt_MixPageOrientation::GetItemIds(std::list<DdmItemId>& ids) { ids.push_back(328); }

HRESULT CDdmAdpt_MixPageOrientation::GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t* value) {
    if (!owner_ || !value) return E_FAIL;
    LONG model = 0;
    const HRESULT read = OwnerGetItemNumber(devmode, size, kModelIdItem, &model);
    const bool special = IsSpecialDdmModelFamily(FamilyOfItem(read, model));
    const PCSTR option = ReadOption(devmode, size, "MixPageOrientation");
    if (!option) return E_FAIL;
    *value = IsOptionName(option, "Landscape") ? (special ? 0 : 2) : 1;
    return S_OK;
}

HRESULT CDdmAdpt_MixPageOrientation::SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId, int32_t value) {
    if (!owner_) return E_FAIL;
    LONG model = 0;
    const HRESULT read = OwnerGetItemNumber(devmode, size, kModelIdItem, &model);
    const bool special = IsSpecialDdmModelFamily(FamilyOfItem(read, model));
    // The number for landscape depends on the family, so a 2 sent to a special family, or a 0 sent
    // to an ordinary one, is written as "Portrait".
    const bool landscape = value == (special ? 0 : 2);
    return SetOption(owner_, devmode, size, "MixPageOrientation", landscape ? "Landscape" : "Portrait");
}

bool CDdmAdpt_MixPageOrientation::EnumItemValues(DdmItemId, std::list<int32_t>& values) {
    uint16_t family = 0;
    // Without a known family the number for landscape is unknown, so nothing is listed; the result
    // is true all the same.
    if (!FamilyOfDescription(owner_, &family)) return true;
    if (IsSpecialDdmModelFamily(family)) {
        values.insert(values.end(), {0, 1});
    } else {
        values.insert(values.end(), {2, 1});
    }
    return true;
}

// ---- Write-only passwords ----------------------------------------------------------------------

namespace {
struct WriteOnlyPassword {
    DdmItemId id;
    const char* feature;
};
constexpr WriteOnlyPassword kWriteOnlyPasswords[] = {
    {29185, "MailboxPassword"},           {29186, "SecurePrintPasscode"},
    {29187, "JobOwnerNamePassword_Admin"}, {29188, "JobOwnerNamePassword_User"},
    {29189, "JobOwnerNamePassword_Popup"}, {29190, "BillingIDPassword_Admin"},
    {29191, "BillingIDPassword_User"},     {29192, "BillingIDPassword_Popup"},
};

const char* WriteOnlyFeature(DdmItemId id) {
    for (const WriteOnlyPassword& item : kWriteOnlyPasswords) {
        if (item.id == id) return item.feature;
    }
    return nullptr;
}
}  // namespace

CDdmAdpt_PasswordWithEncrypting::CDdmAdpt_PasswordWithEncrypting(IDeviceModelMgr* owner)
    : CDdmAdapter(owner, kDdmKindPerItem, 0) {}

void CDdmAdpt_PasswordWithEncrypting::GetItemIds(std::list<DdmItemId>& ids) {
    for (const WriteOnlyPassword& item : kWriteOnlyPasswords) ids.push_back(item.id);
}

// The length in characters, one more than the description's "*MaxLength:" to leave room for a
// terminator; 0 means unknown. A maximum of "8" gives 9.
uint32_t CDdmAdpt_PasswordWithEncrypting::ItemLength(const char* feature) {
    std::vector<std::string> values;
    if (!owner_ || !feature || FAILED(owner_->GetFeatureAttributeList(feature, "*MaxLength:", values)) ||
        values.empty()) {
        return 0;
    }
    uint32_t length = 0;
    // A length beyond what an item can carry counts as unknown.
    if (!ParseUnsignedDecimalA(values.front().c_str(), &length) || length > 0xFFFF) return 0;
    return length + 1;
}

bool CDdmAdpt_PasswordWithEncrypting::GetItemTypeAndSize(DdmItemId id, std::string& feature, int32_t* kind,
                                                         uint32_t* size) {
    const char* name = WriteOnlyFeature(id);
    if (!name) return false;
    // The caller's feature name is emptied, so the password's feature isn't reported along with
    // its type and size.
    feature.clear();
    if (kind) *kind = kDdmKindText;
    // In bytes, two for each UTF-16 unit, whereas GetItemKind returns the same length in
    // characters. A maximum of 8 gives 18 here and 9 there; an unknown length gives 0 in both.
    if (size) *size = 2 * ItemLength(name);
    return true;
}

uint32_t CDdmAdpt_PasswordWithEncrypting::GetItemKind(DdmItemId id, int32_t* valueClass) {
    const char* name = WriteOnlyFeature(id);
    if (!name) return 0;
    if (valueClass) *valueClass = kDdmClassText;
    return ItemLength(name);
}

HRESULT CDdmAdpt_PasswordWithEncrypting::GetItemTextW(DEVMODEW*, DWORD, DdmItemId, std::u16string& text) {
    text.clear();  // never given out
    return S_OK;
}

HRESULT CDdmAdpt_PasswordWithEncrypting::SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id,
                                                      const std::u16string& text) {
    const char* feature = WriteOnlyFeature(id);
    if (!owner_ || !feature) return E_FAIL;
    // Reading gives an empty text, so a caller that writes back what it read would otherwise wipe
    // the stored password. The consequence is that a password cannot be cleared through this item.
    if (text.empty()) return S_OK;
    // Options are narrow strings, hence the conversion to UTF-8. The temporary string lives until
    // the end of the whole call, so its c_str() stays valid while the owner uses it.
    return SetOption(owner_, devmode, size, feature, WStringToUtf8(text).c_str());
}

// ---- Items every driver answers ----------------------------------------------------------------

namespace {
struct RequisiteItem {
    const char* feature;
    DdmItemId id;
    // The one fixed number given for the item, both as its current value and as its only listed
    // value. For "PaperSize", item 8, that is 9.
    int32_t answer;
};
constexpr RequisiteItem kRequisites[] = {{"ImageQuality", 271, 1}, {"PrintAsGray", 1318, 0}, {"OutputColor", 270, 1},
                                         {"PaperSize", 8, 9},      {"Margins", 383, 0},      {"BarcodeMode", 1355, 0}};

const RequisiteItem* FindRequisite(DdmItemId id) {
    for (const RequisiteItem& item : kRequisites) {
        if (item.id == id) return &item;
    }
    return nullptr;
}
}  // namespace

CDdmAdpt_RequisiteFeatures::CDdmAdpt_RequisiteFeatures(IDeviceModelMgr* owner) : CDdmAdapter(owner, kDdmKindOption, 2) {}

void CDdmAdpt_RequisiteFeatures::GetItemIds(std::list<DdmItemId>& ids) {
    // A feature that carries "*DdmMap:" is served by the generic adapter.
    for (const RequisiteItem& item : kRequisites) {
        std::vector<std::string> values;
        // Without an owner, or when the attribute cannot be read, the item is claimed here, so it
        // still gets an answer. A feature with at least one value is left out, which avoids
        // announcing the same id twice.
        if (!owner_ || FAILED(owner_->GetFeatureAttributeList(item.feature, kDdmMap, values)) || values.empty()) {
            ids.push_back(item.id);
        }
    }
}

HRESULT CDdmAdpt_RequisiteFeatures::GetItemNumber(DEVMODEW*, DWORD, DdmItemId id, int32_t* value) {
    const RequisiteItem* item = FindRequisite(id);
    // The answer comes from the table whatever the devmode holds. An id outside the table also
    // returns S_OK, but the value is then left untouched.
    if (item && value) *value = item->answer;
    return S_OK;
}

// Accepts and discards any value, so a caller writing these items sees success while the fixed
// answer stays the same.
HRESULT CDdmAdpt_RequisiteFeatures::SetItemNumber(DEVMODEW*, DWORD, DdmItemId, int32_t) { return S_OK; }

bool CDdmAdpt_RequisiteFeatures::EnumItemValues(DdmItemId id, std::list<int32_t>& values) {
    if (const RequisiteItem* item = FindRequisite(id)) values.push_back(item->answer);
    return true;
}

bool CDdmAdpt_RequisiteFeatures::HasItemIds() {
    // Builds the list anew on each call, asking the owner about every feature in the table. It is
    // false only when all of them carry their own "*DdmMap:" values, so that this adapter has
    // nothing to serve.
    std::list<DdmItemId> ids;
    GetItemIds(ids);
    return !ids.empty();
}

}  // namespace Kwpf
