// Pictures behind the handles of LoadImageW, for the drawing layer of the stand-in.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace KwPlatInternal {

// A decoded picture: rows top-down, each pixel 0xAARRGGBB. Bitmaps are opaque (alpha 255);
// icons carry their transparency from the alpha channel or the AND mask.
struct ImageData {
    UINT type = 0;  // IMAGE_BITMAP or IMAGE_ICON
    int width = 0;
    int height = 0;
    WORD bitCount = 0;  // bits per pixel of the source
    std::vector<uint32_t> pixels;
};

// A copy of the picture behind a handle from LoadImageW; false when the handle is not one.
bool GetImageData(HANDLE image, ImageData& out);
// Frees a bitmap from LoadImageW (DeleteObject of the drawing layer); false when it is not one.
bool DestroyLoadedBitmap(HANDLE bitmap);
// Draws a picture as DrawIconEx draws an icon (a width or height of 0 keeps the picture's).
BOOL DrawPicture(HDC hdc, int x, int y, const ImageData& picture, int width, int height, UINT diFlags);
// A module goes: the shared images loaded from it (LR_SHARED) go with it.
void ForgetSharedImages(HINSTANCE module);

}  // namespace KwPlatInternal
