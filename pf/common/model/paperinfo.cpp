/*
 * Turns the text attributes of a paper option into lengths and derives from two papers the zoom
 * percentage that fits one onto the other. For both papers a CPaperInfo snapshot is created first,
 * then its imageable size is replaced by what the printer language and margin options allow. The
 * document's paper may then go back to its plain margins, while the output paper takes the margin
 * shift and after it the poster tiles. The smaller of the width and length zooms is the answer.
 * Nothing is kept between calls, so the result follows the manager's options at the time of the
 * call.
 */
#include "model/paperinfo.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "base/strutil.h"
#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

constexpr const char* kPaperSize = "PaperSize";
constexpr const char* kSameAsPaperSize = "SameAsPaperSize";
constexpr const char* kSpecifySize = "SpecifySize";

// The current option of a feature; false (and empty) when it cannot be read.
bool ReadOption(IDeviceModelMgr* manager, const char* feature, std::string& option) {
    option.clear();
    return manager && SUCCEEDED(manager->GetOptionString(feature, option));
}

// Whether the feature's current option can be read and is `value`.
bool OptionIs(IDeviceModelMgr* manager, const char* feature, const char* value) {
    std::string option;
    return ReadOption(manager, feature, option) && option == value;
}

// `needed` is the least number of entries, so after true a caller may index that far without a
// check of its own; a longer list is kept whole. On false `numbers` is left as it was.
bool ReadList(IDeviceModelMgr* manager, const std::string& paper, const char* attribute, size_t needed,
              std::vector<LONG>& numbers) {
    std::vector<std::string> values;
    if (!manager || FAILED(manager->GetOptionAttributeList(kPaperSize, paper, attribute, values)) ||
        values.size() < needed) {
        return false;
    }
    numbers.clear();
    for (const std::string& value : values) {
        numbers.push_back(StringToLongA(value));
    }
    return true;
}

// An option attribute of "PaperSize" as 8-bit text (up to its size or its first zero).
bool ReadAttributeText(IDeviceModelMgr* manager, const std::string& paper, const char* keyword, std::string& text) {
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!manager || FAILED(manager->GetOptionAttribute(kPaperSize, paper.c_str(), keyword, &type, &data, &size)) ||
        data == nullptr) {
        return false;
    }
    // The scan stops at `size` as well as at a zero, so data without a terminator is not read past
    // its end.
    const char* chars = reinterpret_cast<const char*>(data);
    size_t length = 0;
    while (length < size && chars[length] != '\0') {
        ++length;
    }
    text.assign(chars, length);
    return true;
}

// A length in 1/1200 inch as micrometres (unsigned 32-bit, truncated).
LONG FromTwelveHundredths(LONG value) {
    // 254 / 12 is 25400 / 1200 reduced: 600 gives 152400 / 12 = 12700, and 100 gives 25400 / 12 =
    // 2116 with the fraction dropped. Multiplying before dividing keeps the precision.
    return static_cast<LONG>(static_cast<uint32_t>(value) * 254u / 12u);
}

// Callers do their sums in 64 bits and narrow them here, so an extreme paper length sticks at the
// limit of LONG instead of wrapping round to the other sign.
LONG Clamp(int64_t value) {
    if (value > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
    if (value < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(value);
}

// Only the placeholder is replaced, so a name that is already resolved may be passed again, as
// GetPrintableOrigin does with the paper of a finished CPaperInfo.
std::string ResolvePaper(IDeviceModelMgr* manager, const std::string& paper) {
    if (paper != kSameAsPaperSize) {
        return paper;
    }
    std::string current;
    ReadOption(manager, kPaperSize, current);
    return current;
}

// "*PrintableOrigin:" of the paper: a text "PAIR(x, y)" in 1/1200 inch.
bool GetPrintableOrigin(IDeviceModelMgr* manager, const std::string& paper, LONG& x, LONG& y) {
    std::string text;
    if (!ReadAttributeText(manager, ResolvePaper(manager, paper), "*PrintableOrigin:", text)) {
        return false;
    }
    int32_t a = 0;
    int32_t b = 0;
    // Both numbers are parsed into locals first; `x` and `y` change together or not at all.
    if (!ParseNumberPair(text, a, b)) {
        return false;
    }
    x = FromTwelveHundredths(a);
    y = FromTwelveHundredths(b);
    return true;
}

// An imageable area (top, bottom, right, left) whose top lies below its bottom was measured
// from the upper edge of the sheet, as the PostScript core answers it; its top and bottom become
// heights above the lower edge, as every other area of the paper sizes gives them. Measured
// from below, a top under the bottom would be an empty area, so the two cannot be confused.
void MeasureFromLowerEdge(std::vector<LONG>& area, LONG paperLength) {
    // On a sheet 297000 long, a top of 5000 and a bottom of 292000 become 292000 and 5000. An area
    // that already reads 292000, 5000 fails the test and stays, so converting twice does no harm.
    if (area.size() < 2 || area[0] >= area[1]) {
        return;
    }
    const LONG fromTop = area[0];
    const LONG fromTopToBottom = area[1];
    area[0] = Clamp(static_cast<int64_t>(paperLength) - fromTop);
    area[1] = Clamp(static_cast<int64_t>(paperLength) - fromTopToBottom);
}

// A value of the option "SpecifySize" in 1/1200 inch, as micrometres.
bool GetSpecifySizeValue(IDeviceModelMgr* manager, const char* keyword, LONG& value) {
    std::string text;
    if (!ReadAttributeText(manager, kSpecifySize, keyword, text)) {
        return false;
    }
    value = FromTwelveHundredths(StringToLongA(text));
    return true;
}

// `rfind` with start position 0 is a starts-with test. Papers that pass it have their origin read
// from the "SpecifySize" option in GetPrintableSize, not from an attribute of their own.
bool IsUserFormOrCustom(const std::string& paper) {
    return paper.rfind("KWC_", 0) == 0 || paper.rfind("KWL_", 0) == 0 || paper == kSpecifySize;
}

// The printable size that the printer language allows for the measured paper.
bool GetPrintableSize(IDeviceModelMgr* manager, const CPaperInfo& info, LONG& width, LONG& length) {
    const std::string& paper = info.paper;
    // For PostScript the paper's own imageable area decides, and neither the origins nor the
    // "Margins" option is looked at.
    if (OptionIs(manager, "PDLKind", "PS")) {
        std::vector<LONG> area;  // top, bottom, right, left
        if (!ReadList(manager, paper, "ImageableArea", 4, area)) {
            return false;
        }
        // The list was read afresh, so it needs the same conversion that ReadGeometry gave its own
        // copy; without it, top minus bottom could come out negative.
        MeasureFromLowerEdge(area, info.paperLength);
        width = Clamp(static_cast<int64_t>(area[2]) - area[3]);
        length = Clamp(static_cast<int64_t>(area[0]) - area[1]);
        return true;
    }
    // An origin that cannot be read counts as none.
    LONG x = 0;
    LONG y = 0;
    if (IsUserFormOrCustom(paper)) {
        if (!GetSpecifySizeValue(manager, "*CustPrintableOriginX:", x)) x = 0;
        if (!GetSpecifySizeValue(manager, "*CustPrintableOriginY:", y)) y = 0;
    } else if (!GetPrintableOrigin(manager, paper, x, y)) {
        x = 0;
        y = 0;
    }
    // The origin is taken off at both opposite edges: a width of 210000 with an origin of 2116
    // leaves 210000 - 4232 = 205768.
    width = Clamp(static_cast<int64_t>(info.paperWidth) - 2 * static_cast<int64_t>(x));
    length = Clamp(static_cast<int64_t>(info.paperLength) - 2 * static_cast<int64_t>(y));
    // Comes last because it overrides the origins: with no margins the whole sheet counts as
    // printable.
    if (OptionIs(manager, "Margins", "None")) {
        width = info.paperWidth;
        length = info.paperLength;
    }
    return true;
}

// The paper's geometry with its printable size as GetPrintableSize gives it; null only when
// memory runs out.
std::unique_ptr<CPaperInfo> MeasurePrintableSize(IDeviceModelMgr* manager, const std::string& paper, LONG& width,
                                                 LONG& length) {
    std::unique_ptr<CPaperInfo> info(CPaperInfo::Create(manager, paper));
    if (info) {
        // The imageable size is filled in first as the fallback. GetPrintableSize leaves both
        // lengths alone when it fails, which is why its result can be ignored here.
        width = info->imageableWidth;
        length = info->imageableLength;
        GetPrintableSize(manager, *info, width, length);
    }
    return info;
}

bool GetSourcePrintableSize(IDeviceModelMgr* manager, const std::string& paper, LONG& width, LONG& length) {
    const std::unique_ptr<CPaperInfo> info = MeasurePrintableSize(manager, paper, width, length);
    if (!info) {
        return false;
    }
    // With these four options together the origin-based size is dropped. Since the margins were
    // derived from the imageable area, paper minus margins brings back the imageable width and
    // length.
    if (OptionIs(manager, "ImageableAreaSetting", "On") && OptionIs(manager, "SpecifyMargins", "On") &&
        OptionIs(manager, "PDLKind", "ZRN") && OptionIs(manager, "Margins", "Standard")) {
        width = info->paperWidth - info->leftMargin - info->rightMargin;
        length = info->paperLength - info->bottomMargin - info->topMargin;
    }
    // The lengths are filled even for a paper that could not be measured; the result alone tells
    // the caller whether they mean something.
    return info->IsMeasured();
}

// "PosterMode" as a tile count "<a>x<b>".
bool ReadPosterTiles(IDeviceModelMgr* manager, uint16_t& across, uint16_t& down) {
    std::string mode;
    if (!ReadOption(manager, "PosterMode", mode)) {
        return false;
    }
    // "2x3" gives 2 across and 3 down. A mode with no 'x', or with nothing after it, is refused
    // and leaves both counts untouched.
    const size_t x = mode.find('x');
    if (x == std::string::npos || x + 1 >= mode.size()) {
        return false;
    }
    across = static_cast<uint16_t>(StringToLongA(mode.substr(0, x)));
    down = static_cast<uint16_t>(StringToLongA(mode.substr(x + 1)));
    return true;
}

// Recomputes the width or the length when the shift is wider than the margin at the edge it pushes
// from. Does nothing for PostScript, for "NoShift", or when the position cannot be read.
void ApplyMarginShift(IDeviceModelMgr* manager, const CPaperInfo& info, LONG& width, LONG& length) {
    std::string position;
    if (!OptionIs(manager, "MarginShiftAutoFit", "On") || !ReadOption(manager, "MarginShiftPosition", position) ||
        position == "NoShift" || OptionIs(manager, "PDLKind", "PS")) {
        return;
    }
    int side = 0;
    if (FAILED(manager->GetOptionInt("MarginShiftSide1", side))) {
        side = 0;
    }
    // The option counts in steps of 100 micrometres, so 100 means 10000, or 10 mm, and can be
    // compared with the margins directly.
    const int64_t shift = static_cast<int64_t>(side) * 100;
    // A portrait and a landscape position share a branch when they act on the same edge of the
    // sheet. With a length of 297000 and margins of 5000, a shift of 10000 gives 297000 - 5000 -
    // 10000 = 282000, while one of 4000 is absorbed by the margin and changes nothing.
    if (position == "Landscape_Left" || position == "Portrait_Bottom") {
        if (info.bottomMargin < shift) length = Clamp(static_cast<int64_t>(info.paperLength) - info.topMargin - shift);
    } else if (position == "Landscape_Right" || position == "Portrait_Top") {
        if (info.topMargin < shift) length = Clamp(static_cast<int64_t>(info.paperLength) - info.bottomMargin - shift);
    } else if (position == "Portrait_Left" || position == "Landscape_Top") {
        if (info.leftMargin < shift) width = Clamp(static_cast<int64_t>(info.paperWidth) - info.rightMargin - shift);
    } else if (position == "Portrait_Right" || position == "Landscape_Bottom") {
        if (info.rightMargin < shift) width = Clamp(static_cast<int64_t>(info.paperWidth) - info.leftMargin - shift);
    }
}

bool GetTargetPrintableSize(IDeviceModelMgr* manager, const std::string& paper, LONG& width, LONG& length) {
    const std::unique_ptr<CPaperInfo> info = MeasurePrintableSize(manager, paper, width, length);
    if (!info) {
        return false;
    }
    // The shift must come before the tiles: it changes the printable area of one sheet, which the
    // poster then multiplies.
    ApplyMarginShift(manager, *info, width, length);
    uint16_t across = 0;
    uint16_t down = 0;
    if (OptionIs(manager, "PageLayout", "Poster") && ReadPosterTiles(manager, across, down)) {
        // One by two puts the sheets on their side, so the axes swap: 200000 by 287000 becomes
        // 287000 by 400000. Other counts multiply in place, so 2x2 gives 400000 by 574000.
        if (across == 1 && down == 2) {
            const LONG oldWidth = width;
            width = length;
            length = Clamp(2 * static_cast<int64_t>(oldWidth));
        } else {
            width = Clamp(static_cast<int64_t>(width) * across);
            length = Clamp(static_cast<int64_t>(length) * down);
        }
    }
    return info->IsMeasured();
}

// (target × 1000 / source + 5) in single precision, truncated, then tenths dropped.
int ZoomOf(LONG target, LONG source) {
    if (source == 0) {
        return 0;
    }
    // The quotient is in tenths of a percent, and the 5 added makes the later division round to
    // the nearest percent: 287000 over 200000 gives 1435 + 5 = 1440, hence 144.
    const float scaled = static_cast<float>(target) * 1000.0f / static_cast<float>(source) + 5.0f;
    // Converting a float outside int's range is undefined, so such a ratio becomes 0 first. The
    // negated comparisons would turn away a NaN too.
    if (!(scaled < 2147483647.0f) || !(scaled > -2147483648.0f)) {
        return 0;
    }
    return static_cast<int>(scaled) / 10;
}

}  // namespace

CPaperInfo::CPaperInfo(IDeviceModelMgr* owner, const std::string& option) : manager(owner), paper(option) {}

CPaperInfo::~CPaperInfo() = default;

// The placeholder is resolved before construction, so `paper` holds the real option name. The
// caller owns the returned object.
CPaperInfo* CPaperInfo::Create(IDeviceModelMgr* manager, const std::string& paper) {
    CPaperInfo* info = new (std::nothrow) CPaperInfo(manager, ResolvePaper(manager, paper));
    if (info != nullptr) {
        info->measured_ = info->ReadGeometry();
    }
    return info;
}

bool CPaperInfo::ReadGeometry() {
    std::vector<LONG> dimension;
    if (!ReadList(manager, paper, "PaperDimension", 2, dimension)) {
        return false;
    }
    // Set before the area is read because converting the area needs the sheet's length. If the
    // area then cannot be read, these two keep their values while the imageable size and the
    // margins stay 0.
    paperWidth = dimension[0];
    paperLength = dimension[1];
    std::vector<LONG> area;  // top, bottom, right, left
    if (!ReadList(manager, paper, "ImageableArea", 4, area)) {
        return false;
    }
    MeasureFromLowerEdge(area, paperLength);
    const LONG top = area[0];
    const LONG bottom = area[1];
    const LONG right = area[2];
    const LONG left = area[3];
    imageableWidth = Clamp(static_cast<int64_t>(right) - left);
    imageableLength = Clamp(static_cast<int64_t>(top) - bottom);
    leftMargin = left;
    bottomMargin = bottom;
    // The left and bottom edges are already distances from the sheet's edge; the other two are
    // positions and have to be subtracted. A right edge at 205000 on a sheet 210000 wide leaves a
    // margin of 5000.
    rightMargin = Clamp(static_cast<int64_t>(paperWidth) - right);
    topMargin = Clamp(static_cast<int64_t>(paperLength) - top);
    return true;
}

int ComputeFitZoomPercent(IDeviceModelMgr* manager, const std::string& paper, const std::string& outputPaper) {
    LONG sourceWidth = 0;
    LONG sourceLength = 0;
    LONG targetWidth = 0;
    LONG targetLength = 0;
    if (!GetSourcePrintableSize(manager, paper, sourceWidth, sourceLength) ||
        !GetTargetPrintableSize(manager, outputPaper, targetWidth, targetLength)) {
        return 0;
    }
    if (sourceWidth == 0 || sourceLength == 0) {
        return 0;
    }
    const int byWidth = ZoomOf(targetWidth, sourceWidth);
    const int byLength = ZoomOf(targetLength, sourceLength);
    // The smaller zoom keeps both directions inside the target: 141 by width and 144 by length
    // give 141.
    return byWidth < byLength ? byWidth : byLength;
}

}  // namespace Kwpf
