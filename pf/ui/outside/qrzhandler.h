// The bridge to the security-watermark product: describes the driver's settings to the product
// as (public number, value) records read through an adapter list of its own, opens the product's
// settings dialog, asks it to check its settings against the driver's and, at print time, how
// many outputs a job gives. One product handle per operation; the adapter list lives as long as
// the bridge.
#pragma once
#include <windows.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bindings/qrzbinding.h"
#include "outside/ddmadapter.h"

namespace Kwpf {

class IDeviceModelMgr;

// The product's dialog was not shown.
constexpr int32_t kQrzDialogNotShown = 2;
// The largest settings block the driver keeps for the product, however it comes (the product's
// dialog, an outside program's exchange).
constexpr uint32_t kQrzMaxSettingsSize = 1u << 20;
// The string of the description's strings that holds the product's language number.
constexpr UINT kQrzLanguageIdString = 8308;

class CQrzHandler {
public:
    CQrzHandler(HANDLE printer, IDeviceModelMgr* manager);
    CQrzHandler(const CQrzHandler&) = delete;
    CQrzHandler& operator=(const CQrzHandler&) = delete;

    virtual ~CQrzHandler();
    // The description enables the product, it is installed and it knows the driver. Asked first:
    // it fills the driver name the product handle is made with.
    virtual bool IsInteractionEnabled();
    // The product's dialog answer (1 accepted), or 2 when it was not shown.
    virtual int32_t ShowSettingsDialog(HWND parent);
    // The product's answer (0 conflict), 1 without product settings, -1 on failure.
    virtual int32_t CheckConflict(HWND parent);
    virtual bool GetNumberOfOutputs(const std::vector<BYTE>& settings, const std::vector<BYTE>& jobData,
                                    DWORD* count);

    bool IsPrinterRegistered();
    QrzHandle CreateHandle();
    bool FillDriverSettings(QrzHandle handle);
    size_t BuildAdapterList();
    void AddAdapter(CDdmAdapter* adapter);
    // The adapter that serves the item in the bridge's list (null: none, or no list yet).
    CDdmAdapter* FindAdapter(DdmItemId item) const;

    const std::vector<QrzDriverSetting>& GetDriverSettings() const { return records_; }
    const std::vector<CDdmAdapter*>& GetAdapters() const { return adapters_; }

private:
    // The bridge's adapters reach the items they depend on through the bridge's own index: the
    // manager the bridge works over answers no items.
    class ItemRoute : public IDdmItemRoute {
    public:
        explicit ItemRoute(const CQrzHandler& bridge) : bridge_(bridge) {}
        HRESULT RouteGetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, LONG* value) override;
        HRESULT RouteSetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, LONG value) override;
        HRESULT RouteGetItemTextRef(DEVMODEW* devmode, DWORD size, DdmItemId id, PCWSTR* text) override;
        HRESULT RouteSetItemText(DEVMODEW* devmode, DWORD size, DdmItemId id, PCSTR text, DWORD length) override;

    private:
        const CQrzHandler& bridge_;
    };

    HANDLE printer_;
    std::vector<QrzDriverSetting> records_;
    IDeviceModelMgr* manager_;
    std::vector<CDdmAdapter*> adapters_;
    std::unordered_map<DdmItemId, CDdmAdapter*> index_;
    CDdmFeature* items_ = nullptr;
    std::string driverName_;
    std::string printerName_;
    ItemRoute route_{*this};
};

}  // namespace Kwpf
