// POSIX side of the Windows Sockets stand-in (see hostnet.h).
#include "net/hostnet.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace KwPlatHostNet {

// Wraps the host's name lookup and address conversion calls, turning their results into Address
// values whose bytes stay in network order. Failure is reported as false, or as an empty string
// from Format. Resolve appends to its output, while the two parsers replace theirs and leave it
// untouched on failure.
bool HostName(std::string& name) {
    char buffer[256] = {};
    // One byte is held back so that the buffer stays terminated even when the name is cut.
    if (gethostname(buffer, sizeof buffer - 1) != 0) return false;
    name = buffer;
    return true;
}

bool Resolve(const std::string& name, std::vector<Address>& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0) return false;
    for (addrinfo* p = result; p; p = p->ai_next) {
        Address a;
        if (p->ai_family == AF_INET) {
            std::memcpy(a.bytes, &reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr, 4);
        } else if (p->ai_family == AF_INET6) {
            a.v6 = true;
            std::memcpy(a.bytes, &reinterpret_cast<sockaddr_in6*>(p->ai_addr)->sin6_addr, 16);
        } else {
            continue;
        }
        out.push_back(a);
    }
    freeaddrinfo(result);
    return true;
}

bool ParseIPv4(const std::string& text, Address& out, bool ipv4ShortForms) {
    in_addr a{};
    if (ipv4ShortForms ? inet_aton(text.c_str(), &a) == 0 : inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    out = Address{};
    std::memcpy(out.bytes, &a, 4);
    return true;
}

bool ParseIPv6(const std::string& text, Address& out) {
    in6_addr a{};
    if (inet_pton(AF_INET6, text.c_str(), &a) != 1) return false;
    out = Address{};
    out.v6 = true;
    std::memcpy(out.bytes, &a, 16);
    return true;
}

std::string Format(const Address& address) {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(address.v6 ? AF_INET6 : AF_INET, address.bytes, buffer, sizeof buffer)) return {};
    return buffer;
}

}  // namespace KwPlatHostNet
