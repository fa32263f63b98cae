// The configuration plug-in object that the driver core's configuration side calls: private
// DEVMODE handling, DeviceCapabilities, printer events, job attributes and document events of
// one plug-in instance (normally one printer). It owns that printer's device model manager and
// makes the DEVMODE handler and the capabilities handler on first need.
//
// No method lets an exception reach the core: a description that cannot be loaded or parsed
// turns into E_FAIL, with the error text in the debug log.
#pragma once
#include <windows.h>
#include <win/oemui.h>

#include <memory>
#include <string>

#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

class CDevmodeHandler;
class CDeviceDescription_PlugIn;
class CLayoutHandler;
class CCstHandler;
class CResourceHandler;
class CDevCaps_Handler;
class ICurrentOptionSource;
class CPropSheet;

// The signature and the version the plug-in reports to the core.
constexpr DWORD kOemUISignature = 0x4B575046;  // "KWPF" in memory order
extern const char kOemUIVersionText[];           // "6.9.1.1"

// Results a document event reports until the print-time handlers take them over.
constexpr INT kDocumentEventUnsupported = 0;

// Whether calls are traced; decided when the first DEVMODE handler of the process is made.
bool IsCallTraceOn();
// Forgets the decision (tests run many cases in one process).
void ResetCallTraceDecision();

// The capability's constant name ("DC_PAPERS" ...) for ids 1 to 35, else "UNKNOWN".
const char* DeviceCapabilityName(WORD capability);

class IOemUI : public IPrintOemUI2 {
public:
    IOemUI();
    IOemUI(const IOemUI&) = delete;
    IOemUI& operator=(const IOemUI&) = delete;

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IPrintOemCommon
    STDMETHOD(GetInfo)(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) override;
    STDMETHOD(DevMode)(DWORD dwMode, POEMDMPARAM pOemDMParam) override;
    // IPrintOemUI
    STDMETHOD(PublishDriverInterface)(IUnknown* pIUnknown) override;
    STDMETHOD(CommonUIProp)(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) override;
    STDMETHOD(DocumentPropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) override;
    STDMETHOD(DevicePropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) override;
    STDMETHOD(DevQueryPrintEx)(POEMUIOBJ, PDEVQUERYPRINT_INFO, DEVMODEW*, PVOID) override;
    STDMETHOD(DeviceCapabilities)(POEMUIOBJ poemuiobj, HANDLE hPrinter, PWSTR pDeviceName, WORD wCapability,
                                  PVOID pOutput, DEVMODEW* pPublicDM, PVOID pOEMDM, DWORD dwOld,
                                  DWORD* dwResult) override;
    STDMETHOD(UpgradePrinter)(DWORD dwLevel, PBYTE pDriverUpgradeInfo) override;
    STDMETHOD(PrinterEvent)(PWSTR pPrinterName, INT iDriverEvent, DWORD dwFlags, LPARAM lParam) override;
    STDMETHOD(DriverEvent)(DWORD, DWORD, LPBYTE, LPARAM) override;
    STDMETHOD(QueryColorProfile)(HANDLE, POEMUIOBJ, DEVMODEW*, PVOID, ULONG, void*, ULONG*, FLONG*) override;
    STDMETHOD(FontInstallerDlgProc)(HWND, UINT, WPARAM, LPARAM) override;
    STDMETHOD(UpdateExternalFonts)(HANDLE, HANDLE, PWSTR) override;
    // IPrintOemUI2
    STDMETHOD(QueryJobAttributes)(HANDLE hPrinter, DEVMODEW* pDevmode, DWORD dwLevel, LPBYTE lpAttributeInfo) override;
    STDMETHOD(HideStandardUI)(DWORD dwMode) override;
    STDMETHOD(DocumentEvent)(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut,
                             PINT piResult) override;

    // The body of the slots the plug-in does not serve.
    HRESULT NotImplemented();

    // Internal operations.
    void LoadDeviceDescription(HANDLE printer);
    HRESULT InitModelManager(void* privatePart);
    void BindDataManager();
    HRESULT QueryDeviceCapability(HANDLE printer, WORD capability, PVOID output, DEVMODEW* publicDevmode,
                                  PVOID privatePart, DWORD dwOld, DWORD* result);
    HRESULT FillJobAttributes(LPBYTE attributeInfo);
    void RefreshCapabilitiesCache(HANDLE printer);

    CDeviceModelMgr& GetManager() { return manager_; }
    CDataMgr& GetDataMgr() { return dataMgr_; }
    bool IsPostScript() const { return postScript_ != 0; }
    CDevmodeHandler* GetDevmodeHandler() const { return devmodeHandler_.get(); }
    CDevCaps_Handler* GetDevCapsHandler() const { return devCaps_.get(); }
    CPropSheet* GetPropSheet() const { return sheet_.get(); }

private:
    // Destroyed by Release only.
    virtual ~IOemUI();

    HRESULT DevModeLocked(DWORD mode, POEMDMPARAM param);
    HRESULT PrinterInitialize(HANDLE printer);
    void PrepareModel(HANDLE printer);
    void WriteDevModeDumps(const char* heading, HANDLE printer, void* privatePart, const DEVMODEW* publicDevmode);
    void WriteSheetDumps(const char* heading, const DEVMODEW* publicDevmode);

    LONG refCount_ = 1;
    IPrintCoreHelper* coreHelper_ = nullptr;  // the PostScript or the Unidrv helper
    IPrintCoreUI2* coreUI_ = nullptr;
    CDeviceModelMgr manager_;
    std::unique_ptr<CDevmodeHandler> devmodeHandler_;
    CDeviceDescription_PlugIn* description_ = nullptr;
    std::unique_ptr<CLayoutHandler> layout_;
    std::unique_ptr<CCstHandler> constraints_;
    std::unique_ptr<CResourceHandler> resources_;
    std::unique_ptr<ICurrentOptionSource> layoutSettings_;
    CDataMgr dataMgr_;
    BYTE postScript_ = 0;
    std::unique_ptr<CDevCaps_Handler> devCaps_;
    // The one property sheet of the object, made by the first sheet call of either kind.
    std::unique_ptr<CPropSheet> sheet_;
};

}  // namespace Kwpf
