// The PCL-side save dialog of saved settings and its two boxes.
#include "favorites/favpclsave.h"

#include <algorithm>
#include <new>
#include <vector>

#include "constraints/cstmessage.h"
#include "constraints/cstmessages.h"
#include "controls/ctrtables.h"
#include "controls/layoutread.h"
#include "controls/tooltip.h"
#include "favorites/favoritestore.h"
#include "model/datamgr.h"
#include "model/mgradapters.h"
#include "model/settingrules.h"
#include "uihost/uiinfo.h"

namespace Kwpf {

namespace {

// Stores the current settings under a name and comment chosen in the dialog. The two boxes keep
// their input in data manager options through bindings, and the dialog reads those options back by
// name instead of asking the controls. OK only sets a flag and ends the dialog; the store is
// written during window destruction, so the name has to be in its option before the dialog closes.
// The name box also guards the store: it refuses predefined names and new names beyond the list's
// capacity.
constexpr const char* kNameSelect = "FavoriteNameSelect";
constexpr const char* kCommentSave = "FavoriteCommentSave";
constexpr const char* kCurrentSelName = "FavoriteCurrentSelName";
// The message that a saved setting could not be written whole (caption, text with the name).
constexpr UINT kSaveFailedCaption = 48010;
constexpr UINT kSaveFailedText = 48011;

// A null manager and a failed read both give an empty string, so callers cannot tell them from an
// option that is really empty.
std::u16string ReadWide(IDataMgr* dataMgr, const char* feature) {
    std::u16string value;
    if (!dataMgr || FAILED(dataMgr->GetOptionW(feature, value))) value.clear();
    return value;
}

}  // namespace

// ---- Dialog ------------------------------------------------------------------------------------

void CDlgFavoriteSaveSetting::OnOK(CMsgInfo& msg) {
    // A refusal leaves the flag at 0 and the dialog open, so a later cancel writes nothing.
    if (!CanApply(msg)) return;
    // Must be set before EndDialog, because OnDestroy saves only when it finds the flag.
    m_flag = 1;
    EndDialog(m_hWnd, IDOK);
}

bool CDlgFavoriteSaveSetting::SaveEntry(const std::u16string& name) {
    CUICmd_Favorite store(m_dataMgr);
    // Looked up before the first write, since the answer picks the first step: an existing entry
    // is emptied of its settings, while a new one is put last in the order.
    const bool existed = store.Exists(name);
    bool whole = existed ? store.ClearSettings(name) : store.SetOrderLast(name);
    whole = whole && store.WriteComment(name, ReadWide(m_dataMgr, kCommentSave));
    for (const std::string& feature : store.GetSharedState()) {
        // The first failed write ends the loop; the entry is removed below, so writing more would
        // be wasted.
        if (!whole) break;
        std::u16string value;
        // A feature that cannot be read is left out and is no failure. With three features of
        // which one is unreadable, two are written and the result is still true.
        if (FAILED(m_dataMgr->GetOptionW(feature, value))) continue;
        whole = store.WriteSetting(name, feature, value);
    }
    // An entry not written whole would load as something the user never saved.
    if (!whole) store.Delete(name);
    return whole;
}

LRESULT CDlgFavoriteSaveSetting::OnDestroy(CMsgInfo& msg) {
    if (m_flag) {
        // Cleared before the work starts, so the entry cannot be written a second time if this
        // handler is entered again while the failure message is up.
        m_flag = 0;
        const std::u16string name = ReadWide(m_dataMgr, kNameSelect);
        if (SaveEntry(name)) {
            // Only an entry written whole becomes the current selection; after a failure the
            // earlier selection stays.
            m_dataMgr->SetOptionW(kCurrentSelName, name);
        } else {
            // This window is going away, so the message belongs to its parent.
            CCstMessage_10 failed(m_dataMgr, StringSectionOf(m_dataMgr), GetParent(m_hWnd), name);
            failed.ShowFor(kSaveFailedCaption, kSaveFailedText);
        }
    }
    return CDspDlg::OnDestroy(msg);
}

// ---- Binding of the name box -------------------------------------------------------------------

bool CDspInfo_SaveSettings_EditComboBox::SetFeature(const std::string& feature) {
    if (!CDspInfo_SelectText::SetFeature(feature)) return false;
    ClearOptions();
    FillOptions();
    m_value.text.clear();
    return true;
}

// Returns true only when the option list was rebuilt. If the titles already match the store, the
// options and their indexes stay as they are.
bool CDspInfo_SaveSettings_EditComboBox::UpdateOptionStates() {
    std::vector<std::u16string> names;
    CUICmd_Favorite(m_dataMgr).EnumSavedNames(names);
    if (HasOptionTitles(names)) return false;
    ClearOptions();
    FillOptions();
    return true;
}

// Adds to whatever options are there, so both callers clear them first; otherwise the names would
// appear twice. For stored names A, B, C the loop adds C, B, A, each in front, which gives A, B,
// C.
void CDspInfo_SaveSettings_EditComboBox::FillOptions() {
    std::vector<std::u16string> names;
    CUICmd_Favorite(m_dataMgr).EnumSavedNames(names);
    // Each option goes in front: the last name first leaves them in the store's order.
    for (auto it = names.rbegin(); it != names.rend(); ++it) AddOption(std::string(), *it, kStateNormal);
}

// ---- Name box ----------------------------------------------------------------------------------

bool CEditComboBox_Favoriate_PCLZRN::Initialize(CToolTip* toolTip) {
    // A second call must not replace the binding that is already in use.
    if (m_dspInfo) return true;
    // Validate and ShowInvalidName need this section for their messages.
    m_dataMgr->GetResourceSection("String", m_section);
    auto* binding = new (std::nothrow) CDspInfo_SaveSettings_EditComboBox(m_dataMgr, nullptr);
    if (binding) binding->SetFeature(ReadLayoutFeature());
    m_dspInfo = binding;
    SetToolTip(toolTip);
    return FinishInitialize(toolTip);
}

void CEditComboBox_Favoriate_PCLZRN::OnInitDialog(CMsgInfo& msg) {
    CEditComboBox_Favorite::OnInitDialog(msg);
    if (!m_dspInfo) return;
    // The binding was filled before the window existed.
    FillOptionList();
    std::u16string current = ReadWide(m_dataMgr, kCurrentSelName);
    // A predefined entry cannot be saved over: the box opens empty for it.
    if (CUICmd_Favorite(m_dataMgr).IsDefaultName(current)) current.clear();
    // The binding, the fallback name and the field start out equal, so a later rejection has a
    // consistent value to return to.
    m_dspInfo->SetText(current);
    m_lastAccepted = current;
    SetEditText(current);
    SubclassEdit();
}

void CEditComboBox_Favoriate_PCLZRN::ReloadContent() { ReloadInputLimits(GetFeatureName()); }

void CEditComboBox_Favoriate_PCLZRN::ShowValue() {
    // The field keeps what the user typed; only the display state follows the binding.
    UpdateDisplay();
}

int CEditComboBox_Favoriate_PCLZRN::GetMaxNameLength() { return m_dspInfo ? m_dspInfo->GetMaxLength() : 0; }
int CEditComboBox_Favoriate_PCLZRN::GetMinNameLength() { return m_dspInfo ? m_dspInfo->GetMinLength() : 0; }

void CEditComboBox_Favoriate_PCLZRN::ShowInvalidName() {
    const std::string feature = GetFeatureName();
    // The message takes the focus from the field and can cause a kill-focus while it is up; the
    // flag marks that time and is taken back afterwards.
    m_stateFlags |= kValidating;
    if (IsPjlUtf8Enabled(m_dataMgr)) {
        CCstMessage_119 message(m_dataMgr, m_section, m_hDlg, feature);
        message.Show();
    } else {
        CCstMessage_24 message(m_dataMgr, m_section, m_hDlg, feature);
        message.Show();
    }
    m_stateFlags &= static_cast<BYTE>(~kValidating);
}

// Mirrors each edit into the binding but does not write the option; that happens on leaving the
// field, on choosing from the list or in Validate.
LRESULT CEditComboBox_Favoriate_PCLZRN::OnEditUpdate(CMsgInfo&) {
    if (!m_dspInfo) return 1;
    std::u16string text;
    GetEditText(text);
    m_dspInfo->SetText(text);
    // The text is shortened in place. The field is rewritten only then, since setting the text on
    // each keystroke would move the caret.
    if (TruncateNameToLimit(text)) {
        m_dspInfo->SetText(text);
        SetEditText(text);
    }
    return 1;
}

LRESULT CEditComboBox_Favoriate_PCLZRN::OnEditKillFocus(CMsgInfo& msg) {
    if (!m_dspInfo || !IsValidationWanted(&msg)) return 1;
    const std::u16string text = m_dspInfo->GetText();
    // An empty field may be left without a message here. A rejected name is replaced in both the
    // binding and the field by the last accepted one.
    if (!text.empty() && !IsNameAcceptable(text, false)) {
        ShowInvalidName();
        m_dspInfo->SetText(m_lastAccepted);
        SetEditText(m_lastAccepted);
        SetFocus(m_hWnd);
    } else {
        if (m_dspInfo->WriteValue()) PostRefresh(msg);
        m_lastAccepted = text;
    }
    // Otherwise undo could bring back text that was just replaced.
    if (m_editWindow) SendMessageW(m_editWindow, EM_EMPTYUNDOBUFFER, 0, 0);
    return 1;
}

LRESULT CEditComboBox_Favoriate_PCLZRN::OnSelEndOk(CMsgInfo& msg) {
    if (!m_dspInfo) return 1;
    const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when nothing is selected.
    if (selected < 0) return 1;
    // The list position is converted to an option index, which is checked against the count before
    // the title is read.
    const unsigned index = m_dspInfo->VisibleToIndex(static_cast<unsigned>(selected));
    if (index >= m_dspInfo->GetOptionCount()) return 1;
    // The options are names, not settings of the description: choosing one only names the entry.
    m_dspInfo->SetCurrentIndex(index);
    const std::u16string title = m_dspInfo->GetOptionTitle(index);
    m_dspInfo->SetText(title);
    m_dspInfo->WriteValue();
    m_lastAccepted = title;
    SetEditText(title);
    PostRefresh(msg);
    return 1;
}

bool CEditComboBox_Favoriate_PCLZRN::Validate() {
    // Nothing is checked when there is no binding, the settings may not change or the control is
    // not in its normal state; the dialog is then not held up.
    if (!m_dspInfo || (m_uiInfo && !m_uiInfo->CanChangeSettings()) || m_dspInfo->GetDisplayState() != kStateNormal) {
        return true;
    }
    std::u16string name;
    GetEditText(name);
    if (!IsNameAcceptable(name, true)) {
        ShowInvalidName();
        m_dspInfo->SetText(m_lastAccepted);
        SetEditText(m_lastAccepted);
        SetFocus(m_hWnd);
        return false;
    }
    CUICmd_Favorite store(m_dataMgr);
    const std::string favorites = "Favorites";
    // Unlike an invalid name, a predefined one stays in the field so that the user can alter it.
    if (store.IsDefaultName(name)) {
        m_stateFlags |= kValidating;
        CCstMessage_57 taken(m_dataMgr, m_section, m_hDlg, favorites, name);
        taken.Show();
        m_stateFlags &= static_cast<BYTE>(~kValidating);
        SetFocus(m_hWnd);
        return false;
    }
    std::vector<std::u16string> saved;
    store.EnumSavedNames(saved);
    std::vector<std::string> limit;
    // If the options cannot be listed the limit is 0: new names are refused, while existing ones
    // can still be overwritten.
    if (FAILED(m_dataMgr->EnumOptions("SelectFavoriteName", limit, 0))) limit.clear();
    // A new name is refused once the user's entries fill the list, also when a store that
    // holds more than the list allows is found.
    if (!store.Exists(name) && saved.size() >= limit.size()) {
        m_stateFlags |= kValidating;
        CCstMessage_29 full(m_dataMgr, m_section, m_hDlg, favorites, static_cast<int>(limit.size()));
        full.Show();
        m_stateFlags &= static_cast<BYTE>(~kValidating);
        SetFocus(m_hWnd);
        return false;
    }
    m_dspInfo->SetText(name);
    m_dspInfo->WriteValue();
    m_lastAccepted = name;
    return true;
}

// ---- Comment box -------------------------------------------------------------------------------

void CEditBox_CommentSave::OnInitDialog(CMsgInfo& msg) {
    // The option is filled before the base class sets up the box, so the box opens with the
    // comment of the current entry. Without a current entry the option is left alone.
    const std::u16string current = ReadWide(m_dataMgr, kCurrentSelName);
    if (!current.empty()) {
        std::u16string comment;
        // Cleared on failure, so that the comment of another entry does not remain.
        if (!CUICmd_Favorite(m_dataMgr).ReadComment(current, comment)) comment.clear();
        m_dataMgr->SetOptionW(kCommentSave, comment);
    }
    CEditBoxMBCS::OnInitDialog(msg);
}

LRESULT CEditBox_CommentSave::StoreWindowText(CMsgInfo&) {
    std::u16string text = ReadWindowText();
    // The window is rewritten only if the text had to be shortened.
    if (TruncateToLimit(text)) SetWindowTextW(m_hWnd, text.c_str());
    if (m_dspInfo && text != m_dspInfo->GetText()) m_dspInfo->SetText(text);
    return 1;
}

// ---- Makers ------------------------------------------------------------------------------------

CCtrlBase* MakeFavoriteNameBoxPcl(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditComboBox_Favoriate_PCLZRN(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

CCtrlBase* MakeFavoriteCommentSave(const CtrlTableArgs& a) {
    return new (std::nothrow) CEditBox_CommentSave(a.uiInfo, a.dataMgr, a.dialog, a.name);
}

}  // namespace Kwpf
