// Feeds bitmap files to the drawing layer's bitmap reader, as a watermark's bitmap file is read:
// the headers and palette, the pixels through the platform, the 24-bit copy, then lightening,
// greying, shrinking and the PostScript image encoding of the copy.
//
// Input: the .bmp file's bytes.
#include <kwplat/control.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "fuzzprinter.h"
#include "minigdi/gdiobjects.h"
#include "minigdi/gdiscope.h"
#include "minigdi/xdriverps.h"

namespace {

const char16_t kBitmapPath[] = u"C:\\fuzz\\mark.bmp";
long g_round = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("uibitmap");
    KwFuzz::MakeFolderOf(kBitmapPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KwFuzz::WriteInputFile(KwPlat::MapPath(kBitmapPath), data, size, ++g_round);
    HDC screen = GetDC(nullptr);
    {
        Kwpf::CPaintDC dc(screen, nullptr);
        Kwpf::CGraphics scope(&dc);
        Kwpf::CBitmap bitmap(kBitmapPath);
        // Large pictures are read but not worked on: the fuzzer looks for faults, not for time.
        if (bitmap.Load() && bitmap.IsLoaded() &&
            static_cast<int64_t>(bitmap.Width()) * bitmap.Height() <= 1 << 20) {
            bitmap.Lighten(40);
            bitmap.ToGrey();
            bitmap.Shrink(0.5);
            Kwpf::CXSpooler buffer;
            if (buffer.Create()) {
                Kwpf::CXDriverPS driver;
                driver.AttachSpooler(&buffer);
                const Kwpf::DibImage image = bitmap.GetDibImage();
                driver.DrawBitmap(nullptr, RECT{0, 0, bitmap.Width(), bitmap.Height()}, &image, SRCCOPY);
            }
        }
    }
    ReleaseDC(nullptr, screen);
    return 0;
}
