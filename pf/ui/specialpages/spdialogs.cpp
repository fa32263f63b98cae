// The special-page dialogs and their own controls.
#include "specialpages/spdialogs.h"

#include <vector>

#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/layoutread.h"
#include "model/datamgr.h"
#include "specialpages/spelements.h"
#include "specialpages/spevaluator.h"
#include "specialpages/splistmodel.h"
#include "specialpages/sppagelist.h"
#include "specialpages/sppaperctl.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

constexpr UINT kTitleEditCovers = 54103;
constexpr UINT kTitleEditInserts = 54122;
constexpr UINT kTitleEditExceptions = 54144;
constexpr UINT kLimitCaption = 4049;
constexpr UINT kLimitText = 4050;
constexpr int kStateDimmed = 9;  // the constraint kind that shows a control disabled

// Without a data manager the result is an empty string, so a comparison through Is with a
// non-empty value fails instead of crashing.
std::string Read(IDataMgr* dataMgr, const std::string& feature) {
    std::string value;
    if (dataMgr) dataMgr->GetOptionString(feature, value);
    return value;
}

bool Is(IDataMgr* dataMgr, const std::string& feature, const char* value) { return Read(dataMgr, feature) == value; }

// The first "DefaultOption" value of a feature; false when it has none.
bool ReadDefault(IDataMgr* dataMgr, const std::string& feature, std::string& value) {
    std::vector<std::string> values;
    // On failure value is left untouched. The loaders below depend on this: they preset it with
    // the first page's setting and keep that when the feature has no default.
    if (dataMgr->GetFeatureAttributeList(feature, "DefaultOption", values) != S_OK || values.empty()) return false;
    value = values.front();
    return true;
}

bool IsSelected(const CSPElement* element) { return element && element->GetSelectState() != SP_SELECT_NONE; }

int SheetKindOf(CSystemUIInfo* uiInfo) { return uiInfo ? uiInfo->GetSheetKind() : 1; }

// Whether the selected pages differ from the first in their paper: the size (a custom size by
// its width and length), the colour and the type; for custom sizes that agree, the units.
struct PaperDifferences {
    bool size = false;
    bool color = false;
    bool type = false;
    bool units = false;

    // Flags only turn on, so one object collects the differences over repeated calls with the same
    // first page. For example, two custom pages of 100 by 200 with unequal units set units; a
    // third of 100 by 300 then sets size as well. Once size is set, neither dimensions nor units
    // are compared again.
    void Compare(const CSPElement* first, const CSPElement* element) {
        if (!size) {
            if (element->GetPaperSize() != first->GetPaperSize()) {
                size = true;
            } else if (first->GetPaperSize() == "SpecifySize") {
                if (element->GetCustomLength() != first->GetCustomLength() ||
                    element->GetCustomWidth() != first->GetCustomWidth()) {
                    size = true;
                } else if (element->GetUnits() != first->GetUnits()) {
                    units = true;
                }
            }
        }
        if (!color && element->GetPaperColor() != first->GetPaperColor()) color = true;
        if (!type && element->GetPaperType() != first->GetPaperType()) type = true;
    }
};

}  // namespace

CSP_ListViewDisplayInfo* GetPreferencesSpecialPages() {
    // The key is fixed at 0, so the dialogs here all work on one shared list. The result can be
    // null, and callers test for that.
    const int32_t key = 0;
    return GetSpecialPagesList(GetSpecialPagesRegistry(), &key);
}

// ---------------------------------------------------------------------------------------------
// What the Add dialogs share

void CDlgAddSPBase::ResolveAndSet(const std::string& feature, const std::string& value) {
    if (!m_dataMgr) return;
    CFinalSolutionsInfo solutions;
    // Writes what the solutions contain, not value directly, so one call can change several
    // features. The order of calls in the loaders therefore matters: a later call may overwrite
    // what an earlier one set.
    m_dataMgr->ResolveWithLayoutRules(0, 0, feature, value, solutions);
    for (const auto& record : solutions.GetSolutions()) m_dataMgr->SetOptionString(record.feature, record.value);
}

void CDlgAddSPBase::ResolveAndSetInt(const std::string& feature, int32_t value) {
    ResolveAndSet(feature, std::to_string(value));
}

bool CDlgAddSPBase::IsEditMode() {
    CSP_ListViewDisplayInfo* list = GetPreferencesSpecialPages();
    return list && list->GetDialogMode() == SP_DIALOG_EDIT;
}

void CDlgAddSPBase::SetTitleFromResource(UINT stringId) {
    std::u16string title;
    if (m_dataMgr) m_dataMgr->LoadString(stringId, title);
    m_title = title;
}

// Goes through the resolver, so that whatever the rules attach to this choice is in place before a
// dialog loads its own values.
void CDlgAddSPBase::ApplyOpenRules() { ResolveAndSet("DocProp", "OPEN"); }

// Needs a data manager; the OnOK handlers that lead here test for one first. If Serialize gives no
// block, the stored setting stays as it was.
void CDlgAddSPBase::StoreList(CSP_ListViewDisplayInfo* list) {
    DWORD size = 0;
    const BYTE* block = list->Serialize(&size);
    if (block) m_dataMgr->ApplyOptionUpdate("SpecialPagesSummary", block, size);
}

void CDlgAddSPBase::ResetToDefaults(std::initializer_list<const char*> noChangeFlags) {
    // The default command runs first and the flags follow, written directly without the resolver.
    // Each dialog passes its own flags; only Add Exceptions includes the duplex one.
    CUICmd_Default_SP(m_dataMgr, SheetKindOf(m_uiInfo), m_name).Execute();
    for (const char* flag : noChangeFlags) m_dataMgr->SetOptionString(flag, "Off");
}

bool CDlgAddSPBase::HasOneSelected(SPKind kind) {
    CSP_ListViewDisplayInfo* list = GetPreferencesSpecialPages();
    if (!list) return false;
    // Edit mode answers yes without looking at the selection, because several pages can be edited
    // together; LoadFromSelection then checks the kinds itself. In the other modes exactly one
    // page of the kind must be selected, so two selected inserts make the Add dialog open with
    // defaults.
    if (list->GetDialogMode() == SP_DIALOG_EDIT) return true;
    int count = 0;
    return list->GetSelectionKind(&count) == kind && count == 1;
}

void CDlgAddSPBase::FinishEdit(CSP_ListViewDisplayInfo* list, int result, int tooMany, const char* pagesFeature) {
    // The dialog closes only on SP_EDIT_DONE. The list is stored before the refresh is posted, so
    // the parent finds the new setting when it handles the message. The tooMany code shows the
    // limit message and leaves the dialog open for a correction; other results change nothing
    // here.
    if (result == SP_EDIT_DONE) {
        StoreList(list);
        if (HWND parent = GetParentWindow()) PostMessageW(parent, WM_DSP_REFRESH, 0, 0);
        EndDialog(m_hWnd, IDOK);
    } else if (result == tooMany) {
        const std::string feature = pagesFeature;
        CCstMessage_90(m_dataMgr, StringSectionOf(m_dataMgr), m_hWnd, feature).ShowFor(kLimitCaption, kLimitText);
    }
}

void CDlgAddSPBase::CancelAndClearMarker(CMsgInfo& msg, const char* marker) {
    // The marker has to be reset on cancel too, or the rules that dim options while the dialog is
    // open would stay in force after it closes.
    if (m_dataMgr) m_dataMgr->SetOptionString(marker, "False");
    CDspDlg::OnCancel(msg);
}

// ---------------------------------------------------------------------------------------------
// Add Covers

bool CDlgAddCovers::HasSelectionToLoad() {
    CSP_ListViewDisplayInfo* list = GetPreferencesSpecialPages();
    if (!list || list->GetElements().empty()) return false;
    const SPElementList& elements = list->GetElements();
    // Looks at the ends of the list and not at the selection: a front cover is expected as the
    // first element and a back cover as the last.
    return elements.front()->GetKind() == SP_KIND_FRONT_COVER || elements.back()->GetKind() == SP_KIND_BACK_COVER;
}

void CDlgAddCovers::LoadFromSelection() {
    CSP_ListViewDisplayInfo* list = GetPreferencesSpecialPages();
    if (!list || list->GetElements().empty()) return;
    const CSPElement* first = list->GetElements().front().get();
    const CSPElement* last = list->GetElements().back().get();
    // Front cover values go to the plain features and back cover values to their own set, mostly
    // suffixed 2nd, so both covers can be loaded side by side without overwriting each other's
    // paper.
    auto loadFront = [&](const CSPElement* cover) {
        ResolveAndSet("SPPaperSize", cover->GetPaperSize());
        ResolveAndSet("SPPaperColor", cover->GetPaperColor());
        ResolveAndSet("SPPaperType", cover->GetPaperType());
        ResolveAndSet("SPTray8Inserter", cover->GetTray());
        ResolveAndSet("CoverPrintingOptions", cover->GetPrintingOptions());
        ResolveAndSet("Units", cover->GetUnits());
        ResolveAndSetInt("SPCustomPageWidth", cover->GetCustomWidth());
        ResolveAndSetInt("SPCustomPageLength", cover->GetCustomLength());
    };
    auto loadBack = [&](const CSPElement* cover) {
        ResolveAndSet("SPPaperSize2nd", cover->GetPaperSize());
        ResolveAndSet("SPPaperColor2nd", cover->GetPaperColor());
        ResolveAndSet("SPPaperType2nd", cover->GetPaperType());
        ResolveAndSet("SPTray8Inserter2nd", cover->GetTray());
        ResolveAndSet("BackCoverPrintingOptions", cover->GetPrintingOptions());
        ResolveAndSetInt("SPCustomPageWidth2nd", cover->GetCustomWidth());
        ResolveAndSetInt("SPCustomPageLength2nd", cover->GetCustomLength());
    };
    // With a single element, first and last are the same page, so at most one of these flags is
    // true and only that cover is loaded.
    const bool front = first->GetKind() == SP_KIND_FRONT_COVER;
    const bool back = last->GetKind() == SP_KIND_BACK_COVER;
    if (front && back) {
        const std::string options = first->GetCoverOptions();
        // CoverOptions is resolved before the papers, because its solutions may touch other
        // features and the values loaded afterwards should have the last word. When both covers
        // exist but the first holds some other option, CoverOptions keeps its current value.
        if (options == "BothDifferent") ResolveAndSet("CoverOptions", "BothDifferent");
        if (options == "Both") ResolveAndSet("CoverOptions", "Both");
        loadFront(first);
        loadBack(last);
    } else if (!front) {
        // Relies on HasSelectionToLoad having returned true: with no front cover, the last element
        // is taken for a back cover without another check.
        ResolveAndSet("CoverOptions", "BackOnly");
        loadBack(last);
    } else {
        ResolveAndSet("CoverOptions", "FrontOnly");
        loadFront(first);
    }
}

LRESULT CDlgAddCovers::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr) {
        ApplyOpenRules();
        // The marker is set before any value is loaded, so rules that depend on the open dialog
        // already apply while the settings are resolved.
        m_dataMgr->SetOptionString("IsOpenAddCoversDialog", "True");
        if (HasSelectionToLoad()) {
            LoadFromSelection();
        } else {
            ResetToDefaults({"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"});
        }
        if (IsEditMode()) SetTitleFromResource(kTitleEditCovers);
        if (HWND parent = GetParentWindow()) PostMessageW(parent, WM_DSP_REFRESH, 0, 0);
    }
    return CDspDlg::OnInitDialog(msg);
}

void CDlgAddCovers::OnOK(CMsgInfo& msg) {
    // The controls are asked first, as in the other Add dialogs: a dialog that stays open has
    // changed nothing of the list.
    if (!CanApply(msg)) return;
    CSP_ListViewDisplayInfo* list = GetPreferencesSpecialPages();
    if (m_dataMgr) {
        m_dataMgr->SetOptionString("IsOpenAddCoversDialog", "False");
        // Only a result of 0 has the list stored. With any other the stored block stays as it was,
        // yet the dialog still closes, unlike in the Add Inserts and Add Exceptions dialogs.
        if (list && list->ApplyCoverOptions(m_dataMgr) == 0) StoreList(list);
        if (HWND parent = GetParentWindow()) PostMessageW(parent, WM_DSP_REFRESH, 0, 0);
    }
    EndDialog(m_hWnd, IDOK);
}

void CDlgAddCovers::OnCancel(CMsgInfo& msg) { CancelAndClearMarker(msg, "IsOpenAddCoversDialog"); }

// ---------------------------------------------------------------------------------------------
// Add Inserts

bool CDlgAddInserts::HasSelectionToLoad() { return HasOneSelected(SP_KIND_INSERT); }

// Merges the selected inserts into one set of dialog values. The first selected page supplies them
// and later ones are compared with it. A paper setting that differs is replaced by the feature's
// default and its NoChange flag turns On; pages are joined into one list.
void CDlgAddInserts::LoadFromSelection() {
    CSP_ListViewDisplayInfo* list = GetPreferencesSpecialPages();
    if (!list) return;
    const CSPElement* first = nullptr;
    std::string pages;
    int tray8 = 0;
    int selected = 0;
    int quantity = 0;
    PaperDifferences paper;
    for (const auto& owned : list->GetElements()) {
        const CSPElement* element = owned.get();
        if (!IsSelected(element)) continue;
        ++selected;
        if (!first) {
            // If the first selected page is not an insert, nothing is loaded and the settings stay
            // as they are; later pages of another kind are only passed over.
            if (element->GetKind() != SP_KIND_INSERT) return;
            first = element;
            // Page numbers below 1 are left out of the text. Inserts at 3 and 7 give "3, 7".
            if (element->GetInsertPage() >= 1) pages = std::to_string(element->GetInsertPage());
            tray8 = element->GetTray() == "On" ? 1 : 0;
            quantity = element->GetQuantity();
            continue;
        }
        if (element->GetKind() != SP_KIND_INSERT) continue;
        if (element->GetInsertPage() >= 1) {
            if (!pages.empty()) pages += ", ";
            pages += std::to_string(element->GetInsertPage());
        }
        paper.Compare(first, element);
        if (element->GetTray() == "On") ++tray8;
        // -1 marks mixed quantities, and the test for a positive quantity keeps that mark once it
        // is set. Quantities 2, 2 and 3 end as -1, which selects the default further down.
        if (quantity > 0 && element->GetQuantity() != quantity) quantity = -1;
    }
    if (!first) return;
    std::string size = first->GetPaperSize(), color = first->GetPaperColor(), type = first->GetPaperType();
    // Should the feature have no default, the first page's value remains, though the NoChange flag
    // still turns On.
    if (paper.size) ReadDefault(m_dataMgr, "SPPaperSize", size);
    if (paper.color) ReadDefault(m_dataMgr, "SPPaperColor", color);
    if (paper.type) ReadDefault(m_dataMgr, "SPPaperType", type);
    ResolveAndSet("SPPaperSize", size);
    ResolveAndSet("SPPaperColor", color);
    ResolveAndSet("SPPaperType", type);
    ResolveAndSet("SPPaperSizeNoChange", paper.size ? "On" : "Off");
    ResolveAndSet("SPPaperColorNoChange", paper.color ? "On" : "Off");
    ResolveAndSet("SPPaperTypeNoChange", paper.type ? "On" : "Off");
    // The inserter is On only when the count of pages using it equals the count of selected pages.
    ResolveAndSet("SPTray8Inserter", tray8 == selected ? "On" : "Off");
    if (quantity == -1) {
        std::string fallback;
        // atoi turns a default that is not a number into 0. With no default at all, InsertQuantity
        // is not touched.
        if (ReadDefault(m_dataMgr, "InsertQuantity", fallback)) ResolveAndSetInt("InsertQuantity", std::atoi(fallback.c_str()));
    } else {
        ResolveAndSetInt("InsertQuantity", quantity);
    }
    // The option is derived from the page list: no usable page number means Before, at least one
    // means After. The list itself is resolved later, so solutions for InsertOptions cannot
    // overwrite it.
    ResolveAndSet("InsertOptions", pages.empty() ? "Before" : "After");
    // Units can differ only between custom sizes with equal numbers; Inches is then the neutral
    // choice, while width and length still come from the first page.
    ResolveAndSet("Units", paper.units ? "Inches" : first->GetUnits());
    ResolveAndSet("InsertPages", pages);
    ResolveAndSetInt("SPCustomPageWidth", first->GetCustomWidth());
    ResolveAndSetInt("SPCustomPageLength", first->GetCustomLength());
}

LRESULT CDlgAddInserts::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr) {
        ApplyOpenRules();
        m_dataMgr->ChangeOptionSilently("IsOpenAddInsertsDialog", "True", m_dataMgr->GetCstHandler());
        if (HasSelectionToLoad()) {
            LoadFromSelection();
        } else {
            ResetToDefaults({"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange"});
        }
        if (IsEditMode()) SetTitleFromResource(kTitleEditInserts);
    }
    return CDspDlg::OnInitDialog(msg);
}

void CDlgAddInserts::OnOK(CMsgInfo& msg) {
    if (!CanApply(msg) || !m_dataMgr) return;
    // Reached only after the controls have accepted their contents, because CanApply can keep the
    // dialog open.
    m_dataMgr->SetOptionString("IsOpenAddInsertsDialog", "False");
    CSP_ListViewDisplayInfo* list = GetPreferencesSpecialPages();
    if (!list) return;
    const int result = list->GetDialogMode() == SP_DIALOG_EDIT ? list->EditInserts(m_dataMgr) : list->AddInserts(m_dataMgr);
    // The too-many code and the feature name are the only things that distinguish this ending from
    // the one for exceptions.
    FinishEdit(list, result, SP_EDIT_TOO_MANY_INSERTS, "InsertPages");
}

void CDlgAddInserts::OnCancel(CMsgInfo& msg) { CancelAndClearMarker(msg, "IsOpenAddInsertsDialog"); }

// ---------------------------------------------------------------------------------------------
// Add Exceptions

bool CDlgAddExceptions::HasSelectionToLoad() { return HasOneSelected(SP_KIND_EXCEPTION); }

// Works like the inserts loader, with the duplex setting compared as well and the pages taken as
// range texts from the list. Those texts are used only when the dialog is not adding exceptions.
void CDlgAddExceptions::LoadFromSelection() {
    CSP_ListViewDisplayInfo* list = GetPreferencesSpecialPages();
    if (!list) return;
    const CSPElement* first = nullptr;
    std::string ranges;
    PaperDifferences paper;
    bool duplexDiffers = false;
    for (const auto& owned : list->GetElements()) {
        const CSPElement* element = owned.get();
        if (!IsSelected(element)) continue;
        if (!first) {
            if (element->GetKind() != SP_KIND_EXCEPTION) return;
            first = element;
            ranges = list->GetExceptionPagesText(element);
            continue;
        }
        if (element->GetKind() != SP_KIND_EXCEPTION) continue;
        const std::string text = list->GetExceptionPagesText(element);
        // A page without text adds nothing, not even a separator: texts of 1-3, nothing and 8 join
        // to "1-3, 8".
        if (!text.empty()) {
            if (!ranges.empty()) ranges += ", ";
            ranges += text;
        }
        paper.Compare(first, element);
        if (!duplexDiffers && element->GetExceptionDuplex() != first->GetExceptionDuplex()) duplexDiffers = true;
    }
    if (!first) return;
    std::string size = first->GetPaperSize(), color = first->GetPaperColor(), type = first->GetPaperType();
    std::string duplex = first->GetExceptionDuplex();
    if (paper.size) ReadDefault(m_dataMgr, "SPPaperSize", size);
    if (paper.color) ReadDefault(m_dataMgr, "SPPaperColor", color);
    if (paper.type) ReadDefault(m_dataMgr, "SPPaperType", type);
    // Duplex follows the same pattern as the paper: differing pages show the default, and
    // ExceptionDuplexNoChange is turned On below.
    if (duplexDiffers) ReadDefault(m_dataMgr, "ExceptionDuplex", duplex);
    ResolveAndSet("SPPaperSize", size);
    ResolveAndSet("SPPaperColor", color);
    ResolveAndSet("SPPaperType", type);
    ResolveAndSet("ExceptionDuplex", duplex);
    ResolveAndSet("SPPaperSizeNoChange", paper.size ? "On" : "Off");
    ResolveAndSet("SPPaperColorNoChange", paper.color ? "On" : "Off");
    ResolveAndSet("SPPaperTypeNoChange", paper.type ? "On" : "Off");
    ResolveAndSet("ExceptionDuplexNoChange", duplexDiffers ? "On" : "Off");
    ResolveAndSet("Units", paper.units ? "Inches" : first->GetUnits());
    if (list->GetDialogMode() == SP_DIALOG_ADD_EXCEPTIONS) {
        // A selected exception only models the new one's paper: its pages start from the default.
        std::string pagesDefault;
        // Resolving is skipped when the setting already holds the default, which avoids running
        // the rules for no change.
        if (ReadDefault(m_dataMgr, "ExceptionPages", pagesDefault) && Read(m_dataMgr, "ExceptionPages") != pagesDefault) {
            ResolveAndSet("ExceptionPages", pagesDefault);
        }
    } else {
        ResolveAndSet("ExceptionPages", ranges);
    }
    ResolveAndSetInt("SPCustomPageWidth", first->GetCustomWidth());
    ResolveAndSetInt("SPCustomPageLength", first->GetCustomLength());
}

LRESULT CDlgAddExceptions::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr) {
        ApplyOpenRules();
        m_dataMgr->ChangeOptionSilently("IsOpenAddExceptionsDialog", "True", m_dataMgr->GetCstHandler());
        if (HasSelectionToLoad()) {
            LoadFromSelection();
        } else {
            ResetToDefaults(
                {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange", "ExceptionDuplexNoChange"});
        }
        if (IsEditMode()) SetTitleFromResource(kTitleEditExceptions);
    }
    return CDspDlg::OnInitDialog(msg);
}

void CDlgAddExceptions::OnOK(CMsgInfo& msg) {
    if (!CanApply(msg) || !m_dataMgr) return;
    m_dataMgr->SetOptionString("IsOpenAddExceptionsDialog", "False");
    CSP_ListViewDisplayInfo* list = GetPreferencesSpecialPages();
    if (!list) return;
    const int result =
        list->GetDialogMode() == SP_DIALOG_EDIT ? list->EditExceptions(m_dataMgr) : list->AddExceptions(m_dataMgr);
    FinishEdit(list, result, SP_EDIT_TOO_MANY_EXCEPTIONS, "ExceptionPages");
}

void CDlgAddExceptions::OnCancel(CMsgInfo& msg) { CancelAndClearMarker(msg, "IsOpenAddExceptionsDialog"); }

// ---------------------------------------------------------------------------------------------
// Size dialogs and the special pages dialog

bool CorrectWidthAndLength(IDataMgr* dataMgr, HWND parent, const char* width, const char* length) {
    int w = 0;
    int l = 0;
    dataMgr->GetOptionInt(width, w);
    dataMgr->GetOptionInt(length, l);
    // The width may equal the length but not exceed it. A width of 300 with a length of 200 brings
    // up the message and is stored as 200 by 300; 200 by 200 passes unchanged. The return value
    // tells whether a swap took place.
    if (w <= l) return false;
    CCstMessage_87(dataMgr, StringSectionOf(dataMgr), parent).Show();
    dataMgr->SetOptionInt(width, l);
    dataMgr->SetOptionInt(length, w);
    return true;
}

// The size dialogs ask their controls first, so that a dialog left open has changed nothing.
void CDlgSpecifyPaperSize::OnOK(CMsgInfo& msg) {
    if (!CanApply(msg)) return;
    if (m_dataMgr) {
        // The dimensions are put in order before SpecifySize is selected, so the custom size
        // becomes active with its final numbers.
        CorrectWidthAndLength(m_dataMgr, m_hWnd, "CustomPageWidth", "CustomPageLength");
        m_dataMgr->SetOptionString("PaperSize", "SpecifySize");
    }
    EndDialog(m_hWnd, IDOK);
}

void CDlgSPSpecifyPaperSize::OnOK(CMsgInfo& msg) {
    if (!CanApply(msg)) return;
    if (m_dataMgr) {
        CorrectWidthAndLength(m_dataMgr, m_hWnd, "SPCustomPageWidth", "SPCustomPageLength");
        // With Both, the covers share one size, so it is copied to the back cover. The numbers are
        // read again because CorrectWidthAndLength may just have swapped them.
        if (Is(m_dataMgr, "CoverOptions", "Both")) {
            int w = 0, l = 0;
            m_dataMgr->GetOptionInt("SPCustomPageWidth", w);
            m_dataMgr->GetOptionInt("SPCustomPageLength", l);
            m_dataMgr->SetOptionInt("SPCustomPageWidth2nd", w);
            m_dataMgr->SetOptionInt("SPCustomPageLength2nd", l);
        }
    }
    EndDialog(m_hWnd, IDOK);
}

void CDlgSPSpecifyPaperSize2nd::OnOK(CMsgInfo& msg) {
    if (!CanApply(msg)) return;
    if (m_dataMgr) {
        CorrectWidthAndLength(m_dataMgr, m_hWnd, "SPCustomPageWidth2nd", "SPCustomPageLength2nd");
        // The mirror of the copy above: whichever size dialog was used, both covers end with the
        // same dimensions.
        if (Is(m_dataMgr, "CoverOptions", "Both")) {
            int w = 0, l = 0;
            m_dataMgr->GetOptionInt("SPCustomPageWidth2nd", w);
            m_dataMgr->GetOptionInt("SPCustomPageLength2nd", l);
            m_dataMgr->SetOptionInt("SPCustomPageWidth", w);
            m_dataMgr->SetOptionInt("SPCustomPageLength", l);
        }
    }
    EndDialog(m_hWnd, IDOK);
}

LRESULT CDlgSepcialPage::OnInitDialog(CMsgInfo& msg) {
    if (m_dataMgr) {
        if (CSP_ListViewDisplayInfo* list = GetPreferencesSpecialPages()) {
            list->LoadFromSetting(m_dataMgr);
            // The dialog's list has no lines yet, also when the block is the one the tab holds.
            list->SetModified(true);
        }
    }
    return CDspDlg::OnInitDialog(msg);
}

void CDlgSepcialPage::OnOK(CMsgInfo& msg) {
    if (m_dataMgr) {
        // The pages are evaluated before the base class handles OK, so any changes the evaluation
        // makes precede that handling.
        CSPConstraintEvaluator evaluator(m_dataMgr);
        evaluator.Evaluate();
    }
    CDspDlg::OnOK(msg);
}

// ---------------------------------------------------------------------------------------------
// Cover options

CCstHandler_CoverOptions::~CCstHandler_CoverOptions() = default;

bool CCstHandler_CoverOptions::IsSwitchToBoth(const std::string& feature, const std::string& value) {
    if (feature != "CoverOptions" || value != "Both") return false;
    // Compares with the value still stored, so it must be asked before the new one is written.
    // BackOnly does not count as a switch, which keeps the back cover's own paper from being
    // replaced by front cover values.
    const std::string current = Read(m_dataMgr, "CoverOptions");
    return current == "FrontOnly" || current == "BothDifferent";
}

bool CCstHandler_CoverOptions::GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature,
                                                 const std::string& value, CWhyCstInfo& why) {
    if (!GetBaseHandler()->GetWhyConstrained(context, context2, feature, value, why)) return false;
    // The base handler decides whether there is a constraint at all; the action kind is changed
    // only for a value it has already reported.
    if (IsSwitchToBoth(feature, value)) why.SetActionKind(1);
    return true;
}

bool CCstHandler_CoverOptions::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature,
                                       const std::string& value, CFinalSolutionsInfo& solutions) {
    if (!GetBaseHandler()->Resolve(context, context2, feature, value, solutions)) return false;
    if (IsSwitchToBoth(feature, value)) {
        // When the second cover starts to follow the first, its paper has to match. The copies are
        // added as solutions and not written here, so they are applied together with the base
        // handler's. With SPPaperSize at A4, a change from FrontOnly to Both adds SPPaperSize2nd
        // with A4.
        static const char* const kPairs[][2] = {
            {"SPPaperSize2nd", "SPPaperSize"},
            {"SPPaperType2nd", "SPPaperType"},
            {"SPPaperColor2nd", "SPPaperColor"},
            {"SPTray8Inserter2nd", "SPTray8Inserter"},
            {"OpenSPAdvancedPaperSelection2nd", "OpenSPAdvancedPaperSelection"},
        };
        for (const auto& pair : kPairs) solutions.AddSolution(pair[0], Read(m_dataMgr, pair[1]));
    }
    return true;
}

CComboBox_CoverOptions::~CComboBox_CoverOptions() {
    // The display info was created with m_handler, so it has to be released before the handler is
    // deleted. The other controls here that own a handler keep the same order.
    SetDspInfo(nullptr);
    delete m_handler;
    m_handler = nullptr;
}

bool CComboBox_CoverOptions::Initialize(CToolTip* toolTip) {
    // A repeated call is harmless: once the control is bound and has its handler, nothing is
    // rebuilt.
    if (IsBound() && m_handler) return true;
    if (!CComboBox::Initialize(toolTip)) return false;
    SetDspInfo(nullptr);
    delete m_handler;
    // Wraps the data manager's handler for this control only, so the extra cover solutions do not
    // affect other users of the shared handler. The control owns the wrapper.
    m_handler = new CCstHandler_CoverOptions(m_dataMgr->GetCstHandler(), m_dataMgr);
    std::string feature;
    ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); });
    SetDspInfo(CDspInfo::Create(m_dataMgr, feature, m_handler));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Page lists

int CCstHandler_InsertOptions::GetFeatureState(const std::string& feature) {
    const int state = GetBaseHandler()->GetFeatureState(feature);
    // While several pages are edited, the dimmed state replaces whatever the base handler said.
    // The page box and the insert options box both use this handler, so they are disabled
    // together.
    return IsSpecialPagesMultiEdit() ? kStateDimmed : state;
}

bool CDspInfo_Pages::SetFeature(const std::string& feature) {
    if (!CDspInfo_Text::SetFeature(feature)) return false;
    // The limits are cleared first, so a feature without these attributes ends with 0 and not with
    // the limits of the feature set before it.
    m_maxPage = 0;
    m_minPage = 0;
    int value = 0;
    if (ReadNumberAttribute("*MaxValue:", value)) m_maxPage = value;
    if (ReadNumberAttribute("*MinValue:", value)) m_minPage = value;
    return true;
}

CEditBox_Pages::~CEditBox_Pages() {
    SetDspInfo(nullptr);
    delete m_handler;
    m_handler = nullptr;
}

bool CEditBox_Pages::Initialize(CToolTip* toolTip) {
    if (IsBound() && m_handler) return true;
    // Goes straight to the CCtrlBase version, past CEditBox, and then installs a CDspInfo_Pages,
    // which supplies the page limits that CheckPageList reads.
    if (!CCtrlBase::Initialize(toolTip)) return false;
    SetDspInfo(nullptr);
    delete m_handler;
    m_handler = new CCstHandler_InsertOptions(m_dataMgr->GetCstHandler(), m_dataMgr);
    SetDspInfo(new CDspInfo_Pages(m_dataMgr, m_handler));
    return true;
}

int CEditBox_Pages::CheckPageList(const std::u16string& text) {
    const int32_t minPage = m_dspInfo ? m_dspInfo->GetMinValue() : 0;
    const int32_t maxPage = m_dspInfo ? m_dspInfo->GetMaxValue() : 0;
    // The Kwpf qualifier is required: inside the class the plain name finds this one-argument
    // method and hides the free function.
    return Kwpf::CheckPageList(text, m_checker, minPage, maxPage);
}

void CEditBox_Pages::ShowPageListMessage(int code) {
    UINT caption = 0;
    UINT text = 0;
    // Codes that have no message are dropped silently.
    if (!GetPageListMessage(code, caption, text)) return;
    const std::string feature = GetFeatureName();
    CCstMessage_90(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg, feature).ShowFor(caption, text);
}

LRESULT CEditBox_Pages::StoreWindowText(CMsgInfo&) {
    if (!m_dspInfo) return 1;
    const int limit = m_dspInfo->GetMaxLength();
    // One extra character leaves room for the terminator. A limit of 0 or less gives a buffer of
    // one, so the text is then read as empty.
    std::vector<WCHAR> buffer(static_cast<size_t>(limit > 0 ? limit : 0) + 1, 0);
    GetWindowTextW(m_hWnd, buffer.data(), static_cast<int>(buffer.size()));
    const std::u16string text = buffer.data();
    // The OK button follows the text on each call: an empty box disables it, any character enables
    // it again.
    if (HWND ok = GetDlgItem(m_hDlg, IDOK)) EnableWindow(ok, text.empty() ? FALSE : TRUE);
    if (IsTextAcceptable(text)) {
        if (text != m_dspInfo->GetText()) m_dspInfo->SetText(text);
    } else {
        // Unacceptable text is taken back by undoing the last edit, so the display info never
        // receives it.
        SendMessageW(m_hWnd, EM_UNDO, 0, 0);
    }
    // An undo can itself be undone, so the buffer is emptied each time. The next EM_UNDO then
    // reverts only the newest edit and cannot bring rejected text back.
    SendMessageW(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0);
    return 1;
}

bool CEditBox_Pages::CheckAndStore(CMsgInfo* msg) {
    if (!m_dspInfo || !m_dataMgr) return true;
    const int code = CheckPageList(m_dspInfo->GetText());
    if (code == SP_PAGES_OK) {
        // A null msg, as Validate passes, means the value is written without a refresh; otherwise
        // one is posted only if WriteValue returns true.
        if (m_dspInfo->WriteValue() && msg) PostRefresh(*msg);
        return true;
    }
    // A rejected list is replaced by the stored one in the display info and in the window before
    // the message appears, so a check that runs meanwhile does not see the rejected text again.
    // The focus then returns to the box.
    std::u16string stored;
    m_dataMgr->GetOptionW(GetFeatureName(), stored);
    m_dspInfo->SetText(stored);
    SetWindowTextW(m_hWnd, stored.c_str());
    ShowPageListMessage(code);
    SetFocus(m_hWnd);
    return false;
}

LRESULT CEditBox_Pages::OnKillFocus(CMsgInfo& msg) {
    // The result is not needed, since a focus change cannot be refused; CheckAndStore sets the
    // focus back itself.
    CheckAndStore(&msg);
    return 1;
}

bool CEditBox_Pages::Validate() {
    // A box that is not in its normal state must not hold up the dialog, as the user could not
    // correct its text.
    if (!m_dspInfo || m_dspInfo->GetDisplayState() != kStateNormal) return true;
    return CheckAndStore(nullptr);
}

void CEditBox_Pages::UpdateDisplay() {
    // Inserts placed Before need no page list, so it is cleared in the window, the display info
    // and the setting. If the display info kept its text, CheckAndStore could write the old pages
    // back. The marker limits this to the time the inserts dialog is open.
    if (Is(m_dataMgr, "InsertOptions", "Before") && Is(m_dataMgr, "IsOpenAddInsertsDialog", "True")) {
        SetWindowTextW(m_hWnd, u"");
        if (m_dspInfo) m_dspInfo->SetText(u"");
        m_dataMgr->SetOptionString("InsertPages", "");
    }
    CEditBox::UpdateDisplay();
}

CComboBox_InsertOptions::~CComboBox_InsertOptions() {
    SetDspInfo(nullptr);
    delete m_handler;
    m_handler = nullptr;
}

bool CComboBox_InsertOptions::Initialize(CToolTip* toolTip) {
    if (IsBound() && m_handler) return true;
    if (!CComboBox::Initialize(toolTip)) return false;
    SetDspInfo(nullptr);
    delete m_handler;
    // This handler is separate from the page box's but of the same class, so each control can
    // delete its own.
    m_handler = new CCstHandler_InsertOptions(m_dataMgr->GetCstHandler(), m_dataMgr);
    std::string feature;
    ReadLayout([&] { return m_dataMgr->GetFeature(m_name, feature); });
    SetDspInfo(CDspInfo::Create(m_dataMgr, feature, m_handler));
    return true;
}

void CButton_AddSPPages::UpdateDisplay() {
    int state = GetDisplayState();
    // Any button other than BTN_D036_OK is taken to belong to the exceptions dialog.
    const char* box = m_name == "BTN_D036_OK" ? "EDT_D036_InsertPages" : "EDT_D037_ExceptionPages";
    std::u16string library;
    DWORD id = 0;
    if (m_dataMgr && ReadLayout([&] { return m_dataMgr->GetResource(box, "Resource", library, id); })) {
        HWND window = GetDlgItem(m_hDlg, static_cast<int>(id));
        // Measures the window and not the setting, so typed text counts before it is stored. A box
        // that does not exist counts as empty.
        const bool empty = !window || GetWindowTextLengthW(window) == 0;
        // Inserts need pages only with After; exceptions always do. With After and an empty box
        // the button is disabled, while with Before it keeps its normal state.
        const bool needed = (Is(m_dataMgr, "IsOpenAddInsertsDialog", "True") && Is(m_dataMgr, "InsertOptions", "After")) ||
                            Is(m_dataMgr, "IsOpenAddExceptionsDialog", "True");
        if (empty && needed) state = kStateDisabled;
    }
    // Later tests outrank earlier ones: missing permission disables the button even when pages are
    // given, and an unsupported feature hides it in any case.
    if (!HasPermission()) state = kStateDisabled;
    if (!IsFeatureSupported()) state = kStateHidden;
    ShowByState(state, nullptr);
}

}  // namespace Kwpf
