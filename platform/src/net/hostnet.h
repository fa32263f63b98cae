// The host's own name and address services, behind a plain interface, so that the Windows
// Sockets stand-in never sees the POSIX socket headers (their names clash with the Windows ones).
#pragma once
#include <string>
#include <vector>

namespace KwPlatHostNet {

struct Address {
    bool v6 = false;
    unsigned char bytes[16] = {};
};

bool HostName(std::string& name);
// Addresses of a name through the host resolver, IPv4 and IPv6 in the resolver's order.
bool Resolve(const std::string& name, std::vector<Address>& out);
// Numeric text to an address: IPv6 text, or IPv4 dotted text (also the short forms inet_aton
// takes when `ipv4ShortForms`).
bool ParseIPv4(const std::string& text, Address& out, bool ipv4ShortForms);
bool ParseIPv6(const std::string& text, Address& out);
// The numeric text of an address (IPv6 in the compressed form "2001:db8::1").
std::string Format(const Address& address);

}  // namespace KwPlatHostNet
