// Constraint handlers of the small dialogs that dim their control by another setting.
#include "advanceddialogs/statehandlers.h"

#include "controls/settingvalue.h"
#include "model/cstresult.h"

namespace Kwpf {

namespace {

constexpr int kDimOut = CAK_DIMOUT;

bool TextIsEmpty(IDataMgr* dataMgr, const char* feature) {
    std::u16string text;
    if (!dataMgr || dataMgr->GetOptionW(feature, text) != S_OK) return true;
    return text.empty();
}

}  // namespace

// The wrapped handler is asked first in every case, so that its own rules keep their effects.
int CCstHandler_TabMarginShift::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    return IsSettingValue(m_dataMgr, "TabMarginShift", "Custom") ? state : kDimOut;
}

int CCstHandler_EmailAddressOk::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    return TextIsEmpty(m_dataMgr, "EMailAddress") ? kDimOut : state;
}

int CCstHandler_URLOk::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    return TextIsEmpty(m_dataMgr, "SpecifyURL") ? kDimOut : state;
}

}  // namespace Kwpf
