// Tab margin shift, form files and the font size of the font set-up.
#include "advanceddialogs/formfiles.h"

#include <new>
#include <vector>

#include "advanceddialogs/statehandlers.h"
#include "base/strutil.h"
#include "base/winversion.h"
#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "controls/ctlfiledlg.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/settingvalue.h"
#include "model/charcheck.h"
#include "model/datamgr.h"
#include "model/mgradapters.h"

namespace Kwpf {

namespace {

// 12.7 mm, which is half an inch.
constexpr int kHalfInch = 127;  // tenths of a millimetre
constexpr UINT kFormFilterFormat = 20413;

// The shift value a template stands for; false for a value the user chooses.
bool TemplateShift(const std::string& option, int& value) {
    // Both templates use the same shift; they differ only in the unit that
    // CRadioButtons_TabMarginShiftUnits selects for them.
    if (option == "LetterTemplate" || option == "A4Template") {
        value = kHalfInch;
        return true;
    }
    if (option == "NoShift") {
        value = 0;
        return true;
    }
    // The caller's value is left untouched here, so it may be used only after a true result.
    return false;
}

// Takes only the first entry of the attribute's list. A missing data manager, a failed read, an
// empty list or text that is no integer all give false, and callers then keep their defaults or
// refuse the input.
bool ReadFirstNumber(IDataMgr* dataMgr, const std::string& feature, const char* attribute, int& value) {
    std::vector<std::string> values;
    if (!dataMgr || dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty()) return false;
    std::u16string text = Utf8ToWString(values.front());
    return ParseIntegerText(text, value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tab margin shift

LRESULT CComboBox_TabMarginShift::OnSelEndOk(CMsgInfo& msg) {
    const LRESULT selection = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
    if (selection >= 0 && m_dspInfo) {
        // The list position is not the option index, so it is translated before ChangeOption runs.
        // The old index is also noted now, to tell a refused change from choosing the same option
        // again.
        const unsigned index = m_dspInfo->VisibleToIndex(static_cast<unsigned>(selection));
        const unsigned before = m_dspInfo->GetCurrentIndex();
        CCstMessageCreator creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
        const bool changed = m_dspInfo->ChangeOption(&creator, static_cast<unsigned>(selection));
        // Choosing the current option again still runs its action and restores the template's
        // shift; a refused change does neither.
        if (changed || index == before) {
            RunOptionAction(index);
            int value = 0;
            if (TemplateShift(m_dspInfo->GetOptionName(index), value)) {
                m_dataMgr->SetOptionInt("TabMarginShiftValue", value);
            }
        }
    }
    // The refresh is posted after a refused change too, so that the controls can show the setting
    // really in force.
    PostRefresh(msg);
    return 1;
}

bool CSpinEditBox_TabMarginShiftValue::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CSpinEditBox_Decimal::Initialize(toolTip)) return false;
    InstallOwnHandler<CCstHandler_TabMarginShift>(this, m_dataMgr, ReadLayoutFeature(), m_handler);
    return true;
}

// While a template or "NoShift" is in force, its shift is written again at each refresh, before
// the base class shows the value. With "A4Template" the box thus returns to 127 whatever was
// stored; for a shift the user chooses, the stored value is left alone.
bool CSpinEditBox_TabMarginShiftValue::Refresh(CMsgInfo& msg) {
    int value = 0;
    if (TemplateShift(ReadSetting(m_dataMgr, "TabMarginShift"), value)) {
        m_dataMgr->SetOptionInt("TabMarginShiftValue", value);
    }
    return CSpinEditBox_Decimal::Refresh(msg);
}

bool CRadioButtons_TabMarginShiftUnits::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CRadioButtons_Units::Initialize(toolTip)) return false;
    InstallOwnHandler<CCstHandler_TabMarginShift>(this, m_dataMgr, ReadLayoutFeature(), m_handler);
    return true;
}

// A template also decides the unit: "LetterTemplate" selects "Inches" and "A4Template" selects
// "Millimeter". Any other shift setting leaves the user's unit as it is, and so does a unit
// missing from the option list.
int CRadioButtons_TabMarginShiftUnits::CheckChanges() {
    const int mask = CRadioButtons_Units::CheckChanges();
    const std::string shift = ReadSetting(m_dataMgr, "TabMarginShift");
    const char* units = shift == "LetterTemplate" ? "Inches" : shift == "A4Template" ? "Millimeter" : nullptr;
    if (units && m_dspInfo) {
        for (unsigned i = 0; i < m_dspInfo->GetOptionCount(); ++i) {
            if (m_dspInfo->GetOptionName(i) != units) continue;
            m_dspInfo->SetCurrentIndex(i);
            m_dspInfo->WriteValue();
            break;
        }
    }
    // The buttons reload at every refresh: the template may have chosen the unit.
    return mask | kChangeRebound;
}

bool CStaticText_TabMarginShiftUnitsText::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    if (!CStaticText_Units::Initialize(toolTip)) return false;
    InstallOwnHandler<CCstHandler_TabMarginShift>(this, m_dataMgr, ReadLayoutFeature(), m_handler);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Form files

const std::u16string& CButton_BrowseForm::GetTitleText() { return GetOpeningButtonTitle(this); }

// Execute returns once the file dialog is closed. The focus then goes back to the button and a
// refresh is posted, also after a cancel.
LRESULT CButton_BrowseForm::OnCommand(CMsgInfo& msg) {
    Execute();
    SetFocus(m_hWnd);
    PostRefresh(msg);
    return 1;
}

// One class serves two browse buttons, told apart by their layout names. For any other name the
// result is empty, and Execute then has no name setting to write.
std::string CButton_BrowseForm::GetNameFeature() {
    if (m_name == "BTN_D047_Browse") return "FormName";
    if (m_name == "BTN_D053_Browse") return "FormOverlayName";
    return std::string();
}

void CButton_BrowseForm::Execute() {
    if (!m_dataMgr) return;
    const bool background = m_name == "BTN_D047_Browse";
    const bool vista = IsWindowsVistaOrLater();
    // A background form is made anew, so only its folder must exist; an overlay is read.
    const DWORD flags = background ? (vista ? 2048 : 2052) : (vista ? 6144 : 6148);
    CCommOpenFileDlg dialog(m_hWnd, m_dataMgr, flags, 1);
    std::u16string filterName, format, title, folder;
    m_dataMgr->GetFeatureDisplayNameW("FormBrowseFilter", filterName);
    // Without the format string the plain filter name serves as the label as well.
    if (m_dataMgr->LoadString(kFormFilterFormat, format)) {
        dialog.AddFilter(FormatString256(format, filterName), filterName);
    } else {
        dialog.AddFilter(filterName, filterName);
    }
    m_dataMgr->GetOptionW("FormFolder", folder);
    dialog.SetInitialFolder(folder);
    m_dataMgr->GetFeatureDisplayNameW("FormBrowseTitle", title);
    dialog.SetTitle(title);

    std::u16string chosenFolder, chosenName;
    // The dialog is shown again until the choice passes CheckLengths or the user cancels.
    while (dialog.Show(chosenFolder, chosenName)) {
        // Only the last extension is dropped: "form.v2.prn" becomes "form.v2". This comes before
        // the check, so the length limit applies to the name as it is stored.
        const size_t dot = chosenName.rfind(u'.');
        if (dot != std::u16string::npos) chosenName.erase(dot);
        if (CheckLengths(chosenFolder, chosenName)) break;
        CCstMessage_48 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd);
        message.Show();
        // Both are cleared so that a refused choice cannot reach the settings below if the next
        // dialog is cancelled.
        chosenFolder.clear();
        chosenName.clear();
    }
    if (chosenFolder.empty() && chosenName.empty()) return;  // cancelled: both settings stay
    m_dataMgr->SetOptionW("FormFolder", chosenFolder);
    const std::string nameFeature = GetNameFeature();
    if (!nameFeature.empty()) m_dataMgr->SetOptionW(nameFeature, chosenName);
}

// Tells whether the chosen folder and name may be stored. Two empty strings pass, which ends the
// loop in Execute, where they count as a cancel. The name's characters are checked here because
// Execute writes the settings directly and not through the edit boxes.
bool CButton_BrowseForm::CheckLengths(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty() && name.empty()) return true;
    const std::string nameFeature = GetNameFeature();
    int folderMax = 0, nameMax = 0;
    // Without its limits nothing chosen can be taken.
    if (!ReadFirstNumber(m_dataMgr, "FormFolder", "*MaxLength:", folderMax) ||
        !ReadFirstNumber(m_dataMgr, nameFeature, "*MaxLength:", nameMax)) {
        return false;
    }
    // The folder may exceed its limit by one character, the name may not: with both limits at 64,
    // a folder of 65 and a name of 64 pass.
    if (static_cast<int>(folder.size()) > folderMax + 1 || static_cast<int>(name.size()) > nameMax) return false;
    if (!m_dataMgr->GetDeviceModelMgr()) return false;
    CMgrCharCheckSource source(m_dataMgr->GetDeviceModelMgr());
    CCheckStringCode checker(&source, nameFeature);
    return checker.Check(name, true);
}

// Text over the limit is cut and written back to the window first, so that the base class then
// finds the shortened text there.
LRESULT CEditBox_FormFolder::StoreWindowText(CMsgInfo& msg) {
    std::u16string text = ReadWindowText();
    if (TruncateToLimit(text)) WriteWindowText(text);
    return CEditBox::StoreWindowText(msg);
}

bool CEditBox_FormName::IsTextAcceptable(const std::u16string& text) {
    // Empty text does not go through the base check; the printer language setting alone decides
    // about it.
    if (!text.empty()) return CEditBoxSBCS::IsTextAcceptable(text);
    // A form must have a name on a printer that stores forms by name only.
    return ReadSetting(m_dataMgr, "PDLKind") != "ZRN";
}

void CEditBox_FormName::ShowInvalidInputMessage() {
    const std::string feature = GetFeatureName();
    CCstMessage_41 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg, feature);
    message.Show();
}

void CEditBox_FormOverlayName::ShowInvalidInputMessage() {
    const std::string feature = GetFeatureName();
    CCstMessage_05 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg, feature);
    message.ShowFor(StripAccelerators(SelectTitleVariant(GetFeatureTitle())));
}

// The overlay name is checked like the other name boxes before it is written: an overlay name
// the device cannot take would otherwise be stored and sent with every job.
LRESULT CEditBox_FormOverlayName::OnKillFocus(CMsgInfo& msg) { return CEditBoxSBCS::OnKillFocus(msg); }

LRESULT CEditBox_FormOverlayName::WindowProc(CMsgInfo& msg) {
    // Messages go straight to the saved window procedure, not through the base class's WindowProc.
    // Without a saved procedure there is nothing to call.
    if (!m_savedProc) return E_FAIL;
    return CallWindowProcW(m_savedProc, m_hWnd, msg.m_message, msg.m_wParam, msg.m_lParam);
}

// ---------------------------------------------------------------------------------------------
// Font size

int RoundDownToHalfPoint(int tenths) {
    // Sizes are in tenths of a point: 127 becomes 125, 125 stays, and 124 becomes 120.
    const int digit = tenths % 10;
    return tenths - digit + (digit >= 5 ? 5 : 0);
}

// The separator is read once and kept; "." is used when the setting gives none. The reference
// points to the member, so its content changes when ReloadContent reads the setting again.
const std::u16string& CEditComboBox_FontSize::GetSeparator() {
    if (m_separator.empty() && m_dataMgr) m_dataMgr->GetOptionW("DecimalComma", m_separator);
    if (m_separator.empty()) m_separator = u'.';
    return m_separator;
}

void CEditComboBox_FontSize::ReloadContent() {
    UpdateTitle();
    if (m_dspInfo) SendMessageW(m_hWnd, CB_LIMITTEXT, static_cast<WPARAM>(m_dspInfo->GetMaxLength()), 0);
    const std::string feature = GetFeatureName();
    int value = 0;
    // The limits are whole points, while parsed sizes are tenths. A limit that cannot be read
    // keeps its previous value.
    if (ReadFirstNumber(m_dataMgr, feature, "*MinValue:", value)) m_minimum = value;
    if (ReadFirstNumber(m_dataMgr, feature, "*MaxValue:", value)) m_maximum = value;
    // Emptying the kept separator forces GetSeparator to read the setting anew.
    m_separator.clear();
    GetSeparator();
}

// Titles contain a dot, so with a comma as separator "10.5" is shown as "10,5", the form that
// IsValidFontSize accepts.
std::u16string CEditComboBox_FontSize::SelectTitleVariant(const std::u16string& title) {
    std::u16string text = CEditComboBox::SelectTitleVariant(title);
    const std::u16string& separator = GetSeparator();
    if (separator == u".") return text;
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'.') {
            out += separator;
        } else {
            out += c;
        }
    }
    return out;
}

// Accepts digits and the separator only, so signs and blanks are refused. The length limits count
// the separator too. The size is parsed in tenths and compared with the limits times ten: "10.5"
// gives 105, which lies within 4 to 72 points, that is 40 to 720.
bool CEditComboBox_FontSize::IsValidFontSize(const std::u16string& text) {
    const std::u16string& separator = GetSeparator();
    for (char16_t c : text) {
        if ((c < u'0' || c > u'9') && separator.find(c) == std::u16string::npos) return false;
    }
    if (!m_dspInfo) return false;
    const int length = static_cast<int>(text.size());
    if (length < m_dspInfo->GetMinLength() || length > m_dspInfo->GetMaxLength()) return false;
    int value = 0;
    if (!ParseDecimalText(text, value, 10, 1, separator, true)) return false;
    return value >= m_minimum * 10 && value <= m_maximum * 10;
}

void CEditComboBox_FontSize::ShowRangeMessage() {
    CCstMessage_01 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    message.ShowFor(StripAccelerators(GetFeatureTitle()), Utf8ToWString(std::to_string(m_minimum)),
                    Utf8ToWString(std::to_string(m_maximum)));
}

LRESULT CEditComboBox_FontSize::OnEditKillFocus(CMsgInfo& msg) {
    std::u16string text;
    GetEditText(text);
    if (IsValidFontSize(text)) {
        int value = 0;
        ParseDecimalText(text, value, 10, 1, GetSeparator(), true);
        // Rounding cannot take a valid size below the minimum, because the limits are whole points
        // and so already multiples of 5 tenths. "12.7" is stored and shown as "12.5".
        const std::u16string stored = FormatDecimalText(RoundDownToHalfPoint(value), 10, 1, GetSeparator(), true);
        if (m_dspInfo) {
            m_dspInfo->SetText(stored);
            SetEditText(stored);
            // Other controls are refreshed only if WriteValue reports success.
            if (m_dspInfo->WriteValue()) PostRefresh(msg);
        }
    } else if (IsValidationWanted(&msg)) {
        ShowRangeMessage();
        if (m_dspInfo) SetEditText(m_dspInfo->GetText());
        SetFocus(m_hWnd);
    }
    return 1;
}

// Only checks the text; rounding and storing are left to OnEditKillFocus. A box that is not in its
// normal state passes unchecked, since the user could not correct it.
bool CEditComboBox_FontSize::Validate() {
    if (!m_dspInfo || m_dspInfo->GetDisplayState() != kStateNormal) return true;
    std::u16string text;
    GetEditText(text);
    if (IsValidFontSize(text)) return true;
    m_stateFlags |= kValidating;
    // The stored text goes back before the message appears, so if the message takes the focus
    // away, the refused text is no longer in the box. kValidating stays set until the focus has
    // returned.
    SetEditText(m_dspInfo->GetText());
    ShowRangeMessage();
    SetFocus(m_hWnd);
    m_stateFlags &= static_cast<BYTE>(~kValidating);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Makers

CCtrlBase* MakeTabMarginShiftCombo(const CtrlTableArgs& a) {
    // These makers also return null when the allocation fails.
    return new (std::nothrow) CComboBox_TabMarginShift(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeTabMarginShiftValueSpin(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_TabMarginShiftValue(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeTabMarginShiftUnitsRadio(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_TabMarginShiftUnits(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeTabMarginShiftUnitsText(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_TabMarginShiftUnitsText(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}
CCtrlBase* MakeBrowseFormButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_BrowseForm(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeFormNameEdit(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_FormName(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeFormOverlayNameEdit(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_FormOverlayName(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeFontSizeEditCombo(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditComboBox_FontSize(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
