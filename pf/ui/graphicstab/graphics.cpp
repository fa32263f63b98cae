#include "graphicstab/graphics.h"

#include <win/metrics.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/strutil.h"
#include "constraints/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

std::u16string Widen(const std::string& text) { return Utf8ToWString(text); }

bool ReadSetting(IDataMgr* dataMgr, const char* feature, std::string& value) {
    return dataMgr && dataMgr->GetOptionString(feature, value) == S_OK;
}

bool IsSetting(IDataMgr* dataMgr, const char* feature, const char* value) {
    std::string current;
    return ReadSetting(dataMgr, feature, current) && current == value;
}

bool ReadInt(IDataMgr* dataMgr, const char* feature, int& value) {
    return dataMgr && dataMgr->GetOptionInt(feature, value) == S_OK;
}

// The dialog item of a layout item, from its "Resource" attribute; null when the layout has none.
HWND LayoutItemWindow(IDataMgr* dataMgr, HWND dialog, const std::string& name) {
    std::u16string library;
    DWORD number = 0;
    if (!ReadLayout([&] { return dataMgr->GetResource(name, "Resource", library, number); })) return nullptr;
    return GetDlgItem(dialog, static_cast<int>(number));
}

// Shows the label item in the state given when the layout binds it to the title feature.
void ShowLabel(CCtrlBase* control, IDataMgr* dataMgr, HWND dialog, const char* label, const char* titleFeature,
               int state) {
    std::string feature;
    if (!ReadLayout([&] { return dataMgr->GetFeature(label, feature); }) || feature != titleFeature) return;
    if (HWND window = LayoutItemWindow(dataMgr, dialog, label)) control->ShowByState(state, window);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Print-position summary

bool CEditBox_ImageShiftSummary::Refresh(CMsgInfo&) {
    CheckChanges();
    ReloadContent();
    std::u16string text;
    std::string specify;
    if (ReadSetting(m_dataMgr, "SpecifyPrintPosition", specify)) {
        std::u16string title;
        std::u16string option;
        m_dataMgr->GetFeatureDisplayNameW("PrintPositionTitle", title);
        m_dataMgr->GetOptionDisplayNameW("SpecifyPrintPosition", specify, option);
        text += StripAccelerators(title) + u": " + option + u"\r\n";
    }
    if (IsSetting(m_dataMgr, "PrintPosition", "Adjust")) {
        std::u16string title;
        m_dataMgr->GetFeatureDisplayNameW("AdjustPrintPosition", title);
        const std::u16string unit = IsInchUnits() ? u"\"" : u"mm";
        int x = 0;
        int y = 0;
        ReadInt(m_dataMgr, "LeftRightShift", x);
        ReadInt(m_dataMgr, "UpDownShift", y);
        text += title + u": X:";
        FormatShiftValue(ToDisplayUnits(x), text);
        text += unit + u", Y:";
        FormatShiftValue(ToDisplayUnits(y), text);
        text += unit;
    }
    SetWindowTextW(m_hWnd, text.c_str());
    UpdateDisplay();
    return true;
}

std::string CEditBox_ImageShiftSummary::GetMenuName() { return std::string(); }

bool CEditBox_ImageShiftSummary::IsInchUnits() {
    std::vector<std::string> values;
    return m_dataMgr && m_dataMgr->GetFeatureAttributeList("Units", "DefaultOption", values) == S_OK &&
           !values.empty() && values[0] == "Inches";
}

int CEditBox_ImageShiftSummary::ToDisplayUnits(int value) {
    if (!IsInchUnits()) return value;
    // In 64 bits: the magnitude of INT_MIN and its product do not fit an int.
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    const long long inches = (magnitude * 1000 / 254 + 5) / 10;
    // Far beyond any shift the settings allow; held at the ends of int rather than wrapped.
    const long long result = value < 0 ? -inches : inches;
    return static_cast<int>(std::clamp<long long>(result, INT_MIN, INT_MAX));
}

void CEditBox_ImageShiftSummary::FormatShiftValue(int value, std::u16string& text) {
    const int decimals = m_decimals + (IsInchUnits() ? 1 : 0);
    long long power = 1;
    for (int i = 0; i < decimals; ++i) power *= 10;
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    char buffer[64];
    // Bounded: a text the buffer cannot hold is cut, never written past it.
    if (std::snprintf(buffer, sizeof(buffer), "%s%lld.%0*lld", value < 0 ? "-" : "", magnitude / power, decimals,
                      magnitude % power) < 0) {
        buffer[0] = '\0';
    }
    text += Widen(buffer);
}

// ---------------------------------------------------------------------------------------------
// Application zoom

bool CEditBox_AppZoomValue::Validate() {
    std::string displays;
    if (!ReadSetting(m_dataMgr, "CurrentDisplay", displays) ||
        displays.find("TAB_T005_Graphics") == std::string::npos) {
        return true;
    }
    return CEditBox_Value::Validate();
}

void CSliderCtrl_AppZoomValue::UpdateDisplay() {
    const int state = GetDisplayState();
    for (int id : {10533, 10534, 10535, 10536, 10537}) {
        if (HWND label = GetDlgItem(m_hDlg, id)) ShowByState(state, label);
    }
    ApplyDisplayState(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Toner saving

void CCheckBox_TonerSave::UpdateDisplay() {
    ShowLabel(this, m_dataMgr, m_hDlg, "TXT_T005_TonerSave", "TonerSaveTitle", GetDisplayState());
    ApplyDisplayState(nullptr);
}

void CComboBox_TonerSave::UpdateDisplay() {
    ShowLabel(this, m_dataMgr, m_hDlg, "TXT_T005_TonerSave", "TonerSaveTitleComboBox", GetDisplayState());
    ApplyDisplayState(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Expert colour correction

int CCstHandler_GraphicsMode::GetFeatureState(const std::string& feature) {
    const int base = CCstHandler_Override::GetFeatureState(feature);
    return IsSetting(m_dataMgr, "GraphicsMode", "General") ? CAK_HIDE : base;
}

CListBox_GraphicsMode::~CListBox_GraphicsMode() {
    // The binding refers to the handler: it goes first.
    delete m_dspInfo;
    m_dspInfo = nullptr;
}

bool CListBox_GraphicsMode::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    m_handler = std::make_unique<CCstHandler_GraphicsMode>(m_dataMgr->GetCstHandler(), m_dataMgr);
    m_dspInfo = CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler.get());
    if (toolTip) toolTip->AddTool(m_hWnd);
    if (!IsFeatureSupported()) {
        ShowByState(kStateHidden, nullptr);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Defaults of the colour pages

LONG_PTR CButton_DefaultColor::RestoreDefaults() {
    m_dataMgr->SetOptionString("MonitorICCSetting", "");
    m_dataMgr->SetOptionString("InputImageICCSetting", "");
    return CButton::RestoreDefaults();
}

// ---------------------------------------------------------------------------------------------
// Lists with icons

void CIconicListBox::DrawItemMark(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return;
    const unsigned option = m_dspInfo->VisibleToIndex(item->itemID);
    int iconId = m_defaultIcon;
    if (m_dspInfo->GetOptionCount() > 0) {
        std::vector<std::string> values;
        if (m_dataMgr->GetOptionAttributeList(GetFeatureName(), m_dspInfo->GetOptionName(option), "*Icon:", values) ==
                S_OK &&
            values.size() >= 2) {
            iconId = std::atoi(values[1].c_str());
        }
    }
    std::u16string section;
    m_dataMgr->GetResourceSection("Layout", section);
    HMODULE module = m_dataMgr->FindResourceModule(section, static_cast<UINT>(iconId), RT_GROUP_ICON);
    if (!module) return;
    auto* icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0, 0));
    if (!icon) return;
    const int dpiX = GetDeviceCaps(item->hDC, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(item->hDC, LOGPIXELSY);
    DrawIconEx(item->hDC, MulDiv(m_iconLeft, dpiX, 96), item->rcItem.top, icon, MulDiv(m_iconSize, dpiX, 96),
               MulDiv(m_iconSize, dpiY, 96), 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

void CIconicListBox::DrawItemText(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return;
    SetBkMode(item->hDC, TRANSPARENT);
    const std::u16string text = m_dspInfo->GetOptionTitle(m_dspInfo->VisibleToIndex(item->itemID));
    RECT rect = item->rcItem;
    rect.left = MulDiv(m_textLeft, GetDeviceCaps(item->hDC, LOGPIXELSX), 96);
    DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER);
}

void CIconicListBox::SetupItemHeights(HDC dc) {
    if (!dc) return;
    const int height = MulDiv(m_lineHeight, GetDeviceCaps(dc, LOGPIXELSY), 96);
    SendMessageW(m_hWnd, LB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageW(m_hWnd, LB_SETITEMHEIGHT, 0, height);
}

// ---------------------------------------------------------------------------------------------
// Makers

CCtrlBase* MakeEditBoxImageShiftSummary(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_ImageShiftSummary(a.uiInfo, a.dataMgr, a.dialog, a.name, 1);
}
CCtrlBase* MakeEditBoxAppZoomValue(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_AppZoomValue(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeSliderAppZoomValue(const CtrlTableArgs& a) {
    return new (std::nothrow) CSliderCtrl_AppZoomValue(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeCheckBoxTonerSave(const CtrlTableArgs& a) {
    return new (std::nothrow) CCheckBox_TonerSave(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeComboBoxTonerSave(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_TonerSave(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeListBoxGraphicsMode(const CtrlTableArgs& a) {
    return new (std::nothrow) CListBox_GraphicsMode(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeButtonDefaultColor(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_DefaultColor(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeListBoxImageType(const CtrlTableArgs& a) {
    return new (std::nothrow) CListBox_ImageType(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeListBoxDualColorHue(const CtrlTableArgs& a) {
    return new (std::nothrow) CListBox_DualColorHue(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
