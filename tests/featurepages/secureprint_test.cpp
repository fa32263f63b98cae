// The secure-print, sample-print and mailbox dialogs through the scripted user: the user ID
// emptying the passcode, the user ID's limits and OK by printer language, the Cancel message by
// the user ID the dialog opened with, the mailbox number, the document name's message by device
// type, and running a dialog by its name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounting/secureprint.h"
#include "controls/ctledit.h"
#include "dialogs/uicommands.h"
#include "paperoutfixture.h"

namespace KwPaperOut {
namespace {

// The secure-print and sample-print dialogs use different control IDs for the user field, yet
// typing in either one changes SecurePrintUserID, so an ID has to be paired with its own dialog.
constexpr int kUser = 4231, kPasscodeTitle = 4232, kPasscode = 4233;
constexpr int kSampleUser = 4241;
constexpr int kMailbox = 4251, kMailboxPassword = 4253, kMailboxDocName = 4255;
const std::string kSecure = "DLG_D002_SecurePrint";
const std::string kSample = "DLG_D003_SamplePrint";
const std::string kMailboxDialog = "DLG_D005_SaveToMailbox";

// The steps run while the dialog is modal and its windows exist only that long, so what a step
// reads from a window is copied into locals captured by reference and compared after RunDialog
// returns.
class JobTypeDialogs : public PaperOutputTest {};

// The passcode has to follow the user ID at once: the checks are made straight after typing, with
// no change of focus and no OK in between.
TEST_F(JobTypeDialogs, EmptyingTheUserIdEmptiesAndDisablesThePasscode) {
    SetW("SecurePrintUserID", u"ann");
    SetW("SecurePrintPasscode", u"1234");
    // The starting values are the opposite of the expected ones, so a step that never ran makes
    // the checks fail instead of passing by accident.
    std::u16string passcodeShown = u"?";
    bool passcodeEnabled = true, titleEnabled = true, enabledAgain = false;
    std::u16string storedPasscode = u"?";
    RunDialog(kSecure, {[&](HWND dlg) {
        // A single backspace clears all of "ann", because TypeText acts on the whole text of the
        // field and not at its end.
        KwPlat::TypeText(Item(dlg, kUser), u"\b");
        passcodeShown = Text(dlg, kPasscode);
        passcodeEnabled = IsWindowEnabled(Item(dlg, kPasscode)) != FALSE;
        titleEnabled = IsWindowEnabled(Item(dlg, kPasscodeTitle)) != FALSE;
        // Read while the dialog is still open, so the value shows the effect of the typing alone
        // and not of the closing.
        storedPasscode = SettingW("SecurePrintPasscode");
        KwPlat::TypeText(Item(dlg, kUser), u"bob");
        // One flag covers two conditions: a new user ID enables the passcode again, and the old
        // "1234" does not come back with it.
        enabledAgain = IsWindowEnabled(Item(dlg, kPasscode)) != FALSE && Text(dlg, kPasscode).empty();
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_EQ(passcodeShown, u"");
    EXPECT_FALSE(passcodeEnabled);
    EXPECT_FALSE(titleEnabled);
    EXPECT_EQ(storedPasscode, u"");
    EXPECT_TRUE(enabledAgain);
}

// With no passcode field to look at, the stored setting is the only evidence. If it were kept, the
// passcode would outlive the user ID it was entered for.
TEST_F(JobTypeDialogs, SamplePrintHasNoPasscodeFieldButDropsTheStoredOne) {
    SetW("SecurePrintUserID", u"ann");
    SetW("SecurePrintPasscode", u"1234");
    std::u16string stored = u"?";
    RunDialog(kSample, {[&](HWND dlg) {
        KwPlat::TypeText(Item(dlg, kSampleUser), u"\b");
        stored = SettingW("SecurePrintPasscode");
        KwPlat::PressCancel(dlg);
    }});
    EXPECT_EQ(stored, u"");
}

// The result tells whether OK was accepted. If it was, the dialog closes in the first step with
// IDOK; if it was refused, the dialog stays open and the second step cancels it, so IDCANCEL here
// means a refused OK.
TEST_F(JobTypeDialogs, UserIdLimitsAndOkByPrinterLanguage) {
    struct Case {
        const char* what;
        const char* language;
        const char* featureSet;
        std::u16string typed;
        INT_PTR result;
    };
    // An empty ID is refused for ZRN but accepted for PS. One character is too short and two are
    // enough. In the last case 8 characters of 2 bytes make 16 bytes, which must still be accepted
    // at the full length.
    const Case cases[] = {
        {"empty on a ZRN driver", "ZRN", "KW", u"", IDCANCEL},
        {"empty on a PostScript driver", "PS", "KW", u"", IDOK},
        {"blanks only", "ZRN", "KW", u"   ", IDCANCEL},
        {"shorter than the minimum", "ZRN", "KW", u"a", IDCANCEL},
        {"long enough", "ZRN", "KW", u"ab", IDOK},
        {"eight double-byte characters fill sixteen bytes", "ZRN", "OLT", std::u16string(8, u'\u4E9C'), IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set("PDLKind", c.language);
        Set("pfsst_FeatureSet", c.featureSet);
        // The settings carry over from one case to the next, and the first two cases type nothing,
        // so the field must already be empty when the dialog opens.
        SetW("SecurePrintUserID", u"");
        KwPlat::ClearMessageBoxes();
        const INT_PTR result = RunDialog(kSecure, {[&](HWND dlg) {
                                                       KwPlat::TypeText(Item(dlg, kUser), c.typed);
                                                       KwPlat::PressOk(dlg);
                                                       KwPlat::DrainMessages();
                                                   },
                                                   [&](HWND dlg) {
                                                       KwPlat::ClearMessageBoxes();
                                                       KwPlat::PressCancel(dlg);
                                                   }});
        EXPECT_EQ(result, c.result);
    }
}

// Three presses of OK in one dialog: with no ID, with blanks only, and with "ab". The first two
// are refused with different captions, and the third closes the dialog without a message.
TEST_F(JobTypeDialogs, OkWarningsAreShownBeforeTheDialogCloses) {
    Set("PDLKind", "ZRN");
    SetW("SecurePrintUserID", u"");
    std::vector<std::u16string> atOk;
    RunDialog(kSecure, {[&](HWND dlg) {
                            KwPlat::ClearMessageBoxes();
                            KwPlat::PressOk(dlg);
                            KwPlat::DrainMessages();
                            // The whole list is taken here, so a second message box at the first
                            // OK would make the final comparison fail.
                            atOk = Captions();
                            KwPlat::TypeText(Item(dlg, kUser), u"   ");
                            KwPlat::ClearMessageBoxes();
                            KwPlat::PressOk(dlg);
                            KwPlat::DrainMessages();
                            // Only the first caption of the second OK is kept. The empty string
                            // avoids calling front() on an empty list and still fails the
                            // comparison if no message came.
                            atOk.push_back(Captions().empty() ? u"" : Captions().front());
                            KwPlat::TypeText(Item(dlg, kUser), u"\b");
                            KwPlat::TypeText(Item(dlg, kUser), u"ab");
                            KwPlat::ClearMessageBoxes();
                            KwPlat::PressOk(dlg);
                        },
                        [&](HWND dlg) { KwPlat::PressCancel(dlg); }});
    EXPECT_EQ(atOk, (std::vector<std::u16string>{u"Setting Not Allowed", u"Invalid Entry"}));
    // The boxes were last cleared just before the third OK, so this covers the accepted ID and the
    // closing, not the two earlier refusals.
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(SettingW("SecurePrintUserID"), u"ab");
}

TEST_F(JobTypeDialogs, TypedUserIdsAreCutToTheDeviceLength) {
    struct Case {
        const char* featureSet;
        const char* utf8;
        std::u16string typed;
        size_t kept;
    };
    // With UTF-8 off, double-byte characters count twice: 9 of them need 18 bytes, so 8 are kept.
    // With UTF-8 on, 16 of the same characters fit, so the limit no longer counts two bytes for
    // each. Single-byte text is cut at 16 as well.
    const Case cases[] = {
        {"OLT", "Off", std::u16string(9, u'\u4E9C'), 8},  // 16 bytes
        {"OLT", "On", std::u16string(20, u'\u4E9C'), 16},
        {"KW", "Off", std::u16string(20, u'a'), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.featureSet) + " UTF-8 " + c.utf8);
        Set("pfsst_FeatureSet", c.featureSet);
        Set("pfsst_PJLUTF8", c.utf8);
        std::u16string shown;
        RunDialog(kSecure, {[&](HWND dlg) {
            KwPlat::TypeText(Item(dlg, kUser), c.typed);
            // Read before the focus moves, so the cut must already have happened during typing.
            // The comparison with substr expects the beginning to be kept and the tail dropped.
            shown = Text(dlg, kUser);
            KwPlat::PressCancel(dlg);
        }});
        EXPECT_EQ(shown, c.typed.substr(0, c.kept));
    }
}

// The message needs both an empty user ID at the opening and the ZRN language; the secure-print
// and sample-print dialogs follow the same rule.
TEST_F(JobTypeDialogs, CancelTellsOfTheFallBackOnlyWhenOpenedWithoutUserId) {
    struct Case {
        const std::string* dialog;
        int userField;
        const char16_t* atOpening;
        const char* language;
        bool message;
    };
    const Case cases[] = {
        {&kSecure, kUser, u"", "ZRN", true},
        {&kSecure, kUser, u"ann", "ZRN", false},  // whatever was typed since
        {&kSecure, kUser, u"", "PS", false},
        {&kSample, kSampleUser, u"", "ZRN", true},
        {&kSample, kSampleUser, u"ann", "ZRN", false},
    };
    for (const Case& c : cases) {
        // Building the string from a pair of pointers narrows each char16_t to char, which is
        // enough for the ASCII user IDs in the table.
        SCOPED_TRACE(*c.dialog + " opened with '" + std::string(c.atOpening, c.atOpening + std::char_traits<char16_t>::length(c.atOpening)) + "' " + c.language);
        Set("PDLKind", c.language);
        SetW("SecurePrintUserID", c.atOpening);
        KwPlat::ClearMessageBoxes();
        const INT_PTR result = RunDialog(*c.dialog, {[&](HWND dlg) {
            // The field is emptied in every case, so the cases are alike at Cancel and differ only
            // in the opening value and the language. "ann" erased here must still give no message.
            KwPlat::TypeText(Item(dlg, c.userField), u"\b");
            KwPlat::PressCancel(dlg);
        }});
        EXPECT_EQ(result, IDCANCEL);
        const auto captions = Captions();
        // The full list is compared, so a case without the message also fails on any other box.
        EXPECT_EQ(captions, c.message ? std::vector<std::u16string>{u"Settings Changed"} : std::vector<std::u16string>{});
        if (c.message) {
            EXPECT_NE(KwPlat::GetMessageBoxes().front().text.find(u"Normal Print"), std::u16string::npos);
        }
    }
}

// The whole table runs in one open dialog, so the order of the rows matters: a refused entry falls
// back to the value left by the row before it.
TEST_F(JobTypeDialogs, MailboxNumberDigitsOnlyAndZeroShownEmpty) {
    struct Case {
        const char16_t* typed;
        bool refused;
        const char* stored;
        const char16_t* shown;
    };
    // "12a" and "-5" return to the 0 stored by the second row, shown as an empty field. The later
    // "7" is what "600" and the 20-digit number, which is beyond 64 bits, fall back to. Emptying
    // the field stores 0 again.
    const Case cases[] = {
        {u"42", false, "42", u"42"},
        {u"0", false, "0", u""},
        {u"12a", true, "0", u""},
        {u"-5", true, "0", u""},
        {u"7", false, "7", u"7"},
        {u"600", true, "7", u"7"},                   // above the maximum
        {u"99999999999999999999", true, "7", u"7"},  // too long for a number
        {u"", false, "0", u""},
    };
    Set("MailboxNumber", "0");
    std::vector<std::string> stored;
    std::vector<std::u16string> shown;
    std::vector<bool> warned;
    RunDialog(kMailboxDialog, {[&](HWND dlg) {
        for (const Case& c : cases) {
            KwPlat::ClearMessageBoxes();
            // An empty string holds no keystroke and would leave the previous row's number in
            // place, so the empty row sends a backspace instead.
            KwPlat::TypeText(Item(dlg, kMailbox), *c.typed ? c.typed : u"\b");
            // Clicking the document name takes the focus from the number, so the warning, the
            // setting and the text are read after the field has been left.
            KwPlat::ClickAt(Item(dlg, kMailboxDocName), 2, 2);
            KwPlat::DrainMessages();
            warned.push_back(!KwPlat::GetMessageBoxes().empty());
            stored.push_back(Setting("MailboxNumber"));
            shown.push_back(Text(dlg, kMailbox));
        }
        KwPlat::PressCancel(dlg);
    }});
    // The three lists grow together in the step, so checking one size makes the indexing below
    // valid for all of them and stops the test if the step never ran.
    ASSERT_EQ(stored.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("typed #") + std::to_string(i));
        EXPECT_EQ(warned[i], cases[i].refused);
        EXPECT_EQ(stored[i], cases[i].stored);
        EXPECT_EQ(shown[i], cases[i].shown);
    }
}

TEST_F(JobTypeDialogs, RefusedDocumentNameWarnsByDeviceType) {
    struct Case {
        const char* deviceType;
        const char* utf8;
        const char16_t* caption;
    };
    // The text, the feature set and UTF-8 are the same in both rows, so the device type alone
    // decides the caption.
    const Case cases[] = {
        {"Printer", "Off", u"Invalid Entry"},
        {"MF", "Off", u"Invalid Text Length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceType);
        Set("pfsst_FeatureSet", "KW");
        Set("pfsst_DeviceType", c.deviceType);
        Set("pfsst_PJLUTF8", c.utf8);
        std::vector<std::u16string> captions;
        RunDialog(kMailboxDialog, {[&](HWND dlg) {
            KwPlat::ClearMessageBoxes();
            KwPlat::TypeText(Item(dlg, kMailboxDocName), u"\u4E9C\u4E9C");  // not in code page 1252
            KwPlat::ClickAt(Item(dlg, kMailbox), 2, 2);
            KwPlat::DrainMessages();
            captions = Captions();
            KwPlat::PressCancel(dlg);
        }});
        // Checked with ASSERT because front() on an empty list is undefined.
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.front(), c.caption);
    }
}

TEST_F(JobTypeDialogs, MailboxPasswordWarningNamesTheMinimumDigits) {
    // The text "12" is below both the field's own minimum of 4 and this 8; the warning must name
    // the 8 from the setting.
    Set("MinDigitPasscode", "8");
    std::vector<KwPlat::MessageBoxRecord> boxes;
    RunDialog(kMailboxDialog, {[&](HWND dlg) {
        KwPlat::ClearMessageBoxes();
        KwPlat::TypeText(Item(dlg, kMailboxPassword), u"12");  // shorter than its minimum length 4
        KwPlat::ClickAt(Item(dlg, kMailbox), 2, 2);
        KwPlat::DrainMessages();
        // Copied before Cancel, so a message shown while closing would not be counted in the size
        // check.
        boxes = KwPlat::GetMessageBoxes();
        KwPlat::PressCancel(dlg);
    }});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Entry Too Short");
    EXPECT_NE(boxes[0].text.find(u"Mailbox Password must have at least 8 characters"), std::u16string::npos) << std::string(boxes[0].text.begin(), boxes[0].text.end());
}

TEST_F(JobTypeDialogs, DialogsRunByNameRestoreTheSettingsOnCancel) {
    // This control is created on its own, outside any dialog, and only serves as the owner passed
    // to OpenDialogByName.
    Kwpf::CEditBox owner(host_.get(), &data_, nullptr, "EDT_D002_SecurePrintUserID");
    // An empty or unknown name gives 0, which differs from both IDOK and IDCANCEL. No action is
    // queued for these two calls, as no dialog is expected to open.
    EXPECT_EQ(Kwpf::OpenDialogByName(&owner, ""), 0);
    EXPECT_EQ(Kwpf::OpenDialogByName(&owner, "DLG_D999_Unknown"), 0);
    SetW("SecurePrintUserID", u"ann");
    // Queued before the call because OpenDialogByName does not return until the dialog is closed.
    KwPlat::QueueAction([] {
        KwPlat::TypeText(GetDlgItem(KwPlat::TopWindow(), kSampleUser), u"bob");
        KwPlat::PressCancel(KwPlat::TopWindow());
    });
    EXPECT_EQ(Kwpf::OpenDialogByName(&owner, kSample), IDCANCEL);
    // The typed "bob" is gone after Cancel and "ann" is back; the same typing followed by OK below
    // keeps "bob".
    EXPECT_EQ(SettingW("SecurePrintUserID"), u"ann");
    KwPlat::QueueAction([] {
        KwPlat::TypeText(GetDlgItem(KwPlat::TopWindow(), kSampleUser), u"bob");
        KwPlat::PressOk(KwPlat::TopWindow());
    });
    EXPECT_EQ(Kwpf::OpenDialogByName(&owner, kSample), IDOK);
    EXPECT_EQ(SettingW("SecurePrintUserID"), u"bob");
    // Drops an action that was left unused if a dialog did not open, so it cannot act in a later
    // dialog.
    KwPlat::ClearActions();
}

}  // namespace
}  // namespace KwPaperOut
