#include "controls/settingvalue.h"

#include "model/datamgr.h"

namespace Kwpf {

bool IsSettingValue(IDataMgr* dataMgr, const std::string& setting, const std::string& value) {
    std::string text;
    return dataMgr && dataMgr->GetOptionString(setting, text) == S_OK && text == value;
}

}  // namespace Kwpf
