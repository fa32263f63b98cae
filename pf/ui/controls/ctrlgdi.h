// The drawing the controls need for their layout: fonts and text measures. Where the platform
// has no text drawing, fonts cannot be made and texts cannot be measured, and each caller keeps
// its text, font or position as it is.
#pragma once
#include <windows.h>

#include <string>

namespace Kwpf {

// A bold copy of the font; null when it cannot be made.
HFONT MakeBoldFont(HFONT font);
void DeleteFontObject(HFONT font);
// The width of the text as one line on the device context; false when it cannot be measured.
bool MeasureTextLine(HDC dc, const std::u16string& text, int& width);
// The average character width and height of the device context's font.
bool GetTextUnits(HDC dc, int& averageWidth, int& height);
// The device context with the system menu font selected, for MeasureTextLine; null when there is
// none. EndMenuTextMeasure releases it to the window.
HDC BeginMenuTextMeasure(HWND window, HFONT& font, HGDIOBJ& previous);
void EndMenuTextMeasure(HWND window, HDC dc, HFONT font, HGDIOBJ previous);
// The background of an owner-drawn list or combo box item: the highlight when it is selected
// (the button face when it is also disabled), else the device context's background colour,
// which `previous` receives.
void FillOwnerDrawnItem(const DRAWITEMSTRUCT* item, COLORREF& previous);
// The window's rectangle in the client coordinates of another window (its dialog); empty
// without a window.
RECT WindowRectInDialog(HWND window, HWND dialog);

}  // namespace Kwpf
