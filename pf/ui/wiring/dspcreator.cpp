// The display factory and the opening and closing work of the thin display classes.
#include "dialogs/dspcreator.h"

#include "dialogs/dspclasses.h"

#include <cstring>
#include <list>
#include <new>
#include <vector>

#include "uihost/uiinfo.h"
#include "favorites/favoritecache.h"
#include "favorites/favpclsave.h"
#include "favorites/favpsdialogs.h"
#include "finishing/finishingdlgs.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "paper/forms.h"
#include "specialpages/spconstraintmgr.h"
#include "specialpages/spevaluator.h"
#include "specialpages/splistmodel.h"
#include "treetabs/dspadvanced.h"

namespace Kwpf {

namespace {

// Layout item types.
constexpr DWORD kTypeTab = 1;
constexpr DWORD kTypeDialog = 2;
constexpr DWORD kTypePropSheet = 3;
constexpr DWORD kTypePropPage = 4;

// The layout type of a name; 0 for a name the layout does not know.
DWORD LayoutType(IDataMgr* dataMgr, const std::string& name) {
    if (!dataMgr) return 0;
    try {
        return dataMgr->GetLayoutTypeID(name);
    } catch (...) {
        return 0;
    }
}

template <typename T>
T* Make(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name) {
    return new (std::nothrow) T(uiInfo, dataMgr, name, mayChange);
}

bool Is(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (name == n) return true;
    }
    return false;
}

template <typename T>
CDspDlg* MakeDlg(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name) {
    return Make<T>(uiInfo, dataMgr, mayChange, name);
}

}  // namespace

CDspBase* CDspCreator::CreateTab(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name) {
    if (name == "TAB_T003_PaperOutput") return Make<CTabPaperOutput>(uiInfo, dataMgr, mayChange, name);
    if (name == "TAB_T007_Advanced") {
        auto* tab = Make<CDspAdvanced>(uiInfo, dataMgr, mayChange, name);
        if (tab) tab->Setup();
        return tab;
    }
    if (name == "TAB_T008_AdvancedConfiguration") {
        auto* tab = Make<CDspAdvancedConfiguration>(uiInfo, dataMgr, mayChange, name);
        if (tab) tab->Setup();
        return tab;
    }
    if (name == "TAB_T010_SpecialPages") return Make<CTabSepcialPage>(uiInfo, dataMgr, mayChange, name);
    if (name == "TAB_T006_LayoutWatermark") return Make<CTabLayoutWatermark>(uiInfo, dataMgr, mayChange, name);
    if (Is(name, {"TAB_T013_Basic", "TAB_T013_Basic_Gen2"})) return Make<CTabBasic>(uiInfo, dataMgr, mayChange, name);
    if (name == "TAB_T014_WatermarkForm") return Make<CTabWatermarkForm>(uiInfo, dataMgr, mayChange, name);
    if (name == "TAB_T012_Fax") return Make<CTabFax>(uiInfo, dataMgr, mayChange, name);
    if (name == "TAB_T001_Configuration") return Make<CTabConfiguration>(uiInfo, dataMgr, mayChange, name);
    if (Is(name, {"TAB_T016_TrayOutput", "TAB_T016_TrayOutput_Gen2"})) {
        return Make<CTabTrayOutput>(uiInfo, dataMgr, mayChange, name);
    }
    if (name == "TAB_T018_PerfectBinding") return Make<CTabPerfectBinding>(uiInfo, dataMgr, mayChange, name);
    if (LayoutType(dataMgr, name) == kTypeTab) return Make<CDspTab>(uiInfo, dataMgr, mayChange, name);
    return nullptr;
}

CDspDlg* CDspCreator::CreateDlg(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name) {
    struct Entry {
        std::initializer_list<const char*> names;
        CDspDlg* (*make)(CSystemUIInfo*, IDataMgr*, int, const std::string&);
    };
    static const Entry kTable[] = {
        {{"DLG_D066_AdvancedTraySelection"}, &MakeDlg<CDlgAdvancedTraySelection>},
        {{"DLG_D008_SeparatorsCovers"}, &MakeDlg<CDlgSeparatorsCovers>},
        {{"DLG_D009_TransparencySeparators", "DLG_D060_TransparencySeparators"}, &MakeDlg<CDlgTransparencySeparators>},
        {{"DLG_D018_SaveSetting"}, &MakeDlg<CDlgSaveSetting>},
        {{"DLG_D019_LoadSetting"}, &MakeDlg<CDlgLoadSetting>},
        {{"DLG_D026_EditWatermark"}, &MakeDlg<CDlgEditWatermark>},
        {{"DLG_D029_About"}, &MakeDlg<CDlgAbout>},
        {{"DLG_D030_EnterUserDetails"}, &MakeDlg<CDlgEnterUserDetails>},
        {{"DLG_D035_AddCovers"}, &MakeDlg<CDlgAddCovers>},
        {{"DLG_D036_AddInserts"}, &MakeDlg<CDlgAddInserts>},
        {{"DLG_D037_AddExceptions"}, &MakeDlg<CDlgAddExceptions>},
        {{"DLG_D034_SpecifyPaperSize"}, &MakeDlg<CDlgSpecifyPaperSize>},
        {{"DLG_D010_MixedSizeSettings", "DLG_D010_MixedSizeSettings_Second"}, &MakeDlg<CDlgMixedSizeSettings>},
        {{"D032_InstallableOptions"}, &MakeDlg<CDlgSpecifyPaperSize>},
        {{"DLG_D045_SpecialPages"}, &MakeDlg<CDlgSepcialPage>},
        {{"DLG_D040_SPSpecifyPaperSize"}, &MakeDlg<CDlgSPSpecifyPaperSize>},
        {{"DLG_D040_SPSpecifyPaperSize2nd"}, &MakeDlg<CDlgSPSpecifyPaperSize2nd>},
        {{"DLG_D052_CustomForm"}, &MakeDlg<CDlgCustomForm>},
        {{"DLG_D016_BookletCreation", "DLG_D025_BookletFinishing"}, &MakeDlg<CDlgBookletCreation>},
        {{"DLG_D048_EditSetting"}, &MakeDlg<CDlgEditSetting>},
        {{"DLG_D058_SaveSetting"}, &MakeDlg<CDlgFavoriteSaveSetting>},
        {{"DLG_D059_TrimmerSquareFold"}, &MakeDlg<CDlgTrimmerSquareFold>},
        {{"DLG_D014_Folding", "DLG_D014_FoldingWithTrimmer"}, &MakeDlg<CDlgFolding>},
        {{"DLG_D061_PosterBooklet", "DLG_D061_PosterBookletWithTrimmer", "DLG_D061_PosterBooklet_Creep",
          "DLG_D061_PosterBookletWithTrimmer_Creep"},
         &MakeDlg<CDlgPosterBooklet>},
        {{"DLG_D001_Accounting"}, &MakeDlg<CDlgAccounting>},
        {{"DLG_D002_SecurePrint"}, &MakeDlg<CDlgSecurePrint>},
        {{"DLG_D003_SamplePrint"}, &MakeDlg<CDlgSamplePrint>},
    };
    for (const Entry& entry : kTable) {
        if (Is(name, entry.names)) return entry.make(uiInfo, dataMgr, mayChange, name);
    }
    const DWORD type = LayoutType(dataMgr, name);
    if (type == kTypePropSheet) {
        auto* sheet = Make<CDspPropSheet>(uiInfo, dataMgr, mayChange, name);
        if (sheet) sheet->CreatePages();
        return sheet;
    }
    if (type == kTypeDialog) return Make<CDspDlg>(uiInfo, dataMgr, mayChange, name);
    return nullptr;
}

CDspPropPage* CDspCreator::CreatePropPage(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange,
                                          const std::string& name) {
    const DWORD type = LayoutType(dataMgr, name);
    if (name == "CTAB_C002_ProFileSettings") return Make<CDlgProFileSettings>(uiInfo, dataMgr, mayChange, name);
    if (name == "CTAB_C004_EdgeErase") return Make<CPropPageEdgeErase>(uiInfo, dataMgr, mayChange, name);
    if (name == "CTAB_C008_BodyFinishingSettings") {
        return Make<CDlgBodyFinishingSettings>(uiInfo, dataMgr, mayChange, name);
    }
    if (type == kTypePropPage) return Make<CDspPropPage>(uiInfo, dataMgr, mayChange, name);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Tabs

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

LRESULT CTabSepcialPage::OnSetActive(CMsgInfo& msg) {
    if (m_dataMgr) {
        CSPConstraintMgr::GetInstance().Update(m_dataMgr);
        const int32_t key = 0;
        if (CSP_ListViewDisplayInfo* list = GetSpecialPagesList(GetSpecialPagesRegistry(), &key)) {
            list->LoadFromSetting(m_dataMgr);
        }
    }
    return CDspTab::OnSetActive(msg);
}

LRESULT CTabSepcialPage::OnKillActive(CMsgInfo& msg) {
    if (m_dataMgr) {
        CSPConstraintEvaluator evaluator(m_dataMgr);
        evaluator.Evaluate();
    }
    return CDspTab::OnKillActive(msg);
}

LRESULT CTabConfiguration::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr) {
        m_dataMgr->GetOptionString("DisplayPreviousAccountSettings_Admin", m_adminDisplay);
        m_dataMgr->GetOptionString("DisplayPreviousAccountSettings_User", m_userDisplay);
    }
    return CDspTab::OnInitDialog(msg);
}

LRESULT CTabConfiguration::OnApply(CMsgInfo& msg) {
    if (m_dataMgr) {
        std::string admin;
        std::string user;
        m_dataMgr->GetOptionString("DisplayPreviousAccountSettings_Admin", admin);
        m_dataMgr->GetOptionString("DisplayPreviousAccountSettings_User", user);
        if (admin != m_adminDisplay || user != m_userDisplay) {
            std::list<std::string> items;
            try {
                m_dataMgr->EnumLayout("DLG_D030_EnterUserDetails", items, false);
            } catch (...) {
                items.clear();
            }
            for (const std::string& item : items) {
                std::vector<std::string> features;
                try {
                    m_dataMgr->GetFeatures(item, features);
                } catch (...) {
                    features.clear();
                }
                for (const std::string& feature : features) {
                    std::vector<std::string> defaults;
                    if (m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults) == S_OK &&
                        defaults.size() == 1) {
                        m_dataMgr->SetOptionString(feature, defaults.front());
                    }
                }
            }
            m_dataMgr->SaveSettings(m_uiInfo ? m_uiInfo->GetPrinter() : nullptr, 4);
            m_adminDisplay = admin;
            m_userDisplay = user;
        }
    }
    return CDspTab::OnApply(msg);
}

// ---------------------------------------------------------------------------------------------
// Dialogs

CDspDlgWithOpenMarker::~CDspDlgWithOpenMarker() {
    if (m_dataMgr) m_dataMgr->SetOptionString(m_marker, "False");
}

CDlgCustomForm::CDlgCustomForm(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspDlg(uiInfo, dataMgr, name, mayChange) {
    // The forms holder reads the printer's description: without a printer there is none to keep.
    IDeviceModelMgr* manager = dataMgr ? dataMgr->GetDeviceModelMgr() : nullptr;
    if (!manager || !manager->GetPrinterHandle()) return;
    try {
        m_forms = CForm::GetInstance(manager);
    } catch (...) {
        m_forms = nullptr;
    }
}

CDlgEditSetting::CDlgEditSetting(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, const std::string& name, int mayChange)
    : CDspDlg(uiInfo, dataMgr, name, mayChange) {
    SetAttachedData(new (std::nothrow) CFavoriteDataCache(dataMgr));
}

CDlgEditSetting::~CDlgEditSetting() {
    delete static_cast<CFavoriteDataCache*>(GetAttachedData());
    SetAttachedData(nullptr);
}

}  // namespace Kwpf
