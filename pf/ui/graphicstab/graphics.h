// The controls of the graphics tab and of the colour pages beside it: the print-position
// summary, the application zoom box and slider, the toner-saving controls with their labels,
// the colour-correction lists of the expert graphics mode, the Defaults buttons that also clear
// the colour profiles, and the list boxes that draw an icon per option.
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

// Hides the colour-correction lists in the general graphics mode.
class CCstHandler_GraphicsMode : public CCstHandler_Override {
public:
    CCstHandler_GraphicsMode(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    ~CCstHandler_GraphicsMode() override = default;
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

class CListBox_GraphicsMode : public CListBox {
public:
    using CListBox::CListBox;
    ~CListBox_GraphicsMode() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    std::unique_ptr<CCstHandler_GraphicsMode> m_handler;
};

// Defaults of the colour pages: the colour profiles are emptied first.
class CButton_DefaultColor : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
};

// A list with an icon before each option's title; sizes in pixels at 96 dots per inch.
class CIconicListBox : public CListBox {
public:
    CIconicListBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int defaultIcon,
                   short iconSize, short lineHeight, short textLeft, short iconLeft)
        : CListBox(uiInfo, dataMgr, dialog, name),
          m_defaultIcon(defaultIcon),
          m_iconSize(iconSize),
          m_lineHeight(lineHeight),
          m_textLeft(textLeft),
          m_iconLeft(iconLeft) {}

    void DrawItemMark(DRAWITEMSTRUCT* item) override;
    void DrawItemText(DRAWITEMSTRUCT* item) override;
    void SetupItemHeights(HDC dc) override;

protected:
    int m_defaultIcon;
    short m_iconSize;
    short m_lineHeight;
    short m_textLeft;
    short m_iconLeft;
};

class CListBox_ImageType : public CIconicListBox {
public:
    CListBox_ImageType(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CIconicListBox(uiInfo, dataMgr, dialog, name, 22142, 36, 38, 57, 18) {}
};

class CListBox_DualColorHue : public CIconicListBox {
public:
    CListBox_DualColorHue(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CIconicListBox(uiInfo, dataMgr, dialog, name, 28242, 32, 34, 53, 12) {}
};

// The makers the control tables use.
CCtrlBase* MakeEditBoxImageShiftSummary(const CtrlTableArgs& a);
CCtrlBase* MakeEditBoxAppZoomValue(const CtrlTableArgs& a);
CCtrlBase* MakeSliderAppZoomValue(const CtrlTableArgs& a);
CCtrlBase* MakeCheckBoxTonerSave(const CtrlTableArgs& a);
CCtrlBase* MakeComboBoxTonerSave(const CtrlTableArgs& a);
CCtrlBase* MakeListBoxGraphicsMode(const CtrlTableArgs& a);
CCtrlBase* MakeButtonDefaultColor(const CtrlTableArgs& a);
CCtrlBase* MakeListBoxImageType(const CtrlTableArgs& a);
CCtrlBase* MakeListBoxDualColorHue(const CtrlTableArgs& a);

}  // namespace Kwpf
