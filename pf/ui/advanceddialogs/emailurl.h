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

// Enables the dialog's OK button (named by its layout item) while the text is not empty and
// disables it otherwise; nothing when the layout does not list the button.
void UpdateOkButton(IDataMgr* dataMgr, HWND dialog, const char* okButton, const std::u16string& text);

class CEditBox_EmailAddress : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool CanHandleShortcut() override;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    bool IsCancelPending() override;
    bool IsTextAcceptable(const std::u16string& text) override;
};

class CEditBox_URL : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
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
