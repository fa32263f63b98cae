// The manager of the settings exchange: adapters made once, in a fixed order, and item requests
// routed to the first adapter that serves the item.
#include "outside/devicemodelmgrddm.h"

#include <cstring>

#include "base/strutil.h"
#include "model/customization.h"
#include "outside/ddmdeviceadapters.h"
#include "outside/ddmfinishadapters.h"
#include "outside/ddmidentadapters.h"
#include "outside/ddmlayoutadapters.h"
#include "outside/ddmpairadapters.h"
#include "outside/ddmtrayadapters.h"

namespace Kwpf {

CDeviceModelMgrDdm::~CDeviceModelMgrDdm() {
    delete items_;
    items_ = nullptr;
    for (CDdmAdapter* adapter : adapters_) delete adapter;
    adapters_.clear();
    index_.clear();
}

void CDeviceModelMgrDdm::LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool) {
    CDeviceModelMgr::LoadSettings(printer, kind, markLoaded, false);
    DdmInitAdapters();
}

void CDeviceModelMgrDdm::DdmInitAdapters() {
    if (adaptersBuilt_) return;
    if (!items_) items_ = new CDdmFeature(this);
    DdmBuildAdapters();
    adaptersBuilt_ = true;
}

uint16_t CDeviceModelMgrDdm::GetModelFamily() {
    std::string model;
    if (FAILED(GetGlobalAttributeString("*ModelID:", model))) return 0;
    return static_cast<uint16_t>(StringToLongA(model) & 0xFFF0);
}

void CDeviceModelMgrDdm::DdmBuildAdapters() {
    // The generic adapter comes first, so an item a "*DdmMap:" feature claims is served by it.
    // The specialised adapters follow in their fixed order; the page language chooses among the
    // last ones.
    DdmAddAdapter(new CDdmAdapter_SimpleMap(this, items_));
    DdmAddAdapter(new CDdmAdpt_OffsetCatch(this));
    DdmAddAdapter(new CDdmAdpt_WatermarkOptions(this));
    DdmAddAdapter(new CDdmAdpt_EnableJBA(this));
    DdmAddAdapter(new CDdmAdpt_NupType(this));
    DdmAddAdapter(new CDdmAdpt_DMFields(this));
    DdmAddAdapter(new CDdmAdpt_FormName(this));
    DdmAddAdapter(new CDdmAdpt_PunchHoleSetting(this));
    DdmAddAdapter(new CDdmAdpt_FoldingType(this));
    DdmAddAdapter(new CDdmAdpt_ResolutionPQYR(this));
    DdmAddAdapter(new CDdmAdpt_PrintQuality(this));
    DdmAddAdapter(new CDdmAdpt_PaperWidthLength(this));
    DdmAddAdapter(new CDdmAdpt_DriverVersion(this));
    DdmAddAdapter(new CDdmAdpt_DMDriverVersion(this));
    DdmAddAdapter(new CDdmAdpt_DMStructVersion(this));
    DdmAddAdapter(new CDdmAdpt_ModelName(this));
    DdmAddAdapter(new CDdmAdpt_StampNameList(this));
    DdmAddAdapter(new CDdmAdpt_StampColor(this));
    DdmAddAdapter(new CDdmAdpt_MixStaple(this));
    DdmAddAdapter(new CDdmAdpt_MixPunch(this));
    DdmAddAdapter(new CDdmAdpt_Password(this));
    DdmAddAdapter(new CDdmAdpt_NetworkAddress(this));
    DdmAddAdapter(new CDdmAdpt_ModelID(this));
    DdmAddAdapter(new CDdmAdpt_DelayedPrintTime(this));
    DdmAddAdapter(new CDdmAdpt_UseTabCoatPaper(this));
    DdmAddAdapter(new CDdmAdpt_DeviceName(this));
    DdmAddAdapter(new CDdmAdpt_SpecVersion(this));
    DdmAddAdapter(new CDdmAdpt_PunchEdge(this));
    DdmAddAdapter(new CDdmAdpt_StapleEdge(this));
    DdmAddAdapter(new CDdmAdpt_MarginEdge(this));
    DdmAddAdapter(new CDdmAdpt_CellarboxNo(this));
    DdmAddAdapter(new CDdmAdpt_PasswordWithEncrypting(this));
    DdmAddAdapter(new CDdmAdpt_ConfigEnableBidi(this));
    DdmAddAdapter(new CDdmAdpt_TonerSave(this));
    DdmAddAdapter(new CDdmAdpt_ColorTemperature(this));
    DdmAddAdapter(new CDdmAdpt_GammaCorrection(this));
    // The families that know only the four-tray modules code the module their own way.
    const uint16_t family = GetModelFamily();
    if (family == 0x7B0 || family == 0x7C0 || family == 0x7D0 || family == 0x860) {
        DdmAddAdapter(new CDdmAdpt_TrayModuleSelect_Kisyu(this));
    } else {
        DdmAddAdapter(new CDdmAdpt_TrayModuleSelect(this));
    }
    DdmAddAdapter(new CDdmAdpt_PaperInDevice(this));
    DdmAddAdapter(new CDdmAdpt_FixedQuality(this));
    DdmAddAdapter(new CDdmAdpt_CustomPaperSize(this));
    DdmAddAdapter(new CDdmAdpt_CustomPaperName(this));
    DdmAddAdapter(new CDdmAdpt_StampScale(this));
    DdmAddAdapter(new CDdmAdpt_PageComposeType(this));
    DdmAddAdapter(new CDdmAdpt_MixPageOrientation(this));
    DdmAddAdapter(new CDdmAdpt_PaperSize_PerfectBinding(this));

    // An unreadable page language counts as one other than PostScript.
    std::string language;
    if (FAILED(GetOptionString("PDLKind", language))) language.clear();
    const bool postScript = language == "PS";
    if (!postScript) {
        DdmAddAdapter(new CDdmAdpt_OutputPaperSize(this));
        DdmAddAdapter(new CDdmAdpt_ProfileInputImage(this));
        DdmAddAdapter(new CDdmAdpt_FewColorPrint(this));
        DdmAddAdapter(new CDdmAdpt_PrintType(this));
        DdmAddAdapter(new CDdmAdpt_AdjustObject(this));
        DdmAddAdapter(new CDdmAdpt_DefaultFontSize(this));
        DdmAddAdapter(new CDdmAdpt_HeaderLFHeight(this));
        DdmAddAdapter(new CDdmAdpt_MemorySelect(this));
        DdmAddAdapter(new CDdmAdpt_GradationEnhance(this));
    }
    if (postScript || language == "PCL") {
        DdmAddAdapter(new CDdmAdpt_SeparatorOptions(this));
        DdmAddAdapter(new CDdmAdpt_CenterMargin(this));
    }
    if (postScript) {
        DdmAddAdapter(new CDdmAdpt_OutputPaperSize_PS(this));
        DdmAddAdapter(new CDdmAdpt_NegativeImage(this));
    }
    if (language == "ZRN") DdmAddAdapter(new CDdmAdpt_ICMMode(this));
    if (!postScript) {
        // Kept only where the device leaves one of its items unanswered.
        auto* requisite = new CDdmAdpt_RequisiteFeatures(this);
        if (requisite->HasItemIds()) {
            DdmAddAdapter(requisite);
        } else {
            delete requisite;
        }
    }
}

void CDeviceModelMgrDdm::DdmAddAdapter(CDdmAdapter* adapter) {
    if (!adapter) return;
    adapters_.push_back(adapter);
    std::list<DdmItemId> ids;
    adapter->GetItemIds(ids);
    for (DdmItemId id : ids) {
        if (id != 0) index_.emplace(id, adapter);  // the earlier adapter keeps an id
    }
}

CDdmAdapter* CDeviceModelMgrDdm::DdmFindAdapter(DWORD item) {
    if (item == 0 || item > 0xFFFF) return nullptr;
    auto it = index_.find(static_cast<DdmItemId>(item));
    return it == index_.end() ? nullptr : it->second;
}

HRESULT CDeviceModelMgrDdm::DdmSetItemNumber(DEVMODEW* devmode, DWORD size, DWORD item, LONG value) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    return adapter ? adapter->SetItemNumber(devmode, size, static_cast<DdmItemId>(item), value) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::DdmGetItemNumber(DEVMODEW* devmode, DWORD size, DWORD item, LONG* value) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    if (!adapter || !value) return E_FAIL;
    int32_t number = static_cast<int32_t>(*value);
    const HRESULT hr = adapter->GetItemNumber(devmode, size, static_cast<DdmItemId>(item), &number);
    if (SUCCEEDED(hr)) *value = number;
    return hr;
}

HRESULT CDeviceModelMgrDdm::DdmSetItemText(DEVMODEW* devmode, DWORD size, DWORD item, PCSTR text, DWORD length) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    return adapter ? adapter->SetItemText(devmode, size, static_cast<DdmItemId>(item), text, length) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::DdmGetItemTextRef(DEVMODEW* devmode, DWORD size, DWORD item, PCWSTR* text) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    return adapter ? adapter->GetItemTextRef(devmode, size, static_cast<DdmItemId>(item), text) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::DdmGetItemText(DEVMODEW* devmode, DWORD size, DWORD item, LPSTR buffer, DWORD* length) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    return adapter ? adapter->GetItemText(devmode, size, static_cast<DdmItemId>(item), buffer, length) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::DdmSetItemRecord(DWORD item, const tagLOGFONTW& record) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    return adapter ? adapter->SetItemRecord(static_cast<DdmItemId>(item), record) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::DdmSetItemShortRecord(DWORD item, const tagLOGFONTA& record) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    return adapter ? adapter->SetItemShortRecord(static_cast<DdmItemId>(item), record) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::DdmGetItemRecord(DWORD item, tagLOGFONTW* record) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    return adapter ? adapter->GetItemRecord(static_cast<DdmItemId>(item), record) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::DdmGetItemShortRecord(DWORD item, tagLOGFONTA* record) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    return adapter ? adapter->GetItemShortRecord(static_cast<DdmItemId>(item), record) : E_FAIL;
}

void CDeviceModelMgrDdm::DdmEnumItemIds(std::list<DWORD>& items) {
    for (CDdmAdapter* adapter : adapters_) {
        std::list<DdmItemId> scratch;
        adapter->GetItemIds(scratch);
        items.insert(items.end(), scratch.begin(), scratch.end());
    }
}

DWORD CDeviceModelMgrDdm::DdmGetItemType(DWORD item, DWORD* itemClass) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    if (!adapter) return 0;
    int32_t valueClass = itemClass ? static_cast<int32_t>(*itemClass) : -1;
    const uint32_t size = adapter->GetItemKind(static_cast<DdmItemId>(item), &valueClass);
    if (itemClass && valueClass >= 0) *itemClass = static_cast<DWORD>(valueClass);
    return size;
}

bool CDeviceModelMgrDdm::DdmEnumItemValues(DWORD item, std::list<std::string>& values) {
    values.clear();
    CDdmAdapter* adapter = DdmFindAdapter(item);
    std::list<int32_t> numbers;
    if (!adapter || !adapter->EnumItemValues(static_cast<DdmItemId>(item), numbers)) return false;
    for (int32_t number : numbers) values.push_back(std::to_string(number));
    return true;
}

// ---- Locked settings ---------------------------------------------------------------------------

bool CDeviceModelMgrDdm::MayTake(const char* feature, const char* option) {
    if (!feature) return true;
    CCustomizeInfo customize(this);
    if (!customize.IsLocked(feature)) return true;
    return option && customize.IsLockedTo(feature, option);
}

HRESULT CDeviceModelMgrDdm::SetOptionInDevmode(DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR option) {
    if (!MayTake(feature, option)) return E_FAIL;
    return CDeviceModelMgr::SetOptionInDevmode(devmode, size, feature, option);
}

HRESULT CDeviceModelMgrDdm::SetOptionString(const std::string& feature, const std::string& option) {
    if (!MayTake(feature.c_str(), option.c_str())) return E_FAIL;
    return CDeviceModelMgr::SetOptionString(feature, option);
}

HRESULT CDeviceModelMgrDdm::SetOptionInt(const std::string& feature, int value) {
    if (!MayTake(feature.c_str(), std::to_string(value).c_str())) return E_FAIL;
    return CDeviceModelMgr::SetOptionInt(feature, value);
}

HRESULT CDeviceModelMgrDdm::ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) {
    // A record has no option text to compare with the locked one: a locked record stays.
    if (CCustomizeInfo(this).IsLocked(feature.c_str())) return E_FAIL;
    return CDeviceModelMgr::ApplyOptionUpdate(feature, data, size);
}

void CDeviceModelMgrDdm::RestoreLockedSettings(DEVMODEW* devmode, DWORD size) {
    std::vector<std::string> features;
    if (FAILED(EnumFeatures(features))) return;
    CCustomizeInfo customize(this);
    for (const std::string& feature : features) {
        std::string locked;
        if (!customize.IsLocked(feature.c_str()) || !customize.GetCustomizedDefault(feature.c_str(), locked)) continue;
        PCSTR current = nullptr;
        if (SUCCEEDED(GetOptionFromDevmode(devmode, size, feature.c_str(), &current)) && current && locked == current) {
            continue;
        }
        CDeviceModelMgr::SetOptionInDevmode(devmode, size, feature.c_str(), locked.c_str());
    }
}

}  // namespace Kwpf
