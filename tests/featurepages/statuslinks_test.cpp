// The printer-status button, the status link picture over the virtual clock and the maker's
// logo, in the "Saved Settings Samples" dialog; the shell's calls are read from the stand-in.
#include <gtest/gtest.h>
#include <kwplat/printdc.h>
#include <kwplat/user.h>

#include <string>

#include "papertab/statuslinks.h"
#include "samplefixture.h"
#include "settings/userregistry.h"

namespace {

using namespace KwPageTest;

class StatusLinksTest : public SampleDialogTest {
protected:
    void SetUp() override {
        SampleDialogTest::SetUp();
        KwPlat::ClearShellExecuted();
    }
    void TearDown() override {
        KwPlat::ClearShellExecuted();
        SampleDialogTest::TearDown();
    }
    // What the status program writes.
    void WriteBidiLink(DWORD value) {
        ASSERT_TRUE(Kwpf::WritePrinterUserDword(printer_, u"Printer Bidi", u"BidiLink", value));
    }
    static bool Shown(HWND dlg, int id) {
        HWND window = GetDlgItem(dlg, id);
        return IsWindowVisible(window) && IsWindowEnabled(window);
    }
};

TEST_F(StatusLinksTest, TheStatusButtonStartsTheStatusProgramForThePrinter) {
    RunDialog({[&](HWND dlg) {
        KwPlat::Click(GetDlgItem(dlg, kStatus));
        KwPlat::DrainMessages();
        KwPlat::PressCancel(dlg);
    }});
    const auto calls = KwPlat::GetShellExecuted();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].file.find(u"kwstatus.exe"), std::u16string::npos);
    // The printer's name is one quoted argument; nothing else joins it.
    EXPECT_EQ(calls[0].parameters.substr(0, 1), u"\"");
    EXPECT_EQ(calls[0].parameters.substr(calls[0].parameters.size() - 3), u" -u");
}

// The sample's status program is not installed: the press does not pass in silence, the
// shell tells the user it cannot find the program.
TEST_F(StatusLinksTest, AStatusProgramThatIsNotThereIsSaidSo) {
    KwPlat::ClearMessageBoxes();
    RunDialog({[&](HWND dlg) {
        KwPlat::Click(GetDlgItem(dlg, kStatus));
        KwPlat::DrainMessages();
        KwPlat::PressCancel(dlg);
    }});
    const auto boxes = KwPlat::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"Windows cannot find"), std::u16string::npos);
    EXPECT_NE(boxes[0].text.find(u"kwstatus.exe"), std::u16string::npos);
    KwPlat::ClearMessageBoxes();
}

TEST_F(StatusLinksTest, TheLinkFollowsWhatTheStatusProgramWrites) {
    struct Step {
        DWORD written;
        unsigned waited;  // ms on the virtual clock
        bool shown;
    } steps[] = {
        {1, 4000, false},  // not yet polled
        {1, 1000, true},   // the first tick, 5000 ms after the page opened
        {0, 5000, false},
        {7, 5000, false},  // only 1 shows the link
        {1, 5000, true},
    };
    std::vector<bool> seen;
    RunDialog({[&](HWND dlg) {
        seen.push_back(Shown(dlg, kBidiLink));  // hidden at first
        for (const Step& step : steps) {
            WriteBidiLink(step.written);
            KwPlat::AdvanceUiClock(step.waited);
            KwPlat::DrainMessages();
            seen.push_back(Shown(dlg, kBidiLink));
        }
        KwPlat::Click(GetDlgItem(dlg, kBidiLink));
        KwPlat::DrainMessages();
        KwPlat::PressCancel(dlg);
    }});
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_FALSE(seen[0]);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(seen[i + 1], steps[i].shown) << "step " << i;
    // A click on the link starts the status program.
    EXPECT_EQ(KwPlat::GetShellExecuted().size(), 1u);
}

TEST_F(StatusLinksTest, WithoutBidirectionalCommunicationTheLinkNeverShows) {
    Set("BiDirectionalCommunication", "Off");
    WriteBidiLink(1);
    bool shown = true;
    RunDialog({[&](HWND dlg) {
        KwPlat::AdvanceUiClock(20000);
        KwPlat::DrainMessages();
        shown = Shown(dlg, kBidiLink);
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_FALSE(shown);
}

TEST_F(StatusLinksTest, TheLogoOpensTheMakersWebSiteAtItsPictureSize) {
    RECT logo{};
    RunDialog({[&](HWND dlg) {
        GetClientRect(GetDlgItem(dlg, kLogo), &logo);
        KwPlat::Click(GetDlgItem(dlg, kLogo));
        KwPlat::DrainMessages();
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_EQ(logo.right, 48);
    EXPECT_EQ(logo.bottom, 24);
    const auto calls = KwPlat::GetShellExecuted();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, u"open");
    EXPECT_EQ(calls[0].file, u"https://www.kw-printers.example/");
    EXPECT_EQ(calls[0].showCommand, SW_SHOWNORMAL);
}

TEST_F(StatusLinksTest, AWebPageButtonWithoutAReachablePrinterOpensNothing) {
    RunDialog({[&](HWND dlg) {
        KwPlat::Click(GetDlgItem(dlg, kWebPage));
        KwPlat::DrainMessages();
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_TRUE(KwPlat::GetShellExecuted().empty());
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty()) << "a failure is not reported";
}

}  // namespace
