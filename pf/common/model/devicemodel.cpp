/*
 * Supplies the default answers of the device model interface and the container that owns up to one
 * model per kind. The container's Create methods fill a slot only while it is free, and its Bind
 * methods pass a new source, buffer or helper to the model already held, in most cases creating it
 * when absent. Separately, the container carries one mapped core name from HandMapName to the
 * matching TakeMapName.
 */
#include "model/devicemodel.h"

#include <memory>

#include "model/devicemodel_core.h"
#include "model/devicemodel_plugin.h"

namespace Kwpf {

// ---------------------------------------------------------------------------------------------
// Base behaviour

CDeviceModel::~CDeviceModel() = default;
// These defaults return 0, which is S_OK, without touching the output parameters. A caller
// therefore has to initialise its outputs and cannot tell from the result alone that a model lacks
// the operation.
HRESULT CDeviceModel::EnumFeatureNodes(std::vector<DXDNODE>&) { return 0; }
HRESULT CDeviceModel::Reserved1() { return 0; }
HRESULT CDeviceModel::EnumFeatures(PCSTR**, DWORD*) { return 0; }
HRESULT CDeviceModel::EnumOptionsOfNode(const DXDNODE*, PCSTR**, DWORD*) { return 0; }
HRESULT CDeviceModel::EnumOptions(PCSTR, PCSTR**, DWORD*) { return 0; }
HRESULT CDeviceModel::GetFontSubstitution(PCWSTR, PCWSTR*) { return 0; }
HRESULT CDeviceModel::GetBinarySetting(PCSTR, BYTE*, DWORD*) { return 0; }
HRESULT CDeviceModel::GetOption(PCSTR, PCSTR*) { return 0; }
HRESULT CDeviceModel::GetOptionFromDevmode(const DEVMODEW*, DWORD, PCSTR, PCSTR*) { return 0; }
HRESULT CDeviceModel::SetFontSubstitution(PCWSTR, PCWSTR) { return 0; }
HRESULT CDeviceModel::SetBinarySetting(PCSTR, const BYTE*, DWORD) { return 0; }
HRESULT CDeviceModel::SetOption(const PRINT_FEATURE_OPTION*, DWORD*) { return 0; }
HRESULT CDeviceModel::SetOptionInDevmode(DEVMODEW*, DWORD, const PRINT_FEATURE_OPTION*, DWORD*) { return 0; }
HRESULT CDeviceModel::SetOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*) {
    return 0;
}
HRESULT CDeviceModel::GetNodeAttribute(const DXDNODE*, PCSTR, DWORD*, const BYTE**, DWORD*) { return 0; }
HRESULT CDeviceModel::GetFeatureAttribute(PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) { return 0; }
HRESULT CDeviceModel::GetGlobalAttribute(PCSTR, DWORD*, const BYTE**, DWORD*) { return 0; }
HRESULT CDeviceModel::GetNodeOptionAttribute(const DXDNODE*, PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) {
    return 0;
}
HRESULT CDeviceModel::GetOptionAttribute(PCSTR, PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) { return 0; }
HRESULT CDeviceModel::Reserved2() { return 0; }
// Keyword lookups fail by default, unlike the attribute calls above, so the caller can tell that
// the view was not filled.
HRESULT CDeviceModel::GetRootKeywordValue(PCSTR, CDDAttribute&) { return E_FAIL; }
HRESULT CDeviceModel::GetNodeKeywordValue(const DXDNODE*, PCSTR, CDDAttribute&) { return E_FAIL; }
HRESULT CDeviceModel::GetFeatureKeywordValue(PCSTR, PCSTR, CDDAttribute&) { return E_FAIL; }
HRESULT CDeviceModel::GetOptionKeywordValue(const DXDNODE*, PCSTR, PCSTR, CDDAttribute&) { return E_FAIL; }
HRESULT CDeviceModel::GetFeatureOptionKeywordValue(PCSTR, PCSTR, PCSTR, CDDAttribute&) { return E_FAIL; }
bool CDeviceModel::SaveSettings(HANDLE, DWORD) { return false; }
bool CDeviceModel::LoadSettings(HANDLE, DWORD) { return false; }
// The empty bind defaults let a model override only the bindings it uses.
void CDeviceModel::BindSource(DEVMODEW*) {}
void CDeviceModel::BindSettingsBuffer(void*) {}
void CDeviceModel::BindPsHelper(IPrintCoreHelperPS*) {}
void CDeviceModel::BindUniHelper(IPrintCoreHelperUni*) {}
void CDeviceModel::SaveFavoriteOptions(HANDLE, std::u16string) {}
void CDeviceModel::LoadFavoriteOptions(HANDLE, std::u16string) {}
HRESULT CDeviceModel::EnumDeviceFonts(PCSTR**, DWORD*) { return E_FAIL; }
HRESULT CDeviceModel::Reserved3() { return E_FAIL; }
HRESULT CDeviceModel::GetDeviceFontAttribute(PCSTR, PCSTR, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }
HRESULT CDeviceModel::GetDeviceFontKeywordValue(PCSTR, PCSTR, CDDAttribute&) { return E_FAIL; }
DWORD CDeviceModel::GetStoredValueState(DWORD, PCSTR) { return 3; }

// ---------------------------------------------------------------------------------------------
// Container

CDeviceModelContainer::~CDeviceModelContainer() { ReleaseModels(); }

// The destructor calls this too, and there the call resolves to this version even if a derived
// class overrides it. A second call finds an empty map.
void CDeviceModelContainer::ReleaseModels() {
    // The map is ordered by kind, so the models go in ascending kind order.
    for (auto& [kind, model] : models_) {
        delete model;
        // While later models are being deleted, GetModel then returns null for this kind and not a
        // dangling pointer.
        model = nullptr;
    }
    models_.clear();
}

// GPD and PPD models share the kModelCore slot, so the first one made stays. After CreateGpdModel,
// a call to CreatePpdModel returns early and IsGpd remains true.
void CDeviceModelContainer::CreateGpdModel(IPrintCoreHelperUni* helper) {
    if (models_.count(kModelCore)) {
        return;
    }
    Hold(kModelCore, std::make_unique<CDeviceModel_Gpd>(helper));
    gpd_ = true;
}

void CDeviceModelContainer::CreatePpdModel(IPrintCoreHelperPS* helper) {
    if (models_.count(kModelCore)) {
        return;
    }
    Hold(kModelCore, std::make_unique<CDeviceModel_Ppd>(helper));
    gpd_ = false;
}

void CDeviceModelContainer::CreatePlugInModel(CDeviceDescription_PlugIn* description, void* privatePart,
                                              HANDLE printer) {
    if (!models_.count(kModelPlugIn)) {
        Hold(kModelPlugIn, std::make_unique<CDeviceModel_PlugIn>(description, privatePart, printer));
    }
    // Runs for new and existing models alike. On a repeated call only the buffer changes; the
    // description and printer arguments are ignored.
    models_[kModelPlugIn]->BindSettingsBuffer(privatePart);
}

void CDeviceModelContainer::CreatePublicModel(DEVMODEW* devmode) {
    if (models_.count(kModelPublic)) {
        return;
    }
    Hold(kModelPublic, std::make_unique<CDeviceModel_public>(devmode));
}

// The kind must be free, which the Create methods check first: emplace would keep an existing
// entry, yet ownership is released regardless.
void CDeviceModelContainer::Hold(DWORD kind, std::unique_ptr<CDeviceModel> model) {
    // The model is handed over only once the map holds its slot, so a failed insertion frees it.
    models_.emplace(kind, model.get());
    model.release();
}

CDeviceModel* CDeviceModelContainer::GetModel(DWORD kind) {
    // Uses find because operator[] would insert a null entry, which the count checks would then
    // take for a held model.
    auto it = models_.find(kind);
    return it == models_.end() ? nullptr : it->second;
}

void CDeviceModelContainer::SetModel(DWORD kind, CDeviceModel* model) {
    if (!model || models_.count(kind)) {
        return;
    }
    // From here on the container owns the model and deletes it in ReleaseModels.
    models_[kind] = model;
}

bool CDeviceModelContainer::IsGpd() { return gpd_; }

void CDeviceModelContainer::HandMapName(DWORD node, std::string coreName) {
    mapNameHanded_ = true;
    mapNameNode_ = node;
    mapName_ = std::move(coreName);
}

// For example, after a name is handed over for node 5, a call for node 6 returns false and leaves
// it waiting; the first call for node 5 returns true and the next one false. True with an empty
// name still counts as an answer.
bool CDeviceModelContainer::TakeMapName(DWORD node, std::string& coreName) {
    if (!mapNameHanded_ || mapNameNode_ != node) {
        return false;
    }
    mapNameHanded_ = false;
    coreName = std::move(mapName_);
    // A moved-from string has unspecified content, so it is emptied explicitly.
    mapName_.clear();
    return true;
}

void CDeviceModelContainer::ClearMapName() {
    mapNameHanded_ = false;
    mapName_.clear();
}

// Rebinding keeps the same model object, so pointers obtained from GetModel stay valid.
void CDeviceModelContainer::BindPublicSource(DEVMODEW* devmode) {
    if (CDeviceModel* model = GetModel(kModelPublic)) {
        model->BindSource(devmode);
    } else {
        CreatePublicModel(devmode);
    }
}

// Does nothing without a plug-in model, since creating one also takes a description and a printer
// handle.
void CDeviceModelContainer::BindPlugInSettings(void* privatePart) {
    if (CDeviceModel* model = GetModel(kModelPlugIn)) {
        model->BindSettingsBuffer(privatePart);
    }
}

void CDeviceModelContainer::BindPsHelper(IPrintCoreHelperPS* helper) {
    if (CDeviceModel* model = GetModel(kModelCore)) {
        model->BindPsHelper(helper);
    } else {
        CreatePpdModel(helper);
    }
}

// If no core model exists yet, the kind of helper bound first decides whether it becomes GPD or
// PPD.
void CDeviceModelContainer::BindUniHelper(IPrintCoreHelperUni* helper) {
    if (CDeviceModel* model = GetModel(kModelCore)) {
        model->BindUniHelper(helper);
    } else {
        CreateGpdModel(helper);
    }
}

}  // namespace Kwpf
