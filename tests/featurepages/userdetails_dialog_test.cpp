// The sample's enter-user-details dialog run by the scripted user: OK follows the entry that
// identifies the account, the hidden entries are masked, and OK checks the billing-ID password's
// length.
#include <gtest/gtest.h>
#include <kwplat/user.h>

#include <string>

#include "samplefixture.h"

namespace {

using namespace KwPageTest;

constexpr int kOwner = 1401, kOwnerPassword = 3003, kDomain = 3005, kAccount = 3007, kBilling = 3009,
              kBillingPassword = 3011;

class UserDetailsDialogTest : public SampleDialogTest {
protected:
    UserDetailsDialogTest() { dialogName_ = "DLG_D030_EnterUserDetails"; }
    void SetUp() override {
        SampleDialogTest::SetUp();
        if (HasFatalFailure()) return;
        Set("AccountMode", "User");
        Set("DisplayPreviousAccountSettings_User", "True");
        Set("MinDigitPasscode", "4");
    }
    static bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
    static bool Masked(HWND dlg, int id) { return SendMessageW(GetDlgItem(dlg, id), EM_GETPASSWORDCHAR, 0, 0) != 0; }
};

TEST_F(UserDetailsDialogTest, OkFollowsTheIdentifyingEntryAsTheUserTypes) {
    struct Case {
        const char* selection;
        const char* accounting;
        int field;  // the field typed into
        bool okAtOpening;
        bool okAfterTyping;
        bool okAfterClearing;
    } cases[] = {
        // The printer identifies by billing ID (also "UseAll" without account IDs).
        {"BillingID", "None", kBilling, false, true, false},
        {"UseAll", "None", kBilling, false, true, false},
        // By the job owner: required only with user IDs.
        {"UserID_AccountID", "UserID", kOwner, false, true, false},
        {"UserID_AccountID", "AccountID", kOwner, true, true, true},
        {"UserID_AccountID", "None", kOwner, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selection) + " " + c.accounting);
        Set("AccountIDSelection", c.selection);
        Set("SelectAccountingID", c.accounting);
        ASSERT_EQ(data_.SetOptionW("JobOwnerName_Popup", u""), S_OK);
        ASSERT_EQ(data_.SetOptionW("BillingID_Popup", u""), S_OK);
        bool atOpening = false, afterTyping = false, afterClearing = false;
        const INT_PTR result = RunDialog({[&](HWND dlg) {
            KwPlat::DrainMessages();
            atOpening = Enabled(dlg, IDOK);
            // The entry reaches its setting when the field is left; OK follows then.
            KwPlat::TypeText(GetDlgItem(dlg, c.field), u"4711");
            SetFocus(GetDlgItem(dlg, kDomain));
            KwPlat::DrainMessages();
            afterTyping = Enabled(dlg, IDOK);
            KwPlat::TypeText(GetDlgItem(dlg, c.field), u"\b");  // clears the field
            SetFocus(GetDlgItem(dlg, kDomain));
            KwPlat::DrainMessages();
            afterClearing = Enabled(dlg, IDOK);
            KwPlat::PressCancel(dlg);
        }});
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(atOpening, c.okAtOpening);
        EXPECT_EQ(afterTyping, c.okAfterTyping);
        EXPECT_EQ(afterClearing, c.okAfterClearing);
    }
}

TEST_F(UserDetailsDialogTest, EntriesTheAdministratorHidesAreMaskedAndPasswordsAlwaysAre) {
    struct Case {
        const char* mode;
        const char* hideOwner;  // of the mode in force
        const char* hideAccount;
        bool ownerMasked;  // owner, domain and billing ID
        bool accountMasked;
    } cases[] = {
        {"Administrator", "True", "False", true, false},
        {"Administrator", "False", "True", false, true},
        {"User", "True", "True", true, true},
        {"User", "False", "False", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.hideOwner + " " + c.hideAccount);
        Set("AccountMode", c.mode);
        const std::string suffix = std::string(c.mode) == "Administrator" ? "_Admin" : "_User";
        const std::string other = suffix == "_Admin" ? "_User" : "_Admin";
        Set("DisplayPreviousAccountSettings" + suffix, "True");
        Set("HideJobOwnerName" + suffix, c.hideOwner);
        Set("HideAccountID" + suffix, c.hideAccount);
        // The other mode's settings say the opposite and must not count.
        Set("HideJobOwnerName" + other, std::string(c.hideOwner) == "True" ? "False" : "True");
        Set("HideAccountID" + other, std::string(c.hideAccount) == "True" ? "False" : "True");
        ASSERT_EQ(data_.SetOptionW("JobOwnerName_Popup", u"kim"), S_OK);
        bool owner = false, domain = false, billing = false, account = false, passwords = false;
        std::u16string shownOwner;
        RunDialog({[&](HWND dlg) {
            KwPlat::DrainMessages();
            owner = Masked(dlg, kOwner);
            domain = Masked(dlg, kDomain);
            billing = Masked(dlg, kBilling);
            account = Masked(dlg, kAccount);
            passwords = Masked(dlg, kOwnerPassword) && Masked(dlg, kBillingPassword);
            WCHAR text[64] = {};
            GetWindowTextW(GetDlgItem(dlg, kOwner), text, 64);
            shownOwner = text;
            KwPlat::PressCancel(dlg);
        }});
        EXPECT_EQ(owner, c.ownerMasked);
        EXPECT_EQ(domain, c.ownerMasked);
        EXPECT_EQ(billing, c.ownerMasked);
        EXPECT_EQ(account, c.accountMasked);
        EXPECT_TRUE(passwords);
        EXPECT_EQ(shownOwner, u"kim");  // the previous entry is shown again, masked or not
    }
}

TEST_F(UserDetailsDialogTest, OkRefusesABillingIdPasswordShorterThanTheMinimum) {
    struct Case {
        const char16_t* billing;
        const char16_t* password;
        bool closes;
    } cases[] = {
        {u"4711", u"123", false},  // one digit short of "MinDigitPasscode": message 55, the dialog stays
        {u"", u"", true},          // no billing ID: its password cannot be typed and holds up nothing
    };
    Set("AccountIDSelection", "UseAll");
    Set("SelectAccountingID", "AccountID");
    for (const Case& c : cases) {
        SCOPED_TRACE(Kwpf::WStringToUtf8(c.billing) + "/" + Kwpf::WStringToUtf8(c.password));
        KwPlat::ClearMessageBoxes();
        ASSERT_EQ(data_.SetOptionW("BillingID_Popup", u""), S_OK);
        bool stayed = false;
        const INT_PTR result = RunDialog({[&](HWND dlg) {
            KwPlat::DrainMessages();
            // Each entry reaches its setting when its field is left; the billing ID enables its
            // password, which opens disabled.
            EXPECT_FALSE(Enabled(dlg, kBillingPassword));
            KwPlat::TypeText(GetDlgItem(dlg, kBilling), c.billing);
            SetFocus(GetDlgItem(dlg, kDomain));
            KwPlat::DrainMessages();
            EXPECT_EQ(Enabled(dlg, kBillingPassword), *c.billing != 0);
            KwPlat::TypeText(GetDlgItem(dlg, kBillingPassword), c.password);
            SetFocus(GetDlgItem(dlg, kDomain));
            KwPlat::DrainMessages();
            KwPlat::PressOk(dlg);
            KwPlat::DrainMessages();
            stayed = IsWindow(dlg) && IsWindowVisible(dlg);
            if (stayed) KwPlat::PressCancel(dlg);
        }});
        EXPECT_EQ(result, c.closes ? IDOK : IDCANCEL);
        EXPECT_EQ(stayed, !c.closes);
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.closes ? 0u : 1u);
        if (c.closes) {
            EXPECT_EQ(WideSetting("BillingID_Popup"), c.billing);
        }
    }
}

}  // namespace
