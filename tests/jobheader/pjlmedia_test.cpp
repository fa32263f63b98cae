// The paper-path items of the job header: for a table of settings, job types and PDL kinds the
// exact lines each item writes (or that it writes none), the media table, the gates and the
// compact output mode. Then the paper, finishing and perfect-binding groups over the sample
// device's own description: its defaults, its paper dimensions and its macros.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../manager/mgrfixture.h"
#include "base/strutil.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pjlbinding.h"
#include "jobheader/pjlfinishing.h"
#include "jobheader/pjlmedia.h"
#include "pjlitemtest.h"
#include "pjlsettings.h"

namespace {

using namespace Kwpf;
using KwPjlItemTest::Attr;
using KwPjlItemTest::Set;
using KwPjlTest::SettingsMgr;

using Settings = std::vector<std::pair<const char*, const char*>>;

// One row of a case table. The rows are brace lists in field order, so a row that needs a job type
// must give the PDL kind before it, as the mailbox rows do with PDL_KIND_PCL. Rows that stop after
// the expected text run as a PCL job of type NormalPrint.
struct MediaCase {
    const char* what;
    PjlItemFactory make;
    // A feature left out here is never set in the manager. The rows called "unreadable" depend on
    // that, so adding a feature to one of them changes what it tests.
    Settings settings;
    // The whole text the item must write, line ends included. An item that writes two lines has
    // both joined here, and the empty string means that it must write nothing.
    std::string expected;
    DWORD kind = PDL_KIND_PCL;
    const char* jobType = "NormalPrint";
};

// Writes one item with a manager and a job record of its own, so no setting passes from one case
// to the next. The item gets pointers to both. It is created last and therefore destroyed first,
// while they still exist.
std::string MediaWriteItem(PjlItemFactory make, const Settings& settings, DWORD kind, const char* jobType,
                           DWORD mode = PJL_MODE_JOBATTR) {
    SettingsMgr mgr;
    for (const auto& [feature, option] : settings) {
        mgr.Set(feature, option);
    }
    CJobInfo info;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only stand in functions that
    // return void.
    EXPECT_TRUE(info.SetStringA(JI_JOB_TYPE, jobType));
    std::unique_ptr<CPJLItem> item = make(&mgr, &info);
    // Make takes the mode first and the kind second, the reverse of this function's own
    // parameters. Both are DWORD, so the compiler does not notice a swap.
    return item->Make(mode, kind);
}

// Runs each row in the JOBATTR mode. A mismatch is reported with the row's label and the loop goes
// on, so one run shows all the rows that fail. The other two modes have tests of their own.
void RunMediaCases(const std::vector<MediaCase>& cases) {
    for (const MediaCase& c : cases) {
        EXPECT_EQ(MediaWriteItem(c.make, c.settings, c.kind, c.jobType), c.expected) << c.what;
    }
}

// Each constant is the address of one instance of the factory template. Items of different classes
// thus fit into one case table, and a test can tell by comparing pointers which item it has, as
// the fax gate does with kIEXT.
const PjlItemFactory kTRCH = &MakePjlItem<CPJLItem_TRCH>;
const PjlItemFactory kDUPLEX = &MakePjlItem<CPJLItem_DUPLEX>;
const PjlItemFactory kSPSE = &MakePjlItem<CPJLItem_SPSE>;
const PjlItemFactory kMSIP = &MakePjlItem<CPJLItem_MSIP>;
const PjlItemFactory kAPSP = &MakePjlItem<CPJLItem_APSP>;
const PjlItemFactory kIEXT = &MakePjlItem<CPJLItem_IEXT>;
const PjlItemFactory kINPT = &MakePjlItem<CPJLItem_INPT>;
const PjlItemFactory kSLIP = &MakePjlItem<CPJLItem_SLIPSHEET>;
const PjlItemFactory kDIRECTION = &MakePjlItem<CPJLItem_PAPERDIRECTION>;
const PjlItemFactory kSPRT = &MakePjlItem<CPJLItem_SPRT>;
const PjlItemFactory kCOLOR = &MakePjlItem<CPJLItem_PaperColor>;

// The three comment lines that carry the paper colour, with the word in quotes and a semicolon
// after it. The line end is fixed to "\n", which the tests expect for PCL and ZRN alike.
std::string ColourBlock(const std::string& word) {
    return "@PJL COMMENT QLNbegin\n@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"" + word +
           "\";\n@PJL COMMENT QLNend\n";
}

// Settings under which every item of the group writes at least one line.
const Settings kMediaEverything = {
    {"InputBin", "Tray2"},         {"Duplex", "DuplexLongEdge"},   {"SubstituteTray", "Printer"},
    {"BypassPaperType", "Thin"},   {"PaperType", "Plain"},         {"Margins", "Standard"},
    {"Separators", "Tray1"},       {"pfsst_DeviceType", "Printer"}, {"Copies", "1"},
    {"SeparatorOptions", "Blank"}, {"OHPInsertEnabled", "Off"},    {"OHPPaperTray", "Tray1"},
    {"BypassFeedOrientation", "Portrait"}, {"PaperColor", "White"},
};

// The order matters: the compact and set mode tests join the outputs in this order and compare one
// string. It is not the header's order, where SPRT comes before INPT. A new item also needs
// settings in kMediaEverything, or the gate test finds it empty.
const PjlItemFactory kAllItems[] = {kTRCH, kDUPLEX, kSPSE, kMSIP, kAPSP, kIEXT, kINPT, kSLIP, kDIRECTION, kSPRT, kCOLOR};

// Checks the media table in two passes: first chosen lookups with the envelope flag both on and
// off, then the complete list row by row.
TEST(PjlPaperItems, MediaTableRows) {
    // The row count is fixed on purpose. A row added to the table must also be added to the list
    // below, which is compared with the table's size.
    EXPECT_EQ(PJLMediaTable.size(), 91u);
    EXPECT_STREQ(PJLMediaTable.front().option, "None");
    EXPECT_STREQ(PJLMediaTable.back().device, "OTHER");
    const struct {
        const char* option;
        bool withEnvelopeBackside;
        const char* device;  // null: no row
    } cases[] = {
        {"None", false, "OFF"},
        {"PlainBacksideS1", false, "USEDS1"},
        {"Thick1Backside", false, "THICKSIDE2"},
        {"Thick2", false, "SUPERTHICK"},
        {"Coated", false, "COATEDPAPER"},
        {"Coated1", false, "COATEDPAPER"},
        {"Coated1Backside", false, "COATEDPAPERREV"},
        {"Thick_FS", false, "THICK1FINISHERS"},
        {"Glossy", false, "EXLUSTERPAPER"},
        {"Custom_PaperType05", false, "USER5"},
        {"Thick2S1_PrePrinted", false, "PREPRINTEDTHICK2S1"},
        {"EnvelopeBackside", false, nullptr},
        {"EnvelopeBackside", true, "ENVELOPEREV"},
        {"Envelope", false, "ENVELOPE"},
        {"plain", true, nullptr},  // keywords compare case-sensitively
        {"", true, nullptr},
    };
    for (const auto& c : cases) {
        // The flag decides whether the back of an envelope counts as a known medium:
        // EnvelopeBackside gives null with false and ENVELOPEREV with true. The bypass item MSIP
        // writes that medium, while APSP writes nothing for it.
        const char* device = FindPjlMedia(c.option, c.withEnvelopeBackside);
        // Null means that no row was found, so it is compared as a pointer. Where a word is
        // expected, EXPECT_STREQ also copes with a null result and reports it as a failure.
        if (c.device) {
            EXPECT_STREQ(device, c.device) << c.option;
        } else {
            EXPECT_EQ(device, nullptr) << c.option;
        }
    }
    // Every row the device reads, in the order the list is searched.
    const std::pair<const char*, const char*> rows[] = {
        {"None", "OFF"}, {"Bond", "HIGHQUALITY"}, {"BondBackside", "HIGHQUALITYREV"}, {"FineThick2", "FINETHICK2"},
        {"Plain", "NORMAL"}, {"PlainS1", "NORMALS1"}, {"PlainBackside", "USED"}, {"PlainBacksideS1", "USEDS1"},
        {"Recycled", "RECYCLE"}, {"RecycledS1", "RECYCLES1"}, {"RecycledBackside", "RECYCLEREV"}, {"Thin", "THIN"},
        {"Thick1", "THICK"}, {"Thick1Backside", "THICKSIDE2"}, {"Thick1S1", "THICKS1"}, {"Thick1A", "THICK1A"},
        {"Thick1ABackside", "THICK1AREV"}, {"Thick1B", "THICK1B"}, {"Thick1BBackside", "THICK1BREV"},
        {"Thick1C", "THICK1C"}, {"Thick1CBackside", "THICK1CREV"}, {"Thick1S", "THICK1S"},
        {"Thick1SBackside", "THICK1SREV"}, {"Thick2", "SUPERTHICK"}, {"Thick2Backside", "SUPERTHICKSIDE2"},
        {"Thick2S1", "SUPERTHICKS1"}, {"Thick2A", "THICK2A"}, {"Thick2ABackside", "THICK2AREV"},
        {"Thick2B", "THICK2B"}, {"Thick2BBackside", "THICK2BREV"}, {"Thick2C", "THICK2C"},
        {"Thick2CBackside", "THICK2CREV"}, {"Thick2D", "THICK2D"}, {"Thick2DBackside", "THICK2DREV"},
        {"Thick2S", "THICK2S"}, {"Thick2SBackside", "THICK2SREV"}, {"Thick3", "THICK3"},
        {"Thick3Backside", "THICK3REV"}, {"Thick4", "THICK4"}, {"Thick4Backside", "THICK4REV"},
        {"Thick_F", "THICK1FINISHER"}, {"Thick_FA", "THICK1FINISHERA"}, {"Thick_FB", "THICK1FINISHERB"},
        {"Thick_FC", "THICK1FINISHERC"}, {"Thick_FS", "THICK1FINISHERS"}, {"OHP", "TRANSPARENCY"},
        {"Punched", "PREPUNCHED"}, {"PunchedThick1", "PREPUNCHEDTHICK1"}, {"PunchedThick2", "PREPUNCHEDTHICK2"},
        {"PunchedThick3", "PREPUNCHEDTHICK3"}, {"PunchedThick4", "PREPUNCHEDTHICK4"}, {"LetterHead", "LETTERHEAD"},
        {"PrePrinted", "PREPRINTED"}, {"Label", "LABELPAPER"}, {"Label1", "LABELPAPER1"}, {"Label2", "LABELPAPER2"},
        {"Label3", "LABELPAPER3"}, {"Tab1", "TABTHICK1"}, {"Tab2", "TABTHICK2"}, {"Tab3", "TABTHICK3"},
        {"Tab4", "TABTHICK4"}, {"Coated", "COATEDPAPER"}, {"CoatedBackside", "COATEDPAPERREV"},
        {"Coated1", "COATEDPAPER"}, {"Coated1Backside", "COATEDPAPERREV"}, {"Coated1A", "COATEDPAPERA"},
        {"Coated1B", "COATEDPAPERB"}, {"Coated2", "COATEDPAPER2"}, {"Coated2Backside", "COATEDPAPER2REV"},
        {"Coated3", "COATEDPAPER3"}, {"Coated3Backside", "COATEDPAPER3REV"}, {"Coated_F", "COATING1FINISHER"},
        {"TackFilm", "TACKFILM"}, {"Envelope", "ENVELOPE"}, {"EnvelopeBackside", "ENVELOPEREV"},
        {"Hagaki", "POSTCARD"}, {"HagakiBackside", "POSTCARDREV"}, {"Glossy", "EXLUSTERPAPER"},
        {"GlossyBackside", "EXLUSTERPAPERREV"}, {"Custom_PaperType01", "USER1"}, {"Custom_PaperType02", "USER2"},
        {"Custom_PaperType03", "USER3"}, {"Custom_PaperType04", "USER4"}, {"Custom_PaperType05", "USER5"},
        {"Thin_PrePrinted", "PREPRINTEDTHIN"}, {"Thick1_PrePrinted", "PREPRINTEDTHICK1"},
        {"Thick2_PrePrinted", "PREPRINTEDTHICK2"}, {"PlainS1_PrePrinted", "PREPRINTEDS1"},
        {"Thick1S1_PrePrinted", "PREPRINTEDTHICK1S1"}, {"Thick2S1_PrePrinted", "PREPRINTEDTHICK2S1"},
        {"Other", "OTHER"},
    };
    // This has to stop the test: the loop uses one index for both lists, and a shorter media table
    // would be read past its end.
    ASSERT_EQ(std::size(rows), PJLMediaTable.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        // The option is compared by position, which fixes the order of the table. The device word
        // is then fetched through the lookup, with the flag on because the EnvelopeBackside row
        // would otherwise come back as null.
        EXPECT_STREQ(PJLMediaTable[i].option, rows[i].first) << i;
        EXPECT_STREQ(FindPjlMedia(rows[i].first, true), rows[i].second) << rows[i].first;
    }
}

// kMediaEverything gives each item something to write, so an empty result here can only come from
// a gate on the PDL kind or the job type, not from a missing setting.
TEST(PjlPaperItems, GatesByKindAndJobType) {
    for (PjlItemFactory make : kAllItems) {
        EXPECT_NE(MediaWriteItem(make, kMediaEverything, PDL_KIND_PCL, "NormalPrint"), "");
        // The slip sheet item reads OHPInsertEnabled for ZRN and SeparatorOptions for PCL. The
        // shared settings hold both, so it has a line to write for either kind.
        EXPECT_NE(MediaWriteItem(make, kMediaEverything, PDL_KIND_ZRN, "SecurePrint"), "");
        // Not in PostScript headers, even when called directly, and not for forms.
        EXPECT_EQ(MediaWriteItem(make, kMediaEverything, PDL_KIND_PS, "NormalPrint"), "");
        EXPECT_EQ(MediaWriteItem(make, kMediaEverything, PDL_KIND_PCL, "Form"), "");
        // A fax job gets only the image extension.
        EXPECT_EQ(MediaWriteItem(make, kMediaEverything, PDL_KIND_PCL, "Fax"), make == kIEXT ? Attr("IEXT", "STANDARD") : "");
    }
}

// In the compact mode an attribute shrinks to "@KEY=value" without the PJL command and quotes
// around it. Seven of the eleven items write such a line; duplex, slip sheet, paper direction and
// colour add nothing to the joined string.
TEST(PjlPaperItems, CompactModeHasBareAttributesOnly) {
    std::string all;
    for (PjlItemFactory make : kAllItems) {
        all += MediaWriteItem(make, kMediaEverything, PDL_KIND_PCL, "NormalPrint", PJL_MODE_COMPACT);
    }
    EXPECT_EQ(all, "@TRCH=OFF\n@SPSE=AUTO\n@MSIP=THIN\n@APSP=NORMAL\n@IEXT=STANDARD\n@INPT=INTRAY2\n@SPRT=INTRAY1\n");
}

// The counterpart of the compact test: the attribute items fall silent and the other four write.
// Each item of the group therefore writes in exactly one of these two modes, and in JOBATTR mode
// all of them do.
TEST(PjlPaperItems, SetModeHasSetLinesAndTheColourBlock) {
    std::string all;
    for (PjlItemFactory make : kAllItems) {
        all += MediaWriteItem(make, kMediaEverything, PDL_KIND_PCL, "NormalPrint", PJL_MODE_SET);
    }
    EXPECT_EQ(all, Set("DUPLEX", "ON") + Set("BINDING", "LONGEDGE") + Set("SLIPSHEET", "BLANK") +
                       Set("SLIPSHEETFEEDER", "TRAY1") + Set("PAPERDIRECTION", "LEF") + ColourBlock("White"));
}

// TRCH is ON for Auto and OFF for a named tray. INPT needs the device type Printer and a tray it
// knows, and keeps only the number: Tray6A3HCF31 becomes INTRAY6. Tray5, Tray8, Bypass and Auto
// give no line. A paper type of None also suppresses it, but an unreadable paper type does not.
TEST(PjlPaperItems, TrayChoiceAndInputTray) {
    const Settings printer = {{"pfsst_DeviceType", "Printer"}};
    // Puts the printer device type in front of a row's own settings. The argument is a copy, so
    // the shared list stays as it is.
    auto with = [&](Settings more) {
        more.insert(more.begin(), printer.begin(), printer.end());
        return more;
    };
    RunMediaCases({
        {"auto", kTRCH, {{"InputBin", "Auto"}}, Attr("TRCH", "ON")},
        {"tray", kTRCH, {{"InputBin", "Tray5"}}, Attr("TRCH", "OFF")},
        {"unreadable", kTRCH, {}, ""},
        {"auto tray", kINPT, with({{"InputBin", "Auto"}}), ""},
        {"tray 5", kINPT, with({{"InputBin", "Tray5"}}), ""},
        {"tray 8", kINPT, with({{"InputBin", "Tray8"}}), ""},
        {"bypass", kINPT, with({{"InputBin", "Bypass"}}), ""},
        {"tray 1", kINPT, with({{"InputBin", "Tray1"}}), Attr("INPT", "INTRAY1")},
        {"tray 3HC", kINPT, with({{"InputBin", "Tray3HC"}}), Attr("INPT", "INTRAY3")},
        {"tray 4HC", kINPT, with({{"InputBin", "Tray4HC"}}), Attr("INPT", "INTRAY4")},
        {"tray 6A3HCF31", kINPT, with({{"InputBin", "Tray6A3HCF31"}}), Attr("INPT", "INTRAY6")},
        {"tray 7A3", kINPT, with({{"InputBin", "Tray7A3"}}), Attr("INPT", "INTRAY7")},
        {"no paper type", kINPT, with({{"InputBin", "Tray2"}, {"PaperType", "None"}}), ""},
        {"plain", kINPT, with({{"InputBin", "Tray2"}, {"PaperType", "Plain"}}), Attr("INPT", "INTRAY2")},
        {"not a printer", kINPT, {{"pfsst_DeviceType", "MFP"}, {"InputBin", "Tray2"}}, ""},
        {"device type unreadable", kINPT, {{"InputBin", "Tray2"}}, ""},
        {"tray unreadable", kINPT, printer, ""},
    });
}

// The rules apply in a fixed order. A mailbox job is always OFF with LONGEDGE, whatever the
// settings. Next, Booklet gives ON with SHORTEDGE, even with Duplex None and mixed sizes on. Only
// then does the Duplex option count, and mixed sizes add ADJ to the edge of a two-sided job. An
// unknown or unreadable Duplex writes neither line.
TEST(PjlPaperItems, DuplexAndBinding) {
    RunMediaCases({
        {"mailbox", kDUPLEX, {{"Duplex", "DuplexShortEdge"}, {"PageLayout", "Booklet"}},
         Set("DUPLEX", "OFF") + Set("BINDING", "LONGEDGE"), PDL_KIND_PCL, "SaveToMailBox"},
        {"mailbox, nothing readable", kDUPLEX, {}, Set("DUPLEX", "OFF") + Set("BINDING", "LONGEDGE"), PDL_KIND_ZRN,
         "SaveToMailBox"},
        {"booklet", kDUPLEX, {{"PageLayout", "Booklet"}, {"Duplex", "None"}, {"EnableMixSizePrint", "True"}},
         Set("DUPLEX", "ON") + Set("BINDING", "SHORTEDGE")},
        {"simplex", kDUPLEX, {{"PageLayout", "Standard"}, {"Duplex", "None"}, {"EnableMixSizePrint", "True"}},
         Set("DUPLEX", "OFF") + Set("BINDING", "LONGEDGE")},
        {"long edge", kDUPLEX, {{"Duplex", "DuplexLongEdge"}}, Set("DUPLEX", "ON") + Set("BINDING", "LONGEDGE")},
        {"short edge", kDUPLEX, {{"Duplex", "DuplexShortEdge"}}, Set("DUPLEX", "ON") + Set("BINDING", "SHORTEDGE")},
        {"long edge mixed", kDUPLEX, {{"Duplex", "DuplexLongEdge"}, {"EnableMixSizePrint", "True"}},
         Set("DUPLEX", "ON") + Set("BINDING", "LONGEDGEADJ")},
        {"short edge mixed", kDUPLEX, {{"Duplex", "DuplexShortEdge"}, {"EnableMixSizePrint", "True"}},
         Set("DUPLEX", "ON") + Set("BINDING", "SHORTEDGEADJ")},
        {"mixed off", kDUPLEX, {{"Duplex", "DuplexShortEdge"}, {"EnableMixSizePrint", "False"}},
         Set("DUPLEX", "ON") + Set("BINDING", "SHORTEDGE")},
        {"unknown", kDUPLEX, {{"Duplex", "LongEdge"}}, ""},
        {"unreadable", kDUPLEX, {{"PageLayout", "Standard"}}, ""},
    });
}

// MSIP follows BypassPaperType even when the job is fed from another tray, as the Tray1 row shows.
// APSP follows PaperType, except that a mailbox job gets OFF: Thick1 is then ignored, and no
// setting has to be readable.
TEST(PjlPaperItems, MediaOfTheJobAndTheBypassTray) {
    RunMediaCases({
        {"bypass envelope back", kMSIP, {{"BypassPaperType", "EnvelopeBackside"}}, Attr("MSIP", "ENVELOPEREV")},
        {"bypass thick", kMSIP, {{"BypassPaperType", "Thick1A"}, {"InputBin", "Tray1"}}, Attr("MSIP", "THICK1A")},
        {"bypass unknown", kMSIP, {{"BypassPaperType", "Cardboard"}}, ""},
        {"bypass unreadable", kMSIP, {{"PaperType", "Plain"}}, ""},
        {"paper envelope back", kAPSP, {{"PaperType", "EnvelopeBackside"}}, ""},
        {"paper coated", kAPSP, {{"PaperType", "Coated1"}}, Attr("APSP", "COATEDPAPER")},
        {"paper none", kAPSP, {{"PaperType", "None"}}, Attr("APSP", "OFF")},
        {"paper unreadable", kAPSP, {}, ""},
        {"mailbox", kAPSP, {{"PaperType", "Thick1"}}, Attr("APSP", "OFF"), PDL_KIND_PCL, "SaveToMailBox"},
        {"mailbox, nothing readable", kAPSP, {}, Attr("APSP", "OFF"), PDL_KIND_ZRN, "SaveToMailBox"},
    });
}

// A tab shift overrides the substitute tray: Display alone gives OFF, but with Shift it gives SMH,
// and so does Shift with no substitute tray set. EqualNearest and Larger have no device word and
// write nothing. SPRT accepts Tray5 and Tray8, which INPT does not, so the two cannot share one
// tray list.
TEST(PjlPaperItems, SubstituteAndSeparatorTrays) {
    RunMediaCases({
        {"printer", kSPSE, {{"SubstituteTray", "Printer"}}, Attr("SPSE", "AUTO")},
        {"display", kSPSE, {{"SubstituteTray", "Display"}, {"TabMarginShift", "NoShift"}}, Attr("SPSE", "OFF")},
        {"bypass", kSPSE, {{"SubstituteTray", "BypassTray"}}, Attr("SPSE", "SMH")},
        {"nearest", kSPSE, {{"SubstituteTray", "Nearest"}}, Attr("SPSE", "NEAR2")},
        {"equal or larger", kSPSE, {{"SubstituteTray", "EqualLarger"}}, Attr("SPSE", "BIG1")},
        {"equal or nearest", kSPSE, {{"SubstituteTray", "EqualNearest"}}, ""},
        {"larger", kSPSE, {{"SubstituteTray", "Larger"}}, ""},
        {"tab shift", kSPSE, {{"SubstituteTray", "Display"}, {"TabMarginShift", "Shift"}}, Attr("SPSE", "SMH")},
        {"tab shift alone", kSPSE, {{"TabMarginShift", "Shift"}}, Attr("SPSE", "SMH")},
        {"unreadable", kSPSE, {{"TabMarginShift", "NoShift"}}, ""},
        {"no separators", kSPRT, {{"Separators", "NoSeparators"}}, Attr("SPRT", "NONE")},
        {"separator tray 5", kSPRT, {{"Separators", "Tray5"}}, Attr("SPRT", "INTRAY5")},
        {"separator tray 6HCF2", kSPRT, {{"Separators", "Tray6HCF2"}}, Attr("SPRT", "INTRAY6")},
        {"separator tray 8", kSPRT, {{"Separators", "Tray8"}}, Attr("SPRT", "INTRAY8")},
        {"separator bypass", kSPRT, {{"Separators", "Bypass"}}, ""},
        {"separator unreadable", kSPRT, {}, ""},
    });
}

// Margins decides whenever it can be read, and TabMarginShift counts only when it cannot. Margins
// of Wide with Shift therefore writes nothing instead of falling back to EXTEND. The last row
// shows that a fax job follows the same settings and is not fixed to STANDARD.
TEST(PjlPaperItems, ImageExtension) {
    RunMediaCases({
        {"standard", kIEXT, {{"Margins", "Standard"}, {"TabMarginShift", "Shift"}}, Attr("IEXT", "STANDARD")},
        {"none", kIEXT, {{"Margins", "None"}}, Attr("IEXT", "EXTEND")},
        {"other margins", kIEXT, {{"Margins", "Wide"}, {"TabMarginShift", "Shift"}}, ""},
        {"no shift", kIEXT, {{"TabMarginShift", "NoShift"}}, Attr("IEXT", "STANDARD")},
        {"shift", kIEXT, {{"TabMarginShift", "Shift"}}, Attr("IEXT", "EXTEND")},
        {"unreadable", kIEXT, {}, ""},
        {"fax", kIEXT, {{"Margins", "None"}}, Attr("IEXT", "EXTEND"), PDL_KIND_ZRN, "Fax"},
    });
}

// The kind picks the source: SeparatorOptions for PCL, OHPInsertEnabled and then OHPInsertPrint
// for ZRN, and neither looks at the other's settings. Three copies turn the sheets OFF before
// SeparatorOptions counts. The feeder line follows only BLANK or COPY; an unknown or missing
// feeder tray drops that line alone, and the SLIPSHEET line stays.
TEST(PjlPaperItems, InterleavedSheets) {
    RunMediaCases({
        {"three copies", kSLIP, {{"Copies", "3"}, {"SeparatorOptions", "Printed"}, {"OHPPaperTray", "Tray1"}},
         Set("SLIPSHEET", "OFF")},
        {"pcl printed", kSLIP, {{"Copies", "1"}, {"SeparatorOptions", "Printed"}, {"OHPPaperTray", "Tray6A3HCF35"}},
         Set("SLIPSHEET", "COPY") + Set("SLIPSHEETFEEDER", "TRAY6")},
        {"pcl blank, copies unreadable", kSLIP, {{"SeparatorOptions", "Blank"}, {"OHPPaperTray", "Bypass"}},
         Set("SLIPSHEET", "BLANK") + Set("SLIPSHEETFEEDER", "SMH")},
        {"pcl none", kSLIP, {{"SeparatorOptions", "None"}, {"OHPPaperTray", "Tray1"}}, Set("SLIPSHEET", "OFF")},
        {"pcl other", kSLIP, {{"SeparatorOptions", "Colour"}}, ""},
        {"pcl feeder unknown", kSLIP, {{"SeparatorOptions", "Blank"}, {"OHPPaperTray", "Tray5"}},
         Set("SLIPSHEET", "BLANK")},
        {"pcl feeder unreadable", kSLIP, {{"SeparatorOptions", "Printed"}}, Set("SLIPSHEET", "COPY")},
        {"pcl ignores the ZRN settings", kSLIP, {{"OHPInsertEnabled", "Off"}}, ""},
        {"zrn off", kSLIP, {{"OHPInsertEnabled", "Off"}, {"SeparatorOptions", "Printed"}}, Set("SLIPSHEET", "OFF"),
         PDL_KIND_ZRN},
        {"zrn blank", kSLIP, {{"OHPInsertEnabled", "On"}, {"OHPInsertPrint", "Blank"}, {"OHPPaperTray", "Auto"}},
         Set("SLIPSHEET", "BLANK") + Set("SLIPSHEETFEEDER", "AUTO"), PDL_KIND_ZRN},
        {"zrn printed", kSLIP, {{"OHPInsertEnabled", "On"}, {"OHPInsertPrint", "Printed"}, {"OHPPaperTray", "Tray7A3"}},
         Set("SLIPSHEET", "COPY") + Set("SLIPSHEETFEEDER", "TRAY7"), PDL_KIND_ZRN},
        {"zrn print unreadable", kSLIP, {{"OHPInsertEnabled", "On"}}, "", PDL_KIND_ZRN},
        {"zrn other", kSLIP, {{"OHPInsertEnabled", "Maybe"}, {"OHPInsertPrint", "Blank"}}, "", PDL_KIND_ZRN},
        {"zrn ignores the PCL settings", kSLIP, {{"SeparatorOptions", "Blank"}}, "", PDL_KIND_ZRN},
    });
}

// Portrait gives LEF and Landscape SEF. A feed direction of TB swaps the two, while RL or an
// unreadable direction leaves them. Without a known orientation there is no line, whatever the
// direction.
TEST(PjlPaperItems, FeedDirection) {
    RunMediaCases({
        {"default portrait", kDIRECTION, {{"BypassFeedOrientation", "Portrait"}}, Set("PAPERDIRECTION", "LEF")},
        {"default landscape", kDIRECTION, {{"BypassFeedOrientation", "Landscape"}}, Set("PAPERDIRECTION", "SEF")},
        {"RL portrait", kDIRECTION, {{"pfsst_FeedDirection", "RL"}, {"BypassFeedOrientation", "Portrait"}},
         Set("PAPERDIRECTION", "LEF")},
        {"TB portrait", kDIRECTION, {{"pfsst_FeedDirection", "TB"}, {"BypassFeedOrientation", "Portrait"}},
         Set("PAPERDIRECTION", "SEF")},
        {"TB landscape", kDIRECTION, {{"pfsst_FeedDirection", "TB"}, {"BypassFeedOrientation", "Landscape"}},
         Set("PAPERDIRECTION", "LEF")},
        {"other orientation", kDIRECTION, {{"BypassFeedOrientation", "Auto"}}, ""},
        {"unreadable", kDIRECTION, {{"pfsst_FeedDirection", "LR"}}, ""},
    });
}

// Most options go into the block unchanged. Auto becomes Unspecified, and a custom number loses
// its leading zero, so Custom03 becomes Custom3. An unknown colour leaves out the whole block, not
// just the word.
TEST(PjlPaperItems, PaperColour) {
    RunMediaCases({
        {"auto", kCOLOR, {{"PaperColor", "Auto"}}, ColourBlock("Unspecified")},
        {"goldenrod", kCOLOR, {{"PaperColor", "Goldenrod"}}, ColourBlock("Goldenrod")},
        {"other", kCOLOR, {{"PaperColor", "Other"}}, ColourBlock("Other")},
        {"custom", kCOLOR, {{"PaperColor", "Custom03"}}, ColourBlock("Custom3")},
        {"unknown", kCOLOR, {{"PaperColor", "Purple"}}, ""},
        {"unreadable", kCOLOR, {}, ""},
    });
    // The block is not an attribute line: it is absent in the compact mode and the same in the
    // other two.
    const Settings white = {{"PaperColor", "White"}};
    EXPECT_EQ(MediaWriteItem(kCOLOR, white, PDL_KIND_ZRN, "NormalPrint", PJL_MODE_COMPACT), "");
    EXPECT_EQ(MediaWriteItem(kCOLOR, white, PDL_KIND_ZRN, "NormalPrint", PJL_MODE_SET), ColourBlock("White"));
}

// The group in the header of a PCL job: its lines in the maker's order.
TEST(PjlPaperItems, GroupInTheHeaderOrder) {
    // The table decides which items the maker can write, so the header holds this one group and
    // can be compared as a whole.
    CPjlItemTable table;
    AddPaperPjlItems(table);
    SettingsMgr mgr;
    for (const auto& [feature, option] : kMediaEverything) {
        mgr.Set(feature, option);
    }
    // MakeHeader has no parameter for the kind, unlike an item's Make, so the kind is given as a
    // setting.
    mgr.Set("PDLKind", "PCL");
    // No job type is set in this record, yet the items still write: the gates shut out particular
    // types and do not demand one.
    CJobInfo info;
    CPJLMaker maker(&mgr, &info, table);
    std::string header;
    // Stops the test on failure, so that a half-made header is not compared and reported a second
    // time.
    ASSERT_TRUE(maker.MakeHeader(header));
    // Compared as one string, so a line that is missing, doubled or out of place fails. SPRT
    // stands before INPT here, unlike in kAllItems.
    EXPECT_EQ(header, Attr("TRCH", "OFF") + Set("DUPLEX", "ON") + Set("BINDING", "LONGEDGE") + Attr("SPSE", "AUTO") +
                          Attr("MSIP", "THIN") + Attr("APSP", "NORMAL") + Attr("IEXT", "STANDARD") + Attr("SPRT", "INTRAY1") +
                          Attr("INPT", "INTRAY2") + Set("SLIPSHEET", "BLANK") + Set("SLIPSHEETFEEDER", "TRAY1") +
                          Set("PAPERDIRECTION", "LEF") + ColourBlock("White"));
}

// ---------------------------------------------------------------------------------------------
// Over the sample device

// A manager over the sample description whose current options the test may set.
class SampleMgr : public CDeviceModelMgr {
public:
    // The test's own options come first, and anything not among them is answered by the sample
    // description. The three getters share this rule, so a feature set in the map reads the same
    // way through each of them.
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        // Looked up with find, because operator[] would add an empty option for each feature asked
        // about and so hide the description's value from then on.
        auto found = options.find(feature);
        if (found == options.end()) {
            return CDeviceModelMgr::GetOptionString(feature, option);
        }
        option = found->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            return CDeviceModelMgr::GetOptionW(feature, option);
        }
        // The map holds UTF-8 text and this getter has to return UTF-16, hence the conversion.
        option = Utf8ToWString(found->second);
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& feature, int& value) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            return CDeviceModelMgr::GetOptionInt(feature, value);
        }
        // std::stoi throws when the text does not begin with a number, so a feature that an item
        // reads as an integer must be given digits in the map.
        value = std::stoi(found->second);
        return S_OK;
    }
    // Feature keyword to option, written directly by the tests. An entry hides the sample's own
    // value even when its text is empty; only removing the entry brings that value back.
    std::map<std::string, std::string> options;
};

// Fixture for items over the sample device. gtest builds a new object for each test, so options
// changed in one test are gone in the next.
class SampleGroupsTest : public KwMgrTest::ManagerFixture {
protected:
    void SetUp() override {
        // Overriding SetUp replaces the base version, so it has to be called by hand, and here it
        // runs before the manager is initialised.
        ManagerFixture::SetUp();
        ASSERT_EQ(InitPS(mgr_), S_OK);
        // The manager has no private DEVMODE part, so the settings kept there read as the
        // defaults a new DEVMODE holds.
        mgr_.options.insert({{"StapleInMenu", "Off"}, {"1Staple", "P_TL_L_TL"}, {"2Staple", "P_L_L_T"},
                             {"FoldingType", "Off"}});
        // Nor any printer data: the finisher reads as a new printer's.
        mgr_.options.insert({"Finisher", "AFinisher"});
        // insert leaves existing keys alone, so the values set above win over the kept defaults.
        // Assigning with operator[] would turn that round.
        for (const auto& [feature, option] : KeptDefaults(mgr_)) mgr_.options.insert({feature, option});
    }
    // Builds a new item on each call over the same manager and record, so a test can change an
    // option and call it again to see the effect. The mode is always JOBATTR.
    template <class T>
    std::string Make(DWORD kind = PDL_KIND_PCL) {
        T item(&mgr_, &info_);
        return item.Make(PJL_MODE_JOBATTR, kind);
    }
    SampleMgr mgr_;
    CJobInfo info_;
};

// The three groups alone in the header of a PCL job, from the sample's defaults. The sample's
// input tray and output bin are not settings of its own description (no TRCH line); its bypass
// tray holds plain paper.
TEST_F(SampleGroupsTest, DefaultsInTheHeader) {
    CPjlItemTable table;
    AddPaperPjlItems(table);
    AddFinishingPjlItems(table);
    AddPerfectBindingPjlItems(table);
    // Assigned rather than inserted, so the kind is PCL even if an entry from SetUp already
    // exists.
    mgr_.options["PDLKind"] = "PCL";
    CPJLMaker maker(&mgr_, &info_, table);
    std::string header;
    ASSERT_TRUE(maker.MakeHeader(header));
    // The groups are not written one after another: the finishing lines stand between SPRT and
    // SLIPSHEET, both from the paper group. Perfect binding is off by default and adds no line.
    EXPECT_EQ(header, Set("DUPLEX", "OFF") + Set("BINDING", "LONGEDGE") + Attr("SPSE", "AUTO") + Attr("MSIP", "NORMAL") +
                          Attr("APSP", "NORMAL") + Attr("IEXT", "STANDARD") + Attr("SPRT", "NONE") +
                          Set("FINISH", "NONE") + Set("STAPLE", "NONE") + Set("PUNCH", "NONE") + Attr("FOLD", "OFF") +
                          Attr("BKLT", "OFF") + Attr("TRMR", "0") + Attr("SQFD", "OFF") + Set("JOBOFFSET", "OFF") +
                          Attr("OCSN", "0") + Set("SLIPSHEET", "OFF") + Set("PAPERDIRECTION", "LEF") +
                          ColourBlock("Unspecified"));
}

// The paper that counts is that of the tray in use: with the bypass tray, Label in BypassPaperType
// turns the offset off, while Label in PaperType does not. SameAsPaperSize is replaced by the
// paper size before the check, so Postcard gives OFF and Letter gives ON. OFF comes with an OCSN
// line of 0, and ON stands alone.
TEST_F(SampleGroupsTest, OffsetFollowsTheSampleMacros) {
    const struct {
        const char* what;
        std::map<std::string, std::string> settings;
        std::string expected;
    } cases[] = {
        {"plain paper", {}, Set("JOBOFFSET", "ON")},
        {"transparency", {{"PaperType", "OHP"}}, Set("JOBOFFSET", "OFF") + Attr("OCSN", "0")},
        {"bypass labels", {{"InputBin", "Bypass"}, {"BypassPaperType", "Label"}},
         Set("JOBOFFSET", "OFF") + Attr("OCSN", "0")},
        {"bypass plain, labels elsewhere", {{"InputBin", "Bypass"}, {"PaperType", "Label"}}, Set("JOBOFFSET", "ON")},
        {"letter output", {{"OutputPaperSize", "Letter"}}, Set("JOBOFFSET", "ON")},
        {"same as an unlisted paper size", {{"PaperSize", "Postcard"}, {"OutputPaperSize", "SameAsPaperSize"}},
         Set("JOBOFFSET", "OFF") + Attr("OCSN", "0")},
        {"same as a listed paper size", {{"PaperSize", "Letter"}, {"OutputPaperSize", "SameAsPaperSize"}},
         Set("JOBOFFSET", "ON")},
    };
    for (const auto& c : cases) {
        // Replaces the whole map, including what SetUp put there, so nothing is left from the case
        // before. The two lines after it must follow this one.
        mgr_.options = c.settings;
        // emplace does nothing when the key exists, so the bypass cases keep their own tray and
        // the others get Tray1.
        mgr_.options.emplace("InputBin", "Tray1");
        mgr_.options["OffsetStacking"] = "OffsetPerJob";
        EXPECT_EQ(Make<CPJLItem_JOBOFFSET>(), c.expected) << c.what;
    }
}

// The value is half the paper length less the trim, in tenths of a millimetre: 2970 / 2 = 1485,
// and 1485 - 100 = 1385.
TEST_F(SampleGroupsTest, TrimFromTheSamplePaperDimension) {
    mgr_.options["BookletTrim"] = "On";
    // The PPD's A4 is 297039 micrometres long: 2970 tenths of a millimetre; the sample trims 100.
    EXPECT_EQ(Make<CPJLItem_TRMR>(), Attr("TRMR", "1385"));
    // A PostScript header gets the same line and value, but ended with "\r\n". The paper items, by
    // contrast, write nothing for that kind.
    EXPECT_EQ(Make<CPJLItem_TRMR>(PDL_KIND_PS), "@PJL SET JOBATTR=\"@TRMR=1385\"\r\n");
    // A trim as wide as half the sheet leaves 1485 - 1485 = 0, and the item then writes no line
    // rather than a zero.
    mgr_.options["TrimWidth"] = "1485";
    EXPECT_EQ(Make<CPJLItem_TRMR>(), "");
}

// A size is FORMALSIZE when the macro for that part of the book lists it, and CUSTOM otherwise.
// The lists differ by part: A3 is a formal size for the cover but not for the body.
TEST_F(SampleGroupsTest, SizeKindsFromTheSampleMacros) {
    // One item serves all the cases, which works because it reads the size option at each call and
    // not when it is built.
    CPJLItem_PerfectBinding item(&mgr_, &info_);
    const struct {
        const char* feature;
        const char* size;
        const char* macro;
        const char* kind;
    } cases[] = {
        {"FinishingSize", "A4", "@CM_PaperSize_Fixed_PerfectBinding_FinishingPaper", "FORMALSIZE"},
        {"FinishingSize", "Custom", "@CM_PaperSize_Fixed_PerfectBinding_FinishingPaper", "CUSTOM"},
        {"BodyPaperSize", "A3", "@CM_PaperSize_Fixed_PerfectBinding_BodyPaper", "CUSTOM"},
        {"CoverPaperSize", "A3", "@CM_PaperSize_Fixed_PerfectBinding_CoverPaper", "FORMALSIZE"},
        {"CoverPaperSize", "SRA3", "@CM_PaperSize_Fixed_PerfectBinding_CoverPaper", "FORMALSIZE"},
    };
    for (const auto& c : cases) {
        mgr_.options[c.feature] = c.size;
        // Declared inside the loop, so a call that fails to set it cannot pass with the answer of
        // the case before.
        std::string kind;
        EXPECT_TRUE(item.GetSizeKind(c.feature, c.macro, kind)) << c.size;
        EXPECT_EQ(kind, c.kind) << c.size;
    }
    // Off by default. Switched on, the sample's size options carry no paper dimension, so the
    // gathering fails and the group stays out whole.
    EXPECT_EQ(Make<CPJLItem_PerfectBinding>(), "");
    mgr_.options["EnablePerfectBinding"] = "True";
    EXPECT_EQ(Make<CPJLItem_PerfectBinding>(), "");
}

}  // namespace
