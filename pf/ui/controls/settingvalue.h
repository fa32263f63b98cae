// The one-line setting test the Paper/Output controls share.
#pragma once
#include <string>

namespace Kwpf {

class IDataMgr;

// True when the setting reads and its text equals the value exactly; a setting that cannot be
// read is none of its values.
bool IsSettingValue(IDataMgr* dataMgr, const std::string& setting, const std::string& value);

}  // namespace Kwpf
