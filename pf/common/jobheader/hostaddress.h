// The local host's network address for the job information.
#pragma once
#include <windows.h>

namespace Kwpf {

// The caller's text buffer holds at least this many bytes.
const size_t kHostAddressTextSize = 41;

// Error codes of the address functions.
enum : WORD {
    kHostAddressStartupFailed = 5,    // WSAStartup failed or did not give version 2.2
    kHostAddressNoHostName = 6,       // gethostname failed
    kHostAddressNoHostEntry = 7,      // gethostbyname gave nothing
    kHostAddressNoLibrary = 8,        // the library or an entry point is missing
    kHostAddressNoAddress = 9,        // no usable address
    kHostAddressOnlyLoopback = 10,    // only loopback (IPv6: or only the excluded link-local) addresses
    kHostAddressLookupFailed = 113,   // getaddrinfo failed
};

// Dotted text of the host's IPv4 address. 1 on success; 0 with an empty text and the error code.
int GetHostIPv4Address(char* text, WORD& error);
// The host's IPv6 address as 32 lower-case hexadecimal digits. 1 on success; 0 with an empty text
// and the error code.
int GetHostIPv6Address(char* text, WORD& error);

}  // namespace Kwpf
