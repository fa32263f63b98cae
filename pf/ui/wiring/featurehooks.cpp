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
    // Only a conflict found (0) keeps the page: a check that could not run (-1, the binding has
    // told the user) or found no stored settings (1) lets the apply go on.
    return bridge.CheckConflict(page) != 0;
}

bool CheckJobTypeEntriesOnOpen(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND* parent) {
    return ValidateJobTypeEntries(dataMgr, uiInfo, parent);
}

void ResetSpecialPagesToDefault(IDataMgr* dataMgr) { ResetSpecialPagesList(dataMgr); }

}  // namespace Kwpf
