// The answers of the features to what the display framework asks without naming them.
#include "dialogs/featurehooks.h"

#include "outside/qrzhandler.h"
#include "papertab/papertab.h"
#include "specialpages/sptabcontrols.h"

namespace Kwpf {

bool IsSecurityWatermarkEnabled(HANDLE printer, IDeviceModelMgr* manager) {
    CQrzHandler bridge(printer, manager);
    return bridge.IsInteractionEnabled();
}

bool SecurityWatermarkAllowsApply(HANDLE printer, IDeviceModelMgr* manager, HWND page) {
    CQrzHandler bridge(printer, manager);
    if (!bridge.IsInteractionEnabled()) return true;
    // A check that could not run (-1) does not let the apply through either: the settings are
    // not known to be free of conflict, and the binding has told the user.
    return bridge.CheckConflict(page) > 0;
}

bool CheckJobTypeEntriesOnOpen(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND* parent) {
    return ValidateJobTypeEntries(dataMgr, uiInfo, parent);
}

void ResetSpecialPagesToDefault(IDataMgr* dataMgr) { ResetSpecialPagesList(dataMgr); }

}  // namespace Kwpf
