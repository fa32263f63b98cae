// Window subclassing through one shared procedure and a window property.
#include "dialogs/subclass.h"

#include "controls/menu.h"

namespace Kwpf {

const WCHAR kSubClassProperty[] = u"KwpfSubClassInfo";

LRESULT CALLBACK SubClassWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* object = static_cast<CSubClassBase*>(GetPropW(hwnd, kSubClassProperty));
    if (!object) return DefWindowProcW(hwnd, msg, wParam, lParam);
    LRESULT result = object->WindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_DESTROY && object->m_hWnd) {
        // The window goes: it gets its own procedure back, so that nothing reaches the object
        // after this, whether or not the object outlives the window.
        if (object->m_prevProc) {
            SetWindowLongPtrW(object->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(object->m_prevProc));
        }
        RemovePropW(object->m_hWnd, kSubClassProperty);
    }
    return result;
}

LRESULT CSubClassBase::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_prevProc) return CallWindowProcW(m_prevProc, hwnd, msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool CSubClassBase::Attach(HWND hwnd) {
    if (!hwnd) return false;
    m_hWnd = hwnd;
    SetPropW(hwnd, kSubClassProperty, this);
    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    if (current != SubClassWindowProc) {
        m_prevProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubClassWindowProc)));
    }
    return true;
}

void CSubClassBase::Detach() { DetachFrom(m_hWnd); }

void CSubClassBase::DetachFrom(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return;
    if (GetPropW(hwnd, kSubClassProperty) != this) return;  // another object took the window over
    if (m_prevProc) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_prevProc));
    RemovePropW(hwnd, kSubClassProperty);
}

CTreeTabSubClass::CTreeTabSubClass(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& tabName)
    : m_uiInfo(uiInfo), m_dataMgr(dataMgr), m_tabName(tabName) {}

LRESULT CTreeTabSubClass::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return CSubClassBase::WindowProc(hwnd, msg, wParam, lParam);
}

CTreeTabSubClass::~CTreeTabSubClass() = default;

bool CTreeTabSubClass::IsOwnedControl(HWND) { return false; }

LRESULT CTreeViewSubClass::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        // The menu goes with the window and is forgotten, so the tab does not delete it again.
        delete m_menu;
        m_menu = nullptr;
        return 0;
    case WM_RBUTTONDOWN:
        return 0;  // a right click must not select an item
    case WM_HELP:
        if (!m_helpPath.empty()) HtmlHelpW(GetDesktopWindow(), m_helpPath.c_str(), HH_DISPLAY_TOPIC, 0);
        return 0;
    case WM_CONTEXTMENU:
        if (m_menu) {
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            m_menu->TrackAt(at);
        }
        return 0;
    default:
        return CSubClassBase::WindowProc(hwnd, msg, wParam, lParam);
    }
}

CTreeViewSubClass::~CTreeViewSubClass() { delete m_menu; }

void CTreeViewSubClass::SetContextMenu(CMenu* menu) {
    if (menu != m_menu) delete m_menu;
    m_menu = menu;
}

namespace {

// How wide the button must be for the text on its own font, as the button draws it (a
// mnemonic's '&' takes no room), with an average character of margin each side so that the
// text clears the frame; 0 when it cannot be measured.
int TextWidth(HWND button, const std::u16string& text) {
    HDC dc = GetDC(button);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    const int measured = DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    TEXTMETRICW metrics{};
    const int margin = GetTextMetricsW(dc, &metrics) ? metrics.tmAveCharWidth : 0;
    SelectObject(dc, old);
    ReleaseDC(button, dc);
    return measured ? r.right - r.left + 2 * margin : 0;
}

}  // namespace

LRESULT CButtonSubClass::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        m_text.clear();
        break;
    case WM_SETTEXT:
        if (!m_text.empty()) lParam = reinterpret_cast<LPARAM>(m_text.c_str());
        break;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        RECT current{};
        if (!pos || m_text.empty() || !(pos->flags & SWP_SHOWWINDOW) || !GetWindowRect(hwnd, &current)) break;
        int width = TextWidth(hwnd, m_text);
        if (current.right - current.left >= width) break;
        // The button keeps its place (in its parent's client area, where WINDOWPOS places a
        // child) and height, and grows to the text's width.
        POINT place{current.left, current.top};
        if (HWND parent = GetParent(hwnd)) {
            RECT p{};
            GetWindowRect(parent, &p);
            place.x -= p.left;
            place.y -= p.top;
        }
        pos->x = place.x;
        pos->y = place.y;
        pos->cx = width;
        pos->cy = current.bottom - current.top;
        pos->flags = (pos->flags & ~static_cast<UINT>(SWP_NOSIZE)) | SWP_FRAMECHANGED;
        break;
    }
    default:
        break;
    }
    return CSubClassBase::WindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace Kwpf
