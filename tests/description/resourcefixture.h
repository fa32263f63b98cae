// Helpers of the resource and text tests: resource libraries and descriptions made in the
// machine root, and a printer of the sample model.
#pragma once
#include "testmachine.h"

#include <kwplat/control.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "description/description.h"
#include "description/dxdimage.h"
#include "description/dxdtree.h"

namespace KwTest {

// Writes a file of the stand-in machine given by its Windows path.
inline void WriteMachineFile(const std::u16string& windowsPath, const std::string& content) {
    WriteHostFile(KwPlat::MapPath(windowsPath), content);
}

// A resource library with the given strings (number and UTF-8 text, written as is).
inline std::string ResourceLibraryText(const std::vector<std::pair<int, std::string>>& strings) {
    std::string text = "KWRESLIB 1\n[strings]\n";
    for (const auto& entry : strings) {
        text += std::to_string(entry.first) + " = \"" + entry.second + "\"\n";
    }
    return text;
}

// A description compiled from one text file written at the Windows path. Like the loader's,
// it lives until the process ends: the process-wide caches key their entries by description.
inline Kwpf::CDeviceDescription_PlugIn_bin* MakeDescription(const std::u16string& windowsPath,
                                                           const std::string& text) {
    static std::vector<std::unique_ptr<Kwpf::CDeviceDescription_PlugIn_bin>> keptAlive;
    WriteMachineFile(windowsPath, text);
    Kwpf::CDxdTree tree(windowsPath.c_str());
    auto* image = new Kwpf::CDxdImage();
    image->BuildFromTree(tree);
    keptAlive.push_back(std::make_unique<Kwpf::CDeviceDescription_PlugIn_bin>(image));
    keptAlive.back()->SetBaseFolder(windowsPath);
    return keptAlive.back().get();
}

// A sample model under models/: its folder, the driver name and the dependent files that a
// driver of it lists (files an included description pulls in are not listed).
struct SampleModel {
    std::string folder;
    std::u16string driverName;
    std::vector<std::u16string> dependentFiles;
};

inline const SampleModel& SampleModelMF4500() {
    static const SampleModel model = {"KW-MF4500", u"KW MF4500-X PS",
                                      {u"kwmf4500.dxd", u"kwmf4500.dxdt", u"kwmf4500_res.dxdt", u"kwmf4500res.dll",
                                       u"kwmf4500res2.dll", u"kwmf4500lay.dll"}};
    return model;
}

inline const SampleModel& SampleModelP2000() {
    static const SampleModel model = {"KW-P2000", u"KW P2000 PS",
                                      {u"kwp2000.dxd", u"kwp2000_res.dxdt", u"kwp2000res.dll", u"kwp2000lay.dll"}};
    return model;
}

// Copies the model into the driver folder and installs a printer of it; returns the open
// printer handle (the caller closes it), null when it cannot be installed.
inline HANDLE InstallModelPrinter(const SampleModel& model, const std::u16string& printerName) {
    const std::string driverFolder = KwPlat::MapPath(KwPlat::GetDriverFolder());
    std::filesystem::create_directories(driverFolder);
    for (const auto& entry : std::filesystem::directory_iterator(ModelPath(model.folder))) {
        std::filesystem::copy_file(entry.path(), std::filesystem::path(driverFolder) / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    KwPlat::PrinterDefinition printer;
    printer.name = printerName;
    printer.driverName = model.driverName;
    printer.dependentFiles = model.dependentFiles;
    if (!KwPlat::AddPrinter(printer)) {
        return nullptr;
    }
    HANDLE handle = nullptr;
    std::u16string name = printerName;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) {
        return nullptr;
    }
    return handle;
}

inline HANDLE InstallSampleModelPrinter(const std::u16string& printerName) {
    return InstallModelPrinter(SampleModelMF4500(), printerName);
}

}  // namespace KwTest
