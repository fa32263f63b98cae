// Device model manager: snapshots, saving and loading, resets after loads, fonts, DEVMODE
// emulation and the entry points into the constraint engine.
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "base/strutil.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "model/cstengine.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/feature.h"
#include "model/featurefactory.h"
#include "model/mgradapters.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// The manager builds the description's constraint engine unless a test replaces it.
CstHandlerFactory g_cstFactory = &MakeEngineCstHandler;
// Shared by all managers. A null resolver makes ResolveConstraints skip the output bin step,
// whereas a null handler factory stops a manager from making its constraint handler.
OutputBinResolver g_outputBinResolver = &ResolveOutputBin;

// Features reset by printer events, with the store that a driver upgrade asks about.
struct PrinterEventRow {
    const char* feature;
    // Read only for a driver upgrade; at printer initialisation every row is reset whatever its
    // store.
    DWORD store;
};
constexpr PrinterEventRow kPrinterEventFeatures[] = {
    {"AccountingSystem", 1}, {"wmLogfont", 5}, {"FormFolder", 5}, {"RegionalPaperSetting", 7}, {"SwitchPaperSize", 7},
};

// Paper features of the special pages, reset after an interactive load.
constexpr const char* kSpecialPagesPaperFeatures[] = {"SPPaperSize", "SPPaperSize2nd", "wmPreviewPaperSize", "Units"};

// Reads up to the first zero byte or up to size, so data without a terminator is not overrun.
// ResetToDefault compares the length of this text with the size to recognise byte records.
std::string DataAsText(const BYTE* data, DWORD size) {
    if (!data) {
        return std::string();
    }
    const char* text = reinterpret_cast<const char*>(data);
    return std::string(text, strnlen(text, size));
}

}  // namespace

// A new factory takes effect only for managers that have no constraint handler yet, because
// MakeCstHandler keeps the one it has made.
void SetCstHandlerFactory(CstHandlerFactory factory) { g_cstFactory = factory; }
void SetOutputBinResolver(OutputBinResolver resolver) { g_outputBinResolver = resolver; }
CstHandlerFactory GetCstHandlerFactory() { return g_cstFactory; }
OutputBinResolver GetOutputBinResolver() { return g_outputBinResolver; }

// ---- Snapshots ----

COptionSnapshot* CDeviceModelMgr::SnapshotOptions() {
    // The manager keeps no pointer to the snapshot, so the caller has to release it. Null means
    // that it could not be allocated.
    auto* snapshot = new (std::nothrow) COptionSnapshot;
    if (!snapshot) {
        return nullptr;
    }
    for (PCSTR name : featureNames_) {
        PCSTR option = nullptr;
        // Features that cannot be read are left out, so that RestoreOptions does not later set
        // them to an empty option.
        if (SUCCEEDED(GetOption(name, &option))) {
            (*snapshot)[name] = option ? option : "";
        }
    }
    return snapshot;
}

// Puts back the options of a snapshot. A feature added since then is not touched, and a setting
// that is refused does not stop the others or change the S_OK result.
HRESULT CDeviceModelMgr::RestoreOptions(const COptionSnapshot* snapshot) {
    if (!snapshot) {
        return E_INVALIDARG;
    }
    for (const auto& [feature, option] : *snapshot) {
        std::string current;
        // Only options that differ, or cannot be read now, are written, which spares unchanged
        // features a needless set.
        if (FAILED(GetOptionString(feature, current)) || current != option) {
            SetOptionString(feature, option);
        }
    }
    return S_OK;
}

// ---- Saving and loading ----

bool CDeviceModelMgr::SaveSettings(HANDLE printer, DWORD kind) {
    // A favorite is stored by name in the public and core models too, under the current
    // "SettingName". If that name cannot be read, only the plug-in settings are saved.
    if (kind == kStoreFavorite) {
        std::u16string favorite;
        if (SUCCEEDED(GetOptionW("SettingName", favorite))) {
            for (DWORD modelKind : {kModelPublic, kModelCore}) {
                if (CDeviceModel* model = container_.GetModel(modelKind)) {
                    model->SaveFavoriteOptions(printer, favorite);
                }
            }
        }
    }
    // The result speaks for the plug-in model alone; what the other two models return is not
    // looked at.
    CDeviceModel* plugIn = container_.GetModel(kModelPlugIn);
    return plugIn ? plugIn->SaveSettings(printer, kind) : false;
}

void CDeviceModelMgr::LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) {
    // The name is read before the plug-in model loads its settings, so the other models load the
    // favorite that was current when the call began.
    if (kind == kStoreFavorite) {
        std::u16string favorite;
        if (SUCCEEDED(GetOptionW("SettingName", favorite))) {
            for (DWORD modelKind : {kModelPublic, kModelCore}) {
                if (CDeviceModel* model = container_.GetModel(modelKind)) {
                    model->LoadFavoriteOptions(printer, favorite);
                }
            }
        }
    }
    if (CDeviceModel* plugIn = container_.GetModel(kModelPlugIn)) {
        plugIn->LoadSettings(printer, kind);
    }
    // The resets must follow the loads, or the stored values would overwrite the defaults just
    // set.
    ResetAfterLoad(kind, reset);
    // The flag is only ever raised here: a load with markLoaded false leaves an earlier true in
    // place. The store kind is recorded in both cases.
    if (markLoaded) {
        loaded_ = true;
    }
    lastStoreKind_ = kind;
}

bool CDeviceModelMgr::IsLoaded() { return loaded_; }

// ---- Resets ----

void CDeviceModelMgr::ResetAfterLoad(DWORD kind, bool reset) {
    // The resets tied to the event run for every description. The rest applies only to a
    // customized one.
    ResetFeaturesForEvent(kind, reset);
    if (!customized_) {
        return;
    }
    // A new printer or a driver upgrade resets all features with a customized default; other loads
    // reset only the temporary ones.
    if (kind == kStorePrinterInit || kind == kStoreDriverUpgrade) {
        ResetAllCustomized();
    } else {
        ResetTemporaryFeatures();
    }
}

void CDeviceModelMgr::ResetFeaturesForEvent(DWORD kind, bool reset) {
    // Initialisation and upgrade each return at the end of their branch, so the reset flag has no
    // effect on them and the paper features below are not reset.
    if (kind == kStorePrinterInit) {
        for (const PrinterEventRow& row : kPrinterEventFeatures) {
            ResetToDefault(row.feature);
        }
        return;
    }
    if (kind == kStoreDriverUpgrade) {
        CDeviceModel* plugIn = container_.GetModel(kModelPlugIn);
        for (const PrinterEventRow& row : kPrinterEventFeatures) {
            // States 0 and 3 lead to a reset, and the other states keep the stored value. Without
            // a plug-in model the state is taken as 3, so all rows are reset.
            DWORD state = plugIn ? plugIn->GetStoredValueState(row.store, row.feature) : 3;
            if (state == 0 || state == 3) {
                ResetToDefault(row.feature);
            }
        }
        return;
    }
    // The reset flag forces this step for the remaining kinds, which otherwise skip it unless they
    // are preferences or document loads.
    if (reset || kind == kStorePreferences || kind == kStorePreferencesOther || kind == kStoreDocument) {
        for (const char* feature : kSpecialPagesPaperFeatures) {
            ResetToDefault(feature);
        }
    }
}

void CDeviceModelMgr::ResetAllCustomized() {
    // Names first: a reset must not run while the table is being walked by reference.
    for (const std::string& name : NamesInWalkOrder()) {
        ResetIfCustomized(name.c_str());
    }
}

void CDeviceModelMgr::ResetTemporaryFeatures() {
    // The walk goes over names fetched beforehand, as in ResetAllCustomized, since a reset happens
    // inside the loop.
    for (const std::string& name : NamesInWalkOrder()) {
        std::vector<std::string> dataType;
        // Only the first value of the data type list is compared. "WarningDisplaying" keeps its
        // value even when it is marked as temporary.
        if (SUCCEEDED(GetFeatureAttributeList(name, "*OEMDataType:", dataType)) && !dataType.empty() &&
            dataType.front() == "TEMPORARY" && name != "WarningDisplaying") {
            ResetIfCustomized(name.c_str());
        }
    }
}

void CDeviceModelMgr::ResetIfCustomized(PCSTR feature) {
    if (!FindFeature(feature)) {
        return;
    }
    CCustomizeInfo customize(this);
    // Features without a customized default keep the value that was just loaded.
    if (customize.HasCustomizedDefault(feature)) {
        ResetToDefault(feature);
    }
}

// Sets a feature to its "DefaultOption". A feature that is unknown or has no readable default is
// silently left as it is, so the tables above may name features that a given model lacks.
void CDeviceModelMgr::ResetToDefault(PCSTR feature) {
    CFeature* object = FindFeature(feature);
    if (!object) {
        return;
    }
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (FAILED(object->GetFeatureAttribute("DefaultOption", &type, &data, &size))) {
        return;
    }
    // A default that is a byte record rather than a text (a zero byte before its end) is set
    // as bytes: read as text it would stop at its first zero byte.
    const std::string text = DataAsText(data, size);
    // One byte is allowed for the terminator: "A4" with size 3 gives 2 + 1 < 3, which is false, so
    // it is set as text. The bytes 01 00 02 00 give 1 + 1 < 4, so they are set as bytes.
    if (data && text.size() + 1 < size) {
        ApplyOptionUpdate(feature, data, size);
        return;
    }
    SetOptionString(feature, text);
}

// ---- Fonts ----

HRESULT CDeviceModelMgr::GetFontSubstitution(PCWSTR trueTypeFace, PCWSTR* deviceFont) {
    // Font substitutions are read and written in the core model, whereas the device fonts further
    // down come from the plug-in model.
    CDeviceModel* core = container_.GetModel(kModelCore);
    return core ? core->GetFontSubstitution(trueTypeFace, deviceFont) : E_FAIL;
}

HRESULT CDeviceModelMgr::SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont) {
    CDeviceModel* core = container_.GetModel(kModelCore);
    return core ? core->SetFontSubstitution(trueTypeFace, deviceFont) : E_FAIL;
}

HRESULT CDeviceModelMgr::EnumDeviceFonts(std::vector<std::string>& fonts) {
    CDeviceModel* plugIn = container_.GetModel(kModelPlugIn);
    PCSTR* list = nullptr;
    DWORD count = 0;
    if (!plugIn || FAILED(plugIn->EnumDeviceFonts(&list, &count))) {
        return E_FAIL;
    }
    // Names are appended, and a nameless font is kept as an empty text.
    for (DWORD i = 0; list && i < count; ++i) {
        fonts.emplace_back(list[i] ? list[i] : "");
    }
    return S_OK;
}

// Lists the faces that a device font's "*SubstFont:" entry names through "*rcNameID:". It needs
// both the plug-in model and the description, and it appends to the caller's list.
HRESULT CDeviceModelMgr::GetSubstFontList(const std::string& font, std::list<std::u16string>& faces) {
    CDeviceModel* plugIn = container_.GetModel(kModelPlugIn);
    CDDAttribute entry;
    if (!plugIn || !description_ || FAILED(plugIn->GetDeviceFontKeywordValue(font.c_str(), "*SubstFont:", entry))) {
        return E_FAIL;
    }
    const char** list = nullptr;
    DWORD count = 0;
    HRESULT hr = description_->GetValueList(&entry.GetNode(), &list, &count, "*rcNameID:", false);
    if (FAILED(hr)) {
        return hr;
    }
    CResourceHandler resources(description_->GetBaseFolder());
    for (DWORD i = 0; list && i < count && list[i]; ++i) {
        std::string value = list[i];
        std::u16string dllList;
        UINT id = 0;
        std::u16string text;
        // A value that is a resource reference becomes the text loaded from that resource. If it
        // does not parse or the text cannot be loaded, the value itself serves as the face name,
        // so no entry is dropped.
        if (ParseResDllReference(description_, value, dllList, id) && resources.LoadString(dllList, id, text)) {
            faces.push_back(text);
        } else {
            faces.push_back(Utf8ToWString(value));
        }
    }
    return hr;
}

HRESULT CDeviceModelMgr::GetDeviceFontAttribute(PCSTR font, PCSTR attribute, DWORD* type, const BYTE** data,
                                                DWORD* size) {
    CDeviceModel* plugIn = container_.GetModel(kModelPlugIn);
    return plugIn ? plugIn->GetDeviceFontAttribute(font, attribute, type, data, size) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                                      std::vector<std::string>& values) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    HRESULT hr = GetDeviceFontAttribute(font.c_str(), attribute.c_str(), &type, &data, &size);
    if (FAILED(hr)) {
        return hr;
    }
    // The attribute's type is not examined; the data is read as text whatever it is.
    values.push_back(DataAsText(data, size));
    return hr;
}

// ---- DEVMODE emulation ----

bool CDeviceModelMgr::IsDevmodeEmulationOn() {
    std::string option;
    if (FAILED(GetOptionString("DevmodeEmulation", option))) {
        option.clear();
    }
    // An explicit "Off" wins over the emulation table. Another option, or none, leaves the
    // decision to the table's mode.
    if (option == "Off") {
        return false;
    }
    const DevmodeEmulationEntries& entries = GetDevmodeEmulationEntries();
    const DevmodeEmulationHolder* holder = GetDevmodeEmulation();
    // The tests run from left to right, so the mode is asked only when there are a holder, a table
    // and an entry point. Only mode 1 counts as on.
    return holder && holder->table && entries.formDbMode && entries.formDbMode(holder->table) == 1;
}

// ---- Constraints ----

bool CDeviceModelMgr::MakeCstHandler() {
    // The handler is made once, on first need, and then reused. A failed attempt stores nothing
    // usable, so the next call tries again.
    if (cstHandler_) {
        return true;
    }
    if (!g_cstFactory) {
        return false;
    }
    CDeviceDescription_PlugIn* description = nullptr;
    // An exception from loading the description is treated like a missing description, so callers
    // see only false.
    try {
        description = CDXDSingleton::GetInstance()->GetDescription(printer_);
    } catch (const std::exception&) {
        description = nullptr;
    }
    if (!description) {
        return false;
    }
    cstHandler_ = g_cstFactory(description, this);
    return cstHandler_ != nullptr;
}

// Recomputes the feature states that IsFeatureSelectable reads.
bool CDeviceModelMgr::EvaluateConstraints() {
    if (!MakeCstHandler()) {
        return false;
    }
    cstHandler_->RefreshFeatureStates();
    return true;
}

bool CDeviceModelMgr::IsFeatureSelectable(PCSTR feature) {
    if (!feature) {
        return true;
    }
    // A handler that already exists is used with the states it has; a refresh happens here only
    // when there is no handler yet. After changing options, call EvaluateConstraints first to see
    // their effect.
    if (cstHandler_ || EvaluateConstraints()) {
        // States up to 8 leave a feature selectable, and 9 or more block it. Without a handler
        // nothing is blocked.
        return cstHandler_->GetFeatureState(feature) < 9;
    }
    return true;
}

// This answer lets ValidateSettings go on past its early exit.
bool CDeviceModelMgr::IsValidationSuppressed() { return false; }

namespace {

// The sizes of a perfect-bound book, in the order they are checked.
constexpr const char* kPerfectBindingSizes[] = {"FinishingSize", "BodyPaperSize", "CoverPaperSize"};

// When one of the perfect-binding sizes is no longer offered, or the rules mark it, every
// setting of the perfect-binding page goes back to its default.
void ResetInvalidPerfectBinding(IDeviceModelMgr* manager, CDeviceDescription_PlugIn* description,
                                ICstHandler* handler) {
    // The source and the layout are declared before the data manager, which holds a pointer to the
    // layout, so they are destroyed after it.
    CMgrCurrentOptionSource source(manager);
    CLayoutHandler layout;
    if (!description || !layout.Init(description, &source)) {
        return;
    }
    CDataMgr data;
    data.SetDeviceModelMgr(manager);
    data.SetCstHandler(handler);
    data.SetLayoutHandler(&layout);
    // The size lists hold the user forms: they must be the forms stored now.
    ReloadUserForms(manager);
    bool reset = false;
    for (const char* feature : kPerfectBindingSizes) {
        if (!IsCurrentOptionListed(&data, feature)) {
            reset = true;
            break;
        }
    }
    // The rules are consulted only when all three sizes are still listed. One hit in either pass
    // is enough to reset the whole page.
    if (!reset) {
        for (const char* feature : kPerfectBindingSizes) {
            if (IsCurrentOptionMarked(&data, feature)) {
                reset = true;
                break;
            }
        }
    }
    if (!reset) {
        return;
    }
    std::list<std::string> items;
    // The items come from the layout of the perfect-binding tab, so the reset follows what that
    // page holds rather than a fixed list.
    data.EnumLayoutUnique("TAB_T018_PerfectBinding", items, false);
    for (const std::string& item : items) {
        std::vector<std::string> bound;
        if (data.GetFeatures(item, bound)) {
            for (const std::string& feature : bound) {
                std::vector<std::string> defaults;
                // Features without a default keep their value; for the others the first value of
                // the list is the default.
                if (SUCCEEDED(data.GetFeatureAttributeList(feature, "DefaultOption", defaults)) && !defaults.empty()) {
                    data.SetOptionString(feature, defaults.front());
                }
            }
        }
        // This runs for each item, even when no features were found for it above.
        ResetLayoutFeaturesToDefault(&data, item);
    }
}

}  // namespace

// Brings the settings into a state fit for resolving and then lets the handler collect its
// solutions. The output bin change and the perfect-binding resets are applied directly, so they
// stay even if a later step returns false; the solutions are only collected, for ApplySolutions to
// set.
bool CDeviceModelMgr::ResolveConstraints(CFinalSolutionsInfo* solutions) {
    if (!solutions || !MakeCstHandler()) {
        return false;
    }
    if (g_outputBinResolver) {
        CFinalSolutionsInfo outputBin;
        g_outputBinResolver(cstHandler_, this, outputBin);
        const std::vector<CstKindRecord>& changes = outputBin.GetSolutions();
        // At most one output bin change is accepted. With two or more, nothing from the resolver
        // is set and the resolution ends.
        if (changes.size() > 1) {
            return false;
        }
        if (changes.size() == 1) {
            SetOptionString(changes[0].feature, changes[0].value);
        }
    }
    std::string perfectBinding;
    if (SUCCEEDED(GetOptionString("EnablePerfectBinding", perfectBinding)) && perfectBinding == "True") {
        // This comes before Resolve, so that the handler works on the sizes after their reset.
        ResetInvalidPerfectBinding(this, description_, cstHandler_);
    }
    return cstHandler_->Resolve(0, 0, "Printing", "START", *solutions);
}

bool CDeviceModelMgr::ApplySolutions(const CFinalSolutionsInfo* solutions) {
    // No solutions means nothing to change, which counts as success. Refused settings are not
    // reported either, so the result is true in every case.
    if (!solutions) {
        return true;
    }
    // A copy: a change may make the solutions' owner reconsider its list.
    const std::vector<CstKindRecord> changes = solutions->GetSolutions();
    for (const CstKindRecord& change : changes) {
        SetOptionString(change.feature, change.value);
    }
    return true;
}

bool CDeviceModelMgr::ValidateSettings() {
    // Loads the print-time settings without raising the loaded flag, though the store kind is
    // still recorded. The load has to come first, so that the constraints are resolved against
    // these settings.
    LoadSettings(printer_, kStorePrintTime, false, false);
    if (IsValidationSuppressed()) {
        return false;
    }
    CFinalSolutionsInfo final;
    if (!ResolveConstraints(&final)) {
        return false;
    }
    return ApplySolutions(&final);
}

}  // namespace Kwpf
