// The per-feature snippets and the fit-to-page code: each text for a table of settings.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/invocation.h"
#include "common/invocations.h"
#include "common/oempdev.h"
#include "renderfakes.h"

namespace {

using namespace Kwpf;
using KwRenderTest::TableManager;

// Adds attribute tables to the settings table of TableManager, so a test describes a paper or a
// feature by filling maps. What has no entry fails with E_FAIL, and that is how the tests present
// a paper without a size or a form kind that cannot be read.
class SnippetManager : public TableManager {
public:
    std::map<std::string, std::string> invocations;  // "feature/option" -> *Invocation:
    std::map<std::string, std::vector<DWORD>> sizes;  // option of PaperSize -> d0 d1
    std::map<std::string, std::vector<LONG>> areas;   // option of PaperSize -> a0..a3
    std::map<std::string, int32_t> kinds;              // option of PaperSize -> FormType

    // Answers for *Invocation: alone. The key joins both names with a slash, so KWStaple/None can
    // be found while KWStaple/Left fails until a test adds it.
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& list) override {
        auto it = invocations.find(feature + "/" + option);
        if (attribute != "*Invocation:" || it == invocations.end()) return E_FAIL;
        list = {it->second};
        return S_OK;
    }
    // Hands out pointers into the maps instead of copies, so *data stays valid only while the
    // entry is neither erased nor its vector resized. The reported sizes are fixed: a PaperSize
    // entry needs two DWORDs in sizes and four LONGs in areas.
    HRESULT GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, DWORD* type, const BYTE** data,
                               DWORD* size) override {
        if (std::string(feature) != "PaperSize") return E_FAIL;
        // The count test comes first because operator[] would otherwise insert an empty entry for
        // an unknown paper, with no eight bytes behind its data().
        if (std::string(attribute) == "PaperDimension" && sizes.count(option)) {
            *type = 8;
            *data = reinterpret_cast<const BYTE*>(sizes[option].data());
            *size = 8;
            return S_OK;
        }
        if (std::string(attribute) == "FormType" && kinds.count(option)) {
            *type = 2;
            *data = reinterpret_cast<const BYTE*>(&kinds[option]);
            *size = 4;
            return S_OK;
        }
        if (std::string(attribute) == "ImageableArea" && areas.count(option)) {
            *type = 9;
            *data = reinterpret_cast<const BYTE*>(areas[option].data());
            *size = 16;
            return S_OK;
        }
        return E_FAIL;
    }
};

// Runs one point of an invocation with the settings given.
enum Point { kEndProlog, kBeginSetup, kEndSetup, kBeginPage, kEndPage, kNewSheetBegin, kNewSheetEnd, kShowPage };

// The string starts empty, so the result is what this one point wrote, and an empty result means
// that the snippet had nothing to say.
std::string RunPoint(CInvocation& invocation, Point point) {
    std::string out;
    switch (point) {
        case kEndProlog: invocation.OnEndProlog(out); break;
        case kBeginSetup: invocation.OnBeginSetup(out); break;
        case kEndSetup: invocation.OnEndSetup(out); break;
        case kBeginPage: invocation.OnBeginPageSetup(out); break;
        case kEndPage: invocation.OnEndPageSetup(out); break;
        case kNewSheetBegin: invocation.OnNewSheetBeginPageSetup(out); break;
        case kNewSheetEnd: invocation.OnNewSheetEndPageSetup(out); break;
        case kShowPage: invocation.OnShowPage(out); break;
    }
    return out;
}

class SnippetTest : public ::testing::Test {
protected:
    // Builds a fresh snippet for each call and replaces the whole settings table, so no setting is
    // left over from the call before. The attribute tables of the manager and procsets_ are kept,
    // and area_, landscape_, twoOrSix_ and pdev_ are handed over as they stand, so a test sets
    // them first.
    template <class T>
    std::string Text(Point point, std::map<std::string, std::string> settings) {
        manager_.values = std::move(settings);
        T invocation;
        invocation.SetContext(&manager_, &procsets_);
        invocation.imageableArea = area_;
        invocation.landscape = landscape_;
        invocation.twoOrSixUpPortrait = twoOrSix_;
        // Tenths of a millimetre, 210.0 x 297.0 mm; the fit-to-page texts turn this into 595 x 842
        // points.
        invocation.paperWidth = 2100;
        invocation.paperLength = 2970;
        invocation.pdev = pdev_;
        return RunPoint(invocation, point);
    }

    // The searched text is 31 characters long, so the next blank after it ends the feature name:
    // OEMPluginFrameNup False gives False. The value runs to the line end and may hold blanks
    // itself, as in 3 2.000 4 3.000.
    static std::string Value(const std::string& block) {
        // The value after the name on the BeginNonPPDFeature line.
        const size_t at = block.find("%%BeginNonPPDFeature: OEMPlugin");
        if (at == std::string::npos) return "<none>";
        const size_t blank = block.find(' ', at + 31);
        return block.substr(blank + 1, block.find("\r\n", at) - blank - 1);
    }

    // GoogleTest makes a new fixture object for each test, so these members start from their
    // defaults every time and carry over only between the calls inside one test.
    SnippetManager manager_;
    std::vector<std::string> procsets_;
    RECTL area_{};
    bool landscape_ = false;
    bool twoOrSix_ = false;
    COemPDEVPS* pdev_ = nullptr;
};

TEST_F(SnippetTest, TextBuilders) {
    EXPECT_EQ(CInvocation::MakeNonPPDFeature("FrameNup", "False", "CODE"),
              "featurebegin{\r\n%%BeginNonPPDFeature: OEMPluginFrameNup False\r\nCODE\r\n%%EndNonPPDFeature\r\n"
              "}featurecleanup\r\n");
    // A procedure call is an ordinary feature block: the arguments serve as its value and stand
    // again in the code, in front of the lookup of the procedure.
    EXPECT_EQ(CInvocation::MakeProcSetCall("ImageShift", "setimageshift", "1 2"),
              CInvocation::MakeNonPPDFeature("ImageShift", "1 2", "1 2/Custom/ProcSet findresource/setimageshift get exec"));
    manager_.invocations["KWStaple/None"] = "<</Staple 0>> setpagedevice";
    CInvocation base;
    base.SetContext(&manager_, &procsets_);
    EXPECT_EQ(base.MakePPDFeature("KWStaple", "None"),
              "featurebegin{\r\n%%BeginFeature: *KWStaple None\r\n<</Staple 0>> setpagedevice\r\n%%EndFeature\r\n"
              "}featurecleanup\r\n");
    EXPECT_EQ(base.MakePPDFeature("KWStaple", "Left"), "");
    // MakeResource also records the name it wrote in the list passed to SetContext. That the list
    // holds one entry shows that the feature blocks above add none.
    EXPECT_EQ(base.MakeResource("R 1.0 0", "BODY"), "%%BeginResource: file R 1.0 0\r\nBODY\r\n%%EndResource\r\n");
    EXPECT_EQ(procsets_, std::vector<std::string>{"R 1.0 0"});
}

TEST_F(SnippetTest, ValuesOfTheSetupBlocks) {
    // The side values come out as whole steps of ten: 25 gives 2.000 and 37 gives 3.000, so the
    // remainder is dropped, not rounded.
    EXPECT_EQ(Value(Text<CImageShift>(kEndSetup, {{"MarginShiftPosition", "Portrait_Left"},
                                                   {"MarginShiftSide1", "25"},
                                                   {"MarginShiftSide2", "37"}})),
              "3 2.000 4 3.000");
    EXPECT_EQ(Text<CImageShift>(kEndSetup, {{"MarginShiftPosition", "NoShift"}}), "");
    EXPECT_EQ(Value(Text<CImageShift>(kEndSetup, {{"MarginShiftPosition", "Odd"}})), "0 0.000 0 0.000");
    EXPECT_EQ(Value(Text<CSignatureImageShift>(kEndSetup, {{"CenterMargin", "On"}})), "0.000");
    EXPECT_EQ(Value(Text<CSignatureImageShift>(kEndSetup, {{"CenterMargin", "On"}, {"CenterMarginWidth", "125"}})),
              "25.000");
    // The sign becomes a number in front of the amount: -15 gives 2 15, and a shift of zero gives
    // 0 0.
    EXPECT_EQ(Value(Text<CSetImageShiftmmper10>(kNewSheetBegin, {{"PrintPosition", "Adjust"},
                                                                  {"UpDownShift", "-15"},
                                                                  {"LeftRightShift", "0"}})),
              "2 15 0 0");
    EXPECT_EQ(Text<CSetImageShiftmmper10>(kNewSheetBegin, {{"PrintPosition", "NotAdjust"}}), "");
}

TEST_F(SnippetTest, ColourBalanceBlocks) {
    std::map<std::string, std::string> mono = {{"AdjustColorBalance", "On"}, {"ColorSwitch", "Mono"}};
    for (const char* level : {"High", "Middle", "Low"}) {
        // Black and cyan both get a value at each level, so the mono run shows that cyan is
        // dropped because of ColorSwitch and not because its setting is absent.
        mono[std::string(level) + "Density_Black"] = "2";
        mono[std::string(level) + "Density_Cyan"] = "1";
    }
    std::string text = Text<CColorBalance>(kBeginSetup, mono);
    size_t blocks = 0;
    for (size_t at = text.find("OEMPluginColorDensity"); at != std::string::npos;
         at = text.find("OEMPluginColorDensity", at + 1)) {
        ++blocks;
    }
    EXPECT_EQ(blocks, 3u);
    EXPECT_NE(text.find("/Black/High 2/Custom/ProcSet findresource/setcolorbalance get exec"), std::string::npos);
    EXPECT_EQ(text.find("Cyan"), std::string::npos);
    mono["ColorSwitch"] = "Color";
    text = Text<CColorBalance>(kBeginSetup, mono);
    // Cyan has to come before black. A missing cyan would give npos, the largest size_t, and fail
    // this check too.
    EXPECT_LT(text.find("/Cyan/High 1"), text.find("/Black/High 2"));
    EXPECT_EQ(text.find("Magenta"), std::string::npos);  // unreadable settings write nothing
}

TEST_F(SnippetTest, ConditionsOfTheOtherSnippets) {
    // Both invocations must be in place before the table below, since its texts are made while the
    // array is initialised.
    manager_.invocations["KWStaple/None"] = "STAPLE";
    manager_.invocations["KWSigDrawOutline/True"] = "OUTLINE";
    // Each row keeps a finished text and whether one was expected. The staple is written for A4
    // landscape and A3 portrait but not for A4 portrait. Frames are switched off for four pages
    // per sheet unless outlines are drawn, and an unreadable %PagePerSheet writes nothing, just as
    // one page does.
    struct Case {
        const char* name;
        std::string text;
        bool written;
    } cases[] = {
        {"staple A4 landscape",
         Text<CStapleForAFinisher>(kEndSetup, {{"EnableMixSizePrint", "True"}, {"Finisher", "AFinisher"},
                                              {"PaperSize", "A4"}, {"%Orientation", "Landscape"}}),
         true},
        {"staple A3 portrait",
         Text<CStapleForAFinisher>(kEndSetup, {{"EnableMixSizePrint", "True"}, {"Finisher", "AFinisher"},
                                              {"PaperSize", "A3"}, {"%Orientation", "Portrait"}}),
         true},
        {"staple A4 portrait",
         Text<CStapleForAFinisher>(kEndSetup, {{"EnableMixSizePrint", "True"}, {"Finisher", "AFinisher"},
                                              {"PaperSize", "A4"}, {"%Orientation", "Portrait"}}),
         false},
        {"frames, one page per sheet",
         Text<CDisableFrameNup>(kEndSetup, {{"%PagePerSheet", "1"}}), false},
        {"frames, pages per sheet unreadable", Text<CDisableFrameNup>(kEndSetup, {}), false},
        {"frames off, four up", Text<CDisableFrameNup>(kEndSetup, {{"%PagePerSheet", "4"}}), true},
        {"frames drawn, four up",
         Text<CDisableFrameNup>(kEndSetup, {{"%PagePerSheet", "4"}, {"DrawOutlines", "On"}}), false},
        {"booklet frame",
         Text<CDeviceBookletFrame>(kEndSetup, {{"DrawOutlines", "On"}, {"BookletLayout", "On"}, {"MultipleUp", "None"}}),
         true},
        {"booklet frame, booklet unreadable",
         Text<CDeviceBookletFrame>(kEndSetup, {{"DrawOutlines", "On"}, {"MultipleUp", "None"}}), false},
        {"line correction", Text<CExcelRotate>(kEndSetup, {{"LineCorrection", "On"}}), true},
        {"interposer", Text<CInterposer>(kEndSetup, {{"LineCorrection", "On"}}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!c.text.empty(), c.written) << c.name;
    }
    const std::string rotate = Text<CExcelRotate>(kEndSetup, {{"LineCorrection", "On"}});
    EXPECT_EQ(std::count(rotate.begin(), rotate.end(), '\n'), 11);
    // This block has a blank before the brace, unlike the text of MakeNonPPDFeature, so its exact
    // start and end are checked.
    EXPECT_EQ(rotate.substr(0, 17), "featurebegin {\r\n ");
    EXPECT_EQ(rotate.substr(rotate.size() - 18), "} featurecleanup\r\n");
}

TEST_F(SnippetTest, SeparatorLocations) {
    std::map<std::string, std::string> settings = {{"KWIntSheet", "Blank"}};
    // The names carry two digits, from SeparatorLocation01 to SeparatorLocation20, so numbers
    // below ten need a zero in front. The char is assigned as a string of one character.
    for (int i = 1; i <= 20; ++i) settings[i < 10 ? "SeparatorLocation0" + std::to_string(i) : "SeparatorLocation" + std::to_string(i)] = '0';
    EXPECT_NE(Text<CSeparatorLocations>(kEndSetup, settings).find("1 dict dup/SeparatorPages[]put\r\n"),
              std::string::npos);
    // Zeros are left out and the others keep the order of their numbers: location 3 holds 5 and
    // location 20 holds 12, which gives [5 12].
    settings["SeparatorLocation03"] = "5";
    settings["SeparatorLocation20"] = "12";
    const std::string text = Text<CSeparatorLocations>(kEndSetup, settings);
    EXPECT_NE(text.find("1 dict dup/SeparatorPages[5 12]put\r\n/Custom/ProcSet findresource/setcoverseparator get exec"),
              std::string::npos);
    EXPECT_EQ(Value(text), "Blank");
    EXPECT_EQ(Text<CSeparatorLocations>(kEndSetup, {{"KWIntSheet", "None"}}), "");
}

TEST_F(SnippetTest, VerticalRotationOrigin) {
    // The edges differ so that each origin shows which one was taken: 3528 appears as 10.00062,
    // 5000 as 14.17322, 7000 as 19.84251 and the right edge as zero. The results are close to the
    // value x 72 / 25400, thousandths of a millimetre in points.
    area_ = {3528, 5000, 0, 7000};  // left, top, right, bottom
    // For Portrait and Landscape the mirrored page takes x from the left edge and the plain one
    // from the right; for Other it is the other way round. The y comes from the bottom edge in
    // Landscape and from the top in the remaining rows.
    struct Case {
        const char* mirror;
        const char* orientation;
        const char* origin;
    } cases[] = {
        {"True", "Portrait", "10.00062 14.17322"},  {"True", "Landscape", "10.00062 19.84251"},
        {"True", "Other", "0.00000 14.17322"},      {"False", "Portrait", "0.00000 14.17322"},
        {"False", "Landscape", "0.00000 19.84251"}, {"False", "Other", "10.00062 14.17322"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text<CVerticalRotation>(kEndPage, {{"ImageRotation", "All"}, {"MirroringImage", c.mirror},
                                                     {"Orientation", c.orientation}}),
                  std::string(c.origin) + " OEMPluginDict /VerticalRotation get exec\r\n")
            << c.mirror << " " << c.orientation;
    }
    // ImageRotation Landscape follows the landscape flag of the invocation, so the same setting
    // writes text once landscape_ is set. All writes it with the flag clear too, as the loop above
    // shows.
    EXPECT_EQ(Text<CVerticalRotation>(kEndPage, {{"ImageRotation", "Landscape"}}), "");  // portrait page
    landscape_ = true;
    EXPECT_NE(Text<CVerticalRotation>(kEndPage, {{"ImageRotation", "Landscape"}}), "");
    EXPECT_NE(Text<CVerticalRotation>(kEndProlog, {{"ImageRotation", "All"}}).find("%%BeginResource: file OEMVerticalRotation 1.0 0"),
              std::string::npos);
    EXPECT_EQ(Text<CVerticalRotation>(kEndProlog, {{"ImageRotation", "Off"}}), "");
}

TEST_F(SnippetTest, NupRotationAndPaperOrientation) {
    EXPECT_EQ(Text<CNupRotation>(kNewSheetEnd, {{"%OutputFormat", "Speed"}}), "");  // flag clear
    twoOrSix_ = true;
    EXPECT_EQ(Text<CNupRotation>(kNewSheetEnd, {{"%OutputFormat", "Speed"}}),
              "grestore\r\ngrestore\r\n180 rotate\r\nclippath pathbbox exch 4 -1 roll add 3 1 roll add translate\r\n"
              "startpage\r\ngsave mysetup concat colspRefresh\r\n");
    EXPECT_EQ(Text<CNupRotation>(kNewSheetEnd, {{"%OutputFormat", "Portability"}}).substr(0, 27),
              "userdict pagesave restore\r\n");
    // twoOrSix_ is still set in both calls, so %PagePerSheet alone makes the difference between 1
    // and 0.
    EXPECT_EQ(Value(Text<CPaperOrientation>(kNewSheetBegin, {{"%PagePerSheet", "2"}})), "1");
    EXPECT_EQ(Value(Text<CPaperOrientation>(kNewSheetBegin, {{"%PagePerSheet", "4"}})), "0");
}

TEST_F(SnippetTest, SignatureAutoFit) {
    // One object is kept here instead of using Text, so the prolog and the setup run on the same
    // snippet. The settings can follow SetContext, since the manager is passed by address.
    CSignatureAutoFit fit;
    fit.SetContext(&manager_, &procsets_);
    manager_.values = {{"BookletLayout", "On"}, {"CenterMargin", "Auto"}};
    std::string out;
    fit.OnEndProlog(out);
    EXPECT_EQ(out, "");
    // The prolog writes no text but adds the procset name to the shared list.
    EXPECT_EQ(procsets_, std::vector<std::string>{"OEMSignatureAutoFit"});
    fit.OnEndSetup(out);
    EXPECT_EQ(Value(out), "true");
    EXPECT_NE(out.find("{get true exch exec}{pop pop} ifelse\r\n%%EndNonPPDFeature"), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 54), "OEMPluginDict/PrimaryMatrix matrix currentmatrix put\r\n");
    EXPECT_EQ(Value(Text<CSignatureAutoFit>(kEndSetup, {{"BookletLayout", "On"}, {"CenterMargin", "On"}})), "false");
    EXPECT_EQ(Text<CSignatureAutoFit>(kEndSetup, {{"BookletLayout", "Off"}, {"CenterMargin", "On"}}), "");
}

TEST_F(SnippetTest, WatermarkTextsUnchanged) {
    EXPECT_EQ(Text<CWaterMark>(kEndSetup, {}), "");  // no PDEV
    COemPDEVPS pdev;
    // The texts have to come out unchanged: percent signs stay as they are, a missing line end is
    // not added and an empty text gives nothing.
    pdev.pageTexts[kPageTextEndSetup] = "setup %%\r\n";
    pdev.pageTexts[kPageTextEndPageSetup] = "page";
    pdev.pageTexts[kPageTextShowPage] = "";
    pdev_ = &pdev;
    EXPECT_EQ(Text<CWaterMark>(kEndSetup, {}), "setup %%\r\n");
    EXPECT_EQ(Text<CWaterMark>(kEndPage, {}), "page");
    EXPECT_EQ(Text<CWaterMark>(kShowPage, {}), "");
    // pdev is local to this test and dies before the fixture does, so the pointer is cleared
    // rather than left dangling.
    pdev_ = nullptr;
}

TEST_F(SnippetTest, FitToPage) {
    // A paper of the core's list: left, top, right, bottom with top and bottom from the top edge.
    manager_.sizes["A3"] = {297000, 420000};
    // The top margin is 4000 and the bottom one 420000 - 415000 = 5000. The entries below describe
    // the same margins from the other edge: 420000 - 416000 = 4000 at the top and 5000 at the
    // bottom.
    manager_.areas["A3"] = {4000, 4000, 293000, 415000};
    manager_.kinds["A3"] = 0;
    // A form, the custom size and a paper that tells no kind: from the bottom edge.
    for (const char* paper : {"Form", "Custom", "NoKind"}) {
        manager_.sizes[paper] = {297000, 420000};
        manager_.areas[paper] = {4000, 416000, 293000, 5000};
    }
    manager_.kinds["Form"] = 1;
    manager_.kinds["Custom"] = 3;
    std::map<std::string, std::string> on = {{"FitToNewPage", "On"}, {"BookletLayout", "Off"}, {"OutputPaperSize", "A3"}};
    const std::string init = Text<CFitToPage>(kBeginSetup, on);
    // The current paper gives 595 842 and the output paper 842 1191. Then come the margins, with
    // the bottom one second: 5000 x 72 / 25400 = 14.17 becomes 14, and 4000 gives 11.34, so 11.
    EXPECT_EQ(init, "595 842 842 1191 11 14 11 11 OEMPluginDict /FitToPageInit get exec\r\n");
    for (const char* paper : {"Form", "Custom", "NoKind"}) {
        std::map<std::string, std::string> other = on;
        other["OutputPaperSize"] = paper;
        // Read from the wrong edge, the top and bottom margins would exceed a thousand points. An
        // equal text therefore shows that the edge was chosen by the kind, and that an unreadable
        // kind is treated like a form.
        EXPECT_EQ(Text<CFitToPage>(kBeginSetup, other),
                  "595 842 842 1191 11 14 11 11 OEMPluginDict /FitToPageInit get exec\r\n")
            << paper;
    }
    EXPECT_EQ(Text<CFitToPage>(kBeginPage, on), "595 842 OEMPluginDict /FitToPageSet get exec\r\n");
    EXPECT_EQ(Text<CFitToPage>(kEndPage, on), "OEMPluginDict /FitToPage get exec\r\n");
    EXPECT_EQ(Text<CFitToPage>(kEndSetup, on),
              "OEMPluginDict/setPrimaryMatrix get\r\n      {OEMPluginDict/PrimaryMatrix matrix currentmatrix put}if\r\n");
    const std::string prolog = Text<CFitToPage>(kEndProlog, on);
    EXPECT_EQ(prolog.substr(0, 56), "%%BeginResource: file OEMFitToPage 2.2 0\r\n/FitToPageInit");
    EXPECT_EQ(std::count(prolog.begin(), prolog.end(), '\n'), 54);  // 52 lines with the two frame lines
    // An output paper without its size gives no init call at all.
    // Nor any of the calls that read what the init call stores: they would stop the
    // interpreter on an undefined key.
    on["OutputPaperSize"] = "A5";
    for (Point point : {kBeginSetup, kEndSetup, kBeginPage, kEndPage}) {
        EXPECT_EQ(Text<CFitToPage>(point, on), "") << point;
    }
    // A booklet with N-up: nothing, not even the procset name.
    procsets_.clear();
    // The prolog is part of this loop because it is the point that would add the procset name. The
    // list was cleared first, as it is shared with the calls above.
    for (Point point : {kEndProlog, kBeginSetup, kEndSetup, kBeginPage, kEndPage}) {
        EXPECT_EQ(Text<CFitToPage>(point, {{"FitToNewPage", "On"}, {"BookletLayout", "On"}, {"MultipleUp", "2Up"}}), "");
    }
    EXPECT_TRUE(procsets_.empty());
    EXPECT_EQ(Text<CFitToPage>(kBeginPage, {{"FitToNewPage", "Off"}}), "");
}

TEST(FitToPagePoints, Rounding) {
    // Rounds to the nearest point: 210000 x 72 / 25400 = 595.28 goes down to 595, while 841.89 and
    // 1190.55 go up to 842 and 1191.
    EXPECT_EQ(ToPointsRounded(210000), 595u);
    EXPECT_EQ(ToPointsRounded(297000), 842u);
    EXPECT_EQ(ToPointsRounded(420000), 1191u);
    EXPECT_EQ(ToPointsRounded(2000000), 5669u);  // beyond 1.5 m the value no longer wraps
}

TEST(ProcServerInvocations, SixteenInTheirOrder) {
    const auto list = CreateProcServerInvocations();
    // ASSERT ends the test on a wrong count, because the indexes below could otherwise reach past
    // the end.
    ASSERT_EQ(list.size(), 16u);
    // dynamic_cast gives null for another type, so these checks pin places 0, 3, 9 and 15 of the
    // order.
    EXPECT_NE(dynamic_cast<CNupRotation*>(list[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<CFitToPage*>(list[3].get()), nullptr);
    EXPECT_NE(dynamic_cast<CColorBalance*>(list[9].get()), nullptr);
    EXPECT_NE(dynamic_cast<CWaterMark*>(list[15].get()), nullptr);
    EXPECT_NE(dynamic_cast<CFitToPage*>(CreateFitToPageInvocation().get()), nullptr);
}

}  // namespace
