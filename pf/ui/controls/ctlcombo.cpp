// Drop-down lists of one option feature.
#include "controls/ctlcombo.h"

#include <win/metrics.h>

#include <algorithm>
#include <vector>

#include "base/localetext.h"
#include "base/strutil.h"
#include "base/winversion.h"
#include "constraints/cstmessage.h"
#include "controls/ctrlgdi.h"
#include "controls/dspinfo.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Fills a drop-down list with the titles of a feature's options, draws its owner-drawn entries and
// sends a choice back to the feature's display info. Hidden options get no entry, so list
// positions and option indexes differ, and the code converts between them through m_dspInfo.
// ApplyChanges refills the list, measures its texts, selects the current option and then renews
// the tooltip, which depends on the width result. OnDrawItem fixes the drawing order and leaves
// each step to a virtual method. CIconicComboBox overrides several of those steps for taller
// entries with an icon per option.
constexpr UINT kMarkedIconId = 28709;

int DpiOf(HDC dc, int axis) {
    // A missing device context or a useless answer counts as 96 dpi, the scale at which the sizes
    // in this file apply unchanged.
    const int dpi = dc ? GetDeviceCaps(dc, axis) : 0;
    return dpi > 0 ? dpi : 96;
}

// Whether the system keeps the list to a number of visible entries (Windows XP and later),
// asked once per process.
bool HasMinVisible() {
    static const bool known = IsWindowsVersionOrLater(5, 1);
    return known;
}

}  // namespace

CComboBox::CComboBox(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name)
    : CCtrlBase(uiInfo, dataMgr, dialog, name, 3) {}

CComboBox::~CComboBox() {
    for (HICON icon : {m_warningIcon, m_infoIcon, m_markedIcon}) {
        if (icon) DestroyIcon(icon);
    }
}

bool CComboBox::Initialize(CToolTip* toolTip) {
    // A second call ends here, so the window is not added to the tooltip again. The base class
    // gets a null tooltip because SetToolTip, which derived lists can override, does the
    // registration, and only after the base has succeeded.
    if (m_dspInfo) return true;
    if (!CCtrlBase::Initialize(nullptr)) return false;
    SetToolTip(toolTip);
    return true;
}

bool CComboBox::IsOwnWindow(HWND window) {
    if (!window) return false;
    if (window == m_hWnd) return true;
    // The dropped list is a window of its own with a handle other than m_hWnd, so it has to be
    // looked up through the combo box.
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    return m_hWnd && GetComboBoxInfo(m_hWnd, &info) && info.hwndList && info.hwndList == window;
}

void CComboBox::OnInitDialog(CMsgInfo& msg) {
    SetupItemHeights();
    Refresh(msg);
}

LRESULT CComboBox::OnCommand(CMsgInfo& msg) {
    if (msg.m_message != WM_COMMAND) return 0;
    switch (HIWORD(msg.m_wParam)) {
    case CBN_DROPDOWN: return OnDropDown();
    case CBN_CLOSEUP: Refresh(msg); return 0;
    case CBN_SELENDOK: return OnSelEndOk(msg);
    default: return 0;
    }
}

LRESULT CComboBox::OnDrawItem(DRAWITEMSTRUCT* item) {
    // A pure focus change redraws nothing. An item id of -1, which Windows sends for an empty
    // list, is refused below before it could be converted into an option index.
    if (!item || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 0;
    if (static_cast<int>(item->itemID) < 0 || !m_dspInfo) return 0;
    const unsigned option = m_dspInfo->VisibleToIndex(item->itemID);
    // The flag must be set before the colour steps, since SetItemTextColor greys the text by it.
    // Both colours are put back at the end because the device context belongs to the caller.
    if (m_dspInfo->GetOptionState(option) == kStateDisabled) item->itemState |= ODS_DISABLED;
    COLORREF text = 0, background = 0;
    SetItemTextColor(item, text);
    FillItemBackground(item, background);
    DrawItemMarks(item);
    DrawItemText(item);
    SetTextColor(item->hDC, text);
    SetBkColor(item->hDC, background);
    return 1;
}

bool CComboBox::IsToolTipEnabled() {
    return IsSettingOn("pfsst_UseComboBoxExtension") || IsSettingOn("pfsst_UseToolTip");
}

void CComboBox::ApplyChanges(int mask, bool valueChanged) {
    if (m_dspInfo && (mask & (kChangeRebound | kChangeOptionStates))) {
        int widest = 0;
        FillOptionList(&widest);
        ComputeDroppedWidth(widest);
    }
    if (m_dspInfo) {
        // Refilling the list clears its selection, so it is set again by position. With options A,
        // B (hidden) and C, the list holds A and C, and the current option C has index 2 but
        // position 1.
        const unsigned position = m_dspInfo->CountVisibleOptions(m_dspInfo->GetCurrentIndex());
        SendMessageW(m_hWnd, CB_SETCURSEL, position, 0);
    }
    CCtrlBase::ApplyChanges(mask, valueChanged);
    UpdateToolTip();
}

LRESULT CComboBox::OnSelEndOk(CMsgInfo& msg) {
    if (!m_dspInfo) return 1;
    const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
    // Without a selection CB_GETCURSEL gives -1, which is treated as the first entry.
    const unsigned position = selected < 0 ? 0 : static_cast<unsigned>(selected);
    const unsigned option = m_dspInfo->VisibleToIndex(position);
    // The current index must be read before ChangeOption, which may move it; otherwise choosing
    // the current option again could not be told from a new choice.
    const unsigned previous = m_dspInfo->GetCurrentIndex();
    std::u16string section;
    m_dataMgr->GetResourceSection("String", section);
    bool accepted = false;
    {
        CCstMessageCreator creator(m_dataMgr, section, m_hDlg);
        accepted = m_dspInfo->ChangeOption(&creator, position);
    }
    // Choosing the current option again opens its dialog again.
    if (accepted || option == previous) RunOptionAction(option);
    PostRefresh(msg);
    UpdateToolTip();
    return 1;
}

void CComboBox::SetItemTextColor(DRAWITEMSTRUCT* item, COLORREF& previous) {
    previous = GetTextColor(item->hDC);
    // Disabled is tested first, so a greyed entry keeps its grey text even while it is selected.
    if (item->itemState & ODS_DISABLED) {
        SetTextColor(item->hDC, GetSysColor(COLOR_GRAYTEXT));
    } else if (item->itemState & ODS_SELECTED) {
        SetTextColor(item->hDC, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
}

void CComboBox::FillItemBackground(DRAWITEMSTRUCT* item, COLORREF& previous) { FillOwnerDrawnItem(item, previous); }

void CComboBox::DrawItemMarks(DRAWITEMSTRUCT* item) { DrawItemMark(item); }

// Picks the icon for the option's state and loads it on first use; the handle then stays in its
// member, so later draws reuse the size of the first load. A failed load draws nothing and is
// tried again at the next draw. AdjustItemRect works on a copy, so that placing the mark does not
// shift the text.
void CComboBox::DrawItemMark(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return;
    int width = GetSystemMetrics(SM_CXSMICON), height = GetSystemMetrics(SM_CYSMICON);
    LimitIconSize(width, height);
    HICON icon = nullptr;
    switch (m_dspInfo->GetOptionState(m_dspInfo->VisibleToIndex(item->itemID))) {
    case kStateChange:
    case kStateSelection:
        if (!m_infoIcon) m_infoIcon = LoadIconScaled(IDI_INFORMATION, width, height);
        icon = m_infoIcon;
        break;
    case kStateMarked:
        if (!m_markedIcon) m_markedIcon = LoadLayoutIcon(kMarkedIconId, width, height);
        icon = m_markedIcon;
        break;
    case kStateNotAllowed:
        if (!m_warningIcon) m_warningIcon = LoadIconScaled(IDI_WARNING, width, height);
        icon = m_warningIcon;
        break;
    default: return;
    }
    if (!icon) return;
    DRAWITEMSTRUCT copy = *item;
    AdjustItemRect(&copy);
    DrawIconEx(item->hDC, copy.rcItem.left + 1, copy.rcItem.top, icon, width, height, 0, nullptr, DI_NORMAL);
}

void CComboBox::DrawItemIcon(DRAWITEMSTRUCT*) {}

void CComboBox::DrawItemText(DRAWITEMSTRUCT* item) {
    const unsigned option = m_dspInfo->VisibleToIndex(item->itemID);
    SetBkMode(item->hDC, TRANSPARENT);
    const std::u16string text = SelectTitleVariant(m_dspInfo->GetOptionTitle(option));
    // The left edge is assigned here, not added to, so the text starts in the same column whether
    // or not the entry has a mark.
    OffsetItemText(item);
    DrawTextW(item->hDC, text.c_str(), -1, &item->rcItem, DT_SINGLELINE | DT_VCENTER);
}

void CComboBox::SetupItemHeights() {
    if (IsOwnerDrawn()) {
        HDC dc = GetDC(m_hWnd);
        const int height = GetItemHeight(dc);
        ReleaseDC(m_hWnd, dc);
        // The index -1 stands for the selection field and 0 for the entries of the list, which
        // share one height in a fixed owner-drawn box. Both get the same value, so the field
        // matches the entries.
        SendMessageW(m_hWnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
        SendMessageW(m_hWnd, CB_SETITEMHEIGHT, 0, height);
    }
    if (HasMinVisible()) SendMessageW(m_hWnd, CB_SETMINVISIBLE, 10, 0);
}

void CComboBox::AdjustItemRect(DRAWITEMSTRUCT*) {}
void CComboBox::IndentItemRect(DRAWITEMSTRUCT* item) { item->rcItem.left += 1; }
void CComboBox::OffsetItemText(DRAWITEMSTRUCT* item) { item->rcItem.left = GetSystemMetrics(SM_CXSMICON) + 4; }
int CComboBox::GetItemHeight(HDC dc) { return GetTextItemHeight(dc); }
int CComboBox::GetMarkColumnWidth() { return GetSystemMetrics(SM_CXSMICON) + 4; }

int CComboBox::GetTextItemHeight(HDC dc) {
    if (!dc) return 0;
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc, &metrics)) return 0;
    // A font height of 16 at 144 dpi gives (16 - 2) * 144 / 96 = 21. The result is 0 when there is
    // no device context or its metrics can't be read.
    return MulDiv(metrics.tmHeight - 2, DpiOf(dc, LOGPIXELSY), 96);
}

void CComboBox::SetToolTip(CToolTip* toolTip) {
    if (toolTip) toolTip->AddTool(m_hWnd);
    m_toolTip = toolTip;
}

CToolTip* CComboBox::GetToolTip() { return m_toolTip; }

// A cut text takes precedence: the tip then shows the whole current option, and otherwise the
// setting's title. Each case has its own setting, and when that is off the tip text is emptied, so
// no earlier text stays behind.
void CComboBox::UpdateToolTip() {
    if (!m_toolTip) return;
    std::u16string text;
    if (m_textCut) {
        if (IsSettingOn("pfsst_UseComboBoxExtension")) GetCurrentOptionTitle(text);
    } else if (IsSettingOn("pfsst_UseToolTip")) {
        text = StripAccelerators(SelectTitleVariant(GetTitleText()));
    }
    m_toolTip->UpdateToolText(m_hWnd, text.c_str());
}

bool CComboBox::GetCurrentOptionTitle(std::u16string& title) {
    std::string option;
    const std::string feature = GetFeatureName();
    if (!m_dataMgr || m_dataMgr->GetOptionString(feature, option) != S_OK) return false;
    return m_dataMgr->GetOptionDisplayNameW(feature, option, title);
}

HICON CComboBox::LoadIconScaled(LPCWSTR iconName, int width, int height) {
    // LoadIconWithScaleDown exists from Windows Vista on, so older systems take the LoadImageW
    // path.
    if (IsWindowsVistaOrLater()) {
        HICON icon = nullptr;
        return SUCCEEDED(LoadIconWithScaleDown(nullptr, iconName, width, height, &icon)) ? icon : nullptr;
    }
    return static_cast<HICON>(LoadImageW(nullptr, iconName, IMAGE_ICON, width, height, LR_SHARED));
}

// Keeps a mark within the text height of an entry. With a font height of 16 at 96 dpi the limit is
// 14, or 13 from Windows Vista on, so a 16 by 16 icon shrinks to 13 by 13.
void CComboBox::LimitIconSize(int& width, int& height) {
    HDC dc = GetDC(m_hWnd);
    int limit = GetTextItemHeight(dc);
    ReleaseDC(m_hWnd, dc);
    if (IsWindowsVistaOrLater()) limit -= 1;
    if (limit == 0) return;
    width = std::min(width, limit);
    height = std::min(height, limit);
}

LRESULT CComboBox::OnDropDown() {
    SendMessageW(m_hWnd, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(m_droppedWidth), 0);
    return 1;
}

// Compares the widest text plus the mark column with the field. For a field of 100, a text of 95,
// a mark column of 20 and a scroll bar of 17, 115 does not fit, so the list drops to 95 + 17 + 20
// + 4 = 136 and the text counts as cut. When it fits, the list keeps the field's width.
void CComboBox::ComputeDroppedWidth(int widest) {
    if (!IsSettingOn("pfsst_UseComboBoxExtension")) return;
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (!GetComboBoxInfo(m_hWnd, &info)) return;
    const int available = info.rcItem.right - info.rcItem.left;
    const int mark = IsOwnerDrawn() ? GetMarkColumnWidth() : 0;
    if (available < widest + mark) {
        m_textCut = true;
        m_droppedWidth = widest + GetSystemMetrics(SM_CXVSCROLL) + mark + 4;
    } else {
        m_textCut = false;
        m_droppedWidth = available;
    }
}

int CComboBox::MeasureText(const std::u16string& text) {
    HDC dc = GetDC(m_hWnd);
    if (!dc) return 0;
    // Measured in the dialog's font, as a fresh device context starts with a system default.
    // DT_CALCRECT only computes the rectangle, and the earlier font goes back before the context
    // is released.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hDlg, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    RECT rect{};
    DrawTextW(dc, text.c_str(), -1, &rect, DT_CALCRECT);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(m_hWnd, dc);
    return rect.right - rect.left;
}

void CComboBox::FillOptionList(int* widest) {
    SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0);
    if (!m_dspInfo) return;
    const unsigned count = m_dspInfo->GetOptionCount();
    for (unsigned i = 0; i < count; ++i) {
        if (m_dspInfo->GetOptionState(i) == kStateHidden) continue;
        const std::u16string text = SelectTitleVariant(m_dspInfo->GetOptionTitle(i));
        SendMessageW(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The width only grows here, so the caller must start it at 0, as ApplyChanges does.
        if (widest) *widest = std::max(*widest, MeasureText(text));
    }
}

bool CComboBox::IsSettingOn(const char* feature) {
    std::string value;
    return m_dataMgr && m_dataMgr->GetOptionString(feature, value) == S_OK && value == "On";
}

bool CComboBox::IsOwnerDrawn() { return m_hWnd && (GetWindowLongPtrW(m_hWnd, GWL_STYLE) & CBS_OWNERDRAWFIXED); }

HICON CComboBox::LoadLayoutIcon(UINT id, int width, int height) {
    std::u16string libraries;
    if (!m_dataMgr || !m_dataMgr->GetResourceSection("Layout", libraries)) return nullptr;
    // The module is searched by group icon, the resource type that LoadImageW needs for
    // IMAGE_ICON. A width of 0 loads an unshared copy, which the caller must destroy, as
    // DrawItemIcon does.
    HMODULE module = m_dataMgr->FindResourceModule(libraries, id, RT_GROUP_ICON);
    if (!module) return nullptr;
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, width, height,
                                         width ? LR_SHARED : 0));
}

// ---- Iconic entries ------------------------------------------------------------------------

int CIconicComboBox::GetItemHeight(HDC dc) { return static_cast<int>(DpiOf(dc, LOGPIXELSY) / 96.0 * 26); }

void CIconicComboBox::AdjustItemRect(DRAWITEMSTRUCT* item) {
    // The fraction is dropped: at 120 dpi, 1.25 * 6 = 7.5 moves the mark down by 7.
    item->rcItem.top += static_cast<int>(DpiOf(item->hDC, LOGPIXELSY) / 96.0 * 6);
}

void CIconicComboBox::IndentItemRect(DRAWITEMSTRUCT* item) {
    item->rcItem.left += ScaleForDeviceDpi(item->hDC, 16, LOGPIXELSX);
    item->rcItem.top += static_cast<int>(DpiOf(item->hDC, LOGPIXELSY) / 96.0);
}

void CIconicComboBox::OffsetItemText(DRAWITEMSTRUCT* item) {
    // Replaces the left edge that IndentItemRect has moved for the icon, while the small shift of
    // the top stays in force for the text.
    item->rcItem.left = ScaleForDeviceDpi(item->hDC, 20, LOGPIXELSX) + ScaleForDeviceDpi(item->hDC, 27, LOGPIXELSX);
}

void CIconicComboBox::DrawItemMarks(DRAWITEMSTRUCT* item) {
    // The mark gets a copy, but the icon step gets the real item.
    DRAWITEMSTRUCT copy = *item;
    DrawItemMark(&copy);
    DrawItemIcon(item);
}

void CIconicComboBox::DrawItemIcon(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo || m_dspInfo->GetOptionCount() == 0) return;
    const unsigned option = m_dspInfo->VisibleToIndex(item->itemID);
    std::vector<std::string> values;
    if (m_dataMgr->GetOptionAttributeList(GetFeatureName(), m_dspInfo->GetOptionName(option), "*Icon:", values) != S_OK ||
        values.size() < 2) {
        return;
    }
    // The second value is the icon's resource id; anything but a plain decimal number names none.
    const std::string& number = values[1];
    // Five digits at most keep stoul from overflowing or throwing; the range check after it still
    // refuses values such as 70000, which exceed a 16-bit resource id.
    if (number.empty() || number.size() > 5 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return;
    }
    const unsigned long id = std::stoul(number);
    if (id == 0 || id > 0xFFFF) return;
    HICON icon = LoadLayoutIcon(static_cast<UINT>(id), 0, 0);
    if (!icon) return;
    IndentItemRect(item);
    DrawIcon(item->hDC, item->rcItem.left, item->rcItem.top, icon);
    DestroyIcon(icon);
}

void CIconicComboBox::ApplyChanges(int mask, bool valueChanged) {
    CComboBox::ApplyChanges(mask, valueChanged);
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

}  // namespace Kwpf
