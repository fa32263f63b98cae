// Locating the plug-in's private part behind the public DEVMODE and the core's own part, in
// buffers that are exactly as long as the size given, so that any read beyond them is caught.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "settings/privatedm.h"

namespace {

struct Layout {
    LONG kind;
    WORD driverExtra;
    DWORD coreSizeAt;    // offset of the core's size word inside its part (0: none written)
    WORD coreSize;       // value of that word
    DWORD partAt;        // where the private part is put, from the DEVMODE's start
    bool signature;      // whether the part carries the signature
    DWORD bufferSize;    // how many bytes the caller's buffer has
    long expected;       // expected offset of the located part, -1 for none
};

std::vector<BYTE> Build(const Layout& l) {
    std::vector<BYTE> buffer(std::max<DWORD>(l.bufferSize, 1), 0);
    auto put = [&](DWORD at, const void* data, size_t size) {
        if (at + size <= buffer.size()) {
            std::memcpy(buffer.data() + at, data, size);
        }
    };
    const WORD publicSize = sizeof(DEVMODEW);
    put(offsetof(DEVMODEW, dmSize), &publicSize, 2);
    put(offsetof(DEVMODEW, dmDriverExtra), &l.driverExtra, 2);
    if (l.coreSizeAt) {
        put(publicSize + l.coreSizeAt, &l.coreSize, 2);
    }
    if (l.signature) {
        const DWORD signature = Kwpf::kPrivateDevmodeSignature;
        put(l.partAt + 4, &signature, 4);
    }
    buffer.resize(l.bufferSize);
    buffer.shrink_to_fit();
    return buffer;
}

TEST(LocatePrivateDevmodeTest, FindsThePartBehindTheCoresPart) {
    const DWORD pub = sizeof(DEVMODEW);
    const Layout cases[] = {
        // Unidrv: a core part shorter than 11 bytes counts as empty (10 is not enough).
        {0, 10, 0, 0, pub, true, pub + 64, static_cast<long>(pub)},
        {0, 11 + 64, 8, 11, pub + 11, true, pub + 11 + 64, static_cast<long>(pub + 11)},
        {0, 80, 8, 16, pub + 16, true, pub + 96, static_cast<long>(pub + 16)},
        // PostScript: the word at byte 114, needing 117 bytes.
        {1, 116, 0, 0, pub, true, pub + 200, static_cast<long>(pub)},
        {1, 117 + 40, 114, 117, pub + 117, true, pub + 117 + 40, static_cast<long>(pub + 117)},
        // No signature, or another core kind.
        {0, 80, 8, 16, pub + 16, false, pub + 96, -1},
        {2, 80, 8, 16, pub + 16, true, pub + 96, -1},
        // The buffer ends before the size word, or before the signature.
        {1, 200, 114, 117, pub + 117, true, pub + 115, -1},
        {0, 80, 8, 16, pub + 16, true, pub + 16 + 7, -1},
        {0, 80, 8, 16, pub + 16, true, pub + 16 + 8, static_cast<long>(pub + 16)},
        // Too short for the header of the public part itself.
        {0, 0, 0, 0, 0, false, 71, -1},
    };
    for (const Layout& l : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << l.kind << " extra " << l.driverExtra << " buffer "
                                        << l.bufferSize);
        std::vector<BYTE> buffer = Build(l);
        BYTE* found = Kwpf::LocatePrivateDevmode(reinterpret_cast<DEVMODEW*>(buffer.data()), l.bufferSize, l.kind);
        if (l.expected < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            EXPECT_EQ(found, buffer.data() + l.expected);
        }
    }
    EXPECT_EQ(Kwpf::LocatePrivateDevmode(nullptr, 1000, 0), nullptr);
}

}  // namespace
