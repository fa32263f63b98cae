// The Windows Sockets subset, reached through LoadLibraryA("Ws2_32") and GetProcAddress. Names
// and addresses come from KwPlat::SetHostAddresses when set, else from the host.
#include <windows.h>

#include "win/winsock.h"

#include <kwplat/control.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/module_internal.h"
#include "kernel/platform_internal.h"
#include "net/hostnet.h"

using KwPlatHostNet::Address;

namespace {

// Answers a small set of Windows Sockets calls from one shared State, guarded by its mutex. The
// functions are registered under ws2_32.dll during static initialisation, and those that look up
// names or addresses refuse to work until WSAStartup has raised the startup count. Lookups use the
// scripted name and addresses when they are set and otherwise go to KwPlatHostNet. The KwPlat
// functions at the end change the scripted data and can preset the outcome of the next startup.
struct State {
    std::mutex mutex;
    bool scripted = false;
    std::string hostName;
    std::vector<Address> addresses;
    int startups = 0;
    bool nextResultSet = false;
    int nextResult = 0;
    unsigned short nextVersion = 0;
};

State& GetState() {
    // Created on first use and never deleted, so calls made while the process exits still find a
    // valid mutex.
    static State* s = new State();
    return *s;
}

// Takes the mutex itself, and std::mutex is not recursive, so callers must not already hold it.
bool Started() {
    auto& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.startups > 0;
}

bool LocalName(std::string& name) {
    auto& s = GetState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.scripted) {
            name = s.hostName;
            return true;
        }
    }
    // Reached with the mutex released, so a slow host call does not block other threads.
    return KwPlatHostNet::HostName(name);
}

bool SameName(const std::string& a, const std::string& b) {
    return KwPlatInternal::EqualsNoCase(KwPlatInternal::Utf8ToUtf16(a), KwPlatInternal::Utf8ToUtf16(b));
}

// The addresses of a name: the scripted list for the scripted host name, else the host resolver.
// Fails with a Windows Sockets error code.
int AddressesOf(const std::string& name, std::vector<Address>& out) {
    auto& s = GetState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.scripted) {
            // While scripted data is set, other names fail here and the host resolver is not
            // asked.
            if (!SameName(name, s.hostName)) return WSAHOST_NOT_FOUND;
            out = s.addresses;
            return 0;
        }
    }
    if (!KwPlatHostNet::Resolve(name, out)) return WSAHOST_NOT_FOUND;
    return 0;
}

// Errors are the return value, not the last error. A null pointer or a major version of 0 returns
// before a preset result is used up.
int WSAAPI_WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
    auto& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!lpWSAData) return WSAEFAULT;
    // The highest version up to the one asked for, 2.2 at most; below 1.0 there is none.
    if (LOBYTE(wVersionRequested) == 0) return WSAVERNOTSUPPORTED;
    // The low byte is the major version and the high byte the minor: 1.1 is granted as it is,
    // while 2.3 and 3.0 both become 2.2.
    WORD given = wVersionRequested;
    if (LOBYTE(wVersionRequested) > 2 || (LOBYTE(wVersionRequested) == 2 && HIBYTE(wVersionRequested) > 2)) {
        given = MAKEWORD(2, 2);
    }
    int result = 0;
    // A preset result serves one call only. It replaces both the outcome and the granted version.
    if (s.nextResultSet) {
        s.nextResultSet = false;
        result = s.nextResult;
        given = s.nextVersion;
    }
    std::memset(lpWSAData, 0, sizeof *lpWSAData);
    lpWSAData->wVersion = given;
    lpWSAData->wHighVersion = MAKEWORD(2, 2);
    std::snprintf(lpWSAData->szDescription, sizeof lpWSAData->szDescription, "WinSock 2.0");
    std::snprintf(lpWSAData->szSystemStatus, sizeof lpWSAData->szSystemStatus, "Running");
    // A failed startup still fills the data but is not counted, so it needs no WSACleanup.
    if (result != 0) return result;
    ++s.startups;
    return 0;
}

int WSAAPI_WSACleanup() {
    auto& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Each successful startup allows one cleanup; the count never goes below zero.
    if (s.startups == 0) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    --s.startups;
    return 0;
}

int WSAAPI_gethostname(char* name, int namelen) {
    if (!Started()) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    std::string host;
    // namelen is tested for being positive before the cast, which would turn a negative value into
    // a huge size. The NUL must fit too: a name of 4 characters needs a buffer of 5.
    if (!name || namelen <= 0 || !LocalName(host) || host.size() + 1 > static_cast<size_t>(namelen)) {
        SetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    std::memcpy(name, host.c_str(), host.size() + 1);
    return 0;
}

// The per-thread result of gethostbyname, as Windows keeps it.
struct HostEntry {
    // Its pointers lead into the fields below, so they have to live as long as the entry does.
    HOSTENT entry{};
    std::string name;
    std::vector<std::array<char, 4>> addresses;
    std::vector<char*> addressList;
    // An alias list holding nothing but its terminating null.
    char* aliases[1] = {nullptr};
};

// A null or empty name means the local host. The result belongs to the calling thread's storage:
// the caller must not free it, and a later call on the same thread overwrites it.
HOSTENT* WSAAPI_gethostbyname(const char* name) {
    if (!Started()) {
        SetLastError(WSANOTINITIALISED);
        return nullptr;
    }
    std::string wanted;
    if (!name || !*name) {
        if (!LocalName(wanted)) {
            SetLastError(WSAHOST_NOT_FOUND);
            return nullptr;
        }
    } else {
        wanted = name;
    }
    std::vector<Address> all;
    Address numeric;
    std::string canonical = wanted;
    // Full dotted text is its own answer and needs no lookup. Short forms such as "127.1" are not
    // accepted here and go on as names.
    if (KwPlatHostNet::ParseIPv4(wanted, numeric, false)) {
        all.push_back(numeric);
    } else {
        int error = AddressesOf(wanted, all);
        if (error) {
            SetLastError(static_cast<DWORD>(error));
            return nullptr;
        }
    }
    // Errors returned above leave the thread's previous result intact; from here on it is
    // overwritten.
    thread_local HostEntry t_entry;
    HostEntry& h = t_entry;
    h.name = canonical;
    h.addresses.clear();
    for (const auto& a : all) {
        // HOSTENT describes one address family with one length, so IPv6 addresses are left out.
        if (a.v6) continue;
        h.addresses.push_back({static_cast<char>(a.bytes[0]), static_cast<char>(a.bytes[1]),
                               static_cast<char>(a.bytes[2]), static_cast<char>(a.bytes[3])});
    }
    // The name is known but has no IPv4 address, which is a different error from an unknown name.
    if (h.addresses.empty()) {
        SetLastError(WSANO_DATA);
        return nullptr;
    }
    // Pointers are taken only after all addresses are stored, since a growing vector would move
    // its elements and leave earlier pointers dangling.
    h.addressList.clear();
    for (auto& a : h.addresses) h.addressList.push_back(a.data());
    h.addressList.push_back(nullptr);
    h.entry.h_name = h.name.data();
    h.entry.h_aliases = h.aliases;
    h.entry.h_addrtype = AF_INET;
    h.entry.h_length = 4;
    h.entry.h_addr_list = h.addressList.data();
    return &h.entry;
}

char* WSAAPI_inet_ntoa(IN_ADDR in) {
    thread_local char t_text[16];
    const auto& b = in.S_un.S_un_b;
    std::snprintf(t_text, sizeof t_text, "%u.%u.%u.%u", b.s_b1, b.s_b2, b.s_b3, b.s_b4);
    return t_text;
}

ULONG WSAAPI_inet_addr(const char* cp) {
    Address a;
    // Unlike the other lookups this one takes short forms, so "127.1" gives 127.0.0.1.
    if (!cp || !KwPlatHostNet::ParseIPv4(cp, a, true)) return INADDR_NONE;
    ULONG value;
    // Copying the bytes keeps them in network order whatever the host's byte order.
    std::memcpy(&value, a.bytes, 4);
    return value;
}

// One allocation per result: ai_addr and ai_canonname point into the node itself, so a single
// delete releases everything. The caller sees only info, which must stay first for the cast back
// to AddrNode.
struct AddrNode {
    ADDRINFOA info;
    SOCKADDR_IN6 storage;  // large enough for either family
    std::string canonical;
};

// The caller owns the node and releases it through WSAAPI_freeaddrinfo, not with a delete of the
// ADDRINFOA.
ADDRINFOA* MakeNode(const Address& a, USHORT portNetworkOrder, const ADDRINFOA* hints) {
    auto* node = new AddrNode();
    // The zeros also make ai_next null, which ends the list when no further node is linked.
    std::memset(&node->info, 0, sizeof node->info);
    std::memset(&node->storage, 0, sizeof node->storage);
    if (hints) {
        node->info.ai_socktype = hints->ai_socktype;
        node->info.ai_protocol = hints->ai_protocol;
    }
    if (a.v6) {
        node->info.ai_family = AF_INET6;
        node->info.ai_addrlen = sizeof(SOCKADDR_IN6);
        node->storage.sin6_family = AF_INET6;
        node->storage.sin6_port = portNetworkOrder;
        std::memcpy(node->storage.sin6_addr.u.Byte, a.bytes, 16);
    } else {
        auto* v4 = reinterpret_cast<SOCKADDR_IN*>(&node->storage);
        node->info.ai_family = AF_INET;
        node->info.ai_addrlen = sizeof(SOCKADDR_IN);
        v4->sin_family = AF_INET;
        v4->sin_port = portNetworkOrder;
        std::memcpy(&v4->sin_addr, a.bytes, 4);
    }
    node->info.ai_addr = reinterpret_cast<SOCKADDR*>(&node->storage);
    return &node->info;
}

void WSAAPI_freeaddrinfo(PADDRINFOA pAddrInfo) {
    while (pAddrInfo) {
        // Read before the delete, because the link lives in the node being released.
        PADDRINFOA next = pAddrInfo->ai_next;
        delete reinterpret_cast<AddrNode*>(pAddrInfo);  // info is the first member
        pAddrInfo = next;
    }
}

// Errors are returned directly and not set as the last error. The result pointer is cleared before
// the remaining checks, so a failing call leaves it null.
INT WSAAPI_getaddrinfo(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult) {
    if (!ppResult) return WSAEINVAL;
    *ppResult = nullptr;
    if (!Started()) return WSANOTINITIALISED;
    const int flags = pHints ? pHints->ai_flags : 0;
    const int family = pHints ? pHints->ai_family : AF_UNSPEC;
    if (family != AF_UNSPEC && family != AF_INET && family != AF_INET6) return WSAEAFNOSUPPORT;
    // Flags outside these three are refused instead of being silently ignored.
    if (flags & ~(AI_PASSIVE | AI_CANONNAME | AI_NUMERICHOST)) return ERROR_CALL_NOT_IMPLEMENTED;
    if (!pNodeName && !pServiceName) return WSAHOST_NOT_FOUND;
    USHORT port = 0;
    if (pServiceName && *pServiceName) {
        char* end = nullptr;
        unsigned long value = std::strtoul(pServiceName, &end, 10);
        // A character left after the digits makes *end nonzero, so both "http" and "80x" stop
        // here.
        if (*end || value > 65535) return WSATYPE_NOT_FOUND;  // service names are not looked up
        // Swaps the two bytes for network order: 80 is 0x0050 and becomes 0x5000.
        port = static_cast<USHORT>(((value & 0xFF) << 8) | (value >> 8));
    }
    std::vector<Address> found;
    Address numeric;
    std::string canonical;
    if (!pNodeName) {
        // No node: the wildcard address for a passive socket, else the loopback address.
        Address any4, any6;
        any6.v6 = true;
        if (!(flags & AI_PASSIVE)) {
            any4.bytes[0] = 127;
            any4.bytes[3] = 1;
            any6.bytes[15] = 1;
        }
        // Both families are offered; the family filter below drops the one not wanted.
        found = {any6, any4};
    } else if (KwPlatHostNet::ParseIPv6(pNodeName, numeric) || KwPlatHostNet::ParseIPv4(pNodeName, numeric, false)) {
        found.push_back(numeric);
    } else if (flags & AI_NUMERICHOST) {
        // The text was not a numeric address, and the flag forbids asking the resolver.
        return WSAHOST_NOT_FOUND;
    } else {
        int error = AddressesOf(pNodeName, found);
        if (error) return error;
        canonical = pNodeName;
    }
    // IPv6 results come first, each family in the order given.
    std::vector<Address> ordered;
    // The first pass takes IPv6 and the second IPv4: v4 A, v6 B, v4 C comes out as B, A, C.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& a : found) {
            if (a.v6 != (pass == 0)) continue;
            if ((family == AF_INET && a.v6) || (family == AF_INET6 && !a.v6)) continue;
            ordered.push_back(a);
        }
    }
    // Also covers addresses that exist only in the family not asked for. Past this point head is
    // not null.
    if (ordered.empty()) return WSAHOST_NOT_FOUND;
    ADDRINFOA* head = nullptr;
    // tail is the link to fill next, first head and then each node's ai_next, which keeps the
    // order without a special case for the first node.
    ADDRINFOA** tail = &head;
    for (const auto& a : ordered) {
        *tail = MakeNode(a, port, pHints);
        tail = &(*tail)->ai_next;
    }
    if ((flags & AI_CANONNAME) && pNodeName) {
        // Only the first node carries the name. It is the text the caller passed in, and the
        // string lives in the node until the list is freed.
        auto* node = reinterpret_cast<AddrNode*>(head);
        node->canonical = canonical.empty() ? std::string(pNodeName) : canonical;
        head->ai_canonname = node->canonical.data();
    }
    *ppResult = head;
    return 0;
}

// Either output is skipped when its buffer is null or its size is 0. The node text is written
// before the service text, so it may already be filled when the service buffer turns out too
// small.
INT WSAAPI_getnameinfo(const SOCKADDR* pSockaddr, int SockaddrLength, PCHAR pNodeBuffer, DWORD NodeBufferSize,
                       PCHAR pServiceBuffer, DWORD ServiceBufferSize, INT Flags) {
    if (!Started()) return WSANOTINITIALISED;
    if (!pSockaddr) return WSAEFAULT;
    if (Flags & ~NI_NUMERICHOST) return ERROR_CALL_NOT_IMPLEMENTED;
    Address a;
    USHORT port = 0;
    ULONG scope = 0;
    if (pSockaddr->sa_family == AF_INET) {
        // The length is checked before the cast pointer is read, so a short buffer is not read
        // past its end.
        if (SockaddrLength < static_cast<int>(sizeof(SOCKADDR_IN))) return WSAEFAULT;
        const auto* v4 = reinterpret_cast<const SOCKADDR_IN*>(pSockaddr);
        std::memcpy(a.bytes, &v4->sin_addr, 4);
        port = v4->sin_port;
    } else if (pSockaddr->sa_family == AF_INET6) {
        if (SockaddrLength < static_cast<int>(sizeof(SOCKADDR_IN6))) return WSAEFAULT;
        const auto* v6 = reinterpret_cast<const SOCKADDR_IN6*>(pSockaddr);
        a.v6 = true;
        std::memcpy(a.bytes, v6->sin6_addr.u.Byte, 16);
        port = v6->sin6_port;
        scope = v6->sin6_scope_id;
    } else {
        return WSAEAFNOSUPPORT;
    }
    if (pNodeBuffer && NodeBufferSize) {
        std::string text = KwPlatHostNet::Format(a);
        // Gives text such as "fe80::1%3" for scope 3.
        if (scope) text += '%' + std::to_string(scope);
        if (!(Flags & NI_NUMERICHOST)) {
            // A name for one of the scripted addresses; otherwise the numeric text, as Windows
            // gives when no name is known.
            auto& s = GetState();
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.scripted) {
                for (const auto& known : s.addresses) {
                    // IPv4 uses only the first 4 of the 16 bytes. The scope is not compared, and a
                    // match replaces the whole text, scope suffix included.
                    if (known.v6 == a.v6 && std::memcmp(known.bytes, a.bytes, a.v6 ? 16 : 4) == 0) text = s.hostName;
                }
            }
        }
        if (text.size() + 1 > NodeBufferSize) return WSAEFAULT;
        std::memcpy(pNodeBuffer, text.c_str(), text.size() + 1);
    }
    if (pServiceBuffer && ServiceBufferSize) {
        // Swaps the port back from network order: 0x5000 gives "80".
        std::string text = std::to_string(((port & 0xFF) << 8) | (port >> 8));
        if (text.size() + 1 > ServiceBufferSize) return WSAEFAULT;
        std::memcpy(pServiceBuffer, text.c_str(), text.size() + 1);
    }
    return 0;
}

template <typename F>
FARPROC AsProc(F f) {
    // Only the pointer type changes, so callers must cast the result back to the function's real
    // signature before calling it.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

// The variable exists so that its initialiser runs the registrations at program start.
const bool g_registered = [] {
    using KwPlatInternal::RegisterBuiltinProc;
    RegisterBuiltinProc("ws2_32.dll", "WSAStartup", AsProc(&WSAAPI_WSAStartup));
    RegisterBuiltinProc("ws2_32.dll", "WSACleanup", AsProc(&WSAAPI_WSACleanup));
    RegisterBuiltinProc("ws2_32.dll", "gethostname", AsProc(&WSAAPI_gethostname));
    RegisterBuiltinProc("ws2_32.dll", "gethostbyname", AsProc(&WSAAPI_gethostbyname));
    RegisterBuiltinProc("ws2_32.dll", "inet_ntoa", AsProc(&WSAAPI_inet_ntoa));
    RegisterBuiltinProc("ws2_32.dll", "inet_addr", AsProc(&WSAAPI_inet_addr));
    RegisterBuiltinProc("ws2_32.dll", "getaddrinfo", AsProc(&WSAAPI_getaddrinfo));
    RegisterBuiltinProc("ws2_32.dll", "getnameinfo", AsProc(&WSAAPI_getnameinfo));
    RegisterBuiltinProc("ws2_32.dll", "freeaddrinfo", AsProc(&WSAAPI_freeaddrinfo));
    return true;
}();

}  // namespace

namespace KwPlat {

// Replaces earlier scripted data as a whole. Texts that are not full numeric addresses are left
// out, and parsing is done before the lock is taken. With an empty list the name is still known,
// but lookups find no address for it.
void SetHostAddresses(const std::string& hostName, const std::vector<std::string>& addresses) {
    std::vector<Address> parsed;
    for (const auto& text : addresses) {
        Address a;
        if (KwPlatHostNet::ParseIPv6(text, a) || KwPlatHostNet::ParseIPv4(text, a, false)) parsed.push_back(a);
    }
    auto& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.scripted = true;
    s.hostName = hostName;
    s.addresses = std::move(parsed);
}

// Returns lookups to the host. The startup count and a preset startup result are left as they are.
void ClearHostAddresses() {
    auto& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.scripted = false;
    s.hostName.clear();
    s.addresses.clear();
}

// Holds until the next WSAStartup that gets past its argument checks; a second call before then
// replaces the first.
void SetWinsockStartupResult(int result, unsigned short versionGiven) {
    auto& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.nextResultSet = true;
    s.nextResult = result;
    s.nextVersion = versionGiven;
}

}  // namespace KwPlat
