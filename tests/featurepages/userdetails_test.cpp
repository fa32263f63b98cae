// The enter-user-details dialog's rules: the opening steps, the masking of hidden entries and
// the state of OK while the identifying entry is empty.
#include <gtest/gtest.h>
#include <kwplat/user.h>

#include <string>

#include "accounting/userdetailsdlg.h"
#include "model/cstresult.h"
#include "samplefixture.h"

namespace {

using namespace KwPageTest;

// Tests the account dialog's rules directly on the fixture's settings, without running the dialog.
// PrepareEnterUserDetails stores its choice in "AccountSpecify", the setting by which the OK
// handler then decides whose entry must be filled; the masking of an edit control depends on
// "AccountMode" instead. Settings carry over from row to row, so each row writes the ones its
// outcome is meant to depend on.
class UserDetailsTest : public SampleDialogTest {};

TEST_F(UserDetailsTest, TheOpeningChoosesWhatIdentifiesTheAccount) {
    struct Case {
        const char* selection;
        const char* accounting;
        const char* before;
        const char* after;
    } cases[] = {
        {"UserID_AccountID", "AccountID", "BillingID", "JobOwner"},
        {"BillingID", "AccountID", "JobOwner", "BillingID"},
        {"UseAll", "None", "JobOwner", "BillingID"},
        {"UseAll", "AccountID", "JobOwner", "JobOwner"},
    };
    for (const Case& c : cases) {
        Set("AccountIDSelection", c.selection);
        Set("SelectAccountingID", c.accounting);
        // The first three rows start from the value they must not end with, so an opening that
        // writes nothing fails them. "UseAll" leads to the billing ID with "None" and to the job
        // owner with "AccountID".
        Set("AccountSpecify", c.before);
        Kwpf::PrepareEnterUserDetails(&data_, "DLG_D030_EnterUserDetails");
        EXPECT_EQ(Setting("AccountSpecify"), c.after) << c.selection << " " << c.accounting;
    }
}

TEST_F(UserDetailsTest, OkIsDimmedWhileTheIdentifyingEntryIsEmpty) {
    struct Case {
        const char* specify;
        const char* accounting;
        const char16_t* owner;
        const char16_t* billing;
        bool dimmed;
    } cases[] = {
        {"BillingID", "None", u"", u"", true},
        {"BillingID", "None", u"", u"1234", false},
        {"JobOwner", "AccountID", u"", u"", false},  // the job owner is not required
        {"JobOwner", "None", u"", u"", false},
        {"JobOwner", "UserID", u"", u"", true},
        {"JobOwner", "UserID", u"kim", u"", false},
    };
    // One handler serves all rows, so GetFeatureState has to follow the current settings: a state
    // kept from the first row would fail the second.
    Kwpf::CCstHandler_EnterUserDetailsOk handler(cst_.get(), &data_);
    for (const Case& c : cases) {
        Set("AccountSpecify", c.specify);
        Set("SelectAccountingID", c.accounting);
        ASSERT_EQ(data_.SetOptionW("JobOwnerName_Popup", c.owner), S_OK);
        ASSERT_EQ(data_.SetOptionW("BillingID_Popup", c.billing), S_OK);
        EXPECT_EQ(handler.GetFeatureState("OK") == Kwpf::CAK_DIMOUT, c.dimmed) << c.specify << " " << c.accounting;
    }
}

TEST_F(UserDetailsTest, HiddenEntriesOfTheAccountModeInForceAreMasked) {
    struct Case {
        const char* mode;
        const char* userHide;
        const char* adminHide;
        bool masked;
    } cases[] = {
        {"Administrator", "False", "True", true},
        {"Administrator", "True", "False", false},
        {"User", "True", "False", true},
        {"User", "False", "False", false},
    };
    // WS_POPUP lets the control exist without a parent window.
    HWND edit = CreateWindowExW(0, u"EDIT", u"kim", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    for (const Case& c : cases) {
        // The control is reused, so the mask is removed before each row; otherwise the '*' set in
        // the first row could pass for a result of the second.
        SendMessageW(edit, EM_SETPASSWORDCHAR, 0, 0);
        Set("AccountMode", c.mode);
        Set("HideJobOwnerName_User", c.userHide);
        Set("HideJobOwnerName_Admin", c.adminHide);
        Kwpf::ApplyAccountHideSetting(edit, &data_, "HideJobOwnerName_User", "HideJobOwnerName_Admin");
        const bool masked = SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0) == u'*';
        EXPECT_EQ(masked, c.masked) << c.mode << " " << c.userHide << " " << c.adminHide;
    }
    DestroyWindow(edit);
}

}  // namespace
