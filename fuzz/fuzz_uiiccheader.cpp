// Feeds the start of colour-profile files to the profile header check: any bytes give one of the
// check's results, and a result that accepts the file is only given for a header that says a
// monitor or scanner RGB profile with an XYZ or Lab connection space.
//
// Input: the first bytes of a file, as many as the fuzzer gives (the check reads 132).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "colourtab/profiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exactly sized copy, so that a read past the end is caught.
    std::unique_ptr<BYTE[]> bytes(new BYTE[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    const int result = Kwpf::CheckIccHeader(size ? bytes.get() : nullptr, size);
    switch (result) {
    case Kwpf::kIccTooShort:
        if (size >= Kwpf::kIccHeaderBytes) std::abort();
        break;
    case Kwpf::kIccAccepted:
    case Kwpf::kIccAcceptedNicc:
        if (std::memcmp(data + 16, "RGB ", 4) != 0) std::abort();
        if (std::memcmp(data + 12, "mntr", 4) != 0 && std::memcmp(data + 12, "scnr", 4) != 0) std::abort();
        break;
    case Kwpf::kIccBadSignature:
    case Kwpf::kIccBadClassOrSpace:
    case Kwpf::kIccBadConnection:
        break;
    default:
        std::abort();  // the header check never gives another result
    }
    return 0;
}
