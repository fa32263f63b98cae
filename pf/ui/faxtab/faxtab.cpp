// The fax tab's showing and leaving.
#include "faxtab/faxtab.h"

#include "model/datamgr.h"

namespace Kwpf {

LRESULT CTabFax::OnSetActive(CMsgInfo& msg) {
    if (m_dataMgr) m_dataMgr->SetOptionString("IsOpenFaxTab", "True");
    return CDspTab::OnSetActive(msg);
}

LRESULT CTabFax::OnKillActive(CMsgInfo& msg) {
    LRESULT result = CDspTab::OnKillActive(msg);
    if (GetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT) != 0) return result;
    if (m_dataMgr) m_dataMgr->SetOptionString("IsOpenFaxTab", "False");
    return result;
}

}  // namespace Kwpf
