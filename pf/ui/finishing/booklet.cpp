// The booklet creation dialog's controls and their constraint handlers.
#include "finishing/booklet.h"

#include <cstdlib>
#include <new>
#include <string>

#include "model/cstresult.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

// A null data manager gives false as well, so callers need no check of their own.
bool IsFinishingSettingValue(IDataMgr* dataMgr, const char* feature, const char* value) {
    std::string current;
    return dataMgr && dataMgr->GetOptionString(feature, current) == S_OK && current == value;
}

// ---------------------------------------------------------------------------------------------
// Subset limit

bool CCstHandler_SubsetLimit::SubsetsExceedMaximum(const char* otherFeature, const char* otherValue) {
    // The other radio group's setting is passed in because it is read from the stored options,
    // while the caller's own new value is still only proposed and is tested in IsOverLimit.
    if (!IsFinishingSettingValue(m_dataMgr, "PageLayout", "Booklet")) return false;
    if (!IsFinishingSettingValue(m_dataMgr, otherFeature, otherValue)) return false;
    // An unreadable or zero maximum sets no limit: nothing is switched off and the subsets are
    // never brought down to 0.
    const int maximum = GetMaxBookletNumber(m_dataMgr);
    if (maximum <= 0) return false;
    int sheets = 0;
    if (m_dataMgr->GetOptionInt("SheetsPerSubsets", sheets) != S_OK) return false;
    // Reaching the maximum is allowed: with a maximum of 15, 15 sheets pass and 16 are over.
    return maximum < sheets;
}

bool CCstHandler_SubsetLimit::GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                const std::string& value, CWhyCstInfo& why) {
    // The shared frame for both radio groups: the wrapped handler answers first, then the derived
    // class decides through IsOverLimit and MarkOverLimit. A false answer from the wrapped handler
    // ends the check, even when the limit is exceeded.
    if (!CCstHandler_Override::GetWhyConstrained(context, context2, feature, value, why)) return false;
    if (IsOverLimit(feature, value)) MarkOverLimit(why);
    return true;
}

bool CCstHandler_SubsetLimit::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature,
                                      const std::string& value, CFinalSolutionsInfo& solutions) {
    if (!CCstHandler_Override::Resolve(context, context2, feature, value, solutions)) return false;
    if (IsOverLimit(feature, value)) {
        // The maximum is above 0 here, because SubsetsExceedMaximum returns false otherwise. With
        // a maximum of 15 and 20 sheets stored, the solution sets "15".
        solutions.AddSolution("SheetsPerSubsets", std::to_string(GetMaxBookletNumber(m_dataMgr)));
    }
    return true;
}

// The counterpart of the check in CCstHandler_BookletFinishing: whichever of the two settings is
// chosen last meets the limit, since each tests the stored value of the other.
bool CCstHandler_Divide::IsOverLimit(const std::string& feature, const std::string& value) {
    return feature == "Divide" && value == "CustomSubsets" &&
           SubsetsExceedMaximum("BookletFinishing", "FoldAndStaple");
}

void CCstHandler_Divide::MarkOverLimit(CWhyCstInfo& why) {
    if (!IsFinishingSettingValue(m_dataMgr, "PDLKind", "ZRN")) {
        why.SetActionKind(CAK_SILENTCHANGE);
        return;
    }
    why.SetActionKind(CAK_SELECTIONCHANGE);
    std::string sheets;
    m_dataMgr->GetOptionString("SheetsPerSubsets", sheets);
    // The sheet count is read because it varies. The other three values can be written out, since
    // IsOverLimit has just confirmed them, "Divide" being the value now proposed.
    why.AddTrigger("SheetsPerSubsets", sheets, CAK_NORMAL);
    why.AddTrigger("PageLayout", "Booklet", CAK_NORMAL);
    why.AddTrigger("Divide", "CustomSubsets", CAK_NORMAL);
    why.AddTrigger("BookletFinishing", "FoldAndStaple", CAK_NORMAL);
}

bool CCstHandler_BookletFinishing::IsOverLimit(const std::string& feature, const std::string& value) {
    // The "PDLKind" test comes before the subset check, so on other kinds the limit does not apply
    // from this side, although CCstHandler_Divide still enforces it.
    return feature == "BookletFinishing" && value == "FoldAndStaple" &&
           IsFinishingSettingValue(m_dataMgr, "PDLKind", "PS") && SubsetsExceedMaximum("Divide", "CustomSubsets");
}

void CCstHandler_BookletFinishing::MarkOverLimit(CWhyCstInfo& why) { why.SetActionKind(CAK_SILENTCHANGE); }

// ---------------------------------------------------------------------------------------------
// Unit dimming

namespace {

// Readable and different from the value.
bool ReadsOtherThan(IDataMgr* dataMgr, const char* feature, const char* value) {
    // This is not the opposite of IsFinishingSettingValue: for an unreadable setting both return
    // false, so missing data does not dim the units.
    std::string current;
    return dataMgr && dataMgr->GetOptionString(feature, current) == S_OK && current != value;
}

}  // namespace

int CCstHandler_BookletCreationUnits::GetFeatureState(const std::string& feature) {
    // The page layout rule comes first, and when it dims the control the wrapped handler is not
    // asked at all.
    if (ReadsOtherThan(m_dataMgr, "PageLayout", "Booklet")) return CAK_DIMOUT;
    return CCstHandler_Override::GetFeatureState(feature);
}

int CCstHandler_BookletCreationUnitsText::GetFeatureState(const std::string& feature) {
    if (IsFinishingSettingValue(m_dataMgr, "CenterMargin", "Off")) return CAK_DIMOUT;
    // Goes straight to CCstHandler_Override, past the direct base class, so the "PageLayout" rule
    // of the unit buttons does not apply to this text.
    return CCstHandler_Override::GetFeatureState(feature);
}

// ---------------------------------------------------------------------------------------------
// Controls


bool CRadioButtons_BookletCreationUnits::Initialize(CToolTip* toolTip) {
    // A second call must not bind again, as that would replace the binding and handler already in
    // use. The other controls below start with the same test.
    if (IsBound()) return true;
    if (!CRadioButtons_Units::Initialize(toolTip)) return false;
    m_handler.Bind(*this, m_dataMgr);
    return true;
}

bool CStaticText_BookletCreationUnits::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    // Calls CCtrlBase directly, so any set-up in the classes between is bypassed.
    if (!CCtrlBase::Initialize(toolTip)) return false;
    m_handler.Bind(*this, m_dataMgr);
    return true;
}

bool CRadioButtons_Divide::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CRadioButtons::Initialize(toolTip)) return false;
    m_handler.Bind(*this, m_dataMgr);
    return true;
}

bool CRadioButtons_BookletFinishing::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CRadioButtons::Initialize(toolTip)) return false;
    m_handler.Bind(*this, m_dataMgr);
    return true;
}

bool CEditBox_SheetsPerSubsets::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    // The binding is built here instead of by the base class's Initialize, which is not called;
    // FinishInitialize then completes the set-up. If memory runs out, the function leaves before
    // anything is bound.
    auto* info = new (std::nothrow) CDspInfo_Value(m_dataMgr, nullptr);
    if (!info) return false;
    SetDspInfo(info);
    return FinishInitialize(toolTip);
}

LRESULT CEditBox_SheetsPerSubsets::OnKillFocus(CMsgInfo& msg) {
    // The base class must handle the loss of focus first, so that the check below works with the
    // settings as that handling leaves them. Its result is kept and returned unchanged.
    const LRESULT result = CEditBox_Value::OnKillFocus(msg);
    // An unreadable or zero maximum sets no limit: nothing is switched off.
    if (GetMaxBookletNumber(m_dataMgr) > 0 && IsSheetsPerSubsetsOverMax(m_dataMgr)) {
        m_dataMgr->SetOptionString("BookletFinishing", "Off");
        m_dataMgr->SetOptionString("FoldingType", "Off");
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Centre margin width

int CenterMarginToDisplay(int stored, int units, bool inside) {
    // Millimetres need no conversion here, as the stored tenths are passed on as they are. The
    // inch branch works on the absolute value, so its result is not negative.
    if (units != kUnitsInch) return stored;
    // Thousandths of a millimetre, then hundred-thousandths of an inch.
    const long long micro = std::llabs(static_cast<long long>(stored)) * 100;
    // A stored 100, which is 10 mm, gives 10000 thousandths of a millimetre and 39370
    // hundred-thousandths of an inch. The 64-bit type is needed because the product soon exceeds
    // an int.
    long long inch = micro * 1000000 / 254000;
    // Rounded to a tenth of an inch when the value lies inside the range.
    if (inside) inch += 5000;
    const long long shown = 10 * ((10 * inch) / 100000);
    return static_cast<int>(shown > 0x7FFFFFFF ? 0x7FFFFFFF : shown);
}

int CenterMarginToStored(int shown, int units) {
    if (units != kUnitsInch) return shown;
    // Hundredths of an inch become hundred-thousandths. A shown 40 gives 40000, then 10160
    // thousandths of a millimetre, 10660 after the rounding term, and finally a stored 100.
    const long long inch = std::llabs(static_cast<long long>(shown)) * 100000 / 100;
    long long micro = inch * 254000 / 1000000;
    micro += 500;  // to the nearest whole millimetre
    // The division drops the fraction of a millimetre before the result returns to tenths, so
    // widths entered in inches are stored as whole millimetres.
    const long long stored = (micro / 1000) * 10;
    return static_cast<int>(stored > 0x7FFFFFFF ? 0x7FFFFFFF : stored);
}

int CSpinEditBox_CenterMarginWidth::StoredToDisplay(int value) {
    bool inside = false;
    // Both comparisons are strict, so the minimum and maximum themselves are cut rather than
    // rounded. Without a binding the range is unknown and the value is treated the same way.
    if (m_dspInfo) inside = value > m_dspInfo->GetMinValue() && value < m_dspInfo->GetMaxValue();
    return CenterMarginToDisplay(value, GetUnits(), inside);
}

int CSpinEditBox_CenterMarginWidth::DisplayToStored(int value) { return CenterMarginToStored(value, GetUnits()); }

}  // namespace Kwpf
