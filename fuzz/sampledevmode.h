// The sample PostScript printer's default DEVMODE as the driver core makes it with the
// configuration plug-in (public part, the core's part, the plug-in's private part).
#pragma once
#include <kwplat/corehelper.h>
#include <windows.h>
#include <win/oemui.h>

#include <string>
#include <vector>

#include "entry/oemui.h"

namespace KwFuzz {

// Empty when the plug-in or the core cannot make it.
inline std::vector<BYTE> MakeSampleDevmode(HANDLE printer, IPrintCoreHelperPS* helper, const std::u16string& name) {
    std::vector<BYTE> devmode;
    Kwpf::IOemUI* ui = new Kwpf::IOemUI();
    OEMDMPARAM request{};
    request.cbSize = sizeof request;
    request.hPrinter = printer;
    if (ui->PublishDriverInterface(helper) == S_OK && ui->DevMode(OEMDM_SIZE, &request) == S_OK) {
        const DWORD privateSize = request.cbBufSize;
        const DWORD coreEnd = sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra;
        devmode.assign(coreEnd + privateSize, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        request.pOEMDMOut = devmode.data() + coreEnd;
        request.cbBufSize = privateSize;
        request.pPublicDMIn = dm;
        if (KwPlat::InitCoreDevmode(helper, dm, coreEnd, name) && ui->DevMode(OEMDM_DEFAULT, &request) == S_OK) {
            dm->dmDriverExtra = static_cast<WORD>(KwPlat::kPSCoreDevmodeExtra + privateSize);
        } else {
            devmode.clear();
        }
    }
    ui->Release();
    return devmode;
}

}  // namespace KwFuzz
