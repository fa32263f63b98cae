// The job-accounting dialog and its controls: the accounting system (with the test for the
// outside accounting component), how the job owner's name is given, the job owner's name and
// password, the billing ID and its password, and the Defaults button that a user without the
// right to change settings may still use for the entries of the user account mode.
#pragma once
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlcombo.h"
#include "controls/ctledit.h"
#include "controls/layoutread.h"
#include "dialogs/dspdlg.h"

namespace Kwpf {

// Refused user IDs: a title-naming warning unless the device is a multifunction device, then
// the double-byte box's own message.
class CEditBoxMBCS_UserID : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    void ShowInvalidInputMessage() override;
};

class CDlgAccounting : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    bool OnRefresh(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;
};

// Hides "UseTool" while the accounting component is missing.
class CCstHandler_AccountingSystem : public CCstHandler_Override {
public:
    CCstHandler_AccountingSystem(ICstHandler* base, bool toolAvailable)
        : CCstHandler_Override(base), m_toolAvailable(toolAvailable) {}
    bool GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                               CCstOptionsInfo& options) override;

private:
    bool m_toolAvailable;
};

class CComboBox_AccountingSystem : public CComboBox {
public:
    using CComboBox::CComboBox;
    ~CComboBox_AccountingSystem() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_AccountingSystem* m_handler = nullptr;
};

// A change of how the job owner's name is given empties the password of the mode in force,
// without a message.
class CCstHandler_SpecifyJobOwnerName_ComboBox : public CCstHandler_Override {
public:
    CCstHandler_SpecifyJobOwnerName_ComboBox(ICstHandler* base, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    bool GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                             CWhyCstInfo& why, bool clearPending) override;
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;

private:
    IDataMgr* m_dataMgr;
};

class CComboBox_SpecifyJobOwnerName : public CComboBox {
public:
    using CComboBox::CComboBox;
    ~CComboBox_SpecifyJobOwnerName() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_SpecifyJobOwnerName_ComboBox* m_handler = nullptr;
};

class CEditBox_JobOwnerName : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    bool IsTextAcceptable(const std::u16string& text) override;
};

// The job owner's name of the accounting dialog: bound to the login-name setting it shows the
// Windows user's name, read-only.
class CEditBox_JobOwnerName_Init : public CEditBox_JobOwnerName {
public:
    using CEditBox_JobOwnerName::CEditBox_JobOwnerName;
    bool Validate() override;
    bool Refresh(CMsgInfo& msg) override;
    void ReloadContent() override;
    const std::u16string& GetLoginName() const { return m_loginName; }

private:
    std::u16string m_loginName;
};

class CEditBox_JobOwnerNamePassword : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool IsTextAcceptable(const std::u16string& text) override;
};

class CEditBox_BillingID : public CEditBoxMBCS_UserID {
public:
    using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    bool IsTextAcceptable(const std::u16string& text) override;
};

// Also the secure-print passcode's rules: at least "MinDigitPasscode" characters.
// The rule of the billing-ID password and the secure-print passcode: a box in use (its binding
// in the normal state and its window enabled) holds single-byte text of at least the minimum
// number of passcode characters. A field the user cannot type into (the billing password without
// a billing ID) cannot be put right, so it holds up no OK.
bool IsPasscodeAcceptable(CEditBox& box, IDataMgr* dataMgr);
// The message of a refused passcode: the feature and the minimum number of characters.
void ShowPasscodeRefusal(IDataMgr* dataMgr, const std::u16string& section, HWND dialog, const std::string& feature);

class CEditBox_BillingIDPassword : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool Validate() override;
    void ShowInvalidInputMessage() override;
};

class CButton_DefaultAccounting : public CButton {
public:
    using CButton::CButton;
    int LimitStateWithoutPermission(int state) override;
    LONG_PTR RestoreDefaults() override;
};

// Shared by the job-owner and user-ID boxes.
bool IsJobOwnerTextAcceptable(CEditBox* box, const std::u16string& text);

}  // namespace Kwpf
