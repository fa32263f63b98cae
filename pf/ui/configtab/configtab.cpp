// The printer's Configuration tab: the account-display settings as it opens and when applied.
#include "configtab/configtab.h"

#include <list>
#include <vector>

#include "model/datamgr.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

// Remembers the two account-display values when the dialog opens and, on apply, compares them with
// what the data manager holds by then. A difference puts the features of the user-details layout
// back to their defaults, saves the settings and makes the new pair the next baseline, so that a
// second apply without a change skips all this. Both handlers end in the base tab's handler, also
// without a data manager.
LRESULT CTabConfiguration::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr) {
        m_dataMgr->GetOptionString("DisplayPreviousAccountSettings_Admin", m_adminDisplay);
        m_dataMgr->GetOptionString("DisplayPreviousAccountSettings_User", m_userDisplay);
    }
    return CDspTab::OnInitDialog(msg);
}

LRESULT CTabConfiguration::OnApply(CMsgInfo& msg) {
    if (m_dataMgr) {
        std::string admin;
        std::string user;
        m_dataMgr->GetOptionString("DisplayPreviousAccountSettings_Admin", admin);
        m_dataMgr->GetOptionString("DisplayPreviousAccountSettings_User", user);
        if (admin != m_adminDisplay || user != m_userDisplay) {
            std::list<std::string> items;
            try {
                m_dataMgr->EnumLayout("DLG_D030_EnterUserDetails", items, false);
            } catch (...) {
                // A layout that cannot be listed leaves no partial list: no feature is reset, but
                // the settings are still saved.
                items.clear();
            }
            for (const std::string& item : items) {
                std::vector<std::string> features;
                try {
                    m_dataMgr->GetFeatures(item, features);
                } catch (...) {
                    features.clear();
                }
                for (const std::string& feature : features) {
                    std::vector<std::string> defaults;
                    // A feature is reset only when it lists exactly one default; with none or
                    // several it keeps its setting.
                    if (m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults) == S_OK &&
                        defaults.size() == 1) {
                        m_dataMgr->SetOptionString(feature, defaults.front());
                    }
                }
            }
            m_dataMgr->SaveSettings(m_uiInfo ? m_uiInfo->GetPrinter() : nullptr, 4);
            m_adminDisplay = admin;
            m_userDisplay = user;
        }
    }
    return CDspTab::OnApply(msg);
}

}  // namespace Kwpf
