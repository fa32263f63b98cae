// The finishing dialogs' controls by their table rows.
#include "finishing/finishingmakers.h"

#include <new>

#include "finishing/booklet.h"
#include "finishing/finishingpreview.h"
#include "finishing/folding.h"
#include "finishing/mixedpictures.h"
#include "finishing/mixedsize.h"
#include "finishing/separators.h"
#include "finishing/trimmer.h"

namespace Kwpf {

// Each function allocates one control of the finishing dialogs and hands over the interface info,
// data manager, dialog window and control name from the same argument record, so a caller needs no
// knowledge of the concrete class. Static texts and the defaults button also receive the dialog's
// name. Allocation uses the non-throwing new, so running out of memory gives a null pointer
// instead of an exception, and the caller has to check for it. The mixed-size bitmap is the
// exception: its class depends on settings, so the choice is left to CreateMixBitmap.
CCtrlBase* MakeBookletCreationUnits(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_BookletCreationUnits(a.uiInfo, a.dataMgr, a.dialog, a.name, 3);
}

CCtrlBase* MakeBookletCreationUnitsText(const CtrlTableArgs& a) {
    // This class takes the dialog's name and a closing number, as do the mixed page info, trim
    // range and trimming size texts; the folding title and the mixed page size take the name
    // alone.
    return new (std::nothrow) CStaticText_BookletCreationUnits(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}

CCtrlBase* MakeDivideButtons(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_Divide(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeBookletFinishingButtons(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_BookletFinishing(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeCenterMarginWidth(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_CenterMarginWidth(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeSheetsPerSubsets(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_SheetsPerSubsets(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeFinishingBitmap(const CtrlTableArgs& a) {
    // The constructor already reads "PDLKind" and works out the scales. The setting info and the
    // tips are made later by the control's Initialize, so the new object is not ready for use
    // straight from here.
    return new (std::nothrow) CFinishingBitmap(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeSeparatorLocations(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_SeparatorLocations(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeFoldingTypeButtons(const CtrlTableArgs& a) {
    return new (std::nothrow) CRadioButtons_FoldingType(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeFoldingTypeTitle(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticTextTitle_FoldingType(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

// The button restores the defaults of the dialog it sits in.
CCtrlBase* MakeTransparencyDefaults(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_TransparencySeparators_Default(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

CCtrlBase* MakeMixPageSize(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_MixPageSize(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

CCtrlBase* MakeMixPageInfo(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_MixPageInfo(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}

CCtrlBase* MakeTrimCheckBox(const CtrlTableArgs& a) {
    return new (std::nothrow) CCheckBox_TrimWidth(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeTrimWidth(const CtrlTableArgs& a) {
    return new (std::nothrow) CSpinEditBox_TrimWidth(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeTrimRange(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_DisplayTrimWidth(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}

CCtrlBase* MakeTrimmingSize(const CtrlTableArgs& a) {
    return new (std::nothrow) CStaticText_TrimmingSize(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}

// The class by the mixed-size pattern and the page language.
CCtrlBase* MakeMixBitmap(const CtrlTableArgs& a) { return CreateMixBitmap(a.uiInfo, a.dataMgr, a.dialog, a.name); }

}  // namespace Kwpf
