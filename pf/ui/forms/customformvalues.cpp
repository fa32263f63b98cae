// The value controls of the custom paper forms dialog.
#include "forms/customformvalues.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "base/localetext.h"
#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"
#include "model/devicemodel.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// While a range message of the width or length box is on screen, the focus changes the box
// itself causes do not show a second one.
bool g_rangeMessageShown = false;

// Gives an empty string without a data manager, so a caller comparing the result with a named
// choice takes the "not equal" path and needs no null check of its own.
std::string Read(IDataMgr* dataMgr, const char* feature) {
    std::string value;
    if (dataMgr) dataMgr->GetOptionString(feature, value);
    return value;
}

// Copying char by char into UTF-16 is enough here, because the text holds nothing but ASCII digits
// and perhaps a minus sign.
std::u16string Decimal(long long value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Hundredths of an inch of tenths of a millimetre, the sign kept.
int TenthMmToHundredthInch(int value) {
    // The quotient is taken with one extra digit and then rounded half up: 2100 gives 8267, plus 5
    // is 8272, and a tenth of that is 827, or 8.27 inches. Working on the magnitude rounds
    // negative values the same way, and long long keeps the multiplication from overflowing.
    const long long magnitude = (std::llabs(static_cast<long long>(value)) * 1000 / 254 + 5) / 10;
    return static_cast<int>(value < 0 ? -magnitude : magnitude);
}

// Makes the form savable after an edit; true when the setting changed.
bool EnableSave(IDataMgr* dataMgr) {
    // Writing only on the change from "Disable" lets callers refresh the dialog once for the first
    // edit and not for each keystroke. A null data manager ends here too, since the value read is
    // then empty.
    if (Read(dataMgr, "SaveCustomForm") != "Disable") return false;
    dataMgr->SetOptionString("SaveCustomForm", "Enable");
    return true;
}

// The result is left untouched on failure. Only S_OK counts, so another success code is also a
// failure here, and text that does not start with a number reads as 0.
bool ReadNumberAttribute(IDataMgr* dataMgr, const char* feature, const char* attribute, int& value) {
    std::vector<std::string> values;
    if (!dataMgr || dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty()) {
        return false;
    }
    value = std::atoi(values.front().c_str());
    return true;
}

// The first value of the attribute as a floating-point number; 0 when it cannot be read or is
// no size (negative, or too large for the sizes the preview computes with).
double ReadFloatAttribute(IDataMgr* dataMgr, const char* feature, const char* attribute) {
    std::vector<std::string> values;
    if (!dataMgr || dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty()) {
        return 0;
    }
    const double value = std::strtod(values.front().c_str(), nullptr);
    // The upper bound lets the preview convert the value to int without overflow. A NaN fails both
    // comparisons and so becomes 0 as well.
    return value >= 0 && value <= std::numeric_limits<int>::max() ? value : 0;
}

}  // namespace

// True for PostScript with a specification version below 1.2 or one that cannot be read. The boxes
// and the range text both ask this, so that they use the same source of limits.
bool AreFormPostScriptLimitsInForce(IDataMgr* dataMgr) {
    if (Read(dataMgr, "PDLKind") != "PS") return false;
    std::string version;
    if (FAILED(dataMgr->GetGlobalAttributeString("*DXDSpecVersion:", version))) return true;
    // The small margin absorbs floating-point error: version 1.1 leaves 0.1 and the limits apply,
    // while 1.2 leaves about 0 and they do not.
    return 1.2 - std::atof(version.c_str()) >= 0.0005;
}

// The record is 0 for the width and 1 for the length. The limits come back in tenths of a
// millimetre, and min and max are left untouched when the function returns false.
bool ReadFormPostScriptLimits(IDataMgr* dataMgr, size_t record, int& min, int& max) {
    if (!dataMgr) return false;
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(dataMgr->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &data, &size)) ||
        !data) {
        // A description of our own may define "PageSize" too (its fixed paper answers), which
        // then hides the core's parameters from the data manager: they are the core's, so the
        // core is asked. Without this the boxes failed to start and typed sizes were never kept.
        data = nullptr;
        // Whatever the failed call left behind is cleared, so the size test below judges only the
        // core's answer.
        size = 0;
        auto* manager = dynamic_cast<CDeviceModelMgr*>(dataMgr->GetDeviceModelMgr());
        CDeviceModel* core = manager ? manager->GetContainer().GetModel(kModelCore) : nullptr;
        if (!core ||
            FAILED(core->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &data, &size))) {
            return false;
        }
    }
    // The block must reach to the end of the wanted record: record 1 needs room for two whole
    // structures.
    if (!data || size < (record + 1) * sizeof(CUSTOMSIZEPARAM)) return false;
    CUSTOMSIZEPARAM param{};
    // The record is copied out because a byte pointer promises no alignment for the structure. The
    // core counts in thousandths of a millimetre, so a range of 76230 to 431850 becomes 763 to
    // 4318 tenths.
    std::memcpy(&param, data + record * sizeof(CUSTOMSIZEPARAM), sizeof(param));
    // A minimum is rounded up and a maximum down, so that both lie inside the core's range.
    min = static_cast<int>(param.lMinVal / 100 + (param.lMinVal % 100 > 0 ? 1 : 0));
    max = static_cast<int>(param.lMaxVal / 100);
    return true;
}

// Makes a single pass over the format, so inserted text is not searched for markers again. With
// the inserts "76" and "431", the format "%1-%2%%" gives "76-431%".
std::u16string FillInserts(const std::u16string& format, const std::vector<std::u16string>& inserts) {
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c == u'%' && i + 1 < format.size()) {
            const char16_t next = format[i + 1];
            if (next == u'%') {
                out.push_back(u'%');
                ++i;
                continue;
            }
            if (next >= u'1' && next <= u'9') {
                const size_t n = static_cast<size_t>(next - u'1');
                // A marker without a matching insert is dropped from the text: %3 with two inserts
                // leaves nothing.
                if (n < inserts.size()) out += inserts[n];
                ++i;
                continue;
            }
        }
        // A percent sign at the end, or before anything but a digit from 1 to 9 or another percent
        // sign, is copied as it stands.
        out.push_back(c);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Width and length

int CCstHandler_Decimal_CustomForm::GetFeatureState(const std::string& feature) {
    // The base handler's state is kept as a floor: a selected form that may not be modified raises
    // it to at least 9, and a higher state from the base survives.
    int state = CCstHandler_Override::GetFeatureState(feature);
    PaperSizeEntry form;
    if (m_forms && m_forms->FindFormByKeyword(Read(m_dataMgr, "CustomFormListView"), form) &&
        !m_forms->CanModifyForm(form, m_forms->GetFormDatabaseAccess())) {
        state = std::max(state, 9);
    }
    return state;
}

CSpinEditBox_Decimal_CustomForm::CSpinEditBox_Decimal_CustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr,
                                                                 HWND dialog, const std::string& name, CForm* forms)
    : CSpinEditBox_Decimal(uiInfo, dataMgr, dialog, name, 1, 10, true), m_forms(forms) {}

CSpinEditBox_Decimal_CustomForm::~CSpinEditBox_Decimal_CustomForm() {
    // The binding points at the handler: it goes first.
    SetDspInfo(nullptr);
    delete m_handler;
}

// A second call returns at once, because the binding already exists. The feature named in the
// layout decides whether this box edits the width or the length, and with it which PostScript
// record supplies the limits. False means the feature is not supported or those limits could not
// be read.
bool CSpinEditBox_Decimal_CustomForm::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    ICstHandler* base = m_dataMgr ? m_dataMgr->GetCstHandler() : nullptr;
    if (base && !m_handler) m_handler = new (std::nothrow) CCstHandler_Decimal_CustomForm(base, m_forms, m_dataMgr);
    const std::string feature = ReadLayoutFeature();
    SetDspInfo(CDspInfo::Create(m_dataMgr, feature, m_handler));
    if (toolTip) toolTip->AddTool(m_hWnd);
    if (!IsFeatureSupported()) {
        ShowByState(kStateHidden, nullptr);
        // The spin arrows are a window of their own and would stay visible beside the hidden box.
        if (HWND spin = GetDlgItem(m_hDlg, m_spinId)) ShowByState(kStateHidden, spin);
        return false;
    }
    m_psLimits = AreFormPostScriptLimitsInForce(m_dataMgr);
    if (!m_psLimits) return true;
    return ReadFormPostScriptLimits(m_dataMgr, feature == "CustomFormLength" ? 1 : 0, m_psMin, m_psMax);
}

int CSpinEditBox_Decimal_CustomForm::GetStoredMin() {
    return m_psLimits ? m_psMin : CSpinEditBox_Decimal::GetStoredMin();
}

int CSpinEditBox_Decimal_CustomForm::GetStoredMax() {
    return m_psLimits ? m_psMax : CSpinEditBox_Decimal::GetStoredMax();
}

// The maximum comes first in the parameters, so mind the order in calls. The PostScript limits are
// stored in tenths of a millimetre and converted only for inches and points: 4318 becomes 1700, or
// 17.00 inches.
void CSpinEditBox_Decimal_CustomForm::GetDisplayRange(int& max, int& min) {
    if (!m_psLimits) {
        CSpinEditBox_Decimal::GetDisplayRange(max, min);
        return;
    }
    max = m_psMax;
    min = m_psMin;
    const int units = GetUnits();
    if (units == kUnitsInch) {
        max = TenthMmToHundredthInch(max);
        min = TenthMmToHundredthInch(min);
    } else if (units == kUnitsPoint) {
        max = TenthMmToPoints(max);
        min = TenthMmToPoints(min);
    }
}

int CSpinEditBox_Decimal_CustomForm::RoundForDisplay(int value, int, int, int scale, int decimals) {
    // The value is shown as it is, even outside the limits: leaving the box says so.
    return CSpinEditBox_Decimal::RoundForDisplay(value, std::numeric_limits<int>::max(),
                                                 std::numeric_limits<int>::min(), scale, decimals);
}

void CSpinEditBox_Decimal_CustomForm::ShowDisplayValue(int value) {
    CSpinEditBox_Decimal::ShowDisplayValue(value);
    // m_lastShown holds the text the program itself put into the box; a difference from the window
    // text means that the user has typed. Refresh, OnCommand and Validate rely on this, so code
    // that writes the box has to update it too.
    m_lastShown = ReadWindowText();
}

bool CSpinEditBox_Decimal_CustomForm::Refresh(CMsgInfo& msg) {
    // The text being typed stays until the box is left.
    if (GetFocus() == m_hWnd && ReadWindowText() != m_lastShown) return true;
    return CSpinEditBox_Decimal::Refresh(msg);
}

void CSpinEditBox_Decimal_CustomForm::MarkEdited(CMsgInfo& msg) {
    if (EnableSave(m_dataMgr)) PostRefresh(msg);
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnCommand(CMsgInfo& msg) {
    if (msg.m_message == WM_COMMAND) {
        switch (HIWORD(msg.m_wParam)) {
        case EN_KILLFOCUS: return OnKillFocus(msg);
        case EN_CHANGE:
            // Text written while the focus is elsewhere does not count as an edit, so filling the
            // dialog does not enable saving.
            if (ReadWindowText() != m_lastShown && GetFocus() == m_hWnd) MarkEdited(msg);
            return 1;
        default: break;
        }
    }
    return CSpinEditBox_Decimal::OnCommand(msg);
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnDeltaPos(CMsgInfo& msg) {
    // The arrows are ignored unless the focus is in one of the control's own windows.
    if (!m_dspInfo || !IsOwnWindow(GetFocus())) return 0;
    // The arrows change the box; the setting follows when the box is left or validated.
    m_displayValue = ComputeSpinValue(msg);
    m_dspInfo->SetValue(DisplayToStored(m_displayValue));
    ShowDisplayValue(m_displayValue);
    return 1;
}

// Text that passes CheckValueText goes straight to the base class. Otherwise the stored setting
// goes back into the box and is judged in turn: if it lies inside the limits or cannot be read,
// the general message appears; if it lies outside, the nearer limit takes its place. In both cases
// the focus returns to the box.
LRESULT CSpinEditBox_Decimal_CustomForm::OnKillFocus(CMsgInfo& msg) {
    if (g_rangeMessageShown || !m_dspInfo) return 1;
    // The text as typed is kept apart from the copy handed to CheckValueText, because message 86
    // quotes it.
    std::u16string typed = ReadWindowText();
    std::u16string text = typed;
    if (!CheckValueText(text)) return CSpinEditBox_Decimal::OnKillFocus(msg);
    if (!IsValidationWanted(&msg)) return 1;
    // The current setting goes back into the box and is read again.
    std::u16string current;
    FormatNumber(StoredToDisplay(m_dspInfo->GetValue()), current);
    WriteWindowText(current);
    m_lastShown = current;
    int value = 0;
    const bool readable =
        !current.empty() && ParseDecimalText(current, value, GetEffectiveScale(), GetDecimalPlaces(), m_separator, false);
    int max = 0, min = 0;
    GetDisplayRange(max, min);
    if (!readable || (value >= min && value <= max)) {
        // Emptying the undo buffer keeps Undo from bringing the refused text back.
        if (!readable) SendMessageW(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0);
        g_rangeMessageShown = true;
        ShowInvalidInputMessage();
        g_rangeMessageShown = false;
        SetFocus(m_hWnd);
        if (readable) CSpinEditBox_Decimal::OnKillFocus(msg);
        return 1;
    }
    // The setting itself lies outside the limits: the crossed limit replaces it.
    const int limit = value < min ? min : max;
    std::u16string limitText;
    FormatNumber(limit, limitText);
    g_rangeMessageShown = true;
    CCstMessage_86(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg).ShowFor(GetFeatureName(), typed, limitText);
    g_rangeMessageShown = false;
    WriteWindowText(limitText);
    m_lastShown = limitText;
    SetFocus(m_hWnd);
    EnableSave(m_dataMgr);
    // The box now holds the limit, so the base class handles that text and not the typed one.
    return CSpinEditBox_Decimal::OnKillFocus(msg);
}

// Writes a typed size to the setting and returns false when the size is refused. CheckValueText
// returning true means that the text has a fault; with DisplayOversizedPaper "On" the value is
// stored all the same.
bool CSpinEditBox_Decimal_CustomForm::Validate() {
    if (!m_dspInfo) return true;
    std::u16string text = ReadWindowText();
    // An untouched box keeps the setting: converting the shown inches back would move it.
    if (text == m_lastShown) return true;
    if (CheckValueText(text) && Read(m_dataMgr, "DisplayOversizedPaper") != "On") return false;
    m_dspInfo->SetValue(DisplayToStored(m_displayValue));
    m_dspInfo->WriteValue();
    return true;
}

// The qualified call goes past the override above on purpose of its result: the base check also
// runs for untouched text, which the override accepts without looking.
bool CSpinEditBox_Decimal_CustomForm::CanHandleShortcut() { return CSpinEditBox_Decimal::Validate(); }

// Alt+D (Delete of the dialog) is refused while the box holds a size it cannot take.
LRESULT CSpinEditBox_Decimal_CustomForm::WindowProc(CMsgInfo& msg) {
    // The hot key object sees each message first, and one it handles does not reach the edit
    // control's saved procedure.
    CHotKeyEvent_DeleteAction hotKey(msg, m_dataMgr, this, m_hWnd, m_hDlg);
    if (hotKey.Handle()) return 0;
    if (!m_savedProc) return E_FAIL;
    return CallWindowProcW(m_savedProc, m_hWnd, msg.m_message, msg.m_wParam, msg.m_lParam);
}

// ---------------------------------------------------------------------------------------------
// Name

bool CEditBox_CustomFormName::IsTextAcceptable(const std::u16string& text) {
    // The test for empty text has to come before the first character is looked at. " Letter" and
    // "\Letter" are refused, while "My Letter" passes if the base class accepts it.
    return CEditBoxMBCS::IsTextAcceptable(text) && !text.empty() && text[0] != u' ' && text[0] != u'\\';
}

// Runs on EN_UPDATE, so the setting follows the name while it is being typed. It only limits the
// length, without splitting a surrogate pair; whether the name is acceptable is decided in
// OnKillFocus.
LRESULT CEditBox_CustomFormName::StoreWindowText(CMsgInfo&) {
    if (!m_dspInfo) return 1;
    std::u16string text = ReadWindowText();
    const int limit = m_dspInfo->GetMaxLength();
    if (TruncateSurrogateSafe(text, limit > 0 ? static_cast<unsigned>(limit) : 0u, true)) WriteWindowText(text);
    // Comparing first avoids writing the setting again when the text has not changed.
    if (text != m_dspInfo->GetText()) {
        m_dspInfo->SetText(text);
        m_dspInfo->WriteValue();
    }
    return 1;
}

LRESULT CEditBox_CustomFormName::OnKillFocus(CMsgInfo& msg) {
    if (!m_dspInfo || !IsValidationWanted(&msg)) return 1;
    const std::u16string text = ReadWindowText();
    if (IsTextAcceptable(text)) {
        m_lastAccepted = text;
        m_dspInfo->SetText(text);
        m_dspInfo->WriteValue();
        return 1;
    }
    ShowInvalidInputMessage();
    SetFocus(m_hWnd);
    WriteWindowText(m_lastAccepted);
    // StoreWindowText has already put the refused name into the setting during typing, so the last
    // accepted name must go back into the setting as well as into the box.
    m_dspInfo->SetText(m_lastAccepted);
    m_dspInfo->WriteValue();
    return 1;
}

void CEditBox_CustomFormName::ShowInvalidInputMessage() {
    CCstMessage_96(m_dataMgr, StringSection(), m_hDlg).ShowFor("CustomFormName");
}

LRESULT CEditBox_CustomFormName::OnCommand(CMsgInfo& msg) {
    if (msg.m_message == WM_COMMAND) {
        switch (HIWORD(msg.m_wParam)) {
        case EN_KILLFOCUS: return OnKillFocus(msg);
        case EN_CHANGE:
            // The focus test separates typing from names the program writes, such as that of a
            // newly selected form.
            if (GetFocus() == m_hWnd && EnableSave(m_dataMgr)) PostRefresh(msg);
            return 1;
        case EN_UPDATE: return StoreWindowText(msg);
        default: break;
        }
    }
    return CEditBoxMBCS::OnCommand(msg);
}

// ---------------------------------------------------------------------------------------------
// Paper type

LRESULT CComboBox_PaperType_CustomForm::OnSelEndOk(CMsgInfo& msg) {
    if (!m_dspInfo) return 1;
    const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL returns a negative value when nothing is selected; the first entry is used
    // then.
    const unsigned position = selected < 0 ? 0 : static_cast<unsigned>(selected);
    // The combo box counts visible entries only, so its position has to be translated before it is
    // compared with the current index.
    if (m_dspInfo->VisibleToIndex(position) != m_dspInfo->GetCurrentIndex()) {
        CCstMessageCreator creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
        // Saving is enabled only when the change went through and the combo box has the focus. The
        // refresh below follows either way, so after a refused change the controls can show the
        // setting in force again.
        if (m_dspInfo->ChangeOption(&creator, position) && GetFocus() == m_hWnd) EnableSave(m_dataMgr);
    }
    PostRefresh(msg);
    UpdateToolTip();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Size and range texts

bool CStaticText_FormSizeInfo::Refresh(CMsgInfo& msg) {
    // The base shows the title first; the size replaces it.
    const bool result = CStaticText::Refresh(msg);
    std::u16string text;
    if (m_dataMgr) m_dataMgr->GetOptionW("CustomFormSizeInfo", text);
    SetWindowTextW(m_hWnd, text.c_str());
    return result;
}

// Chooses between the core's limits and the feature attributes by the same test as the width and
// length boxes. Reading stops at the first limit that fails, and the callers then leave the window
// text alone.
bool CStaticText_FormInfo::LoadLimits() {
    if (AreFormPostScriptLimitsInForce(m_dataMgr)) {
        return ReadFormPostScriptLimits(m_dataMgr, 0, m_minWidth, m_maxWidth) &&
               ReadFormPostScriptLimits(m_dataMgr, 1, m_minLength, m_maxLength);
    }
    return ReadNumberAttribute(m_dataMgr, "CustomFormWidth", "*MinValue:", m_minWidth) &&
           ReadNumberAttribute(m_dataMgr, "CustomFormWidth", "*MaxValue:", m_maxWidth) &&
           ReadNumberAttribute(m_dataMgr, "CustomFormLength", "*MinValue:", m_minLength) &&
           ReadNumberAttribute(m_dataMgr, "CustomFormLength", "*MaxValue:", m_maxLength);
}

// Splits the limit into whole and fractional parts and puts them into a localised pattern. 2159
// gives 215 and 9 in millimetres; in inches it first becomes 850 and then gives 8 and 50. Points
// are shown as whole numbers, without the pattern.
std::u16string CStaticText_FormInfo::FormatLimit(int tenthMm, int unit) {
    if (unit == kUnitsPoint) return Decimal(TenthMmToPoints(tenthMm));
    const bool inches = unit == kUnitsInch;
    const int value = inches ? TenthMmToHundredthInch(tenthMm) : tenthMm;
    const int divisor = inches ? 100 : 10;
    const int whole = value / divisor;
    const int fraction = std::abs(value % divisor);
    std::u16string fractionText = Decimal(fraction);
    // Hundredths need two digits: 805 must give "05", or 8.05 inches would read as 8.5.
    if (inches && fractionText.size() < 2) fractionText.insert(0, 1, u'0');
    std::u16string format;
    if (m_dataMgr) m_dataMgr->LoadString(50128, format);
    std::u16string separator;
    if (m_dataMgr) m_dataMgr->GetOptionW("DecimalComma", separator);
    const size_t point = format.find(u'.');
    // The separator is replaced in the pattern before the numbers are filled in, and only at the
    // first point.
    if (point != std::u16string::npos) format.replace(point, 1, separator);
    // The typed values go into the inserts; the texts are never used as printf formats.
    return FillInserts(format, {Decimal(whole), fractionText});
}

std::u16string CStaticText_FormInfo::BuildText(int unit) {
    std::u16string format, unitName;
    if (m_dataMgr) {
        m_dataMgr->LoadString(20505, format);
        m_dataMgr->LoadString(unit == kUnitsInch ? 20506 : unit == kUnitsPoint ? 35235 : 13093, unitName);
    }
    // The unit name is passed twice, as inserts 3 and 6, once for the width range and once for the
    // length range. Numbered markers let a translation change the order.
    return FillInserts(format, {FormatLimit(m_minWidth, unit), FormatLimit(m_maxWidth, unit), unitName,
                                FormatLimit(m_minLength, unit), FormatLimit(m_maxLength, unit), unitName});
}

void CStaticText_FormInfo::OnInitDialog(CMsgInfo&) {
    m_limits = LoadLimits();
    if (!m_limits || !m_dataMgr) return;
    std::vector<std::string> defaults;
    if (m_dataMgr->GetFeatureAttributeList("Units", "DefaultOption", defaults) != S_OK || defaults.empty()) return;
    // The first text uses the default unit of the feature, not the current setting; Refresh
    // switches to the unit in force, points included.
    m_unit = defaults.front() == "Inches" ? kUnitsInch : kUnitsMillimetre;
    m_shown = BuildText(m_unit);
    SetWindowTextW(m_hWnd, m_shown.c_str());
}

bool CStaticText_FormInfo::Refresh(CMsgInfo&) {
    UpdateDisplay();
    if (!m_limits) return true;
    const std::string units = Read(m_dataMgr, "Units");
    const int unit = units == "Inches" ? kUnitsInch : units == "Point" ? kUnitsPoint : kUnitsMillimetre;
    // The text is built again only when the unit changes, because the limits are read once, in
    // OnInitDialog.
    if (unit != m_unit) {
        m_unit = unit;
        m_shown = BuildText(unit);
    }
    SetWindowTextW(m_hWnd, m_shown.c_str());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Preview

void CBitmapCtrl_CustomFormPreview::OnInitDialog(CMsgInfo& msg) {
    if (m_hWnd) {
        HDC dc = GetDC(m_hWnd);
        // The dialog is asked for the brush it gives static controls, so that the preview blends
        // into it. The brush belongs to the dialog and is not this control's to delete.
        m_background = reinterpret_cast<HBRUSH>(
            SendMessageW(m_hDlg, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hWnd)));
        ReleaseDC(m_hWnd, dc);
    }
    // These maxima set the scale in OnPaint. One that cannot be read is 0, and then only the
    // background is painted.
    m_maxWidth = ReadFloatAttribute(m_dataMgr, "CustomFormWidth", "*MaxValue:");
    m_maxLength = ReadFloatAttribute(m_dataMgr, "CustomFormLength", "*MaxValue:");
    if (m_hWnd) {
        // A nearly square window: the variants narrow, widen, lower or raise the client
        // rectangle one pixel at a time while that brings its sides closer.
        const int c = static_cast<int>(m_maxWidth / 10);
        const int d = static_cast<int>(m_maxLength / 10);
        const long long m = std::max(c, d);
        RECT client{};
        GetClientRect(m_hWnd, &client);
        RECT chosen = client;
        bool found = false;
        for (int variant = 0; variant < 4 && !found; ++variant) {
            RECT r = client;
            long long kept = 0;
            bool stopped = false;
            // Every step moves one edge by a pixel toward a bound the loop cannot pass, so it ends.
            for (int steps = 0; steps < 100000; ++steps) {
                const long long e = m * std::llabs(static_cast<long long>(r.right) - r.bottom);
                if (kept > 0 && kept < e) {
                    stopped = true;
                    break;
                }
                kept = e;
                if (variant == 0) --r.right;
                if (variant == 1) ++r.right;
                if (variant == 2) --r.bottom;
                if (variant == 3) ++r.bottom;
                if (r.right <= 0 || r.bottom <= 0 || r.right >= c || r.bottom >= d) break;
            }
            const long long bound = variant < 2 ? c : d;
            if (stopped && kept < bound && r.right <= client.right && r.bottom <= client.bottom) {
                chosen = r;
                found = true;
            }
        }
        SetWindowPos(m_hWnd, nullptr, 0, 0, chosen.right - chosen.left, chosen.bottom - chosen.top,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    CBitmapCtrl::OnInitDialog(msg);
}

bool CBitmapCtrl_CustomFormPreview::Refresh(CMsgInfo&) {
    Subclass();
    UpdateDisplay();
    return Redraw();
}

// Draws the outline from the stored width and length, not from the text in the boxes, so a size
// still being typed does not show until it reaches the settings.
LRESULT CBitmapCtrl_CustomFormPreview::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (!dc) return 0;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    FillRect(dc, &client, m_background ? m_background : reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    int width = 0, length = 0;
    if (m_dataMgr) {
        m_dataMgr->GetOptionInt("CustomFormWidth", width);
        m_dataMgr->GetOptionInt("CustomFormLength", length);
    }
    double a = m_maxWidth, b = m_maxLength;
    // Without positive limits there is no scale: only the empty paper is drawn.
    if (a > 0 && b > 0 && width > 0 && length > 0) {
        // Both limits grow by a tenth until the paper is smaller than each. With limits 3000 by
        // 4000, a paper of 3210 by 3500 needs one step, to 3300 by 4400. Positive limits are
        // required, since zero would not grow and the loop would not end.
        while (width >= a || length >= b) {
            a *= 1.1;
            b *= 1.1;
        }
        // One scale serves both sides, so the proportions are kept. In the same example s is 4400,
        // and a client area of 110 pixels square gives a rectangle of 80 by 87.
        const double s = std::max(a, b);
        const double k = std::max(client.right - client.left, client.bottom - client.top);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 0, 0, static_cast<int>(width / s * k), static_cast<int>(length / s * k));
        // The old objects go back into the device context first, because a pen must not be deleted
        // while it is selected. The stock brush needs no deleting.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    EndPaint(m_hWnd, &paint);
    UpdateDisplay();
    return 1;
}

}  // namespace Kwpf
