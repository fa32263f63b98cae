/*
 * Finds the plug-in's private part inside a DEVMODE and works out which version it counts as. The
 * part has no fixed position: it follows the public fields and the core driver's own part, whose
 * length is read from a place that depends on the core. The signature found there decides whether
 * the part is accepted. The model value is the one piece of shared state; the other functions work
 * on their arguments alone.
 */
#include "settings/privatedm.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/preservation.h"

namespace Kwpf {

namespace {
// Read without a lock by every reader; an atomic keeps the plain last-writer-wins rule without
// a data race.
std::atomic<LONG> g_ppdModel{0};
}  // namespace

LONG GetPpdModelValue() { return g_ppdModel.load(std::memory_order_relaxed); }

void SetPpdModelValue(LONG value) {
    g_ppdModel.store(value, std::memory_order_relaxed);
    SetStoresPostScriptCore(value == 1);
}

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
    // memcpy reads these fields without needing the buffer to be aligned.
    WORD publicSize = 0;
    WORD driverExtra = 0;
    std::memcpy(&publicSize, base + offsetof(DEVMODEW, dmSize), sizeof(publicSize));
    std::memcpy(&driverExtra, base + offsetof(DEVMODEW, dmDriverExtra), sizeof(driverExtra));

    DWORD coreSize = 0;
    // With fewer extra bytes than the minimum, coreSize stays 0 and the part is looked for right
    // behind the public fields.
    if (driverExtra >= minimumExtra) {
        // Adding in 32 bits keeps the 16-bit size from wrapping. For Unidrv with a dmSize of 220
        // the size word lies at 228, so the buffer must hold at least 230 bytes.
        const DWORD at = static_cast<DWORD>(publicSize) + sizeOffset;
        if (at + sizeof(WORD) > bufferSize) {
            return nullptr;
        }
        WORD word = 0;
        std::memcpy(&word, base + at, sizeof(word));
        coreSize = word;
    }
    const DWORD candidate = static_cast<DWORD>(publicSize) + coreSize;
    if (candidate + 2 * sizeof(DWORD) > bufferSize) {
        return nullptr;
    }
    DWORD signature = 0;
    std::memcpy(&signature, base + candidate + sizeof(DWORD), sizeof(signature));
    return signature == kPrivateDevmodeSignature ? base + candidate : nullptr;
}

DWORD PackVersionString(const char* text) {
    uint32_t pieces[4] = {0, 0, 0, 0};
    if (text) {
        const char* cursor = text;
        for (uint32_t& piece : pieces) {
            const char* dot = std::strchr(cursor, '.');
            if (!dot) {
                break;  // this piece and the ones after it stay 0
            }
            // The C library's decimal conversion of the text in front of the dot.
            const std::string part(cursor, dot);
            piece = static_cast<uint32_t>(std::strtol(part.c_str(), nullptr, 10));
            cursor = dot + 1;
        }
    }
    uint32_t value = (pieces[0] << 4) | (pieces[1] & 0xF);
    value = (value << 8) | (pieces[2] & 0xFF);
    return (value << 16) | (pieces[3] & 0xFFFF);
}

DWORD ReadPartDword(const BYTE* part, DWORD offset) {
    DWORD value = 0;
    std::memcpy(&value, part + offset, sizeof(value));
    return value;
}

void WritePartDword(BYTE* part, DWORD offset, DWORD value) { std::memcpy(part + offset, &value, sizeof(value)); }

DWORD EffectivePartVersion(const BYTE* part, DWORD available) {
    if (!part || available < kPartHeaderCopyEnd) {
        return kVersionWithoutCopy;
    }
    if (ReadPartDword(part, kPartCopySignatureOffset) != ReadPartDword(part, kPartSignatureOffset)) {
        return kVersionWithoutCopy;
    }
    return ReadPartDword(part, kPartCopyVersionOffset);
}

}  // namespace Kwpf
