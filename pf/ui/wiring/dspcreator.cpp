// The display factory: the display class of each layout name that has one of its own, else a
// plain display by the layout item's type. The one place that names every display class.
#include "dialogs/dspcreator.h"

#include <initializer_list>
#include <new>

#include "about/about.h"
#include "accounting/accounting.h"
#include "accounting/secureprint.h"
#include "accounting/userdetailsdlg.h"
#include "basictab/basictab.h"
#include "basictab/posterbooklet.h"
#include "colourtab/profiles.h"
#include "configtab/configtab.h"
#include "dialogs/dsptab.h"
#include "favorites/faveditor.h"
#include "favorites/favpclsave.h"
#include "favorites/favpsdialogs.h"
#include "faxtab/faxtab.h"
#include "finishing/finishingdlgs.h"
#include "forms/customformdlg.h"
#include "model/datamgr.h"
#include "papertab/papertab.h"
#include "perfectbinding/pbpages.h"
#include "specialpages/spdialogs.h"
#include "specialpages/sptab.h"
#include "treetabs/dspadvanced.h"
#include "watermarktab/wmeditor.h"
#include "watermarktab/wmtabs.h"

namespace Kwpf {

namespace {

// Layout item types.
constexpr DWORD kTypeTab = 1;
constexpr DWORD kTypeDialog = 2;
constexpr DWORD kTypePropSheet = 3;
constexpr DWORD kTypePropPage = 4;

// The layout type of a name; 0 for a name the layout does not know.
DWORD LayoutType(IDataMgr* dataMgr, const std::string& name) {
    // Without a data manager the answer is 0, which matches none of the four type constants. The
    // plain displays are then refused, while a name with a class of its own is still made and is
    // handed the null manager.
    if (!dataMgr) return 0;
    try {
        return dataMgr->GetLayoutTypeID(name);
    } catch (...) {
        // A lookup that throws counts as an unknown name, so the create methods end in a null
        // result instead of letting the exception out.
        return 0;
    }
}

// The name and mayChange swap places here: the factory passes mayChange first, the constructors
// take the name first. A failed allocation gives null, so a caller must test the pointer before
// using it; an exception from the constructor itself still passes through. Nothing here keeps or
// deletes the object, the raw pointer goes to the caller.
template <typename T>
T* Make(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name) {
    return new (std::nothrow) T(uiInfo, dataMgr, name, mayChange);
}

// Compares whole names, case included. A prefix match would not do: DLG_D040_SPSpecifyPaperSize
// and DLG_D040_SPSpecifyPaperSize2nd lead to different classes.
bool Is(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (name == n) return true;
    }
    return false;
}

// Gives each dialog class a function of one and the same type, so that its address fits the table
// in CreateDlg. Make<T> returns T*, which would be a different function type for each class. T
// must derive from CDspDlg for the return to compile.
template <typename T>
CDspDlg* MakeDlg(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name) {
    return Make<T>(uiInfo, dataMgr, mayChange, name);
}

}  // namespace

// Names are tried first and the layout type last, so a listed name gets its class whatever type
// the layout gives it. Null means either a name that is no tab or a failed allocation; the caller
// cannot tell which.
CDspBase* CDspCreator::CreateTab(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name) {
    if (name == "TAB_T003_PaperOutput") return Make<CTabPaperOutput>(uiInfo, dataMgr, mayChange, name);
    if (name == "TAB_T007_Advanced") {
        auto* tab = Make<CDspAdvanced>(uiInfo, dataMgr, mayChange, name);
        // Setup is a second step on the finished object, skipped when the allocation failed.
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
    // For example, an unlisted name of type 1 becomes a plain tab, while one of type 2 gives null
    // here and is left to CreateDlg.
    if (LayoutType(dataMgr, name) == kTypeTab) return Make<CDspTab>(uiInfo, dataMgr, mayChange, name);
    return nullptr;
}

CDspDlg* CDspCreator::CreateDlg(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, int mayChange, const std::string& name) {
    // The names are only a view of an array that the braces of the table create and that lives as
    // long as the static table. Assigning a new braced list to an entry later would leave it
    // pointing at a dead array.
    struct Entry {
        std::initializer_list<const char*> names;
        CDspDlg* (*make)(CSystemUIInfo*, IDataMgr*, int, const std::string&);
    };
    // Built once, on the first call, and only read afterwards. A new dialog class needs just a row
    // here.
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
        // The asked name is passed on, not the first of the row, so a class that serves several
        // names receives the one that was wanted: DLG_D014_FoldingWithTrimmer reaches CDlgFolding
        // as itself.
        if (Is(name, entry.names)) return entry.make(uiInfo, dataMgr, mayChange, name);
    }
    const DWORD type = LayoutType(dataMgr, name);
    if (type == kTypePropSheet) {
        auto* sheet = Make<CDspPropSheet>(uiInfo, dataMgr, mayChange, name);
        // The pages are made once the sheet is fully constructed, before the caller sees it.
        if (sheet) sheet->CreatePages();
        return sheet;
    }
    if (type == kTypeDialog) return Make<CDspDlg>(uiInfo, dataMgr, mayChange, name);
    return nullptr;
}

// The three named pages are made whatever type was found; the type decides only for the other
// names, where anything but 4 gives null. Each class named here must derive from CDspPropPage,
// also those with a dialog prefix.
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

}  // namespace Kwpf
