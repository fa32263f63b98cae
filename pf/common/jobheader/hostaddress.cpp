#include "jobheader/hostaddress.h"

#include <win/winsock.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace Kwpf {

namespace {

const WORD kWinsockVersion = 0x0202;
const int kHostNameSize = 260;

// Windows Sockets loaded for one call: the library is released and every successful start is
// matched by a clean-up when the object goes.
class CWinsock {
public:
    CWinsock() : library_(LoadLibraryA("Ws2_32")) {}
    ~CWinsock() {
        if (started_ && cleanup_) {
            cleanup_();
        }
        if (library_) {
            FreeLibrary(library_);
        }
    }
    CWinsock(const CWinsock&) = delete;
    CWinsock& operator=(const CWinsock&) = delete;

    template <typename Fn>
    bool Lookup(const char* name, Fn& fn) {
        // Entry points come back untyped; their real types are those of the Windows Sockets API.
        fn = library_ ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library_, name))) : nullptr;
        return fn != nullptr;
    }
    bool LookupCommon() {
        return Lookup("WSAStartup", startup_) && Lookup("WSACleanup", cleanup_) &&
               Lookup("gethostname", gethostname_);
    }
    // 0, or the error code of a failed start.
    WORD Start() {
        WSADATA data{};
        if (startup_(kWinsockVersion, &data) != 0) {
            return kHostAddressStartupFailed;
        }
        started_ = true;
        return data.wVersion == kWinsockVersion ? 0 : kHostAddressStartupFailed;
    }
    bool HostName(char* name) { return gethostname_(name, kHostNameSize) == 0; }

private:
    HMODULE library_;
    bool started_ = false;
    LPFN_WSASTARTUP startup_ = nullptr;
    LPFN_WSACLEANUP cleanup_ = nullptr;
    LPFN_GETHOSTNAME gethostname_ = nullptr;
};

int Finish(char* text, WORD& error, WORD code, const std::string& address) {
    error = code;
    if (!text) {
        return code == 0 ? 1 : 0;
    }
    if (code != 0) {
        text[0] = '\0';
        return 0;
    }
    size_t count = address.size() < kHostAddressTextSize - 1 ? address.size() : kHostAddressTextSize - 1;
    std::memcpy(text, address.data(), count);
    text[count] = '\0';
    return 1;
}

// Starts Windows Sockets and reads the host's name: the code of the step that failed, or 0.
WORD StartAndGetHostName(CWinsock& winsock, char (&hostName)[kHostNameSize]) {
    if (WORD code = winsock.Start()) {
        return code;
    }
    return winsock.HostName(hostName) ? 0 : kHostAddressNoHostName;
}

bool IsLinkLocal(const IN6_ADDR& address) { return address.u.Byte[0] == 0xFE && address.u.Byte[1] == 0x80; }

// fe80::1 and fe80::ffff:ffff:fffd are never taken as the host's address.
bool IsExcludedLinkLocal(const IN6_ADDR& address) {
    static const BYTE kFirst[16] = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
    static const BYTE kSecond[16] = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD};
    return std::memcmp(address.u.Byte, kFirst, 16) == 0 || std::memcmp(address.u.Byte, kSecond, 16) == 0;
}

}  // namespace

int GetHostIPv4Address(char* text, WORD& error) {
    error = 0;
    CWinsock winsock;
    LPFN_GETHOSTBYNAME gethostbynameFn = nullptr;
    LPFN_INET_NTOA inetNtoaFn = nullptr;
    LPFN_INET_ADDR inetAddrFn = nullptr;
    if (!winsock.LookupCommon() || !winsock.Lookup("gethostbyname", gethostbynameFn) ||
        !winsock.Lookup("inet_ntoa", inetNtoaFn) || !winsock.Lookup("inet_addr", inetAddrFn)) {
        return Finish(text, error, kHostAddressNoLibrary, std::string());
    }
    char hostName[kHostNameSize] = {};
    if (WORD code = StartAndGetHostName(winsock, hostName)) {
        return Finish(text, error, code, std::string());
    }
    HOSTENT* host = gethostbynameFn(hostName);
    if (!host || !host->h_addr_list) {
        return Finish(text, error, kHostAddressNoHostEntry, std::string());
    }
    // A link-local address is taken only when nothing better exists.
    std::string fallback;
    bool haveFallback = false;
    std::string chosen;
    for (char** entry = host->h_addr_list; *entry; ++entry) {
        IN_ADDR address{};
        std::memcpy(&address, *entry, sizeof(address));
        if (!haveFallback && address.S_un.S_un_b.s_b1 == 169 && address.S_un.S_un_b.s_b2 == 254) {
            const char* dotted = inetNtoaFn(address);
            fallback = dotted ? dotted : "";
            haveFallback = true;
            continue;
        }
        const char* dotted = inetNtoaFn(address);
        chosen = dotted ? dotted : "";
        if (!chosen.empty() && chosen != "127.0.0.1") {
            break;
        }
    }
    if (chosen == "127.0.0.1") {
        if (!haveFallback) {
            return Finish(text, error, kHostAddressOnlyLoopback, std::string());
        }
        chosen = fallback;
    } else if (chosen.empty()) {
        if (!haveFallback) {
            return Finish(text, error, kHostAddressNoAddress, std::string());
        }
        chosen = fallback;
    }
    return Finish(text, error, 0, chosen);
}

int GetHostIPv6Address(char* text, WORD& error) {
    error = 0;
    CWinsock winsock;
    LPFN_GETADDRINFO getaddrinfoFn = nullptr;
    LPFN_GETNAMEINFO getnameinfoFn = nullptr;
    LPFN_FREEADDRINFO freeaddrinfoFn = nullptr;
    if (!winsock.LookupCommon() || !winsock.Lookup("getaddrinfo", getaddrinfoFn) ||
        !winsock.Lookup("getnameinfo", getnameinfoFn) || !winsock.Lookup("freeaddrinfo", freeaddrinfoFn)) {
        return Finish(text, error, kHostAddressNoLibrary, std::string());
    }
    char hostName[kHostNameSize] = {};
    if (WORD code = StartAndGetHostName(winsock, hostName)) {
        return Finish(text, error, code, std::string());
    }
    ADDRINFOA hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_UNSPEC;
    ADDRINFOA* results = nullptr;
    if (getaddrinfoFn(hostName, nullptr, &hints, &results) != 0) {
        return Finish(text, error, kHostAddressLookupFailed, std::string());
    }
    auto numericText = [&](const ADDRINFOA* entry) {
        char buffer[NI_MAXHOST] = {};
        if (getnameinfoFn(entry->ai_addr, static_cast<int>(entry->ai_addrlen), buffer, NI_MAXHOST, nullptr, 0,
                          NI_NUMERICHOST) != 0) {
            return std::string();
        }
        return std::string(buffer);
    };
    std::string fallback;
    bool haveFallback = false;
    bool onlyExcluded = false;
    std::string chosen;
    for (const ADDRINFOA* entry = results; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET6 || !entry->ai_addr || entry->ai_addrlen < sizeof(SOCKADDR_IN6)) {
            continue;
        }
        const auto* address = reinterpret_cast<const SOCKADDR_IN6*>(entry->ai_addr);
        if (IsLinkLocal(address->sin6_addr)) {
            if (haveFallback) {
                continue;
            }
            if (IsExcludedLinkLocal(address->sin6_addr)) {
                onlyExcluded = true;
                continue;
            }
            std::string written = numericText(entry);
            if (!written.empty()) {
                fallback = written;
                haveFallback = true;
                onlyExcluded = false;
            }
            continue;
        }
        chosen = numericText(entry);
        if (!chosen.empty() && chosen != "::1") {
            break;
        }
    }
    if (results) {
        freeaddrinfoFn(results);
    }
    if (chosen == "::1") {
        if (!haveFallback) {
            return Finish(text, error, kHostAddressOnlyLoopback, std::string());
        }
        chosen = fallback;
    } else if (chosen.empty()) {
        if (onlyExcluded) {
            return Finish(text, error, kHostAddressOnlyLoopback, std::string());
        }
        if (!haveFallback) {
            return Finish(text, error, kHostAddressNoAddress, std::string());
        }
        chosen = fallback;
    }
    // The chosen text back to its 16 bytes, written as 32 hexadecimal digits.
    ADDRINFOA numericHints{};
    numericHints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    numericHints.ai_family = AF_INET6;
    ADDRINFOA* parsed = nullptr;
    if (getaddrinfoFn(chosen.c_str(), nullptr, &numericHints, &parsed) != 0) {
        return Finish(text, error, kHostAddressLookupFailed, std::string());
    }
    std::string digits;
    if (parsed && parsed->ai_family == AF_INET6 && parsed->ai_addr && parsed->ai_addrlen >= sizeof(SOCKADDR_IN6)) {
        const auto* address = reinterpret_cast<const SOCKADDR_IN6*>(parsed->ai_addr);
        for (BYTE b : address->sin6_addr.u.Byte) {
            char pair[3];
            std::snprintf(pair, sizeof(pair), "%02x", b);
            digits += pair;
        }
    }
    if (parsed) {
        freeaddrinfoFn(parsed);
    }
    if (digits.empty()) {
        return Finish(text, error, kHostAddressLookupFailed, std::string());
    }
    return Finish(text, error, 0, digits);
}

}  // namespace Kwpf
