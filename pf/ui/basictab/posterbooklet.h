// The poster check as a constraint handler that controls install (the poster and booklet dialog,
// the Basic tab's paper-size, poster-mode and booklet controls): after a change that can alter
// a poster it tests whether the page, enlarged by the application zoom, still fits the chosen
// grid of sheets and warns when it is too large or the grid larger than needed. With it the
// particular controls of the poster and booklet dialog and the booklet finishing units.
#pragma once
#include <windows.h>

#include <string>

#include "constraints/cstaction.h"
#include "constraints/cstdecorator.h"
#include "controls/ctlchoice.h"
#include "controls/ctlnumber.h"
#include "controls/ctrtables.h"
#include "dialogs/dspdlg.h"

namespace Kwpf {

class IDataMgr;

class CCstHandler_Poster : public CCstHandler_Override {
public:
    CCstHandler_Poster(ICstHandler* base, IDataMgr* dataMgr, HWND window)
        : CCstHandler_Override(base), m_dataMgr(dataMgr), m_window(window) {}
    CConstraintAction* CreateAction(const std::string& feature, const std::string& value, CWhyCstInfo& why) override;
    // Runs the poster check for the change, showing its warnings; false only when a setting
    // cannot be read.
    virtual bool CheckPoster(const std::string& feature, const std::string& option);

private:
    IDataMgr* m_dataMgr;
    HWND m_window;
};

class CConstraintAction_Poster : public CConstraintAction_SelectionChange {
public:
    using CConstraintAction_SelectionChange::CConstraintAction_SelectionChange;
    bool Execute(const std::string& feature, const std::string& value, IDeviceModelMgr* manager, CWhyCstInfo& why,
                 ICstHandler* handler, CCstMessageCreator* creator) override;
};

// Runs the poster check of a typed or opened value (the zoom field, the custom size, the opening
// of the document properties) with its warnings.
void RunPosterCheck(IDataMgr* dataMgr, HWND parent, const std::string& feature, const std::string& option);

// The units of the booklet dialogs are dimmed while no booklet is chosen, the centre margin's
// unit text while there is no centre margin.
class CCstHandler_BookletFinishingUnits : public CCstHandler_Override {
public:
    CCstHandler_BookletFinishingUnits(ICstHandler* base, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

class CCstHandler_BookletFinishingUnitsText : public CCstHandler_Override {
public:
    CCstHandler_BookletFinishingUnitsText(ICstHandler* base, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

class CRadioButtons_PageLayoutZRN : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
    ~CRadioButtons_PageLayoutZRN() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_Poster* m_handler = nullptr;
};

class CSpinEditBox_SheetsPerSubsets : public CSpinEditBox {
public:
    using CSpinEditBox::CSpinEditBox;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    const std::u16string& GetTitleText() override;
};

class CStaticText_CenterMarginInfo : public CStaticText {
public:
    using CStaticText::CStaticText;
    bool Refresh(CMsgInfo& msg) override;
};

class CRadioButtons_BookletFinishingUnits : public CRadioButtons_Units {
public:
    using CRadioButtons_Units::CRadioButtons_Units;
    ~CRadioButtons_BookletFinishingUnits() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_BookletFinishingUnits* m_handler = nullptr;
};

class CStaticText_BookletFinishingUnits : public CStaticText_Units {
public:
    using CStaticText_Units::CStaticText_Units;
    ~CStaticText_BookletFinishingUnits() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_BookletFinishingUnitsText* m_handler = nullptr;
};

CCtrlBase* MakeRadioButtonsPageLayoutZRN(const CtrlTableArgs& args);
CCtrlBase* MakeSpinEditBoxSheetsPerSubsets(const CtrlTableArgs& args);
CCtrlBase* MakeStaticTextCenterMarginInfo(const CtrlTableArgs& args);
CCtrlBase* MakeRadioButtonsBookletFinishingUnits(const CtrlTableArgs& args);
CCtrlBase* MakeStaticTextBookletFinishingUnits(const CtrlTableArgs& args);

// The poster and booklet dialog marks itself open from its initialisation on, so that the rules
// of the description know it is shown.
class CDlgPosterBooklet : public CDspDlgWithOpenMarker {
public:
    CDlgPosterBooklet(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
        : CDspDlgWithOpenMarker(uiInfo, dataMgr, name, mayChange, "IsOpenPosterBookletDialog") {}
    LRESULT OnInitDialog(CMsgInfo& msg) override;
};

}  // namespace Kwpf
