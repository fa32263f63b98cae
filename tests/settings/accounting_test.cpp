/*
 * Checks that job accounting settings survive the trip between a CDevicePortal and a printer's
 * driver data. The settings are texts by name; Publish turns them into a DWORD mode and a list of
 * Key=Value strings, in which the yes/no settings share one decimal Flags number, and Retrieve
 * turns both back into texts. The fixture defines and opens a printer for each test. Its helpers
 * read the published values from printer data, so Publish is not checked through Retrieve, and the
 * Retrieve tests write their raw values themselves.
 */
#include "settings/accounting.h"

#include "base/printerdata.h"
#include "testmachine.h"

#include <kwplat/control.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using Kwpf::CDevicePortal;

class AccountingTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        KwPlat::PrinterDefinition printer;
        printer.name = u"KW Accounting";
        printer.driverName = u"KW Test Driver";
        ASSERT_TRUE(KwPlat::AddPrinter(printer));
        // OpenPrinterW takes a pointer to non-const characters, so it gets a local copy of the
        // name.
        std::u16string name = printer.name;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    }
    void TearDown() override { ClosePrinter(printer_); }

    std::vector<std::u16string> PublishedInfo() {
        std::vector<std::u16string> lines;
        EXPECT_TRUE(Kwpf::GetPrinterDataMultiString(printer_, u"", u"OEMJobAccountInfo", lines));
        return lines;
    }
    DWORD PublishedMode() {
        // Starts from a value that no case expects, so a read that stores nothing also shows up as
        // a wrong mode.
        DWORD mode = 0xFFFF;
        DWORD type = 0, needed = 0;
        EXPECT_EQ(GetPrinterDataExW(printer_, u"PrinterDriverData", u"OEMJobAccountMode", &type,
                                    reinterpret_cast<BYTE*>(&mode), sizeof(mode), &needed),
                  DWORD(ERROR_SUCCESS));
        EXPECT_EQ(type, DWORD(REG_DWORD));
        return mode;
    }
    std::u16string Get(CDevicePortal& portal, const std::u16string& name) {
        std::u16string text;
        // The marker keeps a setting without a text apart from one whose text is empty.
        return portal.GetValue(name, text) ? text : u"<none>";
    }

    HANDLE printer_ = nullptr;
};

TEST_F(AccountingTest, PublishesTheModeAndTheExactInfoStrings) {
    struct Case {
        const char* what;
        // The second case sets its five texts in the reverse of the order info expects, so the
        // published order cannot come from the order of the calls.
        std::vector<std::pair<std::u16string, std::u16string>> settings;
        DWORD mode;
        // Flags is a sum of bits written in decimal: 18 is 16 + 2, and 5 is 4 + 1. A text that was
        // not set gives no line, but Flags is present even as 0.
        std::vector<std::u16string> info;
    } cases[] = {
        {"administrator with popup and hidden account id",
         {{u"AccountMode", u"Administrator"},
          {u"SpecifyJobOwnerName_Admin", u"LoginName"},
          {u"AccountPopup_Admin", u"On"},
          {u"DisplayPreviousAccountSettings_Admin", u"False"},
          {u"HideJobOwnerName_Admin", u"False"},
          {u"HideAccountID_Admin", u"True"},
          {u"AccountID_Admin", u"A100"}},
         0,
         {u"Flags=18", u"AccountId=A100"}},
        {"user mode, every key in table order, lower-case on is a clear bit",
         {{u"AccountMode", u"User"},
          {u"SpecifyJobOwnerName_Admin", u"EnterName"},
          {u"AccountPopup_Admin", u"on"},
          {u"DisplayPreviousAccountSettings_Admin", u"True"},
          {u"BillingIDPassword_Admin", u"c2NyYW1ibGVk"},
          {u"BillingID_Admin", u"B7"},
          {u"JobOwnerNamePassword_Admin", u"cGFzcw=="},
          {u"AccountID_Admin", u"A1"},
          {u"JobOwnerName_Admin", u"Ann"}},
         1,
         {u"Flags=5", u"UserId=Ann", u"AccountId=A1", u"Password=cGFzcw==", u"ChargeUserId=B7",
          u"ChargePassword=c2NyYW1ibGVk"}},
        {"nothing set", {}, 0, {u"Flags=0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new portal publishes to the same printer, so each case must replace what the one
        // before it stored: the last one expects a lone "Flags=0" after six lines.
        CDevicePortal portal;
        for (const auto& [name, text] : c.settings) ASSERT_TRUE(portal.SetValue(name, text));
        ASSERT_TRUE(portal.Publish(printer_));
        EXPECT_EQ(PublishedMode(), c.mode);
        EXPECT_EQ(PublishedInfo(), c.info);
    }
}

TEST_F(AccountingTest, RetrieveReadsThePublishedValuesBack) {
    // The cases above publish 0 or 1. A mode of 2 still reads back as Administrator, and 1 gives
    // User further down.
    ASSERT_TRUE(Kwpf::SetPrinterDataDword(printer_, u"", u"OEMJobAccountMode", 2));
    // Entries without "=" or with an unknown key are skipped, and the text is split at the first
    // "=", so the account id is "A=B". The number is read leniently: " +18junk" counts as 18.
    ASSERT_TRUE(Kwpf::SetPrinterDataMultiString(
        printer_, u"", u"OEMJobAccountInfo",
        {u"Flags=1", u"NoEquals", u"Unknown=x", u"AccountId=A=B", u"Flags= +18junk", u"ChargePassword=c2Vj"}));
    CDevicePortal portal;
    ASSERT_TRUE(portal.Retrieve(printer_));
    EXPECT_EQ(Get(portal, u"AccountMode"), u"Administrator");
    EXPECT_EQ(Get(portal, u"SpecifyJobOwnerName_Admin"), u"LoginName");  // the later Flags wins
    EXPECT_EQ(Get(portal, u"AccountPopup_Admin"), u"On");
    EXPECT_EQ(Get(portal, u"DisplayPreviousAccountSettings_Admin"), u"False");
    EXPECT_EQ(Get(portal, u"HideJobOwnerName_Admin"), u"False");
    EXPECT_EQ(Get(portal, u"HideAccountID_Admin"), u"True");
    EXPECT_EQ(Get(portal, u"AccountID_Admin"), u"A=B");
    EXPECT_EQ(Get(portal, u"BillingIDPassword_Admin"), u"c2Vj");  // kept in its stored form
    EXPECT_EQ(Get(portal, u"JobOwnerName_Admin"), u"<none>");

    ASSERT_TRUE(Kwpf::SetPrinterDataDword(printer_, u"", u"OEMJobAccountMode", 1));
    ASSERT_TRUE(portal.Retrieve(printer_));
    EXPECT_EQ(Get(portal, u"AccountMode"), u"User");
}

TEST_F(AccountingTest, MissingOrFlaglessValuesLeaveThePortalUnchanged) {
    CDevicePortal portal;
    ASSERT_TRUE(portal.SetValue(u"AccountMode", u"User"));
    ASSERT_TRUE(portal.SetValue(u"AccountPopup_Admin", u"On"));
    EXPECT_TRUE(portal.Retrieve(printer_));  // nothing published
    EXPECT_EQ(Get(portal, u"AccountMode"), u"User");

    // Without a Flags entry the yes/no settings keep their texts, while the other entries are
    // still taken.
    ASSERT_TRUE(Kwpf::SetPrinterDataMultiString(printer_, u"", u"OEMJobAccountInfo", {u"UserId=Bob"}));
    EXPECT_TRUE(portal.Retrieve(printer_));
    EXPECT_EQ(Get(portal, u"AccountPopup_Admin"), u"On");
    EXPECT_EQ(Get(portal, u"JobOwnerName_Admin"), u"Bob");
}

TEST_F(AccountingTest, OnlyAccountingSettingsAreAccepted) {
    CDevicePortal portal;
    EXPECT_FALSE(portal.SetValue(u"PDLKind", u"PS"));
    EXPECT_FALSE(portal.SetValue(u"accountmode", u"User"));  // exact names only
    std::u16string text;
    EXPECT_FALSE(portal.GetValue(u"PDLKind", text));
    EXPECT_FALSE(portal.GetValue(u"AccountMode", text));  // accepted name, but no text yet
    EXPECT_TRUE(CDevicePortal::IsAccountSetting(u"BillingIDPassword_Admin"));
    // "Password" is a key of the published strings, not the name of a setting.
    EXPECT_FALSE(CDevicePortal::IsAccountSetting(u"Password"));
}

}  // namespace
