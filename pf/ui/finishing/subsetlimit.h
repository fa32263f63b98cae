// The largest number of sheets a booklet subset may hold, and the test whether the chosen subset
// size is over it while booklet, custom subsets and fold-and-staple are all chosen. The booklet
// dialogs and the tabs that show booklet finishing share these.
#pragma once

namespace Kwpf {

class IDataMgr;

// The largest sheets per subset: the decimal number after the last underscore of the current
// "MaxBookletNumber" option (the whole text when it has none; leading digits only, 0 when none).
// 0 when the setting cannot be read.
int GetMaxBookletNumber(IDataMgr* data);

// True when "PageLayout" is "Booklet", "Divide" is "CustomSubsets", "BookletFinishing" is
// "FoldAndStaple" and "SheetsPerSubsets" is above GetMaxBookletNumber. A setting that cannot be
// read matches nothing, so the result is then false.
bool IsSheetsPerSubsetsOverMax(IDataMgr* data);

}  // namespace Kwpf
