// Creep of folded booklets (the creep settings dialog and the poster and booklet dialog's creep
// controls): the units, dimmed while creep is off, the paper type whose stored creep size the
// creep size takes, and the creep margin box.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctlnumber.h"

namespace Kwpf {

class CCtrlBase;
class IDataMgr;
struct CtrlTableArgs;

// Dimmed while "Creep" is "Off".
class CCstHandler_CreepSettingUnits : public CCstHandler_Override {
public:
    CCstHandler_CreepSettingUnits(ICstHandler* base, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

class CRadioButtons_CreepSettingUnits : public CRadioButtons_Units {
public:
    CRadioButtons_CreepSettingUnits(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CRadioButtons_Units(uiInfo, dataMgr, dialog, name, 3) {}
    bool Initialize(CToolTip* toolTip) override;

private:
    std::unique_ptr<ICstHandler> m_handler;
};

class CComboBox_CreepPaperType : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
    void UpdateDisplay() override;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
    // "CreepSize" takes the stored size of the paper type chosen.
    virtual void ApplyCreepSize();

private:
    int m_normalSize = 0;
    int m_thickSize = 0;
    bool m_normalRead = false;
    bool m_thickRead = false;
};

CCtrlBase* MakeCreepUnitsRadio(const CtrlTableArgs& args);
CCtrlBase* MakeCreepPaperTypeCombo(const CtrlTableArgs& args);
CCtrlBase* MakeCreepMarginSpin(const CtrlTableArgs& args);

}  // namespace Kwpf

// The creep margin box: its displayed limits are rounded away from zero to what it can show.
class CSpinEditBox_CreepMarginSize : public Kwpf::CSpinEditBox_Decimal {
public:
    CSpinEditBox_CreepMarginSize(Kwpf::CSystemUIInfo* uiInfo, Kwpf::IDataMgr* dataMgr, HWND dialog,
                                 const std::string& name)
        : Kwpf::CSpinEditBox_Decimal(uiInfo, dataMgr, dialog, name, 0, 10, true) {}
    void GetDisplayRange(int& max, int& min) override;
    virtual int RoundRangeLimit(int limit);
};
