// The print back-ends by page description language: PostScript text and PCL XL bytes.
#include "minigdi/gdiscope.h"
#include "minigdi/xdriverps.h"

namespace Kwpf {

IXDriver* NewPrintDriver(const std::string& pdlKind) {
    if (pdlKind == "PS") return new CXDriverPS();
    if (pdlKind == "PCL") return new CXDriverPCL();
    return nullptr;
}

}  // namespace Kwpf
