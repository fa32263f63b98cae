// Dialog templates as a resource library hands them over: any bytes are either read whole or
// refused with a reason, never read past their end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../platform/src/dialog/dlgtemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KwPlatInternal::DialogTemplate parsed;
    std::string error;
    bool ok = KwPlatInternal::ParseDialogTemplate(data, size, parsed, error);
    if (ok != error.empty()) {
        std::abort();  // refused without a reason, or accepted with one
    }
    return 0;
}
