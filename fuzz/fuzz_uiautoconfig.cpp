// Feeds device auto-configuration with what a device-communication library answers: every result
// code, boolean, number, text buffer (full, with or without its zero), tray count and tray record
// of a run comes from the input, through a library of the fuzz build installed in the printer's
// driver folder. A run, as an outside program's exchange (item 12) starts it against the address
// and community it gives, must end and never read past a buffer the library filled, whatever the
// answers; a successful run's settings are saved as the exchange saves them.
//
// The exchange's own steps (its settings loaded from the printer, the data manager, layout index
// and constraints it builds for each run) are made once: each input starts from the settings
// read afresh from the same DEVMODE.
//
// Input: the answers in the order the run asks for them (see fakeadc/fakeadc.cpp): a code byte
// for each call, then the value's bytes where the call has one.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "autoconfig/adcinfocontrol.h"
#include "constraints/csthandler.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "fuzzddm.h"
#include "fuzzprinter.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/mgradapters.h"

namespace {

HANDLE g_printer = nullptr;
HANDLE g_admin = nullptr;
IPrintCoreHelperPS* g_helper = nullptr;
const uint8_t* g_data = nullptr;
size_t g_size = 0;

// What the exchange holds for a run, over the printer's stored default DEVMODE.
struct Exchange {
    std::vector<BYTE> stored;   // the DEVMODE as the printer keeps it
    std::vector<BYTE> devmode;  // the run's copy
    Kwpf::CDeviceModelMgr manager;
    Kwpf::CDataMgr dataMgr;
    std::unique_ptr<Kwpf::CResourceHandler> resources;
    std::unique_ptr<Kwpf::CMgrCurrentOptionSource> source;
    Kwpf::CLayoutHandler layout;
    std::unique_ptr<Kwpf::CCstHandler> constraints;

    // The settings of the stored DEVMODE, afresh.
    bool Reload() {
        devmode = stored;
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        manager.SetPublicDevmode(dm);
        manager.SetOemDevmode(devmode.data() + sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra);
        return SUCCEEDED(manager.Init(Kwpf::kInitModeNormal));
    }
};
Exchange* g_exchange = nullptr;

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
    std::u16string name = u"KW Fuzz AutoConfig";
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(name.data(), &g_admin, &all)) std::abort();

    g_exchange = new Exchange;
    Exchange& exchange = *g_exchange;
    DWORD needed = 0;
    GetPrinterW(g_printer, 8, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed < sizeof(PRINTER_INFO_8W) || !GetPrinterW(g_printer, 8, info.data(), needed, &needed)) std::abort();
    const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode;
    if (!stored || stored->dmDriverExtra <= KwPlat::kPSCoreDevmodeExtra) std::abort();
    const auto* bytes = reinterpret_cast<const BYTE*>(stored);
    exchange.stored.assign(bytes, bytes + stored->dmSize + stored->dmDriverExtra);
    Kwpf::CDeviceDescription_PlugIn* description = Kwpf::CDXDSingleton::GetInstance()->GetDescription(g_printer);
    if (!description) std::abort();
    exchange.manager.SetCoreHelperPS(g_helper);
    exchange.manager.SetPrinterHandle(g_printer);
    exchange.manager.SetDeviceDescription(description);
    if (!exchange.Reload()) std::abort();
    exchange.dataMgr.SetDeviceModelMgr(&exchange.manager);
    exchange.dataMgr.SetPrinterHandle(g_printer);
    exchange.resources = std::make_unique<Kwpf::CResourceHandler>(description->GetBaseFolder());
    exchange.dataMgr.SetResourceHandler(exchange.resources.get());
    exchange.source = std::make_unique<Kwpf::CMgrCurrentOptionSource>(&exchange.manager);
    if (exchange.layout.Init(description, exchange.source.get())) exchange.dataMgr.SetLayoutHandler(&exchange.layout);
    exchange.constraints.reset(Kwpf::CCstHandler::Create(description, &exchange.manager));
    exchange.dataMgr.SetCstHandler(exchange.constraints.get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_data = data;
    g_size = size;
    Exchange& exchange = *g_exchange;
    if (!exchange.Reload()) std::abort();
    Kwpf::CADCInfomationControl control(nullptr, &exchange.dataMgr);
    const int32_t run = control.ExecuteWithAddress("127.0.0.1", "public");
    if (run == 0) exchange.dataMgr.SaveSettings(g_admin, 9);
    return 0;
}
