// Fonts and text measures of the controls.
#include "controls/ctrlgdi.h"

#include <win/metrics.h>

#if __has_include(<win/gdidraw.h>)
#include <win/gdidraw.h>
// Set only when the drawing header exists. It picks one of the two sets of bodies below, which
// share their signatures, so callers build the same way in both cases.
#define KWPF_HAS_TEXT_DRAWING 1
#endif

namespace Kwpf {

#ifdef KWPF_HAS_TEXT_DRAWING

// Copies the font's description and changes only the weight, so face, height and charset stay. The
// caller owns the new font and gives it back through DeleteFontObject.
HFONT MakeBoldFont(HFONT font) {
    LOGFONTW logFont{};
    if (!font || !GetObjectW(font, sizeof(logFont), &logFont)) return nullptr;
    logFont.lfWeight = 700;
    return CreateFontIndirectW(&logFont);
}

void DeleteFontObject(HFONT font) {
    if (font) DeleteObject(font);
}

// DT_CALCRECT makes DrawTextW compute the rectangle without painting. The result depends on the
// font selected into the context at that moment, and width is left untouched on failure.
bool MeasureTextLine(HDC dc, const std::u16string& text, int& width) {
    RECT measured{};
    if (!dc || !DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE)) return false;
    width = measured.right - measured.left;
    return true;
}

bool GetTextUnits(HDC dc, int& averageWidth, int& height) {
    TEXTMETRICW metrics{};
    if (!dc || !GetTextMetricsW(dc, &metrics)) return false;
    averageWidth = metrics.tmAveCharWidth;
    height = metrics.tmHeight;
    return true;
}

// Hand the returned context, font and previous object unchanged to EndMenuTextMeasure, which skips
// whichever of them is null.
HDC BeginMenuTextMeasure(HWND window, HFONT& font, HGDIOBJ& previous) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HDC dc = GetWindowDC(window);
    font = dc ? CreateFontIndirectW(&metrics.lfMenuFont) : nullptr;
    previous = font ? SelectObject(dc, font) : nullptr;
    return dc;
}

void EndMenuTextMeasure(HWND window, HDC dc, HFONT font, HGDIOBJ previous) {
    // The old font goes back first, because a GDI font must not be deleted while it is selected
    // into a context.
    if (previous) SelectObject(dc, previous);
    if (font) DeleteObject(font);
    if (dc) ReleaseDC(window, dc);
}

#else

HFONT MakeBoldFont(HFONT) { return nullptr; }
void DeleteFontObject(HFONT font) {
    if (font) DeleteObject(font);
}
bool MeasureTextLine(HDC, const std::u16string&, int&) { return false; }
bool GetTextUnits(HDC, int&, int&) { return false; }
HDC BeginMenuTextMeasure(HWND, HFONT& font, HGDIOBJ& previous) {
    font = nullptr;
    previous = nullptr;
    return nullptr;
}
void EndMenuTextMeasure(HWND, HDC, HFONT, HGDIOBJ) {}

#endif

// A disabled item that is not selected keeps the context's colour. Only the rectangle is painted;
// the context's own background colour is not changed.
void FillOwnerDrawnItem(const DRAWITEMSTRUCT* item, COLORREF& previous) {
    previous = GetBkColor(item->hDC);
    COLORREF fill = previous;
    if (item->itemState & ODS_SELECTED) {
        fill = GetSysColor((item->itemState & ODS_DISABLED) ? COLOR_BTNFACE : COLOR_HIGHLIGHT);
    }
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
}

RECT WindowRectInDialog(HWND window, HWND dialog) {
    RECT rect{};
    if (!window) return rect;
    GetWindowRect(window, &rect);
    // GetWindowRect answers in screen coordinates and ScreenToClient converts one point at a time,
    // so both corners are converted separately.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace Kwpf
