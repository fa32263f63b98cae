// The controls of the colour pages.
#include "colourtab/colourpages.h"

#include <win/metrics.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "model/cstresult.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/settingvalue.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"

namespace Kwpf {

// ---------------------------------------------------------------------------------------------
// Expert colour correction

int CCstHandler_GraphicsMode::GetFeatureState(const std::string& feature) {
    // The wrapped handler's answer holds in every mode but "General", where hiding overrides it.
    const int base = CCstHandler_Override::GetFeatureState(feature);
    return IsSettingValue(m_dataMgr, "GraphicsMode", "General") ? CAK_HIDE : base;
}

CListBox_GraphicsMode::~CListBox_GraphicsMode() {
    // The binding refers to the handler: it goes first.
    delete m_dspInfo;
    // Cleared because the base destructor runs after m_handler is already gone and must not find a
    // dangling binding.
    m_dspInfo = nullptr;
}

bool CListBox_GraphicsMode::Initialize(CToolTip* toolTip) {
    // A repeated call keeps the existing binding and ignores the tooltip. Otherwise the handler is
    // built first, since the binding receives a plain pointer to it and m_handler keeps the
    // ownership.
    if (m_dspInfo) return true;
    m_handler = std::make_unique<CCstHandler_GraphicsMode>(m_dataMgr->GetCstHandler(), m_dataMgr);
    m_dspInfo = CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler.get());
    return FinishInitialize(toolTip);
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
    // The item number counts the rows shown, so it is mapped to the option's own index before any
    // name or title is looked up.
    const unsigned option = m_dspInfo->VisibleToIndex(item->itemID);
    int iconId = m_defaultIcon;
    if (m_dspInfo->GetOptionCount() > 0) {
        std::vector<std::string> values;
        // The icon's number is the second value of the attribute; with fewer than two values, or
        // none readable, the list's default icon stays.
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
    // Zero sizes without LR_DEFAULTSIZE load the icon at its stored size, and DrawIconEx scales
    // it. It is not loaded as shared, so it must be destroyed after drawing.
    auto* icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0, 0));
    if (!icon) return;
    const int dpiX = GetDeviceCaps(item->hDC, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(item->hDC, LOGPIXELSY);
    // Sizes are scaled from 96 dots per inch: at 144 the image-type list's icon of 36 becomes 54
    // and its left edge moves from 18 to 27. That edge counts from the control's left, not from
    // the item's rectangle.
    DrawIconEx(item->hDC, MulDiv(m_iconLeft, dpiX, 96), item->rcItem.top, icon, MulDiv(m_iconSize, dpiX, 96),
               MulDiv(m_iconSize, dpiY, 96), 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

void CIconicListBox::DrawItemText(DRAWITEMSTRUCT* item) {
    if (!m_dspInfo) return;
    SetBkMode(item->hDC, TRANSPARENT);
    const std::u16string text = m_dspInfo->GetOptionTitle(m_dspInfo->VisibleToIndex(item->itemID));
    RECT rect = item->rcItem;
    // Replaces the item's left edge, so the titles line up whatever the icon's real width is: 57
    // at 96 dots per inch becomes 86 at 144, as MulDiv rounds 85.5 up.
    rect.left = MulDiv(m_textLeft, GetDeviceCaps(item->hDC, LOGPIXELSX), 96);
    DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER);
}

void CIconicListBox::SetupItemHeights(HDC dc) {
    if (!dc) return;
    // At 144 dots per inch a line of 38 becomes 57, which still holds the scaled icon of 54.
    const int height = MulDiv(m_lineHeight, GetDeviceCaps(dc, LOGPIXELSY), 96);
    SendMessageW(m_hWnd, LB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageW(m_hWnd, LB_SETITEMHEIGHT, 0, height);
}

// These factories return a plain pointer, null when the memory for the control cannot be had, so
// the result must be tested.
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
