// The display texts of the paper the printer reports in a tray, read from the tray settings
// ("PaperSize_Tray" + n and its siblings): size, feed direction, type and colour. Each gives
// false, with the text untouched, when the setting cannot be read, is empty, or names something
// without a display name.
#pragma once
#include <string>

namespace Kwpf {

class IDataMgr;

// A size option's name without its bracket part (unless the ambiguous list holds that shortened
// name between two "|"), or a custom size "*Size:<w>,<l>" as "210x297mm" or, when the units'
// default is inches, "8.2x11.6" with the inch mark.
bool GetPaperSizeDisplayName(const std::string& setting, std::u16string& text, IDataMgr* dataMgr,
                             const std::u16string& ambiguous);
// "LEF" and "SEF": strings 35089 and 35090, swapped when "pfsst_FeedDirection" is "FB".
bool GetFeedDirectionDisplayName(const std::string& setting, std::u16string& text, IDataMgr* dataMgr);
// The custom name of a "Custom..." type, else the type's display name without a bracket part
// that names a paper weight.
bool GetPaperTypeDisplayName(const std::string& setting, std::u16string& text, IDataMgr* dataMgr);
// The custom name of a "Custom..." colour, else the colour's display name.
bool GetPaperColorDisplayName(const std::string& setting, std::u16string& text, IDataMgr* dataMgr);
// Removes the text's last bracket part in place; the brackets are the first two characters of
// the string resource. Mode 1 removes only a part that names a paper weight.
void RemoveBracketedSuffix(std::u16string& text, unsigned stringId, IDataMgr* dataMgr, int mode);

}  // namespace Kwpf
