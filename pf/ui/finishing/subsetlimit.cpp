/*
 * Works out how many sheets a booklet subset may hold and whether the chosen size is over that,
 * reading the settings afresh on each call and keeping no state.
 */
#include "finishing/subsetlimit.h"

#include <string>

#include "model/datamgr.h"

namespace Kwpf {

namespace {

bool SettingIs(IDataMgr* data, const char* feature, const char* value) {
    std::string option;
    return SUCCEEDED(data->GetOptionString(feature, option)) && option == value;
}

int LeadingDecimal(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // A text of many digits is not a real limit; keep the number from overflowing.
        if (value > 0x7fffffff) return 0x7fffffff;
    }
    return static_cast<int>(value);
}

}  // namespace

int GetMaxBookletNumber(IDataMgr* data) {
    if (!data) return 0;
    std::string option;
    if (FAILED(data->GetOptionString("MaxBookletNumber", option))) return 0;
    const std::string::size_type underscore = option.rfind('_');
    // "Max_20" gives 20, and so does "20"; "Max20" has no underscore and starts with a letter, so
    // it gives 0.
    return LeadingDecimal(underscore == std::string::npos ? option : option.substr(underscore + 1));
}

bool IsSheetsPerSubsetsOverMax(IDataMgr* data) {
    if (!data) return false;
    if (!SettingIs(data, "PageLayout", "Booklet") || !SettingIs(data, "Divide", "CustomSubsets") ||
        !SettingIs(data, "BookletFinishing", "FoldAndStaple")) {
        return false;
    }
    int sheets = 0;
    if (FAILED(data->GetOptionInt("SheetsPerSubsets", sheets))) return false;
    // A size equal to the limit is still allowed. An unreadable limit counts as 0, so any positive
    // size is then over it.
    return GetMaxBookletNumber(data) < sheets;
}

}  // namespace Kwpf
