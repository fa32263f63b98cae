// The two items the security-watermark product reads through its bridge with meanings of their
// own: the paper size as the product numbers it (item 8) and the output paper size (item 262).
// Both are read-only; they are made only for the bridge's adapter list, in front of the others.
#pragma once
#include "outside/ddmadapter.h"

class CDdmAdpt_PaperSizeForQRZ : public Kwpf::CDdmAdapter {
public:
    explicit CDdmAdpt_PaperSizeForQRZ(Kwpf::IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, Kwpf::DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, Kwpf::DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<Kwpf::DdmItemId>& ids) override;
};

class CDdmAdpt_OutputPaperSizeForQRZ : public Kwpf::CDdmAdapter {
public:
    explicit CDdmAdpt_OutputPaperSizeForQRZ(Kwpf::IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, Kwpf::DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, Kwpf::DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<Kwpf::DdmItemId>& ids) override;
};
