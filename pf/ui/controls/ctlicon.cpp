// Icon controls, click icons, sliders and the time picker.
#include "controls/ctlicon.h"

#include <win/metrics.h>

#include <cstdlib>
#include <vector>

#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "controls/ctrlgdi.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Icon resource ids, not handles: UpdateFrameIcon stores one of them in m_frameIconId, and OnPaint
// loads it from the library it finds there.
constexpr int kFrameNormal = 28300;
constexpr int kFramePressed = 28301;
constexpr int kFrameHover = 28302;

// A move leads from kNormal or kReleased to kHover, a press to kPressed, a release to kReleased,
// and leaving the window back to kNormal. kReleased has no frame of its own, so the frame set last
// stays until the next move or leave.
enum MouseState { kNormal = 0, kHover = 1, kPressed = 2, kReleased = 3 };

}  // namespace

// Finds the control through GWLP_USERDATA, where Subclass puts it. Once the destructor has cleared
// that slot, a late message gets default handling instead of reaching a dead object.
LRESULT CALLBACK IconCtrlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<CIconCtrl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!control) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo msg(message, wParam, lParam, control->GetDlgHandle());
    return control->WindowProc(msg);
}

// ---------------------------------------------------------------------------------------------
// Icon control

CIconCtrl::~CIconCtrl() {
    // A non-null m_prevProc marks a window that was subclassed. IsWindow covers the dialog having
    // been destroyed first, when there is no procedure left to give back.
    if (m_prevProc && m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_prevProc));
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    }
    m_prevProc = nullptr;
}

bool CIconCtrl::Initialize(CToolTip* toolTip) {
    SetToolTip(toolTip);
    return CCtrlBase::Initialize(toolTip);
}

void CIconCtrl::OnInitDialog(CMsgInfo& msg) {
    Subclass();
    Refresh(msg);
}

bool CIconCtrl::Refresh(CMsgInfo&) {
    const int mask = CheckChanges();
    // The value is read before UpdateIcon and UpdateToolTipText, because both can depend on the
    // option that is current afterwards.
    const bool changed = m_dspInfo && m_dspInfo->ReadValue();
    UpdateIcon();
    UpdateToolTipText();
    ApplyChanges(mask, changed);
    if (!NeedsRedraw(mask, changed)) return false;
    return Redraw();
}

LRESULT CIconCtrl::OnToolTipGetDispInfo(CMsgInfo& msg) {
    if (auto* info = reinterpret_cast<NMTTDISPINFOW*>(msg.m_lParam)) {
        // The tip is handed a pointer into m_toolTipText, not a copy. The member therefore has to
        // outlive this call, and a local string would leave the tip reading freed memory.
        info->lpszText = const_cast<LPWSTR>(m_toolTipText.c_str());
    }
    return 0;
}

bool CIconCtrl::IsToolTipEnabled() { return m_toolTipEnabled; }
void CIconCtrl::SetIconId(int id) { m_iconId = id; }
void CIconCtrl::SetFrameIconId(int id) { m_frameIconId = id; }

LRESULT CIconCtrl::WindowProc(CMsgInfo& msg) {
    // Painting is taken over completely; the old window procedure still sees the other messages.
    if (msg.m_message == WM_PAINT) return OnPaint();
    return CallOldWindowProc(msg);
}

// Invalidates the control's rectangle in the dialog rather than the control's own window, because
// OnPaint draws over whatever is there and needs the dialog to erase the old picture first.
// RDW_ALLCHILDREN includes the control itself. Without RDW_UPDATENOW the painting happens later,
// with the next WM_PAINT.
bool CIconCtrl::Redraw() {
    RECT rect{};
    GetRectInDialog(rect);
    return RedrawWindow(m_hDlg, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME) != FALSE;
}

void CIconCtrl::SetToolTip(CToolTip* toolTip) { m_toolTip = toolTip; }
CToolTip* CIconCtrl::GetToolTip() { return m_toolTip; }

// Joins the title and the current option's title with nothing added between them. The member is
// replaced before the tip is told to update, so a text request made during Update already finds
// the new string.
void CIconCtrl::UpdateToolTipText() {
    if (!m_toolTip) return;
    std::u16string text = StripAccelerators(GetTitleText());
    if (m_dspInfo && m_dspInfo->GetOptionCount() > 0) text += m_dspInfo->GetOptionTitle(m_dspInfo->GetCurrentIndex());
    m_toolTipText = text;
    m_toolTip->Update();
}

void CIconCtrl::GetIconOffset(POINT& point) { point = POINT{0, 0}; }
void CIconCtrl::GetFrameOffset(POINT& point) { point = POINT{0, 0}; }
// Offsets and sizes are given for 96 dpi and scaled when drawn: at 144 dpi the frame of 40 becomes
// 60 and the icon of 32 becomes 48 pixels.
void CIconCtrl::GetFrameSize(SIZE& size) { size = SIZE{40, 40}; }
void CIconCtrl::GetIconSize(SIZE& size) { size = SIZE{32, 32}; }

void CIconCtrl::DrawIconAt(HMODULE module, HDC dc, int iconId, POINT point, SIZE size) {
    POINT at{};
    ScaleToDevice(at, dc, point);
    POINT extent{};
    ScaleToDevice(extent, dc, POINT{size.cx, size.cy});
    // LR_SHARED leaves the handle with the system, so it is not destroyed here. The icon is loaded
    // at its resource size and stretched to the scaled extent by DrawIconEx.
    HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0, LR_SHARED);
    if (!icon) return;
    DrawIconEx(dc, at.x, at.y, static_cast<HICON>(icon), extent.x, extent.y, 0, nullptr, DI_NORMAL);
}

void CIconCtrl::ScaleToDevice(POINT& out, HDC dc, POINT in) {
    out.x = MulDiv(in.x, GetDeviceCaps(dc, LOGPIXELSX), 96);
    out.y = MulDiv(in.y, GetDeviceCaps(dc, LOGPIXELSY), 96);
}

// Looks up one module and takes both pictures from it, so a frame and an icon shown together must
// be in the same library. Without a data manager, a "Layout" section or an id, the module stays
// null and nothing is drawn.
LRESULT CIconCtrl::OnPaint() {
    std::u16string section;
    HMODULE module = nullptr;
    if (m_dataMgr && m_dataMgr->GetResourceSection("Layout", section)) {
        // Without an icon the frame names the library.
        const int lookup = m_iconId != 0 ? m_iconId : m_frameIconId;
        if (lookup != 0) module = m_dataMgr->FindResourceModule(section, static_cast<UINT>(lookup), RT_GROUP_ICON);
    }
    // BeginPaint and EndPaint run even when there is nothing to draw. They validate the update
    // region, without which Windows would keep sending WM_PAINT.
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc && module) {
        POINT point{};
        SIZE size{};
        // The frame goes first so that the icon lies on top of it.
        if (m_frameIconId != 0) {
            GetFrameOffset(point);
            GetFrameSize(size);
            DrawIconAt(module, dc, m_frameIconId, point, size);
        }
        if (m_iconId != 0) {
            GetIconOffset(point);
            GetIconSize(size);
            DrawIconAt(module, dc, m_iconId, point, size);
        }
    }
    EndPaint(m_hWnd, &paint);
    return 1;
}

void CIconCtrl::GetRectInDialog(RECT& rect) {
    rect = WindowRectInDialog(m_hWnd, m_hDlg);
}

// A hook for derived controls: returning false makes Refresh skip Redraw and return false as well.
bool CIconCtrl::NeedsRedraw(int, bool) { return true; }

LRESULT CIconCtrl::CallOldWindowProc(CMsgInfo& msg) {
    if (!m_prevProc) return E_FAIL;
    return CallWindowProcW(m_prevProc, m_hWnd, msg.m_message, msg.m_wParam, msg.m_lParam);
}

// Calling it again does nothing. A second exchange would store IconCtrlWindowProc itself in
// m_prevProc, and CallOldWindowProc would then recurse without end.
void CIconCtrl::Subclass() {
    if (m_prevProc || !m_hWnd) return;
    // The object is stored before the procedure is exchanged, so the first message to arrive at
    // IconCtrlWindowProc already finds its control.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_prevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IconCtrlWindowProc)));
}

void CIconCtrl::UpdateIcon() {}

// ---------------------------------------------------------------------------------------------
// Click icon

void CClickIconCtrl::OnInitDialog(CMsgInfo& msg) {
    // The base class refreshes before the frame id is set. The frame still appears in the first
    // picture, because Redraw only invalidates and OnPaint reads the id later.
    CIconCtrl::OnInitDialog(msg);
    DisableDoubleClicks();
    SetFrameIconId(kFrameNormal);
}

// The window class is the host's, shared with every static window of the process: its style is
// left alone, and a double click counts as the second click in WindowProc instead.
void CClickIconCtrl::DisableDoubleClicks() {}

LRESULT CClickIconCtrl::WindowProc(CMsgInfo& msg) {
    switch (msg.m_message) {
    // Returning 1 ends the processing of WM_SETCURSOR; passing it on would let the old procedure
    // replace the hand.
    case WM_SETCURSOR: OnSetCursor(); return 1;
    case WM_MOUSEMOVE: OnMouseMove(); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnLButtonDown(); return 0;
    case WM_LBUTTONUP: OnLButtonUp(msg); return 0;
    case WM_MOUSELEAVE: OnMouseLeave(); break;
    default: break;
    }
    return CIconCtrl::WindowProc(msg);
}

LRESULT CClickIconCtrl::OnSetCursor() {
    if (IsWindowEnabled(m_hWnd) && IsWindowVisible(m_hWnd)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return 1;
}

void CClickIconCtrl::OnLButtonDown() {
    m_mouseState = kPressed;
    UpdateFrameIcon();
    Redraw();
}

// A click counts when the button went down on this icon and the mouse has not left since, as
// OnMouseLeave resets the state. The state changes before OnIconClick, so another button-up
// arriving during a message box or the like is not taken for a second click.
void CClickIconCtrl::OnLButtonUp(CMsgInfo& msg) {
    if (m_mouseState != kPressed) return;
    m_mouseState = kReleased;
    OnIconClick(msg);
    PostRefresh(msg);
}

void CClickIconCtrl::OnMouseMove() {
    if (m_mouseState == kNormal || m_mouseState == kReleased) {
        m_mouseState = kHover;
        UpdateFrameIcon();
        TrackMouseLeave();
        Redraw();
    } else {
        // A TME_LEAVE request is used up by the WM_MOUSELEAVE it produces, so moves renew it.
        // Nothing is repainted here, since neither the state nor the frame has changed.
        TrackMouseLeave();
    }
}

void CClickIconCtrl::OnMouseLeave() {
    m_mouseState = kNormal;
    UpdateFrameIcon();
    Redraw();
}

LRESULT CClickIconCtrl::OnIconClick(CMsgInfo&) {
    if (!m_dspInfo) return 1;
    CCstMessageCreator creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    // The next option comes as an index over the options, while ChangeOption is given a position
    // among the visible ones, hence the conversion.
    const unsigned next = m_dspInfo->NextSelectableIndex();
    m_dspInfo->ChangeOption(&creator, m_dspInfo->CountVisibleOptions(next));
    return 1;
}

bool CClickIconCtrl::TrackMouseLeave() {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    return TrackMouseEvent(&track) != FALSE;
}

// The attribute must have exactly two values, the second being the icon id: "a" and "1200" give
// 1200, while one or three values give 0. Text that is no number also gives 0, and OnPaint then
// draws the frame alone.
int CClickIconCtrl::GetOptionIconId() {
    if (!m_dspInfo || !m_dataMgr || m_dspInfo->GetOptionCount() == 0) return 0;
    std::vector<std::string> values;
    const std::string option = m_dspInfo->GetOptionName(m_dspInfo->GetCurrentIndex());
    if (m_dataMgr->GetOptionAttributeList(GetFeatureName(), option, "*Icon:", values) != S_OK || values.size() != 2) {
        return 0;
    }
    return std::atoi(values[1].c_str());
}

void CClickIconCtrl::UpdateFrameIcon() {
    switch (m_mouseState) {
    case kNormal: SetFrameIconId(kFrameNormal); break;
    case kHover: SetFrameIconId(kFrameHover); break;
    case kPressed: SetFrameIconId(kFramePressed); break;
    default: break;
    }
}

// Shifts the icon by one unit right and down while the button is held. The shift comes before
// scaling: the default offset of 8 becomes 9, which is 18 pixels instead of 16 at 192 dpi.
POINT CClickIconCtrl::AdjustForPressed(POINT point) {
    if (m_mouseState == kPressed) {
        ++point.x;
        ++point.y;
    }
    return point;
}

void CClickIconCtrl::GetIconOffset(POINT& point) { point = AdjustForPressed(POINT{m_offsetX, m_offsetY}); }

void CClickIconCtrl::UpdateIcon() { SetIconId(GetOptionIconId()); }

// ---------------------------------------------------------------------------------------------
// Slider

void CSliderCtrl::OnInitDialog(CMsgInfo& msg) { Refresh(msg); }

void CSliderCtrl::ReloadContent() {
    if (m_titleId != 0) SetDlgItemTextW(m_hDlg, m_titleId, GetTitleText().c_str());
    // Must come before the page size and tick messages below, which send the m_step it may change.
    ReadFrequency();
    if (!m_dspInfo) return;
    SendMessageW(m_hWnd, TBM_SETRANGEMAX, TRUE, ValueToPosition(m_dspInfo->GetMaxValue()));
    SendMessageW(m_hWnd, TBM_SETRANGEMIN, TRUE, ValueToPosition(m_dspInfo->GetMinValue()));
    SendMessageW(m_hWnd, TBM_SETPAGESIZE, 0, m_step);
    SendMessageW(m_hWnd, TBM_SETTICFREQ, static_cast<WPARAM>(m_step), 0);
}

void CSliderCtrl::ReadFrequency() {
    std::vector<std::string> values;
    if (!m_dataMgr || m_dataMgr->GetFeatureAttributeList(GetFeatureName(), "*Frequency:", values) != S_OK ||
        values.empty()) {
        return;
    }
    // A step of nothing or backwards would leave the page keys stuck.
    const int step = std::atoi(values.front().c_str());
    // When the attribute is missing or not positive, the step given to the constructor stays in
    // force.
    if (step > 0) m_step = step;
}

void CSliderCtrl::ShowValue() {
    if (m_dspInfo) SendMessageW(m_hWnd, TBM_SETPOS, TRUE, ValueToPosition(m_dspInfo->GetValue()));
    UpdateDisplay();
}

LRESULT CSliderCtrl::OnHScroll(CMsgInfo& msg) {
    if (msg.m_message != WM_HSCROLL && msg.m_message != WM_VSCROLL) return 0;
    switch (LOWORD(msg.m_wParam)) {
    // In a trackbar, page up moves towards the minimum, so it lowers the value.
    case TB_PAGEUP: return StepDown(msg);
    case TB_PAGEDOWN: return StepUp(msg);
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK:
    case TB_ENDTRACK: return OnPositionChange(msg);
    default: return 0;
    }
}

LRESULT CSliderCtrl::OnPositionChange(CMsgInfo& msg) {
    if (!m_dspInfo) return 0;
    const int value = PositionToValue(static_cast<int>(SendMessageW(m_hWnd, TBM_GETPOS, 0, 0)));
    CCstMessageCreator creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    if (!m_dspInfo->ChangeValue(&creator, value)) return 0;
    PostRefresh(msg);
    return 1;
}

// Value and position are the same number here, and StepUp and StepDown count on it by sending the
// value straight as the position.
int CSliderCtrl::PositionToValue(int position) { return position; }
int CSliderCtrl::ValueToPosition(int value) { return value; }

LRESULT CSliderCtrl::StepUp(CMsgInfo& msg) {
    if (!m_dspInfo) return 0;
    // The sum is formed in 64 bits so that a value near the limit of int cannot wrap before it is
    // clamped. With value 95, step 10 and maximum 100 it becomes 105 and then 100.
    long long value = static_cast<long long>(m_dspInfo->GetValue()) + m_step;
    if (value > m_dspInfo->GetMaxValue()) value = m_dspInfo->GetMaxValue();
    m_dspInfo->SetValue(static_cast<int>(value));
    // The slider is moved only if it does not already stand at the new value.
    if (value != SendMessageW(m_hWnd, TBM_GETPOS, 0, 0)) SendMessageW(m_hWnd, TBM_SETPOS, TRUE, static_cast<LPARAM>(value));
    if (!m_dspInfo->WriteValue()) return 0;
    PostRefresh(msg);
    return 1;
}

LRESULT CSliderCtrl::StepDown(CMsgInfo& msg) {
    if (!m_dspInfo) return 0;
    // Mirrors StepUp: value 5 less step 10 is -5, raised to the minimum, say 0.
    long long value = static_cast<long long>(m_dspInfo->GetValue()) - m_step;
    if (value < m_dspInfo->GetMinValue()) value = m_dspInfo->GetMinValue();
    m_dspInfo->SetValue(static_cast<int>(value));
    if (value != SendMessageW(m_hWnd, TBM_GETPOS, 0, 0)) SendMessageW(m_hWnd, TBM_SETPOS, TRUE, static_cast<LPARAM>(value));
    if (!m_dspInfo->WriteValue()) return 0;
    PostRefresh(msg);
    return 1;
}

int CSliderCtrl::GetStep() { return m_step; }

// ---------------------------------------------------------------------------------------------
// Time picker

namespace {

BOOL CALLBACK RememberLastChild(HWND child, LPARAM last) {
    *reinterpret_cast<HWND*>(last) = child;
    // TRUE keeps the enumeration going, so the window enumerated last remains stored; without
    // children the caller's null stays.
    return TRUE;
}

}  // namespace

// The null test matters because m_child is null until ShowValue finds a child, and a null window
// would otherwise match it.
bool CTimeCtrl::IsOwnWindow(HWND window) { return window && (window == m_hWnd || window == m_child); }

void CTimeCtrl::OnInitDialog(CMsgInfo& msg) { Refresh(msg); }

void CTimeCtrl::ReloadContent() {
    UpdateTitle();
    // Quoted parts are literal text, the rest 24-hour hours and minutes with two digits: five past
    // nine shows as " 09 : 05".
    SendMessageW(m_hWnd, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"' 'HH' : 'mm"));
}

void CTimeCtrl::ShowValue() {
    if (m_dspInfo) {
        const int value = m_dspInfo->GetValue();
        SYSTEMTIME time{};
        // The current time is fetched first so that the date fields hold a valid date; the control
        // would reject a structure with only hour and minute filled in. A stored 2334 is 9 × 256 +
        // 30 and shows as 09:30.
        SendMessageW(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
        time.wHour = static_cast<WORD>((value >> 8) & 255);
        time.wMinute = static_cast<WORD>(value & 255);
        SendMessageW(m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    }
    // Looked up again on each call, even without a setting, so IsOwnWindow works with the children
    // the picker has now.
    HWND last = nullptr;
    if (m_hWnd) EnumChildWindows(m_hWnd, &RememberLastChild, reinterpret_cast<LPARAM>(&last));
    m_child = last;
    UpdateDisplay();
}

LRESULT CTimeCtrl::OnDateTimeChange(CMsgInfo&) {
    if (!m_dspInfo) return 1;
    SYSTEMTIME time{};
    SendMessageW(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    // The reverse of ShowValue: 23:59 is stored as 23 × 256 + 59 = 5947.
    m_dspInfo->SetValue((time.wHour & 255) * 256 + (time.wMinute & 255));
    m_dspInfo->WriteValue();
    return 1;
}

}  // namespace Kwpf
