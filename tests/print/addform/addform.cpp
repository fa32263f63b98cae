// Adds a user form to the stand-in machine's forms database, as a user does in the print server
// properties, so that a print test can choose it: kwaddform ROOT PRINTER NAME WIDTH LENGTH, the
// sizes in micrometres, the whole sheet printable. The printer must already be installed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kwplat/control.h"

namespace {

std::u16string Wide(const char* text) {
    std::u16string wide;
    for (const char* c = text; *c; ++c) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return wide;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: kwaddform ROOT PRINTER NAME WIDTH LENGTH\n");
        return 2;
    }
    KwPlat::SetMachineRoot(argv[1]);
    std::u16string printer = Wide(argv[2]);
    std::u16string name = Wide(argv[3]);
    const long width = std::strtol(argv[4], nullptr, 10);
    const long length = std::strtol(argv[5], nullptr, 10);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.data(), &handle, nullptr)) {
        std::fprintf(stderr, "kwaddform: cannot open the printer %s (%u)\n", argv[2],
                     static_cast<unsigned>(GetLastError()));
        return 1;
    }
    FORM_INFO_1W form{};
    form.Flags = FORM_USER;
    form.pName = name.data();
    form.Size.cx = width;
    form.Size.cy = length;
    form.ImageableArea.right = width;
    form.ImageableArea.bottom = length;
    const BOOL added = AddFormW(handle, 1, reinterpret_cast<LPBYTE>(&form));
    const DWORD error = GetLastError();
    ClosePrinter(handle);
    if (!added) {
        std::fprintf(stderr, "kwaddform: AddFormW failed (%u)\n", static_cast<unsigned>(error));
        return 1;
    }
    return 0;
}
