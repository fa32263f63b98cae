// The account domain item, the customer name items and the accounting checks: what each
// writes for a table of settings, how a customer name is cut to its limit in UTF-8 and in the
// ANSI code page (never inside a double-byte character or a surrogate pair).
#include <gtest/gtest.h>

#include <kwplat/control.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/strutil.h"
#include "jobheader/jobheader.h"
#include "jobheader/jobinfo.h"
#include "jobheader/pjlaccount.h"
#include "pjlitemtest.h"
#include "pjlsettings.h"
#include "testmachine.h"

namespace {

using namespace Kwpf;
using KwPjlItemTest::Attr;
using KwPjlTest::SettingsMgr;

// Copies the terminator too. The size of the field is not known here, so the caller must pass text
// that fits with its terminator.
void CopyField(WCHAR* field, const std::u16string& text) {
    std::memcpy(field, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
}

// Opens the checks for the test.
class CheckItem : public CPJLAccountItem {
public:
    using CPJLAccountItem::CPJLAccountItem;
};

// Each test gets its own settings, job info and account record. account_ is a working copy: a test
// changes it and then calls Store() to hand its bytes to the job info, where the items look for
// them.
class AccountItemTest : public KwTest::MachineTest {
protected:
    // The two domain texts differ so that a result shows which field it came from. The two limits
    // differ as well, 8 for PLOVName and 6 for MIRTName; the tests that cut names count on these
    // numbers.
    void SetUp() override {
        info_ = std::make_unique<CJobInfo>();
        // Clears the flags too, so a test starts without the prompt flag unless it sets it.
        std::memset(&account_, 0, sizeof(account_));
        CopyField(account_.domainId, u"STORED");
        CopyField(account_.promptDomainId, u"TYPED");
        Store();
        mgr_.featureAttributes[{"PLOVName", "*MaxLength:"}] = {"8"};
        mgr_.featureAttributes[{"MIRTName", "*MaxLength:"}] = {"6"};
    }
    // The ANSI code page outlives the test object. Some tests switch to 932, and without this
    // reset later tests in the same process would convert their names with it.
    void TearDown() override { KwPlat::SetAnsiCodePage(1252); }
    // ASSERT_TRUE needs a function that returns void. Its failure is recorded but leaves just this
    // function, so the calling test goes on.
    void Store() { ASSERT_TRUE(info_->SetMemberBytes(JI_ACCOUNT, &account_, sizeof(account_))); }

    template <class T>
    std::string Make(DWORD kind = PDL_KIND_ZRN) {
        // A new item is built for each call, so one test can change settings between calls and
        // compare the results.
        T item(&mgr_, info_.get());
        return item.Make(PJL_MODE_JOBATTR, kind);
    }

    SettingsMgr mgr_;
    std::unique_ptr<CJobInfo> info_;
    JobInfoAccount account_;
};

// The two checks are independent. "Standard" and "UseTool" count as enabled, "None" and an
// unreadable system do not. The selection check is false under "UseTool" even for "BillingID", yet
// true under "None" or an unreadable system, so it must not be taken as a sign that accounting is
// on.
TEST_F(AccountItemTest, ChecksFromTable) {
    const struct {
        const char* system;     // null: unreadable
        const char* selection;  // null: unreadable
        bool enabled;
        bool billingOrAll;
    } cases[] = {
        {"Standard", "BillingID", true, true},
        {"Standard", "UseAll", true, true},
        {"Standard", "UserID_AccountID", true, false},
        {"Standard", nullptr, true, false},
        {"UseTool", "BillingID", true, false},
        {"UseTool", "UseAll", true, false},
        {"None", "BillingID", false, true},
        {nullptr, "UseAll", false, true},
    };
    for (const auto& c : cases) {
        // The rows share mgr_, so a null has to remove the setting; otherwise the value of the row
        // before would still be there.
        c.system ? mgr_.Set("AccountingSystem", c.system) : mgr_.Remove("AccountingSystem");
        c.selection ? mgr_.Set("AccountIDSelection", c.selection) : mgr_.Remove("AccountIDSelection");
        CheckItem item(&mgr_, info_.get());
        EXPECT_EQ(item.IsAccountingEnabled(), c.enabled) << (c.system ? c.system : "-");
        EXPECT_EQ(item.IsAccountSelectionBillingOrAll(), c.billingOrAll)
            << (c.system ? c.system : "-") << " " << (c.selection ? c.selection : "-");
    }
}

// The two other flags together must not count as the prompt. The same item is asked again after
// each Store(), which shows that the flags are read at the time of the call and not when the item
// is built.
TEST_F(AccountItemTest, PromptCheckReadsFlagBitOne) {
    CheckItem plain(&mgr_, info_.get());
    EXPECT_FALSE(plain.IsAccountPromptUsed());
    account_.flags = kAccountFlagOwnerTyped | kAccountFlagFromComponent;
    Store();
    EXPECT_FALSE(plain.IsAccountPromptUsed());
    account_.flags = kAccountFlagPrompt;
    Store();
    EXPECT_TRUE(plain.IsAccountPromptUsed());
    // Without a job info there are no flags to read, and the answer is false.
    CheckItem empty(&mgr_, nullptr);
    EXPECT_FALSE(empty.IsAccountPromptUsed());
}

// The prompt flag picks the typed domain over the stored one. "BillingID" still writes the line
// but with an empty value, with or without the flag, whereas accounting that is off or unreadable
// writes no line. An unreadable selection is handled like an account ID selection.
TEST_F(AccountItemTest, DomainFromTable) {
    const struct {
        const char* system;
        const char* selection;
        DWORD flags;
        std::string expected;
    } cases[] = {
        {"Standard", "UserID_AccountID", 0, Attr("JOAD", "STORED", "\r\n")},
        {"Standard", "UserID_AccountID", kAccountFlagPrompt, Attr("JOAD", "TYPED", "\r\n")},
        {"Standard", "BillingID", 0, Attr("JOAD", "", "\r\n")},
        {"Standard", "BillingID", kAccountFlagPrompt, Attr("JOAD", "", "\r\n")},
        {"Standard", nullptr, 0, Attr("JOAD", "STORED", "\r\n")},
        {"None", "UserID_AccountID", 0, ""},
        {nullptr, "UserID_AccountID", 0, ""},
    };
    for (const auto& c : cases) {
        c.system ? mgr_.Set("AccountingSystem", c.system) : mgr_.Remove("AccountingSystem");
        c.selection ? mgr_.Set("AccountIDSelection", c.selection) : mgr_.Remove("AccountIDSelection");
        account_.flags = c.flags;
        Store();
        // PostScript is the kind used here, hence the CR LF endings in the expected lines.
        EXPECT_EQ(Make<CPJLItem_JOAD>(PDL_KIND_PS), c.expected);
    }
}

// PLOVName decides for the whole group: when it is empty or unreadable, MIRTName "ABC" alone
// writes nothing, not even the MSCF line. An empty or unreadable MIRTName drops just its own SFNA
// line. A device key that is not "On" and the job type "Form" suppress all three.
TEST_F(AccountItemTest, CustomerNamesFromTable) {
    const struct {
        const char* key;       // null: device key unreadable
        const char* plov;      // null: unreadable
        const char* mirt;      // null: unreadable
        const char* jobType;
        std::string expected;  // MSCF, SFNA, SSNA in header order
    } cases[] = {
        {"On", "PLOV", "MIRT", "NormalPrint", Attr("MSCF", "ON") + Attr("SFNA", "MIRT") + Attr("SSNA", "PLOV")},
        {"On", "PLOV", "", "NormalPrint", Attr("MSCF", "ON") + Attr("SSNA", "PLOV")},
        {"On", "PLOV", nullptr, "SecurePrint", Attr("MSCF", "ON") + Attr("SSNA", "PLOV")},
        {"On", "", "ABC", "NormalPrint", ""},
        {"On", nullptr, "ABC", "NormalPrint", ""},
        {"Off", "PLOV", "MIRT", "NormalPrint", ""},
        {nullptr, "PLOV", "MIRT", "NormalPrint", ""},
        {"On", "PLOV", "MIRT", "Form", ""},
    };
    for (const auto& c : cases) {
        c.key ? mgr_.Set("pfsst_RQ4520", c.key) : mgr_.Remove("pfsst_RQ4520");
        c.plov ? mgr_.Set("PLOVName", c.plov) : mgr_.Remove("PLOVName");
        c.mirt ? mgr_.Set("MIRTName", c.mirt) : mgr_.Remove("MIRTName");
        ASSERT_TRUE(info_->SetStringA(JI_JOB_TYPE, c.jobType));
        EXPECT_EQ(Make<CPJLItem_MSCF>() + Make<CPJLItem_SFNA>() + Make<CPJLItem_SSNA>(), c.expected)
            << (c.key ? c.key : "-") << " " << (c.plov ? c.plov : "-") << " " << c.jobType;
    }
}

// One limit is missing and the other is not a number. Either way the name is left out instead of
// being written at full length. The MSCF line needs no limit and stays.
TEST_F(AccountItemTest, CustomerNameWithoutLimitIsLeftOut) {
    mgr_.Set("pfsst_RQ4520", "On");
    mgr_.Set("PLOVName", "PLOV");
    mgr_.Set("MIRTName", "MIRT");
    mgr_.featureAttributes.erase({"PLOVName", "*MaxLength:"});
    mgr_.featureAttributes[{"MIRTName", "*MaxLength:"}] = {"many"};
    EXPECT_EQ(Make<CPJLItem_SSNA>(), "");
    EXPECT_EQ(Make<CPJLItem_SFNA>(), "");
    EXPECT_EQ(Make<CPJLItem_MSCF>(), Attr("MSCF", "ON"));
}

// Twelve letters are cut to the limit of 8, and a name of exactly 8 passes whole, so the limit
// itself is still allowed.
TEST_F(AccountItemTest, AnsiNameIsCutToItsByteLimit) {
    mgr_.Set("pfsst_RQ4520", "On");
    mgr_.Set("PLOVName", "ABCDEFGHIJKL");
    EXPECT_EQ(Make<CPJLItem_SSNA>(), Attr("SSNA", "ABCDEFGH"));
    mgr_.Set("PLOVName", "ABCDEFGH");
    EXPECT_EQ(Make<CPJLItem_SSNA>(), Attr("SSNA", "ABCDEFGH"));
}

// In code page 932 each of these characters takes two bytes. Seven letters and one character would
// make 9 bytes against a limit of 8, so the cut falls back to 7 and the last byte stays unused.
TEST_F(AccountItemTest, DoubleByteCharacterAcrossTheLimitIsDroppedWhole) {
    KwPlat::SetAnsiCodePage(932);
    mgr_.Set("pfsst_RQ4520", "On");
    // Seven ASCII letters then Japanese characters: the first of them would take bytes 8 and 9.
    mgr_.Set("PLOVName", WStringToUtf8(u"ABCDEFG\u65E5\u672C\u8A9E\u6587"));
    EXPECT_EQ(Make<CPJLItem_SSNA>(), Attr("SSNA", "ABCDEFG"));
}

// Six letters and one two-byte character fill the 8 bytes exactly; the second character would need
// bytes 9 and 10. The expected value is in code page 932, not UTF-8, because the name is converted
// before it is written.
TEST_F(AccountItemTest, DoubleByteCharactersThatFitAreKept) {
    KwPlat::SetAnsiCodePage(932);
    mgr_.Set("pfsst_RQ4520", "On");
    mgr_.Set("PLOVName", WStringToUtf8(u"ABCDEF\u65E5\u672C"));
    EXPECT_EQ(Make<CPJLItem_SSNA>(), Attr("SSNA", "ABCDEF" + WStringToMultiByte(u"\u65E5", 932)));
}

// With pfsst_PJLUTF8 on, the limit counts UTF-16 units and not the bytes written: the first name
// keeps 8 characters although its first letter takes two bytes in UTF-8, 9 bytes in all.
TEST_F(AccountItemTest, Utf8NameIsCutInCodeUnitsWithoutSplittingAPair) {
    mgr_.Set("pfsst_PJLUTF8", "On");
    mgr_.Set("pfsst_RQ4520", "On");
    mgr_.Set("PLOVName", WStringToUtf8(u"\u00C4BCDEFGHIJ"));
    EXPECT_EQ(Make<CPJLItem_SSNA>(), Attr("SSNA", WStringToUtf8(u"\u00C4BCDEFGH")));
    // A pair that would straddle the eighth unit is left out.
    mgr_.Set("PLOVName", WStringToUtf8(u"ABCDEFG\U0001F600XY"));
    EXPECT_EQ(Make<CPJLItem_SSNA>(), Attr("SSNA", "ABCDEFG"));
    // The limit here is 6: two letters, two units for the pair and two more letters fill it, so a
    // pair inside the limit is kept whole.
    mgr_.Set("MIRTName", WStringToUtf8(u"AB\U0001F600CDEF"));
    EXPECT_EQ(Make<CPJLItem_SFNA>(), Attr("SFNA", WStringToUtf8(u"AB\U0001F600CD")));
}

// A quote would end the value early and a line break would start a new PJL line, so these
// characters are removed and the letters around them join up.
TEST_F(AccountItemTest, CustomerNameCannotAddALine) {
    mgr_.Set("pfsst_RQ4520", "On");
    mgr_.Set("PLOVName", "A\"\r\nB");
    EXPECT_EQ(Make<CPJLItem_SSNA>(), Attr("SSNA", "AB"));
}

}  // namespace
