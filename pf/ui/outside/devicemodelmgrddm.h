// The device model manager that answers outside programs: a plain manager over the DEVMODE the
// settings exchange loaded, plus the item operations, which it routes to the adapter serving the
// item. It owns the item table and the adapters.
#pragma once
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/devicemodelmgr.h"
#include "outside/ddmadapter.h"

namespace Kwpf {

// The model family: "*ModelID:" with its low four bits cleared (0 when it cannot be read).
uint16_t ReadDdmModelFamily(IDeviceModelMgr* owner);

// Whose adapter list is built: the settings manager's, or the security-watermark bridge's, which
// orders three pairs of the first adapters its own way and reads the output paper size of the
// page languages other than PostScript itself (so it has no adapter for it here).
enum class DdmAdapterList { Manager, Bridge };

// Makes the adapter list over the item table: the generic adapter, the specialised adapters in
// their fixed order (with the tray-module adapter the model family chooses) and the groups the
// page language chooses. Each adapter made goes to `add`, which owns it from then on.
void MakeDdmAdapters(IDeviceModelMgr* owner, CDdmFeature* items, DdmAdapterList list,
                     const std::function<void(CDdmAdapter*)>& add);

class CDeviceModelMgrDdm : public CDeviceModelMgr {
public:
    CDeviceModelMgrDdm() = default;

    ~CDeviceModelMgrDdm() override;
    void LoadSettings(HANDLE printer, DWORD kind, bool markLoaded, bool reset) override;
    HRESULT DdmSetItemNumber(DEVMODEW* devmode, DWORD size, DWORD item, LONG value) override;
    HRESULT DdmGetItemNumber(DEVMODEW* devmode, DWORD size, DWORD item, LONG* value) override;
    HRESULT DdmSetItemText(DEVMODEW* devmode, DWORD size, DWORD item, PCSTR text, DWORD length) override;
    HRESULT DdmGetItemTextRef(DEVMODEW* devmode, DWORD size, DWORD item, PCWSTR* text) override;
    HRESULT DdmGetItemText(DEVMODEW* devmode, DWORD size, DWORD item, LPSTR buffer, DWORD* length) override;
    HRESULT DdmSetItemRecord(DWORD item, const tagLOGFONTW& record) override;
    HRESULT DdmSetItemShortRecord(DWORD item, const tagLOGFONTA& record) override;
    HRESULT DdmGetItemRecord(DWORD item, tagLOGFONTW* record) override;
    HRESULT DdmGetItemShortRecord(DWORD item, tagLOGFONTA* record) override;
    void DdmEnumItemIds(std::list<DWORD>& items) override;
    DWORD DdmGetItemType(DWORD item, DWORD* itemClass) override;
    // The values as decimal texts.
    bool DdmEnumItemValues(DWORD item, std::list<std::string>& values) override;
    virtual void DdmInitAdapters();

    // The administrator's locked settings keep their locked value whatever an item writes.
    HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR option) override;
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override;
    HRESULT SetOptionInt(const std::string& feature, int value) override;
    HRESULT ApplyOptionUpdate(const std::string& feature, const BYTE* data, DWORD size) override;
    // Puts every locked setting of the DEVMODE back to its locked value (after a DEVMODE from
    // outside was taken whole).
    void RestoreLockedSettings(DEVMODEW* devmode, DWORD size);

    void DdmBuildAdapters();
    void DdmAddAdapter(CDdmAdapter* adapter);
    CDdmAdapter* DdmFindAdapter(DWORD item);

    // The model family: "*ModelID:" with its low four bits cleared.
    uint16_t GetModelFamily();
    // The adapters in creation order (tests).
    const std::vector<CDdmAdapter*>& GetAdapters() const { return adapters_; }

private:
    // False when the feature is locked to another value than the option.
    bool MayTake(const char* feature, const char* option);

    CDdmFeature* items_ = nullptr;
    std::vector<CDdmAdapter*> adapters_;
    std::unordered_map<DdmItemId, CDdmAdapter*> index_;
    bool adaptersBuilt_ = false;
};

}  // namespace Kwpf
