// Installs the two sample printers of the KW-MF4500 model that run on the driver cores: a
// PostScript printer over its PPD and a PCL printer over its GPD.
#pragma once
#include <windows.h>

#include <string>

namespace KwTest {

// The model folder under models/ both printers are made from.
inline constexpr const char* kCoreSampleModel = "KW-MF4500";

// Full Windows paths of the model's PPD and GPD in the driver folder (after an install).
std::u16string SamplePPDPath();
std::u16string SampleGPDPath();

// Copies the model's files into the driver folder and defines the printer with the driver
// "KW-MF4500 PS" and the PPD as its data file. False when the files cannot be copied or the
// printer cannot be defined. Description text given is added in a file of its own.
bool InstallSamplePSPrinter(const std::u16string& printerName, const std::string& extraDescription = std::string());
// The same with the driver "KW-MF4500 PCL" and the GPD as its data file.
bool InstallSamplePCLPrinter(const std::u16string& printerName, const std::string& extraDescription = std::string());

// The paper fields of a DEVMODE's public part as an application sets them: dmFields becomes
// `fields`, then the paper number, the form name, and the width and length (tenths of a
// millimetre).
void SetPublicPaper(DEVMODEW* devmode, DWORD fields, short paper, const std::u16string& form, short width = 0,
                    short length = 0);

}  // namespace KwTest
