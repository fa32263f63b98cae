#include "common/jobticket.h"

#include "common/qpifmaker.h"

namespace Kwpf {

bool MakeJobTicket(IDeviceModelMgr* manager, CJobInfo*, std::string& out) {
    out.clear();
    CQPIFMaker maker(manager);
    if (!manager || !maker.IsEnabled()) return false;
    maker.MakeHeader(out);
    return !out.empty();
}

}  // namespace Kwpf
