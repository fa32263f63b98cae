// Push buttons.
#include "controls/button.h"

#include <memory>
#include <vector>

#include "base/strutil.h"
#include "controls/ctrcreator.h"
#include "controls/dspinfo.h"
#include "controls/menu.h"
#include "dialogs/dspdlg.h"
#include "dialogs/dsptab.h"
#include "dialogs/uicommands.h"
#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

// Turns a click into the action listed for the bound feature: the first word chooses between
// opening a menu or dialog and restoring defaults, the second names the target. The button also
// replaces the window procedure of its window and keeps itself in the window's user data, so that
// it sees the mouse messages before the standard button does. It uses them to tell edit boxes that
// Cancel or a Defaults button is being pressed, and to send on a command they left with it. The
// variants at the end change the title, the icon or the place of the menu.
CButton::CButton(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                 const std::string& dialogName)
    : CCtrlBase(uiInfo, dataMgr, dialog, name, 0), m_dialogName(dialogName) {}

CButton::~CButton() {
    HWND window = GetSubclassWindow();
    // The old procedure is put back only if this control replaced it and the window still exists;
    // otherwise the window would go on calling into a deleted object.
    if (m_savedProc && window && IsWindow(window)) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_savedProc));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
}

void CButton::OnInitDialog(CMsgInfo& msg) { Refresh(msg); }

LRESULT CButton::OnCommand(CMsgInfo& msg) {
    const std::string feature = GetFeatureName();
    // Help needs no listed action and changes no setting, so it returns before the action is read
    // and without posting a refresh.
    if (feature == "Help") {
        ShowHelp();
        SetFocus(m_hWnd);
        return 0;
    }
    std::vector<std::string> action;
    // A feature without an action list ends here, with neither a change of focus nor a refresh.
    if (!m_dataMgr || m_dataMgr->GetFeatureAttributeList(feature, "*Action:", action) != S_OK) return 1;
    const std::string word = action.empty() ? std::string() : action[0];
    // An opening action without its target opens nothing.
    const std::string target = action.size() >= 2 ? action[1] : std::string();
    if (word == "OpenMenu") {
        if (!target.empty()) OpenMenu(target);
        SetFocus(m_hWnd);
    } else if (word == "OpenDialog") {
        if (!target.empty()) OpenActionDialog(target);
        SetFocus(m_hWnd);
    } else if (word == "Default") {
        SetFocus(m_hWnd);
        RestoreDefaults();
    } else if (word == "DefaultAll") {
        RestoreAllDefaults();
        SetFocus(m_hWnd);
    } else {
        SetFocus(m_hWnd);
    }
    // Every word gets here, also an unknown one, which merely takes the focus.
    PostRefresh(msg);
    return 1;
}

void CButton::ApplyChanges(int mask, bool) {
    if (mask & kChangeRebound) ReloadContent();
    ShowValue();
    Subclass();
}

int CButton::GetTitleId() { return GetId(); }

const std::u16string& CButton::GetTitleText() {
    // The suffix is cleared first, because one set by an earlier call would otherwise remain after
    // the button is bound to a feature that opens nothing.
    SetTitleSuffixId(0);
    if (HasOpenAction() && GetFeatureName() != "OpenVersions") SetTitleSuffixId(4);
    return CCtrlBase::GetTitleText();
}

void CButton::ApplyTitleFont() {}

int CButton::LimitStateWithoutPermission(int state) {
    const std::string feature = GetFeatureName();
    // These buttons change no setting by themselves, so they stay usable without permission; the
    // others are limited by the base class.
    if (feature == "OK" || feature == "Cancel" || feature == "Help" || HasOpenAction()) return state;
    return CCtrlBase::LimitStateWithoutPermission(state);
}

const std::string& CButton::GetDialogName() { return m_dialogName; }

void CButton::OpenMenu(const std::string& menuName) {
    CCtrCreator creator(m_uiInfo, m_dataMgr);
    std::unique_ptr<CMenuEntry> entry(creator.CreateMenu(m_hDlg, 26, menuName, 1));
    // The menu object is freed when this method returns, so it must not be used after the tracking
    // call.
    if (auto* menu = dynamic_cast<CMenu*>(entry.get())) menu->TrackUnder(m_hWnd);
}

void CButton::OpenActionDialog(const std::string& dialogName) {
    // The permission travels into the new dialog, since the button that opens it works without
    // permission too.
    const int mayChange = m_uiInfo && m_uiInfo->CanChangeSettings() ? 1 : 0;
    std::unique_ptr<CDspDlg> dialog(CDspCreator::CreateDlg(m_uiInfo, m_dataMgr, mayChange, dialogName));
    if (!dialog) return;
    dialog->SetParentWindow(m_hDlg);
    std::vector<std::string> action;
    if (m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Action:", action) != S_OK) return;
    // A third value names the page a property-sheet dialog opens at.
    if (action.size() == 3) {
        if (auto* sheet = dynamic_cast<CDspPropSheet*>(dialog.get())) {
            CUICmd_OpenPropSheet(sheet, m_dataMgr, GetFeatureName()).Execute();
            return;
        }
    }
    // Two values, or a third on a dialog that is no property sheet, end here. The dialog object is
    // freed on return, after the command has run.
    CUICmd_OpenDlg(dialog.get(), m_dataMgr).Execute();
}

int CButton::SheetKind() { return m_uiInfo ? m_uiInfo->GetSheetKind() : 1; }

LONG_PTR CButton::RestoreDefaults() { return CUICmd_Default(m_dataMgr, SheetKind(), m_dialogName).Execute(); }

LONG_PTR CButton::RestoreDefaultsWithExternal() {
    return CUICmd_Default_FuncID1646(m_dataMgr, SheetKind(), m_dialogName).Execute();
}

LONG_PTR CButton::RestoreAllDefaults() { return CUICmd_DefaultAll(m_dataMgr, SheetKind()).Execute(); }

void CButton::ShowHelp() {
    std::string hotKey;
    // A set flag is used up by this call: it goes back to "False" and no help opens, so the next
    // click shows help again.
    if (m_dataMgr->GetOptionString("IsHelpHotKeyDown", hotKey) == S_OK && hotKey == "True") {
        m_dataMgr->SetOptionString("IsHelpHotKeyDown", "False");
        SetFocus(m_hWnd);
        return;
    }
    std::u16string path;
    if (m_uiInfo && !m_uiInfo->GetHelpFilePath(path)) path.clear();
    std::string topic;
    try {
        topic = m_dataMgr->GetLayoutAttrID("*HelpTopic:", m_dialogName);
    } catch (...) {
        topic.clear();
    }
    // A dialog without a help topic, or one whose lookup throws, opens no help window.
    if (topic.empty()) return;
    // HTML Help expects file and topic joined by "::", as in "a.chm::/b.htm".
    const std::u16string target = path + u"::" + Utf8ToWString(topic);
    HtmlHelpW(GetDesktopWindow(), target.c_str(), HH_DISPLAY_TOPIC, 0);
}

HWND CButton::GetSubclassWindow() { return GetHandle(); }

void CButton::Subclass() {
    HWND window = GetSubclassWindow();
    // This runs after each change, so the saved procedure also marks the work as done. Replacing
    // it twice would save our own procedure as the old one, and each message would then call
    // itself without end.
    if (m_savedProc || !window) return;
    // The control is stored before the procedure is replaced, so that the first message arriving
    // there already finds it.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<CButton*>(this)));
    m_savedProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CtrlSubclassWndProc)));
}

bool CButton::IsCancelOrDefaultButton() {
    const std::string feature = GetFeatureName();
    return feature == "Defaults" || feature == "Cancel" || feature == "DefaultAll";
}

LRESULT CButton::WindowProc(CMsgInfo& msg) {
    HWND window = GetSubclassWindow();
    if (msg.m_message == WM_DSP_DEFERREDCOMMAND) {
        // An edit box leaves its id here while the button is held down; it is kept until the mouse
        // button is released.
        m_pendingEditId = static_cast<int>(static_cast<DWORD>(msg.m_lParam));
        return 1;
    }
    if (msg.m_message == WM_LBUTTONDOWN && IsCancelOrDefaultButton()) {
        m_dataMgr->SetOptionString("IsDefultCancelBtnDown", "True");
    } else if (msg.m_message == WM_LBUTTONUP && IsCancelOrDefaultButton()) {
        m_dataMgr->SetOptionString("IsDefultCancelBtnDown", "False");
        // The coordinates are signed: a release five pixels left of the button arrives as 0xFFFB
        // and becomes -5.
        const int x = static_cast<short>(LOWORD(msg.m_lParam));
        const int y = static_cast<short>(HIWORD(msg.m_lParam));
        RECT client{};
        GetClientRect(window, &client);
        // A release outside the button is no click, so no action follows. The command the edit box
        // put off is then posted to the dialog, and the id is cleared so that it goes out only
        // once.
        if ((x < 0 || y < 0 || x >= client.right || y >= client.bottom) && m_pendingEditId != 0) {
            PostMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(m_pendingEditId, 0x0200), 0);
            m_pendingEditId = 0;
        }
    }
    // The old procedure still gets the mouse messages, as it draws the pressed button and reports
    // the click.
    return CallWindowProcW(m_savedProc, window, msg.m_message, msg.m_wParam, msg.m_lParam);
}

LRESULT CALLBACK CtrlSubclassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<CButton*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The user data is empty once the control has been destroyed; a late message then gets the
    // default handling.
    if (!control) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo msg(message, wParam, lParam, control->GetDlgHandle());
    return control->WindowProc(msg);
}

// ---------------------------------------------------------------------------------------------
// Variants

void CButtonSummary::OnInitDialog(CMsgInfo& msg) {
    std::u16string section;
    m_dataMgr->GetResourceSection("Layout", section);
    if (HMODULE library = m_dataMgr->FindResourceModule(section, 3045, MAKEINTRESOURCEW(14))) {
        // A shared icon is owned by the system, so it is never destroyed here. If the module or
        // the icon is not found, the button simply stays without one.
        HANDLE icon = LoadImageW(library, MAKEINTRESOURCEW(3045), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
        if (icon) SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    }
    Refresh(msg);
}

void CButtonSummary::OpenMenu(const std::string& menuName) {
    CCtrCreator creator(m_uiInfo, m_dataMgr);
    std::unique_ptr<CMenuEntry> entry(creator.CreateMenu(m_hDlg, 26, menuName, 1));
    auto* menu = dynamic_cast<CMenu*>(entry.get());
    if (!menu) return;
    HWND anchor = m_hWnd;
    std::u16string library;
    DWORD id = 0;
    try {
        // The summary box is found through its layout name. If the name is unknown, the lookup
        // throws or the dialog lacks the window, the menu drops down under the button itself.
        if (m_dataMgr->GetResource(m_summaryName, "Resource", library, id)) anchor = GetDlgItem(m_hDlg, static_cast<int>(id));
    } catch (...) {
        anchor = m_hWnd;
    }
    menu->TrackUnder(anchor ? anchor : m_hWnd);
}

const std::u16string& CButton_DOT::GetTitleText() {
    // The suffix is set without looking at the feature's action, unlike in the base button.
    SetTitleSuffixId(4);
    return CCtrlBase::GetTitleText();
}

const std::u16string& GetOpeningButtonTitle(CCtrlBase* button) {
    button->SetTitleSuffixId(0);
    button->SetTitleSuffixId(4);
    // The base version is called by name on purpose: a virtual call could reach an override that
    // chooses the suffix anew and drops the one just set.
    return button->CCtrlBase::GetTitleText();
}

}  // namespace Kwpf
