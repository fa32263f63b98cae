// The value controls of the custom paper forms dialog: the range text in each unit, the name
// rule, the width box's range checks and arrows, and a form that may not be resized.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "controlfixture.h"
#include "forms/customform.h"
#include "forms/customformvalues.h"
#include "paper/forms.h"

namespace {

using KwCtlTest::ControlFixture;

const std::string kCustomformvaluesDialog = "DLG_D052_CustomForm";
constexpr int kCustomformvaluesList = 20484, kCustomformvaluesName = 20491, kCustomformvaluesWidth = 20464, kWidthSpin = 20465, kCustomformvaluesLength = 20466, kRange = 20475;
constexpr int kSizeInfo = 20474, kPreview = 20478;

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
        data_.SetOptionString("Units", "Millimeter");
        PostMessageW(dialog, Kwpf::WM_DSP_REFRESH, 0, 0);
    }

    int Number(const std::string& feature) {
        int value = 0;
        data_.GetOptionInt(feature, value);
        return value;
    }

    // Stores a form of 120 x 180 mm.
    bool AddForm(const std::u16string& name, Kwpf::PaperSizeKind kind) {
        Kwpf::PaperSizeEntry form;
        form.displayName = name;
        form.width = 120000;
        form.length = 180000;
        form.imageableArea[1] = form.length;
        form.imageableArea[2] = form.width;
        form.kind = kind;
        return Kwpf::CForm::GetInstance(&manager_)->AddForm(form);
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
        {"Millimeter", ".", u"Width: 100.0 to 297.0 mm, Length: 148.0 to 432.0 mm"},
        {"Millimeter", ",", u"Width: 100,0 to 297,0 mm, Length: 148,0 to 432,0 mm"},
        {"Inches", ".", u"Width: 3.94 to 11.69 in., Length: 5.83 to 17.01 in."},
        {"Point", ".", u"Width: 283 to 842 pt, Length: 419 to 1225 pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        data_.SetOptionString("DecimalComma", c.separator);
        std::u16string text;
        RunDialog(kCustomformvaluesDialog, {[&](HWND d) {
                                data_.SetOptionString("Units", c.units);
                                PostMessageW(d, Kwpf::WM_DSP_REFRESH, 0, 0);
                            },
                            [&](HWND d) {
                                text = Text(d, kRange);
                                KwPlat::PressCancel(d);
                            }});
        EXPECT_EQ(text, c.text);
        data_.SetOptionString("Units", "Millimeter");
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
        RunDialog(kCustomformvaluesDialog, {[&](HWND d) {
                                KwPlat::TypeText(GetDlgItem(d, kCustomformvaluesName), c.typed);
                                SetFocus(GetDlgItem(d, kCustomformvaluesLength));
                            },
                            [&](HWND d) {
                                shown = Text(d, kCustomformvaluesName);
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
        RunDialog(kCustomformvaluesDialog, {[&](HWND d) { Millimetres(d); },
                            [&](HWND d) {
                                KwPlat::TypeText(GetDlgItem(d, kCustomformvaluesWidth), c.typed);
                                SetFocus(GetDlgItem(d, kCustomformvaluesLength));
                            },
                            [&](HWND d) {
                                shown = Text(d, kCustomformvaluesWidth);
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
    RunDialog(kCustomformvaluesDialog, {[&](HWND d) { Millimetres(d); },
                        [&](HWND d) {
                            SetFocus(GetDlgItem(d, kCustomformvaluesWidth));
                            KwPlat::Spin(GetDlgItem(d, kWidthSpin), 2);
                            shown = Text(d, kCustomformvaluesWidth);
                            during = Number("CustomFormWidth");
                            KwPlat::PressCancel(d);
                        }});
    EXPECT_EQ(shown, u"210.2");
    EXPECT_EQ(during, 2100);
}

TEST_F(CustomFormValuesTest, ASharedFormThatMayNotBeChangedShowsItsSizeDimmed) {
    Kwpf::CForm* forms = Kwpf::CForm::GetInstance(&manager_);
    ASSERT_TRUE(AddForm(u"Shared", Kwpf::PaperSizeKind::Common));
    // Forms may be added to the database but not changed.
    KwPlat::SetFormsAccess(true, false, true);
    ASSERT_TRUE(forms->ReloadForms());
    ASSERT_EQ(forms->GetFormDatabaseAccess(), Kwpf::kFormAccessAdd);
    bool before = false, after = true;
    RunDialog(kCustomformvaluesDialog, {[&](HWND d) {
                            before = IsWindowEnabled(GetDlgItem(d, kCustomformvaluesWidth)) != FALSE;
                            KwPlat::Pick(GetDlgItem(d, kCustomformvaluesList), 0);
                        },
                        [&](HWND d) {
                            after = IsWindowEnabled(GetDlgItem(d, kCustomformvaluesWidth)) != FALSE;
                            KwPlat::PressCancel(d);
                        }});
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
}

// Alt+D, the Delete of the dialog, is refused while the width box holds a text it cannot take:
// the box says why and keeps the focus, and the press is not taken as the Delete or Cancel one.
TEST_F(CustomFormValuesTest, AltDIsRefusedWhileTheWidthIsInvalid) {
    const struct {
        const char16_t* typed;
        const char* pressRecorded;
        size_t messages;
    } cases[] = {
        {u"abc", "False", 1},
        {u"500.0", "False", 1},
        {u"150.0", "True", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        KwPlat::ClearMessageBoxes();
        data_.SetOptionString("IsDefultCancelBtnDown", "False");
        std::string press;
        bool focusKept = false;
        RunDialog(kCustomformvaluesDialog, {[&](HWND d) { Millimetres(d); },
                            [&](HWND d) {
                                HWND width = GetDlgItem(d, kCustomformvaluesWidth);
                                SetFocus(width);
                                KwPlat::TypeText(width, c.typed);
                                KwPlat::HoldAltKey(width, 'D', true);
                                KwPlat::DrainMessages();
                                data_.GetOptionString("IsDefultCancelBtnDown", press);
                                focusKept = GetFocus() == width;
                                KwPlat::HoldAltKey(width, 'D', false);
                                KwPlat::PressCancel(d);
                            }});
        EXPECT_EQ(press, c.pressRecorded);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.messages);
        EXPECT_TRUE(focusKept);
    }
}

// The size text shows the selected form's size, and nothing for a new form: never the title of
// its setting.
TEST_F(CustomFormValuesTest, TheSizeTextShowsTheSelectedFormOnly) {
    ASSERT_TRUE(AddForm(u"Memo", Kwpf::PaperSizeKind::Local));
    ASSERT_TRUE(Kwpf::CForm::GetInstance(&manager_)->ReloadForms());
    std::u16string opened, picked, expected;
    RunDialog(kCustomformvaluesDialog, {[&](HWND d) {
                            opened = Text(d, kSizeInfo);
                            KwPlat::Pick(GetDlgItem(d, kCustomformvaluesList), 0);
                        },
                        [&](HWND d) {
                            picked = Text(d, kSizeInfo);
                            data_.GetOptionW("CustomFormSizeInfo", expected);
                            KwPlat::PressCancel(d);
                        }});
    EXPECT_EQ(opened, u"") << "a new form has no size to show yet";
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(picked, expected);
}

// What the preview shows of the form: the outline's width across a row and its height down a
// column through the form (first to last black pixel), and the preview's client size.
struct PreviewOutline {
    int width = 0, height = 0;
    RECT client{};
    int Side() const { return std::max(client.right - client.left, client.bottom - client.top); }
};

class CustomFormPreviewTest : public CustomFormValuesTest {
protected:
    PreviewOutline Outline(int width, int length) {
        data_.SetOptionInt("CustomPageWidth", width);
        data_.SetOptionInt("CustomPageLength", length);
        KwPlat::WindowPicture shown;
        PreviewOutline outline;
        RunDialog(kCustomformvaluesDialog, {[&](HWND d) {
                                HWND preview = GetDlgItem(d, kPreview);
                                KwPlat::DrainMessages();
                                GetClientRect(preview, &outline.client);
                                EXPECT_TRUE(KwPlat::RenderWindow(preview, shown));
                                KwPlat::PressCancel(d);
                            }});
        const auto black = [&](int x, int y) {
            return (shown.pixels[static_cast<size_t>(y * shown.width + x)] & 0xFFFFFF) == 0;
        };
        const auto span = [](int count, const std::function<bool(int)>& on) {
            int first = -1, last = -1;
            for (int i = 0; i < count; ++i) {
                if (!on(i)) continue;
                if (first < 0) first = i;
                last = i;
            }
            return first < 0 ? 0 : last - first + 1;
        };
        if (shown.width <= 0 || shown.height <= 0) return outline;
        outline.width = span(shown.width, [&](int x) { return black(x, shown.height / 4); });
        outline.height = span(shown.height, [&](int y) { return black(std::min(4, shown.width - 1), y); });
        return outline;
    }
};

// The preview draws the form in proportion to the largest form allowed. Under a maximum with a
// fraction (297.05 mm) a form of 297.0 mm lies within it and is drawn at the scale of the
// maximum, not shrunk as a form beyond it would be.
class CustomFormFractionalPreviewTest : public CustomFormPreviewTest {
protected:
    CustomFormFractionalPreviewTest() { descriptionOverlay_ = "*Feature: CustomFormWidth\n{\n    *MaxValue: 2970.5\n}\n"; }
};

TEST_F(CustomFormFractionalPreviewTest, AFormWithinAFractionalMaximumIsNotShrunk) {
    const PreviewOutline outline = Outline(2970, 2970);
    ASSERT_GT(outline.width, 0);
    // 297.0 mm of the longer maximum, 432.0 mm, across the preview's longer side.
    EXPECT_EQ(outline.width, static_cast<int>(2970.0 / 4320.0 * outline.Side()));
}

// A long narrow form within the limits is drawn whole: the preview's longer side stands for the
// longest form, so the outline's length fits into the preview and keeps the form's proportions.
TEST_F(CustomFormPreviewTest, ALongFormIsDrawnWhole) {
    const PreviewOutline outline = Outline(1500, 4200);
    ASSERT_GT(outline.width, 0);
    EXPECT_EQ(outline.width, static_cast<int>(1500.0 / 4320.0 * outline.Side()));
    EXPECT_EQ(outline.height, static_cast<int>(4200.0 / 4320.0 * outline.Side())) << "cut off by the preview's edge";
    EXPECT_LE(outline.height, outline.client.bottom - outline.client.top);
}

}  // namespace
