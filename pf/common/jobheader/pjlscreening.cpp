/*
 * Chooses the screening, colour-processing and raster values of a job by matching its settings
 * against rule tables built at compile time. An item turns each setting into a bit, collects the
 * bits in a query, picks the table of the imager type and hands both to a Select method, which
 * writes the first row whose masks all accept the query. Row order is therefore priority, and the
 * order of the masks in a row must equal the order of the fields in the Select method. A setting
 * that gives no bit matches no row, so nothing is written for it. Barcode mode bypasses the tables
 * with fixed values, and the simpler items at the end translate single settings directly.
 */
#include "jobheader/pjlscreening.h"

#include <array>
#include <cstdio>
#include <iterator>

#include "model/devicemodelmgr.h"

namespace Kwpf {

namespace {

// ---- Bits of the options ----------------------------------------------------------------

struct OptionBit {
    // The option's text as the device model returns it; compared exactly, including case.
    const char* option;
    // The value returned for the option. CPJLItem_IDFT stores plain level numbers here instead of
    // mask bits.
    WORD bit;
};

template <size_t N>
WORD FindBit(const OptionBit (&bits)[N], const std::string& option) {
    // Option names are compared in table order. The final 0 for an unlisted option matters in
    // Matches: 0 ANDed with any mask is 0, so such a field rejects every row, even one that asks
    // QB_ANY.
    for (const OptionBit& entry : bits) {
        if (option == entry.option) {
            return entry.bit;
        }
    }
    return 0;
}

// The six dual colours share one bit because the tables do not tell them apart.
constexpr OptionBit kColorBits[] = {
    {"Auto", QB_COLOR_AUTO},          {"Gray", QB_COLOR_GRAY},          {"DualColorRed", QB_COLOR_DUAL},
    {"DualColorGreen", QB_COLOR_DUAL}, {"DualColorBlue", QB_COLOR_DUAL}, {"DualColorCyan", QB_COLOR_DUAL},
    {"DualColorMagenta", QB_COLOR_DUAL}, {"DualColorYellow", QB_COLOR_DUAL},
};
constexpr OptionBit kQualityBits[] = {
    {"Standard", QB_QUALITY_STANDARD}, {"HighQuality", QB_QUALITY_HIGH},
    {"HighResolution", QB_QUALITY_HIGHRES}, {"HalfSpeed", QB_QUALITY_HALFSPEED},
};
constexpr OptionBit kTypeBits[] = {
    {"Standard", QB_TYPE_STANDARD}, {"Photo", QB_TYPE_PHOTO}, {"Presentation", QB_TYPE_PRESENTATION},
    {"Web", QB_TYPE_WEB},           {"CAD", QB_TYPE_CAD},     {"POP", QB_TYPE_POP},
    {"Off", QB_TYPE_OFF},
};
constexpr OptionBit kScreenBits[] = {
    {"Auto", QB_SCREEN_AUTO}, {"Fineness", QB_SCREEN_FINENESS}, {"Standard", QB_SCREEN_STANDARD},
    {"Gradation", QB_SCREEN_GRADATION},
};
// An unreadable or unlisted value is neither on nor off but 0, which matches no row.
constexpr OptionBit kOnOffBits[] = {{"On", QB_ON}, {"Off", QB_OFF}};
// The adjustment modes; "Recommended" counts only where it is the PCL kind's own mode setting.
constexpr OptionBit kExpertModeBits[] = {
    {"ICMAdjustment", QB_MODE_ICM}, {"CMSAdjustment", QB_MODE_CMS},
    {"ComplementaryColorConversion", QB_MODE_COMPLEMENTARY},
};

template <size_t N>
WORD SettingBit(CPJLItem& item, const char* feature, const OptionBit (&bits)[N]) {
    // An unavailable setting and an unlisted option both end as 0, so callers cannot tell them
    // apart. Where the difference matters, as for the colour in the screen query, the setting is
    // read directly.
    std::string value;
    return item.GetSettingOrDefault(feature, value) ? FindBit(bits, value) : 0;
}

// The mode field: the PCL kind's adjustment mode, or the ZRN kind's graphics mode ("General",
// or the adjustment mode of an "Expert").
WORD ModeBit(CPJLItem& item) {
    std::string value;
    if (item.GetPdlKind() == PDL_KIND_PCL) {
        if (!item.GetSettingOrDefault("ImageAdjustmentMode", value)) {
            return 0;
        }
        // "Recommended" is tested here and kept out of kExpertModeBits, so that a ZRN job set to
        // "Expert" with "Recommended" gets 0 and not the recommended bit.
        return value == "Recommended" ? QB_MODE_RECOMMENDED : FindBit(kExpertModeBits, value);
    }
    if (item.GetPdlKind() == PDL_KIND_ZRN && item.GetSettingOrDefault("GraphicsMode", value)) {
        // The ZRN kind's "General" shares the bit of the PCL kind's "Recommended", which lets both
        // kinds use the same table rows.
        if (value == "General") {
            return QB_MODE_RECOMMENDED;
        }
        if (value == "Expert" && item.GetSettingOrDefault("ImageAdjustmentMode", value)) {
            return FindBit(kExpertModeBits, value);
        }
    }
    // Reached by other kinds and by unreadable or unlisted modes; no table row accepts the result.
    return 0;
}

// ---- Screen tables ------------------------------------------------------------------------

struct Screens {
    // The values for TSCR, GSCR and ISCR in that order; 0 leaves its attribute out of the header.
    uint32_t t, g, i;
};
// Shorthand for the common case in which the three attributes share one number.
constexpr Screens Same(uint32_t v) { return {v, v, v}; }

// The values of one imager type's screen table, by rule.
struct ScreenValues {
    // The value sets below are filled by position, so the order of these members must not change
    // without them. The labels name the rules of AddGeneral (G) and BuildScreens (A) that use each
    // member.
    Screens standard;      // G1; A1, A3, A4
    Screens presentation;  // A2
    Screens fine;          // G2; A5, A6
    Screens gradation;     // G3; A7
    Screens guarantee;     // G4; A8
    Screens highRes;       // G5; A9, A10
    Screens highResFine;   // G6; A11, A12
};

// The qualities that share the ordinary screen rules; high resolution has its own rows throughout.
constexpr WORD kQ3 = QB_QUALITY_STANDARD | QB_QUALITY_HIGH | QB_QUALITY_HALFSPEED;
constexpr WORD kSixTypes = QB_TYPE_STANDARD | QB_TYPE_PHOTO | QB_TYPE_PRESENTATION | QB_TYPE_WEB | QB_TYPE_CAD |
                           QB_TYPE_POP;
// CAD is taken out because it has rows of its own, in which the automatic screen is treated as
// fineness.
constexpr WORD kFiveTypes = kSixTypes & ~QB_TYPE_CAD;

// The size of the largest table, that of the ZERO imager; the others leave their last row unused
// and rely on count.
constexpr size_t kMaxScreenRows = 43;
struct ScreenRows {
    // Filled from the front; entries from count onward are zero and are not handed to the
    // selection.
    std::array<ScreenEntry, kMaxScreenRows> rows{};
    // The number of rows in use, and the index the next Add writes to.
    size_t count = 0;
    // Appends one rule. The masks follow the field order of SelectScreenEntry. The tables are
    // constant expressions, so adding a row beyond kMaxScreenRows stops the build instead of
    // writing past the array.
    constexpr void Add(WORD mode, WORD color, WORD quality, WORD type, WORD screen, WORD guarantee, WORD halftone,
                       Screens v) {
        rows[count++] = ScreenEntry{{mode, color, quality, type, screen, guarantee, halftone}, v.t, v.g, v.i};
    }
    // G1 to G6; the ZERO imager's gray block also asks halftone print for G1 to G3 and has one
    // more rule after G4 for halftone print off.
    constexpr void AddGeneral(WORD mode, WORD color, const ScreenValues& v, bool zeroGray) {
        // QB_ANY accepts either recognised halftone state, but still not a halftone field of 0.
        const WORD halftone = zeroGray ? QB_ON : QB_ANY;
        Add(mode, color, kQ3, QB_ANY, QB_SCREEN_AUTO | QB_SCREEN_STANDARD, QB_OFF, halftone, v.standard);
        Add(mode, color, kQ3, QB_ANY, QB_SCREEN_FINENESS, QB_OFF, halftone, v.fine);
        Add(mode, color, kQ3, QB_ANY, QB_SCREEN_GRADATION, QB_OFF, halftone, v.gradation);
        // Guarantee print has a row for standard quality only, and there the chosen screen no
        // longer matters.
        Add(mode, color, QB_QUALITY_STANDARD, QB_ANY, QB_ANY, QB_ON, QB_ANY, v.guarantee);
        // The first three rules ask for halftone print on, so gray with halftone off needs this
        // row: ZERO then writes 1 for the three screens.
        if (zeroGray) {
            Add(mode, color, QB_QUALITY_STANDARD, QB_ANY, QB_ANY, QB_OFF, QB_OFF, Same(1));
        }
        // High resolution accepts either guarantee state. The automatic, standard and gradation
        // screens share one value; only fineness differs.
        Add(mode, color, QB_QUALITY_HIGHRES, QB_ANY, QB_SCREEN_AUTO | QB_SCREEN_STANDARD | QB_SCREEN_GRADATION, QB_ANY,
            QB_ANY, v.highRes);
        Add(mode, color, QB_QUALITY_HIGHRES, QB_ANY, QB_SCREEN_FINENESS, QB_ANY, QB_ANY, v.highResFine);
    }
};

// Builds a full table: one gray block, twelve rows for automatic colour in the recommended mode,
// and four general blocks for the other modes and the dual colours. The `zero` flag reaches the
// gray block alone.
constexpr ScreenRows BuildScreens(const ScreenValues& v, bool zero) {
    ScreenRows t;
    const WORD rec = QB_MODE_RECOMMENDED;
    const WORD autoColor = QB_COLOR_AUTO;
    t.AddGeneral(rec, QB_COLOR_GRAY, v, zero);
    // Colour Auto: by image type.
    t.Add(rec, autoColor, kQ3, QB_TYPE_STANDARD | QB_TYPE_PHOTO, QB_SCREEN_AUTO, QB_OFF, QB_ANY, v.standard);  // A1
    // Presentation has its own row because one value set, kCorinV2Values, gives it three different
    // numbers; in the other two it equals the standard value.
    t.Add(rec, autoColor, kQ3, QB_TYPE_PRESENTATION, QB_SCREEN_AUTO, QB_OFF, QB_ANY, v.presentation);        // A2
    t.Add(rec, autoColor, kQ3, QB_TYPE_WEB | QB_TYPE_POP, QB_SCREEN_AUTO, QB_OFF, QB_ANY, v.standard);         // A3
    // An explicit standard screen covers all six types, CAD included, unlike the automatic screen.
    t.Add(rec, autoColor, kQ3, kSixTypes, QB_SCREEN_STANDARD, QB_OFF, QB_ANY, v.standard);                     // A4
    t.Add(rec, autoColor, kQ3, kFiveTypes, QB_SCREEN_FINENESS, QB_OFF, QB_ANY, v.fine);                        // A5
    // For CAD the automatic screen means fineness. With the Corin values, CAD on automatic gives 3
    // where Photo on automatic gives 5.
    t.Add(rec, autoColor, kQ3, QB_TYPE_CAD, QB_SCREEN_AUTO | QB_SCREEN_FINENESS, QB_OFF, QB_ANY, v.fine);      // A6
    t.Add(rec, autoColor, kQ3, kSixTypes, QB_SCREEN_GRADATION, QB_OFF, QB_ANY, v.gradation);                   // A7
    t.Add(rec, autoColor, QB_QUALITY_STANDARD, kSixTypes, QB_ANY, QB_ON, QB_ANY, v.guarantee);                 // A8
    t.Add(rec, autoColor, QB_QUALITY_HIGHRES, kFiveTypes, QB_SCREEN_AUTO | QB_SCREEN_STANDARD | QB_SCREEN_GRADATION,
          QB_ANY, QB_ANY, v.highRes);                                                                           // A9
    // The automatic screen is missing here on purpose: for CAD it belongs to the fineness row,
    // A12.
    t.Add(rec, autoColor, QB_QUALITY_HIGHRES, QB_TYPE_CAD, QB_SCREEN_STANDARD | QB_SCREEN_GRADATION, QB_ANY, QB_ANY,
          v.highRes);                                                                                           // A10
    t.Add(rec, autoColor, QB_QUALITY_HIGHRES, kFiveTypes, QB_SCREEN_FINENESS, QB_ANY, QB_ANY, v.highResFine);  // A11
    t.Add(rec, autoColor, QB_QUALITY_HIGHRES, QB_TYPE_CAD, QB_SCREEN_AUTO | QB_SCREEN_FINENESS, QB_ANY, QB_ANY,
          v.highResFine);                                                                                       // A12
    // The three explicit adjustment modes do not depend on image type, so the general rules
    // suffice. They repeat for each mode with the same values.
    t.AddGeneral(QB_MODE_ICM, autoColor, v, false);
    t.AddGeneral(QB_MODE_CMS, autoColor, v, false);
    t.AddGeneral(QB_MODE_COMPLEMENTARY, autoColor, v, false);
    // Dual colour accepts any mode, yet the mode must still have been recognised, since a mode of
    // 0 fails the mask.
    t.AddGeneral(QB_ANY, QB_COLOR_DUAL, v, false);
    return t;
}

// In member order: standard 5, presentation 5, fineness 3, gradation 6, guarantee 1, high
// resolution 2, high-resolution fineness 11.
constexpr ScreenValues kCorinValues = {Same(5), Same(5), Same(3), Same(6), Same(1), Same(2), Same(11)};
// Standard and fineness are both 4 here, so choosing the fineness screen changes nothing until
// high resolution is used.
constexpr ScreenValues kOrqLaserValues = {Same(4), Same(4), Same(4), Same(6), Same(1), Same(2), Same(11)};
// Only the presentation set differs from kCorinValues: TSCR 3, GSCR 6 and ISCR 5.
constexpr ScreenValues kCorinV2Values = {Same(5), {3, 6, 5}, Same(3), Same(6), Same(1), Same(2), Same(11)};

constexpr ScreenRows kCorinScreens = BuildScreens(kCorinValues, false);
constexpr ScreenRows kOrqLaserScreens = BuildScreens(kOrqLaserValues, false);
constexpr ScreenRows kCorinV2Screens = BuildScreens(kCorinV2Values, false);
// ZERO takes the CorinV2 numbers; what sets it apart is the halftone handling of its gray block.
constexpr ScreenRows kZeroScreens = BuildScreens(kCorinV2Values, true);
// Gray block 6, automatic colour 12 and four blocks of 6 make 42 rows; the extra halftone row of
// ZERO makes 43. Adding or removing a rule means changing these counts.
static_assert(kCorinScreens.count == 42 && kZeroScreens.count == 43);

// Accepts gray in the recommended mode only. Ordinary quality with the automatic or standard
// screen has no row, so no screen attributes are written for it.
constexpr ScreenEntry kMonoScreens[] = {
    {{QB_MODE_RECOMMENDED, QB_COLOR_GRAY, kQ3, QB_ANY, QB_SCREEN_FINENESS, QB_ANY, QB_ANY}, 2, 2, 2},
    {{QB_MODE_RECOMMENDED, QB_COLOR_GRAY, kQ3, QB_ANY, QB_SCREEN_GRADATION, QB_ANY, QB_ANY}, 1, 1, 1},
    {{QB_MODE_RECOMMENDED, QB_COLOR_GRAY, QB_QUALITY_HIGHRES, QB_ANY,
      QB_SCREEN_AUTO | QB_SCREEN_STANDARD | QB_SCREEN_GRADATION, QB_ANY, QB_ANY},
     2, 2, 2},
    {{QB_MODE_RECOMMENDED, QB_COLOR_GRAY, QB_QUALITY_HIGHRES, QB_ANY, QB_SCREEN_FINENESS, QB_ANY, QB_ANY}, 11, 11, 11},
};

// ---- Colour-processing tables -------------------------------------------------------------

struct Processing {
    // In the order TCPR, GCPR, ICPR, TUCR, GUCR, IUCR, as BuildProcessing spreads them into a row.
    uint32_t v[6];
};
constexpr Processing Six(uint32_t v) { return {{v, v, v, v, v, v}}; }
// The last three values are 0, which WriteNumberAttr skips: such a row writes TCPR, GCPR and ICPR
// but none of the UCR attributes.
constexpr Processing Three(uint32_t t, uint32_t g, uint32_t i) { return {{t, g, i, 0, 0, 0}}; }

// Leaves out half speed, which therefore has rows only in the recommended mode.
constexpr WORD kQ2 = QB_QUALITY_STANDARD | QB_QUALITY_HIGH;
// The byType values and the guaranteed values are indexed in parallel with this list, so all three
// must be reordered together.
constexpr WORD kTypeOrder[6] = {QB_TYPE_STANDARD, QB_TYPE_PRESENTATION, QB_TYPE_PHOTO,
                                QB_TYPE_WEB,      QB_TYPE_POP,          QB_TYPE_CAD};

// The values that differ between the standard and the ZERO table.
struct ProcessingValues {
    Processing byType[6];  // rows 1 to 6, in the order of kTypeOrder
    // Also used for the CMS mode, whose rows are numbered from 22.
    Processing icm;        // rows 19 and 22
    Processing complementary;  // rows 25 and 28
};

// Builds thirty rows: 18 for the recommended mode by image type, 6 for ICM and CMS, and 6 for
// complementary and dual colour. Only the rows with guarantee print off below high resolution take
// their values from the argument.
constexpr std::array<ColorProcessingEntry, kColorProcessingRows> BuildProcessing(const ProcessingValues& v) {
    std::array<ColorProcessingEntry, kColorProcessingRows> rows{};
    size_t n = 0;
    // Appends at n, so the order of the calls below is the order in which rows are tried.
    auto add = [&](WORD mode, WORD color, WORD quality, WORD type, WORD guarantee, const Processing& p) {
        rows[n++] = ColorProcessingEntry{{mode, color, quality, type, guarantee}, p.v[0], p.v[1], p.v[2],
                                         p.v[3], p.v[4], p.v[5]};
    };
    // The guarantee-print and high-resolution values, the same in both tables.
    const Processing guaranteed[6] = {Three(3, 3, 4), Three(5, 5, 6), Three(1, 1, 1),
                                      Three(2, 2, 2), Three(11, 11, 11), Three(13, 13, 13)};
    const WORD rec = QB_MODE_RECOMMENDED;
    for (size_t i = 0; i < 6; ++i) {
        add(rec, QB_COLOR_AUTO, kQ3, kTypeOrder[i], QB_OFF, v.byType[i]);
    }
    // Rows 7 to 12: guarantee print, which exists for standard quality only.
    for (size_t i = 0; i < 6; ++i) {
        add(rec, QB_COLOR_AUTO, QB_QUALITY_STANDARD, kTypeOrder[i], QB_ON, guaranteed[i]);
    }
    // Rows 13 to 18 reuse the guaranteed values for high resolution, whichever way guarantee print
    // is set.
    for (size_t i = 0; i < 6; ++i) {
        add(rec, QB_COLOR_AUTO, QB_QUALITY_HIGHRES, kTypeOrder[i], QB_ANY, guaranteed[i]);
    }
    // Three rows for each mode: ordinary, guaranteed and high resolution. ICM fills rows 19 to 21
    // and CMS rows 22 to 24 with equal values.
    for (WORD mode : {QB_MODE_ICM, QB_MODE_CMS}) {
        add(mode, QB_COLOR_AUTO, kQ2, QB_ANY, QB_OFF, v.icm);
        add(mode, QB_COLOR_AUTO, QB_QUALITY_STANDARD, QB_ANY, QB_ON, Three(8, 8, 1));
        add(mode, QB_COLOR_AUTO, QB_QUALITY_HIGHRES, QB_ANY, QB_ANY, Three(8, 8, 1));
    }
    // The two arrays are read as pairs: complementary mode with automatic colour gives rows 25 to
    // 27, any recognised mode with dual colour gives rows 28 to 30.
    const WORD modes[2] = {QB_MODE_COMPLEMENTARY, QB_ANY};
    const WORD colors[2] = {QB_COLOR_AUTO, QB_COLOR_DUAL};
    for (size_t i = 0; i < 2; ++i) {
        add(modes[i], colors[i], kQ2, QB_ANY, QB_OFF, v.complementary);
        add(modes[i], colors[i], QB_QUALITY_STANDARD, QB_ANY, QB_ON, Three(7, 7, 7));
        add(modes[i], colors[i], QB_QUALITY_HIGHRES, QB_ANY, QB_ANY, Three(7, 7, 7));
    }
    return rows;
}

// A presentation job in automatic colour, recommended mode and standard quality without guarantee
// print finds row 2: TCPR=26, GCPR=26, ICPR=27, TUCR=26, GUCR=26 and IUCR=27.
constexpr auto kStandardProcessing = BuildProcessing({
    {{{24, 24, 25, 24, 24, 25}}, {{26, 26, 27, 26, 26, 27}}, Six(22), Six(23), Six(32), Six(36)},
    {{29, 29, 22, 29, 29, 22}},
    Six(28),
});
// The first three numbers of each set equal those of the guaranteed rows. On this imager, turning
// guarantee print on at standard quality thus only drops the three UCR attributes.
constexpr auto kZeroProcessing = BuildProcessing({
    {{{3, 3, 4, 3, 3, 4}}, {{5, 5, 6, 5, 5, 6}}, Six(1), Six(2), Six(11), Six(13)},
    {{8, 8, 1, 8, 8, 1}},
    Six(7),
});

// ---- Raster tables ------------------------------------------------------------------------

enum : uint32_t { RM_RASTER = 1, RM_ORQFAST = 2, RM_ORQQUALITY = 4 };
// A quality mode of 0, as in the Corin, ORQ and mono tables, writes no DDQM attribute.
enum : uint32_t { QM_STANDARD = 1, QM_HIGHQUALITY = 2 };

constexpr WORD kColorOrDual = QB_COLOR_AUTO | QB_COLOR_DUAL;

// Rows 1 to 8 (and 9 where the imager has it); each row's values given as
// {resolution, bits, raster mode, quality mode}.
struct RasterValues {
    // Unpacked by position in BuildRaster; a resolution or bit count of 0 would leave its line
    // out.
    uint32_t v[4];
};
// Pairs one fixed set of masks with an imager's values, so the imagers differ in numbers but not
// in rules.
constexpr std::array<RasterEntry, 9> BuildRaster(const RasterValues (&values)[9]) {
    // The columns are quality, colour, halftone print and guarantee print, the order
    // SelectRasterEntry uses. Colour rows look only at the guarantee, while gray rows are split by
    // halftone print as well.
    const WORD masks[9][4] = {
        {QB_QUALITY_STANDARD, kColorOrDual, QB_ANY, QB_OFF},
        {QB_QUALITY_STANDARD, kColorOrDual, QB_ANY, QB_ON},
        {QB_QUALITY_STANDARD, QB_COLOR_GRAY, QB_ON, QB_OFF},
        {QB_QUALITY_STANDARD, QB_COLOR_GRAY, QB_ON, QB_ON},
        {QB_QUALITY_STANDARD, QB_COLOR_GRAY, QB_OFF, QB_OFF},
        {QB_QUALITY_STANDARD, QB_COLOR_GRAY, QB_OFF, QB_ON},
        {QB_QUALITY_HIGH, QB_ANY, QB_ANY, QB_ANY},
        {QB_QUALITY_HIGHRES, QB_ANY, QB_ANY, QB_ANY},
        {QB_QUALITY_HALFSPEED, QB_ANY, QB_ANY, QB_ANY},
    };
    std::array<RasterEntry, 9> rows{};
    for (size_t i = 0; i < 9; ++i) {
        rows[i] = RasterEntry{{masks[i][0], masks[i][1], masks[i][2], masks[i][3]},
                              values[i].v[0], values[i].v[1], values[i].v[2], values[i].v[3]};
    }
    return rows;
}

// Guarantee print brings 600 dpi down from 8 bits to 1 bit per pixel; high resolution is 1200 dpi
// at 1 bit. The zero row only fills the ninth place.
constexpr RasterValues kCorinRasterValues[9] = {
    {{600, 8, RM_RASTER, 0}}, {{600, 1, RM_RASTER, 0}}, {{600, 8, RM_RASTER, 0}}, {{600, 1, RM_RASTER, 0}},
    {{600, 8, RM_RASTER, 0}}, {{600, 1, RM_RASTER, 0}}, {{600, 8, RM_RASTER, 0}}, {{1200, 1, RM_RASTER, 0}},
    {{0, 0, 0, 0}},
};
// Without guarantee print this family works at 300 dpi and 8 bits, in the fast mode for standard
// quality and the quality mode for high quality. The guaranteed and high-resolution rows use the
// plain raster mode.
constexpr RasterValues kOrqRasterValues[9] = {
    {{300, 8, RM_ORQFAST, 0}}, {{600, 1, RM_RASTER, 0}}, {{300, 8, RM_ORQFAST, 0}},    {{600, 1, RM_RASTER, 0}},
    {{300, 8, RM_ORQFAST, 0}}, {{600, 1, RM_RASTER, 0}}, {{300, 8, RM_ORQQUALITY, 0}}, {{1200, 1, RM_RASTER, 0}},
    {{0, 0, 0, 0}},
};
constexpr RasterValues kCorinV2RasterValues[9] = {
    {{600, 8, RM_RASTER, QM_STANDARD}},  {{600, 1, RM_RASTER, QM_STANDARD}}, {{600, 8, RM_RASTER, QM_STANDARD}},
    {{600, 1, RM_RASTER, QM_STANDARD}},  {{600, 8, RM_RASTER, QM_STANDARD}}, {{600, 1, RM_RASTER, QM_STANDARD}},
    {{600, 8, RM_RASTER, QM_STANDARD}},  {{1200, 1, RM_RASTER, QM_STANDARD}},
    {{600, 8, RM_RASTER, QM_HIGHQUALITY}},
};
// Differs from the CorinV2 values in the fifth row alone: gray with halftone and guarantee print
// both off takes 1 bit instead of 8.
constexpr RasterValues kZeroRasterValues[9] = {
    {{600, 8, RM_RASTER, QM_STANDARD}},  {{600, 1, RM_RASTER, QM_STANDARD}}, {{600, 8, RM_RASTER, QM_STANDARD}},
    {{600, 1, RM_RASTER, QM_STANDARD}},  {{600, 1, RM_RASTER, QM_STANDARD}}, {{600, 1, RM_RASTER, QM_STANDARD}},
    {{600, 8, RM_RASTER, QM_STANDARD}},  {{1200, 1, RM_RASTER, QM_STANDARD}},
    {{600, 8, RM_RASTER, QM_HIGHQUALITY}},
};

constexpr auto kCorinRaster = BuildRaster(kCorinRasterValues);  // the last row is not part of it
constexpr auto kOrqRaster = BuildRaster(kOrqRasterValues);      // nor here
constexpr auto kCorinV2Raster = BuildRaster(kCorinV2RasterValues);
constexpr auto kZeroRaster = BuildRaster(kZeroRasterValues);
// The four standard rows carry the same values; they are separate only by their halftone and
// guarantee masks. High quality and half speed have no row, so they write nothing.
constexpr RasterEntry kMonoRaster[] = {
    {{QB_QUALITY_STANDARD, QB_COLOR_GRAY, QB_ON, QB_ON}, 600, 1, RM_RASTER, 0},
    {{QB_QUALITY_STANDARD, QB_COLOR_GRAY, QB_ON, QB_OFF}, 600, 1, RM_RASTER, 0},
    {{QB_QUALITY_STANDARD, QB_COLOR_GRAY, QB_OFF, QB_ON}, 600, 1, RM_RASTER, 0},
    {{QB_QUALITY_STANDARD, QB_COLOR_GRAY, QB_OFF, QB_OFF}, 600, 1, RM_RASTER, 0},
    {{QB_QUALITY_HIGHRES, QB_ANY, QB_ANY, QB_ANY}, 1200, 1, RM_RASTER, 0},
};

template <size_t N>
bool Matches(const WORD (&masks)[N], const WORD (&fields)[N]) {
    // Every field must share a bit with its mask. A field of Fineness passes a mask of Auto or
    // Fineness, while a field of 0 fails any mask.
    for (size_t i = 0; i < N; ++i) {
        if ((masks[i] & fields[i]) == 0) {
            return false;
        }
    }
    return true;
}

void WriteNumberAttr(CPJLItem& item, std::string& out, const char* key, uint32_t value) {
    // 0 in a table means "no line" and not the number 0.
    if (value == 0) {
        return;
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    item.WriteJobAttr(out, key, text);
}

// The counterpart of WriteNumberAttr for plain SET lines, with the same meaning of 0.
void WriteNumberSet(CPJLItem& item, std::string& out, const char* key, uint32_t value) {
    if (value == 0) {
        return;
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    item.WritePjlSet(out, key, text, false);
}

}  // namespace

// ---- Tables by imager type ----------------------------------------------------------------

ScreenTable GetScreenTable(const std::string& imagerType) {
    // ORQLED shares the screens of Corin here, but takes its raster rows from the ORQ table.
    if (imagerType == "Corin" || imagerType == "ORQLED") {
        return {kCorinScreens.rows.data(), kCorinScreens.count};
    }
    if (imagerType == "ORQLaser") {
        return {kOrqLaserScreens.rows.data(), kOrqLaserScreens.count};
    }
    if (imagerType == "ZERO") {
        return {kZeroScreens.rows.data(), kZeroScreens.count};
    }
    if (imagerType == "Mono") {
        return {kMonoScreens, std::size(kMonoScreens)};
    }
    if (imagerType == "CorinV2") {
        return {kCorinV2Screens.rows.data(), kCorinV2Screens.count};
    }
    // An unknown imager type gets a null table, which SelectScreenEntry tests before reading.
    return {nullptr, 0};
}

// No count is returned because both tables have kColorProcessingRows rows; a table of another
// length would need one.
const ColorProcessingEntry* GetColorProcessingTable(const std::string& imagerType) {
    if (imagerType == "Corin" || imagerType == "ORQLED" || imagerType == "ORQLaser" || imagerType == "CorinV2") {
        return kStandardProcessing.data();
    }
    if (imagerType == "ZERO") {
        return kZeroProcessing.data();
    }
    return nullptr;
}

RasterTable GetRasterTable(const std::string& imagerType) {
    // The half-speed row belongs only to the imagers that have that quality.
    if (imagerType == "Corin") {
        // Passes eight of the nine rows, so the zero filler cannot be matched by a half-speed job.
        return {kCorinRaster.data(), kCorinRaster.size() - 1};
    }
    if (imagerType == "ORQLED" || imagerType == "ORQLaser") {
        return {kOrqRaster.data(), kOrqRaster.size() - 1};
    }
    if (imagerType == "ZERO") {
        return {kZeroRaster.data(), kZeroRaster.size()};
    }
    if (imagerType == "Mono") {
        return {kMonoRaster, std::size(kMonoRaster)};
    }
    if (imagerType == "CorinV2") {
        return {kCorinV2Raster.data(), kCorinV2Raster.size()};
    }
    return {nullptr, 0};
}

// ---- Row selection ------------------------------------------------------------------------

void CPJLItem::SelectScreenEntry(std::string& out, const ScreenEntry* rows, size_t count, const ScreenQuery& query) {
    if (!rows) {
        return;
    }
    // The order must equal the mask order of ScreenRows::Add; both are plain WORDs, so a swap
    // would compile and match wrong rows.
    const WORD fields[7] = {query.mode,   query.outputColor,    query.imageQuality, query.imageType,
                            query.screen, query.guaranteePrint, query.halftonePrint};
    for (size_t i = 0; i < count; ++i) {
        // The first match ends the search. For Corin, gray, recommended, standard quality,
        // fineness screen and guarantee off, the first row refuses the screen and the second
        // writes 3 three times.
        if (Matches(rows[i].masks, fields)) {
            WriteNumberAttr(*this, out, "TSCR", rows[i].tscr);
            WriteNumberAttr(*this, out, "GSCR", rows[i].gscr);
            WriteNumberAttr(*this, out, "ISCR", rows[i].iscr);
            return;
        }
    }
}

void CPJLItem::SelectColorProcessingEntry(std::string& out, const ColorProcessingEntry* rows,
                                          const ColorProcessingQuery& query) {
    if (!rows) {
        return;
    }
    // Follows the mask order of the add lambda in BuildProcessing; halftone print and the screen
    // play no part here.
    const WORD fields[5] = {query.mode, query.outputColor, query.imageQuality, query.imageType, query.guaranteePrint};
    for (size_t i = 0; i < kColorProcessingRows; ++i) {
        const ColorProcessingEntry& row = rows[i];
        if (Matches(row.masks, fields)) {
            WriteNumberAttr(*this, out, "TCPR", row.tcpr);
            WriteNumberAttr(*this, out, "GCPR", row.gcpr);
            WriteNumberAttr(*this, out, "ICPR", row.icpr);
            WriteNumberAttr(*this, out, "TUCR", row.tucr);
            WriteNumberAttr(*this, out, "GUCR", row.gucr);
            WriteNumberAttr(*this, out, "IUCR", row.iucr);
            return;
        }
    }
}

void CPJLItem::SelectRasterEntry(std::string& out, const RasterEntry* rows, size_t count, const RasterQuery& query) {
    if (!rows) {
        return;
    }
    // Halftone print comes before guarantee print here, the reverse of the screen fields; it must
    // stay in line with the masks of BuildRaster and kMonoRaster.
    const WORD fields[4] = {query.imageQuality, query.outputColor, query.halftonePrint, query.guaranteePrint};
    for (size_t i = 0; i < count; ++i) {
        const RasterEntry& row = rows[i];
        if (!Matches(row.masks, fields)) {
            continue;
        }
        WriteNumberSet(*this, out, "RESOLUTION", row.resolution);
        WriteNumberSet(*this, out, "BITSPERPIXEL", row.bitsPerPixel);
        // Image adaptation follows the query: high quality always adapts; otherwise the
        // guarantee print turns it off.
        const char* adapt = nullptr;
        // High resolution is not included, so there the guarantee setting decides: on gives "OFF",
        // off gives "ON".
        if (query.imageQuality == QB_QUALITY_HIGH) {
            adapt = "ON";
        } else if (query.guaranteePrint == QB_ON) {
            adapt = "OFF";
        } else if (query.guaranteePrint == QB_OFF) {
            adapt = "ON";
        }
        if (adapt) {
            WritePjlSet(out, "IMAGEADAPT", adapt, false);
        }
        switch (row.rasterMode) {
            case RM_RASTER: WriteJobAttr(out, "DRDM", "RASTER"); break;
            case RM_ORQFAST: WriteJobAttr(out, "DRDM", "ORQFAST"); break;
            case RM_ORQQUALITY: WriteJobAttr(out, "DRDM", "ORQQUALITY"); break;
            default: break;
        }
        switch (row.qualityMode) {
            case QM_STANDARD: WriteJobAttr(out, "DDQM", "STANDARD"); break;
            case QM_HIGHQUALITY: WriteJobAttr(out, "DDQM", "HIGHQUALITY"); break;
            default: break;
        }
        return;
    }
}

// ---- Items --------------------------------------------------------------------------------

ScreenQuery CPJLItem_TSCR::BuildQuery() {
    ScreenQuery query{};
    query.mode = ModeBit(*this);
    std::string value;
    // A colour that cannot be read at all is taken for gray.
    query.outputColor = GetSettingOrDefault("OutputColor", value) ? FindBit(kColorBits, value) : QB_COLOR_GRAY;
    query.imageQuality = SettingBit(*this, "ImageQuality", kQualityBits);
    query.imageType = SettingBit(*this, "ImageType", kTypeBits);
    query.screen = SettingBit(*this, "Screen", kScreenBits);
    // Leafwise printing replaces the automatic screen alone; a screen the user chose stays.
    if (query.screen == QB_SCREEN_AUTO && GetSettingOrDefault("LeafwisePrint", value) && value == "On") {
        query.screen = QB_SCREEN_FINENESS;
    }
    // High quality and high resolution print without the guarantee.
    if (query.imageQuality == QB_QUALITY_HIGH || query.imageQuality == QB_QUALITY_HIGHRES) {
        // Set to off and not left at 0, since a 0 would fail every row. A high-quality job with
        // guarantee print on thus still reaches the ordinary rows.
        query.guaranteePrint = QB_OFF;
    } else {
        query.guaranteePrint = SettingBit(*this, "GuaranteePrint", kOnOffBits);
    }
    query.halftonePrint = SettingBit(*this, "HalftonePrint", kOnOffBits);
    return query;
}

void CPJLItem_TSCR::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    std::string value;
    // Tested before the query and the imager type, so the fixed screens are written even when the
    // imager type cannot be read.
    if (Read("BarcodeMode", value) && value == "On") {
        WriteJobAttr(out, "TSCR", "12");
        WriteJobAttr(out, "GSCR", "12");
        WriteJobAttr(out, "ISCR", "12");
        return;
    }
    const ScreenQuery query = BuildQuery();
    if (!Read("pfsst_ImagerType", value)) {
        return;
    }
    const ScreenTable table = GetScreenTable(value);
    SelectScreenEntry(out, table.rows, table.count, query);
}

// Unlike the screen query, this one keeps an unreadable colour at 0, which matches no row, and
// takes guarantee print as it is set, whatever the quality.
ColorProcessingQuery CPJLItem_TCPR::BuildQuery() {
    ColorProcessingQuery query{};
    query.mode = ModeBit(*this);
    query.outputColor = SettingBit(*this, "OutputColor", kColorBits);
    query.imageQuality = SettingBit(*this, "ImageQuality", kQualityBits);
    query.imageType = SettingBit(*this, "ImageType", kTypeBits);
    query.guaranteePrint = SettingBit(*this, "GuaranteePrint", kOnOffBits);
    return query;
}

void CPJLItem_TCPR::Write(std::string& out) {
    if (!PassesStandardGate()) {
        return;
    }
    std::string value;
    if (Read("BarcodeMode", value) && value == "On") {
        // Gray or unreadable colour writes nothing; in both cases barcode mode still ends the item
        // before the table is used.
        if (Read("OutputColor", value) && value != "Gray") {
            WriteJobAttr(out, "TCPR", "14");
            WriteJobAttr(out, "GCPR", "14");
            WriteJobAttr(out, "ICPR", "14");
        }
        return;
    }
    const ColorProcessingQuery query = BuildQuery();
    if (!Read("pfsst_ImagerType", value)) {
        return;
    }
    SelectColorProcessingEntry(out, GetColorProcessingTable(value), query);
}

void CPJLItem_RESOLUTION::Write(std::string& out) {
    std::string imager;
    // The imager type is read first because the barcode branch needs it too; without it not even
    // the fixed values are written.
    if (!PassesStandardGate() || !Read("pfsst_ImagerType", imager)) {
        return;
    }
    std::string value;
    if (Read("BarcodeMode", value) && value == "On") {
        WritePjlSet(out, "RESOLUTION", "600", false);
        WritePjlSet(out, "BITSPERPIXEL", "1", false);
        WritePjlSet(out, "IMAGEADAPT", "ON", false);
        WriteJobAttr(out, "DRDM", "RASTER");
        // These are the two imager types whose raster tables carry a quality mode.
        if (imager == "ZERO" || imager == "CorinV2") {
            WriteJobAttr(out, "DDQM", "STANDARD");
        }
        return;
    }
    RasterQuery query{};
    query.outputColor = Read("OutputColor", value) ? FindBit(kColorBits, value) : QB_COLOR_GRAY;
    query.imageQuality = Read("ImageQuality", value) ? FindBit(kQualityBits, value) : 0;
    query.guaranteePrint = Read("GuaranteePrint", value) ? FindBit(kOnOffBits, value) : 0;
    query.halftonePrint = Read("HalftonePrint", value) ? FindBit(kOnOffBits, value) : 0;
    const RasterTable table = GetRasterTable(imager);
    SelectRasterEntry(out, table.rows, table.count, query);
}

void CPJLItem_GREN::Write(std::string& out) {
    if (!PassesNoFormGate()) {
        return;
    }
    std::string value;
    // An unreadable imager type does not stop the item; only a readable type other than these two
    // does.
    if (Read("pfsst_ImagerType", value) && value != "Corin" && value != "CorinV2") {
        return;
    }
    // The first test that holds decides: guarantee print, then high resolution, and only then the
    // correction's own setting. An unreadable setting simply passes on to the next test.
    if (Read("GuaranteePrint", value) && value == "On") {
        WriteJobAttr(out, "GREN", "OFF");
    } else if (Read("ImageQuality", value) && value == "HighResolution") {
        WriteJobAttr(out, "GREN", "OFF");
    } else if (Read("GradationCorrection", value)) {
        WriteJobAttr(out, "GREN", value == "On" ? "ON" : "OFF");
    }
}

void CPJLItem_IDFT::Write(std::string& out) {
    static const OptionBit kLevels[] = {{"None", 1}, {"Low", 2}, {"Medium", 3}, {"High", 4}};
    std::string value;
    if (!PassesStandardGate() || !Read("Sharpness", value)) {
        return;
    }
    // FindBit serves as a plain lookup here, with "None" as 1 and "High" as 4. An unlisted option
    // gives 0, for which WriteNumberAttr writes no line.
    WriteNumberAttr(*this, out, "IDFT", FindBit(kLevels, value));
}

void CPJLItem_LWAD::Write(std::string& out) {
    const int type = GetJobTypeCode();
    std::string value;
    // No test of the kind here, so PostScript jobs get the attribute as well.
    if (type == JOB_TYPE_FAX || type == JOB_TYPE_FORM || !Read("LineWeightAdjustment", value)) {
        return;
    }
    // The device counts the other way round: a thicker line is a negative adjustment.
    static const struct {
        const char* option;
        const char* word;
    } kWords[] = {{"2", "-2"}, {"1", "-1"}, {"Zero", "0"}, {"-1", "1"}, {"-2", "2"}};
    const char* word = "";
    for (const auto& entry : kWords) {
        if (value == entry.option) {
            word = entry.word;
            break;
        }
    }
    WriteJobAttr(out, "LWAD", word);
}

void CPJLItem_EMOD::Write(std::string& out) {
    std::string value;
    // ZRN jobs only; fax jobs are not excluded, unlike in the standard gate.
    if (pdlKind_ != PDL_KIND_ZRN || GetJobTypeCode() == JOB_TYPE_FORM || !Read("LeafwisePrint", value)) {
        return;
    }
    if (value == "On") {
        WriteJobAttr(out, "EMOD", "ON");
    } else if (value == "Off") {
        WriteJobAttr(out, "EMOD", "OFF");
    }
}

// One id may cover several lines: Screens stands for TSCR, GSCR and ISCR, and CompressionUCR for
// the six colour-processing attributes.
void AddScreeningPjlItems(CPjlItemTable& table) {
    table.Register(PjlItemId::Screens, &MakePjlItem<CPJLItem_TSCR>);
    table.Register(PjlItemId::CompressionUCR, &MakePjlItem<CPJLItem_TCPR>);
    table.Register(PjlItemId::Resolution_ImageMode, &MakePjlItem<CPJLItem_RESOLUTION>);
    table.Register(PjlItemId::GREN, &MakePjlItem<CPJLItem_GREN>);
    table.Register(PjlItemId::IDFT, &MakePjlItem<CPJLItem_IDFT>);
    table.Register(PjlItemId::LWAD, &MakePjlItem<CPJLItem_LWAD>);
    table.Register(PjlItemId::EMOD, &MakePjlItem<CPJLItem_EMOD>);
}

}  // namespace Kwpf
