// The controls of the graphics tab: the print-position summary, the application zoom box and
// slider, and the toner-saving controls with their labels.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctledit.h"
#include "controls/ctlicon.h"
#include "controls/ctllist.h"
#include "controls/ctlnumber.h"

namespace Kwpf {

struct CtrlTableArgs;

// The print position in one line or two: whether it is specified, and the shifts.
class CEditBox_ImageShiftSummary : public CEditBox_Summary {
public:
    CEditBox_ImageShiftSummary(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                               short decimals = 1)
        : CEditBox_Summary(uiInfo, dataMgr, dialog, name), m_decimals(decimals) {}

    bool Refresh(CMsgInfo& msg) override;
    std::string GetMenuName() override;

    // Appends the shift (tenths of a millimetre, already in display units) to text.
    virtual void FormatShiftValue(int value, std::u16string& text);

    // The description's default unit decides, not the current setting.
    bool IsInchUnits();
    // Tenths of a millimetre to hundredths of an inch (halves away from zero) for inches.
    int ToDisplayUnits(int value);

protected:
    short m_decimals;
};

// Checked only while the graphics tab is the display shown.
class CEditBox_AppZoomValue : public CEditBox_Value {
public:
    CEditBox_AppZoomValue(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CEditBox_Value(uiInfo, dataMgr, dialog, name, 1) {}
    bool Validate() override;
};

// The slider shows its five scale labels in its own state.
class CSliderCtrl_AppZoomValue : public CSliderCtrl {
public:
    CSliderCtrl_AppZoomValue(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CSliderCtrl(uiInfo, dataMgr, dialog, name, 1) {}
    void UpdateDisplay() override;
};

// The toner-saving label is a layout item of its own, bound to a title feature.
class CCheckBox_TonerSave : public CCheckBox {
public:
    using CCheckBox::CCheckBox;
    void UpdateDisplay() override;
};

class CComboBox_TonerSave : public CComboBox {
public:
    using CComboBox::CComboBox;
    void UpdateDisplay() override;
};

// The makers the control tables use.
CCtrlBase* MakeEditBoxImageShiftSummary(const CtrlTableArgs& a);
CCtrlBase* MakeEditBoxAppZoomValue(const CtrlTableArgs& a);
CCtrlBase* MakeSliderAppZoomValue(const CtrlTableArgs& a);
CCtrlBase* MakeCheckBoxTonerSave(const CtrlTableArgs& a);
CCtrlBase* MakeComboBoxTonerSave(const CtrlTableArgs& a);

}  // namespace Kwpf
