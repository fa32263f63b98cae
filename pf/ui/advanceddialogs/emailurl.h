// The e-mail address dialog and the URL dialog: OK buttons that dim themselves while their text
// box is empty and follow it at every keystroke, and boxes that check an address or a URL
// before either is stored.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctledit.h"

namespace Kwpf {

struct CtrlTableArgs;

// The text boxes whose dialog's OK button is usable only while they hold a text.
class CEditBox_WithOkButton : public CEditBoxSBCS {
public:
    CEditBox_WithOkButton(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          const char* okButton)
        : CEditBoxSBCS(uiInfo, dataMgr, dialog, name), m_okButton(okButton) {}
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    virtual void UpdateOkButton();

private:
    const char* m_okButton;
};

class CEditBox_EmailAddress : public CEditBox_WithOkButton {
public:
    CEditBox_EmailAddress(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CEditBox_WithOkButton(uiInfo, dataMgr, dialog, name, "BTN_D027_OK") {}
    bool CanHandleShortcut() override;
    bool IsCancelPending() override;
    bool IsTextAcceptable(const std::u16string& text) override;
};

class CEditBox_URL : public CEditBox_WithOkButton {
public:
    CEditBox_URL(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CEditBox_WithOkButton(uiInfo, dataMgr, dialog, name, "BTN_D075_OK") {}
    bool IsTextAcceptable(const std::u16string& text) override;
};

class CButton_EmailAddressOk : public CButton {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;

private:
    std::unique_ptr<ICstHandler> m_handler;
};

class CButton_URLOk : public CButton {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;

private:
    std::unique_ptr<ICstHandler> m_handler;
};

CCtrlBase* MakeEmailAddressEdit(const CtrlTableArgs& args);
CCtrlBase* MakeEmailAddressOkButton(const CtrlTableArgs& args);
CCtrlBase* MakeUrlEdit(const CtrlTableArgs& args);
CCtrlBase* MakeUrlOkButton(const CtrlTableArgs& args);

}  // namespace Kwpf
