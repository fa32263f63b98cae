// The zoom information beside the paper sizes, the paper-size lists of the Basic tab with their
// poster check, and the poster and booklet dialog, driven by the scripted user.
#include <gtest/gtest.h>
#include <kwplat/user.h>

#include <algorithm>
#include <string>

#include "basictab/papersizezoom.h"
#include "basictab/posterbooklet.h"
#include "model/paperinfo.h"
#include "samplefixture.h"

namespace {

using namespace KwPageTest;
using Kwpf::CStaticText_ZoomInfo_AdvancePaperSelection;

constexpr int kOutputPaper = 1316, kZoomInfo = 1320;
constexpr int kPosterMode = 6104, kCenterMarginInfo = 6106;
const std::string kPosterBooklet = "DLG_D061_PosterBooklet";

// Holds the helpers that build expected texts from the sample data, so the tests do not depend on
// the wording of paper names or on fixed fit percentages.
class PosterZoomTest : public SampleDialogTest {
protected:
    // The buffer is zeroed first, so a control without text gives an empty string. GetWindowTextW
    // cuts longer texts at 255 characters plus the terminating null.
    std::u16string Text(HWND dlg, int id) {
        WCHAR text[256] = {};
        GetWindowTextW(GetDlgItem(dlg, id), text, 256);
        return text;
    }
    // Runs the display name through the same shortening as the control, since the zoom text shows
    // shortened names.
    std::u16string PaperName(const std::string& feature, const std::string& option) {
        std::u16string name;
        data_.GetOptionDisplayNameW(feature, option, name);
        return CStaticText_ZoomInfo_AdvancePaperSelection::ShortenPaperName(name);
    }
    std::u16string Fit(const std::string& paper, const std::string& output) {
        return Kwpf::Utf8ToWString(std::to_string(Kwpf::ComputeFitZoomPercent(&manager_, paper, output)));
    }
    // The zoom text the samples dialog shows with these settings.
    std::u16string ZoomText(const std::vector<std::pair<std::string, std::string>>& settings) {
        // The settings are written in the order given and stay in data_ after the call. Successive
        // calls in a test therefore build on one another and list just what differs.
        for (const auto& s : settings) Set(s.first, s.second);
        std::u16string text;
        RunDialog({[&](HWND dlg) {
            text = Text(dlg, kZoomInfo);
            KwPlat::PressCancel(dlg);
        }});
        return text;
    }
    // Starting state of the poster tests: an A4 page enlarged onto A4 sheets in a 3x3 grid. Tests
    // that need another language or grid must set it after this call, which would otherwise
    // overwrite it.
    void UsePoster(const char* zoom) {
        Set("PDLKind", "ZRN");
        Set("PaperSize", "A4");
        Set("OutputPaperSize", "SameAsPaperSize");
        Set("ApplicationZoom", "On");
        Set("SpecifyZoomValue", zoom);
        Set("PageLayout", "Poster");
        Set("PosterMode", "3x3");
    }
};

// The name is cut at the bracket and then after its first blank, which is kept. "Executive
// Plus(8.5 x 13 in)" first becomes "Executive Plus" and then "Executive "; a name that begins with
// the bracket becomes empty.
TEST(ShortenPaperName, KeepsTheNameBeforeTheSizeAndOneBlank) {
    struct Case {
        const char16_t* name;
        const char16_t* shown;
    } cases[] = {
        {u"A4 (210 x 297 mm)", u"A4 "},
        {u"Letter", u"Letter"},
        {u"Executive Plus(8.5 x 13 in)", u"Executive "},
        {u"(Custom)", u""},
        {u"B5(JIS)", u"B5"},  // no blank before the size: all that stands before it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CStaticText_ZoomInfo_AdvancePaperSelection::ShortenPaperName(c.name), c.shown);
    }
}

TEST_F(PosterZoomTest, ZoomTextOfOtherPrinterLanguages) {
    Set("PDLKind", "PS");
    EXPECT_EQ(ZoomText({{"MultipleUp", "2Up"}}), u"Auto");
    // MultipleUp goes back to None, so that the booklet alone must bring about "Auto".
    EXPECT_EQ(ZoomText({{"MultipleUp", "None"}, {"PageLayout", "Booklet"}}), u"Auto");
    // The booklet is taken out again, as it would keep the text at "Auto" and hide the percentage.
    EXPECT_EQ(ZoomText({{"PageLayout", "None"}, {"PaperSize", "A4"}, {"OutputPaperSize", "Letter"},
                        {"FitToNewPage", "On"}}),
              Fit("A4", "Letter") + u"%");
    // Without fitting to the output paper the paper is fitted onto itself.
    EXPECT_EQ(ZoomText({{"FitToNewPage", "Off"}}), u"100%");
}

TEST_F(PosterZoomTest, ZoomTextOfTheZrnFamilyNamesThePapers) {
    Set("PDLKind", "ZRN");
    Set("MultipleUp", "None");
    Set("PageLayout", "None");
    // The shortened name can end in a blank of its own, and the expected texts add another before
    // the bracket or arrow. Both blanks belong to the shown text.
    const std::u16string a4 = PaperName("PaperSize", "A4");
    EXPECT_EQ(ZoomText({{"PaperSize", "A4"}, {"OutputPaperSize", "SameAsPaperSize"}, {"ApplicationZoom", "On"},
                        {"SpecifyZoomValue", "150"}}),
              a4 + u" (150%)");
    // With the application zoom off, the 150 left from the call before no longer counts, and the
    // fit between the two papers is shown instead.
    EXPECT_EQ(ZoomText({{"ApplicationZoom", "Off"}, {"OutputPaperSize", "Letter"}}),
              a4 + u" > " + PaperName("OutputPaperSize", "Letter") + u" (" + Fit("A4", "Letter") + u"%)");
    // The output paper is still Letter here. With several pages on a sheet, "Auto" takes the place
    // of the bracketed percentage while both papers stay named.
    EXPECT_EQ(ZoomText({{"MultipleUp", "4Up"}}), a4 + u" > " + PaperName("OutputPaperSize", "Letter") + u"Auto");
}

TEST_F(PosterZoomTest, TheZoomTextFollowsAChangeOfTheOutputPaper) {
    Set("PDLKind", "ZRN");
    Set("PaperSize", "A4");
    Set("OutputPaperSize", "SameAsPaperSize");
    std::u16string before, after;
    // Two steps are used: the first reads the old text and picks, the second handles the messages
    // that follow and reads the new text.
    RunDialog({[&](HWND dlg) {
                   before = Text(dlg, kZoomInfo);
                   std::vector<std::string> options;
                   data_.EnumOptions("OutputPaperSize", options, 0);
                   // Pick goes by position, so the place of Letter among the enumerated options
                   // must also be its place in the list; the check of the setting afterwards
                   // confirms it.
                   const auto letter = std::find(options.begin(), options.end(), "Letter");
                   ASSERT_NE(letter, options.end());
                   KwPlat::Pick(GetDlgItem(dlg, kOutputPaper), static_cast<int>(letter - options.begin()));
               },
               [&](HWND dlg) {
                   KwPlat::DrainMessages();
                   after = Text(dlg, kZoomInfo);
                   KwPlat::PressCancel(dlg);
               }});
    EXPECT_EQ(Setting("OutputPaperSize"), "Letter");
    // The arrow between two names appears when the output paper differs from the page, and is
    // absent for SameAsPaperSize.
    EXPECT_EQ(before.find(u" > "), std::u16string::npos);
    EXPECT_NE(after.find(u" > "), std::u16string::npos);
}

// A change of the poster grid is checked against the enlarged page: too large or larger than
// needed is told, the change stands either way.
TEST_F(PosterZoomTest, ThePosterCheckRunsOnAChangeOfTheGrid) {
    // Two A4 sheets each way hold an A4 page at up to about 200%. At 250 the page is too large, at
    // 150 it needs the grid, and at 100 one sheet would do, so the outer rows give a box and the
    // middle one does not.
    struct Case {
        const char* zoom;
        size_t boxes;
    } cases[] = {{"250", 1}, {"150", 0}, {"100", 1}};
    for (const Case& c : cases) {
        // Puts the grid back to 3x3, so that picking 2 x 2 is a change in each row.
        UsePoster(c.zoom);
        KwPlat::ClearMessageBoxes();
        // RunDialog opens the dialog named here in place of the fixture's own.
        dialogName_ = kPosterBooklet;
        RunDialog({[&](HWND dlg) { KwPlat::PickText(GetDlgItem(dlg, kPosterMode), u"2 x 2 Sheets"); },
                   [&](HWND dlg) {
                       KwPlat::DrainMessages();
                       KwPlat::PressCancel(dlg);
                   }});
        EXPECT_EQ(Setting("PosterMode"), "2x2") << c.zoom;
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.boxes) << c.zoom;
    }
}

TEST_F(PosterZoomTest, NoPosterCheckOutsideTheZrnFamily) {
    // The same zoom and grid change that gives a box in the ZRN family; just the printer language
    // differs.
    UsePoster("250");
    Set("PDLKind", "PCL");
    dialogName_ = kPosterBooklet;
    RunDialog({[&](HWND dlg) { KwPlat::PickText(GetDlgItem(dlg, kPosterMode), u"2 x 2 Sheets"); },
               [&](HWND dlg) {
                   KwPlat::DrainMessages();
                   KwPlat::PressCancel(dlg);
               }});
    EXPECT_EQ(Setting("PosterMode"), "2x2");
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
}

TEST_F(PosterZoomTest, AtTheOpeningThePosterWarningListsEverySettingButTheLayout) {
    struct Case {
        const char* zoom;
        const char* grid;
        size_t boxes;
    } cases[] = {{"250", "2x2", 1}, {"150", "2x2", 0}, {"100", "2x2", 1}};
    for (const Case& c : cases) {
        UsePoster(c.zoom);
        Set("PosterMode", c.grid);
        KwPlat::ClearMessageBoxes();
        // Runs the check as at the opening of the properties, without a dialog: the grid is
        // already 2x2 and nothing is picked.
        Kwpf::RunPosterCheck(&data_, nullptr, "DocProp", "OPEN");
        const auto boxes = KwPlat::GetMessageBoxes();
        // An ASSERT, because the first box is read below and has to exist.
        ASSERT_EQ(boxes.size(), c.boxes) << c.zoom;
        if (boxes.empty()) continue;
        std::u16string layout;
        data_.GetFeatureDisplayNameW("PageLayout", layout);
        // The warning must not contain the display name of the page layout. An empty name would be
        // found at position 0 and fail the check too.
        EXPECT_EQ(boxes[0].text.find(layout), std::u16string::npos) << c.zoom;
    }
}

TEST_F(PosterZoomTest, TheDialogShowsTheLargestSubsetAndMarksItselfOpen) {
    Set("MaxBookletNumber", "Max_10");
    std::u16string info;
    std::string open;
    dialogName_ = kPosterBooklet;
    RunDialog({[&](HWND dlg) {
        info = Text(dlg, kCenterMarginInfo);
        // Read inside the step, while the dialog is open; after closing, even by Cancel, the mark
        // must be back at False.
        open = Setting("IsOpenPosterBookletDialog");
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_EQ(info, u"Subsets of up to 10 sheets can be folded and stapled.");
    EXPECT_EQ(open, "True");
    EXPECT_EQ(Setting("IsOpenPosterBookletDialog"), "False");
}

// State 9 is the dimmed one. A row with -1 expects the answer of the wrapped handler to come
// through unchanged, whatever it is.
TEST_F(PosterZoomTest, BookletUnitsAreDimmedWithoutABookletOrACentreMargin) {
    struct Case {
        const char* feature;
        const char* value;
        bool text;  // the units text's handler, else the radio buttons'
        int state;
    } cases[] = {
        {"PageLayout", "None", false, 9},   {"PageLayout", "Poster", false, 9}, {"PageLayout", "Booklet", false, -1},
        {"CenterMargin", "Off", true, 9},   {"CenterMargin", "On", true, -1},
    };
    // Both handlers wrap the same one and are built once, before the settings change. They must
    // look at data_ on each call for the rows to hold.
    Kwpf::CCstHandler_BookletFinishingUnits units(cst_.get(), &data_);
    Kwpf::CCstHandler_BookletFinishingUnitsText text(cst_.get(), &data_);
    for (const Case& c : cases) {
        // Settings add up over the rows: the two CenterMargin rows run with PageLayout still at
        // Booklet.
        Set(c.feature, c.value);
        const int wrapped = cst_->GetFeatureState("Units");
        const int state = c.text ? text.GetFeatureState("Units") : units.GetFeatureState("Units");
        EXPECT_EQ(state, c.state < 0 ? wrapped : c.state) << c.feature << "=" << c.value;
    }
}

}  // namespace
