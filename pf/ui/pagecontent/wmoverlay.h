// The watermark of a Unidrv (PCL/ZRN) job, drawn with GDI straight onto the printer's device
// context at the end of each page; the renderer is told where each repeated copy goes.
#pragma once
#include <windows.h>

#include <cstdint>

#include "pagecontent/wmlayout.h"

namespace Kwpf {

class IDeviceModelMgr;
struct WatermarkDesc;

class CWatermarkOverlay {
public:
    CWatermarkOverlay(IDeviceModelMgr* settings, DEVMODEW* devmode, HDC hdc)
        : settings_(settings), devmode_(devmode), hdc_(hdc) {}
    virtual ~CWatermarkOverlay() = default;

    bool Draw(const PclPageRecord& page);
    bool DrawTextMark(CWatermarkLayout& layout, const PclPageRecord& page, uint32_t resolution,
                      const WatermarkDesc& desc, uint16_t position, int32_t selector);
    bool DrawBitmapMark(CWatermarkLayout& layout, const PclPageRecord& page, uint32_t resolution,
                        const WatermarkDesc& desc, uint16_t position, int32_t selector);
    uint16_t GetPositionCode();
    int32_t GetBorderKind();
    bool GetPrinterFont(uint32_t resolution, const LOGFONTW& record, LOGFONTW& font);

private:
    IDeviceModelMgr* settings_;
    DEVMODEW* devmode_;
    HDC hdc_;
};

}  // namespace Kwpf
