// The job-header items of job identity, accounting and held jobs: each item's lines from a
// table of settings and job information, in the PostScript and PCL forms, and that values
// from outside the driver can neither start a line nor end a quoted value.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/scramble.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pjlidentity.h"
#include "pjlsettings.h"
#include "testmachine.h"

namespace {

using namespace Kwpf;
using KwPjlTest::SettingsMgr;

// Builds the expected line in the JOBATTR form, where the key carries its own "@" inside the
// quotes: "JCID" and "J7" give @PJL SET JOBATTR="@JCID=J7" and the line end. The default end is
// the PostScript one, so a PCL expectation has to pass "\n".
std::string IdentityAttr(const std::string& key, const std::string& value, const std::string& end = "\r\n") {
    return "@PJL SET JOBATTR=\"@" + key + "=" + value + "\"" + end;
}
// Builds the expected line in the plain SET form. The end is fixed to CR LF, so it fits PostScript
// expectations; quoted puts the value in double quotes, as HOLDENCRYPTKEY and USERNAME have it.
std::string IdentitySet(const std::string& key, const std::string& value, bool quoted = false) {
    return "@PJL SET " + key + "=" + (quoted ? "\"" + value + "\"" : value) + "\r\n";
}

// Here units counts the whole array with its terminator, so a field of 33 takes at most 32
// characters. A failed ASSERT_LT returns from this helper but not from the calling test, which
// goes on with the field unchanged.
void CopyField(WCHAR* field, size_t units, const std::u16string& text) {
    ASSERT_LT(text.size(), units);
    // The extra unit copies the terminator; what lies behind it in the field stays as it was. The
    // byte count relies on WCHAR being as wide as char16_t.
    std::memcpy(field, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
}

// Fixture for single header items. An item draws on the settings in mgr_ and the job information
// in info_; account_ is a working record that reaches the item through StoreAccount. Table tests
// replace info_ for each case where a member left from the case before would change the result,
// while mgr_ lives for the whole test, so each case must set or remove the settings it depends on.
class IdentityItemTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        info_ = std::make_unique<CJobInfo>();
        ASSERT_TRUE(info_->IsValid());
        // A zeroed record has empty strings in all its fields and no flag set, which makes it the
        // plain case the tests start from.
        std::memset(&account_, 0, sizeof(account_));
        mgr_.Set("AccountingSystem", "Standard");
        mgr_.Set("AccountIDSelection", "UserID_AccountID");
        // The length limits are a precondition of the two name items: without its *MaxLength:
        // entry, CNAM or JOAU writes no line at all, which two tests below check by erasing it.
        mgr_.optionAttributes[{"PJLInfo/CNAM", "*MaxLength:"}] = {"32"};
        mgr_.optionAttributes[{"PJLInfo/JOAU", "*MaxLength:"}] = {"32"};
        // One range of single-byte codes, lowest and highest. A host name with the byte 0xC9 falls
        // outside it and is replaced.
        mgr_.optionAttributes[{"PJLInfo/CNAM", "*MinMaxSb:"}] = {"0x20,0x7E"};
        mgr_.optionAttributes[{"PJLInfo/JOAU", "*MinMaxSb:"}] = {"0x20,0x7E"};
    }

    // Hands the record over as raw bytes. Call it after the last change to account_, and again
    // once info_ has been replaced, because a new CJobInfo has not been given the record.
    void StoreAccount() { ASSERT_TRUE(info_->SetMemberBytes(JI_ACCOUNT, &account_, sizeof(account_))); }
    void SetJobType(const std::string& type) { ASSERT_TRUE(info_->SetStringA(JI_JOB_TYPE, type)); }
    // An answer takes two members: its text, and a bit in the flags at the distance of its id from
    // JI_PROMPT_JOAU, so JOAU itself is bit 0. The old bits are read first and kept, so that
    // several answers can be set one after another. The id must not lie below JI_PROMPT_JOAU.
    void SetPromptAnswer(DWORD id, const std::string& text) {
        SHORT bits = 0;
        // The result is not checked: bits starts at 0 for a job whose flags have not been set yet.
        info_->GetShort(JI_PROMPT_FLAGS, bits);
        ASSERT_TRUE(info_->SetShort(JI_PROMPT_FLAGS, static_cast<SHORT>(bits | (1 << (id - JI_PROMPT_JOAU)))));
        ASSERT_TRUE(info_->SetStringA(id, text));
    }

    // Builds a fresh item for each call, from the info_ of that moment, as the tests swap info_
    // between cases. The defaults give the JOBATTR form with PostScript line ends.
    template <class T>
    std::string Make(DWORD mode = PJL_MODE_JOBATTR, DWORD kind = PDL_KIND_PS) {
        T item(&mgr_, info_.get());
        return item.Make(mode, kind);
    }

    SettingsMgr mgr_;
    std::unique_ptr<CJobInfo> info_;
    JobInfoAccount account_;
};

// ---------------------------------------------------------------------------------------------
// JCID and the host address

TEST_F(IdentityItemTest, JcidTakesTheDocumentMonitorIdThenTheJobIdSetting) {
    // Both sources have a value here, so the result shows which one wins: the monitor's id while
    // the monitor is on.
    mgr_.Set("UseDocumentMonitor", "On");
    mgr_.Set("JobID", "J7");
    ASSERT_TRUE(info_->SetStringA(JI_DOCMON_JOB_ID, "12.34"));
    EXPECT_EQ(Make<CPJLItem_JCID>(), IdentityAttr("JCID", "12.34"));
    // In SET mode this item is a JOBINFO command without quotes, not a SET line.
    EXPECT_EQ(Make<CPJLItem_JCID>(PJL_MODE_SET), "@PJL JOBINFO JOBCLIENTID=12.34\r\n");
    EXPECT_EQ(Make<CPJLItem_JCID>(PJL_MODE_COMPACT, PDL_KIND_PCL), "@JCID=12.34\n");

    // The monitor's id is still in the job information, but with the monitor off the item passes
    // over it and takes J7.
    mgr_.Set("UseDocumentMonitor", "Off");
    EXPECT_EQ(Make<CPJLItem_JCID>(), IdentityAttr("JCID", "J7"));
    // With no id left the whole line is dropped rather than written with an empty value.
    mgr_.Set("JobID", "");
    EXPECT_EQ(Make<CPJLItem_JCID>(), "");
}

// The stored text already holds its key, "@JCHA=", so the item adds just the wrapping of the mode
// and the line end. With the member unset there is no line.
TEST_F(IdentityItemTest, HostAddressAttributeIsWrittenAsGiven) {
    EXPECT_EQ(Make<CPJLItem_HostAddress>(), "");
    ASSERT_TRUE(info_->SetStringA(JI_HOST_ADDRESS_JCL, "@JCHA=10.0.0.7"));
    EXPECT_EQ(Make<CPJLItem_HostAddress>(), "@PJL SET JOBATTR=\"@JCHA=10.0.0.7\"\r\n");
    EXPECT_EQ(Make<CPJLItem_HostAddress>(PJL_MODE_COMPACT), "@JCHA=10.0.0.7\r\n");
}

// ---------------------------------------------------------------------------------------------
// CNAM

TEST_F(IdentityItemTest, HostNameIsCheckedAgainstTheDeviceRanges) {
    // A name that breaks a rule is replaced as a whole. The last case has 16 characters, which is
    // within the device limit of 32 from SetUp, so it shows that the limit of 15 holds on its own.
    const struct {
        std::string host;
        std::string expected;
    } cases[] = {
        {"HOSTA", IdentityAttr("CNAM", "HOSTA")},
        {"H\xC9ST", IdentityAttr("CNAM", "UnknownHost")},  // outside the device's single-byte range
        {"", IdentityAttr("CNAM", "UnknownHost")},          // an empty name breaks the rule
        {"HOST567890123456", IdentityAttr("CNAM", "UnknownHost")},  // more than the 15 characters taken
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(info_->SetStringA(JI_HOST_NAME, c.host));
        EXPECT_EQ(Make<CPJLItem_CNAM>(), c.expected) << c.host;
    }
    // A missing device limit is different from a broken rule: the line disappears instead of
    // naming UnknownHost.
    mgr_.optionAttributes.erase({"PJLInfo/CNAM", "*MaxLength:"});
    EXPECT_EQ(Make<CPJLItem_CNAM>(), "");
}

TEST_F(IdentityItemTest, HostNameLongerThanTheDeviceLimitIsReplaced) {
    // The eight characters of HOSTNAME exceed the limit of 4. The name is not cut to fit, and the
    // replacement is written even though its 11 characters exceed the limit too.
    mgr_.optionAttributes[{"PJLInfo/CNAM", "*MaxLength:"}] = {"4"};
    ASSERT_TRUE(info_->SetStringA(JI_HOST_NAME, "HOSTNAME"));
    EXPECT_EQ(Make<CPJLItem_CNAM>(), IdentityAttr("CNAM", "UnknownHost"));
}

// ---------------------------------------------------------------------------------------------
// NLPP

TEST_F(IdentityItemTest, PagesPerSheetFromTable) {
    // For PCL and ZRN a poster takes its count from PosterMode, so 4x4 gives P16 although the nup
    // member says 1, and 5x5 gives no line. PostScript ignores the poster and uses the nup member:
    // 4 gives N4, while 1 or an unset member gives a bare 1. A form job gives 1 whatever the
    // layout.
    const struct {
        DWORD kind;
        const char* jobType;
        const char* layout;
        const char* poster;
        SHORT nup;  // 0: member not set
        std::string expected;
    } cases[] = {
        {PDL_KIND_PCL, "NormalPrint", "Poster", "2x2", 4, "@NLPP=P4\n"},
        {PDL_KIND_ZRN, "NormalPrint", "Poster", "4x4", 1, "@NLPP=P16\n"},
        {PDL_KIND_PCL, "NormalPrint", "Poster", "5x5", 4, ""},
        {PDL_KIND_PS, "NormalPrint", "Poster", "2x2", 4, "@NLPP=N4\r\n"},
        {PDL_KIND_PS, "NormalPrint", "Standard", "", 4, "@NLPP=N4\r\n"},
        {PDL_KIND_PS, "NormalPrint", "Standard", "", 1, "@NLPP=1\r\n"},
        {PDL_KIND_PS, "NormalPrint", "Standard", "", 0, "@NLPP=1\r\n"},
        {PDL_KIND_PCL, "Form", "Poster", "2x2", 4, "@NLPP=1\n"},
    };
    for (const auto& c : cases) {
        // A new object is needed for the case with nup 0: the member set by the case before would
        // otherwise still be there.
        info_ = std::make_unique<CJobInfo>();
        SetJobType(c.jobType);
        mgr_.Set("PageLayout", c.layout);
        mgr_.Set("PosterMode", c.poster);
        if (c.nup) {
            ASSERT_TRUE(info_->SetShort(JI_NUP, c.nup));
        }
        EXPECT_EQ(Make<CPJLItem_NLPP>(PJL_MODE_COMPACT, c.kind), c.expected) << c.layout << " " << c.nup;
    }
}

// ---------------------------------------------------------------------------------------------
// Accounting

TEST_F(IdentityItemTest, JobOwnerNameFromTable) {
    // Says which place holds the name under test; the switch below fills that place and, for Typed
    // and Prompt, puts a decoy in the neighbouring field.
    enum Source { Login, Typed, Prompt, Answer, Component };
    // The sources fail in different ways. A login name that is too long, or is itself UnknownUser,
    // gives no line, while a typed name that is blank or outside the ranges is written as
    // UnknownUser. The BillingID selection turns login and typed names into UnknownUser, but a
    // prompt answer still gets through.
    const struct {
        Source source;
        std::u16string name;
        const char* selection;
        std::string expected;
    } cases[] = {
        {Login, u"alice", "UserID_AccountID", IdentityAttr("JOAU", "alice")},
        {Login, u"alice", "BillingID", IdentityAttr("JOAU", "UnknownUser")},
        {Login, u"UnknownUser", "UserID_AccountID", ""},
        {Login, std::u16string(40, u'a'), "UserID_AccountID", ""},  // too long for the rule
        {Typed, u"bob", "UserID_AccountID", IdentityAttr("JOAU", "bob")},
        {Typed, u"bob", "BillingID", IdentityAttr("JOAU", "UnknownUser")},
        {Typed, u"b\u00F6b", "UserID_AccountID", IdentityAttr("JOAU", "UnknownUser")},  // outside the ranges
        {Typed, u"   ", "UserID_AccountID", IdentityAttr("JOAU", "UnknownUser")},       // blank
        {Prompt, u"carol", "UseAll", IdentityAttr("JOAU", "carol")},
        {Answer, u"dave", "BillingID", IdentityAttr("JOAU", "dave")},
        {Component, u"erin", "UserID_AccountID", IdentityAttr("JOAU", "erin")},
    };
    for (const auto& c : cases) {
        // The job information and the record are both reset, or the flags and answer bits of one
        // case would decide the source of the next.
        info_ = std::make_unique<CJobInfo>();
        std::memset(&account_, 0, sizeof(account_));
        mgr_.Set("AccountIDSelection", c.selection);
        switch (c.source) {
            case Login:
                ASSERT_TRUE(info_->SetStringW(JI_USER_NAME, c.name));
                break;
            case Typed:
                // The typed flag alone selects jobOwnerName, so the decoy in the prompt field must
                // not show up in the line.
                account_.flags = kAccountFlagOwnerTyped;
                CopyField(account_.jobOwnerName, 33, c.name);
                CopyField(account_.promptJobOwnerName, 33, u"notme");
                break;
            case Prompt:
                // Adding the prompt flag moves the choice to the prompt field; now the decoy sits
                // in the ordinary one.
                account_.flags = kAccountFlagOwnerTyped | kAccountFlagPrompt;
                CopyField(account_.jobOwnerName, 33, u"notme");
                CopyField(account_.promptJobOwnerName, 33, c.name);
                break;
            case Answer:
                // The record's flags stay zero here, so the answer bit alone brings the name in.
                // The literal has to match the name in the Answer row.
                SetPromptAnswer(JI_PROMPT_JOAU, "dave");
                break;
            case Component:  // the external account component filled the record
                account_.flags = kAccountFlagFromComponent;
                CopyField(account_.jobOwnerName, 33, c.name);
                break;
        }
        StoreAccount();
        EXPECT_EQ(Make<CPJLItem_JOAU>(), c.expected) << static_cast<int>(c.source) << " " << c.selection;
    }
}

TEST_F(IdentityItemTest, AccountingItemsNeedAccountingAndTheLimit) {
    // A valid login name is present throughout, so each empty result comes from the accounting
    // setting or the missing limit and not from a missing name.
    ASSERT_TRUE(info_->SetStringA(JI_USER_NAME, "alice"));
    mgr_.Set("AccountingSystem", "None");
    EXPECT_EQ(Make<CPJLItem_JOAU>(), "");
    EXPECT_EQ(Make<CPJLItem_JOEP>(), "");
    EXPECT_EQ(Make<CPJLItem_DAID>(), "");
    // A setting that cannot be read counts like None.
    mgr_.Remove("AccountingSystem");
    EXPECT_EQ(Make<CPJLItem_JOAU>(), "");
    mgr_.Set("AccountingSystem", "Standard");
    mgr_.optionAttributes.erase({"PJLInfo/JOAU", "*MaxLength:"});
    EXPECT_EQ(Make<CPJLItem_JOAU>(), "");
}

// Walks through the precedence for password and account id: the stored fields, then the prompt
// fields once the prompt flag is set, then the answers above both. The password text goes into the
// line exactly as the record holds it, with no further encoding.
TEST_F(IdentityItemTest, PasswordAndAccountIdFollowPromptAndSelection) {
    const std::u16string stored = u"U3RvcmVk";  // protected forms as the record holds them
    const std::u16string typed = u"VHlwZWQ=";
    CopyField(account_.jobOwnerPassword, 179, stored);
    CopyField(account_.promptJobOwnerPassword, 179, typed);
    CopyField(account_.accountId, 33, u"A100");
    CopyField(account_.promptAccountId, 33, u"A200");
    StoreAccount();
    EXPECT_EQ(Make<CPJLItem_JOEP>(), IdentityAttr("JOEP", "U3RvcmVk"));
    EXPECT_EQ(Make<CPJLItem_DAID>(), IdentityAttr("DAID", "A100"));

    account_.flags = kAccountFlagPrompt;
    StoreAccount();
    EXPECT_EQ(Make<CPJLItem_JOEP>(), IdentityAttr("JOEP", "VHlwZWQ="));
    EXPECT_EQ(Make<CPJLItem_DAID>(), IdentityAttr("DAID", "A200"));

    // Under BillingID these two items keep their line with an empty value, whereas the owner name
    // is replaced by UnknownUser.
    mgr_.Set("AccountIDSelection", "BillingID");
    EXPECT_EQ(Make<CPJLItem_JOEP>(), IdentityAttr("JOEP", ""));
    EXPECT_EQ(Make<CPJLItem_DAID>(), IdentityAttr("DAID", ""));

    // The selection is still BillingID and the prompt flag still set; the answers override both.
    SetPromptAnswer(JI_PROMPT_JOEP, "answered");
    SetPromptAnswer(JI_PROMPT_DAID, "A300");
    EXPECT_EQ(Make<CPJLItem_JOEP>(), IdentityAttr("JOEP", "answered"));
    EXPECT_EQ(Make<CPJLItem_DAID>(), IdentityAttr("DAID", "A300"));
}

// The answer bit for DAID is set as usual, yet the component flag in the record outranks it, so
// A100 stays. This reverses the precedence of the test before.
TEST_F(IdentityItemTest, PromptAnswersAreIgnoredWhenTheAccountComponentFilledTheRecord) {
    account_.flags = kAccountFlagFromComponent;
    CopyField(account_.accountId, 33, u"A100");
    StoreAccount();
    SetPromptAnswer(JI_PROMPT_DAID, "A300");
    EXPECT_EQ(Make<CPJLItem_DAID>(), IdentityAttr("DAID", "A100"));
}

// An answer that is too long is not cut; the item falls back to the stored account id.
TEST_F(IdentityItemTest, PromptAnswerTooLongForItsAttributeIsNotTaken) {
    CopyField(account_.accountId, 33, u"A100");
    StoreAccount();
    SetPromptAnswer(JI_PROMPT_DAID, std::string(130, '7'));  // 131 bytes with the terminator
    EXPECT_EQ(Make<CPJLItem_DAID>(), IdentityAttr("DAID", "A100"));
}

TEST_F(IdentityItemTest, BillingIdAndPasswordFromTable) {
    // One item writes both lines, and the billing id decides about the pair: with an empty id the
    // password is left out too, while an empty password still gets its line. The id counts under
    // BillingID or UseAll with the Standard system, and a fax job writes neither.
    const struct {
        const char* system;
        const char* selection;
        const char* jobType;
        std::u16string billing;
        std::u16string password;
        std::string expected;
    } cases[] = {
        {"Standard", "BillingID", "NormalPrint", u"B1", u"UGFzcw==", IdentityAttr("ACID", "B1") + IdentityAttr("ACEP", "UGFzcw==")},
        {"Standard", "UseAll", "NormalPrint", u"B1", u"", IdentityAttr("ACID", "B1") + IdentityAttr("ACEP", "")},
        {"Standard", "BillingID", "NormalPrint", u"", u"UGFzcw==", ""},
        {"Standard", "UserID_AccountID", "NormalPrint", u"B1", u"x", ""},
        {"Standard", "BillingID", "Fax", u"B1", u"x", ""},
        {"UseTool", "BillingID", "NormalPrint", u"B1", u"x", ""},
        {"None", "BillingID", "NormalPrint", u"B1", u"x", ""},
    };
    for (const auto& c : cases) {
        info_ = std::make_unique<CJobInfo>();
        std::memset(&account_, 0, sizeof(account_));
        mgr_.Set("AccountingSystem", c.system);
        mgr_.Set("AccountIDSelection", c.selection);
        SetJobType(c.jobType);
        CopyField(account_.billingId, 33, c.billing);
        CopyField(account_.billingIdPassword, 179, c.password);
        StoreAccount();
        EXPECT_EQ(Make<CPJLItem_ACID>(), c.expected) << c.system << " " << c.selection << " " << c.jobType;
    }
}

TEST_F(IdentityItemTest, BillingPromptFieldsAndAnswers) {
    // The prompt flag makes B2 win over B1; the answers set afterwards then win over B2, for id
    // and password alike.
    account_.flags = kAccountFlagPrompt;
    CopyField(account_.billingId, 33, u"B1");
    CopyField(account_.promptBillingId, 33, u"B2");
    CopyField(account_.promptBillingIdPassword, 179, u"cHc=");
    StoreAccount();
    mgr_.Set("AccountIDSelection", "BillingID");
    EXPECT_EQ(Make<CPJLItem_ACID>(), IdentityAttr("ACID", "B2") + IdentityAttr("ACEP", "cHc="));
    SetPromptAnswer(JI_PROMPT_ACID, "B9");
    SetPromptAnswer(JI_PROMPT_ACEP, "pw9");
    EXPECT_EQ(Make<CPJLItem_ACID>(), IdentityAttr("ACID", "B9") + IdentityAttr("ACEP", "pw9"));
}

// ---------------------------------------------------------------------------------------------
// Held jobs

TEST_F(IdentityItemTest, HeldJobLinesFromTable) {
    // The expectation calls the same scrambling function as the reference, so these comparisons
    // need it to give equal output for equal input.
    const std::string passcode = ScrambleToBase64("1234");
    const std::string boxKey = ScrambleToBase64("secret");
    // If scrambling failed with an empty text, an expected key line would be built around an empty
    // value; the test stops here instead.
    ASSERT_FALSE(passcode.empty());
    // HOLD depends on the job type alone, while the PRIVATE type and the key line appear once
    // there is a passcode or mailbox password. Compact mode has its own keys, ACPR and EPWD, and
    // nothing for a mailbox. Job types that are not held write nothing even with a passcode
    // present.
    const struct {
        const char* jobType;
        DWORD mode;
        const char* passcode;
        bool mailbox;
        std::string expected;
    } cases[] = {
        {"SecurePrint", PJL_MODE_JOBATTR, "", false, IdentitySet("HOLD", "STORE")},
        {"SecurePrint", PJL_MODE_JOBATTR, "1234", false,
         IdentitySet("HOLD", "STORE") + IdentitySet("HOLDTYPE", "PRIVATE") + IdentitySet("HOLDENCRYPTKEY", passcode, true)},
        {"SecurePrint", PJL_MODE_SET, "1234", false,
         IdentitySet("HOLD", "STORE") + IdentitySet("HOLDTYPE", "PRIVATE") + IdentitySet("HOLDENCRYPTKEY", passcode, true)},
        {"SecurePrint", PJL_MODE_COMPACT, "", false, "@ACPR=CONFIDENTIAL\r\n"},
        {"SecurePrint", PJL_MODE_COMPACT, "1234", false, "@ACPR=CONFIDENTIAL\r\n@EPWD=" + passcode + "\r\n"},
        {"SamplePrint", PJL_MODE_JOBATTR, "", false, IdentitySet("HOLD", "PROOF")},
        {"SamplePrint", PJL_MODE_COMPACT, "", false, "@ACPR=PROOF\r\n"},
        {"SaveToMailBox", PJL_MODE_COMPACT, "", true, ""},
        {"SaveToMailBox", PJL_MODE_JOBATTR, "", true,
         IdentitySet("HOLD", "BOXSTORE") + IdentitySet("HOLDTYPE", "PRIVATE") + IdentitySet("BOXENCRYPTKEY", boxKey, true) +
             IdentitySet("BOXNUMBER", "007")},
        {"SaveToMailBox", PJL_MODE_JOBATTR, "", false, IdentitySet("HOLD", "BOXSTORE")},
        {"NormalPrint", PJL_MODE_JOBATTR, "1234", true, ""},
        {"Fax", PJL_MODE_JOBATTR, "1234", true, ""},
        {"Form", PJL_MODE_JOBATTR, "1234", true, ""},
    };
    for (const auto& c : cases) {
        info_ = std::make_unique<CJobInfo>();
        SetJobType(c.jobType);
        ASSERT_TRUE(info_->SetStringA(JI_SECURE_PASSCODE, c.passcode));
        // Both settings are written in each case, with empty text for no mailbox, because mgr_
        // would otherwise carry them over from the case before.
        mgr_.Set("MailboxPassword", c.mailbox ? "secret" : "");
        mgr_.Set("MailboxNumber", c.mailbox ? "007" : "");
        EXPECT_EQ(Make<CPJLItem_HeldJob>(c.mode), c.expected) << c.jobType << " mode " << c.mode;
    }
}

// Looks for the digits themselves in all three modes, independently of the scrambling function
// that the table above relies on.
TEST_F(IdentityItemTest, PasscodeNeverLeavesInTheClear) {
    SetJobType("SecurePrint");
    ASSERT_TRUE(info_->SetStringA(JI_SECURE_PASSCODE, "987654"));
    for (DWORD mode : {PJL_MODE_COMPACT, PJL_MODE_SET, PJL_MODE_JOBATTR}) {
        EXPECT_EQ(Make<CPJLItem_HeldJob>(mode).find("987654"), std::string::npos) << mode;
    }
}

// The setting packs the hour above the low eight bits and the minute into them, so 08:30 is 8 *
// 256 + 30 = 2078. At 21:00 that time has passed and the date moves to the 15th; at 07:00 it stays
// on the 14th. Hour 24 and minute 60 are refused, marked by a null expectation.
TEST(DelayedPrintTime, MovesToTomorrowWhenTheTimeHasPassed) {
    const struct {
        WORD year, month, day, hour, minute;
        int setting;
        const char* expected;
    } cases[] = {
        {2026, 5, 14, 21, 0, (8 << 8) | 30, "2026:05:15:08:30"},
        {2026, 5, 14, 7, 0, (8 << 8) | 30, "2026:05:14:08:30"},
        {2026, 5, 14, 8, 30, (8 << 8) | 30, "2026:05:14:08:30"},   // the same minute is not past
        {2026, 12, 31, 23, 59, (0 << 8) | 5, "2027:01:01:00:05"},  // over the year's end
        {2028, 2, 28, 12, 0, (6 << 8) | 0, "2028:02:29:06:00"},    // leap day
        {2026, 5, 14, 7, 0, (24 << 8) | 0, nullptr},
        {2026, 5, 14, 7, 0, (8 << 8) | 60, nullptr},
    };
    for (const auto& c : cases) {
        SYSTEMTIME now{};
        now.wYear = c.year;
        now.wMonth = c.month;
        now.wDay = c.day;
        now.wHour = c.hour;
        now.wMinute = c.minute;
        std::string text;
        EXPECT_EQ(FormatDelayedPrintTime(c.setting, now, text), c.expected != nullptr);
        // After a refusal the content of text is left unchecked; callers should go by the return
        // value.
        if (c.expected) {
            EXPECT_EQ(text, c.expected);
        }
    }
}

// The date comes from the current clock and cannot be written into the expectation, so the test
// checks the length, the start and the tail of the line instead.
TEST_F(IdentityItemTest, DelayedJobWritesOnePrintTimeLine) {
    SetJobType("DelayedPrint");
    EXPECT_EQ(Make<CPJLItem_HeldJob>(), "");  // no time setting
    mgr_.Set("DelayedPrintTime", std::to_string((8 << 8) | 30));
    const std::string text = Make<CPJLItem_HeldJob>();
    // The placeholder date has the same 16 characters as any real one. The exact length together
    // with the fixed start and tail leaves no room for a second line.
    ASSERT_EQ(text.size(), IdentityAttr("PRTM", "YYYY:MM:DD:08:30").size()) << text;
    EXPECT_EQ(text.rfind("@PJL SET JOBATTR=\"@PRTM=", 0), 0u);
    EXPECT_NE(text.find(":08:30\"\r\n"), std::string::npos);
}

TEST_F(IdentityItemTest, SecurePrintUserName) {
    // The user id alone is not enough: without a job type the line stays away. In compact mode the
    // same value goes out under the key ACID, which the billing item uses in the JOBATTR form.
    ASSERT_TRUE(info_->SetStringA(JI_SECURE_USER_ID, "u1"));
    EXPECT_EQ(Make<CPJLItem_UserName>(), "");
    SetJobType("SecurePrint");
    EXPECT_EQ(Make<CPJLItem_UserName>(), IdentitySet("USERNAME", "u1", true));
    EXPECT_EQ(Make<CPJLItem_UserName>(PJL_MODE_COMPACT), "@ACID=u1\r\n");
    SetJobType("SamplePrint");
    EXPECT_EQ(Make<CPJLItem_UserName>(), IdentitySet("USERNAME", "u1", true));
}

// ---------------------------------------------------------------------------------------------
// Banner, e-mail, tab shift, fax, login name

TEST_F(IdentityItemTest, BannerSheetFromTable) {
    // Secure, delayed and mailbox jobs write OFF whatever the setting says, even when it cannot be
    // read. A sample print follows the setting like a normal one, and an unknown setting gives no
    // line.
    const struct {
        const char* jobType;
        const char* banner;  // null: unreadable
        std::string expected;
    } cases[] = {
        {"NormalPrint", "Printer", IdentityAttr("BANR", "DEVICE")}, {"NormalPrint", "StartPage", IdentityAttr("BANR", "START")},
        {"NormalPrint", "None", IdentityAttr("BANR", "OFF")},       {"NormalPrint", "Other", ""},
        {"NormalPrint", nullptr, ""},                       {"SamplePrint", "Printer", IdentityAttr("BANR", "DEVICE")},
        {"SecurePrint", "Printer", IdentityAttr("BANR", "OFF")},    {"DelayedPrint", nullptr, IdentityAttr("BANR", "OFF")},
        {"SaveToMailBox", "Printer", IdentityAttr("BANR", "OFF")},  {"Fax", "Printer", ""},
        {"Form", "Printer", ""},
    };
    for (const auto& c : cases) {
        SetJobType(c.jobType);
        if (c.banner) {
            mgr_.Set("BannerSheet", c.banner);
        } else {
            // The setting has to be taken out, since mgr_ still holds the banner of the case
            // before.
            mgr_.Remove("BannerSheet");
        }
        EXPECT_EQ(Make<CPJLItem_BANR>(), c.expected) << c.jobType << " " << (c.banner ? c.banner : "-");
    }
}

TEST_F(IdentityItemTest, TabMarginShiftFromTable) {
    // NoShift writes OFF and ignores the value; Shift needs the value and drops the line without
    // it. Fax and form jobs write nothing in either case.
    const struct {
        const char* jobType;
        const char* shift;
        const char* value;
        std::string expected;
    } cases[] = {
        {"NormalPrint", "NoShift", "12", IdentityAttr("TABS", "OFF")},
        {"NormalPrint", "Shift", "12", IdentityAttr("TABS", "12")},
        {"NormalPrint", "Shift", nullptr, ""},
        {"NormalPrint", nullptr, "12", ""},
        {"Fax", "Shift", "12", ""},
        {"Form", "NoShift", "12", ""},
    };
    for (const auto& c : cases) {
        SetJobType(c.jobType);
        // A null in the table stands for a setting that cannot be read, so it is removed rather
        // than set to empty text.
        c.shift ? mgr_.Set("TabMarginShift", c.shift) : mgr_.Remove("TabMarginShift");
        c.value ? mgr_.Set("TabMarginShiftValue", c.value) : mgr_.Remove("TabMarginShiftValue");
        EXPECT_EQ(Make<CPJLItem_TABS>(), c.expected) << c.jobType;
    }
}

TEST_F(IdentityItemTest, EmailNotice) {
    EXPECT_EQ(Make<CPJLItem_JCRQ>(), "");
    ASSERT_TRUE(info_->SetStringA(JI_EMAIL_ADDRESS, "a@example.com"));
    EXPECT_EQ(Make<CPJLItem_JCRQ>(), IdentityAttr("JCRQ", "a@example.com"));
}

TEST_F(IdentityItemTest, FaxSettingsAndLines) {
    mgr_.Set("FaxResolution", "Superfine400dpi");
    mgr_.Set("FaxPrintReport", "OnError");
    mgr_.Set("FaxSendMarker", "Off");
    // The stored lines end with LF and leave with the line end of the kind. Control characters
    // inside a line are dropped, so the second one becomes LINE%-12345XB, and the text after the
    // last LF is not sent because its line was not finished.
    ASSERT_TRUE(info_->SetStringA(JI_FAX_LINES, "@PJL SET FAXNUMBER=\"0123\"\nLINE\r\x1B%-12345X\x7F\tB\ntrailing text"));
    EXPECT_EQ(Make<CPJLItem_Fax>(), "");  // not a fax job
    SetJobType("Fax");
    EXPECT_EQ(Make<CPJLItem_Fax>(), IdentitySet("RESOLUTION", "400") + IdentityAttr("FARE", "SUPERFINE") + IdentityAttr("TRRE", "ONERROR") +
                                        IdentityAttr("TXHE", "OFF") + "@PJL SET FAXNUMBER=\"0123\"\r\nLINE%-12345XB\r\n");

    // One setting yields two lines. Standard and Fine share 200 dpi, so FARE is what tells them
    // apart.
    const struct {
        const char* resolution;
        const char* dpi;
        const char* fare;
    } resolutions[] = {{"Standard", "200", "NORMAL"},
                       {"Fine", "200", "FINE"},
                       {"Superfine600dpi", "600", "ULTRAFINE"}};
    ASSERT_TRUE(info_->SetStringA(JI_FAX_LINES, ""));
    // Without these two settings their lines disappear, which leaves the resolution pair as the
    // whole output.
    mgr_.options.erase("FaxPrintReport");
    mgr_.options.erase("FaxSendMarker");
    for (const auto& r : resolutions) {
        mgr_.Set("FaxResolution", r.resolution);
        EXPECT_EQ(Make<CPJLItem_Fax>(PJL_MODE_JOBATTR, PDL_KIND_PCL),
                  std::string("@PJL SET RESOLUTION=") + r.dpi + "\n" + IdentityAttr("FARE", r.fare, "\n"));
    }
}

TEST_F(IdentityItemTest, LoginUserName) {
    ASSERT_TRUE(info_->SetStringA(JI_USER_NAME, "alice"));
    EXPECT_EQ(Make<CPJLItem_LUNA>(), IdentityAttr("LUNA", "alice"));
    // U+3000, the ideographic space, counts as blank as well, so the name is treated as missing.
    ASSERT_TRUE(info_->SetStringW(JI_USER_NAME, u"  \u3000 "));
    EXPECT_EQ(Make<CPJLItem_LUNA>(), IdentityAttr("LUNA", "UnknownUser"));
    SetPromptAnswer(JI_PROMPT_LUNA, "typed");
    EXPECT_EQ(Make<CPJLItem_LUNA>(), IdentityAttr("LUNA", "typed"));
    // The oversized answer is passed over and the item goes back to the login name, which is still
    // blank from above; hence UnknownUser and not a shortened answer.
    SetPromptAnswer(JI_PROMPT_LUNA, std::string(600, 'x'));  // beyond 522 bytes
    EXPECT_EQ(Make<CPJLItem_LUNA>(), IdentityAttr("LUNA", "UnknownUser"));
}

// Names, addresses and numbers come from the user or the spooler: whatever they hold, each
// item writes exactly one line and its quoted value stays closed.
TEST_F(IdentityItemTest, OutsideValuesCannotAddLinesOrEndQuotes) {
    // Tries both ways out of a value: a quote that would close it, and line breaks that would
    // start a command of their own.
    const std::string evil = "x\"\r\n@PJL SET HOLD=OFF\n\"y";
    SetJobType("SecurePrint");
    ASSERT_TRUE(info_->SetStringA(JI_USER_NAME, evil));
    ASSERT_TRUE(info_->SetStringA(JI_EMAIL_ADDRESS, evil));
    ASSERT_TRUE(info_->SetStringA(JI_SECURE_USER_ID, evil));
    ASSERT_TRUE(info_->SetStringA(JI_HOST_ADDRESS_JCL, evil));
    ASSERT_TRUE(info_->SetStringA(JI_DOCMON_JOB_ID, evil));
    mgr_.Set("UseDocumentMonitor", "On");
    // The prompt flag makes the account id item read the prompt field, where the text with the
    // quote and line break is placed.
    account_.flags = kAccountFlagPrompt;
    CopyField(account_.promptDomainId, 65, u"d\"\r\nx");
    CopyField(account_.promptAccountId, 33, u"a\"\r\nx");
    StoreAccount();
    const std::string texts[] = {Make<CPJLItem_LUNA>(), Make<CPJLItem_JCRQ>(), Make<CPJLItem_UserName>(),
                                 Make<CPJLItem_HostAddress>(), Make<CPJLItem_JCID>(), Make<CPJLItem_DAID>(),
                                 Make<CPJLItem_JCID>(PJL_MODE_SET)};
    for (const std::string& text : texts) {
        // Stops on an empty text, for which the subtraction in the next check would wrap around.
        ASSERT_GE(text.size(), 2u);
        // The first CR or LF must be the one that starts the final line end, which proves that the
        // item wrote a single line.
        EXPECT_EQ(text.find_first_of("\r\n"), text.size() - 2) << text;
        // JOBATTR lines and the user name have their own pair of quotes, the JOBINFO form has
        // none; any other count means that a quote from the value got through.
        const size_t quotes = static_cast<size_t>(std::count(text.begin(), text.end(), '"'));
        EXPECT_TRUE(quotes == 0 || quotes == 2) << text;
    }
    mgr_.Set("AccountIDSelection", "UserID_AccountID");
    mgr_.Set("MailboxNumber", "1\r\n@PJL X");
    SetJobType("SaveToMailBox");
    // The line break is removed and the rest stays part of the number. No mailbox password is set,
    // so the PRIVATE type and key lines are missing.
    EXPECT_EQ(Make<CPJLItem_HeldJob>(), IdentitySet("HOLD", "BOXSTORE") + IdentitySet("BOXNUMBER", "1@PJL X"));
}

// ---------------------------------------------------------------------------------------------

// The standard header places the items where the PostScript and PCL sequences want them.
TEST_F(IdentityItemTest, StandardHeaderOrdersTheItems) {
    mgr_.Set("JobID", "J7");
    mgr_.Set("AccountIDSelection", "BillingID");
    mgr_.Set("BannerSheet", "None");
    SetJobType("SamplePrint");
    ASSERT_TRUE(info_->SetStringA(JI_HOST_NAME, "HOSTA"));
    ASSERT_TRUE(info_->SetStringA(JI_USER_NAME, "alice"));
    ASSERT_TRUE(info_->SetStringA(JI_SECURE_USER_ID, "u1"));
    CopyField(account_.billingId, 33, u"B1");
    StoreAccount();
    // Reduces a header to its keys in order: @PJL SET JOBATTR="@CNAM=HOSTA" gives CNAM, and a
    // KWJOBINFO comment gives the word after it. Lines with none of the prefixes are skipped.
    const auto keysOf = [](const std::string& header, const std::string& lineEnd) {
        std::vector<std::string> keys;
        for (const std::string& line : KwPjlTest::SplitLines(header, lineEnd)) {
            // The order matters: "@PJL SET " also matches the JOBATTR lines and would give JOBATTR
            // as the key for all of them if it came first.
            for (const char* prefix : {"@PJL SET JOBATTR=\"@", "@PJL SET ", "@PJL COMMENT KWJOBINFO "}) {
                if (line.rfind(prefix, 0) == 0) {
                    const std::string rest = line.substr(std::strlen(prefix));
                    keys.push_back(rest.substr(0, rest.find_first_of("= ")));
                    break;
                }
            }
        }
        return keys;
    };

    std::string header;
    // No PDLKind is set yet, and the header comes out in the PostScript form with CR LF line ends.
    CPJLMaker ps(&mgr_, info_.get());
    ASSERT_TRUE(ps.MakeHeader(header));
    const std::vector<std::string> psKeys = keysOf(header, "\r\n");
    const std::vector<std::string> psExpected = {"JCID", "CNAM", "NLPP", "JOAU", "JOEP", "JOAD", "DAID", "ACID",
                                                 "ACEP", "HOLD", "USERNAME", "LUNA", "VERSION", "BEGIN", "END"};
    std::vector<std::string> psMine;
    // Filters out the keys of other items but keeps repeats, so a missing, misplaced or doubled
    // item makes the comparison fail. A key that is not in the list, such as BANR, is not checked
    // here.
    for (const std::string& key : psKeys) {
        if (std::find(psExpected.begin(), psExpected.end(), key) != psExpected.end()) {
            psMine.push_back(key);
        }
    }
    EXPECT_EQ(psMine, psExpected) << header;
    // The job information comments must end before the language switch. If the END line were
    // missing, find would return npos, the largest value, and the check would fail.
    EXPECT_LT(header.find("KWJOBINFO END"), header.find("ENTER LANGUAGE"));

    mgr_.Set("PDLKind", "PCL");
    std::string pcl;
    // A second maker is built after PDLKind has changed, over the same job information, so the
    // differences in order come from the kind alone.
    CPJLMaker maker(&mgr_, info_.get());
    ASSERT_TRUE(maker.MakeHeader(pcl));
    // The PCL order is a different one, not a shortened PostScript order: LUNA moves from the end
    // of the items to the front, and CNAM comes last.
    const std::vector<std::string> pclExpected = {"LUNA", "HOLD", "USERNAME", "JCID", "JOEP", "JOAD", "DAID",
                                                  "ACID", "ACEP", "NLPP", "JOAU", "CNAM"};
    std::vector<std::string> pclMine;
    for (const std::string& key : keysOf(pcl, "\n")) {
        if (std::find(pclExpected.begin(), pclExpected.end(), key) != pclExpected.end()) {
            pclMine.push_back(key);
        }
    }
    EXPECT_EQ(pclMine, pclExpected) << pcl;
    EXPECT_EQ(pcl.find("KWJOBINFO"), std::string::npos);
}

// Guards the registration: an item class that is written but not added to the table would
// otherwise show up merely as a line missing from the header.
TEST(IdentityItemTable, EveryStepHasItsItem) {
    CPjlItemTable table;
    AddJobIdentityPjlItems(table);
    for (PjlItemId id : {PjlItemId::JCID, PjlItemId::HostAddress, PjlItemId::CNAM, PjlItemId::NLPP, PjlItemId::JOAU,
                         PjlItemId::JOEP, PjlItemId::JOAD, PjlItemId::DAID, PjlItemId::ACID_ACEP, PjlItemId::HeldJob,
                         PjlItemId::UserName, PjlItemId::BANR, PjlItemId::JCRQ, PjlItemId::TABS, PjlItemId::Fax,
                         PjlItemId::LUNA, PjlItemId::MSCF, PjlItemId::SFNA, PjlItemId::SSNA}) {
        EXPECT_NE(table.Find(id), nullptr) << static_cast<int>(id);
    }
    // The KWJOBINFO block is not registered by this function, although the PostScript header above
    // contains it.
    EXPECT_EQ(table.Find(PjlItemId::KwJobInfo), nullptr);
}

}  // namespace
