// The poster check: whether the page enlarged by the application zoom fits the chosen grid of
// output sheets, and which warning a conflict shows.
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "model/datamgr.h"
#include "paper/posterchecker.h"
#include "specialfeatures_fixture.h"
#include "testmachine.h"

namespace {

using KwSpecialTest::FakeMgr;

// Strings "#<id>;" (the setting line 4106 shows "<setting>=<value>;") and display names that are
// the names themselves, over the settings of a FakeMgr.
class PosterDataMgr : public Kwpf::CDataMgr {
public:
    // The manager is only referenced, so it must outlive this object; the fixture ensures that by
    // declaring manager_ before data_.
    explicit PosterDataMgr(FakeMgr* manager) { SetDeviceModelMgr(manager); }

    HRESULT GetOptionString(const std::string& feature, std::string& option) override {
        return GetDeviceModelMgr()->GetOptionString(feature, option);
    }
    // Only "String" resources have a library. Other kinds succeed with an empty list, which
    // LoadStringFromDlls then refuses.
    bool GetResourceSection(const std::string& kind, std::u16string& dllList) override {
        dllList = kind == "String" ? u"posterres.dll" : u"";
        return true;
    }
    bool LoadStringFromDlls(const std::u16string& dllList, UINT stringId, std::u16string& text) override {
        if (dllList != u"posterres.dll") {
            text.clear();
            return false;
        }
        // The line used for each setting: with PaperSize and A4 as its two inserts it becomes
        // "PaperSize=A4;".
        if (stringId == 4106) {
            text = u"%1=%2;";
        } else if (stringId == 4132 || stringId == 4134) {
            // These two texts also name the changed setting, so they take inserts:
            // "#4132:SpecifyZoomValue=250;". The id at the front shows which message was chosen.
            text = u"#" + Kwpf::Utf8ToWString(std::to_string(stringId)) + u":%1=%2;";
        } else {
            text = u"#" + Kwpf::Utf8ToWString(std::to_string(stringId)) + u";";
        }
        return true;
    }
    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override {
        name = Kwpf::Utf8ToWString(feature);
        return true;
    }
    bool GetOptionDisplayNameW(const std::string&, const std::string& option, std::u16string& name) override {
        name = Kwpf::Utf8ToWString(option);
        return true;
    }
};

class PosterCheckerTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        // Message boxes are recorded in one shared list, so it is emptied before and after each
        // test.
        KwPlat::ClearMessageBoxes();
        manager_.papers["A4"] = {210000, 297000};
        manager_.papers["A3"] = {297000, 420000};
        // The grid numbers come in both notations: 258 is 0x0102, which belongs to 1x2 just as
        // 0x0202 belongs to 2x2. There is no entry for 4x4, so a test can ask for a grid without a
        // number.
        manager_.ddmMaps = {{"2x2", "0x0202"}, {"1x2", "258"}, {"3x3", "0x0303"}};
        // The baseline is a 2x2 poster of A4 at 100% on A4 sheets, a state that already conflicts;
        // tests change single settings from here.
        manager_.options = {{"PDLKind", "ZRN"},      {"PaperSize", "A4"},     {"OutputPaperSize", "SameAsPaperSize"},
                            {"ApplicationZoom", "On"}, {"SpecifyZoomValue", "100"}, {"PageLayout", "Poster"},
                            {"PosterMode", "2x2"}};
    }
    void TearDown() override { KwPlat::ClearMessageBoxes(); }

    // Runs a new checker over the current settings and gives -1 if they cannot be collected.
    // "Probe" is not one of the poster settings, so by default no stored value is replaced.
    int Evaluate(const std::string& feature = "Probe", const std::string& value = "") {
        Kwpf::CCstPosterChecker checker(&data_, nullptr);
        if (!checker.CollectValues(feature, value)) {
            return -1;
        }
        return checker.Evaluate();
    }

    FakeMgr manager_;
    PosterDataMgr data_{&manager_};
};

TEST_F(PosterCheckerTest, EnlargedPageAgainstTheSheetGrid) {
    struct Row {
        const char* mode;
        const char* zoom;
        const char* output;
        int expected;
    };
    // For 2x2 on A4 the grid is 420 by 594 mm. At 100% the page covers just one sheet, at 200% it
    // fills the grid exactly and still fits, and at 250% it is 525 wide. For 1x2 the grid is 297
    // by 420: 141% gives 296.1 by 418.8, 142% gives 298.2 by 421.7. At 70% a strip of 212.1 mm
    // stays empty, more than the 210 mm of a sheet.
    const Row rows[] = {
        {"2x2", "100", "SameAsPaperSize", Kwpf::CCstPosterChecker::kGridTooLarge},  // X = 100 Wo, Y = 100 Lo
        {"2x2", "150", "SameAsPaperSize", Kwpf::CCstPosterChecker::kFits},
        {"2x2", "200", "SameAsPaperSize", Kwpf::CCstPosterChecker::kFits},
        {"2x2", "250", "SameAsPaperSize", Kwpf::CCstPosterChecker::kTooLarge},
        {"1x2", "100", "SameAsPaperSize", Kwpf::CCstPosterChecker::kFits},  // X 8700, Y 12300 (mm)
        {"1x2", "141", "SameAsPaperSize", Kwpf::CCstPosterChecker::kFits},
        {"1x2", "142", "SameAsPaperSize", Kwpf::CCstPosterChecker::kTooLarge},
        {"1x2", "70", "SameAsPaperSize", Kwpf::CCstPosterChecker::kGridTooLarge},  // Y 21210 > 21000
        {"2x2", "250", "A3", Kwpf::CCstPosterChecker::kFits},
        {"3x3", "100", "A3", Kwpf::CCstPosterChecker::kGridTooLarge},
        {"2x2", "100", "Unknown", Kwpf::CCstPosterChecker::kUnknown},
        {"4x4", "100", "A4", Kwpf::CCstPosterChecker::kUnknown},  // no grid number
    };
    for (const Row& row : rows) {
        manager_.options["PosterMode"] = row.mode;
        manager_.options["SpecifyZoomValue"] = row.zoom;
        manager_.options["OutputPaperSize"] = row.output;
        EXPECT_EQ(Evaluate(), row.expected) << row.mode << " " << row.zoom << "% on " << row.output;
    }
}

TEST_F(PosterCheckerTest, NoPosterNoZoomOrNotZrnAlwaysFits) {
    manager_.options["SpecifyZoomValue"] = "400";
    // A control: 400% conflicts as long as nothing else changes, so each kFits below is due to the
    // one setting that differs.
    ASSERT_EQ(Evaluate(), Kwpf::CCstPosterChecker::kTooLarge);
    struct Row {
        const char* feature;
        const char* value;
    };
    const Row rows[] = {{"PageLayout", "Booklet"}, {"ApplicationZoom", "Off"}, {"PDLKind", "PS"}};
    for (const Row& row : rows) {
        // The old value is put back after each row, so that the rows do not add up.
        const std::string before = manager_.options[row.feature];
        manager_.options[row.feature] = row.value;
        EXPECT_EQ(Evaluate(), Kwpf::CCstPosterChecker::kFits) << row.feature;
        manager_.options[row.feature] = before;
    }
    // The value under test replaces the current one.
    EXPECT_EQ(Evaluate("SpecifyZoomValue", "150"), Kwpf::CCstPosterChecker::kFits);
    // The stored settings still say Poster at 400%, so this result too can only come from the
    // value passed in.
    EXPECT_EQ(Evaluate("PageLayout", "Normal"), Kwpf::CCstPosterChecker::kFits);
}

TEST_F(PosterCheckerTest, CollectsOnlyForZrnAndFailsOnAnUnreadableSetting) {
    Kwpf::CCstPosterChecker checker(&data_, nullptr);
    ASSERT_TRUE(checker.CollectValues("SpecifyZoomValue", "300"));
    // The value under test is returned, not the stored 100.
    EXPECT_EQ(checker.FindValue("SpecifyZoomValue"), "300");
    EXPECT_EQ(checker.FindValue("OutputPaperSize"), "SameAsPaperSize");
    EXPECT_EQ(checker.FindValue("Other"), "");
    EXPECT_FALSE(checker.IsOpening());

    // Outside ZRN, collecting succeeds but stores nothing, so even the value under test reads as
    // empty.
    manager_.options["PDLKind"] = "PCL";
    Kwpf::CCstPosterChecker other(&data_, nullptr);
    EXPECT_TRUE(other.CollectValues("SpecifyZoomValue", "300"));
    EXPECT_EQ(other.FindValue("SpecifyZoomValue"), "");

    manager_.options["PDLKind"] = "ZRN";
    // Without the entry the fake manager cannot answer for PosterMode, and a setting that is
    // needed but unreadable makes the whole collection fail.
    manager_.options.erase("PosterMode");
    Kwpf::CCstPosterChecker broken(&data_, nullptr);
    EXPECT_FALSE(broken.CollectValues("SpecifyZoomValue", "300"));
    // The changed feature itself need not be readable.
    EXPECT_TRUE(broken.CollectValues("PosterMode", "2x2"));
}

TEST_F(PosterCheckerTest, WarningsNameTheChangeAndTheOtherSettings) {
    struct Row {
        const char* feature;
        const char* value;
        const char* zoom;
        std::u16string caption;
        std::u16string text;
    };
    // The zoom column is the stored zoom; in the first row the new 250 replaces it. At 250% the
    // page is too large and at 100% the grid is, and each case has its own caption and text. A
    // changed setting is named first and left out of the list that follows; DocProp with OPEN
    // names none and lists all five.
    const Row rows[] = {
        {"SpecifyZoomValue", "250", "100", u"#4129;",
         u"#4132:SpecifyZoomValue=250;PaperSize=A4;OutputPaperSize=SameAsPaperSize;ApplicationZoom=On;"
         u"PosterMode=2x2;"},
        {"PosterMode", "2x2", "100", u"#4133;",
         u"#4134:PosterMode=2x2;PaperSize=A4;OutputPaperSize=SameAsPaperSize;ApplicationZoom=On;"
         u"SpecifyZoomValue=100;"},
        {"DocProp", "OPEN", "250", u"#4135;",
         u"#4136;PaperSize=A4;OutputPaperSize=SameAsPaperSize;ApplicationZoom=On;SpecifyZoomValue=250;PosterMode=2x2;"},
        {"DocProp", "OPEN", "100", u"#4137;",
         u"#4138;PaperSize=A4;OutputPaperSize=SameAsPaperSize;ApplicationZoom=On;SpecifyZoomValue=100;PosterMode=2x2;"},
    };
    for (const Row& row : rows) {
        // Each row expects exactly one box, so those of the row before must go.
        KwPlat::ClearMessageBoxes();
        manager_.options["SpecifyZoomValue"] = row.zoom;
        Kwpf::CCstPosterChecker checker(&data_, nullptr);
        // CheckAndWarn works on the collected values, so collecting has to come first.
        ASSERT_TRUE(checker.CollectValues(row.feature, row.value));
        checker.CheckAndWarn(row.feature, row.value);
        const std::vector<KwPlat::MessageBoxRecord> boxes = KwPlat::GetMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << row.feature;
        EXPECT_EQ(boxes[0].caption, row.caption);
        EXPECT_EQ(boxes[0].text, row.text);
    }
}

TEST_F(PosterCheckerTest, NoWarningWhenItFitsOrCannotBeMeasured) {
    for (const char* zoom : {"150", "200"}) {
        manager_.options["SpecifyZoomValue"] = zoom;
        Kwpf::CCstPosterChecker checker(&data_, nullptr);
        ASSERT_TRUE(checker.CollectValues("SpecifyZoomValue", zoom));
        checker.CheckAndWarn("SpecifyZoomValue", zoom);
    }
    // This size is not in the fake manager's papers, so there are no dimensions to compare and
    // even 400% brings no warning.
    manager_.options["PaperSize"] = "Unknown";
    Kwpf::CCstPosterChecker checker(&data_, nullptr);
    ASSERT_TRUE(checker.CollectValues("SpecifyZoomValue", "400"));
    EXPECT_EQ(checker.Evaluate(), Kwpf::CCstPosterChecker::kUnknown);
    checker.CheckAndWarn("SpecifyZoomValue", "400");
    // The boxes were not cleared in between, so this covers both the fitting zooms and the size
    // that cannot be measured.
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
}

}  // namespace
