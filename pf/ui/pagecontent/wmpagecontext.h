// What a page's watermark program needs to know about the page, gathered once per page start of a
// PostScript job: pages per sheet, resolution, orientation, paper and imageable area, and the
// output sheet of booklet and fit-to-new-page printing with the scale onto it. Three units meet
// here: micrometres (settings and paper geometry), printer dots (the DEVMODE's resolution) and,
// inside the drawing-program generator, screen units.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace Kwpf {

class IDeviceModelMgr;
class CDeviceModelMgr;
class GDIInfo;

// Makes the PostScript drawing of the current watermark through the watermark painter. Owns the
// screen resolution record made with it.
template <class Manager>
class CWMJobGenerator {
public:
    CWMJobGenerator();
    CWMJobGenerator(const CWMJobGenerator&) = delete;
    CWMJobGenerator& operator=(const CWMJobGenerator&) = delete;
    virtual ~CWMJobGenerator();  // 0

    // The drawing for a page of `paper` (width, length) with `area` (left, top, right, bottom),
    // both in micrometres; empty when it cannot be made.
    std::string Generate(IDeviceModelMgr* settings, const int32_t paper[2], const int32_t area[4], HANDLE printer,
                         DEVMODEW* devmode);

    GDIInfo* Screen() const { return screen_; }

private:
    GDIInfo* screen_;
};

using CWMJobGeneratorMgr = CWMJobGenerator<CDeviceModelMgr>;

struct WatermarkPageContext {
    CWMJobGeneratorMgr* generator = nullptr;
    uint16_t pagesPerSheet = 1;
    int32_t resolution = 0;  // dots per inch; used as an unsigned number in divisions
    IDeviceModelMgr* settings = nullptr;
    DEVMODEW* devmode = nullptr;  // public part followed by the private part
    bool landscape = false;
    int16_t paperLength = 0;  // tenths of a millimetre
    int16_t paperWidth = 0;
    int32_t imageableArea[4] = {};  // left, top, right, bottom in micrometres
    HANDLE printer = nullptr;
    uint16_t pageIndex = 0;
};

// The DEVMODE's whole size (0 without one).
DWORD ContextDevmodeSize(const WatermarkPageContext& context);

// The feature's current option (settings first, then the context's DEVMODE) equals `keyword`
// exactly; an unreadable setting equals no keyword.
bool IsSettingEqual(const WatermarkPageContext& context, const char* feature, const char* keyword);
uint16_t GetPagesPerSheet(const WatermarkPageContext& context);

// A job printed in black and white, whose watermark is grey as the watermark tab's preview shows
// it for the same settings: the preview's colour default is "Off" for them, or the job's
// "ColorMode" is "Mono".
bool IsWatermarkInGrey(IDeviceModelMgr* settings, const DEVMODEW* devmode);

// Micrometres to printer dots at the context's resolution.
int32_t MicronsToDots(int32_t microns, int32_t resolution);

void GetPaperSizeMicrons(const WatermarkPageContext& context, int32_t size[2]);
void GetImageableAreaMicrons(const WatermarkPageContext& context, int32_t area[4]);
void GetPaperSizeDots(const WatermarkPageContext& context, int32_t size[2]);
void GetImageableAreaDots(const WatermarkPageContext& context, int32_t area[4]);

bool IsOutputPaperChanged(const WatermarkPageContext& context);
bool GetBookletOutputPaper(const WatermarkPageContext& context, std::string& keyword);
int GetOutputScalePercent(const WatermarkPageContext& context);
// The output sheet's geometry when the output sheet differs from the document paper and its
// description can be read; the document paper's otherwise.
void GetOutputPaperSizeMicrons(const WatermarkPageContext& context, int32_t size[2]);
void GetOutputImageableAreaMicrons(const WatermarkPageContext& context, int32_t area[4]);
void GetOutputImageableAreaDots(const WatermarkPageContext& context, int32_t area[4]);

// The four numbers of an "ImageableArea" list (left, top, right, bottom in micrometres) of a
// "PaperSize" option; false when the list cannot be read or is short.
bool ReadPaperImageableArea(IDeviceModelMgr* settings, const std::string& paper, int32_t area[4]);

}  // namespace Kwpf
