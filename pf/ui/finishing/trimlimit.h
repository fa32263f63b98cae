// The trim width of a booklet is stored as the amount cut off, in tenths of a millimetre, while
// the dialogs show it as what is left of half the booklet sheet's long edge. One conversion
// serves both directions, since the two values mirror each other around that half.
#pragma once

namespace Kwpf {

class IDataMgr;

// Half the long edge of the booklet sheet, in tenths of a millimetre, less `amount`.
// The long edge is that of the paper named by the setting "StandardPaperSize" names (its
// "PaperDimension", rounded to tenths of a millimetre) while "BookletTrim" is not "Off", and the
// recorded "TrimWidthLongEdgeSize" while it is (the sheet's own until one was recorded). 0 when
// any of those settings cannot be read or the sheet has no size.
int GetTrimWidthLimit(int amount, IDataMgr* dataMgr);

}  // namespace Kwpf
