// Feeds whole colour-profile files, of any length, to the check the colour pages make of the
// monitor or input-image profile a setting names: the file is opened and read through the
// driver's file layer, and the page's answer is the header check's answer over the file's first
// bytes (0 for a file the check accepts), whatever follows the header.
//
// Input: byte 0, bit 0: the input-image profile, else the monitor profile; the rest is the
// file's bytes.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "colourtab/profiles.h"
#include "description/dxdloader.h"
#include "fuzzprinter.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Profiles";
// Where a user keeps a profile; short enough for the setting.
const std::u16string kProfile = u"C:\\Users\\User\\profile.icc";

struct Setup {
    HANDLE printer = nullptr;
    IPrintCoreHelperPS* helper = nullptr;
    Kwpf::CDeviceModelMgr manager;
    Kwpf::CDataMgr dataMgr;
    std::string hostPath;

    Setup() {
        KwFuzz::UseFreshMachine("uiiccfile");
        if (!KwFuzz::InstallSamplePrinter(kPrinter, printer, {}, u"kwmf4500.ppd") ||
            KwPlat::CreatePSCoreHelper(KwPlat::GetDriverFolder() + u"kwmf4500.ppd", nullptr, &helper) != S_OK) {
            std::abort();
        }
        manager.SetCoreHelperPS(helper);
        manager.SetPrinterHandle(printer);
        manager.SetDeviceDescription(Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer));
        if (manager.Init(Kwpf::kInitModeNormal) != S_OK) std::abort();
        dataMgr.SetDeviceModelMgr(&manager);
        KwFuzz::MakeFolderOf(kProfile);
        hostPath = KwPlat::MapPath(kProfile);
        for (const char* selection : {"ProfileMonitor", "ProfileInputImage"}) {
            if (FAILED(dataMgr.SetOptionString(selection, "FileName"))) std::abort();
        }
        for (const char* file : {"MonitorICCSetting", "InputImageICCSetting"}) {
            if (FAILED(dataMgr.SetOptionW(file, kProfile))) std::abort();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup;
    if (size < 1) return 0;
    const bool inputImage = (data[0] & 1) != 0;
    KwFuzz::WriteInputFile(setup->hostPath, data + 1, size - 1);
    const int result = inputImage
                           ? Kwpf::CheckSelectedProfile(&setup->dataMgr, "ProfileInputImage", "InputImageICCSetting")
                           : Kwpf::CheckSelectedProfile(&setup->dataMgr, "ProfileMonitor", "MonitorICCSetting");
    // The header check over an exactly sized copy of what the file starts with.
    const size_t headerSize = std::min(size - 1, Kwpf::kIccHeaderBytes);
    std::unique_ptr<BYTE[]> header(new BYTE[headerSize ? headerSize : 1]);
    if (headerSize) std::memcpy(header.get(), data + 1, headerSize);
    const int expected = Kwpf::CheckIccHeader(headerSize ? header.get() : nullptr, headerSize);
    if (result != (expected > 0 ? 0 : expected)) std::abort();
    return 0;
}
