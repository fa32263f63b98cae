/*
 * Finds the plug-in's part by adding the public size from the DEVMODE header and the core's size,
 * read from a word inside the core's own part. The sum counts only when the signature stands at
 * its byte 4.
 */
#include "privatedm.h"

#include <cstddef>
#include <cstring>

namespace Kwpf {

BYTE* LocatePrivateDevmode(const DEVMODEW* devmode, DWORD bufferSize, LONG modelKind) {
    // Where the core keeps the size of its own part, and how long that part must be to hold it.
    DWORD sizeOffset = 0;
    DWORD minimumExtra = 0;
    if (modelKind == kCoreKindUnidrv) {
        sizeOffset = 8;
        minimumExtra = 11;
    } else if (modelKind == kCoreKindPostScript) {
        sizeOffset = 114;
        minimumExtra = 117;
    } else {
        return nullptr;
    }
    constexpr DWORD kHeaderEnd = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
    if (!devmode || bufferSize < kHeaderEnd) {
        return nullptr;
    }
    auto* base = reinterpret_cast<BYTE*>(const_cast<DEVMODEW*>(devmode));
    WORD publicSize = 0;
    WORD driverExtra = 0;
    std::memcpy(&publicSize, base + offsetof(DEVMODEW, dmSize), sizeof(publicSize));
    std::memcpy(&driverExtra, base + offsetof(DEVMODEW, dmDriverExtra), sizeof(driverExtra));

    DWORD coreSize = 0;
    // A shorter extra part holds no core size, so coreSize stays 0 and the search looks directly
    // behind the public part.
    if (driverExtra >= minimumExtra) {
        const DWORD at = static_cast<DWORD>(publicSize) + sizeOffset;
        if (at + sizeof(WORD) > bufferSize) {
            return nullptr;
        }
        WORD word = 0;
        std::memcpy(&word, base + at, sizeof(word));
        coreSize = word;
    }
    // Two WORD values cannot overflow this sum. Sizes of 220 and 1000 put the part at 1220, and
    // the buffer then needs 1228 bytes.
    const DWORD candidate = static_cast<DWORD>(publicSize) + coreSize;
    if (candidate + 2 * sizeof(DWORD) > bufferSize) {
        return nullptr;
    }
    DWORD signature = 0;
    std::memcpy(&signature, base + candidate + sizeof(DWORD), sizeof(signature));
    return signature == kPrivateDevmodeSignature ? base + candidate : nullptr;
}

}  // namespace Kwpf
