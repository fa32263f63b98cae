/*
 * Implements the configuration plug-in that the printer driver core calls for DEVMODE work,
 * property sheets, capabilities, printer events and job attributes. The core first publishes its
 * helper, which fixes whether the object works for PostScript or Unidrv. Most entry points then
 * load the printer's description, put it and a private DEVMODE part into the shared manager_, and
 * initialise that. The sheets, the font setup and the job attributes work through dataMgr_, which
 * borrows the layout, constraint and resource handlers owned here. The larger entry points turn
 * exceptions into an HRESULT, so that none crosses into the core.
 */
#include "entry/oemui.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "base/debuglog.h"
#include "base/globals.h"
#include "base/printerdata.h"
#include "constraints/csthandler.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "devcaps/devcaps.h"
#include "docevents/docevent.h"
#include "entry/classfactory.h"
#include "fonts/fontsubst.h"
#include "model/customization.h"
#include "model/devicemodel.h"
#include "model/devicemodel_plugin.h"
#include "model/mgradapters.h"
#include "devmode/devmodehandler.h"
#include "propsheet/propsheet.h"
#include "settings/privatedm.h"
#include "settings/userregistry.h"

namespace Kwpf {

const char kOemUIVersionText[] = "6.9.1.1";

namespace {

// -1 until the first DEVMODE handler of the process is made, then 0 or 1.
std::atomic<int> g_TraceCalls{-1};

// The undecided value -1 reads as off, so calls made before DecideCallTrace leave no trace.
bool Tracing() { return g_TraceCalls.load() == 1; }

void TraceIn(const std::string& text) {
    if (!Tracing()) return;
    CLog log(kCallTraceFileName, false);
    log << text << "\n";
}

void TraceOut(const std::string& text) {
    if (!Tracing()) return;
    CLog log(kCallTraceFileName, true);
    log << text << "\n";
}

void TraceTime(const std::string& method) {
    if (!Tracing()) return;
    CLog log(kCallTraceFileName, true);
    WriteCallTimingLine(log, method);
}

void DecideCallTrace() {
    if (g_TraceCalls.load() != -1) return;
    { CLog probe; }  // reads the switch
    int expected = -1;
    // Of several threads arriving together the first one stores its answer; the others find
    // something other than -1 and leave it alone, so the decision stays fixed until it is reset.
    g_TraceCalls.compare_exchange_strong(expected, (GetDebugLogSwitch() & kLogCallTrace) != 0 ? 1 : 0);
}

// Errors that must not reach the core: the description loader and parser report theirs by
// throwing. The text goes to the debug log and the caller gets E_FAIL.
HRESULT ReportException(const char* method) {
    // To be called from inside a catch block: the bare throw raises the current exception again so
    // that its type can be sorted out here, and without one the process would terminate. bad_alloc
    // stands first because it derives from std::exception and would otherwise end in E_FAIL.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        CLog() << method << ": out of memory\n";
        return E_OUTOFMEMORY;
    } catch (const std::exception& error) {
        CLog() << method << ": " << error.what() << "\n";
        return E_FAIL;
    } catch (...) {
        CLog() << method << ": unknown error\n";
        return E_FAIL;
    }
}

// The two switch bits are independent: with both set the DEVMODE is written twice, in two forms. A
// null DEVMODE is logged as such instead of being read.
void DumpPublicDevmodeByFlags(std::ostream& log, const DEVMODEW* devmode) {
    const int32_t flags = GetDebugLogSwitch();
    if (flags & kLogPublicDevmode) {
        if (devmode) {
            DumpPublicDevmode(log, *devmode);
        } else {
            log << "lpDevmode = NULL";
        }
        log << "\n";
    }
    if (flags & kLogDevmodeFields) {
        if (devmode) {
            DumpDevmodeFields(log, *devmode);
        } else {
            log << "lpDevmode = NULL";
        }
        log << "\n";
    }
}

// The private-settings dump read through a description-based model of one private part.
class CModelDevmodeDumpSource : public IDevmodeDumpSource {
public:
    // The model is borrowed and has to outlive this source.
    explicit CModelDevmodeDumpSource(CDeviceModel* model) : model_(model) {}
    HRESULT GetOption(const std::string& feature, std::string& option) override {
        PCSTR value = nullptr;
        const HRESULT hr = model_->GetOption(feature.c_str(), &value);
        // A std::string must not be assigned a null pointer, so a feature without a value becomes
        // an empty text while hr still tells what happened.
        option = value ? value : "";
        return hr;
    }
    HRESULT GetFeatureAttribute(const std::string& feature, const std::string& attribute, DWORD& type,
                                const void*& data, DWORD& size) override {
        const BYTE* bytes = nullptr;
        const HRESULT hr = model_->GetFeatureAttribute(feature.c_str(), attribute.c_str(), &type, &bytes, &size);
        // The caller gets the model's own pointer, not a copy, so the bytes are not the caller's
        // to free.
        data = bytes;
        return hr;
    }

private:
    CDeviceModel* model_;
};

// Plain lower-case digits without a prefix: S_OK gives "0" and E_NOTIMPL gives "80004001". Eight
// digits and the terminator fit easily into 16 characters.
std::string HexResult(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(hr));
    return text;
}

// The order follows the numbers of the DC_ constants, starting at 1, because DeviceCapabilityName
// finds a name by position. A name put in the middle would shift all the later ones.
constexpr const char* kCapabilityNames[] = {
    "DC_FIELDS",        "DC_PAPERS",          "DC_PAPERSIZE",     "DC_MINEXTENT",       "DC_MAXEXTENT",
    "DC_BINS",          "DC_DUPLEX",          "DC_SIZE",          "DC_EXTRA",           "DC_VERSION",
    "DC_DRIVER",        "DC_BINNAMES",        "DC_ENUMRESOLUTIONS", "DC_FILEDEPENDENCIES", "DC_TRUETYPE",
    "DC_PAPERNAMES",    "DC_ORIENTATION",     "DC_COPIES",        "DC_BINADJUST",       "DC_EMF_COMPLIANT",
    "DC_DATATYPE_PRODUCED", "DC_COLLATE",     "DC_MANUFACTURER",  "DC_MODEL",           "DC_PERSONALITY",
    "DC_PRINTRATE",     "DC_PRINTRATEUNIT",   "DC_PRINTERMEM",    "DC_MEDIAREADY",      "DC_STAPLE",
    "DC_PRINTRATEPPM",  "DC_COLORDEVICE",     "DC_NUP",           "DC_MEDIATYPENAMES",  "DC_MEDIATYPES",
};

// The eight faces that the JIS2004 setting keeps from being substituted.
constexpr const char16_t* kJis2004Faces[] = {
    u"\uFF2D\uFF33 \u660E\u671D", u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"@\uFF2D\uFF33 \u660E\u671D",
    u"@\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"MS Mincho", u"MS Gothic", u"@MS Mincho", u"@MS Gothic",
};

// The capabilities refreshed when the printer is set up or upgraded, in this order.
constexpr WORD kRefreshedCapabilities[] = {DC_PAPERS, DC_BINS, DC_MAXEXTENT, DC_COLLATE,
                                           DC_DUPLEX, DC_STAPLE, DC_ENUMRESOLUTIONS, DC_COLORDEVICE};

// Closes the printer on every way out of a block, exceptions included. Callers set handle back to
// nullptr after a failed OpenPrinterW, so that nothing invalid is closed.
struct PrinterHandle {
    HANDLE handle = nullptr;
    ~PrinterHandle() {
        if (handle) ClosePrinter(handle);
    }
};

}  // namespace

bool IsCallTraceOn() { return Tracing(); }
void ResetCallTraceDecision() { g_TraceCalls.store(-1); }

const char* DeviceCapabilityName(WORD capability) {
    // The table starts at capability 1, hence the minus one: 7 reads entry 6, DC_DUPLEX. The
    // values 0 and 36 are outside it and give "UNKNOWN".
    if (capability >= 1 && capability <= 35) return kCapabilityNames[capability - 1];
    return "UNKNOWN";
}

// Counted for CanUnloadNow, which reports the library as busy while such an object lives.
IOemUI::IOemUI() { InterlockedIncrement(&g_LiveObjectCount); }

IOemUI::~IOemUI() {
    // The sheet's pages use the data manager and the handlers: it goes first.
    sheet_.reset();
    // These give back the references that QueryInterface added in PublishDriverInterface.
    if (coreHelper_) coreHelper_->Release();
    if (coreUI_) coreUI_->Release();
    devmodeHandler_.reset();
    // The data manager only borrows the handlers: it forgets them before they go.
    dataMgr_.SetLayoutHandler(nullptr);
    dataMgr_.SetCstHandler(nullptr);
    dataMgr_.SetResourceHandler(nullptr);
    layout_.reset();
    constraints_.reset();
    resources_.reset();
    devCaps_.reset();
    InterlockedDecrement(&g_LiveObjectCount);
}

HRESULT IOemUI::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPrintOemUI) || IsEqualIID(riid, IID_IPrintOemUI2)) {
        *ppvObject = static_cast<IPrintOemUI2*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG IOemUI::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refCount_)); }

ULONG IOemUI::Release() {
    const LONG count = InterlockedDecrement(&refCount_);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

// Answers one DWORD per question and also serves callers that ask for the size first: with a null
// buffer, or one under 4 bytes, *pcbNeeded becomes 4 and the last error is
// ERROR_INSUFFICIENT_BUFFER. A second call with enough room gets the value.
HRESULT IOemUI::GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) {
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    DWORD value = 0;
    switch (dwMode) {
        case OEMGI_GETSIGNATURE:
            value = kOemUISignature;
            break;
        case OEMGI_GETVERSION:
            value = PackVersionString(kOemUIVersionText);
            break;
        case OEMGI_GETREQUESTEDHELPERINTERFACES:
            value = 1;
            break;
        case OEMGI_GETPUBLISHERINFO:
            // Passes through the common size check first; only with a large enough buffer does the
            // question reach the refusal below, which sets the needed size to 0.
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
    }
    *pcbNeeded = sizeof(DWORD);
    if (!pBuffer || cbSize < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return E_FAIL;
    }
    if (dwMode == OEMGI_GETPUBLISHERINFO) {
        *pcbNeeded = 0;
        SetLastError(ERROR_NOT_SUPPORTED);
        return E_FAIL;
    }
    std::memcpy(pBuffer, &value, sizeof value);
    return S_OK;
}

HRESULT IOemUI::DevMode(DWORD dwMode, POEMDMPARAM pOemDMParam) {
    CCriticalSection2& lock = DevModeLock();
    // The lock covers the whole call, the making of the handler included. The catch-all below lets
    // no exception pass, so the section is left again in every case.
    EnterCriticalSection(&lock.m_cs);
    HRESULT hr = E_FAIL;
    try {
        hr = DevModeLocked(dwMode, pOemDMParam);
    } catch (...) {
        hr = ReportException("IOemUI::DevMode");
    }
    LeaveCriticalSection(&lock.m_cs);
    return hr;
}

// Does the work of DevMode and expects its lock to be held. The handler is made on the first call
// and kept for later ones, and PrinterInitialize uses the same handler.
HRESULT IOemUI::DevModeLocked(DWORD mode, POEMDMPARAM param) {
    if (!devmodeHandler_) {
        devmodeHandler_.reset(new (std::nothrow)
                                  CDevmodeHandler(param ? param->hPrinter : nullptr, kHandlerSideConfiguration));
        if (devmodeHandler_ && g_TraceCalls.load() == -1) {
            // The log switch lives in the driver's pre-configuration file, which the description
            // names: load it first, or the switch reads as off. A description that cannot be
            // loaded fails again, and is reported, in the mode's own work.
            try {
                if (param) LoadDeviceDescription(param->hPrinter);
            } catch (const std::exception&) {
            }
            // Decided after the attempt to load the description, whether or not that worked. Later
            // handlers of the process find the answer made and skip this block.
            DecideCallTrace();
        }
    }
    TraceIn("IOemUI::DevMode");
    HRESULT hr = S_OK;
    if (!devmodeHandler_) {
        // Reported, so that the core does not go on with a DEVMODE the plug-in never filled.
        hr = E_OUTOFMEMORY;
    } else if (!param && mode >= OEMDM_SIZE && mode <= OEMDM_MERGE) {
        // These four modes read param. Another mode number falls to the default branch, which does
        // not touch it, so a null param is allowed there.
        hr = E_INVALIDARG;
    } else {
        switch (mode) {
            case OEMDM_SIZE:
                TraceIn("Mode = OEMDM_SIZE");
                param->cbBufSize = devmodeHandler_->GetPrivateDevmodeSize();
                hr = S_OK;
                break;
            case OEMDM_DEFAULT:
                TraceIn("Mode = OEMDM_DEFAULT");
                // A stored default is the quick way and needs no model. Without one, the
                // description is loaded, the manager gets the printer's settings, and the default
                // is built from them.
                if (SUCCEEDED(devmodeHandler_->CopyStoredDefault(param, true))) {
                    hr = S_OK;
                } else {
                    PrepareModel(param->hPrinter);
                    InitModelManager(nullptr);
                    manager_.LoadSettings(param->hPrinter, 0, false, false);
                    hr = devmodeHandler_->BuildDefault(param, &manager_);
                }
                break;
            case OEMDM_CONVERT:
                TraceIn("Mode = OEMDM_CONVERT");
                // Written before Convert runs, so the log shows the input as it arrived.
                if (GetDebugLogSwitch() & kLogBeforeConvert) {
                    WriteDevModeDumps("<IOemUI::DevMode OEMDM_CONVERT> in", param->hPrinter, param->pOEMDMIn,
                                      param->pPublicDMIn);
                }
                hr = devmodeHandler_->Convert(param);
                break;
            case OEMDM_MERGE:
                TraceIn("Mode = OEMDM_MERGE");
                hr = devmodeHandler_->Merge(param);
                if (SUCCEEDED(hr)) {
                    // Runs after a successful merge, because it brings the public fields into line
                    // with the private part that Merge has just written.
                    devmodeHandler_->UpdatePublicFields(param->pPublicDMOut, param->pOEMDMOut, coreHelper_);
                }
                if (param->pPublicDMOut) {
                    // The size goes along with a flag that tells whether dmFields declares it
                    // valid: 1 with DM_PAPERSIZE set, otherwise 0. This happens even after a
                    // failed merge, as long as there is a public DEVMODE.
                    manager_.SetPublicPaperSize(param->pPublicDMOut->dmPaperSize,
                                                (param->pPublicDMOut->dmFields & DM_PAPERSIZE) ? 1 : 0);
                }
                if (GetDebugLogSwitch() & kLogAfterMerge) {
                    WriteDevModeDumps("<IOemUI::DevMode OEMDM_MERGE> out", param->hPrinter, param->pOEMDMOut,
                                      param->pPublicDMOut);
                }
                break;
            default:
                TraceIn("Mode = UNKNOWN, default branch.");
                // Unknown modes are accepted without any work.
                hr = S_OK;
                break;
        }
    }
    TraceOut(hr == S_OK ? "IOemUI::DevMode RetValue = S_OK" : "IOemUI::DevMode RetValue = S_FALSE");
    TraceTime("IOemUI::DevMode");
    return hr;
}

void IOemUI::WriteDevModeDumps(const char* heading, HANDLE printer, void* privatePart, const DEVMODEW* publicDevmode) {
    LoadDeviceDescription(printer);
    std::unique_ptr<CDeviceModel_PlugIn> model;
    // The private part is read through a temporary model of its own, so dumping does not disturb
    // what manager_ holds. Without a description there is no model, and only the public part can
    // be logged.
    if (description_) model = std::make_unique<CDeviceModel_PlugIn>(description_, privatePart, printer);
    CLog log;
    log << heading << "\n";
    DumpPublicDevmodeByFlags(log, publicDevmode);
    if ((GetDebugLogSwitch() & kLogPrivateDevmode) && model) {
        CModelDevmodeDumpSource source(model.get());
        DumpPrivateDevmodeForDevMode(log, source);
        log << "\n";
    }
}

// Takes at most one interface per call. As long as no helper is held, the PostScript helper is
// tried first, then the Unidrv one; a helper that is taken ends the call. The core UI interface is
// looked for when no helper was found or one is already held, so an object that offers both needs
// two calls. E_FAIL means that nothing was taken.
HRESULT IOemUI::PublishDriverInterface(IUnknown* pIUnknown) {
    if (!coreHelper_ && pIUnknown) {
        IPrintCoreHelperPS* ps = nullptr;
        if (SUCCEEDED(pIUnknown->QueryInterface(IID_IPrintCoreHelperPS, reinterpret_cast<void**>(&ps))) && ps) {
            // This value belongs to the library, not to this object: the class factory reads it
            // when it decides whether to try the PrintTicket provider.
            SetPpdModelValue(1);
            // The reference from QueryInterface is kept and released in the destructor. manager_
            // and the document events use the same pointer.
            coreHelper_ = ps;
            manager_.SetCoreHelperPS(ps);
            postScript_ = 1;
            return S_OK;
        }
        IPrintCoreHelperUni* uni = nullptr;
        if (SUCCEEDED(pIUnknown->QueryInterface(IID_IPrintCoreHelperUni, reinterpret_cast<void**>(&uni))) && uni) {
            SetPpdModelValue(0);
            coreHelper_ = uni;
            manager_.SetCoreHelperUni(uni);
            postScript_ = 0;
            return S_OK;
        }
    }
    if (coreUI_ || !pIUnknown) return E_FAIL;
    void* coreUI = nullptr;
    if (SUCCEEDED(pIUnknown->QueryInterface(IID_IPrintCoreUI2, &coreUI)) && coreUI) {
        coreUI_ = static_cast<IPrintCoreUI2*>(coreUI);
        return S_OK;
    }
    return E_FAIL;
}

HRESULT IOemUI::CommonUIProp(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) {
    if (dwMode != OEMCUIP_DOCPROP && dwMode != OEMCUIP_PRNPROP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    // The plug-in adds no option items. A call without an item array gets the count 0; one that
    // brings an array keeps its count.
    if (pOemCUIPParam && !pOemCUIPParam->pOEMOptItems) pOemCUIPParam->cOEMOptItems = 0;
    return S_OK;
}

void IOemUI::WriteSheetDumps(const char* heading, const DEVMODEW* publicDevmode) {
    if (!(GetDebugLogSwitch() & kLogAroundDocumentSheets)) return;
    CLog log;
    log << heading << "\n";
    DumpPublicDevmodeByFlags(log, publicDevmode);
    if (GetDebugLogSwitch() & kLogPrivateDevmode) {
        // Unlike WriteDevModeDumps, this reads the private part through the live manager_, so the
        // "in" and "out" entries show what the sheet changed.
        CMgrDevmodeDumpSource source(&manager_);
        DumpPrivateDevmodeForSheets(log, source);
    }
}

HRESULT IOemUI::DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    TraceIn("IOemUI::DocumentPropertySheets");
    HRESULT hr = S_OK;
    try {
        // The plug-in's parameter block travels in lParamInit. Without pPSUIInfo there is none,
        // and no sheet can be made.
        auto* param = pPSUIInfo ? reinterpret_cast<POEMUIPSPARAM>(pPSUIInfo->lParamInit) : nullptr;
        // The core calls this several times for one sheet. The first call that brings a parameter
        // block makes it, and later calls go to the same object.
        if (!sheet_ && param) {
            LoadDeviceDescription(param->hPrinter);
            // The public DEVMODE and the printer handle are set before InitModelManager, so that
            // they are in place when the manager's Init runs.
            manager_.SetPublicDevmode(param->pPublicDM);
            manager_.SetPrinterHandle(param->hPrinter);
            if (SUCCEEDED(InitModelManager(param->pOEMDM))) {
                BindDataManager();
                sheet_ = std::make_unique<CDocumentPropSheet>(pPSUIInfo->hComPropSheet, param,
                                                              pPSUIInfo->pfnComPropSheet, 1, &dataMgr_);
            }
        }
        // When no sheet could be made, for instance because the description is absent, nothing is
        // shown and hr stays S_OK.
        if (sheet_) {
            const DEVMODEW* publicDevmode = param ? param->pPublicDM : nullptr;
            WriteSheetDumps("<IOemUI::DocumentPropertySheets> in", publicDevmode);
            hr = static_cast<HRESULT>(sheet_->HandlePropSheetUI(pPSUIInfo, lParam));
            WriteSheetDumps("<IOemUI::DocumentPropertySheets> out", publicDevmode);
        }
    } catch (...) {
        hr = ReportException("IOemUI::DocumentPropertySheets");
    }
    TraceOut(hr == S_OK ? "IOemUI::DocumentPropertySheets = S_OK" : "IOemUI::DocumentPropertySheets = S_FALSE");
    TraceTime("IOemUI::DocumentPropertySheets");
    return hr;
}

// Follows the same course as the document sheets, but sets no public DEVMODE and writes no traces
// or dumps. The object has one sheet_, so it serves either document or device properties,
// whichever came first.
HRESULT IOemUI::DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    try {
        auto* param = pPSUIInfo ? reinterpret_cast<POEMUIPSPARAM>(pPSUIInfo->lParamInit) : nullptr;
        if (!sheet_ && param) {
            LoadDeviceDescription(param->hPrinter);
            // Handed over before the sheet is made, so that its pages find the core interface in
            // the data manager. It exists only when PublishDriverInterface was given one.
            if (coreUI_) dataMgr_.SetCoreUI(coreUI_, param->poemuiobj);
            manager_.SetPrinterHandle(param->hPrinter);
            if (SUCCEEDED(InitModelManager(param->pOEMDM))) {
                BindDataManager();
                sheet_ = std::make_unique<CDevicePropSheet>(pPSUIInfo->hComPropSheet, param,
                                                            pPSUIInfo->pfnComPropSheet, 2, &dataMgr_);
            }
        }
        if (!sheet_) return S_OK;
        return static_cast<HRESULT>(sheet_->HandlePropSheetUI(pPSUIInfo, lParam));
    } catch (...) {
        return ReportException("IOemUI::DevicePropertySheets");
    }
}

// Shared answer for the entry points that the plug-in leaves to the core.
HRESULT IOemUI::NotImplemented() { return E_NOTIMPL; }
HRESULT IOemUI::DevQueryPrintEx(POEMUIOBJ, PDEVQUERYPRINT_INFO, DEVMODEW*, PVOID) { return NotImplemented(); }
HRESULT IOemUI::DriverEvent(DWORD, DWORD, LPBYTE, LPARAM) { return NotImplemented(); }
HRESULT IOemUI::QueryColorProfile(HANDLE, POEMUIOBJ, DEVMODEW*, PVOID, ULONG, void*, ULONG*, FLONG*) {
    return NotImplemented();
}
HRESULT IOemUI::FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) { return NotImplemented(); }
HRESULT IOemUI::UpdateExternalFonts(HANDLE, HANDLE, PWSTR) { return NotImplemented(); }

HRESULT IOemUI::DeviceCapabilities(POEMUIOBJ, HANDLE hPrinter, PWSTR, WORD wCapability, PVOID pOutput,
                                   DEVMODEW* pPublicDM, PVOID pOEMDM, DWORD dwOld, DWORD* dwResult) {
    TraceIn("IOemUI::DeviceCapabilities");
    TraceIn(std::string("Capability = ") + DeviceCapabilityName(wCapability));
    HRESULT hr = E_NOTIMPL;
    try {
        // Capabilities that the plug-in does not handle for this driver type keep E_NOTIMPL and
        // cost no loading of settings.
        if (IsDeviceCapabilityHandled(wCapability, postScript_ != 0)) {
            hr = QueryDeviceCapability(hPrinter, wCapability, pOutput, pPublicDM, pOEMDM, dwOld, dwResult);
        }
    } catch (...) {
        hr = ReportException("IOemUI::DeviceCapabilities");
    }
    TraceOut("IOemUI::DeviceCapabilities RetValue = 0X" + HexResult(hr));
    TraceTime("IOemUI::DeviceCapabilities");
    return hr;
}

// Tries twice. The first Query is made before anything is loaded; if it answers, the costly part
// is skipped. Otherwise the description, the DEVMODE parts and the settings are loaded and the
// question is put again. On success the caller gets the result code set for that capability, not
// simply S_OK.
HRESULT IOemUI::QueryDeviceCapability(HANDLE printer, WORD capability, PVOID output, DEVMODEW* publicDevmode,
                                      PVOID privatePart, DWORD dwOld, DWORD* result) {
    if (!devCaps_) {
        // The driver type is fixed when the handler is made, so the core helper must have been
        // published before the first query.
        devCaps_.reset(new (std::nothrow) CDevCaps_Handler(&manager_, postScript_ != 0, printer, true));
        if (!devCaps_) return E_NOTIMPL;
    }
    if (!devCaps_->GetDevCap(capability)) return E_NOTIMPL;
    const HRESULT code = devCaps_->GetResultCode(capability);
    if (code == E_NOTIMPL) return code;
    if (devCaps_->Query(false, capability, output, dwOld, result)) return code;
    if (printer) PrepareModel(printer);
    if (publicDevmode) manager_.SetPublicDevmode(publicDevmode);
    // Without a description there is nothing to compute from, so the question goes back to the
    // core.
    if (FAILED(InitModelManager(privatePart))) return E_NOTIMPL;
    manager_.LoadSettings(printer, 0, false, false);
    return devCaps_->Query(true, capability, output, dwOld, result) ? code : E_NOTIMPL;
}

void IOemUI::RefreshCapabilitiesCache(HANDLE printer) {
    if (!devCaps_) {
        devCaps_.reset(new (std::nothrow) CDevCaps_HandlerForDevice(&manager_, postScript_ != 0, printer));
        if (!devCaps_) return;
    }
    // The answers are worked out from the manager's settings, so these are read first. Callers
    // save their changes before coming here.
    manager_.LoadSettings(printer, 0, false, false);
    devCaps_->Refresh(kRefreshedCapabilities, static_cast<DWORD>(std::size(kRefreshedCapabilities)), kDevCapsPrinterWide,
                      false);
}

// Answers E_NOTIMPL on every path, also after the work has been done, so the result does not tell
// whether the upgrade step ran.
HRESULT IOemUI::UpgradePrinter(DWORD, PBYTE pDriverUpgradeInfo) {
    try {
        if (manager_.GetLastStoreKind() == 10 || !pDriverUpgradeInfo) return E_NOTIMPL;
        auto* info = reinterpret_cast<DRIVER_UPGRADE_INFO_1*>(pDriverUpgradeInfo);
        // Full access is asked for because the settings are saved and printer data is deleted
        // through this handle.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        PrinterHandle printer;
        if (!OpenPrinterW(info->pPrinterName, &printer.handle, &defaults)) {
            printer.handle = nullptr;
            return E_NOTIMPL;
        }
        manager_.LoadSettings(printer.handle, 8, false, false);
        // Loading and saving use the same kind, 8, so what is read for the upgrade is written back
        // for the same purpose.
        manager_.SaveSettings(printer.handle, 8);
        DeletePrinterDataValue(printer.handle, u"", u"DeviceFontTable");
        RefreshCapabilitiesCache(printer.handle);
    } catch (...) {
        ReportException("IOemUI::UpgradePrinter");
    }
    return E_NOTIMPL;
}

HRESULT IOemUI::PrinterEvent(PWSTR pPrinterName, INT iDriverEvent, DWORD, LPARAM) {
    try {
        switch (iDriverEvent) {
            case PRINTER_EVENT_DELETE_CONNECTION:
            case PRINTER_EVENT_DELETE: {
                PrinterHandle printer;
                // Default access is enough here, unlike for the initialise event below, which
                // writes printer data. If the printer cannot be opened any more, the event still
                // counts as handled.
                if (OpenPrinterW(pPrinterName, &printer.handle, nullptr)) {
                    RemovePrinterUserEntries(printer.handle);
                } else {
                    printer.handle = nullptr;
                }
                return S_OK;
            }
            case PRINTER_EVENT_INITIALIZE: {
                PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
                PrinterHandle printer;
                if (!OpenPrinterW(pPrinterName, &printer.handle, &defaults)) {
                    printer.handle = nullptr;
                    return S_OK;
                }
                return PrinterInitialize(printer.handle);
            }
            default:
                return E_NOTIMPL;
        }
    } catch (...) {
        return ReportException("IOemUI::PrinterEvent");
    }
}

// Sets up a new printer in steps that build on each other: identifier and registry path, stored
// default DEVMODE, model and settings, font table, customised flag, resource name, capabilities.
// The settings are saved before the capabilities are worked out, so the cache matches them.
HRESULT IOemUI::PrinterInitialize(HANDLE printer) {
    std::u16string printerId;
    GetOrCreatePrinterId(printer, &printerId);
    // Joins the registry root and the identifier with a backslash, so the identifier has to exist
    // first: root "A\B" and identifier "77" are stored as "A\B\77".
    SetPrinterDataString(printer, u"", u"UserEntrySubPath", GetUserRegistryRoot(printer) + u"\\" + printerId);

    if (!devmodeHandler_) {
        devmodeHandler_.reset(new (std::nothrow) CDevmodeHandler(printer, kHandlerSideConfiguration));
    }
    BYTE* storedDefault = nullptr;
    if (devmodeHandler_) {
        // Refreshed before it is loaded, so the model below does not start from the default stored
        // earlier.
        devmodeHandler_->RefreshStoredDefault();
        // Without a handler the pointer stays null, and InitModelManager is then called without a
        // private part.
        storedDefault = devmodeHandler_->LoadStoredDefault();
    }

    PrepareModel(printer);
    InitModelManager(storedDefault);
    manager_.LoadSettings(printer, 7, false, false);
    manager_.SaveSettings(printer, 7);
    // The font substitution below works through dataMgr_, so that has to be connected to the
    // manager and its handlers first.
    BindDataManager();

    std::unique_ptr<CFontSubstitute> fonts(CreateFontSubstitute(&dataMgr_, printer));
    if (postScript_) {
        std::string jis2004;
        manager_.GetOptionString("pfsst_RQ6931_JIS2004", jis2004);
        if (jis2004 == "On") {
            std::u16string none;
            manager_.GetFeatureDisplayNameW(kDontSubstitute, none);
            // The target is the display name of the "do not substitute" choice rather than its
            // keyword, so it depends on the loaded resources. Each of the eight faces gets an
            // entry of its own.
            for (const char16_t* face : kJis2004Faces) fonts->SetSubstitution(face, none);
            fonts->Save();
        }
    } else {
        // The Unidrv side always gets a default table, while the PostScript side writes one only
        // with the JIS2004 setting on.
        fonts->BuildDefaultTable();
    }
    fonts.reset();

    CDriverCustomizeInfo customize(&manager_, nullptr, printer);
    customize.SaveCustomizedFlag();
    // Only a customised PostScript driver has its device features carried over, and this needs the
    // DEVMODE handler.
    if (postScript_ && customize.IsCustomizedDriver(nullptr) && devmodeHandler_) {
        devmodeHandler_->ApplyCustomizedDeviceFeatures(&manager_);
    }

    std::u16string strings;
    if (description_ && GetDefaultResourceDllName(description_, "String", strings)) {
        // Keeps what follows the last comma: "x,lib.dll" is stored as "lib.dll", and a text
        // without a comma is stored whole.
        const size_t comma = strings.rfind(u',');
        SetPrinterDataString(printer, u"", u"ResourseStringdll",
                             comma == std::u16string::npos ? strings : strings.substr(comma + 1));
    }

    RefreshCapabilitiesCache(printer);
    return S_OK;
}

HRESULT IOemUI::QueryJobAttributes(HANDLE hPrinter, DEVMODEW* pDevmode, DWORD, LPBYTE lpAttributeInfo) {
    if (!postScript_) return E_NOTIMPL;
    try {
        PrepareModel(hPrinter);
        manager_.SetPublicDevmode(pDevmode);
        InitModelManager(nullptr);
        BindDataManager();
        // Settings already loaded are kept, so repeated queries on one object do not read them
        // again.
        if (!dataMgr_.IsLoaded()) dataMgr_.LoadSettings(hPrinter, 4, true, false);
        return FillJobAttributes(lpAttributeInfo);
    } catch (...) {
        return ReportException("IOemUI::QueryJobAttributes");
    }
}

HRESULT IOemUI::FillJobAttributes(LPBYTE attributeInfo) {
    std::string collate;
    if (FAILED(dataMgr_.GetOptionString("Collate", collate))) return E_NOTIMPL;
    // With collating on and neither a hard disk nor a RAM disk, the driver reports one copy as its
    // own share, which leaves the repeats to the print processor. Otherwise the value already in
    // the structure stays. A null attributeInfo is passed over, and the result is still S_OK.
    if (collate != "Off") {
        std::string hardDisk;
        std::string ramDisk;
        if (SUCCEEDED(dataMgr_.GetOptionString("HardDisk", hardDisk)) &&
            SUCCEEDED(dataMgr_.GetOptionString("RamDisk", ramDisk)) && hardDisk == "False" && ramDisk == "False" &&
            attributeInfo) {
            reinterpret_cast<ATTRIBUTE_INFO_1*>(attributeInfo)->dwDrvNumberOfCopies = 1;
        }
    }
    return S_OK;
}

HRESULT IOemUI::HideStandardUI(DWORD) { return S_OK; }

HRESULT IOemUI::DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut,
                              PINT piResult) {
    // The outcome of the event travels in *piResult, while the HRESULT is S_OK throughout. With no
    // place for the outcome the event is not passed on at all.
    if (piResult) {
        *piResult = CDocEvent::HandleDocumentEvent(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut, coreHelper_,
                                                   postScript_ ? kDocEventDriverPS : kDocEventDriverUni);
    }
    return S_OK;
}

void IOemUI::LoadDeviceDescription(HANDLE printer) {
    // Kept once it is found, so an object stays with the first printer it was used for. A null
    // result is not remembered as final: the next call asks again. The description comes from the
    // singleton and is not freed by this class.
    if (description_) return;
    description_ = CDXDSingleton::GetInstance()->GetDescription(printer);
}

void IOemUI::PrepareModel(HANDLE printer) {
    LoadDeviceDescription(printer);
    manager_.SetPrinterHandle(printer);
}

// Puts in the private part and the description before Init runs on them. privatePart may be null,
// but a missing description ends the call before the manager is touched.
HRESULT IOemUI::InitModelManager(void* privatePart) {
    if (!description_) return E_FAIL;
    manager_.SetOemDevmode(privatePart);
    manager_.SetDeviceDescription(description_);
    return manager_.Init(1);
}

// Can be called repeatedly: a handler is made once, when a description is there, and the pointers
// are then simply set again. Without a description the handlers stay null, and null is what
// dataMgr_ receives.
void IOemUI::BindDataManager() {
    if (!layout_ && description_) {
        layoutSettings_ = std::make_unique<CMgrCurrentOptionSource>(&manager_);
        layout_ = std::make_unique<CLayoutHandler>();
        // The layout handler gets a plain pointer to layoutSettings_, which is therefore kept as a
        // member beside it.
        layout_->Init(description_, layoutSettings_.get());
    }
    if (!constraints_ && description_) constraints_.reset(CCstHandler::Create(description_, &manager_));
    if (!resources_ && description_) resources_ = std::make_unique<CResourceHandler>(description_->GetBaseFolder());
    dataMgr_.SetDeviceModelMgr(&manager_);
    dataMgr_.SetLayoutHandler(layout_.get());
    dataMgr_.SetCstHandler(constraints_.get());
    dataMgr_.SetResourceHandler(resources_.get());
}

}  // namespace Kwpf
