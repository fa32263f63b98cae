// The perfect-binding summary list: line texts in each unit, titles cut at their placeholder,
// unreadable settings, rank indents, marks, dimmed lines, and a list the user cannot change.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>
#include <kwplat/user.h>
#include <win/metrics.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "perfectbinding/pbsummary.h"

namespace KwCtlTest {
namespace {

constexpr int kList = 4480;
const std::string kPbsummarySamples = "DLG_D945_PerfectBindingSamples";
const std::string kListName = "LST_C010_PerfectBindingSettingSummary";

// Options of the summary, in order.
enum Line { kPbsummaryWidth, kLength, kShift, kHeadAngle, kCover, kGlue };

class PBSummary : public ControlFixture {
protected:
    void Set(const char* feature, const char* value) { ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature; }
    void SetInt(const char* feature, int value) { ASSERT_EQ(data_.SetOptionInt(feature, value), S_OK) << feature; }
    // The lines as the list draws them, from a list object bound to the sample's summary.
    std::vector<std::u16string> Lines() {
        Kwpf::CListBox_PB_Summary list(nullptr, &data_, nullptr, kListName);
        EXPECT_TRUE(list.Initialize(nullptr));
        list.CheckChanges();
        std::vector<std::u16string> lines;
        for (unsigned i = 0; i <= kGlue; ++i) lines.push_back(list.GetLineText(i));
        return lines;
    }
};

TEST_F(PBSummary, LinesInEachUnit) {
    Set("FinishingSizeShift_HeadTail", "-5");
    Set("TrimAngleShift_Head", "3");
    struct Case {
        const char* units;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"Millimeter",
         {u"Width: 210.0 mm", u"Length: 297.0 mm", u"Head/Tail Shift : -0.5 mm", u"Head Angle: 0.3 mm",
          u"Cover Print: Off", u"Glue"}},
        {"Inches",
         {u"Width: 8.27 in.", u"Length: 11.69 in.", u"Head/Tail Shift : -0.02 in.", u"Head Angle: 0.01 in.",
          u"Cover Print: Off", u"Glue"}},
        // Neither unit: no number and no unit text, the sign kept.
        {"Points",
         {u"Width:  ", u"Length:  ", u"Head/Tail Shift : - ", u"Head Angle:  ", u"Cover Print: Off", u"Glue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        Set("PerfectBindingUnits", c.units);
        EXPECT_EQ(Lines(), c.lines);
    }
}

TEST_F(PBSummary, LengthTextParsesDecimalAndHexadecimal) {
    Kwpf::CListBox_PB_Summary list(nullptr, &data_, nullptr, kListName);
    ASSERT_TRUE(list.Initialize(nullptr));
    list.CheckChanges();
    Set("PerfectBindingUnits", "Millimeter");
    EXPECT_EQ(list.FormatLength("0x834", 1), u"210.0 mm");
    EXPECT_EQ(list.FormatLength("-15", 2), u"-1.50 mm");
    Set("PerfectBindingUnits", "Inches");
    EXPECT_EQ(list.FormatLength("-15", 1), u"-0.06 in.");
    Set("PerfectBindingUnits", "Millimeter");
    EXPECT_EQ(list.FormatLength("abc", 1), u"0.0 mm");
    // Far beyond 32 bits of thousandths: held at the top, not wrapped.
    EXPECT_EQ(list.FormatLength("99999999999", 0), u"4294967 mm");
    // A decimal count the unit does not hold shows no number.
    EXPECT_EQ(list.FormatLength("100", 4), u" mm");
}

TEST_F(PBSummary, RanksIndentBySmallIconWidths) {
    Kwpf::CListBox_PB_Summary list(nullptr, &data_, nullptr, kListName);
    ASSERT_TRUE(list.Initialize(nullptr));
    list.CheckChanges();
    const int icon = GetSystemMetrics(SM_CXSMICON);
    EXPECT_EQ(list.AddRankIndent(kPbsummaryWidth, 1), 1);
    EXPECT_EQ(list.AddRankIndent(kLength, 1), 1 + icon + 1);
    EXPECT_EQ(list.AddRankIndent(kShift, 1), 1 + 2 * icon + 1);
    EXPECT_EQ(list.AddRankIndent(kHeadAngle, 10), 10 + icon + 1);
}

// Whether any pixel of a line of the list (client coordinates) has the colour.
bool LineHasColour(HWND dialog, int line, int left, int right, uint32_t colour) {
    KwPlat::WindowPicture picture;
    if (!KwPlat::RenderWindow(dialog, picture)) return false;
    HWND list = GetDlgItem(dialog, kList);
    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const RECT item{0, line * height, 0, (line + 1) * height};
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    ScreenToClient(dialog, &origin);
    for (int y = item.top; y < item.bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const int px = origin.x + x, py = origin.y + y;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            if ((picture.pixels[static_cast<size_t>(py) * static_cast<size_t>(picture.width) + static_cast<size_t>(px)] &
                 0xFFFFFF) == colour) {
                return true;
            }
        }
    }
    return false;
}

// The darkest grey level (0 to 255) of a line of the list: black text reaches far below the
// grey of a dimmed line.
int DarkestIn(HWND dialog, int line) {
    KwPlat::WindowPicture picture;
    if (!KwPlat::RenderWindow(dialog, picture)) return -1;
    HWND list = GetDlgItem(dialog, kList);
    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    ScreenToClient(dialog, &origin);
    int darkest = 255;
    for (int y = line * height; y < (line + 1) * height; ++y) {
        for (int x = 20; x < 200; ++x) {  // past the mark's square
            const int px = origin.x + x, py = origin.y + y;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            const uint32_t p = picture.pixels[static_cast<size_t>(py) * static_cast<size_t>(picture.width) + static_cast<size_t>(px)];
            darkest = std::min<int>(darkest, static_cast<int>(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3);
        }
    }
    return darkest;
}

TEST_F(PBSummary, MarksAndDimmedLinesFollowTheRules) {
    const COLORREF greyText = GetSysColor(COLOR_GRAYTEXT);
    const int icon = GetSystemMetrics(SM_CXSMICON);
    Set("CoverPrintMode", "Both");
    for (const char* trim : {"False", "True"}) {
        SCOPED_TRACE(trim);
        Set("EnableTrimAngleShift_HeadTail", trim);
        const bool on = std::string(trim) == "True";
        RunDialog(kPbsummarySamples, {[&](HWND dlg) {
                      // The dimmed setting's line is written in grey, the others in black (the
                      // first line is the selected one).
                      const int grey = (GetRValue(greyText) + GetGValue(greyText) + GetBValue(greyText)) / 3;
                      EXPECT_EQ(DarkestIn(dlg, kHeadAngle) >= grey, on) << DarkestIn(dlg, kHeadAngle);
                      EXPECT_LT(DarkestIn(dlg, kLength), grey);
                      // The mark (the sample's marked-value icon is drawn in green) before the
                      // value that the rules mark, and nowhere else.
                      EXPECT_EQ(LineHasColour(dlg, kCover, 1, 1 + icon, 0x1E8C3A), on);
                      EXPECT_FALSE(LineHasColour(dlg, kLength, 1, 1 + 3 * icon, 0x1E8C3A));
                      KwPlat::PressCancel(dlg);
                  }});
    }
}

TEST_F(PBSummary, TheUserChangesNothing) {
    const std::string before = Setting("PerfectBindingSettingSummary");
    RunDialog(kPbsummarySamples, {[&](HWND dlg) {
                  HWND list = GetDlgItem(dlg, kList);
                  EXPECT_TRUE(KwPlat::Pick(list, kCover));
                  EXPECT_TRUE(KwPlat::DoubleClick(list));
                  KwPlat::DrainMessages();
                  EXPECT_EQ(Setting("PerfectBindingSettingSummary"), before);
                  // The extent counts the widest line and the mark, not the indents.
                  const LRESULT extent = SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0);
                  EXPECT_GT(extent, GetSystemMetrics(SM_CXSMICON) + 2);
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_EQ(Setting("PerfectBindingSettingSummary"), before);
}

}  // namespace
}  // namespace KwCtlTest
