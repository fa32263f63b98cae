#include "coreprinters.h"

#include <kwplat/control.h>

#include "sampleprinter.h"

namespace KwTest {

namespace {

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

bool InstallCorePrinter(const std::u16string& printerName, const std::u16string& driverName,
                        const std::u16string& dataFile) {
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
    return KwPlat::DeletePrinter(printerName) && KwPlat::AddPrinter(printer);
}

}  // namespace

std::u16string SamplePPDPath() { return KwPlat::GetDriverFolder() + u"kwmf4500.ppd"; }
std::u16string SampleGPDPath() { return KwPlat::GetDriverFolder() + u"kwmf4500.gpd"; }

bool InstallSamplePSPrinter(const std::u16string& printerName) {
    return InstallCorePrinter(printerName, Widen(kCoreSampleModel) + u" PS", SamplePPDPath());
}

bool InstallSamplePCLPrinter(const std::u16string& printerName) {
    return InstallCorePrinter(printerName, Widen(kCoreSampleModel) + u" PCL", SampleGPDPath());
}

}  // namespace KwTest
