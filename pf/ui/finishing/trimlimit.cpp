#include "finishing/trimlimit.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "model/datamgr.h"
#include "model/paperinfo.h"

namespace Kwpf {

namespace {

int ClampToInt(int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

int GetTrimWidthLimit(int amount, IDataMgr* dataMgr) {
    IDeviceModelMgr* manager = dataMgr ? dataMgr->GetDeviceModelMgr() : nullptr;
    if (manager == nullptr) return 0;
    std::string trim;
    std::string paperSetting;
    std::string paper;
    if (FAILED(dataMgr->GetOptionString("BookletTrim", trim)) ||
        FAILED(dataMgr->GetOptionString("StandardPaperSize", paperSetting)) ||
        FAILED(dataMgr->GetOptionString(paperSetting, paper))) {
        return 0;
    }
    std::unique_ptr<CPaperInfo> info(CPaperInfo::Create(manager, paper));
    // A paper whose dimension cannot be read keeps both lengths at 0: no sheet to measure.
    if (!info || (info->paperWidth == 0 && info->paperLength == 0)) return 0;

    int64_t longEdge = 0;
    if (trim == "Off") {
        int recorded = 0;
        if (FAILED(dataMgr->GetOptionInt("TrimWidthLongEdgeSize", recorded))) return 0;
        longEdge = recorded;
    }
    // Trimming on, or off before any long edge was recorded: the booklet sheet's own long edge,
    // without which the shown width would be the amount with its sign turned.
    if (trim != "Off" || longEdge == 0) {
        const int64_t longer = std::max<int64_t>(info->paperWidth, info->paperLength);
        longEdge = (longer + 50) / 100;
    }
    // Wide arithmetic: a stored amount near the int limits must not wrap around.
    return ClampToInt(longEdge / 2 - static_cast<int64_t>(amount));
}

}  // namespace Kwpf
