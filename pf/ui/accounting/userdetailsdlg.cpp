/*
 * Runs the prompt that asks for account details. Before the controls are set up, the settings are
 * prepared: old entries may be reset, and AccountSpecify is derived from the account selection.
 * AccountSpecify then decides which entry OK depends on, the job owner name or the billing ID.
 * That rule is applied twice, in the constraint handler from the stored settings and in the edit
 * boxes from the window text, so a change to one needs the same change in the other. The billing
 * password stays disabled while there is no billing ID.
 */
#include "accounting/userdetailsdlg.h"

#include <list>
#include <new>
#include <vector>

#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

constexpr char kDialogName[] = "DLG_D030_EnterUserDetails";
constexpr char kOkName[] = "BTN_D030_OK";
constexpr char kBillingPassword[] = "EDT_D030_BillingIDPassword_Popup";
constexpr char kBillingId[] = "EDT_D030_BillingID_Popup";

// Success codes other than S_OK also count as read, and a null data manager counts as a failed
// read.
bool Read(IDataMgr* data, const char* feature, std::string& value) {
    return data && SUCCEEDED(data->GetOptionString(feature, value));
}

HWND ItemWindow(IDataMgr* data, HWND dialog, const char* name) {
    std::u16string library;
    DWORD id = 0;
    // A resource number of 0 is treated as no control. The result is also null when the dialog has
    // no child with that number, so callers test it before use.
    if (!ReadLayout([&] { return data->GetResource(name, "Resource", library, id); }) || id == 0) return nullptr;
    return GetDlgItem(dialog, static_cast<int>(id));
}

}  // namespace

// Must run before the dialog's controls load their values. It works directly on the settings, and
// a setting that cannot be read leaves the step that depends on it undone.
void PrepareEnterUserDetails(IDataMgr* data, const std::string& dialogName) {
    if (!data) return;
    std::string mode;
    if (Read(data, "AccountMode", mode)) {
        std::string previous;
        const char* setting = mode == "Administrator" ? "DisplayPreviousAccountSettings_Admin"
                                                      : "DisplayPreviousAccountSettings_User";
        // Old entries are reset only when the setting of the current mode reads exactly "False"; a
        // failed read keeps them.
        if (Read(data, setting, previous) && previous == "False") {
            std::list<std::string> entries;
            ReadLayout([&] { return data->EnumLayout(dialogName, entries, false); });
            for (const std::string& entry : entries) {
                std::vector<std::string> features;
                if (!ReadLayout([&] { return data->GetFeatures(entry, features); })) continue;
                for (const std::string& feature : features) {
                    std::vector<std::string> defaults;
                    // Only a feature with exactly one default is reset. With none or several there
                    // is no single value to go back to, and the entry stays.
                    if (!feature.empty() && data->GetFeatureAttributeList(feature, "DefaultOption", defaults) == S_OK &&
                        defaults.size() == 1) {
                        data->SetOptionString(feature, defaults.front());
                    }
                }
            }
        }
    }
    std::string selection;
    const bool readSelection = Read(data, "AccountIDSelection", selection);
    // "UserID_AccountID" leads to "JobOwner" and "BillingID" to "BillingID". "UseAll" leads to
    // "BillingID" only if SelectAccountingID is "None". Other combinations leave AccountSpecify at
    // its earlier value.
    if (readSelection && selection == "UserID_AccountID") data->SetOptionString("AccountSpecify", "JobOwner");
    if (readSelection && selection == "BillingID") data->SetOptionString("AccountSpecify", "BillingID");
    std::string accounting;
    if (readSelection && Read(data, "SelectAccountingID", accounting) && selection == "UseAll" && accounting == "None") {
        data->SetOptionString("AccountSpecify", "BillingID");
    }
}

// Masks the field when the hide setting of the current mode is "True". If the mode or the setting
// cannot be read, the field stays as it is. The mask changes only what is drawn; reading the
// window still gives the real text.
void ApplyAccountHideSetting(HWND edit, IDataMgr* data, const std::string& userSetting,
                             const std::string& adminSetting) {
    std::string mode;
    if (!Read(data, "AccountMode", mode)) return;
    std::string hide;
    const std::string& setting = mode == "Administrator" ? adminSetting : userSetting;
    if (SUCCEEDED(data->GetOptionString(setting, hide)) && hide == "True") {
        SendMessageW(edit, EM_SETPASSWORDCHAR, u'*', 0);
    }
}

// Starts from the base handler's state and can only replace it with dimmed. For "BillingID" the
// billing ID is required. For "JobOwner" the name is required unless SelectAccountingID is
// "AccountID", "None" or unreadable.
int CCstHandler_EnterUserDetailsOk::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    std::string specify;
    if (!Read(m_dataMgr, "AccountSpecify", specify)) return state;
    const char* required = nullptr;
    if (specify == "JobOwner") {
        std::string accounting;
        if (!Read(m_dataMgr, "SelectAccountingID", accounting) || accounting == "AccountID" || accounting == "None") {
            return state;
        }
        required = "JobOwnerName_Popup";
    } else if (specify == "BillingID") {
        required = "BillingID_Popup";
    } else {
        return state;
    }
    std::string entry;
    // The entry must have been read and be empty to dim OK; a failed read leaves the base state,
    // so the user is not locked out.
    if (Read(m_dataMgr, required, entry) && entry.empty()) return CAK_DIMOUT;
    return state;
}

CButton_EnterUserDetailsOk::~CButton_EnterUserDetailsOk() {
    // The binding was created with the handler and is dropped before the handler is deleted.
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CButton_EnterUserDetailsOk::Initialize(CToolTip* toolTip) {
    // An existing binding ends the call here, so a second call does not replace the handler that
    // the binding uses.
    if (IsBound()) return true;
    m_handler = new (std::nothrow) CCstHandler_EnterUserDetailsOk(m_dataMgr->GetCstHandler(), m_dataMgr);
    std::string feature;
    ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); });
    SetDspInfo(CDspInfo::Create(m_dataMgr, feature, m_handler));
    return FinishInitialize(toolTip);
}

// The masked fields start with an empty last accepted text instead of the setting's.
void CEditBox_DomainID_Popup::OnInitDialog(CMsgInfo& msg) {
    // The domain field has no hide setting of its own here and follows the job owner name's. The
    // mask is set before the refresh, so text that the refresh brings in appears masked.
    ApplyAccountHideSetting(m_hWnd, m_dataMgr, "HideJobOwnerName_User", "HideJobOwnerName_Admin");
    CEditBox::Refresh(msg);
}

void CEditBox_AccountID_Popup::OnInitDialog(CMsgInfo& msg) {
    ApplyAccountHideSetting(m_hWnd, m_dataMgr, "HideAccountID_User", "HideAccountID_Admin");
    CEditBox::Refresh(msg);
}

void CEditBox_JobOwnerName_Popup::OnInitDialog(CMsgInfo& msg) {
    ApplyAccountHideSetting(m_hWnd, m_dataMgr, "HideJobOwnerName_User", "HideJobOwnerName_Admin");
    CEditBox::Refresh(msg);
}

LRESULT CEditBox_JobOwnerName_Popup::StoreWindowText(CMsgInfo& msg) {
    // The base class stores and cuts the text first, so the test below sees what really remains in
    // the window.
    const LRESULT result = CEditBox_JobOwnerName::StoreWindowText(msg);
    std::string specify;
    if (!Read(m_dataMgr, "AccountSpecify", specify) || specify != "JobOwner") return result;
    HWND ok = ItemWindow(m_dataMgr, m_hDlg, kOkName);
    if (!ok) return result;
    std::string accounting;
    const bool required =
        Read(m_dataMgr, "SelectAccountingID", accounting) && accounting != "AccountID" && accounting != "None";
    // OK is enabled when no name is required or when one is present. Empty text with
    // SelectAccountingID at "None" enables it; with a value that requires the name it disables it.
    EnableWindow(ok, !required || !ReadWindowText().empty() ? TRUE : FALSE);
    return result;
}

// The password belongs to the billing ID: without one it cannot be typed, from the opening on, so
// that OK never tests a password the user could not give.
static void EnableBillingPassword(IDataMgr* dataMgr, HWND dialog, bool enable) {
    for (const char* attribute : {"Resource", "Title"}) {
        // Each window is handled by itself, so a layout without a title still gets its field
        // switched.
        if (HWND window = FindLayoutWindow(dataMgr, dialog, kBillingPassword, attribute)) {
            EnableWindow(window, enable ? TRUE : FALSE);
        }
    }
}

void CEditBox_BillingID_Popup::OnInitDialog(CMsgInfo& msg) {
    ApplyAccountHideSetting(m_hWnd, m_dataMgr, "HideJobOwnerName_User", "HideJobOwnerName_Admin");
    CEditBox::Refresh(msg);
    // This must follow the refresh, because it goes by the text then in the window.
    EnableBillingPassword(m_dataMgr, m_hDlg, !ReadWindowText().empty());
}

LRESULT CEditBox_BillingID_Popup::StoreWindowText(CMsgInfo& msg) {
    const LRESULT result = CEditBox_BillingID::StoreWindowText(msg);
    const bool empty = ReadWindowText().empty();
    std::string specify;
    // OK follows the billing ID only when that is the required entry. The password below follows
    // it in either case.
    if (Read(m_dataMgr, "AccountSpecify", specify) && specify == "BillingID") {
        if (HWND ok = ItemWindow(m_dataMgr, m_hDlg, kOkName)) EnableWindow(ok, empty ? FALSE : TRUE);
    }
    EnableBillingPassword(m_dataMgr, m_hDlg, !empty);
    return result;
}

// ---- The dialog -------------------------------------------------------------------------------

LRESULT CDlgEnterUserDetails::OnInitDialog(CMsgInfo& msg) {
    // The preparation comes first so that the controls start from the reset entries and the
    // derived AccountSpecify.
    PrepareEnterUserDetails(m_dataMgr, kDialogName);
    const LRESULT result = CDspDlg::OnInitDialog(msg);
    // The password box sets its own state when it is initialised, after the billing ID box:
    // without a billing ID it must still open disabled.
    if (HWND billing = ItemWindow(m_dataMgr, m_hWnd, kBillingId)) {
        EnableBillingPassword(m_dataMgr, m_hWnd, GetWindowTextLengthW(billing) > 0);
    }
    return result;
}

void CDlgEnterUserDetails::OnOK(CMsgInfo& msg) {
    if (!CanApply(msg)) return;
    HWND password = ItemWindow(m_dataMgr, m_hWnd, kBillingPassword);
    // A disabled password field is not tested, so a missing billing ID does not hold up OK here.
    if (password && IsWindowEnabled(password)) {
        WCHAR text[256] = {};
        GetWindowTextW(password, text, 256);
        // Starting at 0 means that no length is asked for if the read leaves the variable
        // unchanged. With a minimum of 4, "123" and an empty field are both refused, and the focus
        // returns to the field.
        int minimum = 0;
        m_dataMgr->GetOptionInt("MinDigitPasscode", minimum);
        if (static_cast<int>(std::u16string(text).size()) < minimum) {
            std::u16string section;
            m_dataMgr->GetResourceSection("String", section);
            CCstMessage_55(m_dataMgr, section, m_hWnd).ShowFor("BillingIDPassword_Popup", minimum);
            SetFocus(password);
            return;
        }
    }
    EndDialog(m_hWnd, IDOK);
}

// This and the makers below return a newly allocated control, or null when memory runs out, so the
// result has to be tested before use.
CCtrlBase* MakeButtonEnterUserDetailsOk(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_EnterUserDetailsOk(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeEditBoxJobOwnerNamePopup(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_JobOwnerName_Popup(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeEditBoxBillingIDPopup(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_BillingID_Popup(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeEditBoxDomainIDPopup(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_DomainID_Popup(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeEditBoxAccountIDPopup(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_AccountID_Popup(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
