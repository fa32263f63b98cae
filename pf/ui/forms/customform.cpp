// The custom paper forms dialog's list, buttons, check boxes, their constraint handlers and
// message creators.
#include "forms/customform.h"

#include <algorithm>
#include <new>

#include "constraints/cstmessages.h"
#include "model/cstresult.h"
#include "controls/dspinfo.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "model/datamgr.h"
#include "model/devicemodelmgr.h"
#include "paper/margins.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

constexpr UINT kNewFormName = 20504;
constexpr UINT kNameHeading = 20487;
constexpr UINT kSizeHeading = 20488;
constexpr UINT kCommonFormIcon = 20503;  // an icon group of the section "Layout"
constexpr int kIconSize = 13;
constexpr UINT kCloseCaption = 4008;
// Dialog control ids, for the places where one control reaches another through GetDlgItem: the
// save button moves the focus to the edit boxes, and the Add box clears the list's selection.
constexpr int kListId = 20484;
constexpr int kNameBoxId = 20491;
constexpr int kWidthBoxId = 20464;
constexpr int kLengthBoxId = 20466;
constexpr int kDeviceSheet = 2;
constexpr int kDocumentSheet = 1;

// Without a data manager the result is an empty string, which equals neither "On", "Off" nor
// "None", so a caller's comparison with one of these fails.
std::string Read(IDataMgr* dataMgr, const char* feature) {
    std::string value;
    if (dataMgr) dataMgr->GetOptionString(feature, value);
    return value;
}

std::u16string LoadText(IDataMgr* dataMgr, UINT id) {
    std::u16string text;
    if (dataMgr) dataMgr->LoadString(id, text);
    return text;
}

const char* PaperTypeOption(DWORD type) {
    switch (type) {
    case kFormPaperTypeNone: return "None";
    case kFormPaperTypeEndOpeningEnvelope: return "EndopeningEnvelope";
    case kFormPaperTypeSideOpeningEnvelope: return "SideopeningEnvelope";
    default: return "";
    }
}

// The reverse of PaperTypeOption. The spellings must match in both functions, since a saved form's
// type passes through the setting as text. Anything unknown, or a failed read, becomes the plain
// type.
DWORD PaperTypeOf(const std::string& option) {
    if (option == "EndopeningEnvelope") return kFormPaperTypeEndOpeningEnvelope;
    if (option == "SideopeningEnvelope") return kFormPaperTypeSideOpeningEnvelope;
    return kFormPaperTypeNone;
}

// The size part of a form's shown text: inside its last pair of parentheses.
std::u16string SizePart(const std::u16string& base) {
    // With "Card (90 x 50 mm)", 17 characters long, the bracket is at 5, so 10 characters are
    // taken from 6: "90 x 50 mm". The last character is dropped whatever it is.
    const size_t open = base.rfind(u'(');
    // A text that ends in "(" would make the length below wrap around, as size_t has no negative
    // values, so it gives an empty part like a text without a bracket.
    if (open == std::u16string::npos || base.size() < open + 2) return std::u16string();
    return base.substr(open + 1, base.size() - open - 2);
}

// The name part of a paper size's display name: up to the character before its last "(".
std::u16string NamePart(const std::u16string& name) {
    // In "A4 (210 x 297 mm)" the bracket is at 3 and the first 2 characters, "A4", are kept, which
    // also drops the space. A name that starts with its bracket gives an empty part.
    const size_t open = name.rfind(u'(');
    if (open == std::u16string::npos) return name;
    return name.substr(0, open == 0 ? 0 : open - 1);
}

// The next window after this one in the dialog's tab order that a person could reach.
HWND NextTabStop(HWND window) {
    // Sibling windows follow one another in tab order, so the search only runs forward. It does
    // not wrap to the first control, and gives null when nothing after this window qualifies.
    for (HWND next = GetWindow(window, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        if ((GetWindowLongPtrW(next, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(next) && IsWindowEnabled(next)) {
            return next;
        }
    }
    return nullptr;
}

// Without UI information the sheet counts as the document sheet, so the OK button stays and
// margins are checked.
int SheetKindOf(CSystemUIInfo* uiInfo) { return uiInfo ? uiInfo->GetSheetKind() : kDocumentSheet; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared steps

std::string& RememberedFormSharing() {
    // One value shared by the whole process. ResetToNewForm reads it as the sharing choice for the
    // next new form. The Add box and GetWhyConstrained turn it to "Off", and each refresh of the
    // Share box puts it back to "On".
    static std::string sharing = "On";
    return sharing;
}

// Copies a stored form into the dialog's settings, which the other controls read. It also ends
// adding: a selected form and a switched-on Add box exclude each other.
void ShowSavedForm(IDataMgr* dataMgr, const PaperSizeEntry& form) {
    if (!dataMgr) return;
    dataMgr->SetOptionW("CustomFormName", form.displayName);
    // The settings hold a hundredth of the form's unit: a width of 210000 becomes 2100. The save
    // button multiplies by 100 again, so both places must keep the same factor.
    dataMgr->SetOptionInt("CustomFormWidth", form.width / 100);
    dataMgr->SetOptionInt("CustomFormLength", form.length / 100);
    const bool common = static_cast<int>(form.kind) == kFormStoreCommon;
    dataMgr->SetOptionString("ShareCustomForm", common ? "On" : "Off");
    dataMgr->SetOptionString("IsSelectCommonForm", common ? "True" : "False");
    dataMgr->SetOptionString("CustomFormListView", form.keyword);
    dataMgr->SetOptionW("CustomFormSizeInfo", form.displayNameBase);
    dataMgr->SetOptionString("SaveCustomForm", "Disable");
    dataMgr->SetOptionString("AddCustomForm", "Off");
    dataMgr->SetOptionString("PaperType_CustomForm", PaperTypeOption(form.formPaperType));
}

// AddCustomForm is left alone on purpose of order: the Add box clears the list's selection after
// it has been switched on, OnItemChanged can then end up here, and the box has to stay on.
void ResetToNewForm(IDataMgr* dataMgr) {
    if (!dataMgr) return;
    dataMgr->SetOptionW("CustomFormName", LoadText(dataMgr, kNewFormName));
    // A4 upright, 210 by 297 mm, in tenths of a millimetre.
    dataMgr->SetOptionInt("CustomFormWidth", 2100);
    dataMgr->SetOptionInt("CustomFormLength", 2970);
    dataMgr->SetOptionString("ShareCustomForm", RememberedFormSharing());
    dataMgr->SetOptionString("CustomFormListView", "None");
    dataMgr->SetOptionW("CustomFormSizeInfo", std::u16string());
    dataMgr->SetOptionString("SaveCustomForm", "Disable");
    dataMgr->SetOptionString("PaperType_CustomForm", "None");
    dataMgr->SetOptionString("IsSelectCommonForm", "False");
}

// Returns true only when both sizes could be read and the length is not the shorter one. A width
// of 2970 with a length of 2100 brings the message, is swapped to 2100 by 2970 and still returns
// false, so the save stops and the next press goes through with the swapped sizes. Equal sizes
// pass.
bool CheckFormWidthAgainstLength(IDataMgr* dataMgr, HWND dialog) {
    if (!dataMgr) return false;
    int width = 0, length = 0;
    if (FAILED(dataMgr->GetOptionInt("CustomFormWidth", width)) ||
        FAILED(dataMgr->GetOptionInt("CustomFormLength", length))) {
        return false;
    }
    if (length >= width) return true;
    CCstMessage_87(dataMgr, StringSectionOf(dataMgr), dialog).Show();
    dataMgr->SetOptionInt("CustomFormWidth", length);
    dataMgr->SetOptionInt("CustomFormLength", width);
    return false;
}

// Null without a printer handle or when getting the instance throws, so callers have to test the
// result. No exception leaves this function.
CForm* FormsOf(IDataMgr* dataMgr) {
    IDeviceModelMgr* manager = dataMgr ? dataMgr->GetDeviceModelMgr() : nullptr;
    if (!manager || !manager->GetPrinterHandle()) return nullptr;
    try {
        return CForm::GetInstance(manager);
    } catch (...) {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Constraint handlers

int CCstHandler_DeleteCustomForm::GetFeatureState(const std::string& feature) {
    // The state is only ever raised above what the base handler found, never lowered. With no form
    // selected, or one the store does not know, the base state stands.
    int state = CCstHandler_Override::GetFeatureState(feature);
    PaperSizeEntry form;
    if (!m_forms || !m_forms->FindFormByKeyword(Read(m_dataMgr, "CustomFormListView"), form)) return state;
    const FormDatabaseAccess access = m_forms->GetFormDatabaseAccess();
    const bool common = static_cast<int>(form.kind) == kFormStoreCommon;
    // A printer form of the database (flags 2) stays when forms may only be added.
    if ((access == kFormAccessNone && common) || (access == kFormAccessAdd && form.formFlags == 2)) {
        state = std::max(state, 9);
    }
    return state;
}

// Without a form store all four numbers are 0. Both stores then look full, because the callers
// compare count with maximum, and GetWhyConstrained refuses to add.
void CCstHandler_constID826::Counts(DWORD& localCount, DWORD& commonCount, DWORD& localMax, DWORD& commonMax) {
    localCount = m_forms ? m_forms->GetLocalFormCount() : 0;
    commonCount = m_forms ? m_forms->GetCommonFormCount() : 0;
    localMax = m_forms ? m_forms->GetMaxLocalForms(m_dataMgr) : 0;
    commonMax = m_forms ? m_forms->GetMaxCommonForms(m_dataMgr) : 0;
}

// The handler is asked about a value that is not stored yet. For the feature being changed the
// proposed value counts, for the other one the stored setting: when AddCustomForm is to become
// "On", add is true although the setting still says "Off".
std::string CCstHandler_constID826::ValueInForce(const std::string& setting, const std::string& feature,
                                                 const std::string& value) {
    return feature == setting ? value : Read(m_dataMgr, setting.c_str());
}

// Starts from the base handler's explanation and refines it by the room left in the two stores.
// The details go back through why, while the return value is false in every case.
bool CCstHandler_constID826::GetWhyConstrained(ULONG_PTR context, DWORD context2, const std::string& feature,
                                               const std::string& value, CWhyCstInfo& why) {
    CCstHandler_Override::GetWhyConstrained(context, context2, feature, value, why);
    DWORD lc = 0, cc = 0, lm = 0, cm = 0;
    Counts(lc, cc, lm, cm);
    const bool share = ValueInForce("ShareCustomForm", feature, value) == "On";
    const bool add = ValueInForce("AddCustomForm", feature, value) == "On";
    bool messageSet = false;
    // The shared store has room. Only a new form that is not shared can fail, when the local store
    // is full: with 10 of 10 local forms, adding with sharing off is refused.
    if (cc < cm) {
        if (lc >= lm && add && !share) {
            why.SetActionKind(CAK_NOTALLOW);
            why.SetMessageName("WARNING_100");
            messageSet = true;
        }
    } else if (lc < lm) {
        // Shared forms are full but local ones are not, for example 5 of 5 shared and 3 of 10
        // local. New forms start unshared from here on, and adding a shared one offers to switch
        // sharing off instead of being refused.
        RememberedFormSharing() = "Off";
        if (add && share) {
            why.SetActionKind(CAK_SELECTION);
            why.AddSolution("ShareCustomForm", "Off", CAK_SELECTION);
            why.SetMessageName("WARNING_99");
            messageSet = true;
        }
    } else if (add) {
        why.SetActionKind(CAK_NOTALLOW);
        why.SetMessageName("WARNING_100");
        messageSet = true;
    }
    // Without access to the form database a form can't be shared, so sharing goes off with no
    // question. A message chosen above takes precedence over this silent change.
    if (!messageSet && m_forms && m_forms->GetFormDatabaseAccess() == kFormAccessNone) {
        why.SetActionKind(CAK_SILENTCHANGE);
        why.AddSolution("ShareCustomForm", "Off", CAK_SILENTCHANGE);
    }
    return false;
}

bool CCstHandler_AddCustomForm::Resolve(ULONG_PTR context, DWORD context2, const std::string& feature,
                                        const std::string& value, CFinalSolutionsInfo& solutions) {
    // The base handler has to resolve the change first. If it fails, no solution is added here and
    // the failure is passed on.
    if (!CCstHandler_constID826::Resolve(context, context2, feature, value, solutions)) return false;
    DWORD lc = 0, cc = 0, lm = 0, cm = 0;
    Counts(lc, cc, lm, cm);
    if (cc >= cm && lc <= lm && Read(m_dataMgr, "ShareCustomForm") == "On") {
        solutions.AddSolution("ShareCustomForm", "Off");
    }
    if (m_forms && m_forms->GetFormDatabaseAccess() == kFormAccessNone) solutions.AddSolution("ShareCustomForm", "Off");
    return true;
}

// The Share box is raised to at least state 9 without database access, or while a form is being
// added that only the local store can still take. When both stores are full the second test does
// not apply.
int CCstHandler_ShareCustomForm::GetFeatureState(const std::string& feature) {
    int state = CCstHandler_constID826::GetFeatureState(feature);
    if (m_forms && m_forms->GetFormDatabaseAccess() == kFormAccessNone) state = std::max(state, 9);
    DWORD lc = 0, cc = 0, lm = 0, cm = 0;
    Counts(lc, cc, lm, cm);
    if (cc >= cm && lc < lm && Read(m_dataMgr, "AddCustomForm") == "On") state = std::max(state, 9);
    return state;
}

// The names are those GetWhyConstrained sets, so the two must be changed together. Other names go
// to the base creator. The result is null when memory runs out.
CCstMessage* CCstMessageCreator_constID826::CreateByType(int kind, const std::string& name) {
    if (name == "WARNING_99") return new (std::nothrow) CCstMessage_99(dataMgr_, stringSection_, parent_);
    if (name == "WARNING_100") return new (std::nothrow) CCstMessage_100(dataMgr_, stringSection_, parent_);
    return CCstMessageCreator::CreateByType(kind, name);
}

// ---------------------------------------------------------------------------------------------
// The form list

CListView_FormList::CListView_FormList(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                       const std::string& name, CForm* forms)
    : CListView(uiInfo, dataMgr, dialog, name), m_store(forms) {}

CListView_FormList::~CListView_FormList() {
    // The view was given LVS_SHAREIMAGELISTS and does not free the list itself, so without this
    // call it would leak.
    if (m_images) ImageList_Destroy(m_images);
}

// The tool tip passed in is ignored and the base class gets null.
bool CListView_FormList::Initialize(CToolTip*) { return CListView::Initialize(nullptr); }

void CListView_FormList::SizeColumns() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    // The columns take 10, 50 and 40 percent. Each share is rounded down, so together they never
    // exceed the client width: 305 gives 30, 152 and 122, which is 304, and no horizontal scroll
    // bar is needed.
    const int width = client.right - client.left;
    SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, 0, width / 10);
    SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, 1, width * 5 / 10);
    SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, 2, width * 4 / 10);
}

void CListView_FormList::OnInitDialog(CMsgInfo& msg) {
    if (m_hWnd) {
        // The view type is a value inside the style and not a flag of its own, so the old type is
        // masked out before LVS_REPORT is set.
        const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        // The control owns its image list: the view is told to leave it alone when it goes.
        SetWindowLongPtrW(m_hWnd, GWL_STYLE,
                          (style & ~static_cast<LONG_PTR>(LVS_TYPEMASK)) | LVS_REPORT | LVS_SHAREIMAGELISTS);
        SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        const std::u16string headings[3] = {std::u16string(), LoadText(m_dataMgr, kNameHeading),
                                            LoadText(m_dataMgr, kSizeHeading)};
        for (int i = 0; i < 3; ++i) {
            LVCOLUMNW column{};
            column.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
            column.fmt = LVCFMT_LEFT;
            column.pszText = const_cast<LPWSTR>(headings[i].c_str());
            column.iSubItem = i;
            SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
        }
        SizeColumns();
    }
    // The columns must exist before this fills the rows. The creating flag is dropped only
    // afterwards, so that a notification without a selected row, sent while the list is filled,
    // does not reset the settings to a new form.
    Refresh(msg);
    m_creating = false;
}

int CListView_FormList::SelectedRow() {
    // The search starts before the first row, and -1 means that no row is selected.
    return static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void CListView_FormList::MakeImages() {
    // The image list is made once and kept over later rebuilds. Rebuild calls this only when there
    // are forms to show.
    if (m_images || !m_dataMgr) return;
    m_images = ImageList_Create(kIconSize, kIconSize, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (!m_images) return;
    std::u16string layout;
    HMODULE module = m_dataMgr->GetResourceSection("Layout", layout)
                         ? m_dataMgr->FindResourceModule(layout, kCommonFormIcon, RT_GROUP_ICON)
                         : nullptr;
    if (HICON icon = module ? static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(kCommonFormIcon), IMAGE_ICON,
                                                            kIconSize, kIconSize, LR_DEFAULTCOLOR))
                            : nullptr) {
        // The image list keeps its own copy, so the icon can be destroyed at once. As the first
        // image it gets index 0, the index Rebuild gives to shared forms.
        ImageList_AddIcon(m_images, icon);
        DestroyIcon(icon);
    }
    SendMessageW(m_hWnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_images));
}

// Rows are inserted in the order of m_forms, and a row number serves as an index into it, here and
// in OnItemChanged. Sorting the view alone would show the wrong form's settings.
void CListView_FormList::Rebuild() {
    SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    if (!m_forms.empty()) MakeImages();
    for (size_t i = 0; i < m_forms.size(); ++i) {
        const PaperSizeEntry& form = m_forms[i];
        // The first column shows the icon of a shared form and no text.
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(i);
        item.iImage = static_cast<int>(form.kind) == kFormStoreCommon ? 0 : I_IMAGENONE;
        item.pszText = const_cast<LPWSTR>(u"");
        const int row = static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        const std::u16string size = SizePart(form.displayNameBase);
        for (int column = 1; column <= 2; ++column) {
            LVITEMW sub{};
            sub.iSubItem = column;
            sub.pszText = const_cast<LPWSTR>(column == 1 ? form.displayName.c_str() : size.c_str());
            SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
        }
    }
    // Done again after the rows are in, because a vertical scroll bar that has appeared makes the
    // client area narrower.
    SizeColumns();
    // Deleting the rows lost the view's selection, so it is restored from the setting by keyword.
    // After a save this selects the stored form, whose keyword was set before the refresh. A
    // keyword that is not in the list selects nothing.
    const std::string selected = Read(m_dataMgr, "CustomFormListView");
    if (selected == "None") return;
    for (size_t i = 0; i < m_forms.size(); ++i) {
        if (m_forms[i].keyword != selected) continue;
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(m_hWnd, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&state));
        SetFocus(m_hWnd);
        break;
    }
}

bool CListView_FormList::Refresh(CMsgInfo& msg) {
    CListView::Refresh(msg);
    if (!m_hWnd) return true;
    std::vector<PaperSizeEntry> forms;
    if (m_store) m_store->GetForms(forms, kFormBitsBoth, 0);
    // The rows are rebuilt only when the stored forms differ, so an ordinary refresh keeps the
    // scroll position and the selection. Without a store the list becomes empty.
    if (forms != m_forms) {
        m_forms = forms;
        Rebuild();
    }
    LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    // An empty list is skipped by the Tab key, and becomes reachable again with its first form.
    style = m_forms.empty() ? (style & ~static_cast<LONG_PTR>(WS_TABSTOP)) : (style | WS_TABSTOP);
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    // The first row gets the focus but not the selection, so the arrow keys have a place to start
    // from. OnItemChanged ignores this change, since the selected bit stays the same.
    if (!m_forms.empty() && SelectedRow() < 0) {
        LVITEMW state{};
        state.stateMask = LVIS_FOCUSED;
        state.state = LVIS_FOCUSED;
        SendMessageW(m_hWnd, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    }
    return true;
}

LRESULT CListView_FormList::OnItemChanged(CMsgInfo& msg) {
    if (!m_dataMgr) return 1;
    // Only a change of the selection concerns the settings.
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(msg.m_lParam);
    // The exclusive or leaves the selected bit only when it differs: from 0 to selected passes,
    // while a row that only gains the focus gives 0 and is dropped.
    if (change && !((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))) {
        return 1;
    }
    // Cleared first, so that no old keyword stays behind if no row is selected. ShowSavedForm sets
    // it again for a selected row.
    m_dataMgr->SetOptionString("CustomFormListView", "None");
    const int row = SelectedRow();
    SetFocus(m_hWnd);
    if (row >= 0 && static_cast<size_t>(row) < m_forms.size()) {
        ShowSavedForm(m_dataMgr, m_forms[static_cast<size_t>(row)]);
    } else if (m_creating) {
        return 1;
    } else {
        ResetToNewForm(m_dataMgr);
    }
    PostRefresh(msg);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Save

void CButton_SaveCustomForm::UpdateDisplay() {
    // With neither a new form being added nor a stored one selected there is nothing to save,
    // whatever the base class would show.
    if (Read(m_dataMgr, "AddCustomForm") == "Off" && Read(m_dataMgr, "CustomFormListView") == "None") {
        ShowByState(kStateDisabled, nullptr);
        return;
    }
    CButton::UpdateDisplay();
}

// Checks that the margins leave something of the sheet to print on. It is skipped for PostScript
// and on the device sheet. The form's own margin entry is used if there is one, otherwise the
// entry for other sizes.
bool CButton_SaveCustomForm::MarginsFit(const PaperSizeEntry& form) {
    if (Read(m_dataMgr, "PDLKind") == "PS" || SheetKindOf(m_uiInfo) == kDeviceSheet) return true;
    CMargins margins(m_dataMgr);
    int entry = CMargins::kOtherSizes;
    for (int n = 1; n <= CMargins::kEntryCount; ++n) {
        const std::string paper = margins.GetEntryPaperSize(n);
        if (paper == "NotDefined") continue;
        std::u16string name;
        m_dataMgr->GetOptionDisplayNameW("PaperSize", paper, name);
        // An entry belongs to the form when its paper's display name, without the size in
        // brackets, equals the form's name. The first match wins.
        if (NamePart(name) == form.displayName) {
            entry = n;
            break;
        }
    }
    LONG left = 0, top = 0, right = 0, bottom = 0;
    margins.GetMarginRect(entry, &left, &top, &right, &bottom);
    // The form's width is brought to the margins' unit first. The test is strict: on a width of
    // 210000, which is 2100 here, left and right margins of 2100 together do not fit.
    const bool widthFits = left + right < form.width / 100;
    const bool lengthFits = top + bottom < form.length / 100;
    if (widthFits && lengthFits) return true;
    CCstMessage_51(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg).Show();
    // If both directions fail, the width box gets the focus.
    SetFocus(GetDlgItem(m_hDlg, widthFits ? kLengthBoxId : kWidthBoxId));
    return false;
}

// Replaces a stored form of the same name, in the order permission, question, margins. False means
// nothing was updated, because of a refusal, an answer other than Yes, margins that do not fit or
// a failed update.
bool CButton_SaveCustomForm::Overwrite(PaperSizeEntry& form) {
    if (!m_forms->CanModifyForm(form, m_forms->GetFormDatabaseAccess())) {
        CCstMessage_98(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg).ShowFor(form.displayName);
        SetFocus(GetDlgItem(m_hDlg, kNameBoxId));
        return false;
    }
    const int answer =
        CCstMessage_97(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg).ShowFor(4075, 4076, form.displayName);
    if (answer != IDYES || !MarginsFit(form)) return false;
    return m_forms->UpdateForm(form);
}

LRESULT CButton_SaveCustomForm::OnCommand(CMsgInfo& msg) {
    if (!m_dataMgr || !m_forms || !CheckFormWidthAgainstLength(m_dataMgr, m_hDlg)) {
        PostRefresh(msg);
        return 1;
    }
    // The results of these two reads need no test: CheckFormWidthAgainstLength has just read both
    // settings successfully.
    int width = 0, length = 0;
    m_dataMgr->GetOptionInt("CustomFormWidth", width);
    m_dataMgr->GetOptionInt("CustomFormLength", length);
    PaperSizeEntry form;
    m_dataMgr->GetOptionW("CustomFormName", form.displayName);
    form.width = width * 100;
    form.length = length * 100;
    // The whole sheet, measured from its lower-left corner.
    form.imageableArea[0] = 0;
    form.imageableArea[1] = form.length;
    form.imageableArea[2] = form.width;
    form.imageableArea[3] = 0;
    const FormStoreKind kind = Read(m_dataMgr, "ShareCustomForm") == "On" ? kFormStoreCommon : kFormStoreLocal;
    form.kind = static_cast<PaperSizeKind>(kind);
    form.formPaperType = PaperTypeOf(Read(m_dataMgr, "PaperType_CustomForm"));
    const std::string add = Read(m_dataMgr, "AddCustomForm");
    DWORD flags = 0;
    bool stored = false;
    // The name is looked up with the store that the Share box selects. The flags found go into the
    // form before Overwrite hands it to CanModifyForm.
    if (m_forms->FormExists(form.displayName, kind, flags)) {
        form.formFlags = flags;
        stored = Overwrite(form);
    } else {
        stored = m_forms->AddForm(form);
    }
    if (stored) {
        PaperSizeEntry saved;
        // The form is read back because the list setting needs its keyword, which the form built
        // here does not have. If it is not found, the settings stay as they were.
        if (m_forms->FindFormByName(form.displayName, kind, saved)) {
            std::vector<std::string> options;
            m_dataMgr->EnumOptions("PaperSize", options, 0);
            if (add == "On") m_dataMgr->SetOptionString("AddCustomForm", "Off");
            m_dataMgr->SetOptionString("CustomFormListView", saved.keyword);
            m_dataMgr->SetOptionString("SaveCustomForm", "Disable");
        }
    }
    PostRefresh(msg);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Delete

CButton_DeleteCustomForm::~CButton_DeleteCustomForm() {
    // The binding points at the handler: it goes first.
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CButton_DeleteCustomForm::Initialize(CToolTip* toolTip) {
    // A second call changes nothing. The handler wraps the data manager's own and must exist
    // before the binding is created with it. Without a base handler the binding gets null.
    if (m_dspInfo) return true;
    ICstHandler* base = m_dataMgr ? m_dataMgr->GetCstHandler() : nullptr;
    if (base && !m_handler) m_handler = new (std::nothrow) CCstHandler_DeleteCustomForm(base, m_dataMgr, m_forms);
    m_dspInfo = CDspInfo::Create(m_dataMgr, ReadLayoutFeature(), m_handler);
    return FinishInitialize(toolTip);
}

LRESULT CButton_DeleteCustomForm::OnCommand(CMsgInfo& msg) {
    if (!m_dataMgr || !m_forms) return 1;
    const std::string keyword = Read(m_dataMgr, "CustomFormListView");
    PaperSizeEntry form;
    if (keyword == "None" || !m_forms->FindFormByKeyword(keyword, form)) return 1;
    const std::u16string section = StringSectionOf(m_dataMgr);
    // Only Yes goes on. The form is a local copy, so its data stays usable after the settings
    // change.
    if (CCstMessage_97(m_dataMgr, section, m_hDlg).ShowFor(4083, 4084, form.displayName) != IDYES) return 1;
    CCstMessageCreator creator(m_dataMgr, section, m_hDlg);
    m_dataMgr->ChangeOption(GetFeatureName(), std::string(), m_handler, &creator);
    m_forms->DeleteForm(form);
    ResetToNewForm(m_dataMgr);
    std::vector<PaperSizeEntry> left;
    m_forms->GetForms(left, kFormBitsBoth, 0);
    // An empty list is no longer a tab stop and there is nothing left to delete, so the focus
    // moves on to the next control that can take it.
    if (left.empty()) SetFocus(NextTabStop(m_hWnd));
    PostRefresh(msg);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Add and Share

namespace {

// Binds a check box with its own handler, as the delete button does.
template <class Handler>
bool BindWithHandler(CCtrlBase& box, IDataMgr* dataMgr, CForm* forms, Handler*& handler, CToolTip* toolTip,
                     const std::string& feature, HWND window) {
    ICstHandler* base = dataMgr ? dataMgr->GetCstHandler() : nullptr;
    // The handler comes back through the reference, so the box keeps it and deletes it in its
    // destructor, after the binding that uses it is gone.
    if (base && !handler) handler = new (std::nothrow) Handler(base, dataMgr, forms);
    box.SetDspInfo(CDspInfo::Create(dataMgr, feature, handler));
    if (toolTip) toolTip->AddTool(window);
    if (!box.IsFeatureSupported()) {
        box.ShowByState(kStateHidden, nullptr);
        return false;
    }
    return true;
}

// Changes the box's feature to its on or off option with the creator.
void ChangeByCheck(CCheckBox& box, CDspInfo* info, HWND dialog, int id, CCstMessageCreator& creator) {
    if (!info) return;
    const bool on = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
    // The option for the checked state is turned into its position among the visible options,
    // which is the form ChangeOption takes.
    info->ChangeOption(&creator, info->CountVisibleOptions(box.FindOnOffOption(on)));
}

}  // namespace

CCheckBox_AddCustomForm::~CCheckBox_AddCustomForm() {
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CCheckBox_AddCustomForm::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    return BindWithHandler(*this, m_dataMgr, m_forms, m_handler, toolTip, ReadLayoutFeature(), m_hWnd);
}

LRESULT CCheckBox_AddCustomForm::OnCommand(CMsgInfo& msg) {
    if (!m_dspInfo || !m_dataMgr) return 0;
    CCstMessageCreator_AddCustomForm creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    const bool on = IsDlgButtonChecked(m_hDlg, m_id) == BST_CHECKED;
    const bool changed =
        m_dspInfo->ChangeOption(&creator, m_dspInfo->CountVisibleOptions(FindOnOffOption(on)));
    // If the change itself switched sharing off, or it was off already, the next new form starts
    // unshared too.
    if (changed && Read(m_dataMgr, "ShareCustomForm") == "Off") RememberedFormSharing() = "Off";
    // The setting is read again instead of trusting the check mark, because the constraint handler
    // may have refused the change.
    if (Read(m_dataMgr, "AddCustomForm") == "On") {
        m_dataMgr->SetOptionW("CustomFormName", LoadText(m_dataMgr, kNewFormName));
        m_dataMgr->SetOptionString("CustomFormListView", "None");
        m_dataMgr->SetOptionString("PaperType_CustomForm", "None");
        HWND list = GetDlgItem(m_hDlg, kListId);
        const LRESULT row = list ? SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) : -1;
        // A new form and a selected one exclude each other, so the row is deselected. Without a
        // list, row is -1 and this step is skipped.
        if (row >= 0) {
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED;
            state.state = 0;
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
        }
    }
    PostRefresh(msg);
    return 1;
}

CCheckBox_ShareCustomForm::~CCheckBox_ShareCustomForm() {
    SetDspInfo(nullptr);
    delete m_handler;
}

bool CCheckBox_ShareCustomForm::Initialize(CToolTip* toolTip) {
    if (m_dspInfo) return true;
    return BindWithHandler(*this, m_dataMgr, m_forms, m_handler, toolTip, ReadLayoutFeature(), m_hWnd);
}

bool CCheckBox_ShareCustomForm::Refresh(CMsgInfo& msg) {
    // Each refresh starts from "On", so an "Off" set because a store was full does not outlast the
    // next refresh.
    RememberedFormSharing() = "On";
    return CCheckBox::Refresh(msg);
}

LRESULT CCheckBox_ShareCustomForm::OnCommand(CMsgInfo& msg) {
    if (!m_dspInfo || !m_dataMgr) return 0;
    CCstMessageCreator_ShareCustomForm creator(m_dataMgr, StringSectionOf(m_dataMgr), m_hDlg);
    ChangeByCheck(*this, m_dspInfo, m_hDlg, m_id, creator);
    PostRefresh(msg);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// OK and Cancel

bool CButton_CustomFormOK::Initialize(CToolTip* toolTip) {
    // On the device sheet the button is hidden and never bound, and false reports that. The cancel
    // button shows another caption there.
    if (SheetKindOf(m_uiInfo) == kDeviceSheet) {
        ShowByState(kStateHidden, nullptr);
        return false;
    }
    return CButton::Initialize(toolTip);
}

const std::u16string& CButton_CustomFormCancel::GetTitleText() {
    if (SheetKindOf(m_uiInfo) != kDeviceSheet) return CButton::GetTitleText();
    // The function returns a reference, so the loaded text is kept in a member. A local string
    // would be gone before the caller could read it.
    m_caption = LoadText(m_dataMgr, kCloseCaption);
    return m_caption;
}

}  // namespace Kwpf
