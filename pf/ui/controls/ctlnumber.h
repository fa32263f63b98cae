// Number boxes: whole numbers, numbers with an up-down control, and fixed-point lengths with the
// user's decimal separator, shown in millimetres, inches or points. Input is checked against the
// setting's limits when the box is left and when the page is validated; refused input is never
// written, the range message names the allowed range and the stored value is shown again.
#pragma once
#include <windows.h>

#include <string>

#include "controls/ctledit.h"

namespace Kwpf {

// Units of a length box.
constexpr int kUnitsMillimetre = 0;
constexpr int kUnitsInch = 1;
constexpr int kUnitsPoint = 2;

// A whole number typed by the user: an optional '-', then decimal digits only; "-", "-0" and
// numbers beyond the range of int are refused. False when refused.
bool ParseIntegerText(const std::u16string& text, int& value);
// A fixed-point text as an integer in units of 1/scale: the separator (one character or more)
// splits the whole part from the fraction, which is padded or cut to the digits of the scale.
// Refused (false, value untouched): a fraction longer than decimals unless extra decimals are
// accepted, a separator at the start, a second separator, anything but digits around an
// optional leading '-', and a number beyond the range of int.
bool ParseDecimalText(const std::u16string& text, int& value, int scale, int decimals,
                      const std::u16string& separator, bool acceptExtraDecimals);
// The text of a value in units of 1/scale with the given decimals (0 to 3), truncated toward
// zero; with dropZeroFraction a zero fraction is left out.
std::u16string FormatDecimalText(int value, int scale, int decimals, const std::u16string& separator,
                                 bool dropZeroFraction);
// Stored millimetre values to the units shown and back (integer arithmetic, sign kept; results
// beyond the range of int are held at its ends).
int MillimetreToUnits(int stored, int units);
int UnitsToMillimetre(int display, int units);

class CEditBox_Value : public CEditBox {
public:
    CEditBox_Value(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int scale = 1);

    bool Validate() override;
    void OnLeave(CMsgInfo& msg) override;
    void ReloadContent() override;
    void ShowValue() override;
    void ApplyChanges(int mask, bool valueChanged) override;
    LRESULT StoreWindowText(CMsgInfo& msg) override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    void WriteWindowText(const std::u16string& text) override;
    bool CheckValueText(std::u16string& text) override;
    void ShowInvalidInputMessage() override;

    virtual int DisplayToStored(int value);
    virtual int StoredToDisplay(int value);
    virtual void ShowDisplayValue(int value);
    virtual void SetScale(int scale);
    virtual int GetScale();
    virtual void GetDisplayRange(int& max, int& min);
    virtual void FormatNumber(int value, std::u16string& text);
    virtual int GetStoredMin();
    virtual int GetStoredMax();

protected:
    // The texts of the largest and the smallest value the box shows.
    void FormatDisplayRange(std::u16string& maxText, std::u16string& minText);
    // Message 1: the value of the setting with this title lies outside the box's range.
    void ShowRangeMessage(const std::u16string& title);

    // The number of the last text CheckValueText accepted.
    int m_parsed = 0;
    int m_scale;
};

class CSpinEditBox : public CEditBox_Value {
public:
    CSpinEditBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name);

    bool Initialize(CToolTip* toolTip) override;
    void UpdateDisplay() override;
    bool IsOwnId(int id) override;
    bool IsOwnWindow(HWND window) override;
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    void ReloadContent() override;
    LRESULT StoreWindowText(CMsgInfo& msg) override;

    virtual int GetSpinId();

protected:
    int m_spinId = 0;
};

class CEditBox_Decimal : public CEditBox_Value {
public:
    CEditBox_Decimal(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int decimals,
                     int scale, bool unitConversion);

    void ShowValue() override;
    const std::u16string& GetTitleText() override;
    LRESULT OnKillFocus(CMsgInfo& msg) override;
    bool CheckValueText(std::u16string& text) override;
    int DisplayToStored(int value) override;
    int StoredToDisplay(int value) override;
    void ShowDisplayValue(int value) override;
    void GetDisplayRange(int& max, int& min) override;
    void FormatNumber(int value, std::u16string& text) override;

    virtual int GetEffectiveScale();
    virtual int RoundForDisplay(int value, int max, int min, int scale, int decimals);

    int GetDecimalPlaces();

protected:
    // A refused text: message 1, then the stored value shown again with the focus kept.
    void RefuseText();
    int m_displayValue = 0;
    short m_decimals;
    std::u16string m_separator;
    std::u16string m_titleText;
    bool m_unitConversion;
};

class CSpinEditBox_Decimal : public CEditBox_Decimal {
public:
    CSpinEditBox_Decimal(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name, int decimals,
                         int scale, bool unitConversion);

    bool Initialize(CToolTip* toolTip) override;
    void UpdateDisplay() override;
    bool IsOwnId(int id) override;
    bool IsOwnWindow(HWND window) override;
    bool Validate() override;
    LRESULT OnDeltaPos(CMsgInfo& msg) override;
    void ReloadContent() override;

    virtual int GetSpinId();
    virtual int ComputeSpinValue(CMsgInfo& msg);

protected:
    int m_spinId = 0;
};

}  // namespace Kwpf
