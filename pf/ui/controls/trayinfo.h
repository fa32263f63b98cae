// What the printer reports of the paper in its trays, as the paper menus and summaries use it:
// whether the report may be used, the custom sizes it carries, and which shortened paper-size
// names two trays would show alike.
#pragma once
#include <string>

namespace Kwpf {

class IDataMgr;

// The printer's tray report may be shown: not in a protected browser process, the feature set
// has a bidirectional switch and it is "On".
bool IsBidiInfoUsable(IDataMgr* dataMgr);

// A tray paper size "*Size:<width>,<length>" in micrometres. False for any other text, a missing
// or misplaced separator, or a number that is not a plain decimal from 0 to 10000000 (ten
// metres): a printer's report is outside input and must not overflow what is computed from it.
bool ParseTrayCustomSize(const std::string& value, int& width, int& length);

// The text with its last bracket part removed; the brackets are the first two characters of the
// string resource. Mode 1 removes only a part that names a paper weight.
std::u16string StripBracketPart(IDataMgr* dataMgr, const std::u16string& text, unsigned stringId, int mode);

// "|name|" for every shortened paper-size name that two trays show, in name order.
void CollectAmbiguousTrayPaperNames(std::u16string& list, IDataMgr* dataMgr);

}  // namespace Kwpf
