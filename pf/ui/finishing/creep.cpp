// Creep settings of folded booklets.
#include "finishing/creep.h"

#include <new>

#include "model/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/ownhandler.h"
#include "controls/settingvalue.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

constexpr int kDimOut = CAK_DIMOUT;

}  // namespace

// The wrapped handler is asked first, so that its own rules keep their effects.
int CCstHandler_CreepSettingUnits::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    // Dimming replaces whatever state the wrapped handler gave; in other cases that state passes
    // through unchanged.
    return IsSettingValue(m_dataMgr, "Creep", "Off") ? kDimOut : state;
}

bool CRadioButtons_CreepSettingUnits::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CRadioButtons_Units::Initialize(toolTip)) return false;
    InstallOwnHandler<CCstHandler_CreepSettingUnits>(this, m_dataMgr, ReadLayoutFeature(), m_handler);
    return true;
}

bool CComboBox_CreepPaperType::Initialize(CToolTip* toolTip) {
    if (m_dataMgr) {
        // Both sizes are read before the base class starts and then kept, so later changes to
        // these two settings have no effect here until the next Initialize. The flags tell a size
        // that was read as 0, which is applied, from one that could not be read.
        m_normalRead = m_dataMgr->GetOptionInt("NormalPaperCreepSize", m_normalSize) == S_OK;
        m_thickRead = m_dataMgr->GetOptionInt("ThickPaperCreepSize", m_thickSize) == S_OK;
    }
    return CComboBox::Initialize(toolTip);
}

void CComboBox_CreepPaperType::ApplyCreepSize() {
    // A paper type other than "Normal" or "Thick", or one whose size was not read, leaves
    // "CreepSize" as it is.
    if (!m_dspInfo || !m_dataMgr) return;
    const std::string type = m_dspInfo->GetOptionName(m_dspInfo->GetCurrentIndex());
    if (type == "Normal" && m_normalRead) {
        m_dataMgr->SetOptionInt("CreepSize", m_normalSize);
    } else if (type == "Thick" && m_thickRead) {
        m_dataMgr->SetOptionInt("CreepSize", m_thickSize);
    }
}

void CComboBox_CreepPaperType::UpdateDisplay() {
    // A refresh also writes the setting: while "Normal" or "Thick" is chosen, a "CreepSize" set
    // elsewhere is replaced by the size kept for that type.
    ApplyCreepSize();
    ApplyDisplayState(nullptr);
}

LRESULT CComboBox_CreepPaperType::OnSelEndOk(CMsgInfo& msg) {
    // The base class goes first, so that ApplyCreepSize looks up the index after the new selection
    // has been handled.
    const LRESULT result = CComboBox::OnSelEndOk(msg);
    ApplyCreepSize();
    return result;
}

CCtrlBase* MakeCreepUnitsRadio(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_CreepSettingUnits(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeCreepPaperTypeCombo(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_CreepPaperType(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeCreepMarginSpin(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_CreepMarginSize(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf

// Note the order of the parameters, maximum before minimum. Without a binding both become 0.
void CSpinEditBox_CreepMarginSize::GetDisplayRange(int& max, int& min) {
    if (!m_dspInfo) {
        max = min = 0;
        return;
    }
    max = RoundRangeLimit(StoredToDisplay(m_dspInfo->GetMaxValue()));
    min = RoundRangeLimit(StoredToDisplay(m_dspInfo->GetMinValue()));
}

int CSpinEditBox_CreepMarginSize::RoundRangeLimit(int limit) {
    const int scale = GetEffectiveScale();
    const int decimals = GetDecimalPlaces();
    int digits = 0;  // log10 of the scale
    for (int s = scale; s >= 10; s /= 10) ++digits;
    // The box shows as many decimals as the scale holds, so no digit is hidden and the limit stays
    // exact.
    if (decimals >= digits) return limit;
    // The step is half of the last place shown. For a scale of 100 and one decimal it is 5, so 123
    // becomes 128 and -123 becomes -128; for a scale of 1000 and one decimal it is 50. A limit of
    // 0 is not moved.
    int step = 5;
    for (int i = 0; i < digits - decimals - 1; ++i) step *= 10;
    if (limit >= 1) return limit + step;
    if (limit < 0) return limit - step;
    return limit;
}
