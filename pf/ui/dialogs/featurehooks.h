// What the display framework asks of features it does not name. Each function is declared here
// and defined at the top of the plug-in (wiring/featurehooks.cpp), the one place that knows every
// feature: the plug-in is one library, so the choice is made when it is linked.
#pragma once
#include <windows.h>

namespace Kwpf {

class CSystemUIInfo;
class IDataMgr;
class IDeviceModelMgr;

// Whether the security-watermark product takes part for the printer.
bool IsSecurityWatermarkEnabled(HANDLE printer, IDeviceModelMgr* manager);

// Before a tab applies: false only when the security-watermark product takes part and its
// check finds the driver's settings in conflict with its own; a check that could not run lets
// the apply through.
bool SecurityWatermarkAllowsApply(HANDLE printer, IDeviceModelMgr* manager, HWND page);

// As a tab has opened: false when an entry that the selected job type needs is missing; the
// warning has then been shown and the job type's dialog run at the field to fill in.
bool CheckJobTypeEntriesOnOpen(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND* parent);

// Restoring defaults: the job's special pages are all deleted and the empty list is written
// back into its setting.
void ResetSpecialPagesToDefault(IDataMgr* dataMgr);

}  // namespace Kwpf
