// Displays: every page, tab and dialog of the user interface is named after a layout item of the
// device description and hosts the controls named by its children. CDspBase holds what every
// display needs; CDspBasic adds the dialog template, the window, the controls and the routing of
// window messages to them.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ctrcreator.h"
#include "controls/ctrlbase.h"
#include "controls/msginfo.h"
#include "controls/tooltip.h"

namespace Kwpf {

class CSystemUIInfo;
class IDataMgr;

// A message to show once the display's page is visible.
class CPendingMessage {
public:
    virtual ~CPendingMessage() = default;
    virtual void Show() = 0;
};

class CDspBase {
public:
    CDspBase(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    CDspBase(const CDspBase&) = delete;
    CDspBase& operator=(const CDspBase&) = delete;

    virtual ~CDspBase();
    virtual int Create() = 0;
    virtual void SetParentWindow(HWND parent);
    virtual const std::string& GetName();
    virtual CSystemUIInfo* GetUIInfo();
    virtual IDataMgr* GetDataMgr();
    virtual HWND GetParentWindow();
    virtual int CanChangeSettings();
    virtual LONG_PTR GetPageHandle();
    virtual void SetPageHandle(LONG_PTR handle);
    // The open-time work of the first page; nothing at this level.
    // The first page of a sheet brings the settings into a consistent state before anything shows:
    // classifies how the sheet was opened, loads the settings (marking them loaded), runs the
    // open-time rules and queues the messages that need a visible page. Later calls with
    // skipWhenLoaded set find the settings loaded and return.
    virtual int InitializeOnOpen(bool skipWhenLoaded, HWND window);
    // True unless the setting "pfsst_UseToolTip" reads "Off" (a failed read counts as enabled).
    virtual bool IsToolTipEnabled();
    virtual void DeletePendingMessages();

    // The open-time rules (run by InitializeOnOpen of the displays that show pages).
    void ResetConstrainedPublicFeatures(HWND parent);
    void RunOpenRules(HWND parent);
    void CheckJobTypeOnOpen(HWND parent);
    void ApplyLeafwiseOutputSize();
    void ApplyTraySelectionMethod();
    void CheckSecurePrintPasscode();
    void CheckMarginEntries();
    void ApplyHeaderFooterLimit();
    bool GetOpenDefault(const std::string& feature, std::string& value);
    bool IsSingleCopySamplePrint();
    bool IsSecureJobWithoutUserId();
    bool IsTracedToPrinterProperty(const std::string& feature, const std::string& option);
    bool HasPrinterPropertyFeature(const std::vector<std::string>& names);
    // The work of InitializeOnOpen for the pages (tabs and tree tabs); see InitializeOnOpen.
    int RunOpenTimeInitialization(bool skipWhenLoaded, HWND window);

    // Queues a message to show later (ownership passes).
    void QueuePendingMessage(CPendingMessage* message) { m_pending.emplace_back(message); }
    size_t PendingMessageCount() const { return m_pending.size(); }

protected:
    CSystemUIInfo* m_uiInfo;
    IDataMgr* m_dataMgr;
    std::string m_name;
    int m_mayChange;
    HWND m_hParent = nullptr;
    LONG_PTR m_pageHandle = 0;
    std::vector<std::unique_ptr<CPendingMessage>> m_pending;
};

class CDspBasic : public CDspBase {
public:
    // Reads the layout item's template id ("Resource"), help topic ("*HelpTopic:") and title
    // ("Name", a string of the libraries the attribute names); what is missing stays empty.
    CDspBasic(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDspBasic() override;

    virtual void SetFocusControl(const std::string& controlName);
    virtual HWND GetWindow();
    virtual int GetResourceId();
    virtual const std::u16string& GetTitle();
    virtual void* GetAttachedData();
    virtual void SetAttachedData(void* data);
    // Ownership passes: a control that fails to initialise is deleted, otherwise it joins the list.
    virtual void AddControl(CCtrlBase* control);
    // Keeps the window, puts the display in its DWLP_USER slot and makes the tooltip (256 pixels).
    virtual void AttachWindow(HWND window);
    virtual LRESULT OnMessage(CMsgInfo& msg);
    virtual bool OnRefresh(CMsgInfo& msg);
    virtual bool UpdateHotKeyTable(CMsgInfo& msg);
    virtual LRESULT OnInitDialog(CMsgInfo& msg);
    virtual LRESULT OnNotify(CMsgInfo& msg);
    virtual LRESULT OnDrawItem(CMsgInfo& msg);
    virtual LRESULT OnCommand(CMsgInfo& msg);
    virtual LRESULT OnHScroll(CMsgInfo& msg);
    virtual LRESULT OnDateTimeChange(CMsgInfo& msg);
    virtual LRESULT OnDeltaPos(CMsgInfo& msg);
    virtual LRESULT OnClick(CMsgInfo& msg);
    virtual LRESULT OnDblClick(CMsgInfo& msg);
    virtual LRESULT OnItemChanged(CMsgInfo& msg);
    virtual LRESULT OnListKeyDown(CMsgInfo& msg);
    virtual LRESULT OnGetToolTipText(CMsgInfo& msg);
    virtual LRESULT OnCtlColorStatic(CMsgInfo& msg);
    virtual int InitControls(CMsgInfo& msg);
    virtual LRESULT OnDestroy(CMsgInfo& msg);
    virtual LRESULT OnContextMenu(CMsgInfo& msg);
    virtual LRESULT OnHelp(CMsgInfo& msg);
    virtual bool ValidateControls();
    virtual bool CanApply(CMsgInfo& msg);
    virtual bool NotifyControlsClosing(CMsgInfo& msg);
    virtual CCtrlBase* FindControl(CMsgInfo& msg);
    virtual CCtrlBase* FindControlByWindow(CMsgInfo& msg);
    virtual void CreateControls();

    // Sets "Units" back to its "DefaultOption" when it differs; nothing when either cannot be read.
    void ApplyDefaultUnits();

    size_t ControlCount() const { return m_controls.size(); }
    CToolTip& GetToolTip() { return m_toolTip; }

protected:
    int m_resourceId = 0;
    HWND m_hWnd = nullptr;
    std::string m_helpTopic;
    std::u16string m_title;
    CToolTip m_toolTip;
    std::vector<std::unique_ptr<CCtrlBase>> m_controls;
    void* m_attachedData = nullptr;
    std::string m_focusControl;
};

}  // namespace Kwpf
