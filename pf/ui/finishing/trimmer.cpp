// The trimmer and square-fold dialog's controls.
#include "finishing/trimmer.h"

#include <cstdlib>
#include <new>

#include "base/localetext.h"
#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "controls/ctledit.h"
#include "controls/settingvalue.h"
#include "controls/tooltip.h"
#include "finishing/finishingdlgs.h"
#include "finishing/trimlimit.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Falls back to "." when there is no data manager, the setting cannot be read or it is empty, so
// callers always have a separator to insert.
std::u16string DecimalSeparator(IDataMgr* dataMgr) {
    std::u16string separator;
    if (!dataMgr || dataMgr->GetOptionW("DecimalComma", separator) != S_OK || separator.empty()) separator = u'.';
    return separator;
}

std::u16string DisplayName(IDataMgr* dataMgr, const char* feature) {
    std::u16string name;
    if (!dataMgr || !dataMgr->GetFeatureDisplayNameW(feature, name)) name.clear();
    return name;
}

// Copies byte by byte, which is right for ASCII only; the number text passed here is digits and a
// dot.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The shared initialisation of the trim width box and its range text.
bool InitializeTrimWidth(CCtrlBase& control, IDataMgr* dataMgr, CToolTip* toolTip) {
    // A second call changes nothing and reports success. For an unsupported feature the result is
    // false, although the binding is already attached by then.
    if (control.IsBound()) return true;
    auto* info = new (std::nothrow) CDspInfo_TrimWidth(dataMgr, nullptr);
    if (!info) return false;
    control.SetDspInfo(info);
    if (toolTip) toolTip->AddTool(control.GetHandle());
    if (!control.IsFeatureSupported()) {
        control.UpdateDisplay();
        return false;
    }
    return true;
}

}  // namespace

// GetTrimWidthLimit answers 0 on failure, but 0 is also a proper result when the amount is exactly
// half the long edge. The binding therefore asks here first. The choice of base has to stay in
// step with that function: recorded edge when trimming is off, the sheet's own otherwise or when 0
// is recorded.
bool IsTrimBaseKnown(IDataMgr* dataMgr) {
    std::string trim;
    if (!dataMgr || dataMgr->GetOptionString("BookletTrim", trim) != S_OK) return false;
    if (trim == "Off") {
        int recorded = 0;
        if (dataMgr->GetOptionInt("TrimWidthLongEdgeSize", recorded) != S_OK) return false;
        if (recorded < 0) return false;
        if (recorded > 0) return true;
        // None recorded yet: the booklet sheet's own long edge is the base.
    }
    int longEdge = 0;
    return ReadBookletSheetLongEdge(dataMgr, longEdge);
}

// The inner division gives thousandths of an inch, and adding 5 before dividing by 10 rounds them
// to hundredths. 254 (25.4 mm) becomes 1000, then 1005 / 10 = 100, which is 1.00 inch; 30 becomes
// 118, then 123 / 10 = 12. The wide type keeps the product and the magnitude of the smallest int
// from overflowing.
int TenthMillimetreToHundredthInch(int value) {
    const long long magnitude = std::llabs(static_cast<long long>(value));
    const long long inches = (magnitude * 1000 / 254 + 5) / 10;
    return static_cast<int>(value < 0 ? -inches : inches);
}

// In inches 105 gives "1.05", where the fraction 5 needs its extra zero; in millimetres 1485 gives
// "148.5". The separator goes in last, in place of the only dot, so it may be longer than one
// character.
std::u16string FormatTrimRangeNumber(int value, bool inches, const std::u16string& separator) {
    const long long magnitude = std::llabs(static_cast<long long>(value));
    std::string text;
    if (inches) {
        const long long fraction = magnitude % 100;
        text = std::to_string(magnitude / 100) + "." + (fraction < 10 ? "0" : "") + std::to_string(fraction);
    } else {
        text = std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
    }
    std::u16string wide = Widen(text);
    const size_t dot = wide.find(u'.');
    if (dot != std::u16string::npos) wide.replace(dot, 1, separator);
    return wide;
}

std::u16string FormatString128(const std::u16string& pattern, const std::vector<std::u16string>& texts) {
    return FormatTextSafe(pattern, texts, 128);
}

// ---- binding ---------------------------------------------------------------------------------

bool CDspInfo_TrimWidth::ReadValue() {
    // Leaves the shown value as it was when there is no base. The result is true only when the
    // shown value changed. With a long edge of 4200 and a stored amount of 30, the value is 2100 -
    // 30 = 2070.
    if (!IsTrimBaseKnown(m_dataMgr)) return false;
    int stored = 0;
    m_dataMgr->GetOptionInt(m_featureName, stored);
    const int shown = GetTrimWidthLimit(stored, m_dataMgr);
    if (shown == m_value) return false;
    m_value = shown;
    return true;
}

bool CDspInfo_TrimWidth::WriteValue() {
    // Without the long edge the shown value means nothing: nothing is written.
    if (!IsTrimBaseKnown(m_dataMgr)) return false;
    int stored = 0;
    m_dataMgr->GetOptionInt(m_featureName, stored);
    // The stored amount is converted and compared with the shown value, so an unchanged width is
    // not written again.
    if (GetTrimWidthLimit(stored, m_dataMgr) == m_value) return false;
    // The same conversion leads back, because half less (half less x) is x: 2070 shown with a half
    // of 2100 stores 30.
    m_dataMgr->SetOptionInt(m_featureName, GetTrimWidthLimit(m_value, m_dataMgr));
    return true;
}

// The ends change places: the smallest cut leaves the largest width. If amounts from 20 to 150 may
// be stored and half the edge is 2100, the box accepts 1950 to 2080.
int CDspInfo_TrimWidth::GetMaxValue() { return GetTrimWidthLimit(CDspInfo_Value::GetMinValue(), m_dataMgr); }
int CDspInfo_TrimWidth::GetMinValue() { return GetTrimWidthLimit(CDspInfo_Value::GetMaxValue(), m_dataMgr); }

// ---- controls --------------------------------------------------------------------------------

bool CSpinEditBox_TrimWidth::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    // The helper's false for an unsupported feature ends the set-up here, before the base class
    // does its part.
    if (!InitializeTrimWidth(*this, m_dataMgr, toolTip)) return false;
    return CSpinEditBox_Decimal::Initialize(toolTip);
}

// The message needs the bare name, so the title is cut at its first "%s" and then at its first
// line break, and trailing spaces go last because either cut can expose them. "Trim width %s mm"
// becomes "Trim width".
void CSpinEditBox_TrimWidth::ShowInvalidInputMessage() {
    std::u16string title = StripAccelerators(SelectTitleVariant(GetFeatureTitle()));
    const size_t placeholder = title.find(u"%s");
    if (placeholder != std::u16string::npos) title.erase(placeholder);
    const size_t lineBreak = title.find_first_of(u"\r\n");
    if (lineBreak != std::u16string::npos) title.erase(lineBreak);
    while (!title.empty() && title.back() == u' ') title.pop_back();
    ShowRangeMessage(title);
}

bool CStaticText_DisplayTrimWidth::Initialize(CToolTip* toolTip) {
    return InitializeTrimWidth(*this, m_dataMgr, toolTip);
}

bool CStaticText_DisplayTrimWidth::Refresh(CMsgInfo&) {
    CheckChanges();
    // The binding has already mirrored these limits, so they are widths that remain and not
    // amounts cut off. Without a binding both are 0.
    int min = m_dspInfo ? m_dspInfo->GetMinValue() : 0;
    int max = m_dspInfo ? m_dspInfo->GetMaxValue() : 0;
    const bool inches = ReadSetting(m_dataMgr, "Units") == "Inches";
    if (inches) {
        min = TenthMillimetreToHundredthInch(min);
        max = TenthMillimetreToHundredthInch(max);
    }
    const std::u16string unit = DisplayName(m_dataMgr, inches ? "Units_Inches" : "Units_Millimeter");
    const std::u16string separator = DecimalSeparator(m_dataMgr);
    // The texts fill the "%s" marks in order, so the pattern has to name minimum, maximum and unit
    // in that sequence.
    m_rangeText = FormatString128(DisplayName(m_dataMgr, "InputRange"),
                                  {FormatTrimRangeNumber(min, inches, separator),
                                   FormatTrimRangeNumber(max, inches, separator), unit});
    SetWindowTextW(m_hWnd, m_rangeText.c_str());
    UpdateDisplay();
    return true;
}

bool CStaticText_TrimmingSize::Refresh(CMsgInfo&) {
    CheckChanges();
    const bool inches = ReadSetting(m_dataMgr, "Units") == "Inches";
    int width = 0;
    // This text takes the stored amount as it is, without GetTrimWidthLimit: it shows what is cut
    // off, unlike the range text. A failed read shows 0.
    if (m_dataMgr) m_dataMgr->GetOptionInt("TrimWidth", width);
    const std::u16string number =
        inches ? FormatDecimalText(TenthMillimetreToHundredthInch(width), 100, 2, DecimalSeparator(m_dataMgr), false)
               : FormatDecimalText(width, 10, 1, DecimalSeparator(m_dataMgr), false);
    // Message-style inserts: "%1" the number, "%2" the unit; the pattern is never a format.
    std::u16string text;
    // One pass over the pattern, so an inserted text is not searched for marks itself. A "%"
    // followed by anything but 1 or 2, or standing at the end, is copied unchanged.
    const std::u16string pattern = GetFeatureTitle();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && (pattern[i + 1] == u'1' || pattern[i + 1] == u'2')) {
            text += pattern[i + 1] == u'1' ? number : (inches ? u"\"" : u"mm");
            ++i;
        } else {
            text += pattern[i];
        }
    }
    if (text.size() > 127) text.resize(127);
    SetWindowTextW(m_hWnd, text.c_str());
    UpdateDisplay();
    return true;
}

// The option is changed before the later settings are read, so each return after that point posts
// a refresh, even those that answer 0 for a setting that could not be read.
LRESULT CCheckBox_TrimWidth::OnCommand(CMsgInfo& msg) {
    if (!m_dspInfo || !m_dataMgr) return 0;
    std::u16string section;
    m_dataMgr->GetResourceSection("String", section);
    CCstMessageCreator creator(m_dataMgr, section, m_hDlg);
    const bool checked = SendMessageW(m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
    m_dspInfo->ChangeOption(&creator, m_dspInfo->CountVisibleOptions(FindOnOffOption(checked)));
    if (!checked) {
        PostRefresh(msg);
        return 1;
    }
    std::string pdl;
    if (m_dataMgr->GetOptionString("PDLKind", pdl) != S_OK) {
        PostRefresh(msg);
        return 0;
    }
    // Only PostScript goes on to the output paper; for any other kind the work ends with the
    // option.
    if (pdl != "PS") {
        PostRefresh(msg);
        return 1;
    }
    std::string paper;
    if (m_dataMgr->GetOptionString("PaperSize", paper) != S_OK) {
        PostRefresh(msg);
        return 0;
    }
    // Names must match exactly. A paper in this list leaves the output size as it is.
    static const char* const kTrimmable[] = {"A3", "A4", "A5", "B4", "B5", "Statement", "Letter", "Tabloid"};
    for (const char* size : kTrimmable) {
        if (paper == size) {
            PostRefresh(msg);
            return 1;
        }
    }
    // Both choices are in the list above. "Legal", for one, is not, so it gets "Tabloid" in a
    // letter region and "A3" elsewhere.
    m_dataMgr->SetOptionString("BookletOutputPaperSize", IsLetterRegion() ? "Tabloid" : "A3");
    PostRefresh(msg);
    return 1;
}

}  // namespace Kwpf
