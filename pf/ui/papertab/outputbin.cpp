// The output tray text.
#include "papertab/outputbin.h"

#include <new>
#include <vector>

#include "model/cstresult.h"
#include "controls/ctrtables.h"
#include "model/datamgr.h"

namespace Kwpf {

bool CStaticText_OutputBin::Initialize(CToolTip* toolTip) {
    if (IsBound()) return true;
    // Created once, before the base class initializes. If memory runs out the handler stays empty
    // and Refresh skips the solving step.
    if (!m_handler && m_dataMgr) {
        m_handler.reset(new (std::nothrow) CCstHandler_OutputBin(m_dataMgr->GetCstHandler(), m_dataMgr->GetDeviceModelMgr()));
    }
    return CStaticTextDescription::Initialize(toolTip);
}

bool CStaticText_OutputBin::Refresh(CMsgInfo& msg) {
    if (m_handler && m_dataMgr) {
        CFinalSolutionsInfo solutions;
        m_handler->Resolve(0, 0, std::string(), std::string(), solutions);
        const std::vector<CstKindRecord>& list = solutions.GetSolutions();
        // Only a single solution is stored; with none or several, the setting keeps its value.
        // This precedes the base refresh, which then works from the updated setting.
        if (list.size() == 1) m_dataMgr->SetOptionString(list.front().feature, list.front().value);
    }
    return CStaticTextDescription::Refresh(msg);
}

// Returns null when memory runs out.
CCtrlBase* MakeOutputBinText(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_OutputBin(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}

}  // namespace Kwpf
