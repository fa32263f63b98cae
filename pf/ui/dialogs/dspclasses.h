// The thin display classes whose own code is what they do on opening and closing.
#pragma once
#include <windows.h>

#include <string>

#include "dialogs/dspcreator.h"
#include "dialogs/dsptab.h"
#include "featurepages/accounting.h"
#include "featurepages/papertab.h"
#include "featurepages/secureprint.h"

namespace Kwpf {

// ---- Tabs ----------------------------------------------------------------------------------

#define KWPF_TAB_SHELL(Name)              \
    class Name : public CDspTab {         \
    public:                               \
        using CDspTab::CDspTab;           \
    };
KWPF_TAB_SHELL(CTabLayoutWatermark)
KWPF_TAB_SHELL(CTabWatermarkForm)
KWPF_TAB_SHELL(CTabTrayOutput)
#undef KWPF_TAB_SHELL

class CTabPerfectBinding : public CDspTab {
public:
    using CDspTab::CDspTab;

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

#define KWPF_DLG_SHELL(Name)              \
    class Name : public CDspDlg {         \
    public:                               \
        using CDspDlg::CDspDlg;           \
    };
KWPF_DLG_SHELL(CDlgSaveSetting)
KWPF_DLG_SHELL(CDlgLoadSetting)
KWPF_DLG_SHELL(CDlgEditWatermark)
KWPF_DLG_SHELL(CDlgAbout)
KWPF_DLG_SHELL(CDlgEnterUserDetails)
KWPF_DLG_SHELL(CDlgAddCovers)
KWPF_DLG_SHELL(CDlgAddInserts)
KWPF_DLG_SHELL(CDlgAddExceptions)
KWPF_DLG_SHELL(CDlgSpecifyPaperSize)
KWPF_DLG_SHELL(CDlgMixedSizeSettings)
KWPF_DLG_SHELL(CDlgSepcialPage)
KWPF_DLG_SHELL(CDlgSPSpecifyPaperSize)
KWPF_DLG_SHELL(CDlgSPSpecifyPaperSize2nd)
#undef KWPF_DLG_SHELL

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
KWPF_MARKER_DLG(CDlgBookletCreation, "IsOpenBookletCreationDialog")
KWPF_MARKER_DLG(CDlgSeparatorsCovers, "IsOpenSeparatorsCoversDialog")
KWPF_MARKER_DLG(CDlgTransparencySeparators, "IsOpenTransparencySeparatorsDialog")
KWPF_MARKER_DLG(CDlgFolding, "IsOpenFoldingDialog")
KWPF_MARKER_DLG(CDlgTrimmerSquareFold, "IsOpenTrimmerSquareFoldDialog")
KWPF_MARKER_DLG(CDlgPosterBooklet, "IsOpenPosterBookletDialog")
KWPF_MARKER_DLG(CDlgAdvancedTraySelection, "IsOpenAdvancedTraySelection")
#undef KWPF_MARKER_DLG

class CDlgCustomForm : public CDspDlg {
public:
    CDlgCustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    CForm* GetForms() const { return m_forms; }

private:
    CForm* m_forms = nullptr;  // the process-wide forms holder, not owned
};

class CDlgEditSetting : public CDspDlg {
public:
    CDlgEditSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange);
    ~CDlgEditSetting() override;

private:
    BYTE m_flag = 0;
};

class CDlgFavoriteSaveSetting : public CDspDlg {
public:
    using CDspDlg::CDspDlg;

private:
    BYTE m_flag = 0;
};

// ---- Pages of property-sheet dialogs ---------------------------------------------------------

#define KWPF_PAGE_SHELL(Name)             \
    class Name : public CDspPropPage {    \
    public:                               \
        using CDspPropPage::CDspPropPage; \
    };
KWPF_PAGE_SHELL(CDlgProFileSettings)
KWPF_PAGE_SHELL(CPropPageEdgeErase)
KWPF_PAGE_SHELL(CDlgBodyFinishingSettings)
#undef KWPF_PAGE_SHELL

}  // namespace Kwpf
