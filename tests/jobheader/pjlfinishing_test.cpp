// The finishing items of the job header: for a table of settings, job types and PDL kinds the
// exact lines each item writes (or that it writes none): finisher, staple, punch, fold, the
// booklet items, trimming, square fold and offset stacking.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pjlfinishing.h"
#include "pjlitemtest.h"
#include "pjlsettings.h"

namespace {

using namespace Kwpf;
using KwPjlItemTest::Attr;
using KwPjlItemTest::Set;
using KwPjlTest::SettingsMgr;

using Settings = std::vector<std::pair<const char*, const char*>>;

// One row of a table. A feature that is not in the settings is unreadable for the item, which
// differs from one set to "Off" or "None". The last two members have defaults so that a row need
// name them only when it is about the PDL kind or the job type.
struct Case {
    const char* what;
    PjlItemFactory make;
    Settings settings;
    std::string expected;
    DWORD kind = PDL_KIND_PCL;
    const char* jobType = "NormalPrint";
};

// A manager with the settings and the A4 and A3 sizes of "PaperSize".
void Fill(SettingsMgr& mgr, const Settings& settings) {
    // Settings are applied in order, so a feature listed twice ends with its later value.
    for (const auto& [feature, option] : settings) {
        mgr.Set(feature, option);
    }
    // The dimensions are filed under "PaperSize" alone, even for tests whose size comes from
    // another feature. A4 has its long edge second and A3 has it first, so an item that took a
    // fixed position for the long edge would fail on one of them. "Odd" is 50 micrometres short of
    // A4's length to exercise rounding, and "Broken" has one number instead of two.
    mgr.optionAttributes[{"PaperSize/A4", "PaperDimension"}] = {"210000", "297000"};
    mgr.optionAttributes[{"PaperSize/A3", "PaperDimension"}] = {"420000", "297000"};
    mgr.optionAttributes[{"PaperSize/Odd", "PaperDimension"}] = {"210000", "296950"};
    mgr.optionAttributes[{"PaperSize/Broken", "PaperDimension"}] = {"210000"};
}

std::string WriteItem(PjlItemFactory make, const Settings& settings, DWORD kind, const char* jobType,
                DWORD mode = PJL_MODE_JOBATTR) {
    // Manager and job info are new for each call, so no setting passes from one row to the next.
    // They are declared before the item, which holds pointers to them, and so are destroyed after
    // it.
    SettingsMgr mgr;
    Fill(mgr, settings);
    CJobInfo info;
    // The items look at the job type before they write, so it has to be in the job info before
    // Make() is called.
    EXPECT_TRUE(info.SetStringA(JI_JOB_TYPE, jobType));
    std::unique_ptr<CPJLItem> item = make(&mgr, &info);
    return item->Make(mode, kind);
}

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // A failed row is reported by its name and the loop goes on, so one run shows each row
        // that is wrong.
        EXPECT_EQ(WriteItem(c.make, c.settings, c.kind, c.jobType), c.expected) << c.what;
    }
}

// The factories share one pointer type whatever item class they build, which lets a single table
// or array mix different items.
const PjlItemFactory kFINISH = &MakePjlItem<CPJLItem_FINISH>;
const PjlItemFactory kSTAPLE = &MakePjlItem<CPJLItem_STAPLE>;
const PjlItemFactory kPUNCH = &MakePjlItem<CPJLItem_PUNCH>;
const PjlItemFactory kPNHN = &MakePjlItem<CPJLItem_PNHN>;
const PjlItemFactory kFOLD = &MakePjlItem<CPJLItem_FOLD>;
const PjlItemFactory kBKLT = &MakePjlItem<CPJLItem_BKLT>;
const PjlItemFactory kBKDN = &MakePjlItem<CPJLItem_BKDN>;
const PjlItemFactory kBKSG = &MakePjlItem<CPJLItem_BKSG>;
const PjlItemFactory kTRMR = &MakePjlItem<CPJLItem_TRMR>;
const PjlItemFactory kSQFD = &MakePjlItem<CPJLItem_SQFD>;
const PjlItemFactory kOFFSET = &MakePjlItem<CPJLItem_JOBOFFSET>;

// Settings under which every item writes at least one line.
const Settings kEverything = {
    {"Finisher", "AFinisher"},   {"StapleInMenu", "Staple2"},   {"2Staple", "P_L_L_T"},
    {"PunchHoleInMenu", "2Hole"}, {"FoldingType", "Off"},       {"PageLayout", "Booklet"},
    {"BookletFinishing", "Fold"}, {"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "5"},
    {"BindEdge", "LeftTop"},     {"BookletTrim", "Off"},       {"SquareFold", "Off"},
    {"OffsetStacking", "OffsetPerJob"},
};

// The settings make each item write something, so an empty result can come only from the PDL kind
// or the job type. The first group writes for PCL and ZRN but not for PostScript, the second also
// for PostScript. "Fax" and "Form" silence both groups.
TEST(PjlFinishingItems, GatesByKindAndJobType) {
    const PjlItemFactory pageLanguageOnly[] = {kFINISH, kSTAPLE, kPUNCH, kPNHN, kFOLD, kBKLT, kBKDN, kBKSG};
    const PjlItemFactory everyKind[] = {kTRMR, kSQFD, kOFFSET};
    for (PjlItemFactory make : pageLanguageOnly) {
        // This check must hold for the empty results below to mean anything: it proves that the
        // settings are sufficient for the item.
        EXPECT_NE(WriteItem(make, kEverything, PDL_KIND_PCL, "NormalPrint"), "");
        EXPECT_NE(WriteItem(make, kEverything, PDL_KIND_ZRN, "SaveToMailBox"), "");
        EXPECT_EQ(WriteItem(make, kEverything, PDL_KIND_PS, "NormalPrint"), "");
        EXPECT_EQ(WriteItem(make, kEverything, PDL_KIND_PCL, "Fax"), "");
        EXPECT_EQ(WriteItem(make, kEverything, PDL_KIND_PCL, "Form"), "");
    }
    for (PjlItemFactory make : everyKind) {
        EXPECT_NE(WriteItem(make, kEverything, PDL_KIND_PCL, "NormalPrint"), "");
        EXPECT_NE(WriteItem(make, kEverything, PDL_KIND_PS, "DelayedPrint"), "");
        EXPECT_EQ(WriteItem(make, kEverything, PDL_KIND_PS, "Fax"), "");
        EXPECT_EQ(WriteItem(make, kEverything, PDL_KIND_ZRN, "Form"), "");
    }
    // PostScript lines end with CR LF.
    EXPECT_EQ(WriteItem(kTRMR, kEverything, PDL_KIND_PS, "NormalPrint"), Attr("TRMR", "0", "\r\n"));
    // The settings ask for "OffsetPerJob", but they also turn on booklet finishing, which forces
    // offsetting off. That is why "OFF" with a count of 0 is expected here.
    EXPECT_EQ(WriteItem(kOFFSET, kEverything, PDL_KIND_PS, "NormalPrint"),
              Set("JOBOFFSET", "OFF", "\r\n") + Attr("OCSN", "0", "\r\n"));
}

// FINISH is "ON" as soon as one of staple, punch, fold or z-fold is in use; unreadable ones count
// as not in use. A finisher of "None" gives "NONE" even with a staple set, and an unreadable
// finisher writes no line. STAPLE needs a position pattern as well as a count: "Staple2" without
// one writes nothing. Orientation and pages per sheet can move the position, as in the n-up row,
// where a "TL" pattern ends as "BOTTOMLEFT". The saddle fold overrides "StapleInMenu" even when
// that is "Off".
TEST(PjlFinishingItems, FinisherStapleAndFold) {
    // PUNCH takes its edge from the staple pattern settings, or from page size and orientation for
    // mixed sizes: in landscape, B4 gives "LEFT" and A4 gives "BOTTOM". Without either it writes
    // nothing, while PNHN still gives the kind of hole. For FOLD a z-fold that is on with left or
    // right binding wins over "FoldingType". With another edge or an unreadable orientation the
    // item falls back to "FoldingType", and an unknown type there writes no line. The spelling
    // "BiFoldMutiple" is the option's name as the item expects it, so it must not be corrected
    // here.
    RunCases({
        {"no finisher", kFINISH, {{"Finisher", "None"}, {"StapleInMenu", "Staple1"}}, Set("FINISH", "NONE")},
        {"all neutral", kFINISH,
         {{"Finisher", "AFinisher"}, {"StapleInMenu", "Off"}, {"PunchHoleInMenu", "None"}, {"FoldingType", "Off"},
          {"ZFoldHalfSheet", "Off"}},
         Set("FINISH", "NONE")},
        {"none readable", kFINISH, {{"Finisher", "AFinisher"}}, Set("FINISH", "NONE")},
        {"staple", kFINISH, {{"Finisher", "AFinisher"}, {"StapleInMenu", "Staple1"}}, Set("FINISH", "ON")},
        {"punch", kFINISH, {{"Finisher", "AFinisher"}, {"PunchHoleInMenu", "4Hole"}}, Set("FINISH", "ON")},
        {"z-fold", kFINISH, {{"Finisher", "AFinisher"}, {"ZFoldHalfSheet", "On"}}, Set("FINISH", "ON")},
        {"finisher unreadable", kFINISH, {{"StapleInMenu", "Staple1"}}, ""},
        {"staple off", kSTAPLE, {{"StapleInMenu", "Off"}}, Set("STAPLE", "NONE")},
        {"staple quad", kSTAPLE, {{"StapleInMenu", "Staple4"}, {"2Staple", "P_R_L_B"}}, Set("STAPLE", "RIGHTQUAD")},
        {"staple n-up", kSTAPLE,
         {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}, {"Orientation", "Portrait"}, {"MultipleUp", "2Up"}},
         Set("STAPLE", "BOTTOMLEFT")},
        {"staple mixed pattern", kSTAPLE,
         {{"StapleInMenu", "Staple2"}, {"EnableMixSizePrint", "True"}, {"pfsst_MixSizeSettingPattern", "Second"},
          {"FitToOrientation", "On"}, {"BindPosition", "Pattern1"}, {"MixPageSize_RM", "A4"}},
         Set("STAPLE", "TOPDUAL")},
        {"staple no pattern", kSTAPLE, {{"StapleInMenu", "Staple2"}}, ""},
        {"staple unreadable", kSTAPLE, {}, ""},
        {"saddle", kSTAPLE, {{"FoldingType", "BiFoldAndStapleMultiple"}, {"StapleInMenu", "Off"}},
         Set("STAPLE", "SADDLE")},
        {"punch none", kPUNCH, {{"PunchHoleInMenu", "None"}}, Set("PUNCH", "NONE")},
        {"punch coil", kPUNCH, {{"PunchHoleInMenu", "CoilPunchTab"}, {"2Staple", "P_T_L_R"}}, Set("PUNCH", "TOP")},
        {"punch large mixed", kPUNCH,
         {{"PunchHoleInMenu", "3Hole"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "B4"},
          {"Orientation", "Landscape"}},
         Set("PUNCH", "LEFT")},
        {"punch mixed landscape", kPUNCH,
         {{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "A4"},
          {"Orientation", "Landscape"}},
         Set("PUNCH", "BOTTOM")},
        {"punch no pattern", kPUNCH, {{"PunchHoleInMenu", "2Hole"}}, ""},
        {"holes coil", kPNHN, {{"PunchHoleInMenu", "CoilPunchTab"}}, Attr("PNHN", "COIL")},
        {"holes 3", kPNHN, {{"PunchHoleInMenu", "3Hole"}}, Attr("PNHN", "THREE")},
        {"holes none", kPNHN, {{"PunchHoleInMenu", "None"}}, ""},
        {"z-fold left", kFOLD,
         {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "LeftBind"}, {"FoldingType", "Off"}},
         Attr("FOLD", "ZFOLDLEFT")},
        {"z-fold right", kFOLD, {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "RightBind"}},
         Attr("FOLD", "ZFOLDRIGHT")},
        {"z-fold other edge", kFOLD,
         {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "TopBind"}, {"FoldingType", "BiFoldSingleInside"}},
         Attr("FOLD", "BIFOLDINSIDE")},
        {"z-fold off", kFOLD,
         {{"ZFoldHalfSheet", "Off"}, {"ZFoldHalfSheetOrientation", "LeftBind"}, {"FoldingType", "Off"}},
         Attr("FOLD", "OFF")},
        {"z-fold orientation unreadable", kFOLD, {{"ZFoldHalfSheet", "On"}, {"FoldingType", "CTriFoldSingleOutside"}},
         Attr("FOLD", "LETTERCFOLDOUTSIDE")},
        {"bi-fold outside", kFOLD, {{"FoldingType", "BiFoldSingleOutside"}}, Attr("FOLD", "BIFOLDOUTSIDE")},
        {"bi-fold multiple", kFOLD, {{"FoldingType", "BiFoldMutiple"}}, Attr("FOLD", "BIFOLDMULTIOUTSIDE")},
        {"c-fold inside", kFOLD, {{"FoldingType", "CTriFoldSingleInside"}}, Attr("FOLD", "LETTERCFOLDINSIDE")},
        {"z tri-fold inside", kFOLD, {{"FoldingType", "ZTriFoldSingleInside"}}, Attr("FOLD", "LETTERZFOLDINSIDE")},
        {"z tri-fold outside", kFOLD, {{"FoldingType", "ZTriFoldSingleOutside"}}, Attr("FOLD", "LETTERZFOLDOUTSIDE")},
        {"unknown fold", kFOLD, {{"FoldingType", "Gate"}}, ""},
        {"fold unreadable", kFOLD, {}, ""},
    });
}

// One fold setting has to reach three items that do not call each other here. Staple and punch are
// both set to neutral values, so "ON" and "SADDLE" can come only from the fold type. If one item
// stopped recognising it, the header would contradict itself.
TEST(PjlFinishingItems, SaddleStitchGivesStapleFoldAndFinisher) {
    const Settings saddle = {{"Finisher", "AFinisher"}, {"FoldingType", "BiFoldAndStapleMultiple"},
                             {"StapleInMenu", "Off"}, {"PunchHoleInMenu", "None"}};
    EXPECT_EQ(WriteItem(kFINISH, saddle, PDL_KIND_PCL, "NormalPrint") + WriteItem(kSTAPLE, saddle, PDL_KIND_PCL, "NormalPrint") +
                  WriteItem(kFOLD, saddle, PDL_KIND_PCL, "NormalPrint"),
              Set("FINISH", "ON") + Set("STAPLE", "SADDLE") + Attr("FOLD", "BIFOLDMULTIOUTSIDE"));
}

// "PageLayout" and "BookletFinishing" act as gates for these items. A readable value other than a
// booklet, or finishing "Off", closes them; an unreadable one does not. Behind a closed gate BKLT
// still writes "OFF", whereas BKDN and BKSG write nothing.
TEST(PjlFinishingItems, BookletItems) {
    const Settings booklet = {{"PageLayout", "Booklet"}, {"BookletFinishing", "Fold"}};
    // Takes its argument by value, so the booklet settings are put in front of a copy. Standing
    // first, they would give way to a row that set the same feature again.
    auto with = [&](Settings more) {
        more.insert(more.begin(), booklet.begin(), booklet.end());
        return more;
    };
    // BKDN has two sources. With "AutoSubsets" it takes the text after the last underscore, so
    // "Max_Sheets_20" gives 20 and "Max15" gives no line. With "CustomSubsets" it takes the sheet
    // count as typed: "7" and "12" are accepted, while the three digits of "150" are too many and
    // drop the line instead of being cut. "NoSubsets" writes no number even if a sheet count is
    // set.
    RunCases({
        {"not a booklet", kBKLT, {{"PageLayout", "Standard"}, {"Divide", "AutoSubsets"}}, Attr("BKLT", "OFF")},
        {"finishing off", kBKLT, {{"PageLayout", "Booklet"}, {"BookletFinishing", "Off"}, {"Divide", "AutoSubsets"}},
         Attr("BKLT", "OFF")},
        {"no subsets", kBKLT, with({{"Divide", "NoSubsets"}}), Attr("BKLT", "NONEDIVIDE")},
        {"auto subsets", kBKLT, with({{"Divide", "AutoSubsets"}}), Attr("BKLT", "AUTODIVIDE")},
        {"custom subsets, layout unreadable", kBKLT, {{"Divide", "CustomSubsets"}}, Attr("BKLT", "MANUALDIVIDE")},
        {"divide unknown", kBKLT, with({{"Divide", "Halves"}}), ""},
        {"divide unreadable", kBKLT, booklet, ""},
        {"auto maximum", kBKDN, with({{"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Max_15"}}), Attr("BKDN", "15")},
        {"auto last underscore", kBKDN, with({{"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Max_Sheets_20"}}),
         Attr("BKDN", "20")},
        {"auto no underscore", kBKDN, with({{"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Max15"}}), ""},
        {"auto maximum unreadable", kBKDN, with({{"Divide", "AutoSubsets"}}), ""},
        {"custom sheets", kBKDN, with({{"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "12"}}), Attr("BKDN", "12")},
        {"custom sheets one digit", kBKDN, with({{"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "7"}}),
         Attr("BKDN", "7")},
        {"custom sheets too many digits", kBKDN, with({{"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "150"}}),
         ""},
        {"custom sheets unreadable", kBKDN, with({{"Divide", "CustomSubsets"}}), ""},
        {"no subsets", kBKDN, with({{"Divide", "NoSubsets"}, {"SheetsPerSubsets", "12"}}), ""},
        {"sheets, not a booklet", kBKDN,
         {{"PageLayout", "Standard"}, {"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "12"}}, ""},
        {"sheets, finishing off", kBKDN,
         {{"BookletFinishing", "Off"}, {"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "12"}}, ""},
        {"edge left", kBKSG, with({{"BindEdge", "LeftTop"}}), Attr("BKSG", "LEFT")},
        {"edge right, gate settings unreadable", kBKSG, {{"BindEdge", "RightBottom"}}, Attr("BKSG", "RIGHT")},
        {"edge other", kBKSG, with({{"BindEdge", "Top"}}), ""},
        {"edge, not a booklet", kBKSG, {{"PageLayout", "Poster"}, {"BindEdge", "LeftTop"}}, ""},
        {"edge, finishing off", kBKSG, {{"BookletFinishing", "Off"}, {"BindEdge", "LeftTop"}}, ""},
    });
}

// The number in this line does not come from a setting; the caller passes it in. It is written for
// the two multiple-sheet fold types and left out for a single or unreadable fold, for a layout
// that is not a booklet and for custom subsets. The saddle row still writes its number although
// booklet finishing is "Off", so that setting is no gate for this item.
TEST(PjlFinishingItems, BookletNumberNeedsTheMakersCount) {
    const struct {
        const char* what;
        Settings settings;
        bool counted;
        std::string expected;
    } cases[] = {
        {"multiple fold", {{"PageLayout", "Booklet"}, {"Divide", "AutoSubsets"}, {"FoldingType", "BiFoldMutiple"}},
         true, Attr("BKTP", "4")},
        {"saddle, finishing off", {{"FoldingType", "BiFoldAndStapleMultiple"}, {"BookletFinishing", "Off"}}, true,
         Attr("BKTP", "4")},
        {"no count", {{"PageLayout", "Booklet"}, {"FoldingType", "BiFoldMutiple"}}, false, ""},
        {"single fold", {{"PageLayout", "Booklet"}, {"FoldingType", "BiFoldSingleInside"}}, true, ""},
        {"fold unreadable", {{"PageLayout", "Booklet"}}, true, ""},
        {"not a booklet", {{"PageLayout", "Standard"}, {"FoldingType", "BiFoldMutiple"}}, true, ""},
        {"custom subsets", {{"Divide", "CustomSubsets"}, {"FoldingType", "BiFoldMutiple"}}, true, ""},
    };
    for (const auto& c : cases) {
        // Each row runs for both kinds because the item writes nothing for PostScript, even when a
        // count is given.
        for (DWORD kind : {PDL_KIND_PCL, PDL_KIND_PS}) {
            SettingsMgr mgr;
            Fill(mgr, c.settings);
            CJobInfo info;
            CPJLItem_BKTP item(&mgr, &info);
            int32_t count = 4;
            // A null pointer says that no count is known, which is different from a count of zero.
            // The line is then left out even if the settings would allow it.
            const std::string written = item.MakeWithData(PJL_MODE_JOBATTR, kind, c.counted ? &count : nullptr);
            EXPECT_EQ(written, kind == PDL_KIND_PS ? "" : c.expected) << c.what;
        }
    }
}

// The value is half of the long edge in tenths of a millimetre, minus the trim: 1485 - 10 = 1475
// for A4, and 2100 - 10 = 2090 for A3, whose long edge is stored first. "Odd" has 296950
// micrometres, which is 2969.5 tenths, rounded up to 2970 before halving. A line is written only
// for a result above zero, so a trim of 1484 still gives 1 but 1485 gives none. A negative trim
// adds to the width. With the trim "Off" the value is 0 and the width is not looked at.
TEST(PjlFinishingItems, BookletTrim) {
    // "StandardPaperSize" names the feature that holds the size. "PaperSize" is set to A3 as a
    // decoy: an item that read it directly would give A3's result instead of that of the size
    // passed in.
    auto trim = [](const char* width, const char* size = "A4") {
        return Settings{{"BookletTrim", "On"}, {"StandardPaperSize", "OutputPaperSize"}, {"OutputPaperSize", size},
                        {"PaperSize", "A3"}, {"TrimWidth", width}};
    };
    RunCases({
        // 297000 micrometres: 2970 tenths of a millimetre, half of it 1485.
        {"A4, trim 10", kTRMR, trim("10"), Attr("TRMR", "1475")},
        {"A4, trim 0", kTRMR, trim("0"), Attr("TRMR", "1485")},
        {"A4, trim 1484", kTRMR, trim("1484"), Attr("TRMR", "1")},
        {"A4, trim 1485", kTRMR, trim("1485"), ""},
        {"A4, trim 2000", kTRMR, trim("2000"), ""},
        {"negative trim", kTRMR, trim("-15"), Attr("TRMR", "1500")},
        {"A3 on its side", kTRMR, trim("10", "A3"), Attr("TRMR", "2090")},
        {"long edge rounded half up", kTRMR, trim("0", "Odd"), Attr("TRMR", "1485")},
        {"dimension incomplete", kTRMR, trim("10", "Broken"), ""},
        {"size without dimension", kTRMR, trim("10", "Letter"), ""},
        {"off", kTRMR, {{"BookletTrim", "Off"}, {"TrimWidth", "2000"}}, Attr("TRMR", "0")},
        {"trim unreadable", kTRMR, {{"StandardPaperSize", "PaperSize"}, {"PaperSize", "A4"}, {"TrimWidth", "10"}}, ""},
        {"size feature unreadable", kTRMR, {{"BookletTrim", "On"}, {"PaperSize", "A4"}, {"TrimWidth", "10"}}, ""},
        {"width unreadable", kTRMR, {{"BookletTrim", "On"}, {"StandardPaperSize", "PaperSize"}, {"PaperSize", "A4"}},
         ""},
    });
    // Called directly, the calculation returns its number without a lower limit: 1485 - 3000 =
    // -1515. Rejecting results that are not positive is left to the writing step. An unreadable
    // size gives 0, so the return value alone cannot tell it from a trim that uses up the whole
    // half. The same item follows the changes in the manager, because the settings are read on
    // each call.
    SettingsMgr mgr;
    Fill(mgr, trim("10"));
    CJobInfo info;
    CPJLItem_TRMR item(&mgr, &info);
    EXPECT_EQ(item.GetTrimmedWidth(), 1475);
    mgr.Set("TrimWidth", "3000");
    EXPECT_EQ(item.GetTrimmedWidth(), -1515);
    mgr.Remove("OutputPaperSize");
    EXPECT_EQ(item.GetTrimmedWidth(), 0);
}

// The fold is not tested for "On": "Auto" is accepted as well, and "Off" alone is shown to switch
// it off, whatever the strength. Strengths run from "Weaker" as LEVEL1 to "Stronger" as LEVEL5. An
// unknown or unreadable strength drops the line; there is no default level.
TEST(PjlFinishingItems, SquareFold) {
    RunCases({
        {"off", kSQFD, {{"SquareFold", "Off"}, {"Strength", "Strong"}}, Attr("SQFD", "OFF")},
        {"stronger", kSQFD, {{"SquareFold", "On"}, {"Strength", "Stronger"}}, Attr("SQFD", "LEVEL5")},
        {"strong", kSQFD, {{"SquareFold", "On"}, {"Strength", "Strong"}}, Attr("SQFD", "LEVEL4")},
        {"normal", kSQFD, {{"SquareFold", "On"}, {"Strength", "Normal"}}, Attr("SQFD", "LEVEL3")},
        {"weak", kSQFD, {{"SquareFold", "On"}, {"Strength", "Weak"}}, Attr("SQFD", "LEVEL2")},
        {"weaker", kSQFD, {{"SquareFold", "Auto"}, {"Strength", "Weaker"}}, Attr("SQFD", "LEVEL1")},
        {"unknown strength", kSQFD, {{"SquareFold", "On"}, {"Strength", "Hard"}}, ""},
        {"strength unreadable", kSQFD, {{"SquareFold", "On"}}, ""},
        {"unreadable", kSQFD, {{"Strength", "Strong"}}, ""},
    });
}

// The side tray, booklet finishing and a fold each force "OFF" with a count of 0, ahead of the
// stacking setting, which in the side tray case may even be unreadable. Otherwise the setting
// decides. "OffsetPerPage" takes its count from "PageOffset" and "OffsetPerCollate" from
// "CollateOffset"; the rows set them to 3 and 5 so that a mix-up shows. An unreadable count leaves
// an empty value, not a missing line. Per set and per job write no count line at all.
TEST(PjlFinishingItems, OffsetStacking) {
    // The last row sets a paper type, an input tray and an output size without supplying a
    // description. A macro that cannot be evaluated must count as no objection; otherwise a device
    // without a description could never offset its jobs.
    RunCases({
        {"per page", kOFFSET, {{"OffsetStacking", "OffsetPerPage"}, {"PageOffset", "3"}, {"CollateOffset", "5"}},
         Set("JOBOFFSET", "PAGES") + Attr("OCSN", "3")},
        {"per page, count unreadable", kOFFSET, {{"OffsetStacking", "OffsetPerPage"}},
         Set("JOBOFFSET", "PAGES") + Attr("OCSN", "")},
        {"per collate", kOFFSET, {{"OffsetStacking", "OffsetPerCollate"}, {"PageOffset", "3"}, {"CollateOffset", "5"}},
         Set("JOBOFFSET", "COPIES") + Attr("OCSN", "5")},
        {"none", kOFFSET, {{"OffsetStacking", "None"}}, Set("JOBOFFSET", "OFF") + Attr("OCSN", "0")},
        {"per set", kOFFSET, {{"OffsetStacking", "OffsetPerSet"}}, Set("JOBOFFSET", "SET")},
        {"per job", kOFFSET, {{"OffsetStacking", "OffsetPerJob"}}, Set("JOBOFFSET", "ON")},
        {"unknown", kOFFSET, {{"OffsetStacking", "Sometimes"}}, ""},
        {"unreadable", kOFFSET, {}, ""},
        {"side tray", kOFFSET, {{"OutputBin", "SideTray"}, {"OffsetStacking", "OffsetPerJob"}},
         Set("JOBOFFSET", "OFF") + Attr("OCSN", "0")},
        {"side tray, stacking unreadable", kOFFSET, {{"OutputBin", "SideTray"}}, Set("JOBOFFSET", "OFF") + Attr("OCSN", "0")},
        {"main tray", kOFFSET, {{"OutputBin", "MainTray"}, {"OffsetStacking", "OffsetPerJob"}}, Set("JOBOFFSET", "ON")},
        {"booklet", kOFFSET, {{"BookletFinishing", "Fold"}, {"OffsetStacking", "OffsetPerSet"}},
         Set("JOBOFFSET", "OFF") + Attr("OCSN", "0")},
        {"booklet off", kOFFSET, {{"BookletFinishing", "Off"}, {"OffsetStacking", "OffsetPerSet"}},
         Set("JOBOFFSET", "SET")},
        {"folded", kOFFSET, {{"FoldingType", "BiFoldSingleInside"}, {"OffsetStacking", "OffsetPerSet"}},
         Set("JOBOFFSET", "OFF") + Attr("OCSN", "0")},
        // Without a description the macros cannot be evaluated and leave offsetting possible.
        {"macros not evaluated", kOFFSET,
         {{"InputBin", "Tray1"}, {"PaperType", "OHP"}, {"OutputPaperSize", "SameAsPaperSize"}, {"PaperSize", "A4"},
          {"OffsetStacking", "OffsetPerJob"}},
         Set("JOBOFFSET", "ON")},
    });
    // In the compact mode the set line is left out and the attribute stays.
    EXPECT_EQ(WriteItem(kOFFSET, {{"OffsetStacking", "OffsetPerPage"}, {"PageOffset", "2"}}, PDL_KIND_PCL, "NormalPrint",
                  PJL_MODE_COMPACT),
              "@OCSN=2\n");
}

}  // namespace
