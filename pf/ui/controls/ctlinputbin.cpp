// The paper source list with the paper in each tray.
#include "controls/ctlinputbin.h"

#include <win/metrics.h>

#include <algorithm>

#include "base/localetext.h"
#include "constraints/csthandler.h"
#include "model/cstresult.h"
#include "controls/dspinfo.h"
#include "controls/papertext.h"
#include "controls/trayinfo.h"
#include "model/datamgr.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// Which of the two is drawn for a paper direction is decided in DrawItemMarks.
constexpr UINT kIconFeedLong = 22720;
constexpr UINT kIconFeedShort = 22721;
constexpr unsigned kBypassBrackets = 35092;

// False also when there is no data manager, so after a true result callers may use m_dataMgr
// without testing it.
bool ReadSetting(IDataMgr* dataMgr, const std::string& feature, std::string& value) {
    return dataMgr && dataMgr->GetOptionString(feature, value) == S_OK;
}

}  // namespace

CComboBox_InputBinAndPaperInfo::CComboBox_InputBinAndPaperInfo(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                               const std::string& name, bool showJobPaper)
    : CComboBox(uiInfo, dataMgr, dialog, name), m_showJobPaper(showJobPaper) {}

// A bound setting marks the work as done, so a second call succeeds without rebuilding. The tip
// passed in is ignored in favour of the control's own. The two tray steps belong in this order,
// because LoadValidTrays reads back the setting that BuildValidTrayList writes.
bool CComboBox_InputBinAndPaperInfo::Initialize(CToolTip*) {
    if (m_dspInfo) return true;
    if (!CComboBox::Initialize(&m_ownToolTip)) return false;
    BuildValidTrayList();
    LoadValidTrays();
    return true;
}

void CComboBox_InputBinAndPaperInfo::SetToolTip(CToolTip* toolTip) {
    // The control's own tip gets its window on first use, when m_hWnd is at hand; any other tip is
    // passed on as it is.
    if (toolTip == &m_ownToolTip && !m_ownToolTip.GetWindow()) m_ownToolTip.Create(m_hWnd, -1);
    CComboBox::SetToolTip(toolTip);
}

bool CComboBox_InputBinAndPaperInfo::Refresh(CMsgInfo& msg) {
    const bool result = CCtrlBase::Refresh(msg);
    // The tray texts are painted by DrawItemText and can change while the selected tray stays the
    // same, so the window is repainted at once whatever the base class returned.
    InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow(m_hWnd);
    return result;
}

// Writes the trays from the macro, in its order and without the hidden ones, to "ValidTray". For
// trays A, B and C with B hidden the setting becomes "A#C#". An empty result is written too,
// replacing an older list.
void CComboBox_InputBinAndPaperInfo::BuildValidTrayList() {
    if (!m_dataMgr) return;
    std::vector<std::string> hidden;
    if (ICstHandler* handler = m_dataMgr->GetCstHandler()) {
        CCstOptionsInfo constrained;
        handler->GetConstrainedOptions(0, 0, "InputBin", constrained);
        for (const CstOptionRecord& record : constrained.GetList()) {
            // Only hiding removes a tray. One constrained in another way stays in the list and
            // keeps its place in the numbering.
            if (record.kind == CAK_HIDE) hidden.push_back(record.option);
        }
    }
    std::vector<std::string> trays;
    m_dataMgr->EvaluateMacro("@CM_InputBin_ADCSequence", "InputBin", trays);
    std::string list;
    for (const std::string& tray : trays) {
        // A name holding the separator would split into trays that do not exist.
        if (tray.empty() || tray.find('#') != std::string::npos) continue;
        if (std::find(hidden.begin(), hidden.end(), tray) != hidden.end()) continue;
        // The separator also follows the last name, and LoadValidTrays needs it there: it drops
        // text that no separator ends.
        list += tray + "#";
    }
    m_dataMgr->SetOptionString("ValidTray", list);
}

// Splits the setting into m_validTrays. The order must be kept, since GetTrayNumberOfOption
// derives the tray number from the position.
void CComboBox_InputBinAndPaperInfo::LoadValidTrays() {
    m_validTrays.clear();
    std::string text;
    if (!ReadSetting(m_dataMgr, "ValidTray", text)) return;
    while (!text.empty()) {
        const size_t separator = text.find('#');
        if (separator == std::string::npos) break;
        const size_t start = text.find_first_not_of('#');
        // If the text starts with a separator, the first other character lies behind it, so the
        // empty name is skipped: "#A#" yields just A.
        if (start != std::string::npos && start < separator) m_validTrays.push_back(text.substr(start, separator - start));
        text.erase(0, separator + 1);
    }
}

int CComboBox_InputBinAndPaperInfo::GetTrayNumber(unsigned visiblePosition) {
    if (!m_dspInfo) return -1;
    return GetTrayNumberOfOption(m_dspInfo->VisibleToIndex(visiblePosition));
}

// The number is the one-based position in m_validTrays, moved up by one from the place the bypass
// takes among the visible options, the two automatic ones not counted. With valid trays A, B and C
// and the bypass in second place, A is 1, B is 3 and C is 4. An option outside the valid trays
// gives -1.
int CComboBox_InputBinAndPaperInfo::GetTrayNumberOfOption(unsigned option) {
    if (!m_dspInfo || option >= m_dspInfo->GetOptionCount()) return -1;
    int bypass = 0;  // none
    int place = 0;
    const unsigned count = m_dspInfo->GetOptionCount();
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = m_dspInfo->GetOptionName(i);
        if (name == "Auto" || name == "Auto_Type_Color" || m_dspInfo->GetOptionState(i) == kStateHidden) continue;
        ++place;
        if (name == "Bypass") {
            bypass = place;
            break;
        }
    }
    const std::string name = m_dspInfo->GetOptionName(option);
    const auto found = std::find(m_validTrays.begin(), m_validTrays.end(), name);
    if (found == m_validTrays.end()) return -1;
    const int p = static_cast<int>(found - m_validTrays.begin()) + 1;
    return (bypass == 0 || p < bypass) ? p : p + 1;
}

// Gives the suffix for setting names such as "PaperSize_Tray3", or an empty string when there is
// no such tray. The sign is tested first because -1 cast to unsigned would be a huge tray number.
std::string CComboBox_InputBinAndPaperInfo::TrayKey(int number) {
    if (number < 0) return {};
    const unsigned adjusted = AdjustTrayNumberForComposition(m_dataMgr, static_cast<unsigned>(number));
    // The settings name trays by at most two digits; no setting names a larger number.
    if (adjusted > 99) return {};
    return std::to_string(adjusted);
}

bool CComboBox_InputBinAndPaperInfo::HasTrayPaperColor(int number) {
    const std::string key = TrayKey(number);
    std::u16string text;
    return !key.empty() && GetPaperColorDisplayName("PaperColor_Tray" + key, text, m_dataMgr);
}

// Both conditions must hold. Under another PDLKind, "OHP" is shown by its ordinary display name.
bool CComboBox_InputBinAndPaperInfo::IsTransparencyType(const std::string& paperType) {
    std::string pdl;
    return paperType == "OHP" && ReadSetting(m_dataMgr, "PDLKind", pdl) && pdl == "ZRN";
}

std::u16string CComboBox_InputBinAndPaperInfo::TransparencyName() {
    std::u16string name;
    if (m_dataMgr) m_dataMgr->GetFeatureDisplayNameW("OHPPaperTypeDisplayName", name);
    return name;
}

// True with empty texts means a row that shows its title alone; false means the option has no tray
// number, and BuildTrayInfo then stores nothing for it. The caller must have checked m_dspInfo.
bool CComboBox_InputBinAndPaperInfo::ComputeTexts(unsigned option, CTrayInfo& info) {
    info = CTrayInfo();
    const std::string name = m_dspInfo->GetOptionName(option);
    if (name == "Auto") {
        // The automatic entry has no tray of its own, so it shows the paper type and colour of the
        // job, and only if the control was made for that.
        if (!m_showJobPaper) return true;
        std::string type;
        if (ReadSetting(m_dataMgr, "PaperType", type) && type != "None") {
            if (IsTransparencyType(type)) {
                info.m_typeText = TransparencyName();
            } else {
                GetPaperTypeDisplayName("PaperType", info.m_typeText, m_dataMgr);
            }
        }
        std::string colour;
        if (ReadSetting(m_dataMgr, "PaperColor", colour) &&
            (!m_dataMgr->GetOptionDisplayNameW("PaperColor", colour, info.m_colorText) ||
             info.m_colorText == u"unknown")) {
            info.m_colorText.clear();
        }
        return true;
    }
    if (name == "Bypass") {
        std::string pdl;
        if (!ReadSetting(m_dataMgr, "PDLKind", pdl)) return true;
        std::string feature = "BypassPaperType";
        // In this one control, under PS, the type comes from "PaperType" when the bypass is the
        // selected source and from "OHPPaperType" otherwise. Elsewhere "BypassPaperType" applies.
        if (m_name == "CMB_D009_OHPPaperTray" && pdl == "PS") {
            std::string inputBin;
            if (!ReadSetting(m_dataMgr, "InputBin", inputBin)) return true;
            feature = inputBin == "Bypass" ? "PaperType" : "OHPPaperType";
        }
        std::string value;
        if (!ReadSetting(m_dataMgr, feature, value)) return true;
        std::u16string text;
        if (IsTransparencyType(value)) {
            text = TransparencyName();
        } else if (!m_dataMgr->GetOptionDisplayNameW(feature, value, text) || text == u"unknown") {
            // A value without a display name shows nothing rather than the placeholder.
            text.clear();
        }
        RemoveBracketedSuffix(text, kBypassBrackets, m_dataMgr, 1);
        info.m_typeText = text;
        return true;
    }
    if (name == "Interposer") return true;
    const int number = GetTrayNumberOfOption(option);
    if (number < 0) return false;
    const std::string key = TrayKey(number);
    if (key.empty()) return true;
    std::u16string size;
    // Size and feed direction share one column as a single text. Without a size the direction is
    // left out too.
    if (GetPaperSizeDisplayName("PaperSize_Tray" + key, size, m_dataMgr, m_ambiguousSizes) && !size.empty()) {
        std::u16string direction;
        GetFeedDirectionDisplayName("PaperDirection_Tray" + key, direction, m_dataMgr);
        info.m_sizeText = size + u" " + direction;
    }
    std::string type;
    if (ReadSetting(m_dataMgr, "PaperType_Tray" + key, type) && IsTransparencyType(type)) {
        info.m_typeText = TransparencyName();
    } else {
        GetPaperTypeDisplayName("PaperType_Tray" + key, info.m_typeText, m_dataMgr);
    }
    GetPaperColorDisplayName("PaperColor_Tray" + key, info.m_colorText, m_dataMgr);
    return true;
}

// Stores the texts of the visible options and makes each column as wide as its widest text plus a
// gap. The results feed GetColumns, the drop-down width and the padding in GetCurrentOptionTitle.
void CComboBox_InputBinAndPaperInfo::BuildTrayInfo() {
    if (!m_dspInfo) return;
    int title = 0, size = 0, type = 0, colour = 0;
    const unsigned count = m_dspInfo->GetOptionCount();
    for (unsigned i = 0; i < count; ++i) {
        if (m_dspInfo->GetOptionState(i) == kStateHidden) continue;
        const int titleWidth = MeasureText(SelectTitleVariant(m_dspInfo->GetOptionTitle(i)));
        CTrayInfo texts;
        // Skipped before the maxima are updated, so an option without a tray number does not widen
        // even the title column.
        if (!ComputeTexts(i, texts)) continue;
        std::unique_ptr<CTrayInfo>& entry = m_trayEntries[m_dspInfo->GetOptionName(i)];
        if (!entry) entry = std::make_unique<CTrayInfo>();
        *entry = texts;
        title = std::max(title, titleWidth);
        size = std::max(size, MeasureText(texts.m_sizeText));
        type = std::max(type, MeasureText(texts.m_typeText));
        colour = std::max(colour, MeasureText(texts.m_colorText));
    }
    const int gap = DialogUnitsX(8);
    m_titleColumn = title + gap;
    m_sizeColumn = size + gap;
    m_typeColumn = type + gap;
    m_colorColumn = colour + gap;
    // Has to add up the same parts as the first layout in GetColumns, the 4 included: there the
    // colour column starts where the type column ends and runs to this width.
    m_fullWidth = GetSystemMetrics(SM_CXSMICON) + m_titleColumn + IconColumn() + m_sizeColumn + m_typeColumn +
                  m_colorColumn + 4;
}

void CComboBox_InputBinAndPaperInfo::ApplyChanges(int mask, bool valueChanged) {
    // Refilled without measuring: the columns give the list its width.
    if (m_dspInfo && (mask & (kChangeRebound | kChangeOptionStates))) FillOptionList();
    // Collected before BuildTrayInfo, because ComputeTexts passes these names on when it asks for
    // the paper sizes.
    m_ambiguousSizes.clear();
    CollectAmbiguousTrayPaperNames(m_ambiguousSizes, m_dataMgr);
    BuildTrayInfo();
    if (IsSettingOn("pfsst_UseComboBoxExtension")) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        if (GetComboBoxInfo(m_hWnd, &info)) {
            // Measured from the left edge of the text field to the right edge of the button. A
            // full width of 420 against 300 available sets m_textCut and drops a list of 420; a
            // full width of 280 keeps the list at 300.
            const int available = info.rcButton.right - info.rcItem.left;
            m_textCut = m_fullWidth > available;
            m_droppedWidth = m_textCut ? m_fullWidth : available;
        }
    }
    if (m_dspInfo) {
        // The list holds the visible options only, so the option index is turned into a position
        // before selecting.
        const unsigned position = m_dspInfo->CountVisibleOptions(m_dspInfo->GetCurrentIndex());
        SendMessageW(m_hWnd, CB_SETCURSEL, position, 0);
    }
    CCtrlBase::ApplyChanges(mask, valueChanged);
    UpdateToolTip();
}

int CComboBox_InputBinAndPaperInfo::DialogUnitsX(int units) {
    RECT rect{0, 0, units, 0};
    MapDialogRect(m_hDlg, &rect);
    return rect.right - rect.left;
}

int CComboBox_InputBinAndPaperInfo::IconColumn() {
    HDC dc = GetDC(m_hWnd);
    const int width = ScaleForDeviceDpi(dc, 14, LOGPIXELSX);
    if (dc) ReleaseDC(m_hWnd, dc);
    return width;
}

// With the extension on, the columns follow the measured widths; otherwise they sit at fixed
// dialog units and the last one ends at the item's edge. DrawItemText and DrawItemMarks both take
// their places from here, which keeps icon and texts aligned.
CComboBox_InputBinAndPaperInfo::Columns CComboBox_InputBinAndPaperInfo::GetColumns(const RECT& item, int number) {
    Columns c{};
    if (IsSettingOn("pfsst_UseComboBoxExtension")) {
        c.iconX = GetSystemMetrics(SM_CXSMICON) + m_titleColumn + 4;
        c.sizeLeft = c.iconX + IconColumn();
        c.sizeRight = c.sizeLeft + m_sizeColumn;
        c.typeLeft = c.sizeRight;
        c.typeRight = c.typeLeft + m_typeColumn;
        c.colorLeft = c.typeRight;
        c.colorRight = m_fullWidth;
    } else {
        c.iconX = DialogUnitsX(71);
        c.sizeLeft = c.iconX + IconColumn();
        c.sizeRight = DialogUnitsX(123);
        c.typeLeft = c.sizeRight;
        c.typeRight = DialogUnitsX(164);
        c.colorLeft = c.typeRight;
        c.colorRight = item.right;
        // A tray without a paper colour lets its type text run on to the item's edge. The colour
        // column is left as it was, but its text is empty and not drawn.
        if (number >= 0 && !HasTrayPaperColor(number)) c.typeRight = item.right;
    }
    return c;
}

// The map keeps ownership. Null means that no texts were stored for the option.
const CTrayInfo* CComboBox_InputBinAndPaperInfo::GetTrayInfo(const std::string& option) const {
    const auto found = m_trayEntries.find(option);
    return found == m_trayEntries.end() ? nullptr : found->second.get();
}

void CComboBox_InputBinAndPaperInfo::DrawItemText(DRAWITEMSTRUCT* item) {
    // The rectangle is saved and put back because the base class works on the same structure and
    // may narrow it, while the columns are measured from the whole item.
    const RECT whole = item->rcItem;
    CComboBox::DrawItemText(item);
    item->rcItem = whole;
    const unsigned option = m_dspInfo->VisibleToIndex(item->itemID);
    const std::string name = m_dspInfo->GetOptionName(option);
    const CTrayInfo* info = GetTrayInfo(name);
    if (!info) return;
    const int number = GetTrayNumberOfOption(option);
    const Columns c = GetColumns(whole, number);
    SetBkMode(item->hDC, TRANSPARENT);
    auto draw = [&](const std::u16string& text, int left, int right) {
        // Also guards against a column squeezed to nothing in a narrow item.
        if (text.empty() || right <= left) return;
        RECT rect = whole;
        rect.left = left;
        rect.right = right;
        DrawTextW(item->hDC, text.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
    };
    if (name == "Auto") {
        if (!m_showJobPaper) return;
        draw(info->m_typeText, c.typeLeft, c.typeRight);
        draw(info->m_colorText, c.colorLeft, c.colorRight);
    } else if (name == "Bypass") {
        // The bypass has no colour text, so its type may use the width up to the item's edge.
        draw(info->m_typeText, c.typeLeft, whole.right);
    } else if (number >= 0) {
        draw(info->m_sizeText, c.sizeLeft, c.sizeRight);
        draw(info->m_typeText, c.typeLeft, c.typeRight);
        draw(info->m_colorText, c.colorLeft, c.colorRight);
    }
}

void CComboBox_InputBinAndPaperInfo::DrawItemMarks(DRAWITEMSTRUCT* item) {
    // The base mark is drawn on a copy, so the icon below is placed by the original rectangle.
    DRAWITEMSTRUCT copy = *item;
    DrawItemMark(&copy);
    if (!m_dspInfo) return;
    const int number = GetTrayNumberOfOption(m_dspInfo->VisibleToIndex(item->itemID));
    const std::string key = TrayKey(number);
    if (key.empty()) return;
    std::string direction, feed;
    if (!ReadSetting(m_dataMgr, "PaperDirection_Tray" + key, direction)) return;
    // "FB" swaps the two icons: SEF normally gets the long one and LEF the short one, and with
    // "FB" it is the other way round. Any other direction draws no icon.
    const bool fromBack = ReadSetting(m_dataMgr, "pfsst_FeedDirection", feed) && feed == "FB";
    UINT id = 0;
    if (direction == "SEF") {
        id = fromBack ? kIconFeedShort : kIconFeedLong;
    } else if (direction == "LEF") {
        id = fromBack ? kIconFeedLong : kIconFeedShort;
    } else {
        return;
    }
    HICON icon = LoadLayoutIcon(id, 0, 0);
    if (!icon) return;
    DrawIcon(item->hDC, GetColumns(item->rcItem, number).iconX, item->rcItem.top, icon);
    // The icon is loaded anew for every item drawn, so leaving it undestroyed would use up a
    // handle each time.
    DestroyIcon(icon);
}

// Fills with blanks up to the column, rounded to the nearest whole blank. For a column of 100, a
// text of 63 and a blank of 4, (37 + 2) / 4 gives 9 blanks and a width of 99. Text already wider
// than the column comes back unchanged.
std::u16string CComboBox_InputBinAndPaperInfo::PadToColumn(const std::u16string& text, int column, int blank) {
    // A blank without width cannot fill anything.
    if (blank <= 0) return text;
    const int n = static_cast<int>((column - MeasureText(text) + 0.5 * blank) / blank);
    return n > 0 ? text + std::u16string(static_cast<size_t>(n), u' ') : text;
}

// Builds the row of the current option as plain text, imitating the columns with blanks. On false
// the title is empty.
bool CComboBox_InputBinAndPaperInfo::GetCurrentOptionTitle(std::u16string& title) {
    title.clear();
    if (!m_dspInfo) return false;
    const unsigned option = m_dspInfo->GetCurrentIndex();
    if (option >= m_dspInfo->GetOptionCount()) return false;
    const int blank = MeasureText(u" ");
    CTrayInfo empty;
    const CTrayInfo* info = GetTrayInfo(m_dspInfo->GetOptionName(option));
    // An option without stored texts gets blank columns, so the line keeps its usual width.
    if (!info) info = &empty;
    title = PadToColumn(SelectTitleVariant(m_dspInfo->GetOptionTitle(option)), m_titleColumn, blank);
    title += PadToColumn(info->m_sizeText, m_sizeColumn, blank);
    title += PadToColumn(info->m_typeText, m_typeColumn, blank);
    title += PadToColumn(info->m_colorText, m_colorColumn, blank);
    return true;
}

}  // namespace Kwpf
