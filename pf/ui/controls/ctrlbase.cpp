// The control base: binding, display state and permission rule, refresh cycle, titles and the
// shared bold title font, tooltips, access keys, help, actions and the message helpers.
#include "controls/ctrlbase.h"

#include <win/metrics.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "base/localetext.h"
#include "base/strutil.h"
#include "controls/ctrlgdi.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/menu.h"
#include "controls/tooltip.h"
#include "dialogs/dspdlg.h"
#include "dialogs/uicommands.h"
#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// Ties a control object to its window, its title window and the feature the layout gives it, and
// keeps them in step with the data manager. The constructor finds the windows; Initialize then
// makes the CDspInfo, and until that exists the queries answer with defaults. Refresh collects
// changes in a mask, reads the value and redraws only if something changed. The display state
// passes the permission rule and the support check before it reaches the windows. The controls
// share one bold title font, which lives until the count kept here falls to zero.
std::atomic<LONG> g_liveControls{0};
// The shared bold title font is made and deleted under this lock, so that controls of two
// sheets on two threads never use it after the last control deleted it.
std::mutex g_boldFontLock;
HFONT g_boldFont = nullptr;


}  // namespace

// Two layout entries are looked up, one for the control's own window and one for its title. Either
// may be missing, so later code tests the handles for null. The dialog's child windows must
// already exist, because GetDlgItem runs here.
CCtrlBase::CCtrlBase(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int titleSuffixId)
    : m_uiInfo(uiInfo), m_dataMgr(dataMgr), m_hDlg(dialog), m_name(name), m_titleSuffixId(titleSuffixId) {
    if (m_dataMgr) {
        std::u16string library;
        DWORD number = 0;
        if (ReadLayout([&] { return m_dataMgr->GetResource(name, "Resource", library, number); })) {
            m_id = static_cast<int>(number);
            m_hWnd = GetDlgItem(dialog, m_id);
        }
        number = 0;
        if (ReadLayout([&] { return m_dataMgr->GetResource(name, "Title", library, number); })) {
            m_titleId = static_cast<int>(number);
            m_hTitle = GetDlgItem(dialog, m_titleId);
        }
    }
    ++g_liveControls;
}

CCtrlBase::~CCtrlBase() {
    delete m_dspInfo;
    m_dspInfo = nullptr;
    std::lock_guard<std::mutex> lock(g_boldFontLock);
    // Counting down and deleting happen under the lock that ApplyTitleFont holds while it makes
    // and sets the font. Going from 2 to 1 keeps the font; going from 1 to 0 deletes it, and the
    // cleared handle lets a later control make a new one.
    if (--g_liveControls == 0 && g_boldFont) {
        DeleteFontObject(g_boldFont);
        g_boldFont = nullptr;
    }
}

LONG CCtrlBase::LiveCount() { return g_liveControls.load(); }

// Null until ApplyTitleFont has made the font. The lock covers only the read, so the caller must
// make sure that some control stays alive while it uses the handle.
HFONT CCtrlBase::SharedBoldFont() {
    std::lock_guard<std::mutex> lock(g_boldFontLock);
    return g_boldFont;
}

std::string CCtrlBase::ReadLayoutFeature() {
    std::string feature;
    if (!m_dataMgr || !ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); })) feature.clear();
    return feature;
}

bool CCtrlBase::Initialize(CToolTip* toolTip) {
    // Binding happens once. A CDspInfo put in place earlier through SetDspInfo also ends the call
    // here, and then FinishInitialize does not run.
    if (m_dspInfo) return true;
    const std::string feature = ReadLayoutFeature();
    m_dspInfo = CDspInfo::Create(m_dataMgr, feature, nullptr);
    return FinishInitialize(toolTip);
}

bool CCtrlBase::FinishInitialize(CToolTip* toolTip) {
    if (toolTip) toolTip->AddTool(m_hWnd);
    if (!IsFeatureSupported()) {
        ShowByState(kStateHidden, nullptr);
        return false;
    }
    return true;
}

// With a window given, only that window changes; with null, the control and its title change
// together. A hidden window is disabled as well, because a child that is merely hidden can still
// answer its access key in a dialog.
void CCtrlBase::ShowByState(int state, HWND window) {
    const int show = state == kStateHidden ? SW_HIDE : SW_SHOW;
    const BOOL enable = state == kStateDisabled || state == kStateHidden ? FALSE : TRUE;
    for (HWND target : {window ? window : m_hWnd, window ? nullptr : m_hTitle}) {
        if (!target) continue;
        ShowWindow(target, show);
        EnableWindow(target, enable);
    }
}

void CCtrlBase::UpdateDisplay() { ApplyDisplayState(nullptr); }
void CCtrlBase::ApplyDisplayState(HWND window) { ShowByState(GetDisplayState(), window); }
bool CCtrlBase::IsOwnId(int id) { return id != 0 && id == m_id; }
bool CCtrlBase::IsOwnWindow(HWND window) { return window && window == m_hWnd; }
bool CCtrlBase::IsOwnTitleWindow(HWND window) { return window && window == m_hTitle; }
bool CCtrlBase::Validate() { return true; }
bool CCtrlBase::CanHandleShortcut() { return Validate(); }
void CCtrlBase::OnLeave(CMsgInfo&) {}
void CCtrlBase::OnInitDialog(CMsgInfo&) {}

bool CCtrlBase::Refresh(CMsgInfo&) {
    // CheckChanges must run before ReadValue: it may bind another feature, and the value has to be
    // that of the new one.
    const int mask = CheckChanges();
    const bool changed = m_dspInfo && m_dspInfo->ReadValue();
    ApplyChanges(mask, changed);
    return false;
}

LRESULT CCtrlBase::OnCommand(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnHScroll(CMsgInfo&) { return 0; }

LRESULT CCtrlBase::OnToolTipGetDispInfo(CMsgInfo& msg) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(msg.m_lParam);
    const std::string feature = GetFeatureName();
    const DWORD type = m_dataMgr ? m_dataMgr->GetLayoutTypeID(m_name) : 0;
    auto isOneOf = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (feature == name) return true;
        }
        return false;
    };
    std::u16string source;
    switch (type) {
    case 14:  // push button
    case 27:  // menu item
        source = isOneOf({"OK", "Cancel", "Defaults", "DefaultAll", "Help"}) ? GetFeatureTitle() : GetTitleText();
        break;
    case 9: case 10: case 11: case 12: case 13: case 15: case 18: case 19: case 24: case 25:
        // The features listed here show their plain feature title; the other fields show the
        // control's title, which includes the suffix.
        source = isOneOf({"BookletFinishing", "BookletLayout", "BindEdge", "Divide", "Units"}) ? GetFeatureTitle()
                                                                                                : GetTitleText();
        break;
    // Static text not in this list leaves the source empty, and with it the tooltip text.
    case 5:  // static text
        if (isOneOf({"BiFoldSingleTitle", "BiFoldMultipleTitle", "CTriFoldSingleTitle", "ZTriFoldSingleTitle",
                     "2StapleTitle", "4StapleTitle", "PrintPositionTitle"})) {
            source = GetTitleText();
        }
        break;
    default: source = GetFeatureTitle(); break;
    }
    m_text = StripAccelerators(SelectTitleVariant(source));
    // The tooltip receives a pointer, not a copy, so the text must outlive this call. It therefore
    // sits in m_text, where the next SetText or GetTitleText overwrites it.
    if (info) info->lpszText = const_cast<LPWSTR>(m_text.c_str());
    return 0;
}

LRESULT CCtrlBase::OnDateTimeChange(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnDeltaPos(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnDrawItem(DRAWITEMSTRUCT*) { return 0; }
LRESULT CCtrlBase::OnCtlColorStatic(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnClick(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnDblClick(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnItemChanged(CMsgInfo&) { return 0; }
LRESULT CCtrlBase::OnKeyDown(CMsgInfo&) { return 0; }

LRESULT CCtrlBase::OnContextMenu(CMsgInfo& msg) {
    const std::string topic = GetHelpTopic(msg);
    if (topic.empty()) return 0;
    std::unique_ptr<CContextMenu> menu(new CContextMenu(m_uiInfo, m_dataMgr, m_hDlg, "MN_ContextMenu", 1, topic));
    menu->CreateChildren();
    // Going through short keeps the sign, since screen coordinates are negative left of or above
    // the primary monitor: 0xFFF6 becomes -10, not 65526.
    POINT at{static_cast<short>(LOWORD(msg.m_lParam)), static_cast<short>(HIWORD(msg.m_lParam))};
    return menu->TrackAt(at) ? 1 : 0;
}

LRESULT CCtrlBase::OnHelp(CMsgInfo& msg) {
    std::string hotKey;
    // The option acts as a one-time flag: this call sets it back to "False", returns the focus to
    // the control and opens no help.
    if (m_dataMgr && m_dataMgr->GetOptionString("IsHelpHotKeyDown", hotKey) == S_OK && hotKey == "True") {
        m_dataMgr->SetOptionString("IsHelpHotKeyDown", "False");
        SetFocus(m_hWnd);
        return 0;
    }
    std::u16string path;
    if (m_uiInfo && !m_uiInfo->GetHelpFilePath(path)) path.clear();
    const std::string topic = GetHelpTopic(msg);
    if (!topic.empty()) {
        const std::u16string target = path + u"::" + Utf8ToWString(topic);
        HtmlHelpW(GetDesktopWindow(), target.c_str(), HH_DISPLAY_TOPIC, 0);
    }
    return 0;
}

// Tooltips are on unless the option reads exactly "Off"; a missing manager or an unreadable option
// counts as on.
bool CCtrlBase::IsToolTipEnabled() {
    std::string value;
    if (!m_dataMgr || m_dataMgr->GetOptionString("pfsst_UseToolTip", value) != S_OK) return true;
    return value != "Off";
}

namespace {

// The character after the first '&' as UTF-8; empty when there is none.
bool MnemonicOf(const std::u16string& title, std::string& out) {
    const size_t amp = title.find(u'&');
    if (amp == std::u16string::npos) return false;
    // A mark at the very end adds no key, yet the title still counts as marked, so GetMnemonics
    // does not go on to the options.
    if (amp + 1 < title.size()) out += WStringToUtf8(title.substr(amp + 1, 1));
    return true;
}

}  // namespace

std::string CCtrlBase::GetMnemonics() {
    std::string keys;
    if (!m_dspInfo) return keys;
    const int state = m_dspInfo->GetDisplayState();
    if (state == kStateDisabled || state == kStateHidden) return keys;
    if (MnemonicOf(SelectTitleVariant(m_dspInfo->GetTitle()), keys)) return keys;
    // A title without a mark lends the keys of its options, up to the first option without one.
    for (unsigned i = 0; i < m_dspInfo->GetOptionCount(); ++i) {
        const int optionState = m_dspInfo->GetOptionState(i);
        // A disabled or hidden option is passed over without ending the walk. Usable options
        // "&One", "&Two", "Three", "&Four" give "OT": the third has no mark and stops the loop.
        if (optionState == kStateDisabled || optionState == kStateHidden) continue;
        if (!MnemonicOf(SelectTitleVariant(m_dspInfo->GetOptionTitle(i)), keys)) break;
    }
    return keys;
}

// Rebinding goes first so that both state updates work on the feature now bound. No step cuts the
// next one short, so the mask can carry several bits at once.
int CCtrlBase::CheckChanges() {
    int mask = 0;
    if (RebindFeature()) mask |= kChangeRebound;
    if (m_dspInfo && m_dspInfo->UpdateDisplayState()) mask |= kChangeDisplayState;
    if (m_dspInfo && m_dspInfo->UpdateOptionStates()) mask |= kChangeOptionStates;
    return mask;
}

void CCtrlBase::ReloadContent() { UpdateTitle(); }
void CCtrlBase::ShowValue() { UpdateDisplay(); }

// Only a rebind reloads the content, and it does so before ShowValue, so the value is shown on the
// new content. A changed value with an empty mask calls ShowValue alone.
void CCtrlBase::ApplyChanges(int mask, bool valueChanged) {
    if (mask & kChangeRebound) ReloadContent();
    if (mask != 0 || valueChanged) ShowValue();
}

bool CCtrlBase::RebindFeature() { return m_dspInfo && m_dspInfo->SetFeature(ReadLayoutFeature()); }

// The comparison is strict: a text 80 pixels wide in a client area of 80 counts as cut off, one of
// 79 as fully visible.
bool CCtrlBase::IsTextFullyVisible(HWND window) {
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    HDC dc = GetDC(window);
    int width = 0;
    const bool measured = MeasureTextLine(dc, text, width);
    ReleaseDC(window, dc);
    RECT client{};
    GetClientRect(window, &client);
    // A text that cannot be measured counts as shown whole.
    return !measured || width < client.right - client.left;
}

bool CCtrlBase::IsBound() { return m_dspInfo != nullptr; }

void CCtrlBase::UpdateTitle() {
    SetDlgItemTextW(m_hDlg, GetTitleId(), GetTitleText().c_str());
    ApplyTitleFont();
}

// The result is false only when the attribute exists but is empty. With no manager or no attribute
// it is true and action stays untouched, so callers must look at the string too, as HasOpenAction
// does with one that starts empty.
bool CCtrlBase::GetAction(std::string& action) {
    std::vector<std::string> values;
    if (!m_dataMgr || m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Action:", values) != S_OK) return true;
    if (values.empty()) return false;
    action = values.front();
    return true;
}

bool CCtrlBase::HasOpenAction() {
    std::string action;
    return GetAction(action) && (action == "OpenDialog" || action == "OpenMenu");
}

CSystemUIInfo* CCtrlBase::GetUIInfo() { return m_uiInfo; }
IDataMgr* CCtrlBase::GetDataMgr() { return m_dataMgr; }
const std::string& CCtrlBase::GetName() { return m_name; }
CDspInfo* CCtrlBase::GetDspInfo() { return m_dspInfo; }

// Takes ownership: the previous object is deleted here and the new one by the next call or the
// destructor. Without the identity test, passing the current pointer again would delete the object
// being kept.
void CCtrlBase::SetDspInfo(CDspInfo* info) {
    if (info == m_dspInfo) return;
    delete m_dspInfo;
    m_dspInfo = info;
}

HWND CCtrlBase::GetDlgHandle() { return m_hDlg; }
HWND CCtrlBase::GetHandle() { return m_hWnd; }
HWND CCtrlBase::GetTitleHandle() { return m_hTitle; }
int CCtrlBase::GetId() { return m_id; }
int CCtrlBase::GetTitleId() { return m_titleId; }
std::string CCtrlBase::GetFeatureName() { return m_dspInfo ? m_dspInfo->GetFeatureName() : std::string(); }
// An unbound control reports hidden here, while GetDisplayState starts from normal in that case.
int CCtrlBase::GetFeatureState() { return m_dspInfo ? m_dspInfo->GetDisplayState() : kStateHidden; }
std::u16string CCtrlBase::GetFeatureTitle() { return m_dspInfo ? m_dspInfo->GetTitle() : std::u16string(); }
void CCtrlBase::SetTitleSuffixId(int id) { m_titleSuffixId = id; }
int CCtrlBase::GetTitleSuffixId() { return m_titleSuffixId; }
void CCtrlBase::SetText(const std::u16string& text) { m_text = text; }
const std::u16string& CCtrlBase::GetText() { return m_text; }

// The reference is to m_text, which later calls overwrite, so copy the text if it must last. The
// suffix is added after the title variant is chosen and has no part in that choice.
const std::u16string& CCtrlBase::GetTitleText() {
    std::u16string suffix;
    if (m_titleSuffixId != 0 && (!m_dataMgr || !m_dataMgr->LoadString(static_cast<UINT>(m_titleSuffixId), suffix))) {
        m_text = GetFeatureTitle();
        return m_text;
    }
    m_text = SelectTitleVariant(GetFeatureTitle()) + suffix;
    return m_text;
}

// Reads the feature name from the layout afresh instead of taking it from m_dspInfo, so it also
// works before binding. An empty feature list means that nothing is supported.
bool CCtrlBase::IsFeatureSupported() {
    std::list<std::string> features;
    if (!m_dataMgr) return false;
    m_dataMgr->EnumFeaturesList(features);
    if (features.empty()) return false;
    std::string feature;
    if (!ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); })) return false;
    for (const std::string& name : features) {
        if (name == feature) return true;
    }
    return false;
}

std::u16string CCtrlBase::SelectTitleVariant(const std::u16string& title) { return SelectTextVariant(m_name, title); }

void CCtrlBase::ShiftWindow(POINT offset, HWND window) {
    HDC dc = GetDC(m_hDlg);
    RECT rect{};
    GetWindowRect(window, &rect);
    POINT topLeft{rect.left, rect.top};
    // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gives
    // screen coordinates.
    ScreenToClient(m_hDlg, &topLeft);
    int averageWidth = 0;
    int height = 0;
    const bool known = GetTextUnits(dc, averageWidth, height);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(m_hDlg, dc);
    if (!known) return;
    // A dialog unit is a quarter of the average character width and an eighth of the character
    // height, here scaled from 96 dpi first. Each division drops its remainder: a width of 7 at
    // 144 dpi gives 10, then 2 pixels per unit. Positive offsets move the window left and up.
    const int unitX = static_cast<int>(static_cast<long long>(averageWidth) * dpi / 96) / 4;
    const int unitY = static_cast<int>(static_cast<long long>(height) * dpi / 96) / 8;
    MoveWindow(window, topLeft.x - unitX * offset.x, topLeft.y - unitY * offset.y, rect.right - rect.left,
               rect.bottom - rect.top, TRUE);
}

std::string CCtrlBase::GetHelpTopic(CMsgInfo&) {
    std::string topic;
    if (m_dataMgr) ReadLayout([&] {
            topic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_name);
            return true;
        });
    return topic;
}

// The first attribute value is the action word and the second the dialog to open. The result is 0
// whenever no dialog is opened, for instance for an option without an action.
INT_PTR CCtrlBase::RunOptionAction(unsigned optionIndex) {
    std::vector<std::string> values;
    if (!m_dataMgr || !m_dspInfo) return 0;
    if (m_dataMgr->GetOptionAttributeList(GetFeatureName(), m_dspInfo->GetOptionName(optionIndex), "*Action:",
                                          values) != S_OK) {
        return 0;
    }
    // An action word without its target names no dialog.
    if (values.size() < 2 || values[0] != "OpenDialog") return 0;
    return OpenDialog(values[1]);
}

INT_PTR CCtrlBase::OpenDialog(const std::string& dialogName) {
    const int mayChange = m_uiInfo && m_uiInfo->CanChangeSettings() ? 1 : 0;
    // The dialog belongs to this function and is destroyed when it returns. The commands below get
    // a bare pointer, so they must be done with it when Execute returns.
    std::unique_ptr<CDspDlg> dialog(CDspCreator::CreateDlg(m_uiInfo, m_dataMgr, mayChange, dialogName));
    if (!dialog) return 0;
    dialog->SetParentWindow(m_hDlg);
    if (dialogName == "DLG_D002_SecurePrint" || dialogName == "DLG_D003_SamplePrint" ||
        dialogName == "DLG_D047_CreateBackgroundForm") {
        return CUICmd_OpenDlg_JobType(dialog.get(), m_dataMgr, dialogName).Execute();
    }
    if (dialogName == "DLG_D052_CustomForm" || dialogName == "DLG_D007_AdvancedPaperSelection") {
        return CUICmd_OpenDlg_CustomPaperSize(dialog.get(), m_dataMgr, m_hWnd).Execute();
    }
    return CUICmd_OpenDlg(dialog.get(), m_dataMgr).Execute();
}

void CCtrlBase::ApplyTitleFont() {
    if (!UseBoldTitle()) return;
    HWND title = GetDlgItem(m_hDlg, GetTitleId());
    if (!title) return;
    std::lock_guard<std::mutex> lock(g_boldFontLock);
    if (!g_boldFont) {
        // The font of whichever title comes first is the model; later titles get the same handle,
        // whatever font they had.
        g_boldFont = MakeBoldFont(reinterpret_cast<HFONT>(SendMessageW(title, WM_GETFONT, 0, 0)));
        if (!g_boldFont) return;
    }
    SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(g_boldFont), FALSE);
}

bool CCtrlBase::UseBoldTitle() {
    std::string value;
    return !(m_dataMgr && m_dataMgr->GetGlobalAttributeString("*SetTitleFont_NonBold:", value) == S_OK &&
             value == "True");
}

bool CCtrlBase::HasPermission() { return m_uiInfo && m_uiInfo->CanChangeSettings(); }

// Without permission a usable control becomes disabled. The exceptions apply only on sheet kind 2:
// features whose data type is "EXTERNAL", or "EXTERNAL_PRINTERDATA" together with the property
// "DEVICE_COMMUNICATION", keep their state.
int CCtrlBase::LimitStateWithoutPermission(int state) {
    // Relies on the numeric order of the states: from kStateDisabled upwards nothing is changed,
    // so this rule never makes a control more usable.
    if (state >= kStateDisabled) return state;
    if (!m_uiInfo || m_uiInfo->GetSheetKind() != 2) return kStateDisabled;
    std::vector<std::string> type;
    if (m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*OEMDataType:", type) != S_OK) return kStateDisabled;
    if (!type.empty() && type.front() == "EXTERNAL") return state;
    if (!type.empty() && type.front() == "EXTERNAL_PRINTERDATA") {
        std::vector<std::string> property;
        if (m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*FeatureProperty:", property) == S_OK &&
            !property.empty() && property.front() == "DEVICE_COMMUNICATION") {
            return state;
        }
    }
    return kStateDisabled;
}

int CCtrlBase::GetDisplayState() {
    int state = m_dspInfo ? m_dspInfo->GetDisplayState() : kStateNormal;
    if (!HasPermission()) state = LimitStateWithoutPermission(state);
    // The support check comes last and overrides the rest: an unsupported feature is hidden even
    // if its state is normal and changes are permitted.
    return IsFeatureSupported() ? state : kStateHidden;
}

// The key "Tray" reads the option "Tray_CustomName". The output is written only on success, so a
// name set beforehand survives as the fallback.
bool GetCustomName(IDataMgr* dataMgr, const std::string& key, std::u16string& name) {
    std::u16string value;
    if (!dataMgr || dataMgr->GetOptionW(key + "_CustomName", value) != S_OK || value.empty()) return false;
    name = value;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Message helpers

HWND GetMsgTargetWindow(const CMsgInfo& msg) {
    switch (msg.m_message) {
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<const NMHDR*>(msg.m_lParam);
        if (!hdr || hdr->code != static_cast<UINT>(TTN_GETDISPINFOW)) return nullptr;
        // For a tooltip request this field holds the tool's id, which is a window handle only for
        // tools registered with TTF_IDISHWND.
        return reinterpret_cast<HWND>(hdr->idFrom);
    }
    case WM_HELP: {
        auto* help = reinterpret_cast<const HELPINFO*>(msg.m_lParam);
        return help ? static_cast<HWND>(help->hItemHandle) : nullptr;
    }
    case WM_CONTEXTMENU: {
        auto named = reinterpret_cast<HWND>(msg.m_wParam);
        // The dialog itself is named when, for example, the click fell on a disabled child, which
        // gets no mouse input. The direct children are then searched for the first visible one
        // under the point. Right and bottom edges are exclusive: a child from 10 to 20 holds 19
        // but not 20.
        if (named != msg.m_hDlg) return named;
        POINT at{static_cast<short>(LOWORD(msg.m_lParam)), static_cast<short>(HIWORD(msg.m_lParam))};
        for (HWND child = GetWindow(msg.m_hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            if (IsWindowVisible(child) && GetWindowRect(child, &r) && at.x >= r.left && at.x < r.right &&
                at.y >= r.top && at.y < r.bottom) {
                return child;
            }
        }
        return msg.m_hDlg;
    }
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
        // Null is a normal result here: menu commands and a window's own scroll bars carry no
        // control handle.
        return reinterpret_cast<HWND>(msg.m_lParam);
    default:
        return nullptr;
    }
}

// Posting instead of sending lets the current message finish before the refresh runs. The flag in
// the message object limits several calls for one message to a single post.
void PostRefresh(CMsgInfo& msg) {
    if (msg.m_refreshPosted || !msg.m_hDlg) return;
    PostMessageW(msg.m_hDlg, WM_DSP_REFRESH, 0, 0);
    msg.m_refreshPosted = true;
}

}  // namespace Kwpf
