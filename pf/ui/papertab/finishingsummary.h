// The finishing summary of the Paper/Output tab (a read-only list of the staple, punch, folding,
// Z-fold and collation settings that opens the finishing menu when entered) and the button that
// opens the saved settings for loading, dimmed while the printer has none.
#pragma once
#include <string>

#include "constraints/cstdecorator.h"
#include "controls/button.h"
#include "controls/ctledit.h"

namespace Kwpf {

// The summary's lines for the current settings, each text taken in the variant of the control
// named; empty for a fax job.
std::u16string BuildFinishingSummaryText(IDataMgr* dataMgr, const std::string& controlName);

class CEditBox_FinishingSummary : public CEditBox_Summary {
public:
    using CEditBox_Summary::CEditBox_Summary;
    bool Refresh(CMsgInfo& msg) override;
    std::string GetMenuName() override;
};

// Dims the load button while no saved setting is stored for the printer.
class CCstHandler_OpenLoadSetting : public CCstHandler_Override {
public:
    CCstHandler_OpenLoadSetting(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}
    int GetFeatureState(const std::string& feature) override;

private:
    IDataMgr* m_dataMgr;
};

class CButton_OpenLoadSetting : public CButton {
public:
    using CButton::CButton;
    ~CButton_OpenLoadSetting() override;
    bool Initialize(CToolTip* toolTip) override;

private:
    CCstHandler_OpenLoadSetting* m_handler = nullptr;
};

}  // namespace Kwpf
