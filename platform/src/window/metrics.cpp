// The metrics of the stand-in's display.
#include <windows.h>
#include <win/metrics.h>

#include <cstring>

namespace {

// Answers metric queries with fixed values, so that layout does not depend on the host's display,
// and converts points by the top left corner of the window rectangle. The metrics keep no state.
LOGFONTW UiFont(LONG weight) {
    LOGFONTW font{};
    font.lfHeight = -12;  // 9 points at 96 dots per inch
    font.lfWeight = weight;
    font.lfCharSet = 1;  // DEFAULT_CHARSET
    const char16_t face[] = u"Segoe UI";
    std::memcpy(font.lfFaceName, face, sizeof(face));
    return font;
}

}  // namespace

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 15;
    case SM_CXVSCROLL: return 17;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    // An index not listed reads as 0.
    default: return 0;
    }
}

BOOL SystemParametersInfoW(UINT uiAction, UINT, void* pvParam, UINT) {
    if (uiAction != SPI_GETNONCLIENTMETRICS || !pvParam) return FALSE;
    auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
    const UINT size = metrics->cbSize;
    // The shorter size is the structure without its last int.
    if (size != sizeof(NONCLIENTMETRICSW) && size != sizeof(NONCLIENTMETRICSW) - sizeof(int)) return FALSE;
    NONCLIENTMETRICSW filled{};
    filled.cbSize = size;
    filled.iBorderWidth = 1;
    filled.iScrollWidth = 17;
    filled.iScrollHeight = 17;
    filled.iCaptionWidth = 36;
    filled.iCaptionHeight = 22;
    filled.lfCaptionFont = UiFont(400);
    filled.iSmCaptionWidth = 22;
    filled.iSmCaptionHeight = 22;
    filled.lfSmCaptionFont = UiFont(400);
    filled.iMenuWidth = 19;
    filled.iMenuHeight = 19;
    filled.lfMenuFont = UiFont(400);
    filled.lfStatusFont = UiFont(400);
    filled.lfMessageFont = UiFont(400);
    // Copies only as many bytes as the caller declared, so a shorter structure is not overrun, and
    // cbSize keeps the caller's value.
    std::memcpy(metrics, &filled, size);
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    RECT r{};
    // On failure the point is left unchanged.
    if (!lpPoint || !GetWindowRect(hWnd, &r)) return FALSE;
    lpPoint->x -= r.left;
    lpPoint->y -= r.top;
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    RECT r{};
    if (!lpPoint || !GetWindowRect(hWnd, &r)) return FALSE;
    lpPoint->x += r.left;
    lpPoint->y += r.top;
    return TRUE;
}
