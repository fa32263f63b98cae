// The radio groups, check boxes, static texts, lists, tree, icons, slider and time picker of the
// "Choice Samples" dialog, used only through the scripted user: option states to button states,
// on/off matching, descriptions, list marks and click-icon frames in the picture, tree order, the
// slider's page steps, the picker's time, tips and help topics.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>
#include <win/metrics.h>

#include <functional>
#include <string>
#include <vector>

#include "controlfixture.h"

namespace KwCtlTest {
namespace {

// The ids 3702 to 3705 are consecutive and must stay so: the tests reach button i as kChoicesPlain
// + i, in the order Plain, Thick, Label, Glossy. The ids match the controls of the dialog's
// template.
constexpr int kFrame = 3700, kChoicesPlain = 3702, kThick = 3703, kLabel = 3704, kGlossy = 3705,
              kShowLabel = 3720, kDuplex = 3721, kPlainText = 3730, kGroupText = 3731, kTitleText = 3732,
              kDescription = 3733, kTrays = 3740, kFinishes = 3741, kTree = 3750, kClickIcon = 3761, kZoom = 3770,
              kTime = 3780;
const std::string kChoices = "DLG_D904_ChoiceSamples";

// IsWindowVisible takes the parent windows into account too, so this can be true only while the
// dialog itself is visible.
bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
// Compares with BST_CHECKED, so a box in the indeterminate state counts as not checked.
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The helpers keep nothing between calls. Each pixel question renders the dialog anew and so
// answers for its state at that moment.
class ChoiceDialogs : public ControlFixture {
protected:
    // Wraps one action of the scripted user. A refused action is reported but the test goes on,
    // and the messages the action left behind are handled before the next line reads a setting or
    // a pixel.
    static void Act(bool done) {
        EXPECT_TRUE(done);
        KwPlat::DrainMessages();
    }
    // The pixel of the dialog's picture at a point of a control's client area.
    static uint32_t PixelAt(HWND dialog, int id, int x, int y) {
        KwPlat::WindowPicture picture;
        // The value stands for a failed rendering and, below, for a point outside the picture.
        // Real pixels are returned with their top byte cleared, so it cannot equal a colour.
        if (!KwPlat::RenderWindow(dialog, picture)) return 0xDEADBEEF;
        // The point travels from the control's client area to the screen and on to the dialog's
        // client area, whose origin is taken as the corner of the picture.
        POINT at{x, y};
        ClientToScreen(GetDlgItem(dialog, id), &at);
        ScreenToClient(dialog, &at);
        if (at.x < 0 || at.y < 0 || at.x >= picture.width || at.y >= picture.height) return 0xDEADBEEF;
        return picture.pixels[static_cast<size_t>(at.y) * static_cast<size_t>(picture.width) + static_cast<size_t>(at.x)] &
               0xFFFFFF;
    }
    // Whether a square of the control's client area holds a pixel of the colour.
    static bool HasColour(HWND dialog, int id, RECT area, uint32_t colour) {
        KwPlat::WindowPicture picture;
        // A failed rendering also answers false, so an expected absence of a colour means
        // something only beside an expected presence, as in the list test.
        if (!KwPlat::RenderWindow(dialog, picture)) return false;
        POINT origin{0, 0};
        ClientToScreen(GetDlgItem(dialog, id), &origin);
        ScreenToClient(dialog, &origin);
        // As usual for a RECT, right and bottom are exclusive: {1, h, 18, 2 * h} covers columns 1
        // to 17 and the h rows of the second line.
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                const int px = origin.x + x, py = origin.y + y;
                // Points outside the picture are passed over without ending the search, so an area
                // that is partly cut off is still searched where it can be seen.
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                if ((picture.pixels[static_cast<size_t>(py) * static_cast<size_t>(picture.width) + static_cast<size_t>(px)] &
                     0xFFFFFF) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(ChoiceDialogs, OptionStatesToButtonStates) {
    struct Row {
        const char* step;
        bool shown[4];
        bool enabled[4];
        int checked;  // index of the checked button
    };
    std::vector<Row> seen;
    std::vector<std::string> settings;
    // Puts the buttons' states into seen and returns the setting, which the caller appends to
    // settings. Each step thus adds one entry to both lists, and the loop at the end can use one
    // index for them.
    auto record = [&](HWND dlg, const char* step) {
        // checked stays at -1 when no button is checked, which matches none of the expected rows.
        Row row{step, {}, {}, -1};
        for (int i = 0; i < 4; ++i) {
            row.shown[i] = Shown(dlg, kChoicesPlain + i);
            row.enabled[i] = Enabled(dlg, kChoicesPlain + i);
            if (Checked(dlg, kChoicesPlain + i)) row.checked = i;
        }
        seen.push_back(row);
        return Setting("CtlPaperKind");
    };
    RunDialog(kChoices, {[&](HWND dlg) {
                  settings.push_back(record(dlg, "opened"));
                  Act(KwPlat::Check(GetDlgItem(dlg, kGlossy), true));
                  settings.push_back(record(dlg, "fourth clicked"));
                  // Ticking this box brings out the third button. The paper kind itself is not
                  // touched, so the next record still expects "Glossy" and index 3.
                  Act(KwPlat::Check(GetDlgItem(dlg, kShowLabel), true));
                  settings.push_back(record(dlg, "labels shown"));
                  Act(KwPlat::Check(GetDlgItem(dlg, kLabel), true));
                  settings.push_back(record(dlg, "third clicked"));
                  KwPlat::PressCancel(dlg);
              }});
    UseHost(1, false);  // a sheet that may not change settings dims every button
    // A second dialog on the same data. It is expected to open with "Label" and with the labels
    // shown, so the choices of the first run have outlasted its Cancel.
    RunDialog(kChoices, {[&](HWND dlg) {
                  settings.push_back(record(dlg, "read only"));
                  KwPlat::PressCancel(dlg);
              }});
    // In the first four rows a button is enabled exactly when it is shown. The read-only row
    // separates the two states: everything is visible and nothing can be used.
    const Row expected[] = {
        {"opened", {true, true, false, true}, {true, true, false, true}, 0},
        {"fourth clicked", {true, true, false, true}, {true, true, false, true}, 3},
        {"labels shown", {true, true, true, true}, {true, true, true, true}, 3},
        {"third clicked", {true, true, true, true}, {true, true, true, true}, 2},
        {"read only", {true, true, true, true}, {false, false, false, false}, 2},  // labels stay shown
    };
    const char* expectedSettings[] = {"Plain", "Glossy", "Glossy", "Label", "Label"};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t r = 0; r < seen.size(); ++r) {
        SCOPED_TRACE(expected[r].step);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(seen[r].shown[i], expected[r].shown[i]) << "button " << i;
            EXPECT_EQ(seen[r].enabled[i], expected[r].enabled[i]) << "button " << i;
        }
        EXPECT_EQ(seen[r].checked, expected[r].checked);
        EXPECT_EQ(settings[r], expectedSettings[r]);
    }
}

TEST_F(ChoiceDialogs, CheckBoxesMatchOnAndTrue) {
    struct Step {
        int box;
        bool tick;
        const char* feature;
        const char* stored;
    };
    // One setting calls its options On and Off, the other True and False, and a tick has to find
    // the right one in both. For each box, every step asks for the opposite of the step before, so
    // there is something to change.
    const Step steps[] = {
        {kShowLabel, true, "CtlShowLabel", "On"},  {kShowLabel, false, "CtlShowLabel", "Off"},
        {kDuplex, true, "CtlDuplex", "True"},      {kDuplex, false, "CtlDuplex", "False"},
        {kDuplex, true, "CtlDuplex", "True"},
    };
    std::vector<std::string> stored;
    // Starts at true, so that the check below fails if the callback never runs.
    bool duplexCheckedAtOpen = true;
    RunDialog(kChoices, {[&](HWND dlg) {
                  duplexCheckedAtOpen = Checked(dlg, kDuplex);
                  for (const Step& step : steps) {
                      Act(KwPlat::Check(GetDlgItem(dlg, step.box), step.tick));
                      stored.push_back(Setting(step.feature));
                  }
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_FALSE(duplexCheckedAtOpen) << "\"False\" comes first and is the current option";
    ASSERT_EQ(stored.size(), std::size(steps));
    for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], steps[i].stored) << i;
}

// A check box is titled by its own text: the setting's name, not the template's caption, in the
// normal weight.
TEST_F(ChoiceDialogs, CheckBoxesShowTheirSettingsName) {
    std::u16string duplex;
    bool duplexBold = true;
    RunDialog(kChoices, {[&](HWND dlg) {
                  duplex = Text(dlg, kDuplex);
                  // WM_GETFONT returns the handle of the font the control uses. Bold texts use the
                  // one handle that SharedBoldFont returns, so comparing handles is enough.
                  duplexBold = SendMessageW(GetDlgItem(dlg, kDuplex), WM_GETFONT, 0, 0) ==
                               reinterpret_cast<LRESULT>(Kwpf::CCtrlBase::SharedBoldFont());
                  KwPlat::PressCancel(dlg);
              }});
    // The ampersand marks the access key and belongs to the window's text. The tree shows the same
    // name without it.
    EXPECT_EQ(duplex, u"Print on &both sides");
    EXPECT_FALSE(duplexBold);
}

// A static text whose layout item also names a title window still writes the setting's name
// into its own window: a dialog on the choice samples' template with that one text.
class ChoiceDialogsTitled : public ChoiceDialogs {
protected:
    ChoiceDialogsTitled() {
        // Set in the constructor, which runs before the fixture's SetUp. The last number of a
        // reference is a control id here: the text sits on 3730, which is kPlainText, and names
        // 3732, kTitleText, as its title.
        descriptionOverlay_ = "*Dialog: DLG_D990_TitledText\n{\n    *Resource: RESDLL.LayoutRes.36103\n"
                              "    *StaticText: TXT_D990_Plain\n    {\n        *Feature: CtlPaperKind\n"
                              "        *Resource: RESDLL.LayoutRes.3730\n        *Title: RESDLL.LayoutRes.3732\n"
                              "    }\n}\n";
    }
};

TEST_F(ChoiceDialogsTitled, AStaticTextIsItsOwnTitle) {
    std::u16string plain, title;
    RunDialog("DLG_D990_TitledText", {[&](HWND dlg) {
                  plain = Text(dlg, kPlainText);
                  title = Text(dlg, kTitleText);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(plain, u"&Paper Kind");
    EXPECT_NE(title, u"&Paper Kind") << "the window the item names as its title keeps its own text";
}

// The texts are written by the dialog when it opens, while the description also follows the radio
// buttons. It is therefore read once at the start and again after each choice.
TEST_F(ChoiceDialogs, StaticTextKindsAndDescriptions) {
    std::u16string plain, group, title, plainDescription, thick, glossy, label;
    bool titleBold = false, plainBold = true;
    RunDialog(kChoices, {[&](HWND dlg) {
                  plain = Text(dlg, kPlainText);
                  group = Text(dlg, kGroupText);
                  title = Text(dlg, kTitleText);
                  titleBold = SendMessageW(GetDlgItem(dlg, kTitleText), WM_GETFONT, 0, 0) ==
                              reinterpret_cast<LRESULT>(Kwpf::CCtrlBase::SharedBoldFont());
                  plainBold = SendMessageW(GetDlgItem(dlg, kPlainText), WM_GETFONT, 0, 0) ==
                              reinterpret_cast<LRESULT>(Kwpf::CCtrlBase::SharedBoldFont());
                  plainDescription = Text(dlg, kDescription);
                  Act(KwPlat::Check(GetDlgItem(dlg, kThick), true));
                  thick = Text(dlg, kDescription);
                  Act(KwPlat::Check(GetDlgItem(dlg, kGlossy), true));
                  glossy = Text(dlg, kDescription);
                  // The label button is hidden until this box is ticked, so the tick has to come
                  // before the button can be chosen.
                  Act(KwPlat::Check(GetDlgItem(dlg, kShowLabel), true));
                  Act(KwPlat::Check(GetDlgItem(dlg, kLabel), true));
                  label = Text(dlg, kDescription);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(plain, u"&Paper Kind") << "the name without suffix";
    EXPECT_EQ(group, u"&Finish");
    EXPECT_EQ(title, u"Paper &Source:") << "a title carries suffix 3";
    EXPECT_TRUE(titleBold);
    EXPECT_FALSE(plainBold);
    // In UTF-8 the dash takes three bytes and the raised two takes two. Read in a one-byte code
    // page they would turn into that many separate characters and the comparison would fail.
    EXPECT_EQ(plainDescription, u"Papier ordinaire \u2013 80 g/m\u00b2") << "the description in UTF-8";
    EXPECT_EQ(thick, u"Papier \u00e9pais \u2013 160 g/m\u00b2");
    EXPECT_EQ(glossy, thick);
    EXPECT_EQ(label, u"") << "an option without a description empties the text";
}

TEST_F(ChoiceDialogs, ListLinesMarksAndChoices) {
    // The disc of the model's mark icon (28709) and the body of the system's warning sign.
    constexpr uint32_t kMarkColour = 0x1E8C3A, kWarningColour = 0xF2C200;
    std::vector<std::u16string> lines, finishes;
    // The starting values are the opposite of what is expected, so the checks fail if the callback
    // does not get this far.
    bool markedLineHasMark = false, refusedLineHasSign = false, plainLineHasMark = true;
    uint32_t selectedFill = 0;
    std::string picked, finish;
    RunDialog(kChoices, {[&](HWND dlg) {
                  HWND trays = GetDlgItem(dlg, kTrays);
                  const LRESULT count = SendMessageW(trays, LB_GETCOUNT, 0, 0);
                  for (LRESULT i = 0; i < count; ++i) {
                      // LB_GETTEXT is not told how large the buffer is, so a line may have at most
                      // 63 characters besides the terminating null.
                      WCHAR text[64] = {};
                      SendMessageW(trays, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                      lines.push_back(text);
                  }
                  HWND plainList = GetDlgItem(dlg, kFinishes);
                  for (LRESULT i = 0; i < SendMessageW(plainList, LB_GETCOUNT, 0, 0); ++i) {
                      WCHAR text[64] = {};
                      SendMessageW(plainList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                      finishes.push_back(text);
                  }
                  const int h = static_cast<int>(SendMessageW(trays, LB_GETITEMHEIGHT, 0, 0));
                  // Line 1 is the marked Tray 2 (the green mark), line 2 the refused Tray 3 (the
                  // yellow warning sign), line 3 the manual feed without a mark.
                  markedLineHasMark = HasColour(dlg, kTrays, RECT{1, h, 18, 2 * h}, kMarkColour);
                  refusedLineHasSign = HasColour(dlg, kTrays, RECT{1, 2 * h, 18, 3 * h}, kWarningColour);
                  // (The 16-pixel sign of the line above may reach a little into this one.)
                  plainLineHasMark = HasColour(dlg, kTrays, RECT{1, 3 * h + 4, 18, 4 * h}, kMarkColour) ||
                                     HasColour(dlg, kTrays, RECT{1, 3 * h + 4, 18, 4 * h}, kWarningColour);
                  selectedFill = PixelAt(dlg, kTrays, 60, h / 2);
                  Act(KwPlat::Pick(trays, 3));
                  picked = Setting("CtlTray");
                  Act(KwPlat::Pick(plainList, 2));
                  finish = Setting("CtlFinish");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(lines, std::vector<std::u16string>({u"Auto", u"Tray 2", u"Tray 3", u"&Manual Feed"}))
        << "the hidden Tray 1 has no line";
    EXPECT_EQ(finishes, std::vector<std::u16string>({u"Matte", u"Satin", u"Gloss"}))
        << "a plain list shows no access-key marks";
    EXPECT_TRUE(markedLineHasMark);
    EXPECT_TRUE(refusedLineHasSign);
    EXPECT_FALSE(plainLineHasMark);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);  // 0x00BBGGRR; the picture holds 0x00RRGGBB
    // The colour is turned round by hand. A highlight of RGB(0x00, 0x78, 0xD7) is 0x00D77800 as a
    // COLORREF and must be found in the picture as 0x000078D7.
    EXPECT_EQ(selectedFill, (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight))
        << "the selected line is filled";
    EXPECT_EQ(picked, "Manual") << "line 3 stands for the fifth option";
    EXPECT_EQ(finish, "Gloss");
}

TEST_F(ChoiceDialogs, TreeInLayoutOrderWithoutUnsupportedNodes) {
    std::vector<std::u16string> items;
    std::u16string tip;
    RunDialog(kChoices, {[&](HWND dlg) {
                  HWND tree = GetDlgItem(dlg, kTree);
                  // cchTextMax tells the tree how much room the buffer has, 64 characters with the
                  // terminating null. The mask names what the call is to use and fill.
                  auto text = [&](HTREEITEM item) {
                      WCHAR buffer[64] = {};
                      TVITEMW tv{};
                      tv.mask = TVIF_TEXT | TVIF_HANDLE;
                      tv.hItem = item;
                      tv.pszText = buffer;
                      tv.cchTextMax = 64;
                      SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
                      return std::u16string(buffer);
                  };
                  // A std::function, because the lambda calls itself and needs a complete type to
                  // do so. It follows the siblings of one level and goes into each item's children
                  // before the next sibling, so a parent comes right before its subtree, and every
                  // level adds two blanks.
                  std::function<void(HTREEITEM, const std::u16string&)> walk = [&](HTREEITEM first,
                                                                                   const std::u16string& indent) {
                      for (HTREEITEM item = first; item;
                           item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                           reinterpret_cast<LPARAM>(item)))) {
                          items.push_back(indent + text(item));
                          walk(reinterpret_cast<HTREEITEM>(
                                   SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                               indent + u"  ");
                      }
                  };
                  walk(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), u"");
                  KwPlat::Hover(tree, tip);
                  KwPlat::PressCancel(dlg);
              }});
    // The indent carries the structure: "Finish" and "Print on both sides" must be children of
    // "Output", not merely follow it.
    EXPECT_EQ(items, std::vector<std::u16string>({u"Paper Kind", u"Output", u"  Finish", u"  Print on both sides"}))
        << "sub-nodes are skipped; a node of a missing setting goes with its subtree; an empty node is left out";
    EXPECT_EQ(tip, u"Settings Summary") << "the tree answers with its own title";
}

TEST_F(ChoiceDialogs, ClickIconFramesAndSteps) {
    struct Seen {
        uint32_t frame;
        uint32_t iconAt9;  // the icon's first pixel row moves by one while pressed
        std::string mode;
    };
    std::vector<Seen> seen;
    std::u16string tip;
    RunDialog(kChoices, {[&](HWND dlg) {
                  HWND icon = GetDlgItem(dlg, kClickIcon);
                  // Of the two points read, the first tells which frame is drawn and the second
                  // whether the icon has shifted. The setting is read at the same moment, and each
                  // call adds one entry, so the order of the calls fixes the indices used below.
                  auto look = [&] {
                      seen.push_back({PixelAt(dlg, kClickIcon, 20, 4), PixelAt(dlg, kClickIcon, 24, 9),
                                      Setting("CtlColorMode")});
                  };
                  look();                                     // 0: normal
                  Act(KwPlat::MoveMouse(icon, 10, 10));       // 1: hover
                  look();
                  Act(KwPlat::PressMouse(icon, 10, 10));      // 2: pressed
                  look();
                  Act(KwPlat::ReleaseMouse(icon, 10, 10));    // 3: a click: Mono is dimmed, Gray follows
                  look();
                  Act(KwPlat::PressMouse(icon, 10, 10));
                  Act(KwPlat::ReleaseMouse(icon, 10, 10));    // 4: from the last option back to the first
                  look();
                  // This press is not followed by a release on the icon: the mouse moves away with
                  // the button held, which is how a user takes a click back.
                  Act(KwPlat::PressMouse(icon, 10, 10));
                  Act(KwPlat::MoveMouse(icon, 100, 100));     // 5: pressed, then the mouse leaves
                  look();
                  Act(KwPlat::ReleaseMouse(icon, 100, 100));  // 6: released outside: no click
                  look();
                  KwPlat::Hover(icon, tip);
                  KwPlat::PressCancel(dlg);
              }});
    const uint32_t normal = 0xF0F0F0, hover = 0xE5F1FB, pressed = 0xC8C8C8;
    // The checks below use fixed positions up to 6, so the count has to be right before any of
    // them is read.
    ASSERT_EQ(seen.size(), 7u);
    // Position i is the look numbered i above. The frames of looks 4 and 6 are not compared; those
    // two count only for the setting.
    EXPECT_EQ(seen[0].frame, normal);
    EXPECT_EQ(seen[1].frame, hover);
    EXPECT_EQ(seen[2].frame, pressed);
    EXPECT_NE(seen[2].iconAt9, seen[1].iconAt9) << "the icon moves by one pixel while pressed";
    EXPECT_EQ(seen[3].frame, pressed) << "released after a click keeps the pressed frame";
    EXPECT_EQ(seen[5].frame, normal) << "leaving restores the normal frame";
    // Pressing alone changes nothing (2). A release on the icon steps from Color past the dimmed
    // Mono to Gray (3), and the next one wraps round to Color (4). The release outside leaves
    // Color in place (6).
    const std::vector<std::string> modes = {"Color", "Color", "Color", "Gray", "Color", "Color", "Color"};
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].mode, modes[i]) << i;
    EXPECT_EQ(tip, u"Colour Mode:Colour") << "the title without marks, then the current option";
}

TEST_F(ChoiceDialogs, DoubleClickStepsTwice) {
    std::string mode;
    RunDialog(kChoices, {[&](HWND dlg) {
                  HWND icon = GetDlgItem(dlg, kClickIcon);
                  Act(KwPlat::MoveMouse(icon, 10, 10));
                  // The messages come in the order Windows gives for a double click: down, up,
                  // double-click, up. The second press arrives as WM_LBUTTONDBLCLK in place of
                  // WM_LBUTTONDOWN, so a control that stepped only on the usual pair would stop at
                  // Gray.
                  SendMessageW(icon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
                  SendMessageW(icon, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
                  // Lets the first step finish, with whatever it posted, before the second click
                  // begins.
                  KwPlat::DrainMessages();
                  SendMessageW(icon, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
                  SendMessageW(icon, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
                  KwPlat::DrainMessages();
                  mode = Setting("CtlColorMode");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(mode, "Color") << "Color to Gray, then Gray back to Color";
}

TEST_F(ChoiceDialogs, SliderPagesAndTimePicker) {
    std::string atEnd, atStart, timeStored;
    std::u16string timeShown;
    RunDialog(kChoices, {[&](HWND dlg) {
                  HWND zoom = GetDlgItem(dlg, kZoom);
                  // Both starting values lie less than a page from their end: 395 + 10 would be
                  // 405 and 30 - 10 would be 20, so only a stop at the limits gives 400 and 25.
                  // VK_NEXT is Page Down and raises the value, VK_PRIOR is Page Up and lowers it.
                  Act(KwPlat::Slide(zoom, 395));
                  Act(KwPlat::PressKey(zoom, VK_NEXT));
                  atEnd = Setting("CtlZoom");
                  Act(KwPlat::Slide(zoom, 30));
                  Act(KwPlat::PressKey(zoom, VK_PRIOR));
                  atStart = Setting("CtlZoom");
                  // Read before a time is picked, so this is the stored time as the dialog first
                  // shows it.
                  timeShown = Text(dlg, kTime);
                  Act(KwPlat::PickTime(GetDlgItem(dlg, kTime), 7, 5));
                  timeStored = Setting("CtlStartTime");
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(atEnd, "400") << "a page step of 10 from 395 stops at the maximum";
    EXPECT_EQ(atStart, "25") << "and from 30 at the minimum";
    EXPECT_EQ(timeShown, u" 14 : 30") << "0x0E1E";
    // A time is one number with the hour in the high byte and the minute in the low one. 0x0E1E is
    // 14 and 30; 7:05 becomes 0x0705 and is stored as the decimal text "1797".
    EXPECT_EQ(timeStored, std::to_string(0x0705));
}

TEST_F(ChoiceDialogs, RadioTipsAndHelpTopicsPerButton) {
    std::u16string glossyTip, frameTip;
    bool frameHasTool = false;
    // Each menu uses up one answer, and the two right clicks below open one menu each, hence the
    // same line twice.
    KwPlat::AnswerMenuText(u"&Help");
    KwPlat::AnswerMenuText(u"&Help");
    RunDialog(kChoices, {[&](HWND dlg) {
                  KwPlat::Hover(GetDlgItem(dlg, kGlossy), glossyTip);
                  // The result tells whether the window has a tip at all, apart from the tip's
                  // text. The frame is expected to have one that is empty, which the text alone
                  // could not show.
                  frameHasTool = KwPlat::Hover(GetDlgItem(dlg, kFrame), frameTip);
                  KwPlat::RightClick(GetDlgItem(dlg, kChoicesPlain));
                  KwPlat::RightClick(GetDlgItem(dlg, kThick));
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(glossyTip, u"Glossy") << "no access-key marks, no leading blanks";
    EXPECT_TRUE(frameHasTool);
    EXPECT_EQ(frameTip, u"") << "the group's own window has no option";
    std::vector<std::u16string> topics;
    for (const auto& call : KwPlat::GetHelpCalls()) {
        // Only calls that display a topic are kept, so help calls with other commands do not
        // disturb the comparison.
        if (call.command == HH_DISPLAY_TOPIC) topics.push_back(call.file);
    }
    // The order is that of the clicks. Plain has a topic of its own; Thick has none and is sent to
    // the topic of the group.
    EXPECT_EQ(topics, std::vector<std::u16string>({u"C:\\Drivers\\kwmf4500.chm::D904_Plain",
                                                   u"C:\\Drivers\\kwmf4500.chm::D904_PaperKind"}))
        << "a button's own topic, else the group's";
}

}  // namespace
}  // namespace KwCtlTest

namespace KwCtlTest {
namespace {

TEST_F(ChoiceDialogs, LongTipsAreCutAndButtonsBeyondTheOptionsStayHidden) {
    std::u16string tip, beyondTip;
    bool beyondShown = true, beyondHasTool = false;
    std::string chosen;
    RunDialog("DLG_D906_LongTitles", {[&](HWND dlg) {
                  // The ids are those of the second, third and fourth radio button, here on a
                  // dialog whose setting has only three options. The button 3704 therefore stands
                  // for "Third", and 3705 is left without an option.
                  KwPlat::Hover(GetDlgItem(dlg, 3703), tip);
                  beyondShown = Shown(dlg, 3705);
                  beyondHasTool = KwPlat::Hover(GetDlgItem(dlg, 3705), beyondTip);
                  Act(KwPlat::Check(GetDlgItem(dlg, 3704), true));
                  chosen = Setting("CtlLongTitles");
                  KwPlat::PressCancel(dlg);
              }});
    // Six times the 17 characters of "Long option title" with five blanks between them make 107
    // characters. The cut after 79 falls into the fifth repetition, just after "Long op".
    const std::u16string full = u"Long option title Long option title Long option title Long option title Long "
                                u"option title Long option title";
    EXPECT_EQ(tip, full.substr(0, 79)) << "the tip's own buffer holds 79 characters";
    EXPECT_FALSE(beyondShown) << "a button without an option stands for nothing";
    // Either way of having no tip will do: no tip at the window, or one that answers with an empty
    // text.
    EXPECT_TRUE(beyondTip.empty() || !beyondHasTool);
    EXPECT_EQ(chosen, "Third");
}

}  // namespace
}  // namespace KwCtlTest
