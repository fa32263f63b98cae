// Editable combo boxes.
#include "controls/ctleditcombo.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "base/localetext.h"
#include "controls/ctledit.h"
#include "controls/dspinfo.h"
#include "model/charcheck.h"
#include "model/datamgr.h"
#include "model/mgradapters.h"
#include "model/settingrules.h"

namespace Kwpf {

namespace {

// Shows a feature's text in the field of a combo box and filters the messages of the field's edit
// child. Refresh puts EditComboSubclassWndProc on that child once; from then on its messages go
// through EditWindowProc, which offers them to CHotKeyEvent before the child's earlier procedure,
// until the destructor puts that procedure back. A change of the feature arrives in ApplyChanges,
// which renews list, selection and text. The name field built on top adds length checks in two
// units, UTF-16 units and bytes of the device code page.
BOOL CALLBACK RememberChild(HWND child, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = child;
    return TRUE;
}

}  // namespace

CEditComboBox::~CEditComboBox() {
    // The child may already be gone with its dialog, hence IsWindow. The procedure goes back
    // before the user data is cleared, so no message meets the subclass procedure without its
    // combo.
    if (m_editWindow && m_previousEditProc && IsWindow(m_editWindow)) {
        SetWindowLongPtrW(m_editWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousEditProc));
        SetWindowLongPtrW(m_editWindow, GWLP_USERDATA, 0);
    }
}

// Makes IsValidationWanted refuse a kill focus that moves to another control, until OnInitDialog
// clears the flags.
void CEditComboBox::OnLeave(CMsgInfo&) { m_stateFlags |= kLeaving; }

void CEditComboBox::OnInitDialog(CMsgInfo& msg) {
    m_stateFlags = 0;
    CComboBox::OnInitDialog(msg);
}

bool CEditComboBox::Refresh(CMsgInfo& msg) {
    const bool result = CCtrlBase::Refresh(msg);
    SubclassEdit();
    return result;
}

LRESULT CEditComboBox::OnCommand(CMsgInfo& msg) {
    if (msg.m_message == WM_COMMAND) {
        switch (HIWORD(msg.m_wParam)) {
        case CBN_KILLFOCUS: return OnEditKillFocus(msg);
        case CBN_EDITUPDATE: return OnEditUpdate(msg);
        default: break;
        }
    }
    return CComboBox::OnCommand(msg);
}

void CEditComboBox::ShowValue() {
    if (m_dspInfo) SetEditText(SelectTitleVariant(m_dspInfo->GetText()));
    UpdateDisplay();
}

void CEditComboBox::SetEditText(const std::u16string& text) {
    SetDlgItemTextW(m_hDlg, m_id, text.c_str());
    // CB_SETEDITSEL packs start and end into 16-bit halves, so the end is capped at 0xFFFF. Equal
    // halves select nothing and put the caret behind the text: 5 units give (5, 5).
    const LPARAM end = static_cast<LPARAM>(std::min<size_t>(text.size(), 0xFFFF));
    SendMessageW(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
}

void CEditComboBox::ApplyChanges(int mask, bool valueChanged) {
    // Refilled without measuring: these lists do not widen to their titles.
    if (m_dspInfo && (mask & (kChangeRebound | kChangeOptionStates))) FillOptionList();
    if (m_dspInfo && (mask != 0 || valueChanged)) {
        const unsigned current = m_dspInfo->GetCurrentIndex();
        if (current < m_dspInfo->GetOptionCount()) {
            // CB_SETCURSEL also writes the chosen title into the field, so ShowValue has to come
            // after it to leave the feature's own text there.
            SendMessageW(m_hWnd, CB_SETCURSEL, m_dspInfo->CountVisibleOptions(current), 0);
        }
    }
    ReloadContent();
    ShowValue();
    UpdateToolTip();
}

void CEditComboBox::GetEditText(std::u16string& text) {
    text.clear();
    const LRESULT length = SendMessageW(m_hWnd, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return;
    std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
    GetDlgItemTextW(m_hDlg, m_id, buffer.data(), static_cast<int>(buffer.size()));
    text = buffer.data();
}

LRESULT CEditComboBox::OnEditUpdate(CMsgInfo&) { return 1; }
LRESULT CEditComboBox::OnEditKillFocus(CMsgInfo&) { return 1; }

bool CEditComboBox::IsValidationWanted(CMsgInfo* msg) {
    if (!msg) return false;
    if (msg->m_message != WM_COMMAND || HIWORD(msg->m_wParam) != CBN_KILLFOCUS) return true;
    HWND focus = GetFocus();
    // GetFocus gives null when the focus went to another thread's window, such as another program;
    // the text is then checked whatever the flags say.
    if (!focus) return true;
    for (int id : {IDCANCEL, 3110, 3033}) {
        HWND item = GetDlgItem(m_hDlg, id);
        if (item && item == focus) return false;
    }
    return !(m_stateFlags & (kValidating | kLeaving));
}

void CEditComboBox::SubclassEdit() {
    // A saved procedure also means already subclassed. Installing twice would save
    // EditComboSubclassWndProc as its own predecessor, and CallWindowProcW would call it without
    // end.
    if (m_previousEditProc || !m_hWnd) return;
    HWND last = nullptr;
    // RememberChild overwrites its result at each child, so the last one enumerated is taken as
    // the edit field.
    EnumChildWindows(m_hWnd, &RememberChild, reinterpret_cast<LPARAM>(&last));
    if (!last) return;
    m_editWindow = last;
    m_previousEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_editWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditComboSubclassWndProc)));
    SetWindowLongPtrW(m_editWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CEditComboBox::EditWindowProc(CMsgInfo& msg) {
    CHotKeyEvent hotKey(msg, m_dataMgr, this, m_editWindow, m_hDlg);
    if (const LRESULT handled = hotKey.Handle()) return handled;
    if (!m_previousEditProc) return E_FAIL;
    return CallWindowProcW(m_previousEditProc, m_editWindow, msg.m_message, msg.m_wParam, msg.m_lParam);
}

LRESULT CALLBACK EditComboSubclassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* combo = reinterpret_cast<CEditComboBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!combo) return DefWindowProcW(window, message, wParam, lParam);
    // The message carries the combo's handle, not the child's; EditWindowProc therefore uses
    // m_editWindow to reach the child.
    CMsgInfo msg(message, wParam, lParam, combo->GetHandle());
    return combo->EditWindowProc(msg);
}

// ---- Names of saved settings ----------------------------------------------------------------

CEditComboBox_Favorite::~CEditComboBox_Favorite() { delete m_nameChecker; }

LRESULT CEditComboBox_Favorite::OnCommand(CMsgInfo& msg) {
    if (msg.m_message == WM_COMMAND) {
        switch (HIWORD(msg.m_wParam)) {
        case CBN_EDITUPDATE: m_listChoice = false; return OnEditUpdate(msg);
        case CBN_CLOSEUP: {
            const LRESULT result = OnCloseUp(msg);
            // Lowered only after OnCloseUp, which reads it to tell a pick from the list from a
            // list closed otherwise.
            m_listChoice = false;
            return result;
        }
        case CBN_SELENDOK: m_listChoice = true; return OnSelEndOk(msg);
        case CBN_SELENDCANCEL: m_listChoice = false; return 0;
        default: break;
        }
    }
    return CEditComboBox::OnCommand(msg);
}

LRESULT CEditComboBox_Favorite::OnCloseUp(CMsgInfo& msg) {
    if (m_listChoice) {
        Refresh(msg);
        return 0;
    }
    return OnEditUpdate(msg);
}

void CEditComboBox_Favorite::ReloadInputLimits(const std::string& feature) {
    UpdateTitle();
    // CB_LIMITTEXT counts characters, not bytes, so IsNameWithinByteLimit is still needed for
    // double-byte names.
    SendMessageW(m_hWnd, CB_LIMITTEXT, static_cast<WPARAM>(std::max(GetMaxNameLength(), 0)), 0);
    CCheckStringCode* previous = m_nameChecker;
    m_nameChecker = nullptr;
    if (m_dataMgr && m_dataMgr->GetDeviceModelMgr()) {
        m_checkSource = std::make_unique<CMgrCharCheckSource>(m_dataMgr->GetDeviceModelMgr());
        m_nameChecker = new CCheckStringCode(m_checkSource.get(), feature);
    }
    delete previous;
}

bool CEditComboBox_Favorite::IsNameWithinByteLimit(const std::u16string& text) {
    // Without a checker nothing is known of the device's characters: no name passes.
    if (!m_nameChecker || !m_nameChecker->Check(text, false)) return false;
    size_t length = text.size();
    if (!IsPjlUtf8Enabled(m_dataMgr)) {
        const UINT codePage = GetDeviceCodePage(m_dataMgr);
        const int bytes = text.empty() ? 0
                                       : WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()),
                                                             nullptr, 0, nullptr, nullptr);
        length = static_cast<size_t>(std::max(bytes, 0));
    }
    // With a limit of 8, five characters of two bytes each make 10 and are refused, while under
    // PJL UTF-8 the same text counts as 5 and fits.
    return static_cast<size_t>(std::max(GetMaxNameLength(), 0)) >= length;
}

bool CEditComboBox_Favorite::IsNameAcceptable(const std::u16string& text, bool rejectDigitsOnly) {
    const size_t n = text.size();
    // all_of is true for an empty text, hence the extra test; an empty name is judged by the
    // minimum length instead. "2024" is refused here, "2024a" goes on to the length checks.
    if (rejectDigitsOnly && !text.empty() &&
        std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        return false;
    }
    return IsNameWithinByteLimit(text) && static_cast<size_t>(std::max(GetMinNameLength(), 0)) <= n &&
           n <= static_cast<size_t>(std::max(GetMaxNameLength(), 0));
}

bool CEditComboBox_Favorite::TruncateNameToLimit(std::u16string& text) {
    const unsigned limit = static_cast<unsigned>(std::max(GetMaxNameLength(), 0));
    // The cut is made in the same unit in which IsNameWithinByteLimit measures, so the two must
    // change together.
    if (IsPjlUtf8Enabled(m_dataMgr)) return TruncateSurrogateSafe(text, limit, true);
    return TruncateToByteLength(text, GetDeviceCodePage(m_dataMgr), limit);
}

}  // namespace Kwpf
