// The special-pages tab's showing and leaving.
#include "specialpages/sptab.h"

#include <cstdint>

#include "model/datamgr.h"
#include "specialpages/spconstraintmgr.h"
#include "specialpages/spevaluator.h"
#include "specialpages/splistmodel.h"

namespace Kwpf {

// The constraint manager is updated before the list under key 0 loads from the setting. The base
// class runs last and supplies the result, with or without a data manager.
LRESULT CTabSepcialPage::OnSetActive(CMsgInfo& msg) {
    if (m_dataMgr) {
        CSPConstraintMgr::GetInstance().Update(m_dataMgr);
        const int32_t key = 0;
        if (CSP_ListViewDisplayInfo* list = GetSpecialPagesList(GetSpecialPagesRegistry(), &key)) {
            list->LoadFromSetting(m_dataMgr);
        }
    }
    return CDspTab::OnSetActive(msg);
}

// The rules are evaluated before the base class handles the leaving; without a data manager the
// evaluation is skipped.
LRESULT CTabSepcialPage::OnKillActive(CMsgInfo& msg) {
    if (m_dataMgr) {
        CSPConstraintEvaluator evaluator(m_dataMgr);
        evaluator.Evaluate();
    }
    return CDspTab::OnKillActive(msg);
}

}  // namespace Kwpf
