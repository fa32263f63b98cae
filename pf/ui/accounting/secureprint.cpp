/*
 * Handles the dialogs and edit boxes for jobs kept at the printer. Boxes cut typed text to their
 * limit and pass it to the setting, while the acceptance tests run apart from that. The user ID
 * box controls the passcode box: an empty ID clears and disables it. The dialog remembers the user
 * ID found at opening, and on Cancel that remembered value, not the typed one, decides whether the
 * fall-back message appears. The passcode box shares its test and message with the billing ID
 * password.
 */
#include "accounting/secureprint.h"

#include <windows.h>

#include <climits>
#include <cstdlib>

#include "base/localetext.h"
#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/dspinfo.h"
#include "controls/settingvalue.h"
#include "model/customization.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// Characters in the device code page, or UTF-16 units when PJL texts go out as UTF-8.
size_t DeviceLength(IDataMgr* dataMgr, const std::u16string& text) {
    if (IsPjlUtf8Enabled(dataMgr)) return text.size();
    const UINT codePage = GetDeviceCodePage(dataMgr);
    // Called without an output buffer, WideCharToMultiByte returns the number of bytes needed. Two
    // kanji give 4 in code page 932, but count as 2 when UTF-8 is on. The call returns 0 for empty
    // text and on failure, and the UTF-16 length is used instead.
    const int bytes = WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    return bytes > 0 ? static_cast<size_t>(bytes) : text.size();
}

}  // namespace

// ---- Secure and sample print dialogs -----------------------------------------------------

LRESULT CDlgSecurePrint::OnInitDialog(CMsgInfo& msg) {
    // The ID is read before the base class sets up the controls, because the user ID box can
    // change the setting later. If the read fails, the base initialisation is not run.
    if (!m_dataMgr || m_dataMgr->GetOptionW("SecurePrintUserID", m_userIdAtOpening) != S_OK) return 0;
    return CDspDlg::OnInitDialog(msg);
}

void CDlgSecurePrint::OnOK(CMsgInfo& msg) {
    if (!CanApply(msg)) return;
    const std::u16string section = StringSectionOf(m_dataMgr);
    HWND user = FindLayoutWindow(m_dataMgr, m_hWnd, UserIdControl());
    const int length = user ? GetWindowTextLengthW(user) : 0;
    // An empty user ID holds up OK only when PDLKind is "ZRN"; a missing field counts as empty.
    // The path with the message does not end the dialog, so the user can still enter an ID.
    if (length != 0 || !IsSettingValue(m_dataMgr, "PDLKind", "ZRN")) {
        EndDialog(m_hWnd, IDOK);
        return;
    }
    CCstMessage_07_forNullUserID message(m_dataMgr, section, m_hWnd);
    message.ShowFor("JobType", JobTypeValue());
}

void CDlgSecurePrint::ShowFallBackMessage() {
    // An ID that was present at opening suppresses the message even if the user has since cleared
    // the field. A locked job type suppresses it too.
    if (!m_userIdAtOpening.empty() || !IsSettingValue(m_dataMgr, "PDLKind", "ZRN")) return;
    IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
    if (manager && CCustomizeInfo(manager).IsLocked("JobType")) return;
    // The command that opened the dialog makes the change itself.
    CCstMessage_16 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd);
    message.ShowFor(4127, 4128, {CstKindRecord{"JobType", "NormalPrint", 0}});
}

void CDlgSecurePrint::OnCancel(CMsgInfo& msg) {
    ShowFallBackMessage();
    CDspDlg::OnCancel(msg);
}

void CDlgSamplePrint::OnCancel(CMsgInfo& msg) {
    // The base OnCancel is not called here, so this method notifies the controls and ends the
    // dialog itself. The notice goes out before the message box takes the focus.
    NotifyControlsClosing(msg);
    ShowFallBackMessage();
    EndDialog(m_hWnd, IDCANCEL);
}

// ---- User ID -----------------------------------------------------------------------------

bool CEditBox_SecurePrintUserID::IsTextAcceptable(const std::u16string& text) {
    if (!m_dspInfo) return false;
    const int maxLength = m_dspInfo->GetMaxLength();
    // The maximum is measured as the device counts, the minimum in UTF-16 units. With a maximum of
    // 8 and code page 932, five kanji need 10 bytes and are refused. The minimum is not applied to
    // empty text.
    if (static_cast<long long>(DeviceLength(m_dataMgr, text)) > maxLength) return false;
    if (!text.empty() && static_cast<int>(text.size()) < m_dspInfo->GetMinLength()) return false;
    if (IsAllWhiteSpace(text)) return false;
    return IsTextCodeValid(text);
}

LRESULT CEditBox_SecurePrintUserID::StoreWindowText(CMsgInfo& msg) {
    CEditBox::StoreWindowText(msg);
    std::u16string text = ReadWindowText();
    // The base class has already stored the uncut text, so a cut has to be written to the setting
    // as well as to the window.
    if (TruncateToLimit(text)) {
        if (m_dspInfo) m_dspInfo->SetText(text);
        WriteWindowText(text);
    }
    HWND passcode = FindLayoutWindow(m_dataMgr, m_hDlg, "EDT_D002_SecurePrintPasscode");
    HWND title = FindLayoutWindow(m_dataMgr, m_hDlg, "EDT_D002_SecurePrintPasscode", "Title");
    if (text.empty()) {
        // A passcode without its user ID would be of no use; it is not kept.
        if (m_dataMgr) m_dataMgr->SetOptionW("SecurePrintPasscode", std::u16string());
        // Setting and window are cleared together; otherwise the disabled box would go on showing
        // a passcode that the setting no longer holds.
        if (passcode) SetWindowTextW(passcode, u"");
    }
    for (HWND window : {passcode, title}) {
        if (window) EnableWindow(window, text.empty() ? FALSE : TRUE);
    }
    return 1;
}

// ---- Passcode ----------------------------------------------------------------------------

bool CEditBox_SecurePrintPasscode::Validate() {
    return IsPasscodeAcceptable(*this, m_dataMgr) || RefuseText(m_lastAccepted);
}

void CEditBox_SecurePrintPasscode::ShowInvalidInputMessage() {
    ShowPasscodeRefusal(m_dataMgr, StringSection(), m_hDlg, GetFeatureName());
}

LRESULT CEditBox_SecurePrintPasscode::StoreWindowText(CMsgInfo& msg) {
    std::u16string text = ReadWindowText();
    const int limit = m_dspInfo ? m_dspInfo->GetMaxLength() : 0;
    // The cut comes before the base class stores the text, so the setting receives the short
    // version. The limit counts bytes in the device code page.
    if (TruncateToByteLength(text, GetDeviceCodePage(m_dataMgr), limit > 0 ? static_cast<unsigned>(limit) : 0u)) {
        WriteWindowText(text);
    }
    return CEditBox::StoreWindowText(msg);
}

// ---- Document name -----------------------------------------------------------------------

LRESULT CEditBoxMBCS_DocName::StoreWindowText(CMsgInfo& msg) {
    std::u16string text = ReadWindowText();
    if (TruncateToLimit(text)) WriteWindowText(text);
    return CEditBox::StoreWindowText(msg);
}

void CEditBoxMBCS_DocName::ShowInvalidInputMessage() {
    const std::string feature = GetFeatureName();
    // The UTF-8 setting matters only for multifunction devices, where it chooses between two
    // messages; other devices get the warning that names the field's title.
    if (!IsSettingValue(m_dataMgr, "pfsst_DeviceType", "MF")) {
        CCstMessage_05 message(m_dataMgr, StringSection(), m_hDlg, feature);
        message.ShowFor(StripAccelerators(SelectTitleVariant(GetFeatureTitle())));
    } else if (IsPjlUtf8Enabled(m_dataMgr)) {
        CCstMessage_119_forRetrieveDocName message(m_dataMgr, StringSection(), m_hDlg, feature, m_name);
        message.Show();
    } else {
        CCstMessage_24_forRetrieveDocName message(m_dataMgr, StringSection(), m_hDlg, feature, m_name);
        message.Show();
    }
}

// ---- Mailbox -----------------------------------------------------------------------------

void CEditBox_MailBoxNumber::WriteWindowText(const std::u16string& text) {
    CEditBox_Value::WriteWindowText(text == u"0" ? std::u16string() : text);
}

// Returns true when the text is refused. Empty text gives 0 without a range test, so it passes
// even where the minimum is 1. "42" is built up as 4, then 4 * 10 + 2; "4x" is refused at the x. A
// refused text leaves m_parsed as it was.
bool CEditBox_MailBoxNumber::CheckValueText(std::u16string& text) {
    if (text.empty()) {
        m_parsed = 0;
        return false;
    }
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return true;
        value = value * 10 + (c - u'0');
        // More digits than an int holds are out of any range the setting can have.
        if (value > INT_MAX) return true;
    }
    if (!m_dspInfo || value > m_dspInfo->GetMaxValue() || value < m_dspInfo->GetMinValue()) return true;
    m_parsed = static_cast<int>(value);
    return false;
}

void CEditBox_MailboxPassword::ShowInvalidInputMessage() {
    std::string digits;
    int minimum = 0;
    if (m_dataMgr && m_dataMgr->GetOptionString("MinDigitPasscode", digits) == S_OK) {
        // strtol gives 0 for text that does not start with a number, so the message then names 0,
        // as it does after a failed read.
        minimum = static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
    }
    CCstMessage_55 message(m_dataMgr, StringSection(), m_hDlg);
    message.ShowFor(GetFeatureName(), minimum);
}

}  // namespace Kwpf
