// Stores a default private DEVMODE part for a printer of the stand-in machine, as an administrator's
// tool or an older driver might have left it: kwstoredefault ROOT PRINTER SIZE. The part is SIZE
// bytes long and claims that size, with the plug-in's signature and version; its data is zero.
// The printer must already be installed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kwplat/control.h"
#include "settings/privatedm.h"

namespace {

std::u16string Wide(const char* text) {
    std::u16string wide;
    for (const char* c = text; *c; ++c) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return wide;
}

// The header the plug-in writes: size, signature "KWPF", the version it writes now, the three
// again.
void PutHeader(std::vector<BYTE>& part) {
    const DWORD header[] = {static_cast<DWORD>(part.size()), Kwpf::kPrivateDevmodeSignature,
                            Kwpf::PrivateDevmodeVersion};
    std::memcpy(part.data(), header, sizeof header);
    std::memcpy(part.data() + sizeof header, header, sizeof header);
}

}  // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const unsigned long size = argc == 4 ? std::strtoul(argv[3], &end, 10) : 0;
    if (argc != 4 || !end || *end || size < 32 || size > 65536) {
        std::fprintf(stderr, "usage: kwstoredefault ROOT PRINTER SIZE (32 to 65536)\n");
        return 2;
    }
    KwPlat::SetMachineRoot(argv[1]);
    std::u16string printer = Wide(argv[2]);
    PRINTER_DEFAULTSW access{};
    access.DesiredAccess = PRINTER_ALL_ACCESS;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.data(), &handle, &access)) {
        std::fprintf(stderr, "kwstoredefault: cannot open the printer %s (%u)\n", argv[2],
                     static_cast<unsigned>(GetLastError()));
        return 1;
    }
    std::vector<BYTE> part(size, 0);
    PutHeader(part);
    const DWORD status = SetPrinterDataExW(handle, u"PrinterDriverData", u"Default OEM DevMode", REG_BINARY,
                                           part.data(), static_cast<DWORD>(part.size()));
    ClosePrinter(handle);
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "kwstoredefault: SetPrinterDataExW failed (%u)\n", static_cast<unsigned>(status));
        return 1;
    }
    return 0;
}
