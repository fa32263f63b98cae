// The header-and-footer dialog's controls.
#include "advanceddialogs/headerfooter.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "base/strutil.h"
#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "controls/ctlnumber.h"
#include "controls/ctrtables.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "fonts/fontsubst.h"
#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// Controls for setting up printed headers and footers, which work on the settings through the data
// manager or a display binding. The item list builds its columns from several settings while
// drawing and switches an item on a double click. The font combo has its own binding, which fills
// the list with device and TrueType faces and stores the chosen face by name. The size box takes
// its bounds in ReloadContent, so that must run before typed sizes are judged; losing the focus
// stores a size, while Validate only checks it. The makers at the end create the controls from the
// table arguments.
constexpr UINT kDefaultFace = 20540;
constexpr UINT kCheckBoxFace = 20555;

// False covers a missing data manager, a failed or empty attribute list and a first entry that is
// no integer. Callers use the value only on true, so a bound they already hold survives a missing
// attribute.
bool FirstNumber(IDataMgr* dataMgr, const std::string& feature, const char* attribute, int& value) {
    std::vector<std::string> values;
    if (!dataMgr || dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK || values.empty()) return false;
    return ParseIntegerText(Utf8ToWString(values.front()), value);
}

}  // namespace

COLORREF GetHeaderFooterColor(const std::string& option) {
    if (option == "Red") return RGB(255, 51, 0);
    if (option == "Orange") return RGB(255, 153, 51);
    if (option == "Yellow") return RGB(255, 204, 0);
    if (option == "Green") return RGB(99, 137, 101);
    if (option == "Blue") return RGB(51, 102, 204);
    if (option == "Purple") return RGB(141, 81, 147);
    return RGB(0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Printed items

bool CListBox_HFPrintedItems::Refresh(CMsgInfo& msg) {
    const bool result = CListBox::Refresh(msg);
    // The row texts come from other settings than the one the list is bound to, so the window is
    // repainted even when the base class reports no change.
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
    return result;
}

LRESULT CListBox_HFPrintedItems::OnCommand(CMsgInfo& msg) {
    if (msg.m_message == WM_COMMAND && HIWORD(msg.m_wParam) == LBN_DBLCLK) return ToggleToPrint(msg);
    return CListBox::OnCommand(msg);
}

std::u16string CListBox_HFPrintedItems::GetPositionText(const std::string& option) {
    static const struct {
        const char* option;
        UINT id;
    } kPositions[] = {{"LeftTop", 20521},    {"Top", 20522},    {"RightTop", 20523},
                      {"LeftBottom", 20524}, {"Bottom", 20525}, {"RightBottom", 20526}};
    for (const auto& p : kPositions) {
        if (option != p.option) continue;
        std::u16string text;
        if (!m_dataMgr || !m_dataMgr->LoadString(p.id, text)) return std::u16string();
        return SelectTitleVariant(text);
    }
    return std::u16string();
}

// False means there is no such row. True may come with empty columns: the name alone if the item
// has no readable ToPrint setting, and no position while that setting is "Off". The texts are
// cleared first, so nothing from an earlier row remains.
bool CListBox_HFPrintedItems::GetItemTexts(unsigned visiblePosition, std::u16string texts[3]) {
    for (int i = 0; i < 3; ++i) texts[i].clear();
    if (!m_dspInfo || !m_dataMgr) return false;
    const unsigned index = m_dspInfo->VisibleToIndex(visiblePosition);
    if (index >= m_dspInfo->GetOptionCount()) return false;
    const std::string item = m_dspInfo->GetOptionName(index);
    m_dataMgr->GetOptionDisplayNameW(m_dspInfo->GetFeatureName(), item, texts[0]);
    const std::string toPrint = "HF" + item + "ToPrint";
    std::string printed;
    if (m_dataMgr->GetOptionString(toPrint, printed) != S_OK) return true;
    m_dataMgr->GetOptionDisplayNameW(toPrint, printed, texts[1]);
    if (printed == "Off") return true;
    std::string position;
    if (m_dataMgr->GetOptionString("HF" + item + "Position", position) == S_OK) texts[2] = GetPositionText(position);
    return true;
}

void CListBox_HFPrintedItems::DrawItemText(DRAWITEMSTRUCT* item) {
    std::u16string texts[3];
    if (!item || !GetItemTexts(item->itemID, texts)) return;
    SetBkMode(item->hDC, TRANSPARENT);
    const int w = item->rcItem.right;
    // Half the width goes to the name, a sixth to the printed state and a third to the position.
    // With w = 300 the columns run 1 to 150, 151 to 200 and 201 to 300. Overlong text ends in an
    // ellipsis within its own column.
    const int columns[3][2] = {{1, w / 2}, {w / 2 + 1, 2 * w / 3}, {2 * w / 3 + 1, w}};
    for (int i = 0; i < 3; ++i) {
        RECT rect = item->rcItem;
        rect.left = columns[i][0];
        rect.right = columns[i][1];
        DrawTextW(item->hDC, texts[i].c_str(), static_cast<int>(texts[i].size()), &rect,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
}

// Returns 0 only when the change was tried and not made. It returns 1 both after a change and when
// there was nothing to try, such as locked settings or a disabled item.
LRESULT CListBox_HFPrintedItems::ToggleToPrint(CMsgInfo& msg) {
    if (!m_uiInfo || !m_uiInfo->CanChangeSettings() || !m_dspInfo || !m_dataMgr) return 1;
    const std::string item = m_dspInfo->GetOptionName(m_dspInfo->GetCurrentIndex());
    const std::string feature = "HF" + item + "ToPrint";
    // The list's own binding only tells which row is current. The setting to switch is a different
    // feature, so it gets a temporary binding that lives until the end of this call. That binding
    // must be updated and read before its state and next option can be asked for.
    std::unique_ptr<CDspInfo> binding(CDspInfo::Create(m_dataMgr, feature, nullptr));
    if (!binding) return 1;
    binding->Update(feature);
    binding->ReadValue();
    if (binding->GetDisplayState() == kStateDisabled) return 1;
    CCstMessageCreator creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    // ChangeOption expects a position among the visible options, while NextSelectableIndex gives
    // an index into all of them, hence the conversion.
    const bool changed = binding->ChangeOption(&creator, binding->CountVisibleOptions(binding->NextSelectableIndex()));
    if (changed) {
        PostRefresh(msg);
        InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return changed ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Font face

std::u16string CDspInfo_HFFont::GetCurrentFontName() {
    std::u16string face;
    if (m_dataMgr->GetOptionW(m_featureName, face) != S_OK) face.clear();
    // Reading has a side effect here: an unreadable or empty setting is filled with the default
    // face, so later readers get the same name. If the string cannot be loaded, the result stays
    // empty and nothing is written.
    if (face.empty() && m_dataMgr->LoadString(kDefaultFace, face)) m_dataMgr->SetOptionW(m_featureName, face);
    return face;
}

void CDspInfo_HFFont::FillOptions() {
    std::unique_ptr<CFontSubstitute> fonts(CreateFontSubstitute(m_dataMgr, m_dataMgr->GetPrinterHandle()));
    if (fonts) {
        std::vector<std::u16string> deviceFonts, faces;
        fonts->GetDeviceFonts(deviceFonts);
        // The first device entry is the name of "do not substitute", not a face.
        if (!deviceFonts.empty()) deviceFonts.erase(deviceFonts.begin());
        fonts->GetTrueTypeFonts(faces);
        faces.insert(faces.end(), deviceFonts.begin(), deviceFonts.end());
        // A face whose name is longer than the setting holds ("STR(n)": n - 1 characters) could
        // be chosen but never kept: it is not offered.
        size_t capacity = 0;
        std::vector<std::string> type;
        if (m_dataMgr->GetFeatureAttributeList(m_featureName, "*DataType:", type) == S_OK && !type.empty() &&
            type.front().rfind("STR(", 0) == 0) {
            // For "STR(32)" the parse starts after the bracket and yields 32, so a name of 31
            // characters is offered and one of 32 is skipped. A capacity of 0 means that no limit
            // was found, and no name is skipped.
            capacity = static_cast<size_t>(std::strtoul(type.front().c_str() + 4, nullptr, 10));
        }
        // Entries are added from last to first: TrueType faces A and B with device face C are
        // added as C, B, A. Their option names stay empty, so the title is the only key to a face.
        for (auto it = faces.rbegin(); it != faces.rend(); ++it) {
            if (capacity && it->size() >= capacity) continue;
            AddOption(std::string(), *it, kStateNormal);
        }
    }
    // Called for its side effect, so that an empty setting holds the default face once the list is
    // filled.
    GetCurrentFontName();
}

bool CDspInfo_HFFont::SetFeature(const std::string& feature) {
    if (!CDspInfo::SetFeature(feature)) return false;
    // Clearing before filling keeps a repeated call from listing the faces twice.
    ClearOptions();
    FillOptions();
    return true;
}

// Returns true only if the current index moved. A stored face that is not in the list selects
// entry 0, but the setting itself keeps its name.
bool CDspInfo_HFFont::ReadValue() {
    const std::u16string face = GetCurrentFontName();
    unsigned index = 0;
    for (unsigned i = 0; i < m_options.size(); ++i) {
        if (m_options[i].title == face) {
            index = i;
            break;
        }
    }
    if (index == m_currentIndex) return false;
    m_currentIndex = index;
    return true;
}

// Stores the title, since the entries have no option names. The message creator is not used, so no
// constraint message comes from here. The current entry or a position outside the list changes
// nothing and returns false.
bool CDspInfo_HFFont::ChangeOption(CCstMessageCreator*, unsigned visiblePosition) {
    const unsigned index = VisibleToIndex(visiblePosition);
    if (index == m_currentIndex || index >= m_options.size()) return false;
    m_currentIndex = index;
    m_dataMgr->SetOptionW(m_featureName, m_options[index].title);
    return true;
}

bool CComboBox_HFFont::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    SetDspInfo(new (std::nothrow) CDspInfo_HFFont(m_dataMgr, nullptr));
    SetToolTip(toolTip);
    if (!IsFeatureSupported()) {
        UpdateDisplay();
        return false;
    }
    return true;
}

// Takes the title straight from the setting rather than from the selected entry, so a stored face
// that the list does not offer is still shown by its own name.
bool CComboBox_HFFont::GetCurrentOptionTitle(std::u16string& title) {
    return m_dataMgr && m_dataMgr->GetOptionW(GetFeatureName(), title) == S_OK;
}

// ---------------------------------------------------------------------------------------------
// Font size

void CEditComboBox_HFFontSize::ReloadContent() {
    UpdateTitle();
    if (m_dspInfo) SendMessageW(m_hWnd, CB_LIMITTEXT, static_cast<WPARAM>(m_dspInfo->GetMaxLength()), 0);
    int value = 0;
    if (FirstNumber(m_dataMgr, GetFeatureName(), "*MinValue:", value)) m_minimum = value;
    if (FirstNumber(m_dataMgr, GetFeatureName(), "*MaxValue:", value)) m_maximum = value;
}

// The length limits apply to the text as typed, the range to its number: "012" counts as three
// characters but as the value 12. Empty text passes the digit test and counts as 0, so it is
// accepted only if the minimum length and the range allow that.
bool CEditComboBox_HFFontSize::IsValidSize(const std::u16string& text) {
    if (text.find_first_not_of(u"0123456789") != std::u16string::npos || !m_dspInfo) return false;
    const int length = static_cast<int>(text.size());
    if (length < m_dspInfo->GetMinLength() || length > m_dspInfo->GetMaxLength()) return false;
    // Leading zeros may make a long text of a small number; only the digits after them count.
    const size_t first = text.find_first_not_of(u'0');
    const std::u16string digits = first == std::u16string::npos ? u"0" : text.substr(first);
    // Nine digits give at most 999999999, which fits an int, so the sum below cannot overflow.
    if (digits.size() > 9) return false;
    int value = 0;
    for (char16_t c : digits) value = value * 10 + (c - u'0');
    return value >= m_minimum && value <= m_maximum;
}

static bool IsNumberSetting(IDataMgr* dataMgr, const std::string& feature) {
    return dataMgr && dataMgr->GetFeatureInputTypeOf(feature) == TVOT_UDARROW;
}

std::u16string CEditComboBox_HFFontSize::BoundText() {
    if (!m_dspInfo) return std::u16string();
    if (IsNumberSetting(m_dataMgr, GetFeatureName())) return Utf8ToWString(std::to_string(m_dspInfo->GetValue()));
    return m_dspInfo->GetText();
}

// Converts without checking, so the text must have passed IsValidSize, which ensures digits only
// and no overflow.
void CEditComboBox_HFFontSize::SetBound(const std::u16string& text) {
    if (!m_dspInfo) return;
    m_dspInfo->SetText(text);
    if (!IsNumberSetting(m_dataMgr, GetFeatureName())) return;
    int value = 0;
    for (char16_t c : text) value = value * 10 + (c - u'0');
    m_dspInfo->SetValue(value);
}

void CEditComboBox_HFFontSize::ShowValue() {
    if (m_dspInfo) SetEditText(SelectTitleVariant(BoundText()));
    UpdateDisplay();
}

void CEditComboBox_HFFontSize::ShowRangeMessage() {
    CCstMessage_01 message(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    message.ShowFor(StripAccelerators(GetFeatureTitle()), Utf8ToWString(std::to_string(m_minimum)),
                    Utf8ToWString(std::to_string(m_maximum)));
}

LRESULT CEditComboBox_HFFontSize::OnEditKillFocus(CMsgInfo& msg) {
    std::u16string text;
    GetEditText(text);
    if (IsValidSize(text)) {
        const size_t first = text.find_first_not_of(u'0');
        // Leading zeros are dropped before storing: "010" becomes "10" and "000" becomes "0",
        // while empty text stays empty.
        const std::u16string stored = first == std::u16string::npos ? (text.empty() ? text : u"0") : text.substr(first);
        if (m_dspInfo) {
            SetBound(stored);
            SetEditText(stored);
            if (m_dspInfo->WriteValue()) PostRefresh(msg);
        }
    } else if (IsValidationWanted(&msg)) {
        ShowRangeMessage();
        if (m_dspInfo) SetEditText(BoundText());
        SetFocus(m_hWnd);
    }
    return 1;
}

bool CEditComboBox_HFFontSize::Validate() {
    std::u16string text;
    GetEditText(text);
    // A box that is not in the normal state passes whatever it contains, so a dimmed size cannot
    // hold up the dialog.
    if (!m_dspInfo || m_dspInfo->GetDisplayState() != kStateNormal || IsValidSize(text)) return true;
    m_stateFlags |= kValidating;
    // The bound size is put back before the message appears, so a loss of focus caused by the
    // message no longer meets the refused text. kValidating stays set until the focus is back in
    // the box.
    SetEditText(BoundText());
    ShowRangeMessage();
    SetFocus(m_hWnd);
    m_stateFlags &= static_cast<BYTE>(~kValidating);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Bold and italic

CCheckBox_HFFontBoldItalic::~CCheckBox_HFFontBoldItalic() {
    if (m_font) {
        // WM_SETFONT does not hand the font over to the window, so it has to be deleted here.
        DeleteObject(m_font);
        m_font = nullptr;
    }
}

void CCheckBox_HFFontBoldItalic::OnInitDialog(CMsgInfo& msg) {
    std::string feature;
    if (m_dataMgr) m_dataMgr->GetFeature(m_name, feature);
    if (!m_font) {
        HDC dc = GetDC(m_hDlg);
        const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) ReleaseDC(m_hDlg, dc);
        LOGFONTW font{};
        // A height of 10 points in pixels; the negative sign asks for character height rather than
        // cell height. At 96 dpi, 96 * 10 / 72 rounds to 13, giving -13.
        font.lfHeight = -MulDiv(dpi, 10, 72);
        font.lfWeight = FW_BOLD;
        font.lfItalic = feature == "HFFontItalic" ? TRUE : FALSE;
        std::u16string face;
        if (m_dataMgr && m_dataMgr->LoadString(kCheckBoxFace, face)) {
            // Copies at most LF_FACESIZE - 1 characters, so the zeroed structure still ends the
            // name with a null.
            face.copy(font.lfFaceName, std::min<size_t>(face.size(), LF_FACESIZE - 1));
        }
        m_font = CreateFontIndirectW(&font);
    }
    if (m_font && m_hWnd) SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
    Refresh(msg);
}

// ---------------------------------------------------------------------------------------------
// Colour and position

void CComboBox_HFFontColor::DrawItemMarks(DRAWITEMSTRUCT* item) {
    // An item number of -1 means that there is no item to draw, as in an empty combo box.
    if (!item || !m_dspInfo || static_cast<int>(item->itemID) < 0) return;
    const COLORREF color = GetHeaderFooterColor(m_dspInfo->GetOptionName(m_dspInfo->VisibleToIndex(item->itemID)));
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(item->hDC, &metrics)) return;
    const int side = metrics.tmHeight;
    // Centres a square as high as the text line: in a row 20 pixels high with a text height of 16
    // it starts 2 pixels down.
    const int top = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - side) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldPen = SelectObject(item->hDC, pen);
    HGDIOBJ oldBrush = SelectObject(item->hDC, brush);
    Rectangle(item->hDC, item->rcItem.left, top, item->rcItem.left + side, top + side);
    // The old objects go back into the device context first, because a pen or brush must not be
    // deleted while it is selected.
    SelectObject(item->hDC, oldBrush);
    SelectObject(item->hDC, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void CRadioButtons_HFPosition::SetButtonTexts() {
    for (const Button& button : m_buttons) {
        if (button.window) SetWindowTextW(button.window, u"");
    }
}

// ---------------------------------------------------------------------------------------------
// Makers

CCtrlBase* MakeHFPrintedItemsList(const CtrlTableArgs& a) {
    // With std::nothrow, this and the makers below return null when memory runs out, so the caller
    // has to check the result.
    return new (std::nothrow) CListBox_HFPrintedItems(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeHFFontCombo(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_HFFont(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeHFFontSizeCombo(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditComboBox_HFFontSize(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeHFBoldItalicCheck(const CtrlTableArgs& a) {
    return new (std::nothrow) CCheckBox_HFFontBoldItalic(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeHFFontColorCombo(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_HFFontColor(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeHFPositionRadio(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_HFPosition(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
