/*
 * Sets up the two things a document-event test starts from: an installed printer and the DEVMODE
 * to print with. The installer first makes the sample printer under the name plus " Base", then
 * defines the wanted printer over the same driver folder with the test's own settings file added.
 * The DEVMODE builder lays the public, core and plug-in parts behind each other in one buffer,
 * with the plug-in stating the size of its own part. Both report failure by their result, false or
 * an empty vector.
 */
#include "doceventprinter.h"

#include <kwplat/control.h>
#include <kwplat/corehelper.h>
#include <win/oemui.h>

#include <filesystem>
#include <fstream>

#include "coreprinters.h"
#include "entry/oemui.h"
#include "sampleprinter.h"
#include "testmachine.h"

namespace KwTest {

namespace {
// Cuts each UTF-16 unit to one byte, so it holds for ASCII file names.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
}  // namespace

bool InstallDocEventPrinter(const std::u16string& name, const std::u16string& overlayName, const std::string& overlay,
                            const std::u16string& variantCfg, bool pcl,
                            const std::vector<std::u16string>& extraFiles) {
    if (!(pcl ? InstallSamplePCLPrinter(name + u" Base") : InstallSamplePSPrinter(name + u" Base"))) return false;
    const std::string folder = KwPlat::MapPath(KwPlat::GetDriverFolder());
    std::ofstream(folder + "/" + Narrow(overlayName), std::ios::binary) << overlay;
    KwPlat::PrinterDefinition printer;
    printer.name = name;
    printer.driverName = pcl ? u"KW-MF4500 PCL" : u"KW-MF4500 PS";
    printer.dataFile = pcl ? SampleGPDPath() : SamplePPDPath();
    if (!variantCfg.empty()) {
        std::error_code ec;
        std::filesystem::copy_file(ModelPath("variants/" + Narrow(variantCfg)),
                                   folder + "/" + Narrow(variantCfg),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return false;
        // The printer's pre-configuration is its first ".cfg" file.
        printer.dependentFiles.push_back(KwPlat::GetDriverFolder() + variantCfg);
    }
    for (const std::u16string& file : SampleDependentFiles(kCoreSampleModel)) {
        if (file.find(u"kwmf4500_charcheck") != std::u16string::npos) continue;
        // With a variant given, the sample's own ".cfg" files are left out. The variant is already
        // in the list and stays the one settings file of that kind.
        if (!variantCfg.empty() && file.size() > 4 && file.substr(file.size() - 4) == u".cfg") continue;
        printer.dependentFiles.push_back(file);
    }
    printer.dependentFiles.push_back(KwPlat::GetDriverFolder() + overlayName);
    printer.dependentFiles.insert(printer.dependentFiles.end(), extraFiles.begin(), extraFiles.end());
    return KwPlat::AddPrinter(printer);
}

std::vector<BYTE> MakeCoreDevmode(Kwpf::IOemUI* ui, IPrintCoreHelper* helper, HANDLE printer,
                                  const std::u16string& name, bool pcl) {
    OEMDMPARAM request{};
    request.cbSize = sizeof request;
    request.hPrinter = printer;
    // First call of two: with no output buffer it yields the private size in cbBufSize, which the
    // allocation below needs.
    if (ui->DevMode(OEMDM_SIZE, &request) != S_OK) return {};
    const DWORD privateSize = request.cbBufSize;
    const WORD coreExtra = pcl ? KwPlat::kUniCoreDevmodeExtra : KwPlat::kPSCoreDevmodeExtra;
    const DWORD coreEnd = sizeof(DEVMODEW) + coreExtra;
    std::vector<BYTE> devmode(coreEnd + privateSize, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    if (!KwPlat::InitCoreDevmode(helper, dm, coreEnd, name)) return {};
    request.pOEMDMOut = devmode.data() + coreEnd;
    request.cbBufSize = privateSize;
    request.pPublicDMIn = dm;
    if (ui->DevMode(OEMDM_DEFAULT, &request) != S_OK) return {};
    // The extra size counts the core's and the plug-in's parts, and not the public DEVMODEW.
    dm->dmDriverExtra = static_cast<WORD>(coreExtra + privateSize);
    return devmode;
}

}  // namespace KwTest
