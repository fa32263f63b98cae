// The paper source sample dialog used through the scripted user: the device's tray order without
// hidden trays ("ValidTray"), tray numbers around the bypass tray and the tray composition (seen
// as the tray paper an entry shows), "Auto" with and without the job's paper, the widened list
// and the fixed columns, the feed-direction icons, and the tooltip that repeats the selected
// entry's columns padded to their widths (with nothing when a blank has no width). The input bins
// are the PostScript printer's own; the sample settings and dialog are added to its description
// from data/papersource.dxdt.
// KWPF_UPDATE_PICTURES=1 writes the picture anew.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controlfixture.h"
#include "controls/ctlinputbin.h"
#include "controls/msginfo.h"
#include "testmachine.h"

namespace KwCtlTest {
namespace {

constexpr int kInputBin = 3921, kOhpTray = 3923;
const std::string kPaperSource = "DLG_D916_PaperSource";

struct DroppedList {
    KwPlat::WindowPicture picture;
    int itemHeight = 0;
    int comboWidth = 0;

    uint32_t At(int x, int y) const { return picture.pixels[static_cast<size_t>(y) * picture.width + x]; }
    // The pixels of an entry's band between the columns that are not the band's background.
    int Ink(int entry, int left, int right) const {
        const uint32_t background = At(picture.width - 2, 1 + entry * itemHeight + itemHeight / 2);
        int n = 0;
        for (int y = 1 + entry * itemHeight; y < 1 + (entry + 1) * itemHeight && y < picture.height; ++y) {
            for (int x = std::max(left, 0); x < right && x < picture.width; ++x) n += At(x, y) != background ? 1 : 0;
        }
        return n;
    }
    std::vector<uint32_t> Block(int entry, int left, int width) const {
        std::vector<uint32_t> block;
        for (int y = 1 + entry * itemHeight; y < 1 + (entry + 1) * itemHeight && y < picture.height; ++y) {
            for (int x = left; x < left + width && x < picture.width; ++x) block.push_back(At(x, y));
        }
        return block;
    }
};

DroppedList Drop(HWND combo) {
    DroppedList list;
    KwPlat::CancelPick(combo);
    list.itemHeight = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    RECT rect{};
    GetWindowRect(combo, &rect);
    list.comboWidth = rect.right - rect.left;
    KwPlat::RenderDroppedList(combo, list.picture);
    return list;
}

int DialogUnitsX(HWND dlg, int units) {
    RECT rect{0, 0, units, 0};
    MapDialogRect(dlg, &rect);
    return rect.right;
}

// The PostScript printer's own description file, then the sample's settings and dialog.
std::string ReadSampleOverlay() {
    std::ifstream printerFile(KwTest::ModelPath("variants/kwmf4500_ps.dxdt"));
    std::ostringstream text;
    text << printerFile.rdbuf();
    const std::string sample = ReadTestOverlay("papersource.dxdt");
    return text.str().empty() || sample.empty() ? std::string() : text.str() + "\n" + sample;
}

class PaperSourceDialog : public ControlFixture {
protected:
    PaperSourceDialog() { descriptionOverlay_ = ReadSampleOverlay(); }

    void SetUp() override {
        ASSERT_FALSE(descriptionOverlay_.empty());
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        Set("PaperType", "Plain");
        Set("PaperColor", "Ivory");
        Set("PDLKind", "PCL");
        Set("TrayComposition", "4Tray");
        Set("pfsst_FeedDirection", "LR");
        Set("pfsst_UseComboBoxExtension", "On");
        // Each tray's type tells which tray's settings an entry shows.
        const char* types[] = {"", "Plain", "Recycled", "Thick1", "Bond", "Thin", "Thick2"};
        for (int n = 1; n <= 6; ++n) Set("PaperType_Tray" + std::to_string(n), types[n]);
    }
    void Set(const std::string& feature, const std::string& value) { data_.SetOptionString(feature, value); }
    std::u16string TypeName(const std::string& type) {
        std::u16string name;
        data_.GetOptionDisplayNameW("PaperType", type, name);
        return name;
    }

    // The sample's box shows every column of its entries; made narrower, the columns are cut,
    // the list widens when it drops and the tooltip repeats the columns.
    static HWND Narrowed(HWND box) {
        RECT r{};
        GetWindowRect(box, &r);
        SetWindowPos(box, nullptr, 0, 0, 195, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        return box;
    }

    // The tooltip of the input bin list with that entry chosen (in the narrowed box).
    std::u16string TipFor(int id, const std::u16string& entry) {
        std::u16string tip;
        RunDialog(kPaperSource, {[&](HWND dlg) {
                                     HWND box = Narrowed(GetDlgItem(dlg, id));
                                     KwPlat::PickText(box, entry);
                                 },
                                 [&](HWND dlg) {
                                     KwPlat::DrainMessages();
                                     KwPlat::Hover(GetDlgItem(dlg, id), tip);
                                     KwPlat::PressCancel(dlg);
                                 }});
        return tip;
    }
};

TEST_F(PaperSourceDialog, TheDeviceTrayOrderLeavesOutHiddenTrays) {
    std::vector<std::u16string> entries;
    RunDialog(kPaperSource, {[&](HWND dlg) {
                  entries = ComboEntries(GetDlgItem(dlg, kInputBin));
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(Setting("ValidTray"), "Tray1#Tray2#Tray3#Tray4#");
    EXPECT_EQ(entries.size(), 8u);

    Set("CtlNoTray4", "On");
    RunDialog(kPaperSource, {[&](HWND dlg) {
                  entries = ComboEntries(GetDlgItem(dlg, kInputBin));
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(Setting("ValidTray"), "Tray1#Tray2#Tray3#") << "the hidden tray is not among the valid ones";
    EXPECT_EQ(entries.size(), 7u);
}

TEST_F(PaperSourceDialog, TrayNumbersSkipTheBypassTrayAndFollowTheComposition) {
    struct Case {
        const char* composition;
        const char16_t* entry;
        const char* shownType;  // the type of the tray whose settings it shows
    };
    // Tray 3 comes after the bypass tray, which takes number 3: it is tray 4. The composition
    // with the high-capacity module moves the numbers from 3 on by two, and from 5 on by one.
    const Case cases[] = {
        {"4Tray", u"Tray 1", "Plain"},   {"4Tray", u"Tray 2", "Recycled"}, {"4Tray", u"Tray 3", "Bond"},
        {"4Tray", u"Tray 4", "Thick2"},    {"4TrayHC", u"Tray 2", "Recycled"}, {"4TrayHC", u"Tray 3", "Thick2"},
        {"4TrayHC", u"Tray 4", "Thick2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.composition) + " " + std::to_string(static_cast<int>(c.entry[5] - u'0')));
        Set("TrayComposition", c.composition);
        const std::u16string tip = TipFor(kInputBin, c.entry);
        EXPECT_EQ(tip.rfind(c.entry, 0), 0u) << "the tip starts with the entry's title";
        EXPECT_NE(tip.find(TypeName(c.shownType)), std::u16string::npos);
    }
}

TEST_F(PaperSourceDialog, WithoutAListedBypassTrayTheTraysKeepTheirOwnNumbers) {
    // The bypass tray hidden: Tray 3 and Tray 4 are trays 3 and 4 (no number is left out).
    Set("CtlNoBypass", "On");
    std::vector<std::u16string> entries;
    RunDialog(kPaperSource, {[&](HWND dlg) {
                  entries = ComboEntries(GetDlgItem(dlg, kInputBin));
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(std::count(entries.begin(), entries.end(), u"Bypass Tray"), 0) << "the bypass tray is not listed";
    const std::pair<const char16_t*, const char*> cases[] = {{u"Tray 3", "Thick1"}, {u"Tray 4", "Bond"}};
    for (const auto& [entry, shownType] : cases) {
        const std::u16string tip = TipFor(kInputBin, entry);
        EXPECT_NE(tip.find(TypeName(shownType)), std::u16string::npos) << shownType;
    }
}

TEST_F(PaperSourceDialog, AutoShowsTheJobPaperOnlyOnThePaperSources) {
    Set("PaperType", "Recycled");
    const std::u16string recycled = TypeName("Recycled");
    std::u16string ivory;
    data_.GetOptionDisplayNameW("PaperColor", "Ivory", ivory);
    const std::u16string withJob = TipFor(kInputBin, u"Auto Select");
    EXPECT_NE(withJob.find(recycled), std::u16string::npos) << std::string(withJob.begin(), withJob.end());
    EXPECT_NE(withJob.find(ivory), std::u16string::npos);

    const std::u16string transparency = TipFor(kOhpTray, u"Auto Select");
    EXPECT_EQ(transparency.find(recycled), std::u16string::npos) << "the transparency tray shows no job paper";
    EXPECT_EQ(transparency.find(ivory), std::u16string::npos);

    Set("PaperType", "None");
    const std::u16string none = TipFor(kInputBin, u"Auto Select");
    EXPECT_EQ(none.find(TypeName("None")), std::u16string::npos) << "no type is shown for \"None\"";
    EXPECT_NE(none.find(ivory), std::u16string::npos);
}

TEST_F(PaperSourceDialog, TheBypassEntryShowsTheBypassTypeOrTheTransparencyName) {
    Set("BypassPaperType", "Labels");
    std::u16string labels;
    data_.GetOptionDisplayNameW("BypassPaperType", "Labels", labels);
    ASSERT_EQ(labels, u"Labels (64-90gsm)");
    // The weight part of the type's name is left out.
    const std::u16string bypass = TipFor(kInputBin, u"Bypass Tray");
    EXPECT_NE(bypass.find(u"Labels"), std::u16string::npos);
    EXPECT_EQ(bypass.find(u"gsm"), std::u16string::npos);
    // Transparencies in the bypass tray of the transparency list, with the PostScript PDL.
    Set("PDLKind", "PS");
    Set("InputBin", "Tray1");
    Set("OHPPaperType", "Plain");
    const std::u16string tip = TipFor(kOhpTray, u"Bypass Tray");
    EXPECT_NE(tip.find(u"Plain"), std::u16string::npos) << "the transparency paper type, not the bypass one";
    Set("OHPPaperType", "OHP");
    Set("PDLKind", "ZRN");
    EXPECT_NE(TipFor(kOhpTray, u"Bypass Tray").find(u"Labels"), std::u16string::npos) << "other PDLs: the bypass type";
    EXPECT_EQ(tip.find(u"Labels"), std::u16string::npos);
}

TEST_F(PaperSourceDialog, TheTooltipPadsEachColumnToItsWidth) {
    const std::u16string autoTip = TipFor(kInputBin, u"Auto Select");
    const std::u16string trayTip = TipFor(kInputBin, u"Tray 1");
    ASSERT_FALSE(autoTip.empty());
    ASSERT_FALSE(trayTip.empty());
    // The title column: the title and its blanks measure the same for both entries, within one
    // blank (the blanks are whole).
    HWND measureWindow = nullptr;
    int autoTitle = 0, trayTitle = 0, blank = 0;
    RunDialog(kPaperSource, {[&](HWND dlg) {
                  measureWindow = GetDlgItem(dlg, kInputBin);
                  HDC dc = GetDC(measureWindow);
                  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
                  HGDIOBJ previous = SelectObject(dc, font);
                  auto measure = [&](const std::u16string& text) {
                      RECT rect{};
                      DrawTextW(dc, text.c_str(), -1, &rect, DT_CALCRECT);
                      return static_cast<int>(rect.right);
                  };
                  const size_t autoEnd = autoTip.find_first_not_of(u' ', std::u16string(u"Auto Select").size());
                  const size_t trayEnd = trayTip.find_first_not_of(u' ', std::u16string(u"Tray 1").size());
                  autoTitle = measure(autoTip.substr(0, autoEnd));
                  trayTitle = measure(trayTip.substr(0, trayEnd));
                  blank = measure(u" ");
                  SelectObject(dc, previous);
                  ReleaseDC(measureWindow, dc);
                  KwPlat::PressCancel(dlg);
              }});
    ASSERT_GT(blank, 0);
    EXPECT_GT(autoTitle, 0);
    EXPECT_LE(std::abs(autoTitle - trayTitle), blank) << "the columns line up";
    // The type column follows the title's blanks for an entry without size.
    EXPECT_NE(autoTip.find(TypeName("Plain")), std::u16string::npos);
}

TEST_F(PaperSourceDialog, TheListWidensToItsColumnsOrKeepsFixedColumns) {
    Set("PaperSize_Tray1", "*Size:210000,297000");
    Set("PaperDirection_Tray1", "LEF");
    DroppedList wide, fixed;
    int du123 = 0, du164 = 0;
    RunDialog(kPaperSource, {[&](HWND dlg) {
                  wide = Drop(Narrowed(GetDlgItem(dlg, kInputBin)));
                  KwPlat::PressCancel(dlg);
              }});
    Set("pfsst_UseComboBoxExtension", "Off");
    RunDialog(kPaperSource, {[&](HWND dlg) {
                  fixed = Drop(GetDlgItem(dlg, kInputBin));
                  du123 = DialogUnitsX(dlg, 123);
                  du164 = DialogUnitsX(dlg, 164);
                  KwPlat::PressCancel(dlg);
              }});
    ASSERT_GT(wide.itemHeight, 0);
    EXPECT_GT(wide.picture.width, wide.comboWidth) << "the list takes the width of its columns";
    EXPECT_LE(fixed.picture.width, fixed.comboWidth + 2);
    // Tray 1 (entry 2): the type at 123 dialog units, up to the edge without a colour.
    EXPECT_GT(fixed.Ink(2, du123, std::min(du164, fixed.picture.width)), 10);
}

TEST_F(PaperSourceDialog, FeedIconsFollowTheTrayDirectionAndTheFeeder) {
    struct Case {
        const char* direction;
        const char* feeder;
    };
    // SEF/LR and LEF/FB both show 22720; SEF/FB shows 22721; no direction shows none.
    const Case cases[] = {{"SEF", "LR"}, {"LEF", "FB"}, {"SEF", "FB"}, {"", "LR"}};
    std::vector<std::vector<uint32_t>> icons;
    std::vector<int> ink;
    for (const Case& c : cases) {
        Set("PaperDirection_Tray1", c.direction);
        Set("pfsst_FeedDirection", c.feeder);
        DroppedList list;
        RunDialog(kPaperSource, {[&](HWND dlg) {
                      list = Drop(GetDlgItem(dlg, kInputBin));
                      KwPlat::PressCancel(dlg);
                  }});
        // The icon sits after the widest title and its gap: find the first inked column after the
        // title text of entry 2 (Tray 1) in the band, from the small-icon column on.
        icons.push_back(list.Block(2, 0, list.picture.width));
        ink.push_back(list.Ink(2, 0, list.picture.width));
    }
    EXPECT_EQ(icons[0], icons[1]) << "the same icon";
    EXPECT_NE(icons[0], icons[2]) << "the other icon";
    EXPECT_LT(ink[3], ink[0]) << "no icon without a direction";
}

TEST_F(PaperSourceDialog, TheOpenTrayListAsReviewed) {
    Set("PaperSize_Tray1", "*Size:210000,297000");
    Set("PaperDirection_Tray1", "LEF");
    Set("PaperSize_Tray2", "*Size:297000,420000");
    Set("PaperDirection_Tray2", "SEF");
    Set("PaperColor_Tray2", "Ivory");
    DroppedList list;
    RunDialog(kPaperSource, {[&](HWND dlg) {
                  list = Drop(GetDlgItem(dlg, kInputBin));
                  KwPlat::PressCancel(dlg);
              }});
    const std::string reviewed = std::string(KWPF_TEST_DATA_DIR) + "/controls/data/papersourcelist.png";
    if (const char* update = std::getenv("KWPF_UPDATE_PICTURES"); update && *update == '1') {
        ASSERT_TRUE(KwPlat::SavePicturePng(list.picture, reviewed));
    }
    KwPlat::WindowPicture expected;
    ASSERT_TRUE(KwPlat::LoadPicturePng(reviewed, expected)) << reviewed;
    ASSERT_EQ(list.picture.width, expected.width);
    ASSERT_EQ(list.picture.height, expected.height);
    int differing = 0;
    for (size_t i = 0; i < expected.pixels.size(); ++i) {
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = static_cast<int>((list.picture.pixels[i] >> shift) & 0xFF) -
                          static_cast<int>((expected.pixels[i] >> shift) & 0xFF);
            if (d > 48 || d < -48) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_LE(differing, static_cast<int>(expected.pixels.size() / 200));
}

// A font whose blank has no width: the list measures its blanks as nothing, every other text as
// the dialog font does.
class ZeroBlankInputBin : public Kwpf::CComboBox_InputBinAndPaperInfo {
public:
    using CComboBox_InputBinAndPaperInfo::CComboBox_InputBinAndPaperInfo;
    int MeasureText(const std::u16string& text) override {
        if (text.find_first_not_of(u' ') == std::u16string::npos) return 0;
        return CComboBox_InputBinAndPaperInfo::MeasureText(text);
    }
};

TEST_F(PaperSourceDialog, ABlankWithoutWidthPadsTheTooltipWithNothing) {
    Set("PaperSize_Tray1", "*Size:210000,297000");
    Set("PaperDirection_Tray1", "LEF");
    Set("PaperColor_Tray1", "Ivory");
    std::u16string tip, expected, measuredTip;
    bool answered = false;
    RunDialog(kPaperSource, {[&](HWND dlg) { KwPlat::PickText(Narrowed(GetDlgItem(dlg, kInputBin)), u"Tray 1"); },
                             [&](HWND dlg) {
                                 KwPlat::DrainMessages();
                                 {
                                     ZeroBlankInputBin list(host_.get(), &data_, dlg, "CMB_T016_InputBin", true);
                                     Kwpf::CMsgInfo refresh(WM_NULL, 0, 0, dlg);
                                     if (list.Initialize(nullptr)) list.Refresh(refresh);
                                     answered = list.GetCurrentOptionTitle(tip);
                                     if (const Kwpf::CTrayInfo* info = list.GetTrayInfo("Tray1")) {
                                         expected = u"Tray 1" + info->m_sizeText + info->m_typeText + info->m_colorText;
                                     }
                                 }
                                 KwPlat::Hover(GetDlgItem(dlg, kInputBin), measuredTip);
                                 KwPlat::PressCancel(dlg);
                             }});
    ASSERT_TRUE(answered);
    ASSERT_GT(expected.size(), std::u16string(u"Tray 1").size()) << "Tray 1 has its columns";
    EXPECT_EQ(tip, expected) << "the columns follow each other without blanks";
    EXPECT_GT(measuredTip.size(), expected.size()) << "a blank with width pads the same entry";
}

}  // namespace
}  // namespace KwCtlTest
