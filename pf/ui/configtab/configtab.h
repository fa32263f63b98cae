// The printer's Configuration tab: a change of the account-display settings resets the
// user-details settings and stores them when applied.
#pragma once
#include <windows.h>

#include <string>

#include "dialogs/dsptab.h"

namespace Kwpf {

class CTabConfiguration : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnApply(CMsgInfo& msg) override;

private:
    std::string m_adminDisplay;
    std::string m_userDisplay;
};

}  // namespace Kwpf
