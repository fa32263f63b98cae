// Print position, e-mail address and URL dialogs: the units hidden while the position is not
// adjusted, the OK buttons that follow their box at every keystroke, the address and URL rules
// (a refusal takes the box's usual path), and cancelling the URL dialog.
#include <gtest/gtest.h>
#include <kwplat/control.h>
#include <kwplat/user.h>
#include <windows.h>

#include <memory>
#include <string>

#include "advanceddialogs/emailurl.h"
#include "controlfixture.h"
#include "controls/addresscheck.h"
#include "dialogs/dspcreator.h"
#include "dialogs/uicommands.h"

namespace {

constexpr int kAddress = 4542, kUrl = 4552, kHelpTarget = 3604;
// The first four are the controls that disappear while the position is not adjusted; the last is
// the button that resets the shifts.
constexpr int kUnitsMm = 4530, kUnitsInch = 4531, kLeftRightUnit = 4524, kUpDownUnit = 4528, kPosDefaults = 4532;

TEST(EmailAddressRule, OnlyNameAtDomain) {
    const struct {
        const char16_t* text;
        bool accepted;
    } cases[] = {
        {u"user@example.com", true},
        {u"first.last+tag@mail.example.co.jp", true},
        {u"a@b.c", true},
        {u"user@localhost", false},            // a domain with one label
        {u"user", false},
        {u"@example.com", false},
        {u"user@", false},
        {u"user@@example.com", false},
        {u"us er@example.com", false},         // a blank
        {u"\"user\"@example.com", false},      // quotes
        {u"a@example.com,b@example.com", false},  // a second recipient
        {u"User <u@example.com>", false},      // angle brackets
        {u"u@example.com\r\nBcc: x@y.z", false},  // control characters
        {u"user@exa_mple.com", false},
        {u".user@example.com", false},
        {u"us..er@example.com", false},
        {u"us\u00e9r@example.com", false},     // outside ASCII
    };
    for (const auto& c : cases) {
        // The narrowed copy is only the label of a failure. Each UTF-16 unit is cut to one char,
        // which is readable enough for these nearly all-ASCII texts.
        EXPECT_EQ(Kwpf::IsAcceptableEmailAddress(c.text), c.accepted) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

// The scheme is compared without regard to case, and a single-label host such as printer7 is
// enough here, unlike in an e-mail domain. A port must be a possible one: 8080 and 8443 pass, 0
// and 99999 do not. A user name before the host and a trailing line feed are refused too.
TEST(UrlRule, OnlyHttpAndHttpsWithAHost) {
    const struct {
        const char16_t* text;
        bool accepted;
    } cases[] = {
        {u"http://example.com", true},
        {u"https://www.example.com/register?id=4&x=y#top", true},
        {u"HTTPS://Example.com:8443/path", true},
        {u"http://printer7", true},
        {u"http://", false},
        {u"https:///path", false},
        {u"ftp://example.com", false},
        {u"file:///C:/Windows/System32/calc.exe", false},
        {u"C:\\Windows\\System32\\calc.exe", false},
        {u"javascript:alert(1)", false},
        {u"www.example.com", false},
        {u"http://exa mple.com", false},
        {u"http://example.com/\"onmouseover", false},
        {u"http://user@evil.example", false},
        {u"http://example.com:99999", false},
        {u"http://example.com:0", false},
        {u"http://example.com:8080", true},
        {u"http://example.com\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Kwpf::IsAcceptableUrl(c.text), c.accepted) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

class EmailUrlTest : public KwCtlTest::ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        if (HasFatalFailure()) return;
        // The tests compare the number of recorded message boxes, and the record is not part of
        // the fixture object, so it is emptied before and after each test.
        KwPlat::ClearMessageBoxes();
    }
    void TearDown() override {
        KwPlat::ClearMessageBoxes();
        ControlFixture::TearDown();
    }
    // The result code is not looked at; value starts empty, so a read that leaves it alone gives
    // an empty text.
    std::u16string TextSetting(const std::string& feature) {
        std::u16string value;
        data_.GetOptionW(feature, value);
        return value;
    }
};

TEST_F(EmailUrlTest, OkFollowsEveryKeystrokeOfTheAddress) {
    // The box has to start empty, otherwise OK would not be dimmed when the dialog opens.
    ASSERT_EQ(data_.SetOptionW("EMailAddress", u""), S_OK);
    RunDialog("DLG_D027_EMailJobConfirmation", {[&](HWND dialog) {
                  HWND ok = GetDlgItem(dialog, IDOK);
                  HWND box = GetDlgItem(dialog, kAddress);
                  EXPECT_FALSE(IsWindowEnabled(ok)) << "no address: OK is dimmed";
                  SetFocus(box);
                  // SendMessageW returns only after the box has handled the character, so the
                  // state of OK can be read on the next line without draining the queue.
                  SendMessageW(box, WM_CHAR, u'u', 1);
                  EXPECT_TRUE(IsWindowEnabled(ok)) << "the first character enables OK at once";
                  // VK_BACK has the same value as the backspace character, 8, so it can be sent as
                  // WM_CHAR.
                  SendMessageW(box, WM_CHAR, VK_BACK, 1);
                  EXPECT_FALSE(IsWindowEnabled(ok)) << "deleting the last one dims it";
                  KwPlat::PressCancel(dialog);
              }});
}

// Each run starts from an empty setting, so an empty result after a refusal means that nothing was
// written. A refused address costs exactly one message box, an accepted one none.
TEST_F(EmailUrlTest, TheAddressIsStoredOnlyWhenItIsNameAtDomain) {
    const struct {
        const char16_t* typed;
        const char16_t* stored;
        size_t messages;
    } cases[] = {
        {u"user@example.com", u"user@example.com", 0},
        {u"a@example.com, b@example.com", u"", 1},
        {u"User <u@example.com>", u"", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        KwPlat::ClearMessageBoxes();
        ASSERT_EQ(data_.SetOptionW("EMailAddress", u""), S_OK);
        RunDialog("DLG_D027_EMailJobConfirmation", {[&](HWND dialog) {
                      KwPlat::TypeText(GetDlgItem(dialog, kAddress), c.typed);
                      // Leaving the box for the Cancel button's neighbour checks and stores it.
                      SetFocus(GetDlgItem(dialog, IDOK));
                      // Posted messages are handled while the dialog is still open, so the check
                      // is over before Cancel is pressed.
                      KwPlat::DrainMessages();
                      KwPlat::PressCancel(dialog);
                  }});
        EXPECT_EQ(KwPlat::GetMessageBoxes().size(), c.messages);
        // The accepted address is kept although the dialog was cancelled: leaving the box had
        // already written it, and Cancel does not take it back.
        EXPECT_EQ(TextSetting("EMailAddress"), c.stored);
    }
    // Accepted and confirmed.
    RunDialog("DLG_D027_EMailJobConfirmation", {[&](HWND dialog) {
                  // The last case of the loop left the setting empty, so the address found
                  // afterwards comes from this run. Here the focus is not moved first; OK alone
                  // has to get the text stored.
                  KwPlat::TypeText(GetDlgItem(dialog, kAddress), u"user@example.com");
                  KwPlat::PressOk(dialog);
              }});
    EXPECT_EQ(TextSetting("EMailAddress"), u"user@example.com");
}

// F1 in the address box, or moving to the help button, does not check the address.
TEST_F(EmailUrlTest, HelpDoesNotCheckTheAddress) {
    RunDialog("DLG_D027_EMailJobConfirmation", {[&](HWND dialog) {
                  HWND box = GetDlgItem(dialog, kAddress);
                  KwPlat::TypeText(box, u"not an address");
                  KwPlat::PressKey(box, VK_F1);
                  KwPlat::DrainMessages();
                  SetFocus(GetDlgItem(dialog, kHelpTarget));
                  KwPlat::DrainMessages();
                  EXPECT_TRUE(KwPlat::GetMessageBoxes().empty());
                  // The focus returns to the box with the bad text still in it, so that the next
                  // move is a new departure, this time to a control that is not the help button.
                  SetFocus(box);
                  SetFocus(GetDlgItem(dialog, IDOK));
                  KwPlat::DrainMessages();
                  // The record was not cleared in between, so a count of one also confirms that
                  // neither F1 nor the help button added a message.
                  EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 1u) << "moving elsewhere checks it";
                  KwPlat::PressCancel(dialog);
              }});
}

// Cancelling the URL dialog: an old URL comes back and the browser setting stays; with no URL
// at all the browser is not launched.
TEST_F(EmailUrlTest, CancellingTheUrlDialog) {
    // Both cases start with the browser setting On. With an old URL it stays On; without one the
    // cancel turns it Off.
    const struct {
        const char16_t* before;
        const char* launchAfter;
    } cases[] = {
        {u"https://example.com/register", "On"},
        {u"", "Off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launchAfter);
        ASSERT_EQ(data_.SetOptionW("SpecifyURL", c.before), S_OK);
        ASSERT_EQ(data_.SetOptionString("LaunchWebBrowser", "On"), S_OK);
        // Execute runs the dialog and returns only when it is closed, so the user's part has to be
        // queued beforehand. The dialog does not exist yet, and the action looks it up when it
        // runs.
        KwPlat::QueueAction([] {
            HWND dialog = KwPlat::TopWindow();
            // The box is emptied before the cancel, so in the first case the old URL has really
            // been changed on screen and must be brought back.
            KwPlat::TypeText(GetDlgItem(dialog, kUrl), u"");
            KwPlat::PressCancel(dialog);
        });
        // The test owns the dialog and the command gets a bare pointer to it. Being declared
        // later, the command is destroyed first.
        std::unique_ptr<Kwpf::CDspDlg> dialog(Kwpf::CDspCreator::CreateDlg(host_.get(), &data_, 1, "DLG_D075_EnterURL"));
        ASSERT_NE(dialog, nullptr);
        Kwpf::CUICmd_OpenDlg_SpecifyURL command(dialog.get(), &data_);
        EXPECT_EQ(command.Execute(), IDCANCEL);
        // Whatever the script did not use is dropped, so that it cannot run in the next case.
        KwPlat::ClearActions();
        EXPECT_EQ(TextSetting("SpecifyURL"), c.before);
        EXPECT_EQ(Setting("LaunchWebBrowser"), c.launchAfter);
    }
}

TEST_F(EmailUrlTest, AUrlThatIsNoWebAddressIsRefused) {
    ASSERT_EQ(data_.SetOptionW("SpecifyURL", u""), S_OK);
    RunDialog("DLG_D075_EnterURL", {[&](HWND dialog) {
                  KwPlat::TypeText(GetDlgItem(dialog, kUrl), u"file:///C:/Windows/System32/calc.exe");
                  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK))) << "OK follows the text, not its check";
                  // Moving to OK makes the box check its text. This refusal is the one message
                  // counted at the end.
                  SetFocus(GetDlgItem(dialog, IDOK));
                  KwPlat::DrainMessages();
                  // Typing replaces the whole text of the box, so the refused URL is gone and only
                  // this one is checked and stored.
                  KwPlat::TypeText(GetDlgItem(dialog, kUrl), u"https://example.com/register");
                  KwPlat::PressOk(dialog);
              }});
    EXPECT_EQ(KwPlat::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(TextSetting("SpecifyURL"), u"https://example.com/register");
}

TEST_F(EmailUrlTest, PrintPositionUnitsHideWhileNotAdjusted) {
    const struct {
        const char* position;
        bool shown;
    } cases[] = {{"NotAdjust", false}, {"Adjust", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_EQ(data_.SetOptionString("PrintPosition", c.position), S_OK);
        RunDialog("DLG_D024_PrintPosition", {[&](HWND dialog) {
                      // The unit choice and the unit labels beside both shifts have to appear and
                      // disappear together; the id in the failure text tells which one did not.
                      for (int id : {kUnitsMm, kUnitsInch, kLeftRightUnit, kUpDownUnit}) {
                          EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, id)) != FALSE, c.shown) << id;
                      }
                      KwPlat::PressCancel(dialog);
                  }});
    }
}

TEST_F(EmailUrlTest, PrintPositionDefaults) {
    ASSERT_EQ(data_.SetOptionString("PrintPosition", "Adjust"), S_OK);
    // A shift other than 0 is needed for the reset to be visible.
    ASSERT_EQ(data_.SetOptionInt("LeftRightShift", 120), S_OK);
    RunDialog("DLG_D024_PrintPosition", {[&](HWND dialog) {
                  KwPlat::Click(GetDlgItem(dialog, kPosDefaults));
                  KwPlat::DrainMessages();
                  // The defaults button acts inside the open dialog; OK closes it with the new
                  // values kept.
                  KwPlat::PressOk(dialog);
              }});
    // Starting at -1 keeps an untouched variable from passing as the expected 0.
    int shift = -1;
    EXPECT_EQ(data_.GetOptionInt("LeftRightShift", shift), S_OK);
    EXPECT_EQ(shift, 0);
}

}  // namespace
