// The PostScript save and load dialogs of saved settings, played by the scripted user: the name
// list and its limit, the new-name item, names cut while typed, refused names, delete,
// overwrite, and what the store holds afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strutil.h"
#include "controlfixture.h"
#include "favorites/favoritestore.h"
#include "favorites/favpsdialogs.h"
#include "settings/userregistry.h"
#include "comboedit.h"

namespace KwFavTest {
namespace {

using Names = std::vector<std::u16string>;

// Each test fills the printer's store through the dialog data, opens a dialog with RunDialog and
// lets a lambda act as the user while it is open. The lambda copies what it sees into local
// variables, because the controls can be read only during the run. The checks afterwards compare
// those copies, the dialog's result, the recorded message boxes and the stored names. data_,
// printer_ and the list of message boxes are shared by all steps of a test, so loops over cases
// delete the old entries or clear the boxes before the next round.
constexpr int kSaveName = 48101, kSaveDelete = 48103, kLoadName = 48111, kLoadDelete = 48113;
const std::string kSaveDialog = "DLG_D018_SaveSetting";
const std::string kLoadDialog = "DLG_D019_LoadSetting";
constexpr const char16_t* kNewItem = u"<New Name>";

class PsSavedSettings : public KwCtlTest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the set-up would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Kwpf::GetOrCreatePrinterId(printer_, nullptr));
        // Captions are compared as whole lists, so boxes recorded before the test starts must not
        // count.
        KwPlat::ClearMessageBoxes();
    }

    // A saved setting made as the save dialog makes it: the current settings under the name.
    void Store(const std::u16string& name, const char* colour = "RGB") {
        // ColorModel keeps this colour after Store returns, so the colour of the last Store call
        // is also the current one when a dialog opens.
        ASSERT_EQ(data_.SetOptionString("ColorModel", colour), S_OK);
        ASSERT_EQ(data_.SetOptionW("SettingName", name), S_OK);
        ASSERT_TRUE(data_.SaveSettings(printer_, 5));
        // The name is emptied again so that the next dialog opens on the new-name item and not on
        // the entry just saved. Tests that want an entry preselected set SettingName themselves.
        ASSERT_EQ(data_.SetOptionW("SettingName", u""), S_OK);
    }

    // Names come in index order and are compared in that order, so the sequence of Store calls
    // matters. The list is a copy, which lets callers delete entries while they loop over it.
    Names Stored() {
        Kwpf::CFavoriteRegInfo names(printer_);
        Names list;
        for (DWORD i = 0; i < names.GetCount(); ++i) list.push_back(names.GetName(i));
        return list;
    }

    std::u16string SettingName() {
        std::u16string name;
        data_.GetOptionW("SettingName", name);
        return name;
    }

    // Gives one caption for each box recorded since the last clear, in order. Comparing the whole
    // vector therefore also checks that no further box appeared.
    static std::vector<std::u16string> Captions() {
        std::vector<std::u16string> captions;
        for (const auto& box : KwPlat::GetMessageBoxes()) captions.push_back(box.caption);
        return captions;
    }

    // GetDlgItem gives null for an id the dialog does not have, and IsWindowEnabled then answers
    // FALSE, so an unknown id reads as a disabled control.
    static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
};

TEST_F(PsSavedSettings, TheListHoldsTheStoredNamesUpToTheLimitAndTheNewNameItem) {
    struct Case {
        Names stored;
        Names listed;
    };
    const Case cases[] = {
        {{}, {kNewItem}},
        {{u"Weekly", u"Draft"}, {u"Weekly", u"Draft", kNewItem}},
        // "SettingNameSelect" has six options: five names at most.
        {{u"A", u"B", u"C", u"D", u"E", u"F"}, {u"A", u"B", u"C", u"D", u"E", kNewItem}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored.size()));
        for (const auto& name : Stored()) Kwpf::CFavoriteRegInfo(printer_).Delete(name);
        for (const auto& name : c.stored) Store(name);
        // The store must hold all six names of the last case here. Only then does a list of five
        // show that the dialog sets the limit and not the store.
        ASSERT_EQ(Stored(), c.stored);
        // Both dialogs are expected to show the same entries; the load dialog has the new-name
        // item too.
        for (const std::string& dialog : {kSaveDialog, kLoadDialog}) {
            const int id = dialog == kSaveDialog ? kSaveName : kLoadName;
            Names entries;
            RunDialog(dialog, {[&](HWND dlg) {
                          entries = KwCtlTest::ComboEntries(GetDlgItem(dlg, id));
                          KwPlat::PressCancel(dlg);
                      }});
            EXPECT_EQ(entries, c.listed) << dialog;
        }
    }
}

TEST_F(PsSavedSettings, SavingUnderANewNameStoresTheCurrentSettings) {
    // The flags start at the opposite of what is expected, so the checks also fail when the lambda
    // never gets as far as setting them.
    bool saveOnAtOpen = true, saveOnAfterTyping = false;
    std::u16string shownAtOpen;
    const INT_PTR result = RunDialog(kSaveDialog, {[&](HWND dlg) {
                                         saveOnAtOpen = Enabled(dlg, IDOK);
                                         shownAtOpen = Text(dlg, kSaveName);
                                         // The text goes to the edit field inside the combo box.
                                         // An ASSERT that fails here leaves only the lambda; the
                                         // checks after RunDialog still run.
                                         ASSERT_TRUE(KwPlat::TypeText(EditOf(GetDlgItem(dlg, kSaveName)), u"Weekly"));
                                         saveOnAfterTyping = Enabled(dlg, IDOK);
                                         ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, IDOK)));
                                     }});
    EXPECT_FALSE(saveOnAtOpen) << "nothing to save under yet";
    EXPECT_EQ(shownAtOpen, kNewItem);
    EXPECT_TRUE(saveOnAfterTyping);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Stored(), (Names{u"Weekly"}));
    // Saving also makes the typed name the current one in the dialog data, which is the name a
    // later dialog opens on.
    EXPECT_EQ(SettingName(), u"Weekly");
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
}

TEST_F(PsSavedSettings, TypedNamesAreCheckedAndCut) {
    struct Case {
        const char16_t* typed;
        const char16_t* shown;     // the field after typing
        bool saveOn;               // the save button after typing
        bool saved;
        std::vector<std::u16string> captions;
    };
    // The button being on does not mean that the name is accepted: "123" enables it and is refused
    // only at OK, while "123a" passes. "Monthly Report" has 14 characters and loses its last two
    // while it is typed, so the entry is stored as "Monthly Repo".
    const Case cases[] = {
        {u"Quarterly", u"Quarterly", true, true, {}},
        // "SettingName" takes 12 characters at most.
        {u"Monthly Report", u"Monthly Repo", true, true, {}},
        {u"123", u"123", true, false, {u"Invalid Text Length"}},
        {u"123a", u"123a", true, true, {}},
        // The new-name item's own text is no name.
        {kNewItem, kNewItem, false, false, {u"Invalid Text Length"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Without this the name saved by the case before would remain, and the count of one or
        // zero entries below would be wrong.
        for (const auto& name : Stored()) Kwpf::CFavoriteRegInfo(printer_).Delete(name);
        KwPlat::ClearMessageBoxes();
        std::u16string shown;
        bool saveOn = false;
        const INT_PTR result =
            RunDialog(kSaveDialog, {[&](HWND dlg) {
                          ASSERT_TRUE(KwPlat::TypeText(EditOf(GetDlgItem(dlg, kSaveName)), c.typed));
                          shown = Text(dlg, kSaveName);
                          saveOn = Enabled(dlg, IDOK);
                          // Enter presses the dialog's default button, enabled or not.
                          SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                          // A refused name leaves the dialog open and on top, so it is cancelled
                          // here, which gives the IDCANCEL expected below. After a save it is
                          // closed already and must not be touched.
                          if (KwPlat::TopWindow() == dlg) KwPlat::PressCancel(dlg);
                      }});
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(saveOn, c.saveOn);
        EXPECT_EQ(result, c.saved ? IDOK : IDCANCEL);
        EXPECT_EQ(Stored().size(), c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_EQ(Stored().front(), c.shown);
        }
        EXPECT_EQ(Captions(), c.captions);
    }
}

TEST_F(PsSavedSettings, AFullListRefusesNewNamesButStillOverwrites) {
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) Store(name);
    // Five entries fill the list. The last one is grey so that the final load can tell an
    // overwritten entry from the old one.
    Store(u"E", "Gray");
    struct Case {
        const char16_t* name;
        int answer;  // to the overwrite question; 0 when none is asked
        bool closed;
        std::vector<std::u16string> captions;
    };
    // The order matters: the cancelled question must leave the dialog open and the entries as they
    // were before the last case really overwrites "E".
    const Case cases[] = {
        {u"F", 0, false, {u"Limit Reached"}},
        {u"E", IDCANCEL, false, {u"Confirm Overwrite"}},
        {u"E", IDOK, true, {u"Confirm Overwrite"}},
    };
    for (const Case& c : cases) {
        KwPlat::ClearMessageBoxes();
        // The answer is queued before the dialog runs because the question comes up inside the
        // click on OK. The limit message gets no queued answer.
        if (c.answer) KwPlat::QueueMessageBoxAnswer(c.answer);
        // Storing "E" left the current colour grey, so it is set back to the colour that the
        // overwrite is to save.
        ASSERT_EQ(data_.SetOptionString("ColorModel", "RGB"), S_OK);
        const INT_PTR result = RunDialog(kSaveDialog, {[&](HWND dlg) {
                                             ASSERT_TRUE(KwPlat::TypeText(EditOf(GetDlgItem(dlg, kSaveName)), c.name));
                                             ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, IDOK)));
                                             if (KwPlat::TopWindow() == dlg) KwPlat::PressCancel(dlg);
                                         }});
        EXPECT_EQ(result, c.closed ? IDOK : IDCANCEL);
        EXPECT_EQ(Captions(), c.captions);
        // The list is the same after each case: "F" is never added, and overwriting "E" neither
        // moves it nor adds a second entry.
        EXPECT_EQ(Stored(), (Names{u"A", u"B", u"C", u"D", u"E"}));
    }
    // The overwrite stored the current colour.
    ASSERT_EQ(data_.SetOptionW("SettingName", u"E"), S_OK);
    // ColorModel is RGB already from the last round; if the entry still held its old Gray, this
    // load would bring it back and the check would fail.
    data_.LoadSettings(printer_, 5, false, false);
    EXPECT_EQ(Setting("ColorModel"), "RGB");
}

TEST_F(PsSavedSettings, DeleteIsForStoredNamesAndSurvivesCancel) {
    Store(u"Weekly");
    Store(u"Draft");
    bool deleteOnForNew = true, deleteOnForStored = false;
    Names after;
    // Queued ahead of the run, as the confirmation appears while the delete button's click is
    // being handled.
    KwPlat::QueueMessageBoxAnswer(IDOK);
    RunDialog(kSaveDialog, {[&](HWND dlg) {
                                deleteOnForNew = Enabled(dlg, kSaveDelete);
                                // The entries are "Weekly", "Draft" and the new-name item, so
                                // index 1 is "Draft". Before this pick the dialog stands on the
                                // new-name item, where delete must be off.
                                ASSERT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kSaveName), 1));
                                // Messages still waiting after the pick are handled first, so that
                                // the button is read in its state for the new selection.
                                KwPlat::DrainMessages();
                                deleteOnForStored = Enabled(dlg, kSaveDelete);
                                ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, kSaveDelete)));
                                KwPlat::DrainMessages();
                                // The list is read before the cancel, which shows that the delete
                                // takes effect at once; the store is checked after the cancel,
                                // which must not bring "Draft" back.
                                after = KwCtlTest::ComboEntries(GetDlgItem(dlg, kSaveName));
                                KwPlat::PressCancel(dlg);
                            }});
    EXPECT_FALSE(deleteOnForNew);
    EXPECT_TRUE(deleteOnForStored);
    EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"Confirm Delete"}));
    ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
    EXPECT_NE(KwPlat::GetMessageBoxes()[0].text.find(u"Draft"), std::u16string::npos);
    EXPECT_EQ(after, (Names{u"Weekly", kNewItem}));
    EXPECT_EQ(Stored(), (Names{u"Weekly"}));
}

TEST_F(PsSavedSettings, ACancelledDeleteKeepsTheSetting) {
    Store(u"Weekly");
    // Here the confirmation itself is answered with cancel, so neither the click on delete nor
    // closing the dialog may remove the entry.
    KwPlat::QueueMessageBoxAnswer(IDCANCEL);
    RunDialog(kLoadDialog, {[&](HWND dlg) {
                                ASSERT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kLoadName), 0));
                                KwPlat::DrainMessages();
                                ASSERT_TRUE(KwPlat::Click(GetDlgItem(dlg, kLoadDelete)));
                                KwPlat::PressCancel(dlg);
                            }});
    EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"Confirm Delete"}));
    EXPECT_EQ(Stored(), (Names{u"Weekly"}));
}

TEST_F(PsSavedSettings, LoadingMakesTheSavedSettingCurrent) {
    Store(u"Weekly", "Gray");
    Store(u"Draft", "RGB");
    // This sets only the name and loads nothing; it decides which entry the dialog shows when it
    // opens.
    ASSERT_EQ(data_.SetOptionW("SettingName", u"Weekly"), S_OK);
    std::u16string shown;
    const INT_PTR result = RunDialog(kLoadDialog, {[&](HWND dlg) {
                                         shown = Text(dlg, kLoadName);
                                         // Index 1 is "Draft", the second entry stored, so OK has
                                         // to load another entry than the one shown at opening.
                                         ASSERT_TRUE(KwPlat::Pick(GetDlgItem(dlg, kLoadName), 1));
                                         KwPlat::DrainMessages();
                                         KwPlat::PressOk(dlg);
                                     }});
    EXPECT_EQ(shown, u"Weekly") << "the dialog opens on the name last worked on";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(SettingName(), u"Draft");
    EXPECT_EQ(Setting("ColorModel"), "RGB");
    EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
}

// The name box under the feature set "OLT", whose device code page is 932: names are cut to the
// limit in bytes of that code page while they are typed.
class PsSavedSettings932 : public KwCtlTest::UnderCodePageOverlay<PsSavedSettings> {
protected:
    void SetUp() override {
        UnderCodePageOverlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(data_.SetOptionString("pfsst_FeatureSet", "OLT"), S_OK);
    }
};

TEST_F(PsSavedSettings932, TypedNamesAreCutByDeviceBytes) {
    struct Case {
        const char16_t* typed;
        const char16_t* shown;
    };
    // In the last case "ABC" takes 3 bytes and four kanji take 8, which makes 11. A fifth would
    // make 13, over the limit of 12, so it is dropped whole and one byte stays free.
    const Case cases[] = {
        // Seven kanji are 14 bytes: six are kept.
        {u"\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22", u"\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57"},
        {u"AB\u6f22\u5b57\u6f22\u5b57\u6f22", u"AB\u6f22\u5b57\u6f22\u5b57\u6f22"},  // just 12 bytes
        {u"ABC\u6f22\u5b57\u6f22\u5b57\u6f22", u"ABC\u6f22\u5b57\u6f22\u5b57"},      // no half kanji kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        for (const auto& name : Stored()) Kwpf::CFavoriteRegInfo(printer_).Delete(name);
        std::u16string shown;
        const INT_PTR result = RunDialog(kSaveDialog, {[&](HWND dlg) {
                                             ASSERT_TRUE(KwPlat::TypeText(EditOf(GetDlgItem(dlg, kSaveName)), c.typed));
                                             shown = Text(dlg, kSaveName);
                                             KwPlat::PressOk(dlg);
                                             // Needed only when OK refuses the name: the cancel
                                             // then ends the run, and the test fails on the result
                                             // instead of waiting on an open dialog.
                                             if (KwPlat::TopWindow() == dlg) KwPlat::PressCancel(dlg);
                                         }});
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(result, IDOK);
        // The entry must equal the text that was shown, so the name is not cut a second time on
        // its way into the store.
        EXPECT_EQ(Stored(), (Names{c.shown}));
    }
}

// A customised driver whose administrator locked "Collate" to On; and a rule that turns the
// colour model to grey whenever the document properties open.
const char kLockedOverlay[] = R"(*PDCTID: "ADM-0001"

*Feature: Collate
{
    *CustomizeFlag: NotChange
    *CustomizedDefault: On
    *DefaultOption: On
}
)";
const char kFavpsdialogsRuleOverlay[] = R"(*ConstraintsArray: CstFav_OpenTurnsGrey
{
    *Constraint: LIST(DocProp:OPEN, SILENTCHANGE, ColorModel.Gray)
}
)";

class PsSavedSettingsLocked : public PsSavedSettings {
protected:
    // The test framework runs the constructor before SetUp, so the overlay is in place when the
    // fixture is set up.
    PsSavedSettingsLocked() { descriptionOverlay_ = kLockedOverlay; }
};

class PsSavedSettingsRules : public PsSavedSettings {
protected:
    PsSavedSettingsRules() { descriptionOverlay_ = kFavpsdialogsRuleOverlay; }
};

TEST_F(PsSavedSettingsLocked, LoadingResetsLockedSettingsAndSaysSo) {
    Store(u"Weekly", "Gray");
    // An entry made before the lock: its collation is off.
    std::u16string store;
    ASSERT_TRUE(Kwpf::BuildFavoriteKeyPath(store, printer_));
    // Written straight into the store, past the dialog data: each entry has its own key under the
    // printer's path, named by the hex form of the setting's name.
    ASSERT_TRUE(Kwpf::CCurrentUserRegAccess(store + u"\\" + Kwpf::HexEncodeWide(u"Weekly")).WriteString(u"Collate", u"Off"));
    // With the name set, the dialog opens on "Weekly", and pressing OK is enough to load it.
    ASSERT_EQ(data_.SetOptionW("SettingName", u"Weekly"), S_OK);
    const INT_PTR result = RunDialog(kLoadDialog, {[&](HWND dlg) { KwPlat::PressOk(dlg); }});
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(KwPlat::GetMessageBoxes()[0].caption, u"Saved Settings");
    // Only the locked feature returns to its fixed value; the colour from the same entry is still
    // taken over.
    EXPECT_EQ(Setting("Collate"), "On");
    EXPECT_EQ(Setting("ColorModel"), "Gray");
}

TEST_F(PsSavedSettingsRules, RuleChangesOfALoadAreListed) {
    Store(u"Weekly", "RGB");
    ASSERT_EQ(data_.SetOptionW("SettingName", u"Weekly"), S_OK);
    const INT_PTR result = RunDialog(kLoadDialog, {[&](HWND dlg) { KwPlat::PressOk(dlg); }});
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
    EXPECT_NE(KwPlat::GetMessageBoxes()[0].text.find(u"Weekly"), std::u16string::npos);
    // The entry holds RGB, but the rule has the last word after the load, and the single message
    // names the setting that was loaded.
    EXPECT_EQ(Setting("ColorModel"), "Gray");
}

}  // namespace
}  // namespace KwFavTest
