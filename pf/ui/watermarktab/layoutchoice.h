// The layout choices of the layout tab: the page-layout radio buttons, which never offer the
// booklet (the booklet switch keeps the setting at "Booklet" while it is on), and the image
// order list, whose two horizontal orders have captions of their own for two pages a sheet.
#pragma once
#include <string>

#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/dspinfo.h"

namespace Kwpf {

class CDspInfo_PageLayout : public CDspInfo_Select {
public:
    using CDspInfo_Select::CDspInfo_Select;
    bool SetFeature(const std::string& feature) override;
    bool WriteValue() override;
};

class CDspInfo_ImageOrder : public CDspInfo_Select {
public:
    CDspInfo_ImageOrder(IDataMgr* dataMgr, const std::u16string& regularCaption, const std::u16string& converseCaption)
        : CDspInfo_Select(dataMgr, nullptr), m_regular(regularCaption), m_converse(converseCaption) {}
    std::u16string GetOptionTitle(unsigned index) override;

private:
    std::u16string m_regular;   // "Regular_Horz" with two pages a sheet
    std::u16string m_converse;  // "Converse_Horz" with two pages a sheet
};

class CRadioButtons_PageLayout : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;
};

class CComboBox_ImageOrder : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

class CIconicComboBox_ImageOrder : public CIconicComboBox {
public:
    using CIconicComboBox::CIconicComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Kwpf
