// The job-information comment block of PostScript jobs, line by line: framing, the keys of a
// normal job and of the special jobs, copies, duplex, booklet, orientation, bind margin, the
// extension keys and the punch and staple words.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pscomment.h"
#include "pjlsettings.h"
#include "testmachine.h"

namespace {

using namespace Kwpf;
using KwPjlTest::SettingsMgr;
using KwPjlTest::SplitLines;
using CommentLines = std::vector<std::string>;

// Builds one expected keyed line, so L("NUP", "1") gives "@PJL COMMENT KWJOBINFO NUP=1". BEGIN and
// END carry no "=", which is why the tests spell those two lines out in full.
std::string L(const std::string& key, const std::string& value) {
    return "@PJL COMMENT KWJOBINFO " + key + "=" + value;
}

// Gives the tests a readable baseline job and helpers that build a new item on each call. Nothing
// is kept between calls, so a test can change mgr_ and ask again, and the next answer reflects the
// change.
class JobInfoBlockTest : public KwTest::MachineTest {
protected:
    // Also called directly by the tables whose rows list only their differences from the baseline.
    // The clear matters there: Set can overwrite a key but not take one away, so a 2Staple or
    // MixPageSize_RM from one row would otherwise still be readable in the next.
    void SetUp() override {
        info_ = std::make_unique<CJobInfo>();
        mgr_.options.clear();
        // Three copies collated by the device, long-edge duplex, colour, one page per sheet, no
        // finishing. Keys left out here, such as ImageOrder, 1Staple, 2Staple, Divide and the
        // extension switch, start out unreadable, and several tests depend on that.
        const std::pair<const char*, const char*> normal[] = {
            {"OutputPSLevel", "3"},        {"JobType", "NormalPrint"}, {"Copies", "3"},
            {"Collate", "On"},             {"DeviceCollate", "True"},  {"BookletLayout", "Off"},
            {"Duplex", "DuplexLongEdge"},  {"OutputColor", "Auto"},    {"MultipleUp", "None"},
            {"PageLayout", "Standard"},    {"StapleInMenu", "Off"},    {"PunchHoleInMenu", "None"},
            {"Orientation", "Portrait"},
        };
        for (const auto& entry : normal) {
            mgr_.Set(entry.first, entry.second);
        }
    }

    // Returns the raw text, line ends included, for checks that splitting would hide. The kind
    // defaults to PostScript; only the test for the other kinds passes its own.
    std::string Block(DWORD kind = PDL_KIND_PS) {
        CPJLItem_KWJOBINFO item(&mgr_, info_.get());
        return item.Make(PJL_MODE_JOBATTR, kind);
    }
    CommentLines BlockLines() { return SplitLines(Block()); }
    // The value of the key's line, or "-" when the block has none.
    std::string Value(const std::string& key) {
        // The "=" belongs to the prefix: without it, a search for NUP would also match a NUPEX
        // line, and STAPLE would match STAPLEEX.
        const std::string prefix = "@PJL COMMENT KWJOBINFO " + key + "=";
        for (const std::string& line : BlockLines()) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a starts-with test. The first matching line wins, and a line with nothing after
            // "=" yields "" rather than "-".
            if (line.rfind(prefix, 0) == 0) {
                return line.substr(prefix.size());
            }
        }
        return "-";
    }
    // Adds the lines NUPEX, STAPLEEX, SADDLESTAPLE, PUNCHEX, ORIENTATION, MIXEDSIZETYPE and
    // BINDMARGIN, each subject to its own conditions. The table looks keys up by exact text, so
    // the spelling has to match the one the item asks for.
    void Extension() { mgr_.Set("pfsst_PJLJobInfoCommentExtention", "On"); }
    // Asks the item directly instead of reading the block, so a test sees both the return value
    // and the text left in value. In the block, a failure and a job without staples both look like
    // a missing STAPLEEX line.
    bool GetStaple(std::string& value) {
        CPJLItem_KWJOBINFO item(&mgr_, info_.get());
        return item.GetStaplePositionValue(value);
    }
    // Returns the result of the hole count and hands the result of the position back through
    // positionOk. They are kept apart because one can succeed without the other: 2Hole with no
    // edge pattern gives "TWO" but no position.
    bool GetPunch(std::string& holes, std::string& position, bool& positionOk) {
        CPJLItem_KWJOBINFO item(&mgr_, info_.get());
        positionOk = item.GetPunchPositionValue(position);
        return item.GetPunchHoleCountValue(holes);
    }

    // A member, so that the address handed to the items outlives them. The framework makes a new
    // fixture for each test, so settings carry over only between the steps of one test.
    SettingsMgr mgr_;
    std::unique_ptr<CJobInfo> info_;
};

// Compares the whole block, so an added, lost or moved line fails here even if its value is right.
// Later tests mostly look up single keys and would not notice a change of order.
TEST_F(JobInfoBlockTest, NormalJobWithoutExtensionLineByLine) {
    const std::string text = Block();
    EXPECT_EQ(SplitLines(text), (CommentLines{L("VERSION", "1.5.0"), "@PJL COMMENT KWJOBINFO BEGIN",
                                       L("PDLTYPE", "PDL[POSTSCRIPT]:VERSION[3]"), L("JOBTYPE", "PRINT"),
                                       L("JOBCOPIES", "3"), L("PAGECOPIES", "1"), L("DUPLEXTYPE", "DUPLEX"),
                                       L("COLORMODE", "COLOR"), L("NUP", "1"), L("BOOKLETTYPE", "TYPE[NOBOOKLET]"),
                                       L("STAPLE", "OFF"), L("PUNCH", "OFF"), "@PJL COMMENT KWJOBINFO END"}));
    // Stops the test on a shorter text, since size() - 2 would wrap round and substr would throw.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Each line must bring exactly one CR and one LF: 13 lines make 26. A lone LF inside a line
    // does not split it, so the line count would stay 13 while the character count rose to 27.
    EXPECT_EQ(SplitLines(text).size() * 2, static_cast<size_t>(std::count(text.begin(), text.end(), '\r') +
                                                                std::count(text.begin(), text.end(), '\n')));
}

TEST_F(JobInfoBlockTest, NothingForPclAndZrn) {
    EXPECT_EQ(Block(PDL_KIND_PCL), "");
    EXPECT_EQ(Block(PDL_KIND_ZRN), "");
}

// VERSION, BEGIN and END depend on no setting. With the extension on, MIXEDSIZETYPE joins them
// because an unreadable EnableMixSizePrint counts as off and gives NONE, whereas the other keys
// drop their line when nothing can be read.
TEST_F(JobInfoBlockTest, AlwaysFramedEvenWithNothingReadable) {
    mgr_.options.clear();
    EXPECT_EQ(BlockLines(),
              (CommentLines{L("VERSION", "1.5.0"), "@PJL COMMENT KWJOBINFO BEGIN", "@PJL COMMENT KWJOBINFO END"}));
    Extension();
    EXPECT_EQ(BlockLines(), (CommentLines{L("VERSION", "1.5.0"), "@PJL COMMENT KWJOBINFO BEGIN", L("MIXEDSIZETYPE", "NONE"),
                                   "@PJL COMMENT KWJOBINFO END"}));
}

// The baseline settings for copies, duplex, booklet, staple and punch stay readable throughout, so
// their lines vanish because of the job type alone. COLORMODE and NUP remain.
TEST_F(JobInfoBlockTest, SpecialJobsLeaveOutCopiesDuplexAndFinishing) {
    const struct {
        const char* type;
        const char* expected;
    } cases[] = {{"Fax", "DIRECTFAX"}, {"Form", "FORMREGISTRATION"}};
    for (const auto& c : cases) {
        mgr_.Set("JobType", c.type);
        EXPECT_EQ(BlockLines(), (CommentLines{L("VERSION", "1.5.0"), "@PJL COMMENT KWJOBINFO BEGIN",
                                       L("PDLTYPE", "PDL[POSTSCRIPT]:VERSION[3]"), L("JOBTYPE", c.expected),
                                       L("COLORMODE", "COLOR"), L("NUP", "1"), "@PJL COMMENT KWJOBINFO END"}));
    }
    // Not every JobType other than NormalPrint is special: this one is reported as PRINT and gets
    // its copy lines back.
    mgr_.Set("JobType", "SecurePrint");
    EXPECT_EQ(Value("JOBTYPE"), "PRINT");
    EXPECT_EQ(Value("JOBCOPIES"), "3");
}

// Copies stays at 3 and the collation settings decide which line carries it. Uncollated repeats
// each page, so PAGECOPIES is 3; collated by the device repeats the job, so JOBCOPIES is 3;
// collated but not by the device leaves both at 1. If DeviceCollate cannot be read, both lines are
// missing.
TEST_F(JobInfoBlockTest, CopiesFromTable) {
    const struct {
        const char* collate;
        const char* device;
        const char* job;
        const char* page;
    } cases[] = {
        {"Off", "True", "1", "3"},
        {"On", "True", "3", "1"},
        {"On", "False", "1", "1"},
        {"Off", nullptr, "-", "-"},
    };
    for (const auto& c : cases) {
        mgr_.Set("Collate", c.collate);
        // Rows here build on each other without a reset, so an unreadable setting has to be
        // removed or the value from the row before would still answer.
        c.device ? mgr_.Set("DeviceCollate", c.device) : mgr_.Remove("DeviceCollate");
        EXPECT_EQ(Value("JOBCOPIES"), c.job) << c.collate;
        EXPECT_EQ(Value("PAGECOPIES"), c.page) << c.collate;
    }
}

// BookletLayout outranks Duplex: when it is on, DUPLEXTYPE is TUMBLE even if Duplex is None or
// unreadable. For booklets, the number behind "Max_" becomes the threshold, so Max_15 gives
// THRESHOLD[15], while plain Max has no number and leaves that part out. A booklet whose Divide is
// unreadable gets no BOOKLETTYPE line.
TEST_F(JobInfoBlockTest, ValueKeywordsFromTable) {
    const struct {
        std::vector<std::pair<const char*, const char*>> settings;  // null value: unreadable
        const char* key;
        const char* expected;
    } cases[] = {
        {{{"BookletLayout", "On"}, {"Duplex", "None"}}, "DUPLEXTYPE", "TUMBLE"},
        {{{"BookletLayout", "On"}, {"Duplex", nullptr}}, "DUPLEXTYPE", "TUMBLE"},
        {{{"Duplex", "None"}}, "DUPLEXTYPE", "SIMPLEX"},
        {{{"Duplex", "DuplexShortEdge"}}, "DUPLEXTYPE", "TUMBLE"},
        {{{"Duplex", nullptr}}, "DUPLEXTYPE", "-"},
        {{{"OutputColor", "Gray"}}, "COLORMODE", "GRAYSCALE"},
        {{{"OutputColor", "DualColorMagenta"}}, "COLORMODE", "BICOLOR"},
        {{{"OutputColor", "Mono"}}, "COLORMODE", "UNICOLOR"},
        {{{"OutputColor", nullptr}}, "COLORMODE", "-"},
        {{{"MultipleUp", "16Up"}}, "NUP", "16"},
        {{{"MultipleUp", "8Up"}}, "NUP", "1"},
        {{{"StapleInMenu", "Staple2"}}, "STAPLE", "ON"},
        {{{"PunchHoleInMenu", "2Hole"}}, "PUNCH", "ON"},
        {{{"PunchHoleInMenu", nullptr}}, "PUNCH", "-"},
        {{{"PageLayout", "Booklet"}, {"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Max_15"}}, "BOOKLETTYPE",
         "TYPE[AUTODIVIDE]:THRESHOLD[15]"},
        {{{"PageLayout", "Booklet"}, {"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Max"}}, "BOOKLETTYPE",
         "TYPE[AUTODIVIDE]"},
        {{{"PageLayout", "Booklet"}, {"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "12"}}, "BOOKLETTYPE",
         "TYPE[MANUALDIVIDE]:THRESHOLD[12]"},
        {{{"PageLayout", "Booklet"}, {"Divide", "CustomSubsets"}}, "BOOKLETTYPE", "TYPE[MANUALDIVIDE]"},
        {{{"PageLayout", "Booklet"}, {"Divide", "NoSubsets"}}, "BOOKLETTYPE", "TYPE[NONEDIVIDE]"},
        {{{"PageLayout", "Booklet"}}, "BOOKLETTYPE", "-"},
        {{{"PageLayout", nullptr}}, "BOOKLETTYPE", "-"},
    };
    for (const auto& c : cases) {
        // Starts each row from the baseline again, so rows can be added or reordered freely.
        SetUp();
        mgr_.Remove("Divide");
        for (const auto& s : c.settings) {
            s.second ? mgr_.Set(s.first, s.second) : mgr_.Remove(s.first);
        }
        EXPECT_EQ(Value(c.key), c.expected) << c.key << " " << c.settings.front().first;
    }
}

// Turns on every extension line at once to fix their order. The patterns are chosen to disagree
// with the result: P_TR_L_BR alone would staple TOPRIGHT in portrait, and P_T_L_R names the top
// edge, yet A3 as a mixed size moves both staple and punch to the left.
TEST_F(JobInfoBlockTest, ExtensionLinesInTableOrder) {
    Extension();
    const std::pair<const char*, const char*> settings[] = {
        {"MultipleUp", "4Up"},         {"ImageOrder", "Regular_Vert"}, {"StapleInMenu", "Staple1"},
        {"1Staple", "P_TR_L_BR"},      {"FoldingType", "BiFoldAndStapleMultiple"},
        {"PunchHoleInMenu", "3Hole"},  {"2Staple", "P_T_L_R"},         {"MarginShiftPosition", "Portrait_Right"},
        {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "A3"},
    };
    for (const auto& s : settings) {
        mgr_.Set(s.first, s.second);
    }
    const CommentLines lines = BlockLines();
    // Seven extension lines plus END. The lines before them are covered by the normal-job test;
    // the block must have at least eight lines for this range to be valid.
    const CommentLines tail(lines.end() - 8, lines.end());
    // Mixed size on with a large size staples one on the left whatever the pattern says.
    EXPECT_EQ(tail, (CommentLines{L("NUPEX", "DOWNTHENRIGHT"), L("STAPLEEX", "TOPLEFT"), L("SADDLESTAPLE", "ON"),
                           "@PJL COMMENT KWJOBINFO PUNCHEX=HOLES[THREE]:LOCATION[LEFT]", L("ORIENTATION", "PORTRAIT"),
                           L("MIXEDSIZETYPE", "TYPE1"), L("BINDMARGIN", "RIGHT"), "@PJL COMMENT KWJOBINFO END"}));
}

// 2Up has its own words (LEFTTOUP, RIGHTTODOWN), while larger counts use the THEN forms. An
// unreadable ImageOrder is treated as Regular_Horz: 2Up gives RIGHTTODOWN and 32Up RIGHTTHENDOWN.
// An order that does not fit 2Up, a single page per sheet, or a Poster layout drops the line.
TEST_F(JobInfoBlockTest, NupOrderFromTable) {
    Extension();
    const struct {
        const char* layout;
        const char* nup;
        const char* order;  // null: unreadable
        const char* expected;
    } cases[] = {
        {"Standard", "2Up", "Converse_Horz", "LEFTTOUP"},
        {"Standard", "2Up", "Regular_Horz", "RIGHTTODOWN"},
        {"Standard", "2Up", "Regular_Vert", "-"},
        {"Standard", "2Up", nullptr, "RIGHTTODOWN"},
        {"Standard", "32Up", nullptr, "RIGHTTHENDOWN"},
        {"Standard", "6Up", "Regular_Horz", "RIGHTTHENDOWN"},
        {"Standard", "8Up", "Converse_Horz", "LEFTTHENDOWN"},
        {"Standard", "9Up", "Converse_Vert", "DOWNTHENLEFT"},
        {"Standard", "None", "Regular_Horz", "-"},
        {"Poster", "4Up", "Regular_Horz", "-"},
    };
    for (const auto& c : cases) {
        mgr_.Set("PageLayout", c.layout);
        mgr_.Set("MultipleUp", c.nup);
        c.order ? mgr_.Set("ImageOrder", c.order) : mgr_.Remove("ImageOrder");
        EXPECT_EQ(Value("NUPEX"), c.expected) << c.nup << " " << (c.order ? c.order : "-");
    }
}

// 2Up swaps portrait and landscape, 4Up does not. A booklet swaps them as well, and BindEdge
// decides which result is rotated: with LeftTop, Portrait gives LANDSCAPE and Landscape gives
// ROTATEDPORTRAIT; RightBottom reverses that. Both swaps add up, so a Portrait 2Up booklet at
// LeftTop follows the Landscape row. ImageRotation then toggles the rotation: in the last row it
// matches the Landscape setting and turns ROTATEDPORTRAIT back into PORTRAIT.
TEST_F(JobInfoBlockTest, OrientationFromTable) {
    Extension();
    const struct {
        const char* booklet;
        const char* nup;          // null: unreadable
        const char* orientation;  // null: unreadable
        const char* edge;
        const char* rotation;     // null: unreadable
        const char* expected;
    } cases[] = {
        {"Off", "2Up", "Portrait", "", nullptr, "LANDSCAPE"},
        {"Off", "4Up", "Portrait", "", nullptr, "PORTRAIT"},
        {"Off", "None", "Landscape", "", nullptr, "LANDSCAPE"},
        {"Off", "2Up", "Landscape", "", nullptr, "PORTRAIT"},
        {"Off", nullptr, "Portrait", "", nullptr, "-"},
        {"Off", "None", "Portrait", "", "Portrait", "ROTATEDPORTRAIT"},
        {"Off", "None", "Portrait", "", "Landscape", "PORTRAIT"},
        {"Off", "2Up", "Portrait", "", "All", "ROTATEDLANDSCAPE"},
        {"On", "None", "Portrait", "LeftTop", nullptr, "LANDSCAPE"},
        {"On", "None", "Landscape", "LeftTop", nullptr, "ROTATEDPORTRAIT"},
        {"On", "None", "Portrait", "RightBottom", nullptr, "ROTATEDLANDSCAPE"},
        {"On", "None", "Landscape", "RightBottom", nullptr, "PORTRAIT"},
        {"On", "2Up", "Portrait", "LeftTop", nullptr, "ROTATEDPORTRAIT"},
        {"On", "None", "Portrait", "Middle", nullptr, "-"},
        {"On", "None", nullptr, "LeftTop", nullptr, "-"},
        {"On", "None", "Landscape", "LeftTop", "Landscape", "PORTRAIT"},
    };
    for (const auto& c : cases) {
        mgr_.Set("BookletLayout", c.booklet);
        c.nup ? mgr_.Set("MultipleUp", c.nup) : mgr_.Remove("MultipleUp");
        c.orientation ? mgr_.Set("Orientation", c.orientation) : mgr_.Remove("Orientation");
        mgr_.Set("BindEdge", c.edge);
        c.rotation ? mgr_.Set("ImageRotation", c.rotation) : mgr_.Remove("ImageRotation");
        EXPECT_EQ(Value("ORIENTATION"), c.expected)
            << c.booklet << " " << (c.nup ? c.nup : "-") << " " << (c.orientation ? c.orientation : "-") << " "
            << c.edge << " " << (c.rotation ? c.rotation : "-");
    }
}

// Landscape positions are reported a quarter turn round: Top becomes LEFT, Right becomes TOP,
// Bottom becomes RIGHT and Left becomes BOTTOM. Booklet and Poster force OFF, but only if the
// position can be read; otherwise the line is missing even for a booklet. An unknown word also
// drops it.
TEST_F(JobInfoBlockTest, BindMarginAndMixedSizeFromTable) {
    Extension();
    const struct {
        const char* position;  // null: unreadable
        const char* layout;
        const char* expected;
    } cases[] = {
        {"NoShift", "Standard", "OFF"},         {"Portrait_Left", "Standard", "LEFT"},
        {"Landscape_Top", "Standard", "LEFT"},  {"Landscape_Bottom", "Standard", "RIGHT"},
        {"Portrait_Top", "Standard", "TOP"},    {"Landscape_Right", "Standard", "TOP"},
        {"Portrait_Bottom", "Standard", "BOTTOM"}, {"Landscape_Left", "Standard", "BOTTOM"},
        {"Sideways", "Standard", "-"},          {"Portrait_Left", "Booklet", "OFF"},
        {"Portrait_Left", "Poster", "OFF"},     {nullptr, "Booklet", "-"},
    };
    for (const auto& c : cases) {
        c.position ? mgr_.Set("MarginShiftPosition", c.position) : mgr_.Remove("MarginShiftPosition");
        mgr_.Set("PageLayout", c.layout);
        EXPECT_EQ(Value("BINDMARGIN"), c.expected) << (c.position ? c.position : "-") << " " << c.layout;
    }

    // TYPE2 needs all three: mixed sizes enabled, the Second pattern and FitToOrientation on.
    // Enabled without one of the others is TYPE1, and an unreadable switch counts as off.
    const struct {
        const char* enabled;
        const char* pattern;
        const char* fit;
        const char* expected;
    } mixed[] = {
        {"True", "Second", "On", "TYPE2"}, {"True", "Second", "Off", "TYPE1"}, {"True", "First", "On", "TYPE1"},
        {"False", "Second", "On", "NONE"}, {nullptr, "Second", "On", "NONE"},
    };
    for (const auto& c : mixed) {
        c.enabled ? mgr_.Set("EnableMixSizePrint", c.enabled) : mgr_.Remove("EnableMixSizePrint");
        mgr_.Set("pfsst_MixSizeSettingPattern", c.pattern);
        mgr_.Set("FitToOrientation", c.fit);
        EXPECT_EQ(Value("MIXEDSIZETYPE"), c.expected);
    }
}

// A pattern holds one corner or edge for portrait and one for landscape. 2Up and 32Up turn a
// portrait job to the landscape part, whose corner is then reported a quarter turn round: L_TL
// becomes BOTTOMLEFT and L_TR becomes TOPLEFT. An unreadable Orientation uses the portrait part.
// With mixed sizes no pattern is needed: large sizes go left, A4 in landscape goes to the bottom,
// and the Second pattern with fitting on lets BindPosition choose.
TEST_F(JobInfoBlockTest, StaplePositionFromTable) {
    const struct {
        std::vector<std::pair<const char*, const char*>> settings;
        bool ok;
        const char* expected;
    } cases[] = {
        {{{"StapleInMenu", "Off"}}, true, "NONE"},
        {{{"StapleInMenu", nullptr}}, false, ""},
        {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}, {"MultipleUp", "2Up"}}, true, "BOTTOMLEFT"},
        {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}, {"MultipleUp", "4Up"}}, true, "TOPLEFT"},
        {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}, {"MultipleUp", "32Up"}}, true, "BOTTOMLEFT"},
        {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}, {"Orientation", nullptr}}, true, "TOPLEFT"},
        {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TR"}, {"Orientation", "Landscape"}}, true, "TOPLEFT"},
        {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_TR_L_BR"}}, true, "TOPRIGHT"},
        {{{"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"}}, true, "BOTTOMRIGHT"},
        {{{"StapleInMenu", "Staple4"}, {"2Staple", "P_R_L_B"}}, true, "RIGHTQUAD"},
        {{{"StapleInMenu", "Staple2"}, {"2Staple", "P_L_L_T"}}, true, "LEFTDUAL"},
        {{{"StapleInMenu", "Staple2"}, {"2Staple", "P_B_L_L"}}, true, "BOTTOMDUAL"},
        {{{"StapleInMenu", "Staple2"}, {"2Staple", nullptr}}, false, ""},
        {{{"StapleInMenu", "Staple2"}, {"EnableMixSizePrint", "True"}, {"pfsst_MixSizeSettingPattern", "Second"},
          {"FitToOrientation", "On"}, {"BindPosition", "Pattern1"}, {"MixPageSize_RM", "A4"}},
         true, "TOPDUAL"},
        {{{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}, {"pfsst_MixSizeSettingPattern", "Second"},
          {"FitToOrientation", "On"}, {"BindPosition", "Pattern2"}, {"MixPageSize_RM", "B4"}},
         true, "BOTTOMLEFT"},
        {{{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}, {"pfsst_MixSizeSettingPattern", "Second"},
          {"FitToOrientation", "On"}, {"BindPosition", "Pattern1"}, {"MixPageSize_RM", "A3"}},
         true, "TOPLEFT"},
        {{{"StapleInMenu", "Staple2"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "Tabloid"}}, true, "LEFTDUAL"},
        {{{"StapleInMenu", "Staple4"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "8KAI_GCO"}}, true, "LEFTQUAD"},
        {{{"StapleInMenu", "Staple4"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "A4"},
          {"Orientation", "Landscape"}},
         true, "BOTTOMQUAD"},
        {{{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}, {"Orientation", nullptr}}, false, ""},
    };
    for (const auto& c : cases) {
        SetUp();
        for (const auto& s : c.settings) {
            s.second ? mgr_.Set(s.first, s.second) : mgr_.Remove(s.first);
        }
        // Preloaded so that the failing rows, which expect "", prove that the method clears its
        // output instead of leaving old text behind.
        std::string value = "stale";
        EXPECT_EQ(GetStaple(value), c.ok) << c.expected;
        EXPECT_EQ(value, c.expected);
    }
}

// The punch edge comes from the 2Staple pattern even when nothing is stapled. With mixed sizes it
// follows size and orientation instead: B4 gives LEFT and landscape A4 gives BOTTOM, while the
// Second pattern with fitting on gives TOP in either orientation.
TEST_F(JobInfoBlockTest, PunchWordsFromTable) {
    const struct {
        std::vector<std::pair<const char*, const char*>> settings;
        const char* holes;
        const char* position;
    } cases[] = {
        {{{"PunchHoleInMenu", "None"}}, "", "NONE"},
        {{{"PunchHoleInMenu", "CoilPunchTab"}, {"2Staple", "P_R_L_B"}}, "COIL", "RIGHT"},
        {{{"PunchHoleInMenu", "3Hole"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "B4"},
          {"Orientation", "Portrait"}},
         "THREE", "LEFT"},
        {{{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "A4"},
          {"Orientation", "Landscape"}},
         "TWO", "BOTTOM"},
        {{{"PunchHoleInMenu", "4Hole"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "A4"},
          {"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}},
         "FOUR", "TOP"},
        {{{"PunchHoleInMenu", "4Hole"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "A4"},
          {"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"Orientation", "Landscape"}},
         "FOUR", "TOP"},
        {{{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "True"}, {"MixPageSize_RM", "A4"},
          {"Orientation", nullptr}, {"2Staple", "P_L_L_T"}},
         "TWO", "LEFT"},
        {{{"PunchHoleInMenu", "2Hole"}}, "TWO", ""},
        {{{"PunchHoleInMenu", nullptr}}, "", ""},
    };
    for (const auto& c : cases) {
        SetUp();
        for (const auto& s : c.settings) {
            s.second ? mgr_.Set(s.first, s.second) : mgr_.Remove(s.first);
        }
        std::string holes = "stale";
        std::string position = "stale";
        bool positionOk = false;
        // An empty expected text stands for a failed call, so rows need no separate flag. For a
        // punch setting of None the count fails with "" while the position succeeds with "NONE".
        EXPECT_EQ(GetPunch(holes, position, positionOk), *c.holes != 0);
        EXPECT_EQ(holes, c.holes);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(positionOk, *c.position != 0);
    }
}

// Having a hole count is not enough for PUNCHEX; it appears once 2Staple supplies an edge.
// STAPLEEX stays away with stapling off although the position method succeeds with "NONE", and
// SADDLESTAPLE is written only when FoldingType can be read.
TEST_F(JobInfoBlockTest, PunchAndStapleLinesNeedAPosition) {
    Extension();
    mgr_.Set("StapleInMenu", "Off");
    mgr_.Set("PunchHoleInMenu", "2Hole");
    EXPECT_EQ(Value("STAPLEEX"), "-");
    EXPECT_EQ(Value("PUNCHEX"), "-");  // no edge pattern
    mgr_.Set("2Staple", "P_L_L_T");
    EXPECT_EQ(Value("PUNCHEX"), "HOLES[TWO]:LOCATION[LEFT]");
    EXPECT_EQ(Value("SADDLESTAPLE"), "-");
    mgr_.Set("FoldingType", "BiFoldSingleInside");
    EXPECT_EQ(Value("SADDLESTAPLE"), "OFF");
}

// CR, LF and double quotes are dropped from setting texts and the rest is kept, so "5\r\n@PJL SET
// HOLD=OFF\"" ends up inside the brackets as 5@PJL SET HOLD=OFF. If the line end survived, the
// remainder would start a PJL line of its own.
TEST_F(JobInfoBlockTest, SettingTextsCannotBreakTheBlock) {
    mgr_.Set("PageLayout", "Booklet");
    mgr_.Set("Divide", "CustomSubsets");
    mgr_.Set("SheetsPerSubsets", "5\r\n@PJL SET HOLD=OFF\"");
    mgr_.Set("OutputPSLevel", "3\n@PJL X");
    EXPECT_EQ(Value("BOOKLETTYPE"), "TYPE[MANUALDIVIDE]:THRESHOLD[5@PJL SET HOLD=OFF]");
    EXPECT_EQ(Value("PDLTYPE"), "PDL[POSTSCRIPT]:VERSION[3@PJL X]");
    // The same 13 lines as the normal job. This catches only a surviving CR LF pair, because a
    // lone LF does not split a line; the PDLTYPE comparison covers that case.
    EXPECT_EQ(BlockLines().size(), 13u);
}

// Needs no settings, since it only checks which items the group registers. The JCID lookup shows
// that Find returns null for an item the group does not add.
TEST(JobInfoBlockTable, TheGroupAddsTheBlock) {
    CPjlItemTable table;
    AddJobInfoCommentPjlItems(table);
    EXPECT_NE(table.Find(PjlItemId::KwJobInfo), nullptr);
    EXPECT_EQ(table.Find(PjlItemId::JCID), nullptr);
}

}  // namespace
