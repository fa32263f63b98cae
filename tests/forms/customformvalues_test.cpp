// The value controls of the custom paper forms dialog: the range text in each unit, the name
// rule, the width box's range checks and arrows, and a form that may not be resized.
#include <gtest/gtest.h>

#include "controlfixture.h"
#include "forms/customform.h"
#include "forms/customformvalues.h"
#include "paper/forms.h"

namespace {

using KwCtlTest::ControlFixture;

const std::string kDialog = "DLG_D052_CustomForm";
constexpr int kList = 20484, kName = 20491, kWidth = 20464, kWidthSpin = 20465, kLength = 20466, kRange = 20475;

class CustomFormValuesTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        KwPlat::SetFormsAccess(true, true, true);
        ASSERT_TRUE(Kwpf::CForm::GetInstance(&manager_)->ReloadForms());
        // The description's limits: 100.0 to 297.0 mm wide, 148.0 to 432.0 mm long.
        data_.SetOptionString("PDLKind", "PCL");
        data_.SetOptionString("PaperSize", "SpecifySize");
        data_.SetOptionInt("CustomPageWidth", 2100);
        data_.SetOptionInt("CustomPageLength", 2970);
        KwPlat::ClearMessageBoxes();
    }

    // The dialog opens in the description's default unit; these tests read millimetres.
    void Millimetres(HWND dialog) {
        data_.SetOptionString("Units", "Millimeters");
        PostMessageW(dialog, Kwpf::WM_DSP_REFRESH, 0, 0);
    }

    int Number(const std::string& feature) {
        int value = 0;
        data_.GetOptionInt(feature, value);
        return value;
    }
};

TEST(FormInsertsTest, InsertsAreFilledWithTheirTextsOnly) {
    struct Case {
        const char16_t* format;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"%1.%2", u"12.5"},
        {u"%2 then %1", u"5 then 12"},
        // Directives of printf and inserts without a text stay harmless.
        {u"%d%s%n %3 100%%", u"%d%s%n  100%"},
        {u"%1", u"12"},
        {u"tail %", u"tail %"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kwpf::FillInserts(c.format, {u"12", u"5"}), c.expected);
    }
    EXPECT_EQ(Kwpf::FillInserts(u"%1", {u"%s%n"}), u"%s%n");
}

TEST_F(CustomFormValuesTest, TheRangeTextFollowsTheUnit) {
    struct Case {
        const char* units;
        const char* separator;
        const char16_t* text;
    };
    const Case cases[] = {
        {"Millimeters", ".", u"Width: 100.0 to 297.0 mm, Length: 148.0 to 432.0 mm"},
        {"Millimeters", ",", u"Width: 100,0 to 297,0 mm, Length: 148,0 to 432,0 mm"},
        {"Inches", ".", u"Width: 3.94 to 11.69 in., Length: 5.83 to 17.01 in."},
        {"Point", ".", u"Width: 283 to 842 pt, Length: 419 to 1225 pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        data_.SetOptionString("DecimalComma", c.separator);
        std::u16string text;
        RunDialog(kDialog, {[&](HWND d) {
                                data_.SetOptionString("Units", c.units);
                                PostMessageW(d, Kwpf::WM_DSP_REFRESH, 0, 0);
                            },
                            [&](HWND d) {
                                text = Text(d, kRange);
                                KwPlat::PressCancel(d);
                            }});
        EXPECT_EQ(text, c.text);
        data_.SetOptionString("Units", "Millimeters");
    }
}

TEST_F(CustomFormValuesTest, TheNameMayNotBeEmptyNorBeginWithABlankOrABackslash) {
    struct Case {
        const char16_t* typed;
        bool accepted;
    };
    const Case cases[] = {
        {u"Memo", true}, {u"A b", true}, {u" Memo", false}, {u"\\Memo", false}, {u"   ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.accepted);
        KwPlat::ClearMessageBoxes();
        std::u16string shown;
        RunDialog(kDialog, {[&](HWND d) {
                                KwPlat::TypeText(GetDlgItem(d, kName), c.typed);
                                SetFocus(GetDlgItem(d, kLength));
                            },
                            [&](HWND d) {
                                shown = Text(d, kName);
                                KwPlat::PressCancel(d);
                            }});
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.accepted ? 0u : 1u);
        EXPECT_EQ(shown, c.accepted ? std::u16string(c.typed) : u"New Form");
        std::u16string name;
        data_.GetOptionW("CustomFormName", name);
        EXPECT_EQ(name, c.accepted ? std::u16string(c.typed) : u"New Form");
        // Typing made the form savable.
        std::string save;
        data_.GetOptionString("SaveCustomForm", save);
        EXPECT_EQ(save, "Enable");
    }
}

TEST_F(CustomFormValuesTest, AWidthOutsideTheLimitsIsRefusedWhenTheBoxIsLeft) {
    struct Case {
        int setting;          // the width stored before typing
        const char16_t* typed;
        size_t messages;
        const char16_t* shown;  // in the box afterwards
        int stored;
    };
    const Case cases[] = {
        {2100, u"150.5", 0, u"150.5", 1505},
        // Above the limit: the stored width comes back, with the range message.
        {2100, u"500.0", 1, u"210.0", 2100},
        // The stored width itself lies outside: the limit crossed replaces it.
        {3500, u"999", 1, u"297.0", 2970},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        KwPlat::ClearMessageBoxes();
        data_.SetOptionInt("CustomPageWidth", c.setting);
        std::u16string shown;
        RunDialog(kDialog, {[&](HWND d) { Millimetres(d); },
                            [&](HWND d) {
                                KwPlat::TypeText(GetDlgItem(d, kWidth), c.typed);
                                SetFocus(GetDlgItem(d, kLength));
                            },
                            [&](HWND d) {
                                shown = Text(d, kWidth);
                                KwPlat::PressCancel(d);
                            }});
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.messages);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Number("CustomFormWidth"), c.stored);
    }
}

TEST_F(CustomFormValuesTest, ArrowsChangeTheBoxButNotTheSetting) {
    std::u16string shown;
    int during = 0;
    RunDialog(kDialog, {[&](HWND d) { Millimetres(d); },
                        [&](HWND d) {
                            SetFocus(GetDlgItem(d, kWidth));
                            KwPlat::Spin(GetDlgItem(d, kWidthSpin), 2);
                            shown = Text(d, kWidth);
                            during = Number("CustomFormWidth");
                            KwPlat::PressCancel(d);
                        }});
    EXPECT_EQ(shown, u"210.2");
    EXPECT_EQ(during, 2100);
}

TEST_F(CustomFormValuesTest, ASharedFormThatMayNotBeChangedShowsItsSizeDimmed) {
    Kwpf::CForm* forms = Kwpf::CForm::GetInstance(&manager_);
    Kwpf::PaperSizeEntry form;
    form.displayName = u"Shared";
    form.width = 120000;
    form.length = 180000;
    form.imageableArea[1] = form.length;
    form.imageableArea[2] = form.width;
    form.kind = Kwpf::PaperSizeKind::Common;
    ASSERT_TRUE(forms->AddForm(form));
    // Forms may be added to the database but not changed.
    KwPlat::SetFormsAccess(true, false, true);
    ASSERT_TRUE(forms->ReloadForms());
    ASSERT_EQ(forms->GetFormDatabaseAccess(), Kwpf::kFormAccessAdd);
    bool before = false, after = true;
    RunDialog(kDialog, {[&](HWND d) {
                            before = IsWindowEnabled(GetDlgItem(d, kWidth)) != FALSE;
                            KwPlat::Pick(GetDlgItem(d, kList), 0);
                        },
                        [&](HWND d) {
                            after = IsWindowEnabled(GetDlgItem(d, kWidth)) != FALSE;
                            KwPlat::PressCancel(d);
                        }});
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
}

}  // namespace
