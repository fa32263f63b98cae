// The Windows Sockets stand-in, reached as the framework reaches it: by GetProcAddress.
#include <kwplat/control.h>
#include <windows.h>
#include <win/winsock.h>

#include <cstring>
#include <string>
#include <vector>

#include "testmachine.h"

namespace {

// Fixture that loads the library, looks up each function by name and gives the machine a fixed
// host name and address list. SetUp holds one successful startup for the whole test, so a test
// that starts up again must pair it with its own cleanup.
class WinsockTest : public KwTest::MachineTest {
protected:
    void SetUp() override {
        module_ = LoadLibraryA("Ws2_32");
        ASSERT_NE(module_, nullptr);
        startup_ = Get<LPFN_WSASTARTUP>("WSAStartup");
        cleanup_ = Get<LPFN_WSACLEANUP>("WSACleanup");
        gethostname_ = Get<LPFN_GETHOSTNAME>("gethostname");
        gethostbyname_ = Get<LPFN_GETHOSTBYNAME>("gethostbyname");
        ntoa_ = Get<LPFN_INET_NTOA>("inet_ntoa");
        addr_ = Get<LPFN_INET_ADDR>("inet_addr");
        getaddrinfo_ = Get<LPFN_GETADDRINFO>("getaddrinfo");
        getnameinfo_ = Get<LPFN_GETNAMEINFO>("getnameinfo");
        freeaddrinfo_ = Get<LPFN_FREEADDRINFO>("freeaddrinfo");
        // IPv4 and IPv6 addresses are mixed on purpose: the tests expect each family on its own,
        // in the order given here.
        KwPlat::SetHostAddresses("KWHOST", {"169.254.1.1", "127.0.0.1", "fe80::1", "fe80::ffff:ffff:fffd", "::1",
                                            "10.0.0.5", "2001:db8::1"});
        WSADATA data;
        ASSERT_EQ(startup_(MAKEWORD(2, 2), &data), 0);
        EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    }
    // Cleanup runs before FreeLibrary because the function pointers belong to the loaded module.
    void TearDown() override {
        EXPECT_EQ(cleanup_(), 0);
        KwPlat::ClearHostAddresses();
        FreeLibrary(module_);
    }
    // A missing export is reported by name but does not stop the test. The cast goes through a
    // plain function pointer type as a neutral step between two unrelated signatures.
    template <typename F>
    F Get(const char* name) {
        FARPROC p = GetProcAddress(module_, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
    }

    HMODULE module_ = nullptr;
    LPFN_WSASTARTUP startup_ = nullptr;
    LPFN_WSACLEANUP cleanup_ = nullptr;
    LPFN_GETHOSTNAME gethostname_ = nullptr;
    LPFN_GETHOSTBYNAME gethostbyname_ = nullptr;
    LPFN_INET_NTOA ntoa_ = nullptr;
    LPFN_INET_ADDR addr_ = nullptr;
    LPFN_GETADDRINFO getaddrinfo_ = nullptr;
    LPFN_GETNAMEINFO getnameinfo_ = nullptr;
    LPFN_FREEADDRINFO freeaddrinfo_ = nullptr;
};

TEST_F(WinsockTest, HostNameAndIPv4AddressesInOrder) {
    char name[260];
    ASSERT_EQ(gethostname_(name, sizeof name), 0);
    EXPECT_STREQ(name, "KWHOST");
    // "KWHOST" needs seven bytes with its null, so three must fail.
    char tiny[3];
    EXPECT_EQ(gethostname_(tiny, sizeof tiny), SOCKET_ERROR);
    HOSTENT* h = gethostbyname_(name);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    std::vector<std::string> texts;
    // The address list ends with a null pointer, and each entry holds four raw bytes in network
    // order.
    for (char** p = h->h_addr_list; *p; ++p) {
        IN_ADDR in;
        std::memcpy(&in, *p, 4);
        // inet_ntoa returns a buffer that later calls reuse, so the text is copied into a string
        // at once.
        texts.push_back(ntoa_(in));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"169.254.1.1", "127.0.0.1", "10.0.0.5"}));
    EXPECT_EQ(gethostbyname_("otherhost"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(WSAHOST_NOT_FOUND));
    // The result is in network byte order, so on a little-endian machine the first octet, 10, is
    // the lowest byte and the last, 5, the highest.
    EXPECT_EQ(addr_("10.0.0.5"), ULONG(10 | (5u << 24)));
    EXPECT_EQ(addr_("bad"), ULONG(INADDR_NONE));
}

// Lists both families with AF_UNSPEC, turns the IPv6 entries back into text and only counts the
// IPv4 ones. Three plus four accounts for the seven addresses set up.
TEST_F(WinsockTest, IPv6AddressesAndNumericText) {
    ADDRINFOA hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_UNSPEC;
    PADDRINFOA result = nullptr;
    ASSERT_EQ(getaddrinfo_("KWHOST", nullptr, &hints, &result), 0);
    std::vector<std::string> v6;
    int v4 = 0;
    for (PADDRINFOA p = result; p; p = p->ai_next) {
        if (p->ai_family == AF_INET) {
            ++v4;
            continue;
        }
        ASSERT_EQ(p->ai_family, AF_INET6);
        ASSERT_EQ(p->ai_addrlen, sizeof(SOCKADDR_IN6));
        char text[NI_MAXHOST];
        ASSERT_EQ(getnameinfo_(p->ai_addr, static_cast<int>(p->ai_addrlen), text, NI_MAXHOST, nullptr, 0, NI_NUMERICHOST), 0);
        v6.push_back(text);
    }
    // The list belongs to the caller and is released whole, through its head, once the texts have
    // been copied out.
    freeaddrinfo_(result);
    EXPECT_EQ(v6, (std::vector<std::string>{"fe80::1", "fe80::ffff:ffff:fffd", "::1", "2001:db8::1"}));
    EXPECT_EQ(v4, 3);

    // The chosen text read back as bytes.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    hints.ai_family = AF_INET6;
    ASSERT_EQ(getaddrinfo_("2001:db8::1", nullptr, &hints, &result), 0);
    ASSERT_NE(result, nullptr);
    const auto* sa = reinterpret_cast<const SOCKADDR_IN6*>(result->ai_addr);
    // The "::" stands for the run of zero bytes between 0d b8 and the final 1.
    const unsigned char expected[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(sa->sin6_addr.u.Byte, expected, 16), 0);
    EXPECT_EQ(result->ai_next, nullptr);
    freeaddrinfo_(result);
    EXPECT_NE(getaddrinfo_("KWHOST", nullptr, &hints, &result), 0);  // not numeric
    EXPECT_NE(getaddrinfo_("10.0.0.5", nullptr, &hints, &result), 0);  // not of the family
}

// A failed startup takes no cleanup, while each successful one here is matched by its own, leaving
// the startup from SetUp for TearDown to undo.
TEST_F(WinsockTest, StartupFailureAndVersion) {
    WSADATA data;
    KwPlat::SetWinsockStartupResult(WSASYSNOTREADY, MAKEWORD(2, 2));
    EXPECT_EQ(startup_(MAKEWORD(2, 2), &data), WSASYSNOTREADY);
    // The call can succeed and still offer less than was asked: 2.2 is requested and 1.1 comes
    // back in wVersion.
    KwPlat::SetWinsockStartupResult(0, MAKEWORD(1, 1));
    ASSERT_EQ(startup_(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(cleanup_(), 0);
    ASSERT_EQ(startup_(MAKEWORD(2, 2), &data), 0);  // one-shot: back to normal
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    EXPECT_EQ(cleanup_(), 0);
}

}  // namespace
