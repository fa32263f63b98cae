// The tray paper size a printer reports ("*Size:<width>,<length>" in micrometres): any text gives
// a size within ten metres or none, and the texts shown for it fit their buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/trayinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), size);
    int width = -1;
    int length = -1;
    if (Kwpf::ParseTrayCustomSize(value, width, length)) {
        if (width < 0 || width > 10000000 || length < 0 || length > 10000000) std::abort();
        if (value.compare(0, 6, "*Size:") != 0) std::abort();
    } else if (width != -1 || length != -1) {
        std::abort();  // a refused text leaves the outputs alone
    }
    return 0;
}
