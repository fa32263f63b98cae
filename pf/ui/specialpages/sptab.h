// The special-pages tab: brings the special-pages rules up to date as it shows, and evaluates
// them as it is left.
#pragma once
#include <windows.h>

#include "dialogs/dsptab.h"

namespace Kwpf {

class CTabSepcialPage : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

}  // namespace Kwpf
