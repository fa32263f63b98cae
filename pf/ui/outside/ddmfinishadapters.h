// Adapters for hole punching, stapling and the binding edge: each folds several features and
// items of the description into one numbered item with a code table of its own.
#pragma once
#include "outside/ddmadapter.h"

namespace Kwpf {

// Translates between item codes and the driver's option names for finishing. Each class names its
// item in GetItemIds, offers codes in EnumItemValues and converts them in GetItemNumber and
// SetItemNumber. The classes do not call one another directly: where one depends on another it
// asks the manager for the item number, so those numbers and their codes are a contract between
// them. Several also read and write the same punch and staple menus.
class CDdmAdpt_PunchHoleSetting : public CDdmAdapter {
public:
    explicit CDdmAdpt_PunchHoleSetting(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// Works on the same punch menu as the hole pattern; clearing it changes only a coil punch on tab
// paper.
class CDdmAdpt_UseTabCoatPaper : public CDdmAdapter {
public:
    explicit CDdmAdpt_UseTabCoatPaper(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// Reads as 0 unless mixed sizes are enabled, but a write goes to the staple menu regardless.
class CDdmAdpt_MixStaple : public CDdmAdapter {
public:
    explicit CDdmAdpt_MixStaple(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// A derived value: reading combines two options, and writing changes nothing.
class CDdmAdpt_MixPunch : public CDdmAdapter {
public:
    explicit CDdmAdpt_MixPunch(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// Joins punching on or off, mixed sizes and the punched edge. The edge lies in the feature that
// also holds the two-staple position.
class CDdmAdpt_PunchEdge : public CDdmAdapter {
public:
    explicit CDdmAdpt_PunchEdge(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// One code stands for both the number of staples and their position, so most writes touch two
// features.
class CDdmAdpt_StapleEdge : public CDdmAdapter {
public:
    explicit CDdmAdpt_StapleEdge(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// Keeps no option of its own: the edge is worked out from the binding item, and writing it also
// depends on orientation and pages per sheet.
class CDdmAdpt_MarginEdge : public CDdmAdapter {
public:
    explicit CDdmAdpt_MarginEdge(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

}  // namespace Kwpf
