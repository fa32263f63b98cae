// The simplest forms of a setting: a group of radio buttons (one per option), a check box over
// an on/off setting, and static texts that show a setting's name, the description of its
// current option or the name of the current measurement unit.
#pragma once
#include <windows.h>

#include <list>
#include <string>
#include <vector>

#include "controls/ctrlbase.h"

namespace Kwpf {

class CRadioButtons : public CCtrlBase {
public:
    struct Button {
        HWND window = nullptr;
        int id = 0;
        std::string helpTopic;
    };

    CRadioButtons(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                  int titleSuffixId = 3);

    bool Initialize(CToolTip* toolTip) override;
    void UpdateDisplay() override;
    void OnInitDialog(CMsgInfo& msg) override { Refresh(msg); }
    bool IsOwnId(int id) override;
    bool IsOwnWindow(HWND window) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    LRESULT OnToolTipGetDispInfo(CMsgInfo& msg) override;
    void ReloadContent() override;
    void ShowValue() override;
    std::string GetHelpTopic(CMsgInfo& msg) override;

    virtual void SetButtonTexts();

    const std::vector<Button>& GetButtons() const { return m_buttons; }

protected:
    // The child items of the group in layout order.
    std::list<std::string> EnumButtons();
    int ButtonIdOf(const std::string& child);
    // Hides and disables every button named in the layout (or, for an id without a window, the
    // group and its title).
    void HideAllButtons();

    std::vector<Button> m_buttons;
    // What the last tip request showed; the tooltip reads it after the call returns.
    std::u16string m_tipText;
};

class CRadioButtons_withGroupBox : public CRadioButtons {
public:
    CRadioButtons_withGroupBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CRadioButtons(uiInfo, dataMgr, dialog, name, 0) {}
};

// The step of the groups in which one option's button runs something of its own when it is
// chosen; only its derived groups are made.
class CRadioButtons_Option : public CRadioButtons {
protected:
    CRadioButtons_Option(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CRadioButtons(uiInfo, dataMgr, dialog, name, 3) {}
};

// The units group: every dialog build starts on the feature's default unit.
class CRadioButtons_Units : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;
    void ApplyChanges(int mask, bool valueChanged) override;
};

// A check box over an on/off setting. Its title is its own text: the setting's name, in the
// normal weight.
class CCheckBox : public CCtrlBase {
public:
    CCheckBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CCtrlBase(uiInfo, dataMgr, dialog, name, 0) {}
    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void ShowValue() override;
    int GetTitleId() override;
    void ApplyTitleFont() override;

    // The window a derived box subclasses: the box itself.
    virtual HWND GetSubclassWindow();

    // The first option named "On" or "True" (on) or "Off" or "False" (off); 0 when none is.
    unsigned FindOnOffOption(bool on);
};

// A static text: its title is its own text, in the normal weight.
class CStaticText : public CCtrlBase {
public:
    CStaticText(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                const std::string& dialogName, int titleSuffixId = 0)
        : CCtrlBase(uiInfo, dataMgr, dialog, name, titleSuffixId), m_dialogName(dialogName) {}
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    int GetTitleId() override;
    void ApplyTitleFont() override;

    // The window a derived text subclasses: the text itself.
    virtual HWND GetSubclassWindow();

    const std::string& GetDialogName() const { return m_dialogName; }

protected:
    std::string m_dialogName;
};

// The name over a group of controls, in the bold title font.
class CStaticTextWithGroup : public CStaticText {
public:
    using CStaticText::CStaticText;
    void ApplyTitleFont() override;
};

// A title: the name with suffix 3, in the bold title font.
class CStaticTextTitle : public CStaticText {
public:
    CStaticTextTitle(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     const std::string& dialogName)
        : CStaticText(uiInfo, dataMgr, dialog, name, dialogName, 3) {}
    void ApplyTitleFont() override;
};

class CStaticTextDescription : public CStaticText {
public:
    using CStaticText::CStaticText;
    int CheckChanges() override;
    const std::u16string& GetTitleText() override;
};

class CStaticText_Units : public CStaticText {
public:
    using CStaticText::CStaticText;
    bool Refresh(CMsgInfo& msg) override;
};

// An information text: never dimmed for want of permission.
class CStaticText_Info : public CStaticText {
public:
    using CStaticText::CStaticText;
    int LimitStateWithoutPermission(int state) override;
};

class CStaticControl : public CCtrlBase {
public:
    CStaticControl(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
        : CCtrlBase(uiInfo, dataMgr, dialog, name, 3) {}
    void OnInitDialog(CMsgInfo& msg) override;
    bool Refresh(CMsgInfo& msg) override;
    LRESULT OnContextMenu(CMsgInfo& msg) override;
};

}  // namespace Kwpf
