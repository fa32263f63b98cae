// The graphics tab's controls and the colour dialogs through the scripted user: the print-position
// summary in both units, the zoom box checked only on its tab, labels following their control,
// the correction lists hidden and combo boxes dimmed in general mode, the colour Defaults, the
// iconic lists and the density indicator.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>
#include <kwplat/user.h>
#include <win/metrics.h>

#include <string>
#include <vector>

#include "controlfixture.h"
#include "graphicstab/colour.h"
#include "graphicstab/graphics.h"

namespace KwCtlTest {
namespace {

// Ids of controls in the samples dialog. They have to agree with the dialog's description, since
// the tests find the controls by number alone.
constexpr int kSummary = 4460, kZoom = 4461, kSlider = 4463, kTonerCheck = 4464, kTonerLabel = 4465,
              kRgbList = 4467, kCmykList = 4468, kDefaults = 4469, kImageTypes = 4470, kHues = 4472;
// The first three belong to the colour correction dialog, the indicator to the toner density
// dialog.
constexpr int kRgbCombo = 4401, kRgbTitle = 4402, kCmykCombo = 4403, kIndicator = 4421;
const std::string kSamples = "DLG_D944_GraphicsSamples";
const std::string kCorrection = "DLG_D022_ColorAdjustment";
const std::string kDensity = "DLG_D023_TonerDensity";

// Visibility depends on the parent windows too, so this is meaningful only inside a RunDialog
// step, while the dialog is up.
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Returns one pixel as 0xRRGGBB, at a point given in the control's own coordinates. The whole
// dialog is rendered, so the point is converted through screen coordinates into the dialog's.
// Failure gives 0xDEADBEEF, which cannot be mistaken for a colour because real results have their
// top byte masked off.
uint32_t PixelAt(HWND dialog, int id, int x, int y) {
    KwPlat::WindowPicture picture;
    if (!KwPlat::RenderWindow(dialog, picture)) return 0xDEADBEEF;
    POINT at{x, y};
    ClientToScreen(GetDlgItem(dialog, id), &at);
    ScreenToClient(dialog, &at);
    // The point may lie outside the rendered picture, and the index below would then read beyond
    // the pixels.
    if (at.x < 0 || at.y < 0 || at.x >= picture.width || at.y >= picture.height) return 0xDEADBEEF;
    return picture.pixels[static_cast<size_t>(at.y) * static_cast<size_t>(picture.width) + static_cast<size_t>(at.x)] &
           0xFFFFFF;
}

// The default unit of lengths follows the user's measuring system: metric unless a test says
// otherwise.
class GraphicsControls : public ControlFixture {
protected:
    // The locale goes in before the base class sets up, so that anything prepared there already
    // sees the intended measuring system.
    void SetUp() override {
        KwPlat::LocaleSettings locale;
        locale.measureSystem = metric_ ? 0 : 1;
        KwPlat::SetLocale(locale);
        ControlFixture::SetUp();
    }
    // Has to be changed in a derived constructor: SetUp reads it before the test body starts, so a
    // change made in the body comes too late.
    bool metric_ = true;
    // A failed ASSERT leaves only this helper. The calling test carries on, though it is marked as
    // failed.
    void Set(const char* feature, const char* value) { ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature; }
    void SetInt(const char* feature, int value) { ASSERT_EQ(data_.SetOptionInt(feature, value), S_OK) << feature; }
};

// The shifts are in tenths of a millimetre: -5 reads as -0.5mm, and 254 as 1.00".
struct SummaryCase {
    const char* specify;
    const char* position;
    int x;
    int y;
    const char16_t* text;
};

class PrintPositionSummary : public GraphicsControls {
protected:
    void Check(const SummaryCase& c) {
        // The current setting is made the opposite of the default unit, so a summary that followed
        // it would show the wrong unit and fail.
        SCOPED_TRACE(std::string(c.specify) + " " + std::to_string(c.x));
        // The description's default unit decides; the current setting does not.
        Set("Units", metric_ ? "Inches" : "Millimeter");
        Set("SpecifyPrintPosition", c.specify);
        Set("PrintPosition", c.position);
        SetInt("LeftRightShift", c.x);
        SetInt("UpDownShift", c.y);
        std::u16string text;
        // The text is copied out while the dialog is open, because its controls are gone once
        // RunDialog returns.
        RunDialog(kSamples, {[&](HWND dlg) {
                      text = Text(dlg, kSummary);
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_EQ(text, c.text);
    }
};

class PrintPositionSummaryInches : public PrintPositionSummary {
protected:
    PrintPositionSummaryInches() { metric_ = false; }
};

// The second line depends on PrintPosition: "Standard" leaves it out although shifts are set, but
// the line break after the first line stays.
TEST_F(PrintPositionSummary, Millimetres) {
    const SummaryCase cases[] = {
        {"On", "Adjust", -5, 123, u"Print Position: Specify\r\n&Adjust: X:-0.5mm, Y:12.3mm"},
        {"Off", "Standard", -5, 123, u"Print Position: Printer Default\r\n"},
        {"On", "Adjust", 0, 500, u"Print Position: Specify\r\n&Adjust: X:0.0mm, Y:50.0mm"},
    };
    for (const SummaryCase& c : cases) Check(c);
}

// Values are divided by 254 and rounded to two places: -500 gives -1.9685 and so -1.97, and 3
// gives 0.0118 and so 0.01. A value that rounds to zero must lose its minus sign. The shift line
// also appears when SpecifyPrintPosition is "Off", as long as the position is "Adjust".
TEST_F(PrintPositionSummaryInches, Inches) {
    const SummaryCase cases[] = {
        {"On", "Adjust", 254, 127, u"Print Position: Specify\r\n&Adjust: X:1.00\", Y:0.50\""},
        {"On", "Adjust", -1, -500, u"Print Position: Specify\r\n&Adjust: X:0.00\", Y:-1.97\""},  // -0.004" rounds to 0
        {"Off", "Adjust", 0, 3, u"Print Position: Printer Default\r\n&Adjust: X:0.00\", Y:0.01\""},
    };
    for (const SummaryCase& c : cases) Check(c);
}

TEST_F(GraphicsControls, ShiftFormatKeepsTheSignOfSmallValues) {
    Kwpf::CEditBox_ImageShiftSummary box(nullptr, &data_, nullptr, "EDT_T005_ImageShiftSummary");
    // Dividing -5 by 10 as integers gives 0 and loses the sign, so the formatting has to keep it
    // separately. The last value is the smallest int, whose negation would overflow; it is written
    // as a subtraction because 2147483648 does not fit an int.
    const std::pair<int, const char16_t*> cases[] = {{-5, u"-0.5"}, {5, u"0.5"}, {0, u"0.0"}, {-2147483647 - 1, u"-214748364.8"}};
    for (const auto& [value, text] : cases) {
        std::u16string out;
        box.FormatShiftValue(value, out);
        EXPECT_EQ(out, text);
    }
    EXPECT_EQ(box.ToDisplayUnits(-2147483647 - 1), -2147483647 - 1);  // millimetres: unchanged
}

// The typed value is tested and stored only if CurrentDisplay names the graphics tab when OK
// arrives. On another page 999 passes without a message and the stored 100 stays.
TEST_F(GraphicsControls, ZoomIsCheckedOnlyOnItsTab) {
    struct Case {
        const char* displays;
        const char16_t* typed;
        bool refused;  // the range message keeps the dialog open
        int stored;
    };
    const Case cases[] = {
        {"DLG_D944_GraphicsSamples", u"999", false, 100},  // neither tested nor written
        {"TAB_T005_Graphics", u"999", true, 100},
        {"TAB_T005_Graphics", u"150", false, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.displays) + " " + std::to_string(c.stored));
        // The zoom box takes a value only while the user gives the application's zoom.
        Set("ApplicationZoom", "On");
        SetInt("AppZoomValue", 100);
        // Boxes left from an earlier case would otherwise satisfy the check for a message below.
        KwPlat::ClearMessageBoxes();
        bool stillOpen = false;
        std::u16string shown;
        // The second step is reached only if the dialog survives the first one's OK, and that is
        // how stillOpen tells a refusal from a normal close.
        RunDialog(kSamples, {[&](HWND dlg) {
                                 ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kZoom), c.typed));
                                 // Set after the typing and before OK, so the page named here is
                                 // the one in force when the check runs.
                                 Set("CurrentDisplay", c.displays);
                                 // OK by the keyboard: the box keeps the focus, only the check of
                                 // the page runs.
                                 SendMessageW(dlg, WM_COMMAND, IDOK, 0);
                             },
                             [&](HWND dlg) {
                                 stillOpen = true;
                                 shown = Text(dlg, kZoom);
                                 EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kZoom));
                                 KwPlat::PressCancel(dlg);
                             }});
        EXPECT_EQ(stillOpen, c.refused);
        if (c.refused) {
            EXPECT_FALSE(KwPlat::GetMessageBoxes().empty());
            // After a refusal the box shows the stored zoom again, not the rejected 999.
            EXPECT_EQ(shown, u"100");
        }
        int stored = 0;
        data_.GetOptionInt("AppZoomValue", stored);
        EXPECT_EQ(stored, c.stored);
    }
}

// The toner-save check box's state reaches its label; the slider's state its five labels.
class GraphicsLabels : public GraphicsControls {
protected:
    GraphicsLabels() {
        // Assigned in the constructor so that the text is in place before SetUp runs. The two
        // added constraints make Expert mode dim the toner-save check box and hide the zoom
        // slider.
        descriptionOverlay_ =
        "*ConstraintsArray: GraphicsTonerSave\n{\n    *Constraint: LIST(TonerSave, DIMOUT, NONE)\n"
        "    *Constraint: LIST(GraphicsMode.Expert, NORMAL, NONE)\n}\n"
        "*ConstraintsArray: GraphicsZoom\n{\n    *Constraint: LIST(AppZoomValue, HIDE, NONE)\n"
        "    *Constraint: LIST(GraphicsMode.Expert, NORMAL, NONE)\n}\n";
    }
};

// A label must take over the kind of restriction as well: the dimmed check box leaves its label
// visible but disabled, while the hidden slider takes its five labels, 10533 to 10537, out of
// view. General mode shows that both come back when no constraint applies.
TEST_F(GraphicsLabels, FollowTheirControl) {
    for (const char* mode : {"General", "Expert"}) {
        SCOPED_TRACE(mode);
        Set("GraphicsMode", mode);
        const bool expert = std::string(mode) == "Expert";
        RunDialog(kSamples, {[&](HWND dlg) {
                      EXPECT_EQ(Enabled(dlg, kTonerCheck), !expert);
                      EXPECT_EQ(Enabled(dlg, kTonerLabel), !expert);
                      EXPECT_TRUE(Shown(dlg, kTonerLabel));
                      EXPECT_EQ(Shown(dlg, kSlider), !expert);
                      for (int id = 10533; id <= 10537; ++id) EXPECT_EQ(Shown(dlg, id), !expert) << id;
                      KwPlat::PressCancel(dlg);
                  }});
    }
}

// The same mode acts differently in the two dialogs: in general mode the samples dialog hides its
// lists, while the correction dialog keeps its combo boxes visible and disables them along with
// the title.
TEST_F(GraphicsControls, CorrectionListsHiddenAndCombosDimmedInGeneralMode) {
    struct Case {
        const char* mode;
        bool listsShown;
        bool combosEnabled;
    };
    for (const Case& c : {Case{"General", false, false}, Case{"Expert", true, true}}) {
        SCOPED_TRACE(c.mode);
        Set("GraphicsMode", c.mode);
        RunDialog(kSamples, {[&](HWND dlg) {
                      EXPECT_EQ(Shown(dlg, kRgbList), c.listsShown);
                      EXPECT_EQ(Shown(dlg, kCmykList), c.listsShown);
                      KwPlat::PressCancel(dlg);
                  }});
        RunDialog(kCorrection, {[&](HWND dlg) {
                      EXPECT_TRUE(Shown(dlg, kRgbCombo));
                      EXPECT_EQ(Enabled(dlg, kRgbCombo), c.combosEnabled);
                      EXPECT_EQ(Enabled(dlg, kRgbTitle), c.combosEnabled);
                      EXPECT_EQ(Enabled(dlg, kCmykCombo), c.combosEnabled);
                      KwPlat::PressCancel(dlg);
                  }});
    }
    // Switching to general mode hides the lists at the next refresh.
    Set("GraphicsMode", "Expert");
    // The lists are first seen visible, so their absence later is the effect of the change made
    // while the dialog is open.
    RunDialog(kSamples, {[&](HWND dlg) {
                  EXPECT_TRUE(Shown(dlg, kRgbList));
                  Set("GraphicsMode", "General");
                  SendMessageW(dlg, 0x8001, 0, 0);
                  // The queue is emptied before the checks, so that work posted by the refresh has
                  // been done.
                  KwPlat::DrainMessages();
                  EXPECT_FALSE(Shown(dlg, kRgbList));
                  EXPECT_FALSE(Shown(dlg, kCmykList));
                  KwPlat::PressCancel(dlg);
              }});
}

// Runs with the correction both changed and already at "Perceptual". In the second case the
// profiles are the only thing left to reset, and Defaults must still empty them.
TEST_F(GraphicsControls, ColourDefaultsEmptyTheProfiles) {
    for (bool otherChanged : {false, true}) {
        SCOPED_TRACE(otherChanged);
        Set("MonitorICCSetting", "Monitor.icc");
        Set("InputImageICCSetting", "Scanner.icc");
        Set("GraphicsMode", "Expert");
        Set("RGBColorCorrection", otherChanged ? "Saturation" : "Perceptual");
        RunDialog(kSamples, {[&](HWND dlg) {
                      EXPECT_TRUE(KwPlat::Click(GetDlgItem(dlg, kDefaults)));
                      KwPlat::DrainMessages();
                      // Closes with OK rather than Cancel, because the settings are read after the
                      // dialog has gone.
                      KwPlat::PressOk(dlg);
                  }});
        EXPECT_EQ(Setting("MonitorICCSetting"), "");
        EXPECT_EQ(Setting("InputImageICCSetting"), "");
        EXPECT_EQ(Setting("RGBColorCorrection"), "Perceptual");
    }
}

TEST_F(GraphicsControls, IconicListsDrawTheOptionIconOrTheDefault) {
    struct Case {
        int list;
        int line;
        uint32_t colour;  // the icon's fill, 0xRRGGBB
    };
    const Case cases[] = {
        {kImageTypes, 0, 0x808080},  // no "*Icon:": the class's default
        {kImageTypes, 1, 0x20A040},
        {kImageTypes, 2, 0x2060E0},
        {kHues, 0, 0xE02020},
        {kHues, 1, 0x2020E0},
    };
    RunDialog(kSamples, {[&](HWND dlg) {
                  for (const Case& c : cases) {
                      SCOPED_TRACE(std::to_string(c.list) + " " + std::to_string(c.line));
                      HWND list = GetDlgItem(dlg, c.list);
                      const LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
                      EXPECT_EQ(height, c.list == kImageTypes ? 38 : 34);
                      const int iconLeft = c.list == kImageTypes ? 18 : 12;
                      // Inside the icon, below the middle of its line, off its frame and its white diagonal.
                      EXPECT_EQ(PixelAt(dlg, c.list, iconLeft + 10, static_cast<int>(height * c.line + height / 2) + 6),
                                c.colour);
                  }
                  KwPlat::PressCancel(dlg);
              }});
}

// Each row fills its cells from the left up to its density and leaves the rest white. All three
// rows get different values in the first four cases, so swapped rows would be noticed.
TEST_F(GraphicsControls, IndicatorFillsCellsInTheTargetShade) {
    struct Case {
        const char* target;
        const char* low;
        const char* middle;
        const char* high;
        const char* shadeName;  // whose shades are expected
    };
    const Case cases[] = {
        {"Black", "3", "0", "-3", "Black"},
        {"Cyan", "-3", "3", "0", "Cyan"},
        {"Magenta", "0", "-3", "3", "Magenta"},
        {"Yellow", "1", "2", "-1", "Yellow"},
        {"Other", "3", "3", "3", "Yellow"},  // any other target counts as yellow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Set("TargetColor", c.target);
        const std::string colour = c.shadeName;
        const char* values[3] = {c.low, c.middle, c.high};
        const char* prefixes[3] = {"LowDensity_", "MiddleDensity_", "HighDensity_"};
        // The settings are named after the expected shade, not the target: for "Other" the yellow
        // densities are set, since those are the ones the indicator must use.
        for (int row = 0; row < 3; ++row) Set((prefixes[row] + colour).c_str(), values[row]);
        RunDialog(kDensity, {[&](HWND dlg) {
                      HWND indicator = GetDlgItem(dlg, kIndicator);
                      for (int row = 0; row < 3; ++row) {
                          // Densities from -3 to 3 become the last filled column, 0 to 6. So -3
                          // still fills one cell, 0 fills four and 3 all seven.
                          const int level = std::stoi(values[row]) + 3;
                          for (int column = 0; column < 7; ++column) {
                              RECT cell{};
                              // Cells are numbered row by row, seven to a row, from 4430 up to
                              // 4450. They supply only the rectangle; the colour is read from the
                              // indicator.
                              GetWindowRect(GetDlgItem(dlg, 4430 + row * 7 + column), &cell);
                              POINT centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
                              // GetWindowRect gives screen coordinates, but PixelAt expects a
                              // point relative to the indicator.
                              ScreenToClient(indicator, &centre);
                              const COLORREF shade = column <= level ? Kwpf::GetDensityShade(colour, row) : RGB(255, 255, 255);
                              // A COLORREF holds red in its lowest byte while the picture has it
                              // highest, so the parts are put together anew: RGB(164, 249, 249)
                              // becomes 0xA4F9F9.
                              const uint32_t rgb = (GetRValue(shade) << 16) | (GetGValue(shade) << 8) | GetBValue(shade);
                              EXPECT_EQ(PixelAt(dlg, kIndicator, centre.x, centre.y), rgb) << row << " " << column;
                          }
                      }
                      KwPlat::PressCancel(dlg);
                  }});
    }
}

// The indicator test takes its expected colours from this same function, so fixed values are
// needed here to catch a wrong table. Rows run from low (0) to high (2). Names are case-sensitive:
// "black" is unknown and gets the yellow shade.
TEST(DensityShades, TableByTargetAndRow) {
    EXPECT_EQ(Kwpf::GetDensityShade("Cyan", 0), RGB(164, 249, 249));
    EXPECT_EQ(Kwpf::GetDensityShade("Magenta", 2), RGB(205, 30, 205));
    EXPECT_EQ(Kwpf::GetDensityShade("Yellow", 1), RGB(255, 255, 0));
    EXPECT_EQ(Kwpf::GetDensityShade("Black", 2), RGB(0, 0, 0));
    EXPECT_EQ(Kwpf::GetDensityShade("black", 1), RGB(255, 255, 0));
}

}  // namespace
}  // namespace KwCtlTest
