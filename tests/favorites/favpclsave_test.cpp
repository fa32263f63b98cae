// The PCL save dialog of saved settings, played by the scripted user: new names, overwrites,
// predefined names, the user's limit, names of digits only, the comment, and what the store holds
// afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controlfixture.h"
#include "favorites/favoritestore.h"
#include "comboedit.h"

namespace KwFavTest {
namespace {

using Names = std::vector<std::u16string>;

// Control ids of the name box and the comment box. The name box is a combo box, so tests type into
// the edit inside it through EditOf, while the comment box takes text directly.
constexpr int kFavpclsaveName = 48121, kFavpclsaveComment = 48123;
const std::string kFavpclsaveDialog = "DLG_D058_SaveSetting";

// Tests seed the store directly with UserEntry, drive the dialog through RunDialog or Save, then
// read the result back through Saved, Comment, Value and Wide. Each helper builds its own store
// object over the shared data_, so what it reports comes from the data and not from state kept in
// the test.
class PclSaveSetting : public KwCtlTest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the set-up would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));
        // Several tests expect no message box at all, so the recorded list has to start empty.
        KwPlat::ClearMessageBoxes();
    }

    // Adds an entry without the dialog, and so without its checks. The name goes to the end of the
    // order, so the order of calls is the order Saved returns. With a null balance no ColorBalance
    // is written for the entry.
    void UserEntry(const std::u16string& name, const std::u16string& comment, const char16_t* balance = nullptr) {
        Kwpf::CUICmd_Favorite store(&data_);
        ASSERT_TRUE(store.SetOrderLast(name));
        ASSERT_TRUE(store.WriteComment(name, comment));
        if (balance) {
            ASSERT_TRUE(store.WriteSetting(name, "ColorBalance", balance));
        }
    }

    // Returns a copy of the user's names in stored order. Predefined names such as "Cool Draft"
    // are not among them, which is why tests can expect an empty list.
    Names Saved() {
        Names names;
        Kwpf::CUICmd_Favorite(&data_).EnumSavedNames(names);
        return names;
    }

    std::u16string Comment(const std::u16string& name) {
        std::u16string text;
        Kwpf::CUICmd_Favorite(&data_).ReadComment(name, text);
        return text;
    }

    std::u16string Value(const std::u16string& name, const char* feature) {
        std::u16string value;
        bool usedDefault = false;
        // A failed read becomes a marker text, so a feature with no stored value can be told from
        // one stored as an empty string.
        if (!Kwpf::CUICmd_Favorite(&data_).ReadSetting(name, feature, value, usedDefault)) return u"<default>";
        return value;
    }

    std::u16string Wide(const char* feature) {
        std::u16string value;
        data_.GetOptionW(feature, value);
        return value;
    }

    // Only captions are compared, in the order the boxes were recorded; a changed message text
    // would not fail these tests.
    static std::vector<std::u16string> Captions() {
        std::vector<std::u16string> captions;
        for (const auto& box : KwPlat::GetMessageBoxes()) captions.push_back(box.caption);
        return captions;
    }

    // Types the name and the comment and presses OK; Cancel when the dialog stays open.
    INT_PTR Save(const std::u16string& name, const std::u16string& comment) {
        return RunDialog(kFavpclsaveDialog, {[&](HWND dlg) {
                             ASSERT_TRUE(KwPlat::TypeText(EditOf(GetDlgItem(dlg, kFavpclsaveName)), name));
                             ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kFavpclsaveComment), comment));
                             ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, IDOK)));
                             // When OK is refused the dialog is still on top, and Cancel has to
                             // end it so that RunDialog can return. A result of IDCANCEL from Save
                             // therefore means that the name was refused.
                             if (KwPlat::TopWindow() == dlg) KwPlat::PressCancel(dlg);
                         }});
    }
};

TEST_F(PclSaveSetting, ANewNameGoesToTheEndWithItsCommentAndTheCurrentValues) {
    UserEntry(u"Weekly", u"every week");
    // Set after "Weekly" is stored, so "Warm" can reach "Reports" only from the current values at
    // the time of saving.
    ASSERT_EQ(data_.SetOptionString("ColorBalance", "Warm"), S_OK);
    EXPECT_EQ(Save(u"Reports", u"for the reports"), IDOK);
    EXPECT_EQ(Saved(), (Names{u"Weekly", u"Reports"}));
    EXPECT_EQ(Comment(u"Reports"), u"for the reports");
    EXPECT_EQ(Value(u"Reports", "ColorBalance"), u"Warm");
    EXPECT_EQ(Wide("FavoriteCurrentSelName"), u"Reports");
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
}

TEST_F(PclSaveSetting, OverwritingClearsTheOldValuesAndKeepsThePlace) {
    UserEntry(u"Weekly", u"every week", u"Warm");
    UserEntry(u"Draft", u"drafts");
    // "Weekly" holds "Warm" while the current value becomes "Neutral". Reading "<default>"
    // afterwards shows both that the old "Warm" was removed and that "Neutral" was not written in
    // its place.
    ASSERT_EQ(data_.SetOptionString("ColorBalance", "Neutral"), S_OK);
    EXPECT_EQ(Save(u"Weekly", u"new comment"), IDOK);
    EXPECT_EQ(Saved(), (Names{u"Weekly", u"Draft"}));
    EXPECT_EQ(Comment(u"Weekly"), u"new comment");
    EXPECT_EQ(Value(u"Weekly", "ColorBalance"), u"<default>") << "the default is not kept";
}

TEST_F(PclSaveSetting, RefusedNamesKeepTheDialogOpenAndTheStoreAsItWas) {
    // One refused name, the number of entries stored beforehand, and the exact captions expected,
    // so a second box would fail the case too.
    struct Case {
        const char16_t* name;
        int users;  // user entries already saved ("SelectFavoriteName" allows three)
        std::vector<std::u16string> captions;
    };
    const Case cases[] = {
        {u"Standard", 0, {u"Saved Settings"}},
        {u"Cool Draft", 0, {u"Saved Settings"}},
        {u"2024", 0, {u"Invalid Text Length"}},
        {u"Fourth", 3, {u"Limit Reached"}},
        // More user entries than the list allows (an older store): still refused.
        {u"Fifth", 4, {u"Limit Reached"}},
    };
    for (const Case& c : cases) {
        // The distance from the start of the array gives the index, so a failure on "2024" is
        // reported as case 2.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // All cases share one store, so the entries of the last one are removed first. Saved
        // returns a copy, so deleting does not disturb the loop.
        for (const auto& name : Saved()) Kwpf::CUICmd_Favorite(&data_).Delete(name);
        // Three users give UserA, UserB and UserC. Writing to the store directly is what lets the
        // last case reach four entries, one above the limit.
        for (int i = 0; i < c.users; ++i) UserEntry(u"User" + std::u16string(1, char16_t(u'A' + i)), u"c");
        // Taken after seeding, so the later comparison covers names and their order, but not
        // comments or values.
        const Names before = Saved();
        KwPlat::ClearMessageBoxes();
        EXPECT_EQ(Save(c.name, u"x"), IDCANCEL);
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(Saved(), before);
    }
}

// With three entries the limit is reached, yet saving "B" again adds none: the count stays at
// three and "B" stays second.
TEST_F(PclSaveSetting, AFullListStillTakesAnExistingName) {
    UserEntry(u"A", u"a");
    UserEntry(u"B", u"b");
    UserEntry(u"C", u"c");
    EXPECT_EQ(Save(u"B", u"bee"), IDOK);
    EXPECT_EQ(Saved(), (Names{u"A", u"B", u"C"}));
    EXPECT_EQ(Comment(u"B"), u"bee");
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
}

TEST_F(PclSaveSetting, DigitsPassWhileTypingAndLeavingButNotOnOk) {
    std::vector<std::u16string> afterLeaving;
    RunDialog(kFavpclsaveDialog, {[&](HWND dlg) {
                  ASSERT_TRUE(KwPlat::TypeText(EditOf(GetDlgItem(dlg, kFavpclsaveName)), u"123"));
                  ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kFavpclsaveComment), u"numbers"));
                  // Read after the comment was typed but before Cancel, so only boxes raised while
                  // typing or moving on are counted. The refusal of digits on OK is covered by the
                  // "2024" case.
                  afterLeaving = Captions();
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_TRUE(afterLeaving.empty());
    EXPECT_TRUE(Saved().empty());
}

TEST_F(PclSaveSetting, TheBoxesOpenOnTheCurrentSavedSetting) {
    UserEntry(u"Weekly", u"every week");
    struct Case {
        const char16_t* current;
        const char16_t* name;
        const char16_t* comment;
    };
    const Case cases[] = {
        {u"Weekly", u"Weekly", u"every week"},
        // A predefined entry: no name to save over, but its comment.
        {u"Cool Draft", u"", u"Cool colours for drafts"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ASSERT_EQ(data_.SetOptionW("FavoriteCurrentSelName", c.current), S_OK);
        // The options outlive each dialog, so the comment is emptied for every case; otherwise
        // text left by an earlier one could pass for the comment of the current name.
        ASSERT_EQ(data_.SetOptionW("FavoriteCommentSave", u""), S_OK);
        std::u16string name, comment;
        RunDialog(kFavpclsaveDialog, {[&](HWND dlg) {
                      // The texts are copied out while the dialog is still open, since its
                      // controls are gone once RunDialog returns.
                      name = Text(dlg, kFavpclsaveName);
                      comment = Text(dlg, kFavpclsaveComment);
                      KwPlat::PressCancel(dlg);
                  }});
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(comment, c.comment);
    }
}

TEST_F(PclSaveSetting, NamesAndCommentsAreCutToTheirLimits) {
    std::u16string name, comment;
    const INT_PTR result = RunDialog(kFavpclsaveDialog, {[&](HWND dlg) {
                                         ASSERT_TRUE(KwPlat::TypeText(EditOf(GetDlgItem(dlg, kFavpclsaveName)), u"Quarterly Report"));
                                         ASSERT_TRUE(KwPlat::TypeText(GetDlgItem(dlg, kFavpclsaveComment),
                                                                      u"A comment that runs well past forty characters"));
                                         // Read before OK, so the cut is seen in the boxes
                                         // themselves. The name keeps 12 characters, "Quarterly"
                                         // with 9, a space and "Re"; the comment keeps 40, ending
                                         // inside "characters". The store check then shows that
                                         // the cut name is the one saved.
                                         name = Text(dlg, kFavpclsaveName);
                                         comment = Text(dlg, kFavpclsaveComment);
                                         ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, IDOK)));
                                     }});
    EXPECT_EQ(name, u"Quarterly Re");
    EXPECT_EQ(comment, u"A comment that runs well past forty char");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Saved(), (Names{u"Quarterly Re"}));
}

TEST_F(PclSaveSetting, PickingASavedNameNamesTheEntry) {
    UserEntry(u"Weekly", u"every week");
    UserEntry(u"Draft", u"drafts");
    Names listed;
    const INT_PTR result = RunDialog(kFavpclsaveDialog, {[&](HWND dlg) {
                                         listed = KwCtlTest::ComboEntries(GetDlgItem(dlg, kFavpclsaveName));
                                         // The index counts from zero, so 1 picks "Draft".
                                         // Messages queued by the pick are handled before OK is
                                         // pressed.
                                         ASSERT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kFavpclsaveName), 1));
                                         KwPlat::DrainMessages();
                                         ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, IDOK)));
                                     }});
    EXPECT_EQ(listed, (Names{u"Weekly", u"Draft"}));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Wide("FavoriteCurrentSelName"), u"Draft");
    EXPECT_EQ(Saved(), (Names{u"Weekly", u"Draft"}));
}

TEST_F(PclSaveSetting, CancelLeavesTheStoreUntouched) {
    UserEntry(u"Weekly", u"every week");
    RunDialog(kFavpclsaveDialog, {[&](HWND dlg) {
                  ASSERT_TRUE(KwPlat::TypeText(EditOf(GetDlgItem(dlg, kFavpclsaveName)), u"Other"));
                  KwPlat::PressCancel(dlg);
              }});
    EXPECT_EQ(Saved(), (Names{u"Weekly"}));
    // Typing a name is not enough to make it the current one; the option stays empty as it was
    // before the dialog.
    EXPECT_EQ(Wide("FavoriteCurrentSelName"), u"");
}

}  // namespace
}  // namespace KwFavTest
