// The thin display classes whose own code is what they do on opening and closing.
#pragma once
#include <windows.h>

#include <string>

#include "dialogs/dspcreator.h"
#include "dialogs/dsptab.h"
#include "specialpages/spdialogs.h"
#include "accounting/accounting.h"
#include "papertab/papertab.h"
#include "accounting/secureprint.h"

namespace Kwpf {

// ---- Tabs ----------------------------------------------------------------------------------

#define KWPF_TAB_SHELL(Name)              \
    class Name : public CDspTab {         \
    public:                               \
        using CDspTab::CDspTab;           \
    };
KWPF_TAB_SHELL(CTabTrayOutput)
#undef KWPF_TAB_SHELL

// The watermark tabs reconcile the current watermark with the stored ones each time they show
// (watermarktab/wmtabs.cpp).
class CTabLayoutWatermark : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
};

class CTabWatermarkForm : public CTabLayoutWatermark {
public:
    using CTabLayoutWatermark::CTabLayoutWatermark;
};

class CTabPerfectBinding : public CDspTab {
public:
    using CDspTab::CDspTab;
    // The first time only, brings the special-page rules up to date (perfectbinding/pbpages.cpp).
    LRESULT OnSetActive(CMsgInfo& msg) override;

private:
    BYTE m_flag = 0;
};

// Keeps "IsOpenFaxTab" "True" while the fax tab is the one shown.
class CTabFax : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

// Brings the special-pages rules up to date as the tab shows, and evaluates them as it is left.
class CTabSepcialPage : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

// The printer's configuration tab: a change of the account-display settings resets the
// user-details settings and stores them when applied.
class CTabConfiguration : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnApply(CMsgInfo& msg) override;

private:
    std::string m_adminDisplay;
    std::string m_userDisplay;
};

// ---- Dialogs -------------------------------------------------------------------------------

// The print-time user details: its opening resets and chooses the account entries, its OK checks
// the billing-ID password's length.
class CDlgEnterUserDetails : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;
};

// Hides the old-style frame (item 30081) under the newer corporate design.
class CDlgAbout : public CDspDlg {
public:
    using CDspDlg::CDspDlg;
    int InitControls(CMsgInfo& msg) override;
};

// The dialogs that set an open marker while they are open clear it when they are destroyed.
class CDspDlgWithOpenMarker : public CDspDlg {
public:
    CDspDlgWithOpenMarker(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange,
                          const char* marker)
        : CDspDlg(uiInfo, dataMgr, name, mayChange), m_marker(marker) {}
    ~CDspDlgWithOpenMarker() override;

private:
    const char* m_marker;
};

#define KWPF_MARKER_DLG(Name, Marker)                                                              \
    class Name : public CDspDlgWithOpenMarker {                                                    \
    public:                                                                                        \
        Name(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)    \
            : CDspDlgWithOpenMarker(uiInfo, dataMgr, name, mayChange, Marker) {}                   \
    };
#undef KWPF_MARKER_DLG

// "IsOpenAdvancedTraySelection" is "True" while the dialog exists (perfectbinding/pbpages.cpp).
class CDlgAdvancedTraySelection : public CDspDlgWithOpenMarker {
public:
    CDlgAdvancedTraySelection(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
        : CDspDlgWithOpenMarker(uiInfo, dataMgr, name, mayChange, "IsOpenAdvancedTraySelection") {}
    LRESULT OnInitDialog(CMsgInfo& msg) override;
};

// The poster and booklet dialog marks itself open from its initialisation on, so that the rules
// of the description know it is shown.
class CDlgPosterBooklet : public CDspDlgWithOpenMarker {
public:
    CDlgPosterBooklet(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
        : CDspDlgWithOpenMarker(uiInfo, dataMgr, name, mayChange, "IsOpenPosterBookletDialog") {}
    LRESULT OnInitDialog(CMsgInfo& msg) override;
};

class CDlgCustomForm : public CDspDlg {
public:
    CDlgCustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    CForm* GetForms() const { return m_forms; }
    // Starts from the job's paper size (forms/customformdlg.cpp).
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    // Chooses the selected form or the entered size as the job's paper size.
    void OnOK(CMsgInfo& msg) override;

private:
    CForm* m_forms = nullptr;  // the process-wide forms holder, not owned
};

class CWaterMarkList;

// The watermark editor (watermarktab/wmeditor.cpp): creates a user watermark or edits the current
// one, and stores it under its name on OK.
class CDlgEditWatermark : public CDspDlg {
public:
    CDlgEditWatermark(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    void OnOK(CMsgInfo& msg) override;

private:
    CWaterMarkList* m_list;  // the process's watermark list, not owned
};

class CDlgEditSetting : public CDspDlg {
public:
    CDlgEditSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDlgEditSetting() override;
    // Every control accepts its input: the working copy is committed when the window goes.
    void OnOK(CMsgInfo& msg) override;
    LRESULT OnDestroy(CMsgInfo& msg) override;

private:
    BYTE m_flag = 0;
};

// ---- Pages of property-sheet dialogs ---------------------------------------------------------

#define KWPF_PAGE_SHELL(Name)             \
    class Name : public CDspPropPage {    \
    public:                               \
        using CDspPropPage::CDspPropPage; \
    };
#undef KWPF_PAGE_SHELL

// The body finishing page: inconsistent perfect-binding settings go back to their defaults as it
// opens; a marked paper size keeps it from applying; the finishing length is never the shorter
// side (perfectbinding/pbpages.cpp).
class CDlgBodyFinishingSettings : public CDspPropPage {
public:
    using CDspPropPage::CDspPropPage;
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnApply(CMsgInfo& msg) override;
};

// The edge-erase page: "IsOpenEdgeErasePropPage" is "True" exactly while it is the active page,
// so that the rules know it is open.
class CPropPageEdgeErase : public CDspPropPage {
public:
    using CDspPropPage::CDspPropPage;
    LRESULT OnSetActive(CMsgInfo& msg) override;
    LRESULT OnKillActive(CMsgInfo& msg) override;
};

// Checks the colour-profile files in use before the page shows them.
class CDlgProFileSettings : public CDspPropPage {
public:
    using CDspPropPage::CDspPropPage;
    LRESULT OnSetActive(CMsgInfo& msg) override;
};

}  // namespace Kwpf
