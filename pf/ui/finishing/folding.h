// The folding dialog's folding types with their group titles, and the transparency separators
// dialog's Defaults button. A bi-fold with staple over the booklet's subset limit brings the
// sheets per subset down to the maximum; a group title is dimmed exactly when both folding types
// of its group are.
#pragma once
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "finishing/booklet.h"

namespace Kwpf {

class CCstHandler_FoldingType : public CCstHandler_Override {
public:
    CCstHandler_FoldingType(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    bool GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                           CWhyCstInfo& why) override;
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;
    // The four group titles: 9 when both folding types of the group are dimmed, else 0; any
    // other feature: the wrapped handler's state.
    int GetFeatureState(const std::string& feature) override;

    // Whether setting the feature to the value takes the booklet's subsets over the maximum.
    bool IsOverLimit(const std::string& feature, const std::string& value);

private:
    IDataMgr* m_dataMgr;
};

class CRadioButtons_FoldingType : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;

private:
    COwnedHandler<CCstHandler_FoldingType> m_handler;
};

class CStaticTextTitle_FoldingType : public CStaticTextTitle {
public:
    using CStaticTextTitle::CStaticTextTitle;
    bool Initialize(CToolTip* toolTip) override;

private:
    COwnedHandler<CCstHandler_FoldingType> m_handler;
};

// Restores the defaults of the dialog's settings, except the advanced paper selection.
class CButton_TransparencySeparators_Default : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
};

}  // namespace Kwpf
