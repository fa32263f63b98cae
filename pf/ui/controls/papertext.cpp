// Tray paper display texts.
#include "controls/papertext.h"

#include <cstdio>
#include <vector>

#include "base/strutil.h"
#include "controls/ctrlbase.h"
#include "controls/trayinfo.h"
#include "model/datamgr.h"

namespace Kwpf {

namespace {

// Turns what the printer reports about the paper in a tray into text for display. Each getter
// reads the tray setting through ReadValue, which treats a null manager, a failed read and an
// empty value alike as nothing to show. It then maps the value to a custom name, an option's
// display name, a string resource or a formatted measurement. The caller's text is assigned only
// once the whole result is ready, so a false return leaves it as it was.
bool ReadValue(IDataMgr* dataMgr, const std::string& setting, std::string& value) {
    return dataMgr && dataMgr->GetOptionString(setting, value) == S_OK && !value.empty();
}

// The display name of a value of a paper feature: a custom name for "Custom..." values first.
bool NamedValue(IDataMgr* dataMgr, const std::string& feature, const std::string& value, std::u16string& name) {
    // A "Custom" value whose custom name cannot be found falls through to the ordinary display
    // name.
    if (value.compare(0, 6, "Custom") == 0 && GetCustomName(dataMgr, value, name)) return true;
    return dataMgr->GetOptionDisplayNameW(feature, value, name) && name != u"unknown";
}

}  // namespace

void RemoveBracketedSuffix(std::u16string& text, unsigned stringId, IDataMgr* dataMgr, int mode) {
    text = StripBracketPart(dataMgr, text, stringId, mode);
}

bool GetPaperSizeDisplayName(const std::string& setting, std::u16string& text, IDataMgr* dataMgr,
                             const std::u16string& ambiguous) {
    std::string value;
    if (!ReadValue(dataMgr, setting, value)) return false;
    if (value.compare(0, 6, "*Size:") == 0) {
        // The printer's report: numbers it cannot hold are refused, never computed with.
        int width = 0;
        int length = 0;
        if (!ParseTrayCustomSize(value, width, length)) return false;
        std::vector<std::string> units;
        // The units are fetched before anything is formatted, so a custom size without a readable
        // default unit gives no text at all.
        if (dataMgr->GetFeatureAttributeList("Units", "DefaultOption", units) != S_OK || units.empty()) return false;
        const long w = width;
        const long l = length;
        char buffer[64];
        if (units.front() == "Inches") {
            // Integer arithmetic cuts the inches off after one decimal: 210000 micrometres * 10 /
            // 254 is 8267 thousandths of an inch, so 8 and 267 / 100 = 2 print as 8.2.
            std::snprintf(buffer, sizeof(buffer), "%ld.%ldx%ld.%ld\"", w * 10 / 254 / 1000, (w * 10 / 254 % 1000) / 100,
                          l * 10 / 254 / 1000, (l * 10 / 254 % 1000) / 100);
        } else {
            std::snprintf(buffer, sizeof(buffer), "%ldx%ldmm", w / 1000, l / 1000);
        }
        text = Utf8ToWString(buffer);
        return true;
    }
    DWORD type = 0;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (dataMgr->GetOptionAttribute("PaperSize", value.c_str(), "DisplayNameBase", &type, &data, &size) != S_OK ||
        !data) {
        return false;
    }
    // The attribute's size is in bytes, hence the division; terminating zeros it may include are
    // dropped so that the comparisons below see only the name.
    std::u16string name(reinterpret_cast<const char16_t*>(data), size / sizeof(char16_t));
    while (!name.empty() && name.back() == u'\0') name.pop_back();
    if (name.empty() || name == u"unknown") return false;
    std::u16string shortened = name;
    RemoveBracketedSuffix(shortened, 35091, dataMgr, 0);
    // The full name comes back when the short one would not tell two trays apart. The bars make
    // the search match a whole name, so "|A4|" is not found in "|A4 Cover|".
    text = ambiguous.find(u"|" + shortened + u"|") != std::u16string::npos ? name : shortened;
    return true;
}

bool GetFeedDirectionDisplayName(const std::string& setting, std::u16string& text, IDataMgr* dataMgr) {
    std::string value;
    if (!ReadValue(dataMgr, setting, value) || (value != "LEF" && value != "SEF")) return false;
    std::string feed;
    const bool frontBack = dataMgr->GetOptionString("pfsst_FeedDirection", feed) == S_OK && feed == "FB";
    const bool longEdge = value == "LEF";
    // The two conditions work as an exclusive or: LEF without FB and SEF with FB give 35089, the
    // other two pairs give 35090.
    const unsigned id = longEdge != frontBack ? 35089 : 35090;
    std::u16string loaded;
    if (!dataMgr->LoadString(id, loaded)) return false;
    text = loaded;
    return true;
}

bool GetPaperTypeDisplayName(const std::string& setting, std::u16string& text, IDataMgr* dataMgr) {
    std::string value;
    std::u16string name;
    if (!ReadValue(dataMgr, setting, value)) return false;
    // A custom name returns here, before the stripping below, so brackets that belong to it stay.
    if (value.compare(0, 6, "Custom") == 0 && GetCustomName(dataMgr, value, name)) {
        text = name;
        return true;
    }
    if (!dataMgr->GetOptionDisplayNameW("PaperType", value, name) || name == u"unknown") return false;
    RemoveBracketedSuffix(name, 35092, dataMgr, 1);
    text = name;
    return true;
}

bool GetPaperColorDisplayName(const std::string& setting, std::u16string& text, IDataMgr* dataMgr) {
    std::string value;
    std::u16string name;
    if (!ReadValue(dataMgr, setting, value) || !NamedValue(dataMgr, "PaperColor", value, name)) return false;
    text = name;
    return true;
}

}  // namespace Kwpf
