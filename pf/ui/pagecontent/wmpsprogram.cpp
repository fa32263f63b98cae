// The PostScript watermark program.
#include "pagecontent/wmpsprogram.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/devicemodelmgr.h"
#include "model/settingrules.h"
#include "watermark/wminfo.h"

namespace Kwpf {

namespace {

// PostScript accepts this pair as one line end; the program text here uses it throughout.
constexpr char kEol[] = "\r\n";
constexpr char kProcedureName[] = "DrawWatermark";

// snprintf returns the length it wanted to write, not what fitted, so the result is capped at 255
// characters; longer text is cut. A zero or negative length gives an empty string.
template <class... Args>
std::string Format(const char* pattern, Args... args) {
    char buffer[256];
    const int length = std::snprintf(buffer, sizeof buffer, pattern, args...);
    return length <= 0 ? std::string() : std::string(buffer, std::min<size_t>(length, sizeof buffer - 1));
}

// The condition terms of a page.
struct Terms {
    // The settings are compared once, so the conditions of one fragment work on the same values.
    // `rep` and `off` are separate comparisons: neither is the negation of the other, and both can
    // be false. Likewise a MultipleUp value outside the listed ones leaves `none`, `n4` and `n2`
    // all false, a case MakeNupTranslate handles as `other`.
    explicit Terms(const WatermarkPageContext& c)
        : none(IsSettingEqual(c, "MultipleUp", "None")),
          n4(IsSettingEqual(c, "MultipleUp", "4Up") || IsSettingEqual(c, "MultipleUp", "9Up") ||
             IsSettingEqual(c, "MultipleUp", "16Up")),
          n2(IsSettingEqual(c, "MultipleUp", "2Up") || IsSettingEqual(c, "MultipleUp", "6Up")),
          bg(IsSettingEqual(c, "WatermarkOptions", "Background")),
          rep(IsSettingEqual(c, "wmRepeatOnWholePage", "On")),
          off(IsSettingEqual(c, "wmRepeatOnWholePage", "Off")),
          mix(IsSettingEqual(c, "EnableMixSizePrint", "True")),
          fpo(IsSettingEqual(c, "WatermarkFirstPageOnly", "On")),
          l(c.landscape),
          n(c.pagesPerSheet),
          p(c.pageIndex) {}
    // Gate for the cell translation, rotation and device scale: pages must be placed several-up,
    // and the watermark must either repeat on the sheet or lie in the foreground.
    bool G() const { return !none && (rep || !bg); }
    // The page calls the procedure the first page defined: exactly when that definition is made.
    bool CallsProcedure() const { return !mix && off; }

    // `p` counts from 0, so `p != 0` means any page after the first.
    bool none, n4, n2, bg, rep, off, mix, fpo, l;
    uint16_t n, p;
};

// Points per device dot: 600 dots per inch give 72 / 600 = 0.12.
float DeviceScale(const WatermarkPageContext& context) {
    return 72.0f / static_cast<float>(static_cast<uint32_t>(context.resolution));
}

// When this returns false, `desc` holds nothing usable and the caller must write no text at all.
bool LoadDesc(const WatermarkPageContext& context, WatermarkDesc& desc) {
    if (!context.settings) return false;
    CWatermarkInfo info(context.settings);
    return info.GetDesc(desc);
}

// A timestamp is drawn as text, so it shares the procedure and the text body with plain text
// watermarks.
bool IsTextDesc(const WatermarkDesc& desc) { return desc.type == WM_TYPE_TEXT || desc.type == WM_TYPE_TIMESTAMP; }

// Paper and area are in microns. Without a generator the drawing is empty, yet callers still write
// their surrounding gsave and grestore.
std::string Generate(const WatermarkPageContext& context, const int32_t paper[2], const int32_t area[4]) {
    if (!context.generator) return std::string();
    return context.generator->Generate(context.settings, paper, area, context.printer, context.devmode);
}

// Measures with the document's paper, not the output paper; only a watermark repeated on a scaled
// sheet is drawn for the latter.
std::string GenerateDocumentPaper(const WatermarkPageContext& context) {
    int32_t paper[2], area[4];
    GetPaperSizeMicrons(context, paper);
    GetImageableAreaMicrons(context, area);
    return Generate(context, paper, area);
}

// A feature that is read and holds a value other than `keyword`. A device without the feature
// neither turns nor mirrors its watermarks.
bool IsReadAndNot(const WatermarkPageContext& context, const char* feature, const char* keyword) {
    // The settings are asked first and the devmode second. If neither yields a non-empty value the
    // answer is false, which a plain "not equal to keyword" test could not tell apart from a real
    // other value.
    std::string value;
    if (!context.settings) return false;
    if (FAILED(context.settings->GetOptionString(feature, value))) {
        PCSTR option = nullptr;
        if (FAILED(context.settings->GetOptionFromDevmode(context.devmode, ContextDevmodeSize(context), feature,
                                                          &option)) ||
            !option || !*option) {
            return false;
        }
        value = option;
    }
    return value != keyword;
}

// A type that is neither text nor bitmap adds nothing, leaving an empty gsave and grestore pair.
void AppendBody(const WatermarkPageContext& context, const WatermarkDesc& desc, std::string& text) {
    if (IsTextDesc(desc)) {
        AppendTextWatermarkBody(context, text);
    } else if (desc.type == WM_TYPE_BITMAP) {
        AppendBitmapWatermarkBody(context, text);
    }
}

}  // namespace

// These conditions must stay in step with Terms::CallsProcedure and its callers: a page that calls
// a name nobody defined stops with a PostScript error. Only page 0 defines it, and only for text,
// since bitmaps are drawn in full on each page.
void BuildWatermarkProcedure(const WatermarkPageContext& context, std::string& text) {
    const Terms t(context);
    if (!HasWatermarkName(context.settings) || t.p != 0) return;
    WatermarkDesc desc;
    if (!LoadDesc(context, desc) || t.mix || !IsTextDesc(desc) || !t.off) return;
    text += kEol;
    // The procedure goes into global memory so that a page-level restore does not discard it.
    // `currentglobal` leaves the former allocation mode on the stack, and the closing `setglobal`
    // takes it back from there.
    text += std::string("currentglobal true setglobal globaldict /") + kProcedureName + " {" + kEol;
    text += std::string("gsave") + kEol;
    text += GenerateDocumentPaper(context);
    text += "grestore} put setglobal\r\n";
}

// A background repeated over the whole sheet is drawn once per sheet, by its first page: with 4
// pages a sheet that is pages 0, 4 and 8. The zero test must come first, as it guards the
// remainder.
void BuildBackgroundWatermark(const WatermarkPageContext& context, std::string& text) {
    const Terms t(context);
    if (!HasWatermarkName(context.settings) || !t.bg) return;
    if (t.fpo && t.p != 0) return;
    if (t.rep && (t.n == 0 || t.p % t.n != 0)) return;
    if (IsOutputPaperChanged(context)) {
        AppendScaledSheetWatermark(context, text);
    } else {
        AppendPageWatermark(context, text);
    }
}

// With first page only, a repeated watermark counts the first sheet as the first page: at 4 pages
// a sheet, pages 0 to 3 draw and page 4 does not. With repetition off, or one page a sheet, just
// page 0 draws. Unlike the background there is no once-per-sheet test.
void BuildForegroundWatermark(const WatermarkPageContext& context, std::string& text) {
    const Terms t(context);
    if (!HasWatermarkName(context.settings) || t.bg) return;
    if (t.fpo && t.p != 0) {
        if (t.rep && t.n != 1 && t.p >= t.n) return;
        if (t.n == 1 || (t.off && t.n != 1)) return;
    }
    if (IsOutputPaperChanged(context)) {
        AppendScaledSheetWatermark(context, text);
    } else if (t.n == 1 && !t.mix && t.none) {
        // The single page watermark is for plain one-page sheets only; a layout counted as one
        // page a sheet that still places pages (a booklet) takes the page watermark, in the
        // page's own space, or its pages would print without one.
        AppendSinglePageWatermark(context, text);
    } else {
        AppendPageWatermark(context, text);
    }
}

// Moves the origin back by the left and top margins in dots, so that the point (left, top) falls
// on the old origin. It applies to one-up pages, to a several-up background with repetition off,
// and to mixed sizes where repetition is not off.
std::string MakeOriginShift(const WatermarkPageContext& context) {
    const Terms t(context);
    if (!(t.none || (!t.none && t.off && t.bg) || (!t.none && !t.off && t.mix))) return std::string();
    int32_t a[4];
    GetImageableAreaDots(context, a);
    return Format("-%d -%d %s", a[0], a[1], "translate") + kEol;
}

// A watermark repeated on the sheet reaches beyond its own cell, so the cell's clip has to be
// dropped first.
std::string MakeInitClip(const WatermarkPageContext& context) {
    const Terms t(context);
    return !t.none && t.rep ? std::string("initclip") + kEol : std::string();
}

// Returns to the default space, in points from the sheet's corner. MakeNupTranslate and
// MakeNupRotate rely on this when the watermark covers the sheet, so it has to stand before them.
std::string MakeInitMatrix(const WatermarkPageContext& context) {
    const Terms t(context);
    return !t.none && t.rep ? std::string("initmatrix") + kEol : std::string();
}

// Moves the origin to the top edge, from which the flipped device scale then runs downwards. The
// cases exclude those of MakeNupRotate, so a page gets a translation or a turn, not both. For 2Up
// and 6Up, landscape with repetition or portrait without it translates, and the other two
// combinations turn.
std::string MakeNupTranslate(const WatermarkPageContext& context) {
    const Terms t(context);
    if (!t.G()) return std::string();
    const bool other = !t.n4 && !t.n2;
    if (!((t.n4 && !t.l) || (t.n2 && !t.l && !t.rep) || (t.n2 && t.l && t.rep && !t.mix) || (other && !(t.mix && t.l)))) {
        return std::string();
    }
    int32_t v;
    if (t.rep && t.n2) {
        v = t.l ? context.paperLength : context.paperWidth;
    } else {
        v = t.l ? context.paperWidth : context.paperLength;
    }
    // Tenths of a millimetre to whole points: an A4 length of 2970 is 297 mm, 841.9 points,
    // rounded to 842.
    const int32_t points = static_cast<int32_t>(static_cast<double>(v) / 10 / static_cast<double>(25.4f) * 72 + 0.5);
    return Format("0 %d %s ", points, "translate") + kEol;
}

// After the turn x runs up the sheet and, once MakeDeviceScale flips y, y runs to the right. The
// origin is then already in the proper corner and needs no translation.
std::string MakeNupRotate(const WatermarkPageContext& context) {
    const Terms t(context);
    if (!t.G()) return std::string();
    if (!((t.n4 && t.l) || (t.n2 && !t.l && t.rep) || (t.n2 && t.l && !t.rep))) return std::string();
    return Format("90 %s ", "rotate") + kEol;
}

// Switches from points to device dots and makes y grow downwards; at 600 dots per inch the line is
// "0.12 -0.12 scale". What follows, clip and image transforms included, is measured in dots.
std::string MakeDeviceScale(const WatermarkPageContext& context) {
    const Terms t(context);
    if (!t.G()) return std::string();
    const float s = DeviceScale(context);
    return Format("%.2f -%.2f %s", s, s, "scale") + kEol;
}

// The area is left, top, right, bottom, while rectclip wants a width and height: 100, 100, 4860,
// 6916 becomes "100 100 4760 6816 rectclip".
std::string MakeImageableClip(const WatermarkPageContext& context) {
    const Terms t(context);
    if (!(t.rep || t.none)) return std::string();
    int32_t a[4];
    GetImageableAreaDots(context, a);
    return Format("%d %d %d %d rectclip", a[0], a[1], a[2] - a[0], a[3] - a[1]) + kEol;
}

// The values Portrait and Landscape turn only pages of that orientation; other values except Off
// turn both. The half turn alone would throw the drawing off the page, so the origin first moves
// to the opposite corner: on 4960 by 7016 dots, point (100, 100) lands on (4860, 6916).
std::string MakeImageRotation(const WatermarkPageContext& context) {
    const Terms t(context);
    if (t.mix || !IsReadAndNot(context, "ImageRotation", "Off")) return std::string();
    if (t.bg && (t.n == 1 || !t.rep)) return std::string();
    if (t.l && IsSettingEqual(context, "ImageRotation", "Portrait")) return std::string();
    if (!t.l && IsSettingEqual(context, "ImageRotation", "Landscape")) return std::string();
    int32_t size[2];
    GetPaperSizeDots(context, size);
    return Format("%d %d %s", size[0], size[1], "translate") + kEol + "180 rotate" + kEol;
}

// Portrait pages mirror across the width, landscape pages across the height. The translation by
// the same side brings the negated axis back onto the page: x becomes width minus x.
std::string MakeMirroring(const WatermarkPageContext& context) {
    const Terms t(context);
    if (t.mix || !IsReadAndNot(context, "MirroringImage", "False") || t.bg) return std::string();
    int32_t size[2];
    GetPaperSizeDots(context, size);
    if (t.l) return Format("0 %d %s", size[1], "translate") + kEol + Format("1 -1 %s", "scale") + kEol;
    return Format("%d 0 %s", size[0], "translate") + kEol + Format("-1 1 %s", "scale") + kEol;
}

// Each operator works in the space left by the ones before it, so the order is part of the result:
// the translation is in points and must precede the scale, the clip and image transforms are in
// dots and must follow it.
std::string MakePageTransforms(const WatermarkPageContext& context) {
    return MakeOriginShift(context) + MakeInitClip(context) + MakeInitMatrix(context) + MakeNupTranslate(context) +
           MakeNupRotate(context) + MakeDeviceScale(context) + MakeImageableClip(context) + MakeImageTransforms(context);
}

std::string MakeImageTransforms(const WatermarkPageContext& context) {
    return MakeImageRotation(context) + MakeMirroring(context);
}

// The checks come before gsave so that an early return cannot leave it unmatched. The pair keeps
// clip and matrix changes away from the page's own marks.
void AppendPageWatermark(const WatermarkPageContext& context, std::string& text) {
    WatermarkDesc desc;
    if (!HasWatermarkName(context.settings) || !LoadDesc(context, desc)) return;
    text += std::string("gsave") + kEol;
    text += MakePageTransforms(context);
    AppendBody(context, desc, text);
    text += std::string("grestore") + kEol;
}

// Resets clip and matrix itself and then places the page in absolute terms, instead of building on
// the page's current space as AppendPageWatermark does for one-up pages.
void AppendSinglePageWatermark(const WatermarkPageContext& context, std::string& text) {
    const Terms t(context);
    WatermarkDesc desc;
    if (!HasWatermarkName(context.settings) || !LoadDesc(context, desc) || !t.none || t.bg) return;
    text += std::string("gsave") + kEol + "initclip" + kEol + "initmatrix" + kEol;
    // Landscape turns about the origin; portrait climbs to the top edge. Either way the flipped
    // scale below ends with the drawing on the sheet.
    if (t.l) {
        text += "90 rotate";
    } else {
        int32_t paper[2];
        GetPaperSizeMicrons(context, paper);
        // Microns to whole points: 297000 gives 842.
        const int32_t h = static_cast<int32_t>(static_cast<double>(paper[1]) * 72 / 25.4 / 1000 + 0.5);
        text += Format("0 %d %s", h, "translate");
    }
    text += kEol;
    const float s = DeviceScale(context);
    text += Format("%.2f -%.2f %s", s, s, "scale") + kEol;
    int32_t a[4];
    GetImageableAreaDots(context, a);
    text += Format("%d %d %d %d rectclip", a[0], a[1], a[2] - a[0], a[3] - a[1]) + kEol;
    text += MakeImageTransforms(context);
    AppendBody(context, desc, text);
    text += std::string("grestore") + kEol;
}

// Draws in a page space that is itself scaled by the output percentage, so output dots are divided
// by `k` to become page units.
void AppendScaledSheetWatermark(const WatermarkPageContext& context, std::string& text) {
    const Terms t(context);
    WatermarkDesc desc;
    if (!LoadDesc(context, desc)) return;
    const int percent = GetOutputScalePercent(context);
    // Without a scale the sheet's geometry has no size on the page: this page gets no watermark.
    if (percent <= 0) return;
    const double k = percent / 100.0;
    int32_t b[4], i[4];
    GetOutputImageableAreaDots(context, b);
    GetImageableAreaDots(context, i);
    text += std::string("gsave") + kEol;
    // Centres the output area on the document's area. At 50 percent, an output width of 4000 dots
    // spans 8000 units; against a document width of 7000 it starts at -500 and overhangs by 500 on
    // both sides.
    const int32_t x0 = -std::abs(static_cast<int32_t>((b[2] - b[0]) * 0.5 / k - (i[2] - i[0]) * 0.5 + 0.5));
    const int32_t y0 = -std::abs(static_cast<int32_t>((b[3] - b[1]) * 0.5 / k - (i[3] - i[1]) * 0.5 + 0.5));
    const int32_t cw = static_cast<int32_t>((b[2] - b[0]) / k + 0.5);
    const int32_t ch = static_cast<int32_t>((b[3] - b[1]) / k + 0.5);
    text += Format("%d %d %d %d rectclip", x0, y0, cw, ch) + kEol;
    if (!t.rep) {
        text += Format("%d %d %s", -b[0], -b[1], "translate") + kEol;
        text += t.l ? Format("%d %d %s ", 0, 0, "translate") : Format("%d 0 %s ", 0, "translate");
    } else {
        // Chosen so that the output area's left edge meets the clip's: with x0 = -500, a left
        // margin of 100 and k = 0.5 this is -700, and the later scale by 2 takes 100 to 200 - 700
        // = -500.
        text += Format("%.0f %.0f %s", x0 - b[0] / k, y0 - b[1] / k, "translate");
    }
    text += kEol;
    if (!t.rep) {
        // The procedure exists only where the first page defined it; elsewhere the page carries
        // the whole drawing.
        if (IsTextDesc(desc) && t.CallsProcedure()) {
            text += std::string(kProcedureName) + kEol;
        } else {
            text += GenerateDocumentPaper(context);
        }
    } else {
        // Cancels the page's scaling, so the repeated watermark is generated at the output paper's
        // real size.
        text += Format("%.2f %.2f %s", 1 / k, 1 / k, "scale") + kEol;
        int32_t paper[2], area[4];
        GetOutputPaperSizeMicrons(context, paper);
        GetOutputImageableAreaMicrons(context, area);
        text += Generate(context, paper, area);
    }
    // The leading line end keeps grestore apart from the drawing, whatever its last character is.
    text += std::string(kEol) + "grestore" + kEol;
}

// The line starting with %% is a PostScript comment and draws nothing; the drawing itself follows
// it inline.
void AppendTextWatermarkBody(const WatermarkPageContext& context, std::string& text) {
    const Terms t(context);
    if (t.CallsProcedure()) {
        text += std::string(kProcedureName) + kEol;
        return;
    }
    text += std::string("%%") + kProcedureName + kEol;
    text += GenerateDocumentPaper(context);
    text += kEol;
}

// No procedure is defined for bitmaps, so the full drawing is repeated on each page that shows
// one.
void AppendBitmapWatermarkBody(const WatermarkPageContext& context, std::string& text) {
    text += GenerateDocumentPaper(context);
    text += kEol;
}

}  // namespace Kwpf
