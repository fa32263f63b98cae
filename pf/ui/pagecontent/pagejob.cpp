// The device attribute test of the page content and the document events.
#include "pagecontent/pagejob.h"

#include "model/devicemodelmgr.h"

namespace Kwpf {

bool IsDeviceAttributeTrue(IDeviceModelMgr* manager, const std::string& name) {
    std::string value;
    return manager && SUCCEEDED(manager->GetGlobalAttributeString("*" + name + ":", value)) && value == "True";
}

}  // namespace Kwpf
