// The colour pages' sample pictures: the image-type picture for every row of its table and by the
// settings, the colour matrix on known colours (limits, greys, clamping), the recolouring of the
// sample's colour table by element mode and in monochrome, and the bar pictures' width.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "colourtab/previews.h"
#include "controlfixture.h"

namespace KwCtlTest {
namespace {

class ImageTypePreview : public ControlFixture {
protected:
    // The sample's output colours gain "Auto", the colour the pictures are made for.
    ImageTypePreview() { descriptionOverlay_ = "*Feature: OutputColor\n{\n    *Option: Auto\n}\n"; }
    void Set(const char* feature, const char* value) { ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << value; }
};

// A state is a base, a multiple of 8, plus a quality step from 0 to 4. The PostScript column
// applies to PS and the other one to ZRN; bases 0, 200 and 216 have the same pictures in both.
TEST_F(ImageTypePreview, EveryRowOfTheTableInBothColumns) {
    struct Row {
        unsigned base;
        int postScript[3];
        int other[3];
    };
    const Row rows[] = {
        {0, {59029, 59030, 59031}, {59029, 59030, 59031}},   {128, {59026, 59027, 59028}, {59063, 59065, 59064}},
        {136, {59032, 59033, 59034}, {59066, 59068, 59067}}, {144, {59035, 59036, 59037}, {59072, 59074, 59073}},
        {152, {59038, 59039, 59040}, {59078, 59080, 59079}}, {160, {59041, 59042, 59043}, {59075, 59077, 59076}},
        {168, {59044, 59045, 59046}, {59069, 59071, 59070}}, {192, {59038, 59039, 59040}, {59078, 59080, 59079}},
        {200, {59047, 59048, 59049}, {59047, 59048, 59049}}, {208, {59032, 59033, 59034}, {59066, 59068, 59067}},
        {216, {59050, 59051, 59052}, {59050, 59051, 59052}},
    };
    for (const char* pdl : {"PS", "ZRN"}) {
        SCOPED_TRACE(pdl);
        Set("PDLKind", pdl);
        Kwpf::CBitmapCtrl_ImageTypePreview preview(nullptr, &data_, nullptr, "BMP_T009_ImageTypePreview");
        // Compared as a std::string, since == on two char pointers would compare addresses.
        const bool postScript = std::string(pdl) == "PS";
        for (const Row& row : rows) {
            const int* ids = postScript ? row.postScript : row.other;
            // Five quality steps share three pictures: steps 0 and 1 take the first, 2 the second,
            // 3 and 4 the third. For PS and base 136, states 136 and 137 give 59032, 138 gives
            // 59033, 139 and 140 give 59034, and 141 gives 0.
            const int expected[5] = {ids[0], ids[0], ids[1], ids[2], ids[2]};
            for (unsigned q = 0; q < 5; ++q) EXPECT_EQ(preview.BitmapIdForState(row.base + q), expected[q]) << row.base + q;
            EXPECT_EQ(preview.BitmapIdForState(row.base + 5), 0) << row.base + 5;
        }
        // These three states have one picture each, alike in both languages and without quality
        // steps, which is why 385 gives 0 below. 176 is a multiple of 8 that has no row in the
        // table.
        EXPECT_EQ(preview.BitmapIdForState(384), 59054);
        EXPECT_EQ(preview.BitmapIdForState(640), 59053);
        EXPECT_EQ(preview.BitmapIdForState(896), 59055);
        EXPECT_EQ(preview.BitmapIdForState(176), 0);
        EXPECT_EQ(preview.BitmapIdForState(385), 0);
    }
}

TEST_F(ImageTypePreview, PictureBySettings) {
    struct Case {
        const char* pdl;
        const char* colour;
        const char* type;
        const char* quality;
        const char* mode;
        const char* correction;
        const char* adjustment;
        int bitmap;
    };
    // The rows lead from settings to the states of the table above. Standard picks the first
    // picture of a row, HighResolution the second, and HalfSpeed and HighQuality the third.
    // CMSAdjustment leads to 59053 for ZRN in colour, while PS with the same adjustment stays in
    // its ordinary row, and Gray takes the pictures of base 0 whatever the adjustment.
    const Case cases[] = {
        {"PS", "Gray", "Photo", "HighResolution", "Expert", "Saturation", "Recommended", 59030},  // monochrome
        {"PS", "Color", "Photo", "Standard", "General", "Perceptual", "Recommended", 59029},  // not "Auto": grey
        {"PS", "Auto", "Photo", "Standard", "General", "Perceptual", "Recommended", 59032},
        {"PS", "Auto", "Photo", "HalfSpeed", "General", "Perceptual", "Recommended", 59034},
        {"PS", "Auto", "Photo", "HighResolution", "Expert", "Saturation", "Recommended", 59048},  // state 202
        {"PS", "Auto", "CAD", "HighQuality", "Expert", "AbsoluteColorimetric", "CMSAdjustment", 59052},
        {"ZRN", "Auto", "Web", "HighResolution", "Expert", "Saturation", "CMSAdjustment", 59053},  // state 640
        {"ZRN", "Auto", "Web", "Standard", "Expert", "Saturation", "ICMAdjustment", 59054},
        {"PCL", "Auto", "Web", "HighResolution", "General", "Perceptual", "Recommended", 59080},
        {"PCL", "Auto", "POP", "Standard", "General", "Perceptual", "ComplementaryColorConversion", 59055},
        {"ZRN", "Gray", "POP", "HighQuality", "General", "Perceptual", "CMSAdjustment", 59031},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pdl) + " " + c.colour + " " + c.type + " " + c.quality);
        // All seven settings are written for each row, so nothing is carried over from the row
        // before.
        Set("PDLKind", c.pdl);
        Set("OutputColor", c.colour);
        Set("ImageType", c.type);
        Set("ImageQuality", c.quality);
        Set("GraphicsMode", c.mode);
        Set("RGBColorCorrection", c.correction);
        Set("ImageAdjustmentMode", c.adjustment);
        Kwpf::CBitmapCtrl_ImageTypePreview preview(nullptr, &data_, nullptr, "BMP_T011_ImageTypePreview");
        EXPECT_EQ(preview.GetBitmapId(), c.bitmap);
    }
}

// The matrix as the colour table should see it, in floating point: within one step of the
// fixed-point result.
void Reference(int l, int s, int c, const RGBQUAD& in, int out[3]) {
    // Values beyond 100 either way act as 100, so the rows with 250, -300 and 1000 below expect
    // the same as the limits.
    l = std::max(-100, std::min(100, l));
    s = std::max(-100, std::min(100, s));
    c = std::max(-100, std::min(100, c));
    // g is the gain, from 0.7 to 1.3, and m the saturation factor, from 0.5 to 2, with a steeper
    // slope above zero than below. The offset o adds half the lightness and makes up for the gain
    // at white: at c = 100 white gives 1.3 * 255 - 76.5 = 255.
    const double g = 1 + 0.003 * c, m = s < 0 ? 1 + 0.005 * s : 1 + 0.01 * s, o = 0.5 * l + 255 * (1 - g);
    const double r = in.rgbRed, gr = in.rgbGreen, b = in.rgbBlue;
    // The three weights of a row add up to g, because the m parts cancel. A grey x therefore
    // becomes g * x + o in all channels, whatever the saturation: 128 at c = 100 gives 166.4 -
    // 76.5 = 89.9, floored to 89.
    const double v[3] = {(0.3 * g + 0.7 * m) * r + 0.59 * (g - m) * gr + 0.11 * (g - m) * b + o,
                         0.3 * (g - m) * r + (0.59 * g + 0.41 * m) * gr + 0.11 * (g - m) * b + o,
                         0.3 * (g - m) * r + 0.59 * (g - m) * gr + (0.11 * g + 0.89 * m) * b + o};
    // Clamped while still a double, before the conversion to int. Pure red at s = 100 gives 433.5
    // for red and -76.5 for green, which end as 255 and 0.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<int>(std::max(0.0, std::min(255.0, std::floor(v[i]))));
}

TEST(ColorMatrix, KnownColoursWithinOneStep) {
    // RGBQUAD lists blue, green, red, so the third colour is pure red and the fourth is blue 40,
    // green 200, red 90.
    const RGBQUAD colours[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {40, 200, 90, 0}, {128, 128, 128, 0}};
    const int settings[][3] = {{0, 0, 0}, {50, 0, 0}, {-100, 0, 0}, {0, 100, 0}, {0, -100, 0}, {0, 0, 100},
                               {0, 0, -100}, {30, -40, 70}, {250, 0, 0}, {0, -300, 0}, {0, 0, 1000}};
    for (const auto& set : settings) {
        for (const RGBQUAD& colour : colours) {
            // A copy, because ApplyColorMatrix changes the entries in place and the original
            // colour is still needed for the reference.
            RGBQUAD entry = colour;
            Kwpf::ApplyColorMatrix(Kwpf::BuildColorMatrix(set[0], set[1], set[2]), &entry, 1);
            int expected[3];
            Reference(set[0], set[1], set[2], colour, expected);
            const int got[3] = {entry.rgbRed, entry.rgbGreen, entry.rgbBlue};
            for (int i = 0; i < 3; ++i) {
                // One step of tolerance covers rounding in the fixed-point matrix, and also a
                // floating-point result just under a whole number that floor takes down.
                EXPECT_NEAR(got[i], expected[i], 1) << set[0] << "," << set[1] << "," << set[2] << " channel " << i
                                                    << " of " << int(colour.rgbRed) << "," << int(colour.rgbGreen)
                                                    << "," << int(colour.rgbBlue);
            }
        }
    }
}

// Cases whose results must match to the step, without the tolerance of the test before. They pin
// down the neutral matrix, the half step of lightness (100 + 50 / 2 = 125), the limit of 100 and
// the clamping: 10 - 50 ends at 0 and 250 + 50 at 255.
TEST(ColorMatrix, ExactCases) {
    struct Case {
        int l, s, c;
        RGBQUAD in;
        BYTE red, green, blue;
    };
    const Case cases[] = {
        {0, 0, 0, {10, 20, 30, 0}, 30, 20, 10},          // (blue, green, red order) unchanged
        {0, 0, 0, {255, 255, 255, 0}, 255, 255, 255},
        {50, 0, 0, {100, 100, 100, 0}, 125, 125, 125},   // lightness moves greys by L / 2
        {100, 0, 0, {100, 100, 100, 0}, 150, 150, 150},
        {200, 0, 0, {100, 100, 100, 0}, 150, 150, 150},  // beyond 100 acts as 100
        {0, -100, 0, {100, 100, 100, 0}, 100, 100, 100}, // saturation leaves greys alone
        {0, 100, 0, {100, 100, 100, 0}, 100, 100, 100},
        {-100, 0, 0, {10, 10, 10, 0}, 0, 0, 0},          // clamped at 0
        {100, 0, 0, {250, 250, 250, 0}, 255, 255, 255},  // clamped at 255
    };
    for (const Case& c : cases) {
        RGBQUAD entry = c.in;
        Kwpf::ApplyColorMatrix(Kwpf::BuildColorMatrix(c.l, c.s, c.c), &entry, 1);
        EXPECT_EQ(entry.rgbRed, c.red) << c.l << "," << c.s << "," << c.c;
        EXPECT_EQ(entry.rgbGreen, c.green);
        EXPECT_EQ(entry.rgbBlue, c.blue);
    }
}

// Gives the palette tests a known table of 256 entries and a comparison that shows which entries a
// call has touched.
class ImageSettingsPreview : public ControlFixture {
protected:
    void Set(const char* feature, const char* value) { ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature; }
    void SetInt(const char* feature, int value) { ASSERT_EQ(data_.SetOptionInt(feature, value), S_OK) << feature; }
    // A table whose entries all differ from one another and none of which is grey.
    static std::vector<RGBQUAD> Table() {
        std::vector<RGBQUAD> table(256);
        for (int i = 0; i < 256; ++i) {
            // The first member is blue: entry 100 is blue 100, green 155 and red 700 % 256 = 188.
            table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>((i * 7) % 256), 0};
            if (table[i].rgbBlue == table[i].rgbGreen) table[i].rgbBlue ^= 1;
        }
        return table;
    }
    // Which entries changed.
    static std::vector<bool> Changed(const std::vector<RGBQUAD>& before, const std::vector<RGBQUAD>& after) {
        std::vector<bool> changed(256);
        for (int i = 0; i < 256; ++i) {
            // The reserved byte is left out of the comparison, so just a change of colour counts.
            changed[i] = before[i].rgbRed != after[i].rgbRed || before[i].rgbGreen != after[i].rgbGreen ||
                         before[i].rgbBlue != after[i].rgbBlue;
        }
        return changed;
    }
};

// Entries 2 to 127 are the ones that can be recoloured, split without gaps into image (2 to 97),
// text (98 to 113) and graph (114 to 127). Entries 0, 1 and 128 to 255 must stay as they are in
// each row.
TEST_F(ImageSettingsPreview, ElementModesTouchOnlyTheirRanges) {
    struct Case {
        const char* mode;
        const char* output;
        const char* lightnessSetting;
        int first;  // the range expected to change; -1: none
        int last;
    };
    const Case cases[] = {
        {"All", "Color", "LightnessAll", 2, 127},
        {"All", "Color", "LightnessText", -1, -1},        // the parts' settings do not count
        {"Individual", "Color", "LightnessImage", 2, 97},
        {"Individual", "Color", "LightnessText", 98, 113},
        {"Individual", "Color", "LightnessGraph", 114, 127},
        {"Individual", "Color", "LightnessAll", -1, -1},
        {"All", "Gray", nullptr, 2, 127},                 // monochrome turns the range grey anyway
        {"Individual", "Gray", nullptr, 2, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.output + " " + (c.lightnessSetting ? c.lightnessSetting : "-"));
        Set("ElementSettingsMode", c.mode);
        Set("OutputColor", c.output);
        // The lightness settings in the element table are set back to 0, so the one of the row
        // before does not add to the change; then at most one is raised.
        for (const auto& row : Kwpf::ImageElementTable) SetInt(row.lightness, 0);
        if (c.lightnessSetting) SetInt(c.lightnessSetting, 40);
        Kwpf::CBitmapCtrl_ImageSettingsPreview preview(nullptr, &data_, nullptr, "BMP_T017_ImageSettingsPreview");
        const std::vector<RGBQUAD> before = Table();
        std::vector<RGBQUAD> after = before;
        preview.AdjustPalette(after.data());
        const std::vector<bool> changed = Changed(before, after);
        // For the rows with -1 the condition is false at each index, so the whole table has to be
        // unchanged.
        for (int i = 0; i < 256; ++i) EXPECT_EQ(changed[i], i >= c.first && i <= c.last) << i;
        if (std::string(c.output) == "Gray") {
            for (int i = c.first; i <= c.last; ++i) {
                EXPECT_EQ(after[i].rgbRed, after[i].rgbGreen) << i;
                EXPECT_EQ(after[i].rgbGreen, after[i].rgbBlue) << i;
                // The weights 85, 86 and 85 add up to 256, so the shift by 8 divides by their sum
                // and rounds down. Entry 100 gives ((188 + 100) * 85 + 155 * 86) >> 8 = 37810 >> 8
                // = 147.
                EXPECT_EQ(after[i].rgbRed, ((before[i].rgbRed + before[i].rgbBlue) * 85 + before[i].rgbGreen * 86) >> 8);
            }
        }
    }
}

TEST_F(ImageSettingsPreview, MonochromeIgnoresSaturation) {
    // In monochrome the saturation reads as 0: with only saturation set, the colours are turned
    // grey from their own values.
    Set("ElementSettingsMode", "All");
    // Monochrome is reached through ColorSwitch here, not through OutputColor as in the element
    // test; the last line checks that IsMonoOutput recognises this way too.
    Set("ColorSwitch", "Mono");
    // Full saturation would spread the channels and clamp some of them before the grey is formed,
    // so the greys would differ from those computed from the original table.
    SetInt("SaturationAll", 100);
    Kwpf::CBitmapCtrl_ImageSettingsPreview preview(nullptr, &data_, nullptr, "BMP_T017_ImageSettingsPreview");
    std::vector<RGBQUAD> table = Table();
    const std::vector<RGBQUAD> before = table;
    preview.AdjustPalette(table.data());
    for (int i = 2; i <= 127; ++i) {
        EXPECT_EQ(table[i].rgbRed, ((before[i].rgbRed + before[i].rgbBlue) * 85 + before[i].rgbGreen * 86) >> 8) << i;
    }
    EXPECT_TRUE(Kwpf::IsMonoOutput(&data_));
}

}  // namespace
}  // namespace KwCtlTest

namespace KwCtlTest {
namespace {

// The colour of the sample's pixel (x, y from the top) of a loaded bitmap, as 0xRRGGBB.
uint32_t BitmapPixel(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    // The old object is put back before the DC is deleted. That leaves the bitmap free from the
    // DC, so that the caller can read another pixel from it or delete it.
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    // A COLORREF keeps red in its lowest byte, so the channels are taken apart and packed again
    // with red on top.
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// Follows the recolouring through to a loaded bitmap: the colours are read back from the pixels
// and not from a table.
TEST_F(ImageSettingsPreview, SampleBitmapsRecolouredOrUntouched) {
    std::u16string section;
    ASSERT_TRUE(data_.GetResourceSection("Layout", section));
    // Finds the module that holds the sample bitmap for the Layout section; both bitmaps are
    // loaded from it below.
    HMODULE module = data_.FindResourceModule(section, 44950, RT_BITMAP);
    ASSERT_NE(module, nullptr);
    Set("ElementSettingsMode", "Individual");
    SetInt("LightnessText", 100);
    Set("OutputColor", "Color");
    Kwpf::CBitmapCtrl_ImageSettingsPreview preview(nullptr, &data_, nullptr, "BMP_T017_ImageSettingsPreview");
    HBITMAP sample = preview.LoadBitmapResource(module, 44950);
    ASSERT_NE(sample, nullptr);
    // The colour table of the sample bitmap, packed with red on top. Red is i here and blue i * 7
    // % 256, the other way round from Table(), so entry 100 is red 100, green 155, blue 188.
    auto entry = [](int i) {
        int blue = (i * 7) % 256;
        if (blue == 255 - i) blue ^= 1;
        return static_cast<uint32_t>((i << 16) | ((255 - i) << 8) | blue);
    };
    // Entry 100 is text: lightness 100 adds 50 to each channel; entry 50 (image) and 200 stay.
    const uint32_t text = entry(100);
    // Entry 100 becomes 150, 205, 238. The cap at 255 matches the clamping of the matrix, though
    // this entry does not reach it.
    const uint32_t lighter = (std::min(255u, (text >> 16) + 50) << 16) | (std::min(255u, ((text >> 8) & 255) + 50) << 8) |
                             std::min(255u, (text & 255) + 50);
    // The sample has 16 pixels to a row and each checked pixel shows the entry of its own index:
    // 100 is at x 4, y 6.
    EXPECT_EQ(BitmapPixel(sample, 100 % 16, 100 / 16), lighter);
    EXPECT_EQ(BitmapPixel(sample, 50 % 16, 50 / 16), entry(50));
    EXPECT_EQ(BitmapPixel(sample, 200 % 16, 200 / 16), entry(200));
    // The loaded bitmap belongs to the caller and is deleted here, after its last pixel has been
    // read.
    DeleteObject(sample);

    // At 24 bits the picture is loaded as it is, whatever the settings.
    SetInt("LightnessImage", -100);
    Set("OutputColor", "Gray");
    HBITMAP rgb = preview.LoadBitmapResource(module, 44951);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(BitmapPixel(rgb, 3, 3), 0xF08020u);
    DeleteObject(rgb);
    // An id that cannot be loaded gives null, not an empty bitmap.
    EXPECT_EQ(preview.LoadBitmapResource(module, 44959), nullptr);
}

}  // namespace
}  // namespace KwCtlTest
