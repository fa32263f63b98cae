/*
 * Turns a model folder into an installed printer by copying its files into the driver folder and
 * adding a printer definition that names them. One folder listing routine serves both the copying
 * and the dependent files, so the folder must not change in between. Copying works on host paths
 * and the definition on Windows paths, with MapPath leading from one to the other.
 */
#include "sampleprinter.h"

#include <kwplat/control.h>

#include <algorithm>
#include <filesystem>

#include "testmachine.h"

namespace KwTest {

namespace {

// Widens byte by byte, which is right only for ASCII names.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A folder that cannot be read gives an empty list, which InstallSamplePrinter takes as failure.
std::vector<std::string> ModelFileNames(const std::string& modelFolder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ModelPath(modelFolder), ec)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory iteration has no set order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::u16string SampleDriverName(const std::string& modelFolder) { return Widen(modelFolder) + u" PS"; }

std::vector<std::u16string> SampleDependentFiles(const std::string& modelFolder) {
    std::vector<std::u16string> files;
    const std::u16string folder = KwPlat::GetDriverFolder();
    for (const std::string& name : ModelFileNames(modelFolder)) {
        files.push_back(folder + Widen(name));
    }
    return files;
}

bool InstallSamplePrinter(const std::u16string& printerName, const std::string& modelFolder,
                          const std::u16string& driverName) {
    const std::vector<std::string> names = ModelFileNames(modelFolder);
    if (names.empty()) {
        return false;
    }
    const std::string hostFolder = KwPlat::MapPath(KwPlat::GetDriverFolder());
    std::error_code ec;
    // An error here is not checked, as the first copy would then fail and report it.
    std::filesystem::create_directories(hostFolder, ec);
    for (const std::string& name : names) {
        std::filesystem::copy_file(ModelPath(modelFolder + "/" + name), hostFolder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            return false;
        }
    }
    KwPlat::PrinterDefinition printer;
    printer.name = printerName;
    printer.driverName = driverName.empty() ? SampleDriverName(modelFolder) : driverName;
    printer.dependentFiles = SampleDependentFiles(modelFolder);
    return KwPlat::AddPrinter(printer);
}

}  // namespace KwTest
