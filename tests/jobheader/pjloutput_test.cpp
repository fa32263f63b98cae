// The job-header items of output, copies, comments and code set: output bin and page order,
// copies and collation, the date, time and document-name comments on a clock the test sets,
// the code-set word of each code page, mixed-size rotation, output face (with the coil-punch
// paper check over the sample description), tab stock, preview and booklet layout.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "../manager/mgrfixture.h"
#include "base/strutil.h"
#include "jobheader/jobheader.h"
#include "jobheader/pjloutput.h"
#include "pjlitemtest.h"

namespace {

using namespace Kwpf;
using KwPjlItemTest::Attr;
using KwPjlItemTest::Set;
using KwPjlItemTest::Setting;

// Checks the header lines that the output, copy, comment and layout items write, by comparing the
// whole returned text, line ends included. Most tests hand a table of rows to a shared runner,
// which loads each row's options and job type into the fixture and builds one item for the row's
// kind; an empty expected string means the item must write nothing. The date test also pins the
// clock and the time zone. The face tests at the end use a manager loaded with the sample
// description instead, because the paper check needs a description to evaluate.
struct ItemCase {
    std::vector<Setting> settings;
    std::string expected;
    DWORD kind = PDL_KIND_PCL;
    const char* jobType = "NormalPrint";
};

class OutputItemTest : public KwPjlItemTest::ItemTest {
protected:
    // T appears in no argument, so callers must name the item class. Options are cleared before
    // each row, so a row sees only its own settings, but option attributes are kept and the job
    // type of the last row stays set afterwards. A failed ASSERT leaves only this function, not
    // the test that called it.
    template <class T>
    void RunAll(const std::vector<ItemCase>& cases) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const ItemCase& c = cases[i];
            mgr_.options.clear();
            for (const Setting& s : c.settings) {
                mgr_.Set(s.first, s.second);
            }
            ASSERT_TRUE(info_->SetStringA(JI_JOB_TYPE, c.jobType));
            // The row index is the only thing that identifies a failing row, counted from 0 in the
            // order of the table.
            EXPECT_EQ(Make<T>(c.kind), c.expected) << "case " << i;
        }
    }
};

TEST_F(OutputItemTest, OutputBinAndPageOrder) {
    // Page order matters for SIDETRAY alone in these rows: BackToFront gives INVERSE there, while
    // OUTBIN107 with the same setting stays NORMAL. An unknown bin such as OUTBIN11 suppresses
    // both lines, so PODR is not written without its OUTBIN.
    RunAll<CPJLItem_OUTBIN>({
        {{{"PJLOutputBin", "MAINTRAY"}}, Set("OUTBIN", "MAINTRAY") + Attr("PODR", "NORMAL")},
        {{{"PJLOutputBin", "OUTBIN107"}, {"PageOrder", "BackToFront"}},
         Set("OUTBIN", "OUTBIN107") + Attr("PODR", "NORMAL")},
        {{{"PJLOutputBin", "SIDETRAY"}, {"PageOrder", "BackToFront"}},
         Set("OUTBIN", "SIDETRAY") + Attr("PODR", "INVERSE")},
        {{{"PJLOutputBin", "SIDETRAY"}, {"PageOrder", "FrontToBack"}},
         Set("OUTBIN", "SIDETRAY") + Attr("PODR", "NORMAL")},
        {{{"PJLOutputBin", "SIDETRAY"}}, Set("OUTBIN", "SIDETRAY") + Attr("PODR", "NORMAL")},
        {{{"PJLOutputBin", "OUTBIN11"}}, ""},
        {{}, ""},
        {{{"PJLOutputBin", "MAINTRAY"}}, "", PDL_KIND_PS},
        {{{"PJLOutputBin", "MAINTRAY"}}, "", PDL_KIND_ZRN, "Fax"},
        {{{"PJLOutputBin", "MAINTRAY"}}, "", PDL_KIND_PCL, "Form"},
    });
    // Every bin the device names goes out as it is, the sheets in their normal order.
    std::vector<ItemCase> bins;
    // SIDETRAY is left out because its order depends on PageOrder, which is covered above. The
    // numbers have gaps: OUTBIN11 lies between OUTBIN10 and OUTBIN101 and is refused.
    for (const char* bin : {"MAINTRAY", "MAINTRAY2", "MAINTRAY3", "FOLDERTRAY", "BOOKLETTRAY", "OUTBIN1", "OUTBIN2",
                            "OUTBIN3", "OUTBIN4", "OUTBIN5", "OUTBIN6", "OUTBIN7", "OUTBIN8", "OUTBIN9", "OUTBIN10",
                            "OUTBIN101", "OUTBIN104", "OUTBIN107"}) {
        bins.push_back({{{"PJLOutputBin", bin}}, Set("OUTBIN", bin) + Attr("PODR", "NORMAL")});
    }
    RunAll<CPJLItem_OUTBIN>(bins);
}

TEST_F(OutputItemTest, CopiesAndWhoCollates) {
    const Setting five = {"Copies", "5"};
    // With five copies, collation by the device gives COPIES 1 and QTY 5, that is five sets.
    // Collation the device does not do gives 1 and 1, so the five does not appear in these lines
    // at all. Uncollated output gives 5 and 1, and there DeviceCollate may be absent; with
    // PJLCollate On its absence drops both lines.
    RunAll<CPJLItem_COPIES>({
        {{five, {"PJLCollate", "On"}, {"DeviceCollate", "True"}}, Set("COPIES", "1") + Set("QTY", "5")},
        {{five, {"PJLCollate", "On"}, {"DeviceCollate", "False"}}, Set("COPIES", "1") + Set("QTY", "1")},
        {{five, {"PJLCollate", "Off"}, {"DeviceCollate", "True"}}, Set("COPIES", "5") + Set("QTY", "1")},
        {{five, {"PJLCollate", "Off"}}, Set("COPIES", "5") + Set("QTY", "1")},
        {{five, {"PJLCollate", "On"}}, ""},
        {{five}, ""},
        {{{"PJLCollate", "Off"}}, ""},
        {{five, {"PJLCollate", "Off"}}, Set("COPIES", "5") + Set("QTY", "1"), PDL_KIND_ZRN, "Fax"},
        {{five, {"PJLCollate", "Off"}}, "", PDL_KIND_PCL, "Form"},
        {{five, {"PJLCollate", "Off"}}, "", PDL_KIND_PS},
    });
}

// Holds the clock and the time zone still for the date and time comments. Both settings outlive
// the test object, so whatever SetUp changes must be put back in TearDown or later tests in the
// same process would run with it.
class ClockedOutputItemTest : public OutputItemTest {
protected:
    void SetUp() override {
        OutputItemTest::SetUp();
        const char* zone = std::getenv("TZ");
        // The value is copied before setenv, which may invalidate the pointer getenv returned. The
        // separate flag is needed because an empty TZ and an unset one would both be saved as an
        // empty string.
        savedZone_ = zone ? zone : "";
        hadZone_ = zone != nullptr;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the new TZ value at once; changing the environment variable
        // alone does not guarantee that.
        tzset();
        // 7 March 2014, 09:05:03, a Friday, which SYSTEMTIME counts as 5 from Sunday as 0. Month,
        // day, hour, minute and second are all single digits, so the expected text also proves the
        // zero padding.
        SYSTEMTIME clock{};
        clock.wYear = 2014;
        clock.wMonth = 3;
        clock.wDay = 7;
        clock.wDayOfWeek = 5;
        clock.wHour = 9;
        clock.wMinute = 5;
        clock.wSecond = 3;
        KwPlat::SetClock(&clock);
    }
    void TearDown() override {
        KwPlat::SetClock(nullptr);
        // A variable that was not set before is removed again rather than set to an empty string,
        // and tzset then has to run once more for either case.
        if (hadZone_) {
            setenv("TZ", savedZone_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        OutputItemTest::TearDown();
    }
    std::string savedZone_;
    bool hadZone_ = false;
};

TEST_F(ClockedOutputItemTest, DateAndTimeCommentsOfPclJobs) {
    // The date is month first, so 03/07 is the 7th of March. Only PCL writes these lines: ZRN and
    // PostScript give nothing, a fax job on PCL keeps them and a form job does not.
    const std::string lines = "@PJL COMMENT DATE=03/07/2014\n@PJL COMMENT TIME=09:05:03\n";
    EXPECT_EQ(Make<CPJLItem_Date>(), lines);
    EXPECT_EQ(Make<CPJLItem_Date>(PDL_KIND_PCL, PJL_MODE_COMPACT), lines);  // in every mode
    EXPECT_EQ(Make<CPJLItem_Date>(PDL_KIND_ZRN), "");
    EXPECT_EQ(Make<CPJLItem_Date>(PDL_KIND_PS), "");
    SetJobType("Fax");
    EXPECT_EQ(Make<CPJLItem_Date>(), lines);
    SetJobType("Form");
    EXPECT_EQ(Make<CPJLItem_Date>(), "");
}

TEST_F(OutputItemTest, DocumentNameComment) {
    // The comment has no ranges of its own here; it is checked against those of the ACNA option.
    // With 0x20 to 0x7E, the e-acute of the second case (0xE9) falls outside and the whole line is
    // dropped, not just the character.
    mgr_.optionAttributes[{"PJLInfo/ACNA", "*MinMaxSb:"}] = {"0x20,0x7E"};
    const struct {
        std::u16string name;
        std::string expected;
    } cases[] = {
        {u"Quarterly report.doc", "@PJL COMMENT DNAME=Quarterly report.doc\n"},
        {u"Caf\u00e9", ""},  // outside the device's ranges
        {u"   ", ""},
        {u"", ""},
        {std::u16string(259, u'n') + u"X", "@PJL COMMENT DNAME=" + std::string(259, 'n') + "X\n"},
    };
    // The last case is 259 letters plus a closing X, 260 in all, so a cut one character too early
    // would lose the X and show up.
    for (const auto& c : cases) {
        ASSERT_TRUE(info_->SetStringW(JI_DOCUMENT_NAME, c.name));
        EXPECT_EQ(Make<CPJLItem_DName>(), c.expected) << c.name.size();
    }
    ASSERT_TRUE(info_->SetStringW(JI_DOCUMENT_NAME, u"Report"));
    EXPECT_EQ(Make<CPJLItem_DName>(PDL_KIND_ZRN), "");
    SetJobType("Form");
    EXPECT_EQ(Make<CPJLItem_DName>(), "");
    // With the UTF-8 flag and ranges that take the upper half, the name goes out as UTF-8.
    SetJobType("NormalPrint");
    // The second range, 0xA0 to 0xFF, admits 0xE9. The name then passes and is written as the two
    // UTF-8 bytes C3 A9.
    mgr_.optionAttributes[{"PJLInfo/ACNA", "*MinMaxSb:"}] = {"0x20,0x7E", "0xA0,0xFF"};
    mgr_.Set("pfsst_PJLUTF8", "On");
    ASSERT_TRUE(info_->SetStringW(JI_DOCUMENT_NAME, u"Caf\u00e9"));
    EXPECT_EQ(Make<CPJLItem_DName>(), "@PJL COMMENT DNAME=Caf\xc3\xa9\n");
}

TEST_F(OutputItemTest, LongDocumentNamesNeverGiveAnUnfilledName) {
    // However long the name, a line carries a prefix of it within the comment's limit.
    for (bool utf8 : {false, true}) {
        if (utf8) {
            mgr_.Set("pfsst_PJLUTF8", "On");
        }
        // The result is deliberately not asserted, and an empty line is accepted below: what
        // counts is that any line that does come out holds real characters of the name. The UTF-8
        // flag stays set once the second pass has started.
        info_->SetStringW(JI_DOCUMENT_NAME, std::u16string(300, u'd'));
        const std::string line = Make<CPJLItem_DName>();
        if (!line.empty()) {
            const std::string prefix = "@PJL COMMENT DNAME=";
            ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0);
            // The last character taken off is the line feed, leaving just the name.
            const std::string name = line.substr(prefix.size(), line.size() - prefix.size() - 1);
            EXPECT_LE(name.size(), 260u);
            // Comparing with a run of the same length catches a stray or zero byte anywhere in the
            // name, which the length check alone would let through.
            EXPECT_EQ(name, std::string(name.size(), 'd'));
        }
    }
}

TEST_F(OutputItemTest, CodeSetOfEachCodePage) {
    const std::map<UINT, std::string> names = {
        {874, "CP874"},     {932, "CP932"},     {936, "CP936"},         {949, "CP949"},       {950, "CP950"},
        {1250, "CP1250"},   {1251, "CP1251"},   {1252, "CP1252"},       {1254, "CP1254"},     {1258, "CP1258"},
        {28591, "ISO88591"}, {28592, "ISO88592"}, {28595, "ISO88595"}, {28599, "ISO88599"}, {50222, "JISX02011976"},
    };
    mgr_.Set("pfsst_FeatureSet", "KW");
    for (const auto& entry : names) {
        // The code page is looked up as an attribute of the chosen feature set, so the option
        // value KW set above and the key pfsst_FeatureSet/KW must match.
        mgr_.optionAttributes[{"pfsst_FeatureSet/KW", "*CodePage:"}] = {std::to_string(entry.first)};
        EXPECT_EQ(Make<CPJLItem_StringCodeSet>(), Set("STRINGCODESET", entry.second)) << entry.first;
        EXPECT_STREQ(GetPjlCodeSetName(entry.first), entry.second.c_str());
    }
    // 65001 is the UTF-8 code page, yet it gives no line: the word UTF8 comes from the
    // pfsst_PJLUTF8 flag, not from the code page.
    for (UINT unknown : {1253u, 437u, 65001u}) {
        mgr_.optionAttributes[{"pfsst_FeatureSet/KW", "*CodePage:"}] = {std::to_string(unknown)};
        EXPECT_EQ(Make<CPJLItem_StringCodeSet>(), "") << unknown;
    }
    // UTF-8 whatever the code page, for every kind and job type; set lines only.
    mgr_.Set("pfsst_PJLUTF8", "On");
    SetJobType("Form");
    EXPECT_EQ(Make<CPJLItem_StringCodeSet>(PDL_KIND_PS), "@PJL SET STRINGCODESET=UTF8\r\n");
    EXPECT_EQ(Make<CPJLItem_StringCodeSet>(PDL_KIND_PS, PJL_MODE_COMPACT), "");
    // Without a device code page, the ANSI code page.
    mgr_.options.clear();
    // Clearing the options removed both the UTF-8 flag and the feature set. The code page
    // attribute is still in the map, but without a feature set it is not reached, and the ANSI
    // code page decides.
    KwPlat::SetAnsiCodePage(932);
    EXPECT_EQ(Make<CPJLItem_StringCodeSet>(), Set("STRINGCODESET", "CP932"));
    // Puts 1252 back, since the ANSI code page is set outside the fixture and would carry over
    // into later tests.
    KwPlat::SetAnsiCodePage(1252);
}

TEST_F(OutputItemTest, MixedSizeRotation) {
    const Setting second = {"pfsst_MixSizeSettingPattern", "Second"};
    const Setting binding = {"EnablePerfectBinding", "True"};
    // Perfect binding decides by its edge: left and top give ROTSEFLAND, right gives ROTLEFPORT.
    // Without it, either switch being off (FitToOrientation Off or EnableMixSizePrint False) gives
    // OFF, and with both on the BindPosition pattern picks the rotation. A missing BindPosition
    // gives no line even where the switches alone would mean OFF.
    RunAll<CPJLItem_MSDA>({
        {{binding, {"BindingPosition", "LeftBind"}}, ""},  // pattern not "Second"
        {{second, binding, {"BindingPosition", "LeftBind"}}, Attr("MSDA", "ROTSEFLAND")},
        {{second, binding, {"BindingPosition", "TopBind"}}, Attr("MSDA", "ROTSEFLAND")},
        {{second, binding, {"BindingPosition", "RightBind"}}, Attr("MSDA", "ROTLEFPORT")},
        {{second, binding, {"BindingPosition", "Other"}}, ""},
        {{second, binding}, ""},
        {{second, {"FitToOrientation", "Off"}, {"EnableMixSizePrint", "True"}, {"BindPosition", "Pattern1"}},
         Attr("MSDA", "OFF")},
        {{second, {"FitToOrientation", "On"}, {"EnableMixSizePrint", "False"}, {"BindPosition", "Pattern1"}},
         Attr("MSDA", "OFF")},
        {{second, {"FitToOrientation", "On"}, {"EnableMixSizePrint", "True"}, {"BindPosition", "Pattern1"}},
         Attr("MSDA", "ROTSEFLAND")},
        {{second, {"FitToOrientation", "On"}, {"EnableMixSizePrint", "True"}, {"BindPosition", "Pattern2"}},
         Attr("MSDA", "ROTLEFPORT", "\r\n"), PDL_KIND_PS},
        {{second, {"FitToOrientation", "On"}, {"EnableMixSizePrint", "True"}, {"BindPosition", "Pattern3"}}, ""},
        {{second, {"FitToOrientation", "Off"}, {"EnableMixSizePrint", "True"}}, ""},
        {{second, {"FitToOrientation", "Off"}, {"EnableMixSizePrint", "True"}, {"BindPosition", "Pattern1"}}, "",
         PDL_KIND_PCL, "Form"},
    });
}

TEST_F(OutputItemTest, OutputFace) {
    const Setting autoFace = {"OutputOption", "Auto"};
    // Named faces map straight to a word. Auto gives OFF, except with a coil punch, where it gives
    // UP as long as the paper check passes or is switched off. Fax jobs get no FACE line, on PCL
    // as well.
    RunAll<CPJLItem_FACE>({
        {{{"OutputOption", "FaceUp"}}, Attr("FACE", "UP")},
        {{{"OutputOption", "FaceDownReverse"}}, Attr("FACE", "DOWN_REVERSE")},
        {{{"OutputOption", "FaceDown"}}, Attr("FACE", "DOWN", "\r\n"), PDL_KIND_PS},
        {{{"OutputOption", "FaceUpReverse"}}, Attr("FACE", "UP_REVERSE")},
        {{{"OutputOption", "Sideways"}}, ""},
        {{}, ""},
        {{autoFace, {"PunchHoleInMenu", "2Hole"}}, Attr("FACE", "OFF")},
        {{autoFace}, Attr("FACE", "OFF")},
        {{autoFace, {"PunchHoleInMenu", "CoilPunch"}}, Attr("FACE", "UP")},
        {{autoFace, {"PunchHoleInMenu", "CoilPunchTab"},
          {"SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto", "False"}},
         Attr("FACE", "UP")},
        // Without a description the paper macro cannot be evaluated: the check passes.
        {{autoFace, {"PunchHoleInMenu", "CoilPunch"},
          {"SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto", "True"}},
         Attr("FACE", "UP")},
        {{{"OutputOption", "FaceUp"}}, "", PDL_KIND_PCL, "Fax"},
        {{{"OutputOption", "FaceUp"}}, "", PDL_KIND_PCL, "Form"},
    });
}

TEST_F(OutputItemTest, TabStockPreviewAndBooklet) {
    // Others and Plain differ: the first writes an explicit OFF, the second writes nothing.
    RunAll<CPJLItem_TABD>({
        {{{"InterposerPaperType", "Others"}}, Attr("TABD", "OFF")},
        {{{"InterposerPaperType", "TabStock"}}, Attr("TABD", "LEFT")},
        {{{"InterposerPaperType", "Plain"}}, ""},
        {{{"InterposerPaperType", "TabStock"}}, "", PDL_KIND_PS},
        {{{"InterposerPaperType", "TabStock"}}, "", PDL_KIND_ZRN, "Fax"},
    });
    RunAll<CPJLItem_TPIC>({
        {{{"DeviceSidePreview", "Device"}}, Attr("TPIC", "DEVICE")},
        {{{"DeviceSidePreview", "Off"}}, Attr("TPIC", "OFF")},
        {{{"DeviceSidePreview", "On"}}, Attr("TPIC", "ON", "\r\n"), PDL_KIND_PS, "Fax"},
        {{{"DeviceSidePreview", "Later"}}, ""},
        {{{"DeviceSidePreview", "On"}}, "", PDL_KIND_PCL, "Form"},
    });
    const Setting booklet = {"PageLayout", "Booklet"};
    // The three booklet lines stand on their own: a setting that is missing or unknown drops its
    // own line and leaves the others. A PCL job with Orientation Portrait and NoSubsets thus
    // writes DIBK only, as PCL reads NupOrientation and PostScript reads Orientation. The Standard
    // layout writes all three as OFF without any further setting.
    RunAll<CPJLItem_DIND>({
        {{{"PageLayout", "Standard"}}, Attr("DIND", "OFF") + Attr("DIBB", "OFF") + Attr("DIBK", "OFF")},
        {{booklet, {"Orientation", "Landscape"}, {"BindEdge", "LeftTop"}, {"Divide", "AutoSubsets"}},
         Attr("DIND", "LANDSCAPE", "\r\n") + Attr("DIBB", "LEFT", "\r\n") + Attr("DIBK", "AUTODIVIDE", "\r\n"),
         PDL_KIND_PS},
        {{booklet, {"NupOrientation", "Auto"}, {"BindEdge", "RightBottom"}, {"Divide", "CustomSubsets"}},
         Attr("DIND", "AUTO") + Attr("DIBB", "RIGHT") + Attr("DIBK", "MANUALDIVIDE")},
        // Each kind reads its own orientation.
        {{booklet, {"Orientation", "Portrait"}, {"Divide", "NoSubsets"}}, Attr("DIBK", "NONEDIVIDE")},
        {{booklet, {"NupOrientation", "Auto"}, {"BindEdge", "Middle"}}, "", PDL_KIND_PS},
        {{booklet, {"NupOrientation", "Portrait"}}, Attr("DIND", "PORTRAIT")},
        {{}, ""},
        {{booklet, {"NupOrientation", "Portrait"}}, "", PDL_KIND_PCL, "Form"},
    });
}

TEST(OutputItemTable, EveryStepHasItsItem) {
    // The tests above name the item class themselves, so an id missing from the table would show
    // only here.
    CPjlItemTable table;
    AddOutputPjlItems(table);
    for (PjlItemId id : {PjlItemId::StringCodeSet, PjlItemId::DateTimeComments, PjlItemId::DNameComment,
                         PjlItemId::OutBin_PODR, PjlItemId::Copies_QTY, PjlItemId::MSDA, PjlItemId::FACE,
                         PjlItemId::TABD, PjlItemId::TPIC, PjlItemId::DIND_DIBB_DIBK}) {
        EXPECT_NE(table.Find(id), nullptr) << static_cast<int>(id);
    }
}

// ---- The coil-punch paper check over the sample description ---------------------------------

// A manager over the sample description whose current options the test may set.
class OutputSampleMgr : public CDeviceModelMgr {
public:
    // An entry in the map wins over the description, and a feature without one falls through to
    // the real manager. An empty string in the map counts as found and returns S_OK, which the
    // case with the empty paper type relies on.
    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        auto found = options.find(feature);
        if (found == options.end()) {
            return CDeviceModelMgr::GetOptionString(feature, option);
        }
        option = found->second;
        return S_OK;
    }
    std::map<std::string, std::string> options;
};

class SampleFaceTest : public KwMgrTest::ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        ASSERT_EQ(InitPS(mgr_), S_OK);
        info_ = std::make_unique<CJobInfo>();
        // Replaces the whole map, so a test starts with just these two entries: the Auto face and
        // the coil punch that together bring the paper check into play.
        mgr_.options = {{"OutputOption", "Auto"}, {"PunchHoleInMenu", "CoilPunch"}};
    }
    std::string Face(DWORD kind) {
        CPJLItem_FACE item(&mgr_, info_.get());
        return item.Make(PJL_MODE_JOBATTR, kind);
    }
    OutputSampleMgr mgr_;
    std::unique_ptr<CJobInfo> info_;
};

TEST_F(SampleFaceTest, CoilPunchedSetsLeaveFaceUpOnlyOnTheListedPaperTypes) {
    const struct {
        const char* paperType;
        const char* inputBin;
        const char* bypassType;
        DWORD kind;
        const char* face;
    } cases[] = {
        {"Plain", "Tray1", nullptr, PDL_KIND_PS, "UP"},
        {"Thick3", "Tray1", nullptr, PDL_KIND_PS, "OFF"},
        {"", "Tray1", nullptr, PDL_KIND_PS, "OFF"},  // as an unreadable type counts
        // PCL jobs from the bypass tray take the bypass paper type; PostScript jobs do not.
        {"Thick3", "Bypass", "Recycled", PDL_KIND_PCL, "UP"},
        {"Plain", "Bypass", "Thick3", PDL_KIND_ZRN, "OFF"},
        {"Plain", "Bypass", "Thick3", PDL_KIND_PS, "UP"},
    };
    for (const auto& c : cases) {
        // The map lives on from row to row, so both paper types are removed first. A null in the
        // row then leaves the key out, and the description's own current option is read instead of
        // the previous row's value.
        mgr_.options.erase("PaperType");
        mgr_.options.erase("BypassPaperType");
        if (c.paperType) {
            mgr_.options["PaperType"] = c.paperType;
        }
        if (c.bypassType) {
            mgr_.options["BypassPaperType"] = c.bypassType;
        }
        mgr_.options["InputBin"] = c.inputBin;
        const std::string end = c.kind == PDL_KIND_PS ? "\r\n" : "\n";
        EXPECT_EQ(Face(c.kind), Attr("FACE", c.face, end)) << (c.paperType ? c.paperType : "-") << c.kind;
    }
    // The limitation switched off lets every paper type leave face up.
    mgr_.options["SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto"] = "False";
    // Thick3 from Tray1 on PostScript gave OFF in the table, so the switched-off limitation alone
    // accounts for UP. The bypass type left over from the last row has no effect, as this job does
    // not use the bypass tray.
    mgr_.options["PaperType"] = "Thick3";
    mgr_.options["InputBin"] = "Tray1";
    EXPECT_EQ(Face(PDL_KIND_PS), Attr("FACE", "UP", "\r\n"));
}

}  // namespace
