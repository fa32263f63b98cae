// Feeds bitmap files to the watermark bitmap reader of the Unidrv kind, as a job's "wmBitmap"
// file is read at print time: headers, colour table, pixels, density and grey. The block it
// gives must hold exactly what its header says.
//
// Input: the .bmp file's bytes.
#include <kwplat/control.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzzprinter.h"
#include "pagecontent/wmlayout.h"

namespace {

const char16_t kBitmapPath[] = u"C:\\fuzz\\wmfile.bmp";
long g_round = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("uiwmfile");
    KwFuzz::MakeFolderOf(kBitmapPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KwFuzz::WriteInputFile(KwPlat::MapPath(kBitmapPath), data, size, ++g_round);
    for (int pass = 0; pass < 2; ++pass) {
        HGLOBAL block = Kwpf::CWatermarkLayout::LoadBitmapFile(kBitmapPath, pass == 1, pass == 1 ? 40 : 100);
        if (!block) continue;
        BITMAPINFOHEADER header{};
        if (!Kwpf::CWatermarkLayout::GetBitmapHeader(block, &header)) std::abort();
        if (GlobalSize(block) != 40u + header.biClrUsed * 4u + header.biSizeImage) std::abort();
        GlobalFree(block);
    }
    return 0;
}
