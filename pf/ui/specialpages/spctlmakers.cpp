// The makers of the special-page dialogs' controls.
#include "specialpages/spctlmakers.h"

#include <new>

#include "specialpages/spdialogs.h"
#include "specialpages/sppaperctl.h"

namespace Kwpf {

// Like the other makers here, this returns null when memory runs out, because the allocation does
// not throw; the caller owns a control made with new.
CCtrlBase* MakeSPPaperSummary(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_SPPaperSummary(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

// Each select-paper button drops its menu under its own summary box.
CCtrlBase* MakeSPSelectPaperButton(const CtrlTableArgs& a) {
    // The covers and exceptions buttons name their own dialog; the inserts button the asking one.
    struct Row {
        const char* button;
        const char* dialogName;
        const char* summary;
    };
    // The table ties a button to its dialog and to the summary box under which the menu drops. A
    // new select-paper button needs a row here, since the maker finds it by control name alone.
    // For example, BTN_D035_BackCoverSelectPaper gets EDT_D035_BackCoverPaperSummary, not the
    // front cover's box in the same dialog.
    static const Row kRows[] = {
        {"BTN_D035_CoverSelectPaper", "DLG_D035_AddCovers", "EDT_D035_CoverPaperSummary"},
        {"BTN_D035_BackCoverSelectPaper", "DLG_D035_AddCovers", "EDT_D035_BackCoverPaperSummary"},
        {"BTN_D036_InsertSelectPaper", nullptr, "EDT_D036_InsertPaperSummary"},
        {"BTN_D037_ExceptionSelectPaper", "DLG_D037_AddExceptions", "EDT_D037_ExceptionPaperSummary"},
    };
    for (const Row& row : kRows) {
        if (a.name == row.button) {
            return new (std::nothrow) CButton_SPSelectPaper(a.uiInfo, a.dataMgr, a.dialog, a.name,
                                                            row.dialogName ? row.dialogName : a.dialogName,
                                                            row.summary);
        }
    }
    // A name that is not in the table gives no control, the same result as a failed allocation.
    return nullptr;
}

// The dialog name is passed on top of the dialog itself, as in MakeSPAddPagesButton; the makers
// for boxes and bitmaps pass only the control name.
CCtrlBase* MakeSPDefaultsButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_DefaultSPPaper(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

CCtrlBase* MakeSPNoChangeComboBox(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_NoChange(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeSPNoChangeBitmap(const CtrlTableArgs& a) {
    return new (std::nothrow) CSelectOptionBitmap_NoChange(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeSPCoverOptionsComboBox(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_CoverOptions(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeSPPagesEditBox(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_Pages(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeSPInsertOptionsComboBox(const CtrlTableArgs& a) {
    return new (std::nothrow) CComboBox_InsertOptions(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeSPAddPagesButton(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_AddSPPages(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

}  // namespace Kwpf
