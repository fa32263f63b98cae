// The resource-library reader: a library's text, and the bitmaps, icons, version blocks and
// dialog templates in it. The first byte picks what the rest is ('L', 'B', 'I', 'V', 'D'); any
// bytes are either accepted or refused, never read past their end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../platform/src/kernel/resourcecheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string refusal;
    bool ok = KwPlatInternal::CheckResourceBytes(static_cast<char>(data[0]), data + 1, size - 1, refusal);
    if (ok && !refusal.empty() && data[0] != 'L') {
        std::abort();  // accepted with a reason to refuse
    }
    return 0;
}
