// Feeds saved-setting export files of any content through the editor's import: the reader, the
// model check, the check of the entry against the administrator's locks and the rules (no
// window, so no message), and the commit of the working copy into the stand-in registry. An
// entry must reach the store whole or not at all, and the current settings must end as they
// began.
//
// Input: the whole file.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "constraints/csthandler.h"
#include "description/dxdloader.h"
#include "description/layoutindex.h"
#include "description/resourceaccess.h"
#include "favorites/faveditor.h"
#include "favorites/favimport.h"
#include "favorites/favoritecache.h"
#include "favorites/favoritefile.h"
#include "favorites/favoritestore.h"
#include "fuzzoptions.h"
#include "fuzzprinter.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "model/mgradapters.h"

namespace {

constexpr char16_t kPrinterName[] = u"KW Fuzz Favorite Import";

struct Setup {
    HANDLE printer = nullptr;
    IPrintCoreHelperPS* helper = nullptr;
    Kwpf::CDeviceModelMgr manager;
    Kwpf::CDataMgr dataMgr;
    Kwpf::CMgrCurrentOptionSource options{&manager};
    Kwpf::CLayoutHandler layout;
    Kwpf::CCstHandler* cst = nullptr;
    Kwpf::CResourceHandler* resources = nullptr;
    std::u16string path;

    Setup() {
        KwFuzz::UseFreshMachine("favoriteimport");
        if (!KwFuzz::InstallSamplePrinter(kPrinterName, printer, {}, u"kwmf4500.ppd") ||
            KwPlat::CreatePSCoreHelper(KwPlat::GetDriverFolder() + u"kwmf4500.ppd", nullptr, &helper) != S_OK) {
            std::abort();
        }
        manager.SetCoreHelperPS(helper);
        manager.SetPrinterHandle(printer);
        manager.SetDeviceDescription(Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer));
        if (manager.Init(Kwpf::kInitModeNormal) != S_OK) std::abort();
        Kwpf::CDeviceDescription_PlugIn* description = manager.GetDeviceDescription();
        cst = Kwpf::CCstHandler::Create(description, &manager);
        if (!cst || !layout.Init(description, &options)) std::abort();
        resources = new Kwpf::CResourceHandler(KwPlat::GetDriverFolder());
        dataMgr.SetDeviceModelMgr(&manager);
        dataMgr.SetLayoutHandler(&layout);
        dataMgr.SetCstHandler(cst);
        dataMgr.SetResourceHandler(resources);
        path = KwPlat::GetDriverFolder() + u"input.qsv";
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KwFuzz::PlainSchedule(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup;
    KwFuzz::WriteInputFile(KwPlat::MapPath(setup->path), data, size);
    Kwpf::CFavoriteINIFileInfo file(setup->path, &setup->dataMgr);
    auto* entry = new Kwpf::FavoriteCacheEntry;
    if (!file.IsFileForThisModel() || !file.Read(*entry)) {
        delete entry;
        return 0;
    }
    std::string before;
    setup->dataMgr.GetOptionString("ColorBalance", before);
    Kwpf::LeaveOutForeignWatermarkBitmap(&setup->dataMgr, nullptr, *entry);
    Kwpf::CheckImportedFavorite(&setup->dataMgr, nullptr, *entry);
    std::string after;
    setup->dataMgr.GetOptionString("ColorBalance", after);
    if (before != after) std::abort();
    const std::u16string name = entry->displayName;
    {
        Kwpf::CFavoriteDataCache cache(&setup->dataMgr);
        cache.LoadEntries();
        cache.AddEntry(entry);
        Kwpf::CommitFavoriteEdits(&setup->dataMgr, cache);
    }
    // Every input starts from a store without it.
    Kwpf::CUICmd_Favorite store(&setup->dataMgr);
    if (!store.IsDefaultName(name)) store.Delete(name);
    return 0;
}
