// Sets the paper of a DEVMODE file as an application does before it prints with it, so that a
// print test can hand the driver an application's DEVMODE: kwapppaper IN OUT FIELD=VALUE...,
// the fields dmPaperSize, dmFormName, dmPaperWidth and dmPaperLength (tenths of a millimetre).
// dmFields marks exactly the paper fields given.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: kwapppaper IN OUT FIELD=VALUE...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(DEVMODEW)) {
        std::fprintf(stderr, "kwapppaper: %s holds no DEVMODE\n", argv[1]);
        return 1;
    }
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmFields &= ~static_cast<DWORD>(DM_PAPERSIZE | DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH);
    for (int i = 3; i < argc; ++i) {
        const std::string field = argv[i];
        const size_t equals = field.find('=');
        const std::string name = field.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : field.substr(equals + 1);
        const short number = static_cast<short>(std::strtol(value.c_str(), nullptr, 10));
        if (name == "dmPaperSize") {
            dm->dmPaperSize = number;
            dm->dmFields |= DM_PAPERSIZE;
        } else if (name == "dmPaperWidth") {
            dm->dmPaperWidth = number;
            dm->dmFields |= DM_PAPERWIDTH;
        } else if (name == "dmPaperLength") {
            dm->dmPaperLength = number;
            dm->dmFields |= DM_PAPERLENGTH;
        } else if (name == "dmFormName" && value.size() < CCHFORMNAME) {
            std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), 0);
            for (size_t c = 0; c < value.size(); ++c) dm->dmFormName[c] = static_cast<unsigned char>(value[c]);
            dm->dmFields |= DM_FORMNAME;
        } else {
            std::fprintf(stderr, "kwapppaper: unknown field %s\n", argv[i]);
            return 2;
        }
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.flush() ? 0 : 1;
}
