/*
 * Keeps the accounting dialog and its settings in step. The name and billing ID boxes copy their
 * window text into a binding, cut it to the limit and write the window back when the two differ;
 * separate tests decide whether a text may stand. Two combo boxes put their own constraint handler
 * in front of the data manager's, and the binding must be dropped before that handler is deleted.
 * OK tests for an empty name, then calls CanApply, then checks the password length, and closes the
 * dialog when all three pass. AccountMode picks between administrator and user entries.
 */
#include "accounting/accounting.h"

#include <windows.h>

#include "base/localetext.h"
#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/settingvalue.h"
#include "model/accountingprobe.h"
#include "model/datamgr.h"
#include "model/settingrules.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// Returns an empty string for a null window or a failed read. The buffer has one unit more than
// the text because GetWindowTextW writes a terminator, and its return value leaves that terminator
// out: for "1234" the buffer holds 5 units, 4 are read and the string is cut to 4.
std::u16string WindowText(HWND window) {
    if (!window) return std::u16string();
    const int length = GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
    const int read = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(read > 0 ? static_cast<size_t>(read) : 0);
    return text;
}

}  // namespace

bool IsJobOwnerTextAcceptable(CEditBox* box, const std::u16string& text) {
    const bool codeValid = box->IsTextCodeValid(text);
    // Empty text is settled before the white-space test, so a cleared field depends on the code
    // check alone, while a field of three blanks is refused.
    if (text.empty()) return codeValid;
    if (IsAllWhiteSpace(text)) return false;
    return codeValid;
}

// ---- User IDs ----------------------------------------------------------------------------

void CEditBoxMBCS_UserID::ShowInvalidInputMessage() {
    if (IsSettingValue(m_dataMgr, "pfsst_DeviceType", "MF")) {
        CEditBoxMBCS::ShowInvalidInputMessage();
        return;
    }
    const std::string feature = GetFeatureName();
    CCstMessage_05 message(m_dataMgr, StringSection(), m_hDlg, feature);
    message.ShowFor(StripAccelerators(SelectTitleVariant(GetFeatureTitle())));
}

// ---- The dialog --------------------------------------------------------------------------

bool CDlgAccounting::OnRefresh(CMsgInfo& msg) { return CDspDlg::OnRefresh(msg); }

void CDlgAccounting::OnOK(CMsgInfo& msg) {
    HWND owner = FindLayoutWindow(m_dataMgr, m_hWnd, "EDT_D001_JobOwnerName");
    // This runs before CanApply so that an empty name gets its own message and the focus. A
    // disabled or absent field does not hold up OK. Only a length of 0 counts as empty here; a
    // name of blanks goes on to CanApply.
    if (owner && IsWindowEnabled(owner) && GetWindowTextLengthW(owner) == 0) {
        CCstMessage_75 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd);
        message.Show();
        SetFocus(owner);
        return;
    }
    if (!CanApply(msg)) return;
    HWND password = FindLayoutWindow(m_dataMgr, m_hWnd, "EDT_D001_BillingIDPassword");
    if (password && IsWindowEnabled(password)) {
        int minimum = 0;
        // Any result other than S_OK sets the minimum to 0, and no length is below 0, so the
        // password then passes. With a minimum of 4, "123" is refused, and so is an empty field as
        // long as it is enabled.
        if (m_dataMgr->GetOptionInt("MinDigitPasscode", minimum) != S_OK) minimum = 0;
        if (static_cast<int>(WindowText(password).size()) < minimum) {
            // The mode affects only the feature named in the message, not the test. A mode that is
            // not "Administrator" names the user entry.
            const char* feature = IsSettingValue(m_dataMgr, "AccountMode", "Administrator") ? "BillingIDPassword_Admin"
                                                                                            : "BillingIDPassword_User";
            CCstMessage_55 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd);
            message.ShowFor(feature, minimum);
            SetFocus(password);
            return;
        }
    }
    EndDialog(m_hWnd, IDOK);
}

// ---- Accounting system -------------------------------------------------------------------

bool CCstHandler_AccountingSystem::GetConstrainedOptions(ULONG_PTR context, DWORD context2,
                                                         const std::string& feature, CCstOptionsInfo& options) {
    // The base handler fills the list first and "UseTool" is added to what it found, so
    // constraints from elsewhere stay in force. If the base fails, nothing is added. Availability
    // is fixed when the handler is built and is not tested again here.
    if (!CCstHandler_Override::GetConstrainedOptions(context, context2, feature, options)) return false;
    if (!m_toolAvailable) options.AddOption("UseTool", 10, std::string());
    return true;
}

CComboBox_AccountingSystem::~CComboBox_AccountingSystem() {
    // The binding uses the handler until the base class deletes it.
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CComboBox_AccountingSystem::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    // Only the maker's own feature set may hand accounting to the outside component.
    const bool available = IsSettingValue(m_dataMgr, "pfsst_FeatureSet", "KW") && IsAccountingComponentAvailable();
    // A stored "UseTool" that cannot be used is changed to "None" before the binding is created;
    // otherwise the box would start on the very option its handler constrains.
    if (!available && IsSettingValue(m_dataMgr, "AccountingSystem", "UseTool")) {
        m_dataMgr->SetOptionString("AccountingSystem", "None");
    }
    // A handler without a binding can be left from an earlier call in which CDspInfo::Create
    // returned null. No binding uses it at this point, and deleting it first keeps a repeated call
    // from leaking it.
    delete m_handler;
    m_handler = new CCstHandler_AccountingSystem(m_dataMgr->GetCstHandler(), available);
    m_dspInfo = CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler);
    SetToolTip(toolTip);
    if (!IsFeatureSupported()) {
        ShowByState(kStateHidden, nullptr);
        return false;
    }
    return true;
}

// ---- Job owner name mode -----------------------------------------------------------------

bool CCstHandler_SpecifyJobOwnerName_ComboBox::GetWhyConstrainedEx(ULONG_PTR context, DWORD context2,
                                                                   const std::string& feature, const std::string& value,
                                                                   CWhyCstInfo& why, bool clearPending) {
    // The base handler's answer is completed first and then given its action kind; if the base
    // fails, the kind is left alone.
    if (!CCstHandler_Override::GetWhyConstrainedEx(context, context2, feature, value, why, clearPending)) return false;
    why.SetActionKind(1);
    return true;
}

// Takes the solutions from the layout rules and adds one that sets the password of the current
// mode to empty text. Nothing is written to the settings here; the change travels with the other
// solutions. In "Administrator" mode the added entry is JobOwnerNamePassword_Admin. When the rules
// cannot resolve the choice, no password entry is added.
bool CCstHandler_SpecifyJobOwnerName_ComboBox::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                       const std::string& value, CFinalSolutionsInfo& solutions) {
    if (!m_dataMgr || !m_dataMgr->ResolveWithLayoutRules(context, context2, feature, value, solutions)) return false;
    // A failed read counts as the user mode.
    solutions.AddSolution(IsSettingValue(m_dataMgr, "AccountMode", "Administrator") ? "JobOwnerNamePassword_Admin"
                                                                                    : "JobOwnerNamePassword_User",
                          std::string());
    return true;
}

CComboBox_SpecifyJobOwnerName::~CComboBox_SpecifyJobOwnerName() {
    // The binding was created with this handler, so it has to go before the handler does.
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CComboBox_SpecifyJobOwnerName::Initialize(CToolTip* toolTip) {
    // The handler doubles as the mark that initialisation is done. It is created after the base
    // class has succeeded, so a failed base call can be repeated, and the binding that carries the
    // handler is set last and is the one that stays.
    if (m_handler) return true;
    if (!CComboBox::Initialize(toolTip)) return false;
    m_handler = new CCstHandler_SpecifyJobOwnerName_ComboBox(m_dataMgr->GetCstHandler(), m_dataMgr);
    SetDspInfo(CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler));
    return true;
}

// ---- Job owner name ----------------------------------------------------------------------

LRESULT CEditBox_JobOwnerName::StoreWindowText(CMsgInfo&) {
    if (!m_dspInfo) return 1;
    std::u16string text = ReadWindowText();
    // The uncut text goes into the binding first and is then compared with the cut one. If
    // "ABCDEFGHIJ" is cut to "ABCDEFGH", the two differ and both binding and window get the short
    // text. When they agree the window is left alone, since setting its text would move the caret
    // while the user types.
    m_dspInfo->SetText(text);
    TruncateToLimit(text);
    if (text != m_dspInfo->GetText()) {
        m_dspInfo->SetText(text);
        WriteWindowText(text);
    }
    return 1;
}

bool CEditBox_JobOwnerName::IsTextAcceptable(const std::u16string& text) { return IsJobOwnerTextAcceptable(this, text); }

// Prepares the name that Refresh shows for the login-name setting. If the Windows user name cannot
// be read, a string resource takes its place, uncut; if that fails too, the name is empty. The
// last accepted text is loaded separately from the setting the box is bound to.
void CEditBox_JobOwnerName_Init::ReloadContent() {
    CEditBox_JobOwnerName::ReloadContent();
    m_loginName.clear();
    if (!GetCurrentUserName(m_loginName)) {
        if (!m_dataMgr || !m_dataMgr->LoadString(13076, m_loginName)) m_loginName.clear();
    } else {
        const int limit = m_dspInfo ? m_dspInfo->GetMaxLength() : 0;
        const unsigned max = limit > 0 ? static_cast<unsigned>(limit) : 0u;
        // The limit is counted in different units. With UTF-8 output the cut must not split a
        // surrogate pair; otherwise it counts bytes of the system's ANSI code page, where a limit
        // of 4 holds four Latin letters but only two kanji in code page 932.
        if (IsPjlUtf8Enabled(m_dataMgr)) {
            TruncateSurrogateSafe(m_loginName, max, true);
        } else {
            TruncateToByteLength(m_loginName, GetACP(), max);
        }
    }
    if (!m_dataMgr || m_dataMgr->GetOptionW(GetFeatureName(), m_lastAccepted) != S_OK) m_lastAccepted.clear();
}

bool CEditBox_JobOwnerName_Init::Refresh(CMsgInfo& msg) {
    const bool result = CEditBox_JobOwnerName::Refresh(msg);
    // The login name is put in after the base refresh so that it replaces whatever that showed, in
    // the binding as well as in the window. The other branch lifts the read-only state again, so
    // the field can be typed into once the box is bound to a different setting.
    if (GetFeatureName() == "JobOwnerName_LoginName") {
        if (m_dspInfo) m_dspInfo->SetText(m_loginName);
        SetWindowTextW(m_hWnd, m_loginName.c_str());
        SendMessageW(m_hWnd, EM_SETREADONLY, TRUE, 0);
    } else {
        SendMessageW(m_hWnd, EM_SETREADONLY, FALSE, 0);
    }
    return result;
}

bool CEditBox_JobOwnerName_Init::Validate() {
    // The user cannot edit the login name, so a name that breaks the box's rules must not be
    // refused: there would be no way to correct it.
    if (GetFeatureName() == "JobOwnerName_LoginName") return true;
    return CEditBox_JobOwnerName::Validate();
}

// ---- Job owner password ------------------------------------------------------------------

bool CEditBox_JobOwnerNamePassword::IsTextAcceptable(const std::u16string& text) {
    if (!IsTextCodeValid(text)) return false;
    // Empty text passes whatever the minimum is, so having no password is allowed. Otherwise both
    // limits are inclusive: with 4 and 8, lengths 4 and 8 pass and 3 is refused. Without a binding
    // there are no limits to test against, and a non-empty text is refused.
    if (text.empty()) return true;
    if (!m_dspInfo) return false;
    const int length = static_cast<int>(text.size());
    return length >= m_dspInfo->GetMinLength() && length <= m_dspInfo->GetMaxLength();
}

// ---- Billing ID --------------------------------------------------------------------------

LRESULT CEditBox_BillingID::StoreWindowText(CMsgInfo&) {
    if (!m_dspInfo) return 1;
    std::u16string text = ReadWindowText();
    // Empty text needs no cutting and skips this step. It still reaches the setting through the
    // comparison at the end, which finds the old ID different from the empty text.
    if (!text.empty()) {
        m_dspInfo->SetText(text);
        TruncateToLimit(text);
    }
    // The password belongs to the billing ID: without one it cannot be typed, but what was
    // typed before stays in the setting.
    HWND password = FindLayoutWindow(m_dataMgr, m_hDlg, "EDT_D001_BillingIDPassword");
    HWND title = FindLayoutWindow(m_dataMgr, m_hDlg, "EDT_D001_BillingIDPassword", "Title");
    // Field and title are switched as a pair; if either is missing from the layout, both keep
    // their state.
    if (password && title) {
        EnableWindow(password, text.empty() ? FALSE : TRUE);
        EnableWindow(title, text.empty() ? FALSE : TRUE);
    }
    if (m_dspInfo->GetText() != text) {
        m_dspInfo->SetText(text);
        WriteWindowText(text);
    }
    return 1;
}

bool CEditBox_BillingID::IsTextAcceptable(const std::u16string& text) { return IsJobOwnerTextAcceptable(this, text); }

// ---- Billing-ID password and passcodes ---------------------------------------------------

bool IsPasscodeAcceptable(CEditBox& box, IDataMgr* dataMgr) {
    CDspInfo* binding = box.GetDspInfo();
    if (!binding || binding->GetDisplayState() != kStateNormal) return true;
    HWND window = box.GetHandle();
    if (window && !IsWindowEnabled(window)) return true;
    const std::u16string text = box.ReadWindowText();
    // The qualified call runs the plain edit box test even if the box's class overrides it. The
    // minimum applies to empty text too: with a minimum of 4, an enabled empty box is refused.
    return box.CEditBox::IsTextAcceptable(text) && static_cast<int>(text.size()) >= GetMinPasscodeDigits(dataMgr);
}

void ShowPasscodeRefusal(IDataMgr* dataMgr, const std::u16string& section, HWND dialog, const std::string& feature) {
    // The minimum comes from the same function that the test uses, so the number shown is the
    // number enforced.
    CCstMessage_55 message(dataMgr, section, dialog);
    message.ShowFor(feature, GetMinPasscodeDigits(dataMgr));
}

bool CEditBox_BillingIDPassword::Validate() {
    // RefuseText runs only after the test has failed. It is handed the last accepted text, and its
    // result becomes the result of the validation.
    return IsPasscodeAcceptable(*this, m_dataMgr) || RefuseText(m_lastAccepted);
}

void CEditBox_BillingIDPassword::ShowInvalidInputMessage() {
    ShowPasscodeRefusal(m_dataMgr, StringSection(), m_hDlg, GetFeatureName());
}

// ---- Defaults ----------------------------------------------------------------------------

int CButton_DefaultAccounting::LimitStateWithoutPermission(int state) {
    // In user mode the state is passed on without the base class's limit, which keeps the button
    // usable for the partial reset in RestoreDefaults. If the mode is anything else, the normal
    // limit applies.
    if (IsSettingValue(m_dataMgr, "AccountMode", "User")) return state;
    return CButton::LimitStateWithoutPermission(state);
}

LONG_PTR CButton_DefaultAccounting::RestoreDefaults() {
    const bool mayChange = m_uiInfo && m_uiInfo->CanChangeSettings();
    // The partial reset needs both conditions: no right to change settings, and user mode. A
    // missing m_uiInfo counts as having no right.
    if (mayChange || !IsSettingValue(m_dataMgr, "AccountMode", "User")) return CButton::RestoreDefaults();
    // Without the right to change settings a user resets only the entries of the user mode.
    for (const char* feature : {"AccountPopup_User", "DisplayPreviousAccountSettings_User", "HideJobOwnerName_User",
                                "HideAccountID_User", "SpecifyJobOwnerName_User"}) {
        std::vector<std::string> defaults;
        std::string current;
        // A feature whose defaults cannot be read is skipped and keeps its value. The first
        // default is the one used, and it is not written again when already set. A current value
        // that cannot be read does not count as equal, so the default is written.
        if (m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults) != S_OK || defaults.empty()) continue;
        if (m_dataMgr->GetOptionString(feature, current) == S_OK && current == defaults.front()) continue;
        m_dataMgr->SetOptionString(feature, defaults.front());
    }
    // These entries hold free text, so they are emptied without looking up a default.
    for (const char* feature : {"JobOwnerName_User", "JobOwnerNamePassword_User", "AccountID_User", "BillingID_User",
                                "BillingIDPassword_User", "DomainID_User"}) {
        m_dataMgr->SetOptionW(feature, std::u16string());
    }
    return 1;
}

}  // namespace Kwpf
