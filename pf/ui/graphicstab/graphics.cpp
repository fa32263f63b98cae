/*
 * Turns the print-position settings into summary text, ties the zoom box's validation to the
 * display shown and passes a control's state on to its labels. The summary's Refresh reads the
 * settings, converts the stored tenths of a millimetre with ToDisplayUnits and has
 * FormatShiftValue write the result. Both ask IsInchUnits, so the scale and the number of decimals
 * change together. The small setting helpers report a missing data manager and an unreadable
 * setting alike as failure.
 */
#include "graphicstab/graphics.h"

#include <win/metrics.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/strutil.h"
#include "model/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

std::u16string Widen(const std::string& text) { return Utf8ToWString(text); }

bool ReadSetting(IDataMgr* dataMgr, const char* feature, std::string& value) {
    return dataMgr && dataMgr->GetOptionString(feature, value) == S_OK;
}

// A setting that cannot be read equals no value, so the caller takes the same path as for a
// different one.
bool IsSetting(IDataMgr* dataMgr, const char* feature, const char* value) {
    std::string current;
    return ReadSetting(dataMgr, feature, current) && current == value;
}

bool ReadInt(IDataMgr* dataMgr, const char* feature, int& value) {
    return dataMgr && dataMgr->GetOptionInt(feature, value) == S_OK;
}

// The dialog item of a layout item, from its "Resource" attribute; null when the layout has none.
HWND LayoutItemWindow(IDataMgr* dataMgr, HWND dialog, const std::string& name) {
    std::u16string library;
    DWORD number = 0;
    if (!ReadLayout([&] { return dataMgr->GetResource(name, "Resource", library, number); })) return nullptr;
    return GetDlgItem(dialog, static_cast<int>(number));
}

// Shows the label item in the state given when the layout binds it to the title feature.
void ShowLabel(CCtrlBase* control, IDataMgr* dataMgr, HWND dialog, const char* label, const char* titleFeature,
               int state) {
    std::string feature;
    // The toner-saving check box and combo box both name the same label item but different title
    // features. This test lets only the control whose title the layout binds set the label's
    // state; without it the two would overwrite each other.
    if (!ReadLayout([&] { return dataMgr->GetFeature(label, feature); }) || feature != titleFeature) return;
    if (HWND window = LayoutItemWindow(dataMgr, dialog, label)) control->ShowByState(state, window);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Print-position summary

bool CEditBox_ImageShiftSummary::Refresh(CMsgInfo&) {
    CheckChanges();
    ReloadContent();
    std::u16string text;
    std::string specify;
    // When the setting cannot be read its line is left out, and the shifts below may then be the
    // whole text.
    if (ReadSetting(m_dataMgr, "SpecifyPrintPosition", specify)) {
        std::u16string title;
        std::u16string option;
        m_dataMgr->GetFeatureDisplayNameW("PrintPositionTitle", title);
        m_dataMgr->GetOptionDisplayNameW("SpecifyPrintPosition", specify, option);
        // The line ends in CR LF because a Windows edit control does not break at a bare LF.
        text += StripAccelerators(title) + u": " + option + u"\r\n";
    }
    if (IsSetting(m_dataMgr, "PrintPosition", "Adjust")) {
        std::u16string title;
        m_dataMgr->GetFeatureDisplayNameW("AdjustPrintPosition", title);
        const std::u16string unit = IsInchUnits() ? u"\"" : u"mm";
        int x = 0;
        int y = 0;
        ReadInt(m_dataMgr, "LeftRightShift", x);
        ReadInt(m_dataMgr, "UpDownShift", y);
        // A left-right shift of 127 reads "X:12.7mm" in millimetres and "X:0.50"" in inches.
        text += title + u": X:";
        FormatShiftValue(ToDisplayUnits(x), text);
        text += unit + u", Y:";
        FormatShiftValue(ToDisplayUnits(y), text);
        text += unit;
    }
    SetWindowTextW(m_hWnd, text.c_str());
    UpdateDisplay();
    return true;
}

std::string CEditBox_ImageShiftSummary::GetMenuName() { return std::string(); }

bool CEditBox_ImageShiftSummary::IsInchUnits() {
    std::vector<std::string> values;
    // Only the first value listed counts; a missing or empty list means millimetres.
    return m_dataMgr && m_dataMgr->GetFeatureAttributeList("Units", "DefaultOption", values) == S_OK &&
           !values.empty() && values[0] == "Inches";
}

int CEditBox_ImageShiftSummary::ToDisplayUnits(int value) {
    if (!IsInchUnits()) return value;
    // In 64 bits: the magnitude of INT_MIN and its product do not fit an int.
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    // The division by 254 keeps one digit more than is shown, and adding 5 before dropping it
    // rounds: 127 gives 500, then 505 / 10 = 50, which is 0.50 inch. Working on the magnitude
    // makes -127 give -50, the mirror image.
    const long long inches = (magnitude * 1000 / 254 + 5) / 10;
    // Far beyond any shift the settings allow; held at the ends of int rather than wrapped.
    const long long result = value < 0 ? -inches : inches;
    return static_cast<int>(std::clamp<long long>(result, INT_MIN, INT_MAX));
}

void CEditBox_ImageShiftSummary::FormatShiftValue(int value, std::u16string& text) {
    // Inches carry one more decimal to match ToDisplayUnits, which returns hundredths for them.
    // With m_decimals at 1, the power is 10 for millimetres and 100 for inches.
    const int decimals = m_decimals + (IsInchUnits() ? 1 : 0);
    long long power = 1;
    for (int i = 0; i < decimals; ++i) power *= 10;
    // The sign is written apart from the digits, since the whole part of -50 / 100 is 0 and would
    // lose it. The fraction is padded with zeros to its full width, so 105 hundredths reads "1.05"
    // and not "1.5".
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    char buffer[64];
    // Bounded: a text the buffer cannot hold is cut, never written past it.
    if (std::snprintf(buffer, sizeof(buffer), "%s%lld.%0*lld", value < 0 ? "-" : "", magnitude / power, decimals,
                      magnitude % power) < 0) {
        buffer[0] = '\0';
    }
    text += Widen(buffer);
}

// ---------------------------------------------------------------------------------------------
// Application zoom

bool CEditBox_AppZoomValue::Validate() {
    std::string displays;
    // The tab's name is looked for anywhere in the setting, so it may stand among other text. When
    // it is absent or the setting cannot be read, the value passes unchecked and a box that is not
    // on display cannot hold up the dialog.
    if (!ReadSetting(m_dataMgr, "CurrentDisplay", displays) ||
        displays.find("TAB_T005_Graphics") == std::string::npos) {
        return true;
    }
    return CEditBox_Value::Validate();
}

void CSliderCtrl_AppZoomValue::UpdateDisplay() {
    // Read once, so the labels all get the same state; an id the dialog lacks is passed over.
    const int state = GetDisplayState();
    for (int id : {10533, 10534, 10535, 10536, 10537}) {
        if (HWND label = GetDlgItem(m_hDlg, id)) ShowByState(state, label);
    }
    ApplyDisplayState(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Toner saving

void CCheckBox_TonerSave::UpdateDisplay() {
    // Does nothing to the label when the layout binds it to the combo box's title, and the check
    // box's own state is applied either way.
    ShowLabel(this, m_dataMgr, m_hDlg, "TXT_T005_TonerSave", "TonerSaveTitle", GetDisplayState());
    ApplyDisplayState(nullptr);
}

void CComboBox_TonerSave::UpdateDisplay() {
    ShowLabel(this, m_dataMgr, m_hDlg, "TXT_T005_TonerSave", "TonerSaveTitleComboBox", GetDisplayState());
    ApplyDisplayState(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Makers

CCtrlBase* MakeEditBoxImageShiftSummary(const CtrlTableArgs& a) {
    // One decimal, because the shifts are stored in tenths of a millimetre.
    return new (std::nothrow) CEditBox_ImageShiftSummary(a.uiInfo, a.dataMgr, a.dialog, a.name, 1);
}
CCtrlBase* MakeEditBoxAppZoomValue(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_AppZoomValue(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeSliderAppZoomValue(const CtrlTableArgs& a) {
    return new (std::nothrow) CSliderCtrl_AppZoomValue(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeCheckBoxTonerSave(const CtrlTableArgs& a) {
    return new (std::nothrow) CCheckBox_TonerSave(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeComboBoxTonerSave(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_TonerSave(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
