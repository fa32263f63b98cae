// The plug-in's answers to the driver core on the private part of the DEVMODE: its size, a
// default, the conversion of an older part and the merge of an application's part, and the
// stored default of each printer (in printer data and in the driver's ".dxdm" file).
//
// Every DEVMODE here may come from an application or a document. No size it carries is trusted:
// the public size and extra size, the core's part size, and the private part's own size fields
// are checked against the buffers the core hands over before anything is read or copied; a
// private part that fails the checks is treated like one of another driver (the output keeps
// the core's defaults and only gets a new header and flags).
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "description/description.h"
#include "settings/privatedm.h"

namespace Kwpf {

class CPreservation;
class CDMLiteAccess;
class CPreConfigInfo;
class IDeviceModelMgr;
struct DevmodeEmulationTable;

// Which side a handler works for.
constexpr int32_t kHandlerSideRendering = 1;
constexpr int32_t kHandlerSideConfiguration = 2;

class CDevmodeHandler {
public:
    CDevmodeHandler(HANDLE printer, int32_t side);
    CDevmodeHandler(const CDevmodeHandler&) = delete;
    CDevmodeHandler& operator=(const CDevmodeHandler&) = delete;

    virtual ~CDevmodeHandler();
    virtual DWORD GetPrivateDevmodeSize();
    virtual HRESULT CopyStoredDefault(OEMDMPARAM* request, bool checkMeasurement);
    virtual HRESULT BuildDefault(OEMDMPARAM* request, IDeviceModelMgr* manager);
    virtual HRESULT Convert(OEMDMPARAM* request);
    virtual HRESULT Merge(OEMDMPARAM* request);
    // Takes the application's public fields over as the ".cfg" emulation table says.
    virtual HRESULT ApplyDevmodeEmulation(OEMDMPARAM* request);
    // After a merge: first-use initialisation of the core's fields and the public fields that
    // follow the settings; false when there is no description to read them from.
    virtual bool UpdatePublicFields(DEVMODEW* devmode, void* privatePart, IPrintCoreHelper* core);
    virtual bool RefreshStoredDefault();
    virtual bool ApplyCustomizedDefaults(DEVMODEW* devmode, void* privatePart, IPrintCoreHelper* core);
    virtual bool ApplyCustomizedDeviceFeatures(IDeviceModelMgr* manager);
    virtual BYTE* LoadStoredDefault();

    bool ApplyCustomizedCoreFeatures(CDMLiteAccess* light, IPrintCoreHelper* core, bool firstUse);
    bool ApplyCustomizedTraySelection(DEVMODEW* devmode, CDMLiteAccess* light, IPrintCoreHelper* core,
                                      bool firstUse);
    bool ApplyCustomizedCoreFeature(CDMLiteAccess* light, IPrintCoreHelper* core, const char* feature,
                                    bool firstUse, bool generalList);
    bool ApplyCustomizedResolution(CDMLiteAccess* light, bool firstUse);
    bool IsCustomizedFeature(CDMLiteAccess* light, const char* feature, bool firstUse);

    // Paper fields of a Unidrv merge.
    void ApplyPaperInfo(OEMDMPARAM* request);
    bool GetFormSize(DWORD formNumber, LONG* shorter, LONG* longer);
    void MatchFormToPaperSize(const DEVMODEW* input, DEVMODEW* output);
    // The ".cfg" emulation table, read at the first request (null when the driver has none).
    DevmodeEmulationTable* GetEmulationTable();

    // Reads the ".dxdm" file into the stored-default buffer; null when there is no valid one.
    BYTE* LoadDefaultFile();
    bool SaveStoredDefault(const BYTE* part);
    bool SaveDefaultFile(const BYTE* part);
    // True when the part was made for the other measurement system and this user may
    // administer the printer (and so may store a new default).
    bool IsOtherMeasurementAdmin(const BYTE* part);
    // Header and flags of a new part; the output must hold at least the header.
    void WriteHeader(BYTE* part);
    void InitFlags(BYTE* part, IDeviceModelMgr* manager);
    bool SetDescriptionDefaults(DEVMODEW* devmode, IDeviceModelMgr* manager);
    // Copies the input part's data when its version and model allow and it fits the output;
    // `inputSize` and `outputSize` are the checked extents of the two parts.
    void MergePrivateData(const BYTE* input, DWORD inputSize, BYTE* output, DWORD outputSize);

    HANDLE GetPrinter() const { return printer_; }
    int32_t GetSide() const { return side_; }
    bool IsStoredDefaultLoaded() const { return storedLoaded_ != 0; }
    DWORD GetStoredDefaultSize() const { return storedLoaded_ ? storedSize_ : 0; }
    CDMLiteAccess* GetLightAccess() const { return light_.get(); }

    // True when `bytes` (of which `count` were read) make a valid stored default for this
    // version of the driver.
    static bool IsValidStoredDefault(const BYTE* bytes, DWORD count);
    // True when the current user measures in U.S. units.
    static bool IsUserUSMeasurement();
    // The bytes of the private part `part` that lie inside the full DEVMODE; 0 when it does not
    // lie inside.
    static DWORD PartExtentInDevmode(const DEVMODEW* devmode, const void* part);

private:
    CDeviceDescription_PlugIn* Description();
    bool EnsureMustStore();
    // The stored default, looked for in memory, then printer data, then the file.
    const BYTE* FindStoredDefault();
    bool AcceptStoredDefault(const BYTE* bytes, DWORD count);
    // The checked size of the request's input part; 0 when it fails the checks.
    DWORD CheckedInputPartSize(const OEMDMPARAM* request) const;
    // The light access pointed at this DEVMODE, its layout caches loaded afresh, with the
    // per-user device caches when asked.
    CDMLiteAccess* PrepareLightAccess(DEVMODEW* devmode, void* privatePart, IPrintCoreHelper* core,
                                      bool perUserDeviceCaches);
    bool IsPostScript() const;

    HANDLE printer_;
    CDeviceDescription_PlugIn* description_ = nullptr;
    bool descriptionTried_ = false;
    CPreservation* mustStore_ = nullptr;
    bool mustStoreBound_ = false;
    BYTE storedLoaded_ = 0;
    std::unique_ptr<BYTE[]> stored_;
    DWORD storedSize_ = 0;
    int32_t side_;
    std::unique_ptr<CDMLiteAccess> light_;
    // Read at the first use, not when the handler is made: most handlers never apply the
    // emulation. The table would be stale only if the pre-configuration file changed, and that
    // file is a driver file, replaced only by a driver upgrade, which makes the plug-in and its
    // handlers anew.
    DevmodeEmulationTable* emulation_ = nullptr;
    bool emulationLoaded_ = false;
    // The driver's pre-configuration file, found once per handler (the driver's record lists it;
    // the emulation table and the defaults both read it) in the driver files the description
    // loader located for the printer handle, and read once per handler as its
    // description is (the .cfg is one of the description's sources, which a printer opened anew
    // sees changed); empty when the driver has none.
    std::u16string preConfigPath_;
    // The driver's name, from the same record: reading the pre-configuration file needs it.
    std::u16string driverName_;
    bool preConfigPathKnown_ = false;
    std::unique_ptr<CPreConfigInfo> preConfig_;
};

// The must store of a handler lives in its own translation unit (the store classes are kept
// apart from the model manager's declarations).
CPreservation* CreateHandlerMustStore();
void DestroyHandlerMustStore(CPreservation* store);
bool BindHandlerMustStore(CPreservation* store, CDeviceDescription_PlugIn* description, HANDLE printer);
DWORD GetHandlerMustStoreDataSize(CPreservation* store);

}  // namespace Kwpf
