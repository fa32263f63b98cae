// The device sheet's hardware dialogs: the list of installable options with their current
// settings (a double click steps an option, Defaults restores them), the printer's product
// name, and the bidirectional set-up that asks the printer for its configuration. Any manual
// change of the options forgets the printer's network address, so that the next automatic
// configuration starts afresh.
#pragma once
#include <windows.h>

#include <string>

#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctlcombo.h"
#include "controls/ctledit.h"
#include "controls/ctllist.h"

namespace Kwpf {

struct CtrlTableArgs;

class CDspInfo;

// Empties "NetworkAddress": the address found by the last automatic configuration no longer
// describes the options.
void ForgetNetworkAddress(IDataMgr* dataMgr);

// Asks the printer for its configuration, applies it and writes the result text.
void RunDeviceAutoConfiguration(HWND dialog, IDataMgr* dataMgr);

// The two texts of an entry of the options list bound by the binding: the display name of the
// option at that visible position (without access-key marks) and the display name of the
// current setting of the feature that option names. False when the position names no option.
bool GetInstallableOptionTexts(IDataMgr* dataMgr, CDspInfo* binding, unsigned visiblePosition, std::u16string& left,
                               std::u16string& right);

class CListBox_OptionList : public CListBox {
public:
    CListBox_OptionList(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CListBox(uiInfo, dataMgr, dialog, name) {}

    void UpdateDisplay() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void ApplyChanges(int mask, bool valueChanged) override;
    void DrawItemMark(DRAWITEMSTRUCT* item) override;
    void DrawItemText(DRAWITEMSTRUCT* item) override;

    // The option's display name and the current setting of the option feature at that visible
    // position; false when the position names no option.
    virtual bool GetItemTexts(unsigned visiblePosition, std::u16string& left, std::u16string& right);
    virtual LRESULT OnDoubleClick(CMsgInfo& msg);

    int GetItemHeight() const { return m_itemHeight; }

protected:
    // The first time it is needed: the entries' height from the list's font; 0 when it cannot
    // be had.
    void MeasureItemHeight();

    int m_itemHeight = 0;
};

class CStaticText_ProductName : public CStaticText {
public:
    using CStaticText::CStaticText;
    bool Refresh(CMsgInfo& msg) override;
};

class CComboBox_SettingsToChange : public CComboBox {
public:
    using CComboBox::CComboBox;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void ApplyChanges(int mask, bool valueChanged) override;
};

class CButton_DefaultOptions : public CButton {
public:
    using CButton::CButton;
    LONG_PTR RestoreDefaults() override;
};

class CButton_GetprinterInfomation : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Usable on a sheet that may not change settings: asking the printer changes none by itself.
    int LimitStateWithoutPermission(int state) override;
};

class CRadioButtons_BiDirectionalCommunication : public CRadioButtons_Option {
public:
    CRadioButtons_BiDirectionalCommunication(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name)
        : CRadioButtons_Option(uiInfo, dataMgr, dialog, name) {}
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Whether the button of that layout name is checked.
    virtual bool IsOptionButtonChecked(const std::string& buttonName);
    virtual void RunAutoConfiguration();
};

class CEdit_ADCResult : public CEditBox {
public:
    using CEditBox::CEditBox;
    void OnInitDialog(CMsgInfo& msg) override;
    int LimitStateWithoutPermission(int state) override;
};

CCtrlBase* MakeOptionListBox(const CtrlTableArgs& args);
CCtrlBase* MakeProductNameText(const CtrlTableArgs& args);
CCtrlBase* MakeSettingsToChangeCombo(const CtrlTableArgs& args);
CCtrlBase* MakeDefaultOptionsButton(const CtrlTableArgs& args);
CCtrlBase* MakeGetPrinterInfoButton(const CtrlTableArgs& args);
CCtrlBase* MakeBiDirectionalRadioButtons(const CtrlTableArgs& args);
CCtrlBase* MakeADCResultEdit(const CtrlTableArgs& args);

}  // namespace Kwpf
