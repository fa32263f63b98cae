// Installs a printer of one of the sample models (models/<model>/) on the stand-in spooler.
#pragma once
#include <string>
#include <vector>

namespace KwTest {

// Copies every file of models/<modelFolder>/ into the driver folder and defines the printer
// with those files (full Windows paths, in name order) as the driver's dependent files. The
// driver is named "<modelFolder> PS" unless a name is given. False when a file cannot be
// copied or the printer cannot be defined.
bool InstallSamplePrinter(const std::u16string& printerName, const std::string& modelFolder,
                          const std::u16string& driverName = std::u16string());

// The full Windows paths of the model's files in the driver folder, as InstallSamplePrinter
// lists them.
std::vector<std::u16string> SampleDependentFiles(const std::string& modelFolder);

// The driver name InstallSamplePrinter gives a model by default.
std::u16string SampleDriverName(const std::string& modelFolder);

}  // namespace KwTest
