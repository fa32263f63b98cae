// The rendering object of kwrndplug: the PostScript core's IPrintOemPS2 partner, one per loaded
// plug-in, serving every device context of the core. The rendering functions and the OEM PDEVs
// reach it through the internal interface IKwpsRenderingSystem.
#pragma once
#include <windows.h>
#include <win/printoemps.h>

#include <memory>

#include "main/renderingunknown.h"

namespace Kwpf {

class CDevmodeHandler;
class CDeviceModelMgrPS;
class CJobInfo;
class COemPDEVBase;
class COemPDEVPS;

// {91B71B91-F738-4559-A585-E2C3EE028CB7}
inline constexpr IID IID_IKwpsRenderingSystem = {
    0x91B71B91, 0xF738, 0x4559, {0xA5, 0x85, 0xE2, 0xC3, 0xEE, 0x02, 0x8C, 0xB7}};

class IKwpsRenderingSystem : public RenderingUnknown {
public:
    ~IKwpsRenderingSystem() override = default;
    virtual HRESULT GetDevObj(PDEVOBJ* devobj) = 0;
    virtual HRESULT GetDeviceModel(CDeviceModelMgrPS** manager) = 0;
    virtual HRESULT GetPrinterHandle(HANDLE* printer) = 0;
    virtual HRESULT GetPublicDevmode(DEVMODEW** devmode) = 0;
    virtual HRESULT GetDocumentSettings(CJobInfo** record) = 0;
    // Into the PostScript stream, at the place the core is writing.
    virtual HRESULT Write(const void* bytes, DWORD count) = 0;
    // Straight to the spooler, ahead of whatever output is still held back.
    virtual HRESULT WritePrinterRaw(const void* bytes, DWORD count) = 0;
    virtual HRESULT WriteSpoolBuf(const void* bytes, DWORD count) = 0;
};

// Writes bytes to the spooler for a printer handle (WritePrinter); the written count comes back.
// Tests may put another writer in place; null restores the spooler's.
using SpoolWriter = BOOL (*)(HANDLE printer, const void* bytes, DWORD count, DWORD* written);
void SetSpoolWriter(SpoolWriter writer);
BOOL SpoolWrite(HANDLE printer, const void* bytes, DWORD count, DWORD* written);

// Drops the PDEV's rendering functions (releasing the container).
void ReleaseFunctions(COemPDEVBase* pdev);

class PluginRenderingSystem : public IKwpsRenderingSystem, public IPrintOemPS2 {
public:
    PluginRenderingSystem();
    ~PluginRenderingSystem() override;

    // IUnknown of both parts.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override { return RenderingUnknown::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return RenderingUnknown::Release(); }

    // IKwpsRenderingSystem
    HRESULT GetDevObj(PDEVOBJ* devobj) override;
    HRESULT GetDeviceModel(CDeviceModelMgrPS** manager) override;
    HRESULT GetPrinterHandle(HANDLE* printer) override;
    HRESULT GetPublicDevmode(DEVMODEW** devmode) override;
    HRESULT GetDocumentSettings(CJobInfo** record) override;
    HRESULT Write(const void* bytes, DWORD count) override;
    HRESULT WritePrinterRaw(const void* bytes, DWORD count) override;
    HRESULT WriteSpoolBuf(const void* bytes, DWORD count) override;

    // IPrintOemCommon
    STDMETHOD(GetInfo)(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override;
    STDMETHOD(DevMode)(DWORD mode, POEMDMPARAM param) override;
    // IPrintOemEngine
    STDMETHOD(EnableDriver)(DWORD driverVersion, DWORD size, PDRVENABLEDATA ded) override;
    STDMETHOD(DisableDriver)() override;
    STDMETHOD(EnablePDEV)(PDEVOBJ pdevobj, PWSTR printerName, ULONG patterns, HSURF* surfaces, ULONG gdiInfoSize,
                          GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, DRVENABLEDATA* ded,
                          PDEVOEM* devOem) override;
    STDMETHOD(DisablePDEV)(PDEVOBJ pdevobj) override;
    STDMETHOD(ResetPDEV)(PDEVOBJ oldDevobj, PDEVOBJ newDevobj) override;
    // IPrintOemPS
    STDMETHOD(PublishDriverInterface)(IUnknown* unknown) override;
    STDMETHOD(Command)(PDEVOBJ pdevobj, DWORD index, PVOID data, DWORD size, DWORD* result) override;
    // IPrintOemPS2
    STDMETHOD(WritePrinter)(PDEVOBJ pdevobj, PVOID buffer, DWORD size, PDWORD written) override;
    STDMETHOD(GetPDEVAdjustment)(PDEVOBJ pdevobj, DWORD type, PVOID data, DWORD size, BOOL* done) override;

    // Document steps of the hooks.
    bool OEMStartDoc(PDEVOBJ pdevobj, LPCWSTR documentName, DWORD jobId);
    bool FlushDocumentBuffer(PDEVOBJ pdevobj);
    CDeviceModelMgrPS* GetOrCreateDeviceModel();
    // Member 8 of the record from the N-up and signature settings.
    void ReadStartDocSettings(CDeviceModelMgrPS* manager, CJobInfo& record);

    void SetCurrentDevObj(PDEVOBJ pdevobj) { devobj_ = pdevobj; }
    PDEVOBJ GetCurrentDevObj() const { return devobj_; }
    IPrintCoreHelperPS* GetCoreHelper() const { return helper_; }
    IPrintCorePS2* GetCore() const { return core_; }
    bool IsPS2() const { return ps2_ != FALSE; }
    const RECTL& GetAdjustment() const { return adjustment_; }

private:
    COemPDEVPS* CurrentPdev() const;

    IPrintCoreHelperPS* helper_ = nullptr;
    IPrintCorePS2* core_ = nullptr;
    PDEVOBJ devobj_ = nullptr;
    RECTL adjustment_{};
    BOOL ps2_ = FALSE;
    std::unique_ptr<CDevmodeHandler> devmodeHandler_;
    HANDLE devmodePrinter_ = nullptr;
};

}  // namespace Kwpf
