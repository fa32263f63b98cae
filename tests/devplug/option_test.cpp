// The option object: pending option values, the device's model options, writing them into the
// installed driver and the PostScript driver name.
#include <gtest/gtest.h>

#include <string>

#include "devplugfixture.h"

namespace {

using namespace DevplugTest;

// MakeOption builds a device from a text of answers and returns the option object for it. A
// typical test then calls refresh_options to read the device, set_option to make values pending
// and write_driver_info to store them in a driver installed beforehand. Stored and NotSet check
// the outcome from the driver library's side, so they show what was saved and not what is pending.
class Tobin2OptionTest : public DevplugTestBase {
protected:
    // Reads a number the driver library holds for a printer.
    static int Stored(const char* printer, const char* key, int index = 0) {
        // A new object is loaded on each call, so the number comes from the store and not from the
        // option object under test.
        CQMTDeviceInfoZRN_DMA info(printer);
        int rc = info.Load(true, 2, 0);
        EXPECT_TRUE(rc == QMT_OK || rc == QMT_E_LOADED_DEFAULTS) << rc;
        // If the read fails, this odd start value is returned, and the caller's comparison fails
        // along with the check here.
        int value = -12345;
        EXPECT_EQ(info.get_driver_info(key, &value, index), QMT_OK) << key;
        return value;
    }
    // Whether the driver library holds no value of the key for a printer.
    static bool NotSet(const char* printer, const char* key) {
        CQMTDeviceInfoZRN_DMA info(printer);
        int value = 0;
        // Stricter than Stored: a load that reports defaults gives false here, so a test cannot
        // take a printer without saved data for one that lacks a single key.
        return info.Load(true, 2, 0) == QMT_OK && info.get_driver_info(key, &value, 0) == QMT_E_NOT_SET;
    }
};

// Types 2, 3, 4 and 6 are served, and the numbers around them, including -1 and 5, are not. The
// second check compares for QMT_E_UNSUPPORTED alone, so it holds whatever other code a served type
// might return.
TEST_F(Tobin2OptionTest, ServesExactlyTheFourDriverTypes) {
    OptionPeer& o = MakeOption(kPlainDevice);
    for (int type = -1; type <= 8; ++type) {
        bool served = type == 2 || type == 3 || type == 4 || type == 6;
        EXPECT_EQ(o.is_supported_driver_type(type), served) << type;
        EXPECT_EQ(o.set_option(type, "Driver_NupType", 1, 0) == QMT_E_UNSUPPORTED, !served) << type;
    }
}

TEST_F(Tobin2OptionTest, OptionBlockOnlyForTheZrnKinds) {
    OptionPeer& o = MakeOption(kFullDevice);
    // The device is read first so that flags() carries the device's bits when the block is
    // compared with it.
    ASSERT_EQ(o.refresh_options(), QMT_OK);
    void* block = nullptr;
    EXPECT_EQ(o.get_option_block(2, 0, nullptr), QMT_E_NULL_ARG);
    for (int type : {2, 3}) {
        ASSERT_EQ(o.get_option_block(type, 77, &block), QMT_OK);
        // The flags are the second 32-bit word of the block, bytes 4 to 7.
        EXPECT_EQ(static_cast<uint32_t*>(block)[1], o.flags());
    }
    // Types 4 and 6 take options through set_option and still have no block, so being a served
    // type is not enough here.
    for (int type : {4, 6, 0}) EXPECT_EQ(o.get_option_block(type, 0, &block), QMT_E_UNSUPPORTED) << type;
}

TEST_F(Tobin2OptionTest, SetOptionRoutesByDriverType) {
    OptionPeer& o = MakeOption(kFullDevice);
    // A null key and a null text give the same code as a bad value, QMT_E_INVALID, and not
    // QMT_E_NULL_ARG as get_option_block does for its missing pointer.
    EXPECT_EQ(o.set_option(2, nullptr, 1, 0), QMT_E_INVALID);
    EXPECT_EQ(o.set_option(2, nullptr, "x", 0), QMT_E_INVALID);
    EXPECT_EQ(o.set_option(2, "Driver_HeaderFontName", nullptr, 0), QMT_E_INVALID);
    // Before the device's information is read, duplex and tray are refused; N-up is not.
    EXPECT_EQ(o.set_option(2, "Driver_DuplexPrint", 2, 0), QMT_E_NO_DEVICE_INFO);
    EXPECT_EQ(o.set_option(3, "Driver_InputTray", 1, 0), QMT_E_NO_DEVICE_INFO);
    EXPECT_EQ(o.set_option(2, "Driver_NupType", 3, 0), QMT_OK);
    // The model kind takes N-up and header keys only.
    EXPECT_EQ(o.set_option(6, "Driver_DuplexPrint", 2, 0), QMT_E_KEY_NOT_HANDLED);
    // The code tells a known key from an unknown one. This key is recognised and its value 0
    // refused, while the duplex key above is not handled for type 6 at all.
    EXPECT_EQ(o.set_option(6, "Driver_JobOwnerNameType", 0, 0), QMT_E_INVALID);
    EXPECT_EQ(o.set_option(6, "Driver_HeaderDate", 2, 0), QMT_OK);
    EXPECT_EQ(o.set_option(6, "Driver_HeaderFontName", "Serif", 0), QMT_OK);
    // The PostScript driver's values go to the base.
    EXPECT_EQ(o.set_option(4, "Driver_Copies", 3, 0), QMT_OK);
    EXPECT_EQ(o.set_option(4, "Driver_NoSuchKey", 3, 0), QMT_E_KEY_NOT_HANDLED);
}

// One call of set_option and the code it must give; 0 in the table is QMT_OK.
struct ZrnCase {
    const char* key;
    int value;
    int rc;
};

TEST_F(Tobin2OptionTest, ZrnNumberKeysAndTheirValueSets) {
    OptionPeer& o = MakeOption(kFullDevice);
    // Without this read the duplex rows would all end in QMT_E_NO_DEVICE_INFO and say nothing
    // about the value ranges.
    ASSERT_EQ(o.refresh_options(), QMT_OK);
    // The rows probe the ends of each range. -1 is the unset form and is taken for duplex, N-up
    // and colour; duplex then takes 1 to 3 and refuses 0 and 4, and N-up takes 6 and refuses 7 and
    // -2. Key names are compared with their case, so Driver_headerdate is not handled although
    // Driver_HeaderDate is a key.
    const ZrnCase cases[] = {
        {"Driver_DuplexPrint", -1, 0}, {"Driver_DuplexPrint", 1, 0}, {"Driver_DuplexPrint", 3, 0},
        {"Driver_DuplexPrint", 0, QMT_E_INVALID}, {"Driver_DuplexPrint", 4, QMT_E_INVALID},
        {"Driver_NupType", -1, 0}, {"Driver_NupType", 6, 0}, {"Driver_NupType", 7, QMT_E_INVALID},
        {"Driver_NupType", -2, QMT_E_INVALID},
        {"Driver_ColorMode", -1, 0}, {"Driver_ColorMode", 1, 0}, {"Driver_ColorMode", 2, QMT_E_INVALID},
        {"Driver_JobOwnerNameType", 0, QMT_E_INVALID},
        {"Driver_HeaderLoginName", 3, 0}, {"Driver_HeaderFontBold", 2, QMT_E_INVALID},
        {"Driver_HeaderFontSize", 10, 0}, {"Driver_TTFontType", 1, 0}, {"Driver_TTFontType", 9, QMT_E_INVALID},
        {"Driver_Copies", 2, QMT_E_KEY_NOT_HANDLED}, {"Driver_headerdate", 1, QMT_E_KEY_NOT_HANDLED},
    };
    for (const ZrnCase& c : cases) EXPECT_EQ(o.set_option(2, c.key, c.value, 0), c.rc) << c.key << " " << c.value;

    EXPECT_EQ(o.set_option(3, "Driver_JobOwnerName", "someone", 0), QMT_E_INVALID);
    // 31 characters is the longest font name taken; 32 is refused and not cut short.
    EXPECT_EQ(o.set_option(3, "Driver_HeaderFontName", std::string(31, 'F').c_str(), 0), QMT_OK);
    EXPECT_EQ(o.set_option(3, "Driver_HeaderFontName", std::string(32, 'F').c_str(), 0), QMT_E_INVALID);
    EXPECT_EQ(o.set_option(3, "Driver_UserID", "x", 0), QMT_E_KEY_NOT_HANDLED);
}

// Only a value that differs from its unset form is pending.
TEST_F(Tobin2OptionTest, PendingValuesAreTheOnesSet) {
    // A row with a text uses the text overload of set_option; the others pass the number. Duplex
    // appears twice because setting -1 succeeds and yet leaves nothing pending.
    struct { const char* key; int value; const char* text; bool pending; } cases[] = {
        {"Driver_DuplexPrint", 2, nullptr, true}, {"Driver_DuplexPrint", -1, nullptr, false},
        {"Driver_NupType", 1, nullptr, true},     {"Driver_InputTray", 1, nullptr, true},
        {"Driver_ColorMode", 0, nullptr, true},   {"Driver_HeaderDate", 2, nullptr, true},
        {"Driver_TTFontType", 1, nullptr, true},  {"Driver_HeaderFontName", 0, "Serif", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "=" << c.value);
        // Each row needs an option object on which nothing has been set. The option goes before
        // the device it was made for, and clearing both pointers keeps a later pass from
        // destroying them a second time.
        if (option_) option_->destroy();
        if (device_) device_->destroy();
        option_ = nullptr;
        device_ = nullptr;
        OptionPeer& o = MakeOption(kFullDevice);
        ASSERT_EQ(o.refresh_options(), QMT_OK);
        // Reading the device must not itself make a value pending, or the check after set_option
        // would prove nothing.
        EXPECT_FALSE(o.has_pending_values());
        ASSERT_EQ(c.text ? o.set_option(2, c.key, c.text, 0) : o.set_option(2, c.key, c.value, 0), QMT_OK);
        EXPECT_EQ(o.has_pending_values(), c.pending);
    }
}

TEST_F(Tobin2OptionTest, NupNumberFollowsTheNupType) {
    OptionPeer& o = MakeOption(kPlainDevice);
    // The number is judged against the N-up type, so the type has to be set first.
    EXPECT_EQ(o.set_option(2, "Driver_NupNumber", 4, 0), QMT_E_INVALID);  // type unset
    ASSERT_EQ(o.set_option(2, "Driver_NupType", 1, 0), QMT_OK);
    // With type 1 the number is accepted but not kept: 3 gives QMT_OK and nupNumber() stays 0. The
    // same 3 is refused below once the type is 4.
    EXPECT_EQ(o.set_option(2, "Driver_NupNumber", 3, 0), QMT_OK);
    EXPECT_EQ(o.nupNumber(), 0);
    // The type set for driver type 6 governs the numbers that follow, and 4, 8, 16 and 32 are then
    // both taken and kept.
    ASSERT_EQ(o.set_option(6, "Driver_NupType", 4, 0), QMT_OK);
    for (int n : {4, 8, 16, 32}) {
        EXPECT_EQ(o.set_option(6, "Driver_NupNumber", n, 0), QMT_OK);
        EXPECT_EQ(o.nupNumber(), n);
    }
    for (int n : {0, 2, 3, 64}) EXPECT_EQ(o.set_option(6, "Driver_NupNumber", n, 0), QMT_E_INVALID) << n;
    // A refused number leaves the last good one in place, here 32 from the loop above.
    EXPECT_EQ(o.nupNumber(), 32);
}

// The tray asked for, the code returned and what inputTray() gives afterwards. In the rows with an
// error it is -1, as the refused tray leaves the value unset.
struct TrayCase {
    const char* device;
    int value;
    int rc;
    int stored;
};

// The tray kept depends on the device. With index 135 listed, 3 and 11 become 13, and 4 and 12
// become 14. With index 107 listed, 11 and 13 become 16 and there is no tray for 12. With neither,
// 3 and 4 stay as they are. The last device has index 135 but two input trays, so 3 and 11 fail
// with QMT_E_NO_TRAY while 1 still passes.
TEST_F(Tobin2OptionTest, InputTrayRulesOfTheDevice) {
    const char* none4 = "detail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.5 0\ndetail 1.1.6 1\ninput-trays 4\n";
    const char* a4 = "index 135 2\ndetail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.5 0\ndetail 1.1.6 1\ninput-trays 4\n";
    const char* b4 = "index 107 2\ndetail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.5 0\ndetail 1.1.6 1\ninput-trays 4\n";
    const char* a2 = "index 135 2\ndetail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.5 0\ndetail 1.1.6 1\ninput-trays 2\n";
    const TrayCase cases[] = {
        {none4, 11, QMT_E_INVALID, -1}, {none4, 12, QMT_E_NO_TRAY, -1}, {none4, 13, QMT_E_INVALID, -1},
        {none4, 14, QMT_E_INVALID, -1}, {none4, 15, QMT_E_INVALID, -1}, {none4, 16, QMT_E_INVALID, -1},
        {none4, 3, 0, 3}, {none4, 4, 0, 4}, {none4, -1, 0, -1}, {none4, 2, 0, 2}, {none4, 5, QMT_E_INVALID, -1},
        {a4, 11, 0, 13}, {a4, 12, 0, 14}, {a4, 3, 0, 13}, {a4, 4, 0, 14}, {a4, 13, QMT_E_INVALID, -1},
        {b4, 11, 0, 16}, {b4, 13, 0, 16}, {b4, 12, QMT_E_NO_TRAY, -1},
        {a2, 3, QMT_E_NO_TRAY, -1}, {a2, 11, QMT_E_NO_TRAY, -1}, {a2, 1, 0, 1},
    };
    for (const TrayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << "tray " << c.value);
        if (option_) option_->destroy();
        if (device_) device_->destroy();
        option_ = nullptr;
        device_ = nullptr;
        OptionPeer& o = MakeOption(c.device);
        ASSERT_EQ(o.refresh_options(), QMT_OK);
        EXPECT_EQ(o.set_option(2, "Driver_InputTray", c.value, 0), c.rc);
        EXPECT_EQ(o.inputTray(), c.stored);
    }
}

// The tray is passed by pointer and rewritten in place. With a module 3 becomes 13 and 4 becomes
// 14; without one both stay, and 13 is out of range. A refused tray keeps its value, so 11 is
// still 11 afterwards. Note that 11 is refused here although set_option takes it on a device with
// index 135.
TEST_F(Tobin2OptionTest, InputTrayRulesOfTheTrayModule) {
    OptionPeer& o = MakeOption(kPlainDevice);
    struct { int value, module, rc, result; } cases[] = {
        {-1, 0, 0, -1}, {0, 1, 0, 0}, {2, 1, 0, 2}, {16, 0, 0, 16}, {3, 0, 0, 3}, {4, 0, 0, 4}, {3, 1, 0, 13},
        {4, 1, 0, 14}, {13, 1, 0, 13}, {14, 1, 0, 14}, {13, 0, QMT_E_RANGE, 13}, {5, 1, QMT_E_RANGE, 5},
        {11, 1, QMT_E_RANGE, 11},
    };
    for (auto c : cases) {
        int tray = c.value;
        EXPECT_EQ(o.check_input_tray_for_module(&tray, c.module), c.rc) << c.value << "/" << c.module;
        EXPECT_EQ(tray, c.result) << c.value << "/" << c.module;
    }
}

// A device's answers and the model values expected from them, in the order in which the test
// compares them; range is compared with faxNumEntryRange and sip with sipFax.
struct ModelCase {
    const char* answers;
    int paperSizeGroup, paper8K16K, passwordMin, customUserPrompt, faxType;
    uint32_t range;
    bool sip;
    uint32_t flags;
};

TEST_F(Tobin2OptionTest, ModelOptionsFromTheDevicesDetails) {
    // Some answers are recoded and not copied. Detail 1.1.1 maps 2 to 4, 3 to 0, 4 to 2 and 5 to
    // 3, and 9 gives 1 just as 1 does. Detail 1.1.6 swaps 0 and 3 and keeps 1 and 2. Detail 1.1.2
    // gives 1 for an answer of 2 and otherwise 0, and detail 1.1.5 is taken over unchanged. Index
    // 141 turns sipFax on with 2 or 3, not with 1.
    const ModelCase cases[] = {
        {"detail 1.1.1 2\ndetail 1.1.2 2\ndetail 1.1.5 6\ndetail 1.1.6 3\n", 4, 1, 6, 0, 0, 67536, false, 0},
        {"detail 1.1.1 3\ndetail 1.1.2 1\ndetail 1.1.5 0\ndetail 1.1.6 0\n", 0, 0, 0, 3, 0, 67536, false, 0},
        {"detail 1.1.1 4\ndetail 1.1.2 0\ndetail 1.1.5 8\ndetail 1.1.6 2\n", 2, 0, 8, 2, 0, 67536, false, 0},
        {"detail 1.1.1 5\ndetail 1.1.2 2\ndetail 1.1.5 4\ndetail 1.1.6 1\nindex 141 2\n", 3, 1, 4, 1, 0, 67536, true, 0},
        {"detail 1.1.1 9\ndetail 1.1.2 2\ndetail 1.1.5 4\ndetail 1.1.6 1\nindex 141 1\n", 1, 1, 4, 1, 0, 67536, false, 0},
        // Fax unit: type 1 on the device is type 2 here, with the short number range.
        {"index 104 2\ndetail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.5 0\ndetail 1.1.6 1\ndetail 104.1.1 1\n"
         "fax-line-switching 1\nfax-g4 1\n",
         1, 0, 0, 1, 2, 66535, false, 0x4000 | 0x8000 | 0x10000},
        {"index 104 2\ndetail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.5 0\ndetail 1.1.6 1\ndetail 104.1.1 2\n"
         "fax-g4 1\nindex 141 3\n",
         1, 0, 0, 1, 1, 67536, true, 0x8000},
        // FAX type 0 clears line switching even when the device reports it.
        {"index 104 2\ndetail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.5 0\ndetail 1.1.6 1\ndetail 104.1.1 0\n"
         "fax-line-switching 1\n",
         1, 0, 0, 1, 0, 67536, false, 0},
    };
    int row = 0;
    for (const ModelCase& c : cases) {
        // The rows have no names, so a failure shows the row's position, counted from 0.
        SCOPED_TRACE(row++);
        if (option_) option_->destroy();
        if (device_) device_->destroy();
        option_ = nullptr;
        device_ = nullptr;
        OptionPeer& o = MakeOption(c.answers);
        ASSERT_EQ(o.refresh_options(), QMT_OK);
        const auto& m = o.model_values();
        EXPECT_EQ(m.paperSizeGroup, c.paperSizeGroup);
        EXPECT_EQ(m.paper8K16K, c.paper8K16K);
        EXPECT_EQ(m.passwordMin, c.passwordMin);
        EXPECT_EQ(m.customUserPrompt, c.customUserPrompt);
        EXPECT_EQ(m.faxType, c.faxType);
        EXPECT_EQ(m.faxNumEntryRange, c.range);
        EXPECT_EQ(m.sipFax, c.sip);
        EXPECT_EQ(o.flags(), c.flags);
    }
}

TEST_F(Tobin2OptionTest, MissingOrMalformedDeviceAnswersAreRefused) {
    // A detail the device does not answer ends the refresh with the read's code.
    OptionPeer& o = MakeOption("detail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.6 1\n");
    // The model part of the refresh is called directly, which shows that the missing detail 1.1.5
    // is noticed there.
    EXPECT_EQ(o.refresh_model_options(), QMT_E_DEVICE_ANSWER);

    // In turn: letters after a number, a number too large for 32 bits, an index without its value,
    // a detail name that is not a dotted number, a negative count and a word too many.
    const char* malformed[] = {
        "detail 1.1.1 12abc\n", "detail 1.1.1 99999999999\n", "index 104\n", "detail ../x 1\n",
        "input-trays -3\n", "detail 1.1.1 1 extra\n",
    };
    for (const char* answers : malformed) {
        SCOPED_TRACE(answers);
        // The option object stays the same through the loop; the answers behind its address are
        // exchanged. RegisterDevice accepts the malformed text too, so the error has to come from
        // the refresh.
        QmtNet::ForgetDevices();
        ASSERT_EQ(QmtNet::RegisterDevice(kAddress, answers), QMT_OK);
        EXPECT_EQ(o.refresh_options(), QMT_E_DEVICE_ANSWER);
        // A failed refresh leaves the option as it was before a first read, which is why duplex is
        // refused with QMT_E_NO_DEVICE_INFO and not judged by its value.
        EXPECT_FALSE(o.hasDeviceInfo());
        EXPECT_EQ(o.set_option(2, "Driver_DuplexPrint", 2, 0), QMT_E_NO_DEVICE_INFO);
    }
    // Each detail the model values need, missing from a device's answers, ends the refresh.
    for (const char* detail : {"detail 1.1.1 ", "detail 1.1.2 ", "detail 1.1.5 ", "detail 1.1.6 ", "detail 104.1.1 "}) {
        SCOPED_TRACE(detail);
        std::string answers = kFullDevice;
        const size_t at = answers.find(detail);
        ASSERT_NE(at, std::string::npos);
        // Removes the whole line: the count runs from the detail's first character to its line
        // end, plus one for the line end itself, so no empty line is left to confuse the result.
        answers.erase(at, answers.find('\n', at) + 1 - at);
        QmtNet::ForgetDevices();
        ASSERT_EQ(QmtNet::RegisterDevice(kAddress, answers.c_str()), QMT_OK);
        EXPECT_EQ(o.refresh_options(), QMT_E_DEVICE_ANSWER);
    }
    QmtNet::ForgetDevices();
    // A device that is not there is told apart from one that answers badly.
    EXPECT_EQ(o.refresh_options(), QMT_E_DEVICE_UNREACHABLE);
}

TEST_F(Tobin2OptionTest, WriteForThePostScriptDriverLoadsButSavesNothing) {
    ASSERT_EQ(QmtDriverStore::Install("Office", 2, 0x5218), QMT_OK);
    const std::string before = ReadFile(QmtDriverStore::FileOf("Office"));
    OptionPeer& o = MakeOption(kFullDevice);
    ASSERT_EQ(o.refresh_options(), QMT_OK);
    ASSERT_EQ(o.set_option(4, "Driver_Copies", 3, 0), QMT_OK);
    // The pending copies value was accepted for type 4, yet the write for that type is refused.
    EXPECT_EQ(o.write_driver_info("Office", 4), QMT_E_UNSUPPORTED);
    EXPECT_EQ(o.write_driver_info("Nowhere", 4), QMT_E_NOT_INSTALLED);  // the load comes first
    EXPECT_EQ(o.write_driver_info("Office", 7), QMT_E_UNSUPPORTED);
    EXPECT_EQ(o.write_driver_info(nullptr, 6), QMT_E_NULL_ARG);
    // The file is compared byte for byte, so even a rewrite with changed formatting would show.
    EXPECT_EQ(ReadFile(QmtDriverStore::FileOf("Office")), before);
}

TEST_F(Tobin2OptionTest, WriteForTheModelKindStoresTheModelValues) {
    ASSERT_EQ(QmtDriverStore::Install("Office", 2, 0x5218), QMT_OK);
    OptionPeer& o = MakeOption(kFullDevice);
    ASSERT_EQ(o.refresh_options(), QMT_OK);
    ASSERT_EQ(o.set_option(6, "Driver_NupType", 3, 0), QMT_OK);
    // 16 can be set because the N-up type was set to 3 on the line before; with the type unset the
    // number would be refused.
    ASSERT_EQ(o.set_option(6, "Driver_NupNumber", 16, 0), QMT_OK);
    ASSERT_EQ(o.write_driver_info("Office", 6), QMT_OK);

    EXPECT_EQ(Stored("Office", "Model_FAXType"), 2);
    EXPECT_EQ(Stored("Office", "Model_FAXNumEntryRange"), 66535);
    EXPECT_EQ(Stored("Office", "Model_SipFAX"), 1);
    EXPECT_EQ(Stored("Office", "Model_ExtensionPort"), 1);
    EXPECT_EQ(Stored("Office", "Model_PaperSizeGroup"), 4);
    EXPECT_EQ(Stored("Office", "Model_8K16KPaperSize"), 1);
    EXPECT_EQ(Stored("Office", "Model_PasswordMin"), 6);
    EXPECT_EQ(Stored("Office", "Model_CustomUserPrompt"), 0);
    // These three options carry the fax flag bits, one each. On this device all of them are on.
    EXPECT_EQ(Stored("Office", "DDMOption783"), 1);
    EXPECT_EQ(Stored("Office", "DDMOption784"), 1);
    EXPECT_EQ(Stored("Office", "DDMOption785"), 1);
    EXPECT_EQ(Stored("Office", "Driver_NupType"), 3);
    EXPECT_EQ(Stored("Office", "Driver_NupNumber"), 16);
}

// Each driver option takes its own flag bit: a fax unit with G4 only.
TEST_F(Tobin2OptionTest, EachDdmOptionFollowsItsOwnFlagBit) {
    ASSERT_EQ(QmtDriverStore::Install("Office", 2, 0x5218), QMT_OK);
    // The device reports G4 but no line switching, which sets 0x8000 alone. A write that tested
    // the flags for being non-zero would turn on all three options; option 784 must be the only
    // one.
    OptionPeer& o = MakeOption("index 104 2\ndetail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.5 0\ndetail 1.1.6 1\n"
                               "detail 104.1.1 2\nfax-g4 1\n");
    ASSERT_EQ(o.refresh_options(), QMT_OK);
    ASSERT_EQ(o.write_driver_info("Office", 6), QMT_OK);
    EXPECT_EQ(Stored("Office", "DDMOption783"), 0);
    EXPECT_EQ(Stored("Office", "DDMOption784"), 1);
    EXPECT_EQ(Stored("Office", "DDMOption785"), 0);
}

// Without the device's information the fax values are unknown and not written; the rest is.
TEST_F(Tobin2OptionTest, WithoutDeviceInformationTheModelKindWritesNoFaxValues) {
    ASSERT_EQ(QmtDriverStore::Install("Office", 2, 0x5218), QMT_OK);
    OptionPeer& o = MakeOption(kFullDevice);
    // No refresh comes before this write, on purpose.
    ASSERT_EQ(o.write_driver_info("Office", 6), QMT_OK);
    for (const char* key : {"Model_FAXType", "Model_SipFAX", "Model_FAXNumEntryRange", "DDMOption783"})
        EXPECT_TRUE(NotSet("Office", key)) << key;
    // The paper size group has a starting value, 1, that is written without a device read, unlike
    // the fax values.
    EXPECT_EQ(Stored("Office", "Model_PaperSizeGroup"), 1);
}

TEST_F(Tobin2OptionTest, ModelValuesTheDriverRefusesAreNotWritten) {
    // A password minimum beyond what the driver takes: skipped, the rest is written.
    ASSERT_EQ(QmtDriverStore::Install("Office", 2, 0x5218), QMT_OK);
    OptionPeer& o = MakeOption("detail 1.1.1 1\ndetail 1.1.2 1\ndetail 1.1.5 5000\ndetail 1.1.6 1\n");
    ASSERT_EQ(o.refresh_options(), QMT_OK);
    // Skipping one value is not an error: the write still returns QMT_OK, so a caller does not
    // learn from the code that the password minimum was left out.
    ASSERT_EQ(o.write_driver_info("Office", 6), QMT_OK);
    EXPECT_TRUE(NotSet("Office", "Model_PasswordMin"));
    EXPECT_EQ(Stored("Office", "Model_PaperSizeGroup"), 1);
}

TEST_F(Tobin2OptionTest, WriteForTheZrnKindsRunsTheDeviceConfigurationFirst) {
    ASSERT_EQ(QmtDriverStore::Install("Office", 3, 0x5218), QMT_OK);
    OptionPeer& o = MakeOption(kFullDevice);
    ASSERT_EQ(o.refresh_options(), QMT_OK);
    ASSERT_EQ(o.set_option(3, "Driver_DuplexPrint", 2, 0), QMT_OK);
    ASSERT_EQ(o.set_option(3, "Driver_InputTray", 12, 0), QMT_OK);
    ASSERT_EQ(o.write_driver_info("Office", 3), QMT_OK);
    // ADCResult is the trace the device configuration leaves in the driver. The values set by hand
    // must stand beside it after the write, with tray 12 already turned into 14 by set_option.
    EXPECT_EQ(Stored("Office", "ADCResult"), 1);
    EXPECT_EQ(Stored("Office", "Driver_DuplexPrint"), 2);
    EXPECT_EQ(Stored("Office", "Driver_InputTray"), 14);
}

TEST_F(Tobin2OptionTest, WriteFailsWhenTheDeviceOffersNoAccessForTheConfiguration) {
    ASSERT_EQ(QmtDriverStore::Install("Office", 2, 0x5218), QMT_OK);
    const std::string before = ReadFile(QmtDriverStore::FileOf("Office"));
    // The added line takes away the access the device otherwise offers, so the configuration
    // cannot run without settings from the host.
    OptionPeer& o = MakeOption(std::string(kPlainDevice) + "default-access 0\n");
    ASSERT_EQ(o.refresh_options(), QMT_OK);
    EXPECT_EQ(o.write_driver_info("Office", 2), QMT_E_UNSUPPORTED);
    // The failed configuration stops the write before anything is saved.
    EXPECT_EQ(ReadFile(QmtDriverStore::FileOf("Office")), before);

    // With the host's SNMP settings for the device the configuration runs.
    ASSERT_EQ(device_->initialize(kAddress, "site-community"), QMT_OK);
    EXPECT_EQ(o.write_driver_info("Office", 2), QMT_OK);
    EXPECT_EQ(Stored("Office", "ADCResult"), 1);
    // The community is used to reach the device and must not end up in the driver's file.
    EXPECT_EQ(ReadFile(QmtDriverStore::FileOf("Office")).find("site-community"), std::string::npos);
}

TEST_F(Tobin2OptionTest, WithoutDeviceInformationTheConfigurationIsSkipped) {
    ASSERT_EQ(QmtDriverStore::Install("Office", 2, 0x5218), QMT_OK);
    // Left without a refresh: the option then has no device information, and the write leaves out
    // the configuration but still stores the N-up type.
    OptionPeer& o = MakeOption(kPlainDevice);
    ASSERT_EQ(o.set_option(2, "Driver_NupType", 2, 0), QMT_OK);
    ASSERT_EQ(o.write_driver_info("Office", 2), QMT_OK);
    EXPECT_TRUE(NotSet("Office", "ADCResult"));
    EXPECT_EQ(Stored("Office", "Driver_NupType"), 2);
}

TEST_F(Tobin2OptionTest, PostScriptDriverName) {
    OptionPeer& o = MakeOption(kPlainDevice, kCorvalisM150);
    // Languages 20 and 25 have their own endings. Others give a name that ends in a space after
    // PS. Those rows come last, so an ending kept from the language before would be noticed.
    struct { int lang; const char* name; } cases[] = {
        {20, "KW Corvalis-V M150 PS J2"}, {25, "KW Corvalis-V M150 PS H2"},
        {7, "KW Corvalis-V M150 PS "}, {0, "KW Corvalis-V M150 PS "},
    };
    for (auto c : cases) {
        ASSERT_EQ(o.refresh_ps_option_info(c.lang), QMT_OK);
        char name[256];
        // The length goes in as the size of the buffer and is passed by address, so it is set
        // again for each call.
        int length = sizeof name;
        ASSERT_EQ(o.get_ps_driver_name(name, &length), QMT_OK);
        EXPECT_STREQ(name, c.name) << c.lang;
    }
}

}  // namespace

namespace {

// The fallback read community is a setting, not a constant: unset or empty gives the shipped
// value, anything else is what the configuration run uses.
TEST(Tobin2FallbackCommunityTest, ReadFromTheSettingWithTheShippedDefault) {
    // The variable is changed between calls and each answer must follow, so the function has to
    // read the environment on each call and may not keep the first result.
    unsetenv("QMT_FALLBACK_READ_COMMUNITY");
    EXPECT_STREQ(Tobin2::FallbackReadCommunity(), "ravine");
    setenv("QMT_FALLBACK_READ_COMMUNITY", "", 1);
    EXPECT_STREQ(Tobin2::FallbackReadCommunity(), "ravine");
    setenv("QMT_FALLBACK_READ_COMMUNITY", "site-read", 1);
    EXPECT_STREQ(Tobin2::FallbackReadCommunity(), "site-read");
    // The environment belongs to the whole process; tests that run later expect the variable to be
    // unset.
    unsetenv("QMT_FALLBACK_READ_COMMUNITY");
}

}  // namespace

TEST_F(Tobin2OptionTest, ConfigurationWithoutSnmpSettingsUsesTheConfiguredFallbackCommunity) {
    ASSERT_EQ(QmtDriverStore::Install("Office", 3, 0x5218), QMT_OK);
    OptionPeer& o = MakeOption(kFullDevice);
    ASSERT_EQ(o.refresh_options(), QMT_OK);
    // A configured community reaches the device configuration: one it refuses fails the write.
    setenv("QMT_FALLBACK_READ_COMMUNITY", "bad\x01", 1);
    // The setting is read when the write runs, after the option was made and refreshed. The second
    // write on the same object succeeds once the variable is gone, so the failure leaves nothing
    // behind in it.
    EXPECT_EQ(o.write_driver_info("Office", 3), QMT_E_DRIVER_REFUSED);
    unsetenv("QMT_FALLBACK_READ_COMMUNITY");
    EXPECT_EQ(o.write_driver_info("Office", 3), QMT_OK);
    EXPECT_EQ(Stored("Office", "ADCResult"), 1);
}
