// The custom paper forms dialog: it keeps the process-wide forms holder of its printer, starts
// from the job's paper size and ends by making the selected form, or the size entered, the job's
// paper size.
#pragma once
#include <windows.h>

#include <string>

#include "dialogs/dspdlg.h"

namespace Kwpf {

class CForm;

class CDlgCustomForm : public CDspDlg {
public:
    CDlgCustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    CForm* GetForms() const { return m_forms; }
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    // Chooses the selected form or the entered size as the job's paper size.
    void OnOK(CMsgInfo& msg) override;

private:
    CForm* m_forms = nullptr;  // the process-wide forms holder, not owned
};

}  // namespace Kwpf
