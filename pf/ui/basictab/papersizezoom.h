// Paper-size selection and the zoom information beside it: choosing the custom size opens the
// custom-size dialog at once, the advanced paper-selection list shows the custom size in that
// option's title, and a text shows the zoom of the paper onto the output paper (with the paper
// names on the ZRN family).
#pragma once
#include <windows.h>

#include <string>

#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"

namespace Kwpf {

class CCstHandler_Poster;

class CDspInfo_PaperSize : public CDspInfo_Select {
public:
    using CDspInfo_Select::CDspInfo_Select;
    std::u16string GetOptionTitle(unsigned index) override;

private:
    std::u16string m_customTitle;
};

// The selection rule the paper-size lists share.
LRESULT SelectPaperSize(CComboBox* combo, CMsgInfo& msg);

class CComboBox_PaperSize : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;
};

// The Basic tab's paper-size lists and the poster-mode list: every change runs the poster check.
class CComboBox_PaperSizeZRN : public CComboBox {
public:
    using CComboBox::CComboBox;
    ~CComboBox_PaperSizeZRN() override;
    bool Initialize(CToolTip* toolTip) override;
    LRESULT OnSelEndOk(CMsgInfo& msg) override;

private:
    CCstHandler_Poster* m_handler = nullptr;
};

class CIconicComboBox_PosterMode : public CIconicComboBox {
public:
    using CIconicComboBox::CIconicComboBox;
    ~CIconicComboBox_PosterMode() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_Poster* m_handler = nullptr;
};

class CStaticText_ZoomInfo_AdvancePaperSelection : public CStaticText {
public:
    using CStaticText::CStaticText;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnToolTipGetDispInfo(CMsgInfo& msg) override;
    bool IsToolTipEnabled() override;

    std::u16string BuildZoomText();
    std::u16string BuildZoomTextZRN();
    static std::u16string ShortenPaperName(const std::u16string& name);
    const std::u16string& GetZoomText() const { return m_zoomText; }

private:
    std::u16string m_zoomText;
};

CCtrlBase* MakeComboBoxPaperSize(const CtrlTableArgs& args);
CCtrlBase* MakeComboBoxPaperSizeZRN(const CtrlTableArgs& args);
CCtrlBase* MakeIconicComboBoxPosterMode(const CtrlTableArgs& args);
CCtrlBase* MakeStaticTextZoomInfo(const CtrlTableArgs& args);

}  // namespace Kwpf
