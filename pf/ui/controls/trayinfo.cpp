// Tray paper reports.
#include "controls/trayinfo.h"

#include <algorithm>
#include <map>
#include <vector>

#include "base/strutil.h"
#include "model/cstresult.h"
#include "model/datamgr.h"
#include "model/settingrules.h"

namespace Kwpf {

// Interprets the printer's report on its trays: whether it may be used, what custom size a tray
// holds, and which paper names need their bracket part to stay distinct. The ambiguity list is
// built by shortening each visible tray's paper name with StripBracketPart and counting the
// results, so it fits only names shortened the same way, with the same string and mode.
bool IsBidiInfoUsable(IDataMgr* dataMgr) {
    std::string value;
    if (!dataMgr) return false;
    if (dataMgr->GetOptionString("IsIEProtectedProcess", value) == S_OK && value == "True") return false;
    std::string feature;
    if (GetBidiFeatureName(dataMgr, feature) != S_OK) return false;
    value.clear();
    return dataMgr->GetOptionString(feature, value) == S_OK && value == "On";
}

namespace {

constexpr long kMaxCustomMicrometres = 10000000;

bool ParseMicrometres(const std::string& text, int& out) {
    // Eight digits at most keep the sum below 100000000, which fits a 32-bit long, so the range
    // test can wait until after the loop. Nine characters are refused even if they are leading
    // zeros.
    if (text.empty() || text.size() > 8) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxCustomMicrometres) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

bool ParseTrayCustomSize(const std::string& value, int& width, int& length) {
    static const std::string kPrefix = "*Size:";
    if (value.compare(0, kPrefix.size(), kPrefix) != 0) return false;
    const size_t colon = value.find(':');
    const size_t comma = value.find(',');
    if (colon == std::string::npos || comma == std::string::npos || comma < colon) return false;
    int w = 0;
    int l = 0;
    // Both numbers must parse before either output is written. A second comma lands in the length
    // text and fails there as a non-digit.
    if (!ParseMicrometres(value.substr(colon + 1, comma - colon - 1), w) || !ParseMicrometres(value.substr(comma + 1), l)) {
        return false;
    }
    width = w;
    length = l;
    return true;
}

std::u16string StripBracketPart(IDataMgr* dataMgr, const std::u16string& text, unsigned stringId, int mode) {
    std::u16string brackets;
    if (!dataMgr || !dataMgr->LoadString(stringId, brackets) || brackets.size() < 2) return text;
    const size_t open = text.rfind(brackets[0]);
    const size_t close = text.rfind(brackets[1]);
    // Without both brackets in the right order the text is returned whole.
    if (open == std::u16string::npos || close == std::u16string::npos || open >= close) return text;
    if (mode == 1 && !ContainsGsmUnit(text.substr(open + 1, close - open - 1))) return text;
    std::u16string before = text.substr(0, open);
    // The space before the bracket goes too: with "()" as brackets, "A4 (210x297mm)" becomes "A4".
    if (!before.empty() && before.back() == u' ') before.pop_back();
    return before + text.substr(close + 1);
}

void CollectAmbiguousTrayPaperNames(std::u16string& list, IDataMgr* dataMgr) {
    list.clear();
    if (!dataMgr) return;
    std::vector<std::string> bins;
    dataMgr->EnumOptions("InputBin", bins, 0);
    CCstOptionsInfo constrained;
    dataMgr->GetConstrainedOptions(0, 0, "InputBin", constrained);
    std::vector<std::string> hidden;
    for (const CstOptionRecord& record : constrained.GetList()) {
        // Only bins hidden by a constraint are left out; those constrained in another way still
        // count as trays.
        if (record.kind == CAK_HIDE) hidden.push_back(record.option);
    }
    std::map<std::u16string, int> counts;
    unsigned tray = 1;
    for (const std::string& bin : bins) {
        if (bin == "Auto" || bin == "Auto_Type_Color") continue;
        if (std::find(hidden.begin(), hidden.end(), bin) != hidden.end()) continue;
        // The bypass is not looked up but still uses up a tray number, whereas the automatic and
        // hidden bins skipped above do not. With Auto, A, a hidden B and C, A is tray 1 and C is
        // tray 2.
        if (bin != "Bypass") {
            std::string size;
            const std::string key = "PaperSize_Tray" + std::to_string(AdjustTrayNumberForComposition(dataMgr, tray));
            std::u16string name;
            // Custom sizes are left out, as they are shown as measurements and not by a shortened
            // name.
            if (dataMgr->GetOptionString(key, size) == S_OK && size.compare(0, 6, "*Size:") != 0 &&
                dataMgr->GetOptionDisplayNameW("PaperSize", size, name) && name != u"unknown") {
                ++counts[StripBracketPart(dataMgr, name, 35091, 0)];
            }
        }
        ++tray;
    }
    for (const auto& entry : counts) {
        // Each name brings its own pair of bars, as in "|A4||Letter|", so a search for a name
        // between bars works for neighbours too.
        if (entry.second > 1) list += u"|" + entry.first + u"|";
    }
}

}  // namespace Kwpf
