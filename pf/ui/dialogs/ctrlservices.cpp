// The control-library services the dialog framework relies on: the tooltip window, the message
// target, the refresh post, and the factory's default of making no control.
#include "dialogs/ctrlservices.h"

#include "dialogs/dspbase.h"

namespace Kwpf {

CToolTip::~CToolTip() { Destroy(); }

bool CToolTip::Create(HWND owner, int maxTipWidth) {
    // Dropping any earlier window first lets Create run again without leaking it, and leaves the
    // handle null if the new window cannot be made.
    Destroy();
    m_hWnd = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
    if (!m_hWnd) return false;
    if (maxTipWidth) SendMessageW(m_hWnd, TTM_SETMAXTIPWIDTH, 0, maxTipWidth);
    return true;
}

void CToolTip::Destroy() {
    // The tooltip is an owned window, so the system may already have destroyed it together with
    // its owner; IsWindow skips the second DestroyWindow in that case.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

CCtrlBase* CCtrCreator::CreateControl(const std::string&, HWND, const std::string&, void*) { return nullptr; }

HWND GetMsgTargetWindow(const CMsgInfo& msg) {
    switch (msg.m_message) {
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<const NMHDR*>(msg.m_lParam);
        if (!hdr || hdr->code != static_cast<UINT>(TTN_GETDISPINFOW)) return nullptr;
        // A tool given by its window names it in idFrom.
        auto* disp = reinterpret_cast<const NMTTDISPINFOW*>(msg.m_lParam);
        // Without the flag idFrom is a plain tool id, not a handle, and casting it would give a
        // meaningless window.
        return (disp->uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(hdr->idFrom) : nullptr;
    }
    case WM_HELP: {
        auto* help = reinterpret_cast<const HELPINFO*>(msg.m_lParam);
        return help ? static_cast<HWND>(help->hItemHandle) : nullptr;
    }
    case WM_CONTEXTMENU: {
        auto named = reinterpret_cast<HWND>(msg.m_wParam);
        if (named != msg.m_hDlg) return named;
        // The casts to short keep the sign: on a monitor left of the primary one, a low word of
        // 0xFFF6 is x = -10, not 65526.
        POINT at{static_cast<short>(LOWORD(msg.m_lParam)), static_cast<short>(HIWORD(msg.m_lParam))};
        RECT dialog{};
        GetWindowRect(msg.m_hDlg, &dialog);
        // The first match in Z order wins. Right and bottom edges are exclusive, so a child
        // spanning 10 to 20 contains 19 but not 20.
        for (HWND child = GetWindow(msg.m_hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            if (IsWindowVisible(child) && GetWindowRect(child, &r) && at.x >= r.left && at.x < r.right &&
                at.y >= r.top && at.y < r.bottom) {
                return child;
            }
        }
        return nullptr;
    }
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
        // A menu or accelerator command carries no window here, so the result is null and
        // FindControl has just the id to go by.
        return reinterpret_cast<HWND>(msg.m_lParam);
    default:
        return nullptr;
    }
}

void PostRefresh(CMsgInfo& msg) {
    // The flag lives in the message object, so several controls asking during one message cause
    // one refresh. Posting lets the current handler finish before the refresh runs.
    if (msg.m_refreshPosted) return;
    PostMessageW(msg.m_hDlg, WM_DSP_REFRESH, 0, 0);
    msg.m_refreshPosted = true;
}

}  // namespace Kwpf
