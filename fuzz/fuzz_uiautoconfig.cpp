// Feeds device auto-configuration with what a device-communication library answers: every result
// code, boolean, number, text buffer (full, with or without its zero), tray count and tray record
// of a run comes from the input, through a library of the fuzz build installed in the printer's
// driver folder. A run, started by an outside program's exchange (item 12), must end with a
// result code and never read past a buffer the library filled, whatever the answers.
//
// Input: the answers in the order the run asks for them (see fakeadc/fakeadc.cpp): a code byte
// for each call, then the value's bytes where the call has one.
#include <kwplat/control.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzzddm.h"
#include "fuzzprinter.h"
#include "outside/ddmsession.h"

namespace {

HANDLE g_printer = nullptr;
IPrintCoreHelperPS* g_helper = nullptr;
const uint8_t* g_data = nullptr;
size_t g_size = 0;

}  // namespace

// The fake library's source of answers.
extern "C" __attribute__((visibility("default"))) int KwFuzzAdcNext(void* out, int size) {
    if (size <= 0 || g_size == 0) return 0;
    const size_t count = std::min(g_size, static_cast<size_t>(size));
    std::memcpy(out, g_data, count);
    g_data += count;
    g_size -= count;
    return static_cast<int>(count);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("uiautoconfig");
    if (!KwFuzz::InstallPrinterWithDefault(u"KW Fuzz AutoConfig", g_printer, g_helper)) std::abort();
    // The description names the library "kwzadc64.dll" in the driver folder.
    std::error_code ec;
    std::filesystem::copy_file(KWFUZZ_ADC_LIBRARY, KwPlat::MapPath(KwPlat::GetDriverFolder() + u"kwzadc64.dll"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_data = data;
    g_size = size;
    Kwpf::DdmEscapeRequest open{0, Kwpf::kDdmRequestControl, Kwpf::kDdmItemOpen, 0, 0};
    std::unique_ptr<Kwpf::CDdmEscapeSession> session(
        Kwpf::CDdmEscapeSession::Open(g_printer, g_helper, Kwpf::kDdmEscape, &open, sizeof open));
    if (!session) std::abort();
    Kwpf::DdmEscapeRequest load{0, Kwpf::kDdmRequestControl, Kwpf::kDdmItemLoad, 0, 0};
    session->HandleEscape(g_helper, Kwpf::kDdmEscape, &load, sizeof load, true);
    // The address and the community, in their fields.
    constexpr size_t kFields = 512 + 256;
    std::unique_ptr<BYTE[]> block(new BYTE[sizeof(Kwpf::DdmEscapeRequest) + kFields]());
    Kwpf::DdmEscapeRequest head{0, Kwpf::kDdmRequestSet, Kwpf::kDdmItemAutoConfig, 0, kFields};
    std::memcpy(block.get(), &head, sizeof head);
    std::memcpy(block.get() + sizeof head, "127.0.0.1", 9);
    std::memcpy(block.get() + sizeof head + 512, "public", 6);
    session->HandleEscape(g_helper, Kwpf::kDdmEscape, block.get(), static_cast<int>(sizeof head + kFields), true);
    std::memcpy(&head, block.get(), sizeof head);
    if (head.result > 1 || head.result < -34) std::abort();  // a result code the exchange gives
    return 0;
}
