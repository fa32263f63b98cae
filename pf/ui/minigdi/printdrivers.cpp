// The print back-ends by page description language. The PostScript and PCL XL back-ends
// register here; until they do, a print scope has no back-end and draws nothing.
#include "minigdi/gdiscope.h"

namespace Kwpf {

IXDriver* NewPrintDriver(const std::string&) { return nullptr; }

}  // namespace Kwpf
