// The display base and the routing of window messages to a display's controls.
#include "dialogs/dspbase.h"

#include <list>

#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

// ---------------------------------------------------------------------------------------------
// CDspBase

CDspBase::CDspBase(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : m_uiInfo(uiInfo), m_dataMgr(dataMgr), m_name(name), m_mayChange(mayChange) {}

CDspBase::~CDspBase() { DeletePendingMessages(); }

void CDspBase::SetParentWindow(HWND parent) { m_hParent = parent; }
const std::string& CDspBase::GetName() { return m_name; }
CSystemUIInfo* CDspBase::GetUIInfo() { return m_uiInfo; }
IDataMgr* CDspBase::GetDataMgr() { return m_dataMgr; }
HWND CDspBase::GetParentWindow() { return m_hParent; }
int CDspBase::CanChangeSettings() { return m_mayChange; }
LONG_PTR CDspBase::GetPageHandle() { return m_pageHandle; }
void CDspBase::SetPageHandle(LONG_PTR handle) { m_pageHandle = handle; }
int CDspBase::InitializeOnOpen(bool skipWhenLoaded, HWND window) {
    return RunOpenTimeInitialization(skipWhenLoaded, window);
}

bool CDspBase::IsToolTipEnabled() {
    std::string value;
    // Without a data manager there is no setting to read and tips stay on. The comparison is
    // exact, so "off" would not disable them.
    if (!m_dataMgr || m_dataMgr->GetOptionString("pfsst_UseToolTip", value) != S_OK) return true;
    return value != "Off";
}

void CDspBase::DeletePendingMessages() { m_pending.clear(); }

// ---------------------------------------------------------------------------------------------
// CDspBasic

namespace {

// The layout attribute a missing layout item reports by throwing counts as absent.
template <typename F>
void ReadLayout(F read) {
    try {
        read();
    } catch (...) {
    }
}

}  // namespace

CDspBasic::CDspBasic(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspBase(uiInfo, dataMgr, name, mayChange) {
    if (!dataMgr) return;
    // Each attribute is read in its own ReadLayout call, so a throw in one leaves that member at
    // its initial value and the next one is still read.
    ReadLayout([&] {
        std::u16string library;
        DWORD id = 0;
        if (dataMgr->GetResource(name, "Resource", library, id)) m_resourceId = static_cast<int>(id);
    });
    ReadLayout([&] { m_helpTopic = dataMgr->GetLayoutAttrID("*HelpTopic:", name); });
    ReadLayout([&] {
        std::u16string libraries;
        DWORD id = 0;
        std::u16string title;
        // The title takes two steps: the attribute gives a string id and the libraries to search,
        // then the string is loaded. It goes through a local so that m_title changes only when
        // both succeed.
        if (dataMgr->GetResource(name, "Name", libraries, id) &&
            dataMgr->LoadStringFromDlls(libraries, static_cast<UINT>(id), title)) {
            m_title = title;
        }
    });
}

CDspBasic::~CDspBasic() {
    // The controls go in list order, before the tooltip they may have registered with.
    for (auto& control : m_controls) control.reset();
    // The pointers are null by now. Clearing alone would not do, because the standard does not fix
    // the order in which a vector destroys its elements.
    m_controls.clear();
}

void CDspBasic::SetFocusControl(const std::string& controlName) { m_focusControl = controlName; }
HWND CDspBasic::GetWindow() { return m_hWnd; }
int CDspBasic::GetResourceId() { return m_resourceId; }
const std::u16string& CDspBasic::GetTitle() { return m_title; }
void* CDspBasic::GetAttachedData() { return m_attachedData; }
void CDspBasic::SetAttachedData(void* data) { m_attachedData = data; }

void CDspBasic::AddControl(CCtrlBase* control) {
    if (!control) return;
    // Ownership is taken before anything else can fail, so a control whose Initialize returns
    // false or throws is deleted on the way out. The caller must not use the pointer afterwards
    // unless it knows the control was kept.
    std::unique_ptr<CCtrlBase> owned(control);
    // A display that shows tooltips where the setting would not (the Basic tab) gives every
    // control its tooltip; otherwise each control decides.
    const bool displayKeepsTips = IsToolTipEnabled() && !CDspBase::IsToolTipEnabled();
    // The first call above is virtual, the second is pinned to the base, which reads the setting.
    // With the setting "Off" and an override returning true, the flag is true && !false, so the
    // control gets the tooltip unasked. With tips enabled in the setting the flag is false and the
    // control's own answer counts. A null tip tells Initialize there is none.
    CToolTip* tip = (displayKeepsTips || control->IsToolTipEnabled()) ? &m_toolTip : nullptr;
    if (control->Initialize(tip)) m_controls.push_back(std::move(owned));
}

void CDspBasic::AttachWindow(HWND window) {
    m_hWnd = window;
    // The slot holds a plain pointer, so the display must stay alive for as long as the window
    // procedure may read it.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    m_toolTip.Create(window, 256);
}

LRESULT CDspBasic::OnMessage(CMsgInfo& msg) {
    switch (msg.m_message) {
    case WM_DESTROY: return OnDestroy(msg);
    case WM_DRAWITEM: return OnDrawItem(msg);
    case WM_HELP: return OnHelp(msg);
    case WM_CONTEXTMENU: return OnContextMenu(msg);
    // What the control returns for a command or a horizontal scroll is dropped; the message is
    // answered with 0.
    case WM_COMMAND: OnCommand(msg); return 0;
    case WM_HSCROLL: OnHScroll(msg); return 0;
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(msg);
    // Palette changes take the same full refresh as the posted WM_DSP_REFRESH; the answer is TRUE
    // when at least one control reported a change.
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
    case WM_DSP_REFRESH: return OnRefresh(msg) ? TRUE : FALSE;
    case WM_DSP_HOTKEYTABLE: UpdateHotKeyTable(msg); return 0;
    case WM_NOTIFY: return OnNotify(msg);
    default: return 0;
    }
}

bool CDspBasic::OnRefresh(CMsgInfo& msg) {
    // The feature states are brought up to date before the controls refresh, so the controls do
    // not work from the old ones.
    if (m_dataMgr) m_dataMgr->RefreshFeatureStates();
    bool changed = false;
    // Refresh stands left of || on purpose: the other way round, the first control to report a
    // change would keep the later ones from being refreshed.
    for (auto& control : m_controls) changed = control->Refresh(msg) || changed;
    return changed;
}

bool CDspBasic::UpdateHotKeyTable(CMsgInfo&) {
    std::string keys;
    // The mnemonics are joined in list order and replace the whole stored table, so a display
    // without controls stores an empty one.
    for (auto& control : m_controls) keys += control->GetMnemonics();
    if (m_dataMgr) m_dataMgr->SetOptionString("HotKeyTable", keys);
    return true;
}

LRESULT CDspBasic::OnInitDialog(CMsgInfo&) { return 0; }

LRESULT CDspBasic::OnNotify(CMsgInfo& msg) {
    auto* hdr = reinterpret_cast<const NMHDR*>(msg.m_lParam);
    if (!hdr) return 0;
    // NMHDR keeps the code unsigned, where -759 reads 4294966537; the cast to int brings back the
    // negative value the labels use.
    switch (static_cast<int>(hdr->code)) {
    case -759: return OnDateTimeChange(msg);  // DTN_DATETIMECHANGE
    case UDN_DELTAPOS: return OnDeltaPos(msg);
    case TTN_GETDISPINFOW: return OnGetToolTipText(msg);
    case LVN_KEYDOWN: return OnListKeyDown(msg);
    case LVN_ITEMCHANGED: return OnItemChanged(msg);
    case NM_DBLCLK: return OnDblClick(msg);
    case NM_CLICK: return OnClick(msg);
    default: return 0;
    }
}

LRESULT CDspBasic::OnDrawItem(CMsgInfo& msg) {
    CCtrlBase* control = FindControl(msg);
    // The control receives the draw structure instead of the message, which is why this handler is
    // not made by the macro below. The control is found by the id in wParam, since
    // GetMsgTargetWindow gives null for WM_DRAWITEM.
    return control ? control->OnDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(msg.m_lParam)) : 0;
}

// Makes a handler that passes the message to the control FindControl picks and answers 0 when none
// claims it. The second argument is the control's method, whose name differs for OnListKeyDown and
// OnGetToolTipText.
#define KWPF_FORWARD(Name, Handler)                  \
    LRESULT CDspBasic::Name(CMsgInfo& msg) {         \
        CCtrlBase* control = FindControl(msg);       \
        return control ? control->Handler(msg) : 0; \
    }
KWPF_FORWARD(OnCommand, OnCommand)
KWPF_FORWARD(OnHScroll, OnHScroll)
KWPF_FORWARD(OnDateTimeChange, OnDateTimeChange)
KWPF_FORWARD(OnDeltaPos, OnDeltaPos)
KWPF_FORWARD(OnClick, OnClick)
KWPF_FORWARD(OnDblClick, OnDblClick)
KWPF_FORWARD(OnItemChanged, OnItemChanged)
KWPF_FORWARD(OnListKeyDown, OnKeyDown)
KWPF_FORWARD(OnGetToolTipText, OnToolTipGetDispInfo)
KWPF_FORWARD(OnCtlColorStatic, OnCtlColorStatic)
#undef KWPF_FORWARD

int CDspBasic::InitControls(CMsgInfo& msg) {
    for (auto& control : m_controls) control->OnInitDialog(msg);
    // The result follows the WM_INITDIALOG convention: 1 leaves the initial focus to the system, 0
    // says it was set here.
    if (m_focusControl.empty() || !m_dataMgr) return 1;
    std::u16string library;
    DWORD id = 0;
    bool found = false;
    // A throw inside the read leaves found false, so a focus control missing from the layout
    // simply falls back to the default focus.
    ReadLayout([&] { found = m_dataMgr->GetResource(m_focusControl, "Resource", library, id); });
    if (!found) return 1;
    SetFocus(GetDlgItem(m_hWnd, static_cast<int>(id)));
    return 0;
}

LRESULT CDspBasic::OnDestroy(CMsgInfo&) {
    std::u16string helpFile;
    if (m_uiInfo) m_uiInfo->GetHelpFilePath(helpFile);
    // HTML Help is first asked whether its window "main" exists; only then are the help windows
    // opened by this process closed, so that they do not outlast the dialog.
    if (HtmlHelpW(nullptr, helpFile.c_str(), HH_GET_WIN_HANDLE, reinterpret_cast<DWORD_PTR>(u"main"))) {
        HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);
    }
    return 0;
}

LRESULT CDspBasic::OnContextMenu(CMsgInfo& msg) {
    CCtrlBase* control = FindControl(msg);
    // The point may lie on a control's title window, which FindControl does not test, so a second
    // search goes by title. OnHelp does the same.
    if (!control) control = FindControlByWindow(msg);
    return control ? control->OnContextMenu(msg) : 0;
}

LRESULT CDspBasic::OnHelp(CMsgInfo& msg) {
    CCtrlBase* control = FindControl(msg);
    if (!control) control = FindControlByWindow(msg);
    return control ? control->OnHelp(msg) : 0;
}

bool CDspBasic::ValidateControls() {
    for (auto& control : m_controls) {
        // The first control that refuses ends the check; the ones after it are not asked.
        if (!control->Validate()) return false;
    }
    return true;
}

bool CDspBasic::CanApply(CMsgInfo&) { return ValidateControls(); }

bool CDspBasic::NotifyControlsClosing(CMsgInfo& msg) {
    // Unlike validation, leaving cannot be vetoed here: each control is told and the result is
    // true regardless.
    for (auto& control : m_controls) control->OnLeave(msg);
    return true;
}

CCtrlBase* CDspBasic::FindControl(CMsgInfo& msg) {
    // An id of 0 means the message carries none, and the search then goes by window alone.
    int id = 0;
    if (msg.m_message == WM_DRAWITEM) {
        id = static_cast<int>(msg.m_wParam);
    } else if (msg.m_message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<const NMHDR*>(msg.m_lParam);
        id = hdr ? static_cast<int>(hdr->idFrom) : 0;
    } else if (msg.m_message == WM_COMMAND) {
        // The high word is the notification code: 0x030003E9 is code 0x0300 from item 1001.
        id = LOWORD(msg.m_wParam);
    }
    HWND target = GetMsgTargetWindow(msg);
    for (auto& control : m_controls) {
        // Both tests run on one control before the next is tried, so an earlier control matching
        // by id wins over a later one matching by window.
        if (target && control->IsOwnWindow(target)) return control.get();
        if (id != 0 && control->IsOwnId(id)) return control.get();
    }
    return nullptr;
}

CCtrlBase* CDspBasic::FindControlByWindow(CMsgInfo& msg) {
    HWND target = GetMsgTargetWindow(msg);
    for (auto& control : m_controls) {
        // The target can be null here and is passed on unfiltered, so a control's IsOwnTitleWindow
        // has to cope with that.
        if (control->IsOwnTitleWindow(target)) return control.get();
    }
    return nullptr;
}

void CDspBasic::CreateControls() {
    if (!m_dataMgr) return;
    std::list<std::string> names;
    // The order of the names becomes the order of m_controls, and with it the order of refreshing,
    // validation and lookup.
    m_dataMgr->EnumLayout(m_name, names, false);
    CCtrCreator creator(m_uiInfo, m_dataMgr);
    for (const std::string& name : names) {
        // The factory gets m_hWnd and the attached data as they are now, so AttachWindow and
        // SetAttachedData have to come first. A null result skips the name.
        if (CCtrlBase* control = creator.CreateControl(name, m_hWnd, m_name, m_attachedData)) AddControl(control);
    }
}

void CDspBasic::ApplyDefaultUnits() {
    if (!m_dataMgr) return;
    std::vector<std::string> defaults;
    std::string current;
    // The attribute is read as a list whose first entry counts as the default, so an empty list
    // leaves nothing to restore.
    if (m_dataMgr->GetFeatureAttributeList("Units", "DefaultOption", defaults) != S_OK || defaults.empty()) return;
    if (m_dataMgr->GetOptionString("Units", current) != S_OK) return;
    // The option is written only when it differs, which avoids a needless change to the settings.
    if (current != defaults.front()) m_dataMgr->SetOptionString("Units", defaults.front());
}

}  // namespace Kwpf
