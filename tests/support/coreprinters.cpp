#include "coreprinters.h"

#include <kwplat/control.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "sampleprinter.h"
#include "testmachine.h"

namespace KwTest {

namespace {

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

bool InstallCorePrinter(const std::u16string& printerName, const std::u16string& driverName,
                        const std::u16string& dataFile, const char* driverFile, const std::string& extraDescription) {
    // The sample installer copies the files and defines the printer; the printer is then defined
    // again with its data file.
    if (!InstallSamplePrinter(printerName, kCoreSampleModel, driverName)) {
        return false;
    }
    KwPlat::PrinterDefinition printer;
    printer.name = printerName;
    printer.driverName = driverName;
    printer.dataFile = dataFile;
    printer.dependentFiles = SampleDependentFiles(kCoreSampleModel);
    if (driverFile) {
        // The driver's own description file, from the model variants.
        const std::string name = driverFile;
        std::error_code ec;
        std::filesystem::copy_file(ModelPath("variants/" + name), KwPlat::MapPath(KwPlat::GetDriverFolder()) + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return false;
        printer.dependentFiles.push_back(KwPlat::GetDriverFolder() + Widen(name));
    }
    if (!extraDescription.empty()) {
        // A file of its own, named by its text: a description once loaded is kept for the
        // process, so another text needs another set of files.
        printer.dependentFiles.push_back(WriteDriverFileNamedByText(u"kwmf4500_ztest_", extraDescription, u".dxdt"));
    }
    return KwPlat::DeletePrinter(printerName) && KwPlat::AddPrinter(printer);
}

}  // namespace

std::u16string SamplePPDPath() { return KwPlat::GetDriverFolder() + u"kwmf4500.ppd"; }
std::u16string SampleGPDPath() { return KwPlat::GetDriverFolder() + u"kwmf4500.gpd"; }

bool InstallSamplePSPrinter(const std::u16string& printerName, const std::string& extraDescription) {
    return InstallCorePrinter(printerName, Widen(kCoreSampleModel) + u" PS", SamplePPDPath(), "kwmf4500_ps.dxdt",
                              extraDescription);
}

bool InstallSamplePCLPrinter(const std::u16string& printerName, const std::string& extraDescription) {
    return InstallCorePrinter(printerName, Widen(kCoreSampleModel) + u" PCL", SampleGPDPath(), "kwmf4500_pcl.dxdt",
                              extraDescription);
}

void SetPublicPaper(DEVMODEW* devmode, DWORD fields, short paper, const std::u16string& form, short width,
                    short length) {
    devmode->dmFields = fields;
    devmode->dmPaperSize = paper;
    devmode->dmPaperWidth = width;
    devmode->dmPaperLength = length;
    std::fill(std::begin(devmode->dmFormName), std::end(devmode->dmFormName), 0);
    std::copy_n(form.begin(), std::min<size_t>(form.size(), CCHFORMNAME - 1), devmode->dmFormName);
}

}  // namespace KwTest
