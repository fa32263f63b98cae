// The trimmer and square-fold dialog's controls: the trim width, stored as the amount cut off and
// shown as what is left of half the booklet sheet's long edge; its range text and the trimming
// size text with the user's decimal separator; and the trimming check box, which on PostScript
// chooses an output paper the trimmer can take.
#pragma once
#include <string>

#include "controls/ctlchoice.h"
#include "controls/ctlnumber.h"
#include "controls/dspinfo.h"

namespace Kwpf {

// Whether the long edge the trim width is measured against can be found: the booklet sheet's
// while trimming is on, the recorded one while it is off.
bool IsTrimBaseKnown(IDataMgr* dataMgr);

// A number of hundredths of an inch from tenths of a millimetre: (|v| x 1000 / 254 + 5) / 10,
// with the sign of v.
int TenthMillimetreToHundredthInch(int value);

// The range text's number: without its sign, "%d.%1d" of tenths of a millimetre or "%d.%02d" of
// hundredths of an inch, the "." replaced by the separator.
std::u16string FormatTrimRangeNumber(int value, bool inches, const std::u16string& separator);

// The pattern with its "%s" filled in order by the texts (never as a printf format), cut at 127
// characters.
std::u16string FormatString128(const std::u16string& pattern, const std::vector<std::u16string>& texts);

class CDspInfo_TrimWidth : public CDspInfo_Value {
public:
    using CDspInfo_Value::CDspInfo_Value;
    // The shown value is half the long edge less the stored amount; with no long edge to measure
    // against nothing is converted or written.
    bool ReadValue() override;
    bool WriteValue() override;
    int GetMaxValue() override;
    int GetMinValue() override;
};

class CSpinEditBox_TrimWidth : public CSpinEditBox_Decimal {
public:
    CSpinEditBox_TrimWidth(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CSpinEditBox_Decimal(uiInfo, dataMgr, dialog, name, 1, 10, true) {}
    bool Initialize(CToolTip* toolTip) override;
    void ShowInvalidInputMessage() override;
};

class CStaticText_DisplayTrimWidth : public CStaticText {
public:
    using CStaticText::CStaticText;
    bool Initialize(CToolTip* toolTip) override;
    bool Refresh(CMsgInfo& msg) override;

    const std::u16string& GetRangeText() const { return m_rangeText; }

private:
    std::u16string m_rangeText;
};

class CStaticText_TrimmingSize : public CStaticText {
public:
    using CStaticText::CStaticText;
    bool Refresh(CMsgInfo& msg) override;
};

class CCheckBox_TrimWidth : public CCheckBox {
public:
    using CCheckBox::CCheckBox;
    LRESULT OnCommand(CMsgInfo& msg) override;
};

}  // namespace Kwpf
