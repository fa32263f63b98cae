// Creep settings of folded booklets, the fax tool button that opens the fax library's phone
// book, and the output tray text that lets the output-bin rule choose the tray.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctlnumber.h"

namespace Kwpf {

class CDFaxHandlerProxy;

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

class CButton_FaxExeTool : public CButton_DOT {
public:
    CButton_FaxExeTool(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       const std::string& dialogName);
    ~CButton_FaxExeTool() override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    CDFaxHandlerProxy* m_proxy = nullptr;
};

class CStaticText_OutputBin : public CStaticTextDescription {
public:
    using CStaticTextDescription::CStaticTextDescription;
    bool Initialize(CToolTip* toolTip) override;
    bool Refresh(CMsgInfo& msg) override;

private:
    std::unique_ptr<CCstHandler_OutputBin> m_handler;
};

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
