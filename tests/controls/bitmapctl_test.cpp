// The picture sample dialogs used through the scripted user and checked by their pixels: the
// option's bitmap with magenta showing the dialog, scaling to the screen's resolution, the
// composite of hidden options at their offsets, the clickable kinds, and the page-layout preview
// whose pictures carry their resource id in their bottom rows.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>

#include <cstdlib>
#include <map>

#include "controlfixture.h"
#include "controls/msginfo.h"

namespace KwCtlTest {
namespace {

// Each test hands one of these names to RunDialog with a list of callbacks, one for each dialog
// the scripted user meets in turn. A callback works on the live window and copies what it sees
// into locals of the test; most expectations follow once the dialog has closed.
const std::string kPictures = "DLG_D903_Pictures";
const std::string kPosterBooklet = "DLG_D016_PosterBooklet";
const std::string kLayersDialog = "DLG_D904_Layers";
// Control ids that GetDlgItem looks up, so they must match the ids in the dialogs' templates. As
// the tests below use them, kStep moves its setting on with a click, kOpen opens another dialog
// and kPlain ignores the mouse.
constexpr int kPicture = 3650, kLayers = 3651, kStep = 3652, kOpen = 3653, kPlain = 3654;
constexpr int kPreview = 3660, kLayoutButton = 3661;

// These are COLORREFs, 0x00BBGGRR, so kBlue is 0x00C85000. Screen::At brings the rendered pixels
// into the same order before they are compared.
constexpr COLORREF kBlue = RGB(0x00, 0x50, 0xC8), kGreen = RGB(0x20, 0xA0, 0x40), kRed = RGB(0xD0, 0x20, 0x20);
constexpr COLORREF kOrange = RGB(0xF0, 0xA0, 0x00), kGrey = RGB(0x80, 0x80, 0x80), kBlack = RGB(0, 0, 0);
constexpr COLORREF kLightGrey = RGB(0xC0, 0xC0, 0xC0), kWhite = RGB(0xFF, 0xFF, 0xFF);

// The dialog as a person sees it, read at points of one of its controls.
class Screen {
public:
    // The dialog is rendered once, here, and the picture does not follow later changes: a later
    // state needs a new Screen. A failed rendering is only recorded in ok_ and does not stop the
    // test by itself.
    explicit Screen(HWND dialog) : dialog_(dialog) { ok_ = KwPlat::RenderWindow(dialog, picture_); }
    bool Ok() const { return ok_; }
    // The colour at (x, y) of the control's window; CLR_INVALID outside the picture.
    COLORREF At(int id, int x, int y) const {
        // Both rectangles are in screen coordinates, so their difference is the control's place in
        // a picture measured from the dialog window's corner. With the dialog at (100, 50) and the
        // control at (130, 90), the control's point (10, 10) is pixel (40, 50).
        RECT dlg{}, item{};
        GetWindowRect(dialog_, &dlg);
        GetWindowRect(GetDlgItem(dialog_, id), &item);
        const int px = item.left - dlg.left + x, py = item.top - dlg.top + y;
        // This comes before the index is formed, because a px outside the row would land in a
        // neighbouring row or outside the pixels. CLR_INVALID has its top byte set, which RGB
        // never gives, so it cannot pass for one of the named colours.
        if (px < 0 || py < 0 || px >= picture_.width || py >= picture_.height) return CLR_INVALID;
        // The pixels lie row by row, width entries to a row. Both factors are widened first so
        // that the product is formed in size_t and not in int.
        const uint32_t v = picture_.pixels[static_cast<size_t>(py) * static_cast<size_t>(picture_.width) +
                                           static_cast<size_t>(px)];
        // The picture holds red in bits 16 to 23 and blue in bits 0 to 7, the reverse of a
        // COLORREF: 0x0050C8 becomes RGB(0x00, 0x50, 0xC8), which is kBlue. Whatever stands above
        // bit 23 is dropped.
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // The dialog's own background, read beside the OK button.
    COLORREF Background() const { return At(IDOK, -3, 2); }
    // The reference points into this object, so a caller with a temporary Screen has to copy the
    // picture in the same statement, as the assignments to a test's own WindowPicture do.
    const KwPlat::WindowPicture& Picture() const { return picture_; }

private:
    // Borrowed, not owned. At asks the live window for its rectangles at each call, so the dialog
    // must still exist and keep its layout for as long as points are read.
    HWND dialog_;
    KwPlat::WindowPicture picture_;
    bool ok_ = false;
};

// This is the control's window, not the bitmap inside it. The window may be larger than the
// picture, which is why the tests compare with "at least".
SIZE WindowSize(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

class Pictures : public ControlFixture {
protected:
    void TearDown() override {
        // A resolution set for the screen outlasts the dialog it was set for. Without this reset,
        // a test that ends early at a failed assertion would hand its resolution on to the next
        // one.
        KwPlat::ResetDefaultDeviceCaps();
        ControlFixture::TearDown();
    }
    // Sets settings as another part of the sheet would and lets the dialog refresh.
    void Apply(HWND dialog, const std::map<std::string, std::string>& settings) {
        // The map yields its entries sorted by name, not in the order they were written. Settings
        // that must come one after the other need separate calls, as Preview::Check makes.
        for (const auto& [name, value] : settings) {
            // A refused option leaves Apply at once and so skips the refresh, but the caller
            // carries on, because ASSERT_EQ returns only from the function it stands in.
            ASSERT_EQ(data_.SetOptionString(name, value), S_OK) << name << "=" << value;
        }
        // Sent and not posted, so the dialog has handled the refresh when Apply returns and a
        // Screen made next can show the new settings. One message serves the whole map.
        SendMessageW(dialog, Kwpf::WM_DSP_REFRESH, 0, 0);
    }
};

// All rows run through one open dialog, so each picture after the first replaces another. Remains
// of the previous bitmap would show up as a wrong colour at one of the two points.
TEST_F(Pictures, AnOptionsBitmapWithMagentaShowingTheDialog) {
    struct Row {
        const char* option;
        COLORREF left;   // at (10, 10)
        COLORREF right;  // at (75, 25): magenta in the card, outside smaller pictures
        bool rightIsBackground;
    };
    const Row rows[] = {
        {"Card", kBlue, 0, true},
        {"Green", kGreen, kGreen, false},
        {"ByMacro", kRed, 0, true},    // 40 x 30, named by a macro
        {"NoPicture", 0, 0, true},     // no "*Bitmap:": the dialog shows through
        {"Missing", 0, 0, true},       // a bitmap no library holds
    };
    std::vector<std::pair<COLORREF, COLORREF>> seen;
    COLORREF background = 0;
    SIZE cardSize{};
    RunDialog(kPictures, {[&](HWND dlg) {
                  for (const Row& row : rows) {
                      Apply(dlg, {{"CtlPicture", row.option}});
                      Screen screen(dlg);
                      ASSERT_TRUE(screen.Ok());
                      background = screen.Background();
                      seen.emplace_back(screen.At(kPicture, 10, 10), screen.At(kPicture, 75, 25));
                      // Measured after the rendering, because painting is what grows the window to
                      // its picture.
                      if (std::string(row.option) == "Card") cardSize = WindowSize(dlg, kPicture);
                  }
                  KwPlat::PressCancel(dlg);
              }});
    // An assertion inside the callback leaves only the callback. A list cut short that way is
    // caught here; the loop below would simply compare fewer rows.
    ASSERT_EQ(seen.size(), std::size(rows));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(rows[i].option);
        // A left colour of 0 stands for the dialog's background, which is not known until the
        // dialog has run. Black is 0 as a COLORREF too, so no row can expect a black picture this
        // way.
        EXPECT_EQ(seen[i].first, rows[i].left ? rows[i].left : background);
        EXPECT_EQ(seen[i].second, rows[i].rightIsBackground ? background : rows[i].right);
    }
    EXPECT_GE(cardSize.cx, 100) << "the window grows to the picture";
    EXPECT_GE(cardSize.cy, 50);
}

TEST_F(Pictures, ScaledToTheScreensResolution) {
    struct Row {
        int dpi;
        int width, height;  // the picture drawn
    };
    // The sizes are 100 x 50 times dpi / 96. At 120 dpi the height comes to 62.5 and the row
    // expects 63, so a half is rounded up.
    for (const Row& row : {Row{96, 100, 50}, Row{144, 150, 75}, Row{120, 125, 63}}) {
        SCOPED_TRACE(row.dpi);
        // Set before RunDialog, so that the dialog is created and painted at this resolution. Both
        // axes are set because width and height are both checked.
        KwPlat::SetDefaultDeviceCaps(LOGPIXELSX, row.dpi);
        KwPlat::SetDefaultDeviceCaps(LOGPIXELSY, row.dpi);
        SIZE size{};
        COLORREF insideBlue = 0, pastBlue = 0, background = 0, belowCard = 0;
        RunDialog(kPictures, {[&](HWND dlg) {
                      // The first paint grows the window to the picture; the next shows it whole.
                      Screen(dlg).Ok();
                      Screen screen(dlg);
                      background = screen.Background();
                      size = WindowSize(dlg, kPicture);
                      // The blue half is 50 of the 100 columns.
                      insideBlue = screen.At(kPicture, row.width / 2 - 3, row.height - 3);
                      // Three pixels to each side of the colour edge keep rounding out of the
                      // test. At 144 dpi the edge is at 75, so x = 72 must be blue and x = 78 must
                      // show the dialog.
                      pastBlue = screen.At(kPicture, row.width / 2 + 3, row.height / 2);
                      // The column x = 3 lies in the blue half, so a picture drawn too tall would
                      // show blue in this row, which is y = 76 at 144 dpi.
                      belowCard = screen.At(kPicture, 3, row.height + 1);
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_GE(size.cx, row.width);
        EXPECT_GE(size.cy, row.height);
        // At 144 dpi this point is (72, 72). An unscaled picture has 50 blue columns and 50 rows,
        // so blue here shows that it was stretched both ways.
        EXPECT_EQ(insideBlue, kBlue);
        EXPECT_EQ(pastBlue, background);
        EXPECT_NE(belowCard, kBlue) << "the picture ends at its scaled height";
        KwPlat::ResetDefaultDeviceCaps();
    }
}

TEST_F(Pictures, ACompositeDrawsEachHiddenOptionAtItsOffsetUnscaled) {
    struct Point {
        int x, y;
    };
    // Layer A (orange, 0,0), layer B (blue, 10,20), both 20 x 20 with a magenta 5 x 5 corner;
    // layer C (30,0) is not hidden and never drawn.
    const Point points[] = {{15, 5}, {2, 2}, {15, 25}, {12, 22}, {35, 5}, {25, 35}};
    std::vector<COLORREF> both, onlyA, scaled;
    COLORREF background = 0;
    // Appends the colours in the order of points, and overwrites the shared background with that
    // of the dialog just read.
    auto read = [&](HWND dlg, std::vector<COLORREF>& out) {
        Screen screen(dlg);
        background = screen.Background();
        for (const Point& p : points) out.push_back(screen.At(kLayers, p.x, p.y));
    };
    RunDialog(kLayersDialog, {[&](HWND dlg) {
                  read(dlg, both);
                  Apply(dlg, {{"CtlLayerSwitch", "OnlyA"}});
                  read(dlg, onlyA);
                  KwPlat::PressCancel(dlg);
              }});
    // Copied because the second dialog below writes background again, and the comparisons of the
    // first dialog must keep to their own.
    const COLORREF bg = background;
    // In the order of points: (15,5) is inside A and (2,2) in its magenta corner. B covers (10,20)
    // to (29,39), so (15,25) is its local (5,5), just past the corner, while (12,22) is in the
    // corner. (35,5) is where C would be, and (25,35) is in B again.
    EXPECT_EQ(both, (std::vector<COLORREF>{kOrange, bg, kBlue, bg, bg, kBlue}));
    // Both points of B now show the dialog, so the refresh must also clear what the earlier
    // composite had painted there.
    EXPECT_EQ(onlyA, (std::vector<COLORREF>{kOrange, bg, bg, bg, bg, bg}));
    // Offsets are bitmap pixels: on a 144-dpi screen the layers stay where they were.
    KwPlat::SetDefaultDeviceCaps(LOGPIXELSX, 144);
    KwPlat::SetDefaultDeviceCaps(LOGPIXELSY, 144);
    // Set explicitly, so that the second dialog does not depend on what the Cancel of the first
    // did with "OnlyA".
    ASSERT_EQ(data_.SetOptionString("CtlLayerSwitch", "Both"), S_OK);
    RunDialog(kLayersDialog, {[&](HWND dlg) {
                  read(dlg, scaled);
                  KwPlat::PressCancel(dlg);
              }});
    // Had the offsets been scaled by 144 / 96, B would start at (15, 30), and the point (15, 25)
    // would show the dialog instead of blue.
    EXPECT_EQ(scaled, (std::vector<COLORREF>{kOrange, background, kBlue, background, background, kBlue}));
}

// The options run Grey, Black, White and round again. While Black is barred, one click goes from
// Grey to White. With the lock off, a double click takes Black as its first step and White as its
// second; counted as one click it would stop at Black.
TEST_F(Pictures, ClickingStepsToTheNextSelectableOptionAndADoubleClickIsTwo) {
    std::vector<std::string> steps;
    std::vector<COLORREF> colours;
    std::string cursor, cursorOverOk;
    RunDialog(kPictures, {[&](HWND dlg) {
                  HWND step = GetDlgItem(dlg, kStep);
                  // Setting and picture are read together, so equal positions in steps and colours
                  // describe the same moment.
                  auto look = [&] {
                      steps.push_back(Setting("CtlClickStep"));
                      colours.push_back(Screen(dlg).At(kStep, 5, 5));
                  };
                  look();
                  // Black is not allowed: the click skips it.
                  KwPlat::Click(step);
                  KwPlat::DrainMessages();
                  look();
                  KwPlat::Click(step);  // wraps to the first option
                  KwPlat::DrainMessages();
                  look();
                  Apply(dlg, {{"CtlClickStepLock", "Off"}});
                  KwPlat::DoubleClick(step);  // Grey -> Black -> White
                  KwPlat::DrainMessages();
                  look();
                  // The cursor is read after each move, over the picture and then over OK, to show
                  // that the hand is also given up again.
                  KwPlat::PointAt(step);
                  cursor = KwPlat::CurrentCursorName();
                  KwPlat::PointAt(GetDlgItem(dlg, IDOK));
                  cursorOverOk = KwPlat::CurrentCursorName();
                  KwPlat::PressOk(dlg);
              }});
    EXPECT_EQ(steps, (std::vector<std::string>{"Grey", "White", "Grey", "White"}));
    // The picture of the option White is light grey, so kLightGrey is the colour that belongs to
    // "White".
    EXPECT_EQ(colours, (std::vector<COLORREF>{kGrey, kLightGrey, kGrey, kLightGrey})) << "the picture follows";
    EXPECT_EQ(cursor, "hand");
    EXPECT_EQ(cursorOverOk, "arrow");
}

TEST_F(Pictures, AnActionPictureOpensItsDialogAndAPlainOneDoesNothing) {
    bool subOpened = false;
    // Starts at -1, so that a callback that never ran cannot pass for zero refreshes.
    int refreshesByPlain = -1;
    std::string toneAfterPlain;
    RunDialog(kPictures, {[&](HWND dlg) {
                              // Taken as a starting count because the dialog may have refreshed
                              // while it opened; only the difference belongs to the clicks.
                              const int start = data_.refreshes;
                              KwPlat::Click(GetDlgItem(dlg, kPlain));
                              KwPlat::DoubleClick(GetDlgItem(dlg, kPlain));
                              KwPlat::DrainMessages();
                              refreshesByPlain = data_.refreshes - start;
                              // This click comes last because it opens another dialog. The next
                              // callback deals with that one, and the third then gets the first
                              // dialog again to close it.
                              KwPlat::Click(GetDlgItem(dlg, kOpen));
                          },
                          [&](HWND sub) {
                              subOpened = GetDlgItem(sub, kSubTone) != nullptr;
                              KwPlat::PressCancel(sub);
                          },
                          [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
    EXPECT_EQ(refreshesByPlain, 0);
    EXPECT_TRUE(subOpened) << "the dialog of the feature's \"*Action:\"";
}

// ---- The page-layout preview -----------------------------------------------------------------

// The resource id a preview picture carries in its bottom rows; 0 when the area shows none.
int ShownPreviewId(const Screen& screen) {
    int id = 0;
    for (int bit = 0; bit < 16; ++bit) {
        // Bit n is read at x = 3 + 3n, lowest bit first, so the sixteen bits span x = 3 to 48. The
        // id 21000 is 0x5208, with bits 3, 9, 12 and 14 set: black at x = 12, 30, 39 and 45, white
        // at the others.
        const COLORREF c = screen.At(kPreview, 3 + 3 * bit, 61);
        if (c == kBlack) {
            id |= 1 << bit;
        } else if (c != kWhite) {
            // A third colour, such as the dialog's background, means that no id is drawn here, so
            // the bits gathered so far are dropped.
            return 0;
        }
    }
    return id;
}

// The picture as a person reviewed it (tests/controls/data); KWPF_UPDATE_PICTURES=1 writes it
// anew, to be looked at before it is kept.
void ExpectReviewed(const KwPlat::WindowPicture& shown, const std::string& name) {
    const std::string reviewed = std::string(KWPF_TEST_DATA_DIR) + "/controls/data/" + name;
    // Only a value that begins with 1 writes the file. The comparison below runs even then,
    // against the file just saved, and so shows that it can be read back.
    if (const char* update = std::getenv("KWPF_UPDATE_PICTURES"); update && *update == '1') {
        ASSERT_TRUE(KwPlat::SavePicturePng(shown, reviewed));
    }
    KwPlat::WindowPicture expected;
    ASSERT_TRUE(KwPlat::LoadPicturePng(reviewed, expected)) << reviewed;
    // Equal sizes are needed before the loop, which indexes both pixel arrays with the same i.
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    size_t differing = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        // The top byte is masked off, so pixels that differ only there count as equal. The
        // comparison adds 0 or 1.
        differing += (shown.pixels[i] & 0xFFFFFF) != (expected.pixels[i] & 0xFFFFFF);
    }
    // Half a percent of the pixels may differ. A picture of 400 x 300 has 120000 pixels and passes
    // with up to 600 differing ones.
    EXPECT_LE(differing, shown.pixels.size() / 200) << "compare with " << reviewed;
}

class Preview : public Pictures {
protected:
    // Each row: settings and the id the preview shows with them (0: only the background).
    struct Row {
        std::map<std::string, std::string> settings;
        int id;
    };
    void Check(const std::vector<Row>& rows) {
        std::vector<int> seen;
        RunDialog(kPosterBooklet, {[&](HWND dlg) {
                      for (const Row& row : rows) {
                          // The dialog stays open for the whole table and a row names only what
                          // differs from neutral, so the settings of the row before must be taken
                          // back first.
                          Apply(dlg, kNeutral);
                          Apply(dlg, row.settings);
                          seen.push_back(ShownPreviewId(Screen(dlg)));
                      }
                      KwPlat::PressCancel(dlg);
                  }});
        ASSERT_EQ(seen.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            std::string what;
            // Spells the row's settings out for the failure message, since the id alone would not
            // tell which row went wrong. The all-neutral row gives an empty text.
            for (const auto& [k, v] : rows[i].settings) what += k + "=" + v + " ";
            EXPECT_EQ(seen[i], rows[i].id) << what;
        }
    }
    // Every part at its first letter: colour "Auto", portrait, no rotation, no N-up.
    const std::map<std::string, std::string> kNeutral = {
        {"PageLayout", "None"},       {"OutputColor", "Auto"},      {"Orientation", "Portrait"},
        {"ImageRotation", "Off"},     {"MultipleUp", "None"},       {"ImageOrder", "Regular_Horz"},
        {"DrawOutlines", "Off"},      {"BookletFinishing", "Off"},  {"BindEdge", "LeftTop"},
        {"Divide", "NoSubsets"},      {"PosterMode", "2x2"},        {"PosterCropMarks", "Off"},
        {"BookletLayout", "Off"},     {"IsOpenBookletCreationDialog", "False"}};
};

TEST_F(Preview, NupKeys) {
    // The expected ids follow a regular count. From 4-up on, rotation adds 1, outlines 2, each
    // step of image order 4 and landscape 16; colour adds 212 throughout. 4-up begins at 40320, so
    // landscape, Converse_Vert and rotation give 40320 + 16 + 12 + 1 = 40349, and colour makes it
    // 40561.
    Check({
        {{}, 40300},                                                                         // C1PNNN
        {{{"ImageRotation", "Portrait"}}, 40301},                                            // C1PNNR
        {{{"ImageRotation", "All"}, {"Orientation", "Landscape"}}, 40303},                   // C1LNNR
        {{{"OutputColor", "Color"}}, 40512},                                                 // M1PNNN
        {{{"MultipleUp", "2Up"}, {"ImageOrder", "Converse_Horz"}, {"DrawOutlines", "On"},
          {"ImageRotation", "Portrait"}},
         40311},                                                                             // C2PRBR
        {{{"MultipleUp", "2Up"}, {"ImageOrder", "Converse_Vert"}}, 40304},                   // 2-up: only R counts
        {{{"MultipleUp", "4Up"}, {"ImageOrder", "Converse_Vert"}}, 40332},                   // C4PQNN
        {{{"MultipleUp", "4Up"}, {"ImageOrder", "Regular_Vert"}, {"DrawOutlines", "On"}}, 40326},  // C4PCBN
        {{{"MultipleUp", "4Up"}, {"ImageOrder", "Converse_Vert"}, {"Orientation", "Landscape"},
          {"ImageRotation", "Landscape"}, {"OutputColor", "Color"}},
         40561},                                                                             // M4LQNR
        {{{"MultipleUp", "16Up"}}, 40448},                                                   // C A P N N N
        {{{"MultipleUp", "32Up"}, {"ImageOrder", "Converse_Vert"}, {"DrawOutlines", "On"},
          {"Orientation", "Landscape"}, {"ImageRotation", "All"}},
         40511},                                                                             // CCLQBR
        {{{"MultipleUp", "32Up"}, {"ImageOrder", "Converse_Vert"}, {"DrawOutlines", "On"},
          {"Orientation", "Landscape"}, {"ImageRotation", "All"}, {"OutputColor", "Color"}},
         40723},                                                                             // MCLQBR
        {{{"MultipleUp", "9Up"}, {"ImageOrder", "Converse_Horz"}}, 40424},                   // C9PRNN
        // The booklet-creation dialog shows the fold pictures directly.
        {{{"IsOpenBookletCreationDialog", "True"}, {"BookletFinishing", "Fold"}}, 40284},
        {{{"IsOpenBookletCreationDialog", "True"}, {"BookletFinishing", "FoldAndStaple"}}, 40285},
        {{{"IsOpenBookletCreationDialog", "True"}, {"BookletLayout", "On"}, {"BookletFinishing", "Fold"}}, 40300},
    });
}

TEST_F(Preview, BookletKeysAndPagesPerSheet) {
    const std::map<std::string, std::string> booklet = {{"PageLayout", "Booklet"}};
    // The row's map is taken by value and completed with the page layout, so the shared base stays
    // as it is. insert keeps a key that is already there, so a row's own entry would win.
    auto with = [&](std::map<std::string, std::string> more) {
        more.insert(booklet.begin(), booklet.end());
        return more;
    };
    // Booklet ids count up from 40028 in powers of two: outlines add 1 and folding adds 32. The
    // row that reaches 40283 has all eight bits set, 40028 + 255.
    Check({
        {with({}), 40028},                                                                  // CBPLCNN
        {with({{"DrawOutlines", "On"}}), 40029},                                            // CBPLCNNB
        {with({{"BookletFinishing", "Fold"}}), 40060},                                      // CHPLCNN
        {with({{"OutputColor", "Color"}, {"Orientation", "Landscape"}, {"BindEdge", "RightBottom"},
               {"Divide", "AutoSubsets"}}),
         40028 + 128 + 64 + 16 + 8},                                                        // MBLRSNN
        {with({{"OutputColor", "Color"}, {"BookletFinishing", "FoldAndStaple"}, {"Orientation", "Landscape"},
               {"BindEdge", "RightBottom"}, {"Divide", "CustomSubsets"}, {"ImageRotation", "All"},
               {"DrawOutlines", "On"}}),
         40283},                                                                            // MHLRSHRB
        // Pages per sheet: their own table.
        {with({{"MultipleUp", "4Up"}, {"ImageOrder", "Converse_Vert"}, {"Orientation", "Landscape"},
               {"BookletFinishing", "Fold"}, {"DrawOutlines", "On"}}),
         14071},
        {with({{"MultipleUp", "2Up"}}), 14000},
        {with({{"MultipleUp", "2Up"}, {"ImageOrder", "Converse_Horz"}, {"BookletFinishing", "FoldAndStaple"}}), 14014},
        {with({{"MultipleUp", "2Up"}, {"ImageOrder", "Regular_Vert"}}), 0},  // no picture
        {with({{"MultipleUp", "8Up"}, {"ImageOrder", "Converse_Vert"}, {"Orientation", "Landscape"},
               {"BookletFinishing", "Fold"}, {"DrawOutlines", "On"}}),
         14167},
        {with({{"MultipleUp", "9Up"}}), 40028},  // not a pages-per-sheet booklet: the booklet key
    });
}

TEST_F(Preview, PosterKeysAndMissingPictures) {
    const std::map<std::string, std::string> poster = {{"PageLayout", "Poster"}};
    auto with = [&](std::map<std::string, std::string> more) {
        more.insert(poster.begin(), poster.end());
        return more;
    };
    // Crop marks add 2 and rotation adds 1, so 2x2 with both is 21000 + 2 + 1 = 21003. The last
    // row leaves the poster layout and must return to the N-up ids.
    Check({
        {with({}), 21000},                                                                  // CPP2NN
        {with({{"PosterCropMarks", "On"}}), 21002},                                         // CPP2CN
        {with({{"PosterCropMarks", "On"}, {"ImageRotation", "Portrait"}}), 21003},          // CPP2CR
        {with({{"PosterMode", "1x2"}, {"PosterCropMarks", "On"}, {"ImageRotation", "All"}}), 21015},  // CPP12CR
        {with({{"PosterMode", "1x4"}, {"ImageRotation", "All"}}), 21019},                   // CPP14NR
        {with({{"PosterMode", "1x4"}, {"ImageRotation", "All"}, {"OutputColor", "Color"}, {"Orientation", "Landscape"}}),
         21079},                                                                            // MBL14NR
        {with({{"PosterMode", "4x4"}}), 21008},                                             // CPP4NN
        {with({{"PosterMode", "1x3"}, {"PosterCropMarks", "On"}}), 0},  // CPP13CN: not in the table
        {{{"MultipleUp", "6Up"}, {"PageLayout", "None"}}, 40352},  // C6PNNN
    });
}

TEST_F(Preview, FollowsTheUsersChoiceAndLooksAsReviewed) {
    // Given before the dialog opens: it is the entry the scripted user picks in the menu that the
    // click on the layout button brings up.
    KwPlat::AnswerMenuText(u"4 Pages");
    // The sample's default private part leaves the N-up and page-layout settings unread until
    // they are first set.
    ASSERT_EQ(data_.SetOptionString("MultipleUp", "None"), S_OK);
    ASSERT_EQ(data_.SetOptionString("PageLayout", "None"), S_OK);
    int before = -1, after = -1;
    KwPlat::WindowPicture shown;
    RunDialog(kPosterBooklet, {[&](HWND dlg) {
                                   Screen(dlg).Ok();  // the first paint grows the window to the picture
                                   before = ShownPreviewId(Screen(dlg));
                                   // The outcome is read in the next callback, when the click and
                                   // its menu have run their course.
                                   KwPlat::Click(GetDlgItem(dlg, kLayoutButton));
                               },
                               [&](HWND dlg) {
                                   Screen screen(dlg);
                                   after = ShownPreviewId(screen);
                                   shown = screen.Picture();
                                   KwPlat::PressOk(dlg);
                               }});
    EXPECT_EQ(before, 40512) << "M1PNNN: the sample's colour setting is not automatic";
    EXPECT_EQ(after, 40532) << "M4PNNN";
    EXPECT_EQ(Setting("MultipleUp"), "4Up");
    ExpectReviewed(shown, "posterbooklet_4up.png");
}

TEST_F(Preview, BookletAndPosterLookAsReviewed) {
    struct Row {
        std::map<std::string, std::string> settings;
        const char* picture;
    };
    const Row rows[] = {
        {{{"PageLayout", "Booklet"}, {"BookletFinishing", "FoldAndStaple"}, {"Divide", "AutoSubsets"},
          {"DrawOutlines", "On"}},
         "posterbooklet_booklet.png"},
        {{{"PageLayout", "Poster"}, {"PosterMode", "3x3"}, {"PosterCropMarks", "On"}, {"Orientation", "Landscape"}},
         "posterbooklet_poster.png"},
    };
    // Each row opens a dialog of its own, so the window grows afresh and the picture does not
    // depend on the row before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        KwPlat::WindowPicture shown;
        RunDialog(kPosterBooklet, {[&](HWND dlg) {
                      Apply(dlg, kNeutral);
                      Apply(dlg, row.settings);
                      Screen(dlg).Ok();
                      shown = Screen(dlg).Picture();
                      KwPlat::PressCancel(dlg);
                  }});
        ExpectReviewed(shown, row.picture);
    }
}

// The point tests above see single pixels; this one compares the whole window, within the
// tolerance of ExpectReviewed.
TEST_F(Pictures, PicturesLookAsReviewed) {
    KwPlat::WindowPicture shown;
    RunDialog(kPictures, {[&](HWND dlg) {
                  Screen(dlg).Ok();
                  shown = Screen(dlg).Picture();
                  KwPlat::PressCancel(dlg);
              }});
    ExpectReviewed(shown, "pictures.png");
}

}  // namespace
}  // namespace KwCtlTest
