// The header-and-footer dialog: the list of printed items (what is printed and where), the font
// face from the printer's font list, the size, bold and italic, the colour with its swatches,
// and the position buttons that show pictures instead of texts.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctleditcombo.h"
#include "controls/ctllist.h"
#include "controls/dspinfo.h"

namespace Kwpf {

struct CtrlTableArgs;

// The colour of a swatch of the colour list; black for an option it does not know.
COLORREF GetHeaderFooterColor(const std::string& option);

class CListBox_HFPrintedItems : public CListBox {
public:
    using CListBox::CListBox;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void DrawItemText(DRAWITEMSTRUCT* item) override;

    // The item's name, what is printed and where (empty while it is not printed).
    virtual bool GetItemTexts(unsigned visiblePosition, std::u16string texts[3]);
    virtual std::u16string GetPositionText(const std::string& option);
    virtual LRESULT ToggleToPrint(CMsgInfo& msg);
};

class CDspInfo_HFFont : public CDspInfo_Select {
public:
    using CDspInfo_Select::CDspInfo_Select;
    bool SetFeature(const std::string& feature) override;
    bool ReadValue() override;
    bool ChangeOption(CCstMessageCreator* creator, unsigned visiblePosition) override;
    virtual void FillOptions();
    // The face name setting; an empty one takes the default face (string 20540) first.
    std::u16string GetCurrentFontName();
};

class CComboBox_HFFont : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
    bool GetCurrentOptionTitle(std::u16string& title) override;
};

class CEditComboBox_HFFontSize : public CEditComboBox {
public:
    using CEditComboBox::CEditComboBox;
    bool Validate() override;
    void ReloadContent() override;
    LRESULT OnEditKillFocus(CMsgInfo& msg) override;
    virtual bool IsValidSize(const std::u16string& text);
    virtual void ShowRangeMessage();
    void ShowValue() override;

protected:
    // The size as the binding holds it: its text, or the decimal form of its value when the
    // size is a number setting (whose binding keeps no text).
    std::u16string BoundText();
    // Gives the binding the size (text and, for a number setting, value).
    void SetBound(const std::u16string& text);

    int m_minimum = 0;
    int m_maximum = 0;
};

class CCheckBox_HFFontBoldItalic : public CCheckBox {
public:
    using CCheckBox::CCheckBox;
    ~CCheckBox_HFFontBoldItalic() override;
    void OnInitDialog(CMsgInfo& msg) override;

private:
    HFONT m_font = nullptr;
};

class CComboBox_HFFontColor : public CComboBox {
public:
    using CComboBox::CComboBox;
    void DrawItemMarks(DRAWITEMSTRUCT* item) override;
};

class CRadioButtons_HFPosition : public CRadioButtons {
public:
    CRadioButtons_HFPosition(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CRadioButtons(uiInfo, dataMgr, dialog, name, 3) {}
    void SetButtonTexts() override;
};

CCtrlBase* MakeHFPrintedItemsList(const CtrlTableArgs& args);
CCtrlBase* MakeHFFontCombo(const CtrlTableArgs& args);
CCtrlBase* MakeHFFontSizeCombo(const CtrlTableArgs& args);
CCtrlBase* MakeHFBoldItalicCheck(const CtrlTableArgs& args);
CCtrlBase* MakeHFFontColorCombo(const CtrlTableArgs& args);
CCtrlBase* MakeHFPositionRadio(const CtrlTableArgs& args);

}  // namespace Kwpf
