// The custom paper forms dialog driven by the scripted user: how it opens for each kind of
// paper size, saving (with the swap of a length below the width, the overwrite question and
// the margin check), deleting, the add and share rules against both store maxima and the
// access levels of the forms database, OK with an entered size or a saved form, and the
// dialog on a device sheet.
#include <gtest/gtest.h>
#include <kwplat/gdi.h>

#include "controlfixture.h"
#include "dialogs/dspcreator.h"
#include "forms/customform.h"
#include "paper/forms.h"

namespace {

using KwCtlTest::ControlFixture;

// Opens the custom forms dialog with scripted steps and checks its controls, the message boxes it
// raised, the settings it wrote and the forms left in the two stores. A test fills the stores and
// the job's size first, then RunDialog passes the dialog window to one step after another. Answers
// to message boxes are queued before the action that raises them. Settings hold sizes in tenths of
// a millimetre and stored forms in micrometres, hence the factor of 100 between them. Tests that
// loop over cases clear the recorded boxes or the stores between rounds, since both outlast a
// dialog.
const std::string kDialog = "DLG_D052_CustomForm";
constexpr int kList = 20484, kName = 20491, kWidth = 20464, kLength = 20466, kAdd = 20470, kShare = 20471;
constexpr int kSave = 20472, kDelete = 20485;

// Captions of the messages (kwmf4500msg.dll).
std::u16string Caption(int id) {
    // Only the captions the tests compare are listed. Any other id gives an empty string, so a new
    // expectation needs its caption added here first.
    switch (id) {
    case 4047: return u"Custom Paper Size";
    default: return std::u16string();
    }
}

class CustomFormTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only, so this one has
        // to stop by itself before it uses manager_.
        if (HasFatalFailure()) return;
        // Full access is granted before the forms are reloaded. The test without access keeps the
        // same order when it takes the rights away.
        KwPlat::SetFormsAccess(true, true, true);
        ASSERT_NE(Forms(), nullptr);
        ASSERT_TRUE(Forms()->ReloadForms());
        // The remembered choice lives outside the fixture. It is put back to On so that a test
        // which unticked Share does not decide how the next dialog opens.
        Kwpf::RememberedFormSharing() = "On";
        KwPlat::ClearMessageBoxes();
    }

    // May give null. SetUp asserts that it does not, which is why the tests use the result without
    // checking it.
    Kwpf::CForm* Forms() { return Kwpf::CForm::GetInstance(&manager_); }

    // Stores a form straight into a store and gives its keyword.
    std::string Store(const std::u16string& name, int width, int length, Kwpf::FormStoreKind kind) {
        // Width and length come in tenths of a millimetre, as in the settings: 1200 becomes 120000
        // micrometres, which is 120 mm.
        Kwpf::PaperSizeEntry form;
        form.displayName = name;
        form.width = width * 100;
        form.length = length * 100;
        form.imageableArea[1] = form.length;
        form.imageableArea[2] = form.width;
        // The cast relies on both enumerations using the same values for the local and the shared
        // store, so a change to one of them has to be matched in the other.
        form.kind = static_cast<Kwpf::PaperSizeKind>(kind);
        EXPECT_TRUE(Forms()->AddForm(form));
        Kwpf::PaperSizeEntry stored;
        // The form is read back because its keyword is not set above. That keyword is what the
        // list's setting holds once the form is picked.
        EXPECT_TRUE(Forms()->FindFormByName(name, kind, stored));
        std::vector<std::string> options;
        data_.EnumOptions("PaperSize", options, 0);
        return stored.keyword;
    }

    void RemoveAllForms() {
        // The forms of both stores are copied into a list of their own first, so deleting them
        // does not disturb the loop.
        std::vector<Kwpf::PaperSizeEntry> old;
        Forms()->GetForms(old, Kwpf::kFormBitsBoth, 0);
        for (const auto& form : old) EXPECT_TRUE(Forms()->DeleteForm(form));
        EXPECT_TRUE(Forms()->ReloadForms());
    }

    // Starts the dialog from an entered size.
    void StartFromSize(int width, int length) {
        // Sizes are tenths of a millimetre, so 1500 by 2000 is a sheet of 150.0 by 200.0 mm. The
        // results are not checked here, and a refused value would show up only in the later
        // expectations.
        data_.SetOptionString("PaperSize", "SpecifySize");
        data_.SetOptionInt("CustomPageWidth", width);
        data_.SetOptionInt("CustomPageLength", length);
    }

    int Number(const std::string& feature) {
        int value = 0;
        data_.GetOptionInt(feature, value);
        return value;
    }

    std::u16string Wide(const std::string& feature) {
        std::u16string value;
        data_.GetOptionW(feature, value);
        return value;
    }

    // Gives one caption per recorded box, so comparing the whole list also checks how many boxes
    // came up.
    std::vector<std::u16string> Captions() {
        std::vector<std::u16string> captions;
        for (const auto& box : KwPlat::GetMessageBoxes()) captions.push_back(box.caption);
        return captions;
    }

    static int Rows(HWND dialog) {
        return static_cast<int>(SendMessageW(GetDlgItem(dialog, kList), LVM_GETITEMCOUNT, 0, 0));
    }

    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    // IsWindowVisible also needs the parent windows to be visible, so ask while the dialog is on
    // screen and not after it has closed.
    static bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
};

// ---- Opening -----------------------------------------------------------------------------------

struct OpenCase {
    const char* paper;  // "form" for a saved local form
    int width;
    int length;
    const char16_t* name;
    const char* share;
};

TEST_F(CustomFormTest, OpensFromTheJobsPaperSize) {
    const OpenCase cases[] = {
        {"SpecifySize", 1500, 2000, u"New Form", "On"},
        {"A4", 2100, 2970, u"New Form", "On"},
    };
    // The one saved form accounts for the single row expected in both rounds. It is not selected
    // on opening, so the name box shows a new form's name instead of Memo.
    Store(u"Memo", 1200, 1800, Kwpf::kFormStoreLocal);
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.paper);
        StartFromSize(1500, 2000);
        // Replaces the SpecifySize just set while the entered 1500 by 2000 stays in the settings.
        // In the A4 round the dialog must therefore take 2100 by 2970 from the paper and not the
        // entered numbers.
        ASSERT_EQ(data_.SetOptionString("PaperSize", c.paper), S_OK);
        EXPECT_EQ(RunDialog(kDialog, {[&](HWND d) {
                                          EXPECT_EQ(Rows(d), 1);
                                          EXPECT_EQ(Text(d, kName), c.name);
                                          KwPlat::PressCancel(d);
                                      }}),
                  IDCANCEL);
        EXPECT_EQ(Number("CustomFormWidth"), c.width);
        EXPECT_EQ(Number("CustomFormLength"), c.length);
        EXPECT_EQ(Setting("ShareCustomForm"), c.share);
        EXPECT_EQ(Setting("CustomFormListView"), "None");
        // A new form is meant to be added while the shared store has room.
        EXPECT_EQ(Setting("AddCustomForm"), "On");
    }
}

// ---- Saving ------------------------------------------------------------------------------------

TEST_F(CustomFormTest, SaveWithTheLengthBelowTheWidthSwapsThemAndStoresNothing) {
    // A width of 250.0 mm over a length of 200.0 mm is the wrong way round. One message comes up
    // and the settings end as 2000 by 2500, with nothing saved in either store.
    StartFromSize(2500, 2000);
    RunDialog(kDialog, {[&](HWND d) { KwPlat::Click(GetDlgItem(d, kSave)); },
                        [&](HWND d) { KwPlat::PressCancel(d); }});
    EXPECT_EQ(Captions(), std::vector<std::u16string>{Caption(4047)});
    EXPECT_EQ(Number("CustomFormWidth"), 2000);
    EXPECT_EQ(Number("CustomFormLength"), 2500);
    std::vector<Kwpf::PaperSizeEntry> forms;
    Forms()->GetForms(forms, Kwpf::kFormBitsBoth, 0);
    EXPECT_TRUE(forms.empty());
}

// Each round saves New Form as 1500 by 2000 in the local store, then saves the same name again as
// 2100 by 2400. No keeps the first size, and Yes replaces it, which leaves 210000 by 240000
// micrometres.
TEST_F(CustomFormTest, SaveStoresANewFormAndAsksBeforeReplacingOne) {
    struct Case {
        int answer;          // to the overwrite question
        int expectedWidth;   // of the stored form afterwards
        int expectedLength;
    };
    // Ticking Add clears the list's selection, which starts a new form of the default width.
    for (const Case& c : {Case{IDNO, 1500, 2000}, Case{IDYES, 2100, 2400}}) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(Forms()->ReloadForms());
        StartFromSize(1500, 2000);
        // The count of one box below covers this round alone, so boxes from the round before have
        // to go.
        KwPlat::ClearMessageBoxes();
        int rowsAfterSave = -1;
        // With Share unticked the save goes to the local store. The click on Save is a step of its
        // own, after the change of the box.
        RunDialog(kDialog, {[&](HWND d) { KwPlat::Check(GetDlgItem(d, kShare), false); },
                            [&](HWND d) { KwPlat::Click(GetDlgItem(d, kSave)); },
                            [&](HWND d) {
                                rowsAfterSave = Rows(d);
                                // The same name again, longer: the local store already holds it.
                                KwPlat::Check(GetDlgItem(d, kAdd), true);
                                KwPlat::Check(GetDlgItem(d, kShare), false);
                                // The length goes straight into the setting and not through the
                                // box. The save that follows takes it from there, as the stored
                                // 240000 shows after Yes.
                                data_.SetOptionInt("CustomFormLength", 2400);
                                // The question opens inside the click on Save, so its answer has
                                // to be waiting before that click.
                                KwPlat::QueueMessageBoxAnswer(c.answer);
                                KwPlat::Click(GetDlgItem(d, kSave));
                            },
                            [&](HWND d) { KwPlat::PressCancel(d); }});
        EXPECT_EQ(rowsAfterSave, 1);
        Kwpf::PaperSizeEntry stored;
        ASSERT_TRUE(Forms()->FindFormByName(u"New Form", Kwpf::kFormStoreLocal, stored));
        EXPECT_EQ(stored.length, c.expectedLength * 100);
        EXPECT_EQ(stored.width, c.expectedWidth * 100);
        const auto boxes = KwPlat::GetMessageBoxes();
        // Asserted, not just expected, because the next line reads the first box. One box also
        // shows that the first save asked nothing.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(u"New Form"), std::u16string::npos);
        // Nothing was kept in the shared store.
        EXPECT_FALSE(Forms()->FindFormByName(u"New Form", Kwpf::kFormStoreCommon, stored));
        // The next round needs empty stores. A New Form left behind would raise the question at
        // the first save already and change the row count.
        RemoveAllForms();
    }
}

// Two boxes are expected: the overwrite question, answered with Yes, and then the warning. The
// margins are checked although the user agreed, so the form keeps its length of 150000 and does
// not get 160000.
TEST_F(CustomFormTest, AnOverwriteWhoseMarginsDoNotFitIsRefused) {
    Store(u"Narrow", 1000, 1500, Kwpf::kFormStoreLocal);
    data_.SetOptionString("PDLKind", "PCL");
    data_.SetOptionInt("Margins_Left", 600);
    // Left 600 and right 500 add up to 1100, more than the form's width of 1000, so nothing would
    // be left to print on.
    data_.SetOptionInt("Margins_Right", 500);
    // The length differs from the stored 1500, which lets the end of the test tell a kept form
    // from a replaced one. It is also above the width, so the swap does not get in first.
    StartFromSize(1000, 1600);
    RunDialog(kDialog, {[&](HWND d) {
                            KwPlat::Check(GetDlgItem(d, kShare), false);
                            data_.SetOptionW("CustomFormName", u"Narrow");
                            KwPlat::QueueMessageBoxAnswer(IDYES);
                            KwPlat::Click(GetDlgItem(d, kSave));
                        },
                        [&](HWND d) {
                            // After the refusal the focus is in the width box, where the user can
                            // correct the size.
                            EXPECT_EQ(GetFocus(), GetDlgItem(d, kWidth));
                            KwPlat::PressCancel(d);
                        }});
    ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 2u);
    EXPECT_EQ(KwPlat::GetMessageBoxes()[1].style, unsigned(MB_OK | MB_ICONWARNING));
    Kwpf::PaperSizeEntry stored;
    ASSERT_TRUE(Forms()->FindFormByName(u"Narrow", Kwpf::kFormStoreLocal, stored));
    EXPECT_EQ(stored.length, 150000);
}

// ---- Deleting ----------------------------------------------------------------------------------

TEST_F(CustomFormTest, DeleteAsksRemovesTheFormAndStartsANewOne) {
    // The keyword is kept to compare with the list's setting, which names the picked form by
    // keyword and not by its display name.
    const std::string memo = Store(u"Memo", 1200, 1800, Kwpf::kFormStoreLocal);
    StartFromSize(1500, 2000);
    int rows = -1;
    // Row 0 is Memo, the only form stored. The checks wait for the next step, when the dialog has
    // dealt with the selection.
    RunDialog(kDialog, {[&](HWND d) { KwPlat::Pick(GetDlgItem(d, kList), 0); },
                        [&](HWND d) {
                            // Picking a saved form shows it.
                            EXPECT_EQ(Setting("CustomFormListView"), memo);
                            EXPECT_EQ(Text(d, kName), u"Memo");
                            EXPECT_EQ(Number("CustomFormWidth"), 1200);
                            // Share follows the picked form: Memo lies in the local store, so the
                            // box goes off although new forms start with sharing on.
                            EXPECT_EQ(Setting("ShareCustomForm"), "Off");
                            EXPECT_TRUE(Enabled(d, kDelete));
                            // Yes has to be queued before the click, since the question comes up
                            // while Delete is being handled.
                            KwPlat::QueueMessageBoxAnswer(IDYES);
                            KwPlat::Click(GetDlgItem(d, kDelete));
                        },
                        [&](HWND d) {
                            rows = Rows(d);
                            // The last form went: the focus is no longer on Delete.
                            EXPECT_NE(GetFocus(), GetDlgItem(d, kDelete));
                            KwPlat::PressCancel(d);
                        }});
    EXPECT_EQ(rows, 0);
    ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
    EXPECT_NE(KwPlat::GetMessageBoxes()[0].text.find(u"Memo"), std::u16string::npos);
    Kwpf::PaperSizeEntry gone;
    EXPECT_FALSE(Forms()->FindFormByName(u"Memo", Kwpf::kFormStoreLocal, gone));
    EXPECT_EQ(Setting("CustomFormListView"), "None");
    EXPECT_EQ(Wide("CustomFormName"), u"New Form");
    // The new form has the default width of 2100, neither Memo's 1200 nor the 1500 the dialog was
    // opened with.
    EXPECT_EQ(Number("CustomFormWidth"), 2100);
}

// ---- Adding and sharing against the maxima ----------------------------------------------------

class CustomFormSmallStoresTest : public CustomFormTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the lower maxima are in place by
    // the time the base class prepares the test. Two local forms and one shared form then fill the
    // stores.
    CustomFormSmallStoresTest() {
        descriptionOverlay_ = "*MaxLocalForm: 2\n*MaxCommonForm: 1\n";
    }
};

// The stores and the share box before Add is ticked, followed by what must hold afterwards. An
// answer of 0 means that no message is expected and none is queued.
struct AddCase {
    int common;          // shared forms stored first
    int local;           // forms of the user stored first
    bool share;          // the share box before Add is ticked
    int answer;          // to the message, when one comes
    size_t messages;     // boxes shown
    const char* add;     // afterwards
    const char* sharing;
};

// With one shared form and none of the user's own, the shared store is full at 1 of 1 and the
// local one has room at 0 of 2. OK then leaves Add on and turns Share off, while Cancel turns Add
// off and leaves Share on. Where the form has nowhere to go, Add ends up off and Share stays as it
// was.
TEST_F(CustomFormSmallStoresTest, AddFollowsTheRoomLeftInBothStores) {
    const AddCase cases[] = {
        // Room in both: no message.
        {0, 0, true, 0, 0, "On", "On"},
        // Shared store full, sharing on: asked; OK moves the form to the user's store.
        {1, 0, true, IDOK, 1, "On", "Off"},
        {1, 0, true, IDCANCEL, 1, "Off", "On"},
        // The user's store full and the form not shared: refused.
        {0, 2, false, IDOK, 1, "Off", "Off"},
        // Both full: refused.
        {1, 2, true, IDOK, 1, "Off", "On"},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.common << " " << c.local << " " << c.share << " " << c.answer);
        // Clears the forms of the round before, so that the counts in the row are the true fill of
        // both stores.
        RemoveAllForms();
        for (int i = 0; i < c.common; ++i) Store(u"Shared" + std::u16string(1, u'A' + i), 1000, 1500, Kwpf::kFormStoreCommon);
        // The letter makes the names differ, MineA and MineB, so that two forms are stored and not
        // one name twice.
        for (int i = 0; i < c.local; ++i) Store(u"Mine" + std::u16string(1, u'A' + i), 1000, 1500, Kwpf::kFormStoreLocal);
        StartFromSize(1500, 2000);
        KwPlat::ClearMessageBoxes();
        RunDialog(kDialog, {[&](HWND d) {
                                // Add may open ticked when the shared store has room, and a click
                                // would then untick it. It is set to off first so that the click
                                // in the next step ticks it in every round.
                                data_.SetOptionString("AddCustomForm", "Off");
                                data_.SetOptionString("ShareCustomForm", c.share ? "On" : "Off");
                                // Settings changed behind the dialog's back do not reach its boxes
                                // by themselves. The refresh is posted, so the boxes are used only
                                // from the next step on.
                                PostMessageW(d, Kwpf::WM_DSP_REFRESH, 0, 0);
                            },
                            [&](HWND d) {
                                // Queued only when a message is expected, so no answer is left
                                // over for a box in a later round.
                                if (c.answer) KwPlat::QueueMessageBoxAnswer(c.answer);
                                KwPlat::Click(GetDlgItem(d, kAdd));
                            },
                            [&](HWND d) { KwPlat::PressCancel(d); }});
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.messages);
        EXPECT_EQ(Setting("AddCustomForm"), c.add);
        EXPECT_EQ(Setting("ShareCustomForm"), c.sharing);
    }
}

TEST_F(CustomFormTest, WithoutWritingTheFormsDatabaseShareIsDimmedAndOff) {
    // Taking the rights away is followed by a reload, and the assertion on the access level makes
    // sure the dialog really opens without access.
    KwPlat::SetFormsAccess(false, false, false);
    ASSERT_TRUE(Forms()->ReloadForms());
    ASSERT_EQ(Forms()->GetFormDatabaseAccess(), Kwpf::kFormAccessNone);
    StartFromSize(1500, 2000);
    // Starts as true, so the test fails if the step never runs.
    bool shareEnabled = true;
    RunDialog(kDialog, {[&](HWND d) {
                            shareEnabled = Enabled(d, kShare);
                            KwPlat::PressCancel(d);
                        }});
    EXPECT_FALSE(shareEnabled);
    EXPECT_EQ(Setting("ShareCustomForm"), "Off");
}

// ---- OK ----------------------------------------------------------------------------------------

TEST_F(CustomFormTest, OkWithAnEnteredSizeAsksAndMakesItTheJobsSize) {
    // Cancel comes before OK, and each round sets the paper back to A4. Cancel must leave A4 in
    // place, while OK must replace it with the entered 180.0 by 260.0 mm.
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        data_.SetOptionString("PaperSize", "A4");
        KwPlat::ClearMessageBoxes();
        const INT_PTR result = RunDialog(kDialog, {[&](HWND d) {
                                                       // With Add off, the entered size is meant for the
                                                       // job itself and not for a new form. That is the
                                                       // case in which OK asks its question.
                                                       data_.SetOptionString("AddCustomForm", "Off");
                                                       data_.SetOptionInt("CustomFormWidth", 1800);
                                                       data_.SetOptionInt("CustomFormLength", 2600);
                                                       PostMessageW(d, Kwpf::WM_DSP_REFRESH, 0, 0);
                                                   },
                                                   [&](HWND d) {
                                                       KwPlat::QueueMessageBoxAnswer(answer);
                                                       KwPlat::PressOk(d);
                                                   },
                                                   [&](HWND d) { KwPlat::PressCancel(d); }});
        ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
        EXPECT_EQ(KwPlat::GetMessageBoxes()[0].style, unsigned(MB_OKCANCEL | MB_ICONINFORMATION));
        if (answer == IDOK) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(Setting("PaperSize"), "SpecifySize");
            EXPECT_EQ(Number("CustomPageWidth"), 1800);
            EXPECT_EQ(Number("CustomPageLength"), 2600);
        } else {
            // The dialog stayed open until Cancel; the job keeps its paper.
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(Setting("PaperSize"), "A4");
        }
    }
}

TEST_F(CustomFormTest, OkWithASavedFormMakesItTheJobsPaperSize) {
    const std::string memo = Store(u"Memo", 1200, 1800, Kwpf::kFormStoreLocal);
    data_.SetOptionString("PaperSize", "A4");
    // The first step selects the form and presses OK at once. The Cancel in the second step is
    // there to end a dialog that stayed open, which would give IDCANCEL and fail the check on the
    // result.
    const INT_PTR result = RunDialog(kDialog, {[&](HWND d) {
                                                   KwPlat::Pick(GetDlgItem(d, kList), 0);
                                                   KwPlat::PressOk(d);
                                               },
                                               [&](HWND d) { KwPlat::PressCancel(d); }});
    // No question about an entered size: the saved form is the choice.
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
    EXPECT_EQ(Setting("CustomFormListView"), memo);
    // Read after the dialog has ended: the flag must not stay set, or the next dialog would start
    // out with it.
    EXPECT_EQ(Setting("IsCustomDlgReadyToClose"), "False");
}

// ---- Device sheet ------------------------------------------------------------------------------

TEST_F(CustomFormTest, OnADeviceSheetOkIsHiddenAndCancelCloses) {
    UseHost(2, true);
    // Starts as true, so only a button that was found hidden can make the expectation hold.
    bool okShown = true;
    std::u16string cancel;
    const INT_PTR result = RunDialog(kDialog, {[&](HWND d) {
                                                   okShown = Visible(d, IDOK);
                                                   cancel = Text(d, IDCANCEL);
                                                   KwPlat::PressCancel(d);
                                               }});
    // The button reads Close here but keeps its id, so callers still get IDCANCEL.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(okShown);
    EXPECT_EQ(cancel, u"Close");
    // A device sheet only manages forms: nothing is meant to be added.
    EXPECT_EQ(Setting("AddCustomForm"), "Off");
}

// ---- Help --------------------------------------------------------------------------------------

TEST_F(CustomFormTest, TheHelpButtonShowsTheDialogsHelp) {
    constexpr int kHelp = 9;
    bool helpShown = false;
    RunDialog(kDialog, {[&](HWND d) {
                  helpShown = Visible(d, kHelp);
                  KwPlat::Click(GetDlgItem(d, kHelp));
                  // Lets the messages raised by the click be handled while the dialog is still
                  // there, before Cancel closes it.
                  KwPlat::DrainMessages();
                  KwPlat::PressCancel(d);
              }});
    EXPECT_TRUE(helpShown);
    std::vector<std::u16string> topics;
    for (const auto& call : KwPlat::GetHelpCalls()) {
        // Other help commands are left out of the list. The comparison below then demands exactly
        // one topic, with the right file and page.
        if (call.command == HH_DISPLAY_TOPIC) topics.push_back(call.file);
    }
    EXPECT_EQ(topics, std::vector<std::u16string>({u"C:\\Drivers\\kwmf4500.chm::D052"}));
}

// ---- Typed sizes -------------------------------------------------------------------------------

TEST_F(CustomFormTest, TypedSizesAreTheSizesSavedOnThePostScriptPrintersSheet) {
    // The PostScript core's limits are in force: 76.2 to 297.0 mm wide, 127.0 to 420.1 mm long.
    struct Case {
        // The unit applies to both typed texts, while the stored values are micrometres in each
        // row. An inch is 25400 of them, so 6.00 gives 152400 and 8.50 gives 215900. The second
        // row sits exactly on the smallest width and the greatest length, which must still be
        // accepted.
        const char* units;
        const char16_t* width;
        const char16_t* length;
        int storedWidth;  // micrometres
        int storedLength;
    };
    const Case cases[] = {
        {"Millimeter", u"150.5", u"250.0", 150500, 250000},
        {"Millimeter", u"76.2", u"420.1", 76200, 420100},
        {"Inches", u"6.00", u"9.00", 152400, 228600},
        {"Inches", u"8.50", u"14.00", 215900, 355600},
    };
    UseHost(2, true);
    data_.SetOptionString("PDLKind", "PS");
    for (const Case& c : cases) {
        // Takes the first four characters of the width, the length of the shortest one in the
        // table, so 150.5 appears as 150. in the trace.
        SCOPED_TRACE(testing::Message() << c.units << " " << std::string(c.width, c.width + 4));
        KwPlat::ClearMessageBoxes();
        RunDialog(kDialog, {[&](HWND d) {
                                // The dialog opens in the description's default unit.
                                data_.SetOptionString("Units", c.units);
                                PostMessageW(d, Kwpf::WM_DSP_REFRESH, 0, 0);
                            },
                            [&](HWND d) {
                                // Add is ticked first, since that starts a new form. The name and
                                // sizes are typed afterwards so that they belong to it.
                                KwPlat::Check(GetDlgItem(d, kAdd), true);
                                KwPlat::Check(GetDlgItem(d, kShare), false);
                                SetFocus(GetDlgItem(d, kName));
                                KwPlat::TypeText(GetDlgItem(d, kName), u"Typed");
                                SetFocus(GetDlgItem(d, kWidth));
                                KwPlat::TypeText(GetDlgItem(d, kWidth), c.width);
                                SetFocus(GetDlgItem(d, kLength));
                                KwPlat::TypeText(GetDlgItem(d, kLength), c.length);
                                // A typed size is taken over when its box loses the focus. Going
                                // back to the name box ends the entry of the length before Save is
                                // clicked in the next step.
                                SetFocus(GetDlgItem(d, kName));
                            },
                            [&](HWND d) { KwPlat::Click(GetDlgItem(d, kSave)); },
                            [&](HWND d) { KwPlat::PressCancel(d); }});
        EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
        Kwpf::PaperSizeEntry stored;
        ASSERT_TRUE(Forms()->FindFormByName(u"Typed", Kwpf::kFormStoreLocal, stored));
        EXPECT_EQ(stored.width, c.storedWidth);
        EXPECT_EQ(stored.length, c.storedLength);
        // Each row saves under the same name, so a form left behind would bring up the overwrite
        // question and break the check for no boxes.
        RemoveAllForms();
    }
}

// After the delete a new form starts, and the boxes show its default of 210.0 by 297.0 mm.
// Unticking Share keeps the entered size, so they still show 150.0 by 200.0.
TEST_F(CustomFormTest, AfterADeleteOrUntickingShareTheSizeBoxesShowTheSize) {
    // On the PostScript printer's sheet, where the boxes take the core's limits.
    struct Case {
        bool deleteForm;  // else Share is unticked
        const char16_t* width;
        const char16_t* length;
    };
    const Case cases[] = {{true, u"210.0", u"297.0"}, {false, u"150.0", u"200.0"}};
    UseHost(2, true);
    data_.SetOptionString("PDLKind", "PS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleteForm);
        // Only the delete round needs a saved form. The other one works on a new form with an
        // empty list.
        if (c.deleteForm) Store(u"Memo", 1200, 1800, Kwpf::kFormStoreLocal);
        StartFromSize(1500, 2000);
        std::u16string width, length;
        RunDialog(kDialog, {[&](HWND d) {
                                data_.SetOptionString("Units", "Millimeter");
                                PostMessageW(d, Kwpf::WM_DSP_REFRESH, 0, 0);
                            },
                            [&](HWND d) {
                                if (c.deleteForm) {
                                    KwPlat::Pick(GetDlgItem(d, kList), 0);
                                } else {
                                    // On a device sheet Add opens unticked, so the new form has to
                                    // be started before its Share box is changed.
                                    KwPlat::Check(GetDlgItem(d, kAdd), true);
                                }
                            },
                            [&](HWND d) {
                                if (c.deleteForm) {
                                    KwPlat::QueueMessageBoxAnswer(IDYES);
                                    KwPlat::Click(GetDlgItem(d, kDelete));
                                } else {
                                    KwPlat::Check(GetDlgItem(d, kShare), false);
                                }
                            },
                            [&](HWND d) {
                                // Read in a step of its own, once the dialog has dealt with the
                                // delete or the unticked box.
                                width = Text(d, kWidth);
                                length = Text(d, kLength);
                                KwPlat::PressCancel(d);
                            }});
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(length, c.length);
        RemoveAllForms();
    }
}

// Counts the pixels of one icon colour in a picture of the list. The local Memo is there in both
// rounds, so the count of 0 in the second shows that a local form gets no icon.
TEST_F(CustomFormTest, TheListShowsTheIconOfASharedFormOnly) {
    struct Case {
        bool shared;
        int lightBlue;  // pixels of the icon's back page (32 in the 13 x 13 icon)
    };
    for (const Case& c : {Case{true, 32}, Case{false, 0}}) {
        SCOPED_TRACE(c.shared);
        Store(u"Memo", 1200, 1800, Kwpf::kFormStoreLocal);
        if (c.shared) Store(u"Office", 1500, 2000, Kwpf::kFormStoreCommon);
        StartFromSize(1500, 2000);
        int count = 0, top = -1, bottom = -1;
        // Starts as a question mark, so the empty text expected below has to come from the list
        // itself.
        std::u16string firstColumn = u"?";
        RunDialog(kDialog, {[&](HWND d) {
            HWND list = GetDlgItem(d, kList);
            WCHAR text[16] = {};
            // Zeroed, so the subitem is 0 and, with row 0 in the message, the text asked for is
            // that of the first row's first column. The list writes at most 16 characters,
            // including the end mark, into the buffer.
            LVITEMW item{};
            item.pszText = text;
            item.cchTextMax = 16;
            SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
            firstColumn = text;
            KwPlat::WindowPicture picture;
            ASSERT_TRUE(KwPlat::RenderWindow(list, picture));
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    // Pixels lie row after row, so the index is y times the width plus x. The
                    // whole value is compared, so a pixel with anything set above the colour bits
                    // would not count.
                    if (picture.pixels[static_cast<size_t>(y) * picture.width + x] != 0x78AAE6u) continue;
                    ++count;
                    // Rows are scanned from the top down, so the first match fixes the top and the
                    // latest match is the bottom. Both stay at -1 when nothing matches.
                    if (top < 0) top = y;
                    bottom = y;
                }
            }
            KwPlat::PressCancel(d);
        }});
        EXPECT_EQ(count, c.lightBlue);
        // All of it in the first row, where the shared form is listed.
        if (c.shared) { EXPECT_LT(bottom - top, 13); }
        EXPECT_EQ(firstColumn, u"");
        // The stores outlast the dialog, so the shared Office has to go before the round that
        // expects no icon at all.
        RemoveAllForms();
    }
}

}  // namespace
