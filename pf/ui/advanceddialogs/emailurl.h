// Print position units and Defaults, the e-mail address dialog and the URL dialog: controls
// that hide or dim themselves by another setting, OK buttons that follow their text box at every
// keystroke, and the checks of an address and of a URL before either is stored.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctledit.h"

namespace Kwpf {

// name@domain: a local part and a domain of printable ASCII without blanks, quotes, commas,
// angle brackets, a second "@" or control characters, the domain with a dot between labels.
bool IsAcceptableEmailAddress(const std::u16string& text);
// An "http://" or "https://" address (either letter case) with a host name, optionally a port
// and a path; no blanks, quotes, angle brackets or control characters anywhere.
bool IsAcceptableUrl(const std::u16string& text);

class CRadioButtons_PrintPositionUnits : public CRadioButtons_Units {
public:
    CRadioButtons_PrintPositionUnits(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CRadioButtons_Units(uiInfo, dataMgr, dialog, name, 3) {}
    bool Initialize(CToolTip* toolTip) override;

private:
    std::unique_ptr<ICstHandler> m_handler;
};

class CStaticText_PrintPositionUnits : public CStaticText_Units {
public:
    using CStaticText_Units::CStaticText_Units;
    bool Initialize(CToolTip* toolTip) override;

private:
    std::unique_ptr<ICstHandler> m_handler;
};

class CButton_PrintPosition_Default : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
};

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

}  // namespace Kwpf
