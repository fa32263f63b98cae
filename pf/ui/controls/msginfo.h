// The record of one window message as a display hands it to its controls, and the displays'
// private window messages.
#pragma once
#include <windows.h>

namespace Kwpf {

constexpr UINT WM_DSP_REFRESH = 0x8001;          // re-evaluate the feature states, refresh every control
constexpr UINT WM_DSP_DEFERREDCHECK = 0x8002;    // show the queued messages once the page is visible
constexpr UINT WM_DSP_DEFERREDCOMMAND = 0x8003;  // an edit box skipped its check because Cancel was pressed
constexpr UINT WM_DSP_HOTKEYTABLE = 0x8004;      // rebuild the setting "HotKeyTable"

class CMsgInfo {
public:
    CMsgInfo(UINT message, WPARAM wParam, LPARAM lParam, HWND hDlg)
        : m_message(message), m_wParam(wParam), m_lParam(lParam), m_hDlg(hDlg) {}
    virtual ~CMsgInfo() = default;

    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    HWND m_hDlg;                   // the display window (a button's own procedure puts its dialog here)
    bool m_refreshPosted = false;  // WM_DSP_REFRESH was posted for this message
};

// The control window a message is about: the tool window of TTN_GETDISPINFOW, the item of
// WM_HELP, for WM_CONTEXTMENU the visible child of the display under the point when the message
// names the display itself (else the window it names), lParam of WM_COMMAND, WM_HSCROLL,
// WM_VSCROLL and WM_CTLCOLORSTATIC; null otherwise.
HWND GetMsgTargetWindow(const CMsgInfo& msg);
// Posts WM_DSP_REFRESH to the message's display window once per handled message, however many
// controls react to it.
void PostRefresh(CMsgInfo& msg);

}  // namespace Kwpf
