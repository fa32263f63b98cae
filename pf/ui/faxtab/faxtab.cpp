// The fax tab's showing and leaving, and its fax tool button.
#include "faxtab/faxtab.h"

#include <algorithm>
#include <new>
#include <vector>

#include "bindings/dfaxproxy.h"
#include "controls/ctrtables.h"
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

// ---------------------------------------------------------------------------------------------
// Fax tool

CButton_FaxExeTool::CButton_FaxExeTool(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                       const std::string& dialogName)
    : CButton_DOT(uiInfo, dataMgr, dialog, name, dialogName),
      m_proxy(new (std::nothrow) CDFaxHandlerProxy(uiInfo, dataMgr)) {}

CButton_FaxExeTool::~CButton_FaxExeTool() {
    delete m_proxy;
    m_proxy = nullptr;
}

LRESULT CButton_FaxExeTool::OnCommand(CMsgInfo& msg) {
    HWND dialog = m_hDlg;
    if (m_proxy && m_proxy->GetLibrary() && m_proxy->SetHelpFax() != 0) {
        const std::u16string folder = m_proxy->GetPhonebookFolder();
        const DFaxLibrary* library = m_proxy->GetLibrary();
        if (!folder.empty() && library && library->uiPhonebook) {
            // The library may write into the buffer up to the system's path limit: it gets a
            // zero-filled one of at least that size.
            std::vector<char16_t> buffer(std::max<size_t>(folder.size() + 1, MAX_PATH), u'\0');
            folder.copy(buffer.data(), folder.size());
            library->uiPhonebook(dialog, buffer.data());
        }
    }
    return CButton_DOT::OnCommand(msg);
}

CCtrlBase* MakeFaxExeToolButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_FaxExeTool(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

}  // namespace Kwpf
