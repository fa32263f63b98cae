// Print position units, the e-mail address and URL dialogs.
#include "advanceddialogs/emailurl.h"

#include <new>

#include "constraints/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/tooltip.h"
#include "dialogs/uicommands.h"
#include "dialogs/dspdlg.h"
#include "uihost/uiinfo.h"
#include "advanceddialogs/smalldlgmakers.h"
#include "advanceddialogs/statehandlers.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

constexpr int kHelpTarget = 3604;  // the control F1 in the address box moves to

// Printable ASCII other than the characters that would end or split an address in a header.
bool IsPlainAddressChar(char16_t c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    switch (c) {
    case u'"': case u'\'': case u',': case u'<': case u'>': case u';': case u'\\': case u'(': case u')':
    case u'[': case u']': case u':': case u'@':
        return false;
    default:
        return true;
    }
}

bool IsHostLabelChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
}

// Labels of letters, digits and hyphens, none empty and none starting or ending with a hyphen.
bool IsHostName(const std::u16string& host, bool needsDot) {
    if (host.empty() || host.size() > 253) return false;
    size_t start = 0;
    size_t labels = 0;
    while (start <= host.size()) {
        size_t dot = host.find(u'.', start);
        if (dot == std::u16string::npos) dot = host.size();
        const std::u16string label = host.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-') return false;
        for (char16_t c : label) {
            if (!IsHostLabelChar(c)) return false;
        }
        ++labels;
        start = dot + 1;
    }
    return !needsDot || labels >= 2;
}

bool StartsWithNoCase(const std::u16string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(prefix[i])) return false;
    }
    return true;
}

}  // namespace

bool IsAcceptableEmailAddress(const std::u16string& text) {
    const size_t at = text.find(u'@');
    if (at == std::u16string::npos || at == 0 || text.find(u'@', at + 1) != std::u16string::npos) return false;
    const std::u16string local = text.substr(0, at);
    for (char16_t c : local) {
        if (!IsPlainAddressChar(c)) return false;
    }
    if (local.front() == u'.' || local.back() == u'.' || local.find(u"..") != std::u16string::npos) return false;
    return IsHostName(text.substr(at + 1), true);
}

bool IsAcceptableUrl(const std::u16string& text) {
    size_t start = 0;
    if (StartsWithNoCase(text, "https://")) {
        start = 8;
    } else if (StartsWithNoCase(text, "http://")) {
        start = 7;
    } else {
        return false;
    }
    for (char16_t c : text) {
        if (c <= 0x20 || c >= 0x7F || c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'`') return false;
    }
    size_t end = text.find_first_of(u"/?#", start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string authority = text.substr(start, end - start);
    if (authority.find(u'@') != std::u16string::npos) return false;  // no user names in front of the host
    const size_t colon = authority.find(u':');
    if (colon != std::u16string::npos) {
        const std::u16string port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of(u"0123456789") != std::u16string::npos) return false;
        int number = 0;
        for (char16_t c : port) number = number * 10 + (c - u'0');
        if (number < 1 || number > 65535) return false;
        authority.erase(colon);
    }
    return IsHostName(authority, false);
}

// ---------------------------------------------------------------------------------------------
// Print position

bool CRadioButtons_PrintPositionUnits::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CRadioButtons_Units::Initialize(toolTip)) return false;
    InstallOwnHandler<CCstHandler_PrintPositionUnits>(this, m_dataMgr, ReadLayoutFeature(), m_handler);
    return true;
}

bool CStaticText_PrintPositionUnits::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CStaticText_Units::Initialize(toolTip)) return false;
    InstallOwnHandler<CCstHandler_PrintPositionUnits>(this, m_dataMgr, ReadLayoutFeature(), m_handler);
    return true;
}

LONG_PTR CButton_PrintPosition_Default::RestoreDefaults() {
    return CUICmd_Default_PrintPosition(m_dataMgr, SheetKind(), m_dialogName).Execute();
}

// ---------------------------------------------------------------------------------------------
// E-mail address and URL

LRESULT CEditBox_WithOkButton::StoreWindowText(CMsgInfo& msg) {
    const LRESULT result = CEditBoxSBCS::StoreWindowText(msg);
    UpdateOkButton();
    return result;
}

void CEditBox_WithOkButton::UpdateOkButton() {
    if (!m_dataMgr) return;
    const std::u16string text = ReadWindowText();
    std::u16string library;
    DWORD id = 0;
    try {
        if (!m_dataMgr->GetResource(m_okButton, "Resource", library, id)) return;
    } catch (...) {
        return;  // the layout does not list the button
    }
    HWND button = GetDlgItem(m_hDlg, static_cast<int>(id));
    if (button) EnableWindow(button, text.empty() ? FALSE : TRUE);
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

CCtrlBase* MakePrintPositionUnitsRadio(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_PrintPositionUnits(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakePrintPositionUnitsText(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_PrintPositionUnits(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}
CCtrlBase* MakePrintPositionDefaultButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_PrintPosition_Default(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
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
