// The perfect-binding controls: the paper-size and cut-method boxes whose cut-method changes
// silently put the shift and trim adjustments back to their defaults, and the cut-method picture
// with its automatic choice from the body and finishing sizes.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "constraints/cstmessage.h"
#include "controls/ctlbitmap.h"
#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctlnumber.h"

namespace Kwpf {

struct CtrlTableArgs;
class IDataMgr;

// The adjustments a cut-method change resets, in order.
extern const char* const kPerfectBindingAdjustments[16];

class CCstHandler_CutMethod : public CCstHandler_Override {
public:
    CCstHandler_CutMethod(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    bool GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                             CWhyCstInfo& why, bool clearPending) override;
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;

private:
    bool IsCutMethodChange(const std::string& feature, const std::string& value);
    IDataMgr* m_dataMgr;
};

// The cut-method box and the paper-size boxes of perfect binding share one initialisation: the
// ordinary one, then the box's feature bound again through a cut-method handler that the box
// keeps (in handler) and deletes after its binding. Answers the ordinary initialisation's result.
bool InitializeWithCutMethodHandler(CComboBox& box, IDataMgr* dataMgr, const std::string& feature,
                                    std::unique_ptr<CCstHandler_CutMethod>& handler, CToolTip* toolTip);

}  // namespace Kwpf

// The cut method's own box and picture carry no namespace.
class CComboBox_CutMethod : public Kwpf::CComboBox {
public:
    using Kwpf::CComboBox::CComboBox;
    ~CComboBox_CutMethod() override;
    bool Initialize(Kwpf::CToolTip* toolTip) override;

private:
    std::unique_ptr<Kwpf::CCstHandler_CutMethod> m_handler;
};

namespace Kwpf {

// A paper size of perfect binding: the last one chosen becomes the centre paper size.
class CComboBox_PerfectBindingPaperSize : public CComboBox {
public:
    using CComboBox::CComboBox;
    ~CComboBox_PerfectBindingPaperSize() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;

private:
    std::unique_ptr<CCstHandler_CutMethod> m_handler;
};

// The pictures of perfect binding; only its derived pictures are made.
class CBitmapCtrl_PerfectBinding : public CBitmapCtrl {
protected:
    CBitmapCtrl_PerfectBinding(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CBitmapCtrl(uiInfo, dataMgr, dialog, name) {}
};

}  // namespace Kwpf

class CBitmapCtrl_CutMethod : public Kwpf::CBitmapCtrl_PerfectBinding {
public:
    CBitmapCtrl_CutMethod(Kwpf::CSystemUIInfo* uiInfo, Kwpf::IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : Kwpf::CBitmapCtrl_PerfectBinding(uiInfo, dataMgr, dialog, name) {}
    bool NeedsRedraw(int mask, bool valueChanged) override;
    int GetBitmapId() override;
    // The picture of a binding position (row) and cut method (column); 28469 outside the table.
    virtual int BitmapIdFor(int row, int column);
};

namespace Kwpf {

// Enabling perfect binding: when the only reasons against it are the ZRN PDL, no duplex and the
// duplex option, the question with its do-not-show-again box (message 118) is asked.
class CCstHandler_EnablePerfectBinding : public CCstHandler_Override {
public:
    explicit CCstHandler_EnablePerfectBinding(ICstHandler* base) : CCstHandler_Override(base) {}
    bool GetWhyConstrainedEx(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                             CWhyCstInfo& why, bool clearPending) override;
};

class CCstMessageCreator_EnablePerfectBinding : public CCstMessageCreator {
public:
    using CCstMessageCreator::CCstMessageCreator;
    CCstMessage* CreateByType(int kind, const std::string& name) override;
};

class CCheckBox_PerfectBinding : public CCheckBox {
public:
    using CCheckBox::CCheckBox;
    ~CCheckBox_PerfectBinding() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    std::unique_ptr<CCstHandler_EnablePerfectBinding> m_handler;
};

// The shift and trim boxes: millimetres or inches as "PerfectBindingUnits" says, never points.
class CSpinEditBox_PerfectBinding : public CSpinEditBox_Decimal {
public:
    CSpinEditBox_PerfectBinding(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CSpinEditBox_Decimal(uiInfo, dataMgr, dialog, name, 1, 10, true) {}
    int GetUnits() override;
};

// The finishing length and width: a size chosen from the list shows its own dimensions; a typed
// or stepped value makes the finishing size a specified one.
class CSpinEditBox_FinishingSize : public CSpinEditBox_PerfectBinding {
public:
    using CSpinEditBox_PerfectBinding::CSpinEditBox_PerfectBinding;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    LRESULT OnDeltaPos(CMsgInfo& msg) override;

    void MarkSizeSpecified();

protected:
    // 0 the width ("PaperDimension"'s first value), 1 the length.
    virtual int DimensionIndex() = 0;
};

class CSpinEditBox_FinishingSizeLength : public CSpinEditBox_FinishingSize {
public:
    using CSpinEditBox_FinishingSize::CSpinEditBox_FinishingSize;

protected:
    int DimensionIndex() override { return 1; }
};

class CSpinEditBox_FinishingSizeWidth : public CSpinEditBox_FinishingSize {
public:
    using CSpinEditBox_FinishingSize::CSpinEditBox_FinishingSize;

protected:
    int DimensionIndex() override { return 0; }
};

CCtrlBase* MakeCheckBoxPerfectBinding(const CtrlTableArgs& a);
CCtrlBase* MakeSpinEditBoxPerfectBinding(const CtrlTableArgs& a);
CCtrlBase* MakeSpinEditBoxFinishingSizeLength(const CtrlTableArgs& a);
CCtrlBase* MakeSpinEditBoxFinishingSizeWidth(const CtrlTableArgs& a);
CCtrlBase* MakeComboBoxPerfectBindingPaperSize(const CtrlTableArgs& a);
CCtrlBase* MakeComboBoxCutMethod(const CtrlTableArgs& a);
CCtrlBase* MakeBitmapCutMethod(const CtrlTableArgs& a);

}  // namespace Kwpf
