// The property-sheet host of the plug-in: pages from the layout, the apply's finishing steps,
// the status program's per-user values and its launcher.
#include "propsheet/propsheet.h"

#include <list>

#include "base/files.h"
#include "base/spoolinfo.h"
#include "base/strutil.h"
#include "constraints/cstdecorator.h"
#include "model/cstresult.h"
#include "description/description.h"
#include "description/dxdloader.h"
#include "devcaps/devcaps.h"
#include "dialogs/dspbase.h"
#include "dialogs/dspcreator.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "devmode/publicsync.h"
#include "uihost/callercontext.h"
#include "uihost/docpropfile.h"
#include "settings/secwatermark.h"
#include "settings/userregistry.h"
#include "uihost/plugmodule.h"

namespace Kwpf {

// From the settings stores (their header cannot be included beside the model manager's: both
// name the store codes).
bool IsDriverDocPropFile(const std::u16string& path);

namespace {

constexpr char16_t kBidiSubKey[] = u"Printer Bidi";
constexpr char16_t kReferenceCounter[] = u"ReferenceCounter";

}  // namespace

bool RemoveProtectedModeSettings(HANDLE printer) {
    // A protected-mode process sees its own copy of the user's registry: the settings a sheet
    // stored there earlier must not be loaded into this one, so the printer's per-user setting
    // stores go. The user's favorites, watermarks and custom forms (and the status program's
    // values) are the user's own data, not settings of a sheet, and stay.
    std::u16string path;
    if (!GetPrinterUserKeyPath(printer, path)) return false;
    CCurrentUserRegAccess key(path);
    // A user without the key has nothing stored, which counts as success.
    if (!key.KeyExists()) return true;
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &root) != ERROR_SUCCESS) return false;
    // A store that cannot be deleted does not stop the loop: the remaining ones are still tried
    // and the result becomes false. A store that does not exist is not a failure.
    bool all = true;
    for (const char16_t* store : {u"NonDev", u"UserInfo", u"DriverSettings", u"QRZInfo"}) {
        CCurrentUserRegAccess sub(path + u"\\" + store);
        if (sub.KeyExists() && RegDeleteTreeW(root, store) != ERROR_SUCCESS) all = false;
    }
    RegCloseKey(root);
    return all;
}

// ---------------------------------------------------------------------------------------------
// The status program's per-user values

bool IncrementBidiReferenceCounter(const BidiUserKey& key) {
    DWORD count = 0;
    // A missing or unreadable counter counts as 0, so the first sheet writes 1.
    if (!ReadPrinterUserDword(key.printer, key.subKey, kReferenceCounter, count)) count = 0;
    return WritePrinterUserDword(key.printer, key.subKey, kReferenceCounter, count + 1);
}

bool DecrementBidiReferenceCounter(const BidiUserKey& key) {
    DWORD count = 0;
    // Refusing at 0 keeps the unsigned counter from wrapping to 0xFFFFFFFF. Nothing is written in
    // that case.
    if (!ReadPrinterUserDword(key.printer, key.subKey, kReferenceCounter, count) || count == 0) return false;
    return WritePrinterUserDword(key.printer, key.subKey, kReferenceCounter, count - 1);
}

// Copies the values one at a time and stops at the first that cannot be read or written. Values
// written before the failure stay, so false can mean a partly filled key.
bool WriteBidiStatusSettings(const BidiUserKey& key, IDataMgr* dataMgr) {
    if (!dataMgr) return false;
    auto writeString = [&](const char16_t* name, const std::string& value) {
        return WritePrinterUserString(key.printer, key.subKey, name, Utf8ToWString(value));
    };
    std::string value;
    // The order inside the condition matters: the value is written only after the read gave S_OK,
    // so a failed read never stores the previous content of the shared string.
    if (dataMgr->GetOptionString("NetworkAddress", value) != S_OK || !writeString(u"DeviceAddress", value)) return false;
    if (dataMgr->GetOptionString("CommunityName", value) != S_OK || !writeString(u"SNMPCNString", value)) return false;
    if (dataMgr->GetGlobalAttributeString("*BidiDAT:", value) != S_OK || !writeString(u"DataFileName", value)) {
        return false;
    }
    if (dataMgr->GetGlobalAttributeString("*DeviceDLL:", value) != S_OK || !writeString(u"SorrelFileName", value)) {
        return false;
    }
    const std::u16string help = FindDependentFileByExtension(dataMgr->GetPrinterHandle(), u".chm");
    // Only the file name is stored, followed by a fixed suffix: a path ending in "\guide.chm"
    // becomes "guide.chm,11250". A path without a backslash is refused.
    const size_t slash = help.find_last_of(u'\\');
    if (help.empty() || slash == std::u16string::npos) return false;
    if (!WritePrinterUserString(key.printer, key.subKey, u"HelpFileID", help.substr(slash + 1) + u",11250")) {
        return false;
    }
    return WritePrinterUserDword(key.printer, key.subKey, u"PollingInterval", 10);
}

// ---------------------------------------------------------------------------------------------
// CPropSheet

CPropSheet::CPropSheet(HANDLE comPropSheet, POEMUIPSPARAM param, PFNCOMPROPSHEET callback, int sheetKind,
                       IDataMgr* dataMgr)
    : m_uiInfo(comPropSheet, param, callback, sheetKind), m_dataMgr(dataMgr) {}

CPropSheet::~CPropSheet() {
    // Pages still held (no DESTROY came) go with the sheet.
    for (CDspBase* page : m_pages) delete page;
    m_pages.clear();
}

// Dispatches on the reason the property-sheet host gives. The handler's result is both returned
// and stored in info->Result, and a reason not listed gives 0. A wrong structure version is
// rejected before other fields are read.
LONG CPropSheet::HandlePropSheetUI(PPROPSHEETUI_INFO info, LPARAM lParam) {
    if (!info || info->Version != PROPSHEETUI_INFO_VERSION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG result = 0;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        // The INIT message carries the handle, parameter block and callback of this sheet, which
        // replace those given to the constructor. This must come before OnInit, because the pages
        // are created with m_uiInfo.
        m_uiInfo.UpdateHost(info->hComPropSheet, reinterpret_cast<POEMUIPSPARAM>(info->lParamInit),
                            info->pfnComPropSheet);
        result = OnInit();
        break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
        if (header) header->pTitle = u"OEM UI Page";
        result = 0;
        break;
    }
    case PROPSHEETUI_REASON_DESTROY: result = OnDestroy(); break;
    case PROPSHEETUI_REASON_SET_RESULT:
        result = OnSetResult(info, reinterpret_cast<PSETRESULT_INFO>(lParam));
        break;
    default: result = 0; break;
    }
    info->Result = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(result));
    return result;
}

LONG CPropSheet::OnInit() {
    CoInitialize(nullptr);
    return CreateTabs();
}

// Asks the data manager for the tab names under the root for this sheet kind and creates one page
// for each. It returns 0 in every case, so a sheet without pages is not reported as an error.
LONG CPropSheet::CreateTabs() {
    if (!m_dataMgr) return 0;
    const std::string root = m_uiInfo.GetSheetKind() == 1 ? "DOCPROP" : "DEVPROP";
    std::list<std::string> names;
    bool listed = false;
    // An exception from the layout is treated like a failed enumeration: the sheet gets no pages
    // and nothing propagates to the host.
    try {
        listed = m_dataMgr->EnumTabs(root, names);
    } catch (...) {
        listed = false;
    }
    if (!listed) return 0;
    const int mayChange = m_uiInfo.CanChangeSettings() ? 1 : 0;
    for (const std::string& name : names) {
        CDspBase* page = CDspCreator::CreateTab(&m_uiInfo, m_dataMgr, mayChange, name);
        // A name for which no page can be made is skipped; the remaining tabs still appear.
        if (!page) continue;
        page->Create();
        m_pages.push_back(page);
    }
    return 0;
}

LONG CPropSheet::OnDestroy() {
    // Pages go before CoUninitialize so that their destructors still run with COM initialised. The
    // list is cleared because the sheet's destructor deletes whatever it still holds.
    for (CDspBase* page : m_pages) delete page;
    m_pages.clear();
    // Balances the CoInitialize call made in OnInit.
    CoUninitialize();
    return 0;
}

// Finishes an apply in a fixed order: adjust options, resolve the output bin, update the public
// DEVMODE, save, then refresh the device capabilities. Each step works on what the earlier ones
// left in the data manager or device model, so moving the save forward would lose later changes.
LONG CPropSheet::OnSetResult(PPROPSHEETUI_INFO info, PSETRESULT_INFO result) {
    if (info && result) info->Result = static_cast<ULONG_PTR>(result->Result);
    if (!m_dataMgr) return S_OK;
    POEMUIPSPARAM param = m_uiInfo.GetParam();
    HANDLE printer = param ? param->hPrinter : m_uiInfo.GetPrinter();
    const int context = m_uiInfo.GetKeptOpenContext();

    if (context == 3) {
        // The name comes with the application's DEVMODE: only a file this driver made in its own
        // temporary folder is kept; any other path is replaced by a new file of the driver's.
        std::string name;
        bool keep = false;
        if (m_dataMgr->GetOptionString("DocPropFileName", name) == S_OK && !name.empty()) {
            const std::u16string path = Utf8ToWString(name);
            // Both tests must pass: the path is one of the driver's own and the file still exists.
            // An unreadable or empty name leaves keep false, so a new file is made.
            keep = IsDriverDocPropFile(path) && FindFile(path.c_str(), nullptr);
        }
        if (!keep) {
            CDocPropFile file(printer);
            const std::u16string made = file.CreateTempFile(m_uiInfo.GetHostWindow());
            m_dataMgr->SetOptionString("DocPropFileName", WStringToUtf8(made));
        }
    } else if (context == 2) {
        m_dataMgr->SetOptionString("PrinterPreference", "True");
    }

    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    if (manager) {
        CCstHandler_OutputBin outputBin(m_dataMgr->GetCstHandler(), manager);
        CFinalSolutionsInfo solutions;
        outputBin.Resolve(0, 0, std::string(), std::string(), solutions);
        const auto& found = solutions.GetSolutions();
        // No solution leaves the options as they are and a single one is applied. With several
        // there is no unique choice, so the apply ends here, before SaveSettings.
        if (found.size() > 1) return E_FAIL;
        if (found.size() == 1) m_dataMgr->SetOptionString(found.front().feature, found.front().value);

        // Runs after the solution is applied, so the public fields are derived from the final
        // option values.
        CModifyDevmode modify(manager, nullptr);
        modify.UpdatePublicDevmode();
    }
    m_dataMgr->SaveSettings(printer, static_cast<DWORD>(context));
    if (manager) {
        if (CQrzInfo* qrz = manager->GetQrzInfo()) qrz->Save(printer, context);
    }

    if (!manager) return S_OK;
    const bool postScript = IsPostScriptCoreProcess();
    // At most one handler is chosen. Context 0 needs permission to change settings and a refresh
    // that is due; contexts 1 and 2 always get one, and 2 also switches the mode to 2. Otherwise
    // the pointer stays empty and the refresh is skipped.
    std::unique_ptr<CDevCaps_Handler> handler;
    DWORD mode = 1;
    if (m_uiInfo.CanChangeSettings() && context == 0) {
        if (IsDevCapsRefreshNeeded(printer, manager)) {
            handler = std::make_unique<CDevCaps_HandlerForDevice>(manager, postScript, printer);
        }
    } else if (context == 1) {
        handler = std::make_unique<CDevCaps_Handler>(manager, postScript, printer, false);
    } else if (context == 2) {
        handler = std::make_unique<CDevCaps_Handler>(manager, postScript, printer, true);
        mode = 2;
    }
    if (handler) {
        static const WORD kIds[] = {DC_PAPERS, DC_BINS, DC_MAXEXTENT, DC_COLLATE, DC_DUPLEX, DC_STAPLE};
        // The count 6 must match the number of entries in kIds.
        handler->Refresh(kIds, 6, mode, true);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// CDocumentPropSheet

CDocumentPropSheet::CDocumentPropSheet(HANDLE comPropSheet, POEMUIPSPARAM param, PFNCOMPROPSHEET callback,
                                       int sheetKind, IDataMgr* dataMgr)
    : CPropSheet(comPropSheet, param, callback, sheetKind, dataMgr) {}

CDocumentPropSheet::~CDocumentPropSheet() {
    // Covers a sheet destroyed without a DESTROY message. OnDestroy sets the pointer to null, so
    // the counter is not lowered twice for one sheet.
    if (m_bidiKey) {
        DecrementBidiReferenceCounter(*m_bidiKey);
        delete m_bidiKey;
        m_bidiKey = nullptr;
    }
}

// Does its own preparation and then repeats the base class's two steps instead of calling it, so a
// change to CPropSheet::OnInit has to be made here too.
LONG CDocumentPropSheet::OnInit() {
    if (m_dataMgr) {
        if (IsIEProtectedModeProcess()) {
            m_dataMgr->SetOptionString("IsIEProtectedProcess", "True");
            // Done before CreateTabs, so the stores are gone by the time the pages are built.
            RemoveProtectedModeSettings(m_dataMgr->GetPrinterHandle());
        } else {
            m_dataMgr->SetOptionString("IsIEProtectedProcess", "False");
        }
        // The key doubles as a marker that this sheet has been counted, so a repeated INIT does
        // not raise the counter again.
        if (!m_bidiKey) {
            m_bidiKey = new BidiUserKey{m_dataMgr->GetPrinterHandle(), kBidiSubKey};
            IncrementBidiReferenceCounter(*m_bidiKey);
        }
    }
    CoInitialize(nullptr);
    return CreateTabs();
}

LONG CDocumentPropSheet::OnDestroy() {
    if (m_bidiKey) {
        DecrementBidiReferenceCounter(*m_bidiKey);
        delete m_bidiKey;
        m_bidiKey = nullptr;
    }
    // The base class deletes the pages and ends COM use.
    return CPropSheet::OnDestroy();
}

CDevicePropSheet::~CDevicePropSheet() = default;

// ---------------------------------------------------------------------------------------------
// CBidiExe

bool CBidiExe::Initialize(IDataMgr* dataMgr) {
    if (!dataMgr) return false;
    m_printer = dataMgr->GetPrinterHandle();
    if (!m_printer) return false;
    CPrinterInfoBuffer record(m_printer, 4);
    if (!record.Fetch() || !record.GetBuffer()) return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(record.GetBuffer());
    // The record's buffer lives only as long as this function's local object, so the name is
    // copied into the member.
    m_printerName = info->pPrinterName ? info->pPrinterName : u"";
    if (m_printerName.empty()) return false;
    CDeviceDescription_PlugIn* description = nullptr;
    try {
        description = CDXDSingleton::GetInstance()->GetDescription(m_printer);
    } catch (...) {
        description = nullptr;
    }
    if (!description) return false;
    std::string program;
    if (dataMgr->GetGlobalAttributeString("*BidiEXE:", program) != S_OK || program.empty()) return false;
    // The two parts are joined as they are, with no separator added. The path is set last, after
    // every check, so a first Initialize that fails leaves it empty and Launch refuses to run.
    m_programPath = description->GetBaseFolder() + Utf8ToWString(program);
    return true;
}

// For a printer named Office 1 this gives "Office 1", and with update set "Office 1" -u.
std::u16string CBidiExe::BuildParameters(bool update) const {
    std::u16string parameters = QuoteArgument(m_printerName);
    if (update) parameters += u" -u";
    return parameters;
}

std::u16string CBidiExe::QuoteArgument(const std::u16string& text) {
    // The C runtime's rules: backslashes count only before a quote; each quote is escaped.
    std::u16string quoted = u"\"";
    size_t backslashes = 0;
    for (char16_t c : text) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            // Doubles the pending backslashes and adds one to escape the quote: a\"b has one
            // pending, so three are written and the result contains a\\\"b.
            quoted.append(backslashes * 2 + 1, u'\\');
        } else {
            // Before an ordinary character the pending backslashes are literal and are written
            // unchanged.
            quoted.append(backslashes, u'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

bool CBidiExe::Launch(bool update) {
    if (m_programPath.empty()) return false;
    const std::u16string parameters = BuildParameters(update);
    HINSTANCE result = ShellExecuteW(nullptr, nullptr, m_programPath.c_str(), parameters.c_str(), nullptr, SW_SHOW);
    // ShellExecuteW reports success with a value above 32; smaller values are error codes, not
    // handles.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace Kwpf
