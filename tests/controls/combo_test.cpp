// The combo box sample dialog used through the scripted user: the options a rule hides are
// left out, marked, refused, greyed and asking options carry their marks (checked in the
// pixels of the dropped list), a refused choice is shown back, choosing an option with a dialog
// opens it again, the widened list and its tooltip, the iconic entries.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "controlfixture.h"

namespace KwCtlTest {
namespace {

// Control ids inside the dialog named by kCombos, resolved with GetDlgItem. The first three are
// combo boxes, and kMore is the button that opens the details dialog.
constexpr int kStock = 3651, kFinish = 3653, kShape = 3655, kMore = 3656;
const std::string kCombos = "DLG_D908_Combos";

// Gives an empty string when nothing is selected, since CB_GETCURSEL then returns a negative
// value. CB_GETLBTEXT is not told the buffer's size, so an entry's text must fit into 127
// characters plus the terminator.
std::u16string Selected(HWND combo) {
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index < 0) return u"";
    WCHAR text[128] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// The entries of the dropped list: one band of rows each.
struct ListPicture {
    KwPlat::WindowPicture picture;
    int itemHeight = 0;

    // Pixels are stored row by row. Nothing is range checked here: callers must keep x and y
    // inside the picture, and Each limits only the right edge.
    uint32_t At(int x, int y) const { return picture.pixels[static_cast<size_t>(y) * picture.width + x]; }
    // Calls f with every pixel of the entry's band between the columns.
    template <typename F>
    void Each(int entry, int left, int right, F f) const {
        // The list's border takes row 0, hence the 1. With an item height of 26, entry 0 covers
        // rows 1 to 26 and entry 1 rows 27 to 52. An entry beyond the list would read past the
        // pixels.
        for (int y = 1 + entry * itemHeight; y < 1 + (entry + 1) * itemHeight; ++y) {
            for (int x = left; x < right && x < picture.width; ++x) f(At(x, y));
        }
    }
    // Pixels of exactly this colour.
    int Count(int entry, int left, int right, uint32_t colour) const {
        // Only exact matches count, so pixels blended with the background at a smoothed edge are
        // left out. The tests therefore compare with low thresholds or with zero.
        int n = 0;
        Each(entry, left, right, [&](uint32_t p) { n += p == colour ? 1 : 0; });
        return n;
    }
    // The darkest channel value.
    int Darkest(int entry, int left, int right) const {
        // Takes the minimum over the three channels separately, so a strong colour counts as dark
        // too: the highlight 0x0078D7 yields 0 because its red is 0. An empty range yields 255.
        int darkest = 255;
        Each(entry, left, right, [&](uint32_t p) {
            for (int shift = 0; shift <= 16; shift += 8) darkest = std::min(darkest, static_cast<int>((p >> shift) & 0xFF));
        });
        return darkest;
    }
};

ListPicture DropAndRender(HWND combo) {
    ListPicture list;
    // Dropping the list is what makes the control give it its width.
    KwPlat::CancelPick(combo);
    // Index 0 asks for the height of a list entry; -1 would ask for the closed field instead.
    // Every band calculation in ListPicture depends on this value.
    list.itemHeight = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    KwPlat::RenderDroppedList(combo, list.picture);
    return list;
}

// Colours of the marks and of the system's list.
constexpr uint32_t kInformation = 0x1C5FB8, kWarning = 0xF2C200, kMarked = 0x1E8C3A, kHighlight = 0x0078D7,
                   kButtonFace = 0xF0F0F0, kPageOutline = 0x303030;

// Each test passes steps to RunDialog, which returns only once the dialog has closed. The steps
// therefore store what they see in locals captured by reference, and the expectations run
// afterwards on those copies, when the windows no longer exist.
class ComboDialog : public ControlFixture {
protected:
    // Writes straight into the data manager that RunDialog hands to the dialog, so it has to be
    // called before the dialog is opened.
    void SetSetting(const std::string& feature, const std::string& value) { data_.SetOptionString(feature, value); }
};

TEST_F(ComboDialog, HiddenOptionsAreLeftOutAndEachStateHasItsMark) {
    std::vector<std::u16string> before, after;
    std::u16string selectedAfter;
    ListPicture list;
    // The choice of stock and the look at the finishes are separate steps, because a step runs
    // only when the dialog waits for the user again. By the second one the dialog has reacted to
    // Heavy.
    RunDialog(kCombos, {[&](HWND dlg) {
                  before = ComboEntries(GetDlgItem(dlg, kFinish));
                  KwPlat::PickText(GetDlgItem(dlg, kStock), u"Heavy");
              },
              [&](HWND dlg) {
                  HWND finish = GetDlgItem(dlg, kFinish);
                  after = ComboEntries(finish);
                  selectedAfter = Selected(finish);
                  list = DropAndRender(finish);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(before.size(), 6u);
    const std::vector<std::u16string> expected = {u"Plain", u"Satin", u"Glossy", u"Textured",
                                                  u"Archival cotton rag with deckled edges"};
    EXPECT_EQ(after, expected) << "the hidden metallic finish is not listed";
    EXPECT_EQ(selectedAfter, u"Plain");
    // Must stop the test: with a height of 0 every band would be empty, and the checks that expect
    // a count of 0 would pass without looking at anything.
    ASSERT_GT(list.itemHeight, 0);
    // Five entries plus one border row above and one below, so a height of 16 would give 82. This
    // also guarantees that the bands of entries 0 to 4 lie inside the picture.
    ASSERT_EQ(list.picture.height, 5 * list.itemHeight + 2);
    // Right limits are exclusive, so the mark column is x 1 to 20 and the text is looked for from
    // x 21.
    const int markRight = 1 + 20;  // the mark column: small icon width + 4
    struct Row {
        int entry;
        const char* what;
        uint32_t mark;  // 0: none
    };
    const Row rows[] = {{0, "plain", 0}, {1, "marked", kMarked}, {2, "not allowed", kWarning},
                        {3, "greyed", 0}, {4, "asks first", kInformation}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // All three mark colours are counted for each entry, so a wrong or an additional mark
        // fails as well as a missing one. A row with mark 0 matches none of them and must show no
        // mark at all.
        for (uint32_t mark : {kMarked, kWarning, kInformation}) {
            const int n = list.Count(row.entry, 1, markRight, mark);
            if (mark == row.mark) {
                EXPECT_GT(n, 10) << "the entry's mark is drawn in the mark column";
            } else {
                EXPECT_EQ(n, 0);
            }
        }
        // The text column starts after the mark column whether or not there is a mark.
        EXPECT_EQ(list.Count(row.entry, markRight, list.picture.width - 1, kMarked), 0);
    }
    EXPECT_GT(list.Count(0, 1, list.picture.width - 1, kHighlight), 100) << "the current entry is selected";
    // The greyed entry's text is in the grey text colour; the others are black.
    EXPECT_GE(list.Darkest(3, markRight, list.picture.width - 1), 100);
    // Works as a pair with the check before it: at least 100 rules out black text, and below 200
    // rules out a band that holds nothing but a light background.
    EXPECT_LT(list.Darkest(3, markRight, list.picture.width - 1), 200) << "its text is drawn";
    // Starting right of the mark column matters here. This entry's mark 0x1E8C3A has a red channel
    // of 30, which would satisfy the limit of 60 even if the text were missing.
    EXPECT_LT(list.Darkest(1, markRight, list.picture.width - 1), 60);
}

TEST_F(ComboDialog, AGreyedCurrentEntryIsSelectedOnButtonFace) {
    ListPicture list;
    std::u16string selected;
    // Textured is made current first and Heavy chosen second, so the entry that is greyed under
    // Heavy is already the selected one when the list is drawn.
    RunDialog(kCombos, {[&](HWND dlg) { KwPlat::PickText(GetDlgItem(dlg, kFinish), u"Textured"); },
                        [&](HWND dlg) { KwPlat::PickText(GetDlgItem(dlg, kStock), u"Heavy"); },
                        [&](HWND dlg) {
                            selected = Selected(GetDlgItem(dlg, kFinish));
                            list = DropAndRender(GetDlgItem(dlg, kFinish));
                            KwPlat::PressCancel(dlg);
                        }});
    // Entry 3 is the current one only if the selection survived the change of stock; otherwise the
    // colour checks below would describe an ordinary entry.
    ASSERT_EQ(selected, u"Textured");
    ASSERT_GT(list.itemHeight, 0);
    EXPECT_GT(list.Count(3, 1, list.picture.width - 1, kButtonFace), 100);
    EXPECT_EQ(list.Count(3, 1, list.picture.width - 1, kHighlight), 0);
    // 21 is the first column after the mark column. A highlight pixel would fail this too, as its
    // darkest channel is 0.
    EXPECT_GE(list.Darkest(3, 21, list.picture.width - 1), 100) << "grey text";
}

TEST_F(ComboDialog, ARefusedChoiceIsShownBack) {
    std::u16string shown;
    // Starts at -1 so that a step that never ran cannot be mistaken for a count.
    int refreshes = -1;
    // The answer has to be ready before the dialog runs, because the message box appears in the
    // middle of the pick.
    KwPlat::AnswerMessageBox(IDOK);
    RunDialog(kCombos, {[&](HWND dlg) { KwPlat::PickText(GetDlgItem(dlg, kStock), u"Heavy"); },
                        [&](HWND dlg) {
                            // Taken after Heavy has been handled, so only refreshes caused by the
                            // refused choice are counted.
                            const int start = data_.refreshes;
                            KwPlat::PickText(GetDlgItem(dlg, kFinish), u"Glossy");
                            KwPlat::DrainMessages();
                            refreshes = data_.refreshes - start;
                            shown = Selected(GetDlgItem(dlg, kFinish));
                            KwPlat::PressOk(dlg);
                        }});
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 1u) << "the rule's message";
    // The dialog was closed with OK, so this shows that the refused Glossy did not reach the
    // settings even then.
    EXPECT_EQ(Setting("CtlComboFinish"), "Plain");
    EXPECT_EQ(shown, u"Plain") << "the old option is put back into the field";
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ComboDialog, ChoosingAnOptionWithADialogAgainOpensItAgain) {
    std::vector<std::u16string> opened;
    std::vector<int> refreshes;
    // Serves as the step for both openings. It receives whatever window is on top, so if the
    // details dialog did not open, the recorded title would be a different one and the comparison
    // below would fail.
    auto closeSub = [&](HWND sub) {
        WCHAR title[64] = {};
        GetWindowTextW(sub, title, 64);
        opened.push_back(title);
        KwPlat::PressCancel(sub);
    };
    int start = 0;
    RunDialog(kCombos, {[&](HWND dlg) {
                  start = data_.refreshes;
                  KwPlat::PickText(GetDlgItem(dlg, kFinish), u"Satin");
              },
              closeSub,
              [&](HWND dlg) {
                  KwPlat::DrainMessages();
                  refreshes.push_back(data_.refreshes - start);
                  // Moves the baseline so that the second number covers only the repeated choice:
                  // counter values of 10, 12 and 14 would give 2 and 2.
                  start = data_.refreshes;
                  KwPlat::PickText(GetDlgItem(dlg, kFinish), u"Satin");
              },
              closeSub,
              [&](HWND dlg) {
                  KwPlat::DrainMessages();
                  refreshes.push_back(data_.refreshes - start);
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_EQ(opened, (std::vector<std::u16string>{u"Control Details", u"Control Details"}));
    // One refresh for the choice and one of the details dialog's own, the same option again too.
    EXPECT_EQ(refreshes, (std::vector<int>{2, 2}));
    EXPECT_EQ(Setting("CtlComboFinish"), "Satin");
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty()) << "choosing the current option makes no check";
}

// The width the dialog's font gives the text, as the control measures it.
int TextWidth(HWND dialog, const std::u16string& text) {
    HDC dc = GetDC(dialog);
    // A fresh device context carries the system's default font, so the dialog's own font must be
    // selected or the measured width would not match the control's.
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    RECT rect{};
    DrawTextW(dc, text.c_str(), -1, &rect, DT_CALCRECT);
    // The earlier font goes back before the context is released, so the dialog's font does not
    // stay selected in it.
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    return rect.right - rect.left;
}

TEST_F(ComboDialog, TheListWidensToATextTooWideAndTheTooltipShowsTheWholeOption) {
    struct Case {
        const char* extension;
        const char* toolTip;
        bool widened;
        bool hasTip;
        const char16_t* tipBefore;  // Plain current
        const char16_t* tipAfter;   // the archival finish current
        const char16_t* stockTip;
    };
    // The rows show how the two settings combine: with the extension on, the finish list's tip is
    // its current option whatever the tooltip setting says. The tooltip setting alone decides
    // whether a title is shown as a tip.
    const Case cases[] = {
        {"On", "On", true, true, u"Plain", u"Archival cotton rag with deckled edges", u"Paper Stock:"},
        {"On", "Off", true, true, u"Plain", u"Archival cotton rag with deckled edges", u""},
        {"Off", "On", false, true, u"Finish:", u"Finish:", u"Paper Stock:"},
        {"Off", "Off", false, false, u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " " + c.toolTip);
        SetSetting("pfsst_UseComboBoxExtension", c.extension);
        SetSetting("pfsst_UseToolTip", c.toolTip);
        // The same data manager serves all four cases, so the finish is put back to Plain to give
        // each the same starting point.
        SetSetting("CtlComboFinish", "Plain");
        int dropped = 0, own = 0, widest = 0;
        bool hadTip = false;
        std::u16string before, after, stock;
        RunDialog(kCombos, {[&](HWND dlg) {
                      HWND finish = GetDlgItem(dlg, kFinish);
                      // The list must have been dropped once before its width is asked for, since
                      // that is when the control sets it.
                      KwPlat::CancelPick(finish);
                      dropped = static_cast<int>(SendMessageW(finish, CB_GETDROPPEDWIDTH, 0, 0));
                      RECT r{};
                      GetClientRect(finish, &r);
                      // A client rectangle starts at 0, so its right edge is the field's width.
                      own = r.right;
                      widest = TextWidth(dlg, u"Archival cotton rag with deckled edges");
                      hadTip = KwPlat::Hover(finish, before);
                      KwPlat::Hover(GetDlgItem(dlg, kStock), stock);
                      // Picked last, so that the next step hovers over the same list with the long
                      // option current.
                      KwPlat::PickText(finish, u"Archival cotton rag with deckled edges");
                  },
                  [&](HWND dlg) {
                      KwPlat::Hover(GetDlgItem(dlg, kFinish), after);
                      KwPlat::PressCancel(dlg);
                  }});
        if (c.widened) {
            // The additions come to 41, so a text 200 pixels wide would need a list of 241.
            EXPECT_EQ(dropped, widest + 17 + 20 + 4) << "widest text + scroll bar + mark column + 4";
            EXPECT_GT(dropped, own);
        } else {
            EXPECT_EQ(dropped, own) << "the system's width";
        }
        EXPECT_EQ(hadTip, c.hasTip);
        EXPECT_EQ(before, c.tipBefore);
        EXPECT_EQ(after, c.tipAfter);
        EXPECT_EQ(stock, c.stockTip) << "a list whose options fit shows its title";
    }
}

TEST_F(ComboDialog, IconicEntriesShowTheirOptionsIcons) {
    ListPicture list;
    int fieldHeight = 0;
    RunDialog(kCombos, {[&](HWND dlg) {
        HWND shape = GetDlgItem(dlg, kShape);
        // Index -1 addresses the closed field rather than a list entry, so the field and the list
        // are checked separately for the icon's height.
        fieldHeight = static_cast<int>(SendMessageW(shape, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        list = DropAndRender(shape);
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_EQ(list.itemHeight, 26) << "26 pixels at 96 dpi";
    EXPECT_EQ(fieldHeight, 26);
    for (int entry : {0, 1}) {
        SCOPED_TRACE(entry);
        // The icon sits from x 16 of the entry (the list's border adds one), the text from x 47.
        EXPECT_GT(list.Count(entry, 17, 17 + 24, kPageOutline), 20);
        // Together with its neighbours this pins the icon to x 17 to 40: no outline colour may
        // appear in x 1 to 16 before it or in x 41 to 47 after it.
        EXPECT_EQ(list.Count(entry, 1, 17, kPageOutline), 0);
        EXPECT_EQ(list.Count(entry, 17 + 24, 1 + 47, kPageOutline), 0) << "nothing between the icon and the text";
    }
    // Portrait is taller than wide, landscape wider than tall.
    auto extent = [&](int entry, bool horizontal) {
        // The start values lie outside any picture. If no outline pixel is found, both directions
        // yield the same negative number and the strict comparisons below fail instead of passing
        // by chance.
        int low = 1 << 20, high = -1;
        // Walks the band itself because Each passes on only the colour, while the position is
        // needed here.
        for (int y = 1 + entry * list.itemHeight; y < 1 + (entry + 1) * list.itemHeight; ++y) {
            for (int x = 17; x < 41; ++x) {
                if (list.At(x, y) != kPageOutline) continue;
                const int v = horizontal ? x : y;
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        // Distance between the outermost outline pixels, one less than the pixels spanned: 20 to
        // 35 gives 15. That is enough for comparing the two directions.
        return high - low;
    };
    EXPECT_GT(extent(0, false), extent(0, true));
    EXPECT_GT(extent(1, true), extent(1, false));
}

}  // namespace
}  // namespace KwCtlTest

namespace KwCtlTest {
namespace {

// The dialog's button opens the details dialog, whatever the lists show.
TEST_F(ComboDialog, TheDetailsButtonOpensItsDialog) {
    std::u16string opened, label;
    // Three steps are needed: cancelling the details dialog leaves the combo dialog open, and it
    // must be closed as well for RunDialog to return.
    RunDialog(kCombos, {[&](HWND dlg) {
                  label = Text(dlg, kMore);
                  KwPlat::Click(GetDlgItem(dlg, kMore));
              },
              [&](HWND sub) {
                  WCHAR title[64] = {};
                  GetWindowTextW(sub, title, 64);
                  opened = title;
                  KwPlat::PressCancel(sub);
              },
              [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
    EXPECT_EQ(label, u"Details...") << "a button that opens a dialog carries suffix 4";
    EXPECT_EQ(opened, u"Control Details");
}

// The help of the printer's own files: the context menu of a list with a help topic opens the
// sample's help file at that topic.
TEST_F(ComboDialog, HelpOpensThePrintersHelpFileAtTheListsTopic) {
    OEMUIPSPARAM param{};
    param.cbSize = sizeof(param);
    param.hPrinter = printer_;
    // Uses the plain host class instead of the fixture's HostInfo, which overrides the help path
    // with a fixed one. Only this way does the expected path follow from the driver folder.
    Kwpf::CSystemUIInfo host(nullptr, &param, nullptr, 1);
    KwPlat::AnswerMenuText(u"&Help");
    // Queued before Open, which runs the dialog modally and would otherwise wait with nobody to
    // close it. The menu answer is set first for the same reason.
    KwPlat::QueueAction([] {
        HWND dlg = KwPlat::TopWindow();
        KwPlat::RightClick(GetDlgItem(dlg, kFinish));
        KwPlat::PressCancel(dlg);
    });
    // Declared after the host and its parameter block, so the dialog is destroyed before the
    // objects it was created with.
    std::unique_ptr<Kwpf::CDspDlg> dialog(Kwpf::CDspCreator::CreateDlg(&host, &data_, 1, kCombos));
    ASSERT_NE(dialog, nullptr);
    dialog->Open();
    KwPlat::ClearActions();
    std::vector<std::u16string> topics;
    for (const auto& call : KwPlat::GetHelpCalls()) {
        // Other help commands are ignored; only requests to show a topic are compared, and exactly
        // one is expected, in the form file::topic.
        if (call.command == HH_DISPLAY_TOPIC) topics.push_back(call.file);
    }
    EXPECT_EQ(topics, std::vector<std::u16string>({KwPlat::GetDriverFolder() + u"kwmf4500.chm::D908_Finish"}));
}

}  // namespace
}  // namespace KwCtlTest
