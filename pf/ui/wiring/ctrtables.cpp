// The per-dialog control tables, their makers and the order they are tried in: the one place
// that names the control classes of every feature.
#include "controls/ctrtables.h"

#include <iterator>
#include <new>

#include "about/about.h"
#include "accounting/accounting.h"
#include "accounting/secureprint.h"
#include "accounting/userdetailsdlg.h"
#include "advanceddialogs/emailurl.h"
#include "advanceddialogs/formfiles.h"
#include "advanceddialogs/headerfooter.h"
#include "basictab/basictab.h"
#include "basictab/papersizezoom.h"
#include "basictab/posterbooklet.h"
#include "colourtab/colourpages.h"
#include "colourtab/previews.h"
#include "colourtab/profiles.h"
#include "configtab/optionsdlg.h"
#include "controls/button.h"
#include "controls/ctlchoice.h"
#include "controls/ctledit.h"
#include "controls/ctlicon.h"
#include "controls/ctlinputbin.h"
#include "controls/ctlnumber.h"
#include "controls/ctlpreview.h"
#include "favorites/faveditor.h"
#include "favorites/favpclsave.h"
#include "favorites/favpsdialogs.h"
#include "favorites/favtree.h"
#include "faxtab/faxtab.h"
#include "finishing/creep.h"
#include "finishing/finishingmakers.h"
#include "forms/customform.h"
#include "forms/customformvalues.h"
#include "graphicstab/colour.h"
#include "graphicstab/graphics.h"
#include "graphicstab/printmargins.h"
#include "graphicstab/printposition.h"
#include "model/datamgr.h"
#include "outside/qrzhandler.h"
#include "papertab/finisherbitmaps.h"
#include "papertab/finishingsummary.h"
#include "papertab/outputbin.h"
#include "papertab/outputfavorites.h"
#include "papertab/papersummary.h"
#include "papertab/statuslinks.h"
#include "perfectbinding/pbsummary.h"
#include "perfectbinding/perfectbinding.h"
#include "specialpages/spctlmakers.h"
#include "specialpages/sptabcontrols.h"
#include "uihost/uiinfo.h"
#include "watermarktab/ctlformreg.h"
#include "watermarktab/layoutchoice.h"
#include "watermarktab/wmcontrols.h"
#include "watermarktab/wmeditor.h"
#include "watermarktab/wmlist.h"
#include "watermarktab/wmpreview.h"
#include "watermarktab/wmtabbuttons.h"
#include "wiring/paperoutputmakers.h"

namespace Kwpf {

namespace {

// ---- Makers of the classes that are part of the library ----------------------------------

// Buttons take the asking display's name as their dialog name.
CCtrlBase* MakeButtonDot(const CtrlTableArgs& a) {
    // One maker serves BTN_T003_JobTypeSetup and BTN_T016_OpenStapleOrPunch, since the display's
    // name arrives in the args. The nothrow form turns a failed allocation into a null result,
    // which CreateTableControl takes as "not made" and answers by going on to the later tables. It
    // covers the allocation of the object alone: an exception thrown inside the constructor still
    // leaves the maker. The other makers here allocate in the same way.
    return new (std::nothrow) CButton_DOT(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

// The summary buttons name their tab and the summary box their menu drops down under.
CCtrlBase* MakeButtonSummary(const CtrlTableArgs& a) {
    // Ties a button to the two names its constructor needs and the args do not supply. The struct
    // is local because no other maker has a use for it.
    struct Summary {
        const char* button;
        const char* dialogName;
        const char* summary;
    };
    // Built once and kept for the life of the module; the entries point at string literals, so
    // they stay valid between calls. A new summary button needs an entry here as well as a row in
    // a control table. With the row alone this maker would return null and the button would not
    // get its summary class.
    static const Summary kSummaries[] = {
        {"BTN_T003_SelectFinishing", "TAB_T003_PaperOutput", "EDT_T003_FinishingSummary"},
        {"BTN_T006_Watermark", "TAB_T006_LayoutWatermark", "EDT_T006_Watermark"},
    };
    // The search goes by the control's name and stops at the first hit. For "BTN_T006_Watermark"
    // the first entry does not match and the second does, so the button is made with
    // "TAB_T006_LayoutWatermark" and "EDT_T006_Watermark".
    for (const Summary& s : kSummaries) {
        if (a.name == s.button) {
            // The dialog name comes from the entry and not from a.dialogName, unlike in
            // MakeButtonDot. The button therefore names the same tab whichever display asked for
            // it.
            return new (std::nothrow) CButtonSummary(a.uiInfo, a.dataMgr, a.dialog, a.name, s.dialogName, s.summary);
        }
    }
    // Reached for a name without an entry. Both rows that use this maker, BTN_T003_SelectFinishing
    // and BTN_T006_Watermark, have one, so this answers a row added later without its entry.
    return nullptr;
}

// The transparency trays leave "Auto" without the job's paper; the other paper sources show it.
CCtrlBase* MakeComboBoxInputBin(const CtrlTableArgs& a) {
    // The two names are compared in full, so a further transparency tray has to be added to this
    // test. Any other name, such as CMB_T016_InputBin or CMB_D008_FrontCoverTray, counts as an
    // ordinary paper source.
    const bool transparencyTray = a.name == "CMB_D009_OHPPaperTray" || a.name == "CMB_D060_OHPPaperTray";
    // The flag is passed negated, because the constructor's last argument asks for the paper to be
    // shown: CMB_D009_OHPPaperTray gives false, CMB_D066_InputBin gives true. The class is the
    // same in both cases, so this argument is the whole difference between the rows.
    return new (std::nothrow) CComboBox_InputBinAndPaperInfo(a.uiInfo, a.dataMgr, a.dialog, a.name, !transparencyTray);
}

// Serves BTN_T014_RegisterForm. It hands over the same five arguments as MakePlainButton does, but
// is written out for its one class.
CCtrlBase* MakeButtonRegisterForm(const CtrlTableArgs& a) {
    // The constructor takes the dialog name after the control name; the makers of edit boxes and
    // lists leave that argument out, as their classes have no such parameter.
    return new (std::nothrow) CButton_OpenRegisterForm(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

// Serves the account and domain boxes of D001. Their counterparts on D030 have classes and makers
// of their own, so a change made here does not reach the popup.
CCtrlBase* MakeEditBoxSbcs(const CtrlTableArgs& a) {
    // Nothing but the control's name tells the two boxes apart, so whatever differs between them
    // has to be found by the class from that name.
    return new (std::nothrow) CEditBoxSBCS(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

// Serves the unit groups of many displays, from RBN_D028_Units to RBN_C008_Units. Displays whose
// units need other handling, such as D016, D024 and D046, name a different class and maker in
// their rows.
CCtrlBase* MakeRadioButtonsUnits(const CtrlTableArgs& a) {
    // The closing 3 is the same for each row that uses this maker and does not depend on the args.
    // Changing it here changes all those unit groups together; a group that needs another value
    // needs its own maker.
    return new (std::nothrow) CRadioButtons_Units(a.uiInfo, a.dataMgr, a.dialog, a.name, 3);
}

// The decimal spin boxes differ in the decimals they show and the scale of their stored
// value; the scaling boxes hold percentages, which no unit change converts.
CCtrlBase* MakeSpinEditBoxDecimal(const CtrlTableArgs& a) {
    // Holds the constructor arguments that vary from box to box. The number of decimals and the
    // scale are separate fields because neither follows from the other: the table has 1 with 10, 0
    // with 10 and 2 with 100.
    struct Decimal {
        const char* name;
        int decimals;
        int scale;
        bool convert;
    };
    // Each row that names this maker has its entry here, and the two have to be kept in step: a
    // spin box added to a control table alone would find no entry and would not be made as this
    // class. The order of the entries does not matter to the result, since no name occurs twice.
    static const Decimal kDecimals[] = {
        {"SPN_D024_LeftRightShift", 1, 10, true},      {"SPN_D024_UpDownShift", 1, 10, true},
        {"SPN_D034_CustomPageWidth", 1, 10, true},     {"SPN_D034_CustomPageLength", 1, 10, true},
        {"SPN_D040_CustomPageLength", 1, 10, true},    {"SPN_D040_CustomPageLength2nd", 1, 10, true},
        {"SPN_D040_CustomPageWidth", 1, 10, true},     {"SPN_D040_CustomPageWidth2nd", 1, 10, true},
        {"SPN_D026_wmHorizontal", 0, 10, true},        {"SPN_D026_wmVertical", 0, 10, true},
        {"SPN_D028_MarginShiftSide1", 0, 10, true},    {"SPN_D028_MarginShiftSide2", 0, 10, true},
        {"SPN_D061_CenterMarginWidth", 0, 10, true},   {"SPN_D061_CreepSize", 2, 100, true},
        {"SPN_D078_CreepSize", 2, 100, true},          {"SPN_D074_ScaleVertical", 2, 100, false},
        {"SPN_D074_ScaleHorizontal", 2, 100, false},
    };
    // A plain walk over a short list, done once for each control that is made. For
    // "SPN_D061_CreepSize" it stops at the entry with 2, 100 and true; for
    // "SPN_D074_ScaleVertical" at the one with 2, 100 and false, so those two boxes differ only in
    // whether a change of units converts them.
    for (const Decimal& d : kDecimals) {
        if (a.name == d.name) {
            // The entry's three values are passed in the order decimals, scale, convert. The first
            // two are both int, so swapping them would still compile and would give the box a
            // wrong scale and a wrong number of decimals.
            return new (std::nothrow) CSpinEditBox_Decimal(a.uiInfo, a.dataMgr, a.dialog, a.name, d.decimals, d.scale,
                                                           d.convert);
        }
    }
    // There is no fallback pair of decimals and scale: a box with an unlisted name is refused
    // rather than made with a guessed scale, which would misread its stored value.
    return nullptr;
}

// Serves the unit labels that stand beside the spin boxes, for example both labels of D028 and all
// four of D071. Labels for units with handling of their own, such as those of D024 and D046, have
// other makers.
CCtrlBase* MakeStaticTextUnits(const CtrlTableArgs& a) {
    // This text class takes the dialog name like the buttons do, and a further argument that is 0
    // for each label made here.
    return new (std::nothrow) CStaticText_Units(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}

// Serves the three information texts of T001 and differs from MakeStaticTextUnits only in the
// class it makes.
CCtrlBase* MakeStaticTextInfo(const CtrlTableArgs& a) {
    // As with the unit labels, the last argument is a fixed 0 and the control's name is what tells
    // the three texts apart.
    return new (std::nothrow) CStaticText_Info(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}

// Serves the colour mode icons of T013 and T016. The booklet icons of the same two displays go
// through MakeClickIconCtrlBooklet instead.
CCtrlBase* MakeClickIcon(const CtrlTableArgs& a) {
    // Both eights are fixed for the two icons. The class needs them besides the usual arguments,
    // which is why MakePlain cannot make it.
    return new (std::nothrow) CClickIconCtrl(a.uiInfo, a.dataMgr, a.dialog, a.name, 8, 8);
}

// Serves the booklet pictures of T006, D016 and D025, which sit in three different tables of the
// chain. A change here reaches all three displays.
CCtrlBase* MakeNupBookletPreview(const CtrlTableArgs& a) {
    // The display is not passed as such; the dialog window and the control's name are what the
    // picture gets to tell where it stands.
    return new (std::nothrow) CBitmapCtrl_NupBooklet(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

// The custom forms dialog's controls share the forms holder of the process.
template <class T>
CCtrlBase* MakeFormControl(const CtrlTableArgs& a) {
    // T has to derive from CCtrlBase and to accept the holder as its last argument; a class that
    // does not fit fails to compile at the row that names it. Every control of the dialog gets its
    // holder through this same call, so the list, the check boxes and the size boxes work on one
    // set of forms. A control given a holder of its own would not see what the others change.
    return new (std::nothrow) T(a.uiInfo, a.dataMgr, a.dialog, a.name, FormsOf(a.dataMgr));
}
// The form maker for classes that also take a dialog name. The choice between this and
// MakeFormControl follows from the constructor's parameters and not from the kind of control:
// besides the save and delete buttons it makes CStaticText_FormSizeInfo, which is a text.
template <class T>
CCtrlBase* MakeFormButton(const CtrlTableArgs& a) {
    // The dialog name stands before the forms holder, in the place where the plain buttons have
    // their last argument.
    return new (std::nothrow) T(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, FormsOf(a.dataMgr));
}
// The watermark buttons that add or delete hold the process's watermark list.
template <class T>
CCtrlBase* MakeWatermarkButton(const CtrlTableArgs& a) {
    // The list comes from the same call that the watermark menu uses for its New and Delete
    // entries, so the buttons and the menu act on one list. CButton_EditWM takes no list and is
    // therefore made by MakePlainButton. BTN_D026_Defaults does come through here, although it
    // stands in the editor and not on the tab.
    return new (std::nothrow)
        T(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, WatermarkListOf(a.dataMgr));
}
// Serves BMP_T014_wmPreviewBitmap on the watermark tab and BMP_D026_wmPreviewBitmap in the editor.
// One class covers both, although only the editor's picture lets the user drag the watermark.
CCtrlBase* MakeWatermarkPreview(const CtrlTableArgs& a) {
    // No flag says which of the two previews is wanted. The class receives the control's name and
    // settles the question for itself, so renaming either control in its table row needs a look at
    // the class as well.
    return new (std::nothrow) CBitmapCtrl_WatermarkPreview(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
// The security-watermark button asks the product through a handler of its own for the printer.
CCtrlBase* MakeOpenVelmoraSettings(const CtrlTableArgs& a) {
    // A missing uiInfo gives a null printer instead of a crash; the handler is then still made and
    // receives the null.
    HANDLE printer = a.uiInfo ? a.uiInfo->GetPrinter() : nullptr;
    // The data manager is guarded in the same way, independently of uiInfo, so either of the two
    // values can be null while the other is set.
    IDeviceModelMgr* manager = a.dataMgr ? a.dataMgr->GetDeviceModelMgr() : nullptr;
    // Made before the button because the button's constructor takes it. Until that constructor has
    // run, the handler belongs to this function.
    auto* handler = new (std::nothrow) CQrzHandler(printer, manager);
    // Without a handler the button would have no use: its ShowByState would turn every state into
    // 8 and its OnCommand would do nothing. The maker gives up here and nothing has to be released
    // yet.
    if (!handler) return nullptr;
    // From here on the button owns the handler: the constructor stores the pointer in a
    // unique_ptr, which deletes it together with the button. The handler must not be deleted or
    // given to a second button afterwards.
    CCtrlBase* button =
        new (std::nothrow) CButton_OpenVelmoraSettings(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, handler);
    // A null button means that the allocation failed and the constructor never ran, so nobody took
    // the handler and it has to be freed here. Deleting it when the button does exist would leave
    // the button with a dangling pointer and free the handler twice.
    if (!button) delete handler;
    // Null after a failed allocation, like the result of the other makers, so the chain needs no
    // special case for this button.
    return button;
}
// The maker for classes that need nothing beyond the four common arguments. Each use in a table,
// such as MakePlain<CEditBox_WmName>, is a function of its own with the signature the row expects,
// so a class of this shape needs no handwritten maker.
template <class T>
CCtrlBase* MakePlain(const CtrlTableArgs& a) {
    // The result is converted to CCtrlBase*, so the compiler checks both that T is a control and
    // that it has this constructor. It does not check that the class named in the row's text is T;
    // those two are kept equal by hand.
    return new (std::nothrow) T(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
// The same for classes whose constructor also takes a dialog name. Despite the name it is not
// limited to buttons: TXT_D052_CustomFormInfo is made with it as well.
template <class T>
CCtrlBase* MakePlainButton(const CtrlTableArgs& a) {
    // The dialog name is the one the args carry. A button that must name a fixed dialog needs a
    // maker that supplies it, as MakeButtonSummary does.
    return new (std::nothrow) T(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

// ---- The tables, one per group of displays -----------------------------------------------

// D001, D030
const CtrlTableRow kTable01_D001_D030[] = {
    {"BTN_D001_Defaults", "CButton_DefaultAccounting", MakePaperOutputButton<CButton_DefaultAccounting>},
    {"BTN_D030_OK", "CButton_EnterUserDetailsOk", MakeButtonEnterUserDetailsOk},
    {"CMB_D001_AccountingSystem", "CComboBox_AccountingSystem", MakePaperOutputCtrl<CComboBox_AccountingSystem>},
    {"CMB_D001_SpecifyJobOwnerName", "CComboBox_SpecifyJobOwnerName", MakePaperOutputCtrl<CComboBox_SpecifyJobOwnerName>},
    {"EDT_D001_AccountID", "CEditBoxSBCS", MakeEditBoxSbcs},
    {"EDT_D001_DomainID", "CEditBoxSBCS", MakeEditBoxSbcs},
    {"EDT_D001_BillingID", "CEditBox_BillingID", MakePaperOutputCtrl<CEditBox_BillingID>},
    {"EDT_D001_BillingIDPassword", "CEditBox_BillingIDPassword", MakePaperOutputCtrl<CEditBox_BillingIDPassword>},
    {"EDT_D030_BillingIDPassword_Popup", "CEditBox_BillingIDPassword", MakePaperOutputCtrl<CEditBox_BillingIDPassword>},
    {"EDT_D001_JobOwnerName", "CEditBox_JobOwnerName_Init", MakePaperOutputCtrl<CEditBox_JobOwnerName_Init>},
    {"EDT_D001_JobOwnerNamePassword", "CEditBox_JobOwnerNamePassword", MakePaperOutputCtrl<CEditBox_JobOwnerNamePassword>},
    {"EDT_D030_JobOwnerNamePassword_Popup", "CEditBox_JobOwnerNamePassword", MakePaperOutputCtrl<CEditBox_JobOwnerNamePassword>},
    {"EDT_D030_AccountID_Popup", "CEditBox_AccountID_Popup", MakeEditBoxAccountIDPopup},
    {"EDT_D030_BillingID_Popup", "CEditBox_BillingID_Popup", MakeEditBoxBillingIDPopup},
    {"EDT_D030_DomainID_Popup", "CEditBox_DomainID_Popup", MakeEditBoxDomainIDPopup},
    {"EDT_D030_JobOwnerName_Popup", "CEditBox_JobOwnerName_Popup", MakeEditBoxJobOwnerNamePopup},
};
// D002, D003, D004, D005
const CtrlTableRow kTable02_D002_D003_D004_D005[] = {
    {"EDT_D002_RetrieveDocName", "CEditBoxMBCS_DocName", MakePaperOutputCtrl<CEditBoxMBCS_DocName>},
    {"EDT_D003_RetrieveDocName", "CEditBoxMBCS_DocName", MakePaperOutputCtrl<CEditBoxMBCS_DocName>},
    {"EDT_D004_RetrieveDocName", "CEditBoxMBCS_DocName", MakePaperOutputCtrl<CEditBoxMBCS_DocName>},
    {"EDT_D005_RetrieveDocName", "CEditBoxMBCS_DocName", MakePaperOutputCtrl<CEditBoxMBCS_DocName>},
    {"EDT_D002_SecurePrintPasscode", "CEditBox_SecurePrintPasscode", MakePaperOutputCtrl<CEditBox_SecurePrintPasscode>},
    {"EDT_D002_SecurePrintUserID", "CEditBox_SecurePrintUserID", MakePaperOutputCtrl<CEditBox_SecurePrintUserID>},
    {"EDT_D003_SecurePrintUserID", "CEditBox_SecurePrintUserID", MakePaperOutputCtrl<CEditBox_SecurePrintUserID>},
    {"EDT_D005_MailboxNumber", "CEditBox_MailBoxNumber", MakePaperOutputCtrl<CEditBox_MailBoxNumber>},
    {"EDT_D005_MailboxPassword", "CEditBox_MailboxPassword", MakePaperOutputCtrl<CEditBox_MailboxPassword>},
};
// D007, D009, T003
const CtrlTableRow kTable03_D007_D009_T003[] = {
    {"EDT_D007_PaperSummary", "CEditBox_PaperSummary", MakePaperOutputCtrl<CEditBox_PaperSummary>},
    {"EDT_D009_PaperSummary", "CEditBox_PaperSummary", MakePaperOutputCtrl<CEditBox_PaperSummary>},
    {"EDT_T003_PaperSummary", "CEditBox_PaperSummary", MakePaperOutputCtrl<CEditBox_PaperSummary>},
};
// D008
const CtrlTableRow kTable04_D008[] = {
    {"CMB_D008_BackCoverTray", "CComboBox_InputBinAndPaperInfo", MakeComboBoxInputBin},
    {"CMB_D008_FrontCoverTray", "CComboBox_InputBinAndPaperInfo", MakeComboBoxInputBin},
    {"CMB_D008_SeparatorTray", "CComboBox_InputBinAndPaperInfo", MakeComboBoxInputBin},
    {"EDT_D008_SeparatorLocations", "CEditBox_SeparatorLocations", MakeSeparatorLocations},
};
// D010
const CtrlTableRow kTable05_D010[] = {
    {"BMP_D010_MixBitmap", "CBitmapCtrl_MixBitmap", MakeMixBitmap},  // or CBitmapCtrl_MixBitmap_ZRN or CBitmapCtrl_MixBitmap_Second
    {"TXT_D010_MixPageSize", "CStaticText_MixPageSize", MakeMixPageSize},
    {"TXT_D010_MixSizeInfo", "CStaticText_MixPageInfo", MakeMixPageInfo},
};
// D016, D025
const CtrlTableRow kTable06_D016_D025[] = {
    {"EDT_D016_SheetsPerSubsets", "CEditBox_SheetsPerSubsets", MakeSheetsPerSubsets},
    {"EDT_D025_SheetsPerSubsets", "CEditBox_SheetsPerSubsets", MakeSheetsPerSubsets},
    {"RBN_D016_BookletFinishing", "CRadioButtons_BookletFinishing", MakeBookletFinishingButtons},
    {"RBN_D025_BookletFinishing", "CRadioButtons_BookletFinishing", MakeBookletFinishingButtons},
    {"RBN_D016_Divide", "CRadioButtons_Divide", MakeDivideButtons},
    {"RBN_D025_Divide", "CRadioButtons_Divide", MakeDivideButtons},
    {"RBN_D016_Units", "CRadioButtons_BookletCreationUnits", MakeBookletCreationUnits},
    {"RBN_D025_Units", "CRadioButtons_BookletFinishingUnits", MakeRadioButtonsBookletFinishingUnits},
    {"TXT_D016_CenterMarginsUnit", "CStaticText_BookletCreationUnits", MakeBookletCreationUnitsText},
    {"TXT_D025_CenterMarginsUnit", "CStaticText_BookletFinishingUnits", MakeStaticTextBookletFinishingUnits},
};
// D023
const CtrlTableRow kTable07_D023[] = {
    {"BMP_D023_INDICATOR", "CBitmapCtrl_Indicator", MakeBitmapIndicator},
    {"SPN_D023_HighDensity", "CSpinEditBox_Density", MakeSpinEditBoxDensity},
    {"SPN_D023_LowDensity", "CSpinEditBox_Density", MakeSpinEditBoxDensity},
    {"SPN_D023_MiddleDensity", "CSpinEditBox_Density", MakeSpinEditBoxDensity},
};
// C006, D024, T005
const CtrlTableRow kTable08_C006_D024_T005[] = {
    {"BTN_C006_Defaults", "CButton_PrintPosition_Default", MakePrintPositionDefaultButton},
    {"BTN_D024_Defaults", "CButton_PrintPosition_Default", MakePrintPositionDefaultButton},
    {"BTN_T005_Defaults", "CButton_PrintPosition_Default", MakePrintPositionDefaultButton},
    {"RBN_D024_Units", "CRadioButtons_PrintPositionUnits", MakePrintPositionUnitsRadio},
    {"SPN_D024_LeftRightShift", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"SPN_D024_UpDownShift", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"TXT_D024_LeftRightShift", "CStaticText_PrintPositionUnits", MakePrintPositionUnitsText},
    {"TXT_D024_UpDownShift", "CStaticText_PrintPositionUnits", MakePrintPositionUnitsText},
};
// D027
const CtrlTableRow kTable09_D027[] = {
    {"BTN_D027_OK", "CButton_EmailAddressOk", MakeEmailAddressOkButton},
    {"EDT_D027_EMailAddress", "CEditBox_EmailAddress", MakeEmailAddressEdit},
};
// D028
const CtrlTableRow kTable10_D028[] = {
    {"RBN_D028_Units", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"SPN_D028_MarginShiftSide1", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"SPN_D028_MarginShiftSide2", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"TXT_D028_MarginShiftSide1_Units", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D028_MarginShiftSide2_Units", "CStaticText_Units", MakeStaticTextUnits},
};
// D029
const CtrlTableRow kTable11_D029[] = {
    {"BMP_D029_CORPORATELOGO", "CBitmapCtrl_CorporationLogo", MakeCorporationLogo},
    {"BTN_D029_ExecuteWebSite", "CButton_ExecuteWebSite", MakeButtonExecuteWebSite},
    {"TXT_D029_AboutModelName", "CStaticText_VersionInfo", MakeVersionInfoText},
    {"TXT_D029_CommentInfo", "CStaticText_VersionInfo", MakeVersionInfoText},
    {"TXT_D029_CopyRightInfo", "CStaticText_VersionInfo", MakeVersionInfoText},
    {"TXT_D029_VersionInfo", "CStaticText_VersionInfo", MakeVersionInfoText},
};
// D032
const CtrlTableRow kTable12_D032[] = {
    {"BTN_D032_OptionsDefault", "CButton_DefaultOptions", MakeDefaultOptionsButton},
    {"CMB_D032_SettingsToChange", "CComboBox_SettingsToChange", MakeSettingsToChangeCombo},
    {"LST_D032_InstallableOptionList", "CListBox_OptionList", MakeOptionListBox},
    {"ST_D032_ProductName", "CStaticText_ProductName", MakeProductNameText},
};
// T003
const CtrlTableRow kTable13_T003[] = {
    {"BMP_T003_BidiLink", "CActionBitmap_BidiLink", MakeActionBitmapBidiLink},
    {"BMP_T003_Corporation", "CActionBitmap_Corporation", MakeActionBitmapCorporation},
    {"BMP_T003_Favorites", "CBitmapCtrl_Favorites", MakeBitmapCtrlFavorites},
    {"BMP_T003_OutputColor", "CBitmapCtrl_OutputColor", MakeBitmapCtrlOutputColor},
    {"BMP_T003_SelectFinishingA", "CBitmapCtrl_FinisherSummaryA", MakePaperOutputCtrl<CBitmapCtrl_FinisherSummaryA>},
    {"BMP_T003_SelectFinishingB", "CBitmapCtrl_FinisherSummaryB", MakePaperOutputCtrl<CBitmapCtrl_FinisherSummaryB>},
    {"BTN_PaperOutputDefaults", "CButton_DefaultPaperOutput", MakeButtonDefaultPaperOutput},
    {"BTN_T003_EditSetting", "CButton_OpenEditSetting", MakeButtonOpenEditSetting},
    {"BTN_T003_InvokeEWS", "CButton_PrinterStatus", MakeButtonPrinterStatus},
    {"BTN_T003_JobTypeSetup", "CButton_DOT", MakeButtonDot},
    {"BTN_T003_LoadSetting", "CButton_OpenLoadSetting", MakePaperOutputButton<CButton_OpenLoadSetting>},
    {"BTN_T003_SaveSetting", "CButton_OpenSaveSetting", MakeButtonOpenSaveSetting},
    {"BTN_T003_SelectFinishing", "CButtonSummary", MakeButtonSummary},
    {"BTN_T003_SelectPaper", "CButton_SelectPaper", MakePaperOutputCtrl<CButton_SelectPaper>},
    {"CMB_T003_OutputColor", "CComboBox_OutputColor", MakeComboBoxOutputColor},
    {"CMB_T003_OutputMethod", "CComboBox_OutputMethod", MakeComboBoxOutputMethod},
    {"CMB_T003_SelectFavoriteName", "CComboBox_SelectFavoriteName", MakeComboBoxSelectFavoriteName},
    {"EDT_T003_FinishingSummary", "CEditBox_FinishingSummary", MakePaperOutputCtrl<CEditBox_FinishingSummary>},
    {"TXT_T003_Favorites", "CStaticText_Favorites", MakeStaticTextFavorites},
};
// T005, T017
const CtrlTableRow kTable14_T005_T017[] = {
    {"CHK_T005_TonerSave", "CCheckBox_TonerSave", MakeCheckBoxTonerSave},
    {"CMB_T005_TonerSave", "CComboBox_TonerSave", MakeComboBoxTonerSave},
    {"EDT_T005_AppZoomValue", "CEditBox_AppZoomValue", MakeEditBoxAppZoomValue},
    {"EDT_T005_ImageShiftSummary", "CEditBox_ImageShiftSummary", MakeEditBoxImageShiftSummary},
    {"LST_T017_DualColorHue", "CListBox_DualColorHue", MakeListBoxDualColorHue},
    {"SLD_T005_AppZoomValue", "CSliderCtrl_AppZoomValue", MakeSliderAppZoomValue},
};
// T006
const CtrlTableRow kTable15_T006[] = {
    {"BMP_T006_BookletFinishingBitmap", "CBitmapCtrl_NupBooklet", MakeNupBookletPreview},
    {"BTN_T006_Defaults", "CButton_DefaultLayoutWatermark", MakePlainButton<CButton_DefaultLayoutWatermark>},
    {"BTN_T006_OpenBookletFinishing", "CButton_OpenBookletFinishing", MakePlainButton<CButton_OpenBookletFinishing>},
    {"BTN_T006_Watermark", "CButtonSummary", MakeButtonSummary},
    {"CMB_T006_ImageOrder", "CComboBox_ImageOrder", MakePlain<CComboBox_ImageOrder>},
    {"EDT_T006_Watermark", "CEditBox_WatermarkSummary", MakePlain<CEditBox_WatermarkSummary>},
    {"RBN_T006_PageLayout", "CRadioButtons_PageLayout", MakePlain<CRadioButtons_PageLayout>},
};
// D018, D019
const CtrlTableRow kTable16_D018_D019[] = {
    {"BTN_D018_DeleteSetting", "CButton_DeleteSetting", &MakeFavoriteDeleteButton},
    {"BTN_D019_DeleteSetting", "CButton_DeleteSetting", &MakeFavoriteDeleteButton},
    {"BTN_D018_SaveSetting", "CButton_FavoriteOk_PS", &MakeFavoriteOkButtonPs},
    {"CMB_D018_SaveSettingName", "CEditComboBox_Favorite_PS", &MakeFavoritePsNameBox},
    {"CMB_D019_LoadSettingName", "CComboBox_Favorite_PS", &MakeFavoritePsLoadBox},
};
// D022
const CtrlTableRow kTable17_D022[] = {
    {"CMB_D022_CMYKColorCorrection", "CComboBox_RGBColorCorrection", MakeComboBoxRGBColorCorrection},
    {"CMB_D022_RGBColorCorrection", "CComboBox_RGBColorCorrection", MakeComboBoxRGBColorCorrection},
};
// D026
const CtrlTableRow kTable18_D026[] = {
    {"BMP_D026_wmPreviewBitmap", "CBitmapCtrl_WatermarkPreview", MakeWatermarkPreview},
    {"BTN_D026_Defaults", "CButton_DefaultWatermark", MakeWatermarkButton<CButton_DefaultWatermark>},
    {"BTN_D026_wmOpenSelectBitmap", "CButton_OpenSelectBitmap", MakePlainButton<CButton_OpenSelectBitmap>},
    {"BTN_D026_wmOpenStampColor", "CButton_OpenStampColor", MakePlainButton<CButton_OpenStampColor>},
    {"BTN_D026_wmOpenStampFont", "CButton_OpenStampFont", MakePlainButton<CButton_OpenStampFont>},
    {"EDT_D026_wmName", "CEditBox_WmName", MakePlain<CEditBox_WmName>},
    {"EDT_D026_wmText", "CEditBox_WmName", MakePlain<CEditBox_WmName>},
    {"RBN_D026_wmPosition", "CRadioButtons_WmPosition", MakePlain<CRadioButtons_WmPosition>},
    {"RBN_D026_wmUnits", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"SPN_D026_wmHorizontal", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"SPN_D026_wmVertical", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
};
// D038
const CtrlTableRow kTable19_D038[] = {
    {"BTN_D038_GetPrinterInfomation", "CButton_GetprinterInfomation", MakeGetPrinterInfoButton},
    {"EDT_D038_ADCResult", "CEdit_ADCResult", MakeADCResultEdit},
    {"RBN_D038_BiDirectionalCommunication", "CRadioButtons_BiDirectionalCommunication", MakeBiDirectionalRadioButtons},
};
// T010
const CtrlTableRow kTable20_T010[] = {
    {"BMP_T010_AddCovers", "CActionBitmap_Covers", MakeActionBitmapCovers},
    {"BMP_T010_AddExceptions", "CActionBitmap_Exceptions", MakeActionBitmapExceptions},
    {"BMP_T010_AddInserts", "CActionBitmap_Inserts", MakeActionBitmapInserts},
    {"BTN_T010_AddCovers", "CButton_SP_AddCovers", MakeButtonSPAddCovers},
    {"BTN_T010_AddExceptions", "CButton_SP_AddExceptions", MakeButtonSPAddExceptions},
    {"BTN_T010_AddInserts", "CButton_SP_AddInserts", MakeButtonSPAddInserts},
    {"BTN_T010_DecreasePageOrder", "CButton_SP_Move", MakeButtonSPMoveEnd},
    {"BTN_T010_IncreasePageOrder", "CButton_SP_Move", MakeButtonSPMoveFront},
    {"BTN_T010_SpecialPagesDelete", "CButton_SP_Delete", MakeButtonSPDelete},
    {"BTN_T010_SpecialPagesDeleteAll", "CButton_SP_DeleteAll", MakeButtonSPDeleteAll},
    {"BTN_T010_SpecialPagesEdit", "CButton_SP_Edit", MakeButtonSPEdit},
    {"BTN_T010_SpecialPagesHelp", "CButton_SP_Help", MakeButtonSPHelp},
    {"BTN_T010_SpecialPagesUndo", "CButton_SP_Undo", MakeButtonSPUndo},
    {"LST_T010_SpecialPagesSummary", "CListView_SP_Summary", MakeListViewSPSummary},
};
// D035
const CtrlTableRow kTable21_D035[] = {
    {"BTN_D035_BackCoverSelectPaper", "CButton_SPSelectPaper", MakeSPSelectPaperButton},
    {"BTN_D035_CoverSelectPaper", "CButton_SPSelectPaper", MakeSPSelectPaperButton},
    {"BTN_D035_Defaults", "CButton_DefaultSPPaper", MakeSPDefaultsButton},
    {"CMB_D035_CoverOptions", "CComboBox_CoverOptions", MakeSPCoverOptionsComboBox},
    {"EDT_D035_BackCoverPaperSummary", "CEditBox_SPPaperSummary", MakeSPPaperSummary},
    {"EDT_D035_CoverPaperSummary", "CEditBox_SPPaperSummary", MakeSPPaperSummary},
    {"EDT_D035_JobSettingReferenceSummary", "CEditBox_SPPaperSummary", MakeSPPaperSummary},
};
// D036
const CtrlTableRow kTable22_D036[] = {
    {"BTN_D036_Defaults", "CButton_DefaultSPPaper", MakeSPDefaultsButton},
    {"BTN_D036_InsertSelectPaper", "CButton_SPSelectPaper", MakeSPSelectPaperButton},
    {"BTN_D036_OK", "CButton_AddSPPages", MakeSPAddPagesButton},
    {"CMB_D036_InsertOptions", "CComboBox_InsertOptions", MakeSPInsertOptionsComboBox},
    {"EDT_D036_InsertPages", "CEditBox_Pages", MakeSPPagesEditBox},
    {"EDT_D036_InsertPaperSummary", "CEditBox_SPPaperSummary", MakeSPPaperSummary},
    {"EDT_D036_JobSettingReferenceSummary", "CEditBox_SPPaperSummary", MakeSPPaperSummary},
};
// D037
const CtrlTableRow kTable23_D037[] = {
    {"BMP_D037_ExceptionDuplex", "CSelectOptionBitmap_NoChange", MakeSPNoChangeBitmap},
    {"BTN_D037_Defaults", "CButton_DefaultSPPaper", MakeSPDefaultsButton},
    {"BTN_D037_ExceptionSelectPaper", "CButton_SPSelectPaper", MakeSPSelectPaperButton},
    {"BTN_D037_OK", "CButton_AddSPPages", MakeSPAddPagesButton},
    {"CMB_D037_ExceptionDuplex", "CComboBox_NoChange", MakeSPNoChangeComboBox},
    {"EDT_D037_ExceptionPages", "CEditBox_Pages", MakeSPPagesEditBox},
    {"EDT_D037_ExceptionPaperSummary", "CEditBox_SPPaperSummary", MakeSPPaperSummary},
    {"EDT_D037_JobSettingReferenceSummary", "CEditBox_SPPaperSummary", MakeSPPaperSummary},
};
// T009, T011
const CtrlTableRow kTable24_T009_T011[] = {
    {"BMP_T009_ImageTypePreview", "CBitmapCtrl_ImageTypePreview", MakeBitmapImageTypePreview},
    {"BMP_T011_ImageTypePreview", "CBitmapCtrl_ImageTypePreview", MakeBitmapImageTypePreview},
    {"BTN_T011_Defaults", "CButton_DefaultColor", MakeButtonDefaultColor},
    {"LST_T009_CMYKColorCorrection", "CListBox_GraphicsMode", MakeListBoxGraphicsMode},
    {"LST_T009_RGBColorCorrection", "CListBox_GraphicsMode", MakeListBoxGraphicsMode},
};
// D007
const CtrlTableRow kTable25_D007[] = {
    {"CMB_D007_PaperSize", "CComboBox_PaperSize", MakeComboBoxPaperSize},
    {"TXT_D007_ZoomInfo", "CStaticText_ZoomInfo_AdvancePaperSelection", MakeStaticTextZoomInfo},
};
// D034
const CtrlTableRow kTable26_D034[] = {
    {"RBN_D034_CustomPageUnits", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"SPN_D034_CustomPageLength", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"SPN_D034_CustomPageWidth", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"TXT_D034_UNITCUSTOMPAGELENGTH", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D034_UNITCUSTOMPAGEWIDTH", "CStaticText_Units", MakeStaticTextUnits},
};
// D039
const CtrlTableRow kTable27_D039[] = {
    {"BTN_D039_Defaults", "CButton_DefaultSPPaper", MakeSPDefaultsButton},
    {"BTN_D039_Defaults2nd", "CButton_DefaultSPPaper", MakeSPDefaultsButton},
    {"CMB_D039_SPPaperColor", "CComboBox_NoChange", MakeSPNoChangeComboBox},
    {"CMB_D039_SPPaperColor2nd", "CComboBox_NoChange", MakeSPNoChangeComboBox},
    {"CMB_D039_SPPaperSize", "CComboBox_NoChange", MakeSPNoChangeComboBox},
    {"CMB_D039_SPPaperSize2nd", "CComboBox_NoChange", MakeSPNoChangeComboBox},
    {"CMB_D039_SPPaperType", "CComboBox_NoChange", MakeSPNoChangeComboBox},
    {"CMB_D039_SPPaperType2nd", "CComboBox_NoChange", MakeSPNoChangeComboBox},
    {"EDT_D039_SPPaperSummary", "CEditBox_SPPaperSummary", MakeSPPaperSummary},
    {"EDT_D039_SPPaperSummary2nd", "CEditBox_SPPaperSummary", MakeSPPaperSummary},
};
// D040
const CtrlTableRow kTable28_D040[] = {
    {"RBN_D040_CustomPageUnits", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"RBN_D040_CustomPageUnits2nd", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"SPN_D040_CustomPageLength", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"SPN_D040_CustomPageLength2nd", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"SPN_D040_CustomPageWidth", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"SPN_D040_CustomPageWidth2nd", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"TXT_D040_CustomPageLength_Unit", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D040_CustomPageLength_Unit2nd", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D040_CustomPageWidth_Unit", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D040_CustomPageWidth_Unit2nd", "CStaticText_Units", MakeStaticTextUnits},
};
// D046
const CtrlTableRow kTable29_D046[] = {
    {"CMB_D046_TabMarginShift", "CComboBox_TabMarginShift", MakeTabMarginShiftCombo},
    {"RBN_D046_Units", "CRadioButtons_TabMarginShiftUnits", MakeTabMarginShiftUnitsRadio},
    {"SPN_D046_TabMarginShiftValue", "CSpinEditBox_TabMarginShiftValue", MakeTabMarginShiftValueSpin},
    {"TXT_D046_TabMarginShiftUnit", "CStaticText_TabMarginShiftUnitsText", MakeTabMarginShiftUnitsText},
};
// D054
const CtrlTableRow kTable30_D054[] = {
    {"CMB_D054_FontSetupNotAppFontSize", "CEditComboBox_FontSize", MakeFontSizeEditCombo},
};
// D016
const CtrlTableRow kTable31_D016[] = {
    {"BMP_D016_BookletFinishingBitmap", "CBitmapCtrl_NupBooklet", MakeNupBookletPreview},
    {"SPN_D016_CenterMarginWidth", "CSpinEditBox_CenterMarginWidth", MakeCenterMarginWidth},
};
// D025
const CtrlTableRow kTable32_D025[] = {
    {"BMP_D025_BookletFinishingBitmap", "CBitmapCtrl_NupBooklet", MakeNupBookletPreview},
    {"SPN_D025_CenterMarginWidth", "CSpinEditBox_CenterMarginWidth", MakeCenterMarginWidth},
};
// D045
const CtrlTableRow kTable33_D045[] = {
    {"BMP_D045_AddCovers", "CActionBitmap_Covers", MakeActionBitmapCovers},
    {"BMP_D045_AddExceptions", "CActionBitmap_Exceptions", MakeActionBitmapExceptions},
    {"BMP_D045_AddInserts", "CActionBitmap_Inserts", MakeActionBitmapInserts},
    {"BTN_D045_AddCovers", "CButton_SP_AddCovers", MakeButtonSPAddCovers},
    {"BTN_D045_AddExceptions", "CButton_SP_AddExceptions", MakeButtonSPAddExceptions},
    {"BTN_D045_AddInserts", "CButton_SP_AddInserts", MakeButtonSPAddInserts},
    {"BTN_D045_DecreasePageOrder", "CButton_SP_Move", MakeButtonSPMoveEnd},
    {"BTN_D045_IncreasePageOrder", "CButton_SP_Move", MakeButtonSPMoveFront},
    {"BTN_D045_SpecialPagesDelete", "CButton_SP_Delete", MakeButtonSPDelete},
    {"BTN_D045_SpecialPagesDeleteAll", "CButton_SP_DeleteAll", MakeButtonSPDeleteAll},
    {"BTN_D045_SpecialPagesEdit", "CButton_SP_Edit", MakeButtonSPEdit},
    {"BTN_D045_SpecialPagesHelp", "CButton_SP_Help", MakeButtonSPHelp},
    {"BTN_D045_SpecialPagesUndo", "CButton_SP_Undo", MakeButtonSPUndo},
    {"LST_D045_SpecialPagesSummary", "CListView_SP_Summary", MakeListViewSPSummary},
};
// D047, D053
const CtrlTableRow kTable34_D047_D053[] = {
    {"BTN_D047_Browse", "CButton_BrowseForm", MakeBrowseFormButton},
    {"BTN_D053_Browse", "CButton_BrowseForm", MakeBrowseFormButton},
    {"EDT_D047_Folder", "CEditBox_FormFolder", MakePlain<CEditBox_FormFolder>},
    {"EDT_D053_Folder", "CEditBox_FormFolder", MakePlain<CEditBox_FormFolder>},
    {"EDT_D047_FormName", "CEditBox_FormName", MakeFormNameEdit},
    {"EDT_D053_FormOverlayName", "CEditBox_FormOverlayName", MakeFormOverlayNameEdit},
};
// D052
const CtrlTableRow kTable35_D052[] = {
    {"BMP_D052_CustomFormPreview", "CBitmapCtrl_CustomFormPreview", MakePlain<CBitmapCtrl_CustomFormPreview>},
    {"BTN_D052_Cancel", "CButton_CustomFormCancel", MakePlainButton<CButton_CustomFormCancel>},
    {"BTN_D052_DeleteCustomForm", "CButton_DeleteCustomForm", MakeFormButton<CButton_DeleteCustomForm>},
    {"BTN_D052_OK", "CButton_CustomFormOK", MakePlainButton<CButton_CustomFormOK>},
    {"BTN_D052_SaveCustomForm", "CButton_SaveCustomForm", MakeFormButton<CButton_SaveCustomForm>},
    {"CHK_D052_AddCustomForm", "CCheckBox_AddCustomForm", MakeFormControl<CCheckBox_AddCustomForm>},
    {"CHK_D052_ShareCustomForm", "CCheckBox_ShareCustomForm", MakeFormControl<CCheckBox_ShareCustomForm>},
    {"CMB_D052_PaperType_CustomForm", "CComboBox_PaperType_CustomForm", MakePlain<CComboBox_PaperType_CustomForm>},
    {"EDT_D052_CustomFormName", "CEditBox_CustomFormName", MakePlain<CEditBox_CustomFormName>},
    {"LST_D052_CustomFormListView", "CListView_FormList", MakeFormControl<CListView_FormList>},
    {"RBN_D052_CustomFormUnits", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"SPN_D052_CustomFormLength", "CSpinEditBox_Decimal_CustomForm", MakeFormControl<CSpinEditBox_Decimal_CustomForm>},
    {"SPN_D052_CustomFormWidth", "CSpinEditBox_Decimal_CustomForm", MakeFormControl<CSpinEditBox_Decimal_CustomForm>},
    {"TXT_D052_CustomFormInfo", "CStaticText_FormInfo", MakePlainButton<CStaticText_FormInfo>},
    {"TXT_D052_CustomFormSizeInfo", "CStaticText_FormSizeInfo", MakeFormButton<CStaticText_FormSizeInfo>},
    {"TXT_D052_UNITCUSTOMFORMLENGTH", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D052_UNITCUSTOMFORMWIDTH", "CStaticText_Units", MakeStaticTextUnits},
};
// D056
const CtrlTableRow kTable36_D056[] = {
    {"CHK_D056_HFFontBold", "CCheckBox_HFFontBoldItalic", MakeHFBoldItalicCheck},
    {"CHK_D056_HFFontItalic", "CCheckBox_HFFontBoldItalic", MakeHFBoldItalicCheck},
    {"CMB_D056_HFFont", "CComboBox_HFFont", MakeHFFontCombo},
    {"CMB_D056_HFFontColor", "CComboBox_HFFontColor", MakeHFFontColorCombo},
    {"CMB_D056_HFFontSize", "CEditComboBox_HFFontSize", MakeHFFontSizeCombo},
    {"LST_D056_HFPrintedItems", "CListBox_HFPrintedItems", MakeHFPrintedItemsList},
    {"RBN_D056_HFPosition", "CRadioButtons_HFPosition", MakeHFPositionRadio},
};
// C002
const CtrlTableRow kTable37_C002[] = {
    {"BTN_C002_Defaults", "CButton_DefaultProFile", MakeDefaultProFileButton},
    {"BTN_C002_InputImage", "CButton_BrowseProFile", MakeBrowseProFileButton},
    {"BTN_C002_Pro_BrowseMonitor", "CButton_BrowseProFile", MakeBrowseProFileButton},
    {"CMB_C002_PRO_INPUTIMAGE", "CComboBox_ProFile", MakeProFileCombo},
    {"CMB_C002_PRO_MONITOR", "CComboBox_ProFile", MakeProFileCombo},
    {"RBN_C002_ProFileSettings", "CRadioButtons_ProFileSettings", MakeProFileRadioButtons},
};
// D049, T005, T009, T017
const CtrlTableRow kTable38_D049_T005_T009_T017[] = {
    {"BMP_D049_ImageSettingsPreview", "CBitmapCtrl_ImageSettingsPreview", MakeBitmapImageSettingsPreview},
    {"BMP_D049_Contrast", "CBitmapCtrl_Lightness", MakeBitmapLightness},
    {"BMP_D049_Lightness", "CBitmapCtrl_Lightness", MakeBitmapLightness},
    {"BMP_D049_Saturation", "CBitmapCtrl_Lightness", MakeBitmapLightness},
    {"BMP_T005_Brightness", "CBitmapCtrl_Lightness", MakeBitmapLightness},
    {"BMP_T009_Brightness", "CBitmapCtrl_Lightness", MakeBitmapLightness},
    {"BMP_T017_Contrast", "CBitmapCtrl_Lightness", MakeBitmapLightness},
    {"BMP_T017_Lightness", "CBitmapCtrl_Lightness", MakeBitmapLightness},
    {"SPN_D049_Contrast", "CSpinEditBox_Density", MakeSpinEditBoxDensity},
    {"SPN_D049_Lightness", "CSpinEditBox_Density", MakeSpinEditBoxDensity},
    {"SPN_D049_Saturation", "CSpinEditBox_Density", MakeSpinEditBoxDensity},
};
// D048
const CtrlTableRow kTable39_D048[] = {
    {"BTN_D048_FavoriteDelete", "CButton_FavoriteDelete", &MakeFavoriteDelete},
    {"BTN_D048_FavoriteDown", "CButton_FavoriteDown", &MakeFavoriteDown},
    {"BTN_D048_FavoriteFileRead", "CButton_FavoriteFileRead", &MakeFavoriteFileButton},
    {"BTN_D048_FavoriteFileSave", "CButton_OpenFavoriteFileSave", &MakeFavoriteFileButton},
    {"BTN_D048_FavoriteUp", "CButton_FavoriteUp", &MakeFavoriteUp},
    {"EDT_D048_FavoriteCommentEdit", "CEditBox_CommentEdit", &MakeFavoriteCommentEdit},
    {"EDT_D048_FavoriteNameEdit", "CEditBox_SettingName", &MakeFavoriteNameEdit},
    {"LST_D048_FavoriteList", "CListBox_FavoriteList", &MakeFavoriteList},
    {"TV_D048_FavoriteTreeView", "CTreeView_Favorite", &MakeFavoriteTreeView},
};
// D058
const CtrlTableRow kTable40_D058[] = {
    {"CMB_D058_SaveSettingName", "CEditComboBox_Favoriate_PCLZRN", &MakeFavoriteNameBoxPcl},
    {"EDT_D058_FavoriteCommentSave", "CEditBox_CommentSave", &MakeFavoriteCommentSave},
};
// D059
const CtrlTableRow kTable41_D059[] = {
    {"CHK_D059_BookletTrim", "CCheckBox_TrimWidth", MakeTrimCheckBox},
    {"RBN_D059_Units", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"SPN_D059_TrimWidth", "CSpinEditBox_TrimWidth", MakeTrimWidth},
    {"TXT_D059_DisplayTrimWidth", "CStaticText_DisplayTrimWidth", MakeTrimRange},
    {"TXT_D059_UnitTrimWidth", "CStaticText_Units", MakeStaticTextUnits},
};
// D060, D061, T013
const CtrlTableRow kTable42_D060_D061_T013[] = {
    {"BMP_T013_FinishingBitmap", "CFinishingBitmap", MakeFinishingBitmap},
    {"BTN_T013_Defaults", "CButton_DefaultPaperOutput", MakeButtonDefaultPaperOutput},
    {"BTN_T013_InvokeEWS", "CButton_PrinterStatus", MakeButtonPrinterStatus},
    {"BTN_T013_JobTypeSetup", "CButton_JobType", MakeButtonJobType},
    {"CHK_T013_ApplicationZoom", "CCheckBox_ApplicationZoom", MakeCheckBoxApplicationZoom},
    {"CLI_T013_BOOKLET", "CClickIconCtrl_Booklet", MakeClickIconCtrlBooklet},
    {"CLI_T013_COLORMODE", "CClickIconCtrl", MakeClickIcon},
    {"CMB_T013_Booklet", "CComboBox_Booklet", MakeComboBoxBooklet},
    {"CMB_T013_DualColorHue", "CIconicComboBox_DualColorHue", MakeIconicComboBoxDualColorHue},
    {"CMB_T013_ImageOrder", "CIconicComboBox_ImageOrder", MakePlain<CIconicComboBox_ImageOrder>},
    {"CMB_T013_ImageOrder_Gen2", "CIconicComboBox_ImageOrder", MakePlain<CIconicComboBox_ImageOrder>},
    {"CMB_T013_JobType", "CComboBox_JobType", MakeComboBoxJobType},
    {"CMB_T013_OutputPaperSize", "CComboBox_PaperSizeZRN", MakeComboBoxPaperSizeZRN},
    {"CMB_T013_PaperSize", "CComboBox_PaperSizeZRN", MakeComboBoxPaperSizeZRN},
    {"CMB_T013_SelectFavoriteName", "CComboBox_SelectFavoriteName", MakeComboBoxSelectFavoriteName},
    {"CMB_T013_SelectFavoriteName_Gen2", "CComboBox_SelectFavoriteName_Gen2", MakeComboBoxSelectFavoriteNameGen2},
    {"EDT_T013_SpecifyZoomValue", "CEditBox_ApplicationZoom", MakeEditBoxApplicationZoom},
    {"SPN_T013_Copies", "CSpinEditBox_Copies", MakeSpinEditBoxCopies},
    {"SPN_T013_Copies_Gen2", "CSpinEditBox_Copies_Gen2", MakeSpinEditBoxCopiesGen2},
    {"TXT_D060_PaperSizeZoomInfo", "CStaticText_ZoomInfo_AdvancePaperSelection", MakeStaticTextZoomInfo},
    {"TXT_D061_PaperSizeZoomInfo", "CStaticText_ZoomInfo_AdvancePaperSelection", MakeStaticTextZoomInfo},
    {"TXT_T013_PaperSizeZoomInfo", "CStaticText_ZoomInfo_AdvancePaperSelection", MakeStaticTextZoomInfo},
};
// T014
const CtrlTableRow kTable43_T014[] = {
    {"BMP_T014_wmPreviewBitmap", "CBitmapCtrl_WatermarkPreview", MakeWatermarkPreview},
    {"BTN_T014_Defaults", "CButton_DefaultT014", MakePlainButton<CButton_DefaultT014>},
    {"BTN_T014_DeleteWatermark", "CButton_DelWM", MakeWatermarkButton<CButton_DelWM>},
    {"BTN_T014_EditWatermark", "CButton_EditWM", MakePlainButton<CButton_EditWM>},
    {"BTN_T014_NewWatermark", "CButton_NewWM", MakeWatermarkButton<CButton_NewWM>},
    {"BTN_T014_OpenVelmoraSettings", "CButton_OpenVelmoraSettings", MakeOpenVelmoraSettings},
    {"BTN_T014_RegisterForm", "CButton_OpenRegisterForm", MakeButtonRegisterForm},
    {"EDT_T014_FormOverlayName", "CEditBox_FormOverlayName", MakeFormOverlayNameEdit},
    {"LST_T014_Watermark", "CListBox_WaterMark", MakePlain<CListBox_WaterMark>},
};
// T016
const CtrlTableRow kTable44_T016[] = {
    {"BMP_T016_FinishingBitmap", "CFinishingBitmap", MakeFinishingBitmap},
    {"BTN_T016_InvokeEWS", "CButton_PrinterStatus", MakeButtonPrinterStatus},
    {"BTN_T016_OpenStapleOrPunch", "CButton_DOT", MakeButtonDot},
    {"CLI_T016_BOOKLET", "CClickIconCtrl_Booklet", MakeClickIconCtrlBooklet},
    {"CLI_T016_COLORMODE", "CClickIconCtrl", MakeClickIcon},
    {"CMB_T016_InputBin", "CComboBox_InputBinAndPaperInfo", MakeComboBoxInputBin},
    {"CMB_T016_SelectFavoriteName_Gen2", "CComboBox_SelectFavoriteName_Gen2", MakeComboBoxSelectFavoriteNameGen2},
    {"TXT_T016_OutputBin", "CStaticText_OutputBin", MakeOutputBinText},
    {"TXT_T016_PaperSizeZoomInfo", "CStaticText_ZoomInfo_AdvancePaperSelection", MakeStaticTextZoomInfo},
};
// D066
const CtrlTableRow kTable45_D066[] = {
    {"CMB_D066_InputBin", "CComboBox_InputBinAndPaperInfo", MakeComboBoxInputBin},
};
// D014
const CtrlTableRow kTable46_D014[] = {
    {"RBN_D014_FoldingType", "CRadioButtons_FoldingType", MakeFoldingTypeButtons},
    {"RBN_D014_Units", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"SPN_D014_TrimWidth", "CSpinEditBox_TrimWidth", MakeTrimWidth},
    {"TXT_D014_BIFOLDMULTIPLETITLE", "CStaticTextTitle_FoldingType", MakeFoldingTypeTitle},
    {"TXT_D014_BIFOLDSINGLETITLE", "CStaticTextTitle_FoldingType", MakeFoldingTypeTitle},
    {"TXT_D014_CTRIFOLDSINGLETITLE", "CStaticTextTitle_FoldingType", MakeFoldingTypeTitle},
    {"TXT_D014_ZTRIFOLDSINGLETITLE", "CStaticTextTitle_FoldingType", MakeFoldingTypeTitle},
    {"TXT_D014_TrimmingSize", "CStaticText_TrimmingSize", MakeTrimmingSize},
    {"TXT_D014_UnitTrimWidth", "CStaticText_Units", MakeStaticTextUnits},
};
// T012
const CtrlTableRow kTable47_T012[] = {
    {"BTN_T012_FaxExeTool", "CButton_FaxExeTool", MakeFaxExeToolButton},
};
// T017
const CtrlTableRow kTable48_T017[] = {
    {"BMP_T017_ImageSettingsPreview", "CBitmapCtrl_ImageSettingsPreview", MakeBitmapImageSettingsPreview},
    {"LST_T017_ImageType", "CListBox_ImageType", MakeListBoxImageType},
    {"SPN_T017_Contrast", "CSpinEditBox_Density", MakeSpinEditBoxDensity},
    {"SPN_T017_Lightness", "CSpinEditBox_Density", MakeSpinEditBoxDensity},
    {"SPN_T017_Saturation", "CSpinEditBox_Density", MakeSpinEditBoxDensity},
};
// D061
const CtrlTableRow kTable49_D061[] = {
    {"BMP_D061_FinishingBitmap", "CFinishingBitmap", MakeFinishingBitmap},
    {"CMB_D061_PosterMode", "CIconicComboBox_PosterMode", MakeIconicComboBoxPosterMode},
    {"RBN_D061_Divide", "CRadioButtons_Divide", MakeDivideButtons},
    {"RBN_D061_PageLayout", "CRadioButtons_PageLayoutZRN", MakeRadioButtonsPageLayoutZRN},
    {"RBN_D061_Units", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"SPN_D061_CenterMarginWidth", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"SPN_D061_SheetsPerSubsets", "CSpinEditBox_SheetsPerSubsets", MakeSpinEditBoxSheetsPerSubsets},
    {"SPN_D061_TrimWidth", "CSpinEditBox_TrimWidth", MakeTrimWidth},
    {"TXT_D061_CenterMarginInfo", "CStaticText_CenterMarginInfo", MakeStaticTextCenterMarginInfo},
    {"TXT_D061_CenterMarginsUnit", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D061_UnitTrimWidth", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D061_TrimmingSize", "CStaticText_TrimmingSize", MakeTrimmingSize},
};
// D009, D060
const CtrlTableRow kTable50_D009_D060[] = {
    {"BMP_D060_FinishingBitmap", "CFinishingBitmap", MakeFinishingBitmap},
    {"BTN_D009_Defaults", "CButton_TransparencySeparators_Default", MakeTransparencyDefaults},
    {"CMB_D009_OHPPaperTray", "CComboBox_InputBinAndPaperInfo", MakeComboBoxInputBin},
    {"CMB_D060_OHPPaperTray", "CComboBox_InputBinAndPaperInfo", MakeComboBoxInputBin},
};
// D071
const CtrlTableRow kTable51_D071[] = {
    {"CMB_D071_MarginsPaperSize", "CComboBox_MarginsPaperSize", MakeComboBoxMarginsPaperSize},
    {"LST_D071_MarginsEntryList", "CListBox_MarginsEntry", MakeListBoxMarginsEntry},
    {"RBN_D071_Units", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"SPN_D071_MarginsEntry_Bottom", "CSpinEditBox_MarginBottom", MakeSpinEditBoxMarginBottom},
    {"SPN_D071_MarginsEntry_Left", "CSpinEditBox_MarginLeft", MakeSpinEditBoxMarginLeft},
    {"SPN_D071_MarginsEntry_Right", "CSpinEditBox_MarginRight", MakeSpinEditBoxMarginRight},
    {"SPN_D071_MarginsEntry_Top", "CSpinEditBox_MarginTop", MakeSpinEditBoxMarginTop},
    {"TXT_D071_UnitMargins_Bottom", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D071_UnitMargins_Left", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D071_UnitMargins_Right", "CStaticText_Units", MakeStaticTextUnits},
    {"TXT_D071_UnitMargins_Top", "CStaticText_Units", MakeStaticTextUnits},
};
// T001
const CtrlTableRow kTable52_T001[] = {
    {"TXT_T001_AccountingInfo", "CStaticText_Info", MakeStaticTextInfo},
    {"TXT_T001_BiDiSetupInfo", "CStaticText_Info", MakeStaticTextInfo},
    {"TXT_T001_InstallableOptionsInfo", "CStaticText_Info", MakeStaticTextInfo},
};
// D074
const CtrlTableRow kTable53_D074[] = {
    {"SPN_D074_ScaleHorizontal", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"SPN_D074_ScaleVertical", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
};
// D075
const CtrlTableRow kTable54_D075[] = {
    {"BTN_D075_OK", "CButton_URLOk", MakeUrlOkButton},
    {"EDT_D075_SpecifyURL", "CEditBox_URL", MakeUrlEdit},
};
// D061, D078
const CtrlTableRow kTable55_D061_D078[] = {
    {"CMB_D061_CreepPaperType", "CComboBox_CreepPaperType", MakeCreepPaperTypeCombo},
    {"CMB_D078_CreepPaperType", "CComboBox_CreepPaperType", MakeCreepPaperTypeCombo},
    {"RBN_D078_Units", "CRadioButtons_CreepSettingUnits", MakeCreepUnitsRadio},
    {"SPN_D061_CreepMarginSize", "CSpinEditBox_CreepMarginSize", MakeCreepMarginSpin},
    {"SPN_D078_CreepMarginSize", "CSpinEditBox_CreepMarginSize", MakeCreepMarginSpin},
    {"SPN_D061_CreepSize", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
    {"SPN_D078_CreepSize", "CSpinEditBox_Decimal", MakeSpinEditBoxDecimal},
};
// C010, C011, C012, C013, C014, C015, T018
const CtrlTableRow kTable56_C010_C011_C012_C013_C014_C015_T018[] = {
    {"BMP_T018_FinishingBitmap", "CFinishingBitmap", MakeFinishingBitmap},
    {"CHK_T018_EnablePerfectBinding", "CCheckBox_PerfectBinding", MakeCheckBoxPerfectBinding},
    {"LST_C010_PerfectBindingSettingSummary", "CListBox_PB_Summary", MakeListBoxPBSummary},
    {"SPN_C011_FinishingSizeShift_Fore", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C011_FinishingSizeShift_Fore_TopBind", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C011_FinishingSizeShift_HeadTail", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C011_FinishingSizeShift_HeadTail_TopBind", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C012_ImagePositionShift_Height", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C012_ImagePositionShift_Width", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C013_TrimAngleShift_Fore", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C013_TrimAngleShift_Head", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C013_TrimAngleShift_Head_TopBind", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C013_TrimAngleShift_Tail", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C013_TrimAngleShift_Tail_TopBind", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C014_TrimPositionShift_HeadTail", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C014_TrimPositionShift_HeadTail_TopBind", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C015_CoverPositionShift_Horizontal", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
    {"SPN_C015_CoverPositionShift_Vertical", "CSpinEditBox_PerfectBinding", MakeSpinEditBoxPerfectBinding},
};
// C008, C009
const CtrlTableRow kTable57_C008_C009[] = {
    {"BMP_C008_CutMethodBitmap", "CBitmapCtrl_CutMethod", MakeBitmapCutMethod},
    {"CMB_C008_BodyPaperSize", "CComboBox_PerfectBindingPaperSize", MakeComboBoxPerfectBindingPaperSize},
    {"CMB_C008_FinishingSize", "CComboBox_PerfectBindingPaperSize", MakeComboBoxPerfectBindingPaperSize},
    {"CMB_C009_CoverPaperSize", "CComboBox_PerfectBindingPaperSize", MakeComboBoxPerfectBindingPaperSize},
    {"CMB_C008_CutMethod", "CComboBox_CutMethod", MakeComboBoxCutMethod},
    {"RBN_C008_Units", "CRadioButtons_Units", MakeRadioButtonsUnits},
    {"SPN_C008_FinishingSizeLength", "CSpinEditBox_FinishingSizeLength", MakeSpinEditBoxFinishingSizeLength},
    {"SPN_C008_FinishingSizeWidth", "CSpinEditBox_FinishingSizeWidth", MakeSpinEditBoxFinishingSizeWidth},
};

// ---- The chain ---------------------------------------------------------------------------

// The saved-settings controls (order 16) are made only for a display that carries its saved
// settings as attached data.
const CtrlTable kChain[] = {
    {1, kTable01_D001_D030, std::size(kTable01_D001_D030), false},
    {2, kTable02_D002_D003_D004_D005, std::size(kTable02_D002_D003_D004_D005), false},
    {3, kTable03_D007_D009_T003, std::size(kTable03_D007_D009_T003), false},
    {4, kTable04_D008, std::size(kTable04_D008), false},
    {5, kTable05_D010, std::size(kTable05_D010), false},
    {6, kTable06_D016_D025, std::size(kTable06_D016_D025), false},
    {7, kTable07_D023, std::size(kTable07_D023), false},
    {8, kTable08_C006_D024_T005, std::size(kTable08_C006_D024_T005), false},
    {9, kTable09_D027, std::size(kTable09_D027), false},
    {10, kTable10_D028, std::size(kTable10_D028), false},
    {11, kTable11_D029, std::size(kTable11_D029), false},
    {12, kTable12_D032, std::size(kTable12_D032), false},
    {13, kTable13_T003, std::size(kTable13_T003), false},
    {14, kTable14_T005_T017, std::size(kTable14_T005_T017), false},
    {15, kTable15_T006, std::size(kTable15_T006), false},
    {16, kTable16_D018_D019, std::size(kTable16_D018_D019), true},
    {17, kTable17_D022, std::size(kTable17_D022), false},
    {18, kTable18_D026, std::size(kTable18_D026), false},
    {19, kTable19_D038, std::size(kTable19_D038), false},
    {20, kTable20_T010, std::size(kTable20_T010), false},
    {21, kTable21_D035, std::size(kTable21_D035), false},
    {22, kTable22_D036, std::size(kTable22_D036), false},
    {23, kTable23_D037, std::size(kTable23_D037), false},
    {24, kTable24_T009_T011, std::size(kTable24_T009_T011), false},
    {25, kTable25_D007, std::size(kTable25_D007), false},
    {26, kTable26_D034, std::size(kTable26_D034), false},
    {27, kTable27_D039, std::size(kTable27_D039), false},
    {28, kTable28_D040, std::size(kTable28_D040), false},
    {29, kTable29_D046, std::size(kTable29_D046), false},
    {30, kTable30_D054, std::size(kTable30_D054), false},
    {31, kTable31_D016, std::size(kTable31_D016), false},
    {32, kTable32_D025, std::size(kTable32_D025), false},
    {33, kTable33_D045, std::size(kTable33_D045), false},
    {34, kTable34_D047_D053, std::size(kTable34_D047_D053), false},
    {35, kTable35_D052, std::size(kTable35_D052), false},
    {36, kTable36_D056, std::size(kTable36_D056), false},
    {37, kTable37_C002, std::size(kTable37_C002), false},
    {38, kTable38_D049_T005_T009_T017, std::size(kTable38_D049_T005_T009_T017), false},
    {39, kTable39_D048, std::size(kTable39_D048), false},
    {40, kTable40_D058, std::size(kTable40_D058), false},
    {41, kTable41_D059, std::size(kTable41_D059), false},
    {42, kTable42_D060_D061_T013, std::size(kTable42_D060_D061_T013), false},
    {43, kTable43_T014, std::size(kTable43_T014), false},
    {44, kTable44_T016, std::size(kTable44_T016), false},
    {45, kTable45_D066, std::size(kTable45_D066), false},
    {46, kTable46_D014, std::size(kTable46_D014), false},
    {47, kTable47_T012, std::size(kTable47_T012), false},
    {48, kTable48_T017, std::size(kTable48_T017), false},
    {49, kTable49_D061, std::size(kTable49_D061), false},
    {50, kTable50_D009_D060, std::size(kTable50_D009_D060), false},
    {51, kTable51_D071, std::size(kTable51_D071), false},
    {52, kTable52_T001, std::size(kTable52_T001), false},
    {53, kTable53_D074, std::size(kTable53_D074), false},
    {54, kTable54_D075, std::size(kTable54_D075), false},
    {55, kTable55_D061_D078, std::size(kTable55_D061_D078), false},
    {56, kTable56_C010_C011_C012_C013_C014_C015_T018, std::size(kTable56_C010_C011_C012_C013_C014_C015_T018), false},
    {57, kTable57_C008_C009, std::size(kTable57_C008_C009), false},
};

}  // namespace

// Gives read access to the whole chain, for callers that want to walk the tables themselves. The
// tables are listed without regard to needsAttachedData, so such a caller has to apply that
// condition on its own if it matters there.
const CtrlTable* GetCtrlTables(size_t& count) {
    // Taken from the array itself, 57 at present, so a table added to the chain is counted without
    // a second edit. Whatever the caller had in count is overwritten.
    count = std::size(kChain);
    // The pointer leads to constant data of the module: the caller neither frees nor changes it,
    // and it stays valid as long as the module is loaded.
    return kChain;
}

// Looks a name up without making anything. It gives the first row that carries the name, even when
// that row has no maker or its maker would return null. CreateTableControl goes on to later tables
// in those cases, so the row found here need not be the one that a control finally comes from.
const CtrlTableRow* FindCtrlTableRow(const std::string& name, bool hasAttachedData, int* order) {
    // The tables are tried in the order they stand in the chain. The number in an entry is only
    // reported and does not steer the search, so moving an entry without renumbering it would make
    // the reported order disagree with the real one.
    for (const CtrlTable& table : kChain) {
        // Only the table with order 16 has this condition. Without attached data
        // "CMB_D018_SaveSettingName" is passed over here and, as no other table lists it, the
        // search ends with null. With attached data the same name is found and order becomes 16.
        if (table.needsAttachedData && !hasAttachedData) continue;
        // Each table's count is taken with std::size from the same array as its rows, so the loop
        // ends exactly at the last row and a table can grow without a change here.
        for (size_t i = 0; i < table.count; ++i) {
            // The texts are compared in full and with regard to case. "EDT_T013_Watermark" would
            // not match "EDT_T006_Watermark", and a name that differs only in capitals, as the
            // mixed styles in these tables make easy to mistype, is not found either.
            if (name == table.rows[i].name) {
                // The order is optional: a caller that wants only the row passes null. It is
                // written only on a hit, so after a null result the caller's variable still holds
                // its earlier value.
                if (order) *order = table.order;
                // The address of the row inside the constant table, not of a copy, so it outlives
                // the call and may be kept.
                return &table.rows[i];
            }
        }
    }
    // No table that applies lists the name. This is an ordinary outcome and not an error, since
    // the tables cover only the controls with classes of their own.
    return nullptr;
}

// Makes the control for a name by trying the tables in the order of the chain until one of them
// yields an object. What counts is the row's name and its maker; the class name in the row is not
// read here, so changing that text alone does not change what is made. The result is a new object
// that passes to the caller, or null when no table produced one.
CCtrlBase* CreateTableControl(const CtrlTableArgs& args) {
    // The same walk as in FindCtrlTableRow, but here a hit does not yet end it; only a control
    // that was really made does. A change to the rule for passing over tables has to be made in
    // both functions, or a lookup and a creation would disagree about the same name.
    for (const CtrlTable& table : kChain) {
        // Here the args themselves tell whether the display has attached data. Passing the table
        // over matters beyond saving time: its makers are meant for displays with saved settings,
        // so they must not be called for one without them.
        if (table.needsAttachedData && !args.attachedData) continue;
        // Only the first row with the name counts within one table. For "SPN_D024_UpDownShift" the
        // walk passes seven tables without a hit, finds the row in the table with order 8 and
        // calls MakeSpinEditBoxDecimal, which in turn looks up 1, 10 and true for it.
        for (size_t i = 0; i < table.count; ++i) {
            // A reference, so the row is not copied for each comparison.
            const CtrlTableRow& row = table.rows[i];
            // Rows with other names are skipped, so everything below runs at most once for each
            // table.
            if (args.name != row.name) continue;
            // A row without a maker, or a control that could not be made, leaves the name to the
            // later tables and at last to the keyword's class.
            if (row.make) {
                // The first control made wins and the later tables are not asked. The args go to
                // the maker unchanged, and a maker must return either a complete control or null.
                // It has to free whatever it made along the way before it returns null, as
                // MakeOpenVelmoraSettings does with its handler, because nothing of it is known
                // here.
                if (CCtrlBase* control = row.make(args)) return control;
            }
            // Leaves the loop over the rows only; the loop over the tables goes on with the next
            // one. A second row with the same name in this table would therefore never be tried,
            // so an alternative maker for a name has to stand in a later table. Returning null at
            // this point instead would cut the name off from those tables.
            break;
        }
    }
    // Reached both when no table lists the name and when each row found for it failed to give a
    // control. The caller cannot tell the two apart from the result; FindCtrlTableRow can show
    // whether a row exists at all.
    return nullptr;
}

}  // namespace Kwpf
