// The mixed-size picture of ZRN printers (its state, the layers chosen for a table of settings and
// the keyed pictures of the Z-fold layouts) and the mixed-size pictures as the dialogs show them:
// the layered picture over its background, and the whole pictures of both patterns by pixel.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/gdi.h>
#include <kwplat/user.h>
#include <win/metrics.h>
#include <win/window.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "finishing/mixedzrn.h"

namespace KwFinTest {
namespace {

using Settings = std::map<std::string, std::string>;

constexpr int kEnable = 4981, kPicture = 4985;

class MixedZrn : public KwCtlTest::ControlFixture {
protected:
    void Apply(const Settings& settings) {
        for (const auto& [feature, value] : settings) {
            ASSERT_EQ(data_.SetOptionString(feature, value), S_OK) << feature << "=" << value;
        }
    }
    std::string Layers() {
        Kwpf::MixZrnState state;
        EXPECT_TRUE(Kwpf::ComputeMixZrnState(&data_, state));
        std::vector<Kwpf::CBitmapLayer> layers;
        const bool all = Kwpf::BuildMixZrnLayers(&data_, state, layers);
        std::string text = all ? "all: " : "some: ";
        for (const auto& l : layers) {
            text += std::to_string(l.id) + "@" + std::to_string(l.x) + "," + std::to_string(l.y) + " ";
        }
        return text;
    }
    // The colour at (x, y) of the picture control's client area in the dialog's picture.
    static COLORREF At(HWND dlg, const KwPlat::WindowPicture& picture, int x, int y) {
        RECT dialog{};
        GetWindowRect(dlg, &dialog);
        POINT client{0, 0};
        ClientToScreen(GetDlgItem(dlg, kPicture), &client);
        const int px = client.x - dialog.left + x, py = client.y - dialog.top + y;
        if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return CLR_INVALID;
        const uint32_t v = picture.pixels[static_cast<size_t>(py) * picture.width + px];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    const Settings kPlain = {
        {"PDLKind", "ZRN"},          {"EnableMixSizePrint", "True"}, {"PaperSize", "A4"},
        {"Orientation", "Portrait"}, {"MixPageOrientation", "Portrait"}, {"ImageRotation", "Off"},
        {"StapleInMenu", "Off"},     {"PunchHoleInMenu", "None"},    {"ZFoldHalfSheet", "Off"},
        {"ZFoldHalfSheetOrientation", "LeftBind"}};
};

TEST(MixZrnTables, RowsAndKeys) {
    // Rows the pictures are drawn for, and indexes outside a table.
    const auto row = [](int table, int index) {
        const Kwpf::MixZrnRecord r = Kwpf::MixZrnFallback(table, index);
        return std::to_string(r.bitmap) + "@" + std::to_string(r.x) + "," + std::to_string(r.y);
    };
    EXPECT_EQ(row(0, 0), "24034@32,31");
    EXPECT_EQ(row(2, 7), "24123@23,14");
    EXPECT_EQ(row(5, 0), "24156@52,39");
    EXPECT_EQ(row(6, 11), "23807@51,19");
    EXPECT_EQ(row(7, 14), "23832@45,21");
    for (int i = 0; i < 8; ++i) {
        static const char* const kFirstRows[] = {"24040@80,44", "24040@80,44", "24041@80,44", "24041@80,44",
                                                 "24042@75,57", "24043@75,57", "24042@75,57", "24043@75,57"};
        EXPECT_EQ(row(1, i), kFirstRows[i]) << i;
    }
    int filled1 = 0, filled3 = 0, filled4 = 0;
    for (int i = 0; i < 256; ++i) {
        filled1 += Kwpf::MixZrnFallback(1, i).bitmap != 0;
        filled3 += Kwpf::MixZrnFallback(3, i).bitmap != 0;
        filled4 += Kwpf::MixZrnFallback(4, i).bitmap != 0;
    }
    EXPECT_EQ(filled1, 192);
    EXPECT_EQ(filled3, 64);
    EXPECT_EQ(filled4, 256);
    for (auto [table, index] : {std::pair{0, 8}, {1, 256}, {2, -1}, {5, 1}, {6, 12}, {7, 16}, {8, 0}, {-1, 0}}) {
        EXPECT_EQ(Kwpf::MixZrnFallback(table, index).bitmap, 0) << table << " " << index;
    }
    Kwpf::MixZrnRecord record;
    const std::map<std::string, std::string> keys = {
        {"lbp", "26113@23,44"},    {"rbl", "26179@68,14"},    {"lsl", "26112@40,44"},  {"lsp", "26178@63,31"},
        {"lA3lpr", "26114@96,-1"}, {"lA4pp", "26126@101,11"}, {"rA4lp", "26170@31,85"}, {"lpu", "24036@80,27"},
        {"llu", "24037@35,62"},    {"lA4p", "24140@89,53"},   {"rl", "26180@104,41"}};
    for (const auto& [key, expected] : keys) {
        ASSERT_TRUE(Kwpf::FindMixZrnKey(key, record)) << key;
        EXPECT_EQ(std::to_string(record.bitmap) + "@" + std::to_string(record.x) + "," + std::to_string(record.y),
                  expected);
    }
    EXPECT_FALSE(Kwpf::FindMixZrnKey("lpp", record));
    EXPECT_FALSE(Kwpf::FindMixZrnKey("", record));
}

// Every picture a row, a key or a code of the mixed-size pictures names is in the library.
TEST_F(MixedZrn, EveryPictureIsInTheLibrary) {
    std::set<int> pictures = {24257};
    for (int table = 0; table < 8; ++table) {
        for (int index = 0; index < 256; ++index) pictures.insert(Kwpf::MixZrnFallback(table, index).bitmap);
    }
    const std::vector<std::string> keys = Kwpf::MixZrnKeys();
    EXPECT_EQ(keys.size(), 105u);
    for (const std::string& key : keys) {
        Kwpf::MixZrnRecord record;
        ASSERT_TRUE(Kwpf::FindMixZrnKey(key, record)) << key;
        pictures.insert(record.bitmap);
    }
    for (int picture = 55800; picture <= 56569; ++picture) pictures.insert(picture);
    for (int picture = 27200; picture <= 27265; ++picture) pictures.insert(picture);
    pictures.erase(0);
    for (int picture : pictures) {
        EXPECT_NE(data_.FindResourceModule(u"kwmf4500mix.dll", static_cast<UINT>(picture), RT_BITMAP), nullptr)
            << picture;
    }
}

struct ZrnCase {
    const char* name;
    Settings settings;
    const char* layers;
};

class ZrnLayers : public MixedZrn, public ::testing::WithParamInterface<ZrnCase> {};

TEST_P(ZrnLayers, AsReviewed) {
    Apply(kPlain);
    Apply(GetParam().settings);
    EXPECT_EQ(Layers(), GetParam().layers);
}

// Steps: current sheet, partner's pages, other sheet, rotation mark, current pages, Z-fold mark,
// staples, punch holes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZrnLayers,
    ::testing::Values(
        ZrnCase{"NotMixedPortrait", {{"EnableMixSizePrint", "False"}}, "all: 56568@0,0 "},
        ZrnCase{"NotMixedLandscape", {{"EnableMixSizePrint", "False"}, {"Orientation", "Landscape"}}, "all: 56569@0,0 "},
        // Without a punch the last step adds its empty row: nothing is drawn for it.
        ZrnCase{"A4Portrait", {}, "some: 24034@32,31 24040@80,44 24036@27,26 24044@40,39 "},
        ZrnCase{"A3LandscapeAllTurnedStapledPunched",
                {{"PaperSize", "A3"}, {"Orientation", "Landscape"}, {"ImageRotation", "All"},
                 {"StapleInMenu", "Staple2"}, {"PunchHoleInMenu", "3Hole"}},
                "some: 24036@32,31 24045@80,44 24120@27,26 24129@118,4 24043@48,27 23805@32,42 23827@34,36 "},
        // Z-fold with neither staple nor punch: the keyed layouts.
        ZrnCase{"ZFoldLeftA4", {{"ZFoldHalfSheet", "On"}},
                "some: 26178@63,31 26162@101,11 24036@80,27 24140@89,53 "},
        ZrnCase{"ZFoldRightA3Landscape",
                {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "RightBind"}, {"PaperSize", "A3"},
                 {"Orientation", "Landscape"}, {"MixPageOrientation", "Landscape"}, {"ImageRotation", "Landscape"}},
                "some: 24036@32,31 26142@31,85 26179@68,14 24143@45,40 26180@104,41 "},
        // A staple turns the keys off: the tables are used.
        ZrnCase{"ZFoldStapled", {{"ZFoldHalfSheet", "On"}, {"StapleInMenu", "Staple1"}},
                "some: 24038@32,31 24072@80,44 24036@27,26 24044@40,39 23806@29,28 "},
        // Punch holes follow the small sheet's landscape side.
        ZrnCase{"A4LandscapePunched", {{"Orientation", "Landscape"}, {"PunchHoleInMenu", "3Hole"}},
                "some: 24035@40,19 24040@80,44 24037@35,14 24046@48,27 23832@45,17 "},
        // A Z-folded big sheet in portrait has no Z-fold mark.
        ZrnCase{"ZFoldLeftA3Portrait", {{"ZFoldHalfSheet", "On"}, {"PaperSize", "A3"}},
                "some: 24037@40,19 26126@101,11 26113@23,44 24140@45,40 "},
        // A paper that is neither small nor big is no mixed-size printing.
        ZrnCase{"PaperOfNoClass", {{"PaperSize", "Legal"}}, "all: 56568@0,0 "}),
    [](const ::testing::TestParamInfo<ZrnCase>& info) { return std::string(info.param.name); });

TEST_F(MixedZrn, StateFollowsTheCoveredSettingsOnly) {
    Apply(kPlain);
    Kwpf::MixZrnState before, after;
    ASSERT_TRUE(Kwpf::ComputeMixZrnState(&data_, before));
    Apply({{"Collate", "Off"}});
    ASSERT_TRUE(Kwpf::ComputeMixZrnState(&data_, after));
    EXPECT_TRUE(before == after) << "a setting the picture does not show";
    Apply({{"PunchHoleInMenu", "2Hole"}});
    ASSERT_TRUE(Kwpf::ComputeMixZrnState(&data_, after));
    EXPECT_EQ(after.index[4], 1);
    // Coil punching has no holes to show.
    Apply({{"PunchHoleInMenu", "CoilPunch"}});
    ASSERT_TRUE(Kwpf::ComputeMixZrnState(&data_, after));
    EXPECT_EQ(after.index[4], 0);
    EXPECT_FALSE(Kwpf::ComputeMixZrnState(nullptr, after));
}

// ---- in the dialog -------------------------------------------------------------------------------

// The layered picture over the background pattern: the colour key never shows, the sheet's frame
// and the page image are where their layers put them, and the picture follows a change.
TEST_F(MixedZrn, LayeredPictureInTheDialog) {
    Apply(kPlain);
    COLORREF frame = 0, pageWhite = 0, afterChange = 0;
    int magenta = 0;
    RunDialog("DLG_D010_MixedSizeSettings", {[&](HWND dlg) {
                  KwPlat::WindowPicture picture;
                  ASSERT_TRUE(KwPlat::RenderWindow(dlg, picture));
                  RECT client{};
                  GetClientRect(GetDlgItem(dlg, kPicture), &client);
                  ASSERT_GE(client.right, 154);
                  ASSERT_GE(client.bottom, 143);
                  for (int y = 0; y < client.bottom; ++y) {
                      for (int x = 0; x < client.right; ++x) magenta += At(dlg, picture, x, y) == RGB(0xFF, 0, 0xFF);
                  }
                  frame = At(dlg, picture, 32, 50);      // the A4 sheet's left edge (24034 at 32,31)
                  pageWhite = At(dlg, picture, 50, 44);  // inside its page image (24044 at 40,39)
                  KwPlat::Click(GetDlgItem(dlg, kEnable));
              },
              [&](HWND dlg) {
                  KwPlat::WindowPicture picture;
                  ASSERT_TRUE(KwPlat::RenderWindow(dlg, picture));
                  afterChange = At(dlg, picture, 50, 44);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(magenta, 0);
    EXPECT_EQ(frame, RGB(0, 0, 0));
    EXPECT_EQ(pageWhite, RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(Setting("EnableMixSizePrint"), "False");
    EXPECT_NE(afterChange, pageWhite) << "mixed size off shows the one-sheet picture";
}

// The whole pictures of both patterns: the plain sheet or the two sheets by the check box.
struct WholeCase {
    const char* name;
    const char* dialog;
    Settings settings;
    int x, y;            // a pixel of the picture's client area
    COLORREF expected;
};

class WholePictures : public MixedZrn, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(WholePictures, ShownByPixel) {
    const WholeCase& c = GetParam();
    Apply(kPlain);
    Apply({{"PDLKind", "PS"}});
    Apply(c.settings);
    COLORREF seen = 0;
    RunDialog(c.dialog, {[&](HWND dlg) {
                  KwPlat::WindowPicture picture;
                  ASSERT_TRUE(KwPlat::RenderWindow(dlg, picture));
                  seen = At(dlg, picture, c.x, c.y);
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(seen, c.expected) << std::hex << seen;
}

// The one-sheet picture is centred (33 x 30 sheet at 33,25 of 88 x 80); the two-sheet pictures
// start with the current sheet at the left edge (3, bottom 8 pixels above the picture's).
INSTANTIATE_TEST_SUITE_P(
    Cases, WholePictures,
    ::testing::Values(
        WholeCase{"FirstPlainHasNoLeftSheet", "DLG_D010_MixedSizeSettings", {{"EnableMixSizePrint", "False"}}, 3, 60,
                  RGB(0xF0, 0xF0, 0xF0)},
        WholeCase{"FirstMixedShowsTheLeftSheet", "DLG_D010_MixedSizeSettings", {}, 3, 60, RGB(0, 0, 0)},
        WholeCase{"SecondPlainHasNoLeftSheet", "DLG_D010_MixedSizeSettings_Second",
                  {{"pfsst_MixSizeSettingPattern", "Second"}, {"EnableMixSizePrint", "False"}}, 3, 60,
                  RGB(0xF0, 0xF0, 0xF0)},
        WholeCase{"SecondMixedShowsTheLeftSheet", "DLG_D010_MixedSizeSettings_Second",
                  {{"pfsst_MixSizeSettingPattern", "Second"}, {"PaperSize", "Letter"}}, 3, 60, RGB(0, 0, 0)}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace KwFinTest
