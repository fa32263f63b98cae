// Tab margin shift (printing on tab paper), the form files stored on the printer (browsing for
// one, and the boxes of the form and overlay names) and the font size of the font set-up.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctledit.h"
#include "controls/ctleditcombo.h"
#include "controls/ctlnumber.h"

namespace Kwpf {

struct CtrlTableArgs;

class CComboBox_TabMarginShift : public CComboBox {
public:
    using CComboBox::CComboBox;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
};

class CSpinEditBox_TabMarginShiftValue : public CSpinEditBox_Decimal {
public:
    CSpinEditBox_TabMarginShiftValue(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CSpinEditBox_Decimal(uiInfo, dataMgr, dialog, name, 1, 10, true) {}
    bool Initialize(CToolTip* toolTip) override;
    bool Refresh(CMsgInfo& msg) override;

private:
    std::unique_ptr<ICstHandler> m_handler;
};

class CRadioButtons_TabMarginShiftUnits : public CRadioButtons_Units {
public:
    CRadioButtons_TabMarginShiftUnits(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CRadioButtons_Units(uiInfo, dataMgr, dialog, name, 3) {}
    bool Initialize(CToolTip* toolTip) override;
    int CheckChanges() override;

private:
    std::unique_ptr<ICstHandler> m_handler;
};

class CStaticText_TabMarginShiftUnitsText : public CStaticText_Units {
public:
    using CStaticText_Units::CStaticText_Units;
    bool Initialize(CToolTip* toolTip) override;

private:
    std::unique_ptr<ICstHandler> m_handler;
};


class CButton_BrowseForm : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
    const std::u16string& GetTitleText() override;

    virtual void Execute();
    // Whether a chosen folder and name (without extension) may become the settings.
    virtual bool CheckLengths(const std::u16string& folder, const std::u16string& name);
    // "FormName" or "FormOverlayName" by the button; empty for any other button.
    std::string GetNameFeature();
};

// The folder of the form files: a text of the device's double-byte ranges, cut to the box's limit
// while it is typed.
class CEditBox_FormFolder : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
};

class CEditBox_FormName : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool IsTextAcceptable(const std::u16string& text) override;
    void ShowInvalidInputMessage() override;
};

class CEditBox_FormOverlayName : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    void ShowInvalidInputMessage() override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    // Without the edit fields' shortcut handling: every message goes to the box's own procedure.
    LRESULT WindowProc(CMsgInfo& msg) override;
};

class CEditComboBox_FontSize : public CEditComboBox {
public:
    using CEditComboBox::CEditComboBox;
    void ReloadContent() override;
    std::u16string SelectTitleVariant(const std::u16string& title) override;
    bool Validate() override;
    LRESULT OnEditKillFocus(CMsgInfo& msg) override;

    // Digits and the separator only, a length within the binding's limits, and a value (in
    // tenths of a point) within the size range.
    virtual bool IsValidFontSize(const std::u16string& text);
    virtual void ShowRangeMessage();
    const std::u16string& GetSeparator();

protected:
    std::u16string m_separator;
    int m_minimum = 0;
    int m_maximum = 0;
};

// The size a typed font size is stored as, in tenths of a point: cut down to the half point.
int RoundDownToHalfPoint(int tenths);

CCtrlBase* MakeTabMarginShiftCombo(const CtrlTableArgs& args);
CCtrlBase* MakeTabMarginShiftValueSpin(const CtrlTableArgs& args);
CCtrlBase* MakeTabMarginShiftUnitsRadio(const CtrlTableArgs& args);
CCtrlBase* MakeTabMarginShiftUnitsText(const CtrlTableArgs& args);
CCtrlBase* MakeBrowseFormButton(const CtrlTableArgs& args);
CCtrlBase* MakeFormNameEdit(const CtrlTableArgs& args);
CCtrlBase* MakeFormOverlayNameEdit(const CtrlTableArgs& args);
CCtrlBase* MakeFontSizeEditCombo(const CtrlTableArgs& args);

}  // namespace Kwpf
