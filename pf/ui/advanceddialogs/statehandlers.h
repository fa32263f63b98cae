// The constraint handlers with which controls of the small dialogs dim or hide themselves by
// another setting's value: each wraps the data manager's handler, answers the feature state of
// the one control that installed it and leaves everything else to the wrapped handler.
#pragma once
#include <memory>
#include <string>

#include "constraints/cstdecorator.h"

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

// Hidden (HIDE) while "PrintPosition" is "NotAdjust".
class CCstHandler_PrintPositionUnits : public CCstHandler_Override {
public:
    CCstHandler_PrintPositionUnits(ICstHandler* base, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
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

// Dimmed while "Creep" is "Off".
class CCstHandler_CreepSettingUnits : public CCstHandler_Override {
public:
    CCstHandler_CreepSettingUnits(ICstHandler* base, IDataMgr* dataMgr)
        : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

// Makes the control's handler over the data manager's and binds the control's feature (as the
// layout names it) again through it; the control keeps the handler, which must outlive the binding's use of it.
template <class Handler>
void InstallOwnHandler(CCtrlBase* control, IDataMgr* dataMgr, const std::string& feature,
                       std::unique_ptr<ICstHandler>& kept);

}  // namespace Kwpf

#include "advanceddialogs/statehandlers_impl.h"
