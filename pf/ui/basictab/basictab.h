// The Basic tab's controls with behaviour of their own: the application zoom, the job type with
// its setup button and sample print's need of two copies, the copies boxes, the booklet list and
// click icon with the options the booklet rules leave, the dual-colour hue list; and the
// edge-erase page, which the rules need to know open.
#pragma once
#include <windows.h>

#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctlicon.h"
#include "controls/ctlnumber.h"
#include "controls/ctrtables.h"
#include "dialogs/dsptab.h"

namespace Kwpf {

class CCheckBox_ApplicationZoom : public CCheckBox {
public:
    using CCheckBox::CCheckBox;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CEditBox_ApplicationZoom : public CEditBox_Value {
public:
    CEditBox_ApplicationZoom(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CEditBox_Value(uiInfo, dataMgr, dialog, name, 1) {}
    void ApplyChanges(int mask, bool valueChanged) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    bool CheckValueText(std::u16string& text) override;
};

class CComboBox_JobType : public CComboBox {
public:
    using CComboBox::CComboBox;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
};

class CButton_JobType : public CButton_DOT {
public:
    using CButton_DOT::CButton_DOT;
    void OpenActionDialog(const std::string& dialogName) override;
};

// Sample print needs at least two copies: the spin step, the typed text and the job type refuse
// one copy with it.
class CSpinEditBox_Copies : public CSpinEditBox {
public:
    using CSpinEditBox::CSpinEditBox;
    bool Initialize(CToolTip* toolTip) override;
    bool IsFeatureSupported() override;
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    bool CheckValueText(std::u16string& text) override;
    void ShowInvalidInputMessage() override;

protected:
    bool m_refusedForSamplePrint = false;
};

class CSpinEditBox_Copies_Gen2 : public CSpinEditBox_Copies {
public:
    using CSpinEditBox_Copies::CSpinEditBox_Copies;
    bool Initialize(CToolTip* toolTip) override;
};

// Hides the booklet options that the page layout or the booklet finishing rules leave no room
// for.
class CCstHandler_Booklet : public CCstHandler_Override {
public:
    CCstHandler_Booklet(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    bool GetConstrainedOptions(ULONG_PTR context, DWORD context2, const std::string& feature,
                               CCstOptionsInfo& options) override;

private:
    [[maybe_unused]] IDataMgr* m_dataMgr;
};

class CComboBox_Booklet : public CIconicComboBox {
public:
    using CIconicComboBox::CIconicComboBox;
    ~CComboBox_Booklet() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_Booklet* m_handler = nullptr;
};

class CClickIconCtrl_Booklet : public CClickIconCtrl {
public:
    using CClickIconCtrl::CClickIconCtrl;
    ~CClickIconCtrl_Booklet() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_Booklet* m_handler = nullptr;
};

class CIconicComboBox_DualColorHue : public CIconicComboBox {
public:
    using CIconicComboBox::CIconicComboBox;
    void DrawItemIcon(DRAWITEMSTRUCT* item) override;
    void IndentItemRect(DRAWITEMSTRUCT* item) override;
};

CCtrlBase* MakeCheckBoxApplicationZoom(const CtrlTableArgs& args);
CCtrlBase* MakeEditBoxApplicationZoom(const CtrlTableArgs& args);
CCtrlBase* MakeComboBoxJobType(const CtrlTableArgs& args);
CCtrlBase* MakeButtonJobType(const CtrlTableArgs& args);
CCtrlBase* MakeSpinEditBoxCopies(const CtrlTableArgs& args);
CCtrlBase* MakeSpinEditBoxCopiesGen2(const CtrlTableArgs& args);
CCtrlBase* MakeComboBoxBooklet(const CtrlTableArgs& args);
CCtrlBase* MakeClickIconCtrlBooklet(const CtrlTableArgs& args);
CCtrlBase* MakeIconicComboBoxDualColorHue(const CtrlTableArgs& args);

// The edge-erase page: "IsOpenEdgeErasePropPage" is "True" exactly while it is the active page,
// so that the rules know it is open.
class CPropPageEdgeErase : public CDspPropPage {
public:
    using CDspPropPage::CDspPropPage;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

}  // namespace Kwpf
