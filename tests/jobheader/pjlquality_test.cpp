// The job-header items of image quality and colour: each item's line (or none) from a table of
// settings, job types and page description languages, the colour balance rows and where they
// stop, selectability, and the gray guarantee by imager type.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "jobheader/jobheader.h"
#include "jobheader/pjlquality.h"
#include "pjlitemtest.h"

namespace {

using namespace Kwpf;
using KwPjlItemTest::Attr;
using KwPjlItemTest::Set;
using KwPjlItemTest::Setting;

// Runs the job-header items of quality and colour one at a time and compares the exact text each
// one writes. A case carries an item factory, the settings it reads, the page description kind,
// the job type and the features to mark as not selectable. Run loads these into the manager and
// job info that the rows of a test share, makes the item and returns its text; RunAll does this
// for a whole table. Since that state is shared, Run resets it before each item. The last two
// tests go across the group: one joins the output of fourteen items under two kinds, the other
// looks the items up by id.
struct QualityCase {
    PjlItemFactory item;
    std::vector<Setting> settings;
    std::string expected;
    // The three defaults stand last so that a row may end after its expected text and then means a
    // normal print job under PCL. Rows are filled by position, so a row that names an unselectable
    // feature must spell out kind and job type first.
    DWORD kind = PDL_KIND_PCL;
    const char* jobType = "NormalPrint";
    // Feature names, not option values: {"ImageEnhancement"} marks the whole feature, and the RET
    // item then writes OFF although its setting is On.
    std::vector<std::string> unselectable = {};
};

// Gives each case a clean start on the fixture's manager and job info, so the order of the rows in
// a table does not matter.
class QualityItemTest : public KwPjlItemTest::ItemTest {
protected:
    // Returns the item's text instead of checking it, which lets a test try another mode or join
    // the output of several items. The expected field of the case is not looked at here, so direct
    // callers leave it empty.
    std::string Run(const QualityCase& c, DWORD mode = PJL_MODE_JOBATTR) {
        // Without these two calls a setting or a mark of the row before would stay, and a row such
        // as RET with no settings, which expects no line, would still see ImageEnhancement.
        mgr_.options.clear();
        mgr_.unselectable.clear();
        for (const Setting& s : c.settings) {
            mgr_.Set(s.first, s.second);
        }
        mgr_.unselectable.insert(c.unselectable.begin(), c.unselectable.end());
        // Written on every run, also for the default type, because the job info outlives the row:
        // a "Fax" left from the row before would silence items such as ECONOMODE.
        EXPECT_TRUE(info_->SetStringA(JI_JOB_TYPE, c.jobType));
        // The item is made only after settings, marks and job type are in place, so it sees the
        // full case whether it reads them when built or in Make.
        return c.item(&mgr_, info_.get())->Make(mode, c.kind);
    }
    // Uses EXPECT, so one failing row does not hide those after it. The case number counts from 0
    // and starts again with each table.
    void RunAll(const std::vector<QualityCase>& cases) {
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(Run(cases[i]), cases[i].expected) << "case " << i;
        }
    }
};

// Shortens the table rows: F<CPJLItem_RET> is the address of the factory function for that item
// class, so a row can hold the item to test as plain data.
template <class T>
constexpr PjlItemFactory F = &MakePjlItem<T>;

// Two results are easy to mix up: a colour setting that cannot be read gives GRAYSCALE, while the
// readable value "Color" gives no line. The PostScript row spells out its text to fix the line end
// as a carriage return and line feed. A form under ZRN keeps the line; a fax under PCL does not.
TEST_F(QualityItemTest, RenderModeFollowsTheOutputColourForEveryKind) {
    RunAll({
        {F<CPJLItem_RENDERMODE>, {}, Set("RENDERMODE", "GRAYSCALE")},  // unreadable
        {F<CPJLItem_RENDERMODE>, {{"OutputColor", "Auto"}}, Set("RENDERMODE", "COLOR")},
        {F<CPJLItem_RENDERMODE>, {{"OutputColor", "DualColorMagenta"}}, Set("RENDERMODE", "COLOR")},
        {F<CPJLItem_RENDERMODE>, {{"OutputColor", "Gray"}}, Set("RENDERMODE", "GRAYSCALE")},
        {F<CPJLItem_RENDERMODE>, {{"OutputColor", "Color"}}, ""},
        {F<CPJLItem_RENDERMODE>, {{"OutputColor", "Auto"}}, "@PJL SET RENDERMODE=COLOR\r\n", PDL_KIND_PS},
        {F<CPJLItem_RENDERMODE>, {{"OutputColor", "Auto"}}, Set("RENDERMODE", "COLOR"), PDL_KIND_ZRN, "Form"},
        {F<CPJLItem_RENDERMODE>, {{"OutputColor", "Auto"}}, "", PDL_KIND_PCL, "Fax"},
    });
    // A set line: nothing in the compact mode.
    EXPECT_EQ(Run({F<CPJLItem_RENDERMODE>, {{"OutputColor", "Auto"}}, ""}, PJL_MODE_COMPACT), "");
    // A set line appears in the SET mode as well as in the default JOBATTR mode. The TGRT
    // attribute further down behaves the other way round: it has a compact form and nothing in the
    // SET mode.
    EXPECT_EQ(Run({F<CPJLItem_RENDERMODE>, {{"OutputColor", "Auto"}}, ""}, PJL_MODE_SET), Set("RENDERMODE", "COLOR"));
}

// Separates three outcomes: a value, a forced OFF and no line. An unselectable feature turns On
// into OFF for RET, IREC and PBLK. An unknown word differs by item: "Auto" gives no line for RET
// and PBLK but OFF for IREC. A setting that is missing altogether gives no line for RET and IREC.
TEST_F(QualityItemTest, TonerSaveAndSelectableItems) {
    RunAll({
        {F<CPJLItem_ECONOMODE>, {{"TonerSave", "On"}}, Set("ECONOMODE", "ON")},
        {F<CPJLItem_ECONOMODE>, {{"TonerSave", "Off"}}, Set("ECONOMODE", "OFF")},
        {F<CPJLItem_ECONOMODE>, {{"TonerSave", "Light"}}, Set("ECONOMODE", "MODE1")},
        {F<CPJLItem_ECONOMODE>, {{"TonerSave", "Lighter"}}, Set("ECONOMODE", "MODE2")},
        {F<CPJLItem_ECONOMODE>, {{"TonerSave", "Lightest"}}, Set("ECONOMODE", "MODE3")},
        {F<CPJLItem_ECONOMODE>, {{"TonerSave", "Dark"}}, ""},
        {F<CPJLItem_ECONOMODE>, {{"TonerSave", "On"}}, "", PDL_KIND_PCL, "Fax"},
        {F<CPJLItem_ECONOMODE>, {{"TonerSave", "On"}}, "", PDL_KIND_ZRN, "Form"},
        {F<CPJLItem_RET>, {{"ImageEnhancement", "On"}}, Set("RET", "ON")},
        {F<CPJLItem_RET>, {{"ImageEnhancement", "On"}}, Set("RET", "OFF"), PDL_KIND_PCL, "NormalPrint",
         {"ImageEnhancement"}},
        {F<CPJLItem_RET>, {{"ImageEnhancement", "Off"}}, Set("RET", "OFF")},
        {F<CPJLItem_RET>, {{"ImageEnhancement", "Auto"}}, ""},
        {F<CPJLItem_RET>, {}, ""},
        {F<CPJLItem_IREC>, {{"BitmapSmoothing", "On"}}, Attr("IREC", "ON")},
        {F<CPJLItem_IREC>, {{"BitmapSmoothing", "On"}}, Attr("IREC", "OFF"), PDL_KIND_PCL, "NormalPrint",
         {"BitmapSmoothing"}},
        {F<CPJLItem_IREC>, {{"BitmapSmoothing", "Auto"}}, Attr("IREC", "OFF")},
        {F<CPJLItem_IREC>, {}, ""},
        {F<CPJLItem_PBLK>, {{"PrintAsGray", "On"}}, Attr("PBLK", "ON"), PDL_KIND_ZRN},
        {F<CPJLItem_PBLK>, {{"PrintAsGray", "On"}}, Attr("PBLK", "OFF"), PDL_KIND_ZRN, "NormalPrint", {"PrintAsGray"}},
        {F<CPJLItem_PBLK>, {{"PrintAsGray", "Off"}}, Attr("PBLK", "OFF"), PDL_KIND_ZRN},
        {F<CPJLItem_PBLK>, {{"PrintAsGray", "Auto"}}, "", PDL_KIND_ZRN},
    });
}

// The gates differ by item, so they must not be merged. On a PCL fax DSHP is silent but SBKP still
// writes its line, while a PCL form silences SBKP too. AOTB writes nothing under PCL and its line
// under ZRN. For unknown words, TGRT drops the line but SBKP writes OFF. FSCM maps words instead
// of On and Off: Standard becomes NORMAL and Automatic becomes BOTH.
TEST_F(QualityItemTest, TwoStateItemsAndTheirGates) {
    RunAll({
        {F<CPJLItem_TGRT>, {{"TextSmoothing", "On"}}, Attr("TGRT", "ON")},
        {F<CPJLItem_TGRT>, {{"TextSmoothing", "Off"}}, Attr("TGRT", "OFF")},
        {F<CPJLItem_TGRT>, {{"TextSmoothing", "Auto"}}, ""},
        {F<CPJLItem_GGRT>, {{"LineSmoothing", "On"}}, Attr("GGRT", "ON")},
        {F<CPJLItem_TRAP>, {{"Trapping", "Off"}}, Attr("TRAP", "OFF")},
        {F<CPJLItem_DSHP>, {{"MTFCorrection", "On"}}, Attr("DSHP", "ON")},
        {F<CPJLItem_DSHP>, {{"MTFCorrection", "On"}}, "", PDL_KIND_PCL, "Fax"},
        {F<CPJLItem_AOTB>, {{"BarcodeMode", "On"}}, ""},  // PCL
        {F<CPJLItem_AOTB>, {{"BarcodeMode", "On"}}, Attr("AOTB", "ON"), PDL_KIND_ZRN},
        {F<CPJLItem_SBKP>, {{"SkipBlankPages", "On"}}, Attr("SBKP", "ON")},
        {F<CPJLItem_SBKP>, {{"SkipBlankPages", "Sometimes"}}, Attr("SBKP", "OFF")},
        {F<CPJLItem_SBKP>, {{"SkipBlankPages", "On"}}, Attr("SBKP", "ON"), PDL_KIND_PCL, "Fax"},
        {F<CPJLItem_SBKP>, {{"SkipBlankPages", "On"}}, "", PDL_KIND_PCL, "Form"},
        {F<CPJLItem_SBKP>, {}, ""},
        {F<CPJLItem_FSCM>, {{"TransparentProcessing", "Standard"}}, Attr("FSCM", "NORMAL")},
        {F<CPJLItem_FSCM>, {{"TransparentProcessing", "ROP"}}, Attr("FSCM", "ROP")},
        {F<CPJLItem_FSCM>, {{"TransparentProcessing", "Automatic"}}, Attr("FSCM", "BOTH"), PDL_KIND_ZRN, "Fax"},
        {F<CPJLItem_FSCM>, {{"TransparentProcessing", "Other"}}, ""},
    });
    // The compact form of an attribute.
    EXPECT_EQ(Run({F<CPJLItem_TGRT>, {{"TextSmoothing", "On"}}, ""}, PJL_MODE_COMPACT), "@TGRT=ON\n");
    // An attribute line belongs to the JOBATTR and compact modes, so the SET mode gives an empty
    // text even though the setting is On.
    EXPECT_EQ(Run({F<CPJLItem_TGRT>, {{"TextSmoothing", "On"}}, ""}, PJL_MODE_SET), "");
}

// The imager type decides first: ORQLaser, Mono or a missing type gives no line, whatever the
// guarantee setting says. A missing output colour does not count as gray here, unlike in
// RENDERMODE: TextOnly on Corin without a colour gives TEXT. On ORQLED, Standard quality gives OFF
// only with GuaranteePrint Off; when that setting is missing the result is TEXT, as with On.
TEST_F(QualityItemTest, GrayGuaranteeByImagerType) {
    RunAll({
        {F<CPJLItem_GRGU>, {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "Corin"}}, Attr("GRGU", "TEXT")},
        {F<CPJLItem_GRGU>, {{"GrayGuaranteed", "GraphicOnly"}, {"pfsst_ImagerType", "ZERO"}}, Attr("GRGU", "GRAPHICS")},
        {F<CPJLItem_GRGU>, {{"GrayGuaranteed", "TextGraphic"}, {"pfsst_ImagerType", "CorinV2"}},
         Attr("GRGU", "TEXTGRAPHICS")},
        {F<CPJLItem_GRGU>, {{"GrayGuaranteed", "Other"}, {"pfsst_ImagerType", "Corin"}}, ""},
        {F<CPJLItem_GRGU>, {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "ORQLaser"}}, ""},
        {F<CPJLItem_GRGU>, {{"GrayGuaranteed", "TextOnly"}}, ""},
        {F<CPJLItem_GRGU>, {{"pfsst_ImagerType", "Corin"}}, ""},
        // Gray output turns it off on the four imager types, and only there.
        {F<CPJLItem_GRGU>, {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "Corin"}, {"OutputColor", "Gray"}},
         Attr("GRGU", "OFF")},
        {F<CPJLItem_GRGU>, {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "ORQLED"}, {"OutputColor", "Gray"}},
         Attr("GRGU", "OFF")},
        {F<CPJLItem_GRGU>, {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "Mono"}, {"OutputColor", "Gray"}}, ""},
        // The ORQLED imager's own rules of quality and guarantee print.
        {F<CPJLItem_GRGU>,
         {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "ORQLED"}, {"ImageQuality", "Standard"},
          {"GuaranteePrint", "Off"}},
         Attr("GRGU", "OFF")},
        {F<CPJLItem_GRGU>,
         {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "ORQLED"}, {"ImageQuality", "Standard"},
          {"GuaranteePrint", "On"}},
         Attr("GRGU", "TEXT")},
        {F<CPJLItem_GRGU>,
         {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "ORQLED"}, {"ImageQuality", "Standard"}},
         Attr("GRGU", "TEXT")},
        {F<CPJLItem_GRGU>,
         {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "ORQLED"}, {"ImageQuality", "HighQuality"}},
         Attr("GRGU", "OFF")},
        {F<CPJLItem_GRGU>,
         {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "Corin"}, {"ImageQuality", "HighQuality"}},
         Attr("GRGU", "TEXT")},
        {F<CPJLItem_GRGU>, {{"GrayGuaranteed", "TextOnly"}, {"pfsst_ImagerType", "Corin"}}, "", PDL_KIND_PCL, "Fax"},
    });
}

// Joins the rows in the order given. The whole text is compared, so the order of the keys is part
// of what is checked, and an empty list would mean no output.
std::string Balance(const std::vector<std::pair<const char*, int>>& rows) {
    std::string out;
    for (const auto& row : rows) {
        out += Attr(row.first, std::to_string(row.second));
    }
    return out;
}

// The written value is the adjustment plus 3, so -3 becomes 0, a missing setting 3 and 3 becomes
// 6. Rows end at the first adjustment outside -3 to 3: MiddleDensity_Magenta 5 is the fifth row,
// so four rows remain and LowDensity_Black 1 is never reached. With ColorSwitch Mono the start row
// is AJKH, so the HighDensity_Cyan value of 9 before it does no harm.
TEST_F(QualityItemTest, ColourBalanceRowsFromTheStartRowUntilAnAdjustmentOutOfRange) {
    const std::vector<std::pair<const char*, int>> all = {
        {"AJCH", 3}, {"AJCM", 3}, {"AJCL", 3}, {"AJMH", 3}, {"AJMM", 3}, {"AJML", 3},
        {"AJYH", 3}, {"AJYM", 3}, {"AJYL", 3}, {"AJKH", 3}, {"AJKM", 3}, {"AJKL", 3},
    };
    // The item writes nothing unless this setting is On; a missing setting acts like Off, as the
    // first two rows show.
    const Setting on = {"AdjustColorBalance", "On"};
    RunAll({
        {F<CPJLItem_AJCH>, {{"AdjustColorBalance", "Off"}, {"HighDensity_Cyan", "2"}}, ""},
        {F<CPJLItem_AJCH>, {{"HighDensity_Cyan", "2"}}, ""},
        {F<CPJLItem_AJCH>, {on}, Balance(all)},
        {F<CPJLItem_AJCH>,
         {on, {"HighDensity_Cyan", "-3"}, {"LowDensity_Yellow", "3"}, {"MiddleDensity_Black", "-1"}},
         Balance({{"AJCH", 0}, {"AJCM", 3}, {"AJCL", 3}, {"AJMH", 3}, {"AJMM", 3}, {"AJML", 3}, {"AJYH", 3},
                  {"AJYM", 3}, {"AJYL", 6}, {"AJKH", 3}, {"AJKM", 2}, {"AJKL", 3}})},
        {F<CPJLItem_AJCH>, {on, {"ColorSwitch", "Mono"}, {"HighDensity_Cyan", "9"}, {"LowDensity_Black", "1"}},
         Balance({{"AJKH", 3}, {"AJKM", 3}, {"AJKL", 4}})},
        {F<CPJLItem_AJCH>, {on, {"MiddleDensity_Magenta", "5"}, {"LowDensity_Black", "1"}},
         Balance({{"AJCH", 3}, {"AJCM", 3}, {"AJCL", 3}, {"AJMH", 3}})},
        {F<CPJLItem_AJCH>, {on, {"HighDensity_Cyan", "-4"}}, ""},
        // A fax keeps its colour rows at the middle, even out of range ones; black rows count.
        {F<CPJLItem_AJCH>, {on, {"HighDensity_Cyan", "2"}, {"LowDensity_Cyan", "7"}, {"HighDensity_Black", "-3"}},
         Balance({{"AJCH", 3}, {"AJCM", 3}, {"AJCL", 3}, {"AJMH", 3}, {"AJMM", 3}, {"AJML", 3}, {"AJYH", 3},
                  {"AJYM", 3}, {"AJYL", 3}, {"AJKH", 0}, {"AJKM", 3}, {"AJKL", 3}}),
         PDL_KIND_PCL, "Fax"},
        {F<CPJLItem_AJCH>, {on}, "", PDL_KIND_PCL, "Form"},
        {F<CPJLItem_AJCH>, {on}, "", PDL_KIND_PS},
    });
}

TEST_F(QualityItemTest, PostScriptGetsOnlyTheRenderMode) {
    // Every item below gets a setting that makes it write under ZRN. That way an empty PostScript
    // result comes from the kind and not from a missing option.
    const std::vector<Setting> settings = {
        {"OutputColor", "Auto"},         {"TonerSave", "On"},          {"ImageEnhancement", "On"},
        {"AdjustColorBalance", "On"},    {"BitmapSmoothing", "On"},    {"Trapping", "On"},
        {"MTFCorrection", "On"},         {"TextSmoothing", "On"},      {"LineSmoothing", "On"},
        {"SkipBlankPages", "On"},        {"BarcodeMode", "On"},        {"PrintAsGray", "On"},
        {"GrayGuaranteed", "TextOnly"},  {"pfsst_ImagerType", "Corin"}, {"TransparentProcessing", "ROP"},
    };
    const PjlItemFactory items[] = {
        F<CPJLItem_RENDERMODE>, F<CPJLItem_ECONOMODE>, F<CPJLItem_RET>,  F<CPJLItem_AJCH>, F<CPJLItem_IREC>,
        F<CPJLItem_TRAP>,       F<CPJLItem_DSHP>,      F<CPJLItem_TGRT>, F<CPJLItem_GGRT>, F<CPJLItem_SBKP>,
        F<CPJLItem_AOTB>,       F<CPJLItem_PBLK>,      F<CPJLItem_GRGU>, F<CPJLItem_FSCM>,
    };
    std::string ps;
    // Thirteen items write one line each and the colour balance item writes twelve, so 25 lines
    // are expected, which is the 14 + 11 of the check.
    std::string zrn;
    for (PjlItemFactory item : items) {
        ps += Run({item, settings, "", PDL_KIND_PS});
        zrn += Run({item, settings, "", PDL_KIND_ZRN});
    }
    EXPECT_EQ(ps, "@PJL SET RENDERMODE=COLOR\r\n");
    // Under ZRN every item of the group has its line.
    EXPECT_EQ(KwPjlTest::SplitLines(zrn, "\n").size(), 14u + 11u) << zrn;
}

// Guards the registration: the other tests build items straight from their factories and would
// still pass if an item were left out of the table.
TEST(ImageQualityItemTable, EveryStepHasItsItem) {
    CPjlItemTable table;
    AddImageQualityPjlItems(table);
    // The ids match the fourteen classes of the test above; ColorBalance is one id although its
    // item writes up to twelve lines. A new item of this group needs an entry here as well.
    for (PjlItemId id : {PjlItemId::RenderMode, PjlItemId::EconoMode, PjlItemId::RET, PjlItemId::ColorBalance,
                         PjlItemId::IREC, PjlItemId::TRAP, PjlItemId::DSHP, PjlItemId::TGRT, PjlItemId::GGRT,
                         PjlItemId::SBKP, PjlItemId::AOTB, PjlItemId::PBLK, PjlItemId::GRGU, PjlItemId::FSCM}) {
        EXPECT_NE(table.Find(id), nullptr) << static_cast<int>(id);
    }
}

}  // namespace
