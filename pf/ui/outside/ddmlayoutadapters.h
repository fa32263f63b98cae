// Adapters for the job type, the N-up layout, the output and perfect-binding paper sizes, the
// adjusted object kinds, the delayed print time, two font sizes and two fixed answers.
#pragma once
#include "outside/ddmadapter.h"

namespace Kwpf {

// The class adds no data members, and each call brings its own DEVMODE, so whatever is remembered
// between calls lies in the base class or behind the owner. Keep it that way when adding an item,
// or two DEVMODEs could mix their values.
class CDdmAdpt_PrintType : public CDdmAdapter {
public:
    // Explicit, so that a plain IDeviceModelMgr pointer is not silently turned into an adapter
    // where one is expected.
    explicit CDdmAdpt_PrintType(IDeviceModelMgr* owner);
    // The size travels with the pointer because a DEVMODE varies in length with its driver-private
    // part. The override keyword turns any drift from the base signature into a compile error
    // instead of a second, uncalled overload.
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    // The number comes back through the last parameter and success through the HRESULT, so test
    // the result before using the number.
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    // The id is passed because the permitted values are asked for one item at a time, while
    // GetItemIds names the items themselves.
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_NupType : public CDdmAdapter {
public:
    explicit CDdmAdpt_NupType(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_OutputPaperSize : public CDdmAdapter {
public:
    explicit CDdmAdpt_OutputPaperSize(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// This has the same overrides as CDdmAdpt_OutputPaperSize but derives straight from CDdmAdapter,
// so a change to one paper size adapter does not reach the other.
class CDdmAdpt_PaperSize_PerfectBinding : public CDdmAdapter {
public:
    explicit CDdmAdpt_PaperSize_PerfectBinding(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

class CDdmAdpt_AdjustObject : public CDdmAdapter {
public:
    explicit CDdmAdpt_AdjustObject(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
    bool EnumItemValues(DdmItemId id, std::list<int32_t>& values) override;
};

// From here down the adapters do not override EnumItemValues, so a request for their permitted
// values is answered by CDdmAdapter's own version.
class CDdmAdpt_DelayedPrintTime : public CDdmAdapter {
public:
    explicit CDdmAdpt_DelayedPrintTime(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

class CDdmAdpt_DefaultFontSize : public CDdmAdapter {
public:
    explicit CDdmAdpt_DefaultFontSize(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

class CDdmAdpt_HeaderLFHeight : public CDdmAdapter {
public:
    explicit CDdmAdpt_HeaderLFHeight(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

class CDdmAdpt_FewColorPrint : public CDdmAdapter {
public:
    explicit CDdmAdpt_FewColorPrint(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

}  // namespace Kwpf
