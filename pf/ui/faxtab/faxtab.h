// The fax tab: "IsOpenFaxTab" is "True" while it is the tab shown, so that the rules know it;
// its fax tool button opens the fax library's phone book.
#pragma once
#include <windows.h>

#include <string>

#include "controls/button.h"
#include "dialogs/dsptab.h"

namespace Kwpf {

class CDFaxHandlerProxy;
struct CtrlTableArgs;

class CTabFax : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

class CButton_FaxExeTool : public CButton_DOT {
public:
    CButton_FaxExeTool(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       const std::string& dialogName);
    ~CButton_FaxExeTool() override;
    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    CDFaxHandlerProxy* m_proxy = nullptr;
};

CCtrlBase* MakeFaxExeToolButton(const CtrlTableArgs& args);

}  // namespace Kwpf
