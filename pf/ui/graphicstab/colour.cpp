/*
 * Paints a grid of toner-density cells into an off-screen bitmap and copies it to the screen, dims
 * a combo box by the graphics mode and trims a title for a range message. The bitmap ties the
 * indicator's methods together: OnInitDialog creates it and measures the cells, Refresh repaints
 * the cells from the settings, and OnPaint copies the damaged part to the window. OnInitDialog has
 * to come first, since without the memory DC the other two draw nothing.
 */
#include "graphicstab/colour.h"

#include <win/metrics.h>

#include <algorithm>
#include <new>

#include "base/strutil.h"
#include "constraints/cstmessages.h"
#include "controls/ctrlgdi.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// The order matters: Refresh finds a cell at row * 7 + column, so BMP_D023_Mid_Standard has to
// stay at 1 * 7 + 3 = 10.
const char* const kCellNames[21] = {
    "BMP_D023_Low_M3",  "BMP_D023_Low_M2",  "BMP_D023_Low_M1",  "BMP_D023_Low_Standard",  "BMP_D023_Low_P1",
    "BMP_D023_Low_P2",  "BMP_D023_Low_P3",  "BMP_D023_Mid_M3",  "BMP_D023_Mid_M2",        "BMP_D023_Mid_M1",
    "BMP_D023_Mid_Standard", "BMP_D023_Mid_P1", "BMP_D023_Mid_P2", "BMP_D023_Mid_P3",     "BMP_D023_High_M3",
    "BMP_D023_High_M2", "BMP_D023_High_M1", "BMP_D023_High_Standard", "BMP_D023_High_P1", "BMP_D023_High_P2",
    "BMP_D023_High_P3",
};

// In the row order of kCellNames. Refresh appends the colour to get the setting's name, as in
// "LowDensity_Cyan".
const char* const kRowPrefixes[3] = {"LowDensity_", "MiddleDensity_", "HighDensity_"};

void DrawFramedRect(HDC dc, const RECT& rect, COLORREF fill) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    // GDI objects must not be deleted while selected into a DC, so the old pen and brush go back
    // first.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

}  // namespace

COLORREF GetDensityShade(const std::string& target, int row) {
    static const COLORREF kShades[4][3] = {
        {RGB(164, 249, 249), RGB(0, 255, 255), RGB(48, 205, 205)},    // cyan
        {RGB(249, 164, 249), RGB(255, 0, 255), RGB(205, 30, 205)},    // magenta
        {RGB(249, 249, 164), RGB(255, 255, 0), RGB(205, 205, 48)},    // yellow
        {RGB(120, 120, 120), RGB(70, 70, 70), RGB(0, 0, 0)},          // black
    };
    // The numbers are rows of kShades, so both must change together: "Black" with row 1 gives
    // kShades[3][1], the middle grey.
    const int colour = target == "Cyan" ? 0 : target == "Magenta" ? 1 : target == "Black" ? 3 : 2;
    if (row < 0 || row > 2) row = 0;
    return kShades[colour][row];
}

// ---------------------------------------------------------------------------------------------

void CComboBox_RGBColorCorrection::UpdateDisplay() {
    std::string mode;
    // A mode that cannot be read counts as not "General" and leaves the display to the base class.
    if (m_dataMgr && m_dataMgr->GetOptionString("GraphicsMode", mode) == S_OK && mode == "General") {
        ShowByState(kStateDisabled, nullptr);
        return;
    }
    CComboBox::UpdateDisplay();
}

// ---------------------------------------------------------------------------------------------

CBitmapCtrl_Indicator::~CBitmapCtrl_Indicator() {
    if (m_memoryDC) {
        // The bitmap can be deleted only once it is no longer selected into a DC, hence this
        // order.
        SelectObject(m_memoryDC, m_oldBitmap);
        DeleteDC(m_memoryDC);
    }
    if (m_memoryBitmap) DeleteObject(m_memoryBitmap);
}

void CBitmapCtrl_Indicator::OnInitDialog(CMsgInfo& msg) {
    // Done once, and only when there is a window; a later call keeps the bitmap and the cells
    // already measured.
    if (!m_initialized && m_hWnd) {
        RECT client{};
        GetClientRect(m_hWnd, &client);
        HDC windowDC = GetDC(m_hWnd);
        m_memoryDC = CreateCompatibleDC(windowDC);
        // Made from the window's DC because a new memory DC holds a monochrome bitmap, and one
        // compatible with it would lose the colours. An empty client area still gets one pixel
        // each way.
        m_memoryBitmap = CreateCompatibleBitmap(windowDC, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
        ReleaseDC(m_hWnd, windowDC);
        if (m_memoryDC && m_memoryBitmap) {
            m_oldBitmap = SelectObject(m_memoryDC, m_memoryBitmap);
            DrawFramedRect(m_memoryDC, client, RGB(255, 255, 255));
        }
        for (size_t i = 0; i < m_cells.size(); ++i) {
            std::u16string library;
            DWORD number = 0;
            // A cell without a resource or a window keeps this empty rectangle, which Refresh
            // skips.
            m_cells[i] = RECT{};
            if (!ReadLayout([&] { return m_dataMgr->GetResource(kCellNames[i], "Resource", library, number); })) {
                continue;
            }
            HWND cell = GetDlgItem(m_hDlg, static_cast<int>(number));
            if (!cell) continue;
            // Measured against the indicator's own window, because OnPaint copies the bitmap to
            // that window at the same coordinates.
            m_cells[i] = WindowRectInDialog(cell, m_hWnd);
        }
        m_initialized = true;
    }
    CBitmapCtrl::OnInitDialog(msg);
}

bool CBitmapCtrl_Indicator::Refresh(CMsgInfo&) {
    std::string target;
    if (m_dataMgr->GetOptionString("TargetColor", target) != S_OK) target.clear();
    // Settles on Yellow just as GetDensityShade does, so the density read and the shade drawn
    // belong to the same colour.
    const std::string colour = target == "Black" || target == "Cyan" || target == "Magenta" ? target : "Yellow";
    if (m_memoryDC) {
        for (int row = 0; row < 3; ++row) {
            int density = 0;
            if (m_dataMgr->GetOptionInt(kRowPrefixes[row] + colour, density) != S_OK) density = 0;
            // Moves -3..3 to 0..6, the last column to fill: density 0 gives level 3 and fills
            // columns 0 to 3, while -3 fills just the first. A value below -3 fills none and one
            // above 3 fills the whole row.
            const int level = density + 3;
            for (int column = 0; column < 7; ++column) {
                const RECT& cell = m_cells[static_cast<size_t>(row * 7 + column)];
                if (cell.right <= cell.left || cell.bottom <= cell.top) continue;
                // Cells past the level are painted white rather than skipped, or a lowered density
                // would leave the old fill in the bitmap.
                DrawFramedRect(m_memoryDC, cell, level >= column ? GetDensityShade(colour, row) : RGB(255, 255, 255));
            }
        }
    }
    Subclass();
    UpdateDisplay();
    // No background erase is needed, as OnPaint covers the area from the bitmap.
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
    return false;
}

LRESULT CBitmapCtrl_Indicator::OnPaint() {
    // BeginPaint and EndPaint run even without a bitmap to copy, because they validate the window;
    // otherwise WM_PAINT would keep coming.
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc && m_memoryDC) {
        const RECT& area = paint.rcPaint;
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, m_memoryDC, area.left, area.top,
               SRCCOPY);
    }
    EndPaint(m_hWnd, &paint);
    return 0;
}

// ---------------------------------------------------------------------------------------------

void CSpinEditBox_Density::ShowInvalidInputMessage() {
    // The title as this box shows it: of a name with texts for the controls that show it, the
    // one for this box (a name kept whole would show the other texts and their keys).
    std::u16string title = StripAccelerators(SelectTitleVariant(m_dspInfo ? m_dspInfo->GetTitle() : std::u16string()));
    // Keeps the first line, then drops leading spaces, then cuts at the placeholder: "  Cyan:
    // %s\nx" becomes "  Cyan: %s", then "Cyan: %s", then "Cyan: ".
    const size_t feed = title.find(u'\n');
    if (feed != std::u16string::npos) title.resize(feed);
    const size_t start = title.find_first_not_of(u' ');
    // A title of spaces alone becomes empty here, since substr would throw at npos.
    title = start == std::u16string::npos ? std::u16string() : title.substr(start);
    const size_t placeholder = title.find(u"%s");
    if (placeholder != std::u16string::npos) title.resize(placeholder);
    ShowRangeMessage(title);
}

// ---------------------------------------------------------------------------------------------

CCtrlBase* MakeComboBoxRGBColorCorrection(const CtrlTableArgs& a) {
    // The makers return null when memory runs out instead of throwing.
    return new (std::nothrow) CComboBox_RGBColorCorrection(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeBitmapIndicator(const CtrlTableArgs& a) {
    return new (std::nothrow) CBitmapCtrl_Indicator(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeSpinEditBoxDensity(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_Density(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
