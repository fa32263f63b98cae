// What the dialog framework uses of the control library: the operations a display calls on each
// of its controls, the display's tooltip, the control factory, the menu shown at a point, and the
// two message helpers. The control library's classes derive from these.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

class CMsgInfo;
class CSystemUIInfo;
class IDataMgr;

// One tooltip window ("tooltips_class32", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, topmost)
// shared by the controls of a display. The window goes with the object.
class CToolTip {
public:
    CToolTip() = default;
    CToolTip(const CToolTip&) = delete;
    CToolTip& operator=(const CToolTip&) = delete;
    virtual ~CToolTip();
    // Makes the window owned by `owner`; a maximum tip width other than 0 is set with
    // TTM_SETMAXTIPWIDTH. False when the window cannot be made.
    bool Create(HWND owner, int maxTipWidth);
    void Destroy();
    HWND GetWindow() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};

// The operations a display calls on its controls, in the order the control library declares
// them.
class CCtrlBase {
public:
    virtual ~CCtrlBase() = default;
    virtual bool Initialize(CToolTip* toolTip) = 0;
    virtual bool IsOwnId(int id) = 0;
    virtual bool IsOwnWindow(HWND hwnd) = 0;
    virtual bool IsOwnTitleWindow(HWND hwnd) = 0;
    virtual bool Validate() = 0;
    virtual void OnLeave(CMsgInfo& msg) = 0;
    virtual void OnInitDialog(CMsgInfo& msg) = 0;
    virtual bool Refresh(CMsgInfo& msg) = 0;
    virtual LRESULT OnCommand(CMsgInfo& msg) = 0;
    virtual LRESULT OnHScroll(CMsgInfo& msg) = 0;
    virtual LRESULT OnToolTipGetDispInfo(CMsgInfo& msg) = 0;
    virtual LRESULT OnDateTimeChange(CMsgInfo& msg) = 0;
    virtual LRESULT OnDeltaPos(CMsgInfo& msg) = 0;
    virtual LRESULT OnDrawItem(DRAWITEMSTRUCT* item) = 0;
    virtual LRESULT OnCtlColorStatic(CMsgInfo& msg) = 0;
    virtual LRESULT OnClick(CMsgInfo& msg) = 0;
    virtual LRESULT OnDblClick(CMsgInfo& msg) = 0;
    virtual LRESULT OnItemChanged(CMsgInfo& msg) = 0;
    virtual LRESULT OnKeyDown(CMsgInfo& msg) = 0;
    virtual LRESULT OnContextMenu(CMsgInfo& msg) = 0;
    virtual LRESULT OnHelp(CMsgInfo& msg) = 0;
    virtual bool IsToolTipEnabled() = 0;
    virtual std::string GetMnemonics() = 0;
    virtual std::string GetFeatureName() = 0;
};

// The control factory: a control for a layout item of a display, or null when no control class
// applies to it.
class CCtrCreator {
public:
    CCtrCreator(CSystemUIInfo* uiInfo, IDataMgr* dataMgr) : m_uiInfo(uiInfo), m_dataMgr(dataMgr) {}
    virtual ~CCtrCreator() = default;
    virtual CCtrlBase* CreateControl(const std::string& controlName, HWND dialog, const std::string& dialogName,
                                     void* attachedData);

protected:
    CSystemUIInfo* m_uiInfo;
    IDataMgr* m_dataMgr;
};

class CMenu {
public:
    virtual ~CMenu() = default;
    // Shows the menu at the screen point (TrackPopupMenu with TPM_RETURNCMD | TPM_NONOTIFY) and
    // runs the command chosen; false when none was.
    virtual bool TrackAtPoint(POINT screenPoint) = 0;
};

// The control window a message is about: the tool window of TTN_GETDISPINFOW, the item of
// WM_HELP, for WM_CONTEXTMENU the visible child of the dialog under the point when the message
// names the dialog itself (else the window it names), lParam of WM_COMMAND, WM_HSCROLL,
// WM_VSCROLL and WM_CTLCOLORSTATIC; null otherwise.
HWND GetMsgTargetWindow(const CMsgInfo& msg);
// Posts WM_DSP_REFRESH (0, 0) to the message's dialog window, once per handled message.
void PostRefresh(CMsgInfo& msg);

}  // namespace Kwpf
