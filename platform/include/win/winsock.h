// The Windows Sockets subset reached through LoadLibraryA("Ws2_32") and GetProcAddress.
// Structures have the Windows x64 layouts; the tags differ from the POSIX ones on purpose.
#pragma once
#include "win/types.h"

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

// The two counts and the vendor pointer stand before the text arrays, as in the x64 Windows
// layout; the 32-bit layout puts them last, so this order must not be changed to match it.
typedef struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;

typedef struct kw_in_addr {
    union {
        struct {
            UCHAR s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        ULONG S_addr;
    } S_un;
} IN_ADDR, *PIN_ADDR;

typedef struct kw_in6_addr {
    union {
        UCHAR Byte[16];
        USHORT Word[8];
    } u;
} IN6_ADDR, *PIN6_ADDR;

typedef USHORT ADDRESS_FAMILY;

// The general form, 2 + 14 = 16 bytes. Code reads sa_family first and then casts to the form for
// that family.
typedef struct kw_sockaddr {
    ADDRESS_FAMILY sa_family;
    CHAR sa_data[14];
} SOCKADDR, *PSOCKADDR;

// sin_port is in network byte order. sin_zero pads 2 + 2 + 4 bytes up to the 16 of SOCKADDR.
typedef struct kw_sockaddr_in {
    ADDRESS_FAMILY sin_family;
    USHORT sin_port;
    IN_ADDR sin_addr;
    CHAR sin_zero[8];
} SOCKADDR_IN, *PSOCKADDR_IN;

// 2 + 2 + 4 + 16 + 4 = 28 bytes, more than a SOCKADDR holds, so a buffer for either family must be
// sized by this one.
typedef struct kw_sockaddr_in6 {
    ADDRESS_FAMILY sin6_family;
    USHORT sin6_port;
    ULONG sin6_flowinfo;
    IN6_ADDR sin6_addr;
    ULONG sin6_scope_id;
} SOCKADDR_IN6, *PSOCKADDR_IN6;

// h_aliases and h_addr_list each end with a null pointer. An entry of h_addr_list is h_length raw
// address bytes, not text.
typedef struct kw_hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
} HOSTENT, *PHOSTENT, *LPHOSTENT;

// ai_addrlen is a size_t and ai_canonname comes before ai_addr. The Linux addrinfo differs in
// both, so a result of the system's getaddrinfo has to be copied field by field, never cast.
typedef struct kw_addrinfo {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    size_t ai_addrlen;
    char* ai_canonname;
    SOCKADDR* ai_addr;
    struct kw_addrinfo* ai_next;
} ADDRINFOA, *PADDRINFOA;

// Windows values (AF_INET6 is 23 there): never include this header and <netdb.h> in one file.
#define AF_UNSPEC 0
#define AF_INET 2
#define AF_INET6 23
#define AI_PASSIVE 0x00000001
#define AI_CANONNAME 0x00000002
#define AI_NUMERICHOST 0x00000004
#define NI_NUMERICHOST 0x02
#define NI_MAXHOST 1025
#define INADDR_NONE 0xffffffff
#define SOCKET_ERROR (-1)

// Windows Sockets error codes (the value GetLastError gives after a failed call).
#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSAEAFNOSUPPORT 10047L
#define WSASYSNOTREADY 10091L
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L
#define WSATYPE_NOT_FOUND 10109L
#define WSAHOST_NOT_FOUND 11001L
#define WSANO_DATA 11004L

// Entry points as GetProcAddress hands them out.
typedef int (*LPFN_WSASTARTUP)(WORD wVersionRequested, LPWSADATA lpWSAData);
typedef int (*LPFN_WSACLEANUP)();
typedef int (*LPFN_GETHOSTNAME)(char* name, int namelen);
typedef HOSTENT* (*LPFN_GETHOSTBYNAME)(const char* name);
typedef char* (*LPFN_INET_NTOA)(IN_ADDR in);
typedef ULONG (*LPFN_INET_ADDR)(const char* cp);
typedef INT (*LPFN_GETADDRINFO)(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints,
                                PADDRINFOA* ppResult);
typedef INT (*LPFN_GETNAMEINFO)(const SOCKADDR* pSockaddr, int SockaddrLength, PCHAR pNodeBuffer,
                                DWORD NodeBufferSize, PCHAR pServiceBuffer, DWORD ServiceBufferSize, INT Flags);
typedef void (*LPFN_FREEADDRINFO)(PADDRINFOA pAddrInfo);
