// The sheets-per-subset box of the poster and booklet dialog, typed into by the scripted user:
// a count over the folding and stapling maximum asks whether to turn the finishing off.
#include <gtest/gtest.h>
#include <kwplat/user.h>

#include <string>

#include "samplefixture.h"

namespace {

using namespace KwPageTest;

constexpr int kBooklet = 6102, kSheets = 63201, kSheetsSpin = 63203;
const std::string kSubsetspinPosterBooklet = "DLG_D061_PosterBooklet";

class SubsetSpinTest : public SampleDialogTest {
protected:
    SubsetSpinTest() { dialogName_ = kSubsetspinPosterBooklet; }
    void SetUp() override {
        SampleDialogTest::SetUp();
        if (HasFatalFailure()) return;
        SetBooklet("CustomSubsets");
    }
    // A folded and stapled booklet of custom subsets of up to 10 sheets, 5 to a subset.
    void SetBooklet(const char* divide) {
        Set("PageLayout", "Booklet");
        Set("Divide", divide);
        Set("BookletFinishing", "FoldAndStaple");
        Set("FoldingType", "BiFoldAndStapleMultiple");
        Set("MaxBookletNumber", "Max_10");
        Set("SheetsPerSubsets", "5");
    }
    static std::u16string Text(HWND dlg, int id) {
        WCHAR text[64] = {};
        GetWindowTextW(GetDlgItem(dlg, id), text, 64);
        return text;
    }
    // Types the count and leaves the box for the booklet button.
    static void TypeAndLeave(HWND dlg, const std::u16string& count) {
        ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kSheets), count));
        ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, kBooklet)));
        KwPlat::DrainMessages();
    }
};

TEST_F(SubsetSpinTest, TheBoxShowsTheStoredCount) {
    std::u16string shown, stepped;
    RunDialog({[&](HWND dlg) {
        shown = Text(dlg, kSheets);
        SetFocus(GetDlgItem(dlg, kSheets));
        KwPlat::Spin(GetDlgItem(dlg, kSheetsSpin), 1);
        KwPlat::DrainMessages();
        stepped = Text(dlg, kSheets);
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_EQ(shown, u"5");
    EXPECT_EQ(stepped, u"6");
    EXPECT_EQ(Setting("SheetsPerSubsets"), "6");
}

TEST_F(SubsetSpinTest, ACountOverTheMaximumTurnsTheFinishingOffOrIsTakenBack) {
    struct Case {
        const char* name;
        const char* divide;
        const char16_t* typed;
        int answer;              // the answer to the question, 0 when none is expected
        const char* sheets;      // "SheetsPerSubsets" afterwards
        const char16_t* shown;   // the box's text afterwards
        const char* finishing;   // "BookletFinishing" afterwards
        const char* folding;     // "FoldingType" afterwards
    } cases[] = {
        {"over, No", "CustomSubsets", u"12", IDNO, "5", u"5", "FoldAndStaple", "BiFoldAndStapleMultiple"},
        {"over, Yes", "CustomSubsets", u"12", IDYES, "12", u"12", "Off", "Off"},
        {"at the maximum", "CustomSubsets", u"10", 0, "10", u"10", "FoldAndStaple", "BiFoldAndStapleMultiple"},
        {"automatic subsets", "AutoSubsets", u"12", 0, "12", u"12", "FoldAndStaple", "BiFoldAndStapleMultiple"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBooklet(c.divide);
        KwPlat::ClearMessageBoxes();
        if (c.answer) KwPlat::QueueMessageBoxAnswer(c.answer);
        std::u16string shown;
        RunDialog({[&](HWND dlg) {
            TypeAndLeave(dlg, c.typed);
            shown = Text(dlg, kSheets);
            KwPlat::PressCancel(dlg);
        }});
        const auto boxes = KwPlat::GetMessageBoxes();
        EXPECT_EQ(boxes.size(), c.answer ? 1u : 0u);
        if (c.answer && !boxes.empty()) {
            EXPECT_NE(boxes[0].text.find(u"12"), std::u16string::npos) << Kwpf::WStringToUtf8(boxes[0].text);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Setting("SheetsPerSubsets"), c.sheets);
        EXPECT_EQ(Setting("BookletFinishing"), c.finishing);
        EXPECT_EQ(Setting("FoldingType"), c.folding);
    }
}

}  // namespace
