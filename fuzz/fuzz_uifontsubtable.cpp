// Feeds the Unidrv font substitution table as it is read back from printer data
// ("FontSubTable"), which an administrator's tools or an older driver may have written: the
// table is read without reading past the value, and what was read is saved and read again as
// the same table.
//
// Input: the value's bytes (pairs of zero-terminated UTF-16 strings: a TrueType face and the
// XFM name of a device font; an empty face ends the table).
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/printerdata.h"
#include "description/dxdloader.h"
#include "fonts/fontsubst.h"
#include "fuzzprinter.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"

namespace {

const std::u16string kPrinter = u"KW Fuzz Font Table";

struct Setup {
    HANDLE printer = nullptr;
    IPrintCoreHelperUni* helper = nullptr;
    Kwpf::CDeviceModelMgr manager;
    Kwpf::CDataMgr dataMgr;
    std::unique_ptr<Kwpf::CFontSubstituteUni> fonts;

    Setup() {
        KwFuzz::UseFreshMachine("uifontsubtable");
        if (!KwFuzz::InstallSamplePrinter(kPrinter, printer, {}, u"kwmf4500.gpd") ||
            KwPlat::CreateUniCoreHelper(KwPlat::GetDriverFolder() + u"kwmf4500.gpd", nullptr, &helper) != S_OK) {
            std::abort();
        }
        manager.SetCoreHelperUni(helper);
        manager.SetPrinterHandle(printer);
        manager.SetDeviceDescription(Kwpf::CDXDSingleton::GetInstance()->GetDescription(printer));
        if (manager.Init(Kwpf::kInitModeNormal) != S_OK) std::abort();
        dataMgr.SetDeviceModelMgr(&manager);
        // The font lists are the machine's, the same for every input.
        fonts = std::make_unique<Kwpf::CFontSubstituteUni>(&dataMgr, printer);
        fonts->EnumFonts();
    }

    Kwpf::FontSubstTable Load() {
        fonts->SetTable({});
        fonts->Load();
        Kwpf::FontSubstTable table;
        fonts->GetTable(table);
        return table;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup;
    if (size == 0 || !Kwpf::SetPrinterDataBinary(setup->printer, u"", Kwpf::kFontSubTableValue,
                                                 std::vector<BYTE>(data, data + size))) {
        Kwpf::DeletePrinterDataValue(setup->printer, u"", Kwpf::kFontSubTableValue);
    }
    const Kwpf::FontSubstTable read = setup->Load();
    for (const auto& [face, device] : read) {
        std::u16string answer;
        if (setup->fonts->GetSubstitution(face, answer) != S_OK || answer != device) std::abort();
    }
    setup->fonts->Save();
    if (setup->Load() != read) std::abort();
    return 0;
}
