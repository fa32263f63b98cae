// The data manager's forwards, the PostScript memory redirect and the bitmap lists. The option
// changes through the constraint engine are defined with the engine (constraints/datamgr_change.cpp).
#include "model/datamgr.h"

#include <cstring>

#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "model/cstengine.h"

namespace Kwpf {

namespace {

// The model names this setting "UsedPSMemory", while the driver core knows it as "%PSMemory". The
// setters compare against the first name and SetPSMemory sends the second, so the two literals are
// not interchangeable.
constexpr char kPSMemoryFeature[] = "UsedPSMemory";
constexpr char kPSMemoryKeyword[] = "%PSMemory";
// Size of the stack buffer in SetPSMemory. With the value starting at 10 and two bytes kept for
// the ending NULs, 64 - 10 - 2 leaves room for 52 characters.
constexpr size_t kPSMemoryBufferSize = 64;
// Written as a literal, not derived from the keyword: its nine characters fill bytes 0 to 8, the
// NUL is byte 9, and the value starts at byte 10. A keyword of another length needs this number
// changed with it, and also the 12 in SetPSMemory's length.
constexpr size_t kPSMemoryValueOffset = 10;  // after "%PSMemory" and its NUL
// The value and the two NULs that end the list must fit behind the keyword.
constexpr size_t kPSMemoryMaxValue = kPSMemoryBufferSize - kPSMemoryValueOffset - 2;

// The match is exact and case-sensitive. A null name counts as no match, so the callers pass it on
// to the device model manager instead of comparing it here.
bool IsPSMemory(PCSTR feature) { return feature && std::strcmp(feature, kPSMemoryFeature) == 0; }

}  // namespace

// The four service setters only store the pointer. A pointer set before is dropped without being
// released, and null is accepted, which leaves that service unavailable until the next call.
void CDataMgr::SetDeviceModelMgr(IDeviceModelMgr* manager) { manager_ = manager; }
void CDataMgr::SetLayoutHandler(ILayoutHandler* handler) { layoutHandler_ = handler; }
void CDataMgr::SetCstHandler(ICstHandler* handler) { cstHandler_ = handler; }
void CDataMgr::SetResourceHandler(CResourceHandler* handler) { resourceHandler_ = handler; }
// Nothing is kept here: the helper goes to whichever device model manager is bound at this moment.
// SetDeviceModelMgr therefore has to come first, and the same holds for the other setters that
// forward.
void CDataMgr::SetCoreHelperPS(IPrintCoreHelperPS* helper) { GetDeviceModelMgr()->SetCoreHelperPS(helper); }

// Both values are stored as a pair, because SetPSMemory hands the object back to this same
// interface. No reference is added to the interface, so whoever binds it must keep it alive.
void CDataMgr::SetCoreUI(IPrintCoreUI2* coreUI, POEMUIOBJ uiObject) {
    coreUI_ = coreUI;
    uiObject_ = uiObject;
}

void CDataMgr::SetCoreHelperUni(IPrintCoreHelperUni* helper) { GetDeviceModelMgr()->SetCoreHelperUni(helper); }
void CDataMgr::SetDeviceDescription(CDeviceDescription_PlugIn* description) {
    GetDeviceModelMgr()->SetDeviceDescription(description);
}
void CDataMgr::SetPublicDevmode(DEVMODEW* devmode) { GetDeviceModelMgr()->SetPublicDevmode(devmode); }
void CDataMgr::SetOemDevmode(void* privatePart) { GetDeviceModelMgr()->SetOemDevmode(privatePart); }

// The four option getters have no special case for "UsedPSMemory": reads come from the manager,
// although string writes of that feature go to the driver core.
HRESULT CDataMgr::GetOptionValue(const std::string& feature, BYTE* buffer, DWORD* size) {
    return GetDeviceModelMgr()->GetOptionValue(feature, buffer, size);
}
HRESULT CDataMgr::GetOptionW(const std::string& feature, std::u16string& option) {
    return GetDeviceModelMgr()->GetOptionW(feature, option);
}
HRESULT CDataMgr::GetOptionInt(const std::string& feature, int& value) {
    return GetDeviceModelMgr()->GetOptionInt(feature, value);
}
HRESULT CDataMgr::GetOptionString(const std::string& feature, std::string& option) {
    return GetDeviceModelMgr()->GetOptionString(feature, option);
}
HRESULT CDataMgr::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR* option) {
    return GetDeviceModelMgr()->GetOptionFromDevmode(devmode, size, feature, option);
}

// Sets a batch of pairs, or only the PostScript memory when that is the first pair. A memory pair
// in a later position is not noticed here and travels to the manager with the rest of the array.
HRESULT CDataMgr::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts, const PRINT_FEATURE_OPTION* pairs,
                             DWORD count, DWORD* written, DWORD* result) {
    // Only the first pair decides: the PostScript memory belongs to the driver core, and the
    // pairs behind it are not set.
    if (pairs && count > 0 && IsPSMemory(pairs[0].pszFeature)) {
        // In this branch the devmode, its size and the conflict switch are ignored, since the core
        // works on its own object. A null option becomes an empty value rather than a null
        // std::string source.
        HRESULT hr = SetPSMemory(pairs[0].pszOption ? pairs[0].pszOption : "", result);
        // At most one pair is reported, whatever the count: three pairs headed by the memory give
        // 1 on success and 0 on failure.
        if (written) *written = SUCCEEDED(hr) ? 1 : 0;
        return hr;
    }
    return GetDeviceModelMgr()->SetOptions(devmode, size, resolveConflicts, pairs, count, written, result);
}

// This setter and the two after it have no memory check, so "UsedPSMemory" given as raw bytes,
// wide text or a number goes to the manager like any other feature.
HRESULT CDataMgr::ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) {
    return GetDeviceModelMgr()->ApplyOptionUpdate(feature, data, size);
}
HRESULT CDataMgr::SetOptionW(const std::string& feature, const std::u16string& option) {
    return GetDeviceModelMgr()->SetOptionW(feature, option);
}
HRESULT CDataMgr::SetOptionInt(const std::string& feature, int value) {
    return GetDeviceModelMgr()->SetOptionInt(feature, value);
}

// The string form has no result parameter, so for the PostScript memory the core's result word
// lands in a local variable and is dropped; the caller gets just the HRESULT.
HRESULT CDataMgr::SetOptionString(const std::string& feature, const std::string& option) {
    if (feature == kPSMemoryFeature) {
        DWORD scratch = 0;
        return SetPSMemory(option, &scratch);
    }
    return GetDeviceModelMgr()->SetOptionString(feature, option);
}

// The pair is tested before its members are read, so a null pair is forwarded to the manager and
// gets its answer there.
HRESULT CDataMgr::SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result) {
    if (pair && IsPSMemory(pair->pszFeature)) return SetPSMemory(pair->pszOption ? pair->pszOption : "", result);
    return GetDeviceModelMgr()->SetOptionPair(pair, result);
}

// Takes the same redirect as SetOptionPair, with feature and option as separate arguments. The
// test on the feature name comes first, so a null option is replaced only for the PostScript
// memory; for other features it reaches the manager as null.
HRESULT CDataMgr::SetOption(PCSTR feature, PCSTR option, DWORD* result) {
    if (IsPSMemory(feature)) return SetPSMemory(option ? option : "", result);
    return GetDeviceModelMgr()->SetOption(feature, option, result);
}

HRESULT CDataMgr::EnumFeatures(std::vector<std::string>& features) { return GetDeviceModelMgr()->EnumFeatures(features); }
HRESULT CDataMgr::EnumFeaturesList(std::list<std::string>& features) {
    return GetDeviceModelMgr()->EnumFeaturesList(features);
}
HRESULT CDataMgr::GetFeatureArray(PCSTR** features, DWORD* count) {
    return GetDeviceModelMgr()->GetFeatureArray(features, count);
}
HRESULT CDataMgr::EnumOptions(const std::string& feature, std::vector<std::string>& options, DWORD listFlags) {
    return GetDeviceModelMgr()->EnumOptions(feature, options, listFlags);
}
HRESULT CDataMgr::EnumOptionsList(const std::string& feature, std::list<std::string>& options, DWORD listFlags) {
    return GetDeviceModelMgr()->EnumOptionsList(feature, options, listFlags);
}
HRESULT CDataMgr::GetGlobalAttributeString(const std::string& attribute, std::string& value) {
    return GetDeviceModelMgr()->GetGlobalAttributeString(attribute, value);
}
HRESULT CDataMgr::GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) {
    return GetDeviceModelMgr()->GetGlobalAttribute(attribute, type, data, size);
}
HRESULT CDataMgr::GetGlobalNode(PCSTR keyword, CDDAttribute& view) {
    return GetDeviceModelMgr()->GetGlobalNode(keyword, view);
}

// Bitmap attributes take a detour that yields exactly two appended texts; other attributes come
// back as the manager delivers them. The comparison includes the star and the colon, so "Bitmap"
// without them is an ordinary attribute.
HRESULT CDataMgr::GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                          std::vector<std::string>& values) {
    if (attribute == "*Bitmap:" || attribute == "*Bitmap2:") return GetFeatureBitmapList(feature, attribute, values);
    return GetDeviceModelMgr()->GetFeatureAttributeList(feature, attribute, values);
}

// The raw form has no bitmap detour: a "*Bitmap:" value read here has no macro replaced. Callers
// that need the finished texts use GetFeatureAttributeList.
HRESULT CDataMgr::GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) {
    return GetDeviceModelMgr()->GetFeatureAttribute(feature, attribute, type, data, size);
}

// As for features, but "*Icon:" is also treated as a bitmap value here; asked of a feature, it is
// forwarded like any plain attribute.
HRESULT CDataMgr::GetOptionAttributeList(const std::string& feature, const std::string& option,
                                         const std::string& attribute, std::vector<std::string>& values) {
    if (attribute == "*Bitmap:" || attribute == "*Bitmap2:" || attribute == "*Icon:")
        return GetOptionBitmapList(feature, option, attribute, values);
    return GetDeviceModelMgr()->GetOptionAttributeList(feature, option, attribute, values);
}

HRESULT CDataMgr::GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                                     DWORD* size) {
    return GetDeviceModelMgr()->GetOptionAttribute(feature, option, attribute, type, data, size);
}

DWORD CDataMgr::GetFeatureTypeOf(const std::string& feature) { return GetDeviceModelMgr()->GetFeatureTypeOf(feature); }
DWORD CDataMgr::GetFeatureType(PCSTR feature) { return GetDeviceModelMgr()->GetFeatureType(feature); }
DWORD CDataMgr::GetFeatureInputTypeOf(const std::string& feature) {
    return GetDeviceModelMgr()->GetFeatureInputTypeOf(feature);
}
DWORD CDataMgr::GetFeatureInputType(PCSTR feature) { return GetDeviceModelMgr()->GetFeatureInputType(feature); }
DWORD CDataMgr::GetOptionIndexOf(const std::string& feature, const std::string& option) {
    return GetDeviceModelMgr()->GetOptionIndexOf(feature, option);
}
DWORD CDataMgr::GetOptionIndex(PCSTR feature, PCSTR option) { return GetDeviceModelMgr()->GetOptionIndex(feature, option); }
bool CDataMgr::GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) {
    return GetDeviceModelMgr()->GetFeatureDisplayNameW(feature, name);
}
HRESULT CDataMgr::GetFeatureDisplayName(PCSTR feature, PCWSTR* name) {
    return GetDeviceModelMgr()->GetFeatureDisplayName(feature, name);
}
bool CDataMgr::GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) {
    return GetDeviceModelMgr()->GetOptionDisplayNameW(feature, option, name);
}
HRESULT CDataMgr::GetOptionDisplayName(PCSTR feature, PCSTR option, PCWSTR* name) {
    return GetDeviceModelMgr()->GetOptionDisplayName(feature, option, name);
}
// The snapshot pointer passes straight through. No record of it is kept here, so the destructor of
// this class does not free one that is still outstanding.
COptionSnapshot* CDataMgr::SnapshotOptions() { return GetDeviceModelMgr()->SnapshotOptions(); }
HRESULT CDataMgr::RestoreOptions(const COptionSnapshot* snapshot) {
    return GetDeviceModelMgr()->RestoreOptions(snapshot);
}
bool CDataMgr::SaveSettings(HANDLE printer, DWORD kind) { return GetDeviceModelMgr()->SaveSettings(printer, kind); }
void CDataMgr::LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) {
    GetDeviceModelMgr()->LoadSettings(printer, kind, markLoaded, reset);
}
void CDataMgr::SetPrinterHandle(HANDLE printer) { GetDeviceModelMgr()->SetPrinterHandle(printer); }
HANDLE CDataMgr::GetPrinterHandle() { return GetDeviceModelMgr()->GetPrinterHandle(); }
bool CDataMgr::IsLoaded() { return GetDeviceModelMgr()->IsLoaded(); }
HRESULT CDataMgr::GetFontSubstitution(PCWSTR trueTypeFace, PCWSTR* deviceFont) {
    return GetDeviceModelMgr()->GetFontSubstitution(trueTypeFace, deviceFont);
}
HRESULT CDataMgr::SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) {
    return GetDeviceModelMgr()->SetFontSubstitution(trueTypeFace, deviceFont);
}
DEVMODEW* CDataMgr::GetPublicDevmode() { return GetDeviceModelMgr()->GetPublicDevmode(); }
HRESULT CDataMgr::EnumDeviceFonts(std::vector<std::string>& fonts) { return GetDeviceModelMgr()->EnumDeviceFonts(fonts); }
HRESULT CDataMgr::GetSubstFontList(const std::string& font, std::list<std::u16string>& faces) {
    return GetDeviceModelMgr()->GetSubstFontList(font, faces);
}
HRESULT CDataMgr::GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                               std::vector<std::string>& values) {
    return GetDeviceModelMgr()->GetDeviceFontAttributeString(font, attribute, values);
}
HRESULT CDataMgr::GetDeviceFontAttribute(PCSTR font, PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size) {
    return GetDeviceModelMgr()->GetDeviceFontAttribute(font, attribute, type, data, size);
}

// From here to GetLayoutLevel the layout handler answers instead of the device model manager, so
// SetLayoutHandler must have been called; a bound manager is not enough.
bool CDataMgr::EnumResourceDlls(std::list<std::string>& names) { return GetLayoutHandler()->EnumResourceDlls(names); }
// The one layout forward whose name differs from its target: the section of a kind is the
// handler's default resource library list.
bool CDataMgr::GetResourceSection(const std::string& kind, std::u16string& dllList) {
    return GetLayoutHandler()->GetDefaultResourceDll(kind, dllList);
}
bool CDataMgr::EnumTopLevels(const std::string& root, std::list<std::string>& names) {
    return GetLayoutHandler()->EnumTopLevels(root, names);
}
bool CDataMgr::EnumTabs(const std::string& root, std::list<std::string>& names) {
    return GetLayoutHandler()->EnumTabs(root, names);
}
bool CDataMgr::EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool unique) {
    return GetLayoutHandler()->EnumLayoutUnique(name, names, unique);
}
bool CDataMgr::EnumLayout(const std::string& name, std::list<std::string>& names, bool ordered) {
    return GetLayoutHandler()->EnumLayout(name, names, ordered);
}
bool CDataMgr::GetResource(const std::string& name, const std::string& attribute, std::u16string& library,
                           DWORD& number) {
    return GetLayoutHandler()->GetResource(name, attribute, library, number);
}
bool CDataMgr::GetFeature(const std::string& name, std::string& feature) {
    return GetLayoutHandler()->GetFeature(name, feature);
}
bool CDataMgr::GetFeatures(const std::string& name, std::vector<std::string>& features) {
    return GetLayoutHandler()->GetFeatures(name, features);
}
DWORD CDataMgr::GetLayoutTypeID(const std::string& name) { return GetLayoutHandler()->GetLayoutTypeID(name); }
std::string CDataMgr::GetLayoutAttrID(const std::string& keyword, const std::string& name) {
    return GetLayoutHandler()->GetLayoutAttrID(keyword, name);
}
DWORD CDataMgr::GetLayoutLevel(const std::string& name) { return GetLayoutHandler()->GetLayoutLevel(name); }

// The constraint forwards need SetCstHandler first. Both context values are handed on without
// being looked at.
bool CDataMgr::GetConstrainedFeatures(ULONG_PTR context, DWORD context2, CCstFeaturesInfo& features) {
    return GetCstHandler()->GetConstrainedFeatures(context, context2, features);
}
bool CDataMgr::GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                                     CCstOptionsInfo& options) {
    return GetCstHandler()->GetConstrainedOptions(context, context2, feature, options);
}
bool CDataMgr::GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature,
                                 const std::string& option, CWhyCstInfo& why) {
    return GetCstHandler()->GetWhyConstrained(context, context2, feature, option, why);
}
bool CDataMgr::GetWhyConstrainedTracingMacros(ULONG_PTR context, DWORD context2, const std::string& feature,
                                              const std::string& option, CWhyCstInfo& why) {
    return GetCstHandler()->GetWhyConstrainedTracingMacros(context, context2, feature, option, why);
}
bool CDataMgr::ResolveWithLayoutRules(ULONG_PTR context, DWORD context2, const std::string& feature,
                                      const std::string& option, CFinalSolutionsInfo& solutions) {
    // The namespace qualifier is required: inside the member an unqualified call would find the
    // member itself, which hides the free function of the same name. That function receives the
    // bound handler as an argument.
    return Kwpf::ResolveWithLayoutRules(GetCstHandler(), context, context2, feature, option, solutions);
}
void CDataMgr::RefreshFeatureStates() { GetCstHandler()->RefreshFeatureStates(); }
int CDataMgr::GetFeatureState(const std::string& feature) { return GetCstHandler()->GetFeatureState(feature); }
bool CDataMgr::EvaluateMacro(const std::string& expression, const std::string& feature,
                             std::vector<std::string>& options) {
    return GetCstHandler()->EvaluateMacro(expression, feature, options);
}

// The module handle is returned as the resource handler gives it; nothing here remembers or frees
// it.
HMODULE CDataMgr::FindResourceModule(const std::u16string& dllList, UINT resourceId, LPCWSTR resourceType) {
    return GetResourceHandler()->FindModule(dllList, resourceId, resourceType);
}
void CDataMgr::SetResourcePath(const std::u16string& folder) { GetResourceHandler()->SetBaseFolder(folder); }
bool CDataMgr::LoadString(UINT stringId, std::u16string& text) {
    // Needs two services at once: the description is fetched from the device model manager on each
    // call, then the resource handler looks up the string. A description bound later is therefore
    // used from the next call on.
    return GetResourceHandler()->LoadDefaultString(GetDeviceModelMgr()->GetDeviceDescription(), stringId, text);
}
bool CDataMgr::LoadStringFor(CDeviceDescription_PlugIn* description, UINT stringId, std::u16string& text) {
    // With the description supplied by the caller, this works without a device model manager.
    return GetResourceHandler()->LoadDefaultString(description, stringId, text);
}
bool CDataMgr::LoadStringFromDlls(const std::u16string& dllList, UINT stringId, std::u16string& text) {
    return GetResourceHandler()->LoadString(dllList, stringId, text);
}

// The forwards fetch their service through these virtual getters instead of the members, so a
// derived class that overrides one redirects all forwards to that service.
IDeviceModelMgr* CDataMgr::GetDeviceModelMgr() { return manager_; }
ICstHandler* CDataMgr::GetCstHandler() { return cstHandler_; }
ILayoutHandler* CDataMgr::GetLayoutHandler() { return layoutHandler_; }
CResourceHandler* CDataMgr::GetResourceHandler() { return resourceHandler_; }

namespace {

// Replaces a leading-"@" text by the first option its macro yields; unchanged when the macro
// yields none or no constraint handler is bound.
void ExpandBitmapMacro(ICstHandler* handler, std::string& text) {
    // The handler is tested before use because bitmap texts are also read without constraints
    // bound; the text then keeps its "@" form. The empty test must stand before the look at the
    // first character.
    if (!handler || text.empty() || text[0] != '@') return;
    std::vector<std::string> options;
    // The whole text, "@" included, is evaluated with an empty feature name. When several options
    // result, the first one wins and the others are dropped.
    if (handler->EvaluateMacro(text, std::string(), options) && !options.empty()) text = options.front();
}

}  // namespace

HRESULT CDataMgr::GetFeatureBitmapList(const std::string& feature, const std::string& attribute,
                                       std::vector<std::string>& list) {
    // The manager fills this local list, not the caller's, so a failure leaves the caller's list
    // exactly as it was.
    std::vector<std::string> texts;
    HRESULT hr = GetDeviceModelMgr()->GetFeatureAttributeList(feature, attribute, texts);
    if (FAILED(hr)) return hr;
    // The manager splits these attributes into two texts; anything else (an unknown feature
    // answered by the core model) is not a bitmap value.
    if (texts.size() < 2) return E_FAIL;
    // Only the second text can be a macro; the first is passed on even if it starts with "@".
    // Texts beyond the second are ignored.
    ExpandBitmapMacro(GetCstHandler(), texts[1]);
    list.push_back(texts[0]);
    list.push_back(texts[1]);
    return S_OK;
}

HRESULT CDataMgr::GetOptionBitmapList(const std::string& feature, const std::string& option,
                                      const std::string& attribute, std::vector<std::string>& list) {
    // Unlike the feature form, the manager delivers this value unsplit, so the split at "="
    // happens here. The caller's list again stays untouched until everything has succeeded.
    std::vector<std::string> texts;
    HRESULT hr = GetDeviceModelMgr()->GetOptionAttributeList(feature, option, attribute, texts);
    if (FAILED(hr)) return hr;
    if (texts.size() != 1) return E_FAIL;
    // Both halves start as the whole text, so a value without "=" is returned twice; if it begins
    // with "@", only the second copy is expanded.
    std::string first = texts[0];
    std::string second = texts[0];
    // Only the first "=" separates: "a=b=c" gives "a" and "b=c", and "a=" gives "a" and an empty
    // text.
    size_t equals = texts[0].find('=');
    if (equals != std::string::npos) {
        first = texts[0].substr(0, equals);
        second = texts[0].substr(equals + 1);
    }
    ExpandBitmapMacro(GetCstHandler(), second);
    // The results are appended, not assigned. A caller that reuses a list finds the new pair at
    // its end, not at positions 0 and 1.
    list.push_back(first);
    list.push_back(second);
    return S_OK;
}

// Builds the keyword and value list for the core and sends it. Both early returns leave the result
// word unwritten, so callers must check the HRESULT before reading it.
HRESULT CDataMgr::SetPSMemory(const std::string& value, DWORD* result) {
    // Without the core's interface nothing can carry the value; the model is not a substitute.
    if (!coreUI_) return E_UNEXPECTED;
    // A value that does not leave room for the two NULs ending the list would be cut or run
    // past the buffer; the core gets nothing.
    if (value.size() > kPSMemoryMaxValue) return E_INVALIDARG;
    // The zero fill supplies the NUL after the keyword and the two at the end, as the copies below
    // bring none.
    char buffer[kPSMemoryBufferSize] = {};
    std::memcpy(buffer, kPSMemoryKeyword, sizeof(kPSMemoryKeyword) - 1);
    std::memcpy(buffer + kPSMemoryValueOffset, value.data(), value.size());
    // The 12 is the 10 bytes before the value plus the two closing NULs. For "8192" the value
    // fills bytes 10 to 13, the NULs are 14 and 15, and the length is 16; the longest value, 52
    // characters, gives exactly 64.
    return coreUI_->SetOptions(uiObject_, SETOPTIONS_FLAG_KEEP_CONFLICT, buffer,
                               static_cast<DWORD>(value.size() + 12), result);
}

}  // namespace Kwpf
