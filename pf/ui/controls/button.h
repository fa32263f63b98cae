// Push buttons: a click carries out the bound feature's "*Action:" (open a menu or a dialog,
// restore the defaults of the button's display or of every feature) or shows help. While Cancel
// or a Defaults button is held down, edit boxes put their check off until the press ends.
#pragma once
#include <windows.h>

#include <string>

#include "controls/ctrlbase.h"

namespace Kwpf {

class CButton : public CCtrlBase {
public:
    CButton(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
            const std::string& dialogName);
    ~CButton() override;

    void OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void ApplyChanges(int mask, bool valueChanged) override;
    int GetTitleId() override;
    const std::u16string& GetTitleText() override;
    void ApplyTitleFont() override;
    int LimitStateWithoutPermission(int state) override;

    virtual const std::string& GetDialogName();
    virtual void OpenMenu(const std::string& menuName);
    virtual void OpenActionDialog(const std::string& dialogName);
    virtual LONG_PTR RestoreDefaults();
    virtual LONG_PTR RestoreDefaultsWithExternal();
    virtual LONG_PTR RestoreAllDefaults();
    virtual void ShowHelp();
    virtual HWND GetSubclassWindow();
    virtual void Subclass();
    virtual LRESULT WindowProc(CMsgInfo& msg);

protected:
    bool IsCancelOrDefaultButton();
    int SheetKind();

    std::string m_dialogName;
    WNDPROC m_savedProc = nullptr;
    int m_pendingEditId = 0;
};

// A button beside a summary edit box: its menu drops down under the summary.
class CButtonSummary : public CButton {
public:
    CButtonSummary(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                   const std::string& dialogName, const std::string& summaryName)
        : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_summaryName(summaryName) {}
    void OnInitDialog(CMsgInfo& msg) override;
    void OpenMenu(const std::string& menuName) override;

protected:
    std::string m_summaryName;
};

// A button that always opens something.
class CButton_DOT : public CButton {
public:
    using CButton::CButton;
    const std::u16string& GetTitleText() override;
};

// The title of a button that opens a file or settings dialog always ends with suffix string 4.
const std::u16string& GetOpeningButtonTitle(CCtrlBase* button);

// The shared window procedure of subclassed controls: hands every message to the control kept in
// the window's user data.
LRESULT CALLBACK CtrlSubclassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Kwpf
