// The watermark editor driven by the scripted user: each refusal of OK with its message, the
// overwrite question, what OK fills in for the kind of watermark, and Defaults.
#include <gtest/gtest.h>

#include "controlfixture.h"
#include "testmachine.h"
#include "watermarktab/wmlist.h"

namespace {

using KwCtlTest::ControlFixture;

// Opens the watermark editor as a dialog and lets a list of steps act as the user, one step after
// another, until OK or Cancel closes it. The steps change settings through the data manager or
// click controls by their number, and the tests then look at the dialog result, the settings, the
// user watermarks and the recorded message boxes and choosers. What the editor needs to know
// beforehand, above all whether the watermark is new, is passed in settings written before it
// opens. Answers to message boxes and common dialogs are likewise given before the click that
// brings them up.
const std::string kEditor = "DLG_D026_EditWatermark";
constexpr int kDefaults = 41060;

class WatermarkEditorTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        list_ = Kwpf::CWaterMarkList::GetInstance(&data_);
        ASSERT_NE(list_, nullptr);
        // Starting without user watermarks means that a full list or a name already taken can only
        // come from what the test stores itself.
        list_->DeleteAllUser(&data_);
        KwPlat::ClearMessageBoxes();
    }

    void StoreUser(const std::u16string& name) {
        ASSERT_EQ(list_->Select(&data_, std::u16string()), S_OK);
        ASSERT_EQ(data_.SetOptionW("wmName", name), S_OK);
        ASSERT_EQ(list_->SaveAsUser(&data_, name), S_OK);
    }
    std::u16string Wide(const std::string& feature) {
        std::u16string value;
        data_.GetOptionW(feature, value);
        return value;
    }
    std::u16string StringOf(UINT id) {
        std::u16string text;
        data_.LoadString(id, text);
        return text;
    }

    Kwpf::CWaterMarkList* list_ = nullptr;
};

// One run of the editor, from the list and settings it opens on to its result. A caption of 0
// means that no message may appear at all, and a caption with answer 0 is a plain refusal that
// asks nothing.
struct OkCase {
    const char* title;
    const char* isNew;
    std::vector<std::u16string> stored;  // user watermarks before
    const char16_t* current;             // wmName when the editor opens
    const char16_t* typed;               // the name given in the editor
    const char* type;
    int answer;      // to a question, 0 for none
    UINT caption;    // of the one message, 0 for none
    INT_PTR result;  // IDCANCEL: OK was refused and Cancel closed the editor
};

TEST_F(WatermarkEditorTest, OkRefusesWhatCannotBeStoredAndAsksBeforeAnOverwrite) {
    // The list holds three user watermarks here. A, B and C leave no room for a new Memo, but
    // editing Memo beside A and B passes because it replaces its own entry. Renaming that Memo to
    // New would need a fourth entry and is refused. Taking the name of another stored watermark
    // brings the overwrite question instead, and the answer decides the result.
    const OkCase cases[] = {
        {"new", "True", {}, u"", u"Memo", "Text", 0, 0, IDOK},
        {"predefined name", "True", {}, u"", u"Draft", "Text", 0, 4071, IDCANCEL},
        {"list full", "True", {u"A", u"B", u"C"}, u"", u"Memo", "Text", 0, 4018, IDCANCEL},
        {"stored name, overwrite", "True", {u"Memo"}, u"", u"Memo", "Text", IDOK, 4020, IDOK},
        {"stored name, keep", "True", {u"Memo"}, u"", u"Memo", "Text", IDCANCEL, 4020, IDCANCEL},
        {"edit in a full list", "False", {u"A", u"B", u"Memo"}, u"Memo", u"Memo", "Text", 0, 0, IDOK},
        {"edit renamed onto another", "False", {u"A", u"Memo"}, u"Memo", u"A", "Text", IDCANCEL, 4020, IDCANCEL},
        {"edit renamed in a full list", "False", {u"A", u"B", u"Memo"}, u"Memo", u"New", "Text", 0, 4018, IDCANCEL},
        {"empty name", "True", {}, u"", u"", "Text", 0, 4095, IDCANCEL},
        {"bitmap without file", "True", {}, u"", u"Picture", "Bitmap", 0, 4073, IDCANCEL},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.title);
        list_->DeleteAllUser(&data_);
        for (const auto& name : c.stored) StoreUser(name);
        ASSERT_EQ(list_->Select(&data_, c.current), S_OK);
        ASSERT_EQ(data_.SetOptionW("wmName", c.current), S_OK);
        ASSERT_EQ(data_.SetOptionString("IsNewWatermark", c.isNew), S_OK);
        KwPlat::ClearMessageBoxes();
        // The third step is there for refusals: when OK does not close the editor, Cancel does,
        // and the result becomes IDCANCEL.
        const INT_PTR result = RunDialog(kEditor, {[&](HWND d) {
                                                       // The name is set inside the dialog because opening
                                                       // the editor for a new watermark replaces wmName
                                                       // with a proposed one.
                                                       data_.SetOptionW("wmName", c.typed);
                                                       data_.SetOptionString("wmType", c.type);
                                                       // 50 differs from the 100 expected after OK, which
                                                       // shows that OK put the scale back for a text
                                                       // watermark.
                                                       data_.SetOptionInt("wmScale", 50);
                                                       // The settings were changed behind the controls, so
                                                       // the dialog is told to refresh. The message is
                                                       // posted, so it is handled after this step has
                                                       // returned.
                                                       PostMessageW(d, Kwpf::WM_DSP_REFRESH, 0, 0);
                                                   },
                                                   [&](HWND d) {
                                                       // An answer is queued only for rows that expect a
                                                       // question, so none is left over for a message in a
                                                       // later row.
                                                       if (c.answer) KwPlat::QueueMessageBoxAnswer(c.answer);
                                                       KwPlat::PressOk(d);
                                                   },
                                                   [&](HWND d) { KwPlat::PressCancel(d); }});
        EXPECT_EQ(result, c.result);
        const auto boxes = KwPlat::GetMessageBoxes();
        ASSERT_EQ(boxes.size(), c.caption ? 1u : 0u);
        if (c.caption) { EXPECT_EQ(boxes[0].caption, StringOf(c.caption)); }
        if (c.result == IDOK) {
            // The stored name must be the typed one, which for a new watermark differs from the
            // name the editor proposed.
            EXPECT_TRUE(list_->IsUserDefined(c.typed));
            // A text watermark is stored without the bitmap's scale.
            int scale = 0;
            data_.GetOptionInt("wmScale", scale);
            EXPECT_EQ(scale, 100);
            std::string format;
            data_.GetOptionString("wmTimeFormat", format);
            EXPECT_EQ(format, "DateAndTime");
            std::string open;
            data_.GetOptionString("IsOpenWatermarkDialog", open);
            EXPECT_EQ(open, "False");
        }
    }
}

TEST_F(WatermarkEditorTest, ANewWatermarkStartsFromTheProposedNameAndText) {
    ASSERT_EQ(data_.SetOptionString("IsNewWatermark", "True"), S_OK);
    // Draft is the name current at opening. The editor moves it to wmOldName and puts its proposal
    // in wmName, so both can be checked after Cancel.
    ASSERT_EQ(data_.SetOptionW("wmName", u"Draft"), S_OK);
    RunDialog(kEditor, {[&](HWND d) { KwPlat::PressCancel(d); }});
    // Cancel puts the settings back only through the command that opens the editor.
    EXPECT_EQ(Wide("wmName"), StringOf(21089));
    EXPECT_EQ(Wide("wmText"), StringOf(21091));
    EXPECT_EQ(Wide("wmOldName"), u"Draft");
}

TEST_F(WatermarkEditorTest, DefaultsResetTheWatermarkButKeepTheTypedName) {
    ASSERT_EQ(data_.SetOptionString("IsNewWatermark", "True"), S_OK);
    std::u16string text;
    int angle = 0;
    // These values are set once the dialog is open, because opening it for a new watermark would
    // overwrite the name and text. Each differs from its default, so a Defaults button that did
    // nothing would be noticed: the angle has to go from 10 to 45.
    RunDialog(kEditor, {[&](HWND d) {
                            data_.SetOptionW("wmName", u"Memo");
                            data_.SetOptionInt("wmAngle", 10);
                            data_.SetOptionW("wmText", u"SECRET");
                            KwPlat::Click(GetDlgItem(d, kDefaults));
                        },
                        [&](HWND d) {
                            // Text and angle are read in a step of their own, after the click has
                            // been handled and before Cancel closes the dialog.
                            text = Wide("wmText");
                            data_.GetOptionInt("wmAngle", angle);
                            KwPlat::PressCancel(d);
                        }});
    EXPECT_EQ(Wide("wmName"), u"Memo");
    EXPECT_EQ(text, StringOf(21091));
    EXPECT_EQ(angle, 45);
}

TEST_F(WatermarkEditorTest, TheColourChooserStartsFromTheColourAndStoresTheChoice) {
    for (bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        ASSERT_EQ(data_.SetOptionString("IsNewWatermark", "False"), S_OK);
        // Colours are Windows COLORREF values with red in the lowest byte, so 0x123456 is red
        // 0x56, green 0x34 and blue 0x12, and the answer 0x0000FF is pure red.
        ASSERT_EQ(data_.SetOptionInt("wmColor", 0x123456), S_OK);
        if (choose) {
            KwPlat::AnswerColorDialog(0x0000FF);
        } else {
            KwPlat::CancelColorDialog();
        }
        // The recorded choosers pile up over both rounds, so the test counts from here and looks
        // at the last one.
        const size_t before = KwPlat::GetColorDialogs().size();
        RunDialog(kEditor, {[&](HWND d) { KwPlat::Click(GetDlgItem(d, 2606)); },
                            [&](HWND d) { KwPlat::PressCancel(d); }});
        const auto dialogs = KwPlat::GetColorDialogs();
        ASSERT_EQ(dialogs.size(), before + 1);
        const auto& shown = dialogs.back();
        // CC_RGBINIT makes the Windows chooser start from the colour it is handed; without the
        // flag the initial value would be ignored.
        EXPECT_EQ(shown.flags, unsigned(CC_RGBINIT));
        EXPECT_EQ(shown.initial, 0x123456u);
        ASSERT_EQ(shown.customColors.size(), 16u);
        // The first of the sixteen custom colours carries the current colour, and the last is
        // white.
        EXPECT_EQ(shown.customColors[0], 0x123456u);
        EXPECT_EQ(shown.customColors[15], 0xFFFFFFu);
        int colour = 0;
        data_.GetOptionInt("wmColor", colour);
        // Cancelling the chooser must leave the setting at 0x123456, although the colour was
        // passed to the dialog.
        EXPECT_EQ(colour, choose ? 0x0000FF : 0x123456);
    }
}

TEST_F(WatermarkEditorTest, TheBitmapChooserStoresTheFullPath) {
    ASSERT_EQ(data_.SetOptionString("IsNewWatermark", "False"), S_OK);
    // A bitmap watermark: the file is a bitmap's.
    ASSERT_EQ(data_.SetOptionString("wmType", "Bitmap"), S_OK);
    // The chooser takes only a file that exists.
    KwTest::WriteHostFile(KwPlat::MapPath(u"C:\\Windows\\Temp\\logo.bmp"), "BM");
    KwPlat::AnswerFileDialog(u"C:\\Windows\\Temp\\logo.bmp");
    RunDialog(kEditor, {[&](HWND d) { KwPlat::Click(GetDlgItem(d, 41011)); },
                        [&](HWND d) { KwPlat::PressCancel(d); }});
    // The setting keeps the Windows path as chosen, not the mapped host path under which the test
    // wrote the file.
    EXPECT_EQ(Wide("wmBitmap"), u"C:\\Windows\\Temp\\logo.bmp");
}

TEST_F(WatermarkEditorTest, WithoutSizeLimitsTheFontChooserDoesNotOpen) {
    ASSERT_EQ(data_.SetOptionString("IsNewWatermark", "False"), S_OK);
    const size_t before = KwPlat::GetFontDialogs().size();
    RunDialog(kEditor, {[&](HWND d) { KwPlat::Click(GetDlgItem(d, 2605)); },
                        [&](HWND d) { KwPlat::PressCancel(d); }});
    // Clicking the font button has no effect when the description gives no smallest and largest
    // size. WatermarkFontTest adds these limits and expects the chooser.
    EXPECT_EQ(KwPlat::GetFontDialogs().size(), before);
}

// The font's limits of a description that gives them; its stored font is a short text.
class WatermarkFontTest : public WatermarkEditorTest {
protected:
    // The overlay is set in the constructor because the test framework runs that before SetUp, so
    // it is in place when the base fixture sets itself up.
    WatermarkFontTest() {
        descriptionOverlay_ =
            "*Feature: wmLogfont\n{\n    *OEMDataType: TEMPORARY\n    *InputType: Text\n"
            "    *DataType: STR(185)\n    *MinValue: 8\n    *MaxValue: 72\n    *DefaultOption: \"Arial\"\n}\n";
    }
};

TEST_F(WatermarkFontTest, AShortStoredFontReachesTheChooserTerminatedWithTheLimits) {
    ASSERT_EQ(data_.SetOptionString("IsNewWatermark", "False"), S_OK);
    KwPlat::CancelFontDialog();
    const size_t before = KwPlat::GetFontDialogs().size();
    RunDialog(kEditor, {[&](HWND d) { KwPlat::Click(GetDlgItem(d, 2605)); },
                        [&](HWND d) { KwPlat::PressCancel(d); }});
    const auto dialogs = KwPlat::GetFontDialogs();
    ASSERT_EQ(dialogs.size(), before + 1);
    EXPECT_EQ(dialogs.back().flags, 0x42043u);
    // Both limits come from the MinValue and MaxValue lines of the overlay.
    EXPECT_EQ(dialogs.back().sizeMin, 8);
    EXPECT_EQ(dialogs.back().sizeMax, 72);
    // A Windows font face has room for 32 characters including the terminator, so a length below
    // 32 shows that the name was terminated and not read past its end.
    EXPECT_LT(dialogs.back().initialFace.size(), 32u);
    EXPECT_FALSE(dialogs.back().chosen);
}

}  // namespace
