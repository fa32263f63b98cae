// The printer the document-event tests print on: the sample's files with a test's own settings
// file, and the DEVMODE an application would hand the spooler.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct IPrintCoreHelper;
namespace Kwpf {
class IOemUI;
}

namespace KwTest {

// Defines the printer `name` (PostScript, or PCL through the Unidrv core) over the sample's
// files, without the character-check settings, with `overlay` written to the driver folder as
// `overlayName`; a non-empty `variantCfg` (a file of the models' "variants" folder) takes the
// place of the sample's pre-configuration; `extraFiles` are added to the driver's files.
bool InstallDocEventPrinter(const std::u16string& name, const std::u16string& overlayName, const std::string& overlay,
                            const std::u16string& variantCfg = u"", bool pcl = false,
                            const std::vector<std::u16string>& extraFiles = {});

// The public part, the core's part and the plug-in's default private part behind it; empty when
// the plug-in cannot size or fill its part.
std::vector<BYTE> MakeCoreDevmode(Kwpf::IOemUI* ui, IPrintCoreHelper* helper, HANDLE printer,
                                  const std::u16string& name, bool pcl = false);

}  // namespace KwTest
