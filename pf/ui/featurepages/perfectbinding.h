// The perfect-binding controls: the paper-size and cut-method boxes whose cut-method changes
// silently put the shift and trim adjustments back to their defaults, and the cut-method picture
// with its automatic choice from the body and finishing sizes.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/ctlbitmap.h"
#include "controls/ctlcombo.h"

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

}  // namespace Kwpf

// The cut method's own box and picture carry no namespace.
class CComboBox_CutMethod : public Kwpf::CComboBox {
public:
    using Kwpf::CComboBox::CComboBox;
    ~CComboBox_CutMethod() override;
    bool Initialize(Kwpf::CToolTip* toolTip) override;

protected:
    std::unique_ptr<Kwpf::CCstHandler_CutMethod> m_handler;
};

namespace Kwpf {

// A paper size of perfect binding: the last one chosen becomes the centre paper size.
class CComboBox_PerfectBindingPaperSize : public ::CComboBox_CutMethod {
public:
    using ::CComboBox_CutMethod::CComboBox_CutMethod;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
};

class CBitmapCtrl_PerfectBinding : public CBitmapCtrl {
public:
    using CBitmapCtrl::CBitmapCtrl;
};

}  // namespace Kwpf

class CBitmapCtrl_CutMethod : public Kwpf::CBitmapCtrl_PerfectBinding {
public:
    using Kwpf::CBitmapCtrl_PerfectBinding::CBitmapCtrl_PerfectBinding;
    bool NeedsRedraw(int mask, bool valueChanged) override;
    int GetBitmapId() override;
    // The picture of a binding position (row) and cut method (column); 28469 outside the table.
    virtual int BitmapIdFor(int row, int column);
};

namespace Kwpf {

CCtrlBase* MakeComboBoxPerfectBindingPaperSize(const CtrlTableArgs& a);
CCtrlBase* MakeComboBoxCutMethod(const CtrlTableArgs& a);
CCtrlBase* MakeBitmapCutMethod(const CtrlTableArgs& a);

}  // namespace Kwpf
