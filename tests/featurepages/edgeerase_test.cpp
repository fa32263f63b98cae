// The edge-erase sheet of the sample, opened as the Basic tab's button opens it: its page marks
// itself open while it is the active page, and a refused width keeps the page and the mark.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>

#include <memory>
#include <string>

#include "controlfixture.h"
#include "dialogs/dspcreator.h"
#include "dialogs/dspdlg.h"
#include "dialogs/uicommands.h"

namespace KwCtlTest {
namespace {

constexpr int kErase = 63120, kWidth = 63122;
const std::string kSheet = "DLG_D093_EdgeEraseSettings";

class EdgeEraseSheet : public ControlFixture {
protected:
    static HWND Page(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
    // What the page answers when the sheet asks whether it may be left.
    static LRESULT AskToLeave(HWND page) {
        NMHDR header{};
        header.hwndFrom = GetParent(page);
        header.code = PSN_KILLACTIVE;
        SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
        return GetWindowLongPtrW(page, DWLP_MSGRESULT);
    }
};

TEST_F(EdgeEraseSheet, ThePageIsMarkedOpenExactlyWhileItIsShown) {
    // Opened as the Basic tab's button opens it: a cancel puts the settings back as they were.
    for (const bool ok : {true, false}) {
        ASSERT_EQ(Setting("IsOpenEdgeErasePropPage"), "False");
        std::string whileShown;
        KwPlat::QueueAction([&] {
            HWND sheet = KwPlat::TopWindow();
            whileShown = Setting("IsOpenEdgeErasePropPage");
            if (ok) {
                KwPlat::PressOk(sheet);
            } else {
                KwPlat::PressCancel(sheet);
            }
        });
        std::unique_ptr<Kwpf::CDspDlg> dialog(Kwpf::CDspCreator::CreateDlg(host_.get(), &data_, 1, kSheet));
        ASSERT_NE(dialog, nullptr);
        const LONG_PTR end = Kwpf::CUICmd_OpenDlg(dialog.get(), &data_).Execute();
        KwPlat::ClearActions();
        EXPECT_EQ(end, ok ? IDOK : IDCANCEL);
        EXPECT_EQ(whileShown, "True") << (ok ? "OK" : "Cancel");
        EXPECT_EQ(Setting("IsOpenEdgeErasePropPage"), "False") << (ok ? "OK" : "Cancel");
    }
}

TEST_F(EdgeEraseSheet, LeavingWithARefusedWidthKeepsThePageAndTheMark) {
    struct Case {
        const char16_t* width;
        bool kept;            // the page refuses to be left
        const char* mark;     // IsOpenEdgeErasePropPage afterwards
        const char* stored;   // EdgeEraseWidth afterwards
        size_t messages;
    } cases[] = {
        {u"60", true, "True", "4", 1},
        {u"0", true, "True", "4", 1},
        {u"50", false, "False", "50", 0},
        {u"1", false, "False", "1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width, c.width + std::char_traits<char16_t>::length(c.width)));
        ASSERT_EQ(data_.SetOptionString("EdgeErase", "On"), S_OK);
        ASSERT_EQ(data_.SetOptionInt("EdgeEraseWidth", 4), S_OK);
        KwPlat::ClearMessageBoxes();
        LRESULT refused = -1;
        std::string mark, shown;
        RunDialog(kSheet, {[&](HWND sheet) {
            HWND page = Page(sheet);
            // Typed, then the sheet asks before the focus has left the box (Enter).
            SetWindowTextW(GetDlgItem(page, kWidth), reinterpret_cast<LPCWSTR>(c.width));
            refused = AskToLeave(page);
            mark = Setting("IsOpenEdgeErasePropPage");
            shown = KwCtlTest::ControlFixture::Text(page, kWidth) == u"4" ? "4" : "other";
            KwPlat::PressCancel(sheet);
        }});
        EXPECT_EQ(refused != 0, c.kept);
        EXPECT_EQ(mark, c.mark);
        if (c.kept) { EXPECT_EQ(shown, "4") << "the box shows the stored width again"; }
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.messages);
        int width = 0;
        data_.GetOptionInt("EdgeEraseWidth", width);
        EXPECT_EQ(std::to_string(width), c.stored);
    }
}

TEST_F(EdgeEraseSheet, TheWidthIsDimmedWhileNothingIsErased) {
    for (const char* erase : {"Off", "On"}) {
        ASSERT_EQ(data_.SetOptionString("EdgeErase", erase), S_OK);
        bool enabled = false, ticked = false;
        RunDialog(kSheet, {[&](HWND sheet) {
            HWND page = Page(sheet);
            enabled = IsWindowEnabled(GetDlgItem(page, kWidth)) != FALSE;
            ticked = SendMessageW(GetDlgItem(page, kErase), BM_GETCHECK, 0, 0) == BST_CHECKED;
            KwPlat::PressCancel(sheet);
        }});
        EXPECT_EQ(enabled, std::string(erase) == "On") << erase;
        EXPECT_EQ(ticked, std::string(erase) == "On") << erase;
    }
}

}  // namespace
}  // namespace KwCtlTest
