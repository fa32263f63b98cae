// Feeds saved-setting export files of any content to the reader: the header's name, the list
// of sections, each section's lines and the comment's hex lines must be read into an entry (or
// refused) without reading or writing outside what the profile functions returned, and the
// origin check must answer.
//
// Input: the whole file.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "description/dxdloader.h"
#include "favorites/favoritefile.h"
#include "fuzzprinter.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace {

constexpr char16_t kPrinterName[] = u"KW Fuzz Favorites";

struct Setup {
    HANDLE printer = nullptr;
    IPrintCoreHelperPS* helper = nullptr;
    Kwpf::CDeviceModelMgr manager;
    Kwpf::CDataMgr dataMgr;
    std::u16string path;

    Setup() {
        KwFuzz::UseFreshMachine("favoritefile");
        if (!KwFuzz::InstallSamplePrinter(kPrinterName, printer, {}, u"kwmf4500.ppd") ||
            KwPlat::CreatePSCoreHelper(KwPlat::GetDriverFolder() + u"kwmf4500.ppd", nullptr, &helper) != S_OK) {
            std::abort();
        }
        manager.SetCoreHelperPS(helper);
        manager.SetPrinterHandle(printer);
        manager.SetDeviceDescription(Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer));
        if (manager.Init(Kwpf::kInitModeNormal) != S_OK) std::abort();
        dataMgr.SetDeviceModelMgr(&manager);
        path = KwPlat::GetDriverFolder() + u"input.qsv";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup;
    KwFuzz::WriteInputFile(KwPlat::MapPath(setup->path), data, size);
    Kwpf::CFavoriteINIFileInfo file(setup->path, &setup->dataMgr);
    Kwpf::FavoriteCacheEntry entry;
    file.Read(entry);
    file.IsFileForThisModel();
    return 0;
}
