// Tabs, property-sheet pages and property-sheet dialogs: how they are shown, activated, left,
// applied and cancelled.
#include "dialogs/dsptab.h"

#include <list>
#include <memory>

#include "dialogs/dspcreator.h"
#include "dialogs/featurehooks.h"
#include "model/datamgr.h"
#include "uihost/plugmodule.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// The module that holds the layout item's template (its attribute "Resource").
HMODULE TemplateModule(IDataMgr* dataMgr, const std::string& name) {
    if (!dataMgr) return nullptr;
    try {
        std::u16string library;
        DWORD id = 0;
        if (dataMgr->GetResource(name, "Resource", library, id)) {
            return dataMgr->FindResourceModule(library, id, MAKEINTRESOURCEW(5));
        }
    } catch (...) {
        // A name the layout does not list has no template.
    }
    return nullptr;
}


}  // namespace

CActivationScope::CActivationScope() {
    m_context = CreatePlugInActivationContext();
    // A zero cookie means that nothing was activated; the destructor then skips the deactivation
    // but still releases the context.
    if (m_context != INVALID_HANDLE_VALUE && !ActivateActCtx(m_context, &m_cookie)) m_cookie = 0;
}

CActivationScope::~CActivationScope() {
    // Windows keeps active contexts on a stack per thread, so scopes must end in reverse order on
    // the thread that opened them, and the deactivation comes before the release.
    if (m_cookie) DeactivateActCtx(0, m_cookie);
    if (m_context != INVALID_HANDLE_VALUE) ReleaseActCtx(m_context);
}

HANDLE CreatePlugInActivationContext() {
    WCHAR path[260] = {};
    DWORD length = GetModuleFileNameW(GetPlugInModule(), path, 260);
    // GetModuleFileNameW returns 0 on failure and the buffer size, 260, when the path was cut off,
    // so the longest path accepted has 259 characters.
    if (length == 0 || length >= 260) return INVALID_HANDLE_VALUE;
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path;
    context.lpResourceName = MAKEINTRESOURCEW(2);
    // A failure gives INVALID_HANDLE_VALUE, not null, and the holders of the handle test for that
    // value. The caller owns the handle and must release it.
    return CreateActCtxW(&context);
}

// ---------------------------------------------------------------------------------------------
// CDspTab

CDspTab::CDspTab(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspBasic(uiInfo, dataMgr, name, mayChange) {}

CDspTab::~CDspTab() {
    if (m_actCtx != INVALID_HANDLE_VALUE) {
        ReleaseActCtx(m_actCtx);
        m_actCtx = INVALID_HANDLE_VALUE;
    }
}

// The record only borrows: its title points into m_title and its lParam at this display, so both
// must stay valid while the record is in use. Create adds the activation context to it; a
// property-sheet dialog uses the record as filled here.
void CDspTab::FillPageRecord(PROPSHEETPAGEW& page) {
    page = PROPSHEETPAGEW{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USETITLE;
    page.hInstance = TemplateModule(m_dataMgr, m_name);
    page.pszTemplate = MAKEINTRESOURCEW(GetResourceId());
    page.pfnDlgProc = &CDspTab::PageDlgProc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    page.pszTitle = m_title.c_str();
}

int CDspTab::Create() {
    PROPSHEETPAGEW page;
    FillPageRecord(page);
    // The page runs in the plug-in's own activation context from its first showing on; one that
    // could not be made is tried again the next time.
    if (m_actCtx == INVALID_HANDLE_VALUE) m_actCtx = CreatePlugInActivationContext();
    if (m_actCtx != INVALID_HANDLE_VALUE) {
        // Windows reads hActCtx only when this flag is set, so the two are set together; without a
        // context the page is still offered to the host.
        page.dwFlags |= PSP_USEFUSIONCONTEXT;
        page.hActCtx = m_actCtx;
    }
    LONG_PTR handle = 0;
    // Only the host's callback can add the page. Without the host's parameters or the callback the
    // handle stays 0, and that 0 is stored and returned.
    if (m_uiInfo && m_uiInfo->HasParam() && m_uiInfo->GetComPropSheetCallback()) {
        handle = m_uiInfo->GetComPropSheetCallback()(m_uiInfo->GetComPropSheet(), CPSFUNC_ADD_PROPSHEETPAGEW,
                                                      reinterpret_cast<LPARAM>(&page), 0);
    }
    SetPageHandle(handle);
    return static_cast<int>(handle);
}

LRESULT CDspTab::NotifyResult(LRESULT value) {
    // The return value of a dialog procedure only says that the message was handled; the sheet
    // reads the real answer to a notification from this slot.
    SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, value);
    return TRUE;
}

LRESULT CDspTab::OnMessage(CMsgInfo& msg) {
    switch (msg.m_message) {
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<const NMHDR*>(msg.m_lParam);
        if (!hdr) return 0;
        switch (hdr->code) {
        case PSN_SETACTIVE: return OnSetActive(msg);
        case PSN_KILLACTIVE: return OnKillActive(msg);
        case PSN_APPLY: return OnApply(msg);
        case PSN_RESET: return OnReset(msg);
        case PSN_QUERYCANCEL: return OnQueryCancel(msg);
        default: return CDspBasic::OnMessage(msg);
        }
    }
    case WM_INITDIALOG: return OnInitDialog(msg);
    case WM_DSP_REFRESH: return OnSettingsChanged(msg);
    case WM_DSP_DEFERREDCHECK: return OnDeferredOpenCheck(msg);
    default: return CDspBasic::OnMessage(msg);
    }
}

LRESULT CDspTab::OnInitDialog(CMsgInfo& msg) {
    // The open-time work runs before the controls exist. InitControls is left to OnSetActive,
    // which runs at each activation of the page, whereas a modal dialog calls it from its own
    // OnInitDialog.
    InitializeOnOpen(true, msg.m_hDlg);
    CreateControls();
    return 1;
}

LRESULT CDspTab::OnSetActive(CMsgInfo& msg) {
    if (m_dataMgr) m_dataMgr->SetOptionString("CurrentDisplay", m_name);
    ApplyDefaultUnits();
    if (m_dataMgr) m_dataMgr->RefreshFeatureStates();
    return InitControls(msg);
}

LRESULT CDspTab::OnKillActive(CMsgInfo& msg) {
    // PSN_KILLACTIVE comes on a change of page and also ahead of PSN_APPLY. Zero lets the page go
    // and TRUE keeps it active, so the controls are told of the closing only after CanApply has
    // agreed.
    if (CanApply(msg)) {
        ApplyDefaultUnits();
        NotifyControlsClosing(msg);
        return NotifyResult(0);
    }
    return NotifyResult(TRUE);
}

bool CDspTab::CheckSecurityWatermark() {
    if (!m_uiInfo || m_uiInfo->GetSheetKind() == 2 || !m_dataMgr) return true;
    return SecurityWatermarkAllowsApply(m_uiInfo->GetPrinter(), m_dataMgr->GetDeviceModelMgr(), m_hWnd);
}

LRESULT CDspTab::OnApply(CMsgInfo& msg) {
    // Both refusals keep the sheet open. PSNRET_INVALID brings the user back to this page, while
    // PSNRET_INVALID_NOCHANGEPAGE stays on the page that was showing when the button was pressed.
    if (!CheckSecurityWatermark()) return NotifyResult(PSNRET_INVALID_NOCHANGEPAGE);
    if (!CanApply(msg)) return NotifyResult(PSNRET_INVALID);
    if (m_uiInfo && m_uiInfo->GetComPropSheetCallback()) {
        m_uiInfo->GetComPropSheetCallback()(m_uiInfo->GetComPropSheet(), CPSFUNC_SET_RESULT,
                                            static_cast<LPARAM>(GetPageHandle()), CPSUI_OK);
    }
    return NotifyResult(PSNRET_NOERROR);
}

LRESULT CDspTab::OnReset(CMsgInfo&) { return 0; }

LRESULT CDspTab::OnQueryCancel(CMsgInfo& msg) {
    NotifyControlsClosing(msg);
    return NotifyResult(0);
}

LRESULT CDspTab::OnSettingsChanged(CMsgInfo& msg) {
    if (m_dataMgr) m_dataMgr->SetOptionString("CurrentDisplay", m_name);
    // PSM_CHANGED enables the sheet's Apply button. CDspPropPage overrides this method to leave it
    // out, as its sheet is opened with PSH_NOAPPLYNOW and has no such button.
    SendMessageW(GetParent(m_hWnd), PSM_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
    return CDspBasic::OnMessage(msg);
}

LRESULT CDspTab::OnDeferredOpenCheck(CMsgInfo& msg) {
    // The queue is emptied before showing, so a message that queues another cannot loop.
    std::vector<std::unique_ptr<CPendingMessage>> pending;
    pending.swap(m_pending);
    for (auto& message : pending) message->Show();
    DeletePendingMessages();
    // A job type whose entries are missing leads the user into its dialog as the sheet opens.
    // The refresh that follows lights Apply, so it comes only when the user changed something
    // there: a dialog left with Cancel leaves the sheet as untouched as it opened.
    HWND window = m_hWnd;
    std::unique_ptr<COptionSnapshot> before(m_dataMgr ? m_dataMgr->SnapshotOptions() : nullptr);
    if (!CheckJobTypeEntriesOnOpen(m_dataMgr, m_uiInfo, &window)) {
        std::unique_ptr<COptionSnapshot> after(m_dataMgr ? m_dataMgr->SnapshotOptions() : nullptr);
        // A snapshot that could not be taken counts as a change, so the refresh is left out only
        // when both exist and are equal.
        if (!before || !after || *before != *after) PostRefresh(msg);
    }
    return 1;
}

INT_PTR CALLBACK CDspTab::PageDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDspTab* display = nullptr;
    if (message == WM_INITDIALOG) {
        auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        display = page ? reinterpret_cast<CDspTab*>(page->lParam) : nullptr;
        if (!display) return 0;
        display->AttachWindow(window);
    } else {
        display = reinterpret_cast<CDspTab*>(GetWindowLongPtrW(window, DWLP_USER));
        // The slot is still zero for messages that arrive before WM_INITDIALOG; 0 leaves them to
        // the default dialog handling.
        if (!display) return 0;
    }
    CMsgInfo msg(message, wParam, lParam, window);
    return display->OnMessage(msg);
}

// ---------------------------------------------------------------------------------------------
// CDspPropPage

LRESULT CDspPropPage::OnSettingsChanged(CMsgInfo& msg) { return CDspBasic::OnMessage(msg); }

// Unlike a tab, this page runs no watermark check and reports no result to the host: its sheet
// belongs to a PropertySheetW call of the plug-in and not to the driver core.
LRESULT CDspPropPage::OnApply(CMsgInfo& msg) {
    if (!CanApply(msg)) return NotifyResult(PSNRET_INVALID);
    return NotifyResult(PSNRET_NOERROR);
}

bool CDspPropPage::FillPageInfo(PROPSHEETPAGEW& page) {
    FillPageRecord(page);
    return true;
}

// ---------------------------------------------------------------------------------------------
// CDspPropSheet

CDspPropSheet::CDspPropSheet(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspDlg(uiInfo, dataMgr, name, mayChange) {}

CDspPropSheet::~CDspPropSheet() { m_pages.clear(); }

void CDspPropSheet::CreatePages() {
    // The start page is reset here, so SetStartPage has to be called after this method. A layout
    // that cannot be listed leaves the sheet without pages, and a name without a page class is
    // passed over.
    m_startPage = 0;
    m_pages.clear();
    if (!m_dataMgr) return;
    std::list<std::string> names;
    try {
        m_dataMgr->EnumLayout(m_name, names, false);
    } catch (...) {
        return;
    }
    for (const std::string& name : names) {
        CDspPropPage* page = CDspCreator::CreatePropPage(m_uiInfo, m_dataMgr, m_mayChange, name);
        if (page) m_pages.emplace_back(page);
    }
}

void CDspPropSheet::SetStartPage(const std::string& pageName) {
    std::list<std::string> names;
    if (m_dataMgr) {
        try {
            m_dataMgr->EnumLayout(m_name, names, false);
        } catch (...) {
            names.clear();
        }
    }
    // The start page is a position in the layout's list counted from 0, so the third listed name
    // gives 2.
    int index = 0;
    for (const std::string& name : names) {
        if (name == pageName) break;
        ++index;
    }
    m_startPage = index;
}

INT_PTR CDspPropSheet::Open() {
    // PSH_PROPSHEETPAGE makes the sheet read its pages from this array. The array and the displays
    // its records point to must live until PropertySheetW returns, which is when the modal sheet
    // closes.
    std::vector<PROPSHEETPAGEW> records(m_pages.size());
    for (size_t i = 0; i < m_pages.size(); ++i) m_pages[i]->FillPageInfo(records[i]);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = m_hParent;
    header.hInstance = TemplateModule(m_dataMgr, m_name);
    header.pszCaption = m_title.c_str();
    header.nPages = static_cast<UINT>(records.size());
    header.nStartPage = static_cast<UINT>(m_startPage);
    header.ppsp = records.data();
    INT_PTR result = 0;
    {
        CActivationScope scope;
        result = PropertySheetW(&header);
    }
    return result == 0 ? IDCANCEL : IDOK;
}

}  // namespace Kwpf
