/*
 * Draws an owner-drawn list with one text line for each setting that the display binding offers.
 * ApplyChanges measures the lines and sets the scroll width; the drawing methods then work item by
 * item, turning the visible row into an option index before they ask for its name or text.
 * GetLineText builds the text used both for measuring and for drawing, and sends values of known
 * length settings through FormatLength. The client width kept by ApplyChanges serves DrawItemText,
 * and the mark icon is loaded at first need and kept.
 */
#include "perfectbinding/pbsummary.h"

#include <win/metrics.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/strutil.h"
#include "base/winversion.h"
#include "model/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/unitformat.h"
#include "model/datamgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

constexpr UINT kMarkIconId = 28709;
constexpr UINT kMillimetreUnitText = 13093;
constexpr UINT kInchUnitText = 13094;

// Membership here alone decides that a value is shown as a length; a setting left out is shown by
// the display name of its option instead.
const char* const kLengthSettings[] = {
    "FinishingSizeWidth",        "FinishingSizeLength",      "FinishingSizeShift_HeadTail",
    "FinishingSizeShift_Fore",   "ImagePositionShift_Height", "ImagePositionShift_Width",
    "TrimAngleShift_Head",       "TrimAngleShift_Tail",      "TrimAngleShift_Fore",
    "TrimPositionShift_HeadTail", "CoverPositionShift_Vertical", "CoverPositionShift_Horizontal",
};

bool IsLengthSetting(const std::string& setting) {
    for (const char* name : kLengthSettings) {
        if (setting == name) return true;
    }
    return false;
}

// Decimal, or hexadecimal after "0x"; an unreadable text counts 0.
long long ParseLength(const std::string& text) {
    // The size test leaves a bare "0x" to the decimal branch, which gives 0. Base 10 is named
    // outright so that a leading zero does not mean octal: "010" is 10, while "0x834" is 2100.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    return std::strtoll(text.c_str(), nullptr, hex ? 16 : 10);
}

}  // namespace

LRESULT CListBox_PB_Summary::OnCommand(CMsgInfo&) { return 0; }

std::u16string CListBox_PB_Summary::FormatLength(const std::string& valueText, int decimals) {
    const long long value = ParseLength(valueText);
    // The magnitude is taken in unsigned arithmetic because the most negative long long has no
    // positive counterpart, and negating it directly would be undefined.
    const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
    // Thousandths of a millimetre in 32 bits; a length beyond them is held at the top.
    const unsigned long long thousandths = std::min<unsigned long long>(magnitude * 100ull, 0xFFFFFFFFull);
    UnitValue unitValue;
    unitValue.decimalSeparator = '.';
    unitValue.rounding = true;
    unitValue.millimeters = static_cast<uint32_t>(thousandths);
    unitValue.inches = InchesFromMillimeters(unitValue.millimeters);

    std::string units;
    if (m_dataMgr->GetOptionString("PerfectBindingUnits", units) != S_OK) units.clear();
    std::u16string number;
    std::u16string unitText;
    char text[kUnitTextSize] = {};
    try {
        if (units == "Millimeter") {
            m_dataMgr->LoadString(kMillimetreUnitText, unitText);
            FormatUnitValue(unitValue, text, decimals, kUnitMillimeter);
            number = Utf8ToWString(text);
        } else if (units == "Inches") {
            m_dataMgr->LoadString(kInchUnitText, unitText);
            // An inch is much longer than a millimetre, so it gets one more decimal: GetLineText
            // passes 1, which gives one decimal in millimetres and two in inches.
            FormatUnitValue(unitValue, text, decimals + 1, kUnitInch);
            number = Utf8ToWString(text);
        }
    } catch (const std::exception&) {
        number.clear();  // a decimal count the unit does not hold shows no number
    }
    // UnitValue holds an unsigned length, so the sign is put back here. With millimetres and one
    // decimal, "-15" becomes 1500 thousandths and reads "-1.5" before the unit text.
    return (value < 0 ? u"-" : u"") + number + u" " + unitText;
}

// The argument is an option index, not a visible row; callers that start from an item ID must
// convert it first.
std::u16string CListBox_PB_Summary::GetLineText(unsigned option) {
    if (!m_dspInfo) return std::u16string();
    const std::string setting = m_dspInfo->GetOptionName(option);
    std::u16string title = StripAccelerators(m_dspInfo->GetOptionTitle(option));
    const size_t placeholder = title.find(u"%s");
    // A title may hold a "%s" placeholder; it and everything after it are cut off, since nothing
    // is filled in here.
    if (placeholder != std::u16string::npos) title.resize(placeholder);
    title = RemoveLineFeeds(title);
    std::string value;
    if (m_dataMgr->GetOptionString(setting, value) != S_OK) return title;
    std::u16string valueText;
    if (IsLengthSetting(setting)) {
        valueText = FormatLength(value, 1);
    } else {
        std::u16string name;
        if (m_dataMgr->GetOptionDisplayNameW(setting, value, name)) valueText = StripAccelerators(name);
    }
    return title + u": " + valueText;
}

void CListBox_PB_Summary::ApplyChanges(int mask, bool valueChanged) {
    CListBox::ApplyChanges(mask, valueChanged);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    // Zero means not measured yet. The width is taken once, at the first call that reports a
    // change, and is not renewed afterwards.
    if ((mask != 0 || valueChanged) && m_clientWidth == 0) {
        RECT client{};
        GetClientRect(m_hWnd, &client);
        m_clientWidth = client.right - client.left;
    }
    int widest = 0;
    if (m_dspInfo) {
        for (unsigned i = 0; i < m_dspInfo->GetOptionCount(); ++i) widest = std::max(widest, MeasureText(GetLineText(i)));
    }
    m_extent = widest + GetSystemMetrics(SM_CXSMICON) + 2;
    // A list box does not work out its horizontal extent from its items, so it has to be told
    // after each change of the texts.
    SendMessageW(m_hWnd, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(m_extent), 0);
}

// The old colour is handed back before any early return, so the caller has a valid colour to
// restore even without a binding.
void CListBox_PB_Summary::SetItemTextColor(DRAWITEMSTRUCT* item, COLORREF& previous) {
    previous = GetTextColor(item->hDC);
    if (item->itemState & ODS_DISABLED) {
        SetTextColor(item->hDC, GetSysColor(COLOR_GRAYTEXT));
    } else if (item->itemState & ODS_SELECTED) {
        SetTextColor(item->hDC, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    if (!m_dspInfo) return;
    const std::string setting = m_dspInfo->GetOptionName(m_dspInfo->VisibleToIndex(item->itemID));
    // Tested last so that a dimmed setting turns grey even on a selected line, replacing the
    // highlight colour set above.
    if (m_dataMgr->GetFeatureState(setting) == CAK_DIMOUT) SetTextColor(item->hDC, GetSysColor(COLOR_GRAYTEXT));
}

void CListBox_PB_Summary::DrawItemMark(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return;
    const std::string setting = m_dspInfo->GetOptionName(m_dspInfo->VisibleToIndex(item->itemID));
    std::string value;
    if (m_dataMgr->GetOptionString(setting, value) != S_OK || !IsOptionMarked(m_dataMgr, setting, value)) return;
    int width = GetSystemMetrics(SM_CXSMICON);
    int height = GetSystemMetrics(SM_CYSMICON);
    LimitIconSize(width, height);
    if (!m_markIcon) {
        std::u16string section;
        m_dataMgr->GetResourceSection("Layout", section);
        if (HMODULE module = m_dataMgr->FindResourceModule(section, kMarkIconId, RT_GROUP_ICON)) {
            // LR_SHARED leaves the icon with the system, so it must not be destroyed here. If
            // loading fails the member stays null and the next marked line tries again.
            m_markIcon = static_cast<HICON>(
                LoadImageW(module, MAKEINTRESOURCEW(kMarkIconId), IMAGE_ICON, width, height, LR_SHARED));
        }
    }
    if (m_markIcon) {
        DrawIconEx(item->hDC, item->rcItem.left + 1, item->rcItem.top, m_markIcon, width, height, 0, nullptr, DI_NORMAL);
    }
}

void CListBox_PB_Summary::DrawItemText(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return;
    const unsigned option = m_dspInfo->VisibleToIndex(item->itemID);
    const std::u16string text = GetLineText(option);
    RECT rect = item->rcItem;
    rect.left = AddRankIndent(option, 1);
    // The right edge reaches at least the end of the text, so a long line is not shortened by the
    // ellipsis. With left 18, a text of 300 and a client width of 200, it is 318.
    rect.right = std::max<LONG>(m_clientWidth, rect.left + MeasureText(text));
    SetBkMode(item->hDC, TRANSPARENT);
    DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// The rank is an attribute of this list's own feature, looked up under the setting's name. With
// 16-pixel icons and x = 1, rank "1" gives 18, just clear of the mark, and rank "2" gives 34;
// other ranks leave x alone.
int CListBox_PB_Summary::AddRankIndent(unsigned option, int x) {
    if (!m_dspInfo) return x;
    std::vector<std::string> rank;
    if (m_dataMgr->GetOptionAttributeList(GetFeatureName(), m_dspInfo->GetOptionName(option), "*Rank:", rank) != S_OK ||
        rank.empty()) {
        return x;
    }
    const int icon = GetSystemMetrics(SM_CXSMICON);
    if (rank[0] == "1") return x + icon + 1;
    if (rank[0] == "2") return x + 2 * icon + 1;
    return x;
}

int CListBox_PB_Summary::MeasureText(const std::u16string& text) {
    HDC dc = GetDC(m_hWnd);
    if (!dc) return 0;
    // A DC from GetDC does not carry the dialog's font, so it is selected for measuring and the
    // previous one is put back before the release.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hDlg, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    RECT rect{};
    DrawTextW(dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(m_hWnd, dc);
    return rect.right - rect.left;
}

void CListBox_PB_Summary::LimitIconSize(int& width, int& height) {
    HDC dc = GetDC(m_hWnd);
    int limit = GetTextItemHeight(dc);
    if (dc) ReleaseDC(m_hWnd, dc);
    if (IsWindowsVistaOrLater()) limit -= 1;
    // Without a usable text height the sizes stay as they came. Otherwise each side is only ever
    // reduced, never enlarged.
    if (limit <= 0) return;
    width = std::min(width, limit);
    height = std::min(height, limit);
}

int CListBox_PB_Summary::GetTextItemHeight(HDC dc) {
    if (!dc) return 0;
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc, &metrics)) return 0;
    // Two units come off the text height before scaling by the resolution: a height of 16 gives 14
    // at 96 dpi and 21 at 144 dpi.
    return MulDiv(metrics.tmHeight - 2, GetDeviceCaps(dc, LOGPIXELSY), 96);
}

// The null module makes both calls look among the system's own icons. An icon from
// LoadIconWithScaleDown belongs to the caller, whereas the shared one from LoadImageW must not be
// destroyed.
HICON CListBox_PB_Summary::LoadIconScaled(LPCWSTR iconName, int width, int height) {
    if (IsWindowsVistaOrLater()) {
        HICON icon = nullptr;
        return SUCCEEDED(LoadIconWithScaleDown(nullptr, iconName, width, height, &icon)) ? icon : nullptr;
    }
    return static_cast<HICON>(LoadImageW(nullptr, iconName, IMAGE_ICON, width, height, LR_SHARED));
}

CCtrlBase* MakeListBoxPBSummary(const CtrlTableArgs& a) {
    return new (std::nothrow) CListBox_PB_Summary(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
