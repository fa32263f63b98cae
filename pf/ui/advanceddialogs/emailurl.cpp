// The e-mail address and URL dialogs.
#include "advanceddialogs/emailurl.h"

#include <new>

#include "advanceddialogs/statehandlers.h"
#include "model/cstresult.h"
#include "controls/addresscheck.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/tooltip.h"
#include "dialogs/dspdlg.h"
#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

constexpr int kHelpTarget = 3604;  // the control F1 in the address box moves to

}  // namespace

// ---------------------------------------------------------------------------------------------
// E-mail address and URL

void UpdateOkButton(IDataMgr* dataMgr, HWND dialog, const char* okButton, const std::u16string& text) {
    if (!dataMgr) return;
    std::u16string library;
    DWORD id = 0;
    try {
        if (!dataMgr->GetResource(okButton, "Resource", library, id)) return;
    } catch (...) {
        return;  // the layout does not list the button
    }
    HWND button = GetDlgItem(dialog, static_cast<int>(id));
    if (button) EnableWindow(button, text.empty() ? FALSE : TRUE);
}

// The OK buttons follow every keystroke, before the text is stored.
LRESULT CEditBox_EmailAddress::StoreWindowText(CMsgInfo& msg) {
    const LRESULT result = CEditBoxSBCS::StoreWindowText(msg);
    UpdateOkButton(m_dataMgr, m_hDlg, "BTN_D027_OK", ReadWindowText());
    return result;
}

LRESULT CEditBox_URL::StoreWindowText(CMsgInfo& msg) {
    const LRESULT result = CEditBoxSBCS::StoreWindowText(msg);
    UpdateOkButton(m_dataMgr, m_hDlg, "BTN_D075_OK", ReadWindowText());
    return result;
}

bool CEditBox_EmailAddress::CanHandleShortcut() {
    SetFocus(GetDlgItem(m_hDlg, kHelpTarget));
    return true;
}

bool CEditBox_EmailAddress::IsCancelPending() {
    HWND target = GetDlgItem(m_hDlg, kHelpTarget);
    if (target && GetFocus() == target) return true;
    return CEditBoxSBCS::IsCancelPending();
}

// Only name@domain is stored: the address goes into the job and to the device's mailer, where
// blanks, quotes, commas or angle brackets would add recipients or header text.
bool CEditBox_EmailAddress::IsTextAcceptable(const std::u16string& text) {
    if (!CEditBoxSBCS::IsTextAcceptable(text)) return false;
    return text.empty() || IsAcceptableEmailAddress(text);
}

// Only a web address is stored: the print-time registration hands it to the shell, which would
// start anything else it is given.
bool CEditBox_URL::IsTextAcceptable(const std::u16string& text) {
    if (!CEditBoxSBCS::IsTextAcceptable(text)) return false;
    return text.empty() || IsAcceptableUrl(text);
}

namespace {

template <class Handler>
bool InitializeOkButton(CButton* button, IDataMgr* dataMgr, const std::string& feature,
                        std::unique_ptr<ICstHandler>& handler, CToolTip* toolTip) {
    InstallOwnHandler<Handler>(button, dataMgr, feature, handler);
    if (toolTip) toolTip->AddTool(button->GetHandle());
    if (!button->IsFeatureSupported()) {
        button->ShowByState(kStateHidden, nullptr);
        return false;
    }
    return true;
}

}  // namespace

bool CButton_EmailAddressOk::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    return InitializeOkButton<CCstHandler_EmailAddressOk>(this, m_dataMgr, ReadLayoutFeature(), m_handler, toolTip);
}

bool CButton_URLOk::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    return InitializeOkButton<CCstHandler_URLOk>(this, m_dataMgr, ReadLayoutFeature(), m_handler, toolTip);
}

// ---------------------------------------------------------------------------------------------
// Makers

CCtrlBase* MakeEmailAddressEdit(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_EmailAddress(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeEmailAddressOkButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_EmailAddressOk(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeUrlEdit(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_URL(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeUrlOkButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_URLOk(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

}  // namespace Kwpf
