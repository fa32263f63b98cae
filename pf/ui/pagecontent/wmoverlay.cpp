// The watermark overlay of the Unidrv kind.
#include "pagecontent/wmoverlay.h"

#include <cstring>
#include <string>

#include "model/devicemodelmgr.h"
#include "pagecontent/pagejob.h"
#include "pagecontent/wmpagecontext.h"
#include "watermark/wminfo.h"

namespace Kwpf {

// Turns the current watermark settings into one drawing call on CWatermarkLayout. Draw reads the
// description, settles the position code and selector, and passes both to the text or the bitmap
// branch, which adds what its kind needs from further settings. Draw checks the settings pointer,
// and both branches use it without checking again, so they need non-null settings when called
// directly. False means that a needed setting could not be read or that the layout returned false;
// a bitmap mark with no file to draw returns true.
bool CWatermarkOverlay::Draw(const PclPageRecord& page) {
    const uint32_t resolution = devmode_ ? static_cast<uint16_t>(devmode_->dmPrintQuality) : 0;
    WatermarkDesc desc;
    CWatermarkInfo info(settings_);
    if (!settings_ || !info.GetDesc(desc)) return false;
    uint16_t position = 0;
    int32_t selector = 0;
    // A repeated mark keeps position 0 and selector 0; a single mark gets selector 1 and its place
    // from the settings.
    if (!desc.repeatOnWholePage) {
        position = GetPositionCode();
        selector = 1;
    }
    CWatermarkLayout layout(settings_, devmode_, 0);
    if (desc.type == WM_TYPE_BITMAP) return DrawBitmapMark(layout, page, resolution, desc, position, selector);
    return DrawTextMark(layout, page, resolution, desc, position, selector);
}

// Each code is a horizontal and a vertical constant combined, so "RightTop" is kPlaceRight |
// kPlaceTop = 0x301. An unreadable or unlisted option gives 0, which the layout takes as the code
// for repeating.
uint16_t CWatermarkOverlay::GetPositionCode() {
    std::string value;
    if (!settings_ || FAILED(settings_->GetOptionString("wmPosition", value))) return 0;
    static const std::pair<const char*, uint16_t> kTable[] = {
        {"LeftTop", 0x101}, {"Top", 0x201},    {"RightTop", 0x301},   {"Left", 0x102},        {"Center", 0x202},
        {"Right", 0x302},   {"LeftBottom", 0x103}, {"Bottom", 0x203}, {"RightBottom", 0x303}};
    for (const auto& [keyword, code] : kTable) {
        if (value == keyword) return code;
    }
    return 0;
}

// Any readable value other than "Off" and "Circle" gives the square border; an unreadable one
// gives none.
int32_t CWatermarkOverlay::GetBorderKind() {
    std::string value;
    if (!settings_ || FAILED(settings_->GetOptionString("wmBorder", value)) || value == "Off") return kBorderNone;
    return value == "Circle" ? kBorderCircle : kBorderSquare;
}

bool CWatermarkOverlay::GetPrinterFont(uint32_t resolution, const LOGFONTW& record, LOGFONTW& font) {
    font = record;
    const int dpi = static_cast<int>(resolution);
    // Points become device units: 48 points at 600 dpi give 48 * 600 / 72 = 400, stored as -400
    // because GDI reads a negative height as character height without internal leading.
    font.lfHeight = -MulDiv(record.lfHeight, dpi, 72);
    font.lfWidth = -MulDiv(record.lfWidth, dpi, 72);
    int angle = 0;
    if (settings_ && SUCCEEDED(settings_->GetOptionInt("wmAngle", angle))) {
        // GDI counts these angles in tenths of a degree, so 45 becomes 450. If the setting cannot
        // be read, the record's own angles stay.
        font.lfEscapement = angle * 10;
        font.lfOrientation = angle * 10;
    }
    return true;
}

bool CWatermarkOverlay::DrawTextMark(CWatermarkLayout& layout, const PclPageRecord& page, uint32_t resolution,
                                     const WatermarkDesc& desc, uint16_t position, int32_t selector) {
    std::string options;
    // The option itself does not change a text watermark (text is always drawn see-through);
    // a settings set without it is not one this overlay can draw.
    if (FAILED(settings_->GetOptionString("WatermarkOptions", options))) return false;
    const int32_t density = desc.density;
    // Density is applied before the grey conversion, so the grey is computed from the lightened
    // values.
    BYTE red = LightenByDensity(GetRValue(desc.color), density);
    BYTE green = LightenByDensity(GetGValue(desc.color), density);
    BYTE blue = LightenByDensity(GetBValue(desc.color), density);
    if (IsWatermarkInGrey(settings_, devmode_)) {
        // A black-and-white job: the grey the watermark preview shows for these settings.
        red = green = blue = static_cast<BYTE>(static_cast<int>(0.3 * red + 0.6 * green + 0.1 * blue));
    }
    const COLORREF colour = RGB(red, green, blue);
    LOGFONTW font{};
    GetPrinterFont(resolution, desc.font, font);
    return layout.DrawTextItems(hdc_, page, position, font, desc.text, colour, GetBorderKind(), selector);
}

bool CWatermarkOverlay::DrawBitmapMark(CWatermarkLayout& layout, const PclPageRecord& page, uint32_t resolution,
                                       const WatermarkDesc& desc, uint16_t position, int32_t selector) {
    std::u16string file;
    if (FAILED(settings_->GetOptionW("wmBitmap", file))) return false;
    // No chosen bitmap counts as success with nothing drawn.
    if (file.empty()) return true;
    // Drawn as a file that cannot be read: nothing, and the page goes on.
    if (!IsWatermarkBitmapPathAllowed(file)) {
        LogRefusedWatermarkBitmap(file, "printed watermark");
        return true;
    }
    int scale = 0;
    std::string options;
    if (FAILED(settings_->GetOptionInt("wmScale", scale)) || FAILED(settings_->GetOptionString("WatermarkOptions", options))) {
        return false;
    }
    PCSTR colour = nullptr;
    const DWORD size = devmode_ ? DWORD{devmode_->dmSize} + devmode_->dmDriverExtra : 0;
    // The colour mode comes from the DEVMODE alone; an unreadable or empty one stops the drawing
    // instead of defaulting to colour.
    if (FAILED(settings_->GetOptionFromDevmode(devmode_, size, "ColorMode", &colour)) || !colour || !*colour) return false;
    const bool mono = std::strcmp(colour, "Mono") == 0;
    return layout.DrawBitmapItems(hdc_, page, resolution, position, file.c_str(), options == "Transparency", scale,
                                  selector, mono, desc.density);
}

}  // namespace Kwpf
