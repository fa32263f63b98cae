// Adapters for the items that identify the driver and the printer, expose fields of the public
// DEVMODE, carry free texts, answer for other items, and carry the job passwords in their
// protected form only.
#pragma once
#include "outside/ddmadapter.h"

namespace Kwpf {

// Declares adapters that translate between a DEVMODE and numbered items, so that a caller can read
// or write a setting by its id. Each class is built on the device model manager it is given and
// names the ids it serves by filling the list passed to GetItemIds. A later call brings the
// DEVMODE, its size and an id to either the number pair or the text pair of overrides; no class
// here overrides both pairs. The value travels through the last parameter and the outcome through
// the HRESULT. None of the classes declares a data member of its own.
class CDdmAdpt_DeviceName : public CDdmAdapter {
public:
    explicit CDdmAdpt_DeviceName(IDeviceModelMgr* owner);
    void GetItemIds(std::list<DdmItemId>& ids) override;
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) override;
    // The Windows DEVMODEW keeps dmDeviceName in 32 UTF-16 units, so with its terminator that
    // field holds a name of at most 31 units, while the string passed here has no such bound.
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) override;
};

// The platform's dmSpecVersion is a 16-bit WORD with the version in hexadecimal digits: 0x0401 is
// the number 1025 when it is passed as an int32_t.
class CDdmAdpt_SpecVersion : public CDdmAdapter {
public:
    explicit CDdmAdpt_SpecVersion(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

// Distinct from CDdmAdpt_DriverVersion further down: each has its own GetItemIds and number pair,
// so a change to one does not reach the other.
class CDdmAdpt_DMDriverVersion : public CDdmAdapter {
public:
    explicit CDdmAdpt_DMDriverVersion(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

// The platform's dmFields is an unsigned mask of 32 bits, so a number that carries it is a bit
// pattern and not a quantity: orientation (1) together with paper size (2) gives 3.
class CDdmAdpt_DMFields : public CDdmAdapter {
public:
    explicit CDdmAdpt_DMFields(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

// A call carries one int32_t, so width and length cannot be set together in a single call. DEVMODE
// holds both as 16-bit values in tenths of a millimetre, which makes A4 2100 by 2970.
class CDdmAdpt_PaperWidthLength : public CDdmAdapter {
public:
    explicit CDdmAdpt_PaperWidthLength(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

// In a DEVMODE, dmPrintQuality is signed: a positive number is a resolution in dots per inch and
// the predefined qualities are negative, so a value below zero is not an error in itself.
class CDdmAdpt_PrintQuality : public CDdmAdapter {
public:
    explicit CDdmAdpt_PrintQuality(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

// As with the device name, dmFormName has room for 32 UTF-16 units, terminator included.
class CDdmAdpt_FormName : public CDdmAdapter {
public:
    explicit CDdmAdpt_FormName(IDeviceModelMgr* owner);
    void GetItemIds(std::list<DdmItemId>& ids) override;
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) override;
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) override;
};

class CDdmAdpt_ResolutionPQYR : public CDdmAdapter {
public:
    explicit CDdmAdpt_ResolutionPQYR(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

class CDdmAdpt_DriverVersion : public CDdmAdapter {
public:
    explicit CDdmAdpt_DriverVersion(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

class CDdmAdpt_DMStructVersion : public CDdmAdapter {
public:
    explicit CDdmAdpt_DMStructVersion(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

class CDdmAdpt_ModelName : public CDdmAdapter {
public:
    explicit CDdmAdpt_ModelName(IDeviceModelMgr* owner);
    void GetItemIds(std::list<DdmItemId>& ids) override;
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) override;
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) override;
};

// Numeric counterpart to the text adapter above; an item is either a number or a text here, which
// is why the two need separate classes.
class CDdmAdpt_ModelID : public CDdmAdapter {
public:
    explicit CDdmAdpt_ModelID(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

class CDdmAdpt_NetworkAddress : public CDdmAdapter {
public:
    explicit CDdmAdpt_NetworkAddress(IDeviceModelMgr* owner);
    void GetItemIds(std::list<DdmItemId>& ids) override;
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) override;
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) override;
};

class CDdmAdpt_CellarboxNo : public CDdmAdapter {
public:
    explicit CDdmAdpt_CellarboxNo(IDeviceModelMgr* owner);
    void GetItemIds(std::list<DdmItemId>& ids) override;
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) override;
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) override;
};

class CDdmAdpt_StampNameList : public CDdmAdapter {
public:
    explicit CDdmAdpt_StampNameList(IDeviceModelMgr* owner);
    void GetItemIds(std::list<DdmItemId>& ids) override;
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) override;
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) override;
};

class CDdmAdpt_StampColor : public CDdmAdapter {
public:
    explicit CDdmAdpt_StampColor(IDeviceModelMgr* owner);
    HRESULT SetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t value) override;
    HRESULT GetItemNumber(DEVMODEW* devmode, DWORD size, DdmItemId id, int32_t* value) override;
    void GetItemIds(std::list<DdmItemId>& ids) override;
};

class CDdmAdpt_Password : public CDdmAdapter {
public:
    explicit CDdmAdpt_Password(IDeviceModelMgr* owner);
    void GetItemIds(std::list<DdmItemId>& ids) override;
    uint32_t GetItemKind(DdmItemId id, int32_t* valueClass) override;
    HRESULT GetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, std::u16string& text) override;
    HRESULT SetItemTextW(DEVMODEW* devmode, DWORD size, DdmItemId id, const std::u16string& text) override;
    // Answers with a bool and not an HRESULT. Test it directly: false converts to 0, which the
    // SUCCEEDED macro would take for success.
    bool GetItemTypeAndSize(DdmItemId id, std::string& feature, int32_t* kind, uint32_t* size) override;

private:
    // Characters of the protected form with its terminator; 0 when the length is unknown.
    uint32_t ProtectedLength(const char* feature);
};

}  // namespace Kwpf
