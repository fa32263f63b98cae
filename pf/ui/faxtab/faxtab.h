// The fax tab: "IsOpenFaxTab" is "True" while it is the tab shown, so that the rules know it.
#pragma once
#include <windows.h>

#include "dialogs/dsptab.h"

namespace Kwpf {

class CTabFax : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

}  // namespace Kwpf
