// The table-driven items of screening, colour processing and raster mode and the four single
// attributes beside them: the worked rows of each imager type's tables, the forced query
// fields, the barcode mode and the fields that match no row.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "jobheader/jobheader.h"
#include "jobheader/pjlscreening.h"
#include "pjlitemtest.h"

namespace {

using namespace Kwpf;
using KwPjlItemTest::Attr;
using KwPjlItemTest::Set;
using KwPjlItemTest::Setting;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Checks items that pick their values by matching several settings at once against tables for each
// imager type. A test gives RunAll a base set of options that matches a row, and each case then
// lists only what it changes or removes, so a failure points at the changed field. The small text
// builders at the top and between the tests spell out the expected lines in their fixed order.
// Options and job type stay in the fixture between calls, so code that calls Make directly after
// RunAll must set them again. The last test checks the tables themselves, by row count and by
// lookup.
std::string Attrs(const Pairs& pairs) {
    std::string out;
    for (const auto& p : pairs) {
        out += Attr(p.first, p.second);
    }
    return out;
}
// The screen item writes three attributes in one go, in this order. Most rows use one value for
// all three; Screens("3", "6", "5") is for the rows where they differ.
std::string Screens(const std::string& t, const std::string& g, const std::string& i) {
    return Attrs({{"TSCR", t}, {"GSCR", g}, {"ISCR", i}});
}
// Short form for a row with equal values: Screens("5") expects TSCR, GSCR and ISCR all to be 5.
std::string Screens(const std::string& all) { return Screens(all, all, all); }

// Unlike a case that lists all its settings, this one holds only the difference from the base
// given to RunAll. The item class is not part of the case, as a table tests one class.
struct ScreeningCase {
    // A value replaces the base value of the same feature, and a null pointer takes the feature
    // away. An empty list tests the base as it stands.
    std::vector<Setting> settings;
    std::string expected;
    DWORD kind = PDL_KIND_PCL;
    const char* jobType = "NormalPrint";
};

class ScreeningItemTest : public KwPjlItemTest::ItemTest {
protected:
    // T cannot be deduced from the arguments, so each call names the item class. Each case is
    // built from the base anew, so no row depends on the one before.
    template <class T>
    void RunAll(const std::vector<Setting>& base, const std::vector<ScreeningCase>& cases) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const ScreeningCase& c = cases[i];
            mgr_.options.clear();
            // The feature attributes can supply a default for a missing option, so one left behind
            // could make a row match that should find none.
            mgr_.featureAttributes.clear();
            for (const Setting& s : base) {
                mgr_.Set(s.first, s.second);
            }
            // Must come after the base: the row's settings have to win, and a removal would have
            // no effect if the base were loaded later.
            for (const Setting& s : c.settings) {
                // The pointer itself is tested, so a null never reaches Set. Removing differs from
                // setting some other word: GREN writes OFF for "Strong" but nothing when
                // GradationCorrection is gone.
                if (s.second) {
                    mgr_.Set(s.first, s.second);
                } else {
                    mgr_.Remove(s.first);  // a null value: the setting cannot be read
                }
            }
            // ASSERT returns from this function only, which is why it has to be void. If it fails,
            // the rest of this table is skipped but the calling test goes on with its next
            // statement.
            ASSERT_TRUE(info_->SetStringA(JI_JOB_TYPE, c.jobType));
            EXPECT_EQ(Make<T>(c.kind), c.expected) << "case " << i;
        }
    }
};

// Gray, Recommended, Standard quality and type, screen Standard, no guarantee, halftone on.
const std::vector<Setting> kGrayBase = {
    {"pfsst_ImagerType", "Corin"}, {"ImageAdjustmentMode", "Recommended"}, {"OutputColor", "Gray"},
    {"ImageQuality", "Standard"},  {"ImageType", "Standard"},               {"Screen", "Standard"},
    {"GuaranteePrint", "Off"},     {"HalftonePrint", "On"},
};

// Each row changes kGrayBase, which by itself gives 5. HighResolution alone turns that into 2, and
// with Fineness added into 11. The same settings can also differ by imager: Presentation with an
// Auto screen in the General mode gives 3, 6, 5 on CorinV2 and ZERO but 5 for all three on Corin.
// A combination without a row gives no text at all, not a fallback value.
TEST_F(ScreeningItemTest, ScreensOfTheWorkedRows) {
    RunAll<CPJLItem_TSCR>(kGrayBase, {
        {{}, Screens("5")},
        {{{"pfsst_ImagerType", "ORQLaser"}}, Screens("4")},
        {{{"pfsst_ImagerType", "ORQLED"}}, Screens("5")},  // the Corin table
        {{{"Screen", "Fineness"}, {"pfsst_ImagerType", "ORQLaser"}}, Screens("4")},
        {{{"Screen", "Gradation"}}, Screens("6")},
        {{{"GuaranteePrint", "On"}}, Screens("1")},
        {{{"ImageQuality", "HighResolution"}}, Screens("2")},
        {{{"ImageQuality", "HighResolution"}, {"Screen", "Fineness"}}, Screens("11")},
        // High resolution prints without the guarantee too, also when its setting cannot be read.
        {{{"ImageQuality", "HighResolution"}, {"GuaranteePrint", nullptr}}, Screens("2")},
        // "General" is the ZRN kind's word; the PCL kind knows only "Recommended".
        {{{"ImageAdjustmentMode", "General"}}, ""},
        // High quality prints without the guarantee: G1, where the guarantee would match none.
        {{{"ImageQuality", "HighQuality"}, {"GuaranteePrint", "On"}}, Screens("5")},
        // Leafwise printing makes an automatic screen the fine one.
        {{{"Screen", "Auto"}, {"LeafwisePrint", "On"}}, Screens("3")},
        {{{"Screen", "Auto"}, {"LeafwisePrint", "Off"}}, Screens("5")},
        // Colour Auto under ZRN's General mode, by image type.
        {{{"pfsst_ImagerType", "CorinV2"}, {"GraphicsMode", "General"}, {"OutputColor", "Auto"},
          {"ImageType", "Presentation"}, {"Screen", "Auto"}},
         Screens("3", "6", "5"), PDL_KIND_ZRN},
        {{{"pfsst_ImagerType", "ZERO"}, {"GraphicsMode", "General"}, {"OutputColor", "Auto"},
          {"ImageType", "Presentation"}, {"Screen", "Auto"}},
         Screens("3", "6", "5"), PDL_KIND_ZRN},
        {{{"GraphicsMode", "General"}, {"OutputColor", "Auto"}, {"ImageType", "Presentation"}, {"Screen", "Auto"}},
         Screens("5"), PDL_KIND_ZRN},
        {{{"OutputColor", "Auto"}, {"ImageType", "CAD"}, {"Screen", "Auto"}}, Screens("3")},  // A6
        {{{"OutputColor", "Auto"}, {"ImageType", "Web"}, {"Screen", "Fineness"}}, Screens("3")},  // A5
        {{{"OutputColor", "Auto"}, {"ImageType", "Off"}, {"Screen", "Auto"}}, ""},
        {{{"OutputColor", "Auto"}, {"ImageQuality", "HighResolution"}, {"ImageType", "CAD"}, {"Screen", "Auto"}},
         Screens("11")},  // A12
        {{{"OutputColor", "Auto"}, {"ImageQuality", "HighResolution"}, {"ImageType", "Photo"}, {"Screen", "Auto"}},
         Screens("2")},  // A9
        // The adjustment modes of colour output, and dual colours in any mode.
        {{{"OutputColor", "Auto"}, {"ImageAdjustmentMode", "ICMAdjustment"}}, Screens("5")},
        {{{"OutputColor", "Auto"}, {"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "CMSAdjustment"},
          {"Screen", "Gradation"}},
         Screens("6"), PDL_KIND_ZRN},
        {{{"OutputColor", "Auto"}, {"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "Recommended"}}, "",
         PDL_KIND_ZRN},
        {{{"OutputColor", "DualColorGreen"}, {"ImageAdjustmentMode", "ComplementaryColorConversion"}}, Screens("5")},
        // Gray with an adjustment mode, a type outside the list, an unknown imager: no row.
        {{{"ImageAdjustmentMode", "ICMAdjustment"}}, ""},
        {{{"ImageType", "Poster"}}, ""},
        {{{"pfsst_ImagerType", "Inkjet"}}, ""},
        {{{"pfsst_ImagerType", nullptr}}, ""},
        {{{"HalftonePrint", nullptr}}, ""},
        // Colour that cannot be read counts as gray.
        {{{"OutputColor", nullptr}}, Screens("5")},
        {{}, "", PDL_KIND_PCL, "Fax"},
        {{}, "", PDL_KIND_PS},
    });
}

// On ZERO, HalftonePrint Off changes the gray Standard result from 5 to 1, and with HighQuality it
// finds no row. For colour with ICMAdjustment the same Off leaves 5 in place. Mono has no row for
// the Standard screen, though Corin and ZERO do, so a value valid for one imager may match nothing
// on another.
TEST_F(ScreeningItemTest, ZeroAndMonoScreens) {
    RunAll<CPJLItem_TSCR>(kGrayBase, {
        {{{"pfsst_ImagerType", "ZERO"}}, Screens("5")},
        {{{"pfsst_ImagerType", "ZERO"}, {"HalftonePrint", "Off"}}, Screens("1")},  // the ZERO table's own rule
        {{{"pfsst_ImagerType", "ZERO"}, {"HalftonePrint", "Off"}, {"ImageQuality", "HighQuality"}}, ""},
        {{{"pfsst_ImagerType", "ZERO"}, {"OutputColor", "Auto"}, {"ImageAdjustmentMode", "ICMAdjustment"},
          {"HalftonePrint", "Off"}},
         Screens("5")},
        {{{"pfsst_ImagerType", "Mono"}, {"Screen", "Fineness"}}, Screens("2")},
        {{{"pfsst_ImagerType", "Mono"}, {"Screen", "Gradation"}}, Screens("1")},
        {{{"pfsst_ImagerType", "Mono"}, {"Screen", "Standard"}}, ""},
        {{{"pfsst_ImagerType", "Mono"}, {"ImageQuality", "HighResolution"}, {"Screen", "Fineness"}}, Screens("11")},
    });
}

// Without the Screen option the item first finds no row. Once the description names Gradation as
// the default, the result is 6, the same as when Screen is set to Gradation by hand.
TEST_F(ScreeningItemTest, ScreensTakeTheDescriptionDefaults) {
    // Loaded here by hand because RunAll clears the feature attributes before each row and would
    // wipe the default this test is about.
    for (const Setting& s : kGrayBase) {
        mgr_.Set(s.first, s.second);
    }
    mgr_.Remove("Screen");
    EXPECT_EQ(Make<CPJLItem_TSCR>(), "");
    // The key is the pair of feature and attribute name, and the value is a list, here with one
    // entry. The Screen option itself stays unset, so the second result can only come from this
    // default.
    mgr_.featureAttributes[{"Screen", "DefaultOption"}] = {"Gradation"};
    EXPECT_EQ(Make<CPJLItem_TSCR>(), Screens("6"));
}

// The steps add one option at a time to the same manager, so their order matters: each empty
// result shows which option is still needed before the fixed values appear. Screens need none,
// colour processing needs a colour other than gray, and the raster item needs an imager type.
TEST_F(ScreeningItemTest, BarcodeModeWritesFixedValues) {
    // The part that the three imager types below have in common. DDQM is left out because Corin
    // does not write it, while CorinV2 and ZERO add it at the end.
    const std::string raster = Set("RESOLUTION", "600") + Set("BITSPERPIXEL", "1") + Set("IMAGEADAPT", "ON") +
                               Attr("DRDM", "RASTER");
    mgr_.Set("BarcodeMode", "On");
    EXPECT_EQ(Make<CPJLItem_TSCR>(), Screens("12"));  // whatever the imager type
    EXPECT_EQ(Make<CPJLItem_TCPR>(), "");              // no readable colour
    EXPECT_EQ(Make<CPJLItem_RESOLUTION>(), "");        // no imager type
    // A readable Gray has the same effect as no colour at all: the colour processing item stays
    // silent, even in the barcode mode.
    mgr_.Set("OutputColor", "Gray");
    EXPECT_EQ(Make<CPJLItem_TCPR>(), "");
    mgr_.Set("OutputColor", "Auto");
    // Only the first three keys are expected; the barcode mode writes no TUCR, GUCR or IUCR.
    EXPECT_EQ(Make<CPJLItem_TCPR>(), Attrs({{"TCPR", "14"}, {"GCPR", "14"}, {"ICPR", "14"}}));
    mgr_.Set("pfsst_ImagerType", "Corin");
    EXPECT_EQ(Make<CPJLItem_RESOLUTION>(), raster);
    mgr_.Set("pfsst_ImagerType", "CorinV2");
    EXPECT_EQ(Make<CPJLItem_RESOLUTION>(), raster + Attr("DDQM", "STANDARD"));
    mgr_.Set("pfsst_ImagerType", "ZERO");
    EXPECT_EQ(Make<CPJLItem_RESOLUTION>(), raster + Attr("DDQM", "STANDARD"));
    // BarcodeMode is still On at this point, so this shows that the gate on the kind comes before
    // the fixed values.
    EXPECT_EQ(Make<CPJLItem_TSCR>(PDL_KIND_PS), "");
}

// Pairs the values with the keys by position, so the length of the list says how many lines are
// expected: {1, 1, 1} means the three CPR keys and no UCR line. A list may hold at most six
// values, the size of the key array.
std::string Processing(const std::vector<int>& values) {
    static const char* const kKeys[] = {"TCPR", "GCPR", "ICPR", "TUCR", "GUCR", "IUCR"};
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        out += Attr(kKeys[i], std::to_string(values[i]));
    }
    return out;
}

// Some rows give six values and others three. The base gives 24, 24, 25 for both groups, while
// rows with the guarantee on or with high resolution write just the CPR keys. The forced guarantee
// for high quality that the screens use does not apply here, so HighQuality with GuaranteePrint On
// matches nothing. Any field outside its known words also leaves the item without text.
TEST_F(ScreeningItemTest, ColourProcessingRows) {
    // Screen and HalftonePrint are left out on purpose of this base: the rows match without them,
    // whereas the screen item finds no row when either is missing.
    const std::vector<Setting> base = {
        {"pfsst_ImagerType", "Corin"}, {"ImageAdjustmentMode", "Recommended"}, {"OutputColor", "Auto"},
        {"ImageQuality", "Standard"},  {"ImageType", "Standard"},               {"GuaranteePrint", "Off"},
    };
    RunAll<CPJLItem_TCPR>(base, {
        {{}, Processing({24, 24, 25, 24, 24, 25})},
        {{{"pfsst_ImagerType", "ZERO"}}, Processing({3, 3, 4, 3, 3, 4})},
        {{{"pfsst_ImagerType", "ORQLaser"}, {"ImageType", "CAD"}}, Processing({36, 36, 36, 36, 36, 36})},
        {{{"ImageQuality", "HalfSpeed"}, {"ImageType", "Photo"}}, Processing({22, 22, 22, 22, 22, 22})},
        {{{"GuaranteePrint", "On"}, {"ImageType", "Photo"}}, Processing({1, 1, 1})},
        {{{"ImageQuality", "HighResolution"}, {"ImageType", "POP"}}, Processing({11, 11, 11})},
        {{{"ImageAdjustmentMode", "ICMAdjustment"}}, Processing({29, 29, 22, 29, 29, 22})},  // row 19
        // Colour processing takes the guarantee as set, also for high quality: no row.
        {{{"ImageQuality", "HighQuality"}, {"GuaranteePrint", "On"}}, ""},
        {{{"ImageAdjustmentMode", "ICMAdjustment"}, {"pfsst_ImagerType", "ZERO"}}, Processing({8, 8, 1, 8, 8, 1})},
        {{{"ImageAdjustmentMode", "CMSAdjustment"}, {"GuaranteePrint", "On"}}, Processing({8, 8, 1})},
        {{{"ImageAdjustmentMode", "ComplementaryColorConversion"}}, Processing({28, 28, 28, 28, 28, 28})},
        {{{"ImageAdjustmentMode", "ICMAdjustment"}, {"ImageQuality", "HalfSpeed"}}, ""},
        {{{"OutputColor", "DualColorBlue"}, {"ImageAdjustmentMode", "CMSAdjustment"},
          {"ImageQuality", "HighResolution"}},
         Processing({7, 7, 7})},
        {{{"OutputColor", "DualColorBlue"}, {"pfsst_ImagerType", "ZERO"}}, Processing({7, 7, 7, 7, 7, 7})},
        {{{"OutputColor", "Gray"}}, ""},
        {{{"OutputColor", nullptr}}, ""},  // unlike the screens, no colour is no row
        {{{"ImageType", "Off"}}, ""},
        {{{"ImageType", "Poster"}}, ""},
        {{{"pfsst_ImagerType", "Mono"}}, ""},
        {{{"pfsst_ImagerType", nullptr}}, ""},
        {{}, "", PDL_KIND_ZRN, "Form"},
    });
}

// Builds the lines in the order the item writes them: the set lines first, then the attributes. A
// null adapt or ddqm leaves that line out, so the default for ddqm fits the imager types that do
// not write it.
std::string Raster(const std::string& resolution, const std::string& bits, const char* adapt, const char* drdm,
                   const char* ddqm = nullptr) {
    std::string out = Set("RESOLUTION", resolution) + Set("BITSPERPIXEL", bits);
    if (adapt) {
        out += Set("IMAGEADAPT", adapt);
    }
    out += Attr("DRDM", drdm);
    if (ddqm) {
        out += Attr("DDQM", ddqm);
    }
    return out;
}

// One row fixes all the values together. The base gives 600 with 8 bits, the guarantee moves it to
// 1 bit with adaptation OFF, and HighResolution to 1200 with 1 bit. HalfSpeed has a row on CorinV2
// but not on Corin. With gray and HalftonePrint Off, ZERO drops to 1 bit while CorinV2 stays at 8.
// An unreadable guarantee matches no row, so it is not the same as Off.
TEST_F(ScreeningItemTest, RasterModeRows) {
    const std::vector<Setting> base = {
        {"pfsst_ImagerType", "Corin"}, {"OutputColor", "Auto"}, {"ImageQuality", "Standard"},
        {"GuaranteePrint", "Off"},     {"HalftonePrint", "On"},
    };
    RunAll<CPJLItem_RESOLUTION>(base, {
        {{}, Raster("600", "8", "ON", "RASTER")},
        {{{"pfsst_ImagerType", "ORQLED"}}, Raster("300", "8", "ON", "ORQFAST")},
        {{{"pfsst_ImagerType", "ORQLaser"}, {"ImageQuality", "HighQuality"}}, Raster("300", "8", "ON", "ORQQUALITY")},
        {{{"GuaranteePrint", "On"}}, Raster("600", "1", "OFF", "RASTER")},
        // The quality wins over the guarantee for image adaptation.
        {{{"ImageQuality", "HighQuality"}, {"GuaranteePrint", "On"}}, Raster("600", "8", "ON", "RASTER")},
        {{{"ImageQuality", "HighResolution"}}, Raster("1200", "1", "ON", "RASTER")},
        {{{"ImageQuality", "HalfSpeed"}}, ""},
        {{{"pfsst_ImagerType", "CorinV2"}, {"ImageQuality", "HalfSpeed"}},
         Raster("600", "8", "ON", "RASTER", "HIGHQUALITY")},
        {{{"pfsst_ImagerType", "CorinV2"}, {"OutputColor", "Gray"}, {"HalftonePrint", "Off"}},
         Raster("600", "8", "ON", "RASTER", "STANDARD")},
        {{{"pfsst_ImagerType", "ZERO"}, {"OutputColor", "Gray"}, {"HalftonePrint", "Off"}},
         Raster("600", "1", "ON", "RASTER", "STANDARD")},
        {{{"OutputColor", nullptr}, {"HalftonePrint", "Off"}}, Raster("600", "8", "ON", "RASTER")},  // as gray
        {{{"pfsst_ImagerType", "ZERO"}, {"OutputColor", nullptr}, {"HalftonePrint", "Off"}},
         Raster("600", "1", "ON", "RASTER", "STANDARD")},
        {{{"pfsst_ImagerType", "Mono"}, {"OutputColor", "Gray"}, {"GuaranteePrint", "On"}},
         Raster("600", "1", "OFF", "RASTER")},
        {{{"pfsst_ImagerType", "Mono"}}, ""},  // colour output has no row
        {{{"pfsst_ImagerType", "Mono"}, {"ImageQuality", "HighResolution"}}, Raster("1200", "1", "ON", "RASTER")},
        {{{"GuaranteePrint", nullptr}}, ""},
        {{{"pfsst_ImagerType", "Inkjet"}}, ""},
        {{{"pfsst_ImagerType", nullptr}}, ""},
        {{}, "", PDL_KIND_PCL, "Fax"},
    });
    // Set lines are not written in the compact mode; the attributes are.
    mgr_.options.clear();
    // The options of the last table row are gone after the clear, so the plain base is loaded
    // again; it is the one whose full text is known from the first row.
    for (const Setting& s : base) {
        mgr_.Set(s.first, s.second);
    }
    // The last row of the table left "Fax" as the job type, which would make the item write
    // nothing and hide what the mode does.
    ASSERT_TRUE(info_->SetStringA(JI_JOB_TYPE, "NormalPrint"));
    // Of the four lines the base gives in the default mode, RESOLUTION, BITSPERPIXEL and
    // IMAGEADAPT drop out and DRDM alone remains.
    EXPECT_EQ(Make<CPJLItem_RESOLUTION>(PDL_KIND_PCL, PJL_MODE_COMPACT), "@DRDM=RASTER\n");
}

// These four items each write one attribute from a few settings. They share a test but not their
// gates, so each has its own table, and three of them start from an empty base.
TEST_F(ScreeningItemTest, SingleAttributes) {
    // A missing imager type still gives ON, but ORQLED gives no line. The guarantee, high
    // resolution or an unknown correction word each turn the value to OFF, and a correction that
    // cannot be read gives no line. The base sets neither guarantee nor quality, so their absence
    // does not force OFF.
    RunAll<CPJLItem_GREN>({{"pfsst_ImagerType", "Corin"}, {"GradationCorrection", "On"}}, {
        {{}, Attr("GREN", "ON")},
        {{{"pfsst_ImagerType", nullptr}}, Attr("GREN", "ON")},
        {{{"pfsst_ImagerType", "ORQLED"}}, ""},
        {{{"GuaranteePrint", "On"}}, Attr("GREN", "OFF")},
        {{{"ImageQuality", "HighResolution"}}, Attr("GREN", "OFF")},
        {{{"GradationCorrection", "Strong"}}, Attr("GREN", "OFF")},
        {{{"GradationCorrection", nullptr}}, ""},
        {{}, Attr("GREN", "ON"), PDL_KIND_ZRN, "Fax"},
        {{}, "", PDL_KIND_ZRN, "Form"},
        {{}, "", PDL_KIND_PS},
    });
    // The words map to 1 through 4 in rising order of sharpness. A word outside the list gives no
    // line rather than the nearest value.
    RunAll<CPJLItem_IDFT>({}, {
        {{{"Sharpness", "None"}}, Attr("IDFT", "1")},
        {{{"Sharpness", "Low"}}, Attr("IDFT", "2")},
        {{{"Sharpness", "Medium"}}, Attr("IDFT", "3")},
        {{{"Sharpness", "High"}}, Attr("IDFT", "4")},
        {{{"Sharpness", "Max"}}, ""},
        {{{"Sharpness", "High"}}, "", PDL_KIND_PCL, "Fax"},
    });
    // The sign is turned round: setting 2 is written as -2, and -1 as 1. An unknown value such as
    // 3 still gives a line, with nothing after the equals sign, while a missing setting gives
    // none. The item also writes under PostScript, where the row names the line end itself.
    RunAll<CPJLItem_LWAD>({}, {
        {{{"LineWeightAdjustment", "2"}}, Attr("LWAD", "-2")},
        {{{"LineWeightAdjustment", "1"}}, Attr("LWAD", "-1")},
        {{{"LineWeightAdjustment", "Zero"}}, Attr("LWAD", "0")},
        {{{"LineWeightAdjustment", "-1"}}, Attr("LWAD", "1")},
        {{{"LineWeightAdjustment", "-2"}}, Attr("LWAD", "2", "\r\n"), PDL_KIND_PS},
        {{{"LineWeightAdjustment", "3"}}, Attr("LWAD", "")},
        {{}, ""},
        {{{"LineWeightAdjustment", "1"}}, "", PDL_KIND_PCL, "Fax"},
    });
    // Written under ZRN and not under PCL. A fax keeps the line and a form does not, and only the
    // words On and Off count: Auto gives nothing.
    RunAll<CPJLItem_EMOD>({}, {
        {{{"LeafwisePrint", "On"}}, Attr("EMOD", "ON"), PDL_KIND_ZRN},
        {{{"LeafwisePrint", "Off"}}, Attr("EMOD", "OFF"), PDL_KIND_ZRN, "Fax"},
        {{{"LeafwisePrint", "Auto"}}, "", PDL_KIND_ZRN},
        {{{"LeafwisePrint", "On"}}, ""},  // PCL
        {{{"LeafwisePrint", "On"}}, "", PDL_KIND_ZRN, "Form"},
    });
}

// Catches a row lost or added by accident, which the worked rows would miss if no case happened to
// use it. Whoever changes a table on purpose must change its count here too.
TEST(ScreeningTables, ShapesOfTheTables) {
    // All four share the row count of 42, and each has a table for colour processing. The imager
    // name is printed on failure because the loop hides which one it was.
    for (const char* imager : {"Corin", "ORQLED", "ORQLaser", "CorinV2"}) {
        EXPECT_EQ(GetScreenTable(imager).count, 42u) << imager;
        EXPECT_NE(GetColorProcessingTable(imager), nullptr) << imager;
    }
    EXPECT_EQ(GetScreenTable("ZERO").count, 43u);
    EXPECT_EQ(GetScreenTable("Mono").count, 4u);
    // Callers must expect a null table: Mono has screens and raster rows but no colour processing,
    // which is why that item writes nothing for it.
    EXPECT_EQ(GetColorProcessingTable("Mono"), nullptr);
    EXPECT_EQ(GetRasterTable("Corin").count, 8u);
    EXPECT_EQ(GetRasterTable("ORQLaser").count, 8u);
    EXPECT_EQ(GetRasterTable("CorinV2").count, 9u);
    EXPECT_EQ(GetRasterTable("Mono").count, 5u);
    // A name that matches no imager type gives a result with null rows, so a caller can tell it
    // from a real table. "Laser" is not taken as a short form of ORQLaser.
    EXPECT_EQ(GetRasterTable("Laser").rows, nullptr);
    CPjlItemTable table;
    AddScreeningPjlItems(table);
    // One id may stand for several lines: the Screens item writes three attributes, and the
    // resolution item up to five lines. Seven ids therefore cover all the output tested above.
    for (PjlItemId id : {PjlItemId::Screens, PjlItemId::CompressionUCR, PjlItemId::Resolution_ImageMode,
                         PjlItemId::GREN,
                         PjlItemId::IDFT, PjlItemId::LWAD, PjlItemId::EMOD}) {
        EXPECT_NE(table.Find(id), nullptr) << static_cast<int>(id);
    }
}

}  // namespace
