// Reading and writing single "Driver_" keys of an installed driver, with each key's limits.
#include <gtest/gtest.h>

#include <string>

#include "devplugfixture.h"

namespace {

using namespace DevplugTest;

constexpr const char* kOld = "Old driver";  // structure version 0x5217
constexpr const char* kNew = "New driver";  // structure version 0x5218, fax job type 2

// Both drivers are installed with no saved values, so a first load answers QMT_E_LOADED_DEFAULTS.
// The base class owns the option and device objects; a test must call MakeOption before it uses
// Number or Text.
class DriverKeysTest : public DevplugTestBase {
protected:
    void SetUp() override {
        DevplugTestBase::SetUp();
        ASSERT_EQ(QmtDriverStore::Install(kOld, 3, 0x5217), QMT_OK);
        ASSERT_EQ(QmtDriverStore::Install(kNew, 2, 0x5218), QMT_OK);
    }
    // Sets a value with the driver library directly, as the driver's own user interface would.
    static void Preset(const char* printer, const char* key, int value) {
        // This object is separate from the option under test. A set changes just the loaded copy,
        // so Save is needed before the option can see the value, and the option must load after
        // this call.
        CQMTDeviceInfoZRN_DMA info(printer);
        int rc = info.Load(false, 0, 0);
        ASSERT_TRUE(rc == QMT_OK || rc == QMT_E_LOADED_DEFAULTS);
        ASSERT_EQ(info.set_driver_info(key, value, 0), QMT_OK);
        ASSERT_EQ(info.Save(), QMT_OK);
    }
    int Number(const char* key, int index = 0) {
        // An unlikely start value keeps a failed read from passing as a real setting such as 0 or
        // 1.
        int value = -12345;
        EXPECT_EQ(option_->get_driver_info(key, &value, index), QMT_OK) << key;
        return value;
    }
    std::string Text(const char* key, int index = 0) {
        char buffer[600];
        // The length goes in as the buffer size and may come back changed, so it is set anew on
        // every call.
        int length = sizeof buffer;
        EXPECT_EQ(option_->get_driver_info(key, buffer, &length, index), QMT_OK) << key;
        return buffer;
    }
};

// Without a loaded driver, reading, writing, saving and the fax switch all give the same error,
// even for valid keys and values.
TEST_F(DriverKeysTest, NothingHeldGivesNoDriverInformation) {
    OptionPeer& o = MakeOption(kPlainDevice);
    int value = 0;
    char text[8];
    int length = sizeof text;
    EXPECT_EQ(o.get_driver_info("Driver_Copies", &value, 0), QMT_E_NO_DRIVER_INFO);
    EXPECT_EQ(o.get_driver_info("Driver_UserID", text, &length, 0), QMT_E_NO_DRIVER_INFO);
    EXPECT_EQ(o.set_driver_info("Driver_Copies", 2, 0), QMT_E_NO_DRIVER_INFO);
    EXPECT_EQ(o.set_driver_info("Driver_UserID", "u", 0), QMT_E_NO_DRIVER_INFO);
    EXPECT_EQ(o.save_driver_info(), QMT_E_NO_DRIVER_INFO);
    EXPECT_EQ(o.set_disable_fax_dialog(true), QMT_E_NO_DRIVER_INFO);
}

TEST_F(DriverKeysTest, OpeningKeepsTheHeldObjectWhenItFails) {
    OptionPeer& o = MakeOption(kPlainDevice);
    EXPECT_EQ(o.load_driver_info(nullptr, 0, 0), QMT_E_NULL_ARG);
    // A driver that was never saved opens with its defaults: that counts as opened.
    ASSERT_EQ(o.load_driver_info(kNew, 0, 0), QMT_E_LOADED_DEFAULTS);
    ASSERT_EQ(o.set_driver_info("Driver_Copies", 7, 0), QMT_OK);
    EXPECT_EQ(o.load_driver_info("Not installed", 0, 0), QMT_E_NOT_INSTALLED);
    // An overlong printer name gets the same answer as an unknown one.
    EXPECT_EQ(o.load_driver_info(std::string(200, 'p').c_str(), 0, 0), QMT_E_NOT_INSTALLED);
    EXPECT_EQ(Number("Driver_Copies"), 7);  // still the first object, unsaved change included
    ASSERT_EQ(o.save_driver_info(), QMT_OK);
    // QMT_OK instead of QMT_E_LOADED_DEFAULTS shows that the save left stored values behind, and
    // the 7 is now read from them.
    EXPECT_EQ(o.load_driver_info(kNew, 0, 0), QMT_OK);
    EXPECT_EQ(Number("Driver_Copies"), 7);
}

// The read-only check comes before the checks of key and value. An unknown key, a key barred from
// this route and a -1 that would change nothing all answer QMT_E_READ_ONLY, not their usual
// results.
TEST_F(DriverKeysTest, ReadOnlyOpeningReadsButNeverWrites) {
    OptionPeer& o = MakeOption(kPlainDevice);
    ASSERT_EQ(o.load_driver_info_read_only(kNew, 0, 0), QMT_E_LOADED_DEFAULTS);
    EXPECT_EQ(Number("Driver_Copies"), 1);
    EXPECT_EQ(Number("Driver_DuplexModule"), 1);
    EXPECT_EQ(o.set_driver_info("Driver_Copies", 2, 0), QMT_E_READ_ONLY);
    EXPECT_EQ(o.set_driver_info("Driver_DuplexPrint", -1, 0), QMT_E_READ_ONLY);
    EXPECT_EQ(o.set_driver_info("Driver_AccountID", "a", 0), QMT_E_READ_ONLY);
    EXPECT_EQ(o.set_driver_info("Driver_JobOwnerName", "a", 0), QMT_E_READ_ONLY);
    EXPECT_EQ(o.set_driver_info("Driver_NoSuchKey", 1, 0), QMT_E_READ_ONLY);
    EXPECT_EQ(o.set_disable_fax_dialog(true), QMT_E_READ_ONLY);
    EXPECT_EQ(o.save_driver_info(), QMT_E_READ_ONLY);
}

// SetUp installs the old driver with job type 3 and the new one with type 2. The switch follows
// the driver that is held now, so loading the second one is enough to make it work.
TEST_F(DriverKeysTest, FaxDialogSwitchOnlyForTheFaxJobType) {
    OptionPeer& o = MakeOption(kPlainDevice);
    ASSERT_EQ(o.load_driver_info(kOld, 0, 0), QMT_E_LOADED_DEFAULTS);
    EXPECT_EQ(o.set_disable_fax_dialog(true), QMT_E_UNSUPPORTED);
    ASSERT_EQ(o.load_driver_info(kNew, 0, 0), QMT_E_LOADED_DEFAULTS);
    int type = 0;
    ASSERT_EQ(o.get_driver_type(&type), QMT_OK);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(o.set_disable_fax_dialog(true), QMT_OK);
}

TEST_F(DriverKeysTest, KeysThatCannotBeUsedThisWay) {
    OptionPeer& o = MakeOption(kPlainDevice);
    ASSERT_EQ(o.load_driver_info(kNew, 0, 0), QMT_E_LOADED_DEFAULTS);
    int value = 0;
    char text[64];
    int length = sizeof text;
    // The key is refused in both directions, so its value can be neither read nor set through the
    // option.
    EXPECT_EQ(o.get_driver_info("Driver_JobOwnerNameType", &value, 0), QMT_E_KEY_NOT_THIS_WAY);
    EXPECT_EQ(o.set_driver_info("Driver_JobOwnerNameType", 1, 0), QMT_E_KEY_NOT_THIS_WAY);
    for (const char* key : {"Driver_JobOwnerName", "Driver_JobOwnerPassword"}) {
        EXPECT_EQ(o.get_driver_info(key, text, &length, 0), QMT_E_KEY_NOT_THIS_WAY) << key;
        EXPECT_EQ(o.set_driver_info(key, "x", 0), QMT_E_KEY_NOT_THIS_WAY) << key;
    }
    // Unknown keys and a key asked for with the wrong data type.
    EXPECT_EQ(o.get_driver_info("Driver_NoSuchKey", &value, 0), QMT_E_KEY_NOT_THIS_WAY);
    // The overload chosen by the argument fixes the data type: a text key given a number is
    // refused, not converted, and so is a number key given text, even "3".
    EXPECT_EQ(o.set_driver_info("Driver_UserID", 1, 0), QMT_E_KEY_NOT_THIS_WAY);
    EXPECT_EQ(o.get_driver_info("Driver_Copies", text, &length, 0), QMT_E_KEY_NOT_THIS_WAY);
    EXPECT_EQ(o.set_driver_info("Driver_Copies", "3", 0), QMT_E_KEY_NOT_THIS_WAY);
    // Null pointers are told apart from bad keys by their own error code.
    EXPECT_EQ(o.get_driver_info(nullptr, &value, 0), QMT_E_NULL_ARG);
    EXPECT_EQ(o.set_driver_info("Driver_UserID", static_cast<const char*>(nullptr), 0), QMT_E_NULL_ARG);
}

struct NumberCase {
    const char* printer;
    const char* key;
    int value;
    int rc;
    // For a refused value this is the default that must still stand. For an accepted one it can
    // differ from the value passed in, as -1 leaves the current setting alone.
    int readBack;  // value read back afterwards (through the key's getter or the library)
};

// The limits depend on the key and sometimes on the structure version. Line type 3 is accepted for
// 0x5218 but refused for 0x5217, where 2 is still accepted. The two DualColor keys take values as
// odd as 77 and -5. A refused row must leave the default untouched: duplex 4 gives QMT_E_RANGE and
// still reads 1.
TEST_F(DriverKeysTest, NumberKeysAndTheirLimits) {
    const NumberCase cases[] = {
        {kNew, "Driver_DuplexPrint", -1, 0, 1},  // no change
        {kNew, "Driver_DuplexPrint", 3, 0, 3},
        {kNew, "Driver_DuplexPrint", 0, QMT_E_RANGE, 1},
        {kNew, "Driver_DuplexPrint", 4, QMT_E_RANGE, 1},
        {kNew, "Driver_DuplexModule", 1, 0, 1},
        {kNew, "Driver_DuplexModule", 0, QMT_E_RANGE, 1},
        {kNew, "Driver_PopupAccountType", -1, 0, 0},
        {kNew, "Driver_PopupAccountType", 3, 0, 3},
        {kNew, "Driver_PopupAccountType", 4, QMT_E_RANGE, 0},
        {kNew, "Driver_UserIDType", 1, 0, 1},
        {kNew, "Driver_UserIDType", 2, QMT_E_RANGE, 0},
        {kNew, "Driver_DispBeforeSetting", 1, 0, 1},
        {kNew, "Driver_DispBeforeSetting", -1, QMT_E_RANGE, 0},
        {kNew, "Driver_DispUserIDAsterisk", 0, 0, 0},
        {kNew, "Driver_DispAccountIDAsterisk", 2, QMT_E_RANGE, 1},
        {kNew, "Driver_DispAccountIDAsterisk", 0, 0, 0},
        {kNew, "Driver_DualColorPrint", 77, 0, 77},
        {kNew, "Driver_DualColorMode", -5, 0, -5},
        {kNew, "Driver_FAXLineType", 3, 0, 3},
        {kOld, "Driver_FAXLineType", 3, QMT_E_RANGE, 0},
        {kOld, "Driver_FAXLineType", 2, 0, 2},
        {kNew, "Driver_FAXLineType", 4, QMT_E_RANGE, 0},
        {kNew, "Driver_FAXLineType", -1, QMT_E_RANGE, 0},
        {kNew, "Driver_FAXNumberType", 2, 0, 2},
        {kNew, "Driver_FAXNumberType", 3, QMT_E_RANGE, 0},
        {kOld, "Driver_FAXNumberType", 7, 0, 7},  // old structure: passed on unchecked
        {kNew, "Driver_Copies", 5, 0, 5},          // not in the tables: passed on
        {kNew, "Driver_InputTray", -1, 0, 0},
        {kNew, "Driver_InputTray", 3, 0, 3},
        {kNew, "Driver_InputTray", 13, QMT_E_RANGE, 0},
        {kNew, "Driver_InputTray", 11, QMT_E_RANGE, 0},  // no tray module known on the device
        {kNew, "Driver_InputTray", 5, QMT_E_RANGE, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.printer << " " << c.key << "=" << c.value);
        // Installing again clears what an earlier row left, so each row starts from defaults. The
        // test for kNew compares pointers, which works because the rows hold the constants
        // themselves. Both drivers get job type 2 here, unlike in SetUp.
        ASSERT_EQ(QmtDriverStore::Install(c.printer, 2, c.printer == kNew ? 0x5218 : 0x5217), QMT_OK);
        // The fixture has room for one option and one device. Calling MakeOption on every row
        // would overwrite the pointers and leave the earlier objects undestroyed.
        if (!option_) MakeOption(kPlainDevice);
        ASSERT_EQ(option_->load_driver_info(c.printer, 0, 0), QMT_E_LOADED_DEFAULTS);
        EXPECT_EQ(option_->set_driver_info(c.key, c.value, 0), c.rc);
        EXPECT_EQ(Number(c.key), c.readBack);
    }
}

// One write has two effects: the key itself is set at index 4, and the related option is set where
// index 0 reads it.
TEST_F(DriverKeysTest, FaxNumberTypeOfTheNewStructureAlsoSetsTheNumberTypeOption) {
    OptionPeer& o = MakeOption(kPlainDevice);
    ASSERT_EQ(o.load_driver_info(kNew, 0, 0), QMT_E_LOADED_DEFAULTS);
    ASSERT_EQ(o.set_driver_info("Driver_FAXNumberType", 1, 4), QMT_OK);
    ASSERT_EQ(o.save_driver_info(), QMT_OK);
    // A fresh library object reads the saved state, so the check does not lean on values still
    // held by the option.
    CQMTDeviceInfoZRN_DMA info(kNew);
    ASSERT_EQ(info.Load(true, 0, 0), QMT_OK);
    int value = 0;
    ASSERT_EQ(info.get_driver_info("FAXOptionForNumberType", &value, 0), QMT_OK);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(info.get_driver_info("Driver_FAXNumberType", &value, 4), QMT_OK);
    EXPECT_EQ(value, 1);
}

// The held type decides what a number does. Types 0 and 2 accept the call but keep the number at
// 1, so even 64 succeeds without effect. Types 3 and 6 store the given number, as with 8 and 32.
// With type 4 the number 5 is refused, and with type -1 so is 4. The type itself stays as it was
// in each case.
TEST_F(DriverKeysTest, NupNumberFollowsTheHeldNupType) {
    struct { int nupType, value, rc, nupNumber; } cases[] = {
        {0, 3, 0, 1}, {2, 64, 0, 1}, {3, 8, 0, 8}, {6, 32, 0, 32}, {4, 5, QMT_E_RANGE, 1}, {-1, 4, QMT_E_RANGE, 1},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.nupType << " number " << c.value);
        ASSERT_EQ(QmtDriverStore::Install(kNew, 2, 0x5218), QMT_OK);
        // The type is saved before the load, because the option works with the values it read
        // then. That is also why the load below answers QMT_OK and not the defaults code.
        Preset(kNew, "Driver_NupType", c.nupType);
        if (!option_) MakeOption(kPlainDevice);
        ASSERT_EQ(option_->load_driver_info(kNew, 0, 0), QMT_OK);
        EXPECT_EQ(option_->set_driver_info("Driver_NupNumber", c.value, 0), c.rc);
        EXPECT_EQ(Number("Driver_NupNumber"), c.nupNumber);
        EXPECT_EQ(Number("Driver_NupType"), c.nupType);
    }
}

// The tray number passed in is not always the number stored. With module setting 1, tray 4 is
// stored as 14; once the device reports its own module, tray 11 is stored as 13.
TEST_F(DriverKeysTest, InputTrayFollowsTheTrayModule) {
    Preset(kNew, "OptionTrayModule", 1);
    OptionPeer& o = MakeOption(kPlainDevice);
    ASSERT_EQ(o.load_driver_info(kNew, 0, 0), QMT_OK);
    EXPECT_EQ(o.set_driver_info("Driver_InputTray", 4, 0), QMT_OK);
    EXPECT_EQ(Number("Driver_InputTray"), 14);
    EXPECT_EQ(o.set_driver_info("Driver_InputTray", 13, 0), QMT_E_RANGE);  // only with tray module B
    // The refused 13 leaves the earlier tray in place.
    EXPECT_EQ(Number("Driver_InputTray"), 14);

    // Tray 11 is taken as the first tray of the module the device reports.
    if (option_) option_->destroy();
    // The option was built on this device, so it goes first, in the same order as in TearDown. The
    // reference o is dead from here on.
    if (device_) device_->destroy();
    // Cleared pointers keep TearDown from destroying the old objects a second time if the next
    // MakeOption fails before it replaces them.
    option_ = nullptr;
    device_ = nullptr;
    OptionPeer& withModule = MakeOption(std::string(kPlainDevice) + "index 135 2\n");
    // The device has to be asked for its modules before tray 11 can be accepted; the number table
    // above gets QMT_E_RANGE for the same tray without this step.
    ASSERT_EQ(withModule.refresh_options(), QMT_OK);
    ASSERT_EQ(withModule.load_driver_info(kNew, 0, 0), QMT_OK);
    EXPECT_EQ(withModule.set_driver_info("Driver_InputTray", 11, 0), QMT_OK);
    EXPECT_EQ(Number("Driver_InputTray"), 13);
}

struct TextCase {
    const char* printer;
    const char* key;
    std::string value;
    int rc;
};

// Rows come in pairs around each limit. The confidential and charge passwords take digits alone,
// up to 12. The user password may be empty or 4 to 12 characters long. An account ID ends at 32
// characters and a charge user ID at 24. A fax number may have 128 characters; blank and tilde
// pass, while tab and 0x7f do not. The old structure skips the fax length limit.
TEST_F(DriverKeysTest, TextKeysAndTheirLimits) {
    const TextCase cases[] = {
        {kNew, "Driver_ConfidentialPassword", "", 0},
        {kNew, "Driver_ConfidentialPassword", "012345678901", 0},
        {kNew, "Driver_ConfidentialPassword", "0123456789012", QMT_E_RANGE},
        {kNew, "Driver_ConfidentialPassword", "12a4", QMT_E_RANGE},
        {kNew, "Driver_UserIDPassword", "", 0},
        {kNew, "Driver_UserIDPassword", "abc", QMT_E_RANGE},
        {kNew, "Driver_UserIDPassword", "abcd", 0},
        {kNew, "Driver_UserIDPassword", std::string(12, 'p'), 0},
        {kNew, "Driver_UserIDPassword", std::string(13, 'p'), QMT_E_RANGE},
        {kNew, "Driver_AccountID", "", 0},
        {kNew, "Driver_AccountID", std::string(32, 'a'), 0},
        {kNew, "Driver_AccountID", std::string(33, 'a'), QMT_E_RANGE},
        {kNew, "Driver_ChargeUserID", std::string(24, 'c'), 0},
        {kNew, "Driver_ChargeUserID", std::string(25, 'c'), QMT_E_RANGE},
        {kNew, "Driver_ChargeUserIDPassword", "987654321012", 0},
        {kNew, "Driver_ChargeUserIDPassword", "9876543210123", QMT_E_RANGE},
        {kNew, "Driver_ChargeUserIDPassword", "98 76", QMT_E_RANGE},
        {kNew, "Driver_FAXRecipientNumber", std::string(128, '5'), 0},
        {kNew, "Driver_FAXRecipientNumber", std::string(129, '5'), QMT_E_RANGE},
        {kNew, "Driver_FAXRecipientNumber", "03 1234~5678", 0},
        {kNew, "Driver_FAXRecipientNumber", "123\t456", QMT_E_RANGE},
        {kNew, "Driver_FAXRecipientNumber", "12\x7f", QMT_E_RANGE},
        {kOld, "Driver_FAXRecipientNumber", std::string(129, '5'), 0},  // old structure: passed on
        {kNew, "Driver_FAXRecipientName", "Reception", 0},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.printer << " " << c.key << "=\"" << c.value << "\"");
        if (!option_) MakeOption(kPlainDevice);
        int rc = option_->load_driver_info(c.printer, 0, 0);
        ASSERT_TRUE(rc == QMT_OK || rc == QMT_E_LOADED_DEFAULTS);
        EXPECT_EQ(option_->set_driver_info(c.key, c.value.c_str(), 2), c.rc);
        // Password keys read back in protected form, so comparing them with the clear text would
        // fail.
        if (c.rc == 0 && std::string(c.key).find("Password") == std::string::npos) {
            // Every key is written with index 2, but just the recipient keys keep a value per
            // index. The others ignore it and are read at 0.
            const bool indexed = std::string(c.key).rfind("Driver_FAXRecipient", 0) == 0;
            EXPECT_EQ(Text(c.key, indexed ? 2 : 0), c.value);
        }
    }
}

// The default type is 0, so the same name is refused first and accepted after the type is set to
// 1. Even then it needs 1 to 32 characters; an empty text cannot be used to clear it.
TEST_F(DriverKeysTest, UserIdOnlyWhileTheUserIdTypeIsOne) {
    OptionPeer& o = MakeOption(kPlainDevice);
    ASSERT_EQ(o.load_driver_info(kNew, 0, 0), QMT_E_LOADED_DEFAULTS);
    EXPECT_EQ(o.set_driver_info("Driver_UserID", "alice", 0), QMT_E_RANGE);
    ASSERT_EQ(o.set_driver_info("Driver_UserIDType", 1, 0), QMT_OK);
    EXPECT_EQ(o.set_driver_info("Driver_UserID", "alice", 0), QMT_OK);
    EXPECT_EQ(o.set_driver_info("Driver_UserID", "", 0), QMT_E_RANGE);
    EXPECT_EQ(o.set_driver_info("Driver_UserID", std::string(33, 'u').c_str(), 0), QMT_E_RANGE);
    EXPECT_EQ(o.set_driver_info("Driver_UserID", std::string(32, 'u').c_str(), 0), QMT_OK);
    EXPECT_EQ(Text("Driver_UserID"), std::string(32, 'u'));
}

TEST_F(DriverKeysTest, PasswordsAreKeptOnlyInTheProtectedForm) {
    OptionPeer& o = MakeOption(kPlainDevice);
    ASSERT_EQ(o.load_driver_info(kNew, 0, 0), QMT_E_LOADED_DEFAULTS);
    ASSERT_EQ(o.set_driver_info("Driver_ConfidentialPassword", "24681357", 0), QMT_OK);
    ASSERT_EQ(o.set_driver_info("Driver_UserIDPassword", "s3cretpw", 0), QMT_OK);
    ASSERT_EQ(o.save_driver_info(), QMT_OK);
    // Loading again after the save makes the reads below come from the stored values.
    ASSERT_EQ(o.load_driver_info_read_only(kNew, 0, 0), QMT_OK);

    const std::string sealed = Text("Driver_ConfidentialPassword");
    EXPECT_EQ(sealed.find("24681357"), std::string::npos);
    std::string clear;
    // The protected form must be reversible, otherwise the stored password would be of no use to
    // its reader.
    ASSERT_EQ(CQMTDeviceInfoZRN_DMA::UnprotectPassword(sealed.c_str(), &clear), QMT_OK);
    EXPECT_EQ(clear, "24681357");
    ASSERT_EQ(CQMTDeviceInfoZRN_DMA::UnprotectPassword(Text("Driver_UserIDPassword").c_str(), &clear), QMT_OK);
    EXPECT_EQ(clear, "s3cretpw");

    // Searching the raw file also catches a password left under some other key. The third string
    // covers plain hex: the digits 2, 4, 6, 8 are the bytes 32, 34, 36, 38.
    const std::string file = ReadFile(QmtDriverStore::FileOf(kNew));
    for (const char* secret : {"24681357", "s3cretpw", "3234363831333537" /* hex of the first */})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
}

TEST_F(DriverKeysTest, TextThatDoesNotFitTheBufferIsNotCut) {
    OptionPeer& o = MakeOption(kPlainDevice);
    ASSERT_EQ(o.load_driver_info(kNew, 0, 0), QMT_E_LOADED_DEFAULTS);
    ASSERT_EQ(o.set_driver_info("Driver_AccountID", "ACC-0042", 0), QMT_OK);
    char buffer[8];
    int length = sizeof buffer;
    EXPECT_EQ(o.get_driver_info("Driver_AccountID", buffer, &length, 0), QMT_E_BUFFER_SMALL);
    // The needed size comes back in the length: eight characters and the closing null make 9, one
    // more than the buffer holds. A caller can use it to retry with enough room.
    EXPECT_EQ(length, 9);
}

}  // namespace
