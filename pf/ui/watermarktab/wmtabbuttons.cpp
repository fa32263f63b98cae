/*
 * Resets watermark settings and opens an outside settings dialog. The Defaults button runs the
 * base reset first, then a defaults command on the watermark editor's node, for which the
 * ListLayoutNodes override supplies that node followed by its children. The settings button uses
 * one owned handler both to choose its state and to answer a click.
 */
#include "watermarktab/wmtabbuttons.h"

#include <list>

#include "controls/msginfo.h"
#include "model/datamgr.h"
#include "outside/qrzhandler.h"

namespace Kwpf {

void CUICmd_Default_T014::ListLayoutNodes(const std::string& item, std::vector<std::string>& nodes) {
    nodes.push_back(item);
    std::list<std::string> children;
    try {
        // Filled into a separate list, so a throw cannot leave a partial set in nodes.
        m_dataMgr->EnumLayoutUnique(item, children, false);
    } catch (...) {
        children.clear();  // a node the layout does not list has no children
    }
    nodes.insert(nodes.end(), children.begin(), children.end());
}

LONG_PTR CButton_DefaultT014::RestoreDefaults() {
    const LONG_PTR result = CButton::RestoreDefaults();
    // The current watermark's attributes go back to theirs as well.
    CUICmd_Default_T014(m_dataMgr, 1, "DLG_D026_EditWatermark").Execute();
    return result;
}

CButton_OpenVelmoraSettings::CButton_OpenVelmoraSettings(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                                         const std::string& name, const std::string& dialogName,
                                                         CQrzHandler* handler)
    : CButton(uiInfo, dataMgr, dialog, name, dialogName), m_handler(handler) {}

CButton_OpenVelmoraSettings::~CButton_OpenVelmoraSettings() = default;

void CButton_OpenVelmoraSettings::ShowByState(int state, HWND window) {
    // State 8 passes through; any other state becomes 8 without a handler or with interaction
    // disabled.
    if (state != 8 && (!m_handler || !m_handler->IsInteractionEnabled())) state = 8;
    CCtrlBase::ShowByState(state, window);
}

LRESULT CButton_OpenVelmoraSettings::OnCommand(CMsgInfo& msg) {
    // Only a result of 1 posts a refresh.
    if (m_handler && m_handler->ShowSettingsDialog(m_hDlg) == 1) PostRefresh(msg);
    return 1;
}

const std::u16string& CButton_OpenVelmoraSettings::GetTitleText() {
    SetTitleSuffixId(4);
    return CCtrlBase::GetTitleText();
}

}  // namespace Kwpf
