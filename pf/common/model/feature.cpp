/*
 * Reads and changes one printer feature on behalf of a caller by passing the work to up to three
 * device models: plug-in, core and public. The public methods of the base class check arguments
 * and apply the customization lock, then hand over to an Impl method that the derived kinds
 * replace. Customization is read once, in the base constructor, and the later answers depend on
 * it. A plug-in feature may be mapped to a core feature; option names are then translated on the
 * way in and out, and the core holds the value. Option lists are cached in the feature as
 * pointers, not as copied texts.
 */
#include "model/feature.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/scramble.h"
#include "model/cstengine.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// Must stay an array and not become a pointer: sizeof(kNone) is used as the length of the answer,
// which is 5 here, four letters and the terminator.
const char kNone[] = "None";
const char kCustomizeFlag[] = "*CustomizeFlag:";
const char kCustomizedDefault[] = "*CustomizedDefault:";
const char kDefaultOption[] = "DefaultOption";
const char kNeedOptionUpdate[] = "NeedOptionUpdate";
const char kMacroPrefix[] = "@CM_";

// A null text equals nothing, so callers can pass attribute values and keywords without a check of
// their own.
bool Is(PCSTR text, const char* expected) { return text && std::strcmp(text, expected) == 0; }

// The 8-bit text of an attribute answer. Texts of type 5 end at their terminator (or the
// length); type 7 has no terminator. Other types are no text.
bool AttributeText(DWORD type, const BYTE* data, DWORD length, std::string& text) {
    if (!data) {
        return false;
    }
    const char* chars = reinterpret_cast<const char*>(data);
    if (type == kAttrAscii) {
        // The length is an upper bound for the terminator search: the four bytes "A4", 0, 0 give
        // "A4", and two bytes without a terminator give both characters.
        text.assign(chars, strnlen(chars, length));
        return true;
    }
    if (type == kAttrBinary) {
        text.assign(chars, length);
        return true;
    }
    return false;
}

bool Contains(const std::vector<std::string>& list, PCSTR option) {
    return option && std::find(list.begin(), list.end(), option) != list.end();
}

// Shared by the features of the process and not null after a call to the setter, so the code below
// calls it without a check.
ConstraintMacroEvaluator g_macroEvaluator = &EvaluateConstraintMacro;

// The texts a wide "unknown" answer of the plug-in model is made of.
bool IsUnknownWide(DWORD type, const BYTE* data, DWORD length) {
    // The array is 16 bytes, seven characters and the terminator at two bytes each. Because the
    // terminator takes part in the comparison, a longer text that merely starts with "unknown"
    // does not match, and neither does an answer shorter than 16 bytes.
    static const char16_t kUnknownText[] = u"unknown";
    if (type != kAttrUnicode || !data || length < sizeof(kUnknownText)) {
        return false;
    }
    return std::memcmp(data, kUnknownText, sizeof(kUnknownText)) == 0;
}

}  // namespace

// Null restores the built-in evaluator. A new evaluator counts for later evaluations; a list
// already held in a feature's optionCache_ was filtered by the old one and is not filtered again.
void SetConstraintMacroEvaluator(ConstraintMacroEvaluator evaluator) {
    g_macroEvaluator = evaluator ? evaluator : &EvaluateConstraintMacro;
}

ConstraintMacroEvaluator GetConstraintMacroEvaluator() { return g_macroEvaluator; }

// ---------------------------------------------------------------------------------------------
// CFeature

CFeature::CFeature(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name, DWORD modelKind,
                   bool needOptionUpdate)
    : container_(container),
      name_(name ? name : ""),
      modelKind_(modelKind),
      manager_(manager),
      needOptionUpdate_(needOptionUpdate ? 1 : 0),
      noneText_(kNone) {
    ReadCustomization();
}

CFeature::~CFeature() = default;

// Gives null when there is no container, so callers test the result before use.
CDeviceModel* CFeature::Model(DWORD kind) const { return container_ ? container_->GetModel(kind) : nullptr; }

void CFeature::ReadCustomization() {
    // Runs from the constructor, so these calls reach this class's own operations: the attributes
    // come from the model of the feature's kind, by feature name.
    DWORD type = 0;
    const BYTE* value = nullptr;
    DWORD length = 0;
    // No flags have been parsed at this point, so the question goes on to the manager and the
    // model. For a driver that is not customized the answer is "None", which is parsed like a text
    // from the model.
    if (FAILED(GetFeatureAttribute(kCustomizeFlag, &type, &value, &length))) {
        return;
    }
    std::string flagText;
    // An answer that is no text counts as "None", the same as a missing one.
    if (!AttributeText(type, value, length, flagText)) {
        flagText = kNone;
    }
    customize_.flagText = flagText;
    // From here on GetFeatureAttribute answers from customize_, so flagText has to be stored
    // before the flags are set.
    ParseCustomizeFlag(customize_.state, flagText);
    if (!(customize_.state.flags & kCustomizeFlagDefault)) {
        return;
    }

    // Passes the DefaultOption shortcut, since the keyword is a different one, and so reaches the
    // model even though the default flag is now set. Where the model has no customized default,
    // GetFeatureAttribute falls back to the model's own DefaultOption, and the feature is
    // customized to that.
    if (FAILED(GetFeatureAttribute(kCustomizedDefault, &type, &value, &length))) {
        return;
    }
    std::string text;
    if (!AttributeText(type, value, length, text)) {
        return;
    }
    customize_.defaultType = type;
    customize_.defaultLength = length;

    // A default marked "Encrypt" is stored scrambled and has to be turned back before it is
    // compared with or handed out as an option name. For the clear text "A4" the recorded length
    // becomes 3 with type kAttrAscii, which counts the terminator, and 2 with type kAttrBinary.
    const BYTE* security = nullptr;
    DWORD securityType = 0;
    DWORD securityLength = 0;
    std::string securityText;
    if (GetFeatureAttributeImpl("*Security:", &securityType, &security, &securityLength) == S_OK &&
        AttributeText(securityType, security, securityLength, securityText) && securityText == "Encrypt") {
        text = UnscrambleFromBase64(text);
        // The answer hands out the clear text, so its length must be that of the clear text.
        customize_.defaultLength = static_cast<DWORD>(text.size() + (type == kAttrAscii ? 1 : 0));
    }
    customize_.customizedDefault = text;
}

// A locked feature still accepts its customized default: locked to "A4", it refuses "Letter" and
// lets "A4" through to the models. A null option is refused while locked; without the lock nothing
// is refused here.
bool CFeature::RefusesOption(PCSTR option) const {
    return IsLocked() && (!option || customize_.customizedDefault != option);
}

// Fills the cache on the first call and hands out the cache's own array, so the caller must not
// free it. An empty cache means "not loaded", so a list that comes out empty is loaded again on
// the next call. Once filled, the cache answers whatever listFlags says.
HRESULT CFeature::GetOptionArray(PCSTR** options, DWORD* count, DWORD listFlags) {
    if (!options || !count) {
        return E_INVALIDARG;
    }
    if (optionCache_.empty()) {
        PCSTR* loaded = nullptr;
        DWORD loadedCount = 0;
        if (FAILED(LoadOptionList(&loaded, &loadedCount, listFlags)) ||
            FAILED(ResolveOptionListMacros(loaded, loadedCount, optionCache_))) {
            // Leaves no partial list behind, which the next call would take for a loaded one.
            optionCache_.clear();
            return E_FAIL;
        }
    }
    *options = optionCache_.empty() ? nullptr : optionCache_.data();
    *count = static_cast<DWORD>(optionCache_.size());
    return S_OK;
}

HRESULT CFeature::GetOptionValue(BYTE* buffer, DWORD* size) { return GetOptionValueImpl(buffer, size); }

HRESULT CFeature::GetOption(PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    // The models are asked even when the feature is locked, so a failed read stays a failure. The
    // customized default replaces the answer after a success, and then points into this feature's
    // own string.
    const HRESULT hr = GetOptionImpl(option);
    if (SUCCEEDED(hr) && IsLocked()) {
        *option = customize_.customizedDefault.c_str();
    }
    return hr;
}

HRESULT CFeature::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    if (!option) {
        return E_INVALIDARG;
    }
    const HRESULT hr = GetOptionFromDevmodeImpl(devmode, size, option);
    if (SUCCEEDED(hr) && IsLocked()) {
        *option = customize_.customizedDefault.c_str();
    }
    return hr;
}

// The lock is checked against the first pair, the one that belongs to this feature. A refusal is
// S_FALSE, which SUCCEEDED() accepts, so a caller that needs to know whether the option was set
// must compare with S_OK. On refusal written and result are left as they were.
HRESULT CFeature::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                             DWORD count, DWORD* written, DWORD* result) {
    if (!pairs || count == 0) {
        return E_INVALIDARG;
    }
    if (RefusesOption(pairs[0].pszOption)) {
        return S_FALSE;
    }
    return SetOptionsImpl(devmode, size, resolveConflicts, pairs, count, written, result);
}

HRESULT CFeature::ApplyOptionUpdate(const BYTE* data, DWORD size) {
    // Binary data cannot be compared with the customized default, so a locked feature refuses it
    // whatever it holds, and with a failure code instead of the S_FALSE of the option setters.
    if (IsLocked()) {
        return E_FAIL;
    }
    return ApplyOptionUpdateImpl(data, size);
}

HRESULT CFeature::SetOption(PCSTR option, DWORD* result) {
    if (!option) {
        return E_INVALIDARG;
    }
    if (RefusesOption(option)) {
        return S_FALSE;
    }
    return SetOptionImpl(option, result);
}

// Puts the customization in front of the model's answer, and the order of the cases matters.
// Values that come from customize_ point into this feature and are valid no longer than it is.
// Code that needs the model's own answer calls GetFeatureAttributeImpl instead.
HRESULT CFeature::GetFeatureAttribute(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) {
    if (!keyword || !value || !length) {
        return E_INVALIDARG;
    }
    DWORD localType = 0;
    if (!type) {
        type = &localType;
    }
    // A customized default hides the default of the description. "*FactoryDefault:" is not caught
    // here and is turned into DefaultOption further down, past this test, which is how it still
    // reaches the original value.
    if ((customize_.state.flags & kCustomizeFlagDefault) && Is(keyword, kDefaultOption)) {
        *type = customize_.defaultType;
        *value = reinterpret_cast<const BYTE*>(customize_.customizedDefault.c_str());
        *length = customize_.defaultLength;
        return S_OK;
    }
    const bool isCustomizeFlag = Is(keyword, kCustomizeFlag);
    if (isCustomizeFlag) {
        if (customize_.state.flags != 0) {
            *type = kAttrAscii;
            *value = reinterpret_cast<const BYTE*>(customize_.flagText.c_str());
            *length = static_cast<DWORD>(customize_.flagText.size() + 1);
            return S_OK;
        }
        // Without a customized driver the model is not asked at all, so a flag that happens to be
        // in the description has no effect.
        if (!manager_ || !manager_->IsCustomizedDriver()) {
            *type = kAttrAscii;
            *value = reinterpret_cast<const BYTE*>(noneText_);
            *length = sizeof(kNone);
            return S_OK;
        }
    }
    // The factory default is always the description's own default.
    const char* asked = Is(keyword, "*FactoryDefault:") ? kDefaultOption : keyword;
    HRESULT hr = GetFeatureAttributeImpl(asked, type, value, length);
    // A missing flag is reported as the text "None" with S_OK, so callers asking for the flag need
    // no separate case for it.
    if (FAILED(hr) && isCustomizeFlag) {
        *type = kAttrAscii;
        *value = reinterpret_cast<const BYTE*>(noneText_);
        *length = sizeof(kNone);
        return S_OK;
    }
    if (FAILED(hr) && Is(keyword, kCustomizedDefault)) {
        hr = GetFeatureAttributeImpl(kDefaultOption, type, value, length);
    }
    return hr;
}

// Fails because this class has no description node to read from; the plug-in feature, which has
// one, replaces it. The same goes for GetOptionEntry.
HRESULT CFeature::GetFeatureEntry(PCSTR, CDDAttribute&) { return E_FAIL; }

HRESULT CFeature::GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) {
    CDeviceModel* model = OwnModel();
    if (!model) {
        return E_FAIL;
    }
    return model->GetOptionAttribute(name_, option, keyword, type, value, length);
}

HRESULT CFeature::GetOptionEntry(PCSTR, PCSTR, CDDAttribute&) { return E_FAIL; }

DWORD CFeature::GetFeatureType() { return 0; }

DWORD CFeature::GetInputType() { return 11; }

PCSTR CFeature::GetName() { return name_; }

HRESULT CFeature::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) {
    // Answered from the feature's own byte and not from a model, so it works without any model.
    if (Is(keyword, kNeedOptionUpdate)) {
        return GetNeedOptionUpdate(type, value, length);
    }
    CDeviceModel* model = OwnModel();
    if (!model) {
        return E_FAIL;
    }
    return model->GetFeatureAttribute(name_, keyword, type, value, length);
}

HRESULT CFeature::GetOptionValueImpl(BYTE*, DWORD*) { return E_FAIL; }

// Asks the models in a fixed order, plug-in, core, public, and stops at the first S_OK. S_FALSE
// does not stop the search. Without an S_OK the result is that of the last model present, and
// E_FAIL if there is none. The DEVMODE read and the two setters below follow the same rule.
HRESULT CFeature::GetOptionImpl(PCSTR* option) {
    HRESULT hr = E_FAIL;
    for (DWORD kind : {kModelPlugIn, kModelCore, kModelPublic}) {
        if (CDeviceModel* model = Model(kind)) {
            hr = model->GetOption(name_, option);
            if (hr == S_OK) {
                break;
            }
        }
    }
    return hr;
}

HRESULT CFeature::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    HRESULT hr = E_FAIL;
    for (DWORD kind : {kModelPlugIn, kModelCore, kModelPublic}) {
        if (CDeviceModel* model = Model(kind)) {
            hr = model->GetOptionFromDevmode(devmode, size, name_, option);
            if (hr == S_OK) {
                break;
            }
        }
    }
    return hr;
}

HRESULT CFeature::SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                 const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* result) {
    HRESULT hr = E_FAIL;
    for (DWORD kind : {kModelPlugIn, kModelCore, kModelPublic}) {
        if (CDeviceModel* model = Model(kind)) {
            hr = model->SetOptions(devmode, size, resolveConflicts, pairs, count, written, result);
            if (hr == S_OK) {
                break;
            }
        }
    }
    return hr;
}

HRESULT CFeature::ApplyOptionUpdateImpl(const BYTE*, DWORD) { return E_FAIL; }

HRESULT CFeature::SetOptionImpl(PCSTR option, DWORD* result) {
    const PRINT_FEATURE_OPTION pair = {name_, option};
    HRESULT hr = E_FAIL;
    for (DWORD kind : {kModelPlugIn, kModelCore, kModelPublic}) {
        if (CDeviceModel* model = Model(kind)) {
            hr = model->SetOption(&pair, result);
            if (hr == S_OK) {
                break;
            }
        }
    }
    return hr;
}

// The answer is a pointer to a one-byte member, so it stays valid as long as the feature. The type
// is optional, the other two are not.
HRESULT CFeature::GetNeedOptionUpdate(DWORD* type, const BYTE** value, DWORD* length) {
    if (!value || !length) {
        return E_INVALIDARG;
    }
    if (type) {
        *type = kAttrBool;
    }
    *value = &needOptionUpdate_;
    *length = 1;
    return S_OK;
}

// Goes straight to the Impl method and so sees the description without the customization. The
// value comes back without type and length, so a caller that compares it as text relies on a
// terminator. It is written on failure too, and is null then unless the model set it.
HRESULT CFeature::HasFeatureAttribute(PCSTR keyword, const BYTE** value) {
    DWORD type = 0;
    DWORD length = 0;
    const BYTE* data = nullptr;
    const HRESULT hr = GetFeatureAttributeImpl(keyword, &type, &data, &length);
    if (value) {
        *value = data;
    }
    return hr;
}

HRESULT CFeature::LoadOptionList(PCSTR** options, DWORD* count, DWORD) {
    CDeviceModel* model = OwnModel();
    if (!model) {
        return E_FAIL;
    }
    return model->EnumOptions(name_, options, count);
}

// Filters the given list in place by the macro "@CM_" plus the name. If the evaluator reports no
// such macro, the list stays whole and the call still succeeds. A null entry is dropped when the
// macro exists, because Contains rejects null.
HRESULT CFeature::ResolveOptionMacro(PCSTR name, std::vector<PCSTR>& options) {
    std::vector<std::string> allowed;
    const std::string macro = std::string(kMacroPrefix) + (name ? name : "");
    if (!g_macroEvaluator(manager_ ? manager_->GetDeviceDescription() : nullptr, manager_, macro, std::string(),
                          allowed)) {
        return S_OK;
    }
    options.erase(std::remove_if(options.begin(), options.end(),
                                 [&allowed](PCSTR option) { return !Contains(allowed, option); }),
                  options.end());
    return S_OK;
}

// Copies into result the options that the feature's macro allows, in the order of the input. With
// A4, A3, Letter and a macro that yields Letter, A4, the result is A4, Letter. A missing macro
// lets everything through, while a macro that exists but yields nothing gives an empty list; both
// return S_OK.
HRESULT CFeature::ResolveOptionListMacros(PCSTR* options, DWORD count, std::vector<PCSTR>& result) {
    result.clear();
    if (count && !options) {
        return E_FAIL;
    }
    std::vector<std::string> allowed;
    const std::string macro = std::string(kMacroPrefix) + name_;
    const bool exists = g_macroEvaluator(manager_ ? manager_->GetDeviceDescription() : nullptr, manager_, macro,
                                         std::string(), allowed);
    for (DWORD i = 0; i < count; ++i) {
        if (!exists || Contains(allowed, options[i])) {
            result.push_back(options[i]);
        }
    }
    return S_OK;
}

// Reads the field mask from the public model as decimal text. One common bit is enough: the text
// "3" with bits 2 gives 3 & 2 = 2, so true. A text that does not begin with a number converts to 0
// and gives false.
bool CFeature::IsDevmodeFieldSet(const DEVMODEW* devmode, DWORD size, DWORD bits) {
    CDeviceModel* view = Model(kModelPublic);
    PCSTR text = nullptr;
    if (!view || view->GetOptionFromDevmode(devmode, size, "DMFields", &text) != S_OK || !text) {
        return false;
    }
    return (std::strtoul(text, nullptr, 10) & bits) != 0;
}

// ---------------------------------------------------------------------------------------------
// CFeature_PlugIn

CFeature_PlugIn::CFeature_PlugIn(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name,
                                 const DXDNODE* node, bool needOptionUpdate)
    : CFeature(manager, container, name, kModelPlugIn, needOptionUpdate) {
    // Has to come before the lookups below, which identify the feature to the plug-in model by
    // node_. The base constructor has already run by now and read the customization by name,
    // without the node.
    if (node) {
        node_ = *node;
    }
    CDeviceModel* plugIn = Model(kModelPlugIn);
    DWORD type = 0;
    const BYTE* value = nullptr;
    DWORD length = 0;
    if (container && node && container->TakeMapName(node_.index, coreName_)) {
        // The manager read the node's map entry just before making this feature.
    } else if (plugIn && plugIn->GetNodeAttribute(&node_, MapKeyword(), &type, &value, &length) == S_OK) {
        AttributeText(type, value, length, coreName_);
    }
    if (!coreName_.empty()) {
        BuildOptionKeywordMap(container);
    }
}

CFeature_PlugIn::~CFeature_PlugIn() = default;

// The two description formats use different keywords for the core name. Without a container the
// PPD one is used.
PCSTR CFeature_PlugIn::MapKeyword() const {
    return Container() && Container()->IsGpd() ? "*GPDKeywordMap:" : "*PPDKeywordMap:";
}

HRESULT CFeature_PlugIn::GetFeatureEntry(PCSTR keyword, CDDAttribute& view) {
    CDeviceModel* plugIn = Model(kModelPlugIn);
    if (!plugIn) {
        return E_FAIL;
    }
    return plugIn->GetNodeKeywordValue(&node_, keyword, view);
}

HRESULT CFeature_PlugIn::GetOptionAttribute(PCSTR option, PCSTR keyword, DWORD* type, const BYTE** value,
                                            DWORD* length) {
    CDeviceModel* plugIn = Model(kModelPlugIn);
    if (!plugIn) {
        return E_FAIL;
    }
    // The plug-in's node has priority. If it lacks the attribute and the feature is mapped, the
    // core is asked under its own feature and option names; an option without a translation is
    // passed on unchanged.
    const HRESULT hr = plugIn->GetNodeOptionAttribute(&node_, option, keyword, type, value, length);
    if (hr == S_OK || !IsMapped()) {
        return hr;
    }
    CDeviceModel* core = Model(kModelCore);
    if (!core) {
        return hr;
    }
    PCSTR coreOption = option;
    MapOptionToCore(option, &coreOption);
    return core->GetOptionAttribute(coreName_.c_str(), coreOption, keyword, type, value, length);
}

HRESULT CFeature_PlugIn::GetOptionEntry(PCSTR option, PCSTR keyword, CDDAttribute& view) {
    CDeviceModel* plugIn = Model(kModelPlugIn);
    if (!plugIn) {
        return E_FAIL;
    }
    return plugIn->GetOptionKeywordValue(&node_, option, keyword, view);
}

// Gives 2 for the exact text "PRINTER_PROPERTY" and 1 for other texts and for a missing entry.
DWORD CFeature_PlugIn::GetFeatureType() {
    const BYTE* value = nullptr;
    if (HasFeatureAttribute("*Featuretype:", &value) == S_OK && Is(reinterpret_cast<PCSTR>(value), "PRINTER_PROPERTY")) {
        return 2;
    }
    return 1;
}

// "*InputType:" decides if it is there: Integer gives 2, Text gives 7, another text 6. Without it,
// the mere presence of "*Action:" gives 8, whatever its value, and 6 is the result if both are
// missing.
DWORD CFeature_PlugIn::GetInputType() {
    const BYTE* value = nullptr;
    if (HasFeatureAttribute("*InputType:", &value) == S_OK && value) {
        const PCSTR text = reinterpret_cast<PCSTR>(value);
        if (Is(text, "Integer")) {
            return 2;
        }
        if (Is(text, "Text")) {
            return 7;
        }
        return 6;
    }
    return HasFeatureAttribute("*Action:", &value) == S_OK ? 8 : 6;
}

HRESULT CFeature_PlugIn::GetFeatureAttributeImpl(PCSTR keyword, DWORD* type, const BYTE** value, DWORD* length) {
    if (Is(keyword, kNeedOptionUpdate)) {
        return GetNeedOptionUpdate(type, value, length);
    }
    CDeviceModel* plugIn = Model(kModelPlugIn);
    if (!plugIn) {
        return E_FAIL;
    }
    // The check for an unknown name below reads the type, so it needs a place even if the caller
    // does not want it.
    DWORD localType = 0;
    if (!type) {
        type = &localType;
    }
    const HRESULT hr = plugIn->GetNodeAttribute(&node_, keyword, type, value, length);
    // A mapped feature without a name of its own shows the core feature's name.
    if (hr == S_OK && IsMapped() && Is(keyword, "DisplayName") && IsUnknownWide(*type, *value, *length)) {
        // If the core has no name either, the plug-in's "unknown" answer is kept and the call
        // still succeeds.
        if (CDeviceModel* core = Model(kModelCore)) {
            DWORD coreType = 0;
            const BYTE* coreValue = nullptr;
            DWORD coreLength = 0;
            if (core->GetFeatureAttribute(coreName_.c_str(), keyword, &coreType, &coreValue, &coreLength) == S_OK &&
                coreValue) {
                *type = coreType;
                *value = coreValue;
                *length = coreLength;
            }
        }
    }
    return hr;
}

// Binary settings are kept by the plug-in model under the feature's own name, for mapped features
// too; the core is not involved. ApplyOptionUpdateImpl writes to the same place.
HRESULT CFeature_PlugIn::GetOptionValueImpl(BYTE* buffer, DWORD* size) {
    CDeviceModel* plugIn = Model(kModelPlugIn);
    if (!plugIn) {
        return E_FAIL;
    }
    return plugIn->GetBinarySetting(GetName(), buffer, size);
}

HRESULT CFeature_PlugIn::ApplyOptionUpdateImpl(const BYTE* data, DWORD size) {
    CDeviceModel* plugIn = Model(kModelPlugIn);
    if (!plugIn) {
        return E_FAIL;
    }
    return plugIn->SetBinarySetting(GetName(), data, size);
}

// Moves a value left in the plug-in's entry over to the core and sets the entry back to its
// default. With "Tray2" stored and "Auto" as default, the core gets the translation of "Tray2" and
// the entry becomes "Auto"; the next call finds the default and returns early, so a later choice
// in the core is not overwritten. A null devmode means the models' current settings.
void CFeature_PlugIn::TakeOverStoredOption(DEVMODEW* devmode, DWORD size) {
    // Only the paper source was the plug-in's own before the core kept it (the PostScript core's
    // input slot, the Unidrv core's input bin); the entries of the features the core always kept
    // may hold pre-configured values the core never took, and stay as they are.
    if (!Is(GetName(), "InputSlot")) {
        return;
    }
    CDeviceModel* plugIn = Model(kModelPlugIn);
    CDeviceModel* core = Model(kModelCore);
    if (!plugIn || !core || !Container()) {
        return;
    }
    PCSTR stored = nullptr;
    const HRESULT read = devmode ? plugIn->GetOptionFromDevmode(devmode, size, GetName(), &stored)
                                 : plugIn->GetOption(GetName(), &stored);
    DWORD type = 0;
    const BYTE* value = nullptr;
    DWORD length = 0;
    std::string fallback;
    // An entry that is missing, empty or equal to the default holds nothing to move. Without a
    // readable default the entry could not be reset afterwards, so nothing is moved then either.
    if (read != S_OK || !stored || !*stored ||
        plugIn->GetNodeAttribute(&node_, "DefaultOption", &type, &value, &length) != S_OK ||
        !AttributeText(type, value, length, fallback) || fallback == stored) {
        return;
    }
    PCSTR coreOption = stored;
    MapOptionToCore(stored, &coreOption);
    const PRINT_FEATURE_OPTION corePair = {coreName_.c_str(), coreOption};
    const PRINT_FEATURE_OPTION entryPair = {GetName(), fallback.c_str()};
    DWORD written = 0;
    DWORD result = 0;
    if (devmode) {
        // The entry is reset after the core has accepted the value. If the core refuses, the entry
        // keeps it and the next read tries again.
        if (core->SetOptions(devmode, size, FALSE, &corePair, 1, &written, &result) == S_OK) {
            plugIn->SetOptions(devmode, size, FALSE, &entryPair, 1, &written, &result);
        }
    } else if (core->SetOption(&corePair, &result) == S_OK) {
        plugIn->SetOption(&entryPair, &result);
    }
}

// For a mapped feature the core is the one source; the plug-in and public models are not tried if
// it fails. The take-over has to run before the read, so that a value just moved is the one
// returned.
HRESULT CFeature_PlugIn::GetOptionImpl(PCSTR* option) {
    if (!IsMapped()) {
        return CFeature::GetOptionImpl(option);
    }
    CDeviceModel* core = Model(kModelCore);
    if (!core) {
        return E_FAIL;
    }
    TakeOverStoredOption(nullptr, 0);
    PCSTR coreOption = nullptr;
    const HRESULT hr = core->GetOption(coreName_.c_str(), &coreOption);
    if (SUCCEEDED(hr)) {
        *option = MapOptionFromCore(coreOption);
    }
    return hr;
}

// Works like GetOptionImpl, but on the given DEVMODE. With a null devmode the take-over is
// skipped, since it would then change the models' current settings.
HRESULT CFeature_PlugIn::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD size, PCSTR* option) {
    if (!IsMapped()) {
        return CFeature::GetOptionFromDevmodeImpl(devmode, size, option);
    }
    CDeviceModel* core = Model(kModelCore);
    if (!core) {
        return E_FAIL;
    }
    // The repair is written into the DEVMODE that was read.
    if (devmode) TakeOverStoredOption(const_cast<DEVMODEW*>(devmode), size);
    PCSTR coreOption = nullptr;
    const HRESULT hr = core->GetOptionFromDevmode(devmode, size, coreName_.c_str(), &coreOption);
    if (SUCCEEDED(hr)) {
        *option = MapOptionFromCore(coreOption);
    }
    return hr;
}

// The core gets the translated pair first. The fallback for a GPD description tries the models
// again under the feature's own name and with the untranslated option.
HRESULT CFeature_PlugIn::SetOptionImpl(PCSTR option, DWORD* result) {
    if (!IsMapped()) {
        return CFeature::SetOptionImpl(option, result);
    }
    HRESULT hr = E_FAIL;
    if (CDeviceModel* core = Model(kModelCore)) {
        PCSTR coreOption = option;
        MapOptionToCore(option, &coreOption);
        const PRINT_FEATURE_OPTION pair = {coreName_.c_str(), coreOption};
        hr = core->SetOption(&pair, result);
    }
    // A PostScript core keeps the value itself; a Unidrv core that refuses it leaves it to the
    // plug-in stores.
    if (!Container() || !Container()->IsGpd() || hr == S_OK) {
        return hr;
    }
    return CFeature::SetOptionImpl(option, result);
}

HRESULT CFeature_PlugIn::SetOptionsImpl(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        DWORD* result) {
    if (!IsMapped()) {
        return CFeature::SetOptionsImpl(devmode, size, resolveConflicts, pairs, count, written, result);
    }
    HRESULT hr = E_FAIL;
    if (CDeviceModel* core = Model(kModelCore)) {
        // Relies on SetOptions having rejected a null or empty pair list.
        PCSTR coreOption = pairs[0].pszOption;
        MapOptionToCore(pairs[0].pszOption, &coreOption);
        // Only the first pair belongs to this feature; the core gets that one pair alone.
        const PRINT_FEATURE_OPTION pair = {coreName_.c_str(), coreOption};
        hr = core->SetOptions(devmode, size, resolveConflicts, &pair, 1, written, result);
    }
    if (!Container() || !Container()->IsGpd() || hr == S_OK) {
        return hr;
    }
    // The fallback passes on the full, untranslated list of pairs, not just the first one.
    return CFeature::SetOptionsImpl(devmode, size, resolveConflicts, pairs, count, written, result);
}

HRESULT CFeature_PlugIn::LoadOptionList(PCSTR** options, DWORD* count, DWORD) {
    return IsMapped() ? LoadMappedOptionList(options, count) : LoadNodeOptionList(options, count);
}

// Sets the output to the option itself before searching, so callers can use it without looking at
// the result. True means that a translation was found; the output then points into keywordMap_ and
// is valid as long as that map is.
bool CFeature_PlugIn::MapOptionToCore(PCSTR option, PCSTR* core) {
    if (core) {
        *core = option;
    }
    if (keywordMap_.empty() || !option) {
        return false;
    }
    const auto found = keywordMap_.find(option);
    if (found == keywordMap_.end()) {
        return false;
    }
    if (core) {
        *core = found->second.c_str();
    }
    return true;
}

// Searches by value, as the map is keyed by the plug-in's names. If two options share a core name,
// the first in map order is returned. A core option without an entry comes back as it is, and null
// stays null.
PCSTR CFeature_PlugIn::MapOptionFromCore(PCSTR core) const {
    if (!core) {
        return core;
    }
    for (const auto& entry : keywordMap_) {
        if (entry.second == core) {
            return entry.first.c_str();
        }
    }
    return core;
}

PCSTR CFeature_PlugIn::GetCoreFeatureName() { return coreName_.c_str(); }

// Collects the core name of each option that has one in its description. Options without the
// keyword get no entry, and the two mapping functions pass them through under the same name. The
// texts are copied, so the map does not depend on the model's list.
void CFeature_PlugIn::BuildOptionKeywordMap(CDeviceModelContainer* container) {
    CDeviceModel* plugIn = container ? container->GetModel(kModelPlugIn) : nullptr;
    if (!plugIn) {
        return;
    }
    PCSTR* options = nullptr;
    DWORD count = 0;
    if (FAILED(plugIn->EnumOptionsOfNode(&node_, &options, &count)) || !options) {
        return;
    }
    const PCSTR keyword = container->IsGpd() ? "*GPDKeywordMap:" : "*PPDKeywordMap:";
    for (DWORD i = 0; i < count; ++i) {
        DWORD type = 0;
        const BYTE* value = nullptr;
        DWORD length = 0;
        std::string core;
        if (options[i] && plugIn->GetNodeOptionAttribute(&node_, options[i], keyword, &type, &value, &length) == S_OK &&
            AttributeText(type, value, length, core)) {
            keywordMap_.emplace(options[i], core);
        }
    }
}

HRESULT CFeature_PlugIn::LoadNodeOptionList(PCSTR** options, DWORD* count) {
    if (!options || !count) {
        return E_INVALIDARG;
    }
    // An empty list counts as not loaded, so a node without options is asked again on each call.
    if (ownOptions_.empty()) {
        CDeviceModel* plugIn = Model(kModelPlugIn);
        if (!plugIn) {
            return E_FAIL;
        }
        PCSTR* list = nullptr;
        DWORD listCount = 0;
        const HRESULT hr = plugIn->EnumOptionsOfNode(&node_, &list, &listCount);
        if (FAILED(hr)) {
            return E_FAIL;
        }
        if (list) {
            ownOptions_.assign(list, list + listCount);
        }
    }
    *options = ownOptions_.empty() ? nullptr : ownOptions_.data();
    *count = static_cast<DWORD>(ownOptions_.size());
    return S_OK;
}

// Offers the plug-in's options that the core currently lists as well, in the plug-in's order and
// under its names. With Auto, Tray1 and Tray3 in the plug-in, Tray1 mapped to Upper, Tray3 to
// Lower, and a core list of Auto and Upper, the result is Auto and Tray1.
HRESULT CFeature_PlugIn::LoadMappedOptionList(PCSTR** options, DWORD* count) {
    if (!options || !count) {
        return E_INVALIDARG;
    }
    if (ownOptions_.empty()) {
        CDeviceModel* plugIn = Model(kModelPlugIn);
        CDeviceModel* core = Model(kModelCore);
        if (!plugIn || !core) {
            return E_FAIL;
        }
        PCSTR* coreList = nullptr;
        DWORD coreCount = 0;
        if (FAILED(core->EnumOptions(coreName_.c_str(), &coreList, &coreCount))) {
            return E_FAIL;
        }
        // Keeps the copy and the search below from walking a null list by its count.
        if (!coreList) {
            coreCount = 0;
        }
        PCSTR* ownList = nullptr;
        DWORD ownCount = 0;
        if (FAILED(plugIn->EnumOptionsOfNode(&node_, &ownList, &ownCount)) || !ownList || ownCount == 0) {
            // A node without options of its own takes the core's list as it is, under the core's
            // names.
            ownOptions_.assign(coreList, coreList + coreCount);
        } else {
            const PCSTR keyword = MapKeyword();
            for (DWORD i = 0; i < ownCount; ++i) {
                // Starts with the option's own name, which stays in place if there is no map entry
                // or the entry is no text.
                std::string coreOption = ownList[i] ? ownList[i] : "";
                DWORD type = 0;
                const BYTE* value = nullptr;
                DWORD length = 0;
                if (GetOptionAttribute(ownList[i], keyword, &type, &value, &length) == S_OK) {
                    AttributeText(type, value, length, coreOption);
                }
                for (DWORD j = 0; j < coreCount; ++j) {
                    if (coreList[j] && coreOption == coreList[j]) {
                        ownOptions_.push_back(ownList[i]);
                        // Stops at the first match, so a name the core lists twice does not add
                        // the option twice.
                        break;
                    }
                }
            }
        }
    }
    *options = ownOptions_.empty() ? nullptr : ownOptions_.data();
    *count = static_cast<DWORD>(ownOptions_.size());
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// CFeature_GpdPpd

CFeature_GpdPpd::CFeature_GpdPpd(IDeviceModelMgr* manager, CDeviceModelContainer* container, PCSTR name)
    : CFeature(manager, container, name, kModelCore, false) {}

DWORD CFeature_GpdPpd::GetFeatureType() {
    CDeviceModel* core = Model(kModelCore);
    DWORD type = 0;
    const BYTE* value = nullptr;
    DWORD length = 0;
    std::string text;
    // A feature in the InstallableOptions group gives 2, the same value a plug-in feature marked
    // as a printer property gives. A missing core model, group or text leads to 1.
    if (core && core->GetFeatureAttribute(GetName(), "OpenGroupType", &type, &value, &length) == S_OK &&
        AttributeText(type, value, length, text) && text == "InstallableOptions") {
        return 2;
    }
    return 1;
}

DWORD CFeature_GpdPpd::GetInputType() { return 6; }

}  // namespace Kwpf
