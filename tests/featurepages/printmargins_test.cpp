// The print-margins dialog: the side each box shows under the orientation (with its own title),
// the printable-area margins shown while margins are not specified, margins that together reach
// the paper refused on leaving, stepping and closing, a paper size kept by one entry only, and
// the silent reset of an entry's margins when its paper size changes.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "graphicstab/printmargins.h"

namespace KwCtlTest {
namespace {

const std::string kMargins = "DLG_D071_PrintMargins";
constexpr int kEntries = 7101, kPaper = 7103;
constexpr int kLeft = 7110, kLeftTitle = 7111, kLeftSpin = 7112;
constexpr int kRight = 7114, kRightSpin = 7116;
constexpr int kTop = 7118, kBottom = 7122, kInches = 7132;

class PrintMargins : public ControlFixture {
protected:
    void SetUp() override {
        // A metric user: the dialog opens in millimetres.
        KwPlat::LocaleSettings metric;
        metric.measureSystem = 0;
        KwPlat::SetLocale(metric);
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        KwPlat::ClearMessageBoxes();
        Set("Units", "Millimeter");
        Set("SpecifyMargins", "On");
        Set("Margins", "Standard");
        Set("MarginsEntryList", "MarginsEntry1_PaperSize");
        Set("MarginsEntry2_PaperSize", "NotDefined");
        Entry("MarginsEntry1", "A4", 100, 200, 300, 400);
    }
    void Set(const std::string& feature, const std::string& value) {
        ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
    }
    void Entry(const std::string& prefix, const char* paper, int left, int right, int top, int bottom) {
        if (paper) Set(prefix + "_PaperSize", paper);
        Set(prefix + "_Left", std::to_string(left));
        Set(prefix + "_Right", std::to_string(right));
        Set(prefix + "_Top", std::to_string(top));
        Set(prefix + "_Bottom", std::to_string(bottom));
    }
    std::vector<std::u16string> Shown(HWND dlg) {
        return {Text(dlg, kLeft), Text(dlg, kRight), Text(dlg, kTop), Text(dlg, kBottom)};
    }
    void TearDown() override {
        ControlFixture::TearDown();
        KwPlat::SetLocale(KwPlat::LocaleSettings{});
    }
    size_t Messages() { return KwPlat::GetMessageBoxes().size(); }
    // A person pasting over the whole text: one change, undone as one.
    static void Paste(HWND edit, const std::u16string& text) {
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }
};

using Texts = std::vector<std::u16string>;

TEST_F(PrintMargins, EachBoxShowsTheSideTheOrientationBringsToItsEdge) {
    struct Case {
        const char* orientation;
        Texts shown;            // left, right, top, bottom box
        const char* typedInto;  // the setting the left box writes
    };
    const Case cases[] = {
        {"Portrait", {u"10.0", u"20.0", u"30.0", u"40.0"}, "MarginsEntry1_Left"},
        {"Landscape", {u"40.0", u"30.0", u"10.0", u"20.0"}, "MarginsEntry1_Bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        Set("Orientation", c.orientation);
        Entry("MarginsEntry1", "A4", 100, 200, 300, 400);
        Texts shown;
        std::u16string title;
        RunDialog(kMargins, {[&](HWND dlg) {
                      shown = Shown(dlg);
                      title = Text(dlg, kLeftTitle);
                      KwPlat::TypeText(GetDlgItem(dlg, kLeft), u"12.5");
                      SetFocus(GetDlgItem(dlg, kRight));
                      KwPlat::DrainMessages();
                      KwPlat::PressOk(dlg);
                  }});
        EXPECT_EQ(shown, c.shown);
        // The title is the left margin's in both orientations.
        EXPECT_EQ(title.substr(0, 5), u"&Left");
        EXPECT_EQ(Setting(c.typedInto), "125");
        EXPECT_EQ(Messages(), 0u);
    }
}

TEST_F(PrintMargins, UnspecifiedMarginsShowThePrintableAreaDimmed) {
    struct Case {
        const char* margins;
        bool inches;  // the Inches button is clicked
        Texts shown;  // left and right box (the sample's A4 has 12 points on each side)
    };
    const Case cases[] = {
        {"Standard", false, {u"4.2", u"4.2"}},
        {"Standard", true, {u"0.17", u"0.17"}},
        {"None", false, {u"0.0", u"0.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.margins) + (c.inches ? " inches" : " millimetres"));
        Set("SpecifyMargins", "Off");
        Set("Units", "Millimeter");
        Set("Margins", c.margins);
        Entry("MarginsEntry1", "A4", 100, 200, 300, 400);
        Texts shown;
        bool enabled = true, spinEnabled = true, visible = false;
        RunDialog(kMargins, {[&](HWND dlg) {
                      if (c.inches) KwPlat::Click(GetDlgItem(dlg, kInches));
                      KwPlat::DrainMessages();
                      shown = {Text(dlg, kLeft), Text(dlg, kRight)};
                      enabled = IsWindowEnabled(GetDlgItem(dlg, kLeft));
                      spinEnabled = IsWindowEnabled(GetDlgItem(dlg, kLeftSpin));
                      visible = IsWindowVisible(GetDlgItem(dlg, kLeft));
                      KwPlat::PressOk(dlg);
                  }});
        EXPECT_FALSE(enabled);
        EXPECT_FALSE(spinEnabled);
        EXPECT_TRUE(visible);
        EXPECT_EQ(shown, c.shown);
        // Closing the dialog writes none of the shown values.
        EXPECT_EQ(Setting("MarginsEntry1_Left"), "100");
        EXPECT_EQ(Setting("MarginsEntry1_Bottom"), "400");
    }
}

// The sample's A4 is 2099 tenths of a millimetre wide and 2970 long.
TEST_F(PrintMargins, MarginsReachingThePaperAreRefused) {
    struct Case {
        const char* name;
        const char* entryList;
        const char* orientation;
        std::u16string typed;  // into the right box (left margin 10.0)
        bool refused;
        const char* stored;  // the right box's setting after leaving it
        std::u16string after;  // the right box's text after leaving it
    };
    const Case cases[] = {
        {"just inside the width", "MarginsEntry1_PaperSize", "Portrait", u"199.8", false, "1998", u"199.8"},
        {"the width exactly", "MarginsEntry1_PaperSize", "Portrait", u"199.9", true, "200", u"20.0"},
        {"landscape: the length", "MarginsEntry1_PaperSize", "Landscape", u"199.9", false, "1999", u"199.9"},
        {"landscape: over the length", "MarginsEntry1_PaperSize", "Landscape", u"287.0", true, "100", u"10.0"},
        {"other sizes are never tested", "MarginsEntry_OtherSize", "Portrait", u"500.0", false, "5000", u"500.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KwPlat::ClearMessageBoxes();
        Set("Orientation", c.orientation);
        Set("MarginsEntryList", c.entryList);
        Entry("MarginsEntry1", "A4", 100, 200, 100, 200);
        Entry("Margins", nullptr, 100, 200, 100, 200);
        std::u16string after;
        RunDialog(kMargins, {[&](HWND dlg) {
                      // In landscape the left box holds the bottom margin, the right one the top.
                      KwPlat::TypeText(GetDlgItem(dlg, kLeft), u"10.0");
                      SetFocus(GetDlgItem(dlg, kTop));
                      Paste(GetDlgItem(dlg, kRight), c.typed);
                      SetFocus(GetDlgItem(dlg, kTop));
                      KwPlat::DrainMessages();
                      after = Text(dlg, kRight);
                      KwPlat::PressCancel(dlg);
                  }});
        const std::string prefix = std::string(c.entryList) == "MarginsEntry_OtherSize" ? "Margins" : "MarginsEntry1";
        const std::string rightSide = std::string(c.orientation) == "Portrait" ? "_Right" : "_Top";
        EXPECT_EQ(Setting(prefix + rightSide), c.stored);
        if (c.refused) {
            ASSERT_EQ(Messages(), 1u);
            EXPECT_EQ(KwPlat::GetMessageBoxes()[0].text,
                      u"The left and right (or top and bottom) margins together reach the width (or length) of "
                      u"the paper.");
        } else {
            EXPECT_EQ(Messages(), 0u);
        }
        EXPECT_EQ(after, c.after);  // a refused edit is undone
    }
}

TEST_F(PrintMargins, StepsAndClosingOverThePaper) {
    Set("Orientation", "Portrait");
    Entry("MarginsEntry1", "A4", 100, 1998, 100, 100);
    RunDialog(kMargins, {[&](HWND dlg) {
                  SetFocus(GetDlgItem(dlg, kRight));
                  KwPlat::Spin(GetDlgItem(dlg, kRightSpin), 1);
                  KwPlat::DrainMessages();
                  // The step stays, with the message.
                  EXPECT_EQ(Text(dlg, kRight), u"199.9");
                  EXPECT_EQ(Messages(), 1u);
                  KwPlat::PressOk(dlg);
                  KwPlat::DrainMessages();
              },
              [&](HWND dlg) {
                  // Closing refused: the stored value is back, the dialog stays open. The box
                  // shown as the OK button takes the focus ends the click there: nothing closes.
                  EXPECT_EQ(Messages(), 2u);
                  EXPECT_EQ(Text(dlg, kRight), u"199.9");
                  KwPlat::TypeText(GetDlgItem(dlg, kRight), u"150.0");
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_EQ(Setting("MarginsEntry1_Right"), "1500");
}

TEST_F(PrintMargins, TextThatIsNoMarginKeepsTheValue) {
    RunDialog(kMargins, {[&](HWND dlg) {
                  KwPlat::TypeText(GetDlgItem(dlg, kLeft), u"x1");
                  SetFocus(GetDlgItem(dlg, kRight));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Text(dlg, kLeft), u"10.0");
                  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kLeft));
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(Messages(), 1u);
    EXPECT_EQ(Setting("MarginsEntry1_Left"), "100");
}

TEST_F(PrintMargins, APaperSizeBelongsToOneEntryAndANewOneResetsTheMargins) {
    auto offeredSizes = [&] {
        size_t count = 0;
        RunDialog(kMargins, {[&](HWND dlg) {
                      count = ComboEntries(GetDlgItem(dlg, kPaper)).size();
                      KwPlat::PressCancel(dlg);
                  }});
        return count;
    };
    Set("MarginsEntry2_PaperSize", "NotDefined");
    const size_t all = offeredSizes();
    Set("MarginsEntry2_PaperSize", "A3");
    EXPECT_EQ(offeredSizes(), all - 1) << "entry 2's size is hidden in entry 1's list";

    struct Case {
        const char* start;  // entry 1's paper size
        bool reset;
    };
    const Case cases[] = {{"A4", true}, {"NotDefined", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        KwPlat::ClearMessageBoxes();
        Set("MarginsEntry2_PaperSize", "NotDefined");
        Entry("MarginsEntry1", c.start, 100, 200, 300, 400);
        RunDialog(kMargins, {[&](HWND dlg) {
                      // Letter, after "not defined" and A4.
                      EXPECT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kPaper), 2));
                      KwPlat::DrainMessages();
                      KwPlat::PressOk(dlg);
                  }});
        EXPECT_EQ(Setting("MarginsEntry1_PaperSize"), "Letter");
        EXPECT_EQ(Messages(), 0u);
        EXPECT_EQ(Setting("MarginsEntry1_Left"), c.reset ? "0" : "100");
        EXPECT_EQ(Setting("MarginsEntry1_Bottom"), c.reset ? "0" : "400");
    }
}

TEST_F(PrintMargins, EntryLines) {
    Set("MarginsEntry2_PaperSize", "NotDefined");
    Set("Margins_Left", "42");  // the other sizes' left margin, 4.2 mm
    Kwpf::CListBox_MarginsEntry list(nullptr, &data_, nullptr, "LST_D071_MarginsEntryList");
    EXPECT_EQ(list.GetEntryText("MarginsEntry1_PaperSize"), u"A4");
    EXPECT_EQ(list.GetEntryText("MarginsEntry2_PaperSize"), u"(Not Defined)");
    EXPECT_EQ(list.GetEntryText("MarginsEntry_OtherSize"), u"Other Sizes");
    // The dialog's list draws one line per entry and follows the choice.
    RunDialog(kMargins, {[&](HWND dlg) {
                  EXPECT_EQ(SendMessageW(GetDlgItem(dlg, kEntries), LB_GETCOUNT, 0, 0), 3);
                  EXPECT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kEntries), 2));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Text(dlg, kLeft), u"4.2");
                  KwPlat::PressCancel(dlg);
              }});
}

}  // namespace
}  // namespace KwCtlTest
