// The shared tooltip window of a display.
#include "controls/tooltip.h"

#include "base/winversion.h"

namespace Kwpf {

// Wraps one Windows tooltip control that serves many tools. Create makes the window and remembers
// the parent and the record size, which MakeRecord puts into the record of each add, update and
// move message. It therefore has to succeed before tools can be added; without a window the add
// methods return false and the others do nothing. Tools are either rectangles in the parent, known
// by a number, or child windows, known by their handle.
CToolTip::~CToolTip() { Destroy(); }

void CToolTip::Destroy() {
    // Windows destroys an owned popup together with its owner, so the handle may already be dead
    // here.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

bool CToolTip::Create(HWND parent, int maxTipWidth) {
    // A second Create starts afresh: the earlier window goes, and its tools with it.
    Destroy();
    m_parent = parent;
    // Windows 2000 knows the shorter tool record only.
    m_recordSize = GetWindowsVersionClass() == 1 ? 64 : 72;
    INITCOMMONCONTROLSEX classes{8, 0xFF};
    InitCommonControlsEx(&classes);
    m_hWnd = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (!m_hWnd) return false;
    // A width of 0 sends nothing and so keeps the control's default, which shows the tip on one
    // line.
    if (maxTipWidth != 0) SendMessageW(m_hWnd, TTM_SETMAXTIPWIDTH, 0, maxTipWidth);
    return true;
}

// The control finds a tool by hwnd and uId together, so an update must pass the same id the tool
// was added with.
TOOLINFOW CToolTip::MakeRecord(UINT flags, UINT_PTR id) const {
    TOOLINFOW record{};
    record.cbSize = m_recordSize;
    record.uFlags = flags;
    record.hwnd = m_parent;
    record.uId = id;
    return record;
}

bool CToolTip::AddRectTool(UINT_PTR id, const RECT& rect, LPCWSTR text) {
    // TTF_SUBCLASS lets the control watch the parent's mouse messages itself, so no caller has to
    // relay them.
    TOOLINFOW record = MakeRecord(TTF_SUBCLASS, id);
    record.rect = rect;
    record.lpszText = const_cast<LPWSTR>(text);
    return m_hWnd && SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&record)) != 0;
}

bool CToolTip::AddToolWithText(HWND window, LPCWSTR text) {
    TOOLINFOW record = MakeRecord(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(window));
    record.lpszText = const_cast<LPWSTR>(text);
    return m_hWnd && SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&record)) != 0;
}

bool CToolTip::AddTool(HWND window) {
    TOOLINFOW record = MakeRecord(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(window));
    record.hinst = GetModuleHandleW(nullptr);
    // No text is stored; the control asks the parent for it by notification when the tip is
    // needed.
    record.lpszText = LPSTR_TEXTCALLBACKW;
    return m_hWnd && SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&record)) != 0;
}

void CToolTip::UpdateToolText(HWND window, LPCWSTR text) {
    if (!m_hWnd) return;
    TOOLINFOW record = MakeRecord(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(window));
    record.hinst = GetModuleHandleW(nullptr);
    // This replaces a text callback too: a tool from AddTool keeps the fixed text from here on.
    record.lpszText = const_cast<LPWSTR>(text);
    SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&record));
    SendMessageW(m_hWnd, TTM_UPDATE, 0, 0);
}

void CToolTip::UpdateRectToolText(UINT_PTR id, LPCWSTR text) {
    if (!m_hWnd) return;
    TOOLINFOW record = MakeRecord(TTF_SUBCLASS, id);
    record.lpszText = const_cast<LPWSTR>(text);
    SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&record));
}

void CToolTip::SetToolRect(UINT_PTR id, const RECT& rect) {
    if (!m_hWnd) return;
    TOOLINFOW record = MakeRecord(0, id);
    record.rect = rect;
    // Only the identity and the rectangle count for this message, so the record needs no flags.
    SendMessageW(m_hWnd, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&record));
}

void CToolTip::Update() {
    if (m_hWnd) SendMessageW(m_hWnd, TTM_UPDATE, 0, 0);
}

}  // namespace Kwpf
