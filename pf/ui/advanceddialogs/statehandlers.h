// The constraint handlers with which controls of the tab margin shift, e-mail address and URL
// dialogs dim themselves by another setting's value: each wraps the data manager's handler,
// answers the feature state of the one control that installed it and leaves everything else to
// the wrapped handler.
#pragma once
#include <memory>
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/ownhandler.h"

namespace Kwpf {

class CCtrlBase;
class IDataMgr;

// Dimmed (DIMOUT) unless "TabMarginShift" is "Custom".
class CCstHandler_TabMarginShift : public CCstHandler_Override {
public:
    CCstHandler_TabMarginShift(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

// Dimmed while "EMailAddress" is empty.
class CCstHandler_EmailAddressOk : public CCstHandler_Override {
public:
    CCstHandler_EmailAddressOk(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

// Dimmed while "SpecifyURL" is empty.
class CCstHandler_URLOk : public CCstHandler_Override {
public:
    CCstHandler_URLOk(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

}  // namespace Kwpf

