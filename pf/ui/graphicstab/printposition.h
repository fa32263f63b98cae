// The print position's units and Defaults (the print position dialog and page, the graphics
// tab's Defaults): the units and their text are hidden while the print position is not adjusted.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"

namespace Kwpf {

struct CtrlTableArgs;

// Hidden (HIDE) while "PrintPosition" is "NotAdjust".
class CCstHandler_PrintPositionUnits : public CCstHandler_Override {
public:
    CCstHandler_PrintPositionUnits(ICstHandler* base, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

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

CCtrlBase* MakePrintPositionUnitsRadio(const CtrlTableArgs& args);
CCtrlBase* MakePrintPositionUnitsText(const CtrlTableArgs& args);
CCtrlBase* MakePrintPositionDefaultButton(const CtrlTableArgs& args);

}  // namespace Kwpf
