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

// Serves item requests by number: the adapters are built once, after the first settings load, and
// each entry point looks up the item's adapter in index_ and forwards the call to it. The manager
// owns items_ and the adapters in adapters_, while index_ only points at those same adapters, so
// it is cleared with them and deletes nothing. The second half guards option writes: setters
// consult the customization locks before reaching the base class, and RestoreLockedSettings puts
// locked values back into a devmode.
CDeviceModelMgrDdm::~CDeviceModelMgrDdm() {
    delete items_;
    items_ = nullptr;
    for (CDdmAdapter* adapter : adapters_) delete adapter;
    adapters_.clear();
    index_.clear();
}

// The base load runs first because building the adapters reads the model ID and the PDLKind option
// to choose which ones to make. The fourth argument is ignored and false is passed on. A later
// load keeps the adapters made by the first.
void CDeviceModelMgrDdm::LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool) {
    CDeviceModelMgr::LoadSettings(printer, kind, markLoaded, false);
    DdmInitAdapters();
}

void CDeviceModelMgrDdm::DdmInitAdapters() {
    if (adaptersBuilt_) return;
    // items_ must exist before the build, since the first adapter made receives it.
    if (!items_) items_ = new CDdmFeature(this);
    DdmBuildAdapters();
    adaptersBuilt_ = true;
}

// Clears the low four bits of the model number, so models that differ only there share a family:
// 0x7B3 gives 0x7B0. A null owner or an unreadable ID gives 0, which matches none of the families
// tested in MakeDdmAdapters.
uint16_t ReadDdmModelFamily(IDeviceModelMgr* owner) {
    std::string model;
    if (!owner || FAILED(owner->GetGlobalAttributeString("*ModelID:", model))) return 0;
    return static_cast<uint16_t>(StringToLongA(model) & 0xFFF0);
}

uint16_t CDeviceModelMgrDdm::GetModelFamily() { return ReadDdmModelFamily(this); }

// Creates the adapters and hands each one to add, which takes ownership. The order of the calls
// matters: in the manager, the first adapter to list an id serves it, so moving a line can change
// who answers an item. The Bridge list swaps three neighbouring pairs and leaves out one adapter.
// The owner must not be null, because its options are read further down.
void MakeDdmAdapters(IDeviceModelMgr* owner, CDdmFeature* items, DdmAdapterList list,
                     const std::function<void(CDdmAdapter*)>& add) {
    const bool bridge = list == DdmAdapterList::Bridge;
    // The generic adapter comes first, so an item a "*DdmMap:" feature claims is served by it.
    add(new CDdmAdapter_SimpleMap(owner, items));
    add(new CDdmAdpt_OffsetCatch(owner));
    add(new CDdmAdpt_WatermarkOptions(owner));
    add(new CDdmAdpt_EnableJBA(owner));
    add(new CDdmAdpt_NupType(owner));
    CDdmAdapter* const fields = new CDdmAdpt_DMFields(owner);
    CDdmAdapter* const formName = new CDdmAdpt_FormName(owner);
    // Both adapters of the pair are already constructed, so only the order of adding differs:
    // Manager takes fields then formName, Bridge the reverse. The two pairs below work the same
    // way.
    add(bridge ? formName : fields);
    add(bridge ? fields : formName);
    add(new CDdmAdpt_PunchHoleSetting(owner));
    add(new CDdmAdpt_FoldingType(owner));
    add(new CDdmAdpt_ResolutionPQYR(owner));
    CDdmAdapter* const quality = new CDdmAdpt_PrintQuality(owner);
    CDdmAdapter* const widthLength = new CDdmAdpt_PaperWidthLength(owner);
    add(bridge ? widthLength : quality);
    add(bridge ? quality : widthLength);
    CDdmAdapter* const driverVersion = new CDdmAdpt_DriverVersion(owner);
    CDdmAdapter* const devmodeVersion = new CDdmAdpt_DMDriverVersion(owner);
    add(bridge ? devmodeVersion : driverVersion);
    add(bridge ? driverVersion : devmodeVersion);
    add(new CDdmAdpt_DMStructVersion(owner));
    add(new CDdmAdpt_ModelName(owner));
    add(new CDdmAdpt_StampNameList(owner));
    add(new CDdmAdpt_StampColor(owner));
    add(new CDdmAdpt_MixStaple(owner));
    add(new CDdmAdpt_MixPunch(owner));
    add(new CDdmAdpt_Password(owner));
    add(new CDdmAdpt_NetworkAddress(owner));
    add(new CDdmAdpt_ModelID(owner));
    add(new CDdmAdpt_DelayedPrintTime(owner));
    add(new CDdmAdpt_UseTabCoatPaper(owner));
    add(new CDdmAdpt_DeviceName(owner));
    add(new CDdmAdpt_SpecVersion(owner));
    add(new CDdmAdpt_PunchEdge(owner));
    add(new CDdmAdpt_StapleEdge(owner));
    add(new CDdmAdpt_MarginEdge(owner));
    add(new CDdmAdpt_CellarboxNo(owner));
    add(new CDdmAdpt_PasswordWithEncrypting(owner));
    add(new CDdmAdpt_ConfigEnableBidi(owner));
    add(new CDdmAdpt_TonerSave(owner));
    add(new CDdmAdpt_ColorTemperature(owner));
    add(new CDdmAdpt_GammaCorrection(owner));
    // The families that know only the four-tray modules code the module their own way.
    const uint16_t family = ReadDdmModelFamily(owner);
    // Exactly one of the two tray module adapters is added. A model number of 0x7C5 is masked to
    // 0x7C0 and takes the first branch; family 0, from an unreadable ID, takes the second.
    if (family == 0x7B0 || family == 0x7C0 || family == 0x7D0 || family == 0x860) {
        add(new CDdmAdpt_TrayModuleSelect_Kisyu(owner));
    } else {
        add(new CDdmAdpt_TrayModuleSelect(owner));
    }
    add(new CDdmAdpt_PaperInDevice(owner));
    add(new CDdmAdpt_FixedQuality(owner));
    add(new CDdmAdpt_CustomPaperSize(owner));
    add(new CDdmAdpt_CustomPaperName(owner));
    add(new CDdmAdpt_StampScale(owner));
    add(new CDdmAdpt_PageComposeType(owner));
    add(new CDdmAdpt_MixPageOrientation(owner));
    add(new CDdmAdpt_PaperSize_PerfectBinding(owner));

    // An unreadable page language counts as one other than PostScript.
    std::string language;
    // Clearing the text drops anything a failed read may have left. The empty language then enters
    // the blocks for non-PostScript devices and skips those that need "PCL" or "ZRN".
    if (FAILED(owner->GetOptionString("PDLKind", language))) language.clear();
    const bool postScript = language == "PS";
    if (!postScript) {
        if (!bridge) add(new CDdmAdpt_OutputPaperSize(owner));
        add(new CDdmAdpt_ProfileInputImage(owner));
        add(new CDdmAdpt_FewColorPrint(owner));
        add(new CDdmAdpt_PrintType(owner));
        add(new CDdmAdpt_AdjustObject(owner));
        add(new CDdmAdpt_DefaultFontSize(owner));
        add(new CDdmAdpt_HeaderLFHeight(owner));
        add(new CDdmAdpt_MemorySelect(owner));
        add(new CDdmAdpt_GradationEnhance(owner));
    }
    // This overlaps the block above: "PCL" gets both sets, "PS" gets this one and the next, and
    // other languages get only the set above.
    if (postScript || language == "PCL") {
        add(new CDdmAdpt_SeparatorOptions(owner));
        add(new CDdmAdpt_CenterMargin(owner));
    }
    if (postScript) {
        add(new CDdmAdpt_OutputPaperSize_PS(owner));
        add(new CDdmAdpt_NegativeImage(owner));
    }
    if (language == "ZRN") add(new CDdmAdpt_ICMMode(owner));
    if (!postScript) {
        // Kept only where the device leaves one of its items unanswered.
        auto* requisite = new CDdmAdpt_RequisiteFeatures(owner);
        // Ownership passes to add only in this branch; otherwise the adapter is deleted here.
        // Being added last, it can claim in the manager's index only ids that no earlier adapter
        // holds.
        if (requisite->HasItemIds()) {
            add(requisite);
        } else {
            delete requisite;
        }
    }
}

void CDeviceModelMgrDdm::DdmBuildAdapters() {
    MakeDdmAdapters(this, items_, DdmAdapterList::Manager, [this](CDdmAdapter* adapter) { DdmAddAdapter(adapter); });
}

// Takes ownership of the adapter and indexes its ids. An adapter that lists no ids is still
// stored, so the destructor frees it. Id 0 is left out of the index, matching the lookup, which
// refuses 0.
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
    // The range is checked before the cast to DdmItemId, so a request such as 0x10005 is refused
    // and can't be mistaken for item 5.
    if (item == 0 || item > 0xFFFF) return nullptr;
    auto it = index_.find(static_cast<DdmItemId>(item));
    return it == index_.end() ? nullptr : it->second;
}

HRESULT CDeviceModelMgrDdm::DdmSetItemNumber(DEVMODEW* devmode, DWORD size, DWORD item, LONG value) {
    CDdmAdapter* adapter = DdmFindAdapter(item);
    return adapter ? adapter->SetItemNumber(devmode, size, static_cast<DdmItemId>(item), value) : E_FAIL;
}

// The adapter works on a local copy that starts with the caller's value, so it can see what was
// passed in. The result is copied back only on success; after a failure *value is unchanged.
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

// The four record calls carry no devmode, unlike the number and text calls.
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

// Walks the adapters rather than index_, so an id listed by two adapters appears twice, although
// only the earlier one serves it. Ids are appended in adapter order, and whatever items already
// held stays.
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
    // The class goes both ways: the adapter receives the caller's value, or -1 when no itemClass
    // was given. Only a result of 0 or more is written back, so a negative one leaves *itemClass
    // as it was.
    int32_t valueClass = itemClass ? static_cast<int32_t>(*itemClass) : -1;
    const uint32_t size = adapter->GetItemKind(static_cast<DdmItemId>(item), &valueClass);
    if (itemClass && valueClass >= 0) *itemClass = static_cast<DWORD>(valueClass);
    return size;
}

bool CDeviceModelMgrDdm::DdmEnumItemValues(DWORD item, std::list<std::string>& values) {
    // Clearing first means a false return leaves an empty list, not the caller's old values.
    // Numbers come back as decimal text, so 12 becomes "12".
    values.clear();
    CDdmAdapter* adapter = DdmFindAdapter(item);
    std::list<int32_t> numbers;
    if (!adapter || !adapter->EnumItemValues(static_cast<DdmItemId>(item), numbers)) return false;
    for (int32_t number : numbers) values.push_back(std::to_string(number));
    return true;
}

// ---- Locked settings ---------------------------------------------------------------------------

bool CDeviceModelMgrDdm::MayTake(const char* feature, const char* option) {
    // A null feature is let through here, leaving the base class to deal with it.
    if (!feature) return true;
    CCustomizeInfo customize(this);
    if (!customize.IsLocked(feature)) return true;
    // A locked feature still accepts the very option it is locked to, so writing the same value
    // again is not an error. A null option on a locked feature is refused.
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
    // Locks are compared as text, so the number is turned into decimal first: 3 is checked as "3".
    if (!MayTake(feature.c_str(), std::to_string(value).c_str())) return E_FAIL;
    return CDeviceModelMgr::SetOptionInt(feature, value);
}

HRESULT CDeviceModelMgrDdm::ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) {
    // A record has no option text to compare with the locked one: a locked record stays.
    if (CCustomizeInfo(this).IsLocked(feature.c_str())) return E_FAIL;
    return CDeviceModelMgr::ApplyOptionUpdate(feature, data, size);
}

// Brings a devmode back in line with the locks, feature by feature. If the features can't be
// listed, the devmode is left untouched.
void CDeviceModelMgrDdm::RestoreLockedSettings(DEVMODEW* devmode, DWORD size) {
    std::vector<std::string> features;
    if (FAILED(EnumFeatures(features))) return;
    CCustomizeInfo customize(this);
    for (const std::string& feature : features) {
        std::string locked;
        // A feature that is locked but has no customized default is skipped, as there is no value
        // to write.
        if (!customize.IsLocked(feature.c_str()) || !customize.GetCustomizedDefault(feature.c_str(), locked)) continue;
        PCSTR current = nullptr;
        // Only a successful read that equals the locked text skips the write; a failed read or a
        // null option counts as different.
        if (SUCCEEDED(GetOptionFromDevmode(devmode, size, feature.c_str(), &current)) && current && locked == current) {
            continue;
        }
        // Calls the base class directly, so the value isn't checked against the lock again. The
        // result is ignored, and one failed write doesn't stop the remaining features.
        CDeviceModelMgr::SetOptionInDevmode(devmode, size, feature.c_str(), locked.c_str());
    }
}

}  // namespace Kwpf
