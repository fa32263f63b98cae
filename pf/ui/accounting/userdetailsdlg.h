// The enter-user-details dialog's own rules: at the opening the previous entries are reset when
// the account mode wants them forgotten and the identification the printer uses is chosen; the
// entries the administrator wants hidden are shown masked; OK stays dimmed while the entry that
// identifies the account is empty, and the billing-ID password must have its minimum length.
#pragma once
#include <windows.h>

#include <string>

#include "accounting/accounting.h"
#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctledit.h"
#include "controls/ctrtables.h"
#include "dialogs/dspdlg.h"

namespace Kwpf {

class IDataMgr;

// The opening steps that come before the controls: the reset of the dialog's entries and the
// choice of "AccountSpecify".
void PrepareEnterUserDetails(IDataMgr* dataMgr, const std::string& dialogName);

// Shows the field's characters as "*" when the hide setting of the account mode in force is
// "True". The field is always a password field when masked, also for an entry shown again.
void ApplyAccountHideSetting(HWND edit, IDataMgr* dataMgr, const std::string& userSetting,
                             const std::string& adminSetting);

class CCstHandler_EnterUserDetailsOk : public CCstHandler_Override {
public:
    CCstHandler_EnterUserDetailsOk(ICstHandler* base, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

class CButton_EnterUserDetailsOk : public CButton {
public:
    using CButton::CButton;
    ~CButton_EnterUserDetailsOk() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_EnterUserDetailsOk* m_handler = nullptr;
};

class CEditBox_DomainID_Popup : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    void OnInitDialog(CMsgInfo& msg) override;
};

class CEditBox_AccountID_Popup : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    void OnInitDialog(CMsgInfo& msg) override;
};

// The job owner's name and the billing ID of the dialog: masked like the domain ID, and every
// keystroke tells OK at once whether the entry that identifies the account is there.
class CEditBox_JobOwnerName_Popup : public CEditBox_JobOwnerName {
public:
    using CEditBox_JobOwnerName::CEditBox_JobOwnerName;
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
};

class CEditBox_BillingID_Popup : public CEditBox_BillingID {
public:
    using CEditBox_BillingID::CEditBox_BillingID;
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
};

CCtrlBase* MakeButtonEnterUserDetailsOk(const CtrlTableArgs& args);
CCtrlBase* MakeEditBoxJobOwnerNamePopup(const CtrlTableArgs& args);
CCtrlBase* MakeEditBoxBillingIDPopup(const CtrlTableArgs& args);
CCtrlBase* MakeEditBoxDomainIDPopup(const CtrlTableArgs& args);
CCtrlBase* MakeEditBoxAccountIDPopup(const CtrlTableArgs& args);

// The print-time user details: its opening resets and chooses the account entries, its OK checks
// the billing-ID password's length.
class CDlgEnterUserDetails : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;
};

}  // namespace Kwpf
