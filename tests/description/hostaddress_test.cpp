/*
 * Checks which address GetHostIPv4Address and GetHostIPv6Address pick from a given host address
 * list, and which error code they give when none will do. CheckCases sets each list through KwPlat
 * and compares return value, error and text, while Run makes a single call for the start-up
 * failure test. Both pass a prefilled buffer and an error of 0xFFFF, so an output the function
 * left alone shows up as a mismatch.
 */
#include "jobheader/hostaddress.h"
#include "testmachine.h"

#include <kwplat/control.h>
#include <win/winsock.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class HostAddressTest : public KwTest::MachineTest {
protected:
    // The address list lives in KwPlat, not in the fixture, and would otherwise carry over into
    // the next test.
    void TearDown() override { KwPlat::ClearHostAddresses(); }

    // Every start of Windows Sockets was matched by a clean-up: the library is not started.
    static void ExpectWinsockStopped() {
        HMODULE library = LoadLibraryA("Ws2_32");
        ASSERT_NE(library, nullptr);
        auto gethostnameFn = reinterpret_cast<LPFN_GETHOSTNAME>(
            reinterpret_cast<void*>(GetProcAddress(library, "gethostname")));
        ASSERT_NE(gethostnameFn, nullptr);
        char name[260];
        // gethostname fails unless a WSAStartup is still open, so a nonzero result shows that no
        // start was left without its clean-up.
        EXPECT_NE(gethostnameFn(name, sizeof(name)), 0);
        FreeLibrary(library);
    }

    // Runs one of the functions with a buffer that is not empty beforehand.
    static int Run(int (*fn)(char*, WORD&), std::string& text, WORD& error) {
        char buffer[Kwpf::kHostAddressTextSize];
        std::memset(buffer, 'z', sizeof(buffer));
        // The terminator keeps the conversion to std::string inside the buffer even if fn writes
        // nothing; the text is then a run of 'z', not the empty string expected on errors.
        buffer[sizeof(buffer) - 1] = '\0';
        error = 0xFFFF;
        int result = fn(buffer, error);
        text = buffer;
        return result;
    }
};

struct AddressCase {
    std::vector<std::string> addresses;
    std::string expected;  // empty when an error is expected
    WORD error;
};

void CheckCases(int (*fn)(char*, WORD&), const std::vector<AddressCase>& cases) {
    for (const AddressCase& c : cases) {
        std::string list;
        for (const auto& a : c.addresses) {
            list += a + " ";
        }
        SCOPED_TRACE(list);
        KwPlat::SetHostAddresses("kwhost", c.addresses);
        char buffer[Kwpf::kHostAddressTextSize];
        std::memset(buffer, 'z', sizeof(buffer));
        buffer[sizeof(buffer) - 1] = '\0';
        WORD error = 0xFFFF;
        int result = fn(buffer, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(result, c.error == 0 ? 1 : 0);
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST_F(HostAddressTest, IPv4Choice) {
    CheckCases(Kwpf::GetHostIPv4Address, {
        {{"10.1.2.3", "192.168.0.1"}, "10.1.2.3", 0},
        {{"127.0.0.1", "10.1.2.3"}, "10.1.2.3", 0},
        {{"169.254.1.1", "127.0.0.1"}, "169.254.1.1", 0},
        {{"127.0.0.1", "169.254.1.1"}, "169.254.1.1", 0},
        {{"169.254.1.1", "169.254.2.2"}, "169.254.2.2", 0},
        {{"169.254.1.1", "169.254.2.2", "169.254.3.3"}, "169.254.2.2", 0},
        {{"169.254.1.1"}, "169.254.1.1", 0},
        {{"169.254.1.1", "10.0.0.9", "127.0.0.1"}, "10.0.0.9", 0},
        {{"127.0.0.1"}, "", 10},
        {{"2001:db8::1", "10.4.4.4"}, "10.4.4.4", 0},
        {{"2001:db8::1"}, "", 7},
        {{}, "", 7},
    });
    ExpectWinsockStopped();
}

TEST_F(HostAddressTest, IPv6Choice) {
    // The text is 32 hex digits without colons. Unlike IPv4, the first of several link-local
    // addresses is taken, and fe80::1 and fe80::ffff:ffff:fffd are passed over like ::1.
    CheckCases(Kwpf::GetHostIPv6Address, {
        {{"2001:db8::1"}, "20010db8000000000000000000000001", 0},
        {{"::1", "2001:db8::1"}, "20010db8000000000000000000000001", 0},
        {{"10.0.0.1", "2001:db8::abcd"}, "20010db800000000000000000000abcd", 0},
        {{"::1"}, "", 10},
        {{"fe80::1"}, "", 10},
        {{"fe80::ffff:ffff:fffd", "::1"}, "", 10},
        {{"fe80::1", "fe80::ffff:ffff:fffd"}, "", 10},
        {{"fe80::1234"}, "fe800000000000000000000000001234", 0},
        {{"::1", "fe80::1234"}, "fe800000000000000000000000001234", 0},
        {{"fe80::1", "fe80::1234"}, "fe800000000000000000000000001234", 0},
        {{"fe80::1234", "fe80::1"}, "fe800000000000000000000000001234", 0},
        {{"fe80::1234", "fe80::5678", "::1"}, "fe800000000000000000000000001234", 0},
        {{"fe80::1234", "2001:db8::5"}, "20010db8000000000000000000000005", 0},
        {{"10.0.0.1"}, "", 9},
        {{}, "", 113},
    });
    ExpectWinsockStopped();
}

TEST_F(HostAddressTest, FailedOrWrongWinsockStartGivesCode5) {
    KwPlat::SetHostAddresses("kwhost", {"10.1.2.3", "2001:db8::1"});
    for (auto fn : {Kwpf::GetHostIPv4Address, Kwpf::GetHostIPv6Address}) {
        std::string text;
        WORD error = 0;
        KwPlat::SetWinsockStartupResult(10091, 0x0202);  // WSASYSNOTREADY
        EXPECT_EQ(Run(fn, text, error), 0);
        EXPECT_EQ(error, 5);
        EXPECT_EQ(text, "");

        // Here the start itself succeeds but reports version 1.1 instead of 2.2.
        KwPlat::SetWinsockStartupResult(0, 0x0101);
        EXPECT_EQ(Run(fn, text, error), 0);
        EXPECT_EQ(error, 5);
        EXPECT_EQ(text, "");

        ExpectWinsockStopped();  // a start that gave the wrong version is cleaned up too

        // The setting holds for one start only.
        EXPECT_EQ(Run(fn, text, error), 1);
        EXPECT_EQ(error, 0);
        ExpectWinsockStopped();
    }
}

}  // namespace
