// Adapters for what paper each tray holds and for the user paper forms the tray codes refer to.
#pragma once
#include <vector>

#include "outside/ddmadapter.h"
#include "paper/papersizerecord.h"

namespace Kwpf {

// The user forms as the tray and form items count them: the per-user forms first, then the
// common forms, numbered from 0 in that order.
std::vector<PaperSizeEntry> DdmUserForms(IDeviceModelMgr* owner);

// Size, feed direction, type, width, length and colour of the paper in each of 20 tray positions.
class CDdmAdpt_PaperInDevice : public CDdmAdapter {
public:
    explicit CDdmAdpt_PaperInDevice(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;

private:
    // The item after the high-capacity feeder's exchange of positions.
    DdmItemId Translate(DEVMODEW* devmode, DWORD size, DdmItemId id, int* feederKind);
    HRESULT SetPaperSize(DEVMODEW* devmode, DWORD size, DdmItemId asked, const char* feature, int32_t value);
};

// Width and length of the first 20 user forms.
class CDdmAdpt_CustomPaperSize : public CDdmAdapter {
public:
    explicit CDdmAdpt_CustomPaperSize(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

// Display names of the first 20 user forms.
class CDdmAdpt_CustomPaperName : public CDdmAdapter {
public:
    explicit CDdmAdpt_CustomPaperName(IDeviceModelMgr* owner);
    void GetItemIds(std::list<DdmItemId>& ids) override;
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) override;
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) override;
};

}  // namespace Kwpf
