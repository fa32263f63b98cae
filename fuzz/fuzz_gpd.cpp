// Feeds GPD files (a driver's data file, read when a printer of the Unidrv core opens) to the
// stand-in Unidrv core: the file is read into a core helper, whose default DEVMODE, features,
// options, option values and paper data are then asked for.
//
// Input: the GPD text.
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzzprinter.h"

namespace {

const char16_t kGpdPath[] = u"C:\\fuzz\\model.gpd";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KwFuzz::UseFreshMachine("gpd");
    KwFuzz::MakeFolderOf(kGpdPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KwFuzz::WriteInputFile(KwPlat::MapPath(kGpdPath), data, size);
    IPrintCoreHelperUni* helper = nullptr;
    if (FAILED(KwPlat::CreateUniCoreHelper(kGpdPath, nullptr, &helper)) || !helper) return 0;
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + 0x10000, 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    const bool haveDevmode = KwPlat::InitCoreDevmode(helper, devmode, static_cast<DWORD>(buffer.size()));
    const DWORD devmodeSize = haveDevmode ? devmode->dmSize + devmode->dmDriverExtra : 0;
    PCSTR* features = nullptr;
    DWORD featureCount = 0;
    if (SUCCEEDED(helper->EnumFeatures(&features, &featureCount))) {
        for (DWORD f = 0; f < featureCount && f < 64; ++f) {
            PCSTR* options = nullptr;
            DWORD optionCount = 0;
            if (FAILED(helper->EnumOptions(features[f], &options, &optionCount))) continue;
            if (haveDevmode) {
                PCSTR current = nullptr;
                helper->GetOption(devmode, devmodeSize, features[f], &current);
                if (optionCount > 0) {
                    const PRINT_FEATURE_OPTION pair{features[f], options[optionCount - 1]};
                    DWORD resolved = 0, result = 0;
                    helper->SetOptions(devmode, devmodeSize, TRUE, &pair, 1, &resolved, &result);
                }
            }
            for (DWORD o = 0; o < optionCount && o < 16; ++o) {
                KwPlat::GpdPaperInfo paper;
                KwPlat::GetGpdPaperInfo(helper, options[o], paper);
            }
        }
    }
    helper->Release();
    return 0;
}
