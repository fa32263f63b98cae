// The print position's units and Defaults.
#include "graphicstab/printposition.h"

#include <new>

#include "model/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/ownhandler.h"
#include "controls/settingvalue.h"
#include "dialogs/uicommands.h"

namespace Kwpf {

namespace {

constexpr int kHide = CAK_HIDE;

}  // namespace

// The wrapped handler is asked first, so that its own rules keep their effects.
int CCstHandler_PrintPositionUnits::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    // Hiding overrides whatever the wrapped handler answered; for other print positions its answer
    // passes through unchanged.
    return IsSettingValue(m_dataMgr, "PrintPosition", "NotAdjust") ? kHide : state;
}

bool CRadioButtons_PrintPositionUnits::Initialize(CToolTip* toolTip) {
    // A repeated call must not install the handler twice, so a bound control returns at once.
    if (IsBound()) return true;
    if (!CRadioButtons_Units::Initialize(toolTip)) return false;
    // Comes after the base class has set the control up, and is left out when that fails.
    // m_handler is a member, so the handler lives as long as the control.
    InstallOwnHandler<CCstHandler_PrintPositionUnits>(this, m_dataMgr, ReadLayoutFeature(), m_handler);
    return true;
}

bool CStaticText_PrintPositionUnits::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CStaticText_Units::Initialize(toolTip)) return false;
    // The text gets its own handler with the same rule as the radio buttons, so both disappear
    // together.
    InstallOwnHandler<CCstHandler_PrintPositionUnits>(this, m_dataMgr, ReadLayoutFeature(), m_handler);
    return true;
}

LONG_PTR CButton_PrintPosition_Default::RestoreDefaults() {
    // The command is a temporary that lives for this one call, and its result is handed back as
    // the button's.
    return CUICmd_Default_PrintPosition(m_dataMgr, SheetKind(), m_dialogName).Execute();
}

CCtrlBase* MakePrintPositionUnitsRadio(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_PrintPositionUnits(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakePrintPositionUnitsText(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_PrintPositionUnits(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}
CCtrlBase* MakePrintPositionDefaultButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_PrintPosition_Default(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

}  // namespace Kwpf
