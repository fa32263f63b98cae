#include "main/pluginrenderingsystem.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/debuglog.h"
#include "base/spoolinfo.h"
#include "common/devicemodelmgrps.h"
#include "common/documentinfo.h"
#include "common/escape.h"
#include "common/kwpstrace.h"
#include "common/memory.h"
#include "common/oempdev.h"
#include "common/pdvalue.h"
#include "devmode/devmodehandler.h"
#include "jobheader/jobinfo.h"
#include "main/ddihook.h"
#include "main/renderingfunction.h"
#include "model/devicemodel.h"
#include "model/mgradapters.h"
#include "model/settingrules.h"
#include "settings/privatedm.h"

namespace Kwpf {

namespace {

#ifndef PRINTER_ATTRIBUTE_RAW_ONLY
constexpr DWORD PRINTER_ATTRIBUTE_RAW_ONLY = 0x00001000;
#endif

constexpr DWORD kSignatureKWPF = 0x4B575046;
// The plug-in's own version, which the configuration plug-in answers too (its private DEVMODE
// part has a version of its own).
constexpr char kPluginVersionText[] = "6.9.1.1";
constexpr DWORD kDocumentNameChars = 260;
constexpr int32_t kLogCallTrace = 0x100000;

BOOL WriteToSpooler(HANDLE printer, const void* bytes, DWORD count, DWORD* written) {
    return ::WritePrinter(printer, const_cast<void*>(bytes), count, written);
}

SpoolWriter g_spoolWriter = WriteToSpooler;

// The hook table handed to the core; it lives as long as the library.
DRVFN g_hooks[] = {
    {INDEX_DrvStartPage, DriverFunctionCast<PFN>(&HookDrvStartPage)},
    {INDEX_DrvEscape, DriverFunctionCast<PFN>(&HookDrvEscape)},
    {INDEX_DrvStartDoc, DriverFunctionCast<PFN>(&HookDrvStartDoc)},
    {INDEX_DrvEndDoc, DriverFunctionCast<PFN>(&HookDrvEndDoc)},
};

bool ReadsTrue(CDeviceModelMgrPS* manager, const char* feature) {
    std::string value;
    return manager && SUCCEEDED(manager->GetOptionString(feature, value)) && value == "True";
}

bool IsRawOnlyQueue(HANDLE printer) {
    CPrinterInfoBuffer info(printer, 2);
    return info.Fetch() && info.GetBuffer() &&
           (reinterpret_cast<const PRINTER_INFO_2W*>(info.GetBuffer())->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY) != 0;
}

void LogStartDoc(PDEVOBJ pdevobj, CDeviceModelMgrPS* manager) {
    CLog log;
    const int32_t flags = GetDebugLogSwitch();
    if (flags == 0) return;
    if (flags & kLogCallTrace) log << "<PS::OEMStartDoc> in\n";
    DEVMODEW* devmode = pdevobj ? pdevobj->pPublicDM : nullptr;
    if (flags & 0x1) {
        if (devmode) {
            DumpPublicDevmode(log, *devmode);
        } else {
            log << "lpDevmode = NULL\n";
        }
    }
    if (flags & 0x2) {
        if (devmode) {
            DumpDevmodeFields(log, *devmode);
        } else {
            log << "lpDevmode = NULL\n";
        }
    }
    if ((flags & 0x4) && manager) {
        CMgrDevmodeDumpSource source(manager);
        DumpPrivateDevmodeForDevMode(log, source);
    }
}

}  // namespace

void SetSpoolWriter(SpoolWriter writer) { g_spoolWriter = writer ? writer : WriteToSpooler; }

BOOL SpoolWrite(HANDLE printer, const void* bytes, DWORD count, DWORD* written) {
    return g_spoolWriter(printer, bytes, count, written);
}

PluginRenderingSystem::PluginRenderingSystem() = default;

PluginRenderingSystem::~PluginRenderingSystem() {
    if (helper_) helper_->Release();
    if (core_) core_->Release();
}

COemPDEVPS* PluginRenderingSystem::CurrentPdev() const { return OemPdevOf(devobj_); }

// ---- IUnknown -------------------------------------------------------------------------------

HRESULT PluginRenderingSystem::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_INVALIDARG;
    if (IsEqualIID(riid, IID_IPrintOemPS)) {
        *ppv = static_cast<IPrintOemPS2*>(this);
    } else if (IsEqualIID(riid, IID_IPrintOemPS2)) {
        *ppv = static_cast<IPrintOemPS2*>(this);
        ps2_ = TRUE;
    } else if (IsEqualIID(riid, IID_IKwpsRenderingSystem) || IsEqualIID(riid, IID_IUnknown)) {
        *ppv = static_cast<IKwpsRenderingSystem*>(this);
    } else {
        *ppv = nullptr;
        KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcUnknown, "unsupported interface id.\n");
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// ---- IKwpsRenderingSystem -------------------------------------------------------------------

HRESULT PluginRenderingSystem::GetDevObj(PDEVOBJ* devobj) {
    if (!devobj) return E_INVALIDARG;
    *devobj = devobj_;
    return devobj_ ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::GetDeviceModel(CDeviceModelMgrPS** manager) {
    if (!manager) return E_INVALIDARG;
    *manager = GetOrCreateDeviceModel();
    return *manager ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::GetPrinterHandle(HANDLE* printer) {
    if (!printer) return E_INVALIDARG;
    *printer = devobj_ ? devobj_->hPrinter : nullptr;
    return *printer ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::GetPublicDevmode(DEVMODEW** devmode) {
    if (!devmode) return E_INVALIDARG;
    *devmode = devobj_ ? devobj_->pPublicDM : nullptr;
    return *devmode ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::GetDocumentSettings(CJobInfo** record) {
    if (!record) return E_INVALIDARG;
    COemPDEVPS* pdev = CurrentPdev();
    *record = (pdev && pdev->document) ? &pdev->document->Record() : nullptr;
    return *record ? S_OK : E_FAIL;
}

HRESULT PluginRenderingSystem::Write(const void* bytes, DWORD count) { return WriteSpoolBuf(bytes, count); }

HRESULT PluginRenderingSystem::WritePrinterRaw(const void* bytes, DWORD count) {
    if (!bytes) return E_INVALIDARG;
    if (!devobj_) return E_FAIL;
    COemPDEVPS* pdev = CurrentPdev();
    if (pdev && pdev->suppress) return S_OK;
    DWORD written = 0;
    if (!SpoolWrite(devobj_->hPrinter, bytes, count, &written) || written != count) return E_FAIL;
    return S_OK;
}

HRESULT PluginRenderingSystem::WriteSpoolBuf(const void* bytes, DWORD count) {
    if (!core_ || !devobj_) return E_FAIL;
    DWORD result = 0;
    return core_->DrvWriteSpoolBuf(devobj_, const_cast<void*>(bytes), count, &result);
}

// ---- IPrintOemCommon ------------------------------------------------------------------------

HRESULT PluginRenderingSystem::GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) {
    if (!needed) return E_INVALIDARG;
    *needed = sizeof(DWORD);
    if (!buffer || size < sizeof(DWORD)) return E_FAIL;
    DWORD value = 0;
    switch (mode) {
        case OEMGI_GETSIGNATURE:
            value = kSignatureKWPF;
            break;
        case OEMGI_GETINTERFACEVERSION:
            value = PRINTER_OEMINTF_VERSION;
            break;
        case OEMGI_GETVERSION:
            value = PackVersionString(kPluginVersionText);
            break;
        case OEMGI_GETREQUESTEDHELPERINTERFACES:
            value = OEMPUBLISH_IPRINTCOREHELPER;
            break;
        default:
            return E_NOTIMPL;
    }
    std::memcpy(buffer, &value, sizeof(value));
    return S_OK;
}

HRESULT PluginRenderingSystem::DevMode(DWORD mode, POEMDMPARAM param) {
    if (!param) return E_INVALIDARG;
    if (!devmodeHandler_) {
        devmodeHandler_.reset(new (std::nothrow) CDevmodeHandler(param->hPrinter, kHandlerSideRendering));
        if (!devmodeHandler_) return E_OUTOFMEMORY;
        devmodePrinter_ = param->hPrinter;
    }
    switch (mode) {
        case OEMDM_SIZE:
            param->cbBufSize = devmodeHandler_->GetPrivateDevmodeSize();
            return S_OK;
        case OEMDM_DEFAULT: {
            if (SUCCEEDED(devmodeHandler_->CopyStoredDefault(param, true))) return S_OK;
            CDeviceModelMgrPS* manager = GetOrCreateDeviceModel();
            return manager ? devmodeHandler_->BuildDefault(param, manager) : E_FAIL;
        }
        case OEMDM_CONVERT:
            return devmodeHandler_->Convert(param);
        case OEMDM_MERGE: {
            const HRESULT hr = devmodeHandler_->Merge(param);
            devmodeHandler_->UpdatePublicFields(param->pPublicDMOut, param->pOEMDMOut, helper_);
            return hr;
        }
        default:
            return E_FAIL;
    }
}

// ---- IPrintOemEngine ------------------------------------------------------------------------

HRESULT PluginRenderingSystem::EnableDriver(DWORD, DWORD, PDRVENABLEDATA ded) {
    if (!ded) return E_INVALIDARG;
    ded->iDriverVersion = PRINTER_OEMINTF_VERSION;
    ded->c = sizeof(g_hooks) / sizeof(g_hooks[0]);
    ded->pdrvfn = g_hooks;
    return S_OK;
}

HRESULT PluginRenderingSystem::DisableDriver() {
    if (helper_) helper_->Release();
    if (core_) core_->Release();
    helper_ = nullptr;
    core_ = nullptr;
    return S_OK;
}

HRESULT PluginRenderingSystem::EnablePDEV(PDEVOBJ pdevobj, PWSTR, ULONG, HSURF*, ULONG, GDIINFO*, ULONG, DEVINFO*,
                                          DRVENABLEDATA* ded, PDEVOEM* devOem) {
    if (!pdevobj || !devOem) return E_INVALIDARG;
    devobj_ = pdevobj;
    COemPDEVPS* pdev = CreateOemPDEV(pdevobj, ded);
    if (!pdev) {
        *devOem = nullptr;
        return E_FAIL;
    }
    pdev->functions = nullptr;
    pdev->owner = this;
    pdev->adjustment = adjustment_;
    *devOem = pdev;
    return S_OK;
}

HRESULT PluginRenderingSystem::DisablePDEV(PDEVOBJ pdevobj) {
    if (!pdevobj) return E_INVALIDARG;
    if (!GetRenderingHeap()) return S_OK;
    COemPDEVPS* pdev = OemPdevOf(pdevobj);
    if (!pdev) return S_OK;
    ReleaseFunctions(pdev);
    delete pdev;
    pdevobj->pdevOEM = nullptr;
    if (devobj_ == pdevobj) devobj_ = nullptr;
    return S_OK;
}

HRESULT PluginRenderingSystem::ResetPDEV(PDEVOBJ oldDevobj, PDEVOBJ newDevobj) {
    if (!oldDevobj || !newDevobj) return E_INVALIDARG;
    COemPDEVPS* fresh = OemPdevOf(newDevobj);
    if (!fresh) return E_FAIL;
    devobj_ = newDevobj;
    return fresh->TakeOver(OemPdevOf(oldDevobj), this) ? S_OK : E_FAIL;
}

bool COemPDEVPS::TakeOver(COemPDEVPS* old, PluginRenderingSystem* renderingSystem) {
    if (!old) return true;
    if (!TakeOverDocument(old)) return false;
    if (old->functions) {
        ReleaseFunctions(this);
        functions = old->functions;
        old->functions = nullptr;
        if (FAILED(functions->Initialize(renderingSystem))) return false;
    }
    return true;
}

void ReleaseFunctions(COemPDEVBase* pdev) {
    if (pdev && pdev->functions) {
        pdev->functions->Release();
        pdev->functions = nullptr;
    }
}

// ---- IPrintOemPS ----------------------------------------------------------------------------

HRESULT PluginRenderingSystem::PublishDriverInterface(IUnknown* unknown) {
    if (!unknown) return E_INVALIDARG;
    bool helperAsked = false;
    HRESULT helperResult = E_FAIL;
    if (!helper_) {
        helperAsked = true;
        IPrintCoreHelperPS* helper = nullptr;
        helperResult = unknown->QueryInterface(IID_IPrintCoreHelperPS, reinterpret_cast<void**>(&helper));
        if (SUCCEEDED(helperResult) && helper) {
            helper_ = helper;
            SetPpdModelValue(1);
            return S_OK;
        }
    }
    if (!core_) {
        IPrintCorePS2* core = nullptr;
        const HRESULT hr = unknown->QueryInterface(IID_IPrintCorePS2, reinterpret_cast<void**>(&core));
        if (SUCCEEDED(hr) && core) core_ = core;
        return hr;
    }
    return helperAsked ? helperResult : E_FAIL;
}

HRESULT PluginRenderingSystem::Command(PDEVOBJ pdevobj, DWORD index, PVOID, DWORD, DWORD* result) {
    if (!pdevobj || !result) return E_INVALIDARG;
    COemPDEVPS* pdev = OemPdevOf(pdevobj);
    if (!pdev || !pdev->document) return E_FAIL;
    devobj_ = pdevobj;
    if (!ps2_) return S_OK;
    if (!pdev->functions) return E_FAIL;
    return DispatchInjection(pdev->functions, index, pdev->document->PSFeaturesDisabled(pdevobj->hPrinter));
}

// ---- IPrintOemPS2 ---------------------------------------------------------------------------

HRESULT PluginRenderingSystem::WritePrinter(PDEVOBJ pdevobj, PVOID buffer, DWORD size, PDWORD written) {
    if (!pdevobj || !buffer || !written || size == 0) {
        if (written) *written = 0;
        return S_OK;
    }
    *written = 0;
    COemPDEVPS* pdev = OemPdevOf(pdevobj);
    if (!pdev || !pdev->document) return E_FAIL;
    DocumentInfoPS* document = pdev->document;
    if (pdev->suppress) {
        *written = size;
        return S_OK;
    }
    if (!document->flushed) {
        // A block that cannot be held back is not taken: the core learns that it was lost.
        if (!document->output.Append(buffer, size)) return E_OUTOFMEMORY;
        *written = size;
        if (document->output.Used() > kDocumentBufferFlushLimit && !FlushDocumentBuffer(pdevobj)) {
            return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
        }
        return S_OK;
    }
    DWORD done = 0;
    if (!SpoolWrite(pdevobj->hPrinter, buffer, size, &done)) {
        return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    }
    *written = done;
    return S_OK;
}

HRESULT PluginRenderingSystem::GetPDEVAdjustment(PDEVOBJ, DWORD type, PVOID data, DWORD size, BOOL*) {
    if (type == PDEV_ADJUST_PAPER_MARGIN_TYPE && data && size >= sizeof(RECTL)) {
        std::memcpy(&adjustment_, data, sizeof(RECTL));
    }
    return S_OK;
}

// ---- Documents ------------------------------------------------------------------------------

CDeviceModelMgrPS* PluginRenderingSystem::GetOrCreateDeviceModel() {
    if (!devobj_) return nullptr;
    COemPDEVPS* pdev = OemPdevOf(devobj_);
    DocumentInfoPS* document = pdev ? pdev->document : nullptr;
    if (!document) return nullptr;
    if (CDeviceModelMgrPS* held = document->GetDeviceModel()) {
        held->SetCoreHelperPS(helper_);
        held->SetPublicDevmode(devobj_->pPublicDM);
        held->SetOemDevmode(devobj_->pOEMDM);
        held->Init(kInitModeNormal);
        return held;
    }
    HANDLE printer = devmodePrinter_ ? devmodePrinter_ : devobj_->hPrinter;
    auto* manager = new (std::nothrow) CDeviceModelMgrPS(printer, helper_, devobj_->pPublicDM, devobj_->pOEMDM);
    if (!manager) return nullptr;
    if (!manager->IsInitialised()) {
        delete manager;
        return nullptr;
    }
    document->SetDeviceModel(manager);
    return manager;
}

void PluginRenderingSystem::ReadStartDocSettings(CDeviceModelMgrPS* manager, CJobInfo& record) {
    if (!manager) return;
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    BOOL colour = FALSE;
    if (SUCCEEDED(manager->GetGlobalAttribute("ColorDevice", &type, &data, &size)) && data && size >= sizeof(BOOL)) {
        std::memcpy(&colour, data, sizeof(colour));
    }
    if (!(colour && ReadsTrue(manager, "KWSigFuncChange"))) {
        std::string signature;
        if (SUCCEEDED(manager->GetOptionString("KWSignature", signature)) && signature != "None") {
            record.SetShort(JI_NUP, 2);
            return;
        }
    }
    std::string perSheet;
    if (FAILED(manager->GetOptionString("%PagePerSheet", perSheet))) return;
    if (perSheet == "Booklet") {
        record.SetShort(JI_NUP, IsRawOnlyQueue(manager->GetPrinterHandle()) ? 1 : 2);
    } else {
        record.SetShort(JI_NUP, static_cast<SHORT>(std::atoi(perSheet.c_str())));
    }
}

bool PluginRenderingSystem::OEMStartDoc(PDEVOBJ pdevobj, LPCWSTR documentName, DWORD jobId) {
    devobj_ = pdevobj;
    COemPDEVPS* pdev = OemPdevOf(pdevobj);
    if (!pdev) return false;
    const bool realDocument = documentName && jobId != 0;
    // Read afresh for each document, and kept with it for the job's pages.
    const bool featuresDisabled = CKwpsPDValue::IsPSFeaturesDisabled(pdevobj->hPrinter);
    if (realDocument) {
        if (!pdev->document) {
            pdev->document = new (std::nothrow) DocumentInfoPS();
            if (!pdev->document) {
                KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcRenderingSystem, "Cannot create the DocumentInfo.");
                return false;
            }
        } else if (pdev->document->ended) {
            ReleaseFunctions(pdev);
            pdev->document->ended = false;
            if (!featuresDisabled) pdev->document->flushed = false;
        }
        const LONG id = static_cast<LONG>(jobId);
        pdev->document->Record().SetMemberBytes(JI_JOB_ID, &id, sizeof(id));
    }
    if (pdev->document) pdev->document->SetPSFeaturesDisabled(featuresDisabled);

    CDeviceModelMgrPS* manager = GetOrCreateDeviceModel();
    LogStartDoc(pdevobj, manager);
    if (manager) manager->ValidateSettings();

    if (realDocument) {
        DocumentInfoPS* document = pdev->document;
        CJobInfo& record = document->Record();
        if (featuresDisabled) document->flushed = true;
        int createJobType = 0;
        if (manager && SUCCEEDED(manager->GetOptionInt("DocEventCreateJobType", createJobType)) &&
            createJobType == 1) {
            pdev->suppress = 1;
        }
        if (pdev->jobDataState == kJobDataAnnounced) {
            pdev->jobDataState = kJobDataByEscape;
        } else {
            pdev->jobDataState = kJobDataByFile;
            if (!pdev->suppress) CEscapeStreamData(pdevobj, pdev).ReadJobInfoFile(jobId);
        }
        document->BindRecordToManager();
        ReadStartDocSettings(manager, record);
        if (record.GetMemberSize(JI_DOCUMENT_NAME) == 0) record.SetStringW(JI_DOCUMENT_NAME, documentName);
        record.FillFromPrinterAndJob(pdev->printer, jobId);
        if (ReadsTrue(manager, "KWTabMarginShiftEx")) record.SetShort(JI_TAB_SHIFT, 1);
    }

    if (!pdev->functions) {
        auto* functions = new (std::nothrow) CFunctionContainer();
        if (!functions || FAILED(functions->Initialize(this))) {
            if (functions) functions->Release();
            KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcRenderingSystem, "cannot create the Function, StartDoc failed.\n");
            return false;
        }
        pdev->functions = functions;
    }

    if (realDocument && pdev->document->flushed) {
        const StartDocArgument argument{documentName, jobId};
        if (FAILED(pdev->functions->SendEvent(RF_STARTDOC, &argument))) {
            KWPS_TRACE(Kwps::kTraceError, Kwps::kSrcRenderingSystem, "RF_STARTDOC event failed.\n");
            return false;
        }
    }
    return true;
}

bool PluginRenderingSystem::FlushDocumentBuffer(PDEVOBJ pdevobj) {
    COemPDEVPS* pdev = OemPdevOf(pdevobj);
    if (!pdev || !pdev->document) return false;
    DocumentInfoPS* document = pdev->document;
    if (document->flushed) return true;
    devobj_ = pdevobj;
    CJobInfo& record = document->Record();
    LONG jobId = 0;
    record.GetInt(JI_JOB_ID, jobId);
    if (!document->jobDataPresent && !pdev->suppress) {
        CEscapeStreamData(pdevobj, pdev).ReadJobInfoFile(static_cast<DWORD>(jobId));
        if (!document->jobDataPresent) {
            GetOrCreateDeviceModel();
            document->BindRecordToManager();
            record.FillFromSettings(devmodePrinter_ ? devmodePrinter_ : pdev->printer);
            document->jobDataPresent = true;
        }
    }
    document->flushed = true;
    if (pdev->suppress) return true;
    if (pdev->functions && !document->PSFeaturesDisabled(pdevobj->hPrinter)) {
        WCHAR name[kDocumentNameChars + 1] = {};
        record.GetStringW(JI_DOCUMENT_NAME, name, sizeof(name));
        name[kDocumentNameChars] = 0;
        const StartDocArgument argument{name, static_cast<DWORD>(jobId)};
        pdev->functions->SendEvent(RF_STARTDOC, &argument);
        pdev->functions->SendEvent(RF_BEGINSTREAM, nullptr);
        pdev->functions->SendEvent(RF_BEGINJOB, nullptr);
    }
    bool written = true;
    if (devobj_ && devobj_->hPrinter && document->output.Used() > 0) {
        DWORD done = 0;
        written = SpoolWrite(devobj_->hPrinter, document->output.Data(), document->output.Used(), &done) &&
                  done == document->output.Used();
    }
    document->output.Clear();
    return written;
}

}  // namespace Kwpf
