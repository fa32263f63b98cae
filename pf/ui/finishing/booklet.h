// The booklet creation dialog and its controls (also used, under their "D025" names, by the
// booklet finishing dialog): the units and centre-margin unit texts dim with the settings they
// depend on, choosing custom subsets or fold-and-staple brings the sheets per subset down to
// the device's maximum, and the centre margin width is shown in whole millimetres or tenths of
// an inch.
#pragma once
#include <new>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/ctlchoice.h"
#include "controls/ctlnumber.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"
#include "finishing/subsetlimit.h"

namespace Kwpf {

class IDataMgr;

// Whether the setting's current option is the value; false when it cannot be read.
bool IsFinishingSettingValue(IDataMgr* dataMgr, const char* feature, const char* value);

// The rule of the two radio groups: the change that would take the booklet over its subset
// limit, and the solution that brings "SheetsPerSubsets" down to the maximum.
class CCstHandler_SubsetLimit : public CCstHandler_Override {
public:
    CCstHandler_SubsetLimit(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    bool GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                           CWhyCstInfo& why) override;
    bool Resolve(ULONG_PTR context, DWORD context2, const std::string& feature, const std::string& value,
                 CFinalSolutionsInfo& solutions) override;

    // Whether setting the feature to the value takes the subsets over the maximum.
    virtual bool IsOverLimit(const std::string& feature, const std::string& value) = 0;
    // Sets the action kind (and triggers) of a change over the limit.
    virtual void MarkOverLimit(CWhyCstInfo& why) = 0;

protected:
    // Over the limit when the other two booklet conditions hold and the sheets per subset
    // exceed a known maximum.
    bool SubsetsExceedMaximum(const char* otherFeature, const char* otherValue);

    IDataMgr* m_dataMgr;
};

class CCstHandler_Divide : public CCstHandler_SubsetLimit {
public:
    using CCstHandler_SubsetLimit::CCstHandler_SubsetLimit;
    bool IsOverLimit(const std::string& feature, const std::string& value) override;
    // Silent, except on ZRN: a selection change that names the four settings behind it.
    void MarkOverLimit(CWhyCstInfo& why) override;
};

class CCstHandler_BookletFinishing : public CCstHandler_SubsetLimit {
public:
    using CCstHandler_SubsetLimit::CCstHandler_SubsetLimit;
    // Only on PostScript.
    bool IsOverLimit(const std::string& feature, const std::string& value) override;
    void MarkOverLimit(CWhyCstInfo& why) override;
};

// Dims (state 9) while "PageLayout" reads as something other than "Booklet".
class CCstHandler_BookletCreationUnits : public CCstHandler_Override {
public:
    CCstHandler_BookletCreationUnits(ICstHandler* base, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

protected:
    IDataMgr* m_dataMgr;
};

// Dims (state 9) while "CenterMargin" reads as "Off".
class CCstHandler_BookletCreationUnitsText : public CCstHandler_BookletCreationUnits {
public:
    using CCstHandler_BookletCreationUnits::CCstHandler_BookletCreationUnits;
    int GetFeatureState(const std::string& feature) override;
};

// Binds the control once, with a handler of the given class over the data manager's own.
template <class Handler>
class COwnedHandler {
public:
    COwnedHandler() = default;
    COwnedHandler(const COwnedHandler&) = delete;
    COwnedHandler& operator=(const COwnedHandler&) = delete;
    ~COwnedHandler() { delete m_handler; }
    // The control's new binding to its layout feature, checked through a new handler.
    bool Bind(CCtrlBase& control, IDataMgr* dataMgr) {
        if (!dataMgr) return false;
        auto* handler = new (std::nothrow) Handler(dataMgr->GetCstHandler(), dataMgr);
        if (!handler) return false;
        std::string feature;
        ReadLayout([&] { return dataMgr->GetFeature(control.GetName(), feature); });
        // The binding takes its feature at the control's next refresh, which loads its options.
        CDspInfo* info = CDspInfo::Create(dataMgr, feature, handler);
        if (!info) {
            delete handler;
            return false;
        }
        control.SetDspInfo(info);
        delete m_handler;
        m_handler = handler;
        return true;
    }

private:
    Handler* m_handler = nullptr;
};

class CRadioButtons_BookletCreationUnits : public CRadioButtons_Units {
public:
    using CRadioButtons_Units::CRadioButtons_Units;
    bool Initialize(CToolTip* toolTip) override;

private:
    COwnedHandler<CCstHandler_BookletCreationUnits> m_handler;
};

class CStaticText_BookletCreationUnits : public CStaticText_Units {
public:
    using CStaticText_Units::CStaticText_Units;
    bool Initialize(CToolTip* toolTip) override;

private:
    COwnedHandler<CCstHandler_BookletCreationUnitsText> m_handler;
};

class CRadioButtons_Divide : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;

private:
    COwnedHandler<CCstHandler_Divide> m_handler;
};

class CRadioButtons_BookletFinishing : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;

private:
    COwnedHandler<CCstHandler_BookletFinishing> m_handler;
};

// A whole number of sheets. Leaving it with more sheets than the maximum while booklet, custom
// subsets and fold-and-staple are chosen switches fold-and-staple and the folding type off,
// without a message. The number is bound as a number even where the setting lists its values.
class CEditBox_SheetsPerSubsets : public CEditBox_Value {
public:
    CEditBox_SheetsPerSubsets(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CEditBox_Value(uiInfo, dataMgr, dialog, name, 1) {}
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
};

// Stored in tenths of a millimetre; shown in whole millimetres, or in hundredths of an inch
// rounded to a tenth of an inch.
class CSpinEditBox_CenterMarginWidth : public CSpinEditBox_Decimal {
public:
    CSpinEditBox_CenterMarginWidth(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CSpinEditBox_Decimal(uiInfo, dataMgr, dialog, name, 0, 10, true) {}
    int DisplayToStored(int value) override;
    int StoredToDisplay(int value) override;
};

// The two centre-margin conversions for a unit kind (0 millimetres, 1 inches) and, shown from
// stored, whether the stored value lies strictly inside the setting's range.
int CenterMarginToDisplay(int stored, int units, bool inside);
int CenterMarginToStored(int shown, int units);

}  // namespace Kwpf
