// The sample PostScript printer with its driver's default DEVMODE stored as the printer's
// global default, as at installation: what an outside program's exchange loads.
#pragma once
#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <windows.h>
#include <win/oemui.h>
#include <win/printerdefaults.h>

#include <string>
#include <vector>

#include "entry/oemui.h"
#include "fuzzprinter.h"

namespace KwFuzz {

// Builds the printer's default DEVMODE in one buffer, the core's share first and the plug-in's
// private part behind it, and stores it with SetPrinterW. A failure at any step returns false, yet
// `printer` and `helper` keep whatever was already opened, for the caller to deal with.
inline bool InstallPrinterWithDefault(const std::u16string& printerName, HANDLE& printer, IPrintCoreHelperPS*& helper) {
    if (!InstallSamplePrinter(printerName, printer, {}, u"kwmf4500.ppd") ||
        KwPlat::CreatePSCoreHelper(KwPlat::GetDriverFolder() + u"kwmf4500.ppd", nullptr, &helper) != S_OK) {
        return false;
    }
    Kwpf::IOemUI* ui = new Kwpf::IOemUI();
    bool stored = false;
    if (ui->PublishDriverInterface(helper) == S_OK) {
        OEMDMPARAM request{};
        request.cbSize = sizeof request;
        request.hPrinter = printer;
        // The size request comes first because the buffer is allocated from the cbBufSize it
        // leaves.
        if (ui->DevMode(OEMDM_SIZE, &request) == S_OK) {
            const DWORD privateSize = request.cbBufSize;
            const DWORD coreEnd = sizeof(DEVMODEW) + KwPlat::kPSCoreDevmodeExtra;
            std::vector<BYTE> devmode(coreEnd + privateSize, 0);
            auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
            // The core fills its part before the plug-in's defaults are requested, since that
            // request reads `dm` as pPublicDMIn.
            if (KwPlat::InitCoreDevmode(helper, dm, coreEnd, printerName)) {
                request.pOEMDMOut = devmode.data() + coreEnd;
                request.cbBufSize = privateSize;
                request.pPublicDMIn = dm;
                if (ui->DevMode(OEMDM_DEFAULT, &request) == S_OK) {
                    // dmDriverExtra counts all bytes after DEVMODEW, so it covers both parts; the
                    // sum must fit a WORD (65,535).
                    dm->dmDriverExtra = static_cast<WORD>(KwPlat::kPSCoreDevmodeExtra + privateSize);
                    std::u16string name = printerName;
                    // Level 8 changes the default for all users and needs administer access, hence
                    // a second handle.
                    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
                    HANDLE admin = nullptr;
                    if (OpenPrinterW(name.data(), &admin, &all)) {
                        PRINTER_INFO_8W record{dm};
                        stored = SetPrinterW(admin, 8, reinterpret_cast<BYTE*>(&record), 0) != FALSE;
                        ClosePrinter(admin);
                    }
                }
            }
        }
    }
    ui->Release();
    return stored;
}

}  // namespace KwFuzz
