// Feeds request blocks from an outside program (kind, item, flags, size field and data of any
// length) to an exchange of the numbered settings interface that has loaded the sample
// printer's default DEVMODE: the block of all items, the DEVMODE item and the list items must
// answer with a result code and never read or write outside the block they were given.
//
// Input: byte 0 selects the mode (bit 0) and the core side (bit 1); then records of kind (1
// byte), item (2), flags (4), size field (4), data length (2) and that many data bytes.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>
#include <win/oemui.h>
#include <win/printerdefaults.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "entry/oemui.h"
#include "fuzzddm.h"
#include "fuzzoptions.h"
#include "fuzzprinter.h"
#include "outside/ddmsession.h"

namespace {

HANDLE g_printer = nullptr;
IPrintCoreHelperPS* g_helper = nullptr;

template <typename T>
bool Take(const uint8_t*& data, size_t& size, T& value) {
    if (size < sizeof value) return false;
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    size -= sizeof value;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    KwFuzz::UseFreshMachine("ddm", false);
    if (!KwFuzz::InstallPrinterWithDefault(u"KW Fuzz Ddm", g_printer, g_helper)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t setup = data[0];
    ++data;
    --size;
    const bool postScript = (setup & 2) == 0;
    Kwpf::DdmEscapeRequest open{0, Kwpf::kDdmRequestControl, Kwpf::kDdmItemOpen, setup & 1u, 0};
    std::unique_ptr<Kwpf::CDdmEscapeSession> session(
        Kwpf::CDdmEscapeSession::Open(g_printer, g_helper, Kwpf::kDdmEscape, &open, sizeof open));
    if (!session) std::abort();
    Kwpf::DdmEscapeRequest load{0, Kwpf::kDdmRequestControl, Kwpf::kDdmItemLoad, 0, 0};
    session->HandleEscape(g_helper, Kwpf::kDdmEscape, &load, sizeof load, postScript);
    for (int requests = 0; requests < 16; ++requests) {
        uint8_t kind = 0;
        uint16_t item = 0, length = 0;
        uint32_t flags = 0, declared = 0;
        if (!Take(data, size, kind) || !Take(data, size, item) || !Take(data, size, flags) ||
            !Take(data, size, declared) || !Take(data, size, length)) {
            break;
        }
        length = static_cast<uint16_t>(std::min<size_t>(length, size));
        // Storing writes the printer's stores; the fuzzer asks everything else but the device
        // auto-configuration, whose run (a description-wide layout index each) fuzz_uiautoconfig
        // feeds with a device's answers.
        if (kind == Kwpf::kDdmRequestControl && item == Kwpf::kDdmItemStore) item = Kwpf::kDdmItemLoad;
        if (item == Kwpf::kDdmItemAutoConfig) {
            data += length;
            size -= length;
            continue;
        }
        // Exactly the block's bytes on the heap, so that a read or write past it is caught.
        const size_t total = sizeof(Kwpf::DdmEscapeRequest) + length;
        std::unique_ptr<BYTE[]> block(new BYTE[total]);
        Kwpf::DdmEscapeRequest head{0, kind, item, flags, declared};
        std::memcpy(block.get(), &head, sizeof head);
        std::memcpy(block.get() + sizeof head, data, length);
        data += length;
        size -= length;
        session->HandleEscape(g_helper, Kwpf::kDdmEscape, block.get(), static_cast<int>(total), postScript);
    }
    return 0;
}
