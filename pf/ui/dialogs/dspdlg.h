// Modal dialogs run from a button, a menu or a command, and the factory that makes the display
// object for a dialog's layout name.
#pragma once
#include <windows.h>

#include <string>

#include "dialogs/dspbase.h"

namespace Kwpf {

class CDspDlg : public CDspBasic {
public:
    CDspDlg(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDspDlg() override = default;

    int Create() override;
    LRESULT OnMessage(CMsgInfo& msg) override;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Runs the dialog modally over the parent window; IDOK or IDCANCEL, or the failure value of
    // the dialog box call.
    virtual INT_PTR Open();
    virtual void OnOK(CMsgInfo& msg);
    virtual void OnCancel(CMsgInfo& msg);

    static INT_PTR CALLBACK DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

class CDspCreator {
public:
    // A new display for the dialog's layout name, owned by the caller. The dialog classes of
    // their own are not part of this library yet, so every name makes a plain dialog.
    static CDspDlg* CreateDlg(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name);
};

}  // namespace Kwpf
