// Control interface of the stand-in device contexts (for tests and the host).
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KwPlat {

// The capabilities that contexts created from now on start with (LOGPIXELSX/LOGPIXELSY 96,
// HORZRES/VERTRES 0 until set). Indexes other than the supported ones are refused (false).
bool SetDefaultDeviceCaps(int index, int value);
// Changes one capability of a live context; false for an unknown context or index.
bool SetDeviceCaps(HDC hdc, int index, int value);
// Back to the built-in defaults.
void ResetDefaultDeviceCaps();

// Font enumeration. A printer's device fonts, as its information contexts (CreateICW with the
// printer's name) enumerate them: each with its family and full name, its font type
// (DEVICE_FONTTYPE, or TRUETYPE_FONTTYPE for a face the printer reports as TrueType) and its
// ntmFlags (NTM_PS_OPENTYPE for a PostScript OpenType face).
struct DeviceFont {
    std::u16string family;
    std::u16string fullName;
    DWORD fontType = DEVICE_FONTTYPE;
    DWORD ntmFlags = 0;
};
void SetPrinterDeviceFonts(const std::u16string& printerName, const std::vector<DeviceFont>& fonts);
// The TrueType faces every context enumerates: by default those of the installed DejaVu fonts
// (read with FreeType); a test may put its own list in place (family, full name pairs), or
// std::nullopt to go back to the installed fonts.
struct TrueTypeFace {
    std::u16string family;
    std::u16string fullName;
};
void SetTrueTypeFaces(const std::optional<std::vector<TrueTypeFace>>& faces);
// Forgets the device fonts of every printer and any replaced TrueType list.
void ResetFonts();

}  // namespace KwPlat

namespace KwPlat {

// A picture of a window: rows top-down, one 0x00RRGGBB pixel each.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
// Paints the window's whole top-level tree as Windows would (WM_ERASEBKGND and WM_PAINT to every
// visible window, parents before children, owner-drawn items through WM_DRAWITEM) and copies out
// the part this window covers. A hidden top-level window is painted as if it were shown.
bool RenderWindow(HWND hwnd, WindowPicture& picture);
// The list a combo box drops down, as the system draws it (its dropped width, owner-drawn
// entries through WM_DRAWITEM to the combo's parent); false for a window that is no combo box.
bool RenderDroppedList(HWND combo, WindowPicture& picture);
// The icons and bitmaps LoadImageW (and LoadIconW, LoadIconWithScaleDown) gave that are not
// destroyed yet: what a closed dialog should leave as it found.
size_t CountLoadedImages();
// PNG files of pictures (host paths).
bool SavePicturePng(const WindowPicture& picture, const std::string& hostPath);
bool LoadPicturePng(const std::string& hostPath, WindowPicture& picture);
bool SaveWindowPng(HWND hwnd, const std::string& hostPath);

}  // namespace KwPlat

namespace KwPlat {

// The page of a printer context: StartPage begins a white page of the context's HORZRES x
// VERTRES; the picture of what was drawn on it so far (false for another kind of context).
bool NewPrinterPage(HDC hdc);
// Whether the pages of a printer context are drawn into a picture (the default). Without one,
// every drawing call answers as it would with one, clipped and measured on the page, but paints
// nothing: a job whose pages no one looks at needs no picture of each page (at 600 dpi some
// 130 MB). What was drawn on such a page cannot be read back: its picture, and GetPixel or a
// blit from it, read a white page. False for another kind of context.
bool SetPrinterPagePictures(HDC hdc, bool drawn);
bool GetPrinterPagePicture(HDC hdc, WindowPicture& picture);

}  // namespace KwPlat
