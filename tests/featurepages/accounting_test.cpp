// The job-accounting dialog through the scripted user: the accounting system offered with and
// without the outside component, the job-owner-name mode emptying the password of the mode in
// force, names cut by device bytes and under PJL UTF-8, the Windows login name, the billing ID
// and its password, the OK checks and the Defaults button without permission.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "paperoutfixture.h"

namespace KwPaperOut {
namespace {

// Each test writes settings, opens the accounting dialog with RunDialog and has a lambda pick,
// type and press buttons. What the controls show is copied out while the dialog is open; settings
// are read there or after it has closed. AccountMode chooses between the user's and the
// administrator's variant of several settings, and tests fill both variants to see that only the
// right one changes. Many runs end with cancel and still expect changed settings, because the
// dialog writes these changes as they are made.
constexpr int kSystem = 4211, kOwnerMode = 4213, kOwner = 4215, kBilling = 4219,
              kBillingPasswordTitle = 4220, kBillingPassword = 4221, kDefaults = 4222;
const std::string kAccounting = "DLG_D001_Accounting";

class AccountingDialog : public PaperOutputTest {};

// The whole entry has to match, not a part of it.
bool Lists(HWND combo, const std::u16string& text) {
    const auto entries = KwCtlTest::ComboEntries(combo);
    return std::find(entries.begin(), entries.end(), text) != entries.end();
}

TEST_F(AccountingDialog, AccountingToolOnlyWithTheComponentAndTheMakersFeatureSet) {
    struct Case {
        const char* featureSet;
        bool installed;
        bool offered;
        const char16_t* selected;  // with "UseTool" stored
        // The number of component objects that opening the dialog may create. It is 1 only for the
        // feature set that offers the tool with the component installed.
        LONG probes;
    };
    const Case cases[] = {
        {"KW", true, true, u"Accounting Tool", 1},
        {"KW", false, false, u"None", 0},
        {"OLT", true, false, u"None", 0},  // never even created for another feature set
        {"RV", true, false, u"None", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.featureSet) + (c.installed ? " installed" : " missing"));
        // Registration outlasts a case, so it is removed first; otherwise the "missing" case would
        // still find the component installed by the case before.
        KwPlat::UnregisterComClass(Kwpf::CLSID_KwAccountingComponent);
        if (c.installed) InstallAccountingComponent();
        // Created() is a running total over all cases, so each case compares the difference from
        // this value.
        const LONG before = AccountingComponent::Created();
        Set("pfsst_FeatureSet", c.featureSet);
        Set("AccountingSystem", "UseTool");
        // Starts at the opposite of the expected answer, so a dialog that never ran cannot pass.
        bool offered = !c.offered;
        std::u16string selected;
        std::string stored;
        RunDialog(kAccounting, {[&](HWND dlg) {
            offered = Lists(Item(dlg, kSystem), u"Accounting Tool");
            selected = SelectedText(Item(dlg, kSystem));
            // Read before the cancel: where the tool is not offered, the stored "UseTool" has
            // already become "None" by the time the dialog is open.
            stored = Setting("AccountingSystem");
            KwPlat::PressCancel(dlg);
        }});
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(stored, c.offered ? "UseTool" : "None");
        EXPECT_EQ(AccountingComponent::Created() - before, c.probes);
        EXPECT_TRUE(Captions().empty()) << "a missing component changes the setting without a message";
    }
}

TEST_F(AccountingDialog, ChangingTheOwnerNameModeEmptiesThePasswordOfTheModeInForce) {
    for (const char* mode : {"User", "Administrator"}) {
        SCOPED_TRACE(mode);
        Set("AccountMode", mode);
        // The mode starts at "LoginName" so that picking "Enter Name" below is a real change; both
        // passwords are filled so that either could be emptied.
        Set("SpecifyJobOwnerName_User", "LoginName");
        SetW("JobOwnerNamePassword_User", u"user1234");
        SetW("JobOwnerNamePassword_Admin", u"admin123");
        RunDialog(kAccounting, {[&](HWND dlg) {
            ASSERT_TRUE(KwPlat::PickText(Item(dlg, kOwnerMode), u"Enter Name"));
            KwPlat::DrainMessages();
            KwPlat::PressCancel(dlg);
        }});
        // The owner-name mode is kept in the _User setting even under "Administrator"; only the
        // password that gets emptied depends on AccountMode. The new value stays although the
        // dialog is cancelled.
        EXPECT_EQ(Setting("SpecifyJobOwnerName_User"), "EnterName");
        const bool admin = std::string(mode) == "Administrator";
        EXPECT_EQ(SettingW("JobOwnerNamePassword_User"), admin ? u"user1234" : u"");
        EXPECT_EQ(SettingW("JobOwnerNamePassword_Admin"), admin ? u"" : u"admin123");
        EXPECT_TRUE(Captions().empty()) << "the change is silent";
    }
}

TEST_F(AccountingDialog, OwnerNamesAreCutByDeviceBytesOrUtf16Units) {
    struct Case {
        const char* featureSet;
        const char* utf8;
        std::u16string typed;
        size_t kept;
    };
    const std::u16string kanji(40, u'\u4E9C');
    // A kanji takes two bytes in code page 932, so 32 bytes hold 16 of the 40 typed. With UTF-8
    // on, the limit counts UTF-16 units, and 32 of them fit. The last case types only 20 letters,
    // which must stay whole.
    const Case cases[] = {
        {"OLT", "Off", kanji, 16},  // 32 bytes of code page 932
        {"OLT", "On", kanji, 32},   // 32 UTF-16 units
        {"KW", "Off", std::u16string(40, u'a'), 32},
        {"KW", "On", std::u16string(20, u'a'), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.featureSet) + " UTF-8 " + c.utf8);
        Set("pfsst_FeatureSet", c.featureSet);
        Set("pfsst_PJLUTF8", c.utf8);
        // With a login name the owner field is read-only, so typing into it needs this mode.
        Set("SpecifyJobOwnerName_User", "EnterName");
        std::u16string shown, billing;
        RunDialog(kAccounting, {[&](HWND dlg) {
            KwPlat::TypeText(Item(dlg, kOwner), c.typed);
            KwPlat::TypeText(Item(dlg, kBilling), c.typed);
            shown = Text(dlg, kOwner);
            billing = Text(dlg, kBilling);
            KwPlat::PressCancel(dlg);
        }});
        // Each character typed here is one UTF-16 unit, so substr can count characters. The
        // billing ID is held to the same limit as the owner name.
        EXPECT_EQ(shown, c.typed.substr(0, c.kept));
        EXPECT_EQ(billing, c.typed.substr(0, c.kept));
    }
}

TEST_F(AccountingDialog, LoginNameIsShownReadOnlyAndNeverRefused) {
    std::u16string user;
    ASSERT_TRUE(Kwpf::GetCurrentUserName(user));
    Set("SpecifyJobOwnerName_User", "LoginName");
    // The stored name is empty, so the name shown can only come from Windows.
    SetW("JobOwnerName_User", u"");
    std::u16string shown;
    bool readOnly = false;
    INT_PTR result = RunDialog(kAccounting, {[&](HWND dlg) {
        shown = Text(dlg, kOwner);
        readOnly = IsReadOnly(Item(dlg, kOwner));
        KwPlat::PressOk(dlg);
    }});
    // Login names longer than 32 units are shown cut; substr returns a shorter name whole.
    EXPECT_EQ(shown, user.substr(0, 32));
    EXPECT_TRUE(readOnly);
    // OK passes although the stored owner name is empty. In "EnterName" mode an empty name is
    // refused, as the next test shows.
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(Captions().empty());
    // Typing a name of one's own makes the field writable.
    bool writable = false;
    RunDialog(kAccounting, {[&](HWND dlg) {
        KwPlat::PickText(Item(dlg, kOwnerMode), u"Enter Name");
        KwPlat::DrainMessages();
        writable = !IsReadOnly(Item(dlg, kOwner));
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_TRUE(writable);
}

TEST_F(AccountingDialog, OkChecksTheOwnerNameThenTheFieldsThenThePasswordLength) {
    struct Case {
        const char* what;
        const char* mode;
        const char16_t* owner;
        const char16_t* billing;
        const char16_t* password;
        const char* minDigits;
        std::vector<std::u16string> captions;
        INT_PTR result;
    };
    // An empty owner name and one of blanks are refused with different captions. The password
    // "123" has three characters against a minimum of 4 and is refused in both modes, "1234" just
    // passes, and with a minimum of "0" an empty password is accepted.
    const Case cases[] = {
        {"empty owner name", "User", u"", u"", u"", "4", {u"Job Owner"}, IDCANCEL},
        {"blank owner name", "User", u"   ", u"", u"", "4", {u"Invalid Text Length"}, IDCANCEL},
        {"short billing password", "User", u"ann", u"B1", u"123", "4", {u"Entry Too Short"}, IDCANCEL},
        {"short billing password, administrator", "Administrator", u"ann", u"B1", u"123", "4",
         {u"Entry Too Short"}, IDCANCEL},
        {"password long enough", "User", u"ann", u"B1", u"1234", "4", {}, IDOK},
        {"no minimum", "User", u"ann", u"", u"", "0", {}, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KwPlat::ClearMessageBoxes();
        Set("AccountMode", c.mode);
        Set("MinDigitPasscode", c.minDigits);
        Set("SpecifyJobOwnerName_User", "EnterName");
        // The fields of both modes are emptied, or a billing ID or password left by an earlier
        // case would be checked along with this one's input.
        for (const char* f : {"JobOwnerName_User", "BillingID_User", "BillingID_Admin", "BillingIDPassword_User",
                              "BillingIDPassword_Admin"}) {
            SetW(f, u"");
        }
        std::u16string warned;
        const INT_PTR result = RunDialog(kAccounting, {[&](HWND dlg) {
                                                           KwPlat::TypeText(Item(dlg, kBilling), c.billing);
                                                           // Cases without a password have no billing ID
                                                           // either, and the password field is then disabled,
                                                           // so nothing is typed into it.
                                                           if (*c.password) {
                                                               KwPlat::TypeText(Item(dlg, kBillingPassword), c.password);
                                                           }
                                                           // Typed last, the name is checked as OK is pressed.
                                                           KwPlat::TypeText(Item(dlg, kOwner), c.owner);
                                                           // Boxes that came up while typing are dropped, so
                                                           // that the first caption belongs to the checks made
                                                           // by OK.
                                                           KwPlat::ClearMessageBoxes();
                                                           // A refusal leaves the dialog open, and the script's
                                                           // second step cancels it, which gives the IDCANCEL
                                                           // in the table. When OK is accepted the result is
                                                           // IDOK.
                                                           KwPlat::PressOk(dlg);
                                                           KwPlat::DrainMessages();
                                                       },
                                                       [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
        const auto captions = Captions();
        if (c.captions.empty()) {
            EXPECT_TRUE(captions.empty());
        } else {
            ASSERT_FALSE(captions.empty());
            // Only the first caption is compared, which fixes the order of the checks without
            // limiting how many boxes follow.
            EXPECT_EQ(captions.front(), c.captions.front());
        }
        EXPECT_EQ(result, c.result);
        if (!c.captions.empty() && c.captions.front() == u"Entry Too Short") {
            const auto boxes = KwPlat::GetMessageBoxes();
            const std::u16string name = u"Billing ID Password";
            EXPECT_NE(boxes.front().text.find(name), std::u16string::npos) << "the password of the mode in force";
        }
    }
}

TEST_F(AccountingDialog, EmptyBillingIdDisablesItsPasswordButKeepsIt) {
    Set("SpecifyJobOwnerName_User", "EnterName");
    SetW("BillingID_User", u"B1");
    SetW("BillingIDPassword_User", u"9999");
    bool enabledWith = false, enabledWithout = true, titleWithout = true;
    RunDialog(kAccounting, {[&](HWND dlg) {
        KwPlat::TypeText(Item(dlg, kBilling), u"B2");
        enabledWith = IsWindowEnabled(Item(dlg, kBillingPassword)) != FALSE;
        // The backspace empties the billing ID, and the password field and its title must follow
        // at once, while the dialog is still open.
        KwPlat::TypeText(Item(dlg, kBilling), u"\b");
        enabledWithout = IsWindowEnabled(Item(dlg, kBillingPassword)) != FALSE;
        titleWithout = IsWindowEnabled(Item(dlg, kBillingPasswordTitle)) != FALSE;
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_TRUE(enabledWith);
    EXPECT_FALSE(enabledWithout);
    EXPECT_FALSE(titleWithout);
    // Disabling the field must not touch the stored password, so it is there again when a billing
    // ID is entered later.
    EXPECT_EQ(SettingW("BillingIDPassword_User"), u"9999");
}

TEST_F(AccountingDialog, DefaultsWithoutPermissionResetOnlyTheUsersOwnEntries) {
    UseHost(1, false);
    Set("AccountMode", "User");
    Set("AccountingSystem", "None");
    Set("HideJobOwnerName_User", "On");
    Set("DisplayPreviousAccountSettings_User", "On");
    Set("SpecifyJobOwnerName_User", "EnterName");
    // The administrator's owner name is filled as well, as the entry that the Defaults button has
    // to leave alone.
    for (const char* f : {"JobOwnerName_User", "AccountID_User", "BillingID_User", "BillingIDPassword_User",
                          "DomainID_User", "JobOwnerName_Admin"}) {
        SetW(f, u"x1");
    }
    bool usable = false;
    RunDialog(kAccounting, {[&](HWND dlg) {
        usable = IsWindowEnabled(Item(dlg, kDefaults)) != FALSE;
        KwPlat::Click(Item(dlg, kDefaults));
        KwPlat::DrainMessages();
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_TRUE(usable);
    EXPECT_EQ(Setting("HideJobOwnerName_User"), "Off");
    EXPECT_EQ(Setting("DisplayPreviousAccountSettings_User"), "Off");
    // The default for this mode is "LoginName", so the reset changes the "EnterName" set above and
    // does not merely empty it.
    EXPECT_EQ(Setting("SpecifyJobOwnerName_User"), "LoginName");
    for (const char* f : {"JobOwnerName_User", "AccountID_User", "BillingID_User", "BillingIDPassword_User",
                          "DomainID_User"}) {
        EXPECT_EQ(SettingW(f), u"") << f;
    }
    EXPECT_EQ(SettingW("JobOwnerName_Admin"), u"x1");
    EXPECT_EQ(Setting("AccountingSystem"), "None");

    // In the administrator mode the button follows the rule of every button without permission.
    Set("AccountMode", "Administrator");
    RunDialog(kAccounting, {[&](HWND dlg) {
        // usable is still true from the first run, so the false expected below has to come from
        // this one. Only AccountMode has been set anew in between.
        usable = IsWindowEnabled(Item(dlg, kDefaults)) != FALSE;
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_FALSE(usable);
}

}  // namespace
}  // namespace KwPaperOut
