// The advanced paper selection of the sample: the custom size's entry names the current width
// and length by filling the name's placeholders in order, and choosing it opens its own dialog at
// once instead of changing the paper through the rules.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>

#include <algorithm>
#include <string>
#include <vector>

#include "samplefixture.h"

namespace {

using namespace KwPageTest;

// Opens the advanced paper selection through the scripted user and checks what the paper-size list
// shows and what picking the custom entry sets off. Each test writes the option's name and the two
// page measures first, since the entry's text is made from them, and then runs the dialog. The
// description text the fixture supplies decides how the pick ends: with the open action alone a
// second dialog comes up, with the refusing constraint added a message box appears instead.
constexpr int kPaperSize = 63142, kSummary = 63140, kZoom = 63143;
const std::string kDialog = "DLG_D007_AdvancedPaperSelection";

// The custom size opens a dialog of its own (the About dialog stands in for the custom-size one).
const char kCustomOpens[] = R"(
*Feature: PaperSize
{
    *Option: SpecifySize
    {
        *Action: OpenDialog
        {
            *Target: DLG_D029_About
        }
    }
}
)";

std::u16string TextOf(HWND dlg, int id) {
    WCHAR text[256] = {};
    GetWindowTextW(GetDlgItem(dlg, id), text, 256);
    return text;
}

class AdvancedPaperSelection : public SampleDialogTest {
protected:
    // The constructor, not SetUp, supplies the overlay: GoogleTest constructs the fixture before
    // it calls SetUp, so the text is in place when the base SetUp runs, and a derived fixture can
    // still replace it.
    AdvancedPaperSelection() { descriptionOverlay_ = kCustomOpens; }
    void SetUp() override {
        SampleDialogTest::SetUp();
        dialogName_ = kDialog;
    }
    // Opens the dialog anew on each call and cancels it, so the entries reflect the option name
    // set just before.
    std::vector<std::u16string> Entries() {
        std::vector<std::u16string> entries;
        RunDialog({[&](HWND dlg) {
            entries = ComboEntries(GetDlgItem(dlg, kPaperSize));
            KwPlat::PressCancel(dlg);
        }});
        return entries;
    }
};

// The last digit of a measure is cut, not rounded: 2159 gives 215 and 2794 gives 279. Width fills
// the first %s or %d and length the second; a third %s becomes empty, while %n and %x stay as they
// are. %% gives one percent sign without using up a value, so the %s after it still gets the
// width.
TEST_F(AdvancedPaperSelection, TheCustomEntryFillsTheNamesPlaceholdersInOrder) {
    struct Case {
        const char16_t* name;
        const char16_t* shown;
    } cases[] = {
        {u"Custom (%s x %s mm)", u"Custom (215 x 279 mm)"},
        {u"Custom %d x %d", u"Custom 215 x 279"},
        {u"%s / %s / %s %n %x", u"215 / 279 /  %n %x"},
        {u"100%% %s", u"100% 215"},
        {u"Custom Size", u"Custom Size"},
    };
    ASSERT_EQ(data_.SetOptionInt("CustomPageWidth", 2159), S_OK);
    ASSERT_EQ(data_.SetOptionInt("CustomPageLength", 2794), S_OK);
    for (const Case& c : cases) {
        data_.optionNames[{"PaperSize", "SpecifySize"}] = c.name;
        const std::vector<std::u16string> entries = Entries();
        EXPECT_NE(std::find(entries.begin(), entries.end(), std::u16string(c.shown)), entries.end())
            << Kwpf::WStringToUtf8(c.shown);
    }
}

TEST_F(AdvancedPaperSelection, ChoosingTheCustomSizeOpensItsDialogAtOnce) {
    const std::u16string custom = u"Custom (%s x %s mm)";
    data_.optionNames[{"PaperSize", "SpecifySize"}] = custom;
    ASSERT_EQ(data_.SetOptionInt("CustomPageWidth", 2100), S_OK);
    ASSERT_EQ(data_.SetOptionInt("CustomPageLength", 2970), S_OK);
    const std::string before = Setting("PaperSize");
    // Starting from another paper lets the last check tell a kept setting from a changed one.
    ASSERT_NE(before, "SpecifySize");
    HWND advanced = nullptr, opened = nullptr;
    std::u16string summary, zoom;
    RunDialog({[&](HWND dlg) {
                   advanced = dlg;
                   summary = TextOf(dlg, kSummary);
                   zoom = TextOf(dlg, kZoom);
                   // The pick goes by the finished label, so the measures set above must give
                   // exactly this text: 2100 and 2970 become 210 and 297.
                   KwPlat::PickText(GetDlgItem(dlg, kPaperSize), u"Custom (210 x 297 mm)");
               },
               [&](HWND top) {
                   opened = top;
                   KwPlat::PressCancel(top);
               },
               [&](HWND dlg) {
                   KwPlat::DrainMessages();
                   KwPlat::PressCancel(dlg);
               }});
    EXPECT_NE(opened, nullptr);
    EXPECT_NE(opened, advanced) << "the custom size's own dialog was on top";
    EXPECT_NE(summary.find(u"Paper Size"), std::u16string::npos);
    EXPECT_EQ(zoom, u"100%");
    EXPECT_EQ(Setting("PaperSize"), before) << "a cancelled custom size leaves the paper";
}

}  // namespace

namespace {

// The same, with a rule that does not allow the custom size at all.
const std::string kCustomRefused = std::string(kCustomOpens) + R"(
*ConstraintsArray: TestCustomSizeRefused
{
    *Constraint: LIST(IsOpenEdgeErasePropPage.False, NORMAL, NONE)
    *Constraint: LIST(PaperSize.SpecifySize, NOTALLOW, NONE)
}
)";

class AdvancedPaperSelectionRefused : public AdvancedPaperSelection {
protected:
    // Runs after the base constructor, so this text replaces the base's. It still contains the
    // open action, so it is the added constraint that keeps the dialog closed.
    AdvancedPaperSelectionRefused() { descriptionOverlay_ = kCustomRefused; }
};

TEST_F(AdvancedPaperSelectionRefused, ACustomSizeTheRulesForbidOpensNothingAndIsRefused) {
    data_.optionNames[{"PaperSize", "SpecifySize"}] = u"Custom (%s x %s mm)";
    ASSERT_EQ(data_.SetOptionInt("CustomPageWidth", 2100), S_OK);
    ASSERT_EQ(data_.SetOptionInt("CustomPageLength", 2970), S_OK);
    const std::string before = Setting("PaperSize");
    KwPlat::ClearMessageBoxes();
    HWND advanced = nullptr, top = nullptr;
    RunDialog({[&](HWND dlg) {
                   advanced = dlg;
                   KwPlat::PickText(GetDlgItem(dlg, kPaperSize), u"Custom (210 x 297 mm)");
                   KwPlat::DrainMessages();
                   // Read after the queue is drained but before the closing step, so a dialog
                   // opened by the pick would be found here instead of the first one.
                   top = KwPlat::TopWindow();
               },
               [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
    EXPECT_EQ(top, advanced) << "no other dialog was opened";
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 1u) << "the ordinary refusal";
    EXPECT_EQ(Setting("PaperSize"), before);
}

}  // namespace
