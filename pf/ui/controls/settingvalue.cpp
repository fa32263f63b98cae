/*
 * Reads settings as text and compares or converts them, with a null manager or a failed read
 * giving false, an empty string or 0 instead of an error.
 */
#include "controls/settingvalue.h"

#include <string>

#include "model/datamgr.h"

namespace Kwpf {

bool IsSettingValue(IDataMgr* dataMgr, const std::string& setting, const std::string& value) {
    std::string text;
    return dataMgr && dataMgr->GetOptionString(setting, text) == S_OK && text == value;
}

std::string ReadSetting(IDataMgr* dataMgr, const std::string& setting) {
    std::string value;
    if (!dataMgr || dataMgr->GetOptionString(setting, value) != S_OK) value.clear();
    return value;
}

int GetMinPasscodeDigits(IDataMgr* dataMgr) {
    std::string digits;
    if (!dataMgr || FAILED(dataMgr->GetOptionString("MinDigitPasscode", digits))) return 0;
    // Only the values the setting offers count; anything else asks for no minimum.
    for (int n = 1; n <= 12; ++n) {
        // The whole text must match, so "08" or "13" gives 0 just as "0" does.
        if (digits == std::to_string(n)) return n;
    }
    return 0;
}

}  // namespace Kwpf
