// Setting reads that controls of several tabs, the open-time rules and the print-time checks
// share.
#pragma once
#include <string>

namespace Kwpf {

class IDataMgr;

// True when the setting reads and its text equals the value exactly; a setting that cannot be
// read is none of its values.
bool IsSettingValue(IDataMgr* dataMgr, const std::string& setting, const std::string& value);

// The setting's text; empty when it cannot be read.
std::string ReadSetting(IDataMgr* dataMgr, const std::string& setting);

// The minimum number of passcode digits (MinDigitPasscode, "0" to "12"); 0 when unreadable.
int GetMinPasscodeDigits(IDataMgr* dataMgr);

}  // namespace Kwpf
