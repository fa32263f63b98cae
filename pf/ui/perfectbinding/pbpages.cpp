// What the perfect-binding tab, its body finishing page and the advanced tray selection dialog do
// on opening and applying.
#include "perfectbinding/pbpages.h"

#include <string>
#include <vector>

#include "constraints/cstmessages.h"
#include "model/datamgr.h"
#include "model/settingrules.h"
#include "specialpages/spconstraintmgr.h"
#include "specialpages/spevaluator.h"
#include "specialpages/splistmodel.h"
#include "specialpages/sprecords.h"

namespace Kwpf {

namespace {

const char* const kPerfectBindingSizes[] = {"FinishingSize", "BodyPaperSize", "CoverPaperSize"};

}  // namespace

LRESULT CDlgAdvancedTraySelection::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr) m_dataMgr->SetOptionString("IsOpenAdvancedTraySelection", "True");
    return CDspDlgWithOpenMarker::OnInitDialog(msg);
}

LRESULT CTabPerfectBinding::OnSetActive(CMsgInfo& msg) {
    if (m_flag == 0 && m_dataMgr) {
        m_flag = 1;
        std::string pdl;
        const bool zrn = m_dataMgr->GetOptionString("PDLKind", pdl) == S_OK && pdl == "ZRN";
        std::vector<BYTE> block(kSpecialPagesBlockSize);
        DWORD size = static_cast<DWORD>(block.size());
        const bool held = m_dataMgr->GetOptionValue("SpecialPagesSummary", block.data(), &size) == S_OK && size != 0;
        if (!zrn && held) {
            CSPConstraintMgr::GetInstance().Update(m_dataMgr);
            const int32_t key = 0;
            if (CSP_ListViewDisplayInfo* list = GetSpecialPagesList(GetSpecialPagesRegistry(), &key)) {
                list->LoadFromSetting(m_dataMgr);
            }
            CSPConstraintEvaluator evaluator(m_dataMgr);
            evaluator.Evaluate();
        }
    }
    return CDspTab::OnSetActive(msg);
}

LRESULT CDlgBodyFinishingSettings::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr) {
        m_dataMgr->SetOptionString("CenterPaperSize", "BodyPaperSize");
        bool consistent = true;
        for (const char* feature : kPerfectBindingSizes) {
            consistent = consistent && IsCurrentOptionListed(m_dataMgr, feature);
        }
        for (const char* feature : kPerfectBindingSizes) {
            consistent = consistent && !IsCurrentOptionMarked(m_dataMgr, feature);
        }
        // Reset from the tab itself: the walk sets the features of each child and of everything
        // below it. Started at each child, it would skip the children's own features, and the
        // tab's controls (which have no children) would keep the inconsistent settings.
        if (!consistent) ResetLayoutFeaturesToDefault(m_dataMgr, "TAB_T018_PerfectBinding");
    }
    return CDspPropPage::OnInitDialog(msg);
}

LRESULT CDlgBodyFinishingSettings::OnApply(CMsgInfo& msg) {
    if (!m_dataMgr) return CDspPropPage::OnApply(msg);
    for (const char* feature : kPerfectBindingSizes) {
        if (!IsCurrentOptionMarked(m_dataMgr, feature)) continue;
        std::u16string section;
        if (m_dataMgr->GetResourceSection("String", section)) {
            CCstMessage_117 message(m_dataMgr, section, m_hWnd);
            message.Show();
        }
        return NotifyResult(PSNRET_INVALID_NOCHANGEPAGE);
    }
    int length = 0;
    int width = 0;
    if (m_dataMgr->GetOptionInt("FinishingSizeLength", length) == S_OK &&
        m_dataMgr->GetOptionInt("FinishingSizeWidth", width) == S_OK && length < width) {
        // The length is never the shorter side.
        m_dataMgr->SetOptionInt("FinishingSizeLength", width);
        m_dataMgr->SetOptionInt("FinishingSizeWidth", length);
    }
    return CDspPropPage::OnApply(msg);
}

}  // namespace Kwpf
