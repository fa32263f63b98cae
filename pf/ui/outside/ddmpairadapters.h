// Adapters that present one feature as a pair of numbered items, each answered from a constant
// option table: offset stacking, watermark placement, accounting, folding, input profile,
// separator sheets and the centre margin.
#pragma once
#include "outside/ddmadapter.h"

namespace Kwpf {

class CDdmAdpt_OffsetCatch : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_OffsetCatch(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
};

class CDdmAdpt_WatermarkOptions : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_WatermarkOptions(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
};

class CDdmAdpt_EnableJBA : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_EnableJBA(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
};

class CDdmAdpt_FoldingType : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_FoldingType(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;

private:
    // Writes the option of the row `offset` rows after the first row of the fold kind; the
    // offset must keep to that kind's pair of rows.
    HRESULT SetKindRow(DEVMODEW* devmode, DWORD size, int32_t kind, LONG offset);
};

class CDdmAdpt_ProfileInputImage : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_ProfileInputImage(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
};

class CDdmAdpt_SeparatorOptions : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_SeparatorOptions(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
};

class CDdmAdpt_CenterMargin : public CDdmAdpt_MultiIDs {
public:
    explicit CDdmAdpt_CenterMargin(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
};

}  // namespace Kwpf
