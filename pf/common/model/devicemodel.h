// The device model interface shared by the three kinds of model of one printer (the plug-in's
// own description, the core driver's GPD or PPD, the public DEVMODE) and the container that
// holds one model of each kind for a device model manager.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/printerdata.h"
#include "description/ddattribute.h"
#include "description/description.h"

namespace Kwpf {

// Model kinds.
enum DeviceModelKind : DWORD {
    kModelPlugIn = 0,  // the system's own description and the settings stores
    kModelCore = 1,    // the core driver's GPD or PPD, through its helper
    kModelPublic = 2,  // the public part of the DEVMODE
};

// Attribute data types (the numbering of the core's PostScript helper).
enum AttributeDataType : DWORD {
    kAttrNone = 0,
    kAttrBool = 1,
    kAttrInt = 2,
    kAttrDword = 4,
    kAttrAscii = 5,
    kAttrUnicode = 6,
    kAttrBinary = 7,  // 8-bit text without terminating zero
    kAttrSize = 8,
    kAttrRect = 9,
};

// What every device model answers. The base answers 0 for the enumeration, option and
// attribute operations, E_FAIL for the keyword-value and device-font operations and state 3
// for stored-value states. Data handed out (keywords, lists, attribute data) stays owned by
// the model or by the object it consulted.
class CDeviceModel {
public:
    CDeviceModel() = default;
    CDeviceModel(const CDeviceModel&) = delete;
    CDeviceModel& operator=(const CDeviceModel&) = delete;

    virtual ~CDeviceModel();
    virtual HRESULT EnumFeatureNodes(std::vector<DXDNODE>& nodes);
    virtual HRESULT Reserved1();
    virtual HRESULT EnumFeatures(PCSTR** features, DWORD* count);
    virtual HRESULT EnumOptionsOfNode(const DXDNODE* feature, PCSTR** options, DWORD* count);
    virtual HRESULT EnumOptions(PCSTR feature, PCSTR** options, DWORD* count);
    virtual HRESULT GetFontSubstitution(PCWSTR trueTypeFace, PCWSTR* deviceFont);
    virtual HRESULT GetBinarySetting(PCSTR feature, BYTE* buffer, DWORD* size);
    virtual HRESULT GetOption(PCSTR feature, PCSTR* option);
    virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, PCSTR feature, PCSTR* option);
    virtual HRESULT SetFontSubstitution(PCWSTR trueTypeFace, PCWSTR deviceFont);
    virtual HRESULT SetBinarySetting(PCSTR feature, const BYTE* bytes, DWORD size);
    virtual HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result);
    virtual HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                                       DWORD* result);
    virtual HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                               const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written, DWORD* result);
    virtual HRESULT GetNodeAttribute(const DXDNODE* feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                     DWORD* size);
    virtual HRESULT GetFeatureAttribute(PCSTR feature, PCSTR attribute, DWORD* type, const BYTE** data,
                                        DWORD* size);
    virtual HRESULT GetGlobalAttribute(PCSTR attribute, DWORD* type, const BYTE** data, DWORD* size);
    virtual HRESULT GetNodeOptionAttribute(const DXDNODE* feature, PCSTR option, PCSTR attribute, DWORD* type,
                                           const BYTE** data, DWORD* size);
    virtual HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type,
                                       const BYTE** data, DWORD* size);
    virtual HRESULT Reserved2();
    virtual HRESULT GetRootKeywordValue(PCSTR keyword, CDDAttribute& view);
    virtual HRESULT GetNodeKeywordValue(const DXDNODE* node, PCSTR keyword, CDDAttribute& view);
    virtual HRESULT GetFeatureKeywordValue(PCSTR feature, PCSTR keyword, CDDAttribute& view);
    virtual HRESULT GetOptionKeywordValue(const DXDNODE* feature, PCSTR option, PCSTR keyword,
                                          CDDAttribute& view);
    virtual HRESULT GetFeatureOptionKeywordValue(PCSTR feature, PCSTR option, PCSTR keyword, CDDAttribute& view);
    virtual bool SaveSettings(HANDLE printer, DWORD kind);
    virtual bool LoadSettings(HANDLE printer, DWORD kind);
    virtual void BindSource(DEVMODEW* devmode);
    virtual void BindSettingsBuffer(void* privatePart);
    virtual void BindPsHelper(IPrintCoreHelperPS* helper);
    virtual void BindUniHelper(IPrintCoreHelperUni* helper);
    virtual void SaveFavoriteOptions(HANDLE printer, std::u16string favorite);
    virtual void LoadFavoriteOptions(HANDLE printer, std::u16string favorite);
    virtual HRESULT EnumDeviceFonts(PCSTR** fonts, DWORD* count);
    virtual HRESULT Reserved3();
    virtual HRESULT GetDeviceFontAttribute(PCSTR font, PCSTR attribute, DWORD* type, const BYTE** data,
                                           DWORD* size);
    virtual HRESULT GetDeviceFontKeywordValue(PCSTR font, PCSTR keyword, CDDAttribute& view);
    virtual DWORD GetStoredValueState(DWORD store, PCSTR feature);
};

// One model of each kind for one device model manager; owns them.
class CDeviceModelContainer {
public:
    CDeviceModelContainer() = default;
    CDeviceModelContainer(const CDeviceModelContainer&) = delete;
    CDeviceModelContainer& operator=(const CDeviceModelContainer&) = delete;

    virtual ~CDeviceModelContainer();
    virtual void ReleaseModels();
    virtual void CreateGpdModel(IPrintCoreHelperUni* helper);
    virtual void CreatePpdModel(IPrintCoreHelperPS* helper);
    virtual void CreatePlugInModel(CDeviceDescription_PlugIn* description, void* privatePart, HANDLE printer);
    virtual void CreatePublicModel(DEVMODEW* devmode);
    virtual CDeviceModel* GetModel(DWORD kind);
    // A kind already held keeps its model; the caller then still owns `model`.
    virtual void SetModel(DWORD kind, CDeviceModel* model);
    virtual bool IsGpd();
    virtual void BindPublicSource(DEVMODEW* devmode);
    virtual void BindPlugInSettings(void* privatePart);
    virtual void BindPsHelper(IPrintCoreHelperPS* helper);
    virtual void BindUniHelper(IPrintCoreHelperUni* helper);

    // The core feature name a plug-in feature node maps onto (empty: it maps onto none), as
    // the manager read it just before making the feature of that node: the feature's
    // constructor takes it instead of reading the description again. It holds for the one
    // construction it is handed to: taking it (for the same node) or clearing it ends it.
    void HandMapName(DWORD node, std::string coreName);
    bool TakeMapName(DWORD node, std::string& coreName);
    void ClearMapName();

private:
    void Hold(DWORD kind, std::unique_ptr<CDeviceModel> model);

    bool mapNameHanded_ = false;
    DWORD mapNameNode_ = 0;
    std::string mapName_;

    std::map<DWORD, CDeviceModel*> models_;
    bool gpd_ = false;
};

}  // namespace Kwpf
