// Adapters for the device's own switches (bidirectional communication, toner saving, tray
// module, memory), colour and image items (colour temperature, gamma, negative image, colour
// management, the fixed toner densities, gradation), layout items (output paper on PostScript,
// stamp scale, page composition, orientation of mixed pages), the write-only passwords and the
// items every driver must answer.
#pragma once
#include "outside/ddmadapter.h"
#include "outside/ddmlayoutadapters.h"

namespace Kwpf {

class CDdmAdpt_ConfigEnableBidi : public CDdmAdapter {
public:
    explicit CDdmAdpt_ConfigEnableBidi(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;

private:
    const char* SwitchFeature(DEVMODEW* devmode, DWORD size, HRESULT* readResult);
};

class CDdmAdpt_TonerSave : public CDdmAdapter {
public:
    explicit CDdmAdpt_TonerSave(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// The output paper of the PostScript driver, with its own switch for booklets; it serves the
// item of the output-paper adapter of the other page languages.
class CDdmAdpt_OutputPaperSize_PS : public CDdmAdpt_OutputPaperSize {
public:
    explicit CDdmAdpt_OutputPaperSize_PS(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_ColorTemperature : public CDdmAdapter {
public:
    explicit CDdmAdpt_ColorTemperature(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_GammaCorrection : public CDdmAdapter {
public:
    explicit CDdmAdpt_GammaCorrection(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_NegativeImage : public CDdmAdapter {
public:
    explicit CDdmAdpt_NegativeImage(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// The tray module as the position of its option in the option list.
class CDdmAdpt_TrayModuleSelect : public CDdmAdapter {
public:
    explicit CDdmAdpt_TrayModuleSelect(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// The tray module of the families that know only the four-tray modules, with a code of their own.
class CDdmAdpt_TrayModuleSelect_Kisyu : public CDdmAdpt_TrayModuleSelect {
public:
    explicit CDdmAdpt_TrayModuleSelect_Kisyu(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_MemorySelect : public CDdmAdapter {
public:
    explicit CDdmAdpt_MemorySelect(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_ICMMode : public CDdmAdapter {
public:
    explicit CDdmAdpt_ICMMode(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_FixedQuality : public CDdmAdapter {
public:
    explicit CDdmAdpt_FixedQuality(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_StampScale : public CDdmAdapter {
public:
    explicit CDdmAdpt_StampScale(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

class CDdmAdpt_PageComposeType : public CDdmAdapter {
public:
    explicit CDdmAdpt_PageComposeType(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_GradationEnhance : public CDdmAdapter {
public:
    explicit CDdmAdpt_GradationEnhance(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_MixPageOrientation : public CDdmAdapter {
public:
    explicit CDdmAdpt_MixPageOrientation(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// Passwords an outside program may set but never read back.
class CDdmAdpt_PasswordWithEncrypting : public CDdmAdapter {
public:
    explicit CDdmAdpt_PasswordWithEncrypting(IDeviceModelMgr* owner);
    void GetItemIds(std::list<DdmItemId>& ids) override;
    uint32_t GetItemKind(DdmItemId id, int32_t* valueClass) override;
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) override;
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) override;
    bool GetItemTypeAndSize(DdmItemId id, std::string& feature, int32_t* kind, uint32_t* size) override;

private:
    // Characters of the item: the longest password and its terminator; 0 when the length is unknown.
    uint32_t ItemLength(const char* feature);
};

// Fixed answers for the items a device without those features must still serve.
class CDdmAdpt_RequisiteFeatures : public CDdmAdapter {
public:
    explicit CDdmAdpt_RequisiteFeatures(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
    // Whether the device leaves at least one of the items to this adapter.
    virtual bool HasItemIds();
};

}  // namespace Kwpf
