// The job-detail dialogs of the job types that keep a job at the printer: secure print (user ID,
// passcode, document name), sample print (user ID, document name) and the mailbox (number,
// password, document name) and their edit boxes.
#pragma once
#include <string>

#include "accounting/accounting.h"
#include "controls/ctlnumber.h"

namespace Kwpf {

class CDlgSecurePrint : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;
    void OnCancel(CMsgInfo& msg) override;

protected:
    // The user ID field and the job type this dialog belongs to.
    virtual const char* UserIdControl() const { return "EDT_D002_SecurePrintUserID"; }
    virtual const char* JobTypeValue() const { return "SecurePrint"; }
    // Tells the user that the job type falls back to normal printing when the dialog was opened
    // without a user ID.
    void ShowFallBackMessage();

    std::u16string m_userIdAtOpening;
};

class CDlgSamplePrint : public CDlgSecurePrint {
public:
    using CDlgSecurePrint::CDlgSecurePrint;
    void OnCancel(CMsgInfo& msg) override;

protected:
    const char* UserIdControl() const override { return "EDT_D003_SecurePrintUserID"; }
    const char* JobTypeValue() const override { return "SamplePrint"; }
};

class CEditBox_SecurePrintUserID : public CEditBoxMBCS_UserID {
public:
    using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    bool IsTextAcceptable(const std::u16string& text) override;
};

// The billing-ID password's rules (IsPasscodeAcceptable, ShowPasscodeRefusal); typed text is
// cut to the device length at once.
class CEditBox_SecurePrintPasscode : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool Validate() override;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    void ShowInvalidInputMessage() override;
};

class CEditBoxMBCS_DocName : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    void ShowInvalidInputMessage() override;
};

// Digits only; an empty field stands for 0 and 0 is shown as an empty field.
class CEditBox_MailBoxNumber : public CEditBox_Value {
public:
    CEditBox_MailBoxNumber(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CEditBox_Value(uiInfo, dataMgr, dialog, name, 1) {}
    void WriteWindowText(const std::u16string& text) override;
    bool CheckValueText(std::u16string& text) override;
};

class CEditBox_MailboxPassword : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    void ShowInvalidInputMessage() override;
};

}  // namespace Kwpf
