// Whole-number, spin and decimal boxes, with the parsing and formatting of their texts.
#include "controls/ctlnumber.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Converts between the text of number boxes and the integers their settings hold, and keeps
// up-down controls in step. A typed text goes through CheckValueText, which answers true when it
// refuses the text and otherwise leaves the number in m_parsed (whole numbers) or m_displayValue
// (decimals). Leaving the box, validation or a spin step then turns that number into the stored
// unit and writes it through m_dspInfo. Decimals are handled as integers times a scale, so no
// floating point is involved. Products are formed in 64 bits and limited to int at the end.
int Saturate(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The buffer holds the longest 64-bit number, 20 characters with its sign, and the terminator; the
// characters are plain ASCII, so widening them one by one is enough.
std::u16string Decimal(long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%lld", value);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

// Digits only (at least one); the value, false beyond the range of long long's safe part.
bool ParseDigits(const std::u16string& digits, long long& value) {
    // At most 18 significant digits are let through; twenty zeros followed by a 5 still read as 5,
    // and a text of zeros only reads as 0.
    if (digits.empty() || digits.size() > 18) {
        // Leading zeros do not make a number bigger.
        size_t first = digits.find_first_not_of(u'0');
        if (digits.empty() || (first != std::u16string::npos && digits.size() - first > 18)) return false;
    }
    value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
        // Tested after every digit, so value is at most 10^17 before the next multiplication, and
        // 10^18 + 9 still fits into 64 bits. On failure value may hold a partial number; callers
        // must not use it.
        if (value > 100000000000000000LL) return false;
    }
    return true;
}

// The number of decimal digits of a scale (log10, truncated): 10 gives 1, 100 gives 2.
int ScaleDigits(int scale) {
    int digits = 0;
    for (long long s = scale; s >= 10; s /= 10) ++digits;
    return digits;
}

// An exponent of 0 or less gives 1.
long long PowerOfTen(int exponent) {
    long long p = 1;
    for (int i = 0; i < exponent; ++i) p *= 10;
    return p;
}

// Reads the id of the up-down control that belongs to the box; 0 means there is none or it could
// not be read.
int ReadSubResource(IDataMgr* dataMgr, const std::string& name) {
    std::u16string library;
    DWORD id = 0;
    if (!dataMgr || !ReadLayout([&] { return dataMgr->GetResource(name, "SubResource", library, id); })) return 0;
    return static_cast<int>(id);
}

// What the spin boxes share with their up-down control.
void ApplySpinState(CCtrlBase& box, int spinId) {
    if (HWND spin = GetDlgItem(box.GetDlgHandle(), spinId)) box.ApplyDisplayState(spin);
}

bool IsSpinWindow(CCtrlBase& box, int spinId, HWND window) {
    // A null window has to be refused first: GetDlgItem returns null for a missing control, and
    // GetFocus may return null too, so the two would compare equal.
    return window && spinId != 0 && window == GetDlgItem(box.GetDlgHandle(), spinId);
}

bool InitializeWithSpin(CCtrlBase& box, CToolTip* toolTip, int spinId) {
    // The qualified name bypasses virtual dispatch. An ordinary call would land in the spin box's
    // own override, which calls this function again without end.
    const bool result = box.CCtrlBase::Initialize(toolTip);
    if (!box.IsFeatureSupported()) {
        HWND spin = GetDlgItem(box.GetDlgHandle(), spinId);
        if (spin) {
            box.ShowByState(kStateHidden, spin);
        } else {
            box.ShowByState(kStateHidden, nullptr);
        }
    }
    return result;
}

}  // namespace

// Accepts an optional minus and digits, nothing else: no plus sign, blanks or separators. On
// failure value is left as it was.
bool ParseIntegerText(const std::u16string& text, int& value) {
    if (text.empty()) return false;
    const bool negative = text[0] == u'-';
    const std::u16string digits = negative ? text.substr(1) : text;
    if (text == u"-" || text == u"-0") return false;
    long long n = 0;
    if (!ParseDigits(digits, n)) return false;
    if (negative) n = -n;
    // The range is tested with the sign applied, so "-2147483648" is accepted while "2147483648"
    // is not.
    if (n > INT_MAX || n < INT_MIN) return false;
    value = static_cast<int>(n);
    return true;
}

// Reads a decimal text as an integer times scale, which is expected to be a power of ten. With
// scale 100 and one decimal "12.5" gives 12 * 100 + 50 = 1250. On failure value is left as it was.
bool ParseDecimalText(const std::u16string& text, int& value, int scale, int decimals, const std::u16string& separator,
                      bool acceptExtraDecimals) {
    if (scale <= 0 || text.empty()) return false;
    // A whole part beyond any int is out of range whatever the scale; refused before it is
    // multiplied, the product of the rest stays within 64 bits (2^31 times an int scale).
    constexpr long long kMaxWhole = static_cast<long long>(INT_MAX) + 1;
    const size_t sep = separator.empty() ? std::u16string::npos : text.find(separator);
    // Counts the characters after the separator, so with one decimal allowed "12.50" is refused
    // although its last digit is zero.
    if (sep != std::u16string::npos && !acceptExtraDecimals &&
        static_cast<long long>(text.size() - sep - separator.size()) > decimals) {
        return false;
    }
    const bool negative = text[0] == u'-';
    long long result = 0;
    if (sep == std::u16string::npos) {
        long long n = 0;
        if (!ParseDigits(negative ? text.substr(1) : text, n) || n > kMaxWhole) return false;
        result = n * scale;
    } else {
        // A text that begins with the separator, such as ".5", is refused; "12." is accepted and
        // reads as 12.
        if (sep == 0) return false;
        if (text.find(separator, sep + separator.size()) != std::u16string::npos) return false;
        std::u16string whole = text.substr(0, sep);
        if (negative) whole.erase(0, 1);
        long long n = 0;
        if (!whole.empty() && (!ParseDigits(whole, n) || n > kMaxWhole)) return false;
        std::u16string fraction = text.substr(sep + separator.size());
        // The digits are checked before the resize below, which could otherwise cut off a wrong
        // character unseen.
        for (char16_t c : fraction) {
            if (c < u'0' || c > u'9') return false;
        }
        const size_t digits = static_cast<size_t>(ScaleDigits(scale));
        // Filling up with zeros gives the fraction the weight of the scale: at scale 100 the "5"
        // of "12.5" becomes "50". Surplus digits are cut, not rounded, so "12.567" gives 1256
        // where extra decimals are accepted.
        fraction.resize(digits, u'0');
        long long f = 0;
        if (!fraction.empty() && !ParseDigits(fraction, f)) return false;
        result = f + static_cast<long long>(scale) * n;
    }
    // The sign is applied to the sum, so the fraction counts away from zero: "-1.5" at scale 100
    // is -150, not -100 + 50.
    if (negative) result = -result;
    if (result > INT_MAX || result < INT_MIN) return false;
    value = static_cast<int>(result);
    return true;
}

// Counterpart of ParseDecimalText. 1250 with scale 100 and one decimal gives whole 12, unit 100 /
// 10 = 10 and fraction 50 / 10 = 5, hence "12.5". Digits that are not shown are cut; rounding is
// the caller's task, see RoundForDisplay.
std::u16string FormatDecimalText(int value, int scale, int decimals, const std::u16string& separator,
                                 bool dropZeroFraction) {
    if (scale <= 0) scale = 1;
    if (decimals > 3) decimals = 3;
    if (decimals <= 0) return Decimal(static_cast<long long>(value) / scale);
    // Widened before the negation, because the positive counterpart of INT_MIN does not fit into
    // an int.
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    const long long whole = magnitude / scale;
    long long unit = scale / PowerOfTen(decimals);
    if (unit <= 0) unit = 1;
    const long long fraction = (magnitude % scale) / unit;
    // The sign is written separately, since a whole part of 0 would lose it: -5 at scale 10 has to
    // become "-0.5".
    std::u16string text = value < 0 ? u"-" : u"";
    text += Decimal(whole);
    if (fraction == 0 && dropZeroFraction) return text;
    std::u16string digits = Decimal(fraction);
    // Leading zeros of the fraction must be put back: 1205 at scale 100 has the fraction 5, which
    // with two decimals reads "05", so the text is "12.05".
    if (digits.size() < static_cast<size_t>(decimals)) digits.insert(0, decimals - digits.size(), u'0');
    text += separator.empty() ? u"." : separator;
    text += digits;
    return text;
}

// Converts a stored length to the display unit. It works on the magnitude and restores the sign
// last, so negative values round like positive ones; millimetres pass unchanged.
int MillimetreToUnits(int stored, int units) {
    const long long m = stored < 0 ? -static_cast<long long>(stored) : stored;
    long long d = m;
    if (units == kUnitsInch) {
        // The division leaves one extra digit, which the + 5 rounds away: 2100 gives 2100000 / 254
        // = 8267, then 8272 / 10 = 827.
        d = (m * 1000 / 254 + 5) / 10;
    } else if (units == kUnitsPoint) {
        // 2100 gives 8267 as for inches, 8267 * 72 / 100 = 5952, then 5957 / 10 = 595.
        d = (m * 1000 / 254 * 72 / 100 + 5) / 10;
    }
    return Saturate(stored < 0 ? -d : d);
}

// Reverses MillimetreToUnits, but not exactly, as both directions round: 2100 becomes 827 in
// inches, and 827 comes back as 2101. Callers that store the result must limit it to the setting's
// range again.
int UnitsToMillimetre(int display, int units) {
    const long long m = display < 0 ? -static_cast<long long>(display) : display;
    long long s = m;
    if (units == kUnitsInch) {
        s = (m * 254 / 10 + 5) / 10;
    } else if (units == kUnitsPoint) {
        s = (m * 1000 / 72 * 254 / 100 + 5) / 10;
    }
    return Saturate(display < 0 ? -s : s);
}

// ---------------------------------------------------------------------------------------------
// CEditBox_Value

CEditBox_Value::CEditBox_Value(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int scale)
    : CEditBox(uiInfo, dataMgr, dialog, name), m_scale(scale <= 0 ? 1 : scale) {}

// Returns false only for a refused text; without a binding there is nothing to check.
bool CEditBox_Value::Validate() {
    if (!m_dspInfo) return true;
    const int state = m_dspInfo->GetDisplayState();
    // Other states (a checked setting) keep what is stored: writing the value of a text that was
    // not read would replace the setting.
    if (state != kStateNormal && state != kStateDisabled && state != kStateHidden) return true;
    std::u16string text = ReadWindowText();
    if (CheckValueText(text)) {
        // The flag stays set until SetFocus has returned, because a focus change sends its
        // messages at once, while this method is still running.
        m_validating = true;
        ShowInvalidInputMessage();
        ShowDisplayValue(m_dspInfo->GetValue());
        SetFocus(m_hWnd);
        m_validating = false;
        return false;
    }
    m_dspInfo->SetValue(DisplayToStored(m_parsed));
    m_dspInfo->WriteValue();
    return true;
}

// Shows the stored value again and writes nothing, so a text that was not taken over before is
// dropped.
void CEditBox_Value::OnLeave(CMsgInfo&) {
    if (m_dspInfo) ShowDisplayValue(StoredToDisplay(m_dspInfo->GetValue()));
    m_leaving = true;
}

void CEditBox_Value::ReloadContent() {
    CEditBox::ReloadContent();
    if (m_titleId != 0) SetDlgItemTextW(m_hDlg, m_titleId, GetTitleText().c_str());
    std::u16string maxText;
    std::u16string minText;
    FormatDisplayRange(maxText, minText);
    // The box takes as many characters as the longer end of the range needs: for -5 to 100 that is
    // three.
    SendMessageW(m_hWnd, EM_LIMITTEXT, std::max(maxText.size(), minText.size()), 0);
}

void CEditBox_Value::ShowValue() {
    if (m_dspInfo) ShowDisplayValue(m_dspInfo->GetValue());
    UpdateDisplay();
}

// Reloads on every call, whatever changed. Both calls are virtual, so derived boxes renew their
// title, text limit and spin range here as well.
void CEditBox_Value::ApplyChanges(int, bool) {
    ReloadContent();
    ShowValue();
}

// Nothing is stored while the user types; the number is taken over when the box loses the focus or
// is validated.
LRESULT CEditBox_Value::StoreWindowText(CMsgInfo&) { return 1; }

// An accepted text is stored, written and followed by a refresh, so that other controls can react
// to the new value.
LRESULT CEditBox_Value::OnKillFocus(CMsgInfo& msg) {
    if (!m_dspInfo) return 1;
    std::u16string text = ReadWindowText();
    if (!CheckValueText(text)) {
        m_dspInfo->SetValue(DisplayToStored(m_parsed));
        ShowDisplayValue(m_dspInfo->GetValue());
        m_dspInfo->WriteValue();
        PostRefresh(msg);
    } else if (IsValidationWanted(&msg)) {
        ShowInvalidInputMessage();
        ShowDisplayValue(m_dspInfo->GetValue());
        SetFocus(m_hWnd);
    }
    return 1;
}

void CEditBox_Value::WriteWindowText(const std::u16string& text) { CEditBox::WriteWindowText(text); }

// Returns true when the text is refused, and m_parsed then keeps its former number. An accepted
// text is also normalised: "007" comes back as "7".
bool CEditBox_Value::CheckValueText(std::u16string& text) {
    int n = 0;
    if (!m_dspInfo || !ParseIntegerText(text, n)) return true;
    // The limits are in stored units, so the typed number is scaled first, in 64 bits to avoid an
    // overflow: 50 at scale 10 is compared as 500.
    const long long stored = static_cast<long long>(n) * m_scale;
    if (stored > m_dspInfo->GetMaxValue() || stored < m_dspInfo->GetMinValue()) return true;
    m_parsed = n;
    text = Decimal(n);
    return false;
}

void CEditBox_Value::ShowInvalidInputMessage() {
    // Starts from the feature's own title instead of GetTitleText, which in decimal boxes already
    // contains the range; the message gets the limits separately.
    ShowRangeMessage(TruncateAtPlaceholder(StripAccelerators(SelectTitleVariant(GetFeatureTitle()))));
}

void CEditBox_Value::FormatDisplayRange(std::u16string& maxText, std::u16string& minText) {
    int max = 0;
    int min = 0;
    // The maximum comes first here and in FormatDisplayRange, while ShowFor takes the minimum
    // first. All arguments of a call have the same type, so the compiler does not notice a swap.
    GetDisplayRange(max, min);
    FormatNumber(max, maxText);
    FormatNumber(min, minText);
}

void CEditBox_Value::ShowRangeMessage(const std::u16string& title) {
    std::u16string maxText;
    std::u16string minText;
    FormatDisplayRange(maxText, minText);
    CCstMessage_01 message(m_dataMgr, StringSection(), m_hDlg);
    message.ShowFor(title, minText, maxText);
}

int CEditBox_Value::DisplayToStored(int value) { return Saturate(static_cast<long long>(value) * m_scale); }
// The division truncates towards zero, so a stored 57 at scale 10 shows as 5.
int CEditBox_Value::StoredToDisplay(int value) { return value / m_scale; }
void CEditBox_Value::ShowDisplayValue(int value) { WriteWindowText(Decimal(value)); }
// The scale is kept at 1 or more because StoredToDisplay divides by it.
void CEditBox_Value::SetScale(int scale) { m_scale = scale <= 0 ? 1 : scale; }
int CEditBox_Value::GetScale() { return m_scale; }

void CEditBox_Value::GetDisplayRange(int& max, int& min) {
    max = m_dspInfo ? Saturate(static_cast<long long>(m_dspInfo->GetMaxValue()) * m_scale) : 0;
    min = m_dspInfo ? Saturate(static_cast<long long>(m_dspInfo->GetMinValue()) * m_scale) : 0;
}

void CEditBox_Value::FormatNumber(int value, std::u16string& text) { text = Decimal(value); }
int CEditBox_Value::GetStoredMin() { return m_dspInfo ? m_dspInfo->GetMinValue() : 0; }
int CEditBox_Value::GetStoredMax() { return m_dspInfo ? m_dspInfo->GetMaxValue() : 0; }

// ---------------------------------------------------------------------------------------------
// CSpinEditBox

CSpinEditBox::CSpinEditBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CEditBox_Value(uiInfo, dataMgr, dialog, name, 1), m_spinId(ReadSubResource(dataMgr, name)) {}

bool CSpinEditBox::Initialize(CToolTip* toolTip) {
    return InitializeWithSpin(*this, toolTip, m_spinId);
}

void CSpinEditBox::UpdateDisplay() {
    CEditBox_Value::UpdateDisplay();
    ApplySpinState(*this, m_spinId);
}

bool CSpinEditBox::IsOwnId(int id) { return CEditBox_Value::IsOwnId(id) || (id != 0 && id == m_spinId); }

bool CSpinEditBox::IsOwnWindow(HWND window) {
    return CEditBox_Value::IsOwnWindow(window) || IsSpinWindow(*this, m_spinId, window);
}

LRESULT CSpinEditBox::OnDeltaPos(CMsgInfo& msg) {
    // Steps count only while the edit box or its up-down control has the focus.
    if (!m_dspInfo || !IsOwnWindow(GetFocus())) return 0;
    auto* updown = reinterpret_cast<NMUPDOWN*>(msg.m_lParam);
    if (!updown) return 0;
    std::u16string text = ReadWindowText();
    // A step starts from the typed number if it is valid, even if it was not stored yet, and
    // otherwise from the setting's value.
    const int stored = CheckValueText(text) ? m_dspInfo->GetValue() : DisplayToStored(m_parsed);
    updown->iPos = stored;
    SendDlgItemMessageW(m_hDlg, m_spinId, UDM_SETPOS32, 0, stored);
    // The sum is formed in 64 bits and then limited: at 99 with a maximum of 100 a step of 5 stops
    // at 100.
    long long value = static_cast<long long>(stored) + updown->iDelta;
    if (value > m_dspInfo->GetMaxValue()) value = m_dspInfo->GetMaxValue();
    if (value < m_dspInfo->GetMinValue()) value = m_dspInfo->GetMinValue();
    m_dspInfo->SetValue(static_cast<int>(value));
    // The box itself is not rewritten here; the new number appears with the refresh.
    if (m_dspInfo->WriteValue()) PostRefresh(msg);
    return 1;
}

void CSpinEditBox::ReloadContent() {
    CEditBox_Value::ReloadContent();
    if (!m_dspInfo) return;
    SendDlgItemMessageW(m_hDlg, m_spinId, UDM_SETRANGE32, static_cast<WPARAM>(StoredToDisplay(m_dspInfo->GetMinValue())),
                        StoredToDisplay(m_dspInfo->GetMaxValue()));
}

// Cleans the text after each edit: commas are taken out, so "1,200" becomes "1200", and an edit
// that leaves an unacceptable text is undone.
LRESULT CSpinEditBox::StoreWindowText(CMsgInfo&) {
    // Writing the text back and undoing send EN_UPDATE again; those are this call's own.
    static thread_local bool busy = false;
    // The flag is one per thread, not per box, so every return after it is set must clear it, or
    // all spin boxes of the thread would stop checking.
    if (busy) return 1;
    busy = true;
    const std::u16string typed = ReadWindowText();
    std::u16string text;
    for (char16_t c : typed) {
        if (c != u',') text += c;
    }
    if (IsTextAcceptable(text)) {
        if (text != typed) WriteWindowText(text);
    } else {
        SendMessageW(m_hWnd, EM_UNDO, 0, 0);
    }
    // After EM_UNDO the buffer holds the rejected edit, and a second undo would bring it back.
    // Emptying it makes the next EM_UNDO concern only the next edit.
    SendMessageW(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0);
    busy = false;
    return 1;
}

int CSpinEditBox::GetSpinId() { return m_spinId; }

// ---------------------------------------------------------------------------------------------
// CEditBox_Decimal

CEditBox_Decimal::CEditBox_Decimal(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                   int decimals, int scale, bool unitConversion)
    : CEditBox_Value(uiInfo, dataMgr, dialog, name, scale),
      m_decimals(static_cast<short>(decimals)),
      m_unitConversion(unitConversion) {
    if (!dataMgr || dataMgr->GetOptionW("DecimalComma", m_separator) != S_OK || m_separator.empty()) {
        // Without the user's separator the point is the one every text can be read with.
        m_separator = u'.';
    }
}

// Has to change together with GetEffectiveScale. With one decimal and scale 10, millimetres use 1
// place and scale 10, inches 2 and 100, points 0 and 1: a stored 2100 shows as 210.0, 8.27 or 595.
int CEditBox_Decimal::GetDecimalPlaces() {
    int decimals = m_decimals;
    if (m_unitConversion) {
        const int units = GetUnits();
        if (units == kUnitsInch) ++decimals;
        if (units == kUnitsPoint) --decimals;
    }
    if (decimals < 0) decimals = 0;
    if (decimals > 3) decimals = 3;
    return decimals;
}

int CEditBox_Decimal::GetEffectiveScale() {
    if (!m_unitConversion) return m_scale;
    const int units = GetUnits();
    if (units == kUnitsInch) return m_scale * 10;
    // Never falls below 1, since the result is used as a divisor.
    if (units == kUnitsPoint) return m_scale >= 10 ? m_scale / 10 : 1;
    return m_scale;
}

// Unlike in the base class, the scale does not multiply or divide the value here; it only tells
// where the decimal point stands in the text.
int CEditBox_Decimal::StoredToDisplay(int value) {
    return m_unitConversion ? MillimetreToUnits(value, GetUnits()) : value;
}

int CEditBox_Decimal::DisplayToStored(int value) {
    return m_unitConversion ? UnitsToMillimetre(value, GetUnits()) : value;
}

void CEditBox_Decimal::GetDisplayRange(int& max, int& min) {
    max = StoredToDisplay(GetStoredMax());
    min = StoredToDisplay(GetStoredMin());
}

// Prepares a value for FormatDecimalText, which cuts digits, by adding half a unit of the last
// shown place. 1256 with scale 100 and one decimal becomes 1256 + 5 = 1261 and then shows as 12.6.
int CEditBox_Decimal::RoundForDisplay(int value, int max, int min, int scale, int decimals) {
    if (value > max) value = max;
    if (value < min) value = min;
    const int digits = ScaleDigits(scale);
    if (value != 0 && decimals < digits) {
        const long long half = 5 * PowerOfTen(digits - decimals - 1);
        const long long moved = value > 0 ? static_cast<long long>(value) + half : static_cast<long long>(value) - half;
        // At the edge of the range the value stays unrounded, so that the text shown is not a
        // number beyond the limits.
        if (moved <= max && moved >= min) value = static_cast<int>(moved);
    }
    return value;
}

void CEditBox_Decimal::FormatNumber(int value, std::u16string& text) {
    text = FormatDecimalText(value, GetEffectiveScale(), GetDecimalPlaces(), m_separator, false);
}

// Expects a value in display units. m_displayValue keeps it unrounded, so rounding for the text
// does not add up over several spin steps.
void CEditBox_Decimal::ShowDisplayValue(int value) {
    m_displayValue = value;
    std::u16string text;
    if (m_unitConversion) {
        int max = 0;
        int min = 0;
        GetDisplayRange(max, min);
        FormatNumber(RoundForDisplay(value, max, min, GetEffectiveScale(), GetDecimalPlaces()), text);
    } else {
        FormatNumber(value, text);
    }
    if (text != ReadWindowText()) WriteWindowText(text);
}

void CEditBox_Decimal::ShowValue() {
    if (m_dspInfo) ShowDisplayValue(StoredToDisplay(m_dspInfo->GetValue()));
    UpdateDisplay();
}

const std::u16string& CEditBox_Decimal::GetTitleText() {
    m_titleText = CCtrlBase::GetTitleText();
    // Only a title with a place for the range is completed. The result lives in m_titleText, and
    // the next call overwrites it.
    if (m_titleText.find(u"%s") == std::u16string::npos || !m_dataMgr) return m_titleText;
    const int units = GetUnits();
    // Any unit other than millimetres and points is named as inches.
    const char* unitFeature = units == kUnitsMillimetre ? "Units_Millimeter"
                              : units == kUnitsPoint    ? "Units_Points"
                                                        : "Units_Inches";
    std::u16string unitName;
    if (!m_dataMgr->GetFeatureDisplayNameW(unitFeature, unitName)) unitName.clear();
    std::u16string rangeFormat;
    if (!m_dataMgr->GetFeatureDisplayNameW("InputRange", rangeFormat)) rangeFormat.clear();
    std::u16string maxText;
    std::u16string minText;
    FormatDisplayRange(maxText, minText);
    // The format receives the minimum, the maximum and the unit name in this order; texts that
    // could not be read take part as empty ones.
    const std::u16string range = FormatTextSafe(rangeFormat, {minText, maxText, unitName}, 128);
    m_titleText = FormatString256(m_titleText, range);
    return m_titleText;
}

LRESULT CEditBox_Decimal::OnKillFocus(CMsgInfo& msg) {
    if (!m_dspInfo) return 1;
    std::u16string text = ReadWindowText();
    if (!CheckValueText(text)) {
        int stored = DisplayToStored(m_displayValue);
        // The conversion back can overshoot: with a maximum of 2100 the box allows 8.27 inches,
        // which converts to 2101 and is brought back to 2100.
        if (stored < GetStoredMin()) stored = GetStoredMin();
        if (stored > GetStoredMax()) stored = GetStoredMax();
        m_dspInfo->SetValue(stored);
        m_dspInfo->WriteValue();
        PostRefresh(msg);
    } else if (IsValidationWanted(&msg)) {
        RefuseText();
    }
    return 1;
}

// Needs m_dspInfo, which the caller has checked. The focus is set last, after the message is done
// with it.
void CEditBox_Decimal::RefuseText() {
    ShowInvalidInputMessage();
    std::u16string shown;
    FormatNumber(StoredToDisplay(m_dspInfo->GetValue()), shown);
    WriteWindowText(shown);
    SetFocus(m_hWnd);
}

bool CEditBox_Decimal::CheckValueText(std::u16string& text) {
    if (text.empty() || text == u"-") return true;
    // A minus sign only where the setting can be negative ("-0" is no width of a sheet).
    if (text[0] == u'-' && !(m_dspInfo && m_dspInfo->GetMinValue() < 0)) return true;
    std::u16string rest = text[0] == u'-' ? text.substr(1) : text;
    if (!m_separator.empty()) {
        // The search goes on at the same place because the erase moves the rest forward. All
        // separators are removed here; ParseDecimalText refuses a text with more than one.
        for (size_t at = rest.find(m_separator); at != std::u16string::npos; at = rest.find(m_separator, at)) {
            rest.erase(at, m_separator.size());
        }
    }
    for (char16_t c : rest) {
        if (c < u'0' || c > u'9') return true;
    }
    int value = 0;
    if (!ParseDecimalText(text, value, GetEffectiveScale(), GetDecimalPlaces(), m_separator, false)) return true;
    int max = 0;
    int min = 0;
    GetDisplayRange(max, min);
    // Compared in display units, so the user is held to the same limits that the title and the
    // message show.
    if (value > max || value < min) return true;
    m_displayValue = value;
    return false;
}

// ---------------------------------------------------------------------------------------------
// CSpinEditBox_Decimal

CSpinEditBox_Decimal::CSpinEditBox_Decimal(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                           const std::string& name, int decimals, int scale, bool unitConversion)
    : CEditBox_Decimal(uiInfo, dataMgr, dialog, name, decimals, scale, unitConversion),
      m_spinId(ReadSubResource(dataMgr, name)) {}

bool CSpinEditBox_Decimal::Initialize(CToolTip* toolTip) {
    return InitializeWithSpin(*this, toolTip, m_spinId);
}

void CSpinEditBox_Decimal::UpdateDisplay() {
    CEditBox_Decimal::UpdateDisplay();
    ApplySpinState(*this, m_spinId);
}

bool CSpinEditBox_Decimal::IsOwnId(int id) { return CEditBox_Decimal::IsOwnId(id) || (id != 0 && id == m_spinId); }

bool CSpinEditBox_Decimal::IsOwnWindow(HWND window) {
    return CEditBox_Decimal::IsOwnWindow(window) || IsSpinWindow(*this, m_spinId, window);
}

bool CSpinEditBox_Decimal::Validate() {
    if (!m_dspInfo) return true;
    std::u16string text = ReadWindowText();
    if (CheckValueText(text)) {
        // As in the base class, the flag covers the message and the focus change.
        m_validating = true;
        std::u16string shown;
        FormatNumber(StoredToDisplay(m_dspInfo->GetValue()), shown);
        WriteWindowText(shown);
        ShowInvalidInputMessage();
        SetFocus(m_hWnd);
        m_validating = false;
        return false;
    }
    int stored = DisplayToStored(m_displayValue);
    if (stored < GetStoredMin()) stored = GetStoredMin();
    if (stored > GetStoredMax()) stored = GetStoredMax();
    m_dspInfo->SetValue(stored);
    m_dspInfo->WriteValue();
    return true;
}

int CSpinEditBox_Decimal::ComputeSpinValue(CMsgInfo& msg) {
    std::u16string text = ReadWindowText();
    // The answer is ignored on purpose: a refused text leaves m_displayValue alone, and the step
    // then starts from the last good value.
    CheckValueText(text);
    // One step moves the last visible digit: scale 100 with two decimals gives 1, so 8.27 goes to
    // 8.28; with one decimal it gives 10.
    long long step = GetEffectiveScale() / PowerOfTen(GetDecimalPlaces());
    if (step <= 0) step = 1;
    auto* updown = reinterpret_cast<NMUPDOWN*>(msg.m_lParam);
    const long long delta = updown ? updown->iDelta : 0;
    long long value = m_displayValue + step * delta;
    int max = 0;
    int min = 0;
    GetDisplayRange(max, min);
    if (value > max) value = max;
    if (value < min) value = min;
    return static_cast<int>(value);
}

LRESULT CSpinEditBox_Decimal::OnDeltaPos(CMsgInfo& msg) {
    if (!m_dspInfo || !IsOwnWindow(GetFocus())) return 0;
    m_displayValue = ComputeSpinValue(msg);
    // A step to a range end can convert to a millimetre value just beyond the stored limits.
    int stored = DisplayToStored(m_displayValue);
    if (stored < GetStoredMin()) stored = GetStoredMin();
    if (stored > GetStoredMax()) stored = GetStoredMax();
    // The limited value is stored, while m_displayValue keeps the result of the step until the
    // refresh shows the setting again.
    m_dspInfo->SetValue(stored);
    m_dspInfo->WriteValue();
    PostRefresh(msg);
    return 1;
}

void CSpinEditBox_Decimal::ReloadContent() {
    CEditBox_Value::ReloadContent();
    int max = 0;
    int min = 0;
    GetDisplayRange(max, min);
    // The range is in display units and so depends on the chosen unit; it has to be set anew at
    // every reload.
    SendDlgItemMessageW(m_hDlg, m_spinId, UDM_SETRANGE32, static_cast<WPARAM>(min), max);
}

int CSpinEditBox_Decimal::GetSpinId() { return m_spinId; }

}  // namespace Kwpf
