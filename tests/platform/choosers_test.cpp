// The colour and font choosers answered by the scripted user and recorded: the answer written
// back, cancelling, the records' fields, the checks the dialogs make before they take an
// answer, and the records of the wrong size or without their buffers.
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testmachine.h"

namespace {

class ChooserTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwPlat::ClearAnswers();
        owner_ = CreateWindowExW(0, u"AppFrame", u"Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                 nullptr, nullptr, nullptr);
        for (int i = 0; i < 16; ++i) custom_[i] = RGB(i, i, i);
    }
    void TearDown() override {
        DestroyWindow(owner_);
        KwPlat::ClearAnswers();
    }
    CHOOSECOLORW Colour(DWORD flags) {
        CHOOSECOLORW cc{};
        cc.lStructSize = sizeof cc;
        cc.hwndOwner = owner_;
        cc.rgbResult = RGB(10, 20, 30);
        cc.lpCustColors = custom_;
        cc.Flags = flags;
        return cc;
    }
    CHOOSEFONTW Font(DWORD flags) {
        font_ = LOGFONTW{};
        font_.lfHeight = -16;
        const char16_t face[] = u"DejaVu Sans";
        std::copy(face, face + sizeof(face) / sizeof(face[0]), font_.lfFaceName);
        CHOOSEFONTW cf{};
        cf.lStructSize = sizeof cf;
        cf.hwndOwner = owner_;
        cf.lpLogFont = &font_;
        cf.Flags = flags;
        cf.rgbColors = RGB(1, 2, 3);
        return cf;
    }
    HWND owner_ = nullptr;
    COLORREF custom_[16] = {};
    LOGFONTW font_{};
};

TEST_F(ChooserTest, ColourAnsweredCancelledAndRecorded) {
    KwPlat::AnswerColorDialog(RGB(200, 0, 40) | 0xFF000000u);
    KwPlat::CancelColorDialog();
    CHOOSECOLORW cc = Colour(CC_RGBINIT | CC_FULLOPEN);
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(200, 0, 40)) << "only the colour bytes come back";
    EXPECT_EQ(custom_[5], RGB(5, 5, 5)) << "custom colours are left as they are";
    CHOOSECOLORW again = Colour(0);
    EXPECT_FALSE(ChooseColorW(&again));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled, not failed";
    EXPECT_EQ(again.rgbResult, RGB(10, 20, 30));
    CHOOSECOLORW unanswered = Colour(0);
    EXPECT_FALSE(ChooseColorW(&unanswered)) << "without an answer the chooser is cancelled";
    const auto shown = KwPlat::GetColorDialogs();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].owner, owner_);
    EXPECT_EQ(shown[0].flags, static_cast<unsigned>(CC_RGBINIT | CC_FULLOPEN));
    EXPECT_EQ(shown[0].initial, RGB(10, 20, 30));
    ASSERT_EQ(shown[0].customColors.size(), 16u);
    EXPECT_EQ(shown[0].customColors[15], RGB(15, 15, 15));
    EXPECT_TRUE(shown[0].chosen);
    EXPECT_EQ(shown[0].result, RGB(200, 0, 40));
    EXPECT_FALSE(shown[1].chosen);
    KwPlat::ClearAnswers();
    EXPECT_TRUE(KwPlat::GetColorDialogs().empty());
}

TEST_F(ChooserTest, ColourRequestsThatFail) {
    struct Case {
        const char* what;
        DWORD size;
        bool custom;
        bool badOwner;
        DWORD error;
    };
    const Case cases[] = {
        {"record of another size", sizeof(CHOOSECOLORW) - 4, true, false, CDERR_STRUCTSIZE},
        {"no custom colours", sizeof(CHOOSECOLORW), false, false, CDERR_INITIALIZATION},
        {"owner that is no window", sizeof(CHOOSECOLORW), true, true, CDERR_INITIALIZATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KwPlat::AnswerColorDialog(RGB(1, 1, 1));
        CHOOSECOLORW cc = Colour(0);
        cc.lStructSize = c.size;
        if (!c.custom) cc.lpCustColors = nullptr;
        if (c.badOwner) cc.hwndOwner = reinterpret_cast<HWND>(0x7777);
        EXPECT_FALSE(ChooseColorW(&cc));
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        KwPlat::ClearAnswers();
    }
    EXPECT_FALSE(ChooseColorW(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST_F(ChooserTest, FontAnsweredIntoTheLogFont) {
    KwPlat::FontChoice choice;
    choice.face = u"DejaVu Serif";
    choice.pointSize = 240;
    choice.weight = FW_BOLD;
    choice.italic = true;
    choice.underline = true;
    choice.colour = RGB(0, 128, 0);
    KwPlat::AnswerFontDialog(choice);
    KwPlat::AnswerFontDialog(choice);
    CHOOSEFONTW cf = Font(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS);
    ASSERT_TRUE(ChooseFontW(&cf));
    EXPECT_EQ(std::u16string(font_.lfFaceName), u"DejaVu Serif");
    EXPECT_EQ(font_.lfHeight, -32) << "24 points at 96 dots per inch";
    EXPECT_EQ(font_.lfWeight, FW_BOLD);
    EXPECT_EQ(font_.lfItalic, 1);
    EXPECT_EQ(font_.lfUnderline, 1);
    EXPECT_EQ(cf.iPointSize, 240);
    EXPECT_EQ(cf.rgbColors, RGB(0, 128, 0));
    EXPECT_EQ(cf.nFontType, SCREEN_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE);
    // Without CF_EFFECTS the effects and colour are not offered and not written.
    CHOOSEFONTW plain = Font(CF_SCREENFONTS);
    ASSERT_TRUE(ChooseFontW(&plain));
    EXPECT_EQ(font_.lfUnderline, 0);
    EXPECT_EQ(plain.rgbColors, RGB(1, 2, 3));
    const auto shown = KwPlat::GetFontDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].initialFace, u"DejaVu Sans");
    EXPECT_EQ(shown[0].initialHeight, -16);
    EXPECT_TRUE(shown[0].chosen);
    EXPECT_EQ(shown[0].result.face, u"DejaVu Serif");
    EXPECT_TRUE(shown[0].result.underline);
    EXPECT_TRUE(shown[1].initialFace.empty()) << "without CF_INITTOLOGFONTSTRUCT the dialog does not read it";
    EXPECT_FALSE(shown[1].result.underline);
}

TEST_F(ChooserTest, FontAnswersTheDialogWouldNotTake) {
    struct Case {
        const char* what;
        DWORD flags;
        const char16_t* face;
        int pointSize;
        const char* note;  // empty: taken
    };
    const Case cases[] = {
        {"in range", CF_LIMITSIZE, u"DejaVu Sans", 120, ""},
        {"too large", CF_LIMITSIZE, u"DejaVu Sans", 130, "size outside the allowed range"},
        {"too small", CF_LIMITSIZE, u"DejaVu Sans", 70, "size outside the allowed range"},
        {"missing face", CF_FORCEFONTEXIST, u"No Such Face", 100, "face not installed"},
        {"missing face allowed", 0, u"No Such Face", 100, ""},
        {"TrueType only", CF_TTONLY, u"No Such Face", 100, "not a TrueType face"},
        {"TrueType face", CF_TTONLY, u"DejaVu Sans", 100, ""},
        {"no face", 0, u"", 100, "no face name that fits a LOGFONTW"},
        {"face too long", 0, u"A face name far longer than thirty-one characters", 100,
         "no face name that fits a LOGFONTW"},
        {"no size", 0, u"DejaVu Sans", 0, "no size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KwPlat::ClearAnswers();
        KwPlat::FontChoice choice;
        choice.face = c.face;
        choice.pointSize = c.pointSize;
        KwPlat::AnswerFontDialog(choice);
        CHOOSEFONTW cf = Font(CF_SCREENFONTS | c.flags);
        cf.nSizeMin = 8;
        cf.nSizeMax = 12;
        const bool taken = std::string(c.note).empty();
        EXPECT_EQ(ChooseFontW(&cf), taken ? TRUE : FALSE);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        const auto shown = KwPlat::GetFontDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].chosen, taken);
        EXPECT_EQ(shown[0].note, c.note);
        if (!taken) {
            EXPECT_EQ(std::u16string(font_.lfFaceName), u"DejaVu Sans") << "the font is left as it was";
        }
    }
}

TEST_F(ChooserTest, FontRequestsThatFail) {
    CHOOSEFONTW cf = Font(0);
    cf.lStructSize = sizeof(CHOOSEFONTW) + 4;
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    cf = Font(0);
    cf.lpLogFont = nullptr;
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
    cf = Font(CF_LIMITSIZE);
    cf.nSizeMin = 20;
    cf.nSizeMax = 10;
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CFERR_MAXLESSTHANMIN));
    EXPECT_TRUE(KwPlat::GetFontDialogs().empty()) << "a request that fails shows nothing";
}

}  // namespace
