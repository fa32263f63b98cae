// Constraint handlers of the small dialogs that dim or hide their control by another setting.
#include "advanceddialogs/statehandlers.h"

#include "constraints/cstresult.h"

namespace Kwpf {

namespace {

constexpr int kDimOut = 9;  // CAK_DIMOUT
constexpr int kHide = 10;   // CAK_HIDE

bool OptionIs(IDataMgr* dataMgr, const char* feature, const char* option) {
    std::string value;
    return dataMgr && dataMgr->GetOptionString(feature, value) == S_OK && value == option;
}

bool TextIsEmpty(IDataMgr* dataMgr, const char* feature) {
    std::u16string text;
    if (!dataMgr || dataMgr->GetOptionW(feature, text) != S_OK) return true;
    return text.empty();
}

}  // namespace

// The wrapped handler is asked first in every case, so that its own rules keep their effects.
int CCstHandler_TabMarginShift::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    return OptionIs(m_dataMgr, "TabMarginShift", "Custom") ? state : kDimOut;
}

int CCstHandler_PrintPositionUnits::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    return OptionIs(m_dataMgr, "PrintPosition", "NotAdjust") ? kHide : state;
}

int CCstHandler_EmailAddressOk::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    return TextIsEmpty(m_dataMgr, "EMailAddress") ? kDimOut : state;
}

int CCstHandler_URLOk::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    return TextIsEmpty(m_dataMgr, "SpecifyURL") ? kDimOut : state;
}

int CCstHandler_CreepSettingUnits::GetFeatureState(const std::string& feature) {
    const int state = CCstHandler_Override::GetFeatureState(feature);
    return OptionIs(m_dataMgr, "Creep", "Off") ? kDimOut : state;
}

}  // namespace Kwpf
