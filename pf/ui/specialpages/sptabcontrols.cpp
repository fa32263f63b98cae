/*
 * Shows the special pages of a job as a three-column list and lets the user edit, delete, move,
 * undo and add them. The controls share one list model, fetched from a registry under key 0. A
 * button changes that model, records the last operation and writes the model to the
 * "SpecialPagesSummary" option, or leaves the change to a dialog. It then posts a refresh, in
 * which the list view redraws from the model and the buttons test again what is possible. The last
 * operation also decides how the list redraws and which button takes the focus.
 */
#include "specialpages/sptabcontrols.h"

#include <win/metrics.h>
#include <win/mouseinput.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "constraints/cstmessages.h"
#include "controls/ctrlgdi.h"
#include "controls/ctrtables.h"
#include "controls/dspinfo.h"
#include "dialogs/uicommands.h"
#include "model/datamgr.h"
#include "specialpages/splistmodel.h"

namespace Kwpf {

namespace {

// One flag for every move button of every page: the move that can go no further hands the focus
// to the other move button at its next display.
bool g_moveFocus = false;

// WriteSpecialPagesList hands this to Serialize as the starting size.
constexpr DWORD kSummaryBlockLimit = 8283;

// Without a data manager the text stays empty, so callers can use the result unchecked.
std::u16string LoadText(IDataMgr* dataMgr, UINT id) {
    std::u16string text;
    if (dataMgr) dataMgr->LoadString(id, text);
    return text;
}

// Shown in the control's own state when the test holds, else dimmed.
void ShowWhen(CCtrlBase& control, bool holds) {
    control.ShowByState(holds ? control.GetDisplayState() : kStateDisabled, nullptr);
}

// Only Yes counts as consent; any other result of the message box leaves the pages alone.
bool Confirm(IDataMgr* dataMgr, HWND parent, UINT caption, UINT text) {
    std::u16string section;
    if (dataMgr) dataMgr->GetResourceSection("String", section);
    CCstMessage_94 message(dataMgr, section, parent);
    return message.ShowFor(caption, text) == IDYES;
}

// Front and back covers share one dialog. Null means the kind has no dialog, and callers then open
// nothing.
const char* DialogOfKind(SPKind kind) {
    switch (kind) {
    case SP_KIND_FRONT_COVER:
    case SP_KIND_BACK_COVER: return "DLG_D035_AddCovers";
    case SP_KIND_INSERT: return "DLG_D036_AddInserts";
    case SP_KIND_EXCEPTION: return "DLG_D037_AddExceptions";
    default: return nullptr;
    }
}

}  // namespace

// Key 0 is the key the tab itself uses when it loads the setting, so the tab and its controls work
// on the same list. The result can be null, and callers test it.
CSP_ListViewDisplayInfo* GetTabSpecialPages() {
    const int32_t key = 0;
    return GetSpecialPagesList(GetSpecialPagesRegistry(), &key);
}

// Returns true only when the block was made and the data manager answered S_OK. The size variable
// goes in as the limit and is passed on as Serialize leaves it.
bool WriteSpecialPagesList(IDataMgr* dataMgr, CSP_ListViewDisplayInfo* list) {
    if (!dataMgr || !list) return false;
    DWORD size = kSummaryBlockLimit;
    const BYTE* block = list->Serialize(&size);
    if (!block) return false;
    return dataMgr->ApplyOptionUpdate("SpecialPagesSummary", block, size) == S_OK;
}

void ResetSpecialPagesList(IDataMgr* dataMgr) {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (!list) return;
    // When the deletion reports failure, neither the last operation nor the stored option is
    // touched here.
    if (!list->DeleteAllAndSync(dataMgr)) return;
    const SPLastOperation allDeleted = SP_OP_DELETE_ALL;
    list->SetLastOperation(&allDeleted);
    DWORD size = 0;
    const BYTE* block = list->Serialize(&size);
    if (block) dataMgr->ApplyOptionUpdate("SpecialPagesSummary", block, size);
}

// Opens a dialog on the shared list. The mode is set beforehand so that it is in place while the
// dialog runs, and goes back to none afterwards whether or not the user accepted. The return value
// tells acceptance, not whether anything changed.
bool RunSpecialPagesDialog(CCtrlBase* control, const std::string& dialogName, int dialogKind, int acceptedOperation,
                           bool onlyWhenChanged) {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (!list) return false;
    // Kept because the dialog works on the same list and may record operations of its own; a
    // cancelled dialog must leave the earlier operation in force, since undo and the focus rules
    // read it.
    const SPLastOperation previous = list->GetLastOperation();
    const SPDialogMode kind = dialogKind;
    list->SetDialogMode(&kind);
    const bool accepted = OpenDialogByName(control, dialogName) == 1;
    if (!accepted) {
        list->SetLastOperation(&previous);
    } else if (!onlyWhenChanged || list->IsModified()) {
        const SPLastOperation operation = acceptedOperation;
        list->SetLastOperation(&operation);
    }
    const SPDialogMode none = SP_DIALOG_NONE;
    list->SetDialogMode(&none);
    return accepted;
}

// ---------------------------------------------------------------------------------------------
// The list

CListView_SP_Summary::CListView_SP_Summary(CSystemUIInfo* uiInfo, IDataMgr* dataMgr, HWND dialog,
                                           const std::string& name)
    : CListView(uiInfo, dataMgr, dialog, name) {}

// The window can outlive this object or be gone already, hence the IsWindow test. The old
// procedure goes back before the user data is zeroed, so that no message reaches SummaryListProc
// with a pointer to a destroyed control.
CListView_SP_Summary::~CListView_SP_Summary() {
    if (m_previousProc && m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    }
    m_previousProc = nullptr;
    // The next special-pages page starts from the setting again.
    if (CSP_ListViewDisplayInfo* list = GetTabSpecialPages()) {
        list->Clear();
        const SPLastOperation none = SP_OP_NONE;
        list->SetLastOperation(&none);
        const SPDialogMode noDialog = SP_DIALOG_NONE;
        list->SetDialogMode(&noDialog);
        list->SetModified(false);
    }
}

void CListView_SP_Summary::SetUpColumns() {
    // Both OnInitDialog and Refresh call this. The first call that finds a window makes the
    // columns; the flag keeps later calls from inserting them again.
    if (m_columnsMade || !m_hWnd) return;
    m_columnsMade = true;
    LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | LVS_REPORT);
    SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int i = 0; i < 3; ++i) {
        // The titles have consecutive numbers: 54432 for column 0, 54433 for column 1 and 54434
        // for column 2.
        const std::u16string title = LoadText(m_dataMgr, 54432 + i);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.cx = 90;
        column.pszText = const_cast<LPWSTR>(title.c_str());
        column.iSubItem = i;
        SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    // On the last column this width setting also fills the space left in the list, so no empty
    // strip remains at the right.
    SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE_USEHEADER);
}

void CListView_SP_Summary::OnInitDialog(CMsgInfo& msg) {
    SetUpColumns();
    CListView::OnInitDialog(msg);
}

void CListView_SP_Summary::SetLineSelected(int line, bool selected) {
    LVITEMW state{};
    // The mask limits the change to the selected bit, so the focus mark of the line stays as it
    // is.
    state.stateMask = LVIS_SELECTED;
    state.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&state));
}

// Deletes all lines and inserts one for each element in model order. Line i must stand for element
// i, because the selection and the tooltip are matched by index.
void CListView_SP_Summary::Rebuild(CSP_ListViewDisplayInfo* list) {
    SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    int line = 0;
    for (const auto& element : list->GetElements()) {
        const std::u16string texts[3] = {element->GetPositionText(m_dataMgr), element->GetKindText(m_dataMgr),
                                         element->GetSettingsText(m_dataMgr)};
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = line;
        item.pszText = const_cast<LPWSTR>(texts[0].c_str());
        // The list view takes only the first column's text on insertion and returns the line's
        // index; the other two columns are then set through that index.
        const int row = static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        for (int column = 1; column <= 2; ++column) {
            LVITEMW sub{};
            sub.iSubItem = column;
            sub.pszText = const_cast<LPWSTR>(texts[column].c_str());
            SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
        }
        SetLineSelected(row, element->GetSelectState() == SP_SELECT_SELECTED);
        ++line;
    }
}

// Used after a move, where the elements change places but their number stays the same. Rewriting
// the texts avoids emptying the list. If the counts differ, lines and elements cannot be paired by
// index, so nothing is written.
void CListView_SP_Summary::UpdateInPlace(CSP_ListViewDisplayInfo* list) {
    const auto& elements = list->GetElements();
    if (SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0) != static_cast<LRESULT>(elements.size())) return;
    for (size_t i = 0; i < elements.size(); ++i) {
        const std::u16string texts[3] = {elements[i]->GetPositionText(m_dataMgr), elements[i]->GetKindText(m_dataMgr),
                                         elements[i]->GetSettingsText(m_dataMgr)};
        for (int column = 0; column <= 2; ++column) {
            LVITEMW sub{};
            sub.iSubItem = column;
            sub.pszText = const_cast<LPWSTR>(texts[column].c_str());
            SendMessageW(m_hWnd, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&sub));
        }
        SetLineSelected(static_cast<int>(i), elements[i]->GetSelectState() == SP_SELECT_SELECTED);
    }
}

// Rewrites the settings column of tab stock lines only, after RefreshNumberInSequence has reported
// a change. The other lines keep their texts.
void CListView_SP_Summary::RenewTabStockTexts(CSP_ListViewDisplayInfo* list) {
    static const char* const kTabStock[] = {"Tab1", "Tab2", "Tab3", "Tab4", "Tab1Exception", "Tab2Exception"};
    const auto& elements = list->GetElements();
    if (SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0) != static_cast<LRESULT>(elements.size())) return;
    for (size_t i = 0; i < elements.size(); ++i) {
        const std::string type = elements[i]->GetPaperType();
        bool tab = false;
        // The whole name must match: "Tab1Exception" is found because it is in the table itself,
        // not because it starts with "Tab1".
        for (const char* name : kTabStock) tab = tab || type == name;
        if (!tab) continue;
        const std::u16string text = elements[i]->GetSettingsText(m_dataMgr);
        LVITEMW sub{};
        sub.iSubItem = 2;
        sub.pszText = const_cast<LPWSTR>(text.c_str());
        SendMessageW(m_hWnd, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&sub));
        SetLineSelected(static_cast<int>(i), elements[i]->GetSelectState() == SP_SELECT_SELECTED);
    }
}

// Carries the selection from the window into the model. The loop stops at the shorter of the two,
// so a line without an element is never used as an index.
void CListView_SP_Summary::CopySelectionToModel(CSP_ListViewDisplayInfo* list) {
    auto& elements = list->Elements();
    const LRESULT lines = SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < lines && static_cast<size_t>(i) < elements.size(); ++i) {
        const LRESULT state = SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED);
        elements[static_cast<size_t>(i)]->SetSelectState((state & LVIS_SELECTED) ? SP_SELECT_SELECTED : SP_SELECT_NONE);
    }
    // Runs after the loop because it needs the complete selection. What it changes in the model
    // becomes visible when Refresh writes the select states back to the lines.
    list->SelectCoverPartner();
}

// Brings lines and model together. A modified list, or one that goes from disabled to normal, is
// drawn from the model; otherwise the user's selection is taken over first and then shown again.
// The return value says whether CheckChanges found anything, not whether lines were redrawn.
bool CListView_SP_Summary::Refresh(CMsgInfo&) {
    SetUpColumns();
    const int mask = CheckChanges();
    ReloadContent();
    const int state = GetDisplayState();
    Subclass();
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (!list || !m_hWnd) return mask != 0;
    // The special pages dialog opened from the tab shares this list and clears it when it
    // closes; the lines shown would then stand for elements the list no longer has, and the
    // next change would write the empty list. The setting holds what the dialog left.
    if (!list->IsLoaded()) list->LoadFromSetting(m_dataMgr);
    // Disabling empties the window but not the model, which is why the return to the normal state
    // has to draw the lines again even when the model is unmodified.
    if (state == kStateDisabled) {
        SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
        ShowByState(kStateDisabled, nullptr);
    } else {
        if (list->IsModified() || (m_previousState == kStateDisabled && state == kStateNormal)) {
            // Only a move keeps the number of lines, so other modifications need the full rebuild.
            if (list->IsModified() && list->GetLastOperation() == SP_OP_MOVE) {
                UpdateInPlace(list);
            } else {
                Rebuild(list);
            }
            // Clearing the flag marks the change as shown; left set, each later refresh would
            // redraw the lines and never reach the branch that reads the user's selection.
            list->SetModified(false);
        } else {
            // Set by OnKeyDown. The copy must come before the loop below, which would otherwise
            // put the old selection from the model back over the user's new one.
            if (m_selectionChanged) CopySelectionToModel(list);
            const auto& elements = list->GetElements();
            for (size_t i = 0; i < elements.size(); ++i) {
                SetLineSelected(static_cast<int>(i), elements[i]->GetSelectState() == SP_SELECT_SELECTED);
            }
            m_selectionChanged = false;
            if (list->RefreshNumberInSequence(m_dataMgr)) RenewTabStockTexts(list);
        }
        // Fits the settings column to its longest text. An empty list keeps the width it had.
        if (!list->GetElements().empty()) SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE);
        UpdateDisplay();
        // The row is -1 when no line has the focus.
        list->SetFocusedRow(static_cast<int>(
            SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
    }
    LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    // An empty list is taken out of the tab order, so that the keyboard does not stop on a control
    // with nothing to choose.
    if (SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0) == 0) {
        style &= ~static_cast<LONG_PTR>(WS_TABSTOP);
    } else {
        // With no line selected, the first one gets the focus mark but not the selection. The
        // arrow keys then have a starting point and no page is chosen for the user.
        if (SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) < 0) {
            LVITEMW focus{};
            focus.stateMask = LVIS_FOCUSED;
            focus.state = LVIS_FOCUSED;
            SendMessageW(m_hWnd, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
        }
        style |= WS_TABSTOP;
    }
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    // Remembered for the next refresh, which compares it to detect the step from disabled to
    // normal.
    m_previousState = state;
    return mask != 0;
}

// The tooltip text itself is filled in by WindowProc, from the notification sent to the list
// window.
LRESULT CListView_SP_Summary::OnToolTipGetDispInfo(CMsgInfo&) { return 1; }

namespace {

// Finds the control through the window's user data, which Subclass sets. Once the destructor has
// zeroed it, messages get the default handling.
LRESULT CALLBACK SummaryListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<CListView_SP_Summary*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!control) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo msg(message, wParam, lParam, control->GetDlgHandle());
    return control->WindowProc(msg);
}

// Reads at most 511 characters, as the buffer's last place is kept for the terminator; longer
// texts are cut.
std::u16string LineText(HWND list, int line, int column) {
    WCHAR buffer[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&item));
    buffer[511] = 0;
    return buffer;
}

}  // namespace

void CListView_SP_Summary::Subclass() {
    // A second subclassing would store SummaryListProc as the previous procedure, and
    // CallOldWindowProc would then call itself without end.
    if (m_previousProc || !m_hWnd) return;
    // The user data must be in place before the procedure is exchanged, so that the first message
    // through SummaryListProc already finds its control.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SummaryListProc)));
}

LRESULT CListView_SP_Summary::CallOldWindowProc(CMsgInfo& msg) {
    if (!m_previousProc) return DefWindowProcW(m_hWnd, msg.m_message, msg.m_wParam, msg.m_lParam);
    return CallWindowProcW(m_previousProc, m_hWnd, msg.m_message, msg.m_wParam, msg.m_lParam);
}

// Builds the text from the line under the cursor: the first column's title, then the three column
// texts separated by semicolons. It is cleared first, so every early return leaves an empty
// tooltip.
void CListView_SP_Summary::MakeToolTipText() {
    m_toolTipText.clear();
    POINT cursor{};
    RECT window{};
    if (!GetCursorPos(&cursor) || !GetWindowRect(m_hWnd, &window)) return;
    LVHITTESTINFO hit{};
    hit.pt = {cursor.x - window.left, cursor.y - window.top};
    const LRESULT line = SendMessageW(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    // The hit test gives -1 where there is no line. An index beyond the model is refused too, as
    // the lines may not yet match the elements.
    if (line < 0 || !list || static_cast<size_t>(line) >= list->GetElements().size()) return;
    const int row = static_cast<int>(line);
    m_toolTipText = LoadText(m_dataMgr, 54432) + u" " + LineText(m_hWnd, row, 0) + u";  " + LineText(m_hWnd, row, 1) +
                    u";  " + LineText(m_hWnd, row, 2);
}

LRESULT CListView_SP_Summary::WindowProc(CMsgInfo& msg) {
    if (msg.m_message == WM_NOTIFY && msg.m_lParam) {
        auto* header = reinterpret_cast<NMHDR*>(msg.m_lParam);
        if (header->code == static_cast<UINT>(TTN_GETDISPINFOW)) {
            MakeToolTipText();
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(msg.m_lParam);
            // The tooltip reads this pointer after the handler has returned, so the text lives in
            // a member and not in a local variable.
            info->lpszText = const_cast<LPWSTR>(m_toolTipText.c_str());
            return 0;
        }
    }
    return CallOldWindowProc(msg);
}

// By the time a click is reported the list has already changed its selection, so it can be copied
// at once, unlike in OnKeyDown.
LRESULT CListView_SP_Summary::OnClick(CMsgInfo& msg) {
    if (CSP_ListViewDisplayInfo* list = GetTabSpecialPages()) {
        CopySelectionToModel(list);
        PostRefresh(msg);
    }
    return 1;
}

LRESULT CListView_SP_Summary::OnKeyDown(CMsgInfo& msg) {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (!list || list->GetElements().empty()) return 1;
    const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(msg.m_lParam);
    if (!key || key->hdr.code != static_cast<UINT>(LVN_KEYDOWN)) return 1;
    const WORD vk = key->wVKey;
    // The range from VK_SPACE to VK_HOME covers space, Page Up, Page Down, End and Home (0x20 to
    // 0x24). Left (0x25) and Right (0x27) fall outside, as they do not change the line.
    if ((vk >= VK_SPACE && vk <= VK_HOME) || vk == VK_UP || vk == VK_DOWN) {
        // The list reports a key before acting on it, so the selection is still the old one here.
        // The flag leaves the copying to the refresh.
        m_selectionChanged = true;
        PostRefresh(msg);
    }
    return 1;
}

LRESULT CListView_SP_Summary::OnDblClick(CMsgInfo&) {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (!list) return 1;
    // The kind of the selected element picks the dialog; a selection without a dialog of its own
    // makes the double click do nothing.
    if (const char* dialog = DialogOfKind(list->GetSelectionKind(nullptr))) {
        RunSpecialPagesDialog(this, dialog, SP_DIALOG_EDIT, SP_OP_EDIT, false);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The buttons

void CButton_SP_Edit::UpdateDisplay() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    ShowWhen(*this, list && list->CanEdit());
}

LRESULT CButton_SP_Edit::OnCommand(CMsgInfo& msg) {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (list) {
        // The dialog follows from the selection and not from the button's own dialog name, since
        // one Edit button serves covers, inserts and exceptions.
        if (const char* dialog = DialogOfKind(list->GetSelectionKind(nullptr))) OpenActionDialog(dialog);
    }
    // The focus returns to the button after the dialog, also when none was opened.
    SetFocus(m_hWnd);
    PostRefresh(msg);
    return 1;
}

void CButton_SP_Edit::OpenActionDialog(const std::string& dialogName) {
    RunSpecialPagesDialog(this, dialogName, SP_DIALOG_EDIT, SP_OP_EDIT, true);
}

void CButton_SP_Delete::UpdateDisplay() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    ShowWhen(*this, list && list->CanDelete());
}

LRESULT CButton_SP_Delete::OnCommand(CMsgInfo& msg) {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (list && Confirm(m_dataMgr, m_hDlg, 4057, 4058)) {
        // The operation is recorded and the option written only after a successful deletion. The
        // refresh below follows any confirmed attempt, while declining just returns the focus.
        if (list->DeleteSelectedAndSync(m_dataMgr)) {
            const SPLastOperation deleted = SP_OP_DELETE;
            list->SetLastOperation(&deleted);
            WriteSpecialPagesList(m_dataMgr, list);
        }
        PostRefresh(msg);
    }
    SetFocus(m_hWnd);
    return 1;
}

void CButton_SP_DeleteAll::UpdateDisplay() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    ShowWhen(*this, list && list->CanDeleteAll());
}

LRESULT CButton_SP_DeleteAll::OnCommand(CMsgInfo& msg) {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (list && Confirm(m_dataMgr, m_hDlg, 4059, 4060)) {
        // Recorded as its own operation, because the Undo button takes the focus after it without
        // looking at the element count.
        if (list->DeleteAllAndSync(m_dataMgr)) {
            const SPLastOperation deleted = SP_OP_DELETE_ALL;
            list->SetLastOperation(&deleted);
            WriteSpecialPagesList(m_dataMgr, list);
        }
        PostRefresh(msg);
    }
    SetFocus(m_hWnd);
    return 1;
}

void CButton_SP_Undo::UpdateDisplay() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    const bool possible = list && list->CanUndo(m_dataMgr);
    ShowWhen(*this, possible);
    if (!possible || GetDisplayState() != kStateNormal) return;
    const SPLastOperation last = list->GetLastOperation();
    // Takes the focus when a deletion has emptied the list, which then leaves the tab order.
    // Deleting one of two lines leaves the focus alone; deleting the remaining one brings it here.
    if (last == SP_OP_DELETE_ALL || (last == SP_OP_DELETE && list->GetElements().empty())) SetFocus(m_hWnd);
}

LRESULT CButton_SP_Undo::OnCommand(CMsgInfo& msg) {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (list && list->Undo(m_dataMgr)) {
        // CButton_SP_Help looks for this value to take the focus after an undo.
        const SPLastOperation undone = SP_OP_UNDO;
        list->SetLastOperation(&undone);
        WriteSpecialPagesList(m_dataMgr, list);
    }
    PostRefresh(msg);
    return 1;
}

// Direction 0 is up and 1 is down, in step with DoMove; any other value can never move.
bool CButton_SP_Move::CanMove() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (!list) return false;
    if (m_direction == 0) return list->CanMoveUp(m_dataMgr);
    if (m_direction == 1) return list->CanMoveDown(m_dataMgr);
    return false;
}

bool CButton_SP_Move::DoMove() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (!list) return false;
    if (m_direction == 0) return list->MoveSelectedUp();
    if (m_direction == 1) return list->MoveSelectedDown();
    return false;
}

// Blanks the title, since the button shows a picture instead. An id of 0 means there is no title
// control.
void CButton_SP_Move::UpdateTitle() {
    if (GetTitleId() != 0) SetDlgItemTextW(m_hDlg, GetTitleId(), u"");
}

CButton_SP_Move::~CButton_SP_Move() = default;

// Succeeds only with exactly two values: first the libraries to search, then the number of the
// bitmap for the enabled button.
bool CButton_SP_Move::ReadBitmapAttribute(std::vector<std::string>& values) {
    values.clear();
    if (!m_dataMgr) return false;
    const std::string feature = GetFeatureName();
    if (feature.empty()) return false;
    return m_dataMgr->GetFeatureAttributeList(feature, "*Bitmap:", values) == S_OK && values.size() == 2;
}

void CButton_SP_Move::UpdateDisplay() {
    std::vector<std::string> values;
    if (!ReadBitmapAttribute(values)) return;
    const bool possible = CanMove();
    ShowWhen(*this, possible);
    // Read after ShowWhen, so that it reflects the state just applied.
    const int state = GetDisplayState();
    // These two numbers are the pictures for a move that is not possible, up and down. An enabled
    // button replaces them with the number from its attribute.
    int bitmap = m_direction == 0 ? 54448 : 54449;
    if (possible && state != kStateDisabled && state != kStateHidden) {
        bitmap = static_cast<int>(std::strtol(values[1].c_str(), nullptr, 10));
        // The first move button that displays while able to move takes the focus and clears the
        // flag, so that it is handed over once.
        if (g_moveFocus) {
            SetFocus(m_hWnd);
            g_moveFocus = false;
        }
    }
    DrawBitmap(values[0], bitmap);
}

void CButton_SP_Move::DrawBitmap(const std::string& libraries, int bitmapId) {
    // Set before the checks, so it holds the number asked for even when nothing can be drawn.
    m_shownBitmap = bitmapId;
    // MAKEINTRESOURCE carries 16 bits, so only 1 to 0xFFFF can name a bitmap. This also stops the
    // 0 that strtol returns for text without a number.
    if (!m_hWnd || !m_dataMgr || bitmapId <= 0 || bitmapId > 0xFFFF) return;
    HMODULE module = m_dataMgr->FindResourceModule(std::u16string(libraries.begin(), libraries.end()),
                                                   static_cast<UINT>(bitmapId), RT_BITMAP);
    if (!module) return;
    auto* bitmap = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, 0));
    if (!bitmap) return;
    BITMAP info{};
    HDC window = GetDC(m_hWnd);
    HDC memory = window ? CreateCompatibleDC(window) : nullptr;
    if (memory && GetObjectW(bitmap, sizeof(info), &info) && info.bmWidth > 0 && info.bmHeight > 0) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT client{};
        GetClientRect(m_hWnd, &client);
        // Centres the picture: a bitmap 24 wide in a client area 40 wide starts at (40 - 24) / 2 =
        // 8. A larger bitmap gets a negative start and is clipped evenly on both sides.
        const int left = (client.right - info.bmWidth) / 2;
        const int top = (client.bottom - info.bmHeight) / 2;
        // Magenta is the background the button shows through.
        for (int y = 0; y < info.bmHeight; ++y) {
            for (int x = 0; x < info.bmWidth; ++x) {
                const COLORREF colour = GetPixel(memory, x, y);
                if (colour != RGB(0xFF, 0x00, 0xFF)) SetPixel(window, left + x, top + y, colour);
            }
        }
        // The bitmap must leave the memory context before DeleteObject, which fails for a bitmap
        // still selected into one.
        SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
    if (window) ReleaseDC(m_hWnd, window);
    DeleteObject(bitmap);
}

// Changes are collected first and applied before the redraw, so the paint shows the new state. The
// result is false whatever changed.
bool CButton_SP_Move::Refresh(CMsgInfo&) {
    const int mask = CheckChanges();
    const bool changed = m_dspInfo && m_dspInfo->ReadValue();
    ApplyChanges(mask, changed);
    Subclass();
    if (NeedsRedraw(mask, changed)) Redraw();
    return false;
}

void CButton_SP_Move::Subclass() { CButton::Subclass(); }

LRESULT CButton_SP_Move::CallOldWindowProc(CMsgInfo& msg) { return CButton::WindowProc(msg); }

LRESULT CButton_SP_Move::WindowProc(CMsgInfo& msg) {
    // The button paints itself first and the picture goes on top; in the other order the button's
    // own face would cover it.
    const LRESULT result = CallOldWindowProc(msg);
    if (msg.m_message == WM_PAINT) DrawIfBitmapGiven();
    return result;
}

void CButton_SP_Move::DrawIfBitmapGiven() {
    if (!m_dataMgr) return;
    const std::string feature = GetFeatureName();
    std::vector<std::string> values;
    bool given = m_dataMgr->GetFeatureAttributeList(feature, "*Bitmap:", values) == S_OK && !values.empty();
    if (!given) {
        std::string option;
        given = m_dataMgr->GetOptionString(feature, option) == S_OK && !option.empty() &&
                m_dataMgr->GetOptionAttributeList(feature, option, "*Bitmap:", values) == S_OK && !values.empty();
    }
    if (given) UpdateDisplay();
}

// Invalidates the button's area in the dialog, children included. The dialog erases its background
// there and the button gets a WM_PAINT, which brings the picture back through WindowProc.
bool CButton_SP_Move::Redraw() {
    RECT rect{};
    GetRectInDialog(rect);
    return RedrawWindow(m_hDlg, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME) != FALSE;
}

bool CButton_SP_Move::NeedsRedraw(int mask, bool valueChanged) { return mask != 0 || valueChanged; }

void CButton_SP_Move::GetRectInDialog(RECT& rect) {
    rect = WindowRectInDialog(m_hWnd, m_hDlg);
}

LRESULT CButton_SP_Move::OnCommand(CMsgInfo& msg) {
    // Tested again because the selection may have changed since the button was last displayed.
    if (!CanMove()) return 1;
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (list && DoMove()) {
        const SPLastOperation moved = SP_OP_MOVE;
        list->SetLastOperation(&moved);
        // Makes the next refresh of the list redraw the lines; together with SP_OP_MOVE it leads
        // to UpdateInPlace.
        list->SetModified(true);
        WriteSpecialPagesList(m_dataMgr, list);
        // Asked after the move, when this button may have become impossible. The focus is passed
        // on only if this button had it, so a move made otherwise does not pull it away.
        if (!CanMove() && GetFocus() == m_hWnd) g_moveFocus = true;
    }
    PostRefresh(msg);
    return 1;
}

void CButton_SP_AddCovers::OpenActionDialog(const std::string& dialogName) {
    // Any dialog name but the covers dialog is ignored, so the covers mode is never set for
    // another dialog.
    if (dialogName != "DLG_D035_AddCovers") return;
    // Covers are recorded as the last operation only when the list was modified; inserts and
    // exceptions are recorded on acceptance alone.
    RunSpecialPagesDialog(this, dialogName, SP_DIALOG_ADD_COVERS, SP_OP_COVERS, true);
}

void CButton_SP_AddInserts::UpdateDisplay() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    ShowWhen(*this, list && list->CanAddInsert());
}

void CButton_SP_AddInserts::OpenActionDialog(const std::string& dialogName) {
    if (dialogName != "DLG_D036_AddInserts") return;
    RunSpecialPagesDialog(this, dialogName, SP_DIALOG_ADD_INSERTS, SP_OP_INSERTS, false);
}

void CButton_SP_AddExceptions::UpdateDisplay() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    ShowWhen(*this, list && list->CanAddException());
}

void CButton_SP_AddExceptions::OpenActionDialog(const std::string& dialogName) {
    if (dialogName != "DLG_D037_AddExceptions") return;
    RunSpecialPagesDialog(this, dialogName, SP_DIALOG_ADD_EXCEPTIONS, SP_OP_EXCEPTIONS, false);
}

// ---------------------------------------------------------------------------------------------
// The pictures beside the Add buttons

namespace {

// The same test as the Add button beside the picture, so both allow or refuse together.
bool CanAddInserts() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    return list && list->CanAddInsert();
}

bool CanAddExceptions() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    return list && list->CanAddException();
}

}  // namespace

LRESULT CActionBitmap_Inserts::OnSetCursor(CMsgInfo& msg) {
    // While no insert can be added, the base class's cursor handling is left out, as its click
    // handling is below.
    if (CanAddInserts()) return CActionBitmap::OnSetCursor(msg);
    return 1;
}

LRESULT CActionBitmap_Inserts::OnClick(CMsgInfo& msg) {
    if (CanAddInserts()) return CActionBitmap::OnClick(msg);
    return 1;
}

LRESULT CActionBitmap_Exceptions::OnSetCursor(CMsgInfo& msg) {
    if (CanAddExceptions()) return CActionBitmap::OnSetCursor(msg);
    return 1;
}

LRESULT CActionBitmap_Exceptions::OnClick(CMsgInfo& msg) {
    if (CanAddExceptions()) return CActionBitmap::OnClick(msg);
    return 1;
}

void CButton_SP_Help::UpdateDisplay() {
    CSP_ListViewDisplayInfo* list = GetTabSpecialPages();
    if (list && list->GetLastOperation() == SP_OP_UNDO) {
        // The focus is taken once per undo. Without the flag every later display would pull it
        // back here until another operation is recorded; that operation clears the flag for the
        // next undo.
        if (!m_focusFlag) {
            SetFocus(m_hWnd);
            m_focusFlag = true;
        }
    } else {
        m_focusFlag = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Makers

CCtrlBase* MakeListViewSPSummary(const CtrlTableArgs& a) {
    // As in the makers below, a lack of memory gives null and not an exception, so whoever calls a
    // maker has to test the result.
    return new (std::nothrow) CListView_SP_Summary(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeButtonSPEdit(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_SP_Edit(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeButtonSPDelete(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_SP_Delete(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeButtonSPDeleteAll(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_SP_DeleteAll(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeButtonSPUndo(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_SP_Undo(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeButtonSPMoveFront(const CtrlTableArgs& a) {
    // The last argument is the direction: 0 moves up, towards the front.
    return new (std::nothrow) CButton_SP_Move(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 0);
}
CCtrlBase* MakeButtonSPMoveEnd(const CtrlTableArgs& a) {
    // Direction 1 moves down, towards the end.
    return new (std::nothrow) CButton_SP_Move(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName, 1);
}
CCtrlBase* MakeButtonSPAddCovers(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_SP_AddCovers(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeButtonSPAddInserts(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_SP_AddInserts(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeButtonSPAddExceptions(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_SP_AddExceptions(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}
CCtrlBase* MakeActionBitmapCovers(const CtrlTableArgs& a) {
    return new (std::nothrow) CActionBitmap_Covers(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeActionBitmapInserts(const CtrlTableArgs& a) {
    return new (std::nothrow) CActionBitmap_Inserts(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeActionBitmapExceptions(const CtrlTableArgs& a) {
    return new (std::nothrow) CActionBitmap_Exceptions(a.uiInfo, a.dataMgr, a.dialog, a.name);
}
CCtrlBase* MakeButtonSPHelp(const CtrlTableArgs& a) {
    return new (std::nothrow) CButton_SP_Help(a.uiInfo, a.dataMgr, a.dialog, a.name, a.dialogName);
}

}  // namespace Kwpf
