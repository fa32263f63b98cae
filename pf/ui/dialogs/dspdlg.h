// Modal dialogs run from a button, a menu or a command.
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

// The dialogs that set an open marker while they are open clear it when they are destroyed.
class CDspDlgWithOpenMarker : public CDspDlg {
public:
    CDspDlgWithOpenMarker(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange,
                          const char* marker)
        : CDspDlg(uiInfo, dataMgr, name, mayChange), m_marker(marker) {}
    ~CDspDlgWithOpenMarker() override;

private:
    const char* m_marker;
};

}  // namespace Kwpf

// The factory that makes the display of a dialog's layout name.
#include "dialogs/dspcreator.h"
