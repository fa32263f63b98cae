// The perfect-binding tab, its body finishing page and the advanced tray selection dialog: what
// they do on opening and applying.
#pragma once
#include <windows.h>

#include <string>

#include "dialogs/dspdlg.h"
#include "dialogs/dsptab.h"

namespace Kwpf {

class CTabPerfectBinding : public CDspTab {
public:
    using CDspTab::CDspTab;
    // The first time only, brings the special-page rules up to date.
    LRESULT OnSetActive(CMsgInfo& msg) override;

private:
    BYTE m_flag = 0;
};

// Inconsistent perfect-binding settings go back to their defaults as it opens; a marked paper
// size keeps it from applying; the finishing length is never the shorter side.
class CDlgBodyFinishingSettings : public CDspPropPage {
public:
    using CDspPropPage::CDspPropPage;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnApply(CMsgInfo& msg) override;
};

// "IsOpenAdvancedTraySelection" is "True" while the dialog exists.
class CDlgAdvancedTraySelection : public CDspDlgWithOpenMarker {
public:
    CDlgAdvancedTraySelection(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
        : CDspDlgWithOpenMarker(uiInfo, dataMgr, name, mayChange, "IsOpenAdvancedTraySelection") {}
    LRESULT OnInitDialog(CMsgInfo& msg) override;
};

}  // namespace Kwpf
