// The watermark page context and its paper geometry.
#include "pagecontent/wmpagecontext.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "model/devicemodelmgr.h"
#include "model/settingrules.h"
#include "model/paperinfo.h"

namespace Kwpf {

namespace {

// Leading decimal digits of a description number, 0 when there are none.
int32_t ParseNumber(const std::string& text) {
    // strtol leaves errno alone on success, so an old ERANGE would make a good number read as 0.
    // The test is needed because long has 32 bits on Windows: an overflow is clamped to LONG_MAX,
    // which the INT32_MAX comparison lets through.
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int32_t>(value);
}

bool ReadNumbers(IDeviceModelMgr* settings, const std::string& feature, const std::string& option,
                 const std::string& attribute, size_t needed, std::vector<int32_t>& numbers) {
    std::vector<std::string> values;
    if (!settings || FAILED(settings->GetOptionAttributeList(feature, option, attribute, values))) return false;
    // A list shorter than its layout is treated as unreadable.
    if (values.size() < needed) return false;
    // The output is cleared only once the list is long enough, so a failed read leaves the
    // caller's vector as it was. Longer lists are accepted whole, and an entry without digits
    // becomes 0 rather than failing.
    numbers.clear();
    for (const std::string& value : values) numbers.push_back(ParseNumber(value));
    return true;
}

// Reads the job's own DEVMODE, where ReadString asks the settings. A null value counts as a
// failure because a std::string cannot be built from it; an empty string is still a success.
bool ReadFromDevmode(const WatermarkPageContext& context, const char* feature, std::string& option) {
    if (!context.settings) return false;
    PCSTR value = nullptr;
    if (FAILED(context.settings->GetOptionFromDevmode(context.devmode, ContextDevmodeSize(context), feature,
                                                      &value)) ||
        !value) {
        return false;
    }
    option = value;
    return true;
}

bool ReadString(const WatermarkPageContext& context, const char* feature, std::string& option) {
    return context.settings && SUCCEEDED(context.settings->GetOptionString(feature, option));
}

// The page's paper turns on the sheet: landscape, or a 2-up or 6-up cell of a watermark repeated
// over the whole sheet; both together cancel out.
bool IsSwapped(const WatermarkPageContext& context) {
    const bool turned = IsSettingEqual(context, "wmRepeatOnWholePage", "On") &&
                        (IsSettingEqual(context, "MultipleUp", "2Up") || IsSettingEqual(context, "MultipleUp", "6Up"));
    // The inequality acts as an exclusive or: portrait with a repeated 2Up mark swaps, landscape
    // with the same mark does not. 4Up, 9Up and 16Up never turn the page.
    return context.landscape != turned;
}

// Step 2 of the output sheet: the sheet the page is printed on.
bool GetOutputSheetKeyword(const WatermarkPageContext& context, std::string& keyword) {
    // Booklet is tested first and wins over FitToNewPage. With neither on, the answer is the
    // document's own "PaperSize", which IsOutputPaperChanged then finds equal to the paper.
    if (IsSettingEqual(context, "BookletLayout", "On")) return GetBookletOutputPaper(context, keyword);
    const char* feature = IsSettingEqual(context, "FitToNewPage", "On") ? "OutputPaperSize" : "PaperSize";
    return ReadFromDevmode(context, feature, keyword);
}

// The option keyword whose description gives the output sheet's geometry.
bool GetOutputGeometryKeyword(const WatermarkPageContext& context, std::string& keyword) {
    if (IsSettingEqual(context, "BookletLayout", "On")) return GetBookletOutputPaper(context, keyword);
    return ReadString(context, "OutputPaperSize", keyword);
}

}  // namespace

DWORD ContextDevmodeSize(const WatermarkPageContext& context) {
    if (!context.devmode) return 0;
    return DWORD{context.devmode->dmSize} + context.devmode->dmDriverExtra;
}

// The preview default is tested first and is enough by itself, even without a DEVMODE. Otherwise
// the job must say "Mono"; an unreadable mode means colour.
bool IsWatermarkInGrey(IDeviceModelMgr* settings, const DEVMODEW* devmode) {
    if (!settings) return false;
    std::vector<std::string> preview;
    if (SUCCEEDED(settings->GetFeatureAttributeList("wmPreviewInColor", "DefaultOption", preview)) &&
        !preview.empty() && preview.front() == "Off") {
        return true;
    }
    if (!devmode) return false;
    PCSTR mode = nullptr;
    const DWORD size = DWORD{devmode->dmSize} + devmode->dmDriverExtra;
    return SUCCEEDED(settings->GetOptionFromDevmode(devmode, size, "ColorMode", &mode)) && mode &&
           std::strcmp(mode, "Mono") == 0;
}

bool IsSettingEqual(const WatermarkPageContext& context, const char* feature, const char* keyword) {
    std::string value;
    if (!ReadString(context, feature, value)) {
        // The DEVMODE is asked only when the settings read fails; an empty string read from the
        // settings is compared as it is.
        if (!ReadFromDevmode(context, feature, value) || value.empty()) return false;
    }
    return value == keyword;
}

// Reads the settings only, with no DEVMODE fallback; an unreadable or unlisted option counts as
// one page.
uint16_t GetPagesPerSheet(const WatermarkPageContext& context) {
    std::string value;
    if (!ReadString(context, "MultipleUp", value)) return 1;
    static const std::pair<const char*, uint16_t> kTable[] = {{"2Up", 2}, {"4Up", 4}, {"6Up", 6}, {"9Up", 9}, {"16Up", 16}};
    for (const auto& [keyword, pages] : kTable) {
        if (value == keyword) return pages;
    }
    return 1;
}

int32_t MicronsToDots(int32_t microns, int32_t resolution) {
    // The unsigned product holds values up to 4294967295, about twice the signed range. For 210000
    // micrometres at 600 dpi it is 126000000; dividing by 1000 and 25.4 gives about 4960.63, and
    // adding 0.5 before truncation rounds that to 4961.
    const uint32_t product = static_cast<uint32_t>(microns) * static_cast<uint32_t>(resolution);
    const float dots = static_cast<float>(product) / 1000.0f / 25.4f + 0.5f;
    return static_cast<int32_t>(dots);
}

void GetPaperSizeMicrons(const WatermarkPageContext& context, int32_t size[2]) {
    // Tenths of a millimetre times 100 are micrometres: 2100 becomes 210000.
    size[0] = context.paperWidth * 100;
    size[1] = context.paperLength * 100;
    if (IsSwapped(context)) std::swap(size[0], size[1]);
}

void GetImageableAreaMicrons(const WatermarkPageContext& context, int32_t area[4]) {
    const int32_t* a = context.imageableArea;
    if (IsSwapped(context)) {
        // Exchanging the axes pairs left with top and right with bottom, to match the swapped
        // paper size. The area is already in micrometres, so it is not scaled as the paper size
        // is.
        area[0] = a[1], area[1] = a[0], area[2] = a[3], area[3] = a[2];
    } else {
        area[0] = a[0], area[1] = a[1], area[2] = a[2], area[3] = a[3];
    }
}

void GetPaperSizeDots(const WatermarkPageContext& context, int32_t size[2]) {
    GetPaperSizeMicrons(context, size);
    // The array holds micrometres until this loop overwrites each entry with dots.
    for (int i = 0; i < 2; ++i) size[i] = MicronsToDots(size[i], context.resolution);
}

void GetImageableAreaDots(const WatermarkPageContext& context, int32_t area[4]) {
    GetImageableAreaMicrons(context, area);
    for (int i = 0; i < 4; ++i) area[i] = MicronsToDots(area[i], context.resolution);
}

bool GetBookletOutputPaper(const WatermarkPageContext& context, std::string& keyword) {
    // A booklet sheet is worked out only for one page per sheet; any other count fails, and
    // callers then treat the output sheet as unknown.
    if (GetPagesPerSheet(context) != 1) return false;
    std::string bookletOutput, paper;
    if (!ReadString(context, "BookletOutputPaperSize", bookletOutput)) return false;
    if (!ReadFromDevmode(context, "PaperSize", paper)) return false;
    return GetBookletSignaturePaperSize(context.settings, paper, bookletOutput, keyword);
}

// Gates both output geometry getters. False covers several pages per sheet and unreadable keywords
// as well as equal papers, so in all these cases they fall back to the document paper.
bool IsOutputPaperChanged(const WatermarkPageContext& context) {
    if (GetPagesPerSheet(context) != 1) return false;
    std::string paper, output;
    if (!ReadFromDevmode(context, "PaperSize", paper) || !GetOutputSheetKeyword(context, output)) return false;
    return paper != output;
}

int GetOutputScalePercent(const WatermarkPageContext& context) {
    std::string paper, output;
    // 0 means that a keyword could not be read, not a computed zoom.
    if (!ReadFromDevmode(context, "PaperSize", paper) || !GetOutputSheetKeyword(context, output)) return 0;
    return ComputeFitZoomPercent(context.settings, paper, output);
}

void GetOutputPaperSizeMicrons(const WatermarkPageContext& context, int32_t size[2]) {
    std::string keyword;
    std::vector<int32_t> numbers;
    if (!IsOutputPaperChanged(context) || !GetOutputGeometryKeyword(context, keyword) ||
        !ReadNumbers(context.settings, "OutputPaperSize", keyword, "PaperDimension", 2, numbers)) {
        GetPaperSizeMicrons(context, size);
        return;
    }
    size[0] = numbers[0];
    size[1] = numbers[1];
    // Only the orientation matters here, not IsSwapped: the gate above has already required one
    // page per sheet, so no 2Up or 6Up turn is considered.
    if (context.landscape) std::swap(size[0], size[1]);
}

void GetOutputImageableAreaMicrons(const WatermarkPageContext& context, int32_t area[4]) {
    std::string keyword;
    std::vector<int32_t> n;
    if (!IsOutputPaperChanged(context) || !GetOutputGeometryKeyword(context, keyword) ||
        !ReadNumbers(context.settings, "PaperSize", keyword, "ImageableArea", 4, n)) {
        GetImageableAreaMicrons(context, area);
        return;
    }
    if (context.landscape) {
        // The list is stored as bottom, top, right, left. With 292000, 5000, 206000, 4000,
        // portrait gives left 4000, top 5000, right 206000, bottom 292000; landscape exchanges the
        // axes and gives 5000, 4000, 292000, 206000.
        area[0] = n[1], area[1] = n[3], area[2] = n[0], area[3] = n[2];
    } else {
        area[0] = n[3], area[1] = n[1], area[2] = n[2], area[3] = n[0];
    }
}

void GetOutputImageableAreaDots(const WatermarkPageContext& context, int32_t area[4]) {
    GetOutputImageableAreaMicrons(context, area);
    for (int i = 0; i < 4; ++i) area[i] = MicronsToDots(area[i], context.resolution);
}

bool ReadPaperImageableArea(IDeviceModelMgr* settings, const std::string& paper, int32_t area[4]) {
    std::vector<int32_t> n;
    if (!ReadNumbers(settings, "PaperSize", paper, "ImageableArea", 4, n)) return false;
    // Same reordering as the portrait case above, with no turn for landscape; the caller's array
    // is untouched when the read fails.
    area[0] = n[3], area[1] = n[1], area[2] = n[2], area[3] = n[0];
    return true;
}

}  // namespace Kwpf
