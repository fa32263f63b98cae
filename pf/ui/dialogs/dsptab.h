// Pages: a tab of the printer's property sheet (added to the driver core's sheet through the
// host's callback), a page of a property-sheet dialog, and the property-sheet dialog that owns
// such pages.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/dspbase.h"
#include "dialogs/dspdlg.h"

namespace Kwpf {

class CDspTab : public CDspBasic {
public:
    CDspTab(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDspTab() override;

    int Create() override;
    LRESULT OnMessage(CMsgInfo& msg) override;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    virtual LRESULT OnSettingsChanged(CMsgInfo& msg);
    virtual LRESULT OnSetActive(CMsgInfo& msg);
    virtual LRESULT OnApply(CMsgInfo& msg);
    virtual LRESULT OnKillActive(CMsgInfo& msg);
    virtual LRESULT OnReset(CMsgInfo& msg);
    virtual LRESULT OnQueryCancel(CMsgInfo& msg);
    virtual LRESULT OnDeferredOpenCheck(CMsgInfo& msg);

    // The procedure of the pages of both kinds: the display comes from the PROPSHEETPAGEW's lParam
    // at WM_INITDIALOG and from the window's DWLP_USER slot afterwards.
    static INT_PTR CALLBACK PageDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HANDLE GetActivationContext() const { return m_actCtx; }

protected:
    // The page record of the tab's template, procedure, title and display (no activation
    // context).
    void FillPageRecord(PROPSHEETPAGEW& page);
    // A page-notification answer: into DWLP_MSGRESULT, the procedure answers TRUE.
    LRESULT NotifyResult(LRESULT value);
    // The security-watermark product's conflict check of an apply; true when the apply may go on.
    bool CheckSecurityWatermark();

    HANDLE m_actCtx = INVALID_HANDLE_VALUE;
};

class CDspPropPage : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSettingsChanged(CMsgInfo& msg) override;
    LRESULT OnApply(CMsgInfo& msg) override;
    virtual bool FillPageInfo(PROPSHEETPAGEW& page);
};

class CDspPropSheet : public CDspDlg {
public:
    CDspPropSheet(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDspPropSheet() override;

    INT_PTR Open() override;
    virtual void SetStartPage(const std::string& pageName);
    virtual void CreatePages();

    size_t PageCount() const { return m_pages.size(); }
    int GetStartPage() const { return m_startPage; }

private:
    std::vector<std::unique_ptr<CDspPropPage>> m_pages;
    int m_startPage = 0;
};

// The plug-in's own activation context (its module file, resource 2); INVALID_HANDLE_VALUE when
// it cannot be made.
HANDLE CreatePlugInActivationContext();

// Keeps the plug-in's activation context active for a scope (a modal dialog or sheet).
class CActivationScope {
public:
    CActivationScope();
    ~CActivationScope();
    CActivationScope(const CActivationScope&) = delete;
    CActivationScope& operator=(const CActivationScope&) = delete;

private:
    HANDLE m_context = INVALID_HANDLE_VALUE;
    ULONG_PTR m_cookie = 0;
};

}  // namespace Kwpf
